// Editable texts (one line and several) and the framed boxes around them.
#include "Framework/Application/SlateApplication.h"
#include "Rendering/DrawElements.h"
#include "Types/PaintArgs.h"
#include "Widgets/Input/SEditableText.h"
#include "Widgets/Input/SEditableTextBox.h"

namespace
{
	// The text copied with Ctrl+C or Ctrl+X (the process has no system clipboard when headless).
	FString& Clipboard()
	{
		// One string serves all the fields here; it is created on the first call and lives until
		// the process ends. Returning a reference lets the copy branch in OnKeyDown assign
		// straight to it.
		static FString Text;
		return Text;
	}

	bool IsWordCharacter(TCHAR C)
	{
		// Code units from 0x80 up count as word characters, so accented and non-Latin words are
		// not split, and neither is non-ASCII punctuation. The cast keeps the comparison unsigned
		// whatever the signedness of TCHAR.
		return FChar::IsAlnum(C) || C == TEXT('_') || uint32(C) >= 0x80;
	}

	constexpr TCHAR PasswordMask = 0x2022;
}

// ---- SEditableText ----

SEditableText::SEditableText()
	: Style(FEditableTextStyle::GetDefault())
	, bIsReadOnly(false)
	, bIsPassword(false)
	, bIsCaretMovedWhenGainFocus(true)
	, bSelectAllTextWhenFocused(false)
	, bRevertTextOnEscape(false)
	, bClearKeyboardFocusOnCommit(true)
	, bSelectAllTextOnCommit(false)
	, Justification(ETextJustify::Left)
	, MinDesiredWidth(0.f)
	, VirtualKeyboardType(EVirtualKeyboardType::Default)
{
}

void SEditableText::Construct(const FArguments& InArgs)
{
	// The style is copied, so the caller's pointer need not outlive this call.
	Style = InArgs._Style ? *InArgs._Style : FEditableTextStyle::GetDefault();
	HintText = InArgs._HintText;
	Font = InArgs._Font;
	ColorAndOpacity = InArgs._ColorAndOpacity;
	bIsReadOnly = InArgs._IsReadOnly;
	bIsPassword = InArgs._IsPassword;
	bIsCaretMovedWhenGainFocus = InArgs._IsCaretMovedWhenGainFocus;
	bSelectAllTextWhenFocused = InArgs._SelectAllTextWhenFocused;
	bRevertTextOnEscape = InArgs._RevertTextOnEscape;
	bClearKeyboardFocusOnCommit = InArgs._ClearKeyboardFocusOnCommit;
	bSelectAllTextOnCommit = InArgs._SelectAllTextOnCommit;
	Justification = InArgs._Justification;
	MinDesiredWidth = InArgs._MinDesiredWidth;
	VirtualKeyboardType = InArgs._VirtualKeyboardType;
	VirtualKeyboardTrigger = InArgs._VirtualKeyboardTrigger;
	OnIsTypedCharValid = InArgs._OnIsTypedCharValid;
	OnTextChanged = InArgs._OnTextChanged;
	OnTextCommitted = InArgs._OnTextCommitted;
	SetText(InArgs._Text);
}

// Replaces the text whether or not the user is editing. The caret goes to the end with nothing
// selected, and OnTextChanged does not run, because this path does not pass through ApplyEdit.
void SEditableText::SetText(const TAttribute<FText>& InNewText)
{
	BoundText = InNewText;
	EditedText = InNewText.Get(FText::GetEmpty()).ToString();
	// Tick compares the bound value with this one, so the text just taken over does not count as a
	// change.
	LastBoundText = EditedText;
	CaretIndex = EditedText.Len();
	SelectionAnchor = CaretIndex;
}

FSlateFontInfo SEditableText::GetFont() const
{
	return Font.IsSet() ? Font.Get() : Style.Font;
}

void SEditableText::Tick(const FGeometry&, const double, const float)
{
	// A bound text follows its owner while the user is not editing.
	if (BoundText.IsBound() && !bHasFocus)
	{
		const FString Bound = BoundText.Get().ToString();
		// The comparison is with the last bound value seen, not with EditedText. What the user
		// typed therefore stays in the field until the owner's value really changes.
		if (Bound != LastBoundText)
		{
			LastBoundText = Bound;
			EditedText = Bound;
			// The caret keeps its place where it can: at index 8, with a new text of 5 characters,
			// it moves to 5. Leaving it would index past the end.
			CaretIndex = FMath::Min(CaretIndex, EditedText.Len());
			SelectionAnchor = CaretIndex;
		}
	}
}

void SEditableText::SelectAllText()
{
	// The anchor is the fixed end of a selection and the caret the moving one, so Shift+Left after
	// this shortens the selection from its end.
	SelectionAnchor = 0;
	CaretIndex = EditedText.Len();
}

void SEditableText::ClearSelection()
{
	SelectionAnchor = CaretIndex;
}

FText SEditableText::GetSelectedText() const
{
	// The anchor may lie on either side of the caret. With anchor 7 and caret 3 the selection is 3
	// to 7, and Mid takes 4 characters from index 3.
	const int32 Start = FMath::Min(SelectionAnchor, CaretIndex);
	const int32 End = FMath::Max(SelectionAnchor, CaretIndex);
	return FText::FromString(EditedText.Mid(Start, End - Start));
}

