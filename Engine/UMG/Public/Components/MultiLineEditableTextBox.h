// UMultiLineEditableTextBox: a text field of several lines in a box; enter starts a new line (with
// shift or control it commits). OnTextChanged fires as the text is typed, OnTextCommitted when it
// is committed with how.
#pragma once

#include "CoreMinimal.h"
#include "Components/EditableTextBox.h"
#include "Components/Widget.h"
#include "Styling/SlateTypes.h"
#include "Types/SlateEnums.h"
#include "MultiLineEditableTextBox.generated.h"

class SMultiLineEditableTextBox;

UCLASS()
class UMG_API UMultiLineEditableTextBox : public UWidget
{
	GENERATED_BODY()
public:
	UMultiLineEditableTextBox();
	UFUNCTION(BlueprintCallable)
	FText GetText() const;
	UFUNCTION(BlueprintCallable)
	void SetText(FText InText);
	void SetHintText(FText InHintText);
	void SetIsReadOnly(bool bReadOnly);
	void SetJustification(ETextJustify::Type InJustification);
	void SetError(FText InError);
	// The box's look and its text's look (the font among it), pushed to the shown field.
	void SetWidgetStyle(const FEditableTextBoxStyle& InWidgetStyle);
	void SetTextStyle(const FTextBlockStyle& InTextStyle);
	void SynchronizeProperties() override;
	void ReleaseSlateResources(bool bReleaseChildren) override;

	UPROPERTY(EditAnywhere)
	FText Text;
	UPROPERTY(EditAnywhere)
	FText HintText;
	UPROPERTY(EditAnywhere)
	FEditableTextBoxStyle WidgetStyle;
	UPROPERTY(EditAnywhere)
	FTextBlockStyle TextStyle;
	UPROPERTY(EditAnywhere)
	bool bIsReadOnly = false;
	UPROPERTY(EditAnywhere)
	bool AutoWrapText = true;
	UPROPERTY(EditAnywhere)
	float WrapTextAt = 0.f;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<ETextJustify::Type> Justification = ETextJustify::Left;
	UPROPERTY(BlueprintAssignable)
	FOnEditableTextBoxChangedEvent OnTextChanged;
	UPROPERTY(BlueprintAssignable)
	FOnEditableTextBoxCommittedEvent OnTextCommitted;

protected:
	TSharedRef<SWidget> RebuildWidget() override;

	TSharedPtr<SMultiLineEditableTextBox> MyEditableTextBlock;
};
