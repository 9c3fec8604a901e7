/*
 * Drives two world-space widget panels for VR: a large one shared by the portal and the splash
 * screen, and a hover one. Both hang from a parent that turns lazily to face the viewer. OnGUIHit
 * records which panel each interactor points at; presses, releases and wheel input depend on that
 * record, and EndGUIHit clears it. A press on a portal list also starts a drag, which Tick
 * advances into scrolling before it reads the pawn's view and places the panels. While the hover
 * panel is up, the large one gives up its overlay setup.
 */
#include "GUI/VornicVRMainMenuGUIActor.h"

#include "Blueprint/UserWidget.h"
#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Characters/VornicJoiningPawn.h"
#include "Characters/VornicLocalPlayer.h"
#include "Characters/VornicVRCharacter.h"
#include "Components/ScrollBox.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "GUI/Vornic360GUIActor.h"
#include "GUI/VornicHUD.h"
#include "InputCoreTypes.h"
#include "Layout/WidgetPath.h"
#include "Managers/VornicUIManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/CoreDelegates.h"
#include "System/VornicGameInstance.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicVRMainMenu, Log, All);

namespace VornicVRMainMenuLocal
{
	const FVector HoverPanelLocation(700.0, 0.0, 100.0);
	// A widget component faces along its own +X, so half a turn points it back towards the
	// parent's origin.
	const FRotator PanelRotation(0.0, 180.0, 0.0);
	// At one unit per pixel, 1920 by 1080 halved gives a hover panel of 960 by 540 units.
	constexpr double HoverPanelScale = 0.5;
	const FVector2D FullDrawSize(1920.0, 1080.0);
	constexpr double ScenesPanelDistance = 1000.0;
	// How far (widget pixels) a laser moves on a list before its press becomes a scroll.
	constexpr double ScrollDragThreshold = 12.0;
	// While following the head the hover panel floats this far ahead of and below the eyes.
	constexpr double HoverAhead = 600.0;
	constexpr double HoverBelow = 150.0;
	// VInterpTo covers DeltaSeconds times this value of the remaining gap: a tenth at 0.02 s, all
	// of it from 0.2 s up.
	constexpr float FollowSpeed = 5.0f;

	// Null when there is no world, the game instance is of another type or it holds no manager, so
	// callers must test the result.
	UVornicUIManager* MainMenuUIManager(const AActor& Actor)
	{
		const UWorld* World = Actor.GetWorld();
		const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
		return GameInstance ? GameInstance->GetUIManager() : nullptr;
	}

	bool IsShownPanel(const UWidgetComponent* Panel)
	{
		return IsValid(Panel) && Panel->IsVisible();
	}
}

AVornicVRMainMenuGUIActor::AVornicVRMainMenuGUIActor()
{
	using namespace VornicVRMainMenuLocal;
	PrimaryActorTick.bCanEverTick = true;
	USceneComponent* Root = CreateDefaultSubobject<USceneComponent>(TEXT("Root"));
	SetRootComponent(Root);
	GUITransformParent = CreateDefaultSubobject<USceneComponent>(TEXT("GUITransformParent"));
	GUITransformParent->SetupAttachment(Root);

	HoveredWidget = CreateDefaultSubobject<UWidgetComponent>(TEXT("HoveredWidget"));
	HoveredWidget->SetupAttachment(GUITransformParent);
	HoveredWidget->SetRelativeLocationAndRotation(HoverPanelLocation, PanelRotation);
	HoveredWidget->SetRelativeScale3D(FVector(HoverPanelScale));
	HoveredWidget->SetDrawSize(FullDrawSize);
	HoveredWidget->SetTwoSided(true);
	HoveredWidget->SetCastShadow(false);
	HoveredWidget->SetVisibility(false);

	ScenesWidget = CreateDefaultSubobject<UWidgetComponent>(TEXT("ScenesWidget"));
	ScenesWidget->SetupAttachment(GUITransformParent);
	ScenesWidget->SetRelativeLocationAndRotation(FVector(ScenesPanelDistance, 0.0, 100.0), PanelRotation);
	ScenesWidget->SetDrawSize(FullDrawSize);
	ScenesWidget->SetTwoSided(true);
	ScenesWidget->SetCastShadow(false);
}

