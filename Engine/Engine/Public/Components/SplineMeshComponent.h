// USplineMeshComponent: a static mesh bent along one Hermite segment: the mesh's forward axis runs
// from the start to the end position, its cross-section keeps the spline's up direction, rolls and
// scales from the start values to the end values. The bent vertices are what is drawn, bounded
// and collided with.
#pragma once

#include "CoreMinimal.h"
#include "Components/StaticMeshComponent.h"
#include "Templates/SharedPointer.h"
#include "SplineMeshComponent.generated.h"

class FTriangleMeshBVH;
struct FRenderMeshData;

UENUM(BlueprintType)
namespace ESplineMeshAxis
{
	enum Type : int
	{
		X,
		Y,
		Z,
	};
}

USTRUCT(BlueprintType)
struct ENGINE_API FSplineMeshParams
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	FVector StartPos = FVector::ZeroVector;
	UPROPERTY(EditAnywhere)
	FVector StartTangent = FVector::ForwardVector;
	UPROPERTY(EditAnywhere)
	FVector2D StartScale = FVector2D(1, 1);
	// Radians about the curve.
	UPROPERTY(EditAnywhere)
	float StartRoll = 0.f;
	UPROPERTY(EditAnywhere)
	FVector2D StartOffset = FVector2D(0, 0);
	UPROPERTY(EditAnywhere)
	FVector EndPos = FVector(100, 0, 0);
	UPROPERTY(EditAnywhere)
	FVector EndTangent = FVector::ForwardVector;
	UPROPERTY(EditAnywhere)
	FVector2D EndScale = FVector2D(1, 1);
	UPROPERTY(EditAnywhere)
	float EndRoll = 0.f;
	UPROPERTY(EditAnywhere)
	FVector2D EndOffset = FVector2D(0, 0);
};

UCLASS(BlueprintType)
class ENGINE_API USplineMeshComponent : public UStaticMeshComponent
{
	GENERATED_BODY()
public:
	USplineMeshComponent();

	UPROPERTY(EditAnywhere)
	FSplineMeshParams SplineParams;
	UPROPERTY(EditAnywhere)
	FVector SplineUpDir = FVector::UpVector;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<ESplineMeshAxis::Type> ForwardAxis = ESplineMeshAxis::X;
	// The part of the mesh along the forward axis mapped onto the segment (both 0: the mesh's
	// bounds).
	UPROPERTY(EditAnywhere)
	float SplineBoundaryMin = 0.f;
	UPROPERTY(EditAnywhere)
	float SplineBoundaryMax = 0.f;
	// Roll and scale change smoothly (eased) instead of linearly along the segment.
	UPROPERTY(EditAnywhere)
	uint8 bSmoothInterpRollScale : 1;

	UFUNCTION(BlueprintCallable)
	void SetStartAndEnd(FVector StartPos, FVector StartTangent, FVector EndPos, FVector EndTangent, bool bUpdateMesh = true);
	void SetStartPosition(FVector StartPos, bool bUpdateMesh = true);
	void SetStartTangent(FVector StartTangent, bool bUpdateMesh = true);
	void SetEndPosition(FVector EndPos, bool bUpdateMesh = true);
	void SetEndTangent(FVector EndTangent, bool bUpdateMesh = true);
	FVector GetStartPosition() const { return SplineParams.StartPos; }
	FVector GetStartTangent() const { return SplineParams.StartTangent; }
	FVector GetEndPosition() const { return SplineParams.EndPos; }
	FVector GetEndTangent() const { return SplineParams.EndTangent; }
	UFUNCTION(BlueprintCallable)
	void SetStartScale(FVector2D StartScale = FVector2D(1, 1), bool bUpdateMesh = true);
	UFUNCTION(BlueprintCallable)
	void SetEndScale(FVector2D EndScale = FVector2D(1, 1), bool bUpdateMesh = true);
	FVector2D GetStartScale() const { return SplineParams.StartScale; }
	FVector2D GetEndScale() const { return SplineParams.EndScale; }
	void SetStartRoll(float StartRoll, bool bUpdateMesh = true);
	void SetEndRoll(float EndRoll, bool bUpdateMesh = true);
	void SetStartOffset(FVector2D StartOffset, bool bUpdateMesh = true);
	void SetEndOffset(FVector2D EndOffset, bool bUpdateMesh = true);
	UFUNCTION(BlueprintCallable)
	void SetForwardAxis(ESplineMeshAxis::Type InForwardAxis, bool bUpdateMesh = true);
	UFUNCTION(BlueprintCallable)
	void SetSplineUpDir(const FVector& InSplineUpDir, bool bUpdateMesh = true);
	void SetBoundaryMin(float InBoundaryMin, bool bUpdateMesh = true);
	void SetBoundaryMax(float InBoundaryMax, bool bUpdateMesh = true);
	// Bends the mesh again (after changes made without bUpdateMesh).
	UFUNCTION(BlueprintCallable)
	void UpdateMesh();

	// The frame of the cross-section at a distance along the mesh's forward axis (in mesh units).
	FTransform CalcSliceTransform(float DistanceAlong) const;
	// The bent geometry (null without a mesh).
	TSharedPtr<const FRenderMeshData> GetDeformedMeshData() const;

	bool SetStaticMesh(UStaticMesh* NewMesh) override;
	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;
	bool GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const override;
	// Its geometry follows its spline as well as its mesh: the world's collision index keeps its box
	// while the bent mesh is the one its bounds were last made from (a change made without
	// bUpdateMesh has it tested by every query until the bounds are made again).
	bool AreCollisionBoundsTracked() const override { return DeformedRevision == ParamsRevision; }
	FCollisionShape GetCollisionShape(float Inflation = 0.f) const override;
	FPrimitiveSceneProxy* CreateSceneProxy() override;
	bool IsSceneProxyOutOfDate(const FPrimitiveSceneProxy& Proxy) const override;

private:
	void ParamsChanged(bool bUpdateMesh);
	void EnsureDeformed() const;
	// Cross-section frame at alpha 0..1 along the segment.
	void SliceFrame(double Alpha, FVector& OutPosition, FVector& OutForward, FVector& OutRight, FVector& OutUp, FVector2D& OutScale, FVector2D& OutOffset) const;

	uint32 ParamsRevision = 1;
	mutable uint32 DeformedRevision = 0;
	mutable const FRenderMeshData* DeformedSource = nullptr;
	mutable TSharedPtr<const FRenderMeshData> Deformed;
	mutable TSharedPtr<FTriangleMeshBVH> DeformedCollision;
	mutable FBox DeformedBox = FBox(ForceInit);
};
