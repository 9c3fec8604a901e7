// A single button that shows the active interaction mode (glyph, name, number) while the shell is
// closed and asks the shell to open when pressed.
#pragma once

#include "CoreMinimal.h"
#include "GUI/SceneUI/VornicSceneUIEnums.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicSceneUIModeIndicator.generated.h"

class UTextBlock;
class UVornicNewPortalGlyphIcon;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIModeIndicator : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Shows the mode; raises nothing.
	void SetMode(EVornicSceneUIInteractionMode InMode);
	EVornicSceneUIInteractionMode GetMode() const { return Mode; }

	UFUNCTION()
	void HandleClicked();

	FSimpleMulticastDelegate OnClicked;

	UPROPERTY(Transient)
	UVornicNewPortalGlyphIcon* Icon = nullptr;
	UPROPERTY(Transient)
	UTextBlock* Label = nullptr;
	UPROPERTY(Transient)
	UTextBlock* NumberText = nullptr;

protected:
	void BuildLayout() override;

private:
	EVornicSceneUIInteractionMode Mode = EVornicSceneUIInteractionMode::Select;
};
