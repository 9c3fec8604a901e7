// The AI agent's model choice from the console and its step timings: which model each request
// sends on both stacks and with overrides, the retired-model guard and its notices, failed chat
// requests as sentences, and the timing table's lines, keys and stack comparison on a driven clock.
#include "AI/VornicAiModels.h"
#include "AI/VornicAiTimings.h"
#include "Engine/Engine.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformTime.h"
#include "Misc/DateTime.h"
#include "System/VornicViewerGameState.h"
#include "Tests/EngineTestFixture.h"

#include <gtest/gtest.h>

using namespace VornicAi;

namespace
{
	// Console variables, timings, the clock and on-screen messages belong to the process rather
	// than the fixture, so TearDown has to put back whatever a test changes.
	class AiConsole : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// From here time moves only when a test advances it, so the millisecond figures can be
			// compared exactly.
			FPlatformTime::EnableManualClock(1000.0, FDateTime(2026, 1, 1));
			ResetTimings();
		}
		void TearDown() override
		{
			// An override left set would win over the scene's model in the next test.
			for (const TCHAR* Name : {TEXT("vornic.ai.ChatModel"), TEXT("vornic.ai.ReasoningEffort"), TEXT("vornic.ai.SttModel"), TEXT("vornic.ai.SpeechModel")})
			{
				Set(Name, TEXT(""));
			}
			// The tests start by assuming the current stack, an active guard and drawn timings
			// without setting them, so these values must be restored here.
			Set(TEXT("vornic.ai.LegacyModels"), TEXT("0"));
			Set(TEXT("vornic.ai.GuardRetiredModels"), TEXT("1"));
			Set(TEXT("vornic.ai.ShowTimings"), TEXT("1"));
			ResetTimings();
			FPlatformTime::DisableManualClock();
		}
		static void Set(const TCHAR* Name, const TCHAR* Value)
		{
			IConsoleVariable* Variable = IConsoleManager::Get().FindConsoleVariable(Name);
			// A fatal assertion leaves only this helper: it prevents the null dereference below,
			// but the calling test carries on with the variable unchanged.
			ASSERT_NE(Variable, nullptr) << TCHAR_TO_UTF8(Name) << " is registered";
			Variable->Set(Value);
		}
		// Finds the text drawn under a key. A missing message gives an empty string, so comparing
		// it with expected text fails instead of crashing.
		static FString Screen(uint64 Key)
		{
			for (const FScreenMessageString& Message : GEngine->GetOnScreenDebugMessages())
			{
				if (Message.Key == Key)
				{
					return Message.ScreenMessage;
				}
			}
			return FString();
		}
		// Runs one whole step. The clock moves only between begin and end, so Seconds is the
		// step's exact length and consecutive steps leave no gap.
		static void Step(EAiStep Which, const TCHAR* Label, double Seconds, bool bOk = true)
		{
			BeginStep(Which, Label);
			FPlatformTime::AdvanceManualClock(Seconds);
			EndStep(Which, bOk);
		}

		// Being a member, the world exists before SetUp and is destroyed after TearDown.
		FTestWorld World;
		const FString OpenAi = VornicAi::DefaultChatURL();
		const FString Elsewhere = TEXT("http://127.0.0.1:8080/v1/chat/completions");
	};
}

