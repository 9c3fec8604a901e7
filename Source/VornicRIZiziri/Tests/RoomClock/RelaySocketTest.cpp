// The relay socket: JSON objects in and out over one WebSocket, reconnecting after every failure with
// the capped doubling delay (driven on the core ticker), giving up after its retries, calling
// nothing once closed or destroyed, keeping what waits for the game thread under its cap, shed
// fairly among senders, and handing frames over made whole (but for those its owner keeps unread).
#include "Engine/World.h"
#include "UObject/UObjectGlobals.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Collab/VornicRelaySocket.h"
#include "Collab/VornicCollab.h"
#include "Collab/VornicIntakePool.h"

#include "Algo/Count.h"
#include "Containers/Ticker.h"
#include "HAL/PlatformTime.h"
#include "Misc/OutputDeviceMemory.h"
#include "TestServers.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/GameThreadPump.h"
#include "Tests/ScopedSetting.h"
#include "WebSocketsModule.h"
#include "Tests/StoppedClock.h"
#include "Dom/JsonValue.h"
#include "HAL/Event.h"
#include "HAL/PlatformTLS.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include <sched.h>
#include <sys/resource.h>
#include <dirent.h>

#include <cstdio>
#include <cstdlib>

using VornicTests::FStoppedClock;

using VornicTests::PumpUntil;

namespace
{
	// A relay socket with a record of what it reported.
	struct FWatched
	{
		FWatched()
		{
			Socket->OnOpened.BindLambda([this] { ++Opened; });
			Socket->OnMessage.BindLambda([this](const TSharedRef<FJsonObject>& Message) { Messages.Add(Message); });
			Socket->OnClosed.BindLambda([this](bool bRetry, const FString& Reason) { Closes.Emplace(bRetry, Reason); });
		}

		// Opens the socket to the relay and says hello: the peer id the relay gives, -1 when it did not.
		int32 Join(const VornicTest::FWebSocketRelayServer& Relay)
		{
			Socket->Open(UTF8_TO_TCHAR(Relay.Url().c_str()), -1, 5.0f);
			const TSharedRef<FJsonObject> Hello = MakeShared<FJsonObject>();
			Hello->SetStringField(TEXT("t"), TEXT("hello"));
			if (!PumpUntil([&] { return Opened == 1; }) || !Socket->Send(Hello) || !PumpUntil([&] { return Messages.Num() == 1; }))
			{
				return -1;
			}
			const int32 Id = static_cast<int32>(Messages[0]->GetNumberField(TEXT("id")));
			Messages.Reset();
			return Id;
		}

		TSharedRef<FVornicRelaySocket, ESPMode::ThreadSafe> Socket = MakeShared<FVornicRelaySocket, ESPMode::ThreadSafe>(TEXT("scene"));
		int32 Opened = 0;
		TArray<TSharedRef<FJsonObject>> Messages;
		TArray<TPair<bool, FString>> Closes;
	};

	// A room session in a world of its own, its relay socket connecting to an echo server (what the
	// session sends comes back as the relay's own).
	struct FSessionOnEcho
	{
		FSessionOnEcho()
		{
			Session->bActive = true;
			Session->ConnectRelay(UTF8_TO_TCHAR(Server.Url().c_str()));
		}
		~FSessionOnEcho() { World->DestroyWorld(false); }

		VornicTest::FWebSocketEchoServer Server;
		UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
		UVornicCollabSceneSession* Session = NewObject<UVornicCollabSceneSession>(World);
	};

	// A member joined on the test relay, its intake made with one of the relay limits set.
	struct FMemberWithLimit
	{
		FMemberWithLimit(const TCHAR* Key, const TCHAR* Value) : Setting(TEXT("VornicRelayLimits"), Key, Value) { MemberId = Member.Join(Relay); }

		const VornicTests::FScopedSetting Setting;
		FTestWorld Engine;
		VornicTest::FWebSocketRelayServer Relay;
		FWatched Member;
		int32 MemberId = -1;
	};

	// A member joined on the test relay.
	struct FJoined
	{
		FTestWorld Engine;
		VornicTest::FWebSocketRelayServer Relay;
		FWatched Member;
		const int32 MemberId = Member.Join(Relay);
	};

	// A local address where nothing listens (a privileged port no test server takes).
	FString DeadUrl()
	{
		return TEXT("ws://127.0.0.1:1/");
	}

	// The peers as the owner lists them from its welcome (under no account): they were here before
	// the member came, so each has its whole budget.
	void ListAtWelcome(FVornicRelayIntake& Intake, std::initializer_list<int32> Peers)
	{
		FVornicRelaySenders Senders;
		Senders.Welcome = 1;
		for (const int32 Peer : Peers)
		{
			Senders.Accounts.Add(Peer, -1);
		}
		Intake.SetSenders(Senders);
	}

	// Lets go of a reading thread held on the event when the test ends, however it ends.
	struct FReleaseAtEnd
	{
		FEvent* Event;
		~FReleaseAtEnd() { Event->Trigger(); }
	};
}

TEST(RelaySocket, CarriesJsonObjectsBothWays)
{
	FTestWorld Engine;
	VornicTest::FWebSocketEchoServer Server;
	FWatched W;
	EXPECT_FALSE(W.Socket->Send(MakeShared<FJsonObject>()));
	W.Socket->Open(UTF8_TO_TCHAR(Server.Url().c_str()), -1, 5.0f);
	ASSERT_TRUE(PumpUntil([&] { return W.Opened == 1; }));
	EXPECT_TRUE(W.Socket->IsOpen());
	const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
	Ev->SetStringField(TEXT("t"), TEXT("ev"));
	Ev->SetStringField(TEXT("k"), TEXT("tap"));
	ASSERT_TRUE(W.Socket->Send(Ev));
	ASSERT_TRUE(PumpUntil([&] { return W.Messages.Num() == 1; }));
	EXPECT_EQ(W.Messages[0]->GetStringField(TEXT("k")), TEXT("tap"));

	// A raw-text hook that consumes a frame keeps even a JSON object from the owner.
	W.Socket->OnRawText.BindLambda([](const FString&) { return true; });
	ASSERT_TRUE(W.Socket->Send(Ev));
	ASSERT_TRUE(W.Socket->Send(Ev));
	ASSERT_TRUE(PumpUntil([&] { return Server.ConnectionCount() >= 1; }));
	FGameThreadQueue::WaitForWork(0.05);
	FGameThreadQueue::Drain();
	EXPECT_EQ(W.Messages.Num(), 1);
	EXPECT_TRUE(W.Closes.IsEmpty());
}

TEST(RelaySocket, RetriesWithACappedDoublingDelayAndGivesUpAfterItsRetries)
{
	FTestWorld Engine;
	FWatched W;
	W.Socket->Open(DeadUrl(), 4, 3.0f);
	TArray<float> Delays;
	for (int32 Failure = 0; Failure < 5; ++Failure)
	{
		ASSERT_TRUE(PumpUntil([&] { return W.Closes.Num() == Failure + 1; })) << Failure;
		EXPECT_TRUE(W.Closes.Last().Value.StartsWith(TEXT("connection failed (")));
		if (!W.Closes.Last().Key)
		{
			break;
		}
		Delays.Add(W.Socket->LastRetryDelay);
		// Nothing reconnects before the delay has passed on the ticker.
		FTSTicker::GetCoreTicker().Tick(W.Socket->LastRetryDelay * 0.5f);
		FGameThreadQueue::Drain();
		EXPECT_EQ(W.Closes.Num(), Failure + 1);
		FTSTicker::GetCoreTicker().Tick(W.Socket->LastRetryDelay * 0.5f + 0.01f);
	}
	EXPECT_EQ(Delays, (TArray<float>{1.0f, 2.0f, 3.0f, 3.0f}));
	ASSERT_EQ(W.Closes.Num(), 5);
	EXPECT_FALSE(W.Closes.Last().Key);
	EXPECT_TRUE(W.Socket->bStopped);
}

