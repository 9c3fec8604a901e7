// The portal's sign-in controller against the web service's stand-in: form checks that send
// nothing, the reset request, the pairing code and its 3-second poll (stopped when the dialog
// closes, ended when the code expires), the organisation choice by index or id, and a password
// change, which signs the user out.
#include "PortalTestWorld.h"

#include "GUI/UserPortal/NewPortalUI/Controllers/VornicNewPortalAuthController.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopAuthModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/PlatformMisc.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicPartyManager.h"
#include "Rest/VornicRestCommands.h"
#include "Tests/GameThreadPump.h"
#include "Tests/LogLines.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>
#include <memory>
#include <string>

namespace
{
	class PortalAuth : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), UTF8_TO_TCHAR(Web.Origin().c_str()));
			Web.SetAnswer("GET", "/lms/user/organizations/display", 200, R"({"status":true,"data":[]})");
			World = std::make_unique<VornicPortalTests::FPortalWorld>();
			Portal = World->GetGameInstance()->GetSubsystem<UVornicNewPortalController>();
			ASSERT_NE(Portal, nullptr);
			Auth = Cast<UVornicNewPortalAuthController>(Portal->AuthController);
			ASSERT_NE(Auth, nullptr);
			Root = Portal->GetOrCreateRoot();
			ASSERT_NE(Root, nullptr);
			Root->EnsureLayoutBuilt();
			Modal = Root->AuthModal;
			ASSERT_NE(Modal, nullptr);
			// Drops what start-up sent, so the counts in each test begin at zero.
			Web.ClearRequests();
		}
		void TearDown() override
		{
			World.reset();
			FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), TEXT(""));
		}
		// Compares the whole target, so a path with a query string would not be counted. The HTTP
		// method is not looked at.
		int Count(const std::string& Target) const
		{
			int N = 0;
			for (const VornicTest::FWebServiceRequest& Request : Web.Requests())
			{
				N += Request.Target == Target ? 1 : 0;
			}
			return N;
		}
		// Searches target and body for a case-sensitive fragment. A short needle such as "login"
		// therefore covers a whole family of paths, which suits the checks that nothing was sent.
		bool Sent(const std::string& Needle) const
		{
			for (const VornicTest::FWebServiceRequest& Request : Web.Requests())
			{
				if (Request.Target.find(Needle) != std::string::npos || Request.Body.find(Needle) != std::string::npos)
				{
					return true;
				}
			}
			return false;
		}
		// Game frames (timers run) with the answers of the stand-in delivered between them.
		void Advance(float Seconds)
		{
			World->Get().TickFor(Seconds, 0.1f);
			// The condition is never true, so this waits the full 0.2 s for answers still under
			// way.
			VornicTests::PumpUntil([] { return false; }, 0.2);
		}

		VornicTest::FWebServiceStandIn Web;
		std::unique_ptr<VornicPortalTests::FPortalWorld> World;
		UVornicNewPortalController* Portal = nullptr;
		UVornicNewPortalAuthController* Auth = nullptr;
		UVornicNewPortalDesktopRoot* Root = nullptr;
		UVornicNewPortalDesktopAuthModal* Modal = nullptr;
	};
}

