// Actor life cycle, spawning, components and subsystems.
#include <gtest/gtest.h>

#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GameFramework/GameStateBase.h"
#include "EngineUtils.h"
#include "FrameworkTestTypes.h"
#include "Kismet/GameplayStatics.h"
#include "Kismet/KismetSystemLibrary.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/UObjectGlobals.h"
#include "UObject/UnrealType.h"

namespace
{
	// Joins the expected entries with commas, the same form FTestEventLog::Joined gives, so a test
	// compares a whole run as one string: a missing, extra or swapped event fails it.
	FString Events(std::initializer_list<const TCHAR*> Items)
	{
		TArray<FString> Parts;
		for (const TCHAR* Item : Items)
		{
			Parts.Add(Item);
		}
		return FString::Join(Parts, TEXT(","));
	}

	// Spawns an ALifecycleActor that carries its label from the first labelled entry on. With
	// bDefer set the spawn stops after PostActorCreated, and the caller has to finish it before
	// the actor is initialised or begins play.
	ALifecycleActor* SpawnLabelled(UWorld* World, const TCHAR* Label, bool bDefer = false)
	{
		FActorSpawnParameters Params;
		Params.bDeferConstruction = bDefer;
		// The label goes in through the pre-spawn callback because PostActorCreated and the later
		// events are logged before SpawnActor returns. Set afterwards, those entries would still
		// read "A". The static_cast holds because the spawn below asks for ALifecycleActor.
		Params.CustomPreSpawnInitalization = [Label](AActor* Actor) { static_cast<ALifecycleActor*>(Actor)->Label = Label; };
		return World->SpawnActor<ALifecycleActor>(ALifecycleActor::StaticClass(), Params);
	}
}

class LifecycleTest : public ::testing::Test
{
protected:
	// The event log is static and shared by all tests in the program, so entries left by an
	// earlier test have to go before the next one compares it.
	void SetUp() override { FTestEventLog::Reset(); }
};

TEST_F(LifecycleTest, SpawnInAPlayingWorldRunsTheEngineOrderThenTicksAndDestroys)
{
	FTestWorld Test;
	// Making the test world also makes the game instance subsystems, which log InitB and InitA.
	// This second reset drops them so that the exact comparison below sees the spawn alone.
	FTestEventLog::Reset();
	ALifecycleActor* Actor = SpawnLabelled(Test.GetWorld(), TEXT("A"));
	ASSERT_NE(Actor, nullptr);
	EXPECT_EQ(FTestEventLog::Joined(), Events({TEXT("Constructor"), TEXT("A:PostActorCreated"), TEXT("A:OnConstruction"),
		TEXT("A:PreInitializeComponents"), TEXT("A:PostInitializeComponents"), TEXT("A:BeginPlay")}));
	// In a world that is already playing, BeginPlay runs inside SpawnActor, so the caller gets
	// back an actor that has begun play.
	EXPECT_TRUE(Actor->HasActorBegunPlay());

	FTestEventLog::Reset();
	Test.Tick();
	// The whole log is one entry, so one world tick gives the actor exactly one tick.
	EXPECT_EQ(FTestEventLog::Joined(), TEXT("A:Tick"));

	FTestEventLog::Reset();
	// The weak pointer is taken while the actor lives. It turns invalid as soon as Destroy
	// returns, with no garbage collection needed.
	TWeakObjectPtr<ALifecycleActor> Weak(Actor);
	EXPECT_TRUE(Actor->Destroy());
	// EndPlay (reason Destroyed = 0) runs inside Destroyed, before the subclass's own code after Super.
	EXPECT_EQ(FTestEventLog::Joined(), Events({TEXT("A:EndPlay0"), TEXT("A:Destroyed")}));
	EXPECT_FALSE(Weak.IsValid());
	Test.Tick();
	// The log was not reset after Destroy, so the unchanged text rules out both a late tick and a
	// second EndPlay.
	EXPECT_EQ(FTestEventLog::Joined(), Events({TEXT("A:EndPlay0"), TEXT("A:Destroyed")})) << "a destroyed actor does not tick";
}

