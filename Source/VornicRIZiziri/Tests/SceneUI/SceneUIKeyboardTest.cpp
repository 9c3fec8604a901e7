// The on-screen keyboard: Shift, Caps Lock and the symbol layer over the layouts' rows, the layout
// change rules, the key size per layout, the cursor keys' repeat, the preview's height and caret,
// and the fonts of the language names.
#include "../Play/PlayTestWorld.h"

#include "Components/Image.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Engine/Font.h"
#include "Fonts/FontMeasure.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/VornicKeyboardLayouts.h"
#include "GUI/SceneUI/VornicSceneUIKeyboard.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "Rendering/SlateRenderer.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

using namespace VornicPlayTests;

namespace
{
	// The fixture builds one keyboard widget in a play world and leaves it off screen; the tests
	// call its press methods, set its caret fields directly and read back its rows, child widgets
	// and state. What the keyboard reports arrives through its two delegates and piles up in Typed
	// and Actions, which start empty for each test because gtest makes a new fixture object every
	// time. Blinking and key repeat run on the world's timer manager, so time moves only as far as
	// a test ticks it.
	class SceneUIKeyboardTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The application measures text: the preview's lines and caret follow its font.
			if (!FSlateApplication::IsInitialized())
			{
				FSlateApplication::Create();
				// Remembered so that TearDown shuts down only an application made here; one that
				// already existed is left running.
				bMadeSlate = true;
			}
			Play = std::make_unique<FPlayWorld>();
			Keyboard = CreateWidget<UVornicSceneUIKeyboard>(Play->LocalController);
			// The tests reach straight into the keys and preview, so the layout has to exist
			// first. A fatal failure here makes gtest skip the test body, while TearDown still
			// runs.
			ASSERT_TRUE(Keyboard->EnsureLayoutBuilt());
			Keyboard->OnCharacterTyped.AddLambda([this](TCHAR Character) { Typed.AppendChar(Character); });
			Keyboard->OnKeyAction.AddLambda([this](EVornicKeyboardAction Action) { Actions.Add(Action); });
		}

		void TearDown() override
		{
			// A plain pointer that does not keep the widget alive, so it is dropped before the
			// world. The world in turn goes before Slate, the reverse of SetUp.
			Keyboard = nullptr;
			Play.reset();
			if (bMadeSlate)
			{
				FSlateApplication::Shutdown();
			}
		}

		bool bMadeSlate = false;
		std::unique_ptr<FPlayWorld> Play;
		UVornicSceneUIKeyboard* Keyboard = nullptr;
		FString Typed;
		TArray<EVornicKeyboardAction> Actions;
	};
}

TEST_F(SceneUIKeyboardTest, ANewKeyboardShowsEnglishAndTheHintOnOneLine)
{
	EXPECT_EQ(Keyboard->LayoutCulture, TEXT("en"));
	EXPECT_EQ(Keyboard->LanguageKey->LabelText, TEXT("EN"));
	EXPECT_EQ(Keyboard->PreviewText->GetText().ToString(), TEXT("Type with the keys below"));
	EXPECT_EQ(Keyboard->PreviewText->ColorAndOpacity.GetSpecifiedColor(), FVornicNewPortalStyle::Text7());
	EXPECT_EQ(Keyboard->PreviewCaret->GetVisibility(), ESlateVisibility::Collapsed);
	// The line is the preview font's: the measuring renderer is there.
	const float Line = Keyboard->PreviewLineHeight();
	EXPECT_EQ(Line, float(FSlateApplication::Get().GetRenderer()->GetFontMeasureService()->GetMaxCharacterHeight(Keyboard->PreviewText->GetFont())));
	EXPECT_FLOAT_EQ(Keyboard->PreviewBox->HeightOverride, Line + 12.f);
	EXPECT_FLOAT_EQ(Keyboard->KeySize, 46.f);

	// Five lines: the preview stops growing at three.
	Keyboard->SetPreviewText(FText::FromString(TEXT("a\nb\nc\nd\ne")));
	// The 12 units are added once, not per line: five lines would need 5 * Line + 12, but the box
	// stops at 3 * Line + 12.
	EXPECT_FLOAT_EQ(Keyboard->PreviewBox->HeightOverride, 3.f * Line + 12.f);
}

