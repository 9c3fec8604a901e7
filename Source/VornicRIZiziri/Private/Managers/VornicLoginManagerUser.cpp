// The sign-ins through the online identity and their outcome: the user's id and record, the
// dynamic-attributes service of the session, the organisation step and the completion announced to
// the viewer; and the sign-out, which leaves the current lobby first.
#include "Managers/VornicLoginManager.h"

#include "Async/Async.h"
#include "Collab/VornicCollabManager.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "Interfaces/OnlineIdentityInterface.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicURLProtocolsManager.h"
#include "Misc/LimitSetting.h"
#include "Misc/ShownText.h"
#include "OnlineIdentityVornic.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriGlobals.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicXMPPManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicSignIn, Log, All);

namespace VornicLoginManagerSignIn
{
	const TCHAR* const TypeNormal = TEXT("Normal");
	const TCHAR* const TypeKey = TEXT("Key");
	const TCHAR* const TypeGuest = TEXT("Guest");

	FOnlineAccountCredentials Credentials(const FString& Type, const FString& Id, const FString& Token)
	{
		FOnlineAccountCredentials Out;
		Out.Type = Type;
		Out.Id = Id;
		Out.Token = Token;
		return Out;
	}
}

bool UVornicLoginManager::IsLoggedIn() const
{
	return bSessionOpen || IsSignedInToIdentity();
}

bool UVornicLoginManager::IsSignedInToIdentity() const
{
	const TSharedPtr<IOnlineIdentity, ESPMode::ThreadSafe> Identity = GetIdentity();
	return Identity.IsValid() && Identity->GetLoginStatus(0) == ELoginStatus::LoggedIn;
}

FString UVornicLoginManager::GetUserGuid() const
{
	if (!IsLoggedIn())
	{
		return FString();
	}
	if (!UserId.IsEmpty())
	{
		return UserId;
	}
	// Signed in by the identity, whose completion (which sets UserId) waits for the chat sign-in.
	const TSharedPtr<IOnlineIdentity, ESPMode::ThreadSafe> Identity = GetIdentity();
	const FUniqueNetIdPtr Id = Identity.IsValid() ? Identity->GetUniquePlayerId(0) : nullptr;
	return Id.IsValid() ? Id->ToString() : FString();
}

bool UVornicLoginManager::IsLoggedInLowLevel() const
{
	return IsLoggedIn() && FVornicXMPPManager::Get()->GetLoginStatus().Equals(TEXT("LoggedIn"), ESearchCase::IgnoreCase);
}

void UVornicLoginManager::NoteSignIn(const FString& Kind, bool bAsks)
{
	if (const FOnlineIdentityVornic* Vornic = GetVornicIdentity())
	{
		SignInKinds.Add(Vornic->GetNextSignIn(), FPendingSignIn{Kind, bAsks});
	}
}

void UVornicLoginManager::Login(const FString& Email, const FString& Password, bool bKeepMe)
{
	LoginType = VornicLoginManagerSignIn::TypeNormal;
	if (const TSharedPtr<IOnlineIdentity, ESPMode::ThreadSafe> Identity = GetIdentity())
	{
		const FString Type = FString(TEXT("Vornic")) + (bKeepMe ? TEXT("-KeepMe") : TEXT("-DontKeep"));
		NoteSignIn(LoginType);
		Identity->Login(0, VornicLoginManagerSignIn::Credentials(Type, Email, Password));
	}
}

bool UVornicLoginManager::AutoLogin()
{
	LoginType = VornicLoginManagerSignIn::TypeNormal;
	const TSharedPtr<IOnlineIdentity, ESPMode::ThreadSafe> Identity = GetIdentity();
	const FOnlineIdentityVornic* Vornic = GetVornicIdentity();
	const uint32 Serial = Vornic ? Vornic->GetNextSignIn() : 0;
	NoteSignIn(LoginType);
	const bool bStarted = Identity.IsValid() && Identity->AutoLogin(0);
	if (!bStarted)
	{
		// Refused at once, reported or not: nothing of it completes later.
		SignInKinds.Remove(Serial);
		LoginType.Empty();
	}
	return bStarted;
}

