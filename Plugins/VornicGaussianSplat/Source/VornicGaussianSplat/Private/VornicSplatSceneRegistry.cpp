/*
 * Holds the list of clouds the render thread draws. A cloud is matched by the address of its
 * record, not by its contents, so registering it twice leaves one entry and unregistering one that
 * is absent removes nothing.
 */
#include "VornicGaussianSplatRendering.h"

bool FVornicSplatRenderData::IsDrawable() const
{
	return bVisible && NumSplats > 0 && !Chunks.IsEmpty() && PositionOpacityTexture.IsValid() && ScaleTexture.IsValid() && RotationTexture.IsValid()
		&& ColorTexture.IsValid();
}

FVornicSplatSceneRegistry& FVornicSplatSceneRegistry::Get()
{
	static FVornicSplatSceneRegistry Registry;
	return Registry;
}

void FVornicSplatSceneRegistry::Register_RenderThread(const FVornicSplatRenderDataRef& Record)
{
	for (const FVornicSplatRenderDataRef& Cloud : Clouds)
	{
		if (&Cloud.Get() == &Record.Get())
		{
			return;
		}
	}
	Clouds.Add(Record);
}

void FVornicSplatSceneRegistry::Unregister_RenderThread(const FVornicSplatRenderDataRef& Record)
{
	Clouds.RemoveAll([&Record](const FVornicSplatRenderDataRef& Cloud) { return &Cloud.Get() == &Record.Get(); });
}
