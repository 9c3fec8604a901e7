/*
 * Floats a bar of discs above the component being edited and turns clicks on it into scene
 * building actions. Setters change flags and call SyncVisibility, which alone decides whether the
 * bar is shown and can be hit; while it is shown, Tick keeps it above the target and animates the
 * menu. Clicks travel from OnGUIHit and OnRelease through the widget to OnDisc, which fires the
 * cancel or confirm event, toggles the menu or calls RunAction. RunAction works on the node held
 * by SceneBuildOwner, not on Target, which only places the bar.
 */
#include "GUI/VornicMoveablesGUIActor.h"

#include "Characters/VornicCharacterInterface.h"
#include "Components/PrimitiveComponent.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Blueprint/UserWidget.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "InputCoreTypes.h"
#include "Layout/WidgetPath.h"
#include "Interaction/VornicSceneBuildingMode.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Math/RotationMatrix.h"
#include "SceneNodes/Components/VornicNodeAnchorComponent.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

namespace VornicMoveablesGUIActorLocal
{
	AVornicViewerGameState* ViewerStateOf(const AActor* Actor)
	{
		const UWorld* World = Actor->GetWorld();
		return World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	}
}

AVornicMoveablesGUIActor::AVornicMoveablesGUIActor()
{
	PrimaryActorTick.bCanEverTick = true;
	// Ticks after physics, so the bar follows where the target ended up in this frame.
	PrimaryActorTick.TickGroup = TG_PostPhysics;
	MenuWidgetComponent = CreateDefaultSubobject<UWidgetComponent>(TEXT("SceneBuildMenu"));
	SetRootComponent(MenuWidgetComponent);
	MenuWidgetComponent->SetDrawSize(UVornicSceneBuildMenu::DrawSize());
	MenuWidgetComponent->SetPivot(UVornicSceneBuildMenu::Pivot());
	MenuWidgetComponent->SetTwoSided(true);
	// Clicking a disc does not take keyboard focus.
	MenuWidgetComponent->SetWindowFocusable(false);
	MenuWidgetComponent->SetVisibility(false);
	MenuWidgetComponent->SetCollisionEnabled(ECollisionEnabled::NoCollision);
}

UPrimitiveComponent* AVornicMoveablesGUIActor::GetTarget() const
{
	return Target.Get();
}

void AVornicMoveablesGUIActor::BeginPlay()
{
	Super::BeginPlay();
	if (APlayerController* Owner = Cast<APlayerController>(GetOwner()))
	{
		// The widget needs a player controller as owner. Without one MenuWidget stays null, which
		// UpdateMenuWidget allows for.
		MenuWidget = CreateWidget<UVornicSceneBuildMenu>(Owner);
		if (MenuWidget)
		{
			MenuWidget->OnDiscSelected.AddUObject(this, &AVornicMoveablesGUIActor::OnDisc);
			MenuWidgetComponent->SetWidget(MenuWidget);
		}
	}
	ConfigureGuiWidgetComp(EVornicWidgetDrawMode::DrawOnTop, MenuWidgetComponent);
	if (AVornicViewerGameState* State = VornicMoveablesGUIActorLocal::ViewerStateOf(this))
	{
		MRPlayersSyncedHandle = State->MRPlayersSyncedEvent.AddUObject(this, &AVornicMoveablesGUIActor::OnMRPlayersSynced);
	}
	SetEnabled(false);
}

void AVornicMoveablesGUIActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	if (AVornicViewerGameState* State = VornicMoveablesGUIActorLocal::ViewerStateOf(this))
	{
		State->MRPlayersSyncedEvent.Remove(MRPlayersSyncedHandle);
	}
	MRPlayersSyncedHandle.Reset();
	DeactivateGUI();
	Super::EndPlay(EndPlayReason);
}

// Skips the folding animation by setting flag and amount together; with the flag alone, Tick would
// fold the menu over several frames.
void AVornicMoveablesGUIActor::CloseAtOnce()
{
	bMenuOpen = false;
	OpenAmount = 0.0f;
	UpdateMenuWidget();
}

void AVornicMoveablesGUIActor::UpdateMenuWidget()
{
	if (MenuWidget)
	{
		MenuWidget->SetBar(bMenuButtonShown, bCancelEnabled, bConfirmEnabled);
		MenuWidget->SetAnchorShown(bAnchorShown);
		MenuWidget->SetOpenAmount(GetEasedOpenAmount());
		MenuWidget->SetMenuOpenFace(bMenuOpen);
	}
}

