// Without the voice library anywhere, voice says it is unavailable and where it looked, in order.
#include "LiveKitFfi.h"
#include "Misc/Paths.h"

#include <gtest/gtest.h>

TEST(VoiceLibrary, WithoutTheLibraryInitialisingFailsNamingEveryPlaceInOrder)
{
	FLiveKitFfi& Ffi = FLiveKitFfi::Get();
	EXPECT_FALSE(Ffi.Initialize());
	EXPECT_FALSE(Ffi.IsInitialized());
	const TArray<FString> Candidates = FLiveKitFfi::GetLibraryCandidates();
	ASSERT_EQ(Candidates.Num(), 3);
	EXPECT_TRUE(Candidates[0].EndsWith(TEXT("/VornicLiveKit/Binaries/ThirdParty/LiveKitFfi/Linux/liblivekit_ffi.so"))) << TCHAR_TO_UTF8(*Candidates[0]);
	EXPECT_EQ(Candidates[2], TEXT("liblivekit_ffi.so"));
	EXPECT_EQ(Ffi.GetLastError(), TEXT("could not load liblivekit_ffi.so (looked in ") + FString::Join(Candidates, TEXT(", ")) + TEXT(")"));
	// Nothing is asked of a library that is not there.
	Ffi.DropHandle(5);
	Ffi.Shutdown();
}
