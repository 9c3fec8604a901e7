/*
 * Drives the loading display: progress, the mode and language questions, and errors. The root
 * widget builds a layered layout on demand and switches between progress, dialog and error
 * display. The controller creates the dialogs, places them in the root's overlay and turns the
 * user's picks into broadcast events; it reaches the world through the root, so Init has to come
 * before the calls that open dialogs. The GUI actor presents the root on an in-world panel in VR
 * and in the viewport otherwise.
 */
#include "GUI/Loading/VornicLoadingRoot.h"

#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/Border.h"
#include "Components/CanvasPanel.h"
#include "Components/CanvasPanelSlot.h"
#include "Components/Overlay.h"
#include "Components/OverlaySlot.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GUI/SceneUI/VornicSceneUILoadingScreen.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWindowChrome.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLaunchLangModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopModeSelect.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/PlatformMisc.h"
#include "Internationalization/StringTable.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRBranding.h"
#include "Managers/VornicVRPackageManager.h"
#include "Package/VornicTransferCommands.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriGlobals.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"
#include "VavuveRoVedeSubsystem.h"

namespace VornicLoadingRootLocal
{
	// Without a hardware manager the category is eUnitialized, which falls into the last branch of
	// the mode choices below, the one that offers AR and eMobile.
	EDeviceCategory DeviceCategory()
	{
		const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
		return Hardware ? Hardware->GetDeviceCategory() : EDeviceCategory::eUnitialized;
	}

	// Fills the whole canvas at that depth.
	void Fill(UCanvasPanelSlot* Slot, int32 ZOrder)
	{
		if (Slot)
		{
			// With anchors at 0 and 1 the offsets are margins from the canvas edges, so zero
			// offsets give full size at whatever resolution.
			Slot->SetAnchors(FAnchors(0.0f, 0.0f, 1.0f, 1.0f));
			Slot->SetOffsets(FMargin(0.0f));
			Slot->SetZOrder(ZOrder);
		}
	}

	void ReturnToMainMenuOf(const UObject* Context)
	{
		const UWorld* World = Context ? Context->GetWorld() : nullptr;
		if (UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr)
		{
			GameInstance->ReturnToMainMenu();
		}
	}

	// Reads the source string stored under the key; when the table or the key is missing, the
	// caller's own fallback text is used.
	FString ViewerText(const TCHAR* Key, const TCHAR* Fallback)
	{
		FString Text;
		const FStringTableConstPtr Table = FStringTableRegistry::Get().FindOrLoadStringTable(
			FName(TEXT("/Game/StringTables/NewStrings.NewStrings")), EStringTableLoadingPolicy::FindOrLoad);
		return Table.IsValid() && Table->GetSourceString(Key, Text) ? Text : FString(Fallback);
	}
}

// Root widget --------------------------------------------------------------------------------------

void UVornicLoadingRoot::BuildLayout()
{
	UCanvasPanel* RootCanvas = MakeWidget<UCanvasPanel>(TEXT("RootCanvas"));
	if (!RootCanvas)
	{
		return;
	}
	// The layers below this canvas are the progress canvas at 0, the dialogs at 10 and the window
	// chrome at 20 and 21, so the window can still be moved and closed while a dialog is open.
	WidgetTree->RootWidget = RootCanvas;
	MainCanvas = MakeWidget<UCanvasPanel>(TEXT("MainCanvas"));
	if (MainCanvas)
	{
		VornicLoadingRootLocal::Fill(RootCanvas->AddChildToCanvas(MainCanvas), 0);
	}
	ExternalGUIOverlay = MakeWidget<UOverlay>(TEXT("ExternalGUIOverlay"));
	if (ExternalGUIOverlay)
	{
		VornicLoadingRootLocal::Fill(RootCanvas->AddChildToCanvas(ExternalGUIOverlay), 10);
		ExternalGUIOverlay->SetVisibility(ESlateVisibility::Collapsed);
	}
	// The chrome goes onto RootCanvas because EnterDialogMode collapses MainCanvas, which would
	// hide the chrome as well.
	BuildWindowChrome(RootCanvas);
	if (!MainCanvas)
	{
		return;
	}
	ScanlineScreen = CreateWidget<UVornicSceneUILoadingScreen>(this);
	if (ScanlineScreen)
	{
		VornicLoadingRootLocal::Fill(MainCanvas->AddChildToCanvas(ScanlineScreen), -100);
	}
	ErrorBackdrop = MakeWidget<UBorder>(TEXT("ErrorBackdrop"));
	if (ErrorBackdrop)
	{
		ErrorBackdrop->SetBrushColor(BACKGROUND_MAIN_COLOR);
		ErrorBackdrop->SetVisibility(ESlateVisibility::Collapsed);
		// One step above the progress screen at -100, so the backdrop covers it once shown.
		VornicLoadingRootLocal::Fill(MainCanvas->AddChildToCanvas(ErrorBackdrop), -99);
	}
	const UWorld* World = GetWorld();
	UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
	if (UVornicVRBranding* Branding = GameInstance ? GameInstance->GetSubsystem<UVornicVRBranding>() : nullptr)
	{
		// Branding and its textures are announced by separate events, so the screen is refreshed
		// on both. Weak lambdas no longer fire once this widget is gone.
		Branding->OnBrandingApplied.AddWeakLambda(this, [this] { RefreshBranding(); });
		Branding->OnBrandingTexturesLoaded.AddWeakLambda(this, [this] { RefreshBranding(); });
	}
}

