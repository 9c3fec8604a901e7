/*
 * Answers whether a viewer feature may be offered at this moment. Each query is computed afresh
 * from the permission settings, the network mode and what can be reached through the world, so
 * nothing here has to be invalidated when a session or scene changes. A permission flag is
 * necessary but often not sufficient: several features also need a viewer that is alone, a
 * dashboard that collects notes, or suitable scene content. When the world, game state or data
 * needed for a condition is absent, that condition counts as unmet and the feature is off.
 */
#include "Managers/VornicFeatureManager.h"

#include "Data/VornicData.h"
#include "Engine/World.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "System/VornicGameInstance.h"
#include "System/VornicViewerGameMode.h"
#include "System/VornicViewerGameState.h"

AVornicViewerGameState* UVornicFeatureManager::GetGameState() const
{
	// There may be no world, or a game state of another class or one being destroyed; IsValid
	// folds the last case into null, so callers need just one null check.
	const UWorld* World = GetWorld();
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	return IsValid(GameState) ? GameState : nullptr;
}

bool UVornicFeatureManager::IsAlone() const
{
	const UWorld* World = GetWorld();
	// Standalone net mode alone does not prove the viewer is alone, because a relay session is
	// tested separately. Without that second test, features meant for a single viewer could open
	// up in a shared session.
	return World && World->GetNetMode() == NM_Standalone && !UVornicCollabSceneSession::IsRelaySession(this);
}

bool UVornicFeatureManager::HasLearningData() const
{
	const AVornicViewerGameState* GameState = GetGameState();
	return GameState && GameState->bHasLearningData;
}

bool UVornicFeatureManager::DashboardCollectsNotes() const
{
	const AVornicViewerGameState* GameState = GetGameState();
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	// The collect-notes setting counts only together with a dashboard project: with an empty
	// project GUID the answer is false even if the setting is on.
	return Data && !Data->GetDashboardProjectGuid().IsEmpty() && Data->GetDashboardCollectNotes();
}

bool UVornicFeatureManager::IsHubMenuCenterEnabled(EHubMenuCanterType Page) const
{
	const FVornicPermissionGUISettingData& P = PermGUISettings;
	switch (Page)
	{
	case EHubMenuCanterType::Main:
		return P.bVRMenuEnabled;
	case EHubMenuCanterType::Catalog:
		return P.bVRCatalogEnabled;
	case EHubMenuCanterType::Enviroment:
		return P.bVREnvironmentEnabled;
	case EHubMenuCanterType::Material:
		return P.bVRMaterialEnabled;
	case EHubMenuCanterType::Help:
		return P.bVRHelpEnabled && IsAlone();
	case EHubMenuCanterType::Nav:
		return P.bVRNavigationEnabled;
	case EHubMenuCanterType::Notes:
		return P.bVRNotesEnabled && DashboardCollectsNotes();
	case EHubMenuCanterType::Search:
		return P.bVRSearchableEnabled;
	default:
		// A page without a case of its own stays hidden, so a new enum value needs a case here
		// before it can appear.
		return false;
	}
}

// Mode is a plain number, so the case labels must stay in step with the callers' numbering. For
// example, mode 8 with bVRNotesEnabled set is still refused when the dashboard collects no notes.
bool UVornicFeatureManager::IsInteractionModeEnabled(uint8 Mode) const
{
	const FVornicPermissionGUISettingData& P = PermGUISettings;
	switch (Mode)
	{
	case 0: // none
	case 1: // free interaction
	case 7: // drawing
		return true;
	case 2: // large navigation: only with cameras to go to
	{
		const AVornicViewerGameState* GameState = GetGameState();
		const UVornicViewerSceneManager* Scenes = GameState ? GameState->GetSceneManager() : nullptr;
		return P.bVRCamerasEnabled && Scenes && Scenes->HasTeleportVRCameras();
	}
	case 3: // list
		return P.bVRVisualOptionsEnabled && IsAlone();
	case 4: // scene building
		return P.bVRSceneBuildingEnabled;
	case 5: // measurement
		return P.bVRMeasurementsEnabled;
	case 6: // edit material
		return P.bVRMaterialEnabled;
	case 8: // writing
		return P.bVRNotesEnabled && DashboardCollectsNotes();
	default: // capture and beyond
		return false;
	}
}

bool UVornicFeatureManager::IsSavingEnabled() const
{
	const AVornicViewerGameState* GameState = GetGameState();
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	// All the conditions must hold together: permission to save does not override read-only data,
	// a shared session or the presence of learning data.
	return IsAlone() && Data && !Data->GetVornicReadOnly() && PermGUISettings.bVRSavingEnabled && !HasLearningData();
}

bool UVornicFeatureManager::IsSharebackEnabled() const
{
	const UWorld* World = GetWorld();
	const UVornicGameInstance* GameInstance = World ? Cast<UVornicGameInstance>(World->GetGameInstance()) : nullptr;
	const UVornicLoginManager* Login = GameInstance ? GameInstance->GetLoginManager() : nullptr;
	// The engine gives out the game mode on the server or in standalone play and null on a network
	// client, so a client gets false here even when it is logged in.
	const AVornicViewerGameMode* GameMode = World ? World->GetAuthGameMode<AVornicViewerGameMode>() : nullptr;
	return Login && Login->IsLoggedIn() && IsValid(GameMode) && !GameMode->GetContentGUID().IsEmpty() && !HasLearningData();
}

bool UVornicFeatureManager::IsResetEnabled() const
{
	return IsAlone() && !HasLearningData();
}

bool UVornicFeatureManager::IsDisassemblyEnabled() const
{
	return IsAlone();
}

bool UVornicFeatureManager::IsEvaluationEnabled() const
{
	return IsAlone();
}
