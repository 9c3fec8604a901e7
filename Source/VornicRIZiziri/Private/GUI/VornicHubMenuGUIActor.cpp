/*
 * Runs a menu panel in the world that a player can point at, click and drag. BeginPlay either
 * keeps the component as built or puts the scene UI shell into it, and later steps branch on
 * SceneUIRoot to tell the two apart. OnGUIHit records which hand points at the panel, and presses,
 * releases and wheel turns go through that record. A press on a bare spot of the shell hands the
 * panel to MoveGUIComponent until the same hand releases or leaves. Closing the shell takes two
 * steps: the menu flag drops at once, the panel itself after a timer.
 */
#include "GUI/VornicHubMenuGUIActor.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIVRRoot.h"
#include "GUI/VornicHUD.h"
#include "GUI/VornicMoveGUIComponent.h"
#include "GUI/VornicUserWidget.h"
#include "InputCoreTypes.h"
#include "Layout/WidgetPath.h"
#include "Managers/VornicFeatureManager.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"
#include "VornicTrueColorUI.h"

namespace VornicHubMenuLocal
{
	// The shell's closing animation runs this long before the panel goes.
	constexpr float HideDelaySeconds = 0.32f;

	// Gives each hand one bit of the drag mask: ID 3 gives 8. IDs such as -1 or 32 give 0, which
	// callers read as "no bit", and the range test also keeps the shift below the width of the
	// type.
	uint32 HubMenuBit(int32 InteractionID)
	{
		return InteractionID >= 0 && InteractionID < 32 ? (1u << uint32(InteractionID)) : 0u;
	}

	AVornicHUD* HubMenuHUD(const AVornicGUIActor& Actor)
	{
		const AVornicController* Owner = Actor.GetOwningController().Get();
		return IsValid(Owner) ? Cast<AVornicHUD>(Owner->GetHUD()) : nullptr;
	}
}

AVornicHubMenuGUIActor::AVornicHubMenuGUIActor()
{
	PrimaryActorTick.bCanEverTick = true;
	MenuWidgetComponent = CreateDefaultSubobject<UWidgetComponent>(TEXT("MenuWidget"));
	SetRootComponent(MenuWidgetComponent);
	MenuWidgetComponent->SetMobility(EComponentMobility::Movable);
	MenuWidgetComponent->SetRelativeLocation(FVector::ZeroVector);
	MenuWidgetComponent->SetDrawSize(FVector2D(1024.0, 768.0));
	MenuWidgetComponent->SetRelativeScale3D(FVector(0.125));
	MenuWidgetComponent->SetTwoSided(true);
	// Starts hidden; ShowMenu is what makes the panel visible.
	MenuWidgetComponent->SetVisibility(false, true);
	MenuWidgetComponent->SetCollisionEnabled(ECollisionEnabled::QueryOnly);

	// Dragged around the head at its height, facing the user and tilted back.
	MoveGUIComponent = CreateDefaultSubobject<UVornicMoveGUIComponent>(TEXT("MoveGUIComponent"));
	MoveGUIComponent->SetMoveComponent(MenuWidgetComponent);
	MoveGUIComponent->bConstrainToPlane = true;
	MoveGUIComponent->PlaneNormal = FVector(0.0, 0.0, 1.0);
	MoveGUIComponent->RotationOffset = FRotator(25.0, 180.0, 0.0);
}

void AVornicHubMenuGUIActor::BeginPlay()
{
	Super::BeginPlay();
	if (const AVornicHUD* Hud = VornicHubMenuLocal::HubMenuHUD(*this); Hud && Hud->UseNewVRSceneUI())
	{
		// Comes before the two calls below, so they work on the component with its final widget
		// and draw size.
		HostNewSceneUI();
	}
	ConfigureGuiWidgetComp(EVornicWidgetDrawMode::Masked, MenuWidgetComponent);
	FVornicTrueColorUI::RegisterWidget(MenuWidgetComponent);
}

void AVornicHubMenuGUIActor::EndPlay(const EEndPlayReason::Type Reason)
{
	if (UWorld* World = GetWorld())
	{
		// A hide still pending must not fire on an actor that is leaving play.
		World->GetTimerManager().ClearTimer(HideTimerHandle);
	}
	if (AVornicHUD* Hud = VornicHubMenuLocal::HubMenuHUD(*this); Hud && SceneUIRoot)
	{
		Hud->DetachSceneUIController(SceneUIRoot);
	}
	Super::EndPlay(Reason);
}

