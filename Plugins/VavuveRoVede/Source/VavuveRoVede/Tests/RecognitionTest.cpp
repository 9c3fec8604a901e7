// Recognition results and their matching, the audio conversion, sessions and their queues, the
// recogniser's answers, its model cache, and real speech (espeak-ng) recognised by the on-device
// recogniser with a grammar of commands and with the general model.
#include <gtest/gtest.h>

#include "Async/TaskGraphInterfaces.h"
#include "HAL/PlatformTime.h"
#include "Misc/ConfigCacheIni.h"
#include "SpeechTestAudio.h"
#include "VavuveRoVedeFunctionLibrary.h"
#include "VavuveRoVedeModule.h"
#include "VavuveRoVedeResult.h"
#include "VavuveRoVedeSession.h"
#include "VavuveRoVedeVosk.h"

#include <chrono>
#include <thread>

using namespace VavuveRoVedeTests;

namespace
{
	// Splits the sentence at spaces, dropping empty pieces, and adds each word through AppendWord
	// so that Words and WordsMap agree. Confidence stays 0.
	FSTLSpeechResult Heard(const TCHAR* Sentence)
	{
		FSTLSpeechResult Result;
		Result.Type = ESTLResultType::Final;
		Result.Sentence = Sentence;
		TArray<FString> Words;
		Result.Sentence.ParseIntoArray(Words, TEXT(" "), true);
		for (const FString& Word : Words)
		{
			Result.AppendWord(Word);
		}
		return Result;
	}

	// A session whose passes queue the batches it is given.
	class FScriptedSession : public FVavuveRoVedeSession
	{
	public:
		FScriptedSession() : FVavuveRoVedeSession(TEXT("Scripted")) {}
		// The session thread calls this class's RunRecognition and CleanupRecognition, so it has
		// to end here, before the overrides and the counters are gone; the base destructor would
		// be too late.
		~FScriptedSession() override { StopAndWait(); }
		// Opens the protected queueing step to the test thread. The result queue takes one
		// producer, which holds because RunRecognition here queues nothing itself.
		void Push(FSessionRecognitionResult Batch) { QueueResults(MoveTemp(Batch)); }
		bool Take(FSessionAudioBuffer& Out) { return TakeAudio(Out); }
		std::atomic<int32> Passes{0};
		std::atomic<int32> Cleanups{0};

	protected:
		bool RunRecognition() override
		{
			++Passes;
			// Waits up to 50 ms unless woken, which keeps an idle loop near 20 passes a second.
			WaitForWork(0.05);
			return true;
		}
		void CleanupRecognition() override { ++Cleanups; }
	};

	// Waits (bounded) for the condition, running game-thread work between checks.
	bool WaitUntil(TFunctionRef<bool()> Done, double Seconds = 30.0)
	{
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(Seconds);
		while (!Done() && std::chrono::steady_clock::now() < Deadline)
		{
			// Work sent to the game thread, such as the model announcement, runs on the test
			// thread here; without this a condition that waits for it would not come true.
			FGameThreadQueue::Drain();
			std::this_thread::sleep_for(std::chrono::milliseconds(5));
		}
		FGameThreadQueue::Drain();
		// Done runs again after it has returned true, so a condition that fetches results has to
		// append to them rather than start over.
		return Done();
	}

	// Feeds audio in blocks of 1024 frames, as the capture does, and collects the results.
	TArray<FSTLSpeechResult> Recognise(FVavuveRoVedeSession& Session, const std::vector<float>& Samples, int32 SampleRate, int32 Channels)
	{
		TArray<FSTLSpeechResult> Results;
		const size_t Block = 1024 * static_cast<size_t>(Channels);
		for (size_t Start = 0; Start < Samples.size(); Start += Block)
		{
			FSessionAudioBuffer Chunk;
			Chunk.Samples.Append(Samples.data() + Start, static_cast<int32>(std::min(Block, Samples.size() - Start)));
			Chunk.SampleRate = static_cast<uint32>(SampleRate);
			Chunk.NumChannels = Channels;
			// Blocks are queued at once, not at speaking pace, so the clip has to fit the
			// session's limit of waiting audio, 30 s by default.
			Session.EnqueueAudio(MoveTemp(Chunk));
		}
		// Results grows over the polls until a fetch brings a final. After 30 s without one it is
		// returned as it stands, perhaps empty, so callers check it.
		WaitUntil([&] {
			Session.FetchResults(Results);
			return Results.ContainsByPredicate([](const FSTLSpeechResult& R) { return R.Type == ESTLResultType::Final; });
		});
		return Results;
	}
}

