// Recognition locales: which models are on this device, choosing among entries, switching with its
// events, and locales served from downloaded model folders.
#include <gtest/gtest.h>

#include "LocaleEventRecorder.h"
#include "Managers/VornicPathsManager.h"
#include "Misc/Paths.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Subsystems/SubsystemCollection.h"
#include "UObject/UObjectGlobals.h"
#include "VavuveRoVedeModule.h"
#include "VavuveRoVedeSession.h"
#include "VavuveRoVedeSubsystem.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{
	// Global because an atexit handler takes no arguments. The handler is registered after this
	// string is constructed, so it runs before the string is destroyed.
	std::string GPrivateHome;

	void RemovePrivateHome()
	{
		std::error_code Ignored;
		std::filesystem::remove_all(GPrivateHome, Ignored);
	}

	// The data directory of this program, inside a private home made once and removed at exit.
	const FString& DataDirectory()
	{
		// The initialiser of the static runs on the first call only, so all tests of one run share
		// the same home.
		static const FString Directory = [] {
			std::string Pattern = (std::filesystem::temp_directory_path() / "vornic-speech-XXXXXX").string();
			if (const char* Made = mkdtemp(Pattern.data()))
			{
				GPrivateHome = Made;
				std::atexit(&RemovePrivateHome);
			}
			// HOME has to be set before the paths manager is asked below, or the tests would
			// install models in the user's own data directory. If no folder could be made, a path
			// that does not exist stands in, so the real home is still left alone.
			setenv("HOME", GPrivateHome.empty() ? "/nonexistent" : GPrivateHome.c_str(), 1);
			return FVornicPathsManager::Get()->GetDataDirectory();
		}();
		return Directory;
	}

	// Creates an empty folder only. That is enough here, since these tests choose locales and
	// never load a model. The folders stay until the program exits, so each test uses folder names
	// of its own and "en-missing" must never be installed.
	FString InstallModel(const TCHAR* Recognizer, const TCHAR* Folder)
	{
		const FString Path = FPaths::Combine(DataDirectory(), TEXT("VavuveRoVede"), Recognizer, TEXT("models"), Folder);
		std::filesystem::create_directories(std::string(TCHAR_TO_UTF8(*Path)));
		return Path;
	}

	FSTULocale Entry(const TCHAR* Locale, const TCHAR* Recognizer, const TCHAR* Folder, int32 Priority = 0)
	{
		FSTULocale Out;
		Out.Locale = FName(Locale);
		Out.Recognizer = FName(Recognizer);
		Out.ModelFolderName = Folder;
		Out.LocalePriority = Priority;
		return Out;
	}

	// A recogniser that is registered under a name and makes no sessions.
	class FNamedRecognizer : public IVavuveRoVedeRecognizerInterface
	{
	public:
		explicit FNamedRecognizer(FName InName) : Name(InName) {}
		FName GetRecognizerName() const override { return Name; }
		// Null is enough for these tests: they need the name to be registered, not a working
		// session.
		TUniquePtr<FVavuveRoVedeSession> CreateSession(const FName&, const FString&) override { return nullptr; }

	private:
		FName Name;
	};

	// The subsystem and the recorder are new for each test, while the registered recognisers and
	// the installed folders carry over from one test to the next.
	class SpeechLocales : public testing::Test
	{
	protected:
		void SetUp() override
		{
			DataDirectory();
			// Locales are usable only where a recogniser is registered.
			for (const TCHAR* Name : {TEXT("other"), TEXT("third")})
			{
				// FindOrAdd replaces the entry left by the previous test. "vosk" is not added
				// here: it equals the name "Vosk" under which the Vosk module registers its
				// recogniser, because FName comparison ignores case.
				FVavuveRoVedeModule::Get().Recognizers.FindOrAdd(FName(Name)) = MakeShared<FNamedRecognizer, ESPMode::ThreadSafe>(FName(Name));
			}
			Subsystem = NewObject<UVavuveRoVedeSubsystem>();
			Recorder = NewObject<ULocaleEventRecorder>();
			// Listening starts before Start is called, so the events of the default locale's
			// selection are recorded too.
			Recorder->Listen(Subsystem);
		}

		// The entries and the default must be in place before Initialize, which works out the
		// ready entries and selects the default. Without a default no locale is selected, and the
		// test makes the first switch itself.
		void Start(TArray<FSTULocale> Locales, FName DefaultLocale = NAME_None)
		{
			Subsystem->Locales = MoveTemp(Locales);
			Subsystem->DefaultLocale = DefaultLocale;
			Subsystem->Initialize(Collection);
		}

		// Gives "locale recogniser folder", for example "de-DE vosk de-small", or an empty string
		// while no locale is set.
		FString Current() const
		{
			FSTULocale Locale;
			return Subsystem->GetCurrentLocale(Locale) ? Locale.Locale.ToString() + TEXT(" ") + Locale.Recognizer.ToString() + TEXT(" ") + Locale.ModelFolderName : FString();
		}

		FSubsystemCollection<UGameInstanceSubsystem> Collection;
		UVavuveRoVedeSubsystem* Subsystem = nullptr;
		ULocaleEventRecorder* Recorder = nullptr;
	};
}

