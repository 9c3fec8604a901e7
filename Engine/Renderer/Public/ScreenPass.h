// A texture and the rectangle of it a view covers, as post-processing passes hand pictures on.
#pragma once

#include "CoreMinimal.h"
#include "Rendering/RenderGraph.h"

class FSceneView;

struct FScreenPassTexture
{
	FScreenPassTexture() = default;
	explicit FScreenPassTexture(FRDGTextureRef InTexture) : Texture(InTexture)
	{
		if (Texture)
		{
			ViewRect = FIntRect(FIntPoint(0, 0), Texture->Desc.Extent);
		}
	}
	FScreenPassTexture(FRDGTextureRef InTexture, const FIntRect& InViewRect) : Texture(InTexture), ViewRect(InViewRect) {}

	bool IsValid() const { return Texture != nullptr && ViewRect.Min != ViewRect.Max; }
	bool operator==(const FScreenPassTexture& Other) const { return Texture == Other.Texture && ViewRect == Other.ViewRect; }
	// The whole texture of a slice (pictures here are not sliced).
	static FScreenPassTexture CopyFromSlice(FRDGBuilder& GraphBuilder, const FScreenPassTexture& Slice)
	{
		(void)GraphBuilder;
		return Slice;
	}

	FRDGTextureRef Texture = nullptr;
	FIntRect ViewRect;
};
using FScreenPassTextureSlice = FScreenPassTexture;

// A texture a pass draws into, with how its contents are loaded.
struct FScreenPassRenderTarget : public FScreenPassTexture
{
	FScreenPassRenderTarget() = default;
	FScreenPassRenderTarget(FRDGTextureRef InTexture, const FIntRect& InViewRect, ERenderTargetLoadAction::Type InLoadAction)
		: FScreenPassTexture(InTexture, InViewRect), LoadAction(InLoadAction)
	{
	}
	FScreenPassRenderTarget(const FScreenPassTexture& InTexture, ERenderTargetLoadAction::Type InLoadAction)
		: FScreenPassTexture(InTexture), LoadAction(InLoadAction)
	{
	}
	FRenderTargetBinding GetRenderTargetBinding() const { return FRenderTargetBinding(Texture, LoadAction); }
	// A new target of the input's description and rectangle.
	static RENDERER_API FScreenPassRenderTarget CreateFromInput(FRDGBuilder& GraphBuilder, FScreenPassTexture Input, ERenderTargetLoadAction::Type OutputLoadAction,
		const TCHAR* OutputName);

	ERenderTargetLoadAction::Type LoadAction = ERenderTargetLoadAction::ENoAction;
};

// Copies the input rectangle into the output rectangle (point sampled when the sizes differ).
RENDERER_API void AddDrawTexturePass(FRDGBuilder& GraphBuilder, const FSceneView& View, FScreenPassTexture Input, FScreenPassRenderTarget Output);
