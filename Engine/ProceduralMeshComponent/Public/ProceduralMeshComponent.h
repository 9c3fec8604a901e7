// UProceduralMeshComponent: a mesh made of sections given from code (vertices, triangles, normals,
// UVs, colours, tangents) that can be replaced or updated in place at any time. Each section draws
// with its own material slot; sections that ask for it collide with their triangles.
#pragma once

#include "CoreMinimal.h"
#include "Components/MeshComponent.h"
#include "Interfaces/Interface_CollisionDataProvider.h"
#include "Templates/SharedPointer.h"
#include "ProceduralMeshComponent.generated.h"

class FTriangleMeshBVH;
class UBodySetup;
struct FRenderMeshData;

USTRUCT(BlueprintType)
struct PROCEDURALMESHCOMPONENT_API FProcMeshTangent
{
	GENERATED_BODY()

	FProcMeshTangent() = default;
	FProcMeshTangent(float X, float Y, float Z) : TangentX(X, Y, Z) {}
	FProcMeshTangent(const FVector& InTangentX, bool bInFlipTangentY) : TangentX(InTangentX), bFlipTangentY(bInFlipTangentY) {}

	UPROPERTY(EditAnywhere)
	FVector TangentX = FVector(1, 0, 0);
	UPROPERTY(EditAnywhere)
	bool bFlipTangentY = false;
};

USTRUCT(BlueprintType)
struct PROCEDURALMESHCOMPONENT_API FProcMeshVertex
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	FVector Position = FVector::ZeroVector;
	UPROPERTY(EditAnywhere)
	FVector Normal = FVector(0, 0, 1);
	UPROPERTY(EditAnywhere)
	FProcMeshTangent Tangent;
	UPROPERTY(EditAnywhere)
	FColor Color = FColor::White;
	UPROPERTY(EditAnywhere)
	FVector2D UV0 = FVector2D(0, 0);
	UPROPERTY(EditAnywhere)
	FVector2D UV1 = FVector2D(0, 0);
	UPROPERTY(EditAnywhere)
	FVector2D UV2 = FVector2D(0, 0);
	UPROPERTY(EditAnywhere)
	FVector2D UV3 = FVector2D(0, 0);
};

USTRUCT(BlueprintType)
struct PROCEDURALMESHCOMPONENT_API FProcMeshSection
{
	GENERATED_BODY()

	UPROPERTY()
	TArray<FProcMeshVertex> ProcVertexBuffer;
	UPROPERTY()
	TArray<uint32> ProcIndexBuffer;
	FBox SectionLocalBox = FBox(ForceInit);
	UPROPERTY()
	bool bEnableCollision = false;
	UPROPERTY()
	bool bSectionVisible = true;

	void Reset()
	{
		ProcVertexBuffer.Empty();
		ProcIndexBuffer.Empty();
		SectionLocalBox = FBox(ForceInit);
		bEnableCollision = false;
		bSectionVisible = true;
	}
};

UCLASS(BlueprintType)
class PROCEDURALMESHCOMPONENT_API UProceduralMeshComponent : public UMeshComponent, public IInterface_CollisionDataProvider
{
	GENERATED_BODY()
public:
	UProceduralMeshComponent();

	// Limits of one section.
	static constexpr int32 MaxVertices = 1 << 24;
	static constexpr int32 MaxSections = 1024;

