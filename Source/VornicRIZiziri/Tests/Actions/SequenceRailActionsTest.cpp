// The grab-sequence and attach-sequence actions on their own: the rail sampled along the sequence,
// the hand or the controlling node seeking the sequence to the nearest rail point, the restart on a
// sequence change and the attach and detach rules.
#include "../SceneNodes/NodeTestWorld.h"

#include "Actions/VornicActionAttachSequenceComponent.h"
#include "Actions/VornicActionGrabComponent.h"
#include "Actions/VornicActionGrabSequenceComponent.h"
#include "Actions/VornicSequenceRail.h"
#include "Components/SceneComponent.h"
#include "Components/SplineComponent.h"
#include "Components/SplineMeshComponent.h"
#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/VornicAnimationSequence.h"

using namespace VornicNodeTests;

namespace
{
	class SequenceRail : public FNodeTest
	{
	protected:
		void SetUp() override
		{
			FNodeTest::SetUp();
			ASSERT_FALSE(HasFatalFailure());
			World->GameState->GetSceneManager()->SetTheScene(Root);
			AActor* Holder = World->GetWorld()->SpawnActor<AActor>();
			Hand = NewObject<USceneComponent>(Holder, TEXT("Hand"));
			Holder->SetRootComponent(Hand);
			Hand->RegisterComponent();
			Hand->SetMobility(EComponentMobility::Movable);
		}

		// A movable node with a document transform of its own at X, under Parent (the scene root by default).
		AVornicTransformNode* Node(const TCHAR* Name, const FVector& At, AVornicTransformNode* Parent = nullptr)
		{
			AVornicTransformNode* Made = Spawn(Name);
			Made->SetParentNode(Parent ? Parent : Root, TEXT("KeepRelative"));
			Made->SetNodeMobility(EComponentMobility::Movable);
			auto Record = MakeShared<FVornicTransform>();
			Record->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Package->AddBasicEntity(Record);
			Made->SetVornicTransform(Record);
			Record->SetTransform(FTransform(At), true, false, false);
			return Made;
		}

		// A sequence that moves Animated's transform from From at frame 0 to To at frame Last.
		AVornicAnimationSequence* Slide(const AVornicTransformNode* Animated, const FVector& From, const FVector& To, int32 Last = 10)
		{
			AVornicAnimationSequence* Made = World->GetWorld()->SpawnActor<AVornicAnimationSequence>();
			Made->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
			Made->GameState = World->GameState;
			Made->SetFullRange(0, Last);
			Made->SetPlayRange(0, float(Last));
			for (const auto& [Frame, At] : {TPair<int32, FVector>(0, From), TPair<int32, FVector>(Last, To)})
			{
				FVornicTransformKeyFrame Key;
				Key.Frame = Frame;
				Key.Matrix = FTransform(At).ToMatrixWithScale();
				Made->AddTransformKeyFrame(Animated->GetVornicTransform()->GetEntityGuid(), Key);
			}
			Package->AddSequence(Made);
			return Made;
		}

		static FVector At(const AVornicTransformNode* Node) { return Node->GetRootComponent()->GetComponentLocation(); }
		static void Tick(UActorComponent* Action) { Action->TickComponent(1.0f / 60.0f, LEVELTICK_All, nullptr); }

		USceneComponent* Hand = nullptr;
	};

	class GrabSequence : public SequenceRail
	{
	protected:
		void SetUp() override
		{
			SequenceRail::SetUp();
			ASSERT_FALSE(HasFatalFailure());
			Slider = Node(TEXT("Slider"), FVector::ZeroVector);
			Track = Slide(Slider, FVector::ZeroVector, FVector(100, 0, 0));
			Slider->SetGrabbableSequence(Track);
			Rail = Slider->GetGrabSequenceComponent();
			ASSERT_NE(Rail, nullptr);
		}

		FInteractionPropagationParamaters Grip(int32 Id = 0, USceneComponent* With = nullptr) const
		{
			FInteractionPropagationParamaters Params;
			Params.InteractionID = Id;
			Params.GrabComponent = With ? With : Hand;
			Params.Node = Slider;
			return Params;
		}
		void Begin(int32 Id = 0, USceneComponent* With = nullptr) { Rail->PropagateBeginInteraction(Grip(Id, With), TriggerChannel::Channel0); }
		// The hand moves, then a frame passes.
		void MoveHand(const FVector& To)
		{
			Hand->SetWorldLocation(To);
			Tick(Rail);
		}

		AVornicTransformNode* Slider = nullptr;
		AVornicAnimationSequence* Track = nullptr;
		UVornicActionGrabSequenceComponent* Rail = nullptr;
	};
}

