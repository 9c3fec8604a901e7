// A disassembly in a standalone viewer: only the parts that may move now can be grabbed, taking a
// part off unlocks the following steps and locks the previous one, putting it back reverses that, a
// part let go still touching its assembly goes back to its place, steps that name no earlier step or
// no node are handled without failing, and in a room nothing is set up.
#include "../Play/GeometryFixture.h"
#include "../SceneNodes/NodeRoomFixture.h"
#include "../SceneNodes/NodeTestWorld.h"

#include "Actions/VornicActionDisassemblyComponent.h"
#include "Actions/VornicActionGrabComponent.h"
#include "Characters/VornicDesktopCharacter.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "Tests/GameThreadPump.h"

using namespace VornicNodeTests;

class Disassembly : public FNodeTest
{
protected:
	void SetUp() override
	{
		FNodeTest::SetUp();
		ASSERT_FALSE(HasFatalFailure());
		Assembly = Spawn(TEXT("Engine"));
		for (const TCHAR* Name : {TEXT("A"), TEXT("B"), TEXT("C"), TEXT("D")})
		{
			Parts.Add(Spawn(Name, Assembly));
		}
	}

	// A process of steps given as (part index, index of the step before, or -1); -2 names the step
	// itself as its previous one, and a part index of -1 names a node that does not exist.
	AVornicActionDisassemblyComponent* Process(const TArray<TPair<int32, int32>>& Order) { return Process(Order, Parts); }
	AVornicActionDisassemblyComponent* Process(const TArray<TPair<int32, int32>>& Order, const TArray<AVornicTransformNode*>& Nodes)
	{
		TArray<FVornicGUID> Keys;
		for (int32 I = 0; I < Order.Num(); ++I)
		{
			Keys.Add(FVornicGUID::Generate(UVornicData::MainPackageID));
		}
		FActorSpawnParameters Params;
		Params.bDeferConstruction = true;
		auto* Actor = World->GetWorld()->SpawnActor<AVornicActionDisassemblyComponent>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
		for (int32 I = 0; I < Order.Num(); ++I)
		{
			const int32 Part = Order[I].Key;
			const int32 Before = Order[I].Value;
			const FVornicGUID Node = Part >= 0 ? Nodes[Part]->GetEntityGuid() : FVornicGUID::Generate(UVornicData::MainPackageID);
			const FVornicGUID Previous = Before >= 0 ? Keys[Before] : (Before == -2 ? Keys[I] : FVornicGUID());
			Actor->AddStep(FStepRepresentation{Keys[I], Node, Previous});
		}
		Actor->FinishSpawning(FTransform::Identity);
		StepKeys = Keys;
		return Actor;
	}

	UVornicActionGrabComponent* GrabOf(int32 Part) const { return GrabOf(Parts[Part]); }
	static UVornicActionGrabComponent* GrabOf(const AVornicTransformNode* Part)
	{
		return Cast<UVornicActionGrabComponent>(Part->GetInteractionComponent(TriggerChannel::Channel0));
	}

	// Which parts can be grabbed, with their idle highlight (0 when locked).
	TArray<int32> Highlights() const
	{
		TArray<int32> Out;
		for (int32 Part = 0; Part < Parts.Num(); ++Part)
		{
			Out.Add(GrabOf(Part) ? GrabOf(Part)->GetHighlightMode() : 0);
		}
		return Out;
	}

	// A part with a 20 cm box mesh at a place relative to its parent, recorded as its document place.
	AVornic3DObjectNode* BoxPart(const TCHAR* Name, AVornicTransformNode* Parent, const FVector& At)
	{
		AVornic3DObjectNode* Node = Spawn<AVornic3DObjectNode>(Name, Parent);
		Node->SetNodeMobility(EComponentMobility::Movable);
		Node->SetActorLocation(Parent->GetActorLocation() + At);
		Node->SetInitialLocalTransform_Internal(FTransform(At));
		Node->SetGeometryWithoutUpdate(0, MakeBoxGeometry(FVector(-10), FVector(10)));
		bool bBuilt = false;
		Node->UpdateVornicMeshAsync(FSimpleDelegate::CreateLambda([&bBuilt] { bBuilt = true; }));
		EXPECT_TRUE(VornicTests::PumpUntil([&] {
			World->Tick();
			return bBuilt;
		}, 120.0));
		Node->Setup3DNodeCollision();
		return Node;
	}

