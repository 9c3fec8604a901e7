#include "GUI/VornicHUD.h"

#include "Blueprint/UserWidget.h"

#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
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
#include "Misc/Paths.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameState.h"
#include "UObject/UObjectGlobals.h"

AVornicHUD::AVornicHUD()
{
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
	bViewerWidgetsSetUp = true;
	APlayerController* Owner = GetOwningPlayerController();
	if (CharacterWidget || !IsValid(Owner) || !Owner->IsLocalController())
	{
		return;
	}
	// The designer layout of the character widget, or the bare widget without one.
	static UClass* DesktopGUIClass = nullptr;
	if (!DesktopGUIClass)
	{
		DesktopGUIClass = LoadClass<UVornicCharacterWidget>(nullptr, TEXT("/Game/VornicGUI/VornicDesktopCharacterUI.VornicDesktopCharacterUI_C"), nullptr, LOAD_NoWarn);
	}
	CharacterWidget = CreateWidget<UVornicCharacterWidget>(Owner, DesktopGUIClass ? DesktopGUIClass : UVornicCharacterWidget::StaticClass());
}

void AVornicHUD::DrawHUD()
{
	Super::DrawHUD();
	DrawCrosshair();
}

void AVornicHUD::DrawCrosshair()
{
	Crosshair = FCrosshair();
	const AVornicController* Owner = Cast<AVornicController>(GetOwningPlayerController());
	const AVornicDesktopCharacter* Desktop = Owner ? Cast<AVornicDesktopCharacter>(GetOwningPawn()) : nullptr;
	if (!Desktop || Owner->bTouchInterfaceToggled)
	{
		return;
	}
	if (!(Desktop->IsExploreLookHeld() || (!Desktop->IsMouseCursorEnabled() && Desktop->bDotCursorShown)))
	{
		return;
	}
	const ULocalPlayer* Local = Owner->GetLocalPlayer();
	const UGameViewportClient* Viewport = Local ? Local->ViewportClient : nullptr;
	FVector2D Size = FVector2D::ZeroVector;
	if (Viewport)
	{
		Viewport->GetViewportSize(Size);
	}
	const TSharedPtr<SWindow> Window = Viewport ? Viewport->GetWindow() : nullptr;
	Crosshair.bDrawn = true;
	Crosshair.Centre = Size * 0.5;
	Crosshair.Scale = Window.IsValid() ? Window->GetDPIScaleFactor() : 1.0f;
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
	Fill.A = bExploreLookHeld ? 1.0f : 0.8f;
	const FLinearColor Outline(0.0f, 0.0f, 0.0f, 0.6f);
	for (int32 Pass = 0; Pass < 2; ++Pass)
	{
		for (const FVector2D& D : Directions)
		{
			const float X0 = CX + float(D.X) * 4.0f * S;
			const float Y0 = CY + float(D.Y) * 4.0f * S;
			DrawLine(X0, Y0, X0 + float(D.X) * 7.0f * S, Y0 + float(D.Y) * 7.0f * S, Pass == 0 ? Outline : Fill, (Pass == 0 ? 4.0f : 2.0f) * S);
		}
	}
}

void AVornicHUD::ShowInfoBox(const FText& Title, const FText& Text)
{
	InfoBoxTitle = Title;
	InfoBoxText = Text;
	bInfoBoxShown = true;
	UE_LOG(LogTemp, Log, TEXT("%s: %s"), *Title.ToString(), *Text.ToString());
}

void AVornicHUD::ShowShowRoom()
{
	++NumShowRoomRequests;
	const AVornicController* Owner = Cast<AVornicController>(GetOwningPlayerController());
	const EDeviceCategory Category = IsValid(Owner) ? Owner->DeviceData.DeviceCategory : EDeviceCategory::eDesktopComputer;
	bool bShow = Category == EDeviceCategory::eTouchScreen;
	if (Category == EDeviceCategory::eDesktopComputer || Category == EDeviceCategory::eUnitialized)
	{
		const FString PortalLevelName = FPaths::GetBaseFilename(VornicMaps::PortalLevel);
		bShow = UGameplayStatics::GetCurrentLevelName(this, true).Equals(PortalLevelName, ESearchCase::IgnoreCase);
	}
	if (!bShow)
	{
		return;
	}
	const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	if (UVornicUIManager* UI = GameInstance ? GameInstance->GetUIManager() : nullptr)
	{
		UI->SetUIMode(EUIMode::ePORTAL);
	}
}

// The scene-UI shell ------------------------------------------------------------------------------

void AVornicHUD::ShowWidget(ENavigationMode Mode)
{
	WidgetMode = Mode;
	const bool bAR = Mode == ENavigationMode::eAR || Mode == ENavigationMode::eARMech;
	if (!bAR)
	{
		if (ARRootWidget && ARRootWidget->IsInViewport())
		{
			ARRootWidget->RemoveFromParent();
		}
		return;
	}
	APlayerController* Owner = GetOwningPlayerController();
	if (!ARRootWidget && IsValid(Owner))
	{
		const UGameInstance* GameInstance = GetGameInstance();
		if (UVornicNewPortalController* Portal = GameInstance ? GameInstance->GetSubsystem<UVornicNewPortalController>() : nullptr)
		{
			Portal->EnsureUIPrefsLoaded();
		}
		ARRootWidget = CreateWidget<UVornicSceneUIARRoot>(Owner);
		if (ARRootWidget)
		{
			ARRootWidget->bUseMobileUIScale = true;
			ARBinder = NewObject<UVornicSceneUIARBinder>(this);
		}
	}
	if (!ARRootWidget)
	{
		return;
	}
	ARRootWidget->EnsureLayoutBuilt();
	if (ARBinder)
	{
		ARBinder->Bind(ARRootWidget, Mode);
	}
	if (HasActorBegunPlay() && !ARRootWidget->IsInViewport())
	{
		ARRootWidget->AddToViewport(0);
	}
}

