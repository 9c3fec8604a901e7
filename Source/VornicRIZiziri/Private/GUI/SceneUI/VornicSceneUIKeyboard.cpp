/*
 * Draws an on-screen keyboard with a text preview, a letter layer, a symbol layer and a language
 * list, all created in code. Key clicks leave as two kinds of event, typed characters and key
 * actions; the edited text itself is not changed here, and the preview shows what SetPreviewText
 * is given. Shift, caps, layer and language are plain flags and pointers, and a change to them
 * takes effect by throwing the keys away and building them again. Timers drive the blinking caret
 * and the repeat of a held cursor key. The frame test tells a caller which spots around the keys
 * may serve as a handle.
 */
#include "GUI/SceneUI/VornicSceneUIKeyboard.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/PanelWidget.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/Spacer.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Engine/World.h"
#include "Fonts/FontMeasure.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/VornicKeyboardLayouts.h"
#include "GUI/SceneUI/VornicSceneUIStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "Misc/Optional.h"
#include "Rendering/SlateRenderer.h"
#include "TimerManager.h"

namespace VornicSceneUIKeyboardParts
{
	// Shared by the keys and the cells of the language list, so both have the same height.
	constexpr float KeyHeight = 44.f;
	constexpr float KeyGap = 5.f;

	// A missing row counts as empty, so a layout may leave a row null.
	int32 RowLength(const TCHAR* Row)
	{
		return Row ? FCString::Strlen(Row) : 0;
	}
}

// Finds the key width at which the widest row still fits, by measuring rows in units of one key.
// The result is stored in KeySize, which the row builders read, so it has to be current before any
// row is built.
void UVornicSceneUIKeyboard::UpdateKeyMetrics()
{
	// The widest row in key units; the symbol layer's rows need 10 and 11.5.
	float Units = 11.5f;
	if (ActiveLayout)
	{
		// Backspace, Enter, and Shift with the two punctuation keys take room beside the letters.
		const float Extra[4] = {0.f, 1.5f, 2.5f, 3.5f};
		for (int32 Row = 0; Row < 4; ++Row)
		{
			// Both the plain and the shifted row count, so the keys keep their size when Shift is
			// toggled.
			const int32 N = FMath::Max(VornicSceneUIKeyboardParts::RowLength(ActiveLayout->Rows[Row]),
				VornicSceneUIKeyboardParts::RowLength(ActiveLayout->ShiftRows[Row]));
			Units = FMath::Max(Units, float(N) + Extra[Row]);
		}
	}
	// The 596 equals the actor's draw width of 620 less the card's padding of 12 on each side, and
	// 5 is the gap between keys. A second row of 12 letters needs 13.5 units: (596 - 62.5) / 13.5
	// gives about 39.5. With 11.5 units the result is about 47.3 and is capped at 46. The lower
	// limit of 28 wins from a little over 18 units, where a row no longer fits the width.
	KeySize = FMath::Clamp((596.f - 5.f * (Units - 1.f)) / FMath::Max(1.f, Units), 28.f, 46.f);
}

// Gives the characters of one letter or symbol row as they should appear now. The symbol layer
// comes first and needs no layout; a row outside 0 to 3, or a missing layout, gives an empty
// string and so a row without character keys.
FString UVornicSceneUIKeyboard::RowCharacters(int32 Row) const
{
	if (bSymbols)
	{
		static const TCHAR* const Symbols[4] = {TEXT("1234567890"), TEXT("-/:;()$&@\""), TEXT("#%*+=_!?'"), TEXT(",.<>[]{}")};
		return Row >= 0 && Row < 4 ? FString(Symbols[Row]) : FString();
	}
	if (!ActiveLayout || Row < 0 || Row >= 4)
	{
		return FString();
	}
	// One-shot Shift and caps lock pick the same characters; they differ only in how long they
	// last.
	return FVornicKeyboardLayouts::RowText(*ActiveLayout, Row, bShift || bCapsLock);
}

// Puts preview, key rows and language list one below the other in the card. The key rows and the
// list take turns being visible, while the preview stays.
void UVornicSceneUIKeyboard::BuildLayout()
{
	// A layout chosen through SetLayoutCulture before this point is kept; English is only the
	// default.
	if (!ActiveLayout)
	{
		LayoutCulture = TEXT("en");
		ActiveLayout = &FVornicKeyboardLayouts::ForCulture(LayoutCulture);
	}
	UpdateKeyMetrics();
	Card = NewPaddedRoundedBorder(FVornicSceneUIStyle::PanelFill(), 16.f, FVornicNewPortalStyle::Border(0.12f), 1.f, FMargin(12.f), TEXT("SceneUIKeyboardCard"));
	UVerticalBox* Body = NewWidget<UVerticalBox>(nullptr);
	if (!Card || !Body)
	{
		return;
	}
	WidgetTree->RootWidget = Card;
	Card->AddChild(Body);
	PreviewRow = BuildPreview();
	AddTo(Body, PreviewRow, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 8.f));
	KeyRows = NewWidget<UVerticalBox>(TEXT("SceneUIKeyboardRows"));
	AddTo(Body, KeyRows, HAlign_Fill, VAlign_Fill);
	LanguagePanel = NewWidget<USizeBox>(TEXT("SceneUIKeyboardLanguages"));
	if (LanguagePanel)
	{
		LanguagePanel->SetHeightOverride(240.f);
		// Starts collapsed, which PressLanguage reads as "list closed".
		LanguagePanel->SetVisibility(ESlateVisibility::Collapsed);
		LanguagePanel->AddChild(BuildLanguageList());
		AddTo(Body, LanguagePanel, HAlign_Fill, VAlign_Fill);
	}
	// Has to come after KeyRows exists, since RebuildKeys returns at once without it.
	RebuildKeys();
}

