// The remote-control channel over loopback: a plain TCP client (a Python script) sends frames; move,
// turn, transform, visibility and key-removal commands reach the scene on the game thread, one tick
// coalesces them; malformed and oversized frames close that connection and the channel keeps
// serving the next controller; only loopback addresses are listened on.
#include "../Play/PlayTestWorld.h"

#include "Components/SceneComponent.h"
#include "Data/VornicTransform.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerInput.h"
#include "HAL/PlatformTime.h"
#include "Misc/ConfigCacheIni.h"
#include "Managers/VornicNetworkActor.h"
#include "Networking/VornicNetwork.h"
#include "Networking/VornicNetworkCommands.h"
#include "SceneNodes/VornicTransformNode.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <limits>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

using namespace VornicPlayTests;

namespace
{
	// Frame bytes, little-endian.
	struct FWireFrame
	{
		std::vector<uint8_t> Bytes;
		FWireFrame& Int(int32_t V)
		{
			for (int I = 0; I < 4; ++I)
			{
				Bytes.push_back(uint8_t(uint32_t(V) >> (8 * I)));
			}
			return *this;
		}
		FWireFrame& Float(float V)
		{
			uint32_t Bits = 0;
			std::memcpy(&Bits, &V, 4);
			return Int(int32_t(Bits));
		}
		FWireFrame& Double(double V)
		{
			uint64_t Bits = 0;
			std::memcpy(&Bits, &V, 8);
			Int(int32_t(uint32_t(Bits)));
			return Int(int32_t(uint32_t(Bits >> 32)));
		}
		FWireFrame& Text(const std::string& S)
		{
			Bytes.insert(Bytes.end(), S.begin(), S.end());
			return *this;
		}
		// Length field, command number, payload.
		static FWireFrame Command(int32_t Number, const FWireFrame& Payload)
		{
			FWireFrame F;
			F.Int(int32_t(Payload.Bytes.size()) + 4).Int(Number);
			F.Bytes.insert(F.Bytes.end(), Payload.Bytes.begin(), Payload.Bytes.end());
			return F;
		}
	};

	std::string GuidText(const FVornicGUID& Key) { return std::string(TCHAR_TO_UTF8(*Key.Guid.ToString(EGuidFormats::DigitsWithHyphens))); }

	class RemoteControl : public testing::Test
	{
	protected:
		void SetUp() override
		{
			World = std::make_unique<FPlayWorld>();
			Controller = World->GetWorld()->GetFirstPlayerController<AVornicController>();
			if (!Controller)
			{
				Controller = World->AddLocalPlayer(TEXT(""));
			}
			ASSERT_EQ(World->GetWorld()->GetFirstPlayerController(), Controller);
			Actor = World->GetWorld()->SpawnActor<AVornicNetworkActor>();
			Actor->SetupNetworkServer(TEXT("127.0.0.1"), 0);
			ASSERT_TRUE(Actor->GetNetwork());
			Port = Actor->GetNetwork()->GetListenPort();
			ASSERT_GT(Port, 0);
			Package = World->GameState->GetVornicData()->GetPackage(0);
			if (!Package)
			{
				Package = World->GameState->GetVornicData()->AddPackage(0);
			}
		}

		void TearDown() override
		{
			if (IsValid(Actor))
			{
				Actor->Destroy();
			}
			World.reset();
		}

