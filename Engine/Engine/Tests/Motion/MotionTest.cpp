// Curves, timelines and the blend helpers.

#include "MotionTestTypes.h"

#include "Components/TimelineComponent.h"
#include "Curves/CurveFloat.h"
#include "Curves/CurveLinearColor.h"
#include "Curves/CurveVector.h"
#include "Engine/ContentRegistry.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "Kismet/KismetMathLibrary.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

TEST(RichCurve, InterpolatesKeysAndExtrapolates)
{
	FRichCurve Curve;
	EXPECT_EQ(Curve.Eval(3.f, 7.f), 7.f);
	Curve.AddKey(2.f, 10.f);
	Curve.AddKey(0.f, 0.f); // kept in time order
	Curve.AddKey(4.f, 0.f);
	EXPECT_EQ(Curve.GetConstRefOfKeys()[0].Time, 0.f);
	EXPECT_FLOAT_EQ(Curve.Eval(1.f), 5.f);
	EXPECT_FLOAT_EQ(Curve.Eval(3.f), 5.f);

	const FKeyHandle Second = Curve.FindKey(2.f);
	ASSERT_TRUE(Second.IsValid());
	Curve.SetKeyInterpMode(Curve.FindKey(0.f), RCIM_Constant);
	EXPECT_FLOAT_EQ(Curve.Eval(1.9f), 0.f);
	// Cubic with automatic tangents: flat ends, so the middle key is a smooth peak.
	Curve.SetKeyInterpMode(Curve.FindKey(0.f), RCIM_Cubic);
	Curve.SetKeyInterpMode(Second, RCIM_Cubic);
	EXPECT_FLOAT_EQ(Curve.Eval(1.f), 5.f);
	EXPECT_LT(Curve.Eval(0.25f), 2.5f * 0.25f * 4.f);
	Curve.UpdateOrAddKey(2.f, 20.f);
	EXPECT_EQ(Curve.GetNumKeys(), 3);
	EXPECT_FLOAT_EQ(Curve.Eval(2.f), 20.f);

	struct FCase
	{
		ERichCurveExtrapolation Mode;
		float Time;
		float Expected;
	};
	FRichCurve Ramp; // 0 at 0, 1 at 1
	Ramp.AddKey(0.f, 0.f);
	Ramp.AddKey(1.f, 1.f);
	const FCase Cases[] = {
		{RCCE_Constant, 2.5f, 1.f},
		{RCCE_Linear, 2.5f, 2.5f},
		{RCCE_Cycle, 2.25f, 0.25f},
		{RCCE_CycleWithOffset, 2.25f, 2.25f},
		{RCCE_Oscillate, 1.25f, 0.75f},
		{RCCE_Constant, -1.f, 0.f},
		{RCCE_Linear, -1.f, -1.f},
		{RCCE_Cycle, -0.25f, 0.75f},
	};
	for (const FCase& C : Cases)
	{
		Ramp.PreInfinityExtrap = C.Mode;
		Ramp.PostInfinityExtrap = C.Mode;
		EXPECT_NEAR(Ramp.Eval(C.Time), C.Expected, 1e-5f) << int(C.Mode) << " at " << C.Time;
	}
}

TEST(RichCurve, VectorAndColourCurvesAndContent)
{
	UCurveVector* V = NewObject<UCurveVector>(GetTransientPackage());
	V->FloatCurves[0].AddKey(0.f, 0.f);
	V->FloatCurves[0].AddKey(1.f, 10.f);
	V->FloatCurves[2].AddKey(0.f, -1.f);
	EXPECT_EQ(V->GetVectorValue(0.5f), FVector(5, 0, -1));
	float Lo = 0.f, Hi = 0.f;
	V->GetTimeRange(Lo, Hi);
	EXPECT_EQ(Hi, 1.f);

	UCurveLinearColor* C = NewObject<UCurveLinearColor>(GetTransientPackage());
	C->FloatCurves[0].AddKey(0.f, 1.f);
	EXPECT_EQ(C->GetLinearColorValue(0.f), FLinearColor(1, 0, 0, 1));
	C->AdjustBrightness = 0.5f;
	EXPECT_NEAR(C->GetLinearColorValue(0.f).R, 0.5f, 1e-5f);

	ASSERT_TRUE(FContentRegistry::Get().AddDescriptionFromText(TEXT("Type = CurveFloat\nPath = /Game/Tests/ExposureCurve\nPostInfinity = Linear\n[Key]\nTime = 0\nValue = 1\n[Key]\nTime = 2\nValue = 3\nInterp = Constant\n"),
		TEXT("ExposureCurve.asset")));
	UCurveFloat* Loaded = Cast<UCurveFloat>(FContentRegistry::Get().LoadAsset(TEXT("/Game/Tests/ExposureCurve")));
	ASSERT_NE(Loaded, nullptr);
	EXPECT_FLOAT_EQ(Loaded->GetFloatValue(1.f), 2.f);
	EXPECT_FLOAT_EQ(Loaded->GetFloatValue(4.f), 5.f);
	ASSERT_TRUE(FContentRegistry::Get().AddDescriptionFromText(TEXT("Type = CurveFloat\nPath = /Game/Tests/BadCurve\n[Key]\nTime = soon\nValue = 1\n"), TEXT("BadCurve.asset")));
	EXPECT_EQ(FContentRegistry::Get().LoadAsset(TEXT("/Game/Tests/BadCurve")), nullptr);
}

