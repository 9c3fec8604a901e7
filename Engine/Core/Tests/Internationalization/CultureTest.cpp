// Cultures against ICU's own output, the current culture and its start-up settings.
#include "CultureTestHelpers.h"

#include "HAL/FileManager.h"
#include "Misc/CommandLine.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Misc/DateTime.h"
#include "Misc/OutputDeviceMemory.h"
#include "Misc/Paths.h"
#include "ScopedSetting.h"

#include <unicode/datefmt.h>
#include <unicode/numberformatter.h>
#include <unicode/plurrule.h>
#include <unicode/timezone.h>

#include <cstdlib>
#include <memory>

using namespace CultureTest;

namespace
{
	// Between them these cover left-to-right and right-to-left scripts, different digit grouping,
	// and plural rules from a single form to many.
	const char* const ComparedCultures[] = {"en-US", "de-DE", "ar", "he-IL", "ja-JP", "ru-RU"};

	// A style of kNone leaves out the date or the time. The formatter belongs to the caller and
	// starts in the machine's own time zone, so GMT is set to make the text the same everywhere.
	FString IcuDate(const icu::Locale& Locale, icu::DateFormat::EStyle DateStyle, icu::DateFormat::EStyle TimeStyle, double Millis)
	{
		std::unique_ptr<icu::DateFormat> Format(icu::DateFormat::createDateTimeInstance(DateStyle, TimeStyle, Locale));
		Format->setTimeZone(*icu::TimeZone::getGMT());
		icu::UnicodeString Text;
		return FromIcu(Format->format(Millis, Text));
	}

	FString IcuNumber(const icu::Locale& Locale, double Value)
	{
		// ICU calls do nothing once the status holds a failure, so it must start at U_ZERO_ERROR.
		// One status runs through both the formatting and the conversion to text.
		UErrorCode Status = U_ZERO_ERROR;
		return FromIcu(icu::number::NumberFormatter::withLocale(Locale).formatDouble(Value, Status).toString(Status));
	}
}

using FCultures = FCultureFixture;

// Each value is produced twice, once through the engine's culture and once by ICU directly, and
// the texts must be equal. The loop also changes the current culture, which the fixture sets back
// to "en" afterwards.
TEST_F(FCultures, FormatsNamesAndRulesAreIcusOwn)
{
	// The afternoon hour shows whether a culture counts 12 or 24 hours, and the single-digit day
	// and month show whether it pads with zeros.
	const FDateTime When(2025, 3, 5, 13, 6, 40);
	for (const char* Name : ComparedCultures)
	{
		SCOPED_TRACE(Name);
		const FCulturePtr Culture = FInternationalization::Get().GetCulture(FString(Name));
		ASSERT_TRUE(Culture.IsValid());
		const icu::Locale Locale = IcuLocale(Name);

		icu::UnicodeString Native;
		EXPECT_FSTREQ(Culture->GetNativeName(), FromIcu(Locale.getDisplayName(Locale, Native)));
		EXPECT_EQ(Culture->IsRightToLeft(), bool(Locale.isRightToLeft()));

		// ICU gets the same moment as a count of milliseconds, here 1741180000000. The engine side
		// uses the invariant time zone and the ICU side GMT, so neither shifts the hour.
		const double Millis = IcuMillis(When.GetTicks());
		EXPECT_FSTREQ(FText::AsDate(When, EDateTimeStyle::Medium, FText::GetInvariantTimeZone(), Culture).ToString(),
			IcuDate(Locale, icu::DateFormat::kMedium, icu::DateFormat::kNone, Millis));
		EXPECT_FSTREQ(FText::AsTime(When, EDateTimeStyle::Short, FText::GetInvariantTimeZone(), Culture).ToString(),
			IcuDate(Locale, icu::DateFormat::kNone, icu::DateFormat::kShort, Millis));
		EXPECT_FSTREQ(FText::AsDateTime(When, EDateTimeStyle::Medium, EDateTimeStyle::Short, FText::GetInvariantTimeZone(), Culture).ToString(),
			IcuDate(Locale, icu::DateFormat::kMedium, icu::DateFormat::kShort, Millis));

		for (const double Value : {1234567.0, -1234.25, 0.5})
		{
			EXPECT_FSTREQ(FText::AsNumber(Value, nullptr, Culture).ToString(), IcuNumber(Locale, Value));
		}

		// Plural forms follow the current language.
		ASSERT_TRUE(FInternationalization::Get().SetCurrentCulture(FString(Name)));
		UErrorCode Status = U_ZERO_ERROR;
		std::unique_ptr<icu::PluralRules> Rules(icu::PluralRules::forLocale(Locale, Status));
		// Each form is spelled like its own category, so the formatted text is the very keyword
		// that ICU's select returns. For 21 that is "one" in Russian, "many" in Arabic and "other"
		// in English.
		const FText Forms = FText::FromString(TEXT("{0}|plural(zero=zero,one=one,two=two,few=few,many=many,other=other)"));
		for (const int32 Count : {1, 2, 5, 21})
		{
			EXPECT_FSTREQ(FText::Format(Forms, Count).ToString(), FromIcu(Rules->select(Count))) << Count;
		}
	}
}