// Common base of the character, label and icon keys. An icon size of 0 goes with a missing glyph.
UVornicNewPortalTextButton* UVornicSceneUIKeyboard::NewKey(const FString& Label, EVornicNewPortalTextButtonVariant Variant, const FName& Glyph, int32 FontSize)
{
	UVornicNewPortalTextButton* Key = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass());
	if (!Key)
	{
		return nullptr;
	}
	Key->Configure(Label, Variant, Glyph, Glyph.IsNone() ? 0.f : 19.f, FontSize, FMargin(0.f), VornicSceneUIKeyboardParts::KeyHeight, HAlign_Center, NAME_None);
	// Keys never take the keyboard focus from the edited field, and fire on the press.
	Key->bFocusable = false;
	// The cursor keys in BuildPreview override this, because they need the press and the release
	// apart.
	Key->bPressOnDown = true;
	return Key;
}

// The character is fixed in the click handler when the key is built. That is why a change of Shift
// or layer needs new keys and not just new labels.
UVornicNewPortalTextButton* UVornicSceneUIKeyboard::BuildCharKey(TCHAR Character)
{
	UVornicNewPortalTextButton* Key = NewKey(FString::Chr(Character), EVornicNewPortalTextButtonVariant::Outlined, NAME_None, 20);
	if (Key)
	{
		TWeakObjectPtr<UVornicSceneUIKeyboard> WeakThis(this);
		Key->OnClicked.AddWeakLambda(this, [WeakThis, Character]()
		{
			if (UVornicSceneUIKeyboard* Self = WeakThis.Get())
			{
				Self->PressCharacter(Character);
			}
		});
	}
	return Key;
}

UVornicNewPortalTextButton* UVornicSceneUIKeyboard::BuildLabelKey(const FString& Label, const FString& Tooltip, EVornicNewPortalTextButtonVariant Variant)
{
	UVornicNewPortalTextButton* Key = NewKey(Label, Variant, NAME_None, 16);
	if (Key)
	{
		SetPortalTooltip(Key, Tooltip);
	}
	return Key;
}

// The label stays empty, so the tooltip is the only text that explains the icon.
UVornicNewPortalTextButton* UVornicSceneUIKeyboard::BuildIconKey(const FName& Glyph, const FString& Tooltip, EVornicNewPortalTextButtonVariant Variant)
{
	UVornicNewPortalTextButton* Key = NewKey(FString(), Variant, Glyph, 16);
	if (Key)
	{
		SetPortalTooltip(Key, Tooltip);
	}
	return Key;
}

// Wraps the key in a box of fixed size, so neither label nor icon can change the row's layout. A
// null row, key or box adds nothing, which lets callers pass on the result of a failed creation
// unchecked. The last key of a row is added without a gap.
void UVornicSceneUIKeyboard::AddKey(UHorizontalBox* Row, UWidget* Key, float Width, bool bGap)
{
	USizeBox* Box = NewWidget<USizeBox>(nullptr);
	if (!Row || !Key || !Box)
	{
		return;
	}
	Box->SetWidthOverride(Width);
	Box->SetHeightOverride(VornicSceneUIKeyboardParts::KeyHeight);
	// The box itself ignores the pointer but its key still receives it.
	Box->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	Box->AddChild(Key);
	AddTo(Row, Box, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, bGap ? VornicSceneUIKeyboardParts::KeyGap : 0.f, 0.f));
}

// Holds the place of a key that the current layer does not have. Being a spacer, it is skipped
// when IsOnFrame measures how far a row's keys reach.
void UVornicSceneUIKeyboard::AddBlank(UHorizontalBox* Row, float Width)
{
	if (USpacer* Blank = NewWidget<USpacer>(nullptr))
	{
		Blank->SetSize(FVector2D(Width, 1.0));
		AddTo(Row, Blank, HAlign_Fill, VAlign_Fill);
	}
}

UHorizontalBox* UVornicSceneUIKeyboard::BuildKeyRow(const FString& Characters, float LeadingSpace)
{
	UHorizontalBox* Row = NewWidget<UHorizontalBox>(nullptr);
	if (!Row)
	{
		return nullptr;
	}
	Row->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	if (LeadingSpace > 0.f)
	{
		AddBlank(Row, LeadingSpace);
	}
	for (const TCHAR Character : Characters)
	{
		AddKey(Row, BuildCharKey(Character), KeySize, true);
	}
	return Row;
}

