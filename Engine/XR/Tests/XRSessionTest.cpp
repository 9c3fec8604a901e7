// A scripted headset session in a world: the locked camera follows the headset, recentring and the
// base rotation move the tracking space, motion controllers follow their grips, controller buttons
// and sticks reach enhanced-input actions, hands report their joints, haptics are recorded, and bad
// input is refused.
#include "XRTestTypes.h"

#include "Camera/PlayerCameraManager.h"
#include "EnhancedInputSubsystems.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "HeadMountedDisplayFunctionLibrary.h"
#include "InputAction.h"
#include "InputMappingContext.h"
#include "Misc/OutputDeviceRedirector.h"
#include "ScriptedXRSystem.h"
#include "Tests/GameplayTestWorld.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
	constexpr float Frame = 1.0f / 50.0f;

	void ExpectNear(const FVector& A, const FVector& B, double Tolerance = 1e-3)
	{
		EXPECT_NEAR(A.X, B.X, Tolerance);
		EXPECT_NEAR(A.Y, B.Y, Tolerance);
		EXPECT_NEAR(A.Z, B.Z, Tolerance);
	}

	// A world with one local player who possesses an XR test pawn standing at PawnLocation.
	class FXRSessionTest : public ::testing::Test
	{
	protected:
		const FVector PawnLocation = FVector(100.0, 200.0, 0.0);

		void StartWorld(const FXRScript& Script)
		{
			System = FScriptedXRSystem::Install(Script);
			Test = std::make_unique<FGameplayTestWorld>();
			ASSERT_NE(Test->GameMode, nullptr);
			Test->GameMode->DefaultPawnClass = nullptr;
			PC = Test->AddPlayer();
			ASSERT_NE(PC, nullptr);
			ULocalPlayer* Player = PC->GetLocalPlayer();
			ASSERT_NE(Player, nullptr);
			UWorld* World = Test->GetWorld();

			Trigger = NewObject<UInputAction>();
			Trigger->ValueType = EInputActionValueType::Boolean;
			Thumb = NewObject<UInputAction>();
			Thumb->ValueType = EInputActionValueType::Axis1D;
			UInputMappingContext* Context = NewObject<UInputMappingContext>();
			Context->MapKey(Trigger, FKey(TEXT("MotionController_Right_Trigger")));
			Context->MapKey(Thumb, FKey(TEXT("MotionController_Left_Thumbstick_X")));
			Player->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>()->AddMappingContext(Context, 0);

			FActorSpawnParameters Spawn;
			Pawn = World->SpawnActor<AXRTestPawn>(AXRTestPawn::StaticClass(), PawnLocation, FRotator::ZeroRotator, Spawn);
			ASSERT_NE(Pawn, nullptr);
			Pawn->Trigger = Trigger;
			Pawn->Thumb = Thumb;
			PC->Possess(Pawn);
			Test->BeginPlay();
		}

		void TearDown() override
		{
			Test.reset();
			if (System.IsValid())
			{
				System->Uninstall();
			}
			System.Reset();
		}

		// Frames until the script's clock reaches Seconds.
		void RunTo(double Seconds)
		{
			while (System->GetTime() < Seconds - 1e-6)
			{
				Test->Tick(Frame);
			}
		}

		std::unique_ptr<FGameplayTestWorld> Test;
		TSharedPtr<FScriptedXRSystem, ESPMode::ThreadSafe> System;
		APlayerController* PC = nullptr;
		AXRTestPawn* Pawn = nullptr;
		UInputAction* Trigger = nullptr;
		UInputAction* Thumb = nullptr;
	};

	FXRScript WalkingHeadScript()
	{
		FXRScript Script;
		Script.Profiles[0] = Script.Profiles[1] = TEXT("/interaction_profiles/oculus/touch_controller");
		Script.AddHMDPose(0.0, FVector(0.0, 0.0, 170.0), FRotator(0.0, 0.0, 0.0));
		Script.AddHMDPose(1.0, FVector(20.0, 10.0, 160.0), FRotator(0.0, 90.0, 0.0));
		Script.AddControllerPose(0.4, EControllerHand::Right, ETrackingStatus::Tracked, FVector(30.0, 20.0, 120.0), FRotator(10.0, 0.0, 0.0));
		Script.AddControllerPose(0.4, EControllerHand::Left, ETrackingStatus::InertialOnly, FVector(30.0, -20.0, 120.0), FRotator(0.0, 0.0, 0.0));
		Script.AddControllerPose(1.5, EControllerHand::Left, ETrackingStatus::NotTracked, FVector(30.0, -20.0, 120.0), FRotator(0.0, 0.0, 0.0));
		return Script;
	}
}

