// The prompt that asks whether to leave the scene for the main menu: one question and two buttons.
// It only raises its events; whoever shows it leaves the scene or hides it.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicSceneUIHomePrompt.generated.h"

class UTextBlock;
class UVornicNewPortalTextButton;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIHomePrompt : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Home clicked, and Cancel clicked.
	FSimpleMulticastDelegate OnHomeConfirmed;
	FSimpleMulticastDelegate OnHomeCanceled;

	UPROPERTY()
	UVornicNewPortalTextButton* HomeButton = nullptr;
	UPROPERTY()
	UVornicNewPortalTextButton* CancelButton = nullptr;
	UPROPERTY()
	UTextBlock* QuestionText = nullptr;

protected:
	void BuildLayout() override;
};
