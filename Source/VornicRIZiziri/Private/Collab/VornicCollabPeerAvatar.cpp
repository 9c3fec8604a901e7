/*
 * Shows another member of a session as head, body, hands and name plate in the local world.
 * Setters store what the relay reports as targets, the first value of a kind is taken over at
 * once, and Tick eases the shown parts towards later ones. Both setters and finished downloads end
 * in ApplyVisibility, which derives what is seen from the stored state. Chosen avatars and hand
 * art load asynchronously and replace the built-in parts once they are read; if that fails, the
 * built-in parts stay. The name plate is sized anew in Tick from the viewer's distance.
 */
#include "Collab/VornicCollabPeerAvatar.h"

#include "Blueprint/UserWidget.h"
#include "Blueprint/WidgetTree.h"
#include "Camera/PlayerCameraManager.h"
#include "Characters/VornicController.h"
#include "Characters/VornicHandComponentReplica.h"
#include "Characters/VornicLocalPlayer.h"
#include "Characters/VornicPlayerState.h"
#include "Characters/VornicUserAvatarName.h"
#include "Collab/VornicCollab.h"
#include "Components/ScaleBox.h"
#include "Components/SceneComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Components/TextBlock.h"
#include "Components/WidgetComponent.h"
#include "Engine/SkeletalMesh.h"
#include "Engine/StaticMesh.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "IXRTrackingSystem.h"
#include "Networking/VornicPeerModels.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Components/SkinnedMeshComponent.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/Vornic3DSkeletalObjectNode.h"
#include "SceneNodes/VornicSkeletalJointNode.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicEquippableNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"
#include "Managers/VornicFeatureManager.h"
#include "VornicVoiceManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicCollab, Log, All);

namespace VornicPeerAvatarCpp
{
	// Sizes and distances are read during name plate updates, so a change shows while the session
	// runs. Typeface and letter spacing take effect when ApplyNameTagFont runs.
	TAutoConsoleVariable<float> CVarFixedSizeDistance(TEXT("vornic.Collab.NameTagFixedSizeDistance"), 1100.0f,
		TEXT("Beyond this distance (cm) a peer's name keeps its on-screen size; 0 = a fixed world size"));
	TAutoConsoleVariable<float> CVarMaxGrow(TEXT("vornic.Collab.NameTagMaxGrow"), 3.0f, TEXT("The most a far name plate grows over its near size"));
	TAutoConsoleVariable<float> CVarMaxWidth(TEXT("vornic.Collab.NameTagMaxWidth"), 160.0f,
		TEXT("The widest (cm) a far, grown plate gets before the name is shortened"));
	TAutoConsoleVariable<float> CVarHeadGap(TEXT("vornic.Collab.NameTagHeadGap"), 5.0f, TEXT("Gap (cm) between the head's top and the plate"));
	TAutoConsoleVariable<float> CVarPixelsPerDegree(TEXT("vornic.Collab.NameTagPixelsPerDegree"), 26.0f,
		TEXT("Eye-buffer pixels per degree for drawing far plates; 0 = always full size"));
	TAutoConsoleVariable<float> CVarLogInterval(TEXT("vornic.Collab.NameTagLogInterval"), 2.0f, TEXT("Seconds between name plate diagnostics; 0 = off"));
	TAutoConsoleVariable<FString> CVarTypeface(TEXT("vornic.Collab.NameTagTypeface"), TEXT("Bold"), TEXT("Typeface of the name plate's font"));
	TAutoConsoleVariable<int32> CVarLetterSpacing(TEXT("vornic.Collab.NameTagLetterSpacing"), 40, TEXT("Extra letter spacing of the name (1/1000 em)"));
	TAutoConsoleVariable<float> CVarHandArtTilt(TEXT("vornic.Collab.PeerHandArtTilt"), 20.0f,
		TEXT("Tilt (degrees) of a peer's hand art on its controller before any aim arrived"));

	// How far the head mesh sits below the eye point, in cm. BeginPlay uses the same drop for the
	// body and the head's top, so the three stay together.
	constexpr float HeadDrop = 12.0f;
	// World size of one widget unit: a plate 500 units wide is 30 cm wide before it grows.
	constexpr float PlateScale = 0.06f;

	bool NearZero(const FVector& V) { return FMath::Abs(V.X) <= 1.0e-4 && FMath::Abs(V.Y) <= 1.0e-4 && FMath::Abs(V.Z) <= 1.0e-4; }

	// Vectors shorter than 0.0001 become zero instead of being divided by nearly nothing; NearZero
	// then recognises the result.
	FVector SafeUnit(const FVector& V) { return V.SizeSquared() < 1.0e-8 ? FVector::ZeroVector : V.GetUnsafeNormal(); }

	FQuat SafeNormal(FQuat Q)
	{
		const double Size = Q.SizeSquared();
		// Written as a negated comparison so that NaN fails it as well; a quaternion that cannot
		// be normalised becomes the identity.
		if (!(Size >= 1.0e-8) || !FMath::IsFinite(Size))
		{
			return FQuat::Identity;
		}
		Q.Normalize();
		return Q;
	}

	// One smoothing step of a time constant of 1/12 s.
	float Alpha(float DeltaSeconds) { return 1.0f - FMath::Exp(-12.0f * FMath::Max(DeltaSeconds, 0.0f)); }

	// For the avatar's own components. They must not stop the local user, trigger overlaps, change
	// navigation or cast shadows.
	void MakeInert(UPrimitiveComponent* Component)
	{
		Component->SetCollisionEnabled(ECollisionEnabled::NoCollision);
		Component->SetCollisionResponseToAllChannels(ECR_Ignore);
		Component->SetGenerateOverlapEvents(false);
		Component->SetCanEverAffectNavigation(false);
		Component->SetCastShadow(false);
	}

	template <typename T>
	T* Find(const TCHAR* Path)
	{
		// Yields null for a missing asset, without a warning in the log; callers then leave that
		// part empty.
		return LoadObject<T>(nullptr, Path, nullptr, LOAD_NoWarn);
	}

	// The driven bones: suffix, from joint, to joint, thumb.
	struct FBoneDef
	{
		// Suffix is the last part of the bone's name. From and To index the joint array: the bone
		// sits at From and points to To. bThumb selects the second axis in MakeFrame.
		const TCHAR* Suffix;
		int32 From;
		int32 To;
		bool bThumb;
	};
	// Parents come before their children, the wrist first and each finger from its base outwards.
	// Apply relies on this: moving a parent later would drag along children that are already
	// placed. Joints 5, 10 and 15 drive no bone and are not read.
	const FBoneDef BoneDefs[] = {
		{TEXT("wrist"), 0, 11, false}, {TEXT("thumb1"), 1, 2, true}, {TEXT("thumb2"), 2, 3, true}, {TEXT("thumb3"), 3, 4, true},
		{TEXT("index1"), 6, 7, false}, {TEXT("index2"), 7, 8, false}, {TEXT("index3"), 8, 9, false},
		{TEXT("middle1"), 11, 12, false}, {TEXT("middle2"), 12, 13, false}, {TEXT("middle3"), 13, 14, false},
		{TEXT("ring1"), 16, 17, false}, {TEXT("ring2"), 17, 18, false}, {TEXT("ring3"), 18, 19, false},
		{TEXT("pinky0"), 20, 21, false}, {TEXT("pinky1"), 21, 22, false}, {TEXT("pinky2"), 22, 23, false}, {TEXT("pinky3"), 23, 24, false},
	};
	struct FTipDef
	{
		// Finger tips have no bone of their own in the table, but they are the To joint of the
		// last bone of a finger, so Init needs a position for them.
		const TCHAR* Finger;
		int32 Joint;
	};
	const FTipDef TipDefs[] = {{TEXT("thumb"), 4}, {TEXT("index"), 9}, {TEXT("middle"), 14}, {TEXT("ring"), 19}, {TEXT("pinky"), 24}};

	// A bone's component-space reference transform.
	bool RefComponentTransform(const FReferenceSkeleton& Skeleton, const FName& Name, FTransform& Out)
	{
		int32 Index = Skeleton.FindBoneIndex(Name);
		if (Index == INDEX_NONE)
		{
			return false;
		}
		const TArray<FTransform>& Pose = Skeleton.GetRefBonePose();
		Out = FTransform::Identity;
		// Multiplies the local transforms from the bone up to the root. The order is child times
		// parent, as Unreal composes transforms; the counter bounds the walk should the parent
		// chain not end.
		for (int32 Guard = 0; Index != INDEX_NONE && Pose.IsValidIndex(Index) && Guard < 1024; ++Guard)
		{
			Out = Out * Pose[Index];
			Index = Skeleton.GetParentIndex(Index);
		}
		return true;
	}

	// Derives two directions of the palm from four joints: across it from the small finger's base
	// (21) to the index finger's (6), and its normal, with wrist (0) to middle finger base (11) as
	// forward. Neither has unit length; MakeFrame normalises what it uses. The array must reach
	// index 21.
	void HandAxes(const TArray<FVector>& P, FVector& Across, FVector& Normal)
	{
		Across = P[6] - P[21];
		const FVector Forward = P[11] - P[0];
		Normal = FVector::CrossProduct(Forward, Across);
	}

