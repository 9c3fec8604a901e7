// The collaboration manager's own state: the user as the lobby sees it, the participant list the
// lobby screens show (the user first, then the relay's peers matched to the service's members, then
// the members not on the relay), the service's member list taken over, the host-account test, what a
// reset clears and keeps, and what the portal's return replays.
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"

#include "../Portal/PortalTestWorld.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicUIManager.h"
#include "Rest/VornicRestAPI.h"
#include "VornicVoiceManager.h"
#include "WebServiceStandIn.h"
#include "Tests/GameThreadPump.h"

#include <gtest/gtest.h>

#include <algorithm>
#include "Engine/GameEngine.h"
#include "Engine/GameInstance.h"

namespace
{
	using VornicPortalTests::FPortalWorld;

	// Serves as the signed-in user's id and as the key of the user's own entry in Members, which
	// is how the manager finds that entry.
	const TCHAR* MyGuid = TEXT("aaaaaaaa-0000-4000-8000-000000000001");

	// Wraps the array in an object before parsing, since the parser hands back an object. Text
	// that cannot be parsed gives an empty list, not a failure.
	TArray<TSharedPtr<FJsonValue>> MemberList(const FString& Json)
	{
		TArray<TSharedPtr<FJsonValue>> Out;
		const TSharedPtr<FJsonObject> Object = VornicCollab::FromJson(TEXT("{\"users\":") + Json + TEXT("}"));
		const TArray<TSharedPtr<FJsonValue>>* Users = nullptr;
		if (Object.IsValid() && Object->TryGetArrayField(TEXT("users"), Users))
		{
			// Copied out because Users points into the parsed object, which is released when the
			// function returns.
			Out = *Users;
		}
		return Out;
	}

	// A Uid of -1 stands for a peer whose user id is not known, and such a peer can be matched by
	// name only.
	FVornicRelayPeer Peer(int32 Id, const TCHAR* Name, int64 Uid)
	{
		FVornicRelayPeer Made;
		Made.Id = Id;
		Made.Name = Name;
		Made.Uid = Uid;
		return Made;
	}

	FVornicCollabMember Member(const TCHAR* Guid, const TCHAR* Name, int64 UserId, const TCHAR* Status = TEXT("Joined"))
	{
		FVornicCollabMember Made;
		Made.UserGuid = Guid;
		Made.Name = Name;
		Made.UserId = UserId;
		Made.Status = Status;
		// The colour is made from the name, "#Hostname" for example, so a test can tell which
		// member a list entry took it from.
		Made.PreferredColor = FString(TEXT("#")) + Name;
		return Made;
	}

	// The service is declared before the world and so outlives it when the members are destroyed.
	// Login and Manager belong to the world's game instance.
	class LobbyState : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Every address answers 404, so what the lobby contains comes from the test itself and
			// not from an answer.
			Service.SetAnswerForAll(404, R"({"status":false})");
			FVornicRestAPI::Get().SetServerHostURL(UTF8_TO_TCHAR(Service.Origin().c_str()));
			Login = World.GetGameInstance()->GetLoginManager();
			Manager = UVornicCollabManager::Get(World.GetGameInstance());
			ASSERT_NE(Manager, nullptr);
			// The voice manager is shared by all tests. Its identity is emptied so that the client
			// key falls back to the user's GUID, and TearDown puts the old value back.
			SavedVoiceIdentity = FVornicVoiceManager::Get().LocalIdentity;
			FVornicVoiceManager::Get().LocalIdentity.Empty();
		}
		void TearDown() override
		{
			Manager->ResetLobbyState();
			FVornicVoiceManager::Get().LocalIdentity = SavedVoiceIdentity;
			FVornicRestAPI::Get().SetServerHostURL(FString());
		}

		void SignIn(const FString& Name)
		{
			Login->SetSignedInUser(true, TEXT("me@example.com"), Name, TOptional<FDataOrganizationInfo>(), MyGuid);
			// The id is also written directly, so that it equals MyGuid whatever the sign-in call
			// makes of its last argument.
			Login->UserId = MyGuid;
		}

		VornicTest::FWebServiceStandIn Service;
		FPortalWorld World;
		UVornicLoginManager* Login = nullptr;
		UVornicCollabManager* Manager = nullptr;
		FString SavedVoiceIdentity;
	};
}

