// UFontFace: one font file (a face of a family), named by path in the content folder (type
// FontFace, File = a font file's name in the system font folders, e.g. "DejaVuSans.ttf" from
// fonts-dejavu-core or "NotoSansArabic-Regular.ttf" from fonts-noto-core). The text layout reads the
// file when it first draws with the face.
#pragma once

#include "CoreMinimal.h"
#include "Fonts/FontProviderInterface.h"
#include "UObject/Object.h"
#include "FontFace.generated.h"

UCLASS(BlueprintType)
class ENGINE_API UFontFace : public UObject, public IFontFaceInterface
{
	GENERATED_BODY()
public:
	FString GetFontFilename() const override { return SourceFilename; }
	const TArray<uint8>& GetFontFaceData() const override { return FontFaceData; }
	uint32 GetFontFaceRevision() const override { return Revision; }
	// The font file's bytes (held in memory; texts drawn with the face use them from then on).
	void SetFontFaceData(TArray<uint8> InData)
	{
		FontFaceData = MoveTemp(InData);
		++Revision;
	}

	// The font file (an absolute path once loaded).
	UPROPERTY()
	FString SourceFilename;

private:
	// Empty: the file is read by name.
	TArray<uint8> FontFaceData;
	uint32 Revision = 0;
};
