// Invitations of the lobby: the host's invite calls and what each answer does, the shareable link in
// its two forms, the invitation prompt (once per lobby in fifteen seconds, never from the lobby's own
// room or for somebody else), invitations among the portal's notifications, members leaving, the
// watch that keeps notifications fresh inside a scene and an invitation accepted inside a scene.
#include "LobbyTestSupport.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"

#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "HAL/PlatformTime.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicNotificationManager.h"
#include "Managers/VornicUIManager.h"
#include "Misc/Base64.h"
#include "Misc/ConfigCacheIni.h"
#include "Rest/VornicRestAPI.h"
#include "Rest/VornicRestCommands.h"
#include "System/VornicGameInstance.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/GameThreadPump.h"
#include "VornicXMPPManager.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using VornicTests::PumpUntil;

namespace
{
	// Has to be GUID text: an invitation naming anything else asks for no seats and brings no
	// prompt.
	const TCHAR* OtherLobby = TEXT("1b2c3d4e-5f60-4172-8394-a5b6c7d8e9f1");

	class LobbyInvites : public LobbyTests::FLobbyServiceTest
	{
	protected:
		void SetUp() override
		{
			// The base comes first, because Manager, from which the notification manager is taken,
			// is ready only after it.
			FLobbyServiceTest::SetUp();
			Notifications = Manager->GetNotificationManager();
			Manager->OnInviteReceived.AddLambda([this](const FVornicCollabInvite& Invite) { Prompted.Add(Invite.LobbyGuid); });
			// With the clock set by hand, tests step over the fifteen-second window between
			// prompts without waiting for it.
			FPlatformTime::EnableManualClock();
		}
		void TearDown() override
		{
			// Undone before the base's own teardown: the real clock is back, and the notification
			// list is emptied while the object that holds it can still be used.
			FPlatformTime::DisableManualClock();
			Notifications->Notifications.Reset();
			FLobbyServiceTest::TearDown();
		}

		// A direct invitation from the host for a lobby.
		void Invitation(const FString& Lobby, const FString& InvitedUser = FString(), bool bFromRoom = false)
		{
			// With no InvitedUser the field is an empty string, which counts as naming nobody in
			// particular, so the invitation still prompts. The host is named both in the body and
			// as the sender, so the two agree.
			const TSharedPtr<FJsonObject> Body = VornicCollab::FromJson(FString::Printf(
				TEXT(R"({"lobby_guid":"%s","sender_id":"%s","sender_name":"Ann","invited_user_guid":"%s"})"), *Lobby, LobbyTests::HostGuid, *InvitedUser));
			FVornicXMPPSender Sender;
			Sender.UserId = LobbyTests::HostGuid;
			Sender.bFromRoom = bFromRoom;
			Manager->HandleWebCollabXmpp(TEXT("web_collab_invite"), Body, bFromRoom, FDateTime::UtcNow(), Sender);
		}

		TSharedPtr<FNotificationItem> Notice(const FString& Lobby, const FDateTime& Created)
		{
			TSharedPtr<FNotificationItem> Item = MakeShared<FNotificationItem>();
			Item->Kind = ENotificationKind::Invitation;
			// The invitation's lobby travels in this field; the creation date below, written as
			// ISO text, decides whether the notice is too old or already answered.
			Item->ref_notification_id = Lobby;
			Item->sender_name = TEXT("Bo");
			Item->created_date = Created.ToIso8601();
			return Item;
		}

		UVornicNotificationManager* Notifications = nullptr;
		// One lobby guid per prompt, in the order they came, so a test can check both how many
		// prompts there were and for which lobby.
		TArray<FString> Prompted;
	};
}

