// A touch and laser-pointer keyboard for in-world use: a card with a preview of the text being
// edited, four rows of character keys from the active layout, a row of function keys and a language
// picker. It edits nothing itself: every typed character and editing action is reported, and the
// editor sends the field's text and caret back.
#pragma once

#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"
#include "VornicSceneUIKeyboard.generated.h"

class UBorder;
class UHorizontalBox;
class UImage;
class UScrollBox;
class USizeBox;
class UTextBlock;
class UVerticalBox;
class UVornicNewPortalTextButton;
enum class EVornicNewPortalTextButtonVariant : uint8;
struct FVornicKeyboardLayout;

UENUM()
enum class EVornicKeyboardAction : uint8
{
	Backspace = 0,
	Enter = 1,
	Close = 2,
	CursorLeft = 3,
	CursorRight = 4,
};

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIKeyboard : public UVornicNewPortalWidget
{
	GENERATED_BODY()

public:
	// Switches the layout; the same layout under the same code (any case) changes nothing.
	void SetLayoutCulture(const FString& Culture);
	// A field's text; CaretLine and CaretColumn (-1 for none) are set by the caller first.
	void SetPreviewText(const FText& Text);
	void ApplyCardOutline();
	// Whether a point in the widget's own coordinates lies on the card's frame (the grab area)
	// rather than on a key, the preview or the language list.
	bool IsOnFrame(const FVector2D& Position) const;
	float DeclaredFontScale() const override { return 1.f; }

	// The keys of a row as they are labelled now (the symbol layer ignores Shift).
	FString RowCharacters(int32 Row) const;
	void UpdateKeyMetrics();
	// The height of one preview line: the preview font's tallest character, 24 without a text
	// measuring renderer.
	float PreviewLineHeight() const;

	// The keys' presses, as a user's.
	void PressCharacter(TCHAR Character);
	void PressShift();
	void PressLayer();
	void PressLanguage();
	void BeginCaretRepeat(EVornicKeyboardAction Action);
	void EndCaretRepeat();

	TMulticastDelegate<void(TCHAR)> OnCharacterTyped;
	TMulticastDelegate<void(EVornicKeyboardAction)> OnKeyAction;

	EVornicKeyboardAction RepeatAction = EVornicKeyboardAction::CursorLeft;
	FTimerHandle RepeatTimer;
	int32 RepeatCount = 0;
	int32 CaretLine = -1;
	int32 CaretColumn = -1;
	FText PreviewValue;
	FTimerHandle BlinkTimer;
	bool bCaretShown = true;
	bool bShift = false;
	bool bCapsLock = false;
	bool bSymbols = false;
	bool bShowEnterKey = true;
	FString LayoutCulture;
	const FVornicKeyboardLayout* ActiveLayout = nullptr;
	float KeySize = 62.f;
	bool bFrameGrabbed = false;
	bool bFrameHovered = false;

	UPROPERTY(Transient)
	UVerticalBox* KeyRows = nullptr;
	UPROPERTY(Transient)
	UBorder* Card = nullptr;
	UPROPERTY(Transient)
	UWidget* PreviewRow = nullptr;
	UPROPERTY(Transient)
	UTextBlock* PreviewText = nullptr;
	UPROPERTY(Transient)
	USizeBox* PreviewBox = nullptr;
	UPROPERTY(Transient)
	UScrollBox* PreviewScroll = nullptr;
	// The caret bar over the preview text.
	UPROPERTY(Transient)
	UImage* PreviewCaret = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* ShiftKey = nullptr;
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* LayerKey = nullptr;
	// The language key of the current build.
	UPROPERTY(Transient)
	UVornicNewPortalTextButton* LanguageKey = nullptr;
	UPROPERTY(Transient)
	USizeBox* LanguagePanel = nullptr;

protected:
	void BuildLayout() override;

private:
	void RebuildKeys();
	UWidget* BuildPreview();
	void ApplyPreviewText();
	void StartCaretBlink();
	void ToggleCaret();
	void RepeatCaret();
	UWidget* BuildLanguageList();
	// The three key factories: a character key (font 20), a labelled key and a glyph key (font 16);
	// all fire on the press and never take the focus.
	UVornicNewPortalTextButton* BuildCharKey(TCHAR Character);
	UVornicNewPortalTextButton* BuildLabelKey(const FString& Label, const FString& Tooltip, EVornicNewPortalTextButtonVariant Variant);
	UVornicNewPortalTextButton* BuildIconKey(const FName& Glyph, const FString& Tooltip, EVornicNewPortalTextButtonVariant Variant);
	UVornicNewPortalTextButton* NewKey(const FString& Label, EVornicNewPortalTextButtonVariant Variant, const FName& Glyph, int32 FontSize);
	void AddKey(UHorizontalBox* Row, UWidget* Key, float Width, bool bGap);
	void AddBlank(UHorizontalBox* Row, float Width);
	UHorizontalBox* BuildKeyRow(const FString& Characters, float LeadingSpace);
	void ShowKeyRows();
};