TEST_F(GrabSequence, TheHandPullsTheNodeForwardAndBackAlongItsRail)
{
	// The hand takes hold 10 to the side of the slider: the rail runs beside the slider's path.
	Hand->SetWorldLocation(FVector(0, 10, 0));
	Begin();
	EXPECT_TRUE(Rail->RepProperties.isGrabbing);
	EXPECT_EQ(Slider->GetNodeHighlight(), 32);
	EXPECT_TRUE(Rail->RepProperties.RelativeGrabLocation.Equals(FVector(0, 10, 0), 1e-9));
	ASSERT_EQ(Rail->GetCurvePoints().Num(), 11);
	EXPECT_TRUE(Rail->GetCurvePoints()[0].Equals(FVector(0, 10, 0), 1e-6));
	EXPECT_TRUE(Rail->GetCurvePoints()[4].Equals(FVector(40, 10, 0), 1e-6));
	EXPECT_TRUE(Rail->GetCurvePoints().Last().Equals(FVector(100, 10, 0), 1e-6));
	EXPECT_EQ(Rail->GetSpline()->GetNumberOfSplinePoints(), 11);
	EXPECT_EQ(Rail->GetBeamPieces().Num(), 9) << "no piece runs into the last point";

	// Forward to the middle, past the end, and back before the start.
	struct FCase
	{
		FVector Hand;
		float Frame;
		double X;
	};
	const FCase Cases[] = {
		{FVector(50, 30, 0), 5.0f, 50.0},
		{FVector(70, 10, 5), 7.0f, 70.0},
		{FVector(250, 10, 0), 10.0f, 100.0},
		{FVector(30, 10, 0), 3.0f, 30.0},
		{FVector(-80, 10, 0), 0.0f, 0.0},
	};
	for (const FCase& Case : Cases)
	{
		MoveHand(Case.Hand);
		EXPECT_NEAR(Track->GetCurrentFrame(), Case.Frame, 0.02) << TCHAR_TO_UTF8(*Case.Hand.ToString());
		EXPECT_NEAR(At(Slider).X, Case.X, 0.5) << TCHAR_TO_UTF8(*Case.Hand.ToString());
	}

	// Letting go removes the rail; the hand no longer moves the node.
	Rail->PropagateEndInteraction(Grip(), TriggerChannel::Channel0);
	EXPECT_FALSE(Rail->RepProperties.isGrabbing);
	EXPECT_EQ(Slider->GetNodeHighlight(), 1);
	EXPECT_EQ(Rail->GetSpline()->GetNumberOfSplinePoints(), 0);
	EXPECT_EQ(Rail->GetBeamPieces().Num(), 0);
	MoveHand(FVector(90, 10, 0));
	EXPECT_NEAR(Track->GetCurrentFrame(), 0.0f, 1e-6);
}

TEST_F(GrabSequence, ASequenceChangeRestartsTheGrabWithItsLatestParameters)
{
	Hand->SetWorldLocation(FVector(0, 10, 0));
	Begin(0);
	// A second begin while holding keeps the grab but is remembered for the restart.
	AActor* OtherHolder = World->GetWorld()->SpawnActor<AActor>();
	USceneComponent* OtherHand = NewObject<USceneComponent>(OtherHolder, TEXT("OtherHand"));
	OtherHolder->SetRootComponent(OtherHand);
	OtherHand->RegisterComponent();
	OtherHand->SetWorldLocation(FVector(0, 0, 40));
	Begin(7, OtherHand);
	EXPECT_EQ(Rail->RepProperties.GrabComponent.Get(), Hand);
	EXPECT_TRUE(Rail->RepProperties.RelativeGrabLocation.Equals(FVector(0, 10, 0), 1e-9));
	EXPECT_EQ(Rail->GetLastInteractionParams().InteractionID, 7);

	// The same sequence again changes nothing.
	Rail->ChangeSequence(Track);
	EXPECT_EQ(Rail->RepProperties.GrabComponent.Get(), Hand);
	EXPECT_TRUE(Rail->IsCurveDirty());

	// A lift instead of the slide: the grab restarts with the newer parameters on the new rail.
	AVornicAnimationSequence* Lift = Slide(Slider, FVector::ZeroVector, FVector(0, 0, 50), 5);
	Rail->ChangeSequence(Lift);
	EXPECT_TRUE(Rail->RepProperties.isGrabbing);
	EXPECT_EQ(Rail->GetSequence(), Lift);
	EXPECT_EQ(Rail->RepProperties.GrabComponent.Get(), OtherHand);
	EXPECT_TRUE(Rail->RepProperties.RelativeGrabLocation.Equals(FVector(0, 0, 40), 1e-9));
	ASSERT_EQ(Rail->GetCurvePoints().Num(), 6);
	EXPECT_TRUE(Rail->GetCurvePoints().Last().Equals(FVector(0, 0, 90), 1e-6));
	OtherHand->SetWorldLocation(FVector(0, 0, 200));
	Tick(Rail);
	EXPECT_NEAR(Lift->GetCurrentFrame(), 5.0f, 1e-3);
	EXPECT_NEAR(At(Slider).Z, 50.0, 0.5);

	// Changing to nothing ends the rail without a restart.
	Rail->ChangeSequence(nullptr);
	EXPECT_EQ(Rail->GetSequence(), nullptr);
	Tick(Rail);
	EXPECT_NEAR(Lift->GetCurrentFrame(), 5.0f, 1e-3);
}

