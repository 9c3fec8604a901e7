// Who a full TCP server lets in by what a newcomer shows at its Hello: an account its game mode's
// check (the Join's own) confirms takes a guest's place and keeps it, a busy answer's proof puts one
// connection before anonymous guests, and an engine client turned away as busy tries again after a
// back-off with the proof the answer gave, says so, and gives up. The checks of accounts take turns
// at the door and end with their connections; what comes and goes is said a line an interval.
#include "CoreMinimal.h"
#include "Algo/AlgoBase.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GameFramework/GameModeBase.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "HAL/PlatformTime.h"
#include "IpNetDriver.h"
#include "JoiningAccountTestTypes.h"
#include "Misc/OutputDevice.h"
#include "NetTestMaps.h"
#include "RawPeer.h"
#include "ServerChild.h"
#include "Tests/NetTestSession.h"
#include "Tests/ScopedSetting.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace NetRawPeer;

namespace
{
	// The lines of LogNetTraffic written while it lives.
	struct FNetTrafficLines : public FOutputDevice
	{
		FNetTrafficLines() { GLog->AddOutputDevice(this); }
		~FNetTrafficLines() override { GLog->RemoveOutputDevice(this); }
		void Serialize(const TCHAR* Message, ELogVerbosity::Type, const FName& Category) override
		{
			if (Category == FName(TEXT("LogNetTraffic")))
			{
				Lines.Add(Message);
			}
		}
		int32 Count(const FString& Text) const
		{
			return int32(Algo::CountIf(Lines, [&](const FString& Line) { return Line.Contains(Text); }));
		}
		TArray<FString> Lines;
	};

	// A TCP server whose game mode holds each account check until the test answers it, with engine
	// clients that keep what the engine said of a busy server's tries.
	class NetAdmissionTest : public testing::Test
	{
	protected:
		void Start(std::initializer_list<std::pair<const TCHAR*, const TCHAR*>> Settings, int32 Clients = 0)
		{
			ANetTestAccountGameMode::Claims.Reset();
			ANetTestAccountGameMode::bHoldCancelled = false;
			ANetTestAccountGameMode::bOnlyConfirmed = false;
			UNetTestSignedInGameInstance::BusyRetries.Reset();
			UNetTestSignedInGameInstance::Id.Empty();
			UNetTestSignedInGameInstance::Token.Empty();
			for (const auto& [Key, Value] : Settings)
			{
				const bool bTransport = FCString::Strcmp(Key, TEXT("MaxConnections")) == 0 || FCString::Strcmp(Key, TEXT("FairJoinSeconds")) == 0 ||
					FCString::Strcmp(Key, TEXT("RememberedProofs")) == 0;
				SetSettings.Add(MakeUnique<VornicTests::FScopedSetting>(bTransport ? TEXT("/Script/Net.IpNetDriver") : TEXT("/Script/Net.GameNetDriver"), Key, Value));
			}
			FNetTestSession::FOptions Options = TcpServerOptions(Clients);
			Options.Map = DescribeNetAccountMap();
			Options.ClientGameInstanceClass = UNetTestSignedInGameInstance::StaticClass();
			Session = MakeUnique<FNetTestSession>(Options);
			Driver = Cast<UIpNetDriver>(Session->GetServerNetDriver());
			ASSERT_NE(Driver, nullptr);
		}
		void TearDown() override
		{
			Peers.clear();
			Session.Reset();
			SetSettings.Reset();
			ANetTestAccountGameMode::Claims.Reset();
			ANetTestAccountGameMode::bHoldCancelled = false;
			ANetTestAccountGameMode::bOnlyConfirmed = false;
			UNetTestSignedInGameInstance::BusyRetries.Reset();
			UNetTestSignedInGameInstance::Id.Empty();
			UNetTestSignedInGameInstance::Token.Empty();
		}

		// Ticks a millisecond a round and pumps the peers until Condition holds (ten seconds at most).
		bool Pump(TFunctionRef<bool()> Condition)
		{
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
			while (!Condition())
			{
				if (std::chrono::steady_clock::now() > Deadline)
				{
					return false;
				}
				Session->Tick(0.001f);
				for (const std::unique_ptr<FRawPeer>& Peer : Peers)
				{
					Peer->Pump();
				}
				std::this_thread::sleep_for(std::chrono::milliseconds(1));
			}
			return true;
		}

