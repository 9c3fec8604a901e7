// A joining player's account: the Join names the client's signed-in account, the server's game mode
// checks it before the login, and the player logs in with the id the check gives (none: a guest).
#include "CoreMinimal.h"
#include "Engine/ContentRegistry.h"
#include "Engine/Engine.h"
#include "HAL/PlatformTime.h"
#include "Engine/NetConnection.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "GameNetDriver.h"
#include "JoiningAccountTestTypes.h"
#include "NetTestMaps.h"
#include "NetTestTypes.h"
#include "Tests/NetTestSession.h"
#include "Tests/ScopedSetting.h"
#include "Misc/OutputDeviceMemory.h"

#include <gtest/gtest.h>

namespace
{
	class NetJoiningAccount : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Claims().Reset();
			ANetTestAccountGameMode::bOnlyConfirmed = false;
			UNetTestSignedInGameInstance::bServerAsked = false;
			SignIn(FString(), FString());
			FNetTestSession::FOptions Options;
			Options.Map = DescribeNetAccountMap();
			Options.ClientGameInstanceClass = UNetTestSignedInGameInstance::StaticClass();
			Session = MakeUnique<FNetTestSession>(Options);
		}
		void TearDown() override
		{
			Session.Reset();
			Claims().Reset();
			ANetTestAccountGameMode::bOnlyConfirmed = false;
		}

		static TArray<FNetTestAccountClaim>& Claims() { return ANetTestAccountGameMode::Claims; }
		static void SignIn(const FString& Id, const FString& Token)
		{
			UNetTestSignedInGameInstance::Id = Id;
			UNetTestSignedInGameInstance::Token = Token;
		}

		// The id the server's player of that client logged in with; "<none>" before its login.
		FString ServerIdOf(int32 Index) const
		{
			const APlayerController* PC = Session->GetServerControllerOf(Index);
			return PC && PC->PlayerState ? PC->PlayerState->GetUniqueId().ToString() : FString(TEXT("<none>"));
		}
		int32 ServerPlayers() const { return Session->GetServerWorld()->GetAuthGameMode()->GetNumPlayers(); }

		TUniquePtr<FNetTestSession> Session;
	};
}

TEST_F(NetJoiningAccount, TheLoginWaitsForTheCheckWhileTheServerGoesOnAndTakesTheIdTheCheckGives)
{
	// Nobody signed in: nothing to check, a guest at once.
	ASSERT_TRUE(Session->ConnectClient(1));
	EXPECT_EQ(Claims().Num(), 0);
	EXPECT_EQ(ServerIdOf(1), TEXT(""));

	SignIn(TEXT("u-1"), TEXT("tok-1"));
	Session->StartConnect(0);
	ASSERT_TRUE(Session->TickUntil([] { return Claims().Num() == 1; }));
	EXPECT_EQ(Claims()[0].Id, TEXT("u-1"));
	EXPECT_EQ(Claims()[0].Token, TEXT("tok-1"));

	// While the check runs the player has no controller, and the others are served.
	ANetTestActor* Actor = Session->GetServerWorld()->SpawnActor<ANetTestActor>();
	Actor->Counter = 41;
	Session->TickFrames(30);
	EXPECT_EQ(Session->GetClientController(0), nullptr);
	EXPECT_EQ(ServerPlayers(), 1);
	const ANetTestActor* Copy = Session->FindClientCopy(1, Actor);
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->Counter, 41);

	Claims()[0].Answer(FUniqueNetIdRepl(TEXT("u-1")));
	ASSERT_TRUE(Session->TickUntil([this] { return Session->GetServerControllerOf(0) != nullptr; }));
	EXPECT_EQ(ServerIdOf(0), TEXT("u-1"));
	// The player's own machine learns the id with its player state.
	EXPECT_TRUE(Session->TickUntil([this] {
		const APlayerController* Own = Session->GetClientController(0);
		return Own && Own->PlayerState && Own->PlayerState->GetUniqueId().ToString() == TEXT("u-1");
	}));
}

TEST_F(NetJoiningAccount, AnUnconfirmedAccountIsAGuestAndAnAnswerForAGoneClientDoesNothing)
{
	SignIn(TEXT("u-1"), TEXT("tok-1"));
	Session->StartConnect(0);
	Session->StartConnect(1);
	ASSERT_TRUE(Session->TickUntil([] { return Claims().Num() == 2; }));

	Claims()[0].Answer(FUniqueNetIdRepl());
	ASSERT_TRUE(Session->TickUntil([this] { return Session->GetServerControllerOf(0) != nullptr; }));
	EXPECT_EQ(ServerIdOf(0), TEXT(""));

	// The other connection goes while its check runs; the check's late answer logs nobody in.
	UGameNetDriver* Server = Session->GetServerNetDriver();
	UNetConnection* Waiting = nullptr;
	for (UNetConnection* Connection : Server->ClientConnections)
	{
		Waiting = Connection && Connection->PlayerController == nullptr ? Connection : Waiting;
	}
	ASSERT_NE(Waiting, nullptr);
	Waiting->Close();
	Session->TickFrames(5);
	Claims()[1].Answer(FUniqueNetIdRepl(TEXT("u-1")));
	Session->TickFrames(10);
	EXPECT_EQ(ServerPlayers(), 1);
	EXPECT_EQ(Session->GetClientController(1), nullptr);
}

