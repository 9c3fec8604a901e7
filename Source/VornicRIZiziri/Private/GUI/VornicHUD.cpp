/*
 * Runs the viewer's on-screen interface for a local player: the character widget, the scene shell
 * above it, the AR root, the crosshair, message boxes and touch controls. ShowWidget is the
 * centre: it stores the navigation mode, swaps the widgets for it and is repeated at begin play
 * and after a branding change. Shells are built on first need and bound to one reusable scene UI
 * controller. The shell reports its visibility back here, which then adjusts joysticks, touch
 * buttons or the mouse cursor. SetupViewerWidgets has to run before ShowWidget for the character
 * widget to appear.
 */
#include "GUI/VornicHUD.h"

#include "Engine/UserInterfaceSettings.h"

#include "Blueprint/UserWidget.h"

#include "Characters/Vornic360Character.h"
#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicTouchCharacter.h"
#include "Engine/GameViewportClient.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "Widgets/SWindow.h"
#include "Engine/GameInstance.h"
#include "GUI/VornicCharacterWidget.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "Components/Border.h"
#include "GUI/SceneUI/VornicSceneUIARBinder.h"
#include "GUI/SceneUI/VornicSceneUIARRoot.h"
#include "GUI/SceneUI/VornicSceneUIMobileRoot.h"
#include "GUI/SceneUI/VornicSceneUITouchControls.h"
#include "GUI/SceneUI/VornicSceneUIRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "Managers/VornicFeatureManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Kismet/GameplayStatics.h"
#include "Materials/MaterialInterface.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRBranding.h"
#include "Misc/Paths.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicHUD, Log, All);

namespace VornicHUDModes
{
	// Mechanical navigation counts as desktop-like here, so it shares the character widget and the
	// shell. Code that treats it differently tests for eMechanical itself.
	bool IsDesktopLike(ENavigationMode Mode)
	{
		return Mode == ENavigationMode::eDesktop || Mode == ENavigationMode::eMobile || Mode == ENavigationMode::eMechanical;
	}

	bool IsAR(ENavigationMode Mode)
	{
		return Mode == ENavigationMode::eAR || Mode == ENavigationMode::eARMech;
	}
}

AVornicHUD::AVornicHUD()
{
	// LOAD_NoWarn keeps a missing asset quiet and leaves the pointer null. GUI panels read these
	// materials when they configure their widget components.
	WidgetDrawOnTopMaterial = LoadObject<UMaterialInterface>(nullptr, TEXT("Material'/Game/VornicGUI/GUIMaterials/M_WidgetMaterial.M_WidgetMaterial'"), nullptr, LOAD_NoWarn);
	WidgetMaskedMaterial = LoadObject<UMaterialInterface>(nullptr,
		TEXT("MaterialInstanceConstant'/Game/VornicGUI/GUIMaterials/M_MaskedWidgetMaterial.M_MaskedWidgetMaterial'"), nullptr, LOAD_NoWarn);
	WidgetMaskedSRGBMaterial = LoadObject<UMaterialInterface>(nullptr,
		TEXT("MaterialInstanceConstant'/Game/VornicGUI/GUIMaterials/M_MaskedSRGBWidgetMaterial.M_MaskedSRGBWidgetMaterial'"), nullptr, LOAD_NoWarn);
	WidgetOpacitySRGBMaterial = LoadObject<UMaterialInterface>(nullptr,
		TEXT("MaterialInstanceConstant'/Game/VornicGUI/GUIMaterials/M_WidgetOpacitySRGB_Material.M_WidgetOpacitySRGB_Material'"), nullptr, LOAD_NoWarn);
}

void AVornicHUD::SetupViewerWidgets()
{
	// Set even when the checks below create nothing, so it records that setup was attempted, not
	// that a widget exists.
	bViewerWidgetsSetUp = true;
	AVornicController* Owner = Cast<AVornicController>(GetOwningPlayerController());
	// An existing widget ends the call, so repeated setup does not create a second one. Remote
	// controllers and standalone headsets get no character widget.
	if (DesktopCharacterWidget || !IsValid(Owner) || !Owner->IsLocalController() || Owner->DeviceData.DeviceCategory == EDeviceCategory::eStandaloneHMD)
	{
		return;
	}
	// The designer layout of the character widget, or the bare widget without one.
	static UClass* DesktopGUIClass = nullptr;
	// Loaded once and shared by later HUDs. A failed load leaves the pointer null, so the next
	// setup tries again.
	if (!DesktopGUIClass)
	{
		DesktopGUIClass = LoadClass<UVornicCharacterWidget>(nullptr, TEXT("/Game/VornicGUI/VornicDesktopCharacterUI.VornicDesktopCharacterUI_C"), nullptr, LOAD_NoWarn);
	}
	// The widget is only created here. ShowWidget puts it into the viewport when a desktop-like
	// mode is shown.
	DesktopCharacterWidget = CreateWidget<UVornicCharacterWidget>(Owner, DesktopGUIClass ? DesktopGUIClass : UVornicCharacterWidget::StaticClass());
}

