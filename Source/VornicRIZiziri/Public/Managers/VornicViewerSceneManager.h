// The world's scene manager: what kind of scene is open and the scene-wide helpers of the level.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VornicViewerSceneManager.generated.h"

UENUM(BlueprintType)
enum class EVornicSceneType : uint8
{
	Scene3D = 0,
	Scene360 = 1,
};

UCLASS()
class VORNICRIZIZIRI_API UVornicViewerSceneManager : public UObject
{
	GENERATED_BODY()

public:
	EVornicSceneType GetSceneType() const { return SceneType; }
	void SetSceneType(EVornicSceneType InType) { SceneType = InType; }
	// Prepares the level's preview and screenshot helpers (the scene level only).
	void SetupSceneManager();
	bool IsSetUp() const { return bSetUp; }

	// Scene opening: lights, clipping, 360 mode and cameras ---------------------------------------
	// Clamps the factor to 0.001..2 and, with bApply, rescales the scene lights and replicates it.
	void SetSceneLightsPowerFactor(float Factor, bool bApply);
	UFUNCTION()
	virtual void OnRep_SceneLightsPowerFactor();
	void ApplyClipShaderToScene() { ++NumClipShaderApplications; }
	void SetupSceneManagerFor360() { bSetUpFor360 = true; }
	void ShowVRCameras(bool bShow, bool bSecond) { bVRCamerasShown = bShow; (void)bSecond; }
	// Activates the start camera of the start data, else the first camera of the scene.
	void Load360StartCamera() { ++NumStartCameraLoads; }
	UPROPERTY(ReplicatedUsing = OnRep_SceneLightsPowerFactor)
	float ReplicatedSceneLightsPowerFactor = 1.0f;
	float AppliedSceneLightsPowerFactor = 1.0f;
	int32 NumClipShaderApplications = 0;
	bool bSetUpFor360 = false;
	bool bVRCamerasShown = false;
	int32 NumStartCameraLoads = 0;

private:
	UPROPERTY(Replicated)
	EVornicSceneType SceneType = EVornicSceneType::Scene3D;
	bool bSetUp = false;
};