void UVornicLoadingRoot::BuildWindowChrome(UCanvasPanel* RootCanvas)
{
	// On these devices there is no desktop window to drag or close, so neither widget is made.
	if (FVornicNewPortalStyle::IsMobilePlatform() || FVornicNewPortalStyle::IsVRShell()
		|| VornicLoadingRootLocal::DeviceCategory() == EDeviceCategory::eStandaloneHMD)
	{
		return;
	}
	// Both show only while the window has no title bar of the system's (full screen, or a start
	// without decorations), which can change while the screen is up.
	if (UVornicNewPortalWindowDragStrip* Strip = CreateWidget<UVornicNewPortalWindowDragStrip>(this, UVornicNewPortalWindowDragStrip::StaticClass(), TEXT("LoadingDragStrip")))
	{
		if (UCanvasPanelSlot* Slot = RootCanvas->AddChildToCanvas(Strip))
		{
			// Both vertical anchors are 0, so the bottom offset counts as a height: the strip is
			// 44 high and as wide as the canvas.
			Slot->SetAnchors(FAnchors(0.0f, 0.0f, 1.0f, 0.0f));
			Slot->SetOffsets(FMargin(0.f, 0.f, 0.f, 44.f));
			Slot->SetZOrder(20);
		}
		FVornicNewPortalWindowChrome::ShowWithoutOSTitleBar(Strip, ESlateVisibility::Visible);
		WindowDragStrip = Strip;
	}
	if (UVornicNewPortalWindowControls* Controls = CreateWidget<UVornicNewPortalWindowControls>(this, UVornicNewPortalWindowControls::StaticClass(), TEXT("LoadingWindowControls")))
	{
		if (UCanvasPanelSlot* Slot = RootCanvas->AddChildToCanvas(Controls))
		{
			// At the top right, 10 from the edge and 6 from the top. The canvas mirrors its slots in a
			// right-to-left culture, so there the same placement puts them at the top left.
			Slot->SetAutoSize(true);
			Slot->SetAnchors(FAnchors(1.0f, 0.0f, 1.0f, 0.0f));
			Slot->SetAlignment(FVector2D(1.0, 0.0));
			Slot->SetPosition(FVector2D(-10.0, 6.0));
			// One above the drag strip, so the buttons and not the strip get the clicks where the
			// two overlap.
			Slot->SetZOrder(21);
		}
		TWeakObjectPtr<UVornicLoadingRoot> WeakThis(this);
		Controls->OnCloseRequested.AddWeakLambda(this, [WeakThis]()
		{
			if (UVornicLoadingRoot* Self = WeakThis.Get())
			{
				// The root only passes the request on; the controller that subscribed in Init
				// shows the quit question.
				Self->OnQuitRequested.Broadcast();
			}
		});
		WindowControls = Controls;
	}
}

// Replaces the progress screen with a new one, so that it is built under the new branding. The old
// visibility is carried over: a screen that EnterErrorMode collapsed must not reappear because
// branding arrived late. Before the layout exists there is nothing to refresh.
void UVornicLoadingRoot::RefreshBranding()
{
	if (!MainCanvas || !ScanlineScreen)
	{
		return;
	}
	const ESlateVisibility Shown = ScanlineScreen->GetVisibility();
	ScanlineScreen->RemoveFromParent();
	ScanlineScreen = CreateWidget<UVornicSceneUILoadingScreen>(this);
	if (ScanlineScreen)
	{
		VornicLoadingRootLocal::Fill(MainCanvas->AddChildToCanvas(ScanlineScreen), -100);
		ScanlineScreen->SetVisibility(Shown);
	}
	if (ErrorBackdrop)
	{
		ErrorBackdrop->SetBrushColor(BACKGROUND_MAIN_COLOR);
	}
}

// Puts the dialog into the overlay but does not show the overlay; EnterDialogMode and
// EnterErrorMode do that. The layout is built here if a dialog comes before the first display.
void UVornicLoadingRoot::AddDialog(UUserWidget* Dialog)
{
	if (!ExternalGUIOverlay)
	{
		EnsureLayoutBuilt();
	}
	if (!Dialog || !ExternalGUIOverlay)
	{
		return;
	}
	if (UOverlaySlot* Slot = ExternalGUIOverlay->AddChildToOverlay(Dialog))
	{
		Slot->SetHorizontalAlignment(HAlign_Fill);
		Slot->SetVerticalAlignment(VAlign_Fill);
	}
}

