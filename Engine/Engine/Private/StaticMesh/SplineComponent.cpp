#include "Components/SplineComponent.h"

#include "Math/RotationMatrix.h"

namespace
{
	// Hermite basis: position and its derivative over the unit parameter.
	FVector Hermite(const FVector& P0, const FVector& T0, const FVector& P1, const FVector& T1, double A)
	{
		const double A2 = A * A;
		const double A3 = A2 * A;
		return P0 * (2 * A3 - 3 * A2 + 1) + T0 * (A3 - 2 * A2 + A) + P1 * (-2 * A3 + 3 * A2) + T1 * (A3 - A2);
	}

	FVector HermiteDerivative(const FVector& P0, const FVector& T0, const FVector& P1, const FVector& T1, double A)
	{
		const double A2 = A * A;
		return P0 * (6 * A2 - 6 * A) + T0 * (3 * A2 - 4 * A + 1) + P1 * (-6 * A2 + 6 * A) + T1 * (3 * A2 - 2 * A);
	}

	// Per axis: no tangent at a local extremum, otherwise the neighbours' average limited so the
	// curve does not overshoot either neighbour.
	double ClampedAxis(double Prev, double P, double Next)
	{
		const double In = P - Prev;
		const double Out = Next - P;
		if (In * Out <= 0)
		{
			return 0;
		}
		const double Average = 0.5 * (In + Out);
		const double Limit = 3.0 * FMath::Min(FMath::Abs(In), FMath::Abs(Out));
		return FMath::Clamp(Average, -Limit, Limit);
	}

	constexpr int32 MaxSplinePoints = 1 << 20;
}

USplineComponent::USplineComponent() : bDrawDebug(false)
{
	SetCollisionEnabled(ECollisionEnabled::NoCollision);
	// A new spline has two points 100 units apart, as in the engine.
	AddSplinePoint(FVector::ZeroVector, ESplineCoordinateSpace::Local, false);
	AddSplinePoint(FVector(100, 0, 0), ESplineCoordinateSpace::Local, true);
}

FVector USplineComponent::ToSpace(const FVector& Local, ESplineCoordinateSpace::Type Space, bool bDirection) const
{
	if (Space != ESplineCoordinateSpace::World)
	{
		return Local;
	}
	return bDirection ? GetComponentTransform().TransformVector(Local) : GetComponentTransform().TransformPosition(Local);
}

FVector USplineComponent::FromSpace(const FVector& In, ESplineCoordinateSpace::Type Space, bool bDirection) const
{
	if (Space != ESplineCoordinateSpace::World)
	{
		return In;
	}
	return bDirection ? GetComponentTransform().InverseTransformVector(In) : GetComponentTransform().InverseTransformPosition(In);
}

void USplineComponent::ClearSplinePoints(bool bUpdateSpline)
{
	Points.Reset();
	UpVectors.Reset();
	if (bUpdateSpline)
	{
		UpdateSpline();
	}
}

void USplineComponent::AddPoint(const FSplinePoint& Point, bool bUpdateSpline)
{
	if (Points.Num() >= MaxSplinePoints || Point.Position.ContainsNaN() || !FMath::IsFinite(Point.Position.GetAbsMax()))
	{
		return;
	}
	Points.Add(Point);
	UpVectors.Add(DefaultUpVector);
	for (int32 i = 0; i < Points.Num(); ++i)
	{
		Points[i].InputKey = float(i);
	}
	if (bUpdateSpline)
	{
		UpdateSpline();
	}
}

void USplineComponent::AddSplinePoint(const FVector& Position, ESplineCoordinateSpace::Type CoordinateSpace, bool bUpdateSpline)
{
	FSplinePoint Point;
	Point.Position = FromSpace(Position, CoordinateSpace, false);
	Point.Type = ESplinePointType::Curve;
	AddPoint(Point, bUpdateSpline);
}

