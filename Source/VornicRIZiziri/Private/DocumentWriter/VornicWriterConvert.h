// Conversions shared by the parts of the scene document writer: text, and the document's
// coordinates (the first axis mirrored).
#pragma once

#include "CoreMinimal.h"
#include "DataStructs.pb.h"

#include <string>

namespace VornicWriterConvert
{
// Writes the bytes to a fresh file beside Path and renames it over Path: a reader never sees a
// half-written file and a failed write leaves the old file as it was.
bool WriteFileAtomically(const FString& Path, const std::string& Bytes);

inline std::string ToUtf8(const FString& Text)
{
	return std::string(TCHAR_TO_UTF8(*Text));
}

// Live matrix (row-vector form, translation in the last row) to the document's matrix: its
// transpose with the first axis mirrored; the bottom row is copied as it is (a negative zero, which
// reading mirrors into it, as zero, so that a matrix read and written again is the same).
inline void WriteMatrix(const FMatrix& M, VornicProtoBuf::Matrix& Out)
{
	Out.set_m00(M.M[0][0]);
	Out.set_m01(-M.M[1][0]);
	Out.set_m02(-M.M[2][0]);
	Out.set_m03(-M.M[3][0]);
	Out.set_m10(-M.M[0][1]);
	Out.set_m11(M.M[1][1]);
	Out.set_m12(M.M[2][1]);
	Out.set_m13(M.M[3][1]);
	Out.set_m20(-M.M[0][2]);
	Out.set_m21(M.M[1][2]);
	Out.set_m22(M.M[2][2]);
	Out.set_m23(M.M[3][2]);
	Out.set_m30(M.M[0][3] + 0.0);
	Out.set_m31(M.M[1][3] + 0.0);
	Out.set_m32(M.M[2][3] + 0.0);
	Out.set_m33(M.M[3][3] + 0.0);
}

inline void WriteMirrored(const FVector& V, VornicProtoBuf::Vertex3D& Out)
{
	Out.set_x(-V.X);
	Out.set_y(V.Y);
	Out.set_z(V.Z);
}

inline void WriteColor(const FLinearColor& C, VornicProtoBuf::Color& Out)
{
	Out.set_r(C.R);
	Out.set_g(C.G);
	Out.set_b(C.B);
	Out.set_a(C.A);
}

// A packed normal component (a signed byte scaled by 127) as a float.
inline float UnpackNormal(int8 Component)
{
	return float(Component) / 127.0f;
}
} // namespace VornicWriterConvert
