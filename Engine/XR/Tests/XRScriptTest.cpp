// Reading headset scripts: a script of every kind of entry plays as written; malformed scripts are
// refused with the entry at fault.
#include "HeadMountedDisplayFunctionLibrary.h"
#include "ScriptedXRSystem.h"

#include <gtest/gtest.h>

namespace
{
	// The timeline is deliberately out of order, with a time 2 entry listed ahead of three at time
	// 1, so parsing has to sort it. The two hands carry different profiles because a profile
	// decides which button names a hand accepts: "trackpad_x" on the left is valid only with the
	// wand there. Fields such as the first head key's status and the controller's grip rotation
	// are left out to exercise their defaults.
	const TCHAR* const GFullScript = TEXT(R"({
		"system": "OpenXR", "device": "SteamVR/OpenXR : pico", "version": "test 1",
		"flags": ["HeadMounted", "HandTracking"], "trackingOrigin": "Stage", "worn": "NotWorn",
		"profiles": { "left": "/interaction_profiles/htc/vive_controller", "right": "/interaction_profiles/oculus/touch_controller" },
		"timeline": [
			{ "time": 0, "hmd": { "location": [0, 0, 160], "rotation": [0, 30, 0] } },
			{ "time": 2, "hmd": { "location": [0, 0, 160], "rotation": [0, 30, 0], "status": "NotTracked" } },
			{ "time": 1, "controller": { "hand": "left", "status": "Tracked", "location": [20, -10, 100], "aimRotation": [-20, 0, 0] } },
			{ "time": 1, "hand": { "hand": "right", "gesture": "open", "wrist": { "location": [30, 10, 100] }, "scale": 1.5 } },
			{ "time": 1, "input": { "hand": "left", "button": "trackpad_x", "value": -0.5 } },
			{ "time": 3, "headset": { "connected": false } }
		] })");
}