TEST_F(SceneUIKeyboardTest, TheCaretIsABarAfterItsColumnAndACharacterOnlyInRightToLeftLines)
{
	Keyboard->CaretLine = 1;
	Keyboard->CaretColumn = 1;
	Keyboard->SetPreviewText(FText::FromString(TEXT("ab\ncd")));
	EXPECT_EQ(Keyboard->PreviewText->GetText().ToString(), TEXT("ab\ncd")) << "nothing is typed into the text";
	UImage* Caret = Keyboard->PreviewCaret;
	EXPECT_EQ(Caret->GetVisibility(), ESlateVisibility::HitTestInvisible);
	const double CWidth = FSlateApplication::Get().GetRenderer()->GetFontMeasureService()->Measure(TEXT("c"), Keyboard->PreviewText->GetFont()).X;
	// Lines are spaced by the font's height times the style's line height percentage, unlike the
	// box height, which uses the bare font height.
	const double Height = Keyboard->PreviewLineHeight() * FVornicNewPortalStyle::LineHeightPercent();
	// Without a real width, a caret stuck at X = 0 would pass the next check.
	ASSERT_GT(CWidth, 1.0);
	EXPECT_NEAR(Caret->RenderTransform.Translation.X, CWidth, 1e-3) << "after the c of the second line";
	EXPECT_NEAR(Caret->RenderTransform.Translation.Y, Height, 1e-3);

	// The blink's off phase hides the bar; the next text shows it again.
	FTimerManager& Timers = Play->GetWorld()->GetTimerManager();
	Timers.Tick(0.54f);
	EXPECT_EQ(Caret->GetVisibility(), ESlateVisibility::Collapsed);
	Keyboard->SetPreviewText(FText::FromString(TEXT("ab\ncd")));
	EXPECT_EQ(Caret->GetVisibility(), ESlateVisibility::HitTestInvisible);

	// A Hebrew line takes the caret as a character, a space in the off phase.
	Keyboard->CaretLine = 0;
	Keyboard->CaretColumn = 1;
	Keyboard->SetPreviewText(FText::FromString(TEXT("\u05E9\u05DC\nab")));
	// The mark goes in at string index 1, between the two letters in typing order, and the image
	// caret collapses so that only one caret shows. The second line stays untouched.
	EXPECT_EQ(Keyboard->PreviewText->GetText().ToString(), TEXT("\u05E9|\u05DC\nab"));
	EXPECT_EQ(Caret->GetVisibility(), ESlateVisibility::Collapsed);
	Timers.Tick(0.54f);
	EXPECT_EQ(Keyboard->PreviewText->GetText().ToString(), TEXT("\u05E9 \u05DC\nab"));
}

