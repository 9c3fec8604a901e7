// Custom events, script errors and socket messages as event runs.
#include "RoomEventGraph.h"

#include "Characters/VornicController.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsMessage.h"
#include "HAL/PlatformProcess.h"
#include "Modules/ModuleManager.h"
#include "Rest/VornicWebSocket.h"
#include "System/VornicViewerGameState.h"
#include "TestServers.h"
#include "Tests/GameThreadPump.h"

using namespace VornicEventNodeTests;

namespace
{
	using FLog = std::vector<std::string>;
}

// Both listeners hear a broadcast to "Door", so the spellings lead to one delegate. Each run still
// reports the name as its own node spells it, not as the broadcaster did.
TEST(MessageEvents, CustomEventsMatchTheirNameIgnoringCaseAndShareOneEntry)
{
	FRoomGraph Room;
	Room.Event<UVornicDynamicEventCustomEventTriggered>("door", {{EType::eString, Text(TEXT("door"))}}, {EType::eString, EType::eString});
	Room.Event<UVornicDynamicEventCustomEventTriggered>("DOOR", {{EType::eString, Text(TEXT("DOOR"))}}, {EType::eString, EType::eString});
	// Without a name (empty, or not a text) a kind never listens.
	Room.Event<UVornicDynamicEventCustomEventTriggered>("unnamed", {{EType::eString, Text(TEXT(""))}}, {EType::eString, EType::eString});
	Room.Event<UVornicDynamicEventCustomEventTriggered>("number", {{EType::eNumber, Num(3)}}, {EType::eString, EType::eString});
	// The last argument creates the node disabled. Its name matches the broadcast below, so only
	// the disabled state keeps "off" out of the log.
	UVornicDynamicEventCustomEventTriggered* Off =
		Room.Event<UVornicDynamicEventCustomEventTriggered>("off", {{EType::eString, Text(TEXT("Door"))}}, {EType::eString, EType::eString}, false);
	Room.Start();

	Room.G.Events->GetOrCreateDynamicCustomEvent(TEXT("Door")).Broadcast(TEXT("open"));
	EXPECT_EQ(Room.Log, FLog({"door 'door' 'open'", "DOOR 'DOOR' 'open'"}));
	// A node bound under the empty name would hear this one; the count staying at 2 shows that
	// "unnamed" did not bind.
	Room.G.Events->GetOrCreateDynamicCustomEvent(TEXT("")).Broadcast(TEXT("x"));
	EXPECT_EQ(Room.Log.size(), 2u);

	// Switching on and off again has to remove this node's binding and leave the others on the
	// shared entry. The next broadcast therefore adds exactly two lines, 2 + 2 = 4, the last from
	// "DOOR".
	FRoomGraph::SetEnabled(Off, true);
	FRoomGraph::SetEnabled(Off, false);
	Room.G.Events->GetOrCreateDynamicCustomEvent(TEXT("door")).Broadcast(TEXT("shut"));
	EXPECT_EQ(Room.Log.size(), 4u);
	EXPECT_EQ(Room.Log.back(), "DOOR 'DOOR' 'shut'");
}

TEST(MessageEvents, AFailingScriptReportsItsErrorWithTheTraceback)
{
	FRoomGraph Room;
	UVornicDynamicEventError* Error = Room.Event<UVornicDynamicEventError>("error", {}, {EType::eString});
	Room.Start();
	// The error is raised two calls deep so that the traceback has a named function to show. The
	// calls are plain statements: with "return inner()" Lua would make a tail call and drop the
	// caller's frame.
	Room.G.Events->RunLuaScript(TEXT("local function inner() error('the door is stuck') end\nfunction handler() inner() end\nhandler()"));
	ASSERT_EQ(Room.Log.size(), 1u);
	EXPECT_NE(Room.Log[0].find("the door is stuck"), std::string::npos) << Room.Log[0];
	EXPECT_NE(Room.Log[0].find("stack traceback"), std::string::npos) << Room.Log[0];
	EXPECT_NE(Room.Log[0].find("inner"), std::string::npos) << Room.Log[0];

	// Disabled, it drops only its own binding.
	int32 Others = 0;
	// This second listener tells two cases apart: with Others at 1 the error was still broadcast,
	// so the unchanged log comes from the node's own unbinding.
	Room.G.Events->OnScriptError.AddLambda([&Others](const FString&) { ++Others; });
	FRoomGraph::SetEnabled(Error, false);
	Room.G.Events->RunLuaScript(TEXT("error('again')"));
	EXPECT_EQ(Room.Log.size(), 1u);
	EXPECT_EQ(Others, 1);
}

