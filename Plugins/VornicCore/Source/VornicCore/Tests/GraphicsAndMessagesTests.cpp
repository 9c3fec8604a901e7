// The hardware manager's graphics level over the engine's user settings, the per-scene renderer
// methods, and the settings database's on-screen messages.
#include "Engine/Engine.h"
#include "Engine/GameEngine.h"
#include "Engine/World.h"
#include "GameFramework/GameUserSettings.h"
#include "GameFramework/PlayerController.h"
#include "HAL/IConsoleManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/OutputDeviceMemory.h"
#include "Tests/EngineTestFixture.h"
#include "VornicCoreTestUtils.h"

#include <gtest/gtest.h>

namespace
{
// Every group at Level except the shadow group at Shadow.
void SetGroups(UGameUserSettings* Settings, int32 Level, int32 Shadow)
{
	// The ten groups are written one by one and no apply or save follows, so a test can put the
	// process-wide settings in any state without raising its save count or UI event count itself.
	Settings->SetViewDistanceQuality(Level);
	Settings->SetAntiAliasingQuality(Level);
	Settings->SetPostProcessingQuality(Level);
	Settings->SetShadowQuality(Shadow);
	Settings->SetGlobalIlluminationQuality(Level);
	Settings->SetReflectionQuality(Level);
	Settings->SetTextureQuality(Level);
	Settings->SetVisualEffectQuality(Level);
	Settings->SetFoliageQuality(Level);
	Settings->SetShadingQuality(Level);
}

// Reads the ten groups back in the order SetGroups writes them, with the shadow group fourth. An
// expected list such as {2, 2, 2, 0, 2, 2, 2, 2, 2, 2} therefore means level 2 with shadows at 0.
TArray<int32> Groups(const UGameUserSettings* Settings)
{
	return {Settings->GetViewDistanceQuality(), Settings->GetAntiAliasingQuality(), Settings->GetPostProcessingQuality(),
		Settings->GetShadowQuality(), Settings->GetGlobalIlluminationQuality(), Settings->GetReflectionQuality(),
		Settings->GetTextureQuality(), Settings->GetVisualEffectQuality(), Settings->GetFoliageQuality(), Settings->GetShadingQuality()};
}
} // namespace

// The settings object of the process, with saves kept in memory (no config system), the UI
// event counted and the benchmark answered by the test.
class GraphicsSettings : public ::testing::Test
{
protected:
	void SetUp() override
	{
		SavedConfig = GConfig;
		// Cleared before the settings object is fetched, so that the fetch and everything the test
		// saves run without a config system.
		GConfig = nullptr;
		Settings = UGameUserSettings::GetGameUserSettings();
		ASSERT_NE(Settings, nullptr);
		UIUpdates = 0;
		// The lambda holds this fixture, while the settings object outlives it. The handle is kept
		// so that TearDown can unbind the lambda before the fixture is gone.
		Handle = Settings->OnGameUserSettingsUINeedsUpdate.AddLambda([this] { ++UIUpdates; });
	}
	// The settings object is shared by the whole process, so whatever a test changed has to be put
	// back here or it would leak into the next test. The config pointer goes back last, after the
	// resets.
	void TearDown() override
	{
		Settings->OnGameUserSettingsUINeedsUpdate.Remove(Handle);
		// Negative results take the override away, so that a later detection measures the machine
		// again. MeasuredBenchmarkGivesABenchmarkLevel depends on this.
		UGameUserSettings::OverrideBenchmarkResults(-1.0f, -1.0f);
		SetGroups(Settings, 3, 3);
		Settings->SetResolutionScaleNormalized(1.0f);
		Settings->SetFullscreenMode(EWindowMode::Windowed);
		GConfig = SavedConfig;
	}

	FConfigCacheIni* SavedConfig = nullptr;
	UGameUserSettings* Settings = nullptr;
	int32 UIUpdates = 0;
	FDelegateHandle Handle;
};