// A relay address may carry a token in its query (or user information): a failed socket's
// reports and log lines never repeat it.
TEST(RelaySocket, AFailedSocketShowsNoCredentialsOfItsAddress)
{
	FTestWorld Engine;
	for (const TCHAR* Url : {TEXT("ws://ann:pw-SECRET@127.0.0.1:1/ws?token=tk-SECRET"), TEXT("ws://127.0.0.1:1/ws?token=tk-SECRET&room=7")})
	{
		FScopedLogCapture Log;
		FWatched W;
		W.Socket->Open(Url, 0, 1.0f);
		ASSERT_TRUE(PumpUntil([&] { return W.Closes.Num() == 1; })) << TCHAR_TO_UTF8(Url);
		EXPECT_FALSE(W.Closes[0].Key);
		EXPECT_EQ(W.Closes[0].Value.Find(TEXT("SECRET")), INDEX_NONE) << TCHAR_TO_UTF8(*W.Closes[0].Value);
		EXPECT_EQ(Log.GetText().Find(TEXT("SECRET")), INDEX_NONE) << TCHAR_TO_UTF8(*Log.GetText());
	}
}

TEST(RelaySocket, ClosingInsideTheReportOrAnEmptyAddressArmsNothing)
{
	FTestWorld Engine;
	FWatched W;
	W.Socket->Open(TEXT(""), -1, 0.5f);
	EXPECT_EQ(W.Socket->MaxDelay, 1.0f);
	FGameThreadQueue::WaitForWork(0.05);
	FGameThreadQueue::Drain();
	EXPECT_TRUE(W.Closes.IsEmpty());

	W.Socket->OnClosed.BindLambda([&W](bool bRetry, const FString& Reason) {
		W.Closes.Emplace(bRetry, Reason);
		W.Socket->Close();
	});
	W.Socket->Open(DeadUrl(), -1, 5.0f);
	ASSERT_TRUE(PumpUntil([&] { return W.Closes.Num() == 1; }));
	FTSTicker::GetCoreTicker().Tick(70.0f);
	FGameThreadQueue::WaitForWork(0.05);
	FGameThreadQueue::Drain();
	EXPECT_EQ(W.Closes.Num(), 1);
}

TEST(RelaySocket, ClosingAnOpenSocketSaysByeAndCallsNothing)
{
	FTestWorld Engine;
	VornicTest::FWebSocketEchoServer Server;
	int32 Calls = 0;
	{
		FWatched W;
		W.Socket->Open(UTF8_TO_TCHAR(Server.Url().c_str()), -1, 5.0f);
		ASSERT_TRUE(PumpUntil([&] { return W.Opened == 1; }));
		W.Socket->OnClosed.BindLambda([&Calls](bool, const FString&) { ++Calls; });
		W.Socket->Close();
		EXPECT_FALSE(W.Socket->IsOpen());
		// The released connection is kept until its closing handshake is done.
		ASSERT_TRUE(PumpUntil([&] { return Server.LastCloseCodeReceived() != 0; }));
		EXPECT_EQ(Server.LastCloseCodeReceived(), 1000);
		FTSTicker::GetCoreTicker().Tick(70.0f);
		W.Socket->Open(UTF8_TO_TCHAR(Server.Url().c_str()), -1, 5.0f);
		ASSERT_TRUE(PumpUntil([&] { return W.Opened == 2; }));
	}
	// Destroyed while open: none of its delegates is called.
	FGameThreadQueue::WaitForWork(0.05);
	FGameThreadQueue::Drain();
	EXPECT_EQ(Calls, 0);
}

TEST(RelaySocket, ARoomSessionSpeaksThroughItsRelaySocket)
{
	FTestWorld Engine;
	FSessionOnEcho Echo;
	UVornicCollabSceneSession* Session = Echo.Session;
	ASSERT_TRUE(PumpUntil([&] { return Session->IsSocketOpen(); }));
	// The relay's welcome (here echoed back) gives the session its peer id.
	const TSharedRef<FJsonObject> Welcome = MakeShared<FJsonObject>();
	Welcome->SetStringField(TEXT("t"), TEXT("welcome"));
	Welcome->SetNumberField(TEXT("id"), 4);
	Session->Send(Welcome);
	ASSERT_TRUE(PumpUntil([&] { return Session->MyPeerId == 4; }));
}

// A room session's hold for its snapshot keeps the room's events in the relay's compact form: while
// it holds, its socket hands such events over compact (what acts at once, and every other message,
// whole), and once it stops, whole again.
TEST(RelaySocket, ARoomSessionsHoldKeepsTheRoomsEventsCompact)
{
	FTestWorld Engine;
	FSessionOnEcho Echo;
	UVornicCollabSceneSession* Session = Echo.Session;
	ASSERT_TRUE(PumpUntil([&] { return Session->IsSocketOpen(); }));
	const TSharedPtr<FVornicRelaySocket, ESPMode::ThreadSafe> Socket = Session->GetRelaySocket();
	// What comes back (after the session's hello) is seen, and taken, before the session reads it.
	TArray<FString> Seen;
	Socket->OnRawText.BindLambda([&Seen, Raw = Socket.Get()](const FString&) {
		const FVornicRelayFrame* Handed = Raw->GetHandedFrame();
		FString Kind;
		if (Handed && Handed->Message.IsValid() && Handed->Message->TryGetStringField(TEXT("k"), Kind))
		{
			Seen.Add(Kind + (VornicCollab::IsWhole(*Handed->Message) ? TEXT(" whole") : TEXT(" compact")));
		}
		return true;
	});
	const auto Send = [Session](const TCHAR* Type, const TCHAR* Kind) {
		const TSharedPtr<FJsonObject> Message = VornicCollab::FromJson(FString::Printf(TEXT("{\"t\":\"%s\",\"k\":\"%s\",\"guid\":\"g\",\"rows\":[[1,2],{\"a\":[3]}]}"), Type, Kind));
		Session->Send(Message.ToSharedRef());
	};
	Session->SetHoldInbound(true);
	Send(TEXT("ev"), TEXT("vis"));
	Send(TEXT("ev"), TEXT("perm"));
	Send(TEXT("sync"), TEXT("state"));
	ASSERT_TRUE(PumpUntil([&] { return Seen.Num() == 3; }));
	Session->SetHoldInbound(false);
	Send(TEXT("ev"), TEXT("vis"));
	ASSERT_TRUE(PumpUntil([&] { return Seen.Num() == 4; }));
	EXPECT_EQ(std::string(TCHAR_TO_UTF8(*FString::Join(Seen, TEXT(", ")))), "vis compact, perm whole, state whole, vis whole");
}

// The sender of a relayed message is the relay's to say: a machine that writes a "from" of its own
// into what it sends is not believed. The test relay stamps the real sender over it, so the message
// arrives as the sender's own; a relay that adds a second "from" instead has the message dropped.
TEST(RelaySocket, AMessageThatNamesItsOwnSenderIsDropped)
{
	FTestWorld Engine;
	VornicTest::FWebSocketRelayServer Relay;
	FWatched Ada;
	FWatched Bob;
	for (FWatched* W : {&Ada, &Bob})
	{
		W->Socket->Open(UTF8_TO_TCHAR(Relay.Url().c_str()), -1, 5.0f);
		ASSERT_TRUE(PumpUntil([W] { return W->Opened == 1; }));
		const TSharedRef<FJsonObject> Hello = MakeShared<FJsonObject>();
		Hello->SetStringField(TEXT("t"), TEXT("hello"));
		ASSERT_TRUE(W->Socket->Send(Hello));
		ASSERT_TRUE(PumpUntil([W] { return W->Messages.Num() == 1; }));
	}
	const int32 AdaId = static_cast<int32>(Ada.Messages[0]->GetNumberField(TEXT("id")));
	for (const TCHAR* Kind : {TEXT("forged"), TEXT("plain")})
	{
		const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
		Ev->SetStringField(TEXT("t"), TEXT("ev"));
		Ev->SetStringField(TEXT("k"), Kind);
		if (FString(Kind) == TEXT("forged"))
		{
			Ev->SetNumberField(TEXT("from"), 99);
		}
		ASSERT_TRUE(Ada.Socket->Send(Ev));
	}
	ASSERT_TRUE(PumpUntil([&] { return Bob.Messages.ContainsByPredicate([](const TSharedRef<FJsonObject>& M) { return M->GetStringField(TEXT("k")) == TEXT("plain"); }); }));
	for (const TSharedRef<FJsonObject>& M : Bob.Messages)
	{
		if (M->GetStringField(TEXT("k")) == TEXT("forged"))
		{
			EXPECT_EQ(static_cast<int32>(M->GetNumberField(TEXT("from"))), AdaId);
		}
	}
	EXPECT_EQ(static_cast<int32>(Bob.Messages.Last()->GetNumberField(TEXT("from"))), AdaId);

	// A name is the same name however it is spelt: escaped, or in other letter case, as the object
	// reads it. The same name in two different objects is two fields.
	struct FCase
	{
		const TCHAR* Text;
		bool bTwice;
	};
	const FCase Cases[] = {
		{TEXT(R"({"from":1,"t":"ev","x":{"from":2},"s":"\"from\""})"), false},
		{TEXT(R"({"from":1,"t":"ev","from":2})"), true},
		{TEXT(R"({"from":1,"t":"ev","fr\u006fm":2})"), true},
		{TEXT(R"({"from":1,"t":"ev","FROM":2})"), true},
		{TEXT(R"({"from":1,"x":{"a":1,"\u0041":2}})"), true},
		{TEXT(R"({"from":1,"x":[{"a":1},{"a":2}]})"), false},
		{TEXT(R"({"":1,"":2})"), true},
		{TEXT(R"({"from":1,"t":"ev","k":"a","x":[1,{"k":2}]})"), false},
		{TEXT(R"({"from":1,"s":"a\":b","t\"":"\\","x":["from" , 2]})"), false},
		{TEXT("{\"from\" :\t1,\n\"t\":\"ev\", \"from\"\r\n: 2}"), true},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(VornicCollab::HasDuplicateNames(Case.Text), Case.bTwice) << TCHAR_TO_UTF8(Case.Text);
		EXPECT_EQ(VornicCollab::FromRelayText(Case.Text).IsValid(), !Case.bTwice) << TCHAR_TO_UTF8(Case.Text);
	}
}

