// UEditableText: a one-line text field without a box. OnTextChanged fires as the text is typed,
// OnTextCommitted when it is committed (enter, leaving the field, ...) with how.
#pragma once

#include "CoreMinimal.h"
#include "Components/EditableTextBox.h"
#include "Components/Widget.h"
#include "Fonts/SlateFontInfo.h"
#include "Styling/SlateTypes.h"
#include "Types/SlateEnums.h"
#include "EditableText.generated.h"

class SEditableText;

UCLASS()
class UMG_API UEditableText : public UWidget
{
	GENERATED_BODY()
public:
	UEditableText();
	UFUNCTION(BlueprintCallable)
	FText GetText() const;
	UFUNCTION(BlueprintCallable)
	void SetText(FText InText);
	void SetHintText(FText InHintText);
	void SetIsPassword(bool InbIsPassword);
	void SetIsReadOnly(bool InbIsReadOnly);
	void SetJustification(ETextJustify::Type InJustification);
	void SetFont(const FSlateFontInfo& InFont);
	void SynchronizeProperties() override;
	void ReleaseSlateResources(bool bReleaseChildren) override;

	UPROPERTY(EditAnywhere)
	FText Text;
	UPROPERTY(EditAnywhere)
	FText HintText;
	UPROPERTY(EditAnywhere)
	FEditableTextStyle WidgetStyle;
	UPROPERTY(EditAnywhere)
	bool IsReadOnly = false;
	UPROPERTY(EditAnywhere)
	bool IsPassword = false;
	UPROPERTY(EditAnywhere)
	float MinimumDesiredWidth = 0.f;
	UPROPERTY(EditAnywhere)
	TEnumAsByte<ETextJustify::Type> Justification = ETextJustify::Left;
	UPROPERTY(BlueprintAssignable)
	FOnEditableTextBoxChangedEvent OnTextChanged;
	UPROPERTY(BlueprintAssignable)
	FOnEditableTextBoxCommittedEvent OnTextCommitted;

protected:
	TSharedRef<SWidget> RebuildWidget() override;

	TSharedPtr<SEditableText> MyEditableText;
};
