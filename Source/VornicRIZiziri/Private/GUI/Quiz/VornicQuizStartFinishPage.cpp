/*
 * Serves as both the first and the last page of a quiz, by showing and collapsing groups of its
 * widgets. SetData must hand over the parent quiz widget, because the Start, Submit and Back
 * buttons pass control to it. Submit also opens a clip: MediaOpened brings the clip area up, and
 * EndReached closes the player and hides the panel together with its owner node. The parent in
 * turn calls Show to choose the layout and ShowFinalMark to write the result.
 */
#include "GUI/Quiz/VornicQuizStartFinishPage.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/ScaleBox.h"
#include "Components/TextBlock.h"
#include "DEZ/Quiz/VornicQuestionList.h"
#include "UObject/UObjectGlobals.h"
#include "DEZ/VornicxAPI.h"
#include "Engine/Font.h"
#include "Engine/Texture2D.h"
#include "GUI/Quiz/VornicQuizGUIActor.h"
#include "GUI/Quiz/VornicQuizWidget.h"
#include "GUI/Quiz/VornicTextAnswerButton.h"
#include "MediaPlayer.h"
#include "MediaSource.h"
#include "MediaTexture.h"
#include "Misc/Timespan.h"
#include "SceneNodes/VornicTransformNode.h"

namespace VornicQuizPage
{
	const TCHAR* const PlayerPath = TEXT("MediaPlayer'/Game/VornicGUI/Quiz/Animations/SubmitPlayer.SubmitPlayer'");
	const TCHAR* const SuccessPath = TEXT("FileMediaSource'/Game/VornicGUI/Quiz/Animations/SubmitSuccessSource.SubmitSuccessSource'");
	const TCHAR* const FailedPath = TEXT("FileMediaSource'/Game/VornicGUI/Quiz/Animations/SubmitFailedSource.SubmitFailedSource'");

	// Accepts null, so callers can pass widgets that a layout does not contain.
	void SetShown(UWidget* Widget, ESlateVisibility Visibility)
	{
		if (Widget)
		{
			Widget->SetVisibility(Visibility);
		}
	}

	void ColorText(UTextBlock* Text, const FLinearColor& Color)
	{
		if (Text)
		{
			Text->SetColorAndOpacity(FSlateColor(Color));
		}
	}

	void ColorBorder(UBorder* Border, const FLinearColor& Color)
	{
		if (Border)
		{
			Border->SetBrushColor(Color);
		}
	}

	void ApplyFont(UTextBlock* Text, UFont* Font)
	{
		if (Text)
		{
			// Keeps the text's present size and changes only the font and typeface name; a null
			// font gives no typeface name.
			Text->SetFont(FSlateFontInfo(Font, Text->GetFont().Size, Font ? Font->LegacyFontName : NAME_None));
		}
	}

	// An image shows the texture at its size; without one, its parent is collapsed.
	void ShowTexture(UImage* Image, UTexture2D* Texture)
	{
		if (!Image)
		{
			return;
		}
		if (Texture)
		{
			// The texture is set without matching its size, then the brush is copied, resized and
			// set again. The copy has to come after this call, or it would put the old picture
			// back.
			Image->SetBrushFromTexture(Texture, false);
			FSlateBrush Brush = Image->GetBrush();
			Brush.SetImageSize(FVector2D(Texture->GetSizeX(), Texture->GetSizeY()));
			Image->SetBrush(Brush);
		}
		else if (UWidget* Parent = Image->GetParent())
		{
			// Collapsing the parent removes the frame around the picture from the layout as well.
			Parent->SetVisibility(ESlateVisibility::Collapsed);
		}
	}
}

UVornicQuizStartFinishPage::UVornicQuizStartFinishPage()
{
	// Each of the three may be null when its asset is absent; the code that uses them tests for
	// that.
	SubmitPlayer = LoadObject<UMediaPlayer>(nullptr, VornicQuizPage::PlayerPath, nullptr, LOAD_NoWarn);
	SubmitSuccessSource = LoadObject<UFileMediaSource>(nullptr, VornicQuizPage::SuccessPath, nullptr, LOAD_NoWarn);
	SubmitFailedSource = LoadObject<UFileMediaSource>(nullptr, VornicQuizPage::FailedPath, nullptr, LOAD_NoWarn);
}