	// Creates (or replaces) a section. Triangles index Vertices three at a time; the other arrays
	// are optional (empty) or one entry per vertex. Refused (nothing changed, one log line) for an
	// index out of range, a partial triangle, arrays of other lengths or positions that are not
	// finite.
	UFUNCTION(BlueprintCallable)
	void CreateMeshSection(int32 SectionIndex, const TArray<FVector>& Vertices, const TArray<int32>& Triangles, const TArray<FVector>& Normals,
		const TArray<FVector2D>& UV0, const TArray<FColor>& VertexColors, const TArray<FProcMeshTangent>& Tangents, bool bCreateCollision);
	UFUNCTION(BlueprintCallable)
	void CreateMeshSection_LinearColor(int32 SectionIndex, const TArray<FVector>& Vertices, const TArray<int32>& Triangles, const TArray<FVector>& Normals,
		const TArray<FVector2D>& UV0, const TArray<FLinearColor>& VertexColors, const TArray<FProcMeshTangent>& Tangents, bool bCreateCollision);
	// Moves the vertices of an existing section (same count; other arrays optional).
	UFUNCTION(BlueprintCallable)
	void UpdateMeshSection(int32 SectionIndex, const TArray<FVector>& Vertices, const TArray<FVector>& Normals, const TArray<FVector2D>& UV0,
		const TArray<FColor>& VertexColors, const TArray<FProcMeshTangent>& Tangents);
	UFUNCTION(BlueprintCallable)
	void UpdateMeshSection_LinearColor(int32 SectionIndex, const TArray<FVector>& Vertices, const TArray<FVector>& Normals, const TArray<FVector2D>& UV0,
		const TArray<FLinearColor>& VertexColors, const TArray<FProcMeshTangent>& Tangents);
	UFUNCTION(BlueprintCallable)
	void ClearMeshSection(int32 SectionIndex);
	UFUNCTION(BlueprintCallable)
	void ClearAllMeshSections();
	UFUNCTION(BlueprintCallable)
	void SetMeshSectionVisible(int32 SectionIndex, bool bNewVisibility);
	UFUNCTION(BlueprintCallable)
	bool IsMeshSectionVisible(int32 SectionIndex) const;
	UFUNCTION(BlueprintCallable)
	int32 GetNumSections() const { return ProcMeshSections.Num(); }
	FProcMeshSection* GetProcMeshSection(int32 SectionIndex) { return ProcMeshSections.IsValidIndex(SectionIndex) ? &ProcMeshSections[SectionIndex] : nullptr; }
	// Sets a whole section (checked like CreateMeshSection).
	void SetProcMeshSection(int32 SectionIndex, const FProcMeshSection& Section);

	// Simple collision made of convex hulls (used when complex-as-simple is off).
	UPROPERTY(EditAnywhere)
	bool bUseComplexAsSimpleCollision = true;
	UPROPERTY(EditAnywhere)
	bool bUseAsyncCooking = false;
	UFUNCTION(BlueprintCallable)
	void AddCollisionConvexMesh(const TArray<FVector>& ConvexVerts);
	UFUNCTION(BlueprintCallable)
	void ClearCollisionConvexMeshes();
	void SetCollisionConvexMeshes(const TArray<TArray<FVector>>& ConvexMeshes);

	UBodySetup* GetBodySetup();

	// Engine ------------------------------------------------------------------------------------------

	int32 GetNumMaterials() const override { return ProcMeshSections.Num(); }
	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
	bool GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const override;
	FCollisionShape GetCollisionShape(float Inflation = 0.f) const override;
	FPrimitiveSceneProxy* CreateSceneProxy() override;
	bool IsSceneProxyOutOfDate(const FPrimitiveSceneProxy& Proxy) const override;
	bool GetPhysicsTriMeshData(FTriMeshCollisionData* CollisionData, bool InUseAllTriData) override;
	bool ContainsPhysicsTriMeshData(bool InUseAllTriData) const override;
	// Counts changes of the sections.
	uint32 GetMeshRevision() const { return MeshRevision; }

	UPROPERTY()
	TArray<FProcMeshSection> ProcMeshSections;

private:
	bool BuildSection(const TArray<FVector>& Vertices, const TArray<int32>& Triangles, const TArray<FVector>& Normals, const TArray<FVector2D>& UV0,
		const TArray<FLinearColor>* LinearColors, const TArray<FColor>* Colors, const TArray<FProcMeshTangent>& Tangents, FProcMeshSection& Out) const;
	void CreateSectionInternal(int32 SectionIndex, const TArray<FVector>& Vertices, const TArray<int32>& Triangles, const TArray<FVector>& Normals,
		const TArray<FVector2D>& UV0, const TArray<FLinearColor>* LinearColors, const TArray<FColor>* Colors, const TArray<FProcMeshTangent>& Tangents, bool bCreateCollision);
	void SectionsChanged(bool bCollisionChanged);
	void UpdateLocalBounds();

	FBox LocalBounds = FBox(ForceInit);
	uint32 MeshRevision = 1;
	uint32 ProxyRevision = 0;
	TArray<TArray<FVector>> ConvexMeshes;
	TSharedPtr<FTriangleMeshBVH> Collision;
	UPROPERTY()
	TObjectPtr<UBodySetup> ProcMeshBodySetup;
};