bool UVornicLoginManager::KeyLogin(const FString& Key)
{
	return StartKeyLogin(Key, false);
}

bool UVornicLoginManager::StartKeyLogin(const FString& Key, bool bAskFirst)
{
	// A sign-in that asks takes its kind with its yes: until then the session is what it was.
	if (!bAskFirst)
	{
		LoginType = VornicLoginManagerSignIn::TypeKey;
	}
	if (Key.IsEmpty() || Key.Equals(LastLoginKey, ESearchCase::IgnoreCase))
	{
		return false;
	}
	LastLoginKey = Key;
	if (bAskFirst)
	{
		// A link's key signs in to an account the link chose: only once the user, shown that
		// account, says yes.
		FOnlineIdentityVornic* Vornic = GetVornicIdentity();
		if (!Vornic)
		{
			UE_LOG(LogVornicSignIn, Warning, TEXT("The link's login key is not used: no online identity can name its account"));
			return false;
		}
		TWeakObjectPtr<UVornicLoginManager> WeakThis(this);
		NoteSignIn(VornicLoginManagerSignIn::TypeKey, true);
		Vornic->KeyLoginOnceConfirmed(0, Key, [WeakThis](const FUserInfo& Account, TFunction<void(bool)> Answer) {
			if (UVornicLoginManager* Self = WeakThis.Get())
			{
				Self->AskToSignInWithLinkKey(Account, [WeakThis, Answer](bool bYes) {
					UVornicLoginManager* Asker = WeakThis.Get();
					if (!Asker || !bYes)
					{
						Answer(bYes);
						return;
					}
					Asker->LoginType = VornicLoginManagerSignIn::TypeKey;
					// The yes signs the user signed in now out: as Logout does, they leave their lobby
					// first, told to the service while the session's token is still theirs.
					const UGameInstance* GameInstance = Asker->GetGameInstance();
					if (UVornicCollabManager* Collab = GameInstance ? GameInstance->GetSubsystem<UVornicCollabManager>() : nullptr)
					{
						Collab->LeaveLobbyForSignOut([Answer] { Answer(true); });
						return;
					}
					Answer(true);
				});
			}
			else
			{
				Answer(false);
			}
		});
		return true;
	}
	if (const TSharedPtr<IOnlineIdentity, ESPMode::ThreadSafe> Identity = GetIdentity())
	{
		NoteSignIn(VornicLoginManagerSignIn::TypeKey);
		Identity->Login(0, VornicLoginManagerSignIn::Credentials(TEXT("Vornic-Key"), Key, Key));
	}
	return true;
}

void UVornicLoginManager::AskToSignInWithLinkKey(const FUserInfo& Account, TFunction<void(bool)> Answer)
{
	UVornicUIManager* UI = GetUIManager();
	if (!UI)
	{
		Answer(false);
		return;
	}
	// The question stands alone, not behind the sign-in's overlay.
	UI->HideLoading(LoadingGuid);
	const FString Question = LinkKeyQuestion(Account);
	if (Question.IsEmpty())
	{
		UE_LOG(LogVornicSignIn, Warning, TEXT("The link's login key is not used: its account has no id to show, and no e-mail address that can be shown whole"));
		ShowNotice(TEXT("Notice"), TEXT("SignInWithLinkKeyUnnamed"), true, TEXT("OK"), TEXT("Cancel"));
		Answer(false);
		return;
	}
	// One answer: yes, no, or no when the box goes without either (closed, or every box cleared).
	// The box is gone before its button's action runs, so that case answers on a later frame.
	struct FQuestion
	{
		TFunction<void(bool)> Answer;
		TWeakObjectPtr<UVornicUIManager> UI;
		FDelegateHandle BoxRemoved;
		void Give(bool bYes)
		{
			if (UVornicUIManager* Live = UI.Get())
			{
				Live->OnMessageBoxRemoved.Remove(BoxRemoved);
			}
			if (TFunction<void(bool)> Once = MoveTemp(Answer))
			{
				Answer = nullptr;
				Once(bYes);
			}
		}
	};
	const TSharedRef<FQuestion> Asked = MakeShared<FQuestion>();
	Asked->Answer = MoveTemp(Answer);
	Asked->UI = UI;
	FMessageCallbacks Callbacks;
	Callbacks.bShowCancel = true;
	Callbacks.OnConfirm.AddLambda([Asked] { Asked->Give(true); });
	Callbacks.OnCancel.AddLambda([Asked] { Asked->Give(false); });
	const FGuid Box = UI->ShowMessage(TEXT("SignInWithLinkKey"), Question, Callbacks, true, TEXT("SignIn"), TEXT("Cancel"));
	Asked->BoxRemoved = UI->OnMessageBoxRemoved.AddLambda([Asked, Box](const FGuid& Removed) {
		if (Removed == Box)
		{
			AsyncTask(ENamedThreads::GameThread, [Asked] { Asked->Give(false); });
		}
	});
}