// MainCanvas stays shown here, unlike in dialog mode, because the backdrop is its child and would
// vanish with it.
void UVornicLoadingRoot::EnterErrorMode()
{
	if (!MainCanvas)
	{
		EnsureLayoutBuilt();
	}
	if (ScanlineScreen)
	{
		ScanlineScreen->SetVisibility(ESlateVisibility::Collapsed);
	}
	if (MainCanvas)
	{
		// The canvas itself takes no pointer hits, while its children still can.
		MainCanvas->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	}
	if (ErrorBackdrop)
	{
		ErrorBackdrop->SetVisibility(ESlateVisibility::Visible);
	}
	if (ExternalGUIOverlay)
	{
		ExternalGUIOverlay->SetVisibility(ESlateVisibility::Visible);
	}
}

// Brings back the canvas that EnterDialogMode collapsed and hides the dialogs. It does not build
// the layout, so before the first display it changes nothing.
void UVornicLoadingRoot::EnterProgressMode()
{
	if (MainCanvas)
	{
		MainCanvas->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	}
	if (ExternalGUIOverlay)
	{
		ExternalGUIOverlay->SetVisibility(ESlateVisibility::Collapsed);
	}
}

// Collapsing the canvas hides the progress screen without destroying it, so reports that arrive
// while a question is open still reach it.
void UVornicLoadingRoot::EnterDialogMode()
{
	if (!MainCanvas)
	{
		EnsureLayoutBuilt();
	}
	if (MainCanvas)
	{
		MainCanvas->SetVisibility(ESlateVisibility::Collapsed);
	}
	if (ExternalGUIOverlay)
	{
		ExternalGUIOverlay->SetVisibility(ESlateVisibility::Visible);
	}
}

void UVornicLoadingRoot::EnsureProgressScreen()
{
	// A report that comes before the screen was first shown builds it, so that it is not lost.
	if (!ScanlineScreen && !IsLayoutBuilt())
	{
		EnsureLayoutBuilt();
	}
}

// A number ends the indeterminate state. Percent is on a scale of 0 to 100 and is passed on
// without clamping.
void UVornicLoadingRoot::ReportProgress(int32 Percent)
{
	EnsureProgressScreen();
	if (ScanlineScreen)
	{
		ScanlineScreen->SetIndeterminate(false);
		ScanlineScreen->SetProgress(float(Percent));
	}
}

void UVornicLoadingRoot::ReportProgressInfo(const FString& Key, const FString& Detail)
{
	EnsureProgressScreen();
	if (ScanlineScreen)
	{
		// A detail takes the place of the key: key "Loading" with detail "Textures" shows
		// "Textures", while an empty detail shows "Loading".
		ScanlineScreen->SetStatusText(Detail.IsEmpty() ? Key : Detail);
	}
}

void UVornicLoadingRoot::ReportProgressItems(int32 Done, int32 Total, const FString& Unit)
{
	EnsureProgressScreen();
	if (ScanlineScreen)
	{
		ScanlineScreen->SetItemCounts(Done, Total, Unit);
	}
}

void UVornicLoadingRoot::SetProgressIndeterminate(bool bIndeterminate)
{
	EnsureProgressScreen();
	if (ScanlineScreen)
	{
		ScanlineScreen->SetIndeterminate(bIndeterminate);
	}
}

// Rounds the target progress, so 41.6 is reported as 42. Without a screen the answer is 0.
int32 UVornicLoadingRoot::GetPercent() const
{
	return ScanlineScreen ? FMath::RoundToInt(ScanlineScreen->GetTargetProgress()) : 0;
}

const FString& UVornicLoadingRoot::GetStatusKey() const
{
	// Static, so the reference returned when there is no screen outlives the call.
	static const FString None;
	return ScanlineScreen ? ScanlineScreen->GetStatusText() : None;
}

bool UVornicLoadingRoot::IsProgressIndeterminate() const
{
	return ScanlineScreen && ScanlineScreen->IsIndeterminate();
}

// Asks the backdrop itself instead of keeping a flag, so there is no second state to hold in step
// with EnterErrorMode.
bool UVornicLoadingRoot::IsErrorShown() const
{
	return ErrorBackdrop && ErrorBackdrop->IsVisible();
}

bool UVornicLoadingRoot::IsDialogOverlayShown() const
{
	return ExternalGUIOverlay && ExternalGUIOverlay->IsVisible();
}

// Controller ---------------------------------------------------------------------------------------

UWorld* UVornicLoadingController::GetWorld() const
{
	// The controller has no world of its own. Until Init supplies a root this is null, and the
	// dialogs, timers and speech lookups that depend on it do nothing.
	return View ? View->GetWorld() : nullptr;
}

// Creates a dialog and places it in the root's overlay. It does not look for an existing one, so
// callers keep the result in a field and reuse it. Null comes back without a world, which callers
// must check.
template <typename T>
T* UVornicLoadingController::CreateDialog()
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return nullptr;
	}
	T* Dialog = CreateWidget<T>(View && View->GetOwningPlayer() ? static_cast<UObject*>(View->GetOwningPlayer()) : static_cast<UObject*>(World));
	if (Dialog && View)
	{
		View->AddDialog(Dialog);
	}
	return Dialog;
}