UVornicCharacterWidget* AVornicHUD::GetCharacterWidget() const
{
	// Answers by mode, not by what is on screen, so the result can be a widget that is not in the
	// viewport yet.
	return VornicHUDModes::IsDesktopLike(CurrentNavigationMode) ? DesktopCharacterWidget : nullptr;
}

void AVornicHUD::BeginPlay()
{
	Super::BeginPlay();
	// A mode set before begin play was only stored and prepared; this second call adds its widgets
	// to the viewport.
	ShowWidget(CurrentNavigationMode);
	UGameInstance* GameInstance = GetGameInstance();
	if (UVornicVRBranding* Branding = GameInstance ? GameInstance->GetSubsystem<UVornicVRBranding>() : nullptr)
	{
		// The weak binding ties the callback to this HUD's lifetime, as the branding subsystem
		// belongs to the game instance and outlives a level's HUD.
		Branding->OnBrandingApplied.AddWeakLambda(this, [this]() { HandleBrandingApplied(); });
	}
	// Shows a box that was requested before begin play, when ShowInfoBox could only store its
	// texts.
	if (bPendingInfoBox)
	{
		ShowInfoBox(PendingInfoBoxTitle, PendingInfoBoxMessage);
	}
}

// Drops both shells completely and lets ShowWidget build new ones, so that they are created under
// the new branding.
void AVornicHUD::HandleBrandingApplied()
{
	if (IsValid(SceneUIWidget))
	{
		// The controller lets go of the root before the root leaves the viewport and the pointer
		// is cleared.
		DetachSceneUIController(SceneUIWidget);
		SceneUIWidget->RemoveFromParent();
	}
	SceneUIWidget = nullptr;
	if (ARBinder)
	{
		// Unbound while its root still exists. The binder is dropped along with the root, because
		// ShowWidget creates the two as a pair.
		ARBinder->Unbind();
	}
	if (IsValid(ARRootWidget))
	{
		ARRootWidget->RemoveFromParent();
	}
	ARRootWidget = nullptr;
	ARBinder = nullptr;
	ShowWidget(CurrentNavigationMode);
}

void AVornicHUD::DrawHUD()
{
	Super::DrawHUD();
	DrawCrosshair();
}

void AVornicHUD::DrawCrosshair()
{
	// Reset on each draw, so bDrawn stays false on frames that leave early below.
	Crosshair = FCrosshair();
	const AVornicDesktopCharacter* Desktop = Cast<AVornicDesktopCharacter>(GetOwningPawn());
	const AVornicController* Owner = Cast<AVornicController>(GetOwningPlayerController());
	if (!Canvas || !IsValid(Desktop) || (IsValid(Owner) && Owner->bTouchInterfaceToggled))
	{
		return;
	}
	// The crosshair appears while an explore look is held, or when the mouse cursor is off and the
	// dot is on. With the mouse cursor on and no look held, it is hidden.
	if (!(Desktop->IsExploreLookHeld() || (!Desktop->IsMouseCursorEnabled() && Desktop->bDotCursorShown)))
	{
		return;
	}
	// The UI's own scale for this canvas, so the crosshair grows with the rest of the interface.
	const UUserInterfaceSettings* Settings = GetDefault<UUserInterfaceSettings>();
	Crosshair.bDrawn = true;
	// A canvas of 1920 by 1080 puts the centre at (960, 540).
	Crosshair.Centre = FVector2D(Canvas->SizeX * 0.5, Canvas->SizeY * 0.5);
	Crosshair.Scale = Settings ? Settings->GetDPIScaleBasedOnSize(FIntPoint(Canvas->SizeX, Canvas->SizeY)) : 1.0f;
	Crosshair.Color = Desktop->bDotCursorShown ? Desktop->DotCursorColor : FColor::White;
	DrawCrosshairLines(Desktop->IsExploreLookHeld(), Desktop->bDotCursorShown);
}

