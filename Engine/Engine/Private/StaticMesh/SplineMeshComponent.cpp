#include "Components/SplineMeshComponent.h"

#include "Collision/TriangleMeshBVH.h"
#include "GameFramework/Actor.h"
#include "PrimitiveSceneProxy.h"

namespace
{
	// The mesh axes by forward axis: along, side (scaled by X) and up (scaled by Y).
	void AxesFor(ESplineMeshAxis::Type Axis, int32& Along, int32& Side, int32& Up)
	{
		switch (Axis)
		{
		case ESplineMeshAxis::Y:
			Along = 1;
			Side = 2;
			Up = 0;
			break;
		case ESplineMeshAxis::Z:
			Along = 2;
			Side = 0;
			Up = 1;
			break;
		default:
			Along = 0;
			Side = 1;
			Up = 2;
			break;
		}
	}

	double Ease(double A, bool bSmooth)
	{
		return bSmooth ? A * A * (3 - 2 * A) : A;
	}
}

USplineMeshComponent::USplineMeshComponent() : bSmoothInterpRollScale(false) {}

void USplineMeshComponent::ParamsChanged(bool bUpdateMesh)
{
	++ParamsRevision;
	if (bUpdateMesh)
	{
		UpdateMesh();
	}
	else
	{
		// The collision index tests it by every query until its bounds are made again.
		OnCollisionGeometryChanged();
	}
}

void USplineMeshComponent::UpdateMesh()
{
	UpdateBounds();
	MarkRenderStateDirty();
	if (IsRegistered())
	{
		UpdateOverlaps();
	}
}

void USplineMeshComponent::SetStartAndEnd(FVector StartPos, FVector StartTangent, FVector EndPos, FVector EndTangent, bool bUpdateMesh)
{
	if (StartPos.ContainsNaN() || StartTangent.ContainsNaN() || EndPos.ContainsNaN() || EndTangent.ContainsNaN())
	{
		return;
	}
	SplineParams.StartPos = StartPos;
	SplineParams.StartTangent = StartTangent;
	SplineParams.EndPos = EndPos;
	SplineParams.EndTangent = EndTangent;
	ParamsChanged(bUpdateMesh);
}

void USplineMeshComponent::SetStartPosition(FVector StartPos, bool bUpdateMesh)
{
	SetStartAndEnd(StartPos, SplineParams.StartTangent, SplineParams.EndPos, SplineParams.EndTangent, bUpdateMesh);
}

void USplineMeshComponent::SetStartTangent(FVector StartTangent, bool bUpdateMesh)
{
	SetStartAndEnd(SplineParams.StartPos, StartTangent, SplineParams.EndPos, SplineParams.EndTangent, bUpdateMesh);
}

void USplineMeshComponent::SetEndPosition(FVector EndPos, bool bUpdateMesh)
{
	SetStartAndEnd(SplineParams.StartPos, SplineParams.StartTangent, EndPos, SplineParams.EndTangent, bUpdateMesh);
}

void USplineMeshComponent::SetEndTangent(FVector EndTangent, bool bUpdateMesh)
{
	SetStartAndEnd(SplineParams.StartPos, SplineParams.StartTangent, SplineParams.EndPos, EndTangent, bUpdateMesh);
}

void USplineMeshComponent::SetStartScale(FVector2D StartScale, bool bUpdateMesh)
{
	SplineParams.StartScale = StartScale;
	ParamsChanged(bUpdateMesh);
}

void USplineMeshComponent::SetEndScale(FVector2D EndScale, bool bUpdateMesh)
{
	SplineParams.EndScale = EndScale;
	ParamsChanged(bUpdateMesh);
}

void USplineMeshComponent::SetStartRoll(float StartRoll, bool bUpdateMesh)
{
	SplineParams.StartRoll = StartRoll;
	ParamsChanged(bUpdateMesh);
}

void USplineMeshComponent::SetEndRoll(float EndRoll, bool bUpdateMesh)
{
	SplineParams.EndRoll = EndRoll;
	ParamsChanged(bUpdateMesh);
}

