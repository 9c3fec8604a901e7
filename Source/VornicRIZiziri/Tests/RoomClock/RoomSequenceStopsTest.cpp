// A sequence stopped on one machine stops at the same frame on the others; a stop of an older run, of
// a sequence a newer one took over, or the echo of a stop a machine announced itself changes nothing.
// A node riding a grab sequence carries the sequence's frame in its room transform.
#include "RoomMachines.h"

#include "Collab/VornicCollab.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicTransformNode.h"

#include <gtest/gtest.h>

using namespace VornicRoomTests;

namespace
{
	using RoomSequenceStops = FHostAndGuestRoom;

	TSharedRef<FJsonObject> SequenceStop(const AVornicAnimationSequence* Sequence, double Frame, int32 Run)
	{
		const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
		Ev->SetStringField(TEXT("guid"), UVornicRoomClock::Key(Sequence->GetEntityGuid()));
		Ev->SetNumberField(TEXT("f"), Frame);
		Ev->SetNumberField(TEXT("n"), Run);
		return Ev;
	}
}

TEST_F(RoomSequenceStops, AStopReachesTheRoomAndStaleOnesAreLeftAlone)
{
	AVornicAnimationSequence* OnHost = Host.Sequence(1);
	AVornicAnimationSequence* OnGuest = Guest.Sequence(1);

	// Both play; the guest stops at frame 12: the host stops there too.
	OnHost->Play();
	OnGuest->Play();
	OnGuest->Seek(12.0f);
	OnGuest->Stop();
	Relay.Deliver();
	const TArray<TSharedPtr<FJsonObject>> Stops = Relay.Of(TEXT("seq"));
	ASSERT_EQ(Stops.Num(), 1);
	EXPECT_EQ(Stops[0]->GetNumberField(TEXT("f")), 12.0);
	EXPECT_EQ(Stops[0]->GetNumberField(TEXT("n")), 1.0);
	EXPECT_FALSE(OnHost->IsPlaying());
	EXPECT_FLOAT_EQ(OnHost->GetCurrentFrame(), 12.0f);
	EXPECT_EQ(Relay.Of(TEXT("seq")).Num(), 1) << "a stop applied from the room is not announced again";

	// The host plays it again: a late stop of the first run does not stop the second.
	OnHost->Play();
	Guest.Session->SendEv(TEXT("seq"), SequenceStop(OnGuest, 30.0, 1));
	Relay.Deliver();
	EXPECT_TRUE(OnHost->IsPlaying());

	// The host stops the second run at 40; a guest's stop of that same run is its echo and leaves the
	// host at 40, while the host's own stop reaches the guest even where the guest stopped that run too.
	OnHost->Seek(40.0f);
	OnHost->Stop();
	Relay.Deliver();
	EXPECT_FLOAT_EQ(OnGuest->GetCurrentFrame(), 40.0f);
	Guest.Session->SendEv(TEXT("seq"), SequenceStop(OnGuest, 55.0, 2));
	Relay.Deliver();
	EXPECT_FLOAT_EQ(OnHost->GetCurrentFrame(), 40.0f);
	Guest.Session->SequenceStops.Add(UVornicRoomClock::Key(OnGuest->GetEntityGuid()), 2);
	Host.Session->SendEv(TEXT("seq"), SequenceStop(OnHost, 45.0, 2));
	Relay.Deliver();
	EXPECT_FLOAT_EQ(OnGuest->GetCurrentFrame(), 45.0f);
}

TEST_F(RoomSequenceStops, AStopOfASequenceThatANewerOneTookOverIsLeftAlone)
{
	AVornicAnimationSequence* Older = Host.Sequence(1);
	AVornicAnimationSequence* Newer = Host.Sequence(2);
	AVornicAnimationSequence* Apart = Host.Sequence(3);
	AVornicAnimationSequence* GuestOlder = Guest.Sequence(1);
	Guest.Sequence(2);
	AVornicAnimationSequence* GuestApart = Guest.Sequence(3);
	const FVornicGUID Shared(UVornicData::MainPackageID, FGuid(0xC0, 0, 0, 7));
	Older->TransformGuids = {Shared};
	Newer->TransformGuids = {Shared, FVornicGUID(UVornicData::MainPackageID, FGuid(0xC0, 0, 0, 8))};
	Apart->TransformGuids = {FVornicGUID(UVornicData::MainPackageID, FGuid(0xC0, 0, 0, 9))};
	Older->Play();
	Apart->Play();
	Newer->Play();
	Guest.Session->SendEv(TEXT("seq"), SequenceStop(GuestOlder, 20.0, 1));
	Guest.Session->SendEv(TEXT("seq"), SequenceStop(GuestApart, 20.0, 1));
	Relay.Deliver();
	EXPECT_TRUE(Older->IsPlaying()) << "the newer sequence moves its node now";
	EXPECT_FALSE(Apart->IsPlaying()) << "a newer sequence on other nodes takes nothing over";
	EXPECT_FLOAT_EQ(Apart->GetCurrentFrame(), 20.0f);
}

TEST_F(RoomSequenceStops, ANodeOnAGrabSequenceCarriesItsFrameUnlessThisUserHoldsIt)
{
	AVornicTransformNode* Slider = Host.Node(1);
	AVornicAnimationSequence* Rail = Host.Sequence(1);
	Slider->SetGrabbableSequence(Rail);
	AVornicTransformNode* SliderHere = Guest.Node(1);
	AVornicAnimationSequence* RailHere = Guest.Sequence(1);
	SliderHere->SetGrabbableSequence(RailHere);

	Rail->Seek(25.0f);
	const TSharedRef<FJsonObject> Xf = MakeShared<FJsonObject>();
	Xf->SetStringField(TEXT("guid"), Host.Session->NodeGuid(Slider));
	Host.Session->CaptureXf(Slider, *Xf);
	EXPECT_EQ(VornicCollab::JsonString(Xf, TEXT("sq"), FString()), UVornicRoomClock::Key(Rail->GetEntityGuid()));
	EXPECT_EQ(VornicCollab::JsonNumber(Xf, TEXT("f"), -1.0), 25.0);
	Guest.Session->ApplyXf(Xf, true);
	EXPECT_FLOAT_EQ(RailHere->GetCurrentFrame(), 25.0f);

	// The guest's own hand on it: the room's frame waits.
	Guest.Session->LocalHolds.Add(Guest.Session->NodeGuid(SliderHere));
	Xf->SetNumberField(TEXT("f"), 60.0);
	Guest.Session->ApplyXf(Xf, true);
	EXPECT_FLOAT_EQ(RailHere->GetCurrentFrame(), 25.0f);
}
