// The speech component with a recogniser that hears every chunk as one final result: results queued
// while it did not listen are delivered by the next activation unless it resets, deactivating hands
// over the last result, and a component with a fixed locale keeps its session when the speech locale
// changes while one that follows the locale keeps its session for a locale of the same recogniser.
#include "../Play/PlayTestWorld.h"
#include "Misc/ScopeLock.h"
#include "VavuveRoVedeComponent.h"
#include "VavuveRoVedeModule.h"
#include "VavuveRoVedeSession.h"
#include "VavuveRoVedeSubsystem.h"
#include "Tests/GameThreadPump.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>

using namespace VornicPlayTests;

namespace
{
	const FName EchoRecognizer(TEXT("EchoTest"));

	// Every chunk it takes becomes one final result "heard <n>".
	class FEchoSession : public FVavuveRoVedeSession
	{
	public:
		FEchoSession() : FVavuveRoVedeSession(EchoRecognizer) {}
		~FEchoSession() override { StopAndWait(); }

	protected:
		bool RunRecognition() override
		{
			FSessionAudioBuffer Chunk;
			bool bHeard = false;
			while (TakeAudio(Chunk))
			{
				bHeard = true;
				FSessionRecognitionResult Batch;
				FSTLSpeechResult& Result = Batch.Results.AddDefaulted_GetRef();
				Result.Type = ESTLResultType::Final;
				Result.Sentence = FString::Printf(TEXT("heard %d"), ++Heard);
				{
					FScopeLock Lock(&ModelLock);
					LastResult = Result;
				}
				QueueResults(MoveTemp(Batch));
				OnResultsAvailable.ExecuteIfBound();
			}
			if (!bHeard)
			{
				WaitForWork(0.05);
			}
			return true;
		}
		void CleanupRecognition() override {}

	private:
		int32 Heard = 0;
	};

	class FEchoRecognizer : public IVavuveRoVedeRecognizerInterface
	{
	public:
		FName GetRecognizerName() const override { return EchoRecognizer; }
		TUniquePtr<FVavuveRoVedeSession> CreateSession(const FName& /*Locale*/, const FString& /*ModelPath*/) override
		{
			return MakeUnique<FEchoSession>();
		}
	};

	class SpeechComponent : public ::testing::Test
	{
	protected:
		SpeechComponent()
		{
			FVavuveRoVedeModule::Get().Recognizers.FindOrAdd(EchoRecognizer) = MakeShared<FEchoRecognizer, ESPMode::ThreadSafe>();
			Speech = Play->GetGameInstance()->GetSubsystem<UVavuveRoVedeSubsystem>();
			for (const TCHAR* Name : {TEXT("xx-ONE"), TEXT("xx-TWO")})
			{
				FSTULocale Locale;
				Locale.Recognizer = EchoRecognizer;
				Locale.Locale = Name;
				Locale.ModelFolderName = Name;
				FString Folder;
				UVavuveRoVedeSubsystem::GetLocaleModelPath(Locale, Folder);
				std::filesystem::create_directories(std::string(TCHAR_TO_UTF8(*Folder)));
				Speech->Locales.Add(Locale);
				Speech->AddAvailableLocales(Name);
			}
		}
		~SpeechComponent() override { FVavuveRoVedeModule::Get().Recognizers.Remove(EchoRecognizer); }

		UVavuveRoVedeComponent* Listen(FName LocaleOverride = NAME_None)
		{
			AActor* Listener = Play->GetWorld()->SpawnActor<AActor>();
			UVavuveRoVedeComponent* Component = NewObject<UVavuveRoVedeComponent>(Listener);
			Component->LocaleOverride = LocaleOverride;
			Component->RegisterComponent();
			Component->BeginPlay();
			Component->OnFinalResult.AddLambda([this](const FSTLSpeechResult& Result) { Finals.Add(Result.Sentence); });
			return Component;
		}

		// A chunk the recogniser hears; true once its result waits for the game thread.
		static bool Hear(UVavuveRoVedeComponent& Component)
		{
			FSessionAudioBuffer Chunk;
			Chunk.Samples.Init(0.0f, 160);
			Chunk.SampleRate = 16000;
			Chunk.NumChannels = 1;
			FVavuveRoVedeSession* Session = Component.GetSession();
			Session->EnqueueAudio(MoveTemp(Chunk));
			return VornicTests::PumpUntil([Session] { return Session->HasPendingResults(); });
		}

