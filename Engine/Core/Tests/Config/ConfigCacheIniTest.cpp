/*
 * Checks how ini text is parsed, how a project's default file and the user's saved file are
 * layered, and what is written back. Each test gets a fresh temporary folder, writes its files
 * there and then reads them through a cache or a single config file. To see what is on disk, and
 * not what is held in memory, tests write a file, flush, and open a second cache or file object.
 * The project paths and the global config are state of the whole process, so they are set and
 * cleared around their use.
 */
#include "HAL/FileManager.h"
#include "Misc/App.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/FileHelper.h"
#include "Math/Color.h"
#include "Math/Rotator.h"
#include "Math/Vector.h"
#include "Misc/Paths.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <unistd.h>

namespace
{
	// A project folder and a saved folder of its own, so that the hierarchy is fully controlled.
	class ConfigTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// mkdtemp writes the final name over the six X characters, so this has to be a
			// writable array and not a pointer to a literal.
			char Template[] = "/tmp/vornic-config-XXXXXX";
			ASSERT_NE(::mkdtemp(Template), nullptr);
			// The slash is part of Root because the tests append file names to it directly.
			Root = FString(Template) + TEXT("/");
			FPaths::SetProjectDir(Root + TEXT("Project"));
			FPaths::SetProjectSavedDir(Root + TEXT("Saved"));
		}
		void TearDown() override
		{
			// The two paths outlive the fixture, so they are cleared before the folder they point
			// to is deleted.
			FPaths::SetProjectDir(FString());
			FPaths::SetProjectSavedDir(FString());
			IFileManager::Get().DeleteDirectory(*Root, false, true);
		}
		void WriteDefault(const TCHAR* Name, const FString& Text)
		{
			// A fatal assertion needs a function that returns void, and it leaves this helper
			// alone: the calling test goes on after a failure. ReadFile returns a value and so has
			// to use EXPECT.
			ASSERT_TRUE(FFileHelper::SaveStringToFile(Text, *(FPaths::ProjectConfigDir() + Name)));
		}
		FString ReadFile(const FString& Path)
		{
			FString Text;
			EXPECT_TRUE(FFileHelper::LoadFileToString(Text, *Path));
			return Text;
		}
		FString Root;
	};
}

TEST_F(ConfigTest, IniSyntaxArraysQuotesAndComments)
{
	FConfigFile File;
	File.ProcessInputFileContents(TEXT(
		"; comment\n"
		"# another comment\n"
		"[Section]\n"
		"Plain = value with spaces  \n"
		"Quoted=\"  padded \\\"q\\\" \"\n"
		"+Arr=a\n"
		"+Arr=b\n"
		"+Arr=a\n"
		".Arr=a\n"
		"-Arr=b\n"
		"+Gone=x\n"
		"!Gone=ClearArray\n"
		"NoEquals\n"
		"Key=1\n"
		"key=2\n"
		"[Other]\r\n"
		"K=v\r\n"));
	FString Value;
	ASSERT_TRUE(File.GetString(TEXT("Section"), TEXT("Plain"), Value));
	EXPECT_EQ(Value, FString(TEXT("value with spaces")));
	// Section and key are found in spite of the different case; Key=1 and key=2 likewise count as
	// one key below. The quotes keep the outer spaces and the escaped quotes inside, whereas Plain
	// lost its trailing spaces.
	ASSERT_TRUE(File.GetString(TEXT("section"), TEXT("quoted"), Value));
	EXPECT_EQ(Value, FString(TEXT("  padded \"q\" ")));

	TArray<FString> Arr;
	// Step by step: +a gives a; +b gives a, b; the second +a adds nothing because a is there
	// already; .a adds it all the same, giving a, b, a; -b leaves a, a.
	EXPECT_EQ(File.GetArray(TEXT("Section"), TEXT("Arr"), Arr), 2);
	EXPECT_EQ(Arr[0], FString(TEXT("a")));
	EXPECT_EQ(Arr[1], FString(TEXT("a")));
	// The ! line empties the array that +Gone=x had begun.
	EXPECT_EQ(File.GetArray(TEXT("Section"), TEXT("Gone"), Arr), 0);
	EXPECT_FALSE(File.GetString(TEXT("Section"), TEXT("NoEquals"), Value));
	// Repeated plain keys in one file form an array.
	EXPECT_EQ(File.GetArray(TEXT("Section"), TEXT("Key"), Arr), 2);
	// This section has CR LF line ends, and the CR must not end up in the name or the value.
	ASSERT_TRUE(File.GetString(TEXT("Other"), TEXT("K"), Value));
	EXPECT_EQ(Value, FString(TEXT("v")));

	TArray<FString> Names;
	File.GetSectionNames(Names);
	ASSERT_EQ(Names.Num(), 2);
	EXPECT_EQ(Names[0], FString(TEXT("Section")));
}

