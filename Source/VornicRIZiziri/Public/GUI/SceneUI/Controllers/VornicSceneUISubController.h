// Base of the scene UI shell's tool controllers: each is created by the shell controller, bound to
// the shell root and told when it goes.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VornicSceneUISubController.generated.h"

class UVornicSceneUIController;
class UVornicSceneUIRootBase;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUISubController : public UObject
{
	GENERATED_BODY()

public:
	// Subscribe to the root's widgets and events.
	virtual void BindRoot(UVornicSceneUIRootBase* /*Root*/) {}
	// Undo BindRoot.
	virtual void UnbindRoot(UVornicSceneUIRootBase* /*Root*/) {}
	// Release timers, tickers and service bindings.
	virtual void Shutdown() {}

	// The shell controller that created this one.
	UPROPERTY(Transient)
	UVornicSceneUIController* Owner = nullptr;
};
