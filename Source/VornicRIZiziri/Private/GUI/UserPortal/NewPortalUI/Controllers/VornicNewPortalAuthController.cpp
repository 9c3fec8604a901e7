/*
 * Runs the portal's sign-in, registration, password reset and change, device pairing and choice of
 * organisation. Events of the desktop root lead to handlers that check the input and call the
 * login manager or the web service. The outcome of a login returns through the login manager's
 * events, and bAwaitingSignIn connects the two by marking a sign-in started from the portal.
 * ApplySessionToRoot then copies the session state to the root. OnInit and Shutdown add and remove
 * the login manager's events, while BindRoot has to run for a root before its events arrive here.
 */
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalAuthController.h"

#include "Engine/GameInstance.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalAccountController.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAuthModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "Internationalization/Regex.h"
#include "Managers/VornicFriendsManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicPartyManager.h"
#include "Managers/VornicUIManager.h"
#include "Rest/UserInfo.h"
#include "Rest/VornicRestCommands.h"
#include "Rest/VornicRestManager.h"
#include "TimerManager.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicPortalAuth, Log, All);

namespace VornicNewPortalAuthImpl
{
	// Gives null both when there is no owner and when its account controller is missing or of
	// another class, so callers need a single test.
	UVornicNewPortalAccountController* AccountOf(const UVornicNewPortalController* Owner)
	{
		return Owner ? Cast<UVornicNewPortalAccountController>(Owner->AccountController) : nullptr;
	}
}

using namespace VornicNewPortalAuthImpl;

// --- Helpers ---

UVornicNewPortalDesktopAuthModal* UVornicNewPortalAuthController::GetAuthModal() const
{
	const UVornicNewPortalDesktopRoot* Root = GetRoot();
	return Root ? Root->AuthModal : nullptr;
}

void UVornicNewPortalAuthController::ShowLoading(const FString& Caption) const
{
	if (UVornicNewPortalDesktopRoot* Root = GetRoot())
	{
		Root->ShowLoading(Caption, false);
	}
}

void UVornicNewPortalAuthController::HideLoading() const
{
	if (UVornicNewPortalDesktopRoot* Root = GetRoot())
	{
		Root->HideLoading();
	}
}

// Tests the shape and not whether the address exists. The pattern spans the whole text and wants
// one @ with text before it, then a dot with text on both sides, and no white space anywhere.
bool UVornicNewPortalAuthController::IsPlausibleEmail(const FString& Email)
{
	FRegexMatcher Matcher(FRegexPattern(TEXT("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$")), Email);
	return Matcher.FindNext();
}

// Pads to at least four digits: 42 becomes "0042", while 12345 stays "12345".
FString UVornicNewPortalAuthController::FormatPairingCode(int32 Number)
{
	return FString::Printf(TEXT("%04d"), Number);
}

// --- Lifecycle ---

void UVornicNewPortalAuthController::OnInit()
{
	UVornicLoginManager* Login = GetLoginManager();
	if (!Login)
	{
		return;
	}
	// A first login and a later re-login share one handler; bAwaitingSignIn tells it whether the
	// user is waiting in the dialog.
	Login->OnVornicLogin.AddUObject(this, &UVornicNewPortalAuthController::HandleLoginChanged);
	Login->OnVornicReLogin.AddUObject(this, &UVornicNewPortalAuthController::HandleLoginChanged);
	Login->OnVornicLogout.AddUObject(this, &UVornicNewPortalAuthController::HandleLogout);
	Login->OnUserInfoChanged.AddUObject(this, &UVornicNewPortalAuthController::HandleUserInfoChanged);
}

// RemoveAll finds the bindings by this object, so no handles need to be kept. The poll timer and
// any sign-up credentials still held go as well.
void UVornicNewPortalAuthController::Shutdown()
{
	if (UVornicLoginManager* Login = GetLoginManager())
	{
		Login->OnVornicLogin.RemoveAll(this);
		Login->OnVornicReLogin.RemoveAll(this);
		Login->OnVornicLogout.RemoveAll(this);
		Login->OnUserInfoChanged.RemoveAll(this);
	}
	StopLoginPairingPoll();
	PendingEmail.Empty();
	PendingPassword.Empty();
}