		// A peer that says a Hello showing Proof and an account, and the server's answer (Welcome or
		// Failure; null: none yet).
		FRawPeer& Say(const char* From, const FString& Proof = FString(), const FString& Id = FString())
		{
			Peers.push_back(std::make_unique<FRawPeer>());
			FRawPeer& Peer = *Peers.back();
			EXPECT_TRUE(Peer.Connect(Driver->GetListenPort(), From));
			Peer.QueueFrame(ShowingHelloMessage({TEXT("Name=Peer")}, Proof, Id, Id.IsEmpty() ? FString() : TEXT("tok-") + Id));
			return Peer;
		}
		static const TArray<uint8>* AnswerOf(const FRawPeer& Peer)
		{
			const TArray<uint8>* Welcome = Peer.FindFrame(EWire::Welcome);
			return Welcome != nullptr ? Welcome : Peer.FindFrame(EWire::Failure);
		}
		FRawPeer& Welcomed(const char* From)
		{
			FRawPeer& Peer = Say(From);
			EXPECT_TRUE(Pump([&] { return Peer.FindFrame(EWire::Welcome) != nullptr || Peer.IsClosed(); }));
			EXPECT_NE(Peer.FindFrame(EWire::Welcome), nullptr) << From;
			return Peer;
		}
		static bool ToldBusy(const FRawPeer& Peer)
		{
			FString Proof;
			return Peer.Frames.Num() > 0 && IsBusyAnswer(Peer.Frames.Last(), Proof);
		}
		// The proof of the busy answer a Hello from an address gets while the server is full.
		FString ProofFor(const char* From)
		{
			FRawPeer& Away = Say(From);
			FString Proof;
			EXPECT_TRUE(Pump([&] { return AnswerOf(Away) != nullptr; }));
			EXPECT_TRUE(AnswerOf(Away) != nullptr && IsBusyAnswer(*AnswerOf(Away), Proof)) << From;
			return Proof;
		}
		// The engine client's account, which its Join names: the server's check of it, which the test
		// holds, keeps the client loading its map as the server sees it.
		static void SignInClient()
		{
			UNetTestSignedInGameInstance::Id = TEXT("u-load");
			UNetTestSignedInGameInstance::Token = TEXT("tok-u-load");
		}
		// The Join of a peer that names an account (its token "tok-<id>").
		static UE::Net::Private::FNetWriter JoinNaming(const FString& Id)
		{
			UE::Net::Private::FNetWriter Join = KindMessage(EWire::Join);
			Join.WriteString(Id);
			Join.WriteString(TEXT("tok-") + Id);
			return Join;
		}
		// With one turn and one place to wait: a guest whose Join names an account its Hello did not
		// holds the turn (its check the first claim), a second waits; the second.
		FRawPeer& HoldTheTurnAndTheWait()
		{
			FRawPeer& Running = Welcomed("127.0.2.1");
			Running.QueueFrame(JoinNaming(TEXT("h-1")));
			EXPECT_TRUE(Pump([] { return Claims().Num() == 1; }));
			FRawPeer& Waiting = Welcomed("127.0.2.2");
			Waiting.QueueFrame(JoinNaming(TEXT("h-2")));
			EXPECT_TRUE(Pump([&] { return Waiting.Unsent() == 0; }));
			Session->TickFrames(5, 0.001f);
			return Waiting;
		}
		static const TArray<UNetTestSignedInGameInstance::FBusyRetry>& Retries() { return UNetTestSignedInGameInstance::BusyRetries; }
		static TArray<FNetTestAccountClaim>& Claims() { return ANetTestAccountGameMode::Claims; }

		TUniquePtr<FNetTestSession> Session;
		UIpNetDriver* Driver = nullptr;
		std::vector<std::unique_ptr<FRawPeer>> Peers;
		TArray<TUniquePtr<VornicTests::FScopedSetting>> SetSettings;
	};
}

