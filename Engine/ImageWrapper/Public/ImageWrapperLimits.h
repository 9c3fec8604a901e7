// What a picture may be for the codecs to decode it, as settings (Engine.ini [ImageWrapper]): the
// longest side (MaxPictureSide, 16384 pixels, the largest texture the engine makes), the bytes of
// the file and of its decoded pixels (MaxPictureBytes, 1 GiB), and the scans of a progressive JPEG
// (MaxJpegScans, 1000; each scan decodes the whole picture again). Checked before anything is
// decoded; every door that decodes a picture goes through them.
#pragma once

#include "CoreTypes.h"

namespace ImageWrapperLimits
{
	IMAGEWRAPPER_API int64 MaxPictureSide();
	IMAGEWRAPPER_API int64 MaxPictureBytes();
	IMAGEWRAPPER_API int32 MaxJpegScans();
}
