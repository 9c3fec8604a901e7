// WAV files: whatever audio goes in, 16 kHz mono 16-bit PCM with the plain 44-byte header comes out
// (checked with sox's own soxi); bytes that are no audio and missing files fail once, cleanly.
#include "ResourcesTestWorld.h"

#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Tools/VornicWaveManager.h"

#include <cstdio>
#include <cstring>

using namespace VornicResourcesTests;

namespace
{
	std::string Soxi(const std::string& Switch, const std::string& Path)
	{
		const std::string Command = "soxi " + Switch + " '" + Path + "' 2>/dev/null";
		std::string Out;
		if (FILE* Pipe = ::popen(Command.c_str(), "r"))
		{
			char Buffer[256];
			while (std::fgets(Buffer, sizeof(Buffer), Pipe))
			{
				Out += Buffer;
			}
			::pclose(Pipe);
		}
		while (!Out.empty() && (Out.back() == '\n' || Out.back() == ' '))
		{
			Out.pop_back();
		}
		return Out;
	}

	TArray<uint8> Bytes(const std::string& Text) { return TArray<uint8>(reinterpret_cast<const uint8*>(Text.data()), int32(Text.size())); }

	uint32 U32(const TArray<uint8>& Wav, int32 At) { return uint32(Wav[At]) | uint32(Wav[At + 1]) << 8 | uint32(Wav[At + 2]) << 16 | uint32(Wav[At + 3]) << 24; }
	uint32 U16(const TArray<uint8>& Wav, int32 At) { return uint32(Wav[At]) | uint32(Wav[At + 1]) << 8; }

	// The header fields every file of ours has.
	void ExpectNormalisedHeader(const TArray<uint8>& Wav)
	{
		ASSERT_GE(Wav.Num(), 44);
		EXPECT_EQ(std::memcmp(Wav.GetData(), "RIFF", 4), 0);
		EXPECT_EQ(U32(Wav, 4), uint32(Wav.Num() - 8));
		EXPECT_EQ(std::memcmp(Wav.GetData() + 8, "WAVEfmt ", 8), 0);
		EXPECT_EQ(U32(Wav, 16), 16u);
		EXPECT_EQ(U16(Wav, 20), 1u);
		EXPECT_EQ(U16(Wav, 22), 1u);
		EXPECT_EQ(U32(Wav, 24), 16000u);
		EXPECT_EQ(U32(Wav, 28), 32000u);
		EXPECT_EQ(U16(Wav, 32), 2u);
		EXPECT_EQ(U16(Wav, 34), 16u);
		EXPECT_EQ(std::memcmp(Wav.GetData() + 36, "data", 4), 0);
		EXPECT_EQ(U32(Wav, 40), uint32(Wav.Num() - 44));
	}

	class WaveFiles : public FResourcesTest
	{
	protected:
		// Writes and waits for the one answer; the flag it answered.
		bool Write(const FString& Path, const TArray<uint8>& Data)
		{
			int32 Answers = 0;
			bool bWritten = false;
			FVornicWaveManager::Get().WriteWaveFile(Path, Data, FVornicOnWaveFileWritten::CreateLambda([&](bool bOk) {
				++Answers;
				bWritten = bOk;
			}));
			EXPECT_TRUE(WaitFor([&] { return Answers > 0; }));
			Frames(3);
			EXPECT_EQ(Answers, 1);
			return bWritten;
		}
		bool Read(const FString& Path, TArray<uint8>& Out)
		{
			int32 Answers = 0;
			bool bRead = false;
			FVornicWaveManager::Get().ReadWaveFile(Path, FVornicOnWaveFileRead::CreateLambda([&](bool bOk, TArray<uint8> Wav) {
				++Answers;
				bRead = bOk;
				Out = MoveTemp(Wav);
			}));
			EXPECT_TRUE(WaitFor([&] { return Answers > 0; }));
			EXPECT_EQ(Answers, 1);
			return bRead;
		}
	};
}

