// A remote collaboration participant as this machine shows them: an eye point with a yaw pivot and a
// head pivot, a head and a body, two controllers with beams or two tracked hand meshes, the gadgets
// they wear, and a name plate above the head that stays readable at a distance. The room session
// feeds it the peer's streamed pose; the avatar smooths everything on its own tick.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCharacterInterface.h"
#include "Collab/VornicCollabRecords.h"
#include "GameFramework/Pawn.h"
#include "Misc/Optional.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicCollabPeerAvatar.generated.h"

class AVornicTransformNode;
class UMaterialInstanceDynamic;
class UMaterialInterface;
class UPoseableMeshComponent;
class UStaticMeshComponent;
class UVornicHandComponentReplica;
class UVornicUserAvatarName;
class UWidgetComponent;
struct FVornicVoiceParticipant;

// Turns 25 streamed hand-joint positions into bone rotations of a poseable hand mesh: each driven
// bone's frame (its direction and the hand's across or normal axis) in the reference pose is kept, so
// the streamed frame times its inverse gives the bone's rotation.
struct VORNICRIZIZIRI_API FVornicCollabHandPose
{
	struct FDrivenBone
	{
		FName BoneName;
		int32 FromJoint = 0;
		int32 ToJoint = 0;
		bool bThumb = false;
		FQuat RefRotation = FQuat::Identity;
		FQuat InvRefFrame = FQuat::Identity;
	};
	TArray<FDrivenBone> Bones;
	bool bReady = false;

	static constexpr int32 NumJoints = 25;