TEST(SpeechResults, WordsAreListedUnderCaseInsensitiveKeysAndClearEmptiesAll)
{
	FSTLSpeechResult Result = Heard(TEXT("go left go"));
	ASSERT_EQ(Result.Words.Num(), 3);
	EXPECT_EQ(Result.WordsMap[TEXT("go")].WordIndices, (TArray<int32>{0, 2}));
	EXPECT_EQ(Result.WordsMap[TEXT("left")].WordIndices, (TArray<int32>{1}));

	FSTLSpeechResult Twice = Heard(TEXT("Stop stop"));
	ASSERT_EQ(Twice.WordsMap.Num(), 1);
	const TPair<FString, FSTLWordIndices>& Only = *Twice.WordsMap.CreateConstIterator();
	// Compared with case because the plain comparison of strings ignores it and would accept
	// "stop" too. The key must keep the spelling heard first.
	EXPECT_TRUE(Only.Key.Equals(TEXT("Stop"), ESearchCase::CaseSensitive));
	EXPECT_EQ(Twice.WordsMap.Find(TEXT("STOP"))->WordIndices, (TArray<int32>{0, 1}));

	Twice.Confidence = 0.5f;
	Twice.Clear();
	EXPECT_EQ(Twice.Type, ESTLResultType::None);
	EXPECT_TRUE(Twice.Sentence.IsEmpty() && Twice.Words.IsEmpty() && Twice.WordsMap.IsEmpty());
	EXPECT_EQ(Twice.Confidence, 0.0f);
}

TEST(SpeechResults, WordTestsAndOrderedWords)
{
	using L = UVavuveRoVedeResultFunctionLibrary;
	const FSTLSpeechResult Door = Heard(TEXT("Open the door"));
	EXPECT_TRUE(L::ContainsWord(Door, TEXT("OPEN")));
	EXPECT_TRUE(L::ContainsAllWords(Door, {TEXT("door"), TEXT("open")}));
	EXPECT_FALSE(L::ContainsAllWords(Door, {TEXT("door"), TEXT("window")}));
	EXPECT_TRUE(L::ContainsAllWords(Door, {}));
	EXPECT_FALSE(L::ContainsAnyWords(Door, {}));

	struct FCase
	{
		const TCHAR* Sentence;
		TArray<FString> Words;
		float Cutoff;
		float Score;
		bool bMatch;
	};
	// In "door open" the word "open" is found at position 1, and the search for "door" goes on
	// from there without finding it: one of two words, so 50. A cutoff of 50 is met and 50.1 is
	// not, yet the score is written in both cases.
	const FCase Cases[] = {
		{TEXT("door open"), {TEXT("open"), TEXT("door")}, 50.0f, 50.0f, true},
		{TEXT("open the door"), {TEXT("open"), TEXT("door")}, 100.0f, 100.0f, true},
		// The second word may match the word matched before.
		{TEXT("go"), {TEXT("go"), TEXT("go")}, 100.0f, 100.0f, true},
		{TEXT("door open"), {TEXT("open"), TEXT("door")}, 50.1f, 50.0f, false},
	};
	for (const FCase& Case : Cases)
	{
		float Score = -1.0f;
		EXPECT_EQ(L::ContainsWordsInOrder(Heard(Case.Sentence), Case.Words, Score, Case.Cutoff), Case.bMatch) << TCHAR_TO_UTF8(Case.Sentence);
		EXPECT_FLOAT_EQ(Score, Case.Score);
	}
	float Untouched = 7.0f;
	EXPECT_FALSE(L::ContainsWordsInOrder(Door, {}, Untouched, 0.0f));
	EXPECT_EQ(Untouched, 7.0f);
}

