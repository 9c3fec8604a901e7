// Room sessions that join a room by themselves: each world's session takes the launch ticket at begin
// play, connects to the relay when the scene starts and says hello; the relay's welcome and join give
// every machine the other's stand-in. A tap, a key and a grip made on one machine then act on the
// other for that stand-in; a hover of a user who may not interact goes nowhere, one without "on"
// ends.
#include "RoomMachines.h"
#include "RelayGuest.h"
#include "Tests/StoppedClock.h"

#include "Actions/VornicActionComponent.h"
#include "Collab/VornicCollabPeerAvatar.h"
#include "Characters/VornicController.h"
#include "Characters/VornicPlayerState.h"
#include "Data/VornicPackage.h"
#include "Engine/GameInstance.h"
#include "Collab/VornicCollabManager.h"
#include "Collab/VornicCollabPeerController.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Misc/OutputDeviceMemory.h"
#include "SceneNodes/VornicTransformNode.h"
#include "TestServers.h"
#include "WebServiceStandIn.h"
#include "Tests/GameThreadPump.h"
#include "Tests/ScopedSetting.h"
#include "Containers/Ticker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using VornicTests::PumpUntil;
using namespace VornicRoomTests;

namespace
{
	// A machine joining room 7 by its ticket: the host's account is 42, a guest's its own.
	FVornicCollabSceneTicket Room7Ticket(bool bHost, int64 GuestId = 7)
	{
		FVornicCollabSceneTicket Ticket = LaunchTicket(bHost, TEXT("room-7"));
		Ticket.LobbyGuid = TEXT("lobby-7");
		Ticket.UserId = bHost ? 42 : GuestId;
		Ticket.HostUserId = 42;
		return Ticket;
	}

	// The account id a peer's stand-in shows on the machine, -1 without a stand-in.
	int32 ShownAccount(const UVornicCollabSceneSession* Session, int32 PeerId)
	{
		const UVornicCollabSceneSession::FPeer* Peer = Session->Peers.Find(PeerId);
		const AVornicController* Proxy = Peer ? Peer->Controller.Get() : nullptr;
		const AVornicPlayerState* State = Proxy ? Cast<AVornicPlayerState>(Proxy->PlayerState) : nullptr;
		return State ? State->PublicID : -1;
	}

	// A node under a key every machine shares, answering taps through a placeholder action.
	AVornicTransformNode* TappableNode(FViewerMachine& On, uint32 Seed)
	{
		AVornicTransformNode* Made = On.Node(Seed);
		Made->AddFakeActionComponentRef(1);
		return Made;
	}

	// The relay checks the host's token with the web service: "host-token" is account 42's.
	VornicTest::FWebSocketRelayServer::FOptions CheckingTokens(VornicTest::FWebServiceStandIn& Service)
	{
		Service.AddAccount("host-token", "u-42", "Host", "host@example.com", 42);
		VornicTest::FWebSocketRelayServer::FOptions Options;
		Options.TokenService = Service.Origin();
		return Options;
	}

	// Machines that join room 7 by their tickets, one after another, each one's frames run with the
	// others'; a machine the test has let go (reset) is passed over.
	struct FTicketMachines
	{
		explicit FTicketMachines(UGameEngine* InEngine) : Engine(InEngine) {}

		FViewerMachine& Join(const FVornicCollabSceneTicket& Ticket)
		{
			Machines.push_back(std::make_unique<FViewerMachine>(Engine, int32(Machines.size()), Ticket));
			FViewerMachine& M = *Machines.back();
			M.Session->OnWorldBeginPlay(*M.Machine.World);
			M.Machine.GameState->SceneStartDelegate.Broadcast();
			return M;
		}
		bool Run(const std::function<bool()>& Done)
		{
			return PumpUntil([&] {
				for (const std::unique_ptr<FViewerMachine>& M : Machines)
				{
					if (M)
					{
						M->Frame();
					}
				}
				return Done();
			}, 30.0);
		}

		UGameEngine* Engine;
		std::vector<std::unique_ptr<FViewerMachine>> Machines;
	};

	// The host and a guest of room 7 join the relay by themselves, on a relay that checks tokens or
	// (bChecking false) on one that lists peers as they say. Connecting runs for each machine once its
	// scene has started, before the relay has welcomed it.
	struct FJoinedRoom
	{
		explicit FJoinedRoom(bool bChecking = true, const std::function<void(FViewerMachine&)>& Connecting = nullptr)
			: Relay(bChecking ? CheckingTokens(Service) : VornicTest::FWebSocketRelayServer::FOptions()), Setting(UTF8_TO_TCHAR(Relay.Url().c_str())),
			  Host(Engine.GetEngine(), 0, Room7Ticket(true)), Guest(Engine.GetEngine(), 1, Room7Ticket(false))
		{
			for (FViewerMachine* M : {&Host, &Guest})
			{
				M->Session->OnWorldBeginPlay(*M->Machine.World);
				EXPECT_FALSE(M->Session->bActive) << "nothing connects before the scene starts";
				M->Machine.GameState->SceneStartDelegate.Broadcast();
				EXPECT_TRUE(M->Session->bActive);
				if (Connecting)
				{
					Connecting(*M);
				}
			}
			bJoined = PumpUntil([this] {
				return Host.Session->MyPeerId != -1 && Guest.Session->MyPeerId != -1 && Host.Session->NumPeers() == 1
					&& Guest.Session->NumPeers() == 1 && Guest.Session->HostPeerId == Host.Session->MyPeerId && Guest.Session->bCaughtUp;
			});
		}

		// Frames on both machines (the sessions' per-frame driver) and the relay's traffic, until Done.
		bool Run(const std::function<bool()>& Done, double Seconds = 20.0)
		{
			return PumpUntil([&] {
				Host.Machine.Frame(1.0f / 60.0f);
				Guest.Machine.Frame(1.0f / 60.0f);
				return Done();
			}, Seconds);
		}

		FTestWorld Engine;
		VornicTest::FWebServiceStandIn Service;
		VornicTest::FWebSocketRelayServer Relay;
		FRelaySetting Setting;
		FViewerMachine Host;
		FViewerMachine Guest;
		bool bJoined = false;
	};
}