TEST_F(LifecycleTest, DeferredSpawnKeepsValuesAndBeginsPlayAtFinish)
{
	FTestWorld Test;
	FTestEventLog::Reset();
	ALifecycleActor* Actor = SpawnLabelled(Test.GetWorld(), TEXT("D"), true);
	ASSERT_NE(Actor, nullptr);
	// A deferred spawn stops here, after two of the six events of a full spawn. The other four
	// come from FinishSpawningActor, in the same order.
	EXPECT_EQ(FTestEventLog::Joined(), Events({TEXT("Constructor"), TEXT("D:PostActorCreated")}));
	EXPECT_FALSE(Actor->IsActorInitialized());
	// Stands for a caller that fills in values between spawn and finish. ValueSeenInBeginPlay
	// starts at -1 and this field at 0, so reading 42 later proves that BeginPlay ran after this
	// line and that finishing did not reset the field.
	Actor->ValueSetBeforeFinish = 42;
	// A deferred actor does not tick or begin play before it finishes spawning.
	Test.Tick();
	EXPECT_FALSE(Actor->HasActorBegunPlay());

	FTestEventLog::Reset();
	const FTransform Where(FRotator(0, 45, 0), FVector(1, 2, 3));
	UGameplayStatics::FinishSpawningActor(Actor, Where);
	EXPECT_EQ(FTestEventLog::Joined(), Events({TEXT("D:OnConstruction"), TEXT("D:PreInitializeComponents"), TEXT("D:PostInitializeComponents"), TEXT("D:BeginPlay")}));
	EXPECT_EQ(Actor->ValueSeenInBeginPlay, 42);
	// A second finish changes nothing.
	FTestEventLog::Reset();
	Actor->FinishSpawning(FTransform::Identity);
	EXPECT_TRUE(FTestEventLog::Get().IsEmpty());
}

TEST_F(LifecycleTest, ActorsSpawnedBeforeWorldStartBeginPlayWhenItStarts)
{
	FTestWorld::FOptions Options;
	// The world exists but has not started, so spawning initialises the actors and leaves
	// BeginPlay waiting for the world's own call.
	Options.bBeginPlay = false;
	FTestWorld Test(Options);
	FTestEventLog::Reset();
	ALifecycleActor* First = SpawnLabelled(Test.GetWorld(), TEXT("1"));
	ALifecycleActor* Second = SpawnLabelled(Test.GetWorld(), TEXT("2"));
	EXPECT_FALSE(First->HasActorBegunPlay());
	// Drops the construction and initialisation entries of both spawns, so what follows holds just
	// what the world's BeginPlay causes.
	FTestEventLog::Reset();
	Test.GetWorld()->BeginPlay();
	// Actors that waited begin play in spawn order, once each.
	EXPECT_EQ(FTestEventLog::Joined(), Events({TEXT("1:BeginPlay"), TEXT("2:BeginPlay")}));
	EXPECT_TRUE(Second->HasActorBegunPlay());
	EXPECT_TRUE(Test.GetWorld()->HasBegunPlay());
}

TEST_F(LifecycleTest, DestroyDuringBeginPlayHappensAfterBeginPlay)
{
	FTestWorld Test;
	FActorSpawnParameters Params;
	// The flag has to be set before the spawn goes on, because BeginPlay runs inside SpawnActor
	// and reads it there.
	Params.CustomPreSpawnInitalization = [](AActor* Actor) { static_cast<ALifecycleActor*>(Actor)->bDestroyInBeginPlay = true; };
	FTestEventLog::Reset();
	ALifecycleActor* Actor = Test.GetWorld()->SpawnActor<ALifecycleActor>(ALifecycleActor::StaticClass(), Params);
	// The actor is already destroyed when SpawnActor would return it, so the caller gets null.
	// Code that spawns into a playing world must allow for this even when the spawn itself was
	// accepted.
	EXPECT_EQ(Actor, nullptr);
	const FString Log = FTestEventLog::Joined();
	// Only the end of the log matters here: the construction events come first, and EndPlay and
	// Destroyed must follow the BeginPlay entry. The label is the default "A" because the callback
	// sets just the flag.
	EXPECT_TRUE(Log.EndsWith(TEXT("A:BeginPlay,A:EndPlay0,A:Destroyed"))) << TCHAR_TO_UTF8(*Log);
}

