/*
 * Exercises the socket module against the real loopback interface: address parsing, blocking and
 * non-blocking transfer, connection errors, host queries and the listener class. The helpers at
 * the top wrap each raw socket in an owning pointer, open a listener on a port picked by the
 * system and connect a client to it. The socket tests read that port back from the listener, so no
 * fixed port number is needed. Waits on the network have a time limit, so a missing event ends in
 * a failed check instead of a hang there.
 */
#include "Common/TcpListener.h"
#include "Common/TcpSocketBuilder.h"
#include "Interfaces/IPv4/IPv4Address.h"
#include "Interfaces/IPv4/IPv4Endpoint.h"
#include "IPAddress.h"
#include "Misc/OutputDevice.h"
#include "SocketSubsystem.h"
#include "Sockets.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>

namespace
{
	ISocketSubsystem& Subsystem() { return *ISocketSubsystem::Get(PLATFORM_SOCKETSUBSYSTEM); }

	// Sockets go back through the subsystem that made them, not through delete. unique_ptr skips
	// the deleter for null, so a failed creation can be wrapped directly.
	struct FSocketDeleter
	{
		void operator()(FSocket* S) const { Subsystem().DestroySocket(S); }
	};
	using FSocketPtr = std::unique_ptr<FSocket, FSocketDeleter>;

	// A listening socket on 127.0.0.1 with a free port.
	FSocketPtr MakeListener(bool bBlocking = true)
	{
		// Port 0 asks the system for a free port; callers get the real one from GetPortNo.
		FTcpSocketBuilder Builder = FTcpSocketBuilder(TEXT("test listener")).AsReusable().BoundToEndpoint(FIPv4Endpoint(FIPv4Address::InternalLoopback, 0)).Listening(4);
		// The blocking mode is set last, on the named builder, and Build runs on the copy that
		// call returns.
		return FSocketPtr(bBlocking ? Builder.AsBlocking().Build() : Builder.AsNonBlocking().Build());
	}

	FSocketPtr ConnectTo(int32 Port)
	{
		FSocketPtr Client(Subsystem().CreateSocket(NAME_Stream, TEXT("test client")));
		TSharedRef<FInternetAddr> Addr = Subsystem().CreateInternetAddr();
		Addr->SetLoopbackAddress();
		Addr->SetPort(Port);
		if (!Client || !Client->Connect(*Addr))
		{
			return nullptr;
		}
		return Client;
	}
}

TEST(InternetAddr, ParsesPrintsAndCompares)
{
	TSharedRef<FInternetAddr> Addr = Subsystem().CreateInternetAddr();
	bool bValid = false;
	Addr->SetIp(TEXT("192.168.1.20:8080"), bValid);
	ASSERT_TRUE(bValid);
	EXPECT_EQ(Addr->GetPort(), 8080);
	uint32 Ip = 0;
	Addr->GetIp(Ip);
	// Host byte order: 192 is C0, 168 is A8, 1 is 01 and 20 is 14.
	EXPECT_EQ(Ip, 0xC0A80114u);
	EXPECT_EQ(Addr->ToString(true), FString(TEXT("192.168.1.20:8080")));
	EXPECT_EQ(Addr->ToString(false), FString(TEXT("192.168.1.20")));

	TSharedRef<FInternetAddr> Copy = Addr->Clone();
	EXPECT_TRUE(*Copy == *Addr);
	// Changing the clone must leave the source alone, and the port counts in the comparison.
	Copy->SetPort(1);
	EXPECT_TRUE(*Copy != *Addr);

	Addr->SetLoopbackAddress();
	EXPECT_EQ(Addr->ToString(false), FString(TEXT("127.0.0.1")));
	Addr->SetAnyAddress();
	EXPECT_FALSE(Addr->IsValid());

	// Empty text, too few parts, a byte above 255, a port above 65535, letters, a colon without a
	// port and a leading space must all be refused.
	for (const TCHAR* Bad : {TEXT(""), TEXT("1.2.3"), TEXT("1.2.3.256"), TEXT("1.2.3.4:70000"), TEXT("a.b.c.d"), TEXT("1.2.3.4:"), TEXT(" 1.2.3.4")})
	{
		Addr->SetIp(Bad, bValid);
		EXPECT_FALSE(bValid) << FTCHARToUTF8(Bad).Get();
	}
}

