// The base of the portal's widgets: each builds its tree in code (BuildLayout), once, the first time
// its Slate widget is taken, inside a font-scale scope; the factories below are the vocabulary the
// screens are built from.
#pragma once

#include "CoreMinimal.h"
#include "Blueprint/UserWidget.h"
#include "Blueprint/WidgetTree.h"
#include "Layout/Margin.h"
#include "Math/Vector4.h"
#include "Templates/Function.h"
#include "Types/SlateEnums.h"

#include <type_traits>

#include "VornicNewPortalWidget.generated.h"

class UBorder;
class UEditableTextBox;
class UHorizontalBox;
class UImage;
class UMultiLineEditableTextBox;
class UScrollBox;
struct FSlateFontInfo;
class USizeBox;
class USpacer;
class UTextBlock;
class UTexture2D;
class UVornicNewPortalGlyphIcon;
class UVornicNewPortalLongPress;
struct FVornicNewPortalChatMessage;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalWidget : public UUserWidget
{
	GENERATED_BODY()

public:
	// Every portal widget lays itself out right to left while the culture is written that way.
	UVornicNewPortalWidget();

	// Builds the tree now when it was not built yet (taking the Slate widget); false without a tree.
	bool EnsureLayoutBuilt();
	bool IsLayoutBuilt() const { return bLayoutBuilt; }

	// Set before the widget is first built: the widget is shown straight in the viewport and follows
	// the portal's interface scale, or is a popup at the popup scale (the viewport flag wins).
	bool bViewportScaled = false;
	bool bPopupScaled = false;
	uint8 PopupScaleSlot = 0;

	// The font scale of the nearest portal widget up the outer chain that declares one, else 1.
	float EffectiveFontScale() const;

	// The next fitting pass looks at every registered text again (after a culture or style change).
	void InvalidateFitTexts();
	// The per-frame fitting pass over the registered texts.
	void ProcessFitTexts();
	// The registered texts that still exist, in the order of registration.
	TArray<UTextBlock*> GetFitTexts() const;

	// A press on a widget path holding a portal widget that answers true does not drag its in-world
	// panel (colour wheels and other drag surfaces).
	virtual bool BlocksPanelDrag() const { return false; }
	// Submission of one of this widget's fields; by default its committed event with its text.
	virtual void OnVornicFieldSubmitted(UWidget* Field);
	// The fixed, non-editable text shown before one of this widget's fields.
	virtual FString GetFieldFixedPrefix(const UWidget* Field) const { (void)Field; return FString(); }
	// True keeps the click and touch methods of the buttons in this widget's tree on the compact shell.
	virtual bool KeepsOwnClickMethod() const { return false; }
	// Modal dialogs close on a press outside their card only when this allows it. On the compact
	// shell a press outside first dismisses a focused text field (and its on-screen keyboard): the
	// answer is false when it did.
	virtual bool CloseOnClickOutside() const;
	// A positive value is the font scale of every text built by this widget and the widgets it made.
	virtual float DeclaredFontScale() const { return 0.f; }
	// True lets one-line labels that overflow wrap before they shrink (the scene UI's roots).
	virtual bool WrapsOverflowingLabels() const { return false; }

	// The portal lists that a laser drag on an in-world panel scrolls (every scroll box made by
	// NewScrollBox or NewWidget). Along a
	// widget path: the deepest registered box on it that can scroll (end offset above 1). At a point
	// of the panel's window: the smallest visible registered box that can scroll and contains it.
	static class UScrollBox* FindPortalScrollBoxInPath(const class FWidgetPath& Path);
	static class UScrollBox* FindPortalScrollBoxAt(const FVector2D& ScreenPosition);

	// Interface scales. The portal's scale for a viewport of that size: its shorter side over 1080
	// (never below 1), raised by half the window's DPI factor above 1.
	static float DesiredPortalScale(const FVector2D& ViewportSize);
	// The scale that, under the engine's own DPI curve, gives the portal scale (viewport widgets).
	static float MobileUIScale();
	// The portal content's overall scale on screen: the curve value times MobileUIScale.
	static float PortalNetUIScale();
	// The scale of a popup before it first ticks: the net scale over the window's DPI factor.
	static float PopupUIScale();
	// The tallest a popup list may be in layout units: the viewport height over the net scale less
	// Reserve, never below 180 (320 without a viewport).
	static float PopupListMaxHeight(float Reserve);
	// The last layout scale a ticking popup of that slot recorded (0 until one did).
	static float PopupOuterScale(uint8 Slot);
	static void ResetPopupOuterScales();
	// The scaler this widget's content is shown in (a viewport or popup widget once built), or null.
	class SDPIScaler* GetScaler() const;

