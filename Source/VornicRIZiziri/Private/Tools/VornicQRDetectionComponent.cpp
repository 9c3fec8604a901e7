/*
 * Reads QR codes from camera frames and shows them on a panel, through one shared component that
 * lives on an actor of its own. Each tick copies a new luminance frame, decodes it and, when the
 * first code's text differs from the last, broadcasts the codes with a world transform. The
 * component's own handler then fills the panel, which ShowUI must have created before.
 * InitalizeControlData has to fill the camera settings before InitializeCamera passes them on, and
 * a return from the background reuses them.
 */
#include "Tools/VornicQRDetectionComponent.h"

#include "Characters/VornicLocalPlayer.h"
#include "System/VornicLocalPackage.h"

#include "AndroidCamera2Subsystem.h"
#include "Blueprint/UserWidget.h"
#include "Camera/PlayerCameraManager.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "GameFramework/PlayerController.h"
#include "Components/WidgetComponent.h"
#include "GUI/UserPortal/VornicPortalQRDetected.h"
#include "GUI/VornicVRMainMenuGUIActor.h"
#include "Managers/VornicUIManager.h"
#include "Misc/CoreDelegates.h"
#include "System/VornicViewerGameState.h"
#include "UObject/UObjectGlobals.h"

#include <cstring>

// Set by CreateInstance or BeginPlay, whichever comes first, and cleared when that component is
// destroyed.
UVornicQRDetectionComponent* UVornicQRDetectionComponent::Instance = nullptr;

namespace
{
	const TCHAR* const QRScreenClassPath = TEXT("/Game/VornicGUI/UserPortal/Mobile/PortalQRDetectedMob.PortalQRDetectedMob_C");
	// How far in front of the viewer a detected code is placed.
	constexpr float DetectionDistance = 1000.f;
}

// The result is null without a UI manager or, outside a headset, while no menu exists; ShowUI then
// uses the viewport.
AVornicVRMainMenuGUIActor* UVornicQRDetectionComponent::MainMenuActor() const
{
	UGameInstance* GameInstance = GetWorld() ? GetWorld()->GetGameInstance() : nullptr;
	UVornicUIManager* UI = GameInstance ? GameInstance->GetSubsystem<UVornicUIManager>() : nullptr;
	if (!UI)
	{
		return nullptr;
	}
	// In a headset the menu is spawned when missing; elsewhere only an existing one is used: a scan at
	// the desk would otherwise put into the world, at its origin, a menu only a headset user can work.
	return UI->IsVRMode() ? UI->GetOrSpawnPortalMainGUIActor() : UI->GetVRGUIActor();
}

UVornicQRDetectionComponent::UVornicQRDetectionComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.TickGroup = TG_PrePhysics;
}

UVornicQRDetectionComponent* UVornicQRDetectionComponent::GetInstance(const UObject* WorldContextObject)
{
	// An existing instance is returned whatever world the caller belongs to; the context object
	// matters only when one has to be created.
	if (Instance)
	{
		return Instance;
	}
	UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
	return World ? CreateInstance(World) : nullptr;
}

UVornicQRDetectionComponent* UVornicQRDetectionComponent::CreateInstance(UWorld* World)
{
	if (Instance)
	{
		return Instance;
	}
	AActor* Holder = World ? World->SpawnActor<AActor>() : nullptr;
	if (!Holder)
	{
		return nullptr;
	}
	UVornicQRDetectionComponent* Component = NewObject<UVornicQRDetectionComponent>(Holder);
	// Claimed before registration, which can run BeginPlay at once; BeginPlay then finds itself in
	// the slot and goes on with its setup.
	Instance = Component;
	Holder->AddInstanceComponent(Component);
	Component->RegisterComponent();
	return Component;
}

void UVornicQRDetectionComponent::BeginPlay()
{
	Super::BeginPlay();
	// A second component leaves before hooking the app delegates, so that one app event does not
	// stop or restart the shared camera twice.
	if (Instance && Instance != this)
	{
		return;
	}
	Instance = this;
	GetOrCreateAnd2CameraSystem();
	WillEnterBackgroundHandle = FCoreDelegates::ApplicationWillEnterBackgroundDelegate.AddUObject(this, &UVornicQRDetectionComponent::OnAppWillEnterBackground);
	HasEnteredForegroundHandle = FCoreDelegates::ApplicationHasEnteredForegroundDelegate.AddUObject(this, &UVornicQRDetectionComponent::OnAppHasEnteredForeground);
	// The check keeps a repeated BeginPlay from binding the handler twice.
	if (!OnQRCodeDetected.IsAlreadyBound(this, &UVornicQRDetectionComponent::OnQRCodeDetectedFcn))
	{
		OnQRCodeDetected.AddDynamic(this, &UVornicQRDetectionComponent::OnQRCodeDetectedFcn);
	}
}

