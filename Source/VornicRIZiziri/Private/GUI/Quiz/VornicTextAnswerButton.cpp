/*
 * Shows one text answer of a quiz as a button with a label and passes clicks on through
 * AnswerClickedEvent. SetData fills in the texts and hooks up the click. ApplyStyle stores the
 * colours that SetChecked later swaps, so it has to come first for the quiz style to show. The
 * button does not remember whether it is selected: its callers decide what SetChecked,
 * ShowAsCorrectAnswer and ShowMark paint.
 */
#include "GUI/Quiz/VornicTextAnswerButton.h"

#include "Blueprint/WidgetTree.h"
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/HorizontalBoxSlot.h"
#include "Components/Image.h"
#include "Components/TextBlock.h"
#include "DEZ/Quiz/VornicQuestionList.h"
#include "Engine/Font.h"
#include "Engine/World.h"
#include "Managers/VornicLanguageManager.h"
#include "System/VornicRIZiziriGlobals.h"
#include "System/VornicViewerGameState.h"

namespace VornicAnswerButtonLooks
{
	const FLinearColor CorrectSelected(0.05f, 0.45f, 0.12f, 1.0f);
	const FLinearColor CorrectNotSelected(0.02f, 0.16f, 0.045f, 1.0f);
	const FLinearColor Wrong(0.55f, 0.06f, 0.06f, 1.0f);

	void ApplyFont(UTextBlock* Text, UFont* Font)
	{
		if (Text)
		{
			// The typeface changes but the size set on the text block stays. A null font is passed
			// on with no typeface name.
			Text->SetFont(FSlateFontInfo(Font, Text->GetFont().Size, Font ? Font->LegacyFontName : NAME_None));
		}
	}
}

void UVornicTextAnswerButton::TintButton(UButton* Button, const FLinearColor& Color)
{
	if (!Button)
	{
		return;
	}
	FButtonStyle Style = Button->WidgetStyle;
	Style.Normal.TintColor = FSlateColor(Color);
	// The factor scales alpha along with the colour, so an opaque colour is half transparent when
	// disabled.
	Style.Hovered.TintColor = FSlateColor(Color * 1.5f);
	Style.Pressed.TintColor = FSlateColor(Color * 0.8f);
	Style.Disabled.TintColor = FSlateColor(Color * 0.5f);
	Button->SetStyle(Style);
}

void UVornicTextAnswerButton::SetData(UVornicTextAnswer* Answer, TWeakObjectPtr<UVornicQuizWidget> QuizWidget)
{
	(void)QuizWidget;
	Data = Answer;
	if (!IsValid(Answer))
	{
		Data = nullptr;
		return;
	}
	if (AnswerText)
	{
		const UWorld* World = GetWorld();
		const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		const UVornicLanguageManager* Language = State ? State->LanguageManagerInstance : nullptr;
		// Without a valid language manager the text is shown untranslated.
		AnswerText->SetText(FText::FromString(IsValid(Language) ? Language->Translate(Answer->Text) : Answer->Text));
	}
	if (LabelText)
	{
		LabelText->SetText(FText::FromString(Answer->label));
	}
	if (AnswerButton)
	{
		AnswerButton->OnClicked.AddUniqueDynamic(this, &UVornicTextAnswerButton::OnAnswerButtonClicked);
	}
	ForceLayoutPrepass();
}

void UVornicTextAnswerButton::ApplyStyle(const TSharedPtr<FQuizStyle>& Style)
{
	const FQuizStyle Looks = Style ? *Style : FQuizStyle();
	NormalColor = Looks.BackgroundColor;
	TextColor = Looks.PrimaryColor;
	// A selected answer writes its text in the background colour, the reverse of the normal look.
	// SelectedColor itself is not taken from the style here.
	SelectedTextColor = Looks.BackgroundColor;
	if (BackgroundBorder)
	{
		BackgroundBorder->SetBrushColor(Looks.PrimaryColor);
	}
	if (LabelBorder)
	{
		LabelBorder->SetColorAndOpacity(Looks.SecondaryColor);
	}
	if (AnswerText)
	{
		AnswerText->SetColorAndOpacity(FSlateColor(Looks.PrimaryColor));
	}
	if (LabelText)
	{
		LabelText->SetColorAndOpacity(FSlateColor(Looks.SecondaryColor));
	}
	TintButton(AnswerButton, NormalColor);
}