TEST_F(NetAdmissionTest, AnAccountTheHelloNamesIsTheJoinsCheckAndAConfirmedOneTakesAGuestsPlaceThatNoGuestTakesBack)
{
	Start({{TEXT("MaxConnections"), TEXT("2")}, {TEXT("FairJoinSeconds"), TEXT("20")}, {TEXT("MaxHelloAccountChecks"), TEXT("1")}});
	FRawPeer& First = Welcomed("127.0.2.1");
	FRawPeer& Second = Welcomed("127.0.2.2");
	// A Hello that names an account: the game mode checks it as a Join's; while the check runs the
	// newcomer has no answer and nobody gives way.
	FRawPeer& Ticketed = Say("127.0.2.3", FString(), TEXT("u-1"));
	ASSERT_TRUE(Pump([] { return Claims().Num() == 1; }));
	EXPECT_EQ(Claims()[0].Id, TEXT("u-1"));
	EXPECT_EQ(Claims()[0].Token, TEXT("tok-u-1"));
	// Past the checks that may run at once, a Hello's account waits for its Join: this one is a guest
	// now, and finds no place.
	FRawPeer& Unchecked = Say("127.0.2.4", FString(), TEXT("u-2"));
	ASSERT_TRUE(Pump([&] { return AnswerOf(Unchecked) != nullptr; }));
	EXPECT_TRUE(ToldBusy(Unchecked));
	EXPECT_EQ(Claims().Num(), 1);
	EXPECT_EQ(AnswerOf(Ticketed), nullptr);

	// Confirmed, the account takes the place of the guest placed first, told why.
	Claims()[0].Answer(FUniqueNetIdRepl(TEXT("u-1")));
	ASSERT_TRUE(Pump([&] { return AnswerOf(Ticketed) != nullptr && First.IsClosed(); }));
	EXPECT_EQ(KindOf(*AnswerOf(Ticketed)), EWire::Welcome);
	EXPECT_TRUE(ToldBusy(First));
	EXPECT_FALSE(Second.IsClosed());

	// No guest takes it back. A newcomer whose proof puts it before the anonymous guest takes that
	// one's place; past the fair join time, a proven guest gives way to a proven newcomer, not to an
	// anonymous one; the confirmed account keeps its place throughout.
	FRawPeer& Proven = Say("127.0.2.5", ProofFor("127.0.2.5"));
	ASSERT_TRUE(Pump([&] { return AnswerOf(Proven) != nullptr && Second.IsClosed(); }));
	EXPECT_EQ(KindOf(*AnswerOf(Proven)), EWire::Welcome);
	FPlatformTime::AdvanceManualClock(30.0);
	FRawPeer& Later = Say("127.0.2.6", ProofFor("127.0.2.6"));
	ASSERT_TRUE(Pump([&] { return AnswerOf(Later) != nullptr && Proven.IsClosed(); }));
	EXPECT_EQ(KindOf(*AnswerOf(Later)), EWire::Welcome);
	FRawPeer& Last = Say("127.0.2.7", ProofFor("127.0.2.7"));
	ASSERT_TRUE(Pump([&] { return AnswerOf(Last) != nullptr; }));
	EXPECT_TRUE(ToldBusy(Last));
	EXPECT_FALSE(Ticketed.IsClosed());
	EXPECT_FALSE(Later.IsClosed());

	// Its Join logs in with the id the Hello's check confirmed, with no second check.
	Ticketed.QueueFrame(JoinNaming(TEXT("u-1")));
	AGameModeBase* GameMode = Session->GetServerWorld()->GetAuthGameMode();
	ASSERT_TRUE(Pump([&] { return GameMode->GetNumPlayers() == 1; }));
	EXPECT_EQ(Claims().Num(), 1);
	const APlayerState* Logged = nullptr;
	for (UNetConnection* Connection : Driver->ClientConnections)
	{
		if (Connection->PlayerController != nullptr && Connection->PlayerController->PlayerState != nullptr)
		{
			Logged = Connection->PlayerController->PlayerState;
		}
	}
	ASSERT_NE(Logged, nullptr);
	EXPECT_EQ(Logged->GetUniqueId().ToString(), TEXT("u-1"));
}

TEST_F(NetAdmissionTest, AJoinSentWhileTheHellosAccountIsCheckedTakesNoPlaceAndClosesItsConnection)
{
	Start({{TEXT("MaxConnections"), TEXT("1")}});
	FRawPeer& Guest = Welcomed("127.0.2.1");
	// A peer names an account it need not hold and joins at once, before any Welcome.
	FRawPeer& Early = Say("127.0.2.2", FString(), TEXT("u-early"));
	ASSERT_TRUE(Pump([] { return Claims().Num() == 1; }));
	Early.QueueFrame(JoinMessage());
	AGameModeBase* GameMode = Session->GetServerWorld()->GetAuthGameMode();
	ASSERT_TRUE(Pump([&] { return Early.IsClosed() || GameMode->GetNumPlayers() > 0; }));
	EXPECT_EQ(GameMode->GetNumPlayers(), 0);
	EXPECT_TRUE(Early.IsClosed());
	// Its check's late answer places nobody: the guest keeps the one place.
	Claims()[0].Answer(FUniqueNetIdRepl(TEXT("u-early")));
	Session->TickFrames(10, 0.001f);
	EXPECT_EQ(GameMode->GetNumPlayers(), 0);
	EXPECT_FALSE(Guest.IsClosed());
}

TEST_F(NetAdmissionTest, OneAccountHoldsOnePlaceBeforeItJoinsItsNewerHelloTakingTheOlderOnesPlace)
{
	Start({{TEXT("MaxConnections"), TEXT("4")}});
	FRawPeer& Older = Say("127.0.2.1", FString(), TEXT("u-1"));
	ASSERT_TRUE(Pump([] { return Claims().Num() == 1; }));
	Claims()[0].Answer(FUniqueNetIdRepl(TEXT("u-1")));
	ASSERT_TRUE(Pump([&] { return Older.FindFrame(EWire::Welcome) != nullptr; }));
	FRawPeer& Newer = Say("127.0.2.2", FString(), TEXT("u-1"));
	ASSERT_TRUE(Pump([] { return Claims().Num() == 2; }));
	Claims()[1].Answer(FUniqueNetIdRepl(TEXT("u-1")));
	ASSERT_TRUE(Pump([&] { return Newer.FindFrame(EWire::Welcome) != nullptr && Older.IsClosed(); }));
	const TArray<uint8>* Failure = Older.FindFrame(EWire::Failure);
	ASSERT_NE(Failure, nullptr);
	UE::Net::Private::FNetReader Reader(*Failure);
	Reader.ReadU8();
	Reader.ReadU8();
	EXPECT_EQ(Reader.ReadString(), TEXT("Your account joined this server from another connection."));
	EXPECT_FALSE(Newer.IsClosed());
}

