// Small document geometries for tests: an axis-aligned box with outward faces, built as the
// reader builds a mesh (position, tangent, UV and index tables and the local box).
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGeometry.h"

#include <array>

namespace VornicPlayTests
{
	inline TSharedPtr<FVornicGeometry> MakeBoxGeometry(const FVector& Min, const FVector& Max)
	{
		// Each face: its normal axis and sign, and two in-plane axes ordered so that the winding faces out.
		struct FFace
		{
			int32 Axis;
			double Sign;
		};
		const FFace Faces[] = {{0, 1}, {0, -1}, {1, 1}, {1, -1}, {2, 1}, {2, -1}};
		TSharedPtr<FVornicGeometry> Geometry = MakeShared<FVornicGeometry>();
		Geometry->PositionTable = MakeShared<FVornicPositionTable>();
		Geometry->TangentsTable = MakeShared<FVornicTangentsTable>();
		Geometry->UVsTable = MakeShared<FVornicUVsTable>();
		Geometry->IndexTable = MakeShared<FVornicIndexTable>();
		Geometry->PositionTable->Init(24);
		Geometry->TangentsTable->Init(24);
		Geometry->UVsTable->Init(24, 1);
		Geometry->IndexTable->Init(36);
		uint32 Vertex = 0;
		uint32 Index = 0;
		for (const FFace& Face : Faces)
		{
			const int32 U = (Face.Axis + 1) % 3;
			const int32 V = (Face.Axis + 2) % 3;
			const double Plane = Face.Sign > 0 ? Max[Face.Axis] : Min[Face.Axis];
			const double Us[4] = {Min[U], Max[U], Max[U], Min[U]};
			const double Vs[4] = {Min[V], Min[V], Max[V], Max[V]};
			FVornicPackedNormal Normal;
			Normal.X = Face.Axis == 0 ? int8(127 * Face.Sign) : 0;
			Normal.Y = Face.Axis == 1 ? int8(127 * Face.Sign) : 0;
			Normal.Z = Face.Axis == 2 ? int8(127 * Face.Sign) : 0;
			const uint32 Base = Vertex;
			for (int32 Corner = 0; Corner < 4; ++Corner)
			{
				FVector P;
				P[Face.Axis] = Plane;
				P[U] = Us[Corner];
				P[V] = Vs[Corner];
				(*Geometry->PositionTable)[Vertex] = FVector3f(P);
				Geometry->TangentsTable->SetTangent(Vertex, Normal, FVornicPackedNormal());
				Geometry->UVsTable->SetUV(0, Vertex, FVector2f(Corner == 1 || Corner == 2 ? 1.f : 0.f, Corner >= 2 ? 1.f : 0.f));
				++Vertex;
			}
			// (U, V, Axis) is right-handed, so counter-clockwise in U-V faces +Axis.
			const std::array<uint32, 6> Order = Face.Sign > 0 ? std::array<uint32, 6>{0, 1, 2, 0, 2, 3} : std::array<uint32, 6>{0, 2, 1, 0, 3, 2};
			for (uint32 Corner : Order)
			{
				(*Geometry->IndexTable)[Index++] = Base + Corner;
			}
		}
		Geometry->PositionTable->UpdateBounds();
		Geometry->LocalBox = FBox(Min, Max);
		return Geometry;
	}
}