void UVornicQRDetectionComponent::BeginDestroy()
{
	// For an object that never bound these, such as the class default object, the handles are
	// unset and the removals do nothing.
	FCoreDelegates::ApplicationWillEnterBackgroundDelegate.Remove(WillEnterBackgroundHandle);
	FCoreDelegates::ApplicationHasEnteredForegroundDelegate.Remove(HasEnteredForegroundHandle);
	LastQRText.Empty();
	// Only the scanner itself ends the shared camera and its actor; another component of this class
	// going away leaves them alone.
	if (Instance == this)
	{
		if (UAndroidCamera2Subsystem* Camera = CachedCameraSubsystem.Get())
		{
			Camera->StopCamera();
		}
		// Cleared before the holder is destroyed, so GetInstance cannot hand out the dying
		// component in the meantime.
		Instance = nullptr;
		if (AActor* Holder = GetOwner(); IsValid(Holder) && !Holder->IsActorBeingDestroyed() && Holder->GetWorld() && !Holder->GetWorld()->IsTearingDown())
		{
			Holder->Destroy();
		}
	}
	Super::BeginDestroy();
}

UAndroidCamera2Subsystem* UVornicQRDetectionComponent::GetOrCreateAnd2CameraSystem()
{
	if (UAndroidCamera2Subsystem* Cached = CachedCameraSubsystem.Get())
	{
		return Cached;
	}
	const UWorld* World = GetWorld();
	const UGameInstance* Game = World ? World->GetGameInstance() : nullptr;
	UAndroidCamera2Subsystem* Camera = Game ? Game->GetSubsystem<UAndroidCamera2Subsystem>() : nullptr;
	// A failed lookup stores null, so the next call simply tries again.
	CachedCameraSubsystem = Camera;
	return Camera;
}

void UVornicQRDetectionComponent::InitalizeControlData()
{
	const UAndroidCamera2Subsystem* Camera = GetOrCreateAnd2CameraSystem();
	const TArray<FString> Ids = Camera ? Camera->GetCameraIdList() : TArray<FString>();
	// Takes the second id when there are several, the sole id when there is one, and an empty
	// string when there is none.
	CameraId = Ids.Num() >= 2 ? Ids[1] : (Ids.Num() == 1 ? Ids[0] : FString());
	AEMode = EAndroidCamera2AEMode::ON;
	AFMode = EAndroidCamera2AFMode::CONTINUOUS_VIDEO;
	AWBMode = EAndroidCamera2AWBMode::AUTO;
	ControlMode = EAndroidCamera2ControlMode::AUTO;
	RotMode = EAndroidCamera2RotationMode::R0;
	// These are the requested values; TickComponent sizes its buffer from the frames that actually
	// arrive.
	previewWidth = 1280;
	previewHeight = 960;
	targetFPS = 30;
}

bool UVornicQRDetectionComponent::InitializeCamera()
{
	UAndroidCamera2Subsystem* Camera = GetOrCreateAnd2CameraSystem();
	return Camera && Camera->InitializeCamera(CameraId, AEMode, AFMode, AWBMode, ControlMode, RotMode, previewWidth, previewHeight, targetFPS);
}

void UVornicQRDetectionComponent::OnAndroidRecordPermissionsGranted(const TArray<FString>& Permissions, const TArray<bool>& Granted)
{
	// This machine's cameras need no permission: the name looked for is empty.
	const int32 Index = Permissions.IndexOfByKey(FString());
	// The two arrays run in parallel, so the index found in the first is checked against the
	// second before it is read.
	if (Index != INDEX_NONE && Granted.IsValidIndex(Index) && Granted[Index])
	{
		InitalizeControlData();
		InitializeCamera();
	}
}

void UVornicQRDetectionComponent::OnAppWillEnterBackground()
{
	UAndroidCamera2Subsystem* Camera = GetOrCreateAnd2CameraSystem();
	// A camera still starting counts as in use too. The flag makes the return to the foreground
	// restart only a camera that was stopped here.
	if (Camera && (Camera->GetCameraState() == EAndroidCamera2State::WAITING_INIT || Camera->GetCameraState() == EAndroidCamera2State::INITIALIZED))
	{
		bStoppedForBackground = true;
		Camera->StopCamera();
	}
}

void UVornicQRDetectionComponent::OnAppHasEnteredForeground()
{
	if (!bStoppedForBackground)
	{
		return;
	}
	bStoppedForBackground = false;
	// A restarted camera may count its frames from the beginning again; with the old id kept,
	// those frames would be taken for ones already decoded.
	LastFrameId = 0;
	InitializeCamera();
}

void UVornicQRDetectionComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	UAndroidCamera2Subsystem* Camera = GetOrCreateAnd2CameraSystem();
	if (!Camera || Camera->GetCameraState() != EAndroidCamera2State::INITIALIZED)
	{
		return;
	}
	const uint8* Data = nullptr;
	int32 Width = 0;
	int32 Height = 0;
	uint64 FrameId = 0;
	if (!Camera->GetLuminanceBufferPtr(Data, Width, Height, FrameId) || !Data)
	{
		return;
	}
	const int64 Size = int64(Width) * Height;
	// The buffer holds one byte per pixel in rows without padding, so a 1280 x 960 frame takes
	// 1,228,800 bytes. It is resized only when the frame size changes.
	if (Width != FrameWidth || Height != FrameHeight || LumaBuffer.Num() != Size)
	{
		FrameWidth = Width;
		FrameHeight = Height;
		LumaBuffer.SetNumZeroed(static_cast<int32>(Size));
	}
	// Each frame is copied out of the camera's buffer and decoded once.
	if (FrameId > LastFrameId)
	{
		std::memcpy(LumaBuffer.GetData(), Data, static_cast<size_t>(Size));
		LastFrameId = FrameId;
		DecodeCurrentFrame();
	}
}

void UVornicQRDetectionComponent::DecodeCurrentFrame()
{
	if (!FQuircReader::DecodeFromLuma(LumaBuffer.GetData(), FrameWidth, FrameHeight, FrameWidth, QRCodesDetected) || QRCodesDetected.IsEmpty())
	{
		return;
	}
	const FQRDetection& First = QRCodesDetected[0];
	// A code held in view is reported once.
	if (First.Text.Equals(LastQRText, ESearchCase::IgnoreCase))
	{
		return;
	}
	// Only the first code is remembered. Its text stays until a different first code is read or
	// StopCapturing empties it, so looking away and back does not report it again.
	LastQRText = First.Text;
	if (!GEngine || !GEngine->GameViewport || First.Corners.Num() < 4 || FrameWidth <= 0 || FrameHeight <= 0)
	{
		return;
	}
	FVector2D ViewportSize;
	GEngine->GameViewport->GetViewportSize(ViewportSize);
	// Corners 2 and 3 are taken as the lower edge, and their midpoint is scaled from frame to
	// viewport pixels: (640, 720) in a 1280 x 960 frame becomes (960, 810) on a 1920 x 1080
	// viewport.
	const FVector2D BottomMiddle = (First.Corners[2] + First.Corners[3]) / 2.0;
	LastScreenPosition = BottomMiddle * ViewportSize / FVector2D(FrameWidth, FrameHeight);
	if (OnQRCodeDetected.IsBound())
	{
		// Listeners get a copy of the list, as the member is reused for the next decode.
		OnQRCodeDetected.Broadcast(TArray<FQRDetection>(QRCodesDetected), GetQRLocationFrom2DPosition(LastScreenPosition, DetectionDistance));
	}
}

FTransform UVornicQRDetectionComponent::GetQRLocationFrom2DPosition(const FVector2D& Position, float Distance) const
{
	const UWorld* World = GetWorld();
	const APlayerController* Player = VornicLocalPlayer::GetController(World);
	FVector Origin;
	FVector Direction;
	if (!Player || !GEngine || !GEngine->GameViewport ||
		!Player->DeprojectScreenPositionToWorld(static_cast<float>(Position.X), static_cast<float>(Position.Y), Origin, Direction))
	{
		// The codes are still broadcast in this case, but with a transform at the world origin.
		return FTransform::Identity;
	}
	const FVector Location = Origin + Direction * Distance;
	const APlayerCameraManager* CameraManager = Player->GetPlayerCameraManager();
	const FVector Eye = CameraManager ? CameraManager->GetCameraLocation() : Origin;
	// The X axis points from the code back to the eye, so an object placed with this transform
	// faces the viewer along X.
	return FTransform((Eye - Location).Rotation(), Location, FVector::OneVector);
}

void UVornicQRDetectionComponent::OnQRCodeDetectedFcn(const TArray<FQRDetection>& Codes, const FTransform& /*NewTrans*/)
{
	// The QR-detected screen shows what was found; without one there is nothing to show.
	if (!QRPanel || Codes.Num() == 0)
	{
		return;
	}
	// The headset menu counts as shown while the result is up, and stops following the head.
	if (AVornicVRMainMenuGUIActor* Menu = IsPhoneScanner() ? nullptr : MainMenuActor())
	{
		Menu->bShowingQRResult = true;
		Menu->SetIsHoveredWithHMD(false);
	}
	QRPanel->bShowQRText = bShowQRText;
	const FString& Text = Codes[0].Text;
	// The text is shown even for a code that local-package-only mode does not take; only the green
	// styling is withheld.
	QRPanel->SetQRTextMessage(Text, true);
	// Green for a code the screen takes: in local-package-only mode only a local-network package link.
	if (!bLocalPackageOnly || VornicLocalPackage::IsLocalPackageLink(Text))
	{
		QRPanel->SetQRStyling(FLinearColor(0.f, 1.f, 0.f, 1.f));
	}
}

