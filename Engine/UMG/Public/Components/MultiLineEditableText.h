// UMultiLineEditableText: a bare text field of several lines (no box around it), drawn in its text
// style. OnTextChanged fires as the text is typed, OnTextCommitted when it is committed with how.
#pragma once

#include "CoreMinimal.h"
#include "Components/EditableTextBox.h"
#include "Components/Widget.h"
#include "Styling/SlateTypes.h"
#include "Types/SlateEnums.h"
#include "MultiLineEditableText.generated.h"

class SMultiLineEditableText;

UCLASS()
class UMG_API UMultiLineEditableText : public UWidget
{
	GENERATED_BODY()
public:
	UMultiLineEditableText();
	UFUNCTION(BlueprintCallable)
	FText GetText() const;
	UFUNCTION(BlueprintCallable)
	void SetText(FText InText);
	void SetHintText(FText InHintText);
	void SetIsReadOnly(bool bReadOnly);
	// The text's look (font and colour), pushed to the shown field.
	void SetWidgetStyle(const FTextBlockStyle& InWidgetStyle);
	void SynchronizeProperties() override;
	void ReleaseSlateResources(bool bReleaseChildren) override;

	UPROPERTY(EditAnywhere)
	FText Text;
	UPROPERTY(EditAnywhere)
	FText HintText;
	UPROPERTY(EditAnywhere)
	FTextBlockStyle WidgetStyle;
	UPROPERTY(EditAnywhere)
	bool bIsReadOnly = false;
	UPROPERTY(EditAnywhere)
	bool AutoWrapText = false;
	UPROPERTY(BlueprintAssignable)
	FOnEditableTextBoxChangedEvent OnTextChanged;
	UPROPERTY(BlueprintAssignable)
	FOnEditableTextBoxCommittedEvent OnTextCommitted;

protected:
	TSharedRef<SWidget> RebuildWidget() override;

	TSharedPtr<SMultiLineEditableText> MyMultiLineEditableText;
};