TEST_F(NetAdmissionTest, AClientTurnedAwayAsBusyTriesAgainAfterABackOffWithItsProofSayingSoAndGivesUpAfterItsTries)
{
	Start({{TEXT("MaxConnections"), TEXT("1")}, {TEXT("BusyRetries"), TEXT("2")}, {TEXT("BusyRetrySeconds"), TEXT("1")}}, 2);
	// The one place is held by a guest loading its map.
	FRawPeer& Guest = Welcomed("127.0.2.1");
	Session->StartConnect(0);
	ASSERT_TRUE(Pump([] { return UNetTestSignedInGameInstance::BusyRetries.Num() == 1; }));
	EXPECT_EQ(UNetTestSignedInGameInstance::BusyRetries[0].Attempt, 2);
	EXPECT_EQ(UNetTestSignedInGameInstance::BusyRetries[0].Attempts, 3);
	EXPECT_DOUBLE_EQ(UNetTestSignedInGameInstance::BusyRetries[0].DelaySeconds, 1.0);
	// Nothing goes before the back-off; then the second try shows the first answer's proof, which
	// puts it before the anonymous guest.
	Session->TickFrames(50, 0.001f);
	EXPECT_EQ(Session->GetClientController(0), nullptr);
	EXPECT_FALSE(Guest.IsClosed());
	FPlatformTime::AdvanceManualClock(1.0);
	ASSERT_TRUE(Pump([&] { return Session->GetClientController(0) != nullptr; }));
	EXPECT_TRUE(Pump([&] { return Guest.IsClosed(); }));
	EXPECT_EQ(UNetTestSignedInGameInstance::BusyRetries.Num(), 1);

	// The place is a player's now: the next client tries as often as it may, after one second, then
	// two, and is then told the server is busy.
	TArray<FString> Failures;
	const FDelegateHandle Handle = GEngine->OnNetworkFailure().AddLambda(
		[&Failures](UWorld*, UNetDriver*, ENetworkFailure::Type, const FString& Text) { Failures.Add(Text); });
	Session->StartConnect(1);
	ASSERT_TRUE(Pump([] { return UNetTestSignedInGameInstance::BusyRetries.Num() == 2; }));
	FPlatformTime::AdvanceManualClock(1.0);
	ASSERT_TRUE(Pump([] { return UNetTestSignedInGameInstance::BusyRetries.Num() == 3; }));
	FPlatformTime::AdvanceManualClock(2.0);
	const bool bFailed = Pump([&] { return Failures.Num() > 0; });
	GEngine->OnNetworkFailure().Remove(Handle);
	ASSERT_TRUE(bFailed);
	EXPECT_EQ(Failures[0], TEXT("ServerBusy"));
	EXPECT_DOUBLE_EQ(UNetTestSignedInGameInstance::BusyRetries[1].DelaySeconds, 1.0);
	EXPECT_EQ(UNetTestSignedInGameInstance::BusyRetries[2].Attempt, 3);
	EXPECT_DOUBLE_EQ(UNetTestSignedInGameInstance::BusyRetries[2].DelaySeconds, 2.0);
	EXPECT_EQ(UNetTestSignedInGameInstance::BusyRetries.Num(), 3);
	EXPECT_EQ(Session->GetClientController(1), nullptr);
	EXPECT_NE(Session->GetClientController(0), nullptr);
}

TEST_F(NetAdmissionTest, AClientPushedOutAsBusyWhileItLoadsItsMapTriesAgainWithItsProofAndJoinsOnceAPlaceIsFree)
{
	// Accounts are checked at the Join alone, so that the held check of the client's Join is its map load.
	Start({{TEXT("MaxConnections"), TEXT("1")}, {TEXT("BusyRetries"), TEXT("2")}, {TEXT("BusyRetrySeconds"), TEXT("5")},
			  {TEXT("MaxHelloAccountChecks"), TEXT("0")}},
		1);
	SignInClient();
	Session->StartConnect(0);
	ASSERT_TRUE(Pump([] { return Claims().Num() == 1; }));
	// A newcomer that shows a proof takes the place of the anonymous guest the client still is.
	FRawPeer& Proven = Say("127.0.2.5", ProofFor("127.0.2.5"));
	ASSERT_TRUE(Pump([&] { return AnswerOf(Proven) != nullptr && Retries().Num() == 1; }));
	EXPECT_EQ(KindOf(*AnswerOf(Proven)), EWire::Welcome);
	EXPECT_EQ(Retries()[0].Attempt, 2);
	EXPECT_EQ(Retries()[0].Attempts, 3);
	EXPECT_DOUBLE_EQ(Retries()[0].DelaySeconds, 5.0);
	EXPECT_EQ(Session->GetClientController(0), nullptr);

	// The newcomer leaves and an anonymous guest takes the free place; nothing goes before the back-off.
	Proven.Close();
	ASSERT_TRUE(Pump([&] { return Driver->ClientConnections.Num() == 0; }));
	FRawPeer& Anonymous = Welcomed("127.0.2.6");
	Session->TickFrames(50, 0.001f);
	EXPECT_EQ(Claims().Num(), 1);
	// Then the client's Hello shows the answer's proof, which puts it before the anonymous guest,
	// and it joins once its account is confirmed.
	FPlatformTime::AdvanceManualClock(5.0);
	ASSERT_TRUE(Pump([] { return Claims().Num() == 2; }));
	EXPECT_TRUE(Pump([&] { return Anonymous.IsClosed(); }));
	EXPECT_TRUE(ToldBusy(Anonymous));
	EXPECT_EQ(Claims()[1].Id, TEXT("u-load"));
	Claims()[1].Answer(FUniqueNetIdRepl(TEXT("u-load")));
	ASSERT_TRUE(Pump([&] { return Session->GetClientController(0) != nullptr; }));
	EXPECT_EQ(Retries().Num(), 1);
}

