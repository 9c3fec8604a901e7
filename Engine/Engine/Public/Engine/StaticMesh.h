// UStaticMesh: vertices, triangles, sections, material slots, sockets and bounds as CPU data, with
// triangle-mesh collision built from the triangles.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "Interfaces/Interface_CollisionDataProvider.h"
#include "PhysicsEngine/BodySetupEnums.h"
#include "Engine/StaticMeshSocket.h"
#include "Materials/MaterialInterface.h"
#include "Templates/SharedPointer.h"
#include "StaticMesh.generated.h"

class FTriangleMeshBVH;
class UBodySetup;
class UStaticMeshDescription;
struct FRenderMeshData;
class UMaterialInterface;
class UStaticMeshSocket;

USTRUCT(BlueprintType)
struct ENGINE_API FStaticMaterial
{
	GENERATED_BODY()

	FStaticMaterial() = default;
	FStaticMaterial(UMaterialInterface* InMaterial, FName InSlotName = NAME_None) : MaterialInterface(InMaterial), MaterialSlotName(InSlotName), ImportedMaterialSlotName(InSlotName) {}

	UPROPERTY(EditAnywhere)
	TObjectPtr<UMaterialInterface> MaterialInterface = nullptr;
	UPROPERTY(EditAnywhere)
	FName MaterialSlotName;
	UPROPERTY(EditAnywhere)
	FName ImportedMaterialSlotName;
};

// A run of triangles drawn with one material slot.
struct FStaticMeshSection
{
	int32 MaterialIndex = 0;
	uint32 FirstIndex = 0;
	uint32 NumTriangles = 0;
	bool bEnableCollision = true;
	bool bCastShadow = true;
};

UCLASS(BlueprintType)
class ENGINE_API UStaticMesh : public UObject, public IInterface_CollisionDataProvider
{
	GENERATED_BODY()
public:
	UStaticMesh();
	~UStaticMesh() override;

	// Limits on what a mesh built from arrays may hold.
	static constexpr int32 MaxVertices = 1 << 24;
	static constexpr int32 MaxIndices = 3 << 24;

	// Replaces the geometry. Indices are triangle triples into Positions; sections (none: one section
	// with material 0 over everything) must lie inside the index list. Normals and UVs are optional
	// (per vertex when given). False, with the mesh left unchanged, for inconsistent input.
	bool BuildFromArrays(const TArray<FVector3f>& InPositions, const TArray<uint32>& InIndices, const TArray<FStaticMeshSection>& InSections = TArray<FStaticMeshSection>(),
		const TArray<FVector3f>& InNormals = TArray<FVector3f>(), const TArray<FVector2f>& InUVs = TArray<FVector2f>());

	const TArray<FVector3f>& GetPositions() const { return Positions; }
	const TArray<uint32>& GetIndices() const { return Indices; }
	const TArray<FVector3f>& GetNormals() const { return Normals; }
	const TArray<FVector2f>& GetUVs() const { return UVs; }
	const TArray<FStaticMeshSection>& GetSections() const { return Sections; }
	int32 GetNumVertices(int32 LODIndex = 0) const;
	int32 GetNumTriangles(int32 LODIndex = 0) const;
	int32 GetNumSections(int32 LODIndex = 0) const;
	int32 GetNumLODs() const { return Positions.Num() > 0 ? 1 + ExtraLODs.Num() : 0; }

	// Levels of detail.
	static constexpr int32 MaxLODs = 8;
	// Sets level LODIndex (1 .. the number of levels: replaces or appends) from arrays like
	// BuildFromArrays; it is drawn from ScreenSize (radius over distance, as level 0 from 1.0)
	// down to the next level's. Collision and bounds stay level 0's. False, with nothing changed,
	// for bad arrays, a material slot the mesh lacks, or a level that would leave a gap.
	bool SetLODFromArrays(int32 LODIndex, float ScreenSize, const TArray<FVector3f>& InPositions, const TArray<uint32>& InIndices,
		const TArray<FStaticMeshSection>& InSections = TArray<FStaticMeshSection>(), const TArray<FVector3f>& InNormals = TArray<FVector3f>(),
		const TArray<FVector2f>& InUVs = TArray<FVector2f>());
	void RemoveExtraLODs() { ExtraLODs.Reset(); }
	// A new, empty description (outer: the transient package when none is given).
	static UStaticMeshDescription* CreateStaticMeshDescription(UObject* Outer = nullptr);
	// Rebuilds the mesh from one description per level (finest first): material slots from the
	// groups' slot names (materials of slots that keep their name stay), level 0 as by
	// BuildFromArrays, level l drawn from screen size 0.5^l. False for no or too many levels, a level
	// without triangles, or data the arrays would refuse.
	bool BuildFromStaticMeshDescriptions(const TArray<UStaticMeshDescription*>& StaticMeshDescriptions, bool bBuildSimpleCollision = false, bool bFastBuild = true);
	float GetLODScreenSize(int32 LODIndex) const;

