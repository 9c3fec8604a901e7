// A key-frame animation sequence of a package: its frame range, play range and play state, seeking
// on every machine and playback by the world's tick.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicEntity.h"
#include "Data/VornicGUID.h"
#include "GameFramework/Actor.h"
#include "VornicAnimationSequence.generated.h"

class AVornicViewerGameState;
class AVornicTransformNode;
class ULightComponent;
class UVornicBasicMaterial;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicSequenceFrameEvent, double);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FAnimationFinishedDelegate);

// Incremented by every applied frame of any sequence.
extern VORNICRIZIZIRI_API uint64 GSequenceApplyClock;

struct FVornicSequenceRepProperties
{
	bool bReversePlayback = false;
	bool bLooping = false;
	bool bSwinging = false;
	float PlayRate = 1.0f;
};

// One transform key: the document matrix at a frame and a centre-of-rotation hint.
struct FVornicTransformKeyFrame
{
	int32 Frame = 0;
	FMatrix Matrix = FMatrix::Identity;
	FVector CenterHint = FVector::ZeroVector;
};

UCLASS()
class VORNICRIZIZIRI_API AVornicAnimationSequence : public AActor, public IVornicEntity
{
	GENERATED_BODY()

public:
	AVornicAnimationSequence();

	// Frames advanced per second at play rate 1.
	static constexpr float FramesPerSecond = 30.0f;

	// A sequence is a package entity under its sequence key.
	void SetEntityGuid(const FVornicGUID& Guid) override { SequenceGUID = Guid; }
	const FVornicGUID& GetEntityGuid() const override { return SequenceGUID; }
	int32 GetEntityType() const override { return 26; }
	bool IsUObject() const override { return true; }
	UObject* AsUObject() override { return this; }
	const UObject* AsUObject() const override { return this; }
	bool IsNetEntity() const override { return true; }
	bool IsNetCopy() const override { return false; }
	bool IsNetRuntime() const override { return false; }
	void OnNetEntityAdded(UVornicPackage*) override {}
	// Second-pass initialisation once every record of the read was built.
	virtual void FinalizeLoad() { bLoadFinalized = true; }
	bool bLoadFinalized = false;
	FString GetSequenceName() const { return SequenceName; }

	void SetFullRange(int32 Start, int32 End);
	int32 GetFullRangeStartFrame() const { return FullRangeStart; }
	int32 GetFullRangeEndFrame() const { return FullRangeEnd; }
	float GetPlayRangeStartFrame() const { return PlayRangeStart; }
	float GetPlayRangeEndFrame() const { return PlayRangeEnd; }
	float GetCurrentFrame() const { return CurrentFrameAsFloat; }

	// Authority only: start clamped to 0 .. full end, end to full start .. full end; each bound that
	// changes is stored and broadcast.
	void SetPlayRange(float Start, float End);
	void SetPlayRangeStartFrame(float Start);
	void SetPlayRangeEndFrame(float End);
	void SetIsLooping(bool bLoop);
	bool IsLooping() const { return RepProperties.bLooping; }
	void SetIsSwinging(bool bSwing);
	bool IsSwinging() const { return RepProperties.bSwinging; }
	// Authority only: the absolute value, 1 when that is not above 1e-8.
	void SetPlayRate(float Rate);
	float GetPlayRate() const { return RepProperties.PlayRate; }
	bool IsPlaying() const { return bPlaying; }

	// Authority only: moves every machine to the frame.
	void Seek(float Frame);
	UFUNCTION(NetMulticast, Reliable)
	void Multicast_Seek(float Frame);
	// Applies a frame here: the animated transforms take their key values and the frame is announced.
	void Seek_Internal(float Frame);

	// Authority only. Play restarts from the smaller bound when the current frame sits at the larger;
	// PlayFromStart first seeks to the range start; Continue resumes from the current frame.
	void Play();
	void PlayFromStart();
	void Continue();
	void Stop();
	// Authority only: play backwards; Reverse restarts from the larger bound when the current frame
	// sits at the smaller, ReverseFromEnd first seeks to the range end.
	void Reverse();
	void ReverseFromEnd();

