// Peers that do what no engine peer does, against the TCP driver on 127.0.0.1: raw sockets that send
// a server oversized logins, calls by unknown names, nothing at all or messages that never end, a
// member that stops reading, and a server that asks a joining client to build what it must not.
#include "CoreMinimal.h"
#include "Camera/PlayerCameraManager.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "GameFramework/GameSession.h"
#include "GameFramework/HUD.h"
#include "GameFramework/PlayerController.h"
#include "HAL/PlatformTime.h"
#include "IpNetDriver.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/LimitSetting.h"
#include "NetTestMaps.h"
#include "NetTestTypes.h"
#include "NetWireMessages.h"
#include "RawPeer.h"
#include "ServerChild.h"
#include "Tests/NetTestSession.h"
#include "Tests/ScopedSetting.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <chrono>
#include <iterator>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

using namespace NetRawPeer;
using UE::Net::Private::FNetReader;
using UE::Net::Private::FNetWriter;

namespace
{
	// Pumps the session and the raw peers until Condition holds, for at most ten seconds of real
	// time. The engine clock moves a millisecond a round, so waiting for the sockets does not run
	// the driver's own time limits out; tests that want them pass jump the clock.
	bool PumpUntil(FNetTestSession& Session, const TArray<FRawPeer*>& Peers, TFunctionRef<bool()> Condition)
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		for (;;)
		{
			Session.Tick(0.001f);
			for (FRawPeer* Peer : Peers)
			{
				Peer->Pump();
			}
			if (Condition())
			{
				return true;
			}
			if (std::chrono::steady_clock::now() > Deadline)
			{
				return false;
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
	}

	EWire KindOfAnswer(const TArray<uint8>* Answer)
	{
		return Answer != nullptr ? KindOf(*Answer) : EWire(0);
	}

	// The failure kind a Failure frame carries, and its text.
	ENetworkFailure::Type FailureKindOf(const TArray<uint8>& Frame)
	{
		FNetReader Reader(Frame);
		Reader.ReadU8();
		return static_cast<ENetworkFailure::Type>(Reader.ReadU8());
	}
	FString FailureTextOf(const TArray<uint8>& Frame)
	{
		FNetReader Reader(Frame);
		Reader.ReadU8();
		Reader.ReadU8();
		return Reader.ReadString();
	}

	// Counts the log lines that contain a text.
	struct FLogCount : public FOutputDevice
	{
		explicit FLogCount(const TCHAR* InText) : Text(InText) { GLog->AddOutputDevice(this); }
		~FLogCount() override { GLog->RemoveOutputDevice(this); }
		void Serialize(const TCHAR* Message, ELogVerbosity::Type, const FName&) override
		{
			if (FString(Message).Contains(Text))
			{
				++Count;
			}
		}
		FString Text;
		int32 Count = 0;
	};

	// The section of the drivers' limit named Key ([/Script/Net.GameNetDriver] or [/Script/Net.IpNetDriver]).
	FString DriverSectionOf(const TCHAR* Key)
	{
		FString Section;
		FLimitSettings::ForEach([&](const FLimitSettingInfo& Info) {
			const FString Named(Info.Section);
			if (FCString::Strcmp(Info.Key, Key) == 0 && Named.StartsWith(TEXT("/Script/Net.")))
			{
				Section = Named;
			}
		});
		return Section;
	}

	// A TCP server of the test map on 127.0.0.1 whose driver takes the given settings of the
	// engine's ini; the settings are as they were again when the test ends.
	class NetHostilePeerTest : public testing::Test
	{
	protected:
		// Fails fatally on a setting no driver has, or a server that did not start: call it inside
		// ASSERT_NO_FATAL_FAILURE, so that the test stops there.
		void StartServer(std::initializer_list<std::pair<const TCHAR*, const TCHAR*>> Settings = {}, int32 NumClients = 0)
		{
			for (const auto& [Key, Value] : Settings)
			{
				const FString Section = DriverSectionOf(Key);
				ASSERT_FALSE(Section.IsEmpty()) << TCHAR_TO_UTF8(Key);
				SetSettings.Add(MakeUnique<VornicTests::FScopedSetting>(*Section, Key, Value));
			}
			Session = MakeUnique<FNetTestSession>(TcpServerOptions(NumClients));
			Driver = Cast<UIpNetDriver>(Session->GetServerNetDriver());
			ASSERT_NE(Driver, nullptr);
			Port = Driver->GetListenPort();
		}

		void TearDown() override
		{
			Peers.clear();
			Session.Reset();
			SetSettings.Reset();
		}

		FRawPeer& Connect(const char* From = "127.0.0.1")
		{
			Peers.push_back(std::make_unique<FRawPeer>());
			EXPECT_TRUE(Peers.back()->Connect(Port, From));
			return *Peers.back();
		}
		// Connects and waits until the server holds the connection (so that arrivals keep their order).
		FRawPeer& Accepted(const char* From)
		{
			const int32 Before = Driver->ClientConnections.Num();
			FRawPeer& Peer = Connect(From);
			EXPECT_TRUE(Pump([&] { return Driver->ClientConnections.Num() > Before || Peer.IsClosed(); }));
			return Peer;
		}

		// The open connections the server holds from an address.
		int32 HeldFrom(const char* From) const
		{
			const FString Group(UTF8_TO_TCHAR(From));
			return Driver->ClientConnections.FilterByPredicate([&](UNetConnection* Connection) {
				const UGameNetConnection* Game = Cast<UGameNetConnection>(Connection);
				return Game && Game->Link && Game->Link->IsOpen() && Game->Link->GetAddressGroup() == Group;
			}).Num();
		}
		// Connects from an address and waits until the server holds one more of it, or closes it.
		FRawPeer& Arrive(const char* From)
		{
			const int32 Before = HeldFrom(From);
			FRawPeer& Peer = Connect(From);
			EXPECT_TRUE(Pump([&] { return HeldFrom(From) > Before || Peer.IsClosed(); }));
			return Peer;
		}
		// Arrives and says its Hello: a player loading its map, or a connection that never joins.
		FRawPeer& Loading(const char* From)
		{
			FRawPeer& Peer = Arrive(From);
			EXPECT_EQ(KindOfAnswer(Hello(Peer, {TEXT("Name=Loading")})), EWire::Welcome) << From;
			return Peer;
		}

		bool Pump(TFunctionRef<bool()> Condition)
		{
			TArray<FRawPeer*> All;
			for (const std::unique_ptr<FRawPeer>& Peer : Peers)
			{
				All.Add(Peer.get());
			}
			return PumpUntil(*Session, All, Condition);
		}

		// Sends a Hello of this build and waits for the server's answer (a Welcome or a Failure).
		const TArray<uint8>* Hello(FRawPeer& Peer, const TArray<FString>& Options, const FString& Portal = FString())
		{
			Peer.QueueFrame(HelloMessage(FNetworkVersion::GetLocalNetworkVersion(), Options, Portal));
			Pump([&] { return Peer.FindFrame(EWire::Welcome) || Peer.FindFrame(EWire::Failure) || Peer.IsClosed(); });
			const TArray<uint8>* Welcome = Peer.FindFrame(EWire::Welcome);
			return Welcome ? Welcome : Peer.FindFrame(EWire::Failure);
		}

		// Logs in with Hello and Join and returns the identity of the player's own controller.
		uint32 Join(FRawPeer& Peer)
		{
			if (KindOfAnswer(Hello(Peer, {TEXT("Name=Raw")})) != EWire::Welcome)
			{
				return 0;
			}
			Peer.QueueFrame(JoinMessage());
			uint32 Controller = 0;
			Pump([&] {
				for (const TArray<uint8>& Frame : Peer.Frames)
				{
					if (KindOf(Frame) != EWire::ActorOpen)
					{
						continue;
					}
					FNetReader Reader(Frame);
					Reader.ReadU8();
					const uint32 Guid = Reader.ReadU32();
					Reader.ReadString();
					Reader.ReadString();
					if (Reader.ReadU8() == ROLE_AutonomousProxy)
					{
						Controller = Guid;
					}
				}
				return Controller != 0;
			});
			return Controller;
		}

		TUniquePtr<FNetTestSession> Session;
		UIpNetDriver* Driver = nullptr;
		int Port = 0;
		std::vector<std::unique_ptr<FRawPeer>> Peers;
		TArray<TUniquePtr<VornicTests::FScopedSetting>> SetSettings;
	};
}

TEST_F(NetHostilePeerTest, AHelloPastTheOptionCapsIsRefusedWithTheNetworkFailure)
{
	ASSERT_NO_FATAL_FAILURE(StartServer());
	const int32 MaxOptions = Driver->GetLimits().MaxLoginOptions;
	const int32 MaxChars = Driver->GetLimits().MaxLoginOptionChars;
	auto Many = [](int32 Count, int32 Chars) {
		TArray<FString> Options;
		Options.Init(FString::ChrN(Chars, TEXT('o')), Count);
		return Options;
	};
	struct FCase
	{
		const char* What;
		TArray<FString> Options;
		FString Portal;
		bool bWelcomed;
	};
	const FCase Cases[] = {
		{"as many options as allowed, each as long as allowed", Many(MaxOptions, MaxChars), FString::ChrN(MaxChars, TEXT('p')), true},
		{"one option too many", Many(MaxOptions + 1, 1), FString(), false},
		{"one option one character too long", Many(1, MaxChars + 1), FString(), false},
		{"a portal one character too long", Many(1, 1), FString::ChrN(MaxChars + 1, TEXT('p')), false},
		{"half a million options", Many(500000, 1), FString(), false},
		{"an ordinary login after all of them", {TEXT("Name=Ada"), TEXT("Color=Red")}, FString(), true},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		FRawPeer& Peer = Connect();
		const TArray<uint8>* Answer = Hello(Peer, Case.Options, Case.Portal);
		ASSERT_NE(Answer, nullptr);
		if (Case.bWelcomed)
		{
			EXPECT_EQ(KindOf(*Answer), EWire::Welcome);
			continue;
		}
		ASSERT_EQ(KindOf(*Answer), EWire::Failure);
		EXPECT_EQ(FailureKindOf(*Answer), ENetworkFailure::FailureReceived);
		// The refused client's connection goes.
		EXPECT_TRUE(Pump([&] { return Peer.IsClosed(); }));
	}
}

TEST_F(NetHostilePeerTest, RemoteCallsByNamesNoFunctionHasAddNoName)
{
	ASSERT_NO_FATAL_FAILURE(StartServer());
	FRawPeer& Peer = Connect();
	const uint32 Controller = Join(Peer);
	ASSERT_NE(Controller, 0u);
	// Names of letters only, so that none reads as a name with a number.
	auto NameOf = [](int32 Index) {
		FString Name = TEXT("NoSuchCall");
		for (int32 Rest = Index; Rest > 0 || Name.Len() == 10; Rest /= 26)
		{
			Name.AppendChar(TCHAR('a' + Rest % 26));
		}
		return Name;
	};
	TArray<FString> Sent;
	for (int32 Index = 0; Index < 400; ++Index)
	{
		const FString Name = NameOf(Index);
		FNetWriter Call = KindMessage(EWire::Rpc);
		if (Index % 2 == 0)
		{
			// To the caller's own controller, by its identity.
			Call.WriteU8(static_cast<uint8>(ERef::Guid));
			Call.WriteU32(Controller);
			Call.WriteString(Name);
		}
		else
		{
			// To an object of the world that does not exist, by a path of new names.
			Call.WriteU8(static_cast<uint8>(ERef::WorldPath));
			Call.WriteString(TEXT("PersistentLevel.") + Name);
			Call.WriteString(TEXT("Server_Add"));
		}
		Peer.QueueFrame(Call);
		Sent.Add(Name);
	}
	ASSERT_TRUE(Pump([&] { return Peer.Unsent() == 0; }));
	Session->TickFrames(5, 0.001f);
	for (const FString& Name : Sent)
	{
		ASSERT_EQ(FName(*Name, FNAME_Find), NAME_None) << TCHAR_TO_UTF8(*Name);
	}
	// The caller stays a member: its calls were refused, not its connection.
	EXPECT_FALSE(Peer.IsClosed());
	EXPECT_EQ(Driver->ClientConnections.Num(), 1);
}

TEST_F(NetHostilePeerTest, APeerPastItsAddressCapIsToldTheServerIsBusyOnArrivalAndOtherAddressesAreNotHeldBack)
{
	ASSERT_NO_FATAL_FAILURE(StartServer({{TEXT("MaxConnectionsPerAddress"), TEXT("2")}}));
	// 127.0.0.2 holds a member and one that has not joined, and may hold no more.
	FRawPeer& Member = Accepted("127.0.0.2");
	ASSERT_NE(Join(Member), 0u);
	FRawPeer& Waiting = Accepted("127.0.0.2");
	FLogCount Said(TEXT("as many as one address may hold"));
	FRawPeer& PastItsCap = Connect("127.0.0.2");
	ASSERT_TRUE(Pump([&] { return PastItsCap.IsClosed(); }));
	ASSERT_EQ(PastItsCap.Frames.Num(), 1);
	FString Proof;
	EXPECT_TRUE(IsBusyAnswer(PastItsCap.Frames[0], Proof));
	EXPECT_EQ(Said.Count, 1);
	EXPECT_EQ(KindOfAnswer(Hello(Connect("127.0.0.3"), {})), EWire::Welcome);
	EXPECT_FALSE(Member.IsClosed());
	EXPECT_FALSE(Waiting.IsClosed());
}

TEST_F(NetHostilePeerTest, SilentSocketsHoldNoPlaceAndAtAFullDoorTheFirstGivesWayOnceSilentForAQuarterOfTheGrace)
{
	ASSERT_NO_FATAL_FAILURE(StartServer({{TEXT("MaxConnections"), TEXT("1")}, {TEXT("MaxDoorConnections"), TEXT("2")}, {TEXT("HelloGraceSeconds"), TEXT("1")}}));
	// Two sockets that say nothing fill the door; the one place stays free for whoever speaks.
	FRawPeer& First = Arrive("127.0.0.2");
	FRawPeer& Second = Arrive("127.0.0.3");
	ASSERT_FALSE(First.IsClosed());
	ASSERT_FALSE(Second.IsClosed());
	// A player that comes now waits in the listen queue: both came within a quarter of the grace,
	// as long as a viewer's Hello may take to follow its connection.
	FRawPeer& Player = Connect("127.0.0.4");
	Player.QueueFrame(HelloMessage(FNetworkVersion::GetLocalNetworkVersion(), {TEXT("Name=Player")}));
	Session->TickFrames(20, 0.001f);
	for (FRawPeer* Peer : {&First, &Second, &Player})
	{
		Peer->Pump();
	}
	EXPECT_EQ(Player.FindFrame(EWire::Welcome), nullptr);
	EXPECT_FALSE(First.IsClosed());
	EXPECT_EQ(Driver->ClientConnections.Num(), 2);

	// Once they have said nothing for longer, the first to come gives way, told why, and the player
	// takes the place.
	FPlatformTime::AdvanceManualClock(0.25);
	ASSERT_TRUE(Pump([&] { return Player.FindFrame(EWire::Welcome) != nullptr || Player.IsClosed(); }));
	EXPECT_NE(Player.FindFrame(EWire::Welcome), nullptr);
	ASSERT_TRUE(Pump([&] { return First.IsClosed(); }));
	ASSERT_EQ(First.Frames.Num(), 1);
	FString Proof;
	EXPECT_TRUE(IsBusyAnswer(First.Frames[0], Proof));
	EXPECT_FALSE(Second.IsClosed());
}

TEST_F(NetHostilePeerTest, SilentSocketsOfAFewAddressesReopenedAtOnceNeverKeepAPlayerOfAnotherOut)
{
	ASSERT_NO_FATAL_FAILURE(StartServer({{TEXT("MaxConnections"), TEXT("8")}, {TEXT("MaxDoorConnections"), TEXT("8")}, {TEXT("MaxConnectionsPerAddress"), TEXT("4")}}));
	// Two addresses fill the door with sockets that say nothing, and open a new one for each that
	// closes.
	struct FHeld
	{
		const char* From;
		std::unique_ptr<FRawPeer> Peer;
	};
	std::vector<FHeld> Held;
	for (int32 Index = 0; Index < 8; ++Index)
	{
		Held.push_back({Index % 2 == 0 ? "127.0.0.2" : "127.0.0.3", std::make_unique<FRawPeer>()});
		ASSERT_TRUE(Held.back().Peer->Connect(Port, Held.back().From));
	}
	int32 Reopened = 0;
	const auto PumpHolding = [&](TFunctionRef<bool()> Condition) {
		return Pump([&] {
			for (FHeld& One : Held)
			{
				One.Peer->Pump();
				if (One.Peer->IsClosed())
				{
					One.Peer = std::make_unique<FRawPeer>();
					One.Peer->Connect(Port, One.From);
					++Reopened;
				}
			}
			return Condition();
		});
	};
	ASSERT_TRUE(PumpHolding([&] { return Driver->ClientConnections.Num() == 8; }));

	// Players of two other addresses come one after another; each is welcomed and joins.
	int32 Players = 0;
	for (const char* From : {"127.0.0.4", "127.0.0.5", "127.0.0.4"})
	{
		SCOPED_TRACE(From);
		FRawPeer& Player = Connect(From);
		Player.QueueFrame(HelloMessage(FNetworkVersion::GetLocalNetworkVersion(), {TEXT("Name=Real")}));
		ASSERT_TRUE(PumpHolding([&] { return Player.FindFrame(EWire::Welcome) != nullptr || Player.IsClosed(); }));
		ASSERT_FALSE(Player.IsClosed());
		Player.QueueFrame(JoinMessage());
		++Players;
		ASSERT_TRUE(PumpHolding([&] { return Session->GetServerWorld()->GetAuthGameMode()->GetNumPlayers() == Players || Player.IsClosed(); }));
		ASSERT_FALSE(Player.IsClosed());
	}
	// The holders made room only among themselves, and still fill the door beside the players.
	EXPECT_GE(Reopened, 3);
	Session->TickFrames(5, 0.001f);
	EXPECT_EQ(Driver->ClientConnections.Num(), 8 + Players);
	for (const std::unique_ptr<FRawPeer>& Peer : Peers)
	{
		EXPECT_FALSE(Peer->IsClosed());
	}
}

TEST_F(NetHostilePeerTest, ANewcomerThatFindsNoDescriptorAndOnlyMembersWaitsSaidOnceUntilAMemberLeaves)
{
	ASSERT_NO_FATAL_FAILURE(StartServer({{TEXT("ReservedDescriptors"), TEXT("0")}}));
	FRawPeer& First = Accepted("127.0.0.2");
	ASSERT_NE(Join(First), 0u);
	FRawPeer& Second = Accepted("127.0.0.3");
	ASSERT_NE(Join(Second), 0u);
	FLogCount Waits(TEXT("the process has no file descriptor left"));
	// The process may open one descriptor more: the newcomer's own socket takes it.
	rlimit Before{};
	ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &Before), 0);
	const int Free = ::dup(0);
	ASSERT_GE(Free, 0);
	::close(Free);
	rlimit Lowered = Before;
	Lowered.rlim_cur = rlim_t(Free) + 1;
	ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &Lowered), 0);
	FRawPeer& Newcomer = Connect("127.0.0.4");
	const bool bSaid = Pump([&] { return Waits.Count > 0; });
	Session->TickFrames(5, 0.001f);
	const int32 Connections = Driver->ClientConnections.Num();
	const bool bNewcomerOpen = !Newcomer.IsClosed();
	// A member that leaves frees the descriptors the newcomer needs.
	First.Close();
	const bool bLetIn = Pump([&] {
		return (Driver->ClientConnections.Num() == 2 && Session->GetServerWorld()->GetAuthGameMode()->GetNumPlayers() == 1) || Newcomer.IsClosed();
	});
	setrlimit(RLIMIT_NOFILE, &Before);
	EXPECT_TRUE(bSaid);
	EXPECT_EQ(Waits.Count, 1);
	EXPECT_EQ(Connections, 2) << "no member made room";
	EXPECT_TRUE(bNewcomerOpen);
	EXPECT_TRUE(bLetIn);
	// The descriptor the member freed went to the newcomer, and no other went for nothing.
	EXPECT_EQ(KindOfAnswer(Hello(Newcomer, {})), EWire::Welcome);
	EXPECT_FALSE(Second.IsClosed());
}