void USplineMeshComponent::SetStartOffset(FVector2D StartOffset, bool bUpdateMesh)
{
	SplineParams.StartOffset = StartOffset;
	ParamsChanged(bUpdateMesh);
}

void USplineMeshComponent::SetEndOffset(FVector2D EndOffset, bool bUpdateMesh)
{
	SplineParams.EndOffset = EndOffset;
	ParamsChanged(bUpdateMesh);
}

void USplineMeshComponent::SetForwardAxis(ESplineMeshAxis::Type InForwardAxis, bool bUpdateMesh)
{
	ForwardAxis = InForwardAxis;
	ParamsChanged(bUpdateMesh);
}

void USplineMeshComponent::SetSplineUpDir(const FVector& InSplineUpDir, bool bUpdateMesh)
{
	if (InSplineUpDir.IsNearlyZero() || InSplineUpDir.ContainsNaN())
	{
		return;
	}
	SplineUpDir = InSplineUpDir.GetSafeNormal();
	ParamsChanged(bUpdateMesh);
}

void USplineMeshComponent::SetBoundaryMin(float InBoundaryMin, bool bUpdateMesh)
{
	SplineBoundaryMin = InBoundaryMin;
	ParamsChanged(bUpdateMesh);
}

void USplineMeshComponent::SetBoundaryMax(float InBoundaryMax, bool bUpdateMesh)
{
	SplineBoundaryMax = InBoundaryMax;
	ParamsChanged(bUpdateMesh);
}

bool USplineMeshComponent::SetStaticMesh(UStaticMesh* NewMesh)
{
	const bool bChanged = UStaticMeshComponent::SetStaticMesh(NewMesh);
	if (bChanged)
	{
		ParamsChanged(true);
	}
	return bChanged;
}

void USplineMeshComponent::SliceFrame(double Alpha, FVector& OutPosition, FVector& OutForward, FVector& OutRight, FVector& OutUp, FVector2D& OutScale, FVector2D& OutOffset) const
{
	const FSplineMeshParams& P = SplineParams;
	const double A = Alpha;
	const double A2 = A * A;
	const double A3 = A2 * A;
	OutPosition = P.StartPos * (2 * A3 - 3 * A2 + 1) + P.StartTangent * (A3 - 2 * A2 + A) + P.EndPos * (-2 * A3 + 3 * A2) + P.EndTangent * (A3 - A2);
	FVector Derivative = P.StartPos * (6 * A2 - 6 * A) + P.StartTangent * (3 * A2 - 4 * A + 1) + P.EndPos * (-6 * A2 + 6 * A) + P.EndTangent * (3 * A2 - 2 * A);
	if (Derivative.IsNearlyZero())
	{
		Derivative = P.EndPos - P.StartPos;
	}
	OutForward = Derivative.IsNearlyZero() ? FVector::ForwardVector : Derivative.GetSafeNormal();
	FVector Up = SplineUpDir - OutForward * FVector::DotProduct(SplineUpDir, OutForward);
	if (Up.IsNearlyZero())
	{
		// The up direction runs along the curve: any perpendicular.
		const FVector Other = FMath::Abs(OutForward.Z) < 0.9 ? FVector::UpVector : FVector::ForwardVector;
		Up = Other - OutForward * FVector::DotProduct(Other, OutForward);
	}
	Up = Up.GetSafeNormal();
	FVector Right = FVector::CrossProduct(Up, OutForward);
	const double E = Ease(A, bSmoothInterpRollScale);
	const double Roll = FMath::Lerp(double(P.StartRoll), double(P.EndRoll), E);
	if (Roll != 0)
	{
		const FQuat Twist(OutForward, Roll);
		Right = Twist.RotateVector(Right);
		Up = Twist.RotateVector(Up);
	}
	OutRight = Right;
	OutUp = Up;
	OutScale = FMath::Lerp(P.StartScale, P.EndScale, E);
	OutOffset = FMath::Lerp(P.StartOffset, P.EndOffset, E);
}

