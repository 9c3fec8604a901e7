// Vertex positions of a mesh level of detail, kept on the CPU (the renderer uploads them).
#pragma once

#include "CoreMinimal.h"

class ENGINE_API FPositionVertexBuffer
{
public:
	// Sizes the buffer; new positions are zero.
	void Init(uint32 InNumVertices, bool bInNeedsCPUAccess = true);
	void Init(const TArray<FVector3f>& InPositions, bool bInNeedsCPUAccess = true);
	void CleanUp() { Data.Empty(); }

	FVector3f& VertexPosition(uint32 VertexIndex) { return Data[int32(VertexIndex)]; }
	const FVector3f& VertexPosition(uint32 VertexIndex) const { return Data[int32(VertexIndex)]; }
	uint32 GetNumVertices() const { return uint32(Data.Num()); }
	uint32 GetStride() const { return sizeof(FVector3f); }
	const FVector3f* GetVertexData() const { return Data.GetData(); }
	const TArray<FVector3f>& GetPositions() const { return Data; }
	bool GetAllowCPUAccess() const { return bNeedsCPUAccess; }

private:
	TArray<FVector3f> Data;
	bool bNeedsCPUAccess = true;
};