void AVornicVRMainMenuGUIActor::ApplyOverlaySetUp(UPrimitiveComponent* Panel)
{
	ConfigureGuiPrimitiveComp(EVornicWidgetDrawMode::DrawOnTop, Panel);
}

void AVornicVRMainMenuGUIActor::ApplyPlainSetUp(UPrimitiveComponent* Panel)
{
	ConfigureGuiPrimitiveComp(EVornicWidgetDrawMode::None, Panel);
}

// Without a UI manager the answer is false and the panels take the non-scene path.
bool AVornicVRMainMenuGUIActor::IsSceneUIMode() const
{
	const UVornicUIManager* UI = VornicVRMainMenuLocal::MainMenuUIManager(*this);
	return UI && UI->GetUIMode() == EUIMode::eSCENE;
}

// Guards the static cast in OnGUIHit: both accepted components are widget components. A null
// component is rejected even if a panel pointer is null as well.
bool AVornicVRMainMenuGUIActor::IsPanel(const UPrimitiveComponent* Component) const
{
	return Component && (Component == ScenesWidget || Component == HoveredWidget);
}

// Gives the pointer only while the interactor's last recorded hit is on one of the two panels. The
// record is weak, so a destroyed component reads as null and the input is ignored.
UWidgetInteractionComponent* AVornicVRMainMenuGUIActor::PanelPointer(int32 Interactor) const
{
	const TWeakObjectPtr<UPrimitiveComponent>* Recorded = HitComponents.Find(Interactor);
	if (!Recorded || !IsPanel(Recorded->Get()))
	{
		return nullptr;
	}
	return GetPointerInteraction(Interactor);
}

void AVornicVRMainMenuGUIActor::BeginPlay()
{
	Super::BeginPlay();
	ActivateGUI();
	const UWorld* World = GetWorld();
	const APlayerController* First = VornicLocalPlayer::GetController(World);
	if (First && Cast<AVornicHUD>(First->GetHUD()))
	{
		ApplyPlainSetUp(ScenesWidget);
		if (VornicVRMainMenuLocal::IsShownPanel(HoveredWidget))
		{
			ApplyOverlaySetUp(HoveredWidget);
		}
	}
	// The handle is kept so that EndPlay can remove exactly this binding from the application-wide
	// delegate.
	ForegroundHandle = FCoreDelegates::ApplicationHasEnteredForegroundDelegate.AddUObject(this, &AVornicVRMainMenuGUIActor::HandleForegroundBehaviour);
}

void AVornicVRMainMenuGUIActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	FCoreDelegates::ApplicationHasEnteredForegroundDelegate.Remove(ForegroundHandle);
	ForegroundHandle.Reset();
	Super::EndPlay(EndPlayReason);
}

void AVornicVRMainMenuGUIActor::HandleForegroundBehaviour()
{
	UE_LOG(LogVornicVRMainMenu, Verbose, TEXT("ApplicationResumeDelegate"));
	// No view is at hand here, so the turn is left to the next UpdateWithView call.
	bSnapOnNextView = true;
}