FString UVornicLoginManager::LinkKeyQuestion(const FUserInfo& Account)
{
	// The address is what the service vouches for: it comes first and as a person can check it
	// (what could read as another address shown as marks, a long one cut in its local part before
	// its domain), so that nothing the account's owner wrote in its name (padding, a look-alike
	// address) can push it out of the box. The address and the name are each isolated (U+2068 ...
	// U+2069), so that right-to-left text in one never reorders the other or the question around it.
	static const TLimitSetting<int32> MaxNameChars(TEXT("VornicLinks"), TEXT("MaxPromptAccountNameChars"), 64, 1, 4096);
	const int32 MaxChars = UVornicURLProtocolsManager::GetMaxPromptChars();
	int32 HiddenChars = 0;
	const FString Email = FShownText::Address(Account.Email, MaxChars, HiddenChars);
	const FString Name = FShownText::QuotableName(Account.Name, MaxNameChars.Get());
	const FString Id = FShownText::QuotableName(Account.Guid, MaxChars);
	const auto Isolated = [](const FString& Text) { return TEXT("\u2068") + Text + TEXT("\u2069"); };
	const auto WithName = [&](const FString& Head) { return Name.IsEmpty() ? Isolated(Head) : Isolated(Head) + TEXT(" (") + Isolated(Name) + TEXT(")"); };
	if (!Email.IsEmpty() && HiddenChars == 0)
	{
		return UVornicURLProtocolsManager::LinkPromptOfShown(TEXT("SignInWithLinkKeyConfirm"),
			TEXT("A link asks to sign you in as \"{0}\", an account the link chose. What you then save, share or upload goes to that account. Sign in as \"{0}\"?"),
			WithName(Email));
	}
	if (!Email.IsEmpty())
	{
		// Two long addresses may differ only where the cut is: the question says that part is not
		// shown and names the account by the service's id too. Without an id it cannot be told apart.
		if (Id.IsEmpty())
		{
			return FString();
		}
		const FString Pattern = VornicNewPortalLoc(TEXT("SignInWithLinkKeyConfirmCut"),
			TEXT("A link asks to sign you in as \"{0}\", an account the link chose, whose e-mail address is too long to show whole ({1} of its characters are left out); the service knows it as \"{2}\". What you then save, share or upload goes to that account. Sign in as \"{0}\"?"));
		return FText::Format(FTextFormat::FromString(Pattern), FText::FromString(WithName(Email)), FText::AsNumber(HiddenChars), FText::FromString(Isolated(Id))).ToString();
	}
	// Without an address to show, a name alone would read as the account it names: the question
	// says there is none and names the account by the service's id first.
	if (Id.IsEmpty())
	{
		return FString();
	}
	return UVornicURLProtocolsManager::LinkPromptOfShown(TEXT("SignInWithLinkKeyConfirmNoEmail"),
		TEXT("A link asks to sign you in to an account the link chose that has no e-mail address to show; the service knows it as \"{0}\". What you then save, share or upload goes to that account. Sign in to the account without an e-mail address?"),
		WithName(Id));
}

