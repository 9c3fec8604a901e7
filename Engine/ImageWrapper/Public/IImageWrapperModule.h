// The "ImageWrapper" module: creates codec objects and recognises image files by their first bytes.
#pragma once

#include "CoreTypes.h"
#include "IImageWrapper.h"
#include "Modules/ModuleInterface.h"
#include "Templates/SharedPointer.h"

class IImageWrapperModule : public IModuleInterface
{
public:
	// A codec for InFormat; null for formats that are not offered (offered: PNG, JPEG,
	// GrayscaleJPEG, BMP).
	virtual TSharedPtr<IImageWrapper> CreateImageWrapper(const EImageFormat InFormat) = 0;
	// The format whose signature the bytes start with, or Invalid.
	virtual EImageFormat DetectImageFormat(const void* InCompressedData, int64 InCompressedSize) = 0;
};

// Makes every program that includes this header keep a reference to the module's library, so the
// module is registered even when the program calls it only through the interface above.
extern "C" void IMPLEMENT_MODULE_ImageWrapper();
[[maybe_unused, gnu::used]] static void (*const GImageWrapperModuleLink)() = &IMPLEMENT_MODULE_ImageWrapper;