	// Nodes attached to the sequence; DetachSequence lets each of them go.
	void RegisterAttachedNode(AVornicTransformNode* Node);
	void UnregisterAttachedNode(AVornicTransformNode* Node);
	void DetachSequence();
	TArray<AVornicTransformNode*> GetAttachedNodes() const;

	// Transform keys of one shared transform, kept sorted by frame.
	void AddTransformKeyFrame(const FVornicGUID& TransformGuid, const FVornicTransformKeyFrame& Key);
	// True when the sequence animates the transform, with the interpolated matrix at the frame.
	bool GetMatrixValueForTransformAtFrame(const FVornicGUID& TransformGuid, int32 Frame, FMatrix& Out) const;
	// Replaces the animated transforms and their keys (the two leading numbers are not used).
	void AddAllKeyFrames(int32 Unused1, int32 Unused2, const TSet<FVornicGUID>& InTransformGuids,
		const TMap<FVornicGUID, TArray<FVornicTransformKeyFrame>>& InTransformKeys);
	void AddKeyFrame(const FVornicGUID& NodeGuid, int32 Frame, UVornicBasicMaterial* Material);
	void AddKeyFrame(const FVornicGUID& NodeGuid, int32 Frame, ULightComponent* Light);
	void AddKeyFrame(const FVornicGUID& NodeGuid, int32 Frame, bool bVisible);
	void AddKeyFrame(const FVornicGUID& NodeGuid, int32 Frame, double Value);

	// Takes the nodes bound to these shared transforms back from the local players who grab them;
	// each goes back under its initial parent.
	void EndGrabAnimationNodes(const TSet<FVornicGUID>& TransformKeys) const;

	void Tick(float DeltaSeconds) override;
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	AVornicViewerGameState* GameState = nullptr;
	FVornicGUID SequenceGUID;
	FString SequenceName;
	FString UniqueName;

	UPROPERTY(Replicated)
	bool bPlaying = false;
	FVornicSequenceRepProperties RepProperties;
	float CurrentFrameAsFloat = 0.0f;
	bool bApplied = false;
	uint64 ApplyStamp = 0;
	int32 SwingTurnsLeft = 0;
	int32 PlayCount = 0;
	// Raised each time the owning machine starts the sequence with a play rate other than 0, with
	// the process-wide start order stamped at that moment.
	int32 RunCount = 0;
	int64 StartOrder = 0;
	static int64 LastRoomStartOrder;

	TSet<FVornicGUID> TransformGuids;
	TSet<FVornicGUID> LightGuids;
	TSet<FVornicGUID> VisibilityGuids;
	TSet<FVornicGUID> MorphGuids;
	TMap<FVornicGUID, TArray<FVornicTransformKeyFrame>> TransformKeyFrames;
	TMap<FVornicGUID, TArray<TPair<int32, ULightComponent*>>> LightKeyFrames;
	TSet<FVornicGUID> MaterialGuids;
	TMap<FVornicGUID, TArray<TPair<int32, UVornicBasicMaterial*>>> MaterialKeyFrames;
	TMap<FVornicGUID, TArray<TPair<int32, bool>>> VisibilityKeyFrames;
	TMap<FVornicGUID, TArray<TPair<int32, double>>> MorphKeyFrames;

	FVornicSequenceFrameEvent OnFrameChanged;
	FVornicSequenceFrameEvent OnPlayRangeStartChanged;
	FVornicSequenceFrameEvent OnPlayRangeEndChanged;
	UPROPERTY()
	FAnimationFinishedDelegate OnSequenceEnded;

private:
	void StartPlaying(bool bReverse);
	// Playback's own move of the frame at a turn, wrap or end of the play range.
	void AnimateToFrame_Internal(float Frame);

	TArray<TWeakObjectPtr<AVornicTransformNode>> AttachedNodes;
	int32 FullRangeStart = 0;
	int32 FullRangeEnd = 0;
	float PlayRangeStart = 0.0f;
	float PlayRangeEnd = 0.0f;
};