TEST(SpeechResults, FuzzyMatchingUsesEachMethodsScorerWithItsCutoff)
{
	using L = UVavuveRoVedeResultFunctionLibrary;
	EXPECT_LT(L::FuzzyMatchSentences(TEXT("Open"), TEXT("open"), ESTLFuzzyMatchMethod::Ratio, 0.0f), 100.0f);
	// Two empty strings are 0 for QuickRatio but 100 for Ratio, so the empty case cannot be
	// answered once for all methods.
	EXPECT_EQ(L::FuzzyMatchSentences(TEXT(""), TEXT(""), ESTLFuzzyMatchMethod::QuickRatio, 0.0f), 0.0f);
	EXPECT_EQ(L::FuzzyMatchSentences(TEXT(""), TEXT(""), ESTLFuzzyMatchMethod::Ratio, 0.0f), 100.0f);
	// 14 characters match in texts of 14 and 15, so the score is 100 * 2 * 14 / 29 = 96.5517.
	EXPECT_NEAR(L::FuzzyMatchSentences(TEXT("this is a test"), TEXT("this is a test!"), ESTLFuzzyMatchMethod::WeightedRatio, 0.0f), 96.5517f, 1e-3);
	EXPECT_EQ(L::FuzzyMatchSentences(TEXT("abcd"), TEXT("cdef"), ESTLFuzzyMatchMethod::PartialRatio, 70.0f), 0.0f);

	int32 Index = 5;
	float Similarity = 5.0f;
	L::GetFuzzyMatchBestResult(TEXT("lights on"), {TEXT("abc"), TEXT("xyz")}, ESTLFuzzyMatchMethod::TokenSortRatio, 90.0f, Index, Similarity);
	EXPECT_EQ(Index, -1);
	EXPECT_EQ(Similarity, 0.0f);
	// With their tokens sorted, "on lights" and "lights on" both score 100. The tie goes to the
	// earlier one, index 1, though the text at index 2 is identical.
	L::GetFuzzyMatchBestResult(TEXT("lights on"), {TEXT("music"), TEXT("on lights"), TEXT("lights on")}, ESTLFuzzyMatchMethod::TokenSortRatio, 0.0f, Index, Similarity);
	EXPECT_EQ(Index, 1);
	EXPECT_EQ(Similarity, 100.0f);
	TArray<float> All;
	L::GetFuzzyMatchSimilarities(TEXT("fuzzy was a bear"), {TEXT("fuzzy fuzzy was a bear"), TEXT("")}, ESTLFuzzyMatchMethod::TokenSortRatio, 85.0f, All);
	EXPECT_EQ(All, (TArray<float>{0.0f, 0.0f}));
	// Sorted, the texts are "a bear fuzzy was" and "a bear fuzzy fuzzy was", 16 and 22 characters
	// with 16 in common: 100 * 32 / 38 = 84.2105. That is just under the cutoff of 85 above, hence
	// the 0 there.
	L::GetFuzzyMatchSimilarities(TEXT("fuzzy was a bear"), {TEXT("fuzzy fuzzy was a bear")}, ESTLFuzzyMatchMethod::TokenSortRatio, 0.0f, All);
	ASSERT_EQ(All.Num(), 1);
	EXPECT_NEAR(All[0], 84.2105f, 1e-3);
}

