// The viewer's one owner of the signed-in session. Every sign-in (e-mail and password, the
// remembered account, a launch key, a paired device, a guest of an invitation) goes through the
// online identity, which signs in on the web service and then on the chat server; this manager
// turns its outcome into the session (user id and record, login type, chat reachability, the
// dynamic-attributes credentials, the active organisation) and into the events the viewer follows,
// and it ends sessions on request, on token expiry, when the account signs in on another device of
// this kind and when this device is unpaired. Passwords, tokens and keys never reach a log line.
#pragma once

#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "Misc/Guid.h"
#include "Misc/Optional.h"
#include "Rest/UserInfo.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Templates/SharedPointer.h"
#include "VornicLoginManager.generated.h"

class FOnlineIdentityVornic;
class FUniqueNetId;
class IOnlineIdentity;
enum class EUIMode : uint8;
struct FOrgData;

UCLASS()
class VORNICRIZIZIRI_API UVornicLoginManager : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	// Events ----------------------------------------------------------------------------------------
	// A sign-in completed (true) or failed (false).
	TMulticastDelegate<void(bool)> OnVornicLogin;
	// The outcome of a chat reconnection after the application came back to the foreground.
	TMulticastDelegate<void(bool)> OnVornicReLogin;
	// The session ended.
	TMulticastDelegate<void()> OnVornicLogout;
	// The user record was refreshed (after a sign-in and after a profile save).
	FSimpleMulticastDelegate OnUserInfoChanged;
	// A profile save failed.
	FSimpleMulticastDelegate OnUserInfoSaveFailed;
	// Portal mode was entered signed out and no automatic sign-in could start.
	FSimpleMulticastDelegate OnVornicAutoLoginFailed;
	// The chat service became reachable (true) or unreachable (false) for this session.
	TMulticastDelegate<void(bool)> OnCollabReachableChanged;

	// Sign-in -------------------------------------------------------------------------------------
	// E-mail and password; remembered for the next start when bKeepMe is set.
	void Login(const FString& Email, const FString& Password, bool bKeepMe);
	// The identity's sign-in with the remembered account; false when it could not start.
	bool AutoLogin();
	// Signs in with a login key ("Key"); false when the key is empty or the same as the last key
	// given (a key is used once per run).
	bool KeyLogin(const FString& Key);
	// KeyLogin with the launch's "key_login" value; false when the launch gave none. A key that
	// came from a link signs in only once the user says yes to a question that names its account
	// ("SignInWithLinkKey"); a no, or the box closed, is a failed key sign-in.
	bool HandleKeyLogin();
	// The question a link's key asks before it signs in to Account, naming the account by its
	// e-mail address first, as it is (FShownText::Address: hidden characters shown as marks, a long
	// one cut in its local part), then its name in brackets, cut on its own past the engine ini's
	// [VornicLinks] MaxPromptAccountNameChars (64) with its runs of blanks as one. An account with no
	// address to show is asked about as one without an address, by its id and then its name; empty
	// (no question: the sign-in is refused) when it has no id either.
	static FString LinkKeyQuestion(const FUserInfo& Account);
	bool HasKeyForLogin() const;
	// A key sign-in behind the "LoggingIn" overlay; true when it started.
	bool CheckKeylogging();
	// Paired-device sign-in for the account that confirmed the pairing code.
	void PairDevice(const FString& PairedUserId);
	// A guest's sign-in for a collaboration invitation ("Guest").
	void GuestLogin(const FString& GuestName, const FString& GuestEmail, const FString& Invitation);
	// Ends the session, leaving the current lobby first; with bClearOverlays every message box and
	// loading overlay is closed too.
	void Logout(bool bClearOverlays);
	// Activates one of the user's organisations; the sign-in completes afterwards either way.
	void SetActiveOrganization(const FString& OrganizationGuid);
	// Asks the portal to open its sign-in modal.
	void ShowLoginPanel();

	// Session -------------------------------------------------------------------------------------
	// The identity reports local user 0 as signed in (or a session was set with SetSignedInUser).
	bool IsLoggedIn() const;
	// IsLoggedIn and the chat signed in.
	bool IsLoggedInLowLevel() const;
	// How the current or pending session was started: "Normal", "Key", "Guest" or empty.
	FString GetLoginType() const { return LoginType; }
	// The signed-in user's identifier text; empty when nobody is signed in. While the identity's chat
	// sign-in still runs it is the identity's own id for the user.
	FString GetUserGuid() const;
	// The signed-in user's record (shared with the identity's account); null before any sign-in.
	TSharedPtr<FUserInfo> GetUserInfo() const { return UserInfo; }
	// This manager's session is open and holds its user's record: the sign-in has completed (or a
	// session was set with SetSignedInUser). The identity may report a sign-in earlier, while the
	// chat sign-in still runs and the record (name, numeric id) has not been taken over yet.
	bool HasSessionRecord() const { return bSessionOpen && UserInfo.IsValid(); }
	// E-mail address and display name of the record (empty texts when none).
	FString GetUserEmail() const { return UserInfo.IsValid() ? UserInfo->Email : FString(); }
	FString GetUserDisplayName() const { return UserInfo.IsValid() ? UserInfo->Name : FString(); }
	// The last successful sign-in could not reach the chat and no reconnection has since.
	bool IsCollabServerUnreachable() const { return bXmppUnavailable; }
	// The launch's "key_login" value (empty when none).
	FString GetPendingKeyLogin() const;
	// A session that is not the identity's (a dedicated server's service account, a restored one):
	// records it, or its end, with the user's e-mail address, display name, organisation and id,
	// and tells OnVornicLogin.
	void SetSignedInUser(bool bInLoggedIn, const FString& Email, const FString& DisplayName,
		TOptional<FDataOrganizationInfo> Organization, const FString& UserGuid = FString());

	// The identity's handlers ------------------------------------------------------------------------
	void OnLoginComplete(int32 LocalUserNum, bool bSuccess, const FUniqueNetId& InUserId, const FString& Error);
	// The same with the user id as text; the record is the identity account's for that id, or a
	// new one holding the id alone.
	void OnLoginComplete(int32 LocalUserNum, bool bSuccess, const FString& InUserId, const FString& Error);
	void OnLogoutComplete(int32 LocalUserNum, bool bSuccess);
	void OnReLogin(bool bSuccess);
	void OnDeviceUnpaired();
	// A chat "user_logged_in" from the service: the account signed in on another device.
	void OnXMPPDeviceLogin(const FString& DeviceId, const FString& DeviceType, const FString& Source);
	// The web service rejected the session's token.
	void OnSessionExpired(bool bShowMessage);
	void OnServerSessionExpired();
	void OnUIModeChanged(EUIMode Mode);

	// This device's kind as the chat's sign-in notices name it ("desktop", "mobile", "standalone",
	// "invalid").
	static FString DeviceTypeText();

	// Profile and session data ----------------------------------------------------------------------
	// Saves the edited record; with a new photo (the file "/Thumbs/<thumb_guid>.jpg" of the data
	// folder) uploads it first.
	void UpdateUserInfo(TSharedPtr<FUserInfo> Info, bool bThumbnailChanged);
	void UpdateUserCommand(TSharedPtr<FUserInfo> Info, bool bThumbnailChanged);
	// Copies the saved fields into UserInfo and tells OnUserInfoChanged.
	void OnUserInfoUpdateSuccess(TSharedPtr<FUserInfo> Info);
	void OnUserInfoUpdateFailed(const FString& Error);
	void OnAWSUserThumbCompleted(const FString& PhotoId, TSharedPtr<FUserInfo> Info, bool bThumbnailChanged);
	void OnAWSUserThumbError(const FString& Error);
	FString GetDynamicAttributesServerURL() const { return DynamicAttributesServerURL; }
	FString GetDynamicAttributesServerToken() const { return DynamicAttributesToken; }
	// The record's active data organisation; unset without a record or when none is set.
	TOptional<FDataOrganizationInfo> GetActiveDataOrganization() const;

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

	// State ---------------------------------------------------------------------------------------
	bool bXmppUnavailable = false;
	FString LastLoginKey;
	// The "LoggingIn" overlay of an automatic or key sign-in.
	FGuid LoadingGuid;
	// The signed-in user's identifier, the text of the identity's unique id.
	FString UserId;
	TSharedPtr<FUserInfo> UserInfo;
	bool bLogoutWaitsForLobby = false;
	FString LoginType;
	FString DynamicAttributesToken;
	FString DynamicAttributesServerURL;