TEST_F(FXRSessionTest, CameraFollowsTheHeadsetAndRecentringMovesTheBase)
{
	StartWorld(WalkingHeadScript());
	ASSERT_TRUE(UHeadMountedDisplayFunctionLibrary::IsHeadMountedDisplayEnabled());

	// Half-way between the two head keys: the pose is interpolated, carried by the pawn's origin.
	RunTo(0.5);
	FRotator Head;
	FVector HeadPosition;
	UHeadMountedDisplayFunctionLibrary::GetOrientationAndPosition(Head, HeadPosition);
	ExpectNear(HeadPosition, FVector(10.0, 5.0, 165.0));
	EXPECT_NEAR(Head.Yaw, 45.0, 1e-3);
	ExpectNear(Pawn->Camera->GetRelativeLocation(), HeadPosition);
	ExpectNear(Pawn->Camera->GetComponentLocation(), PawnLocation + HeadPosition);
	ExpectNear(PC->PlayerCameraManager->GetCameraLocation(), PawnLocation + HeadPosition);
	EXPECT_NEAR(PC->PlayerCameraManager->GetCameraRotation().Yaw, 45.0, 1e-3);
	// The tracking space's place in the world is the camera's parent.
	ExpectNear(UHeadMountedDisplayFunctionLibrary::GetTrackingToWorldTransform(nullptr).GetLocation(), PawnLocation);

	// Motion controllers follow their grips from their first key, with the key's status.
	ExpectNear(Pawn->Right->GetComponentLocation(), PawnLocation + FVector(30.0, 20.0, 120.0));
	EXPECT_EQ(Pawn->Right->CurrentTrackingStatus, ETrackingStatus::Tracked);
	EXPECT_EQ(Pawn->Left->CurrentTrackingStatus, ETrackingStatus::InertialOnly);

	// Recentring at the second key: the head's yaw and horizontal position become the base; on a
	// floor origin the height stays.
	RunTo(1.0);
	UHeadMountedDisplayFunctionLibrary::ResetOrientationAndPosition(0.0f);
	EXPECT_NEAR(System->GetBaseRotation().Yaw, 90.0, 1e-3);
	ExpectNear(System->GetBasePosition(), FVector(20.0, 10.0, 0.0));
	Test->Tick(Frame);
	ExpectNear(Pawn->Camera->GetRelativeLocation(), FVector(0.0, 0.0, 160.0));
	EXPECT_NEAR(Pawn->Camera->GetRelativeRotation().Yaw, 0.0, 1e-3);
	// The controller moved with the base: raw (30, 20) less the base (20, 10), turned back by 90.
	ExpectNear(Pawn->Right->GetRelativeLocation(), FVector(10.0, -10.0, 120.0));

	// Turning the base (a snap turn): the view turns the other way by the same angle.
	FRotator Base = System->GetBaseRotation();
	Base.Yaw -= 30.0;
	System->SetBaseRotation(Base);
	Test->Tick(Frame);
	EXPECT_NEAR(Pawn->Camera->GetRelativeRotation().Yaw, 30.0, 1e-3);

	// A controller that loses tracking keeps its last place and reports it.
	RunTo(1.6);
	EXPECT_EQ(Pawn->Left->CurrentTrackingStatus, ETrackingStatus::NotTracked);
	EXPECT_FALSE(Pawn->Left->IsTracked());

	// With the display switched off the camera no longer follows.
	UHeadMountedDisplayFunctionLibrary::EnableHMD(false);
	Pawn->Camera->SetRelativeLocation(FVector(1.0, 2.0, 3.0));
	Test->Tick(Frame);
	ExpectNear(Pawn->Camera->GetRelativeLocation(), FVector(1.0, 2.0, 3.0));
	UHeadMountedDisplayFunctionLibrary::GetOrientationAndPosition(Head, HeadPosition);
	EXPECT_TRUE(HeadPosition.IsZero());
}