// Four loud senders, each within its budget, send five frames of 3 MiB each, more together than a
// member may leave waiting (as the bytes they hold once read); then a quiet one sends ten frames of
// 66 KB (too long for the small frames' reserve). All of it has reached the member before its game
// thread runs: by then it has shed what passes its cap (what waits is counted wherever it waits),
// and what it shed is the loud senders' frames, as many of one as of another, never the quiet
// one's.
TEST(RelaySocket, WhatWaitsIsCappedBeforeTheGameThreadRunsAndAQuietSenderIsNotShedForLoudOnes)
{
	FTestWorld Engine;
	VornicTest::FWebSocketRelayServer Relay;
	FWatched Member;
	const int32 MemberId = Member.Join(Relay);
	ASSERT_NE(MemberId, -1);
	ListAtWelcome(*Member.Socket->Intake, {2, 3, 4, 5, 6});

	// Frames as the relay hands them over, stamped with their senders.
	const auto Frame = [](int32 From, int32 Number, int32 Chars) {
		const std::string Head = "{\"from\":" + std::to_string(From) + ",\"t\":\"ev\",\"n\":" + std::to_string(Number) + ",\"pad\":\"";
		return Head + std::string(size_t(Chars) - Head.size() - 2, 'x') + "\"}";
	};
	constexpr int32 Loud = 5;
	constexpr int32 Quiet = 10;
	const int64 ReadBefore = FWebSocketsModule::GetTextBytesQueued();
	int64 Sent = 0;
	const int32 LoudSenders[] = {2, 3, 5, 6};
	for (int32 Number = 0; Number < Loud; ++Number)
	{
		for (const int32 From : LoudSenders)
		{
			Relay.SendAsIs("", MemberId, Frame(From, Number, 3 * 1024 * 1024));
			Sent += 3 * 1024 * 1024;
		}
	}
	for (int32 Number = 0; Number < Quiet; ++Number)
	{
		Relay.SendAsIs("", MemberId, Frame(4, Number, 66000));
		Sent += 66000;
	}
	ASSERT_TRUE(VornicTests::WaitWithoutRunning([&] { return FWebSocketsModule::GetTextBytesQueued() - ReadBefore >= Sent; }, 60.0));
	const FVornicRelayIntake& Intake = *Member.Socket->Intake;
	EXPECT_GT(Intake.NumShed.load(), 0) << "what waits for the game thread counts against the cap";
	EXPECT_LE(Intake.GetWaitingBytes(), FVornicRelayIntake::MaxWaitingBytes);

	ASSERT_TRUE(PumpUntil([&] { return Member.Messages.Num() + Intake.NumShed == 4 * Loud + Quiet; }, 60.0));
	EXPECT_LE(Intake.GetPeakWaitingBytes(), FVornicRelayIntake::MaxWaitingBytes);
	EXPECT_EQ(Intake.NumWaiting(), 0);
	EXPECT_EQ(Intake.GetWaitingBytes(), 0);
	TMap<int32, int32> Taken;
	for (const TSharedRef<FJsonObject>& Message : Member.Messages)
	{
		++Taken.FindOrAdd(static_cast<int32>(Message->GetNumberField(TEXT("from"))));
	}
	EXPECT_EQ(Taken.FindRef(4), Quiet);
	int32 Most = 0;
	int32 Fewest = Loud;
	int32 LoudTaken = 0;
	for (const int32 From : LoudSenders)
	{
		Most = FMath::Max(Most, Taken.FindRef(From));
		Fewest = FMath::Min(Fewest, Taken.FindRef(From));
		LoudTaken += Taken.FindRef(From);
	}
	EXPECT_LE(Most - Fewest, 1) << Most << " and " << Fewest;
	EXPECT_LT(LoudTaken, 4 * Loud);
}

// Eight loud senders send five frames of 1 MB each, more together than a member may leave waiting;
// then a quiet one sends one frame of 4 MB (longer than anything a loud one holds), and the loud
// ones go on. What a sender sent over the window decides who gives way, not what it holds: the
// quiet frame is handed over, and the loud senders' frames are shed.
TEST(RelaySocket, AQuietSendersLongFrameIsNotShedForLouderSendersShorterOnes)
{
	// What the senders sent does not fade while the test sends.
	const FStoppedClock Clock;
	FTestWorld Engine;
	VornicTest::FWebSocketRelayServer Relay;
	FWatched Member;
	const int32 MemberId = Member.Join(Relay);
	ASSERT_NE(MemberId, -1);
	ListAtWelcome(*Member.Socket->Intake, {2, 3, 4, 5, 6, 7, 8, 9, 20});

	const auto Frame = [](int32 From, int32 Chars) {
		const std::string Head = "{\"from\":" + std::to_string(From) + ",\"t\":\"ev\",\"pad\":\"";
		return Head + std::string(size_t(Chars) - Head.size() - 2, 'x') + "\"}";
	};
	constexpr int32 Quiet = 20;
	int32 Sent = 0;
	int64 Bytes = 0;
	const auto Send = [&](int32 From, int32 Chars) {
		Relay.SendAsIs("", MemberId, Frame(From, Chars));
		++Sent;
		Bytes += Chars;
	};
	const int64 ReadBefore = FWebSocketsModule::GetTextBytesQueued();
	for (int32 Round = 0; Round < 7; ++Round)
	{
		if (Round == 5)
		{
			Send(Quiet, 4 * 1000 * 1000);
		}
		for (int32 From = 2; From < 10; ++From)
		{
			Send(From, 1000 * 1000);
		}
	}
	ASSERT_TRUE(VornicTests::WaitWithoutRunning([&] { return FWebSocketsModule::GetTextBytesQueued() - ReadBefore >= Bytes; }, 60.0));
	const FVornicRelayIntake& Intake = *Member.Socket->Intake;
	EXPECT_GT(Intake.NumShed.load(), 0);
	ASSERT_TRUE(PumpUntil([&] { return Member.Messages.Num() + Intake.NumShed == Sent; }, 60.0));
	const int32 QuietTaken = int32(Algo::CountIf(Member.Messages, [](const TSharedRef<FJsonObject>& Message) { return Message->GetNumberField(TEXT("from")) == Quiet; }));
	EXPECT_EQ(QuietTaken, 1);
}

