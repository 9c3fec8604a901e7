// UStaticMesh: vertices, triangles, sections, material slots, sockets and bounds as CPU data, with
// triangle-mesh collision built from the triangles.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ObjectPtr.h"
#include "PhysicsEngine/BodySetupEnums.h"
#include "Engine/StaticMeshSocket.h"
#include "Materials/MaterialInterface.h"
#include "Templates/SharedPointer.h"
#include "StaticMesh.generated.h"

class FTriangleMeshBVH;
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
class ENGINE_API UStaticMesh : public UObject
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
	int32 GetNumVertices(int32 LODIndex = 0) const { (void)LODIndex; return Positions.Num(); }
	int32 GetNumTriangles(int32 LODIndex = 0) const { (void)LODIndex; return Indices.Num() / 3; }
	int32 GetNumSections(int32 LODIndex = 0) const { (void)LODIndex; return Sections.Num(); }
	int32 GetNumLODs() const { return Positions.Num() > 0 ? 1 : 0; }

	FBoxSphereBounds GetBounds() const { return Bounds; }
	FBox GetBoundingBox() const { return Bounds.GetBox(); }
	// Overrides the bounds (e.g. for meshes whose data is streamed later).
	void SetBounds(const FBoxSphereBounds& InBounds) { Bounds = InBounds; }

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
	// The triangle-mesh collision, null for a mesh without triangles.
	const FTriangleMeshBVH* GetTriangleMeshCollision() const { return Collision.Get(); }
	// The geometry the renderer draws (new data after each build), null before the first build.
	TSharedPtr<const FRenderMeshData> GetRenderData() const { return RenderData; }

	UPROPERTY(EditAnywhere)
	FVector PositiveBoundsExtension = FVector::ZeroVector;
	UPROPERTY(EditAnywhere)
	FVector NegativeBoundsExtension = FVector::ZeroVector;

private:
	TArray<FVector3f> Positions;
	TArray<uint32> Indices;
	TArray<FVector3f> Normals;
	TArray<FVector2f> UVs;
	TArray<FStaticMeshSection> Sections;
	FBoxSphereBounds Bounds;
	TSharedPtr<FTriangleMeshBVH> Collision;
	TSharedPtr<const FRenderMeshData> RenderData;
	bool bDoubleSidedGeometry = true;
};