TEST_F(AiConsole, EachRequestGetsItsModelFromTheSceneTheStackOrTheConsole)
{
	// The current stack: the scene's chat model, the shipped default on the default service.
	EXPECT_EQ(ResolveChatModel(TEXT(""), OpenAi), TEXT("gpt-6-luna"));
	EXPECT_EQ(ResolveChatModel(TEXT("my-model"), Elsewhere), TEXT("my-model"));
	EXPECT_EQ(ResolveReasoningEffort(TEXT("none")), TEXT("none"));
	EXPECT_EQ(ResolveSttModel(), TEXT("gpt-transcribe"));
	EXPECT_EQ(ResolveSpeechModel(TEXT("gpt-realtime-2.1-mini")), TEXT("gpt-realtime-2.1-mini"));
	EXPECT_FALSE(IsChatModelPinned());

	// Without a model on another endpoint: nothing, and the screen says why.
	EXPECT_EQ(ResolveChatModel(TEXT(" "), Elsewhere), TEXT(""));
	// The single space passed above counts as no model, so a blank scene field gets the notice
	// rather than being sent as a name.
	EXPECT_TRUE(Screen(9742).Contains(TEXT("no chat model set")));

	// A retired model is replaced on the default service only.
	EXPECT_EQ(ResolveChatModel(TEXT("gpt-4o-mini"), OpenAi), TEXT("gpt-6-luna"));
	EXPECT_EQ(Screen(9740), TEXT("AI: chat model 'gpt-4o-mini' is retired - using 'gpt-6-luna'"));
	EXPECT_EQ(ResolveChatModel(TEXT("gpt-4o-mini"), Elsewhere), TEXT("gpt-4o-mini"));
	Set(TEXT("vornic.ai.GuardRetiredModels"), TEXT("0"));
	EXPECT_EQ(ResolveChatModel(TEXT("gpt-4o-mini"), OpenAi), TEXT("gpt-4o-mini"));
	// The guard must be on again for the next check, or it could not show that a console override
	// passes it.
	Set(TEXT("vornic.ai.GuardRetiredModels"), TEXT("1"));

	// The console pins the model, trimmed, past the guard.
	Set(TEXT("vornic.ai.ChatModel"), TEXT(" gpt-4o "));
	EXPECT_TRUE(IsChatModelPinned());
	EXPECT_EQ(ResolveChatModel(TEXT("scene-model"), OpenAi), TEXT("gpt-4o"));
	// Cleared so that the pin seen below can come from LegacyModels alone.
	Set(TEXT("vornic.ai.ChatModel"), TEXT(""));

	// The retiring stack: its models, and no reasoning effort; an override still wins.
	Set(TEXT("vornic.ai.LegacyModels"), TEXT("1"));
	EXPECT_TRUE(IsChatModelPinned());
	EXPECT_EQ(ResolveChatModel(TEXT("scene-model"), OpenAi), TEXT("gpt-4.1"));
	EXPECT_EQ(ResolveReasoningEffort(TEXT("none")), TEXT(""));
	EXPECT_EQ(ResolveSttModel(), TEXT("whisper-1"));
	// The same argument came back unchanged on the current stack; here the stack's own speech
	// model replaces it.
	EXPECT_EQ(ResolveSpeechModel(TEXT("gpt-realtime-2.1-mini")), TEXT("tts-1"));
	EXPECT_EQ(ResolveRealtimeTranscribeModel(), TEXT("gpt-4o-mini-transcribe"));
	Set(TEXT("vornic.ai.SttModel"), TEXT("  my-stt "));
	EXPECT_EQ(ResolveSttModel(), TEXT("my-stt"));
	const TArray<FString> Lines = ActiveModelLines();
	// Fatal, because the indexes read below go up to 6.
	ASSERT_EQ(Lines.Num(), 7);
	EXPECT_EQ(Lines[0], TEXT("AI models - vornic.ai.LegacyModels = 1, the retiring stack"));
	EXPECT_EQ(Lines[2], TEXT("reasoning effort = (not sent)"));
	EXPECT_EQ(Lines[3], TEXT("speech to text = my-stt   [vornic.ai.SttModel]"));

	// The console command shows the same lines under its keys, the first with the highest.
	IConsoleManager::Get().ProcessUserConsoleInput(TEXT("vornic.ai.ShowModels"), *GLog, nullptr);
	// Keys count down from the top line: line n sits under 9706 - n, so the seventh, Lines[6], is
	// under 9700.
	EXPECT_EQ(Screen(9706), Lines[0]);
	EXPECT_EQ(Screen(9700), Lines[6]);
}