// Typing, deleting, cutting, pasting and the Escape revert all end here. Text, caret and anchor
// are settled before OnTextChanged runs, so a handler that calls SetText has the last word. An
// edit that leaves the text equal still moves the caret but notifies nobody.
void SEditableText::ApplyEdit(const FString& NewText, int32 NewCaret)
{
	const bool bChanged = NewText != EditedText;
	EditedText = NewText;
	CaretIndex = FMath::Clamp(NewCaret, 0, EditedText.Len());
	SelectionAnchor = CaretIndex;
	if (bChanged)
	{
		OnTextChanged.ExecuteIfBound(FText::FromString(EditedText));
	}
}

// Replaces the selection, or inserts at the caret when nothing is selected. In "hello" with 1 to 3
// selected, inserting "XY" gives "h" + "XY" + "lo" and puts the caret at 1 + 2 = 3.
void SEditableText::InsertTextAtCursor(const FString& InString)
{
	if (IsTextReadOnly())
	{
		return;
	}
	FString Insert = InString;
	if (!bIsMultiLine)
	{
		// Dropping the carriage returns first makes a Windows line break one space: "a\r\nb"
		// becomes "a b".
		Insert.ReplaceInline(TEXT("\r"), TEXT(""));
		Insert.ReplaceInline(TEXT("\n"), TEXT(" "));
	}
	const int32 Start = FMath::Min(SelectionAnchor, CaretIndex);
	const int32 End = FMath::Max(SelectionAnchor, CaretIndex);
	const FString NewText = EditedText.Left(Start) + Insert + EditedText.Mid(End);
	ApplyEdit(NewText, Start + Insert.Len());
}

void SEditableText::GoTo(int32 CharacterIndex)
{
	MoveCaret(CharacterIndex, false);
}

void SEditableText::MoveCaret(int32 NewIndex, bool bExtendSelection)
{
	// The clamp lets callers pass an index one step outside the text, as the arrow keys do at
	// either end.
	CaretIndex = FMath::Clamp(NewIndex, 0, EditedText.Len());
	if (!bExtendSelection)
	{
		SelectionAnchor = CaretIndex;
	}
}

// Going left it skips separators and then a word, so it stops at a word's start; going right it
// skips the rest of the word and then the separators, so it stops at the next word's start. In
// "foo bar", 7 goes left to 4 and then to 0, while 0 goes right to 4. The bounds test comes first
// in each loop, so no character outside the text is read.
int32 SEditableText::FindWordBoundary(int32 FromIndex, int32 Direction) const
{
	int32 Index = FMath::Clamp(FromIndex, 0, EditedText.Len());
	if (Direction < 0)
	{
		while (Index > 0 && !IsWordCharacter(EditedText[Index - 1]))
		{
			--Index;
		}
		while (Index > 0 && IsWordCharacter(EditedText[Index - 1]))
		{
			--Index;
		}
	}
	else
	{
		while (Index < EditedText.Len() && IsWordCharacter(EditedText[Index]))
		{
			++Index;
		}
		while (Index < EditedText.Len() && !IsWordCharacter(EditedText[Index]))
		{
			++Index;
		}
	}
	return Index;
}

void SEditableText::CommitText(ETextCommit::Type CommitType)
{
	// The bound value must be read before the handler runs. Say it is "5", the user types "7x" and
	// the handler stores "7": Tick then sees "7" differ from "5" and shows it. Read afterwards,
	// "7" would look already seen and the field would keep "7x".
	LastBoundText = BoundText.IsBound() ? BoundText.Get().ToString() : LastBoundText;
	OnTextCommitted.ExecuteIfBound(FText::FromString(EditedText), CommitType);
	// This selection lasts if the field keeps its focus, since OnFocusLost clears the selection
	// after its own commit.
	if (bSelectAllTextOnCommit.Get())
	{
		SelectAllText();
	}
}

FReply SEditableText::OnFocusReceived(const FGeometry&, const FFocusEvent& InFocusEvent)
{
	bHasFocus = true;
	bCommittedWithEnter = false;
	// The text as it was on entry is what Escape goes back to, and what OnFocusLost compares with
	// after an Enter.
	OriginalText = EditedText;
	if (bSelectAllTextWhenFocused.Get())
	{
		SelectAllText();
	}
	else if (bIsCaretMovedWhenGainFocus.Get() && InFocusEvent.GetCause() != EFocusCause::Mouse)
	{
		MoveCaret(EditedText.Len(), false);
	}
	if (!IsTextReadOnly() && FSlateVirtualKeyboard::ShowsOnFocus(VirtualKeyboardTrigger, InFocusEvent.GetCause()))
	{
		FSlateVirtualKeyboard::Show(true, InFocusEvent.GetUser(), AsShared());
	}
	return FReply::Handled();
}