bool UVornicLoginManager::HasKeyForLogin() const
{
	return !GetPendingKeyLogin().IsEmpty();
}

bool UVornicLoginManager::HandleKeyLogin()
{
	const FString Key = GetPendingKeyLogin();
	const UVornicGameInstance* GameInstance = GetGameInstance<UVornicGameInstance>();
	const TSharedPtr<FLaunchData> Launch = GameInstance ? GameInstance->GetLaunchData() : nullptr;
	return !Key.IsEmpty() && StartKeyLogin(Key, Launch.IsValid() && Launch->bKeyLoginFromLink);
}

bool UVornicLoginManager::CheckKeylogging()
{
	if (!HasKeyForLogin() || !HandleKeyLogin())
	{
		return false;
	}
	if (UVornicUIManager* UI = GetUIManager())
	{
		LoadingGuid = UI->ShowLoading(TEXT("LoggingIn"), false);
	}
	return true;
}

void UVornicLoginManager::PairDevice(const FString& PairedUserId)
{
	if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get())
	{
		Database->ToggleActiveUser(PairedUserId, true);
	}
	if (const TSharedPtr<IOnlineIdentity, ESPMode::ThreadSafe> Identity = GetIdentity())
	{
		// The paired device's password is a setting of the identity, never logged. An account's
		// sign-in without the sign-in form: no kind of its own, and its organisations are asked.
		NoteSignIn(FString());
		Identity->Login(0, VornicLoginManagerSignIn::Credentials(TEXT("Vornic-Pair"), PairedUserId, FOnlineIdentityVornic::GetPairLoginPassword()));
	}
}

void UVornicLoginManager::GuestLogin(const FString& GuestName, const FString& GuestEmail, const FString& Invitation)
{
	LoginType = VornicLoginManagerSignIn::TypeGuest;
	const TSharedPtr<IOnlineIdentity, ESPMode::ThreadSafe> Identity = GetIdentity();
	if (!Identity.IsValid())
	{
		UE_LOG(LogVornicSignIn, Warning, TEXT("A guest cannot sign in without the online identity"));
		return;
	}
	// The identity splits the token at its first comma: the link comes first.
	NoteSignIn(LoginType);
	Identity->Login(0, VornicLoginManagerSignIn::Credentials(TEXT("Vornic-Guest"), GuestName, Invitation + TEXT(",") + GuestEmail));
}

void UVornicLoginManager::BroadcastLogin(bool bSuccess)
{
	if (bSuccess && IsLoggedIn())
	{
		LoadAIKey();
	}
	OnVornicLogin.Broadcast(bSuccess);
}

void UVornicLoginManager::SetXmppUnavailable(bool bUnavailable)
{
	if (bXmppUnavailable != bUnavailable)
	{
		bXmppUnavailable = bUnavailable;
		OnCollabReachableChanged.Broadcast(!bUnavailable);
	}
}

void UVornicLoginManager::OnLoginComplete(int32 LocalUserNum, bool bSuccess, const FUniqueNetId& InUserId, const FString& Error)
{
	OnLoginComplete(LocalUserNum, bSuccess, InUserId.ToString(), Error);
}