TEST_F(SpeechLocales, OnlyModelsOnThisDeviceBecomeReadyAndTheDefaultIsSelected)
{
	// Only the second entry has its folder. The first was never installed, and the third points
	// with ".." to a place beside models, where nothing was put.
	const FString Path = InstallModel(TEXT("vosk"), TEXT("de-small"));
	Start({Entry(TEXT("en-GB"), TEXT("vosk"), TEXT("en-missing")), Entry(TEXT("de-DE"), TEXT("vosk"), TEXT("de-small")),
			  Entry(TEXT("it-IT"), TEXT("vosk"), TEXT("../de-small"))},
		FName(TEXT("de-DE")));
	EXPECT_EQ(Subsystem->ReadyLocaleIndices, (TArray<int32>{1}));
	EXPECT_EQ(Subsystem->Locales[1].ModelFolderPath, Path);
	EXPECT_FALSE(Subsystem->Locales[2].ModelReady);
	EXPECT_EQ(Current(), TEXT("de-DE vosk de-small"));
	EXPECT_EQ(Recorder->Events, (TArray<FString>{TEXT("changing de-DE vosk"), TEXT("changed de-DE vosk")}));

	FString Out;
	// A false return still fills in the path where the model would be expected.
	EXPECT_FALSE(UVavuveRoVedeSubsystem::GetLocaleModelPath(Subsystem->Locales[0], Out));
	EXPECT_EQ(Out, FPaths::Combine(DataDirectory(), TEXT("VavuveRoVede/vosk/models/en-missing")));
}

TEST_F(SpeechLocales, DefaultWithoutModelLeavesNoLocale)
{
	Start({Entry(TEXT("en-GB"), TEXT("vosk"), TEXT("en-missing"))}, FName(TEXT("en-GB")));
	EXPECT_FALSE(Subsystem->HasLocaleSet());
	FSTULocale Untouched;
	// A marker value: when there is no current locale, the caller's struct must come back as it
	// was.
	Untouched.ModelFolderName = TEXT("kept");
	EXPECT_FALSE(Subsystem->GetCurrentLocale(Untouched));
	EXPECT_EQ(Untouched.ModelFolderName, TEXT("kept"));
	// No switch began, so nothing is broadcast.
	EXPECT_TRUE(Recorder->Events.IsEmpty());
}