TEST(RoomSessionJoin, TwoMachinesJoinByHelloAndActOnEachOthersTapKeyAndGrip)
{
	FJoinedRoom Room;
	ASSERT_TRUE(Room.bJoined);
	UVornicCollabSceneSession* Host = Room.Host.Session;
	UVornicCollabSceneSession* Guest = Room.Guest.Session;
	EXPECT_NE(Host->MyPeerId, Guest->MyPeerId);
	// Ada came into a room with a host: she caught up from the host's snapshot.
	EXPECT_FALSE(Guest->bAwaitingSnapshot);
	EXPECT_EQ(Guest->JoinLineage, Host->SnapshotLineage);
	AVornicController* AdaOnHost = Room.Host.PeerUser(Guest->MyPeerId);
	AVornicController* HostOnAda = Room.Guest.PeerUser(Host->MyPeerId);
	ASSERT_TRUE(Cast<AVornicCollabPeerController>(AdaOnHost) && Cast<AVornicCollabPeerAvatar>(AdaOnHost->GetPawn()));
	ASSERT_TRUE(Cast<AVornicCollabPeerController>(HostOnAda) && Cast<AVornicCollabPeerAvatar>(HostOnAda->GetPawn()));
	// Only the host hands the relay its token.
	const std::vector<std::string> Hellos = Room.Relay.Hellos();
	ASSERT_EQ(Hellos.size(), 2u);
	for (const std::string& Hello : Hellos)
	{
		EXPECT_NE(Hello.find("\"room\":\"room-7\""), std::string::npos) << Hello;
	}
	EXPECT_EQ(std::count_if(Hellos.begin(), Hellos.end(), [](const std::string& H) { return H.find("\"token\":\"host-token\"") != std::string::npos; }), 1);

	// Ada taps the lamp (without a hit point): the host's lamp runs a whole press and release for her
	// stand-in's avatar.
	AVornicTransformNode* LampOnHost = TappableNode(Room.Host, 1);
	AVornicTransformNode* LampOnAda = TappableNode(Room.Guest, 1);
	TArray<TPair<FString, USceneComponent*>> Taps;
	LampOnHost->OnNodeInteractionEnded.AddLambda([&Taps](AVornicTransformNode* Node, const FInteractionPropagationParamaters& Params) {
		Taps.Emplace(Node->GetEntityGuid().ToString(), Params.GrabComponent);
	});
	Guest->OpenLocalInput();
	Guest->NotifyTap(LampOnAda, Guest->TapChain(LampOnAda), TOptional<FVector>());
	ASSERT_TRUE(Room.Run([&] { return Taps.Num() == 1; }));
	EXPECT_EQ(Taps[0].Value, AdaOnHost->GetPawn()->GetRootComponent());

	// The host presses "A" and lets go: Ada's machine hears both for the host's stand-in.
	TArray<FString> Keys;
	const FDelegateHandle Pressed = AVornicController::OnKeyPressed.AddLambda([&](const FString& Key, AVornicController* User) {
		if (User == HostOnAda)
		{
			Keys.Add(TEXT("+") + Key);
		}
	});
	const FDelegateHandle Released = AVornicController::OnKeyReleased.AddLambda([&](const FString& Key, AVornicController* User) {
		if (User == HostOnAda)
		{
			Keys.Add(TEXT("-") + Key);
		}
	});
	// "B" ran no scene logic on the host, so it runs nowhere; "A" did.
	Host->OpenLocalInput();
	Host->NotifyKey(TEXT("B"), true);
	UVornicCollabSceneSession::EndLocalInputActions(Host);
	Host->OpenLocalInput();
	UVornicCollabSceneSession::NoteInputRan(Room.Host.Machine.GameState);
	Host->NotifyKey(TEXT("A"), true);
	Host->NotifyKey(TEXT("A"), false);
	const bool bKeysArrived = Room.Run([&] { return Keys.Num() >= 2; });
	AVornicController::OnKeyPressed.Remove(Pressed);
	AVornicController::OnKeyReleased.Remove(Released);
	ASSERT_TRUE(bKeysArrived);
	EXPECT_EQ(Keys, (TArray<FString>{TEXT("+A"), TEXT("-A")}));

	// Ada presses and lets go of her left grip: the host's game state hears it for her stand-in.
	TArray<FString> Grips;
	AVornicViewerGameState* HostState = Room.Host.Machine.GameState;
	HostState->LeftGripPressed.AddLambda([&](AVornicController* User) { Grips.Add(User == AdaOnHost ? TEXT("left+") : TEXT("?")); });
	HostState->GripPressed.AddLambda([&](AVornicController* User) { Grips.Add(User == AdaOnHost ? TEXT("+") : TEXT("?")); });
	HostState->LeftGripReleased.AddLambda([&](AVornicController* User) { Grips.Add(User == AdaOnHost ? TEXT("left-") : TEXT("?")); });
	HostState->GripReleased.AddLambda([&](AVornicController* User) { Grips.Add(User == AdaOnHost ? TEXT("-") : TEXT("?")); });
	UVornicCollabSceneSession::EndLocalInputActions(Host);
	Guest->OpenLocalInput();
	UVornicCollabSceneSession::NoteInputRan(Room.Guest.Machine.GameState);
	Guest->NotifyGrip(true, true);
	Guest->NotifyGrip(true, false);
	ASSERT_TRUE(Room.Run([&] { return Grips.Num() == 4; }));
	EXPECT_EQ(Grips, (TArray<FString>{TEXT("left+"), TEXT("+"), TEXT("left-"), TEXT("-")}));
	// Nothing ran twice on the host: Ada's own input came back in the host's clock frame and was dropped.
	EXPECT_EQ(Taps.Num(), 1);
}

