// UUserWidget: a widget made of a tree of widgets (its WidgetTree), owned by a player. It is shown
// in the player's viewport (AddToViewport), in a panel like any widget, or in a widget component.
// Its Slate widget is an SObjectWidget: NativeConstruct runs when that is made, NativeDestruct when
// it is let go (leaving the viewport or its panel), NativeTick while it is painted.
#pragma once

#include "CoreMinimal.h"
#include "Blueprint/WidgetTree.h"
#include "Components/Widget.h"
#include "Input/Events.h"
#include "Input/Reply.h"
#include "Layout/Margin.h"
#include "Templates/SubclassOf.h"
#include "UserWidget.generated.h"

class APlayerController;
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

	// Owner ---------------------------------------------------------------------------------------
	void SetOwningPlayer(APlayerController* LocalPlayerController) { PlayerContext = LocalPlayerController; }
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
	// Called by its Slate widget.
	void TickFromSlate(const FGeometry& MyGeometry, float InDeltaTime);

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
	APlayerController* PlayerContext = nullptr;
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
