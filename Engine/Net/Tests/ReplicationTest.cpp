// A dedicated server and two clients in one process over the loopback transport.
#include "CoreMinimal.h"
#include "Components/SceneComponent.h"
#include "Engine/Engine.h"
#include "Engine/GameEngine.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/GameStateBase.h"
#include "GameFramework/Pawn.h"
#include "GameFramework/PlayerController.h"
#include "GameFramework/PlayerState.h"
#include "LoopbackNetDriver.h"
#include "NetTestMaps.h"
#include "NetTestTypes.h"
#include "Tests/NetTestSession.h"
#include "Tests/EngineTestFixture.h"
#include "Tests/ScopedSetting.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	FNetTestSession::FOptions SessionOptions(int32 NumClients = 2)
	{
		FNetTestSession::FOptions Options;
		Options.Map = DescribeNetTestMap();
		Options.NumClients = NumClients;
		return Options;
	}
}

class NetReplicationTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		ANetTestGameMode::PreLoginOptions.Reset();
		ANetTestGameMode::LoginOptions.Reset();
		ANetTestGameMode::Logouts = 0;
		Session = MakeUnique<FNetTestSession>(SessionOptions());
		ASSERT_NE(Session->GetServerDriver(), nullptr);
		ASSERT_TRUE(Session->ConnectAllClients());
	}
	void TearDown() override { Session.Reset(); }

	UWorld* Server() const { return Session->GetServerWorld(); }

	// A replicated actor owned by client 0's controller on the server.
	ANetTestActor* SpawnOwnedByClient0()
	{
		FActorSpawnParameters Params;
		Params.Owner = Session->GetServerControllerOf(0);
		return Server()->SpawnActor<ANetTestActor>(Params);
	}

	ANetTestActor* CopyOn(int32 Client, ANetTestActor* ServerActor)
	{
		return Session->FindClientCopy(Client, ServerActor);
	}

	TUniquePtr<FNetTestSession> Session;
};

TEST_F(NetReplicationTest, ClientsGetTheirControllersAndRoles)
{
	for (int32 I = 0; I < 2; ++I)
	{
		APlayerController* ClientPC = Session->GetClientController(I);
		APlayerController* ServerPC = Session->GetServerControllerOf(I);
		ASSERT_NE(ClientPC, nullptr);
		ASSERT_NE(ServerPC, nullptr);
		EXPECT_EQ(Session->GetClientWorld(I)->GetNetMode(), NM_Client);
		EXPECT_EQ(ClientPC->GetLocalRole(), ROLE_AutonomousProxy);
		EXPECT_EQ(ClientPC->GetRemoteRole(), ROLE_Authority);
		EXPECT_TRUE(ClientPC->IsLocalController());
		EXPECT_FALSE(ClientPC->HasAuthority());
		EXPECT_TRUE(ServerPC->HasAuthority());
		EXPECT_FALSE(ServerPC->IsLocalController());
		EXPECT_EQ(ServerPC->GetRemoteRole(), ROLE_AutonomousProxy);
	}
	// A client only knows its own controller.
	EXPECT_EQ(Session->FindClientCopy(1, Session->GetServerControllerOf(0)), nullptr);
	EXPECT_EQ(Server()->GetNetMode(), NM_DedicatedServer);
	ASSERT_EQ(ANetTestGameMode::LoginOptions.Num(), 2);
}

TEST_F(NetReplicationTest, InitialStateArrivesBeforePostNetInitAndBeginPlay)
{
	ANetTestActor* Actor = SpawnOwnedByClient0();
	Actor->Counter = 4;
	Actor->Payload.Count = 3;
	Actor->Payload.Label = TEXT("crate");
	Actor->Payload.Tags = {FName(TEXT("a")), FName(TEXT("b"))};
	Actor->Names = {TEXT("x"), TEXT("ä y")};
	Actor->Tag = FName(TEXT("Hello"));
	Actor->Mode = ENetTestMode::Done;
	Actor->Where = FVector(1.5, -2.25, 1e10);
	Actor->Precise = 0.1 + 0.2;
	Actor->SetActorLocation(FVector(10, 20, 30));
	Session->Tick();
	for (int32 I = 0; I < 2; ++I)
	{
		ANetTestActor* Copy = CopyOn(I, Actor);
		ASSERT_NE(Copy, nullptr) << I;
		EXPECT_EQ(Copy->GetLocalRole(), ROLE_SimulatedProxy);
		EXPECT_EQ(Copy->GetRemoteRole(), ROLE_Authority);
		EXPECT_FALSE(Copy->HasAuthority());
		EXPECT_TRUE(Copy->bSawPostNetInit);
		EXPECT_TRUE(Copy->bPostNetInitBeforeBeginPlay);
		EXPECT_EQ(Copy->CounterAtPostNetInit, 4);
		EXPECT_EQ(Copy->CounterAtBeginPlay, 4);
		EXPECT_TRUE(Copy->HasActorBegunPlay());
		EXPECT_EQ(Copy->Payload.Count, 3);
		EXPECT_EQ(Copy->Payload.Label, TEXT("crate"));
		EXPECT_EQ(Copy->Payload.Tags.Num(), 2);
		EXPECT_EQ(Copy->Names, Actor->Names);
		EXPECT_EQ(Copy->Tag, FName(TEXT("Hello")));
		EXPECT_EQ(Copy->Mode, ENetTestMode::Done);
		EXPECT_EQ(Copy->Where, Actor->Where);
		EXPECT_EQ(Copy->Precise, 0.1 + 0.2);
		EXPECT_EQ(Copy->GetActorLocation(), FVector(10, 20, 30));
		// The owner chain reaches the client's own controller on the owning client only.
		EXPECT_EQ(Copy->GetOwner(), I == 0 ? static_cast<AActor*>(Session->GetClientController(0)) : nullptr);
	}
}