TEST(RoomSessionJoin, AHoverOfAUserWithoutInteractionRightsIsDroppedEverywhere)
{
	FJoinedRoom Room;
	ASSERT_TRUE(Room.bJoined);
	UVornicCollabSceneSession* Guest = Room.Guest.Session;
	AVornicTransformNode* LampOnHost = TappableNode(Room.Host, 2);
	AVornicTransformNode* LampOnAda = TappableNode(Room.Guest, 2);
	AVornicController* AdaOnHost = Room.Host.PeerUser(Guest->MyPeerId);
	TArray<AVornicController*> Hovers;
	LampOnHost->OnNodeHoverBegin.AddLambda([&Hovers](AVornicTransformNode*, AVornicController* User) { Hovers.Add(User); });
	AVornicController* Ada = Room.Guest.Machine.World->SpawnActor<AVornicController>();

	// Allowed to interact: raised here and on the host, for Ada's stand-in.
	EXPECT_TRUE(Guest->ShareHover(LampOnAda, Ada, true));
	ASSERT_TRUE(Room.Run([&] { return Hovers.Num() == 1; }));
	EXPECT_EQ(Hovers[0], AdaOnHost);
	// A hover that does not say "on" is the end of one.
	int32 Ends = 0;
	LampOnHost->OnNodeHoverEnd.AddLambda([&Ends](AVornicTransformNode*, AVornicController*) { ++Ends; });
	const TSharedRef<FJsonObject> Bare = MakeShared<FJsonObject>();
	Bare->SetStringField(TEXT("g"), Guest->NodeGuid(LampOnAda));
	Guest->SendEv(TEXT("hover"), Bare);
	ASSERT_TRUE(Room.Run([&] { return Ends == 1; }));
	EXPECT_EQ(Hovers.Num(), 1);

	// A later message overtakes nothing on the ordered relay: once it has arrived, an earlier one
	// would have too.
	AVornicTransformNode* MarkOnHost = TappableNode(Room.Host, 3);
	AVornicTransformNode* MarkOnAda = TappableNode(Room.Guest, 3);
	int32 Marks = 0;
	MarkOnHost->OnNodeInteractionEnded.AddLambda([&Marks](AVornicTransformNode*, const FInteractionPropagationParamaters&) { ++Marks; });
	const auto Mark = [&] {
		const int32 Before = Marks;
		Guest->OpenLocalInput();
		Guest->NotifyTap(MarkOnAda, Guest->TapChain(MarkOnAda), TOptional<FVector>());
		return Room.Run([&] { return Marks == Before + 1; });
	};

	// Not allowed: not raised here, nothing sent.
	Ada->ApplyCollabPermissions(false, true);
	EXPECT_FALSE(Guest->ShareHover(LampOnAda, Ada, true));
	ASSERT_TRUE(Mark());
	EXPECT_EQ(Hovers.Num(), 1);

	// A guest's hover that reaches a host whose room lets only the host interact is not raised there.
	Room.Host.Session->SetPermission(false, true);
	ASSERT_TRUE(Room.Run([&] { return !Guest->bPermInteract; }));
	EXPECT_TRUE(Guest->ShareHover(LampOnAda, nullptr, true));
	ASSERT_TRUE(Mark());
	EXPECT_EQ(Hovers.Num(), 1);
}

TEST(RoomSessionJoin, HelloIntroducesTheMachineAndOnlyTheHostHandsOverItsToken)
{
	FTestWorld Engine;
	FRoomMachine Machine(0, UVornicRoomClock::Solo, 1.0 / 60.0);
	UVornicCollabSceneSession* Session = NewObject<UVornicCollabSceneSession>(Machine.World);
	Session->Ticket.RoomId = TEXT("room-9");
	Session->Ticket.DisplayName = FString::ChrN(50, TEXT('n'));
	Session->Ticket.AccessToken = TEXT("secret");
	Session->Ticket.LobbyGuid = TEXT("lobby-9");
	Session->Ticket.ApiHost = TEXT("https://service.example");
	struct FCase
	{
		bool bHost;
		int64 UserId;
		const TCHAR* Expected;
	};
	const FString Name = FString::ChrN(40, TEXT('n'));
	const FCase Cases[] = {
		{false, -1, TEXT("{\"t\":\"hello\",\"room\":\"room-9\",\"name\":\"%s\",\"avatar\":\"\",\"lhand\":\"\",\"rhand\":\"\",\"voice\":\"\",\"uid\":\"\"}")},
		{true, 42, TEXT("{\"t\":\"hello\",\"room\":\"room-9\",\"name\":\"%s\",\"avatar\":\"\",\"lhand\":\"\",\"rhand\":\"\",\"voice\":\"\",\"uid\":42,\"token\":\"secret\",\"lobby\":\"lobby-9\",\"api\":\"https://service.example\"}")},
	};
	const FRelaySetting Secure(TEXT("wss://relay.example/ws"));
	for (const FCase& Case : Cases)
	{
		Session->bIsRoomHost = Case.bHost;
		Session->Ticket.UserId = Case.UserId;
		EXPECT_EQ(ToText(Session->MakeHello()), FString::Printf(Case.Expected, *Name)) << Case.bHost;
	}
	// The token never goes to a relay in the clear on another machine; a local one may have it.
	for (const TCHAR* Url : {TEXT("ws://relay.example/ws"), TEXT("ws://127.0.0.1:9/ws")})
	{
		const FRelaySetting Relay(Url);
		EXPECT_EQ(Session->MakeHello()->HasField(TEXT("token")), FString(Url).Contains(TEXT("127.0.0.1"))) << TCHAR_TO_UTF8(Url);
	}
	// A host without a token hands over nothing.
	Session->Ticket.AccessToken.Empty();
	EXPECT_FALSE(Session->MakeHello()->HasField(TEXT("lobby")));
}

namespace
{
	// The kinds of the first Count events a machine sent in room 7, in the order the relay received
	// them, joined by commas.
	std::string KindsFrom(const VornicTest::FWebSocketRelayServer& Relay, int32 PeerId, int32 Count)
	{
		const std::string From = "from room-7#" + std::to_string(PeerId) + " ";
		const std::string KindKey = "\"k\":\"";
		std::string Kinds;
		for (const std::string& Frame : Relay.FrameLog())
		{
			const size_t At = Frame.rfind(From, 0) == 0 ? Frame.find(KindKey) : std::string::npos;
			if (Count > 0 && At != std::string::npos && Frame.find("\"t\":\"ev\"") != std::string::npos)
			{
				const size_t Start = At + KindKey.size();
				Kinds += (Kinds.empty() ? "" : ",") + Frame.substr(Start, Frame.find('"', Start) - Start);
				--Count;
			}
		}
		return Kinds;
	}
}

// Each machine's welcome tells the room its user's attributes first; only then does the host
// announce itself (its permissions with it), and the results made while the machine could not send
// follow. On both kinds of relay.
TEST(RoomSessionJoin, AWelcomeSendsTheUsersAttributesBeforeTheHostsAnnouncementAndTheWaitingResultsAfterIt)
{
	for (const bool bChecking : {true, false})
	{
		FJoinedRoom Room(bChecking, [](FViewerMachine& M) {
			M.Local->SetUserAttribute(TEXT("seat"), FString::FromInt(M.PeerId));
			M.Session->SendResult(TEXT("made-offline"), [](FJsonObject& Result) { Result.SetStringField(TEXT("v"), TEXT("1")); });
			ASSERT_EQ(M.Session->GetUnsentResults().Num(), 1) << "nothing leaves before the welcome";
		});
		ASSERT_TRUE(Room.bJoined) << bChecking;
		// The relay reads each machine's frames as they come, beside the others'.
		const auto Sent = [&](const FViewerMachine& M, const std::string& Kinds) {
			const int32 Count = int32(std::count(Kinds.begin(), Kinds.end(), ',')) + 1;
			return Room.Run([&] { return KindsFrom(Room.Relay, M.Session->MyPeerId, Count).size() >= Kinds.size(); }) ? KindsFrom(Room.Relay, M.Session->MyPeerId, Count) : std::string();
		};
		EXPECT_EQ(Sent(Room.Host, "uattr,host,perm,res"), "uattr,host,perm,res") << bChecking;
		EXPECT_EQ(Sent(Room.Guest, "uattr,res"), "uattr,res") << bChecking;
		EXPECT_TRUE(Room.Host.Session->GetUnsentResults().IsEmpty());
		EXPECT_TRUE(Room.Guest.Session->GetUnsentResults().IsEmpty());
		// Each machine's attributes reached the other's stand-in of its user.
		EXPECT_TRUE(Room.Run([&] {
			const AVornicController* GuestOnHost = Room.Host.PeerUser(Room.Guest.Session->MyPeerId);
			const AVornicController* HostOnGuest = Room.Guest.PeerUser(Room.Host.Session->MyPeerId);
			return GuestOnHost && HostOnGuest && GuestOnHost->GetUserAttribute(TEXT("seat")) == TEXT("1") && HostOnGuest->GetUserAttribute(TEXT("seat")) == TEXT("0");
		})) << bChecking;
	}
}

