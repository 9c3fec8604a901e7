// A font family as the text layout uses it: named typefaces ("Regular", "Bold", ...), each naming a
// font file or a font face object that holds the file's bytes.
#pragma once

#include "CoreMinimal.h"
#include "UObject/ObjectPtr.h"
#include "CompositeFont.generated.h"

class UObject;

UENUM()
enum class EFontHinting : uint8
{
	Default,
	Auto,
	AutoLight,
	Monochrome,
	None,
};

UENUM()
enum class EFontLoadingPolicy : uint8
{
	LazyLoad,
	Stream,
	Inline,
};

// One font: a file, or a font face object (IFontFaceInterface), and the face index inside it.
USTRUCT(BlueprintType)
struct SLATE_API FFontData
{
	GENERATED_BODY()

	FFontData() = default;
	explicit FFontData(FString InFontFilename, int32 InSubFaceIndex = 0) : FontFilename(MoveTemp(InFontFilename)), SubFaceIndex(InSubFaceIndex) {}
	explicit FFontData(const UObject* InFontFaceAsset, int32 InSubFaceIndex = 0);

	bool HasFont() const { return !FontFilename.IsEmpty() || FontFaceAsset.Get() != nullptr; }
	const FString& GetFontFilename() const { return FontFilename; }
	const UObject* GetFontFaceAsset() const { return FontFaceAsset.Get(); }
	int32 GetSubFaceIndex() const { return SubFaceIndex; }
	void SetSubFaceIndex(int32 InIndex) { SubFaceIndex = InIndex; }
	bool operator==(const FFontData& Other) const
	{
		return FontFilename == Other.FontFilename && FontFaceAsset.Get() == Other.FontFaceAsset.Get() && SubFaceIndex == Other.SubFaceIndex;
	}

private:
	UPROPERTY()
	FString FontFilename;
	UPROPERTY()
	TObjectPtr<UObject> FontFaceAsset;
	UPROPERTY()
	int32 SubFaceIndex = 0;
};

USTRUCT(BlueprintType)
struct SLATE_API FTypefaceEntry
{
	GENERATED_BODY()

	FTypefaceEntry() = default;
	FTypefaceEntry(const FName& InName, const FFontData& InFont) : Name(InName), Font(InFont) {}

	UPROPERTY(EditAnywhere)
	FName Name;
	UPROPERTY(EditAnywhere)
	FFontData Font;
};

USTRUCT(BlueprintType)
struct SLATE_API FTypeface
{
	GENERATED_BODY()

	FTypeface() = default;
	FTypeface(const FName& InName, const FString& InFilename)
	{
		AppendFont(InName, InFilename);
	}
	FTypeface& AppendFont(const FName& InName, const FString& InFilename)
	{
		Fonts.Add(FTypefaceEntry(InName, FFontData(InFilename)));
		return *this;
	}

	UPROPERTY(EditAnywhere)
	TArray<FTypefaceEntry> Fonts;
};

USTRUCT(BlueprintType)
struct SLATE_API FCompositeFont
{
	GENERATED_BODY()

	FCompositeFont() = default;
	FCompositeFont(const FName& InTypefaceName, const FString& InFilename) : DefaultTypeface(InTypefaceName, InFilename) {}

	// The entry named TypefaceName, else the first entry; null when the typeface has none.
	const FTypefaceEntry* FindTypeface(const FName& TypefaceName) const;

	UPROPERTY(EditAnywhere)
	FTypeface DefaultTypeface;
	// Typefaces tried for characters the default one does not have, in order.
	UPROPERTY(EditAnywhere)
	TArray<FTypeface> FallbackTypefaces;
};