	// A word ends at white space or "-", "." and "_"; a capital after a small letter starts one.
	TArray<FString> NameWords(const FString& Name)
	{
		// "RedFox_two" gives Red, Fox and two. "VRUser" stays one word, since the U follows a
		// capital. Separators are dropped and several in a row yield no empty words, so callers
		// may read the first letter of a word.
		TArray<FString> Words;
		FString Word;
		TCHAR Previous = 0;
		for (const TCHAR C : Name)
		{
			if (FChar::IsWhitespace(C) || C == TEXT('-') || C == TEXT('.') || C == TEXT('_'))
			{
				if (!Word.IsEmpty())
				{
					Words.Add(MoveTemp(Word));
					Word.Reset();
				}
			}
			else
			{
				if (FChar::IsUpper(C) && FChar::IsLower(Previous) && !Word.IsEmpty())
				{
					Words.Add(MoveTemp(Word));
					Word.Reset();
				}
				Word.AppendChar(C);
			}
			Previous = C;
		}
		if (!Word.IsEmpty())
		{
			Words.Add(MoveTemp(Word));
		}
		return Words;
	}

	// Shared by all avatars, so the render settings go into the log once, not once for each peer.
	bool bReportedRenderSettings = false;

	// A peer's art never blocks the local user: no collision anywhere in it.
	void PeerArtCollisionOff(AVornicTransformNode* Root)
	{
		if (!IsValid(Root) || Root->IsActorBeingDestroyed())
		{
			return;
		}
		TArray<AVornicTransformNode*> Nodes = Root->GetDescendantNodes();
		// The root is added by hand so that its own components are covered too.
		Nodes.Add(Root);
		for (AVornicTransformNode* Node : Nodes)
		{
			if (!IsValid(Node))
			{
				continue;
			}
			if (AVornic3DObjectNode* Object = Cast<AVornic3DObjectNode>(Node))
			{
				Object->SetCollisionEnabled_Internal(ECollisionEnabled::NoCollision, true);
			}
			TArray<UPrimitiveComponent*> Primitives;
			Node->GetComponents(Primitives);
			for (UPrimitiveComponent* Primitive : Primitives)
			{
				Primitive->SetCollisionEnabled(ECollisionEnabled::NoCollision);
			}
		}
	}

	// Every primitive of the loaded art is a pawn that ignores every channel.
	void MakeArtInert(AVornicTransformNode* Root)
	{
		for (AVornicTransformNode* Node : Root->GetDescendantNodes())
		{
			TArray<UPrimitiveComponent*> Primitives;
			if (IsValid(Node))
			{
				Node->GetComponents(Primitives);
			}
			for (UPrimitiveComponent* Primitive : Primitives)
			{
				Primitive->SetCollisionObjectType(ECC_Pawn);
				Primitive->SetCollisionResponseToAllChannels(ECR_Ignore);
			}
		}
	}

	void DestroyDocument(AVornicDocumentNode* Document)
	{
		if (!IsValid(Document) || Document->IsActorBeingDestroyed())
		{
			return;
		}
		// The handlers are unbound first, so that a read still under way cannot report to the
		// avatar about a document that is being removed.
		Document->OnDocumentReadFinished.Unbind();
		Document->OnDocumentReadFailed.Unbind();
		Document->SetViewerVisibility(false, true, true);
		for (AVornicTransformNode* Node : Document->GetDescendantNodes())
		{
			if (IsValid(Node) && !Node->IsActorBeingDestroyed())
			{
				Node->Destroy();
			}
		}
		Document->Destroy();
	}
}

using namespace VornicPeerAvatarCpp;

// Hand pose ------------------------------------------------------------------------------------------

bool FVornicCollabHandPose::Init(UPoseableMeshComponent* Mesh, bool bLeft)
{
	// Not ready until everything below has succeeded. A failure leaves no bones behind, and Apply
	// does nothing then.
	bReady = false;
	Bones.Reset();
	const USkeletalMesh* Asset = Mesh ? Mesh->GetSkeletalMeshAsset() : nullptr;
	if (!Asset)
	{
		return false;
	}
	const TCHAR* Side = bLeft ? TEXT("l") : TEXT("r");
	TArray<FVector> P;
	P.SetNumZeroed(NumJoints);
	TArray<bool> Known;
	Known.SetNumZeroed(NumJoints);
	for (const FBoneDef& Def : BoneDefs)
	{
		// Gives names such as b_l_index1 for the left hand. All bones of the table are required;
		// one that is missing makes the whole pose unusable.
		const FName Name(*FString::Printf(TEXT("b_%s_%s"), Side, Def.Suffix));
		FTransform Ref;
		if (!RefComponentTransform(Asset->GetRefSkeleton(), Name, Ref))
		{
			Bones.Reset();
			return false;
		}
		// The reference positions are collected in the same joint order as the live data, so that
		// the same HandAxes and MakeFrame serve both.
		P[Def.From] = Ref.GetTranslation();
		Known[Def.From] = true;
		FDrivenBone Bone;
		Bone.BoneName = Name;
		Bone.FromJoint = Def.From;
		Bone.ToJoint = Def.To;
		Bone.bThumb = Def.bThumb;
		// Kept for Apply, which turns the bone from this rotation.
		Bone.RefRotation = Ref.GetRotation();
		Bones.Add(Bone);
	}
	for (const FTipDef& Tip : TipDefs)
	{
		FTransform Marker;
		if (RefComponentTransform(Asset->GetRefSkeleton(), FName(*FString::Printf(TEXT("%s_%s_finger_tip_marker"), Side, Tip.Finger)), Marker))
		{
			P[Tip.Joint] = Marker.GetTranslation();
		}
		else
		{
			// Without a marker the tip is extended from the last bone by 0.8 of its length: a bone
			// of 3 cm puts it 2.4 cm further on. The two joints it needs were filled by the loop
			// above, so that loop has to run first.
			P[Tip.Joint] = P[Tip.Joint - 1] + 0.8 * (P[Tip.Joint - 1] - P[Tip.Joint - 2]);
		}
	}
	FVector Across, Normal;
	HandAxes(P, Across, Normal);
	for (FDrivenBone& Bone : Bones)
	{
		FQuat Frame;
		if (!MakeFrame(Bone, P, Across, Normal, Frame))
		{
			Bones.Reset();
			return false;
		}
		// Inverted here once, since the reference pose does not change, instead of on every Apply.
		Bone.InvRefFrame = Frame.Inverse();
	}
	bReady = true;
	return true;
}

// Builds a bone's orientation from joint positions alone: X runs along the bone, Y is the part of
// the palm direction at right angles to it, Z completes the frame. Thumb bones use the palm's
// normal for Y, the others the direction across it. Returns false without touching OutFrame if no
// such frame exists.
bool FVornicCollabHandPose::MakeFrame(const FDrivenBone& Bone, const TArray<FVector>& Joints, const FVector& Across, const FVector& Normal, FQuat& OutFrame)
{
	if (!Joints.IsValidIndex(Bone.FromJoint) || !Joints.IsValidIndex(Bone.ToJoint))
	{
		return false;
	}
	FVector X = Joints[Bone.ToJoint] - Joints[Bone.FromJoint];
	// Two joints at the same place give no direction.
	if (X.SizeSquared() <= 1.0e-8)
	{
		return false;
	}
	X.Normalize();
	const FVector Secondary = Bone.bThumb ? Normal : Across;
	// Takes out the share of the palm direction that lies along X. Nothing is left if both are
	// parallel, which is the second way to fail.
	FVector Y = Secondary - FVector::DotProduct(Secondary, X) * X;
	if (Y.SizeSquared() <= 1.0e-8)
	{
		return false;
	}
	Y.Normalize();
	const FVector Z = FVector::CrossProduct(X, Y);
	OutFrame = FMatrix(X, Y, Z, FVector::ZeroVector).ToQuat();
	return true;
}

// Puts the driven bones onto the joints given in world space. It needs a successful Init and a
// full array; otherwise the mesh stays as it is.
void FVornicCollabHandPose::Apply(UPoseableMeshComponent* Mesh, const TArray<FVector>& Joints) const
{
	if (!Mesh || !bReady || Joints.Num() != NumJoints)
	{
		return;
	}
	FVector Across, Normal;
	HandAxes(Joints, Across, Normal);
	for (const FDrivenBone& Bone : Bones)
	{
		// The position is set even if no frame can be built below; the bone then keeps the local
		// rotation it had.
		Mesh->SetBoneLocationByName(Bone.BoneName, Joints[Bone.FromJoint], EBoneSpaces::WorldSpace);
		FQuat Frame;
		if (MakeFrame(Bone, Joints, Across, Normal, Frame))
		{
			// Frame * InvRefFrame is the turn from the reference pose to the live one, applied to
			// the bone's reference rotation. If the live hand stood exactly as in the reference
			// pose, the two would cancel out and RefRotation would remain.
			Mesh->SetBoneRotationByName(Bone.BoneName, (Frame * Bone.InvRefFrame * Bone.RefRotation).Rotator(), EBoneSpaces::WorldSpace);
		}
	}
}

// The avatar -----------------------------------------------------------------------------------------