// Whether a machine hosts or is alone is its launch ticket's to say from the moment the lobby holds it:
// a guest whose scene has not connected yet is a guest already, a viewer without a ticket (or without
// a collaboration manager) is alone. Connecting, a guest takes the game state's word on whether
// guests may interact, before any host tells it.
TEST(RoomSessionJoin, TheTicketSaysHostOrAloneBeforeTheRoomConnectsAndConnectingTakesWhetherGuestsInteract)
{
	FJoinedRoom Room;
	ASSERT_TRUE(Room.bJoined);
	EXPECT_TRUE(UVornicCollabSceneSession::IsRoomHostOrSolo(Room.Host.Session));
	EXPECT_FALSE(UVornicCollabSceneSession::IsRoomHostOrSolo(Room.Guest.Session));
	{
		// A world without a game instance, so without a collaboration manager.
		const FRoomMachine Alone(5, UVornicRoomClock::Solo, 1.0 / 60.0);
		EXPECT_TRUE(UVornicCollabSceneSession::IsRoomHostOrSolo(Alone.World));
		EXPECT_FALSE(UVornicCollabSceneSession::IsRelaySession(Alone.World));
	}

	FViewerMachine Bob(Room.Engine.GetEngine(), 2, Room7Ticket(false, 8));
	EXPECT_FALSE(UVornicCollabSceneSession::IsRoomHostOrSolo(Bob.Machine.World)) << "a held guest ticket, no room yet";
	EXPECT_TRUE(UVornicCollabSceneSession::IsRelaySession(Bob.Machine.World));
	EXPECT_FALSE(Bob.Session->bPermInteract) << "guests may not interact until the session has read the scene's setting";
	Bob.Machine.GameState->bGuestsMayInteract = false;
	Bob.Session->OnWorldBeginPlay(*Bob.Machine.World);
	EXPECT_FALSE(UVornicCollabSceneSession::IsRoomHostOrSolo(Bob.Machine.World)) << "the scene has not started";
	Bob.Machine.GameState->SceneStartDelegate.Broadcast();
	ASSERT_TRUE(Bob.Session->bActive);
	EXPECT_FALSE(Bob.Session->bPermInteract);
	EXPECT_FALSE(Bob.Local->IsInteractionEnabled());
	EXPECT_FALSE(UVornicCollabSceneSession::IsRoomHostOrSolo(Bob.Machine.World));
}

// A newer launch outruns a session only while the lobby holds that newer launch's ticket; with no
// ticket held nothing has replaced it. Being away takes only a guest that is in the room out of it.
TEST(RoomSessionJoin, ANewerLaunchOutrunsASessionOnlyByItsTicketAndBeingAwayTakesOutOnlyAGuest)
{
	FJoinedRoom Room;
	ASSERT_TRUE(Room.bJoined);
	UVornicCollabSceneSession* Ada = Room.Guest.Session;
	UVornicCollabManager* Lobby = Room.Guest.OwnInstance->GetSubsystem<UVornicCollabManager>();
	EXPECT_FALSE(Ada->IsOutrunByNewerLaunch());
	const FVornicCollabSceneTicket Held = *Lobby->CurrentLaunch;
	Lobby->CurrentLaunch.Reset();
	EXPECT_FALSE(Ada->IsOutrunByNewerLaunch()) << "no ticket held";
	FVornicCollabSceneTicket Newer = Held;
	++Newer.LaunchSerial;
	Lobby->CurrentLaunch = Newer;
	EXPECT_TRUE(Ada->IsOutrunByNewerLaunch());
	Lobby->CurrentLaunch = Held;

	UVornicCollabSceneSession* Host = Room.Host.Session;
	Host->LeaveAfterAway();
	EXPECT_FALSE(Host->IsLeft());
	EXPECT_TRUE(Host->IsSocketOpen());
	Ada->LeaveAfterAway();
	EXPECT_TRUE(Ada->IsLeft());
	EXPECT_FALSE(Ada->IsSocketOpen());
}

TEST(RoomSessionJoin, WebPeersKeyNamesMapToTheViewersKeys)
{
	const TPair<const TCHAR*, const TCHAR*> Cases[] = {
		{TEXT("a"), TEXT("A")}, {TEXT("Z"), TEXT("Z")}, {TEXT("7"), TEXT("7")}, {TEXT("~"), TEXT("`")}, {TEXT("`"), TEXT("`")},
		{TEXT("!"), TEXT("1")}, {TEXT(")"), TEXT("0")}, {TEXT("("), TEXT("9")}, {TEXT("SpaceBar"), TEXT("")}, {TEXT(""), TEXT("")},
		{TEXT("-"), TEXT("")},
	};
	for (const TPair<const TCHAR*, const TCHAR*>& Case : Cases)
	{
		EXPECT_EQ(UVornicCollabSceneSession::WebKeyToUE(Case.Key), Case.Value) << TCHAR_TO_UTF8(Case.Key);
	}
}

