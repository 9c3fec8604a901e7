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

private:
	UPROPERTY(Replicated)
	EVornicSceneType SceneType = EVornicSceneType::Scene3D;
	bool bSetUp = false;
};