TEST_F(NetHostilePeerTest, ANewcomerFindingEveryPlaceHeldInItsTimeIsToldBusyAndItsProofOfTheRoundTripPutsItBeforeAnAnonymousGuest)
{
	ASSERT_NO_FATAL_FAILURE(StartServer({{TEXT("MaxConnections"), TEXT("3")}, {TEXT("FairJoinSeconds"), TEXT("20")}, {TEXT("ReturnProofSeconds"), TEXT("5")}}));
	// Three guests that said their Hello and load the map.
	FRawPeer* Guests[] = {&Loading("127.0.0.2"), &Loading("127.0.0.3"), &Loading("127.0.0.4")};
	FPlatformTime::AdvanceManualClock(10.0);
	// Every place is held within its time: newcomers are told the server is busy, each with a proof
	// of this round trip, and nobody gives way.
	const auto TurnedAway = [&](const char* From, const FString& Shown) {
		FRawPeer& Peer = Connect(From);
		Peer.QueueFrame(ShowingHelloMessage({TEXT("Name=Newcomer")}, Shown));
		Pump([&] { return Peer.FindFrame(EWire::Failure) || Peer.FindFrame(EWire::Welcome) || Peer.IsClosed(); });
		FString Proof;
		const TArray<uint8>* Failure = Peer.FindFrame(EWire::Failure);
		return Failure != nullptr && IsBusyAnswer(*Failure, Proof) ? Proof : FString(TEXT("<not busy>"));
	};
	const FString Proof = TurnedAway("127.0.1.1", FString());
	const FString Later = TurnedAway("127.0.1.3", FString());
	ASSERT_FALSE(Proof.IsEmpty());
	ASSERT_NE(Proof, TEXT("<not busy>"));
	// A proof counts only from the address it was made for, and whole.
	FString Forged = Proof;
	Forged[Forged.Len() - 1] = Forged[Forged.Len() - 1] == TEXT('a') ? TEXT('b') : TEXT('a');
	struct FCase
	{
		const char* What;
		const char* From;
		FString Shown;
	};
	const FCase Cases[] = {
		{"another address's proof", "127.0.1.2", Proof},
		{"a forged proof", "127.0.1.1", Forged},
		{"text that is no proof", "127.0.1.1", TEXT("12-zz")},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_NE(TurnedAway(Case.From, Case.Shown), TEXT("<not busy>")) << Case.What;
	}
	for (FRawPeer* Guest : Guests)
	{
		EXPECT_FALSE(Guest->IsClosed());
	}

	// Shown from its address, the proof puts the newcomer before the anonymous guests: the one
	// placed first gives way, told why, and the newcomer is welcomed.
	FRawPeer& Back = Connect("127.0.1.1");
	Back.QueueFrame(ShowingHelloMessage({TEXT("Name=Back")}, Proof));
	ASSERT_TRUE(Pump([&] { return Back.FindFrame(EWire::Welcome) != nullptr || Back.IsClosed(); }));
	EXPECT_NE(Back.FindFrame(EWire::Welcome), nullptr);
	ASSERT_TRUE(Pump([&] { return Guests[0]->IsClosed(); }));
	FString Given;
	EXPECT_TRUE(IsBusyAnswer(Guests[0]->Frames.Last(), Given));
	EXPECT_FALSE(Given.IsEmpty()) << "a guest that gives way gets a proof for its next try";
	EXPECT_FALSE(Guests[1]->IsClosed());
	EXPECT_FALSE(Guests[2]->IsClosed());
	// A proof past its time counts for nothing.
	FPlatformTime::AdvanceManualClock(6.0);
	EXPECT_NE(TurnedAway("127.0.1.3", Later), TEXT("<not busy>"));
	EXPECT_FALSE(Guests[1]->IsClosed());
}