TEST(RoomSessionJoin, ALostConnectionForgetsThePeersAGiveUpDropsTheOutboxAndARefusalLeaves)
{
	FTestWorld Engine;
	FRoomMachine Machine(0, UVornicRoomClock::Solo, 1.0 / 60.0);
	UVornicCollabSceneSession* Session = Machine.World->GetSubsystem<UVornicCollabSceneSession>();
	ASSERT_NE(Session, nullptr);
	Session->bActive = true;
	Session->MyPeerId = 3;
	Session->AddPeer(4);
	ASSERT_EQ(Session->NumPeers(), 1);
	const TWeakObjectPtr<AVornicController> Stand(Session->GetUserByPeerId(4));
	ASSERT_TRUE(Stand.IsValid());
	// Nothing can be sent before the relay ever welcomed the machine: the change is lost.
	Session->SendEv(TEXT("vis"), MakeShared<FJsonObject>());
	ASSERT_EQ(Session->NumOutboxEvents(), 0);

	Session->bWelcomed = true;
	Session->HandleClosed(true, TEXT("lost"));
	EXPECT_EQ(Session->MyPeerId, -1);
	EXPECT_EQ(Session->NumPeers(), 0);
	EXPECT_TRUE(!Stand.IsValid() || Stand->IsActorBeingDestroyed());
	Session->SendEv(TEXT("vis"), MakeShared<FJsonObject>());
	EXPECT_EQ(Session->NumOutboxEvents(), 1) << "kept for the connection coming back";
	Session->HandleClosed(false, TEXT("gave up"));
	EXPECT_EQ(Session->NumOutboxEvents(), 0);
	// Connecting again while active makes no second socket.
	Session->Connect();
	EXPECT_FALSE(Session->IsSocketOpen());

	// The relay's refusal (any case) takes the machine out of the room for good, with its own reason
	// also after a leave: nothing more is kept.
	Session->LeaveSession();
	const TSharedRef<FJsonObject> Denied = MakeShared<FJsonObject>();
	Denied->SetStringField(TEXT("t"), TEXT("DENIED"));
	Denied->SetStringField(TEXT("reason"), TEXT("full"));
	Session->HandleMessage(Denied);
	EXPECT_TRUE(Session->IsLeft());
	EXPECT_EQ(Session->EndReason, EVornicCollabEndReason::RoomFull);
	Session->SendEv(TEXT("vis"), MakeShared<FJsonObject>());
	EXPECT_EQ(Session->NumOutboxEvents(), 0);
}

namespace
{
	// What a machine knows of the room: its own id, the host's, the peers it lists, whether it is
	// still in the room and connected, and which stand-in it marks as the host.
	FString RoomView(UVornicCollabSceneSession* S)
	{
		TArray<int32> Ids;
		S->Peers.GetKeys(Ids);
		Ids.Sort();
		FString Marked;
		for (const int32 Id : Ids)
		{
			const AVornicController* Proxy = S->GetUserByPeerId(Id);
			const AVornicPlayerState* State = Proxy ? Cast<AVornicPlayerState>(Proxy->PlayerState) : nullptr;
			Marked += FString::Printf(TEXT("%d%s "), Id, State && State->bIsHost ? TEXT("*") : TEXT(""));
		}
		return FString::Printf(TEXT("me=%d host=%d peers=%s left=%d active=%d open=%d interact=%d"), S->MyPeerId, S->HostPeerId, *Marked, S->IsLeft() ? 1 : 0,
			S->bActive ? 1 : 0, S->IsSocketOpen() ? 1 : 0, S->bPermInteract ? 1 : 0);
	}
}

// A guest on the relay forges what only the relay or the host may say, and spells names so that a
// text scan and the reader disagree. Nothing changes on the host or the other guest; each refusal
// is logged once per kind and sender, however often it comes. A newcomer that a forged snapshot
// naming its sender host reaches first takes the host's snapshot all the same.
TEST(RoomSessionJoin, ForgedRelayAndHostFramesFromAGuestChangeNothingAnywhere)
{
	FJoinedRoom Room;
	ASSERT_TRUE(Room.bJoined);
	UVornicCollabSceneSession* Host = Room.Host.Session;
	UVornicCollabSceneSession* Ada = Room.Guest.Session;
	FRelayGuest Eve(UTF8_TO_TCHAR(Room.Relay.Url().c_str()), TEXT("room-7"), 66);
	ASSERT_TRUE(Eve.bWelcomed);
	ASSERT_TRUE(Room.Run([&] { return Host->NumPeers() == 2 && Ada->NumPeers() == 2; }));
	const FString HostBefore = RoomView(Host);
	const FString AdaBefore = RoomView(Ada);
	EXPECT_TRUE(AdaBefore.Contains(FString::Printf(TEXT("%d* "), Host->MyPeerId))) << TCHAR_TO_UTF8(*AdaBefore);

	const int32 H = Host->MyPeerId;
	const int32 A = Ada->MyPeerId;
	const int32 E = Eve.PeerId;
	const auto Marked = [&](UVornicCollabSceneSession* S, int32 Mark) { return ShownAccount(S, E) == 1000 + Mark; };
	// A snapshot goes to the one machine it is for.
	SendForged(Eve,
		{
			{TEXT("denied"), TEXT(R"({"t":"denied","reason":"full"})"), TEXT("\"denied\" from peer")},
			{TEXT("leave of the host"), FString::Printf(TEXT(R"({"t":"leave","id":%d})"), H), TEXT("\"leave\" from peer")},
			{TEXT("leave of a guest"), FString::Printf(TEXT(R"({"t":"leave","id":%d})"), A), TEXT("\"leave\" from peer")},
			{TEXT("join as the host"), FString::Printf(TEXT(R"({"t":"join","peer":{"id":%d,"name":"Host","uid":42}})"), H), TEXT("\"join\" from peer")},
			{TEXT("join of a ghost"), TEXT(R"({"t":"join","peer":{"id":77,"name":"Ghost","uid":42}})"), TEXT("\"join\" from peer")},
			{TEXT("welcome"), FString::Printf(TEXT(R"({"t":"welcome","id":%d,"peers":[{"id":%d,"uid":42}]})"), H, E), TEXT("\"welcome\" from peer")},
			{TEXT("snapshot request"), FString::Printf(TEXT(R"({"t":"syncreq","for":%d})"), E), TEXT("\"syncreq\" from peer")},
			{TEXT("host claim"), TEXT(R"({"t":"ev","k":"host","on":1,"pin":1})"), TEXT("\"host\" from peer")},
			{TEXT("end"), TEXT(R"({"t":"ev","k":"end","why":"ended"})"), TEXT("\"end\" from peer")},
			{TEXT("self-named snapshot"), FString::Printf(TEXT(R"({"t":"sync","for":%d,"state":{"hostId":%d}})"), A, E), TEXT("\"sync\" from peer"), 1},
			{TEXT("escaped sender"), FString::Printf(TEXT(R"({"t":"ev","k":"end","why":"ended","fr\u006fm":%d})"), H), TEXT("naming a field twice")},
			{TEXT("sender in capitals"), FString::Printf(TEXT(R"({"t":"ev","k":"perm","interact":0,"FROM":%d})"), H), TEXT("naming a field twice")},
			{TEXT("type given twice"), FString::Printf(TEXT(R"({"t":"ev","k":"vis","t":"leave","id":%d})"), H), TEXT("naming a field twice")},
		},
		// Eve's own account id, told late: shows that both machines have read past the forged frame.
		[](int32 Mark) { return FString::Printf(TEXT(R"({"t":"ev","k":"uid","uid":%d})"), 1000 + Mark); },
		[&](int32 Mark) {
			Room.Host.Frame();
			Room.Guest.Frame();
			return Marked(Host, Mark) && Marked(Ada, Mark);
		},
		[&](const FForgedFrame& Frame) {
			EXPECT_EQ(std::string(TCHAR_TO_UTF8(*RoomView(Host))), std::string(TCHAR_TO_UTF8(*HostBefore))) << TCHAR_TO_UTF8(Frame.What);
			EXPECT_EQ(std::string(TCHAR_TO_UTF8(*RoomView(Ada))), std::string(TCHAR_TO_UTF8(*AdaBefore))) << TCHAR_TO_UTF8(Frame.What);
		});

	// A newcomer: Eve hands it a snapshot naming herself host as soon as the relay has its hello, so
	// that it arrives before the host announces itself. The host's snapshot is the one taken.
	AVornicTransformNode* LampOnHost = Room.Host.Node(5);
	LampOnHost->SetVisibility(false, false);
	FViewerMachine Bob(Room.Engine.GetEngine(), 2, Room7Ticket(false, 8));
	AVornicTransformNode* LampOnBob = Bob.Node(5);
	const FString Lamp = Bob.Session->NodeGuid(LampOnBob);
	const size_t Hellos = Room.Relay.Hellos().size();
	Bob.Session->OnWorldBeginPlay(*Bob.Machine.World);
	Bob.Machine.GameState->SceneStartDelegate.Broadcast();
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Room.Relay.Hellos().size() > Hellos; }));
	const int32 B = E + 1;
	Eve.Send(FString::Printf(TEXT(R"({"t":"sync","for":%d,"state":{"hostId":%d,"vis":[["%s",1]]}})"), B, E, *Lamp));
	ASSERT_TRUE(Room.Run([&] {
		Bob.Frame();
		return Bob.Session->MyPeerId == B && Bob.Session->bCaughtUp;
	}));
	EXPECT_EQ(Bob.Session->HostPeerId, H);
	EXPECT_FALSE(Bob.Session->bSnapshotMissed);
	EXPECT_FALSE(LampOnBob->IsVisible(true)) << "the host's snapshot, not Eve's, was taken";
}

