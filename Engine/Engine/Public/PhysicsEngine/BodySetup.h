// UBodySetup: the collision of one body: simple shapes (AggGeom) and, cooked from the triangles of
// its outer (a collision-data provider: mesh or mesh component), a triangle mesh for complex queries.
// Cooking runs on the calling thread or, asynchronously, on the thread pool with the result handed
// back on the game thread. A body whose outer is a primitive component tells it whenever its shapes
// or triangles may have changed (cleared, cooked, copied, added to), so that the world's collision
// index keeps the component's box: callers that edit AggGeom directly end with InvalidatePhysicsData.
#pragma once

#include "CoreMinimal.h"
#include "Misc/Guid.h"
#include "PhysicsEngine/AggregateGeom.h"
#include "PhysicsEngine/BodySetupEnums.h"
#include "Templates/SharedPointer.h"
#include "UObject/Object.h"
#include "BodySetup.generated.h"

class FTriangleMeshBVH;
struct FTriMeshCollisionData;

// Called on the game thread when asynchronous cooking ends (true: triangles were cooked or there
// were none to cook).
DECLARE_DELEGATE_OneParam(FOnAsyncPhysicsCookFinished, bool);

UENUM()
enum class EPhysicsType : uint8
{
	PhysType_Default,
	PhysType_Kinematic,
	PhysType_Simulated,
};

UCLASS()
class ENGINE_API UBodySetup : public UObject
{
	GENERATED_BODY()
public:
	UBodySetup();
	~UBodySetup() override;

	UPROPERTY(EditAnywhere)
	FKAggregateGeom AggGeom;
	// The bone of a skeletal mesh the body follows (none for whole meshes).
	UPROPERTY(EditAnywhere)
	FName BoneName;
	UPROPERTY(EditAnywhere)
	EPhysicsType PhysicsType = EPhysicsType::PhysType_Default;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<ECollisionTraceFlag> CollisionTraceFlag = CTF_UseDefault;
	UPROPERTY()
	FGuid BodySetupGuid;
	UPROPERTY(EditAnywhere)
	uint8 bGenerateMirroredCollision : 1;
	UPROPERTY(EditAnywhere)
	uint8 bGenerateNonMirroredCollision : 1;
	// Triangles are hit from both sides.
	UPROPERTY(EditAnywhere)
	uint8 bDoubleSidedGeometry : 1;
	UPROPERTY(EditAnywhere)
	uint8 bConsiderForBounds : 1;
	uint8 bCreatedPhysicsMeshes : 1;
	uint8 bFailedToCreatePhysicsMeshes : 1;

	// The trace flag, with the project default resolved to simple-and-complex.
	ECollisionTraceFlag GetCollisionTraceFlag() const { return CollisionTraceFlag == CTF_UseDefault ? CTF_UseSimpleAndComplex : ECollisionTraceFlag(CollisionTraceFlag.GetValue()); }

	// Drops the cooked meshes (the triangle mesh and hulls are made again by the next cooking).
	void InvalidatePhysicsData();
	void ClearPhysicsMeshes();
	// Cooks now: hulls of the convex elements and, when the outer provides triangles, the triangle
	// mesh. Does nothing when already cooked.
	void CreatePhysicsMeshes();
	// Gathers the triangles now and cooks them on the thread pool; OnComplete runs on the game
	// thread afterwards (also when nothing had to be cooked). A later request replaces an earlier
	// one still cooking: only the newest result is kept, every request completes.
	void CreatePhysicsMeshesAsync(FOnAsyncPhysicsCookFinished OnComplete);
	bool IsCooking() const { return PendingCooks > 0; }

	// Cooks from the given triangles instead of the outer's.
	bool CookTriangles(const FTriMeshCollisionData& Data);
	// The cooked triangle mesh in the body's space; null before cooking or without triangles.
	const FTriangleMeshBVH* GetTriMesh() const { return TriMesh.Get(); }
	TSharedPtr<FTriangleMeshBVH> GetTriMeshShared() const { return TriMesh; }

	// Copies the shapes and settings (not the cooked data) of another body.
	void CopyBodyPropertiesFrom(const UBodySetup* FromSetup);
	void AddCollisionFrom(const FKAggregateGeom& FromAggGeom);
	void RemoveSimpleCollision() { AggGeom.EmptyElements(); InvalidatePhysicsData(); }
	// Box around the simple shapes and the cooked triangles.
	FBox CalcAABB(const FTransform& Transform) const;

	void BeginDestroy() override;

private:
	void CookHulls();
	// Tells the primitive component this body belongs to (its outer) that its geometry changed.
	void TellOwnerGeometryChanged();
	static bool GatherTriangles(UObject* Provider, FTriMeshCollisionData& OutData);

	TSharedPtr<FTriangleMeshBVH> TriMesh;
	// Requests started and not yet delivered; only the newest is installed.
	int32 PendingCooks = 0;
	uint32 CookSerial = 0;
};
