// Tangent frames and texture coordinates of a mesh level of detail, kept on the CPU.
#pragma once

#include "CoreMinimal.h"

// Sign of the basis (X, Y, Z): -1 when Y points against Z x X.
inline float GetBasisDeterminantSign(const FVector3f& XAxis, const FVector3f& YAxis, const FVector3f& ZAxis)
{
	const float Det = FVector3f::DotProduct(FVector3f::CrossProduct(ZAxis, XAxis), YAxis);
	return Det < 0.f ? -1.f : 1.f;
}

class ENGINE_API FStaticMeshVertexBuffer
{
public:
	// Sizes the buffer: tangent X (1, 0, 0), tangent Z (0, 0, 1) with sign +1, UVs zero.
	void Init(uint32 InNumVertices, uint32 InNumTexCoords, bool bInNeedsCPUAccess = true);
	void CleanUp();

	// Tangent Z's W holds the sign of the binormal (tangent Y).
	void SetVertexTangents(uint32 VertexIndex, FVector3f X, FVector3f Y, FVector3f Z);
	FVector4f VertexTangentX(uint32 VertexIndex) const { return FVector4f(TangentX[int32(VertexIndex)], 0.f); }
	FVector4f VertexTangentZ(uint32 VertexIndex) const { return TangentZ[int32(VertexIndex)]; }
	// Z x X times the stored sign.
	FVector3f VertexTangentY(uint32 VertexIndex) const;

	void SetVertexUV(uint32 VertexIndex, uint32 UVIndex, const FVector2f& Vec2D);
	FVector2f GetVertexUV(uint32 VertexIndex, uint32 UVIndex) const;

	uint32 GetNumVertices() const { return uint32(TangentZ.Num()); }
	uint32 GetNumTexCoords() const { return NumTexCoords; }
	void SetUseFullPrecisionUVs(bool bUseFull) { bUseFullPrecisionUVs = bUseFull; }
	bool GetUseFullPrecisionUVs() const { return bUseFullPrecisionUVs; }
	void SetUseHighPrecisionTangentBasis(bool bUseHigh) { bUseHighPrecisionTangentBasis = bUseHigh; }
	bool GetUseHighPrecisionTangentBasis() const { return bUseHighPrecisionTangentBasis; }
	bool GetAllowCPUAccess() const { return bNeedsCPUAccess; }

	const TArray<FVector3f>& GetTangentXData() const { return TangentX; }
	const TArray<FVector4f>& GetTangentZData() const { return TangentZ; }
	// UVs stored vertex-major: vertex i's channel c at i * NumTexCoords + c.
	const TArray<FVector2f>& GetTexCoordData() const { return TexCoords; }

private:
	TArray<FVector3f> TangentX;
	TArray<FVector4f> TangentZ;
	TArray<FVector2f> TexCoords;
	uint32 NumTexCoords = 0;
	bool bUseFullPrecisionUVs = false;
	bool bUseHighPrecisionTangentBasis = false;
	bool bNeedsCPUAccess = true;
};
