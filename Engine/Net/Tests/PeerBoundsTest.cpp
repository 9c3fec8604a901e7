// What a peer sends takes bounded room and time: names in its calls are looked up and never added,
// references by anything but a full path name nothing, the messages of all connections take one
// budget a tick, in turns that each message's time is charged to, refused messages and calls make
// one log line a second, not one each, what one message may hold follows the settings of the side
// that reads it (a call's lists hold what a call means), a refused value leaves the old one, the
// actors a server opens are bound by what they hold and only what this machine's own controller
// owns is an autonomous proxy here; the driver's limits keep their defaults when set outside their
// ranges.
#include "CoreMinimal.h"
#include "Engine/World.h"
#include "FastArrayTestTypes.h"
#include "GameFramework/Character.h"
#include "GameFramework/PlayerController.h"
#include "GameNetDriver.h"
#include "HAL/PlatformTime.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/OutputDevice.h"
#include "Misc/OutputDeviceMemory.h"
#include "NetBuffer.h"
#include "NetMessages.h"
#include "NetTestMaps.h"
#include "NetTestTypes.h"
#include "NetWireMessages.h"
#include "Tests/NetTestSession.h"
#include "Tests/ScopedSetting.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <iterator>

using namespace UE::Net::Private;

namespace
{
	// A name of letters only (none reads as a name with a number) that nothing else in the process
	// has: Length characters, told apart by Serial.
	FString FreshName(int32 Length, int32 Serial)
	{
		FString Name = TEXT("NeverNamedBefore");
		for (int32 Rest = Serial; Rest > 0 || Name.Len() == 16; Rest /= 26)
		{
			Name.AppendChar(TCHAR('a' + Rest % 26));
		}
		return Name + FString::ChrN(FMath::Max(Length - Name.Len(), 0), TEXT('q'));
	}

	// The lines of the network's log category that contain a text.
	struct FNetLines : public FOutputDevice
	{
		explicit FNetLines(const FString& InText) : Text(InText) { GLog->AddOutputDevice(this); }
		~FNetLines() override { GLog->RemoveOutputDevice(this); }
		void Serialize(const TCHAR* Message, ELogVerbosity::Type, const FName& Category) override
		{
			if (Category == FName(TEXT("LogNetTraffic")) && FString(Message).Contains(Text))
			{
				Lines.Add(Message);
			}
		}
		FString Text;
		TArray<FString> Lines;
	};

	// A room of the test map on the loopback whose clients each own an actor of the test types on
	// the server; messages can be sent on a connection byte for byte, as no engine peer would.
	class NetPeerBoundsTest : public testing::Test
	{
	protected:
		void Start(int32 NumClients)
		{
			FNetTestSession::FOptions Options;
			Options.Map = DescribeNetTestMap();
			Options.NumClients = NumClients;
			Session = MakeUnique<FNetTestSession>(Options);
			ASSERT_TRUE(Session->ConnectAllClients());
			for (int32 Index = 0; Index < NumClients; ++Index)
			{
				FActorSpawnParameters Params;
				Params.Owner = Session->GetServerControllerOf(Index);
				Owned.Add(Session->GetServerWorld()->SpawnActor<ANetTestActor>(Params));
			}
			ASSERT_TRUE(Session->TickUntil([&] {
				for (int32 Index = 0; Index < NumClients; ++Index)
				{
					if (Copy(Index) == nullptr)
					{
						return false;
					}
				}
				return true;
			}));
		}

		void TearDown() override
		{
			Session.Reset();
			for (const FString& Key : SetKeys)
			{
				GConfig->RemoveKey(TEXT("/Script/Net.GameNetDriver"), *Key, GEngineIni);
			}
		}
		// A setting of the drivers' engine ini section, from their next tick until the test ends.
		void Set(const TCHAR* Key, int64 Value)
		{
			GConfig->SetString(TEXT("/Script/Net.GameNetDriver"), Key, *FString::Printf(TEXT("%lld"), static_cast<long long>(Value)), GEngineIni);
			SetKeys.Add(Key);
		}

		UGameNetDriver* Server() const { return Session->GetServerNetDriver(); }
		ANetTestActor* Copy(int32 Index) const { return Session->FindClientCopy(Index, Owned[Index]); }

		static FNetLink* LinkOf(UNetConnection* Connection)
		{
			UGameNetConnection* Game = Cast<UGameNetConnection>(Connection);
			return Game != nullptr ? Game->Link.Get() : nullptr;
		}
		void SendFromClient(int32 Index, const FNetWriter& Message) { LinkOf(Session->GetClientNetDriver(Index)->ServerConnection)->Send(Message.GetBytes(), true); }
		void SendToClient(int32 Index, const FNetWriter& Message) { LinkOf(Server()->ClientConnections[Index])->Send(Message.GetBytes(), true); }

		// A call of Function on the actor that client Index owns, by its identity; its parameters follow.
		FNetWriter CallOnOwned(int32 Index, const FString& Function) const
		{
			FNetWriter Call;
			Call.WriteU8(static_cast<uint8>(EMsg::Rpc));
			Call.WriteU8(static_cast<uint8>(ERef::Guid));
			Call.WriteU32(Server()->GetNetGUID(Owned[Index]));
			Call.WriteString(Function);
			return Call;
		}

