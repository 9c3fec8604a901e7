// UEditableTextBox: a one-line text field in a box. OnTextChanged fires as the text is typed,
// OnTextCommitted when it is committed (enter, leaving the field, ...) with how.
#pragma once

#include "CoreMinimal.h"
#include "Components/Widget.h"
#include "Delegates/Delegate.h"
#include "Framework/Application/SlateVirtualKeyboard.h"
#include "UObject/ScriptDelegates.h"
#include "Styling/SlateTypes.h"
#include "Types/SlateEnums.h"
#include "EditableTextBox.generated.h"

class SEditableTextBox;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnEditableTextBoxChangedEvent, const FText&, Text);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnEditableTextBoxCommittedEvent, const FText&, Text, ETextCommit::Type, CommitMethod);

UCLASS()
class UMG_API UEditableTextBox : public UWidget
{
	GENERATED_BODY()
public:
	UEditableTextBox();
	UFUNCTION(BlueprintCallable)
	FText GetText() const;
	UFUNCTION(BlueprintCallable)
	void SetText(FText InText);
	void SetHintText(FText InText);
	void SetIsReadOnly(bool bReadOnly);
	void SetIsPassword(bool bIsPassword);
	void SetJustification(ETextJustify::Type InJustification);
	void SetError(FText InError);
	void ClearError();
	// The box's look, the font of its text among it, pushed to the shown field.
	void SetWidgetStyle(const FEditableTextBoxStyle& InWidgetStyle);
	void SynchronizeProperties() override;
	void ReleaseSlateResources(bool bReleaseChildren) override;

	UPROPERTY(EditAnywhere)
	FText Text;
	UPROPERTY(EditAnywhere)
	FText HintText;
	UPROPERTY(EditAnywhere)
	bool IsReadOnly = false;
	UPROPERTY(EditAnywhere)
	bool IsPassword = false;
	UPROPERTY(EditAnywhere)
	FEditableTextBoxStyle WidgetStyle;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<ETextJustify::Type> Justification = ETextJustify::Left;
	// Which focus events bring up the on-screen keyboard (set before the field is first shown).
	EVirtualKeyboardTrigger VirtualKeyboardTrigger = EVirtualKeyboardTrigger::OnFocusByPointer;
	// A commit gives the keyboard focus back (the field's own default).
	UPROPERTY(EditAnywhere)
	bool ClearKeyboardFocusOnCommit = true;

	UPROPERTY(BlueprintAssignable)
	FOnEditableTextBoxChangedEvent OnTextChanged;
	UPROPERTY(BlueprintAssignable)
	FOnEditableTextBoxCommittedEvent OnTextCommitted;

protected:
	TSharedRef<SWidget> RebuildWidget() override;

	TSharedPtr<SEditableTextBox> MyEditableTextBlock;
};