TEST_F(LifecycleTest, SpawnParametersAndRefusals)
{
	FTestWorld Test;
	UWorld* World = Test.GetWorld();
	ALifecycleActor* Owner = World->SpawnActor<ALifecycleActor>();
	FActorSpawnParameters Params;
	Params.Owner = Owner;
	Params.Name = FName(TEXT("Named"));
	ALifecycleActor* Child = World->SpawnActor<ALifecycleActor>(ALifecycleActor::StaticClass(), Params);
	ASSERT_NE(Child, nullptr);
	EXPECT_EQ(Child->GetFName(), FName(TEXT("Named")));
	EXPECT_EQ(Child->GetOwner(), Owner);
	// The link is kept on both sides: the child knows its owner and the owner lists the child.
	EXPECT_TRUE(Owner->GetChildren().Contains(Child));
	EXPECT_TRUE(Child->IsOwnedBy(Owner));
	EXPECT_TRUE(Child->HasAuthority());
	EXPECT_EQ(Child->GetRemoteRole(), ROLE_None);

	// A taken name: refused by default, made unique when only requested.
	EXPECT_EQ(World->SpawnActor<ALifecycleActor>(ALifecycleActor::StaticClass(), Params), nullptr);
	// Params still asks for "Named", which Child holds. Changing the mode alone turns the refusal
	// above into a spawn under another name.
	Params.NameMode = ESpawnActorNameMode::Requested;
	ALifecycleActor* Renamed = World->SpawnActor<ALifecycleActor>(ALifecycleActor::StaticClass(), Params);
	ASSERT_NE(Renamed, nullptr);
	EXPECT_NE(Renamed->GetFName(), FName(TEXT("Named")));

	// Not an actor class, no class, a template of another class.
	EXPECT_EQ(World->SpawnActor(UTestSubsystemA::StaticClass()), nullptr);
	EXPECT_EQ(World->SpawnActor(nullptr), nullptr);
	FActorSpawnParameters BadTemplate;
	// A live ATickOrderActor serves as the template for an ALifecycleActor spawn. The classes do
	// not match, so the spawn is refused.
	BadTemplate.Template = World->SpawnActor<ATickOrderActor>();
	EXPECT_EQ(World->SpawnActor<ALifecycleActor>(ALifecycleActor::StaticClass(), BadTemplate), nullptr);

	// Ownership loops are refused.
	Owner->SetOwner(Child);
	// Owner already owns Child, so taking Child as its owner would close a loop of two. The call
	// is dropped and Owner keeps having none.
	EXPECT_EQ(Owner->GetOwner(), nullptr);

	// Destroying the owner clears its children's owner.
	Owner->Destroy();
	// Child itself outlives its owner; only the link is cleared, which keeps it from pointing at a
	// destroyed actor.
	EXPECT_EQ(Child->GetOwner(), nullptr);
}

TEST_F(LifecycleTest, ActorIterationAndQueriesSkipDestroyedActors)
{
	FTestWorld Test;
	UWorld* World = Test.GetWorld();
	ALifecycleActor* A = World->SpawnActor<ALifecycleActor>();
	ALifecycleActor* B = World->SpawnActor<ALifecycleActor>();
	ATickOrderActor* C = World->SpawnActor<ATickOrderActor>();
	B->Tags.Add(FName(TEXT("Marked")));
	C->Tags.Add(FName(TEXT("Marked")));

	TArray<ALifecycleActor*> Found;
	for (ALifecycleActor* Actor : TActorRange<ALifecycleActor>(World))
	{
		Found.Add(Actor);
	}
	// The range filters by class and keeps spawn order: C lives in the same world but is left out,
	// and A comes before B.
	EXPECT_EQ(Found, (TArray<ALifecycleActor*>{A, B}));

	TArray<AActor*> Out;
	UGameplayStatics::GetAllActorsWithTag(World, FName(TEXT("Marked")), Out);
	EXPECT_EQ(Out.Num(), 2);
	UGameplayStatics::GetAllActorsOfClassWithTag(World, ALifecycleActor::StaticClass(), FName(TEXT("Marked")), Out);
	// Out still held two actors from the query above, so a result of exactly B shows that the
	// query empties the array before filling it. C has the tag but not the class.
	EXPECT_EQ(Out, (TArray<AActor*>{B}));

	A->Destroy();
	UGameplayStatics::GetAllActorsOfClass(World, ALifecycleActor::StaticClass(), Out);
	EXPECT_EQ(Out, (TArray<AActor*>{B}));
	EXPECT_EQ(UGameplayStatics::GetActorOfClass(World, ATickOrderActor::StaticClass()), C);
	// A null class matches nothing; it does not mean any actor.
	EXPECT_EQ(UGameplayStatics::GetActorOfClass(World, nullptr), nullptr);
}

