#include "OnlineIdentityAsyncTasksVornic.h"

#include "HAL/PlatformTime.h"
#include "Misc/LimitSetting.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicHardwareManager.h"
#include "OnlineIdentityVornic.h"
#include "Rest/UserInfo.h"
#include "Rest/VornicRestAPI.h"
#include "Rest/VornicRestManager.h"
#include "VornicVoiceManager.h"
#include "VornicXMPPManager.h"
#include "Misc/Redaction.h"

DEFINE_LOG_CATEGORY_STATIC(LogOnlineIdentityVornic, Log, All);

namespace OnlineIdentityAsyncTasksVornicLimits
{
	const TLimitSetting<double> ChatLoginSeconds(TEXT("OnlineSubsystemVornic"), TEXT("ChatLoginTimeoutSeconds"),
		FOnlineAsyncTaskVornicXMPPLogin::LoginTimeoutSeconds, 0.1, 3600.0);
}

namespace
{
	const TCHAR* TrueFalse(bool bValue)
	{
		return bValue ? TEXT("true") : TEXT("false");
	}

	FOnlineIdentityVornicPtr IdentityOf(FOnlineSubsystemVornic* Subsystem)
	{
		return Subsystem ? Subsystem->GetIdentityVornic() : nullptr;
	}
}

// ---- the four logins ----

FString FOnlineAsyncTaskVornicLoginBase::ToString() const
{
	return FString::Printf(TEXT("%s: bWasSuccessful=%s"), ClassName, TrueFalse(WasSuccessful()));
}

void FOnlineAsyncTaskVornicLoginBase::Tick()
{
	if (bRequestSent)
	{
		return;
	}
	bRequestSent = true;
	if (!SendRequest())
	{
		Complete(false);
	}
}

void FOnlineAsyncTaskVornicLoginBase::OnLoginSuccess(const FString& InUserGuid, const FString& InAccessToken, const FString& InXmppUser, const FString& InXmppPassword)
{
	UserGuid = InUserGuid;
	AccessToken = InAccessToken;
	XmppUser = InXmppUser;
	XmppPassword = InXmppPassword;
	Complete(true);
}

void FOnlineAsyncTaskVornicLoginBase::OnLoginFailure(const FString& Error)
{
	ErrorMessage = Error;
	Complete(false);
}

void FOnlineAsyncTaskVornicLoginBase::Finalize()
{
	FOnlineIdentityVornicPtr Identity = IdentityOf(Subsystem);
	if (!Identity)
	{
		bWasSuccessful = false;
		ErrorMessage = TEXT("Unknown Error");
		return;
	}
	if (bWasSuccessful)
	{
		// A sign-in that waits for its yes keeps its answer to itself until then: the identity (and
		// whoever may be signed in there) is left as it is.
		if (SignIn.IsValid() && SignIn->bUnconfirmed)
		{
			SignIn->UserGuid = UserGuid;
			SignIn->AccessToken = AccessToken;
			SignIn->XmppUser = XmppUser;
			SignIn->XmppPassword = XmppPassword;
			return;
		}
		FVornicRestAPI::Get().SetAccessToken(AccessToken);
		Identity->AccessToken = AccessToken;
		Identity->UserGuid = UserGuid;
		Identity->XmppUser = XmppUser;
		Identity->XmppPassword = XmppPassword;
		return;
	}
	// A failed sign-in that was waiting for its yes leaves the identity as it was.
	if (Identity->UserId.IsValid() && !(SignIn.IsValid() && SignIn->bUnconfirmed))
	{
		Identity->Reset();
	}
}

void FOnlineAsyncTaskVornicLoginBase::TriggerDelegates()
{
	FOnlineIdentityVornicPtr Identity = IdentityOf(Subsystem);
	if (bWasSuccessful || !Identity)
	{
		return;
	}
	if (bResetOnReport)
	{
		Identity->Reset();
	}
	UE_LOG(LogOnlineIdentityVornic, Warning, TEXT("%s failed: %s"), ClassName, *FRedaction::Text(ErrorMessage));
	Identity->ReportSignIn(SignIn.IsValid() ? SignIn->Serial : 0, false, FUniqueNetIdVornic(), ErrorMessage);
}