// Replaces every key row from the current flags, layout and culture. It often runs inside a key's
// own click, so the pressed key has already left the panel when its handler returns.
void UVornicSceneUIKeyboard::RebuildKeys()
{
	if (!KeyRows)
	{
		return;
	}
	using EVariant = EVornicNewPortalTextButtonVariant;
	UpdateKeyMetrics();
	KeyRows->ClearChildren();
	// These pointed at keys that were just removed. ShiftKey stays null on the symbol layer, which
	// has no such key.
	ShiftKey = nullptr;
	LayerKey = nullptr;
	LanguageKey = nullptr;
	const float K = KeySize;
	TWeakObjectPtr<UVornicSceneUIKeyboard> WeakThis(this);
	// The action is a plain function pointer, so the lambdas passed in cannot capture anything.
	// They reach the keyboard only through the argument, which exists only while the weak pointer
	// resolves.
	const auto Bind = [this, WeakThis](UVornicNewPortalTextButton* Key, void (*Action)(UVornicSceneUIKeyboard&))
	{
		if (!Key)
		{
			return;
		}
		Key->OnClicked.AddWeakLambda(this, [WeakThis, Action]()
		{
			if (UVornicSceneUIKeyboard* Self = WeakThis.Get())
			{
				Action(*Self);
			}
		});
	};
	// The last two rows hold special keys on both ends and are filled in further down.
	UHorizontalBox* Rows[5] = {BuildKeyRow(RowCharacters(0), 0.f), BuildKeyRow(RowCharacters(1), 0.f), BuildKeyRow(RowCharacters(2), 0.f), nullptr, nullptr};
	// Row 1 ends with Backspace, row 2 with Enter.
	UVornicNewPortalTextButton* Backspace = BuildIconKey(TEXT("delete"), VornicNewPortalLoc(TEXT("KeyBackspaceHint"), TEXT("Backspace")), EVariant::Outlined);
	if (Backspace)
	{
		Backspace->IconColorOverride = FVornicNewPortalStyle::Red();
	}
	// Backspace is only announced; the preview changes once the owner of the text calls
	// SetPreviewText.
	Bind(Backspace, [](UVornicSceneUIKeyboard& Self) { Self.OnKeyAction.Broadcast(EVornicKeyboardAction::Backspace); });
	AddKey(Rows[1], Backspace, 1.5f * K, false);
	if (bShowEnterKey)
	{
		UVornicNewPortalTextButton* Enter = BuildIconKey(TEXT("corner-down-left"), VornicNewPortalLoc(TEXT("KeyEnter"), TEXT("Enter")), EVariant::Primary);
		Bind(Enter, [](UVornicSceneUIKeyboard& Self) { Self.OnKeyAction.Broadcast(EVornicKeyboardAction::Enter); });
		AddKey(Rows[2], Enter, 2.5f * K, false);
	}
	else
	{
		// Rows are centred, so without a blank of the same width the letters would shift sideways
		// when Enter is hidden.
		AddBlank(Rows[2], 2.5f * K);
	}

	// Row 3: Shift, the letters, the two punctuation keys.
	Rows[3] = NewWidget<UHorizontalBox>(nullptr);
	if (bSymbols)
	{
		// Equal blanks on both sides keep the shorter symbol row centred.
		AddBlank(Rows[3], 1.5f * K);
	}
	else
	{
		// The label tells caps lock from one-shot Shift; the highlight is the same for both.
		const FString ShiftText = bCapsLock ? VornicNewPortalLoc(TEXT("KeyCaps"), TEXT("CAPS")) : VornicNewPortalLoc(TEXT("KeyShift"), TEXT("Shift"));
		ShiftKey = BuildLabelKey(ShiftText, VornicNewPortalLoc(TEXT("KeyShiftHint"), TEXT("Shift (double tap locks)")),
			bShift || bCapsLock ? EVariant::Primary : EVariant::Outlined);
		Bind(ShiftKey, [](UVornicSceneUIKeyboard& Self) { Self.PressShift(); });
		AddKey(Rows[3], ShiftKey, 1.5f * K, true);
	}
	for (const TCHAR Character : RowCharacters(3))
	{
		AddKey(Rows[3], BuildCharKey(Character), K, true);
	}
	if (bSymbols)
	{
		AddBlank(Rows[3], 1.5f * K);
	}
	else
	{
		// Built as character keys, so comma and full stop also end a one-shot Shift.
		AddKey(Rows[3], BuildCharKey(TCHAR(',')), K, true);
		AddKey(Rows[3], BuildCharKey(TCHAR('.')), K, false);
	}

	// Row 4: layer, space, language, close.
	Rows[4] = NewWidget<UHorizontalBox>(nullptr);
	LayerKey = BuildLabelKey(bSymbols ? VornicNewPortalLoc(TEXT("KeyLetters"), TEXT("ABC")) : VornicNewPortalLoc(TEXT("KeySymbols"), TEXT("?123")),
		VornicNewPortalLoc(TEXT("KeySymbolsHint"), TEXT("Numbers and symbols")), EVariant::Outlined);
	Bind(LayerKey, [](UVornicSceneUIKeyboard& Self) { Self.PressLayer(); });
	AddKey(Rows[4], LayerKey, 1.5f * K, true);
	UVornicNewPortalTextButton* Space = BuildIconKey(TEXT("space"), VornicNewPortalLoc(TEXT("KeySpace"), TEXT("Space")), EVariant::Outlined);
	// Space skips PressCharacter, so a one-shot Shift stays armed for the next letter.
	Bind(Space, [](UVornicSceneUIKeyboard& Self) { Self.OnCharacterTyped.Broadcast(TCHAR(' ')); });
	AddKey(Rows[4], Space, 4.5f * K, true);
	LanguageKey = BuildLabelKey(FVornicKeyboardLayouts::ShortLabel(LayoutCulture), VornicNewPortalLoc(TEXT("KeyboardLanguage"), TEXT("Keyboard language")), EVariant::Outlined);
	Bind(LanguageKey, [](UVornicSceneUIKeyboard& Self) { Self.PressLanguage(); });
	AddKey(Rows[4], LanguageKey, 1.5f * K, true);
	UVornicNewPortalTextButton* Close = BuildIconKey(TEXT("x"), VornicNewPortalLoc(TEXT("Close"), TEXT("Close")), EVariant::Danger);
	Bind(Close, [](UVornicSceneUIKeyboard& Self) { Self.OnKeyAction.Broadcast(EVornicKeyboardAction::Close); });
	AddKey(Rows[4], Close, 1.5f * K, false);

	for (int32 Index = 0; Index < 5; ++Index)
	{
		if (Rows[Index])
		{
			Rows[Index]->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
			// Rows 0 to 3 carry the gap below them, and the last one has none, so the card's
			// padding alone closes the bottom.
			AddTo(KeyRows, Rows[Index], HAlign_Center, VAlign_Fill, FMargin(0.f, 0.f, 0.f, Index < 4 ? VornicSceneUIKeyboardParts::KeyGap : 0.f));
		}
	}
}

