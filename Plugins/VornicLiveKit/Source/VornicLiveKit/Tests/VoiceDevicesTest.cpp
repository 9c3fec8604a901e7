// The voice manager's input devices: the user's choice while it is present (letter case ignored),
// the system default otherwise, then the first device; names resolved by id with the active
// device standing in for an unknown one.
#include "VirtualCaptureDevices.h"
#include "VornicVoiceManager.h"

#include <gtest/gtest.h>

namespace
{
	bool AddDevice(const TCHAR* Name, const TCHAR* Id)
	{
		Audio::FVirtualCaptureDeviceDesc Desc;
		Desc.Name = Name;
		Desc.Id = Id;
		Desc.SampleRate = 16000;
		Desc.NumChannels = 1;
		return Audio::FVirtualCaptureDevices::Get().AddSignalDevice(Desc, Audio::FVirtualCaptureSignal());
	}
}

TEST(VoiceDevices, TheChosenDeviceWhilePresentThenTheDefaultThenTheFirst)
{
	Audio::FVirtualCaptureDevices& Devices = Audio::FVirtualCaptureDevices::Get();
	Devices.RemoveAllDevices();
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	Voice.SetAudioInputDevice(FString());
	EXPECT_EQ(Voice.GetActiveAudioInputDeviceId(), TEXT(""));
	EXPECT_EQ(Voice.ResolveInputDeviceName(TEXT("desk")), TEXT(""));

	ASSERT_TRUE(AddDevice(TEXT("Desk microphone"), TEXT("desk")));
	ASSERT_TRUE(AddDevice(TEXT("Headset microphone"), TEXT("head")));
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
	ASSERT_TRUE(AddDevice(TEXT("Desk microphone"), TEXT("desk")));
	EXPECT_EQ(Voice.GetActiveAudioInputDeviceId(), TEXT("desk"));
	Voice.SetAudioInputDevice(FString());
	Devices.RemoveAllDevices();
}
