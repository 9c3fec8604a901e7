// FSlateRenderer: draws element lists into pictures. The application always has one: the base
// class measures text (GetFontMeasureService) and draws nothing; a GPU renderer (the Renderer
// module's) replaces it and draws. Pictures are linear colour, top row first.
#pragma once

#include "CoreMinimal.h"
#include "Math/IntPoint.h"
#include "Templates/SharedPointer.h"

class FSlateFontMeasure;
class FSlateWindowElementList;

class SLATE_API FSlateRenderer
{
public:
	FSlateRenderer();
	virtual ~FSlateRenderer();

	TSharedRef<FSlateFontMeasure> GetFontMeasureService() const { return FontMeasure; }

	// True when this renderer can make pictures.
	virtual bool CanDraw() const { return false; }
	// Draws the elements into a picture of Size pixels cleared to ClearColor (straight alpha, linear
	// colour); false when nothing can be drawn (no GPU renderer, a size of zero or beyond the limit).
	virtual bool DrawElementsToPixels(const FSlateWindowElementList& Elements, FIntPoint Size, const FLinearColor& ClearColor, TArray<FLinearColor>& OutPixels);
	virtual FString GetDescription() const { return TEXT("null"); }

	// The renderer in use (never null: the drawing-less base when no GPU renderer is installed).
	static FSlateRenderer& Get();
	// Installs a renderer (null: back to the base one). The caller keeps ownership.
	static void Set(FSlateRenderer* InRenderer);

private:
	TSharedRef<FSlateFontMeasure> FontMeasure;
};
