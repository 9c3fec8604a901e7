// The dock of a scene node: a place where a loose part belongs. While the local user holds one of the
// dock's target parts and anything overlaps the dock's meshes, letting go of the part snaps it into
// its stored pose relative to the dock, and the server attaches it under the dock node.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "Data/VornicGUID.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicActionDockComponent.generated.h"

class AActor;
class AVornicTransformNode;
class UPrimitiveComponent;
class UVornicActionComponent;
struct FHitResult;

UCLASS()
class VORNICRIZIZIRI_API UVornicActionDockComponent : public UActorComponent
{
	GENERATED_BODY()

public:
	// Highlight kinds of the dock node: armed (a held target may dock) and left again.
	static constexpr int32 ArmedHighlight = 32;
	static constexpr int32 LeftHighlight = 5;

	UVornicActionDockComponent();

	void BeginPlay() override;
	void OnComponentDestroyed(bool bDestroyingHierarchy) override;

	UFUNCTION()
	void OnSubmeshStartOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex,
		bool bFromSweep, const FHitResult& SweepResult);
	UFUNCTION()
	void OnSubmeshEndOverlap(UPrimitiveComponent* OverlappedComp, AActor* OtherActor, UPrimitiveComponent* OtherComp, int32 OtherBodyIndex);
	// The held target was let go while the dock was armed: ask the server to dock it.
	UFUNCTION()
	void OnEndGrabWithAttachment(UVornicActionComponent* Sender);
	// Clears the dock's highlight and stops listening to the end of the grab on the sender's node.
	UFUNCTION()
	void OnEndGrabWithoutAttachment(UVornicActionComponent* Sender);

	// The world pose the target takes on this dock; false when the node is none of its targets.
	bool DockedPose(const AVornicTransformNode* Target, FTransform& OutPose) const;
	bool IsArmed() const { return bReleaseBound; }
	int32 NumDockTargets() const { return DockTargets.Num(); }

	// Target node key -> the docked target's pose relative to the dock node.
	TMap<FVornicGUID, FMatrix> DockTargetsByGuid;

private:
	// The dock's targets that the local user holds now, with the actions that hold them.
	TArray<UVornicActionComponent*> LocallyHeldTargets() const;
	void StopListening(UVornicActionComponent* Action);

	bool bDocking = false;
	TMap<TWeakObjectPtr<AVornicTransformNode>, FMatrix> DockTargets;
	bool bReleaseBound = false;
	TSet<TWeakObjectPtr<UVornicActionComponent>> ReleaseBound;
};