void UVornicLoginManager::OnLoginComplete(int32 /*LocalUserNum*/, bool bSuccess, const FString& InUserId, const FString& Error)
{
	if (UVornicUIManager* UI = GetUIManager())
	{
		UI->HideLoading(LoadingGuid);
	}
	// The completing sign-in's own kind; one not started here (the identity's own, or without the
	// service's identity) is of the kind the session has.
	const FOnlineIdentityVornic* Vornic = GetVornicIdentity();
	const uint32 Serial = Vornic ? Vornic->GetReportedSignIn() : 0;
	FString Kind = LoginType;
	bool bAsked = false;
	bool bLaterUnderWay = false;
	if (FPendingSignIn* Own = SignInKinds.Find(Serial))
	{
		Kind = MoveTemp(Own->Kind);
		bAsked = Own->bAsks;
		SignInKinds.Remove(Serial);
		for (const TPair<uint32, FPendingSignIn>& Other : SignInKinds)
		{
			bLaterUnderWay |= Other.Key > Serial;
		}
	}
	if (!bSuccess && bSessionOpen && IsSignedInToIdentity())
	{
		// A sign-in that never took the signed-in user's place: the session stays exactly as it was,
		// with its kind, its stored sign-in and no event (OnVornicLogin(false) reads as its end to
		// the content and party managers). A link key answered no, or refused before its yes, shows
		// nothing more; any other failure shows its error where a failed sign-in of its kind does.
		UE_LOG(LogVornicSignIn, Warning, TEXT("A sign-in failed and the signed-in user stays signed in: %s"), *FVornicRestManager::DescribeFailure(Error));
		if (!bAsked)
		{
			ShowSignInFailure(Kind, Error);
		}
		if (!bLaterUnderWay)
		{
			LoginType = SessionLoginType;
		}
		return;
	}
	if (!bSuccess)
	{
		UE_LOG(LogVornicSignIn, Warning, TEXT("Sign-in failed: %s"), *FVornicRestManager::DescribeFailure(Error));
		ShowSignInFailure(Kind, Error);
		// A sign-in started since is still to come, and its kind stays the pending session's.
		if (!bLaterUnderWay)
		{
			LoginType.Empty();
		}
		CleanUpStoredUser();
		BroadcastLogin(false);
		return;
	}
	if (!Error.IsEmpty())
	{
		// The identity's notice: the chat sign-in failed ("XMPPError").
		ShowNotice(TEXT("Notice"), Error, true, TEXT("OK"), TEXT("Cancel"));
	}
	SetXmppUnavailable(!Error.IsEmpty());
	if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get())
	{
		Database->ToggleActiveUser(InUserId, true);
	}
	++SessionGeneration;
	bSessionOpen = true;
	LoginType = Kind;
	SessionLoginType = Kind;
	UserId = InUserId;
	TSharedPtr<FUserInfo> Record;
	if (const TSharedPtr<IOnlineIdentity, ESPMode::ThreadSafe> Identity = GetIdentity())
	{
		if (const FUniqueNetIdPtr NetId = Identity->CreateUniquePlayerId(InUserId))
		{
			if (const TSharedPtr<FUserOnlineAccount> Account = Identity->GetUserAccount(*NetId); Account.IsValid() && GetVornicIdentity())
			{
				Record = StaticCastSharedPtr<FUserOnlineAccountVornic>(Account)->UserInfo;
			}
		}
	}
	if (!Record.IsValid())
	{
		Record = MakeShared<FUserInfo>();
		Record->Guid = InUserId;
	}
	UserInfo = Record;
	OnUserInfoUpdateSuccess(Record);
	FetchDynamicAttributesToken(Kind);
}

void UVornicLoginManager::ShowSignInFailure(const FString& Kind, const FString& Error)
{
	UVornicNewPortalController* Portal = GetPortalController();
	if (!Portal)
	{
		return;
	}
	if (Kind.Equals(VornicLoginManagerSignIn::TypeNormal, ESearchCase::IgnoreCase))
	{
		Portal->ShowSignInError(Error);
	}
	else if (Kind.Equals(VornicLoginManagerSignIn::TypeGuest, ESearchCase::IgnoreCase))
	{
		Portal->ShowInviteLoginError(Error);
	}
}

