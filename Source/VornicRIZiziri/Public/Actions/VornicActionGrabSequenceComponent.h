// The grab-sequence action: while a user holds the node, the node does not follow the hand freely;
// the action keeps seeking the node's animation sequence so that the point the user took hold of
// stays as near the hand as the sequence allows. The path that point takes over the play range is
// drawn as a rail of beam pieces on every machine.
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "Components/SplineMeshComponent.h"
#include "Data/VornicGUID.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicActionGrabSequenceComponent.generated.h"

class AVornicAnimationSequence;
class AVornicTransformNode;
class UMaterial;
class USceneComponent;
class USplineComponent;
class UStaticMesh;

// The grab as the authority keeps it for every machine.
USTRUCT()
struct FRepGrabSequenceProperties
{
	GENERATED_BODY()

	UPROPERTY()
	bool isGrabbing = false;
	// The node named in the grab, the one the user took hold of.
	UPROPERTY()
	TWeakObjectPtr<AVornicTransformNode> GrabedNode;
	// The grabbing character's grab component; its world location is the hand.
	UPROPERTY()
	TWeakObjectPtr<USceneComponent> GrabComponent;
	// The hand at the start of the grab in the grabbed node's space, scale included.
	UPROPERTY()
	FVector RelativeGrabLocation = FVector::ZeroVector;
	UPROPERTY()
	TWeakObjectPtr<AVornicAnimationSequence> Sequence;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicActionGrabSequenceComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	UVornicActionGrabSequenceComponent();

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	bool IsSupportedForNetworking() const override { return true; }
	void BeginPlay() override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
	void OnComponentDestroyed(bool bDestroyingHierarchy) override;
	FInteractionPropagationResponse PropagateBeginInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override;
	FInteractionPropagationResponse PropagateEndInteraction(FInteractionPropagationParamaters Params, TriggerChannel InChannel) override;
	FInteractionPropagationResponse PropagateBeginOverlap(FInteractionPropagationParamaters Params) override;
	FInteractionPropagationResponse PropagateEndOverlap(FInteractionPropagationParamaters Params) override;
	void FinalizeLoad() override;
	bool NeedReplicationAsSubAction() const override { return true; }
	UVornicActionComponent* CreateActionType(UObject* Outer) override { return MakeAction<UVornicActionGrabSequenceComponent>(Outer); }
	void CopyDataFrom(const UVornicActionComponent* Source, ENetMode NetMode) override;

	UFUNCTION(BlueprintPure)
	AActor* GetOwningActor() const { return GetOwner(); }
	UFUNCTION()
	void OnAnimationEnd();
	UFUNCTION()
	void OnRep_GrabSequenceProperties();

	// Draws the rail of the current grab (callers that redraw clear it first).
	void DrawCurve();
	// Binds another sequence (null unbinds); a running grab restarts on the new one with the
	// parameters that began it.
	void ChangeSequence(AVornicAnimationSequence* InSequence);
	void OnPlayRangeChanged(double Frame);
	AVornicAnimationSequence* GetSequence() const;
	USplineComponent* GetSpline() const { return SplineComp; }
	const TArray<USplineMeshComponent*>& GetBeamPieces() const { return SplineMeshes; }
	const TArray<FVector>& GetCurvePoints() const { return CurvePoints; }
	bool IsCurveDirty() const { return bCurveDirty; }
	// The parameters that began the current grab, with what has gone since left out.
	FInteractionPropagationParamaters GetLastInteractionParams() const;

	UPROPERTY()
	USplineComponent* SplineComp = nullptr;
	UPROPERTY()
	TArray<USplineMeshComponent*> SplineMeshes;
	UPROPERTY()
	UMaterial* splineMaterial = nullptr;
	UPROPERTY(ReplicatedUsing = OnRep_GrabSequenceProperties)
	FRepGrabSequenceProperties RepProperties;

	UStaticMesh* BeamStaticMesh = nullptr;
	// Package that holds the sequence, then its key and, when the key finds nothing, its name.
	int32 SequencePackageID = -1;
	FString SequenceName;
	FVornicGUID SequenceGUID;
	// Applied to the grab point before it is carried along the sequence.
	float SequenceScale = 1.0f;

private:
	// Clears the rail (beam pieces and spline points).
	void ClearCurve();
	// The base's world matrix; the worn gadget and the worn hand of a VR grabber follow the wearer.
	FMatrix BaseMatrixOf(AVornicTransformNode* Base) const;

	TArray<FVector> CurvePoints;
	FInteractionPropagationParamaters LastInteractionParams;
	// What LastInteractionParams points at, held weakly so that a restart never uses what has gone.
	TWeakObjectPtr<AActor> LastCharacterActor;
	TWeakObjectPtr<USceneComponent> LastGrabComponent;
	TWeakObjectPtr<AVornicTransformNode> LastNode;
	bool bCurveDirty = false;
	// The grabbed node's parent's world transform when the rail was last drawn.
	FTransform ParentTransform = FTransform::Identity;
	FDelegateHandle PlayRangeStartHandle;
	FDelegateHandle PlayRangeEndHandle;
};