TEST_F(PortalAuth, FormsThatFailTheirChecksSendNothing)
{
	struct FCase
	{
		const TCHAR* Event;
		const TCHAR* Payload;
		const TCHAR* Error;
	};
	Modal->EnsureLayoutBuilt();
	// Filled in so that the blank address alone makes the sign-in row fail.
	Modal->SignInPassword->SetText(FText::FromString(TEXT("pw")));
	Modal->SignUpName->SetText(FText::FromString(TEXT("Ann")));
	Modal->SignUpPassword->SetText(FText::FromString(TEXT("Secret1")));
	const FCase Cases[] = {
		{TEXT("Auth.SignIn"), TEXT("    "), TEXT("Enter your email and password.")},
		{TEXT("Auth.SendReset"), TEXT("   "), TEXT("Enter your email address.")},
		{TEXT("Auth.SendReset"), TEXT("a@b"), TEXT("Enter a valid email address.")},
		{TEXT("Auth.SendReset"), TEXT("a b@c.d"), TEXT("Enter a valid email address.")},
		{TEXT("Auth.SignUp"), TEXT("ann@example.com"), TEXT("The passwords do not match.")},
	};
	// Differs from "Secret1" only in its first letter's case. FString's == ignores case, so a
	// controller comparing with it would take the two as equal and the sign-up row would fail
	// here.
	Modal->SignUpConfirm->SetText(FText::FromString(TEXT("secret1")));
	for (const FCase& Case : Cases)
	{
		// Cleared for each row, because two neighbouring rows expect the same message and a
		// leftover one would pass for the second.
		Modal->SetError(FString());
		Root->OnAuthEvent.Broadcast(Case.Event, Case.Payload);
		EXPECT_EQ(Modal->GetError(), Case.Error) << TCHAR_TO_UTF8(Case.Event) << " " << TCHAR_TO_UTF8(Case.Payload);
	}
	// An address without a password.
	Modal->SignInPassword->SetText(FText::GetEmpty());
	Modal->SetError(FString());
	Root->OnAuthEvent.Broadcast(TEXT("Auth.SignIn"), TEXT("ann@example.com"));
	EXPECT_EQ(Modal->GetError(), TEXT("Enter your email and password."));
	// Terms not accepted.
	Modal->SignUpConfirm->SetText(FText::FromString(TEXT("Secret1")));
	// The passwords now match, so the check gets as far as the terms; the mismatch row above shows
	// that the passwords are compared first.
	Root->OnAuthEvent.Broadcast(TEXT("Auth.SignUp"), TEXT("ann@example.com"));
	EXPECT_EQ(Modal->GetError(), TEXT("Please agree to the Terms of Service and Privacy Policy."));
	// Gives a wrongly sent request time to arrive before its absence is checked.
	Advance(0.2f);
	EXPECT_FALSE(Sent("/user/reset/password"));
	EXPECT_FALSE(Sent("login"));
	EXPECT_FALSE(Sent("register"));

	// The shortest accepted address is sent.
	EXPECT_TRUE(UVornicNewPortalAuthController::IsPlausibleEmail(TEXT("a@b.c")));
	Root->OnAuthEvent.Broadcast(TEXT("Auth.SendReset"), TEXT(" a@b.c "));
	ASSERT_TRUE(VornicTests::PumpUntil([this] { return Count("/user/reset/password") == 1; }));
	EXPECT_TRUE(Sent("a@b.c"));
}

TEST_F(PortalAuth, ThePairingCodeIsShownAndPolledEveryThreeSecondsUntilTheDialogCloses)
{
	// Pads to four digits with zeros and never cuts: 42 becomes 0042, 12345 stays whole.
	EXPECT_EQ(UVornicNewPortalAuthController::FormatPairingCode(42), TEXT("0042"));
	EXPECT_EQ(UVornicNewPortalAuthController::FormatPairingCode(12345), TEXT("12345"));
	Web.SetAnswer("PATCH", "/device/generate", 200, R"({"status":true,"number":42})");
	Web.SetAnswer("PATCH", "/device/check", 200, R"({"status":false,"status_code":"E_NOT_PAIRED"})");
	// The pairing pane is the compact shell's; this modal is given it before it is built.
	Modal->bUsePairingLogin = true;
	Modal->Open();
	ASSERT_TRUE(VornicTests::PumpUntil([this] { return Modal->GetPairingCode() == TEXT("0042"); }));
	EXPECT_TRUE(Auth->IsPairingPollActive());
	// 2.5 s is short of the first 3 s poll; the next 0.6 s makes 3.1 s and passes it, and a
	// further 3.0 s makes 6.1 s and passes the second.
	Advance(2.5f);
	EXPECT_EQ(Count("/device/check"), 0);
	Advance(0.6f);
	ASSERT_TRUE(VornicTests::PumpUntil([this] { return Count("/device/check") == 1; }));
	// A failed check keeps the poll going.
	Advance(3.0f);
	ASSERT_TRUE(VornicTests::PumpUntil([this] { return Count("/device/check") == 2; }));
	EXPECT_TRUE(Auth->IsPairingPollActive());

	Modal->Close();
	EXPECT_FALSE(Auth->IsPairingPollActive());
	// Long enough for two more polls had the timer survived the close, so the count staying at 2
	// means it was stopped.
	Advance(6.5f);
	EXPECT_EQ(Count("/device/check"), 2);
}