AVornicCollabPeerAvatar::AVornicCollabPeerAvatar()
{
	PrimaryActorTick.bCanEverTick = true;
	// The avatar is built locally from relay data; the engine must not send it to others as well.
	SetReplicates(false);
	// The root is the eye point and is only moved. Yaw is set on YawPivot, pitch on HeadPivot
	// below it, so the body turns with the head but does not nod with it.
	Root = CreateDefaultSubobject<USceneComponent>(TEXT("Eye"));
	SetRootComponent(Root);
	YawPivot = CreateDefaultSubobject<USceneComponent>(TEXT("YawPivot"));
	YawPivot->SetupAttachment(Root);
	HeadPivot = CreateDefaultSubobject<USceneComponent>(TEXT("HeadPivot"));
	HeadPivot->SetupAttachment(YawPivot);
	HeadMesh = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("Head"));
	HeadMesh->SetupAttachment(HeadPivot);
	HeadMesh->SetRelativeLocation(FVector(0, 0, -HeadDrop));
	BodyMesh = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("Body"));
	BodyMesh->SetupAttachment(YawPivot);
	NameTag = CreateDefaultSubobject<UWidgetComponent>(TEXT("NameTag"));
	NameTag->SetupAttachment(Root);
	NameTag->SetDrawSize(FVector2D(5000, 5000));
	// The plate takes the size the widget asks for; UpdateNameTagSize works with that size, and it
	// has to stay current while the plate is off screen too.
	NameTag->SetDrawAtDesiredSize(true);
	NameTag->SetTickWhenOffscreen(true);
	NameTag->SetBlendMode(EWidgetBlendMode::Masked);
	NameTag->SetTwoSided(true);
	NameTag->SetWorldScale3D(FVector(PlateScale));
	LeftController = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("LeftController"));
	RightController = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("RightController"));
	LeftBeam = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("LeftBeam"));
	RightBeam = CreateDefaultSubobject<UStaticMeshComponent>(TEXT("RightBeam"));
	LeftHandMesh = CreateDefaultSubobject<UVornicHandComponentReplica>(TEXT("LeftHandMesh"));
	RightHandMesh = CreateDefaultSubobject<UVornicHandComponentReplica>(TEXT("RightHandMesh"));
	for (UStaticMeshComponent* Controller : {LeftController, RightController})
	{
		Controller->SetupAttachment(Root);
		// Hand targets come in world space. With absolute transforms the controllers stay where
		// Tick puts them, instead of being carried along by the moving eye point.
		Controller->SetUsingAbsoluteLocation(true);
		Controller->SetUsingAbsoluteRotation(true);
		Controller->SetVisibility(false, false);
	}
	LeftBeam->SetupAttachment(LeftController);
	RightBeam->SetupAttachment(RightController);
	for (UStaticMeshComponent* Beam : {LeftBeam, RightBeam})
	{
		// Turns the cylinder's long axis, its Z, to the controller's forward X. PlaceBeam replaces
		// this as soon as a beam has a length.
		Beam->SetRelativeRotation(FRotator(-90, 0, 0));
		Beam->SetVisibility(false, false);
	}
	for (UVornicHandComponentReplica* Hand : {LeftHandMesh, RightHandMesh})
	{
		Hand->SetupAttachment(Root);
		Hand->SetUsingAbsoluteLocation(true);
		Hand->SetUsingAbsoluteRotation(true);
		// Scale is absolute here too, so that no scale of a parent can distort joints given in
		// world units.
		Hand->SetUsingAbsoluteScale(true);
		Hand->SetVisibility(false, false);
	}
	HeadMesh->SetStaticMesh(Find<UStaticMesh>(TEXT("StaticMesh'/Game/Props/MUHead.MUHead'")));
	BodyMesh->SetStaticMesh(Find<UStaticMesh>(TEXT("StaticMesh'/Game/Props/MUBody.MUBody'")));
	LeftController->SetStaticMesh(Find<UStaticMesh>(TEXT("StaticMesh'/Game/VRContent/GenericController/GenericController_Left.GenericController_Left'")));
	RightController->SetStaticMesh(Find<UStaticMesh>(TEXT("StaticMesh'/Game/VRContent/GenericController/GenericController_Right.GenericController_Right'")));
	UStaticMesh* Cylinder = Find<UStaticMesh>(TEXT("StaticMesh'/Engine/BasicShapes/Cylinder.Cylinder'"));
	LeftBeam->SetStaticMesh(Cylinder);
	RightBeam->SetStaticMesh(Cylinder);
	LeftHandMesh->SetSkeletalMesh(Find<USkeletalMesh>(TEXT("SkeletalMesh'/Game/VRContent/Hands/Models/OculusHand_L.OculusHand_L'")), true);
	RightHandMesh->SetSkeletalMesh(Find<USkeletalMesh>(TEXT("SkeletalMesh'/Game/VRContent/Hands/Models/OculusHand_R.OculusHand_R'")), true);
	for (UPrimitiveComponent* Part : TArray<UPrimitiveComponent*>{HeadMesh, BodyMesh, NameTag, LeftController, RightController, LeftBeam, RightBeam, LeftHandMesh, RightHandMesh})
	{
		MakeInert(Part);
	}
	for (USceneComponent* Part : TArray<USceneComponent*>{Root, YawPivot, HeadPivot, HeadMesh, BodyMesh, NameTag, LeftController, RightController, LeftBeam,
			 RightBeam, LeftHandMesh, RightHandMesh})
	{
		Part->SetMobility(EComponentMobility::Movable);
	}
	PaintMaterialAsset = Find<UMaterialInterface>(TEXT("Material'/Game/Props/Alpha_Joints_MAT.Alpha_Joints_MAT'"));
	NameWidgetClass = LoadClass<UUserWidget>(nullptr, TEXT("/Game/VornicGUI/VornicMultiPlayerName"), nullptr, LOAD_NoWarn);
	SetActorEnableCollision(false);
}

// A peer is driven from afar and points at nothing locally, so both hit queries answer false and
// leave OutHit untouched.
bool AVornicCollabPeerAvatar::GetHitTarget(FHitResult& OutHit, int32 InteractionId)
{
	(void)OutHit;
	(void)InteractionId;
	return false;
}

bool AVornicCollabPeerAvatar::GetHitTargetByChannel(FHitResult& OutHit, ECollisionChannel Channel, int32 InteractionId)
{
	(void)OutHit;
	(void)Channel;
	(void)InteractionId;
	return false;
}

void AVornicCollabPeerAvatar::GetView(FVector& OutLocation, FRotator& OutRotation) const
{
	OutLocation = GetRootComponent() ? GetRootComponent()->GetComponentLocation() : FVector::ZeroVector;
	OutRotation = GetViewRotation();
}

AVornicController* AVornicCollabPeerAvatar::GetSimController() const
{
	return Cast<AVornicController>(GetController());
}

AVornicPlayerState* AVornicCollabPeerAvatar::GetVornicPlayerState() const
{
	return Cast<AVornicPlayerState>(GetPlayerState());
}

void AVornicCollabPeerAvatar::BeginPlay()
{
	Super::BeginPlay();
	// The plate's component ticks before the avatar, so the size that Tick reads is that of the
	// current frame.
	AddTickPrerequisiteComponent(NameTag);
	if (PaintMaterialAsset)
	{
		// One material instance serves the body and both beams, so that SetPeer colours them with
		// a single parameter.
		BodyMaterial = UMaterialInstanceDynamic::Create(PaintMaterialAsset, this);
		BodyMesh->SetMaterial(0, BodyMaterial);
		LeftBeam->SetMaterial(0, BodyMaterial);
		RightBeam->SetMaterial(0, BodyMaterial);
	}
	// The top of the body sits under the eye point, where the head is.
	if (BodyMesh->DoesSocketExist(TEXT("Top")))
	{
		const FVector Top = BodyMesh->GetSocketTransform(TEXT("Top"), RTS_Component).GetLocation();
		// Moves the mesh so that its Top socket lies HeadDrop below the eye point: with the socket
		// at height 30 the body goes to -42. Without the socket the mesh keeps its place.
		BodyMesh->SetRelativeLocation(FVector(-Top.X, -Top.Y, -HeadDrop - Top.Z));
	}
	FVector HeadTop = FVector::ZeroVector;
	if (HeadMesh->DoesSocketExist(TEXT("Top")))
	{
		HeadTop = HeadMesh->GetSocketTransform(TEXT("Top"), RTS_Component).GetLocation();
	}
	HeadTopOffset = FVector(HeadTop.X, HeadTop.Y, HeadTop.Z - HeadDrop);
	// A first place 25 cm above the head's top, until UpdateNameTagSize computes the real one.
	NameTag->SetRelativeLocation(FVector(HeadTop.X, HeadTop.Y, HeadTop.Z - HeadDrop + 25.0f));
	if (NameWidgetClass && NameWidgetClass->IsChildOf(UVornicUserAvatarName::StaticClass()))
	{
		NameWidget = Cast<UVornicUserAvatarName>(CreateWidget<UUserWidget>(GetWorld(), NameWidgetClass));
	}
	if (NameWidget && NameWidget->WidgetTree)
	{
		UWidgetTree* Tree = NameWidget->WidgetTree;
		if (UScaleBox* Box = Cast<UScaleBox>(Tree->RootWidget))
		{
			// UpdateNameTagSize sets the box's scale itself, which a scale box obeys only with
			// this stretch mode.
			Box->SetStretch(EStretch::UserSpecified);
		}
		else
		{
			// A widget whose root is no scale box gets one wrapped around it, with the old root as
			// content, so that the later code finds the same structure in both cases.
			UScaleBox* Made = Tree->ConstructWidget<UScaleBox>(UScaleBox::StaticClass(), TEXT("NameTagDetailBox"));
			UWidget* OldRoot = Tree->RootWidget;
			Tree->RootWidget = Made;
			if (OldRoot)
			{
				Made->SetContent(OldRoot);
			}
			Made->SetStretch(EStretch::UserSpecified);
		}
		NameTag->SetWidget(NameWidget);
		ApplyNameTagFont();
	}
	const TWeakObjectPtr<AVornicCollabPeerAvatar> Weak(this);
	// The voice manager outlives the avatar. The weak pointer covers a call after its end, and
	// EndPlay removes the binding through the stored handle.
	VoiceParticipantHandle = FVornicVoiceManager::Get().OnParticipantChanged.AddLambda([Weak](const FVornicVoiceParticipant& Participant) {
		if (AVornicCollabPeerAvatar* Self = Weak.Get())
		{
			Self->HandleVoiceParticipant(Participant);
		}
	});
	if (LeftHandPose.Init(LeftHandMesh, true))
	{
		RightHandPose.Init(RightHandMesh, false);
	}
	// Tracked hands of peers are drawn as the scene's settings draw the user's own.
	const AVornicViewerGameState* GameState = GetWorld() ? Cast<AVornicViewerGameState>(GetWorld()->GetGameState()) : nullptr;
	if (GameState && GameState->VornicFeatureManagerInstance)
	{
		const float Opacity = GameState->VornicFeatureManagerInstance->GetPermGUISettings().VRHandOpacity;
		LeftHandMesh->SetHandOpacity(Opacity);
		RightHandMesh->SetHandOpacity(Opacity);
	}
	// No pose has arrived yet, so this hides the avatar, which would otherwise show at its spawn
	// place.
	ApplyVisibility();
}