void SEditableText::OnFocusLost(const FFocusEvent& InFocusEvent)
{
	bHasFocus = false;
	FSlateVirtualKeyboard::Show(false, InFocusEvent.GetUser(), AsShared());
	bSelectingWithMouse = false;
	// Enter has committed this text already, so losing the focus must not commit it again. After
	// Enter on "abc", leaving at once commits nothing more; typing "d" first makes the texts
	// differ, and "abcd" is committed.
	const bool bAlreadyCommitted = bCommittedWithEnter && EditedText == OriginalText;
	bCommittedWithEnter = false;
	if (!bAlreadyCommitted)
	{
		// The Cleared cause, which Escape uses, is reported as OnCleared; every other cause counts
		// as the user moving the focus.
		CommitText(InFocusEvent.GetCause() == EFocusCause::Cleared ? ETextCommit::OnCleared : ETextCommit::OnUserMovedFocus);
	}
	ClearSelection();
}

FReply SEditableText::OnKeyChar(const FGeometry&, const FCharacterEvent& InCharacterEvent)
{
	const TCHAR Character = InCharacterEvent.GetCharacter();
	// Control characters are not text. Backspace, Enter and the like are dealt with as keys in
	// OnKeyDown.
	if (IsTextReadOnly() || Character < 0x20 || Character == 0x7F)
	{
		return FReply::Unhandled();
	}
	// Ctrl with Alt is let through because Windows reports AltGr that way, and AltGr types
	// ordinary characters on many keyboard layouts.
	if (InCharacterEvent.IsControlDown() && !InCharacterEvent.IsAltDown())
	{
		return FReply::Unhandled();
	}
	if (OnIsTypedCharValid.IsBound() && !OnIsTypedCharValid.Execute(Character, EditedText))
	{
		// A refused character still counts as handled, so it does not go on to the widgets around
		// the field.
		return FReply::Handled();
	}
	// The length is passed explicitly because a single character has no terminating zero.
	InsertTextAtCursor(FString(1, &Character));
	return FReply::Handled();
}