TEST_F(NetReplicationTest, ConditionsDecideWhoReceivesWhat)
{
	ANetTestActor* Actor = SpawnOwnedByClient0();
	Actor->InitialValue = 5;
	Actor->OwnerSecret = 7;
	Actor->ForOthers = 9;
	Actor->Gated = 11;
	Session->Tick();
	ANetTestActor* Owner = CopyOn(0, Actor);
	ANetTestActor* Other = CopyOn(1, Actor);
	ASSERT_TRUE(Owner && Other);
	EXPECT_EQ(Owner->InitialValue, 5);
	EXPECT_EQ(Other->InitialValue, 5);
	EXPECT_EQ(Owner->OwnerSecret, 7);
	EXPECT_EQ(Other->OwnerSecret, 0);
	EXPECT_EQ(Owner->ForOthers, 0);
	EXPECT_EQ(Other->ForOthers, 9);
	EXPECT_EQ(Owner->Gated, 0);

	// Initial-only values stay as first sent; always-replicated ones follow the server.
	Actor->InitialValue = 6;
	Actor->Counter = 1;
	Actor->OwnerSecret = 8;
	Actor->bGateOpen = true;
	Session->Tick();
	EXPECT_EQ(Owner->InitialValue, 5);
	EXPECT_EQ(Other->InitialValue, 5);
	EXPECT_EQ(Owner->Counter, 1);
	EXPECT_EQ(Other->Counter, 1);
	EXPECT_EQ(Owner->OwnerSecret, 8);
	EXPECT_EQ(Other->OwnerSecret, 0);
	EXPECT_EQ(Owner->Gated, 11);
	EXPECT_EQ(Other->Gated, 11);

	// Made an autonomous proxy of its owner, the owner's copy changes role and gets the autonomous
	// values; everyone else keeps simulating.
	Actor->SetAutonomousProxy(true);
	Actor->ForAutonomous = 1;
	Actor->ForSimulated = 2;
	Session->Tick();
	EXPECT_EQ(Owner->GetLocalRole(), ROLE_AutonomousProxy);
	EXPECT_EQ(Other->GetLocalRole(), ROLE_SimulatedProxy);
	EXPECT_EQ(Owner->ForAutonomous, 1);
	EXPECT_EQ(Owner->ForSimulated, 0);
	EXPECT_EQ(Other->ForAutonomous, 0);
	EXPECT_EQ(Other->ForSimulated, 2);
}

TEST_F(NetReplicationTest, OnRepRunsOnlyWhenTheReceivedValueDiffers)
{
	ANetTestActor* Actor = SpawnOwnedByClient0();
	Session->Tick();
	ANetTestActor* Copy = CopyOn(1, Actor);
	ASSERT_NE(Copy, nullptr);
	// The default value arrived equal to the local one: no notify.
	EXPECT_EQ(Copy->CounterNotifies, 0);
	EXPECT_TRUE(Copy->OldScores.IsEmpty());

	Actor->Counter = 2;
	Actor->Score = 1.5f;
	Session->Tick();
	EXPECT_EQ(Copy->CounterNotifies, 1);
	ASSERT_EQ(Copy->OldScores.Num(), 1);
	EXPECT_EQ(Copy->OldScores[0], 0.f);

	// Another property changes; Counter is not resent and does not notify.
	Actor->Score = 2.5f;
	Session->Tick();
	EXPECT_EQ(Copy->CounterNotifies, 1);
	ASSERT_EQ(Copy->OldScores.Num(), 2);
	EXPECT_EQ(Copy->OldScores[1], 1.5f);

	// A client that already holds the value (predicted locally) gets no notify for it.
	Copy->Counter = 3;
	Actor->Counter = 3;
	Session->Tick();
	EXPECT_EQ(Copy->CounterNotifies, 1);
	EXPECT_EQ(Copy->Counter, 3);

	// Values that grow and shrink beside unchanged ones: each arrives as it is now.
	Actor->Names = {TEXT("a much longer name than before"), TEXT("b")};
	Session->Tick();
	EXPECT_EQ(Copy->Names, Actor->Names);
	EXPECT_EQ(Copy->CounterNotifies, 1);
	Actor->Names.Reset();
	Actor->Tag = FName(TEXT("Moved"));
	Actor->Counter = 4;
	Session->Tick();
	EXPECT_TRUE(Copy->Names.IsEmpty());
	EXPECT_EQ(Copy->Tag, FName(TEXT("Moved")));
	EXPECT_EQ(Copy->Counter, 4);
	EXPECT_EQ(Copy->CounterNotifies, 2);
}

TEST_F(NetReplicationTest, ActorsAreSentNoMoreOftenThanTheirUpdateFrequencyUnlessForced)
{
	ANetTestActor* Actor = SpawnOwnedByClient0();
	// Ten updates a second: one flush in six at sixty frames a second.
	Actor->SetNetUpdateFrequency(10.f);
	Session->Tick();
	ANetTestActor* Copy = CopyOn(1, Actor);
	ASSERT_NE(Copy, nullptr);

	// A change just after an update waits for the actor's next turn, then arrives.
	Actor->Counter = 2;
	Session->Tick();
	EXPECT_NE(Copy->Counter, 2);
	EXPECT_TRUE(Session->TickUntil([&] { return Copy->Counter == 2; }, 10));

	// A forced update goes with the next flush, and the owner's copy gets it too.
	Actor->Counter = 3;
	Actor->ForceNetUpdate();
	Session->Tick();
	EXPECT_EQ(Copy->Counter, 3);
	ANetTestActor* OwnerCopy = CopyOn(0, Actor);
	ASSERT_NE(OwnerCopy, nullptr);
	EXPECT_EQ(OwnerCopy->Counter, 3);
}

