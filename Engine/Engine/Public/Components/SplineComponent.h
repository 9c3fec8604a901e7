// USplineComponent: a curve through points in the component's space. Between two points the curve
// is a cubic Hermite segment (or a straight line or a step, by the first point's type); tangents of
// automatic points are made from their neighbours. Distances along the curve come from a table
// built by UpdateSpline. Splines draw nothing in game.
#pragma once

#include "CoreMinimal.h"
#include "Components/PrimitiveComponent.h"
#include "SplineComponent.generated.h"

UENUM(BlueprintType)
namespace ESplinePointType
{
	enum Type : int
	{
		Linear,
		// Automatic tangents from the neighbours.
		Curve,
		Constant,
		// Automatic tangents that do not overshoot the neighbours.
		CurveClamped,
		// The tangents given with SetTangentAtSplinePoint.
		CurveCustomTangent,
	};
}

UENUM(BlueprintType)
namespace ESplineCoordinateSpace
{
	enum Type : int
	{
		Local,
		World,
	};
}

// One point: location, its two tangents (arriving and leaving) and type.
USTRUCT(BlueprintType)
struct ENGINE_API FSplinePoint
{
	GENERATED_BODY()

	UPROPERTY(EditAnywhere)
	float InputKey = 0.f;
	UPROPERTY(EditAnywhere)
	FVector Position = FVector::ZeroVector;
	UPROPERTY(EditAnywhere)
	FVector ArriveTangent = FVector::ZeroVector;
	UPROPERTY(EditAnywhere)
	FVector LeaveTangent = FVector::ZeroVector;
	UPROPERTY(EditAnywhere)
	FRotator Rotation = FRotator::ZeroRotator;
	UPROPERTY(EditAnywhere)
	FVector Scale = FVector::OneVector;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<ESplinePointType::Type> Type = ESplinePointType::Curve;
};

UCLASS(BlueprintType)
class ENGINE_API USplineComponent : public UPrimitiveComponent
{
	GENERATED_BODY()
public:
	USplineComponent();

	// Points --------------------------------------------------------------------------------------

	UFUNCTION(BlueprintCallable)
	void ClearSplinePoints(bool bUpdateSpline = true);
	UFUNCTION(BlueprintCallable)
	void AddSplinePoint(const FVector& Position, ESplineCoordinateSpace::Type CoordinateSpace, bool bUpdateSpline = true);
	void AddSplinePointAtIndex(const FVector& Position, int32 Index, ESplineCoordinateSpace::Type CoordinateSpace, bool bUpdateSpline = true);
	void AddPoint(const FSplinePoint& Point, bool bUpdateSpline = true);
	UFUNCTION(BlueprintCallable)
	void RemoveSplinePoint(int32 Index, bool bUpdateSpline = true);
	void SetSplinePoints(const TArray<FVector>& Points, ESplineCoordinateSpace::Type CoordinateSpace, bool bUpdateSpline = true);
	UFUNCTION(BlueprintCallable)
	void SetLocationAtSplinePoint(int32 PointIndex, const FVector& InLocation, ESplineCoordinateSpace::Type CoordinateSpace, bool bUpdateSpline = true);
	// Gives the point custom tangents (both arriving and leaving).
	UFUNCTION(BlueprintCallable)
	void SetTangentAtSplinePoint(int32 PointIndex, const FVector& InTangent, ESplineCoordinateSpace::Type CoordinateSpace, bool bUpdateSpline = true);
	void SetTangentsAtSplinePoint(int32 PointIndex, const FVector& InArriveTangent, const FVector& InLeaveTangent, ESplineCoordinateSpace::Type CoordinateSpace, bool bUpdateSpline = true);
	UFUNCTION(BlueprintCallable)
	void SetSplinePointType(int32 PointIndex, ESplinePointType::Type Type, bool bUpdateSpline = true);
	ESplinePointType::Type GetSplinePointType(int32 PointIndex) const;
	void SetUpVectorAtSplinePoint(int32 PointIndex, const FVector& InUpVector, ESplineCoordinateSpace::Type CoordinateSpace, bool bUpdateSpline = true);
	UFUNCTION(BlueprintCallable)
	void SetClosedLoop(bool bInClosedLoop, bool bUpdateSpline = true);
	bool IsClosedLoop() const { return bClosedLoop; }
	// Recomputes the automatic tangents and the distance table.
	UFUNCTION(BlueprintCallable)
	void UpdateSpline();

	UFUNCTION(BlueprintCallable)
	int32 GetNumberOfSplinePoints() const { return Points.Num(); }
	// Segments: one fewer than the points, or as many for a closed loop.
	int32 GetNumberOfSplineSegments() const;
	const TArray<FSplinePoint>& GetSplinePoints() const { return Points; }

	// At points ------------------------------------------------------------------------------------

