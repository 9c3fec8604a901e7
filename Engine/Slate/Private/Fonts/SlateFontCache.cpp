// FreeType faces, HarfBuzz shaping, glyph atlases; font infos, composite fonts, the font measure
// and the atlas view renderers read.
#include "SlateFontCache.h"

#include "Fonts/CompositeFont.h"
#include "Fonts/FontMeasure.h"
#include "Fonts/FontProviderInterface.h"
#include "Fonts/SlateFontAtlas.h"
#include "Fonts/SlateFontInfo.h"
#include "Framework/Text/TextLayout.h"
#include "Internationalization/TextBidi.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Misc/ScopeLock.h"
#include "Styling/CoreStyle.h"
#include "Templates/Casts.h"
#include "UObject/Object.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogSlateFonts, Log, All);

// One opened font with its FreeType and HarfBuzz handles. AllFaces owns these objects until the
// cache is destroyed, so the raw pointers in shaped glyphs and glyph keys stay valid even after a
// font is reloaded.
struct FLoadedFontFace
{
	FT_Face Face = nullptr;
	hb_font_t* HBFont = nullptr;
	// The font file's bytes. FreeType reads from this buffer without copying it, so it must stay
	// unchanged for as long as Face is open.
	TArray<uint8> Memory;
	FString Description;
	// Size last set on Face; -1 makes the first SetSize call go through.
	int32 CurrentPixelSize = -1;
	// A font face object's identity when the face came from one.
	const UObject* SourceObject = nullptr;
	uint32 SourceRevision = 0;
	int32 SourceSize = 0;
	// Compared as an address to notice replaced data, not read through; the face works on its own
	// copy in Memory.
	const uint8* SourceData = nullptr;
};

namespace
{
	constexpr int32 MaxPixelSize = 2048;
	constexpr int32 MaxPages = 16;
	// Used both for shaping and for rendering, so that advances and bitmaps come from the same
	// unhinted outlines.
	constexpr FT_Int32 LoadFlags = FT_LOAD_NO_HINTING;

	bool IsBreakingWhiteSpace(TCHAR C)
	{
		return C == TEXT(' ') || C == TEXT('\t') || C == TEXT('\n') || C == TEXT('\r') || C == 0x3000;
	}

	// A surrogate pair counts as one character.
	int32 CodePointUnits(const TCHAR* Data, int32 i, int32 End)
	{
		const uint32 C = uint32(Data[i]);
		return C >= 0xD800 && C <= 0xDBFF && i + 1 < End && uint32(Data[i + 1]) >= 0xDC00 && uint32(Data[i + 1]) <= 0xDFFF ? 2 : 1;
	}

	// Joins a surrogate pair into its code point. D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
	// 0x1F600. An unpaired surrogate is returned as it is.
	uint32 CodePointAt(const TCHAR* Data, int32 i, int32 End)
	{
		const uint32 C = uint32(Data[i]);
		return CodePointUnits(Data, i, End) == 2 ? 0x10000 + ((C - 0xD800) << 10) + (uint32(Data[i + 1]) - 0xDC00) : C;
	}

	bool IsRealScript(hb_script_t Script)
	{
		return Script != HB_SCRIPT_COMMON && Script != HB_SCRIPT_INHERITED && Script != HB_SCRIPT_UNKNOWN;
	}

	// Characters without a script of their own take the one before them (the one after them when
	// none comes before).
	void ResolveCommonScripts(TArray<hb_script_t>& Scripts)
	{
		hb_script_t Previous = HB_SCRIPT_COMMON;
		for (hb_script_t& Script : Scripts)
		{
			if (IsRealScript(Script))
			{
				Previous = Script;
			}
			else if (IsRealScript(Previous))
			{
				Script = Previous;
			}
		}
		hb_script_t Next = HB_SCRIPT_COMMON;
		for (int32 i = Scripts.Num() - 1; i >= 0; --i)
		{
			if (IsRealScript(Scripts[i]))
			{
				Next = Scripts[i];
			}
			else
			{
				Scripts[i] = Next;
			}
		}
	}

	// Mixes face address, pixel size and glyph index into one map key. Using the address relies on
	// faces not being freed while the cache lives; a reused address would find the glyphs of
	// another font.
	uint64 GlyphKey(const FLoadedFontFace* Face, int32 PixelSize, uint32 GlyphIndex)
	{
		return (uint64(reinterpret_cast<uintptr_t>(Face)) * 1000003ull) ^ (uint64(PixelSize) << 40) ^ uint64(GlyphIndex);
	}
}

FSlateFontCache& FSlateFontCache::Get()
{
	// The static local is built on the first call, which C++ guarantees to happen once even when
	// threads race for it.
	static FSlateFontCache Cache;
	return Cache;
}

