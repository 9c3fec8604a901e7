/*
 * Keeps a scene node fixed before the eyes of its wearer: a desktop or VR character, a mechanical
 * character or a peer's avatar. The pose relative to the eyes is captured once, measured from the
 * scene's start viewpoint, and then reused for each new camera. On a mechanical camera the offset
 * and size are also corrected for field of view, and the applied factor is remembered so it can be
 * taken out again. Saving puts the node back in its document place for a moment.
 */
#include "SceneNodes/VornicVRMaskNode.h"

#include "Camera/CameraComponent.h"
#include "Collab/VornicCollabPeerAvatar.h"
#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicMechanicalCharacter.h"
#include "Characters/VornicVRCharacter.h"
#include "Data/VornicData.h"
#include "Engine/World.h"
#include "System/VornicViewerGameState.h"

namespace
{
	// Keeps the tangent finite: it grows without limit towards 180 degrees, while half of 170
	// gives about 11.4.
	constexpr double MaxFov = 170.0;
	constexpr double MinScale = 1e-4;

	double HalfTan(double Degrees)
	{
		// Angles of one degree or less count as one degree, so the result stays near 0.0087 or
		// above and can serve as a divisor.
		return Degrees > 1.0 ? FMath::Tan(FMath::DegreesToRadians(Degrees / 2.0)) : FMath::Tan(FMath::DegreesToRadians(0.5));
	}
}

AVornicTransformNode* AVornicVRMaskNode::CreateNodeType()
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<AVornicVRMaskNode>() : nullptr;
}

void AVornicVRMaskNode::BeginPlay()
{
	Super::BeginPlay();
	if (const USceneComponent* Base = GetBaseComponent())
	{
		// The document pose is taken before any equipping, as it is relative to the original
		// parent. Saving returns to it.
		RelativeLocation = Base->GetRelativeLocation();
		RelativeRotation = Base->GetRelativeRotation();
	}
	BeginGadgetPlay();
}

void AVornicVRMaskNode::FinalizeLoad()
{
	Super::FinalizeLoad();
	MakeSubtreeOverlapOnly();
	if (HasAuthority())
	{
		SetVisibility(false, true);
	}
}

void AVornicVRMaskNode::Server_OnGameStarted()
{
	SetViewerVisibility(true, true, true);
	if (bEquipOnSceneStart)
	{
		EquipToUser(FirstLocalUser(), true, false);
	}
}

bool AVornicVRMaskNode::IsDesktopOrVR(const APawn* Pawn) const
{
	// Mechanical characters are left out because they need the correction in EquipToMechanical. A
	// null pawn gives false.
	return Cast<const AVornicDesktopCharacter>(Pawn) || Cast<const AVornicVRCharacter>(Pawn);
}

void AVornicVRMaskNode::EquipToLocalUser(AVornicController* User)
{
	// Binding comes first because the user's pawn may not exist yet; OnCharacterSpawned then does
	// the placing. User itself must not be null.
	BindCharacterReady(User, true);
	if (AVornicCommonCharacter* Character = Cast<AVornicCommonCharacter>(User->GetPawn()); IsValid(Character) && IsDesktopOrVR(Character))
	{
		PrepareLocationToCharacter(Character);
		SetVisibility(true, true);
	}
}

// Places the mask when a pawn appears. Only the pawn controlled by the current wearer counts, so
// other players' characters leave the mask where it is.
void AVornicVRMaskNode::OnCharacterSpawned(APawn* Pawn)
{
	AVornicController* Wearer = GetEquippedUser();
	if (!HasAuthority() || !Pawn || !IsValid(Wearer) || Pawn->GetController() != Wearer)
	{
		return;
	}
	if (AVornicMechanicalCharacter* Mechanical = Cast<AVornicMechanicalCharacter>(Pawn))
	{
		EquipToMechanical(Mechanical);
		return;
	}
	if (AVornicCommonCharacter* Character = Cast<AVornicCommonCharacter>(Pawn); IsValid(Character) && IsDesktopOrVR(Character))
	{
		PrepareLocationToCharacter(Character);
		SetVisibility(true, true);
	}
}

// Builds the viewpoint from which the mask was laid out. X and Y come from the start position and
// the height from the centre of the reference plane: a start of (100, 200, 0) and a plane box from
// Z 150 to 170 give (100, 200, 160). On failure OutEye is left untouched.
bool AVornicVRMaskNode::StartEye(FTransform& OutEye) const
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicData* Data = GetSceneData();
	AVornicTransformNode* Plane = Data ? Data->GetViewerStartReferencePlane() : nullptr;
	if (!GameState || !IsValid(Plane))
	{
		return false;
	}
	const FVector Start = GameState->StartData.StartPosition;
	const FBox PlaneBox = Plane->GetOverallBoundingBox();
	const double Height = PlaneBox.IsValid ? PlaneBox.GetCenter().Z : Plane->GetActorLocation().Z;
	OutEye = FTransform(GameState->StartData.StartDirection.Rotation().Quaternion(), FVector(Start.X, Start.Y, Height));
	return true;
}