void AVornicMoveablesGUIActor::SetEnabled(bool bEnabled)
{
	if (bEnabled)
	{
		ActivateGUI();
	}
	else
	{
		// Both setters also drop the handlers of a button that was on, so none outlives the mode
		// that added it.
		SetConfirmEnabled(false);
		SetCancelEnabled(false);
		CloseAtOnce();
		DeactivateGUI();
	}
	ReleasingInteractor = -1;
	// Enabling clears the target as well, so the bar stays hidden until SetNewTarget supplies one.
	Target.Reset();
	SyncVisibility();
}

void AVornicMoveablesGUIActor::SetNewTarget(UPrimitiveComponent* Component)
{
	Target = Component;
	CloseAtOnce();
	// A null component leaves the button flags alone; the bar hides anyway because the target is
	// no longer valid.
	if (Component)
	{
		bMenuButtonShown = true;
		bAnchorShown = false;
	}
	SyncVisibility();
}

void AVornicMoveablesGUIActor::SetConfirmEnabled(bool bEnabled)
{
	if (bConfirmEnabled != bEnabled)
	{
		bConfirmEnabled = bEnabled;
		// Each change of state empties the event, so handlers have to be added after enabling. A
		// call with the same value keeps them.
		OnConfirm.Clear();
		SyncVisibility();
	}
}

void AVornicMoveablesGUIActor::SetCancelEnabled(bool bEnabled)
{
	if (bCancelEnabled != bEnabled)
	{
		bCancelEnabled = bEnabled;
		OnCancel.Clear();
		SyncVisibility();
	}
}

void AVornicMoveablesGUIActor::ShowMenu(bool bOpen, bool bAnimate)
{
	// Opening needs the menu button; closing is allowed without it.
	if (bOpen && !bMenuButtonShown)
	{
		return;
	}
	bMenuOpen = bOpen;
	if (!bAnimate)
	{
		// Without animation the amount jumps to its end value; otherwise Tick moves it there.
		OpenAmount = bOpen ? 1.0f : 0.0f;
	}
	UpdateMenuWidget();
}

void AVornicMoveablesGUIActor::ToggleMenu()
{
	if (!bMenuOpen && !bMenuButtonShown)
	{
		return;
	}
	bMenuOpen = !bMenuOpen;
	UpdateMenuWidget();
}

void AVornicMoveablesGUIActor::HideMenuMeshButton()
{
	CloseAtOnce();
	bMenuButtonShown = false;
	SyncVisibility();
}

bool AVornicMoveablesGUIActor::TriggerMeshButton(EMoveablesGUIButtons Button)
{
	switch (Button)
	{
	case EMoveablesGUIButtons::Menu:
		ToggleMenu();
		return true;
	case EMoveablesGUIButtons::Cancel:
		OnCancel.Broadcast(nullptr, FVornicEventData());
		return true;
	case EMoveablesGUIButtons::Confirm:
		OnConfirm.Broadcast(nullptr, FVornicEventData());
		return true;
	}
	return false;
}

void AVornicMoveablesGUIActor::OnDisc(ESceneBuildDisc Disc)
{
	switch (Disc)
	{
	case ESceneBuildDisc::Cancel:
		TriggerMeshButton(EMoveablesGUIButtons::Cancel);
		break;
	case ESceneBuildDisc::Menu:
		ToggleMenu();
		break;
	case ESceneBuildDisc::Confirm:
		TriggerMeshButton(EMoveablesGUIButtons::Confirm);
		break;
	default:
		// The remaining discs act on the scene node.
		RunAction(Disc);
		break;
	}
}

// Gives null for a missing mode, a missing node or one being destroyed, so callers need a single
// check.
AVornicTransformNode* AVornicMoveablesGUIActor::GetOwnerTarget() const
{
	const UVornicSceneBuildingMode* Mode = SceneBuildOwner.Get();
	AVornicTransformNode* Node = Mode ? Mode->GetSceneBuildingTarget() : nullptr;
	return IsValid(Node) ? Node : nullptr;
}

