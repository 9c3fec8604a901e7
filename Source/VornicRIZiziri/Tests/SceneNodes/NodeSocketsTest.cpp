// Socket nodes on their owners, the names they register under, and snapping nodes by their sockets
// (open sockets of the listed component classes only).
#include "NodeTestWorld.h"

#include "Async/Async.h"
#include "Components/BoxComponent.h"
#include "Components/SceneComponent.h"
#include "Components/SphereComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/CollisionProfile.h"
#include "SceneNodes/Components/VornicStaticMeshComponent.h"
#include "Managers/VornicSnapManager.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicSocketNode.h"

using namespace VornicNodeTests;

TEST(SocketNames, TypePolarityAndAngleMakeTheSocketText)
{
	struct FCase
	{
		const TCHAR* Type;
		const TCHAR* Polarity;
		double Angle;
		const TCHAR* Text;
	};
	const FCase Cases[] = {
		{TEXT("Pin"), TEXT("+"), 90.0, TEXT("Pin+_RX90")},
		{TEXT(" Pin-A "), TEXT("-"), 45.7, TEXT("Pin~2DA-_RX45")},
		{TEXT(""), TEXT(""), 90.0, TEXT("Default_RX90")},
		{TEXT("a_b~c+d"), TEXT("+"), -30.9, TEXT("a~5Fb~7Ec~2Bd+_RX-30")},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(AVornicSocketNode::MakeSocketText(Case.Type, Case.Polarity, Case.Angle), FString(Case.Text));
	}
}

class NodeSockets : public FNodeTest
{
protected:
	// A socket below Owner at an engine-space offset, finalised (and so enabled).
	AVornicSocketNode* Socket(AVornicTransformNode* Owner, const TCHAR* Type, const TCHAR* Polarity, const FVector& Offset,
		const FRotator& Turn = FRotator::ZeroRotator)
	{
		AVornicSocketNode* Node = Spawn<AVornicSocketNode>(TEXT("Socket"));
		Node->SetSocketType(Type);
		Node->SetPolarity(Polarity);
		Node->SetParentNode(Owner, TEXT("KeepRelative"));
		Node->SetNodeTransform_Internal(FTransform(Turn, Offset), true, false);
		Node->FinalizeLoad();
		return Node;
	}
	// A movable node, a solid 20-unit box unless asked otherwise.
	AVornic3DObjectNode* Object(const TCHAR* Name, const FVector& Location, bool bSolid = true)
	{
		AVornic3DObjectNode* Node = Spawn<AVornic3DObjectNode>(Name);
		Node->SetNodeMobility(EComponentMobility::Movable);
		Node->SetNodeTransform_Internal(FTransform(Location), false, false);
		if (bSolid)
		{
			MakeSolidBox(Node);
		}
		return Node;
	}
	// Sockets face out of their parts: a wall's socket faces back towards the plug.
	static inline const FRotator Back = FRotator(0.0, 180.0, 0.0);
	UVornicSnapManager* Snap() const { return World->GameState->VornicSnapManagerInstance; }
};

// The node's mesh answers socket questions with its node's answers, in every space and for a name
// the node does not know; only a socket without a name is the component's own transform.
TEST_F(NodeSockets, ANodesMeshAnswersWithItsNodesSockets)
{
	AVornic3DObjectNode* Owner = Object(TEXT("Owner"), FVector(100, 0, 0), false);
	AVornicSocketNode* Pin = Socket(Owner, TEXT("Pin"), TEXT("+"), FVector(10, 0, 0));
	UVornicStaticMeshComponent* Mesh = Owner->GetStaticMeshComponent();
	Mesh->SetRelativeLocation(FVector(0, 0, 50));
	EXPECT_TRUE(Mesh->HasAnySockets());
	EXPECT_TRUE(Mesh->DoesSocketExist(Pin->GetSocketName()));
	for (const FName Name : {Pin->GetSocketName(), FName(TEXT("Nothing"))})
	{
		for (const ERelativeTransformSpace Space : {RTS_World, RTS_Actor, RTS_Component})
		{
			EXPECT_TRUE(Mesh->GetSocketTransform(Name, Space).Equals(Owner->GetSocketTransform(Name, Space), 1e-9))
				<< TCHAR_TO_UTF8(*Name.ToString()) << " in space " << int32(Space);
		}
	}
	EXPECT_TRUE(Mesh->GetSocketTransform(NAME_None, RTS_World).Equals(Mesh->GetComponentTransform()));
}