TEST_F(NetHostilePeerTest, AGuestThatHasNotJoinedInTheFairJoinTimeGivesWayToANewcomerFirstPlacedFirstAndAPlayerNever)
{
	ASSERT_NO_FATAL_FAILURE(StartServer({{TEXT("MaxConnections"), TEXT("3")}, {TEXT("FairJoinSeconds"), TEXT("20")}, {TEXT("HandshakeTimeoutSeconds"), TEXT("600")}}));
	FRawPeer& Player = Accepted("127.0.0.2");
	ASSERT_NE(Join(Player), 0u);
	// Two guests of one address, five seconds apart: each has its own time, not the address's.
	FRawPeer& First = Loading("127.0.0.3");
	FPlatformTime::AdvanceManualClock(5.0);
	FRawPeer& Second = Loading("127.0.0.3");
	FPlatformTime::AdvanceManualClock(16.0);
	// The first is past its time: a newcomer takes its place, told why; the second is within its own.
	FRawPeer& Newcomer = Connect("127.0.0.4");
	EXPECT_EQ(KindOfAnswer(Hello(Newcomer, {})), EWire::Welcome);
	ASSERT_TRUE(Pump([&] { return First.IsClosed(); }));
	FString Proof;
	EXPECT_TRUE(IsBusyAnswer(First.Frames.Last(), Proof));
	FRawPeer& Next = Connect("127.0.0.5");
	const TArray<uint8>* Answer = Hello(Next, {});
	ASSERT_NE(Answer, nullptr);
	EXPECT_TRUE(IsBusyAnswer(*Answer, Proof));
	EXPECT_FALSE(Second.IsClosed());

	// Long after, the player keeps its place; of the guests past their time, the one placed first
	// gives way.
	FPlatformTime::AdvanceManualClock(30.0);
	FRawPeer& Later = Connect("127.0.0.6");
	EXPECT_EQ(KindOfAnswer(Hello(Later, {})), EWire::Welcome);
	ASSERT_TRUE(Pump([&] { return Second.IsClosed(); }));
	EXPECT_FALSE(Newcomer.IsClosed());
	EXPECT_FALSE(Player.IsClosed());
	EXPECT_EQ(Session->GetServerWorld()->GetAuthGameMode()->GetNumPlayers(), 1);

	// A table of players only makes no room: newcomers are told the server is busy, said in one line
	// a refusal interval; a player that goes frees its place for the next.
	for (FRawPeer* Peer : {&Newcomer, &Later})
	{
		Peer->QueueFrame(JoinMessage());
	}
	ASSERT_TRUE(Pump([&] { return Session->GetServerWorld()->GetAuthGameMode()->GetNumPlayers() == 3; }));
	FLogCount Said(TEXT("and none gives way"));
	for (const char* From : {"127.0.0.7", "127.0.0.8"})
	{
		const TArray<uint8>* Refused = Hello(Connect(From), {});
		ASSERT_NE(Refused, nullptr) << From;
		EXPECT_TRUE(IsBusyAnswer(*Refused, Proof)) << From;
	}
	EXPECT_EQ(Said.Count, 1);
	Player.Close();
	ASSERT_TRUE(Pump([&] { return Session->GetServerWorld()->GetAuthGameMode()->GetNumPlayers() == 2; }));
	EXPECT_EQ(KindOfAnswer(Hello(Connect("127.0.0.9"), {})), EWire::Welcome);
}

