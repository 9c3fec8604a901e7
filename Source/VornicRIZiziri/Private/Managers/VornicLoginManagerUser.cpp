// The signed-in user's record and the sign-in's outcome: the user's id and record, the
// dynamic-attributes service of the session, and the completion announced to the viewer.
#include "Managers/VornicLoginManager.h"

#include "Rest/VornicRestAPI.h"
#include "Rest/VornicRestManager.h"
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