// A frame whose stamp names a sender past its budget is dropped on the socket's thread before it is
// made into text: its bytes are refused by the socket's filter, nothing of it is queued, and it
// counts as over budget. The sender's frame that its budget pays still comes.
TEST(RelaySocket, AFrameOfASenderPastItsBudgetIsDroppedBeforeItIsMadeIntoText)
{
	const FStoppedClock Clock;
	FJoined Joined;
	ASSERT_NE(Joined.MemberId, -1);
	FWatched& Member = Joined.Member;
	const int32 MemberId = Joined.MemberId;
	VornicTest::FWebSocketRelayServer& Relay = Joined.Relay;
	// Peer 5 came after this machine: on a stopped clock its connection earns nothing, and a frame
	// of 6 MiB lacks more than a newcomer's start (nor would its connection earn it soon).
	FVornicRelaySenders Listed;
	Listed.Accounts.Add(5, -1);
	FVornicRelayIntake& Intake = *Member.Socket->Intake;
	Intake.SetSenders(Listed);
	const auto Frame = [](int32 Chars) {
		const std::string Head = "{\"from\":5,\"t\":\"ev\",\"pad\":\"";
		return Head + std::string(size_t(Chars) - Head.size() - 2, 'x') + "\"}";
	};
	constexpr int32 Long = 6 * 1024 * 1024;
	const int64 FilteredBefore = FWebSocketsModule::GetTextBytesFiltered();
	const int64 QueuedBefore = FWebSocketsModule::GetTextBytesQueued();
	for (int32 I = 0; I < 4; ++I)
	{
		Relay.SendAsIs("", MemberId, Frame(Long));
	}
	Relay.SendAsIs("", MemberId, Frame(1000));
	// The socket counts what it read once it has handed it on.
	const auto Read = [&] { return FWebSocketsModule::GetTextBytesFiltered() - FilteredBefore + FWebSocketsModule::GetTextBytesQueued() - QueuedBefore; };
	ASSERT_TRUE(PumpUntil([&] { return Member.Messages.Num() == 1 && Read() == 4 * Long + 1000; }));
	EXPECT_EQ(FWebSocketsModule::GetTextBytesFiltered() - FilteredBefore, 4 * Long);
	EXPECT_EQ(FWebSocketsModule::GetTextBytesQueued() - QueuedBefore, 1000);
	EXPECT_EQ(Intake.NumOverBudget.load(), 4);
}

// Every frame is made whole on the intake's reading threads before the game thread gets it, except
// those its owner keeps unread while it says so: they come in their compact form (and read as any
// other once asked for); and those read while kept, handed over after the owner stopped keeping
// them, are made whole first. A frame its owner reads nothing of beyond its top level is never made.
TEST(RelaySocket, FramesComeWholeToTheGameThreadExceptThoseItsOwnerKeepsUnread)
{
	FTestWorld Engine;
	VornicTest::FWebSocketRelayServer Relay;
	FWatched Member;
	FVornicRelayIntake& Intake = *Member.Socket->Intake;
	Intake.MayKeepUnread = [](const FJsonObject& Message) { return Message.HasField(TEXT("keep")); };
	Intake.ReadsFields = [](const FJsonObject& Message) { return !Message.HasField(TEXT("unread")); };
	const int32 MemberId = Member.Join(Relay);
	ASSERT_NE(MemberId, -1);
	constexpr int32 Host = 2;
	constexpr int32 Guest = 3;
	// Both were here before the member.
	FVornicRelaySenders Senders;
	Senders.HostPeerId = Host;
	Senders.Welcome = 1;
	Senders.Accounts.Add(Host, -1);
	Senders.Accounts.Add(Guest, -1);
	Intake.SetSenders(Senders);
	TArray<FString> Seen;
	Member.Socket->OnRawText.BindLambda([&Seen, Raw = &Member.Socket.Get()](const FString&) {
		const FVornicRelayFrame* Handed = Raw->GetHandedFrame();
		const TSharedPtr<FJsonObject> Message = Handed ? Handed->Message : nullptr;
		const TCHAR* Kind = !Message.IsValid() ? TEXT("") : Message->HasField(TEXT("keep")) ? TEXT("kept ") : Message->HasField(TEXT("unread")) ? TEXT("unread ") : TEXT("other ");
		Seen.Add(Message.IsValid() ? FString(Kind) + (VornicCollab::IsWhole(*Message) ? TEXT("whole") : TEXT("compact")) : TEXT("none"));
		return false;
	});
	std::string Rows;
	for (int32 Row = 0; Row < 200; ++Row)
	{
		Rows += (Row ? ",{\"p\":[1,2,3],\"n\":" : "{\"p\":[1,2,3],\"n\":") + std::to_string(Row) + "}";
	}
	int32 Sent = 0;
	const auto Send = [&](int32 From, bool bKeep, bool bUnread = false) {
		Relay.SendAsIs("", MemberId, "{\"from\":" + std::to_string(From) + ",\"t\":\"ev\"" + (bKeep ? ",\"keep\":1" : "") + (bUnread ? ",\"unread\":1" : "") + ",\"rows\":[" + Rows + "]}");
		++Sent;
	};
	// What was handed over, sorted (the host's frames may overtake the others).
	const auto Handed = [&](const TCHAR* Expected) {
		const bool bAll = PumpUntil([&] { return Member.Messages.Num() == Sent; });
		Seen.Sort();
		const FString Got = FString::Join(Seen, TEXT(", "));
		Seen.Reset();
		return bAll && Got == Expected ? testing::AssertionSuccess() : testing::AssertionFailure() << TCHAR_TO_UTF8(*Got);
	};

	// Nothing kept: every frame comes whole, the kind the owner may keep too, but for one the owner
	// reads nothing of.
	Send(Guest, true);
	Send(Guest, false);
	Send(Host, true);
	Send(Guest, false, true);
	EXPECT_TRUE(Handed(TEXT("kept whole, kept whole, other whole, unread compact")));

	// Kept: those frames come compact, the others whole.
	Intake.SetKeepsUnread(true);
	Send(Guest, true);
	Send(Guest, false);
	Send(Host, true);
	EXPECT_TRUE(Handed(TEXT("kept compact, kept compact, other whole")));
	for (int32 Last = 1; Last <= 3; ++Last)
	{
		const TArray<TSharedPtr<FJsonValue>>* Made = nullptr;
		ASSERT_TRUE(Member.Messages.Last(Last - 1)->TryGetArrayField(TEXT("rows"), Made));
		EXPECT_EQ(Made->Num(), 200);
	}

	// Read while kept, handed over once the owner no longer keeps them: made whole first.
	const int32 ReadBefore = Intake.NumReadFirst();
	for (int32 I = 0; I < 4; ++I)
	{
		Send(Host, true);
	}
	ASSERT_TRUE(VornicTests::WaitWithoutRunning([&] { return Intake.NumReadFirst() == ReadBefore + 4; }, 20.0));
	Intake.SetKeepsUnread(false);
	EXPECT_TRUE(Handed(TEXT("kept whole, kept whole, kept whole, kept whole")));
}

