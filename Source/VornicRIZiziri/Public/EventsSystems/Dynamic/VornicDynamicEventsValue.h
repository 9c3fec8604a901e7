// Event kinds that react to values: a watched boolean input (input 1) turning true, turning false or
// changing either way, and a scene variable (input 1) calling its listeners.
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicEvent.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicDynamicEventsValue.generated.h"

class UEventsVariable;

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventOnTrue : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void BootUpPass() override;
	void Enable(bool bEnable) override;
	void OnBooleanInputChanged();

	bool bLastValue = false;
	FDelegateHandle InputChangedHandle;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventOnFalse : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void BootUpPass() override;
	void Enable(bool bEnable) override;
	void OnBooleanInputChanged();

	bool bLastValue = false;
	FDelegateHandle InputChangedHandle;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventOnChange : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void BootUpPass() override;
	void Enable(bool bEnable) override;
	void OnBooleanInputChanged();

	bool bLastValue = false;
	FDelegateHandle InputChangedHandle;
};

// Fires with the variable on output 1 each time it calls its listeners while the node is enabled.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventVariableChanged : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void BootUpPass() override;
	void Enable(bool bEnable) override { bEnabled = bEnable; }
	void OnVariableChange();

	TWeakObjectPtr<UEventsVariable> WatchedVariable;
	FDelegateHandle VariableListenerHandle;
	bool bEnabled = false;
};