TEST_F(NetAdmissionTest, AClientPushedOutAsBusyOnEveryTryGivesUpAfterItsTriesAndIsToldTheServerIsBusy)
{
	Start({{TEXT("MaxConnections"), TEXT("1")}, {TEXT("FairJoinSeconds"), TEXT("10")}, {TEXT("BusyRetries"), TEXT("2")},
			  {TEXT("BusyRetrySeconds"), TEXT("5")}, {TEXT("MaxHelloAccountChecks"), TEXT("0")}},
		1);
	SignInClient();
	TArray<FString> Failures;
	const FDelegateHandle Handle = GEngine->OnNetworkFailure().AddLambda(
		[&Failures](UWorld*, UNetDriver*, ENetworkFailure::Type, const FString& Text) { Failures.Add(Text); });
	Session->StartConnect(0);
	const char* const Newcomers[] = {"127.0.2.5", "127.0.2.6", "127.0.2.7"};
	for (int32 Try = 0; Try < 3; ++Try)
	{
		SCOPED_TRACE(Try);
		// Each try takes the free place and loads its map; past the fair join time, a newcomer that
		// shows a proof takes its place (the first try's by its standing, the later ones' by the time).
		ASSERT_TRUE(Pump([&] { return Claims().Num() == Try + 1; }));
		const FString Proof = ProofFor(Newcomers[Try]);
		FPlatformTime::AdvanceManualClock(11.0);
		FRawPeer& Newcomer = Say(Newcomers[Try], Proof);
		ASSERT_TRUE(Pump([&] { return AnswerOf(Newcomer) != nullptr && (Retries().Num() > Try || Failures.Num() > 0); }));
		EXPECT_EQ(KindOf(*AnswerOf(Newcomer)), EWire::Welcome);
		Newcomer.Close();
		if (Try < 2)
		{
			ASSERT_EQ(Retries().Num(), Try + 1);
			EXPECT_EQ(Retries()[Try].Attempt, Try + 2);
			EXPECT_DOUBLE_EQ(Retries()[Try].DelaySeconds, 5.0 * (1 << Try));
			ASSERT_TRUE(Pump([&] { return Driver->ClientConnections.Num() == 0; }));
			FPlatformTime::AdvanceManualClock(5.0 * (1 << Try));
		}
	}
	const bool bBack = Pump([&] { return Session->GetClientWorld(0) != nullptr && Session->GetClientWorld(0)->GetNetMode() != NM_Client; });
	GEngine->OnNetworkFailure().Remove(Handle);
	EXPECT_TRUE(bBack);
	ASSERT_EQ(Failures.Num(), 1);
	EXPECT_EQ(Failures[0], TEXT("ServerBusy"));
	EXPECT_EQ(Retries().Num(), 2);
	EXPECT_EQ(Session->GetClientController(0), nullptr);
}

TEST_F(NetAdmissionTest, ABusyAnswersProofPutsOneConnectionBeforeAnAnonymousGuestAndIsAnonymousShownAgain)
{
	Start({{TEXT("MaxConnections"), TEXT("2")}, {TEXT("FairJoinSeconds"), TEXT("20")}});
	FRawPeer& First = Welcomed("127.0.2.1");
	FRawPeer& Second = Welcomed("127.0.2.2");
	const FString Proof = ProofFor("127.0.2.5");
	FRawPeer& Proven = Say("127.0.2.5", Proof);
	ASSERT_TRUE(Pump([&] { return AnswerOf(Proven) != nullptr && First.IsClosed(); }));
	EXPECT_EQ(KindOf(*AnswerOf(Proven)), EWire::Welcome);
	// The same proof again, from its address, is spent: the newcomer is anonymous, the guest stays,
	// and the busy answer carries a new proof, which counts once in turn.
	FRawPeer& Replay = Say("127.0.2.5", Proof);
	ASSERT_TRUE(Pump([&] { return AnswerOf(Replay) != nullptr; }));
	FString Fresh;
	ASSERT_TRUE(IsBusyAnswer(*AnswerOf(Replay), Fresh));
	EXPECT_NE(Fresh, Proof);
	EXPECT_FALSE(Second.IsClosed());
	FRawPeer& Again = Say("127.0.2.5", Fresh);
	ASSERT_TRUE(Pump([&] { return AnswerOf(Again) != nullptr && Second.IsClosed(); }));
	EXPECT_EQ(KindOf(*AnswerOf(Again)), EWire::Welcome);
	EXPECT_FALSE(Proven.IsClosed());
}

