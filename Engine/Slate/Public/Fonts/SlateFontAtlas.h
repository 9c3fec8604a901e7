// The glyph atlases text is drawn from: pages of single-channel coverage that the font cache fills as
// glyphs are first drawn. Renderers upload a page again when its revision changes.
#pragma once

#include "CoreMinimal.h"

class SLATE_API FSlateFontAtlas
{
public:
	static int32 NumPages();
	// Copies nothing; the pixels stay valid until the next glyph is added (game thread).
	static bool GetPage(int32 PageIndex, int32& OutWidth, int32& OutHeight, const uint8*& OutPixels, uint64& OutRevision);
	static int32 GetPageSize();
};
