// Plain records that carry a library package between the content manager, the package game manager
// and the game state: the start command of a saved package and a package opened from a link.
#pragma once

#include "CoreMinimal.h"
#include "Templates/SharedPointer.h"

class UWorld;
struct FVRPackageMetaData;

// A package opened from a browser link. The constructor takes the first nine texts in order;
// LaunchUrl is set afterwards.
struct VORNICRIZIZIRI_API FExternalModelData
{
	FExternalModelData() = default;
	FExternalModelData(FString InIsTCAPI, FString InPackage, FString InEndpoint, FString InAuth, FString InActor, FString InRegistration,
		FString InContext, FString InPackageGuid, FString InLessonGuid)
		: IsTCAPI(MoveTemp(InIsTCAPI)), Package(MoveTemp(InPackage)), Endpoint(MoveTemp(InEndpoint)), Auth(MoveTemp(InAuth)), Actor(MoveTemp(InActor)),
		  Registration(MoveTemp(InRegistration)), Context(MoveTemp(InContext)), PackageGuid(MoveTemp(InPackageGuid)), LessonGuid(MoveTemp(InLessonGuid))
	{
	}

	// "true" when the link asks for learning records; the game state acts on that exact text only.
	FString IsTCAPI;
	// The package to open: a local path or a link.
	FString Package;
	FString Endpoint;
	FString Auth;
	FString Actor;
	FString Registration;
	FString Context;
	FString PackageGuid;
	FString LessonGuid;
	// The whole link, from which the learning-system launch values are read.
	FString LaunchUrl;
};

// The start of a saved library package, handed to the package game manager for one run.
struct VORNICRIZIZIRI_API FStartSavedModelCommand
{
	// The package (or version) whose folder under DATA/Packages is started.
	FString PackageGuid;
	// The lesson that, with the item's GUID, finds its library record; may be empty.
	FString LessonGuid;
	// The first two words of the launch options.
	FString LaunchOption1;
	FString LaunchOption2;
	// "vrsim", "360sim", ...; empty: decided from the package.
	FString ResourceType;
	bool bIsVersion = false;
	// Not owned; a command without a live world is refused.
	UWorld* World = nullptr;
	FString VCLocale;
	FString WrittenLocale;
	// Set by the package game manager when it asks for a language choice.
	TSharedPtr<FVRPackageMetaData> MetaData;
	// Why the start did not happen (see EStartSavedModelResult); 0 when sent.
	int32 Result = 0;
};

// The reasons a saved package does not start.
namespace EStartSavedModelResult
{
	inline constexpr int32 NoWorld = 1;
	inline constexpr int32 ChooseResource = 3;
	inline constexpr int32 MetaDataUnreadable = 4;
	inline constexpr int32 ChooseLanguages = 5;
	inline constexpr int32 LoginRequired = 6;
	inline constexpr int32 SceneMissing = 7;
	// A locale that is not a plain tag (letters, digits, "_" and "-"): it would change the launch line.
	inline constexpr int32 BadLocale = 8;
}

// The outcome of adding a package file to the library.
struct VORNICRIZIZIRI_API FAddContentFromVRPackageResult
{
	FAddContentFromVRPackageResult() = default;
	FAddContentFromVRPackageResult(bool bInSuccess, FString InErrorTitle, FString InErrorMessage)
		: bSuccess(bInSuccess), ErrorTitle(MoveTemp(InErrorTitle)), ErrorMessage(MoveTemp(InErrorMessage))
	{
	}

	bool bSuccess = false;
	// Localisation keys (or a plain text) of the message box; empty on success.
	FString ErrorTitle;
	FString ErrorMessage;
};