TEST_F(GrabSequence, RailSizesFollowThePlayRangeAndTheThickness)
{
	struct FCase
	{
		float Start;
		float End;
		float Thickness;
		int32 Points;
		int32 SplinePoints;
		int32 Pieces;
	};
	const FCase Cases[] = {
		{10.0f, 12.0f, 0.75f, 3, 3, 1},
		// Both ends truncate to frame 10: one point, put twice on the spline, no piece.
		{10.4f, 10.8f, 0.75f, 1, 2, 0},
		{0.0f, 20.0f, 0.0f, 21, 21, 0},
	};
	Track->SetFullRange(0, 30);
	for (const FCase& Case : Cases)
	{
		FVornicRenderInfo Info = World->GameState->SceneRenderInfo;
		Info.GrabbableSequenceHelperThickness = Case.Thickness;
		World->GameState->SceneRenderInfo = Info;
		Track->SetPlayRange(Case.Start, Case.End);
		Hand->SetWorldLocation(At(Slider));
		Begin();
		EXPECT_EQ(Rail->GetCurvePoints().Num(), Case.Points) << Case.Start;
		EXPECT_EQ(Rail->GetSpline()->GetNumberOfSplinePoints(), Case.SplinePoints) << Case.Start;
		EXPECT_EQ(Rail->GetBeamPieces().Num(), Case.Pieces) << Case.Start;
		// A play-range change while holding draws the rail again on the next frame.
		Track->SetPlayRangeEndFrame(Case.End + 1.0f);
		EXPECT_TRUE(Rail->IsCurveDirty());
		Tick(Rail);
		EXPECT_FALSE(Rail->IsCurveDirty());
		EXPECT_EQ(Rail->GetCurvePoints().Num(), Case.Points + 1) << Case.Start;
		Rail->PropagateEndInteraction(Grip(), TriggerChannel::Channel0);
	}
	// A play range longer than a rail may be is cut at the cap.
	Track->SetFullRange(0, VornicSequenceRail::MaxPoints + 5);
	Track->SetPlayRange(0.0f, float(VornicSequenceRail::MaxPoints + 5));
	const TArray<FVector> Long = VornicSequenceRail::SamplePoints(*Track, World->GameState->GetVornicData(), {}, FMatrix::Identity, FVector::ZeroVector);
	EXPECT_EQ(Long.Num(), VornicSequenceRail::MaxPoints);
}

TEST_F(GrabSequence, TheRailFollowsAMovedParentAndHighlightsByOverlap)
{
	AVornicTransformNode* Cart = Node(TEXT("Cart"), FVector(0, 0, 0));
	Slider->SetParentNode(Cart, TEXT("KeepRelative"));
	Hand->SetWorldLocation(FVector::ZeroVector);
	Begin();
	ASSERT_EQ(Rail->GetCurvePoints().Num(), 11);
	EXPECT_TRUE(Rail->GetCurvePoints().Last().Equals(FVector(100, 0, 0), 1e-6));

	// Overlaps while holding: a new one keeps the grab's highlight, an ending one restores the idle one.
	Rail->PropagateBeginOverlap(Grip());
	EXPECT_EQ(Slider->GetNodeHighlight(), 32);
	Rail->PropagateEndOverlap(Grip());
	EXPECT_EQ(Slider->GetNodeHighlight(), 1);

	// The cart moves by less than the tolerance: the rail stays; by more, it is drawn again with it.
	const TSharedPtr<FVornicTransform> CartPose = Cart->GetVornicTransform();
	CartPose->SetTransform(FTransform(FVector(0.005, 0, 0)), true, false, false);
	Tick(Rail);
	EXPECT_TRUE(Rail->GetCurvePoints().Last().Equals(FVector(100, 0, 0), 1e-6));
	CartPose->SetTransform(FTransform(FVector(0, 0, 30)), true, false, false);
	Tick(Rail);
	EXPECT_TRUE(Rail->GetCurvePoints().Last().Equals(FVector(100, 0, 30), 1e-6));
	EXPECT_EQ(Rail->GetBeamPieces().Num(), 9);
}

