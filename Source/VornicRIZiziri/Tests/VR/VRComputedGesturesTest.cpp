// Gestures read from the tracked joints alone: which fingertip pinches, the hub-menu palm of the left
// hand and its button, and the palm staying blocked after the button until the hand is turned away.
#include "Characters/VornicOpenXRHandComponent.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	enum class EComputedPalm
	{
		Up,
		Down
	};

	// A flat hand over the wrist at the origin, fingers along +X, tips 15 cm out and the thumb tip
	// away from them; the palm faces up or down for a left hand (a right hand's normal is turned).
	TArray<FTransform> ComputedGestureJoints(EComputedPalm Palm)
	{
		TArray<FTransform> Joints;
		Joints.Init(FTransform::Identity, 26);
		const double Side = Palm == EComputedPalm::Up ? 1.0 : -1.0;
		Joints[6].SetLocation(FVector(5.0, -Side, 0.0));
		Joints[21].SetLocation(FVector(5.0, Side, 0.0));
		Joints[5].SetLocation(FVector(8.0, -10.0, 0.0));
		const int32 Tips[] = {10, 15, 20, 25};
		for (int32 Finger = 0; Finger < 4; ++Finger)
		{
			Joints[Tips[Finger]].SetLocation(FVector(15.0, -3.0 + 2.0 * Finger, 0.0));
		}
		return Joints;
	}

	// Places fingertip Tip (10, 15, 20 or 25) Distance away from the thumb tip.
	void TipNearThumb(TArray<FTransform>& Joints, int32 Tip, double Distance)
	{
		Joints[Tip].SetLocation(Joints[5].GetLocation() + FVector(0.0, 0.0, Distance));
	}
}

TEST(VRComputedGestures, EachShapeOfTheJointsNamesItsGesture)
{
	struct FCase
	{
		const char* Name;
		const TCHAR* Side;
		EComputedPalm Palm;
		TArray<TPair<int32, double>> Pinches;
		int32 CurledTip;
		const TCHAR* Gesture;
	};
	const FCase Cases[] = {
		{"right index", TEXT("Right"), EComputedPalm::Down, {{10, 1.0}}, 0, TEXT("RightIndexPinch")},
		{"right little", TEXT("Right"), EComputedPalm::Down, {{25, 1.0}}, 0, TEXT("RightPinkPinch")},
		{"nearest finger wins", TEXT("Right"), EComputedPalm::Down, {{10, 2.0}, {20, 1.0}}, 0, TEXT("RightRingPinch")},
		{"a tie keeps the earlier finger", TEXT("Right"), EComputedPalm::Down, {{15, 1.0}, {20, 1.0}}, 0, TEXT("RightMiddlePinch")},
		{"at the threshold no pinch", TEXT("Right"), EComputedPalm::Down, {{10, 2.5}}, 0, nullptr},
		{"left index, palm down", TEXT("Left"), EComputedPalm::Down, {{10, 1.0}}, 0, TEXT("LeftIndexPinch")},
		{"left index, palm up", TEXT("Left"), EComputedPalm::Up, {{10, 1.0}}, 0, TEXT("HubMenuButton")},
		{"left middle, palm up", TEXT("Left"), EComputedPalm::Up, {{15, 1.0}}, 0, TEXT("LeftMiddlePinch")},
		{"open left palm up", TEXT("Left"), EComputedPalm::Up, {}, 0, TEXT("HubMenuHand")},
		{"open left palm down", TEXT("Left"), EComputedPalm::Down, {}, 0, nullptr},
		{"left palm up, a finger curled", TEXT("Left"), EComputedPalm::Up, {}, 20, nullptr},
		{"open right palm", TEXT("Right"), EComputedPalm::Down, {}, 0, nullptr},
		{"no side is the left hand", TEXT("Middle"), EComputedPalm::Up, {}, 0, TEXT("HubMenuHand")},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		UVornicOpenXRHandComponent* Hand = NewObject<UVornicOpenXRHandComponent>();
		Hand->HandSide = Case.Side;
		Hand->JointTransforms = ComputedGestureJoints(Case.Palm);
		for (const TPair<int32, double>& Pinch : Case.Pinches)
		{
			TipNearThumb(Hand->JointTransforms, Pinch.Key, Pinch.Value);
		}
		if (Case.CurledTip)
		{
			Hand->JointTransforms[Case.CurledTip].SetLocation(FVector(4.0, 0.0, 3.0));
		}
		FString Gesture;
		const bool bFound = Hand->DetectComputedGesture(Gesture);
		EXPECT_EQ(bFound, Case.Gesture != nullptr);
		if (Case.Gesture)
		{
			EXPECT_EQ(Gesture, FString(Case.Gesture));
		}
	}
}

TEST(VRComputedGestures, AfterTheButtonThePalmCountsAgainOnlyOnceTurnedAway)
{
	UVornicOpenXRHandComponent* Hand = NewObject<UVornicOpenXRHandComponent>();
	Hand->HandSide = TEXT("Left");
	const auto Detect = [Hand](EComputedPalm Palm, bool bPinch) {
		Hand->JointTransforms = ComputedGestureJoints(Palm);
		if (bPinch)
		{
			TipNearThumb(Hand->JointTransforms, 10, 1.0);
		}
		FString Gesture;
		return Hand->DetectComputedGesture(Gesture) ? Gesture : FString(TEXT("-"));
	};
	EXPECT_EQ(Detect(EComputedPalm::Up, false), TEXT("HubMenuHand"));
	EXPECT_EQ(Detect(EComputedPalm::Up, true), TEXT("HubMenuButton"));
	EXPECT_EQ(Detect(EComputedPalm::Up, false), TEXT("-"));
	EXPECT_EQ(Detect(EComputedPalm::Down, false), TEXT("-"));
	EXPECT_EQ(Detect(EComputedPalm::Up, false), TEXT("HubMenuHand"));
	// Losing the joints also lifts the block.
	EXPECT_EQ(Detect(EComputedPalm::Up, true), TEXT("HubMenuButton"));
	Hand->JointTransforms.Reset();
	FString Gesture;
	EXPECT_FALSE(Hand->DetectComputedGesture(Gesture));
	EXPECT_EQ(Detect(EComputedPalm::Up, false), TEXT("HubMenuHand"));
}