TEST_F(AiConsole, RetiredModelsAndLocalEndpointsAreToldApart)
{
	// Matching ignores letter case and surrounding spaces.
	for (const TCHAR* Retired : {TEXT("gpt-4"), TEXT("GPT-4o-mini"), TEXT(" gpt-3.5-turbo "), TEXT("text-davinci-003"), TEXT("ada"), TEXT("gpt-4-turbo")})
	{
		EXPECT_TRUE(IsRetiredChatModel(Retired)) << TCHAR_TO_UTF8(Retired);
	}
	// "gpt-4.1" begins with the retired name "gpt-4" yet is current, so a bare prefix match would
	// be wrong.
	for (const TCHAR* Current : {TEXT(""), TEXT("gpt-4.1"), TEXT("gpt-6-luna"), TEXT("o3")})
	{
		EXPECT_FALSE(IsRetiredChatModel(Current)) << TCHAR_TO_UTF8(Current);
	}
	// Only the host decides: scheme, port, path, letter case and IPv6 brackets must not hide a
	// local address.
	for (const TCHAR* Local : {TEXT("http://LOCALHOST:11434/v1"), TEXT("http://127.0.0.1/x"), TEXT("https://0.0.0.0:1"), TEXT("http://[::1]:8/v")})
	{
		EXPECT_TRUE(IsLocalEndpoint(Local)) << TCHAR_TO_UTF8(Local);
	}
	EXPECT_FALSE(IsLocalEndpoint(TEXT("https://api.example.test/v1")));
}

TEST_F(AiConsole, FailedChatRequestsBecomeSentencesWithCodes)
{
	struct FCase
	{
		int32 Status;
		const TCHAR* Body;
		const TCHAR* Message;
		const TCHAR* Code;
		// True in the rows for 429, 503 and the statuses without an HTTP code; false for 400, 403
		// and 404.
		bool bTransient;
	};
	// The body changes the sentence only for 404. The 503 and 403 rows also mention a model, yet
	// keep their status's own sentence. Statuses 0 and -7 both become AI-000.
	const FCase Cases[] = {
		{404, TEXT("{\"error\":{\"message\":\"The model `x` does not exist\"}}"), TEXT("The AI assistant's model is no longer available."), TEXT("AI-404"), false},
		{404, TEXT(""), TEXT("The AI assistant could not be reached at its configured address."), TEXT("AI-404"), false},
		{503, TEXT("model_not_found"), TEXT("The AI service is unavailable."), TEXT("AI-503"), true},
		{0, TEXT(""), TEXT("The AI service is unavailable."), TEXT("AI-000"), true},
		{-7, TEXT(""), TEXT("The AI service is unavailable."), TEXT("AI-000"), true},
		{403, TEXT("model retired"), TEXT("The AI assistant's access key was rejected."), TEXT("AI-403"), false},
		{429, TEXT(""), TEXT("The AI assistant is over its usage limit."), TEXT("AI-429"), true},
		{400, TEXT("bad"), TEXT("The AI assistant could not handle that request."), TEXT("AI-400"), false},
	};
	for (const FCase& Case : Cases)
	{
		const FChatFailure Failure = DescribeChatFailure(Case.Status, Case.Body);
		EXPECT_EQ(Failure.Message, Case.Message) << Case.Status;
		EXPECT_EQ(Failure.Code, Case.Code) << Case.Status;
		EXPECT_EQ(Failure.bTransient, Case.bTransient) << Case.Status;
	}
}