// The character goes out first and is already in its final case, since the key was built with it.
// On the symbol layer a pending one-shot Shift is used up as well, because PressLayer does not
// clear it.
void UVornicSceneUIKeyboard::PressCharacter(TCHAR Character)
{
	OnCharacterTyped.Broadcast(Character);
	// A one-shot Shift ends after one character.
	if (bShift && !bCapsLock)
	{
		bShift = false;
		RebuildKeys();
	}
}

// Steps through three states: off, one-shot, locked, and back to off. The second tap is not timed,
// so it locks whenever Shift is still pending. bShift stays set while locked, which is why
// PressCharacter also has to look at bCapsLock.
void UVornicSceneUIKeyboard::PressShift()
{
	if (bCapsLock)
	{
		bShift = false;
		bCapsLock = false;
	}
	else if (bShift)
	{
		bCapsLock = true;
	}
	else
	{
		bShift = true;
	}
	RebuildKeys();
}

// Shift and caps lock survive the switch and apply again when the letters return.
void UVornicSceneUIKeyboard::PressLayer()
{
	bSymbols = !bSymbols;
	RebuildKeys();
}

// Opens or closes the language list in place of the keys, using the panel's visibility as the only
// record of which one is shown.
void UVornicSceneUIKeyboard::PressLanguage()
{
	if (!LanguagePanel || !KeyRows)
	{
		return;
	}
	if (LanguagePanel->GetVisibility() == ESlateVisibility::Collapsed)
	{
		// The list is built anew at each opening so that its highlighted cell matches the current
		// layout.
		LanguagePanel->ClearChildren();
		LanguagePanel->AddChild(BuildLanguageList());
		LanguagePanel->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
		KeyRows->SetVisibility(ESlateVisibility::Collapsed);
	}
	else
	{
		ShowKeyRows();
	}
}

void UVornicSceneUIKeyboard::ShowKeyRows()
{
	if (LanguagePanel)
	{
		LanguagePanel->SetVisibility(ESlateVisibility::Collapsed);
	}
	if (KeyRows)
	{
		KeyRows->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	}
}

// Lays out one cell per layout, three to a row, in a vertical scroll box.
UWidget* UVornicSceneUIKeyboard::BuildLanguageList()
{
	UScrollBox* List = NewScrollBox(Orient_Vertical);
	if (!List)
	{
		return nullptr;
	}
	List->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	TWeakObjectPtr<UVornicSceneUIKeyboard> WeakThis(this);
	const TArray<FVornicKeyboardLayout>& Layouts = FVornicKeyboardLayouts::All();
	constexpr int32 PerRow = 3;
	UHorizontalBox* Row = nullptr;
	for (int32 Index = 0; Index < Layouts.Num(); ++Index)
	{
		if (Index % PerRow == 0)
		{
			Row = NewWidget<UHorizontalBox>(nullptr);
			AddTo(List, Row, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 5.f));
		}
		const FVornicKeyboardLayout& Layout = Layouts[Index];
		// A copy for the click handler, which outlives this loop.
		const FString Culture = Layout.Culture;
		const FString Name = FVornicKeyboardLayouts::NativeName(Culture);
		UVornicNewPortalTextButton* Cell = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass());
		if (!Cell)
		{
			continue;
		}
		// Addresses are compared, not culture names, so ActiveLayout has to point at the very
		// entry of this list for its cell to be highlighted.
		Cell->Configure(Name, &Layout == ActiveLayout ? EVornicNewPortalTextButtonVariant::Primary : EVornicNewPortalTextButtonVariant::Outlined, NAME_None, 0.f,
			15, FMargin(0.f), VornicSceneUIKeyboardParts::KeyHeight, HAlign_Center, NAME_None);
		Cell->bFocusable = false;
		SetPortalTooltip(Cell,
			Layout.bRomanized ? VornicNewPortalLoc(TEXT("KeyboardRomanized"), TEXT("Latin letters - this script needs an input method")) : Name);
		Cell->OnClicked.AddWeakLambda(this, [WeakThis, Culture]()
		{
			if (UVornicSceneUIKeyboard* Self = WeakThis.Get())
			{
				// Choosing the current language makes SetLayoutCulture return early, so closing
				// the list is a separate call.
				Self->SetLayoutCulture(Culture);
				Self->ShowKeyRows();
			}
		});
		AddTo(Row, Cell, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 5.f, 0.f), 1.f);
	}
	// An unfinished last row is filled with blanks, so its cells keep the width of the others.
	for (int32 Index = Layouts.Num(); Row && Index % PerRow != 0; ++Index)
	{
		if (USpacer* Blank = NewWidget<USpacer>(nullptr))
		{
			Blank->SetSize(FVector2D(1.0, 1.0));
			AddTo(Row, Blank, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
		}
	}
	return List;
}

