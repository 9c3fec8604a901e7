/*
 * Turns font files from the package's resources into runtime UFont objects and applies one of them
 * to the scene's text. A request passes through LoadNewDynamicFont, which checks the name and the
 * file's bytes, fills a duplicate of a template font with the new face and files it under its
 * name. SetSceneTextFont_Internal then hands the cached font to the variable writers and quiz
 * nodes, while GetOrLoadFont returns it to a caller. The name is the cache key, so a font is read
 * from disk once per manager.
 */
#include "Managers/VornicFontManager.h"

#include "Data/VornicData.h"
#include "Engine/Font.h"
#include "Engine/FontFace.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "DEZ/Quiz/VornicQuizNode.h"
#include "SceneNodes/VornicVariableWriterNode.h"
#include "System/VornicLocalPackage.h"
#include "System/VornicViewerGameState.h"
#include "Tools/VornicResourcesUtils.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <ft2build.h>
#include FT_FREETYPE_H

DEFINE_LOG_CATEGORY_STATIC(LogVornicFontManager, Log, All);

namespace
{
	constexpr const TCHAR* DynamicFontPath = TEXT("/Game/VornicGUI/Fonts/DynamicFont");

	// A font file FreeType opens as a face with glyphs (TrueType, OpenType, collections).
	bool IsFontFile(const TArray<uint8>& Bytes)
	{
		if (Bytes.IsEmpty())
		{
			return false;
		}
		FT_Library Library = nullptr;
		if (FT_Init_FreeType(&Library) != 0)
		{
			return false;
		}
		FT_Face Face = nullptr;
		// The memory face reads straight from Bytes without copying them, so the array must
		// outlive the face. Index 0 opens the first face, which for a collection means its other
		// faces are not examined.
		bool bFont = FT_New_Memory_Face(Library, Bytes.GetData(), static_cast<FT_Long>(Bytes.Num()), 0, &Face) == 0;
		if (bFont)
		{
			bFont = Face->num_glyphs > 0;
			// The face belongs to the library, so it is released first and the library after it.
			FT_Done_Face(Face);
		}
		FT_Done_FreeType(Library);
		return bFont;
	}
}

AVornicFontManager::AVornicFontManager()
{
	PrimaryActorTick.bCanEverTick = false;
	// The game state's replicated reference to it must resolve on clients.
	bReplicates = true;
	bAlwaysRelevant = true;
	// The class default object is built while classes are being set up and serves no scene, so it
	// does not load the template asset.
	if (!HasAnyFlags(RF_ClassDefaultObject))
	{
		DynamicFont = LoadObject<UFont>(nullptr, DynamicFontPath);
	}
}

void AVornicFontManager::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	if (DynamicFont)
	{
		DynamicFont->CompositeFont.DefaultTypeface.Fonts.Empty();
	}
	DynamicFontFace = nullptr;
	SceneTextFont = nullptr;
	bSceneTextFontSet = false;
}

void AVornicFontManager::SetSceneTextFont_Implementation(const FString& FileName)
{
	SetSceneTextFont_Internal(FileName);
}

void AVornicFontManager::SetSceneTextFont_Internal(FString FileName)
{
	// The flag is raised before loading, so it records that a scene font was asked for, even if
	// the load then fails and SceneTextFont keeps its earlier value.
	bSceneTextFontSet = true;
	if (!LoadNewDynamicFont(FileName))
	{
		return;
	}
	UFont* Font = LoadedFontsByName.FindRef(FileName);
	SceneTextFont = Font;
	UWorld* World = GetWorld();
	const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (const UVornicData* Data = State ? State->GetVornicData() : nullptr)
	{
		for (const TPair<uint32, AVornicVariableWriterNode*>& Writer : Data->GetAllVariableWriters())
		{
			if (IsValid(Writer.Value))
			{
				Writer.Value->SetInnerTextFont(Font);
			}
		}
	}
	for (TActorIterator<AVornicQuizNode> It(World); It; ++It)
	{
		It->SetFont(Font);
	}
}

bool AVornicFontManager::LoadNewDynamicFont(FString FontName)
{
	if (!DynamicFont || FontName.IsEmpty())
	{
		return false;
	}
	// FString map keys compare without regard to case, so "Title.ttf" and "title.ttf" share one
	// entry, and the second request returns here without touching the disk.
	if (LoadedFontsByName.Contains(FontName))
	{
		return true;
	}
	// A font is a file of the package's resources named plainly, never a path.
	if (!VornicLocalPackage::IsPlainName(FontName))
	{
		UE_LOG(LogVornicFontManager, Warning, TEXT("Font refused: \"%s\" is not a plain file name"), *FontName);
		return false;
	}
	UWorld* World = GetWorld();
	AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (!State || !State->GetResourcesUtils())
	{
		return false;
	}
	const FString Path = AVornicResourcesUtils::GetResourcePath(FontName);
	// The scene's fonts are this manager's (their faces the fonts'): they go with the scene.
	UFont* Font = DuplicateObject<UFont>(DynamicFont, this);
	if (!Font)
	{
		return false;
	}
	// The duplicate brings the template's typeface entries with it; they are dropped so that the
	// entry added below is the sole default face.
	Font->CompositeFont.DefaultTypeface.Fonts.Empty();
	DynamicFontFace = NewObject<UFontFace>(Font);
	TArray<uint8> Bytes;
	// The order matters: the path is checked before reading, and the bytes are examined only after
	// a successful read. On failure the duplicate is discarded before it reaches either
	// collection, so a later call with the same name tries again.
	if (Path.IsEmpty() || !FFileHelper::LoadFileToArray(Bytes, *Path) || !IsFontFile(Bytes))
	{
		UE_LOG(LogVornicFontManager, Warning, TEXT("Font \"%s\" is missing or not a font file"), *FontName);
		Font->MarkAsGarbage();
		return false;
	}
	DynamicFontFace->SourceFilename = Path;
	// Bytes is moved into the face and must not be used after this line.
	DynamicFontFace->SetFontFaceData(MoveTemp(Bytes));
	Font->FontCacheType = EFontCacheType::Runtime;
	Font->LegacyFontSize = 40;
	// The entry is named after the file without its extension: "Title.ttf" gives "Title". The
	// cache below still uses the full file name.
	Font->CompositeFont.DefaultTypeface.Fonts.Add(FTypefaceEntry(FName(*FPaths::GetBaseFilename(FontName)), FFontData(DynamicFontFace, 0)));
	LoadedFonts.Add(Font);
	LoadedFontsByName.Add(FontName, Font);
	return true;
}

// Gives null when the font cannot be loaded; a successful load guarantees the entry under this
// name, whether it is new or from an earlier call.
UFont* AVornicFontManager::GetOrLoadFont(const FString& FontName)
{
	return LoadNewDynamicFont(FontName) ? LoadedFontsByName.FindRef(FontName) : nullptr;
}