bool AVornicVRMaskNode::InitRelativeFromStartEye()
{
	FTransform Eye;
	if (!StartEye(Eye) || !GetBaseComponent())
	{
		return false;
	}
	const FTransform Relative = GetBaseComponent()->GetComponentTransform().GetRelativeTransform(Eye);
	CharacterRelativeLocation = Relative.GetLocation();
	CharacterRelativeRotation = Relative.Rotator();
	// Zero says that no camera took part in the capture, and FovFactor then answers 1.
	CharacterRelativeFov = 0.0f;
	bRelativeFromEyeReady = true;
	return true;
}

// Read once the mask hangs on its new camera or head: relative to its document parent the scale
// would give the mask that parent's size instead of its own.
FVector AVornicVRMaskNode::RelativeScaleWithoutFov() const
{
	const FVector Scale = GetBaseComponent() ? GetBaseComponent()->GetRelativeScale3D() : FVector::OneVector;
	// Takes out the factor of the last mechanical camera: a scale of 3 with an applied 1.5 gives
	// 2. Without this the factors would pile up with each change of camera.
	return AppliedFovScale > MinScale ? Scale / AppliedFovScale : Scale;
}

// Hangs the mask on a desktop or VR camera. The first call captures the pose and the camera's
// field of view; later ones put the stored pose back, so the mask looks the same after a respawn.
void AVornicVRMaskNode::PrepareLocationToCharacter(AVornicCommonCharacter* Character)
{
	if (!HasAuthority() || !IsValid(Character) || !Character->CameraComponent || !GetBaseComponent())
	{
		return;
	}
	UCameraComponent* Camera = Character->CameraComponent;
	if (bRelativeFromEyeReady)
	{
		AttachNodeTo(Camera, FAttachmentTransformRules::KeepWorldTransform);
		const FVector Scale = RelativeScaleWithoutFov();
		SetNodeTransform_Internal(FTransform(CharacterRelativeRotation, CharacterRelativeLocation, Scale), true, true);
		// The scale just set has no field of view correction, so the remembered factor goes back
		// to one.
		AppliedFovScale = 1.0f;
		return;
	}
	// First placement: the gadget keeps, relative to this camera, the pose it has relative to the
	// start eye. The camera itself does not move.
	FTransform Eye;
	if (!StartEye(Eye))
	{
		return;
	}
	const FTransform Relative = GetBaseComponent()->GetComponentTransform().GetRelativeTransform(Eye);
	AttachNodeTo(Camera, FAttachmentTransformRules::KeepWorldTransform);
	// Carries the offset from the start eye over to the camera in world space. The values below
	// are read back only after this, so that they are relative to the camera.
	SetNodeTransform_Internal(Relative * Camera->GetComponentTransform(), false, true);
	CharacterRelativeLocation = GetBaseComponent()->GetRelativeLocation();
	CharacterRelativeRotation = GetBaseComponent()->GetRelativeRotation();
	CharacterRelativeFov = Camera->FieldOfView;
	bRelativeFromEyeReady = true;
}

// The width seen at a given distance grows with the tangent of half the angle, so the ratio of
// tangents keeps the mask covering the same share of the picture. Going from a captured 60 to 90
// degrees gives about 1.73. An unknown angle on either side gives 1.
double AVornicVRMaskNode::FovFactor(double Fov, double CapturedFov)
{
	if (Fov <= 0.0 || CapturedFov <= 0.0)
	{
		return 1.0;
	}
	const double Captured = HalfTan(FMath::Min(CapturedFov, MaxFov));
	return Captured > MinScale ? HalfTan(FMath::Min(Fov, MaxFov)) / Captured : 1.0;
}

void AVornicVRMaskNode::EquipToMechanical(AVornicMechanicalCharacter* Mechanical)
{
	if (!HasAuthority() || !IsValid(Mechanical) || !GetBaseComponent())
	{
		return;
	}
	UCameraComponent* Camera = Mechanical->GetMechanicalCamera();
	// A mask that has not been worn yet takes its pose from the start eye here; if that fails too,
	// it is left alone.
	if (!Camera || (!bRelativeFromEyeReady && !InitRelativeFromStartEye()))
	{
		return;
	}
	const double K = FovFactor(Camera->FieldOfView, CharacterRelativeFov);
	// Depth along X stays, and only the sideways and vertical offsets are scaled: with K = 1.73 an
	// offset of (20, 0, 5) becomes about (20, 0, 8.7).
	const FVector Location(CharacterRelativeLocation.X, CharacterRelativeLocation.Y * K, CharacterRelativeLocation.Z * K);
	AttachNodeTo(Camera, FAttachmentTransformRules::KeepWorldTransform);
	// Read after attaching, with the previous factor divided out before the new one is applied.
	const FVector Scale = RelativeScaleWithoutFov() * K;
	SetNodeTransform_Internal(FTransform(CharacterRelativeRotation, Location, Scale), true, true);
	AppliedFovScale = float(K);
	SetVisibility(true, true);
}