// Switches the layout and drops Shift, caps lock and the symbol layer, so the new language starts
// on plain letters. It also works before BuildLayout has run: the choice is stored and the key
// rebuild does nothing.
void UVornicSceneUIKeyboard::SetLayoutCulture(const FString& Culture)
{
	const FVornicKeyboardLayout* Layout = &FVornicKeyboardLayouts::ForCulture(Culture);
	// Both parts count, since two cultures could share one layout and the language key still has
	// to show the new culture's label.
	if (Layout == ActiveLayout && LayoutCulture.Equals(Culture, ESearchCase::IgnoreCase))
	{
		return;
	}
	LayoutCulture = Culture;
	ActiveLayout = Layout;
	bShift = false;
	bCapsLock = false;
	bSymbols = false;
	// RebuildKeys measures too, but only after its check for KeyRows; this call keeps KeySize
	// current without them.
	UpdateKeyMetrics();
	RebuildKeys();
}

// Puts the text field on the left and two cursor keys on the right. If a part is missing, the box
// is returned without content, or null when the box itself is what failed.
UWidget* UVornicSceneUIKeyboard::BuildPreview()
{
	UBorder* Field = NewPaddedRoundedBorder(FVornicNewPortalStyle::Well(), 12.f, FVornicNewPortalStyle::Border(0.12f), 1.f, FMargin(14.f, 6.f, 14.f, 6.f));
	PreviewText = NewText(FString(), 18.f, FVornicNewPortalStyle::Text6(), TEXT("Regular"), TEXT("SceneUIKeyboardPreview"));
	PreviewScroll = NewScrollBox(Orient_Vertical);
	PreviewCaret = NewWidget<UImage>(TEXT("SceneUIKeyboardCaret"));
	UOverlay* Layers = NewWidget<UOverlay>(nullptr);
	UHorizontalBox* Row = NewWidget<UHorizontalBox>(nullptr);
	PreviewBox = NewWidget<USizeBox>(TEXT("SceneUIKeyboardPreviewBox"));
	if (!Field || !PreviewText || !PreviewScroll || !PreviewCaret || !Layers || !Row || !PreviewBox)
	{
		return PreviewBox;
	}
	// The field takes no pointer input, so its scroll position is set by SetPreviewText alone.
	Field->SetVisibility(ESlateVisibility::HitTestInvisible);
	Field->SetVerticalAlignment(VAlign_Fill);
	PreviewText->SetJustification(ETextJustify::Left);
	PreviewScroll->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	FLinearColor CaretColor = FVornicNewPortalStyle::Text();
	CaretColor.A *= 0.7f;
	PreviewCaret->SetColorAndOpacity(CaretColor);
	PreviewCaret->SetVisibility(ESlateVisibility::Collapsed);
	AddTo(Layers, PreviewText, HAlign_Fill, VAlign_Fill);
	// The caret shares the text's overlay inside the scroll box, so both scroll together. Its
	// top-left alignment lets ApplyPreviewText place it by translation from the overlay's corner.
	AddTo(Layers, PreviewCaret, HAlign_Left, VAlign_Top);
	PreviewScroll->AddChild(Layers);
	Field->AddChild(PreviewScroll);
	AddTo(Row, Field, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 5.f, 0.f), 1.f);
	struct FCursorKey
	{
		const TCHAR* Glyph;
		const TCHAR* Key;
		const TCHAR* Default;
		EVornicKeyboardAction Action;
	};
	TWeakObjectPtr<UVornicSceneUIKeyboard> WeakThis(this);
	for (const FCursorKey& Cursor : {FCursorKey{TEXT("chevron-left"), TEXT("KeyCursorLeft"), TEXT("Move the cursor left"), EVornicKeyboardAction::CursorLeft},
			 FCursorKey{TEXT("chevron-right"), TEXT("KeyCursorRight"), TEXT("Move the cursor right"), EVornicKeyboardAction::CursorRight}})
	{
		UVornicNewPortalTextButton* Key = BuildIconKey(Cursor.Glyph, VornicNewPortalLoc(Cursor.Key, Cursor.Default), EVornicNewPortalTextButtonVariant::Outlined);
		USizeBox* Box = NewWidget<USizeBox>(nullptr);
		if (!Key || !Box)
		{
			continue;
		}
		// Press and release arrive separately: the press starts the repeat, the release (or the
		// pointer leaving) ends it.
		Key->bPressOnDown = false;
		Key->bDownAndUpClick = true;
		const EVornicKeyboardAction Action = Cursor.Action;
		Key->OnPressed.AddWeakLambda(this, [WeakThis, Action]()
		{
			if (UVornicSceneUIKeyboard* Self = WeakThis.Get())
			{
				Self->BeginCaretRepeat(Action);
			}
		});
		Key->OnReleased.AddUObject(this, &UVornicSceneUIKeyboard::EndCaretRepeat);
		// A pointer that slides off the key while held must also stop the repeat.
		Key->OnHoverChanged.AddWeakLambda(this, [WeakThis](bool bHovered)
		{
			UVornicSceneUIKeyboard* Self = WeakThis.Get();
			if (Self && !bHovered)
			{
				Self->EndCaretRepeat();
			}
		});
		Box->SetWidthOverride(44.f);
		Box->SetHeightOverride(44.f);
		Box->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
		Box->AddChild(Key);
		AddTo(Row, Box, HAlign_Fill, VAlign_Bottom, FMargin(0.f, 0.f, Cursor.Action == EVornicKeyboardAction::CursorLeft ? 5.f : 0.f, 0.f));
	}
	// A first height only; the SetPreviewText call below replaces it.
	PreviewBox->SetHeightOverride(36.f);
	PreviewBox->AddChild(Row);
	SetPreviewText(FText::GetEmpty());
	return PreviewBox;
}