TEST_F(NetHostilePeerTest, APeerThatCallsBeforeItJoinsIsClosedWithOneLine)
{
	ASSERT_NO_FATAL_FAILURE(StartServer());
	FRawPeer& Member = Accepted("127.0.0.4");
	const uint32 Controller = Join(Member);
	ASSERT_NE(Controller, 0u);
	FLogCount Closed(TEXT("it made a call before it joined"));
	FRawPeer& Silent = Accepted("127.0.0.2");
	FRawPeer& Welcomed = Accepted("127.0.0.3");
	ASSERT_EQ(KindOfAnswer(Hello(Welcomed, {TEXT("Name=Raw")})), EWire::Welcome);
	// Small calls, of a name no function has, to the member's own controller.
	FNetWriter Call = KindMessage(EWire::Rpc);
	Call.WriteU8(static_cast<uint8>(ERef::Guid));
	Call.WriteU32(Controller);
	Call.WriteString(TEXT("Nothing"));
	for (FRawPeer* Peer : {&Silent, &Welcomed, &Member})
	{
		for (int32 Index = 0; Index < 1000; ++Index)
		{
			Peer->QueueFrame(Call);
		}
	}
	ASSERT_TRUE(Pump([&] { return Silent.IsClosed() && Welcomed.IsClosed() && Member.Unsent() == 0; }));
	Session->TickFrames(5, 0.001f);
	// Both within one interval: the first is said, the other counted in the door's next line.
	EXPECT_EQ(Closed.Count, 1);
	FLogCount Counted(TEXT("1 more connections went before they joined"));
	FPlatformTime::AdvanceManualClock(1.0);
	Session->TickFrames(1, 0.001f);
	EXPECT_EQ(Counted.Count, 1);
	EXPECT_FALSE(Member.IsClosed());
	EXPECT_EQ(Driver->ClientConnections.Num(), 1);
}

