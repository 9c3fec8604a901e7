// Where the user's pointer meets the scene (screen hit tests) and where the user stands: placing the
// pawn at eye positions as each navigation mode's pawn needs, teleports and the standing location.
#include "Characters/VornicController.h"

#include "Camera/CameraComponent.h"
#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicMechanicalCharacter.h"
#include "Characters/VornicVRCharacter.h"
#include "Characters/VornicVRDeviceCharacters.h"
#include "Characters/VornicVRFPSCharacter.h"
#include "Characters/VornicVRMobileCharacter.h"
#include "Characters/VornicVROculusMobileCharacter.h"
#include "Components/CapsuleComponent.h"
#include "Engine/World.h"
#include "GameFramework/CharacterMovementComponent.h"
#include "GameFramework/HUD.h"
#include "GameFramework/Pawn.h"
#include "GUI/VornicGUIActor.h"
#include "SceneNodes/VornicTransformNode.h"

namespace
{
	// False for no pawn and for a pawn that is not an ACharacter, since the casts pass null along.
	// Callers can hand over GetPawn() unchecked.
	bool IsFlyingCharacter(const APawn* Pawn)
	{
		const ACharacter* Character = Cast<const ACharacter>(Pawn);
		const UCharacterMovementComponent* Movement = Character ? Character->GetCharacterMovement() : nullptr;
		return Movement && Movement->MovementMode == MOVE_Flying;
	}

	// An actor can still pass IsValid while its destruction is under way, so both are asked. Null
	// gives false, which lets attach and detach pass failed casts straight in.
	bool IsLivePlaced(const AActor* Actor) { return IsValid(Actor) && !Actor->IsActorBeingDestroyed(); }
}

// The distance from the placed point up to the eye, in engine units. SetPawnPositionAndDirection
// subtracts it and SetUserStandingLocation adds it, so both must read the same value for the two
// to cancel. An eye at Z 250 puts the pawn at 160 in eDesktop, at 250 in eMechanical and at 70 in
// the modes left to the default.
double AVornicController::GetEyeHeightOffset(ENavigationMode Mode)
{
	switch (Mode)
	{
	case ENavigationMode::eDesktop:
	case ENavigationMode::eVRFPS:
	case ENavigationMode::eMobile:
		return 90.0;
	case ENavigationMode::eMechanical:
	case ENavigationMode::eARMech:
	case ENavigationMode::e360:
		return 0.0;
	default:
		return 180.0;
	}
}

