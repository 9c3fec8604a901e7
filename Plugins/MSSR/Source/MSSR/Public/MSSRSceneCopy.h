// A frame-stable copy of what a socket search reads of a world: actors with their attachment and
// components, and each primitive component's class, tags, collision geometry and sockets. It is
// taken on the game thread; searching it (UMSSRBPLibrary::SearchSel on a copy) reads no engine
// object, so a worker thread may do it while the game thread goes on changing the scene.
#pragma once

#include "CoreMinimal.h"
#include "Components/PrimitiveComponent.h"
#include "MSSRBPLibrary.h"
#include "UObject/SoftObjectPath.h"

class FSnapSceneCopy
{
public:
	struct FActorCopy
	{
		// Identity only: never dereferenced off the game thread.
		const AActor* Id = nullptr;
		FWeakObjectPtr Weak;
		bool bBeingDestroyed = false;
		int32 Parent = INDEX_NONE;
		TArray<int32> Children;
		// Primitive components in the actor's component order.
		TArray<int32> Components;
	};

	struct FComponentCopy
	{
		UPrimitiveComponent* Id = nullptr;
		TWeakObjectPtr<UPrimitiveComponent> Weak;
		int32 Owner = INDEX_NONE;
		FSoftObjectPath ClassPath;
		FString ObjectName;
		bool bSpline = false;
		bool bInstanced = false;
		bool bNoSnapTag = false;
		// Takes part in overlap queries with this geometry (a triangle mesh by its world bounds).
		bool bQueried = false;
		ECollisionChannel ObjectType = ECC_WorldStatic;
		FPrimitiveCollisionGeometry Geometry;
		// An instanced mesh overlaps per instance (bQueried): each instance's geometry, by index.
		TArray<FPrimitiveCollisionGeometry> InstanceGeometry;
		// The sockets GetAllSockets lists.
		TArray<FSnapSocket> Sockets;
		// Mesh sockets of socket kind: world transforms, or for instanced meshes the transforms in
		// component space and the instances' world transforms.
		TArray<FName> SocketNames;
		TArray<FTransform> SocketTransforms;
		TArray<FTransform> InstanceTransforms;
		// Spline ends.
		FTransform SplineStart = FTransform::Identity;
		FTransform SplineEnd = FTransform::Identity;
		// Every primitive component below this one.
		TArray<int32> Descendants;
	};

	// Game thread: the world of the selection's first live entry, and the answers of the settings'
	// IsSocketTakenFunc for every target socket the search could reach.
	MSSR_API static TSharedRef<const FSnapSceneCopy, ESPMode::ThreadSafe> Capture(const TArray<TWeakObjectPtr<AActor>>& Actors, const FSnapSettings& Settings);
	MSSR_API static TSharedRef<const FSnapSceneCopy, ESPMode::ThreadSafe> Capture(const TArray<TWeakObjectPtr<USceneComponent>>& Components,
		const FSnapSettings& Settings);

	TArray<FActorCopy> Actors;
	TArray<FComponentCopy> Components;
	TMap<FWeakObjectPtr, int32> ActorIndex;
	TMap<FWeakObjectPtr, int32> ComponentIndex;
	// Target sockets the settings' predicate rejected.
	TSet<FSnapSocket> TakenSockets;
};