private:
	// The default online subsystem's identity; null without one.
	TSharedPtr<IOnlineIdentity, ESPMode::ThreadSafe> GetIdentity() const;
	// The identity reports local user 0 as signed in.
	bool IsSignedInToIdentity() const;
	FOnlineIdentityVornic* GetVornicIdentity() const;
	void BindIdentity();
	void UnbindIdentity();
	class UVornicUIManager* GetUIManager() const;
	class UVornicNewPortalController* GetPortalController() const;
	void ShowNotice(const FString& TitleKey, const FString& TextKey, bool bShowCloseButton, const FString& Confirm, const FString& Cancel);
	// Tells OnVornicLogin; a completed sign-in loads the account's AI key.
	void BroadcastLogin(bool bSuccess);
	void SetXmppUnavailable(bool bUnavailable);
	// The sign-in's last steps after the record, for a sign-in of kind Kind: the dynamic-attributes
	// token, then the organisation step (skipped for key and guest sign-ins).
	void FetchDynamicAttributesToken(const FString& Kind);
	void CompleteSignIn(const FString& Kind);
	// Notes Kind for the identity's next sign-in, which the caller starts next (bAsks: a link key's,
	// which asks before it takes the session's place).
	void NoteSignIn(const FString& Kind, bool bAsks = false);
	// A failed sign-in's error, where one of its kind is shown: the sign-in modal for "Normal", the
	// join-collaboration modal for "Guest"; nothing for the others.
	void ShowSignInFailure(const FString& Kind, const FString& Error);
	void OnGetOrgsSuccess(const TArray<TSharedPtr<FOrgData>>& Organizations);
	void OnGetOrgsFailed(const FString& Error);
	void OnSetActiveOrgSuccess(const FString& OrganizationGuid);
	void OnSetActiveOrgFailed(const FString& Error);
	// Deletes the stored user rows when none is kept signed in, then clears the logged-in mark.
	void CleanUpStoredUser();
	// A forced logout: back to the portal, signed out with overlays cleared, the notice 0.2 s later.
	void ForceLogout(bool bDeviceUnpaired);
	void ShowDevicesLoginMessage();
	void ShowDeviceUnpairedMessage();

	// KeyLogin, asking the user first (a link's key) when bAskFirst.
	bool StartKeyLogin(const FString& Key, bool bAskFirst);
	// Asks whether to sign in to Account with the link's key; Answer gets the one reply.
	void AskToSignInWithLinkKey(const FUserInfo& Account, TFunction<void(bool)> Answer);

	void OnPostStartGameInstance();
	void OnPreAppEnteredForeground();
	void OnAppEnterBackground();

	// After each sign-in: the account's first key.
	void LoadAIKey();
	void SetAIKey(const FString& Key);
	void OnAiKeyReceived(const FString& ApiKey, const FString& Provider, const FString& Message);
	// No key read (none stored, or the request failed): the key stays as it was.
	void OnAiKeyFailed(const FString& Error);
	void OnAddAiApiKeySuccess(const FString& Message, const FString& NewKey, const FString& ReplacedKey);
	void OnAddAiApiKeyFailed(const FString& Error);
	void OnRemoveAiApiKeySuccess(const FString& Message);
	void OnRemoveAiApiKeyFailed(const FString& Error);
	void SendRemoveAIKey(const FString& Key, bool bReportFailure);

	FString AIKey;
	// Answers of a session that has ended (a sign-out or a later sign-in) are dropped.
	uint32 SessionGeneration = 0;
	uint32 AIKeyGeneration = 0;
	// A session set without the identity (SetSignedInUser) or reported by it (OnLoginComplete).
	bool bSessionOpen = false;
	// The kind of each sign-in started here and not yet completed, by the identity's number for it:
	// sign-ins overlap, and each completes as its own kind whatever was started since. The identity
	// reports each sign-in it started once, so none stays past its sign-in.
	struct FPendingSignIn
	{
		FString Kind;
		bool bAsks = false;
	};
	TMap<uint32, FPendingSignIn> SignInKinds;
	// The kind of the open session, which a sign-in that fails while it stays does not change.
	FString SessionLoginType;

	TWeakPtr<IOnlineIdentity, ESPMode::ThreadSafe> BoundIdentity;
	FDelegateHandle LoginCompleteHandle;
	FDelegateHandle LogoutCompleteHandle;
	FDelegateHandle ReconnectHandle;
	FDelegateHandle UnpairedHandle;
	FDelegateHandle DeviceLoginHandle;
	FDelegateHandle UIModeHandle;
	FTimerHandle ForcedLogoutNoticeTimer;
};