void AVornicVRMainMenuGUIActor::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	LastDeltaSeconds = DeltaSeconds;
	// Runs before the pawn check, so drags advance or are dropped even in frames without a usable
	// view.
	UpdatePanelScrollDrags();
	const UWorld* World = GetWorld();
	const AVornicController* First = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	APawn* Pawn = First ? First->GetPawn() : nullptr;
	FVector ViewLocation;
	FRotator ViewRotation;
	if (const AVornicVRCharacter* Character = Cast<AVornicVRCharacter>(Pawn))
	{
		Character->GetView(ViewLocation, ViewRotation);
	}
	else if (AVornicJoiningPawn* Joining = Cast<AVornicJoiningPawn>(Pawn))
	{
		// In the portal the joining user stands at the origin, where the menu is.
		const UVornicUIManager* UI = VornicVRMainMenuLocal::MainMenuUIManager(*this);
		if (UI && UI->GetUIMode() == EUIMode::ePORTAL && Joining->GetRootComponent())
		{
			Joining->GetRootComponent()->SetWorldLocation(FVector::ZeroVector, false, nullptr, ETeleportType::TeleportPhysics);
		}
		Joining->GetView(ViewLocation, ViewRotation);
	}
	else
	{
		// With no pawn, or one of another type, the panels hold their last pose.
		return;
	}
	UpdateWithView(ViewLocation, ViewRotation.Quaternion(), DeltaSeconds);
}

// Places the panels for one frame. Normally the parent stays put and only turns in yaw, towards a
// target that changes when the view strays far enough. In head-following mode the parent and the
// hover panel move with the eyes as well.
void AVornicVRMainMenuGUIActor::UpdateWithView(const FVector& ViewLocation, FQuat ViewRotation, float DeltaSeconds)
{
	using namespace VornicVRMainMenuLocal;
	// Later steps interpolate from the current transform, so a NaN written once would stay in it.
	if (!GUITransformParent || ViewRotation.ContainsNaN() || ViewLocation.ContainsNaN())
	{
		return;
	}
	const FVector Forward = ViewRotation.RotateVector(FVector::ForwardVector);
	const float ViewYaw = float(Forward.Rotation().Yaw);
	// Yaw alone is used, so looking up or down does not tilt the panels outside head-following
	// mode.
	const FQuat YawQuat = FRotator(0.0, ViewYaw, 0.0).Quaternion();
	// Kept for ResetHoveredGUITransform, which gets no view of its own.
	LastViewYaw = ViewYaw;
	if (bIsHoveredWithHMD)
	{
		GUITransformParent->SetWorldLocation(FMath::VInterpTo(GUITransformParent->GetComponentLocation(), ViewLocation, DeltaSeconds, FollowSpeed));
	}

	const bool bVisible = IsShownPanel(ScenesWidget) || IsShownPanel(HoveredWidget);
	// Snaps on the first frame in which some panel becomes visible, or after a return to the
	// foreground. Switching from one panel to the other while either stays visible does not count.
	const bool bSnap = bSnapOnNextView || (bVisible && !bWasVisible);
	// Cleared even when following the head suppresses the snap, so an old request cannot fire
	// later.
	bSnapOnNextView = false;
	bWasVisible = bVisible;
	if (bSnap && !bIsHoveredWithHMD)
	{
		GUITransformParent->SetWorldRotation(YawQuat);
		TargetRotation = YawQuat;
		bTurningToView = true;
	}
	if (!bVisible)
	{
		TargetRotation = FQuat::Identity;
		bTurningToView = false;
		// Hidden panels keep turning after the view without any threshold, and their old target is
		// dropped.
		GUITransformParent->SetWorldRotation(VornicLazyFacing::TurnStep(GUITransformParent->GetComponentQuat(), YawQuat, DeltaSeconds));
		return;
	}
	// Small head turns leave the target alone, so the panel does not swim with every movement.
	// Past the threshold the current view yaw becomes the new target.
	if (FMath::Abs(VornicLazyFacing::YawGap(ViewYaw, GUITransformParent->GetComponentRotation().Yaw)) > VornicLazyFacing::TurnThreshold)
	{
		TargetRotation = YawQuat;
		bTurningToView = true;
	}
	if (bTurningToView && !bIsHoveredWithHMD)
	{
		GUITransformParent->SetWorldRotation(VornicLazyFacing::TurnStep(GUITransformParent->GetComponentQuat(), TargetRotation, DeltaSeconds));
	}
	if (bIsHoveredWithHMD && IsShownPanel(HoveredWidget))
	{
		// Uses the full view direction, pitch included. With the eyes at (0, 0, 170) looking along
		// +X the goal is (600, 0, 20).
		const FVector Float = ViewLocation + HoverAhead * Forward - FVector(0.0, 0.0, HoverBelow);
		HoveredWidget->SetWorldLocation(FMath::VInterpTo(HoveredWidget->GetComponentLocation(), Float, DeltaSeconds, FollowSpeed));
		FRotator Facing = ViewRotation.Rotator();
		// Without roll the panel stays level when the head tilts sideways.
		Facing.Roll = 0.0;
		GUITransformParent->SetWorldRotation(VornicLazyFacing::TurnStep(GUITransformParent->GetComponentQuat(), Facing.Quaternion(), DeltaSeconds));
	}
}