void AVornicCollabPeerAvatar::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	Voice.OnParticipantChanged.Remove(VoiceParticipantHandle);
	VoiceParticipantHandle.Reset();
	// Only this avatar's own binding goes: a peer back on a new connection has a new avatar that
	// took the same voice, and clearing it here would silence that one.
	if (!Peer.Voice.IsEmpty() && Voice.GetSpeakerActor(Peer.Voice) == this)
	{
		Voice.ClearSpeakerActor(Peer.Voice);
	}
	// Documents and their nodes are actors of their own and would stay in the world after the
	// avatar is gone.
	DisposeChosenAvatar();
	DisposeHandArt(true);
	DisposeHandArt(false);
	Super::EndPlay(EndPlayReason);
}

void AVornicCollabPeerAvatar::ApplyNameTagFont()
{
	if (!NameWidget || !NameWidget->WidgetTree)
	{
		return;
	}
	const FString Typeface = CVarTypeface.GetValueOnGameThread();
	const int32 Spacing = CVarLetterSpacing.GetValueOnGameThread();
	NameWidget->WidgetTree->ForEachWidget([&](UWidget* Widget) {
		if (UTextBlock* Text = Cast<UTextBlock>(Widget))
		{
			FSlateFontInfo Font = Text->GetFont();
			// An empty typeface setting keeps the widget's own one; the letter spacing is set in
			// either case.
			if (!Typeface.IsEmpty())
			{
				Font.TypefaceFontName = FName(*Typeface);
			}
			Font.LetterSpacing = Spacing;
			Text->SetFont(Font);
		}
	});
}

void AVornicCollabPeerAvatar::HandleVoiceParticipant(const FVornicVoiceParticipant& Participant)
{
	// The voice manager reports all participants to each avatar; the one whose identity equals
	// this peer's voice, in any letter case, moves the talking mark.
	if (NameWidget && !Peer.Voice.IsEmpty() && Participant.Identity.Equals(Peer.Voice, ESearchCase::IgnoreCase))
	{
		NameWidget->SetIsTalking(Participant.bIsSpeaking);
	}
}

// Takes over who the peer is: colour, name, voice and avatar. A call with an avatar address
// disposes the shown one and loads it afresh. Hand art is not fetched here but in SetHandTargets,
// when a hand is first seen. With bInPlateOnly the avatar's body parts stay hidden and the plate
// remains.
void AVornicCollabPeerAvatar::SetPeer(const FVornicRelayPeer& InPeer, bool bInPlateOnly)
{
	Peer = InPeer;
	bPlateOnly = bInPlateOnly;
	if (BodyMaterial)
	{
		BodyMaterial->SetVectorParameterValue(TEXT("Color"), VornicCollab::PeerColor(Peer.Color));
	}
	UpdateNameTag();
	if (!Peer.Voice.IsEmpty())
	{
		// Ties the peer's voice to this actor. EndPlay releases it if it still belongs to this
		// avatar.
		FVornicVoiceManager::Get().SetSpeakerActor(Peer.Voice, this);
	}
	if (!Peer.Avatar.IsEmpty())
	{
		LoadChosenAvatar();
	}
	ApplyVisibility();
}

// Pose targets ---------------------------------------------------------------------------------------

void AVornicCollabPeerAvatar::SetPoseTarget(const FVector& Location, const FRotator& Rotation, EVornicPeerMode InMode)
{
	TargetLocation = Location;
	TargetYaw = static_cast<float>(Rotation.Yaw);
	TargetPitch = static_cast<float>(Rotation.Pitch);
	// The first pose is taken over at once. Easing towards it would make the avatar slide in from
	// its spawn place.
	if (!bHasPose)
	{
		bHasPose = true;
		Yaw = TargetYaw;
		Pitch = TargetPitch;
		SetActorLocation(TargetLocation);
		YawPivot->SetWorldRotation(FRotator(0, Yaw, 0));
		HeadPivot->SetRelativeRotation(FRotator(Pitch, 0, 0));
	}
	Mode = InMode;
	ApplyVisibility();
}

void AVornicCollabPeerAvatar::SetHandTargets(const TOptional<FTransform>& Left, const TOptional<FTransform>& Right)
{
	// A hand that was absent snaps to its first target for the same reason. The test has to come
	// before the targets are overwritten.
	const bool bNewLeft = Left.IsSet() && !LeftTarget.IsSet();
	const bool bNewRight = Right.IsSet() && !RightTarget.IsSet();
	LeftTarget = Left;
	RightTarget = Right;
	if (bNewLeft)
	{
		LeftController->SetWorldTransform(*LeftTarget);
	}
	if (bNewRight)
	{
		RightController->SetWorldTransform(*RightTarget);
	}
	for (const bool bLeft : {true, false})
	{
		const FString& Art = bLeft ? Peer.LeftHand : Peer.RightHand;
		// The art is requested once for each side, and only when that hand is really in use, so
		// peers without controllers cause no download.
		if ((bLeft ? Left : Right).IsSet() && !bHandArtRequested[bLeft ? 0 : 1] && !Art.IsEmpty())
		{
			LoadHandArt(bLeft);
		}
	}
	ApplyVisibility();
}

void AVornicCollabPeerAvatar::PlaceBeam(UStaticMeshComponent* Beam, float Length, const FVector& Direction)
{
	// Negated so that NaN ends here as well as zero. The beam keeps its old place, which does not
	// matter: ApplyVisibility hides a beam without a length.
	if (!(Length > 0.0f))
	{
		return;
	}
	const FVector Z = NearZero(Direction) ? FVector(1, 0, 0) : Direction.GetSafeNormal();
	// A beam that points almost straight up or down would make the cross product below vanish, so
	// another reference axis is used there.
	const FVector Up = FMath::Abs(Z.Z) >= 0.9999 ? FVector(1, 0, 0) : FVector(0, 0, 1);
	const FVector X = FVector::CrossProduct(Up, Z).GetSafeNormal();
	const FVector Y = FVector::CrossProduct(Z, X);
	Beam->SetRelativeRotation(FMatrix(X, Y, Z, FVector::ZeroVector).ToQuat());
	// The engine's cylinder is 100 units long and wide with its origin in the middle. A beam of
	// 200 cm is moved 100 cm forward and scaled to 2 along Z; 0.005 makes it half a centimetre
	// thick.
	Beam->SetRelativeLocation(Z * 0.5 * Length);
	Beam->SetRelativeScale3D(FVector(0.005, 0.005, Length / 100.0));
}

void AVornicCollabPeerAvatar::SetHandBeams(float LeftLength, const FVector& LeftDirection, float RightLength, const FVector& RightDirection)
{
	// Lengths arrive from outside; one that is not finite counts as no beam.
	LeftBeamLength = FMath::IsFinite(LeftLength) ? LeftLength : 0.0f;
	RightBeamLength = FMath::IsFinite(RightLength) ? RightLength : 0.0f;
	PlaceBeam(LeftBeam, LeftBeamLength, LeftDirection);
	PlaceBeam(RightBeam, RightBeamLength, RightDirection);
	// While a beam is on, the aim keeps the direction it had when the beam came on.
	const auto KeepAim = [](FVector& Aim, float Length, const FVector& Direction) {
		// An aim is taken over while the beam is off, or if none is known yet. So the hand art
		// does not tip about while the peer points at something.
		if (!NearZero(Direction) && (Length <= 0.0f || NearZero(Aim)))
		{
			Aim = SafeUnit(Direction);
		}
	};
	KeepAim(LeftAim, LeftBeamLength, LeftDirection);
	KeepAim(RightAim, RightBeamLength, RightDirection);
	// The aim may just have changed, and the art's tilt follows from it.
	PlaceHandArt(true);
	PlaceHandArt(false);
	ApplyVisibility();
}

