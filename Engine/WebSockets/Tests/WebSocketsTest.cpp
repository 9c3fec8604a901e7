// Boost before the engine headers: their check() macro would rewrite its members.
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

#include "Tests/GameThreadPump.h"
#include "Async/Async.h"
#include "Async/TaskGraphInterfaces.h"
#include "Common/TcpSocketBuilder.h"
#include "IWebSocket.h"
#include "Misc/OutputDeviceMemory.h"
#include "SocketSubsystem.h"
#include "Sockets.h"
#include "TestServers.h"
#include "Tests/ScopedSetting.h"
#include "WebSocketsModule.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>


#include <atomic>
#include <chrono>
#include <thread>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

namespace
{
	FString ToF(const std::string& S) { return FString(S.c_str()); }
	std::string ToStd(const FString& S) { return FTCHARToUTF8(*S).Get(); }

	using VornicTests::PumpUntil;

	// Records every event of one socket.
	struct FRecorder
	{
		int32 Connected = 0;
		std::vector<std::string> Errors;
		int32 Closed = 0;
		int32 CloseCode = 0;
		std::string CloseReason;
		bool bClean = false;
		std::vector<std::string> Messages;
		std::vector<std::pair<std::string, size_t>> RawPieces;
		std::vector<std::pair<std::string, bool>> BinaryPieces;
		std::vector<std::string> Sent;
		bool bAllOnGameThread = true;

		void Attach(IWebSocket& Socket)
		{
			Socket.OnConnected().AddLambda([this] { Check(); ++Connected; });
			Socket.OnConnectionError().AddLambda([this](const FString& Error) { Check(); Errors.push_back(ToStd(Error)); });
			Socket.OnClosed().AddLambda([this](int32 Code, const FString& Reason, bool bWasClean) {
				Check();
				++Closed;
				CloseCode = Code;
				CloseReason = ToStd(Reason);
				bClean = bWasClean;
			});
			Socket.OnMessage().AddLambda([this](const FString& Message) { Check(); Messages.push_back(ToStd(Message)); });
			Socket.OnRawMessage().AddLambda([this](const void* Data, SIZE_T Size, SIZE_T Remaining) {
				RawPieces.emplace_back(std::string(static_cast<const char*>(Data), Size), Remaining);
			});
			Socket.OnBinaryMessage().AddLambda([this](const void* Data, SIZE_T Size, bool bLast) {
				BinaryPieces.emplace_back(std::string(static_cast<const char*>(Data), Size), bLast);
			});
			Socket.OnMessageSent().AddLambda([this](const FString& Message) { Sent.push_back(ToStd(Message)); });
		}

		void Check() { bAllOnGameThread &= IsInGameThread(); }
	};

	// A loopback port where nothing listens (0 when none could be found).
	int32 ClosedLocalPort()
	{
		FSocket* Probe = FTcpSocketBuilder(TEXT("probe")).BoundToEndpoint(FIPv4Endpoint(FIPv4Address::InternalLoopback, 0)).Build();
		if (Probe == nullptr)
		{
			return 0;
		}
		const int32 Port = Probe->GetPortNo();
		ISocketSubsystem::Get(PLATFORM_SOCKETSUBSYSTEM)->DestroySocket(Probe);
		return Port;
	}

	class WebSocketsTest : public ::testing::Test
	{
	protected:
		void SetUp() override { SetGameThread(); }

		TSharedRef<IWebSocket, ESPMode::ThreadSafe> ConnectToServer(FRecorder& Recorder, const FString& Protocol = FString(), const TMap<FString, FString>& Headers = {})
		{
			TSharedRef<IWebSocket, ESPMode::ThreadSafe> Socket = FWebSocketsModule::Get().CreateWebSocket(ToF(Server.Url("/chat?room=1")), Protocol, Headers);
			Recorder.Attach(*Socket);
			Socket->Connect();
			EXPECT_FALSE(Socket->IsConnected());
			EXPECT_TRUE(PumpUntil([&] { return Recorder.Connected > 0 || !Recorder.Errors.empty(); }));
			EXPECT_EQ(Recorder.Connected, 1);
			return Socket;
		}

		VornicTest::FWebSocketEchoServer Server;
	};
}

TEST_F(WebSocketsTest, ConnectSendsProtocolAndHeaders)
{
	FRecorder Recorder;
	TMap<FString, FString> Headers;
	Headers.Add(TEXT("Authorization"), TEXT("Bearer ws-token"));
	TSharedRef<IWebSocket, ESPMode::ThreadSafe> Socket = ConnectToServer(Recorder, TEXT("chat.v1"), Headers);
	EXPECT_TRUE(Socket->IsConnected());
	EXPECT_TRUE(Recorder.bAllOnGameThread);
	EXPECT_EQ(Server.LastUpgradeHeader("Authorization"), "Bearer ws-token");
	EXPECT_EQ(Server.LastUpgradeHeader("Sec-WebSocket-Protocol"), "chat.v1");
}

