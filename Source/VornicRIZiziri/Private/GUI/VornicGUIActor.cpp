#include "GUI/VornicGUIActor.h"

#include "Settings/VornicRenderInfo.h"

void AVornicGUIActor::UpdateExposureCompensation()
{
	const float Exposure = FVornicSceneExposure::Get();
	if (Exposure > 0.0f && FMath::IsFinite(Exposure))
	{
		ExposureCompensation = 1.0f / Exposure;
	}
}