void USplineComponent::AddSplinePointAtIndex(const FVector& Position, int32 Index, ESplineCoordinateSpace::Type CoordinateSpace, bool bUpdateSpline)
{
	const FVector Local = FromSpace(Position, CoordinateSpace, false);
	if (Index < 0 || Index > Points.Num() || Local.ContainsNaN() || Points.Num() >= MaxSplinePoints)
	{
		return;
	}
	FSplinePoint Point;
	Point.Position = Local;
	Points.Insert(Point, Index);
	UpVectors.Insert(DefaultUpVector, Index);
	for (int32 i = 0; i < Points.Num(); ++i)
	{
		Points[i].InputKey = float(i);
	}
	if (bUpdateSpline)
	{
		UpdateSpline();
	}
}

void USplineComponent::RemoveSplinePoint(int32 Index, bool bUpdateSpline)
{
	if (!Points.IsValidIndex(Index))
	{
		return;
	}
	Points.RemoveAt(Index);
	UpVectors.RemoveAt(Index);
	for (int32 i = 0; i < Points.Num(); ++i)
	{
		Points[i].InputKey = float(i);
	}
	if (bUpdateSpline)
	{
		UpdateSpline();
	}
}

void USplineComponent::SetSplinePoints(const TArray<FVector>& InPoints, ESplineCoordinateSpace::Type CoordinateSpace, bool bUpdateSpline)
{
	ClearSplinePoints(false);
	for (const FVector& P : InPoints)
	{
		AddSplinePoint(P, CoordinateSpace, false);
	}
	if (bUpdateSpline)
	{
		UpdateSpline();
	}
}

void USplineComponent::SetLocationAtSplinePoint(int32 PointIndex, const FVector& InLocation, ESplineCoordinateSpace::Type CoordinateSpace, bool bUpdateSpline)
{
	const FVector Local = FromSpace(InLocation, CoordinateSpace, false);
	if (!Points.IsValidIndex(PointIndex) || Local.ContainsNaN())
	{
		return;
	}
	Points[PointIndex].Position = Local;
	if (bUpdateSpline)
	{
		UpdateSpline();
	}
}

void USplineComponent::SetTangentAtSplinePoint(int32 PointIndex, const FVector& InTangent, ESplineCoordinateSpace::Type CoordinateSpace, bool bUpdateSpline)
{
	SetTangentsAtSplinePoint(PointIndex, InTangent, InTangent, CoordinateSpace, bUpdateSpline);
}

void USplineComponent::SetTangentsAtSplinePoint(int32 PointIndex, const FVector& InArriveTangent, const FVector& InLeaveTangent, ESplineCoordinateSpace::Type CoordinateSpace, bool bUpdateSpline)
{
	if (!Points.IsValidIndex(PointIndex) || InArriveTangent.ContainsNaN() || InLeaveTangent.ContainsNaN())
	{
		return;
	}
	Points[PointIndex].ArriveTangent = FromSpace(InArriveTangent, CoordinateSpace, true);
	Points[PointIndex].LeaveTangent = FromSpace(InLeaveTangent, CoordinateSpace, true);
	Points[PointIndex].Type = ESplinePointType::CurveCustomTangent;
	if (bUpdateSpline)
	{
		UpdateSpline();
	}
}

void USplineComponent::SetSplinePointType(int32 PointIndex, ESplinePointType::Type Type, bool bUpdateSpline)
{
	if (!Points.IsValidIndex(PointIndex))
	{
		return;
	}
	Points[PointIndex].Type = Type;
	if (bUpdateSpline)
	{
		UpdateSpline();
	}
}

ESplinePointType::Type USplineComponent::GetSplinePointType(int32 PointIndex) const
{
	return Points.IsValidIndex(PointIndex) ? ESplinePointType::Type(Points[PointIndex].Type.GetValue()) : ESplinePointType::Constant;
}

void USplineComponent::SetUpVectorAtSplinePoint(int32 PointIndex, const FVector& InUpVector, ESplineCoordinateSpace::Type CoordinateSpace, bool bUpdateSpline)
{
	if (!UpVectors.IsValidIndex(PointIndex) || InUpVector.IsNearlyZero())
	{
		return;
	}
	UpVectors[PointIndex] = FromSpace(InUpVector, CoordinateSpace, true).GetSafeNormal();
	if (bUpdateSpline)
	{
		UpdateSpline();
	}
}

