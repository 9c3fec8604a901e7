#include "Data/Vornic360ImageData.h"

#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

UVornic360ImageData* UVornic360ImageData::Create(UObject* Outer, const FString& ImagePath, const FString& MaskPath)
{
	UVornic360ImageData* Data = NewObject<UVornic360ImageData>(Outer ? Outer : GetTransientPackage(), TEXT("360ImageData"));
	Data->ImagePath = ImagePath;
	Data->MaskPath = MaskPath;
	return Data;
}
