// Factories of the codec objects the module offers.
#pragma once

#include "IImageWrapper.h"
#include "Templates/SharedPointer.h"

namespace UE::ImageWrapper::Private
{
	TSharedPtr<IImageWrapper> CreatePngImageWrapper();
	// bGrayscaleOutput: the encoder writes a single-channel JPEG.
	TSharedPtr<IImageWrapper> CreateJpegImageWrapper(bool bGrayscaleOutput);
	TSharedPtr<IImageWrapper> CreateBmpImageWrapper();
}
