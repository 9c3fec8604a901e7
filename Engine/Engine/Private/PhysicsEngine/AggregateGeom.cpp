#include "PhysicsEngine/AggregateGeom.h"

namespace
{
	// The box of the eight corners of a local box placed by T.
	FBox TransformedBox(const FVector& Center, const FQuat& Rotation, const FVector& HalfExtent, const FTransform& T)
	{
		FBox Result(ForceInit);
		for (int32 i = 0; i < 8; ++i)
		{
			const FVector Corner((i & 1) ? HalfExtent.X : -HalfExtent.X, (i & 2) ? HalfExtent.Y : -HalfExtent.Y, (i & 4) ? HalfExtent.Z : -HalfExtent.Z);
			Result += T.TransformPosition(Center + Rotation.RotateVector(Corner));
		}
		return Result;
	}

	struct FHullFace
	{
		int32 A, B, C;
		FVector Normal;
		double Offset;
		bool bAlive = true;
	};
}

FBox FKBoxElem::CalcAABB(const FTransform& BoneTM, float Scale) const
{
	return TransformedBox(Center * Scale, FQuat(Rotation), FVector(X, Y, Z) * 0.5 * Scale, BoneTM);
}

FBox FKSphereElem::CalcAABB(const FTransform& BoneTM, float Scale) const
{
	const FVector C = BoneTM.TransformPosition(Center * Scale);
	const double R = Radius * Scale * BoneTM.GetMaximumAxisScale();
	return FBox(C - FVector(R), C + FVector(R));
}

FBox FKSphylElem::CalcAABB(const FTransform& BoneTM, float Scale) const
{
	const double R = Radius * Scale;
	return TransformedBox(Center * Scale, FQuat(Rotation), FVector(R, R, Length * 0.5 * Scale + R), BoneTM);
}

void FKConvexElem::UpdateElemBox()
{
	ElemBox = FBox(ForceInit);
	for (const FVector& V : VertexData)
	{
		ElemBox += V;
	}
}

FBox FKConvexElem::CalcAABB(const FTransform& BoneTM, const FVector& Scale3D) const
{
	FBox Result(ForceInit);
	const FTransform Local = Transform * BoneTM;
	for (const FVector& V : VertexData)
	{
		Result += Local.TransformPosition(V * Scale3D);
	}
	return Result;
}

bool FKConvexElem::CookHull()
{
	IndexData.Reset();
	bHullCooked = false;
	// Incremental hull; points beyond this many are ignored (the hull of the first ones).
	constexpr int32 MaxPoints = 4096;
	const int32 N = FMath::Min(VertexData.Num(), MaxPoints);
	if (N < 4)
	{
		return false;
	}
	for (int32 i = 0; i < N; ++i)
	{
		if (VertexData[i].ContainsNaN())
		{
			return false;
		}
	}
	UpdateElemBox();
	const double Eps = FMath::Max(1e-9, ElemBox.GetExtent().GetMax() * 1e-7);
	// A starting tetrahedron of four points not in one plane.
	int32 I0 = 0, I1 = INDEX_NONE, I2 = INDEX_NONE, I3 = INDEX_NONE;
	for (int32 i = 1; i < N && I1 == INDEX_NONE; ++i)
	{
		if ((VertexData[i] - VertexData[I0]).Size() > Eps)
		{
			I1 = i;
		}
	}
	for (int32 i = 1; i < N && I1 != INDEX_NONE && I2 == INDEX_NONE; ++i)
	{
		if (FVector::CrossProduct(VertexData[I1] - VertexData[I0], VertexData[i] - VertexData[I0]).Size() > Eps)
		{
			I2 = i;
		}
	}
	for (int32 i = 1; i < N && I2 != INDEX_NONE && I3 == INDEX_NONE; ++i)
	{
		const FVector Nrm = FVector::CrossProduct(VertexData[I1] - VertexData[I0], VertexData[I2] - VertexData[I0]);
		if (FMath::Abs(FVector::DotProduct(Nrm.GetSafeNormal(), VertexData[i] - VertexData[I0])) > Eps)
		{
			I3 = i;
		}
	}
	if (I3 == INDEX_NONE)
	{
		return false; // flat or degenerate point set
	}
	const FVector Inside = (VertexData[I0] + VertexData[I1] + VertexData[I2] + VertexData[I3]) * 0.25;
	TArray<FHullFace> Faces;
	auto AddFace = [&](int32 A, int32 B, int32 C)
	{
		FHullFace F{A, B, C, FVector::ZeroVector, 0.0};
		F.Normal = FVector::CrossProduct(VertexData[B] - VertexData[A], VertexData[C] - VertexData[A]).GetSafeNormal();
		if (FVector::DotProduct(F.Normal, Inside - VertexData[A]) > 0)
		{
			Swap(F.B, F.C);
			F.Normal = -F.Normal;
		}
		F.Offset = FVector::DotProduct(F.Normal, VertexData[F.A]);
		Faces.Add(F);
	};
	AddFace(I0, I1, I2);
	AddFace(I0, I1, I3);
	AddFace(I0, I2, I3);
	AddFace(I1, I2, I3);
	for (int32 p = 0; p < N; ++p)
	{
		if (p == I0 || p == I1 || p == I2 || p == I3)
		{
			continue;
		}
		const FVector& P = VertexData[p];
		// Edges of visible faces that border a hidden face form the horizon.
		TMap<TPair<int32, int32>, int32> EdgeCount;
		bool bAnyVisible = false;
		for (FHullFace& F : Faces)
		{
			if (F.bAlive && FVector::DotProduct(F.Normal, P) - F.Offset > Eps)
			{
				F.bAlive = false;
				bAnyVisible = true;
				const int32 E[3][2] = {{F.A, F.B}, {F.B, F.C}, {F.C, F.A}};
				for (const auto& Edge : E)
				{
					EdgeCount.FindOrAdd(TPair<int32, int32>(Edge[0], Edge[1]))++;
				}
			}
		}
		if (!bAnyVisible)
		{
			continue;
		}
		for (const TPair<TPair<int32, int32>, int32>& Edge : EdgeCount)
		{
			// An edge shared by two removed faces appears once in each direction.
			if (!EdgeCount.Contains(TPair<int32, int32>(Edge.Key.Value, Edge.Key.Key)))
			{
				AddFace(Edge.Key.Key, Edge.Key.Value, p);
			}
		}
		Faces.RemoveAll([](const FHullFace& F) { return !F.bAlive; });
		if (Faces.Num() > 4 * MaxPoints)
		{
			return false;
		}
	}
	for (const FHullFace& F : Faces)
	{
		IndexData.Append({F.A, F.B, F.C});
	}
	bHullCooked = IndexData.Num() >= 12;
	return bHullCooked;
}

FBox FKAggregateGeom::CalcAABB(const FTransform& Transform) const
{
	FBox Result(ForceInit);
	const float Scale = float(Transform.GetScale3D().GetAbsMin());
	const FTransform NoScale(Transform.GetRotation(), Transform.GetTranslation());
	for (const FKSphereElem& E : SphereElems)
	{
		Result += E.CalcAABB(NoScale, Scale);
	}
	for (const FKBoxElem& E : BoxElems)
	{
		Result += E.CalcAABB(NoScale, Scale);
	}
	for (const FKSphylElem& E : SphylElems)
	{
		Result += E.CalcAABB(NoScale, Scale);
	}
	for (const FKConvexElem& E : ConvexElems)
	{
		Result += E.CalcAABB(NoScale, Transform.GetScale3D());
	}
	return Result;
}