		// Server_Names with One, Many, a set in its text form and a reference by a full path.
		FNetWriter NamesCall(const FString& One, const TArray<FString>& Many, const FString& SetText, const FString& ThingPath) const
		{
			FNetWriter Call = CallOnOwned(0, TEXT("Server_Names"));
			Call.WriteString(One);
			Call.WriteU32(static_cast<uint32>(Many.Num()));
			for (const FString& Name : Many)
			{
				Call.WriteString(Name);
			}
			Call.WriteString(SetText);
			Call.WriteU8(static_cast<uint8>(ERef::Path));
			Call.WriteString(ThingPath);
			return Call;
		}

		// A reference actor of the server owned by client Index, once the client has its copy.
		ANetTestRefs* SpawnRefs(int32 Index, ANetTestRefs*& OutCopy)
		{
			FActorSpawnParameters Params;
			Params.Owner = Session->GetServerControllerOf(Index);
			ANetTestRefs* Refs = Session->GetServerWorld()->SpawnActor<ANetTestRefs>(Params);
			OutCopy = nullptr;
			EXPECT_TRUE(Session->TickUntil([&] { return (OutCopy = Session->FindClientCopy(Index, Refs)) != nullptr; }));
			return Refs;
		}

		// An update of the server's actor whose values Write writes, Count of them (each its entry
		// and value), as no engine server would send it.
		FNetWriter UpdateOf(const AActor* Actor, int32 Count, TFunctionRef<void(FNetWriter&)> Write) const
		{
			FNetWriter Update;
			Update.WriteU8(static_cast<uint8>(EMsg::ActorUpdate));
			Update.WriteU32(Server()->GetNetGUID(Actor));
			Update.WriteU8(0);
			Update.WriteU32(0);
			Update.WriteU16(static_cast<uint16>(Count));
			Write(Update);
			Update.WriteU32(0);
			return Update;
		}
		// References by identity, Num of them from First: a list's elements or a call's.
		static void WriteGuids(FNetWriter& Writer, uint32 First, int32 Num)
		{
			Writer.WriteU32(static_cast<uint32>(Num));
			for (int32 Index = 0; Index < Num; ++Index)
			{
				Writer.WriteU8(static_cast<uint8>(ERef::Guid));
				Writer.WriteU32(First + static_cast<uint32>(Index));
			}
		}
		static void WriteTargets(FNetWriter& Writer, uint32 First, int32 Num)
		{
			Writer.WriteU16(ANetTestRefs::TargetsEntry);
			WriteGuids(Writer, First, Num);
		}
		static void WriteText(FNetWriter& Writer, int32 Chars)
		{
			Writer.WriteU16(ANetTestRefs::TextsEntry);
			Writer.WriteU32(1);
			Writer.WriteString(FString::ChrN(Chars, TEXT('t')));
		}
		// Identities the server has not given out: none of them names anything yet.
		static constexpr uint32 Unknown = 0x40000000;

		TUniquePtr<FNetTestSession> Session;
		TArray<ANetTestActor*> Owned;
		TArray<FString> SetKeys;
	};
}

TEST_F(NetPeerBoundsTest, NamesAPeerSendsAreLookedUpAndNeverAdded)
{
	ASSERT_NO_FATAL_FAILURE(Start(1));
	const FString Known = ANetTestActor::StaticClass()->GetName();
	TArray<FString> Fresh;
	for (int32 Serial = 0; Serial < 4; ++Serial)
	{
		Fresh.Add(FreshName(1000, Serial));
	}
	// A new name, one with a number, a name this side knows and the name None; a set of a new
	// name and a known one.
	SendFromClient(0, NamesCall(Fresh[0], {Fresh[1] + TEXT("_7"), Known, TEXT("None")}, FString::Printf(TEXT("(%s,%s)"), *Fresh[2], *Known), FString()));
	Session->TickFrames(2);

	ANetTestActor* OnServer = Owned[0];
	ASSERT_EQ(OnServer->ReceivedNames.Num(), 4);
	EXPECT_EQ(OnServer->ReceivedNames[0], NAME_None);
	EXPECT_EQ(OnServer->ReceivedNames[1], NAME_None);
	EXPECT_EQ(OnServer->ReceivedNames[2], FName(*Known, FNAME_Find));
	EXPECT_EQ(OnServer->ReceivedNames[3], NAME_None);
	EXPECT_TRUE(OnServer->ReceivedNameSet.Contains(FName(*Known, FNAME_Find)));
	EXPECT_EQ(OnServer->ReceivedNameSet.Num(), 2);

	// A server's names alike: an attachment to a socket this side does not know is to no socket.
	FNetWriter Attach;
	Attach.WriteU8(static_cast<uint8>(EMsg::ActorUpdate));
	Attach.WriteU32(Server()->GetNetGUID(Owned[0]));
	Attach.WriteU8(0x2);
	Attach.WriteU8(static_cast<uint8>(ERef::Null));
	Attach.WriteU8(static_cast<uint8>(ERef::Null));
	Attach.WriteString(Fresh[3]);
	for (int32 Index = 0; Index < 9; ++Index)
	{
		Attach.WriteDouble(Index >= 6 ? 1.0 : 0.0);
	}
	Attach.WriteU32(0);
	Attach.WriteU16(0);
	Attach.WriteU32(0);
	SendToClient(0, Attach);
	Session->TickFrames(2);
	EXPECT_EQ(Copy(0)->AttachmentReplication.AttachSocket, NAME_None);
	for (const FString& Name : Fresh)
	{
		EXPECT_EQ(FName(*Name, FNAME_Find), NAME_None);
	}
}