// Teleports, standing moves and detaching all end here. EyeLocation is in engine space and is
// lowered by the mode's eye height first. The mode picks the branch and the cast then checks the
// pawn: if the two disagree, as when the mode is eVR but the pawn is of another class, nothing
// moves and no error is raised. Only the default branch accepts any pawn.
void AVornicController::SetPawnPositionAndDirection(FVector EyeLocation, FRotator View)
{
	APawn* MyPawn = GetPawn();
	if (!MyPawn)
	{
		return;
	}
	const FVector Location = EyeLocation - FVector(0.0, 0.0, GetEyeHeightOffset(NavigationMode));
	switch (NavigationMode)
	{
	case ENavigationMode::eDesktop:
	case ENavigationMode::eVRFPS:
	case ENavigationMode::eMobile:
		// The first-person headset pawn is placed as a desktop pawn too: it is the pawn of eVRFPS,
		// whose placements would all be dropped otherwise.
		if (AVornicCommonCharacter* Desktop = Cast<AVornicDesktopCharacter>(MyPawn) ? Cast<AVornicCommonCharacter>(MyPawn) : Cast<AVornicVRFPSCharacter>(MyPawn))
		{
			Desktop->SetActorLocation(Location);
			if (USceneComponent* Root = Desktop->GetRootComponent())
			{
				// The body turns by yaw alone and stays upright. The full view, pitch included,
				// goes to SetCharacterView.
				Root->SetWorldRotation(FRotator(0.0, View.Yaw, 0.0));
			}
			Desktop->SetCharacterView(View);
		}
		break;
	case ENavigationMode::eMechanical:
	case ENavigationMode::eARMech:
		if (AVornicMechanicalCharacter* Mechanical = Cast<AVornicMechanicalCharacter>(MyPawn))
		{
			// The orbit keeps its distance.
			const float Distance = static_cast<float>(FVector::Dist(Mechanical->OrbitTarget, Mechanical->GetActorLocation()));
			// The location becomes the orbit's target here, not the pawn's own place. The distance
			// has to be measured before this call, while OrbitTarget is still the old one.
			Mechanical->SetTarget(Location, Distance, false);
		}
		break;
	case ENavigationMode::eVR:
		// The headset pawns recentre themselves (and their owner's machine) on the new spot.
		if (AVornicVRCharacter* VR = Cast<AVornicVRCharacter>(MyPawn))
		{
			VR->SetPositionAndView(Location, View);
		}
		break;
	case ENavigationMode::eVROculusMobile:
		if (AVornicVROculusMobileCharacter* Standalone = Cast<AVornicVROculusMobileCharacter>(MyPawn))
		{
			Standalone->SetPositionAndView(Location, View);
		}
		break;
	case ENavigationMode::eVRMobile:
		if (AVornicVRMobileCharacter* Mobile = Cast<AVornicVRMobileCharacter>(MyPawn))
		{
			Mobile->SetActorLocation(Location);
			Mobile->SetCharacterView(View);
		}
		break;
	// In this mode the pawn is left where it is, whatever location and view are asked for.
	case ENavigationMode::e360:
		break;
	default:
		// These pawns face their controller's rotation every frame, which would undo the view
		// set on the actor alone: the controller gets it too.
		MyPawn->SetActorLocation(Location);
		MyPawn->SetActorRotation(View);
		SetControlRotation(View);
		break;
	}
}

// Moves the eye and keeps the current view direction. The root's rotation is only the starting
// value: a pawn with the character interface overwrites it with its own view, which can differ
// from the root, as on a desktop pawn whose root is given only the yaw.
void AVornicController::SetPawnPosition(FVector EyeLocation)
{
	APawn* MyPawn = GetPawn();
	if (!MyPawn)
	{
		return;
	}
	FRotator View = MyPawn->GetRootComponent() ? MyPawn->GetRootComponent()->GetComponentRotation() : FRotator::ZeroRotator;
	if (const IVornicCharacterInterface* Character = Cast<const IVornicCharacterInterface>(MyPawn))
	{
		FVector Unused;
		Character->GetView(Unused, View);
	}
	SetPawnPositionAndDirection(EyeLocation, View);
}

// Takes the eye and view in Vornic space, converts both in one transform and leaves the rest to
// the engine-space version. The flight lift is added there, after the conversion, so it counts in
// engine units.
void AVornicController::TeleportToView(FVector InEyePosition, FRotator InView)
{
	const FTransform Engine = AVornicTransformNode::VornicToUE(FTransform(InView, InEyePosition, FVector(1.0)), false);
	TeleportToViewUE(Engine.GetTranslation(), Engine.Rotator());
}

void AVornicController::TeleportToViewUE(FVector InEyePosition, FRotator InView)
{
	// Only a pawn that is flying at this moment is raised by FlightLift. The mode is read before
	// the move, and InEyePosition is a copy, so the caller's vector stays as it was.
	if (IsFlyingCharacter(GetPawn()))
	{
		InEyePosition.Z += FlightLift;
	}
	SetPawnPositionAndDirection(InEyePosition, InView);
}

void AVornicController::TeleportToLocation(FVector InEyePosition)
{
	const FTransform Engine = AVornicTransformNode::VornicToUE(FTransform(FQuat::Identity, InEyePosition, FVector(1.0)), false);
	TeleportToLocationUE(Engine.GetTranslation());
}

// Same lift as TeleportToViewUE, but the view is kept because SetPawnPosition reads it back from
// the pawn.
void AVornicController::TeleportToLocationUE(FVector InEyePosition)
{
	if (IsFlyingCharacter(GetPawn()))
	{
		InEyePosition.Z += FlightLift;
	}
	SetPawnPosition(InEyePosition);
}

