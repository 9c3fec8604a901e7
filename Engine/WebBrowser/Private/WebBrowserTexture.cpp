/*
 * Keeps the last accepted picture of a page and counts pictures, so that serial 0 means none yet.
 */
#include "WebBrowserTexture.h"

UWebBrowserTexture::UWebBrowserTexture()
{
	SRGB = true;
	NeverStream = true;
}

void UWebBrowserTexture::SetPixels(int32 InWidth, int32 InHeight, TArray<uint8>&& InPixels)
{
	// A 2 x 2 picture needs 16 bytes; a mismatch keeps the old picture and serial.
	if (InWidth <= 0 || InHeight <= 0 || int64(InPixels.Num()) != int64(InWidth) * InHeight * 4)
	{
		return;
	}
	Width = InWidth;
	Height = InHeight;
	Pixels = MoveTemp(InPixels);
	++Serial;
}

bool UWebBrowserTexture::GetDynamicPixelsBGRA(int32& OutWidth, int32& OutHeight, const TArray<uint8>*& OutPixels, uint64& OutSerial) const
{
	if (Serial == 0)
	{
		return false;
	}
	OutWidth = Width;
	OutHeight = Height;
	OutPixels = &Pixels;
	OutSerial = Serial;
	return true;
}