TEST_F(SpeechLocales, ExactRecognizerWinsThenPriorityThenReadiness)
{
	InstallModel(TEXT("vosk"), TEXT("fr-big"));
	InstallModel(TEXT("other"), TEXT("fr-small"));
	InstallModel(TEXT("third"), TEXT("fr-tiny"));
	// All three are ready, so only the asked recogniser and the priorities 5, 9 and -1 decide.
	Start({Entry(TEXT("fr-FR"), TEXT("other"), TEXT("fr-small"), 5), Entry(TEXT("fr-FR"), TEXT("vosk"), TEXT("fr-big"), 9),
		Entry(TEXT("fr-FR"), TEXT("third"), TEXT("fr-tiny"), -1)});
	struct FCase
	{
		const TCHAR* Recognizer;
		const TCHAR* Expected;
	};
	// With no recogniser named, or an unknown one, the highest priority wins (9, vosk). A
	// recogniser that has an entry wins in spite of its priority, be it 5 against 9 or even -1.
	const FCase Cases[] = {
		{TEXT(""), TEXT("fr-FR vosk fr-big")},
		{TEXT("other"), TEXT("fr-FR other fr-small")},
		{TEXT("third"), TEXT("fr-FR third fr-tiny")},
		{TEXT("unknown"), TEXT("fr-FR vosk fr-big")},
		{TEXT(""), TEXT("fr-FR vosk fr-big")},
	};
	for (const FCase& Case : Cases)
	{
		// "FR-fr" finds the fr-FR entries because FName ignores case. An empty recogniser string
		// is passed as the none name, meaning no preference.
		EXPECT_TRUE(Subsystem->SetLocale(FName(TEXT("FR-fr")), false, *Case.Recognizer ? FName(Case.Recognizer) : FName()));
		EXPECT_EQ(Current(), Case.Expected) << TCHAR_TO_UTF8(Case.Recognizer);
	}
	// Setting the current entry again is no switch.
	EXPECT_EQ(Subsystem->LocaleChangeCount, 3);
	// The first four calls switch and the fifth finds vosk already current: 4 switches with a
	// changing and a changed event each make 8. The counter above reads one less than the
	// switches.
	EXPECT_EQ(Recorder->Events.Num(), 8);
}

TEST_F(SpeechLocales, OnATieTheFirstReadyWinsAndNegativePrioritiesNeedTheirRecognizer)
{
	InstallModel(TEXT("vosk"), TEXT("da-a"));
	InstallModel(TEXT("other"), TEXT("da-b"));
	InstallModel(TEXT("vosk"), TEXT("fi-low"));
	Start({Entry(TEXT("da-DK"), TEXT("vosk"), TEXT("da-a"), 3), Entry(TEXT("da-DK"), TEXT("other"), TEXT("da-b"), 3),
		Entry(TEXT("fi-FI"), TEXT("vosk"), TEXT("fi-low"), -1)});
	// Both entries have priority 3 and are ready, so the one listed first is taken.
	EXPECT_TRUE(Subsystem->SetLocale(FName(TEXT("da-DK")), false, NAME_None));
	EXPECT_EQ(Current(), TEXT("da-DK vosk da-a"));
	// Priority -1 keeps the only fi-FI entry out of a search that names no recogniser, and the
	// refused call leaves the current locale alone. Naming vosk below reaches the same entry.
	EXPECT_FALSE(Subsystem->SetLocale(FName(TEXT("fi-FI")), false, NAME_None));
	EXPECT_EQ(Current(), TEXT("da-DK vosk da-a"));
	EXPECT_TRUE(Subsystem->SetLocale(FName(TEXT("fi-FI")), false, FName(TEXT("vosk"))));
	EXPECT_EQ(Current(), TEXT("fi-FI vosk fi-low"));
}