TEST_F(PortalAuth, AnExpiredCodeStopsThePollAndSaysSo)
{
	Auth->StartLoginPairingPoll();
	ASSERT_TRUE(Auth->IsPairingPollActive());
	// Uses up the poll allowance directly instead of ticking through the code's whole life. The
	// next check must then stop the timer and set the error without asking the service.
	Auth->PairingPollsLeft = 0;
	Auth->CheckLoginPairing();
	EXPECT_FALSE(Auth->IsPairingPollActive());
	EXPECT_FALSE(Modal->GetError().IsEmpty());
	EXPECT_EQ(Count("/device/check"), 0);
}

TEST_F(PortalAuth, APasswordHeldForTheSignInAfterRegisteringIsForgottenAtShutdown)
{
	Auth->PendingEmail = TEXT("ann@example.com");
	Auth->PendingPassword = TEXT("held-pass-1");
	Auth->Shutdown();
	EXPECT_TRUE(Auth->PendingPassword.IsEmpty());
}

TEST_F(PortalAuth, ASignUpBeforeAScheduledSessionHoldsItsPasswordUnloggedOnlyUntilShutdownAndKeepsTheBoxsChoice)
{
	UVornicPartyManager* Party = World->GetGameInstance()->GetSubsystem<UVornicPartyManager>();
	ASSERT_NE(Party, nullptr);
	Party->PendingScheduledSessionId = TEXT("s-1");
	Modal->EnsureLayoutBuilt();
	const TCHAR* Password = TEXT("Held-pass-4");
	Modal->SignUpName->SetText(FText::FromString(TEXT("Ann")));
	Modal->SignUpPassword->SetText(FText::FromString(Password));
	Modal->SignUpConfirm->SetText(FText::FromString(Password));
	// Without the accepted terms and the matching confirmation, the form checks would end the
	// sign-up before any password is held.
	Modal->bAgreedToTerms = true;
	// Created before the first sign-up, so the search at the end covers both sign-ups and the
	// shutdown.
	VornicTests::FLogLines Log;
	// Both values run in turn on one controller, so a choice left over from the first pass would
	// fail the second.
	for (const bool bKeep : {false, true})
	{
		Modal->bKeepLoggedIn = bKeep;
		Root->OnAuthEvent.Broadcast(TEXT("Auth.SignUp"), TEXT("ann@example.com"));
		EXPECT_EQ(Auth->PendingPassword, Password);
		EXPECT_EQ(Auth->bKeepAfterRegister, bKeep) << "the later sign-in keeps the session as the box says";
	}
	Auth->Shutdown();
	EXPECT_TRUE(Auth->PendingPassword.IsEmpty());
	EXPECT_FALSE(Log.Contains(Password));
	Party->PendingScheduledSessionId.Empty();
}

TEST_F(PortalAuth, APairingNumberTheServiceRefusesLeavesThePlaceholderAndSaysSo)
{
	Web.SetAnswer("PATCH", "/device/generate", 200, R"({"status":false,"status_code":"E_500"})");
	Modal->bUsePairingLogin = true;
	Modal->Open();
	ASSERT_TRUE(VornicTests::PumpUntil([this] { return Count("/device/generate") == 1 && !Modal->GetError().IsEmpty(); }));
	EXPECT_TRUE(Modal->GetPairingCode().IsEmpty()) << "no code of our own stands in for the service's";
	EXPECT_FALSE(Auth->IsPairingPollActive());
}

