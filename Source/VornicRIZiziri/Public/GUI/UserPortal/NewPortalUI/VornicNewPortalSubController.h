// The base of the portal's feature controllers (auth, library, launch, people, collaboration,
// settings, account, updates, tour): their owning portal controller, access to the root and the
// services, error messages on the portal, and the hooks the portal controller drives them by.
// Every hook does nothing in the base; a feature controller overrides the ones it answers.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "UObject/Object.h"
#include "VornicNewPortalSubController.generated.h"

class UGameInstance;
class UVornicData;
class UVornicLoginManager;
class UVornicNewPortalController;
class UVornicNewPortalDesktopRoot;
struct FOrgData;
struct FVRPackageMetaData;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalSubController : public UObject
{
	GENERATED_BODY()

public:
	virtual void Shutdown() {}
	virtual void BindRoot(UVornicNewPortalDesktopRoot* Root) { (void)Root; }
	// True when the action was consumed; later sub-controllers and the controller then never see it.
	virtual bool HandleSettingChanged(const FString& Name, const FString& Payload)
	{
		(void)Name;
		(void)Payload;
		return false;
	}
	virtual void OnInit() {}

	// --- Data pushes of every ShowPortal, in the controller's order ---
	virtual void ApplySessionToRoot() {}
	virtual void ApplyContactsToRoot() {}
	virtual void ApplyNotificationsToRoot() {}
	virtual void ApplyGeneralSettingsToRoot() {}
	virtual void ApplyEnterpriseKeysToRoot() {}
	virtual void ApplyDeviceAttributesToRoot() {}
	virtual void ApplyOpenAIKeyToRoot() {}
	virtual void ApplyPairedDevicesToRoot() {}
	virtual void RefreshConversations() {}
	virtual void PushOrgTabsToRoot() {}
	virtual void RefreshLibrary() {}
	virtual void PushDataToRoot() {}
	virtual void EnsureSubscribed() {}
	virtual void OpenCollabLobbyForCurrentParty() {}
	virtual void CheckForUpdates() {}

	// --- Requests forwarded by the controller from the services ---
	virtual void ShowSignIn() {}
	virtual void ShowSignInError(const FString& Message) { (void)Message; }
	virtual void ShowOrganizationSelect(const TArray<TSharedPtr<FOrgData>>& Organizations) { (void)Organizations; }
	virtual bool EnsureSignedIn() { return true; }
	virtual void ShowInviteLogin(const FString& First, const FString& Second)
	{
		(void)First;
		(void)Second;
	}
	virtual void ShowInviteLoginError(const FString& Message) { (void)Message; }
	virtual void ShowUpdatesAndNews() {}
	virtual void ShowLaunchLanguages(const FString& PackageGuid, const FString& LaunchOptions, bool bIsVersion, const FString& LessonGuid,
		TSharedPtr<FVRPackageMetaData> MetaData)
	{
		(void)PackageGuid;
		(void)LaunchOptions;
		(void)bIsVersion;
		(void)LessonGuid;
		(void)MetaData;
	}
	virtual void ShowResourceSelect(const FString& PackageGuid, const FString& LaunchOption, bool bIsVersion, const FString& LessonGuid)
	{
		(void)PackageGuid;
		(void)LaunchOption;
		(void)bIsVersion;
		(void)LessonGuid;
	}
	virtual void ImportDroppedFiles(const TArray<FString>& Paths) { (void)Paths; }

	// --- Library look-ups the other feature controllers use ---
	// The package of a library item's GUID; null when the library does not know it.
	virtual TSharedPtr<FVRPackageMetaData> FindPackage(const FString& Guid)
	{
		(void)Guid;
		return nullptr;
	}
	// The version chosen in the library for a package; empty for the current one.
	virtual FString SelectedVersionGuid(const FString& PackageGuid) const
	{
		(void)PackageGuid;
		return FString();
	}
	virtual FVornicNewPortalItemData ConvertPackage(TSharedPtr<FVRPackageMetaData> MetaData)
	{
		(void)MetaData;
		return FVornicNewPortalItemData();
	}

	// --- Session changes ---
	// The library after a sign-out.
	virtual void HandleLoggedOut() {}

	// --- Branding changes ---
	virtual void NotifyBrandingApplied() {}
	virtual void ResetBrandingThumbnails() {}
	virtual void HandleBrandingFetchFailed(const FString& Message) { (void)Message; }

	// Stores the owner and runs OnInit.
	void Init(UVornicNewPortalController* Controller);
	UVornicNewPortalDesktopRoot* GetRoot() const;
	UGameInstance* GetGameInstance() const;
	UVornicLoginManager* GetLoginManager() const;
	UVornicData* GetVornicData() const;
	static FString LocalizedMessage(const FString& Key);
	// An error (a text key or a finished text) in the portal's information dialog.
	void ShowError(const FString& Message) const;

	UPROPERTY(Transient)
	UVornicNewPortalController* Owner = nullptr;
};