void AVornicHUD::DrawCrosshairLines(bool bExploreLookHeld, bool bDotShown)
{
	if (!Canvas)
	{
		return;
	}
	// Four arms 7 long, 4 from the centre: a black outline 4 thick under the arms 2 thick.
	const float S = Crosshair.Scale;
	const float CX = Canvas->SizeX * 0.5f;
	const float CY = Canvas->SizeY * 0.5f;
	const FVector2D Directions[4] = {FVector2D(0.0, -1.0), FVector2D(0.0, 1.0), FVector2D(-1.0, 0.0), FVector2D(1.0, 0.0)};
	FLinearColor Fill = bDotShown ? FLinearColor::FromSRGBColor(Crosshair.Color) : FLinearColor::White;
	// Fully opaque while an explore look is held, and slightly see-through otherwise.
	Fill.A = bExploreLookHeld ? 1.0f : 0.8f;
	const FLinearColor Outline(0.0f, 0.0f, 0.0f, 0.6f);
	// All outlines are drawn in the first pass and all fills in the second, so no outline covers a
	// coloured arm.
	for (int32 Pass = 0; Pass < 2; ++Pass)
	{
		for (const FVector2D& D : Directions)
		{
			// At scale 1 on a 1920 wide canvas the right arm runs from x = 964 to x = 971, which
			// leaves a gap of 4 around the centre. At scale 2 the gap and the lengths double.
			const float X0 = CX + float(D.X) * 4.0f * S;
			const float Y0 = CY + float(D.Y) * 4.0f * S;
			DrawLine(X0, Y0, X0 + float(D.X) * 7.0f * S, Y0 + float(D.Y) * 7.0f * S, Pass == 0 ? Outline : Fill, (Pass == 0 ? 4.0f : 2.0f) * S);
		}
	}
}

void AVornicHUD::ShowInfoBox(const FText& Title, const FText& Message)
{
	// Until begin play only the newest request is kept: a second call overwrites the stored title
	// and message.
	if (!HasActorBegunPlay() && !IsActorBeginningPlay())
	{
		bPendingInfoBox = true;
		PendingInfoBoxTitle = Title;
		PendingInfoBoxMessage = Message;
		return;
	}
	bPendingInfoBox = false;
	const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	if (UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr)
	{
		// Only the guid of the latest box is remembered, so HideInfoBox dismisses that one and not
		// an earlier box.
		InfoBoxGuid = UI->ShowMessage(Title.ToString(), Message.ToString(), FMessageCallbacks(), true, TEXT("Confirm"), TEXT("Cancel"), 900, false, nullptr, NAME_None);
	}
}

void AVornicHUD::HideInfoBox()
{
	const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	if (UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr)
	{
		UI->DismissMessage(InfoBoxGuid);
	}
	// Cleared even without a UI manager, so a later hide does not refer to the old box again.
	InfoBoxGuid.Invalidate();
}