TEST_F(PortalAuth, OrganisationsAreChosenByIndexOrIdAndOnlyOnce)
{
	TArray<TSharedPtr<FOrgData>> Orgs;
	for (const TCHAR* Id : {TEXT("org-1"), TEXT("org-2")})
	{
		TSharedPtr<FOrgData> Org = MakeShared<FOrgData>();
		Org->OrgGuid = Id;
		Org->OrgName = TEXT("Acme");
		Orgs.Add(Org);
	}
	// A null entry must be skipped, so three entries give two names. Both names are equal, so a
	// name cannot tell the organisations apart.
	Orgs.Add(nullptr);
	Auth->ShowOrganizationSelect(Orgs);
	EXPECT_TRUE(Auth->bAwaitingOrganization);
	EXPECT_EQ(Root->Organizations, TArray<FString>({TEXT("Acme"), TEXT("Acme")}));

	// A name names nothing: ignored, still awaited... and the answer is taken once only.
	Auth->HandleOrganizationSelected(TEXT("Acme"));
	EXPECT_FALSE(Auth->bAwaitingSignIn);
	// Set by hand so that the index case starts from a waiting state whatever the unmatched name
	// did to the flag.
	Auth->bAwaitingOrganization = true;
	// The index counts from zero, so "1" picks org-2; the requests confirm it by holding that id
	// and not org-1.
	Auth->HandleOrganizationSelected(TEXT("1"));
	EXPECT_TRUE(Auth->bAwaitingSignIn);
	EXPECT_FALSE(Auth->bAwaitingOrganization);
	ASSERT_TRUE(VornicTests::PumpUntil([this] { return Sent("org-2"); }));
	EXPECT_FALSE(Sent("org-1"));
	// Reset so that a second choice, if accepted, would show by setting it again. The id is valid,
	// so only the ended wait can turn it away.
	Auth->bAwaitingSignIn = false;
	Auth->HandleOrganizationSelected(TEXT("org-1"));
	EXPECT_FALSE(Auth->bAwaitingSignIn);
}

TEST_F(PortalAuth, AChangedPasswordSignsTheUserOutAndSaysSo)
{
	UVornicLoginManager* Login = World->GetGameInstance()->GetLoginManager();
	ASSERT_NE(Login, nullptr);
	Login->SetSignedInUser(true, TEXT("ann@example.com"), TEXT("Ann"), {}, TEXT("user-7"));
	ASSERT_TRUE(Login->IsLoggedIn());
	Root->OnChangePassword.Broadcast(TEXT("Old-secret1"), TEXT("New-secret2"));
	// The count rises when the request arrives, but the sign-out follows the answer, so the open
	// dialog is awaited too.
	ASSERT_TRUE(VornicTests::PumpUntil([this] { return Count("/user/update/password") == 1 && Root->ConfirmModal->IsOpen(); }));
	EXPECT_FALSE(Login->IsLoggedIn()) << "the old session must not stay signed in";
	EXPECT_EQ(Root->ConfirmModal->GetTitleText(), TEXT("Password changed"));
	EXPECT_EQ(Root->ConfirmModal->GetTone(), EVornicNewPortalConfirmTone::Success);

	// A refused change keeps the user signed in.
	Login->SetSignedInUser(true, TEXT("ann@example.com"), TEXT("Ann"), {}, TEXT("user-7"));
	// Closed first, or the wait below could be met by the earlier dialog before the refusal is
	// handled.
	Root->ConfirmModal->Close();
	// The refusal comes with HTTP 200, so the controller has to judge by the body's status and not
	// by the HTTP code.
	Web.SetAnswer("PUT", "/user/update/password", 200, R"({"status":false,"status_code":"E_001001"})");
	Root->OnChangePassword.Broadcast(TEXT("Wrong1"), TEXT("New-secret2"));
	ASSERT_TRUE(VornicTests::PumpUntil([this] { return Count("/user/update/password") == 2 && Root->ConfirmModal->IsOpen(); }));
	EXPECT_TRUE(Login->IsLoggedIn());
	EXPECT_EQ(Root->ConfirmModal->GetTone(), EVornicNewPortalConfirmTone::Danger);
}