FReply SEditableText::OnKeyDown(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent)
{
	const FKey Key = InKeyEvent.GetKey();
	const bool bShift = InKeyEvent.IsShiftDown();
	const bool bControl = InKeyEvent.IsControlDown();
	const int32 SelStart = FMath::Min(SelectionAnchor, CaretIndex);
	const int32 SelEnd = FMath::Max(SelectionAnchor, CaretIndex);
	if (Key == EKeys::BackSpace)
	{
		// A read-only field changes nothing but still takes the key, so Backspace does not trigger
		// something in a parent.
		if (!IsTextReadOnly())
		{
			if (SelStart != SelEnd)
			{
				ApplyEdit(EditedText.Left(SelStart) + EditedText.Mid(SelEnd), SelStart);
			}
			else if (CaretIndex > 0)
			{
				// In "foo bar" with the caret at 7, Ctrl+Backspace removes from 4 and leaves "foo
				// "; without Ctrl one character goes.
				const int32 From = bControl ? FindWordBoundary(CaretIndex, -1) : CaretIndex - 1;
				ApplyEdit(EditedText.Left(From) + EditedText.Mid(CaretIndex), From);
			}
		}
		return FReply::Handled();
	}
	if (Key == EKeys::Delete)
	{
		if (!IsTextReadOnly())
		{
			if (SelStart != SelEnd)
			{
				ApplyEdit(EditedText.Left(SelStart) + EditedText.Mid(SelEnd), SelStart);
			}
			else if (CaretIndex < EditedText.Len())
			{
				// Ctrl+Delete takes the following separators along with the word: at 0 in "foo
				// bar" it removes up to 4 and leaves "bar".
				const int32 To = bControl ? FindWordBoundary(CaretIndex, 1) : CaretIndex + 1;
				ApplyEdit(EditedText.Left(CaretIndex) + EditedText.Mid(To), CaretIndex);
			}
		}
		return FReply::Handled();
	}
	if (Key == EKeys::Left || Key == EKeys::Right)
	{
		const int32 Direction = Key == EKeys::Left ? -1 : 1;
		// Without Shift an arrow collapses the selection to its edge and goes no further. With 2
		// to 5 selected, Left gives 2 and Right gives 5, with or without Ctrl.
		if (!bShift && SelStart != SelEnd)
		{
			MoveCaret(Direction < 0 ? SelStart : SelEnd, false);
		}
		else
		{
			MoveCaret(bControl ? FindWordBoundary(CaretIndex, Direction) : CaretIndex + Direction, bShift);
		}
		return FReply::Handled();
	}
	if (Key == EKeys::Home || Key == EKeys::End)
	{
		int32 Target = Key == EKeys::Home ? 0 : EditedText.Len();
		if (bIsMultiLine && !bControl)
		{
			for (const FSlateTextLayout::FLine& Line : CachedLayout.GetLines())
			{
				// Both ends are inclusive and the first match wins, so where one line's End equals
				// the next line's Begin the caret counts as being on the earlier line. If no line
				// matches, the target stays the start or end of the whole text.
				if (CaretIndex >= Line.Begin && CaretIndex <= Line.End)
				{
					Target = Key == EKeys::Home ? Line.Begin : Line.End;
					break;
				}
			}
		}
		MoveCaret(Target, bShift);
		return FReply::Handled();
	}
	if ((Key == EKeys::Up || Key == EKeys::Down) && bIsMultiLine)
	{
		const FSlateTextLayout& Layout = LayoutFor(MyGeometry);
		const float Width = float(MyGeometry.GetLocalSize().X);
		const FVector2D Caret = Layout.GetCaretPosition(CaretIndex, Width);
		const float LineHeight = FMath::Max(1.f, Layout.GetLineHeight());
		// The caret position is the top of its line, so these offsets aim at the middle of the
		// neighbouring line. With a line height of 20 and the caret at 40, Up aims at 30 and Down
		// at 70.
		const FVector2D Target(Caret.X, Caret.Y + (Key == EKeys::Up ? -LineHeight * 0.5 : LineHeight * 1.5));
		if (Target.Y < 0.0 || Target.Y > Layout.GetSize().Y)
		{
			// There is no line in that direction, so the key is left for others, such as focus
			// navigation.
			return FReply::Unhandled();
		}
		MoveCaret(Layout.FindCharacterIndexAt(Target, Width), bShift);
		return FReply::Handled();
	}
	if (Key == EKeys::Enter)
	{
		// With bEnterCommitsWithoutModifier set, Enter commits and Shift+Enter breaks the line.
		// Without it, Enter breaks the line and Ctrl+Enter commits. A one-line field commits in
		// every case.
		if (bIsMultiLine && !(bEnterCommitsWithoutModifier ? !bShift : bControl))
		{
			InsertTextAtCursor(TEXT("\n"));
			return FReply::Handled();
		}
		// Both values are set before the commit, so a focus loss set off by the handler already
		// finds them. The committed text also becomes the one that a later Escape restores.
		bCommittedWithEnter = true;
		OriginalText = EditedText;
		CommitText(ETextCommit::OnEnter);
		if (bClearKeyboardFocusOnCommit.Get())
		{
			return FReply::Handled().ClearUserFocus(EFocusCause::SetDirectly);
		}
		return FReply::Handled();
	}
	if (Key == EKeys::Escape)
	{
		if (bRevertTextOnEscape.Get() && EditedText != OriginalText)
		{
			ApplyEdit(OriginalText, OriginalText.Len());
		}
		// Clearing the focus leads to OnFocusLost, which commits as OnCleared whatever text is
		// left, reverted or not, unless Enter has already committed that same text.
		return FReply::Handled().ClearUserFocus(EFocusCause::Cleared);
	}
	if (bControl)
	{
		if (Key == EKeys::A)
		{
			SelectAllText();
			return FReply::Handled();
		}
		if (Key == EKeys::C || Key == EKeys::X)
		{
			// A password is never copied, but the shortcut is still taken. In a read-only field
			// Ctrl+X works as a plain copy.
			if (SelStart != SelEnd && !IsTextPassword())
			{
				Clipboard() = EditedText.Mid(SelStart, SelEnd - SelStart);
				if (Key == EKeys::X && !IsTextReadOnly())
				{
					ApplyEdit(EditedText.Left(SelStart) + EditedText.Mid(SelEnd), SelStart);
				}
			}
			return FReply::Handled();
		}
		if (Key == EKeys::V)
		{
			// The read-only check and the handling of line breaks are in InsertTextAtCursor.
			InsertTextAtCursor(Clipboard());
			return FReply::Handled();
		}
	}
	// A key that types a character belongs to the field (the character comes as OnKeyChar), so it
	// moves nothing behind the field while the user types.
	const uint32 Typed = InKeyEvent.GetCharacter();
	if (!IsTextReadOnly() && !bControl && Typed >= 32 && Typed != 127)
	{
		return FReply::Handled();
	}
	return FReply::Unhandled();
}

FReply SEditableText::OnKeyUp(const FGeometry& MyGeometry, const FKeyEvent& InKeyEvent)
{
	return SLeafWidget::OnKeyUp(MyGeometry, InKeyEvent);
}

FTextLayoutOptions SEditableText::MakeOptions(float Scale, float Width) const
{
	FTextLayoutOptions Options;
	Options.Font = GetFont();
	Options.Justification = Justification.Get();
	Options.FlowDirection = GSlateFlowDirection;
	// A zero, negative or non-finite scale falls back to 1, so the layout does not receive an
	// unusable size.
	Options.Scale = FMath::IsFinite(Scale) && Scale > 0.f ? Scale : 1.f;
	// Several-line fields are not masked. The mask affects the layout alone; EditedText keeps the
	// real characters, and zero turns masking off.
	Options.MaskCharacter = (!bIsMultiLine && IsTextPassword()) ? PasswordMask : 0;
	if (bIsMultiLine)
	{
		float Wrap = WrapTextAt.Get();
		Wrap = FMath::IsFinite(Wrap) && Wrap > 0.f ? Wrap : 0.f;
		if (AutoWrapText.Get() && FMath::IsFinite(Width) && Width > 0.f)
		{
			// The narrower limit wins: WrapTextAt 300 in a field 200 wide wraps at 200. Without
			// AutoWrapText it would wrap at 300, and with neither setting the wrap width stays 0.
			Wrap = Wrap > 0.f ? FMath::Min(Wrap, Width) : Width;
		}
		Options.WrapWidth = Wrap;
	}
	return Options;
}