TEST_F(WebSocketsTest, TextAndBinaryRoundTrip)
{
	FRecorder Recorder;
	TSharedRef<IWebSocket, ESPMode::ThreadSafe> Socket = ConnectToServer(Recorder);
	Socket->Send(FString(TEXT("hello \u00e9\u4e16")));
	ASSERT_TRUE(PumpUntil([&] { return Recorder.Messages.size() == 1; }));
	EXPECT_EQ(Recorder.Messages[0], "hello \xc3\xa9\xe4\xb8\x96");
	ASSERT_TRUE(PumpUntil([&] { return Recorder.Sent.size() == 1; }));
	EXPECT_EQ(Recorder.Sent[0], Recorder.Messages[0]);

	const uint8 Bytes[] = {0, 1, 2, 255, 0, 128};
	Socket->Send(Bytes, sizeof(Bytes), true);
	ASSERT_TRUE(PumpUntil([&] { return Recorder.BinaryPieces.size() == 1; }));
	EXPECT_EQ(Recorder.BinaryPieces[0].first, std::string(reinterpret_cast<const char*>(Bytes), sizeof(Bytes)));
	EXPECT_TRUE(Recorder.BinaryPieces[0].second);
	// Binary messages are not text messages.
	EXPECT_EQ(Recorder.Messages.size(), 1u);
	ASSERT_EQ(Recorder.RawPieces.size(), 2u);
	EXPECT_EQ(Recorder.RawPieces[1].second, 0u);

	// Order is kept across many sends.
	for (int32 I = 0; I < 50; ++I)
	{
		Socket->Send(FString::Printf(TEXT("m%d"), I));
	}
	ASSERT_TRUE(PumpUntil([&] { return Recorder.Messages.size() == 51; }));
	for (int32 I = 0; I < 50; ++I)
	{
		EXPECT_EQ(Recorder.Messages[size_t(I) + 1], "m" + std::to_string(I));
	}
}

TEST_F(WebSocketsTest, FragmentedMessageArrivesInPiecesAndWhole)
{
	FRecorder Recorder;
	TSharedRef<IWebSocket, ESPMode::ThreadSafe> Socket = ConnectToServer(Recorder);
	Socket->Send(FString(TEXT("fragment:alpha-|beta-|gamma")));
	ASSERT_TRUE(PumpUntil([&] { return Recorder.Messages.size() == 1; }));
	EXPECT_EQ(Recorder.Messages[0], "alpha-beta-gamma");
	ASSERT_GE(Recorder.RawPieces.size(), 3u);
	std::string Joined;
	for (size_t I = 0; I < Recorder.RawPieces.size(); ++I)
	{
		Joined += Recorder.RawPieces[I].first;
		// Only the last piece says nothing remains.
		EXPECT_EQ(Recorder.RawPieces[I].second == 0, I + 1 == Recorder.RawPieces.size()) << I;
	}
	EXPECT_EQ(Joined, "alpha-beta-gamma");
}

// A sink takes whole text messages on the network thread, in order, fragments joined, and nothing
// of them reaches the game thread's queue or the text events; binary messages and the close still
// come on the game thread, the close after the messages before it. Without a sink, OnMessage again.
TEST_F(WebSocketsTest, ASinkTakesWholeTextMessagesOffTheGameThread)
{
	FRecorder Recorder;
	TSharedRef<IWebSocket, ESPMode::ThreadSafe> Socket = FWebSocketsModule::Get().CreateWebSocket(ToF(Server.Url("/")));
	Recorder.Attach(*Socket);
	std::mutex Mutex;
	std::vector<std::string> Sunk;
	bool bSunkOnGameThread = false;
	Socket->SetTextMessageSink([&](FString&& Text) {
		std::lock_guard<std::mutex> Lock(Mutex);
		bSunkOnGameThread |= IsInGameThread();
		Sunk.push_back(ToStd(Text));
	});
	const auto NumSunk = [&] {
		std::lock_guard<std::mutex> Lock(Mutex);
		return Sunk.size();
	};
	size_t SunkAtClose = 0;
	Socket->OnClosed().AddLambda([&](int32, const FString&, bool) { SunkAtClose = NumSunk(); });
	Socket->Connect();
	ASSERT_TRUE(PumpUntil([&] { return Recorder.Connected == 1; }));
	for (int32 I = 0; I < 20; ++I)
	{
		Socket->Send(FString::Printf(TEXT("m%d"), I));
	}
	Socket->Send(FString(TEXT("fragment:alpha-|beta")));
	const uint8 Bytes[] = {7, 8};
	Socket->Send(Bytes, sizeof(Bytes), true);
	Socket->Send(FString(TEXT("close:4200")));
	ASSERT_TRUE(PumpUntil([&] { return Recorder.Closed == 1; }));
	EXPECT_EQ(SunkAtClose, 21u);
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		EXPECT_FALSE(bSunkOnGameThread);
		for (int32 I = 0; I < 20; ++I)
		{
			EXPECT_EQ(Sunk[size_t(I)], "m" + std::to_string(I));
		}
		EXPECT_EQ(Sunk[20], "alpha-beta");
	}
	EXPECT_TRUE(Recorder.Messages.empty());
	EXPECT_TRUE(Recorder.RawPieces.size() == 1 && Recorder.BinaryPieces.size() == 1) << "only the binary message, as a piece";
	EXPECT_EQ(Recorder.CloseCode, 4200);

	Socket->SetTextMessageSink(nullptr);
	Socket->Connect();
	ASSERT_TRUE(PumpUntil([&] { return Recorder.Connected == 2; }));
	Socket->Send(FString(TEXT("back")));
	ASSERT_TRUE(PumpUntil([&] { return Recorder.Messages.size() == 1; }));
	EXPECT_EQ(Recorder.Messages[0], "back");
	EXPECT_EQ(NumSunk(), 21u);
}

