/*
 * Makes render targets shaped like an existing pass input and moves one view rectangle's pixels
 * into another through the render graph, by plain copy where possible and by a draw otherwise.
 */
#include "ScreenPass.h"

#include "SceneRendering.h"

FScreenPassRenderTarget FScreenPassRenderTarget::CreateFromInput(FRDGBuilder& GraphBuilder, FScreenPassTexture Input,
	ERenderTargetLoadAction::Type OutputLoadAction, const TCHAR* OutputName)
{
	if (!Input.Texture)
	{
		return FScreenPassRenderTarget();
	}
	FRDGTextureDesc Desc = Input.Texture->Desc;
	// Added to the input's own flags, so the new texture can be drawn into and then sampled by a
	// later pass even if the input allowed neither.
	Desc.Flags |= ETextureCreateFlags::RenderTargetable | ETextureCreateFlags::ShaderResource;
	Desc.NumMips = 1;
	// The description keeps the input's full extent, not just its view's, so the same ViewRect
	// fits the new texture unchanged.
	return FScreenPassRenderTarget(GraphBuilder.CreateTexture(Desc, OutputName), Input.ViewRect, OutputLoadAction);
}

void AddDrawTexturePass(FRDGBuilder& GraphBuilder, const FSceneView& View, FScreenPassTexture Input, FScreenPassRenderTarget Output)
{
	(void)View;
	if (!Input.IsValid() || !Output.IsValid())
	{
		return;
	}
	const FIntPoint InSize = Input.ViewRect.Max - Input.ViewRect.Min;
	const FIntPoint OutSize = Output.ViewRect.Max - Output.ViewRect.Min;
	// A copy converts no formats, so both must match; the rectangles may still start at different
	// corners, such as (0,0) and (640,0).
	if (InSize == OutSize && Input.Texture->Desc.Format == Output.Texture->Desc.Format)
	{
		FRHICopyTextureInfo Copy;
		Copy.Size = FIntVector(InSize.X, InSize.Y, 1);
		Copy.SourcePosition = FIntVector(Input.ViewRect.Min.X, Input.ViewRect.Min.Y, 0);
		Copy.DestPosition = FIntVector(Output.ViewRect.Min.X, Output.ViewRect.Min.Y, 0);
		AddCopyTexturePass(GraphBuilder, Input.Texture, Output.Texture, Copy);
		return;
	}
	FRDGDrawTextureInfo Draw;
	Draw.Size = InSize;
	Draw.SourcePosition = Input.ViewRect.Min;
	Draw.DestPosition = Output.ViewRect.Min;
	AddDrawTexturePass(GraphBuilder, Input.Texture, Output.Texture, Draw);
}
