// The signed-in user's record and the sign-in's outcome: the user's id and record, the
// dynamic-attributes service of the session, and the completion announced to the viewer.
#include "Managers/VornicLoginManager.h"

#include "Rest/VornicRestAPI.h"
#include "Rest/VornicRestManager.h"
#include "Collab/VornicCollabManager.h"
#include "Interfaces/OnlineIdentityInterface.h"
#include "OnlineSubsystem.h"
#include "System/VornicGameInstance.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicSignIn, Log, All);

void UVornicLoginManager::SetSignedInUser(bool bInLoggedIn, const FString& Email, const FString& DisplayName,
	TOptional<FVornicActiveOrganization> Organization, const FString& UserGuid)
{
	bLoggedIn = bInLoggedIn;
	UserEmail = bInLoggedIn ? Email : FString();
	UserDisplayName = bInLoggedIn ? DisplayName : FString();
	ActiveOrganization = bInLoggedIn ? Organization : TOptional<FVornicActiveOrganization>();
	UserInfo.Reset();
	if (bInLoggedIn)
	{
		UserInfo = MakeShared<FUserInfo>();
		UserInfo->Name = DisplayName;
		UserInfo->Email = Email;
		UserInfo->Guid = UserGuid;
	}
	else
	{
		DynamicAttributesServerURL.Empty();
		DynamicAttributesToken.Empty();
		// Key answers still on their way are dropped.
		++AIKeyGeneration;
		SetAIKey(FString());
	}
	OnVornicLogin.Broadcast(bLoggedIn);
}

bool UVornicLoginManager::HasKeyForLogin() const
{
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	const TSharedPtr<FLaunchData> Launch = GameInstance ? GameInstance->GetLaunchData() : nullptr;
	return Launch.IsValid() && !Launch->KeyLogin.IsEmpty();
}

bool UVornicLoginManager::HandleKeyLogin()
{
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	const TSharedPtr<FLaunchData> Launch = GameInstance ? GameInstance->GetLaunchData() : nullptr;
	return Launch.IsValid() && !Launch->KeyLogin.IsEmpty() && KeyLogin(Launch->KeyLogin);
}

bool UVornicLoginManager::KeyLogin(const FString& Key)
{
	LoginType = TEXT("Key");
	if (Key.IsEmpty() || Key.Equals(LastLoginKey, ESearchCase::IgnoreCase))
	{
		return false;
	}
	LastLoginKey = Key;
	SignInWithKey(Key);
	return true;
}

void UVornicLoginManager::SignInWithKey(const FString& Key)
{
	// The web sign-in: the session's bearer token, then the user's record. The key and the token
	// are secrets and are never logged.
	TSharedPtr<FUserKeyLoginCommand> Command = MakeShared<FUserKeyLoginCommand>();
	Command->key = Key;
	Command->OnSuccess.BindWeakLambda(this, [this](const FString& Guid, const FString& AccessToken, const FString&, const FString&) {
		FVornicRestAPI::Get().SetAccessToken(AccessToken);
		TSharedPtr<FGetUserDataCommand> Read = MakeShared<FGetUserDataCommand>();
		Read->IsActive = true;
		Read->OnSuccess.BindWeakLambda(this, [this, Guid](TSharedPtr<FUserInfo> Record) {
			SignedInRecord = Record;
			OnLoginComplete(0, true, Guid, FString());
		});
		// Without its record the user is still signed in; the record holds the id alone.
		Read->OnFailure.BindWeakLambda(this, [this, Guid](const FString&) { OnLoginComplete(0, true, Guid, FString()); });
		FVornicRestManager::Get().GetUserData(Read);
	});
	Command->OnFailure.BindWeakLambda(this, [this](const FString& Error) { OnLoginComplete(0, false, FString(), Error); });
	FVornicRestManager::Get().KeyLoginUser(Command);
}

void UVornicLoginManager::OnLoginComplete(int32 /*LocalUserNum*/, bool bSuccess, const FString& InUserId, const FString& Error)
{
	SetCollabServerUnreachable(!Error.IsEmpty());
	if (!bSuccess)
	{
		UE_LOG(LogVornicSignIn, Warning, TEXT("Sign-in failed: %s"), *Error);
		LoginType.Empty();
		SignedInRecord.Reset();
		OnVornicLogin.Broadcast(false);
		return;
	}
	bLoggedIn = true;
	UserId = InUserId;
	UserInfo = SignedInRecord.IsValid() ? SignedInRecord : MakeShared<FUserInfo>();
	SignedInRecord.Reset();
	if (UserInfo->Guid.IsEmpty())
	{
		UserInfo->Guid = InUserId;
	}
	UserEmail = UserInfo->Email;
	UserDisplayName = UserInfo->Name;
	FetchDynamicAttributesToken();
}