// Call this once per root. Each call adds the handlers again, so a second one for the same root
// would handle every event twice.
void UVornicNewPortalAuthController::BindRoot(UVornicNewPortalDesktopRoot* Root)
{
	if (!Root)
	{
		return;
	}
	Root->OnAuthEvent.AddUObject(this, &UVornicNewPortalAuthController::HandleAuthEvent);
	Root->OnOrganizationSelected.AddUObject(this, &UVornicNewPortalAuthController::HandleOrganizationSelected);
	Root->OnChangePassword.AddUObject(this, &UVornicNewPortalAuthController::HandleChangePassword);
}

// --- Requests of the services ---

void UVornicNewPortalAuthController::ShowSignIn()
{
	// The portal is shown first because the dialog is reached through its root.
	if (Owner)
	{
		Owner->ShowPortal();
	}
	if (UVornicNewPortalDesktopAuthModal* Modal = GetAuthModal())
	{
		Modal->Open();
	}
}

void UVornicNewPortalAuthController::ShowSignInError(const FString& MessageKey)
{
	// Cleared ahead of the root check, so the wait ends even when there is no portal to show the
	// message in.
	bAwaitingSignIn = false;
	if (!GetRoot())
	{
		return;
	}
	HideLoading();
	if (UVornicNewPortalDesktopAuthModal* Modal = GetAuthModal())
	{
		Modal->Open();
		Modal->SetError(LocalizedMessage(MessageKey));
	}
}

// Does not wait for the user. False means that the sign-in dialog was asked for and that the
// caller should not go on as signed in.
bool UVornicNewPortalAuthController::EnsureSignedIn()
{
	const UVornicLoginManager* Login = GetLoginManager();
	if (Login && Login->IsLoggedIn())
	{
		return true;
	}
	ShowSignIn();
	return false;
}

// Finds the name in the list last offered by ShowOrganizationSelect. An id that is not in that
// list, for instance because no choice has been offered yet, is returned as its own label.
FString UVornicNewPortalAuthController::OrganizationLabel(const FString& RefOrg) const
{
	if (RefOrg.IsEmpty())
	{
		return VornicNewPortalLoc(TEXT("Personal"), TEXT("Personal"));
	}
	for (const TPair<FString, FString>& Entry : OfferedOrganizations)
	{
		if (Entry.Key.Equals(RefOrg, ESearchCase::IgnoreCase))
		{
			return Entry.Value;
		}
	}
	return RefOrg;
}

// Reads the login state afresh at each call, so it can be repeated after a login, a logout or a
// change of the user record.
void UVornicNewPortalAuthController::ApplySessionToRoot()
{
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!Root)
	{
		return;
	}
	const UVornicLoginManager* Login = GetLoginManager();
	if (!Login || !Login->IsLoggedIn())
	{
		Root->SetSignedIn(false);
		Root->SetCourseMode(false);
		return;
	}
	Root->SetSignedIn(true);
	UVornicNewPortalAccountController* Account = AccountOf(Owner);
	if (const TSharedPtr<FUserInfo> Record = Login->GetUserInfo())
	{
		// An account with an organisation turns course mode on; an empty RefOrg is the personal
		// account and turns it off.
		Root->SetCourseMode(!Record->RefOrg.IsEmpty());
		Root->SetAccount(Record->Name, OrganizationLabel(Record->RefOrg));
		Root->SetAccountEmail(Record->Email);
		Root->SetUserAbout(Record->About);
		Root->SetUserPhoto(Account ? Account->LoadUserPhoto(Record) : nullptr);
	}
	if (Account)
	{
		// This runs at each change of the user record. Rebuilding from the lists in memory is
		// enough to move the selection, whereas fetching would cost three requests every time.
		if (Account->HasAvatarOptions())
		{
			Account->RebuildAvatarOptionsAndPush();
		}
		else
		{
			Account->ApplyAvatarsToRoot();
		}
	}
}