	// Adds Child to Parent with the slot's alignment and padding; a positive Fill gives a box slot
	// that fill weight (automatic size otherwise). The slot, or null.
	static class UPanelSlot* AddTo(class UPanelWidget* Parent, UWidget* Child, EHorizontalAlignment H = HAlign_Fill,
		EVerticalAlignment V = VAlign_Fill, const FMargin& Padding = FMargin(0.f), float Fill = 0.f);
	// A button drawn with rounded brushes of the given fills (hovered and pressed derived).
	// A portal tooltip with Text on Widget (owned by it); nothing for a null widget or an empty text.
	static void SetPortalTooltip(UWidget* Widget, const FString& Text);
	// Text marked for right-to-left display in a right-to-left culture: a leading right-to-left mark
	// before Latin text that precedes the first right-to-left letter, Latin or digit-only text
	// isolated left to right; unchanged otherwise.
	static FString FlowText(const FString& Text);
	// The margin as given: the engine mirrors paddings of layouts that follow the culture.
	static FMargin FlowMargin(float Left, float Top, float Right, float Bottom) { return FMargin(Left, Top, Right, Bottom); }
	// Corner radii (top-left, top-right, bottom-right, bottom-left) for a brush, which the engine
	// never mirrors: under a right-to-left culture the left and right corners swap.
	static FVector4 FlowCorners(const FVector4& Radii);
	// A text that overflows its space is cut where it ends and drawn with an ellipsis ("overflow
	// shown as an ellipsis, clipped on demand"); null is ignored. The block itself, for chaining.
	static UTextBlock* ClipWithEllipsis(UTextBlock* Block);
	// Under a right-to-left culture texts and fields are justified to the right.
	static void ApplyFlowJustification(UTextBlock* Block);
	static void ApplyFlowInputJustification(UEditableTextBox* Box);
	static void ApplyFlowInputJustification(UMultiLineEditableTextBox* Box);

	// Chat labels. A day separator: "Today" on the day of Now, else "%d, %b" (with ", %Y" in another
	// year); the one-argument form compares with the local time now.
	static FString ChatDayLabel(const FDateTime& Date);
	static FString ChatDayLabel(const FDateTime& Date, const FDateTime& Now);
	// "%H:%M" of the message's time, or its time text when it has none.
	static FString ChatTimeLabel(const FVornicNewPortalChatMessage& Message);
	// The width chat bubbles wrap at: the container's last width less Reserve (300 when it was not
	// laid out yet), never below 140.
	static float ChatBubbleWrapWidth(const UWidget* Container, float Reserve);
	static void StyleButton(class UButton* Button, const FLinearColor& Fill, float Radius, const FLinearColor& Outline = FLinearColor::Transparent,
		float OutlineWidth = 0.f);

protected:
	// Every subclass builds its whole tree here.
	virtual void BuildLayout() {}
	TSharedRef<SWidget> RebuildWidget() override;

	// A new widget of the tree (an engine-made name when Name is empty).
	template <typename T>
	T* MakeWidget(const TCHAR* Name)
	{
		return WidgetTree ? WidgetTree->ConstructWidget<T>(T::StaticClass(), Name && *Name ? FName(Name) : FName()) : nullptr;
	}
	// Editable text boxes made here are justified for the culture's direction and follow their
	// content's script (see RegisterFieldContentFont); scroll boxes made here are portal lists that
	// laser drags scroll (see RegisterPortalScrollBox).
	template <typename T>
	T* NewWidget(const TCHAR* Name = nullptr)
	{
		T* Made = MakeWidget<T>(Name);
		if (Made && IsFieldWithContentFont(Made))
		{
			ApplyFlowFieldJustification(Made);
			RegisterFieldContentFont(Made);
		}
		if constexpr (std::is_base_of_v<UScrollBox, T>)
		{
			RegisterPortalScrollBox(Made);
		}
		return Made;
	}
	// A button holding a text, its label returned through OutLabel.
	class UButton* MakeTextButton(const TCHAR* Name, const FString& Text, UTextBlock*& OutLabel);

