// String-table texts in the current language, and the cultures the game is translated into.
#include "CultureTestHelpers.h"

#include "Internationalization/StringTable.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

using namespace CultureTest;

namespace
{
	// The path maps onto the files the fixture writes: StringTables/Portal.csv below the content
	// directory, and the same relative path below Localization/Game/<culture>.
	const FName TableId(TEXT("/Game/StringTables/Portal.Portal"));

	// Builds a small content tree on disk for each test and points the string-table registry at
	// it. The tables differ in which keys they hold, so each fallback step has a key that reaches
	// it.
	class FTranslatedTables : public FCultureFixture
	{
	protected:
		void SetUp() override
		{
			// The process id keeps test processes that run at the same time out of each other's
			// files.
			Root = std::filesystem::temp_directory_path() / ("culture-tables-" + std::to_string(::getpid()));
			Write("StringTables/Portal.csv", "Key,SourceString\nToday,Today\nItemsCount,\"{0} {0}|plural(one=item,other=items)\"\nClose,Close\n");
			// German leaves out Close, so that key has to fall back to the source string.
			Write("Localization/Game/de/StringTables/Portal.csv", "Key,SourceString\nToday,Heute\nItemsCount,\"{0} {0}|plural(one=Element,other=Elemente)\"\n");
			Write("Localization/Game/pt-BR/StringTables/Portal.csv", "Key,SourceString\nToday,Hoje\n");
			// Close is here but not in pt-BR, while Today is in both with different words. That
			// tells apart a fallback to the parent language from a direct hit.
			Write("Localization/Game/pt/StringTables/Portal.csv", "Key,SourceString\nToday,Hoje (pt)\nClose,Fechar\n");
			// A folder whose name is no culture; it must not turn up in the list of the game's
			// cultures.
			std::filesystem::create_directories(Root / "Localization/Game/NotACulture");
			FStringTableRegistry::Get().SetContentDirectory(FString(Root.string().c_str()));
		}

		void TearDown() override
		{
			// The registry is shared by the whole process, so a table left registered would carry
			// this test's texts into the next one.
			FStringTableRegistry::Get().UnregisterStringTable(TableId);
			FStringTableRegistry::Get().SetContentDirectory(FString());
			std::error_code Ignored;
			// The error_code overload reports a failed removal through its argument instead of
			// throwing out of TearDown.
			std::filesystem::remove_all(Root, Ignored);
			FCultureFixture::TearDown();
		}

		void Write(const std::string& Relative, const std::string& Content)
		{
			// An ofstream does not create missing directories, so the parents come first.
			std::filesystem::create_directories((Root / Relative).parent_path());
			std::ofstream(Root / Relative, std::ios::binary) << Content;
		}

		static FString Show(const TCHAR* Key) { return FText::FromStringTable(TableId, FString(Key)).ToString(); }

		std::filesystem::path Root;
	};
}

TEST_F(FTranslatedTables, EntriesShowTheMostSpecificTranslation)
{
	struct FCase
	{
		const TCHAR* Culture;
		const TCHAR* Key;
		const TCHAR* Expected;
	};
	const FCase Cases[] = {
		{TEXT("en"), TEXT("Today"), TEXT("Today")},
		{TEXT("de-AT"), TEXT("Today"), TEXT("Heute")},
		{TEXT("de"), TEXT("Close"), TEXT("Close")},       // not translated: the source string
		{TEXT("pt-BR"), TEXT("Today"), TEXT("Hoje")},
		{TEXT("pt-BR"), TEXT("Close"), TEXT("Fechar")},   // from the language's own table
		{TEXT("fr-FR"), TEXT("Today"), TEXT("Today")},
		{TEXT("de"), TEXT("Missing"), TEXT("Missing")},   // no entry: the key
	};
	for (const FCase& Case : Cases)
	{
		// The culture has to be set before Show runs, because the text is looked up and turned
		// into a string there.
		ASSERT_TRUE(FInternationalization::Get().SetCurrentCulture(Case.Culture));
		EXPECT_FSTREQ(Show(Case.Key), FString(Case.Expected)) << Narrow(Case.Culture) << " " << Narrow(Case.Key);
	}
	// A translated pattern counts with the language's plural rules.
	ASSERT_TRUE(FInternationalization::Get().SetCurrentCulture(TEXT("de-DE")));
	EXPECT_FSTREQ(FText::Format(FText::FromStringTable(TableId, TEXT("ItemsCount")), 1).ToString(), FString(TEXT("1 Element")));
	// 1000 selects the plural form "other" and also takes the German group separator, a full stop.
	EXPECT_FSTREQ(FText::Format(FText::FromStringTable(TableId, TEXT("ItemsCount")), 1000).ToString(), FString(TEXT("1.000 Elemente")));
}

TEST_F(FTranslatedTables, TheGamesCulturesAreTheNativeOneAndItsTranslations)
{
	const TArray<FString> Names = FInternationalization::Get().GetLocalizedCultureNames(ELocalizationLoadFlags::Game);
	// An assertion that stops the test, since the lines below index four names.
	ASSERT_EQ(Names.Num(), 4) << Narrow(FString::Join(Names, TEXT(",")));
	// The native culture leads although "de" sorts before "en"; the translations follow it.
	EXPECT_FSTREQ(Names[0], FString(TEXT("en")));
	EXPECT_FSTREQ(Names[1], FString(TEXT("de")));
	EXPECT_FSTREQ(Names[2], FString(TEXT("pt")));
	EXPECT_FSTREQ(Names[3], FString(TEXT("pt-BR")));
	EXPECT_EQ(FInternationalization::Get().GetLocalizedCultureNames(ELocalizationLoadFlags::Engine).Num(), 0);
}