void UVornicLoadingController::Init(UVornicLoadingRoot* Root)
{
	// Passing the present root again stops here, which keeps the quit handler from being bound to
	// it twice.
	if (Root == View)
	{
		return;
	}
	View = Root;
	if (!View)
	{
		return;
	}
	// The window's own close button asks before quitting.
	View->OnQuitRequested.AddWeakLambda(this, [this]() {
		const UWorld* World = GetWorld();
		const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
		if (UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr)
		{
			UI->ShowQuitMessage();
		}
	});
	// Dialogs made under a former root move to the new one. ShowModeSelection and
	// ShowLanguageSelection reuse an existing dialog without adding it to the view, so without
	// this step it would stay with the old root.
	UUserWidget* const Dialogs[] = {NewModeSelectWidget, NewLanguageModal, ErrorModal};
	for (UUserWidget* Dialog : Dialogs)
	{
		if (Dialog)
		{
			Dialog->RemoveFromParent();
			View->AddDialog(Dialog);
		}
	}
}

void UVornicLoadingController::ShowModeSelection(bool bInNavMode, bool bInSceneType)
{
	// Both flags are kept because the answer comes later: OnNewModeOptionPicked and
	// OnLanguageSelected read them then.
	bNavMode = bInNavMode;
	bSceneType = bInSceneType;
	if (!NewModeSelectWidget)
	{
		NewModeSelectWidget = CreateDialog<UVornicNewPortalDesktopModeSelect>();
		if (!NewModeSelectWidget)
		{
			return;
		}
		// Bound at creation only; later calls reuse the dialog together with its handlers.
		NewModeSelectWidget->OnOptionPicked.AddUObject(this, &UVornicLoadingController::OnNewModeOptionPicked);
		NewModeSelectWidget->OnCancelled.AddUObject(this, &UVornicLoadingController::OnHomeClicked);
	}
	EVornicNewPortalModeSelectKind Kind = EVornicNewPortalModeSelectKind::ThreeDOrAR;
	const EDeviceCategory Category = VornicLoadingRootLocal::DeviceCategory();
	// The scene type question wins over the device: on a desktop computer with bSceneType set, the
	// picker offers 3D or 360 and not desktop or VR.
	if (bSceneType)
	{
		Kind = EVornicNewPortalModeSelectKind::ThreeDOr360;
	}
	else if (Category == EDeviceCategory::eStandaloneHMD)
	{
		Kind = EVornicNewPortalModeSelectKind::VROrMR;
	}
	else if (Category == EDeviceCategory::eDesktopComputer)
	{
		Kind = EVornicNewPortalModeSelectKind::DesktopOrVR;
	}
	NewModeSelectWidget->Open(Kind);
	if (View)
	{
		View->EnterDialogMode();
	}
}

// Closes the language dialog along with the mode picker, which is why OnNewLanguagesStart uses it
// too.
void UVornicLoadingController::HideModeSelection()
{
	if (NewModeSelectWidget)
	{
		NewModeSelectWidget->Close();
	}
	if (NewLanguageModal)
	{
		NewLanguageModal->Close();
	}
	if (View)
	{
		View->EnterProgressMode();
	}
}

void UVornicLoadingController::OnNewModeOptionPicked(bool bPrimary)
{
	if (bPrimary)
	{
		LoadingModeFirstOptionClicked();
		return;
	}
	// When neither question was asked, the second card answers nothing and no event goes out.
	if (!bNavMode && !bSceneType)
	{
		return;
	}
	// One answer: the device's immersive mode when the mode is asked, the 360 scene type when the
	// scene type is asked (both for the "360" card of a picker that asks both).
	const EDeviceCategory Category = VornicLoadingRootLocal::DeviceCategory();
	ENavigationMode Mode = ENavigationMode::eNone;
	if (bNavMode)
	{
		Mode = Category == EDeviceCategory::eDesktopComputer ? ENavigationMode::eVR
			: Category == EDeviceCategory::eStandaloneHMD    ? ENavigationMode::eVROculusMobile
															 : ENavigationMode::eAR;
	}
	// On a desktop computer with both questions asked this sends eVR and true; with the scene type
	// alone it sends eNone and true.
	OnModeSelected(Mode, bSceneType, false);
}

void UVornicLoadingController::LoadingModeFirstOptionClicked()
{
	const EDeviceCategory Category = VornicLoadingRootLocal::DeviceCategory();
	// With the mode not asked, the first card stands for the plain 3D scene, and eDesktop is sent
	// whatever the device. On a standalone headset both cards send eVROculusMobile when the mode
	// is asked, and bIsMR tells them apart: true here, false for the second card.
	if (!bNavMode || Category == EDeviceCategory::eDesktopComputer)
	{
		OnModeSelected(ENavigationMode::eDesktop, false, false);
	}
	else if (Category == EDeviceCategory::eStandaloneHMD)
	{
		OnModeSelected(ENavigationMode::eVROculusMobile, false, true);
	}
	else
	{
		OnModeSelected(ENavigationMode::eMobile, false, false);
	}
}

