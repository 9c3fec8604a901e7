// Enumerations of library content shared by the settings database, the package records and the
// web-service client.
#pragma once

#include "CoreMinimal.h"
#include "VornicCoreEnums.generated.h"

// Library category of a content row; stored as text in the settings database.
UENUM(BlueprintType)
enum class EModelCategory : uint8
{
	eUSER = 0,
	eSHARED = 1,
	eSHARED_STORE = 2,
	eVORNIC_MODELS = 3,
	eVORNIC_DEMO = 4,
	eSTORE = 5,
	ePURCHASED = 6,
	// No category; a lookup with it matches any category.
	eNONE = 7,
};

// Kind bits of a library item.
UENUM(BlueprintType)
enum class EVRModelTypes : uint8
{
	e_NONE = 0,
	e_Catalog = 1,
	e_Package = 2,
	e_LESSON = 4,
	e_COURSE = 8,
};

// Status bits of a library item.
UENUM(BlueprintType)
enum class EModelStatus : uint8
{
	eNONE = 0,
	eSAVED = 1,
	eCLOUD = 2,
};

// Platform bits of a store item.
UENUM(BlueprintType)
enum class EVRModelPlatformTypes : uint8
{
	e_NONE = 0,
	eDesktop = 1,
	eVR = 2,
	eSTANDALONEVR = 4,
	eMOBILE = 8,
	eHANDS = 16,
};

// Kind filter of the package listing.
UENUM(BlueprintType)
enum class ESearchType : uint8
{
	eExactCatalog = 0,
	eExactPackage = 1,
	eCourse = 2,
	eLesson = 3,
	eCatalog = 4,
	ePackage = 5,
	eAll = 6,
};

// Order of the package and catalog listings (packages always come first).
UENUM(BlueprintType)
enum class EOrderType : uint8
{
	eTitleAscending = 0,
	eTitleDescending = 1,
	eDateAscending = 2,
	eDateDescending = 3,
};

// The text stored for a category ("None" for eNONE and any value above it).
VORNICCORE_API FString CategoryToString(EModelCategory Category);
// The category of a stored text, ignoring case; any other text gives eNONE.
VORNICCORE_API EModelCategory StringToCategory(const FString& Text);
