// Records of animation sequences and scene states with their key frames; key-frame numbers are frames
// at 30 frames a second.
#pragma once

#include "CoreMinimal.h"
#include "Readers/VornicLoadedLights.h"
#include "Readers/VornicLoadedMaterials.h"
#include "Readers/VornicLoadedNodes.h"

struct VORNICRIZIZIRI_API FVornicLoadedAnimSeq : FVornicLoadedActorData
{
	struct KeyMaterial
	{
		FVornicGUID NodeGuid;
		int32 Frame = 0;
		TSharedPtr<FVornicLoadedBasicMaterial> Material;
	};
	struct KeyLight
	{
		FVornicGUID NodeGuid;
		int32 Frame = 0;
		TSharedPtr<FVornicLoadedBasicLight> Light;
	};
	struct KeyHideShow
	{
		FVornicGUID NodeGuid;
		int32 Frame = 0;
		bool bHidden = false;
	};
	struct KeyMorph
	{
		FVornicGUID TargetGuid;
		int32 Frame = 0;
		double Weight = 0.0;
	};
	using FTransformKey = TPair<int32, TPair<FMatrix, FVector>>;

	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::AnimSeq; }

	// Adds the node's transform key of the frame, or replaces the one it has; keeps each node's keys in
	// ascending frame order and widens MinKeyFrame and MaxKeyFrame.
	void AddKeyFrame(const FVornicGUID& NodeGuid, int32 Frame, const FMatrix& Transform, const FVector& Pivot);

	int32 FirstFrameNumber = 0;
	int32 LastFrameNumber = 0;
	int32 ActiveFrameNumber = 0;
	FString UniName;
	FString Name;
	FVornicGUID SequenceGuid;
	TArray<KeyMaterial> MaterialKeys;
	TArray<KeyLight> LightKeys;
	TArray<KeyHideShow> HideShowKeys;
	TArray<KeyMorph> MorphKeys;
	int32 MinKeyFrame = MAX_int32;
	int32 MaxKeyFrame = 0;
	TSet<FVornicGUID> AnimatedNodes;
	TMap<FVornicGUID, TArray<FTransformKey>> TransformKeys;
};

struct VORNICRIZIZIRI_API FVornicLoadedSceneState : FVornicLoadedAnimSeq
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::SceneState; }

	bool bIsInitial = false;
	bool bApplyHiddenAttributes = false;
	bool bApplyLights = false;
	bool bApplyMaterials = false;
	bool bApplyRenderingInfo = false;
	bool bApplyTransforms = false;
	bool bApplyTransformAnimation = false;
	bool bApplyCamera = false;
	bool bNewStateFormat = false;
	FVector CameraLocation = FVector::ZeroVector;
	FVector CameraDirection = FVector::ZeroVector;
	FVornicGUID GroupGuid;
	TSharedPtr<FVornicLoadedRenderInfo> RenderInfo;
	FVornicLoadedTexturePtr Image;
	TArray<FVornicGUID> ShownNodes;
	TArray<FVornicGUID> ConsideredRoots;
};
