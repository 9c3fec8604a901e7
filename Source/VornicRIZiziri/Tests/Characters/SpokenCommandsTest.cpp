// Spoken voice commands end to end: espeak-ng speaks a scene's ten commands (three voices, faint
// noise) into the desktop user's virtual microphone; the speech component's session recognises them
// with a grammar model on the device, and the scene's command events fire in the order spoken.
#include "../Play/PlayTestWorld.h"

#include "Async/TaskGraphInterfaces.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Managers/VornicPathsManager.h"
#include "Misc/Paths.h"
#include "VavuveRoVedeComponent.h"
#include "VavuveRoVedeSession.h"
#include "VavuveRoVedeSubsystem.h"
#include "VirtualCaptureDevices.h"
#include "VirtualMicrophones.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

using namespace VornicPlayTests;

namespace
{
	namespace fs = std::filesystem;
	const char* const ModelRoot = "/usr/share/pocketsphinx/model/en-us";

	const std::vector<std::string> Commands = {"open the door", "close the door", "turn on the lights", "turn off the lights", "start the engine",
		"stop the engine", "show the menu", "hide the menu", "next step", "go back"};

	bool HaveTools()
	{
		std::error_code Error;
		return fs::is_regular_file(fs::path(ModelRoot) / "en-us" / "mdef", Error) && std::system("command -v espeak-ng >/dev/null && command -v sox >/dev/null") == 0;
	}

	// The commands spoken one after another (a voice of three each), each followed by silence, with
	// faint noise over all of it, as 16 kHz mono WAV.
	bool SpeakCommands(const fs::path& Folder, const fs::path& Out)
	{
		const char* const Voices[] = {"en-us", "en-us+m3", "en-us+f2"};
		std::string Parts;
		for (size_t I = 0; I < Commands.size(); ++I)
		{
			const fs::path Part = Folder / ("command" + std::to_string(I) + ".wav");
			const std::string Make = std::string("espeak-ng -v ") + Voices[I % 3] + " --stdout '" + Commands[I] + "' 2>/dev/null | sox -q -t wav - -r 16000 -c 1 -b 16 "
				+ Part.string() + " pad 0.5 1.5";
			if (std::system(Make.c_str()) != 0)
			{
				return false;
			}
			Parts += " " + Part.string();
		}
		const fs::path Joined = Folder / "joined.wav";
		const fs::path Noise = Folder / "noise.wav";
		return std::system(("sox -q" + Parts + " " + Joined.string()).c_str()) == 0
			&& std::system(("sox -q -n -r 16000 -c 1 -b 16 " + Noise.string() + " synth 60 whitenoise vol 0.004").c_str()) == 0
			&& std::system(("sox -q -m " + Joined.string() + " " + Noise.string() + " " + Out.string() + " trim 0 $(soxi -D " + Joined.string() + ")").c_str()) == 0;
	}

	double WavSeconds(const fs::path& Wav)
	{
		FILE* Pipe = popen(("soxi -D " + Wav.string()).c_str(), "r");
		double Seconds = 0.0;
		if (Pipe)
		{
			if (fscanf(Pipe, "%lf", &Seconds) != 1)
			{
				Seconds = 0.0;
			}
			pclose(Pipe);
		}
		return Seconds;
	}

	// A model folder in the recogniser's models folder of the data directory: with a grammar of the
	// commands, or with the general language model.
	void InstallModel(const FString& Folder, bool bGrammar = true)
	{
		const fs::path Path(TCHAR_TO_UTF8(*Folder));
		std::error_code Error;
		fs::remove_all(Path, Error);
		fs::create_directories(Path, Error);
		fs::create_directory_symlink(fs::path(ModelRoot) / "en-us", Path / "acoustic", Error);
		fs::create_symlink(fs::path(ModelRoot) / "cmudict-en-us.dict", Path / "words.dict", Error);
		if (!bGrammar)
		{
			fs::create_symlink(fs::path(ModelRoot) / "en-us.lm.bin", Path / "general.lm.bin", Error);
			return;
		}
		std::ofstream Grammar(Path / "commands.gram");
		Grammar << "#JSGF V1.0;\ngrammar commands;\npublic <command> = ";
		for (size_t I = 0; I < Commands.size(); ++I)
		{
			Grammar << (I ? " | " : "") << Commands[I];
		}
		Grammar << ";\n";
	}