TEST_F(LobbyState, TheUserIsNamedAndKeyedAsTheLobbySeesIt)
{
	EXPECT_EQ(Manager->GetMyName(), TEXT("Guest")) << "nobody signed in";
	SignIn(TEXT(""));
	EXPECT_EQ(Manager->GetMyName(), TEXT("Guest")) << "an empty name";
	SignIn(TEXT("Abcdefghij Abcdefghij Abcdefghij Abcdefghij Abcd"));
	// The name has 48 characters and is cut after the 40th: three groups of ten with their blanks
	// make 33, and seven more letters follow.
	EXPECT_EQ(Manager->GetMyName(), TEXT("Abcdefghij Abcdefghij Abcdefghij Abcdefg"));

	// The user's GUID without a voice identity; the voice identity's letters, digits, "_" and "-"
	// when there is one, at most 64 of them.
	EXPECT_EQ(Manager->GetMyClientKey(), MyGuid);
	FVornicVoiceManager::Get().LocalIdentity = TEXT("Ann Lee #42_x-\u00e9");
	// The blanks and "#" are dropped, while the accented letter stays, so a letter here is not
	// limited to ASCII.
	EXPECT_EQ(Manager->GetMyClientKey(), TEXT("AnnLee42_x-\u00e9"));
	FVornicVoiceManager::Get().LocalIdentity = FString::ChrN(70, TEXT('k'));
	EXPECT_EQ(Manager->GetMyClientKey(), FString::ChrN(64, TEXT('k')));
}

TEST_F(LobbyState, OutsideALobbyTheListIsTheUserAlone)
{
	SignIn(TEXT("Me"));
	const TArray<FVornicCollabMember> List = Manager->GetParticipants();
	ASSERT_EQ(List.Num(), 1);
	EXPECT_EQ(List[0].UserGuid, MyGuid);
	EXPECT_EQ(List[0].Name, TEXT("Me"));
	EXPECT_EQ(List[0].Status, TEXT("Joined"));
	// Outside a lobby there is no relay connection, and -1 is the peer id that says so.
	EXPECT_EQ(List[0].PeerId, -1);
}