void AVornicHUD::ShowShowRoom()
{
	// Counts each request, including those that return below without showing anything.
	++NumShowRoomRequests;
	const AVornicController* Owner = Cast<AVornicController>(GetOwningPlayerController());
	if (!IsValid(Owner))
	{
		return;
	}
	const FString Level = UGameplayStatics::GetCurrentLevelName(this, true);
	// On a level with this text in its name the request is only counted.
	if (Level.Contains(TEXT("VREntry"), ESearchCase::IgnoreCase))
	{
		return;
	}
	const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr;
	const auto SwitchToPortal = [UI]() {
		if (UI)
		{
			UI->SetUIMode(EUIMode::ePORTAL);
		}
	};
	// The showroom lives in the portal level (and the headset's entry level); a 3D scene set up
	// anywhere else in portal mode leaves for the portal.
	const bool bShowRoomLevel = Level.Contains(FPaths::GetBaseFilename(VornicMaps::PortalLevel), ESearchCase::IgnoreCase)
		|| Level.Contains(TEXT("ViveEntry"), ESearchCase::IgnoreCase);
	// The debug lines go to the verbose log, not on screen.
	const auto ShowRoomOrMainMenu = [&](const FString& ShowRoomLine) {
		// In a showroom level the UI merely changes mode. In other levels the game instance
		// returns to the main menu.
		if (bShowRoomLevel)
		{
			UE_LOG(LogVornicHUD, Verbose, TEXT("%s"), *ShowRoomLine);
			SwitchToPortal();
		}
		else
		{
			UE_LOG(LogVornicHUD, Verbose, TEXT("!LevelName.Contains(ZudeRuruDizuz)"));
			if (UVornicGameInstance* Instance = Cast<UVornicGameInstance>(GetGameInstance()))
			{
				Instance->ReturnToMainMenu();
			}
		}
	};
	if (!Owner->IsVRMode())
	{
		const EOSPlatform Platform = Owner->DeviceData.Platform;
		const bool bDesktopOS = Platform == EOSPlatform::eWindows || Platform == EOSPlatform::eMac || Platform == EOSPlatform::eLinux;
		// Phones and tablets switch to the portal interface whatever the level is, so the level
		// name matters only to the desktop and VR branches.
		if (Platform == EOSPlatform::eAndroid || Platform == EOSPlatform::eIOS)
		{
			SwitchToPortal();
		}
		else if (bDesktopOS && Cast<AVornicViewerGameState>(UGameplayStatics::GetGameState(this)))
		{
			ShowRoomOrMainMenu(TEXT("LevelName.Contains ") + Level);
		}
		return;
	}
	// VR mode decides by level name alone and does not look at the platform.
	ShowRoomOrMainMenu(TEXT("LevelName.Contains(ZudeRuruDizuz)"));
}

// The scene-UI shell ------------------------------------------------------------------------------

bool AVornicHUD::IsTouchDevice() const
{
	// Asks the hardware manager, not the controller's device data. Without a manager the device
	// does not count as a touch device.
	const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
	return Hardware && Hardware->GetDeviceCategory() == EDeviceCategory::eTouchScreen;
}

bool AVornicHUD::IsDesktopOrTouchDevice() const
{
	const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
	const EDeviceCategory Category = Hardware ? Hardware->GetDeviceCategory() : EDeviceCategory::eUnitialized;
	return Category == EDeviceCategory::eDesktopComputer || Category == EDeviceCategory::eTouchScreen;
}

// Works in a fixed order: store the mode, take the old widgets down, prepare the new ones, then
// add them to the viewport if play has begun. Calling it again with the same mode is allowed and
// closes the shell's menu.
void AVornicHUD::ShowWidget(ENavigationMode Mode)
{
	CurrentNavigationMode = Mode;
	const bool bAR = VornicHUDModes::IsAR(Mode);
	const bool bDesktopLike = VornicHUDModes::IsDesktopLike(Mode);
	if (IsValid(ShownWidget) && ShownWidget->IsInViewport())
	{
		ShownWidget->RemoveFromParent();
	}
	if (!bAR && IsValid(ARRootWidget) && ARRootWidget->IsInViewport())
	{
		// The binder stays for the next AR mode.
		ARRootWidget->RemoveFromParent();
	}
	// Stays null in modes that are neither desktop-like nor AR, so no character widget is shown
	// there.
	ShownWidget = nullptr;
	APlayerController* Owner = GetOwningPlayerController();
	if (bDesktopLike)
	{
		ShownWidget = DesktopCharacterWidget;
	}
	else if (bAR)
	{
		if (!ARRootWidget && IsValid(Owner))
		{
			const UGameInstance* GameInstance = GetGameInstance();
			if (UVornicNewPortalController* Portal = GameInstance ? GameInstance->GetSubsystem<UVornicNewPortalController>() : nullptr)
			{
				// The interface preferences are loaded before the root exists, so they are
				// available when its layout is built.
				Portal->EnsureUIPrefsLoaded();
			}
			ARRootWidget = CreateWidget<UVornicSceneUIARRoot>(Owner);
			if (ARRootWidget)
			{
				ARRootWidget->bViewportScaled = true;
				// The layout is built right away instead of on entering the viewport, because the
				// binder is bound to the root below, before it is added.
				ARRootWidget->EnsureLayoutBuilt();
				ARBinder = NewObject<UVornicSceneUIARBinder>(this);
			}
		}
		if (ARBinder && ARRootWidget)
		{
			// Runs on each AR call, also for an existing root, so that a change between the two AR
			// modes reaches the binder.
			ARBinder->Bind(ARRootWidget, Mode);
		}
	}
	// Begin play shows the stored mode again.
	if (!HasActorBegunPlay() && !IsActorBeginningPlay())
	{
		return;
	}
	if (IsValid(ShownWidget) && !ShownWidget->IsInViewport())
	{
		ShownWidget->AddToViewport(0);
	}
	if (bAR && IsValid(ARRootWidget) && !ARRootWidget->IsInViewport())
	{
		ARRootWidget->AddToViewport(0);
	}
	// The shell over the character widget: always on touch screens (chrome only without the hub
	// menu), on desktop computers only with the hub menu.
	const bool bHub = IsGUIEnabled();
	if (bDesktopLike && IsDesktopOrTouchDevice() && (bHub || IsTouchDevice()))
	{
		if (UVornicSceneUIRootBase* Root = GetOrCreateSceneUI())
		{
			if (IsTouchDevice())
			{
				// The hub setting is applied again on each call: a touch screen with the hub menu
				// gets the full shell, one without it gets the chrome alone.
				Root->SetChromeOnly(!bHub);
			}
			// Each mode change leaves the shell in place with its menu closed.
			Root->SetUIVisible(false, false);
		}
	}
}

