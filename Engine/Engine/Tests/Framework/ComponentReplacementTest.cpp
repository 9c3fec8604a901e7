// Components made at run time under a name their actor already uses replace the old one; map
// load events reach listeners of the object system's delegates.
#include <gtest/gtest.h>

#include "Engine/ContentRegistry.h"
#include "Engine/World.h"
#include "FrameworkTestTypes.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <type_traits>

namespace
{
	// Attaches before registering, so the component already has its parent when it registers. With
	// Parent left null nothing is attached here, and whatever parent the component has afterwards
	// came from the replacement itself; the scene tests below depend on that.
	template <class T>
	T* AddComponent(AActor* Actor, const TCHAR* Name, USceneComponent* Parent = nullptr)
	{
		T* Component = NewObject<T>(Actor, FName(Name));
		// Types that are not scene components have no AttachToComponent, so the branch must be
		// dropped at compile time. A Parent passed along with such a type is ignored.
		if constexpr (std::is_base_of_v<USceneComponent, T>)
		{
			if (Parent != nullptr)
			{
				EXPECT_TRUE(Component->AttachToComponent(Parent, FAttachmentTransformRules::KeepRelativeTransform));
			}
		}
		Component->RegisterComponent();
		return Component;
	}

	// Asks both forms of GetComponents, the one that fills an array and the one that returns the
	// actor's own collection. A false result therefore means absent from both, while one of them
	// is enough for true. The const_cast only satisfies the lookup's element type.
	bool Holds(const AActor* Actor, const UActorComponent* Component)
	{
		TArray<UActorComponent*> Components;
		Actor->GetComponents(Components);
		return Components.Contains(Component) || Actor->GetComponents().Contains(const_cast<UActorComponent*>(Component));
	}
}

class ComponentReplacementTest : public ::testing::Test
{
protected:
	FTestWorld Test;
	ASceneTestActor* Actor = nullptr;

	void SetUp() override
	{
		// The log outlives a single test, so entries left by an earlier one would end up in the
		// joined string.
		FTestEventLog::Reset();
		Actor = Test.GetWorld()->SpawnActor<ASceneTestActor>(FVector(100, 0, 0), FRotator::ZeroRotator);
		ASSERT_NE(Actor, nullptr);
	}
};

TEST_F(ComponentReplacementTest, NewComponentTakesTheNameAndTheOldOneStopsTicking)
{
	UTickOrderComponent* Old = AddComponent<UTickOrderComponent>(Actor, TEXT("Ticker"));
	Old->Label = TEXT("old");
	Old->SetComponentTickEnabled(true);
	// Puts Old on the instance list by hand. New is not added that way, so the later check of that
	// list shows that replacement hands the entry over.
	Actor->AddInstanceComponent(Old);
	Test.Tick();
	EXPECT_EQ(FTestEventLog::Joined(), TEXT("old"));

	TWeakObjectPtr<UTickOrderComponent> WeakOld(Old);
	UTickOrderComponent* New = NewObject<UTickOrderComponent>(Actor, FName(TEXT("Ticker")));
	New->Label = TEXT("new");
	New->RegisterComponent();

	// Old can still be read through its raw pointer here because no collection has run since the
	// replacement. After CollectGarbage only WeakOld may be asked.
	EXPECT_EQ(New->GetFName(), FName(TEXT("Ticker")));
	EXPECT_NE(Old->GetFName(), FName(TEXT("Ticker")));
	EXPECT_TRUE(Old->IsGarbage());
	EXPECT_FALSE(Old->IsRegistered());
	EXPECT_FALSE(Holds(Actor, Old));
	EXPECT_TRUE(Holds(Actor, New));
	EXPECT_EQ(Actor->GetInstanceComponents(), (TArray<UActorComponent*>{New}));
	EXPECT_EQ(Actor->FindComponentByClass<UTickOrderComponent>(), New);

	// Clears the "old" entry of the first tick. A log of exactly "new" afterwards proves both that
	// New ticks and that Old no longer does.
	FTestEventLog::Reset();
	Test.Tick();
	CollectGarbage();
	EXPECT_FALSE(WeakOld.IsValid());
	EXPECT_EQ(FTestEventLog::Joined(), TEXT("new"));
	EXPECT_TRUE(Holds(Actor, New));
	EXPECT_EQ(FindObject<UTickOrderComponent>(Actor, TEXT("Ticker")), New);
}