// --- Root events ---

void UVornicNewPortalAuthController::HandleAuthEvent(const FString& Name, const FString& Payload)
{
	const FName Event(*Name);
	// For sign-in, sign-up and reset the payload is the email. Passwords are not part of the
	// event; the handlers read them from the dialog.
	const FString Trimmed = Payload.TrimStartAndEnd();
	if (Event == FName(TEXT("Auth.SignIn")))
	{
		HandleSignIn(Trimmed);
	}
	else if (Event == FName(TEXT("Auth.Logout")))
	{
		if (UVornicLoginManager* Login = GetLoginManager())
		{
			Login->Logout(false);
		}
	}
	else if (Event == FName(TEXT("Auth.SignUp")))
	{
		HandleSignUp(Trimmed);
	}
	else if (Event == FName(TEXT("Auth.SendReset")))
	{
		HandleSendReset(Trimmed);
	}
	else if (Event == FName(TEXT("Auth.PairCodeRequested")) || Event == FName(TEXT("Auth.PairRefresh")))
	{
		RequestLoginPairingCode();
	}
	else if (Event == FName(TEXT("Auth.PairAborted")))
	{
		StopLoginPairingPoll();
	}
}

void UVornicNewPortalAuthController::HandleSignIn(const FString& Email)
{
	UVornicNewPortalDesktopAuthModal* Modal = GetAuthModal();
	UVornicLoginManager* Login = GetLoginManager();
	if (!Modal || !Login)
	{
		return;
	}
	// Taken as typed, without trimming, since a space can be part of a password.
	const FString& Password = Modal->GetSignInPassword();
	if (Email.IsEmpty() || Password.IsEmpty())
	{
		Modal->SetError(VornicNewPortalLoc(TEXT("EnterYourEmailAndPassword"), TEXT("Enter your email and password.")));
		return;
	}
	// Set before Login is called, because the result may arrive during the call.
	// HandleLoginChanged would otherwise take it for a background login and leave the loading
	// screen up.
	bAwaitingSignIn = true;
	ShowLoading(VornicNewPortalLoc(TEXT("SigningIn"), TEXT("Signing in...")));
	Login->Login(Email, Password, Modal->bKeepLoggedIn);
}

// Sorts four cases. A failure the user waits for reopens the dialog with an error, and a success
// closes it and refreshes the portal. A background success refreshes without touching the dialog,
// and a background failure changes nothing.
void UVornicNewPortalAuthController::HandleLoginChanged(bool bSuccess)
{
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!Root)
	{
		bAwaitingSignIn = false;
		return;
	}
	if (bAwaitingSignIn)
	{
		bAwaitingSignIn = false;
		HideLoading();
		UVornicNewPortalDesktopAuthModal* Modal = GetAuthModal();
		if (!bSuccess)
		{
			if (Modal)
			{
				Modal->Open();
				Modal->SetError(VornicNewPortalLoc(TEXT("SignInFailedCheckYourEmailAndPasswordThenTryAgai"),
					TEXT("Sign in failed. Check your email and password, then try again.")));
			}
			return;
		}
		if (Modal)
		{
			Modal->Close();
		}
	}
	else if (!bSuccess)
	{
		return;
	}
	ApplySessionToRoot();
	// The caches go before the refresh, so entries of an earlier session are not carried into the
	// new one.
	Root->ClearLibraryCaches();
	UVornicNewPortalSubController* Library = Owner ? Owner->LibraryController : nullptr;
	if (Library)
	{
		Library->RefreshLibrary();
	}
	if (UVornicFriendsManager* Friends = GetGameInstance() ? GetGameInstance()->GetSubsystem<UVornicFriendsManager>() : nullptr)
	{
		Friends->UpdateFriendsLists();
	}
	if (UVornicNewPortalSubController* People = Owner ? Owner->PeopleController : nullptr)
	{
		People->RefreshConversations();
	}
}