TEST_F(LobbyState, RelayPeersTakeTheirMembersByUserIdThenByNameAndTheRestAreListedAfter)
{
	SignIn(TEXT("Me"));
	Manager->LobbyGuid = TEXT("lobby");
	Manager->HostUserGuid = TEXT("G-HOST");
	Manager->MyPeerId = 5;
	Manager->HostPeerId = 1;
	Manager->Members.Add(MyGuid, Member(MyGuid, TEXT("Me"), 70));
	Manager->Members.Add(TEXT("G-HOST"), Member(TEXT("G-HOST"), TEXT("Hostname"), 42));
	Manager->Members.Add(TEXT("g-ann"), Member(TEXT("g-ann"), TEXT(" ann "), -1));
	// Away is stored as "Joined" but has no peer below. That is the entry whose shown status
	// depends on whether the user is on the relay.
	Manager->Members.Add(TEXT("g-away"), Member(TEXT("g-away"), TEXT("Away"), 9));
	Manager->Members.Add(TEXT("g-inv"), Member(TEXT("g-inv"), TEXT("Invitee"), 10, TEXT("Invited")));
	// Peer 1 carries user id 42 under another name; peer 2 has no user id and its name in other
	// letters with blanks; peer 3 would match Ann too but comes second.
	Manager->Peers = {Peer(1, TEXT("relay name"), 42), Peer(2, TEXT("  ANN"), -1), Peer(3, TEXT("Ann"), -1)};
	// The pair holds the microphone first and the speaker second, so the relay says microphone on,
	// speaker off. The chat server says microphone off at the same time, 10.0, which sets up the
	// tie.
	Manager->PeerAudio.Add(2, TPair<bool, bool>(true, false));
	Manager->PeerAudioTime.Add(2, 10.0);
	Manager->UserMicOn.Add(TEXT("g-ann"), false);
	Manager->UserMicTime.Add(TEXT("g-ann"), 10.0);
	Manager->PeerVersionOk.Add(3, false);

	TArray<FVornicCollabMember> List = Manager->GetParticipants();
	// One entry for the user, three for the peers and two for the members without a peer. Hostname
	// and ann are not listed again, because peers 1 and 2 took them.
	ASSERT_EQ(List.Num(), 6);
	EXPECT_EQ(List[0].UserGuid, MyGuid);
	EXPECT_EQ(List[0].UserId, 70);
	EXPECT_EQ(List[0].PeerId, 5);

	EXPECT_EQ(List[1].UserGuid, TEXT("G-HOST"));
	// Found by user id 42, although the relay gave another name. The member's name and colour
	// replace what the peer brought.
	EXPECT_EQ(List[1].Name, TEXT("Hostname"));
	EXPECT_EQ(List[1].PreferredColor, TEXT("#Hostname"));
	EXPECT_TRUE(List[1].bIsHost);

	// "  ANN" and " ann " agree once blanks and case are ignored, which is enough when the peer
	// has no user id.
	EXPECT_EQ(List[2].UserGuid, TEXT("g-ann"));
	EXPECT_FALSE(List[2].bMicOn) << "the chat server's value wins a tie";
	EXPECT_FALSE(List[2].bSpeakerOn);

	EXPECT_TRUE(List[3].UserGuid.IsEmpty()) << "the member went to the first peer";
	// A member is given to one peer only. This peer is still listed, under its relay name and
	// without a GUID.
	EXPECT_EQ(List[3].Name, TEXT("Ann"));
	EXPECT_FALSE(List[3].bCompatibleVersion);

	EXPECT_EQ(List[4].UserGuid, TEXT("g-away"));
	EXPECT_EQ(List[4].Status, TEXT("Invited")) << "listed but not on the relay";
	EXPECT_EQ(List[5].Status, TEXT("Invited"));

	// A newer relay state wins over the chat server's.
	Manager->PeerAudioTime.Add(2, 11.0);
	// The relay's time is now 11.0 against the chat server's 10.0, so its "on" counts.
	EXPECT_TRUE(Manager->GetParticipants()[2].bMicOn);
	// During a launch, or off the relay, an absent member is still "Joined".
	Manager->CurrentLaunchKey = TEXT("k");
	// While a scene opens, the user's view of the relay says nothing about who has left, so the
	// stored status is shown as it is.
	EXPECT_EQ(Manager->GetParticipants()[4].Status, TEXT("Joined"));
	Manager->CurrentLaunchKey.Empty();
	// Being off the relay has the same effect. The launch key was emptied first, so this is the
	// only cause.
	Manager->MyPeerId = -1;
	EXPECT_EQ(Manager->GetParticipants()[4].Status, TEXT("Joined"));
}

