// Timers, the tick groups and the frame-rate cap.
#include <gtest/gtest.h>

#include "Engine/Engine.h"
#include "Engine/GameEngine.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "EngineGlobals.h"
#include "FrameworkTestTypes.h"
#include "Tests/EngineTestFixture.h"
#include "HAL/IConsoleManager.h"
#include "TimerManager.h"
#include "UObject/UObjectGlobals.h"

TEST(TimerManager, OneShotLoopingAndFirstDelay)
{
	FTimerManager Timers;
	int32 OneShot = 0;
	int32 Looping = 0;
	FTimerHandle OneShotHandle;
	FTimerHandle LoopHandle;
	Timers.SetTimer(OneShotHandle, [&OneShot] { ++OneShot; }, 1.0f, false);
	Timers.SetTimer(LoopHandle, [&Looping] { ++Looping; }, 0.5f, true, 2.0f);
	EXPECT_TRUE(Timers.IsTimerActive(OneShotHandle));
	EXPECT_FLOAT_EQ(Timers.GetTimerRemaining(OneShotHandle), 1.0f);
	EXPECT_FLOAT_EQ(Timers.GetTimerRate(LoopHandle), 0.5f);

	Timers.Tick(0.75f);
	EXPECT_EQ(OneShot, 0);
	EXPECT_FLOAT_EQ(Timers.GetTimerRemaining(OneShotHandle), 0.25f);
	Timers.Tick(0.25f);
	EXPECT_EQ(OneShot, 1);
	EXPECT_FALSE(Timers.TimerExists(OneShotHandle));
	EXPECT_FLOAT_EQ(Timers.GetTimerRemaining(OneShotHandle), -1.f);

	Timers.Tick(1.0f);
	EXPECT_EQ(Looping, 1) << "first call after the first delay";
	Timers.Tick(0.5f);
	EXPECT_EQ(Looping, 2);
	// A long frame runs the looping timer once for every interval that passed.
	Timers.Tick(1.5f);
	EXPECT_EQ(Looping, 5);
	EXPECT_EQ(OneShot, 1);

	Timers.ClearTimer(LoopHandle);
	EXPECT_FALSE(LoopHandle.IsValid());
	Timers.Tick(5.0f);
	EXPECT_EQ(Looping, 5);

	// A rate of zero clears the timer the handle named.
	FTimerHandle Handle;
	Timers.SetTimer(Handle, [] {}, 1.0f, false);
	Timers.SetTimer(Handle, [] {}, 0.0f, false);
	EXPECT_FALSE(Handle.IsValid());
}

TEST(TimerManager, AtMostOncePerFrameSkipsMissedPeriodsAndKeepsItsPhase)
{
	FTimerManager Timers;
	int32 Limited = 0;
	int32 Free = 0;
	FTimerManagerTimerParameters Params;
	Params.bLoop = true;
	Params.bMaxOncePerFrame = true;
	FTimerHandle LimitedHandle;
	FTimerHandle FreeHandle;
	Timers.SetTimer(LimitedHandle, [&Limited] { ++Limited; }, 0.25f, Params);
	Timers.SetTimer(FreeHandle, [&Free] { ++Free; }, 0.25f, true);

	// Four periods in one frame: the limited timer runs once, the other four times.
	Timers.Tick(1.0f);
	EXPECT_EQ(Limited, 1);
	EXPECT_EQ(Free, 4);
	// The skipped periods are gone: the next call is one period after the last due time.
	EXPECT_FLOAT_EQ(Timers.GetTimerRemaining(LimitedHandle), 0.25f);
	Timers.Tick(0.125f);
	EXPECT_EQ(Limited, 1);
	Timers.Tick(0.125f);
	EXPECT_EQ(Limited, 2);
	// Short frames: once per due time, as without the limit.
	for (int32 Frame = 0; Frame < 4; ++Frame)
	{
		Timers.Tick(0.125f);
	}
	EXPECT_EQ(Limited, 4);

	// The limit means nothing for a timer that runs once.
	int32 Once = 0;
	FTimerManagerTimerParameters OneShot;
	OneShot.bMaxOncePerFrame = true;
	OneShot.FirstDelay = 0.5f;
	FTimerHandle OnceHandle;
	Timers.SetTimer(OnceHandle, [&Once] { ++Once; }, 2.0f, OneShot);
	Timers.Tick(0.5f);
	EXPECT_EQ(Once, 1);
	EXPECT_FALSE(Timers.TimerExists(OnceHandle));
}

