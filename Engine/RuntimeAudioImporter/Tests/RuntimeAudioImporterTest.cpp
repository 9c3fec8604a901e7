// Run-time imports of sound files made by sox: the wave's length, rate and channels; garbage, missing
// files and a format that does not match fail with their status; every answer arrives once, on the
// game thread.

#include "RuntimeAudioImporterLibrary.h"

#include "Async/TaskGraphInterfaces.h"
#include "HAL/PlatformTLS.h"
#include "Misc/FileHelper.h"
#include "Sound/ImportedSoundWave.h"
#include "Tests/GameThreadPump.h"

#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>

namespace
{
	// What one import answered. The initial status is one that no test expects, so an answer that
	// never arrives cannot pass for a result.
	struct FAnswer
	{
		int32 Calls = 0;
		bool bGameThread = false;
		UImportedSoundWave* Wave = nullptr;
		ERuntimeImportStatus Status = ERuntimeImportStatus::SoundWaveDeclarationError;
	};

	class RuntimeAudioImporterTest : public testing::Test
	{
	protected:
		void SetUp() override
		{
			// A fresh GUID in the name keeps runs at the same time out of each other's files.
			Folder = std::filesystem::temp_directory_path() / ("audio-import-" + std::string(TCHAR_TO_UTF8(*FGuid::NewGuid().ToString())));
			std::filesystem::create_directories(Folder);
		}
		void TearDown() override
		{
			// The error_code overload reports failure without throwing, so a folder that cannot be
			// removed does not fail the test.
			std::error_code Ignored;
			std::filesystem::remove_all(Folder, Ignored);
		}

		// A file made by sox: Seconds of a 440 Hz tone at Rate with Channels.
		FString Sox(const char* Name, double Seconds, int32 Rate, int32 Channels)
		{
			const std::filesystem::path Path = Folder / Name;
			// sox picks the container from the file name's extension, which is how the same
			// command yields wav, flac and ogg files.
			const std::string Command = "sox -n -r " + std::to_string(Rate) + " -c " + std::to_string(Channels) + " '" + Path.string()
				+ "' synth " + std::to_string(Seconds) + " sine 440 2>/dev/null";
			// A failed command is recorded with its text but does not stop here; the path is
			// returned all the same.
			EXPECT_EQ(std::system(Command.c_str()), 0) << Command;
			return UTF8_TO_TCHAR(Path.c_str());
		}

		// Runs one import and returns its answer. The listener is bound before Start because some
		// failures, such as a missing file, are broadcast inside the import call. It refers to the
		// local Answer, so an importer must not be started again after this returns.
		static FAnswer Wait(URuntimeAudioImporterLibrary* Importer, TFunctionRef<void()> Start)
		{
			FAnswer Answer;
			Importer->OnResultNative.AddLambda([&Answer](URuntimeAudioImporterLibrary*, UImportedSoundWave* Wave, ERuntimeImportStatus Status)
			{
				++Answer.Calls;
				Answer.bGameThread = IsInGameThread();
				Answer.Wave = Wave;
				Answer.Status = Status;
			});
			Start();
			VornicTests::PumpUntil([&Answer] { return Answer.Calls != 0; }, 30.0);
			// Draining the queue after the first answer gives a duplicate the chance to arrive and
			// show up in Calls.
			FGameThreadQueue::Drain();
			return Answer;
		}

		std::filesystem::path Folder;
	};
}

TEST_F(RuntimeAudioImporterTest, SoxFilesImportWithTheirLengthRateAndChannels)
{
	struct FCase
	{
		const char* Name;
		double Seconds;
		int32 Rate;
		int32 Channels;
	};
	// Each case differs in container, length and rate, and both mono and stereo occur, so a value
	// carried over or hard-coded would show.
	for (const FCase& Case : {FCase{"tone.wav", 1.5, 44100, 2}, FCase{"tone.flac", 0.5, 16000, 1}, FCase{"tone.ogg", 1.0, 48000, 2}})
	{
		const FString Path = Sox(Case.Name, Case.Seconds, Case.Rate, Case.Channels);
		URuntimeAudioImporterLibrary* Importer = URuntimeAudioImporterLibrary::CreateRuntimeAudioImporter();
		const FAnswer Answer = Wait(Importer, [&] { Importer->ImportAudioFromFile(Path, ERuntimeAudioFormat::Auto); });
		EXPECT_EQ(Answer.Calls, 1) << Case.Name;
		EXPECT_TRUE(Answer.bGameThread) << Case.Name;
		EXPECT_EQ(Answer.Status, ERuntimeImportStatus::SuccessfulImport) << Case.Name;
		// Stops the test on a null wave, since the checks below dereference it.
		ASSERT_NE(Answer.Wave, nullptr) << Case.Name;
		EXPECT_NEAR(Answer.Wave->GetDuration(), Case.Seconds, 0.01) << Case.Name;
		EXPECT_EQ(Answer.Wave->SampleRate, Case.Rate) << Case.Name;
		EXPECT_EQ(Answer.Wave->NumChannels, Case.Channels) << Case.Name;
		// Rewinding stays inside the sound.
		EXPECT_TRUE(Answer.Wave->RewindPlaybackTime(float(Case.Seconds / 2)));
		// The two refused calls must leave the time alone: for the 1.5 second wav it stays at the
		// 0.75 set just before.
		EXPECT_FALSE(Answer.Wave->RewindPlaybackTime(float(Case.Seconds + 1)));
		EXPECT_FALSE(Answer.Wave->RewindPlaybackTime(-1.f));
		EXPECT_NEAR(Answer.Wave->GetPlaybackTime(), Case.Seconds / 2, 1e-4);
	}
}