TEST(NetDormancyTest, ADormantActorIsLeftAloneUntilWokenAndWhatChangedStillArrives)
{
	FNetTestSession Session(SessionOptions(2));
	ASSERT_TRUE(Session.ConnectClient(0));
	ANetTestActor* Actor = Session.GetServerWorld()->SpawnActor<ANetTestActor>();
	Actor->SetNetDormancy(DORM_DormantAll);
	Actor->Counter = 1;
	Actor->Names = {TEXT("first")};
	ANetTestActor* Copy = nullptr;
	ASSERT_TRUE(Session.TickUntil([&] { return (Copy = Session.FindClientCopy(0, Actor)) != nullptr && Copy->Counter == 1; }));
	// Held as it is by every connection, the actor is not looked at again, however long it stays.
	const auto LooksOver = [&](int32 Frames) {
		const int32 Before = Actor->PreReplications;
		Session.TickFrames(Frames);
		return Actor->PreReplications - Before;
	};
	LooksOver(2);
	EXPECT_EQ(LooksOver(60), 0);

	// Woken, what changed arrives, and it is left alone again.
	Actor->Counter = 2;
	Actor->Names.Add(TEXT("second"));
	Actor->FlushNetDormancy();
	ASSERT_TRUE(Session.TickUntil([&] { return Copy->Counter == 2 && Copy->Names.Num() == 2; }));
	LooksOver(2);
	EXPECT_EQ(LooksOver(60), 0);

	// A member who joins later gets it as it is now, once.
	ASSERT_TRUE(Session.ConnectClient(1));
	ANetTestActor* LateCopy = nullptr;
	ASSERT_TRUE(Session.TickUntil([&] { return (LateCopy = Session.FindClientCopy(1, Actor)) != nullptr; }));
	EXPECT_EQ(LateCopy->Counter, 2);
	EXPECT_EQ(LateCopy->Names, (TArray<FString>{TEXT("first"), TEXT("second")}));
	LooksOver(2);
	EXPECT_EQ(LooksOver(60), 0);

	// A forced update wakes it too; an awake actor is looked at as its update frequency asks.
	Actor->Counter = 3;
	Actor->ForceNetUpdate();
	EXPECT_TRUE(Session.TickUntil([&] { return Copy->Counter == 3 && LateCopy->Counter == 3; }));
	Actor->SetNetDormancy(DORM_Awake);
	Actor->Counter = 4;
	EXPECT_TRUE(Session.TickUntil([&] { return Copy->Counter == 4 && LateCopy->Counter == 4; }));
	EXPECT_GE(LooksOver(60), 50);

	// A dormant actor that goes leaves every member.
	Actor->SetNetDormancy(DORM_DormantAll);
	LooksOver(2);
	const TWeakObjectPtr<ANetTestActor> WeakCopy(Copy);
	const TWeakObjectPtr<ANetTestActor> WeakLateCopy(LateCopy);
	Actor->Destroy();
	EXPECT_TRUE(Session.TickUntil([&] { return (!WeakCopy.IsValid() || WeakCopy->IsActorBeingDestroyed()) && (!WeakLateCopy.IsValid() || WeakLateCopy->IsActorBeingDestroyed()); }));
}