// Each case is picked so that integer division or a counted shadow group would show. With nine
// groups at 3 and shadows at 0 the level is 27 / 9 = 3, whereas counting shadows would give 27 /
// 10 = 2. In the last case shadows at 4 would lift the sum to 12 and the result to 1 instead of 0.
TEST_F(GraphicsSettings, LevelIsTheTruncatedMeanOfNineGroupsWithoutShadows)
{
	SetGroups(Settings, 3, 0);
	EXPECT_EQ(FVornicHardwareManager::GetGraphicsSettings(), 3);
	SetGroups(Settings, 2, 4);
	Settings->SetShadingQuality(4);
	Settings->SetFoliageQuality(4);
	// 7 * 2 + 2 * 4 = 22, 22 / 9 = 2
	EXPECT_EQ(FVornicHardwareManager::GetGraphicsSettings(), 2);
	SetGroups(Settings, 0, 4);
	Settings->SetTextureQuality(4);
	Settings->SetShadingQuality(4);
	EXPECT_EQ(FVornicHardwareManager::GetGraphicsSettings(), 0) << "8 / 9 drops to 0";
}

TEST_F(GraphicsSettings, PresetLevelsSetEveryGroupAndTheResolutionScale)
{
	struct FCase
	{
		int32 Level;
		float Scale;
	};
	const FCase Cases[] = {{0, 0.85f}, {1, 0.95f}, {2, 1.0f}, {3, 1.0f}, {4, 2.0f}};
	for (const FCase& Case : Cases)
	{
		// The starting level differs from the requested one in every case (0 starts at 2, 3 starts
		// at 0, 4 starts at 1). This matters because asking for the current level changes nothing
		// and the preset would not be applied.
		SetGroups(Settings, (Case.Level + 2) % 5, 0);
		// 0.5 is none of the preset scales, so a scale that was left alone cannot pass for one
		// that was set.
		Settings->SetResolutionScaleNormalized(0.5f);
		Settings->SetFullscreenMode(EWindowMode::WindowedFullscreen);
		const int32 SavesBefore = Settings->GetSaveCount();
		UIUpdates = 0;
		FVornicHardwareManager::SetGraphicsSettings(Case.Level);
		EXPECT_EQ(Groups(Settings), TArray<int32>({Case.Level, Case.Level, Case.Level, Case.Level, Case.Level, Case.Level, Case.Level, Case.Level, Case.Level, Case.Level})) << Case.Level;
		EXPECT_FLOAT_EQ(Settings->GetResolutionScaleNormalized(), Case.Scale) << Case.Level;
		EXPECT_EQ(FVornicHardwareManager::GetGraphicsSettings(), Case.Level);
		EXPECT_EQ(Settings->GetFullscreenMode(), EWindowMode::WindowedFullscreen) << "the window mode is kept";
		EXPECT_EQ(UIUpdates, 1);
		EXPECT_EQ(Settings->GetSaveCount(), SavesBefore + 1);
	}
}

TEST_F(GraphicsSettings, CurrentLevelChangesAndSavesNothingOtherLevelsOnlySave)
{
	// The nine counted groups give level 2, while shadows at 0 and a scale of 0.5 are not what the
	// level 2 preset sets. If the preset were applied again, shadows would become 2 and the scale
	// 1.0, so both values reveal an unwanted change.
	SetGroups(Settings, 2, 0);
	Settings->SetResolutionScaleNormalized(0.5f);
	const int32 SavesBefore = Settings->GetSaveCount();
	FVornicHardwareManager::SetGraphicsSettings(2);
	EXPECT_EQ(Settings->GetShadowQuality(), 0);
	EXPECT_FLOAT_EQ(Settings->GetResolutionScaleNormalized(), 0.5f);
	EXPECT_EQ(Settings->GetSaveCount(), SavesBefore);
	EXPECT_EQ(UIUpdates, 0);

	// Values outside the presets, with -1 left out because it starts the detection. They leave the
	// groups and the scale as they are, yet each call still raises the UI event once and saves
	// once.
	for (const int32 Level : {7, -2, MIN_int32, MAX_int32})
	{
		UIUpdates = 0;
		const int32 Saves = Settings->GetSaveCount();
		FVornicHardwareManager::SetGraphicsSettings(Level);
		EXPECT_EQ(Groups(Settings), TArray<int32>({2, 2, 2, 0, 2, 2, 2, 2, 2, 2})) << Level;
		EXPECT_FLOAT_EQ(Settings->GetResolutionScaleNormalized(), 0.5f) << Level;
		EXPECT_EQ(UIUpdates, 1) << Level;
		EXPECT_EQ(Settings->GetSaveCount(), Saves + 1) << Level;
	}
}