TEST_F(LifecycleTest, ComponentsMadeAtRunTimeRegisterAndBeginPlay)
{
	FTestWorld Test;
	ASceneTestActor* Actor = Test.GetWorld()->SpawnActor<ASceneTestActor>();
	ASSERT_NE(Actor, nullptr);
	EXPECT_TRUE(Actor->Root->IsRegistered());
	// The actor is the component's outer, which is enough for FindComponentByClass to find it
	// before it is registered. Registration is what later makes it begin play and tick.
	UTickOrderComponent* Component = NewObject<UTickOrderComponent>(Actor, FName(TEXT("Ticker")));
	Component->Label = TEXT("C");
	EXPECT_FALSE(Component->IsRegistered());
	EXPECT_EQ(Actor->FindComponentByClass<UTickOrderComponent>(), Component);
	Component->RegisterComponent();
	EXPECT_TRUE(Component->IsRegistered());
	EXPECT_TRUE(Component->HasBegunPlay()) << "a component registered in a playing actor begins play";

	FTestEventLog::Reset();
	Test.Tick();
	// ASceneTestActor logs nothing, so the single entry comes from the component's own tick.
	EXPECT_EQ(FTestEventLog::Joined(), TEXT("C"));

	TArray<USceneComponent*> Scenes;
	Actor->GetComponents(Scenes);
	// The typed call filters by class: the ticker is not a scene component, so just the root is
	// returned, while the untyped call below counts both.
	EXPECT_EQ(Scenes, (TArray<USceneComponent*>{Actor->Root}));
	EXPECT_EQ(Actor->GetComponents().Num(), 2);

	Component->DestroyComponent();
	EXPECT_EQ(Actor->FindComponentByClass<UTickOrderComponent>(), nullptr);
	FTestEventLog::Reset();
	Test.Tick();
	EXPECT_TRUE(FTestEventLog::Get().IsEmpty());
}

TEST_F(LifecycleTest, ReplicationSettingsAreData)
{
	FTestWorld Test;
	ASceneTestActor* Actor = Test.GetWorld()->SpawnActor<ASceneTestActor>();
	EXPECT_FALSE(Actor->GetIsReplicated());
	Actor->SetReplicates(true);
	EXPECT_TRUE(Actor->GetIsReplicated());
	EXPECT_EQ(Actor->GetRemoteRole(), ROLE_SimulatedProxy);
	// Swaps the local and remote roles, so this actor now looks like a client's copy: authority
	// moves to the remote side and the local role becomes ROLE_SimulatedProxy.
	Actor->ExchangeNetRoles(true);
	EXPECT_EQ(Actor->GetLocalRole(), ROLE_SimulatedProxy);
	EXPECT_FALSE(Actor->HasAuthority());
	// Without authority and without force a world does not destroy a replicated copy.
	EXPECT_FALSE(Test.GetWorld()->DestroyActor(Actor));
	// The second argument is the force flag, which overrides the authority check that refused the
	// call above.
	EXPECT_TRUE(Test.GetWorld()->DestroyActor(Actor, true));
	Actor = Test.GetWorld()->SpawnActor<ASceneTestActor>();
	Actor->NetUpdateFrequency = 5.f;
	Actor->NetPriority = 3.f;
	Actor->bAlwaysRelevant = true;
	Actor->Root->SetIsReplicated(true);
	EXPECT_TRUE(Actor->Root->GetIsReplicated());
	EXPECT_TRUE(Actor->Root->IsSupportedForNetworking());
}