TEST_F(ComponentReplacementTest, SceneReplacementTakesTheOldPlaceInTheTree)
{
	USceneComponent* Arm = AddComponent<USceneComponent>(Actor, TEXT("Arm"), Actor->Root);
	Arm->SetRelativeLocation(FVector(10, 0, 0));
	USceneComponent* Hand = AddComponent<USceneComponent>(Actor, TEXT("Hand"), Arm);
	Hand->SetRelativeLocation(FVector(0, 5, 0));
	TWeakObjectPtr<USceneComponent> WeakArm(Arm);

	// No parent is passed, so the attachment to Root has to be taken over from the old Arm, and
	// Hand has to move across without being touched.
	USceneComponent* NewArm = AddComponent<USceneComponent>(Actor, TEXT("Arm"));
	EXPECT_EQ(NewArm->GetAttachParent(), Actor->Root.Get());
	EXPECT_EQ(Hand->GetAttachParent(), NewArm);
	EXPECT_EQ(NewArm->GetAttachChildren(), (TArray<USceneComponent*>{Hand}));
	EXPECT_FALSE(Actor->Root->GetAttachChildren().Contains(Arm));
	EXPECT_TRUE(Arm->GetAttachChildren().IsEmpty());
	EXPECT_EQ(Arm->GetAttachParent(), nullptr);
	EXPECT_FALSE(Holds(Actor, Arm));

	CollectGarbage();
	EXPECT_FALSE(WeakArm.IsValid());
	EXPECT_TRUE(Hand->GetRelativeLocation().Equals(FVector(0, 5, 0)));
	// The actor stands at (100, 0, 0), the new arm adds nothing and Hand adds (0, 5, 0), giving
	// (100, 5, 0). Had the old arm's offset of (10, 0, 0) been carried over, X would be 110.
	EXPECT_TRUE(Hand->GetComponentLocation().Equals(FVector(100, 5, 0))) << "the new arm sits at the root";
	Actor->SetActorLocation(FVector(0, 0, 50));
	// Moving the actor shows that the rebuilt chain still passes transforms down: (0, 0, 50) plus
	// Hand's (0, 5, 0) is (0, 5, 50).
	EXPECT_TRUE(Hand->GetComponentLocation().Equals(FVector(0, 5, 50)));
	Test.Tick();
}

TEST_F(ComponentReplacementTest, ReplacingARunTimeRootKeepsTheActorRooted)
{
	AActor* Bare = Test.GetWorld()->SpawnActor<AActor>(FVector::ZeroVector, FRotator::ZeroRotator);
	ASSERT_NE(Bare, nullptr);
	USceneComponent* Base = AddComponent<USceneComponent>(Bare, TEXT("Base"));
	Bare->SetRootComponent(Base);
	USceneComponent* Top = AddComponent<USceneComponent>(Bare, TEXT("Top"), Base);

	// A scene component in its place becomes the root and keeps the children.
	USceneComponent* NewBase = AddComponent<USceneComponent>(Bare, TEXT("Base"));
	EXPECT_EQ(Bare->GetRootComponent(), NewBase);
	EXPECT_EQ(Top->GetAttachParent(), NewBase);
	CollectGarbage();

	// Anything else in its place: the first child is promoted to root.
	UTickOrderComponent* NotScene = AddComponent<UTickOrderComponent>(Bare, TEXT("Base"));
	EXPECT_EQ(Bare->GetRootComponent(), Top);
	// A root has no parent, so promotion must also detach Top from the component that went away.
	EXPECT_EQ(Top->GetAttachParent(), nullptr);
	EXPECT_TRUE(Holds(Bare, NotScene));
	EXPECT_FALSE(Holds(Bare, NewBase));
	CollectGarbage();
	// Three components have used this name in turn; after collection the lookup must find the last
	// of them.
	EXPECT_EQ(FindObject<UActorComponent>(Bare, TEXT("Base")), NotScene);

	// Destroying the actor afterwards leaves nothing behind to touch.
	TWeakObjectPtr<AActor> WeakBare(Bare);
	Bare->Destroy();
	Test.Tick();
	CollectGarbage();
	EXPECT_FALSE(WeakBare.IsValid());
}