TEST_F(NodeSockets, SocketsRegisterOnTheirOwnerAndTheSnapManagerOnce)
{
	AVornicTransformNode* Owner = Spawn(TEXT("Owner"));
	AVornicTransformNode* Child = Spawn(TEXT("Child"), Owner);
	AVornicTransformNode* Grandchild = Spawn(TEXT("Grandchild"), Child);
	AVornicSocketNode* Pin = Socket(Owner, TEXT("Pin"), TEXT("+"), FVector(10, 0, 0));
	EXPECT_TRUE(Pin->GetSocketName().ToString().StartsWith(TEXT("Pin+_RX90_")));
	EXPECT_EQ(Owner->GetSocketNodeByName(Pin->GetSocketName()), Pin);
	EXPECT_EQ(Snap()->GetRegisteredSockets(), TArray<AVornicSocketNode*>({Pin}));
	// Sockets are seen one level down; the owner is found from further down.
	EXPECT_TRUE(Child->HasAnySocketsRecursive());
	EXPECT_FALSE(Grandchild->HasAnySocketsRecursive());
	EXPECT_EQ(Grandchild->GetSocketsParent(), Owner);
	EXPECT_TRUE(Grandchild->DoesSocketExist(Pin->GetSocketName()));
	// In the owner's own space the socket sits where the socket node was placed.
	EXPECT_TRUE(Owner->GetSocketTransform(Pin->GetSocketName(), RTS_Actor).GetLocation().Equals(FVector(10, 0, 0), 1e-9));
	EXPECT_TRUE(Owner->GetSocketTransform(TEXT("Nothing"), RTS_World).Equals(FTransform::Identity));

	Pin->SetSocketEnabled(false);
	Pin->SetSocketEnabled(false);
	EXPECT_EQ(Owner->GetSocketNodeByName(Pin->GetSocketName()), nullptr);
	EXPECT_TRUE(Snap()->GetRegisteredSockets().IsEmpty());
	Pin->SetSocketEnabled(true);
	Pin->SetSocketEnabled(true);
	EXPECT_EQ(Snap()->GetRegisteredSockets().Num(), 1);
	// A socket that ends play leaves its owner.
	Pin->Destroy();
	EXPECT_EQ(Owner->GetNumSockets(), 0);
}

TEST_F(NodeSockets, NodesSnapOntoAMatchingSocketInReach)
{
	AVornic3DObjectNode* Plug = Object(TEXT("Plug"), FVector::ZeroVector);
	AVornicSocketNode* Male = Socket(Plug, TEXT("Jack"), TEXT("+"), FVector(10, 0, 0));
	bool bCan = true;
	FString Other;
	FTransform Where;
	// Nothing in reach: the node's own key and place.
	Plug->CanSnap(bCan, Other, Where);
	EXPECT_FALSE(bCan);
	EXPECT_EQ(Other, Plug->Save());
	EXPECT_TRUE(Where.Equals(Plug->GetNodeGlobalTransform()));

	AVornic3DObjectNode* Wall = Object(TEXT("Wall"), FVector(25, 0, 0));
	AVornicSocketNode* Female = Socket(Wall, TEXT("Jack"), TEXT("-"), FVector::ZeroVector, Back);
	// A socket of the same polarity does not pair.
	AVornic3DObjectNode* Decoy = Object(TEXT("Decoy"), FVector(12, 0, 0));
	Socket(Decoy, TEXT("Jack"), TEXT("+"), FVector::ZeroVector);
	Plug->CanSnap(bCan, Other, Where);
	EXPECT_TRUE(bCan);
	EXPECT_EQ(Other, Wall->Save());
	EXPECT_TRUE(Plug->GetBaseComponent()->GetComponentLocation().Equals(FVector::ZeroVector));

	TArray<TPair<AVornicSocketNode*, AVornicSocketNode*>> Snaps;
	Plug->OnNodeSnapped.AddLambda([&](AVornicTransformNode*, AVornicSocketNode* Source, AVornicSocketNode* Target) { Snaps.Add({Source, Target}); });
	Plug->Snap();
	EXPECT_TRUE(Plug->GetBaseComponent()->GetComponentLocation().Equals(FVector(15, 0, 0), 1e-6));
	ASSERT_EQ(Snaps.Num(), 1);
	EXPECT_EQ(Snaps[0].Key, Male);
	EXPECT_EQ(Snaps[0].Value, Female);
}