TEST_F(NetPeerBoundsTest, AReferenceByAnythingButAFullPathNamesNothing)
{
	ASSERT_NO_FATAL_FAILURE(Start(1));
	UClass* Class = ANetTestActor::StaticClass();
	struct FCase
	{
		const char* What;
		FString Path;
		UObject* Expected;
	};
	const FCase Cases[] = {
		{"a class by its full path", Class->GetPathName(), Class},
		{"a class by its short name", Class->GetName(), nullptr},
		{"a class by its quoted path", FString::Printf(TEXT("Class'%s'"), *Class->GetPathName()), nullptr},
		{"a path nothing has", TEXT("/Script/Nowhere.Nothing"), nullptr},
	};
	// In a client's call, and as the class of an actor a server opens on the client.
	constexpr uint32 FirstGuid = 9000;
	uint32 Guid = FirstGuid;
	for (const FCase& Case : Cases)
	{
		SendFromClient(0, NamesCall(FString(), {}, TEXT("()"), Case.Path));
		SendToClient(0, NetWireMessages::OpenActor(Guid++, Case.Path));
	}
	Session->TickFrames(2);
	ASSERT_EQ(Owned[0]->ReceivedThings.Num(), int32(std::size(Cases)));
	Guid = FirstGuid;
	for (int32 Index = 0; Index < int32(std::size(Cases)); ++Index)
	{
		SCOPED_TRACE(Cases[Index].What);
		EXPECT_EQ(Owned[0]->ReceivedThings[Index], Cases[Index].Expected);
		UObject* Opened = Session->GetClientNetDriver(0)->GetObjectFromNetGUID(Guid++);
		EXPECT_EQ(Opened != nullptr && Opened->IsA(Class), Cases[Index].Expected != nullptr);
	}
}

TEST_F(NetPeerBoundsTest, TheMessagesOfAllConnectionsTakeOneBudgetATickInTurnsFromWhereTheLastTickStopped)
{
	ASSERT_NO_FATAL_FAILURE(Start(2));
	// Each call takes three milliseconds of the engine clock: three fit a tick's budget of eight.
	ASSERT_DOUBLE_EQ(Server()->GetLimits().MaxMessageSecondsPerTick, 0.008);
	TArray<double> Sent;
	for (int32 Index = 0; Index < 10; ++Index)
	{
		Sent.Add(0.003 + Index * 1e-6);
		Copy(0)->Server_Spend(Sent.Last());
	}
	for (int32 Index = 0; Index < 3; ++Index)
	{
		Copy(1)->Server_Spend(0.003);
	}
	// One of each a round: the busy connection takes no more than its turns, and the next tick
	// begins with the connection after the one that had the last turn.
	struct FTick
	{
		int32 Busy;
		int32 Other;
	};
	for (const FTick Expected : {FTick{2, 1}, FTick{3, 3}, FTick{6, 3}, FTick{9, 3}, FTick{10, 3}})
	{
		Session->TickServer();
		EXPECT_EQ(Owned[0]->Spent.Num(), Expected.Busy);
		EXPECT_EQ(Owned[1]->Spent.Num(), Expected.Other);
	}
	EXPECT_EQ(Owned[0]->Spent, Sent);

	// The same on the client's side, for what its server sends.
	for (const double Seconds : Sent)
	{
		Owned[0]->Client_Spend(Seconds);
	}
	Session->Tick();
	EXPECT_EQ(Copy(0)->Spent.Num(), 3);
	ASSERT_TRUE(Session->TickUntil([&] { return Copy(0)->Spent.Num() == Sent.Num(); }, 4));
	EXPECT_EQ(Copy(0)->Spent, Sent);
}

TEST_F(NetPeerBoundsTest, RefusedMessagesMakeOneLogLineASecondWithTheirCount)
{
	ASSERT_NO_FATAL_FAILURE(Start(1));
	UNetConnection* OnServer = Server()->ClientConnections[0];
	FNetLines Lines(TEXT("From ") + OnServer->LowLevelGetRemoteAddress(true) + TEXT(":"));
	const FString Long = FreshName(1000, 99);
	for (int32 Index = 0; Index < 1000; ++Index)
	{
		SendFromClient(0, CallOnOwned(0, Long));
	}
	Session->TickServer();
	ASSERT_EQ(Lines.Lines.Num(), 1);
	// Each refusal counts with its driver, said in the line or not.
	EXPECT_EQ(Server()->GetRefusedMessages(), 1000);
	// The name is cut, with its length.
	EXPECT_TRUE(Lines.Lines[0].Contains(Long.Left(128) + TEXT("... (1000 characters)"))) << TCHAR_TO_UTF8(*Lines.Lines[0]);
	EXPECT_LT(Lines.Lines[0].Len(), 400);

	FPlatformTime::AdvanceManualClock(0.5);
	Session->TickServer();
	EXPECT_EQ(Lines.Lines.Num(), 1);
	FPlatformTime::AdvanceManualClock(0.5);
	Session->TickServer();
	ASSERT_EQ(Lines.Lines.Num(), 2);
	EXPECT_TRUE(Lines.Lines[1].Contains(TEXT(" 999 more messages were refused"))) << TCHAR_TO_UTF8(*Lines.Lines[1]);
	// The caller stays a member: its calls were refused, not its connection.
	EXPECT_EQ(Server()->ClientConnections.Num(), 1);

	// A server's refused messages on the client's side alike.
	FNetLines OnClient(TEXT("unknown message"));
	for (int32 Index = 0; Index < 1000; ++Index)
	{
		FNetWriter Unknown;
		Unknown.WriteU8(0xEE);
		SendToClient(0, Unknown);
	}
	Session->Tick();
	EXPECT_EQ(OnClient.Lines.Num(), 1);
	EXPECT_EQ(Session->GetClientNetDriver(0)->GetRefusedMessages(), 1000);

	// Refusals held back when the connection goes are counted in its last line.
	for (int32 Index = 0; Index < 5; ++Index)
	{
		SendFromClient(0, CallOnOwned(0, Long));
	}
	Session->TickServer();
	EXPECT_EQ(Lines.Lines.Num(), 2);
	LinkOf(Session->GetClientNetDriver(0)->ServerConnection)->Close();
	ASSERT_TRUE(Session->TickUntil([&] { return Server()->ClientConnections.Num() == 0; }, 10));
	ASSERT_EQ(Lines.Lines.Num(), 3);
	EXPECT_TRUE(Lines.Lines[2].Contains(TEXT(" 5 more messages were refused"))) << TCHAR_TO_UTF8(*Lines.Lines[2]);
}