TEST_F(SceneUIKeyboardTest, EveryLanguageNameIsDrawnWithAFontThatHasItsLetters)
{
	FT_Library Library = nullptr;
	ASSERT_EQ(FT_Init_FreeType(&Library), 0);
	for (const FVornicKeyboardLayout& Layout : FVornicKeyboardLayouts::All())
	{
		const FString Name = FVornicKeyboardLayouts::NativeName(Layout.Culture);
		FSlateFontInfo Font = FVornicNewPortalStyle::Font(15.f, TEXT("Bold"));
		// This may change the font for the name's script, so it has to run before the font object
		// and typeface name are read below.
		FVornicNewPortalStyle::AdjustFontForText(Font, Name);
		const UFont* Asset = Cast<UFont>(Font.FontObject.Get());
		ASSERT_NE(Asset, nullptr) << TCHAR_TO_UTF8(Layout.Culture);
		const FTypefaceEntry* Face = nullptr;
		for (const FTypefaceEntry& Entry : Asset->CompositeFont.DefaultTypeface.Fonts)
		{
			// The condition groups as (name matches || no face yet). The first entry is the
			// fallback and a later match replaces it: with Regular, Bold, Black and Bold wanted,
			// Face goes Regular, Bold, Bold. It stays null only for an empty list.
			Face = Entry.Name == Font.TypefaceFontName || !Face ? &Entry : Face;
		}
		ASSERT_NE(Face, nullptr) << TCHAR_TO_UTF8(Layout.Culture);
		FT_Face Loaded = nullptr;
		ASSERT_EQ(FT_New_Face(Library, TCHAR_TO_UTF8(*Face->Font.GetFontFilename()), 0, &Loaded), 0) << TCHAR_TO_UTF8(*Face->Font.GetFontFilename());
		for (const TCHAR Character : Name)
		{
			// FreeType returns glyph index 0 for a character the face lacks. Asking the file
			// directly keeps a fallback font from hiding the gap, and EXPECT lets the loop report
			// every missing letter.
			EXPECT_NE(FT_Get_Char_Index(Loaded, FT_ULong(Character)), 0u)
				<< TCHAR_TO_UTF8(Layout.Culture) << ": U+" << std::hex << uint32(Character) << " is missing from " << TCHAR_TO_UTF8(*Face->Font.GetFontFilename());
		}
		FT_Done_Face(Loaded);
	}
	FT_Done_FreeType(Library);
}

TEST_F(SceneUIKeyboardTest, ShiftEndsAfterOneCharacterCapsLockStaysAndTheLayerKeepsShift)
{
	Keyboard->PressShift();
	// RowCharacters gives the row as currently shown, so with Shift on this passes a capital A;
	// the same call gives a small one once Shift has ended.
	Keyboard->PressCharacter(Keyboard->RowCharacters(2)[0]);
	EXPECT_EQ(Typed, TEXT("A"));
	EXPECT_FALSE(Keyboard->bShift);
	EXPECT_EQ(Keyboard->RowCharacters(2)[0], TCHAR('a'));

	// Presses with no typing between them step from off to Shift to Caps Lock, and the third press
	// further down clears both.
	Keyboard->PressShift();
	Keyboard->PressShift();
	EXPECT_TRUE(Keyboard->bCapsLock);
	EXPECT_EQ(Keyboard->ShiftKey->LabelText, TEXT("CAPS"));
	EXPECT_EQ(Keyboard->ShiftKey->Variant, EVornicNewPortalTextButtonVariant::Primary);
	Keyboard->PressCharacter(Keyboard->RowCharacters(2)[0]);
	Keyboard->PressCharacter(Keyboard->RowCharacters(3)[4]);
	EXPECT_EQ(Typed, TEXT("AAB"));
	EXPECT_TRUE(Keyboard->bCapsLock);
	Keyboard->PressShift();
	EXPECT_FALSE(Keyboard->bShift || Keyboard->bCapsLock);

	// The layer key leaves Shift; a symbol typed still ends a one-shot Shift.
	Keyboard->PressShift();
	Keyboard->PressLayer();
	EXPECT_EQ(Keyboard->RowCharacters(1), TEXT("-/:;()$&@\""));
	// The pointer is null while symbols are shown, so code that touches the Shift key has to check
	// it first.
	EXPECT_EQ(Keyboard->ShiftKey, nullptr) << "no Shift key on the symbol layer";
	Keyboard->PressLayer();
	EXPECT_TRUE(Keyboard->bShift);
	Keyboard->PressLayer();
	Keyboard->PressCharacter(TCHAR('#'));
	EXPECT_FALSE(Keyboard->bShift);
}