// A filter replaced on an open socket is never called again: the next one, or none, decides what
// follows, and the text still comes whole.
TEST_F(WebSocketsTest, AFilterReplacedOnAnOpenSocketIsNeverCalledAgain)
{
	FRecorder Recorder;
	TSharedRef<IWebSocket, ESPMode::ThreadSafe> Socket = FWebSocketsModule::Get().CreateWebSocket(ToF(Server.Url("/")));
	Recorder.Attach(*Socket);
	std::atomic<int32> FirstCalls{0};
	std::atomic<int32> SecondCalls{0};
	Socket->SetTextMessageFilter([&FirstCalls](const char*, SIZE_T) {
		++FirstCalls;
		return true;
	});
	Socket->Connect();
	ASSERT_TRUE(PumpUntil([&] { return Recorder.Connected == 1; }));
	Socket->Send(FString(TEXT("one")));
	ASSERT_TRUE(PumpUntil([&] { return Recorder.Messages.size() == 1; }));

	Socket->SetTextMessageFilter(nullptr);
	Socket->Send(FString(TEXT("fragment:two-|whole")));
	ASSERT_TRUE(PumpUntil([&] { return Recorder.Messages.size() == 2; }));
	Socket->SetTextMessageFilter([&SecondCalls](const char* Data, SIZE_T Size) {
		++SecondCalls;
		return std::string_view(Data, Size).rfind("drop:", 0) != 0;
	});
	Socket->Send(FString(TEXT("drop:three")));
	Socket->Send(FString(TEXT("four")));
	ASSERT_TRUE(PumpUntil([&] { return Recorder.Messages.size() == 3; }));

	EXPECT_EQ(Recorder.Messages, (std::vector<std::string>{"one", "two-whole", "four"}));
	EXPECT_EQ(FirstCalls.load(), 1);
	EXPECT_EQ(SecondCalls.load(), 2);
	EXPECT_TRUE(Recorder.RawPieces.empty()) << "filtered text comes whole";
}

namespace
{
	// Waiting limits of the sockets a test makes: [WebSockets] MaxWaitingMessages and MessagesPerTurn.
	struct FScopedWaitingLimits
	{
		FScopedWaitingLimits(const TCHAR* MaxItems, const TCHAR* PerTurn)
			: Items(TEXT("WebSockets"), TEXT("MaxWaitingMessages"), MaxItems), Turn(TEXT("WebSockets"), TEXT("MessagesPerTurn"), PerTurn)
		{
		}
		VornicTests::FScopedSetting Items;
		VornicTests::FScopedSetting Turn;
	};
}

// A server that floods a socket while the game thread is busy: what the socket has waiting stops at
// its cap and the socket closes with 1008 and a reason after delivering what waited; it holds one
// place in the game thread's queue, so another producer's work runs after one of its turns, not
// after the whole flood.
TEST_F(WebSocketsTest, AFloodStopsAtTheWaitingCapAndClosesTheSocket)
{
	FScopedWaitingLimits Limits(TEXT("500"), TEXT("64"));
	FRecorder Recorder;
	TSharedRef<IWebSocket, ESPMode::ThreadSafe> Socket = ConnectToServer(Recorder);
	FScopedLogCapture Log;
	const int32 QueuedBefore = FGameThreadQueue::Num();
	Socket->Send(FString(TEXT("flood:20000:16")));
	// The cap's messages and the close after them.
	ASSERT_TRUE(VornicTests::WaitWithoutRunning([] { return FWebSocketsModule::GetMessagesWaiting() >= 501; }));
	EXPECT_LE(FGameThreadQueue::Num(), QueuedBefore + 2) << "one place for the socket (and its sent message's event)";
	size_t MessagesWhenOtherRan = 0;
	AsyncTask(ENamedThreads::GameThread, [&] { MessagesWhenOtherRan = Recorder.Messages.size(); });
	ASSERT_TRUE(PumpUntil([&] { return Recorder.Closed > 0; }));
	EXPECT_LE(MessagesWhenOtherRan, 64u);
	// The cap counts what waits: the messages, the pieces of one split between reads, the events.
	EXPECT_LE(Recorder.Messages.size(), 500u);
	EXPECT_GE(Recorder.Messages.size(), 400u);
	EXPECT_EQ(Recorder.CloseCode, 1008);
	EXPECT_EQ(Recorder.CloseReason, "Too much waited for the game thread");
	EXPECT_FALSE(Recorder.bClean);
	EXPECT_FALSE(Socket->IsConnected());
	EXPECT_EQ(Log.CountMatching(TEXT("more than 500 messages")), 1);
	EXPECT_EQ(FWebSocketsModule::GetMessagesWaiting(), 0);
}

