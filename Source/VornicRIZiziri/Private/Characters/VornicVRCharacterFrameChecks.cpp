// The VR character's per-frame checks on the owning machine: the controller profile (HTC wands get
// the Vive pawn), the mixed-reality tracking record, and the preview picture's fade.
#include "Characters/VornicVRCharacter.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicVRViveCharacter.h"
#include "CollisionQueryParams.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/World.h"
#include "HAL/PlatformTime.h"
#include "HeadMountedDisplayFunctionLibrary.h"
#include "IXRTrackingSystem.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Tools/VornicPreviewLinesActor.h"
#include "TimerManager.h"

namespace
{
	constexpr double ControllerProfileCheckInterval = 1.0;
	constexpr double MRTrackingCheckInterval = 2.0;
	constexpr double MRFloorProbeLength = 400.0;
	constexpr float PreviewFadeRate = 3.0f;
	// The profile is matched as a case-insensitive substring, so a longer path that contains this
	// text counts as well.
	const TCHAR* const ViveWandsProfile = TEXT("htc/vive_controller");
}

// Static, so it outlives the pawn that sets it. The pawn spawned by the re-entry sees it as true
// and does not ask for another one.
bool AVornicVRCharacter::bReenteredVRForViveWands = false;

// Controller profile --------------------------------------------------------------------------------------

FString AVornicVRCharacter::GetLocalInteractionProfile()
{
	IXRTrackingSystem* XR = GetEngineXRSystem().Get();
	if (!XR)
	{
		return FString();
	}
	FString Profile;
	XR->GetCurrentInteractionProfile(EControllerHand::Right, Profile);
	// The left hand is asked only when the right reports nothing, for example when just the left
	// controller is switched on. If both are silent the caller gets an empty string.
	if (Profile.IsEmpty())
	{
		XR->GetCurrentInteractionProfile(EControllerHand::Left, Profile);
	}
	return Profile;
}

// Polls until one of the controllers names its profile, then decides once for this pawn whether to
// enter VR again.
void AVornicVRCharacter::TickControllerProfileLog()
{
	IXRTrackingSystem* XR = GetEngineXRSystem().Get();
	if (bControllerProfileChecked || !XR)
	{
		return;
	}
	// Platform time keeps running when the game is paused or its time is dilated.
	const double Now = FPlatformTime::Seconds();
	if (Now < NextControllerProfileCheck)
	{
		return;
	}
	// Set before the query, so an empty answer also waits the full interval: a check at 10.2 s
	// allows the next one at 11.2 s.
	NextControllerProfileCheck = Now + ControllerProfileCheckInterval;
	FString Right;
	FString Left;
	XR->GetCurrentInteractionProfile(EControllerHand::Right, Right);
	XR->GetCurrentInteractionProfile(EControllerHand::Left, Left);
	if (Right.IsEmpty() && Left.IsEmpty())
	{
		return;
	}
	// Set before the decision below, so this pawn stops polling whichever way it goes.
	bControllerProfileChecked = true;
	const bool bViveWands = Right.Contains(ViveWandsProfile, ESearchCase::IgnoreCase) || Left.Contains(ViveWandsProfile, ESearchCase::IgnoreCase);
	UWorld* World = GetWorld();
	AVornicController* Controller = GetSimController();
	if (!bViveWands || IsA<AVornicVRViveCharacter>() || bReenteredVRForViveWands || !World || World->GetNetMode() == NM_Client || !Controller
		|| Controller->GetViewerMode() != ENavigationMode::eVR)
	{
		return;
	}
	bReenteredVRForViveWands = true;
	// The pose is copied now, because the lambda runs a tick later and does not hold on to this
	// pawn.
	const USceneComponent* Root = GetRootComponent();
	const FVector Location = Root ? Root->GetComponentLocation() : GetActorLocation();
	const FQuat Rotation = Root ? Root->GetComponentQuat() : GetActorQuat();
	// The controller spawns the pawn again, chosen for the controllers it now sees.
	TWeakObjectPtr<AVornicController> WeakController(Controller);
	// Waiting for the next tick keeps the pawn from being replaced while its own check is still on
	// the call stack. The weak pointer covers a controller destroyed in between.
	World->GetTimerManager().SetTimerForNextTick(FTimerDelegate::CreateLambda([WeakController, Location, Rotation] {
		if (AVornicController* Self = WeakController.Get(); IsValid(Self))
		{
			Self->SetNavigationType(ENavigationMode::eVR, Location, Rotation);
		}
	}));
}

// Mixed-reality tracking record ---------------------------------------------------------------------------

