/*
 * Shows one widget at a time on a world-space panel in front of the VR view, with a scrim behind
 * it and, on request, a black sphere around the camera. ShowPopup and HidePopup switch all parts
 * together, and while a popup is up Tick calls ParkInFrontOfView so the panel follows the view's
 * yaw. A blackout leaves two things to undo, the swapped hand materials and the hidden scene;
 * hiding the popup or EndPlay puts both back. OnGUIHit records which panel each interaction ID
 * last hit, and presses, releases and EndGUIHit act on that record.
 */
#include "GUI/VornicVRPopupGUIActor.h"

#include "Blueprint/UserWidget.h"
#include "Camera/PlayerCameraManager.h"
#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Characters/VornicVRCharacter.h"
#include "Components/SceneComponent.h"
#include "Components/SplineMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/Texture2D.h"
#include "Engine/World.h"
#include "GUI/SceneUI/VornicSceneUIScrim.h"
#include "InputCoreTypes.h"
#include "Layout/WidgetPath.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialInterface.h"
#include "Settings/VornicRenderInfo.h"
#include "System/VornicViewerGameState.h"

namespace VornicVRPopupLocal
{
	// Unreal units are centimetres: the popup hangs 1.5 m ahead of the view and the scrim 20 cm
	// behind the popup.
	constexpr double ParkDistance = 150.0;
	constexpr double ScrimBehind = 20.0;
	// Dead zone: the popup stays put until the view's yaw has turned further than this away from
	// it.
	constexpr double FollowAngleDegrees = 22.0;
	// Higher priorities draw later, so the order has to stay scrim, popup, hands.
	constexpr int32 PopupSortPriority = 100;
	constexpr int32 ScrimSortPriority = 99;
	constexpr int32 HandSortPriority = 101;

	// Visibility and collision change together, so that a hidden panel cannot catch the pointer's
	// trace.
	void ShowPanel(UPrimitiveComponent* Component, bool bShow)
	{
		if (Component)
		{
			Component->SetVisibility(bShow);
			Component->SetCollisionEnabled(bShow ? ECollisionEnabled::QueryOnly : ECollisionEnabled::NoCollision);
		}
	}

	// Each axis takes the shortest way towards the target.
	FRotator PopupLerpRotator(const FRotator& From, const FRotator& To, double Alpha)
	{
		// From yaw 170 to -170 the difference of -340 normalises to 20, so half way is 180 and not
		// 0.
		return FRotator(From.Pitch + Alpha * FRotator::NormalizeAxis(To.Pitch - From.Pitch),
			From.Yaw + Alpha * FRotator::NormalizeAxis(To.Yaw - From.Yaw),
			From.Roll + Alpha * FRotator::NormalizeAxis(To.Roll - From.Roll));
	}
}

AVornicVRPopupGUIActor::AVornicVRPopupGUIActor()
{
	using namespace VornicVRPopupLocal;
	PrimaryActorTick.bCanEverTick = true;
	// Ticking is only needed while a popup is up: ShowPopup turns it on and HidePopup turns it
	// off.
	PrimaryActorTick.bStartWithTickEnabled = false;

	PanelRoot = CreateDefaultSubobject<USceneComponent>(TEXT("PanelRoot"));
	SetRootComponent(PanelRoot);

	PopupWidgetComponent = CreateDefaultSubobject<UWidgetComponent>(TEXT("PopupWidget"));
	PopupWidgetComponent->SetupAttachment(PanelRoot);
	PopupWidgetComponent->SetDrawSize(FVector2D(1280.0, 720.0));
	// 1280 by 720 pixels at 0.16 make a panel of 204.8 by 115.2 units.
	PopupWidgetComponent->SetRelativeScale3D(FVector(0.16));
	PopupWidgetComponent->SetTwoSided(true);
	PopupWidgetComponent->SetVisibility(false);
	PopupWidgetComponent->SetCollisionEnabled(ECollisionEnabled::NoCollision);

	BlackoutSphere = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("BlackoutSphere"));
	BlackoutSphere->SetupAttachment(PanelRoot);
	BlackoutSphere->SetStaticMesh(LoadObject<UStaticMesh>(nullptr, TEXT("/Game/Props/Sphere")));
	BlackoutSphere->SetMaterial(0, LoadObject<UMaterialInterface>(nullptr, TEXT("/Game/Material/Sky360Material")));
	BlackoutSphere->SetVisibility(false);
	BlackoutSphere->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	BlackoutSphere->SetCastShadow(false);

	ScrimWidgetComponent = CreateDefaultSubobject<UWidgetComponent>(TEXT("ScrimWidget"));
	ScrimWidgetComponent->SetupAttachment(PanelRoot);
	ScrimWidgetComponent->SetDrawSize(FVector2D(64.0, 64.0));
	// 64 pixels at scale 10 make a square of 640 units, which reaches well past the popup on each
	// side.
	ScrimWidgetComponent->SetRelativeScale3D(FVector(10.0));
	ScrimWidgetComponent->SetTwoSided(true);
	ScrimWidgetComponent->SetVisibility(false);
	ScrimWidgetComponent->SetCollisionEnabled(ECollisionEnabled::NoCollision);

	// The black the sphere shows; a one-texel black texture stands in when the package has none.
	BlackoutTexture = LoadObject<UTexture2D>(nullptr, TEXT("/Game/Textures/DefaultBlack"));
	if (!BlackoutTexture)
	{
		BlackoutTexture = UTexture2D::CreateTransient(1, 1);
	}
	HandOverlayMaterialParent = LoadObject<UMaterialInterface>(nullptr, TEXT("/Game/VRContent/VirtualReality/Materials/M_BeamMat"));
}