// The account's state is dropped first, so no later step works with the former user's avatar lists
// or pending photo.
void UVornicNewPortalAuthController::HandleLogout()
{
	if (UVornicNewPortalAccountController* Account = AccountOf(Owner))
	{
		Account->ResetSessionState();
	}
	ApplySessionToRoot();
	if (UVornicNewPortalSubController* People = Owner ? Owner->PeopleController : nullptr)
	{
		People->ApplyContactsToRoot();
		People->ApplyNotificationsToRoot();
	}
	if (UVornicNewPortalSubController* Library = Owner ? Owner->LibraryController : nullptr)
	{
		Library->HandleLoggedOut();
	}
}

void UVornicNewPortalAuthController::HandleUserInfoChanged()
{
	// The login manager reports a change of the record, not which request caused it. The account
	// controller decides by its own flag whether a save was waiting for this.
	if (UVornicNewPortalAccountController* Account = AccountOf(Owner))
	{
		Account->HandleProfileSaveFinished(true);
	}
	ApplySessionToRoot();
}

void UVornicNewPortalAuthController::HandleChangePassword(const FString& Current, const FString& New)
{
	TSharedPtr<FChangePasswordCommand> Command = MakeShared<FChangePasswordCommand>();
	Command->CurrentPassword = Current;
	Command->NewPassword = New;
	// The event brings the new password once, so it fills both fields; two typed entries are not
	// compared here.
	Command->ConfirmPassword = New;
	TWeakObjectPtr<UVornicNewPortalAuthController> WeakThis(this);
	Command->OnSuccess.BindLambda([WeakThis](const FString& Message)
	{
		UVornicNewPortalAuthController* Self = WeakThis.Get();
		if (!Self)
		{
			return;
		}
		// A changed password ends the session, and the user has to sign in again. A failed change
		// leaves the session alone and just shows the error.
		if (UVornicLoginManager* Login = Self->GetLoginManager())
		{
			Login->Logout(false);
		}
		if (UVornicNewPortalDesktopRoot* Root = Self->GetRoot())
		{
			Root->ShowInfo(LocalizedMessage(TEXT("PasswordChanged")), LocalizedMessage(Message), LocalizedMessage(TEXT("OK")),
				EVornicNewPortalConfirmTone::Success, nullptr, NAME_None);
		}
	});
	Command->OnFailure.BindLambda([WeakThis](const FString& Error)
	{
		UVornicNewPortalAuthController* Self = WeakThis.Get();
		if (UVornicNewPortalDesktopRoot* Root = Self ? Self->GetRoot() : nullptr)
		{
			Root->ShowInfo(LocalizedMessage(TEXT("Error")), LocalizedMessage(Error), LocalizedMessage(TEXT("OK")), EVornicNewPortalConfirmTone::Danger,
				nullptr, NAME_None);
		}
	});
	FVornicRestManager::Get().ChangePassword(Command);
}