void UVornicLoginManager::FetchDynamicAttributesToken(const FString& Kind)
{
	const uint32 Generation = SessionGeneration;
	const TWeakObjectPtr<UVornicLoginManager> Weak(this);
	TSharedPtr<FGetAttributesTokenCommand> Command = MakeShared<FGetAttributesTokenCommand>();
	Command->OnSuccess.BindLambda([Weak, Generation, Kind](const FString& Token, const FString& ServerUrl) {
		if (UVornicLoginManager* Self = Weak.Get(); Self && Self->SessionGeneration == Generation)
		{
			Self->DynamicAttributesToken = Token;
			Self->DynamicAttributesServerURL = ServerUrl;
			Self->CompleteSignIn(Kind);
		}
	});
	Command->OnFailure.BindLambda([Weak, Generation, Kind](const FString&) {
		if (UVornicLoginManager* Self = Weak.Get(); Self && Self->SessionGeneration == Generation)
		{
			Self->DynamicAttributesToken.Empty();
			Self->DynamicAttributesServerURL.Empty();
			Self->CompleteSignIn(Kind);
		}
	});
	FVornicRestManager::Get().GetDynamicAttributesToken(Command);
}

void UVornicLoginManager::CompleteSignIn(const FString& Kind)
{
	if (Kind.Equals(VornicLoginManagerSignIn::TypeKey, ESearchCase::IgnoreCase) ||
		Kind.Equals(VornicLoginManagerSignIn::TypeGuest, ESearchCase::IgnoreCase))
	{
		BroadcastLogin(true);
		return;
	}
	const uint32 Generation = SessionGeneration;
	const TWeakObjectPtr<UVornicLoginManager> Weak(this);
	TSharedPtr<FGetOrgsCommand> Command = MakeShared<FGetOrgsCommand>();
	Command->OnSuccess.BindLambda([Weak, Generation](const TArray<TSharedPtr<FOrgData>>& Organizations) {
		if (UVornicLoginManager* Self = Weak.Get(); Self && Self->SessionGeneration == Generation)
		{
			Self->OnGetOrgsSuccess(Organizations);
		}
	});
	Command->OnFailure.BindLambda([Weak, Generation](const FString& Error) {
		if (UVornicLoginManager* Self = Weak.Get(); Self && Self->SessionGeneration == Generation)
		{
			Self->OnGetOrgsFailed(Error);
		}
	});
	FVornicRestManager::Get().GetOrgs(Command);
}

void UVornicLoginManager::OnGetOrgsSuccess(const TArray<TSharedPtr<FOrgData>>& Organizations)
{
	if (Organizations.IsEmpty())
	{
		BroadcastLogin(true);
		return;
	}
	// The portal's choice completes the sign-in through SetActiveOrganization.
	UE_LOG(LogVornicSignIn, Log, TEXT("Sign-in waits for the choice of one of %d organisations"), Organizations.Num());
	if (UVornicNewPortalController* Portal = GetPortalController())
	{
		Portal->ShowOrganizationSelect(Organizations);
	}
}

void UVornicLoginManager::OnGetOrgsFailed(const FString& Error)
{
	UE_LOG(LogVornicSignIn, Log, TEXT("No organisations read: %s"), *FVornicRestManager::DescribeFailure(Error));
	BroadcastLogin(true);
}

void UVornicLoginManager::SetActiveOrganization(const FString& OrganizationGuid)
{
	const TWeakObjectPtr<UVornicLoginManager> Weak(this);
	TSharedPtr<FSetActiveOrgCommand> Command = MakeShared<FSetActiveOrgCommand>();
	Command->OrgGuid = OrganizationGuid;
	Command->OnSuccess.BindLambda([Weak, OrganizationGuid]() {
		if (UVornicLoginManager* Self = Weak.Get())
		{
			Self->OnSetActiveOrgSuccess(OrganizationGuid);
		}
	});
	Command->OnFailure.BindLambda([Weak](const FString& Error) {
		if (UVornicLoginManager* Self = Weak.Get())
		{
			Self->OnSetActiveOrgFailed(Error);
		}
	});
	FVornicRestManager::Get().SetActiveOrg(Command);
}

void UVornicLoginManager::OnSetActiveOrgSuccess(const FString& OrganizationGuid)
{
	if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get())
	{
		Database->SetUserOrg(OrganizationGuid);
	}
	if (UserInfo.IsValid())
	{
		UserInfo->RefOrg = OrganizationGuid;
	}
	BroadcastLogin(true);
}

