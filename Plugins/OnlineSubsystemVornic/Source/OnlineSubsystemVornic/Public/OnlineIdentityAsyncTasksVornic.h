// The sign-in tasks of the identity: the four logins (account, access key, guest, paired device),
// the user's record, the chat login, the logout and the reconnection's wait.
#pragma once

#include "CoreMinimal.h"
#include "OnlineAsyncTaskManagerVornic.h"
#include "OnlineIdentityVornic.h"
#include "OnlineSubsystemVornic.h"

#include <mutex>

struct FUserInfo;

// What the four login tasks share: the four results of the service's answer, stored in the
// identity on the game thread, and the one failure report.
class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskVornicLoginBase : public FOnlineAsyncTaskVornic
{
public:
	FString ToString() const override;
	void Finalize() override;
	void TriggerDelegates() override;
	void Tick() override;

	FString UserGuid;
	FString AccessToken;
	FString XmppUser;
	FString XmppPassword;
	// The sign-in this login is the first step of: one waiting for its yes keeps the answer there.
	TSharedPtr<FVornicSignIn> SignIn;

protected:
	FOnlineAsyncTaskVornicLoginBase(FOnlineSubsystemVornic* InSubsystem, const TCHAR* InClassName) : FOnlineAsyncTaskVornic(InSubsystem), ClassName(InClassName) {}
	// Sends the login's one request with these callbacks; false when there is nothing to send.
	virtual bool SendRequest() = 0;
	void OnLoginSuccess(const FString& InUserGuid, const FString& InAccessToken, const FString& InXmppUser, const FString& InXmppPassword);
	void OnLoginFailure(const FString& Error);
	template <typename CommandType>
	void BindCallbacks(CommandType& Command)
	{
		Command.OnSuccess.BindLambda(Life.Guard(this, [](FOnlineAsyncTaskVornicLoginBase* Task, const FString& A, const FString& B, const FString& C,
			const FString& D) { Task->OnLoginSuccess(A, B, C, D); }));
		Command.OnFailure.BindLambda(Life.Guard(this, [](FOnlineAsyncTaskVornicLoginBase* Task, const FString& Error) { Task->OnLoginFailure(Error); }));
	}

	const TCHAR* ClassName;
	// The guest login also resets the identity when it reports a failure.
	bool bResetOnReport = false;
};

class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskVornicSharingNormalLogin : public FOnlineAsyncTaskVornicLoginBase
{
public:
	FOnlineAsyncTaskVornicSharingNormalLogin(FOnlineSubsystemVornic* InSubsystem, const FString& InEmail, const FString& InPassword)
		: FOnlineAsyncTaskVornicLoginBase(InSubsystem, TEXT("FOnlineAsyncTaskVornicSharingNormalLogin")), Email(InEmail), Password(InPassword)
	{
	}

protected:
	bool SendRequest() override;
	FString Email;
	FString Password;
};

class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskVornicKeyLogin : public FOnlineAsyncTaskVornicLoginBase
{
public:
	FOnlineAsyncTaskVornicKeyLogin(FOnlineSubsystemVornic* InSubsystem, const FString& InKey)
		: FOnlineAsyncTaskVornicLoginBase(InSubsystem, TEXT("FOnlineAsyncTaskVornicKeyLogin")), Key(InKey)
	{
	}

protected:
	bool SendRequest() override;
	FString Key;
};

class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskVornicSharingGuestLogin : public FOnlineAsyncTaskVornicLoginBase
{
public:
	FOnlineAsyncTaskVornicSharingGuestLogin(FOnlineSubsystemVornic* InSubsystem, const FString& InName, const FString& InEmail, const FString& InInvitationLink)
		: FOnlineAsyncTaskVornicLoginBase(InSubsystem, TEXT("FOnlineAsyncTaskVornicSharingGuestLogin")), Name(InName), Email(InEmail), InvitationLink(InInvitationLink)
	{
		bResetOnReport = true;
	}

protected:
	bool SendRequest() override;
	FString Name;
	FString Email;
	FString InvitationLink;
};

class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskVornicSharingPairLogin : public FOnlineAsyncTaskVornicLoginBase
{
public:
	FOnlineAsyncTaskVornicSharingPairLogin(FOnlineSubsystemVornic* InSubsystem, const FString& InPairedUserGuid)
		: FOnlineAsyncTaskVornicLoginBase(InSubsystem, TEXT("FOnlineAsyncTaskVornicSharingPairLogin")), PairedUserGuid(InPairedUserGuid)
	{
	}

protected:
	bool SendRequest() override;
	FString PairedUserGuid;
};