// Advances each drag by at most one state per tick: Pending, DragDetected, PointerReleased,
// Scrolling. Spreading the steps out lets the pointer leave the pressed widget in one tick and
// release the button in the next, so the widget sees no click. From detection on, every tick also
// sets the scroll offset.
void AVornicVRMainMenuGUIActor::UpdatePanelScrollDrags()
{
	using namespace VornicVRMainMenuLocal;
	for (auto It = PanelScrollDrags.CreateIterator(); It; ++It)
	{
		const int32 Interactor = It.Key();
		FPanelScrollDrag& Drag = It.Value();
		UScrollBox* Box = Drag.ScrollBox.Get();
		UWidgetInteractionComponent* Pointer = GetPointerInteraction(Interactor);
		if (!IsValid(Box) || !Pointer || !HitComponents.Contains(Interactor))
		{
			// Removing through the iterator keeps the loop valid. The drag ends here when its
			// list, pointer or hit record is gone.
			It.RemoveCurrent();
			continue;
		}
		// Off the widgets the last position is kept, so emptying the hit below does not make the
		// list jump.
		if (Pointer->IsOverHitTestVisibleWidget())
		{
			Drag.CurrentPosition = Pointer->Get2DHitLocation();
		}
		switch (Drag.State)
		{
		case FPanelScrollDrag::Pending:
			// A move from (100, 100) to (106, 108) is 10 pixels and stays a press; exactly 12
			// starts the drag. The continue skips the scrolling below as well.
			if (FVector2D::Distance(Drag.StartPosition, Drag.CurrentPosition) < ScrollDragThreshold)
			{
				continue;
			}
			// The press leaves the widget under it now: no click once it is released.
			Drag.State = FPanelScrollDrag::DragDetected;
			Pointer->SetCustomHitResult(FHitResult());
			Pointer->SimulatePointerMovement();
			break;
		case FPanelScrollDrag::DragDetected:
			Drag.State = FPanelScrollDrag::PointerReleased;
			Pointer->ReleasePointerKey(EKeys::LeftMouseButton);
			// Puts back the latest recorded hit, so the pointer hovers the panel again and
			// positions keep coming in.
			if (const FHitResult* Hit = InteractorHits.Find(Interactor))
			{
				Pointer->SetCustomHitResult(*Hit);
			}
			break;
		case FPanelScrollDrag::PointerReleased:
			Drag.State = FPanelScrollDrag::Scrolling;
			break;
		default:
			break;
		}
		const bool bVertical = Box->Orientation == Orient_Vertical;
		// Content follows the laser: pressed at Y 500 with offset 200, a move to 440 gives 60 and
		// an offset of 260.
		const double Moved = bVertical ? Drag.StartPosition.Y - Drag.CurrentPosition.Y : Drag.StartPosition.X - Drag.CurrentPosition.X;
		// The inner Max keeps the upper bound from going below zero, which Clamp needs.
		const float Offset = FMath::Clamp(Drag.StartScrollOffset + float(Moved), 0.f, FMath::Max(Box->GetScrollOffsetOfEnd(), 0.f));
		Box->SetScrollOffset(Offset);
	}
}