TEST_F(NetPeerBoundsTest, WhatOneMessageMayHoldFollowsTheSettingsOfTheSideThatReadsIt)
{
	ASSERT_NO_FATAL_FAILURE(Start(1));
	ANetTestActor* Actor = Owned[0];
	ANetTestActor* Seen = Copy(0);
	FNetLines Refused(TEXT("was refused"));

	// Strings and the memory of an array's elements: a value past either is not taken, and the
	// next value within them is.
	Set(TEXT("MaxStringChars"), 100);
	Set(TEXT("MaxArrayBytes"), 10 * int64(sizeof(FString)));
	TArray<FString> Ten;
	Ten.Init(TEXT("x"), 10);
	TArray<FString> Eleven = Ten;
	Eleven.Add(TEXT("y"));
	struct FCase
	{
		const char* What;
		TArray<FString> Names;
		bool bTaken;
	};
	const FCase Cases[] = {
		{"a string as long as allowed", {FString::ChrN(100, TEXT('s'))}, true},
		{"a string one character too long", {FString::ChrN(101, TEXT('s'))}, false},
		{"as many elements as fit", Ten, true},
		{"one element more", Eleven, false},
		{"a short string after them", {TEXT("short")}, true},
	};
	TArray<FString> Last;
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		const int32 RefusedBefore = Refused.Lines.Num();
		Actor->Names = Case.Names;
		Session->TickFrames(2);
		if (Case.bTaken)
		{
			Last = Case.Names;
		}
		EXPECT_EQ(Seen->Names, Last);
		EXPECT_EQ(Refused.Lines.Num() - RefusedBefore, Case.bTaken ? 0 : 1);
		FPlatformTime::AdvanceManualClock(1.0);
	}

	// Sub-objects one update names: an update that names more is not read at all.
	Set(TEXT("MaxSubobjectsPerActor"), 1);
	FNetLines TooMany(TEXT("more than MaxSubobjectsPerActor (1)"));
	Actor->Data = NewObject<UNetTestData>(Actor, FName(TEXT("Data")));
	UNetTestComponent* Component = NewObject<UNetTestComponent>(Actor, FName(TEXT("Gadget")));
	Actor->AddInstanceComponent(Component);
	Component->RegisterComponent();
	Actor->Counter = 7;
	Session->TickFrames(2);
	EXPECT_EQ(Seen->Data, nullptr);
	EXPECT_NE(Seen->Counter, 7);
	EXPECT_EQ(TooMany.Lines.Num(), 1);
	Set(TEXT("MaxSubobjectsPerActor"), 2);
	Actor->Counter = 8;
	EXPECT_TRUE(Session->TickUntil([&] { return Seen->Counter == 8; }, 10));

	// Items one fast-array delta announces: a delta of more is not taken.
	Set(TEXT("MaxItemsPerDelta"), 4);
	ANetTestStroke* Stroke = Session->GetServerWorld()->SpawnActor<ANetTestStroke>();
	for (int32 Index = 0; Index < 4; ++Index)
	{
		Stroke->AddSegment(FVector::ZeroVector, FVector(Index, 0, 0));
	}
	ASSERT_TRUE(Session->TickUntil([&] { return Session->FindClientCopy(0, Stroke) != nullptr; }, 10));
	ANetTestStroke* StrokeSeen = Session->FindClientCopy(0, Stroke);
	Session->Tick();
	EXPECT_EQ(StrokeSeen->Segments.Items.Num(), 4);
	for (int32 Index = 0; Index < 5; ++Index)
	{
		Stroke->AddSegment(FVector::ZeroVector, FVector(10 + Index, 0, 0));
	}
	Session->TickFrames(2);
	EXPECT_EQ(StrokeSeen->Segments.Items.Num(), 4);
}

