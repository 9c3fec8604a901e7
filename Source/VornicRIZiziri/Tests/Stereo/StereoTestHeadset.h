// A headset that always shows the scene in stereo, for tests of what changes while one is worn
// (install it as the engine's stereo rendering device, reset the device afterwards).
#pragma once

#include "StereoRendering.h"

class FStereoTestHeadset : public IStereoRendering
{
public:
	bool IsStereoEnabled() const override { return true; }
	bool EnableStereo(bool) override { return true; }
	void AdjustViewRect(int32, int32&, int32&, uint32&, uint32&) const override {}
	void CalculateStereoViewOffset(const int32, FRotator&, const float, FVector&) override {}
	FMatrix GetStereoProjectionMatrix(const int32) const override { return FMatrix::Identity; }
};