// An owner that shares a total among its sockets gives one its own waiting limits before it
// connects: that socket closes at them, another socket keeps the module's.
TEST_F(WebSocketsTest, ASocketsOwnWaitingLimitsReplaceTheModulesBeforeItConnects)
{
	FScopedWaitingLimits Limits(TEXT("2000"), TEXT("64"));
	FRecorder Own;
	TSharedRef<IWebSocket, ESPMode::ThreadSafe> Socket = FWebSocketsModule::Get().CreateWebSocket(ToF(Server.Url("/")));
	Socket->SetWaitingLimits(int64(1) << 30, 100);
	Own.Attach(*Socket);
	Socket->Connect();
	ASSERT_TRUE(PumpUntil([&] { return Own.Connected == 1; }));
	// Once connecting, the limits stay as they were set.
	Socket->SetWaitingLimits(int64(1) << 30, 100000);
	Socket->Send(FString(TEXT("flood:1500:16")));
	ASSERT_TRUE(VornicTests::WaitWithoutRunning([] { return FWebSocketsModule::GetMessagesWaiting() >= 101; }));
	ASSERT_TRUE(PumpUntil([&] { return Own.Closed > 0; }));
	EXPECT_EQ(Own.CloseCode, 1008);
	EXPECT_LE(Own.Messages.size(), 100u);

	FRecorder Module;
	TSharedRef<IWebSocket, ESPMode::ThreadSafe> Other = ConnectToServer(Module);
	Other->Send(FString(TEXT("flood:1500:16")));
	ASSERT_TRUE(PumpUntil([&] { return Module.Messages.size() == 1500; }));
	EXPECT_EQ(Module.Closed, 0);
}

// A socket that drops while the game thread is behind stays open: what came past the cap is gone,
// said in one log line for the burst, and what comes after it is delivered.
TEST_F(WebSocketsTest, ASocketThatDropsWhenBehindStaysOpenThroughAFlood)
{
	FScopedWaitingLimits Limits(TEXT("500"), TEXT("64"));
	FRecorder Recorder;
	TSharedRef<IWebSocket, ESPMode::ThreadSafe> Socket = FWebSocketsModule::Get().CreateWebSocket(ToF(Server.Url("/")));
	Socket->SetDropWhenBehind(true);
	Recorder.Attach(*Socket);
	Socket->Connect();
	ASSERT_TRUE(PumpUntil([&] { return Recorder.Connected == 1; }));
	FScopedLogCapture Log;
	Socket->Send(FString(TEXT("flood:5000:16")));
	ASSERT_TRUE(VornicTests::WaitWithoutRunning([&] { return Log.CountMatching(TEXT("drops what it receives")) > 0; }));
	ASSERT_TRUE(PumpUntil([&] { return Recorder.Messages.size() >= 500; }));
	// The message after the flood comes behind the flood's last messages, which may still fill what
	// waits when it arrives and so drop it too: it is sent again until one comes through.
	bool bCameThrough = false;
	for (int Tries = 0; Tries < 20 && !bCameThrough; ++Tries)
	{
		Socket->Send(FString(TEXT("after the flood")));
		bCameThrough = PumpUntil([&] { return !Recorder.Messages.empty() && Recorder.Messages.back() == "after the flood"; }, 1.0);
	}
	ASSERT_TRUE(bCameThrough);
	EXPECT_LT(Recorder.Messages.size(), 5001u);
	EXPECT_TRUE(Socket->IsConnected());
	EXPECT_EQ(Recorder.Closed, 0);
	EXPECT_EQ(Log.CountMatching(TEXT("drops what it receives")), 1);
}

TEST_F(WebSocketsTest, ClientCloseWithCode)
{
	FRecorder Recorder;
	TSharedRef<IWebSocket, ESPMode::ThreadSafe> Socket = ConnectToServer(Recorder);
	Socket->Close(4001, TEXT("done here"));
	ASSERT_TRUE(PumpUntil([&] { return Recorder.Closed > 0; }));
	EXPECT_EQ(Recorder.Closed, 1);
	EXPECT_TRUE(Recorder.bClean);
	EXPECT_EQ(Recorder.CloseCode, 4001);
	EXPECT_FALSE(Socket->IsConnected());
	EXPECT_TRUE(PumpUntil([&] { return Server.LastCloseCodeReceived() == 4001; }));
	// Sending after close is dropped without a crash.
	Socket->Send(FString(TEXT("late")));
	FGameThreadQueue::Drain();
	EXPECT_TRUE(Recorder.Messages.empty());
}

