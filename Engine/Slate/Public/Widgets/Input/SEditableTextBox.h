// SEditableTextBox and SMultiLineEditableTextBox: an editable text inside a framed box (the style's
// backgrounds for normal, hovered, focused and read-only), with padding and an error message. Focus
// given to the box goes to its text field.
#pragma once

#include "CoreMinimal.h"
#include "Styling/SlateTypes.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/Input/SEditableText.h"
#include "Widgets/Layout/SBorder.h"

class SLATE_API SEditableTextBox : public SBorder
{
public:
	SLATE_BEGIN_ARGS(SEditableTextBox)
		: _Style(&FEditableTextBoxStyle::GetDefault())
		, _Text()
		, _HintText()
		, _IsReadOnly(false)
		, _IsPassword(false)
		, _SelectAllTextWhenFocused(false)
		, _RevertTextOnEscape(false)
		, _ClearKeyboardFocusOnCommit(true)
		, _Justification(ETextJustify::Left)
		, _MinDesiredWidth(0.f)
		, _SelectAllTextOnCommit(false)
		, _VirtualKeyboardType(EVirtualKeyboardType::Default)
		, _VirtualKeyboardTrigger(EVirtualKeyboardTrigger::OnFocusByPointer)
	{
	}
		SLATE_STYLE_ARGUMENT(FEditableTextBoxStyle, Style)
		SLATE_ATTRIBUTE(FText, Text)
		SLATE_ATTRIBUTE(FText, HintText)
		SLATE_ATTRIBUTE(FSlateFontInfo, Font)
		SLATE_ATTRIBUTE(FSlateColor, ForegroundColor)
		SLATE_ATTRIBUTE(FSlateColor, BackgroundColor)
		SLATE_ATTRIBUTE(FMargin, Padding)
		SLATE_ATTRIBUTE(bool, IsReadOnly)
		SLATE_ATTRIBUTE(bool, IsPassword)
		SLATE_ATTRIBUTE(bool, SelectAllTextWhenFocused)
		SLATE_ATTRIBUTE(bool, RevertTextOnEscape)
		SLATE_ATTRIBUTE(bool, ClearKeyboardFocusOnCommit)
		SLATE_ATTRIBUTE(ETextJustify::Type, Justification)
		SLATE_ATTRIBUTE(float, MinDesiredWidth)
		SLATE_ATTRIBUTE(bool, SelectAllTextOnCommit)
		SLATE_ATTRIBUTE(EVirtualKeyboardType::Type, VirtualKeyboardType)
		SLATE_ARGUMENT(EVirtualKeyboardTrigger, VirtualKeyboardTrigger)
		SLATE_EVENT(FOnIsTypedCharValid, OnIsTypedCharValid)
		SLATE_EVENT(FOnTextChanged, OnTextChanged)
		SLATE_EVENT(FOnTextCommitted, OnTextCommitted)
	SLATE_END_ARGS()

	SEditableTextBox();
	void Construct(const FArguments& InArgs);

	FText GetText() const { return EditableText->GetText(); }
	void SetText(const TAttribute<FText>& InNewText) { EditableText->SetText(InNewText); }
	void SetHintText(const TAttribute<FText>& InHintText) { EditableText->SetHintText(InHintText); }
	void SetIsReadOnly(TAttribute<bool> InIsReadOnly) { EditableText->SetIsReadOnly(InIsReadOnly); }
	void SetIsPassword(TAttribute<bool> InIsPassword) { EditableText->SetIsPassword(InIsPassword); }
	void SetFont(const TAttribute<FSlateFontInfo>& InFont) { EditableText->SetFont(InFont); }
	void SetJustification(const TAttribute<ETextJustify::Type>& In) { EditableText->SetJustification(In); }
	void SetMinimumDesiredWidth(const TAttribute<float>& In) { EditableText->SetMinDesiredWidth(In); }
	void SetSelectAllTextWhenFocused(const TAttribute<bool>& In) { EditableText->SetSelectAllTextWhenFocused(In); }
	void SetClearKeyboardFocusOnCommit(const TAttribute<bool>& In) { EditableText->SetClearKeyboardFocusOnCommit(In); }
	void SetRevertTextOnEscape(const TAttribute<bool>& In) { EditableText->SetRevertTextOnEscape(In); }
	void SetSelectAllTextOnCommit(const TAttribute<bool>& In) { EditableText->SetSelectAllTextOnCommit(In); }
	void SetVirtualKeyboardType(EVirtualKeyboardType::Type In) { EditableText->SetVirtualKeyboardType(In); }
	void SetVirtualKeyboardTrigger(EVirtualKeyboardTrigger In) { EditableText->SetVirtualKeyboardTrigger(In); }
	void SetStyle(const FEditableTextBoxStyle* InStyle);
	void SetTextBoxForegroundColor(const TAttribute<FSlateColor>& In) { ForegroundColorOverride = In; }
	void SetTextBoxBackgroundColor(const TAttribute<FSlateColor>& In) { BackgroundColorOverride = In; }
	// An error shown under the field (an empty text clears it).
	void SetError(const FText& InError) { ErrorText = InError.ToString(); }
	void SetError(const FString& InError) { ErrorText = InError; }
	bool HasError() const { return !ErrorText.IsEmpty(); }
	const FString& GetError() const { return ErrorText; }
	TSharedRef<SEditableText> GetEditableText() const { return EditableText.ToSharedRef(); }