		// Sends the frames over one connection with the script and waits until the channel has read
		// Frames of them (or refused one); false when that did not happen within five seconds.
		bool Send(const std::vector<FWireFrame>& Frames, int32 ExpectRead, int32 ExpectRefused = 0)
		{
			const int32 ReadBefore = Actor->GetNetwork()->GetFramesRead();
			const int32 RefusedBefore = Actor->GetNetwork()->GetFramesRefused();
			const std::string File = std::string(std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "/tmp") + "/frames-" + std::to_string(Port) + ".bin";
			{
				std::ofstream Out(File, std::ios::binary);
				for (const FWireFrame& F : Frames)
				{
					Out.write(reinterpret_cast<const char*>(F.Bytes.data()), std::streamsize(F.Bytes.size()));
				}
			}
			const std::string Command = std::string("python3 '") + VORNIC_TEST_DIR + "/send_frames.py' " + std::to_string(Port) + " '" + File + "'";
			const bool bSent = std::system(Command.c_str()) == 0;
			std::remove(File.c_str());
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
			while (std::chrono::steady_clock::now() < Deadline)
			{
				if (Actor->GetNetwork()->GetFramesRead() - ReadBefore >= ExpectRead
					&& Actor->GetNetwork()->GetFramesRefused() - RefusedBefore >= ExpectRefused)
				{
					return bSent;
				}
				std::this_thread::yield();
			}
			return false;
		}

		AVornicTransformNode* RegisteredNode(TSharedPtr<FVornicTransform>& OutRecord)
		{
			AVornicTransformNode* Node = World->GetWorld()->SpawnActor<AVornicTransformNode>();
			Node->SetEntityGuid(FVornicGUID::Generate(0));
			Package->AddEntity(FVornicEntityRef(Node));
			OutRecord = MakeShared<FVornicTransform>();
			OutRecord->SetEntityGuid(FVornicGUID::Generate(0));
			Node->SetVornicTransform(OutRecord);
			Package->AddEntity(FVornicEntityRef(StaticCastSharedPtr<IVornicObject>(OutRecord)));
			return Node;
		}

		std::unique_ptr<FPlayWorld> World;
		AVornicController* Controller = nullptr;
		AVornicNetworkActor* Actor = nullptr;
		UVornicPackage* Package = nullptr;
		int32 Port = 0;
	};
}

TEST_F(RemoteControl, MovesOfOneTickAddUpAndEachTickMovesAgain)
{
	APawn* Pawn = Controller ? Controller->GetPawn() : nullptr;
	ASSERT_NE(Pawn, nullptr);
	const FVector Start = Pawn->GetRootComponent()->GetRelativeLocation();
	const FWireFrame Move = FWireFrame::Command(1, FWireFrame().Float(10).Float(0).Float(0));
	ASSERT_TRUE(Send({Move, Move, Move}, 3));
	World->Tick();
	EXPECT_NEAR(Pawn->GetRootComponent()->GetRelativeLocation().X - Start.X, 30.0, 1e-6);
	ASSERT_TRUE(Send({Move}, 1));
	World->Tick();
	EXPECT_NEAR(Pawn->GetRootComponent()->GetRelativeLocation().X - Start.X, 40.0, 1e-6);
	// Too short for a move: read whole and dropped.
	ASSERT_TRUE(Send({FWireFrame::Command(1, FWireFrame().Float(10).Float(0))}, 1));
	World->Tick();
	EXPECT_NEAR(Pawn->GetRootComponent()->GetRelativeLocation().X - Start.X, 40.0, 1e-6);

	// Turns of one tick add up too: three in a tick turn three times as far as one (the controller
	// turns by the input on its next tick).
	const FWireFrame Turn = FWireFrame::Command(2, FWireFrame().Float(0).Float(2).Float(0));
	const double Yaw = Controller->GetControlRotation().Yaw;
	ASSERT_TRUE(Send({Turn}, 1));
	World->Tick();
	World->Tick();
	const double One = Controller->GetControlRotation().Yaw - Yaw;
	ASSERT_GT(FMath::Abs(One), 1e-3);
	ASSERT_TRUE(Send({Turn, Turn, Turn}, 3));
	World->Tick();
	World->Tick();
	EXPECT_NEAR(Controller->GetControlRotation().Yaw - Yaw, 4.0 * One, 1e-3);
}

