// The desktop character's beam as the others see it, the hand's look and the throttled transforms
// of the hand and its grab sphere, and walking on ladders.
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicLocalPlayer.h"
#include "Characters/VornicPointerBeam.h"
#include "VornicTrueColorUI.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicPlayerState.h"
#include "CollisionQueryParams.h"
#include "Components/ArrowComponent.h"
#include "Components/SkeletalMeshComponent.h"
#include "Components/SplineMeshComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicHardwareManager.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialInterface.h"
#include "VornicSentWithinWorld.h"

namespace
{
	// DrawBeamAtTarget multiplies its Scale by this too, so UpdateBeam's range of 0.01 to 1
	// reaches the end point as 0.0005 to 0.05.
	constexpr double EndPointScale = 0.05;
	constexpr int32 BeamSortPriority = 101;
}

// Has to run inside the constructor, since CreateDefaultSubobject is not allowed outside object
// construction.
void AVornicDesktopCharacter::ConstructBeam()
{
	BeamStaticMesh = LoadObject<UStaticMesh>(nullptr, TEXT("StaticMesh'/Game/VRContent/VirtualReality/Meshes/BeamMesh.BeamMesh'"));
	SphereStaticMesh = LoadObject<UStaticMesh>(nullptr, TEXT("StaticMesh'/Engine/BasicShapes/Sphere.Sphere'"));
	UMaterialInterface* BeamMat = LoadObject<UMaterialInterface>(nullptr, TEXT("Material'/Game/VRContent/VirtualReality/Materials/M_BeamMat.M_BeamMat'"));

	BeamSpline = CreateDefaultSubobject<USplineMeshComponent>(TEXT("BeamSpline"));
	BeamSpline->SetStaticMesh(BeamStaticMesh);
	BeamSpline->SetMobility(EComponentMobility::Movable);
	BeamSpline->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	BeamSpline->SetTranslucentSortPriority(BeamSortPriority);
	BeamSpline->SetOwnerNoSee(true);
	BeamEndPoint = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("BeanEndPoint"));
	BeamEndPoint->SetStaticMesh(SphereStaticMesh);
	BeamEndPoint->SetWorldScale3D(FVector(EndPointScale));
	BeamEndPoint->SetCollisionEnabled(ECollisionEnabled::NoCollision);
	BeamEndPoint->SetTranslucentSortPriority(BeamSortPriority);
	// If the material does not load, both parts keep the materials of their meshes.
	if (BeamMat)
	{
		BeamSpline->SetMaterial(0, BeamMat);
		BeamEndPoint->SetMaterial(0, BeamMat);
	}
	// Drawn over in-world panels.
	FVornicTrueColorUI::MarkAsOverlay(BeamSpline);
	FVornicTrueColorUI::MarkAsOverlay(BeamEndPoint);
}

void AVornicDesktopCharacter::BeginPlay()
{
	Super::BeginPlay();
	// One dynamic instance is shared by the spline and its end point, so a single parameter write
	// in SetBeamColor recolours both. Until it exists, SetBeamColor returns without sending
	// anything.
	if (!BeamMaterial && BeamSpline)
	{
		BeamMaterial = UMaterialInstanceDynamic::Create(BeamSpline->GetMaterial(0), this);
		if (BeamMaterial)
		{
			BeamSpline->SetMaterial(0, BeamMaterial);
			BeamEndPoint->SetMaterial(0, BeamMaterial);
		}
	}
	if (MeshHand)
	{
		// A dynamic instance of its own lets SetHandOpacity fade this character's hand without
		// touching others that use the same material.
		HandMaterial = MeshHand->CreateDynamicMaterialInstance(0, MeshHand->GetMaterial(0));
	}
	// The scene's renderer methods follow the graphics level on the machines that draw.
	UWorld* World = GetWorld();
	FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
	// Dedicated and listen servers skip this block. Level 3 gives illumination 1, anti-aliasing 4
	// and reflection 1, the same values the director camera sets by console command; any other
	// level gives 0, 2 and 2.
	if (World && Hardware && (World->GetNetMode() == NM_Standalone || World->GetNetMode() == NM_Client))
	{
		FSceneGraphicsSettings Settings;
		const bool bHigh = FVornicHardwareManager::GetGraphicsSettings() == 3;
		Settings.DynamicGlobalIlluminationMethod = bHigh ? 1 : 0;
		Settings.AntiAliasingMethod = bHigh ? 4 : 2;
		Settings.ReflectionMethod = bHigh ? 1 : 2;
		Hardware->UpdateSceneGraphicsSettings(Settings, VornicLocalPlayer::GetController(World));
	}
	// A character with no controller on this machine, such as another user's on a client, binds
	// nothing here.
	if (AVornicController* Player = Cast<AVornicController>(GetController()))
	{
		BindPermissionEvent(Player);
	}
}

