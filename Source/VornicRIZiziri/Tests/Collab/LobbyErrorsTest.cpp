// Every lobby error code becomes its user message; a code of no known kind says creating or joining
// failed, and "already in a party" offers to leave the other party first. An invitation is shown only
// while the branding allows collaboration.
#include "LobbyTestSupport.h"
#include "Collab/VornicCollabManager.h"

#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "Managers/VornicUIManager.h"
#include "System/VornicGameInstance.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/GameThreadPump.h"
#include "Collab/VornicCollab.h"
#include "Rest/VornicRestAPI.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>

namespace
{
	// The text of the one message box the call showed (dismissed again), empty when none or more.
	FString ShownText(UVornicUIManager& UI, const TFunction<void()>& Show, bool* bBothButtons = nullptr)
	{
		// Boxes already open are remembered here, so only the ones added by Show() are counted and
		// dismissed; a box left by other code neither changes the result nor is closed.
		const TArray<FGuid> Before = UI.GetMessageBoxGuids();
		Show();
		FString Text;
		int32 Shown = 0;
		for (const FGuid& Guid : UI.GetMessageBoxGuids())
		{
			if (!Before.Contains(Guid))
			{
				++Shown;
				const UVornicNewPortalDesktopConfirmModal* Modal = UI.GetMessageModal(Guid);
				// A new box whose modal can't be found still counts as shown but yields an empty
				// text, so a comparison with a real message fails on it.
				Text = Modal ? Modal->GetMessageText() : FString();
				// A cancel label that isn't empty stands for the second button. The flag is
				// written only when a new box turns up, so the caller sets it to false beforehand.
				if (bBothButtons)
				{
					*bBothButtons = Modal && !Modal->GetCancelLabel().IsEmpty();
				}
				UI.DismissMessage(Guid);
			}
		}
		// Two new boxes give the same empty text as none: a call that shows its message twice
		// fails the comparison as well.
		return Shown == 1 ? Text : FString();
	}
}

TEST(LobbyErrors, EachCodeHasItsMessage)
{
	FTestWorld Engine(LobbyTests::ViewerInstance());
	UVornicCollabManager* Manager = Engine.GetGameInstance()->GetSubsystem<UVornicCollabManager>();
	UVornicUIManager* UI = Manager->GetUIManager();
	ASSERT_NE(UI, nullptr);
	struct FCase
	{
		const TCHAR* Code;
		// Passed on to ShowLobbyError. It decides the text only for a code of no known kind:
		// E_999999 gives LobbyCreationFailed with true and CollabFailedToJoinError with false.
		// Rows of known kinds mix both values.
		bool bCreating;
		// The key in the text table, not the text itself; the loop looks up the message before
		// comparing.
		const TCHAR* Text;
	};
	// Several codes share one message, for example E_004001, E_004041 and E_004043. The row with
	// the small "e_" checks that the case of a code doesn't matter.
	const FCase Cases[] = {
		{TEXT("E_004005"), false, TEXT("CollabInvalidVersionError")},
		{TEXT("E_004006"), true, TEXT("CollabInvalidVersionError")},
		{TEXT("E_004007"), false, TEXT("CollabCapabilityError")},
		{TEXT("E_004008"), true, TEXT("CollabTimeError")},
		{TEXT("E_004015"), false, TEXT("CollabNotPrimaryUserError")},
		{TEXT("E_004011"), false, TEXT("CollabLobbyFullError")},
		{TEXT("e_004042"), false, TEXT("CollabLobbyFullError")},
		{TEXT("E_004001"), false, TEXT("CollabSessionEndedError")},
		{TEXT("E_004041"), false, TEXT("CollabSessionEndedError")},
		{TEXT("E_004043"), true, TEXT("CollabSessionEndedError")},
		{TEXT("E_999999"), true, TEXT("LobbyCreationFailed")},
		{TEXT("E_999999"), false, TEXT("CollabFailedToJoinError")},
		// Without a way to leave the other party it is an ordinary failure.
		{TEXT("E_004009"), false, TEXT("CollabFailedToJoinError")},
	};
	for (const FCase& Case : Cases)
	{
		// Each shows its message's text, never the key itself.
		const FString Shown = ShownText(*UI, [&] { Manager->ShowLobbyError(Case.Code, Case.bCreating, nullptr); });
		EXPECT_EQ(Shown, UVornicNewPortalController::LocalizedMessage(Case.Text)) << TCHAR_TO_UTF8(Case.Code);
		// Guards the comparison above: if the table had no entry and the lookup handed back the
		// key, both sides there would be equal and the missing text would go unnoticed.
		EXPECT_NE(Shown, Case.Text) << TCHAR_TO_UTF8(Case.Code);
	}
	bool bBoth = false;
	// Same code and same flag as the last row of the table; only the callable differs. An empty
	// lambda is enough, since its presence alone turns the ordinary failure into the offer to
	// leave, shown with a second button.
	EXPECT_EQ(ShownText(*UI, [&] { Manager->ShowLobbyError(TEXT("E_004009"), false, [] {}); }, &bBoth),
		UVornicNewPortalController::LocalizedMessage(TEXT("CollabAlreadyInPartyError")));
	EXPECT_TRUE(bBoth);
}