TEST(SpeechAudio, ChunksBecomeOneChannelAtTheRecognisersRateInThe16BitRange)
{
	TArray<float> Mono;
	TArray<float> Resampled;
	FSessionAudioBuffer Stereo;
	Stereo.SampleRate = 48000;
	Stereo.NumChannels = 2;
	// 960 frames at 48 kHz last 20 ms, which is 320 frames at 16 kHz. The channels differ so that
	// their average, -0.25, could not pass for the left one.
	for (int32 Frame = 0; Frame < 960; ++Frame)
	{
		Stereo.Samples.Add(0.25f);
		Stereo.Samples.Add(-0.75f);
	}
	const TArrayView<float> Converted = UVavuveRoVedeFunctionLibrary::ConvertAudioBufferToVoiceAPIRequirement(Stereo, Mono, Resampled, 16000.0f);
	EXPECT_NEAR(Converted.Num(), 320, 2);
	// The left channel only (its middle, away from the converter's edges).
	EXPECT_NEAR(Converted[160], 0.25f * 32767.0f, 100.0f);

	FSessionAudioBuffer Plain;
	Plain.SampleRate = 16000;
	Plain.NumChannels = 1;
	// Two values lie outside -1..1 and are clamped to the ends of the range: 1.2 becomes 32767 and
	// -3 becomes -32767.
	Plain.Samples = {0.5f, 1.2f, -1.0f, -3.0f, 0.0f};
	const TArrayView<float> Same = UVavuveRoVedeFunctionLibrary::ConvertAudioBufferToVoiceAPIRequirement(Plain, Mono, Resampled, 16000.0f);
	ASSERT_EQ(Same.Num(), 5);
	// One channel at the wanted rate needs no copy: the samples are rewritten in place and the
	// view points into Plain, so it is valid no longer than Plain.Samples is.
	EXPECT_EQ(Same.GetData(), Plain.Samples.GetData());
	EXPECT_EQ((TArray<float>(Same.GetData(), Same.Num())), (TArray<float>{16383.5f, 32767.0f, -32767.0f, -32767.0f, 0.0f}));
}

TEST(SpeechSessions, OneThreadPerSessionAndBatchesInOrder)
{
	FScriptedSession Session;
	const uint32 Before = FVavuveRoVedeSession::SessionIncrementingID.load();
	Session.StartSession();
	Session.StartSession();
	EXPECT_EQ(FVavuveRoVedeSession::SessionIncrementingID.load(), Before + 1);
	EXPECT_TRUE(WaitUntil([&] { return Session.Passes.load() > 0; }));
	// The loop waits for work: it does not spin while idle.
	const int32 Passes = Session.Passes.load();
	std::this_thread::sleep_for(std::chrono::milliseconds(200));
	// 200 ms hold about four waits of 50 ms. Six leaves room for timing, while a spinning loop
	// would go far beyond it.
	EXPECT_LE(Session.Passes.load() - Passes, 6);

	TArray<FSTLSpeechResult> Out;
	Session.FetchResults(Out);
	EXPECT_TRUE(Out.IsEmpty());
	FSessionRecognitionResult One;
	One.Results.Add(Heard(TEXT("a")));
	FSessionRecognitionResult Two;
	Two.Results.Add(Heard(TEXT("b")));
	Two.Results.Add(Heard(TEXT("c")));
	Session.Push(MoveTemp(One));
	Session.Push(MoveTemp(Two));
	EXPECT_TRUE(Session.HasPendingResults());
	Session.FetchResults(Out);
	ASSERT_EQ(Out.Num(), 3);
	EXPECT_EQ(Out[2].Sentence, TEXT("c"));
	EXPECT_FALSE(Session.HasPendingResults());

	// The thread has ended when this returns, so the cleanup count is final. The destructor calls
	// it a second time, which has to be harmless.
	Session.StopAndWait();
	EXPECT_EQ(Session.Cleanups.load(), 1);
	EXPECT_FALSE(Session.IsStarted());
	EXPECT_EQ(FVavuveRoVedeModule::Get().GetRecognizer(TEXT("NoSuchRecognizer")), nullptr);
	EXPECT_NE(FVavuveRoVedeModule::Get().GetRecognizer(TEXT("vosk")), nullptr);
}