void AVornicMoveablesGUIActor::RunAction(ESceneBuildDisc Disc)
{
	UVornicSceneBuildingMode* Mode = SceneBuildOwner.Get();
	AVornicTransformNode* Node = GetOwnerTarget();
	if (!Mode || !Node)
	{
		return;
	}
	// Copies block both Delete and Replace.
	const bool bHasCopies = Node->GetCopiesOfThisNode().Num() > 0;
	switch (Disc)
	{
	case ESceneBuildDisc::Visibility:
		Mode->SetSceneTargetVisibility(!Node->IsVisible(true));
		break;
	case ESceneBuildDisc::Delete:
		// A node with copies stays: they would lose their original.
		if (!bHasCopies)
		{
			CloseAtOnce();
			Mode->DeleteSceneTarget();
		}
		break;
	case ESceneBuildDisc::Copy:
		CloseAtOnce();
		// The hand is known here because the click runs inside the release sent by OnRelease;
		// outside one the value is -1.
		Mode->CopySceneTarget(ReleasingInteractor);
		break;
	case ESceneBuildDisc::ResetScale:
		Mode->ResetMoveTargetScale();
		break;
	case ESceneBuildDisc::Replace:
		// Replacing starts only from build state 0, and the menu folds at once, before the
		// operation begins.
		if (!bHasCopies && Mode->SceneBuildState == 0)
		{
			ShowMenu(false, false);
			Mode->BeginReplaceOperation();
		}
		break;
	case ESceneBuildDisc::Anchor:
		// Null while the anchor disc is hidden, so a stray click on it does nothing.
		if (UVornicNodeAnchorComponent* Anchor = bAnchorShown ? Node->NodeAnchorComponent : nullptr)
		{
			if (Anchor->IsNodeAnchored())
			{
				Anchor->DeleteAnchor(true, true);
			}
			else
			{
				Anchor->CreateAnchor(true, true);
			}
		}
		break;
	default:
		break;
	}
}

void AVornicMoveablesGUIActor::OnMRPlayersSynced()
{
	if (Target.IsValid())
	{
		// The anchor disc is withdrawn for the current target when the players have synced; the
		// rest of the bar stays.
		bAnchorShown = false;
		UpdateMenuWidget();
	}
}

void AVornicMoveablesGUIActor::SyncVisibility()
{
	// The bar needs at least one button to show, an active GUI and a live target. With only cancel
	// enabled it still appears.
	const bool bWanted = (bMenuButtonShown || bCancelEnabled || bConfirmEnabled) && bGUIActive && Target.IsValid();
	if (!MenuWidgetComponent)
	{
		return;
	}
	UpdateMenuWidget();
	if (bWanted)
	{
		// Moved before it is shown, so it does not flash at its former place.
		UpdateTransform();
		MenuWidgetComponent->SetVisibility(true);
		MenuWidgetComponent->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
		return;
	}
	MenuWidgetComponent->SetVisibility(false);
	MenuWidgetComponent->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	// Loops over a copy, because ClearInteraction removes entries from ActiveInteractors.
	for (const int32 Interactor : TArray<int32>(ActiveInteractors.Array()))
	{
		ClearInteraction(Interactor);
	}
}

void AVornicMoveablesGUIActor::UpdateTransform()
{
	const UPrimitiveComponent* Shape = Target.Get();
	const APlayerController* Owner = Cast<APlayerController>(GetOwner());
	const IVornicCharacterInterface* Character = Owner ? Cast<IVornicCharacterInterface>(Owner->GetPawn()) : nullptr;
	if (!Shape || !Character)
	{
		return;
	}
	FVector View;
	FRotator ViewRotation;
	Character->GetView(View, ViewRotation);
	const FBoxSphereBounds Bounds = Shape->Bounds;
	const FVector Top = Bounds.Origin + FVector(0.0, 0.0, Bounds.BoxExtent.Z);
	// Growing with distance keeps the bar about equally large to the eye. At 200 units Size is
	// 15.4, which lifts the bar by about 13.1 and scales it by about 0.12; nearer than about 91
	// units the floor of 7 applies.
	const float Size = FMath::Max(0.077f * float(FVector::Dist(Top, View)), 7.0f);
	if (!FMath::IsFinite(Size) || View.ContainsNaN())
	{
		return;
	}
	const FVector Location = Top + FVector::UpVector * 0.85 * double(Size);
	FVector X = View - Location;
	// X points from the bar to the eyes. If both coincide there is no direction to normalize, so a
	// fixed one is used.
	X = X.SizeSquared() > 1e-8 ? X.GetUnsafeNormal() : FVector::ForwardVector;
	FVector Z = FVector::UpVector;
	// Looking almost straight down or up: the view's up keeps the panel from flipping.
	if (FMath::Abs(FVector::DotProduct(X, Z)) > 0.98)
	{
		// The limit of 0.98 is passed within about 11 degrees of the vertical.
		Z = ViewRotation.Quaternion().GetUpVector();
	}
	SetActorLocationAndRotation(Location, FRotationMatrix::MakeFromXZ(X, Z).Rotator());
	SetActorScale3D(FVector(double(Size) * 0.0078125));
}