void AVornicVRPopupGUIActor::BeginPlay()
{
	using namespace VornicVRPopupLocal;
	// Registered with the scene manager by the base; it activates only while a popup is shown.
	Super::BeginPlay();
	ConfigureGuiWidgetComp(EVornicWidgetDrawMode::DrawOnTop, PopupWidgetComponent);
	PopupWidgetComponent->SetTranslucentSortPriority(PopupSortPriority);
	ConfigureGuiWidgetComp(EVornicWidgetDrawMode::DrawOnTop, ScrimWidgetComponent);
	ScrimWidgetComponent->SetTranslucentSortPriority(ScrimSortPriority);

	// Without an owning controller there is no scrim widget, which is why later uses of
	// ScrimWidget test it for null.
	if (AVornicController* Owner = GetOwningController().Get())
	{
		ScrimWidget = CreateWidget<UVornicSceneUIScrim>(Owner);
		if (ScrimWidget)
		{
			ScrimWidget->SetScrimOpacity(0.6f);
			ScrimWidgetComponent->SetWidget(ScrimWidget);
		}
	}

	if (UStaticMesh* Mesh = BlackoutSphere->GetStaticMesh())
	{
		if (UMaterialInstanceDynamic* Sky = BlackoutSphere->CreateDynamicMaterialInstance(0))
		{
			Sky->SetTextureParameterValue(TEXT("Image360"), BlackoutTexture);
		}
		// Scales the mesh to a bounding radius of 25 units whatever size the asset has: a mesh of
		// radius 50 gets scale 0.5. The test below keeps an empty mesh from causing a division by
		// zero.
		const double Radius = Mesh->GetBounds().SphereRadius;
		if (Radius > 0.0001)
		{
			BlackoutSphere->SetRelativeScale3D(FVector(25.0 / Radius));
		}
	}
}

void AVornicVRPopupGUIActor::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	// The hand components and the game state can outlive this actor, so a blackout still in force
	// has to be undone here. Both calls do nothing when there was none.
	SetHandsVisibleThroughBlackout(false);
	SetSceneHiddenForBlackout(false);
	Super::EndPlay(EndPlayReason);
}

void AVornicVRPopupGUIActor::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (bPopupShown)
	{
		ParkInFrontOfView(false);
	}
}