// The mode travels as an int32, so a listener has to cast it back to ENavigationMode. This method
// does not close the picker; HideModeSelection does.
void UVornicLoadingController::OnModeSelected(ENavigationMode Mode, bool b360SceneType, bool bIsMR)
{
	FVornicEventData Event;
	Event.SetVal(TEXT("Mode"), int32(Mode));
	Event.SetVal(TEXT("b360SceneType"), b360SceneType);
	Event.SetVal(TEXT("IsMR"), bIsMR);
	ModeSelectedEvent.Broadcast(nullptr, Event);
}

// The game state supplies maps from language tag to display name, while the dialog answers with
// names. The two tag maps therefore hold the way back, keyed by the name in lower case: tag "de"
// with name "Deutsch" is stored as "deutsch" to "de". If two entries share a name, the later one
// wins.
void UVornicLoadingController::ShowLanguageSelection(bool bInNavMode, bool bInSceneType)
{
	bNavMode = bInNavMode;
	bSceneType = bInSceneType;
	TMap<FString, FString> Voice;
	TMap<FString, FString> Written;
	const UWorld* World = GetWorld();
	if (const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr)
	{
		GameState->GetLanguagesToAsk(Voice, Written);
	}
	// Emptied first, because the question can be asked again and names from an earlier round must
	// not resolve.
	VoiceLanguageTags.Reset();
	WrittenLanguageTags.Reset();
	FVornicNewPortalLaunchLanguages Lists;
	for (const TPair<FString, FString>& Entry : Written)
	{
		Lists.WrittenLanguages.Add(Entry.Value);
		WrittenLanguageTags.Add(Entry.Value.ToLower(), Entry.Key);
	}
	for (const TPair<FString, FString>& Entry : Voice)
	{
		Lists.VoiceLanguages.Add(Entry.Value);
		VoiceLanguageTags.Add(Entry.Value.ToLower(), Entry.Key);
		if (UVornicNewPortalController::IsVoiceModelDownloaded(Entry.Key))
		{
			Lists.DownloadedVoiceLanguages.Add(Entry.Value);
		}
	}
	if (!NewLanguageModal)
	{
		NewLanguageModal = CreateDialog<UVornicNewPortalDesktopLaunchLangModal>();
		if (!NewLanguageModal)
		{
			return;
		}
		NewLanguageModal->OnLanguagesConfirmed.AddWeakLambda(this, [this](const FVornicNewPortalItemData&, EVornicNewPortalItemAction, const FString& Written,
			const FString& Voice) { OnNewLanguagesStart(Written, Voice); });
		// Cancelling goes back to the main menu, as it does in the mode picker.
		NewLanguageModal->OnCancelled.AddUObject(this, &UVornicLoadingController::OnHomeClicked);
		NewLanguageModal->OnLaunchEvent.AddUObject(this, &UVornicLoadingController::OnNewLanguageEvent);
	}
	// The dialog is opened for a portal item, so a bare one that carries just a display name
	// stands in for the scene.
	FVornicNewPortalItemData Scene;
	Scene.Name = TEXT("this scene");
	NewLanguageModal->Open(Scene, EVornicNewPortalItemAction::LaunchPrimary, Lists);
	if (View)
	{
		View->EnterDialogMode();
	}
}

void UVornicLoadingController::OnNewLanguagesStart(const FString& WrittenName, const FString& VoiceName)
{
	// FindRef gives an empty string for a name that is not in the map, so an unanswered or unknown
	// language ends as an empty tag.
	const FString VoiceTag = VoiceLanguageTags.FindRef(VoiceName.ToLower());
	const FString WrittenTag = WrittenLanguageTags.FindRef(WrittenName.ToLower());
	if (VoiceLanguageTags.Num() > 0 && !VoiceTag.IsEmpty())
	{
		const UWorld* World = GetWorld();
		const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
		if (UVavuveRoVedeSubsystem* Speech = GameInstance ? GameInstance->GetSpeechSubsystem() : nullptr)
		{
			// The locale is tried before the dialog is closed. If that fails, the error takes over
			// and no language event goes out. Without a speech subsystem the choice is accepted
			// untested.
			if (!Speech->SetLocale(FName(*VoiceTag), false, NAME_None))
			{
				ShowErrorMessage(VornicLoadingRootLocal::ViewerText(TEXT("FailedToLoadLocale"), TEXT("The voice commands of this language cannot be loaded.")));
				return;
			}
		}
	}
	// The display returns to progress before the event goes out, so listeners do not start work
	// under an open dialog.
	HideModeSelection();
	OnLanguageSelected(VoiceTag, WrittenTag);
}

