// The per-world keeper of the AprilTag placement actors, one per placed scene node, and the answer
// to "does the scene in this world lock to markers?" that the headset pawns ask every frame.
#pragma once

#include "AprilTag/VornicAprilTagDebugVisualizer.h"
#include "AprilTag/VornicAprilTagPlacementActor.h"
#include "CoreMinimal.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Subsystems/WorldSubsystem.h"
#include "VornicAprilTagPlacementSubsystem.generated.h"


UCLASS()
class VORNICRIZIZIRI_API UVornicAprilTagPlacementSubsystem : public UTickableWorldSubsystem
{
	GENERATED_BODY()

public:
	// No world creates this subsystem: marker placement is an opt-in actor, so no scene locks to
	// markers unless one registers here.
	bool ShouldCreateSubsystem(UObject* Outer) const override;
	void OnWorldBeginPlay(UWorld& InWorld) override { (void)InWorld; }

	// True when the world has this subsystem and a placement actor holds a scene node.
	static bool SceneLocksToMarkers(const UWorld* World);
	UFUNCTION(BlueprintPure)
	AVornicAprilTagPlacementActor* GetPlacementActor() const { return PlacementActor; }
	// Spawns nothing: placement actors are placed in a level or spawned by scripts.
	UFUNCTION(BlueprintCallable)
	AVornicAprilTagPlacementActor* GetOrSpawnPlacementActor() { return nullptr; }
	UFUNCTION(BlueprintPure)
	int32 GetMarkerCount() const { return PlacementActors.Num(); }

	UPROPERTY(Transient)
	AVornicAprilTagPlacementActor* PlacementActor = nullptr;
	UPROPERTY(Transient)
	TMap<AVornicTransformNode*, AVornicAprilTagPlacementActor*> PlacementActors;
	// The world's debug visualizer (none is spawned here either).
	UPROPERTY(Transient)
	AVornicAprilTagDebugVisualizer* DebugVisualizer = nullptr;
};