bool FOnlineAsyncTaskVornicSharingNormalLogin::SendRequest()
{
	TSharedPtr<FUserLoginCommand> Command = MakeShared<FUserLoginCommand>();
	Command->email = Email;
	Command->password = Password;
	BindCallbacks(*Command);
	FVornicRestManager::Get().LoginUser(Command);
	return true;
}

bool FOnlineAsyncTaskVornicKeyLogin::SendRequest()
{
	TSharedPtr<FUserKeyLoginCommand> Command = MakeShared<FUserKeyLoginCommand>();
	Command->key = Key;
	BindCallbacks(*Command);
	FVornicRestManager::Get().KeyLoginUser(Command);
	return true;
}

bool FOnlineAsyncTaskVornicSharingGuestLogin::SendRequest()
{
	TSharedPtr<FGuestLoginCommand> Command = MakeShared<FGuestLoginCommand>();
	Command->name = Name;
	Command->email = Email;
	Command->invitation_link = InvitationLink;
	BindCallbacks(*Command);
	FVornicRestManager::Get().GuestLogin(Command);
	return true;
}

bool FOnlineAsyncTaskVornicSharingPairLogin::SendRequest()
{
	if (!IdentityOf(Subsystem))
	{
		return false;
	}
	TSharedPtr<FUserKeepLoggedInCommand> Command = MakeShared<FUserKeepLoggedInCommand>();
	Command->guid = PairedUserGuid;
	Command->device_id = FVornicHardwareManager::GetDeviceUniqueId();
	Command->pairing_identifier = FString();
	BindCallbacks(*Command);
	FVornicRestManager::Get().KeepLoggedIn(Command);
	return true;
}

// ---- the user's record ----

FString FOnlineAsyncTaskVornicGetUserData::ToString() const
{
	return FString::Printf(TEXT("FOnlineAsyncTaskVornicGetUserData: bWasSuccessful=%s"), TrueFalse(WasSuccessful()));
}

void FOnlineAsyncTaskVornicGetUserData::Initialize()
{
	FOnlineIdentityVornicPtr Identity = IdentityOf(Subsystem);
	if (!Identity || (SignIn->bUnconfirmed ? SignIn->AccessToken : Identity->AccessToken).IsEmpty())
	{
		bSkipped = true;
		CompleteWithoutRequest(false);
	}
}

void FOnlineAsyncTaskVornicGetUserData::Tick()
{
	if (bRequestSent)
	{
		return;
	}
	bRequestSent = true;
	FOnlineIdentityVornicPtr Identity = IdentityOf(Subsystem);
	if (!Identity)
	{
		bSkipped = true;
		Complete(false);
		return;
	}
	TSharedPtr<FGetUserDataCommand> Command = MakeShared<FGetUserDataCommand>();
	Command->IsActive = SignIn->bKeepMeSignedIn;
	Command->IsPaired = SignIn->bIsPairedDevice;
	Command->DeviceId = FVornicHardwareManager::GetDeviceUniqueId();
	if (SignIn->bUnconfirmed)
	{
		Command->AccessToken = SignIn->AccessToken;
	}
	Command->OnSuccess.BindLambda(Life.Guard(this, [](FOnlineAsyncTaskVornicGetUserData* Task, TSharedPtr<FUserInfo> Info)
	{
		Task->UserInfo = Info;
		Task->Complete(Info.IsValid());
	}));
	Command->OnFailure.BindLambda(Life.Guard(this, [](FOnlineAsyncTaskVornicGetUserData* Task, const FString& Error)
	{
		Task->ErrorMessage = Error;
		Task->Complete(false);
	}));
	FVornicRestManager::Get().GetUserData(Command);
}