// Nothing is recorded until all checks pass, so a false result leaves the interactor's earlier
// record in place until EndGUIHit or a later hit.
bool AVornicVRMainMenuGUIActor::OnGUIHit(const FHitResult& Hit, int32 Interactor)
{
	UPrimitiveComponent* Component = Hit.GetComponent();
	if (!IsValid(Component) || !IsPanel(Component))
	{
		return false;
	}
	FWidgetPath Path;
	TraceWidgetPath(Hit, static_cast<UWidgetComponent*>(Component), Path);
	if (!IsValidHitOnWidget(Path))
	{
		return false;
	}
	UWidgetInteractionComponent* Pointer = GetPointerInteraction(Interactor);
	if (!Pointer)
	{
		return false;
	}
	// The pointer does no trace of its own for this; it takes the caller's hit.
	Pointer->SetCustomHitResult(Hit);
	HitComponents.Add(Interactor, Component);
	InteractorHits.Add(Interactor, Hit);
	return true;
}

void AVornicVRMainMenuGUIActor::EndGUIHit(int32 Interactor)
{
	// Must come before the removals, because PanelPointer looks the interactor up in
	// HitComponents.
	if (UWidgetInteractionComponent* Pointer = PanelPointer(Interactor))
	{
		Pointer->SetCustomHitResult(FHitResult());
	}
	HitComponents.Remove(Interactor);
	InteractorHits.Remove(Interactor);
	PanelScrollDrags.Remove(Interactor);
}

// Holds the button down on whatever is under the pointer. On the scenes panel it also looks for a
// portal list and, if there is one, records a Pending drag with the position and offset that later
// scrolling is measured from.
void AVornicVRMainMenuGUIActor::OnPress(int32 Interactor)
{
	UWidgetInteractionComponent* Pointer = PanelPointer(Interactor);
	if (!Pointer)
	{
		return;
	}
	Pointer->PressPointerKey(EKeys::LeftMouseButton);
	// Only the scenes panel has drag scrolling; on the hover panel the press is all that happens.
	if (HitComponents.FindRef(Interactor).Get() != ScenesWidget)
	{
		return;
	}
	const FVector2D At = Pointer->Get2DHitLocation();
	UScrollBox* Box = nullptr;
	if (const FWeakWidgetPath& Hovered = Pointer->GetHoveredWidgetPath(); Hovered.Widgets.Num() > 0)
	{
		Box = UVornicNewPortalWidget::FindPortalScrollBoxInPath(Hovered.ToWidgetPath());
	}
	// The hovered path may be empty or hold no list, so the position is tried next.
	if (!Box)
	{
		Box = UVornicNewPortalWidget::FindPortalScrollBoxAt(At);
	}
	if (Box)
	{
		FPanelScrollDrag Drag;
		Drag.StartPosition = Drag.CurrentPosition = At;
		Drag.StartScrollOffset = Box->GetScrollOffset();
		Drag.ScrollBox = Box;
		PanelScrollDrags.Add(Interactor, Drag);
	}
}

// Ends a press as a click or as a drag. A Pending drag never reached the threshold, so it falls
// through to the click. In DragDetected the button is still down and is let go here; in the later
// states the tick has already released it.
void AVornicVRMainMenuGUIActor::OnRelease(int32 Interactor)
{
	FPanelScrollDrag Drag;
	// Taking the entry out of the map first means the next tick cannot advance a finished drag.
	if (PanelScrollDrags.RemoveAndCopyValue(Interactor, Drag) && Drag.State != FPanelScrollDrag::Pending)
	{
		// A drag happened: no click. One caught before its release lets go off every widget.
		UWidgetInteractionComponent* Pointer = GetPointerInteraction(Interactor);
		if (Drag.State == FPanelScrollDrag::DragDetected && Pointer)
		{
			// Moved off at once, whatever the order of this frame's ticks.
			Pointer->SetCustomHitResult(FHitResult());
			Pointer->SimulatePointerMovement();
			Pointer->ReleasePointerKey(EKeys::LeftMouseButton);
			if (const FHitResult* Hit = InteractorHits.Find(Interactor))
			{
				Pointer->SetCustomHitResult(*Hit);
			}
		}
		return;
	}
	if (UWidgetInteractionComponent* Pointer = PanelPointer(Interactor))
	{
		// The press is ignored when the button is still down from OnPress.
		ReleasingInteractor = Interactor;
		Pointer->PressPointerKey(EKeys::LeftMouseButton);
		Pointer->ReleasePointerKey(EKeys::LeftMouseButton);
		// The field names an interactor only while its click is being dispatched; -1 stands for
		// none.
		ReleasingInteractor = -1;
	}
}

