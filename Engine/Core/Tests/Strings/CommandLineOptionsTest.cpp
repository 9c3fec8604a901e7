// The option tables: what the help lists, which words are options nobody reads and which of those
// are misspellings of a listed one.
#include "Misc/CommandLineOptions.h"

#include <gtest/gtest.h>

namespace
{
	// Both tables register themselves during static initialization, before a test runs. Scene is
	// declared first but has the higher order number, so the usage test can tell sorting by number
	// from sorting by declaration.
	const FCommandLineOptions::FRegistration GTestViewerOptions(TEXT("Scene"), 1,
		{
			{TEXT("scene"), TEXT("<file>"), TEXT("the scene to open")},
			{TEXT("SceneSummary"), nullptr, TEXT("print the scene's counts and exit")},
			{TEXT("VR"), nullptr, TEXT("head-mounted display")},
		});
	const FCommandLineOptions::FRegistration GTestEngineOptions(TEXT("Engine"), 0,
		{
			{TEXT("nullrhi"), nullptr, TEXT("draw nothing")},
			{TEXT("ExecCmds"), TEXT("\"<commands>\""), TEXT("console commands to run")},
		});
}

TEST(CommandLineOptions, WordsSplitAtBlanksOutsideQuotes)
{
	// Quotes stay in the words and only protect the blanks inside them. Two blanks in a row make
	// no empty word, and a tab separates as a blank does.
	const TArray<FString> Words = FCommandLineOptions::SplitWords(TEXT("/Game/Maps/X -ExecCmds=\"open a, quit\"  -scene=\"a b.vrpackage\"\t-VR"));
	ASSERT_EQ(Words.Num(), 4);
	EXPECT_EQ(Words[0], TEXT("/Game/Maps/X"));
	EXPECT_EQ(Words[1], TEXT("-ExecCmds=\"open a, quit\""));
	EXPECT_EQ(Words[2], TEXT("-scene=\"a b.vrpackage\""));
	EXPECT_EQ(Words[3], TEXT("-VR"));
}

TEST(CommandLineOptions, UnknownOptionsAreListedOnceInOrderAndValuesOrMapsAreNotOptions)
{
	// Names are compared without case, so -SCENE and -vr are known and the second -frobnicate is a
	// repeat. The quoted -NotAnOption is part of a value, and scene=y has no dash. --Wide=3 is
	// reported without its dashes and value.
	const TArray<FString> Unknown = FCommandLineOptions::FindUnknown(
		TEXT("127.0.0.1:7777 -SCENE=x.vrpackage -Frobnicate -vr -ExecCmds=\"-NotAnOption\" -frobnicate --Wide=3 scene=y"));
	ASSERT_EQ(Unknown.Num(), 2);
	EXPECT_EQ(Unknown[0], TEXT("Frobnicate"));
	EXPECT_EQ(Unknown[1], TEXT("Wide"));
}

TEST(CommandLineOptions, AMisspeltNameFindsTheOptionItMeant)
{
	struct FCase
	{
		const TCHAR* Given;
		const TCHAR* Meant;
	};
	const FCase Cases[] = {
		{TEXT("SceneSumary"), TEXT("SceneSummary")},  // a letter missing
		{TEXT("scenesummmary"), TEXT("SceneSummary")}, // one extra, in another case
		{TEXT("ScneeSummary"), TEXT("SceneSummary")},  // two letters swapped
		{TEXT("nulrhi"), TEXT("nullrhi")},
		{TEXT("sene"), TEXT("scene")},
		{TEXT("XR"), TEXT("VR")},
		{TEXT("Frobnicate"), TEXT("")}, // nothing near
		{TEXT("scn"), TEXT("")},        // short names allow a single slip
		{TEXT("SceneSmry"), TEXT("")},  // three slips
	};
	for (const FCase& Case : Cases)
	{
		// The answer has the listed spelling whatever case was given, and an empty string means
		// that nothing is close enough to suggest.
		EXPECT_EQ(FCommandLineOptions::FindClosest(Case.Given), FString(Case.Meant)) << TCHAR_TO_UTF8(Case.Given);
	}
}

TEST(CommandLineOptions, HelpIsAskedByItsThreeSpellingsOnly)
{
	EXPECT_TRUE(FCommandLineOptions::AsksForHelp(TEXT("--help")));
	EXPECT_TRUE(FCommandLineOptions::AsksForHelp(TEXT("-scene=x -help")));
	EXPECT_TRUE(FCommandLineOptions::AsksForHelp(TEXT("-h")));
	// Only a whole word counts: neither a quoted value nor a longer name that begins with help
	// asks for it.
	EXPECT_FALSE(FCommandLineOptions::AsksForHelp(TEXT("-ExecCmds=\"--help\" -helper")));
}

TEST(CommandLineOptions, TheUsageListsEveryTableInItsOrderWithValuesAndHelp)
{
	const FString Usage = FCommandLineOptions::Usage(TEXT("Viewer"));
	EXPECT_TRUE(Usage.StartsWith(TEXT("Usage: Viewer [map or server address] [options]\n"))) << TCHAR_TO_UTF8(*Usage);
	const int32 Engine = Usage.Find(TEXT("\nEngine:\n"));
	const int32 Scene = Usage.Find(TEXT("\nScene:\n"));
	ASSERT_NE(Engine, INDEX_NONE) << TCHAR_TO_UTF8(*Usage);
	ASSERT_NE(Scene, INDEX_NONE) << TCHAR_TO_UTF8(*Usage);
	EXPECT_LT(Engine, Scene);
	// The blank after the closing bracket belongs to the search: the help text stands apart from
	// the option.
	EXPECT_NE(Usage.Find(TEXT("  -scene=<file> ")), INDEX_NONE) << TCHAR_TO_UTF8(*Usage);
	EXPECT_NE(Usage.Find(TEXT("the scene to open\n")), INDEX_NONE) << TCHAR_TO_UTF8(*Usage);
	EXPECT_NE(Usage.Find(TEXT("  -SceneSummary ")), INDEX_NONE) << TCHAR_TO_UTF8(*Usage);
	// Within a table the options keep the order in which they were registered.
	EXPECT_LT(Usage.Find(TEXT("-scene=")), Usage.Find(TEXT("-SceneSummary")));
}