TEST_F(ConfigTest, TheProjectVersionIsTheBuildsUnlessAFileSetsOne)
{
	EXPECT_EQ(FString(FApp::GetBuildVersion()), FString(TEXT(VORNIC_PROJECT_VERSION)));
	FString Value;
	{
		// This cache goes out of scope before the file is written, so that the check further down
		// starts with a new one that has to load it.
		FConfigCacheIni Cache;
		ASSERT_TRUE(Cache.GetString(TEXT("/Script/EngineSettings.GeneralProjectSettings"), TEXT("ProjectVersion"), Value, TEXT("Game")));
		EXPECT_EQ(Value, FString(TEXT(VORNIC_PROJECT_VERSION)));
		// The version of the build is filled in for Game alone; the same section and key in Engine
		// stay absent.
		EXPECT_FALSE(Cache.GetString(TEXT("/Script/EngineSettings.GeneralProjectSettings"), TEXT("ProjectVersion"), Value, TEXT("Engine")));
	}
	WriteDefault(TEXT("DefaultGame.ini"), TEXT("[/Script/EngineSettings.GeneralProjectSettings]\nProjectVersion=7.7\n"));
	FConfigCacheIni Cache;
	ASSERT_TRUE(Cache.GetString(TEXT("/Script/EngineSettings.GeneralProjectSettings"), TEXT("ProjectVersion"), Value, TEXT("Game")));
	EXPECT_EQ(Value, FString(TEXT("7.7")));
}