void USplineComponent::SetClosedLoop(bool bInClosedLoop, bool bUpdateSpline)
{
	bClosedLoop = bInClosedLoop;
	if (bUpdateSpline)
	{
		UpdateSpline();
	}
}

int32 USplineComponent::GetNumberOfSplineSegments() const
{
	const int32 N = Points.Num();
	if (N < 2)
	{
		return 0;
	}
	return bClosedLoop ? N : N - 1;
}

void USplineComponent::ComputeAutoTangents()
{
	const int32 N = Points.Num();
	for (int32 i = 0; i < N; ++i)
	{
		FSplinePoint& P = Points[i];
		if (P.Type == ESplinePointType::CurveCustomTangent)
		{
			continue;
		}
		const bool bHasPrev = i > 0 || bClosedLoop;
		const bool bHasNext = i + 1 < N || bClosedLoop;
		const FVector Prev = bHasPrev ? Points[(i + N - 1) % N].Position : P.Position;
		const FVector Next = bHasNext ? Points[(i + 1) % N].Position : P.Position;
		FVector Tangent = FVector::ZeroVector;
		if (N >= 2)
		{
			if (P.Type == ESplinePointType::Linear || P.Type == ESplinePointType::Constant)
			{
				Tangent = bHasNext ? Next - P.Position : P.Position - Prev;
			}
			else if (!bHasPrev || !bHasNext)
			{
				// An open end: along the one segment it has.
				Tangent = bHasNext ? Next - P.Position : P.Position - Prev;
			}
			else if (P.Type == ESplinePointType::CurveClamped)
			{
				Tangent = FVector(ClampedAxis(Prev.X, P.Position.X, Next.X), ClampedAxis(Prev.Y, P.Position.Y, Next.Y), ClampedAxis(Prev.Z, P.Position.Z, Next.Z));
			}
			else
			{
				Tangent = (Next - Prev) * 0.5;
			}
		}
		P.ArriveTangent = Tangent;
		P.LeaveTangent = Tangent;
	}
}

void USplineComponent::UpdateSpline()
{
	ComputeAutoTangents();
	const int32 Segments = GetNumberOfSplineSegments();
	const int32 Steps = FMath::Clamp(ReparamStepsPerSegment, 1, 100);
	DistanceTable.Reset();
	DistanceTable.Add(0.f);
	// Each table step: the length of the curve over it by five-point Gauss-Legendre quadrature.
	static const double Nodes[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640, 0.9061798459386640};
	static const double Weights[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891, 0.2369268850561891};
	double Total = 0;
	for (int32 s = 0; s < Segments; ++s)
	{
		for (int32 k = 0; k < Steps; ++k)
		{
			const double A0 = double(k) / Steps;
			const double A1 = double(k + 1) / Steps;
			double Length = 0;
			for (int32 q = 0; q < 5; ++q)
			{
				const double A = 0.5 * (A1 - A0) * Nodes[q] + 0.5 * (A1 + A0);
				Length += Weights[q] * EvalDerivative(float(s + A)).Size();
			}
			Total += Length * 0.5 * (A1 - A0);
			DistanceTable.Add(float(Total));
		}
	}
	UpdateBounds();
	MarkRenderStateDirty();
}

bool USplineComponent::Locate(float InKey, int32& OutSegment, float& OutAlpha) const
{
	const int32 Segments = GetNumberOfSplineSegments();
	if (Segments == 0 || !FMath::IsFinite(InKey))
	{
		OutSegment = 0;
		OutAlpha = 0.f;
		return false;
	}
	const float Key = FMath::Clamp(InKey, 0.f, float(Segments));
	OutSegment = FMath::Min(int32(Key), Segments - 1);
	OutAlpha = Key - float(OutSegment);
	return true;
}