// The point on the ground under the user, in engine space. X and Y come from the camera, which can
// be away from the capsule's centre, while Z is the bottom of the capsule. With no pawn the result
// is the zero vector, which a caller cannot tell from a user standing at the origin.
FVector AVornicController::GetUserStandingLocationUE() const
{
	const APawn* MyPawn = GetPawn();
	if (!MyPawn)
	{
		return FVector::ZeroVector;
	}
	if (const AVornicCommonCharacter* Character = Cast<const AVornicCommonCharacter>(MyPawn))
	{
		const USceneComponent* Root = Character->GetRootComponent();
		const UCapsuleComponent* Capsule = Character->GetCapsuleComponent();
		const FVector Camera = Character->CameraComponent ? Character->CameraComponent->GetComponentLocation() : Character->GetActorLocation();
		const double RootZ = Root ? Root->GetComponentLocation().Z : Character->GetActorLocation().Z;
		const double HalfHeight = Capsule ? Capsule->GetUnscaledCapsuleHalfHeight() : 0.0;
		const double ScaleZ = Root ? Root->GetComponentScale().Z : 1.0;
		// The half height is unscaled, so the root's Z scale is applied here. A root at Z 100 with
		// half height 90 and scale 1 gives feet at 10; at scale 0.5 they are at 55.
		return FVector(Camera.X, Camera.Y, RootZ - HalfHeight * ScaleZ);
	}
	FVector View = MyPawn->GetRootComponent() ? MyPawn->GetRootComponent()->GetComponentLocation() : MyPawn->GetActorLocation();
	if (const IVornicCharacterInterface* Character = Cast<const IVornicCharacterInterface>(MyPawn))
	{
		FRotator Unused;
		Character->GetView(View, Unused);
	}
	// Pawns outside the common character class have no capsule to measure here, so the feet are
	// taken as 180 units below the view.
	return View - FVector(0.0, 0.0, 180.0);
}

FVector AVornicController::GetUserStandingLocation() const
{
	return AVornicTransformNode::UEtoVornic(FTransform(FQuat::Identity, GetUserStandingLocationUE(), FVector(1.0)), false).GetTranslation();
}

// Takes the feet position in Vornic space and turns it into the eye position that SetPawnPosition
// expects. Nothing happens without a pawn or on a collaboration proxy.
void AVornicController::SetUserStandingLocation(FVector InLocation)
{
	APawn* MyPawn = GetPawn();
	if (!MyPawn || IsCollabProxy())
	{
		return;
	}
	const FVector Target = AVornicTransformNode::VornicToUE(FTransform(FQuat::Identity, InLocation, FVector(1.0)), false).GetTranslation();
	const double RootZ = MyPawn->GetRootComponent() ? MyPawn->GetRootComponent()->GetComponentLocation().Z : MyPawn->GetActorLocation().Z;
	// From the feet to the pawn's root, then from the root to the eye as the mode places it.
	const double EyeZ = Target.Z + (RootZ - GetUserStandingLocationUE().Z) + GetEyeHeightOffset(NavigationMode);
	SetPawnPosition(FVector(Target.X, Target.Y, EyeZ));
}

// The root's place, not the eye's or the feet's. Without a pawn or root the identity transform is
// converted instead.
FVector AVornicController::GetUserLocation() const
{
	const APawn* MyPawn = GetPawn();
	const USceneComponent* Root = MyPawn ? MyPawn->GetRootComponent() : nullptr;
	return AVornicTransformNode::UEtoVornic(Root ? Root->GetComponentTransform() : FTransform::Identity, false).GetTranslation();
}

FRotator AVornicController::GetUserRotation() const
{
	const APawn* MyPawn = GetPawn();
	const USceneComponent* Root = MyPawn ? MyPawn->GetRootComponent() : nullptr;
	return AVornicTransformNode::UEtoVornic(Root ? Root->GetComponentTransform() : FTransform::Identity, false).Rotator();
}

