// A travel the server orders a joined client: it keeps its map and only the options a server may set
// (none of the client's own: hosting, listening, a bind address, a game mode, who the user is and
// what it looks like), a travel to another server carries none of the client's options of its last
// address and is logged, told to its game instance once a burst of such moves and with the burst's
// count when it ends, and no order makes the client a server.
#include "CoreMinimal.h"
#include "Engine/Engine.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/PlatformTime.h"
#include "Misc/OutputDeviceMemory.h"
#include "JoiningAccountTestTypes.h"
#include "NetTestMaps.h"
#include "NetTestTypes.h"
#include "Tests/NetTestSession.h"

#include <gtest/gtest.h>

namespace
{
	class NetServerTravelOrder : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Joins().Reset();
			SentOn().Reset();
			UNetTestSignedInGameInstance::MovesEnded.Reset();
			ANetTestGameMode::LoginOptions.Reset();
			UNetTestSignedInGameInstance::Id.Reset();
			UNetTestSignedInGameInstance::Token.Reset();
			FNetTestSession::FOptions Options;
			Options.Map = DescribeNetTestMap();
			Options.ClientGameInstanceClass = UNetTestSignedInGameInstance::StaticClass();
			Session = MakeUnique<FNetTestSession>(Options);
		}
		void TearDown() override
		{
			Session.Reset();
			Joins().Reset();
			SentOn().Reset();
			UNetTestSignedInGameInstance::MovesEnded.Reset();
		}

		static TArray<FURL>& Joins() { return UNetTestSignedInGameInstance::JoinedURLs; }
		static TArray<TPair<FString, FString>>& SentOn() { return UNetTestSignedInGameInstance::SentOn; }

		// The server orders client Index to Address; true once the client has joined a server again.
		bool OrderAndRejoin(int32 Index, const FString& Address, ETravelType Type)
		{
			const int32 Before = Joins().Num();
			Session->GetServerControllerOf(Index)->ClientTravel(Address, Type);
			return Session->TickUntil([this, Index, Before] { return Joins().Num() > Before && Session->GetClientController(Index) != nullptr; });
		}

		TUniquePtr<FNetTestSession> Session;
	};
}

TEST_F(NetServerTravelOrder, ATravelTheServerOrdersKeepsNoneOfThisSidesOptionsAndOneToAnotherServerNoneOfItsLastLoginAndIsTold)
{
	ASSERT_TRUE(Session->ConnectClient(0, TEXT("?Name=Ada?bIsHost")));
	// The user's own choice to host goes to the server the user chose.
	ASSERT_EQ(Joins().Num(), 1);
	EXPECT_TRUE(Joins().Last().HasOption(TEXT("bIsHost")));

	const FString Port = Session->GetServerAddress().RightChop(Session->GetServerAddress().Find(TEXT(":")) + 1);
	struct FCase
	{
		FString Address;
		ETravelType Type;
		TArray<FString> Kept;
		TArray<FString> Gone;
		int32 Told;
	};
	const FCase Cases[] = {
		// The same server, relative: the user's own login stays; of the server's, only what a server
		// may set.
		{Session->GetServerAddress() + TEXT("?bIsHost?listen?bindaddr=0.0.0.0?game=/Script/Engine.GameModeBase?Color=red?SpectatorOnly=1"), TRAVEL_Relative,
			{TEXT("Name=Ada"), TEXT("SpectatorOnly=1")}, {TEXT("bIsHost"), TEXT("listen"), TEXT("bindaddr"), TEXT("game"), TEXT("Color")}, 0},
		// Another address (of the same test server): none of this side's, none the server may not
		// set, and the user is told.
		{TEXT("localhost:") + Port + TEXT("?Color=blue?bIsHost?AIKey=theirs"), TRAVEL_Relative, {}, {TEXT("Name"), TEXT("bIsHost"), TEXT("Color"), TEXT("AIKey")}, 1},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Case.Address));
		ASSERT_TRUE(OrderAndRejoin(0, Case.Address, Case.Type));
		const FURL& Joined = Joins().Last();
		const FString& Login = ANetTestGameMode::LoginOptions.Last();
		for (const FString& Option : Case.Kept)
		{
			EXPECT_TRUE(Joined.Op.Contains(Option)) << TCHAR_TO_UTF8(*Option);
			EXPECT_TRUE(Login.Contains(TEXT("?") + Option)) << TCHAR_TO_UTF8(*Login);
		}
		for (const FString& Key : Case.Gone)
		{
			EXPECT_FALSE(Joined.HasOption(*Key)) << TCHAR_TO_UTF8(*Key);
			EXPECT_FALSE(Login.Contains(TEXT("?") + Key)) << TCHAR_TO_UTF8(*Login);
		}
		EXPECT_EQ(SentOn().Num(), Case.Told);
	}
	ASSERT_EQ(SentOn().Num(), 1);
	EXPECT_EQ(SentOn()[0].Key, Session->GetServerAddress());
	EXPECT_EQ(SentOn()[0].Value, TEXT("localhost:") + Port);
}