TEST(MessageEvents, AHelloFromALocalSocketServerFiresTheMessageKind)
{
	FRoomGraph Room;
	Room.Event<UVornicDynamicEventOnSocketMessage>("message", {}, {EType::eString});
	Room.Start();
	AVornicViewerGameState* State = Room.G.World.GameState;
	VornicTest::FWebSocketEchoServer Server;
	// The same string opens the socket and later names it for sending, so it is kept in one
	// variable.
	const FString Url = UTF8_TO_TCHAR(Server.Url("/room").c_str());
	State->CreateWebSocket(Url, false);
	ASSERT_EQ(State->WebSockets.Num(), 1);
	// The socket connects and answers on the socket layer's own threads: wait in real time.
	auto WaitFor = [&Room](TFunction<bool()> Done) {
		// Each round sleeps 10 ms and ticks the world by the same 0.01 s, giving the socket's
		// threads real time while the game side keeps running.
		return VornicTests::RunFramesUntil([&] { return Done(); }, [&] {
			FPlatformProcess::Sleep(0.01f);
			Room.G.World.Tick(0.01f);
		});
	};
	// Sending waits until the message delegate has a listener; an echo that came back earlier
	// would reach no one.
	ASSERT_TRUE(WaitFor([State] { return State->WebSockets[0]->MessageDelegate.IsBound(); }));
	State->SendWebSocketMessage(Url, TEXT("hello"));
	ASSERT_TRUE(WaitFor([&Room] { return !Room.Log.empty(); }));
	EXPECT_EQ(Room.Log, FLog({"message 'hello'"}));
	State->WebSockets[0]->CloseConnection();
}

TEST(MessageEvents, WithoutARoomClockASceneListensAsASoloScene)
{
	FRoomGraph Room;
	// The clock is cleared before the room starts, so the event sets itself up without one. The
	// broadcast below then fires at once, with no tick in between.
	Room.G.Events->RoomClock = nullptr;
	Room.Event<UVornicDynamicEventOnSocketMessage>("message", {}, {EType::eString});
	Room.Start();
	Room.G.World.GameState->OnSocketMessageRecieved.Broadcast(TEXT("hello"));
	EXPECT_EQ(Room.Log, FLog({"message 'hello'"}));
}

TEST(MessageEvents, AFollowerReplaysTheHostsMessageEvenWhenDisabledItself)
{
	TArray<TSharedRef<FJsonObject>> Frames;
	{
		// The scope ends the host's room before the follower's is built; only the recorded frames
		// outlive it.
		FRoomGraph Host(UVornicRoomClock::Host);
		Host.Event<UVornicDynamicEventOnSocketMessage>("message", {}, {EType::eString});
		Host.Start();
		Host.G.World.GameState->OnSocketMessageRecieved.Broadcast(TEXT("from the host"));
		// A host holds the firing back until its next tick, so nothing may be logged yet.
		EXPECT_TRUE(Host.Log.empty());
		Host.G.World.Tick();
		EXPECT_EQ(Host.Log, FLog({"message 'from the host'"}));
		Frames = Host.TakeRecorded();
	}
	FRoomGraph Follower(UVornicRoomClock::Follower);
	// Created disabled: the host has already decided that the event fires, so the replay must not
	// depend on the follower's own enabled input.
	Follower.Event<UVornicDynamicEventOnSocketMessage>("message", {}, {EType::eString}, false);
	Follower.Start();
	Follower.Receive(Frames);
	EXPECT_EQ(Follower.Log, FLog({"message 'from the host'"}));

	// A recorded firing without arguments replays an empty message.
	const TSharedRef<FJsonObject> Bare = MakeShared<FJsonObject>();
	Bare->SetNumberField(TEXT("c"), 2);
	// "s" names the event node by its key, taken here from the follower's own node so that the
	// frame finds it; "a" holds the arguments.
	Bare->SetStringField(TEXT("s"), UVornicRoomClock::Key(Follower.G.Nodes[0]->NodeGUID));
	Bare->SetArrayField(TEXT("a"), {});
	Follower.Receive({Bare});
	EXPECT_EQ(Follower.Log.back(), "message ''");
}

TEST(MessageEvents, TheFirstScannedQRCodeFiresTheQRKind)
{
	FRoomGraph Room;
	UVornicDynamicEventOnQRCodeMsg* Scan = Room.Event<UVornicDynamicEventOnQRCodeMsg>("qr", {}, {EType::eString});
	Room.Start();
	AVornicController* Player = Room.G.World.LocalController;
	ASSERT_NE(Player, nullptr);

	// Several codes in view: the player's controller reports the first one's text.
	FQRDetection Door;
	Door.Text = TEXT("door-7");
	FQRDetection Lamp;
	Lamp.Text = TEXT("lamp");
	Player->OnQRCodeDetected({Door, Lamp}, FTransform::Identity);
	// A detection without codes must not fire, nor read a first element that is not there; the log
	// keeps its single line.
	Player->OnQRCodeDetected({}, FTransform::Identity);
	EXPECT_EQ(Room.Log, FLog({"qr 'door-7'"}));

	// Enabled twice, bound once; disabled, not bound.
	FRoomGraph::SetEnabled(Scan, true);
	// Broadcasting directly on the controller's event tests the binding alone. A second binding
	// would log 'again' twice.
	Player->QRCodeDetectedEvent.Broadcast(TEXT("again"), FTransform::Identity);
	FRoomGraph::SetEnabled(Scan, false);
	Player->QRCodeDetectedEvent.Broadcast(TEXT("off"), FTransform::Identity);
	EXPECT_EQ(Room.Log, FLog({"qr 'door-7'", "qr 'again'"}));
}