// A guest whose hello names the host's account is not the host on any machine: its host claim, its
// permissions and its end change nothing, and the relay lists it without its word ("verified").
TEST(RoomSessionJoin, AGuestSayingHelloWithTheHostsAccountChangesNothingAnywhere)
{
	FJoinedRoom Room;
	ASSERT_TRUE(Room.bJoined);
	UVornicCollabSceneSession* Host = Room.Host.Session;
	UVornicCollabSceneSession* Ada = Room.Guest.Session;
	const UVornicCollabSceneSession::FPeer* HostOnAda = Ada->Peers.Find(Host->MyPeerId);
	ASSERT_NE(HostOnAda, nullptr);
	EXPECT_TRUE(HostOnAda->Peer.bVerified);
	EXPECT_EQ(HostOnAda->Peer.Uid, 42);
	FRelayGuest Eve(UTF8_TO_TCHAR(Room.Relay.Url().c_str()), TEXT("room-7"), 42);
	ASSERT_TRUE(Eve.bWelcomed);
	ASSERT_TRUE(Room.Run([&] { return Host->NumPeers() == 2 && Ada->NumPeers() == 2; }));
	const UVornicCollabSceneSession::FPeer* EveOnAda = Ada->Peers.Find(Eve.PeerId);
	ASSERT_NE(EveOnAda, nullptr);
	EXPECT_EQ(EveOnAda->Peer.Uid, 42);
	EXPECT_FALSE(EveOnAda->Peer.bVerified);
	const FString HostBefore = RoomView(Host);
	const FString AdaBefore = RoomView(Ada);

	for (const TCHAR* Frame : {TEXT(R"({"t":"ev","k":"host","on":1,"pin":1})"), TEXT(R"({"t":"ev","k":"perm","interact":0})"),
			 TEXT(R"({"t":"ev","k":"end","why":"ended"})")})
	{
		Eve.Send(Frame);
	}
	// Eve's account id, told late: both machines have read past her frames.
	Eve.Send(TEXT(R"({"t":"ev","k":"uid","uid":1001})"));
	ASSERT_TRUE(Room.Run([&] { return ShownAccount(Host, Eve.PeerId) == 1001 && ShownAccount(Ada, Eve.PeerId) == 1001; }));
	// The account she named shows on her stand-in; her record keeps the one the relay listed.
	EXPECT_EQ(Ada->Peers.FindChecked(Eve.PeerId).Peer.Uid, 42);
	EXPECT_EQ(std::string(TCHAR_TO_UTF8(*RoomView(Host))), std::string(TCHAR_TO_UTF8(*HostBefore)));
	EXPECT_EQ(std::string(TCHAR_TO_UTF8(*RoomView(Ada))), std::string(TCHAR_TO_UTF8(*AdaBefore)));
	EXPECT_EQ(Ada->HostPeerId, Host->MyPeerId);
	EXPECT_TRUE(Ada->bPermInteract);
}

// A guest of room 7 whose hello holds what the readers refuse (a number out of range, a control
// character in its name, a name given twice in its avatar, a stray bracket or quote in a value, an
// escape that ends a string, a raw NUL), which the relay copies as it came into every welcome and
// join that lists it: that costs the guest those fields alone. A guest already in lists it at its
// join; the host who comes after it is welcomed with both listed, and the guest meets it, with the
// engine's clock standing still: no welcome waits for any time to pass.
TEST(RoomSessionJoin, AFieldOfAGuestsHelloTheReadersRefuseCostsThatGuestThatFieldAlone)
{
	for (const FHostileHello& Case : HostileHellos())
	{
		SCOPED_TRACE(Case.What);
		VornicTests::FStoppedClock Clock;
		const double Began = FPlatformTime::Seconds();
		FTestWorld Engine;
		VornicTest::FWebServiceStandIn Service;
		VornicTest::FWebSocketRelayServer Relay(CheckingTokens(Service));
		FRelaySetting Setting(UTF8_TO_TCHAR(Relay.Url().c_str()));
		FScopedLogCapture Log;
		FViewerMachine Bob(Engine.GetEngine(), 1, Room7Ticket(false, 8));
		FViewerMachine Host(Engine.GetEngine(), 0, Room7Ticket(true));
		const auto Start = [](FViewerMachine& Machine) {
			Machine.Session->OnWorldBeginPlay(*Machine.Machine.World);
			Machine.Machine.GameState->SceneStartDelegate.Broadcast();
		};
		const auto Run = [&](const std::function<bool()>& Done) {
			return PumpUntil([&] {
				Bob.Frame();
				Host.Frame();
				return Done();
			});
		};
		Start(Bob);
		ASSERT_TRUE(Run([&] { return Bob.Session->MyPeerId != -1; }));
		FRelayGuest Eve(UTF8_TO_TCHAR(Relay.Url().c_str()), TEXT(R"({"t":"hello","room":"room-7",)") + Case.Fields + TEXT("}"));
		ASSERT_TRUE(Eve.bWelcomed);
		ASSERT_TRUE(Run([&] { return Bob.Session->NumPeers() == 1; }));
		Start(Host);
		ASSERT_TRUE(Run([&] { return Host.Session->MyPeerId != -1 && Host.Session->NumPeers() == 2 && Bob.Session->NumPeers() == 2 && Bob.Session->HostPeerId == Host.Session->MyPeerId; }));
		for (const FViewerMachine* Machine : {&Bob, &Host})
		{
			const UVornicCollabSceneSession::FPeer* Listed = Machine->Session->Peers.Find(Eve.PeerId);
			ASSERT_NE(Listed, nullptr);
			EXPECT_EQ(Listed->Peer.Name, Case.Name);
			EXPECT_EQ(Listed->Peer.Uid, Case.Uid);
			EXPECT_TRUE(Listed->Peer.Avatar.IsEmpty());
		}
		EXPECT_LT(FPlatformTime::Seconds() - Began, 1.0);
		EXPECT_EQ(Log.CountMatching(TEXT("is refused")), 0);
		EXPECT_EQ(Log.CountMatching(TEXT("naming a field twice")), 0);
	}
}