// Takes the new text, then sets the height and scroll position of the field. CaretLine and
// CaretColumn are read here but not set, so they have to be up to date before the call; a negative
// value means no caret.
void UVornicSceneUIKeyboard::SetPreviewText(const FText& Text)
{
	if (!PreviewText)
	{
		return;
	}
	PreviewValue = Text;
	// Each change shows the caret at once and restarts its blink, so it does not vanish while
	// someone types.
	bCaretShown = true;
	StartCaretBlink();
	ApplyPreviewText();
	const FString Value = Text.ToString();
	int32 Lines = 1;
	for (const TCHAR Character : Value)
	{
		Lines += Character == TCHAR('\n') ? 1 : 0;
	}
	const float LineHeight = PreviewLineHeight();
	if (PreviewBox)
	{
		// The field grows up to three lines; the 12 is its padding of 6 above and below. At a line
		// height of 24 it is 36 high for one line, including empty text, 60 for two and 84 from
		// three on.
		PreviewBox->SetHeightOverride(float(FMath::Min(Lines, 3)) * LineHeight + 12.f);
	}
	if (PreviewScroll)
	{
		if (CaretLine >= 0)
		{
			// Scrolls so that two lines stay above the caret: CaretLine 5 gives an offset of three
			// line heights, and 0 to 2 give 0.
			PreviewScroll->SetScrollOffset(FMath::Max(0.f, LineHeight * float(CaretLine - 2)));
		}
		else
		{
			PreviewScroll->ScrollToEnd();
		}
	}
}

namespace VornicSceneUIKeyboardCaret
{
	// Right-to-left letters and Arabic presentation forms: the bar cannot follow their shaping.
	bool HasRightToLeft(const FString& Text, int32 Begin, int32 End)
	{
		// The end is exclusive, and both bounds have to lie within the text.
		for (int32 Index = Begin; Index < End; ++Index)
		{
			const uint32 C = uint32(Text[Index]);
			if ((C >= 0x0590 && C <= 0x08FF) || (C >= 0xFB1D && C <= 0xFEFC))
			{
				return true;
			}
		}
		return false;
	}

	// Null while Slate is not running, so callers need a way to do without measuring.
	FSlateRenderer* TextRenderer()
	{
		return FSlateApplication::IsInitialized() ? FSlateApplication::Get().GetRenderer() : nullptr;
	}
}

// Measures the preview's current font at scale 1. Without a renderer, or with a height of 0, it
// falls back to 24 so the layout never gets a zero height from here.
float UVornicSceneUIKeyboard::PreviewLineHeight() const
{
	FSlateRenderer* Renderer = VornicSceneUIKeyboardCaret::TextRenderer();
	if (PreviewText && Renderer)
	{
		const uint16 Height = Renderer->GetFontMeasureService()->GetMaxCharacterHeight(PreviewText->GetFont(), 1.f);
		if (Height > 0)
		{
			return float(Height);
		}
	}
	return 24.f;
}

