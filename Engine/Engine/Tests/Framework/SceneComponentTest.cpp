// Scene components: attachment rules and refusals, detachment, mobility, visibility, sockets.
#include <gtest/gtest.h>

#include "Engine/World.h"
#include "FrameworkTestTypes.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	// Compares with a tolerance of 0.001, since rotated and scaled positions carry rounding
	// errors, and prints both vectors with the name of the quantity on failure.
	void ExpectVector(const FVector& Actual, const FVector& Expected, const char* What)
	{
		EXPECT_TRUE(Actual.Equals(Expected, 1e-3)) << What << ": " << TCHAR_TO_UTF8(*Actual.ToString()) << " vs " << TCHAR_TO_UTF8(*Expected.ToString());
	}

	// Makes a component owned by the actor and registers it, but does not attach it; each test
	// does that itself. Class has to be USceneComponent or a subclass.
	USceneComponent* AddScene(AActor* Actor, const TCHAR* Name, UClass* Class = USceneComponent::StaticClass())
	{
		USceneComponent* Component = NewObject<USceneComponent>(Actor, Class, FName(Name));
		Component->RegisterComponent();
		return Component;
	}
}

// Each test gets its own world with two unattached actors. The parent is moved, turned and scaled,
// so a step left out of the transform maths shows in the expected numbers.
class SceneComponentTest : public ::testing::Test
{
protected:
	FTestWorld Test;
	ASceneTestActor* ParentActor = nullptr;
	ASceneTestActor* ChildActor = nullptr;

	void SetUp() override
	{
		ParentActor = Test.GetWorld()->SpawnActor<ASceneTestActor>(FVector(100, 0, 0), FRotator(0, 90, 0));
		// The spawn call takes only a location and a rotation, so the scale is set afterwards.
		ParentActor->SetActorScale3D(FVector(2, 2, 2));
		ChildActor = Test.GetWorld()->SpawnActor<ASceneTestActor>(FVector(0, 50, 0), FRotator::ZeroRotator);
	}
};

TEST_F(SceneComponentTest, AttachmentRulesPlaceTheChild)
{
	// One attachment rule with the transform it must lead to. The names go to SCOPED_TRACE, so a
	// failure tells which rule it was.
	struct FCase
	{
		const char* Name;
		FAttachmentTransformRules Rules;
		// For keep relative, (0,50,0) is read in the parent's space: scaled by 2 it is (0,100,0),
		// turned by 90 degrees it is (-100,0,0), and adding the parent's (100,0,0) gives the world
		// origin.
		FVector WorldLocation;
		// For keep world the sum runs backwards: (0,50,0) minus (100,0,0) is (-100,50,0), turned
		// back by 90 degrees it is (50,100,0), and divided by the scale of 2 it is (25,50,0).
		FVector RelativeLocation;
		// The child starts at scale 1. It takes on the parent's 2 where its relative scale is kept
		// or snapped to 1, and stays at 1 where the world scale is kept.
		FVector WorldScale;
	};
	// Parent at (100,0,0), yaw 90, scale 2; child at (0,50,0) in the world, scale 1.
	const FCase Cases[] = {
		{"keep world", FAttachmentTransformRules::KeepWorldTransform, FVector(0, 50, 0), FVector(25, 50, 0), FVector(1, 1, 1)},
		{"keep relative", FAttachmentTransformRules::KeepRelativeTransform, FVector(0, 0, 0), FVector(0, 50, 0), FVector(2, 2, 2)},
		{"snap with scale", FAttachmentTransformRules::SnapToTargetIncludingScale, FVector(100, 0, 0), FVector::ZeroVector, FVector(2, 2, 2)},
		{"snap without scale", FAttachmentTransformRules::SnapToTargetNotIncludingScale, FVector(100, 0, 0), FVector::ZeroVector, FVector(1, 1, 1)},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		// A new child for each case, so that no rule starts from the transform or attachment the
		// previous one left behind.
		ASceneTestActor* Child = Test.GetWorld()->SpawnActor<ASceneTestActor>(FVector(0, 50, 0), FRotator::ZeroRotator);
		ASSERT_TRUE(Child->AttachToActor(ParentActor, Case.Rules));
		ExpectVector(Child->GetActorLocation(), Case.WorldLocation, "world location");
		ExpectVector(Child->GetRootComponent()->GetRelativeLocation(), Case.RelativeLocation, "relative location");
		ExpectVector(Child->GetActorScale3D(), Case.WorldScale, "world scale");
		EXPECT_EQ(Child->GetAttachParentActor(), ParentActor);
		EXPECT_TRUE(Child->IsAttachedTo(ParentActor));
	}
	// The child follows its parent.
	ASceneTestActor* Follower = Test.GetWorld()->SpawnActor<ASceneTestActor>(FVector(0, 50, 0), FRotator::ZeroRotator);
	ASSERT_TRUE(Follower->AttachToActor(ParentActor, FAttachmentTransformRules::KeepWorldTransform));
	ParentActor->AddActorWorldOffset(FVector(0, 0, 10));
	// The offset is in world space, so the follower rises by exactly 10; the parent's scale of 2
	// does not enlarge it.
	ExpectVector(Follower->GetActorLocation(), FVector(0, 50, 10), "follows parent");
	TArray<AActor*> Attached;
	ParentActor->GetAttachedActors(Attached);
	// The four children from the loop are still attached as well, so the test looks for the
	// follower and does not compare the whole list.
	EXPECT_TRUE(Attached.Contains(Follower));
}

