// Records of library items shared by the package manager, the settings database and the
// web-service client.
#pragma once

#include "CoreMinimal.h"
#include "Math/Box.h"
#include "Misc/DateTime.h"
#include "Templates/SharedPointer.h"
#include "VornicCoreEnums.h"

// One resource of a package; the key of FVRPackageMetaData::Resources is the resource kind.
struct VORNICCORE_API FVRPackageResourcesData
{
	FString Id;
	FString Link;
	FString Version;
};

// Metadata of a package or catalog item. Every text starts empty, every flag false, every number 0
// and ExpirationDate at the earliest representable time.
struct VORNICCORE_API FVRPackageMetaData
{
	virtual ~FVRPackageMetaData() = default;

	// Bits of EVRModelTypes.
	int32 ModelType = 0;
	// Bits of EModelStatus.
	int32 Status = 0;
	// Bits of EVRModelPlatformTypes.
	int32 PlatformType = 0;
	EModelCategory Category = EModelCategory::eUSER;
	FString Guid;
	FString LessonGuid;
	FString Title;
	FString ImageID;
	FString Publisher;
	FString Description;
	FString Date;
	FString ResourceUpdatedDate;
	FString SharedFromName;
	FString SharedFromGuid;
	TArray<FString> Tags;
	TMap<FString, FVRPackageResourcesData> Resources;
	bool bShowMain = false;
	bool bIsDonated = false;
	bool bHasVersion = false;
	bool bHasPermission = false;
	bool bIsResharable = false;
	FString OrgId;
	FString VideoUrl;
	FString StoreUrl;
	FDateTime ExpirationDate = FDateTime::MinValue();
	bool bCloudOfflineEnabled = false;
	bool bIsOffline = false;
	// Values of the package JSON itself.
	FString Version;
	// A store package that needs a signed-in user.
	bool IsVRStore = false;
	TArray<FString> ResourcesID;
	// Voice-command languages and written languages: locale tag to language name.
	TMap<FString, FString> Languages;
	TMap<FString, FString> TranslationLanguages;
	// "MetaData"."BoundingBox" in document units; invalid when the package has none.
	FBox BoundingBox = FBox(ForceInit);

	// Fills the record from a package JSON text and a languages text (may be empty); false when the
	// JSON text is not a package or catalog object.
	bool Deserialize(const FString& JsonText, FString LanguagesText);
	// The record's kind: 0 for a plain package, 1 for an enterprise package.
	virtual int32 GetType() const { return 0; }

	FString GetMetaGuid() const { return Guid; }
	// The package's kind text: empty without resources, the only key with one, else the one of
	// "vrsim", "vr360" and "360sim" present when exactly one of them is, else "SM".
	FString GetMetaType() const;
};

// One version of a library item.
struct VORNICCORE_API FVersionInfo
{
	FString Guid;
	FString EditorName;
	FString ItemGuid;
	FString Url;
	// True once the version's package has been downloaded onto this device.
	bool bIsSaved = false;
};
