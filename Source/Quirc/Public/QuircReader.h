// Decoding of QR codes in 8-bit luminance frames (one byte per pixel, rows Stride bytes apart).
#pragma once

#include "CoreMinimal.h"
#include "QuircReader.generated.h"

// One decoded QR code of a frame.
USTRUCT(BlueprintType)
struct QUIRC_API FQRDetection
{
	GENERATED_BODY()

	// The payload, read as UTF-8 up to its first zero byte.
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	FString Text;

	// The four corners in frame pixels, in the code's own order: top-left, top-right,
	// bottom-right, bottom-left (so they turn with the code).
	UPROPERTY(EditAnywhere, BlueprintReadWrite)
	TArray<FVector2D> Corners;
};

// Stateless QR decoder; each call decodes on its own.
struct QUIRC_API FQuircReader
{
	// Empties OutDetections and fills it with every code of the frame that decodes. Returns true when
	// at least one code was decoded; a null frame, a size that is not positive, a stride below the
	// width or a frame too large to hold decode nothing.
	static bool DecodeFromLuma(const uint8* Luma, int32 Width, int32 Height, int32 Stride, TArray<FQRDetection>& OutDetections);
};