// Parses the script and checks the stored data, then installs it and moves the clock through 0,
// 1.5, 2.5 and 3.5, so that each stop lies between timeline entries and shows the state left by
// the latest one.
TEST(XRScript, AScriptOfEveryEntryPlaysAsWritten)
{
	FXRScript Script;
	FString Error;
	ASSERT_TRUE(FXRScript::ParseJson(GFullScript, Script, Error)) << TCHAR_TO_UTF8(*Error);
	EXPECT_EQ(Script.DeviceSystemName, TEXT("SteamVR/OpenXR : pico"));
	EXPECT_EQ(Script.SystemFlags, EXRSystemFlags::IsHeadMounted | EXRSystemFlags::SupportsHandTracking);
	EXPECT_EQ(Script.TrackingOrigin, EHMDTrackingOrigin::Stage);
	// Keys are kept in time order whatever order the file lists them in.
	ASSERT_EQ(Script.HMDKeys.Num(), 2);
	ASSERT_EQ(Script.InputKeys.Num(), 1);
	// The wand's trackpad is reported through the thumbstick key, so input mappings made for a
	// stick also receive it.
	EXPECT_EQ(Script.InputKeys[0].Key, FKey(TEXT("MotionController_Left_Thumbstick_X")));
	// The Vive wand has a trackpad but no thumbstick; the Touch controller the reverse.
	FKey Key;
	EXPECT_FALSE(Script.ResolveButton(EControllerHand::Left, TEXT("thumbstick"), Key));
	EXPECT_TRUE(Script.ResolveButton(EControllerHand::Right, TEXT("thumbstick"), Key));
	EXPECT_FALSE(Script.ResolveButton(EControllerHand::Right, TEXT("trackpad"), Key));
	// A real engine key is still refused when it is not a button of the hand's controller.
	EXPECT_FALSE(Script.ResolveButton(EControllerHand::Right, TEXT("SpaceBar"), Key));
	// The Touch controller senses the thumb resting on its stick, a button key of its own; the wand
	// does not.
	EXPECT_FALSE(Script.ResolveButton(EControllerHand::Left, TEXT("thumbstick_touch"), Key));
	ASSERT_TRUE(Script.ResolveButton(EControllerHand::Right, TEXT("thumbstick_touch"), Key));
	EXPECT_EQ(Key, FKey(TEXT("MotionController_Right_Thumbstick_Touch")));
	EXPECT_FALSE(Key.IsAnalog());

	// Installing makes this the engine's XR system, which is how the static library calls below
	// reach it without being handed the pointer.
	TSharedPtr<FScriptedXRSystem, ESPMode::ThreadSafe> System = FScriptedXRSystem::Install(Script);
	EXPECT_EQ(UHeadMountedDisplayFunctionLibrary::GetHMDWornState(), EHMDWornState::NotWorn);
	FString Profile;
	// A profile is reported once its controller has been seen.
	EXPECT_FALSE(System->GetCurrentInteractionProfile(EControllerHand::Left, Profile));
	// NAME_None matches any system, so the list is empty only because the clock is still at 0,
	// before the controller's key at time 1.
	TArray<FXRDeviceId> Devices = UHeadMountedDisplayFunctionLibrary::EnumerateTrackedDevices(NAME_None, EXRTrackedDeviceType::Controller);
	EXPECT_TRUE(Devices.IsEmpty());

	System->SetTime(1.5);
	EXPECT_TRUE(System->GetCurrentInteractionProfile(EControllerHand::Left, Profile));
	EXPECT_EQ(Profile, TEXT("/interaction_profiles/htc/vive_controller"));
	// The filter takes the script's "system" name, not its "device" name. Only the left controller
	// is listed, since the right side has a hand entry but no controller entry.
	Devices = UHeadMountedDisplayFunctionLibrary::EnumerateTrackedDevices(FName(TEXT("OpenXR")), EXRTrackedDeviceType::Controller);
	ASSERT_EQ(Devices.Num(), 1);
	EXPECT_EQ(Devices[0].DeviceId, FScriptedXRSystem::LeftControllerDeviceId);
	EXPECT_TRUE(UHeadMountedDisplayFunctionLibrary::EnumerateTrackedDevices(FName(TEXT("OtherXR"))).IsEmpty());
	// The aim pose differs from the grip where the script says so.
	FXRMotionControllerData Data;
	ASSERT_TRUE(System->GetMotionControllerData(nullptr, EXRSpaceType::UnrealTrackingSpace, EControllerHand::Left, Data));
	EXPECT_NEAR(Data.AimRotation.Rotator().Pitch, -20.0, 1e-3);
	// The entry gives an aimRotation but no rotation, so the grip stays level while the aim
	// pitches down by 20.
	EXPECT_NEAR(Data.GripRotation.Rotator().Pitch, 0.0, 1e-3);
	// A hand scaled 1.5: the middle finger chain is 1.5 times the open hand's 16.1.
	FXRHandTrackingState Hand;
	ASSERT_TRUE(System->GetHandTrackingState(nullptr, EXRSpaceType::UnrealTrackingSpace, EControllerHand::Right, Hand));
	const TArray<FVector>& J = Hand.HandKeyLocations;
	ASSERT_EQ(J.Num(), EHandKeypointCount);
	// Index 1 is the wrist, and 12 to 14 are the middle finger's proximal, intermediate and distal
	// joints. The three lengths should add up to 24.15, wherever the wrist is placed.
	EXPECT_NEAR(FVector::Dist(J[1], J[12]) + FVector::Dist(J[12], J[13]) + FVector::Dist(J[13], J[14]), 1.5 * 16.1, 0.05);

	// The headset's own tracking and connection follow the timeline.
	FQuat Orientation;
	FVector Position;
	EXPECT_TRUE(System->GetCurrentPose(IXRTrackingSystem::HMDDeviceId, Orientation, Position));
	System->SetTime(2.5);
	// The second head key repeats the first pose, so the status alone makes this fail. Lost
	// tracking does not count as a disconnected headset, which takes the entry at time 3.
	EXPECT_FALSE(System->GetCurrentPose(IXRTrackingSystem::HMDDeviceId, Orientation, Position));
	EXPECT_TRUE(UHeadMountedDisplayFunctionLibrary::IsHeadMountedDisplayConnected());
	System->SetTime(3.5);
	EXPECT_FALSE(UHeadMountedDisplayFunctionLibrary::IsHeadMountedDisplayConnected());
	EXPECT_FALSE(System->IsHeadTrackingAllowed());
	// The engine must be left without an XR system, because other tests start by asserting that
	// there is none.
	System->Uninstall();
	EXPECT_FALSE(GetEngineXRSystem().IsValid());
}