// May be called again while a popup is up, to swap the widget or to switch the blackout on or off.
// An unusable widget leaves the current popup as it is.
void AVornicVRPopupGUIActor::ShowPopup(UUserWidget* Widget, bool bBlackout)
{
	using namespace VornicVRPopupLocal;
	if (!IsValid(Widget) || Widget->IsBeingDestroyed())
	{
		return;
	}
	if (PopupWidgetComponent->GetWidget() != Widget)
	{
		// The widget may still sit in the viewport or in another parent, and it has to leave that
		// place before the component hosts it.
		Widget->RemoveFromParent();
		PopupWidgetComponent->SetWidget(Widget);
	}
	Widget->SetVisibility(ESlateVisibility::Visible);
	// Read before the flag is set: only a popup that was not up yet snaps into place, while a
	// repeated call lets it ease along.
	const bool bWasShown = bPopupShown;
	bPopupShown = true;
	if (!bGUIActive)
	{
		ActivateGUI();
	}
	SetActorTickEnabled(true);
	// Placed before it becomes visible, so it does not flash up where the last popup stood.
	ParkInFrontOfView(!bWasShown);
	ShowPanel(PopupWidgetComponent, true);
	if (ScrimWidget)
	{
		ScrimWidget->SetScrimOpacity(bBlackout ? 1.0f : 0.6f);
	}
	ShowPanel(ScrimWidgetComponent, true);
	// The sphere gets no collision, unlike the panels, so pointer traces pass through it to the
	// popup.
	BlackoutSphere->SetVisibility(bBlackout);
	// Both calls run for false too, which ends an earlier blackout when the popup is shown again
	// without one.
	SetHandsVisibleThroughBlackout(bBlackout);
	SetSceneHiddenForBlackout(bBlackout);
}

void AVornicVRPopupGUIActor::HidePopup()
{
	using namespace VornicVRPopupLocal;
	// From here on GetShownWidget returns null and OnGUIHit refuses hits, although the widget
	// stays in the component until the end of this method.
	bPopupShown = false;
	SetActorTickEnabled(false);
	if (bGUIActive)
	{
		DeactivateGUI();
	}
	ShowPanel(PopupWidgetComponent, false);
	ShowPanel(ScrimWidgetComponent, false);
	BlackoutSphere->SetVisibility(false);
	SetHandsVisibleThroughBlackout(false);
	SetSceneHiddenForBlackout(false);
	if (PopupWidgetComponent->GetWidget())
	{
		PopupWidgetComponent->SetWidget(nullptr);
	}
}

// Uses only the yaw of the view, so looking up or down does not drag the popup along. With bSnap
// it jumps to its target, otherwise it eases there once the view has left the dead zone.
void AVornicVRPopupGUIActor::ParkInFrontOfView(bool bSnap)
{
	using namespace VornicVRPopupLocal;
	IVornicCharacterInterface* Character = GetOwningCharacter();
	if (!Character)
	{
		return;
	}
	FVector View;
	FRotator ViewRotation;
	Character->GetView(View, ViewRotation);
	if (BlackoutSphere)
	{
		const AVornicController* Owner = GetOwningController().Get();
		const APlayerCameraManager* Camera = Owner ? Owner->GetPlayerCameraManager() : nullptr;
		// Has to come before the early return of the dead zone: the sphere's radius is only 25
		// units, and the camera would walk out of it while the popup stands still.
		BlackoutSphere->SetWorldLocation(Camera ? Camera->GetCameraLocation() : View);
	}
	// With a view yaw of 90, Dir is the Y axis, the target lies 150 units along it at eye height,
	// and the popup's yaw of 270 turns it back to the viewer.
	const FVector Dir = FRotator(0.0, ViewRotation.Yaw, 0.0).Vector();
	const FVector Target = View + ParkDistance * Dir;
	const FRotator TargetRotation(0.0, ViewRotation.Yaw + 180.0, 0.0);
	if (bSnap)
	{
		PopupWidgetComponent->SetWorldLocationAndRotation(Target, TargetRotation);
	}
	else
	{
		const FVector Current = PopupWidgetComponent->GetComponentLocation();
		FVector Away = Current - View;
		Away.Z = 0.0;
		// A popup straight above or below the eye has no horizontal direction. The zero vector
		// gives a dot product of 0, thus 90 degrees, and the popup moves.
		Away = Away.Size() < 1e-4 ? FVector::ZeroVector : Away.GetSafeNormal();
		// Rounding can push the dot product of two unit vectors slightly past 1, where Acos has no
		// result.
		const double Angle = FMath::RadiansToDegrees(FMath::Acos(FMath::Clamp(FVector::DotProduct(Away, Dir), -1.0, 1.0)));
		// Following ends as soon as the angle is back within the limit, so the popup does not
		// return to the exact centre. The scrim stays where it is as well.
		if (Angle <= FollowAngleDegrees)
		{
			return;
		}
		const UWorld* World = GetWorld();
		// Covers four times the frame time as a share of the remaining way: 0.04 for a frame of 10
		// ms. From 0.25 s upwards the clamp lands on the target instead of overshooting it.
		const double Alpha = FMath::Clamp(4.0 * (World ? World->GetDeltaSeconds() : 0.0), 0.0, 1.0);
		PopupWidgetComponent->SetWorldLocationAndRotation(Current + (Target - Current) * Alpha,
			PopupLerpRotator(PopupWidgetComponent->GetComponentRotation(), TargetRotation, Alpha));
	}
	if (ScrimWidgetComponent)
	{
		ScrimWidgetComponent->SetWorldLocationAndRotation(PopupWidgetComponent->GetComponentLocation() + ScrimBehind * Dir,
			PopupWidgetComponent->GetComponentRotation());
	}
}