// Redraws the preview from PreviewValue, on each change and on each blink. It works on a copy, so
// the hint and a caret drawn as a character do not end up in the stored value.
void UVornicSceneUIKeyboard::ApplyPreviewText()
{
	using namespace VornicSceneUIKeyboardCaret;
	if (!PreviewText)
	{
		return;
	}
	const FString Value = PreviewValue.ToString();
	const bool bHint = Value.IsEmpty();
	FString Shown = bHint ? VornicNewPortalLoc(TEXT("KeyboardHint"), TEXT("Type with the keys below")) : Value;
	FSlateFontInfo Font = PreviewText->GetFont();
	// The font is settled before anything is measured, or the caret would be placed by the widths
	// of the old one.
	if (FVornicNewPortalStyle::AdjustFontForText(Font, Shown))
	{
		PreviewText->SetFont(Font);
	}
	bool bBarShown = false;
	if (!bHint && CaretLine >= 0 && CaretColumn >= 0)
	{
		// The caret's line starts after the CaretLine-th line feed and ends at the next one.
		int32 LineStart = 0;
		// For "ab", a line feed and "cd" with CaretLine 1 and CaretColumn 1, the feed is at 2, so
		// the line starts at 3, the caret lands at 4 and the line ends at 5.
		for (int32 Line = 0; Line < CaretLine; ++Line)
		{
			const int32 Feed = Shown.Find(TEXT("\n"), ESearchCase::CaseSensitive, ESearchDir::FromStart, LineStart);
			if (Feed == INDEX_NONE)
			{
				// The text has fewer lines than CaretLine says, so the caret goes to its end.
				LineStart = Shown.Len();
				break;
			}
			LineStart = Feed + 1;
		}
		// The limit is the whole text, not the line, so CaretColumn has to lie within its line.
		const int32 Caret = FMath::Clamp(LineStart + CaretColumn, 0, Shown.Len());
		const int32 LineFeed = Shown.Find(TEXT("\n"), ESearchCase::CaseSensitive, ESearchDir::FromStart, LineStart);
		const int32 LineEnd = LineFeed == INDEX_NONE ? Shown.Len() : LineFeed;
		FSlateRenderer* Renderer = TextRenderer();
		if (!Renderer || HasRightToLeft(Shown, LineStart, LineEnd))
		{
			// Drawn as a character in the text.
			Shown.InsertAt(Caret, bCaretShown ? TCHAR('|') : TCHAR(' '));
		}
		else if (PreviewCaret)
		{
			// Width of the text between line start and caret; at the line start there is nothing
			// to measure.
			const double X = Caret > LineStart ? Renderer->GetFontMeasureService()->Measure(Shown, LineStart, Caret, PreviewText->GetFont(), false, 1.f).X : 0.0;
			const float Height = PreviewLineHeight() * FVornicNewPortalStyle::LineHeightPercent();
			const FVector2D TextOffset = PreviewText->RenderTransform.Translation;
			PreviewCaret->SetDesiredSizeOverride(FVector2D(2.0, Height));
			// Moves the bar along with the text's own render offset. At a height of 24, CaretLine
			// 2 puts it 48 below the first line.
			PreviewCaret->SetRenderTranslation(FVector2D(TextOffset.X + X, TextOffset.Y + double(Height) * double(CaretLine)));
			PreviewCaret->SetVisibility(bCaretShown ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
			bBarShown = true;
		}
	}
	// Hides the bar when the hint is shown, when there is no caret, or when it was drawn as a
	// character.
	if (!bBarShown && PreviewCaret)
	{
		PreviewCaret->SetVisibility(ESlateVisibility::Collapsed);
	}
	PreviewText->SetText(FText::FromString(Shown));
	PreviewText->SetColorAndOpacity(FSlateColor(bHint ? FVornicNewPortalStyle::Text7() : FVornicNewPortalStyle::Text()));
}

// Clearing first makes a new text begin a full blink interval. With empty text or no caret the
// timer stays off, so the preview is not redrawn for nothing.
void UVornicSceneUIKeyboard::StartCaretBlink()
{
	UWorld* World = GetWorld();
	if (World)
	{
		World->GetTimerManager().ClearTimer(BlinkTimer);
	}
	if (World && !PreviewValue.IsEmpty() && CaretLine >= 0 && CaretColumn >= 0)
	{
		World->GetTimerManager().SetTimer(BlinkTimer, this, &UVornicSceneUIKeyboard::ToggleCaret, 0.53f, true);
	}
}

void UVornicSceneUIKeyboard::ToggleCaret()
{
	bCaretShown = !bCaretShown;
	// The whole text is applied again because the caret may be one of its characters.
	ApplyPreviewText();
}

// Moves the caret once on the press, then waits 0.4 seconds before repeating. Without a world
// there is no timer and the press counts as a single step.
void UVornicSceneUIKeyboard::BeginCaretRepeat(EVornicKeyboardAction Action)
{
	UWorld* World = GetWorld();
	if (World)
	{
		World->GetTimerManager().ClearTimer(RepeatTimer);
	}
	RepeatAction = Action;
	RepeatCount = 0;
	OnKeyAction.Broadcast(Action);
	if (World)
	{
		World->GetTimerManager().SetTimer(RepeatTimer, this, &UVornicSceneUIKeyboard::RepeatCaret, 0.4f, false);
	}
}

// Re-arms a one-shot timer each time, since the delay changes. Repeat 1 comes at 0.4 s and the
// next ones 0.09 s apart; repeat 8, at about 1.03 s, raises the count to 8 and the delay drops to
// 0.045 s.
void UVornicSceneUIKeyboard::RepeatCaret()
{
	OnKeyAction.Broadcast(RepeatAction);
	++RepeatCount;
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().SetTimer(RepeatTimer, this, &UVornicSceneUIKeyboard::RepeatCaret, RepeatCount < 8 ? 0.09f : 0.045f, false);
	}
}

// Release and pointer leaving both end up here, possibly one after the other; a second call
// changes nothing.
void UVornicSceneUIKeyboard::EndCaretRepeat()
{
	if (UWorld* World = GetWorld())
	{
		World->GetTimerManager().ClearTimer(RepeatTimer);
	}
	RepeatCount = 0;
}

namespace VornicSceneUIKeyboardFrame
{
	struct FCardBox
	{
		FVector2D Min;
		FVector2D Max;
	};