// The viewpoint in engine space. The two headset modes handled first ask the pawn for its preview
// transform, and identity stands for every case where that pawn does not fit. Other modes build it
// from the cached interface's view.
FTransform AVornicController::GetCharacterPreviewTransform()
{
	if (!CachedCharacterInterface)
	{
		return FTransform::Identity;
	}
	const AVornicVRCharacter* VR = Cast<AVornicVRCharacter>(GetPawn());
	// The pawn is cast to the interface before comparing, because an interface base can sit at
	// another address than the object itself. The preview is used only if the cached interface
	// belongs to the pawn possessed now.
	const bool bVRInterface = VR && static_cast<const IVornicCharacterInterface*>(VR) == CachedCharacterInterface;
	if (NavigationMode == ENavigationMode::eVR)
	{
		return bVRInterface ? VR->GetPreviewTransform() : FTransform::Identity;
	}
	if (NavigationMode == ENavigationMode::eVROculusMobile)
	{
		const FDeviceData Device = FVornicHardwareManager::Get()->GetDeviceData();
		const bool bDevice = Device.Platform == EOSPlatform::eWindows || Device.DeviceCategory == EDeviceCategory::eStandaloneHMD;
		return bDevice && bVRInterface && VR->IsA<AVornicVROculusMobileCharacter>() ? VR->GetPreviewTransform() : FTransform::Identity;
	}
	FVector Location;
	FRotator Rotation;
	CachedCharacterInterface->GetView(Location, Rotation);
	return FTransform(Rotation, Location, FVector(1.0));
}

FTransform AVornicController::GetCameraTransform()
{
	FTransform Preview = GetCharacterPreviewTransform();
	// Only the scale is replaced, and it must be set before the conversion, which takes the whole
	// transform.
	Preview.SetScale3D(FVector(100.0));
	return AVornicTransformNode::UEtoVornic(Preview, false);
}

// Screen hit tests --------------------------------------------------------------------------------

bool AVornicController::GetScreenRay(FVector2D ScreenPos, FVector& WorldOrigin, FVector& WorldDirection) const
{
	// The NaN checks run only after a successful deprojection, so the outputs are not read when it
	// fails. A caller must not use them on false.
	return DeprojectScreenPositionToWorld(static_cast<float>(ScreenPos.X), static_cast<float>(ScreenPos.Y), WorldOrigin, WorldDirection) &&
		   !WorldOrigin.ContainsNaN() && !WorldDirection.ContainsNaN();
}

namespace
{
	// Both screen traces: no hit through a HUD hit box; the ray as the device points it, long
	// enough to cross the scene from far off the origin.
	template <typename TraceFn>
	bool TraceFromScreen(AVornicController& Controller, FHitResult& OutHit, FVector2D ScreenPos, TraceFn&& Trace)
	{
		const AHUD* Hud = Controller.GetHUD();
		if (Hud && Hud->GetHitBoxAtCoordinates(ScreenPos, true))
		{
			return false;
		}
		UWorld* World = Controller.GetWorld();
		if (!World)
		{
			return false;
		}
		// Traces against complex collision and ignores the user's own pawn, which would otherwise
		// be able to block a ray starting at its camera.
		FCollisionQueryParams Query(FName(TEXT("ActionTrace")), true, Controller.GetPawn());
		const bool bTouchDevice = Controller.DeviceData.DeviceCategory == EDeviceCategory::eTouchScreen;
		if (!bTouchDevice && Controller.bTouchInterfaceToggled)
		{
			// The touch joysticks stand in for the mouse: the trace follows the cursor.
			float X = 0.0f;
			float Y = 0.0f;
			if (!Controller.GetMousePosition(X, Y))
			{
				return false;
			}
			ScreenPos = FVector2D(X, Y);
		}
		FVector Origin;
		FVector Direction;
		if (!Controller.GetScreenRay(ScreenPos, Origin, Direction))
		{
			return false;
		}
		// Twice the origin's distance from the world's centre reaches the centre and as far again
		// beyond it. With a TraceDistance of 10000 and an origin 50000 out, the ray is 100000
		// long; near the centre TraceDistance decides.
		const double Length = FMath::Max(static_cast<double>(Controller.TraceDistance), 2.0 * Origin.Size());
		// Clears the result of an earlier trace. The callers' lambdas write to this same object by
		// reference, so it must happen before Trace. The early returns above leave OutHit
		// untouched.
		OutHit = FHitResult();
		return Trace(World, Origin, Origin + Direction * Length, Query);
	}
}