TEST_F(ConfigTest, HierarchyDefaultThenUserAndFlushWritesUserLayerOnly)
{
	WriteDefault(TEXT("DefaultGame.ini"), TEXT(
		"[/Script/EngineSettings.GeneralProjectSettings]\n"
		"ProjectVersion=1.2.3\n"
		"CompanyName=Vornic\n"
		"[List]\n"
		"+Item=a\n"
		"+Item=b\n"));
	const FString UserFile = FPaths::ProjectSavedDir() + TEXT("Config/Linux/Game.ini");
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("[List]\n+Item=c\n-Item=a\n"), *UserFile));

	FConfigCacheIni Cache;
	FString Value;
	ASSERT_TRUE(Cache.GetString(TEXT("/Script/EngineSettings.GeneralProjectSettings"), TEXT("ProjectVersion"), Value, TEXT("Game")));
	EXPECT_EQ(Value, FString(TEXT("1.2.3")));
	TArray<FString> Items;
	// The defaults give a, b; the user's +c and -a turn that into b, c. Asking by the path of the
	// saved file gives this merged list, not just what that file holds.
	ASSERT_EQ(Cache.GetArray(TEXT("List"), TEXT("Item"), Items, UserFile), 2);
	EXPECT_EQ(Items[0], FString(TEXT("b")));
	EXPECT_EQ(Items[1], FString(TEXT("c")));

	Cache.SetInt(TEXT("Vornic.Stereoscopic"), TEXT("Count"), 42, UserFile);
	Cache.SetBool(TEXT("Vornic.Stereoscopic"), TEXT("bEnabled"), true, UserFile);
	Cache.SetFloat(TEXT("Vornic.Stereoscopic"), TEXT("Scale"), 0.1f, UserFile);
	// The values hold a bar and a space, which must come back as they are.
	Cache.SetArray(TEXT("VornicLocalLibrary"), TEXT("Package"), {TEXT("g1|a b"), TEXT("g2|c")}, UserFile);
	Cache.Flush(false, UserFile);

	const FString Written = ReadFile(UserFile);
	EXPECT_FALSE(Written.Contains(TEXT("ProjectVersion"))) << "defaults are not copied into the user file";
	EXPECT_TRUE(Written.Contains(TEXT("Count=42")));
	EXPECT_EQ(ReadFile(FPaths::ProjectConfigDir() + TEXT("DefaultGame.ini")).Contains(TEXT("Count")), false);

	// A fresh cache reads back the same values from the two layers.
	FConfigCacheIni Fresh;
	int32 Count = 0;
	bool bEnabled = false;
	float Scale = 0;
	// "Game.ini", "Game" and the full path of the saved file all lead to the same config.
	ASSERT_TRUE(Fresh.GetInt(TEXT("Vornic.Stereoscopic"), TEXT("Count"), Count, TEXT("Game.ini")));
	EXPECT_EQ(Count, 42);
	ASSERT_TRUE(Fresh.GetBool(TEXT("Vornic.Stereoscopic"), TEXT("bEnabled"), bEnabled, TEXT("Game")));
	EXPECT_TRUE(bEnabled);
	ASSERT_TRUE(Fresh.GetFloat(TEXT("Vornic.Stereoscopic"), TEXT("Scale"), Scale, TEXT("Game")));
	// Compared exactly: the text in the file must have enough digits to give back the same float.
	EXPECT_EQ(Scale, 0.1f);
	ASSERT_EQ(Fresh.GetArray(TEXT("VornicLocalLibrary"), TEXT("Package"), Items, TEXT("Game")), 2);
	EXPECT_EQ(Items[0], FString(TEXT("g1|a b")));
	// Still two items after saving and loading, so the flush neither lost the user's changes to
	// the list nor applied them twice.
	ASSERT_EQ(Fresh.GetArray(TEXT("List"), TEXT("Item"), Items, TEXT("Game")), 2);
	EXPECT_EQ(Fresh.GetStr(TEXT("/Script/EngineSettings.GeneralProjectSettings"), TEXT("CompanyName"), TEXT("Game")), FString(TEXT("Vornic")));

	// Removing a key that the defaults hold hides it after a reload too.
	EXPECT_TRUE(Fresh.RemoveKey(TEXT("/Script/EngineSettings.GeneralProjectSettings"), TEXT("CompanyName"), TEXT("Game")));
	// Third knows nothing of the removal except through what this flush puts on disk.
	// ProjectVersion must still be found there, as just one key of the section was removed.
	Fresh.Flush(true, TEXT("Game"));
	FConfigCacheIni Third;
	EXPECT_FALSE(Third.GetString(TEXT("/Script/EngineSettings.GeneralProjectSettings"), TEXT("CompanyName"), Value, TEXT("Game")));
	EXPECT_TRUE(Third.GetString(TEXT("/Script/EngineSettings.GeneralProjectSettings"), TEXT("ProjectVersion"), Value, TEXT("Game")));
}