TEST(SpeechSessions, AudioPastTheQueuesSecondsDoesNotWaitForARecogniserThatDoesNotKeepUp)
{
	if (GConfig == nullptr)
	{
		FConfigCacheIni::InitializeConfigSystem();
	}
	// The limit is read while the session is made, so the key is set just before and removed right
	// after, leaving later sessions the default.
	GConfig->SetString(TEXT("Audio"), TEXT("MaxRecognitionQueueSeconds"), TEXT("1"), GEngineIni);
	FScriptedSession Session;
	GConfig->RemoveKey(TEXT("Audio"), TEXT("MaxRecognitionQueueSeconds"), GEngineIni);
	// Quarter seconds at 16 kHz in stereo: four fit, the fifth does not until one is taken.
	const auto Chunk = [] {
		FSessionAudioBuffer Buffer;
		// This counts samples, not frames: 8000 over 2 channels are 4000 frames, 0.25 s at 16 kHz.
		Buffer.Samples.SetNumZeroed(8000);
		Buffer.SampleRate = 16000;
		Buffer.NumChannels = 2;
		return Buffer;
	};
	for (int32 Index = 0; Index < 4; ++Index)
	{
		EXPECT_TRUE(Session.EnqueueAudio(Chunk())) << Index;
	}
	// The session is never started, so no thread empties the queue; a fifth chunk would make 1.25
	// s wait against a limit of 1 s.
	EXPECT_FALSE(Session.EnqueueAudio(Chunk()));
	EXPECT_DOUBLE_EQ(Session.GetQueuedSeconds(), 1.0);
	FSessionAudioBuffer Taken;
	ASSERT_TRUE(Session.Take(Taken));
	EXPECT_DOUBLE_EQ(Session.GetQueuedSeconds(), 0.75);
	EXPECT_TRUE(Session.EnqueueAudio(Chunk()));
}

TEST(SpeechAnswers, RecognisersJsonBecomesResults)
{
	struct FCase
	{
		const char* Json;
		int32 Count;
		ESTLResultType Type;
		const TCHAR* Words;
	};
	// An empty text gives no result, and an empty alternative is skipped, so three become two.
	// Where a "result" list is present the words come from it, and the entry for "left", which has
	// no "end", is left out, so "go" alone remains.
	const FCase Cases[] = {
		{R"({"partial" : "open the door"})", 1, ESTLResultType::Partial, TEXT("open the door")},
		{R"({"text" : ""})", 0, ESTLResultType::None, TEXT("")},
		{R"({"text" : "stop", "confidence": 0.5})", 1, ESTLResultType::Final, TEXT("stop")},
		{R"({"alternatives": [{"text": "a b"}, {"text": ""}, {"text": "c"}]})", 2, ESTLResultType::Final, TEXT("a b")},
		{R"({"text": "go left", "result": [{"word": "go", "start": 0, "end": 1}, {"word": "left", "start": 1}]})", 1, ESTLResultType::Final, TEXT("go")},
		{"not json", 0, ESTLResultType::None, TEXT("")},
		{R"({"other": 1})", 0, ESTLResultType::None, TEXT("")},
	};
	for (const FCase& Case : Cases)
	{
		TArray<FSTLSpeechResult> Out;
		EXPECT_EQ(VoskSession::ParseJson(UTF8_TO_TCHAR(Case.Json), Out), Case.Count > 0) << Case.Json;
		ASSERT_EQ(Out.Num(), Case.Count) << Case.Json;
		if (Case.Count > 0)
		{
			EXPECT_EQ(Out[0].Type, Case.Type);
			FString Joined;
			for (const FSTLSpeechResultWord& Word : Out[0].Words)
			{
				Joined += (Joined.IsEmpty() ? TEXT("") : TEXT(" ")) + Word.Word;
			}
			EXPECT_EQ(Joined, Case.Words) << Case.Json;
		}
	}
	TArray<FSTLSpeechResult> Out;
	VoskSession::ParseJson(TEXT(R"({"text" : "stop", "confidence": 0.5})"), Out);
	EXPECT_EQ(Out[0].Confidence, 0.5f);
}

class SpeechRecogniser : public testing::Test
{
protected:
	void SetUp() override
	{
		if (!HaveSpeechTools())
		{
			GTEST_SKIP() << "pocketsphinx-en-us, espeak-ng or sox is not installed";
		}
		// The same list serves as the grammar, the text to speak and the expected sentences, and
		// as the candidates in the general model's test.
		Commands = {"open the door", "close the door", "turn on the lights", "turn off the lights", "start the engine", "stop the engine",
			"show the menu", "hide the menu", "next step", "go back"};
		Grammar = MakeModelFolder(Temp.Path(), "commands", Commands);
		General = MakeModelFolder(Temp.Path(), "general", {});
		Loaded = FVavuveRoVedeSession::ModelLoadingComplete.AddLambda([this](FName Name) { Announced.Add(Name); });
	}
	// The delegate is static and outlives the fixture that the lambda captures, so the binding has
	// to go. This also runs after a skipped SetUp, when the handle is unset and nothing is
	// removed.
	void TearDown() override { FVavuveRoVedeSession::ModelLoadingComplete.Remove(Loaded); }