TEST_F(NetHostilePeerTest, JoinedPlayersFromOneAddressFollowTheCapOfTheirAddress)
{
	ASSERT_NO_FATAL_FAILURE(StartServer({{TEXT("MaxPlayersPerAddress"), TEXT("2")}}));
	FRawPeer& First = Connect("127.0.0.2");
	ASSERT_NE(Join(First), 0u);
	ASSERT_NE(Join(Connect("127.0.0.2")), 0u);
	// A third login from that address is refused at its Hello, with the reason.
	const TArray<uint8>* Answer = Hello(Connect("127.0.0.2"), {});
	ASSERT_NE(Answer, nullptr);
	ASSERT_EQ(KindOf(*Answer), EWire::Failure);
	EXPECT_EQ(FailureTextOf(*Answer), TEXT("Server full for this address."));
	// Another address is not held back by it.
	ASSERT_NE(Join(Connect("127.0.0.3")), 0u);

	// Logins from one address welcomed together: the Join that would pass the cap is refused.
	FRawPeer* Together[] = {&Connect("127.0.0.4"), &Connect("127.0.0.4"), &Connect("127.0.0.4")};
	for (FRawPeer* Peer : Together)
	{
		ASSERT_EQ(KindOfAnswer(Hello(*Peer, {})), EWire::Welcome);
	}
	for (FRawPeer* Peer : Together)
	{
		Peer->QueueFrame(JoinMessage());
	}
	ASSERT_TRUE(Pump([&] { return Together[2]->IsClosed(); }));
	ASSERT_NE(Together[2]->FindFrame(EWire::Failure), nullptr);
	EXPECT_EQ(FailureTextOf(*Together[2]->FindFrame(EWire::Failure)), TEXT("Server full for this address."));
	EXPECT_EQ(Session->GetServerWorld()->GetAuthGameMode()->GetNumPlayers(), 5);

	// A player who leaves frees the place of its address.
	First.Close();
	ASSERT_TRUE(Pump([&] { return Session->GetServerWorld()->GetAuthGameMode()->GetNumPlayers() == 4; }));
	EXPECT_NE(Join(Connect("127.0.0.2")), 0u);
}

TEST_F(NetHostilePeerTest, AClientThatSaysNothingOrHasNotJoinedInTimeIsRefusedWithATimeOut)
{
	ASSERT_NO_FATAL_FAILURE(StartServer({{TEXT("HandshakeTimeoutSeconds"), TEXT("30")}, {TEXT("HelloTimeoutSeconds"), TEXT("5")}}));
	FRawPeer& Silent = Connect();
	FRawPeer& Welcomed = Connect();
	FRawPeer& Member = Connect();
	ASSERT_EQ(KindOfAnswer(Hello(Welcomed, {})), EWire::Welcome);
	ASSERT_NE(Join(Member), 0u);
	ASSERT_EQ(Driver->ClientConnections.Num(), 3);

	// A socket that sends no Hello has a few seconds; one that said Hello has until its Join is due.
	const auto ExpectTimedOut = [](const FRawPeer& Peer) {
		const TArray<uint8>* Failure = Peer.FindFrame(EWire::Failure);
		ASSERT_NE(Failure, nullptr);
		EXPECT_EQ(FailureKindOf(*Failure), ENetworkFailure::ConnectionTimeout);
	};
	FPlatformTime::AdvanceManualClock(4.0);
	Session->TickFrames(3, 0.001f);
	EXPECT_EQ(Driver->ClientConnections.Num(), 3);
	FPlatformTime::AdvanceManualClock(2.0);
	ASSERT_TRUE(Pump([&] { return Silent.IsClosed(); }));
	ExpectTimedOut(Silent);
	EXPECT_EQ(Driver->ClientConnections.Num(), 2);

	FPlatformTime::AdvanceManualClock(23.0);
	Session->TickFrames(3, 0.001f);
	EXPECT_EQ(Driver->ClientConnections.Num(), 2);
	FPlatformTime::AdvanceManualClock(2.0);
	ASSERT_TRUE(Pump([&] { return Welcomed.IsClosed(); }));
	ExpectTimedOut(Welcomed);
	EXPECT_FALSE(Member.IsClosed());
	EXPECT_EQ(Driver->ClientConnections.Num(), 1);
}

TEST_F(NetHostilePeerTest, UnfinishedMessagesAreBoundInTimeAndInTheBytesTheyHold)
{
	ASSERT_NO_FATAL_FAILURE(StartServer({{TEXT("UnfinishedMessageTimeoutSeconds"), TEXT("10")}, {TEXT("MaxUnfinishedMessageBytes"), TEXT("1048576")}}));
	FLogCount OverCap(TEXT("took the bytes held for them past"));
	const std::vector<uint8> Body(700 * 1024, 0x55);
	// A message that stops after a few bytes, then two large ones that together hold more than
	// the driver keeps for unfinished messages.
	FRawPeer& Slow = Connect();
	Slow.QueueFrameHeader(1000);
	Slow.QueueBytes(Body.data(), 10);
	FRawPeer& First = Connect();
	First.QueueFrameHeader(800 * 1024);
	First.QueueBytes(Body.data(), Body.size());
	ASSERT_TRUE(Pump([&] { return Driver->ClientConnections.Num() == 2 && Slow.Unsent() == 0 && First.Unsent() == 0; }));
	Session->TickFrames(5, 0.001f);
	FRawPeer& Second = Connect();
	Second.QueueFrameHeader(800 * 1024);
	Second.QueueBytes(Body.data(), Body.size());
	EXPECT_TRUE(Pump([&] { return Second.IsClosed(); }));
	EXPECT_FALSE(Slow.IsClosed());
	EXPECT_FALSE(First.IsClosed());

	// Neither of the others finishes its message in time.
	FPlatformTime::AdvanceManualClock(9.0);
	Session->TickFrames(3, 0.001f);
	EXPECT_FALSE(Slow.IsClosed());
	FPlatformTime::AdvanceManualClock(2.0);
	EXPECT_TRUE(Pump([&] { return Slow.IsClosed() && First.IsClosed(); }));

	// The bytes they held are free again: a large message arrives whole. It is not one the server
	// knows, so the server closes the connection for what it says, not for its size.
	FLogCount Unknown(TEXT("Unexpected message"));
	FRawPeer& Whole = Connect();
	Whole.QueueFrameHeader(uint32(Body.size()));
	Whole.QueueBytes(Body.data(), Body.size());
	EXPECT_TRUE(Pump([&] { return Whole.IsClosed(); }));
	EXPECT_EQ(Unknown.Count, 1);
	EXPECT_EQ(OverCap.Count, 1);
}