// Lays the text out again when the text or the options differ from those of the cached layout. The
// returned reference is to the shared cache, so another call with a different geometry changes
// what an earlier caller still holds.
const FSlateTextLayout& SEditableText::LayoutFor(const FGeometry& Geometry) const
{
	const FTextLayoutOptions Options = MakeOptions(Geometry.Scale, float(Geometry.GetLocalSize().X));
	if (!CachedLayout.IsUpToDate(EditedText, Options))
	{
		CachedLayout.Layout(EditedText, Options);
	}
	return CachedLayout;
}

int32 SEditableText::IndexAt(const FGeometry& MyGeometry, const FVector2D& ScreenPosition) const
{
	const FSlateTextLayout& Layout = LayoutFor(MyGeometry);
	FVector2D Local = MyGeometry.AbsoluteToLocal(ScreenPosition);
	if (!bIsMultiLine)
	{
		// OnPaint draws a one-line text shifted left by ScrollOffset, and this undoes it: with an
		// offset of 50, a click at 10 falls on the text at 60.
		Local.X += ScrollOffset;
	}
	return Layout.FindCharacterIndexAt(Local, float(MyGeometry.GetLocalSize().X));
}

FReply SEditableText::OnMouseButtonDown(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	// Touch events are accepted whatever button they report.
	if (MouseEvent.GetEffectingButton() != EKeys::LeftMouseButton && !MouseEvent.IsTouchEvent())
	{
		return FReply::Unhandled();
	}
	MoveCaret(IndexAt(MyGeometry, MouseEvent.GetScreenSpacePosition()), MouseEvent.IsShiftDown());
	bSelectingWithMouse = true;
	// With the mouse captured, a drag that leaves the field still reaches OnMouseMove and goes on
	// extending the selection.
	FReply Reply = FReply::Handled().CaptureMouse(AsShared());
	// Focus is requested just when this user does not have it yet. Another OnFocusReceived would
	// replace OriginalText in the middle of an edit and could select everything again.
	if (!HasUserFocus(int32(MouseEvent.GetUserIndex())).IsSet())
	{
		Reply.SetUserFocus(AsShared(), EFocusCause::Mouse);
	}
	return Reply;
}

FReply SEditableText::OnMouseButtonUp(const FGeometry&, const FPointerEvent& MouseEvent)
{
	if (bSelectingWithMouse && (MouseEvent.GetEffectingButton() == EKeys::LeftMouseButton || MouseEvent.IsTouchEvent()))
	{
		bSelectingWithMouse = false;
		return FReply::Handled().ReleaseMouseCapture();
	}
	return FReply::Unhandled();
}

FReply SEditableText::OnMouseMove(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	if (bSelectingWithMouse && HasMouseCapture())
	{
		MoveCaret(IndexAt(MyGeometry, MouseEvent.GetScreenSpacePosition()), true);
		return FReply::Handled();
	}
	return FReply::Unhandled();
}

FReply SEditableText::OnMouseButtonDoubleClick(const FGeometry& MyGeometry, const FPointerEvent& MouseEvent)
{
	const int32 Index = IndexAt(MyGeometry, MouseEvent.GetScreenSpacePosition());
	int32 Start = Index;
	int32 End = Index;
	// Grows both ways from the clicked index. In "foo bar", index 5 selects 4 to 7, and index 3,
	// just after the first word, selects 0 to 3. Between two separators the selection stays empty.
	while (Start > 0 && IsWordCharacter(EditedText[Start - 1]))
	{
		--Start;
	}
	while (End < EditedText.Len() && IsWordCharacter(EditedText[End]))
	{
		++End;
	}
	SelectionAnchor = Start;
	CaretIndex = End;
	return FReply::Handled();
}

void SEditableText::OnMouseCaptureLost(const FCaptureLostEvent&)
{
	// Without this, bSelectingWithMouse would stay set after the capture is taken away, with no
	// button release to reset it.
	bSelectingWithMouse = false;
}

FVector2D SEditableText::ComputeDesiredSize(float LayoutScaleMultiplier) const
{
	// The height of wrapped text depends on a width that is not settled yet, so the width of the
	// last paint stands in for it. OnPaint asks for another layout pass when the real width turns
	// out different.
	const float Width = bIsMultiLine && AutoWrapText.Get() ? float(GetPaintSpaceGeometry().GetLocalSize().X) : 0.f;
	// A local layout is used because measuring may take another width and scale, and CachedLayout
	// should stay as painting and hit testing need it.
	FSlateTextLayout Layout;
	const FString& Shown = EditedText.IsEmpty() ? HintText.Get(FText::GetEmpty()).ToString() : EditedText;
	Layout.Layout(Shown.IsEmpty() ? FString() : Shown, MakeOptions(LayoutScaleMultiplier, Width));
	const float MinWidth = MinDesiredWidth.Get();
	// This leaves room for the caret after the last character and matches the margin in OnPaint. A
	// text 98 wide asks for 100, and a caret at 98 then causes no scrolling.
	const double CaretWidth = 2.0;
	return FVector2D(FMath::Max(Layout.GetSize().X + CaretWidth, double(FMath::IsFinite(MinWidth) ? MinWidth : 0.f)), Layout.GetSize().Y);
}