TEST_F(NodeSockets, ASnappedPartKeepsItsOwnScaleWhateverTheTargetSocketsScale)
{
	AVornic3DObjectNode* Plug = Object(TEXT("Plug"), FVector::ZeroVector);
	Socket(Plug, TEXT("Jack"), TEXT("+"), FVector(10, 0, 0));
	// The wall, and with it its socket, is twice the plug's size.
	AVornic3DObjectNode* Wall = Object(TEXT("Wall"), FVector(25, 0, 0));
	Socket(Wall, TEXT("Jack"), TEXT("-"), FVector::ZeroVector, Back);
	Wall->SetNodeTransform_Internal(FTransform(FQuat::Identity, FVector(25, 0, 0), FVector(2.0)), false, false);
	Plug->Snap();
	EXPECT_GT(Plug->GetBaseComponent()->GetComponentLocation().X, 1.0) << "the plug snapped";
	EXPECT_TRUE(Plug->GetBaseComponent()->GetComponentScale().Equals(FVector::OneVector, 1e-9))
		<< TCHAR_TO_UTF8(*Plug->GetBaseComponent()->GetComponentScale().ToString());
}

TEST_F(NodeSockets, AnAnimatedSnapGlidesAndAnnouncesItselfOnceAtTheEnd)
{
	AVornic3DObjectNode* Plug = Object(TEXT("Plug"), FVector::ZeroVector);
	Socket(Plug, TEXT("Jack"), TEXT("+"), FVector(10, 0, 0));
	AVornic3DObjectNode* Wall = Object(TEXT("Wall"), FVector(25, 0, 0));
	AVornicSocketNode* Female = Socket(Wall, TEXT("Jack"), TEXT("-"), FVector::ZeroVector, Back);
	int32 Snaps = 0;
	Plug->OnNodeSnapped.AddLambda([&](AVornicTransformNode*, AVornicSocketNode*, AVornicSocketNode*) { ++Snaps; });
	Plug->AnimatedSnap(1.0f);
	ASSERT_TRUE(Snap()->GetReservationEnd(Female, Plug).IsSet());
	World->TickFor(0.5f);
	EXPECT_EQ(Snaps, 0);
	EXPECT_GT(Plug->GetBaseComponent()->GetComponentLocation().X, 1.0);
	World->TickFor(0.6f);
	EXPECT_EQ(Snaps, 1);
	EXPECT_TRUE(Plug->GetBaseComponent()->GetComponentLocation().Equals(FVector(15, 0, 0), 1e-6));
	World->TickFor(1.0f);
	EXPECT_EQ(Snaps, 1);
}