TEST_F(NetAdmissionTest, AnAccountCheckEndsWithItsConnectionAndHoldsItsTurnUntilItHasLetGo)
{
	Start({{TEXT("MaxAccountChecks"), TEXT("1")}, {TEXT("MaxHelloAccountChecks"), TEXT("1")}});
	ANetTestAccountGameMode::bHoldCancelled = true;
	FRawPeer& Gone = Say("127.0.2.1", FString(), TEXT("u-gone"));
	ASSERT_TRUE(Pump([] { return Claims().Num() == 1; }));
	Gone.Close();
	ASSERT_TRUE(Pump([] { return *Claims()[0].bCancelled; }));
	// Until the cancelled check has let go, it holds the one turn: the next Hello's account waits for
	// its Join, the newcomer welcomed as a guest.
	FRawPeer& Guest = Say("127.0.2.2", FString(), TEXT("u-2"));
	ASSERT_TRUE(Pump([&] { return AnswerOf(Guest) != nullptr; }));
	EXPECT_EQ(KindOf(*AnswerOf(Guest)), EWire::Welcome);
	EXPECT_EQ(Claims().Num(), 1);
	// Once it has, the turn is free; its answer goes to nobody.
	Claims()[0].Answer(FUniqueNetIdRepl(TEXT("u-gone")));
	FRawPeer& Next = Say("127.0.2.3", FString(), TEXT("u-3"));
	ASSERT_TRUE(Pump([] { return Claims().Num() == 2; }));
	EXPECT_EQ(Claims()[1].Id, TEXT("u-3"));
	EXPECT_EQ(AnswerOf(Next), nullptr);
	AGameModeBase* GameMode = Session->GetServerWorld()->GetAuthGameMode();
	EXPECT_EQ(GameMode->GetNumPlayers(), 0);
	EXPECT_FALSE(Guest.IsClosed());
}

TEST_F(NetAdmissionTest, AJoinsCheckWaitsForItsTurnBeforeAnyHellosAndAWaitingOneGoesWithItsConnection)
{
	Start({{TEXT("MaxAccountChecks"), TEXT("1")}, {TEXT("MaxHelloAccountChecks"), TEXT("1")}});
	FRawPeer& Checked = Say("127.0.2.1", FString(), TEXT("u-1"));
	ASSERT_TRUE(Pump([] { return Claims().Num() == 1; }));
	// Two guests join naming accounts while the Hello's check holds the turn: their checks wait.
	FRawPeer& Leaving = Welcomed("127.0.2.2");
	FRawPeer& Joining = Welcomed("127.0.2.3");
	Leaving.QueueFrame(JoinNaming(TEXT("u-2")));
	Joining.QueueFrame(JoinNaming(TEXT("u-3")));
	ASSERT_TRUE(Pump([&] { return Leaving.Unsent() == 0 && Joining.Unsent() == 0; }));
	Session->TickFrames(5, 0.001f);
	EXPECT_EQ(Claims().Num(), 1);
	// A Hello naming an account comes after the waiting Joins: it is taken as a guest's.
	FRawPeer& Later = Say("127.0.2.4", FString(), TEXT("u-4"));
	ASSERT_TRUE(Pump([&] { return AnswerOf(Later) != nullptr; }));
	EXPECT_EQ(KindOf(*AnswerOf(Later)), EWire::Welcome);
	// The first waiting one goes: its check is given up before it started.
	Leaving.Close();
	ASSERT_TRUE(Pump([&] { return Driver->ClientConnections.Num() == 3; }));
	// The Hello's check answers: the turn goes to the Join that waits, in order, and it logs in.
	Claims()[0].Answer(FUniqueNetIdRepl(TEXT("u-1")));
	ASSERT_TRUE(Pump([&] { return Claims().Num() == 2 && Checked.FindFrame(EWire::Welcome) != nullptr; }));
	EXPECT_EQ(Claims()[1].Id, TEXT("u-3"));
	Claims()[1].Answer(FUniqueNetIdRepl(TEXT("u-3")));
	AGameModeBase* GameMode = Session->GetServerWorld()->GetAuthGameMode();
	ASSERT_TRUE(Pump([&] { return GameMode->GetNumPlayers() == 1; }));
	EXPECT_EQ(Claims().Num(), 2);
}

TEST_F(NetAdmissionTest, AJoinsCheckStillWaitingForItsTurnAtItsLoginDeadlineIsNeverStartedAndItsPlayerLogsInAsAGuest)
{
	Start({{TEXT("MaxAccountChecks"), TEXT("1")}, {TEXT("MaxHelloAccountChecks"), TEXT("1")}, {TEXT("HandshakeTimeoutSeconds"), TEXT("30")}});
	FRawPeer& Guest = Welcomed("127.0.2.1");
	FPlatformTime::AdvanceManualClock(10.0);
	FRawPeer& Checked = Say("127.0.2.2", FString(), TEXT("u-1"));
	ASSERT_TRUE(Pump([] { return Claims().Num() == 1; }));
	Guest.QueueFrame(JoinNaming(TEXT("u-2")));
	ASSERT_TRUE(Pump([&] { return Guest.Unsent() == 0; }));
	Session->TickFrames(5, 0.001f);
	// The guest's login time is up while the Hello's check still holds the one turn.
	FPlatformTime::AdvanceManualClock(21.0);
	AGameModeBase* GameMode = Session->GetServerWorld()->GetAuthGameMode();
	ASSERT_TRUE(Pump([&] { return GameMode->GetNumPlayers() == 1; }));
	Claims()[0].Answer(FUniqueNetIdRepl(TEXT("u-1")));
	ASSERT_TRUE(Pump([&] { return Checked.FindFrame(EWire::Welcome) != nullptr; }));
	Session->TickFrames(5, 0.001f);
	EXPECT_EQ(Claims().Num(), 1);
	EXPECT_FALSE(Guest.IsClosed());
}