void UVornicLoadingController::OnNewLanguageEvent(FName EventName, const FString& Payload)
{
	if (EventName != FName(TEXT("Launch.DownloadVoice")))
	{
		return;
	}
	FString Name = Payload;
	int32 Bar = INDEX_NONE;
	// The name follows the first bar: in "item|Deutsch" the bar is at 4 and Mid(5) gives
	// "Deutsch". Without a bar the whole payload is the name. The full payload stays the key for
	// the progress calls below.
	if (Payload.FindChar(TEXT('|'), Bar))
	{
		Name = Payload.Mid(Bar + 1);
	}
	const FString Tag = VoiceLanguageTags.FindRef(Name.ToLower());
	if (Tag.IsEmpty())
	{
		return;
	}
	TSharedPtr<FProcessVoiceModelCommand> Command = MakeShared<FProcessVoiceModelCommand>();
	Command->LanguageCode = Tag;
	// The download can outlast this controller, so the callbacks hold it weakly and check it
	// before use.
	const TWeakObjectPtr<UVornicLoadingController> Self(this);
	// Each download keeps its own last percent, so a repeated report does not update the dialog.
	const TSharedRef<int32> LastPercent = MakeShared<int32>(-1);
	// LastPercent starts at -1, so a first report of 0 still gets through.
	Command->OnProgress.BindLambda([Self, Payload, LastPercent](int32 Percent) {
		if (Percent == *LastPercent)
		{
			return;
		}
		*LastPercent = Percent;
		if (Self.IsValid() && Self->NewLanguageModal)
		{
			// Held at 0.99 even for a report of 100, because the full 1.0 is left to OnSuccess,
			// which runs when the model has really arrived.
			Self->NewLanguageModal->SetKeyedVoiceDownloadProgress(Payload, FMath::Clamp(float(Percent) / 100.0f, 0.0f, 0.99f));
		}
	});
	Command->OnSuccess.BindLambda([Self, Payload, Tag](const FString&) {
		if (!Self.IsValid())
		{
			return;
		}
		const UWorld* World = Self->GetWorld();
		const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
		if (UVavuveRoVedeSubsystem* Speech = GameInstance ? GameInstance->GetSpeechSubsystem() : nullptr)
		{
			// The locale is added before the dialog shows completion, so that it is known to the
			// speech subsystem by the time the user picks it.
			Speech->AddAvailableLocales(FName(*Tag));
		}
		if (Self->NewLanguageModal)
		{
			Self->NewLanguageModal->SetKeyedVoiceDownloadProgress(Payload, 1.0f);
		}
	});
	Command->OnError.BindLambda([Self, Payload](const FString&) {
		if (Self.IsValid() && Self->NewLanguageModal)
		{
			// A failed download only clears its progress in the dialog; no error dialog opens, so
			// the language question stays up.
			Self->NewLanguageModal->ClearKeyedVoiceDownload(Payload);
		}
	});
	FVornicVRPackageManager::Get().DownloadVoiceCommandModel(Command);
}

// Either tag may be empty. The two flags from ShowLanguageSelection go along, so the listener can
// see which questions the request came with.
void UVornicLoadingController::OnLanguageSelected(FString VoiceTag, FString WrittenTag)
{
	FVornicEventData Event;
	Event.SetVal(TEXT("SelectedLanguageTag"), VoiceTag);
	Event.SetVal(TEXT("SelectedWrittenLanguageTag"), WrittenTag);
	Event.SetVal(TEXT("bNavMode"), bNavMode);
	Event.SetVal(TEXT("bSceneType"), bSceneType);
	LanguageSelectedEvent.Broadcast(nullptr, Event);
}

void UVornicLoadingController::ReportError(const FString& Message)
{
	ShowErrorMessage(Message);
}

// The kind is not used: these errors get the same dialog as the others.
void UVornicLoadingController::ReportLMSError(EVornicLMSError /*Kind*/, const FString& Message)
{
	ShowErrorMessage(Message);
}

// Switches the root to error display, closes both question dialogs and opens the error dialog with
// its Exit and Home buttons. The dialog is created once; a later message opens it again with the
// new text.
void UVornicLoadingController::ShowErrorMessage(const FString& Message)
{
	if (View)
	{
		View->EnterErrorMode();
	}
	if (NewModeSelectWidget)
	{
		NewModeSelectWidget->Close();
	}
	if (NewLanguageModal)
	{
		NewLanguageModal->Close();
	}
	if (!ErrorModal)
	{
		ErrorModal = CreateDialog<UVornicNewPortalDesktopConfirmModal>();
		if (!ErrorModal)
		{
			return;
		}
		ErrorModal->OnClosed.AddUObject(this, &UVornicLoadingController::HandleErrorModalClosed);
	}
	else if (View && !ErrorModal->GetParent())
	{
		// An existing dialog may have been taken out of the overlay since it was last shown, and
		// without a parent it would not be drawn.
		View->AddDialog(ErrorModal);
	}
	// Cleared for each message, because HandleErrorModalClosed uses it to tell a plain close from
	// Exit or Home.
	bErrorActionTaken = false;
	TWeakObjectPtr<UVornicLoadingController> Self(this);
	ErrorModal->Open(VornicNewPortalLoc(TEXT("Error"), TEXT("Error")), Message, VornicNewPortalLoc(TEXT("Exit"), TEXT("Exit")),
		[Self]() {
			if (Self.IsValid())
			{
				Self->bErrorActionTaken = true;
				Self->OnExitClicked();
			}
		},
		FName(TEXT("triangle-alert")), EVornicNewPortalConfirmTone::Danger, VornicNewPortalLoc(TEXT("Home"), TEXT("Home")),
		[Self]() {
			if (Self.IsValid())
			{
				Self->bErrorActionTaken = true;
				Self->OnHomeClicked();
			}
		});
}