// A frame's model may hold nearly sixty times its text ("{}", {"a":0} and "[]" by the hundred
// thousand, arrays nested as deep as the reader takes): the intake makes every frame whole on its
// reading thread, a model longer than the read-ahead alone once the frame before it is let go, so
// that the game thread makes nothing and what is made is counted. A frame of strings, of "[]" and
// of nesting (26 and 48 bytes a character once made) comes whole, none two at once past the
// read-ahead; "{}" and {"a":0} (59 and 52) are dropped once read, with one line for their sender.
TEST(RelaySocket, AFrameWhoseModelPassesTheReadAheadIsMadeAloneAndOneTooHeavyForItsLengthIsDropped)
{
	// 16 MiB: a frame of a million characters of the heavy shapes passes it once made whole.
	constexpr int64 ReadAhead = 16 * 1024 * 1024;
	// One sender's frames all wait in the room's order while a slow game thread hands them over: its
	// share there holds them all.
	const VornicTests::FScopedSetting Share(TEXT("VornicRelayLimits"), TEXT("MaxOrderWorkPerThread"), TEXT("268435456"));
	FMemberWithLimit Joined(TEXT("MaxReadAheadBytes"), *FString::Printf(TEXT("%lld"), ReadAhead));
	ASSERT_NE(Joined.MemberId, -1);
	FWatched& Member = Joined.Member;
	ListAtWelcome(*Member.Socket->Intake, {3});
	TArray<FString> Seen;
	Member.Socket->OnRawText.BindLambda([&Seen, Raw = &Member.Socket.Get()](const FString&) {
		const FVornicRelayFrame* Handed = Raw->GetHandedFrame();
		Seen.Add(Handed && Handed->Message.IsValid() ? (VornicCollab::IsWhole(*Handed->Message) ? TEXT("whole") : TEXT("compact")) : TEXT("none"));
		return false;
	});
	FScopedLogCapture Log;

	// Each element repeated into a frame of a million characters, after the one before.
	struct FShape
	{
		std::string Element;
		int32 Count = 0;
	};
	std::vector<FShape> Shapes = {{"\"" + std::string(100, 's') + "\""}, {"{}"}, {"{\"a\":0}"}, {"[]"}, {std::string(1000, '[') + std::string(1000, ']')}};
	int64 LongestModel = 0;
	for (FShape& Shape : Shapes)
	{
		std::string Frame = "{\"from\":3,\"t\":\"ev\",\"d\":[";
		for (; Frame.size() < 1000000; ++Shape.Count)
		{
			Frame += (Shape.Count ? "," : "") + Shape.Element;
		}
		Frame += "]}";
		VornicCollab::FRelayFrameBytes Counted;
		ASSERT_TRUE(VornicCollab::FromRelayText(UTF8_TO_TCHAR(Frame.c_str()), nullptr, &Counted).IsValid());
		const bool bTooHeavy = Shape.Element[0] == '{';
		ASSERT_GT(Counted.Whole, bTooHeavy || Shape.Element[0] == '"' ? 0 : ReadAhead) << Shape.Element.substr(0, 8);
		LongestModel = FMath::Max(LongestModel, bTooHeavy ? 0 : Counted.Whole + 2 * int64(Frame.size()));
		Joined.Relay.SendAsIs("", Joined.MemberId, Frame);
	}
	const FVornicRelayIntake& Intake = *Member.Socket->Intake;
	ASSERT_TRUE(PumpUntil([&] { return Member.Messages.Num() + Intake.NumTooHeavy >= int32(Shapes.size()); }, 60.0));
	EXPECT_EQ(std::string(TCHAR_TO_UTF8(*FString::Join(Seen, TEXT(", ")))), "whole, whole, whole");
	EXPECT_EQ(Intake.NumTooHeavy.load(), 2);
	EXPECT_EQ(Intake.NumShed.load(), 0);
	EXPECT_EQ(Log.CountMatching(TEXT("more than 50 for each")), 1) << TCHAR_TO_UTF8(*Log.GetText());
	// Past the read-ahead, one model at a time: two of the heavy ones would hold more.
	EXPECT_LE(Intake.GetPeakReadAheadBytes(), ReadAhead + LongestModel);
	Shapes.erase(Shapes.begin() + 1, Shapes.begin() + 3);
	for (int32 Index = 0; Index < int32(Shapes.size()); ++Index)
	{
		const TArray<TSharedPtr<FJsonValue>>* Elements = nullptr;
		ASSERT_TRUE(Member.Messages[Index]->TryGetArrayField(TEXT("d"), Elements)) << Index;
		EXPECT_EQ(Elements->Num(), Shapes[Index].Count) << Index;
	}
}

// A frame's top level is made as it is read, so a frame of many top-level members holds more once
// read than it was counted at on arrival. Past the cap it is shed then, as it would have been on
// arrival, and a small frame of the same sender after it still comes.
TEST(RelaySocket, AFrameThatHoldsMorePastTheCapOnceReadIsShedThen)
{
	FMemberWithLimit Joined(TEXT("MaxWaitingBytes"), TEXT("8388608"));
	ASSERT_NE(Joined.MemberId, -1);
	FWatched& Member = Joined.Member;
	// A million characters, counted at 7 MB on arrival; some 100,000 members made at once.
	std::string Wide = "{\"from\":3,\"t\":\"ev\",\"k\":\"wide\"";
	for (int32 Field = 0; Wide.size() < 1000000; ++Field)
	{
		Wide += ",\"m" + std::to_string(Field) + "\":0";
	}
	Joined.Relay.SendAsIs("", Joined.MemberId, Wide + "}");
	Joined.Relay.SendAsIs("", Joined.MemberId, "{\"from\":3,\"t\":\"ev\",\"k\":\"after\"}");
	const FVornicRelayIntake& Intake = *Member.Socket->Intake;
	ASSERT_TRUE(PumpUntil([&] { return Member.Messages.Num() + Intake.NumShed >= 2; }, 60.0));
	ASSERT_EQ(Member.Messages.Num(), 1);
	EXPECT_EQ(Member.Messages[0]->GetStringField(TEXT("k")), TEXT("after"));
	EXPECT_EQ(Intake.NumShed.load(), 1);
	EXPECT_EQ(Intake.GetWaitingBytes(), 0);
}

namespace
{
	// A value of a handed-over frame that tells, once freed, on which thread and how nice it was.
	class FRelayFreedProbe : public FJsonValueNull
	{
	public:
		FRelayFreedProbe(std::atomic<uint32>& InThread, std::atomic<int>& InNiceness) : Thread(InThread), Niceness(InNiceness) {}
		~FRelayFreedProbe() override
		{
			Niceness = getpriority(PRIO_PROCESS, 0);
			Thread = FPlatformTLS::GetCurrentThreadId();
		}

	private:
		std::atomic<uint32>& Thread;
		std::atomic<int>& Niceness;
	};
}

namespace
{
	// The niceness of each thread of this process of that name (as the system keeps it).
	TArray<int> NicenessOfThreads(const char* Name)
	{
		TArray<int> Found;
		if (DIR* const Tasks = opendir("/proc/self/task"))
		{
			while (const dirent* const Task = readdir(Tasks))
			{
				char Comm[64] = {};
				const std::string Path = std::string("/proc/self/task/") + Task->d_name + "/comm";
				if (FILE* const File = std::fopen(Path.c_str(), "r"))
				{
					if (std::fgets(Comm, sizeof(Comm), File) && std::string(Comm) == std::string(Name) + "\n")
					{
						Found.Add(getpriority(PRIO_PROCESS, id_t(std::atoi(Task->d_name))));
					}
					std::fclose(File);
				}
			}
			closedir(Tasks);
		}
		return Found;
	}
}

namespace
{
	// The scheduling policy of the calling thread.
	int PolicyOfThisThread() { return sched_getscheduler(0); }
}

