// The loading screen: its root widget (the progress screen, an error backdrop and an overlay that
// hosts the loading dialogs), the controller of those dialogs (navigation mode or scene type,
// launch languages, errors with Exit and Home) and the in-world panel that shows the root in a
// headset, turning lazily towards the user.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/VornicGUIActor.h"
#include "GUI/VornicUserWidget.h"
#include "Rest/VornicLMSTypes.h"
#include "System/VornicRIZiziriEnums.h"
#include "VornicLoadingRoot.generated.h"

class UBorder;
class UCanvasPanel;
class UOverlay;
class UVornicNewPortalDesktopConfirmModal;
class UVornicNewPortalDesktopLaunchLangModal;
class UVornicNewPortalDesktopModeSelect;
class UVornicNewPortalWindowControls;
class UVornicNewPortalWindowDragStrip;
class UVornicSceneUILoadingScreen;
class UWidgetComponent;

DECLARE_MULTICAST_DELEGATE(FVornicLoadingQuitRequested);

UCLASS()
class VORNICRIZIZIRI_API UVornicLoadingRoot : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Hosts a dialog in the overlay, filling it (the tree is built first when needed).
	void AddDialog(UUserWidget* Dialog);
	// Progress screen hidden, error backdrop and dialogs shown.
	void EnterErrorMode();
	// The progress state (after a dialog) and the dialog state.
	void EnterProgressMode();
	// The branding changed: a fresh progress screen (same visibility, its own initial progress)
	// replaces the current one and the error backdrop takes the current background colour.
	void RefreshBranding();
	void EnterDialogMode();

	// Reports of the loading flow, relayed to the progress screen (nothing before it exists).
	void ReportProgress(int32 Percent);
	// The status line shows Detail when it is not empty, else Key.
	void ReportProgressInfo(const FString& Key, const FString& Detail);
	void ReportProgressItems(int32 Done, int32 Total, const FString& Unit);
	void SetProgressIndeterminate(bool bIndeterminate);

	// What the screen shows.
	int32 GetPercent() const;
	const FString& GetStatusKey() const;
	bool IsProgressIndeterminate() const;
	bool IsErrorShown() const;
	bool IsDialogOverlayShown() const;

	// Raised when the window controls ask to close.
	FVornicLoadingQuitRequested OnQuitRequested;

	UPROPERTY()
	UCanvasPanel* MainCanvas = nullptr;
	UPROPERTY()
	UOverlay* ExternalGUIOverlay = nullptr;
	UPROPERTY()
	UBorder* ErrorBackdrop = nullptr;
	UPROPERTY()
	UVornicSceneUILoadingScreen* ScanlineScreen = nullptr;
	// The window's drag strip and buttons on a desktop (null elsewhere).
	UPROPERTY()
	UVornicNewPortalWindowDragStrip* WindowDragStrip = nullptr;
	UPROPERTY()
	UVornicNewPortalWindowControls* WindowControls = nullptr;

protected:
	void BuildLayout() override;

private:
	void BuildWindowChrome(UCanvasPanel* RootCanvas);
	void EnsureProgressScreen();
};

UCLASS()
class VORNICRIZIZIRI_API UVornicLoadingController : public UObject
{
	GENERATED_BODY()

public:
	UWorld* GetWorld() const override;

	// Binds the controller to the root and moves the dialogs that exist onto it.
	void Init(UVornicLoadingRoot* Root);
	UVornicLoadingRoot* GetRoot() const { return View; }

	// The picker: the scene-type cards when bSceneType, else the cards for the device. Both flags
	// are remembered.
	void ShowModeSelection(bool bInNavMode, bool bInSceneType);
	// Closes the picker and the language dialog; the root shows progress.
	void HideModeSelection();
	void OnNewModeOptionPicked(bool bPrimary);
	void LoadingModeFirstOptionClicked();
	// Raises ModeSelectedEvent ("Mode", "b360SceneType", "IsMR").
	void OnModeSelected(ENavigationMode Mode, bool b360SceneType, bool bIsMR);