void UVornicLoadingController::HandleErrorModalClosed()
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	// Closing the dialog without Exit or Home also leaves the package, one tick later.
	TWeakObjectPtr<UVornicLoadingController> Self(this);
	// The wait gives the Exit and Home callbacks time to set bErrorActionTaken, whether the dialog
	// reports its closing before or after it calls them. View is tested inside the timer because
	// it can change in the meantime.
	World->GetTimerManager().SetTimerForNextTick([Self]() {
		if (Self.IsValid() && !Self->bErrorActionTaken && Self->View)
		{
			VornicLoadingRootLocal::ReturnToMainMenuOf(Self->View);
		}
	});
}

// Serves the Home button of the error dialog as well as the cancel events of both question
// dialogs.
void UVornicLoadingController::OnHomeClicked()
{
	if (View)
	{
		VornicLoadingRootLocal::ReturnToMainMenuOf(View);
	}
}

void UVornicLoadingController::OnExitClicked()
{
	// The engine loop ends at the end of this frame (the shutdown still runs).
	FPlatformMisc::RequestExit(false, TEXT("UVornicLoadingController::OnExitClicked"));
}

bool UVornicLoadingController::IsModeSelectionShown() const
{
	return NewModeSelectWidget && NewModeSelectWidget->IsOpen();
}

bool UVornicLoadingController::IsLanguageSelectionShown() const
{
	return NewLanguageModal && NewLanguageModal->IsOpen();
}

bool UVornicLoadingController::IsSceneTypePageShown() const
{
	// The first condition also rules out a null picker, so the order of the two matters.
	return IsModeSelectionShown() && NewModeSelectWidget->GetKind() == EVornicNewPortalModeSelectKind::ThreeDOr360;
}

// In-world panel -----------------------------------------------------------------------------------

AVornicLoadingGUIActor::AVornicLoadingGUIActor()
{
	// The panel is a local display, so it is not replicated.
	bReplicates = false;
	GUIRoot = CreateDefaultSubobject<USceneComponent>(TEXT("GUIRoot"));
	SetRootComponent(GUIRoot);
	// The panel hangs 700 units in front of this pivot, so when UpdateWithView turns the pivot,
	// the panel swings around it in an arc.
	GUITransformParent = CreateDefaultSubobject<USceneComponent>(TEXT("GUITransformParent"));
	GUITransformParent->SetupAttachment(GUIRoot);
	MainWidget = CreateDefaultSubobject<UWidgetComponent>(TEXT("MainWidget"));
	MainWidget->SetupAttachment(GUITransformParent);
	MainWidget->SetTwoSided(true);
	// Starts hidden and, further down, without collision; ShowLoadingGUI switches both in VR.
	MainWidget->SetVisibility(false, true);
	MainWidget->SetRelativeLocation(FVector(700.0, 100.0, 100.0));
	// A widget component faces along its own +X axis, so the half turn points it back towards the
	// pivot.
	MainWidget->SetRelativeRotation(FRotator(0.0, 180.0, 0.0));
	MainWidget->SetRelativeScale3D(FVector(0.5));
	// At scale 0.5 this surface measures 960 by 540 units in the world.
	MainWidget->SetDrawSize(FVector2D(1920.0, 1080.0));
	MainWidget->SetCastShadow(false);
	MainWidget->SetCollisionEnabled(ECollisionEnabled::NoCollision);
}

// The base registers the panel with the scene manager; the loading panel is active while it plays.
void AVornicLoadingGUIActor::BeginPlay()
{
	Super::BeginPlay();
	ActivateGUI();
	ConfigureGuiWidgetComp(EVornicWidgetDrawMode::DrawOnTop, MainWidget);
}

void AVornicLoadingGUIActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	DeactivateGUI();
	Super::EndPlay(EndPlayReason);
}

void AVornicLoadingGUIActor::SetMainMenu(UVornicLoadingRoot* Root)
{
	LoadingRoot = Root;
	if (MainWidget)
	{
		MainWidget->SetWidget(Root);
	}
	// These are the same two calls as in BeginPlay, so both can run more than once for one actor.
	ActivateGUI();
	ConfigureGuiWidgetComp(EVornicWidgetDrawMode::DrawOnTop, MainWidget);
}

