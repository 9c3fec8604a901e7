// Runs a callable when the engine button it is bound to is clicked: rows of buttons made in a loop
// (tabs, cards, list rows) each carry their own action.
#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"
#include "UObject/Object.h"
#include "VornicNewPortalClickProxy.generated.h"

class UButton;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalClickProxy : public UObject
{
	GENERATED_BODY()

public:
	// A proxy owned by Owner, bound to the button's click; null without a button.
	static UVornicNewPortalClickProxy* Bind(UObject* Owner, UButton* Button, TFunction<void()> Action);

	UFUNCTION()
	void HandleClicked();

private:
	TFunction<void()> Action;
};