void AVornicCollabPeerAvatar::SetJointTargets(const TArray<FVector>& Left, const TArray<FVector>& Right)
{
	LeftJointTargets = Left;
	RightJointTargets = Right;
	const auto Snap = [](const TArray<FVector>& Target, TArray<FVector>& Smoothed, const FVornicCollabHandPose& Pose, UVornicHandComponentReplica* Mesh) {
		// Any count but the full one means that the hand is not tracked. Dropping the smoothed
		// joints makes the next full set snap instead of easing over from where the hand was lost.
		if (Target.Num() != FVornicCollabHandPose::NumJoints)
		{
			Smoothed.Reset();
			return;
		}
		if (Smoothed.Num() != FVornicCollabHandPose::NumJoints)
		{
			Smoothed = Target;
			if (Pose.bReady)
			{
				// The component goes to the wrist first and the bones are set in world space
				// afterwards; moving it later would shift them all.
				Mesh->SetWorldLocation(Smoothed[0]);
				Pose.Apply(Mesh, Smoothed);
			}
		}
	};
	Snap(LeftJointTargets, LeftJoints, LeftHandPose, LeftHandMesh);
	Snap(RightJointTargets, RightJoints, RightHandPose, RightHandMesh);
	ApplyVisibility();
}

// Tick -----------------------------------------------------------------------------------------------

void AVornicCollabPeerAvatar::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	// Before the first pose there is no target, and easing would pull the avatar towards an unset
	// place.
	if (!bHasPose)
	{
		return;
	}
	const float A = Alpha(DeltaSeconds);
	const FVector Current = GetActorLocation();
	SetActorLocation(Current + (TargetLocation - Current) * A);
	float D = TargetYaw - Yaw;
	// Turns the short way round: from 170 to -170 the plain difference is -340, and adding 360
	// makes it a turn of 20.
	if (D > 180.0f)
	{
		D -= 360.0f;
	}
	else if (D < -180.0f)
	{
		D += 360.0f;
	}
	Yaw += D * A;
	Pitch += (TargetPitch - Pitch) * A;
	YawPivot->SetWorldRotation(FRotator(0, Yaw, 0));
	HeadPivot->SetRelativeRotation(FRotator(Pitch, 0, 0));
	for (const bool bLeft : {true, false})
	{
		const TOptional<FTransform>& Target = bLeft ? LeftTarget : RightTarget;
		if (!Target.IsSet())
		{
			continue;
		}
		UStaticMeshComponent* Controller = bLeft ? LeftController : RightController;
		// The cheaper interpolation leaves the length open, so the result is normalised, with the
		// identity as the way out for unusable input.
		const FQuat Rotation = SafeNormal(FQuat::Slerp_NotNormalized(Controller->GetComponentQuat(), Target->GetRotation(), A));
		const FVector Location = Controller->GetComponentLocation() + (Target->GetLocation() - Controller->GetComponentLocation()) * A;
		Controller->SetWorldLocationAndRotation(Location, Rotation);
	}
	for (const bool bLeft : {true, false})
	{
		UVornicHandComponentReplica* Mesh = bLeft ? LeftHandMesh : RightHandMesh;
		const TArray<FVector>& Target = bLeft ? LeftJointTargets : RightJointTargets;
		TArray<FVector>& Smoothed = bLeft ? LeftJoints : RightJoints;
		const FVornicCollabHandPose& Pose = bLeft ? LeftHandPose : RightHandPose;
		// A hidden hand is not posed, which spares the work for all its bones. Both arrays must be
		// complete, because the loop below indexes them without checks.
		if (!Mesh->IsVisible() || Target.Num() != FVornicCollabHandPose::NumJoints || Smoothed.Num() != FVornicCollabHandPose::NumJoints || !Pose.bReady)
		{
			continue;
		}
		for (int32 I = 0; I < FVornicCollabHandPose::NumJoints; ++I)
		{
			Smoothed[I] += (Target[I] - Smoothed[I]) * A;
		}
		Mesh->SetWorldLocation(Smoothed[0]);
		Pose.Apply(Mesh, Smoothed);
	}
	const UWorld* World = GetWorld();
	const APlayerController* Viewer = VornicLocalPlayer::GetController(World);
	// Without a local camera there is nobody to turn the plate to; it keeps its direction and
	// size.
	if (!Viewer || !Viewer->PlayerCameraManager)
	{
		return;
	}
	const FVector Direction = Viewer->PlayerCameraManager->GetCameraLocation() - NameTag->GetComponentLocation();
	// Yaw alone is used, so the plate turns to the viewer but stays upright when seen from above
	// or below.
	NameTag->SetWorldRotation(FRotator(0, Direction.Rotation().Yaw, 0));
	UpdateNameTagSize(static_cast<float>(Direction.Size()));
}

// Visibility -----------------------------------------------------------------------------------------

void AVornicCollabPeerAvatar::ApplyVisibility()
{
	// The one place where visibility is decided. It reads stored state only and can be called
	// after any change and in any order. Observing the peer or the mechanical mode hides
	// everything, the plate too.
	const bool bPresent = bHasPose && !bObserved && Mode != EVornicPeerMode::Mechanical;
	// With plate only, the body is hidden but bPresent stays true, so the plate and worn gadgets
	// still show.
	const bool bShown = bPresent && !bPlateOnly;
	// Visibility is not passed on to attached components, here and below: each part has its own
	// rule, and passing it on would overrule them.
	NameTag->SetVisibility(bPresent, false);
	YawPivot->SetVisibility(bShown, false);
	HeadPivot->SetVisibility(bShown, false);
	HeadMesh->SetVisibility(bShown && !bChosenAvatarShown, false);
	// The built-in body is shown in walk mode only; the head shows in the other modes that are not
	// hidden as well.
	BodyMesh->SetVisibility(bShown && !bChosenAvatarShown && Mode == EVornicPeerMode::Walk, false);
	bool bGadgetHand[2] = {false, false};
	for (const FWornGadget& Gadget : WornGadgets)
	{
		// Gadget slots count the other way round from the side index below: slot 0 is the right
		// hand and slot 1 the left, while side 0 is the left. Mixing them up hides the wrong
		// controller.
		if (Gadget.Node.IsValid() && (Gadget.Slot == 0 || Gadget.Slot == 1))
		{
			bGadgetHand[Gadget.Slot] = true;
		}
	}
	for (const bool bLeft : {true, false})
	{
		const TOptional<FTransform>& Target = bLeft ? LeftTarget : RightTarget;
		const bool bTracked = (bLeft ? LeftJointTargets : RightJointTargets).Num() == FVornicCollabHandPose::NumJoints;
		// Tracked fingers and a gadget in the hand each take the place of controller, hand art and
		// beam. Of controller and hand art, the art wins once it is ready.
		const bool bControllerMode = bShown && Target.IsSet() && !bTracked && !bGadgetHand[bLeft ? 1 : 0];
		const int32 Side = bLeft ? 0 : 1;
		(bLeft ? LeftController : RightController)->SetVisibility(bControllerMode && !bHandArtReady[Side], false);
		AVornicDocumentNode* Art = bLeft ? LeftHandArt : RightHandArt;
		const bool bArtShown = bControllerMode && bHandArtReady[Side];
		// The art is a tree of nodes, so it is touched on a change only. bHandArtShown remembers
		// the last state, and collision is switched off again after each switch.
		if (IsValid(Art) && !Art->IsActorBeingDestroyed() && bArtShown != bHandArtShown[Side])
		{
			bHandArtShown[Side] = bArtShown;
			Art->SetViewerVisibility(bArtShown, true, true);
			PeerArtCollisionOff(Art);
		}
		(bLeft ? LeftBeam : RightBeam)->SetVisibility(bControllerMode && (bLeft ? LeftBeamLength : RightBeamLength) > 0.0f, false);
		(bLeft ? LeftHandMesh : RightHandMesh)->SetVisibility(bShown && bTracked && (bLeft ? LeftHandPose : RightHandPose).bReady, false);
	}
	if (bChosenAvatarShown)
	{
		for (AVornicTransformNode* Node : TArray<AVornicTransformNode*>{AvatarDocument, HeadNode.Get(), BodyNode.Get()})
		{
			if (IsValid(Node) && !Node->IsActorBeingDestroyed())
			{
				Node->SetViewerVisibility(bShown, true, true);
			}
		}
		// The avatar's own hand nodes must stay hidden, since tracked hands, controllers or hand
		// art stand for them. They are hidden after the document was shown, so that showing it
		// does not bring them back.
		for (const TWeakObjectPtr<AVornicTransformNode>& Hidden : HiddenHandNodes)
		{
			if (AVornicTransformNode* Node = Hidden.Get(); IsValid(Node) && !Node->IsActorBeingDestroyed())
			{
				Node->SetViewerVisibility(false, true, true);
			}
		}
		PeerArtCollisionOff(AvatarDocument);
	}
	for (const FWornGadget& Gadget : WornGadgets)
	{
		AVornicTransformNode* Node = Gadget.Node.Get();
		if (IsValid(Node) && !Node->IsActorBeingDestroyed())
		{
			// Slot -1 is a gadget worn apart from the hands and needs just the peer's presence.
			// One in a hand also needs that hand's target; without it there is no place to show
			// it.
			const bool bVisible = bPresent && (Gadget.Slot == -1 || (Gadget.Slot == 1 && LeftTarget.IsSet()) || (Gadget.Slot == 0 && RightTarget.IsSet()));
			Node->SetViewerVisibility(bVisible, true, true);
		}
	}
}