// Nine guests of room 7 said hello with names of a million characters: the relay's welcome that
// lists them is longer than a machine's socket takes whole (8 MiB). The newcomer reads it as it comes
// with each peer's fields cut and is welcomed: it lists the nine, each name cut to the display
// name's length as any welcome's is. Only a welcome still that long once cut (each field and each
// peer kept to a million characters and more here) closes the connection: the newcomer says once why it cannot join and
// leaves the room with that reason. Either way it says hello once.
TEST(RoomSessionJoin, AWelcomeLongerThanTheSocketTakesIsReadWithItsPeersFieldsCut)
{
	for (const bool bStillTooLong : {false, true})
	{
		const VornicTests::FScopedSetting FieldChars(TEXT("VornicRelayLimits"), TEXT("MaxWelcomeFieldChars"), bStillTooLong ? TEXT("1048576") : TEXT("4096"));
		const VornicTests::FScopedSetting PeerBytes(TEXT("VornicRelayLimits"), TEXT("MaxWelcomePeerBytes"), bStillTooLong ? TEXT("67108864") : TEXT("24576"));
		FTestWorld Engine;
		VornicTest::FWebSocketRelayServer Relay;
		FRelaySetting Setting(UTF8_TO_TCHAR(Relay.Url().c_str()));
		std::vector<std::unique_ptr<FRelayGuest>> Guests;
		const FString Long = FString::ChrN(1000000, TEXT('g'));
		for (int32 I = 0; I < 9; ++I)
		{
			Guests.push_back(std::make_unique<FRelayGuest>(UTF8_TO_TCHAR(Relay.Url().c_str()), TEXT("room-7"), 20 + I, Long));
			ASSERT_TRUE(Guests.back()->bWelcomed) << I;
		}
		FViewerMachine Bob(Engine.GetEngine(), 2, Room7Ticket(false, 8));
		FScopedLogCapture Log;
		const size_t Hellos = Relay.Hellos().size();
		Bob.Session->OnWorldBeginPlay(*Bob.Machine.World);
		Bob.Machine.GameState->SceneStartDelegate.Broadcast();
		ASSERT_TRUE(PumpUntil([&] {
			Bob.Frame();
			return Bob.Session->IsLeft() || Bob.Session->NumPeers() == 9;
		}, 30.0)) << bStillTooLong;
		// Time for a reconnection, had one been armed.
		for (int32 I = 0; I < 30; ++I)
		{
			FTSTicker::GetCoreTicker().Tick(0.1f);
			FGameThreadQueue::WaitForWork(0.01);
			FGameThreadQueue::Drain();
		}
		EXPECT_EQ(Relay.Hellos().size(), Hellos + 1) << bStillTooLong;
		EXPECT_EQ(Log.CountMatching(TEXT("cannot join the room")), bStillTooLong ? 1 : 0);
		if (bStillTooLong)
		{
			EXPECT_TRUE(Bob.Session->IsLeft());
			EXPECT_EQ(Bob.Session->EndReason, EVornicCollabEndReason::WelcomeTooLong);
			continue;
		}
		EXPECT_FALSE(Bob.Session->IsLeft());
		EXPECT_NE(Bob.Session->MyPeerId, -1);
		for (const TPair<int32, UVornicCollabSceneSession::FPeer>& Peer : Bob.Session->Peers)
		{
			EXPECT_EQ(Peer.Value.Peer.Name.Len(), UVornicCollabManager::DisplayNameCap()) << Peer.Key;
			EXPECT_TRUE(Peer.Value.Peer.Name.StartsWith(FString::ChrN(UVornicCollabManager::DisplayNameCap() - 1, TEXT('g')))) << Peer.Key;
		}
	}
}

// As many machines as a room keeps (the lobby's peers and the host's beyond them) said hello with
// each of their five texts far past what a long welcome keeps of a field, in escapes of six bytes:
// what each peer keeps is bounded in bytes, so the newcomer is in the room with its table full.
TEST(RoomSessionJoin, AGuestBesideTheLargestCrowdWithEveryFieldPastTheCutIsIn)
{
	FTestWorld Engine;
	VornicTest::FWebSocketRelayServer::FOptions Options;
	Options.ToldNames = {"Bob"};
	VornicTest::FWebSocketRelayServer Relay(Options);
	FRelaySetting Setting(UTF8_TO_TCHAR(Relay.Url().c_str()));
	const int32 Largest = UVornicCollabManager::MaxPeers + UVornicCollabManager::MaxHostPeers;
	const auto Crowd = FilledCrowd(Relay.Url(), "room-7", Largest);
	ASSERT_EQ(int32(Crowd.size()), Largest);
	FVornicCollabSceneTicket Ticket = Room7Ticket(false, 8);
	Ticket.DisplayName = TEXT("Bob");
	FViewerMachine Bob(Engine.GetEngine(), 2, Ticket);
	FScopedLogCapture Log;
	Bob.Session->OnWorldBeginPlay(*Bob.Machine.World);
	Bob.Machine.GameState->SceneStartDelegate.Broadcast();
	ASSERT_TRUE(PumpUntil([&] {
		Bob.Frame();
		return Bob.Session->IsLeft() || Bob.Session->MyPeerId != -1;
	}, 60.0));
	EXPECT_FALSE(Bob.Session->IsLeft());
	EXPECT_EQ(Log.CountMatching(TEXT("cannot join the room")), 0);
	EXPECT_EQ(Bob.Session->NumPeers(), UVornicCollabManager::MaxPeers);
}