// The intake's threads serve every peer, so they run as their maker does, never below other programs:
// the host's, the small frames' and the long frames' readers alike, and what they let go is freed on
// one of them at that niceness too (counted until then), never by the caller nor by a thread that
// yields to others. They run as batch work, so that a waking game thread goes ahead of them, and
// never more of them at once than the intakes' pool has places for.
TEST(RelaySocket, TheIntakeReadsMakesAndFreesAsItsMakerRunsAsBatchWorkInThePoolsPlaces)
{
	FTestWorld Engine;
	FCriticalSection Lock;
	TMap<FString, TPair<int, int>> ReadOn;
	std::atomic<uint32> FreedOn{0};
	std::atomic<int> FreedNiceness{-100};
	int32 Handed = 0;
	const TSharedRef<FVornicRelayIntake, ESPMode::ThreadSafe> Intake = MakeShared<FVornicRelayIntake, ESPMode::ThreadSafe>(TEXT("threads"));
	FVornicRelaySenders Senders;
	Senders.Welcome = 1;
	Senders.Accounts.Add(3, -1);
	Senders.Accounts.Add(4, -1);
	Senders.HostPeerId = 4;
	Intake->SetSenders(Senders);
	Intake->ReadsFields = [&](const FJsonObject& Message) {
		FScopeLock Guard(&Lock);
		ReadOn.Add(Message.GetStringField(TEXT("k")), {getpriority(PRIO_PROCESS, 0), PolicyOfThisThread()});
		return true;
	};
	Intake->OnFrame = [&](FVornicRelayFrame& Frame) {
		Frame.Message->SetField(TEXT("probe"), MakeShared<FRelayFreedProbe>(FreedOn, FreedNiceness));
		++Handed;
	};
	const FString Long = TEXT(R"({"from":3,"t":"ev","k":"long","d":[1],"pad":")") + FString::ChrN(int32(FVornicRelayIntake::SmallFrameChars), TEXT('x')) + TEXT("\"}");
	ASSERT_TRUE(Intake->Take(TEXT(R"({"from":4,"t":"ev","k":"host","d":[1]})")));
	ASSERT_TRUE(Intake->Take(TEXT(R"({"from":3,"t":"ev","k":"small","d":[1]})")));
	ASSERT_TRUE(Intake->Take(FString(Long)));
	ASSERT_TRUE(PumpUntil([&] { return Handed == 3 && FreedOn != 0; }));
	const int Maker = getpriority(PRIO_PROCESS, 0);
	for (const TCHAR* Kind : {TEXT("host"), TEXT("small"), TEXT("long")})
	{
		FScopeLock Guard(&Lock);
		ASSERT_TRUE(ReadOn.Contains(Kind)) << TCHAR_TO_UTF8(Kind);
		EXPECT_EQ(ReadOn[Kind].Key, Maker) << TCHAR_TO_UTF8(Kind);
		EXPECT_EQ(ReadOn[Kind].Value, SCHED_BATCH) << TCHAR_TO_UTF8(Kind);
	}
	EXPECT_EQ(FreedNiceness.load(), Maker);
	EXPECT_NE(FreedOn.load(), FPlatformTLS::GetCurrentThreadId());
	EXPECT_TRUE(NicenessOfThreads("IntakeMaking").IsEmpty());
	EXPECT_TRUE(NicenessOfThreads("IntakeFreeing").IsEmpty());
	for (const char* Name : {"IntakeHost", "IntakeSmall", "IntakeLong"})
	{
		for (const int Niceness : NicenessOfThreads(Name))
		{
			EXPECT_EQ(Niceness, Maker) << Name;
		}
	}
	EXPECT_LE(FVornicIntakePool::Get().PeakRunning(), FVornicIntakePool::Get().MaxRunning());
	EXPECT_TRUE(VornicTests::WaitWithoutRunning([&] { return Intake->GetHeldBytes() == 0; })) << "what was let go is counted until it is freed";
	Intake->OnFrame = nullptr;
	Intake->ReadsFields = nullptr;
}

namespace
{
	// A value whose freeing says it began and then waits for Release.
	class FRelayHeldFree : public FJsonValueNull
	{
	public:
		FRelayHeldFree(std::atomic<bool>& InBegun, FEvent* InRelease) : Begun(InBegun), Release(InRelease) {}
		~FRelayHeldFree() override
		{
			Begun = true;
			Release->Wait();
		}

	private:
		std::atomic<bool>& Begun;
		FEvent* Release;
	};
}

// What the intake let go counts against its cap until it is freed, but a frame that finds the cap
// full only of what is being freed is not shed for it: that goes at once. Here a long frame handed
// over is being freed (its freeing held) while a peer's small event comes: it is taken and handed
// over, nothing shed.
TEST(RelaySocket, AFrameIsNotShedForWhatWasLetGoAndIsBeingFreed)
{
	const VornicTests::FScopedSetting Cap(TEXT("VornicRelayLimits"), TEXT("MaxWaitingBytes"), TEXT("1048576"));
	const VornicTests::FScopedSetting Reserve(TEXT("VornicRelayLimits"), TEXT("SmallFrameReserveBytes"), TEXT("1"));
	FTestWorld Engine;
	FEventRef Release(EEventMode::ManualReset);
	std::atomic<bool> bFreeing{false};
	TArray<FString> Handed;
	const TSharedRef<FVornicRelayIntake, ESPMode::ThreadSafe> Intake = MakeShared<FVornicRelayIntake, ESPMode::ThreadSafe>(TEXT("let go"));
	// Before the intake ends (its reading threads end once the freeing goes on).
	const FReleaseAtEnd ReleaseAtEnd{Release.Get()};
	ListAtWelcome(*Intake, {3, 4});
	Intake->OnFrame = [&](FVornicRelayFrame& Frame) {
		const FString Kind = VornicCollab::JsonString(Frame.Message.ToSharedRef(), TEXT("k"), FString());
		if (Kind == TEXT("long"))
		{
			Frame.Message->SetField(TEXT("probe"), MakeShared<FRelayHeldFree>(bFreeing, Release.Get()));
		}
		Handed.Add(Kind);
	};
	std::string Long = R"({"from":3,"t":"ev","k":"long","d":[1)";
	while (Long.size() < 120000)
	{
		Long += ",1";
	}
	ASSERT_TRUE(Intake->Take(UTF8_TO_TCHAR((Long + "]}").c_str())));
	ASSERT_TRUE(PumpUntil([&] { return Handed.Num() == 1; }));
	ASSERT_TRUE(VornicTests::WaitWithoutRunning([&] { return bFreeing.load(); }));
	ASSERT_GT(Intake->GetHeldBytes(), 1048576) << "what is being freed passes the cap";
	EXPECT_TRUE(Intake->Take(TEXT(R"({"from":4,"t":"ev","k":"small"})")));
	EXPECT_EQ(Intake->NumShed.load(), 0);
	ASSERT_TRUE(PumpUntil([&] { return Handed.Num() == 2; }));
	EXPECT_EQ(Handed[1], TEXT("small"));
	Release->Trigger();
	EXPECT_TRUE(VornicTests::WaitWithoutRunning([&] { return Intake->GetHeldBytes() == 0; }));
	Intake->OnFrame = nullptr;
}

// Messages a frame's owner kept a while and lets go are freed on the intake's freeing thread, never
// by the caller's last reference.
TEST(RelaySocket, MessagesLetGoAreFreedOnTheIntakesThreadNotTheCallers)
{
	FTestWorld Engine;
	std::atomic<uint32> FreedOn{0};
	std::atomic<int> FreedNiceness{-100};
	const TSharedRef<FVornicRelayIntake, ESPMode::ThreadSafe> Intake = MakeShared<FVornicRelayIntake, ESPMode::ThreadSafe>(TEXT("let go"));
	TArray<TSharedRef<FJsonObject>> Kept;
	for (int32 I = 0; I < 3; ++I)
	{
		Kept.Add(MakeShared<FJsonObject>());
	}
	Kept.Last()->SetField(TEXT("probe"), MakeShared<FRelayFreedProbe>(FreedOn, FreedNiceness));
	Intake->LetGo(MoveTemp(Kept));
	EXPECT_TRUE(Kept.IsEmpty()) << "the caller still holds what it let go";
	Kept.Empty();
	ASSERT_TRUE(PumpUntil([&] { return FreedOn != 0; }));
	EXPECT_NE(FreedOn.load(), FPlatformTLS::GetCurrentThreadId());
}