void AVornicHubMenuGUIActor::HostNewSceneUI()
{
	AVornicController* Owner = GetOwningController().Get();
	if (!IsValid(Owner) || !MenuWidgetComponent)
	{
		return;
	}
	SceneUIRoot = CreateWidget<UVornicSceneUIVRRoot>(Owner);
	if (!SceneUIRoot)
	{
		return;
	}
	MenuWidgetComponent->SetDrawSize(FVector2D(400.0, 700.0));
	MenuWidgetComponent->SetRelativeScale3D(FVector(0.17));
	MenuWidgetComponent->SetWidgetClass(nullptr);
	MenuWidgetComponent->SetWidget(SceneUIRoot);
	// Hidden before the handler below is bound, so this first hide cannot start the timer.
	SceneUIRoot->SetUIVisible(false, false);
	// The shell can close itself (its close button): the panel goes after the closing animation.
	SceneUIRoot->OnUIVisibilityChanged.AddWeakLambda(this, [this](bool bVisible) {
		if (bVisible)
		{
			return;
		}
		bMenuShown = false;
		if (UWorld* World = GetWorld())
		{
			// Setting the same handle again restarts the wait, so two closes in a row still lead
			// to one hide. The weak binding above keeps the handler from running once this actor
			// is gone.
			World->GetTimerManager().SetTimer(HideTimerHandle, FTimerDelegate::CreateUObject(this, &AVornicHubMenuGUIActor::FinishHideNewSceneUI), VornicHubMenuLocal::HideDelaySeconds, false);
		}
	});
	if (AVornicHUD* Hud = Cast<AVornicHUD>(Owner->GetHUD()))
	{
		if (UVornicSceneUIController* Controller = Hud->AttachSceneUIController(SceneUIRoot))
		{
			Controller->SetVRMenuActor(this);
		}
	}
}

void AVornicHubMenuGUIActor::ShowMenu(bool bShow)
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicFeatureManager* Features = IsValid(GameState) ? GameState->VornicFeatureManagerInstance : nullptr;
	// With the feature switched off, a request to open becomes a request to close if the menu is
	// showing, and is dropped otherwise. Without a game state or feature manager the menu is
	// allowed.
	if (bShow && Features && !Features->IsHubMenuEnabled())
	{
		if (!bMenuShown)
		{
			return;
		}
		bShow = false;
	}
	if (bShow)
	{
		if (SceneUIRoot && GetWorld())
		{
			// Reopening within the 0.32 seconds cancels the queued hide; left alone, IsHideQueued
			// would go on answering true for an open menu.
			GetWorld()->GetTimerManager().ClearTimer(HideTimerHandle);
		}
		ActivateGUI();
		// Placed in front of the user before it becomes visible, so it does not show up at its
		// former spot. The yaw offset matters only without the shell.
		UpdateMenuWithView(-30.f);
		MenuWidgetComponent->SetVisibility(true, true);
		MenuWidgetComponent->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
		bMenuShown = true;
		if (SceneUIRoot)
		{
			SceneUIRoot->SetUIVisible(true, true);
		}
		return;
	}
	if (SceneUIRoot)
	{
		// The component stays visible here so that the closing animation can be seen;
		// FinishHideNewSceneUI takes it down later.
		bMenuShown = false;
		SceneUIRoot->SetUIVisible(false, true);
		return;
	}
	DeactivateGUI();
	bMenuShown = false;
	MenuWidgetComponent->SetVisibility(false, true);
	MenuWidgetComponent->SetCollisionEnabled(ECollisionEnabled::NoCollision);
}

void AVornicHubMenuGUIActor::ToggleView(UVornicUserWidget* Widget, const FVornicEventData& Data)
{
	(void)Widget;
	(void)Data;
	ShowMenu(!bMenuShown);
}

// A MovingInteractor of -1 means that no hand is dragging.
bool AVornicHubMenuGUIActor::IsMovingGUI() const
{
	return MoveGUIComponent && MoveGUIComponent->MovingInteractor != -1;
}