FVector USplineComponent::EvalPosition(float InKey) const
{
	if (Points.Num() == 0)
	{
		return FVector::ZeroVector;
	}
	int32 S = 0;
	float A = 0;
	if (!Locate(InKey, S, A))
	{
		return Points[0].Position;
	}
	const FSplinePoint& P0 = Points[S];
	const FSplinePoint& P1 = Points[(S + 1) % Points.Num()];
	switch (P0.Type)
	{
	case ESplinePointType::Linear:
		return FMath::Lerp(P0.Position, P1.Position, double(A));
	case ESplinePointType::Constant:
		return A < 1.f ? P0.Position : P1.Position;
	default:
		return Hermite(P0.Position, P0.LeaveTangent, P1.Position, P1.ArriveTangent, A);
	}
}

FVector USplineComponent::EvalDerivative(float InKey) const
{
	if (Points.Num() < 2)
	{
		return FVector::ZeroVector;
	}
	int32 S = 0;
	float A = 0;
	if (!Locate(InKey, S, A))
	{
		return FVector::ZeroVector;
	}
	const FSplinePoint& P0 = Points[S];
	const FSplinePoint& P1 = Points[(S + 1) % Points.Num()];
	switch (P0.Type)
	{
	case ESplinePointType::Linear:
		return P1.Position - P0.Position;
	case ESplinePointType::Constant:
		return FVector::ZeroVector;
	default:
		return HermiteDerivative(P0.Position, P0.LeaveTangent, P1.Position, P1.ArriveTangent, A);
	}
}

FVector USplineComponent::GetLocationAtSplinePoint(int32 PointIndex, ESplineCoordinateSpace::Type CoordinateSpace) const
{
	return Points.IsValidIndex(PointIndex) ? ToSpace(Points[PointIndex].Position, CoordinateSpace, false) : ToSpace(FVector::ZeroVector, CoordinateSpace, false);
}

FVector USplineComponent::GetArriveTangentAtSplinePoint(int32 PointIndex, ESplineCoordinateSpace::Type CoordinateSpace) const
{
	return Points.IsValidIndex(PointIndex) ? ToSpace(Points[PointIndex].ArriveTangent, CoordinateSpace, true) : FVector::ZeroVector;
}

FVector USplineComponent::GetLeaveTangentAtSplinePoint(int32 PointIndex, ESplineCoordinateSpace::Type CoordinateSpace) const
{
	return Points.IsValidIndex(PointIndex) ? ToSpace(Points[PointIndex].LeaveTangent, CoordinateSpace, true) : FVector::ZeroVector;
}

FVector USplineComponent::GetTangentAtSplinePoint(int32 PointIndex, ESplineCoordinateSpace::Type CoordinateSpace) const
{
	return GetLeaveTangentAtSplinePoint(PointIndex, CoordinateSpace);
}

void USplineComponent::GetLocationAndTangentAtSplinePoint(int32 PointIndex, FVector& Location, FVector& Tangent, ESplineCoordinateSpace::Type CoordinateSpace) const
{
	Location = GetLocationAtSplinePoint(PointIndex, CoordinateSpace);
	Tangent = GetTangentAtSplinePoint(PointIndex, CoordinateSpace);
}

float USplineComponent::GetDistanceAlongSplineAtSplinePoint(int32 PointIndex) const
{
	const int32 Steps = FMath::Clamp(ReparamStepsPerSegment, 1, 100);
	const int32 Sample = PointIndex * Steps;
	if (PointIndex < 0 || DistanceTable.Num() == 0)
	{
		return 0.f;
	}
	return DistanceTable[FMath::Min(Sample, DistanceTable.Num() - 1)];
}

FTransform USplineComponent::GetTransformAtSplinePoint(int32 PointIndex, ESplineCoordinateSpace::Type CoordinateSpace, bool bUseScale) const
{
	const int32 Index = Points.Num() > 0 ? FMath::Clamp(PointIndex, 0, Points.Num() - 1) : 0;
	const FVector Location = Points.IsValidIndex(Index) ? Points[Index].Position : FVector::ZeroVector;
	const FVector Scale = bUseScale && Points.IsValidIndex(Index) ? Points[Index].Scale : FVector::OneVector;
	const FTransform Local(GetQuaternionAtSplineInputKey(float(Index), ESplineCoordinateSpace::Local), Location, Scale);
	return CoordinateSpace == ESplineCoordinateSpace::World ? Local * GetComponentTransform() : Local;
}

