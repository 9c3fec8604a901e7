// Bad bytes from a peer are refused without a crash, an unbounded allocation or a hang.
#include "CoreMinimal.h"
#include "Engine/World.h"
#include "GameNetDriver.h"
#include "LoopbackNetDriver.h"
#include "NetBuffer.h"
#include "NetTestMaps.h"
#include "NetTestTypes.h"
#include "Tests/NetTestSession.h"

#include <gtest/gtest.h>

using namespace UE::Net::Private;

// The same four bytes are taken in turn as a string's length, a count and a byte array's length,
// with no data behind them. Each case gets a fresh reader because an error sticks to the reader
// that met it.
TEST(NetBufferTest, ReaderRefusesSizesBeyondTheData)
{
	FNetWriter Writer;
	Writer.WriteU32(0xFFFFFFFFu);
	{
		FNetReader Reader(Writer.GetBytes());
		EXPECT_TRUE(Reader.ReadString().IsEmpty());
		EXPECT_TRUE(Reader.IsError());
	}
	{
		FNetReader Reader(Writer.GetBytes());
		EXPECT_EQ(Reader.ReadCount(1), 0);
		EXPECT_TRUE(Reader.IsError());
	}
	{
		FNetReader Reader(Writer.GetBytes());
		EXPECT_TRUE(Reader.ReadBytes().IsEmpty());
		EXPECT_TRUE(Reader.IsError());
	}
	// Reading past the end fails and stays failed.
	FNetReader Short(Writer.GetBytes());
	// Asks for eight bytes where there are four. The failure also uses up those four: the next
	// one-byte read gives 0 and nothing remains.
	Short.ReadU64();
	EXPECT_TRUE(Short.IsError());
	EXPECT_EQ(Short.ReadU8(), 0);
	EXPECT_EQ(Short.Remaining(), 0);

	// What is written reads back exactly.
	FNetWriter Round;
	// Values that show up a lossy round trip: letters outside ASCII, a fraction with no exact
	// binary form and a negative number. The reads below follow the order of the writes.
	Round.WriteString(TEXT("grüße"));
	Round.WriteDouble(0.1);
	Round.WriteI64(-5);
	FNetReader Back(Round.GetBytes());
	EXPECT_EQ(Back.ReadString(), TEXT("grüße"));
	EXPECT_EQ(Back.ReadDouble(), 0.1);
	EXPECT_EQ(Back.ReadI64(), -5);
	EXPECT_TRUE(Back.AtEnd());
	EXPECT_FALSE(Back.IsError());
}

namespace
{
	TArray<uint8> Bytes(std::initializer_list<uint8> In)
	{
		TArray<uint8> Out;
		for (uint8 B : In)
		{
			Out.Add(B);
		}
		return Out;
	}

	// Gives null for a null connection or one of another class, so callers assert on the result
	// before they send.
	FNetLink* LinkOf(UNetConnection* Connection)
	{
		UGameNetConnection* Game = Cast<UGameNetConnection>(Connection);
		return Game ? Game->Link.Get() : nullptr;
	}
}

