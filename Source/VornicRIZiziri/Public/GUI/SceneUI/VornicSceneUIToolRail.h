// The strip of five tool buttons that opens the shell's tool panels: a vertical rail on a rounded
// plate, or a plain row in the headset. It keeps one active tool and toggles it on clicks; which
// tools show and work is set from outside.
#pragma once

#include "CoreMinimal.h"
#include "Components/SlateWrapperTypes.h"
#include "GUI/SceneUI/VornicSceneUIEnums.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "VornicSceneUIToolRail.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIToolRail : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Lights the tool's button without raising anything.
	void SetActiveTool(EVornicSceneUITool Tool);
	EVornicSceneUITool GetActiveTool() const { return ActiveTool; }
	void SetToolVisible(EVornicSceneUITool Tool, bool bVisible);
	void SetRailEnabled(bool bEnabled);
	void SetToolEnabled(EVornicSceneUITool Tool, bool bEnabled);
	const TArray<EVornicSceneUITool>& GetDisabledTools() const { return DisabledTools; }
	UVornicNewPortalIconButton* GetButton(EVornicSceneUITool Tool) const;
	// The click on a tool's button, as the user's.
	void HandleToolClicked(EVornicSceneUITool Tool);

	// Every click: the tool now active, None when the active one was clicked again.
	TMulticastDelegate<void(EVornicSceneUITool)> OnToolClicked;

	// Construction option: a row instead of the vertical plate.
	bool bHorizontal = false;

	UPROPERTY(Transient)
	TArray<UVornicNewPortalIconButton*> Buttons;
	TArray<EVornicSceneUITool> ButtonTools;

protected:
	void BuildLayout() override;

private:
	void Restyle();
	void ApplyEnabled();
	void ApplyRailVisibility();

	EVornicSceneUITool ActiveTool = EVornicSceneUITool::None;
	bool bRailEnabled = true;
	TArray<EVornicSceneUITool> DisabledTools;
	ESlateVisibility RestoreVisibility = ESlateVisibility::Visible;
};