TEST_F(FCultures, KnownAnswersOfTheComparedCultures)
{
	// A few answers written out, so that a wrong culture on both sides cannot pass.
	FInternationalization& I18n = FInternationalization::Get();
	EXPECT_FSTREQ(FText::AsNumber(1234567, nullptr, I18n.GetCulture(TEXT("de-DE"))).ToString(), FString(TEXT("1.234.567")));
	// Russian groups digits with a no-break space, which an ordinary space in the expected text
	// would not match.
	EXPECT_FSTREQ(FText::AsNumber(1234567, nullptr, I18n.GetCulture(TEXT("ru-RU"))).ToString(), FString(TEXT("1\u00A0234\u00A0567")));
	EXPECT_FSTREQ(FText::AsNumber(1234567, nullptr, I18n.GetCulture(TEXT("en-US"))).ToString(), FString(TEXT("1,234,567")));
	EXPECT_FSTREQ(I18n.GetCulture(TEXT("de-DE"))->GetNativeName(), FString(TEXT("Deutsch (Deutschland)")));
	EXPECT_FSTREQ(I18n.GetCulture(TEXT("ja-JP"))->GetNativeName(), FString(TEXT("日本語 (日本)")));
	EXPECT_TRUE(I18n.GetCulture(TEXT("ar"))->IsRightToLeft());
	EXPECT_TRUE(I18n.GetCulture(TEXT("he-IL"))->IsRightToLeft());
	EXPECT_FALSE(I18n.GetCulture(TEXT("ru-RU"))->IsRightToLeft());
	ASSERT_TRUE(I18n.SetCurrentCulture(TEXT("ru-RU")));
	// Argument 0 is used twice, first as the number and then to choose the word. In Russian 21
	// takes the "one" form, 5 "many" and 2 "few".
	const FText Files = FText::FromString(TEXT("{0} {0}|plural(one=файл,few=файла,many=файлов,other=файла)"));
	EXPECT_FSTREQ(FText::Format(Files, 21).ToString(), FString(TEXT("21 файл")));
	EXPECT_FSTREQ(FText::Format(Files, 5).ToString(), FString(TEXT("5 файлов")));
	EXPECT_FSTREQ(FText::Format(Files, 2).ToString(), FString(TEXT("2 файла")));
}

TEST_F(FCultures, NamesAreCanonicalAndParentsComeAfter)
{
	FInternationalization& I18n = FInternationalization::Get();
	// Underscore and lower case are accepted on the way in, but the culture's name comes out in
	// the canonical form "de-DE".
	const FCulturePtr German = I18n.GetCulture(TEXT("de_de"));
	ASSERT_TRUE(German.IsValid());
	EXPECT_FSTREQ(German->GetName(), FString(TEXT("de-DE")));
	// One culture object per culture, however it is asked for.
	EXPECT_EQ(German.Get(), I18n.GetCulture(TEXT("de-DE")).Get());
	EXPECT_FSTREQ(German->GetTwoLetterISOLanguageName(), FString(TEXT("de")));
	EXPECT_FSTREQ(German->GetThreeLetterISOLanguageName(), FString(TEXT("deu")));
	EXPECT_FSTREQ(German->GetRegion(), FString(TEXT("DE")));
	EXPECT_FSTREQ(German->GetNativeLanguage(), FString(TEXT("Deutsch")));
	EXPECT_FSTREQ(German->GetEnglishName(), FString(TEXT("German (Germany)")));
	EXPECT_FSTREQ(German->GetDisplayName(), FString(TEXT("German (Germany)")));
	// The display name is written in the current language, so the same object answers differently
	// after this switch. The English answer above has to be read before it.
	ASSERT_TRUE(I18n.SetCurrentLanguage(TEXT("fr")));
	EXPECT_FSTREQ(German->GetDisplayName(), FString(TEXT("allemand (Allemagne)")));

	const TArray<FString> Parents = I18n.GetPrioritizedCultureNames(TEXT("zh-Hans-CN"));
	// The order runs from the most specific name to the least, and dropping the script comes
	// before dropping the region. ASSERT guards the indexing below.
	ASSERT_EQ(Parents.Num(), 4);
	EXPECT_FSTREQ(Parents[0], FString(TEXT("zh-Hans-CN")));
	EXPECT_FSTREQ(Parents[1], FString(TEXT("zh-CN")));
	EXPECT_FSTREQ(Parents[2], FString(TEXT("zh-Hans")));
	EXPECT_FSTREQ(Parents[3], FString(TEXT("zh")));
}