		std::unique_ptr<FPlayWorld> Play = std::make_unique<FPlayWorld>();
		UVavuveRoVedeSubsystem* Speech = nullptr;
		TArray<FString> Finals;
	};
}

TEST_F(SpeechComponent, QueuedResultsWaitForTheNextActivationUnlessItResets)
{
	ASSERT_TRUE(Speech->SetLocale(TEXT("xx-ONE"), false, NAME_None));
	UVavuveRoVedeComponent* Component = Listen();
	ASSERT_NE(Component->GetSession(), nullptr);

	// Results reach the listeners at the tick; deactivating hands over the last one again.
	Component->Activate(false);
	ASSERT_TRUE(Hear(*Component));
	Component->FlushRecognizerResults();
	EXPECT_EQ(Finals, (TArray<FString>{TEXT("heard 1")}));
	Component->Deactivate();
	EXPECT_EQ(Finals, (TArray<FString>{TEXT("heard 1"), TEXT("heard 1")}));

	// Heard while inactive: a reset drops it, a plain activation delivers it.
	Finals.Reset();
	ASSERT_TRUE(Hear(*Component));
	Component->Activate(true);
	Component->FlushRecognizerResults();
	EXPECT_TRUE(Finals.IsEmpty());
	Component->Deactivate();
	Finals.Reset();
	ASSERT_TRUE(Hear(*Component));
	Component->Activate(false);
	Component->FlushRecognizerResults();
	EXPECT_EQ(Finals, (TArray<FString>{TEXT("heard 3")}));
	Component->EndPlay(EEndPlayReason::Destroyed);
	EXPECT_FALSE(Component->HasRecognitionSession());
}

TEST_F(SpeechComponent, AFixedLocaleKeepsItsSessionWhateverTheSpeechLocaleDoes)
{
	ASSERT_TRUE(Speech->SetLocale(TEXT("xx-ONE"), false, NAME_None));
	UVavuveRoVedeComponent* Following = Listen();
	UVavuveRoVedeComponent* Fixed = Listen(TEXT("xx-TWO"));
	FVavuveRoVedeSession* FollowingSession = Following->GetSession();
	FVavuveRoVedeSession* FixedSession = Fixed->GetSession();
	ASSERT_NE(FollowingSession, nullptr);
	ASSERT_NE(FixedSession, nullptr);
	EXPECT_NE(FollowingSession, FixedSession);

	// Another locale of the same recogniser: both keep their sessions, the fixed one hears on.
	ASSERT_TRUE(Speech->SetLocale(TEXT("xx-TWO"), false, NAME_None));
	EXPECT_EQ(Following->GetSession(), FollowingSession);
	EXPECT_EQ(Fixed->GetSession(), FixedSession);
	Fixed->Activate(false);
	ASSERT_TRUE(Hear(*Fixed));
	Fixed->FlushRecognizerResults();
	EXPECT_EQ(Finals, (TArray<FString>{TEXT("heard 1")}));

	// A locale the recogniser does not serve takes the following component's session away only.
	FSTULocale Other;
	Other.Recognizer = TEXT("vosk");
	Other.Locale = TEXT("xx-THREE");
	Other.ModelFolderName = TEXT("xx-THREE");
	FString Folder;
	UVavuveRoVedeSubsystem::GetLocaleModelPath(Other, Folder);
	std::filesystem::create_directories(std::string(TCHAR_TO_UTF8(*Folder)));
	Speech->Locales.Add(Other);
	Speech->AddAvailableLocales(TEXT("xx-THREE"));
	ASSERT_TRUE(Speech->SetLocale(TEXT("xx-THREE"), false, NAME_None));
	ASSERT_NE(Following->GetSession(), nullptr);
	EXPECT_EQ(Following->GetSession()->GetRecognizerName(), FName(TEXT("Vosk")));
	EXPECT_EQ(Fixed->GetSession(), FixedSession);
	Following->EndPlay(EEndPlayReason::Destroyed);
	Fixed->EndPlay(EEndPlayReason::Destroyed);
}