bool UVornicQuizStartFinishPage::Initialize()
{
	const bool bInitialized = Super::Initialize();
	// The base call returns true only for the first successful initialization, so the handlers are
	// bound and the media texture is made once.
	if (bInitialized)
	{
		if (StartBtn)
		{
			StartBtn->OnClicked.AddUniqueDynamic(this, &UVornicQuizStartFinishPage::OnStartClicked);
		}
		if (SubmitBtn)
		{
			SubmitBtn->OnClicked.AddUniqueDynamic(this, &UVornicQuizStartFinishPage::OnSubmitClicked);
		}
		if (BackButton)
		{
			BackButton->OnClicked.AddUniqueDynamic(this, &UVornicQuizStartFinishPage::OnBackClicked);
		}
		// The clip area shows the submit player's picture.
		if (IsValid(SubmitPlayer) && SubmitQuizAnimation)
		{
			UMediaTexture* Clip = NewObject<UMediaTexture>(this);
			// With no clip playing the area clears to transparent instead of holding the last
			// frame.
			Clip->AutoClear = true;
			Clip->ClearColor = FLinearColor::Transparent;
			Clip->SetMediaPlayer(SubmitPlayer);
			SubmitQuizAnimation->SetBrushResourceObject(Clip);
		}
	}
	return bInitialized;
}

// Call this before the buttons can be used, since they do nothing without ParentWidget. FinishQuiz
// passes no texture when a quiz ends on a question page, which takes the picture off the final
// page.
void UVornicQuizStartFinishPage::SetData(const FString& Title, UVornicQuizWidget* Parent, UTexture2D* Texture)
{
	if (QuizTitle)
	{
		QuizTitle->SetText(FText::FromString(Title));
	}
	VornicQuizPage::ShowTexture(QuizImage, Texture);
	ParentWidget = Parent;
}

// bAsStart shows only Start, and bShowBack shows Submit with Back. With neither, only the clip
// area stays, for a quiz that ended without the submit page. bAsStart wins over bShowBack.
void UVornicQuizStartFinishPage::Show(bool bAsStart, bool bShowBack, bool bEndQuiz)
{
	using namespace VornicQuizPage;
	if (bEndQuiz)
	{
		SetShown(SubmitParent, ESlateVisibility::Collapsed);
		SetShown(BackParent, ESlateVisibility::Collapsed);
		SetShown(StartParent, ESlateVisibility::Collapsed);
		SetShown(AnimationParent, ESlateVisibility::Visible);
		// Does what a press on Submit does. The parent's FinishQuiz may call Show again from
		// inside this call, but with bEndQuiz false, so it does not recurse further. Afterwards
		// the code runs on: Show(false, false, true) ends in the last branch with only the clip
		// area visible.
		OnSubmitClicked();
	}
	if (bAsStart)
	{
		SetShown(SubmitParent, ESlateVisibility::Collapsed);
		SetShown(BackParent, ESlateVisibility::Collapsed);
		SetShown(StartParent, ESlateVisibility::Visible);
		SetShown(AnimationParent, ESlateVisibility::Collapsed);
		return;
	}
	SetShown(SubmitParent, ESlateVisibility::Visible);
	SetShown(AnimationParent, ESlateVisibility::Collapsed);
	if (bShowBack)
	{
		SetShown(BackParent, ESlateVisibility::Visible);
		SetShown(StartParent, ESlateVisibility::Collapsed);
	}
	else
	{
		// Undoes the Submit group shown above, leaving the clip area alone.
		SetShown(AnimationParent, ESlateVisibility::Visible);
		SetShown(StartParent, ESlateVisibility::Collapsed);
		SetShown(SubmitParent, ESlateVisibility::Collapsed);
		SetShown(BackParent, ESlateVisibility::Collapsed);
	}
}

void UVornicQuizStartFinishPage::ShowFinalMark(double Mark)
{
	const FText Label = NSLOCTEXT("VornicQuiz", "QuizYourMark", "Your Mark");
	// A mark of 66.6667 reads "Your Mark: 66.67%".
	const FString Text = FString::Printf(TEXT("%s: %.2f%%"), *Label.ToString(), Mark);
	if (QuizMark)
	{
		QuizMark->SetText(FText::FromString(Text));
		// Visible, but pointer input passes through the text.
		QuizMark->SetVisibility(ESlateVisibility::HitTestInvisible);
	}
	else if (QuizTitle)
	{
		// The mark is added to the title as it stands, so SetData has to run before this; a later
		// SetData would overwrite it.
		QuizTitle->SetText(FText::FromString(QuizTitle->GetText().ToString() + TEXT("\n") + Text));
	}
}

