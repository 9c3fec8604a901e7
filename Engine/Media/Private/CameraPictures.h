// Pictures for the cameras: image files decoded to BGRA8, scaling, and BGRA8 to I420 (swscale).
#pragma once

#include "CoreMinimal.h"

struct SwsContext;

namespace CameraPictures
{
	// False (with OutError) for a missing file, no image this reader knows, or one above MaxDimension.
	bool DecodeImageFile(const FString& Path, int32 MaxDimension, int32& OutWidth, int32& OutHeight, TArray<uint8>& OutBGRA, FString& OutError);

	// Converts a BGRA8 picture to OutWidth x OutHeight, as BGRA8 or as I420 (chroma planes of the
	// halves rounded down). Scaler is kept between calls (freed with FreeScaler).
	bool Convert(const uint8* BGRA, int32 Width, int32 Height, int32 OutWidth, int32 OutHeight, bool bI420, SwsContext*& Scaler, TArray<uint8>& Out);
	void FreeScaler(SwsContext*& Scaler);
}
