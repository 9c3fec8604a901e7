// Sign-in of the "Vornic" subsystem: by account (e-mail and password), access key, paired device or
// as a guest of an invitation; the user's record, the chat login, remembering the user for the next
// start, keeping the chat connection alive and signing out. Every server step is a task on the
// subsystem's serial queue.
//
// Settings, [OnlineSubsystemVornic] in the engine ini:
//   PairLoginPassword  the password a paired device logs in with (shared with the login manager)
// The remembered password is enciphered with a random key made for this installation at first use
// ("online.key" in the data folder, readable by this user only).
#pragma once

#include "CoreMinimal.h"
#include "Interfaces/OnlineIdentityInterface.h"
#include "OnlineAsyncTaskManagerVornic.h"
#include "OnlineSubsystemTypes.h"

class FOnlineSubsystemVornic;
struct FUserInfo;
struct FVornicSignIn;

// A user, lobby, invitation or game-session id of these services: a text, compared exactly.
class ONLINESUBSYSTEMVORNIC_API FUniqueNetIdVornic : public FUniqueNetIdString
{
public:
	static FName TypeName();

	FUniqueNetIdVornic() : FUniqueNetIdString(FString(), TypeName()) {}
	explicit FUniqueNetIdVornic(const FString& InId) : FUniqueNetIdString(InId, TypeName()) {}
	explicit FUniqueNetIdVornic(const FUniqueNetId& Src) : FUniqueNetIdString(Src.ToString(), Src.GetType()) {}

	static TSharedRef<const FUniqueNetIdVornic> Create(const FString& InId) { return MakeShared<const FUniqueNetIdVornic>(InId); }
	static TSharedRef<const FUniqueNetIdVornic> Create(const FUniqueNetId& Src) { return MakeShared<const FUniqueNetIdVornic>(Src); }
};

// The signed-in user's account: their id, record and attributes.
class ONLINESUBSYSTEMVORNIC_API FUserOnlineAccountVornic : public FUserOnlineAccount
{
public:
	FUserOnlineAccountVornic(const FString& InUserGuid, const TSharedPtr<FUserInfo>& InUserInfo);

	FUniqueNetIdRef GetUserId() const override { return UserId; }
	FString GetRealName() const override;
	FString GetDisplayName(const FString& Platform = FString()) const override;
	bool GetUserAttribute(const FString& AttrName, FString& OutAttrValue) const override;
	FString GetAccessToken() const override { return AuthToken; }
	bool GetAuthAttribute(const FString& AttrName, FString& OutAttrValue) const override;
	bool SetUserAttribute(const FString& AttrName, const FString& AttrValue) override;

	TSharedRef<const FUniqueNetIdVornic> UserId;
	TSharedPtr<FUserInfo> UserInfo;
	FString AuthToken;
	TMap<FString, FString> AdditionalAuthData;
	TMap<FString, FString> UserAttributes;
};

DECLARE_MULTICAST_DELEGATE_OneParam(FOnXmppReconnectComplete, bool);
DECLARE_MULTICAST_DELEGATE(FOnDeviceUnpaired);

class ONLINESUBSYSTEMVORNIC_API FOnlineIdentityVornic : public IOnlineIdentity
{
public:
	explicit FOnlineIdentityVornic(FOnlineSubsystemVornic* InSubsystem);

	// IOnlineIdentity
	bool Login(int32 LocalUserNum, const FOnlineAccountCredentials& AccountCredentials) override;
	bool Logout(int32 LocalUserNum) override;
	bool AutoLogin(int32 LocalUserNum) override;
	TSharedPtr<FUserOnlineAccount> GetUserAccount(const FUniqueNetId& InUserId) const override;
	TArray<TSharedPtr<FUserOnlineAccount>> GetAllUserAccounts() const override;
	FUniqueNetIdPtr GetUniquePlayerId(int32 LocalUserNum) const override;
	FUniqueNetIdPtr CreateUniquePlayerId(uint8* Bytes, int32 Size) override;
	FUniqueNetIdPtr CreateUniquePlayerId(const FString& Str) override;
	ELoginStatus::Type GetLoginStatus(int32 LocalUserNum) const override;
	ELoginStatus::Type GetLoginStatus(const FUniqueNetId& InUserId) const override;
	FString GetPlayerNickname(int32 LocalUserNum) const override;
	FString GetPlayerNickname(const FUniqueNetId& InUserId) const override;
	FString GetAuthToken(int32 LocalUserNum) const override;
	void RevokeAuthToken(const FUniqueNetId& LocalUserId, const FOnRevokeAuthTokenCompleteDelegate& Delegate) override;
	void GetUserPrivilege(const FUniqueNetId& LocalUserId, EUserPrivileges::Type Privilege, const FOnGetUserPrivilegeCompleteDelegate& Delegate) override;
	FPlatformUserId GetPlatformUserIdFromUniqueNetId(const FUniqueNetId& UniqueNetId) const override;
	FString GetAuthType() const override { return FString(); }

	// Asked before a key's sign-in is kept: the record of the account the key signs in to, as the
	// web service gave it, and the answer to give (true: the sign-in goes on; false: it fails).
	using FConfirmKeyAccount = TFunction<void(const FUserInfo& Account, TFunction<void(bool)> Answer)>;
	// A key sign-in that signs in only once Confirm answers true. Until then the account's record is
	// read with the key's token alone and nothing of the identity changes: whoever is signed in
	// stays so, with their token, chat and remembered sign-in, and nothing is stored. A yes signs
	// that user out (with the logout event) and then in to the key's account; a no, or a failure
	// before the yes, is a failed sign-in that leaves the identity exactly as it was. Confirm is
	// called outside the serial queue: sign-ins and sign-outs started while it waits run at once,
	// and the steps of a yes follow whatever was queued before it.
	bool KeyLoginOnceConfirmed(int32 LocalUserNum, const FString& Key, FConfirmKeyAccount Confirm);