// Checks the dialog's fields in order and shows the first problem found; no request is sent until
// all checks pass. The name is trimmed, so one made of spaces counts as empty, while the passwords
// are compared exactly as typed.
void UVornicNewPortalAuthController::HandleSignUp(const FString& Email)
{
	UVornicNewPortalDesktopAuthModal* Modal = GetAuthModal();
	if (!Modal)
	{
		return;
	}
	const FString Name = Modal->GetSignUpName().TrimStartAndEnd();
	const FString& Password = Modal->GetSignUpPassword();
	const FString& Confirm = Modal->GetSignUpConfirmPassword();
	if (Name.IsEmpty() || Email.IsEmpty() || Password.IsEmpty())
	{
		Modal->SetError(VornicNewPortalLoc(TEXT("EnterYourNameEmailAndPassword"), TEXT("Enter your name, email and password.")));
		return;
	}
	if (!Password.Equals(Confirm, ESearchCase::CaseSensitive))
	{
		Modal->SetError(VornicNewPortalLoc(TEXT("ThePasswordsDoNotMatch"), TEXT("The passwords do not match.")));
		return;
	}
	if (!Modal->bAgreedToTerms)
	{
		Modal->SetError(VornicNewPortalLoc(TEXT("PleaseAgreeToTheTermsOfServiceAndPrivacyPolicy"), TEXT("Please agree to the Terms of Service and Privacy Policy.")));
		return;
	}
	TSharedPtr<FRegisterUserCommand> Command = MakeShared<FRegisterUserCommand>();
	Command->Name = Name;
	Command->Email = Email;
	Command->Password = Password;
	Command->ConfirmPassword = Confirm;
	// Reset for each attempt, so the mark of an earlier sign-up cannot sign this account in.
	bSignInAfterRegister = false;
	const UVornicPartyManager* Party = GetGameInstance() ? GetGameInstance()->GetSubsystem<UVornicPartyManager>() : nullptr;
	// A pending scheduled session is named as the source of the registration, and the new user is
	// signed in directly afterwards. The email and password are therefore kept until the answer
	// comes. Without such a session they are not stored, and the user signs in by hand.
	if (Party && !Party->PendingScheduledSessionId.IsEmpty())
	{
		Command->Source = TEXT("ScheduledSession");
		Command->SourceId = Party->PendingScheduledSessionId;
		bSignInAfterRegister = true;
		// The new account signs in as the box says, like any other sign-in.
		bKeepAfterRegister = Modal->bKeepLoggedIn;
		PendingEmail = Email;
		PendingPassword = Password;
	}
	TWeakObjectPtr<UVornicNewPortalAuthController> WeakThis(this);
	Command->OnSuccess.BindLambda([WeakThis](const FString& Message)
	{
		if (UVornicNewPortalAuthController* Self = WeakThis.Get())
		{
			Self->OnRegisterSuccess(Message);
		}
	});
	Command->OnFailure.BindLambda([WeakThis](const FString& Error)
	{
		if (UVornicNewPortalAuthController* Self = WeakThis.Get())
		{
			Self->OnRegisterFailed(Error);
		}
	});
	// Shown before the request goes out, so that an answer given during the call hides a screen
	// that is already there.
	ShowLoading(VornicNewPortalLoc(TEXT("CreatingAccount"), TEXT("Creating account...")));
	FVornicRestManager::Get().RegisterUser(Command);
}

void UVornicNewPortalAuthController::OnRegisterSuccess(const FString& Message)
{
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!Root)
	{
		// Without a root the sign-in is not carried on, so the stored credentials have no further
		// use.
		PendingEmail.Empty();
		PendingPassword.Empty();
		return;
	}
	HideLoading();
	if (bSignInAfterRegister)
	{
		bSignInAfterRegister = false;
		// From here on this is like a typed sign-in: HandleLoginChanged takes the loading screen
		// down and, on failure, reopens the dialog with an error.
		bAwaitingSignIn = true;
		ShowLoading(VornicNewPortalLoc(TEXT("SigningIn"), TEXT("Signing in...")));
		if (UVornicLoginManager* Login = GetLoginManager())
		{
			Login->Login(PendingEmail, PendingPassword, bKeepAfterRegister);
		}
		// Emptied after Login has received them; doing it earlier would send blank credentials.
		PendingEmail.Empty();
		PendingPassword.Empty();
		return;
	}
	if (UVornicNewPortalDesktopAuthModal* Modal = GetAuthModal())
	{
		Modal->Close();
	}
	Root->ShowInfo(LocalizedMessage(TEXT("AccountRegistration")), LocalizedMessage(Message), LocalizedMessage(TEXT("OK")),
		EVornicNewPortalConfirmTone::Success, nullptr, NAME_None);
}

void UVornicNewPortalAuthController::OnRegisterFailed(const FString& Error)
{
	// The mark and the credentials go before the root check, so they do not outlive the attempt
	// when the portal has been closed.
	bSignInAfterRegister = false;
	PendingEmail.Empty();
	PendingPassword.Empty();
	if (!GetRoot())
	{
		return;
	}
	HideLoading();
	if (UVornicNewPortalDesktopAuthModal* Modal = GetAuthModal())
	{
		Modal->SetError(LocalizedMessage(Error));
	}
}