bool AVornicController::GetHitAtScreenPos(FHitResult& OutHit, FVector2D ScreenPos)
{
	// Finds objects by their type, static world and physics bodies, whatever their responses to
	// trace channels are.
	return TraceFromScreen(*this, OutHit, ScreenPos, [&OutHit](UWorld* World, const FVector& Start, const FVector& End, const FCollisionQueryParams& Query) {
		FCollisionObjectQueryParams Objects;
		Objects.AddObjectTypesToQuery(ECC_WorldStatic);
		Objects.AddObjectTypesToQuery(ECC_PhysicsBody);
		return World->LineTraceSingleByObjectType(OutHit, Start, End, Objects, Query);
	});
}

bool AVornicController::GetHitAtScreenPosByChannel(FHitResult& OutHit, ECollisionChannel Channel, FVector2D ScreenPos)
{
	return TraceFromScreen(*this, OutHit, ScreenPos, [&OutHit, Channel](UWorld* World, const FVector& Start, const FVector& End, const FCollisionQueryParams& Query) {
		return AVornicGUIActor::LineTraceClaimed(World, OutHit, Start, End, Channel, Query);
	});
}

bool AVornicController::GetHitAtScreenPos(FHitResult& OutHit, bool bUseTouch)
{
	FVector2D Position;
	const bool bHavePosition = bUseTouch ? GetTouchPosition(Position, 0) : GetMousePosition(Position);
	// The trace is skipped when there is no cursor or no first touch, so an unset Position is
	// never used.
	return bHavePosition && GetHitAtScreenPos(OutHit, Position);
}

bool AVornicController::GetHitAtScreenPosByChannel(FHitResult& OutHit, ECollisionChannel Channel, bool bUseTouch)
{
	FVector2D Position;
	const bool bHavePosition = bUseTouch ? GetTouchPosition(Position, 0) : GetMousePosition(Position);
	return bHavePosition && GetHitAtScreenPosByChannel(OutHit, Channel, Position);
}

// Attachment to a node ----------------------------------------------------------------------------

void AVornicController::UserAttach_Implementation(AVornicTransformNode* InNewNode)
{
	UserAttach_Internal(InNewNode);
}

void AVornicController::UserDetach_Implementation()
{
	UserDetach_Internal();
}

// AttachedNode already holds the new state here. On the detach path it is null, so
// UserDetach_Internal restores movement and flags but skips its own placement of the pawn.
void AVornicController::OnRep_AttachedState_Implementation()
{
	if (AttachedNode)
	{
		UserAttach_Internal(AttachedNode);
	}
	else
	{
		UserDetach_Internal();
	}
}

void AVornicController::UserAttach_Internal(AVornicTransformNode* InNewNode)
{
	AVornicCommonCharacter* Character = Cast<AVornicCommonCharacter>(GetPawn());
	if (!IsLivePlaced(InNewNode) || !IsLivePlaced(Character))
	{
		return;
	}
	UCharacterMovementComponent* Movement = Character->GetCharacterMovement();
	AttachedNode = InNewNode;
	Character->AttachedViewInputRotation = FRotator::ZeroRotator;
	Character->AttachRelativeTransform = FTransform::Identity;
	// MOVE_None is not saved: it is what an attached pawn has. Going from one node straight to
	// another therefore keeps the mode from before the first attachment, and detaching can still
	// restore it.
	if (Movement && Movement->MovementMode != MOVE_None)
	{
		SavedMovementMode = static_cast<int32>(Movement->MovementMode);
	}
	if (SavedMovementMode == MOVE_Flying)
	{
		Character->SetFlyMode(false);
	}
	Character->AttachToActor(InNewNode, FAttachmentTransformRules::KeepWorldTransform);
	if (Movement)
	{
		// Comes after SetFlyMode(false), so that whatever mode the pawn had, it ends with none and
		// its movement component does not carry it off the node.
		Movement->SetMovementMode(MOVE_None);
	}
	const USceneComponent* NodeRoot = InNewNode->GetRootComponent();
	const USceneComponent* CharacterRoot = Character->GetRootComponent();
	if (NodeRoot && CharacterRoot)
	{
		// The pawn's place as seen from the node; attaching kept the world transform, so this is
		// where the user stood. With both unrotated and unscaled, a node at X 100 and a pawn at X
		// 130 give 30.
		Character->AttachRelativeTransform = CharacterRoot->GetComponentTransform().GetRelativeTransform(NodeRoot->GetComponentTransform());
	}
	// Attach and detach both call OnUserAttached, so the flag is set first each time to tell which
	// one it was.
	Character->bUserAttached = true;
	Character->OnUserAttached();
	if (AVornicVRCharacter* VR = Cast<AVornicVRCharacter>(Character))
	{
		if (Movement)
		{
			Movement->GravityScale = 0.0f;
		}
		VR->Server_EnableGravity(false);
		if (VR->CameraComponent)
		{
			VR->CameraComponent->SetUsePawnControlRotation(false);
		}
	}
}