// Draws the selection on LayerId, the text or hint on the next layer and the caret on the one
// above, so that the caret is never covered by the text. ScrollOffset and the cached layout are
// updated here although the method is const.
int32 SEditableText::OnPaint(const FPaintArgs&, const FGeometry& AllottedGeometry, const FSlateRect&, FSlateWindowElementList& OutDrawElements, int32 LayerId,
	const FWidgetStyle& InWidgetStyle, bool bParentEnabled) const
{
	const float Width = float(AllottedGeometry.GetLocalSize().X);
	if (bIsMultiLine && AutoWrapText.Get() && FMath::Abs(Width - float(GetPaintSpaceGeometry().GetLocalSize().X)) > 0.01f)
	{
		// The desired size was measured with the previous width, so a change of more than 0.01
		// calls for a new layout. The tolerance keeps rounding noise from asking for one on every
		// frame.
		GSlateLayoutChanged = true;
	}
	const FSlateTextLayout& Layout = LayoutFor(AllottedGeometry);
	const bool bFocused = bHasFocus;
	// Each path must reach the PopClip at the end, so an early return added below would leave the
	// clip stack unbalanced.
	OutDrawElements.PushClip(FSlateClippingZone(AllottedGeometry));

	// Keep the caret in view in one-line fields.
	if (!bIsMultiLine)
	{
		const float CaretX = float(Layout.GetCaretPosition(CaretIndex, Width).X);
		// With a width of 100 and the caret at 150, the offset becomes 52 and the caret is drawn
		// at 98. If the caret then goes to 30, it lies left of the view and the offset drops to
		// 30.
		if (CaretX - ScrollOffset > Width - 2.f)
		{
			ScrollOffset = CaretX - Width + 2.f;
		}
		if (CaretX - ScrollOffset < 0.f)
		{
			ScrollOffset = FMath::Max(0.f, CaretX);
		}
		// Once the whole text fits, for instance after a deletion, an old offset would hide its
		// beginning for no reason.
		if (Layout.GetSize().X <= Width)
		{
			ScrollOffset = 0.f;
		}
	}
	const FVector2D Shift(bIsMultiLine ? 0.0 : -double(ScrollOffset), 0.0);
	const FLinearColor StyleTint = InWidgetStyle.GetColorAndOpacityTint();
	const ESlateDrawEffect Effect = bParentEnabled ? ESlateDrawEffect::None : ESlateDrawEffect::DisabledEffect;

	// Selection.
	const int32 SelStart = FMath::Min(SelectionAnchor, CaretIndex);
	const int32 SelEnd = FMath::Max(SelectionAnchor, CaretIndex);
	if (bFocused && SelStart != SelEnd)
	{
		for (const FSlateTextLayout::FLine& Line : Layout.GetLines())
		{
			// Cuts the selection down to the part on this line. For a selection of 3 to 12, a line
			// from 0 to 5 gets 3 to 5; a line outside the selection gives A >= B and is skipped.
			const int32 A = FMath::Max(SelStart, Line.Begin);
			const int32 B = FMath::Min(SelEnd, Line.End);
			if (A >= B)
			{
				continue;
			}
			const double X0 = Layout.GetCaretPosition(A, Width).X;
			const double X1 = Layout.GetCaretPosition(B, Width).X;
			FSlateDrawElement::MakeBox(OutDrawElements, uint32(LayerId), AllottedGeometry.ToPaintGeometry(Shift + FVector2D(X0, Line.Top), FVector2D(X1 - X0, Line.Height)),
				&Style.BackgroundImageSelected, Effect, StyleTint * Style.BackgroundImageSelected.GetTint(InWidgetStyle));
		}
	}

	// Text, or the hint while empty.
	const FLinearColor TextColor = (ColorAndOpacity.IsSet() ? ColorAndOpacity.Get() : Style.ColorAndOpacity).GetColor(InWidgetStyle) * StyleTint;
	if (EditedText.IsEmpty())
	{
		const FString Hint = HintText.Get(FText::GetEmpty()).ToString();
		if (!Hint.IsEmpty())
		{
			FSlateTextLayout HintLayout;
			FTextLayoutOptions Options = MakeOptions(AllottedGeometry.Scale, Width);
			// The hint is not secret, so it stays readable in a password field.
			Options.MaskCharacter = 0;
			HintLayout.Layout(Hint, Options);
			TArray<FSlateGlyphQuad> Quads;
			HintLayout.MakeGlyphQuads(Width, Quads);
			FLinearColor HintColor = TextColor;
			HintColor.A *= 0.5f;
			FSlateDrawElement::MakeGlyphs(OutDrawElements, uint32(LayerId + 1), AllottedGeometry.ToPaintGeometry(), MoveTemp(Quads), Effect, HintColor);
		}
	}
	else
	{
		TArray<FSlateGlyphQuad> Quads;
		Layout.MakeGlyphQuads(Width, Quads);
		FSlateDrawElement::MakeGlyphs(OutDrawElements, uint32(LayerId + 1), AllottedGeometry.ToPaintGeometry(Shift, AllottedGeometry.GetLocalSize()), MoveTemp(Quads),
			Effect, TextColor);
	}

	// Caret.
	if (bFocused && !IsTextReadOnly())
	{
		const FVector2D Caret = Layout.GetCaretPosition(CaretIndex, Width);
		const double Height = FMath::Max(1.f, Layout.GetLineHeight());
		FSlateDrawElement::MakeBox(OutDrawElements, uint32(LayerId + 2), AllottedGeometry.ToPaintGeometry(Shift + Caret, FVector2D(1.0, Height)), &Style.CaretImage, Effect,
			TextColor);
	}
	OutDrawElements.PopClip();
	// The caret's layer is returned even when no caret was drawn, so the layer count does not
	// change with the focus.
	return LayerId + 2;
}