// A refused entry or a failed request leaves the dialog open with an error, so the address can be
// corrected. A success closes the dialog and shows the service's message.
void UVornicNewPortalAuthController::HandleSendReset(const FString& Email)
{
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!Root)
	{
		return;
	}
	UVornicNewPortalDesktopAuthModal* Modal = GetAuthModal();
	if (Email.IsEmpty())
	{
		if (Modal)
		{
			Modal->SetError(VornicNewPortalLoc(TEXT("EnterYourEmailAddress"), TEXT("Enter your email address.")));
		}
		return;
	}
	if (!IsPlausibleEmail(Email))
	{
		if (Modal)
		{
			Modal->SetError(VornicNewPortalLoc(TEXT("EnterAValidEmailAddress"), TEXT("Enter a valid email address.")));
		}
		return;
	}
	TSharedPtr<FResetPasswordCommand> Command = MakeShared<FResetPasswordCommand>();
	Command->Email = Email;
	TWeakObjectPtr<UVornicNewPortalAuthController> WeakThis(this);
	Command->OnSuccess.BindLambda([WeakThis](const FString& Message)
	{
		UVornicNewPortalAuthController* Self = WeakThis.Get();
		// The root is looked up again because the portal may have closed while the request was
		// under way.
		UVornicNewPortalDesktopRoot* Live = Self ? Self->GetRoot() : nullptr;
		if (!Live)
		{
			return;
		}
		Self->HideLoading();
		if (UVornicNewPortalDesktopAuthModal* Dialog = Self->GetAuthModal())
		{
			Dialog->Close();
		}
		Live->ShowInfo(LocalizedMessage(TEXT("Success")), LocalizedMessage(Message), LocalizedMessage(TEXT("OK")), EVornicNewPortalConfirmTone::Success,
			nullptr, NAME_None);
	});
	Command->OnFailure.BindLambda([WeakThis](const FString& Error)
	{
		UVornicNewPortalAuthController* Self = WeakThis.Get();
		if (!Self || !Self->GetRoot())
		{
			return;
		}
		Self->HideLoading();
		if (UVornicNewPortalDesktopAuthModal* Dialog = Self->GetAuthModal())
		{
			Dialog->SetError(LocalizedMessage(Error));
		}
	});
	ShowLoading(VornicNewPortalLoc(TEXT("SendingResetEmail"), TEXT("Sending reset email...")));
	FVornicRestManager::Get().ResetPassword(Command);
}

// --- Pairing ---

void UVornicNewPortalAuthController::RequestLoginPairingCode()
{
	TSharedPtr<FGeneratePairingNumberCommand> Command = MakeShared<FGeneratePairingNumberCommand>();
	// CheckLoginPairing sends the same device id, which ties its checks to the code requested
	// here.
	Command->identifier = FVornicHardwareManager::GetDeviceUniqueId();
	TWeakObjectPtr<UVornicNewPortalAuthController> WeakThis(this);
	Command->OnSuccess.BindLambda([WeakThis](int32 Number)
	{
		if (UVornicNewPortalAuthController* Self = WeakThis.Get())
		{
			Self->HandlePairingNumber(Number);
		}
	});
	// Without the service's number the boxes keep their placeholder, and the user is told.
	Command->OnFailure.BindLambda([WeakThis](const FString& Error)
	{
		UVornicNewPortalAuthController* Self = WeakThis.Get();
		if (UVornicNewPortalDesktopAuthModal* Modal = Self ? Self->GetAuthModal() : nullptr)
		{
			Modal->SetError(LocalizedMessage(Error));
		}
	});
	FVornicRestManager::Get().GeneratePairingNumber(Command);
}