FTransform USplineMeshComponent::CalcSliceTransform(float DistanceAlong) const
{
	int32 Along = 0, Side = 1, Up = 2;
	AxesFor(ForwardAxis, Along, Side, Up);
	double Min = SplineBoundaryMin;
	double Max = SplineBoundaryMax;
	if (Max <= Min && StaticMesh)
	{
		const FBox Box = StaticMesh->GetBoundingBox();
		Min = Box.Min[Along];
		Max = Box.Max[Along];
	}
	const double Alpha = Max > Min ? (double(DistanceAlong) - Min) / (Max - Min) : 0.0;
	FVector Position, Forward, Right, UpDir;
	FVector2D Scale, Offset;
	SliceFrame(Alpha, Position, Forward, Right, UpDir, Scale, Offset);
	FVector Axes[3];
	Axes[Along] = Forward;
	Axes[Side] = Right * Scale.X;
	Axes[Up] = UpDir * Scale.Y;
	return FTransform(Axes[0], Axes[1], Axes[2], Position + Right * Offset.X + UpDir * Offset.Y);
}

void USplineMeshComponent::EnsureDeformed() const
{
	const TSharedPtr<const FRenderMeshData> Source = StaticMesh ? StaticMesh->GetRenderData() : nullptr;
	if (!Source.IsValid())
	{
		Deformed.Reset();
		DeformedCollision.Reset();
		DeformedBox = FBox(ForceInit);
		DeformedSource = nullptr;
		// Nothing to bend, nothing to collide with, until a mesh comes (it says so).
		DeformedRevision = ParamsRevision;
		return;
	}
	if (Deformed.IsValid() && DeformedRevision == ParamsRevision && DeformedSource == Source.Get())
	{
		return;
	}
	int32 Along = 0, Side = 1, Up = 2;
	AxesFor(ForwardAxis, Along, Side, Up);
	double Min = SplineBoundaryMin;
	double Max = SplineBoundaryMax;
	if (Max <= Min)
	{
		const FBox Box = Source->ComputeBounds();
		Min = Box.IsValid ? Box.Min[Along] : 0.0;
		Max = Box.IsValid ? Box.Max[Along] : 0.0;
	}
	const double Length = Max - Min;
	TSharedPtr<FRenderMeshData> Bent = MakeShared<FRenderMeshData>(*Source);
	DeformedBox = FBox(ForceInit);
	for (int32 v = 0; v < Bent->Positions.Num(); ++v)
	{
		const FVector3f& P = Source->Positions[v];
		const double Alpha = Length > 0 ? (double(P[Along]) - Min) / Length : 0.0;
		FVector Position, Forward, Right, UpDir;
		FVector2D Scale, Offset;
		SliceFrame(Alpha, Position, Forward, Right, UpDir, Scale, Offset);
		const FVector Out = Position + Right * (double(P[Side]) * Scale.X + Offset.X) + UpDir * (double(P[Up]) * Scale.Y + Offset.Y);
		Bent->Positions[v] = FVector3f(Out);
		DeformedBox += Out;
		if (Bent->Normals.IsValidIndex(v))
		{
			const FVector3f& N = Source->Normals[v];
			Bent->Normals[v] = FVector3f((Forward * N[Along] + Right * N[Side] + UpDir * N[Up]).GetSafeNormal());
		}
		if (Bent->Tangents.IsValidIndex(v))
		{
			const FVector4f& T = Source->Tangents[v];
			const FVector3f T3(T.X, T.Y, T.Z);
			Bent->Tangents[v] = FVector4f(FVector3f((Forward * T3[Along] + Right * T3[Side] + UpDir * T3[Up]).GetSafeNormal()), T.W);
		}
	}
	// A mirroring cross-section (one negative scale) turns the faces inside out: keep their front.
	const FVector2D S = SplineParams.StartScale;
	if (S.X * S.Y < 0)
	{
		for (int32 t = 0; t + 2 < Bent->Indices.Num(); t += 3)
		{
			Swap(Bent->Indices[t + 1], Bent->Indices[t + 2]);
		}
	}
	Deformed = Bent;
	DeformedSource = Source.Get();
	DeformedRevision = ParamsRevision;
	DeformedCollision.Reset();
	if (StaticMesh->GetTriangleMeshCollision())
	{
		TSharedPtr<FTriangleMeshBVH> Mesh = MakeShared<FTriangleMeshBVH>();
		if (Mesh->Build(Bent->Positions, Bent->Indices))
		{
			Mesh->SetCullsBackFaceRaycast(!StaticMesh->IsDoubleSidedGeometry());
			DeformedCollision = Mesh;
		}
	}
}