// A member who joins a room of many dormant actors gets them a share a tick, oldest first, rather
// than all in the tick it joins, whether they slept before anyone joined (a scene loaded with its
// drawings) or only after the members before it had them; one woken meanwhile comes at once, one
// that went never does, and the other member's updates keep coming every tick.
TEST(NetDormancyTest, AMemberWhoJoinsLaterGetsTheDormantActorsAShareATickOldestFirstWhileTheOthersKeepUp)
{
	// Each actor is some 1,100 bytes: four go a tick, the fourth past the share.
	const VornicTests::FScopedSetting Share(TEXT("/Script/Net.GameNetDriver"), TEXT("MaxCatchUpBytesPerTick"), TEXT("4096"));
	constexpr int32 PerTick = 4;
	FNetTestSession Session(SessionOptions(2));
	constexpr int32 Count = 60;
	constexpr int32 Woken = 40;
	constexpr int32 Gone = 50;
	TArray<TWeakObjectPtr<ANetTestActor>> Dormant;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		ANetTestActor* Actor = Session.GetServerWorld()->SpawnActor<ANetTestActor>();
		Actor->SetNetDormancy(DORM_DormantAll);
		Actor->Counter = Index;
		Actor->Names = {FString::ChrN(1000, TCHAR('a'))};
		Dormant.Add(Actor);
	}
	ANetTestActor* Awake = Session.GetServerWorld()->SpawnActor<ANetTestActor>();
	// How many of the oldest a member has in a row (Skipped counting as had), and whether it has
	// any past them but Skipped.
	const auto Arrived = [&](int32 Member, int32 Skipped, bool& bPastThem) {
		const auto Has = [&](int32 Index) { return Dormant[Index].IsValid() && Session.FindClientCopy(Member, Dormant[Index].Get()) != nullptr; };
		int32 InRow = 0;
		while (InRow < Count && (InRow == Skipped || InRow == Gone || Has(InRow)))
		{
			++InRow;
		}
		bPastThem = false;
		for (int32 Index = InRow; Index < Count; ++Index)
		{
			bPastThem |= Index != Skipped && Has(Index);
		}
		return InRow;
	};
	// Ticks until Member has them all: each tick the next few of the oldest, and the awake actor's
	// change of the tick before at every member there is. Tick runs before each tick.
	const auto CatchUp = [&](int32 Member, int32 Members, int32 Skipped, const TFunction<void(int32)>& Tick) {
		bool bPastThem = false;
		int32 Had = Arrived(Member, Skipped, bPastThem);
		EXPECT_LT(Had, Count / 2) << "member " << Member << " had them as it joined";
		const int32 Before = Had;
		int32 Ticks = 0;
		while (Had < Count && Ticks < 100)
		{
			Awake->Counter = 1000 + Ticks;
			Tick(Ticks);
			Session.Tick();
			++Ticks;
			const int32 Has = Arrived(Member, Skipped, bPastThem);
			EXPECT_FALSE(bPastThem) << "member " << Member << ", tick " << Ticks;
			EXPECT_LE(Has - Had, PerTick) << "member " << Member << ", tick " << Ticks;
			Had = Has;
			for (int32 Other = 0; Other < Members; ++Other)
			{
				const ANetTestActor* Copy = Session.FindClientCopy(Other, Awake);
				EXPECT_TRUE(Copy != nullptr && Copy->Counter >= 999 + Ticks) << "member " << Other << ", tick " << Ticks;
			}
		}
		EXPECT_EQ(Had, Count);
		EXPECT_GE(Ticks, (Count - Before) / PerTick - 1);
	};

	// The first member joins a world whose dormant actors nobody has yet.
	ASSERT_TRUE(Session.ConnectClient(0));
	CatchUp(0, 1, INDEX_NONE, [](int32) {});
	Session.TickFrames(2);

	// The second joins once they sleep: one is woken as it catches up, one goes.
	ASSERT_TRUE(Session.ConnectClient(1));
	Dormant[Gone]->Destroy();
	bool bWokenArrived = false;
	CatchUp(1, 2, Woken, [&](int32 Tick) {
		if (Tick == 1)
		{
			Dormant[Woken]->Counter = -1;
			Dormant[Woken]->FlushNetDormancy();
		}
		const ANetTestActor* WokenCopy = Session.FindClientCopy(1, Dormant[Woken].Get());
		bool bPastThem = false;
		bWokenArrived |= WokenCopy != nullptr && WokenCopy->Counter == -1 && Arrived(1, Woken, bPastThem) < Woken;
	});
	EXPECT_TRUE(bWokenArrived) << "the woken actor waited for its turn";
	EXPECT_EQ(Session.FindClientCopy(0, Dormant[Woken].Get())->Counter, -1);
	EXPECT_EQ(Session.FindClientCopy(1, Dormant[Gone].Get()), nullptr);
	EXPECT_EQ(Session.FindClientCopy(1, Dormant[Count - 1].Get())->Names[0].Len(), 1000);

	// Sent, they sleep again: no tick looks at them.
	Session.TickFrames(2);
	const auto Looks = [&] {
		int32 Sum = 0;
		for (const TWeakObjectPtr<ANetTestActor>& Actor : Dormant)
		{
			Sum += Actor.IsValid() ? Actor->PreReplications : 0;
		}
		return Sum;
	};
	const int32 Before = Looks();
	Session.TickFrames(30);
	EXPECT_EQ(Looks(), Before);
}

// What dormancy keeps for a member goes with its connection: a member who comes back again and
// again, now and then before it has caught up, leaves nothing of its earlier connections in the
// records kept for all of the sleeping actors, and still gets every one of them.
TEST(NetDormancyTest, AMemberWhoComesBackAgainAndAgainLeavesNothingOfItsEarlierConnectionsWithTheSleepingActors)
{
	const VornicTests::FScopedSetting Share(TEXT("/Script/Net.GameNetDriver"), TEXT("MaxCatchUpBytesPerTick"), TEXT("4096"));
	FNetTestSession Session(SessionOptions(2));
	ASSERT_TRUE(Session.ConnectClient(0));
	constexpr int32 Count = 30;
	TArray<TWeakObjectPtr<ANetTestActor>> Dormant;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		ANetTestActor* Actor = Session.GetServerWorld()->SpawnActor<ANetTestActor>();
		Actor->SetNetDormancy(DORM_DormantAll);
		Actor->Names = {FString::ChrN(1000, TCHAR('a'))};
		Dormant.Add(Actor);
	}
	const auto HasAll = [&](int32 Member) {
		return Dormant.ContainsByPredicate([&](const TWeakObjectPtr<ANetTestActor>& Actor) { return Session.FindClientCopy(Member, Actor.Get()) == nullptr; }) == false;
	};
	ASSERT_TRUE(Session.TickUntil([&] { return HasAll(0); }));
	for (int32 Visit = 0; Visit < 8; ++Visit)
	{
		ASSERT_TRUE(Session.ConnectClient(1));
		if (Visit % 2 == 1)
		{
			// Gone again before it has them all.
			Session.TickFrames(2);
			continue;
		}
		ASSERT_TRUE(Session.TickUntil([&] { return HasAll(1); })) << "visit " << Visit;
		Session.TickFrames(3);
		// Two members hold each sleeping actor: nothing more is kept of whom holds them.
		EXPECT_LE(Session.GetServerNetDriver()->GetDormancyFigures().SleepingHolders, 2 * Count) << "visit " << Visit;
	}
}

// The list of actors the flush looks at closes the holes of the actors that went whether or not
// anyone is joined: a server whose members all left keeps no more places than twice what lives.
TEST(NetDormancyTest, TheActorsTheFlushLooksAtTakeNoMoreThanTwiceWhatLivesWhileNobodyIsJoined)
{
	FNetTestSession Session(SessionOptions(1));
	ASSERT_TRUE(Session.ConnectClient(0));
	UWorld* Server = Session.GetServerWorld();
	const TWeakObjectPtr<APlayerController> Member = Session.GetServerControllerOf(0);
	Cast<UGameNetConnection>(Member->GetNetConnection())->Link->Close();
	ASSERT_TRUE(Session.TickUntil([&] { return !Member.IsValid() || Member->IsActorBeingDestroyed(); }));
	for (int32 Frame = 0; Frame < 100; ++Frame)
	{
		for (int32 Index = 0; Index < 10; ++Index)
		{
			Server->SpawnActor<ANetTestActor>()->Destroy();
		}
		Session.Tick();
	}
	EXPECT_LE(Session.GetServerNetDriver()->GetDormancyFigures().LookedAtPlaces, 2 * Server->GetActorCount() + 1);
}

