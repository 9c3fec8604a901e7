// The host's administration of a lobby: kicking a participant named by user GUID or by relay peer,
// the seat list and its allowance, the invitation link and a change of the lobby's model; a member
// and a viewer outside a lobby administer nothing.
#include "LobbyTestSupport.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"

#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicUIManager.h"
#include "Package/VRPackageMetaData.h"
#include "System/VornicGameInstance.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/GameThreadPump.h"

#include <gtest/gtest.h>

#include <string>

using VornicTests::PumpUntil;

namespace
{
	const std::string SeatsPath = "/lobby/web/seats/" + std::string(TCHAR_TO_UTF8(LobbyTests::LobbyGuid));

	class LobbyAdmin : public LobbyTests::FLobbyServiceTest
	{
	protected:
		void SetUp() override
		{
			FLobbyServiceTest::SetUp();
			Manager->OnLobbyChanged.AddLambda([this] { ++Changes; });
		}

		// The host's lobby on relay peer 3, with Bo on peer 5 (user id 50) and Cy, who is not on the relay.
		void EnterWithPeers()
		{
			EnterAsHost();
			Manager->MyPeerId = 3;
			for (const TCHAR* Guid : {TEXT("u-bo"), TEXT("u-cy")})
			{
				FVornicCollabMember Member;
				Member.UserGuid = Guid;
				Member.Name = Guid;
				Member.UserId = FString(Guid) == TEXT("u-bo") ? 50 : 60;
				Manager->Members.Add(Guid, Member);
			}
			FVornicRelayPeer Bo;
			Bo.Id = 5;
			Bo.Name = TEXT("Bo");
			Bo.Uid = 50;
			Manager->Peers.Add(Bo);
			// The seat lists the kicks refresh keep the members as they are.
			Service.SetAnswer("GET", SeatsPath, 200, R"({"status":true})");
		}

		// Waits for a seat list to be asked for and answered: calls made before it have gone out.
		void AfterSeats()
		{
			const size_t Before = RequestsTo(SeatsPath).size();
			const int32 ChangesBefore = Changes;
			Manager->RefreshSeats();
			ASSERT_TRUE(PumpUntil([&] { return RequestsTo(SeatsPath).size() > Before && Changes > ChangesBefore; }));
		}

		int32 Changes = 0;
	};
}

TEST_F(LobbyAdmin, AKickRemovesTheParticipantHereAndAtTheServiceButNeverOneself)
{
	EnterWithPeers();
	// By user GUID, off the relay: the service is told and the member goes at once.
	Manager->Kick(TEXT("U-CY"));
	EXPECT_EQ(Manager->FindMember(TEXT("u-cy")), nullptr) << "removed when the request goes";
	ASSERT_TRUE(PumpUntil([&] { return RequestsTo("/lobby/web/kick").size() == 1 && RequestsTo(SeatsPath).size() == 1; })) << "the answer refreshes the seats";
	const TSharedPtr<FJsonObject> Body = VornicCollab::FromJson(UTF8_TO_TCHAR(RequestsTo("/lobby/web/kick")[0].Body.c_str()));
	EXPECT_EQ(VornicCollab::JsonString(Body, TEXT("lobby_guid"), FString()), LobbyTests::LobbyGuid);
	EXPECT_EQ(VornicCollab::JsonString(Body, TEXT("user_guid"), FString()), TEXT("U-CY"));

	// By relay peer, in any letter case: the peer leaves the list and its member is kicked too.
	Manager->Kick(TEXT("PEER:5"));
	EXPECT_FALSE(Manager->IsListedPeer(5));
	EXPECT_EQ(Manager->FindMember(TEXT("u-bo")), nullptr);
	ASSERT_TRUE(PumpUntil([&] { return RequestsTo("/lobby/web/kick").size() == 2; }));
	EXPECT_NE(RequestsTo("/lobby/web/kick")[1].Body.find("u-bo"), std::string::npos);

	// A peer nobody is on, "peer:" without digits (peer 0) and oneself, by GUID or by peer: no call.
	Service.ClearRequests();
	const int32 Before = Changes;
	for (const TCHAR* Key : {TEXT("peer:7"), TEXT("peer:"), TEXT("U-1"), TEXT("peer:3")})
	{
		Manager->Kick(Key);
	}
	EXPECT_EQ(Changes, Before + 4) << "each kick still redraws the lobby";
	AfterSeats();
	EXPECT_TRUE(RequestsTo("/lobby/web/kick").empty());
}