TEST(TimerManager, NextTickAndTimersSetOrClearedInsideCallbacks)
{
	FTimerManager Timers;
	TArray<FString> Log;
	Timers.SetTimerForNextTick([&Log] { Log.Add(TEXT("next")); });
	Timers.Tick(0.0f);
	EXPECT_EQ(Log, (TArray<FString>{TEXT("next")}));

	// A next-tick timer set inside a timer waits for the following tick.
	FTimerHandle Outer;
	Timers.SetTimer(Outer, [&Log, &Timers] {
		Log.Add(TEXT("outer"));
		Timers.SetTimerForNextTick([&Log] { Log.Add(TEXT("inner")); });
	}, 0.1f, false);
	Timers.Tick(0.1f);
	EXPECT_EQ(Log.Last(), TEXT("outer"));
	Timers.Tick(0.0f);
	EXPECT_EQ(Log.Last(), TEXT("inner"));

	// A looping timer that clears itself runs once, even when several intervals have passed.
	int32 Calls = 0;
	FTimerHandle SelfClearing;
	Timers.SetTimer(SelfClearing, [&Calls, &Timers, &SelfClearing] {
		++Calls;
		Timers.ClearTimer(SelfClearing);
	}, 0.1f, true);
	Timers.Tick(1.0f);
	EXPECT_EQ(Calls, 1);
	EXPECT_FALSE(Timers.TimerExists(SelfClearing));
	Timers.Tick(1.0f);
	EXPECT_EQ(Calls, 1);

	// A timer re-set with its own handle from inside its call keeps going with the new settings.
	int32 Rearmed = 0;
	FTimerHandle Rearm;
	Timers.SetTimer(Rearm, [&Rearmed, &Timers, &Rearm] {
		++Rearmed;
		if (Rearmed < 3)
		{
			Timers.SetTimer(Rearm, [&Rearmed] { ++Rearmed; }, 0.2f, false);
		}
	}, 0.1f, false);
	Timers.Tick(0.1f);
	EXPECT_EQ(Rearmed, 1);
	EXPECT_TRUE(Timers.IsTimerActive(Rearm));
	Timers.Tick(0.2f);
	EXPECT_EQ(Rearmed, 2);
}

TEST(TimerManager, PauseKeepsTheRemainingTime)
{
	FTimerManager Timers;
	int32 Calls = 0;
	FTimerHandle Handle;
	Timers.SetTimer(Handle, [&Calls] { ++Calls; }, 1.0f, false);
	Timers.Tick(0.4f);
	Timers.PauseTimer(Handle);
	EXPECT_TRUE(Timers.IsTimerPaused(Handle));
	EXPECT_FALSE(Timers.IsTimerActive(Handle));
	Timers.Tick(10.0f);
	EXPECT_EQ(Calls, 0);
	EXPECT_NEAR(Timers.GetTimerRemaining(Handle), 0.6f, 1e-5);
	Timers.UnPauseTimer(Handle);
	Timers.Tick(0.5f);
	EXPECT_EQ(Calls, 0);
	Timers.Tick(0.1f);
	EXPECT_EQ(Calls, 1);
}

TEST(TimerManager, TimersOfDeadObjectsAreDroppedAndObjectTimersClearAtEndPlay)
{
	FTestWorld Test;
	UWorld* World = Test.GetWorld();
	ALifecycleActor* Actor = World->SpawnActor<ALifecycleActor>();
	ALifecycleActor* Survivor = World->SpawnActor<ALifecycleActor>();
	FTimerManager& Timers = World->GetTimerManager();
	EXPECT_EQ(&Timers, &Test.GetGameInstance()->GetTimerManager()) << "a world of a game instance uses its timers";

	FTimerHandle ActorTimer;
	FTimerHandle SurvivorTimer;
	Timers.SetTimer(ActorTimer, Actor, &ALifecycleActor::TimerCallback, 0.5f, true);
	Timers.SetTimer(SurvivorTimer, FTimerDelegate::CreateUObject(Survivor, &ALifecycleActor::TimerCallback), 0.5f, true);
	Test.TickFor(0.5f, 0.25f);
	EXPECT_EQ(Actor->TimerCalls, 1);
	EXPECT_EQ(Survivor->TimerCalls, 1);

	Actor->Destroy();
	EXPECT_FALSE(Timers.TimerExists(ActorTimer)) << "EndPlay clears the actor's timers";
	Test.TickFor(1.0f, 0.25f);
	EXPECT_EQ(Survivor->TimerCalls, 3);

	// A timer whose object is collected without EndPlay stops without a call.
	ALifecycleActor* Orphan = NewObject<ALifecycleActor>();
	int32 Before = Orphan->TimerCalls;
	FTimerHandle OrphanTimer;
	Timers.SetTimer(OrphanTimer, Orphan, &ALifecycleActor::TimerCallback, 0.25f, true);
	Orphan->MarkAsGarbage();
	Test.TickFor(0.5f, 0.25f);
	EXPECT_FALSE(Timers.TimerExists(OrphanTimer));
	(void)Before;
}