TEST_F(WebSocketsTest, ServerCloseWithCode)
{
	FRecorder Recorder;
	TSharedRef<IWebSocket, ESPMode::ThreadSafe> Socket = ConnectToServer(Recorder);
	Socket->Send(FString(TEXT("close:4200")));
	ASSERT_TRUE(PumpUntil([&] { return Recorder.Closed > 0; }));
	EXPECT_EQ(Recorder.CloseCode, 4200);
	EXPECT_EQ(Recorder.CloseReason, "bye");
	EXPECT_TRUE(Recorder.bClean);
	EXPECT_FALSE(Socket->IsConnected());

	// The same object can connect again.
	Socket->Connect();
	ASSERT_TRUE(PumpUntil([&] { return Recorder.Connected == 2; }));
	EXPECT_TRUE(Socket->IsConnected());
}

// Each refused or failed address ends in one error; neither the error nor the log repeats the
// credentials an address carries.
TEST_F(WebSocketsTest, ConnectionRefusedAndBadUrls)
{
	const int32 Port = ClosedLocalPort();
	ASSERT_NE(Port, 0);
	const std::string Local = "127.0.0.1:" + std::to_string(Port);
	const std::string Urls[] = {"ws://" + Local + "/", "http://127.0.0.1/", "wss://", "ws://127.0.0.1:99999/", "ws://user@127.0.0.1/", "127.0.0.1:80",
		"ws://ann:pw-SECRET@" + Local + "/ws?token=tk-SECRET", "ws://" + Local + "/ws?token=tk-SECRET&sig=s-SECRET",
		"wss://" + Local + "/ws?access_token=tk-SECRET"};
	for (const std::string& Url : Urls)
	{
		FScopedLogCapture Log;
		FRecorder Recorder;
		TSharedRef<IWebSocket, ESPMode::ThreadSafe> Socket = FWebSocketsModule::Get().CreateWebSocket(ToF(Url));
		Recorder.Attach(*Socket);
		Socket->Connect();
		ASSERT_TRUE(PumpUntil([&] { return !Recorder.Errors.empty(); })) << Url;
		FGameThreadQueue::Drain();
		EXPECT_EQ(Recorder.Errors.size(), 1u) << Url;
		EXPECT_EQ(Recorder.Connected, 0);
		EXPECT_EQ(Recorder.Closed, 0);
		EXPECT_FALSE(Socket->IsConnected());
		EXPECT_EQ(Log.GetText().Find(TEXT("SECRET")), INDEX_NONE) << Url << ": " << ToStd(Log.GetText());
		EXPECT_EQ(Recorder.Errors[0].find("SECRET"), std::string::npos) << Url << ": " << Recorder.Errors[0];
	}
}

TEST_F(WebSocketsTest, ConnectTimesOutWhenTheServerNeverAnswers)
{
	// A listening socket that never accepts: the TCP connection opens, the handshake never ends.
	FSocket* Silent = FTcpSocketBuilder(TEXT("silent")).BoundToEndpoint(FIPv4Endpoint(FIPv4Address::InternalLoopback, 0)).Listening(4).Build();
	ASSERT_NE(Silent, nullptr);
	VornicTests::FScopedSetting Timeout(TEXT("WebSockets"), TEXT("ConnectTimeout"), TEXT("0.3"));
	FRecorder Recorder;
	TSharedRef<IWebSocket, ESPMode::ThreadSafe> Socket = FWebSocketsModule::Get().CreateWebSocket(ToF("ws://127.0.0.1:" + std::to_string(Silent->GetPortNo()) + "/"));
	Recorder.Attach(*Socket);
	Socket->Connect();
	const bool bEnded = PumpUntil([&] { return !Recorder.Errors.empty(); }, 5.0);
	ISocketSubsystem::Get(PLATFORM_SOCKETSUBSYSTEM)->DestroySocket(Silent);
	ASSERT_TRUE(bEnded);
	EXPECT_EQ(Recorder.Errors[0], "Connection timed out");
}

TEST_F(WebSocketsTest, DestroyingAnOpenSocketIsSafe)
{
	FRecorder Recorder;
	{
		TSharedRef<IWebSocket, ESPMode::ThreadSafe> Socket = ConnectToServer(Recorder);
		Socket->Send(FString(TEXT("bye")));
	}
	// Events for a destroyed socket are dropped.
	PumpUntil([] { return false; }, 0.2);
	SUCCEED();
}