// Gadgets --------------------------------------------------------------------------------------------

USceneComponent* AVornicCollabPeerAvatar::GetControllerComponent(bool bLeft) const
{
	// The controller components are placed by Tick even while they are hidden, so things attached
	// to them keep following the hand.
	return bLeft ? LeftController : RightController;
}

void AVornicCollabPeerAvatar::WearGadget(AVornicTransformNode* Node, int32 Slot)
{
	if (!IsValid(Node) || Node->IsActorBeingDestroyed())
	{
		return;
	}
	// An older entry of the same node goes first, so a node has one slot at most and wearing it
	// again moves it.
	WornGadgets.RemoveAll([Node](const FWornGadget& Entry) { return Entry.Node.Get() == Node; });
	WornGadgets.Add({Node, Slot});
	ApplyVisibility();
}

bool AVornicCollabPeerAvatar::TakeOffGadget(AVornicTransformNode* Node)
{
	if (WornGadgets.RemoveAll([Node](const FWornGadget& Entry) { return Entry.Node.Get() == Node; }) == 0)
	{
		return false;
	}
	if (IsValid(Node) && !Node->IsActorBeingDestroyed())
	{
		// The avatar may have hidden the node along with itself; once taken off it belongs to the
		// scene again and has to be visible.
		Node->SetViewerVisibility(true, true, true);
	}
	ApplyVisibility();
	return true;
}

void AVornicCollabPeerAvatar::TakeOffAllGadgets()
{
	// Taking a gadget off may change WornGadgets through TakeOffGadget, so the loop runs over a
	// copy. The reset afterwards drops entries that are no equippables or whose node is gone.
	const TArray<FWornGadget> Copy = WornGadgets;
	for (const FWornGadget& Gadget : Copy)
	{
		if (AVornicEquippableNode* Equippable = Cast<AVornicEquippableNode>(Gadget.Node.Get()); IsValid(Equippable) && !Equippable->IsActorBeingDestroyed())
		{
			Equippable->UnEquip();
		}
	}
	WornGadgets.Reset();
}

TOptional<int32> AVornicCollabPeerAvatar::GetGadgetSlot(const AVornicTransformNode* Node) const
{
	for (const FWornGadget& Entry : WornGadgets)
	{
		if (Entry.Node.Get() == Node)
		{
			return Entry.Slot;
		}
	}
	// An unset result means "not worn", which differs from slot -1.
	return {};
}

void AVornicCollabPeerAvatar::SetObserved(bool bInObserved)
{
	if (bObserved == bInObserved)
	{
		return;
	}
	bObserved = bInObserved;
	ApplyVisibility();
}

// Name plate -----------------------------------------------------------------------------------------

void AVornicCollabPeerAvatar::MakeNameForms(const FString& Name, FString OutForms[3])
{
	const TArray<FString> Words = NameWords(Name);
	OutForms[0] = Name;
	OutForms[1] = Words.Num() >= 2 ? Words[0] : Name;
	if (Words.Num() >= 2)
	{
		// Only a to z are raised: other letters stand as the name writes them.
		FString Initials;
		for (int32 I = 0; I < FMath::Min(3, Words.Num()); ++I)
		{
			const TCHAR First = Words[I][0];
			Initials.AppendChar(First >= TEXT('a') && First <= TEXT('z') ? TCHAR(First - TEXT('a') + TEXT('A')) : First);
		}
		OutForms[2] = Initials;
	}
	else
	{
		OutForms[2] = Name.Left(3);
	}
}

void AVornicCollabPeerAvatar::UpdateNameTag()
{
	MakeNameForms(Peer.Name, NameForms);
	// The measured widths belong to the old name. Zero means "not measured", and UpdateNameTagForm
	// then estimates.
	NameFormWidths[0] = NameFormWidths[1] = NameFormWidths[2] = 0.0f;
	NameForm = 0;
	NameFormSettle = 0;
	if (NameWidget)
	{
		NameWidget->SetName(NameForms[0]);
	}
}

// How much larger the plate is drawn so that a far name keeps its size on screen. With the
// defaults it is 1 up to 1100 cm, 2 at 2200 cm, and 3 from 3300 cm on. A setting of 0 or a
// distance that is not finite gives 1.
float AVornicCollabPeerAvatar::NameTagGrow(float Distance)
{
	const float Fixed = CVarFixedSizeDistance.GetValueOnGameThread();
	if (!(Fixed > 0.0f) || !FMath::IsFinite(Distance))
	{
		return 1.0f;
	}
	return FMath::Clamp(Distance / Fixed, 1.0f, FMath::Max(1.0f, CVarMaxGrow.GetValueOnGameThread()));
}

// Chooses how short the name has to be so that the grown plate stays within the greatest width,
// and lowers Grow if even that form is too wide. Expects the width of the plate as laid out now,
// before growing.
void AVornicCollabPeerAvatar::UpdateNameTagForm(float& Grow, float PlateWidth)
{
	const int32 Previous = NameFormSettle++;
	// After a change of text the layout needs a moment, and the first two calls may still see the
	// old width. From the third call on the width is taken as that of the present form.
	if (Previous >= 2)
	{
		NameFormWidths[NameForm] = PlateWidth;
	}
	const float Base = NameFormWidths[NameForm] > 0.0f ? NameFormWidths[NameForm] : PlateWidth;
	const auto Estimate = [&](int32 K) {
		// A form not yet measured is estimated by its number of letters: if 10 letters take 40 cm,
		// 4 letters are expected to take 16 cm.
		return NameFormWidths[K] > 0.0f ? NameFormWidths[K] : NameForms[K].Len() * Base / FMath::Max(NameForms[NameForm].Len(), 1);
	};
	const float MaxWidth = CVarMaxWidth.GetValueOnGameThread();
	int32 F = 0;
	if (Grow > 1.0f && MaxWidth > 0.0f)
	{
		// Going back to a longer form asks for a tenth of spare room: with 160 cm as the limit,
		// the full name gives way above 160 but returns at 144 or less. Without this gap the text
		// would flicker at the limit.
		if (Estimate(0) * Grow > MaxWidth * (NameForm > 0 ? 0.9f : 1.0f))
		{
			F = 1;
			if (Estimate(1) * Grow > MaxWidth * (NameForm == 2 ? 0.9f : 1.0f))
			{
				F = 2;
			}
		}
		// If the chosen form is still too wide, growth is cut: an 80 cm form with a Grow of 3 gets
		// 160 / 80 = 2. It does not go below 1, so a near plate is not shrunk.
		Grow = FMath::Clamp(MaxWidth / FMath::Max(Estimate(F), 1.0f), 1.0f, Grow);
	}
	if (F != NameForm)
	{
		const bool bSameText = NameForms[F].Equals(NameForms[NameForm], ESearchCase::CaseSensitive);
		NameForm = F;
		if (bSameText)
		{
			// The text stays the same, as with a name of one word, so no new layout follows and
			// the next call may measure at once.
			NameFormSettle = 3;
		}
		else
		{
			NameFormSettle = 0;
			if (NameWidget)
			{
				NameWidget->SetName(NameForms[F]);
			}
		}
	}
}

// Height of the head's top above the eye point, for placing the plate. The built-in head's value
// serves until a chosen avatar is shown.
float AVornicCollabPeerAvatar::MeasureHeadTop() const
{
	const float Default = static_cast<float>(HeadTopOffset.Z);
	AVornicTransformNode* Head = HeadNode.Get();
	if (!bChosenAvatarShown || !IsValid(Head))
	{
		return Default;
	}
	// The chosen head's top: its overall box, or the skinned meshes a joint head drives.
	double Top = 0.0;
	bool bFound = false;
	// The list is filled for joint heads only. A joint has no extent of its own, so the meshes it
	// drives are measured in the loop below.
	if (HeadMeshNodes.IsEmpty())
	{
		const FBox Box = Head->GetOverallBoundingBox();
		bFound = Box.IsValid != 0;
		Top = Box.Max.Z;
	}
	for (const TWeakObjectPtr<AVornicTransformNode>& Weak : HeadMeshNodes)
	{
		const AVornicTransformNode* Node = Weak.Get();
		if (!IsValid(Node))
		{
			continue;
		}
		TArray<USkinnedMeshComponent*> Meshes;
		Node->GetComponents(Meshes);
		for (const USkinnedMeshComponent* Mesh : Meshes)
		{
			if (Mesh && Mesh->IsVisible())
			{
				const double MeshTop = Mesh->Bounds.Origin.Z + Mesh->Bounds.BoxExtent.Z;
				Top = bFound ? FMath::Max(Top, MeshTop) : MeshTop;
				bFound = true;
			}
		}
	}
	// Far above or below the eye point, the measure is not the head's: the built-in top stands.
	const double Relative = bFound ? Top - GetActorLocation().Z : 1000.0;
	return Relative > -30.0 && Relative < 40.0 ? static_cast<float>(Relative) : Default;
}