// More machines than a room lists came before its host (here 3 listed and 1 of the host's beyond
// them; 4 plain machines, none naming the host's account): a guest already in the room and a
// newcomer after the host both list the host and take it for the host, by the host's account on
// their tickets, before any announcement told them who it is; so again when the host reconnects.
// On both kinds of relay.
TEST(RoomSessionJoin, AHostThatComesAfterMoreMachinesThanARoomListsIsListedAndRecognised)
{
	const VornicTests::FScopedSetting Listed(VornicCollab::SettingsSection(), TEXT("MaxPeers"), TEXT("3"));
	const VornicTests::FScopedSetting ForHost(VornicCollab::SettingsSection(), TEXT("MaxHostPeers"), TEXT("1"));
	for (const bool bChecking : {true, false})
	{
		FTestWorld Engine;
		VornicTest::FWebServiceStandIn Service;
		VornicTest::FWebSocketRelayServer Relay(bChecking ? CheckingTokens(Service) : VornicTest::FWebSocketRelayServer::FOptions());
		FRelaySetting Setting(UTF8_TO_TCHAR(Relay.Url().c_str()));
		FTicketMachines Room(Engine.GetEngine());
		const auto Recognised = [](const FViewerMachine& Guest, const FViewerMachine& Host) {
			const int32 HostId = Host.Session->MyPeerId;
			return HostId != -1 && Guest.Session->HostPeerId == HostId && Guest.Session->Peers.Contains(HostId);
		};
		FViewerMachine& Ada = Room.Join(Room7Ticket(false));
		ASSERT_TRUE(Room.Run([&] { return Ada.Session->MyPeerId != -1; })) << bChecking;
		const auto Crowd = FilledCrowd(Relay.Url(), "room-7", 4, 1);
		ASSERT_EQ(Crowd.size(), 4u);
		ASSERT_TRUE(Room.Run([&] { return Ada.Session->NumPeers() == 3; })) << bChecking;
		FViewerMachine* Host = &Room.Join(Room7Ticket(true));
		EXPECT_TRUE(Room.Run([&] { return Recognised(Ada, *Host); })) << "the guest already in, " << bChecking;
		FVornicCollabSceneTicket BobTicket = Room7Ticket(false, 8);
		BobTicket.DisplayName = TEXT("Bob");
		FViewerMachine& Bob = Room.Join(BobTicket);
		EXPECT_TRUE(Room.Run([&] { return Recognised(Bob, *Host); })) << "the newcomer, " << bChecking;
		EXPECT_EQ(Bob.Session->NumPeers(), 4) << bChecking;

		// The host goes and comes back under another peer id.
		const int32 Before = Host->Session->MyPeerId;
		for (std::unique_ptr<FViewerMachine>& M : Room.Machines)
		{
			if (M.get() == Host)
			{
				M.reset();
			}
		}
		ASSERT_TRUE(Room.Run([&] { return !Ada.Session->Peers.Contains(Before) && !Bob.Session->Peers.Contains(Before); })) << bChecking;
		Host = &Room.Join(Room7Ticket(true));
		EXPECT_TRUE(Room.Run([&] { return Recognised(Ada, *Host) && Recognised(Bob, *Host); })) << "after the host's return, " << bChecking;
		EXPECT_NE(Host->Session->MyPeerId, Before);
	}
}

// As many plain machines as a room lists, then two guests naming the host's account, came before the
// host (here 3 listed and 2 of the host's beyond them). On a relay that lists peers as they say the
// two take the places a newcomer keeps for the host: the newcomer's welcome leaves the host out, and
// two peers of the host's account cannot be told apart. Once they have left, the newcomer lists the
// host from the host's own announcement, made again as places free, and takes it for the host;
// nobody leaves the room. On a relay that vouches, the two take no such place and the host is known
// all along.
TEST(RoomSessionJoin, ANewcomerWhoseWelcomeLeftTheHostOutForLookAlikesKnowsTheHostOnceTheyLeave)
{
	const VornicTests::FScopedSetting Listed(VornicCollab::SettingsSection(), TEXT("MaxPeers"), TEXT("3"));
	const VornicTests::FScopedSetting ForHost(VornicCollab::SettingsSection(), TEXT("MaxHostPeers"), TEXT("2"));
	for (const bool bChecking : {true, false})
	{
		SCOPED_TRACE(bChecking ? "a relay that vouches" : "a relay that lists peers as they say");
		FTestWorld Engine;
		VornicTest::FWebServiceStandIn Service;
		VornicTest::FWebSocketRelayServer Relay(bChecking ? CheckingTokens(Service) : VornicTest::FWebSocketRelayServer::FOptions());
		FRelaySetting Setting(UTF8_TO_TCHAR(Relay.Url().c_str()));
		const FString Url = UTF8_TO_TCHAR(Relay.Url().c_str());
		const auto Crowd = FilledCrowd(Relay.Url(), "room-7", 3, 1);
		ASSERT_EQ(Crowd.size(), 3u);
		std::vector<std::unique_ptr<FRelayGuest>> LookAlikes;
		for (int32 At = 0; At < 2; ++At)
		{
			LookAlikes.push_back(std::make_unique<FRelayGuest>(Url, TEXT("room-7"), 42, TEXT("Host")));
			ASSERT_TRUE(LookAlikes.back()->bWelcomed);
		}
		FTicketMachines Room(Engine.GetEngine());
		FViewerMachine& Host = Room.Join(Room7Ticket(true));
		ASSERT_TRUE(Room.Run([&] { return Host.Session->MyPeerId != -1; }));
		const int32 HostId = Host.Session->MyPeerId;
		FVornicCollabSceneTicket BobTicket = Room7Ticket(false, 8);
		BobTicket.DisplayName = TEXT("Bob");
		FViewerMachine& Bob = Room.Join(BobTicket);
		ASSERT_TRUE(Room.Run([&] { return Bob.Session->MyPeerId != -1 && Bob.Session->NumPeers() == (bChecking ? 4 : 5); }));
		EXPECT_EQ(Bob.Session->Peers.Contains(HostId), bChecking);
		EXPECT_EQ(Bob.Session->bHostInDoubt, !bChecking);

		LookAlikes.clear();
		EXPECT_TRUE(Room.Run([&] { return Bob.Session->HostPeerId == HostId && Bob.Session->Peers.Contains(HostId); }));
		EXPECT_FALSE(Bob.Session->bHostInDoubt);
		EXPECT_EQ(Bob.Session->NumPeers(), 4);
		EXPECT_FALSE(Bob.Session->IsLeft());
		EXPECT_FALSE(Host.Session->IsLeft());
	}
}