// What may depend on what: while another peer's long frame is still read (its reading thread held at
// its top level), a small frame that stands alone (a pose) goes past it and past other peers' frames
// that wait behind it, but not one of its own sender's, nor a relay frame, nor anything after a relay
// frame; nothing that does not stand alone passes anything. Once the long frame is read and made,
// everything else follows in the order it was taken.
TEST(RelaySocket, APoseGoesPastAnotherPeersLongFrameStillMadeButNothingThatDependsOnItDoes)
{
	FTestWorld Engine;
	FEventRef Release(EEventMode::ManualReset);
	TArray<FString> Handed;
	std::atomic<int32> Read{0};
	const TSharedRef<FVornicRelayIntake, ESPMode::ThreadSafe> Intake = MakeShared<FVornicRelayIntake, ESPMode::ThreadSafe>(TEXT("passing"));
	const FReleaseAtEnd ReleaseAtEnd{Release.Get()};
	ListAtWelcome(*Intake, {3, 4, 5});
	Intake->StandsAlone = [&Read](const FJsonObject& Message) {
		++Read;
		return Message.HasField(TEXT("pose"));
	};
	Intake->ReadsFields = [Event = Release.Get()](const FJsonObject& Message) {
		if (Message.HasField(TEXT("long")))
		{
			Event->Wait();
		}
		return true;
	};
	Intake->OnFrame = [&Handed](FVornicRelayFrame& Frame) { Handed.Add(VornicCollab::JsonString(Frame.Message.ToSharedRef(), TEXT("n"), FString())); };
	std::string Long = R"({"from":3,"t":"ev","n":"A long","long":1,"d":[1)";
	while (Long.size() < 100000)
	{
		Long += ",1";
	}
	const FString Frames[] = {UTF8_TO_TCHAR((Long + "]}").c_str()), TEXT(R"({"from":4,"t":"ev","n":"B pose","pose":1})"), TEXT(R"({"from":4,"t":"ev","n":"B edit","d":[1]})"),
		TEXT(R"({"from":5,"t":"ev","n":"C pose","pose":1})"), TEXT(R"({"from":3,"t":"ev","n":"A pose","pose":1})"), TEXT(R"({"from":4,"t":"ev","n":"B pose again","pose":1})"),
		TEXT(R"({"t":"join","n":"relay","peer":{"id":6}})"), TEXT(R"({"from":5,"t":"ev","n":"C pose after","pose":1})")};
	for (const FString& Frame : Frames)
	{
		ASSERT_TRUE(Intake->Take(FString(Frame)));
	}
	// Every small frame is read before the game thread runs.
	ASSERT_TRUE(VornicTests::WaitWithoutRunning([&] { return Read == 7; }));
	ASSERT_TRUE(PumpUntil([&] { return Handed.Num() >= 2; }));
	FGameThreadQueue::Drain();
	EXPECT_EQ(FString::Join(Handed, TEXT(", ")), TEXT("B pose, C pose"));
	Release->Trigger();
	ASSERT_TRUE(PumpUntil([&] { return Handed.Num() == 8; }));
	EXPECT_EQ(FString::Join(Handed, TEXT(", ")), TEXT("B pose, C pose, A long, B edit, A pose, B pose again, relay, C pose after"));
	Intake->OnFrame = nullptr;
}

// The longer frames are read by several threads: while one peer's long frame is still read (its
// reading thread held at its top level), another peer's long frame taken after it is read, and a
// small event waits for neither's reading in turn. A sender's frames are read one at a time unless
// its budget pays the most they all may cost: with a budget of a few frames' lengths the held peer's
// second long frame is not read meanwhile; with the whole budget it is, on a thread of its own.
// Nothing is handed over before the held frame, and once it is read everything comes in the order it
// was taken.
TEST(RelaySocket, AnotherPeersLongFrameIsReadWhileOneIsStillReadAndEveryFrameComesInTheOrderTaken)
{
	const auto LongFrame = [](int32 From, const char* Name) {
		std::string Long = "{\"from\":" + std::to_string(From) + ",\"t\":\"ev\",\"n\":\"" + Name + "\",\"d\":[1";
		while (Long.size() < size_t(FVornicRelayIntake::SmallFrameChars) + 16)
		{
			Long += ",1";
		}
		return FString(UTF8_TO_TCHAR((Long + "]}").c_str()));
	};
	// Three reading threads are needed for A's second frame to be read beside A's first and B's.
	const bool bThreeReaders = FVornicIntakePool::Get().MaxRunning() - 1 >= 3;
	// The small budget pays A's two frames (their lengths and prices) and a little more, far from what
	// a model may cost at most for each character of both.
	const double Length = double(LongFrame(3, "A long").Len());
	const double SmallBudget = 2.0 * FVornicRelayIntake::PriceOf(LongFrame(3, "A long")) + 4.0 * Length;
	ASSERT_LT(SmallBudget - 2.0 * Length, 2.0 * Length * (FVornicRelayIntake::MaxModelBytesPerChar - 1.0));
	for (const bool bWholeBudget : {false, true})
	{
		SCOPED_TRACE(bWholeBudget ? "the whole budget" : "a budget of a few frames' prices");
		FTestWorld Engine;
		const VornicTests::FScopedSetting Rate(TEXT("VornicRelayLimits"), TEXT("SenderBytesPerSecond"), TEXT("1"));
		const VornicTests::FScopedSetting Burst(TEXT("VornicRelayLimits"), TEXT("SenderBurstBytes"),
			*FString::Printf(TEXT("%.0f"), bWholeBudget ? FVornicRelayIntake::SenderBurstBytes : SmallBudget));
		FEventRef Release(EEventMode::ManualReset);
		TArray<FString> Handed;
		// A's first frame is read (its reading let go) once Release is triggered.
		std::atomic<bool> bARead{false};
		std::atomic<int32> ReadBeside{0};
		std::atomic<int32> OwnReadBeside{0};
		const TSharedRef<FVornicRelayIntake, ESPMode::ThreadSafe> Intake = MakeShared<FVornicRelayIntake, ESPMode::ThreadSafe>(TEXT("beside"));
		const FReleaseAtEnd ReleaseAtEnd{Release.Get()};
		ListAtWelcome(*Intake, {3, 4, 5});
		Intake->ReadsFields = [&, Event = Release.Get()](const FJsonObject& Message) {
			const FString Name = Message.GetStringField(TEXT("n"));
			if (Name == TEXT("A long"))
			{
				Event->Wait();
				bARead = true;
			}
			else if (!bARead && (Name == TEXT("B long") || Name == TEXT("A long again")))
			{
				++(Name == TEXT("B long") ? ReadBeside : OwnReadBeside);
			}
			return true;
		};
		Intake->OnFrame = [&Handed](FVornicRelayFrame& Frame) { Handed.Add(VornicCollab::JsonString(Frame.Message.ToSharedRef(), TEXT("n"), FString())); };
		const FString Frames[] = {LongFrame(3, "A long"), LongFrame(4, "B long"), TEXT(R"({"from":5,"t":"ev","n":"C event","d":[1]})"), LongFrame(3, "A long again"),
			LongFrame(5, "C long")};
		for (const FString& Frame : Frames)
		{
			ASSERT_TRUE(Intake->Take(FString(Frame)));
		}
		ASSERT_TRUE(VornicTests::WaitWithoutRunning([&] { return ReadBeside == 1; })) << "B's long frame is read while A's is";
		if (bWholeBudget && bThreeReaders)
		{
			ASSERT_TRUE(VornicTests::WaitWithoutRunning([&] { return OwnReadBeside == 1; })) << "A's budget pays for its second frame read beside its first";
		}
		FGameThreadQueue::Drain();
		EXPECT_TRUE(Handed.IsEmpty()) << TCHAR_TO_UTF8(*FString::Join(Handed, TEXT(", ")));
		Release->Trigger();
		ASSERT_TRUE(PumpUntil([&] { return Handed.Num() == 5; }));
		EXPECT_EQ(FString::Join(Handed, TEXT(", ")), TEXT("A long, B long, C event, A long again, C long"));
		if (!bWholeBudget)
		{
			EXPECT_EQ(OwnReadBeside.load(), 0) << "A's second frame waits for its first";
		}
		Intake->OnFrame = nullptr;
		Intake->ReadsFields = nullptr;
	}
}

// A peer's long frame of the relay's stamp is taken as its UTF-8 bytes and made text on a reading
// thread: it is handed over as the same text, its sender paying its length as text (a four-byte
// letter two units); a short frame, or one whose opening names no sender plainly, is left to be
// taken as text.
TEST(RelaySocket, ALongFrameTakenAsItsBytesIsMadeTextOnAReadingThreadAndPaysItsLengthAsText)
{
	FTestWorld Engine;
	const VornicTests::FScopedSetting Rate(TEXT("VornicRelayLimits"), TEXT("SenderBytesPerSecond"), TEXT("1"));
	const TSharedRef<FVornicRelayIntake, ESPMode::ThreadSafe> Intake = MakeShared<FVornicRelayIntake, ESPMode::ThreadSafe>(TEXT("bytes"));
	ListAtWelcome(*Intake, {3});
	TArray<FString> Handed;
	Intake->OnFrame = [&Handed](FVornicRelayFrame& Frame) { Handed.Add(Frame.Text); };
	std::string Long = "{\"from\":3,\"t\":\"ev\",\"n\":\"caf\xc3\xa9 \xf0\x9f\x98\x80\",\"d\":[1";
	while (Long.size() < size_t(FVornicRelayIntake::SmallFrameChars) + 64)
	{
		Long += ",1";
	}
	Long += "]}";
	const FString AsText(std::string_view{Long});
	std::string Short = "{\"from\":3,\"t\":\"ev\",\"d\":[1]}";
	std::string Unstamped = "{\"t\":\"ev\",\"from\":3,\"d\":[" + std::string(size_t(FVornicRelayIntake::SmallFrameChars), '1') + "]}";
	EXPECT_FALSE(Intake->TakeUtf8(Short));
	EXPECT_FALSE(Intake->TakeUtf8(Unstamped));
	EXPECT_EQ(Short.size(), 27u) << "left as it was";
	const double Before = Intake->BudgetOf(3);
	std::string Bytes = Long;
	ASSERT_TRUE(Intake->TakeUtf8(Bytes));
	EXPECT_DOUBLE_EQ(Before - Intake->BudgetOf(3), double(AsText.Len())) << "its length as text, paid as it is taken";
	ASSERT_TRUE(PumpUntil([&] { return Handed.Num() == 1; }));
	EXPECT_TRUE(Handed[0] == AsText);
	EXPECT_EQ(AsText.Len(), int32(Long.size()) - 1 - 2) << "two letters of two and four bytes make one and two units";
	Intake->OnFrame = nullptr;
}