void AVornicVRCharacter::TickMRTrackingCheck()
{
	const AVornicController* Controller = GetSimController();
	UWorld* World = GetWorld();
	if (!World || !Controller || !Controller->GetMultiPlayerNavMRModeOption())
	{
		return;
	}
	// World time stands still while the game is paused, and so does this check.
	const double Now = World->GetTimeSeconds();
	if (Now < NextMRTrackingCheck)
	{
		return;
	}
	NextMRTrackingCheck = Now + MRTrackingCheckInterval;
	FMRTrackingRecord Record;
	Record.Time = Now;
	GetHeadsetPose(Record.HMDRotation, Record.HMDPosition);
	Record.CameraLocation = CameraComponent->GetComponentLocation();
	Record.OriginTransform = OriginComponent->GetComponentTransform();
	// The trace uses simple collision and ignores this actor, so the user's own body is not taken
	// for the floor.
	FCollisionQueryParams Params(FName(TEXT("VornicMRFloorCheck")), false, this);
	FHitResult Hit;
	// The probe goes straight down from the camera: from a height of 170 it ends at -230.
	Record.bFloorHit = World->LineTraceSingleByChannel(Hit, Record.CameraLocation, Record.CameraLocation - FVector(0.0, 0.0, MRFloorProbeLength), ECC_Visibility, Params);
	// A miss stores the zero vector, which is also a possible floor point, so readers must test
	// bFloorHit first.
	Record.FloorLocation = Record.bFloorHit ? FVector(Hit.ImpactPoint) : FVector::ZeroVector;
	MRTrackingRecord = Record;
}

// Preview picture ---------------------------------------------------------------------------------------

void AVornicVRCharacter::ShowPreviewTexture(FVector Location, UTexture* Texture)
{
	if (!PreviewPlane || Location.ContainsNaN())
	{
		return;
	}
	// After the first call the slot already holds the dynamic material, which is then reused.
	UMaterialInstanceDynamic* Material = Cast<UMaterialInstanceDynamic>(PreviewPlane->GetMaterial(0));
	if (!Material)
	{
		Material = UMaterialInstanceDynamic::Create(PreviewPlane->GetMaterial(0), this);
		PreviewPlane->SetMaterial(0, Material);
	}
	const FVector Direction = Location - CameraComponent->GetComponentLocation();
	const double Distance = Direction.Size();
	const FRotator Facing = Direction.Rotation();
	PreviewPlane->SetVisibility(true);
	// The plane is turned a quarter round, so the view's pitch goes into the roll. A picture
	// straight ahead along +X gets yaw 90 and roll 90.
	PreviewPlane->SetWorldRotation(FRotator(0.0, Facing.Yaw + 90.0, Facing.Pitch + 90.0));
	// The right vector must be read after the rotation is set. The shift is 0.19 of the distance,
	// 38 units at 200.
	PreviewPlane->SetWorldLocation(Location + PreviewPlane->GetRightVector() * (-5.0 * 0.038 * Distance));
	// Scale grows with distance, so the picture looks equally large near and far. At 200 units it
	// is 0.0928, 0.0464 and 0.116.
	PreviewPlane->SetWorldScale3D(FVector(Distance * 0.8 * 0.00058, Distance * 0.4 * 0.00058, Distance * 0.00058));
	if (Material)
	{
		Material->SetTextureParameterValue(TEXT("DiffuseTexture"), Texture);
		Material->SetScalarParameterValue(TEXT("Opacity"), 0.0f);
	}
	bPreviewFading = true;
	if (IsValid(LinesActor))
	{
		LinesActor->SetLinesScale(FVector2D(20.0, 20.0));
		LinesActor->SetLinesTargetA(Location, FVector::ZeroVector);
		LinesActor->SetLinesTargetB(PreviewPlane, FVector(Distance * 17.0 * 0.013, Distance * 7.0 * 0.013, 0.0));
		LinesActor->SetLinesFlipAxis(FVector(-1.0, 1.0, 1.0));
	}
}

// The material's own Opacity holds the progress, so no counter is kept. At 3 per second a step of
// 0.02 s adds 0.06, and the fade lasts about a third of a second.
void AVornicVRCharacter::PlayPreviewTextureFade(float DeltaSeconds)
{
	UMaterialInstanceDynamic* Material = PreviewPlane ? Cast<UMaterialInstanceDynamic>(PreviewPlane->GetMaterial(0)) : nullptr;
	if (!bPreviewFading || !Material || !FMath::IsFinite(DeltaSeconds))
	{
		return;
	}
	float Opacity = 0.0f;
	Material->GetScalarParameterValue(TEXT("Opacity"), Opacity);
	Opacity += PreviewFadeRate * DeltaSeconds;
	if (Opacity > 1.0f)
	{
		// The lines appear only once the picture is fully opaque.
		bPreviewFading = false;
		if (IsValid(LinesActor))
		{
			LinesActor->ShowLines(true);
		}
		Opacity = 1.0f;
	}
	Material->SetScalarParameterValue(TEXT("Opacity"), Opacity);
}

void AVornicVRCharacter::HidePreviewTexture()
{
	if (PreviewPlane)
	{
		PreviewPlane->SetVisibility(false);
	}
	if (IsValid(LinesActor))
	{
		LinesActor->ShowLines(false);
	}
	// Without this a fade still under way would turn the lines on again after the picture is
	// hidden.
	bPreviewFading = false;
}
