// What media files and cameras may make the players hold, as settings (Engine.ini [Media]): the
// width and height of a video's frames and of a camera's pictures (MaxDimension, 8192), the images
// of a scripted camera (MaxCameraImages, 1024) and its frame rate (MaxCameraFrameRate, 240). Read
// where each applies: when a file opens, a frame changes size, a camera is added or opened.
#pragma once

#include "CoreTypes.h"

namespace MediaLimits
{
	int32 MaxDimension();
	int32 MaxCameraImages();
	double MaxCameraFrameRate();
}
