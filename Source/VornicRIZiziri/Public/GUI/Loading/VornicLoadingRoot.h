// The loading screen: its root widget (progress bar, status line, item counter, error state), the
// controller of its dialogs (navigation mode, scene type, languages; the answers arrive as widget
// events) and the in-world panel that shows the root in a headset.
#pragma once

#include "CoreMinimal.h"
#include "GUI/VornicGUIActor.h"
#include "GUI/VornicUserWidget.h"
#include "Rest/VornicLMSTypes.h"
#include "VornicLoadingRoot.generated.h"

class APlayerController;

UCLASS()
class VORNICRIZIZIRI_API UVornicLoadingRoot : public UVornicUserWidget
{
	GENERATED_BODY()

public:
	// A determinate bar at that value.
	void ReportProgress(int32 InPercent) { Percent = InPercent; }
	// The status line shows Second when it is non-empty, else First (both are text keys).
	void ReportProgressInfo(const FString& First, const FString& Second) { StatusKey = Second.IsEmpty() ? First : Second; }
	// "Done / Total Unit"; an empty counter when both are 0 and there is no unit.
	void ReportProgressItems(int32 Done, int32 Total, const FString& Unit);
	void SetProgressIndeterminate(bool bIndeterminate) { bProgressIndeterminate = bIndeterminate; }
	// The error state: the message with the Home and Exit choices.
	void ShowError(const FString& Message);

	void AddToViewport(int32 ZOrder);
	void RemoveFromParent() { bInViewport = false; }
	bool IsInViewport() const { return bInViewport; }
	void SetOwningPlayer(APlayerController* Player);
	APlayerController* GetOwningPlayer() const;

	int32 GetPercent() const { return Percent; }
	const FString& GetStatusKey() const { return StatusKey; }
	const FString& GetItemsText() const { return ItemsText; }
	bool IsProgressIndeterminate() const { return bProgressIndeterminate; }
	bool IsErrorShown() const { return bErrorShown; }
	const FString& GetErrorMessage() const { return ErrorMessage; }
	// Scaled with the portal's interface scale (every device but a standalone headset).
	bool bPortalScaling = false;

private:
	int32 Percent = 0;
	FString StatusKey;
	FString ItemsText;
	bool bProgressIndeterminate = true;
	bool bErrorShown = false;
	FString ErrorMessage;
	bool bInViewport = false;
	int32 ViewportZOrder = 0;
	TWeakObjectPtr<UObject> OwningPlayer;
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FVornicLoadingChoiceEvent, UVornicUserWidget*, Widget, const FVornicEventData&, Event);

UCLASS()
class VORNICRIZIZIRI_API UVornicLoadingController : public UObject
{
	GENERATED_BODY()

public:
	// Binds the controller to the root and places its dialogs.
	void Init(UVornicLoadingRoot* InRoot);
	UVornicLoadingRoot* GetRoot() const { return Root; }

	// The mode dialog: the scene-type page when bSceneType, else the page for the device. Both flags
	// are remembered.
	void ShowModeSelection(bool bNavMode, bool bSceneType);
	// Closes the mode and language dialogs.
	void HideModeSelection();
	// The language dialog; its answer carries both flags back ("bNavMode", "bSceneType").
	void ShowLanguageSelection(bool bNavMode, bool bSceneType);
	bool IsModeSelectionShown() const { return bModeSelectionShown; }
	bool IsLanguageSelectionShown() const { return bLanguageSelectionShown; }
	bool IsSceneTypePageShown() const { return bModeSelectionShown && bPendingSceneType; }

	// The user's answers, as the dialogs' buttons give them.
	void ChooseMode(int32 Mode, bool b360SceneType, bool bMixedReality);
	void ChooseLanguages(const FString& VoiceCommandsTag, const FString& WrittenTag);

	// The error state of the loading screen, with the Home and Exit choices.
	void ReportError(const FString& Message);
	void ReportLMSError(EVornicLMSError Error, const FString& Message);
	EVornicLMSError GetReportedLMSError() const { return ReportedLMSError; }
	// Home: back to the portal; Exit: the application ends.
	void OnHomeClicked();
	void OnExitClicked();

	UPROPERTY()
	FVornicLoadingChoiceEvent OnModeChosen;
	UPROPERTY()
	FVornicLoadingChoiceEvent OnLanguageChosen;

private:
	UPROPERTY()
	UVornicLoadingRoot* Root = nullptr;
	bool bModeSelectionShown = false;
	bool bLanguageSelectionShown = false;
	bool bPendingNavMode = false;
	bool bPendingSceneType = false;
	EVornicLMSError ReportedLMSError = EVornicLMSError::e_NONE;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicLoadingGUIActor : public AVornicGUIActor
{
	GENERATED_BODY()

public:
	AVornicLoadingGUIActor();

	// Adopts the root widget.
	void SetMainMenu(UVornicLoadingRoot* Root) { MainMenu = Root; }
	void ShowLoadingGUI(bool bShow);
	bool IsLoadingGUIShown() const { return bShown; }
	// Turns the panel towards the view, easing over about a quarter second.
	void UpdateWithView(const FQuat& ViewRotation, float DeltaSeconds);

	// The adopted root.
	UPROPERTY()
	UVornicLoadingRoot* MainMenu = nullptr;

private:
	bool bShown = false;
};