// A long frame whose reading shows, as it goes, that the room's order cannot take it (another
// sender's frame, not handed over yet, holds most of the bound), or that its sender's budget cannot
// pay it, is refused midway: its sender pays what its reading did, not the model it would have held
// made whole, and the frames after it come.
TEST(RelaySocket, ALongFrameTheOrderCannotTakeOrItsBudgetPayIsRefusedAsItIsReadHavingPaidOnlyItsReading)
{
	FTestWorld Engine;
	const VornicTests::FScopedSetting Work(TEXT("VornicRelayLimits"), TEXT("MaxOrderWorkPerThread"), TEXT("16777216"));
	// No refill: what a budget paid is what it lacks; a burst that pays a little more than the bound.
	const VornicTests::FScopedSetting Rate(TEXT("VornicRelayLimits"), TEXT("SenderBytesPerSecond"), TEXT("1"));
	const int64 OrderBound = FVornicRelayIntake(TEXT("probe")).GetOrderBound();
	const VornicTests::FScopedSetting Burst(TEXT("VornicRelayLimits"), TEXT("SenderBurstBytes"), *FString::Printf(TEXT("%lld"), OrderBound + OrderBound / 5));
	const TSharedRef<FVornicRelayIntake, ESPMode::ThreadSafe> Intake = MakeShared<FVornicRelayIntake, ESPMode::ThreadSafe>(TEXT("order"));
	ListAtWelcome(*Intake, {3, 4});
	TArray<FString> Handed;
	Intake->OnFrame = [&Handed](FVornicRelayFrame& Frame) { Handed.Add(VornicCollab::JsonString(Frame.Message.ToSharedRef(), TEXT("n"), FString())); };
	const double Bound = double(Intake->GetOrderBound());
	// Rows of objects whose price (what they hold made whole) is about Share of the order's bound.
	const auto Rows = [Bound](int32 From, const char* Name, double Share) {
		const std::string Head = "{\"from\":" + std::to_string(From) + ",\"t\":\"ev\",\"n\":\"" + Name + "\",\"d\":[";
		const std::string Row = "{\"k\":\"node\",\"p\":[1.5,2.5,3.5],\"on\":true}";
		std::string Rows = Row;
		for (int32 Count = 1; Count < 1000; ++Count)
		{
			Rows += "," + Row;
		}
		const double PerThousand = FVornicRelayIntake::PriceOf(FString(UTF8_TO_TCHAR((Head + Rows + "]}").c_str())));
		std::string Frame = Head + Rows;
		for (double Price = PerThousand; Price + PerThousand <= Share * Bound; Price += PerThousand)
		{
			Frame += "," + Rows;
		}
		return FString(UTF8_TO_TCHAR((Frame + "]}").c_str()));
	};
	const FString First = Rows(3, "A", 0.6);
	const FString Second = Rows(4, "B", 0.9);
	const FString Third = Rows(3, "A past its budget", 0.9);
	const double SecondPrice = FVornicRelayIntake::PriceOf(Second);
	ASSERT_GT(SecondPrice, 0.8 * Bound);
	const double BudgetBefore = Intake->BudgetOf(4);
	ASSERT_TRUE(Intake->Take(FString(First)));
	// A waits in the order, read and made, while the game thread hands nothing over.
	ASSERT_TRUE(VornicTests::WaitWithoutRunning([&] { return double(Intake->GetOrderedBytes()) > 0.5 * Bound && Intake->NumWaiting() == 1; }));
	ASSERT_TRUE(Intake->Take(FString(Second)));
	ASSERT_TRUE(VornicTests::WaitWithoutRunning([&] { return Intake->NumShed.load() == 1; }));
	const double Paid = BudgetBefore - Intake->BudgetOf(4);
	EXPECT_GE(Paid, double(Second.Len()));
	EXPECT_LT(Paid, 0.5 * SecondPrice) << "refused as it was read: it paid its reading, not the model it would have held";
	ASSERT_TRUE(Intake->Take(FString(TEXT(R"({"from":4,"t":"ev","n":"B again","d":[1]})"))));
	ASSERT_TRUE(PumpUntil([&] { return Handed.Num() == 2; }));
	EXPECT_EQ(FString::Join(Handed, TEXT(", ")), TEXT("A, B again"));
	// Its sender's budget cannot pay what A's next frame holds: dropped as it is read, past its budget,
	// never read whole (its owner is never asked of it), having paid its length.
	const double Left = Intake->BudgetOf(3);
	ASSERT_LT(Left, FVornicRelayIntake::PriceOf(Third));
	ASSERT_GT(Left, double(Third.Len()));
	std::atomic<int32> AskedOfThird{0};
	Intake->ReadsFields = [&AskedOfThird](const FJsonObject& Message) {
		AskedOfThird += Message.GetStringField(TEXT("n")) == TEXT("A past its budget") ? 1 : 0;
		return true;
	};
	ASSERT_TRUE(Intake->Take(FString(Third)));
	ASSERT_TRUE(VornicTests::WaitWithoutRunning([&] { return Intake->NumOverBudget.load() == 1; }));
	EXPECT_EQ(AskedOfThird.load(), 0) << "stopped before it was read whole";
	EXPECT_DOUBLE_EQ(Left - Intake->BudgetOf(3), double(Third.Len()));
	EXPECT_EQ(Intake->NumShed.load(), 1);
	Intake->ReadsFields = nullptr;
	EXPECT_LE(Intake->GetPeakOrderedBytes(), Intake->GetOrderBound());
	Intake->OnFrame = nullptr;
}

// The relay's welcome that a member cannot read even with its peers' fields cut (here one that
// passes a frame once cut: every peer listed, each field that holds more kept as null) is dropped
// with one line, never read as it came: not its peer whose avatar holds "{}" by the ten thousand.
// The relay's frames after it come as ever.
TEST(RelaySocket, ARelaysWelcomeThatCannotBeReadCutIsDroppedAndNeverReadAsItCame)
{
	FJoined Joined;
	ASSERT_NE(Joined.MemberId, -1);
	FWatched& Member = Joined.Member;
	std::string Welcome = "{\"t\":\"welcome\",\"id\":" + std::to_string(Joined.MemberId) + ",\"peers\":[{\"id\":2,\"avatar\":[{}";
	while (Welcome.size() < 256 * 1024)
	{
		Welcome += ",{}";
	}
	Welcome += "]}";
	while (Welcome.size() + 16 < FVornicRelaySocket::MaxTextFrameBytes)
	{
		Welcome += ",{\"uid\":[]}";
	}
	Welcome += "]}";
	FScopedLogCapture Log;
	Joined.Relay.SendAsIs("", Joined.MemberId, Welcome);
	Joined.Relay.SendAsIs("", Joined.MemberId, "{\"t\":\"leave\",\"id\":77}");
	ASSERT_TRUE(PumpUntil([&] { return Member.Messages.ContainsByPredicate([](const TSharedRef<FJsonObject>& M) { return M->GetStringField(TEXT("t")) == TEXT("leave"); }); }, 60.0));
	ASSERT_EQ(Member.Messages.Num(), 1);
	EXPECT_EQ(Log.CountMatching(TEXT("cannot be read even with its peers' fields cut: it is dropped")), 1);
}
