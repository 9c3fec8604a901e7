// UUserWidget: a widget made of a tree of widgets (its WidgetTree), owned by a player. It is shown
// in the player's viewport (AddToViewport), in a panel like any widget, or in a widget component.
// A class made from a designer layout (a WidgetBlueprint description) builds that tree when it is
// initialised and sets its members marked BindWidget (BindWidgetOptional, BindWidgetAnim) to the
// widgets and animations of the same names.
// Its Slate widget is an SObjectWidget: NativeConstruct runs when that is made, NativeDestruct when
// it is let go (leaving the viewport or its panel), NativeTick while it is painted.
#pragma once

#include "CoreMinimal.h"
#include "Animation/WidgetAnimation.h"
#include "Blueprint/WidgetTree.h"
#include "Components/Widget.h"
#include "Input/Events.h"
#include "Input/Reply.h"
#include "Layout/Margin.h"
#include "Widgets/Layout/Anchors.h"
#include "Templates/SubclassOf.h"
#include "UObject/WeakObjectPtr.h"
#include "UserWidget.generated.h"

class APlayerController;
class FDragDropEvent;
class SObjectWidget;
class UGameInstance;
class ULocalPlayer;
class UWidgetTree;

UCLASS(Abstract, BlueprintType, Blueprintable)
class UMG_API UUserWidget : public UWidget
{
	GENERATED_BODY()
public:
	UUserWidget();

	// Makes the widget tree and runs NativeOnInitialized, once; false when already done.
	virtual bool Initialize();
	bool IsInitialized() const { return bInitialized; }

	// Viewport ----------------------------------------------------------------------------------
	// Shows the widget over the game view of its player's viewport, above widgets of lower z-order.
	// False (one log line) when there is no viewport or it is in a panel.
	UFUNCTION(BlueprintCallable)
	bool AddToViewport(int32 ZOrder = 0);
	UFUNCTION(BlueprintCallable)
	bool AddToPlayerScreen(int32 ZOrder = 0);
	UFUNCTION(BlueprintCallable)
	bool IsInViewport() const { return bIsInViewport; }
	void RemoveFromParent() override;
	// Its place over the game view: by default it fills the view. A position pins its top left (in
	// viewport pixels, divided by the viewport's UI scale when bRemoveDPIScale; else in layout
	// units) and, without a desired size, it takes its own desired size. Values that are not finite
	// are refused (told once). Changes show at the next paint, in the viewport or not yet.
	UFUNCTION(BlueprintCallable)
	void SetPositionInViewport(FVector2D Position, bool bRemoveDPIScale = true);
	UFUNCTION(BlueprintCallable)
	void SetDesiredSizeInViewport(FVector2D Size);
	UFUNCTION(BlueprintCallable)
	void SetAnchorsInViewport(FAnchors Anchors);
	UFUNCTION(BlueprintCallable)
	void SetAlignmentInViewport(FVector2D Alignment);
	FAnchors GetAnchorsInViewport() const { return ViewportAnchors; }
	FVector2D GetAlignmentInViewport() const { return ViewportAlignment; }

	// Owner ---------------------------------------------------------------------------------------
	void SetOwningPlayer(APlayerController* LocalPlayerController);
	APlayerController* GetOwningPlayer() const;
	ULocalPlayer* GetOwningLocalPlayer() const;
	UWorld* GetWorld() const override;

	// Look ----------------------------------------------------------------------------------------
	void SetPadding(FMargin InPadding);
	FMargin GetPadding() const { return Padding; }
	void SetColorAndOpacity(FLinearColor InColorAndOpacity);
	void SetIsFocusable(bool bInIsFocusable) { bIsFocusable = bInIsFocusable; }
	bool IsFocusable() const { return bIsFocusable; }
	// The widget of that name in the tree.
	UWidget* GetWidgetFromName(const FName& Name) const { return WidgetTree ? WidgetTree->FindWidget(Name) : nullptr; }

