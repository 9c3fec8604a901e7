// SEditableText: a field the user types into (one line; SMultiLineEditableText for several): a
// caret and a selection, editing keys, the pointer placing the caret and selecting, a hint shown
// while empty, read-only and password modes. Every edit raises the text-changed event; Enter (or
// leaving the field) commits the text with its cause.
#pragma once

#include "CoreMinimal.h"
#include "Framework/Application/SlateVirtualKeyboard.h"
#include "Framework/Text/TextLayout.h"
#include "Styling/SlateTypes.h"
#include "Widgets/DeclarativeSyntaxSupport.h"
#include "Widgets/SLeafWidget.h"

DECLARE_DELEGATE_OneParam(FOnTextChanged, const FText&);
DECLARE_DELEGATE_TwoParams(FOnTextCommitted, const FText&, ETextCommit::Type);
DECLARE_DELEGATE_RetVal_TwoParams(bool, FOnIsTypedCharValid, const TCHAR, const FString&);

class SLATE_API SEditableText : public SLeafWidget
{
public:
	SLATE_BEGIN_ARGS(SEditableText)
		: _Text()
		, _HintText()
		, _Style(&FEditableTextStyle::GetDefault())
		, _IsReadOnly(false)
		, _IsPassword(false)
		, _IsCaretMovedWhenGainFocus(true)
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
		SLATE_ATTRIBUTE(FText, Text)
		SLATE_ATTRIBUTE(FText, HintText)
		SLATE_STYLE_ARGUMENT(FEditableTextStyle, Style)
		SLATE_ATTRIBUTE(FSlateFontInfo, Font)
		SLATE_ATTRIBUTE(FSlateColor, ColorAndOpacity)
		SLATE_ATTRIBUTE(bool, IsReadOnly)
		SLATE_ATTRIBUTE(bool, IsPassword)
		SLATE_ATTRIBUTE(bool, IsCaretMovedWhenGainFocus)
		SLATE_ATTRIBUTE(bool, SelectAllTextWhenFocused)
		SLATE_ATTRIBUTE(bool, RevertTextOnEscape)
		SLATE_ATTRIBUTE(bool, ClearKeyboardFocusOnCommit)
		SLATE_ATTRIBUTE(ETextJustify::Type, Justification)
		SLATE_ATTRIBUTE(float, MinDesiredWidth)
		SLATE_ATTRIBUTE(bool, SelectAllTextOnCommit)
		SLATE_ATTRIBUTE(EVirtualKeyboardType::Type, VirtualKeyboardType)
		// Which focus events bring up the on-screen keyboard.
		SLATE_ARGUMENT(EVirtualKeyboardTrigger, VirtualKeyboardTrigger)
		SLATE_EVENT(FOnIsTypedCharValid, OnIsTypedCharValid)
		SLATE_EVENT(FOnTextChanged, OnTextChanged)
		SLATE_EVENT(FOnTextCommitted, OnTextCommitted)
	SLATE_END_ARGS()

	SEditableText();
	void Construct(const FArguments& InArgs);