TEST_F(LobbyAdmin, AMemberOrAViewerOutsideALobbyAdministersNothing)
{
	EnterWithPeers();
	Manager->bIsHost = false;
	const FString Link = Manager->InvitationLink = TEXT("kept");
	for (int32 Round = 0; Round < 2; ++Round)
	{
		Manager->Kick(TEXT("u-cy"));
		Manager->Kick(TEXT("peer:5"));
		Manager->GenerateInvitation();
		Manager->SetModel(TEXT("5a6b7c8d-9e0f-4a1b-8c2d-3e4f5a6b7c8d"), FString());
		EXPECT_EQ(Changes, 0);
		EXPECT_NE(Manager->FindMember(TEXT("u-cy")), nullptr);
		EXPECT_TRUE(Manager->IsListedPeer(5));
		EXPECT_TRUE(Manager->Model.Guid.IsEmpty());
		// The host, but outside a lobby.
		Manager->bIsHost = true;
		Manager->LobbyGuid.Empty();
	}
	Manager->LobbyGuid = LobbyTests::LobbyGuid;
	Manager->bIsHost = false;
	AfterSeats();
	EXPECT_TRUE(RequestsTo("/lobby/web/kick").empty());
	EXPECT_TRUE(RequestsTo("/lobby/web/invitation/generate").empty());
	EXPECT_TRUE(RequestsTo("/lobby/web/vrpackage").empty());
	EXPECT_EQ(Manager->InvitationLink, Link);
}

TEST_F(LobbyAdmin, TheSeatListSetsTheAllowanceAndTheMembersOrEndsTheLobby)
{
	EnterWithPeers();
	// A failed answer changes nothing (the invitation link's answer, asked for after it, shows it
	// was handled).
	Service.SetAnswer("GET", SeatsPath, 200, R"({"status":false,"participants_allowed":9,"lobby_users":[]})");
	Manager->RefreshSeats();
	Manager->GenerateInvitation();
	ASSERT_TRUE(PumpUntil([&] { return !RequestsTo(SeatsPath).empty() && !Manager->InvitationLink.IsEmpty(); }));
	EXPECT_EQ(Manager->SeatLimit, 0);
	EXPECT_EQ(Manager->Members.Num(), 2);
	EXPECT_EQ(Changes, 1) << "only the invitation link's";

	struct FCase
	{
		const char* Answer;
		int32 SeatLimit;
		int32 Members;
	};
	// A whole allowance is cut toward zero; a list replaces the members but the user's own, and an
	// answer without one keeps them.
	const FCase Cases[] = {
		{R"({"status":true,"participants_allowed":5.9})", 5, 2},
		{R"({"status":true,"participants_allowed":"4","lobby_users":[{"guid":"u-dee","status":"Joined"}]})", 4, 1},
		{R"({"status":true})", 0, 1},
	};
	for (const FCase& Case : Cases)
	{
		Service.SetAnswer("GET", SeatsPath, 200, Case.Answer);
		const int32 Before = Changes;
		Manager->RefreshSeats();
		ASSERT_TRUE(PumpUntil([&] { return Changes > Before; })) << Case.Answer;
		EXPECT_EQ(Manager->SeatLimit, Case.SeatLimit) << Case.Answer;
		EXPECT_EQ(Manager->Members.Num(), Case.Members) << Case.Answer;
	}
	EXPECT_NE(Manager->FindMember(TEXT("u-dee")), nullptr);

	// A lobby that ended on the service is left.
	Service.SetAnswer("GET", SeatsPath, 200, R"({"status":true,"lobby_ended":true,"participants_allowed":8})");
	Manager->RefreshSeats();
	ASSERT_TRUE(PumpUntil([&] { return !Manager->IsInLobby(); }));
	EXPECT_EQ(Manager->SeatLimit, 0);
	ASSERT_TRUE(PumpUntil([&] { return RequestsTo("/lobby/web/leave").size() == 1; }));
}

