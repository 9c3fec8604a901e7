// Widget animations: their tracks, their players and the user widget's playing of them.
#include "Animation/WidgetAnimation.h"

#include "Blueprint/UserWidget.h"
#include "Blueprint/WidgetTree.h"
#include "UObject/UObjectGlobals.h"

#include <cmath>

DEFINE_LOG_CATEGORY_STATIC(LogWidgetAnimation, Log, All);

namespace
{
	// The property names a track can carry. A new one has to be added here, in ApplyTrack and in
	// IsAnimatableProperty.
	const FName RenderOpacityName(TEXT("RenderOpacity"));
	const FName TranslationXName(TEXT("Translation.X"));
	const FName TranslationYName(TEXT("Translation.Y"));
	const FName ScaleXName(TEXT("Scale.X"));
	const FName ScaleYName(TEXT("Scale.Y"));
	const FName AngleName(TEXT("Angle"));
	const FName VisibilityName(TEXT("Visibility"));

	// Goes through the target's setters, so a built widget shows the value at once.
	void ApplyTrack(UWidget& Target, FName Property, float Value)
	{
		if (Property == RenderOpacityName)
		{
			Target.SetRenderOpacity(FMath::Clamp(Value, 0.f, 1.f));
			return;
		}
		if (Property == VisibilityName)
		{
			// The curve holds the enum's number: 1.4 gives value 1, 1.6 gives value 2. The clamp
			// relies on SelfHitTestInvisible being the last value of the enum.
			const int32 Index = FMath::Clamp(int32(std::lround(Value)), 0, int32(ESlateVisibility::SelfHitTestInvisible));
			Target.SetVisibility(ESlateVisibility(Index));
			return;
		}
		// Starts from the target's present transform and changes one part, so separate tracks for
		// X, Y, scale and angle add up on one widget. An unknown name sets the transform back
		// unchanged.
		FWidgetTransform Transform = Target.RenderTransform;
		if (Property == TranslationXName)
		{
			Transform.Translation.X = Value;
		}
		else if (Property == TranslationYName)
		{
			Transform.Translation.Y = Value;
		}
		else if (Property == ScaleXName)
		{
			Transform.Scale.X = Value;
		}
		else if (Property == ScaleYName)
		{
			Transform.Scale.Y = Value;
		}
		else if (Property == AngleName)
		{
			Transform.Angle = Value;
		}
		Target.SetRenderTransform(Transform);
	}
}

// UWidgetAnimation -----------------------------------------------------------------------------------

bool UWidgetAnimation::IsAnimatableProperty(FName Property)
{
	for (const FName& Name : {RenderOpacityName, TranslationXName, TranslationYName, ScaleXName, ScaleYName, AngleName, VisibilityName})
	{
		if (Property == Name)
		{
			return true;
		}
	}
	return false;
}

// A positive Length wins, even over keys that lie later. Otherwise the latest key of all tracks
// counts: curves ending at 0.5 and 2 give 2, and no keys at all give 0.
float UWidgetAnimation::GetEndTime() const
{
	if (Length > 0.f)
	{
		return Length;
	}
	float End = 0.f;
	for (const FWidgetAnimationTrack& Track : Tracks)
	{
		float Min = 0.f;
		float Max = 0.f;
		if (Track.Curve.GetNumKeys() > 0)
		{
			Track.Curve.GetTimeRange(Min, Max);
			End = FMath::Max(End, Max);
		}
	}
	return End;
}

// Puts the widget into its state at the given time and stores nothing in the animation, so one
// animation can run on several user widgets at different times.
void UWidgetAnimation::Evaluate(UUserWidget* Widget, float Time) const
{
	if (Widget == nullptr || !FMath::IsFinite(Time))
	{
		return;
	}
	for (const FWidgetAnimationTrack& Track : Tracks)
	{
		// No name, or the user widget's own, means the user widget itself. Other names are looked
		// up on each evaluation, so a replaced widget is picked up and a missing one is skipped.
		UWidget* Target = Track.WidgetName == NAME_None || Track.WidgetName == Widget->GetFName() ? Widget : Widget->GetWidgetFromName(Track.WidgetName);
		if (Target != nullptr && Track.Curve.GetNumKeys() > 0)
		{
			ApplyTrack(*Target, Track.Property, Track.Curve.Eval(Time));
		}
	}
}