// In VR the in-world panel is switched; otherwise the root itself goes into or out of the
// viewport. Without a controller the mode is unknown and nothing changes.
void AVornicLoadingGUIActor::ShowLoadingGUI(bool bShow)
{
	const UWorld* World = GetWorld();
	const AVornicController* Controller = VornicLocalPlayer::GetController<AVornicController>(World);
	if (!Controller)
	{
		return;
	}
	if (Controller->IsVRMode())
	{
		if (MainWidget)
		{
			MainWidget->SetVisibility(bShow, true);
			MainWidget->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
		}
		return;
	}
	if (!LoadingRoot)
	{
		return;
	}
	// The present viewport state is checked, so repeating a call with the same value has no
	// effect.
	if (bShow && !LoadingRoot->IsInViewport())
	{
		LoadingRoot->AddToViewport(0);
	}
	else if (!bShow && LoadingRoot->IsInViewport())
	{
		LoadingRoot->RemoveFromParent();
	}
}

// Answers for the in-world panel; a root placed in the viewport does not count.
bool AVornicLoadingGUIActor::IsLoadingGUIShown() const
{
	return MainWidget && MainWidget->IsVisible();
}

bool AVornicLoadingGUIActor::OnGUIHit(const FHitResult& Hit, int32 InteractionID)
{
	if (!GetOwningCharacter())
	{
		return false;
	}
	if (UWidgetInteractionComponent* Pointer = GetPointerInteraction(InteractionID))
	{
		Pointer->SetCustomHitResult(Hit);
	}
	// Stored before the verdict, so HitWidget can name a component even when the method goes on to
	// return false.
	HitWidget = Cast<UWidgetComponent>(Hit.GetComponent());
	if (!HitWidget.IsValid())
	{
		return false;
	}
	// Another page is claimed without a record; on the root only a hit on one of its widgets counts.
	return HitWidget.Get() != MainWidget || TakeWidgetHit(Hit, MainWidget, InteractionID);
}

void AVornicLoadingGUIActor::EndGUIHit(int32 InteractionID)
{
	(void)InteractionID;
	// The pointers share one HitWidget, so the end of one interaction clears it whatever its ID.
	HitWidget.Reset();
}

// Lets the panel follow the viewer's heading lazily, so that it can be read without sticking to
// the view. While hidden it trails the view steadily; on appearing it jumps straight to the
// current heading; after that a turn of more than 78.5 degrees gives it a new heading to move to.
void AVornicLoadingGUIActor::UpdateWithView(const FQuat& ViewRotation, float DeltaSeconds)
{
	// RotateVector expects a unit quaternion, so a view rotation that is not normalised is ignored
	// for this frame.
	if (!GUITransformParent || !MainWidget || !ViewRotation.IsNormalized())
	{
		return;
	}
	const FVector Forward = ViewRotation.RotateVector(FVector::ForwardVector);
	// Only the yaw is taken, which keeps the panel upright: a view at yaw 90 and pitch 30 gives a
	// target of yaw 90 and pitch 0.
	const FQuat Target = FRotator(0.0, Forward.Rotation().Yaw, 0.0).Quaternion();
	const float Delta = FMath::IsFinite(DeltaSeconds) ? FMath::Max(0.0f, DeltaSeconds) : 0.0f;
	// The share of the remaining turn covered in this frame: about 0.08 at 60 frames a second, and
	// the whole of it from 0.2 seconds upwards. A negative or non-finite time counts as 0 and
	// gives no movement.
	const float Alpha = FMath::Min(5.0f * Delta, 1.0f);
	const FQuat Current = GUITransformParent->GetComponentQuat();
	FQuat Next = Current;
	if (MainWidget->IsVisible())
	{
		// First frame after being shown: without the jump the panel could appear off to the side
		// and drift into view.
		if (!bWasVisible)
		{
			GUITransformParent->SetWorldRotation(Target);
			PendingViewRotation = Target;
			bTurning = true;
		}
		bWasVisible = true;
		// Unwinding keeps the difference within half a turn: a target of 170 and a panel at -170
		// differ by 340, which becomes -20 and triggers no new heading.
		const double Difference = FMath::UnwindDegrees(Target.Rotator().Yaw - GUITransformParent->GetComponentRotation().Yaw);
		if (FMath::Abs(Difference) > 78.5)
		{
			// The heading is fixed at this moment, so smaller head movements afterwards do not
			// shift it.
			PendingViewRotation = Target;
			bTurning = true;
		}
		else if (!bTurning)
		{
			return;
		}
		// The rotation is read again because the jump above may have changed it since Current was
		// taken. The movement goes towards the stored heading, not the live view.
		Next = FQuat::Slerp(GUITransformParent->GetComponentQuat(), PendingViewRotation, Alpha);
	}
	else
	{
		// Reset while hidden, so the next showing starts with the jump again.
		bWasVisible = false;
		PendingViewRotation = FQuat::Identity;
		bTurning = false;
		Next = FQuat::Slerp(Current, Target, Alpha);
	}
	// Rounding can pull the result away from unit length, so it is normalised; one too close to
	// zero has no usable direction and becomes identity.
	Next = Next.SizeSquared() < 1e-8 ? FQuat::Identity : Next.GetNormalized();
	GUITransformParent->SetWorldRotation(Next);
}