TEST(NetDriverLimits, ASettingOutsideItsRangeOrNoNumberKeepsTheDefaultSaidOnceAndOneWithinTakesEffect)
{
	struct FCase
	{
		const TCHAR* Key;
		const TCHAR* Value;
		double Expected;
		double FGameNetDriverLimits::*Seconds;
		int64 FGameNetDriverLimits::*Bytes;
		int32 FGameNetDriverLimits::*Count;
	};
	// A negative time-out would set it off, a count past 32 bits would wrap: each keeps its default.
	const FCase Cases[] = {
		{TEXT("HandshakeTimeoutSeconds"), TEXT("-1"), 60.0, &FGameNetDriverLimits::HandshakeTimeoutSeconds, nullptr, nullptr},
		{TEXT("MaxSendQueueBytes"), TEXT("3000000000"), 128.0 * 1024 * 1024, nullptr, &FGameNetDriverLimits::MaxSendQueueBytes, nullptr},
		{TEXT("MaxLoginOptions"), TEXT("ten"), 64.0, nullptr, nullptr, &FGameNetDriverLimits::MaxLoginOptions},
		{TEXT("MaxPlayersPerAddress"), TEXT("2.5"), 0.0, nullptr, nullptr, &FGameNetDriverLimits::MaxPlayersPerAddress},
		{TEXT("HelloTimeoutSeconds"), TEXT("7"), 7.0, &FGameNetDriverLimits::HelloTimeoutSeconds, nullptr, nullptr},
	};
	FScopedLogCapture Log;
	TArray<TUniquePtr<VornicTests::FScopedSetting>> Settings;
	for (const FCase& Case : Cases)
	{
		Settings.Add(MakeUnique<VornicTests::FScopedSetting>(TEXT("/Script/Net.GameNetDriver"), Case.Key, Case.Value));
	}
	FNetTestSession::FOptions Options;
	Options.Map = DescribeNetTestMap();
	Options.NumClients = 0;
	FNetTestSession Session(Options);
	Session.Tick();
	const FGameNetDriverLimits& Limits = Session.GetServerNetDriver()->GetLimits();
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Key));
		const double Read = Case.Seconds ? Limits.*Case.Seconds : Case.Bytes ? double(Limits.*Case.Bytes) : double(Limits.*Case.Count);
		EXPECT_EQ(Read, Case.Expected);
		const bool bRefused = FCString::Strcmp(Case.Value, TEXT("7")) != 0;
		EXPECT_EQ(Log.CountMatching(*FString::Printf(TEXT("%s=%s is not a"), Case.Key, Case.Value)), bRefused ? 1 : 0) << TCHAR_TO_UTF8(*Log.GetText());
	}
}

TEST_F(NetPeerBoundsTest, AServersReferencesToObjectsThisSideDoesNotKnowWaitForThemUpToTheCapOfOneMessage)
{
	ASSERT_NO_FATAL_FAILURE(Start(1));
	Set(TEXT("MaxMissingReferencesPerMessage"), 100);
	ANetTestRefs* Seen = nullptr;
	ANetTestRefs* Refs = SpawnRefs(0, Seen);
	ASSERT_NE(Seen, nullptr);
	UGameNetDriver* Client = Session->GetClientNetDriver(0);
	FNetLines Refused(TEXT("(MaxMissingReferencesPerMessage)"));
	auto Open = [&](uint32 Guid) { SendToClient(0, NetWireMessages::OpenActor(Guid, ANetTestActor::StaticClass()->GetPathName())); };

	// As many as the cap: the value waits, and each object that arrives takes its place.
	SendToClient(0, UpdateOf(Refs, 1, [&](FNetWriter& W) { WriteTargets(W, Unknown, 100); }));
	Session->Tick();
	ASSERT_EQ(Seen->Targets.Num(), 100);
	for (const uint32 Guid : {Unknown, Unknown + 1, Unknown + 99})
	{
		Open(Guid);
	}
	Session->TickFrames(2);
	EXPECT_EQ(Seen->Targets[0], Client->GetObjectFromNetGUID(Unknown));
	EXPECT_EQ(Seen->Targets[1], Client->GetObjectFromNetGUID(Unknown + 1));
	EXPECT_EQ(Seen->Targets[99], Client->GetObjectFromNetGUID(Unknown + 99));
	EXPECT_NE(Seen->Targets[99], nullptr);
	EXPECT_EQ(Seen->Targets[2], nullptr);
	EXPECT_EQ(Refused.Lines.Num(), 0);

	// Two values of one message that name more together: the message is refused, with one line,
	// and nothing it named waits.
	SendToClient(0, UpdateOf(Refs, 2, [&](FNetWriter& W) {
		WriteTargets(W, Unknown + 200, 50);
		WriteTargets(W, Unknown + 300, 51);
	}));
	Session->Tick();
	EXPECT_EQ(Refused.Lines.Num(), 1);
	Open(Unknown + 200);
	Session->TickFrames(2);
	EXPECT_FALSE(Seen->Targets.Contains(Client->GetObjectFromNetGUID(Unknown + 200)));

	// The cap is each message's: the next one names as many again and waits.
	SendToClient(0, UpdateOf(Refs, 1, [&](FNetWriter& W) { WriteTargets(W, Unknown + 400, 100); }));
	Open(Unknown + 400);
	Session->TickFrames(2);
	EXPECT_EQ(Seen->Targets.Num(), 100);
	EXPECT_NE(Seen->Targets[0], nullptr);
	EXPECT_EQ(Seen->Targets[0], Client->GetObjectFromNetGUID(Unknown + 400));
	EXPECT_EQ(Refused.Lines.Num(), 1);
	EXPECT_TRUE(Client->ConnectionError.IsEmpty());
}