bool AVornicHubMenuGUIActor::IsDragCandidate(int32 InteractionID) const
{
	const uint32 Bit = VornicHubMenuLocal::HubMenuBit(InteractionID);
	return Bit != 0 && (DragCandidateMask & Bit) != 0;
}

bool AVornicHubMenuGUIActor::IsHideQueued() const
{
	const UWorld* World = GetWorld();
	return World && World->GetTimerManager().IsTimerActive(HideTimerHandle);
}

// Puts the panel in front of the eyes using only the yaw of the view, so looking up or down does
// not move it. With no character it stays where it is.
void AVornicHubMenuGUIActor::UpdateMenuWithView(float YawOffset)
{
	IVornicCharacterInterface* Character = GetOwningCharacter();
	if (!Character)
	{
		return;
	}
	FVector View;
	FRotator ViewRotation;
	Character->GetView(View, ViewRotation);
	ViewRotation.Pitch = 0.0;
	ViewRotation.Roll = 0.0;
	if (SceneUIRoot)
	{
		// Below the line of sight, tilted to face the eyes 110 ahead and 35 above it.
		const FVector Dir = ViewRotation.Vector();
		// The full angle to the eyes is about 17.7 degrees; 0.3 of it gives a pitch of about 5.3,
		// a slight lean.
		const double Tilt = 0.3 * FMath::RadiansToDegrees(FMath::Atan2(35.0, 110.0));
		MenuWidgetComponent->SetWorldLocationAndRotation(View + 110.0 * Dir - FVector(0.0, 0.0, 35.0), FRotator(Tilt, ViewRotation.Yaw + 180.0, 0.0));
		return;
	}
	// With the view at yaw 90 and an offset of -30, the panel goes 100 units out along yaw 60 and
	// is turned to yaw 240, back towards the user.
	ViewRotation.Yaw += YawOffset;
	const FVector Dir = ViewRotation.Vector();
	MenuWidgetComponent->SetWorldLocationAndRotation(View + 100.0 * Dir - FVector(0.0, 0.0, 45.0), FRotator(25.0, ViewRotation.Yaw + 180.0, 0.0));
}

void AVornicHubMenuGUIActor::FinishHideNewSceneUI()
{
	// The menu may have been opened again while the timer ran; the newer state wins.
	if (bMenuShown)
	{
		return;
	}
	DeactivateGUI();
	MenuWidgetComponent->SetVisibility(false, true);
	MenuWidgetComponent->SetCollisionEnabled(ECollisionEnabled::NoCollision);
}

void AVornicHubMenuGUIActor::ReloadInteractionMode()
{
	if (AVornicHUD* Hud = SceneUIRoot ? VornicHubMenuLocal::HubMenuHUD(*this) : nullptr)
	{
		Hud->NotifySceneUIModeChanged();
	}
}

// Opening needs a visible menu. A call to open while it is hidden takes the closing branch
// instead, and that branch closes only the search panel, leaving a panel of another tool alone.
void AVornicHubMenuGUIActor::ShowSearchPanel(bool bShow)
{
	if (SceneUIRoot)
	{
		if (bShow && bMenuShown)
		{
			SceneUIRoot->ShowPanel(EVornicSceneUITool::Search, false);
		}
		else if (SceneUIRoot->IsPanelShown(EVornicSceneUITool::Search))
		{
			SceneUIRoot->ShowPanel(EVornicSceneUITool::None, false);
		}
	}
}

bool AVornicHubMenuGUIActor::IsSearchPanelShown() const
{
	return SceneUIRoot && SceneUIRoot->IsPanelShown(EVornicSceneUITool::Search);
}

// Answers null unless the hand's last recorded hit was on this panel, so input from a hand
// pointing elsewhere is not passed on to the menu.
UWidgetInteractionComponent* AVornicHubMenuGUIActor::MenuPointer(int32 InteractionID) const
{
	const TWeakObjectPtr<UPrimitiveComponent>* Recorded = HitComponents.Find(InteractionID);
	if (!Recorded || Recorded->Get() != MenuWidgetComponent)
	{
		return nullptr;
	}
	return GetPointerInteraction(InteractionID);
}

