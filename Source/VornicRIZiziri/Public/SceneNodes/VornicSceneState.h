// A scene state of a package: a stored arrangement of the scene that scene logic can apply.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "GameFramework/Actor.h"
#include "VornicSceneState.generated.h"

UCLASS()
class VORNICRIZIZIRI_API AVornicSceneState : public AActor
{
	GENERATED_BODY()

public:
	const FVornicGUID& GetEntityGuid() const { return SceneStateGUID; }
	void SetEntityGuid(const FVornicGUID& Guid) { SceneStateGUID = Guid; }
	const FString& GetSceneStateName() const { return SceneStateName; }

	FVornicGUID SceneStateGUID;
	FString SceneStateName;
};