TEST_F(NetAdmissionTest, ConnectionsThatComeAndGoBeforeTheyJoinAreSaidALineAnIntervalAndStartNoCheckThatOutlivesThem)
{
	Start({});
	FNetTrafficLines Lines;
	constexpr int32 Flood = 30;
	for (int32 Index = 0; Index < Flood; ++Index)
	{
		FRawPeer& Peer = Say("127.0.3.1", FString(), FString::Printf(TEXT("flood-%d"), Index));
		ASSERT_TRUE(Pump([&] { return Peer.Unsent() == 0; }));
		Peer.Close();
	}
	ASSERT_TRUE(Pump([&] { return Driver->ClientConnections.Num() == 0; }));
	// Every check a Hello started went with its connection.
	for (const FNetTestAccountClaim& Claim : Claims())
	{
		EXPECT_TRUE(*Claim.bCancelled) << TCHAR_TO_UTF8(*Claim.Id);
	}
	EXPECT_EQ(Lines.Count(TEXT("New connection from")), 1);
	EXPECT_EQ(Lines.Count(TEXT("Closing the connection of")), 1);
	// Once the interval is over, one line counts the rest of each.
	FPlatformTime::AdvanceManualClock(1.0);
	Session->TickFrames(1, 0.001f);
	EXPECT_EQ(Lines.Count(FString::Printf(TEXT("%d more connections came"), Flood - 1)), 1);
	EXPECT_EQ(Lines.Count(FString::Printf(TEXT("%d more connections went before they joined"), Flood - 1)), 1);
	EXPECT_LE(Lines.Lines.Num(), 4) << TCHAR_TO_UTF8(*FString::Join(Lines.Lines, TEXT("\n")));
}

TEST_F(NetAdmissionTest, APeerThatGoesWithItsHelloAndJoinLogsInNobodyAndStartsNoCheck)
{
	Start({{TEXT("MaxConnections"), TEXT("1")}});
	FRawPeer& Guest = Welcomed("127.0.2.1");
	FNetTrafficLines Lines;
	// Each peer's Hello and Join reach the server with its close, before it has read any of them.
	const FString Named[] = {FString(), TEXT("u-gone")};
	for (const FString& Id : Named)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Id));
		// Its leaving is said in a line of its own.
		FPlatformTime::AdvanceManualClock(1.0);
		Peers.push_back(std::make_unique<FRawPeer>());
		FRawPeer& Gone = *Peers.back();
		const int32 Said = Lines.Count(TEXT("Closing the connection of 127.0.2.2"));
		ASSERT_TRUE(Gone.Connect(Driver->GetListenPort(), "127.0.2.2"));
		Gone.QueueFrame(ShowingHelloMessage({TEXT("Name=Gone")}, FString()));
		Gone.QueueFrame(Id.IsEmpty() ? JoinMessage() : JoinNaming(Id));
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
		while (Gone.Unsent() > 0 && std::chrono::steady_clock::now() < Deadline)
		{
			Gone.Pump();
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
		}
		ASSERT_EQ(Gone.Unsent(), 0u);
		Gone.Close();
		ASSERT_TRUE(Pump([&] { return Lines.Count(TEXT("Closing the connection of 127.0.2.2")) > Said && Driver->ClientConnections.Num() == 1; }));
	}
	// Neither took a place nor logged in, and the guest keeps the one place.
	EXPECT_EQ(Lines.Count(TEXT("Join succeeded")), 0) << TCHAR_TO_UTF8(*FString::Join(Lines.Lines, TEXT("\n")));
	EXPECT_EQ(Claims().Num(), 0);
	EXPECT_FALSE(Guest.IsClosed());
}