// The signed-in user's record, for the sign-in whose step it is. For a key sign-in that needs the
// user's yes the record is read with the key's token and kept in the sign-in, which asks about it
// once this task is over, outside the serial queue: the sign-ins and sign-outs queued after it run
// while the question is open.
class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskVornicGetUserData : public FOnlineAsyncTaskVornic
{
public:
	FOnlineAsyncTaskVornicGetUserData(FOnlineSubsystemVornic* InSubsystem, TSharedRef<FVornicSignIn> InSignIn)
		: FOnlineAsyncTaskVornic(InSubsystem), SignIn(MoveTemp(InSignIn))
	{
	}
	FString ToString() const override;
	void Initialize() override;
	void Tick() override;
	void Finalize() override;
	void TriggerDelegates() override;

	TSharedPtr<FUserInfo> UserInfo;

	// Makes the sign-in's record and login answer the identity's: the signed-in user, stored in the
	// settings database (a key login keeping the same user's remembered account login).
	static void KeepSignIn(FOnlineIdentityVornic& Identity, FVornicSignIn& SignIn);

private:
	// The login step failed: nothing was asked, and its failure is reported already.
	bool bSkipped = false;
	const TSharedRef<FVornicSignIn> SignIn;
};

class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskVornicXMPPLogin : public FOnlineAsyncTaskVornic
{
public:
	// A chat login may wait for the chat server this long, unless the engine ini's
	// [OnlineSubsystemVornic] ChatLoginTimeoutSeconds says otherwise.
	static constexpr double LoginTimeoutSeconds = 30.0;

	// With ForSignIn (a sign-in that asks before it is kept), nothing is done unless it got its yes.
	// The sign-in's completion is told under SignInSerial (FOnlineIdentityVornic::ReportSignIn).
	FOnlineAsyncTaskVornicXMPPLogin(FOnlineSubsystemVornic* InSubsystem, bool bInIsReconnect, TSharedPtr<FVornicSignIn> InForSignIn = nullptr,
		uint32 InSignInSerial = 0);
	~FOnlineAsyncTaskVornicXMPPLogin() override;
	FString ToString() const override;
	void Initialize() override;
	void Tick() override;
	void Finalize() override;
	void TriggerDelegates() override;

	FDelegateHandle LoginCompleteHandle;
	bool bIsReconnect;

private:
	void Unsubscribe();
	const TSharedPtr<FVornicSignIn> ForSignIn;
	const uint32 SignInSerial;
	bool bSkipped = false;
	std::mutex HandleMutex;
};

// The signed-in user's logout. With ForSignIn (a sign-in that asks before it takes the user's
// place), only once that sign-in got its yes and somebody is signed in; with bOnlyOfUser, only of
// OfUser, the session there was when the logout was asked for (null: nobody), never of one a
// sign-in completed since began; with bOnlyIfSignedIn (ahead of a sign-in that follows others),
// only when somebody is signed in as it runs. Otherwise it does nothing and tells nothing.
class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskVornicLogout : public FOnlineAsyncTaskVornic
{
public:
	explicit FOnlineAsyncTaskVornicLogout(FOnlineSubsystemVornic* InSubsystem, TSharedPtr<FVornicSignIn> InForSignIn = nullptr,
		FUniqueNetIdPtr InOfUser = nullptr, bool bInOnlyIfSignedIn = false, bool bInOnlyOfUser = false)
		: FOnlineAsyncTaskVornic(InSubsystem), ForSignIn(MoveTemp(InForSignIn)), OfUser(MoveTemp(InOfUser)), bOnlyIfSignedIn(bInOnlyIfSignedIn),
		  bOnlyOfUser(bInOnlyOfUser)
	{
	}
	FString ToString() const override;
	void Initialize() override;
	void Tick() override;
	void Finalize() override;
	void TriggerDelegates() override;

private:
	const TSharedPtr<FVornicSignIn> ForSignIn;
	const FUniqueNetIdPtr OfUser;
	const bool bOnlyIfSignedIn;
	const bool bOnlyOfUser;
	bool bSkipped = false;
};

// Holds the serial queue for a while (the wait before a chat reconnection).
class ONLINESUBSYSTEMVORNIC_API FOnlineAsyncTaskVornicDelay : public FOnlineAsyncTaskVornic
{
public:
	FOnlineAsyncTaskVornicDelay(FOnlineSubsystemVornic* InSubsystem, double InDelayDuration) : FOnlineAsyncTaskVornic(InSubsystem), DelayDuration(InDelayDuration) {}
	FString ToString() const override;
	void Initialize() override;
	void Tick() override;

	bool bDelayElapsed = false;
	double DelayStartTime = 0.0;
	double DelayDuration;
};