// The hand's look ----------------------------------------------------------------------------------

void AVornicDesktopCharacter::SetHandOpacity(float Opacity)
{
	if (HandMaterial)
	{
		HandMaterial->SetScalarParameterValue(TEXT("Opacity"), Opacity);
	}
}

// Without a dynamic material the hand counts as fully opaque.
float AVornicDesktopCharacter::GetHandOpacity() const
{
	return HandMaterial ? HandMaterial->K2_GetScalarParameterValue(TEXT("Opacity")) : 1.0f;
}

// Transforms of the hand and its sphere ------------------------------------------------------------

void AVornicDesktopCharacter::SendTransformIfChanged(const USceneComponent* Component, float& LastTime, FTransform& LastSent, bool bGrab)
{
	const UWorld* World = GetWorld();
	if (!Component || !World)
	{
		return;
	}
	const float Now = float(World->GetTimeSeconds());
	// LastTime belongs to the caller's stream, so the hand and the sphere are throttled apart from
	// each other. It moves on only with a real send: after a still period the first change goes
	// out at once.
	if (Now - LastTime <= TransformSendInterval)
	{
		return;
	}
	const FTransform Current = Component->GetRelativeTransform();
	// The comparison is with the last transform sent, not with the previous call's. A drift of
	// 0.00004 per call therefore adds up and is sent once it reaches 0.00012, past the tolerance
	// of 0.0001.
	if (Current.Equals(LastSent, 0.0001))
	{
		return;
	}
	LastSent = Current;
	LastTime = Now;
	if (bGrab)
	{
		++GrabTransformSends;
		Server_SendGrabTransform(Current);
	}
	else
	{
		++HandTransformSends;
		Server_SendHandTransform(Current);
	}
}

// Returning false makes the engine drop the sending client's connection, so this may reject only
// what a well-behaved client cannot send.
bool AVornicDesktopCharacter::Server_SendGrabTransform_Validate(FTransform NewTransform)
{
	return IsValidSentTransform(NewTransform);
}

void AVornicDesktopCharacter::Server_SendGrabTransform_Implementation(FTransform NewTransform)
{
	if (!IsValidSentTransform(NewTransform))
	{
		return;
	}
	// Adjusted before both uses below, so the server's component and the replicated value hold the
	// same transform.
	NewTransform = VornicSentWithinWorld::Held(*this, NewTransform);
	// On a host's own character the sphere is already where the local input put it. Only the
	// replicated value is updated then.
	if (GrabComponent && !IsLocallyControlled())
	{
		GrabComponent->SetRelativeTransform(NewTransform);
	}
	// Clients pick this up in OnRep_ServerGrabTransform. The engine does not call a C++ notify on
	// the server, which is why the server moved its component itself above.
	ServerGrabTransform = NewTransform;
}

void AVornicDesktopCharacter::OnRep_ServerGrabTransform()
{
	if (GrabComponent)
	{
		GrabComponent->SetRelativeTransform(ServerGrabTransform);
	}
}

bool AVornicDesktopCharacter::Server_ToggleHand_Validate(bool /*bVal*/)
{
	return true;
}

void AVornicDesktopCharacter::Server_ToggleHand_Implementation(bool bVal)
{
	// ToggleHandShown flips the state, so the comparison keeps a repeated message with the same
	// value from turning the hand back.
	if (MeshHand && MeshHand->IsVisible() != bVal)
	{
		ToggleHandShown();
	}
}

