// A widget drawn by the UI renderer into a picture of the given size, for picture tests: the first
// passes lay the widget out, the last one's pixels are returned.
#pragma once

#include "RendererTestScene.h"

#include "Components/Widget.h"
#include "Engine/TextureRenderTarget2D.h"
#include "Framework/Application/SlateApplication.h"
#include "Slate/WidgetRenderer.h"

namespace VornicWidgetPicture
{
	// The UI application for the scope of a picture test, made (and shut down) only when none runs.
	struct FSlateScope
	{
		FSlateScope() : bOwn(!FSlateApplication::IsInitialized())
		{
			if (bOwn)
			{
				FSlateApplication::Create();
			}
		}
		~FSlateScope()
		{
			if (bOwn)
			{
				FSlateApplication::Shutdown();
			}
		}
		const bool bOwn;
	};

	inline FRenderedImage Draw(UWidget* Widget, const FVector2D& Size, int32 Passes = 2, float DeltaTime = 0.f)
	{
		FRenderedImage Picture;
		if (!Widget)
		{
			return Picture;
		}
		UTextureRenderTarget2D* Target = FWidgetRenderer::CreateTargetFor(Size, TF_Bilinear, false);
		FWidgetRenderer Renderer(false, true);
		for (int32 Pass = 0; Pass < FMath::Max(1, Passes); ++Pass)
		{
			Renderer.DrawWidget(Target, Widget->TakeWidget(), 1.f, Size, DeltaTime);
		}
		Picture.Size = FIntPoint(Target->SizeX, Target->SizeY);
		Picture.Pixels = Target->GetPixels();
		return Picture;
	}
}
