// Written languages: a translation file made by lconvert from one of Qt's own translations gives its
// messages with XML entities decoded; declared entities are never expanded; only plain tags name files.
// The package's languages file as the loading pawn reads it.
#include "ReaderTestKit.h"
#include "Readers/VornicLoadingPawn.h"
#include "ScopedSetting.h"
#include "Tests/ScopedSetting.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace ReaderTest;

namespace
{
TArray<TSharedPtr<FVornicLoadedWrittenLanguage>> Languages(const FRead& Read)
{
	TArray<TSharedPtr<FVornicLoadedWrittenLanguage>> Out;
	for (const FVornicLoadedDataPtr& Record : Read.OfKind(EVornicLoadedKind::WrittenLanguage))
	{
		Out.Add(StaticCastSharedPtr<FVornicLoadedWrittenLanguage>(Record));
	}
	return Out;
}
} // namespace

TEST(LanguagesRead, QtTranslationThroughLconvert)
{
	FTempDir Folder;
	// The resource folder is named after the document.
	fs::create_directories(Folder.Path / "scene");
	ASSERT_TRUE(ReaderTest::Run("/usr/lib/qt6/bin/lconvert -i /usr/share/qt6/translations/qtbase_de.qm -o '" +
		(Folder.Path / "scene" / "de.ts").string() + "'"))
		<< "qt6-l10n-tools and qt6-translations-l10n are needed (scripts/install-deps)";
	// Beside the document: a file with a declared entity, and one a bad tag would reach.
	std::ofstream(Folder.Path / "fr.ts") << "<?xml version=\"1.0\"?>\n<!DOCTYPE TS [<!ENTITY boom \"BOOM\">]>\n"
		"<TS><context><message><source>Yes</source><translation>&boom; &#x4F;ui &lt;!&gt;</translation></message>"
		"<message><source>No</source></message></context></TS>\n";
	std::ofstream(Folder.Path / "x.ts") << "<TS><context><message><source>a</source><translation>b</translation></message></context></TS>";

	const FRead Read = ReadText(Folder,
		"Version: 160005 Sections { VRData { "
		"TranslationLanguages { Language { LocaleName: \"Deutsch\" LocaleTag: \"de\" } guids: \"c0000000-0000-0000-0000-000000000001\" } "
		"TranslationLanguages { Language { LocaleName: \"Francais\" LocaleTag: \"fr\" } } "
		"TranslationLanguages { Language { LocaleTag: \"../scene/de\" } } "
		"TranslationLanguages { Language { LocaleTag: \"x.y\" } } } }");
	ASSERT_TRUE(Read.Success());
	const TArray<TSharedPtr<FVornicLoadedWrittenLanguage>> Records = Languages(Read);
	ASSERT_EQ(Records.Num(), 4);

	const FVornicLoadedWrittenLanguage& German = *Records[0];
	EXPECT_EQ(German.LocaleName, TEXT("Deutsch"));
	EXPECT_EQ(German.Guids, TArray<FVornicGUID>({Key("c0000000-0000-0000-0000-000000000001")}));
	EXPECT_GT(German.Translations.Num(), 1000);
	ASSERT_TRUE(German.Translations.Contains(TEXT("&No")));
	EXPECT_EQ(German.Translations[TEXT("&No")], TEXT("&Nein"));
	EXPECT_EQ(German.Translations[TEXT("&Yes")], TEXT("&Ja"));

	const FVornicLoadedWrittenLanguage& French = *Records[1];
	ASSERT_EQ(French.Translations.Num(), 2);
	// Character references and the predefined entities are decoded; the declared one stays text.
	EXPECT_EQ(French.Translations[TEXT("Yes")], TEXT("&boom; Oui <!>"));
	EXPECT_EQ(French.Translations[TEXT("No")], TEXT(""));

	// Tags that are not plain names open no file.
	EXPECT_EQ(Records[2]->Translations.Num(), 0);
	EXPECT_EQ(Records[3]->Translations.Num(), 0);
}

// A translation file larger than its cap is not read: its language has no translations.
TEST(LanguagesRead, ATranslationFilePastItsCapIsNotRead)
{
	FTempDir Folder;
	std::ofstream(Folder.Path / "fr.ts") << "<TS><context><message><source>Yes</source><translation>Oui</translation></message></context></TS>";
	const std::string Text = "Version: 160005 Sections { VRData { TranslationLanguages { Language { LocaleName: \"Francais\" LocaleTag: \"fr\" } } } }";
	{
		const VornicTest::ScopedSetting Cap(TEXT("VornicDocuments"), TEXT("MaxTranslationFileBytes"),
			FString::Printf(TEXT("%lld"), (long long)fs::file_size(Folder.Path / "fr.ts") - 1));
		const FRead Read = ReadText(Folder, Text);
		ASSERT_TRUE(Read.Success());
		ASSERT_EQ(Languages(Read).Num(), 1);
		EXPECT_EQ(Languages(Read)[0]->Translations.Num(), 0);
	}
	const FRead Read = ReadText(Folder, Text);
	ASSERT_TRUE(Read.Success());
	ASSERT_EQ(Languages(Read).Num(), 1);
	EXPECT_EQ(Languages(Read)[0]->Translations.FindRef(TEXT("Yes")), TEXT("Oui"));
}

TEST(LanguagesRead, PackageLanguagesFileKeepsObjectEntriesAndTheLaterEqualTag)
{
	FTempDir Folder;
	TMap<FString, FString> Voice;
	TMap<FString, FString> Written;
	EXPECT_FALSE(VornicReadPackageLanguages(Folder.Str(), Voice, Written));
	WriteBytes(Folder.Path / "languages.lang", "[1, 2]");
	EXPECT_FALSE(VornicReadPackageLanguages(Folder.Str(), Voice, Written)) << "a root that is no object";

	WriteBytes(Folder.Path / "languages.lang",
		R"({"Languages": [{"tag": "fr", "name": "French"}, 7, "de", {"tag": "FR", "name": "Francais"}, {"name": "Nameless"}],)"
		R"( "TranslationLanguages": {"tag": "it"}})");
	ASSERT_TRUE(VornicReadPackageLanguages(Folder.Str(), Voice, Written));
	ASSERT_EQ(Voice.Num(), 2);
	EXPECT_EQ(Voice.FindRef(TEXT("fr")), TEXT("Francais"));
	EXPECT_EQ(Voice.FindRef(TEXT("")), TEXT("Nameless"));
	EXPECT_TRUE(Written.IsEmpty()) << "a field that is no array adds nothing";
}

// The file is read up to [VornicPackages] MaxLanguagesFileBytes, the cap of languages.lang taken out
// of a package on a server too.
TEST(LanguagesRead, APackageLanguagesFilePastItsCapIsNotRead)
{
	FTempDir Folder;
	WriteBytes(Folder.Path / "languages.lang", R"({"Languages": [{"tag": "fr", "name": "French"}]})");
	for (const bool bLowered : {false, true})
	{
		VornicTests::FScopedSetting Cap(TEXT("VornicPackages"), TEXT("MaxLanguagesFileBytes"), bLowered ? TEXT("10") : TEXT("4194304"));
		TMap<FString, FString> Voice;
		TMap<FString, FString> Written;
		EXPECT_EQ(VornicReadPackageLanguages(Folder.Str(), Voice, Written), !bLowered);
		EXPECT_EQ(Voice.Num(), bLowered ? 0 : 1);
	}
}