// The beam -----------------------------------------------------------------------------------------

FHitResult AVornicDesktopCharacter::CreateInteractionBeam() const
{
	FHitResult Hit;
	Hit.Distance = 1.0f;
	Hit.FaceIndex = -1;
	UWorld* World = GetWorld();
	if (!World || !CameraComponent)
	{
		return Hit;
	}
	const FVector Start = CameraComponent->GetComponentLocation();
	const FVector End = Start + CameraComponent->GetForwardVector() * BeamLength;
	// Passing this character as the ignored actor keeps a trace that starts at the camera from
	// ending on the character's own body.
	FCollisionQueryParams Query(FName(TEXT("DesktopBeam")), false, this);
	Query.AddIgnoredComponent(MeshHand);
	Query.AddIgnoredComponent(GrabComponent);
	// The trace writes into Hit even when it finds nothing, so the defaults set above are restored
	// for a miss.
	if (!World->LineTraceSingleByChannel(Hit, Start, End, ECC_Visibility, Query))
	{
		Hit.Distance = 1.0f;
		Hit.FaceIndex = -1;
	}
	return Hit;
}

void AVornicDesktopCharacter::DrawBeamAtTarget(FVector Target, float Scale)
{
	if (!BeamSpline || !ArcDirection || !BeamEndPoint)
	{
		return;
	}
	VornicPointerBeam::Draw(BeamSpline, BeamEndPoint, ArcDirection->GetComponentLocation(), Target, Scale * EndPointScale);
}

void AVornicDesktopCharacter::UpdateBeam()
{
	if (!BeamSpline || !ArcDirection)
	{
		return;
	}
	// The arrow is the beam's starting point. It is set in world space, 50 units above the actor's
	// location, so an actor at height 100 has its beam start at 150 whichever way it is turned.
	if (BeamSpline->IsVisible())
	{
		ArcDirection->SetWorldLocation(GetActorLocation() + FVector(0.0, 0.0, 50.0));
	}
	const bool bHolding = InteractionHandler && InteractionHandler->IsGrabbing(0);
	if (bBeamWanted && IsInteractionLaserBeamVisible() && !HandShown() && !bHolding)
	{
		const FHitResult Hit = CreateInteractionBeam();
		// With nothing in reach there is no redraw: the spline, the end point and bBeamHitTarget
		// keep their last state.
		if (!Hit.bBlockingHit)
		{
			return;
		}
		bBeamHitTarget = !Hit.bStartPenetrating;
		if (bBeamHitTarget)
		{
			// The end point shrinks for near targets: a hit at 40 units gives 0.4, while 250 units
			// gives 2.5 and is clamped to 1.
			DrawBeamAtTarget(Hit.Location, FMath::Clamp(Hit.Distance / 100.0f, 0.01f, 1.0f));
		}
		else
		{
			// Starting inside geometry: straight ahead of the arrow.
			DrawBeamAtTarget(ArcDirection->GetComponentLocation() + ArcDirection->GetForwardVector() * 1000.0, Hit.Distance);
		}
	}
	else if (HandShown() && bBeamWanted && IsInteractionLaserBeamVisible())
	{
		// ShowBeam clears bBeamWanted, so this branch runs once after the hand appears and not on
		// each update. On the owner it also sends the beam's end to the others.
		ShowBeam(false, true);
	}
}

void AVornicDesktopCharacter::ShowBeam(bool bShow, bool bShowEndPoint)
{
	bBeamWanted = bShow && IsInteractionLaserBeamVisible();
	if (IsLocallyControlled())
	{
		// The owner never sees its own beam; the others draw it while pointing without the hand.
		// What they should see is sent whenever it changes. Tied to the dot cursor's flag instead,
		// which follows the pointer's indicator, a beam over a target would not reach them and a
		// release over nothing would not be sent, leaving the beam drawn there.
		const bool bForOthers = bBeamWanted && !HandShown() && !(InteractionHandler && InteractionHandler->IsGrabbing(0));
		if (bForOthers != bBeamShownToOthers)
		{
			bBeamShownToOthers = bForOthers;
			Server_ShowBeam(bForOthers);
		}
		return;
	}
	// Reached only for characters controlled elsewhere, normally through Multicast_ShowBeam.
	// UpdateBeam then shapes the spline made visible here.
	if (BeamSpline && BeamSpline->IsVisible() != bBeamWanted)
	{
		BeamSpline->SetVisibility(bBeamWanted, true);
	}
	if (BeamEndPoint)
	{
		// The end point needs both flags, so it cannot stay behind once the beam is hidden.
		BeamEndPoint->SetVisibility(bBeamWanted && bShowEndPoint, true);
	}
}