TEST_F(SceneComponentTest, RefusedAttachmentsReturnFalseAndChangeNothing)
{
	USceneComponent* Root = ChildActor->GetRootComponent();
	USceneComponent* Sub = AddScene(ChildActor, TEXT("Sub"));
	// Puts Sub under Root first, because the cycle case below needs an existing link to close.
	ASSERT_TRUE(Sub->AttachToComponent(Root, FAttachmentTransformRules::KeepRelativeTransform));

	EXPECT_FALSE(Root->AttachToComponent(nullptr, FAttachmentTransformRules::KeepWorldTransform));
	EXPECT_FALSE(Root->AttachToComponent(Root, FAttachmentTransformRules::KeepWorldTransform));
	EXPECT_FALSE(Root->AttachToComponent(Sub, FAttachmentTransformRules::KeepWorldTransform)) << "a cycle";
	// After three refusals the earlier state must stand: Root still has no parent, and Sub is
	// still under Root.
	EXPECT_EQ(Root->GetAttachParent(), nullptr);
	EXPECT_EQ(Sub->GetAttachParent(), Root);

	USceneComponent* Sockets = AddScene(ParentActor, TEXT("Sockets"), USocketTestComponent::StaticClass());
	// The refusal hangs on the socket name: a component of the same class takes a child at
	// "Muzzle" in SocketsGiveTheAttachPoint.
	EXPECT_FALSE(Root->AttachToComponent(Sockets, FAttachmentTransformRules::KeepWorldTransform, FName(TEXT("Sealed"))));
	EXPECT_EQ(Root->GetAttachParent(), nullptr);

	// A static component may not go under one that moves.
	USceneComponent* StaticOne = NewObject<USceneComponent>(ChildActor, FName(TEXT("Static")));
	// Mobility is set before registration here, which is why AddScene, which registers at once, is
	// not used.
	StaticOne->SetMobility(EComponentMobility::Static);
	StaticOne->RegisterComponent();
	EXPECT_FALSE(StaticOne->AttachToComponent(ParentActor->GetRootComponent(), FAttachmentTransformRules::KeepWorldTransform));
	EXPECT_EQ(StaticOne->GetAttachParent(), nullptr);

	// The actor-level calls refuse the same two cases, itself and null, with false.
	EXPECT_FALSE(ChildActor->AttachToActor(ChildActor, FAttachmentTransformRules::KeepWorldTransform));
	EXPECT_FALSE(ChildActor->AttachToActor(nullptr, FAttachmentTransformRules::KeepWorldTransform));
}