	// A desktop user's scene with the ten voice commands, listening on a virtual microphone that
	// plays the WAV file, in a locale of the given model.
	struct FSpokenScene
	{
		FSpokenScene(const fs::path& Wav, const TCHAR* LocaleName, bool bGrammar)
		{
			Audio::FVirtualCaptureDevices::Get().RemoveDevice(TEXT("desk"));
			bReady = VornicTest::FVirtualMicrophones::AddFile(TEXT("Desk microphone"), TEXT("desk"), UTF8_TO_TCHAR(Wav.string().c_str()));
			Audio::FVirtualCaptureDevices::Get().SetDefaultDevice(TEXT("desk"));
			Play = std::make_unique<FPlayWorld>();
			for (const std::string& Command : Commands)
			{
				FVornicVoiceCommand Entry;
				Entry.CommandGUID = FVornicGUID::Generate(0);
				Keys.Add(Entry.CommandGUID);
				Play->GameState->GetVornicData()->AddVoiceCommand(Entry);
				Play->GameState->ActiveVoiceCommands.Add(Entry.CommandGUID, UTF8_TO_TCHAR(Command.c_str()));
			}
			// The locale's model, downloaded and then selected, as a package's language is.
			UVavuveRoVedeSubsystem* Speech = Play->GetGameInstance()->GetSubsystem<UVavuveRoVedeSubsystem>();
			bReady = bReady && Speech != nullptr;
			if (Speech)
			{
				FSTULocale Locale;
				Locale.Locale = LocaleName;
				Locale.ModelFolderName = LocaleName;
				FString ModelFolder;
				UVavuveRoVedeSubsystem::GetLocaleModelPath(Locale, ModelFolder);
				InstallModel(ModelFolder, bGrammar);
				Speech->Locales.Add(Locale);
				Speech->AddAvailableLocales(LocaleName);
				bReady = bReady && Speech->SetLocale(LocaleName, false, NAME_None);
			}
			Play->GameState->OnSentenceRecognized.AddLambda([this](FVornicGUID Command, AVornicController*) { Fired.Add(Command); });
			Play->LocalController->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
			Pawn = Cast<AVornicDesktopCharacter>(Play->LocalController->GetPawn());
			bReady = bReady && Pawn != nullptr;
		}
		~FSpokenScene()
		{
			Play.reset();
			Audio::FVirtualCaptureDevices::Get().RemoveDevice(TEXT("desk"));
		}

		// The microphone delivers on the engine clock while the session thread keeps up in real
		// time; then frames until Done holds (bounded).
		void Listen(double Seconds, TFunctionRef<bool()> Done)
		{
			const int32 Frames = static_cast<int32>((Seconds + 3.0) * 60.0);
			for (int32 Frame = 0; Frame < Frames && !Done(); ++Frame)
			{
				Play->Tick(1.0f / 60.0f);
				FGameThreadQueue::WaitForWork(0.004);
			}
			// The recogniser may finish well after the sound on a loaded machine: wait for what it
			// hears, for up to a minute of wall-clock time.
			const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
			while (!Done() && std::chrono::steady_clock::now() < Deadline)
			{
				FGameThreadQueue::WaitForWork(0.01);
				Play->Tick(1.0f / 60.0f);
			}
		}

		bool bReady = false;
		std::unique_ptr<FPlayWorld> Play;
		TArray<FVornicGUID> Keys;
		TArray<FVornicGUID> Fired;
		AVornicDesktopCharacter* Pawn = nullptr;
	};

	// A fresh temporary folder, removed with its files at the end of the test.
	struct FScratchFolder
	{
		FScratchFolder()
		{
			std::string Pattern = (fs::temp_directory_path() / "vornic-spoken-XXXXXX").string();
			if (mkdtemp(Pattern.data()))
			{
				Path = Pattern;
			}
		}
		~FScratchFolder()
		{
			std::error_code Ignored;
			if (!Path.empty())
			{
				fs::remove_all(Path, Ignored);
			}
		}
		fs::path Path;
	};
}

TEST(SpokenCommands, EachSpokenCommandFiresItsSceneEventInOrder)
{
	if (!HaveTools())
	{
		GTEST_SKIP() << "pocketsphinx-en-us, espeak-ng or sox is not installed";
	}
	const FScratchFolder Folder;
	ASSERT_FALSE(Folder.Path.empty());
	const fs::path Wav = Folder.Path / "commands.wav";
	ASSERT_TRUE(SpeakCommands(Folder.Path, Wav));
	const double Seconds = WavSeconds(Wav);
	ASSERT_GT(Seconds, 10.0);

	{
		// Declared before the scene, which hands its last result over as it goes.
		int32 Partials = 0;
		FSpokenScene Scene(Wav, TEXT("en-commands"), true);
		ASSERT_TRUE(Scene.bReady);
		Scene.Pawn->SpeechComponent->OnPartialResult.AddLambda([&Partials](const FSTLSpeechResult&) { ++Partials; });
		Scene.Listen(Seconds, [&] { return Scene.Fired.Num() >= Scene.Keys.Num(); });
		EXPECT_EQ(Scene.Fired, Scene.Keys);
		EXPECT_GE(Partials, Scene.Keys.Num());
	}
}

