// FTimeline: a play head that runs over float, vector and colour curves and timed events, forwards or
// backwards, at a play rate, once or looping; each step calls the tracks' handlers with the curves'
// values at the new position. UTimelineComponent ticks one timeline with its owner.
#pragma once

#include "CoreMinimal.h"
#include "Components/ActorComponent.h"
#include "Containers/EnumAsByte.h"
#include "UObject/ObjectPtr.h"
#include "UObject/ScriptDelegates.h"
#include "TimelineComponent.generated.h"

class UCurveFloat;
class UCurveLinearColor;
class UCurveVector;

DECLARE_DYNAMIC_DELEGATE(FOnTimelineEvent);
DECLARE_DYNAMIC_DELEGATE_OneParam(FOnTimelineFloat, float, Output);
DECLARE_DYNAMIC_DELEGATE_OneParam(FOnTimelineVector, FVector, Output);
DECLARE_DYNAMIC_DELEGATE_OneParam(FOnTimelineLinearColor, FLinearColor, Output);
DECLARE_DELEGATE(FOnTimelineEventStatic);
DECLARE_DELEGATE_OneParam(FOnTimelineFloatStatic, float);
DECLARE_DELEGATE_OneParam(FOnTimelineVectorStatic, FVector);
DECLARE_DELEGATE_OneParam(FOnTimelineLinearColorStatic, FLinearColor);

UENUM()
enum ETimelineLengthMode : int
{
	// The timeline ends at its set length.
	TL_TimelineLength,
	// The timeline ends at the last key of its curves and events.
	TL_LastKeyFrame,
};

UENUM()
namespace ETimelineDirection
{
	enum Type : int
	{
		Forward,
		Backward,
	};
}

USTRUCT()
struct ENGINE_API FTimeline
{
	GENERATED_BODY()

	FTimeline();

	// Tracks.
	void AddEvent(float Time, FOnTimelineEvent EventFunc);
	void AddEvent(float Time, FOnTimelineEventStatic EventFunc);
	void AddInterpFloat(UCurveFloat* FloatCurve, FOnTimelineFloat InterpFunc, FName PropertyName = NAME_None, FName TrackName = NAME_None);
	void AddInterpFloat(UCurveFloat* FloatCurve, FOnTimelineFloatStatic InterpFunc, FName PropertyName = NAME_None, FName TrackName = NAME_None);
	void AddInterpVector(UCurveVector* VectorCurve, FOnTimelineVector InterpFunc, FName PropertyName = NAME_None, FName TrackName = NAME_None);
	void AddInterpVector(UCurveVector* VectorCurve, FOnTimelineVectorStatic InterpFunc);
	void AddInterpLinearColor(UCurveLinearColor* LinearColorCurve, FOnTimelineLinearColor InterpFunc, FName PropertyName = NAME_None, FName TrackName = NAME_None);
	void AddInterpLinearColor(UCurveLinearColor* LinearColorCurve, FOnTimelineLinearColorStatic InterpFunc);
	void SetFloatCurve(UCurveFloat* NewFloatCurve, FName FloatTrackName);
	void SetVectorCurve(UCurveVector* NewVectorCurve, FName VectorTrackName);
	void SetLinearColorCurve(UCurveLinearColor* NewLinearColorCurve, FName LinearColorTrackName);
	// The value of a track at the current position.
	float GetFloatValue(FName FloatTrackName) const;
	FVector GetVectorValue(FName VectorTrackName) const;

	// Handlers called after every step (post-update) and when the play head reaches an end.
	void SetTimelinePostUpdateFunc(FOnTimelineEvent NewTimelinePostUpdateFunc) { PostUpdateFunc = NewTimelinePostUpdateFunc; }
	void SetTimelinePostUpdateFunc(FOnTimelineEventStatic NewTimelinePostUpdateFunc) { PostUpdateFuncStatic = NewTimelinePostUpdateFunc; }
	void SetTimelineFinishedFunc(FOnTimelineEvent NewTimelineFinishedFunc) { FinishedFunc = NewTimelineFinishedFunc; }
	void SetTimelineFinishedFunc(FOnTimelineEventStatic NewTimelineFinishedFunc) { FinishedFuncStatic = NewTimelineFinishedFunc; }

	// Playback.
	void Play();
	void PlayFromStart();
	void Reverse();
	void ReverseFromEnd();
	void Stop();
	bool IsPlaying() const { return bPlaying; }
	bool IsReversing() const { return bPlaying && bReversePlayback; }
	// Moves the play head; bFireEvents calls the events passed on the way, bFireUpdate the tracks.
	void SetPlaybackPosition(float NewPosition, bool bFireEvents, bool bFireUpdate = true);
	float GetPlaybackPosition() const { return Position; }
	void SetNewTime(float NewTime) { SetPlaybackPosition(NewTime, false); }
	void SetLooping(bool bNewLooping) { bLooping = bNewLooping; }
	bool IsLooping() const { return bLooping; }
	void SetPlayRate(float NewRate) { PlayRate = NewRate; }
	float GetPlayRate() const { return PlayRate; }
	// Sets the length and makes the timeline end there.
	void SetTimelineLength(float NewLength);
	void SetTimelineLengthMode(ETimelineLengthMode NewLengthMode) { LengthMode = NewLengthMode; }
	// The length in force (the last key for TL_LastKeyFrame).
	float GetTimelineLength() const;
	float GetScaledTimelineLength() const { return PlayRate != 0.f ? GetTimelineLength() / FMath::Abs(PlayRate) : 0.f; }
	void SetIgnoreTimeDilation(bool bNewIgnoreTimeDilation) { bIgnoreTimeDilation = bNewIgnoreTimeDilation; }
	bool GetIgnoreTimeDilation() const { return bIgnoreTimeDilation; }