TEST(IPv4Endpoint, ParseTable)
{
	struct FCase
	{
		const TCHAR* Text;
		bool bOk;
		FIPv4Address Address;
		uint16 Port;
	};
	// Covers the port limits from both sides: 65535 parses while 65536 and -1 do not. An address
	// without a port gets port 0, and host names are not resolved here.
	const FCase Cases[] = {
		{TEXT("127.0.0.1:7777"), true, FIPv4Address(127, 0, 0, 1), 7777},
		{TEXT("10.0.0.255"), true, FIPv4Address(10, 0, 0, 255), 0},
		{TEXT("0.0.0.0:65535"), true, FIPv4Address(0, 0, 0, 0), 65535},
		{TEXT("127.0.0.1:65536"), false, {}, 0},
		{TEXT("127.0.0.1:-1"), false, {}, 0},
		{TEXT("127.0.0:80"), false, {}, 0},
		{TEXT("localhost:80"), false, {}, 0},
		{TEXT("1.2.3.4.5"), false, {}, 0},
	};
	for (const FCase& Case : Cases)
	{
		FIPv4Endpoint Endpoint;
		EXPECT_EQ(FIPv4Endpoint::Parse(Case.Text, Endpoint), Case.bOk) << FTCHARToUTF8(Case.Text).Get();
		// The endpoint's contents are checked only after a successful parse.
		if (Case.bOk)
		{
			EXPECT_EQ(Endpoint.Address, Case.Address);
			EXPECT_EQ(Endpoint.Port, Case.Port);
		}
	}
	FIPv4Endpoint Endpoint(FIPv4Address(127, 0, 0, 1), 80);
	EXPECT_EQ(Endpoint.ToString(), FString(TEXT("127.0.0.1:80")));
	// Converting to FInternetAddr and back must keep both the address and the port.
	EXPECT_EQ(FIPv4Endpoint(Endpoint.ToInternetAddr()), Endpoint);
	EXPECT_TRUE(FIPv4Address::InternalLoopback.IsLoopbackAddress());
}

TEST(Sockets, ListenAcceptAndExchangeBlocking)
{
	FSocketPtr Listener = MakeListener();
	ASSERT_TRUE(Listener);
	const int32 Port = Listener->GetPortNo();
	ASSERT_GT(Port, 0);

	TSharedRef<FInternetAddr> Bound = Subsystem().CreateInternetAddr();
	Listener->GetAddress(*Bound);
	EXPECT_EQ(Bound->ToString(false), FString(TEXT("127.0.0.1")));

	FSocketPtr Client = ConnectTo(Port);
	ASSERT_TRUE(Client);
	// A listening socket becomes readable when a connection is waiting, so Accept will find one.
	ASSERT_TRUE(Listener->Wait(ESocketWaitConditions::WaitForRead, FTimespan::FromSeconds(5)));
	bool bPending = false;
	ASSERT_TRUE(Listener->HasPendingConnection(bPending));
	EXPECT_TRUE(bPending);
	TSharedRef<FInternetAddr> Peer = Subsystem().CreateInternetAddr();
	FSocketPtr Server(Listener->Accept(*Peer, TEXT("accepted")));
	ASSERT_TRUE(Server);
	// The peer of the accepted socket is the client, so its port is the client's local port.
	EXPECT_EQ(Peer->GetPort(), Client->GetPortNo());
	EXPECT_EQ(Client->GetConnectionState(), SCS_Connected);

	const char Message[] = "hello over tcp";
	int32 Sent = 0;
	// sizeof counts the terminating zero, so 15 bytes travel for 14 characters and the receiver
	// can compare its buffer as a C string.
	ASSERT_TRUE(Client->Send(reinterpret_cast<const uint8*>(Message), int32(sizeof(Message)), Sent));
	EXPECT_EQ(Sent, int32(sizeof(Message)));

	ASSERT_TRUE(Server->Wait(ESocketWaitConditions::WaitForRead, FTimespan::FromSeconds(5)));
	uint32 PendingSize = 0;
	EXPECT_TRUE(Server->HasPendingData(PendingSize));
	EXPECT_EQ(PendingSize, uint32(sizeof(Message)));
	uint8 Buffer[64] = {};
	int32 Read = 0;
	ASSERT_TRUE(Server->Recv(Buffer, int32(sizeof(Buffer)), Read, ESocketReceiveFlags::None));
	EXPECT_EQ(Read, int32(sizeof(Message)));
	EXPECT_STREQ(reinterpret_cast<const char*>(Buffer), Message);

	// Peer shutdown: the other side reads end of stream (false, 0 bytes).
	ASSERT_TRUE(Client->Shutdown(ESocketShutdownMode::Write));
	// End of stream also makes a socket readable, so this wait succeeds with no data queued.
	ASSERT_TRUE(Server->Wait(ESocketWaitConditions::WaitForRead, FTimespan::FromSeconds(5)));
	EXPECT_FALSE(Server->Recv(Buffer, int32(sizeof(Buffer)), Read));
	EXPECT_EQ(Read, 0);
}

