#include "Components/TimelineComponent.h"

#include "Curves/CurveFloat.h"
#include "Curves/CurveLinearColor.h"
#include "Curves/CurveVector.h"

#include <type_traits>

FTimeline::FTimeline() = default;

namespace
{
	// Adds a track bound to a function by name (dynamic) or to native code (static).
	template <typename TTrack, typename TCurve, typename TFunc>
	void AddTrack(TArray<TTrack>& Tracks, TCurve* Curve, const TFunc& Func, FName TrackName)
	{
		TTrack& T = Tracks.AddDefaulted_GetRef();
		T.Curve = Curve;
		T.TrackName = TrackName;
		if constexpr (std::is_same_v<TFunc, decltype(T.Func)>)
		{
			T.Func = Func;
		}
		else
		{
			T.FuncStatic = Func;
		}
	}
}

void FTimeline::AddEvent(float Time, FOnTimelineEvent EventFunc)
{
	FEventEntry& E = Events.AddDefaulted_GetRef();
	E.Time = Time;
	E.Func = EventFunc;
}

void FTimeline::AddEvent(float Time, FOnTimelineEventStatic EventFunc)
{
	FEventEntry& E = Events.AddDefaulted_GetRef();
	E.Time = Time;
	E.FuncStatic = EventFunc;
}

void FTimeline::AddInterpFloat(UCurveFloat* FloatCurve, FOnTimelineFloat InterpFunc, FName, FName TrackName) { AddTrack(FloatTracks, FloatCurve, InterpFunc, TrackName); }
void FTimeline::AddInterpFloat(UCurveFloat* FloatCurve, FOnTimelineFloatStatic InterpFunc, FName, FName TrackName) { AddTrack(FloatTracks, FloatCurve, InterpFunc, TrackName); }
void FTimeline::AddInterpVector(UCurveVector* VectorCurve, FOnTimelineVector InterpFunc, FName, FName TrackName) { AddTrack(VectorTracks, VectorCurve, InterpFunc, TrackName); }
void FTimeline::AddInterpVector(UCurveVector* VectorCurve, FOnTimelineVectorStatic InterpFunc) { AddTrack(VectorTracks, VectorCurve, InterpFunc, NAME_None); }
void FTimeline::AddInterpLinearColor(UCurveLinearColor* LinearColorCurve, FOnTimelineLinearColor InterpFunc, FName, FName TrackName) { AddTrack(ColorTracks, LinearColorCurve, InterpFunc, TrackName); }
void FTimeline::AddInterpLinearColor(UCurveLinearColor* LinearColorCurve, FOnTimelineLinearColorStatic InterpFunc) { AddTrack(ColorTracks, LinearColorCurve, InterpFunc, NAME_None); }

void FTimeline::SetFloatCurve(UCurveFloat* NewFloatCurve, FName FloatTrackName)
{
	for (FFloatTrack& T : FloatTracks)
	{
		if (T.TrackName == FloatTrackName)
		{
			T.Curve = NewFloatCurve;
		}
	}
}

void FTimeline::SetVectorCurve(UCurveVector* NewVectorCurve, FName VectorTrackName)
{
	for (FVectorTrack& T : VectorTracks)
	{
		if (T.TrackName == VectorTrackName)
		{
			T.Curve = NewVectorCurve;
		}
	}
}

void FTimeline::SetLinearColorCurve(UCurveLinearColor* NewLinearColorCurve, FName LinearColorTrackName)
{
	for (FColorTrack& T : ColorTracks)
	{
		if (T.TrackName == LinearColorTrackName)
		{
			T.Curve = NewLinearColorCurve;
		}
	}
}

float FTimeline::GetFloatValue(FName FloatTrackName) const
{
	for (const FFloatTrack& T : FloatTracks)
	{
		if (T.TrackName == FloatTrackName && T.Curve.IsValid())
		{
			return T.Curve->GetFloatValue(Position);
		}
	}
	return 0.f;
}

FVector FTimeline::GetVectorValue(FName VectorTrackName) const
{
	for (const FVectorTrack& T : VectorTracks)
	{
		if (T.TrackName == VectorTrackName && T.Curve.IsValid())
		{
			return T.Curve->GetVectorValue(Position);
		}
	}
	return FVector::ZeroVector;
}

void FTimeline::Play()
{
	bReversePlayback = false;
	bPlaying = true;
}

void FTimeline::PlayFromStart()
{
	SetPlaybackPosition(0.f, false);
	Play();
}

void FTimeline::Reverse()
{
	bReversePlayback = true;
	bPlaying = true;
}

void FTimeline::ReverseFromEnd()
{
	SetPlaybackPosition(GetTimelineLength(), false);
	Reverse();
}

void FTimeline::Stop()
{
	bPlaying = false;
}

void FTimeline::SetTimelineLength(float NewLength)
{
	Length = FMath::Max(NewLength, 0.f);
	LengthMode = TL_TimelineLength;
}

float FTimeline::GetTimelineLength() const
{
	if (LengthMode == TL_TimelineLength)
	{
		return Length;
	}
	float Last = 0.f;
	auto Grow = [&Last](const UCurveBase* Curve)
	{
		if (Curve != nullptr)
		{
			float Lo = 0.f;
			float Hi = 0.f;
			Curve->GetTimeRange(Lo, Hi);
			Last = FMath::Max(Last, Hi);
		}
	};
	for (const FFloatTrack& T : FloatTracks)
	{
		Grow(T.Curve.Get());
	}
	for (const FVectorTrack& T : VectorTracks)
	{
		Grow(T.Curve.Get());
	}
	for (const FColorTrack& T : ColorTracks)
	{
		Grow(T.Curve.Get());
	}
	for (const FEventEntry& E : Events)
	{
		Last = FMath::Max(Last, E.Time);
	}
	return Last;
}