TEST_F(NetPeerBoundsTest, AClientsCallNamingObjectsTheServerDoesNotKnowIsTakenUpToTheCapAndPastItRefusedWithOneLine)
{
	ASSERT_NO_FATAL_FAILURE(Start(1));
	Set(TEXT("MaxMissingReferencesPerMessage"), 100);
	ANetTestRefs* Seen = nullptr;
	ANetTestRefs* Refs = SpawnRefs(0, Seen);
	ASSERT_NE(Seen, nullptr);
	FNetLines Refused(TEXT("(MaxMissingReferencesPerMessage)"));
	// Server_Targets with Num references from First.
	auto Call = [&](uint32 First, int32 Num) {
		FNetWriter Message;
		Message.WriteU8(static_cast<uint8>(EMsg::Rpc));
		Message.WriteU8(static_cast<uint8>(ERef::Guid));
		Message.WriteU32(Server()->GetNetGUID(Refs));
		Message.WriteString(TEXT("Server_Targets"));
		WriteGuids(Message, First, Num);
		return Message;
	};
	// Each call names as many as the cap of objects the server does not know, new ones each time:
	// what one call named is not the next one's.
	constexpr int32 Calls = 100;
	for (int32 Index = 0; Index < Calls; ++Index)
	{
		SendFromClient(0, Call(Unknown + uint32(Index) * 100, 100));
	}
	ASSERT_TRUE(Session->TickUntil([&] { return Refs->KnownTargetsOfCalls.Num() == Calls; }, 20));
	EXPECT_EQ(Refused.Lines.Num(), 0);

	// One more than the cap: refused with one line; the caller stays, and its next call is taken.
	SendFromClient(0, Call(Unknown, 101));
	FNetWriter Known = Call(Server()->GetNetGUID(Refs), 1);
	SendFromClient(0, Known);
	ASSERT_TRUE(Session->TickUntil([&] { return Refs->KnownTargetsOfCalls.Num() == Calls + 1; }, 20));
	EXPECT_EQ(Refs->KnownTargetsOfCalls.Last(), 1);
	EXPECT_EQ(Refused.Lines.Num(), 1);
	EXPECT_EQ(Server()->ClientConnections.Num(), 1);
}

TEST_F(NetPeerBoundsTest, WhatAServersValuesHoldOnThisSideIsBoundInBytesOverAllItsObjects)
{
	ASSERT_NO_FATAL_FAILURE(Start(1));
	Set(TEXT("MaxHeldBytes"), 256 * 1024);
	FNetLines Refused(TEXT("(MaxHeldBytes)"));
	ANetTestRefs* Seen[3] = {};
	ANetTestRefs* Refs[3] = {};
	for (int32 Index = 0; Index < 3; ++Index)
	{
		Refs[Index] = SpawnRefs(0, Seen[Index]);
		ASSERT_NE(Seen[Index], nullptr);
	}
	auto Text = [&](int32 Index, int32 Chars) {
		SendToClient(0, UpdateOf(Refs[Index], 1, [&](FNetWriter& W) { WriteText(W, Chars); }));
		Session->Tick();
		FPlatformTime::AdvanceManualClock(1.0);
	};
	auto Holds = [&](int32 Index, int32 Chars) { return Seen[Index]->Texts.Num() == 1 && Seen[Index]->Texts[0].Len() == Chars; };
	// Texts of 100 KiB on two objects are held; a new value of one gives back what the old held.
	Text(0, 50 * 1024);
	Text(1, 50 * 1024);
	Text(1, 60 * 1024);
	EXPECT_TRUE(Holds(0, 50 * 1024));
	EXPECT_TRUE(Holds(1, 60 * 1024));
	EXPECT_EQ(Refused.Lines.Num(), 0);
	// A third would pass the budget: refused, with one line.
	Text(2, 50 * 1024);
	EXPECT_FALSE(Holds(2, 50 * 1024));
	EXPECT_EQ(Refused.Lines.Num(), 1);
	// An object that goes gives back what its values held.
	const TWeakObjectPtr<ANetTestRefs> Gone = Seen[0];
	Refs[0]->Destroy();
	ASSERT_TRUE(Session->TickUntil([&] { return !Gone.IsValid(); }, 10));
	Text(2, 50 * 1024);
	EXPECT_TRUE(Holds(2, 50 * 1024));
	EXPECT_EQ(Refused.Lines.Num(), 1);
}

TEST_F(NetPeerBoundsTest, ValuesWaitingForTheirObjectsAreKeptByTheirBytesWithinTheSameBudget)
{
	ASSERT_NO_FATAL_FAILURE(Start(1));
	Set(TEXT("MaxHeldBytes"), 128 * 1024);
	FNetLines NotKept(TEXT("(MaxHeldBytes); it is not kept"));
	ANetTestRefs* First = nullptr;
	ANetTestRefs* Second = nullptr;
	ANetTestRefs* FirstRefs = SpawnRefs(0, First);
	ANetTestRefs* SecondRefs = SpawnRefs(0, Second);
	ASSERT_TRUE(First != nullptr && Second != nullptr);
	// A thousand references (5 KB sent) wait as their bytes, their list and their places in the
	// tables (some 80 KB with the list they were read into): one such value fits the budget, two
	// do not.
	SendToClient(0, UpdateOf(FirstRefs, 1, [&](FNetWriter& W) { WriteTargets(W, Unknown, 1000); }));
	SendToClient(0, UpdateOf(SecondRefs, 1, [&](FNetWriter& W) { WriteTargets(W, Unknown + 1000, 1000); }));
	Session->Tick();
	EXPECT_EQ(NotKept.Lines.Num(), 1);
	for (const uint32 Guid : {Unknown, Unknown + 1000})
	{
		SendToClient(0, NetWireMessages::OpenActor(Guid, ANetTestActor::StaticClass()->GetPathName()));
	}
	Session->TickFrames(2);
	UGameNetDriver* Client = Session->GetClientNetDriver(0);
	ASSERT_EQ(First->Targets.Num(), 1000);
	EXPECT_EQ(First->Targets[0], Client->GetObjectFromNetGUID(Unknown));
	EXPECT_NE(First->Targets[0], nullptr);
	ASSERT_EQ(Second->Targets.Num(), 1000);
	EXPECT_EQ(Second->Targets[0], nullptr);
}