bool AVornicHUD::UseNewSceneUI() const
{
	return VornicHUDModes::IsDesktopLike(CurrentNavigationMode) && IsDesktopOrTouchDevice();
}

bool AVornicHUD::UseNewVRSceneUI() const
{
	return CurrentNavigationMode == ENavigationMode::eVR || CurrentNavigationMode == ENavigationMode::eVRFPS || CurrentNavigationMode == ENavigationMode::eVRMobile
		|| CurrentNavigationMode == ENavigationMode::eVROculusMobile;
}

bool AVornicHUD::UseNewARSceneUI() const
{
	return VornicHUDModes::IsAR(CurrentNavigationMode);
}

bool AVornicHUD::IsGUIEnabled() const
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicFeatureManager* Features = GameState ? GameState->VornicFeatureManagerInstance : nullptr;
	// Without a game state or feature manager the menu counts as enabled. Only a feature manager
	// that says otherwise turns it off.
	return !Features || Features->IsHubMenuEnabled();
}

UVornicSceneUIRootBase* AVornicHUD::GetOnScreenSceneUIRoot() const
{
	// The AR root takes precedence if both roots are in the viewport.
	if (IsValid(ARRootWidget) && ARRootWidget->IsInViewport())
	{
		return ARRootWidget;
	}
	return IsValid(SceneUIWidget) && SceneUIWidget->IsInViewport() ? SceneUIWidget : nullptr;
}

bool AVornicHUD::IsMenuShown() const
{
	// Being in the viewport is not enough, since the shell stays there with its menu closed.
	// IsUIVisible tells whether the menu is open.
	return IsValid(Cast<AVornicController>(GetOwningPlayerController())) && UseNewSceneUI() && IsValid(SceneUIWidget) && SceneUIWidget->IsInViewport()
		&& SceneUIWidget->IsUIVisible();
}

void AVornicHUD::ShowMenu(bool bShow)
{
	if (CurrentNavigationMode == ENavigationMode::e360)
	{
		// The 360 scene's back menu, whatever was asked.
		const AVornicController* Owner = Cast<AVornicController>(GetOwningPlayerController());
		if (AVornic360Character* Viewer = IsValid(Owner) ? Cast<AVornic360Character>(Owner->GetPawn()) : nullptr)
		{
			Viewer->ShowBackMenu();
		}
		return;
	}
	if (!UseNewSceneUI())
	{
		return;
	}
	const bool bHub = IsGUIEnabled();
	// Checked before the shell is requested, so a refused call on a touch screen does not create
	// one. A hide request still goes on.
	if (bShow && !bHub && IsTouchDevice())
	{
		return;
	}
	UVornicSceneUIRootBase* Root = GetOrCreateSceneUI();
	if (!Root)
	{
		return;
	}
	// Applied on hiding too, so the shell matches the hub setting the next time it opens.
	Root->SetChromeOnly(!bHub);
	// A root that cannot run as chrome only has nothing to show without the hub menu. Hiding is
	// still carried out.
	if (bShow && !bHub && !Root->SupportsChromeOnly())
	{
		return;
	}
	Root->SetUIVisible(bShow, true);
}