void FOnlineAsyncTaskVornicGetUserData::Finalize()
{
	FOnlineIdentityVornicPtr Identity = IdentityOf(Subsystem);
	if (!Identity)
	{
		bWasSuccessful = false;
		return;
	}
	if (!bWasSuccessful || !UserInfo.IsValid())
	{
		bWasSuccessful = false;
		// A sign-in that waited for its yes never changed the identity: nothing to undo.
		if (!SignIn->bUnconfirmed)
		{
			Identity->Reset();
		}
		return;
	}
	SignIn->Record = UserInfo;
	if (SignIn->bUnconfirmed)
	{
		// The record waits for the question, asked once this task is over (the sign-in's next step).
		return;
	}
	KeepSignIn(*Identity, *SignIn);
}

void FOnlineAsyncTaskVornicGetUserData::KeepSignIn(FOnlineIdentityVornic& Identity, FVornicSignIn& SignIn)
{
	const TSharedPtr<FUserInfo> UserInfo = SignIn.Record;
	// The identity's login is this sign-in's, whatever sign-in was started since.
	Identity.bIsKeyLogin = SignIn.bIsKeyLogin;
	Identity.bIsPairedDevice = SignIn.bIsPairedDevice;
	Identity.bKeepMeSignedIn = SignIn.bKeepMeSignedIn;
	Identity.RememberedPassword = SignIn.RememberedPassword;
	// The account is the user's choice now: its login's answer and token become the session's.
	if (SignIn.bUnconfirmed)
	{
		SignIn.bUnconfirmed = false;
		Identity.UserGuid = SignIn.UserGuid;
		Identity.AccessToken = SignIn.AccessToken;
		Identity.XmppUser = SignIn.XmppUser;
		Identity.XmppPassword = SignIn.XmppPassword;
		FVornicRestAPI::Get().SetAccessToken(SignIn.AccessToken);
	}
	UserInfo->Password = SignIn.RememberedPassword;
	// A key login keeps an earlier remembered account login of the same user.
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	if (Identity.bIsKeyLogin && Database != nullptr)
	{
		FString ActiveGuid;
		TSharedPtr<FUserInfo> Stored = MakeShared<FUserInfo>();
		if (Database->GetActiveUser(ActiveGuid, true) && ActiveGuid.Equals(UserInfo->Guid, ESearchCase::IgnoreCase) &&
			Database->GetUserInfo(ActiveGuid, Stored) && !Stored->Password.IsEmpty() && Stored->IsPaired == 0)
		{
			UserInfo->Password = Stored->Password;
			UserInfo->IsActive = 1;
			Identity.RememberedPassword = Stored->Password;
			Identity.bKeepMeSignedIn = true;
		}
	}
	if (Database == nullptr || !Database->AddUser(UserInfo))
	{
		UE_LOG(LogOnlineIdentityVornic, Warning, TEXT("The signed-in user could not be stored in the settings database"));
	}
	Identity.UserAccount = MakeShared<FUserOnlineAccountVornic>(UserInfo->Guid, UserInfo);
	Identity.UserId = Identity.UserAccount->UserId;
}

void FOnlineAsyncTaskVornicGetUserData::TriggerDelegates()
{
	FOnlineIdentityVornicPtr Identity = IdentityOf(Subsystem);
	// A login whose first step failed has been reported by that step already.
	if (bWasSuccessful || !Identity || bSkipped)
	{
		return;
	}
	UE_LOG(LogOnlineIdentityVornic, Warning, TEXT("Reading the signed-in user's record failed: %s"), *FRedaction::Text(ErrorMessage));
	Identity->ReportSignIn(SignIn->Serial, false, FUniqueNetIdVornic(), ErrorMessage);
}

// ---- chat login ----