// A connection lost while messages are being written: a server takes the upgrade, reads what comes for
// a moment and then resets the connection, while the client keeps sending. Writes under way and
// queued when the loss is seen complete without touching the dropped queue; the socket reports one
// close each time. Several rounds, as the loss and a write meet at a different point each time.
TEST_F(WebSocketsTest, AConnectionLostWhileSendingDropsTheQueueSafely)
{
	namespace net = boost::asio;
	using tcp = net::ip::tcp;
	for (int32 Round = 0; Round < 8; ++Round)
	{
		net::io_context Ioc;
		tcp::acceptor Acceptor(Ioc, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
		const uint16 Port = Acceptor.local_endpoint().port();
		std::atomic<bool> bReset{false};
		std::thread Server([&] {
			tcp::socket Socket(Ioc);
			Acceptor.accept(Socket);
			boost::beast::websocket::stream<tcp::socket&> Ws(Socket);
			Ws.accept();
			boost::beast::flat_buffer Buffer;
			for (int32 Read = 0; Read < 20 + Round * 7; ++Read)
			{
				Ws.read(Buffer);
				Buffer.consume(Buffer.size());
			}
			Socket.set_option(net::socket_base::linger(true, 0));
			Socket.close();
			bReset = true;
		});
		FRecorder Recorder;
		{
			TSharedRef<IWebSocket, ESPMode::ThreadSafe> Socket = FWebSocketsModule::Get().CreateWebSocket(FString::Printf(TEXT("ws://127.0.0.1:%d/"), Port));
			Recorder.Attach(*Socket);
			Socket->Connect();
			ASSERT_TRUE(PumpUntil([&] { return Recorder.Connected > 0; })) << Round;
			const std::string Piece(64 * 1024, 'x');
			EXPECT_TRUE(PumpUntil([&] {
				for (int32 I = 0; I < 8 && Socket->IsConnected(); ++I)
				{
					Socket->Send(Piece.data(), Piece.size(), true);
				}
				return Recorder.Closed > 0;
			})) << Round;
			EXPECT_FALSE(Socket->IsConnected());
		}
		Server.join();
		EXPECT_TRUE(bReset);
		EXPECT_EQ(Recorder.Closed, 1) << Round;
	}
}

TEST_F(WebSocketsTest, TextMessagesOverTheSocketsLimitCloseWith1009)
{
	struct FCase
	{
		uint64 Limit;
		uint64 Bytes;
		bool bDelivered;
	};
	const uint64 MiB = 1024 * 1024;
	// Without a limit of its own, the module's largest message (16 MiB) holds.
	const FCase Cases[] = {{8 * MiB, 1 * MiB, true}, {8 * MiB, 8 * MiB, true}, {8 * MiB, 9 * MiB, false}, {0, 17 * MiB, false}};
	for (const FCase& Case : Cases)
	{
		FRecorder Recorder;
		TSharedRef<IWebSocket, ESPMode::ThreadSafe> Socket = FWebSocketsModule::Get().CreateWebSocket(ToF(Server.Url("/")));
		Socket->SetTextMessageMemoryLimit(Case.Limit);
		Recorder.Attach(*Socket);
		Socket->Connect();
		ASSERT_TRUE(PumpUntil([&] { return Recorder.Connected > 0; }));
		Socket->Send(ToF("big:" + std::to_string(Case.Bytes)));
		ASSERT_TRUE(PumpUntil([&] { return !Recorder.Messages.empty() || Recorder.Closed > 0; }, 30.0)) << Case.Bytes;
		if (Case.bDelivered)
		{
			ASSERT_EQ(Recorder.Messages.size(), 1u) << Case.Bytes;
			EXPECT_EQ(Recorder.Messages[0].size(), Case.Bytes);
			EXPECT_TRUE(Socket->IsConnected());
			Socket->Close();
			EXPECT_TRUE(PumpUntil([&] { return Recorder.Closed > 0; }));
		}
		else
		{
			EXPECT_TRUE(Recorder.Messages.empty());
			EXPECT_EQ(Recorder.CloseCode, 1009);
			EXPECT_FALSE(Socket->IsConnected());
			EXPECT_TRUE(PumpUntil([&] { return Server.LastCloseCodeReceived() == 1009; }));
		}
	}
}

// A socket with a reader of oversized text: a text message over its limit (its own, or the
// module's largest message) goes to the reader in pieces on the network thread, all of it once and
// in order, the last piece marked; the connection stays open and the next message arrives as
// usual. A reader that refuses the message closes the connection with 1009, as without one.
TEST_F(WebSocketsTest, AReaderTakesOversizedTextInPiecesOrRefusesItWith1009)
{
	struct FCase
	{
		uint64 Limit;
		uint64 Bytes;
		bool bRefuse;
	};
	const uint64 MiB = 1024 * 1024;
	const FCase Cases[] = {{1 * MiB, 3 * MiB, false}, {0, 17 * MiB, false}, {1 * MiB, 3 * MiB, true}};
	for (const FCase& Case : Cases)
	{
		FRecorder Recorder;
		TSharedRef<IWebSocket, ESPMode::ThreadSafe> Socket = FWebSocketsModule::Get().CreateWebSocket(ToF(Server.Url("/")));
		Socket->SetTextMessageMemoryLimit(Case.Limit);
		std::mutex Mutex;
		uint64 Read = 0;
		int32 Pieces = 0;
		int32 Lasts = 0;
		bool bLastEndsIt = false;
		bool bOnlyXs = true;
		bool bReadOnGameThread = false;
		Socket->SetOversizedTextReader([&](const char* Utf8, SIZE_T Size, bool bLast) {
			std::lock_guard<std::mutex> Lock(Mutex);
			bReadOnGameThread |= IsInGameThread();
			bOnlyXs &= std::string_view(Utf8, Size).find_first_not_of('x') == std::string_view::npos;
			Read += Size;
			++Pieces;
			Lasts += bLast ? 1 : 0;
			bLastEndsIt = bLastEndsIt || (bLast && Read == Case.Bytes);
			return !Case.bRefuse;
		});
		Recorder.Attach(*Socket);
		Socket->Connect();
		ASSERT_TRUE(PumpUntil([&] { return Recorder.Connected > 0; }));
		Socket->Send(ToF("big:" + std::to_string(Case.Bytes)));
		Socket->Send(TEXT("after"));
		ASSERT_TRUE(PumpUntil([&] { return !Recorder.Messages.empty() || Recorder.Closed > 0; }, 30.0)) << Case.Bytes;
		std::lock_guard<std::mutex> Lock(Mutex);
		EXPECT_FALSE(bReadOnGameThread);
		if (Case.bRefuse)
		{
			EXPECT_EQ(Pieces, 1);
			EXPECT_TRUE(Recorder.Messages.empty());
			EXPECT_EQ(Recorder.CloseCode, 1009);
			continue;
		}
		EXPECT_EQ(Read, Case.Bytes);
		EXPECT_GT(Pieces, 1);
		EXPECT_EQ(Lasts, 1);
		EXPECT_TRUE(bLastEndsIt);
		EXPECT_TRUE(bOnlyXs);
		EXPECT_EQ(Recorder.Messages, std::vector<std::string>{"after"});
		EXPECT_TRUE(Socket->IsConnected());
		Socket->Close();
		EXPECT_TRUE(PumpUntil([&] { return Recorder.Closed > 0; }));
	}
}

TEST_F(WebSocketsTest, ALimitSetWhileConnectedHoldsForTheNextMessage)
{
	FRecorder Recorder;
	TSharedRef<IWebSocket, ESPMode::ThreadSafe> Socket = ConnectToServer(Recorder);
	Socket->Send(TEXT("big:2000"));
	ASSERT_TRUE(PumpUntil([&] { return Recorder.Messages.size() == 1; }));
	Socket->SetTextMessageMemoryLimit(1000);
	Socket->Send(TEXT("big:2000"));
	ASSERT_TRUE(PumpUntil([&] { return Recorder.Closed > 0; }));
	EXPECT_EQ(Recorder.Messages.size(), 1u);
	EXPECT_EQ(Recorder.CloseCode, 1009);
	// Binary messages are not text: the limit leaves them alone.
	FRecorder Binary;
	TSharedRef<IWebSocket, ESPMode::ThreadSafe> Other = ConnectToServer(Binary);
	Other->SetTextMessageMemoryLimit(10);
	const std::string Bytes(100, 'b');
	Other->Send(Bytes.data(), Bytes.size(), true);
	ASSERT_TRUE(PumpUntil([&] { return !Binary.BinaryPieces.empty() && Binary.BinaryPieces.back().second; }));
	EXPECT_EQ(Binary.Closed, 0);
}

// A socket that keeps open past oversized text: a server sends a text message over the module's
// limit, two small ones and then a binary message over it. The big text is dropped as it arrives
// (its size and two ends reported), the filter drops one small message before anything of it is
// queued for the game thread, the other arrives whole, and the binary message still closes with 1009.
TEST_F(WebSocketsTest, OversizedTextIsDroppedWithTheConnectionKeptAndFilteredTextIsNeverQueued)
{
	namespace net = boost::asio;
	using tcp = net::ip::tcp;
	const size_t Over = size_t(FWebSocketsModule::Get().GetMaxMessageSize()) + 1024;
	net::io_context Ioc;
	tcp::acceptor Acceptor(Ioc, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0));
	const uint16 Port = Acceptor.local_endpoint().port();
	std::atomic<int> CloseCodeSeen{0};
	std::thread Server([&] {
		tcp::socket Socket(Ioc);
		Acceptor.accept(Socket);
		boost::beast::websocket::stream<tcp::socket&> Ws(Socket);
		Ws.accept();
		const std::string Big = "start" + std::string(Over, 'a') + "end";
		boost::beast::error_code Ec;
		Ws.text(true);
		for (const std::string& Text : {Big, std::string("drop:me"), std::string("keep:me")})
		{
			Ws.write(net::buffer(Text), Ec);
		}
		Ws.binary(true);
		Ws.write(net::buffer(std::string(Over, 'b')), Ec);
		boost::beast::flat_buffer Buffer;
		Ws.read(Buffer, Ec);
		CloseCodeSeen = int(Ws.reason().code);
	});
	FRecorder Recorder;
	std::vector<std::tuple<uint64, std::string, std::string>> Dropped;
	TSharedRef<IWebSocket, ESPMode::ThreadSafe> Socket = FWebSocketsModule::Get().CreateWebSocket(FString::Printf(TEXT("ws://127.0.0.1:%d/"), Port));
	Socket->SetKeepOpenOnOversizedText(true);
	Socket->SetTextMessageFilter([](const char* Data, SIZE_T Size) { return std::string_view(Data, Size).rfind("drop:", 0) != 0; });
	Recorder.Attach(*Socket);
	Socket->OnTextMessageDropped().AddLambda([&](uint64 Size, const FString& Start, const FString& End) {
		Dropped.emplace_back(Size, ToStd(Start), ToStd(End));
		EXPECT_TRUE(Recorder.Messages.empty()) << "in order";
	});
	const int64 QueuedBefore = FWebSocketsModule::GetTextBytesQueued();
	Socket->Connect();
	EXPECT_TRUE(PumpUntil([&] { return Recorder.Closed > 0; }, 60.0));
	Server.join();

	ASSERT_EQ(Dropped.size(), 1u);
	EXPECT_EQ(std::get<0>(Dropped[0]), Over + 8);
	EXPECT_EQ(std::get<1>(Dropped[0]), "start" + std::string(IWebSocket::MaxDroppedEnds - 5, 'a'));
	EXPECT_EQ(std::get<2>(Dropped[0]), std::string(IWebSocket::MaxDroppedEnds - 3, 'a') + "end");
	EXPECT_EQ(Recorder.Messages, std::vector<std::string>{"keep:me"});
	for (const auto& [Piece, Remaining] : Recorder.RawPieces)
	{
		ASSERT_EQ(Piece.find_first_not_of('b'), std::string::npos) << "filtered text comes whole, never in pieces";
	}
	EXPECT_EQ(FWebSocketsModule::GetTextBytesQueued() - QueuedBefore, 7) << "only what passed was queued";
	EXPECT_EQ(Recorder.CloseCode, 1009);
	EXPECT_EQ(CloseCodeSeen.load(), 1009);
}

