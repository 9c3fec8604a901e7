// The font cache: font faces opened with FreeType (from files or from font face objects' bytes),
// text shaped with HarfBuzz into glyphs, and glyph coverage rasterised into atlas pages. Every call
// runs on the game thread; a lock guards against the odd caller elsewhere.
#pragma once

#include "CoreMinimal.h"
#include "Fonts/SlateFontInfo.h"
#include "HAL/CriticalSection.h"

struct FLoadedFontFace;

struct FShapedGlyph
{
	const FLoadedFontFace* Face = nullptr;
	uint32 GlyphIndex = 0;
	// Pixels at the shaping size.
	float XAdvance = 0.f;
	float XOffset = 0.f;
	float YOffset = 0.f;
	// The character (index into the shaped text) the glyph starts at.
	int32 Cluster = 0;
	// The glyph belongs to a right-to-left run (its character's caret edge is on its right).
	bool bRightToLeft = false;
};

struct FFontLineMetrics
{
	// Pixels: distance from the baseline up, down (negative) and between baselines.
	float Ascender = 0.f;
	float Descender = 0.f;
	float LineHeight = 0.f;
};

struct FCachedGlyph
{
	bool bHasBitmap = false;
	int32 AtlasIndex = 0;
	int32 AtlasX = 0;
	int32 AtlasY = 0;
	int32 Width = 0;
	int32 Height = 0;
	// Bitmap placement from the pen position: right, and up from the baseline.
	int32 BitmapLeft = 0;
	int32 BitmapTop = 0;
};

class FSlateFontCache
{
public:
	static FSlateFontCache& Get();
	~FSlateFontCache();

	// The pixel size text of the font is made at for a layout scale (0 for a size of 0).
	static int32 PixelSizeFor(const FSlateFontInfo& Font, float Scale);

	// Glyphs of Text[Begin, End) in visual order (left to right on screen): the text is split into
	// runs of one direction (the Unicode bidi algorithm, in the direction of the paragraph's first
	// strong character) and of one script and face, each shaped by HarfBuzz with its direction and
	// script, so that right-to-left words read right to left and Arabic letters join. Each
	// character's face is the font's typeface, its fallbacks, then the system default for characters
	// they lack. Without any usable face, every character becomes an empty glyph half an em wide.
	void ShapeText(const FString& Text, int32 Begin, int32 End, const FSlateFontInfo& Font, int32 PixelSize, TArray<FShapedGlyph>& OutGlyphs);
	FFontLineMetrics GetMetrics(const FSlateFontInfo& Font, int32 PixelSize);
	// The glyph's coverage in an atlas (made on first use); false when it has no pixels.
	bool GetGlyph(const FLoadedFontFace* Face, int32 PixelSize, uint32 GlyphIndex, FCachedGlyph& OutGlyph);

	int32 NumPages() const;
	bool GetPage(int32 PageIndex, int32& OutSize, const uint8*& OutPixels, uint64& OutRevision) const;
	static constexpr int32 PageSize = 1024;

private:
	FSlateFontCache();
	// The faces text of the font is drawn with, best first (empty: no font at all).
	void ResolveFaces(const FSlateFontInfo& Font, TArray<FLoadedFontFace*>& OutFaces);
	FLoadedFontFace* LoadFace(const FFontData& Data);
	FLoadedFontFace* LoadFaceFromFile(const FString& Path, int32 SubFaceIndex);
	bool SetSize(FLoadedFontFace* Face, int32 PixelSize);
	bool AllocateInAtlas(int32 Width, int32 Height, int32& OutPage, int32& OutX, int32& OutY);

	mutable FCriticalSection Mutex;
	void* Library = nullptr;
	TMap<FString, FLoadedFontFace*> FacesByKey;
	TArray<FLoadedFontFace*> AllFaces;
	struct FPage
	{
		TArray<uint8> Pixels;
		int32 CursorX = 1;
		int32 CursorY = 1;
		int32 RowHeight = 0;
		uint64 Revision = 1;
	};
	TArray<FPage> Pages;
	TMap<uint64, FCachedGlyph> Glyphs;
	uint64 NextRevision = 2;
	TSet<FString> ReportedProblems;
};