TEST_F(NetReplicationTest, ActorReferenceResolvesWhenTheActorArrives)
{
	ANetTestActor* Actor = SpawnOwnedByClient0();
	// The referenced actor does not replicate yet.
	ANetTestActor* Later = Server()->SpawnActor<ANetTestActor>();
	Later->SetReplicates(false);
	Later->Counter = 42;
	Actor->Target = Later;
	Session->Tick();
	ANetTestActor* Copy = CopyOn(1, Actor);
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->Target, nullptr);
	EXPECT_EQ(Copy->TargetNotifies, 0);

	// Switched on after spawn, it replicates from then on; the waiting reference resolves and the
	// notify runs again with it.
	Later->SetReplicates(true);
	Session->Tick();
	ANetTestActor* LaterCopy = CopyOn(1, Later);
	ASSERT_NE(LaterCopy, nullptr);
	EXPECT_EQ(LaterCopy->Counter, 42);
	EXPECT_EQ(Copy->Target, LaterCopy);
	EXPECT_EQ(Copy->TargetNotifies, 1);
	EXPECT_EQ(Copy->TargetAtNotify, LaterCopy);

	// Clearing the reference replicates as null.
	Actor->Target = nullptr;
	Session->Tick();
	EXPECT_EQ(Copy->Target, nullptr);
	EXPECT_EQ(Copy->TargetNotifies, 2);
}

// A reference by full path reaches only what lies outside every world: a class default, or an actor
// of another world of the process, arrives as null.
TEST_F(NetReplicationTest, AReferenceToAClassDefaultOrAnotherWorldsActorArrivesAsNothing)
{
	ANetTestActor* Actor = SpawnOwnedByClient0();
	ANetTestActor* Shown = SpawnOwnedByClient0();
	Session->Tick();
	ANetTestActor* Copy = CopyOn(1, Actor);
	ASSERT_NE(Copy, nullptr);
	ANetTestActor* OtherWorlds = CopyOn(0, Shown);
	ASSERT_NE(OtherWorlds, nullptr);
	for (AActor* Named : {static_cast<AActor*>(GetMutableDefault<ANetTestActor>()), static_cast<AActor*>(OtherWorlds)})
	{
		Actor->Target = Shown;
		Session->Tick();
		ASSERT_EQ(Copy->Target, CopyOn(1, Shown));
		Actor->Target = Named;
		Session->Tick();
		EXPECT_EQ(Copy->Target, nullptr) << TCHAR_TO_UTF8(*Named->GetPathName());
	}
}

TEST_F(NetReplicationTest, ComponentCreatedAtRunTimeReplicatesAndTakesServerCalls)
{
	ANetTestActor* Actor = SpawnOwnedByClient0();
	Session->Tick();
	UNetTestComponent* Component = NewObject<UNetTestComponent>(Actor, FName(TEXT("Gadget")));
	Actor->AddInstanceComponent(Component);
	Component->RegisterComponent();
	Component->Level = 4;
	Session->Tick();
	UNetTestComponent* Copy0 = Session->FindClientCopy(0, Component);
	UNetTestComponent* Copy1 = Session->FindClientCopy(1, Component);
	ASSERT_NE(Copy0, nullptr);
	ASSERT_NE(Copy1, nullptr);
	EXPECT_EQ(Copy0->GetOwner(), CopyOn(0, Actor));
	EXPECT_EQ(Copy0->Level, 4);
	EXPECT_TRUE(Copy0->IsRegistered());

	// The owner's call on the component goes through its actor; another client's is dropped.
	Copy0->Server_SetLevel(9);
	Session->Tick();
	EXPECT_EQ(Component->Level, 9);
	Session->Tick();
	EXPECT_EQ(Copy1->Level, 9);
	Copy1->Server_SetLevel(1);
	Session->TickFrames(2);
	EXPECT_EQ(Component->Level, 9);

	// Destroying it on the server destroys the copies.
	TWeakObjectPtr<UNetTestComponent> Weak(Copy1);
	Component->DestroyComponent();
	Session->TickFrames(2);
	EXPECT_TRUE(!Weak.IsValid() || Weak->IsBeingDestroyed());
}

TEST_F(NetReplicationTest, RemoteCallsReachWhereTheirKindSays)
{
	ANetTestActor* Actor = SpawnOwnedByClient0();
	Session->Tick();
	ANetTestActor* Owner = CopyOn(0, Actor);
	ANetTestActor* Other = CopyOn(1, Actor);
	ASSERT_TRUE(Owner && Other);

	// Server calls from the owner arrive in order; the non-owner's call is dropped on its side.
	Owner->Server_Add(1);
	Owner->Server_Add(2);
	Owner->Server_Add(3);
	Other->Server_Add(100);
	EXPECT_TRUE(Owner->ServerAdds.IsEmpty());
	Session->Tick();
	EXPECT_EQ(Actor->ServerAdds, (TArray<int32>{1, 2, 3}));
	Session->Tick();
	EXPECT_EQ(Other->Counter, 6);

	// A client that makes its copy its own gets its call sent, and the server still refuses it:
	// the actor belongs to another connection there.
	Other->SetOwner(Session->GetClientController(1));
	Other->Server_Add(50);
	Session->Tick();
	EXPECT_EQ(Actor->ServerAdds, (TArray<int32>{1, 2, 3}));

	// Client calls go to the owning client only.
	Actor->Client_Tell(TEXT("for you"));
	EXPECT_TRUE(Actor->ClientTexts.IsEmpty());
	Session->Tick();
	EXPECT_EQ(Owner->ClientTexts, (TArray<FString>{TEXT("for you")}));
	EXPECT_TRUE(Other->ClientTexts.IsEmpty());

	// Multicasts run on the server and on every client.
	Actor->Multicast_Ping(7);
	EXPECT_EQ(Actor->Pings, (TArray<int32>{7}));
	Session->Tick();
	EXPECT_EQ(Owner->Pings, (TArray<int32>{7}));
	EXPECT_EQ(Other->Pings, (TArray<int32>{7}));

	// A client's own multicast stays on that client.
	Other->Multicast_Ping(8);
	Session->Tick();
	EXPECT_EQ(Other->Pings, (TArray<int32>{7, 8}));
	EXPECT_EQ(Owner->Pings, (TArray<int32>{7}));
	EXPECT_EQ(Actor->Pings, (TArray<int32>{7}));
}

