// The shell's scene actions: home, reload, share back, save, enter VR or back to the desktop, a walk
// toggle in the headset's row and the collaboration bar. A vertical card on the desktop and touch
// shells, a row under the headset's rail. It only reports clicks; the actions controller acts on them
// and sets which buttons work.
#pragma once

#include "CoreMinimal.h"
#include "GUI/SceneUI/VornicSceneUIEnums.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicSceneUIActionStack.generated.h"

class UPanelWidget;
class UVornicNewPortalIconButton;
class UVornicSceneUICollabBar;
class UWidget;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIActionStack : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	FSimpleMulticastDelegate OnHomeClicked;
	FSimpleMulticastDelegate OnReloadClicked;
	FSimpleMulticastDelegate OnShareBackClicked;
	FSimpleMulticastDelegate OnSaveClicked;
	FSimpleMulticastDelegate OnEnterVRClicked;
	FSimpleMulticastDelegate OnExitVRClicked;
	// The walk toggle's new state.
	TMulticastDelegate<void(bool)> OnWalkingToggled;

	// Into a horizontal box centred vertically, into a vertical box centred horizontally, with a
	// 6-unit gap after it when spaced; other panels are ignored.
	static void AddCell(UPanelWidget* Panel, UWidget* Widget, bool bSpaced);
	UVornicSceneUICollabBar* GetCollabBar() const { return CollabBar; }
	// The walk toggle's click: flips the state and reports it.
	void HandleWalkClicked();

	// Construction options: a card (vertical) or a row, and whether to build the collaboration bar.
	EVornicSceneUILayout Layout = EVornicSceneUILayout::Card;
	bool bShowCollab = true;
	bool bWalkingActive = true;

	UPROPERTY(Transient)
	UVornicNewPortalIconButton* WalkButton = nullptr;
	UPROPERTY(Transient)
	TMap<FName, UWidget*> ActionButtons;
	UPROPERTY(Transient)
	UVornicSceneUICollabBar* CollabBar = nullptr;

protected:
	void BuildLayout() override;

private:
	void AddAction(UPanelWidget* Panel, const TCHAR* Glyph, const FString& Tooltip, FSimpleMulticastDelegate UVornicSceneUIActionStack::*Event,
		const TCHAR* Key, bool bSpaced);
	void AddDivider(UPanelWidget* Panel);
	float ActionButtonSize = 46.f;
};
