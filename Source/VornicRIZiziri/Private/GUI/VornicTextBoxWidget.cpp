/*
 * Wraps one text field of three possible kinds behind a single set of events and a single get/set
 * pair. Initialize finds the field by name and styles it, and NativeConstruct then routes its
 * commit and change events to this widget, which broadcasts them onward. The kinds share only
 * UWidget as a useful base, so each access tries the casts in turn.
 */
#include "GUI/VornicTextBoxWidget.h"

#include "Components/Border.h"
#include "Components/EditableText.h"
#include "Components/EditableTextBox.h"
#include "Components/MultiLineEditableText.h"
#include "Engine/World.h"
#include "Styling/SlateColor.h"
#include "System/VornicRIZiziriGlobals.h"

bool UVornicTextBoxWidget::Initialize()
{
	Super::Initialize();
	UWidget* Field = GetWidgetFromName(TEXT("TextBox_0"));
	// Any other widget under this name is not stored, so GetText then returns empty text and
	// SetText does nothing.
	if (Cast<UEditableText>(Field) || Cast<UMultiLineEditableText>(Field) || Cast<UEditableTextBox>(Field))
	{
		TextBox = Field;
	}
	ApplyStyle();
	return true;
}

void UVornicTextBoxWidget::ApplyStyle()
{
	// A boxed field takes the palette: its background tints per state and the main colour for text.
	if (UEditableTextBox* Box = Cast<UEditableTextBox>(GetWidgetFromName(TEXT("TextBox_0"))))
	{
		// Works on a copy of the current style, so brushes, fonts and padding set in the designer
		// survive.
		FEditableTextBoxStyle Style = Box->WidgetStyle;
		Style.BackgroundImageNormal.TintColor = FSlateColor(BACKGROUND_MAIN_COLOR);
		// The factor scales every channel, alpha included: 0.4 becomes 0.6 hovered, 0.32 focused
		// and 0.2 read-only.
		Style.BackgroundImageHovered.TintColor = FSlateColor(BACKGROUND_MAIN_COLOR * 1.5f);
		Style.BackgroundImageFocused.TintColor = FSlateColor(BACKGROUND_MAIN_COLOR * 0.8f);
		Style.BackgroundImageReadOnly.TintColor = FSlateColor(BACKGROUND_MAIN_COLOR * 0.5f);
		Style.ForegroundColor = FSlateColor(MAIN_COLOR);
		Box->SetWidgetStyle(Style);
	}
	if (UMultiLineEditableText* Lines = Cast<UMultiLineEditableText>(GetWidgetFromName(TEXT("TextBox_0"))))
	{
		FTextBlockStyle Style = Lines->WidgetStyle;
		Style.ColorAndOpacity = FSlateColor(BACKGROUND_MAIN_COLOR);
		Style.SelectedBackgroundColor = FSlateColor(PANELS_TITLE_BG_COLOR);
		Lines->SetWidgetStyle(Style);
	}
	// A bare one-line field keeps its designed look.
	if (UBorder* Frame = Cast<UBorder>(GetWidgetFromName(TEXT("Border_187"))))
	{
		Frame->SetBrushColor(SECONDARY_COLOR);
	}
}

void UVornicTextBoxWidget::NativeConstruct()
{
	if (UEditableText* Line = Cast<UEditableText>(TextBox))
	{
		// Construction can run again when the widget is re-added, and the unique form keeps one
		// event from being delivered twice.
		Line->OnTextCommitted.AddUniqueDynamic(this, &UVornicTextBoxWidget::TextCommited);
		Line->OnTextChanged.AddUniqueDynamic(this, &UVornicTextBoxWidget::OnTextFieldContentChanged);
	}
	else if (UMultiLineEditableText* Lines = Cast<UMultiLineEditableText>(TextBox))
	{
		Lines->OnTextCommitted.AddUniqueDynamic(this, &UVornicTextBoxWidget::TextCommited);
		Lines->OnTextChanged.AddUniqueDynamic(this, &UVornicTextBoxWidget::OnTextFieldContentChanged);
	}
	else if (UEditableTextBox* Box = Cast<UEditableTextBox>(TextBox))
	{
		Box->OnTextCommitted.AddUniqueDynamic(this, &UVornicTextBoxWidget::TextCommited);
		Box->OnTextChanged.AddUniqueDynamic(this, &UVornicTextBoxWidget::OnTextFieldContentChanged);
		Box->ClearKeyboardFocusOnCommit = true;
		// Pushes the changed property into the live Slate widget, which does not watch it.
		Box->SynchronizeProperties();
	}
	// Called last so that the Blueprint construct event already finds the field bound.
	Super::NativeConstruct();
}

void UVornicTextBoxWidget::NativeDestruct()
{
	Super::NativeDestruct();
}

void UVornicTextBoxWidget::TextCommited(const FText& Text, ETextCommit::Type CommitType)
{
	(void)Text;
	// Commits caused by losing focus or clearing the field are dropped here. The event carries no
	// text, so listeners fetch it with GetText.
	if (CommitType == ETextCommit::OnEnter)
	{
		OnTextCommittedEvent.Broadcast();
	}
}

void UVornicTextBoxWidget::OnTextFieldContentChanged(const FText& Text)
{
	OnTextChangedEvent.Broadcast(Text);
}

void UVornicTextBoxWidget::HandleOnFocus()
{
	OnFocusEvent.Broadcast();
}

void UVornicTextBoxWidget::HandleOnFocusLost()
{
	if (!GetWorld())
	{
		return;
	}
	OnFocusLostEvent.Broadcast();
	// The text is read after the focus-lost listeners have run, so a change they make is included.
	OnWritingDoneEvent.Broadcast(GetText());
}

FText UVornicTextBoxWidget::GetText() const
{
	if (const UEditableText* Line = Cast<UEditableText>(TextBox))
	{
		return Line->GetText();
	}
	if (const UMultiLineEditableText* Lines = Cast<UMultiLineEditableText>(TextBox))
	{
		return Lines->GetText();
	}
	if (const UEditableTextBox* Box = Cast<UEditableTextBox>(TextBox))
	{
		return Box->GetText();
	}
	return FText::GetEmpty();
}

void UVornicTextBoxWidget::SetText(FText Text)
{
	if (UEditableText* Line = Cast<UEditableText>(TextBox))
	{
		Line->SetText(Text);
	}
	else if (UMultiLineEditableText* Lines = Cast<UMultiLineEditableText>(TextBox))
	{
		Lines->SetText(Text);
	}
	else if (UEditableTextBox* Box = Cast<UEditableTextBox>(TextBox))
	{
		Box->SetText(Text);
	}
}