// Undoes the attachment in order: free the pawn, restore its movement, place it upright, then
// clear the state. The placement tests AttachedNode, so that must not be cleared earlier.
void AVornicController::UserDetach_Internal()
{
	ACharacter* Engine = Cast<ACharacter>(GetPawn());
	if (!IsLivePlaced(Engine))
	{
		return;
	}
	AVornicCommonCharacter* Character = Cast<AVornicCommonCharacter>(Engine);
	UCharacterMovementComponent* Movement = Engine->GetCharacterMovement();
	Engine->DetachFromActor(FDetachmentTransformRules::KeepWorldTransform);
	const bool bFlyingNow = Movement && Movement->MovementMode == MOVE_Flying;
	// While attached the mode is none, so the saved one normally decides. A pawn already flying
	// also stays in flight.
	if (SavedMovementMode == MOVE_Flying || bFlyingNow)
	{
		if (Character)
		{
			Character->SetFlyMode(true);
		}
	}
	else if (Movement)
	{
		Movement->SetMovementMode(static_cast<EMovementMode>(SavedMovementMode));
	}
	if (IsLivePlaced(AttachedNode) && Character)
	{
		const FRotator Root = Character->GetActorRotation();
		// Only the yaw survives, so pitch or roll taken on from the node does not leave the user
		// tilted.
		const FRotator View(0.0, Root.Yaw, 0.0);
		FVector Location = Character->GetActorLocation();
		if (AVornicVRCharacter* VR = Cast<AVornicVRCharacter>(Character))
		{
			if (Movement)
			{
				Movement->GravityScale = 1.0f;
			}
			VR->Server_EnableGravity(true);
			if (VR->CameraComponent)
			{
				VR->CameraComponent->SetUsePawnControlRotation(false);
				Location = VR->CameraComponent->GetComponentLocation();
			}
			// Relies on the fly mode restored above. The headset pawn is lifted only in flight and
			// is placed from its camera's location rather than the actor's.
			if (Character->IsFlying())
			{
				Location.Z += FlightLift;
			}
		}
		else
		{
			if (Character->CameraComponent)
			{
				Character->CameraComponent->SetRelativeRotation(FRotator::ZeroRotator);
			}
			Location.Z += FlightLift;
		}
		SetPawnPositionAndDirection(Location, View);
	}
	if (IsLivePlaced(Character))
	{
		// Back to the default, so a mode saved for this attachment cannot be restored by a later
		// detach that had no attach before it.
		SavedMovementMode = MOVE_Walking;
		AttachedNode = nullptr;
		Character->bUserAttached = false;
		Character->AttachedViewInputRotation = FRotator::ZeroRotator;
		Character->AttachRelativeTransform = FTransform::Identity;
		Character->OnUserAttached();
	}
}

void AVornicController::Server_SetMultiplayerHideAvatar_Implementation(bool bIsHideAvatar)
{
	bMultiplayerHideAvatar = bIsHideAvatar;
}