// The cycle check walks up from one component and down the other's subtree: trees deeper than any
// fixed bound and branches off the path are answered alike.
TEST_F(SceneComponentTest, CyclesAreRefusedAtAnyDepth)
{
	USceneComponent* Root = ChildActor->GetRootComponent();
	USceneComponent* Deepest = Root;
	// Builds a single chain of 12,000 components below Root, each attached to the one before. A
	// walk with a fixed step limit would give up before reaching the top, and a recursive one
	// would go 12,000 calls deep.
	for (int32 Index = 0; Index < 12000; ++Index)
	{
		USceneComponent* Next = NewObject<USceneComponent>(ChildActor);
		Next->RegisterComponent();
		// ASSERT ends the test at the first failed link, which keeps one fault from being reported
		// thousands of times.
		ASSERT_TRUE(Next->AttachToComponent(Deepest, FAttachmentTransformRules::KeepRelativeTransform));
		Deepest = Next;
	}
	EXPECT_FALSE(Root->AttachToComponent(Deepest, FAttachmentTransformRules::KeepWorldTransform)) << "a cycle 12,000 deep";
	EXPECT_EQ(Root->GetAttachParent(), nullptr);
	// Needs the full climb through all 12,000 links, so it also shows that the refused attachment
	// left the chain whole.
	EXPECT_EQ(Deepest->GetAttachmentRoot(), Root);

	// A small tree: A holds B and C, C holds D; it then hangs under the deepest component.
	USceneComponent* A = AddScene(ParentActor, TEXT("A"));
	USceneComponent* B = AddScene(ParentActor, TEXT("B"));
	USceneComponent* C = AddScene(ParentActor, TEXT("C"));
	USceneComponent* D = AddScene(ParentActor, TEXT("D"));
	ASSERT_TRUE(B->AttachToComponent(A, FAttachmentTransformRules::KeepRelativeTransform));
	ASSERT_TRUE(C->AttachToComponent(A, FAttachmentTransformRules::KeepRelativeTransform));
	ASSERT_TRUE(D->AttachToComponent(C, FAttachmentTransformRules::KeepRelativeTransform));
	ASSERT_TRUE(A->AttachToComponent(Deepest, FAttachmentTransformRules::KeepRelativeTransform));
	// Asks whether Component hangs somewhere below Base, at any distance.
	struct FCase
	{
		const char* Name;
		USceneComponent* Component;
		USceneComponent* Base;
		bool bAttached;
	};
	// Going up from D the path is C, A, the long chain and then Root; from B it is A and then the
	// same chain. Base has to lie on that path above the component, so siblings, the component
	// itself and null all give false.
	const FCase Cases[] = {
		{"leaf under the top", D, Root, true},
		{"top under a leaf", Root, D, false},
		{"leaf under its grandparent", D, A, true},
		{"sibling branches", D, B, false},
		{"sibling under sibling", B, C, false},
		{"itself", C, C, false},
		{"no base", C, nullptr, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		EXPECT_EQ(Case.Component->IsAttachedTo(Case.Base), Case.bAttached);
	}
	// D hangs below Deepest through C and A, so this link would close a cycle through the small
	// tree.
	EXPECT_FALSE(Deepest->AttachToComponent(D, FAttachmentTransformRules::KeepWorldTransform));
	EXPECT_FALSE(A->AttachToComponent(B, FAttachmentTransformRules::KeepWorldTransform));
	// D is not below B, so no cycle arises, although both have A above them. B leaves A's list of
	// children and joins D's.
	EXPECT_TRUE(B->AttachToComponent(D, FAttachmentTransformRules::KeepWorldTransform)) << "a branch may move under another";
	EXPECT_TRUE(B->IsAttachedTo(C));
	// C still has just D: B went under D and not directly under C. A had B and C and now has C
	// alone.
	EXPECT_EQ(C->GetAttachChildren().Num(), 1);
	EXPECT_EQ(A->GetAttachChildren().Num(), 1);
}

TEST_F(SceneComponentTest, SocketsGiveTheAttachPoint)
{
	// The cast holds because AddScene was given this very class to make.
	USocketTestComponent* Sockets = static_cast<USocketTestComponent*>(AddScene(ParentActor, TEXT("Sockets"), USocketTestComponent::StaticClass()));
	// Snapping with scale puts the component exactly on the parent's transform, (100,0,0) with yaw
	// 90 and scale 2, which the socket positions below are worked out from.
	Sockets->AttachToComponent(ParentActor->GetRootComponent(), FAttachmentTransformRules::SnapToTargetIncludingScale);
	EXPECT_TRUE(Sockets->DoesSocketExist(FName(TEXT("Muzzle"))));
	EXPECT_FALSE(Sockets->DoesSocketExist(FName(TEXT("Other"))));
	EXPECT_TRUE(Sockets->HasAnySockets());
	EXPECT_EQ(Sockets->GetAllSocketNames(), (TArray<FName>{FName(TEXT("Muzzle"))}));
	EXPECT_FALSE(ChildActor->GetRootComponent()->HasAnySockets());

	ASSERT_TRUE(ChildActor->AttachToComponent(Sockets, FAttachmentTransformRules::SnapToTargetNotIncludingScale, FName(TEXT("Muzzle"))));
	EXPECT_EQ(ChildActor->GetAttachParentSocketName(), FName(TEXT("Muzzle")));
	// Socket: 10 ahead of a parent at (100,0,0) turned 90 and scaled 2 -> (100,20,0), yaw 180.
	ExpectVector(ChildActor->GetActorLocation(), FVector(100, 20, 0), "socket location");
	// The parent's 90 degrees and the socket's 90 add up. NormalizeAxis brings the angle into the
	// range from -180 to 180 before it is compared.
	EXPECT_NEAR(FRotator::NormalizeAxis(ChildActor->GetActorRotation().Yaw), 180.0, 1e-3);
	// Asking the component for the socket gives the same point as the child attached there.
	ExpectVector(Sockets->GetSocketLocation(FName(TEXT("Muzzle"))), FVector(100, 20, 0), "GetSocketLocation");
	// An unknown socket is the component's own transform.
	ExpectVector(Sockets->GetSocketLocation(FName(TEXT("Nope"))), FVector(100, 0, 0), "unknown socket");
	// Bounds follow the overridden CalcBounds.
	ExpectVector(Sockets->Bounds.Origin, FVector(100, 0, 0), "bounds origin");
	ExpectVector(Sockets->Bounds.BoxExtent, FVector(5, 5, 5), "bounds extent");
}

TEST_F(SceneComponentTest, DetachmentRulesApplyPerAxis)
{
	// Keeping the world transform under a parent of scale 2 turns the child's relative scale into
	// 0.5, the value that the detachment below carries over.
	ASSERT_TRUE(ChildActor->AttachToActor(ParentActor, FAttachmentTransformRules::KeepWorldTransform));
	USceneComponent* Root = ChildActor->GetRootComponent();
	// Location keeps its world value, scale keeps the relative one.
	ChildActor->DetachFromActor(FDetachmentTransformRules(EDetachmentRule::KeepWorld, EDetachmentRule::KeepWorld, EDetachmentRule::KeepRelative, false));
	EXPECT_EQ(Root->GetAttachParent(), nullptr);
	ExpectVector(ChildActor->GetActorLocation(), FVector(0, 50, 0), "kept world location");
	// The relative 0.5 becomes the world scale, so the child ends up half its former size while
	// its location stays. Each part follows its own rule.
	ExpectVector(ChildActor->GetActorScale3D(), FVector(0.5, 0.5, 0.5), "kept relative scale");

	ASSERT_TRUE(ChildActor->AttachToActor(ParentActor, FAttachmentTransformRules::KeepRelativeTransform));
	const FVector RelativeBefore = Root->GetRelativeLocation();
	// Guards the check that follows: the relative location is (0,50,0) while the world one is the
	// origin. Were they equal, keeping the relative or the world value would look the same.
	EXPECT_FALSE(ChildActor->GetActorLocation().Equals(RelativeBefore, 1e-3));
	ChildActor->DetachFromActor(FDetachmentTransformRules::KeepRelativeTransform);
	ExpectVector(ChildActor->GetActorLocation(), RelativeBefore, "relative becomes world");
	// Detaching also takes the child out of the parent's list; a link left there would let the
	// parent go on moving it.
	EXPECT_TRUE(ParentActor->GetRootComponent()->GetAttachChildren().IsEmpty());
}

TEST_F(SceneComponentTest, StaticComponentsRefuseMovesOnceRegistered)
{
	ASceneTestActor* Actor = Test.GetWorld()->SpawnActor<ASceneTestActor>(FVector(5, 0, 0), FRotator::ZeroRotator);
	USceneComponent* Root = Actor->GetRootComponent();
	// The root was registered by the spawn, so from here on it counts as a placed static component
	// and refuses to move.
	Root->SetMobility(EComponentMobility::Static);
	// SetActorLocation reports the refusal in its result. For the component setters below, it
	// shows in the unchanged location and scale.
	EXPECT_FALSE(Actor->SetActorLocation(FVector(50, 0, 0)));
	Root->SetWorldLocation(FVector(60, 0, 0));
	Root->SetRelativeScale3D(FVector(3, 3, 3));
	Actor->SetActorRotation(FRotator(0, 30, 0));
	ExpectVector(Actor->GetActorLocation(), FVector(5, 0, 0), "static stays");
	ExpectVector(Actor->GetActorScale3D(), FVector(1, 1, 1), "static keeps scale");

	// Before registration a static component may be placed.
	USceneComponent* Unregistered = NewObject<USceneComponent>(Actor, FName(TEXT("Placed")));
	Unregistered->SetMobility(EComponentMobility::Static);
	Unregistered->SetRelativeLocation(FVector(1, 2, 3));
	ExpectVector(Unregistered->GetRelativeLocation(), FVector(1, 2, 3), "set before registration");

	// Nothing but the mobility changes here, and the same move now succeeds, so the refusals came
	// from the static setting.
	Root->SetMobility(EComponentMobility::Movable);
	EXPECT_TRUE(Actor->SetActorLocation(FVector(50, 0, 0)));
	ExpectVector(Actor->GetActorLocation(), FVector(50, 0, 0), "movable moves");
}

TEST_F(SceneComponentTest, TransformEventsVisibilityAndAbsoluteParts)
{
	USceneComponent* Root = ChildActor->GetRootComponent();
	USceneComponent* Sub = AddScene(ChildActor, TEXT("Sub"));
	Sub->AttachToComponent(Root, FAttachmentTransformRules::KeepRelativeTransform);
	USceneComponent* Leaf = AddScene(ChildActor, TEXT("Leaf"));
	Leaf->AttachToComponent(Sub, FAttachmentTransformRules::KeepRelativeTransform);

	int32 Updates = 0;
	// Listens on Leaf, two levels below the component that is moved, so the count shows whether a
	// move reaches past the direct children.
	Leaf->TransformUpdated.AddLambda([&Updates](USceneComponent*, EUpdateTransformFlags, ETeleportType) { ++Updates; });
	ChildActor->SetActorLocation(FVector(0, 60, 0));
	// Exactly one: the leaf is told once per move, not once for each level above it.
	EXPECT_EQ(Updates, 1) << "a parent's move updates its descendants";
	ChildActor->SetActorLocation(FVector(0, 60, 0));
	EXPECT_EQ(Updates, 1) << "no change, no event";

	Root->SetVisibility(false, true);
	EXPECT_FALSE(Leaf->IsVisible());
	// Without propagation just the root's own flag comes back. Sub and Leaf keep the false that
	// the propagated call above gave them.
	Root->SetVisibility(true, false);
	EXPECT_TRUE(Root->IsVisible());
	EXPECT_FALSE(Sub->IsVisible()) << "no propagation asked";
	Sub->SetVisibility(true, true);
	// Hiding in game is a setting of its own. IsVisible takes both into account, so Leaf reads as
	// not visible although its visible flag, restored one line above, is still set.
	Sub->SetHiddenInGame(true, true);
	EXPECT_FALSE(Leaf->IsVisible());
	EXPECT_TRUE(Leaf->GetVisibleFlag());

	// An absolute location ignores the parent.
	Leaf->SetUsingAbsoluteLocation(true);
	// With an absolute location the parent's transform is left out, so the parent's move by 100
	// below must not show in Leaf's position.
	Leaf->SetWorldLocation(FVector(7, 7, 7));
	ChildActor->AddActorWorldOffset(FVector(100, 0, 0));
	ExpectVector(Leaf->GetComponentLocation(), FVector(7, 7, 7), "absolute location");

	TArray<USceneComponent*> Descendants;
	Root->GetChildrenComponents(true, Descendants);
	// True asks for all descendants: Sub and the Leaf below it. Direct children alone would give
	// one.
	EXPECT_EQ(Descendants.Num(), 2);
	EXPECT_EQ(Leaf->GetAttachmentRoot(), Root);
}

TEST_F(SceneComponentTest, CollectedComponentsLeaveTheirLivingParentsAndParentsCollectedWithTheirChildrenLetGoOfThemAll)
{
	USceneComponent* Root = ParentActor->GetRootComponent();
	USceneComponent* Arm = AddScene(ParentActor, TEXT("Arm"));
	ASSERT_TRUE(Arm->AttachToComponent(Root, FAttachmentTransformRules::KeepRelativeTransform));
	TArray<USceneComponent*> Fingers;
	// The names mark the attach order F0 to F3, which the checks on the list of children rely on.
	for (const TCHAR* Name : {TEXT("F0"), TEXT("F1"), TEXT("F2"), TEXT("F3")})
	{
		USceneComponent* Finger = AddScene(ParentActor, Name);
		ASSERT_TRUE(Finger->AttachToComponent(Arm, FAttachmentTransformRules::KeepRelativeTransform));
		Fingers.Add(Finger);
	}

	// One child collected alone: its parent lives on with the others in their order.
	Fingers[1]->MarkAsGarbage();
	// Marking alone frees nothing. The component can still be read here, and goes in the
	// collection that follows.
	EXPECT_FALSE(Fingers[1]->IsUnreachable()) << "nothing is unreachable outside a collection";
	CollectGarbage();
	// The gap left by F1 closes without reordering the rest. Fingers[1] points at freed memory
	// from now on and must not be used again.
	EXPECT_EQ(Arm->GetAttachChildren(), (TArray<USceneComponent*>{Fingers[0], Fingers[2], Fingers[3]}));

	// The parent collected with its children (before them or after): its own parent lets go of it.
	TArray<TWeakObjectPtr<USceneComponent>> Gone{Arm, Fingers[0], Fingers[2], Fingers[3]};
	for (const TWeakObjectPtr<USceneComponent>& Component : Gone)
	{
		// All four are marked before one collection, so parent and children go together and each
		// must cope with the other having gone first. They still resolve here because each is
		// marked just once.
		Component->MarkAsGarbage();
	}
	CollectGarbage();
	for (const TWeakObjectPtr<USceneComponent>& Component : Gone)
	{
		// True makes IsValid accept objects that are merely marked as garbage, so false here means
		// the component is really gone. A plain IsValid would be false from the marking alone.
		EXPECT_FALSE(Component.IsValid(true));
	}
	// Root lives on, so its list must no longer hold Arm; a stale entry would be a pointer to
	// freed memory.
	for (USceneComponent* Child : Root->GetAttachChildren())
	{
		EXPECT_NE(Child->GetFName(), FName(TEXT("Arm")));
	}
	// Runs a frame after the collections, so a reference to a collected component left in the
	// world's ticking has a chance to show up.
	Test.Tick();
}