TEST_F(NetReplicationTest, UnreliableCallsMayBeDroppedReliableOnesNot)
{
	ANetTestActor* Actor = SpawnOwnedByClient0();
	Session->Tick();
	ULoopbackNetDriver* ServerDriver = Session->GetServerDriver();
	ServerDriver->bDropUnreliable = true;
	Actor->Multicast_UnreliablePing(1);
	Actor->Multicast_Ping(2);
	Session->Tick();
	ServerDriver->bDropUnreliable = false;
	Actor->Multicast_UnreliablePing(3);
	Session->Tick();
	for (int32 I = 0; I < 2; ++I)
	{
		ANetTestActor* Copy = CopyOn(I, Actor);
		ASSERT_NE(Copy, nullptr);
		EXPECT_EQ(Copy->UnreliablePings, (TArray<int32>{3}));
		EXPECT_EQ(Copy->Pings, (TArray<int32>{2}));
	}
	EXPECT_EQ(ServerDriver->NumDroppedUnreliable, 2);
}

TEST_F(NetReplicationTest, FailedValidationDisconnectsTheCaller)
{
	ANetTestActor* Actor = SpawnOwnedByClient0();
	Session->Tick();
	ANetTestActor* Owner = CopyOn(0, Actor);
	ASSERT_NE(Owner, nullptr);
	TArray<ENetworkFailure::Type> Failures;
	FDelegateHandle Handle = GEngine->OnNetworkFailure().AddLambda(
		[&Failures](UWorld*, UNetDriver*, ENetworkFailure::Type Type, const FString&) { Failures.Add(Type); });
	TWeakObjectPtr<APlayerController> ServerPC(Session->GetServerControllerOf(0));
	Owner->Server_Add(-5);
	Session->TickFrames(3);
	GEngine->OnNetworkFailure().Remove(Handle);
	EXPECT_TRUE(Actor->ServerAdds.IsEmpty());
	EXPECT_TRUE(!ServerPC.IsValid() || ServerPC->IsActorBeingDestroyed());
	EXPECT_EQ(ANetTestGameMode::Logouts, 1);
	EXPECT_TRUE(Failures.Contains(ENetworkFailure::ConnectionLost));
	// The other client stays connected.
	EXPECT_NE(Session->GetServerControllerOf(1), nullptr);
}

TEST_F(NetReplicationTest, DestructionAndMovementReplicate)
{
	ANetTestActor* Actor = SpawnOwnedByClient0();
	Actor->SetReplicateMovement(true);
	Session->Tick();
	ANetTestActor* Copy = CopyOn(1, Actor);
	ASSERT_NE(Copy, nullptr);
	Actor->SetActorLocation(FVector(5, 6, 7));
	Session->Tick();
	EXPECT_EQ(Copy->GetActorLocation(), FVector(5, 6, 7));

	// Attachment follows the parent.
	ANetTestActor* Parent = Server()->SpawnActor<ANetTestActor>();
	Actor->AttachToActor(Parent, FAttachmentTransformRules::KeepRelativeTransform);
	Session->Tick();
	ANetTestActor* ParentCopy = CopyOn(1, Parent);
	ASSERT_NE(ParentCopy, nullptr);
	EXPECT_EQ(Copy->GetAttachParentActor(), ParentCopy);

	TWeakObjectPtr<ANetTestActor> Weak(Copy);
	Actor->Destroy();
	Session->TickFrames(2);
	EXPECT_FALSE(Weak.IsValid());
	EXPECT_EQ(ParentCopy->GetWorld(), Session->GetClientWorld(1));
}

TEST_F(NetReplicationTest, PlainSubobjectReplicatesThroughItsActor)
{
	ANetTestActor* Actor = SpawnOwnedByClient0();
	Actor->Data = NewObject<UNetTestData>(Actor, FName(TEXT("Data")));
	Actor->Data->Value = 3;
	Session->Tick();
	ANetTestActor* Owner = CopyOn(0, Actor);
	ASSERT_NE(Owner, nullptr);
	ASSERT_NE(Owner->Data, nullptr);
	EXPECT_EQ(Owner->Data->GetOuter(), Owner);
	EXPECT_EQ(Owner->Data->Value, 3);
	EXPECT_EQ(Owner->Data->ValueNotifies, 1);

	// Its server call travels on the actor's channel.
	Owner->Data->Server_SetValue(8);
	Session->TickFrames(2);
	EXPECT_EQ(Actor->Data->Value, 8);
	EXPECT_EQ(CopyOn(1, Actor)->Data->Value, 8);
}