TEST_F(NetPeerBoundsTest, ATurnThatTakesLongerCostsItsConnectionTheTurnsItTook)
{
	ASSERT_NO_FATAL_FAILURE(Start(2));
	// A call of 30 ms of the engine clock, then calls of 3 ms from both connections; a tick's
	// budget is 8 ms.
	Copy(0)->Server_Spend(0.030);
	for (int32 Index = 0; Index < 3; ++Index)
	{
		Copy(0)->Server_Spend(0.003);
		Copy(1)->Server_Spend(0.003 + Index * 1e-6);
	}
	Session->TickServer();
	ASSERT_EQ(Owned[0]->Spent.Num(), 1);
	ASSERT_EQ(Owned[1]->Spent.Num(), 0);
	// The long call is paid for with the turns it took: the other connection has its three before
	// the first one's next.
	Session->TickServer();
	EXPECT_EQ(Owned[1]->Spent.Num(), 3);
	EXPECT_EQ(Owned[0]->Spent.Num(), 1);
	ASSERT_TRUE(Session->TickUntil([&] { return Owned[0]->Spent.Num() == 4; }, 10));
	EXPECT_EQ(Owned[1]->Spent, TArray<double>({0.003, 0.003 + 1e-6, 0.003 + 2e-6}));
}

TEST_F(NetPeerBoundsTest, ACallsListsHoldWhatACallMeansAndACallPastItIsRefusedWithOneLine)
{
	ASSERT_NO_FATAL_FAILURE(Start(1));
	// Far below what replication takes: a list of 8 Mi empty references is 8 MiB on the wire.
	EXPECT_EQ(FNetReadLimits().MaxCallElements, 131072);
	Set(TEXT("MaxCallElements"), 100);
	ANetTestRefs* Seen = nullptr;
	ANetTestRefs* Refs = SpawnRefs(0, Seen);
	ASSERT_NE(Seen, nullptr);
	FNetLines Refused(TEXT("(MaxCallElements)"));
	auto Nulls = [&](int32 Num) {
		FNetWriter Message;
		Message.WriteU8(static_cast<uint8>(EMsg::Rpc));
		Message.WriteU8(static_cast<uint8>(ERef::Guid));
		Message.WriteU32(Server()->GetNetGUID(Refs));
		Message.WriteString(TEXT("Server_Targets"));
		Message.WriteU32(static_cast<uint32>(Num));
		Message.GetBytes().AddZeroed(Num);
		return Message;
	};
	struct FCase
	{
		const char* What;
		int32 Elements;
		bool bTaken;
	};
	const FCase Cases[] = {
		{"as many elements as the cap", 100, true},
		{"one more", 101, false},
		{"eight million", 8 * 1024 * 1024, false},
		{"an empty list", 0, true},
	};
	int32 Taken = 0;
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		const int32 RefusedBefore = Refused.Lines.Num();
		SendFromClient(0, Nulls(Case.Elements));
		Session->TickServer();
		Taken += Case.bTaken ? 1 : 0;
		EXPECT_EQ(Refs->KnownTargetsOfCalls.Num(), Taken);
		EXPECT_EQ(Refused.Lines.Num() - RefusedBefore, Case.bTaken ? 0 : 1);
		FPlatformTime::AdvanceManualClock(1.0);
	}
	// The caller stays: its calls were refused, not its connection.
	EXPECT_EQ(Server()->ClientConnections.Num(), 1);
}

TEST_F(NetPeerBoundsTest, AValueRefusedPartWayLeavesTheOldValueAndKeepsNothingOfWhatItRead)
{
	ASSERT_NO_FATAL_FAILURE(Start(1));
	ANetTestActor* Actor = Owned[0];
	ANetTestActor* Seen = Copy(0);
	Actor->Names = {TEXT("kept")};
	ASSERT_TRUE(Session->TickUntil([&] { return Seen->Names == Actor->Names; }, 10));
	// A long list whose last text is one character too long for the client.
	Set(TEXT("MaxStringChars"), 100);
	TArray<FString> Long;
	Long.Init(FString::ChrN(100, TEXT('x')), 1000);
	Long.Add(FString::ChrN(101, TEXT('y')));
	Actor->Names = Long;
	Session->TickFrames(2);
	EXPECT_EQ(Seen->Names, TArray<FString>({TEXT("kept")}));
	EXPECT_LT(Seen->Names.Max(), 1000);
	// A value within the caps is taken.
	Actor->Names = {TEXT("next")};
	EXPECT_TRUE(Session->TickUntil([&] { return Seen->Names == Actor->Names; }, 10));
}