TEST_F(ConfigTest, CustomFileByPathAndByName)
{
	WriteDefault(TEXT("Branding.ini"), TEXT(
		"[/Script/VornicRIZiziri.VornicVRBranding]\n"
		"BRANDED_ApplicationName=\"My Viewer\"\n"
		"BRANDED_CompanyName=Acme\n"));
	FConfigCacheIni Cache;
	FString Value;
	const FString ByPath = FPaths::Combine(FPaths::ProjectConfigDir(), TEXT("Branding.ini"));
	ASSERT_TRUE(Cache.GetString(TEXT("/Script/VornicRIZiziri.VornicVRBranding"), TEXT("BRANDED_ApplicationName"), Value, ByPath));
	EXPECT_EQ(Value, FString(TEXT("My Viewer")));
	EXPECT_FALSE(Cache.GetString(TEXT("/Script/VornicRIZiziri.VornicVRBranding"), TEXT("Missing"), Value, ByPath));
	// A path with no file behind it gives false like a missing key does.
	EXPECT_FALSE(Cache.GetString(TEXT("Any"), TEXT("Key"), Value, Root + TEXT("nowhere/None.ini")));

	// By plain name: Config/DefaultBranding.ini and the user's Saved file.
	WriteDefault(TEXT("DefaultBranding.ini"), TEXT("[B]\nColor=(R=243,G=194,B=78)\nWords=one two  three\n"));
	// The plain name leads to DefaultBranding.ini, as section B exists there and not in the
	// Branding.ini read by path. The value has more equals signs in it; the first one on the line
	// is what splits key from value.
	ASSERT_TRUE(Cache.GetString(TEXT("B"), TEXT("Color"), Value, TEXT("Branding")));
	EXPECT_EQ(Value, FString(TEXT("(R=243,G=194,B=78)")));
	TArray<FString> Words;
	// The words are split at blanks, and the double one before "three" does not add an empty
	// entry.
	EXPECT_EQ(Cache.GetSingleLineArray(TEXT("B"), TEXT("Words"), Words, TEXT("Branding")), 3);
	TArray<FString> Section;
	ASSERT_TRUE(Cache.GetSection(TEXT("B"), Section, TEXT("Branding")));
	EXPECT_EQ(Section[0], FString(TEXT("Color=(R=243,G=194,B=78)")));
	EXPECT_TRUE(Cache.DoesSectionExist(TEXT("b"), TEXT("Branding.ini")));

	// Setting into a file given by its path saves to that file.
	Cache.SetString(TEXT("/Script/VornicRIZiziri.VornicVRBranding"), TEXT("BRANDED_CompanyName"), TEXT("Other"), ByPath);
	// No file is named here, so the flush has to reach the one opened by path as well.
	Cache.Flush(false);
	// Reads the file directly, past the cache, which would give back the new value even if nothing
	// had been saved.
	FConfigFile Reread;
	ASSERT_TRUE(Reread.Read(ByPath));
	ASSERT_TRUE(Reread.GetString(TEXT("/Script/VornicRIZiziri.VornicVRBranding"), TEXT("BRANDED_CompanyName"), Value));
	EXPECT_EQ(Value, FString(TEXT("Other")));
	ASSERT_TRUE(Reread.GetString(TEXT("/Script/VornicRIZiziri.VornicVRBranding"), TEXT("BRANDED_ApplicationName"), Value));
	EXPECT_EQ(Value, FString(TEXT("My Viewer")));

	// Unload drops unsaved changes.
	Cache.SetString(TEXT("B"), TEXT("Color"), TEXT("red"), TEXT("Branding"));
	Cache.UnloadFile(TEXT("Branding"));
	// The unloaded file is loaded again by this call, so the value comes from disk.
	ASSERT_TRUE(Cache.GetString(TEXT("B"), TEXT("Color"), Value, TEXT("Branding")));
	EXPECT_EQ(Value, FString(TEXT("(R=243,G=194,B=78)")));
}

// An ini file past 64 MiB is not read (its cap cannot come from a setting, which the file itself
// would give): a sparse file of that size costs no disk.
TEST_F(ConfigTest, AnIniFilePastItsCapIsNotRead)
{
	const FString Path = Root + TEXT("Huge.ini");
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("[A]\nKey=Value\n"), *Path));
	FConfigFile Small;
	// The same text is read while the file is small, so the later refusal can be put down to the
	// size.
	ASSERT_TRUE(Small.Read(Path));
	// Extends the file to 67108865 bytes, one past the cap. The text stays at the start and the
	// rest is a hole that reads as zeros.
	ASSERT_EQ(::truncate(TCHAR_TO_UTF8(*Path), (64ll << 20) + 1), 0);
	FConfigFile Huge;
	EXPECT_FALSE(Huge.Read(Path));
	FString Value;
	// The key sits in the first bytes, so finding it would mean that part of the file had been
	// taken in.
	EXPECT_FALSE(Huge.GetString(TEXT("A"), TEXT("Key"), Value));
}

