// On-device recognition: a session fed 60 s of 48 kHz stereo speech in capture blocks (conversion to
// one channel at 16 kHz, the recogniser, the answers parsed into results on the session thread)
// paired in every iteration with a recogniser alone decoding the very samples the session's
// conversion gives its recogniser, block for block (converted once, before timing, by the same
// conversion call). Both sides decode identical audio, so the ratio is what the session adds: its
// conversion, its thread and queues, and the answer it asks for and parses after every block.
// Goal: at most 1.15 times the decoder's time. It fails when the session did not take every block
// (refused one, or stopped taking them) or recognised nothing, or the decoder missed samples.
#include "VavuveRoVedeFunctionLibrary.h"
#include "VavuveRoVedeModule.h"
#include "VavuveRoVedeSession.h"
#include "VavuveRoVedeVosk.h"
#include "vosk_api.h"

#include <benchmark/benchmark.h>
#include "../Common/PairedTimes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
	namespace fs = std::filesystem;
	const char* const ModelRoot = "/usr/share/pocketsphinx/model/en-us";
	constexpr int Seconds = 60;
	// One capture block: 1024 frames of two channels.
	constexpr size_t CaptureBlock = 1024 * 2;
	constexpr float RecognizerRate = 16000.0f;

	// The capture block of the stereo minute that starts at Start, as the session is fed it.
	FSessionAudioBuffer CaptureChunk(const std::vector<float>& Stereo48k, size_t Start)
	{
		FSessionAudioBuffer Chunk;
		Chunk.Samples.Append(Stereo48k.data() + Start, static_cast<int32>(std::min(CaptureBlock, Stereo48k.size() - Start)));
		Chunk.SampleRate = 48000;
		Chunk.NumChannels = 2;
		return Chunk;
	}

	struct FMaterial
	{
		std::string Folder;
		std::string ModelPath;
		std::vector<float> Stereo48k;
		// What the session's conversion makes of each capture block, end to end, and each block's length.
		std::vector<float> Mono16k;
		std::vector<int> BlockLengths;
		bool bReady = false;

		FMaterial()
		{
			std::string Pattern = (fs::temp_directory_path() / "vornic-speech-bench-XXXXXX").string();
			if (!mkdtemp(Pattern.data()) || !fs::is_directory(fs::path(ModelRoot) / "en-us"))
			{
				return;
			}
			Folder = Pattern;
			ModelPath = Folder + "/model";
			fs::create_directories(ModelPath);
			fs::create_directory_symlink(fs::path(ModelRoot) / "en-us", ModelPath + "/acoustic");
			fs::create_symlink(fs::path(ModelRoot) / "cmudict-en-us.dict", ModelPath + "/words.dict");
			fs::create_symlink(fs::path(ModelRoot) / "en-us.lm.bin", ModelPath + "/general.lm.bin");
			// Sentences made by espeak-ng, repeated to a minute, at 48 kHz stereo by sox.
			const std::string Text = "open the door and turn on the lights. the pump is running. close the valve now please.";
			const std::string Wav = Folder + "/speech.wav";
			const std::string Make = "espeak-ng -v en-us --stdout '" + Text + "' 2>/dev/null | sox -q -t wav - " + Wav + " pad 0 0.5 repeat 200 trim 0 " + std::to_string(Seconds);
			if (std::system(Make.c_str()) != 0
				|| std::system(("sox -q " + Wav + " -t raw -e floating-point -b 32 -r 48000 -c 2 " + Folder + "/s48.f32").c_str()) != 0)
			{
				return;
			}
			Stereo48k = Read(Folder + "/s48.f32");
			TArray<float> MonoScratch;
			TArray<float> ResampleScratch;
			for (size_t Start = 0; Start < Stereo48k.size(); Start += CaptureBlock)
			{
				FSessionAudioBuffer Chunk = CaptureChunk(Stereo48k, Start);
				const TArrayView<float> Samples = UVavuveRoVedeFunctionLibrary::ConvertAudioBufferToVoiceAPIRequirement(Chunk, MonoScratch, ResampleScratch, RecognizerRate);
				Mono16k.insert(Mono16k.end(), Samples.GetData(), Samples.GetData() + Samples.Num());
				BlockLengths.push_back(Samples.Num());
			}
			bReady = Stereo48k.size() >= size_t(Seconds - 1) * 96000 && Mono16k.size() >= size_t(Seconds - 1) * 16000;
		}
		~FMaterial()
		{
			std::error_code Ignored;
			if (!Folder.empty())
			{
				fs::remove_all(Folder, Ignored);
			}
		}
		static std::vector<float> Read(const std::string& Path)
		{
			std::ifstream In(Path, std::ios::binary);
			std::vector<char> Bytes((std::istreambuf_iterator<char>(In)), std::istreambuf_iterator<char>());
			std::vector<float> Out(Bytes.size() / sizeof(float));
			std::memcpy(Out.data(), Bytes.data(), Out.size() * sizeof(float));
			return Out;
		}
	};

	FMaterial& Material()
	{
		static FMaterial Made;
		return Made;
	}

	// Audio the session is fed ahead of its recogniser: well within what its queue holds
	// ([Audio] MaxRecognitionQueueSeconds, 30 s by default), as a microphone that keeps speaking would
	// keep it filled.
	constexpr double FedAheadSeconds = 5.0;
	// The longest the session may go without taking a block before the run counts as failed.
	constexpr auto StallLimit = std::chrono::seconds(60);

	// Waits until Ready holds; false when the session's processed count stood still for StallLimit.
	template <typename FReady>
	bool WaitWhileProcessing(const FVavuveRoVedeVoskSession& Vosk, FReady Ready)
	{
		int64 Seen = Vosk.GetProcessedChunks();
		auto Since = std::chrono::steady_clock::now();
		while (!Ready())
		{
			std::this_thread::sleep_for(std::chrono::milliseconds(1));
			if (const int64 Now = Vosk.GetProcessedChunks(); Now != Seen)
			{
				Seen = Now;
				Since = std::chrono::steady_clock::now();
			}
			else if (std::chrono::steady_clock::now() - Since > StallLimit)
			{
				return false;
			}
		}
		return true;
	}

	// A session fed the minute of 48 kHz stereo in capture blocks, a few seconds ahead of what it has
	// processed, until it has processed every block; false unless it took every block and recognised
	// something (it never waits without an end: a session that stops taking blocks fails the run).
	bool RunSession(const FMaterial& M, const FString& ModelPath)
	{
		const int64 Chunks = static_cast<int64>(M.BlockLengths.size());
		TUniquePtr<FVavuveRoVedeSession> Session = FVavuveRoVedeModule::Get().GetRecognizer(TEXT("Vosk"))->CreateSession(TEXT("bench"), ModelPath);
		FVavuveRoVedeVoskSession* Vosk = static_cast<FVavuveRoVedeVoskSession*>(Session.Get());
		Session->StartSession();
		Session->SetListening(true);
		bool bTook = true;
		for (size_t Start = 0; bTook && Start < M.Stereo48k.size(); Start += CaptureBlock)
		{
			bTook = WaitWhileProcessing(*Vosk, [&] { return Session->GetQueuedSeconds() < FedAheadSeconds; })
				&& Session->EnqueueAudio(CaptureChunk(M.Stereo48k, Start));
		}
		bTook = bTook && WaitWhileProcessing(*Vosk, [&] { return Vosk->GetProcessedChunks() >= Chunks; });
		TArray<FSTLSpeechResult> Results;
		Session->FetchResults(Results);
		Session->StopAndWait();
		return bTook && Vosk->GetProcessedChunks() == Chunks && !Results.IsEmpty();
	}

	// The decoder alone with a fresh recogniser (the model loaded once, as the session's cache does),
	// fed the session's converted blocks in the session's block sizes; false unless it took every sample.
	bool RunDecoder(const FMaterial& M, VoskModel* Model)
	{
		VoskRecognizer* Recognizer = vosk_recognizer_new(Model, RecognizerRate);
		size_t Offset = 0;
		size_t Fed = 0;
		for (const int Length : M.BlockLengths)
		{
			if (vosk_recognizer_accept_waveform_f(Recognizer, M.Mono16k.data() + Offset, Length) >= 0)
			{
				Fed += static_cast<size_t>(Length);
			}
			Offset += static_cast<size_t>(Length);
		}
		benchmark::DoNotOptimize(vosk_recognizer_final_result(Recognizer));
		vosk_recognizer_free(Recognizer);
		return Fed == M.Mono16k.size();
	}

	// Both in every iteration (wall-clock: the session decodes on its own thread);
	// "session_over_decoder" is the ratio of their summed times.
	void BM_SessionOverDecoder(benchmark::State& State)
	{
		FMaterial& M = Material();
		if (!M.bReady)
		{
			State.SkipWithError("pocketsphinx-en-us, espeak-ng or sox is missing");
			return;
		}
		const FString ModelPath(UTF8_TO_TCHAR(M.ModelPath.c_str()));
		VoskModel* Model = vosk_model_new(M.ModelPath.c_str());
		// A first session loads the model into the session's cache; it is not measured.
		bool bWorked = Model != nullptr && RunSession(M, ModelPath);
		BenchPairs::FPairedTimes Times(BenchPairs::EPairClock::Wall);
		for (auto _ : State)
		{
			if (!bWorked)
			{
				break;
			}
			bWorked = Times.Time([&] { return RunSession(M, ModelPath); }, [&] { return RunDecoder(M, Model); });
		}
		if (Model)
		{
			vosk_model_free(Model);
		}
		if (!bWorked)
		{
			State.SkipWithError("the session did not take every block or recognised nothing, or the decoder missed samples");
			return;
		}
		Times.Report(State, "session", "decoder", "session_over_decoder");
		State.counters["samples"] = static_cast<double>(M.Mono16k.size());
	}
}

BENCHMARK(BM_SessionOverDecoder)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
