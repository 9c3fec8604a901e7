// Vertex colours of a mesh level of detail, kept on the CPU.
#pragma once

#include "CoreMinimal.h"

class ENGINE_API FColorVertexBuffer
{
public:
	// Sizes the buffer; new colours are white.
	void Init(uint32 InNumVertices, bool bInNeedsCPUAccess = true);
	void InitFromSingleColor(const FColor& InColor, uint32 InNumVertices);
	void CleanUp() { Data.Empty(); }

	FColor& VertexColor(uint32 VertexIndex) { return Data[int32(VertexIndex)]; }
	const FColor& VertexColor(uint32 VertexIndex) const { return Data[int32(VertexIndex)]; }
	uint32 GetNumVertices() const { return uint32(Data.Num()); }
	const TArray<FColor>& GetColors() const { return Data; }

private:
	TArray<FColor> Data;
	bool bNeedsCPUAccess = true;
};
