// Records of the VR package manager: the package JSON's own data, the cache entry a package request
// reports, the keep-newest rule and the metadata of an enterprise package.
#pragma once

#include "CoreMinimal.h"
#include "Math/Box.h"
#include "Package/VRPackageMetaData.h"
#include "Templates/SharedPointer.h"

// What a package's JSON metadata file holds beyond the library record.
struct VORNICCORE_API FVRPackageJsonData
{
	FString Version;
	// A store package that needs a signed-in user.
	bool IsVRStore = false;
	TArray<FString> ResourcesID;
	// Voice-command languages and written languages: locale tag to language name.
	TMap<FString, FString> Languages;
	TMap<FString, FString> TranslationLanguages;
	// "MetaData"."BoundingBox" in document units; invalid when the package has none.
	FBox BoundingBox;
};

// Package JSON reading: the "Package" or "Catalog" object ("GUID" or "ID", "Title", "ImageID",
// "Publisher", "Description", "Version", "_Date", "IsVRStore", "Tags", "ResourcesID"), the top-level
// "Resources" array keyed by each resource's "Type" ("vrzim" read as "vrsim"), "MetaData" and the
// languages text ("Languages" and "TranslationLanguages" arrays of "tag"/"name"). False when the JSON
// text is not such an object; a languages text that does not parse is ignored.
VORNICCORE_API bool DeserializeVRPackageMetaData(FVRPackageMetaData& OutMeta, FVRPackageJsonData* OutJson, const FString& JsonText,
	FString LanguagesText);

// Metadata of an enterprise package: the downloaded file and the key text of the stored key that
// opened it (empty when none did).
struct VORNICCORE_API FEnterpriseVRPackageMetaData : public FVRPackageMetaData
{
	FString LocalPath;
	FString Key;
	int32 GetType() const override { return 1; }
};

// The kind of a metadata record: 1 for an enterprise package, 0 otherwise.
VORNICCORE_API int32 GetVRPackageMetaDataType(const FVRPackageMetaData& Meta);

// A request's cache entry.
struct VORNICCORE_API FVRPackageCache
{
	// The scene file's base name, the unpacked package folder and the scene file's extension.
	FString SceneName;
	FString PackageDir;
	FString SceneExtension;
	TSharedPtr<FVRPackageMetaData> MetaData;
	FVRPackageJsonData Json;
	// Received and total size in kibibytes (total 0 while unknown).
	int64 ReceivedKB = 0;
	int64 TotalKB = 0;
	// The package file the entry was opened from (the downloaded file for a download).
	FString PackagePath;
	FString Url;
};

// A keep-newest rule: a local package that a download may replace. Empty: no rule.
struct VORNICCORE_API FVRPackageKeepNewest
{
	static FVRPackageKeepNewest LocalPackage(const FString& Path)
	{
		FVRPackageKeepNewest Rule;
		Rule.LocalPath = Path;
		return Rule;
	}
	bool IsEmpty() const { return LocalPath.IsEmpty(); }

	FString LocalPath;
};

// One resource of the package JSON that SerializeVRPackageJson writes.
struct VORNICCORE_API FPackageResource
{
	FString Guid;
	FString Link;
	FString Type;
	FString Version;
};

// The description that SerializeVRPackageJson writes as the "Package" object.
struct VORNICCORE_API FPackageData
{
	FString Title;
	FString Guid;
	FString Description;
	FString Publisher;
	FString Date;
	FString ImageId;
	FString Version;
	TArray<FString> Tags;
	int32 Downloads = 0;
	int32 Likes = 0;
	bool IsVRStore = false;
	TArray<FString> ResourcesId;
	TArray<FPackageResource> Resources;
};