FOnlineAsyncTaskVornicXMPPLogin::FOnlineAsyncTaskVornicXMPPLogin(FOnlineSubsystemVornic* InSubsystem, bool bInIsReconnect, TSharedPtr<FVornicSignIn> InForSignIn,
	uint32 InSignInSerial)
	: FOnlineAsyncTaskVornic(InSubsystem), bIsReconnect(bInIsReconnect), ForSignIn(MoveTemp(InForSignIn)), SignInSerial(InSignInSerial)
{
	TimeoutSeconds = OnlineIdentityAsyncTasksVornicLimits::ChatLoginSeconds.Get();
}

FOnlineAsyncTaskVornicXMPPLogin::~FOnlineAsyncTaskVornicXMPPLogin()
{
	Unsubscribe();
}

void FOnlineAsyncTaskVornicXMPPLogin::Unsubscribe()
{
	std::lock_guard<std::mutex> Guard(HandleMutex);
	if (LoginCompleteHandle.IsValid())
	{
		FVornicXMPPManager::Get()->LoginCompleteEvent.Remove(LoginCompleteHandle);
		LoginCompleteHandle.Reset();
	}
}

FString FOnlineAsyncTaskVornicXMPPLogin::ToString() const
{
	return FString::Printf(TEXT("FOnlineAsyncTaskVornicXMPPLogin: bWasSuccessful=%s Error=%s"), TrueFalse(WasSuccessful()), *ErrorMessage);
}

void FOnlineAsyncTaskVornicXMPPLogin::Initialize()
{
	if (ForSignIn.IsValid() && !ForSignIn->bYes)
	{
		// The sign-in it follows was declined or failed: the chat is left as it is, and so is the
		// user signed in.
		bSkipped = true;
		CompleteWithoutRequest(false);
		return;
	}
	FOnlineIdentityVornicPtr Identity = IdentityOf(Subsystem);
	if (!Identity || Identity->AccessToken.IsEmpty() || FVornicXMPPManager::Get()->GetLoginStatus().Equals(TEXT("LoggedIn"), ESearchCase::IgnoreCase))
	{
		// Nothing to log in with, or the chat is up already: done without asking the server.
		CompleteWithoutRequest(false);
	}
}

void FOnlineAsyncTaskVornicXMPPLogin::Tick()
{
	if (bRequestSent)
	{
		return;
	}
	bRequestSent = true;
	FOnlineIdentityVornicPtr Identity = IdentityOf(Subsystem);
	if (!Identity)
	{
		Complete(false);
		return;
	}
	{
		std::lock_guard<std::mutex> Guard(HandleMutex);
		LoginCompleteHandle = FVornicXMPPManager::Get()->LoginCompleteEvent.AddLambda(
			Life.Guard(this, [](FOnlineAsyncTaskVornicXMPPLogin* Task, bool bSuccess, const FString& Error)
			{
				Task->ErrorMessage = Error;
				Task->Complete(bSuccess);
			}));
	}
	FString User;
	FString Server;
	if (!Identity->XmppUser.Split(TEXT("@"), &User, &Server))
	{
		User.Empty();
		Server.Empty();
	}
	FVornicXMPPManager::Get()->Login(User, Identity->XmppPassword, Server);
}

void FOnlineAsyncTaskVornicXMPPLogin::Finalize()
{
	Unsubscribe();
	if (bSkipped)
	{
		return;
	}
	if (bTimedOut)
	{
		ErrorMessage = TEXT("The chat login did not finish in time");
		UE_LOG(LogOnlineIdentityVornic, Warning, TEXT("%s"), *FRedaction::Text(ErrorMessage));
	}
	if (bWasSuccessful)
	{
		FVornicXMPPManager::Get()->UpdateStatus(EXmppPresenceStatus::Online, TEXT("Online"), true);
	}
}

void FOnlineAsyncTaskVornicXMPPLogin::TriggerDelegates()
{
	FOnlineIdentityVornicPtr Identity = IdentityOf(Subsystem);
	if (!Identity || !Identity->UserId.IsValid() || bIsReconnect || bSkipped)
	{
		return;
	}
	// The user is signed in once the record is loaded; the text tells whether the chat is too.
	Identity->ReportSignIn(SignInSerial, true, *Identity->UserId, bWasSuccessful ? FString() : FString(TEXT("XMPPError")));
}

