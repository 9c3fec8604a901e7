// The objects that fonts are made of: a font provider (a font asset) gives its composite font, a
// font face gives the bytes (or the file) of one font.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Interface.h"
#include "FontProviderInterface.generated.h"

struct FCompositeFont;

UINTERFACE(MinimalAPI)
class UFontProviderInterface : public UInterface
{
	GENERATED_BODY()
};

class SLATE_API IFontProviderInterface
{
	GENERATED_BODY()
public:
	virtual const FCompositeFont* GetCompositeFont() const = 0;
};

UINTERFACE(MinimalAPI)
class UFontFaceInterface : public UInterface
{
	GENERATED_BODY()
};

class SLATE_API IFontFaceInterface
{
	GENERATED_BODY()
public:
	// The file the face came from (may be empty).
	virtual FString GetFontFilename() const = 0;
	// The font file's bytes when the face holds them (empty when it only names a file).
	virtual const TArray<uint8>& GetFontFaceData() const = 0;
	// Changes each time the data changes, so caches reload the face.
	virtual uint32 GetFontFaceRevision() const { return 0; }
};