TEST_F(RemoteControl, TransformsAndVisibilityReachTheirNodesAndOtherKindsAreSkipped)
{
	TSharedPtr<FVornicTransform> Record;
	AVornicTransformNode* Node = RegisteredNode(Record);
	Node->SetNodeMobility(EComponentMobility::Movable);
	// Incoming values row by row: identity with translation (1, 2, 3) in d3, d7, d11.
	FWireFrame Matrix;
	const double D[16] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1};
	for (const double V : D)
	{
		Matrix.Double(V);
	}
	FWireFrame Record101 = FWireFrame().Text(GuidText(Record->GetEntityGuid()));
	Record101.Bytes.insert(Record101.Bytes.end(), Matrix.Bytes.begin(), Matrix.Bytes.end());
	// A second record names the node itself (not a shared transform): skipped. A short tail is ignored.
	FWireFrame Skipped = FWireFrame().Text(GuidText(Node->GetEntityGuid()));
	Skipped.Bytes.insert(Skipped.Bytes.end(), Matrix.Bytes.begin(), Matrix.Bytes.end());
	FWireFrame Payload = Record101;
	Payload.Bytes.insert(Payload.Bytes.end(), Skipped.Bytes.begin(), Skipped.Bytes.end());
	Payload.Bytes.resize(Payload.Bytes.size() + 100, 0);
	// Hide, then show with flag 5, upper-case key text: the last one of the tick wins.
	std::string Upper = GuidText(Node->GetEntityGuid());
	const FWireFrame Hide = FWireFrame::Command(102, FWireFrame().Text(Upper).Int(0));
	const FWireFrame Show = FWireFrame::Command(102, FWireFrame().Text(Upper).Int(5));
	// An unknown number between them is read and dropped.
	const FWireFrame Unknown = FWireFrame::Command(3, FWireFrame().Int(7));
	ASSERT_TRUE(Send({FWireFrame::Command(101, Payload), Hide, Unknown, Show}, 4));
	World->Tick();
	const FVector Translation = Record->GetTransform().GetTranslation();
	EXPECT_NEAR(Translation.X, -1.0, 1e-6);
	EXPECT_NEAR(Translation.Y, 2.0, 1e-6);
	EXPECT_NEAR(Translation.Z, 3.0, 1e-6);
	EXPECT_TRUE(Node->GetBaseComponent()->GetVisibleFlag());
	ASSERT_TRUE(Send({Hide}, 1));
	World->Tick();
	EXPECT_FALSE(Node->GetBaseComponent()->GetVisibleFlag());

	// The last change of a tick wins per node: two nodes shown in one tick are both shown.
	TSharedPtr<FVornicTransform> OtherRecord;
	AVornicTransformNode* Other = RegisteredNode(OtherRecord);
	Other->SetVisibility(false, true);
	ASSERT_TRUE(Send({Show, FWireFrame::Command(102, FWireFrame().Text(GuidText(Other->GetEntityGuid())).Int(1))}, 2));
	World->Tick();
	EXPECT_TRUE(Node->GetBaseComponent()->GetVisibleFlag());
	EXPECT_TRUE(Other->GetBaseComponent()->GetVisibleFlag());
}