	bool SupportsKeyboardFocus() const override { return true; }
	bool HasKeyboardFocusInside() const;
	FReply OnFocusReceived(const FGeometry& MyGeometry, const FFocusEvent& InFocusEvent) override;
	bool IsInteractable() const override { return IsEnabled(); }

protected:
	const FSlateBrush* GetBackgroundBrush() const;

	FEditableTextBoxStyle Style;
	TSharedPtr<SEditableText> EditableText;
	TAttribute<FSlateColor> ForegroundColorOverride;
	TAttribute<FSlateColor> BackgroundColorOverride;
	FString ErrorText;
};

class SLATE_API SMultiLineEditableTextBox : public SBorder
{
public:
	SLATE_BEGIN_ARGS(SMultiLineEditableTextBox)
		: _Style(&FEditableTextBoxStyle::GetDefault())
		, _Text()
		, _HintText()
		, _IsReadOnly(false)
		, _AutoWrapText(true)
		, _WrapTextAt(0.f)
		, _Justification(ETextJustify::Left)
		, _AllowMultiLine(true)
	{
	}
		SLATE_STYLE_ARGUMENT(FEditableTextBoxStyle, Style)
		SLATE_ATTRIBUTE(FText, Text)
		SLATE_ATTRIBUTE(FText, HintText)
		SLATE_ATTRIBUTE(FSlateFontInfo, Font)
		SLATE_ATTRIBUTE(FSlateColor, ForegroundColor)
		SLATE_ATTRIBUTE(FSlateColor, BackgroundColor)
		SLATE_ATTRIBUTE(FMargin, Padding)
		SLATE_ATTRIBUTE(bool, IsReadOnly)
		SLATE_ATTRIBUTE(bool, AutoWrapText)
		SLATE_ATTRIBUTE(float, WrapTextAt)
		SLATE_ATTRIBUTE(ETextJustify::Type, Justification)
		SLATE_ATTRIBUTE(bool, AllowMultiLine)
		SLATE_EVENT(FOnTextChanged, OnTextChanged)
		SLATE_EVENT(FOnTextCommitted, OnTextCommitted)
	SLATE_END_ARGS()

	SMultiLineEditableTextBox();
	void Construct(const FArguments& InArgs);

	FText GetText() const { return EditableText->GetText(); }
	void SetText(const TAttribute<FText>& InNewText) { EditableText->SetText(InNewText); }
	void SetHintText(const TAttribute<FText>& InHintText) { EditableText->SetHintText(InHintText); }
	void SetIsReadOnly(TAttribute<bool> InIsReadOnly) { EditableText->SetIsReadOnly(InIsReadOnly); }
	void SetFont(const TAttribute<FSlateFontInfo>& InFont) { EditableText->SetFont(InFont); }
	void SetJustification(const TAttribute<ETextJustify::Type>& In) { EditableText->SetJustification(In); }
	void SetAutoWrapText(const TAttribute<bool>& In) { EditableText->SetAutoWrapText(In); }
	void SetWrapTextAt(const TAttribute<float>& In) { EditableText->SetWrapTextAt(In); }
	void SetStyle(const FEditableTextBoxStyle* InStyle);
	void SetError(const FText& InError) { ErrorText = InError.ToString(); }
	bool HasError() const { return !ErrorText.IsEmpty(); }
	TSharedRef<SMultiLineEditableText> GetEditableText() const { return EditableText.ToSharedRef(); }

	bool SupportsKeyboardFocus() const override { return true; }
	FReply OnFocusReceived(const FGeometry& MyGeometry, const FFocusEvent& InFocusEvent) override;
	bool IsInteractable() const override { return IsEnabled(); }

protected:
	const FSlateBrush* GetBackgroundBrush() const;

	FEditableTextBoxStyle Style;
	TSharedPtr<SMultiLineEditableText> EditableText;
	FString ErrorText;
};