TEST_F(SceneUIKeyboardTest, LayoutsChangeTheirRowsAndKeySizeAndTheSameLayoutUnderAnotherCodeStillResets)
{
	struct FCase
	{
		const TCHAR* Culture;
		float KeySize;
	};
	// One keyboard goes through all the cultures, so each size after the first also proves a
	// recalculation on change. The first case matches the starting culture and keeps the size it
	// was built with.
	for (const FCase& Case : {FCase{TEXT("en"), 46.f}, FCase{TEXT("cs"), 45.0833f}, FCase{TEXT("fr"), 43.08f}, FCase{TEXT("de"), 39.5185f}})
	{
		Keyboard->SetLayoutCulture(Case.Culture);
		EXPECT_NEAR(Keyboard->KeySize, Case.KeySize, 0.01f) << TCHAR_TO_UTF8(Case.Culture);
	}
	// French Shift: the digit row keeps its lower-case letters, the letter rows go upper case.
	Keyboard->SetLayoutCulture(TEXT("fr"));
	Keyboard->PressShift();
	EXPECT_EQ(Keyboard->RowCharacters(0), TEXT("éèàçùêîôû"));
	EXPECT_EQ(Keyboard->RowCharacters(1), Keyboard->RowCharacters(1).ToUpper());

	// The same layout under the same code (any case) changes nothing; under another code it resets.
	Keyboard->SetLayoutCulture(TEXT("pt"));
	// Shift serves as the marker here: a reset clears it, so finding it still on shows that
	// nothing was reset.
	Keyboard->PressShift();
	Keyboard->SetLayoutCulture(TEXT("PT"));
	EXPECT_TRUE(Keyboard->bShift);
	Keyboard->SetLayoutCulture(TEXT("pt-BR"));
	EXPECT_EQ(Keyboard->LayoutCulture, TEXT("pt-BR"));
	EXPECT_FALSE(Keyboard->bShift);
	// Comparing addresses proves that both codes share one layout entry. The reset therefore
	// depends on the code, not the layout, and the full code is kept although the key shows just
	// PT.
	EXPECT_EQ(Keyboard->ActiveLayout, &FVornicKeyboardLayouts::ForCulture(TEXT("pt")));
	EXPECT_EQ(Keyboard->LanguageKey->LabelText, TEXT("PT"));
}

TEST_F(SceneUIKeyboardTest, AHeldCursorKeyRepeatsFasterAfterEightRepeatsUntilReleased)
{
	FTimerManager& Timers = Play->GetWorld()->GetTimerManager();
	Keyboard->BeginCaretRepeat(EVornicKeyboardAction::CursorRight);
	ASSERT_EQ(Actions.Num(), 1) << "at once";
	// Millisecond frames: a timer fires on the first frame at or after its time.
	const auto Run = [&](float Seconds) {
		// Rounding matters because a product such as 0.398f * 1000 may land just under 398, and
		// truncation would then lose a frame.
		for (int32 Frame = 0; Frame < FMath::RoundToInt(Seconds * 1000.f); ++Frame)
		{
			Timers.Tick(0.001f);
		}
	};
	Run(0.398f);
	EXPECT_EQ(Actions.Num(), 1);
	Run(0.004f);
	EXPECT_EQ(Actions.Num(), 2) << "first repeat at 0.4 s";
	// The clock stands at 0.402 s. Seven intervals from 0.4 s end at 1.03 s and this run stops at
	// 1.038 s, so the few extra milliseconds absorb frame rounding without reaching the next
	// repeat at 1.075 s.
	Run(7 * 0.09f + 0.006f);
	EXPECT_EQ(Actions.Num(), 9) << "seven more 0.09 s apart";
	Run(0.045f);
	EXPECT_EQ(Actions.Num(), 10) << "then every 0.045 s";
	Run(0.045f);
	EXPECT_EQ(Actions.Num(), 11);
	Keyboard->EndCaretRepeat();
	// At 0.045 s per repeat, half a second would add about eleven more actions if the timer were
	// still running.
	Run(0.5f);
	EXPECT_EQ(Actions.Num(), 11);
	for (EVornicKeyboardAction Action : Actions)
	{
		EXPECT_EQ(Action, EVornicKeyboardAction::CursorRight);
	}
}