	// A text in the portal body font at Size, tinted, marked for the reading direction (FlowText),
	// at the script's line height and ink shift and justified for the culture.
	UTextBlock* NewText(const FString& Text, float Size, const FLinearColor& Color, const FName& Typeface = TEXT("Regular"),
		const TCHAR* Name = nullptr);
	UTextBlock* NewHeading(const FString& Text, float Size, const FLinearColor& Color, const TCHAR* Name = nullptr);
	UTextBlock* NewMonoText(const FString& Text, float Size, const FLinearColor& Color, const TCHAR* Name = nullptr);
	// A glyph of the portal icon font.
	UVornicNewPortalGlyphIcon* NewIcon(const FName& Glyph, float Size, const FLinearColor& Color, const TCHAR* Name = nullptr);
	// A picture Size by Size, tinted; collapsed without a texture.
	UImage* NewTextureIcon(UTexture2D* Texture, float Size, const FLinearColor& Tint, const TCHAR* Name = nullptr);
	// The edition's logo for this world, Height high at its own proportions (Height wide when the
	// texture has no height), hit-test invisible; none when the world has no logo.
	UImage* NewBrandedLogo(float Height, const TCHAR* Name = nullptr);
	USpacer* NewSpacer(float Width, float Height);
	// A row of texts from a pattern of words and numbered placeholders ("{0} of {1}"): each argument
	// and each run of literal text is one MakeText(text, bIsArgument) item, vertically centred; Gap
	// goes before an item where the pattern has white space beside a placeholder.
	UHorizontalBox* NewPatternRow(const FString& Pattern, const TArray<FString>& Args, float Gap,
		TFunctionRef<UTextBlock*(const FString& Text, bool bIsArgument)> MakeText);
	// A pill with a round initial and the name.
	UBorder* NewContactPill(const FString& Name);
	// A text made at once in the font of its own script (Arabic, CJK, ...), not only once the fitting
	// pass has seen it.
	UTextBlock* NewScriptText(const FString& Text, float Size, const FLinearColor& Color, const FName& Typeface = TEXT("Regular"));
	// A chat message: regular text in the font of its own script, wrapped at WrapWidth (breaking long
	// words between characters); it follows script changes but never shrinks.
	UTextBlock* NewChatMessageText(const FString& Text, int32 Size, const FLinearColor& Color, float WrapWidth);
	// Content wrapped so that holding it calls OnCopy with Text (as it was when made).
	UVornicNewPortalLongPress* NewChatHoldToCopy(UWidget* Content, const FString& Text, TFunction<void(const FString&)> OnCopy);
	// A scroll box of that orientation with the portal's thumb colours, registered for the finders.
	class UScrollBox* NewScrollBox(EOrientation Orientation, const TCHAR* Name = nullptr);
	// Adds the box to the lists the finders search (once; null is ignored).
	static void RegisterPortalScrollBox(class UScrollBox* Box);
	// A border with a rounded brush whose padding is the outline's width, so content never covers the
	// outline.
	UBorder* NewRoundedBorder(const FLinearColor& Fill, float Radius, const FLinearColor& Outline, float OutlineWidth, const TCHAR* Name = nullptr);
	// The same border with the screen's own padding around its content.
	UBorder* NewPaddedRoundedBorder(const FLinearColor& Fill, float Radius, const FLinearColor& Outline, float OutlineWidth, const FMargin& Padding,
		const TCHAR* Name = nullptr);
	// A 1.5-unit wide strip in the style's Border(Weight) colour.
	USizeBox* NewVerticalRule(float Weight);
	// A 1.5-unit high strip across its slot in the style's Border(Weight) colour.
	USizeBox* NewHorizontalRule(float Weight);
	// A short line of Width x Height (neither below 1.5) in the style's Border(Alpha) colour.
	USizeBox* NewDivider(float Width, float Height, float Alpha);
	// Fitting: a one-line text that does not fit its space shrinks one step per layout down to 85 %
	// of its size, then is drawn cut with an ellipsis and gets its full text as a portal tooltip; it
	// grows back when room returns. The text factories register their blocks.
	void RegisterFitText(UTextBlock* Block);
	// A registered block whose words longer than its line are split with a hyphen instead of fitting.
	void EnableHyphenWrap(UTextBlock* Block);
	// A single-line or multi-line editable text box whose typed content is in a script the body font
	// does not cover takes that script's font, and its own back after.
	void RegisterFieldContentFont(UWidget* Field);
	void UpdateFieldContentFonts();
	static bool IsFieldWithContentFont(const UWidget* Widget);
	// ApplyFlowInputJustification of a single-line or multi-line editable text box.
	static void ApplyFlowFieldJustification(UWidget* Field);
	void NativeTick(const FGeometry& MyGeometry, float InDeltaTime) override;

public:
	// Text with every word wider than MaxWidth (in Font) split into lines ending in "-"; leading
	// right-to-left marks start every continuation line. Unchanged when nothing had to be split.
	static FString HyphenWrapText(const FString& Text, const FSlateFontInfo& Font, float MaxWidth);
	// On the compact shell a button presses only on a clean tap, so a drag over it scrolls.
	static void MakeTouchScrollFriendly(class UButton* Button);
	// On the compact shell (not the headset's): Field under a transparent guard that takes the taps
	// that start a scroll and focuses the field on a clean one; the widget to place instead of Field.
	UWidget* WrapFieldForTouchScroll(UWidget* Field);

protected:

