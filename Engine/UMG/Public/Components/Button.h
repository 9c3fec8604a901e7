// UButton: a clickable child holder. OnClicked fires when a press and its release both land on it
// (the click method decides which of the two it needs), OnPressed and OnReleased with the press,
// OnHovered and OnUnhovered as pointers come and go.
#pragma once

#include "CoreMinimal.h"
#include "Components/ButtonSlot.h"
#include "Components/ContentWidget.h"
#include "Delegates/Delegate.h"
#include "UObject/ScriptDelegates.h"
#include "Styling/SlateTypes.h"
#include "Types/SlateEnums.h"
#include "Button.generated.h"

class SButton;

DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnButtonClickedEvent);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnButtonPressedEvent);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnButtonReleasedEvent);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FOnButtonHoverEvent);

UCLASS()
class UMG_API UButton : public UContentWidget
{
	GENERATED_BODY()
public:
	UButton();
	void SetStyle(const FButtonStyle& InStyle);
	void SetColorAndOpacity(FLinearColor InColorAndOpacity);
	void SetBackgroundColor(FLinearColor InBackgroundColor);
	void SetClickMethod(EButtonClickMethod::Type InClickMethod);
	void SetTouchMethod(EButtonTouchMethod::Type InTouchMethod);
	void SetPressMethod(EButtonPressMethod::Type InPressMethod);
	bool IsPressed() const;
	void SynchronizeProperties() override;
	void ReleaseSlateResources(bool bReleaseChildren) override;

	UPROPERTY(EditAnywhere)
	FButtonStyle WidgetStyle;
	UPROPERTY(EditAnywhere)
	FLinearColor ColorAndOpacity = FLinearColor::White;
	UPROPERTY(EditAnywhere)
	FLinearColor BackgroundColor = FLinearColor::White;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EButtonClickMethod::Type> ClickMethod = EButtonClickMethod::DownAndUp;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EButtonTouchMethod::Type> TouchMethod = EButtonTouchMethod::DownAndUp;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EButtonPressMethod::Type> PressMethod = EButtonPressMethod::DownAndUp;
	UPROPERTY(EditAnywhere)
	bool IsFocusable = true;

	UPROPERTY(BlueprintAssignable)
	FOnButtonClickedEvent OnClicked;
	UPROPERTY(BlueprintAssignable)
	FOnButtonPressedEvent OnPressed;
	UPROPERTY(BlueprintAssignable)
	FOnButtonReleasedEvent OnReleased;
	UPROPERTY(BlueprintAssignable)
	FOnButtonHoverEvent OnHovered;
	UPROPERTY(BlueprintAssignable)
	FOnButtonHoverEvent OnUnhovered;

protected:
	TSharedRef<SWidget> RebuildWidget() override;
	UClass* GetSlotClass() const override { return UButtonSlot::StaticClass(); }
	void ClearSlateChildren() override;
	void AddSlateChild(UPanelSlot* InSlot) override;

	TSharedPtr<SButton> MyButton;
};