	void ReleaseSlateResources(bool bReleaseChildren) override;
	// Called by its Slate widget: plays the animations, then NativeTick.
	void TickFromSlate(const FGeometry& MyGeometry, float InDeltaTime);

	// Animations ----------------------------------------------------------------------------------
	// Plays from StartAtTime (kept in the animation's range) NumLoopsToPlay times (0: for ever) at a
	// speed; playing an animation that plays starts it again. Null for a null animation or a speed
	// or time that is not finite. The tracks apply from the next tick on; the end (or a stop) runs
	// the finished events.
	UUMGSequencePlayer* PlayAnimation(UWidgetAnimation* InAnimation, float StartAtTime = 0.f, int32 NumLoopsToPlay = 1,
		EUMGSequencePlayMode PlayMode = EUMGSequencePlayMode::Forward, float PlaybackSpeed = 1.f, bool bRestoreState = false);
	UUMGSequencePlayer* PlayAnimationForward(UWidgetAnimation* InAnimation, float PlaybackSpeed = 1.f, bool bRestoreState = false);
	UUMGSequencePlayer* PlayAnimationReverse(UWidgetAnimation* InAnimation, float PlaybackSpeed = 1.f, bool bRestoreState = false);
	// Stops it where it is (its tracks keep that state, or go back to the start with bRestoreState)
	// and runs the finished events.
	void StopAnimation(const UWidgetAnimation* InAnimation);
	void StopAllAnimations();
	// Pauses it; returns the time it paused at (0 when it is not playing).
	float PauseAnimation(const UWidgetAnimation* InAnimation);
	bool IsAnimationPlaying(const UWidgetAnimation* InAnimation) const;
	bool IsAnyAnimationPlaying() const;
	float GetAnimationCurrentTime(const UWidgetAnimation* InAnimation) const;
	void SetAnimationCurrentTime(UWidgetAnimation* InAnimation, float InTime);
	void BindToAnimationStarted(UWidgetAnimation* Animation, FWidgetAnimationDynamicEvent Delegate);
	void UnbindFromAnimationStarted(UWidgetAnimation* Animation, FWidgetAnimationDynamicEvent Delegate);
	void BindToAnimationFinished(UWidgetAnimation* Animation, FWidgetAnimationDynamicEvent Delegate);
	void UnbindFromAnimationFinished(UWidgetAnimation* Animation, FWidgetAnimationDynamicEvent Delegate);
	void UnbindAllFromAnimationFinished(UWidgetAnimation* Animation);
	virtual void OnAnimationStarted(const UWidgetAnimation* Animation) { (void)Animation; }
	virtual void OnAnimationFinished(const UWidgetAnimation* Animation) { (void)Animation; }