TEST_F(FXRSessionTest, EyeLevelOriginsReportHeightsFromTheEyes)
{
	FXRScript Script = WalkingHeadScript();
	Script.TrackingOrigin = EHMDTrackingOrigin::View;
	StartWorld(Script);
	RunTo(1.0);
	FRotator Head;
	FVector Position;
	UHeadMountedDisplayFunctionLibrary::GetOrientationAndPosition(Head, Position);
	// The first head key (170) is the eye height.
	ExpectNear(Position, FVector(20.0, 10.0, -10.0));
	UHeadMountedDisplayFunctionLibrary::SetTrackingOrigin(EHMDTrackingOrigin::LocalFloor);
	UHeadMountedDisplayFunctionLibrary::GetOrientationAndPosition(Head, Position);
	ExpectNear(Position, FVector(20.0, 10.0, 160.0));
	EXPECT_EQ(UHeadMountedDisplayFunctionLibrary::GetTrackingOrigin(), EHMDTrackingOrigin::LocalFloor);
	// On an eye-level origin recentring also takes the height.
	UHeadMountedDisplayFunctionLibrary::SetTrackingOrigin(EHMDTrackingOrigin::Local);
	UHeadMountedDisplayFunctionLibrary::ResetOrientationAndPosition(0.0f, EOrientPositionSelector::Position);
	UHeadMountedDisplayFunctionLibrary::GetOrientationAndPosition(Head, Position);
	ExpectNear(Position, FVector::ZeroVector);
	EXPECT_NEAR(Head.Yaw, 90.0, 1e-3);
}

TEST_F(FXRSessionTest, ControllerButtonsAndSticksReachEnhancedInputActions)
{
	FXRScript Script = WalkingHeadScript();
	ASSERT_TRUE(Script.AddInput(0.2, EControllerHand::Right, TEXT("trigger"), 0.3f));
	ASSERT_TRUE(Script.AddInput(0.3, EControllerHand::Right, TEXT("trigger"), 0.9f));
	ASSERT_TRUE(Script.AddInput(0.3, EControllerHand::Left, TEXT("thumbstick_x"), 0.75f));
	ASSERT_TRUE(Script.AddInput(0.5, EControllerHand::Right, TEXT("trigger"), 0.0f));
	ASSERT_TRUE(Script.AddInput(0.5, EControllerHand::Left, TEXT("thumbstick_x"), 0.0f));
	// The left Touch controller has no "a" button; a second player's controller has no local player.
	EXPECT_FALSE(Script.AddInput(0.4, EControllerHand::Left, TEXT("a"), 1.0f));
	ASSERT_TRUE(Script.AddInput(0.4, EControllerHand::Right, TEXT("trigger"), 1.0f, 3));
	StartWorld(Script);

	RunTo(0.25);
	// A light pull moves the analog axis only.
	EXPECT_TRUE(Pawn->Log.IsEmpty());
	EXPECT_NEAR(PC->GetInputAnalogKeyState(FKey(TEXT("MotionController_Right_TriggerAxis"))), 0.3f, 1e-6);
	RunTo(0.4);
	EXPECT_EQ(Pawn->Log, (TArray<FString>{TEXT("TriggerStarted")}));
	ASSERT_FALSE(Pawn->ThumbValues.IsEmpty());
	EXPECT_FLOAT_EQ(Pawn->ThumbValues.Last(), 0.75f);
	// The stick is held: its value arrives every frame.
	const int32 ThumbFrames = Pawn->ThumbValues.Num();
	Test->Tick(Frame);
	EXPECT_EQ(Pawn->ThumbValues.Num(), ThumbFrames + 1);
	RunTo(0.6);
	EXPECT_EQ(Pawn->Log, (TArray<FString>{TEXT("TriggerStarted"), TEXT("TriggerCompleted")}));
	const int32 AfterRelease = Pawn->ThumbValues.Num();
	Test->Tick(Frame);
	EXPECT_EQ(Pawn->ThumbValues.Num(), AfterRelease);

	// A button pressed from code at the current time.
	ASSERT_TRUE(System->SetInput(EControllerHand::Right, TEXT("MotionController_Right_TriggerAxis"), 1.0f));
	Test->Tick(Frame);
	EXPECT_EQ(Pawn->Log.Last(), TEXT("TriggerStarted"));
}

