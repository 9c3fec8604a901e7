// A document's image file (PNG, JPEG or BMP) read whole: one cap for every reader of such files.
#pragma once

#include "CoreMinimal.h"

namespace VornicImageFile
{
	// The bytes of the image file at Path when it holds 1 to MaxImageFileBytes bytes (Engine ini
	// [VornicDocuments] MaxImageFileBytes, 256 MiB); false otherwise, with OutBytes empty and
	// nothing read past the cap.
	VORNICRIZIZIRI_API bool Load(const FString& Path, TArray<uint8>& OutBytes);
}