	UFUNCTION(BlueprintCallable)
	FVector GetLocationAtSplinePoint(int32 PointIndex, ESplineCoordinateSpace::Type CoordinateSpace) const;
	// The leaving tangent (the arriving one at the last point of an open spline).
	UFUNCTION(BlueprintCallable)
	FVector GetTangentAtSplinePoint(int32 PointIndex, ESplineCoordinateSpace::Type CoordinateSpace) const;
	FVector GetArriveTangentAtSplinePoint(int32 PointIndex, ESplineCoordinateSpace::Type CoordinateSpace) const;
	FVector GetLeaveTangentAtSplinePoint(int32 PointIndex, ESplineCoordinateSpace::Type CoordinateSpace) const;
	void GetLocationAndTangentAtSplinePoint(int32 PointIndex, FVector& Location, FVector& Tangent, ESplineCoordinateSpace::Type CoordinateSpace) const;
	UFUNCTION(BlueprintCallable)
	float GetDistanceAlongSplineAtSplinePoint(int32 PointIndex) const;
	// The curve's frame at a point (the index clamped to the points): its rotation along the curve,
	// its location and, with bUseScale, the point's scale; in world space placed by the component.
	UFUNCTION(BlueprintCallable)
	FTransform GetTransformAtSplinePoint(int32 PointIndex, ESplineCoordinateSpace::Type CoordinateSpace, bool bUseScale = false) const;

	// At input keys (point i at key i) ---------------------------------------------------------------

	FVector GetLocationAtSplineInputKey(float InKey, ESplineCoordinateSpace::Type CoordinateSpace) const;
	FVector GetTangentAtSplineInputKey(float InKey, ESplineCoordinateSpace::Type CoordinateSpace) const;
	FVector GetDirectionAtSplineInputKey(float InKey, ESplineCoordinateSpace::Type CoordinateSpace) const;
	FQuat GetQuaternionAtSplineInputKey(float InKey, ESplineCoordinateSpace::Type CoordinateSpace) const;
	float GetDistanceAlongSplineAtSplineInputKey(float InKey) const;

	// Along the length -----------------------------------------------------------------------------

	UFUNCTION(BlueprintCallable)
	float GetSplineLength() const;
	float GetInputKeyAtDistanceAlongSpline(float Distance) const;
	UFUNCTION(BlueprintCallable)
	FVector GetLocationAtDistanceAlongSpline(float Distance, ESplineCoordinateSpace::Type CoordinateSpace) const;
	UFUNCTION(BlueprintCallable)
	FVector GetTangentAtDistanceAlongSpline(float Distance, ESplineCoordinateSpace::Type CoordinateSpace) const;
	UFUNCTION(BlueprintCallable)
	FVector GetDirectionAtDistanceAlongSpline(float Distance, ESplineCoordinateSpace::Type CoordinateSpace) const;
	UFUNCTION(BlueprintCallable)
	FRotator GetRotationAtDistanceAlongSpline(float Distance, ESplineCoordinateSpace::Type CoordinateSpace) const;
	UFUNCTION(BlueprintCallable)
	FTransform GetTransformAtDistanceAlongSpline(float Distance, ESplineCoordinateSpace::Type CoordinateSpace, bool bUseScale = false) const;

	// Nearest --------------------------------------------------------------------------------------

	UFUNCTION(BlueprintCallable)
	float FindInputKeyClosestToWorldLocation(const FVector& WorldLocation) const;
	UFUNCTION(BlueprintCallable)
	FVector FindLocationClosestToWorldLocation(const FVector& WorldLocation, ESplineCoordinateSpace::Type CoordinateSpace) const;

	// Editor drawing settings (kept as data).
	UPROPERTY(EditAnywhere)
	uint8 bDrawDebug : 1;
	UPROPERTY(EditAnywhere)
	float ScaleVisualizationWidth = 30.f;
	void SetDrawDebug(bool bShow) { bDrawDebug = bShow; }
	// Distance-table samples per segment.
	UPROPERTY(EditAnywhere)
	int32 ReparamStepsPerSegment = 10;
	UPROPERTY(EditAnywhere)
	FVector DefaultUpVector = FVector::UpVector;

	FBoxSphereBounds CalcBounds(const FTransform& LocalToWorld) const override;

private:
	void ComputeAutoTangents();
	// The segment of a key and the fraction inside it.
	bool Locate(float InKey, int32& OutSegment, float& OutAlpha) const;
	FVector EvalPosition(float InKey) const;
	FVector EvalDerivative(float InKey) const;
	FVector ToSpace(const FVector& Local, ESplineCoordinateSpace::Type Space, bool bDirection) const;
	FVector FromSpace(const FVector& In, ESplineCoordinateSpace::Type Space, bool bDirection) const;

	TArray<FSplinePoint> Points;
	TArray<FVector> UpVectors;
	bool bClosedLoop = false;
	// Distance at every table sample (ReparamStepsPerSegment per segment, plus the end).
	TArray<float> DistanceTable;
};