// The socket itself glides on the straight line to the target socket while the node turns about it,
// and ends on it facing it.
TEST_F(NodeSockets, AnAnimatedSnapGlidesTheSocketOntoTheTargetSocket)
{
	AVornic3DObjectNode* Plug = Object(TEXT("Plug"), FVector::ZeroVector);
	Plug->SetNodeTransform_Internal(FTransform(FRotator(0.0, 40.0, 0.0)), false, false);
	AVornicSocketNode* Male = Socket(Plug, TEXT("Jack"), TEXT("+"), FVector(10, 0, 0));
	AVornic3DObjectNode* Wall = Object(TEXT("Wall"), FVector(25, 0, 0));
	AVornicSocketNode* Female = Socket(Wall, TEXT("Jack"), TEXT("-"), FVector::ZeroVector, Back);
	const FVector Start = Male->GetRootComponent()->GetComponentLocation();
	const FVector End = Female->GetRootComponent()->GetComponentLocation();
	Plug->AnimatedSnap(1.0f);
	for (int32 Step = 0; Step < 3; ++Step)
	{
		World->TickFor(0.25f);
		const FVector At = Male->GetRootComponent()->GetComponentLocation();
		const FVector Along = (End - Start).GetSafeNormal();
		const double Travelled = FVector::DotProduct(At - Start, Along);
		EXPECT_NEAR(FVector::Dist(At, Start + Along * Travelled), 0.0, 1e-3) << Step;
		EXPECT_GT(Travelled, 0.0) << Step;
		EXPECT_LT(Travelled, FVector::Dist(Start, End)) << Step;
	}
	World->TickFor(0.5f);
	EXPECT_TRUE(Male->GetRootComponent()->GetComponentLocation().Equals(End, 1e-4));
	EXPECT_TRUE(Plug->GetBaseComponent()->GetComponentLocation().Equals(FVector(15, 0, 0), 1e-4));
	EXPECT_NEAR(FRotator::NormalizeAxis(Plug->GetBaseComponent()->GetComponentRotation().Yaw), 0.0, 1e-3);
}

TEST_F(NodeSockets, ASocketWithAPartSeatedOnItOrGlidingIntoItIsTaken)
{
	AVornic3DObjectNode* Plug = Object(TEXT("Plug"), FVector::ZeroVector);
	Socket(Plug, TEXT("Jack"), TEXT("+"), FVector(10, 0, 0));
	AVornic3DObjectNode* Wall = Object(TEXT("Wall"), FVector(25, 0, 0));
	AVornicSocketNode* Female = Socket(Wall, TEXT("Jack"), TEXT("-"), FVector::ZeroVector, Back);
	// Another plug sits on the wall's socket, facing it (a part without a body of its own, so that
	// only the seat closes the socket).
	AVornic3DObjectNode* Seated = Object(TEXT("Seated"), FVector(35, 0, 0), false);
	Socket(Seated, TEXT("Jack"), TEXT("+"), FVector(-10, 0, 0));
	bool bCan = true;
	FString Other;
	FTransform Where;
	Plug->CanSnap(bCan, Other, Where);
	EXPECT_FALSE(bCan);
	// A hidden part takes nothing.
	Seated->SetVisibility(false, true);
	Plug->CanSnap(bCan, Other, Where);
	EXPECT_TRUE(bCan);

	// A glide takes the socket for everybody but the gliding actor.
	TArray<FSnapSocket> Sockets;
	for (UActorComponent* Component : Wall->GetComponents())
	{
		UMSSRBPLibrary::GetAllSockets(Sockets, Component);
	}
	ASSERT_EQ(Sockets.Num(), 1);
	ASSERT_EQ(UVornicSnapManager::ResolveSocketNodeFromInternalSnapSocket(Sockets[0]), Female);
	Snap()->ReserveSocket(Female, Seated, 1.0f);
	EXPECT_TRUE(Snap()->IsSocketTaken(Sockets[0], {}));
	EXPECT_TRUE(Snap()->IsSocketTaken(Sockets[0], {Plug}));
	EXPECT_FALSE(Snap()->IsSocketTaken(Sockets[0], {Seated}));
	Plug->CanSnap(bCan, Other, Where);
	EXPECT_FALSE(bCan);
}