FSlateFontCache::FSlateFontCache()
{
	FT_Library Lib = nullptr;
	if (FT_Init_FreeType(&Lib) == 0)
	{
		Library = Lib;
	}
	else
	{
		// Library stays null, so no face will load and ShapeText and GetMetrics take their
		// estimated branches.
		UE_LOG(LogSlateFonts, Warning, TEXT("FreeType could not be started; texts are measured without fonts"));
	}
}

FSlateFontCache::~FSlateFontCache()
{
	// The order matters: the HarfBuzz font holds a reference to the FreeType face, the face reads
	// from Memory, and the library has to outlive its faces.
	for (FLoadedFontFace* Face : AllFaces)
	{
		if (Face->HBFont)
		{
			hb_font_destroy(Face->HBFont);
		}
		if (Face->Face)
		{
			FT_Done_Face(Face->Face);
		}
		delete Face;
	}
	if (Library)
	{
		FT_Done_FreeType(static_cast<FT_Library>(Library));
	}
}

// Turns points into whole pixels. 12 points at scale 1 give 16, and 10 points give 13.33, rounded
// to 13. The clamp matters for large scales: 1000 points at scale 2 would be 2667 and becomes
// 2048. A scale that is zero, negative or not finite counts as 1.
int32 FSlateFontCache::PixelSizeFor(const FSlateFontInfo& Font, float Scale)
{
	if (!FMath::IsFinite(Scale) || Scale <= 0.f)
	{
		Scale = 1.f;
	}
	// 96 dots per inch: a point is 4/3 of a pixel.
	const double Pixels = double(Font.GetClampSize()) * (96.0 / 72.0) * double(Scale);
	return FMath::Clamp(int32(FMath::RoundToDouble(Pixels)), 0, MaxPixelSize);
}

// Opens a font file once per path and sub-face. Failures are stored as null under the same key, so
// a missing file isn't read again for each text and a file added later isn't noticed. Takes no
// lock; its callers hold Mutex.
FLoadedFontFace* FSlateFontCache::LoadFaceFromFile(const FString& Path, int32 SubFaceIndex)
{
	const FString Key = FString::Printf(TEXT("file:%s#%d"), *Path, SubFaceIndex);
	if (FLoadedFontFace** Found = FacesByKey.Find(Key))
	{
		return *Found;
	}
	FLoadedFontFace* Loaded = nullptr;
	if (Library && !Path.IsEmpty())
	{
		FLoadedFontFace* Candidate = new FLoadedFontFace();
		Candidate->Description = Path;
		// Read into memory (the path goes through the engine's file layer, not FreeType's).
		if (FFileHelper::LoadFileToArray(Candidate->Memory, *Path) && Candidate->Memory.Num() > 0
			&& FT_New_Memory_Face(static_cast<FT_Library>(Library), Candidate->Memory.GetData(), FT_Long(Candidate->Memory.Num()), FT_Long(FMath::Max(0, SubFaceIndex)),
				   &Candidate->Face)
				== 0)
		{
			// The HarfBuzz font takes its own reference on the face, which the destructor gives
			// back before closing the face.
			Candidate->HBFont = hb_ft_font_create_referenced(Candidate->Face);
			hb_ft_font_set_load_flags(Candidate->HBFont, LoadFlags);
			AllFaces.Add(Candidate);
			Loaded = Candidate;
		}
		else
		{
			delete Candidate;
		}
	}
	if (!Loaded && !ReportedProblems.Contains(Key))
	{
		ReportedProblems.Add(Key);
		UE_LOG(LogSlateFonts, Warning, TEXT("Font %s could not be opened; its texts use the default font"), *Path);
	}
	FacesByKey.Add(Key, Loaded);
	return Loaded;
}