TEST_F(LobbyAdmin, TheInvitationLinkIsTheAnswersEvenWhenItHasNone)
{
	EnterWithPeers();
	Manager->GenerateInvitation();
	ASSERT_TRUE(PumpUntil([&] { return Manager->InvitationLink == TEXT("https://portal.example/invite/abc"); }));
	Service.SetAnswer("POST", "/lobby/web/invitation/generate", 200, R"({"status":true})");
	Manager->GenerateInvitation();
	ASSERT_TRUE(PumpUntil([&] { return Manager->InvitationLink.IsEmpty(); }));
	EXPECT_EQ(Changes, 2);
}

TEST_F(LobbyAdmin, AModelChangeTakesOnlyAModelForSeveralUsersAndTellsTheService)
{
	EnterWithPeers();
	// A package the device does not hold cannot be checked: it is refused with a message.
	const TArray<FGuid> Before = UI->GetMessageBoxGuids();
	Manager->SetModel(TEXT("0f0e0d0c-0b0a-4908-8706-050403020100"), FString());
	TArray<FString> Texts;
	for (const FGuid& Guid : UI->GetMessageBoxGuids())
	{
		if (!Before.Contains(Guid))
		{
			Texts.Add(UI->GetMessageModal(Guid)->GetMessageText());
			UI->DismissMessage(Guid);
		}
	}
	EXPECT_EQ(Texts, TArray<FString>{UVornicNewPortalController::LocalizedMessage(TEXT("CollabNotSupportedModelError"))});
	EXPECT_TRUE(Manager->Model.Guid.IsEmpty());
	EXPECT_EQ(Changes, 0);

	// A package for several users, from the device's library: its title and publisher come along.
	const FString Guid = TEXT("3a4b5c6d-7e8f-4091-a2b3-c4d5e6f70819");
	TSharedPtr<FVRPackageMetaData> Record = MakeShared<FVRPackageMetaData>();
	Record->Guid = Guid;
	Record->Title = TEXT("Engine room");
	Record->Publisher = TEXT("Yard");
	Record->ModelType = int32(EVRModelTypes::e_Package);
	Record->Category = EModelCategory::eSHARED;
	Record->Status = int32(EModelStatus::eCLOUD);
	ASSERT_TRUE(FVornicDatabaseManager::Get()->AddVRItem(Record, false));
	Manager->SetModel(Guid, TEXT("9a8b7c6d-5e4f-4302-9182-736455463728"));
	EXPECT_EQ(Manager->Model.Guid, Guid);
	EXPECT_EQ(Manager->Model.VersionGuid, TEXT("9a8b7c6d-5e4f-4302-9182-736455463728"));
	EXPECT_EQ(Manager->Model.Title, TEXT("Engine room"));
	EXPECT_EQ(Manager->Model.Publisher, TEXT("Yard"));
	EXPECT_GE(Changes, 1);
	ASSERT_TRUE(PumpUntil([&] { return RequestsTo("/lobby/web/vrpackage").size() == 1; }));
	const TSharedPtr<FJsonObject> Body = VornicCollab::FromJson(UTF8_TO_TCHAR(RequestsTo("/lobby/web/vrpackage")[0].Body.c_str()));
	EXPECT_EQ(VornicCollab::JsonString(Body, TEXT("lobby_guid"), FString()), LobbyTests::LobbyGuid);
	EXPECT_EQ(VornicCollab::JsonString(Body, TEXT("vrpackage_guid"), FString()), Guid);
	EXPECT_FALSE(Body->HasField(TEXT("version_guid"))) << "the service hears of the package alone";
}