void AVornicVRMainMenuGUIActor::OnMouseWheel(float Delta, int32 Interactor)
{
	if (UWidgetInteractionComponent* Pointer = PanelPointer(Interactor))
	{
		Pointer->ScrollWheel(Delta);
	}
}

void AVornicVRMainMenuGUIActor::OnCloseShowRoom()
{
	if (IsValid(ScenesWidget))
	{
		ScenesWidget->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		// The second argument keeps the change to this component and leaves attached children's
		// own flags as they are.
		ScenesWidget->SetVisibility(false, false);
	}
	if (USceneComponent* Root = GetRootComponent())
	{
		Root->SetVisibility(false, false);
	}
}

// Puts the portal root on the scenes panel. Without a portal controller, a valid root or a valid
// panel nothing on the panel changes. The panel is rescaled for the portal before the root is
// attached.
void AVornicVRMainMenuGUIActor::ShowPortalWidget()
{
	const UWorld* World = GetWorld();
	UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	UVornicNewPortalController* Portal = GameInstance ? GameInstance->GetSubsystem<UVornicNewPortalController>() : nullptr;
	if (!Portal)
	{
		return;
	}
	UVornicNewPortalDesktopRoot* Root = Portal->AcquirePortalForVRPanel();
	if (!IsValid(Root) || !IsValid(ScenesWidget))
	{
		return;
	}
	// A root shown on the screen cannot be on the panel too.
	if (Root->IsInViewport())
	{
		Root->RemoveFromParent();
	}
	Portal->bHostedInVR = true;
	ApplyNewPortalPanelScale(true);
	ScenesWidget->SetWidget(Root);
	ApplyOverlaySetUp(ScenesWidget);
	ScenesWidget->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	// An already visible panel needs only the new content, and in scene mode the panel is prepared
	// but not revealed.
	if (ScenesWidget->IsVisible() || IsSceneUIMode())
	{
		return;
	}
	ScenesWidget->SetVisibility(true, true);
	Root->SetVisibility(ESlateVisibility::Visible);
}

// Hides whatever the scenes panel shows and stops it from taking hits. The widget stays attached
// but collapsed.
void AVornicVRMainMenuGUIActor::ClosePortalWidget()
{
	if (!VornicVRMainMenuLocal::IsShownPanel(ScenesWidget))
	{
		return;
	}
	ScenesWidget->SetVisibility(false, true);
	ApplyPlainSetUp(ScenesWidget);
	ScenesWidget->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	if (UUserWidget* Widget = ScenesWidget->GetWidget())
	{
		Widget->SetVisibility(ESlateVisibility::Collapsed);
	}
}

bool AVornicVRMainMenuGUIActor::IsPortalWidgetShown() const
{
	return VornicVRMainMenuLocal::IsShownPanel(ScenesWidget);
}

void AVornicVRMainMenuGUIActor::ShowVRSplashWidget()
{
	UVornicUIManager* UI = VornicVRMainMenuLocal::MainMenuUIManager(*this);
	// Reassigned on each call, so without a manager the old widget is forgotten and the check
	// below returns.
	VRSplashMainWidget = UI ? UI->GetVRSplashScreenWidget() : nullptr;
	if (!IsValid(VRSplashMainWidget) || !IsValid(ScenesWidget))
	{
		return;
	}
	ApplyNewPortalPanelScale(false);
	ScenesWidget->SetWidget(VRSplashMainWidget);
	ApplyOverlaySetUp(ScenesWidget);
	ScenesWidget->SetCollisionEnabled(ECollisionEnabled::QueryAndPhysics);
	if (!ScenesWidget->IsVisible() && !IsSceneUIMode())
	{
		ScenesWidget->SetVisibility(true, true);
		VRSplashMainWidget->SetVisibility(ESlateVisibility::Visible);
	}
}