TEST_F(AiConsole, ATurnsStepsAreTimedAndDrawnUnderTheirKeys)
{
	Step(EAiStep::SpeechToText, TEXT("gpt-transcribe"), 0.4);
	Step(EAiStep::Chat, TEXT("gpt-6-luna"), 0.9);
	BeginStep(EAiStep::TextToSpeech, TEXT("tts"));
	FPlatformTime::AdvanceManualClock(0.3);
	NoteFirstAudio();
	FPlatformTime::AdvanceManualClock(0.5);
	// A second report must not move the mark: the line stays at 300 ms, not 800.
	NoteFirstAudio();
	EXPECT_TRUE(Screen(9721).Contains(TEXT("300 ms to first audio, still streaming")));
	// The step ends at 0.3 + 0.5 + 1.2 = 2.0 seconds, the "2000 ms in all" below.
	FPlatformTime::AdvanceManualClock(1.2);
	EndStep(EAiStep::TextToSpeech, true);

	const TArray<FString> Lines = CurrentTimingLines();
	ASSERT_EQ(Lines.Num(), 5);
	EXPECT_EQ(Lines[0], TEXT("AI timings - the current stack"));
	EXPECT_EQ(Lines[1], TEXT("  speech to text   gpt-transcribe          400 ms"));
	EXPECT_EQ(Lines[2], TEXT("  chat             gpt-6-luna              900 ms"));
	EXPECT_EQ(Lines[3], TEXT("  text to speech   tts                     300 ms to first audio, 2000 ms in all"));
	// 400 + 900 + 2000 = 3300 ms; the time to first audio is already inside the 2000.
	EXPECT_EQ(Lines[4], TEXT("  turn                                     3300 ms"));
	for (int32 I = 0; I < 5; ++I)
	{
		EXPECT_EQ(Screen(9724 - I), Lines[I]) << I;
	}

	// A chat alone is a new turn: two lines, and the keys below them are cleared.
	Step(EAiStep::Chat, TEXT(""), 0.25, false);
	EXPECT_EQ(CurrentTimingLines(), (TArray<FString>{TEXT("AI timings - the current stack"), TEXT("  chat             (unnamed)               failed after 250 ms")}));
	EXPECT_FALSE(GEngine->OnScreenDebugMessageExists(9722));
	EXPECT_FALSE(GEngine->OnScreenDebugMessageExists(9720));

	// An end without a begin changes nothing.
	EndStep(EAiStep::SpeechToText, true);
	EndStep(static_cast<EAiStep>(7), true);
	EXPECT_EQ(CurrentTimingLines().Num(), 2);

	// A chat that follows a chat starts a new turn too: the transcription before them is gone.
	Step(EAiStep::SpeechToText, TEXT("gpt-transcribe"), 0.4);
	Step(EAiStep::Chat, TEXT("first"), 0.5);
	// The first chat joins the transcription's turn; the second repeats a step already in it,
	// which opens a fresh one.
	Step(EAiStep::Chat, TEXT("second"), 0.6);
	EXPECT_EQ(CurrentTimingLines(), (TArray<FString>{TEXT("AI timings - the current stack"), TEXT("  chat             second                  600 ms")}));
}

TEST_F(AiConsole, TheOtherStacksLastTimeIsShownBesideAStep)
{
	Step(EAiStep::Chat, TEXT("gpt-6-luna"), 0.9);
	Set(TEXT("vornic.ai.LegacyModels"), TEXT("1"));
	// Hides the table only: the step is still timed and CurrentTimingLines still returns it.
	Set(TEXT("vornic.ai.ShowTimings"), TEXT("0"));
	// The first step was drawn while timings were shown; left there, its line under 9724 would
	// fail the last check of this part.
	GEngine->ClearOnScreenDebugMessages();
	Step(EAiStep::Chat, TEXT("gpt-4.1"), 0.5);
	const TArray<FString> Lines = CurrentTimingLines();
	ASSERT_EQ(Lines.Num(), 2);
	EXPECT_EQ(Lines[0], TEXT("AI timings - the retiring stack"));
	// The brackets hold the same step's last time on the other stack, with the model that took it.
	EXPECT_EQ(Lines[1], TEXT("  chat             gpt-4.1                 500 ms   (gpt-6-luna: 900 ms)"));
	EXPECT_FALSE(GEngine->OnScreenDebugMessageExists(9724)) << "kept in the log only";

	// The reset clears the comparison.
	ResetTimings();
	Step(EAiStep::Chat, TEXT("gpt-4.1"), 0.5);
	// The label must contain no bracket itself, as "(unnamed)" would, for this to prove the
	// comparison is gone.
	EXPECT_FALSE(CurrentTimingLines()[1].Contains(TEXT("(")));
}