TEST_F(WaveFiles, ASoxStereoRecordingIsWrittenAndReadAsSixteenKilohertzMono)
{
	// One second of a 440 Hz tone at 44.1 kHz, stereo, 16-bit, made by sox.
	ASSERT_TRUE(Folder.Run("sox -n -r 44100 -c 2 -b 16 tone.wav synth 1 sine 440 vol 0.5")) << "sox is needed (scripts/install-deps)";
	const std::string Tone = Folder.Read("tone.wav");
	const std::string Out = Folder.Path("out.wav");
	ASSERT_TRUE(Write(ToF(Out), Bytes(Tone)));

	EXPECT_EQ(Soxi("-r", Out), "16000");
	EXPECT_EQ(Soxi("-c", Out), "1");
	EXPECT_EQ(Soxi("-b", Out), "16");
	EXPECT_EQ(Soxi("-e", Out), "Signed Integer PCM");
	// The length survives the resampling (one second, give or take a few samples).
	const long Samples = std::atol(Soxi("-s", Out).c_str());
	EXPECT_NEAR(Samples, 16000, 16);
	TArray<uint8> Written;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(Written, *ToF(Out)));
	ExpectNormalisedHeader(Written);
	// The tone is still there: its peak is about half of full scale.
	int32 Peak = 0;
	for (int32 At = 44; At + 1 < Written.Num(); At += 2)
	{
		Peak = FMath::Max(Peak, FMath::Abs(int32(int16(U16(Written, At)))));
	}
	EXPECT_NEAR(Peak, 16384, 1500);

	// Read back: the same format; a file already in it keeps its samples.
	TArray<uint8> Read16k;
	ASSERT_TRUE(Read(ToF(Out), Read16k));
	ExpectNormalisedHeader(Read16k);
	EXPECT_EQ(Read16k, Written);
	TArray<uint8> ReadTone;
	ASSERT_TRUE(Read(ToF(Folder.Path("tone.wav")), ReadTone));
	ExpectNormalisedHeader(ReadTone);
}

TEST_F(WaveFiles, BytesThatAreNoAudioAndMissingFilesFailOnce)
{
	const std::string Out = Folder.Path("garbage.wav");
	ASSERT_TRUE(Folder.Write("previous.wav", "kept"));
	// A sox file cut inside its header.
	ASSERT_TRUE(Folder.Run("sox -n -r 8000 -c 1 short.wav synth 0.1 sine 300")) << "sox is needed (scripts/install-deps)";
	const std::string Truncated = Folder.Read("short.wav").substr(0, 40);
	for (const TArray<uint8>& Garbage : {Bytes(""), Bytes(std::string("RIFF\x10\0\0\0WAVEfmt ", 16)), Bytes(std::string(4096, '\x5a')), Bytes(Truncated)})
	{
		EXPECT_FALSE(Write(ToF(Out), Garbage));
		EXPECT_FALSE(fs::exists(Out));
	}
	// A failed write leaves an existing file as it was.
	EXPECT_FALSE(Write(ToF(Folder.Path("previous.wav")), Bytes("not audio")));
	EXPECT_EQ(Folder.Read("previous.wav"), "kept");

	TArray<uint8> Wav = Bytes("stale");
	EXPECT_FALSE(Read(ToF(Folder.Path("missing.wav")), Wav));
	EXPECT_EQ(Wav.Num(), 0);
	EXPECT_FALSE(Read(ToF(Folder.Path("previous.wav")), Wav));
	EXPECT_EQ(Wav.Num(), 0);
}

TEST_F(WaveFiles, AFileLongerThanItsCapIsNotRead)
{
	ASSERT_TRUE(Folder.Run("sox -n -r 16000 -c 1 -b 16 short.wav synth 0.1 sine 300")) << "sox is needed (scripts/install-deps)";
	const int64 Size = int64(Folder.Read("short.wav").size());
	for (const int64 Cap : {Size - 1, Size})
	{
		SCOPED_TRACE(Cap);
		GConfig->SetString(TEXT("VornicRecording"), TEXT("MaxWaveFileBytes"), *FString::Printf(TEXT("%lld"), static_cast<long long>(Cap)), GGameIni);
		TArray<uint8> Wav;
		EXPECT_EQ(Read(ToF(Folder.Path("short.wav")), Wav), Cap == Size);
	}
	GConfig->RemoveKey(TEXT("VornicRecording"), TEXT("MaxWaveFileBytes"), GGameIni);
}