SMultiLineEditableText::SMultiLineEditableText()
{
	bIsMultiLine = true;
	bClearKeyboardFocusOnCommit = false;
}

void SMultiLineEditableText::Construct(const FArguments& InArgs)
{
	bIsMultiLine = true;
	// Just the font and the colour come from the text style; the selection and caret brushes keep
	// the defaults set in the base constructor. A null style leaves everything at the defaults.
	if (InArgs._TextStyle)
	{
		Style.Font = InArgs._TextStyle->Font;
		Style.ColorAndOpacity = InArgs._TextStyle->ColorAndOpacity;
	}
	HintText = InArgs._HintText;
	Font = InArgs._Font;
	bIsReadOnly = InArgs._IsReadOnly;
	AutoWrapText = InArgs._AutoWrapText;
	WrapTextAt = InArgs._WrapTextAt;
	Justification = InArgs._Justification;
	bSelectAllTextWhenFocused = InArgs._SelectAllTextWhenFocused;
	bClearKeyboardFocusOnCommit = InArgs._ClearKeyboardFocusOnCommit;
	bRevertTextOnEscape = InArgs._RevertTextOnEscape;
	// Read once, so a later change of a bound attribute has no effect. When it is false, the
	// widget acts as a one-line field: Enter commits, line breaks become spaces and nothing wraps.
	bIsMultiLine = InArgs._AllowMultiLine.Get();
	OnTextChanged = InArgs._OnTextChanged;
	OnTextCommitted = InArgs._OnTextCommitted;
	SetText(InArgs._Text);
}

// ---- boxes ----

SEditableTextBox::SEditableTextBox() : Style(FEditableTextBoxStyle::GetDefault()) {}

void SEditableTextBox::Construct(const FArguments& InArgs)
{
	Style = InArgs._Style ? *InArgs._Style : FEditableTextBoxStyle::GetDefault();
	ForegroundColorOverride = InArgs._ForegroundColor;
	BackgroundColorOverride = InArgs._BackgroundColor;
	SAssignNew(EditableText, SEditableText)
		.Text(InArgs._Text)
		.HintText(InArgs._HintText)
		.Font(InArgs._Font.IsSet() ? InArgs._Font : TAttribute<FSlateFontInfo>(Style.TextStyle.Font))
		.ColorAndOpacity(TAttribute<FSlateColor>::CreateLambda([this]() {
			// This runs each time the colour is read, so a change of style, focus or read-only
			// state shows without rebuilding the text. An explicit foreground colour comes before
			// all of these.
			const TAttribute<FSlateColor>& Override = ForegroundColorOverride;
			if (Override.IsSet())
			{
				return Override.Get();
			}
			if (EditableText && EditableText->IsTextReadOnly())
			{
				return Style.ReadOnlyForegroundColor;
			}
			return HasKeyboardFocusInside() ? Style.FocusedForegroundColor : Style.ForegroundColor;
		}))
		.IsReadOnly(InArgs._IsReadOnly)
		.IsPassword(InArgs._IsPassword)
		.SelectAllTextWhenFocused(InArgs._SelectAllTextWhenFocused)
		.RevertTextOnEscape(InArgs._RevertTextOnEscape)
		.ClearKeyboardFocusOnCommit(InArgs._ClearKeyboardFocusOnCommit)
		.Justification(InArgs._Justification)
		.MinDesiredWidth(InArgs._MinDesiredWidth)
		.SelectAllTextOnCommit(InArgs._SelectAllTextOnCommit)
		.VirtualKeyboardType(InArgs._VirtualKeyboardType)
		.VirtualKeyboardTrigger(InArgs._VirtualKeyboardTrigger)
		.OnIsTypedCharValid(InArgs._OnIsTypedCharValid)
		.OnTextChanged(InArgs._OnTextChanged)
		.OnTextCommitted(InArgs._OnTextCommitted);
	// The inner text must exist by now, because it becomes the border's content.
	SBorder::Construct(SBorder::FArguments()
						   .BorderImage(TAttribute<const FSlateBrush*>::CreateSP(this, &SEditableTextBox::GetBackgroundBrush))
						   .BorderBackgroundColor(TAttribute<FSlateColor>::CreateLambda([this]() {
							   return BackgroundColorOverride.IsSet() ? BackgroundColorOverride.Get() : Style.BackgroundColor;
						   }))
						   .Padding(InArgs._Padding.IsSet() ? InArgs._Padding : TAttribute<FMargin>(Style.Padding))
						   .VAlign(VAlign_Center)[EditableText.ToSharedRef()]);
}