TEST_F(ConfigTest, GlobalSystemFillsFilenamesAndParsesNumbersInCLocale)
{
	WriteDefault(TEXT("DefaultEngine.ini"), TEXT("[OnlineSubsystem]\nPollingIntervalInMs=20\nRatio=2.5\nBig=9000000000\nFlag=True\n"));
	// Must come after the default file is written and the project paths are set, because the
	// global names are built from those paths.
	FConfigCacheIni::InitializeConfigSystem();
	ASSERT_NE(GConfig, nullptr);
	EXPECT_EQ(GEngineIni, FPaths::ProjectSavedDir() + TEXT("Config/Linux/Engine.ini"));
	EXPECT_EQ(GGameUserSettingsIni, FPaths::ProjectSavedDir() + TEXT("Config/Linux/GameUserSettings.ini"));
	// Starts at a value other than the 20 in the file, so a getter that reported success without
	// writing would be noticed.
	int32 Interval = 50;
	ASSERT_TRUE(GConfig->GetInt(TEXT("OnlineSubsystem"), TEXT("PollingIntervalInMs"), Interval, GEngineIni));
	EXPECT_EQ(Interval, 20);
	double Ratio = 0;
	ASSERT_TRUE(GConfig->GetDouble(TEXT("OnlineSubsystem"), TEXT("Ratio"), Ratio, GEngineIni));
	EXPECT_EQ(Ratio, 2.5);
	int64 Big = 0;
	ASSERT_TRUE(GConfig->GetInt64(TEXT("OnlineSubsystem"), TEXT("Big"), Big, GEngineIni));
	// Nine billion is above 2147483647, the largest int32, hence the 64-bit getter.
	EXPECT_EQ(Big, 9000000000LL);
	EXPECT_TRUE(GConfig->GetBoolOrDefault(TEXT("OnlineSubsystem"), TEXT("Flag"), false, GEngineIni));
	EXPECT_EQ(GConfig->GetIntOrDefault(TEXT("OnlineSubsystem"), TEXT("Missing"), 7, GEngineIni), 7);

	// Setting the same value as the defaults leaves nothing to write.
	GConfig->SetInt(TEXT("OnlineSubsystem"), TEXT("PollingIntervalInMs"), 20, GEngineIni);
	GConfig->Flush(false, GEngineIni);
	// The default file already gives 20, so there is no difference to store and the saved file is
	// not even created.
	EXPECT_FALSE(IFileManager::Get().FileExists(*GEngineIni));
	GConfig->Flush(true);
	delete GConfig;
	// The global is a raw pointer, so it is cleared after the delete; otherwise later code would
	// find a config that no longer exists.
	GConfig = nullptr;
	// The names of this test's files go with them: a later test of the process loads its own.
	for (FString* Name : {&GEngineIni, &GGameIni, &GGameUserSettingsIni, &GInputIni, &GEditorIni, &GScalabilityIni})
	{
		Name->Empty();
	}
}

TEST_F(ConfigTest, MathValuesRoundTrip)
{
	FConfigCacheIni Cache;
	// No flush follows, so the values make the trip through the cache and not through a file.
	const FString File = TEXT("Game");
	Cache.SetVector(TEXT("Math"), TEXT("Location"), FVector(1.5, -2.0, 3.25), File);
	Cache.SetRotator(TEXT("Math"), TEXT("Rotation"), FRotator(10.0, 20.0, 30.0), File);
	Cache.SetColor(TEXT("Math"), TEXT("Accent"), FColor(243, 194, 78), File);
	FVector Location;
	FRotator Rotation;
	FColor Accent;
	ASSERT_TRUE(Cache.GetVector(TEXT("Math"), TEXT("Location"), Location, File));
	// The fractions 1.5 and 3.25 have exact binary forms, so an exact comparison is fair.
	EXPECT_EQ(Location, FVector(1.5, -2.0, 3.25));
	ASSERT_TRUE(Cache.GetRotator(TEXT("Math"), TEXT("Rotation"), Rotation, File));
	EXPECT_EQ(Rotation, FRotator(10.0, 20.0, 30.0));
	ASSERT_TRUE(Cache.GetColor(TEXT("Math"), TEXT("Accent"), Accent, File));
	EXPECT_EQ(Accent, FColor(243, 194, 78));
	Cache.SetString(TEXT("Math"), TEXT("Bad"), TEXT("not a vector"), File);
	FVector Unchanged(7, 7, 7);
	EXPECT_FALSE(Cache.GetVector(TEXT("Math"), TEXT("Bad"), Unchanged, File));
	// Text that does not parse must leave the caller's value alone; the sevens would show a reset
	// to zero.
	EXPECT_EQ(Unchanged, FVector(7, 7, 7));
}