	// Each Login, AutoLogin and KeyLoginOnceConfirmed call is one sign-in, numbered in the order of
	// the calls from 1: the number the next call takes, and, while the login-complete event is told,
	// the number of the sign-in it tells of (0 outside it). Sign-ins may overlap and complete in
	// another order than they started, so that a listener knows each completion by its number.
	uint32 GetNextSignIn() const { return LastSignIn + 1; }
	uint32 GetReportedSignIn() const { return ReportedSignIn; }
	// Tells the login-complete event of sign-in Serial.
	void ReportSignIn(uint32 Serial, bool bSuccess, const FUniqueNetId& InUserId, const FString& Error);

	// Back to signed out: every field below to its start value and the service's bearer token
	// cleared; the listeners of the two events stay.
	void Reset();
	// A reconnection of the chat (after the application returns to the foreground); false when
	// nobody is signed in.
	bool Reconnect(int32 LocalUserNum);
	void ReconnectXMPP();
	void RefreshXmppPassword();
	// The service's check that this device is still paired, then its sign-in; with Serial, as that
	// sign-in (an automatic one, reported under its number whichever way the check ends).
	void CheckIsAccountAlive(uint32 Serial = 0);
	void OnCheckDeviceSuccess(const FString& UserGuid, uint32 Serial = 0);
	void OnCheckDeviceFailed(const FString& Error, bool bConnectionFlag, uint32 Serial = 0);

	// The pass phrase of the remembered password (this installation's key) and the paired device's
	// password.
	static FString GetRememberedPasswordKey();
	static FString GetPairLoginPassword();

	// Reports the end of a chat reconnection: true when the chat is back.
	FOnXmppReconnectComplete OnXmppReconnectCompleteDelegates;
	// The web service no longer accepts this paired device.
	FOnDeviceUnpaired OnDeviceUnpairedDelegates;

	double ReconnectDelay = 5.0;
	bool bXmppPasswordRefreshed = false;
	bool bStopXmppReconnect = false;
	FOnlineSubsystemVornic* Subsystem;
	bool bIsPairedDevice = false;
	bool bKeepMeSignedIn = false;
	bool bIsKeyLogin = false;
	FString RememberedPassword;
	FString UserGuid;
	FString AccessToken;
	FString XmppUser;
	FString XmppPassword;
	TSharedPtr<const FUniqueNetIdVornic> UserId;
	TSharedPtr<FUserOnlineAccountVornic> UserAccount;

private:
	// Login, with the confirmation a key sign-in asks first (none: it asks nothing); a sign-in that
	// waits for the signed-in user's logout keeps its own.
	bool StartLogin(int32 LocalUserNum, const FOnlineAccountCredentials& AccountCredentials, FConfirmKeyAccount Confirm, uint32 Serial);
	// KeyLoginOnceConfirmed's steps: the login and the record as the sign-in's own, the question
	// (asked outside the queue), then after a yes the signed-in user's logout, the sign-in kept,
	// and the chat.
	void StartAskedKeyLogin(const FString& Key, FConfirmKeyAccount Confirm, uint32 Serial);
	void AskAboutKeyAccount(const TSharedRef<FVornicSignIn>& SignIn);
	// The question's one answer: a no reports the failed sign-in, a yes queues its last steps.
	void AnswerAboutKeyAccount(const TSharedRef<FVornicSignIn>& SignIn, bool bYes);
	// The number of the last sign-in started, and of the one the login-complete event tells of now.
	uint32 LastSignIn = 0;
	uint32 ReportedSignIn = 0;
	// Counts a sign-in as under way and queues its last step, which counts it as no longer so;
	// the second queues that step for one counted already.
	void QueueSignInEnd();
	void QueueSignInEndOfCounted();
	// Sign-ins whose steps are queued and not yet over: one started meanwhile, with nobody signed in
	// yet, first signs out whoever they sign in (when its turn comes), as it would a signed-in user.
	int32 SignInsUnderWay = 0;
	// After the reconnection's delay and chat login: success, password refresh or a longer wait.
	void FinishReconnectAttempt();
	// Answers of the web service that arrive after the identity is gone are dropped.
	FVornicTaskLife Life;
};

// One sign-in as its tasks see it, from its Login call to its user-data step: what the call chose
// (the kind, what is remembered) and, for a key sign-in that waits for the user's yes, the question
// and the login's answer, held here until the yes. Each sign-in has its own, so that one started
// while another's question is open changes nothing of what that question's yes signs in to.
struct ONLINESUBSYSTEMVORNIC_API FVornicSignIn
{
	// Its number (FOnlineIdentityVornic::GetReportedSignIn), which its completion is told under.
	uint32 Serial = 0;
	bool bIsKeyLogin = false;
	bool bIsPairedDevice = false;
	bool bKeepMeSignedIn = false;
	FString RememberedPassword;
	// Asked about the account before the sign-in is kept; taken when asked. Its answer counts once.
	FOnlineIdentityVornic::FConfirmKeyAccount Confirm;
	bool bAnswered = false;
	// Until its yes: the login's answer is kept here, not in the identity, and its token is not the
	// service's bearer.
	bool bUnconfirmed = false;
	// The question was answered yes: the record read for it waits in Record until the user signed in
	// then has signed out (the steps queued with the yes). False after a no or a failure.
	bool bYes = false;
	TSharedPtr<FUserInfo> Record;
	FString UserGuid;
	FString AccessToken;
	FString XmppUser;
	FString XmppPassword;
};