TEST_F(LifecycleTest, LatentDelayFiresOnceAndOnlyOncePerUUID)
{
	FTestWorld Test;
	ALifecycleActor* Actor = Test.GetWorld()->SpawnActor<ALifecycleActor>();
	// With ticking on, the actor would write "A:Tick" each frame and the empty-log check below
	// could not hold.
	Actor->SetActorTickEnabled(false);
	FTestEventLog::Reset();
	// 7 is the linkage handed back to OnLatentDone, which is why the log later reads "A:Latent7";
	// 1 is the UUID that identifies the action for this target.
	const FLatentActionInfo Info(7, 1, TEXT("OnLatentDone"), Actor);
	UKismetSystemLibrary::Delay(Actor, 0.5f, Info);
	// Target and UUID match the delay already pending, so this one is ignored. Had it replaced the
	// first, the callback would come after 0.1 seconds and the check at 0.4 would fail.
	UKismetSystemLibrary::Delay(Actor, 0.1f, Info);
	EXPECT_EQ(Test.GetWorld()->GetLatentActionManager().GetNumActionsForObject(Actor), 1);
	Test.TickFor(0.4f, 0.1f);
	EXPECT_TRUE(FTestEventLog::Get().IsEmpty());
	// The steps reach 0.4 seconds and then 0.7, well on either side of the 0.5 delay, so rounding
	// in the added step times cannot decide the result.
	Test.TickFor(0.3f, 0.1f);
	EXPECT_EQ(FTestEventLog::Joined(), TEXT("A:Latent7"));
	EXPECT_EQ(Test.GetWorld()->GetLatentActionManager().GetNumActionsForObject(Actor), 0);
}

TEST_F(LifecycleTest, SubsystemsInitialiseInDependencyOrderAndDeinitialiseInReverse)
{
	{
		// The world lives in an inner scope so that its destructor, and with it the subsystems'
		// Deinitialize, runs before the log is read at the end.
		FTestWorld Test;
		UGameInstance* GameInstance = Test.GetGameInstance();
		UTestSubsystemA* A = GameInstance->GetSubsystem<UTestSubsystemA>();
		ASSERT_NE(A, nullptr);
		EXPECT_TRUE(A->bSawDependency);
		EXPECT_NE(GameInstance->GetSubsystem<UTestSubsystemB>(), nullptr);
		// ShouldCreateSubsystem returns false for this class, so asking for it gives null, and
		// InitC never shows up in the log.
		EXPECT_EQ(GameInstance->GetSubsystem<UTestSubsystemC>(), nullptr);
		const FString Log = FTestEventLog::Joined();
		// Contains is used because startup may log other entries too, but the two must stand side
		// by side with B first: A needs B while it initialises.
		EXPECT_TRUE(Log.Contains(TEXT("InitB,InitA"))) << TCHAR_TO_UTF8(*Log);
		EXPECT_FALSE(Log.Contains(TEXT("InitC")));
		EXPECT_EQ(A->GetGameInstance(), GameInstance);

		// World subsystems come with the world and tick with it.
		UTestTickableWorldSubsystem* WorldSubsystem = Test.GetWorld()->GetSubsystem<UTestTickableWorldSubsystem>();
		ASSERT_NE(WorldSubsystem, nullptr);
		EXPECT_EQ(WorldSubsystem->GetWorld(), Test.GetWorld());
		Test.TickFrames(3, 0.25f);
		EXPECT_EQ(WorldSubsystem->Ticks, 3);
		// Three frames of 0.25 seconds add up to 0.75, so the subsystem gets the world's delta
		// time once per frame.
		EXPECT_FLOAT_EQ(WorldSubsystem->TotalTime, 0.75f);
		// Comes last in the scope so that the log then holds nothing but what the teardown writes.
		FTestEventLog::Reset();
	}
	const FString Log = FTestEventLog::Joined();
	EXPECT_TRUE(Log.Contains(TEXT("DeinitA,DeinitB"))) << TCHAR_TO_UTF8(*Log);
}

TEST_F(LifecycleTest, SpawnCollisionHandlingRefusesBlockedSpots)
{
	FTestWorld Test;
	UWorld* World = Test.GetWorld();
	ABlockingBoxActor* Blocker = World->SpawnActor<ABlockingBoxActor>(FVector::ZeroVector, FRotator::ZeroRotator);
	ASSERT_NE(Blocker, nullptr);
	FVector Origin;
	FVector Extent;
	Blocker->GetActorBounds(true, Origin, Extent);
	// The bounds are asked for colliding components only, and give the box's half size. The
	// distances below rest on this 50.
	EXPECT_TRUE(Extent.Equals(FVector(50, 50, 50), 1e-3)) << TCHAR_TO_UTF8(*Extent.ToString());

	FActorSpawnParameters Params;
	Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::DontSpawnIfColliding;
	// Two boxes of half size 50 with centres 20 apart overlap by 80 along X, so the spawn is
	// refused. At 500 a gap of 400 is left and it goes through.
	EXPECT_EQ(World->SpawnActor<ABlockingBoxActor>(FVector(20, 0, 0), FRotator::ZeroRotator, Params), nullptr);
	EXPECT_NE(World->SpawnActor<ABlockingBoxActor>(FVector(500, 0, 0), FRotator::ZeroRotator, Params), nullptr);
	Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
	// The same spot as the refused spawn: with AlwaysSpawn the overlap is not a reason to refuse.
	EXPECT_NE(World->SpawnActor<ABlockingBoxActor>(FVector(20, 0, 0), FRotator::ZeroRotator, Params), nullptr);
	// An actor without a blocking root shape never collides at spawn.
	Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::DontSpawnIfColliding;
	EXPECT_NE(World->SpawnActor<ASceneTestActor>(FVector(20, 0, 0), FRotator::ZeroRotator, Params), nullptr);
}