TEST_F(NetPeerBoundsTest, OnlyWhatThisMachinesOwnControllerOwnsIsAnAutonomousProxyWhateverTheServerSays)
{
	ASSERT_NO_FATAL_FAILURE(Start(1));
	UGameNetDriver* Client = Session->GetClientNetDriver(0);
	APlayerController* Own = Session->GetClientController(0);
	ASSERT_NE(Own, nullptr);
	ASSERT_EQ(Own->GetLocalRole(), ROLE_AutonomousProxy);
	// A server that opens another controller, a pawn and an actor nobody here owns, each as an
	// autonomous proxy.
	struct FCase
	{
		const char* What;
		UClass* Class;
	};
	const FCase Cases[] = {
		{"another controller", APlayerController::StaticClass()},
		{"a pawn no controller here possesses", ACharacter::StaticClass()},
		{"an actor nobody here owns", ANetTestActor::StaticClass()},
	};
	for (int32 Index = 0; Index < int32(std::size(Cases)); ++Index)
	{
		SendToClient(0, NetWireMessages::OpenActor(Unknown + Index, Cases[Index].Class->GetPathName(), ROLE_AutonomousProxy));
	}
	Session->Tick();
	for (int32 Index = 0; Index < int32(std::size(Cases)); ++Index)
	{
		SCOPED_TRACE(Cases[Index].What);
		const AActor* Opened = Cast<AActor>(Client->GetObjectFromNetGUID(Unknown + Index));
		ASSERT_NE(Opened, nullptr);
		EXPECT_EQ(Opened->GetLocalRole(), ROLE_SimulatedProxy);
	}
	EXPECT_EQ(Own->GetLocalRole(), ROLE_AutonomousProxy);
	EXPECT_EQ(Session->GetClientController(0), Own);

	// The pawn the server has this machine's controller possess is one; an update that names
	// another pawn's role as autonomous changes nothing.
	ACharacter* Possessed = Session->GetServerWorld()->SpawnActor<ACharacter>();
	Session->GetServerControllerOf(0)->Possess(Possessed);
	ACharacter* Mine = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] { return (Mine = Session->FindClientCopy(0, Possessed)) != nullptr && Mine->GetLocalRole() == ROLE_AutonomousProxy; }, 20));
	SendToClient(0, NetWireMessages::RoleUpdate(Unknown + 1, ROLE_AutonomousProxy));
	Session->Tick();
	const AActor* OtherPawn = Cast<AActor>(Client->GetObjectFromNetGUID(Unknown + 1));
	ASSERT_NE(OtherPawn, nullptr);
	EXPECT_EQ(OtherPawn->GetLocalRole(), ROLE_SimulatedProxy);
	EXPECT_EQ(Mine->GetLocalRole(), ROLE_AutonomousProxy);
}

TEST_F(NetPeerBoundsTest, TheActorsAServerOpensAreBoundByWhatTheyHoldAndWhatGoesIsGivenBack)
{
	ASSERT_NO_FATAL_FAILURE(Start(1));
	Set(TEXT("MaxServerActorBytes"), 64 * 1024);
	UGameNetDriver* Client = Session->GetClientNetDriver(0);
	FNetLines Refused(TEXT("(MaxServerActorBytes)"));
	FNetLines Said(TEXT("and MaxServerActorBytes is"));
	constexpr int32 Sent = 200;
	// Opens Sent plain actors from First and then changes the client's own actor: the change is
	// read after them whatever was refused. The count of those opened.
	auto OpenAll = [&](uint32 First, int32 Counter) {
		for (int32 Index = 0; Index < Sent; ++Index)
		{
			SendToClient(0, NetWireMessages::OpenActor(First + Index, ANetTestActor::StaticClass()->GetPathName()));
		}
		Owned[0]->Counter = Counter;
		EXPECT_TRUE(Session->TickUntil([&] { return Copy(0)->Counter == Counter; }, 10));
		int32 Opened = 0;
		for (int32 Index = 0; Index < Sent; ++Index)
		{
			Opened += Client->GetObjectFromNetGUID(First + Index) != nullptr ? 1 : 0;
		}
		return Opened;
	};
	const int32 Opened = OpenAll(Unknown, 41);
	EXPECT_GT(Opened, 0);
	EXPECT_LT(Opened, Sent);
	// One line for the refusals of the second, with their count in the next.
	EXPECT_EQ(Said.Lines.Num(), 1);
	// What goes gives back what it held: as many again fit.
	for (int32 Index = 0; Index < Opened; ++Index)
	{
		SendToClient(0, NetWireMessages::CloseActor(Unknown + Index));
	}
	Session->Tick();
	FPlatformTime::AdvanceManualClock(1.0);
	EXPECT_EQ(OpenAll(Unknown + Sent, 42), Opened);
	EXPECT_TRUE(Client->ConnectionError.IsEmpty());
}

TEST_F(NetPeerBoundsTest, CallsThatCannotGoMakeOneLogLineASecondWithTheirCount)
{
	ASSERT_NO_FATAL_FAILURE(Start(1));
	// An actor the client does not own: its server calls have no connection to go by.
	ANetTestActor* Unowned = Session->GetServerWorld()->SpawnActor<ANetTestActor>();
	ANetTestActor* Seen = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] { return (Seen = Session->FindClientCopy(0, Unowned)) != nullptr; }));
	FNetLines Lines(TEXT("will not be processed"));
	FNetLines Held(TEXT("more calls were not processed"));
	for (int32 Index = 0; Index < 1000; ++Index)
	{
		Seen->Server_Add(1);
	}
	EXPECT_EQ(Lines.Lines.Num(), 1);
	FPlatformTime::AdvanceManualClock(1.0);
	Session->Tick();
	ASSERT_EQ(Held.Lines.Num(), 1);
	EXPECT_TRUE(Held.Lines[0].Contains(TEXT("999 more calls were not processed"))) << TCHAR_TO_UTF8(*Held.Lines[0]);
	EXPECT_EQ(Unowned->ServerAdds.Num(), 0);
}
