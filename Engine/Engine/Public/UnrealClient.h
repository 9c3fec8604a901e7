// FViewport: the size of a window's (headless) render surface, as the engine hands it to the
// stereo rendering device when it sizes the view family's render target.
#pragma once

#include "CoreMinimal.h"
#include "Math/IntPoint.h"

class ENGINE_API FViewport
{
public:
	FViewport() = default;
	explicit FViewport(FIntPoint InSize) : Size(InSize) {}
	virtual ~FViewport() = default;

	FIntPoint GetSizeXY() const { return Size; }
	void SetSizeXY(FIntPoint InSize) { Size = InSize; }

private:
	FIntPoint Size = FIntPoint(0, 0);
};