TEST_F(LobbyState, TheServicesMemberListReplacesOthersButNeverTheUsersOwnEntry)
{
	SignIn(TEXT("Me"));
	Manager->HostUserGuid = TEXT("G-HOST");
	Manager->Members.Add(MyGuid, Member(MyGuid, TEXT("Me"), 70));
	Manager->Members.Add(TEXT("g-gone"), Member(TEXT("g-gone"), TEXT("Gone"), 3));
	Manager->Members.Add(TEXT("G-KEPT"), Member(TEXT("G-KEPT"), TEXT("Kept"), 4));
	// The entries cover the ways the service may write a member: the id under "guid" or
	// "user_guid", a user id as text, an empty id, something that is no object, and a user id that
	// is no number. The two without a usable id are skipped.
	Manager->ApplyServerMembers(MemberList(TEXT(R"([{"guid":"g-kept","status":"Left","name":"Renamed"},)"
		R"({"user_guid":"g-host","name":"Host","user_id":"42"},{"guid":""},"not an object",{"guid":"g-new","user_id":"x"}])")));
	EXPECT_NE(Manager->FindMember(MyGuid), nullptr) << "the list lacks the user, who stays";
	EXPECT_EQ(Manager->FindMember(TEXT("g-gone")), nullptr);
	ASSERT_NE(Manager->FindMember(TEXT("g-kept")), nullptr);
	EXPECT_EQ(Manager->FindMember(TEXT("g-kept"))->Status, TEXT("Left"));
	// The entry was added as "G-KEPT" and is found as "g-kept": ids match in any case, so the
	// member is updated and not added a second time.
	EXPECT_EQ(Manager->FindMember(TEXT("g-kept"))->Name, TEXT("Kept")) << "only the status is taken over";
	ASSERT_NE(Manager->FindMember(TEXT("g-host")), nullptr);
	EXPECT_TRUE(Manager->FindMember(TEXT("g-host"))->bIsHost);
	EXPECT_EQ(Manager->FindMember(TEXT("g-host"))->UserId, 42);
	ASSERT_NE(Manager->FindMember(TEXT("g-new")), nullptr);
	// "x" cannot be read as a number and becomes -1, the value for an unknown user id.
	EXPECT_EQ(Manager->FindMember(TEXT("g-new"))->UserId, -1);
	// The user, the kept member, the host and the new one. "g-gone" was removed because the list
	// does not name it.
	EXPECT_EQ(Manager->Members.Num(), 4);

	// Names and addresses fill only where they are missing.
	Manager->FindMember(TEXT("g-new"))->Name.Empty();
	// The result tells whether anything was filled in. The newcomer's empty name is, while the
	// host already has one and keeps it.
	EXPECT_TRUE(Manager->FillMemberNames(MemberList(TEXT(R"([{"guid":"G-NEW","name":"Newcomer","email":"n@x"},{"guid":"g-host","name":"Other"}])"))));
	EXPECT_EQ(Manager->FindMember(TEXT("g-new"))->Name, TEXT("Newcomer"));
	EXPECT_EQ(Manager->FindMember(TEXT("g-host"))->Name, TEXT("Host"));
	// Nothing is empty any more that this entry could fill, so the answer is false and the name
	// stays.
	EXPECT_FALSE(Manager->FillMemberNames(MemberList(TEXT(R"([{"guid":"g-new","name":"Again"}])"))));
}

TEST_F(LobbyState, AHostClaimIsRefusedOnlyWhenBothUserIdsAreKnownAndDiffer)
{
	Manager->HostUserGuid = TEXT("G-HOST");
	Manager->Peers = {Peer(1, TEXT("a"), 42), Peer(2, TEXT("b"), 43), Peer(3, TEXT("c"), -1)};
	// The host's GUID is known but no member carries it, so there is no user id to hold against
	// peer 2.
	EXPECT_TRUE(Manager->CouldBeHostAccount(2)) << "no members";
	Manager->Members.Add(TEXT("g-host"), Member(TEXT("g-host"), TEXT("Host"), 42));
	EXPECT_TRUE(Manager->CouldBeHostAccount(1));
	// Both ids are known here, 43 for the peer and 42 for the host's member, and they differ. This
	// is the only combination that refuses the claim.
	EXPECT_FALSE(Manager->CouldBeHostAccount(2));
	EXPECT_TRUE(Manager->CouldBeHostAccount(3)) << "a peer without a user id";
	EXPECT_TRUE(Manager->CouldBeHostAccount(9)) << "an unknown peer";
	// With the host's id unknown the same peer is accepted again: doubt counts in favour of the
	// claim.
	Manager->FindMember(TEXT("g-host"))->UserId = -1;
	EXPECT_TRUE(Manager->CouldBeHostAccount(2)) << "a host member without a user id";
}

TEST_F(LobbyState, AResetClearsTheLobbyButKeepsTheUsersChoicesAndWaitingMessages)
{
	Manager->LobbyGuid = TEXT("lobby");
	Manager->bIsHost = true;
	Manager->MyPeerId = 4;
	Manager->HostPeerId = 1;
	Manager->bVersionsOk = false;
	Manager->Members.Add(TEXT("g"), Member(TEXT("g"), TEXT("G"), 1));
	// Microphone and speaker are switched off and JoinMode is moved to 2 so that a reset which
	// touched them would show.
	Manager->bMicOn = false;
	Manager->bSpeakerOn = false;
	Manager->JoinMode = 2;
	// A message is set when a scene ends and shown only in the portal. A lobby may be left in
	// between, so the reset must not take the message with it.
	Manager->PendingPortalMessage = TEXT("CollabRemoved");
	Manager->bRequestInFlight = true;
	Manager->ResetLobbyState();
	EXPECT_FALSE(Manager->IsInLobby());
	EXPECT_FALSE(Manager->bIsHost);
	EXPECT_EQ(Manager->MyPeerId, -1);
	EXPECT_EQ(Manager->HostPeerId, -1);
	EXPECT_TRUE(Manager->bVersionsOk);
	EXPECT_TRUE(Manager->Members.IsEmpty());
	EXPECT_FALSE(Manager->bRequestInFlight);
	EXPECT_FALSE(Manager->bMicOn);
	EXPECT_FALSE(Manager->bSpeakerOn);
	EXPECT_EQ(Manager->JoinMode, 2);
	EXPECT_EQ(Manager->PendingPortalMessage, TEXT("CollabRemoved"));
}