TEST_F(RuntimeAudioImporterTest, BadInputFailsWithItsStatus)
{
	const FString Wav = Sox("tone.wav", 0.2, 8000, 1);
	TArray<uint8> WavBytes;
	ASSERT_TRUE(FFileHelper::LoadFileToArray(WavBytes, *Wav));
	TArray<uint8> Garbage;
	for (int32 i = 0; i < 4096; ++i)
	{
		// The pattern is the same in every run and starts with 0x00, 0xEF, which matches neither a
		// known tag nor an MPEG frame sync.
		Garbage.Add(uint8((i * 7919) & 0xFF));
	}
	// 30 bytes keep the RIFF and WAVE tags, so the format is recognised, but end before any sample
	// data. The failure therefore has to come from the decoder.
	TArray<uint8> Truncated(WavBytes.GetData(), 30);

	struct FCase
	{
		const char* What;
		TFunction<void(URuntimeAudioImporterLibrary*)> Start;
		ERuntimeImportStatus Expected;
	};
	// InvalidAudioFormat is reached in two ways here: garbage and empty data go through the worker
	// and fail to decode, while wav bytes requested as mp3 are refused before any decoding.
	const FCase Cases[] = {
		{"missing file", [](URuntimeAudioImporterLibrary* I) { I->ImportAudioFromFile(TEXT("/nonexistent/x.wav"), ERuntimeAudioFormat::Auto); }, ERuntimeImportStatus::AudioDoesNotExist},
		{"garbage", [&](URuntimeAudioImporterLibrary* I) { I->ImportAudioFromBuffer(Garbage, ERuntimeAudioFormat::Auto); }, ERuntimeImportStatus::InvalidAudioFormat},
		{"empty", [](URuntimeAudioImporterLibrary* I) { I->ImportAudioFromBuffer({}, ERuntimeAudioFormat::Auto); }, ERuntimeImportStatus::InvalidAudioFormat},
		{"truncated header", [&](URuntimeAudioImporterLibrary* I) { I->ImportAudioFromBuffer(Truncated, ERuntimeAudioFormat::Auto); }, ERuntimeImportStatus::FailedToReadAudioDataArray},
		{"wav read as mp3", [&](URuntimeAudioImporterLibrary* I) { I->ImportAudioFromBuffer(WavBytes, ERuntimeAudioFormat::Mp3); }, ERuntimeImportStatus::InvalidAudioFormat},
	};
	for (const FCase& Case : Cases)
	{
		// Each case gets a new importer, because the listener bound by Wait stays on the old one
		// and refers to an Answer that no longer exists.
		URuntimeAudioImporterLibrary* Importer = URuntimeAudioImporterLibrary::CreateRuntimeAudioImporter();
		const FAnswer Answer = Wait(Importer, [&] { Case.Start(Importer); });
		EXPECT_EQ(Answer.Calls, 1) << Case.What;
		EXPECT_EQ(Answer.Wave, nullptr) << Case.What;
		EXPECT_EQ(Answer.Status, Case.Expected) << Case.What;
	}
	// The same bytes named as what they are import.
	URuntimeAudioImporterLibrary* Importer = URuntimeAudioImporterLibrary::CreateRuntimeAudioImporter();
	// Only the requested format differs from the mp3 case above, which shows that the refusal
	// there came from the mismatch and not from the bytes.
	const FAnswer Answer = Wait(Importer, [&] { Importer->ImportAudioFromBuffer(WavBytes, ERuntimeAudioFormat::Wav); });
	EXPECT_EQ(Answer.Status, ERuntimeImportStatus::SuccessfulImport);
}