	TUniquePtr<FVavuveRoVedeSession> NewSession(const TCHAR* Locale, const FString& Path)
	{
		TUniquePtr<FVavuveRoVedeSession> Session = FVavuveRoVedeModule::Get().GetRecognizer(TEXT("Vosk"))->CreateSession(FName(Locale), Path);
		Session->StartSession();
		Session->SetListening(true);
		return Session;
	}

	FTempFolder Temp;
	std::vector<std::string> Commands;
	FString Grammar;
	FString General;
	TArray<FName> Announced;
	FDelegateHandle Loaded;
};

TEST_F(SpeechRecogniser, SessionsOfOneLocaleShareOneLoadOfTheModel)
{
	TUniquePtr<FVavuveRoVedeSession> First = NewSession(TEXT("en-commands"), Grammar);
	TUniquePtr<FVavuveRoVedeSession> Second = NewSession(TEXT("en-commands"), Grammar);
	ASSERT_TRUE(WaitUntil([] { return FVavuveRoVedeVoskSession::GetModelRefCount(TEXT("en-commands")) == 2; }));
	EXPECT_TRUE(WaitUntil([this] { return Announced.Num() == 1; }));
	// The same locale again rebuilds the recogniser and keeps the model.
	First->SetModel(TEXT("en-commands"), Grammar);
	// The count is 2 before and after the rebuild, so there is no change to wait for; the pause
	// gives the session thread time to act.
	std::this_thread::sleep_for(std::chrono::milliseconds(100));
	EXPECT_EQ(FVavuveRoVedeVoskSession::GetModelRefCount(TEXT("en-commands")), 2);
	// Destroying the session ends its thread and gives up its hold on the model, so the count can
	// be read straight away.
	First.Reset();
	EXPECT_EQ(FVavuveRoVedeVoskSession::GetModelRefCount(TEXT("en-commands")), 1);
	Second.Reset();
	EXPECT_EQ(FVavuveRoVedeVoskSession::GetModelRefCount(TEXT("en-commands")), 0);
	FGameThreadQueue::Drain();
	EXPECT_EQ(Announced, (TArray<FName>{TEXT("en-commands")}));
}

TEST_F(SpeechRecogniser, AMissingFolderIdlesUntilAModelIsSet)
{
	TUniquePtr<FVavuveRoVedeSession> Session = NewSession(TEXT("en-missing"), FString(UTF8_TO_TCHAR(Temp.Path().c_str())) + TEXT("/missing"));
	const std::vector<float> Speech = Speak("open the door", "en-us", 48000, 2);
	TArray<FSTLSpeechResult> Results;
	for (int32 Round = 0; Round < 2; ++Round)
	{
		FSessionAudioBuffer Chunk;
		Chunk.Samples.Append(Speech.data(), static_cast<int32>(Speech.size()));
		Chunk.SampleRate = 48000;
		Chunk.NumChannels = 2;
		Session->EnqueueAudio(MoveTemp(Chunk));
	}
	std::this_thread::sleep_for(std::chrono::milliseconds(300));
	Session->FetchResults(Results);
	EXPECT_TRUE(Results.IsEmpty());
	EXPECT_EQ(FVavuveRoVedeVoskSession::GetModelRefCount(TEXT("en-missing")), 0);

	Session->SetModel(TEXT("en-commands"), Grammar);
	Results = Recognise(*Session, Speech, 48000, 2);
	ASSERT_FALSE(Results.IsEmpty());
	EXPECT_EQ(Results.Last().Sentence, TEXT("open the door"));
}