bool AVornicHUD::UseNewSceneUI() const
{
	const bool bDesktopLike = WidgetMode == ENavigationMode::eDesktop || WidgetMode == ENavigationMode::eMobile
		|| WidgetMode == ENavigationMode::eMechanical;
	const AVornicController* Owner = Cast<AVornicController>(GetOwningPlayerController());
	const EDeviceCategory Category = IsValid(Owner) ? Owner->DeviceData.DeviceCategory : EDeviceCategory::eUnitialized;
	return bDesktopLike && (Category == EDeviceCategory::eDesktopComputer || Category == EDeviceCategory::eTouchScreen);
}

bool AVornicHUD::UseNewVRSceneUI() const
{
	return WidgetMode == ENavigationMode::eVR || WidgetMode == ENavigationMode::eVRFPS || WidgetMode == ENavigationMode::eVRMobile
		|| WidgetMode == ENavigationMode::eVROculusMobile;
}

bool AVornicHUD::UseNewARSceneUI() const
{
	return WidgetMode == ENavigationMode::eAR || WidgetMode == ENavigationMode::eARMech;
}

bool AVornicHUD::IsGUIEnabled() const
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicFeatureManager* Features = GameState ? GameState->VornicFeatureManagerInstance : nullptr;
	return !Features || Features->IsHubMenuEnabled();
}

UVornicSceneUIRootBase* AVornicHUD::GetOnScreenSceneUIRoot() const
{
	if (IsValid(ARRootWidget) && ARRootWidget->IsInViewport())
	{
		return ARRootWidget;
	}
	return IsValid(SceneUIWidget) && SceneUIWidget->IsInViewport() ? SceneUIWidget : nullptr;
}

void AVornicHUD::ShowMenu(bool bShow)
{
	bMenuShown = bShow;
	if (!UseNewSceneUI())
	{
		return;
	}
	if (UVornicSceneUIRootBase* Root = GetOrCreateSceneUI())
	{
		Root->SetUIVisible(bShow, true);
	}
}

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
		const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
		const bool bTouch = Hardware && Hardware->GetDeviceCategory() == EDeviceCategory::eTouchScreen;
		SceneUIWidget = bTouch ? static_cast<UVornicSceneUIRootBase*>(CreateWidget<UVornicSceneUIMobileRoot>(Owner))
							   : static_cast<UVornicSceneUIRootBase*>(CreateWidget<UVornicSceneUIRoot>(Owner));
		if (!SceneUIWidget)
		{
			return nullptr;
		}
		SceneUIWidget->bUseMobileUIScale = true;
		SceneUIWidget->OnUIVisibilityChanged.AddWeakLambda(this, [this](bool bVisible) { bMenuShown = bVisible; });
	}
	if (!SceneUIWidget->IsInViewport())
	{
		SceneUIWidget->AddToViewport(20);
		SceneUIWidget->SetUIVisible(false, false);
	}
	AttachSceneUIController(SceneUIWidget);
	return SceneUIWidget;
}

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
	if (SceneUIController && SceneUIController->IsBoundTo(Root))
	{
		SceneUIController->Shutdown();
	}
}

namespace VornicHUDTouch
{
	UVornicSceneUITouchControls* TouchControlsOf(UVornicSceneUIRootBase* Root)
	{
		const UVornicSceneUIMobileRoot* Touch = Cast<UVornicSceneUIMobileRoot>(Root);
		return Touch ? Touch->GetTouchControls() : nullptr;
	}
}

void AVornicHUD::SetTouchJoysticksVisible(bool bVisible)
{
	bTouchJoysticksVisible = bVisible;
	if (UVornicSceneUIMobileRoot* Touch = Cast<UVornicSceneUIMobileRoot>(SceneUIWidget))
	{
		Touch->SetTouchJoysticksVisible(bVisible);
	}
}

void AVornicHUD::SetTouchInteractionButton(ETouchInteractionButtonType Type)
{
	TouchInteractionButton = Type;
	if (UVornicSceneUITouchControls* Controls = VornicHUDTouch::TouchControlsOf(SceneUIWidget))
	{
		Controls->SetInteractionButtonType(Type);
	}
}

void AVornicHUD::SetTouchInteractionButtonHidden(bool bHidden)
{
	bTouchInteractionButtonHidden = bHidden;
	UVornicSceneUITouchControls* Controls = VornicHUDTouch::TouchControlsOf(SceneUIWidget);
	if (Controls && Controls->ButtonCard)
	{
		Controls->ButtonCard->SetVisibility(bHidden ? ESlateVisibility::Collapsed : ESlateVisibility::Visible);
	}
}

void AVornicHUD::SetTouchGrabSliderVisible(bool bVisible)
{
	bTouchGrabSliderVisible = bVisible;
	UVornicSceneUITouchControls* Controls = VornicHUDTouch::TouchControlsOf(SceneUIWidget);
	if (Controls && Controls->SliderCard)
	{
		if (bVisible)
		{
			Controls->ResetGrabSlider();
		}
		Controls->SliderCard->SetVisibility(bVisible ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
}