// Passing true saves the materials and sort priority of the visible parts under both motion
// controllers and gives them an overlay drawn above the popup; passing false writes the saved
// values back.
void AVornicVRPopupGUIActor::SetHandsVisibleThroughBlackout(bool bVisible)
{
	using namespace VornicVRPopupLocal;
	if (!bVisible)
	{
		for (const TPair<TWeakObjectPtr<UPrimitiveComponent>, FHandMaterialBackup>& Entry : HandMaterialBackups)
		{
			UPrimitiveComponent* Hand = Entry.Key.Get();
			// The component was destroyed during the blackout, so there is nothing to restore.
			if (!Hand)
			{
				continue;
			}
			for (int32 Slot = 0; Slot < Entry.Value.SavedMaterials.Num(); ++Slot)
			{
				Hand->SetMaterial(Slot, Entry.Value.SavedMaterials[Slot]);
			}
			Hand->SetTranslucentSortPriority(Entry.Value.TranslucencySortPriority);
		}
		// An empty map is also what lets the next blackout apply the overlay again.
		HandMaterialBackups.Empty();
		HandMaterialBackupRoot.Empty();
		return;
	}
	// Applied once: a second call must not back the overlay up as a hand material.
	const AVornicVRCharacter* VRCharacter = dynamic_cast<const AVornicVRCharacter*>(GetOwningCharacter());
	if (HandMaterialBackups.Num() > 0 || !VRCharacter || !HandOverlayMaterialParent)
	{
		return;
	}
	// Made at the first blackout and reused afterwards. If that fails, the hands have not been
	// touched yet.
	if (!HandOverlayMaterial)
	{
		HandOverlayMaterial = UMaterialInstanceDynamic::Create(HandOverlayMaterialParent, this);
		if (!HandOverlayMaterial)
		{
			return;
		}
		HandOverlayMaterial->SetVectorParameterValue(TEXT("Color"), FLinearColor(0.8f, 0.8f, 0.85f, 1.0f));
	}
	for (USceneComponent* Controller : {VRCharacter->LeftMotionControllerComp, VRCharacter->RightMotionControllerComp})
	{
		if (!Controller)
		{
			continue;
		}
		TArray<USceneComponent*> Descendants;
		Controller->GetChildrenComponents(true, Descendants);
		for (USceneComponent* Child : Descendants)
		{
			UPrimitiveComponent* Hand = Cast<UPrimitiveComponent>(Child);
			// Spline meshes and widget panels keep their own look. A part that is invisible now is
			// skipped too, and stays unchanged if it appears after other parts have been saved.
			if (!Hand || !Hand->IsVisible() || Hand->IsA<USplineMeshComponent>() || Hand->IsA<UWidgetComponent>() || Hand->GetNumMaterials() < 1)
			{
				continue;
			}
			// The reference points into the map and may dangle after the next Add, so each pass
			// finishes with it first.
			FHandMaterialBackup& Backup = HandMaterialBackups.Add(Hand);
			Backup.TranslucencySortPriority = Hand->TranslucencySortPriority;
			for (int32 Slot = 0; Slot < Hand->GetNumMaterials(); ++Slot)
			{
				UMaterialInterface* Saved = Hand->GetMaterial(Slot);
				Backup.SavedMaterials.Add(Saved);
				HandMaterialBackupRoot.Add(Saved);
				Hand->SetMaterial(Slot, HandOverlayMaterial);
			}
			Hand->SetTranslucentSortPriority(HandSortPriority);
		}
	}
}

