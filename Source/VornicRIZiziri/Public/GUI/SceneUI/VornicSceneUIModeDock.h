// The row of six interaction-mode buttons the user picks a mode on, and the shared table of mode
// glyphs and names.
#pragma once

#include "CoreMinimal.h"
#include "GUI/SceneUI/VornicSceneUIEnums.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "VornicSceneUIModeDock.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIModeDock : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	static FName ModeIcon(EVornicSceneUIInteractionMode Mode);
	static FString ModeLabel(EVornicSceneUIInteractionMode Mode);

	// Shows the mode as active; raises nothing.
	void SetActiveMode(EVornicSceneUIInteractionMode Mode);
	EVornicSceneUIInteractionMode GetActiveMode() const { return ActiveMode; }
	void SetModeEnabled(EVornicSceneUIInteractionMode Mode, bool bEnabled);
	// A press on the button of mode Index, as the user's; the active mode's button returns to Select.
	void HandleModeButton(int32 Index);

	TMulticastDelegate<void(EVornicSceneUIInteractionMode)> OnModeSelected;

	// Set before the dock is first built.
	EVornicSceneUILayout Layout = EVornicSceneUILayout::Card;

	UPROPERTY(Transient)
	TArray<UVornicNewPortalIconButton*> Buttons;

	static constexpr int32 NumDockModes = 6;

protected:
	void BuildLayout() override;

private:
	void MarkActive();

	EVornicSceneUIInteractionMode ActiveMode = EVornicSceneUIInteractionMode::Select;
};
