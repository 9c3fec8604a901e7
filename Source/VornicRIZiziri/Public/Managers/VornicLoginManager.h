// The local user's sign-in state and the key login that a launch can ask for.
#pragma once

#include "CoreMinimal.h"
#include "Misc/Optional.h"
#include "Rest/UserInfo.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "VornicLoginManager.generated.h"

// The user's active organisation.
struct FVornicActiveOrganization
{
	int32 OrganizationId = 0;
	FString Name;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicLoginManager : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	bool IsLoggedIn() const { return bLoggedIn; }
	TOptional<FVornicActiveOrganization> GetActiveDataOrganization() const { return ActiveOrganization; }
	// The login key the launch named (empty when none); the login flow signs in with it.
	const FString& GetPendingKeyLogin() const { return PendingKeyLogin; }

	// The signed-in user's record (empty texts when none).
	const FString& GetUserEmail() const { return UserEmail; }
	const FString& GetUserDisplayName() const { return UserDisplayName; }
	// Records a sign-in (or its end) with the user's e-mail address, display name and organisation.
	void SetSignedInUser(bool bInLoggedIn, const FString& Email, const FString& DisplayName,
		TOptional<FVornicActiveOrganization> Organization, const FString& UserGuid = FString());
	FString UserEmail;
	FString UserDisplayName;
	// The signed-in user's record (name and e-mail address); null while nobody is signed in.
	TSharedPtr<FUserInfo> GetUserInfo() const { return UserInfo; }
	// The dynamic-attributes service of the signed-in user: its address and access token (empty
	// until the sign-in flow has fetched them).
	FString DynamicAttributesUrl;
	FString DynamicAttributesToken;
	// Every sign-in and sign-out, with whether a user is signed in now.
	TMulticastDelegate<void(bool)> OnVornicLogin;

private:
	void OnPostStartGameInstance();
	void OnPreAppEnteredForeground();
	void OnAppEnterBackground();

	bool bLoggedIn = false;
	TOptional<FVornicActiveOrganization> ActiveOrganization;
	FString PendingKeyLogin;
	TSharedPtr<FUserInfo> UserInfo;
};
