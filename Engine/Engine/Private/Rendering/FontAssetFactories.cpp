// Content descriptions of fonts and font faces (see Engine/Font.h and Engine/FontFace.h).
#include "Engine/ContentRegistry.h"
#include "Engine/Font.h"
#include "Engine/FontFace.h"
#include "Misc/Paths.h"
#include "Styling/CoreStyle.h"
#include "Templates/Casts.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogFontAssets, Log, All);

namespace
{
	// A font file's name in the system font folders: a plain name only (no folder, no ".."), found
	// there; empty (one log line) otherwise.
	FString FindFontFile(const FString& AssetPath, const FString& Name)
	{
		if (Name.IsEmpty() || Name.Contains(TEXT("/")) || Name.Contains(TEXT("\\")) || Name.Contains(TEXT("..")))
		{
			UE_LOG(LogFontAssets, Warning, TEXT("%s: \"%s\" is not the name of a font file"), *AssetPath, *Name);
			// An empty string is the only failure signal. Callers test for it and need not log the
			// reason again.
			return FString();
		}
		const FString Found = FCoreStyle::FindSystemFont(Name);
		if (Found.IsEmpty())
		{
			UE_LOG(LogFontAssets, Warning, TEXT("%s: the font file %s is in none of the system font folders"), *AssetPath, *Name);
		}
		return Found;
	}

	// Resolves the file before creating anything, so a description with a bad file name leaves no
	// package or object behind.
	UObject* MakeFontFace(const FContentAssetDescription& Description)
	{
		const FString File = FindFontFile(Description.Path, Description.Root.Get(TEXT("File")));
		if (File.IsEmpty())
		{
			return nullptr;
		}
		// The object takes the last part of the path as its name: /Game/Fonts/Title gives an
		// object Title in the package /Game/Fonts/Title.
		UFontFace* Face = NewObject<UFontFace>(CreatePackage(*Description.Path), FName(*FPaths::GetBaseFilename(Description.Path)));
		Face->SourceFilename = File;
		return Face;
	}

	// A typeface entry from a section: a face asset or a font file; false when it has neither.
	bool MakeTypefaceEntry(const FContentAssetDescription& Description, const FContentSection& Section, FTypefaceEntry& Out)
	{
		// Set before the font is looked up because the warning below prints it. A section without
		// a name becomes Regular.
		Out.Name = FName(*Section.Get(TEXT("Name"), TEXT("Regular")));
		const FString FacePath = Section.Get(TEXT("Face"));
		if (!FacePath.IsEmpty())
		{
			// Loads the face through the registry, so a font can pull in a face asset while it is
			// itself being made. A face that fails to load is an error even if the section also
			// names a file; File is read only when Face is empty.
			if (UFontFace* Face = Cast<UFontFace>(FContentRegistry::Get().LoadAsset(FacePath)))
			{
				Out.Font = FFontData(Face);
				return true;
			}
			UE_LOG(LogFontAssets, Warning, TEXT("%s: typeface %s names %s, which is no font face"), *Description.Path, *Out.Name.ToString(), *FacePath);
			return false;
		}
		const FString File = FindFontFile(Description.Path, Section.Get(TEXT("File")));
		if (File.IsEmpty())
		{
			return false;
		}
		Out.Font = FFontData(File);
		return true;
	}

	// Builds the font from its sections and skips the unusable ones, so one bad entry does not
	// cost the whole font.
	UObject* MakeFont(const FContentAssetDescription& Description)
	{
		UFont* Font = NewObject<UFont>(CreatePackage(*Description.Path), FName(*FPaths::GetBaseFilename(Description.Path)));
		for (const FContentSection* Section : Description.GetSections(TEXT("Typeface")))
		{
			FTypefaceEntry Entry;
			if (MakeTypefaceEntry(Description, *Section, Entry))
			{
				// All Typeface sections share the one default typeface, as its differently named
				// entries.
				Font->CompositeFont.DefaultTypeface.Fonts.Add(Entry);
			}
		}
		for (const FContentSection* Section : Description.GetSections(TEXT("Fallback")))
		{
			FTypefaceEntry Entry;
			if (MakeTypefaceEntry(Description, *Section, Entry))
			{
				// Each usable Fallback section gets a fallback typeface of its own holding a
				// single entry, so their order in the description is kept.
				Font->CompositeFont.FallbackTypefaces.AddDefaulted_GetRef().Fonts.Add(Entry);
			}
		}
		// Fallbacks alone do not make a font. The object already exists in its package by now, so
		// it is marked as garbage before null is returned.
		if (Font->CompositeFont.DefaultTypeface.Fonts.Num() == 0)
		{
			UE_LOG(LogFontAssets, Warning, TEXT("%s: a font without a usable typeface"), *Description.Path);
			Font->MarkAsGarbage();
			return nullptr;
		}
		return Font;
	}

	// The constructor does the work: the global below runs it during static initialization, which
	// makes both factories known without an explicit call.
	struct FRegisterFontFactories
	{
		FRegisterFontFactories()
		{
			FContentRegistry::Get().RegisterAssetFactory(TEXT("FontFace"), &MakeFontFace);
			FContentRegistry::Get().RegisterAssetFactory(TEXT("Font"), &MakeFont);
		}
	};
	FRegisterFontFactories GRegisterFontFactories;
}