TEST_F(RemoteControl, KeyRemovalDropsTheBindingsOfMappedCodesOnly)
{
	ASSERT_NE(Controller, nullptr);
	UPlayerInput* Input = Controller->PlayerInput;
	ASSERT_NE(Input, nullptr);
	Input->AddActionMapping(FInputActionKeyMapping(TEXT("Jump"), EKeys::Gamepad_FaceButton_Bottom));
	Input->AddAxisMapping(FInputAxisKeyMapping(TEXT("MoveRight"), EKeys::Gamepad_LeftX, 1.0f));
	Input->AddActionMapping(FInputActionKeyMapping(TEXT("Use"), EKeys::Gamepad_FaceButton_Top));
	// Every removal of a tick runs: two frames in one tick.
	ASSERT_TRUE(Send({FWireFrame::Command(103, FWireFrame().Int(65).Int(89)), FWireFrame::Command(103, FWireFrame().Int(16777234))}, 2));
	World->Tick();
	const auto HasKey = [Input](const FKey& Key) {
		for (const FInputActionKeyMapping& M : Input->ActionMappings)
		{
			if (M.Key == Key)
			{
				return true;
			}
		}
		for (const FInputAxisKeyMapping& M : Input->AxisMappings)
		{
			if (M.Key == Key)
			{
				return true;
			}
		}
		return false;
	};
	EXPECT_FALSE(HasKey(EKeys::Gamepad_FaceButton_Bottom));
	EXPECT_FALSE(HasKey(EKeys::Gamepad_LeftX));
	EXPECT_TRUE(HasKey(EKeys::Gamepad_FaceButton_Top));
	EXPECT_EQ(FVornicNetCmdDisableKeyFactory::MapVornicXBoxKeys(89), EKeys::Invalid);
	EXPECT_EQ(FVornicNetCmdDisableKeyFactory::MapVornicXBoxKeys(90), EKeys::Gamepad_FaceButton_Top);
}

TEST_F(RemoteControl, BadFramesCloseTheirConnectionAndTheChannelKeepsServing)
{
	APawn* Pawn = Controller ? Controller->GetPawn() : nullptr;
	ASSERT_NE(Pawn, nullptr);
	const double StartX = Pawn->GetRootComponent()->GetRelativeLocation().X;
	const FWireFrame Move = FWireFrame::Command(1, FWireFrame().Float(5).Float(0).Float(0));
	// Lengths below 4, negative and above a megabyte: the connection is closed at the bad frame, so
	// the move after it on the same connection never arrives.
	for (const int32 Bad : {0, 3, -8, (1 << 20) + 1})
	{
		SCOPED_TRACE(Bad);
		ASSERT_TRUE(Send({FWireFrame().Int(Bad), Move}, 0, 1));
		World->Tick();
		EXPECT_NEAR(Pawn->GetRootComponent()->GetRelativeLocation().X, StartX, 1e-6);
	}
	// The next controller is served as usual.
	ASSERT_TRUE(Send({Move}, 1));
	World->Tick();
	EXPECT_NEAR(Pawn->GetRootComponent()->GetRelativeLocation().X - StartX, 5.0, 1e-6);
}

