// The attach-sequence action: something else drives the node's animation sequence by its position,
// either another node (the controlling node) or one finger of a tracked VR hand. At attach time the
// controller's position is taken into the target's space; the path that point takes over the play
// range is drawn as a rail, and from then on the sequence is sought to the rail point nearest the
// controller. A client reaches the server-side action through the player's relay.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "Components/SplineMeshComponent.h"
#include "Data/VornicGUID.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicActionAttachSequenceComponent.generated.h"

class AVornicAnimationSequence;
class AController;
class AVornicController;
class AVornicTransformNode;
class AVornicVRActor;
class UMaterial;
class USceneComponent;
class USplineComponent;
class UStaticMesh;
class UPrimitiveComponent;

// The attachment as the authority keeps it for every machine.
USTRUCT()
struct FRepAttachSequenceProperties
{
	GENERATED_BODY()

	UPROPERTY()
	bool isAttachedSeq = false;
	// The finger capsule's index; a right hand's capsules are counted from 16.
	UPROPERTY()
	int32 BoneIndex = -1;
	// The node the sequence moves.
	UPROPERTY()
	TWeakObjectPtr<AVornicTransformNode> TargetNode;
	// The hand actor; none for a controlling node.
	UPROPERTY()
	TWeakObjectPtr<AVornicVRActor> VRActor;
	// The controlling node; none for a hand.
	UPROPERTY()
	TWeakObjectPtr<AVornicTransformNode> ControllerNode;
	// The controller's position at attach time in the target's space.
	UPROPERTY()
	FVector RelativeAttachLocation = FVector::ZeroVector;
	UPROPERTY()
	TWeakObjectPtr<AVornicAnimationSequence> Sequence;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicActionAttachSequenceComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	UVornicActionAttachSequenceComponent();

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	bool IsSupportedForNetworking() const override { return true; }
	void BeginPlay() override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
	void OnComponentDestroyed(bool bDestroyingHierarchy) override;
	bool NeedReplicationAsSubAction() const override { return true; }
	UVornicActionComponent* CreateActionType(UObject* Outer) override { return MakeAction<UVornicActionAttachSequenceComponent>(Outer); }

	UFUNCTION(BlueprintPure)
	AActor* GetOwningActor() const { return GetOwner(); }
	UFUNCTION()
	void OnAnimationEnd();
	UFUNCTION()
	void OnRep_AttachSequenceProperties();
	// The controller's position in the target's space, as the hand's own machine measured it.
	UFUNCTION(Server, Reliable)
	void Server_RelativeAttachLocation(FVector SeekValue);
	// Moves the sequence to the frame, when there is one.
	UFUNCTION(Server, Reliable)
	void Server_SeekSequence(float SeekValue);

	// Attaches (a controlling node, or a hand and its finger capsule's index) while a sequence is
	// bound; with none bound an attached action detaches.
	void ApplyAttachSequenceData(AVornicTransformNode* ControllerNode, AVornicTransformNode* TargetNode, AVornicVRActor* VRActor, int32 BoneIndex);
	// Binds the sequence that drives the node (null unbinds); the rail is drawn again.
	void ChangeSequence(AVornicAnimationSequence* InSequence);
	void DrawCurve();
	void OnPlayRangeChanged(double Frame);
	AVornicAnimationSequence* GetSequence() const;
	USplineComponent* GetSpline() const { return SplineComp; }
	const TArray<USplineMeshComponent*>& GetBeamPieces() const { return SplineMeshes; }
	const TArray<FVector>& GetCurvePoints() const { return CurvePoints; }
	// The finger capsule that drives the sequence, none until one is picked.
	UPrimitiveComponent* GetFingerCollision() const;
	bool IsCurveDirty() const { return bCurveDirty; }
	bool IsRelativeLocationSent() const { return bRelativeLocationSent; }
	// Whether the caller controls the hand that drives this action (only it may move the sequence).
	bool IsDrivenBy(const AController* Caller) const;

	UPROPERTY()
	USplineComponent* SplineComp = nullptr;
	UPROPERTY()
	TArray<USplineMeshComponent*> SplineMeshes;
	UPROPERTY()
	UMaterial* splineMaterial = nullptr;
	UPROPERTY(ReplicatedUsing = OnRep_AttachSequenceProperties)
	FRepAttachSequenceProperties RepProperties;

	UStaticMesh* BeamStaticMesh = nullptr;
	// Only the name is filled (by the node); the attach point is not scaled.
	int32 SequencePackageID = -1;
	FString SequenceName;
	FVornicGUID SequenceGUID;
	float SequenceScale = 1.0f;

private:
	void ClearCurve();
	// The finger capsule of the hand at the bone index, kept when there is none.
	void PickFinger(const AVornicVRActor* Hand);
	// The finger's location in the target's space.
	FVector FingerInTarget() const;
	// Sends the attach point once through the player's relay (locally when standalone).
	void SendRelativeLocation(const FVector& Location);
	void SendSeek(float Frame);
	// Draws the rail again when the reference has moved or the rail is dirty.
	void RedrawIfMoved(const AVornicTransformNode* Reference);

	TWeakObjectPtr<UPrimitiveComponent> FingerCollision;
	bool bRelativeLocationSent = false;
	FVector LocalFingerOffset = FVector::ZeroVector;
	TWeakObjectPtr<AVornicController> LocalController;
	// The last frame the hand sent; frames are sent only when they change.
	bool bFrameSent = false;
	float LastSentFrame = 0.0f;
	TArray<FVector> CurvePoints;
	bool bCurveDirty = false;
	FTransform ParentTransform = FTransform::Identity;
	// The base of the rail when it was last drawn.
	TWeakObjectPtr<AVornicTransformNode> ParentNode;
	FDelegateHandle PlayRangeStartHandle;
	FDelegateHandle PlayRangeEndHandle;
};