void AVornicHUD::ShowMobileGUI(bool bShow)
{
	// Stored before the root is requested, so the wish is kept even without an owning controller.
	// Unlike ShowMenu, this does not test the navigation mode.
	bMobileGUIShown = bShow;
	UVornicSceneUIRootBase* Root = GetOrCreateSceneUI();
	if (!Root)
	{
		return;
	}
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicFeatureManager* Features = GameState ? GameState->VornicFeatureManagerInstance : nullptr;
	// With no feature manager this passes false and gives the full shell, the same default as
	// IsGUIEnabled.
	Root->SetChromeOnly(Features && !Features->IsHubMenuEnabled());
	Root->SetUIVisible(bShow, false);
}

// Returns a root that is in the viewport and has a controller attached, or null without an owning
// controller. An existing root is reused, and one that has been taken off the screen is put back.
UVornicSceneUIRootBase* AVornicHUD::GetOrCreateSceneUI()
{
	APlayerController* Owner = GetOwningPlayerController();
	if (!IsValid(Owner))
	{
		return nullptr;
	}
	if (!IsValid(SceneUIWidget))
	{
		const UGameInstance* GameInstance = GetGameInstance();
		if (UVornicNewPortalController* Portal = GameInstance ? GameInstance->GetSubsystem<UVornicNewPortalController>() : nullptr)
		{
			Portal->EnsureUIPrefsLoaded();
		}
		// The kind of root is chosen once, at creation. It stays until HandleBrandingApplied drops
		// it or it becomes invalid.
		SceneUIWidget = IsTouchDevice() ? static_cast<UVornicSceneUIRootBase*>(CreateWidget<UVornicSceneUIMobileRoot>(Owner))
										: static_cast<UVornicSceneUIRootBase*>(CreateWidget<UVornicSceneUIRoot>(Owner));
		if (!SceneUIWidget)
		{
			return nullptr;
		}
		SceneUIWidget->bViewportScaled = true;
		SceneUIWidget->OnUIVisibilityChanged.AddWeakLambda(this, [this](bool bShown) { HandleUIVisibilityChanged(bShown); });
	}
	if (!SceneUIWidget->IsInViewport())
	{
		// Layer 20 puts the shell above the character widget, which ShowWidget adds on layer 0.
		SceneUIWidget->AddToViewport(20);
		// The root is stored and in the viewport by now, so a visibility callback that comes back
		// into this method finds it instead of creating another.
		SceneUIWidget->SetUIVisible(false, false);
	}
	AttachSceneUIController(SceneUIWidget);
	return SceneUIWidget;
}

void AVornicHUD::HandleUIVisibilityChanged(bool bShown)
{
	// The class of the root separates the two behaviours: the touch shell controls joysticks and
	// buttons, the desktop shell the mouse cursor.
	if (Cast<UVornicSceneUIMobileRoot>(SceneUIWidget))
	{
		AVornicController* Owner = Cast<AVornicController>(GetOwningPlayerController());
		if (!IsValid(Owner))
		{
			return;
		}
		if (bShown)
		{
			// The joysticks are hidden while the menu is open, and the interaction button and
			// slider are left unchanged.
			Owner->SetTouchJoysticksVisible(false);
			return;
		}
		// Mechanical navigation keeps the joysticks hidden after the menu closes as well.
		Owner->SetTouchJoysticksVisible(CurrentNavigationMode != ENavigationMode::eMechanical);
		const AVornicTouchCharacter* Touch = Cast<AVornicTouchCharacter>(GetOwningPawn());
		// While an interaction mode is active its button state is kept, so closing the menu does
		// not overwrite it.
		if (!Touch || Touch->GetInteractionModeType() != EInteractionMode::None)
		{
			return;
		}
		// Back from the menu the interaction button offers what suits the hand.
		const bool bHolding = Touch->IsTouchGrabActive();
		SetTouchInteractionButtonHidden(false);
		// With an object held the button offers the release and the slider is shown. With an empty
		// hand it offers the lock and the slider is hidden.
		SetTouchInteractionButton(bHolding ? ETouchInteractionButtonType::eTouchInteractionType_GrabRelease : ETouchInteractionButtonType::eTouchInteractionType_GrabLock);
		SetTouchGrabSliderVisible(bHolding);
		return;
	}
	// The desktop shell releases the mouse cursor while its menu is open.
	AVornicDesktopCharacter* Desktop = Cast<AVornicDesktopCharacter>(GetOwningPawn());
	// In mechanical navigation the menu leaves the mouse cursor as it is.
	if (CurrentNavigationMode != ENavigationMode::eMechanical && Desktop)
	{
		Desktop->ToggleMouse(bShown);
	}
}