// Settles the plate's text form, drawing resolution, world size and place for the viewer's
// distance in cm. Drawing a far plate with fewer pixels and scaling it up in the world keeps its
// size while it is sampled more evenly.
void AVornicCollabPeerAvatar::UpdateNameTagSize(float Distance)
{
	const FVector2D Draw = NameTag->GetDrawSize();
	// Before the first layout the size is empty, and the divisions below need a real one.
	if (!NameTag->IsVisible() || Draw.X < 1.0 || Draw.Y < 1.0)
	{
		return;
	}
	UScaleBox* Box = NameWidget && NameWidget->WidgetTree ? Cast<UScaleBox>(NameWidget->WidgetTree->RootWidget) : nullptr;
	FVector2D Desired = FVector2D::ZeroVector;
	if (Box && Box->GetContent())
	{
		// The content's size, unlike the drawn one, does not contain the box's scale, so it stays
		// the same when the render scale changes.
		Desired = Box->GetContent()->GetDesiredSize();
	}
	const bool bDesiredValid = Desired.X >= 1.0 && Desired.Y >= 1.0;
	const FVector2D Size = bDesiredValid ? Desired : Draw;
	const float CurrentScale = bDesiredValid ? NameTagRenderScale : 1.0f;
	float Grow = NameTagGrow(Distance);
	const float PlateWidth = PlateScale * static_cast<float>(Size.X);
	UpdateNameTagForm(Grow, PlateWidth);
	float Wanted = 1.0f;
	const float PixelsPerDegree = CVarPixelsPerDegree.GetValueOnGameThread();
	if (PixelsPerDegree > 0.0f && bDesiredValid)
	{
		const float HalfAngle = FMath::Atan(PlateWidth * Grow * 0.5f / FMath::Max(Distance, 1.0f));
		const float Angle = FMath::RadiansToDegrees(2.0f * HalfAngle);
		// Aims at two drawn pixels for each pixel on the display. A plate 500 units (30 cm) wide
		// at 1000 cm spans about 1.72 degrees; 2 * 26 * 1.72 / 500 gives a scale of about 0.18.
		const float Target = 2.0f * PixelsPerDegree * Angle / static_cast<float>(Size.X);
		Wanted = NameTagRenderScale;
		// The scale in use is kept while it lies between 0.85 and 1.6 times the target, so walking
		// about does not force a new layout all the time.
		if (NameTagRenderScale < 0.85f * Target || NameTagRenderScale > 1.6f * Target)
		{
			// Rounds up to the next half power of two, between 1/32 and 1: the target 0.18 becomes
			// 0.25, which lies inside the band above and so holds.
			Wanted = FMath::Clamp(FMath::Pow(2.0f, FMath::CeilToFloat(2.0f * FMath::Log2(FMath::Max(Target, 1.0e-6f))) / 2.0f), 0.03125f, 1.0f);
		}
	}
	bool bScaleChanged = false;
	if (Box && Wanted != NameTagRenderScale)
	{
		NameTagRenderScale = Wanted;
		Box->SetUserSpecifiedScale(Wanted);
		bScaleChanged = true;
	}
	const float Interval = CVarLogInterval.GetValueOnGameThread();
	const double Now = GetWorld() ? GetWorld()->GetTimeSeconds() : 0.0;
	// A change of scale is logged at once; otherwise the interval sets the pace.
	if (Interval > 0.0f && (bScaleChanged || Now >= NextNameTagLogTime))
	{
		NextNameTagLogTime = Now + Interval;
		if (!bReportedRenderSettings)
		{
			bReportedRenderSettings = true;
			FString Settings;
			for (const TCHAR* Name : {TEXT("r.ScreenPercentage"), TEXT("xr.SecondaryScreenPercentage.HMDRenderTarget"), TEXT("vr.PixelDensity"),
					 TEXT("r.MobileContentScaleFactor"), TEXT("r.MSAACount"), TEXT("r.Mobile.AntiAliasing"), TEXT("xr.VRS.FoveationLevel"),
					 TEXT("xr.VRS.DynamicFoveation"), TEXT("r.MaxAnisotropy"), TEXT("vornic.Collab.NameTagFixedSizeDistance"),
					 TEXT("vornic.Collab.NameTagMaxGrow"), TEXT("vornic.Collab.NameTagMaxWidth"), TEXT("vornic.Collab.NameTagHeadGap"),
					 TEXT("vornic.Collab.NameTagPixelsPerDegree"), TEXT("vornic.Collab.NameTagLogInterval"), TEXT("vornic.Collab.NameTagTypeface"),
					 TEXT("vornic.Collab.NameTagLetterSpacing"), TEXT("vornic.Collab.PeerHandArtTilt")})
			{
				const IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
				Settings += FString::Printf(TEXT(" %s=%s"), Name, Variable ? *Variable->GetString() : TEXT("-"));
			}
			const IXRTrackingSystem* XR = GetEngineXRSystem().Get();
			UE_LOG(LogVornicCollab, Log, TEXT("NameTag render settings: xr=%s%s"), XR ? *XR->GetSystemName().ToString() : TEXT("none"), *Settings);
		}
		UE_LOG(LogVornicCollab, Verbose, TEXT("NameTag %d: distance %.0f grow %.2f form %d scale %.3f"), Peer.Id, Distance, Grow, NameForm, NameTagRenderScale);
	}
	// Divides by the scale from before this call's change, because the plate was already drawn
	// with it in this frame. At a render scale of 0.25 and no growth the component gets 0.06 /
	// 0.25 = 0.24, so the size in the world stays the same.
	const float WorldScale = Grow * PlateScale / CurrentScale;
	// The plate is placed by its centre, so half its grown height is added; it then grows upwards
	// and does not sink into the head.
	const float Z = MeasureHeadTop() + CVarHeadGap.GetValueOnGameThread() + static_cast<float>(Size.Y) * 0.5f * PlateScale * Grow;
	const FVector Location(HeadTopOffset.X, HeadTopOffset.Y, Z);
	const float OldScale = static_cast<float>(NameTag->GetComponentScale().X);
	const FVector OldLocation = NameTag->GetRelativeLocation();
	// Changes below 1 % in size or half a centimetre in place are left out, which keeps the plate
	// still while the measures waver.
	if (FMath::Abs(OldScale - WorldScale) > 0.01f * WorldScale || FMath::Abs(OldLocation.X - Location.X) > 0.5 || FMath::Abs(OldLocation.Y - Location.Y) > 0.5
		|| FMath::Abs(OldLocation.Z - Location.Z) > 0.5)
	{
		NameTag->SetWorldScale3D(FVector(WorldScale));
		NameTag->SetRelativeLocation(Location);
	}
}

// Chosen avatar and hand art ------------------------------------------------------------------------

bool AVornicCollabPeerAvatar::IsPeerArtAddress(const FString& Address)
{
	return VornicPeerModels::IsFetchable(Address);
}

void AVornicCollabPeerAvatar::LoadChosenAvatar()
{
	// The old avatar goes first, also if the new address is refused; the built-in head then takes
	// over.
	DisposeChosenAvatar();
	if (!IsPeerArtAddress(Peer.Avatar))
	{
		UE_LOG(LogVornicCollab, Warning, TEXT("Peer %d's avatar is not a public http(s) address: the built-in head is shown"), Peer.Id);
		return;
	}
	AvatarDocument = AVornicDocumentNode::SpawnNewDocumentNode(GetWorld(), Peer.Avatar, true);
	if (!AvatarDocument)
	{
		return;
	}
	const TWeakObjectPtr<AVornicCollabPeerAvatar> Weak(this);
	// Both handlers are bound before LoadDocument starts, so that no outcome can come before
	// someone listens.
	AvatarDocument->OnDocumentReadFinished.BindLambda([Weak](const FVornicReaderEventData&) {
		if (AVornicCollabPeerAvatar* Self = Weak.Get())
		{
			Self->HandleAvatarRead();
		}
	});
	AvatarDocument->OnDocumentReadFailed.BindLambda([Weak](const FVornicReadOperation*) {
		if (AVornicCollabPeerAvatar* Self = Weak.Get())
		{
			Self->DisposeChosenAvatar();
			Self->ApplyVisibility();
		}
	});
	AvatarDocument->LoadDocument();
}

