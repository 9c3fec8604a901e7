// The feature manager's answers: the document's permissions combined with the session kind, a
// learning launch, a read-only scene, the scene's cameras and the dashboard.
#include "../Play/PlayTestWorld.h"

#include "Data/VornicData.h"
#include "Managers/VornicFeatureManager.h"
#include "System/VornicViewerGameState.h"

using namespace VornicPlayTests;

namespace
{
	UVornicFeatureManager* Features(const FPlayWorld& World) { return World.GameState->VornicFeatureManagerInstance; }
}

TEST(FeatureManager, BeforeAnyDocumentTheMenuItsPagesAndTheGesturesArePermittedButNotSearch)
{
	FPlayWorld World;
	const UVornicFeatureManager* F = Features(World);
	ASSERT_NE(F, nullptr);
	EXPECT_TRUE(F->IsHubMenuEnabled());
	for (const EHubMenuCanterType Page : {EHubMenuCanterType::Main, EHubMenuCanterType::Catalog, EHubMenuCanterType::Enviroment,
			 EHubMenuCanterType::Material, EHubMenuCanterType::Help, EHubMenuCanterType::Nav})
	{
		EXPECT_TRUE(F->IsHubMenuCenterEnabled(Page)) << int32(Page);
	}
	EXPECT_FALSE(F->IsHubMenuCenterEnabled(EHubMenuCanterType::Search));
	EXPECT_FALSE(F->IsHubMenuCenterEnabled(EHubMenuCanterType::NUM_OF_MENU_TYPES));
	EXPECT_TRUE(F->IsTeleportGestureEnabled());
	EXPECT_TRUE(F->IsTriggerGestureEnabled());
	EXPECT_TRUE(F->IsSavingEnabled());
	EXPECT_TRUE(F->IsResetEnabled());
}

TEST(FeatureManager, ModesFollowTheirPermissionAndWhatTheSceneHolds)
{
	FPlayWorld World;
	UVornicFeatureManager* F = Features(World);
	struct FCase
	{
		uint8 Mode;
		bool bExpected;
	};
	// Large navigation needs teleport cameras, writing a dashboard that collects notes; capture is never offered.
	for (const FCase Case : {FCase{0, true}, FCase{1, true}, FCase{2, false}, FCase{3, true}, FCase{4, true}, FCase{5, true}, FCase{6, true},
			 FCase{7, true}, FCase{8, false}, FCase{9, false}, FCase{200, false}})
	{
		EXPECT_EQ(F->IsInteractionModeEnabled(Case.Mode), Case.bExpected) << int32(Case.Mode);
	}
	UVornicData* Data = World.GameState->GetVornicData();
	Data->SetDashboardProject(TEXT("0A1B2C3D-0000-0000-0000-000000000001"), TEXT("P"), FString(), FString(), FString(), FString(), true);
	EXPECT_TRUE(F->IsInteractionModeEnabled(8));
	EXPECT_TRUE(F->IsHubMenuCenterEnabled(EHubMenuCanterType::Notes));

	FVornicPermissionGUISettingData Refused;
	Refused.bVRSceneBuildingEnabled = false;
	Refused.bVRMeasurementsEnabled = false;
	Refused.bVRMaterialEnabled = false;
	Refused.bVRVisualOptionsEnabled = false;
	Refused.bVRNotesEnabled = false;
	F->SetPermGUISettings(Refused);
	for (const uint8 Mode : {3, 4, 5, 6, 8})
	{
		EXPECT_FALSE(F->IsInteractionModeEnabled(Mode)) << int32(Mode);
	}
	EXPECT_FALSE(F->IsHubMenuCenterEnabled(EHubMenuCanterType::Material));
	EXPECT_FALSE(F->IsHubMenuCenterEnabled(EHubMenuCanterType::Notes));
}

TEST(FeatureManager, SavingResetAndSharebackAreRefusedWhereTheSceneMustNotChange)
{
	{
		FPlayWorld World;
		UVornicFeatureManager* F = Features(World);
		World.GameState->GetVornicData()->SetVornicReadOnly(true);
		EXPECT_FALSE(F->IsSavingEnabled()) << "read-only scene";
		EXPECT_TRUE(F->IsResetEnabled());
		World.GameState->bHasLearningData = true;
		EXPECT_FALSE(F->IsResetEnabled()) << "learning launch";
		EXPECT_FALSE(F->IsSharebackEnabled()) << "not signed in, learning launch";
	}
	{
		FPlayOptions Options;
		Options.NetMode = NM_ListenServer;
		FPlayWorld World(Options);
		const UVornicFeatureManager* F = Features(World);
		EXPECT_FALSE(F->IsSavingEnabled());
		EXPECT_FALSE(F->IsResetEnabled());
		EXPECT_FALSE(F->IsDisassemblyEnabled());
		EXPECT_FALSE(F->IsEvaluationEnabled());
		EXPECT_FALSE(F->IsHubMenuCenterEnabled(EHubMenuCanterType::Help));
		EXPECT_FALSE(F->IsInteractionModeEnabled(3));
	}
}