void AVornicVRMaskNode::EquipToPeer(AVornicCollabPeerAvatar* Peer)
{
	if (!IsValid(Peer) || Peer->IsActorBeingDestroyed() || !GetBaseComponent())
	{
		return;
	}
	// A mask first worn by an avatar gets its pose from the start eye, as no camera is at hand to
	// capture from.
	if (!bRelativeFromEyeReady)
	{
		InitRelativeFromStartEye();
	}
	AttachNodeTo(Peer->HeadPivot, FAttachmentTransformRules::KeepWorldTransform);
	const FVector Scale = GetBaseComponent()->GetRelativeScale3D();
	SetNodeTransform_Internal(FTransform(CharacterRelativeRotation, CharacterRelativeLocation, Scale), true, true);
	SetVisibility(true, true);
	SetEquippedPeer(Peer);
	Peer->WearGadget(this, -1);
}

// The captured pose and its flag are not reset here, so wearing the mask again uses the same
// placement.
void AVornicVRMaskNode::UnEquip()
{
	UnEquipCommon();
	ResetToInitialParentNode(TEXT(""));
	SetVisibility(false, true);
}

AVornicTransformNode* AVornicVRMaskNode::CopyNode(bool bCopyActions)
{
	AVornicTransformNode* Copy = Super::CopyNode(bCopyActions);
	AVornicVRMaskNode* Mask = Cast<AVornicVRMaskNode>(Copy);
	if (!Mask)
	{
		return Copy;
	}
	Mask->bEquipOnSceneStart = bEquipOnSceneStart;
	Mask->RelativeLocation = RelativeLocation;
	Mask->RelativeRotation = RelativeRotation;
	// The flag travels with the pose, so the copy reuses the placement and does not capture a new
	// one.
	Mask->bRelativeFromEyeReady = bRelativeFromEyeReady;
	Mask->CharacterRelativeRotation = CharacterRelativeRotation;
	Mask->CharacterRelativeLocation = CharacterRelativeLocation;
	Mask->AppliedFovScale = AppliedFovScale;
	// The field of view the pose was captured with goes along: with the scale already compensated
	// by AppliedFovScale, a copy on a mechanical camera would otherwise lose its compensation.
	Mask->CharacterRelativeFov = CharacterRelativeFov;
	Mask->bHideFromOtherPlayers = bHideFromOtherPlayers;
	Mask->HiddenFromOtherPlayersOwnerId = HiddenFromOtherPlayersOwnerId;
	if (bEquipOnSceneStart)
	{
		EquipToUser(GetEquippedUser(), true, bHideFromOtherPlayers);
	}
	// If the wearer has a desktop or VR character, the copy is hung on the same camera straight
	// away and shown.
	const AVornicController* Wearer = GetEquippedUser();
	if (AVornicCommonCharacter* Character = Wearer ? Cast<AVornicCommonCharacter>(Wearer->GetPawn()) : nullptr; IsValid(Character) && IsDesktopOrVR(Character))
	{
		Mask->PrepareLocationToCharacter(Character);
		Mask->SetVisibility(true, true);
	}
	return Copy;
}

void AVornicVRMaskNode::PrepareObjectForSaving()
{
	ReturnToDocumentPlace(RelativeLocation, RelativeRotation);
}

void AVornicVRMaskNode::AfterSavingAction()
{
	USceneComponent* Camera = nullptr;
	// An avatar is checked first. A wearer whose pawn has no usable camera leaves Camera null and
	// is handled like a mask nobody wears.
	if (const AVornicCollabPeerAvatar* Peer = GetEquippedPeer())
	{
		Camera = Peer->HeadPivot;
	}
	else if (IsEquipped())
	{
		const APawn* Pawn = GetEquippedUser()->GetPawn();
		if (const AVornicMechanicalCharacter* Mechanical = Cast<const AVornicMechanicalCharacter>(Pawn))
		{
			Camera = Mechanical->GetMechanicalCamera();
		}
		else if (const AVornicCommonCharacter* Character = Cast<const AVornicCommonCharacter>(Pawn); Character && IsDesktopOrVR(Character))
		{
			Camera = Character->CameraComponent;
		}
	}
	if (Camera)
	{
		// The saved pose is relative to the eyes: the document keeps the authored pose.
		AttachNodeTo(Camera, FAttachmentTransformRules::KeepWorldTransform);
	}
	else
	{
		// With no camera to return to, the pose from before the save is kept as the new document
		// pose.
		RelativeLocation = SaveRelativeLocation;
		RelativeRotation = SaveRelativeRotation;
	}
	// Back where it stood before the save, before the eyes or under its parent.
	SetActorRelativeLocation(SaveRelativeLocation);
	// Both values are relative, so they fit only once the parent has been restored above.
	SetActorRelativeRotation(SaveRelativeRotation);
}