TEST_F(NodeSockets, ASeatedPartTakesASocketOnlyWithinOneUnitFacingItAndWhileEnabled)
{
	AVornic3DObjectNode* Wall = Object(TEXT("Wall"), FVector(25, 0, 0));
	Socket(Wall, TEXT("Jack"), TEXT("-"), FVector::ZeroVector, Back);
	TArray<FSnapSocket> Sockets;
	for (UActorComponent* Component : Wall->GetComponents())
	{
		UMSSRBPLibrary::GetAllSockets(Sockets, Component);
	}
	ASSERT_EQ(Sockets.Num(), 1);

	// Per seated part: its sideways offset from the wall's socket, its socket's turn away from
	// facing the wall's (75 degrees allowed), whether its socket is enabled, and the answer.
	struct FCase
	{
		double Offset;
		double Yaw;
		bool bEnabled;
		bool bTaken;
	};
	for (const FCase Case : {FCase{0.0, 0.0, true, true}, FCase{1.0, 0.0, true, true}, FCase{1.0001, 0.0, true, false},
			 FCase{0.0, 70.0, true, true}, FCase{0.0, 80.0, true, false}, FCase{0.0, 0.0, false, false}})
	{
		AVornic3DObjectNode* Seated = Object(TEXT("Seated"), FVector(35, Case.Offset, 0), false);
		AVornicSocketNode* Plug = Socket(Seated, TEXT("Jack"), TEXT("+"), FVector(-10, 0, 0), FRotator(0.0, Case.Yaw, 0.0));
		Plug->SetSocketEnabled(Case.bEnabled);
		EXPECT_EQ(Snap()->IsSocketTaken(Sockets[0], {}), Case.bTaken) << Case.Offset << " " << Case.Yaw << " " << Case.bEnabled;
		Plug->Destroy();
		Seated->Destroy();
		World->Tick();
	}
}

TEST_F(NodeSockets, OnlyOpenSocketsOfTheListedComponentClassesPair)
{
	AVornic3DObjectNode* Plug = Object(TEXT("Plug"), FVector::ZeroVector);
	Socket(Plug, TEXT("Jack"), TEXT("+"), FVector(10, 0, 0));
	AVornic3DObjectNode* Wall = Object(TEXT("Wall"), FVector(25, 0, 0));
	Socket(Wall, TEXT("Jack"), TEXT("-"), FVector::ZeroVector, Back);
	bool bCan = false;
	FString Other;
	FTransform Where;
	Plug->CanSnap(bCan, Other, Where);
	ASSERT_TRUE(bCan);

	// A solid box of another actor in the 50 cm sphere behind the wall's socket (beyond the wall)
	// closes it; the same space taken by a component of an unlisted class does not.
	AActor* Crate = World->GetWorld()->SpawnActor<AActor>();
	UBoxComponent* Box = NewObject<UBoxComponent>(Crate);
	Box->SetBoxExtent(FVector(5, 5, 5));
	Box->SetCollisionProfileName(UCollisionProfile::BlockAll_ProfileName);
	Crate->SetRootComponent(Box);
	Box->RegisterComponent();
	Crate->SetActorLocation(FVector(110, 0, 0));
	Plug->CanSnap(bCan, Other, Where);
	EXPECT_FALSE(bCan);
	// Outside the sphere it is harmless; with open-only snapping off it does not count.
	Crate->SetActorLocation(FVector(140, 0, 0));
	Plug->CanSnap(bCan, Other, Where);
	EXPECT_TRUE(bCan);
	Crate->SetActorLocation(FVector(110, 0, 0));
	Snap()->SetObstructionDistance(0.0);
	Plug->CanSnap(bCan, Other, Where);
	EXPECT_TRUE(bCan);
	Snap()->SetObstructionDistance(0.5);
	AActor* Ball = World->GetWorld()->SpawnActor<AActor>();
	USphereComponent* Sphere = NewObject<USphereComponent>(Ball);
	Sphere->SetSphereRadius(5.0f);
	Sphere->SetCollisionProfileName(UCollisionProfile::BlockAll_ProfileName);
	Ball->SetRootComponent(Sphere);
	Sphere->RegisterComponent();
	Ball->SetActorLocation(FVector(110, 0, 0));
	Crate->Destroy();
	Plug->CanSnap(bCan, Other, Where);
	EXPECT_TRUE(bCan);

	// The lists name exact classes: the engine's static mesh component alone leaves out the
	// nodes' own mesh components, so nothing pairs.
	FSnapSettings Settings = Snap()->GetSnapSettings();
	Settings.SourceComponentClasses = {UStaticMeshComponent::StaticClass()};
	FSnapResult Result;
	EXPECT_FALSE(UMSSRBPLibrary::SnapActor(Plug, Settings, true, Where, Result));
	Settings = Snap()->GetSnapSettings();
	Settings.TargetComponentClasses = {UStaticMeshComponent::StaticClass()};
	EXPECT_FALSE(UMSSRBPLibrary::SnapActor(Plug, Settings, true, Where, Result));
	EXPECT_TRUE(UMSSRBPLibrary::SnapActor(Plug, Snap()->GetSnapSettings(), true, Where, Result));
}