TEST_F(NetAdmissionTest, JoinsRefusedAtTheDoorAreSaidALineAnIntervalWithTheirCount)
{
	Start({});
	ANetTestAccountGameMode::bOnlyConfirmed = true;
	FNetTrafficLines Lines;
	// Guests welcomed at once whose Joins are refused: one names no account on a server that admits
	// only confirmed ones, the next cannot be read.
	constexpr int32 Flood = 20;
	for (int32 Index = 0; Index < Flood; ++Index)
	{
		FRawPeer& Peer = Say("127.0.3.1");
		Peer.QueueFrame(Index % 2 == 0 ? JoinMessage() : KindMessage(EWire::Join));
		ASSERT_TRUE(Pump([&] { return Peer.IsClosed(); }));
	}
	ASSERT_TRUE(Pump([&] { return Driver->ClientConnections.Num() == 0; }));
	EXPECT_EQ(Lines.Count(TEXT("Login refused a client")) + Lines.Count(TEXT("Join could not be read")), 1)
		<< TCHAR_TO_UTF8(*FString::Join(Lines.Lines, TEXT("\n")));
	FPlatformTime::AdvanceManualClock(1.0);
	Session->TickFrames(1, 0.001f);
	EXPECT_EQ(Lines.Count(FString::Printf(TEXT("%d more connections were refused at the door"), Flood - 1)), 1)
		<< TCHAR_TO_UTF8(*FString::Join(Lines.Lines, TEXT("\n")));
}

TEST_F(NetAdmissionTest, AJoinWhoseCheckMayNotWaitIsToldBusyWithAProofAndAJoinNamingItsHellosAccountIsCheckedBeforeTheOthers)
{
	Start({{TEXT("MaxAccountChecks"), TEXT("1")}, {TEXT("MaxHelloAccountChecks"), TEXT("0")}, {TEXT("MaxWaitingAccountChecks"), TEXT("1")}});
	FNetTrafficLines Lines;
	// Guests whose Joins name accounts their Hellos did not: one check runs, one waits.
	FRawPeer& Waiting = HoldTheTurnAndTheWait();
	EXPECT_FALSE(Waiting.IsClosed());
	// The next would wait past it: told the server is busy with a proof, not held, nothing started.
	FRawPeer& Turned = Welcomed("127.0.2.3");
	Turned.QueueFrame(JoinNaming(TEXT("h-3")));
	ASSERT_TRUE(Pump([&] { return Turned.IsClosed(); }));
	FString Proof;
	ASSERT_TRUE(Turned.Frames.Num() > 0 && IsBusyAnswer(Turned.Frames.Last(), Proof));
	EXPECT_FALSE(Proof.IsEmpty());
	EXPECT_EQ(Lines.Count(TEXT("account checks running")), 1) << TCHAR_TO_UTF8(*FString::Join(Lines.Lines, TEXT("\n")));
	// A player whose Join names the account its Hello named showed more: it takes the waiting one's
	// place (that one told busy in turn) and its check is the next to run.
	FRawPeer& Player = Say("127.0.2.4", FString(), TEXT("u-1"));
	ASSERT_TRUE(Pump([&] { return Player.FindFrame(EWire::Welcome) != nullptr; }));
	Player.QueueFrame(JoinNaming(TEXT("u-1")));
	ASSERT_TRUE(Pump([&] { return Waiting.IsClosed(); }));
	EXPECT_TRUE(ToldBusy(Waiting));
	EXPECT_EQ(Claims().Num(), 1);
	Claims()[0].Answer(FUniqueNetIdRepl());
	ASSERT_TRUE(Pump([] { return Claims().Num() == 2; }));
	EXPECT_EQ(Claims()[1].Id, TEXT("u-1"));
	Claims()[1].Answer(FUniqueNetIdRepl(TEXT("u-1")));
	AGameModeBase* GameMode = Session->GetServerWorld()->GetAuthGameMode();
	ASSERT_TRUE(Pump([&] { return GameMode->GetNumPlayers() == 2; }));
	EXPECT_EQ(Claims().Num(), 2);
}

TEST_F(NetAdmissionTest, AClientToldBusyAtItsJoinTriesAgainWithItsProofAndAccountWhoseCheckGoesFirst)
{
	Start({{TEXT("MaxAccountChecks"), TEXT("1")}, {TEXT("MaxWaitingAccountChecks"), TEXT("1")}, {TEXT("BusyRetries"), TEXT("2")},
			  {TEXT("BusyRetrySeconds"), TEXT("1")}},
		1);
	FRawPeer& Waiting = HoldTheTurnAndTheWait();
	// The client's first Hello names no account; its Join does, and finds no turn nor room to wait.
	SignInClient();
	Session->StartConnect(0);
	ASSERT_TRUE(Pump([] { return Retries().Num() == 1; }));
	EXPECT_EQ(Claims().Num(), 1);
	EXPECT_FALSE(Waiting.IsClosed());
	// Its next try shows the answer's proof and names its account at its Hello and Join: its check
	// takes the waiting one's place and runs at the next turn.
	FPlatformTime::AdvanceManualClock(1.0);
	ASSERT_TRUE(Pump([&] { return Waiting.IsClosed(); }));
	EXPECT_TRUE(ToldBusy(Waiting));
	Claims()[0].Answer(FUniqueNetIdRepl());
	ASSERT_TRUE(Pump([] { return Claims().Num() == 2; }));
	EXPECT_EQ(Claims()[1].Id, TEXT("u-load"));
	Claims()[1].Answer(FUniqueNetIdRepl(TEXT("u-load")));
	ASSERT_TRUE(Pump([&] { return Session->GetClientController(0) != nullptr; }));
	EXPECT_EQ(Retries().Num(), 1);
}
