// A feature controller for the portal controller's tests: records the hooks it is driven by and
// claims the general-channel actions it is told to.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalSubController.h"
#include "PortalRecordingSubController.generated.h"

// Stands in for a feature controller by turning the hooks it overrides into entries of Calls, in
// the order they run, so a test can read back what drove it and when. Two hooks also give answers
// the test sets beforehand: settings are claimed according to Claimed, and package lookups return
// Package. Tests either compare Calls directly or ask Count how often one exact entry occurs.
UCLASS()
class UPortalRecordingSubController : public UVornicNewPortalSubController
{
	GENERATED_BODY()

public:
	// The entry is added before the claim is decided, so refused settings are recorded too. Name
	// "UI.ViewMode" with payload "1" gives "Setting:UI.ViewMode=1".
	bool HandleSettingChanged(const FString& Name, const FString& Payload) override
	{
		Calls.Add(TEXT("Setting:") + Name + TEXT("=") + Payload);
		return Claimed.Contains(Name);
	}
	void BindRoot(UVornicNewPortalDesktopRoot* Root) override { (void)Root; Calls.Add(TEXT("BindRoot")); }
	void ApplySessionToRoot() override { Calls.Add(TEXT("ApplySessionToRoot")); }
	void ApplyContactsToRoot() override { Calls.Add(TEXT("ApplyContactsToRoot")); }
	void ApplyNotificationsToRoot() override { Calls.Add(TEXT("ApplyNotificationsToRoot")); }
	void ApplyGeneralSettingsToRoot() override { Calls.Add(TEXT("ApplyGeneralSettingsToRoot")); }
	void ApplyEnterpriseKeysToRoot() override { Calls.Add(TEXT("ApplyEnterpriseKeysToRoot")); }
	void ApplyDeviceAttributesToRoot() override { Calls.Add(TEXT("ApplyDeviceAttributesToRoot")); }
	void ApplyOpenAIKeyToRoot() override { Calls.Add(TEXT("ApplyOpenAIKeyToRoot")); }
	void ApplyPairedDevicesToRoot() override { Calls.Add(TEXT("ApplyPairedDevicesToRoot")); }
	void RefreshConversations() override { Calls.Add(TEXT("RefreshConversations")); }
	void PushOrgTabsToRoot() override { Calls.Add(TEXT("PushOrgTabsToRoot")); }
	void RefreshLibrary() override { Calls.Add(TEXT("RefreshLibrary")); }
	void PushDataToRoot() override { Calls.Add(TEXT("PushDataToRoot")); }
	void EnsureSubscribed() override { Calls.Add(TEXT("EnsureSubscribed")); }
	void OpenCollabLobbyForCurrentParty() override { Calls.Add(TEXT("OpenCollabLobbyForCurrentParty")); }
	void CheckForUpdates() override { Calls.Add(TEXT("CheckForUpdates")); }
	// The paths become one entry: "a" and "b" give "Import:a,b", and an empty array gives
	// "Import:".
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

	// Entries are compared whole, so a hook that records an argument must be asked for with it, as
	// in "FindPackage:" plus the guid.
	int32 Count(const FString& Call) const
	{
		int32 N = 0;
		for (const FString& Entry : Calls)
		{
			N += Entry == Call ? 1 : 0;
		}
		return N;
	}

	// Mutable because SelectedVersionGuid is const and still has to record its call.
	mutable TArray<FString> Calls;
	// What FindPackage answers.
	TSharedPtr<FVRPackageMetaData> Package;
	// Setting names answered with true; while it is empty no setting is claimed.
	TSet<FString> Claimed;
};