// Raw messages go straight onto one client's link, past the code that would normally build them.
// The server must ignore them, keep the actor and go on serving the other client.
TEST(NetMalformedTest, ServerSurvivesGarbageFromAClient)
{
	FNetTestSession::FOptions Options;
	Options.Map = DescribeNetTestMap();
	FNetTestSession Session(Options);
	ASSERT_TRUE(Session.ConnectAllClients());
	ANetTestActor* Actor = Session.GetServerWorld()->SpawnActor<ANetTestActor>();
	Session.Tick();

	// Has the layout of UnknownFunction below, but where the function name's length belongs it
	// claims 0x7FFFFFFF, about two billion, and then ends.
	FNetWriter HugeString;
	HugeString.WriteU8(8);
	HugeString.WriteU8(1);
	HugeString.WriteU32(1);
	HugeString.WriteU32(0x7FFFFFFFu);
	FNetWriter UnknownFunction;
	UnknownFunction.WriteU8(8);
	UnknownFunction.WriteU8(1);
	// The actor's real id takes the message past the object lookup, so the function name is what
	// has to be refused. If a peer could call any function by name, this one would destroy the
	// actor checked below.
	UnknownFunction.WriteU32(Session.GetServerNetDriver()->GetNetGUID(Actor));
	UnknownFunction.WriteString(TEXT("Destroy"));
	const TArray<TArray<uint8>> Garbage = {
		TArray<uint8>(),
		Bytes({0xEE, 1, 2, 3}),
		Bytes({8}),
		Bytes({8, 9, 9, 9}),
		HugeString.GetBytes(),
		UnknownFunction.GetBytes(),
		Bytes({5, 1, 0, 0, 0}),
	};
	FNetLink* Link = LinkOf(Session.GetClientNetDriver(0)->ServerConnection);
	ASSERT_NE(Link, nullptr);
	for (const TArray<uint8>& Message : Garbage)
	{
		Link->Send(Message, true);
	}
	Session.TickFrames(3);
	EXPECT_TRUE(IsValid(Actor));
	EXPECT_FALSE(Actor->IsActorBeingDestroyed());
	// The other client is untouched and still receives updates.
	Actor->Counter = 12;
	// Counter was changed after the bad messages were handled, so the 12 checked below can only
	// come from replication that still works.
	Session.TickFrames(2);
	ANetTestActor* Copy = Session.FindClientCopy(1, Actor);
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->Counter, 12);
}

// The opposite direction, with a single client: the machine that gets the bad messages is also the
// one that must go on receiving updates.
TEST(NetMalformedTest, ClientSurvivesGarbageFromTheServer)
{
	FNetTestSession::FOptions Options;
	Options.Map = DescribeNetTestMap();
	Options.NumClients = 1;
	FNetTestSession Session(Options);
	ASSERT_TRUE(Session.ConnectAllClients());
	ANetTestActor* Actor = Session.GetServerWorld()->SpawnActor<ANetTestActor>();
	Session.Tick();
	const uint32 Guid = Session.GetServerNetDriver()->GetNetGUID(Actor);

	// The first path names no class at all. The second names a real class that is not an actor, so
	// finding the class is not enough to spawn from it.
	FNetWriter UnknownClass;
	UnknownClass.WriteU8(5);
	UnknownClass.WriteU32(9999);
	UnknownClass.WriteString(TEXT("/Script/Nowhere.Nothing"));
	FNetWriter NotAnActor;
	NotAnActor.WriteU8(5);
	NotAnActor.WriteU32(9998);
	NotAnActor.WriteString(TEXT("/Script/CoreUObject.Object"));
	FNetWriter BadPropertyIndex;
	BadPropertyIndex.WriteU8(6);
	BadPropertyIndex.WriteU32(Guid);
	BadPropertyIndex.WriteU8(0);
	BadPropertyIndex.WriteU32(0);
	BadPropertyIndex.WriteU16(1);
	BadPropertyIndex.WriteU16(60000);
	// Starts like BadPropertyIndex, but has 0x40000000, about a billion, where that one has 0, and
	// nothing after it. Looping or allocating by that number would hang or exhaust memory.
	FNetWriter ManySubobjects;
	ManySubobjects.WriteU8(6);
	ManySubobjects.WriteU32(Guid);
	ManySubobjects.WriteU8(0);
	ManySubobjects.WriteU32(0x40000000u);
	const TArray<TArray<uint8>> Garbage = {
		UnknownClass.GetBytes(), NotAnActor.GetBytes(), BadPropertyIndex.GetBytes(), ManySubobjects.GetBytes(),
		Bytes({6, 0xFF, 0xFF}), Bytes({7}), Bytes({3, 200}), Bytes({8, 1}),
	};
	FNetLink* Link = LinkOf(Session.GetServerNetDriver()->ClientConnections[0]);
	ASSERT_NE(Link, nullptr);
	for (const TArray<uint8>& Message : Garbage)
	{
		Link->Send(Message, true);
	}
	Session.TickFrames(3);
	ANetTestActor* Copy = Session.FindClientCopy(0, Actor);
	ASSERT_NE(Copy, nullptr);
	Actor->Counter = 5;
	Session.TickFrames(2);
	// Copy was found before the last frames, so this also relies on the client having kept the
	// same actor, which two of the bad messages addressed by its id.
	EXPECT_EQ(Copy->Counter, 5);
}