// Bindings live in the user widget, not in the animation, so a handler hears only of playings on
// the widget it was bound with.
void UWidgetAnimation::BindToAnimationStarted(UUserWidget* Widget, FWidgetAnimationDynamicEvent Delegate)
{
	if (Widget)
	{
		Widget->BindToAnimationStarted(this, Delegate);
	}
}

void UWidgetAnimation::UnbindFromAnimationStarted(UUserWidget* Widget, FWidgetAnimationDynamicEvent Delegate)
{
	if (Widget)
	{
		Widget->UnbindFromAnimationStarted(this, Delegate);
	}
}

void UWidgetAnimation::BindToAnimationFinished(UUserWidget* Widget, FWidgetAnimationDynamicEvent Delegate)
{
	if (Widget)
	{
		Widget->BindToAnimationFinished(this, Delegate);
	}
}

void UWidgetAnimation::UnbindFromAnimationFinished(UUserWidget* Widget, FWidgetAnimationDynamicEvent Delegate)
{
	if (Widget)
	{
		Widget->UnbindFromAnimationFinished(this, Delegate);
	}
}

void UWidgetAnimation::UnbindAllFromAnimationFinished(UUserWidget* Widget)
{
	if (Widget)
	{
		Widget->UnbindAllFromAnimationFinished(this);
	}
}

void UUMGSequencePlayer::SetPlaybackSpeed(float InSpeed)
{
	// TickAnimations relies on steps that never go backwards, so zero, negative and non-finite
	// speeds are ignored and the old one stays.
	if (FMath::IsFinite(InSpeed) && InSpeed > 0.f)
	{
		Speed = InSpeed;
	}
}

// UUserWidget's animations ---------------------------------------------------------------------------

UUMGSequencePlayer* UUserWidget::FindPlayer(const UWidgetAnimation* InAnimation) const
{
	// PlayAnimation adds a player only when none is found here, so an animation has at most one in
	// the list. Paused ones are found too.
	for (UUMGSequencePlayer* Player : ActivePlayers)
	{
		if (Player && Player->Animation == InAnimation)
		{
			return Player;
		}
	}
	return nullptr;
}

// Starts an animation, or restarts it: one that is playing or paused keeps its player, which takes
// on the new settings and time. The first pose is applied before the events, so handlers see it. A
// handler may stop the animation, and the player returned is then already stopped.
UUMGSequencePlayer* UUserWidget::PlayAnimation(UWidgetAnimation* InAnimation, float StartAtTime, int32 NumLoopsToPlay, EUMGSequencePlayMode PlayMode,
	float PlaybackSpeed, bool bRestoreState)
{
	if (InAnimation == nullptr || !FMath::IsFinite(StartAtTime) || !FMath::IsFinite(PlaybackSpeed) || PlaybackSpeed <= 0.f)
	{
		UE_LOG(LogWidgetAnimation, Warning, TEXT("%s: PlayAnimation refused (%s)"), *GetName(), InAnimation ? TEXT("a time or speed that is no number") : TEXT("no animation"));
		return nullptr;
	}
	UUMGSequencePlayer* Player = FindPlayer(InAnimation);
	if (Player == nullptr)
	{
		Player = NewObject<UUMGSequencePlayer>(this);
		Player->Animation = InAnimation;
		ActivePlayers.Add(Player);
	}
	const float End = InAnimation->GetEndTime();
	Player->PlayMode = PlayMode;
	Player->bPlayingForward = PlayMode != EUMGSequencePlayMode::Reverse;
	Player->Speed = PlaybackSpeed;
	// Counts the passes still to come after the current one: 1 gives 0, 3 gives 2, and zero or
	// less gives -1, which means without end.
	Player->LoopsLeft = NumLoopsToPlay <= 0 ? -1 : NumLoopsToPlay - 1;
	Player->bRestoreState = bRestoreState;
	// A reverse playing counts its start time from the end.
	const float Start = FMath::Clamp(StartAtTime, 0.f, End);
	// With an end of 2 and a start of 0.5, a forward playing begins at 0.5 and a reverse one at
	// 1.5.
	Player->Time = PlayMode == EUMGSequencePlayMode::Reverse ? End - Start : Start;
	Player->Status = EUMGSequencePlayerStatus::Playing;
	InAnimation->Evaluate(this, Player->Time);
	BroadcastAnimationEvent(InAnimation, true);
	OnAnimationStarted(InAnimation);
	return Player;
}