	// A widget's rectangle in the card's space; none when it is missing, not shown or not laid out.
	TOptional<FCardBox> BoxInCard(const FGeometry& CardGeometry, const UWidget* Widget)
	{
		if (!Widget || !Widget->IsVisible())
		{
			return {};
		}
		// Cached geometry is that of the last layout pass, so a widget just created has no size
		// yet and gives no box.
		const FGeometry& Geometry = Widget->GetCachedGeometry();
		const FVector2D Size = Geometry.GetLocalSize();
		if (Size.X <= 0.0 || Size.Y <= 0.0)
		{
			return {};
		}
		// Both corners pass through absolute space, the one space that card and widget share.
		const FVector2D A = CardGeometry.AbsoluteToLocal(Geometry.LocalToAbsolute(FVector2D::ZeroVector));
		const FVector2D B = CardGeometry.AbsoluteToLocal(Geometry.LocalToAbsolute(Size));
		return FCardBox{FVector2D(FMath::Min(A.X, B.X), FMath::Min(A.Y, B.Y)), FVector2D(FMath::Max(A.X, B.X), FMath::Max(A.Y, B.Y))};
	}
}

// Tells whether a position in this widget's space is on the frame, where the keyboard may be
// grabbed, or on its content. Tests run from the outside in: side margins, above and below the
// content, preview, language list, then the key rows. Without a card or a layout, the whole
// surface counts as frame.
bool UVornicSceneUIKeyboard::IsOnFrame(const FVector2D& Position) const
{
	using namespace VornicSceneUIKeyboardFrame;
	if (!Card)
	{
		return true;
	}
	const FGeometry& CardGeometry = Card->GetCachedGeometry();
	const FVector2D CardSize = CardGeometry.GetLocalSize();
	if (CardSize.X <= 0.0 || CardSize.Y <= 0.0)
	{
		return true;
	}
	const FVector2D P = CardGeometry.AbsoluteToLocal(GetCachedGeometry().LocalToAbsolute(Position));
	// The 12 is the card's padding, so this covers the left and right margins.
	if (P.X < 12.0 || P.X > CardSize.X - 12.0)
	{
		return true;
	}
	// Grows to the lowest visible content; anything below it is frame.
	double Bottom = 12.0;
	const TOptional<FCardBox> Preview = BoxInCard(CardGeometry, PreviewRow);
	const TOptional<FCardBox> Languages = BoxInCard(CardGeometry, LanguagePanel);
	if (Preview)
	{
		Bottom = Preview->Max.Y;
	}
	if (Languages)
	{
		Bottom = FMath::Max(Bottom, Languages->Max.Y);
	}
	TArray<FCardBox> Rows;
	if (KeyRows && KeyRows->IsVisible())
	{
		for (UWidget* Row : KeyRows->GetAllChildren())
		{
			TOptional<FCardBox> RowBox = BoxInCard(CardGeometry, Row);
			if (!RowBox)
			{
				continue;
			}
			// A row's keys may not span the whole row: its extent is that of its keys.
			if (const UPanelWidget* Panel = Cast<UPanelWidget>(Row))
			{
				TOptional<FCardBox> Keys;
				for (UWidget* Key : Panel->GetAllChildren())
				{
					// Blanks are not keys, so the empty end of a row counts as frame.
					if (Cast<USpacer>(Key))
					{
						continue;
					}
					if (const TOptional<FCardBox> KeyBox = BoxInCard(CardGeometry, Key))
					{
						// Only X is merged, because the row's own box supplies the vertical
						// extent.
						Keys = Keys ? FCardBox{FVector2D(FMath::Min(Keys->Min.X, KeyBox->Min.X), 0.0), FVector2D(FMath::Max(Keys->Max.X, KeyBox->Max.X), 0.0)}
									: *KeyBox;
					}
				}
				if (Keys)
				{
					RowBox->Min.X = Keys->Min.X;
					RowBox->Max.X = Keys->Max.X;
				}
			}
			Bottom = FMath::Max(Bottom, RowBox->Max.Y);
			Rows.Add(*RowBox);
		}
	}
	if (Preview ? P.Y < Preview->Min.Y : P.Y < 12.0)
	{
		return true;
	}
	if (P.Y > Bottom)
	{
		return true;
	}
	// The preview and a strip of 4 below it are content, cursor keys included.
	if (Preview && P.Y <= Preview->Max.Y + 4.0)
	{
		return false;
	}
	if (Languages && P.X >= Languages->Min.X && P.X <= Languages->Max.X && P.Y >= Languages->Min.Y && P.Y <= Languages->Max.Y)
	{
		return false;
	}
	for (const FCardBox& Row : Rows)
	{
		// The tolerance of 5 equals the gap between keys, so the gaps between rows belong to a
		// row. For keys from X 60 to 400, a point at 54 is frame and one at 56 is not.
		if (P.Y >= Row.Min.Y - 5.0 && P.Y <= Row.Max.Y + 5.0)
		{
			return P.X < Row.Min.X - 5.0 || P.X > Row.Max.X + 5.0;
		}
	}
	return false;
}

// Call it after changing either frame flag. Grabbed wins over hovered, and since the whole brush
// is replaced, fill and radius have to repeat those set in BuildLayout.
void UVornicSceneUIKeyboard::ApplyCardOutline()
{
	if (Card)
	{
		const FLinearColor Outline = bFrameGrabbed ? FVornicNewPortalStyle::Accent() : bFrameHovered ? FVornicNewPortalStyle::Border(0.35f)
																									 : FVornicNewPortalStyle::Border(0.12f);
		Card->SetBrush(FVornicNewPortalStyle::RoundedBox(FVornicSceneUIStyle::PanelFill(), 16.f, Outline, 1.f));
	}
}