TEST_F(NetHostilePeerTest, AMessageLongerThanItsCapClosesItsConnectionWithOneLogLine)
{
	ASSERT_NO_FATAL_FAILURE(StartServer({{TEXT("MaxMessageBytes"), TEXT("1000")}}));
	FLogCount Refused(TEXT("A message of 1001 bytes"));
	FLogCount Unknown(TEXT("Unexpected message"));
	const std::vector<uint8> Body(1001, 0x55);
	// One byte too long: the connection goes at its length, before the body arrives.
	FRawPeer& TooLong = Connect();
	TooLong.QueueFrameHeader(1001);
	EXPECT_TRUE(Pump([&] { return TooLong.IsClosed(); }));
	EXPECT_EQ(Refused.Count, 1);
	// As long as allowed: it arrives whole, and is closed for what it says, not for its size.
	FRawPeer& Longest = Connect();
	Longest.QueueFrameHeader(1000);
	Longest.QueueBytes(Body.data(), 1000);
	EXPECT_TRUE(Pump([&] { return Longest.IsClosed(); }));
	EXPECT_EQ(Unknown.Count, 1);
	EXPECT_EQ(Refused.Count, 1);
}

TEST_F(NetHostilePeerTest, AConnectionIsReadForAtMostItsBytesATick)
{
	// A few calls' worth a tick: what a member sent at once is handled over several ticks.
	ASSERT_NO_FATAL_FAILURE(StartServer({{TEXT("MaxReceiveBytesPerTick"), TEXT("200")}}, 1));
	ASSERT_TRUE(Session->ConnectClient(0));
	FActorSpawnParameters Params;
	Params.Owner = Session->GetServerControllerOf(0);
	ANetTestActor* Actor = Session->GetServerWorld()->SpawnActor<ANetTestActor>(Params);
	ANetTestActor* Copy = nullptr;
	ASSERT_TRUE(Pump([&] { return (Copy = Session->FindClientCopy(0, Actor)) != nullptr; }));
	constexpr int32 Calls = 50;
	for (int32 Index = 0; Index < Calls; ++Index)
	{
		Copy->Server_Add(1);
	}
	// All of them are in the server's socket before it reads any.
	Session->GetClientNetDriver(0)->TickFlush(0.f);
	int32 MostInATick = 0;
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (Actor->ServerAdds.Num() < Calls && std::chrono::steady_clock::now() < Deadline)
	{
		const int32 Before = Actor->ServerAdds.Num();
		Session->TickServer(0.001f);
		MostInATick = FMath::Max(MostInATick, Actor->ServerAdds.Num() - Before);
	}
	EXPECT_EQ(Actor->ServerAdds.Num(), Calls);
	// A call takes more than forty bytes with its length.
	EXPECT_GE(MostInATick, 1);
	EXPECT_LE(MostInATick, 5);
}

TEST_F(NetHostilePeerTest, AMemberThatStopsReadingIsDroppedWithTheNetworkFailureAndOneLogLine)
{
	ASSERT_NO_FATAL_FAILURE(StartServer({{TEXT("MaxSendQueueBytes"), TEXT("4194304")}}, 1));
	ASSERT_TRUE(Session->ConnectClient(0, TEXT("?Name=Stalled")));
	UWorld* Server = Session->GetServerWorld();
	APlayerController* OnServer = Session->GetServerControllerOf(0);
	ASSERT_NE(OnServer, nullptr);
	FActorSpawnParameters Params;
	Params.Owner = OnServer;
	ANetTestActor* Actor = Server->SpawnActor<ANetTestActor>(Params);
	Session->TickFrames(3);
	ASSERT_NE(Session->FindClientCopy(0, Actor), nullptr);

	TArray<ENetworkFailure::Type> Failures;
	TArray<FString> Texts;
	FDelegateHandle Handle = GEngine->OnNetworkFailure().AddLambda([&](UWorld* World, UNetDriver*, ENetworkFailure::Type Type, const FString& Text) {
		if (World == Session->GetClientWorld(0))
		{
			Failures.Add(Type);
			Texts.Add(Text);
		}
	});
	FLogCount Dropped(TEXT("has not taken"));
	// The member's viewer stops reading: only the server ticks, sending a megabyte a tick.
	const FString Megabyte = FString::ChrN(512 * 1024, TEXT('m'));
	int64 MostQueued = 0;
	for (int32 Tick = 0; Tick < 200 && Driver->ClientConnections.Num() == 1; ++Tick)
	{
		Actor->Client_Tell(Megabyte);
		Session->TickServer();
		if (Driver->ClientConnections.Num() == 1)
		{
			if (UGameNetConnection* Connection = Cast<UGameNetConnection>(Driver->ClientConnections[0]); Connection && Connection->Link)
			{
				MostQueued = FMath::Max(MostQueued, Connection->Link->GetQueuedSendBytes());
			}
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	EXPECT_EQ(Driver->ClientConnections.Num(), 0);
	EXPECT_LE(MostQueued, Driver->GetLimits().MaxSendQueueBytes);
	EXPECT_EQ(Dropped.Count, 1);
	EXPECT_FALSE(IsValid(OnServer));

	// When the viewer reads again it gets what was under way and then the failure in its place.
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	while (Failures.IsEmpty() && std::chrono::steady_clock::now() < Deadline)
	{
		Session->Tick(0.001f);
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
	GEngine->OnNetworkFailure().Remove(Handle);
	ASSERT_EQ(Failures.Num(), 1);
	EXPECT_EQ(Failures[0], ENetworkFailure::ConnectionLost);
	EXPECT_TRUE(Texts[0].Contains(TEXT("fell too far behind"))) << TCHAR_TO_UTF8(*Texts[0]);
	EXPECT_EQ(Dropped.Count, 1);
}

namespace
{
	// A raw socket that plays the server to one engine client of the test map, up to its Join.
	struct FRawServerSession
	{
		FRawListener Listener;
		TUniquePtr<FNetTestSession> Session;
		TUniquePtr<FRawPeer> Server;

		bool Start()
		{
			if (Listener.Port <= 0)
			{
				return false;
			}
			FNetTestSession::FOptions Options;
			Options.Map = DescribeNetTestMap();
			Options.NumClients = 1;
			Options.bStartServer = false;
			Options.DriverClass = UIpNetDriver::StaticClass();
			Session = MakeUnique<FNetTestSession>(Options);
			Session->SetServerAddress(FString::Printf(TEXT("127.0.0.1:%d"), Listener.Port));
			Session->StartConnect(0);
			if (!Pump([&] { return Server && Server->FindFrame(EWire::Hello); }))
			{
				return false;
			}
			FNetWriter Welcome = KindMessage(EWire::Welcome);
			Welcome.WriteString(DescribeNetTestMap());
			Server->QueueFrame(Welcome);
			return Pump([&] { return Server->FindFrame(EWire::Join) != nullptr; });
		}

		bool Pump(TFunctionRef<bool()> Condition)
		{
			return PumpUntil(*Session, {}, [&] {
				if (!Server)
				{
					Server = Listener.Accept();
				}
				if (Server)
				{
					Server->Pump();
				}
				return Condition();
			});
		}

		UGameNetDriver* Client() const { return Session->GetClientNetDriver(0); }
		UObject* Find(uint32 Guid) const { return Client() ? Client()->GetObjectFromNetGUID(Guid) : nullptr; }
	};

	// Opens a test actor under Guid with no properties.
	FNetWriter OpenTestActor(uint32 Guid)
	{
		return NetWireMessages::OpenActor(Guid, ANetTestActor::StaticClass()->GetPathName());
	}

	// An update of the actor at ActorGuid that makes one sub-object of Class named Name under
	// SubGuid (none when Class is null) and names Gone as sub-objects that have gone.
	FNetWriter UpdateTestActor(uint32 ActorGuid, UClass* Class, const TCHAR* Name, uint32 SubGuid, const TArray<uint32>& Gone = {})
	{
		FNetWriter Update = KindMessage(EWire::ActorUpdate);
		Update.WriteU32(ActorGuid);
		Update.WriteU8(0);
		Update.WriteU32(Class != nullptr ? 1 : 0);
		if (Class != nullptr)
		{
			Update.WriteU32(SubGuid);
			Update.WriteBool(true);
			Update.WriteString(Class->GetPathName());
			Update.WriteString(Name);
			Update.WriteU8(static_cast<uint8>(ERef::Guid));
			Update.WriteU32(ActorGuid);
			Update.WriteU16(0);
		}
		Update.WriteU16(0);
		Update.WriteU32(Gone.Num());
		for (uint32 Guid : Gone)
		{
			Update.WriteU32(Guid);
		}
		return Update;
	}
}

TEST(NetHostileServerTest, AJoiningClientBuildsOnlyActorsComponentsAndObjectsThatReplicate)
{
	FRawServerSession Raw;
	ASSERT_TRUE(Raw.Start());
	constexpr uint32 ActorGuid = 500;
	Raw.Server->QueueFrame(OpenTestActor(ActorGuid));
	struct FCase
	{
		const TCHAR* Name;
		UClass* Class;
		bool bBuilt;
	};
	// A sub-object is a component or an object that replicates; an actor is never made inside
	// another. The names are ones this side has never had.
	const FCase Cases[] = {
		{TEXT("HostileWorld"), UWorld::StaticClass(), false},
		{TEXT("HostileGameInstance"), UGameInstance::StaticClass(), false},
		{TEXT("HostileClass"), UClass::StaticClass(), false},
		{TEXT("HostileObject"), UObject::StaticClass(), false},
		{TEXT("HostileActor"), AActor::StaticClass(), false},
		{TEXT("HostileController"), APlayerController::StaticClass(), false},
		{TEXT("HostileTestActor"), ANetTestActor::StaticClass(), false},
		{TEXT("ReplicatedData"), UNetTestData::StaticClass(), true},
		{TEXT("ReplicatedComponent"), UNetTestComponent::StaticClass(), true},
	};
	constexpr uint32 FirstSubGuid = ActorGuid + 1;
	uint32 SubGuid = FirstSubGuid;
	for (const FCase& Case : Cases)
	{
		// One update for each, so that a refused one leaves the next to be read.
		Raw.Server->QueueFrame(UpdateTestActor(ActorGuid, Case.Class, Case.Name, SubGuid++));
	}
	const uint32 LastSubGuid = SubGuid - 1;
	AActor* Actor = nullptr;
	ASSERT_TRUE(Raw.Pump([&] {
		Actor = Cast<AActor>(Raw.Find(ActorGuid));
		return Actor != nullptr && Raw.Server->Unsent() == 0 && Raw.Find(LastSubGuid) != nullptr;
	}));
	SubGuid = FirstSubGuid;
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Name));
		UObject* Made = Raw.Find(SubGuid++);
		EXPECT_EQ(Made != nullptr, Case.bBuilt);
		if (Made != nullptr)
		{
			EXPECT_TRUE(Made->IsA(Case.Class));
			EXPECT_EQ(Made->GetOuter(), Actor);
		}
		// The server's name for it is not added to this side's names.
		EXPECT_EQ(FName(Case.Name, FNAME_Find), NAME_None);
	}
}