TEST_F(GraphicsSettings, AutomaticDetectionLowersADetectedThreeToTwo)
{
	struct FCase
	{
		float Index;
		int32 Level;
		float Scale;
	};
	// A detected 3 goes through level 2 (scale 1.0); other results keep the scale they had.
	const FCase Cases[] = {{95.0f, 2, 1.0f}, {60.0f, 2, 0.5f}, {30.0f, 1, 0.5f}, {5.0f, 0, 0.5f}};
	for (const FCase& Case : Cases)
	{
		// Starting at 4 keeps the old state apart from every expected result, which lies between 0
		// and 2.
		SetGroups(Settings, 4, 4);
		// The scale tells which path was taken: 95 and 60 both end at level 2, but just the
		// lowered 3 runs the level 2 preset and so moves the scale from 0.5 to 1.0.
		Settings->SetResolutionScaleNormalized(0.5f);
		UGameUserSettings::OverrideBenchmarkResults(Case.Index, Case.Index);
		FVornicHardwareManager::SetGraphicsSettings(-1);
		EXPECT_EQ(FVornicHardwareManager::GetGraphicsSettings(), Case.Level) << Case.Index;
		EXPECT_FLOAT_EQ(Settings->GetResolutionScaleNormalized(), Case.Scale) << Case.Index;
	}
	// The slower of the two measurements bounds the groups that depend on both.
	SetGroups(Settings, 4, 4);
	// The first measurement is high and the second low. Shadows fall to 0 with the low one, while
	// the view distance stays at 3. The mean is then below 3, so the lowering to level 2 does not
	// run; if it did, the view distance would read 2.
	UGameUserSettings::OverrideBenchmarkResults(95.0f, 5.0f);
	FVornicHardwareManager::SetGraphicsSettings(-1);
	EXPECT_EQ(Settings->GetShadowQuality(), 0);
	EXPECT_EQ(Settings->GetViewDistanceQuality(), 3);
}

TEST_F(GraphicsSettings, MeasuredBenchmarkGivesABenchmarkLevel)
{
	SetGroups(Settings, 4, 4);
	// No override is active here, so the result depends on the machine running the test. That is
	// why a range is checked and not an exact level.
	FVornicHardwareManager::SetGraphicsSettings(-1);
	EXPECT_GE(Settings->LastCPUBenchmarkResult, 0.0f);
	const int32 Level = FVornicHardwareManager::GetGraphicsSettings();
	EXPECT_GE(Level, 0);
	EXPECT_LE(Level, 2) << "never cinematic, and a detected 3 is lowered";
}

TEST_F(GraphicsSettings, InitDetectsOnlyWhenNoLevelIsStored)
{
	FTestFolder Folder;
	// The shared database instance is used because InitGraphicsSettings takes no argument and
	// finds its stored level there. A local database object would not be seen by it.
	FVornicDatabaseManager* Db = FVornicDatabaseManager::Get();
	Db->InitWithDirectory(Folder.Dir());
	ASSERT_TRUE(Db->IsDBInitialized());
	// A detection with these results gives level 1, which differs from both the stored 4 and the
	// engine's 3. Any detection that runs is therefore visible.
	UGameUserSettings::OverrideBenchmarkResults(30.0f, 30.0f);

	ASSERT_TRUE(Db->UpdateGraphicsSettings(4));
	SetGroups(Settings, 3, 3);
	FVornicHardwareManager::Get()->InitGraphicsSettings();
	EXPECT_EQ(FVornicHardwareManager::GetGraphicsSettings(), 3) << "a stored level leaves the engine's settings alone";

	// A stored -1 counts as no level, so this time the detection runs, and its result is written
	// back to the database as the new stored level.
	ASSERT_TRUE(Db->UpdateGraphicsSettings(-1));
	FVornicHardwareManager::Get()->InitGraphicsSettings();
	EXPECT_EQ(FVornicHardwareManager::GetGraphicsSettings(), 1);
	// A start value that is neither a level nor the -1 marker, so reading 1 afterwards proves that
	// the getter filled it in.
	int32 Stored = -50;
	ASSERT_TRUE(Db->GetGraphicsSettings(Stored));
	EXPECT_EQ(Stored, 1);
	// The instance outlives this test, so it is closed while the temporary folder still exists.
	Db->Shutdown();
}