TEST_F(NetServerTravelOrder, ATravelTheServerOrdersNeverMakesThisMachineAServer)
{
	struct FCase
	{
		const TCHAR* JoinOptions;
		FString Address;
		ETravelType Type;
	};
	// The order's own listen, and one this side's last address held that a partial travel would keep.
	const FCase Cases[] = {
		{TEXT(""), FString(DescribeNetTestMap()) + TEXT("?listen?bindaddr=0.0.0.0"), TRAVEL_Absolute},
		{TEXT("?listen"), DescribeNetTestMap(), TRAVEL_Partial},
	};
	for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Cases)); ++Index)
	{
		const FCase& Case = Cases[Index];
		SCOPED_TRACE(TCHAR_TO_UTF8(*Case.Address));
		ASSERT_TRUE(Session->ConnectClient(Index, Case.JoinOptions));
		Session->GetServerControllerOf(Index)->ClientTravel(Case.Address, Case.Type);
		ASSERT_TRUE(Session->TickUntil([&] { return Session->GetClientWorld(Index) && Session->GetClientWorld(Index)->GetNetMode() != NM_Client; }));
		const UWorld* Left = Session->GetClientWorld(Index);
		ASSERT_NE(Left, nullptr);
		EXPECT_EQ(Left->GetNetMode(), NM_Standalone);
		EXPECT_EQ(Left->GetNetDriver(), nullptr);
		EXPECT_FALSE(Left->URL.HasOption(TEXT("listen")));
	}
}

TEST_F(NetServerTravelOrder, ATravelToALocalMapTheServerOrdersTakesOnlyItsMapAndTheOptionsAServerMaySet)
{
	// The server's order names the user's avatar, hands, key and headset; this side's last login has
	// the user's own, which were for that server.
	const FString Order = FString(DescribeNetTestMap()) +
		TEXT("?AvatarUrl=http://203.0.113.9/a.glb?LeftHandUrl=http://203.0.113.9/l.glb?RightHandUrl=http://203.0.113.9/r.glb?AIKey=theirs?VR?Color=red?SpectatorOnly=1#Start");
	const ETravelType Types[] = {TRAVEL_Absolute, TRAVEL_Partial};
	for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Types)); ++Index)
	{
		SCOPED_TRACE(Types[Index] == TRAVEL_Absolute ? "absolute" : "partial");
		ASSERT_TRUE(Session->ConnectClient(Index, TEXT("?Name=Ada?AIKey=mine?AvatarUrl=http://198.51.100.1/mine.glb")));
		Session->GetServerControllerOf(Index)->ClientTravel(Order, Types[Index]);
		ASSERT_TRUE(Session->TickUntil([&] { return Session->GetClientWorld(Index) && Session->GetClientWorld(Index)->GetNetMode() == NM_Standalone; }));
		const UWorld* Local = Session->GetClientWorld(Index);
		EXPECT_EQ(Local->URL.Map, FURL(nullptr, DescribeNetTestMap(), TRAVEL_Absolute).Map);
		EXPECT_STREQ(TCHAR_TO_UTF8(*FString::Join(Local->URL.Op, TEXT("?"))), "SpectatorOnly=1");
		EXPECT_EQ(Local->URL.Portal, TEXT("Start"));
	}
}

TEST_F(NetServerTravelOrder, AServerThatSendsThisMachineBackAndForthIsToldOnceABurst)
{
	ASSERT_TRUE(Session->ConnectClient(0, TEXT("?Name=Ada")));
	const FString Port = Session->GetServerAddress().RightChop(Session->GetServerAddress().Find(TEXT(":")) + 1);
	// Two addresses of the same test server, one after the other: each move is to another server.
	const FString Addresses[] = {TEXT("localhost:") + Port, Session->GetServerAddress()};
	for (int32 Move = 0; Move < 6; ++Move)
	{
		ASSERT_TRUE(OrderAndRejoin(0, Addresses[Move % 2], TRAVEL_Absolute)) << Move;
	}
	EXPECT_EQ(SentOn().Num(), 1);
	// After a quiet time longer than a burst, the next move is told again.
	FPlatformTime::AdvanceManualClock(31.0);
	ASSERT_TRUE(OrderAndRejoin(0, Addresses[0], TRAVEL_Absolute));
	EXPECT_EQ(SentOn().Num(), 2);
}

TEST_F(NetServerTravelOrder, EveryMoveOfABurstIsLoggedAndTheBurstsCountIsToldWhenItEnds)
{
	ASSERT_TRUE(Session->ConnectClient(0, TEXT("?Name=Ada")));
	const FString Port = Session->GetServerAddress().RightChop(Session->GetServerAddress().Find(TEXT(":")) + 1);
	const FString Addresses[] = {TEXT("localhost:") + Port, Session->GetServerAddress()};
	const TArray<TPair<int32, FString>>& Ended = UNetTestSignedInGameInstance::MovesEnded;
	FScopedLogCapture Log;
	for (int32 Move = 0; Move < 5; ++Move)
	{
		ASSERT_TRUE(OrderAndRejoin(0, Addresses[Move % 2], TRAVEL_Absolute)) << Move;
	}
	EXPECT_EQ(Log.CountMatching(TEXT("sends this machine on to another server")), 5) << TCHAR_TO_UTF8(*Log.GetText());
	EXPECT_EQ(SentOn().Num(), 1);
	EXPECT_TRUE(Ended.IsEmpty()) << "the burst goes on";

	// A quiet burst time ends it: its count and last address are told, once.
	FPlatformTime::AdvanceManualClock(31.0);
	Session->TickFrames(2);
	ASSERT_EQ(Ended.Num(), 1);
	EXPECT_EQ(Ended[0].Key, 5);
	EXPECT_EQ(Ended[0].Value, Addresses[0]);
	Session->TickFrames(2);
	EXPECT_EQ(Ended.Num(), 1);

	// A lone move is told as it starts and has no count to tell.
	ASSERT_TRUE(OrderAndRejoin(0, Addresses[1], TRAVEL_Absolute));
	EXPECT_EQ(SentOn().Num(), 2);
	FPlatformTime::AdvanceManualClock(31.0);
	Session->TickFrames(2);
	EXPECT_EQ(Ended.Num(), 1);
}