void UVornicQuizStartFinishPage::ApplyStyle(const TSharedPtr<FQuizStyle>& Style)
{
	using namespace VornicQuizPage;
	// A quiz without a style gets the default values of FQuizStyle.
	const FQuizStyle Looks = Style ? *Style : FQuizStyle();
	for (UTextBlock* Text : {QuizTitle, StartBtnText, SubmitBtnText, BackBtnText})
	{
		ColorText(Text, Looks.SecondaryColor);
	}
	ColorText(QuizMark, Looks.PrimaryColor);
	for (UBorder* Border : {MiddleBorder, StrokeBorderLeft, StrokeBorderRight, StrokeBorderBot, StrokeBorderTop, BackBorder})
	{
		ColorBorder(Border, Looks.BorderColor);
	}
	if (SubmitQuizAnimation)
	{
		SubmitQuizAnimation->SetColorAndOpacity(Looks.PrimaryColor);
	}
	UVornicTextAnswerButton::TintButton(StartBtn, Looks.PrimaryColor);
	UVornicTextAnswerButton::TintButton(SubmitBtn, Looks.PrimaryColor);
	UVornicTextAnswerButton::TintButton(BackButton, Looks.BackgroundColor);
	const FLinearColor Background = Looks.BackgroundColor;
	// The opacity comes from BackgroundAlpha; the alpha inside BackgroundColor is not used.
	ColorBorder(BGBorder, FLinearColor(Background.R, Background.G, Background.B, float(Looks.BackgroundAlpha)));
}

// Only the title and the mark change font; the button texts keep theirs.
void UVornicQuizStartFinishPage::SetFont(UFont* Font)
{
	VornicQuizPage::ApplyFont(QuizTitle, Font);
	VornicQuizPage::ApplyFont(QuizMark, Font);
}

void UVornicQuizStartFinishPage::OnStartClicked()
{
	// FinishQuiz takes a hidden start page as the sign that the quiz ended on a question page.
	SetVisibility(ESlateVisibility::Hidden);
	if (IsValid(ParentWidget))
	{
		ParentWidget->StartQuiz();
	}
}

// Starts the clip and finishes the quiz at once, without waiting for the clip. Hiding the panel is
// left to EndReached. Show also calls this when the time runs out.
void UVornicQuizStartFinishPage::OnSubmitClicked()
{
	if (IsValid(SubmitPlayer))
	{
		// Both handlers are bound before OpenSource, so that neither event can be missed, and
		// uniquely, because this method can run more than once.
		SubmitPlayer->OnMediaOpened.AddUniqueDynamic(this, &UVornicQuizStartFinishPage::MediaOpened);
		SubmitPlayer->OnEndReached.AddUniqueDynamic(this, &UVornicQuizStartFinishPage::EndReached);
		// The success clip needs the learning record client.
		UFileMediaSource* Source = FVornicxAPI::Get().IsInitialized() ? SubmitSuccessSource : SubmitFailedSource;
		// The source was chosen before FinishQuiz runs below, so it reflects the state of the
		// client and not the outcome of that call.
		if (Source)
		{
			SubmitPlayer->OpenSource(Source);
		}
	}
	if (IsValid(ParentWidget))
	{
		ParentWidget->FinishQuiz();
	}
}

void UVornicQuizStartFinishPage::OnBackClicked()
{
	if (IsValid(ParentWidget))
	{
		ParentWidget->ReturnToQuiz();
	}
}

void UVornicQuizStartFinishPage::MediaOpened(FString Url)
{
	(void)Url;
	using namespace VornicQuizPage;
	SetShown(SubmitParent, ESlateVisibility::Collapsed);
	SetShown(AnimationParent, ESlateVisibility::Visible);
	SetShown(StartParent, ESlateVisibility::Collapsed);
	// Hidden, unlike the collapsed groups, keeps the space of the Back group in the layout.
	SetShown(BackParent, ESlateVisibility::Hidden);
	// The clip is shown at its own size.
	const FIntPoint ClipSize = IsValid(SubmitPlayer) ? SubmitPlayer->GetVideoTrackDimensions() : FIntPoint(0, 0);
	// A clip without a video size leaves the brush as it was; a 640 by 360 clip makes the image
	// 640 by 360.
	if (SubmitQuizAnimation && ClipSize.X > 0 && ClipSize.Y > 0)
	{
		FSlateBrush Brush = SubmitQuizAnimation->GetBrush();
		Brush.SetImageSize(FVector2D(ClipSize.X, ClipSize.Y));
		SubmitQuizAnimation->SetBrush(Brush);
	}
}

void UVornicQuizStartFinishPage::EndReached()
{
	if (IsValid(SubmitPlayer))
	{
		// Rewinds before closing the player, which is a loaded asset and not owned by this page.
		SubmitPlayer->Seek(FTimespan::Zero());
		SubmitPlayer->Close();
	}
	AVornicQuizGUIActor* Panel = IsValid(ParentWidget) ? ParentWidget->QuizOwner : nullptr;
	if (!IsValid(Panel))
	{
		return;
	}
	// Goes through ShowQuiz so that bQuizShown is cleared too, and the next ToggleView shows the
	// panel instead of hiding it again.
	Panel->ShowQuiz(false);
	if (IsValid(Panel->OwnerNode))
	{
		Panel->OwnerNode->SetVisibility(false, true);
	}
}
