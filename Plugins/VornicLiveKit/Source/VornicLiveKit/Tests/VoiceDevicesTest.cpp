// The voice manager's input devices: the user's choice while it is present (letter case ignored),
// the system default otherwise, then the first device; names resolved by id with the active
// device standing in for an unknown one.
#include "VirtualCaptureDevices.h"
#include "VirtualMicrophones.h"
#include "VornicVoiceManager.h"

#include <gtest/gtest.h>

TEST(VoiceDevices, TheChosenDeviceWhilePresentThenTheDefaultThenTheFirst)
{
	VornicTest::FVirtualMicrophones Microphones;
	Audio::FVirtualCaptureDevices& Devices = Audio::FVirtualCaptureDevices::Get();
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	Voice.SetAudioInputDevice(FString());
	EXPECT_EQ(Voice.GetActiveAudioInputDeviceId(), TEXT(""));
	EXPECT_EQ(Voice.ResolveInputDeviceName(TEXT("desk")), TEXT(""));

	ASSERT_TRUE(Microphones.AddTone(TEXT("Desk microphone"), TEXT("desk"), 440.0f, 16000));
	ASSERT_TRUE(Microphones.AddTone(TEXT("Headset microphone"), TEXT("head"), 440.0f, 16000));
	ASSERT_TRUE(Devices.SetDefaultDevice(TEXT("head")));
	ASSERT_EQ(Voice.GetAudioInputDevices().Num(), 2);
	EXPECT_EQ(Voice.GetActiveAudioInputDeviceId(), TEXT("head"));

	Voice.SetAudioInputDevice(TEXT("DESK"));
	EXPECT_EQ(Voice.GetActiveAudioInputDeviceId(), TEXT("desk"));
	EXPECT_EQ(Voice.ResolveInputDeviceName(TEXT("Head")), TEXT("Headset microphone"));
	EXPECT_EQ(Voice.ResolveInputDeviceName(TEXT("")), TEXT("Desk microphone"));
	EXPECT_EQ(Voice.ResolveInputDeviceName(TEXT("gone")), TEXT("Desk microphone"));

	// The chosen device unplugged: the default again; the choice comes back with the device.
	ASSERT_TRUE(Devices.RemoveDevice(TEXT("desk")));
	EXPECT_EQ(Voice.GetActiveAudioInputDeviceId(), TEXT("head"));
	ASSERT_TRUE(Microphones.AddTone(TEXT("Desk microphone"), TEXT("desk"), 440.0f, 16000));
	EXPECT_EQ(Voice.GetActiveAudioInputDeviceId(), TEXT("desk"));
	Voice.SetAudioInputDevice(FString());
}

TEST(VoiceDevices, TheWatchTellsNewDevicesAndChangedListsAndMutingIsKept)
{
	VornicTest::FVirtualMicrophones Microphones;
	Audio::FVirtualCaptureDevices& Devices = Audio::FVirtualCaptureDevices::Get();
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	ASSERT_TRUE(Microphones.AddTone(TEXT("Desk microphone"), TEXT("desk"), 440.0f, 16000));
	Voice.Init(false);
	TArray<FString> New;
	int32 Changes = 0;
	Voice.OnNewInputDevice.BindLambda([&New](const FVornicAudioDevice& Device) { New.Add(Device.Id); });
	const FDelegateHandle Changed = Voice.OnAudioDevicesChanged.AddLambda([&Changes] { ++Changes; });

	EXPECT_TRUE(Voice.TickDevices(3.0f));
	EXPECT_EQ(Changes, 0);
	ASSERT_TRUE(Microphones.AddTone(TEXT("Headset microphone"), TEXT("head"), 440.0f, 16000));
	// A query in between does not hide the change from the watch.
	EXPECT_EQ(Voice.GetAudioInputDevices().Num(), 2);
	Voice.TickDevices(3.0f);
	EXPECT_EQ(New, (TArray<FString>{TEXT("head")}));
	EXPECT_EQ(Changes, 1);
	// Only the order changes: a changed list, no new device.
	ASSERT_TRUE(Devices.RemoveDevice(TEXT("desk")));
	ASSERT_TRUE(Microphones.AddTone(TEXT("Desk microphone"), TEXT("desk"), 440.0f, 16000));
	Voice.TickDevices(3.0f);
	EXPECT_EQ(New.Num(), 1);
	EXPECT_EQ(Changes, 2);

	// Muting this user's input is kept and shown on the local participant.
	TArray<bool> Muted;
	const FDelegateHandle Told = Voice.OnParticipantChanged.AddLambda([&Muted](const FVornicVoiceParticipant& P) { Muted.Add(P.bIsMuted); });
	EXPECT_TRUE(Voice.bInputMuted) << "the microphone starts muted";
	Voice.LocalIdentity = TEXT("Ada");
	Voice.UpdateParticipant({TEXT("ada"), TEXT("Ada"), true, false, true, false});
	Voice.ToggleMuteSelfInput(false);
	EXPECT_FALSE(Voice.bInputMuted);
	EXPECT_EQ(Muted, (TArray<bool>{true, false}));
	Voice.RemoveParticipant(TEXT("ADA"));
	EXPECT_EQ(Muted.Num(), 3);
	EXPECT_TRUE(Voice.GetParticipants().IsEmpty());
	// The listener: positional unless both locations are zero (the directions do not count).
	Voice.Set3DPositionalLocation(FVector::ZeroVector, FVector::ZeroVector, FVector(1, 0, 0), FVector(0, 0, 1));
	EXPECT_FALSE(Voice.bPositional);
	Voice.Set3DPositionalLocation(FVector::ZeroVector, FVector(0, 0, 1), FVector::ZeroVector, FVector::ZeroVector);
	EXPECT_TRUE(Voice.bPositional);

	Voice.OnParticipantChanged.Remove(Told);
	Voice.OnAudioDevicesChanged.Remove(Changed);
	Voice.OnNewInputDevice.Unbind();
	Voice.LocalIdentity.Empty();
	Voice.ToggleMuteSelfInput(true);
	Voice.Shutdown();
}