// ---- logout ----

FString FOnlineAsyncTaskVornicLogout::ToString() const
{
	return FString::Printf(TEXT("FOnlineAsyncTaskVornicLogout: bWasSuccessful=%s"), TrueFalse(WasSuccessful()));
}

void FOnlineAsyncTaskVornicLogout::Initialize()
{
	FOnlineIdentityVornicPtr Identity = IdentityOf(Subsystem);
	const bool bNobody = !Identity || !Identity->UserId.IsValid();
	if ((ForSignIn.IsValid() && (!ForSignIn->bYes || bNobody)) || (bOnlyIfSignedIn && bNobody))
	{
		// The sign-in that would take the signed-in user's place got no yes, or nobody is signed in:
		// nothing to end, nothing to tell.
		bSkipped = true;
		CompleteWithoutRequest(true);
		return;
	}
	if (bOnlyOfUser && Identity && Identity->UserId.IsValid() && Identity->UserId != OfUser)
	{
		// Asked for the session there was when it was asked for (or for nobody), which a sign-in
		// completed since has replaced (a key's yes while the user's session expired, a sign-in
		// that completed after a sign-out pressed while nobody was signed in): that session is over
		// already, and the new one is not this one's to end.
		bSkipped = true;
		CompleteWithoutRequest(true);
		return;
	}
	if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get())
	{
		Database->LogOutUser();
	}
	if (Identity && !Identity->UserId.IsValid())
	{
		ErrorMessage = TEXT("No logged in user found.");
		CompleteWithoutRequest(false);
	}
}

void FOnlineAsyncTaskVornicLogout::Tick()
{
	if (bRequestSent)
	{
		return;
	}
	bRequestSent = true;
	TSharedPtr<FUserLogoutCommand> Command = MakeShared<FUserLogoutCommand>();
	Command->OnSuccess.BindLambda(Life.Guard(this, [](FOnlineAsyncTaskVornicLogout* Task) { Task->Complete(true); }));
	Command->OnFailure.BindLambda(Life.Guard(this, [](FOnlineAsyncTaskVornicLogout* Task, const FString& Error)
	{
		Task->ErrorMessage = Error;
		Task->Complete(false);
	}));
	FVornicRestManager::Get().LogoutUser(Command);
}

void FOnlineAsyncTaskVornicLogout::Finalize()
{
	FOnlineIdentityVornicPtr Identity = IdentityOf(Subsystem);
	if (!Identity || bSkipped)
	{
		return;
	}
	Identity->Reset();
	FVornicRestAPI::Get().SetAccessToken(FString());
	FVornicXMPPManager::Get()->Shutdown();
	FVornicVoiceManager::Get().LogoutVoice();
}

void FOnlineAsyncTaskVornicLogout::TriggerDelegates()
{
	if (bSkipped)
	{
		return;
	}
	if (FOnlineIdentityVornicPtr Identity = IdentityOf(Subsystem))
	{
		Identity->TriggerOnLogoutCompleteDelegates(0, static_cast<bool>(bWasSuccessful));
	}
}

// ---- delay ----

FString FOnlineAsyncTaskVornicDelay::ToString() const
{
	return FString::Printf(TEXT("FOnlineAsyncTaskVornicDelay: DelayDuration=%f, IsComplete=%s"), DelayDuration, TrueFalse(IsDone()));
}

void FOnlineAsyncTaskVornicDelay::Initialize()
{
	DelayStartTime = FPlatformTime::Seconds();
}

void FOnlineAsyncTaskVornicDelay::Tick()
{
	if (!bDelayElapsed && FPlatformTime::Seconds() - DelayStartTime >= DelayDuration)
	{
		bDelayElapsed = true;
		bIsComplete = true;
	}
}