// The attach-sequence action ----------------------------------------------------------------------------

namespace
{
	class AttachSequence : public SequenceRail
	{
	protected:
		void SetUp() override
		{
			SequenceRail::SetUp();
			ASSERT_FALSE(HasFatalFailure());
			Drawer = Node(TEXT("Drawer"), FVector::ZeroVector);
			Knob = Node(TEXT("Knob"), FVector(0, 20, 0));
			Pull = Slide(Drawer, FVector::ZeroVector, FVector(100, 0, 0));
		}

		AVornicTransformNode* Drawer = nullptr;
		AVornicTransformNode* Knob = nullptr;
		AVornicAnimationSequence* Pull = nullptr;
	};
}

TEST_F(AttachSequence, AControllingNodeDrivesTheSequenceToItsEnd)
{
	Drawer->SetAttachSequence(Knob, Pull);
	UVornicActionAttachSequenceComponent* Action = Drawer->GetAttachSequenceComponent();
	ASSERT_NE(Action, nullptr);
	EXPECT_TRUE(Action->RepProperties.isAttachedSeq);
	EXPECT_EQ(Action->RepProperties.ControllerNode.Get(), Knob);
	EXPECT_EQ(Action->RepProperties.TargetNode.Get(), Drawer);
	EXPECT_EQ(Drawer->GetNodeHighlight(), 32);
	EXPECT_TRUE(Action->RepProperties.RelativeAttachLocation.Equals(FVector(0, 20, 0), 1e-9));
	ASSERT_EQ(Action->GetCurvePoints().Num(), 11);
	EXPECT_TRUE(Action->GetCurvePoints().Last().Equals(FVector(100, 20, 0), 1e-6));

	for (const auto& [KnobAt, Frame] : {TPair<FVector, float>(FVector(40, 25, 0), 4.0f), TPair<FVector, float>(FVector(180, 20, 0), 10.0f)})
	{
		Knob->GetRootComponent()->SetWorldLocation(KnobAt);
		Tick(Action);
		EXPECT_NEAR(Pull->GetCurrentFrame(), Frame, 0.02) << TCHAR_TO_UTF8(*KnobAt.ToString());
	}
	EXPECT_NEAR(At(Drawer).X, 100.0, 0.5);

	// Attached with a sequence bound: applying again changes nothing; without one it detaches.
	Action->ApplyAttachSequenceData(nullptr, Drawer, nullptr, 0);
	EXPECT_TRUE(Action->RepProperties.isAttachedSeq);
	EXPECT_EQ(Action->RepProperties.ControllerNode.Get(), Knob);
	Drawer->DetachNodeSequence();
	EXPECT_FALSE(Action->RepProperties.isAttachedSeq);
	Knob->GetRootComponent()->SetWorldLocation(FVector(0, 20, 0));
	Tick(Action);
	EXPECT_NEAR(Pull->GetCurrentFrame(), 10.0f, 0.02);
	// Without a sequence an idle action stays detached.
	Action->ApplyAttachSequenceData(Knob, Drawer, nullptr, 0);
	EXPECT_FALSE(Action->RepProperties.isAttachedSeq);
}

TEST_F(AttachSequence, AnAnimatedGrandparentCarriesTheRailFromItsOwnParent)
{
	// Base at (0, 0, 100); the arm swings up under it; the lever and its handle ride on the arm.
	AVornicTransformNode* Base = Node(TEXT("Base"), FVector(0, 0, 100));
	AVornicTransformNode* Arm = Node(TEXT("Arm"), FVector::ZeroVector, Base);
	AVornicTransformNode* Lever = Node(TEXT("Lever"), FVector(10, 0, 0), Arm);
	AVornicTransformNode* Handle = Node(TEXT("Handle"), FVector(0, 5, 0), Lever);
	AVornicAnimationSequence* Swing = Slide(Arm, FVector::ZeroVector, FVector(0, 0, 50));
	AVornicTransformNode* Finger = Node(TEXT("Finger"), FVector(10, 5, 100));

	Handle->SetAttachSequence(Finger, Swing);
	UVornicActionAttachSequenceComponent* Action = Handle->GetAttachSequenceComponent();
	ASSERT_NE(Action, nullptr);
	EXPECT_TRUE(Action->RepProperties.RelativeAttachLocation.Equals(FVector::ZeroVector, 1e-9));
	ASSERT_EQ(Action->GetCurvePoints().Num(), 11);
	// Handle, lever and arm carried through their transforms and then through the base.
	EXPECT_TRUE(Action->GetCurvePoints()[0].Equals(FVector(10, 5, 100), 1e-6));
	EXPECT_TRUE(Action->GetCurvePoints().Last().Equals(FVector(10, 5, 150), 1e-6));

	// The base moves: the rail follows it on the next frame (the reference is the handle's parent).
	Base->GetRootComponent()->SetWorldLocation(FVector(0, 0, 0));
	Finger->GetRootComponent()->SetWorldLocation(FVector(10, 5, 25));
	Tick(Action);
	EXPECT_TRUE(Action->GetCurvePoints()[0].Equals(FVector(10, 5, 0), 1e-6));
	EXPECT_NEAR(Swing->GetCurrentFrame(), 5.0f, 0.02);
}