TEST_F(LifecycleTest, TemplateSpawnsCopyValuesButOwnTheirComponents)
{
	FTestWorld Test;
	ASceneTestActor* Template = Test.GetWorld()->SpawnActor<ASceneTestActor>(FVector(1, 2, 3), FRotator::ZeroRotator);
	Template->Tags.Add(FName(TEXT("FromTemplate")));
	FActorSpawnParameters Params;
	Params.Template = Template;
	ASceneTestActor* Copy = Test.GetWorld()->SpawnActor<ASceneTestActor>(ASceneTestActor::StaticClass(), FVector(9, 9, 9), FRotator::ZeroRotator, Params);
	ASSERT_NE(Copy, nullptr);
	EXPECT_TRUE(Copy->ActorHasTag(FName(TEXT("FromTemplate"))));
	ASSERT_NE(Copy->GetRootComponent(), nullptr);
	// The copy has a root of its own and does not share the template's; otherwise moving or
	// destroying one actor would touch the other.
	EXPECT_EQ(Copy->GetRootComponent()->GetOwner(), Copy);
	// The Root property was copied from the template too, so it must have been pointed at the
	// copy's component instead of still naming the template's.
	EXPECT_EQ(Copy->Root.Get(), Copy->GetRootComponent());
	// The requested location is used as given and not added to the template's, which would have
	// made (10,11,12).
	EXPECT_TRUE(Copy->GetActorLocation().Equals(FVector(9, 9, 9)));
	EXPECT_TRUE(Template->GetActorLocation().Equals(FVector(1, 2, 3)));
}

// The game mode spawns the game state while the level's actors are being initialised: that actor
// is initialised too, and begins play with the world.
TEST_F(LifecycleTest, ActorsSpawnedDuringLevelInitialisationAreInitialisedAndBeginPlay)
{
	FTestWorld::FOptions Options;
	Options.Map = TEXT("/Game/Maps/BasicLevel");
	FTestWorld Test(Options);
	AGameStateBase* GameState = Test.GetWorld()->GetGameState();
	ASSERT_NE(GameState, nullptr);
	EXPECT_TRUE(GameState->IsActorInitialized());
	EXPECT_TRUE(GameState->HasActorBegunPlay());
	for (TActorIterator<AActor> It(Test.GetWorld()); It; ++It)
	{
		// Covers the level's own actors along with those spawned while the level was being
		// initialised, and names the one that fails.
		EXPECT_TRUE(It->IsActorInitialized()) << TCHAR_TO_UTF8(*It->GetName());
	}
}

TEST_F(LifecycleTest, OwnersWrittenIntoALoopEndEveryWalkOfThem)
{
	FTestWorld Test;
	UWorld* World = Test.GetWorld();
	ALifecycleActor* First = World->SpawnActor<ALifecycleActor>();
	ALifecycleActor* Second = World->SpawnActor<ALifecycleActor>();
	ALifecycleActor* Outside = World->SpawnActor<ALifecycleActor>();
	ASSERT_TRUE(First && Second && Outside);
	// SetOwner refuses a loop; a server's replication writes the property as it comes.
	const FObjectPropertyBase* OwnerProperty = CastField<FObjectPropertyBase>(AActor::StaticClass()->FindPropertyByName(TEXT("Owner")));
	ASSERT_NE(OwnerProperty, nullptr);
	// Writing through reflection goes round SetOwner and its loop check, leaving First owned by
	// Second and Second owned by First.
	OwnerProperty->SetObjectPropertyValue(OwnerProperty->ContainerPtrToValuePtr<void>(First), Second);
	OwnerProperty->SetObjectPropertyValue(OwnerProperty->ContainerPtrToValuePtr<void>(Second), First);
	EXPECT_TRUE(First->IsOwnedBy(Second));
	// Outside is not in the loop, so the walk up the owners finds no match and no end. The call
	// must notice the loop and return false; otherwise this test would hang.
	EXPECT_FALSE(First->IsOwnedBy(Outside));
	EXPECT_EQ(First->GetNetConnection(), nullptr);
	// The two net queries also walk up the owners and so have to stop as well. No actor here has a
	// connection, but a net owner is still given.
	EXPECT_NE(First->GetNetOwner(), nullptr);
}