FVector USplineComponent::GetLocationAtSplineInputKey(float InKey, ESplineCoordinateSpace::Type CoordinateSpace) const
{
	return ToSpace(EvalPosition(InKey), CoordinateSpace, false);
}

FVector USplineComponent::GetTangentAtSplineInputKey(float InKey, ESplineCoordinateSpace::Type CoordinateSpace) const
{
	return ToSpace(EvalDerivative(InKey), CoordinateSpace, true);
}

FVector USplineComponent::GetDirectionAtSplineInputKey(float InKey, ESplineCoordinateSpace::Type CoordinateSpace) const
{
	return GetTangentAtSplineInputKey(InKey, CoordinateSpace).GetSafeNormal();
}

FQuat USplineComponent::GetQuaternionAtSplineInputKey(float InKey, ESplineCoordinateSpace::Type CoordinateSpace) const
{
	FVector Direction = EvalDerivative(InKey).GetSafeNormal();
	if (Direction.IsNearlyZero())
	{
		Direction = FVector::ForwardVector;
	}
	int32 S = 0;
	float A = 0;
	Locate(InKey, S, A);
	const FVector Up = UpVectors.Num() ? FMath::Lerp(UpVectors[S], UpVectors[(S + 1) % UpVectors.Num()], double(A)).GetSafeNormal() : FVector::UpVector;
	const FQuat Local = FRotationMatrix::MakeFromXZ(Direction, Up.IsNearlyZero() ? FVector::UpVector : Up).ToQuat();
	return CoordinateSpace == ESplineCoordinateSpace::World ? GetComponentTransform().GetRotation() * Local : Local;
}

float USplineComponent::GetSplineLength() const
{
	return DistanceTable.Num() ? DistanceTable.Last() : 0.f;
}

float USplineComponent::GetDistanceAlongSplineAtSplineInputKey(float InKey) const
{
	int32 S = 0;
	float A = 0;
	if (!Locate(InKey, S, A) || DistanceTable.Num() < 2)
	{
		return 0.f;
	}
	const int32 Steps = FMath::Clamp(ReparamStepsPerSegment, 1, 100);
	const float Sample = (float(S) + A) * Steps;
	const int32 Lo = FMath::Clamp(int32(Sample), 0, DistanceTable.Num() - 2);
	return FMath::Lerp(DistanceTable[Lo], DistanceTable[Lo + 1], Sample - float(Lo));
}

float USplineComponent::GetInputKeyAtDistanceAlongSpline(float Distance) const
{
	if (DistanceTable.Num() < 2)
	{
		return 0.f;
	}
	const float D = FMath::Clamp(Distance, 0.f, DistanceTable.Last());
	// The last table sample at or below D.
	int32 Lo = 0;
	int32 Hi = DistanceTable.Num() - 1;
	while (Hi - Lo > 1)
	{
		const int32 Mid = (Lo + Hi) / 2;
		(DistanceTable[Mid] <= D ? Lo : Hi) = Mid;
	}
	const float Span = DistanceTable[Hi] - DistanceTable[Lo];
	const float T = Span > 0.f ? (D - DistanceTable[Lo]) / Span : 0.f;
	const int32 Steps = FMath::Clamp(ReparamStepsPerSegment, 1, 100);
	return (float(Lo) + T) / float(Steps);
}

FVector USplineComponent::GetLocationAtDistanceAlongSpline(float Distance, ESplineCoordinateSpace::Type CoordinateSpace) const
{
	return GetLocationAtSplineInputKey(GetInputKeyAtDistanceAlongSpline(Distance), CoordinateSpace);
}