// Switches the scenes panel between the portal's size and distance and the plain ones used by the
// splash screen. Only X of the location changes, so height and sideways offset are kept.
void AVornicVRMainMenuGUIActor::ApplyNewPortalPanelScale(bool bPortal)
{
	using namespace VornicVRMainMenuLocal;
	// Repeating the current mode does nothing, so the config is read only on a switch to the
	// portal.
	if (!IsValid(ScenesWidget) || bPortalPanelScaled == bPortal)
	{
		return;
	}
	bPortalPanelScaled = bPortal;
	float DistanceCm = 1000.f;
	float Scale = 2.f;
	if (bPortal && GConfig)
	{
		// A value that is not a number keeps the default; others are clamped into range.
		float Read = 0.f;
		if (GConfig->GetFloat(TEXT("Vornic.VRPortalPanel"), TEXT("DistanceCm"), Read, GGameIni) && FMath::IsFinite(Read))
		{
			DistanceCm = Read;
		}
		if (GConfig->GetFloat(TEXT("Vornic.VRPortalPanel"), TEXT("Scale"), Read, GGameIni) && FMath::IsFinite(Read))
		{
			Scale = Read;
		}
		// A configured distance of 20 becomes 100, and a scale of 10 becomes 8 below.
		DistanceCm = FMath::Clamp(DistanceCm, 100.f, 5000.f);
		Scale = FMath::Clamp(Scale, 0.25f, 8.f);
	}
	// At the default scale of 2 the 960 by 540 portal covers 1920 by 1080 units, as large as the
	// plain panel but with each pixel twice as wide.
	ScenesWidget->SetDrawSize(bPortal ? FVector2D(960.0, 540.0) : FullDrawSize);
	ScenesWidget->SetRelativeScale3D(FVector(bPortal ? double(Scale) : 1.0));
	FVector Location = ScenesWidget->GetRelativeLocation();
	Location.X = bPortal ? double(DistanceCm) : ScenesPanelDistance;
	ScenesWidget->SetRelativeLocation(Location);
}

// Brings up a widget on the hover panel and takes the scenes panel out of overlay drawing. A call
// while the panel is already visible only swaps the widget.
void AVornicVRMainMenuGUIActor::ShowHoverWidget(UUserWidget* Widget)
{
	const UWorld* World = GetWorld();
	if (!World || !VornicLocalPlayer::GetController(World) || !IsValid(HoveredWidget) || !IsValid(Widget))
	{
		return;
	}
	if (HoveredWidget->GetWidget() != Widget)
	{
		HoveredWidget->SetWidget(Widget);
	}
	if (HoveredWidget->IsVisible())
	{
		return;
	}
	const bool bSceneMode = IsSceneUIMode();
	if (bSceneMode)
	{
		HoveredWidget->SetDrawSize(FVector2D(1280.0, 720.0));
		// Set in world space, so the parent's scale does not matter: 1280 by 720 becomes 640 by
		// 360 units.
		HoveredWidget->SetWorldScale3D(FVector(0.5));
	}
	Widget->SetVisibility(ESlateVisibility::Visible);
	HoveredWidget->SetVisibility(true, true);
	// The scenes panel behind takes no laser while the hover panel is up.
	if (IsValid(ScenesWidget))
	{
		ApplyPlainSetUp(ScenesWidget);
		ScenesWidget->SetCollisionResponseToChannel(ECC_WorldStatic, ECR_Ignore);
	}
	if (bSceneMode)
	{
		ConfigureGuiWidgetComp(EVornicWidgetDrawMode::DrawOnTop, HoveredWidget);
	}
	else
	{
		ApplyOverlaySetUp(HoveredWidget);
	}
}