// Turns the loaded document into the peer's head and body: finds the parts by name, moves the
// head's anchor onto the head pivot and then hangs the parts on the pivots. The order matters,
// because the attachments keep the world place reached by then.
void AVornicCollabPeerAvatar::HandleAvatarRead()
{
	AVornicDocumentNode* Document = AvatarDocument;
	if (!IsValid(Document) || Document->IsActorBeingDestroyed())
	{
		return;
	}
	Document->SetNodeMobility(EComponentMobility::Movable);
	// Done before anything is shown or moved, so that the art cannot push the local user on its
	// way to its place.
	MakeArtInert(Document);
	for (AVornicTransformNode* Node : Document->GetDescendantNodes())
	{
		if (!IsValid(Node))
		{
			continue;
		}
		const FString Name = Node->GetNodeName();
		// Names match in any letter case. If a document has several heads or bodies, the last one
		// found is used.
		if (Name.Equals(TEXT("Head"), ESearchCase::IgnoreCase))
		{
			HeadNode = Node;
		}
		else if (Name.Equals(TEXT("Body"), ESearchCase::IgnoreCase))
		{
			BodyNode = Node;
		}
		else if (Name.Equals(TEXT("LeftHand"), ESearchCase::IgnoreCase) || Name.Equals(TEXT("RightHand"), ESearchCase::IgnoreCase))
		{
			Node->SetViewerVisibility(false, true, true);
			HiddenHandNodes.Add(Node);
		}
	}
	AVornicTransformNode* Head = HeadNode.Get();
	// Without a head there is nothing to align the avatar by, so it is dropped and the built-in
	// parts return.
	if (!IsValid(Head))
	{
		DisposeChosenAvatar();
		ApplyVisibility();
		return;
	}
	// A head on a skeletal joint is the skinned meshes it drives, anchored at the joint; any other
	// head is anchored at the centre of its box.
	AVornicSkeletalJointNode* JointHead = Cast<AVornicSkeletalJointNode>(Head);
	FVector Anchor = Head->GetActorLocation();
	if (JointHead)
	{
		for (AVornic3DSkeletalObjectNode* Skinned : JointHead->GetAffectedSkeletalObjects())
		{
			if (IsValid(Skinned))
			{
				Skinned->SetViewerVisibility(true, true, true);
				HeadMeshNodes.Add(Skinned);
			}
		}
	}
	else if (const FBox Bounds = Head->GetOverallBoundingBox(); Bounds.IsValid)
	{
		Anchor = Bounds.GetCenter();
	}
	FActorSpawnParameters Always;
	Always.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	// A helper node is spawned at the anchor and the document hung below it. Moving the helper to
	// the pivot then carries the whole document so that the anchor lands there, wherever the file
	// has its origin.
	AvatarParent = GetWorld()->SpawnActor<AVornicTransformNode>(Anchor, Document->GetActorRotation(), Always);
	if (!AvatarParent)
	{
		DisposeChosenAvatar();
		return;
	}
	AvatarParent->SetNodeMobility(EComponentMobility::Movable);
	Document->SetParent_Internal(AvatarParent, FAttachmentTransformRules::KeepWorldTransform);
	// A joint lies lower in the head than the centre of a box, so the target for joint heads is 19
	// cm below the pivot.
	const FVector Pivot = HeadPivot->GetComponentLocation() - FVector(0.0, 0.0, JointHead ? 19.0 : 0.0);
	// The additional 90 degrees turn the document's front to the avatar's forward direction.
	AvatarParent->SetNodeTransform_Internal(FTransform(FRotator(0, Yaw + 90.0f, 0), Pivot, FVector::OneVector), false, false);
	if (!JointHead && Head->GetRootComponent())
	{
		// The head follows pitch and yaw through HeadPivot; document and body go to YawPivot and
		// just turn. A head on a joint stays in its document, as taking it out would part it from
		// the skeleton, so such an avatar does not nod.
		Head->GetRootComponent()->AttachToComponent(HeadPivot, FAttachmentTransformRules::KeepWorldTransform);
	}
	if (Document->GetRootComponent())
	{
		Document->GetRootComponent()->AttachToComponent(YawPivot, FAttachmentTransformRules::KeepWorldTransform);
	}
	if (AVornicTransformNode* Body = BodyNode.Get(); !JointHead && IsValid(Body) && Body->GetRootComponent())
	{
		Body->GetRootComponent()->AttachToComponent(YawPivot, FAttachmentTransformRules::KeepWorldTransform);
	}
	bChosenAvatarShown = true;
	ApplyVisibility();
}

// Clears the flag and the node references before the actors are destroyed, so no other method
// finds half of an avatar. Works with nothing loaded as well. It does not refresh visibility; a
// caller that goes on living calls ApplyVisibility for that.
void AVornicCollabPeerAvatar::DisposeChosenAvatar()
{
	bChosenAvatarShown = false;
	HeadNode.Reset();
	BodyNode.Reset();
	HiddenHandNodes.Reset();
	HeadMeshNodes.Reset();
	DestroyDocument(AvatarDocument);
	AvatarDocument = nullptr;
	if (IsValid(AvatarParent) && !AvatarParent->IsActorBeingDestroyed())
	{
		AvatarParent->Destroy();
	}
	AvatarParent = nullptr;
}

void AVornicCollabPeerAvatar::LoadHandArt(bool bLeft)
{
	const int32 Side = bLeft ? 0 : 1;
	// Set before the address is tested and not cleared on failure. SetHandTargets comes with every
	// hand update and would otherwise start the same failing load again and again.
	bHandArtRequested[Side] = true;
	DisposeHandArt(bLeft);
	const FString& Address = bLeft ? Peer.LeftHand : Peer.RightHand;
	if (!IsPeerArtAddress(Address))
	{
		UE_LOG(LogVornicCollab, Warning, TEXT("Peer %d's hand art is not a public http(s) address: the controller is shown"), Peer.Id);
		return;
	}
	// A reference to the member, so that the new document is stored on the right side and
	// DisposeHandArt finds it.
	AVornicDocumentNode*& Art = bLeft ? LeftHandArt : RightHandArt;
	Art = AVornicDocumentNode::SpawnNewDocumentNode(GetWorld(), Address, true);
	if (!Art)
	{
		return;
	}
	const TWeakObjectPtr<AVornicCollabPeerAvatar> Weak(this);
	Art->OnDocumentReadFinished.BindLambda([Weak, bLeft](const FVornicReaderEventData&) {
		if (AVornicCollabPeerAvatar* Self = Weak.Get())
		{
			Self->HandleHandArtRead(bLeft);
		}
	});
	Art->OnDocumentReadFailed.BindLambda([Weak, bLeft](const FVornicReadOperation*) {
		if (AVornicCollabPeerAvatar* Self = Weak.Get())
		{
			Self->HandleHandArtFailed(bLeft);
		}
	});
	Art->LoadDocument();
}

void AVornicCollabPeerAvatar::HandleHandArtRead(bool bLeft)
{
	const int32 Side = bLeft ? 0 : 1;
	AVornicDocumentNode* Art = bLeft ? LeftHandArt : RightHandArt;
	if (!IsValid(Art) || Art->IsActorBeingDestroyed())
	{
		return;
	}
	Art->SetNodeMobility(EComponentMobility::Movable);
	MakeArtInert(Art);
	// Hidden until it is in place. bHandArtShown is set to match, so that ApplyVisibility below
	// sees a change and shows it if the hand is in use.
	Art->SetViewerVisibility(false, true, true);
	bHandArtShown[Side] = false;
	if (Art->GetRootComponent())
	{
		// The art hangs on the controller component and so follows its smoothing; its own scale is
		// kept.
		Art->GetRootComponent()->AttachToComponent(GetControllerComponent(bLeft), FAttachmentTransformRules::SnapToTargetNotIncludingScale);
	}
	bHandArtReady[Side] = true;
	// A tilt that no real one comes near, so that PlaceHandArt cannot take the new art for already
	// placed.
	HandArtTilt[Side] = 3.402823466e38f;
	PlaceHandArt(bLeft);
	ApplyVisibility();
}

void AVornicCollabPeerAvatar::HandleHandArtFailed(bool bLeft)
{
	DisposeHandArt(bLeft);
	ApplyVisibility();
}

// Brings one side back to the plain controller. bHandArtRequested is left as it is, so disposing
// does not lead to a new load.
void AVornicCollabPeerAvatar::DisposeHandArt(bool bLeft)
{
	const int32 Side = bLeft ? 0 : 1;
	bHandArtReady[Side] = false;
	bHandArtShown[Side] = false;
	AVornicDocumentNode*& Art = bLeft ? LeftHandArt : RightHandArt;
	DestroyDocument(Art);
	Art = nullptr;
}

// Tilts the art so that it lies along the peer's aim. It is called for beams and after loading,
// and does nothing until the art is ready.
void AVornicCollabPeerAvatar::PlaceHandArt(bool bLeft)
{
	const int32 Side = bLeft ? 0 : 1;
	AVornicDocumentNode* Art = bLeft ? LeftHandArt : RightHandArt;
	if (!IsValid(Art) || Art->IsActorBeingDestroyed() || !bHandArtReady[Side])
	{
		return;
	}
	const FVector& Aim = bLeft ? LeftAim : RightAim;
	// Uses the pitch of the known aim, or the console setting, 20 degrees by default, as long as
	// none has arrived.
	const float Tilt = NearZero(Aim) ? CVarHandArtTilt.GetValueOnGameThread() : static_cast<float>(Aim.Rotation().Pitch);
	// Differences under half a degree are not worth moving the node tree for.
	if (FMath::Abs(Tilt - HandArtTilt[Side]) < 0.5f)
	{
		return;
	}
	HandArtTilt[Side] = Tilt;
	// The transform is set as a whole, so the present scale is read and passed back; otherwise the
	// art would lose the size it was loaded with.
	const FVector Scale = Art->GetRootComponent() ? Art->GetRootComponent()->GetRelativeScale3D() : FVector::OneVector;
	Art->SetNodeTransform_Internal(FTransform(FRotator(0, 90, Tilt), FVector::ZeroVector, Scale), true, false);
}