UUMGSequencePlayer* UUserWidget::PlayAnimationForward(UWidgetAnimation* InAnimation, float PlaybackSpeed, bool bRestoreState)
{
	return PlayAnimation(InAnimation, 0.f, 1, EUMGSequencePlayMode::Forward, PlaybackSpeed, bRestoreState);
}

UUMGSequencePlayer* UUserWidget::PlayAnimationReverse(UWidgetAnimation* InAnimation, float PlaybackSpeed, bool bRestoreState)
{
	return PlayAnimation(InAnimation, 0.f, 1, EUMGSequencePlayMode::Reverse, PlaybackSpeed, bRestoreState);
}

// Both a natural end and a stop come through here, so both raise the finished events. The player
// leaves the list first; a handler that plays the same animation again thus gets a new player.
void UUserWidget::FinishPlayer(UUMGSequencePlayer* Player)
{
	ActivePlayers.Remove(Player);
	Player->Status = EUMGSequencePlayerStatus::Stopped;
	UWidgetAnimation* Animation = Player->Animation;
	if (Animation == nullptr)
	{
		return;
	}
	if (Player->bRestoreState)
	{
		// Restoring means applying the pose at time 0, whatever the play mode.
		Animation->Evaluate(this, 0.f);
	}
	BroadcastAnimationEvent(Animation, false);
	OnAnimationFinished(Animation);
}

// Moves the playing players on by the frame time multiplied by their speed, applies each pose once
// and finishes those with no passes left.
void UUserWidget::TickAnimations(float InDeltaTime)
{
	const float Delta = FMath::IsFinite(InDeltaTime) ? FMath::Max(0.f, InDeltaTime) : 0.f;
	// A copy: events may play or stop animations.
	const TArray<UUMGSequencePlayer*> Players = ActivePlayers;
	for (UUMGSequencePlayer* Player : Players)
	{
		// An event raised for an earlier player may have stopped or paused this one, which the
		// copy still lists. Players added by a handler wait for the next tick.
		if (!Player || !ActivePlayers.Contains(Player) || Player->Status != EUMGSequencePlayerStatus::Playing || !Player->Animation)
		{
			continue;
		}
		const float End = Player->Animation->GetEndTime();
		float Step = Delta * Player->Speed;
		bool bFinished = false;
		// Passes end at the animation's ends: a loop starts again, ping-pong turns round.
		for (int32 Guard = 0; Guard < 1000; ++Guard)
		{
			// One tick may cross several ends. With an end of 1, a time of 0.8, a step of 0.5 and
			// a loop left, 0.2 is used up to the end and the next pass stands at 0.3.
			const float Room = Player->bPlayingForward ? End - Player->Time : Player->Time;
			if (Step < Room)
			{
				Player->Time += Player->bPlayingForward ? Step : -Step;
				break;
			}
			Step -= Room;
			Player->Time = Player->bPlayingForward ? End : 0.f;
			// Turning at the far end does not use up a loop: a ping-pong pass is there and back.
			const bool bTurn = Player->PlayMode == EUMGSequencePlayMode::PingPong && Player->bPlayingForward;
			if (bTurn)
			{
				Player->bPlayingForward = false;
				continue;
			}
			// The time stays at the end just reached, so the final pose is applied below before
			// the player is finished.
			if (Player->LoopsLeft == 0)
			{
				bFinished = true;
				break;
			}
			// The endless count of -1 is never lowered, so it cannot reach 0.
			if (Player->LoopsLeft > 0)
			{
				--Player->LoopsLeft;
			}
			Player->bPlayingForward = Player->PlayMode != EUMGSequencePlayMode::Reverse;
			Player->Time = Player->bPlayingForward ? 0.f : End;
			// With no length there is never room for a step, and the loop would spin through its
			// guard; one pass per tick is taken instead.
			if (End <= 0.f)
			{
				break;
			}
		}
		Player->Animation->Evaluate(this, Player->Time);
		if (bFinished)
		{
			FinishPlayer(Player);
		}
	}
}

// Also ends a paused animation. Without bRestoreState the widget keeps the pose it had reached.
void UUserWidget::StopAnimation(const UWidgetAnimation* InAnimation)
{
	if (UUMGSequencePlayer* Player = FindPlayer(InAnimation))
	{
		FinishPlayer(Player);
	}
}