// bSceneHiddenForBlackout records that this actor did the hiding, and only then does it show the
// scene again.
void AVornicVRPopupGUIActor::SetSceneHiddenForBlackout(bool bHidden)
{
	UWorld* World = GetWorld();
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (!GameState)
	{
		return;
	}
	if (bHidden)
	{
		// A scene someone else hid stays theirs: it is not marked, so closing does not show it.
		if (!bSceneHiddenForBlackout && AVornicViewerGameState::GetRenderState() == EVornicSceneRenderState::Normal)
		{
			GameState->SetRenderStateVisibility(false);
			bSceneHiddenForBlackout = true;
		}
		return;
	}
	if (bSceneHiddenForBlackout)
	{
		bSceneHiddenForBlackout = false;
		// If the state has changed since the blackout began, the newer state is kept. The flag is
		// cleared either way.
		if (AVornicViewerGameState::GetRenderState() == EVornicSceneRenderState::Ghost)
		{
			GameState->SetRenderStateVisibility(true);
		}
	}
}

UUserWidget* AVornicVRPopupGUIActor::GetShownWidget() const
{
	return bPopupShown ? PopupWidgetComponent->GetWidget() : nullptr;
}

bool AVornicVRPopupGUIActor::IsBlackedOut() const
{
	return bPopupShown && BlackoutSphere->IsVisible();
}

float AVornicVRPopupGUIActor::GetScrimOpacity() const
{
	return bPopupShown && ScrimWidget ? ScrimWidget->GetScrimOpacity() : 0.f;
}

// Returns true to claim the hit. A hit on the popup counts only with a widget under it.
bool AVornicVRPopupGUIActor::OnGUIHit(const FHitResult& Hit, int32 InteractionID)
{
	if (!bPopupShown)
	{
		return false;
	}
	UPrimitiveComponent* Component = Hit.GetComponent();
	if (Component != PopupWidgetComponent && Component != ScrimWidgetComponent)
	{
		return false;
	}
	if (Component == PopupWidgetComponent)
	{
		FWidgetPath Path;
		TraceWidgetPath(Hit, PopupWidgetComponent, Path);
		if (!IsValidHitOnWidget(Path))
		{
			return false;
		}
	}
	// The scrim needs no widget under the laser: it swallows hits around the popup.
	UWidgetInteractionComponent* Pointer = GetPointerInteraction(InteractionID);
	if (!Pointer)
	{
		return false;
	}
	Pointer->SetCustomHitResult(Hit);
	// Replaces the earlier entry for this ID, so a pointer that slides from the popup to the scrim
	// no longer presses the popup.
	HitComponents.Add(InteractionID, Component);
	return true;
}

// Clicks go through only while the last recorded hit is the popup; on the scrim they are swallowed
// without effect.
void AVornicVRPopupGUIActor::PressOnPopup(int32 InteractionID, bool bPress)
{
	const TWeakObjectPtr<UPrimitiveComponent>* Recorded = HitComponents.Find(InteractionID);
	if (!Recorded || Recorded->Get() != PopupWidgetComponent)
	{
		return;
	}
	if (UWidgetInteractionComponent* Pointer = GetPointerInteraction(InteractionID))
	{
		if (bPress)
		{
			Pointer->PressPointerKey(EKeys::LeftMouseButton);
		}
		else
		{
			Pointer->ReleasePointerKey(EKeys::LeftMouseButton);
		}
	}
}

void AVornicVRPopupGUIActor::OnPress(int32 InteractionID)
{
	PressOnPopup(InteractionID, true);
}

void AVornicVRPopupGUIActor::OnRelease(int32 InteractionID)
{
	PressOnPopup(InteractionID, false);
}

void AVornicVRPopupGUIActor::EndGUIHit(int32 InteractionID)
{
	const TWeakObjectPtr<UPrimitiveComponent>* Recorded = HitComponents.Find(InteractionID);
	if (Recorded && Recorded->Get() == PopupWidgetComponent)
	{
		if (UWidgetInteractionComponent* Pointer = GetPointerInteraction(InteractionID))
		{
			// An empty hit takes the pointer off the widget, so that it does not stay hovered
			// after the laser has left.
			Pointer->SetCustomHitResult(FHitResult());
		}
	}
	HitComponents.Remove(InteractionID);
}