void UVornicNewPortalAuthController::HandlePairingNumber(int32 Number)
{
	if (UVornicNewPortalDesktopAuthModal* Modal = GetAuthModal())
	{
		Modal->SetPairingCode(FormatPairingCode(Number));
	}
	// Started once the number is known, so no check goes out before there is a code to enter.
	StartLoginPairingPoll();
}

void UVornicNewPortalAuthController::StartLoginPairingPoll()
{
	UGameInstance* GameInstance = GetGameInstance();
	if (!GameInstance)
	{
		return;
	}
	// Each new code gets the full number of checks. Setting a timer on the same handle replaces
	// the running one, so a refreshed code does not leave two polls side by side. The first check
	// comes one interval later, not at once.
	PairingPollsLeft = MaxPairingPolls;
	TWeakObjectPtr<UVornicNewPortalAuthController> WeakThis(this);
	GameInstance->GetTimerManager().SetTimer(PairingPollTimer, FTimerDelegate::CreateWeakLambda(this, [WeakThis]()
	{
		if (UVornicNewPortalAuthController* Self = WeakThis.Get())
		{
			Self->CheckLoginPairing();
		}
	}), PairingPollSeconds, true, PairingPollSeconds);
}

bool UVornicNewPortalAuthController::IsPairingPollActive() const
{
	const UGameInstance* GameInstance = GetGameInstance();
	return GameInstance && GameInstance->GetTimerManager().IsTimerActive(PairingPollTimer);
}

void UVornicNewPortalAuthController::CheckLoginPairing()
{
	// A code is good for a bounded time; then the user is asked to get a new one.
	if (PairingPollsLeft <= 0)
	{
		StopLoginPairingPoll();
		if (UVornicNewPortalDesktopAuthModal* Modal = GetAuthModal())
		{
			Modal->SetError(VornicNewPortalLoc(TEXT("PairingCodeExpired"), TEXT("The code has expired. Ask for a new code.")));
		}
		return;
	}
	// A tick uses up one check whether or not it is answered. With 3 left, three ticks send a
	// request, and the fourth finds 0, stops the timer and reports the code as expired.
	--PairingPollsLeft;
	TSharedPtr<FCheckDeviceCommand> Command = MakeShared<FCheckDeviceCommand>();
	Command->identifier = FVornicHardwareManager::GetDeviceUniqueId();
	TWeakObjectPtr<UVornicNewPortalAuthController> WeakThis(this);
	// Failure has no handler: a check that brings no user shows nothing, and the next tick asks
	// again.
	Command->OnSuccess.BindLambda([WeakThis](const FString& UserId)
	{
		if (UVornicNewPortalAuthController* Self = WeakThis.Get())
		{
			Self->HandleDevicePaired(UserId);
		}
	});
	FVornicRestManager::Get().CheckDevice(Command);
}

void UVornicNewPortalAuthController::HandleDevicePaired(const FString& UserId)
{
	// Stopped first, so no further checks go out while the sign-in is running.
	StopLoginPairingPoll();
	UVornicLoginManager* Login = GetLoginManager();
	if (!Login)
	{
		return;
	}
	if (GetRoot())
	{
		if (UVornicNewPortalDesktopAuthModal* Modal = GetAuthModal())
		{
			Modal->Close();
		}
		ShowLoading(VornicNewPortalLoc(TEXT("SigningIn"), TEXT("Signing in...")));
	}
	// Set before the call, as for a typed sign-in; the result comes back through
	// HandleLoginChanged.
	bAwaitingSignIn = true;
	Login->PairDevice(UserId);
}

// Can be called when no poll is running. The count of remaining checks is left alone, because
// StartLoginPairingPoll sets it anew.
void UVornicNewPortalAuthController::StopLoginPairingPoll()
{
	if (UGameInstance* GameInstance = GetGameInstance())
	{
		GameInstance->GetTimerManager().ClearTimer(PairingPollTimer);
	}
	PairingPollTimer.Invalidate();
}

// --- Organisations ---