// One controller object serves all roots in turn. For a new root it is shut down first and then
// initialised again, and a call with the root it already has changes nothing.
UVornicSceneUIController* AVornicHUD::AttachSceneUIController(UVornicSceneUIRootBase* Root)
{
	if (!Root)
	{
		return nullptr;
	}
	if (SceneUIController && SceneUIController->IsBoundTo(Root))
	{
		return SceneUIController;
	}
	if (SceneUIController)
	{
		SceneUIController->Shutdown();
	}
	else
	{
		SceneUIController = NewObject<UVornicSceneUIController>(this);
	}
	SceneUIController->Init(this, Root);
	return SceneUIController;
}

void AVornicHUD::DetachSceneUIController(UVornicSceneUIRootBase* Root)
{
	// Only the root the controller is bound to can shut it down. The object is kept so that
	// AttachSceneUIController can reuse it.
	if (SceneUIController && SceneUIController->IsBoundTo(Root))
	{
		SceneUIController->Shutdown();
	}
}

void AVornicHUD::NotifySceneUIModeChanged()
{
	if (SceneUIController)
	{
		SceneUIController->NotifyInteractionModeChanged();
	}
}

// With the hub menu enabled this getter can create the shell and put it into the viewport. The
// result is null outside desktop-like modes and when the shell is not the touch one.
UVornicSceneUITouchControls* AVornicHUD::GetTouchControls()
{
	if (!UseNewSceneUI())
	{
		return nullptr;
	}
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicFeatureManager* Features = GameState ? GameState->VornicFeatureManagerInstance : nullptr;
	if (Features && !Features->IsHubMenuEnabled())
	{
		// Without the hub menu nothing is made for the controls.
		const UVornicSceneUIMobileRoot* Touch = Cast<UVornicSceneUIMobileRoot>(SceneUIWidget);
		return Touch && Touch->IsInViewport() ? Touch->GetTouchControls() : nullptr;
	}
	const UVornicSceneUIMobileRoot* Touch = Cast<UVornicSceneUIMobileRoot>(GetOrCreateSceneUI());
	return Touch ? Touch->GetTouchControls() : nullptr;
}

void AVornicHUD::SetTouchJoysticksVisible(bool bVisible)
{
	// The wish is stored first and passed on only to an existing touch shell; this setter does not
	// create one.
	bTouchJoysticksVisible = bVisible;
	if (UVornicSceneUIMobileRoot* Touch = Cast<UVornicSceneUIMobileRoot>(SceneUIWidget))
	{
		Touch->SetTouchJoysticksVisible(bVisible);
	}
}

void AVornicHUD::SetTouchInteractionButton(ETouchInteractionButtonType Type)
{
	// Stored even when there are no controls to update, so the HUD still knows which button was
	// last asked for.
	TouchInteractionButton = Type;
	if (UVornicSceneUITouchControls* Controls = GetTouchControls())
	{
		Controls->SetInteractionButtonType(Type);
	}
}

void AVornicHUD::SetTouchInteractionButtonHidden(bool bHidden)
{
	bTouchInteractionButtonHidden = bHidden;
	UVornicSceneUITouchControls* Controls = GetTouchControls();
	if (Controls && Controls->ButtonCard)
	{
		// Collapsed also frees the card's space in the layout, which Hidden would not do.
		Controls->ButtonCard->SetVisibility(bHidden ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
	}
}

void AVornicHUD::SetTouchGrabSliderVisible(bool bVisible)
{
	bTouchGrabSliderVisible = bVisible;
	UVornicSceneUITouchControls* Controls = GetTouchControls();
	if (Controls && Controls->SliderCard)
	{
		if (bVisible)
		{
			// Reset before the slider appears, so it does not come up with the position left from
			// an earlier grab.
			Controls->ResetGrabSlider();
		}
		Controls->SliderCard->SetVisibility(bVisible ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
}

void AVornicHUD::ResetTouchGrabSlider()
{
	if (UVornicSceneUITouchControls* Controls = GetTouchControls())
	{
		Controls->ResetGrabSlider();
	}
}