	// The current content (what the user typed, or what was set).
	FText GetText() const { return FText::FromString(EditedText); }
	// Replaces the content (an attribute that is bound keeps driving it while the field is not
	// being edited); raises no text-changed event.
	void SetText(const TAttribute<FText>& InNewText);
	void SetHintText(const TAttribute<FText>& InHintText) { HintText = InHintText; }
	FText GetHintText() const { return HintText.Get(); }
	void SetIsReadOnly(TAttribute<bool> InIsReadOnly) { bIsReadOnly = InIsReadOnly; }
	bool IsTextReadOnly() const { return bIsReadOnly.Get(); }
	void SetIsPassword(TAttribute<bool> InIsPassword) { bIsPassword = InIsPassword; }
	bool IsTextPassword() const { return bIsPassword.Get(); }
	void SetFont(const TAttribute<FSlateFontInfo>& InNewFont) { Font = InNewFont; }
	FSlateFontInfo GetFont() const;
	void SetColorAndOpacity(TAttribute<FSlateColor> Color) { ColorAndOpacity = Color; }
	// The colour the text is drawn in now (unset: the style's).
	FSlateColor GetColorAndOpacity() const { return ColorAndOpacity.IsSet() ? ColorAndOpacity.Get() : Style.ColorAndOpacity; }
	void SetTextStyle(const FEditableTextStyle* InStyle) { Style = InStyle ? *InStyle : FEditableTextStyle::GetDefault(); }
	void SetMinDesiredWidth(const TAttribute<float>& InMinDesiredWidth) { MinDesiredWidth = InMinDesiredWidth; }
	void SetJustification(const TAttribute<ETextJustify::Type>& InJustification) { Justification = InJustification; }
	void SetSelectAllTextWhenFocused(const TAttribute<bool>& In) { bSelectAllTextWhenFocused = In; }
	void SetClearKeyboardFocusOnCommit(const TAttribute<bool>& In) { bClearKeyboardFocusOnCommit = In; }
	void SetRevertTextOnEscape(const TAttribute<bool>& In) { bRevertTextOnEscape = In; }
	void SetSelectAllTextOnCommit(const TAttribute<bool>& In) { bSelectAllTextOnCommit = In; }
	void SetVirtualKeyboardType(EVirtualKeyboardType::Type In) { VirtualKeyboardType = In; }
	void SetVirtualKeyboardTrigger(EVirtualKeyboardTrigger In) { VirtualKeyboardTrigger = In; }
	EVirtualKeyboardTrigger GetVirtualKeyboardTrigger() const { return VirtualKeyboardTrigger; }
	EVirtualKeyboardType::Type GetVirtualKeyboardType() const { return VirtualKeyboardType.Get(); }
	void SetOnTextChanged(FOnTextChanged In) { OnTextChanged = In; }
	void SetOnTextCommitted(FOnTextCommitted In) { OnTextCommitted = In; }
	void SetOnIsTypedCharValid(FOnIsTypedCharValid In) { OnIsTypedCharValid = In; }

	// Editing, as the keys do it.
	void SelectAllText();
	void ClearSelection();
	bool AnyTextSelected() const { return SelectionAnchor != CaretIndex; }
	FText GetSelectedText() const;
	// Replaces the selection (or inserts at the caret).
	void InsertTextAtCursor(const FString& InString);
	void GoTo(int32 CharacterIndex);
	int32 GetCaretIndex() const { return CaretIndex; }
	bool IsMultiLine() const { return bIsMultiLine; }