TEST(Sockets, NonBlockingReceiveAndWaitTimeout)
{
	FSocketPtr Listener = MakeListener(false);
	ASSERT_TRUE(Listener);
	// Nothing is waiting: a non-blocking accept returns at once.
	EXPECT_EQ(Listener->Accept(TEXT("none")), nullptr);
	// Must be read before another socket call on this thread replaces the error.
	EXPECT_EQ(Subsystem().GetLastErrorCode(), SE_EWOULDBLOCK);

	FSocketPtr Client = ConnectTo(Listener->GetPortNo());
	ASSERT_TRUE(Client);
	ASSERT_TRUE(Listener->Wait(ESocketWaitConditions::WaitForRead, FTimespan::FromSeconds(5)));
	FSocketPtr Server(Listener->Accept(TEXT("accepted")));
	ASSERT_TRUE(Server);
	// On Linux an accepted socket does not inherit non-blocking mode from its listener, so it is
	// set here.
	ASSERT_TRUE(Server->SetNonBlocking(true));

	uint8 Buffer[16];
	// Starts at -1 so that the 0 checked below can only come from Recv; Pending starts at 1 for
	// the same reason.
	int32 Read = -1;
	EXPECT_FALSE(Server->Recv(Buffer, int32(sizeof(Buffer)), Read));
	EXPECT_EQ(Read, 0);
	EXPECT_EQ(Subsystem().GetLastErrorCode(), SE_EWOULDBLOCK);
	uint32 Pending = 1;
	EXPECT_FALSE(Server->HasPendingData(Pending));
	EXPECT_EQ(Pending, 0u);
	// Nothing has been sent, so the read wait runs out its 20 ms, while the empty send buffer
	// makes the socket writable at once.
	EXPECT_FALSE(Server->Wait(ESocketWaitConditions::WaitForRead, FTimespan::FromMilliseconds(20)));
	EXPECT_TRUE(Server->Wait(ESocketWaitConditions::WaitForWrite, FTimespan::FromSeconds(1)));

	// Peek leaves the data in place.
	int32 Sent = 0;
	ASSERT_TRUE(Client->Send(reinterpret_cast<const uint8*>("abc"), 3, Sent));
	ASSERT_TRUE(Server->Wait(ESocketWaitConditions::WaitForRead, FTimespan::FromSeconds(5)));
	ASSERT_TRUE(Server->Recv(Buffer, 3, Read, ESocketReceiveFlags::Peek));
	EXPECT_EQ(Read, 3);
	// Offers the whole 16-byte buffer and still gets 3 bytes: the peek neither removed nor doubled
	// them.
	ASSERT_TRUE(Server->Recv(Buffer, int32(sizeof(Buffer)), Read));
	EXPECT_EQ(Read, 3);
	EXPECT_EQ(std::memcmp(Buffer, "abc", 3), 0);
}

TEST(Sockets, ConnectToClosedPortIsRefused)
{
	int32 Port = 0;
	{
		// The inner scope destroys the listener at its end, leaving a port number that was just in
		// use but has no listener.
		FSocketPtr Listener = MakeListener();
		ASSERT_TRUE(Listener);
		Port = Listener->GetPortNo();
	}
	FSocketPtr Client(Subsystem().CreateSocket(NAME_Stream, TEXT("refused")));
	TSharedRef<FInternetAddr> Addr = Subsystem().CreateInternetAddr();
	Addr->SetLoopbackAddress();
	Addr->SetPort(Port);
	EXPECT_FALSE(Client->Connect(*Addr));
	EXPECT_EQ(Subsystem().GetLastErrorCode(), SE_ECONNREFUSED);
}

