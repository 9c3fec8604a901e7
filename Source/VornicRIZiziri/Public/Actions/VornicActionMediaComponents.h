// Actions that play media: a sound file, a video material, an animation sequence, and the document's
// main animation (played over a frame range, or stopped).
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/VornicResponse.h"
#include "Materials/VornicVideoMaterial.h"
#include "VornicActionMediaComponents.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicActionSoundComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	void SetFileName(const FString& InFileName) { FileName = InFileName; }
	void SetLoop(bool b) { bLoop = b; }
	void SetStartActive(bool b) { bStartActive = b; }

	UPROPERTY()
	FString FileName;
	UPROPERTY()
	bool bLoop = false;
	UPROPERTY()
	bool bStartActive = false;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicActionVideoComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	void SetVideoMaterialGUID(const FVornicGUID& Guid) { VideoMaterialGUID = Guid; }
	// The video material the action drives (a mesh node showing a video makes one for it).
	void SetVideoMaterial(AVornicVideoMaterial* Material) { VideoMaterial = Material; }
	AVornicVideoMaterial* GetVideoMaterial() const { return VideoMaterial.Get(); }
	void SetTime(int32 InTime) { Time = InTime; }
	void SetType(EMediaActionType InType) { ActionType = InType; }

	UPROPERTY()
	FVornicGUID VideoMaterialGUID;
	// Whole seconds.
	UPROPERTY()
	int32 Time = 0;
	UPROPERTY()
	EMediaActionType ActionType = EMediaActionType::eNone;
	TWeakObjectPtr<AVornicVideoMaterial> VideoMaterial;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicActionPlaySequenceComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	FString SequenceName;
	UPROPERTY()
	bool bLoop = false;
	UPROPERTY()
	bool bStartActive = false;
	UPROPERTY()
	FVornicGUID SequenceGUID;
	UPROPERTY()
	int32 SequencePackageID = -1;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicActionPlayAnimationComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	int32 AnimationPackageID = -1;
	UPROPERTY()
	int32 StartFrame = 0;
	UPROPERTY()
	int32 EndFrame = 0;
	UPROPERTY()
	bool bFullAnimation = false;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicActionStopAnimationComponent : public UVornicActionComponent
{
	GENERATED_BODY()

public:
	UPROPERTY()
	int32 AnimationPackageID = -1;
};
