// UWidgetAnimation: an animation of a user widget's tree: tracks that move a property of a named
// widget along a curve over time (render opacity, translation, scale, angle, visibility). A user
// widget plays it (UUserWidget::PlayAnimation): each tick the tracks are applied at the time
// reached; events bound to its start and end run as it starts and ends, for that widget only.
#pragma once

#include "CoreMinimal.h"
#include "Curves/RichCurve.h"
#include "UObject/Object.h"
#include "UObject/ScriptDelegates.h"
#include "WidgetAnimation.generated.h"

class UUserWidget;

UENUM(BlueprintType)
enum class EUMGSequencePlayMode : uint8
{
	Forward,
	Reverse,
	// Forward, then back (one loop).
	PingPong,
};

DECLARE_DYNAMIC_DELEGATE(FWidgetAnimationDynamicEvent);

// One animated property of one widget.
USTRUCT()
struct UMG_API FWidgetAnimationTrack
{
	GENERATED_BODY()

	// The widget's name in the tree; None: the user widget itself.
	UPROPERTY()
	FName WidgetName;
	// RenderOpacity, Translation.X, Translation.Y, Scale.X, Scale.Y, Angle or Visibility (the
	// curve's value rounded to an ESlateVisibility).
	UPROPERTY()
	FName Property;
	UPROPERTY()
	FRichCurve Curve;
};

UCLASS(BlueprintType)
class UMG_API UWidgetAnimation : public UObject
{
	GENERATED_BODY()
public:
	float GetStartTime() const { return 0.f; }
	// The animation's length: its own when set, else the time of its last key.
	float GetEndTime() const;
	// Applies every track at a time to the widget's tree (tracks of widgets the tree does not have
	// are skipped).
	void Evaluate(UUserWidget* Widget, float Time) const;
	// Whether a track can animate the property.
	static bool IsAnimatableProperty(FName Property);

	// Events of this animation on one widget (as UUserWidget's own functions).
	void BindToAnimationStarted(UUserWidget* Widget, FWidgetAnimationDynamicEvent Delegate);
	void UnbindFromAnimationStarted(UUserWidget* Widget, FWidgetAnimationDynamicEvent Delegate);
	void BindToAnimationFinished(UUserWidget* Widget, FWidgetAnimationDynamicEvent Delegate);
	void UnbindFromAnimationFinished(UUserWidget* Widget, FWidgetAnimationDynamicEvent Delegate);
	void UnbindAllFromAnimationFinished(UUserWidget* Widget);

	UPROPERTY()
	TArray<FWidgetAnimationTrack> Tracks;
	// Seconds; 0: up to the last key.
	UPROPERTY()
	float Length = 0.f;
};

UENUM()
enum class EUMGSequencePlayerStatus : uint8
{
	Stopped,
	Playing,
	Paused,
};

// One playing of an animation on a user widget.
UCLASS()
class UMG_API UUMGSequencePlayer : public UObject
{
	GENERATED_BODY()
public:
	UWidgetAnimation* GetAnimation() const { return Animation; }
	float GetCurrentTime() const { return Time; }
	EUMGSequencePlayerStatus GetPlaybackStatus() const { return Status; }
	EUMGSequencePlayMode GetPlayMode() const { return PlayMode; }
	// A speed that is not finite or not above zero is refused.
	void SetPlaybackSpeed(float InSpeed);
	float GetPlaybackSpeed() const { return Speed; }

	UPROPERTY()
	UWidgetAnimation* Animation = nullptr;
	float Time = 0.f;
	float Speed = 1.f;
	// Loops left to play after this one; below 0: for ever.
	int32 LoopsLeft = 0;
	EUMGSequencePlayMode PlayMode = EUMGSequencePlayMode::Forward;
	// The direction of the current pass (ping-pong turns it).
	bool bPlayingForward = true;
	bool bRestoreState = false;
	EUMGSequencePlayerStatus Status = EUMGSequencePlayerStatus::Stopped;
};
