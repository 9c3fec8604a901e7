#include "Rendering/ColorVertexBuffer.h"
#include "Rendering/PositionVertexBuffer.h"
#include "Rendering/StaticMeshVertexBuffer.h"

void FPositionVertexBuffer::Init(uint32 InNumVertices, bool bInNeedsCPUAccess)
{
	Data.Reset();
	Data.SetNumZeroed(int32(InNumVertices));
	bNeedsCPUAccess = bInNeedsCPUAccess;
}

void FPositionVertexBuffer::Init(const TArray<FVector3f>& InPositions, bool bInNeedsCPUAccess)
{
	Data = InPositions;
	bNeedsCPUAccess = bInNeedsCPUAccess;
}

void FStaticMeshVertexBuffer::Init(uint32 InNumVertices, uint32 InNumTexCoords, bool bInNeedsCPUAccess)
{
	NumTexCoords = FMath::Clamp<uint32>(InNumTexCoords, 1u, 8u);
	TangentX.Init(FVector3f(1, 0, 0), int32(InNumVertices));
	TangentZ.Init(FVector4f(0, 0, 1, 1), int32(InNumVertices));
	TexCoords.Reset();
	TexCoords.SetNumZeroed(int32(InNumVertices * NumTexCoords));
	bNeedsCPUAccess = bInNeedsCPUAccess;
}

void FStaticMeshVertexBuffer::CleanUp()
{
	TangentX.Empty();
	TangentZ.Empty();
	TexCoords.Empty();
}

void FStaticMeshVertexBuffer::SetVertexTangents(uint32 VertexIndex, FVector3f X, FVector3f Y, FVector3f Z)
{
	TangentX[int32(VertexIndex)] = X;
	TangentZ[int32(VertexIndex)] = FVector4f(Z, GetBasisDeterminantSign(X, Y, Z));
}

FVector3f FStaticMeshVertexBuffer::VertexTangentY(uint32 VertexIndex) const
{
	const FVector4f Z = TangentZ[int32(VertexIndex)];
	const FVector3f Z3(Z.X, Z.Y, Z.Z);
	return FVector3f::CrossProduct(Z3, TangentX[int32(VertexIndex)]) * Z.W;
}

void FStaticMeshVertexBuffer::SetVertexUV(uint32 VertexIndex, uint32 UVIndex, const FVector2f& Vec2D)
{
	if (UVIndex < NumTexCoords)
	{
		TexCoords[int32(VertexIndex * NumTexCoords + UVIndex)] = Vec2D;
	}
}

FVector2f FStaticMeshVertexBuffer::GetVertexUV(uint32 VertexIndex, uint32 UVIndex) const
{
	return UVIndex < NumTexCoords ? TexCoords[int32(VertexIndex * NumTexCoords + UVIndex)] : FVector2f(0, 0);
}

void FColorVertexBuffer::Init(uint32 InNumVertices, bool bInNeedsCPUAccess)
{
	Data.Init(FColor::White, int32(InNumVertices));
	bNeedsCPUAccess = bInNeedsCPUAccess;
}

void FColorVertexBuffer::InitFromSingleColor(const FColor& InColor, uint32 InNumVertices)
{
	Data.Init(InColor, int32(InNumVertices));
}