// Frames with numbers no transform can hold are refused whole; the frames after them are served.
TEST_F(RemoteControl, MovesTurnsAndTransformsWithoutFiniteNumbersAreRefused)
{
	APawn* Pawn = Controller ? Controller->GetPawn() : nullptr;
	ASSERT_NE(Pawn, nullptr);
	TSharedPtr<FVornicTransform> Record;
	RegisteredNode(Record);
	const FTransform Before = Record->GetTransform();
	const FVector Start = Pawn->GetRootComponent()->GetRelativeLocation();
	const FRotator Facing = Pawn->GetActorRotation();
	const float NaN = std::numeric_limits<float>::quiet_NaN();
	const float Inf = std::numeric_limits<float>::infinity();
	auto TransformWith = [&Record](double Value)
	{
		FWireFrame Payload = FWireFrame().Text(GuidText(Record->GetEntityGuid()));
		const double D[16] = {1, 0, 0, Value, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
		for (const double V : D)
		{
			Payload.Double(V);
		}
		return FWireFrame::Command(101, Payload);
	};
	const std::vector<FWireFrame> Hostile = {
		FWireFrame::Command(1, FWireFrame().Float(NaN).Float(0).Float(0)),
		FWireFrame::Command(1, FWireFrame().Float(0).Float(0).Float(-Inf)),
		FWireFrame::Command(2, FWireFrame().Float(Inf).Float(0)),
		FWireFrame::Command(2, FWireFrame().Float(0).Float(NaN)),
		// Finite, but past any turn: scaled by the controller it is no float.
		FWireFrame::Command(2, FWireFrame().Float(std::numeric_limits<float>::max()).Float(0)),
		FWireFrame::Command(2, FWireFrame().Float(0).Float(-std::numeric_limits<float>::max())),
		TransformWith(std::numeric_limits<double>::quiet_NaN()),
		TransformWith(std::numeric_limits<double>::infinity()),
		TransformWith(1e300),
	};
	ASSERT_TRUE(Send(Hostile, int32(Hostile.size())));
	World->Tick();
	EXPECT_EQ(Pawn->GetRootComponent()->GetRelativeLocation(), Start);
	EXPECT_EQ(Pawn->GetActorRotation(), Facing);
	EXPECT_TRUE(Record->GetTransform().Equals(Before, 0.0));
	ASSERT_TRUE(Send({FWireFrame::Command(1, FWireFrame().Float(5).Float(0).Float(0)), TransformWith(2.0)}, 2));
	World->Tick();
	EXPECT_NEAR(Pawn->GetRootComponent()->GetRelativeLocation().X - Start.X, 5.0, 1e-6);
	EXPECT_NEAR(Record->GetTransform().GetTranslation().X, -2.0, 1e-6);
	// The controller turns by a tick's input on its next tick: no refused turn ever arrives.
	World->Tick();
	EXPECT_EQ(Pawn->GetActorRotation(), Facing);
}

// Two controllers: one stops half-way through a frame and stays connected; the other is served at
// once. The stalled one is closed when its frame outlives the frame deadline on the platform clock.
TEST_F(RemoteControl, AStalledControllerIsClosedAtItsFrameDeadlineOrWhenAnotherConnects)
{
	APawn* Pawn = Controller ? Controller->GetPawn() : nullptr;
	ASSERT_NE(Pawn, nullptr);
	FVornicNetwork* Network = Actor->GetNetwork().Get();
	const double StartX = Pawn->GetRootComponent()->GetRelativeLocation().X;
	const FWireFrame Move = FWireFrame::Command(1, FWireFrame().Float(7).Float(0).Float(0));
	auto WaitFor = [](TFunctionRef<bool()> Done)
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
		while (!Done() && std::chrono::steady_clock::now() < Deadline)
		{
			std::this_thread::yield();
		}
		return Done();
	};
	// A controller that sends a still move, then the length field and half the command number of
	// the next frame, whose rest never comes; back once the channel has read the whole frame.
	const FWireFrame Still = FWireFrame::Command(1, FWireFrame().Float(0).Float(0).Float(0));
	auto ConnectStalled = [&]
	{
		const int Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		sockaddr_in Where{};
		Where.sin_family = AF_INET;
		Where.sin_port = htons(uint16_t(Port));
		Where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		EXPECT_EQ(::connect(Socket, reinterpret_cast<sockaddr*>(&Where), sizeof(Where)), 0);
		std::vector<uint8_t> Bytes(Still.Bytes.begin(), Still.Bytes.end());
		Bytes.insert(Bytes.end(), Move.Bytes.begin(), Move.Bytes.begin() + 6);
		const int32 Read = Network->GetFramesRead();
		EXPECT_EQ(::send(Socket, Bytes.data(), Bytes.size(), 0), ssize_t(Bytes.size()));
		EXPECT_TRUE(WaitFor([&] { return Network->GetFramesRead() == Read + 1; }));
		return Socket;
	};
	// Closed by the channel: the end of the stream arrives within a few seconds (the frame
	// deadline's clock stands still meanwhile).
	auto IsClosed = [](int Socket)
	{
		pollfd Entry{Socket, POLLIN, 0};
		char Byte = 0;
		return ::poll(&Entry, 1, 3000) == 1 && ::recv(Socket, &Byte, 1, MSG_DONTWAIT) == 0;
	};

	FPlatformTime::EnableManualClock();
	const int Stalled = ConnectStalled();
	ASSERT_TRUE(WaitFor([Network] { return Network->GetNumConnections() == 1; }));
	// Within the deadline the stalled controller may still finish; past it the connection goes.
	const int32 Refused = Network->GetFramesRefused();
	int32 Seconds = 0;
	while (Seconds < 20 && Network->GetNumConnections() == 1)
	{
		FPlatformTime::AdvanceManualClock(1.0);
		++Seconds;
		const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
		while (Network->GetNumConnections() == 1 && std::chrono::steady_clock::now() < Until)
		{
			std::this_thread::yield();
		}
	}
	EXPECT_GT(Seconds, int32(FVornicNetwork::DefaultFrameDeadline)) << "closed only once the deadline has passed";
	EXPECT_TRUE(WaitFor([Network] { return Network->GetNumConnections() == 0; }));
	EXPECT_EQ(Network->GetFramesRefused(), Refused + 1);
	EXPECT_TRUE(IsClosed(Stalled)) << "the stalled controller's connection is closed";
	::close(Stalled);

	// A controller that connects replaces the one before, stalled or not, and is served at once.
	const int Replaced = ConnectStalled();
	ASSERT_TRUE(WaitFor([Network] { return Network->GetNumConnections() == 1; }));
	const int32 Read = Network->GetFramesRead();
	ASSERT_TRUE(Send({Move}, 1));
	EXPECT_EQ(Network->GetFramesRead(), Read + 1);
	World->Tick();
	EXPECT_NEAR(Pawn->GetRootComponent()->GetRelativeLocation().X - StartX, 7.0, 1e-6);
	EXPECT_TRUE(IsClosed(Replaced)) << "the earlier controller's connection is closed";
	::close(Replaced);
	FPlatformTime::DisableManualClock();
}

