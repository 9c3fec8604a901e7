// A scene state of a package: a stored arrangement of the scene that scene logic can apply.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "GameFramework/Actor.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "Settings/VornicRenderInfo.h"
#include "VornicSceneState.generated.h"

class UTexture;

class AVornicSceneState;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicSceneStateEvent, AVornicSceneState*);

UCLASS()
class VORNICRIZIZIRI_API AVornicSceneState : public AVornicAnimationSequence
{
	GENERATED_BODY()

public:
	AVornicSceneState();

	// A scene state is a sequence with apply options; its key is both.
	const FVornicGUID& GetEntityGuid() const override { return SceneStateGUID; }
	void SetEntityGuid(const FVornicGUID& Guid) override
	{
		SceneStateGUID = Guid;
		SequenceGUID = Guid;
	}
	int32 GetEntityType() const override { return 28; }
	// Builds the state's per-node records from its loaded data.
	void SetupSceneState() { bSetUp = true; }
	bool IsSetUp() const { return bSetUp; }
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
	bool bApplyHiddenAttributes = false;
	bool bApplyLights = false;
	bool bApplyMaterials = false;
	bool bApplyRenderingInfo = false;
	bool bApplyTransforms = false;
	bool bApplyTransformAnimation = false;
	// Set for scene states made during the run rather than read from a document.
	bool bExtra = false;
	bool bIsInitialState = false;
	FVornicGUID GroupGUID;
	FVornicRenderInfo RenderInfo;
	UPROPERTY()
	UTexture* Image = nullptr;
	TArray<FVornicGUID> NodesShownAtCreation;
	TArray<FVornicGUID> ConsideredRoots;
	TWeakObjectPtr<AVornicSceneState> InitialSceneState;

protected:
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_Apply();

private:
	int32 NumApplied = 0;
	bool bSetUp = false;
};
