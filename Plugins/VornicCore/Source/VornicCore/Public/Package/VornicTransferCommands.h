// The records through which callers hand one object-store transfer to the package manager or the image
// transfer manager. They are shared (TSharedPtr) and stay alive through the managers' callbacks until the
// transfer ends. Granted credentials are kept only in memory and never logged.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Templates/SharedPointer.h"

struct FVRPackageMetaData;

// One package transfer (upload or download).
struct FProcessModelCommand
{
	// The package transferred; its GUID names the object; handed to OnSuccess.
	TSharedPtr<FVRPackageMetaData> PackageMetaData;
	// A stored version: the object is named by VersionGuid instead of the package GUID.
	bool bIsVersion = false;
	// Upload of an avatar package (file type "avatar" instead of "vrpackage").
	bool bIsAvatar = false;
	FString AvatarType;
	FString VersionGuid;
	// Size of the file to upload, in bytes (archives may pass 2 GiB).
	int64 FileSize = 0;
	// Filled by the package manager from the web service's grant.
	FString AccessKeyId;
	FString SecretAccessKey;
	FString Region;
	FString BucketName;
	// Upload: the local file to send. Download: the object key (filled by the package manager).
	FString SourcePath;
	// Upload: the object key (filled by the package manager). Download: the local file to write.
	FString TargetPath;
	// Download: OnSuccess runs as soon as the file has arrived; the archive is not unpacked.
	bool bDownloadOnly = false;
	TDelegate<void(int32)> OnProgress;
	TDelegate<void(const FString&)> OnError;
	TDelegate<void(TSharedPtr<FVRPackageMetaData>)> OnSuccess;
};

// One thumbnail upload.
struct FProcessThumbnailCommand
{
	int64 FileSize = 0;
	// The image identifier; handed to OnSuccess.
	FString ThumbGuid;
	// Filled by the image transfer manager from the web service's grant.
	FString AccessKeyId;
	FString SecretAccessKey;
	FString Region;
	FString BucketName;
	FString FilePath;
	FString ObjectKey;
	TDelegate<void(int32)> OnProgress;
	TDelegate<void(const FString&)> OnError;
	TDelegate<void(FString)> OnSuccess;
};

// One speech-recognition model download for a locale tag ("en-US").
struct FProcessVoiceModelCommand
{
	FString LanguageCode;
	TDelegate<void(int32)> OnProgress;
	TDelegate<void(const FString&)> OnError;
	TDelegate<void(const FString&)> OnSuccess;
};
