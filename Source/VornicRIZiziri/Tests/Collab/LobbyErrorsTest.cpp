// Every lobby error code becomes its user message; a code of no known kind says creating or joining
// failed, and "already in a party" offers to leave the other party first. An invitation is shown only
// while the branding allows collaboration.
#include "Collab/VornicCollabManager.h"

#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "Managers/VornicUIManager.h"
#include "System/VornicGameInstance.h"
#include "Tests/EngineTestFixture.h"

#include <gtest/gtest.h>

namespace
{
	FTestWorld::FOptions ViewerInstance()
	{
		FTestWorld::FOptions Options;
		Options.GameInstanceClass = UVornicGameInstance::StaticClass();
		return Options;
	}

	// The text of the one message box the call showed (dismissed again), empty when none or more.
	FString ShownText(UVornicUIManager& UI, const TFunction<void()>& Show, bool* bBothButtons = nullptr)
	{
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
				Text = Modal ? Modal->GetMessageText() : FString();
				if (bBothButtons)
				{
					*bBothButtons = Modal && !Modal->GetCancelLabel().IsEmpty();
				}
				UI.DismissMessage(Guid);
			}
		}
		return Shown == 1 ? Text : FString();
	}
}

TEST(LobbyErrors, EachCodeHasItsMessage)
{
	FTestWorld Engine(ViewerInstance());
	UVornicCollabManager* Manager = Engine.GetGameInstance()->GetSubsystem<UVornicCollabManager>();
	UVornicUIManager* UI = Manager->GetUIManager();
	ASSERT_NE(UI, nullptr);
	struct FCase
	{
		const TCHAR* Code;
		bool bCreating;
		const TCHAR* Text;
	};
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
		EXPECT_NE(Shown, Case.Text) << TCHAR_TO_UTF8(Case.Code);
	}
	bool bBoth = false;
	EXPECT_EQ(ShownText(*UI, [&] { Manager->ShowLobbyError(TEXT("E_004009"), false, [] {}); }, &bBoth),
		UVornicNewPortalController::LocalizedMessage(TEXT("CollabAlreadyInPartyError")));
	EXPECT_TRUE(bBoth);
}

TEST(LobbyInvitations, ABrandingWithoutCollaborationPromptsForNoInvitation)
{
	FTestWorld Engine(ViewerInstance());
	UVornicCollabManager* Manager = Engine.GetGameInstance()->GetSubsystem<UVornicCollabManager>();
	UVornicUIManager* UI = Manager->GetUIManager();
	ASSERT_NE(UI, nullptr);
	FVornicCollabInvite Invite;
	Invite.LobbyGuid = TEXT("1b2c3d4e-5f60-4172-8394-a5b6c7d8e9f1");
	Invite.SenderName = TEXT("Ann");
	const bool bCatalogs = FVornicNewPortalStyle::CatalogsEnabled();
	const bool bModels = FVornicNewPortalStyle::VornicModelsEnabled();
	FVornicNewPortalStyle::SetFeatureSwitches(false, bCatalogs, bModels);
	EXPECT_TRUE(ShownText(*UI, [&] { Manager->ShowInvitePromptNow(Invite); }).IsEmpty());
	FVornicNewPortalStyle::SetFeatureSwitches(true, bCatalogs, bModels);
	EXPECT_TRUE(ShownText(*UI, [&] { Manager->ShowInvitePromptNow(Invite); }).StartsWith(TEXT("Ann "))) << "with collaboration on, the invitation is shown";
}