	// True when every driven bone was found and its reference frame built.
	bool Init(UPoseableMeshComponent* Mesh, bool bLeft);
	// The frame of a bone from joint positions; false when degenerate.
	static bool MakeFrame(const FDrivenBone& Bone, const TArray<FVector>& Joints, const FVector& Across, const FVector& Normal, FQuat& OutFrame);
	// Poses the mesh from exactly 25 world joint positions.
	void Apply(UPoseableMeshComponent* Mesh, const TArray<FVector>& Joints) const;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicCollabPeerAvatar : public APawn, public IVornicCharacterInterface
{
	GENERATED_BODY()

public:
	AVornicCollabPeerAvatar();

	// IVornicCharacterInterface: a peer never points at anything here.
	bool GetHitTarget(FHitResult& OutHit, int32 InteractionId) override;
	bool GetHitTargetByChannel(FHitResult& OutHit, ECollisionChannel Channel, int32 InteractionId) override;
	void GetView(FVector& OutLocation, FRotator& OutRotation) const override;
	AVornicController* GetSimController() const override;
	AVornicPlayerState* GetVornicPlayerState() const override;

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void Tick(float DeltaSeconds) override;
	FRotator GetViewRotation() const override { return FRotator(Pitch, Yaw, 0.0f); }

	// The peer shown and whether only its name plate (and worn gadgets) may show.
	void SetPeer(const FVornicRelayPeer& InPeer, bool bInPlateOnly);
	const FVornicRelayPeer& GetPeer() const { return Peer; }
	bool IsPlateOnly() const { return bPlateOnly; }
	// The head targets; the first call snaps.
	void SetPoseTarget(const FVector& Location, const FRotator& Rotation, EVornicPeerMode InMode);
	// Controller (grip) targets in world space; a newly appearing hand snaps, an unset side goes.
	void SetHandTargets(const TOptional<FTransform>& Left, const TOptional<FTransform>& Right);
	// Beam lengths in engine units (0: off) and directions in the hand's own frame (or zero).
	void SetHandBeams(float LeftLength, const FVector& LeftDirection, float RightLength, const FVector& RightDirection);
	// Tracked hand joints in world space, 25 per tracked hand (anything else: not tracked).
	void SetJointTargets(const TArray<FVector>& Left, const TArray<FVector>& Right);

	USceneComponent* GetControllerComponent(bool bLeft) const;
	// Records a worn gadget with its slot (-1 none, 0 right hand, 1 left hand), replacing an earlier
	// entry of the same node, and updates the avatar's visibility.
	void WearGadget(AVornicTransformNode* Node, int32 Slot);
	// Takes the gadget off: the node is shown for the viewer again; false when it was not worn.
	bool TakeOffGadget(AVornicTransformNode* Node);
	// Unequips every worn gadget (through the gadget's own unequip) and forgets them.
	void TakeOffAllGadgets();
	// The slot of a worn gadget, none when the avatar does not wear it.
	TOptional<int32> GetGadgetSlot(const AVornicTransformNode* Node) const;
	// The local user looks through this peer's eyes: the whole avatar, worn gadgets included, is
	// hidden on this machine until it is no longer observed.
	void SetObserved(bool bInObserved);
	bool IsObserved() const { return bObserved; }

	bool HasPose() const { return bHasPose; }
	EVornicPeerMode GetMode() const { return Mode; }
	const TOptional<FTransform>& GetHandTarget(bool bLeft) const { return bLeft ? LeftTarget : RightTarget; }
	float GetBeamLength(bool bLeft) const { return bLeft ? LeftBeamLength : RightBeamLength; }
	const TArray<FVector>& GetJointTargets(bool bLeft) const { return bLeft ? LeftJointTargets : RightJointTargets; }
	const TArray<FVector>& GetJoints(bool bLeft) const { return bLeft ? LeftJoints : RightJoints; }
	UVornicUserAvatarName* GetNameWidget() const { return NameWidget; }

	// The name's three forms: full, first name, initials (the words split at spaces, "-", "." and
	// "_", and where a capital follows a small letter).
	static void MakeNameForms(const FString& Name, FString OutForms[3]);
	// The name plate's growth with distance (1 up close, at most the maximum grow).
	static float NameTagGrow(float Distance);
	int32 GetNameForm() const { return NameForm; }
	// Chooses the name form for the plate's growth and width; may lower the growth.
	void UpdateNameTagForm(float& Grow, float PlateWidth);
	// Sizes and places the plate for the camera distance.
	void UpdateNameTagSize(float Distance);
	float GetNameTagRenderScale() const { return NameTagRenderScale; }

	UPROPERTY()
	USceneComponent* Root = nullptr;
	UPROPERTY()
	USceneComponent* YawPivot = nullptr;
	UPROPERTY()
	USceneComponent* HeadPivot = nullptr;
	UPROPERTY()
	UStaticMeshComponent* HeadMesh = nullptr;
	UPROPERTY()
	UStaticMeshComponent* BodyMesh = nullptr;
	UPROPERTY()
	UWidgetComponent* NameTag = nullptr;
	UPROPERTY()
	UStaticMeshComponent* LeftController = nullptr;
	UPROPERTY()
	UStaticMeshComponent* RightController = nullptr;
	UPROPERTY()
	UStaticMeshComponent* LeftBeam = nullptr;
	UPROPERTY()
	UStaticMeshComponent* RightBeam = nullptr;
	UPROPERTY()
	UVornicHandComponentReplica* LeftHandMesh = nullptr;
	UPROPERTY()
	UVornicHandComponentReplica* RightHandMesh = nullptr;

	// The head top the name plate stands on, relative to the actor: the chosen avatar's head (its
	// box, or the visible skinned meshes a skeletal-joint head drives) when that lies between -30
	// and 40, else the built-in head's.
	float MeasureHeadTop() const;

private:
	void ApplyVisibility();
	void UpdateNameTag();
	void ApplyNameTagFont();
	void HandleVoiceParticipant(const FVornicVoiceParticipant& Participant);
	void PlaceBeam(UStaticMeshComponent* Beam, float Length, const FVector& Direction);
	// The peer's chosen avatar and hand art: scene documents read at run time under the avatar.
	void LoadChosenAvatar();
	void HandleAvatarRead();
	void DisposeChosenAvatar();
	void LoadHandArt(bool bLeft);
	void HandleHandArtRead(bool bLeft);
	void HandleHandArtFailed(bool bLeft);
	void DisposeHandArt(bool bLeft);
	void PlaceHandArt(bool bLeft);

public:
	// Whether a peer's art reference may be read here: a public http(s) address only, never a local
	// path nor an address of this machine or its network (VornicPeerModels).
	static bool IsPeerArtAddress(const FString& Address);
	bool IsChosenAvatarShown() const { return bChosenAvatarShown; }
	class AVornicDocumentNode* GetAvatarDocument() const { return AvatarDocument; }
	class AVornicDocumentNode* GetHandArt(bool bLeft) const { return bLeft ? LeftHandArt : RightHandArt; }

private:
	UPROPERTY()
	class AVornicDocumentNode* AvatarDocument = nullptr;
	UPROPERTY()
	AVornicTransformNode* AvatarParent = nullptr;
	UPROPERTY()
	class AVornicDocumentNode* LeftHandArt = nullptr;
	UPROPERTY()
	class AVornicDocumentNode* RightHandArt = nullptr;
	TWeakObjectPtr<AVornicTransformNode> HeadNode;
	TWeakObjectPtr<AVornicTransformNode> BodyNode;
	TArray<TWeakObjectPtr<AVornicTransformNode>> HiddenHandNodes;
	// The skinned objects a skeletal-joint head drives.
	TArray<TWeakObjectPtr<AVornicTransformNode>> HeadMeshNodes;
	bool bChosenAvatarShown = false;
	bool bHandArtRequested[2] = {false, false};
	bool bHandArtReady[2] = {false, false};
	bool bHandArtShown[2] = {false, false};
	float HandArtTilt[2] = {0.0f, 0.0f};

	UPROPERTY()
	UMaterialInterface* PaintMaterialAsset = nullptr;
	UPROPERTY()
	UMaterialInstanceDynamic* BodyMaterial = nullptr;
	UPROPERTY()
	UVornicUserAvatarName* NameWidget = nullptr;
	UPROPERTY()
	UClass* NameWidgetClass = nullptr;

	FVornicRelayPeer Peer;
	bool bPlateOnly = false;
	bool bObserved = false;
	EVornicPeerMode Mode = EVornicPeerMode::Walk;
	bool bHasPose = false;
	FVector TargetLocation = FVector::ZeroVector;
	float TargetYaw = 0.0f;
	float TargetPitch = 0.0f;
	float Yaw = 0.0f;
	float Pitch = 0.0f;
	TOptional<FTransform> LeftTarget;
	TOptional<FTransform> RightTarget;
	float LeftBeamLength = 0.0f;
	float RightBeamLength = 0.0f;
	FVector LeftAim = FVector::ZeroVector;
	FVector RightAim = FVector::ZeroVector;
	TArray<FVector> LeftJointTargets;
	TArray<FVector> RightJointTargets;
	TArray<FVector> LeftJoints;
	TArray<FVector> RightJoints;
	FVornicCollabHandPose LeftHandPose;
	FVornicCollabHandPose RightHandPose;
	struct FWornGadget
	{
		TWeakObjectPtr<AVornicTransformNode> Node;
		int32 Slot = -1;
	};
	TArray<FWornGadget> WornGadgets;
	FVector HeadTopOffset = FVector::ZeroVector;
	float NameTagRenderScale = 1.0f;
	double NextNameTagLogTime = 0.0;
	FString NameForms[3];
	float NameFormWidths[3] = {0.0f, 0.0f, 0.0f};
	int32 NameForm = 0;
	int32 NameFormSettle = 0;
	FDelegateHandle VoiceParticipantHandle;
};
