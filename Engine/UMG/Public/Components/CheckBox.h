// UCheckBox: a box that is checked, unchecked or undetermined; a click toggles it (checked and
// undetermined become unchecked) and OnCheckStateChanged tells the new state. It may hold a child
// (its label) that clicks toggle it through too.
#pragma once

#include "CoreMinimal.h"
#include "Components/ContentWidget.h"
#include "Styling/SlateTypes.h"
#include "Types/SlateEnums.h"
#include "UObject/ScriptDelegates.h"
#include "CheckBox.generated.h"

class SCheckBox;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnCheckBoxComponentStateChanged, bool, bIsChecked);

UCLASS()
class UMG_API UCheckBox : public UContentWidget
{
	GENERATED_BODY()
public:
	UCheckBox();
	UFUNCTION(BlueprintCallable)
	bool IsChecked() const;
	UFUNCTION(BlueprintCallable)
	void SetIsChecked(bool InIsChecked);
	ECheckBoxState GetCheckedState() const;
	void SetCheckedState(ECheckBoxState InCheckedState);
	void SetWidgetStyle(const FCheckBoxStyle& InStyle);
	void SetClickMethod(EButtonClickMethod::Type InClickMethod);
	void SetTouchMethod(EButtonTouchMethod::Type InTouchMethod);
	void SetPressMethod(EButtonPressMethod::Type InPressMethod);
	void SynchronizeProperties() override;
	void ReleaseSlateResources(bool bReleaseChildren) override;

	UPROPERTY(EditAnywhere)
	ECheckBoxState CheckedState = ECheckBoxState::Unchecked;
	UPROPERTY(EditAnywhere)
	FCheckBoxStyle WidgetStyle;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EButtonClickMethod::Type> ClickMethod = EButtonClickMethod::DownAndUp;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EButtonTouchMethod::Type> TouchMethod = EButtonTouchMethod::DownAndUp;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<EButtonPressMethod::Type> PressMethod = EButtonPressMethod::DownAndUp;
	UPROPERTY(EditAnywhere)
	bool IsFocusable = true;
	UPROPERTY(BlueprintAssignable)
	FOnCheckBoxComponentStateChanged OnCheckStateChanged;

protected:
	TSharedRef<SWidget> RebuildWidget() override;
	void ClearSlateChildren() override;
	void AddSlateChild(UPanelSlot* InSlot) override;

	TSharedPtr<SCheckBox> MyCheckbox;
};
