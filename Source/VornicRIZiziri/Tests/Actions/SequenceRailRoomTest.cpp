// The grab-sequence action in a listen-server room: the host's grab draws the rail on a client from
// the replicated grab, the client's copy of the sequence follows the host's seeks, and letting go
// clears the rail there.
#include "../SceneNodes/NodeRoomFixture.h"

#include "Actions/VornicActionGrabSequenceComponent.h"
#include "Components/SplineComponent.h"
#include "Data/VornicTransform.h"
#include "SceneNodes/VornicAnimationSequence.h"

using namespace VornicNodeTests;

namespace
{
	constexpr int32 Ada = 1;

	class SequenceRailRoom : public FNodeRoomTest
	{
	protected:
		// The same document transform on a machine: registered in its main package under Key.
		static TSharedPtr<FVornicTransform> PoseRecord(AVornicViewerGameState* State, const FVornicGUID& Key, AVornicTransformNode* Node)
		{
			auto Record = MakeShared<FVornicTransform>();
			Record->SetEntityGuid(Key);
			State->GetVornicData()->GetPackage(UVornicData::MainPackageID)->AddBasicEntity(Record);
			Node->SetVornicTransform(Record);
			Record->SetTransformWithoutUpdate(FTransform::Identity);
			return Record;
		}
		// Both machines read the same keys from the document: frame 0 at the origin, frame 10 at 100 along X.
		static void SlideKeys(AVornicAnimationSequence* Sequence, const FVornicGUID& Key)
		{
			Sequence->SetFullRange(0, 10);
			Sequence->SetPlayRange(0.0f, 10.0f);
			for (const auto& [Frame, X] : {TPair<int32, double>(0, 0.0), TPair<int32, double>(10, 100.0)})
			{
				FVornicTransformKeyFrame KeyFrame;
				KeyFrame.Frame = Frame;
				KeyFrame.Matrix = FTransform(FVector(X, 0.0, 0.0)).ToMatrixWithScale();
				Sequence->AddTransformKeyFrame(Key, KeyFrame);
			}
		}
	};
}

TEST_F(SequenceRailRoom, TheHostsGrabDrawsTheRailOnAClientAndLettingGoClearsIt)
{
	OpenRoom(2);
	ASSERT_FALSE(HasFatalFailure());
	ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
	PrepareClientScene(Ada);
	AVornicViewerGameState* AdaState = Session->GetClientWorld(Ada)->GetGameState<AVornicViewerGameState>();

	AVornicTransformNode* Scene = HostNode(TEXT("Scene"));
	AVornicTransformNode* Slider = HostNode(TEXT("Slider"));
	Slider->SetNodeMobility(EComponentMobility::Movable);
	Slider->SetParentNode(Scene, TEXT("KeepRelative"));
	const FVornicGUID Key = FVornicGUID::Generate(UVornicData::MainPackageID);
	PoseRecord(GameState, Key, Slider);
	AVornicAnimationSequence* Track = Host->SpawnActor<AVornicAnimationSequence>();
	Track->GameState = GameState;
	SlideKeys(Track, Key);
	Slider->SetGrabbableSequence(Track);
	UVornicActionGrabSequenceComponent* Rail = Slider->GetGrabSequenceComponent();
	ASSERT_NE(Rail, nullptr);

	AVornicTransformNode* SliderHere = Arrived(Ada, Slider);
	ASSERT_NE(SliderHere, nullptr);
	PoseRecord(AdaState, Key, SliderHere);
	AVornicAnimationSequence* TrackHere = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] { return (TrackHere = CopyOn(Ada, Track)) != nullptr; }));
	TrackHere->GameState = AdaState;
	SlideKeys(TrackHere, Key);
	UVornicActionGrabSequenceComponent* RailHere = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] { return (RailHere = Cast<UVornicActionGrabSequenceComponent>(CopyOn(Ada, Rail))) != nullptr; }));

	// The host's hand takes hold 10 beside the slider and pulls it halfway.
	AActor* Holder = Host->SpawnActor<AActor>();
	USceneComponent* Hand = NewObject<USceneComponent>(Holder, TEXT("Hand"));
	Holder->SetRootComponent(Hand);
	Hand->RegisterComponent();
	Hand->SetWorldLocation(FVector(0, 10, 0));
	FInteractionPropagationParamaters Params;
	Params.InteractionID = 0;
	Params.GrabComponent = Hand;
	Params.Node = Slider;
	Rail->PropagateBeginInteraction(Params, TriggerChannel::Channel0);
	ASSERT_EQ(Rail->GetCurvePoints().Num(), 11);
	ASSERT_TRUE(Session->TickUntil([&] { return RailHere->RepProperties.isGrabbing && RailHere->GetCurvePoints().Num() == 11; }));
	for (int32 Index = 0; Index < 11; ++Index)
	{
		EXPECT_TRUE(RailHere->GetCurvePoints()[Index].Equals(Rail->GetCurvePoints()[Index], 1e-6)) << Index;
	}
	EXPECT_EQ(RailHere->GetSpline()->GetNumberOfSplinePoints(), 11);
	// Another change of the grab while it runs draws the rail anew, not a second one over it.
	RailHere->OnRep_GrabSequenceProperties();
	EXPECT_EQ(RailHere->GetSpline()->GetNumberOfSplinePoints(), 11);
	Hand->SetWorldLocation(FVector(50, 10, 0));
	ASSERT_TRUE(Session->TickUntil([&] { return FMath::Abs(TrackHere->GetCurrentFrame() - 5.0f) < 0.05f; }));
	EXPECT_NEAR(Track->GetCurrentFrame(), 5.0f, 0.05);

	// A client's own tick seeks nothing; letting go on the host clears the client's rail.
	RailHere->TickComponent(1.0f / 60.0f, LEVELTICK_All, nullptr);
	Rail->PropagateEndInteraction(Params, TriggerChannel::Channel0);
	ASSERT_TRUE(Session->TickUntil([&] { return !RailHere->RepProperties.isGrabbing; }));
	EXPECT_EQ(RailHere->GetSpline()->GetNumberOfSplinePoints(), 0);
	EXPECT_TRUE(RailHere->GetBeamPieces().IsEmpty());
}