TEST_F(NetReplicationTest, PawnsControllersAndPlayerStates)
{
	ASSERT_TRUE(Session->TickUntil([this] {
		return Session->GetClientController(0)->GetPawn() != nullptr && Session->GetClientController(1)->GetPawn() != nullptr;
	}));
	Session->TickFrames(2);
	APawn* OwnPawn = Session->GetClientController(0)->GetPawn();
	EXPECT_TRUE(OwnPawn->IsLocallyControlled());
	EXPECT_EQ(OwnPawn->GetLocalRole(), ROLE_AutonomousProxy);
	EXPECT_EQ(OwnPawn->GetController(), Session->GetClientController(0));
	APawn* ServerPawn0 = Session->GetServerControllerOf(0)->GetPawn();
	ASSERT_NE(ServerPawn0, nullptr);
	EXPECT_FALSE(ServerPawn0->IsLocallyControlled());
	APawn* SeenByOther = Session->FindClientCopy(1, ServerPawn0);
	ASSERT_NE(SeenByOther, nullptr);
	EXPECT_EQ(SeenByOther->GetLocalRole(), ROLE_SimulatedProxy);
	EXPECT_FALSE(SeenByOther->IsLocallyControlled());

	// Every client sees both players' states; its controller knows its own.
	for (int32 I = 0; I < 2; ++I)
	{
		AGameStateBase* GameState = Session->GetClientWorld(I)->GetGameState();
		ASSERT_NE(GameState, nullptr);
		EXPECT_EQ(GameState->PlayerArray.Num(), 2);
		EXPECT_NE(Session->GetClientController(I)->PlayerState, nullptr);
		EXPECT_EQ(Session->GetClientController(I)->PlayerState, Session->FindClientCopy(I, Session->GetServerControllerOf(I)->PlayerState));
	}
}

TEST_F(NetReplicationTest, PlacedActorsOfTheMapMatchTheirClientCopies)
{
	ANetTestActor* Placed = nullptr;
	for (AActor* Actor : Server()->GetActors())
	{
		if (ANetTestActor* Candidate = Cast<ANetTestActor>(Actor); Candidate != nullptr && Candidate->IsNetStartupActor())
		{
			Placed = Candidate;
		}
	}
	ASSERT_NE(Placed, nullptr);
	Placed->Counter = 9;
	Session->Tick();
	ANetTestActor* Copy = CopyOn(1, Placed);
	ASSERT_NE(Copy, nullptr);
	EXPECT_TRUE(Copy->IsNetStartupActor());
	EXPECT_EQ(Copy->GetName(), Placed->GetName());
	EXPECT_EQ(Copy->Counter, 9);
	EXPECT_EQ(Copy->GetLocalRole(), ROLE_SimulatedProxy);
	// No second copy was spawned.
	int32 Count = 0;
	for (AActor* Actor : Session->GetClientWorld(1)->GetActors())
	{
		Count += Cast<ANetTestActor>(Actor) != nullptr && IsValid(Actor) ? 1 : 0;
	}
	EXPECT_EQ(Count, 1);
}

TEST_F(NetReplicationTest, ServerSendsOneClientElsewhere)
{
	TWeakObjectPtr<APlayerController> ServerPC(Session->GetServerControllerOf(0));
	ServerPC->ClientTravel(DescribeNetTestMap(), TRAVEL_Absolute);
	// The server itself stays where it is.
	EXPECT_NE(Server()->GetNetDriver(), nullptr);
	Session->TickFrames(4);
	ASSERT_NE(Session->GetClientWorld(0), nullptr);
	EXPECT_EQ(Session->GetClientWorld(0)->GetNetMode(), NM_Standalone);
	EXPECT_TRUE(!ServerPC.IsValid() || ServerPC->IsActorBeingDestroyed());
	EXPECT_NE(Session->GetServerControllerOf(1), nullptr);
	EXPECT_EQ(Server()->GetNetMode(), NM_DedicatedServer);
}

// Connecting -----------------------------------------------------------------------------------

TEST(NetLoginTest, OptionsReachPreLoginAndLogin)
{
	ANetTestGameMode::PreLoginOptions.Reset();
	ANetTestGameMode::LoginOptions.Reset();
	FNetTestSession Session(SessionOptions(1));
	ASSERT_TRUE(Session.ConnectClient(0, TEXT("?Name=Ada?Color=FF0000?bIsHost")));
	ASSERT_FALSE(ANetTestGameMode::PreLoginOptions.IsEmpty());
	ASSERT_FALSE(ANetTestGameMode::LoginOptions.IsEmpty());
	for (const FString& Options : {ANetTestGameMode::PreLoginOptions.Last(), ANetTestGameMode::LoginOptions.Last()})
	{
		EXPECT_TRUE(Options.Contains(TEXT("?Name=Ada"))) << TCHAR_TO_UTF8(*Options);
		EXPECT_TRUE(Options.Contains(TEXT("?Color=FF0000"))) << TCHAR_TO_UTF8(*Options);
		EXPECT_TRUE(Options.Contains(TEXT("?bIsHost"))) << TCHAR_TO_UTF8(*Options);
	}
}

TEST(NetLoginTest, RefusalsRaiseNetworkFailures)
{
	struct FCase
	{
		const TCHAR* Options;
		bool bIncompatibleVersion;
	};
	for (const FCase& Case : {FCase{TEXT("?Banned"), false}, FCase{TEXT(""), true}})
	{
		FNetTestSession Session(SessionOptions(1));
		if (Case.bIncompatibleVersion)
		{
			FNetworkVersion::IsNetworkCompatibleOverride.BindLambda([](uint32, uint32) { return false; });
		}
		TArray<ENetworkFailure::Type> Failures;
		TArray<FString> Messages;
		FDelegateHandle Handle = GEngine->OnNetworkFailure().AddLambda([&](UWorld*, UNetDriver*, ENetworkFailure::Type Type, const FString& Message) {
			Failures.Add(Type);
			Messages.Add(Message);
		});
		UWorld* Before = Session.GetClientWorld(0);
		Session.StartConnect(0, Case.Options);
		Session.TickFrames(10);
		GEngine->OnNetworkFailure().Remove(Handle);
		FNetworkVersion::IsNetworkCompatibleOverride.Unbind();

		ASSERT_EQ(Failures.Num(), 1) << (Case.bIncompatibleVersion ? "version" : "banned");
		if (Case.bIncompatibleVersion)
		{
			EXPECT_TRUE(Failures[0] == ENetworkFailure::OutdatedClient || Failures[0] == ENetworkFailure::OutdatedServer);
		}
		else
		{
			EXPECT_EQ(Failures[0], ENetworkFailure::FailureReceived);
			EXPECT_EQ(Messages[0], TEXT("You are not welcome"));
		}
		// The client stays in its world; the server has no controller for it.
		EXPECT_EQ(Session.GetClientWorld(0), Before);
		EXPECT_EQ(Session.GetClientController(0), nullptr);
		EXPECT_EQ(Session.GetServerWorld()->GetNumPlayerControllers(), 0);
	}
}