// The asynchronous snap search asks the taken-socket test on a worker while the document's settings
// are applied on the game thread: the test reads the angle it needs under the manager's lock (the
// thread sanitizer sees a read outside it).
TEST_F(NodeSockets, ATakenSocketIsToldOnAWorkerWhileTheSettingsChange)
{
	AVornic3DObjectNode* Wall = Object(TEXT("Wall"), FVector(25, 0, 0));
	Socket(Wall, TEXT("Jack"), TEXT("-"), FVector::ZeroVector, Back);
	AVornic3DObjectNode* Seated = Object(TEXT("Seated"), FVector(35, 0, 0), false);
	Socket(Seated, TEXT("Jack"), TEXT("+"), FVector(-10, 0, 0));
	TArray<FSnapSocket> Sockets;
	for (UActorComponent* Component : Wall->GetComponents())
	{
		UMSSRBPLibrary::GetAllSockets(Sockets, Component);
	}
	ASSERT_EQ(Sockets.Num(), 1);
	const FSnapSettings Settings = Snap()->GetSnapSettings();
	constexpr int32 Rounds = 2000;
	auto Answers = Async(EAsyncExecution::ThreadPool, [&Settings, &Sockets] {
		int32 Taken = 0;
		for (int32 Round = 0; Round < Rounds; ++Round)
		{
			Taken += Settings.IsSocketTakenFunc(Sockets[0], {}) ? 1 : 0;
		}
		return Taken;
	});
	// A part facing the socket head-on blocks it at either angle.
	for (int32 Round = 0; Round < Rounds; ++Round)
	{
		Snap()->SetMaxAngle(Round % 2 == 0 ? 60.0 : 75.0);
	}
	EXPECT_EQ(Answers.Get(), Rounds);
}

TEST_F(NodeSockets, TheDocumentsSnappingSettingsAreMetresAndDegrees)
{
	FSnapSettings Settings = Snap()->GetSnapSettings();
	EXPECT_EQ(Settings.SearchDist, 200.0);
	EXPECT_EQ(Settings.MaxAngle, 75.0);
	EXPECT_TRUE(Settings.bSnapOpenOnly);
	EXPECT_EQ(Settings.OpenCheckRadius, 50.0);
	EXPECT_TRUE(bool(Settings.IsSocketTakenFunc));
	EXPECT_EQ(Settings.SourceComponentClasses, (TArray<TSoftClassPtr<UPrimitiveComponent>>{UVornicStaticMeshComponent::StaticClass(), UBoxComponent::StaticClass()}));
	EXPECT_EQ(Settings.TargetComponentClasses, Settings.SourceComponentClasses);
	EXPECT_EQ(Settings.DefaultScaleSnap, FVector::ZeroVector);
	Snap()->SetSearchDistance(1.5);
	Snap()->SetMaxAngle(30.0);
	Snap()->SetObstructionDistance(0.00005);
	Settings = Snap()->GetSnapSettings();
	EXPECT_EQ(Settings.SearchDist, 150.0);
	EXPECT_EQ(Settings.MaxAngle, 30.0);
	EXPECT_FALSE(Settings.bSnapOpenOnly);
	EXPECT_NEAR(Settings.OpenCheckRadius, 0.005, 1e-6);
}
