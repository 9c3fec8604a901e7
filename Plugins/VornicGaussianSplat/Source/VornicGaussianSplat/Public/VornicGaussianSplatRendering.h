// What the splat renderer draws: one shared record per loaded cloud (its attribute textures, its
// chunks and splat centres for sorting, and the component's transform, visibility, opacity and
// budget), and the render-thread registry of the records drawn in every view.
#pragma once

#include "CoreMinimal.h"
#include "RHIResources.h"
#include "Rendering/RenderGraph.h"
#include "VornicSplatSorting.h"

// One loaded cloud as the render thread sees it. The sort state (chunks, centres, transform,
// budget and the worker sort's results) is its base; the fields below are written on the render
// thread only, by the component's render commands.
struct VORNICGAUSSIANSPLAT_API FVornicSplatRenderData : public FVornicSplatSortState
{
	// 2048-wide attribute textures, one texel per cloud slot (slot v * 2048 + u at (u, v)).
	FTextureRHIRef PositionOpacityTexture;
	FTextureRHIRef ScaleTexture;
	FTextureRHIRef RotationTexture;
	FTextureRHIRef ColorTexture;
	// The uploaded per-splat order, kept across frames as a pooled buffer, and its entry count.
	TRefCountPtr<FRDGPooledBuffer> OrderBuffer;
	int32 OrderCount = 0;
	float OpacityScale = 1.0f;
	bool bVisible = true;

	// Whether the renderer draws it: visible, with splats, chunks and all four textures.
	bool IsDrawable() const;
};

using FVornicSplatRenderDataRef = TSharedRef<FVornicSplatRenderData, ESPMode::ThreadSafe>;
using FVornicSplatRenderDataPtr = TSharedPtr<FVornicSplatRenderData, ESPMode::ThreadSafe>;

// The clouds drawn in every view; render thread only.
class VORNICGAUSSIANSPLAT_API FVornicSplatSceneRegistry
{
public:
	static FVornicSplatSceneRegistry& Get();

	// Adds the record unless it is in already.
	void Register_RenderThread(const FVornicSplatRenderDataRef& Record);
	// Removes every entry of the record.
	void Unregister_RenderThread(const FVornicSplatRenderDataRef& Record);
	const TArray<FVornicSplatRenderDataRef>& GetClouds_RenderThread() const { return Clouds; }

private:
	TArray<FVornicSplatRenderDataRef> Clouds;
};