TEST_F(FCultures, UnknownCulturesAreRefusedAndLoggedOnce)
{
	FInternationalization& I18n = FInternationalization::Get();
	ASSERT_TRUE(I18n.SetCurrentCulture(TEXT("de-DE")));
	int32 Changes = 0;
	// The lambda holds a reference to the local counter, so it must be removed before the test
	// returns. The checks from here to the removal are EXPECT ones, which do not leave early.
	const FDelegateHandle Handle = I18n.OnCultureChanged().AddLambda([&Changes] { ++Changes; });
	FScopedLogCapture Log;
	// Some of these are well formed but have an unknown language, region or script; others are
	// malformed or empty, and "und" stands for an undetermined language. Refusal must hold both
	// for looking a culture up and for making it current.
	for (const TCHAR* Name : {TEXT("xx-Nope"), TEXT("xx"), TEXT("de-XX"), TEXT("en-Abcd"), TEXT("de DE"), TEXT("../de"), TEXT(""), TEXT("und"), TEXT("en-US-posix")})
	{
		EXPECT_FALSE(I18n.GetCulture(Name).IsValid()) << Narrow(Name);
		EXPECT_FALSE(I18n.SetCurrentCulture(Name)) << Narrow(Name);
	}
	EXPECT_FALSE(I18n.SetCurrentCulture(TEXT("xx-Nope")));
	// The name was asked for three times by now, twice in the loop and once after it, and is still
	// reported once.
	EXPECT_EQ(Log.CountMatching(TEXT("Unknown culture \"xx-Nope\"")), 1);
	EXPECT_EQ(Log.CountMatching(TEXT("Unknown culture \"de-XX\"")), 1);
	// A name longer than a culture name may be is no culture; past the names remembered, a new
	// unknown one is not said.
	{
		// With the limit at 4, the five characters of "sv_FI" are too many. The same name is found
		// again after the block, so the refusal by length is not remembered.
		const VornicTest::ScopedSetting Length(TEXT("Internationalization"), TEXT("MaxCultureNameChars"), TEXT("4"));
		const VornicTest::ScopedSetting Remembered(TEXT("Internationalization"), TEXT("MaxReportedCultureNames"), TEXT("0"));
		EXPECT_FALSE(I18n.GetCulture(TEXT("sv_FI")).IsValid());
		EXPECT_FALSE(I18n.GetCulture(TEXT("zz-Quiet")).IsValid());
	}
	EXPECT_TRUE(I18n.GetCulture(TEXT("sv_FI")).IsValid());
	EXPECT_EQ(Log.CountMatching(TEXT("zz-Quiet")), 0);
	// The many failed attempts left the culture set at the start in place and announced nothing.
	EXPECT_FSTREQ(I18n.GetCurrentCulture()->GetName(), FString(TEXT("de-DE")));
	EXPECT_EQ(Changes, 0);

	// A change is announced once; setting the same culture again announces nothing.
	EXPECT_TRUE(I18n.SetCurrentCulture(TEXT("ar")));
	// "AR" is the same culture as "ar" once its name is canonical, so the counter stays at 1.
	EXPECT_TRUE(I18n.SetCurrentCulture(TEXT("AR")));
	EXPECT_EQ(Changes, 1);
	EXPECT_TRUE(I18n.GetCurrentCulture()->IsRightToLeft());
	I18n.OnCultureChanged().Remove(Handle);
}

TEST_F(FCultures, LanguageAndLocaleAreSetApart)
{
	FInternationalization& I18n = FInternationalization::Get();
	ASSERT_TRUE(I18n.SetCurrentLocale(TEXT("de-DE")));
	// Setting the locale changes how numbers are written but leaves the language at "en".
	EXPECT_FSTREQ(I18n.GetCurrentLanguage()->GetName(), FString(TEXT("en")));
	EXPECT_FSTREQ(FText::AsNumber(1234.5).ToString(), FString(TEXT("1.234,5")));
	// The value is multiplied by 100 and rounded to a whole number: 0.256 becomes 25.6 and then
	// 26. German puts a no-break space before the sign.
	EXPECT_FSTREQ(FText::AsPercent(0.256).ToString(), FString(TEXT("26\u00A0%")));
	// Numbers inside formatted texts follow the locale too.
	EXPECT_FSTREQ(FText::Format(FText::FromString(TEXT("{0} m")), 1234.5).ToString(), FString(TEXT("1.234,5 m")));
}