TEST_F(LobbyState, AMessageKeptForThePortalIsShownOnceWhenThePortalIsAppliedAgain)
{
	UVornicUIManager* UI = World.GetGameInstance()->GetUIManager();
	ASSERT_NE(UI, nullptr);
	// The scene mode has to come first: the message is set while the portal is not shown and must
	// wait.
	UI->SetUIMode(EUIMode::eSCENE);
	Manager->PendingPortalMessage = TEXT("CollabRemoved");
	// Boxes are counted from here, so those shown earlier do not matter.
	const int32 Boxes = UI->NumMessageBoxes();
	UI->ApplyUIMode();
	EXPECT_EQ(UI->NumMessageBoxes(), Boxes) << "a scene changes nothing";
	EXPECT_EQ(Manager->PendingPortalMessage, TEXT("CollabRemoved"));

	UI->SetUIMode(EUIMode::ePORTAL);
	EXPECT_EQ(UI->NumMessageBoxes(), Boxes + 1);
	EXPECT_TRUE(Manager->PendingPortalMessage.IsEmpty());

	// The portal level loads again with the mode unchanged: the mode is applied anew, and what
	// waited for the portal meanwhile is shown then.
	Manager->PendingPortalMessage = TEXT("CollabSessionEnded");
	// Forgetting which mode was applied plays the reloaded level. The mode itself stays ePORTAL,
	// so setting it again would not represent this case.
	UI->AppliedUIMode = EUIMode::eInvalid;
	UI->ApplyUIMode();
	EXPECT_EQ(UI->NumMessageBoxes(), Boxes + 2);
	EXPECT_TRUE(Manager->PendingPortalMessage.IsEmpty());
	UI->ApplyUIMode();
	EXPECT_EQ(UI->NumMessageBoxes(), Boxes + 2) << "shown once";
}

TEST_F(LobbyState, ShuttingDownOutsideALobbyTellsTheServiceNothing)
{
	// A separate game instance, so that shutting it down leaves the test's own world alone. The
	// engine is passed as the outer object because a game instance takes its engine from there.
	UGameInstance* Instance = NewObject<UGameInstance>(reinterpret_cast<UObject*>(World.Get().GetEngine()));
	Instance->Init();
	ASSERT_NE(Instance->GetSubsystem<UVornicCollabManager>(), nullptr);
	// Cleared after Init, so that requests made while starting up are not mistaken for a message
	// sent on shutdown.
	Service.ClearRequests();
	Instance->Shutdown();
	EXPECT_TRUE(Service.Requests().empty());

	// Inside a lobby the service is told that the user left.
	Instance = NewObject<UGameInstance>(reinterpret_cast<UObject*>(World.Get().GetEngine()));
	Instance->Init();
	Instance->GetSubsystem<UVornicCollabManager>()->LobbyGuid = TEXT("0b2c3d4e-5f60-4172-8394-a5b6c7d8e9f0");
	Instance->Shutdown();
	// The request travels while the game thread is pumped, after Shutdown has returned, so it has
	// to survive the instance that sent it.
	EXPECT_TRUE(VornicTests::PumpUntil([this]
	{
		// One copy for each poll, so that both iterators belong to the same list while more
		// requests may come in.
		const std::vector<VornicTest::FWebServiceRequest> Sent = Service.Requests();
		return std::any_of(Sent.begin(), Sent.end(), [](const VornicTest::FWebServiceRequest& Request) { return Request.Target == "/lobby/web/leave"; });
	}));
}