	FBoxSphereBounds GetBounds() const { return Bounds; }
	FBox GetBoundingBox() const { return Bounds.GetBox(); }
	// Overrides the bounds (e.g. for meshes whose data is streamed later); its components are told.
	void SetBounds(const FBoxSphereBounds& InBounds);

	// Material slots.
	UPROPERTY(EditAnywhere)
	TArray<FStaticMaterial> StaticMaterials;
	TArray<FStaticMaterial>& GetStaticMaterials() { return StaticMaterials; }
	const TArray<FStaticMaterial>& GetStaticMaterials() const { return StaticMaterials; }
	void SetStaticMaterials(const TArray<FStaticMaterial>& InMaterials) { StaticMaterials = InMaterials; }
	UMaterialInterface* GetMaterial(int32 MaterialIndex) const;
	int32 GetMaterialIndex(FName MaterialSlotName) const;
	// Adds a slot; returns its index.
	int32 AddMaterial(UMaterialInterface* Material, FName SlotName = NAME_None);
	void SetMaterial(int32 MaterialIndex, UMaterialInterface* NewMaterial);

	// Sockets.
	UPROPERTY(EditAnywhere)
	TArray<TObjectPtr<UStaticMeshSocket>> Sockets;
	UStaticMeshSocket* FindSocket(FName InSocketName) const;
	// Adds (or replaces) a socket of that name; returns it.
	UStaticMeshSocket* AddSocket(FName InSocketName, const FTransform& RelativeTransform);
	void RemoveSocket(UStaticMeshSocket* Socket) { Sockets.Remove(Socket); }

	// Collision: which geometry answers simple and complex queries, and whether triangles are hit
	// from both sides (true by default, as for imported geometry).
	UPROPERTY(EditAnywhere)
	TEnumAsByte<ECollisionTraceFlag> CollisionTraceFlag = CTF_UseDefault;
	void SetDoubleSidedGeometry(bool bDoubleSided);
	bool IsDoubleSidedGeometry() const { return bDoubleSidedGeometry; }
	// Whether the bounds box stands for the simple collision (true by default).
	UPROPERTY(EditAnywhere)
	bool bHasSimpleBoxCollision = true;
	// The body physics uses: the bounds box as its simple shape (when bHasSimpleBoxCollision) and the
	// colliding sections' triangles, cooked when asked for; made by BuildFromArrays.
	UBodySetup* GetBodySetup() const { return BodySetup; }
	bool GetPhysicsTriMeshData(FTriMeshCollisionData* CollisionData, bool InUseAllTriData) override;
	bool ContainsPhysicsTriMeshData(bool InUseAllTriData) const override;
	// The triangle-mesh collision, null for a mesh without triangles.
	const FTriangleMeshBVH* GetTriangleMeshCollision() const { return Collision.Get(); }
	// The geometry the renderer draws (new data after each build), null before the first build.
	TSharedPtr<const FRenderMeshData> GetRenderData() const { return RenderData; }
	// The drawn geometry of a level (null for a level the mesh lacks).
	TSharedPtr<const FRenderMeshData> GetRenderData(int32 LODIndex) const;

	UPROPERTY(EditAnywhere)
	FVector PositiveBoundsExtension = FVector::ZeroVector;
	UPROPERTY(EditAnywhere)
	FVector NegativeBoundsExtension = FVector::ZeroVector;

private:
	friend class UStaticMeshComponent;
	// Every component that shows this mesh (each keeps its place here), told when the mesh's
	// geometry is made again, so that its bounds and the world's collision index follow it.
	TArray<UStaticMeshComponent*> Users;
	void TellUsersGeometryChanged();

	TArray<FVector3f> Positions;
	TArray<uint32> Indices;
	TArray<FVector3f> Normals;
	TArray<FVector2f> UVs;
	TArray<FStaticMeshSection> Sections;
	FBoxSphereBounds Bounds;
	TSharedPtr<FTriangleMeshBVH> Collision;
	UPROPERTY()
	TObjectPtr<UBodySetup> BodySetup;
	void UpdateBodySetup();
	TSharedPtr<const FRenderMeshData> RenderData;
	struct FStaticMeshLOD
	{
		TSharedPtr<const FRenderMeshData> RenderData;
		float ScreenSize = 0.f;
	};
	TArray<FStaticMeshLOD> ExtraLODs;
	bool bDoubleSidedGeometry = true;
};