	// On the compact shell: the card's padding 14 and centred, its width kept within 400..760.
	void MakeCompactClamped(UBorder* Border, USizeBox* Box);

private:
	// The text factories' shared steps: the reading-direction marks, font, colour, line height, ink
	// shift, justification and fitting.
	UTextBlock* MakeStyledText(const FString& Text, const FSlateFontInfo& Font, float LineHeight, float InkShift, const FLinearColor& Color,
		const TCHAR* Name);

	struct FFitTextEntry
	{
		TWeakObjectPtr<UTextBlock> Text;
		int32 BaseSize = 0;
		bool bWrapTried = false;
		bool bHyphenWrap = false;
		// Only the script's font is followed: the text is never shrunk or cut.
		bool bScriptFontOnly = false;
		// The text before hyphen wrapping and the text it last set.
		FString HyphenSource;
		FString HyphenResult;
		// The block's text at the last pass (compared by identity), and the font to go back to.
		FText LastText;
		TWeakObjectPtr<UObject> InitialFontObject;
		FName InitialTypeface;
		float LastWidth = -1.f;
		float LastDesired = -1.f;
		bool bEllipsized = false;
		int32 OverflowSize = 0;
		float OverflowWidth = 0.f;
		float GrowWidth = 0.f;
	};

	// Fitting's first step under a widget that lets labels wrap: a one-line label of several words
	// in a vertical box (no fixed-height box above it) becomes a wrapping label.
	bool TryWrapOverflow(FFitTextEntry& Entry, UTextBlock* Block);
	void ProcessHyphenWrap(FFitTextEntry& Entry, UTextBlock* Block);
	// A block whose text needs another script's font takes it, and its own font back after.
	static void ApplyScriptFont(FFitTextEntry& Entry, UTextBlock* Block, const FString& Text);
	void SweepTouchScrollFriendly();
	void UpdateFieldGuards();

	struct FFieldFontEntry
	{
		TWeakObjectPtr<UWidget> Field;
		FString LastText;
		bool bCaptured = false;
		// A field that started on the engine's default font (no font object) goes back to it.
		bool bInitialDefault = false;
		TWeakObjectPtr<UObject> InitialFontObject;
		FName InitialTypeface;
	};
	TArray<FFieldFontEntry> FieldFonts;

	struct FFieldGuard
	{
		TWeakObjectPtr<UWidget> Guard;
		TWeakObjectPtr<UWidget> Field;
	};

	TArray<FFitTextEntry> FitTexts;
	TArray<FFieldGuard> FieldGuards;
	float TouchSweepCountdown = 0.f;
	bool bLayoutBuilt = false;
};