TEST(SpokenCommands, WithTheGeneralModelASentenceFarFromEveryCommandFiresNothing)
{
	if (!HaveTools())
	{
		GTEST_SKIP() << "pocketsphinx-en-us, espeak-ng or sox is not installed";
	}
	const FScratchFolder Folder;
	ASSERT_FALSE(Folder.Path.empty());
	const fs::path Wav = Folder.Path / "sentence.wav";
	ASSERT_EQ(std::system(("espeak-ng -v en-us --stdout 'the weather is nice today' 2>/dev/null | sox -q -t wav - -r 16000 -c 1 -b 16 " + Wav.string() + " pad 0.5 1.5").c_str()), 0);
	{
		// Declared before the scene, which hands its last result over as it goes.
		TArray<FString> Finals;
		FSpokenScene Scene(Wav, TEXT("en-general"), false);
		ASSERT_TRUE(Scene.bReady);
		Scene.Pawn->SpeechComponent->OnFinalResult.AddLambda([&Finals](const FSTLSpeechResult& Result) {
			if (Result.Type == ESTLResultType::Final && !Result.Sentence.IsEmpty())
			{
				Finals.Add(Result.Sentence);
			}
		});
		Scene.Listen(WavSeconds(Wav), [&] { return !Finals.IsEmpty(); });
		ASSERT_FALSE(Finals.IsEmpty()) << "the sentence was not heard";
		EXPECT_TRUE(Scene.Fired.IsEmpty()) << TCHAR_TO_UTF8(*Finals[0]);
	}
}

TEST(SpokenCommands, TheSpeechComponentFollowsTheLocaleAndHandsOverItsLastResult)
{
	if (!HaveTools())
	{
		GTEST_SKIP() << "pocketsphinx-en-us, espeak-ng or sox is not installed";
	}
	auto Play = std::make_unique<FPlayWorld>();
	UVavuveRoVedeSubsystem* Speech = Play->GetGameInstance()->GetSubsystem<UVavuveRoVedeSubsystem>();
	ASSERT_NE(Speech, nullptr);
	for (const TCHAR* Name : {TEXT("en-first"), TEXT("en-second")})
	{
		FSTULocale Locale;
		Locale.Locale = Name;
		Locale.ModelFolderName = Name;
		FString Folder;
		UVavuveRoVedeSubsystem::GetLocaleModelPath(Locale, Folder);
		InstallModel(Folder);
		Speech->Locales.Add(Locale);
		Speech->AddAvailableLocales(Name);
	}
	ASSERT_TRUE(Speech->SetLocale(TEXT("en-first"), false, NAME_None));
	AActor* Listener = Play->GetWorld()->SpawnActor<AActor>();
	UVavuveRoVedeComponent* Component = NewObject<UVavuveRoVedeComponent>(Listener);
	Component->RegisterComponent();
	Component->BeginPlay();
	FVavuveRoVedeSession* Session = Component->GetSession();
	ASSERT_NE(Session, nullptr);
	TArray<FSTLSpeechResult> Finals;
	Component->OnFinalResult.AddLambda([&Finals](const FSTLSpeechResult& Result) { Finals.Add(Result); });

	// Another locale of the same recogniser keeps the session (only its model changes).
	ASSERT_TRUE(Speech->SetLocale(TEXT("en-second"), false, NAME_None));
	EXPECT_EQ(Component->GetSession(), Session);
	// Listening while active; deactivating before anything was heard hands over a cleared result.
	Component->Activate(false);
	EXPECT_TRUE(Session->IsListening());
	Component->Deactivate();
	EXPECT_FALSE(Session->IsListening());
	ASSERT_EQ(Finals.Num(), 1);
	EXPECT_EQ(Finals[0].Type, ESTLResultType::None);
	EXPECT_TRUE(Finals[0].Sentence.IsEmpty());
	Component->EndPlay(EEndPlayReason::Destroyed);
	EXPECT_EQ(Component->GetSession(), nullptr);
}