TEST_F(FXRSessionTest, HandTrackingReportsJointsInWorldSpace)
{
	FXRScript Script = WalkingHeadScript();
	const FTransform Wrist(FRotator(0.0, 0.0, 0.0), FVector(40.0, 10.0, 110.0));
	ASSERT_TRUE(Script.AddHandGesture(0.2, EControllerHand::Right, FName(TEXT("pinch_index")), Wrist));
	ASSERT_TRUE(Script.AddHandGesture(0.2, EControllerHand::Left, FName(TEXT("fist")), Wrist));
	ASSERT_TRUE(Script.AddHandLost(0.6, EControllerHand::Right));
	StartWorld(Script);

	FXRHandTrackingState State;
	EXPECT_TRUE(UHeadMountedDisplayFunctionLibrary::GetHandTrackingState(Pawn, EXRSpaceType::UnrealWorldSpace, EControllerHand::Right, State));
	EXPECT_EQ(State.TrackingStatus, ETrackingStatus::NotTracked);
	EXPECT_TRUE(State.HandKeyLocations.IsEmpty());

	RunTo(0.3);
	ASSERT_TRUE(UHeadMountedDisplayFunctionLibrary::GetHandTrackingState(Pawn, EXRSpaceType::UnrealWorldSpace, EControllerHand::Right, State));
	ASSERT_EQ(State.TrackingStatus, ETrackingStatus::Tracked);
	ASSERT_EQ(State.HandKeyLocations.Num(), EHandKeypointCount);
	ASSERT_EQ(State.HandKeyRotations.Num(), EHandKeypointCount);
	const TArray<FVector>& J = State.HandKeyLocations;
	ExpectNear(J[int32(EHandKeypoint::Wrist)], PawnLocation + Wrist.GetLocation());
	// A pinch: the thumb tip touches the index tip and no other fingertip.
	EXPECT_LT(FVector::Dist(J[int32(EHandKeypoint::ThumbTip)], J[int32(EHandKeypoint::IndexTip)]), 2.5);
	EXPECT_GT(FVector::Dist(J[int32(EHandKeypoint::ThumbTip)], J[int32(EHandKeypoint::MiddleTip)]), 2.5);
	// The right thumb lies on the hand's -Y side; the palm faces down.
	EXPECT_LT(J[int32(EHandKeypoint::ThumbMetacarpal)].Y, J[int32(EHandKeypoint::Wrist)].Y);
	const FVector Palm = -((J[6] - J[1]) ^ (J[21] - J[1])).GetSafeNormal();
	EXPECT_LT(Palm.Z, -0.9);

	// The left fist: every fingertip curled within 8 of the wrist, the thumb on the +Y side.
	FXRHandTrackingState LeftState;
	ASSERT_TRUE(UHeadMountedDisplayFunctionLibrary::GetHandTrackingState(Pawn, EXRSpaceType::UnrealTrackingSpace, EControllerHand::Left, LeftState));
	for (const EHandKeypoint Tip : {EHandKeypoint::IndexTip, EHandKeypoint::MiddleTip, EHandKeypoint::RingTip, EHandKeypoint::LittleTip})
	{
		EXPECT_LT(FVector::Dist(LeftState.HandKeyLocations[int32(Tip)], Wrist.GetLocation()), 8.0);
	}
	EXPECT_GT(LeftState.HandKeyLocations[int32(EHandKeypoint::ThumbMetacarpal)].Y, Wrist.GetLocation().Y);

	// The controller data carries the same joints and the controller's own status.
	FXRMotionControllerData Data;
	UHeadMountedDisplayFunctionLibrary::GetMotionControllerData(Pawn, EControllerHand::Right, Data);
	EXPECT_TRUE(Data.bValid);
	EXPECT_EQ(Data.TrackingStatus, ETrackingStatus::NotTracked);
	EXPECT_EQ(Data.HandKeyPositions.Num(), EHandKeypointCount);

	RunTo(0.7);
	ASSERT_TRUE(UHeadMountedDisplayFunctionLibrary::GetHandTrackingState(Pawn, EXRSpaceType::UnrealWorldSpace, EControllerHand::Right, State));
	EXPECT_EQ(State.TrackingStatus, ETrackingStatus::NotTracked);
	EXPECT_TRUE(State.HandKeyLocations.IsEmpty());
}