// Readers of the world's actors rely on spawn order (the first player start, the iterators): a
// destroy leaves the others in it and where they are, so that a walk of the list that destroys
// actors still meets every other once; the places freed are taken back, in order, as they pass
// half the list.
TEST_F(LifecycleTest, ActorsStayInSpawnOrderAndInPlaceAcrossDestroysAndTheListDoesNotGrowWithThem)
{
	FTestWorld Test;
	UWorld* World = Test.GetWorld();
	// The world brings actors of its own, so later counts are measured against this number.
	const int32 Before = World->GetActorCount();
	TArray<AActor*> Spawned;
	for (int32 Index = 0; Index < 40; ++Index)
	{
		Spawned.Add(World->SpawnActor<ALifecycleActor>());
	}
	const auto InOrder = [World]
	{
		TArray<AActor*> Walked;
		for (ALifecycleActor* Actor : TActorRange<ALifecycleActor>(World))
		{
			Walked.Add(Actor);
		}
		return Walked;
	};
	const auto Live = [&Spawned]
	{
		// Reads the flag of destroyed actors through raw pointers, so their memory has to last for
		// the whole test. Do not add a garbage collection between the steps.
		return Spawned.FilterByPredicate([](AActor* Actor) { return !Actor->IsActorBeingDestroyed(); });
	};

	// A walk of the list that destroys every third actor it meets meets each actor once.
	const int32 Place = World->GetActors().Find(Spawned[38]);
	TArray<AActor*> Met;
	for (AActor* Actor : World->GetActors())
	{
		// Passes over the world's own actors, places that hold no actor (a cast of null gives
		// null) and actors already destroyed.
		if (ALifecycleActor* Ours = Cast<ALifecycleActor>(Actor); Ours != nullptr && !Ours->IsActorBeingDestroyed())
		{
			Met.Add(Ours);
			// True when Met holds 1, 4, 7 and so on up to 40, so 14 of the 40 actors are destroyed
			// and 26 remain. Spawned[38] is the 39th met and survives, which lets the check below
			// compare its place after 13 destroys ahead of it.
			if (Met.Num() % 3 == 1)
			{
				Ours->Destroy();
			}
		}
	}
	EXPECT_EQ(Met, Spawned);
	EXPECT_EQ(World->GetActors().Find(Spawned[38]), Place) << "the others stay where they are";
	EXPECT_EQ(World->GetActorCount(), Before + 26);
	EXPECT_EQ(InOrder(), Live());

	// More destroys and spawns, past half the list: the order holds, newcomers last, and the list
	// holds no more places than twice what lives.
	for (int32 Round = 0; Round < 200; ++Round)
	{
		TArray<AActor*> Alive = Live();
		// Each round destroys one and spawns one, so Alive holds 26 every time. As 7 and 26 share
		// no factor, the index runs 0, 7, 14, 21, 2 and on through all 26 positions, hitting the
		// front, middle and end of the list.
		Alive[(Round * 7) % Alive.Num()]->Destroy();
		Spawned.Add(World->SpawnActor<ALifecycleActor>());
		// Without taking back freed places, 200 rounds would add 200 entries to a list with a
		// steady number of living actors, and this bound would break.
		EXPECT_LE(World->GetActors().Num(), 2 * World->GetActorCount() + 1);
	}
	EXPECT_EQ(InOrder(), Live());
	EXPECT_EQ(World->GetActorCount(), Before + 26);
	// Taken out and put back by the engine, an actor is in the list once.
	World->AddActorInternal(Live()[0]);
	// A second entry would make the walk longer than Live, and an entry moved to the end would
	// change the order, so equality checks that the actor is there once and still first.
	EXPECT_EQ(InOrder(), Live());
}