TEST(Sockets, BindingATakenPortFailsUnlessFree)
{
	FSocketPtr First = MakeListener();
	ASSERT_TRUE(First);
	// Leaves out AsReusable and asks for the port First is listening on, so the bind step fails
	// and Build returns null.
	FSocketPtr Second(FTcpSocketBuilder(TEXT("second")).BoundToEndpoint(FIPv4Endpoint(FIPv4Address::InternalLoopback, uint16(First->GetPortNo()))).Listening(1).Build());
	EXPECT_EQ(Second, nullptr);
	// Build has already destroyed the partial socket by now, so that cleanup has to leave the bind
	// error readable.
	EXPECT_EQ(Subsystem().GetLastErrorCode(), SE_EADDRINUSE);
}

TEST(Sockets, HostAddresses)
{
	TArray<TSharedPtr<FInternetAddr>> Addresses;
	ASSERT_TRUE(Subsystem().GetLocalAdapterAddresses(Addresses));
	bool bHasLoopback = false;
	for (const TSharedPtr<FInternetAddr>& Addr : Addresses)
	{
		bHasLoopback |= Addr->ToString(false) == FString(TEXT("127.0.0.1"));
	}
	EXPECT_TRUE(bHasLoopback);

	// GetLocalHostAddr needs an output device; this one drops whatever is logged.
	class FNullDevice : public FOutputDevice
	{
	public:
		void Serialize(const TCHAR*, ELogVerbosity::Type, const FName&) override {}
	} Null;
	bool bCanBindAll = false;
	TSharedRef<FInternetAddr> Local = Subsystem().GetLocalHostAddr(Null, bCanBindAll);
	EXPECT_TRUE(Local->IsValid());
	FString HostName;
	EXPECT_TRUE(Subsystem().GetHostName(HostName));
	EXPECT_FALSE(HostName.IsEmpty());

	TSharedRef<FInternetAddr> Resolved = Subsystem().CreateInternetAddr();
	EXPECT_EQ(Subsystem().GetHostByName("localhost", *Resolved), SE_NO_ERROR);
	EXPECT_EQ(Subsystem().GetAddressFromString(TEXT("not an address")), nullptr);
}

TEST(TcpListener, HandsAcceptedConnectionsToTheDelegate)
{
	FTcpListener Listener(FIPv4Endpoint(FIPv4Address::InternalLoopback, 0));
	ASSERT_TRUE(Listener.IsActive());
	ASSERT_GT(Listener.GetLocalEndpoint().Port, 0);

	std::mutex Mutex;
	std::condition_variable Cv;
	int32 Accepted = 0;
	FIPv4Endpoint Remote;
	// The lambda uses the test's locals by reference. It updates them under Mutex, so the waiting
	// test sees the count and the endpoint together.
	Listener.OnConnectionAccepted().BindLambda([&](FSocket*, const FIPv4Endpoint& Ep) {
		std::lock_guard<std::mutex> Lock(Mutex);
		++Accepted;
		Remote = Ep;
		Cv.notify_all();
		return false;
	});
	FSocketPtr Client = ConnectTo(Listener.GetLocalEndpoint().Port);
	ASSERT_TRUE(Client);
	std::unique_lock<std::mutex> Lock(Mutex);
	// The predicate is tested before sleeping as well as after each wake-up, so a connection
	// accepted before this line is not missed.
	ASSERT_TRUE(Cv.wait_for(Lock, std::chrono::seconds(5), [&] { return Accepted == 1; }));
	EXPECT_EQ(Remote.Address, FIPv4Address::InternalLoopback);
	EXPECT_EQ(Remote.Port, uint16(Client->GetPortNo()));
	// Released before Stop, so a callback waiting for Mutex could still finish while the listener
	// stops.
	Lock.unlock();
	Listener.Stop();
	EXPECT_FALSE(Listener.IsActive());
}
