// Text render components drawn as geometry: every character's glyph, rasterised by FreeType from the
// system's DejaVu Sans, becomes runs of solid pixels merged into quads, laid out in the cells the
// component's size and bounds use (half the world size wide, the world size tall per line); wide
// glyphs are narrowed to their cell.

#include "Components/TextRenderComponent.h"

#include "GameFramework/Actor.h"
#include "HAL/CriticalSection.h"
#include "Misc/Paths.h"
#include "PrimitiveSceneProxy.h"

#include <ft2build.h>
#include FT_FREETYPE_H

DEFINE_LOG_CATEGORY_STATIC(LogTextRender, Log, All);

namespace
{
	// Pixel height glyphs are rasterised at.
	constexpr int32 GlyphPixels = 32;

	// One glyph as horizontal runs of lit pixels, in pixels from the cell's left and the baseline.
	struct FGlyphRuns
	{
		struct FRun
		{
			int32 Row; // pixels above the baseline (of the run's top edge)
			int32 X0;
			int32 X1;
		};
		TArray<FRun> Runs;
		float AdvancePixels = GlyphPixels * 0.5f;
	};

	class FGlyphCache
	{
	public:
		static FGlyphCache& Get()
		{
			static FGlyphCache Cache;
			return Cache;
		}

		// The glyph's runs; a box outline when no font could be opened.
		const FGlyphRuns& Find(uint32 CodePoint)
		{
			FScopeLock Lock(&Mutex);
			if (const FGlyphRuns* Found = Glyphs.Find(CodePoint))
			{
				return *Found;
			}
			FGlyphRuns& Runs = Glyphs.Add(CodePoint);
			if (Face == nullptr || FT_Load_Char(Face, CodePoint, FT_LOAD_RENDER) != 0)
			{
				if (CodePoint != ' ')
				{
					// Without glyphs: a frame of the cell, so the text still shows where it stands.
					for (int32 Row = 2; Row < GlyphPixels * 3 / 4; ++Row)
					{
						const bool bEdge = Row < 4 || Row >= GlyphPixels * 3 / 4 - 2;
						Runs.Runs.Add({Row, 2, bEdge ? GlyphPixels / 2 - 2 : 4});
						if (!bEdge)
						{
							Runs.Runs.Add({Row, GlyphPixels / 2 - 4, GlyphPixels / 2 - 2});
						}
					}
				}
				return Runs;
			}
			const FT_GlyphSlot Slot = Face->glyph;
			const FT_Bitmap& Bitmap = Slot->bitmap;
			Runs.AdvancePixels = FMath::Max(1.f, float(Slot->advance.x) / 64.f);
			for (uint32 y = 0; y < Bitmap.rows; ++y)
			{
				const uint8* Line = Bitmap.buffer + int64(y) * Bitmap.pitch;
				const int32 Row = Slot->bitmap_top - int32(y);
				int32 Start = INDEX_NONE;
				for (uint32 x = 0; x <= Bitmap.width; ++x)
				{
					const bool bOn = x < Bitmap.width && Line[x] >= 128;
					if (bOn && Start == INDEX_NONE)
					{
						Start = int32(x);
					}
					else if (!bOn && Start != INDEX_NONE)
					{
						Runs.Runs.Add({Row, Slot->bitmap_left + Start, Slot->bitmap_left + int32(x)});
						Start = INDEX_NONE;
					}
				}
			}
			return Runs;
		}

	private:
		FGlyphCache()
		{
			if (FT_Init_FreeType(&Library) != 0)
			{
				Library = nullptr;
				return;
			}
			for (const TCHAR* Path : {TEXT("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"), TEXT("/usr/share/fonts/TTF/DejaVuSans.ttf"), TEXT("/usr/share/fonts/dejavu/DejaVuSans.ttf")})
			{
				if (FPaths::FileExists(Path) && FT_New_Face(Library, TCHAR_TO_UTF8(Path), 0, &Face) == 0)
				{
					FT_Set_Pixel_Sizes(Face, 0, GlyphPixels);
					return;
				}
				Face = nullptr;
			}
			UE_LOG(LogTextRender, Warning, TEXT("Text render: no DejaVu Sans font found; characters are drawn as frames"));
		}
		~FGlyphCache()
		{
			if (Face)
			{
				FT_Done_Face(Face);
			}
			if (Library)
			{
				FT_Done_FreeType(Library);
			}
		}