	// Advances the play head by DeltaTime × play rate while playing.
	void TickTimeline(float DeltaTime);

private:
	struct FEventEntry
	{
		float Time = 0.f;
		FOnTimelineEvent Func;
		FOnTimelineEventStatic FuncStatic;
	};
	struct FFloatTrack
	{
		TWeakObjectPtr<UCurveFloat> Curve;
		FOnTimelineFloat Func;
		FOnTimelineFloatStatic FuncStatic;
		FName TrackName;
	};
	struct FVectorTrack
	{
		TWeakObjectPtr<UCurveVector> Curve;
		FOnTimelineVector Func;
		FOnTimelineVectorStatic FuncStatic;
		FName TrackName;
	};
	struct FColorTrack
	{
		TWeakObjectPtr<UCurveLinearColor> Curve;
		FOnTimelineLinearColor Func;
		FOnTimelineLinearColorStatic FuncStatic;
		FName TrackName;
	};

	void FireEventsBetween(float From, float To) const;
	void FireUpdates() const;
	void FireFinished() const;

	UPROPERTY()
	TEnumAsByte<ETimelineLengthMode> LengthMode = TL_LastKeyFrame;
	UPROPERTY()
	float Length = 5.f;
	UPROPERTY()
	bool bLooping = false;
	UPROPERTY()
	bool bReversePlayback = false;
	UPROPERTY()
	bool bPlaying = false;
	UPROPERTY()
	float PlayRate = 1.f;
	UPROPERTY()
	float Position = 0.f;
	bool bIgnoreTimeDilation = false;

	TArray<FEventEntry> Events;
	TArray<FFloatTrack> FloatTracks;
	TArray<FVectorTrack> VectorTracks;
	TArray<FColorTrack> ColorTracks;
	FOnTimelineEvent PostUpdateFunc;
	FOnTimelineEventStatic PostUpdateFuncStatic;
	FOnTimelineEvent FinishedFunc;
	FOnTimelineEventStatic FinishedFuncStatic;
};

UCLASS()
class ENGINE_API UTimelineComponent : public UActorComponent
{
	GENERATED_BODY()
public:
	UTimelineComponent();

	void Play();
	void PlayFromStart();
	void Reverse();
	void ReverseFromEnd();
	void Stop();
	bool IsPlaying() const { return TheTimeline.IsPlaying(); }
	bool IsReversing() const { return TheTimeline.IsReversing(); }
	void SetPlaybackPosition(float NewPosition, bool bFireEvents, bool bFireUpdate = true);
	float GetPlaybackPosition() const { return TheTimeline.GetPlaybackPosition(); }
	void SetNewTime(float NewTime) { SetPlaybackPosition(NewTime, false); }
	void SetLooping(bool bNewLooping) { TheTimeline.SetLooping(bNewLooping); }
	bool IsLooping() const { return TheTimeline.IsLooping(); }
	void SetPlayRate(float NewRate) { TheTimeline.SetPlayRate(NewRate); }
	float GetPlayRate() const { return TheTimeline.GetPlayRate(); }
	void SetTimelineLength(float NewLength) { TheTimeline.SetTimelineLength(NewLength); }
	void SetTimelineLengthMode(ETimelineLengthMode NewLengthMode) { TheTimeline.SetTimelineLengthMode(NewLengthMode); }
	float GetTimelineLength() const { return TheTimeline.GetTimelineLength(); }
	void SetIgnoreTimeDilation(bool bNewIgnoreTimeDilation) { TheTimeline.SetIgnoreTimeDilation(bNewIgnoreTimeDilation); }

	void AddEvent(float Time, FOnTimelineEvent EventFunc) { TheTimeline.AddEvent(Time, EventFunc); }
	void AddInterpFloat(UCurveFloat* FloatCurve, FOnTimelineFloat InterpFunc, FName PropertyName = NAME_None, FName TrackName = NAME_None) { TheTimeline.AddInterpFloat(FloatCurve, InterpFunc, PropertyName, TrackName); }
	void AddInterpVector(UCurveVector* VectorCurve, FOnTimelineVector InterpFunc, FName PropertyName = NAME_None, FName TrackName = NAME_None) { TheTimeline.AddInterpVector(VectorCurve, InterpFunc, PropertyName, TrackName); }
	void AddInterpLinearColor(UCurveLinearColor* LinearColorCurve, FOnTimelineLinearColor InterpFunc, FName PropertyName = NAME_None, FName TrackName = NAME_None) { TheTimeline.AddInterpLinearColor(LinearColorCurve, InterpFunc, PropertyName, TrackName); }
	void SetTimelinePostUpdateFunc(FOnTimelineEvent NewTimelinePostUpdateFunc) { TheTimeline.SetTimelinePostUpdateFunc(NewTimelinePostUpdateFunc); }
	void SetTimelineFinishedFunc(FOnTimelineEvent NewTimelineFinishedFunc) { TheTimeline.SetTimelineFinishedFunc(NewTimelineFinishedFunc); }
	void SetTimelineFinishedFunc(FOnTimelineEventStatic NewTimelineFinishedFunc) { TheTimeline.SetTimelineFinishedFunc(NewTimelineFinishedFunc); }
	FTimeline& GetTimeline() { return TheTimeline; }

	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;

private:
	UPROPERTY()
	FTimeline TheTimeline;
};