void AVornicVRMainMenuGUIActor::CloseHoverMenu()
{
	if (!VornicVRMainMenuLocal::IsShownPanel(HoveredWidget))
	{
		return;
	}
	HoveredWidget->SetVisibility(false, true);
	ApplyPlainSetUp(HoveredWidget);
	if (UUserWidget* Widget = HoveredWidget->GetWidget())
	{
		Widget->SetVisibility(ESlateVisibility::Collapsed);
	}
	// Undoes the demotion made by ShowHoverWidget, but only for a panel still on show. In scene
	// mode it stays plain.
	if (VornicVRMainMenuLocal::IsShownPanel(ScenesWidget) && !IsSceneUIMode())
	{
		ApplyOverlaySetUp(ScenesWidget);
	}
}

void AVornicVRMainMenuGUIActor::SetHoverWidgetLocation(FVector WorldLocation)
{
	if (IsValid(HoveredWidget))
	{
		HoveredWidget->SetWorldLocation(WorldLocation);
	}
}

void AVornicVRMainMenuGUIActor::SetHoveredWidgetDrawSize(FVector2D Size)
{
	if (IsValid(HoveredWidget))
	{
		HoveredWidget->SetDrawSize(Size);
	}
}

void AVornicVRMainMenuGUIActor::SetIsHoveredWithHMD(bool bHovered)
{
	// Saves the location on the first switch-on only. A repeated call would otherwise store a
	// place the parent had already drifted to while following the head.
	if (bHovered && !bHasSavedParentLocation && GUITransformParent)
	{
		SavedParentLocation = GUITransformParent->GetComponentLocation();
		bHasSavedParentLocation = true;
	}
	// Switching off does not move the parent back; ResetHoveredGUITransform does that.
	bIsHoveredWithHMD = bHovered;
}

// Leaves head-following mode and restores the hover panel's constructor placement, scale and draw
// size, which also undoes the scene-mode size.
void AVornicVRMainMenuGUIActor::ResetHoveredGUITransform()
{
	using namespace VornicVRMainMenuLocal;
	bIsHoveredWithHMD = false;
	if (GUITransformParent)
	{
		if (bHasSavedParentLocation)
		{
			GUITransformParent->SetWorldLocation(SavedParentLocation);
			// Lets the next switch-on save a fresh location.
			bHasSavedParentLocation = false;
		}
		const FQuat Facing = FRotator(0.0, LastViewYaw, 0.0).Quaternion();
		GUITransformParent->SetWorldRotation(Facing);
		// The target must match the new rotation, or the next update would turn the parent towards
		// the old one.
		TargetRotation = Facing;
		bTurningToView = true;
	}
	if (IsValid(HoveredWidget))
	{
		HoveredWidget->SetRelativeLocationAndRotation(HoverPanelLocation, PanelRotation);
		HoveredWidget->SetRelativeScale3D(FVector(HoverPanelScale));
		HoveredWidget->SetDrawSize(FullDrawSize);
	}
}

// Detaches both widgets, then hides the panels and disables their collision. A missing panel is
// skipped.
void AVornicVRMainMenuGUIActor::ClearWidgets()
{
	for (UWidgetComponent* Panel : {ScenesWidget, HoveredWidget})
	{
		if (IsValid(Panel))
		{
			Panel->SetWidget(nullptr);
			Panel->SetVisibility(false, true);
			ApplyPlainSetUp(Panel);
			Panel->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		}
	}
}

bool AVornicVRMainMenuGUIActor::IsTheMenuVisible() const
{
	if (IsSceneUIMode() || !IsValid(ScenesWidget))
	{
		return false;
	}
	// A QR result counts as a visible menu even with the scenes panel hidden, but not in scene
	// mode or without a valid panel.
	return ScenesWidget->IsVisible() || bShowingQRResult;
}
