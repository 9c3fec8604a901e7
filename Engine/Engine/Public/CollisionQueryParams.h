// Parameters of collision queries: what to ignore and how to trace (query params), which object types
// to find (object query params) and how the query responds per channel (response params).
#pragma once

#include "CoreMinimal.h"
#include "Engine/CollisionTypes.h"
#include "UObject/WeakObjectPtr.h"

class AActor;
class UPrimitiveComponent;

#define SCENE_QUERY_STAT_NAME_ONLY(Name) FName(TEXT(#Name))
#define SCENE_QUERY_STAT(Name) FName(TEXT(#Name))
#define SCENE_QUERY_STAT_ONLY(Name) FName(TEXT(#Name))

enum class EQueryMobilityType
{
	Any,
	Static,  // only static and stationary primitives
	Dynamic, // only movable primitives
};

struct ENGINE_API FCollisionQueryParams
{
	FName TraceTag;
	FName OwnerTag;
	// Trace against triangle meshes (complex collision) instead of simple shapes.
	bool bTraceComplex = false;
	// Report objects the query starts inside (as hits with bStartPenetrating).
	bool bFindInitialOverlaps = true;
	// Fill FHitResult::FaceIndex for hits on triangle meshes (complex queries only).
	bool bReturnFaceIndex = false;
	bool bReturnPhysicalMaterial = false;
	// Treat blocking responses as overlaps / ignore overlapping responses.
	bool bIgnoreBlocks = false;
	bool bIgnoreTouches = false;
	bool bSkipNarrowPhase = false;
	bool bTraceIntoSubComponents = true;
	EQueryMobilityType MobilityType = EQueryMobilityType::Any;

	FCollisionQueryParams() = default;
	FCollisionQueryParams(FName InTraceTag, bool bInTraceComplex = false, const AActor* InIgnoreActor = nullptr);

	void AddIgnoredActor(const AActor* InIgnoreActor);
	void AddIgnoredActor(uint32 InIgnoreActorId);
	void AddIgnoredActors(const TArray<AActor*>& InIgnoreActors);
	void AddIgnoredActors(const TArray<const AActor*>& InIgnoreActors);
	void AddIgnoredActors(const TArray<TWeakObjectPtr<AActor>>& InIgnoreActors);
	void AddIgnoredActors(const TArray<TWeakObjectPtr<const AActor>>& InIgnoreActors);
	void AddIgnoredComponent(const UPrimitiveComponent* InIgnoreComponent);
	void AddIgnoredComponents(const TArray<UPrimitiveComponent*>& InIgnoreComponents);
	void AddIgnoredComponents(const TArray<TWeakObjectPtr<UPrimitiveComponent>>& InIgnoreComponents);
	void ClearIgnoredActors() { IgnoreActors.Reset(); }
	void ClearIgnoredComponents() { IgnoreComponents.Reset(); }
	void ClearIgnoredSourceObjects()
	{
		ClearIgnoredActors();
		ClearIgnoredComponents();
	}

	// Unique object ids of the ignored actors and components.
	const TArray<uint32>& GetIgnoredActors() const { return IgnoreActors; }
	const TArray<uint32>& GetIgnoredComponents() const { return IgnoreComponents; }
	bool IsActorIgnored(const AActor* Actor) const;
	bool IsComponentIgnored(const UPrimitiveComponent* Component) const;

	FString ToString() const;

	static const FCollisionQueryParams DefaultQueryParam;

private:
	TArray<uint32> IgnoreActors;
	TArray<uint32> IgnoreComponents;
};

// The object types an object-type query looks for, as a bit per channel.
struct ENGINE_API FCollisionObjectQueryParams
{
	enum InitType
	{
		AllObjects,
		AllStaticObjects,
		AllDynamicObjects,
	};

	int32 ObjectTypesToQuery = 0;
	int32 IgnoreMask = 0;

	FCollisionObjectQueryParams() = default;
	explicit FCollisionObjectQueryParams(ECollisionChannel QueryChannel) { AddObjectTypesToQuery(QueryChannel); }
	explicit FCollisionObjectQueryParams(const TArray<TEnumAsByte<EObjectTypeQuery>>& ObjectTypes);
	explicit FCollisionObjectQueryParams(InitType QueryType);
	explicit FCollisionObjectQueryParams(int32 InObjectTypesToQuery) : ObjectTypesToQuery(InObjectTypesToQuery) {}

	void AddObjectTypesToQuery(ECollisionChannel QueryChannel) { ObjectTypesToQuery |= ECC_TO_BITFIELD(QueryChannel); }
	void RemoveObjectTypesToQuery(ECollisionChannel QueryChannel) { ObjectTypesToQuery &= ~ECC_TO_BITFIELD(QueryChannel); }
	int32 GetQueryBitfield() const { return ObjectTypesToQuery; }
	bool IsValid() const { return ObjectTypesToQuery != 0; }
	bool HasObjectType(ECollisionChannel Channel) const { return (ObjectTypesToQuery & ECC_TO_BITFIELD(Channel)) != 0; }
	static bool IsValidObjectQuery(ECollisionChannel QueryChannel) { return QueryChannel == ECC_WorldStatic || QueryChannel == ECC_WorldDynamic || QueryChannel == ECC_Pawn || QueryChannel == ECC_PhysicsBody || QueryChannel == ECC_Vehicle || QueryChannel == ECC_Destructible || QueryChannel >= ECC_GameTraceChannel1; }

	static const FCollisionObjectQueryParams DefaultObjectQueryParam;
};

// How the query itself responds to each channel; combined with each object's response to the query's
// channel (the lesser of the two applies).
struct ENGINE_API FCollisionResponseParams
{
	FCollisionResponseContainer CollisionResponse;

	FCollisionResponseParams(ECollisionResponse DefaultResponse = ECR_Block) : CollisionResponse(DefaultResponse) {}
	FCollisionResponseParams(const FCollisionResponseContainer& ResponseContainer) : CollisionResponse(ResponseContainer) {}

	static const FCollisionResponseParams DefaultResponseParam;
};