TEST_F(LobbyInvites, TheHostInvitesEachOtherUserOnceAndEachAnswerTellsItsOutcome)
{
	EnterAsHost();
	// Answers are picked by the user id in the request body: u-full and u-bad get their refusals,
	// and u-cy falls through to the general success set last. E_1 has no message of its own and
	// ends as "could not be sent".
	Service.SetAnswerWhenBodyHas("POST", "/lobby/web/invite", "u-full", 200, R"({"status":false,"status_code":"E_004011"})");
	Service.SetAnswerWhenBodyHas("POST", "/lobby/web/invite", "u-bad", 200, R"({"status":false,"status_code":"E_1"})");
	Service.SetAnswer("POST", "/lobby/web/invite", 200, R"({"status":true,"invited_user_info":{"name":"Cy","email":"cy@x"}})");
	// The seats the invitation refreshes list the invited user.
	Service.SetAnswer("GET", "/lobby/web/seats/" + std::string(TCHAR_TO_UTF8(LobbyTests::LobbyGuid)), 200,
		R"({"status":true,"lobby_users":[{"guid":"u-1","status":"Joined"},{"guid":"u-cy","status":"Invited"}]})");
	// Five entries make three calls: the empty one is dropped, and "U-1" is the user's own id in
	// other letters.
	Manager->Invite({TEXT(""), TEXT("U-1"), TEXT("u-cy"), TEXT("u-full"), TEXT("u-bad")});
	// The calls, the two refusal boxes and the new member come about at different moments, so the
	// wait asks for all three together.
	ASSERT_TRUE(PumpUntil([&] { return RequestsTo("/lobby/web/invite").size() == 3 && UI->NumMessageBoxes() == 2 && Manager->FindMember(TEXT("u-cy")); }));
	// The condition is never met, so this runs for the whole 0.2 seconds and gives a surplus call
	// time to show up before the count is checked again.
	PumpUntil([] { return false; }, 0.2);
	EXPECT_EQ(RequestsTo("/lobby/web/invite").size(), 3u) << "no call for an empty entry or the user";
	const FVornicCollabMember* Cy = Manager->FindMember(TEXT("u-cy"));
	EXPECT_EQ(Cy->Status, TEXT("Invited"));
	// The seats answer lists u-cy with guid and status only, so name and email come from the
	// invite answer and must survive the refresh of the seats.
	EXPECT_EQ(Cy->Name, TEXT("Cy"));
	EXPECT_EQ(Cy->Email, TEXT("cy@x"));
	EXPECT_EQ(Manager->FindMember(TEXT("u-full")), nullptr);
	TArray<FString> Texts;
	for (const FGuid& Guid : UI->GetMessageBoxGuids())
	{
		Texts.Add(UI->GetMessageModal(Guid)->GetMessageText());
	}
	// The boxes show their texts from the text table, not its keys.
	EXPECT_TRUE(Texts.Contains(TEXT("The collaboration room is full."))) << TCHAR_TO_UTF8(*FString::Join(Texts, TEXT(" | ")));
	EXPECT_TRUE(Texts.Contains(TEXT("The invitation could not be sent.")));

	// A member only invites nobody.
	Service.ClearRequests();
	// Only the host flag changes; the lobby stays as it was, so the missing call is due to the
	// flag alone.
	Manager->bIsHost = false;
	Manager->Invite({TEXT("u-dee")});
	PumpUntil([] { return false; }, 0.2);
	EXPECT_TRUE(RequestsTo("/lobby/web/invite").empty());
}