// A blank engine world with the engine's on-screen message list.
class EngineMessages : public ::testing::Test
{
protected:
	// Static because it supplies the initializer of the Test member, which runs while the fixture
	// is still being constructed.
	static FTestWorld::FOptions BlankWorld()
	{
		FTestWorld::FOptions Options;
		Options.bScanContent = false;
		return Options;
	}

	// Returns copies in the order of the engine's list, so the results stay valid after the list
	// is cleared. Callers rely on the count as well as on the first entry.
	TArray<FScreenMessageString> Containing(const TCHAR* Text) const
	{
		TArray<FScreenMessageString> Found;
		for (const FScreenMessageString& Message : GEngine->GetOnScreenDebugMessages())
		{
			if (Message.ScreenMessage.Contains(Text))
			{
				Found.Add(Message);
			}
		}
		return Found;
	}

	FTestWorld Test{BlankWorld()};
};

TEST_F(EngineMessages, SceneMethodsGoThroughTheControllersWorld)
{
	IConsoleManager& Console = IConsoleManager::Get();
	IConsoleVariable* AntiAliasing = Console.FindConsoleVariable(TEXT("r.AntiAliasingMethod"));
	// The variable may not exist in the test process, so it is registered when the lookup fails.
	// The test can then run with or without the module that normally defines it.
	if (!AntiAliasing)
	{
		AntiAliasing = Console.RegisterConsoleVariable(TEXT("r.AntiAliasingMethod"), 0, TEXT(""));
	}
	IConsoleVariable* Illumination = Console.FindConsoleVariable(TEXT("r.DynamicGlobalIlluminationMethod"));
	if (!Illumination)
	{
		Illumination = Console.RegisterConsoleVariable(TEXT("r.DynamicGlobalIlluminationMethod"), 0, TEXT(""));
	}
	IConsoleVariable* Reflection = Console.FindConsoleVariable(TEXT("r.ReflectionMethod"));
	if (!Reflection)
	{
		Reflection = Console.RegisterConsoleVariable(TEXT("r.ReflectionMethod"), 0, TEXT(""));
	}
	ASSERT_TRUE(AntiAliasing && Illumination && Reflection);
	AntiAliasing->Set(TEXT("0"));
	Illumination->Set(TEXT("0"));
	Reflection->Set(TEXT("0"));

	FSceneGraphicsSettings Scene;
	// The three methods get different non-zero values, so a value sent to the wrong variable would
	// show, and the sum checked after the call without a controller stays 0 only if none was set.
	Scene.DynamicGlobalIlluminationMethod = 1;
	Scene.AntiAliasingMethod = 4;
	Scene.ReflectionMethod = 2;
	FVornicHardwareManager::Get()->UpdateSceneGraphicsSettings(Scene, nullptr);
	EXPECT_EQ(AntiAliasing->GetInt() + Illumination->GetInt() + Reflection->GetInt(), 0) << "no controller, no commands";

	APlayerController* Controller = Cast<APlayerController>(Test.GetWorld()->SpawnActor(APlayerController::StaticClass()));
	ASSERT_NE(Controller, nullptr);
	FVornicHardwareManager::Get()->UpdateSceneGraphicsSettings(Scene, Controller);
	EXPECT_EQ(AntiAliasing->GetInt(), 4);
	EXPECT_EQ(Illumination->GetInt(), 1);
	EXPECT_EQ(Reflection->GetInt(), 2);
	// The same methods again (every character that begins play asks for them) run no command.
	FScopedLogCapture Log;
	FVornicHardwareManager::Get()->UpdateSceneGraphicsSettings(Scene, Controller);
	EXPECT_EQ(Log.CountMatching(TEXT("r.ReflectionMethod")), 0) << TCHAR_TO_UTF8(*Log.GetText());
	// Just one of the three methods changes, so one command is expected. The log has been captured
	// since before the repeated call, so the zero count for anti-aliasing covers both updates.
	Scene.ReflectionMethod = 1;
	FVornicHardwareManager::Get()->UpdateSceneGraphicsSettings(Scene, Controller);
	EXPECT_EQ(Reflection->GetInt(), 1);
	EXPECT_EQ(Log.CountMatching(TEXT("r.ReflectionMethod 1")), 1) << TCHAR_TO_UTF8(*Log.GetText());
	EXPECT_EQ(Log.CountMatching(TEXT("r.AntiAliasingMethod")), 0) << TCHAR_TO_UTF8(*Log.GetText());
}

