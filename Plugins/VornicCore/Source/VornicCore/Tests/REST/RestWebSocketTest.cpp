// The WebSocket client against the stand-in service's /ws endpoint.
#include "RestTestUtil.h"
#include "RefusingPort.h"

#include "Rest/VornicWebSocket.h"

using namespace RestTest;

namespace
{
	struct FSocketEvents
	{
		std::vector<std::pair<bool, std::string>> Connections;
		std::vector<std::string> Messages;
		std::vector<std::string> Sent;
		std::vector<std::string> Raw;
		std::vector<std::string> Urls;
		bool bFlagsSeen = true;
	};

	void Bind(FVornicWebSocket& Socket, FSocketEvents& Events)
	{
		Socket.ConnectionDelegate.BindLambda([&Events](bool bConnected, const FString& Error) { Events.Connections.emplace_back(bConnected, ToStd(Error)); });
		Socket.MessageDelegate.BindLambda([&Events](const FString& Message, const FString& Url, bool bFlag) {
			Events.Messages.push_back(ToStd(Message));
			Events.Urls.push_back(ToStd(Url));
			Events.bFlagsSeen &= bFlag;
		});
		Socket.MessageSentDelegate.BindLambda([&Events](const FString& Message, const FString&, bool) { Events.Sent.push_back(ToStd(Message)); });
		Socket.RawMessageDelegate.BindLambda([&Events](const TArray<uint8>& Bytes, const FString&, bool bFlag) {
			Events.Raw.emplace_back(reinterpret_cast<const char*>(Bytes.GetData()), size_t(Bytes.Num()));
			Events.bFlagsSeen &= bFlag;
		});
	}

	using RestWebSocket = FRestTest;
}

TEST_F(RestWebSocket, ConnectRoundTripFragmentsAndClose)
{
	FVornicWebSocket Socket;
	FSocketEvents Events;
	Socket.ConnectSocket(); // nothing to connect yet
	Socket.CreateSocket(ToF(Service.WebSocketUrl()), true);
	Bind(Socket, Events);
	Socket.SendMessage(TEXT("lost")); // not connected: dropped
	Socket.ConnectSocket();
	ASSERT_TRUE(PumpUntil([&] { return !Events.Connections.empty(); }));
	EXPECT_EQ(Events.Connections[0], std::make_pair(true, std::string()));
	EXPECT_EQ(Service.LastSubprotocol(), "ws");

	Socket.SendMessage(FString()); // empty: never sent
	Socket.SendMessage(TEXT("hello"));
	ASSERT_TRUE(PumpUntil([&] { return !Events.Messages.empty(); }));
	EXPECT_EQ(Events.Messages[0], "hello");
	EXPECT_EQ(Events.Urls[0], Service.WebSocketUrl());
	EXPECT_TRUE(PumpUntil([&] { return !Events.Sent.empty(); }));
	EXPECT_EQ(Events.Sent, std::vector<std::string>{"hello"});

	Events.Raw.clear();
	Socket.SendMessage(TEXT("fragment:ab|cde|f"));
	ASSERT_TRUE(PumpUntil([&] { return Events.Messages.size() >= 2; }));
	EXPECT_EQ(Events.Messages[1], "abcdef");
	// Fragments reach the raw listener one by one, never joined.
	std::string Joined;
	for (const std::string& Piece : Events.Raw)
	{
		Joined += Piece;
	}
	EXPECT_EQ(Joined, "abcdef");
	EXPECT_GE(Events.Raw.size(), 3u);
	EXPECT_TRUE(Events.bFlagsSeen);

	Socket.CloseConnection();
	EXPECT_TRUE(Socket.GetUrl().IsEmpty());
	ASSERT_TRUE(PumpUntil([&] { return Service.LastCloseCode() == 1000; }));
	Socket.CloseConnection(); // not connected: nothing changes
}

TEST_F(RestWebSocket, RefusedConnectionReportsTheError)
{
	const VornicTest::FRefusingPort Closed;
	const uint16_t ClosedPort = Closed.Port;
	ASSERT_NE(ClosedPort, 0);
	FVornicWebSocket Socket;
	FSocketEvents Events;
	Socket.CreateSocket(ToF("ws://127.0.0.1:" + std::to_string(ClosedPort) + "/ws"), false);
	Bind(Socket, Events);
	Socket.ConnectSocket();
	ASSERT_TRUE(PumpUntil([&] { return !Events.Connections.empty(); }));
	EXPECT_FALSE(Events.Connections[0].first);
	EXPECT_FALSE(Events.Connections[0].second.empty());
	EXPECT_FALSE(Socket.GetUrl().IsEmpty());
}

TEST_F(RestWebSocket, DestroyedClientReceivesNothing)
{
	FSocketEvents Events;
	{
		FVornicWebSocket Socket;
		Socket.CreateSocket(ToF(Service.WebSocketUrl()), false);
		Bind(Socket, Events);
		Socket.ConnectSocket();
		ASSERT_TRUE(PumpUntil([&] { return !Events.Connections.empty(); }));
		Socket.SendMessage(TEXT("late"));
	}
	PumpFor(0.3);
	EXPECT_TRUE(Events.Messages.empty());
}