FVector USplineComponent::GetTangentAtDistanceAlongSpline(float Distance, ESplineCoordinateSpace::Type CoordinateSpace) const
{
	return GetTangentAtSplineInputKey(GetInputKeyAtDistanceAlongSpline(Distance), CoordinateSpace);
}

FVector USplineComponent::GetDirectionAtDistanceAlongSpline(float Distance, ESplineCoordinateSpace::Type CoordinateSpace) const
{
	return GetDirectionAtSplineInputKey(GetInputKeyAtDistanceAlongSpline(Distance), CoordinateSpace);
}

FRotator USplineComponent::GetRotationAtDistanceAlongSpline(float Distance, ESplineCoordinateSpace::Type CoordinateSpace) const
{
	return GetQuaternionAtSplineInputKey(GetInputKeyAtDistanceAlongSpline(Distance), CoordinateSpace).Rotator();
}

FTransform USplineComponent::GetTransformAtDistanceAlongSpline(float Distance, ESplineCoordinateSpace::Type CoordinateSpace, bool bUseScale) const
{
	const float Key = GetInputKeyAtDistanceAlongSpline(Distance);
	FVector Scale = FVector::OneVector;
	if (bUseScale && Points.Num() > 0)
	{
		int32 S = 0;
		float A = 0;
		Locate(Key, S, A);
		Scale = FMath::Lerp(Points[S].Scale, Points[(S + 1) % Points.Num()].Scale, double(A));
	}
	return FTransform(GetQuaternionAtSplineInputKey(Key, CoordinateSpace), GetLocationAtSplineInputKey(Key, CoordinateSpace), Scale);
}

float USplineComponent::FindInputKeyClosestToWorldLocation(const FVector& WorldLocation) const
{
	const int32 Segments = GetNumberOfSplineSegments();
	if (Segments == 0)
	{
		return 0.f;
	}
	const FVector Local = GetComponentTransform().InverseTransformPosition(WorldLocation);
	// Coarse samples, then a few Newton steps on the squared distance.
	constexpr int32 Samples = 16;
	float BestKey = 0.f;
	double BestDist = UE_BIG_NUMBER;
	for (int32 s = 0; s < Segments; ++s)
	{
		for (int32 k = 0; k <= Samples; ++k)
		{
			const float Key = float(s) + float(k) / Samples;
			const double D = FVector::DistSquared(EvalPosition(Key), Local);
			if (D < BestDist)
			{
				BestDist = D;
				BestKey = Key;
			}
		}
	}
	for (int32 Iteration = 0; Iteration < 8; ++Iteration)
	{
		const FVector P = EvalPosition(BestKey);
		const FVector D1 = EvalDerivative(BestKey);
		const double Step = FVector::DotProduct(P - Local, D1) / FMath::Max(D1.SizeSquared(), 1e-8);
		const float Next = FMath::Clamp(BestKey - float(FMath::Clamp(Step, -0.25, 0.25)), 0.f, float(Segments));
		if (FVector::DistSquared(EvalPosition(Next), Local) >= FVector::DistSquared(P, Local))
		{
			break;
		}
		BestKey = Next;
	}
	return BestKey;
}

FVector USplineComponent::FindLocationClosestToWorldLocation(const FVector& WorldLocation, ESplineCoordinateSpace::Type CoordinateSpace) const
{
	return GetLocationAtSplineInputKey(FindInputKeyClosestToWorldLocation(WorldLocation), CoordinateSpace);
}

FBoxSphereBounds USplineComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	FBox Box(ForceInit);
	const int32 Segments = GetNumberOfSplineSegments();
	for (const FSplinePoint& P : Points)
	{
		Box += P.Position;
	}
	for (int32 s = 0; s < Segments; ++s)
	{
		for (int32 k = 1; k < 8; ++k)
		{
			Box += EvalPosition(float(s) + float(k) / 8.f);
		}
	}
	if (!Box.IsValid)
	{
		return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector::ZeroVector, 0);
	}
	return FBoxSphereBounds(Box).TransformBy(LocalToWorld);
}