TEST(CoreUObjectDelegatesTest, MapLoadIsAnnouncedWithNameAndWorld)
{
	// The path must be the same as Options.Map below, since the world is created with content
	// scanning off and finds the map through this description.
	ASSERT_TRUE(FContentRegistry::Get().AddDescriptionFromText(TEXT(
		"Type = Map\n"
		"Path = /Game/Tests/ReplacementMap\n"), TEXT("ReplacementMap")));

	TArray<FString> PreNames;
	TArray<UWorld*> Loaded;
	int32 WorldDelegateCalls = 0;
	const FDelegateHandle Pre = FCoreUObjectDelegates::PreLoadMap.AddLambda([&PreNames](const FString& MapName) { PreNames.Add(MapName); });
	const FDelegateHandle Post = FCoreUObjectDelegates::PostLoadMapWithWorld.AddLambda([&Loaded](UWorld* LoadedWorld) { Loaded.Add(LoadedWorld); });
	const FDelegateHandle Old = FWorldDelegates::PostLoadMapWithWorld.AddLambda([&WorldDelegateCalls](UWorld*) { ++WorldDelegateCalls; });
	// The delegates are static and outlive the test, while the lambdas hold references to its
	// locals. Removing them in a destructor also covers an ASSERT that returns early, and because
	// Unbind is declared after those locals it is destroyed before them.
	struct FUnbind
	{
		FDelegateHandle Pre, Post, Old;
		~FUnbind()
		{
			FCoreUObjectDelegates::PreLoadMap.Remove(Pre);
			FCoreUObjectDelegates::PostLoadMapWithWorld.Remove(Post);
			FWorldDelegates::PostLoadMapWithWorld.Remove(Old);
		}
	} Unbind{Pre, Post, Old};
	{
		FTestWorld::FOptions Options;
		Options.Map = TEXT("/Game/Tests/ReplacementMap");
		Options.bScanContent = false;
		// Creating the world loads the map, so the listeners have to be bound before this line to
		// hear it.
		FTestWorld Test(Options);
		ASSERT_NE(Test.GetWorld(), nullptr);
		EXPECT_EQ(PreNames, (TArray<FString>{TEXT("/Game/Tests/ReplacementMap")}));
		EXPECT_EQ(Loaded, (TArray<UWorld*>{Test.GetWorld()}));
		EXPECT_EQ(WorldDelegateCalls, 1);

		// A map that does not exist announces nothing.
		EXPECT_FALSE(Test.Travel(TEXT("/Game/Tests/NoSuchMap")));
		// Still one entry each, both from the first load; the failed travel must not even reach
		// the announcement made before loading.
		EXPECT_EQ(PreNames.Num(), 1);
		EXPECT_EQ(Loaded.Num(), 1);
	}
}

TEST_F(ComponentReplacementTest, AComponentMovedIntoAnActorBelongsToItAndLeavesItsFormerActor)
{
	// Made outside any actor, then moved in, as loaders do with components they build first.
	UTickOrderComponent* Loose = NewObject<UTickOrderComponent>(GetTransientPackage(), FName(TEXT("Loose")));
	EXPECT_EQ(Loose->GetOwner(), nullptr);
	// Loose is never registered in this test, so the change of outer alone must set its owner and
	// enter it in the actor's components.
	ASSERT_TRUE(Loose->Rename(nullptr, Actor));
	EXPECT_EQ(Loose->GetOwner(), Actor);
	EXPECT_TRUE(Holds(Actor, Loose));

	ASceneTestActor* Other = Test.GetWorld()->SpawnActor<ASceneTestActor>(FVector::ZeroVector, FRotator::ZeroRotator);
	ASSERT_NE(Other, nullptr);
	// Moving straight from one actor to another has two sides: Other must gain the component and
	// Actor must drop it.
	ASSERT_TRUE(Loose->Rename(nullptr, Other));
	EXPECT_EQ(Loose->GetOwner(), Other);
	EXPECT_TRUE(Holds(Other, Loose));
	EXPECT_FALSE(Holds(Actor, Loose));
}