TEST(XRScript, MalformedScriptsAreRefused)
{
	// ErrorPart is matched as a substring, so a message may be reworded around it but must keep
	// that fragment.
	struct FCase
	{
		const TCHAR* Json;
		const TCHAR* ErrorPart;
	};
	// Most cases hold a single mistake, so the expected fragment shows which check refused it.
	// 1e999 is too large for a double and must fail as bad JSON, not as a wrong count of numbers.
	// In the case with two entries, entry 0 has a time but nothing to play, and it must be
	// reported ahead of the bad hand in entry 1.
	const FCase Cases[] = {
		{TEXT("[1, 2]"), TEXT("not a JSON object")},
		{TEXT(R"({"timeline": [{"hmd": {"location": [0, 0, 0]}}]})"), TEXT("entry 0")},
		{TEXT(R"({"timeline": [{"time": -1, "hmd": {}}]})"), TEXT("entry 0")},
		{TEXT(R"({"timeline": [{"time": 0, "hmd": {"location": [0, 0]}}]})"), TEXT("three numbers")},
		{TEXT(R"({"timeline": [{"time": 0, "hmd": {"location": [0, 0, 1e999]}}]})"), TEXT("JSON")},
		{TEXT(R"({"timeline": [{"time": 0, "hmd": {"status": "Lost"}}]})"), TEXT("unknown status")},
		{TEXT(R"({"timeline": [{"time": 0}, {"time": 0, "controller": {"hand": "middle"}}]})"), TEXT("entry 0")},
		{TEXT(R"({"timeline": [{"time": 0, "controller": {"hand": "middle"}}]})"), TEXT("\"left\" or \"right\"")},
		{TEXT(R"({"timeline": [{"time": 0, "hand": {"hand": "left", "joints": [{"location": [0, 0, 0]}]}}]})"), TEXT("joints")},
		{TEXT(R"({"timeline": [{"time": 0, "hand": {"hand": "left", "gesture": "wave"}}]})"), TEXT("hand shape")},
		{TEXT(R"({"timeline": [{"time": 0, "input": {"hand": "left", "button": "a"}}]})"), TEXT("no button")},
		{TEXT(R"({"timeline": [{"time": 0, "input": {"hand": "left", "button": "select", "controller": -2}}]})"), TEXT("controller")},
		{TEXT(R"({"flags": ["Wings"]})"), TEXT("unknown flag")},
		{TEXT(R"({"trackingOrigin": "Ceiling"})"), TEXT("tracking origin")},
	};
	for (const FCase& Case : Cases)
	{
		FXRScript Script;
		// A marker value set before parsing: finding it unchanged afterwards shows that a refused
		// script leaves the caller's object as it was.
		Script.DeviceSystemName = TEXT("kept");
		FString Error;
		EXPECT_FALSE(FXRScript::ParseJson(Case.Json, Script, Error)) << TCHAR_TO_UTF8(Case.Json);
		EXPECT_TRUE(Error.Contains(Case.ErrorPart)) << TCHAR_TO_UTF8(*Error);
		EXPECT_EQ(Script.DeviceSystemName, TEXT("kept"));
	}
	FXRScript Script;
	FString Error;
	EXPECT_FALSE(FXRScript::LoadFile(TEXT("/nonexistent/headset.json"), Script, Error));
	EXPECT_TRUE(Error.Contains(TEXT("cannot read")));
}