	bool SupportsKeyboardFocus() const override { return true; }
	bool IsInteractable() const override { return IsEnabled(); }
	FReply OnFocusReceived(const FGeometry& MyGeometry, const FFocusEvent& InFocusEvent) override;
	void OnFocusLost(const FFocusEvent& InFocusEvent) override;
	FReply OnKeyChar(const FGeometry& MyGeometry, const FCharacterEvent& InCharacterEvent) override;
	FReply OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override;
	FReply OnKeyUp(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent) override;
	FReply OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnMouseButtonUp(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	FReply OnMouseButtonDoubleClick(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent) override;
	void OnMouseCaptureLost(const FCaptureLostEvent& CaptureLostEvent) override;
	void Tick(const FGeometry& AllottedGeometry, const double InCurrentTime, const float InDeltaTime) override;

protected:
	FVector2D ComputeDesiredSize(float LayoutScaleMultiplier) const override;
	int32 OnPaint(const FPaintArgs& Args, const FGeometry& AllottedGeometry, const FSlateRect& MyCullingRect, FSlateWindowElementList& OutDrawElements,
		int32 LayerId, const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const override;

	// Multi-line fields set these in their Construct.
	bool bIsMultiLine = false;
	TAttribute<bool> AutoWrapText = false;
	TAttribute<float> WrapTextAt = 0.f;
	// Multi-line: the modifier that makes Enter commit instead of breaking the line (none: Enter
	// always breaks, Ctrl+Enter commits).
	bool bEnterCommitsWithoutModifier = false;

	void CommitText(ETextCommit::Type CommitType);
	void ApplyEdit(const FString& NewText, int32 NewCaret);
	const FSlateTextLayout& LayoutFor(const FGeometry& Geometry) const;
	FTextLayoutOptions MakeOptions(float Scale, float Width) const;
	int32 IndexAt(const FGeometry& MyGeometry, const FVector2D& ScreenPosition) const;
	void MoveCaret(int32 NewIndex, bool bExtendSelection);
	// The start of the word before/after an index (Ctrl+arrows, double click).
	int32 FindWordBoundary(int32 FromIndex, int32 Direction) const;

	FEditableTextStyle Style;
	TAttribute<FText> BoundText;
	TAttribute<FText> HintText;
	TAttribute<FSlateFontInfo> Font;
	TAttribute<FSlateColor> ColorAndOpacity;
	TAttribute<bool> bIsReadOnly;
	TAttribute<bool> bIsPassword;
	TAttribute<bool> bIsCaretMovedWhenGainFocus;
	TAttribute<bool> bSelectAllTextWhenFocused;
	TAttribute<bool> bRevertTextOnEscape;
	TAttribute<bool> bClearKeyboardFocusOnCommit;
	TAttribute<bool> bSelectAllTextOnCommit;
	TAttribute<ETextJustify::Type> Justification;
	TAttribute<float> MinDesiredWidth;
	TAttribute<EVirtualKeyboardType::Type> VirtualKeyboardType;
	EVirtualKeyboardTrigger VirtualKeyboardTrigger = EVirtualKeyboardTrigger::OnFocusByPointer;
	FOnIsTypedCharValid OnIsTypedCharValid;
	FOnTextChanged OnTextChanged;
	FOnTextCommitted OnTextCommitted;

	FString EditedText;
	// The text when focus arrived (Escape reverts to it).
	FString OriginalText;
	// The bound text last taken over (a bound attribute that changes replaces the content).
	FString LastBoundText;
	int32 CaretIndex = 0;
	int32 SelectionAnchor = 0;
	bool bSelectingWithMouse = false;
	bool bHasFocus = false;
	bool bCommittedWithEnter = false;
	mutable float ScrollOffset = 0.f;
	mutable FSlateTextLayout CachedLayout;
};

class SLATE_API SMultiLineEditableText : public SEditableText
{
public:
	SLATE_BEGIN_ARGS(SMultiLineEditableText)
		: _Text()
		, _HintText()
		, _TextStyle(&FTextBlockStyle::GetDefault())
		, _IsReadOnly(false)
		, _AutoWrapText(false)
		, _WrapTextAt(0.f)
		, _Justification(ETextJustify::Left)
		, _LineHeightPercentage(1.f)
		, _SelectAllTextWhenFocused(false)
		, _ClearKeyboardFocusOnCommit(false)
		, _RevertTextOnEscape(false)
		, _AllowMultiLine(true)
	{
	}
		SLATE_ATTRIBUTE(FText, Text)
		SLATE_ATTRIBUTE(FText, HintText)
		SLATE_STYLE_ARGUMENT(FTextBlockStyle, TextStyle)
		SLATE_ATTRIBUTE(FSlateFontInfo, Font)
		SLATE_ATTRIBUTE(bool, IsReadOnly)
		SLATE_ATTRIBUTE(bool, AutoWrapText)
		SLATE_ATTRIBUTE(float, WrapTextAt)
		SLATE_ATTRIBUTE(ETextJustify::Type, Justification)
		SLATE_ATTRIBUTE(float, LineHeightPercentage)
		SLATE_ATTRIBUTE(bool, SelectAllTextWhenFocused)
		SLATE_ATTRIBUTE(bool, ClearKeyboardFocusOnCommit)
		SLATE_ATTRIBUTE(bool, RevertTextOnEscape)
		SLATE_ATTRIBUTE(bool, AllowMultiLine)
		SLATE_EVENT(FOnTextChanged, OnTextChanged)
		SLATE_EVENT(FOnTextCommitted, OnTextCommitted)
	SLATE_END_ARGS()

	SMultiLineEditableText();
	void Construct(const FArguments& InArgs);
	void SetAutoWrapText(const TAttribute<bool>& In) { AutoWrapText = In; }
	void SetWrapTextAt(const TAttribute<float>& In) { WrapTextAt = In; }
};