	// The language dialog with the game state's languages to ask; the answer carries both flags
	// back ("bNavMode", "bSceneType").
	void ShowLanguageSelection(bool bInNavMode, bool bInSceneType);
	void OnNewLanguagesStart(const FString& WrittenName, const FString& VoiceName);
	// "Launch.DownloadVoice" ("<item id>|<voice name>"): downloads that language's recognition model,
	// its progress shown in the dialog (never complete before the package manager reports success).
	void OnNewLanguageEvent(FName EventName, const FString& Payload);
	// Raises LanguageSelectedEvent ("SelectedLanguageTag", "SelectedWrittenLanguageTag", "bNavMode", "bSceneType").
	void OnLanguageSelected(FString VoiceTag, FString WrittenTag);

	// The error dialog with Exit and Home; the message is the finished text.
	void ReportError(const FString& Message);
	void ReportLMSError(EVornicLMSError Kind, const FString& Message);
	void ShowErrorMessage(const FString& Message);
	void HandleErrorModalClosed();
	// Home: back to the portal; Exit: the application ends.
	void OnHomeClicked();
	void OnExitClicked();

	bool IsModeSelectionShown() const;
	bool IsLanguageSelectionShown() const;
	bool IsSceneTypePageShown() const;
	UVornicNewPortalDesktopModeSelect* GetModeSelect() const { return NewModeSelectWidget; }
	UVornicNewPortalDesktopLaunchLangModal* GetLanguageModal() const { return NewLanguageModal; }
	UVornicNewPortalDesktopConfirmModal* GetErrorModal() const { return ErrorModal; }

	FVornicUserWidgetEvent ModeSelectedEvent;
	FVornicUserWidgetEvent LanguageSelectedEvent;

private:
	template <typename T>
	T* CreateDialog();

	UPROPERTY()
	UVornicLoadingRoot* View = nullptr;
	UPROPERTY()
	UVornicNewPortalDesktopModeSelect* NewModeSelectWidget = nullptr;
	UPROPERTY()
	UVornicNewPortalDesktopLaunchLangModal* NewLanguageModal = nullptr;
	// Display name to tag.
	TMap<FString, FString> VoiceLanguageTags;
	TMap<FString, FString> WrittenLanguageTags;
	UPROPERTY()
	UVornicNewPortalDesktopConfirmModal* ErrorModal = nullptr;
	bool bErrorActionTaken = false;
	bool bNavMode = false;
	bool bSceneType = false;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicLoadingGUIActor : public AVornicGUIActor
{
	GENERATED_BODY()

public:
	AVornicLoadingGUIActor();
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

	// Shows the root on the panel.
	void SetMainMenu(UVornicLoadingRoot* Root);
	// In VR the panel is shown or hidden; elsewhere the root goes into or out of the viewport.
	void ShowLoadingGUI(bool bShow);
	bool IsLoadingGUIShown() const;
	// Called every frame with the view: a visible panel stays while the view is within 78.5 degrees
	// of it, else it turns towards the view at a rate of 5 per second; a panel that has just become
	// visible faces the view at once.
	void UpdateWithView(const FQuat& ViewRotation, float DeltaSeconds);

	// Every hit goes to the pointer's widget interaction. A hit on any widget component is taken; one
	// on a widget of the root is also recorded for the pointer, and press and release click there.
	bool OnGUIHit(const FHitResult& Hit, int32 InteractionID) override;
	// The pointer left: the widget under it is forgotten, its record is kept (a press still clicks
	// where it last was).
	void EndGUIHit(int32 InteractionID) override;
	void OnPress(int32 InteractionID) override { PressRecordedPointer(InteractionID, true, MainWidget); }
	void OnRelease(int32 InteractionID) override { PressRecordedPointer(InteractionID, false, MainWidget); }

	UPROPERTY()
	USceneComponent* GUIRoot = nullptr;
	UPROPERTY()
	USceneComponent* GUITransformParent = nullptr;
	UPROPERTY()
	UWidgetComponent* MainWidget = nullptr;
	UPROPERTY()
	UVornicLoadingRoot* LoadingRoot = nullptr;

	// The widget component under the last hit.
	TWeakObjectPtr<UWidgetComponent> HitWidget;

private:
	FQuat PendingViewRotation = FQuat::Identity;
	bool bTurning = false;
	bool bWasVisible = false;
};