TEST(NetLoginTest, NothingListeningFailsTheTravel)
{
	FNetTestSession Session(SessionOptions(1));
	TArray<ETravelFailure::Type> Failures;
	FDelegateHandle Handle = GEngine->OnTravelFailure().AddLambda([&](UWorld*, ETravelFailure::Type Type, const FString&) { Failures.Add(Type); });
	GEngine->SetClientTravel(Session.GetClientWorld(0), TEXT("127.0.0.1:1"), TRAVEL_Absolute);
	Session.TickFrames(2);
	GEngine->OnTravelFailure().Remove(Handle);
	EXPECT_EQ(Failures, (TArray<ETravelFailure::Type>{ETravelFailure::PendingNetGameCreateFailure}));
}

TEST(NetLoginTest, ServerGoingAwayReturnsTheClientToTheDefaultMap)
{
	FNetTestSession Session(SessionOptions(1));
	ASSERT_TRUE(Session.ConnectClient(0));
	TArray<ENetworkFailure::Type> Failures;
	FDelegateHandle Handle = GEngine->OnNetworkFailure().AddLambda([&](UWorld*, UNetDriver*, ENetworkFailure::Type Type, const FString&) { Failures.Add(Type); });
	Session.GetServerDriver()->Shutdown();
	Session.TickFrames(3);
	GEngine->OnNetworkFailure().Remove(Handle);
	EXPECT_EQ(Failures, (TArray<ENetworkFailure::Type>{ENetworkFailure::ConnectionLost}));
	ASSERT_NE(Session.GetClientWorld(0), nullptr);
	EXPECT_NE(Session.GetClientWorld(0)->GetNetMode(), NM_Client);
}

// Without a network ------------------------------------------------------------------------------

TEST(NetStandaloneTest, RemoteCallsRunOnceLocally)
{
	FTestWorld World;
	ANetTestActor* Actor = World.GetWorld()->SpawnActor<ANetTestActor>();
	ASSERT_NE(Actor, nullptr);
	Actor->Multicast_Ping(1);
	Actor->Server_Add(2);
	Actor->Client_Tell(TEXT("here"));
	EXPECT_EQ(Actor->Pings, (TArray<int32>{1}));
	EXPECT_EQ(Actor->ServerAdds, (TArray<int32>{2}));
	EXPECT_EQ(Actor->ClientTexts, (TArray<FString>{TEXT("here")}));
	EXPECT_TRUE(Actor->HasAuthority());
}

TEST(NetListenServerTest, HostPlaysAndAClientJoins)
{
	const int32 SavedPort = FURL::UrlConfigPort;
	FURL::UrlConfigPort = 17998;
	{
		FNetTestSession::FOptions Options = SessionOptions(2);
		Options.bStartServer = false;
		FNetTestSession Session(Options);
		Session.SetServerAddress(TEXT("127.0.0.1:17998"));
		GEngine->SetClientTravel(Session.GetClientWorld(0), *(FString(DescribeNetTestMap()) + TEXT("?listen")), TRAVEL_Absolute);
		Session.Tick();
		UWorld* Host = Session.GetClientWorld(0);
		ASSERT_NE(Host, nullptr);
		EXPECT_EQ(Host->GetNetMode(), NM_ListenServer);
		UGameNetDriver* HostDriver = Cast<UGameNetDriver>(Host->GetNetDriver());
		ASSERT_NE(HostDriver, nullptr);
		APlayerController* HostPC = Session.GetClientGameInstance(0)->GetFirstGamePlayer()->PlayerController;
		ASSERT_NE(HostPC, nullptr);
		EXPECT_TRUE(HostPC->IsLocalController());

		ASSERT_TRUE(Session.ConnectClient(1));
		EXPECT_EQ(Host->GetNumPlayerControllers(), 2);

		FActorSpawnParameters Params;
		Params.Owner = HostPC;
		ANetTestActor* Actor = Host->SpawnActor<ANetTestActor>(Params);
		Actor->Counter = 3;
		Session.Tick();
		ANetTestActor* Copy = Cast<ANetTestActor>(Session.GetClientNetDriver(1)->GetObjectFromNetGUID(HostDriver->GetNetGUID(Actor)));
		ASSERT_NE(Copy, nullptr);
		EXPECT_EQ(Copy->Counter, 3);
		// The host's own client call runs on the host; the joined client does not own the actor.
		Actor->Client_Tell(TEXT("host"));
		Actor->Multicast_Ping(4);
		Session.Tick();
		EXPECT_EQ(Actor->ClientTexts, (TArray<FString>{TEXT("host")}));
		EXPECT_TRUE(Copy->ClientTexts.IsEmpty());
		EXPECT_EQ(Actor->Pings, (TArray<int32>{4}));
		EXPECT_EQ(Copy->Pings, (TArray<int32>{4}));
	}
	FURL::UrlConfigPort = SavedPort;
}
