// Conversions from the scene document's stored forms to the engine's: texts, colours, points and
// directions (mirrored on X), matrices (transposed with X mirrored) and packed normals.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGeometry.h"

#include "DataStructs.pb.h"

#include <cmath>
#include <string>

namespace VornicReaderConvert
{
inline FString Text(const std::string& Utf8)
{
	return Utf8.empty() ? FString() : FString(int32(Utf8.size()), Utf8.data());
}

// Four doubles to a linear colour component by component; an absent colour reads as all zeros.
inline FLinearColor Color(const VornicProtoBuf::Color& C)
{
	return FLinearColor(float(C.r()), float(C.g()), float(C.b()), float(C.a()));
}

// A stored point or direction in engine axes: (-x, y, z).
inline FVector Mirrored(const VornicProtoBuf::Vertex3D& V)
{
	return FVector(-V.x(), V.y(), V.z());
}

inline FVector Stored(const VornicProtoBuf::Vertex3D& V)
{
	return FVector(V.x(), V.y(), V.z());
}

// A stored matrix in the engine's row-vector convention: the transpose with X mirrored in the
// rotation and the translation, P[i][j] = s(i) s(j) m[j][i] with s = (-1, 1, 1, 1), and the fourth
// column (m30, m31, m32, m33) copied unchanged; no unit scale.
inline FMatrix Matrix(const VornicProtoBuf::Matrix& m)
{
	FMatrix P;
	const double Stored[4][4] = {
		{m.m00(), m.m01(), m.m02(), m.m03()},
		{m.m10(), m.m11(), m.m12(), m.m13()},
		{m.m20(), m.m21(), m.m22(), m.m23()},
		{m.m30(), m.m31(), m.m32(), m.m33()},
	};
	for (int32 Row = 0; Row < 4; ++Row)
	{
		for (int32 Column = 0; Column < 4; ++Column)
		{
			const double Sign = Column != 3 && (Row == 0) != (Column == 0) ? -1.0 : 1.0;
			P.M[Row][Column] = Sign * Stored[Column][Row];
		}
	}
	return P;
}

// One component of a packed normal: 127 x t rounded half up, clamped to -128 ... 127 (NaN gives 0).
inline int8 PackComponent(double T)
{
	double Unrounded = 127.0 * T + 0.5;
	if (Unrounded != Unrounded)
	{
		return 0;
	}
	// Clamping before the floor gives the same as after it (the bounds are whole numbers).
	Unrounded = Unrounded < -128.0 ? -128.0 : (Unrounded > 128.0 ? 128.0 : Unrounded);
	int32 Scaled = int32(Unrounded);
	Scaled -= double(Scaled) > Unrounded ? 1 : 0;
	return int8(Scaled > 127 ? 127 : Scaled);
}

// A stored normal (x, y, z) as the packed tangent Z (q(-x), q(y), q(z), 127).
inline FVornicPackedNormal PackNormal(double X, double Y, double Z)
{
	return FVornicPackedNormal{PackComponent(-X), PackComponent(Y), PackComponent(Z), 127};
}

// The tangent X written beside every read normal: all four bytes 0x80.
inline FVornicPackedNormal UnsetTangentX()
{
	return FVornicPackedNormal{int8(-128), int8(-128), int8(-128), int8(-128)};
}

// The text of a stored flag in the scene logic's parameter maps.
inline FString Flag(bool bValue)
{
	return bValue ? FString(TEXT("TRUE")) : FString(TEXT("FALSE"));
}
} // namespace VornicReaderConvert
