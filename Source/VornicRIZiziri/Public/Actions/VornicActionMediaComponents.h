// Actions that play media: a sound file, a video material, an animation sequence, and the document's
// main animation (played over a frame range, or stopped).
#pragma once

#include "CoreMinimal.h"
#include "Actions/VornicActionComponent.h"
#include "Actions/VornicActionMessageComponents.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/VornicResponse.h"
#include "VornicActionMediaComponents.generated.h"

class AVornicVideoMaterial;
class UVornicSoundComponent;

UCLASS()
class VORNICRIZIZIRI_API UVornicActionSoundComponent : public UVornicActionClickComponent
{
	GENERATED_BODY()

public:
	UVornicActionSoundComponent();

	void BeginPlay() override;
	bool NeedReplicationAsSubAction() const override { return true; }
	UVornicActionComponent* CreateActionType(UObject* Outer) override { return MakeAction<UVornicActionSoundComponent>(Outer); }
	void CopyDataFrom(const UVornicActionComponent* Source, ENetMode NetMode) override;

	// Stores the file's path (confined to the document's folder by its reader) and imports it.
	void SetFileName(const FString& InFileName);
	const FString& GetFileName() const { return FileName; }
	void SetLoop(bool b);
	bool GetLoop() const { return bLoop; }
	void SetStartActive(bool b) { bStartActive = b; }
	bool GetStartActive() const { return bStartActive; }

	// Plays the sound from its start on every machine.
	UFUNCTION(NetMulticast, Reliable)
	void Clients_PlaySound();
	UFUNCTION()
	void OnSceneStarted();

	UPROPERTY()
	UVornicSoundComponent* SoundComp = nullptr;
	UPROPERTY()
	FString FileName;
	UPROPERTY()
	bool bLoop = false;
	UPROPERTY()
	bool bStartActive = false;

protected:
	void Act(const FInteractionPropagationParamaters& Params) override;

private:
	void PlayHere() const;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicActionVideoComponent : public UVornicActionClickComponent
{
	GENERATED_BODY()

public:
	UVornicActionVideoComponent();

	UVornicActionComponent* CreateActionType(UObject* Outer) override { return MakeAction<UVornicActionVideoComponent>(Outer); }
	void CopyDataFrom(const UVornicActionComponent* Source, ENetMode NetMode) override;

	// The video material the action drives (a mesh node showing a video makes one for it).
	void SetVideoMaterial(AVornicVideoMaterial* Material);
	AVornicVideoMaterial* GetVideoMaterial() const;
	void SetVideoMaterialGUID(const FVornicGUID& Guid) { VideoMaterialGUID = Guid; }
	void SetTime(int32 InTime) { Time = InTime; }
	void SetType(EMediaActionType InType) { Type = InType; }
	EMediaActionType GetType() const { return Type; }
	// Overlaps are not this action's business: they answer as the base does.
	FInteractionPropagationResponse PropagateBeginOverlap(FInteractionPropagationParamaters Params) override;
	FInteractionPropagationResponse PropagateEndOverlap(FInteractionPropagationParamaters Params) override;

	TWeakObjectPtr<AVornicVideoMaterial> VideoMaterial;
	UPROPERTY()
	FVornicGUID VideoMaterialGUID;
	// Whole seconds.
	UPROPERTY()
	int32 Time = 0;
	UPROPERTY()
	EMediaActionType Type = EMediaActionType::eNone;

protected:
	void Act(const FInteractionPropagationParamaters& Params) override;
};

class AVornicAnimationSequence;
class AVornicViewerGameState;

// Toggles one named sequence: stops it when it plays, else plays it from the start over its range.
UCLASS()
class VORNICRIZIZIRI_API UVornicActionPlaySequenceComponent : public UVornicActionClickComponent
{
	GENERATED_BODY()

public:
	UVornicActionPlaySequenceComponent() { bIdleAfterAct = true; }
	UVornicActionComponent* CreateActionType(UObject* Outer) override { return MakeAction<UVornicActionPlaySequenceComponent>(Outer); }
	void CopyDataFrom(const UVornicActionComponent* Source, ENetMode NetMode) override;
	// A start-active action toggles its sequence once on the authority.
	void FinalizeLoad() override;

	// The sequence by key, else the first whose name matches ignoring case; null when none does.
	AVornicAnimationSequence* GetAnimationSequence(AVornicViewerGameState* GameState) const;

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

protected:
	void Act(const FInteractionPropagationParamaters& Params) override;

private:
	void Toggle() const;
};

// Plays the package's main animation in a loop, whole or over a frame range.
UCLASS()
class VORNICRIZIZIRI_API UVornicActionPlayAnimationComponent : public UVornicActionClickComponent
{
	GENERATED_BODY()

public:
	UVornicActionPlayAnimationComponent() { bIdleAfterAct = true; }
	UVornicActionComponent* CreateActionType(UObject* Outer) override { return MakeAction<UVornicActionPlayAnimationComponent>(Outer); }
	void CopyDataFrom(const UVornicActionComponent* Source, ENetMode NetMode) override;
	UFUNCTION()
	void OnAnimationEnd() {}

	UPROPERTY()
	int32 AnimationPackageID = -1;
	UPROPERTY()
	int32 StartFrame = 0;
	UPROPERTY()
	int32 EndFrame = 0;
	UPROPERTY()
	bool bFullAnimation = false;

protected:
	void Act(const FInteractionPropagationParamaters& Params) override;
};

// Stops the package's main animation.
UCLASS()
class VORNICRIZIZIRI_API UVornicActionStopAnimationComponent : public UVornicActionClickComponent
{
	GENERATED_BODY()

public:
	UVornicActionStopAnimationComponent() { bIdleAfterAct = true; }
	UVornicActionComponent* CreateActionType(UObject* Outer) override { return MakeAction<UVornicActionStopAnimationComponent>(Outer); }
	void CopyDataFrom(const UVornicActionComponent* Source, ENetMode NetMode) override;
	UFUNCTION()
	void OnAnimationEnd() {}

	UPROPERTY()
	int32 AnimationPackageID = -1;

protected:
	void Act(const FInteractionPropagationParamaters& Params) override;
};