void SEditableTextBox::SetStyle(const FEditableTextBoxStyle* InStyle)
{
	Style = InStyle ? *InStyle : FEditableTextBoxStyle::GetDefault();
	// The border holds the padding as a value of its own, so it has to be handed over again,
	// replacing even one given at construction. Brushes and colours are read from Style when
	// needed.
	SetPadding(Style.Padding);
}

bool SEditableTextBox::HasKeyboardFocusInside() const
{
	return EditableText && EditableText->HasAnyUserFocus().IsSet();
}

// Read-only comes before focus, and focus before hover. The pointer leads into this widget's own
// Style, which SetStyle overwrites in place, so the address stays valid as long as the box does.
const FSlateBrush* SEditableTextBox::GetBackgroundBrush() const
{
	if (EditableText && EditableText->IsTextReadOnly())
	{
		return &Style.BackgroundImageReadOnly;
	}
	if (HasKeyboardFocusInside())
	{
		return &Style.BackgroundImageFocused;
	}
	return IsHovered() ? &Style.BackgroundImageHovered : &Style.BackgroundImageNormal;
}

FReply SEditableTextBox::OnFocusReceived(const FGeometry&, const FFocusEvent& InFocusEvent)
{
	// The box passes the focus on to the text inside, keeping the cause so that SEditableText can
	// still tell a click from keyboard navigation. ToSharedRef needs a valid pointer, so Construct
	// must have run.
	return FReply::Handled().SetUserFocus(EditableText.ToSharedRef(), InFocusEvent.GetCause());
}

SMultiLineEditableTextBox::SMultiLineEditableTextBox() : Style(FEditableTextBoxStyle::GetDefault()) {}

void SMultiLineEditableTextBox::Construct(const FArguments& InArgs)
{
	Style = InArgs._Style ? *InArgs._Style : FEditableTextBoxStyle::GetDefault();
	SAssignNew(EditableText, SMultiLineEditableText)
		.Text(InArgs._Text)
		.HintText(InArgs._HintText)
		.TextStyle(&Style.TextStyle)
		.Font(InArgs._Font.IsSet() ? InArgs._Font : TAttribute<FSlateFontInfo>(Style.TextStyle.Font))
		.IsReadOnly(InArgs._IsReadOnly)
		.AutoWrapText(InArgs._AutoWrapText)
		.WrapTextAt(InArgs._WrapTextAt)
		.Justification(InArgs._Justification)
		.AllowMultiLine(InArgs._AllowMultiLine)
		.OnTextChanged(InArgs._OnTextChanged)
		.OnTextCommitted(InArgs._OnTextCommitted);
	// Without an explicit colour the text follows the box's style as it is now, so a style set after
	// construction recolours it (read-only, focused or at rest, as the one-line box does).
	EditableText->SetColorAndOpacity(InArgs._ForegroundColor.IsSet() ? InArgs._ForegroundColor : TAttribute<FSlateColor>::CreateLambda([this]() {
		if (EditableText && EditableText->IsTextReadOnly())
		{
			return Style.ReadOnlyForegroundColor;
		}
		return EditableText && EditableText->HasAnyUserFocus().IsSet() ? Style.FocusedForegroundColor : Style.ForegroundColor;
	}));
	// Unlike the one-line box, this one sets no vertical centring for its content.
	SBorder::Construct(SBorder::FArguments()
						   .BorderImage(TAttribute<const FSlateBrush*>::CreateSP(this, &SMultiLineEditableTextBox::GetBackgroundBrush))
						   .BorderBackgroundColor(InArgs._BackgroundColor.IsSet() ? InArgs._BackgroundColor : TAttribute<FSlateColor>(Style.BackgroundColor))
						   .Padding(InArgs._Padding.IsSet() ? InArgs._Padding : TAttribute<FMargin>(Style.Padding))[EditableText.ToSharedRef()]);
}

void SMultiLineEditableTextBox::SetStyle(const FEditableTextBoxStyle* InStyle)
{
	Style = InStyle ? *InStyle : FEditableTextBoxStyle::GetDefault();
	// Brushes are looked up in Style at each query, but the padding was copied into the border and
	// must be set again.
	SetPadding(Style.Padding);
}

const FSlateBrush* SMultiLineEditableTextBox::GetBackgroundBrush() const
{
	if (EditableText && EditableText->IsTextReadOnly())
	{
		return &Style.BackgroundImageReadOnly;
	}
	// Focus held by any user counts, so with several users the box looks focused as long as one of
	// them is in it.
	if (EditableText && EditableText->HasAnyUserFocus().IsSet())
	{
		return &Style.BackgroundImageFocused;
	}
	return IsHovered() ? &Style.BackgroundImageHovered : &Style.BackgroundImageNormal;
}

FReply SMultiLineEditableTextBox::OnFocusReceived(const FGeometry&, const FFocusEvent& InFocusEvent)
{
	// Focus given to the frame goes to the inner text, which is the widget that handles the keys.
	return FReply::Handled().SetUserFocus(EditableText.ToSharedRef(), InFocusEvent.GetCause());
}