	AVornicTransformNode* Assembly = nullptr;
	TArray<AVornicTransformNode*> Parts;
	TArray<FVornicGUID> StepKeys;
};

TEST_F(Disassembly, PartsComeOffInOrderAndGoBackInReverse)
{
	// A first, B and C after A; D is no step.
	AVornicActionDisassemblyComponent* Process3 = Process({{0, -1}, {1, 0}, {2, 0}});
	EXPECT_EQ(Highlights(), (TArray<int32>{3, 0, 0, 0}));
	EXPECT_EQ(Parts[0]->GetNodeHighlight(), 3);
	ASSERT_NE(GrabOf(0), nullptr);
	EXPECT_EQ(GrabOf(0)->DisassemblyActor, Process3);
	EXPECT_EQ(Process3->GetAttachParent(Parts[0]), Assembly);

	// Holding A lights the assembly; letting go away from it takes A off: B and C may follow.
	Assembly->SetNodeHighlight(1, true, false);
	Process3->OnDetachableStartGrab(GrabOf(0));
	EXPECT_EQ(Assembly->GetNodeHighlight(), 6);
	Process3->OnDetachableEndGrab(GrabOf(0));
	EXPECT_EQ(Assembly->GetNodeHighlight(), 1);
	EXPECT_EQ(Highlights(), (TArray<int32>{2, 3, 3, 0}));

	// Taking B off locks A; putting B back makes A attachable again while C is on.
	Process3->OnDetachableEndGrab(GrabOf(1));
	EXPECT_EQ(Highlights(), (TArray<int32>{0, 2, 3, 0}));
	Process3->AttachStep(Process3->FindStep(StepKeys[1]));
	EXPECT_EQ(Highlights(), (TArray<int32>{2, 3, 3, 0}));

	// With C off, putting B back leaves A locked.
	Process3->OnDetachableEndGrab(GrabOf(1));
	Process3->OnDetachableEndGrab(GrabOf(2));
	Process3->AttachStep(Process3->FindStep(StepKeys[1]));
	EXPECT_EQ(Highlights(), (TArray<int32>{0, 3, 2, 0}));
	Process3->AttachStep(Process3->FindStep(StepKeys[2]));
	EXPECT_EQ(Highlights(), (TArray<int32>{2, 3, 3, 0}));
	// Putting A back locks the steps after it.
	Process3->AttachStep(Process3->FindStep(StepKeys[0]));
	EXPECT_EQ(Highlights(), (TArray<int32>{3, 0, 0, 0}));
}

TEST_F(Disassembly, StepsNamingThemselvesOrNoNodeDoNotFail)
{
	// D names itself as its previous step, so it is a first step; the missing node is skipped.
	AVornicActionDisassemblyComponent* Odd = Process({{3, -2}, {-1, -1}, {1, 0}});
	EXPECT_EQ(Highlights(), (TArray<int32>{0, 0, 0, 3}));
	// A start or end of a grab on a node outside the process changes nothing.
	Odd->OnDetachableStartGrab(nullptr);
	Odd->OnAttachableEndGrab(nullptr);
	Odd->DettachStep(nullptr);
	Odd->AttachStep(nullptr);
	EXPECT_EQ(Highlights(), (TArray<int32>{0, 0, 0, 3}));
}