void AVornicMoveablesGUIActor::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	// Nothing advances while the bar is hidden, and Tick cannot bring it back; that takes a call
	// to SyncVisibility.
	if (!MenuWidgetComponent || !MenuWidgetComponent->IsVisible())
	{
		return;
	}
	// The target is held weakly and may have been destroyed since the last frame; the bar then
	// closes and hides.
	if (!Target.IsValid())
	{
		Target.Reset();
		CloseAtOnce();
		SyncVisibility();
		return;
	}
	UpdateTransform();
	const float Goal = bMenuOpen && bMenuButtonShown ? 1.0f : 0.0f;
	const float Step = FMath::IsFinite(DeltaSeconds) ? FMath::Max(DeltaSeconds, 0.0f) / UnfoldSeconds : 0.0f;
	// Moves towards the goal at a steady rate and stops on it: a frame lasting a tenth of
	// UnfoldSeconds adds 0.1, and 0.95 goes to 1, not 1.05. A negative or non-finite frame time
	// gives no step.
	OpenAmount = OpenAmount < Goal ? FMath::Min(Goal, OpenAmount + Step) : FMath::Max(Goal, OpenAmount - Step);
	UpdateMenuWidget();
	if (const AVornicTransformNode* Node = GetOwnerTarget())
	{
		// Read again each frame, so the disc also follows visibility changes made elsewhere.
		bTargetShownVisible = Node->IsVisible(true);
		if (MenuWidget)
		{
			MenuWidget->SetVisibilityFace(bTargetShownVisible);
			if (bAnchorShown && Node->NodeAnchorComponent)
			{
				MenuWidget->SetAnchorFace(Node->NodeAnchorComponent->IsNodeAnchored());
			}
		}
	}
}

UWidgetInteractionComponent* AVornicMoveablesGUIActor::GetPointer(int32 InteractionID) const
{
	const APlayerController* Owner = Cast<APlayerController>(GetOwner());
	const IVornicCharacterInterface* Character = Owner ? Cast<IVornicCharacterInterface>(Owner->GetPawn()) : nullptr;
	return Character ? Character->GetWidgetInteraction(InteractionID) : nullptr;
}

bool AVornicMoveablesGUIActor::OnGUIHit(const FHitResult& Hit, int32 InteractionID)
{
	// Only a hit on the bar's widgets counts, not one on the bare panel around them.
	FWidgetPath Path;
	if (Hit.GetComponent() == MenuWidgetComponent)
	{
		TraceWidgetPath(Hit, MenuWidgetComponent, Path);
	}
	if (Hit.GetComponent() != MenuWidgetComponent || !IsValidHitOnWidget(Path))
	{
		// Leaving the widgets clears the hand's earlier hit, so a later press cannot reach a disc
		// it no longer points at.
		ClearInteraction(InteractionID);
		return false;
	}
	UWidgetInteractionComponent* Pointer = GetPointer(InteractionID);
	if (!Pointer)
	{
		return false;
	}
	Pointer->SetCustomHitResult(Hit);
	// Recorded only once a pointer exists; OnPress and OnRelease ignore hands that are not in this
	// set.
	ActiveInteractors.Add(InteractionID);
	return true;
}

void AVornicMoveablesGUIActor::OnPress(int32 InteractionID)
{
	UWidgetInteractionComponent* Pointer = GetPointer(InteractionID);
	if (ActiveInteractors.Contains(InteractionID) && Pointer)
	{
		Pointer->PressPointerKey(EKeys::LeftMouseButton);
	}
}

void AVornicMoveablesGUIActor::OnRelease(int32 InteractionID)
{
	UWidgetInteractionComponent* Pointer = GetPointer(InteractionID);
	if (ActiveInteractors.Contains(InteractionID) && Pointer)
	{
		// A disc clicked by this release (a copy in particular) knows whose hand it was.
		ReleasingInteractor = InteractionID;
		Pointer->ReleasePointerKey(EKeys::LeftMouseButton);
		ReleasingInteractor = -1;
	}
}

void AVornicMoveablesGUIActor::EndGUIHit(int32 InteractionID)
{
	ClearInteraction(InteractionID);
}

void AVornicMoveablesGUIActor::ClearInteraction(int32 InteractionID)
{
	// The pointer is reset only if this bar had recorded the hand, which leaves a hit set for
	// another panel untouched and makes repeated calls harmless.
	if (ActiveInteractors.Remove(InteractionID) > 0)
	{
		if (UWidgetInteractionComponent* Pointer = GetPointer(InteractionID))
		{
			Pointer->SetCustomHitResult(FHitResult());
		}
	}
}
