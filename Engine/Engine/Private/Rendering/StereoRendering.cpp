// The engine's slot for the installed stereo rendering device, and the near clipping plane.
#include "StereoRendering.h"

TSharedPtr<IStereoRendering, ESPMode::ThreadSafe>& GetEngineStereoRenderingDevice()
{
	static TSharedPtr<IStereoRendering, ESPMode::ThreadSafe> Device;
	return Device;
}

float GNearClippingPlane = 10.0f;