namespace
{
	// A progress curve from 0 at 0 to 1 at Duration, as the animation behaviours make it.
	UCurveFloat* MakeProgress(float Duration)
	{
		UCurveFloat* Curve = NewObject<UCurveFloat>(GetTransientPackage());
		Curve->FloatCurve.AddKey(0.f, 0.f);
		Curve->FloatCurve.AddKey(Duration, 1.f);
		return Curve;
	}
}

TEST(Timeline, PlaysProgressToTheLastKeyAndFinishesOnce)
{
	UMotionTestReceiver* Receiver = NewObject<UMotionTestReceiver>(GetTransientPackage());
	FTimeline Timeline;
	FOnTimelineFloat Progress;
	Progress.BindUFunction(Receiver, FName(TEXT("HandleProgress")));
	Timeline.AddInterpFloat(MakeProgress(2.f), Progress);
	FOnTimelineEvent Finished;
	Finished.BindUFunction(Receiver, FName(TEXT("HandleFinished")));
	Timeline.SetTimelineFinishedFunc(Finished);
	Timeline.SetLooping(false);
	Timeline.SetPlayRate(1.f);
	EXPECT_FLOAT_EQ(Timeline.GetTimelineLength(), 2.f);

	Timeline.PlayFromStart();
	ASSERT_EQ(Receiver->Values.Num(), 1); // the start value at once
	EXPECT_EQ(Receiver->Values[0], 0.f);
	Timeline.TickTimeline(0.5f);
	EXPECT_FLOAT_EQ(Receiver->Values.Last(), 0.25f);
	EXPECT_TRUE(Timeline.IsPlaying());
	// One large step lands exactly on the end: the last value is 1, then the end handler runs.
	Timeline.TickTimeline(10.f);
	EXPECT_FLOAT_EQ(Receiver->Values.Last(), 1.f);
	EXPECT_FLOAT_EQ(Timeline.GetPlaybackPosition(), 2.f);
	EXPECT_EQ(Receiver->Finished, 1);
	EXPECT_FALSE(Timeline.IsPlaying());
	const int32 Calls = Receiver->Values.Num();
	Timeline.TickTimeline(1.f);
	EXPECT_EQ(Receiver->Values.Num(), Calls);
	EXPECT_EQ(Receiver->Finished, 1);

	// Backwards at twice the rate from the end.
	Timeline.SetPlayRate(2.f);
	Timeline.ReverseFromEnd();
	Timeline.TickTimeline(0.25f);
	EXPECT_FLOAT_EQ(Receiver->Values.Last(), 0.75f);
	Timeline.TickTimeline(1.f);
	EXPECT_EQ(Receiver->Values.Last(), 0.f);
	EXPECT_EQ(Receiver->Finished, 2);
}

TEST(Timeline, LoopsFireEventsAndHonourASetLength)
{
	FTimeline Timeline;
	TArray<float> Values;
	int32 Events = 0;
	int32 Finished = 0;
	Timeline.AddInterpFloat(MakeProgress(1.f), FOnTimelineFloatStatic::CreateLambda([&Values](float V) { Values.Add(V); }));
	Timeline.AddEvent(0.5f, FOnTimelineEventStatic::CreateLambda([&Events]() { ++Events; }));
	Timeline.SetTimelineFinishedFunc(FOnTimelineEventStatic::CreateLambda([&Finished]() { ++Finished; }));
	Timeline.SetLooping(true);
	Timeline.PlayFromStart();
	for (int32 I = 0; I < 11; ++I)
	{
		Timeline.TickTimeline(0.25f); // 2.75 s: the event passes three times
	}
	EXPECT_EQ(Events, 3);
	EXPECT_EQ(Finished, 0);
	EXPECT_NEAR(Timeline.GetPlaybackPosition(), 0.75f, 1e-5f);
	EXPECT_TRUE(Timeline.IsPlaying());

	// A set length ends the timeline there even past the last key.
	Timeline.SetLooping(false);
	Timeline.SetTimelineLength(3.f);
	Timeline.PlayFromStart();
	Timeline.TickTimeline(2.f);
	EXPECT_TRUE(Timeline.IsPlaying());
	EXPECT_EQ(Values.Last(), 1.f);
	Timeline.TickTimeline(2.f);
	EXPECT_EQ(Finished, 1);
	Timeline.SetPlaybackPosition(0.75f, false);
	EXPECT_FLOAT_EQ(Values.Last(), 0.75f);
}