TEST(TickGroups, GroupsRunInOrderWithPrerequisitesFirst)
{
	FTestWorld Test;
	UWorld* World = Test.GetWorld();
	auto Spawn = [World](const TCHAR* Label, ETickingGroup Group) {
		ATickOrderActor* Actor = World->SpawnActor<ATickOrderActor>();
		Actor->Label = Label;
		Actor->SetTickGroup(Group);
		return Actor;
	};
	ATickOrderActor* Late = Spawn(TEXT("PostUpdateWork"), TG_PostUpdateWork);
	ATickOrderActor* Post = Spawn(TEXT("PostPhysics"), TG_PostPhysics);
	ATickOrderActor* During = Spawn(TEXT("DuringPhysics"), TG_DuringPhysics);
	ATickOrderActor* PreB = Spawn(TEXT("PreB"), TG_PrePhysics);
	ATickOrderActor* PreA = Spawn(TEXT("PreA"), TG_PrePhysics);
	(void)Late;
	(void)Post;
	(void)During;
	PreB->AddTickPrerequisiteActor(PreA);

	FTestEventLog::Reset();
	Test.Tick();
	EXPECT_EQ(FTestEventLog::Joined(), TEXT("PreA,PreB,DuringPhysics,PostPhysics,PostUpdateWork"));

	// A prerequisite in a later group holds its dependant back to that group.
	PreA->AddTickPrerequisiteActor(Post);
	FTestEventLog::Reset();
	Test.Tick();
	EXPECT_EQ(FTestEventLog::Joined(), TEXT("DuringPhysics,PostPhysics,PreA,PreB,PostUpdateWork"));

	// Disabled ticks and tick intervals.
	During->SetActorTickEnabled(false);
	Post->SetActorTickInterval(0.5f);
	Post->Ticks = 0;
	FTestEventLog::Reset();
	Test.TickFrames(4, 0.25f);
	EXPECT_FALSE(FTestEventLog::Get().Contains(TEXT("DuringPhysics")));
	EXPECT_EQ(Post->Ticks, 2);
	EXPECT_FLOAT_EQ(Post->LastDelta, 0.5f) << "an interval tick gets the time since its last tick";

	// Components tick in their own group; paused worlds tick only what asks for it.
	UTickOrderComponent* Component = NewObject<UTickOrderComponent>(PreA);
	Component->Label = TEXT("Component");
	Component->SetTickGroup(TG_LastDemotable);
	Component->RegisterComponent();
	World->SetPauseState(true);
	PreA->SetTickableWhenPaused(true);
	FTestEventLog::Reset();
	Test.Tick();
	EXPECT_EQ(FTestEventLog::Joined(), TEXT("PreA"));
	World->SetPauseState(false);
	FTestEventLog::Reset();
	Test.Tick();
	EXPECT_TRUE(FTestEventLog::Joined().EndsWith(TEXT("PostUpdateWork,Component")));
}

// Removing tick functions (most of a world's at once, as closing it does) keeps the rest running
// once a frame in the order they were registered, with later ones after them.
TEST(TickGroups, RemovalsKeepTheOthersInRegistrationOrder)
{
	FTestWorld Test;
	UWorld* World = Test.GetWorld();
	TArray<ATickOrderActor*> Actors;
	for (int32 Index = 0; Index < 100; ++Index)
	{
		ATickOrderActor* Actor = World->SpawnActor<ATickOrderActor>();
		Actor->Label = FString::FromInt(Index);
		Actor->SetTickGroup(TG_PrePhysics);
		Actors.Add(Actor);
	}
	for (int32 Index = 0; Index < 100; ++Index)
	{
		if (Index % 10 != 0)
		{
			Actors[Index]->Destroy();
		}
	}
	ATickOrderActor* Later = World->SpawnActor<ATickOrderActor>();
	Later->Label = TEXT("later");
	Later->SetTickGroup(TG_PrePhysics);
	Actors[50]->Destroy();
	FTestEventLog::Reset();
	Test.Tick();
	EXPECT_EQ(FTestEventLog::Joined(), TEXT("0,10,20,30,40,60,70,80,90,later"));
}

TEST(WorldTime, TimeAdvancesAndStopsWhilePaused)
{
	FTestWorld Test;
	UWorld* World = Test.GetWorld();
	Test.TickFrames(4, 0.25f);
	EXPECT_DOUBLE_EQ(World->GetTimeSeconds(), 1.0);
	EXPECT_FLOAT_EQ(World->GetDeltaSeconds(), 0.25f);
	World->SetPauseState(true);
	Test.TickFrames(2, 0.5f);
	EXPECT_DOUBLE_EQ(World->GetTimeSeconds(), 1.0);
	EXPECT_DOUBLE_EQ(World->GetRealTimeSeconds(), 2.0);
	EXPECT_DOUBLE_EQ(World->GetUnpausedTimeSeconds(), 2.0);
}

