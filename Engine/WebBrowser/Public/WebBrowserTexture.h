// The picture of a web page: BGRA rows (straight alpha) that renderers upload when the serial grows.
#pragma once

#include "CoreMinimal.h"
#include "Engine/Texture.h"
#include "WebBrowserTexture.generated.h"

UCLASS()
class WEBBROWSER_API UWebBrowserTexture : public UTexture
{
	GENERATED_BODY()
public:
	UWebBrowserTexture();

	// Takes a picture of Width x Height pixels (Pixels holds Width * Height * 4 bytes).
	void SetPixels(int32 Width, int32 Height, TArray<uint8>&& Pixels);
	int32 GetWidth() const { return Width; }
	int32 GetHeight() const { return Height; }
	const TArray<uint8>& GetPixels() const { return Pixels; }
	uint64 GetSerial() const { return Serial; }

	float GetSurfaceWidth() const override { return float(Width); }
	float GetSurfaceHeight() const override { return float(Height); }
	bool GetDynamicPixelsBGRA(int32& OutWidth, int32& OutHeight, const TArray<uint8>*& OutPixels, uint64& OutSerial) const override;

private:
	int32 Width = 0;
	int32 Height = 0;
	TArray<uint8> Pixels;
	uint64 Serial = 0;
};