TEST(NetHostileServerTest, ActorClassesThatDeclareNothingTheyReplicateAreRefusedWithOneLine)
{
	FLogCount Refusals(TEXT("declares nothing a server replicates"));
	const VornicTests::FScopedSetting EveryLine(TEXT("/Script/Net.GameNetDriver"), TEXT("RefusalLogIntervalSeconds"), TEXT("0"));
	FRawServerSession Raw;
	ASSERT_TRUE(Raw.Start());
	struct FCase
	{
		UClass* Class;
		bool bBuilt;
	};
	// What only its own machine has (the server's game mode, of the test map too, and session, a
	// player's HUD and camera manager, a pawn its base replicates by default), against what
	// declares its replication itself, in a class of the game it derives from, or says servers
	// replicate it.
	const FCase Cases[] = {
		{AGameModeBase::StaticClass(), false},
		{ANetTestGameMode::StaticClass(), false},
		{AGameSession::StaticClass(), false},
		{AHUD::StaticClass(), false},
		{APlayerCameraManager::StaticClass(), false},
		{ANetTestLocalCharacter::StaticClass(), false},
		{ANetTestActor::StaticClass(), true},
		{ANetTestDerivedActor::StaticClass(), true},
		{ANetTestSwitchedOnActor::StaticClass(), true},
		{ACharacter::StaticClass(), true},
	};
	constexpr uint32 FirstGuid = 700;
	uint32 Guid = FirstGuid;
	for (const FCase& Case : Cases)
	{
		Raw.Server->QueueFrame(NetWireMessages::OpenActor(Guid++, Case.Class->GetPathName()));
	}
	// Then a plain actor, so that the test knows when all were handled.
	const uint32 Last = Guid;
	Raw.Server->QueueFrame(NetWireMessages::OpenActor(Last, AActor::StaticClass()->GetPathName()));
	ANetTestLocalCharacter::BeganPlay = 0;
	ASSERT_TRUE(Raw.Pump([&] { return Raw.Server->Unsent() == 0 && Raw.Find(Last) != nullptr; }));
	UWorld* World = Raw.Session->GetClientWorld(0);
	ASSERT_NE(World, nullptr);
	Guid = FirstGuid;
	int32 Refused = 0;
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Case.Class->GetName()));
		UObject* Opened = Raw.Find(Guid++);
		EXPECT_EQ(Opened != nullptr && Opened->GetClass() == Case.Class, Case.bBuilt);
		if (!Case.bBuilt)
		{
			int32 Made = 0;
			for (TActorIterator<AActor> It(World); It; ++It)
			{
				Made += It->GetClass() == Case.Class ? 1 : 0;
			}
			EXPECT_EQ(Made, 0);
			++Refused;
		}
	}
	EXPECT_EQ(ANetTestLocalCharacter::BeganPlay, 0);
	// One line for each refused class.
	EXPECT_EQ(Refusals.Count, Refused);
}