TEST_F(SpeechRecogniser, SpokenCommandsAreRecognisedWithTheGrammarAfterAPartial)
{
	TUniquePtr<FVavuveRoVedeSession> Session = NewSession(TEXT("en-commands"), Grammar);
	const char* const Voices[] = {"en-us", "en-us+m3", "en-us+f2"};
	for (size_t I = 0; I < Commands.size(); ++I)
	{
		const std::vector<float> Speech = Speak(Commands[I], Voices[I % 3], 48000, 2, 0.3, 1.0, 0.002);
		ASSERT_FALSE(Speech.empty());
		// Listening stays on throughout, so the final has to come from the recogniser closing the
		// utterance itself.
		const TArray<FSTLSpeechResult> Results = Recognise(*Session, Speech, 48000, 2);
		ASSERT_FALSE(Results.IsEmpty()) << Commands[I];
		EXPECT_EQ(Results[0].Type, ESTLResultType::Partial) << Commands[I];
		EXPECT_EQ(Results.Last().Type, ESTLResultType::Final);
		EXPECT_EQ(Results.Last().Sentence, FString(UTF8_TO_TCHAR(Commands[I].c_str()))) << Commands[I] << " with " << Voices[I % 3];
	}
}

TEST_F(SpeechRecogniser, TheGeneralModelTranscribesFreeSpeech)
{
	TUniquePtr<FVavuveRoVedeSession> Session = NewSession(TEXT("en-general"), General);
	const TArray<FSTLSpeechResult> Results = Recognise(*Session, Speak("the weather is nice today", "en-us", 16000, 1), 16000, 1);
	ASSERT_FALSE(Results.IsEmpty());
	const FSTLSpeechResult& Final = Results.Last();
	EXPECT_EQ(Final.Type, ESTLResultType::Final);
	// The exact words are left open, unlike with the grammar; the check that counts is the
	// distance to the commands below.
	EXPECT_FALSE(Final.Sentence.IsEmpty());
	// No scene command is near it.
	int32 Index = -1;
	float Similarity = 0.0f;
	TArray<FString> Candidates;
	for (const std::string& Command : Commands)
	{
		Candidates.Add(UTF8_TO_TCHAR(Command.c_str()));
	}
	// With a cutoff of 0 Similarity is the best real score; a higher cutoff could turn a near
	// match into 0 and hide it.
	UVavuveRoVedeResultFunctionLibrary::GetFuzzyMatchBestResult(Final.Sentence, Candidates, ESTLFuzzyMatchMethod::TokenSortRatio, 0.0f, Index, Similarity);
	EXPECT_LE(Similarity, 55.0f) << TCHAR_TO_UTF8(*Final.Sentence);
}

TEST_F(SpeechRecogniser, StoppingListeningEndsTheUtteranceWithAFinal)
{
	TUniquePtr<FVavuveRoVedeSession> Session = NewSession(TEXT("en-commands"), Grammar);
	// Speech without the trailing silence: the utterance ends only because listening stops.
	const std::vector<float> Speech = Speak("next step", "en-us", 16000, 1, 0.3, 0.0);
	FSessionAudioBuffer Chunk;
	Chunk.Samples.Append(Speech.data(), static_cast<int32>(Speech.size()));
	Chunk.SampleRate = 16000;
	Chunk.NumChannels = 1;
	Session->EnqueueAudio(MoveTemp(Chunk));
	TArray<FSTLSpeechResult> Results;
	// A partial has to arrive before listening stops, so that there is an open utterance to end.
	ASSERT_TRUE(WaitUntil([&] {
		Session->FetchResults(Results);
		return !Results.IsEmpty();
	}));
	// The last result is a copy of its own, so fetching from the queue does not remove it.
	EXPECT_EQ(Session->GetLastResult().Type, ESTLResultType::Partial);
	Session->SetListening(false);
	ASSERT_TRUE(WaitUntil([&] {
		// Results already holds the partial and fetching appends, so Last is valid even when
		// nothing new has come.
		Session->FetchResults(Results);
		return Results.Last().Type == ESTLResultType::Final;
	}));
	EXPECT_EQ(Results.Last().Sentence, TEXT("next step"));
}