void UUserWidget::StopAllAnimations()
{
	// FinishPlayer shrinks the list and runs handlers, hence the copy and the second look. An
	// animation that a handler starts meanwhile is not in the copy and plays on.
	const TArray<UUMGSequencePlayer*> Players = ActivePlayers;
	for (UUMGSequencePlayer* Player : Players)
	{
		if (Player && ActivePlayers.Contains(Player))
		{
			FinishPlayer(Player);
		}
	}
}

// The player stays in the list with its time, and no finished event is raised. Passing the result
// to PlayAnimation as the start time takes a forward playing up again. An animation without a
// player gives 0.
float UUserWidget::PauseAnimation(const UWidgetAnimation* InAnimation)
{
	UUMGSequencePlayer* Player = FindPlayer(InAnimation);
	if (Player == nullptr)
	{
		return 0.f;
	}
	Player->Status = EUMGSequencePlayerStatus::Paused;
	return Player->Time;
}

bool UUserWidget::IsAnimationPlaying(const UWidgetAnimation* InAnimation) const
{
	const UUMGSequencePlayer* Player = FindPlayer(InAnimation);
	return Player && Player->Status == EUMGSequencePlayerStatus::Playing;
}

bool UUserWidget::IsAnyAnimationPlaying() const
{
	return ActivePlayers.ContainsByPredicate([](const UUMGSequencePlayer* P) { return P && P->Status == EUMGSequencePlayerStatus::Playing; });
}

float UUserWidget::GetAnimationCurrentTime(const UWidgetAnimation* InAnimation) const
{
	const UUMGSequencePlayer* Player = FindPlayer(InAnimation);
	return Player ? Player->Time : 0.f;
}

// Works on a paused player too: the pose is applied at once, while status, direction and remaining
// loops stay as they are. Without a player nothing happens.
void UUserWidget::SetAnimationCurrentTime(UWidgetAnimation* InAnimation, float InTime)
{
	UUMGSequencePlayer* Player = FindPlayer(InAnimation);
	if (Player && InAnimation && FMath::IsFinite(InTime))
	{
		Player->Time = FMath::Clamp(InTime, 0.f, InAnimation->GetEndTime());
		InAnimation->Evaluate(this, Player->Time);
	}
}

void UUserWidget::BroadcastAnimationEvent(const UWidgetAnimation* Animation, bool bStarted)
{
	// A copy: a handler may bind or unbind.
	const TArray<FAnimationEventBinding> Bindings = AnimationEvents;
	for (const FAnimationEventBinding& Binding : Bindings)
	{
		if (Binding.bStarted == bStarted && Binding.Animation.Get() == Animation)
		{
			Binding.Delegate.ExecuteIfBound();
		}
	}
}

// The same delegate bound twice is called twice; unbinding it once removes both entries.
void UUserWidget::BindToAnimationStarted(UWidgetAnimation* Animation, FWidgetAnimationDynamicEvent Delegate)
{
	if (Animation && Delegate.IsBound())
	{
		AnimationEvents.Add(FAnimationEventBinding{Animation, Delegate, true});
	}
}

void UUserWidget::UnbindFromAnimationStarted(UWidgetAnimation* Animation, FWidgetAnimationDynamicEvent Delegate)
{
	AnimationEvents.RemoveAll([Animation, &Delegate](const FAnimationEventBinding& B) { return B.bStarted && B.Animation.Get() == Animation && B.Delegate == Delegate; });
}

void UUserWidget::BindToAnimationFinished(UWidgetAnimation* Animation, FWidgetAnimationDynamicEvent Delegate)
{
	if (Animation && Delegate.IsBound())
	{
		AnimationEvents.Add(FAnimationEventBinding{Animation, Delegate, false});
	}
}

void UUserWidget::UnbindFromAnimationFinished(UWidgetAnimation* Animation, FWidgetAnimationDynamicEvent Delegate)
{
	AnimationEvents.RemoveAll([Animation, &Delegate](const FAnimationEventBinding& B) { return !B.bStarted && B.Animation.Get() == Animation && B.Delegate == Delegate; });
}

// Started bindings of the same animation stay.
void UUserWidget::UnbindAllFromAnimationFinished(UWidgetAnimation* Animation)
{
	AnimationEvents.RemoveAll([Animation](const FAnimationEventBinding& B) { return !B.bStarted && B.Animation.Get() == Animation; });
}