// The console commands drive the playing headset from now on: a button press and release, a bare
// hand that replaces the controller, and its loss; lines they cannot read change nothing.
TEST_F(FXRSessionTest, ConsoleCommandsPressButtonsAndSwapTheControllerForABareHand)
{
	StartWorld(WalkingHeadScript());
	RunTo(0.5);
	UWorld* World = Test->GetWorld();
	const auto Run = [&](const TCHAR* Line) {
		IConsoleManager::Get().ProcessUserConsoleInput(Line, *GLog, World);
		Test->Tick(Frame);
	};
	FXRMotionControllerData Data;
	UHeadMountedDisplayFunctionLibrary::GetMotionControllerData(Pawn, EControllerHand::Right, Data);
	ASSERT_EQ(Data.TrackingStatus, ETrackingStatus::Tracked);

	Run(TEXT("xr.Input right trigger 1"));
	EXPECT_EQ(Pawn->Log, (TArray<FString>{TEXT("TriggerStarted")}));
	Run(TEXT("xr.Input right trigger 0"));
	EXPECT_EQ(Pawn->Log, (TArray<FString>{TEXT("TriggerStarted"), TEXT("TriggerCompleted")}));

	const TCHAR* const Refused[] = {TEXT("xr.Input middle trigger 1"), TEXT("xr.Input right trigger x"), TEXT("xr.Input right"),
		TEXT("xr.Hand right open 1 2"), TEXT("xr.Hand right wave 1 2 3"), TEXT("xr.Hand right open 1 2 nan"), TEXT("xr.Hand up lost"), TEXT("xr.Hand")};
	for (const TCHAR* Line : Refused)
	{
		Run(Line);
		UHeadMountedDisplayFunctionLibrary::GetMotionControllerData(Pawn, EControllerHand::Right, Data);
		EXPECT_EQ(Data.TrackingStatus, ETrackingStatus::Tracked) << TCHAR_TO_UTF8(Line);
		EXPECT_EQ(Pawn->Log.Num(), 2) << TCHAR_TO_UTF8(Line);
	}

	Run(TEXT("xr.Hand right pinch_index 40 10 110"));
	FXRHandTrackingState State;
	ASSERT_TRUE(UHeadMountedDisplayFunctionLibrary::GetHandTrackingState(Pawn, EXRSpaceType::UnrealWorldSpace, EControllerHand::Right, State));
	ASSERT_EQ(State.TrackingStatus, ETrackingStatus::Tracked);
	ASSERT_EQ(State.HandKeyLocations.Num(), EHandKeypointCount);
	ExpectNear(State.HandKeyLocations[int32(EHandKeypoint::Wrist)], PawnLocation + FVector(40.0, 10.0, 110.0));
	UHeadMountedDisplayFunctionLibrary::GetMotionControllerData(Pawn, EControllerHand::Right, Data);
	EXPECT_EQ(Data.TrackingStatus, ETrackingStatus::NotTracked) << "a bare hand holds no controller";

	Run(TEXT("xr.Hand right lost"));
	ASSERT_TRUE(UHeadMountedDisplayFunctionLibrary::GetHandTrackingState(Pawn, EXRSpaceType::UnrealWorldSpace, EControllerHand::Right, State));
	EXPECT_EQ(State.TrackingStatus, ETrackingStatus::NotTracked);
}