TEST_F(LobbyInvites, TheShareableLinkIsTheJoinPageOrTheEncodedInvitation)
{
	EXPECT_TRUE(Manager->GetInviteLink().IsEmpty()) << "no lobby";
	FString SavedPortal;
	// The portal address lives in the shared engine configuration, so the old value is kept and
	// written back at the end.
	GConfig->GetString(VornicCollab::SettingsSection(), TEXT("PortalUrl"), SavedPortal, GEngineIni);
	GConfig->SetString(VornicCollab::SettingsSection(), TEXT("PortalUrl"), TEXT("https://portal.example/p"), GEngineIni);
	EnterAsHost();
	// "%%2F" is the format's spelling of "%2F". The configured address has no closing slash, and
	// the link adds it: ".../p" becomes ".../p/?to=".
	EXPECT_EQ(Manager->GetInviteLink(), FString::Printf(TEXT("https://portal.example/p/?to=%%2Fjoin&collab=%s&from=Me"), LobbyTests::LobbyGuid));
	// The blank shows that the model's guid is escaped, "m 1" becoming "m%201". The parameter
	// appears only once a model is set, which is why the link before has none.
	Manager->Model.Guid = TEXT("m 1");
	EXPECT_EQ(Manager->GetInviteLink(), FString::Printf(TEXT("https://portal.example/p/?to=%%2Fjoin&collab=%s&model=m%%201&from=Me"), LobbyTests::LobbyGuid));

	// With the lobby's invitation: its base64 JSON, unescaped; a member names the lobby's host.
	Manager->InvitationLink = TEXT("inv-?>");
	Manager->bIsHost = false;
	FVornicCollabMember Host;
	Host.UserGuid = LobbyTests::HostGuid;
	Host.Name = TEXT("Ann");
	// The name in the link is taken from the member marked as host. The user is no longer host
	// here, so "Ann" is expected and not the user's own "Me".
	Host.bIsHost = true;
	Manager->Members.Add(LobbyTests::HostGuid, Host);
	const FString Link = Manager->GetInviteLink();
	const FString Prefix = TEXT("https://portal.example/p/invite.html?invite=");
	ASSERT_TRUE(Link.StartsWith(Prefix));
	FString Json;
	ASSERT_TRUE(FBase64::Decode(Link.Mid(Prefix.Len()), Json));
	EXPECT_EQ(Json, TEXT(R"({"invite_guid":"inv-?>","host_name":"Ann","portal_url":"https://portal.example/p/"})"));
	GConfig->SetString(VornicCollab::SettingsSection(), TEXT("PortalUrl"), *SavedPortal, GEngineIni);
}

TEST_F(LobbyInvites, ADirectInvitationPromptsOncePerLobbyInFifteenSecondsAndOthersNever)
{
	Invitation(OtherLobby);
	ASSERT_TRUE(PumpUntil([&] { return Prompted.Num() == 1; }));
	Invitation(OtherLobby);
	// Times since the first prompt: repeats at 0 and 14 seconds are dropped, the second of them in
	// capitals, so case doesn't make another lobby of it. At 15.5 seconds the lobby prompts again,
	// although the last repeat was only 1.5 seconds earlier: dropped repeats don't extend the
	// window.
	FPlatformTime::AdvanceManualClock(14.0);
	Invitation(FString(OtherLobby).ToUpper());
	// Prompts come only while frames are pumped, so a count taken without this wait would prove
	// nothing about the repeats.
	PumpUntil([] { return false; }, 0.2);
	EXPECT_EQ(Prompted.Num(), 1);
	FPlatformTime::AdvanceManualClock(1.5);
	Invitation(OtherLobby);
	ASSERT_TRUE(PumpUntil([&] { return Prompted.Num() == 2; }));
	EXPECT_EQ(UI->NumMessageBoxes(), 1) << "a newer prompt replaces the older";

	// Through the lobby's own room, or naming another invited user: no prompt.
	FPlatformTime::AdvanceManualClock(20.0);
	Invitation(LobbyTests::LobbyGuid, FString(), true);
	Invitation(LobbyTests::LobbyGuid, TEXT("u-9"));
	PumpUntil([] { return false; }, 0.2);
	EXPECT_EQ(Prompted.Num(), 2);
	// For the lobby the user is in: never a box.
	Manager->LobbyGuid = LobbyTests::LobbyGuid;
	Invitation(LobbyTests::LobbyGuid);
	PumpUntil([] { return false; }, 0.2);
	EXPECT_EQ(Prompted.Num(), 2);
}

// An invitation's lobby goes into the path of the seat request: one that is no GUID text asks the
// service nothing.
TEST_F(LobbyInvites, AnInvitationNamingALobbyThatIsNoGuidAsksTheServiceNothing)
{
	Invitation(TEXT("../../user/delete"));
	// The valid invitation is sent second as a marker: once it has prompted, the one before it has
	// had its turn too.
	Invitation(OtherLobby);
	ASSERT_TRUE(PumpUntil([&] { return Prompted.Num() == 1; }));
	std::vector<std::string> Seats;
	for (const VornicTest::FWebServiceRequest& Request : Service.Requests())
	{
		// True only for targets that begin with the seats path, so other calls don't count; the
		// comparison below then allows one seat request and no second.
		if (Request.Target.rfind("/lobby/web/seats/", 0) == 0)
		{
			Seats.push_back(Request.Target);
		}
	}
	EXPECT_EQ(Seats, std::vector<std::string>{"/lobby/web/seats/" + std::string(TCHAR_TO_UTF8(OtherLobby))});
}

TEST_F(LobbyInvites, OneNotificationIsPromptedPerListChangeAndOldOnesAreLeftAlone)
{
	const FDateTime Now = FDateTime::UtcNow();
	// One hour past the limit of a day. It stands first in the list, so the handler has to pass
	// over it to reach the next notice.
	const TSharedPtr<FNotificationItem> Old = Notice(TEXT("2b2c3d4e-5f60-4172-8394-a5b6c7d8e9f2"), Now - FTimespan::FromHours(25.0));
	const TSharedPtr<FNotificationItem> First = Notice(OtherLobby, Now);
	const TSharedPtr<FNotificationItem> Second = Notice(TEXT("3b2c3d4e-5f60-4172-8394-a5b6c7d8e9f3"), Now);
	Notifications->Notifications = {Old, First, Second};
	Manager->HandleNotificationsUpdated();
	EXPECT_FALSE(Old->is_read) << "older than a day: untouched";
	EXPECT_TRUE(First->is_read);
	EXPECT_FALSE(Second->is_read) << "waits for the next change";
	ASSERT_TRUE(PumpUntil([&] { return Prompted.Num() == 1; }));
	EXPECT_EQ(Prompted[0], OtherLobby);
	// Works without moving the clock: the window counts per lobby, and this notice names another
	// one than the first.
	Manager->HandleNotificationsUpdated();
	EXPECT_TRUE(Second->is_read);

	// A lobby answered after a notification was made: that notification just counts as read.
	const TSharedPtr<FNotificationItem> Answered = Notice(TEXT("4b2c3d4e-5f60-4172-8394-a5b6c7d8e9f4"), Now - FTimespan::FromMinutes(5.0));
	// The lobby was entered at Now and the notice made five minutes earlier, so the notice counts
	// as answered. One made after that time would be a new invitation.
	Manager->EnteredLobbyTimes.Add(TEXT("4b2c3d4e-5f60-4172-8394-a5b6c7d8e9f4"), Now);
	Notifications->Notifications = {Answered};
	FPlatformTime::AdvanceManualClock(20.0);
	Manager->HandleNotificationsUpdated();
	EXPECT_TRUE(Answered->is_read);
	// The second notice's prompt may still be on its way when the list is replaced; this wait lets
	// it arrive, and would also let a wrong third one show.
	PumpUntil([] { return false; }, 0.2);
	EXPECT_EQ(Prompted.Num(), 2) << "only the second notice above prompted";
}

TEST_F(LobbyInvites, AMemberWhoCameByLinkLeavesTheListAndAnInvitedOneIsInvitedAgain)
{
	Manager->LobbyGuid = LobbyTests::LobbyGuid;
	// The "left" and "kicked" events below are sent as this user from the lobby's room, which is
	// what makes the manager act on them.
	Manager->HostUserGuid = LobbyTests::HostGuid;
	FVornicCollabMember ByLink;
	ByLink.UserGuid = TEXT("u-link");
	ByLink.JoinSource = TEXT("Link");
	FVornicCollabMember Invited;
	Invited.UserGuid = TEXT("u-inv");
	// A peer id other than -1, so that the reset after leaving can be seen.
	Invited.PeerId = 4;
	Manager->Members.Add(ByLink.UserGuid, ByLink);
	Manager->Members.Add(Invited.UserGuid, Invited);
	FVornicXMPPSender Host;
	Host.UserId = LobbyTests::HostGuid;
	Host.bFromRoom = true;
	// "U-LINK" is stored as "u-link": members are found whatever the case of the id in the event.
	for (const TCHAR* Who : {TEXT("U-LINK"), TEXT("u-inv")})
	{
		Manager->HandleWebCollabXmpp(TEXT("web_collab_member_left"), VornicCollab::FromJson(FString::Printf(TEXT(R"({"user_guid":"%s","reason":"left"})"), Who)),
			true, FDateTime(0), Host);
	}
	EXPECT_EQ(Manager->FindMember(TEXT("u-link")), nullptr);
	ASSERT_NE(Manager->FindMember(TEXT("u-inv")), nullptr);
	EXPECT_EQ(Manager->FindMember(TEXT("u-inv"))->Status, TEXT("Invited"));
	// The seat stays but its connection is gone; a kept 4 would still tie the member to a peer
	// that has left.
	EXPECT_EQ(Manager->FindMember(TEXT("u-inv"))->PeerId, -1);
	// A kick removes whoever it names.
	Manager->HandleWebCollabXmpp(TEXT("web_collab_member_left"), VornicCollab::FromJson(TEXT(R"({"user_guid":"u-inv","reason":"kicked"})")), true, FDateTime(0), Host);
	// The same member stayed after "left" and goes after "kicked", so the reason decides here and
	// not how the member came.
	EXPECT_EQ(Manager->FindMember(TEXT("u-inv")), nullptr);
}

TEST_F(LobbyInvites, InsideASceneNotificationsAreFetchedOnlyWhileCollaborationIsOn)
{
	UI->SetUIMode(EUIMode::eSCENE);
	FVornicRestAPI::Get().SetAccessToken(TEXT("tok"));
	const bool bCatalogs = FVornicNewPortalStyle::CatalogsEnabled();
	const bool bModels = FVornicNewPortalStyle::VornicModelsEnabled();
	FVornicNewPortalStyle::SetFeatureSwitches(false, bCatalogs, bModels);
	// Cleared before each call whose result is checked as false, because a flag left set would
	// hide whether the watch asked again.
	Notifications->bNeedsUpdate = false;
	// Twenty seconds at once are enough for a fetch, as the call with collaboration on shows, so
	// nothing happening here is due to the switch. The watch returns true even when it asks for
	// nothing, which keeps it going.
	EXPECT_TRUE(Manager->HandleInviteWatch(20.0f));
	EXPECT_FALSE(Notifications->bNeedsUpdate) << "a branding without collaboration asks for nothing";
	FVornicNewPortalStyle::SetFeatureSwitches(true, bCatalogs, bModels);
	EXPECT_TRUE(Manager->HandleInviteWatch(20.0f));
	EXPECT_TRUE(Notifications->bNeedsUpdate);
	// Signed out: nothing.
	Notifications->bNeedsUpdate = false;
	// Collaboration is still on at this point, so the empty token alone holds the fetch back.
	FVornicRestAPI::Get().SetAccessToken(FString());
	EXPECT_TRUE(Manager->HandleInviteWatch(20.0f));
	EXPECT_FALSE(Notifications->bNeedsUpdate);
}

TEST_F(LobbyInvites, AnInvitationAcceptedInsideASceneJoinsOnceThePortalIsBack)
{
	UI->SetUIMode(EUIMode::eSCENE);
	FVornicCollabInvite Invite;
	Invite.LobbyGuid = OtherLobby;
	Manager->JoinFromPrompt(Invite);
	// Accepting inside a scene only stores the lobby and starts the way back; the join call waits
	// for the change of mode below.
	EXPECT_EQ(Manager->DeferredInviteLobbyGuid, OtherLobby);
	const FWorldContext* Context = GEngine->GetWorldContextFromWorld(Game->GetWorld());
	ASSERT_NE(Context, nullptr);
	EXPECT_FALSE(Context->TravelURL.IsEmpty()) << "back to the portal first";
	EXPECT_TRUE(RequestsTo("/lobby/web/join").empty());
	UI->SetUIMode(EUIMode::ePORTAL);
	// Emptied as soon as the portal is back, before the join is answered, so a later change of
	// mode finds nothing to join a second time.
	EXPECT_TRUE(Manager->DeferredInviteLobbyGuid.IsEmpty());
	ASSERT_TRUE(PumpUntil([&] { return !RequestsTo("/lobby/web/join").empty(); }));
}

TEST_F(LobbyInvites, AMicrophoneStateCountsForTheSendersOwnPeerOnly)
{
	Manager->LobbyGuid = LobbyTests::LobbyGuid;
	Manager->LobbyEnteredAt = FDateTime::UtcNow();
	FVornicCollabMember Ann;
	Ann.UserGuid = TEXT("u-ann");
	// A member and a relay peer belong together when UserId equals Uid: 41 ties Ann to peer 5 and
	// 42 ties Bo to peer 6. The manager needs this to tell whose peer an event names.
	Ann.UserId = 41;
	FVornicCollabMember Bo;
	Bo.UserGuid = TEXT("u-bo");
	Bo.UserId = 42;
	Manager->Members.Add(Ann.UserGuid, Ann);
	Manager->Members.Add(Bo.UserGuid, Bo);
	FVornicRelayPeer AnnPeer;
	AnnPeer.Id = 5;
	AnnPeer.Uid = 41;
	FVornicRelayPeer BoPeer;
	BoPeer.Id = 6;
	BoPeer.Uid = 42;
	Manager->Peers = {AnnPeer, BoPeer};
	FVornicXMPPSender FromAnn;
	FromAnn.UserId = TEXT("u-ann");
	FromAnn.bFromRoom = true;
	// Ann says Bo's peer is muted: only Ann's own state is taken.
	Manager->HandleWebCollabXmpp(TEXT("web_collab_mic_state"), VornicCollab::FromJson(TEXT(R"({"is_mic_on":false,"peer_id":6})")), true, FDateTime::UtcNow(), FromAnn);
	// Peer 6 has Uid 42 while the sender is user 41, so the peer id is ignored. The state itself
	// is still stored, under Ann's own id.
	EXPECT_FALSE(Manager->PeerAudio.Contains(6));
	ASSERT_TRUE(Manager->UserMicOn.Contains(TEXT("u-ann")));
	const TArray<FVornicCollabMember> List = Manager->GetParticipants();
	// Members holds two, and the list has three because the user comes first; Ann is at 1 and Bo
	// at 2.
	ASSERT_EQ(List.Num(), 3);
	EXPECT_TRUE(List[2].bMicOn) << "Bo's microphone as Bo left it";
	EXPECT_FALSE(List[1].bMicOn) << "Ann's own state counts";
	// Her own peer id is taken.
	Manager->HandleWebCollabXmpp(TEXT("web_collab_mic_state"), VornicCollab::FromJson(TEXT(R"({"is_mic_on":false,"peer_id":5})")), true, FDateTime::UtcNow(), FromAnn);
	ASSERT_TRUE(Manager->PeerAudio.Contains(5));
	// The pair's key is the microphone state: peer 5 has Uid 41, the sender's own, so the "false"
	// from the event is taken for it.
	EXPECT_FALSE(Manager->PeerAudio[5].Key);
}