namespace
{
	// The network thread, held by a socket's filter until the process ends (below).
	std::atomic<bool> GNetworkHeld{false};
	std::atomic<bool> GNetworkReleased{false};
	std::atomic<bool> GNetworkWentOn{false};

	void ReleaseTheNetworkThread()
	{
		// Relaxed: the network thread goes on without learning of anything this thread did before.
		GNetworkReleased.store(true, std::memory_order_relaxed);
		VornicTests::WaitWithoutRunning([] { return GNetworkWentOn.load(); });
	}

	// In a process of its own: TLS sockets are refused while the game thread does not run, so each
	// still holds its session; the network thread is held, the sockets are dropped (their sessions
	// now end only on that thread), and the process ends. Its end lets the network thread go, after
	// every clean-up registered since the TLS sockets were made.
	void EndTlsSessionsAsTheProcessEnds(const std::string& EchoUrl)
	{
		TSharedRef<IWebSocket, ESPMode::ThreadSafe> Holder = FWebSocketsModule::Get().CreateWebSocket(ToF(EchoUrl));
		Holder->SetTextMessageFilter([](const char*, SIZE_T) {
			if (GNetworkHeld.exchange(true))
			{
				GNetworkWentOn = true;
				return true;
			}
			VornicTests::WaitWithoutRunning([] { return GNetworkReleased.load(std::memory_order_relaxed); });
			return true;
		});
		bool bOpen = false;
		Holder->OnConnected().AddLambda([&bOpen] { bOpen = true; });
		Holder->Connect();
		PumpUntil([&bOpen] { return bOpen; });
		std::atexit(&ReleaseTheNetworkThread);

		const std::string Url = "wss://127.0.0.1:" + std::to_string(ClosedLocalPort()) + "/";
		std::vector<TSharedPtr<IWebSocket, ESPMode::ThreadSafe>> Sockets;
		const int32 Queued = FGameThreadQueue::Num();
		for (int32 I = 0; I < 8; ++I)
		{
			Sockets.push_back(FWebSocketsModule::Get().CreateWebSocket(ToF(Url)));
			Sockets.back()->Connect();
		}
		VornicTests::WaitWithoutRunning([Queued] { return FGameThreadQueue::Num() >= Queued + 8; });
		Holder->Send(FString(TEXT("hold")));
		VornicTests::WaitWithoutRunning([] { return GNetworkHeld.load(); });
		Sockets.clear();
		Holder->Send(FString(TEXT("after")));
		std::exit(0);
	}
}

// TLS sessions that end on the network thread as the process ends: the TLS library's own clean-up
// at the end of the process comes after the network thread has stopped and every session and TLS
// context is gone, so nothing frees a session's TLS state beside that clean-up. (The thread
// checker reports the session's context, freed on the network thread, against the clean-up.)
TEST_F(WebSocketsTest, TlsSessionsEndingAsTheProcessEndsEndBeforeTheTlsLibrary)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(EndTlsSessionsAsTheProcessEnds(Server.Url("/")), ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("ThreadSanitizer")));
}