// Finds the face for a font entry: bytes held by a font object come first, then the file that the
// object names, then the entry's own file name. An asset that is no font face gives null and
// doesn't fall back to the entry's file name.
FLoadedFontFace* FSlateFontCache::LoadFace(const FFontData& Data)
{
	if (const UObject* Asset = Data.GetFontFaceAsset())
	{
		if (const IFontFaceInterface* FaceObject = Cast<const IFontFaceInterface>(Asset))
		{
			const TArray<uint8>& Bytes = FaceObject->GetFontFaceData();
			if (Bytes.Num() > 0)
			{
				const FString Key = FString::Printf(TEXT("object:%p#%d"), Asset, Data.GetSubFaceIndex());
				if (FLoadedFontFace** Found = FacesByKey.Find(Key))
				{
					FLoadedFontFace* Face = *Found;
					// The key holds just the object's address and sub-face, so revision, byte
					// count and buffer address are compared too. If one differs, the font is
					// loaded anew and takes over the key, while the old face stays in AllFaces for
					// glyphs that still point to it.
					if (Face && Face->SourceRevision == FaceObject->GetFontFaceRevision() && Face->SourceSize == Bytes.Num() && Face->SourceData == Bytes.GetData())
					{
						return Face;
					}
					// A failure is remembered together with the byte count: the same object is
					// tried again once its data has a different length.
					if (!Face && ReportedProblems.Contains(Key + FString::FromInt(Bytes.Num())))
					{
						return nullptr;
					}
				}
				FLoadedFontFace* Candidate = new FLoadedFontFace();
				// Copies the bytes, so the face keeps working when the object changes or drops its
				// array.
				Candidate->Memory = Bytes;
				Candidate->Description = FaceObject->GetFontFilename();
				Candidate->SourceObject = Asset;
				Candidate->SourceRevision = FaceObject->GetFontFaceRevision();
				Candidate->SourceSize = Bytes.Num();
				Candidate->SourceData = Bytes.GetData();
				if (Library
					&& FT_New_Memory_Face(static_cast<FT_Library>(Library), Candidate->Memory.GetData(), FT_Long(Candidate->Memory.Num()),
						   FT_Long(FMath::Max(0, Data.GetSubFaceIndex())), &Candidate->Face)
						== 0)
				{
					Candidate->HBFont = hb_ft_font_create_referenced(Candidate->Face);
					hb_ft_font_set_load_flags(Candidate->HBFont, LoadFlags);
					AllFaces.Add(Candidate);
					FacesByKey.Add(Key, Candidate);
					return Candidate;
				}
				delete Candidate;
				ReportedProblems.Add(Key + FString::FromInt(Bytes.Num()));
				UE_LOG(LogSlateFonts, Warning, TEXT("Font face %s holds no readable font; its texts use the default font"), *FaceObject->GetFontFilename());
				FacesByKey.Add(Key, nullptr);
				return nullptr;
			}
			const FString FileName = FaceObject->GetFontFilename();
			return FileName.IsEmpty() ? nullptr : LoadFaceFromFile(FileName, Data.GetSubFaceIndex());
		}
		return nullptr;
	}
	return Data.GetFontFilename().IsEmpty() ? nullptr : LoadFaceFromFile(Data.GetFontFilename(), Data.GetSubFaceIndex());
}

// Builds the search list for characters, in order of preference: the requested typeface, the
// composite's fallbacks, then the default family. The first face matters most, as it supplies the
// line metrics and the glyph for characters that no face has. The caller must hold Mutex.
void FSlateFontCache::ResolveFaces(const FSlateFontInfo& Font, TArray<FLoadedFontFace*>& OutFaces)
{
	OutFaces.Reset();
	auto AddFace = [&OutFaces](FLoadedFontFace* Face) {
		// The lookups often end at the same face, for example when the font already is the default
		// one. Without this check it would be searched twice per missing character.
		if (Face && !OutFaces.Contains(Face))
		{
			OutFaces.Add(Face);
		}
	};
	if (const FCompositeFont* Composite = Font.GetCompositeFont())
	{
		if (const FTypefaceEntry* Entry = Composite->FindTypeface(Font.TypefaceFontName))
		{
			AddFace(LoadFace(Entry->Font));
		}
		for (const FTypeface& Fallback : Composite->FallbackTypefaces)
		{
			for (const FTypefaceEntry& Entry : Fallback.Fonts)
			{
				// A fallback with a single font is accepted whatever its name, so a bold text can
				// still take its characters from a family that has just a regular cut.
				if (Entry.Name == Font.TypefaceFontName || Fallback.Fonts.Num() == 1)
				{
					AddFace(LoadFace(Entry.Font));
				}
			}
		}
	}
	// The system's default family: the same typeface, else its regular one.
	const TSharedRef<const FCompositeFont> Default = FCoreStyle::GetDefaultFont();
	if (const FTypefaceEntry* Entry = Default->FindTypeface(Font.TypefaceFontName))
	{
		AddFace(LoadFace(Entry->Font));
	}
	if (const FTypefaceEntry* Regular = Default->FindTypeface(FName(TEXT("Regular"))))
	{
		AddFace(LoadFace(Regular->Font));
	}
}

// Puts a face at the given size before it is measured, shaped or rendered. A FreeType face has one
// current size, shared by all who use it, so this must be called under Mutex right before the face
// is used.
bool FSlateFontCache::SetSize(FLoadedFontFace* Face, int32 PixelSize)
{
	if (!Face || !Face->Face || PixelSize <= 0)
	{
		return false;
	}
	if (Face->CurrentPixelSize != PixelSize)
	{
		if (FT_Set_Pixel_Sizes(Face->Face, 0, FT_UInt(PixelSize)) != 0)
		{
			return false;
		}
		Face->CurrentPixelSize = PixelSize;
		// HarfBuzz keeps scale values taken from the face; without this call it would go on
		// shaping at the previous size.
		hb_ft_font_changed(Face->HBFont);
	}
	return true;
}