bool AVornicDesktopCharacter::Server_ShowBeam_Validate(bool /*bShow*/)
{
	return true;
}

void AVornicDesktopCharacter::Server_ShowBeam_Implementation(bool bShow)
{
	// The owner's request goes to the server, and from there to every machine that has this
	// character.
	Multicast_ShowBeam(bShow);
}

void AVornicDesktopCharacter::Multicast_ShowBeam_Implementation(bool bShow)
{
	// The owner must skip this. Its bBeamShownToOthers holds the value it sent last; an older
	// message arriving late would overwrite that, and the next change could look as if it had
	// already been sent.
	if (!IsLocallyControlled())
	{
		bBeamShownToOthers = bShow;
		ShowBeam(bShow, true);
	}
}

void AVornicDesktopCharacter::SetBeamColor(FLinearColor Color)
{
	if (!BeamMaterial)
	{
		return;
	}
	BeamMaterial->SetVectorParameterValue(TEXT("Color"), Color);
	// Only the owner forwards the colour. The multicast writes the material directly instead of
	// calling this method, so the message does not go round again.
	if (IsLocallyControlled())
	{
		Server_SetBeamColor(Color);
	}
}

bool AVornicDesktopCharacter::Server_SetBeamColor_Validate(FLinearColor Color)
{
	// A colour of finite, non-negative channels (brighter than white is one).
	for (const float Channel : {Color.R, Color.G, Color.B, Color.A})
	{
		if (!FMath::IsFinite(Channel) || Channel < 0.0f)
		{
			return false;
		}
	}
	return true;
}

void AVornicDesktopCharacter::Server_SetBeamColor_Implementation(FLinearColor Color)
{
	Multicast_SetBeamColor(Color);
}

void AVornicDesktopCharacter::Multicast_SetBeamColor_Implementation(FLinearColor Color)
{
	if (!IsLocallyControlled() && BeamMaterial)
	{
		BeamMaterial->SetVectorParameterValue(TEXT("Color"), Color);
	}
}

// Ladders ------------------------------------------------------------------------------------------

void AVornicDesktopCharacter::MoveCharacterForward(float Value)
{
	if (!bOnLadder)
	{
		Super::MoveCharacterForward(Value);
		return;
	}
	const FVector Up = GetRootComponent() ? GetActorUpVector() : FVector::UpVector;
	FVector Direction = Up;
	if (bLadderForward && CameraComponent)
	{
		// At the top: looking steeply down still climbs, otherwise the user steps along the view.
		const double Pitch = CameraComponent->GetComponentRotation().Pitch;
		// Both limits are exclusive. A pitch of -45 climbs along the up vector; -10, or exactly
		// -30, moves along the view. A negative Value reverses either direction, which is how the
		// user climbs down.
		Direction = (Pitch > -90.0 && Pitch < -30.0) ? Up : CameraComponent->GetForwardVector();
	}
	AddMovementInput(Direction, Value);
}

void AVornicDesktopCharacter::StopCharacter()
{
	if (!bOnLadder)
	{
		return;
	}
	// Movement is simulated on the client and on the server, so both have to stop; otherwise the
	// server would go on with the old velocity and correct the client. On the server HasAuthority
	// is true, so the call from Server_StopCharacter_Implementation sends nothing further.
	if (!HasAuthority())
	{
		Server_StopCharacter();
	}
	if (bOnLadder && GetCharacterMovement())
	{
		GetCharacterMovement()->StopMovementImmediately();
	}
}

void AVornicDesktopCharacter::Server_StopCharacter_Implementation()
{
	StopCharacter();
}
