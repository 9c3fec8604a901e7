// A feature controller for the portal controller's tests: records the hooks it is driven by and
// claims the general-channel actions it is told to.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalSubController.h"
#include "PortalRecordingSubController.generated.h"

UCLASS()
class UPortalRecordingSubController : public UVornicNewPortalSubController
{
	GENERATED_BODY()

public:
	bool HandleSettingChanged(const FString& Name, const FString& Payload) override
	{
		Calls.Add(TEXT("Setting:") + Name + TEXT("=") + Payload);
		return Claimed.Contains(Name);
	}
	void BindRoot(UVornicNewPortalDesktopRoot* Root) override { (void)Root; Calls.Add(TEXT("BindRoot")); }
	void ApplySessionToRoot() override { Calls.Add(TEXT("ApplySessionToRoot")); }
	void RefreshLibrary() override { Calls.Add(TEXT("RefreshLibrary")); }
	void ImportDroppedFiles(const TArray<FString>& Paths) override { Calls.Add(TEXT("Import:") + FString::Join(Paths, TEXT(","))); }
	TSharedPtr<FVRPackageMetaData> FindPackage(const FString& Guid) override
	{
		Calls.Add(TEXT("FindPackage:") + Guid);
		return Package;
	}
	FString SelectedVersionGuid(const FString& PackageGuid) const override
	{
		Calls.Add(TEXT("SelectedVersion:") + PackageGuid);
		return FString();
	}

	int32 Count(const FString& Call) const
	{
		int32 N = 0;
		for (const FString& Entry : Calls)
		{
			N += Entry == Call ? 1 : 0;
		}
		return N;
	}

	mutable TArray<FString> Calls;
	// What FindPackage answers.
	TSharedPtr<FVRPackageMetaData> Package;
	TSet<FString> Claimed;
};