TEST_F(Disassembly, APartLetGoTouchingItsAssemblyGoesBackAndOneDroppedAwayStaysOff)
{
	// A housing of two boxes with a lid on top; the lid comes off first, then the bolt under it.
	AVornicTransformNode* Housing = Spawn(TEXT("Housing"));
	BoxPart(TEXT("Base"), Housing, FVector(0, 0, 0));
	BoxPart(TEXT("Side"), Housing, FVector(20, 0, 0));
	// The lid sits in a group node of its own, which is passed over for the assembly.
	AVornicTransformNode* Wrapper = Spawn(TEXT("Wrapper"), Housing);
	AVornic3DObjectNode* Lid = BoxPart(TEXT("Lid"), Wrapper, FVector(0, 0, 20));
	AVornic3DObjectNode* Bolt = BoxPart(TEXT("Bolt"), Housing, FVector(-20, 0, 0));
	AVornicActionDisassemblyComponent* Steps = Process({{0, -1}, {1, 0}}, {Lid, Bolt});
	ASSERT_EQ(Steps->GetAttachParent(Lid), Housing);
	const FVector LidAt = Lid->GetActorLocation();
	auto* Hand = World->GetWorld()->SpawnActor<AVornicDesktopCharacter>();
	ASSERT_NE(Hand, nullptr);
	auto Carry = [&](AVornicTransformNode* Part, const FVector& To) {
		auto* Grab = Cast<UVornicActionGrabComponent>(Part->GetInteractionComponent(TriggerChannel::Channel0));
		ASSERT_NE(Grab, nullptr);
		FInteractionPropagationParamaters Params;
		Params.Character = Hand;
		Params.InteractionID = 0;
		Params.GrabComponent = Hand->GrabComponent;
		Params.Node = Part;
		Hand->GrabComponent->SetWorldLocation(Part->GetActorLocation());
		Grab->PropagateBeginInteraction(Params, TriggerChannel::Channel0);
		EXPECT_EQ(Housing->GetNodeHighlight(), AVornicActionDisassemblyComponent::AssemblyHeldHighlight);
		Hand->GrabComponent->SetWorldLocation(To);
		Grab->PropagateEndInteraction(Params, TriggerChannel::Channel0);
		EXPECT_NE(Housing->GetNodeHighlight(), AVornicActionDisassemblyComponent::AssemblyHeldHighlight);
	};

	// Let go a little off its place but still touching the housing: back where it belongs, still on.
	Carry(Lid, LidAt + FVector(3, 4, -2));
	EXPECT_TRUE(Lid->GetActorLocation().Equals(LidAt, 1e-6));
	EXPECT_EQ(GrabOf(Lid)->GetHighlightMode(), AVornicActionDisassemblyComponent::DetachableHighlight);
	EXPECT_EQ(GrabOf(Bolt), nullptr);

	// Dropped away from it: taken off where it was dropped; the bolt may follow.
	const FVector Away = LidAt + FVector(0, 300, 0);
	Carry(Lid, Away);
	EXPECT_TRUE(Lid->GetActorLocation().Equals(Away, 1e-6));
	EXPECT_EQ(GrabOf(Lid)->GetHighlightMode(), AVornicActionDisassemblyComponent::AttachableHighlight);
	ASSERT_NE(GrabOf(Bolt), nullptr);
	// Dropped away again it stays off; brought back to the housing it goes on and locks the bolt.
	Carry(Lid, Away + FVector(0, 100, 0));
	EXPECT_EQ(GrabOf(Lid)->GetHighlightMode(), AVornicActionDisassemblyComponent::AttachableHighlight);
	Carry(Lid, LidAt + FVector(0, 5, -1));
	EXPECT_TRUE(Lid->GetActorLocation().Equals(LidAt, 1e-6));
	EXPECT_EQ(GrabOf(Lid)->GetHighlightMode(), AVornicActionDisassemblyComponent::DetachableHighlight);
	EXPECT_EQ(GrabOf(Bolt), nullptr);
}

namespace
{
	class DisassemblyRoom : public FNodeRoomTest
	{
	};
}

TEST_F(DisassemblyRoom, InARoomNothingIsSetUp)
{
	OpenRoom(1);
	ASSERT_FALSE(HasFatalFailure());
	AVornicTransformNode* Part = HostNode(TEXT("Part"));
	FActorSpawnParameters Params;
	Params.bDeferConstruction = true;
	auto* Steps = Host->SpawnActor<AVornicActionDisassemblyComponent>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
	ASSERT_NE(Steps, nullptr);
	const FVornicGUID Key = FVornicGUID::Generate(UVornicData::MainPackageID);
	Steps->AddStep(FStepRepresentation{Key, Part->GetEntityGuid(), FVornicGUID()});
	Steps->FinishSpawning(FTransform::Identity);
	EXPECT_EQ(Part->GetInteractionComponent(TriggerChannel::Channel0), nullptr);
	EXPECT_EQ(Steps->FindStep(Key)->StepNode.Get(), nullptr);
}