bool AVornicHubMenuGUIActor::OnGUIHit(const FHitResult& Hit, int32 InteractionID)
{
	// Stored before any test, because OnPress later gives this hit to BeginMove.
	InteractorHits.Add(InteractionID, Hit);
	if (IsMovingGUI())
	{
		// During a drag every hit counts as taken, and the drag mask and pointers keep the state
		// they had when it began.
		return true;
	}
	if (Hit.GetComponent() != MenuWidgetComponent)
	{
		return false;
	}
	FWidgetPath Path;
	TraceWidgetPath(Hit, MenuWidgetComponent, Path);
	if (!IsValidHitOnWidget(Path))
	{
		return false;
	}
	if (SceneUIRoot)
	{
		const uint32 Bit = VornicHubMenuLocal::HubMenuBit(InteractionID);
		// A bare spot sets the hand's bit, an interactive widget clears it. For ID 1 the mask goes
		// from 0 to 2 over the background and back to 0 over a button.
		DragCandidateMask = IsInteractiveWidgetPath(Path) ? (DragCandidateMask & ~Bit) : (DragCandidateMask | Bit);
	}
	UWidgetInteractionComponent* Pointer = GetPointerInteraction(InteractionID);
	if (!Pointer)
	{
		return false;
	}
	Pointer->SetCustomHitResult(Hit);
	HitComponents.Add(InteractionID, MenuWidgetComponent);
	return true;
}

void AVornicHubMenuGUIActor::OnPress(int32 InteractionID)
{
	if (IsMovingGUI())
	{
		return;
	}
	UWidgetInteractionComponent* Pointer = MenuPointer(InteractionID);
	IVornicCharacterInterface* Character = GetOwningCharacter();
	if (!Pointer || !Character)
	{
		return;
	}
	// On a bare spot the mouse key is not pressed at all, even when BeginMove refuses to start.
	if (IsDragCandidate(InteractionID))
	{
		FHitResult& Hit = InteractorHits.FindOrAdd(InteractionID);
		MoveGUIComponent->BeginMove(Character, InteractionID, Hit);
		// The outline shows a drag only when one started (a hand without move info drags nothing).
		if (SceneUIRoot && IsMovingGUI())
		{
			SceneUIRoot->SetDragActive(true);
		}
		return;
	}
	Pointer->PressPointerKey(EKeys::LeftMouseButton);
}

void AVornicHubMenuGUIActor::EndDrag()
{
	MoveGUIComponent->EndMove();
	if (SceneUIRoot)
	{
		SceneUIRoot->SetDragActive(false);
	}
}

void AVornicHubMenuGUIActor::OnRelease(int32 InteractionID)
{
	if (IsMovingGUI())
	{
		// The other hand's release leaves the drag alone.
		if (MoveGUIComponent->MovingInteractor == InteractionID)
		{
			EndDrag();
		}
		// No key is released after a drag, since its press never reached the widget.
		return;
	}
	UWidgetInteractionComponent* Pointer = MenuPointer(InteractionID);
	if (Pointer && GetOwningCharacter())
	{
		// Names the hand only while the release is being handled, so code that the click sets off
		// can tell which hand it was; -1 stands for none.
		ReleasingInteractor = InteractionID;
		Pointer->ReleasePointerKey(EKeys::LeftMouseButton);
		ReleasingInteractor = -1;
	}
}

void AVornicHubMenuGUIActor::EndGUIHit(int32 InteractionID)
{
	// Losing the panel ends a drag, but only for the hand that holds it.
	if (IsMovingGUI() && MoveGUIComponent->MovingInteractor == InteractionID)
	{
		EndDrag();
		return;
	}
	DragCandidateMask &= ~VornicHubMenuLocal::HubMenuBit(InteractionID);
	if (!HitComponents.Contains(InteractionID))
	{
		return;
	}
	// Has to run before the record is removed, because MenuPointer looks the hand up in
	// HitComponents.
	if (UWidgetInteractionComponent* Pointer = MenuPointer(InteractionID))
	{
		Pointer->SetCustomHitResult(FHitResult());
	}
	HitComponents.Remove(InteractionID);
}

void AVornicHubMenuGUIActor::OnMouseWheel(float Amount, int32 InteractionID)
{
	if (UWidgetInteractionComponent* Pointer = MenuPointer(InteractionID))
	{
		Pointer->ScrollWheel(Amount);
	}
}