TEST_F(LobbyState, TheHostOffersTheModelsLanguagesAndALateResultForAnotherModelIsDropped)
{
	Manager->LobbyGuid = TEXT("0b2c3d4e-5f60-4172-8394-a5b6c7d8e9f0");
	Manager->bIsHost = true;
	Manager->LoadLanguages();
	EXPECT_FALSE(Manager->bLanguagesLoading) << "no model, nothing to load";
	const TSharedRef<FJsonObject> Empty = Manager->LanguageStateJson();
	// Without a model the offer is an explicit null. That differs from an offer with empty lists,
	// which is checked further down.
	EXPECT_EQ(Empty->TryGetField(TEXT("offer"))->Type, EJson::Null);

	Manager->Model.Guid = TEXT("5a6b7c8d-9e0f-4a1b-8c2d-3e4f5a6b7c8d");
	// "Languages" fills the voice list and leaves the written one empty. The second entry has no
	// name and still counts.
	FVornicPackageLanguages Read = VornicPackageLanguages::Parse(TEXT(R"({"Languages":[{"tag":"de-DE","name":"Deutsch"},{"tag":"fr-FR"}]})"));
	Manager->FinishLanguages(TEXT("another-model"), true, Read);
	EXPECT_TRUE(Manager->PackageLanguages.Voice.IsEmpty()) << "a result for an earlier model";
	// The model's id is recognised in capitals, so the result is taken and the first voice
	// language is chosen at once.
	Manager->FinishLanguages(TEXT("5A6B7C8D-9E0F-4A1B-8C2D-3E4F5A6B7C8D"), true, Read);
	ASSERT_EQ(Manager->PackageLanguages.Voice.Num(), 2);
	EXPECT_EQ(Manager->VoiceLanguage, TEXT("de-DE")) << "the first of each kind";
	EXPECT_TRUE(Manager->WrittenLanguage.IsEmpty());
	const TSharedRef<FJsonObject> Offered = Manager->LanguageStateJson();
	const TSharedPtr<FJsonObject>* Offer = nullptr;
	ASSERT_TRUE(Offered->TryGetObjectField(TEXT("offer"), Offer));
	const TArray<TSharedPtr<FJsonValue>>* Written = nullptr;
	EXPECT_TRUE((*Offer)->TryGetArrayField(TEXT("written"), Written) && Written->IsEmpty()) << "an empty written list is still an array";

	// A pick among the offer, in the caller's letters; an unknown tag is ignored.
	Manager->SetLanguage(true, TEXT("FR-fr"));
	// The tag is compared without regard to case but stored as the caller wrote it.
	EXPECT_EQ(Manager->VoiceLanguage, TEXT("FR-fr"));
	Manager->SetLanguage(true, TEXT("it-IT"));
	EXPECT_EQ(Manager->VoiceLanguage, TEXT("FR-fr"));

	// A guest mirrors the host's state, its picks as they are.
	Manager->bIsHost = false;
	// The entry with an empty tag is dropped, which leaves one written language. "xx" is not in
	// the offer and is taken all the same, because a guest copies the host's picks without
	// checking them.
	Manager->ApplyLanguageState(VornicCollab::FromJson(TEXT(R"({"offer":{"written":[{"tag":"en","name":""},{"tag":""}],"voice":[]},"written":"xx","voice":"","loading":true})")));
	ASSERT_EQ(Manager->PackageLanguages.Written.Num(), 1);
	EXPECT_TRUE(Manager->PackageLanguages.Written[0].Name.IsEmpty());
	EXPECT_EQ(Manager->WrittenLanguage, TEXT("xx"));
	EXPECT_TRUE(Manager->bLanguagesLoading);
	// The model matches and the result is good, so the guest role is the only reason to ignore it.
	// The loading mark stays until the host's state changes it.
	Manager->FinishLanguages(Manager->Model.Guid, true, Read);
	EXPECT_TRUE(Manager->bLanguagesLoading) << "a guest takes no result of its own";
}