TEST(LobbyInvitations, ABrandingWithoutCollaborationPromptsForNoInvitation)
{
	FTestWorld Engine(LobbyTests::ViewerInstance());
	UVornicCollabManager* Manager = Engine.GetGameInstance()->GetSubsystem<UVornicCollabManager>();
	UVornicUIManager* UI = Manager->GetUIManager();
	ASSERT_NE(UI, nullptr);
	FVornicCollabInvite Invite;
	Invite.LobbyGuid = TEXT("1b2c3d4e-5f60-4172-8394-a5b6c7d8e9f1");
	Invite.SenderName = TEXT("Ann");
	// The switches are set together, so the current catalog and model values are read first and
	// passed back unchanged; only collaboration differs between the two prompts.
	const bool bCatalogs = FVornicNewPortalStyle::CatalogsEnabled();
	const bool bModels = FVornicNewPortalStyle::VornicModelsEnabled();
	FVornicNewPortalStyle::SetFeatureSwitches(false, bCatalogs, bModels);
	EXPECT_TRUE(ShownText(*UI, [&] { Manager->ShowInvitePromptNow(Invite); }).IsEmpty());
	// The second half proves that the invitation itself is fit to be shown, so the empty result
	// before it comes from the switch. It also leaves collaboration on in this static setting.
	FVornicNewPortalStyle::SetFeatureSwitches(true, bCatalogs, bModels);
	EXPECT_TRUE(ShownText(*UI, [&] { Manager->ShowInvitePromptNow(Invite); }).StartsWith(TEXT("Ann "))) << "with collaboration on, the invitation is shown";
}

TEST(LobbyErrors, AnAnswerWithoutItsOwnCodeReadsAsTheGeneralOne)
{
	// No answer at all, an answer without "status_code" and one with an empty code read alike;
	// only a code with text is handed through as it is.
	EXPECT_EQ(UVornicCollabManager::RestCode(nullptr), TEXT("E_000001"));
	EXPECT_EQ(UVornicCollabManager::RestCode(VornicCollab::FromJson(TEXT(R"({"status":false})"))), TEXT("E_000001"));
	EXPECT_EQ(UVornicCollabManager::RestCode(VornicCollab::FromJson(TEXT(R"({"status":false,"status_code":""})"))), TEXT("E_000001"));
	EXPECT_EQ(UVornicCollabManager::RestCode(VornicCollab::FromJson(TEXT(R"({"status":false,"status_code":"E_004011"})"))), TEXT("E_004011"));
}