TEST_F(RemoteControl, CommandsWaitingForTheGameThreadHoldAtMostTheirBytesAndTheRestWaitsInTheSocket)
{
	// Five moves of 20 bytes each may wait; the channel reads on once the game thread takes them.
	GConfig->SetString(TEXT("VornicRemoteControl"), TEXT("MaxQueuedCommandBytes"), TEXT("100"), GEngineIni);
	FVornicNetwork Network;
	const bool bStarted = Network.StartAsTCPServer(TEXT("VornicServerSocket"), TEXT("127.0.0.1"), 0);
	GConfig->RemoveKey(TEXT("VornicRemoteControl"), TEXT("MaxQueuedCommandBytes"), GEngineIni);
	ASSERT_TRUE(bStarted);
	const int Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_in Where{};
	Where.sin_family = AF_INET;
	Where.sin_port = htons(uint16_t(Network.GetListenPort()));
	Where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	ASSERT_EQ(::connect(Socket, reinterpret_cast<sockaddr*>(&Where), sizeof(Where)), 0);
	// Fifty moves at once.
	std::vector<uint8_t> Bytes;
	for (int32 Index = 1; Index <= 50; ++Index)
	{
		const FWireFrame Move = FWireFrame::Command(1, FWireFrame().Float(float(Index)).Float(0).Float(0));
		ASSERT_EQ(Move.Bytes.size(), 20u);
		Bytes.insert(Bytes.end(), Move.Bytes.begin(), Move.Bytes.end());
	}
	ASSERT_EQ(::send(Socket, Bytes.data(), Bytes.size(), 0), ssize_t(Bytes.size()));
	int32 Taken = 0;
	int32 MostWaiting = 0;
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (Taken < 50 && std::chrono::steady_clock::now() < Deadline)
	{
		if (Network.GetFramesRead() < FMath::Min(Taken + 5, 50))
		{
			std::this_thread::yield();
			continue;
		}
		MostWaiting = FMath::Max(MostWaiting, Network.GetPendingCount());
		TArray<FVornicNetworkCommandPtr> Commands;
		Network.GetPendingCommands(Commands);
		Taken += Commands.Num();
	}
	EXPECT_EQ(Taken, 50) << "nothing is lost";
	EXPECT_EQ(MostWaiting, 5);
	EXPECT_EQ(Network.GetFramesRefused(), 0);
	::close(Socket);
	Network.StopNetwork();
}

