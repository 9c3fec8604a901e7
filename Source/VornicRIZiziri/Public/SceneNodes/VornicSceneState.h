// A scene state of a package: a stored arrangement of the scene that scene logic can apply.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "GameFramework/Actor.h"
#include "VornicSceneState.generated.h"

class AVornicSceneState;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicSceneStateEvent, AVornicSceneState*);

UCLASS()
class VORNICRIZIZIRI_API AVornicSceneState : public AActor
{
	GENERATED_BODY()

public:
	AVornicSceneState();

	const FVornicGUID& GetEntityGuid() const { return SceneStateGUID; }
	void SetEntityGuid(const FVornicGUID& Guid) { SceneStateGUID = Guid; }
	const FString& GetSceneStateName() const { return SceneStateName; }

	// Applies the scene state on every machine; only the authority starts it.
	void Apply();
	// Raised on each machine where the state was applied.
	FVornicSceneStateEvent OnApplied;
	int32 GetNumApplied() const { return NumApplied; }

	FVornicGUID SceneStateGUID;
	FString SceneStateName;
	// Applying the state moves every player to its viewpoint (on the authority).
	bool bApplyCamera = false;
	FVector CameraLocation = FVector::ZeroVector;
	FVector CameraDirection = FVector::ForwardVector;

protected:
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_Apply();

private:
	int32 NumApplied = 0;
};