void UVornicLoginManager::FetchDynamicAttributesToken()
{
	TSharedPtr<FGetAttributesTokenCommand> Command = MakeShared<FGetAttributesTokenCommand>();
	Command->OnSuccess.BindWeakLambda(this, [this](const FString& Token, const FString& ServerUrl) {
		DynamicAttributesToken = Token;
		DynamicAttributesServerURL = ServerUrl;
		CompleteSignIn();
	});
	Command->OnFailure.BindWeakLambda(this, [this](const FString&) {
		DynamicAttributesToken.Empty();
		DynamicAttributesServerURL.Empty();
		CompleteSignIn();
	});
	FVornicRestManager::Get().GetDynamicAttributesToken(Command);
}

void UVornicLoginManager::CompleteSignIn()
{
	LoadAIKey();
	if (LoginType.Equals(TEXT("Key"), ESearchCase::IgnoreCase) || LoginType.Equals(TEXT("Guest"), ESearchCase::IgnoreCase))
	{
		OnVornicLogin.Broadcast(true);
		return;
	}
	TSharedPtr<FGetOrgsCommand> Command = MakeShared<FGetOrgsCommand>();
	Command->OnSuccess.BindWeakLambda(this, [this](const TArray<TSharedPtr<FOrgData>>& Organizations) {
		if (Organizations.IsEmpty())
		{
			OnVornicLogin.Broadcast(true);
			return;
		}
		// The choice of an organisation belongs to the portal, which completes the sign-in.
		UE_LOG(LogVornicSignIn, Log, TEXT("Sign-in waits for the choice of one of %d organisations"), Organizations.Num());
	});
	Command->OnFailure.BindWeakLambda(this, [this](const FString&) { OnVornicLogin.Broadcast(true); });
	FVornicRestManager::Get().GetOrgs(Command);
}

void UVornicLoginManager::SetCollabServerUnreachable(bool bUnreachable)
{
	if (bCollabServerUnreachable != bUnreachable)
	{
		bCollabServerUnreachable = bUnreachable;
		OnCollabServerUnreachableChanged.Broadcast(bUnreachable);
	}
}

void UVornicLoginManager::GuestLogin(const FString& GuestName, const FString& GuestEmail, const FString& Invitation)
{
	LoginType = TEXT("Guest");
	IOnlineSubsystem* Online = IOnlineSubsystem::Get();
	const IOnlineIdentityPtr Identity = Online ? Online->GetIdentityInterface() : nullptr;
	if (!Identity.IsValid())
	{
		UE_LOG(LogVornicSignIn, Warning, TEXT("A guest cannot sign in without the online identity"));
		OnLoginComplete(0, false, FString(), TEXT("No online identity"));
		return;
	}
	// One answer per sign-in: the binding goes with it.
	const TSharedRef<FDelegateHandle> Handle = MakeShared<FDelegateHandle>();
	TWeakObjectPtr<UVornicLoginManager> Weak(this);
	*Handle = Identity->AddOnLoginCompleteDelegate_Handle(0, FOnLoginCompleteDelegate::CreateLambda(
		[Weak, Handle, Identity](int32 LocalUserNum, bool bSuccess, const FUniqueNetId& UserNetId, const FString& Error) {
			Identity->ClearOnLoginCompleteDelegate_Handle(0, *Handle);
			if (UVornicLoginManager* Manager = Weak.Get())
			{
				Manager->OnLoginComplete(LocalUserNum, bSuccess, UserNetId.ToString(), bSuccess ? FString() : Error);
			}
		}));
	FOnlineAccountCredentials Credentials;
	Credentials.Type = TEXT("Guest");
	Credentials.Id = GuestName;
	Credentials.Token = Invitation + TEXT(",") + GuestEmail;
	Identity->Login(0, Credentials);
}

void UVornicLoginManager::Logout(bool bChangeUser)
{
	(void)bChangeUser;
	UVornicCollabManager* Collab = GetGameInstance() ? GetGameInstance()->GetSubsystem<UVornicCollabManager>() : nullptr;
	if (Collab && Collab->IsInLobby())
	{
		TWeakObjectPtr<UVornicLoginManager> Weak(this);
		Collab->LeaveLobbyForSignOut([Weak] {
			if (UVornicLoginManager* Manager = Weak.Get())
			{
				Manager->FinishLogout();
			}
		});
		return;
	}
	FinishLogout();
}

void UVornicLoginManager::FinishLogout()
{
	const bool bWasGuest = LoginType.Equals(TEXT("Guest"), ESearchCase::IgnoreCase);
	bLoggedIn = false;
	UserId.Empty();
	UserInfo.Reset();
	UserEmail.Empty();
	UserDisplayName.Empty();
	DynamicAttributesServerURL.Empty();
	DynamicAttributesToken.Empty();
	LoginType.Empty();
	LastLoginKey.Empty();
	FVornicRestAPI::Get().SetAccessToken(FString());
	if (IOnlineSubsystem* Online = IOnlineSubsystem::Get())
	{
		if (const IOnlineIdentityPtr Identity = Online->GetIdentityInterface(); Identity.IsValid() && bWasGuest)
		{
			Identity->Logout(0);
		}
	}
	UE_LOG(LogVornicSignIn, Log, TEXT("Signed out"));
	OnVornicLogout.Broadcast();
}