void UVornicNewPortalAuthController::ShowOrganizationSelect(const TArray<TSharedPtr<FOrgData>>& Organizations)
{
	UGameInstance* GameInstance = GetGameInstance();
	const UVornicUIManager* UI = GameInstance ? GameInstance->GetSubsystem<UVornicUIManager>() : nullptr;
	// In scene mode no dialog appears. The organisation in the user record is taken again if it is
	// on offer, otherwise the choice is emptied, which means the personal account. A record naming
	// A with B and C on offer gives the empty choice.
	if (UI && UI->UIMode == EUIMode::eSCENE)
	{
		UVornicLoginManager* Login = GetLoginManager();
		if (!Login)
		{
			return;
		}
		const TSharedPtr<FUserInfo> Record = Login->GetUserInfo();
		FString Choice = Record ? Record->RefOrg : FString();
		const bool bListed = Organizations.ContainsByPredicate([&Choice](const TSharedPtr<FOrgData>& Org)
		{
			return Org.IsValid() && Org->OrgGuid.Equals(Choice, ESearchCase::IgnoreCase);
		});
		if (!bListed)
		{
			Choice.Empty();
		}
		Login->SetActiveOrganization(Choice);
		return;
	}
	if (Owner)
	{
		Owner->ShowPortal();
	}
	UVornicNewPortalDesktopRoot* Root = GetRoot();
	if (!Root)
	{
		return;
	}
	// The sign-in dialog and the loading screen make way for the selection, which now waits for
	// the user.
	if (UVornicNewPortalDesktopAuthModal* Modal = GetAuthModal())
	{
		Modal->Close();
	}
	HideLoading();
	OfferedOrganizations.Reset();
	TArray<FString> Names;
	for (const TSharedPtr<FOrgData>& Org : Organizations)
	{
		if (Org.IsValid())
		{
			// Both lists take the same entries in the same order, because the root may answer with
			// a position. From A, an invalid entry and B, B stands at position 1 in both.
			OfferedOrganizations.Emplace(Org->OrgGuid, Org->OrgName);
			Names.Add(Org->OrgName);
		}
	}
	bAwaitingOrganization = true;
	Root->SetOrganizations(Names);
	Root->ShowOrganizationSelect();
}

void UVornicNewPortalAuthController::HandleOrganizationSelected(const FString& Choice)
{
	// One offer takes one answer. A repeated event, or a choice made when nothing was offered,
	// ends here.
	if (!bAwaitingOrganization)
	{
		return;
	}
	bAwaitingOrganization = false;
	UVornicLoginManager* Login = GetLoginManager();
	if (!Login)
	{
		return;
	}
	// An organisation is named by its id or its place in the offered list, never by its name
	// (two organisations may share one).
	FString Id;
	// An empty choice and "-1" both stand for the personal account, which is known at once and
	// keeps Id empty.
	bool bKnown = Choice.IsEmpty() || Choice == TEXT("-1");
	for (const TPair<FString, FString>& Entry : OfferedOrganizations)
	{
		if (!bKnown && Entry.Key.Equals(Choice, ESearchCase::IgnoreCase))
		{
			Id = Entry.Key;
			bKnown = true;
		}
	}
	// Positions are tried after ids, so an id made of digits wins over the entry at that place.
	// "1" that matches no id takes the second entry, and "7" with three entries stays unknown.
	if (!bKnown && Choice.IsNumeric())
	{
		const int32 Index = FCString::Atoi(*Choice);
		if (OfferedOrganizations.IsValidIndex(Index))
		{
			Id = OfferedOrganizations[Index].Key;
			bKnown = true;
		}
	}
	if (!bKnown)
	{
		UE_LOG(LogVornicPortalAuth, Warning, TEXT("An organisation choice that names no offered organisation was ignored"));
		return;
	}
	// The choice continues the sign-in, so the wait is marked again and the next login event
	// closes the loading screen.
	bAwaitingSignIn = true;
	ShowLoading(VornicNewPortalLoc(TEXT("SigningIn"), TEXT("Signing in...")));
	Login->SetActiveOrganization(Id);
}