void UVornicQRDetectionComponent::StopCapturing(bool bBackToMenu)
{
	if (UAndroidCamera2Subsystem* Camera = GetOrCreateAnd2CameraSystem())
	{
		Camera->StopCamera();
	}
	LastQRText.Empty();
	// Both tests are needed: on the headset menu the panel is visible without being in the
	// viewport.
	if (bBackToMenu && QRPanel && (QRPanel->IsInViewport() || QRPanel->IsVisible()))
	{
		QRPanel->BackToMainMenuAction();
	}
}

void UVornicQRDetectionComponent::ShowUI(bool bShowText)
{
	if (!QRDetectGUIClass)
	{
		UClass* Designed = LoadClass<UUserWidget>(nullptr, QRScreenClassPath);
		QRDetectGUIClass = Designed ? Designed : UVornicPortalQRDetected::StaticClass();
	}
	if (!QRPanel && GetWorld())
	{
		// The cast gives null when the designed widget is not of the panel class; nothing is shown
		// then, and the next call tries again.
		QRPanel = Cast<UVornicPortalQRDetected>(CreateWidget<UUserWidget>(GetWorld(), QRDetectGUIClass));
	}
	bShowQRText = bShowText;
	if (!QRPanel)
	{
		return;
	}
	// Repeated on each call because SetLocalPackageOnly cannot reach a panel that does not exist
	// yet.
	QRPanel->SetLocalPackageOnly(bLocalPackageOnly);
	QRPanel->bShowQRText = bShowText;
	// The screen goes on the headset main menu's hover panel in place of the portal; a phone's own
	// camera, or a viewer without that menu, shows it on the screen.
	UGameInstance* GameInstance = GetWorld() ? GetWorld()->GetGameInstance() : nullptr;
	const UVornicUIManager* UI = GameInstance ? GameInstance->GetSubsystem<UVornicUIManager>() : nullptr;
	AVornicVRMainMenuGUIActor* Menu = IsPhoneScanner() ? nullptr : MainMenuActor();
	if (Menu && IsValid(Menu->HoveredWidget))
	{
		// An earlier call may have put the panel on the screen; it has to leave the viewport
		// before the menu hosts it.
		if (QRPanel->IsInViewport())
		{
			QRPanel->RemoveFromParent();
		}
		const bool bSceneMode = UI && UI->GetUIMode() == EUIMode::eSCENE;
		// When the panel is already up in a scene, the earlier restore choice is kept: the first
		// call closed the portal, so asking again would lose the fact that it had been open. For
		// the same reason the question comes before ClosePortalWidget.
		const bool bShownOnMenu = Menu->HoveredWidget->IsVisible() && Menu->HoveredWidget->GetWidget() == QRPanel;
		// In a scene the portal comes back only when it was up; from the portal it always does.
		if (!(bShownOnMenu && bSceneMode))
		{
			QRPanel->bRestorePortalOnExit = bSceneMode ? Menu->IsPortalWidgetShown() : true;
		}
		Menu->ClosePortalWidget();
		Menu->ShowHoverWidget(QRPanel);
		Menu->SetHoveredWidgetDrawSize(FVector2D(1920.0, 1080.0));
		QRPanel->ResetQRDetectionGUI(true);
		// Inside a scene (not mixed reality) the camera picture shows and the panel stands in front.
		const AVornicViewerGameState* State = GetWorld()->GetGameState<AVornicViewerGameState>();
		if (State && bSceneMode && !State->GetIsMRMode())
		{
			QRPanel->SetStreamingVisibility(ESlateVisibility::Visible);
			Menu->SetHoveredWidgetDrawSize(FVector2D(1920.0, 1080.0));
			Menu->SetHoverWidgetLocation(FVector(300.0, 0.0, 100.0));
		}
		// Leaving here keeps a panel hosted by the menu from also being added to the viewport.
		return;
	}
	QRPanel->ResetQRDetectionGUI(true);
	if (!QRPanel->IsInViewport())
	{
		QRPanel->AddToViewport();
	}
}

void UVornicQRDetectionComponent::SetLocalPackageOnly(bool bLocalOnly)
{
	// Stored as well as forwarded, since ShowUI passes it to a panel created later and
	// OnQRCodeDetectedFcn uses it to choose the styling.
	bLocalPackageOnly = bLocalOnly;
	if (QRPanel)
	{
		QRPanel->SetLocalPackageOnly(bLocalOnly);
	}
}
