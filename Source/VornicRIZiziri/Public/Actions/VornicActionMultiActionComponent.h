// The multi-action: an ordered list of sub-actions run all at once or one by one by its triggering
// mode.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "VornicActionMultiActionComponent.generated.h"

// The document's multi-action trigger modes.
UENUM()
enum class EMultiActionTriggeringMode : uint8
{
	eNone = 0,
	eRunAll = 1,
	eSwing = 2,
	eLoop = 3,
	eRandom = 4,
};

UCLASS()
class VORNICRIZIZIRI_API UVornicActionMultiActionComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	UVornicActionComponent* CreateActionType(UObject* Outer) override { return MakeAction<UVornicActionMultiActionComponent>(Outer); }
	void SetTriggeringMode(EMultiActionTriggeringMode Mode) { TriggeringMode = Mode; }
	EMultiActionTriggeringMode GetTriggeringMode() const { return TriggeringMode; }
	// Stored without clamping.
	void SetCurrentIndex(int32 Index) { CurrentIndex = Index; }
	int32 GetCurrentIndex() const { return CurrentIndex; }
	void AddSubActions(UVornicActionComponent* Action)
	{
		if (Action)
		{
			SubActions.Add(Action);
		}
	}
	const TArray<UVornicActionComponent*>& GetSubActions() const { return SubActions; }

private:
	int32 Direction = 1;
	int32 CurrentIndex = 0;
	EMultiActionTriggeringMode TriggeringMode = EMultiActionTriggeringMode::eNone;
	UPROPERTY()
	TArray<UVornicActionComponent*> SubActions;
};