		FCriticalSection Mutex;
		FT_Library Library = nullptr;
		FT_Face Face = nullptr;
		TMap<uint32, FGlyphRuns> Glyphs;
	};

	// The next code point of UTF-16 text (surrogate pairs joined).
	uint32 NextCodePoint(const FString& S, int32& i)
	{
		const uint32 C = uint32(S[i]);
		if (C >= 0xD800 && C < 0xDC00 && i + 1 < S.Len())
		{
			const uint32 Low = uint32(S[i + 1]);
			if (Low >= 0xDC00 && Low < 0xE000)
			{
				++i;
				return 0x10000 + ((C - 0xD800) << 10) + (Low - 0xDC00);
			}
		}
		return C;
	}
}

TSharedPtr<const FRenderMeshData> UTextRenderComponent::BuildTextMesh() const
{
	const FString S = Text.ToString();
	if (S.IsEmpty() || WorldSize <= 0.f || !FMath::IsFinite(WorldSize))
	{
		return nullptr;
	}
	// The layout box of CalcBounds, in the component's space.
	const FBox Box = CalcBounds(FTransform::Identity).GetBox();
	const double LineHeight = double(WorldSize + VertSpacingAdjust) * YScale;
	const double CellWidth = double(WorldSize * 0.5f + HorizSpacingAdjust) * XScale;
	const double Scale = double(WorldSize) / GlyphPixels * YScale;
	// The baseline sits a fifth of the line above its bottom.
	const double Baseline = double(WorldSize) * 0.8 * YScale;
	TSharedPtr<FRenderMeshData> Mesh = MakeShared<FRenderMeshData>();
	const FColor Color = TextRenderColor;
	// The text faces +X: seen from there, +Y is on the left, so lines run towards -Y.
	const FVector3f Normal(1, 0, 0);
	int32 Line = 0;
	int32 Column = 0;
	for (int32 i = 0; i < S.Len(); ++i)
	{
		const uint32 C = NextCodePoint(S, i);
		if (C == '\n')
		{
			++Line;
			Column = 0;
			continue;
		}
		const FGlyphRuns& Glyph = FGlyphCache::Get().Find(C);
		// Glyphs keep their shape, centred in the fixed cell the layout gives every character, and are
		// narrowed only when wider than the cell.
		const double SqueezeX = FMath::Min(Scale * XScale / YScale, CellWidth / Glyph.AdvancePixels);
		const double Left = Box.Max.Y - Column * CellWidth - 0.5 * (CellWidth - Glyph.AdvancePixels * SqueezeX);
		const double Top = Box.Max.Z - Line * LineHeight;
		for (const FGlyphRuns::FRun& Run : Glyph.Runs)
		{
			const float Y0 = float(Left - Run.X0 * SqueezeX);
			const float Y1 = float(Left - Run.X1 * SqueezeX);
			const float Z1 = float(Top - Baseline + Run.Row * Scale);
			const float Z0 = Z1 - float(Scale);
			const uint32 Base = uint32(Mesh->Positions.Num());
			Mesh->Positions.Append({FVector3f(0, Y0, Z0), FVector3f(0, Y1, Z0), FVector3f(0, Y1, Z1), FVector3f(0, Y0, Z1)});
			for (int32 k = 0; k < 4; ++k)
			{
				Mesh->Normals.Add(Normal);
				Mesh->Colors.Add(Color);
			}
			// Front towards +X: with Y1 below Y0, (B - A) ^ (C - A) points along +X.
			Mesh->Indices.Append({Base, Base + 2, Base + 1, Base, Base + 3, Base + 2});
		}
		++Column;
		if (Mesh->Positions.Num() > FRenderMeshData::MaxVertices - 4096)
		{
			break; // very long text: drawn as far as it fits
		}
	}
	if (Mesh->GetNumTriangles() == 0)
	{
		return nullptr;
	}
	return Mesh;
}

FPrimitiveSceneProxy* UTextRenderComponent::CreateSceneProxy()
{
	TSharedPtr<const FRenderMeshData> Mesh = BuildTextMesh();
	if (!Mesh.IsValid())
	{
		return nullptr;
	}
	FPrimitiveSceneProxy* Proxy = new FPrimitiveSceneProxy(this);
	Proxy->SetMeshData(Mesh);
	Proxy->SetMaterials({TextMaterial.Get()});
	return Proxy;
}