TEST(Timeline, ComponentTicksWithItsWorld)
{
	FTestWorld World;
	AActor* Actor = World.GetWorld()->SpawnActor<AActor>();
	UTimelineComponent* Component = NewObject<UTimelineComponent>(Actor);
	Component->RegisterComponent();
	float Last = -1.f;
	Component->GetTimeline().AddInterpFloat(MakeProgress(1.f), FOnTimelineFloatStatic::CreateLambda([&Last](float V) { Last = V; }));
	Component->PlayFromStart();
	World.TickFor(0.5f);
	EXPECT_NEAR(Last, 0.5f, 1e-3f);
	World.TickFor(1.f);
	EXPECT_EQ(Last, 1.f);
	EXPECT_FALSE(Component->IsPlaying());
}

TEST(BlendHelpers, LerpsOfRotatorsAndTransforms)
{
	const FRotator A(0, 170, 0);
	const FRotator B(0, -170, 0);
	EXPECT_NEAR(FRotator::NormalizeAxis(UKismetMathLibrary::RLerp(A, B, 0.5f, true).Yaw), 180.0, 1e-3);
	EXPECT_NEAR(UKismetMathLibrary::RLerp(A, B, 0.5f, false).Yaw, 0.0, 1e-3);

	const FTransform T0(FRotator(0, 0, 0), FVector(0, 0, 0), FVector(1, 1, 1));
	const FTransform T1(FRotator(0, 90, 0), FVector(100, 0, 0), FVector(3, 3, 3));
	const FTransform Half = UKismetMathLibrary::TLerp(T0, T1, 0.5f, ELerpInterpolationMode::QuatInterp);
	EXPECT_TRUE(Half.GetLocation().Equals(FVector(50, 0, 0), 1e-6));
	EXPECT_TRUE(Half.GetScale3D().Equals(FVector(2, 2, 2), 1e-6));
	EXPECT_NEAR(Half.Rotator().Yaw, 45.0, 1e-3);
	const FTransform Euler = UKismetMathLibrary::TLerp(T0, T1, 0.25f, ELerpInterpolationMode::EulerInterp);
	EXPECT_NEAR(Euler.Rotator().Yaw, 22.5, 1e-3);
	// Easing by 40 % per step from the current transform, as receiving peers smooth a body.
	FTransform Smoothed = T0;
	Smoothed = UKismetMathLibrary::TLerp(Smoothed, T1, 0.4f);
	Smoothed = UKismetMathLibrary::TLerp(Smoothed, T1, 0.4f);
	EXPECT_NEAR(Smoothed.GetLocation().X, 64.0, 1e-6);

	struct FCase
	{
		EEasingFunc::Type Func;
		float Alpha;
		float Expected;
	};
	const FCase Cases[] = {
		{EEasingFunc::Linear, 0.3f, 0.3f},
		{EEasingFunc::Step, 0.6f, 1.f},
		{EEasingFunc::Step, 0.4f, 0.f},
		{EEasingFunc::EaseIn, 0.5f, 0.25f},
		{EEasingFunc::EaseOut, 0.5f, 0.75f},
		{EEasingFunc::EaseInOut, 0.25f, 0.125f},
		{EEasingFunc::SinusoidalOut, 1.f, 1.f},
		{EEasingFunc::ExpoIn, 0.f, 0.f},
		{EEasingFunc::CircularInOut, 0.5f, 0.5f},
	};
	for (const FCase& C : Cases)
	{
		EXPECT_NEAR(UKismetMathLibrary::Ease(0.f, 1.f, C.Alpha, C.Func), C.Expected, 1e-5f) << int(C.Func);
	}
	EXPECT_FLOAT_EQ(UKismetMathLibrary::MapRangeClamped(15.f, 0.f, 10.f, 0.f, 100.f), 100.f);
}