FFontLineMetrics FSlateFontCache::GetMetrics(const FSlateFontInfo& Font, int32 PixelSize)
{
	FScopeLock Lock(&Mutex);
	FFontLineMetrics Metrics;
	if (PixelSize <= 0)
	{
		return Metrics;
	}
	TArray<FLoadedFontFace*> Faces;
	ResolveFaces(Font, Faces);
	if (Faces.Num() > 0 && SetSize(Faces[0], PixelSize))
	{
		const FT_Size_Metrics& M = Faces[0]->Face->size->metrics;
		// FreeType gives sizes in 1/64 pixel, so 1216 means 19 pixels. The descender is negative
		// because it lies below the baseline.
		Metrics.Ascender = float(M.ascender) / 64.f;
		Metrics.Descender = float(M.descender) / 64.f;
		Metrics.LineHeight = float(M.height) / 64.f;
	}
	// Estimate for when no face could be used or it reports no height, so that lines don't
	// collapse. At 20 pixels this gives 16 up, 4 down and a line height of 24.
	if (Metrics.LineHeight <= 0.f)
	{
		Metrics.Ascender = float(PixelSize) * 0.8f;
		Metrics.Descender = -float(PixelSize) * 0.2f;
		Metrics.LineHeight = float(PixelSize) * 1.2f;
	}
	return Metrics;
}

