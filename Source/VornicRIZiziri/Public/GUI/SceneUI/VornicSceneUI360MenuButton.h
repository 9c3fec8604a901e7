// The on-screen menu button of 360 scenes on touch screens: a small card with one button.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicSceneUI360MenuButton.generated.h"

class UVornicNewPortalIconButton;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUI360MenuButton : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	FSimpleMulticastDelegate OnMenuClicked;

	UPROPERTY()
	UVornicNewPortalIconButton* MenuButton = nullptr;

protected:
	void BuildLayout() override;
};
