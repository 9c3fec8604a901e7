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
	// The dynamic-attributes service of the signed-in user: its address and access token, fetched
	// after each sign-in (empty until then, and again after a sign-out).
	FString GetDynamicAttributesServerURL() const { return DynamicAttributesServerURL; }
	FString GetDynamicAttributesServerToken() const { return DynamicAttributesToken; }
	FString DynamicAttributesServerURL;
	FString DynamicAttributesToken;
	// Every completed sign-in (true) and every failed one (false).
	TMulticastDelegate<void(bool)> OnVornicLogin;
	// A sign-out completed.
	TMulticastDelegate<void()> OnVornicLogout;
	// A sign-in again after a lost connection (its outcome), and a failed automatic sign-in.
	TMulticastDelegate<void(bool)> OnVornicReLogin;
	FSimpleMulticastDelegate OnVornicAutoLoginFailed;
	// Signed in with both the account and the chat connection.
	bool IsLoggedInLowLevel() const;
	// The signed-in user's GUID text; empty when nobody is signed in.
	FString GetUserGuid() const { return bLoggedIn ? UserId : FString(); }
	// Set when a sign-in completes with an error text (the collaboration server could not be
	// reached), cleared when one completes without; each change is told.
	bool IsCollabServerUnreachable() const { return bCollabServerUnreachable; }
	TMulticastDelegate<void(bool)> OnCollabServerUnreachableChanged;
	// A guest's sign-in for an invitation through the online identity; the login type becomes
	// "Guest" and the outcome comes on OnVornicLogin.
	void GuestLogin(const FString& GuestName, const FString& GuestEmail, const FString& Invitation);
	// Signs the user out; a user still in a collaboration lobby leaves it first.
	void Logout(bool bChangeUser);

	// Sign-in -------------------------------------------------------------------------------------------
	// Signs in with a login key ("Key"); false when the key is empty or the same as the last key
	// given (a key is used once per run).
	bool KeyLogin(const FString& Key);
	// KeyLogin with the launch's login key; false when the launch gave none.
	bool HandleKeyLogin();
	bool HasKeyForLogin() const;
	// How the current or pending session was started: "Normal", "Key", "Guest" or empty.
	FString GetLoginType() const { return LoginType; }
	// The outcome of a sign-in: on success the user's id and record are kept, the dynamic-attributes
	// token is fetched, and the sign-in completes (at once for a key or guest sign-in, after the
	// organisation step for the others); a failure ends the pending sign-in. Both announce it
	// through OnVornicLogin.
	void OnLoginComplete(int32 LocalUserNum, bool bSuccess, const FString& InUserId, const FString& Error);
	// The signed-in user's identifier.
	FString UserId;

	// AI provider key ------------------------------------------------------------------------------
	// Stores NewKey for the account in place of the current key. Nothing is sent for a key equal to
	// the current one (compared exactly) or an empty one. A replacement adds the new key first and
	// removes the old one only after that, so a failed add leaves the account with its old key.
	void ChangeAIKey(const FString& CurrentKey, const FString& NewKey);
	// Deletes the key from the account; a failure is shown in an "Error" box.
	void RemoveAIKey(const FString& Key);
	// The account's key as the web service keeps it (empty when none or signed out). Never logged.
	const FString& GetAIKey() const { return AIKey; }
	// An add or removal finished, successfully or not.
	FSimpleMulticastDelegate OnAIKeyChanged;

private:
	// After each web sign-in: the account's first key.
	void LoadAIKey();
	void SetAIKey(const FString& Key);
	void OnAiKeyReceived(const FString& ApiKey, const FString& Provider, const FString& Message);
	void OnAddAiApiKeySuccess(const FString& Message, const FString& NewKey, const FString& ReplacedKey);
	void OnAddAiApiKeyFailed(const FString& Error);
	void OnRemoveAiApiKeySuccess(const FString& Message);
	void OnRemoveAiApiKeyFailed(const FString& Error);
	void SendRemoveAIKey(const FString& Key, bool bReportFailure);

	FString AIKey;
	// Answers that return after a sign-out (or a later sign-in) are dropped.
	uint32 AIKeyGeneration = 0;

	void OnPostStartGameInstance();
	void OnPreAppEnteredForeground();
	void OnAppEnterBackground();

	// The web sign-in of a key; its outcome goes to OnLoginComplete.
	void SignInWithKey(const FString& Key);
	// The sign-in's last steps: the dynamic-attributes token, then the completion step.
	void FetchDynamicAttributesToken();
	void CompleteSignIn();

	FString LoginType;
	FString LastLoginKey;
	// The record the web sign-in read for the user whose outcome is pending.
	TSharedPtr<FUserInfo> SignedInRecord;
	bool bLoggedIn = false;
	bool bCollabServerUnreachable = false;
	void SetCollabServerUnreachable(bool bUnreachable);
	// The sign-out itself, once any lobby is left.
	void FinishLogout();
	TOptional<FVornicActiveOrganization> ActiveOrganization;
	FString PendingKeyLogin;
	TSharedPtr<FUserInfo> UserInfo;
};