	// Events for derived widgets ----------------------------------------------------------------
	virtual void NativeOnInitialized() {}
	virtual void NativeConstruct() {}
	virtual void NativeDestruct() {}
	virtual void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) { (void)MyGeometry; (void)InDeltaTime; }
	virtual FReply NativeOnFocusReceived(const FGeometry& InGeometry, const FFocusEvent& InFocusEvent);
	virtual void NativeOnFocusLost(const FFocusEvent& InFocusEvent) { (void)InFocusEvent; }
	virtual FReply NativeOnKeyDown(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent);
	virtual FReply NativeOnKeyUp(const FGeometry& InGeometry, const FKeyEvent& InKeyEvent);
	virtual FReply NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent);
	virtual FReply NativeOnMouseButtonUp(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent);
	virtual FReply NativeOnMouseMove(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent);
	virtual void NativeOnMouseEnter(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent) { (void)InGeometry; (void)InMouseEvent; }
	virtual void NativeOnMouseLeave(const FPointerEvent& InMouseEvent) { (void)InMouseEvent; }
	virtual FReply NativeOnMouseWheel(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent);
	virtual FReply NativeOnTouchStarted(const FGeometry& InGeometry, const FPointerEvent& InGestureEvent);
	virtual FReply NativeOnTouchEnded(const FGeometry& InGeometry, const FPointerEvent& InGestureEvent);
	virtual FReply NativeOnTouchMoved(const FGeometry& InGeometry, const FPointerEvent& InGestureEvent);
	// A press, seen before the widgets inside this one get it (they do not when it is handled here).
	virtual FReply NativeOnPreviewMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent);
	virtual FReply NativeOnMouseButtonDoubleClick(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent);
	virtual void NativeOnMouseCaptureLost(const FCaptureLostEvent& CaptureLostEvent) { (void)CaptureLostEvent; }
	// A drag (from the desktop among others) over or dropped on the widget; true when it takes it.
	virtual bool NativeOnDragOver(const FGeometry& InGeometry, const FDragDropEvent& InDragDropEvent);
	virtual bool NativeOnDrop(const FGeometry& InGeometry, const FDragDropEvent& InDragDropEvent);

	// Making user widgets ---------------------------------------------------------------------------
	// A new, initialised widget of UserWidgetClass owned by OwningObject (a world, a player
	// controller, a game instance or a widget); null (one log line) for a missing or abstract class
	// or a missing owner.
	static UUserWidget* CreateWidgetInstance(UObject* OwningObject, TSubclassOf<UUserWidget> UserWidgetClass, FName WidgetName);

	UPROPERTY()
	UWidgetTree* WidgetTree = nullptr;
	UPROPERTY(EditAnywhere)
	FMargin Padding;
	UPROPERTY(EditAnywhere)
	FLinearColor ColorAndOpacity = FLinearColor::White;
	UPROPERTY(EditAnywhere)
	bool bIsFocusable = false;

protected:
	TSharedRef<SWidget> RebuildWidget() override;

private:
	// The viewport's slot of this widget: a canvas filling the view that places it.
	TSharedRef<SWidget> MakeViewportSlot();
	// A designer layout's tree, animations and bound members, when this widget's class has one.
	void BuildDesignerLayout();
	void TickAnimations(float InDeltaTime);
	UUMGSequencePlayer* FindPlayer(const UWidgetAnimation* InAnimation) const;
	// Ends a player: its tracks at its end (or start), the finished events.
	void FinishPlayer(UUMGSequencePlayer* Player);
	void BroadcastAnimationEvent(const UWidgetAnimation* Animation, bool bStarted);

	struct FAnimationEventBinding
	{
		TWeakObjectPtr<UWidgetAnimation> Animation;
		FWidgetAnimationDynamicEvent Delegate;
		bool bStarted = false;
	};
	TArray<FAnimationEventBinding> AnimationEvents;
	UPROPERTY(Transient)
	TArray<UUMGSequencePlayer*> ActivePlayers;

	// Weak: the player controller goes with its world (a map load), the widget may outlive it.
	TWeakObjectPtr<UObject> PlayerContext;
	FAnchors ViewportAnchors = FAnchors(0.f, 0.f, 1.f, 1.f);
	FMargin ViewportOffsets = FMargin(0.f);
	FVector2D ViewportAlignment = FVector2D(0.0, 0.0);
	bool bViewportSizeSet = false;
	TSharedPtr<SWidget> ViewportSlot;
	bool bInitialized = false;
	bool bConstructed = false;
	bool bIsInViewport = false;
};

// A new user widget of Class (T's class when none) owned by OwningObject; null on failure.
template <typename WidgetT = UUserWidget, typename OwnerT = UObject>
WidgetT* CreateWidget(OwnerT* OwningObject, TSubclassOf<UUserWidget> UserWidgetClass = WidgetT::StaticClass(), FName WidgetName = NAME_None)
{
	return Cast<WidgetT>(UUserWidget::CreateWidgetInstance(OwningObject, UserWidgetClass, WidgetName));
}