TEST_F(FXRSessionTest, HapticsAreRecordedPerHand)
{
	StartWorld(WalkingHeadScript());
	RunTo(0.1);
	PC->SetHapticsByValue(0.0f, 0.75f, EControllerHand::Right);
	EXPECT_FLOAT_EQ(System->GetHapticValues(EControllerHand::Right).Amplitude, 0.75f);
	EXPECT_FLOAT_EQ(System->GetHapticValues(EControllerHand::Left).Amplitude, 0.0f);
	// Both hands; values beyond 0..1 are clamped.
	PC->SetHapticsByValue(2.0f, 1.5f, EControllerHand::AnyHand);
	EXPECT_FLOAT_EQ(System->GetHapticValues(EControllerHand::Left).Amplitude, 1.0f);
	EXPECT_FLOAT_EQ(System->GetHapticValues(EControllerHand::Left).Frequency, 1.0f);
	PC->StopHapticEffect(EControllerHand::Left);
	EXPECT_FLOAT_EQ(System->GetHapticValues(EControllerHand::Left).Amplitude, 0.0f);
	EXPECT_FLOAT_EQ(System->GetHapticValues(EControllerHand::Right).Amplitude, 1.0f);
	// Refused: not a number, hands the headset does not have.
	PC->SetHapticsByValue(0.0f, NAN, EControllerHand::Right);
	PC->SetHapticsByValue(0.0f, 0.5f, EControllerHand::Pad);
	PC->SetHapticsByValue(0.0f, 0.5f, EControllerHand(200));
	const TArray<FScriptedXRHapticEvent>& Log = System->GetHapticLog();
	ASSERT_EQ(Log.Num(), 4);
	EXPECT_EQ(Log[0].Hand, EControllerHand::Right);
	EXPECT_NEAR(Log[0].Time, System->GetTime(), 1e-9);
	EXPECT_EQ(Log[3].Hand, EControllerHand::Left);
	EXPECT_FLOAT_EQ(Log[3].Amplitude, 0.0f);
}

TEST_F(FXRSessionTest, BadPosesAndControllerIdsAreRefused)
{
	FXRScript Script = WalkingHeadScript();
	const int32 Keys = Script.HMDKeys.Num();
	// Script building: non-finite values, wrong hands, wrong joint counts, negative times.
	EXPECT_FALSE(Script.AddHMDPose(2.0, FVector(NAN, 0.0, 0.0), FRotator::ZeroRotator));
	EXPECT_FALSE(Script.AddHMDPose(2.0, FVector::ZeroVector, FRotator(0.0, INFINITY, 0.0)));
	EXPECT_FALSE(Script.AddHMDPose(-1.0, FVector::ZeroVector, FRotator::ZeroRotator));
	EXPECT_FALSE(Script.AddHMDPose(NAN, FVector::ZeroVector, FRotator::ZeroRotator));
	EXPECT_EQ(Script.HMDKeys.Num(), Keys);
	EXPECT_FALSE(Script.AddControllerPose(2.0, EControllerHand::Pad, ETrackingStatus::Tracked, FVector::ZeroVector, FRotator::ZeroRotator));
	EXPECT_FALSE(Script.AddControllerPose(2.0, EControllerHand::Left, ETrackingStatus::Tracked, FVector(0.0, 0.0, INFINITY), FRotator::ZeroRotator));
	TArray<FTransform> Joints;
	ASSERT_TRUE(FXRScript::MakeHandJoints(FName(TEXT("open")), EControllerHand::Left, FTransform::Identity, 1.0f, Joints));
	Joints.Pop();
	EXPECT_FALSE(Script.AddHandJoints(2.0, EControllerHand::Left, ETrackingStatus::Tracked, Joints));
	EXPECT_FALSE(FXRScript::MakeHandJoints(FName(TEXT("wave")), EControllerHand::Left, FTransform::Identity, 1.0f, Joints));
	EXPECT_FALSE(FXRScript::MakeHandJoints(FName(TEXT("open")), EControllerHand::Left, FTransform::Identity, NAN, Joints));
	EXPECT_FALSE(Script.AddInput(2.0, EControllerHand::Right, TEXT("trigger"), NAN));
	EXPECT_FALSE(Script.AddInput(2.0, EControllerHand::AnyHand, TEXT("trigger"), 1.0f));
	StartWorld(Script);
	RunTo(0.5);

	// The running system keeps its state when given non-finite values.
	const FQuat BaseBefore = System->GetBaseOrientation();
	const FVector BasePositionBefore = System->GetBasePosition();
	System->SetBaseRotation(FRotator(NAN, 0.0, 0.0));
	System->SetBaseOrientation(FQuat(0.0, 0.0, 0.0, 0.0));
	System->SetBasePosition(FVector(INFINITY, 0.0, 0.0));
	UHeadMountedDisplayFunctionLibrary::ResetOrientationAndPosition(NAN, EOrientPositionSelector::Orientation);
	System->UpdateTrackingToWorldTransform(FTransform(FVector(NAN, 0.0, 0.0)));
	System->SetTime(-4.0);
	EXPECT_TRUE(System->GetBaseOrientation().Equals(BaseBefore));
	EXPECT_EQ(System->GetBasePosition(), BasePositionBefore);
	EXPECT_FALSE(System->GetTrackingToWorldTransform().ContainsNaN());
	EXPECT_NEAR(System->GetTime(), 0.5, 1e-6);
	Test->Tick(Frame);
	EXPECT_FALSE(Pawn->Camera->GetComponentTransform().ContainsNaN());

	// Out-of-range devices and controllers.
	FQuat Orientation;
	FVector Position;
	EXPECT_FALSE(System->GetCurrentPose(7, Orientation, Position));
	EXPECT_FALSE(System->GetCurrentPose(-1, Orientation, Position));
	FRotator Rotation;
	EXPECT_FALSE(System->GetControllerOrientationAndPosition(1, FXRMotionControllerBase::RightHandSourceId, Rotation, Position, 100.0f));
	EXPECT_FALSE(System->GetControllerOrientationAndPosition(-1, FXRMotionControllerBase::RightHandSourceId, Rotation, Position, 100.0f));
	EXPECT_FALSE(System->GetControllerOrientationAndPosition(0, FName(TEXT("Elbow")), Rotation, Position, 100.0f));
	EXPECT_FALSE(System->GetControllerOrientationAndPosition(0, FXRMotionControllerBase::RightHandSourceId, Rotation, Position, NAN));
	FXRMotionControllerData Data;
	EXPECT_FALSE(System->GetMotionControllerData(nullptr, EXRSpaceType::UnrealTrackingSpace, EControllerHand::Pad, Data));
	EXPECT_FALSE(Data.bValid);
	// A component of another player, or with a refused index, is not tracked.
	Pawn->Right->SetAssociatedPlayerIndex(-3);
	EXPECT_EQ(Pawn->Right->PlayerIndex, 0);
	Pawn->Right->SetAssociatedPlayerIndex(2);
	Test->Tick(Frame);
	EXPECT_EQ(Pawn->Right->CurrentTrackingStatus, ETrackingStatus::NotTracked);
	const FVector Kept = Pawn->Right->GetRelativeLocation();
	Test->Tick(Frame);
	EXPECT_EQ(Pawn->Right->GetRelativeLocation(), Kept);
}