// ---------------------------------------------------------------------------------------------
// The culture to start with, from the command line and the ini files.

class FStartupCulture : public FCultureFixture
{
protected:
	// Moves the project and saved folders into a fresh temporary folder, so that reading and
	// writing settings does not touch real ones, and empties the command line so that a -culture
	// given to the test program has no say.
	void SetUp() override
	{
		char Template[] = "/tmp/vornic-culture-XXXXXX";
		ASSERT_NE(::mkdtemp(Template), nullptr);
		Root = FString(Template) + TEXT("/");
		FPaths::SetProjectDir(Root + TEXT("Project"));
		FPaths::SetProjectSavedDir(Root + TEXT("Saved"));
		// Kept as a string of its own before Set replaces the text.
		SavedCommandLine = FCommandLine::Get();
		FCommandLine::Set(TEXT(""));
	}

	void TearDown() override
	{
		// Has to come first: stopping the configuration writes pending settings, which must still
		// go to the temporary folder and not to the restored ones or to a deleted one.
		StopConfig();
		FCommandLine::Set(*SavedCommandLine);
		FPaths::SetProjectDir(FString());
		FPaths::SetProjectSavedDir(FString());
		IFileManager::Get().DeleteDirectory(*Root, false, true);
		// Overriding TearDown replaces the base version, so the current culture is put back just
		// because of this call.
		FCultureFixture::TearDown();
	}

	// A program start: the configuration read from disk, then the culture chosen from it.
	void Start()
	{
		// Pending settings reach the disk before they are read again. The culture is then forced
		// to "en", so whatever is current afterwards was chosen by InitializeCurrentCulture and is
		// not left over from before.
		StopConfig();
		FInternationalization::Get().SetCurrentCulture(TEXT("en"));
		FConfigCacheIni::InitializeConfigSystem();
		FInternationalization::Get().InitializeCurrentCulture();
	}

	void StopConfig()
	{
		// Start and TearDown both come through here, so there may be no configuration yet.
		// Clearing the pointer after the delete keeps a second call from deleting it again.
		if (GConfig)
		{
			GConfig->Flush(true);
			delete GConfig;
			GConfig = nullptr;
		}
	}

	FString Current() const { return FInternationalization::Get().GetCurrentCulture()->GetName(); }

	FString Root;
	FString SavedCommandLine;
};

TEST_F(FStartupCulture, ASwitchWrittenToTheUserSettingsSurvivesARestart)
{
	ASSERT_TRUE(FFileHelper::SaveStringToFile(FString(TEXT("[Internationalization]\nCulture=de-DE\n")), *(FPaths::ProjectConfigDir() + TEXT("DefaultGame.ini"))));
	Start();
	EXPECT_FSTREQ(Current(), FString(TEXT("de-DE")));

	// The user switches: the new culture is made current and kept in the user's game settings.
	ASSERT_TRUE(FInternationalization::Get().SetCurrentCulture(TEXT("he-IL")));
	// SetString changes the value in memory and the flush below writes it out. The project's
	// DefaultGame.ini still says de-DE, so the next start shows that the user's value wins.
	GConfig->SetString(TEXT("Internationalization"), TEXT("Culture"), TEXT("he-IL"), GGameUserSettingsIni);
	GConfig->Flush(false, GGameUserSettingsIni);

	Start();
	EXPECT_FSTREQ(Current(), FString(TEXT("he-IL")));
	EXPECT_TRUE(FInternationalization::Get().GetCurrentCulture()->IsRightToLeft());

	// The command line wins over the settings.
	FCommandLine::Set(TEXT("-nullrhi -culture=ja-JP"));
	// The user settings still hold he-IL here, so ja-JP can come from the command line alone.
	Start();
	EXPECT_FSTREQ(Current(), FString(TEXT("ja-JP")));
}

TEST_F(FStartupCulture, AnUnknownSettingFallsBackToTheNextSource)
{
	ASSERT_TRUE(FFileHelper::SaveStringToFile(FString(TEXT("[Internationalization]\nCulture=ru-RU\n")), *(FPaths::ProjectConfigDir() + TEXT("DefaultEngine.ini"))));
	FCommandLine::Set(TEXT("-culture=zz-Bogus"));
	// Capturing begins before Start, because the unknown name is reported while the culture is
	// being chosen. The choice then moves on to the ini value, ru-RU.
	FScopedLogCapture Log;
	Start();
	EXPECT_FSTREQ(Current(), FString(TEXT("ru-RU")));
	EXPECT_EQ(Log.CountMatching(TEXT("zz-Bogus")), 1);
}