void UVornicLoginManager::OnSetActiveOrgFailed(const FString& Error)
{
	// The session stays signed in with its user id; only the organisation is missing.
	ShowNotice(TEXT("Error"), Error, false, TEXT("Close"), TEXT("Cancel"));
	BroadcastLogin(true);
}

void UVornicLoginManager::CleanUpStoredUser()
{
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	if (Database == nullptr)
	{
		return;
	}
	FString AnyUser;
	FString ActiveUser;
	if (Database->GetActiveUser(AnyUser, false) && !Database->GetActiveUser(ActiveUser, true))
	{
		Database->LogOutUser();
	}
	FString LoggedIn;
	if (Database->GetLoggedInUser(LoggedIn))
	{
		Database->ToggleActiveUser(LoggedIn, false);
	}
}

void UVornicLoginManager::Logout(bool bClearOverlays)
{
	// A sign-out already waits for the lobby to be left; the collaboration manager forgets the lobby
	// at once, so this holds also when no lobby is current any more.
	if (bLogoutWaitsForLobby)
	{
		return;
	}
	const UGameInstance* GameInstance = GetGameInstance();
	UVornicCollabManager* Collab = GameInstance ? GameInstance->GetSubsystem<UVornicCollabManager>() : nullptr;
	if (Collab && Collab->IsInLobby())
	{
		bLogoutWaitsForLobby = true;
		const TWeakObjectPtr<UVornicLoginManager> Weak(this);
		Collab->LeaveLobbyForSignOut([Weak, bClearOverlays] {
			if (UVornicLoginManager* Self = Weak.Get())
			{
				Self->bLogoutWaitsForLobby = false;
				Self->Logout(bClearOverlays);
			}
		});
		return;
	}
	bLogoutWaitsForLobby = false;
	if (bClearOverlays)
	{
		if (UVornicUIManager* UI = GetUIManager())
		{
			UI->ClearOverlay();
		}
	}
	LoginType.Empty();
	// The identity reports the end through OnLogoutComplete; without one the session ends here.
	if (const TSharedPtr<IOnlineIdentity, ESPMode::ThreadSafe> Identity = GetIdentity(); Identity.IsValid() && BoundIdentity.IsValid())
	{
		Identity->Logout(0);
		return;
	}
	OnLogoutComplete(0, true);
}

void UVornicLoginManager::OnLogoutComplete(int32 /*LocalUserNum*/, bool /*bSuccess*/)
{
	if (UVornicUIManager* UI = GetUIManager())
	{
		UI->HideLoading(LoadingGuid);
	}
	// Answers of the ended session still on their way are dropped.
	++SessionGeneration;
	++AIKeyGeneration;
	bSessionOpen = false;
	DynamicAttributesToken.Empty();
	DynamicAttributesServerURL.Empty();
	SetAIKey(FString());
	if (bXmppUnavailable)
	{
		SetXmppUnavailable(false);
	}
	UE_LOG(LogVornicSignIn, Log, TEXT("Signed out"));
	OnVornicLogout.Broadcast();
}

void UVornicLoginManager::SetSignedInUser(bool bInLoggedIn, const FString& Email, const FString& DisplayName,
	TOptional<FDataOrganizationInfo> Organization, const FString& UserGuid)
{
	++SessionGeneration;
	bSessionOpen = bInLoggedIn;
	if (bInLoggedIn)
	{
		UserInfo = MakeShared<FUserInfo>();
		UserInfo->Name = DisplayName;
		UserInfo->Email = Email;
		UserInfo->Guid = UserGuid;
		UserInfo->ActiveDataOrg = Organization;
		UserId = UserGuid;
	}
	else
	{
		UserInfo.Reset();
		UserId.Empty();
		DynamicAttributesServerURL.Empty();
		DynamicAttributesToken.Empty();
		++AIKeyGeneration;
		SetAIKey(FString());
	}
	OnVornicLogin.Broadcast(bInLoggedIn);
}
