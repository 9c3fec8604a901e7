// The device-graphics level (0 to 3) with its presets and anti-aliasing rule, the memory readout,
// the microphone permission request and the scene's interface permissions.
#pragma once

#include "CoreMinimal.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "Templates/SharedPointer.h"
#include "VornicDeviceGraphics.generated.h"

struct VORNICRIZIZIRI_API FVornicDeviceGraphicsSettings
{
	struct FSaved
	{
		// Negative: automatic.
		int32 ChosenLevel = -1;
		// The level measured for this device.
		int32 AutoLevel = -1;
	};
	struct FRecommendation
	{
		// -1 when nothing is overridden.
		int32 Level = -1;
		FString Reason;
	};
	// Resolution percentage, three renderer values and the anti-aliasing level.
	struct FPreset
	{
		int32 Values[5] = {0, 0, 0, 0, 0};
		int32 ResolutionPercent() const { return Values[0]; }
		int32 AntiAliasingLevel() const { return Values[4]; }
	};

	static bool IsAvailable();
	// The preset of Level clamped to 0..3.
	static FPreset ForLevel(int32 Level);
	// The label the settings screen shows for a level (clamped).
	static const TCHAR* LevelLabel(int32 Level);
	static int32 MSAASamples(int32 AntiAliasingLevel, int32 CurrentSamples);
	static FRecommendation Automatic(const FSaved& Saved);
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDeviceGraphics : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	// Not created on this platform.
	bool ShouldCreateSubsystem(UObject* Outer) const override;
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;
	void SetChosenLevel(int32 Level);
	void SetAutomatic();
	// The platform can run the viewer again in place of this process.
	bool CanRestartApp() const;
	// The anti-aliasing sample count for the next launch.
	int32 GetNextLaunchMSAA() const;

	int32 CurrentMSAA = 1;
	FVornicDeviceGraphicsSettings::FSaved Saved;
};

// Memory in use in main and graphics memory, -1 while not measured; shared with a measuring thread.
class VORNICRIZIZIRI_API FVornicMemoryReadout
{
public:
	FVornicMemoryReadout();
	// (main memory, graphics memory) in bytes.
	TPair<int64, int64> Poll() const;
	void Set(int64 MainBytes, int64 GraphicsBytes);

private:
	struct FState;
	TSharedRef<FState, ESPMode::ThreadSafe> State;
};

// Asks for microphone access; only a grant is answered, through the hardware manager's
// OnAudioCapturePermissionGranted. Callers bind that event first and must not wait for it.
VORNICRIZIZIRI_API void RequestAudioInputPermission();

// The scene's permissions for the viewer's interface and VR movement.
struct FVornicPermissionGUISettingData
{
	bool bVRCatalogEnabled = true;
	bool bVRMaterialEnabled = true;
	bool bVREnvironmentEnabled = true;
	bool bVRNavigationEnabled = true;
	bool bVRNotesEnabled = true;
	bool bVRHelpEnabled = true;
	bool bVRSearchableEnabled = false;
	bool bVRMeasurementsEnabled = true;
	bool bVRSceneBuildingEnabled = true;
	bool bVRVisualOptionsEnabled = true;
	bool bVRCamerasEnabled = true;
	bool bVRPortalEnabled = true;
	bool bVRSavingEnabled = true;
	bool bVRMenuEnabled = true;
	bool bTeleportGestureEnabled = true;
	bool bTriggerGestureEnabled = true;
	bool bVRWalkingEnabled = false;
	bool bVRStrafeEnabled = false;
	bool bVRTurningEnabled = false;
	bool bVRTeleportationEnabled = false;
	float VRHandOpacity = 1.0f;
};