TEST(LobbyErrors, CallsMapTheirVerbCarryTheirBodyAndOnlyTheJoiningOnesTheNetworkVersion)
{
	VornicTest::FWebServiceStandIn Service;
	// Each answer is a failure without a code, so RestCode gives E_000001 for it, and nothing a
	// call gets back depends on its verb.
	Service.SetAnswerForAll(200, R"({"status":false})");
	FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Service.Origin().c_str()));
	FVornicRestAPI::Get().SetCallbacksEnabled(true);
	FTestWorld Engine(LobbyTests::ViewerInstance());
	UVornicCollabManager* Manager = Engine.GetGameInstance()->GetSubsystem<UVornicCollabManager>();
	struct FCase
	{
		const TCHAR* Verb;
		bool bBody;
		bool bNetworkVersion;
		const char* Method;
		const char* Body;
	};
	// PUT goes out as POST, and verbs are taken in any case. A call without a body object sends
	// "{}", except GET, which sends nothing even when given one: its row passes a body and expects
	// an empty text.
	const FCase Cases[] = {
		{TEXT("PUT"), false, false, "POST", "{}"},
		{TEXT("get"), true, false, "GET", ""},
		{TEXT("delete"), false, false, "DELETE", "{}"},
		{TEXT("POST"), true, true, "POST", "{\"k\":\"v\"}"},
	};
	for (const FCase& Case : Cases)
	{
		Service.ClearRequests();
		TSharedPtr<FJsonObject> Body;
		if (Case.bBody)
		{
			Body = MakeShared<FJsonObject>();
			Body->SetStringField(TEXT("k"), TEXT("v"));
		}
		int32 Answers = 0;
		TSharedPtr<FJsonObject> Answer;
		Manager->Rest(Case.Verb, TEXT("/lobby/web/probe"), Body, [&](TSharedPtr<FJsonObject> Got) { ++Answers; Answer = Got; }, Case.bNetworkVersion);
		// The callback writes to locals of this loop pass by reference, so the answer has to be in
		// before the pass ends.
		ASSERT_TRUE(VornicTests::PumpUntil([&] { return Answers == 1; })) << TCHAR_TO_UTF8(Case.Verb);
		EXPECT_EQ(UVornicCollabManager::RestCode(Answer), TEXT("E_000001"));
		const std::vector<VornicTest::FWebServiceRequest> Sent = Service.Requests();
		ASSERT_EQ(Sent.size(), 1u) << TCHAR_TO_UTF8(Case.Verb);
		EXPECT_EQ(Sent[0].Method, Case.Method) << TCHAR_TO_UTF8(Case.Verb);
		EXPECT_EQ(Sent[0].Target, "/lobby/web/probe");
		EXPECT_EQ(Sent[0].Body, Case.Body) << TCHAR_TO_UTF8(Case.Verb);
		EXPECT_EQ(Sent[0].Header("Network-Version"), Case.bNetworkVersion ? "170000" : "") << TCHAR_TO_UTF8(Case.Verb);
	}

	// "ForceLeave" leaves every lobby on the service, then retries, whatever the service answered.
	UVornicUIManager* UI = Manager->GetUIManager();
	Service.ClearRequests();
	int32 Retries = 0;
	const TArray<FGuid> Before = UI->GetMessageBoxGuids();
	Manager->ShowLobbyError(TEXT("e_004009"), true, [&Retries] { ++Retries; });
	FGuid Shown;
	for (const FGuid& Guid : UI->GetMessageBoxGuids())
	{
		// Keeps the guid that wasn't open before the call. With no new box Shown stays a default
		// guid, and the check for its modal below stops the test.
		Shown = Before.Contains(Guid) ? Shown : Guid;
	}
	ASSERT_NE(UI->GetMessageModal(Shown), nullptr);
	EXPECT_TRUE(UI->GetMessageModal(Shown)->ActivateDefaultButton());
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Retries == 1; }));
	const std::vector<VornicTest::FWebServiceRequest> Sent = Service.Requests();
	ASSERT_EQ(Sent.size(), 1u);
	EXPECT_EQ(Sent[0].Method, "DELETE");
	EXPECT_EQ(Sent[0].Target, "/lobby/web/force/leave");
	FVornicRestAPI::Get().SetServerHostURL(FString());
}