void FTimeline::FireEventsBetween(float From, float To) const
{
	// Events at the start of the span fire, those at its end on the next step; the very end of the
	// timeline counts as inside the span that reaches it.
	const float Len = GetTimelineLength();
	float Lo = FMath::Min(From, To);
	float Hi = FMath::Max(From, To);
	if (From > To)
	{
		// Backwards: the span is (To, From]; an event at 0 fires when the play head reaches 0.
		for (const FEventEntry& E : Events)
		{
			if ((E.Time > Lo || (Lo <= 0.f && E.Time <= 0.f)) && E.Time <= Hi)
			{
				E.Func.ExecuteIfBound();
				E.FuncStatic.ExecuteIfBound();
			}
		}
		return;
	}
	if (Hi >= Len)
	{
		Hi += UE_KINDA_SMALL_NUMBER;
	}
	for (const FEventEntry& E : Events)
	{
		if (E.Time >= Lo && E.Time < Hi)
		{
			E.Func.ExecuteIfBound();
			E.FuncStatic.ExecuteIfBound();
		}
	}
}

void FTimeline::FireUpdates() const
{
	for (const FFloatTrack& T : FloatTracks)
	{
		if (const UCurveFloat* Curve = T.Curve.Get())
		{
			const float Value = Curve->GetFloatValue(Position);
			T.Func.ExecuteIfBound(Value);
			T.FuncStatic.ExecuteIfBound(Value);
		}
	}
	for (const FVectorTrack& T : VectorTracks)
	{
		if (const UCurveVector* Curve = T.Curve.Get())
		{
			const FVector Value = Curve->GetVectorValue(Position);
			T.Func.ExecuteIfBound(Value);
			T.FuncStatic.ExecuteIfBound(Value);
		}
	}
	for (const FColorTrack& T : ColorTracks)
	{
		if (const UCurveLinearColor* Curve = T.Curve.Get())
		{
			const FLinearColor Value = Curve->GetLinearColorValue(Position);
			T.Func.ExecuteIfBound(Value);
			T.FuncStatic.ExecuteIfBound(Value);
		}
	}
	PostUpdateFunc.ExecuteIfBound();
	PostUpdateFuncStatic.ExecuteIfBound();
}

void FTimeline::FireFinished() const
{
	FinishedFunc.ExecuteIfBound();
	FinishedFuncStatic.ExecuteIfBound();
}

void FTimeline::SetPlaybackPosition(float NewPosition, bool bFireEvents, bool bFireUpdate)
{
	const float Old = Position;
	Position = FMath::IsFinite(NewPosition) ? NewPosition : 0.f;
	if (bFireEvents)
	{
		FireEventsBetween(Old, Position);
	}
	if (bFireUpdate)
	{
		FireUpdates();
	}
}

void FTimeline::TickTimeline(float DeltaTime)
{
	if (!bPlaying || !FMath::IsFinite(DeltaTime))
	{
		return;
	}
	const float Len = GetTimelineLength();
	const float Step = DeltaTime * PlayRate;
	float NewPosition = bReversePlayback ? Position - Step : Position + Step;
	bool bFinished = false;
	if (bLooping && Len > 0.f)
	{
		// Each pass over an end fires the events up to it and starts again at the other end.
		int32 Guard = 0;
		while (!bReversePlayback && NewPosition > Len && Guard++ < 1000)
		{
			SetPlaybackPosition(Len, true);
			SetPlaybackPosition(0.f, false, false);
			NewPosition -= Len;
		}
		while (bReversePlayback && NewPosition < 0.f && Guard++ < 1000)
		{
			SetPlaybackPosition(0.f, true);
			SetPlaybackPosition(Len, false, false);
			NewPosition += Len;
		}
		NewPosition = FMath::Clamp(NewPosition, 0.f, Len);
	}
	else if (!bReversePlayback && NewPosition >= Len)
	{
		NewPosition = Len;
		bFinished = true;
	}
	else if (bReversePlayback && NewPosition <= 0.f)
	{
		NewPosition = 0.f;
		bFinished = true;
	}
	if (bFinished)
	{
		bPlaying = false;
	}
	SetPlaybackPosition(NewPosition, true);
	if (bFinished)
	{
		FireFinished();
	}
}

// Component ------------------------------------------------------------------------------------------

UTimelineComponent::UTimelineComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.bStartWithTickEnabled = false;
	PrimaryComponentTick.SetTickGroup(TG_PrePhysics);
	bAutoActivate = true;
}

void UTimelineComponent::Play()
{
	Activate();
	TheTimeline.Play();
}

void UTimelineComponent::PlayFromStart()
{
	Activate();
	TheTimeline.PlayFromStart();
}

void UTimelineComponent::Reverse()
{
	Activate();
	TheTimeline.Reverse();
}

void UTimelineComponent::ReverseFromEnd()
{
	Activate();
	TheTimeline.ReverseFromEnd();
}

void UTimelineComponent::Stop()
{
	TheTimeline.Stop();
}

void UTimelineComponent::SetPlaybackPosition(float NewPosition, bool bFireEvents, bool bFireUpdate)
{
	Activate();
	TheTimeline.SetPlaybackPosition(NewPosition, bFireEvents, bFireUpdate);
}

void UTimelineComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	TheTimeline.TickTimeline(DeltaTime);
}