TEST_F(EngineMessages, DatabaseShowsItsVersionAndEachAnchorDelete)
{
	FTestFolder Folder;
	FVornicDatabaseManager Db;
	Db.InitWithDirectory(Folder.Dir());
	ASSERT_TRUE(Db.IsDBInitialized());
	Db.Shutdown();
	// Drops what the first opening showed, so that the version message counted below can come from
	// the second opening alone.
	GEngine->ClearOnScreenDebugMessages();
	// The second opening finds the current version.
	Db.InitWithDirectory(Folder.Dir());
	ASSERT_TRUE(Db.IsDBInitialized());
	const TArray<FScreenMessageString> Version = Containing(TEXT("Engine od DB ="));
	ASSERT_EQ(Version.Num(), 1);
	EXPECT_EQ(Version[0].ScreenMessage, FString::Printf(TEXT("Engine od DB =%d"), FVornicDatabaseManager::CurrentVersion));
	EXPECT_EQ(Version[0].DisplayColor, FColor::Cyan);
	EXPECT_FLOAT_EQ(Version[0].TimeToDisplay, 10.0f);

	EXPECT_TRUE(Db.DeleteAnchor(TEXT("door")));
	// The same name again, to show that a second message is added and the first is not replaced.
	// No anchor was stored before, so deleting an unknown name also returns true.
	EXPECT_TRUE(Db.DeleteAnchor(TEXT("door")));
	// Both quote characters have a meaning in SQL. The request must still succeed and the name
	// must reach the screen unchanged.
	EXPECT_TRUE(Db.DeleteAnchor(TEXT("it's \"odd\"")));
	const TArray<FScreenMessageString> Deletes = Containing(TEXT("door"));
	ASSERT_EQ(Deletes.Num(), 2) << "a new message for every request";
	EXPECT_EQ(Deletes[0].DisplayColor, FColor::Blue);
	EXPECT_FLOAT_EQ(Deletes[0].TimeToDisplay, 5.0f);
	EXPECT_EQ(Containing(TEXT("it's \"odd\"")).Num(), 1);
	Db.Shutdown();

	// The earlier messages about the door would still be in the list, so they are cleared before
	// the closed database is asked.
	GEngine->ClearOnScreenDebugMessages();
	EXPECT_FALSE(Db.DeleteAnchor(TEXT("door")));
	EXPECT_TRUE(Containing(TEXT("door")).IsEmpty()) << "a closed database shows nothing";
}

TEST_F(EngineMessages, LegacyMigrationShowsEachMoveOfTheOldFile)
{
	FTestFolder Folder;
	// The old file has to be in place before InitDb runs, since the migration steps are triggered
	// by what is found in the folder.
	MakeFixtureFile(Folder.Dir() + TEXT("showroom.db"), "v1.sql");
	GEngine->ClearOnScreenDebugMessages();
	FVornicDatabaseManager Db;
	ASSERT_TRUE(Db.InitDb(Folder.Dir()));
	Db.Shutdown();
	// Steps 7, 8, 9 and 19 each move the old file aside once.
	const TArray<FScreenMessageString> Moves = Containing(TEXT("MoveOld One to new"));
	ASSERT_EQ(Moves.Num(), 4);
	EXPECT_EQ(Moves[0].DisplayColor, FColor::Red);
	EXPECT_FLOAT_EQ(Moves[0].TimeToDisplay, 10.0f);
}