// Turns Text[Begin, End) into glyphs ordered from left to right. Each character first gets a face
// and a script, then the range is split into direction runs and those into pieces of one face and
// script, which HarfBuzz shapes one at a time. Cluster is an index into the whole Text, not into
// the range.
void FSlateFontCache::ShapeText(const FString& Text, int32 Begin, int32 End, const FSlateFontInfo& Font, int32 PixelSize, TArray<FShapedGlyph>& OutGlyphs)
{
	FScopeLock Lock(&Mutex);
	OutGlyphs.Reset();
	Begin = FMath::Clamp(Begin, 0, Text.Len());
	End = FMath::Clamp(End, Begin, Text.Len());
	if (Begin == End || PixelSize <= 0)
	{
		return;
	}
	// Letter spacing is in thousandths of the font size: 100 at 20 pixels adds 2 pixels to a
	// glyph's advance.
	const float LetterSpacing = float(Font.LetterSpacing) / 1000.f * float(PixelSize);
	TArray<FLoadedFontFace*> Faces;
	ResolveFaces(Font, Faces);
	const TCHAR* Data = *Text;
	if (Faces.Num() == 0)
	{
		// Without a face each UTF-16 unit gets half the pixel size as its width, so layout and
		// caret positions still work although nothing can be drawn.
		for (int32 i = Begin; i < End; ++i)
		{
			FShapedGlyph& G = OutGlyphs.AddDefaulted_GetRef();
			G.XAdvance = float(PixelSize) * 0.5f + LetterSpacing;
			G.Cluster = i;
		}
		return;
	}

	// The face of every character: the first that has it; white space and marks keep the run's.
	TArray<int32> FaceOfChar;
	FaceOfChar.SetNumUninitialized(End - Begin);
	int32 RunFace = 0;
	for (int32 i = Begin; i < End;)
	{
		const uint32 CodePoint = CodePointAt(Data, i, End);
		const int32 Units = CodePointUnits(Data, i, End);
		int32 Chosen = RunFace;
		// White space skips the search and stays in the current face, so a space between two words
		// of a fallback font doesn't cut the run in three.
		if (!IsBreakingWhiteSpace(Data[i]) && CodePoint >= 0x20)
		{
			// If no face has the character this stays 0, and the first face's missing-glyph shape
			// is drawn.
			Chosen = 0;
			for (int32 f = 0; f < Faces.Num(); ++f)
			{
				if (FT_Get_Char_Index(Faces[f]->Face, FT_ULong(CodePoint)) != 0)
				{
					Chosen = f;
					break;
				}
			}
		}
		RunFace = Chosen;
		// Both halves of a surrogate pair get the same face, so a change of face can't split the
		// pair.
		for (int32 u = 0; u < Units; ++u)
		{
			FaceOfChar[i - Begin + u] = Chosen;
		}
		i += Units;
	}

	// The scripts, resolved: characters of no script of their own (spaces, digits, punctuation,
	// marks) belong to the script before them, or after them at the start.
	hb_unicode_funcs_t* Unicode = hb_unicode_funcs_get_default();
	TArray<hb_script_t> ScriptOfChar;
	ScriptOfChar.SetNumUninitialized(End - Begin);
	for (int32 i = Begin; i < End;)
	{
		const int32 Units = CodePointUnits(Data, i, End);
		const hb_script_t Script = hb_unicode_script(Unicode, CodePointAt(Data, i, End));
		for (int32 u = 0; u < Units; ++u)
		{
			ScriptOfChar[i - Begin + u] = Script;
		}
		i += Units;
	}
	ResolveCommonScripts(ScriptOfChar);

	// The paragraph's direction comes from its first strong character; the runs of one direction
	// follow in visual order, and inside a right-to-left run its pieces go from the last to the first.
	int32 ParagraphStart = Begin;
	while (ParagraphStart > 0 && Data[ParagraphStart - 1] != TEXT('\n'))
	{
		--ParagraphStart;
	}
	int32 ParagraphEnd = End;
	while (ParagraphEnd < Text.Len() && Data[ParagraphEnd] != TEXT('\n'))
	{
		++ParagraphEnd;
	}
	const TextBiDi::ETextDirection Base = TextBiDi::ComputeBaseDirection(Data + ParagraphStart, ParagraphEnd - ParagraphStart);
	TArray<TextBiDi::FTextDirectionInfo> Runs;
	TextBiDi::ComputeTextDirection(Data, Begin, End - Begin, Base, Runs);

	hb_buffer_t* Buffer = hb_buffer_create();
	TArray<TPair<int32, int32>> Pieces;
	for (const TextBiDi::FTextDirectionInfo& Run : Runs)
	{
		const bool bRightToLeft = Run.TextDirection == TextBiDi::ETextDirection::RightToLeft;
		const int32 RunEnd = FMath::Min(Run.StartIndex + Run.Length, End);
		Pieces.Reset();
		for (int32 PieceStart = FMath::Max(Run.StartIndex, Begin); PieceStart < RunEnd;)
		{
			int32 PieceEnd = PieceStart + 1;
			while (PieceEnd < RunEnd && FaceOfChar[PieceEnd - Begin] == FaceOfChar[PieceStart - Begin] && ScriptOfChar[PieceEnd - Begin] == ScriptOfChar[PieceStart - Begin])
			{
				++PieceEnd;
			}
			Pieces.Emplace(PieceStart, PieceEnd);
			PieceStart = PieceEnd;
		}
		for (int32 p = 0; p < Pieces.Num(); ++p)
		{
			// HarfBuzz returns a right-to-left piece already in visual order. Taking the pieces
			// backward as well keeps the whole run in that order.
			const TPair<int32, int32>& Piece = Pieces[bRightToLeft ? Pieces.Num() - 1 - p : p];
			FLoadedFontFace* Loaded = Faces[FaceOfChar[Piece.Key - Begin]];
			if (!SetSize(Loaded, PixelSize))
			{
				continue;
			}
			hb_buffer_reset(Buffer);
			// Passes the whole text with the piece as a window into it, so letters that join, as
			// in Arabic, see their neighbours across the piece's edge. It also makes the cluster
			// values indexes into Text.
			hb_buffer_add_utf16(Buffer, reinterpret_cast<const uint16_t*>(Data), Text.Len(), unsigned(Piece.Key), int(Piece.Value - Piece.Key));
			hb_buffer_set_direction(Buffer, bRightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
			const hb_script_t Script = ScriptOfChar[Piece.Key - Begin];
			if (IsRealScript(Script))
			{
				hb_buffer_set_script(Buffer, Script);
			}
			// Fills in just what is still unset: the language, and the script when the piece has
			// none of its own, such as a text of digits.
			hb_buffer_guess_segment_properties(Buffer);
			hb_shape(Loaded->HBFont, Buffer, nullptr, 0);
			unsigned int Count = 0;
			const hb_glyph_info_t* Infos = hb_buffer_get_glyph_infos(Buffer, &Count);
			const hb_glyph_position_t* Positions = hb_buffer_get_glyph_positions(Buffer, &Count);
			for (unsigned int g = 0; g < Count; ++g)
			{
				FShapedGlyph& G = OutGlyphs.AddDefaulted_GetRef();
				G.Face = Loaded;
				G.GlyphIndex = Infos[g].codepoint;
				G.Cluster = int32(Infos[g].cluster);
				G.bRightToLeft = bRightToLeft;
				// Line breaks and other control characters keep an entry for their cluster, but
				// with no width and no face, so GetGlyph returns false for them. A tab is exempt
				// and keeps the advance that its font gives it.
				const bool bControl = G.Cluster >= 0 && G.Cluster < Text.Len() && uint32(Data[G.Cluster]) < 0x20 && Data[G.Cluster] != TEXT('\t');
				G.XAdvance = bControl ? 0.f : float(Positions[g].x_advance) / 64.f + LetterSpacing;
				G.XOffset = float(Positions[g].x_offset) / 64.f;
				G.YOffset = float(Positions[g].y_offset) / 64.f;
				if (bControl)
				{
					G.GlyphIndex = 0;
					G.Face = nullptr;
				}
			}
		}
	}
	hb_buffer_destroy(Buffer);
}

// Places a rectangle in rows from left to right, a new row starting below the tallest glyph of the
// last one. One pixel stays free between neighbours so that filtered sampling doesn't pick up the
// next glyph. With the cursor at 1, a glyph 10 wide moves it to 12.
bool FSlateFontCache::AllocateInAtlas(int32 Width, int32 Height, int32& OutPage, int32& OutX, int32& OutY)
{
	if (Width + 2 > PageSize || Height + 2 > PageSize)
	{
		return false;
	}
	// Two attempts are enough: if the first finds no room, it leaves an empty page behind, and the
	// size check above ensures that the glyph fits there.
	for (int32 Attempt = 0; Attempt < 2; ++Attempt)
	{
		if (Pages.Num() > 0)
		{
			FPage& Page = Pages.Last();
			if (Page.CursorX + Width + 1 > PageSize)
			{
				Page.CursorX = 1;
				Page.CursorY += Page.RowHeight + 1;
				Page.RowHeight = 0;
			}
			if (Page.CursorY + Height + 1 <= PageSize)
			{
				OutPage = Pages.Num() - 1;
				OutX = Page.CursorX;
				OutY = Page.CursorY;
				Page.CursorX += Width + 1;
				Page.RowHeight = FMath::Max(Page.RowHeight, Height);
				return true;
			}
		}
		if (Pages.Num() >= MaxPages)
		{
			// Full: start over (glyphs are made again as they are drawn).
			for (FPage& Page : Pages)
			{
				std::memset(Page.Pixels.GetData(), 0, size_t(Page.Pixels.Num()));
				Page.CursorX = 1;
				Page.CursorY = 1;
				Page.RowHeight = 0;
				// A new revision tells renderers that their copy of the page is out of date.
				Page.Revision = NextRevision++;
			}
			Pages.SetNum(1);
			// Must go together with the cleared pages: a remaining entry would point to pixels
			// that now belong to another glyph. Atlas positions obtained earlier are void from
			// here on.
			Glyphs.Empty();
			continue;
		}
		FPage& NewPage = Pages.AddDefaulted_GetRef();
		NewPage.Pixels.SetNumZeroed(PageSize * PageSize);
		NewPage.Revision = NextRevision++;
	}
	return false;
}

// Returns the atlas position of a glyph and renders it on first use. The result is false when
// there is nothing to draw, as for a space.
bool FSlateFontCache::GetGlyph(const FLoadedFontFace* InFace, int32 PixelSize, uint32 GlyphIndex, FCachedGlyph& OutGlyph)
{
	FScopeLock Lock(&Mutex);
	OutGlyph = FCachedGlyph();
	if (!InFace || PixelSize <= 0)
	{
		return false;
	}
	const uint64 Key = GlyphKey(InFace, PixelSize, GlyphIndex);
	if (const FCachedGlyph* Found = Glyphs.Find(Key))
	{
		OutGlyph = *Found;
		return OutGlyph.bHasBitmap;
	}
	FLoadedFontFace* Face = const_cast<FLoadedFontFace*>(InFace);
	FCachedGlyph Entry;
	if (SetSize(Face, PixelSize) && FT_Load_Glyph(Face->Face, FT_UInt(GlyphIndex), LoadFlags) == 0
		&& FT_Render_Glyph(Face->Face->glyph, FT_RENDER_MODE_NORMAL) == 0)
	{
		const FT_GlyphSlot Slot = Face->Face->glyph;
		const FT_Bitmap& Bitmap = Slot->bitmap;
		Entry.BitmapLeft = Slot->bitmap_left;
		Entry.BitmapTop = Slot->bitmap_top;
		Entry.Width = int32(Bitmap.width);
		Entry.Height = int32(Bitmap.rows);
		int32 Page = 0;
		int32 X = 0;
		int32 Y = 0;
		if (Entry.Width > 0 && Entry.Height > 0 && Bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && AllocateInAtlas(Entry.Width, Entry.Height, Page, X, Y))
		{
			FPage& Target = Pages[Page];
			for (int32 Row = 0; Row < Entry.Height; ++Row)
			{
				// Rows are Pitch bytes apart, which may be more than the width because of padding,
				// so they are copied one by one.
				const uint8* Source = Bitmap.buffer + int64(Row) * Bitmap.pitch;
				std::memcpy(Target.Pixels.GetData() + int64(Y + Row) * PageSize + X, Source, size_t(Entry.Width));
			}
			Target.Revision = NextRevision++;
			Entry.bHasBitmap = true;
			Entry.AtlasIndex = Page;
			Entry.AtlasX = X;
			Entry.AtlasY = Y;
		}
	}
	// Stored after the allocation because that may empty Glyphs. Glyphs without a bitmap are
	// stored too, which saves rendering a space again each time it occurs.
	Glyphs.Add(Key, Entry);
	OutGlyph = Entry;
	return Entry.bHasBitmap;
}

int32 FSlateFontCache::NumPages() const
{
	FScopeLock Lock(&Mutex);
	return Pages.Num();
}

bool FSlateFontCache::GetPage(int32 PageIndex, int32& OutSize, const uint8*& OutPixels, uint64& OutRevision) const
{
	FScopeLock Lock(&Mutex);
	if (!Pages.IsValidIndex(PageIndex))
	{
		return false;
	}
	OutSize = PageSize;
	// Points into the page itself, one byte per pixel and PageSize bytes per row. Later glyphs are
	// written to the same memory and raise the revision, so a renderer compares revisions to know
	// when to upload again.
	OutPixels = Pages[PageIndex].Pixels.GetData();
	OutRevision = Pages[PageIndex].Revision;
	return true;
}

// ---- the atlas view ----

int32 FSlateFontAtlas::NumPages()
{
	return FSlateFontCache::Get().NumPages();
}

bool FSlateFontAtlas::GetPage(int32 PageIndex, int32& OutWidth, int32& OutHeight, const uint8*& OutPixels, uint64& OutRevision)
{
	int32 Size = 0;
	if (!FSlateFontCache::Get().GetPage(PageIndex, Size, OutPixels, OutRevision))
	{
		return false;
	}
	OutWidth = Size;
	OutHeight = Size;
	return true;
}

int32 FSlateFontAtlas::GetPageSize()
{
	return FSlateFontCache::PageSize;
}

// ---- fonts ----

const FFontOutlineSettings FFontOutlineSettings::NoOutline;

FFontData::FFontData(const UObject* InFontFaceAsset, int32 InSubFaceIndex)
	: FontFaceAsset(const_cast<UObject*>(InFontFaceAsset)), SubFaceIndex(InSubFaceIndex)
{
}

// Returns the named typeface, or the first one when the name is unknown; null means that the font
// has no typefaces. The pointer refers to an array element, so it is valid only while the array
// stays unchanged.
const FTypefaceEntry* FCompositeFont::FindTypeface(const FName& TypefaceName) const
{
	if (DefaultTypeface.Fonts.Num() == 0)
	{
		return nullptr;
	}
	for (const FTypefaceEntry& Entry : DefaultTypeface.Fonts)
	{
		if (Entry.Name == TypefaceName)
		{
			return &Entry;
		}
	}
	return &DefaultTypeface.Fonts[0];
}

FSlateFontInfo::FSlateFontInfo() : CompositeFont(FCoreStyle::GetDefaultFont().ToSharedPtr()), TypefaceFontName(TEXT("Regular")) {}

// Leaves CompositeFont empty. If the object provides no font, GetCompositeFont returns null and
// ResolveFaces goes on with the default family.
FSlateFontInfo::FSlateFontInfo(const UObject* InFontObject, float InSize, const FName& InTypefaceFontName, const FFontOutlineSettings& InOutlineSettings)
	: FontObject(const_cast<UObject*>(InFontObject)), OutlineSettings(InOutlineSettings), TypefaceFontName(InTypefaceFontName), Size(InSize)
{
}

FSlateFontInfo::FSlateFontInfo(TSharedPtr<const FCompositeFont> InCompositeFont, float InSize, const FName& InTypefaceFontName,
	const FFontOutlineSettings& InOutlineSettings)
	: OutlineSettings(InOutlineSettings), CompositeFont(InCompositeFont), TypefaceFontName(InTypefaceFontName), Size(InSize)
{
}

FSlateFontInfo::FSlateFontInfo(const FString& InFontFilename, float InSize)
	: CompositeFont(MakeShared<const FCompositeFont>(FName(TEXT("Regular")), InFontFilename)), TypefaceFontName(TEXT("Regular")), Size(InSize)
{
}

// Checks that a typeface is listed, not that its file can be opened; a bad file shows up in
// LoadFace.
bool FSlateFontInfo::HasValidFont() const
{
	const FCompositeFont* Composite = GetCompositeFont();
	return Composite && Composite->DefaultTypeface.Fonts.Num() > 0;
}

const FCompositeFont* FSlateFontInfo::GetCompositeFont() const
{
	if (const UObject* Object = FontObject.Get())
	{
		if (const IFontProviderInterface* Provider = Cast<const IFontProviderInterface>(Object))
		{
			if (const FCompositeFont* Composite = Provider->GetCompositeFont())
			{
				return Composite;
			}
		}
	}
	return CompositeFont.Get();
}

float FSlateFontInfo::GetClampSize() const
{
	// A size that is not finite becomes 0, for which ShapeText gives no glyphs.
	return FMath::IsFinite(Size) ? FMath::Clamp(Size, 0.f, 1000.f) : 0.f;
}

// ---- measuring ----

FVector2D FSlateFontMeasure::Measure(const FString& Text, const FSlateFontInfo& InFontInfo, float FontScale) const
{
	FTextLayoutOptions Options;
	Options.Font = InFontInfo;
	Options.Scale = FMath::IsFinite(FontScale) && FontScale > 0.f ? FontScale : 1.f;
	FSlateTextLayout Layout;
	Layout.Layout(Text, Options);
	if (Text.IsEmpty())
	{
		// An empty text has no width but keeps the height that the layout gives it, so an empty
		// field doesn't shrink.
		return FVector2D(0.0, Layout.GetSize().Y * Options.Scale);
	}
	return Layout.GetSize() * double(Options.Scale);
}

FVector2D FSlateFontMeasure::Measure(const FString& Text, int32 StartIndex, int32 EndIndex, const FSlateFontInfo& InFontInfo, bool, float FontScale) const
{
	StartIndex = FMath::Clamp(StartIndex, 0, Text.Len());
	EndIndex = FMath::Clamp(EndIndex, StartIndex, Text.Len());
	// The part is cut out and measured as a text of its own, so characters next to the cut have no
	// influence. EndIndex is exclusive, and indexes outside the text are clamped.
	return Measure(Text.Mid(StartIndex, EndIndex - StartIndex), InFontInfo, FontScale);
}

uint16 FSlateFontMeasure::GetMaxCharacterHeight(const FSlateFontInfo& InFontInfo, float FontScale) const
{
	const FFontLineMetrics Metrics = FSlateFontCache::Get().GetMetrics(InFontInfo, FSlateFontCache::PixelSizeFor(InFontInfo, FontScale));
	// Rounds up so that a line of 23.4 pixels gets 24 and isn't clipped.
	return uint16(FMath::Clamp(FMath::CeilToInt(Metrics.LineHeight), 0, 65535));
}

int16 FSlateFontMeasure::GetBaseline(const FSlateFontInfo& InFontInfo, float FontScale) const
{
	const FFontLineMetrics Metrics = FSlateFontCache::Get().GetMetrics(InFontInfo, FSlateFontCache::PixelSizeFor(InFontInfo, FontScale));
	// The result is zero or negative, the distance from the line's bottom up to the baseline: a
	// descender of -4.3 gives -4.
	return int16(FMath::Clamp(FMath::RoundToInt(Metrics.Descender), -32768, 0));
}

int32 FSlateFontMeasure::FindCharacterIndexAtOffset(const FString& Text, const FSlateFontInfo& InFontInfo, const int32 HorizontalOffset, float FontScale) const
{
	FTextLayoutOptions Options;
	Options.Font = InFontInfo;
	Options.Scale = FMath::IsFinite(FontScale) && FontScale > 0.f ? FontScale : 1.f;
	FSlateTextLayout Layout;
	Layout.Layout(Text, Options);
	// The offset is in scaled pixels while the layout works unscaled, so 30 at scale 1.5 looks up
	// position 20. The height of 0 selects the first line.
	return Layout.FindCharacterIndexAt(FVector2D(double(HorizontalOffset) / Options.Scale, 0.0), 0.f);
}

// Measures longer and longer prefixes until one no longer fits. With characters 10 wide and an
// offset of 25, the prefixes of 10 and 20 fit and 30 doesn't, so the result is index 1. It is -1
// when not even the first character fits or the text is empty. Each step lays out its prefix anew,
// so long texts are costly.
int32 FSlateFontMeasure::FindLastWholeCharacterIndexBeforeOffset(const FString& Text, const FSlateFontInfo& InFontInfo, const int32 HorizontalOffset, float FontScale) const
{
	int32 Count = 0;
	for (int32 i = 1; i <= Text.Len(); ++i)
	{
		if (Measure(Text.Left(i), InFontInfo, FontScale).X <= double(HorizontalOffset))
		{
			Count = i;
		}
		else
		{
			break;
		}
	}
	return Count - 1;
}