TEST_F(SpeechLocales, ASwitchAskedForDuringASwitchIsAppliedBeforeItCompletes)
{
	InstallModel(TEXT("vosk"), TEXT("nl-NL"));
	InstallModel(TEXT("vosk"), TEXT("pt-PT"));
	Start({Entry(TEXT("nl-NL"), TEXT("vosk"), TEXT("nl-NL")), Entry(TEXT("pt-PT"), TEXT("vosk"), TEXT("pt-PT"))});
	// Makes the recorder ask for pt-PT from within the changing event of nl-NL.
	Recorder->SwitchToWhileChanging = FName(TEXT("pt-PT"));
	EXPECT_TRUE(Subsystem->SetLocale(FName(TEXT("nl-NL")), false, NAME_None));
	// nl-NL is announced but never completes: the deferred request runs its own changing and
	// changed pair first, then the outer switch finishes and reports the locale that is current by
	// then, pt-PT again.
	EXPECT_EQ(Recorder->Events, (TArray<FString>{TEXT("changing nl-NL vosk"), TEXT("deferred"), TEXT("changing pt-PT vosk"),
								   TEXT("changed pt-PT vosk"), TEXT("changed pt-PT vosk")}));
	EXPECT_EQ(Current(), TEXT("pt-PT vosk pt-PT"));
	EXPECT_FALSE(Subsystem->IsChangingLocale());
}

TEST_F(SpeechLocales, DownloadedModelsServeLocalesFromTheirFolder)
{
	// The entry's folder name differs from its locale, so finding it depends on the entry and not
	// on a folder called sv-SE. es-ES has no entry at all.
	Start({Entry(TEXT("sv-SE"), TEXT("vosk"), TEXT("sv-model"))});

	// Nothing on the device yet: no switch, no event, nothing changes.
	for (const TCHAR* Locale : {TEXT("es-ES"), TEXT("sv-SE"), TEXT("../vosk"), TEXT("")})
	{
		EXPECT_FALSE(Subsystem->SetLocale(FName(Locale), false, NAME_None)) << TCHAR_TO_UTF8(Locale);
		EXPECT_TRUE(Recorder->Events.IsEmpty());
		EXPECT_FALSE(Subsystem->HasLocaleSet());
	}
	// A configured entry whose folder is still missing stays unavailable.
	Subsystem->AddAvailableLocales(FName(TEXT("sv-SE")));
	EXPECT_TRUE(Subsystem->ReadyLocaleIndices.IsEmpty());

	// The package manager unpacks models into models/<locale>. Only a configured locale is made
	// available by its arrival; a switch to the locale takes the folder in.
	const FString Spanish = InstallModel(TEXT("vosk"), TEXT("es-ES"));
	Subsystem->AddAvailableLocales(FName(TEXT("es-ES")));
	EXPECT_TRUE(Subsystem->ReadyLocaleIndices.IsEmpty());
	EXPECT_EQ(Subsystem->Locales.Num(), 1);
	// The switch adds an entry for the unconfigured locale and makes it ready, and the different
	// case of the request still leads to the folder es-ES.
	EXPECT_TRUE(Subsystem->SetLocale(FName(TEXT("ES-es")), false, NAME_None));
	FSTULocale Locale;
	ASSERT_TRUE(Subsystem->GetCurrentLocale(Locale));
	EXPECT_EQ(Locale.ModelFolderName, TEXT("es-ES"));
	EXPECT_EQ(Locale.ModelFolderPath, Spanish);
	EXPECT_TRUE(Locale.ModelReady);

	// A configured entry becomes available once its own folder arrives; the locale is not selected.
	InstallModel(TEXT("vosk"), TEXT("sv-model"));
	Subsystem->AddAvailableLocales(FName(TEXT("sv-SE")));
	Subsystem->AddAvailableLocales(FName(TEXT("sv-SE")));
	TArray<FSTULocale> Available;
	Subsystem->GetAvailableLocales(Available);
	// Each arrival is listed, so the entry made available twice is listed twice.
	ASSERT_EQ(Available.Num(), 3);
	// The list follows the order of arrival: es-ES came in with the switch, before sv-model,
	// although sv-SE was configured first.
	EXPECT_EQ(Available[0].ModelFolderName, TEXT("es-ES"));
	EXPECT_EQ(Available[1].ModelFolderName, TEXT("sv-model"));
	EXPECT_EQ(Available[2].ModelFolderName, TEXT("sv-model"));
	// Making sv-SE available did not move the selection away from es-ES.
	ASSERT_TRUE(Subsystem->GetCurrentLocale(Locale));
	EXPECT_EQ(Locale.ModelFolderName, TEXT("es-ES"));
}
