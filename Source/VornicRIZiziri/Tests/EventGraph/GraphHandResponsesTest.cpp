// Attach-to-hand responses: the machine of a targeted user fastens the nodes to that user's hand
// socket, at once under hand tracking or when tracking comes on; other machines only say whether
// anyone was targeted. Hand-point masks name their marker sockets.
#include "GraphTestWorld.h"

#include "Characters/VornicController.h"
#include "Characters/VornicHandComponentReplica.h"
#include "Characters/VornicVRCharacter.h"
#include "Components/SceneComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "EventsSystems/Dynamic/VornicDynamicResponses.h"
#include "GameFramework/Pawn.h"

using namespace VornicGraphTests;

TEST(EventGraphHands, MasksNameTheSocketOfTheirLowestPoint)
{
	const struct
	{
		uint64 Mask;
		const TCHAR* Socket;
	} Cases[] = {
		{0, TEXT("")},
		{1, TEXT("l_ring_palm_collider_base1_marker")},
		{1ull << 3, TEXT("l_thumb_finger_tip_marker")},
		{1ull << 15, TEXT("l_pinky_finger_tip_marker")},
		{1ull << 16, TEXT("r_ring_palm_collider_base1_marker")},
		{(1ull << 17) | (1ull << 22), TEXT("r_thumb_mcp_fe_axis_marker")},
		{1ull | (1ull << 17), TEXT("l_ring_palm_collider_base1_marker")},
		{1ull << 40, TEXT("r_pinky_finger_tip_marker")},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(UVornicHandComponentReplica::GetBoneSocketName(Case.Mask), FString(Case.Socket)) << Case.Mask;
	}
}

namespace
{
	class EventGraphHandAttach : public testing::Test
	{
	protected:
		void SetUp() override
		{
			Graph = std::make_unique<FGraphWorld>();
			User = Graph->World.LocalController;
			ASSERT_NE(User, nullptr);
			UWorld* World = Graph->World.GetWorld();
			Character = World->SpawnActor<AVornicVRCharacter>();
			ASSERT_NE(Character, nullptr);
			User->Possess(Character);
			for (AVornicVRActor** Hand : {&Character->LeftHandController, &Character->RightHandController})
			{
				*Hand = World->SpawnActor<AVornicVRActor>();
				(*Hand)->HandComponentReplica = NewObject<UVornicHandComponentReplica>(*Hand);
				(*Hand)->HandComponentReplica->RegisterComponent();
			}
			Graph->World.MakeMainDocument();
			UVornicPackage* Package = Graph->World.GameState->GetVornicData()->GetPackage(UVornicData::MainPackageID);
			ASSERT_NE(Package, nullptr);
			Box = World->SpawnActor<AVornicTransformNode>();
			Box->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Package->AddEntity(FVornicEntityRef(Box));
			Start = Graph->Event();
			Attach = Graph->Node<UVornicDynamicResponseAttachToHand>(EDynamicNodeKind::Response,
				{{EType::eExecution}, {EType::eUserReference}, {EType::eHand}, {EType::eSceneNode}},
				{{EType::eExecution}, {EType::eUserReference}, {EType::eHand}, {EType::eSceneNode}, {EType::eBoolean}});
			Graph->Connect(Start, 0, Attach, 0);
			Graph->SetUp();
			Runs = std::make_unique<FFirings>(Attach, 0);
		}

		// One run with these inputs; the result it continued with.
		std::string Run(const TCHAR* Users, uint64 Mask)
		{
			Attach->InputPorts[1]->Data = MakeDynamicData<FUserReferenceData>(FString(Users));
			Attach->InputPorts[2]->Data = MakeDynamicData<FHandData>(int64(Mask));
			Attach->InputPorts[3]->Data = MakeDynamicData<FSceneNodeData>(Box->GetEntityGuid());
			const int32 Before = Runs->Num();
			Start->TriggerWithValues({});
			if (Runs->Num() != Before + 1)
			{
				return "no run";
			}
			const TArray<FVornicDynamicDataPtr> Out = Runs->Contexts.Last()->NodeData.FindRef(Attach->NodeGUID);
			return Out.IsEmpty() ? "nothing" : Describe(Out.Last());
		}

		const USceneComponent* Holder() const { return Box->GetRootComponent()->GetAttachParent(); }
		FName HeldAt() const { return Box->GetRootComponent()->GetAttachSocketName(); }

		std::unique_ptr<FGraphWorld> Graph;
		std::unique_ptr<FFirings> Runs;
		AVornicController* User = nullptr;
		AVornicVRCharacter* Character = nullptr;
		AVornicTransformNode* Box = nullptr;
		UVornicDynamicEvent* Start = nullptr;
		UVornicDynamicResponseAttachToHand* Attach = nullptr;
	};
}

TEST_F(EventGraphHandAttach, UnderHandTrackingTheNodesGoToTheHandOfTheMask)
{
	User->SetHandTrackingEnabled(true);
	// Bits 0 and 17: the right hand, at the socket of the lowest point.
	EXPECT_EQ(Run(TEXT("All"), 1ull | (1ull << 17)), "true");
	EXPECT_EQ(Holder(), Character->RightHandController->HandComponentReplica);
	EXPECT_EQ(HeldAt(), FName(TEXT("l_ring_palm_collider_base1_marker")));
	// No one targeted: nothing happens here and the run says so.
	Box->DetachNodeFromHand();
	EXPECT_EQ(Run(TEXT("None"), 1), "false");
	EXPECT_NE(Holder(), Character->LeftHandController->HandComponentReplica);
}

TEST_F(EventGraphHandAttach, WithoutHandTrackingTheAttachWaitsAndALaterRunReplacesIt)
{
	EXPECT_EQ(Run(TEXT("Host"), 1ull << 16), "true");
	EXPECT_NE(Holder(), Character->RightHandController->HandComponentReplica);
	EXPECT_EQ(Run(TEXT("Host"), 1ull << 2), "true");
	User->SetHandTrackingEnabled(true);
	EXPECT_EQ(Holder(), Character->LeftHandController->HandComponentReplica);
	EXPECT_EQ(HeldAt(), FName(TEXT("l_thumb_ip_fe_axis_marker")));
	// The request ended with the attach: tracking going off and on again does nothing more.
	Box->DetachNodeFromHand();
	User->SetHandTrackingEnabled(false);
	User->SetHandTrackingEnabled(true);
	EXPECT_NE(Holder(), Character->LeftHandController->HandComponentReplica);
}

TEST_F(EventGraphHandAttach, APawnThatIsNoVRCharacterAttachesNothing)
{
	User->Possess(Graph->World.GetWorld()->SpawnActor<APawn>());
	User->SetHandTrackingEnabled(true);
	EXPECT_EQ(Run(TEXT("All"), 1), "false");
	EXPECT_EQ(Holder() == Character->LeftHandController->HandComponentReplica, false);
}
