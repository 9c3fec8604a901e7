// Answers which viewer features the open scene permits: the permission record of the main document
// combined with the session kind (standalone, relay room), learning launches and the dashboard.
#pragma once

#include "CoreMinimal.h"
#include "System/VornicDeviceGraphics.h"
#include "UObject/Object.h"
#include "VornicFeatureManager.generated.h"

// The hub menu's centre pages.
UENUM()
enum class EHubMenuCanterType : uint8
{
	Main = 0,
	Catalog = 1,
	Enviroment = 2,
	Material = 3,
	Help = 4,
	Nav = 5,
	Notes = 6,
	Search = 7,
	NUM_OF_MENU_TYPES = 8,
};

class AVornicViewerGameState;

UCLASS()
class VORNICRIZIZIRI_API UVornicFeatureManager : public UObject
{
	GENERATED_BODY()

public:
	// Replaces the whole record (the reader actor, once the main document has been read).
	void SetPermGUISettings(const FVornicPermissionGUISettingData& Settings) { PermGUISettings = Settings; }
	const FVornicPermissionGUISettingData& GetPermGUISettings() const { return PermGUISettings; }

	bool IsTeleportGestureEnabled() const { return PermGUISettings.bTeleportGestureEnabled; }
	bool IsTriggerGestureEnabled() const { return PermGUISettings.bTriggerGestureEnabled; }
	bool IsPortalEnabled() const { return PermGUISettings.bVRPortalEnabled; }
	bool IsHubMenuEnabled() const { return PermGUISettings.bVRMenuEnabled; }
	// False for pages beyond the search page.
	bool IsHubMenuCenterEnabled(EHubMenuCanterType Page) const;
	// Mode as an interaction mode reports its type; false for capture and beyond.
	bool IsInteractionModeEnabled(uint8 Mode) const;
	// Standalone, no relay room, a writable scene, permitted, and no learning launch.
	bool IsSavingEnabled() const;
	// A signed-in user, a scene with a content key, and no learning launch.
	bool IsSharebackEnabled() const;
	bool IsResetEnabled() const;
	bool IsDisassemblyEnabled() const;
	bool IsEvaluationEnabled() const;

private:
	AVornicViewerGameState* GetGameState() const;
	// Standalone and not in a relay room.
	bool IsAlone() const;
	bool HasLearningData() const;
	// The scene has a dashboard project that collects notes.
	bool DashboardCollectsNotes() const;

	FVornicPermissionGUISettingData PermGUISettings;
};