TSharedPtr<const FRenderMeshData> USplineMeshComponent::GetDeformedMeshData() const
{
	EnsureDeformed();
	return Deformed;
}

FBoxSphereBounds USplineMeshComponent::CalcBounds(const FTransform& LocalToWorld) const
{
	EnsureDeformed();
	if (!DeformedBox.IsValid)
	{
		return FBoxSphereBounds(LocalToWorld.GetLocation(), FVector::ZeroVector, 0);
	}
	FBoxSphereBounds Local(DeformedBox);
	Local.BoxExtent *= BoundsScale;
	Local.SphereRadius *= BoundsScale;
	return Local.TransformBy(LocalToWorld);
}

bool USplineMeshComponent::GetCollisionGeometry(bool bTraceComplex, FPrimitiveCollisionGeometry& OutGeometry) const
{
	OutGeometry = FPrimitiveCollisionGeometry();
	EnsureDeformed();
	if (StaticMesh == nullptr || !DeformedBox.IsValid)
	{
		return false;
	}
	const FTransform& T = GetComponentTransform();
	const bool bComplex = (bTraceComplex && StaticMesh->CollisionTraceFlag != CTF_UseSimpleAsComplex) || StaticMesh->CollisionTraceFlag == CTF_UseComplexAsSimple;
	if (bComplex && DeformedCollision.IsValid())
	{
		OutGeometry.Kind = FPrimitiveCollisionGeometry::EKind::TriangleMesh;
		OutGeometry.Mesh = DeformedCollision.Get();
		OutGeometry.MeshToWorld = T;
		OutGeometry.Center = T.GetLocation();
		OutGeometry.Rotation = T.GetRotation();
		return true;
	}
	if (bComplex || !StaticMesh->bHasSimpleBoxCollision)
	{
		return false;
	}
	OutGeometry.Kind = FPrimitiveCollisionGeometry::EKind::Box;
	OutGeometry.Center = T.TransformPosition(DeformedBox.GetCenter());
	OutGeometry.Rotation = T.GetRotation();
	OutGeometry.BoxExtent = DeformedBox.GetExtent() * T.GetScale3D().GetAbs();
	return true;
}

FCollisionShape USplineMeshComponent::GetCollisionShape(float Inflation) const
{
	EnsureDeformed();
	if (!DeformedBox.IsValid)
	{
		return FCollisionShape();
	}
	const FVector Extent = DeformedBox.GetExtent() * GetComponentTransform().GetScale3D().GetAbs() + FVector(Inflation);
	return FCollisionShape::MakeBox(Extent.ComponentMax(FVector::ZeroVector));
}

FPrimitiveSceneProxy* USplineMeshComponent::CreateSceneProxy()
{
	const TSharedPtr<const FRenderMeshData> Bent = GetDeformedMeshData();
	if (!Bent.IsValid() || Bent->GetNumTriangles() == 0)
	{
		return nullptr;
	}
	FPrimitiveSceneProxy* Proxy = new FPrimitiveSceneProxy(this);
	Proxy->SetMeshData(Bent);
	Proxy->SetMaterials(GetMaterials());
	return Proxy;
}

bool USplineMeshComponent::IsSceneProxyOutOfDate(const FPrimitiveSceneProxy& Proxy) const
{
	EnsureDeformed();
	if (Proxy.GetMeshData() != Deformed.Get() || Proxy.GetNumMaterials() != GetNumMaterials())
	{
		return true;
	}
	for (int32 i = 0; i < GetNumMaterials(); ++i)
	{
		if (Proxy.GetMaterial(i) != GetMaterial(i))
		{
			return true;
		}
	}
	return false;
}