void UVornicTextAnswerButton::SetChecked(bool bChecked)
{
	TintButton(AnswerButton, bChecked ? SelectedColor : NormalColor);
	if (AnswerText)
	{
		AnswerText->SetColorAndOpacity(FSlateColor(bChecked ? SelectedTextColor : TextColor));
	}
}

void UVornicTextAnswerButton::ShowAsCorrectAnswer(bool bCorrect, bool bSelected)
{
	using namespace VornicAnswerButtonLooks;
	// A wrong answer is red whether selected or not. A correct one is bright green if selected and
	// dark green if missed.
	const FLinearColor Color = !bCorrect ? Wrong : (bSelected ? CorrectSelected : CorrectNotSelected);
	if (AnswerButton)
	{
		FButtonStyle Style = AnswerButton->WidgetStyle;
		Style.Normal.TintColor = FSlateColor(Color);
		Style.Hovered.TintColor = FSlateColor(Color);
		Style.Pressed.TintColor = FSlateColor(Color);
		Style.Disabled.TintColor = FSlateColor(Color);
		AnswerButton->SetStyle(Style);
	}
	if (AnswerText)
	{
		AnswerText->SetColorAndOpacity(FSlateColor(FLinearColor(1.f, 1.f, 1.f, 1.f)));
	}
}

void UVornicTextAnswerButton::ShowMark(double Mark)
{
	// The text block is made on the first call and reused afterwards, so later marks just change
	// its text.
	if (!MarkText && WidgetTree)
	{
		MarkText = WidgetTree->ConstructWidget<UTextBlock>(UTextBlock::StaticClass(), TEXT("MarkText"));
		if (MarkText)
		{
			FSlateFontInfo Font = AnswerText ? AnswerText->GetFont() : MarkText->GetFont();
			// Half the answer's size but at least 14: 40 gives 20, while 24 gives 14 and not 12.
			Font.Size = FMath::Max(Font.Size * 0.5f, 14.0f);
			MarkText->SetFont(Font);
			if (HorizontalContainer)
			{
				const int32 At = AnswerText ? HorizontalContainer->GetChildIndex(AnswerText) : INDEX_NONE;
				// Before the answer text.
				if (UHorizontalBoxSlot* Slot = Cast<UHorizontalBoxSlot>(HorizontalContainer->InsertChildAt(At == INDEX_NONE ? 0 : At, MarkText)))
				{
					Slot->SetVerticalAlignment(VAlign_Center);
					Slot->SetPadding(FMargin(0.f, 0.f, 8.f, 0.f));
				}
			}
		}
	}
	if (!MarkText)
	{
		return;
	}
	MarkText->SetColorAndOpacity(FSlateColor(WARNING_COLOR));
	// Mark is already a percentage and is rounded to a whole number: 33.3 shows as "33%".
	MarkText->SetText(FText::FromString(FString::Printf(TEXT("%.0f%%"), Mark)));
	// The mark does not take the pointer, so a click on it still reaches what lies beneath.
	MarkText->SetVisibility(ESlateVisibility::HitTestInvisible);
}

void UVornicTextAnswerButton::SetFont(UFont* Font)
{
	VornicAnswerButtonLooks::ApplyFont(AnswerText, Font);
	VornicAnswerButtonLooks::ApplyFont(LabelText, Font);
	// Before the first ShowMark there is no mark text and ApplyFont skips it. The mark then copies
	// the font of the answer text, so a font set earlier still reaches it.
	VornicAnswerButtonLooks::ApplyFont(MarkText, Font);
}

void UVornicTextAnswerButton::OnAnswerButtonClicked()
{
	AnswerClickedEvent.Broadcast(this);
}