TEST(RemoteControlChannel, ListensOnLoopbackOnlyAndStartsOnce)
{
	FVornicNetwork Network;
	EXPECT_FALSE(Network.StartAsTCPServer(TEXT("VornicServerSocket"), TEXT("0.0.0.0"), 0));
	EXPECT_FALSE(Network.StartAsTCPServer(TEXT("VornicServerSocket"), TEXT("not an address"), 0));
	ASSERT_TRUE(Network.StartAsTCPServer(TEXT("VornicServerSocket"), TEXT("127.0.0.1"), 0));
	EXPECT_EQ(Network.GetMode(), 1);
	EXPECT_FALSE(Network.StartAsTCPServer(TEXT("VornicServerSocket"), TEXT("127.0.0.1"), 0));
	EXPECT_FALSE(Network.StartAsTCPClient(TEXT("VornicClinetSocket"), TEXT("127.0.0.1"), 1));
	Network.StopNetwork();
	EXPECT_EQ(Network.GetMode(), 0);
}

namespace
{
	// How many connection attempts of this machine to 127.0.0.1:Port are in progress (SYN sent).
	int32 CountConnecting(int32 Port)
	{
		std::ifstream Table("/proc/net/tcp");
		const std::string Text((std::istreambuf_iterator<char>(Table)), {});
		char Wanted[32];
		std::snprintf(Wanted, sizeof(Wanted), "0100007F:%04X 02", unsigned(Port));
		int32 Count = 0;
		for (size_t At = Text.find(Wanted); At != std::string::npos; At = Text.find(Wanted, At + 1))
		{
			++Count;
		}
		return Count;
	}
}

// Stopping a client channel whose connection attempt hangs (a controller that never accepts) ends
// the attempt at once instead of waiting for the system's connect time-out.
TEST(RemoteControlChannel, StoppingEndsAConnectionAttemptInProgress)
{
	// A listener that never accepts, its queue filled, so that the next connect waits.
	const int Listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
	sockaddr_in Where{};
	Where.sin_family = AF_INET;
	Where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
	socklen_t Length = sizeof(Where);
	ASSERT_EQ(::bind(Listener, reinterpret_cast<sockaddr*>(&Where), sizeof(Where)), 0);
	ASSERT_EQ(::listen(Listener, 0), 0);
	ASSERT_EQ(::getsockname(Listener, reinterpret_cast<sockaddr*>(&Where), &Length), 0);
	const int32 Port = ntohs(Where.sin_port);
	std::vector<int> Fillers;
	for (int32 I = 0; I < 4; ++I)
	{
		const int Filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
		::connect(Filler, reinterpret_cast<sockaddr*>(&Where), sizeof(Where));
		Fillers.push_back(Filler);
	}
	const auto Until = [](const std::function<bool()>& Done) {
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
		while (!Done() && std::chrono::steady_clock::now() < Deadline)
		{
			std::this_thread::yield();
		}
		return Done();
	};
	// Some fillers wait in SYN_SENT themselves: the channel's attempt is the one more.
	const int32 Before = CountConnecting(Port);
	auto Network = std::make_unique<FVornicNetwork>();
	ASSERT_TRUE(Network->StartAsTCPClient(TEXT("VornicClinetSocket"), TEXT("127.0.0.1"), Port));
	ASSERT_TRUE(Until([&] { return CountConnecting(Port) > Before; })) << "the channel's connection attempt waits";
	std::atomic<bool> bStopped{false};
	std::thread Stopper([&] {
		Network->StopNetwork();
		bStopped = true;
	});
	const bool bPrompt = Until([&] { return bStopped.load(); });
	Stopper.join();
	EXPECT_TRUE(bPrompt) << "the stop waited for the connect time-out";
	for (const int Filler : Fillers)
	{
		::close(Filler);
	}
	::close(Listener);
}