TEST(XRWithoutSystem, TheLibraryAnswersNeutralValues)
{
	ASSERT_FALSE(GetEngineXRSystem().IsValid());
	FRotator Rotation(1.0, 2.0, 3.0);
	FVector Position(1.0, 2.0, 3.0);
	UHeadMountedDisplayFunctionLibrary::GetOrientationAndPosition(Rotation, Position);
	EXPECT_TRUE(Rotation.IsZero());
	EXPECT_TRUE(Position.IsZero());
	EXPECT_FALSE(UHeadMountedDisplayFunctionLibrary::IsHeadMountedDisplayEnabled());
	EXPECT_FALSE(UHeadMountedDisplayFunctionLibrary::EnableHMD(true));
	EXPECT_TRUE(UHeadMountedDisplayFunctionLibrary::GetHMDDeviceName().IsNone());
	EXPECT_EQ(UHeadMountedDisplayFunctionLibrary::GetXRSystemFlags(), 0);
	EXPECT_TRUE(UHeadMountedDisplayFunctionLibrary::EnumerateTrackedDevices().IsEmpty());
	FXRHandTrackingState State;
	EXPECT_FALSE(UHeadMountedDisplayFunctionLibrary::GetHandTrackingState(nullptr, EXRSpaceType::UnrealWorldSpace, EControllerHand::Left, State));
	UHeadMountedDisplayFunctionLibrary::ResetOrientationAndPosition(NAN);
	EXPECT_TRUE(UHeadMountedDisplayFunctionLibrary::GetTrackingToWorldTransform(nullptr).Equals(FTransform::Identity));
}