TEST_F(NetJoiningAccount, TheCheckHasTheTimeLeftBeforeTheLoginDeadlineWhichEndsItUnconfirmedInsteadOfDroppingThePlayer)
{
	const VornicTests::FScopedSetting Handshake(TEXT("/Script/Net.GameNetDriver"), TEXT("HandshakeTimeoutSeconds"), TEXT("30"));
	SignIn(TEXT("u-1"), TEXT("tok-1"));
	Session->StartConnect(0);
	ASSERT_TRUE(Session->TickUntil([] { return Claims().Num() == 1; }));
	// The check is told how long it may take: what is left of the client's login time.
	EXPECT_GT(Claims()[0].TimeLimit, 25.0);
	EXPECT_LE(Claims()[0].TimeLimit, 30.0);

	// The check never answers: at the deadline the player, who joined in time, logs in as a guest.
	FPlatformTime::AdvanceManualClock(31.0);
	ASSERT_TRUE(Session->TickUntil([this] { return Session->GetServerControllerOf(0) != nullptr; }));
	EXPECT_EQ(ServerIdOf(0), TEXT(""));
	EXPECT_TRUE(Session->TickUntil([this] { return Session->GetClientController(0) != nullptr; }));
	// Its late answer changes nothing.
	Claims()[0].Answer(FUniqueNetIdRepl(TEXT("u-1")));
	Session->TickFrames(5);
	EXPECT_EQ(ServerIdOf(0), TEXT(""));
	EXPECT_EQ(ServerPlayers(), 1);
}

TEST_F(NetJoiningAccount, AServerThatAdmitsOnlyConfirmedAccountsAsksEveryClientForItsAndRefusesTheOthers)
{
	ANetTestAccountGameMode::bOnlyConfirmed = true;
	const VornicTests::FScopedSetting Handshake(TEXT("/Script/Net.GameNetDriver"), TEXT("HandshakeTimeoutSeconds"), TEXT("30"));
	// Nobody signed in: refused with the reason.
	TArray<FString> Refusals;
	FDelegateHandle Handle = GEngine->OnNetworkFailure().AddLambda(
		[&Refusals](UWorld*, UNetDriver*, ENetworkFailure::Type, const FString& Text) { Refusals.Add(Text); });
	Session->StartConnect(1);
	EXPECT_TRUE(Session->TickUntil([&Refusals] { return Refusals.Num() == 1; }));
	EXPECT_TRUE(UNetTestSignedInGameInstance::bServerAsked);
	EXPECT_EQ(Claims().Num(), 0);

	// Signed in: the account is named although the client does not ask to host; only a confirmed
	// one logs in, and a check that does not end in time refuses too.
	SignIn(TEXT("u-1"), TEXT("tok-1"));
	Session->StartConnect(0);
	ASSERT_TRUE(Session->TickUntil([] { return Claims().Num() == 1; }));
	Claims()[0].Answer(FUniqueNetIdRepl());
	EXPECT_TRUE(Session->TickUntil([&Refusals] { return Refusals.Num() == 2; }));
	Session->StartConnect(1);
	ASSERT_TRUE(Session->TickUntil([] { return Claims().Num() == 2; }));
	FPlatformTime::AdvanceManualClock(31.0);
	EXPECT_TRUE(Session->TickUntil([&Refusals] { return Refusals.Num() == 3; }));
	Session->StartConnect(0);
	ASSERT_TRUE(Session->TickUntil([] { return Claims().Num() == 3; }));
	Claims()[2].Answer(FUniqueNetIdRepl(TEXT("u-1")));
	ASSERT_TRUE(Session->TickUntil([this] { return Session->GetServerControllerOf(0) != nullptr; }));
	EXPECT_EQ(ServerIdOf(0), TEXT("u-1"));
	GEngine->OnNetworkFailure().Remove(Handle);
	for (const FString& Text : Refusals)
	{
		EXPECT_EQ(Text, TEXT("This server admits only players whose account it can confirm.")) << TCHAR_TO_UTF8(*Text);
	}
	EXPECT_EQ(ServerPlayers(), 1);
}

TEST_F(NetJoiningAccount, ASecondLoginOfOneAccountTakesTheFirstOnesPlaceSaidOnce)
{
	ANetTestAccountGameMode::bOnlyConfirmed = true;
	const VornicTests::FScopedSetting Handshake(TEXT("/Script/Net.GameNetDriver"), TEXT("HandshakeTimeoutSeconds"), TEXT("30"));
	TArray<FString> Refusals;
	FDelegateHandle Handle = GEngine->OnNetworkFailure().AddLambda(
		[&Refusals](UWorld*, UNetDriver*, ENetworkFailure::Type, const FString& Text) { Refusals.Add(Text); });
	FScopedLogCapture Log;
	// Both machines name one confirmed account.
	SignIn(TEXT("u-1"), TEXT("tok-1"));
	for (int32 Index = 0; Index < 2; ++Index)
	{
		Session->StartConnect(Index);
		ASSERT_TRUE(Session->TickUntil([Index] { return Claims().Num() == Index + 1; }));
		Claims()[Index].Answer(FUniqueNetIdRepl(TEXT("u-1")));
		ASSERT_TRUE(Session->TickUntil([this, Index] { return Session->GetServerControllerOf(Index) != nullptr; }));
	}
	ASSERT_TRUE(Session->TickUntil([&Refusals] { return Refusals.Num() == 1; }));
	Session->TickFrames(5);
	GEngine->OnNetworkFailure().Remove(Handle);
	EXPECT_EQ(Refusals[0], TEXT("Your account joined this server from another connection."));
	EXPECT_EQ(ServerPlayers(), 1);
	EXPECT_EQ(ServerIdOf(1), TEXT("u-1"));
	EXPECT_EQ(Session->GetServerControllerOf(0), nullptr);
	EXPECT_EQ(Log.CountMatching(TEXT("The account u-1 logged in again")), 1);
}