TEST(EngineServices, WorldTickEventsAndOnScreenMessages)
{
	FTestWorld Test;
	int32 PostTicks = 0;
	const FDelegateHandle Handle = FWorldDelegates::OnWorldPostActorTick.AddLambda([&PostTicks, &Test](UWorld* World, ELevelTick, float) {
		if (World == Test.GetWorld())
		{
			++PostTicks;
		}
	});
	Test.TickFrames(3);
	FWorldDelegates::OnWorldPostActorTick.Remove(Handle);
	Test.Tick();
	EXPECT_EQ(PostTicks, 3);

	UEngine* Engine = Test.GetEngine();
	Engine->AddOnScreenDebugMessage(static_cast<uint64>(5), 1.0f, FColor::Red, TEXT("first"));
	Engine->AddOnScreenDebugMessage(static_cast<uint64>(5), 1.0f, FColor::Red, TEXT("replaced"));
	Engine->AddOnScreenDebugMessage(-1, 0.5f, FColor::Green, TEXT("added"));
	TArray<FScreenMessageString> Messages = Engine->GetOnScreenDebugMessages();
	ASSERT_EQ(Messages.Num(), 2);
	EXPECT_EQ(Messages[0].ScreenMessage, TEXT("replaced"));
	EXPECT_EQ(Messages[1].ScreenMessage, TEXT("added"));
	Test.TickFrames(3, 0.25f);
	Messages = Engine->GetOnScreenDebugMessages();
	ASSERT_EQ(Messages.Num(), 1) << "the shorter message has expired";
	EXPECT_TRUE(Engine->OnScreenDebugMessageExists(5));
	Test.TickFrames(2, 0.25f);
	EXPECT_TRUE(Engine->GetOnScreenDebugMessages().IsEmpty());
}

TEST(EngineServices, TheAverageFrameRateFollowsTheFramesSmoothly)
{
	FTestWorld Test;
	Test.TickFrames(120, 0.02f);
	EXPECT_NEAR(GAverageFPS, 50.f, 0.1f);
	// One quick frame moves the average only part of the way; a steady rate is reached in time.
	Test.Tick(0.01f);
	EXPECT_GT(GAverageFPS, 50.5f);
	EXPECT_LT(GAverageFPS, 60.f);
	Test.TickFrames(120, 0.01f);
	EXPECT_NEAR(GAverageFPS, 100.f, 0.2f);
	// A frame without time changes nothing.
	Test.Tick(0.f);
	EXPECT_NEAR(GAverageFPS, 100.f, 0.2f);
}

TEST(FrameRateCap, MaxFPSCapsTheLoopAndFixedFramesComeFirst)
{
	FTestWorld TestWorld;
	UGameEngine* Engine = TestWorld.GetEngine();
	IConsoleVariable* MaxFPS = IConsoleManager::Get().FindConsoleVariable(TEXT("t.MaxFPS"));
	ASSERT_NE(MaxFPS, nullptr);
	struct FCase
	{
		const TCHAR* Value;
		float Expected;
	};
	// No cap of its own by default, where the engine's limit for an uncapped loop holds; caps under
	// one frame a second count as one; values that are not frame rates count as no cap. Without that
	// limit an uncapped loop runs as fast as it can.
	ASSERT_FLOAT_EQ(Engine->UncappedFrameRateLimit, 120.f);
	for (const FCase& C : {FCase{TEXT("0"), 120.f}, FCase{TEXT("20"), 20.f}, FCase{TEXT("200"), 200.f}, FCase{TEXT("0.25"), 1.f}, FCase{TEXT("-5"), 120.f}})
	{
		MaxFPS->Set(C.Value);
		EXPECT_FLOAT_EQ(Engine->GetMaxTickRate(1.f / 60.f), C.Expected) << TCHAR_TO_UTF8(C.Value);
	}
	Engine->UncappedFrameRateLimit = 0.f;
	MaxFPS->Set(TEXT("0"));
	EXPECT_FLOAT_EQ(Engine->GetMaxTickRate(1.f / 60.f), 0.f);
	MaxFPS->Set(TEXT("20"));
	EXPECT_FLOAT_EQ(Engine->GetMaxTickRate(1.f / 60.f), 20.f);
	Engine->UncappedFrameRateLimit = 120.f;
	Engine->bUseFixedFrameRate = true;
	Engine->FixedFrameRate = 30.f;
	MaxFPS->Set(TEXT("20"));
	EXPECT_FLOAT_EQ(Engine->GetMaxTickRate(1.f / 60.f), 30.f);
	Engine->bUseFixedFrameRate = false;
	MaxFPS->Set(TEXT("0"));
}