TEST(NetHostileServerTest, SubObjectsNamedGoneAreOnlyTheActorsOwn)
{
	FRawServerSession Raw;
	ASSERT_TRUE(Raw.Start());
	constexpr uint32 ActorGuid = 500, ComponentGuid = 501, OtherGuid = 600, OtherComponentGuid = 601;
	Raw.Server->QueueFrame(OpenTestActor(ActorGuid));
	Raw.Server->QueueFrame(OpenTestActor(OtherGuid));
	Raw.Server->QueueFrame(UpdateTestActor(ActorGuid, UNetTestComponent::StaticClass(), TEXT("Own"), ComponentGuid));
	Raw.Server->QueueFrame(UpdateTestActor(OtherGuid, UNetTestComponent::StaticClass(), TEXT("Others"), OtherComponentGuid));
	ASSERT_TRUE(Raw.Pump([&] { return Raw.Server->Unsent() == 0 && Raw.Find(ComponentGuid) && Raw.Find(OtherComponentGuid); }));
	AActor* Other = Cast<AActor>(Raw.Find(OtherGuid));
	UObject* OthersComponent = Raw.Find(OtherComponentGuid);
	ASSERT_NE(Other, nullptr);

	// The first actor's list names another actor and that actor's component beside its own one:
	// only its own goes.
	Raw.Server->QueueFrame(UpdateTestActor(ActorGuid, nullptr, TEXT(""), 0, {OtherGuid, OtherComponentGuid, ComponentGuid}));
	ASSERT_TRUE(Raw.Pump([&] { return Raw.Server->Unsent() == 0 && Raw.Find(ComponentGuid) == nullptr; }));
	EXPECT_TRUE(IsValid(Other));
	EXPECT_EQ(Raw.Find(OtherGuid), Other);
	EXPECT_TRUE(IsValid(OthersComponent));
	EXPECT_EQ(Raw.Find(OtherComponentGuid), OthersComponent);
}

// Runs only in the child: a dedicated server of the test map that serves until it is ended.
TEST(NetTcpServerProcess, ServeUntilEnded)
{
	if (std::getenv("VORNIC_NET_SERVE") == nullptr)
	{
		GTEST_SKIP() << "serves only as the child of NetTcpCapsTest";
	}
	if (const char* Settings = std::getenv("VORNIC_NET_SERVE_SETTINGS"))
	{
		if (GConfig == nullptr)
		{
			FConfigCacheIni::InitializeConfigSystem();
		}
		TArray<FString> Lines;
		FString(UTF8_TO_TCHAR(Settings)).ParseIntoArrayLines(Lines);
		for (const FString& Line : Lines)
		{
			TArray<FString> Parts;
			if (Line.ParseIntoArray(Parts, TEXT("|")) == 3)
			{
				GConfig->SetString(*Parts[0], *Parts[1], *Parts[2], GEngineIni);
			}
		}
	}
	FNetTestSession Session(TcpServerOptions());
	UIpNetDriver* Driver = Cast<UIpNetDriver>(Session.GetServerNetDriver());
	ASSERT_NE(Driver, nullptr);
	std::printf("NETPORT %d\n", Driver->GetListenPort());
	std::fflush(stdout);
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
	while (std::chrono::steady_clock::now() < Deadline)
	{
		Session.Tick(0.001f);
		std::this_thread::sleep_for(std::chrono::milliseconds(1));
	}
}

TEST(NetTcpCapsTest, SilentSocketsFromOneAddressDoNotKeepAClientOfAnotherOut)
{
	// A server process with few descriptors, so that silent sockets would run them out.
	FServerChild Child;
	Child.Case = "NetTcpServerProcess.ServeUntilEnded";
	Child.DescriptorLimit = 200;
	ASSERT_TRUE(Child.Start());
	const int Port = Child.ReadPort();
	ASSERT_GT(Port, 0);
	std::vector<std::unique_ptr<FRawPeer>> Silent;
	for (int32 I = 0; I < 300; ++I)
	{
		Silent.push_back(std::make_unique<FRawPeer>());
		ASSERT_TRUE(Silent.back()->Connect(Port, "127.0.0.2"));
	}
	FRawPeer Client;
	ASSERT_TRUE(Client.Connect(Port));
	Client.QueueFrame(HelloMessage(FNetworkVersion::GetLocalNetworkVersion(), {TEXT("Name=Real")}));
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
	int32 Refused = 0;
	while (std::chrono::steady_clock::now() < Deadline && (Client.FindFrame(EWire::Welcome) == nullptr || Refused < 300 - 64))
	{
		Client.Pump();
		Refused = 0;
		for (const std::unique_ptr<FRawPeer>& Peer : Silent)
		{
			Peer->Pump();
			Refused += Peer->IsClosed() ? 1 : 0;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(2));
	}
	EXPECT_NE(Client.FindFrame(EWire::Welcome), nullptr);
	// All but the connections one address may hold were closed on arrival.
	EXPECT_GE(Refused, 300 - 64);
}

TEST(NetTcpCapsTest, SilentSocketsThatRunTheServersDescriptorsOutDoNotKeepAClientOfAnotherAddressOut)
{
	// A server process of 200 descriptors, with no time-out for a Hello, meets 240 sockets that say
	// nothing from four addresses: fewer than its table holds, more than it has descriptors for.
	struct FCase
	{
		const char* What;
		const char* Reserved;
		// Silent sockets the server still holds beside the client (-1: whatever its descriptors allow).
		int32 StillHeld;
	};
	const FCase Cases[] = {
		{"the table holds what the descriptors leave", "64", 200 - 64 - 1},
		{"an accept that finds no descriptor makes room by the table's rule", "0", -1},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		FServerChild Child;
		Child.Case = "NetTcpServerProcess.ServeUntilEnded";
		Child.DescriptorLimit = 200;
		Child.Settings = std::string("/Script/Net.GameNetDriver|HelloTimeoutSeconds|0\n/Script/Net.IpNetDriver|ReservedDescriptors|") + Case.Reserved;
		ASSERT_TRUE(Child.Start());
		const int Port = Child.ReadPort();
		ASSERT_GT(Port, 0);
		std::vector<std::unique_ptr<FRawPeer>> Silent;
		for (int32 I = 0; I < 240; ++I)
		{
			Silent.push_back(std::make_unique<FRawPeer>());
			ASSERT_TRUE(Silent.back()->Connect(Port, I % 4 == 0 ? "127.0.0.2" : I % 4 == 1 ? "127.0.0.3" : I % 4 == 2 ? "127.0.0.4" : "127.0.0.5"));
		}
		FRawPeer Client;
		ASSERT_TRUE(Client.Connect(Port));
		Client.QueueFrame(HelloMessage(FNetworkVersion::GetLocalNetworkVersion(), {TEXT("Name=Real")}));
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		while (std::chrono::steady_clock::now() < Deadline && Client.FindFrame(EWire::Welcome) == nullptr && !Client.IsClosed())
		{
			Client.Pump();
			for (const std::unique_ptr<FRawPeer>& Peer : Silent)
			{
				Peer->Pump();
			}
			std::this_thread::sleep_for(std::chrono::milliseconds(2));
		}
		EXPECT_NE(Client.FindFrame(EWire::Welcome), nullptr);
		if (Case.StillHeld >= 0)
		{
			const auto Held = [&] {
				int32 Open = 0;
				for (const std::unique_ptr<FRawPeer>& Peer : Silent)
				{
					Peer->Pump();
					Open += Peer->IsClosed() ? 0 : 1;
				}
				return Open;
			};
			while (std::chrono::steady_clock::now() < Deadline && Held() > Case.StillHeld)
			{
				std::this_thread::sleep_for(std::chrono::milliseconds(2));
			}
			EXPECT_EQ(Held(), Case.StillHeld);
		}
		Child.Kill();
	}
}