TEST_F(LobbyState, TalkingIsFollowedByVoiceIdentityInAnyCaseAndRedrawsTheLobbyOnlyOnAChange)
{
	Manager->LobbyGuid = TEXT("0b2c3d4e-5f60-4172-8394-a5b6c7d8e9f0");
	int32 Changes = 0;
	Manager->OnLobbyChanged.AddLambda([&Changes] { ++Changes; });
	FVornicVoiceParticipant Talker;
	Talker.Identity = TEXT("KeyAnn");
	Talker.bIsSpeaking = true;
	Manager->HandleVoiceParticipant(Talker);
	Talker.Identity = TEXT("keyann");
	Manager->HandleVoiceParticipant(Talker);
	// The second report differs from the first only in case. It finds the talker already in the
	// set and announces nothing.
	EXPECT_EQ(Changes, 1) << "the same talker in other letters";
	// This entry ties peer 2 to the voice identity; without it the list could not tell whose voice
	// is heard. Its capitals differ from both reports above.
	Manager->PeerClientKeys.Add(2, TEXT("KEYANN"));
	FVornicRelayPeer Ann;
	Ann.Id = 2;
	Manager->Peers.Add(Ann);
	// Entry 0 is the user, so the first peer is entry 1.
	EXPECT_TRUE(Manager->GetParticipants()[1].bIsTalking);

	// During a launch the set follows without redrawing the lobby.
	Manager->CurrentLaunchKey = TEXT("k");
	Talker.bIsSpeaking = false;
	Manager->HandleVoiceParticipant(Talker);
	EXPECT_EQ(Changes, 1);
	// The list is built from the current set when asked, so the change shows although nothing was
	// announced.
	EXPECT_FALSE(Manager->GetParticipants()[1].bIsTalking);
}

// A peer's "collab:audio" starts from both switches on: a speaker change alone keeps the microphone
// and its time, a microphone change stamps its time, and a peer the lobby does not list keeps nothing.
TEST_F(LobbyState, APeersAudioStateChangesOnlyTheSwitchesItNames)
{
	SignIn(TEXT("Me"));
	Manager->LobbyGuid = TEXT("0b2c3d4e-5f60-4172-8394-a5b6c7d8e9f0");
	Manager->MyPeerId = 5;
	Manager->Peers = {Peer(2, TEXT("Bo"), -1)};
	// The assertion ends only this helper, not the test, and the helper must return nothing for it
	// to compile.
	const auto Audio = [this](const TCHAR* Json) {
		const TSharedPtr<FJsonObject> Message = VornicCollab::FromJson(Json);
		ASSERT_TRUE(Message.IsValid());
		Manager->HandleLobbyMessage(Message.ToSharedRef());
	};
	// Nothing is stored for peer 2 yet, so the state begins as on and on, and this message turns
	// it into on and off.
	Audio(TEXT(R"({"t":"ev","kind":"collab:audio","from":2,"speakerOn":false})"));
	ASSERT_TRUE(Manager->PeerAudio.Contains(2));
	EXPECT_TRUE(Manager->PeerAudio[2].Key);
	EXPECT_FALSE(Manager->PeerAudio[2].Value);
	EXPECT_FALSE(Manager->PeerAudioTime.Contains(2)) << "a speaker change says nothing of the microphone";
	Audio(TEXT(R"({"t":"ev","kind":"collab:audio","from":2,"micOn":false})"));
	EXPECT_FALSE(Manager->PeerAudio[2].Key);
	// Had the message begun again from both switches on, the speaker would be back on here. Only a
	// peer without a stored state starts that way.
	EXPECT_FALSE(Manager->PeerAudio[2].Value) << "the speaker stays as it was";
	EXPECT_TRUE(Manager->PeerAudioTime.Contains(2));
	// Peer 9 is not in Peers. Keeping its state would leave an entry that no listed peer owns.
	Audio(TEXT(R"({"t":"ev","kind":"collab:audio","from":9,"micOn":false,"speakerOn":false})"));
	EXPECT_FALSE(Manager->PeerAudio.Contains(9));
	EXPECT_FALSE(Manager->PeerAudioTime.Contains(9));
	const TArray<FVornicCollabMember> List = Manager->GetParticipants();
	// The user and Bo. Both of Bo's switches reach the list as the messages left them.
	ASSERT_EQ(List.Num(), 2);
	EXPECT_FALSE(List[1].bMicOn);
	EXPECT_FALSE(List[1].bSpeakerOn);
}