TEST_F(SequenceRail, BindingARailKeepsTheNodesAttributesAndTheAttributesFindTheRailAgain)
{
	AVornicTransformNode* Slider = Node(TEXT("Slider"), FVector::ZeroVector);
	AVornicAnimationSequence* Track = Slide(Slider, FVector::ZeroVector, FVector(100, 0, 0));
	Track->SequenceName = TEXT("Drawer slide");
	UVornicActionGrabComponent* Grab = NewObject<UVornicActionGrabComponent>(Slider);
	Slider->SetInteractionComponent(Grab, TriggerChannel::Channel0);

	// Without attributes the key goes into the default category and no name is added; the rail
	// takes the place of the grab action.
	Slider->SetGrabbableSequence(Track);
	UVornicActionGrabSequenceComponent* Rail = Slider->GetGrabSequenceComponent();
	ASSERT_NE(Rail, nullptr);
	EXPECT_EQ(Slider->GetInteractionComponent(TriggerChannel::Channel0), Rail);
	EXPECT_EQ(Rail->GetSequence(), Track);
	const FString KeyText = Slider->GetNodeAttributeFromCategory(FString(), TEXT("GrabableSequenceGuid"));
	EXPECT_FALSE(KeyText.IsEmpty());
	EXPECT_FALSE(Slider->NodeHasAttribute(TEXT("GrabableSequence")));

	// A name attribute in another letter case is refreshed where it is, not added again.
	Slider->SetNodeAttributeInCategory(TEXT("Logic"), TEXT("grabablesequence"), TEXT("old"));
	Slider->SetGrabbableSequence(Track);
	EXPECT_EQ(Slider->GetNodeAttributeCategoryNames(TEXT("Logic")).Num(), 1);
	EXPECT_EQ(Slider->GetNodeAttributeFromCategory(TEXT("Logic"), TEXT("GrabableSequence")), Track->GetSequenceName());

	// Unbinding empties both attributes and keeps the component.
	Slider->SetGrabbableSequence(nullptr);
	EXPECT_EQ(Slider->GetGrabSequenceComponent(), Rail);
	EXPECT_EQ(Rail->GetSequence(), nullptr);
	EXPECT_TRUE(Slider->GetNodeAttributeFromCategory(FString(), TEXT("GrabableSequenceGuid")).IsEmpty());
	EXPECT_TRUE(Slider->GetNodeAttributeFromCategory(TEXT("Logic"), TEXT("GrabableSequence")).IsEmpty());

	// The key attribute binds the rail again; an unknown key leaves it; an empty key unbinds it.
	Slider->SetNodeAttribute(TEXT("GrabableSequenceGuid"), KeyText);
	Slider->RebindGrabSequenceToAttributes();
	EXPECT_EQ(Rail->GetSequence(), Track);
	Slider->SetNodeAttribute(TEXT("GrabableSequenceGuid"), FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphensLower));
	Slider->RebindGrabSequenceToAttributes();
	EXPECT_EQ(Rail->GetSequence(), Track);
	Slider->SetNodeAttribute(TEXT("GrabableSequenceGuid"), FString());
	Slider->RebindGrabSequenceToAttributes();
	EXPECT_EQ(Rail->GetSequence(), nullptr);

	// A node without a rail component and an empty key gets none.
	AVornicTransformNode* Plain = Node(TEXT("Plain"), FVector::ZeroVector);
	Plain->SetNodeAttribute(TEXT("GrabableSequenceGuid"), FString());
	Plain->RebindGrabSequenceToAttributes();
	EXPECT_EQ(Plain->GetGrabSequenceComponent(), nullptr);
}
