/*
 * Gives portal widgets their common base: it builds the layout once, makes styled child widgets
 * and keeps them fitting as sizes, texts and scripts change. RebuildWidget calls BuildLayout under
 * the inherited font scale. The text makers register their blocks in FitTexts, and NativeTick then
 * shrinks, wraps, hyphenates or refonts them, updates the guards over input fields and records the
 * scale seen by popups. Popup scales and scroll boxes live in file-wide state, so one widget can
 * read what another recorded.
 */
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalWidget.h"

#include "Components/Border.h"
#include "Components/BorderSlot.h"
#include "Components/AlignedPanelSlot.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/MultiLineEditableTextBox.h"
#include "Components/HorizontalBoxSlot.h"
#include "Components/PanelWidget.h"
#include "Components/ScrollBox.h"
#include "Layout/WidgetPath.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBoxSlot.h"
#include "Components/Overlay.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "Engine/Texture2D.h"
#include "Engine/Engine.h"
#include "Engine/Texture2D.h"
#include "Engine/GameViewportClient.h"
#include "Engine/Texture2D.h"
#include "Slate/SObjectWidget.h"
#include "Widgets/Layout/SDPIScaler.h"
#include "Widgets/SWindow.h"
#include "Styling/SlateTypes.h"
#include "Fonts/FontMeasure.h"
#include "Framework/Application/SlateApplication.h"
#include "Rendering/SlateRenderer.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalFieldSubmit.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTooltip.h"
#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Spacer.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLongPress.h"
#include "GUI/UserPortal/NewPortalUI/People/VornicNewPortalPeopleTypes.h"

UVornicNewPortalWidget::UVornicNewPortalWidget()
{
	FlowDirectionPreference = EFlowDirectionPreference::Culture;
}

// Makes the layout exist before the widget is shown: TakeWidget leads to RebuildWidget, which runs
// BuildLayout. The result is false if there is still no WidgetTree to build into.
bool UVornicNewPortalWidget::EnsureLayoutBuilt()
{
	if (!bLayoutBuilt)
	{
		Initialize();
		TakeWidget();
	}
	return bLayoutBuilt;
}

float UVornicNewPortalWidget::EffectiveFontScale() const
{
	for (const UObject* Current = this; Current; Current = Current->GetOuter())
	{
		if (const UVornicNewPortalWidget* Portal = Cast<const UVornicNewPortalWidget>(Current))
		{
			const float Declared = Portal->DeclaredFontScale();
			if (Declared > 0.f)
			{
				return Declared;
			}
		}
	}
	return 1.f;
}

namespace VornicPortalWidgetScale
{
	// Entry N: the last layout scale recorded by a ticking popup of slot N (menu host 0, tooltip 1).
	float GPopupOuterScale[2] = {0.f, 0.f};

	UGameViewportClient* Viewport()
	{
		return GEngine ? GEngine->GameViewport : nullptr;
	}

	// The engine's DPI curve value at the viewport's size (1 without a viewport).
	float CurveValue()
	{
		const UGameViewportClient* Client = Viewport();
		return Client ? Client->GetDPIScale() : 1.f;
	}

	// The game viewport window's DPI factor; 0 without a window.
	float WindowDPI()
	{
		const UGameViewportClient* Client = Viewport();
		const TSharedPtr<SWindow> Window = Client ? Client->GetWindow() : nullptr;
		return Window ? Window->GetDPIScaleFactor() : 0.f;
	}
}

// Gives the scale wanted on screen, before the engine's own factors are taken out. The shorter
// side counts, so turning the screen does not change the size. Only half of the window DPI beyond
// 1 is added: 3840 by 2160 at DPI 1.5 gives 2160 / 1080 = 2, then 2 * 1.25 = 2.5.
float UVornicNewPortalWidget::DesiredPortalScale(const FVector2D& ViewportSize)
{
	const double Shorter = FMath::Min(ViewportSize.X, ViewportSize.Y);
	// The negated test catches a NaN as well as zero and negative sizes.
	if (!(Shorter > 0.0))
	{
		return 1.f;
	}
	float Scale = FMath::Max(float(Shorter / 1080.0), 1.f);
	const float DPI = VornicPortalWidgetScale::WindowDPI();
	if (DPI > 0.0001f)
	{
		Scale *= 1.f + (DPI - 1.f) * 0.5f;
	}
	return Scale;
}

// The engine already multiplies viewport content by its DPI curve, so that factor is divided out:
// a wanted 2.5 under a curve of 1.25 leaves 2 for the scaler, and 1.25 * 2 is 2.5 again.
float UVornicNewPortalWidget::MobileUIScale()
{
	const UGameViewportClient* Client = VornicPortalWidgetScale::Viewport();
	if (!Client)
	{
		return 1.f;
	}
	FVector2D Size;
	Client->GetViewportSize(Size);
	float Curve = VornicPortalWidgetScale::CurveValue();
	if (!(Curve > 0.0001f))
	{
		Curve = 1.f;
	}
	return DesiredPortalScale(Size) / Curve;
}

// Multiplies the curve back in, which yields the whole scale from portal units to viewport pixels,
// 1.25 * 2 = 2.5 in the numbers above. Popup scales and list heights start from this value.
float UVornicNewPortalWidget::PortalNetUIScale()
{
	if (!VornicPortalWidgetScale::Viewport())
	{
		return 1.f;
	}
	return FMath::Max(VornicPortalWidgetScale::CurveValue(), 0.0001f) * MobileUIScale();
}

// A first estimate for a popup whose slot has no recorded scale: it assumes that the window DPI is
// the one factor around the popup. Once a scale is recorded, the attribute in RebuildWidget
// divides by that instead.
float UVornicNewPortalWidget::PopupUIScale()
{
	if (!VornicPortalWidgetScale::Viewport())
	{
		return 1.f;
	}
	float DPI = VornicPortalWidgetScale::WindowDPI();
	if (!(DPI > 0.0001f))
	{
		DPI = 1.f;
	}
	return PortalNetUIScale() / DPI;
}

// Converts the viewport height into portal units and keeps Reserve of them free: 2160 pixels at a
// net scale of 2.5 are 864 units, and a Reserve of 100 leaves 764. The result is at least 180,
// however large Reserve is, and 320 when no viewport size is known.
float UVornicNewPortalWidget::PopupListMaxHeight(float Reserve)
{
	const UGameViewportClient* Client = VornicPortalWidgetScale::Viewport();
	FVector2D Size(0.0, 0.0);
	if (Client)
	{
		Client->GetViewportSize(Size);
	}
	if (!(Size.Y > 0.0))
	{
		return 320.f;
	}
	return FMath::Max(180.f, float(Size.Y) / FMath::Max(PortalNetUIScale(), 0.0001f) - Reserve);
}

// 0 stands both for an unknown slot and for one with nothing recorded since the last reset, so
// callers must test it before dividing.
float UVornicNewPortalWidget::PopupOuterScale(uint8 Slot)
{
	return Slot < 2 ? VornicPortalWidgetScale::GPopupOuterScale[Slot] : 0.f;
}

void UVornicNewPortalWidget::ResetPopupOuterScales()
{
	VornicPortalWidgetScale::GPopupOuterScale[0] = 0.f;
	VornicPortalWidgetScale::GPopupOuterScale[1] = 0.f;
}

// On the compact shell a click made while a text field has focus takes that focus away and answers
// false; the next click, with no field focused, gets true. On other shells the answer is true at
// once.
bool UVornicNewPortalWidget::CloseOnClickOutside() const
{
	if (!FVornicNewPortalStyle::IsCompactShell() || !FSlateApplication::IsInitialized())
	{
		return true;
	}
	bool bCleared = false;
	FSlateApplication& Slate = FSlateApplication::Get();
	// Users are gathered first and their focus is cleared after the walk, because clearing it can
	// run focus handlers in the middle of the iteration.
	TArray<int32> Users;
	Slate.ForEachUser([&Users](FSlateUser& User)
	{
		const TSharedPtr<SWidget> Focused = User.GetFocusedWidget();
		if (!Focused)
		{
			return;
		}
		const FString Type = Focused->GetTypeAsString();
		// Focus rests on the inner Slate editing widget, not on the UMG box around it, so the test
		// goes by Slate type names.
		for (const TCHAR* Field : {TEXT("SEditableText"), TEXT("SMultiLineEditableText"), TEXT("SVirtualKeyboardEntry"), TEXT("SMultiLineVirtualKeyboardEntry")})
		{
			if (Type.Equals(Field, ESearchCase::IgnoreCase))
			{
				Users.Add(User.GetUserIndex());
				break;
			}
		}
	}, true);
	for (const int32 User : Users)
	{
		Slate.ClearUserFocus(uint32(User), EFocusCause::Cleared);
		bCleared = true;
	}
	return !bCleared;
}

TSharedRef<SWidget> UVornicNewPortalWidget::RebuildWidget()
{
	if (!bLayoutBuilt && WidgetTree)
	{
		// Set before BuildLayout, so a call that comes back here during the build does not start a
		// second one. Slate widgets can be released and rebuilt many times, while the UMG tree
		// made here is kept.
		bLayoutBuilt = true;
		FVornicNewPortalStyle::FFontScaleScope Scope(EffectiveFontScale());
		BuildLayout();
	}
	// The layout must be in WidgetTree by now, since the base class makes its Slate content from
	// the tree's root.
	const TSharedRef<SWidget> Built = Super::RebuildWidget();
	// Portal layouts place things at fractional units (scaled fonts, centred glyphs): drawn unsnapped.
	Built->SetPixelSnapping(EWidgetPixelSnapping::Disabled);
	// The scaler goes between the user widget's own Slate widget and its content, so this widget
	// ticks (and records a popup's scale) at the geometry outside the scaler.
	if (bViewportScaled || bPopupScaled)
	{
		SObjectWidget& Object = static_cast<SObjectWidget&>(*Built);
		TAttribute<float> Scale;
		// Viewport scaling wins when both flags are set. Either way the scale is an attribute
		// computed when read, so a resized window or a newly recorded popup scale takes effect
		// without a rebuild.
		if (bViewportScaled)
		{
			Scale = TAttribute<float>::CreateLambda([] { return MobileUIScale(); });
		}
		else
		{
			// Copied out so that the lambda holds no pointer to this widget.
			const uint8 Slot = PopupScaleSlot;
			Scale = TAttribute<float>::CreateLambda([Slot]()
			{
				const float Outer = PopupOuterScale(Slot);
				// The outer scale times the scaler must come to the net scale: with a net 2.5 and
				// a recorded 1.25 the scaler gets 2.
				return Outer > 0.0001f ? PortalNetUIScale() / Outer : PopupUIScale();
			});
		}
		// The scaler only lays out: a point it covers belongs to its content or passes through.
		Object.SetContent(SNew(SDPIScaler).DPIScale(Scale).Visibility(EVisibility::SelfHitTestInvisible)[Object.GetContent()]);
	}
	return Built;
}

SDPIScaler* UVornicNewPortalWidget::GetScaler() const
{
	const TSharedPtr<SWidget> Slate = GetCachedWidget();
	if (!Slate || (!bViewportScaled && !bPopupScaled))
	{
		return nullptr;
	}
	const TSharedRef<SWidget> Content = static_cast<SObjectWidget&>(*Slate).GetContent();
	return Content->GetType() == FName(TEXT("SDPIScaler")) ? static_cast<SDPIScaler*>(&Content.Get()) : nullptr;
}

UButton* UVornicNewPortalWidget::MakeTextButton(const TCHAR* Name, const FString& Text, UTextBlock*& OutLabel)
{
	UButton* Button = MakeWidget<UButton>(Name);
	OutLabel = MakeWidget<UTextBlock>(*(FString(Name) + TEXT("Label")));
	if (Button && OutLabel)
	{
		OutLabel->SetText(FText::FromString(Text));
		Button->AddChild(OutLabel);
	}
	return Button;
}

UTextBlock* UVornicNewPortalWidget::NewText(const FString& Text, float Size, const FLinearColor& Color, const FName& Typeface, const TCHAR* Name)
{
	// The scope has to stay alive through the return expression, where font, line height and ink
	// shift are looked up under the same font scale.
	FVornicNewPortalStyle::FFontScaleScope Scope(EffectiveFontScale());
	return MakeStyledText(Text, FVornicNewPortalStyle::Font(Size, Typeface), FVornicNewPortalStyle::LineHeightPercent(), FVornicNewPortalStyle::LineInkShift(Size),
		Color, Name);
}

UTextBlock* UVornicNewPortalWidget::MakeStyledText(const FString& Text, const FSlateFontInfo& Font, float LineHeight, float InkShift, const FLinearColor& Color,
	const TCHAR* Name)
{
	UTextBlock* Block = MakeWidget<UTextBlock>(Name);
	if (!Block)
	{
		return nullptr;
	}
	Block->SetText(FText::FromString(FlowText(Text)));
	Block->SetFont(Font);
	Block->SetColorAndOpacity(FSlateColor(Color));
	Block->SetLineHeightPercentage(LineHeight);
	// Scripts whose glyphs sit low in their line box are moved up by that much.
	if (InkShift > 0.f)
	{
		Block->SetRenderTranslation(FVector2D(0.f, -InkShift));
	}
	ApplyFlowJustification(Block);
	// Comes after SetFont because the entry remembers this font's size, object and typeface as the
	// state to return to.
	RegisterFitText(Block);
	return Block;
}

void UVornicNewPortalWidget::RegisterFitText(UTextBlock* Block)
{
	if (!Block)
	{
		return;
	}
	FFitTextEntry Entry;
	Entry.Text = Block;
	Entry.BaseSize = static_cast<int32>(Block->GetFont().Size);
	Entry.InitialFontObject = Block->GetFont().FontObject.Get();
	Entry.InitialTypeface = Block->GetFont().TypefaceFontName;
	FitTexts.Add(Entry);
}

void UVornicNewPortalWidget::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	// The slot test keeps the write inside the two-entry array, and a zero scale is not stored,
	// since readers take 0 as nothing recorded.
	if (bPopupScaled && PopupScaleSlot < 2 && MyGeometry.Scale > 0.0001f)
	{
		VornicPortalWidgetScale::GPopupOuterScale[PopupScaleSlot] = MyGeometry.Scale;
	}
	ProcessFitTexts();
	// The first sweep on the first tick, then every half second; only on the compact shell.
	if (FVornicNewPortalStyle::IsCompactShell() && WidgetTree && !KeepsOwnClickMethod())
	{
		TouchSweepCountdown -= InDeltaTime;
		if (TouchSweepCountdown <= 0.f)
		{
			TouchSweepCountdown = 0.5f;
			SweepTouchScrollFriendly();
		}
	}
	UpdateFieldGuards();
	UpdateFieldContentFonts();
}

void UVornicNewPortalWidget::EnableHyphenWrap(UTextBlock* Block)
{
	for (FFitTextEntry& Entry : FitTexts)
	{
		// Testing Block matters: an entry whose text is gone yields null and would otherwise match
		// a null argument. A block that was never registered is passed over silently.
		if (Entry.Text.Get() == Block && Block)
		{
			Entry.bHyphenWrap = true;
		}
	}
}

// With the precise methods a press that turns into a drag is no longer a click, so a scroll box
// around the button can take the gesture. Repeating the call is harmless, which lets the sweep
// visit the same buttons again and catch those added later.
void UVornicNewPortalWidget::MakeTouchScrollFriendly(UButton* Button)
{
	if (!Button || !FVornicNewPortalStyle::IsCompactShell())
	{
		return;
	}
	Button->SetClickMethod(EButtonClickMethod::PreciseClick);
	Button->SetTouchMethod(EButtonTouchMethod::PreciseTap);
}

void UVornicNewPortalWidget::SweepTouchScrollFriendly()
{
	// Only this widget's own tree: portal widgets nested in it sweep theirs.
	WidgetTree->ForEachWidget([](UWidget* Widget)
	{
		if (UButton* Button = Cast<UButton>(Widget))
		{
			MakeTouchScrollFriendly(Button);
		}
	});
}

// Lays a transparent button over an input field, so that a touch starting there does not go
// straight into the field. A tap gives the field focus, after which UpdateFieldGuards hides the
// guard. Callers must add the returned widget: the holder, or the field itself on other shells and
// when creation fails.
UWidget* UVornicNewPortalWidget::WrapFieldForTouchScroll(UWidget* Field)
{
	if (!Field)
	{
		return nullptr;
	}
	if (!FVornicNewPortalStyle::IsCompactShell() || FVornicNewPortalStyle::IsVRShell())
	{
		return Field;
	}
	UOverlay* Holder = NewWidget<UOverlay>();
	UVornicNewPortalTextButton* Guard = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass());
	if (!Holder || !Guard)
	{
		return Field;
	}
	Guard->bGlow = false;
	Guard->bTransparent = true;
	Guard->Configure(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 1, FMargin(0.f), 0.f, HAlign_Center, NAME_None);
	// An overlay puts later children on top, so the guard has to be added after the field to
	// receive the touch first.
	AddTo(Holder, Field, HAlign_Fill, VAlign_Fill);
	AddTo(Holder, Guard, HAlign_Fill, VAlign_Fill);
	// Held weakly because the handler does not own the field; if the field is gone or has no Slate
	// widget yet, the tap does nothing.
	TWeakObjectPtr<UWidget> WeakField(Field);
	Guard->OnClicked.AddLambda([WeakField]()
	{
		UWidget* Target = WeakField.Get();
		const TSharedPtr<SWidget> Slate = Target ? Target->GetCachedWidget() : nullptr;
		if (Slate && FSlateApplication::IsInitialized())
		{
			FSlateApplication::Get().SetUserFocus(0, Slate, EFocusCause::Mouse);
		}
	});
	FieldGuards.Add({Guard, Field});
	return Holder;
}

bool UVornicNewPortalWidget::IsFieldWithContentFont(const UWidget* Widget)
{
	return Widget && (Widget->IsA<UEditableTextBox>() || Widget->IsA<UMultiLineEditableTextBox>());
}

// Stores no font yet: the field's own font is captured at its first text change, so styling set
// between registration and that moment still counts as the original.
void UVornicNewPortalWidget::RegisterFieldContentFont(UWidget* Field)
{
	if (!IsFieldWithContentFont(Field))
	{
		return;
	}
	FFieldFontEntry& Entry = FieldFonts.AddDefaulted_GetRef();
	Entry.Field = Field;
}

// Gives an input field a font for the script typed into it, and restores its own when the text no
// longer calls for one. It runs every tick, so the comparison with LastText keeps it cheap: the
// script is examined after a change only. Walking backwards lets entries of destroyed fields be
// removed without skipping a neighbour.
void UVornicNewPortalWidget::UpdateFieldContentFonts()
{
	for (int32 Index = FieldFonts.Num() - 1; Index >= 0; --Index)
	{
		FFieldFontEntry& Entry = FieldFonts[Index];
		UWidget* Field = Entry.Field.Get();
		UEditableTextBox* Line = Cast<UEditableTextBox>(Field);
		UMultiLineEditableTextBox* Lines = Cast<UMultiLineEditableTextBox>(Field);
		if (!Line && !Lines)
		{
			FieldFonts.RemoveAt(Index);
			continue;
		}
		const FString Text = (Line ? Line->GetText() : Lines->GetText()).ToString();
		if (Text.Equals(Entry.LastText, ESearchCase::IgnoreCase))
		{
			continue;
		}
		Entry.LastText = Text;
		FSlateFontInfo& Font = Line ? Line->WidgetStyle.TextStyle.Font : Lines->TextStyle.Font;
		// Captured once, before the first font change below; taken later, it would record a script
		// font as the original.
		if (!Entry.bCaptured)
		{
			Entry.InitialFontObject = const_cast<UObject*>(Font.FontObject.Get());
			Entry.InitialTypeface = Font.TypefaceFontName;
			// A weak pointer reads null both for no object and for a destroyed one, so the first
			// case is noted separately.
			Entry.bInitialDefault = Font.FontObject.Get() == nullptr;
			Entry.bCaptured = true;
		}
		const FString Culture = FVornicNewPortalStyle::ContentCultureForText(Text);
		const UObject* WantedObject = nullptr;
		FName WantedTypeface;
		if (!Culture.IsEmpty())
		{
			const FSlateFontInfo Script = FVornicNewPortalStyle::FontForCulture(Culture, 12.f, Entry.InitialTypeface);
			if (Script.FontObject.Get())
			{
				WantedObject = Script.FontObject.Get();
				WantedTypeface = Script.TypefaceFontName;
			}
			else
			{
				WantedObject = Entry.InitialFontObject.Get();
				WantedTypeface = Script.TypefaceFontName;
			}
		}
		else
		{
			// A field that began on the default font goes back to it, as a block does; a font object
			// that has gone leaves the field as it is.
			if (!Entry.InitialFontObject.Get() && !Entry.bInitialDefault)
			{
				continue;
			}
			WantedObject = Entry.InitialFontObject.Get();
			WantedTypeface = Entry.InitialTypeface;
		}
		if (WantedObject == Font.FontObject.Get())
		{
			continue;
		}
		// Font refers into the widget's own style, so the change is made there; setting that same
		// style again then passes it on to the live Slate widget.
		Font.FontObject = const_cast<UObject*>(WantedObject);
		Font.TypefaceFontName = WantedTypeface;
		if (Line)
		{
			Line->SetWidgetStyle(Line->WidgetStyle);
		}
		else
		{
			Lines->SetWidgetStyle(Lines->WidgetStyle);
			Lines->SetTextStyle(Lines->TextStyle);
		}
	}
}

// Shows the guard while the field has no focus and collapses it while focused, so that taps can
// then reach the field to move the caret. Visibility is set on a change only, which avoids
// needless work each tick.
void UVornicNewPortalWidget::UpdateFieldGuards()
{
	for (int32 Index = FieldGuards.Num() - 1; Index >= 0; --Index)
	{
		UWidget* Guard = FieldGuards[Index].Guard.Get();
		UWidget* Field = FieldGuards[Index].Field.Get();
		if (!Guard || !Field)
		{
			FieldGuards.RemoveAt(Index);
			continue;
		}
		const bool bFocused = Field->HasAnyUserFocus() || Field->HasFocusedDescendants();
		const ESlateVisibility Wanted = bFocused ? ESlateVisibility::Collapsed : ESlateVisibility::Visible;
		if (Guard->GetVisibility() != Wanted)
		{
			Guard->SetVisibility(Wanted);
		}
	}
}

// Turns on word wrapping for an overflowing label, which is tried before shrinking it. It needs a
// widget in the outer chain that allows it, white space to break at, a vertical box slot, and no
// fixed height among the four nearest parents, where a second line could be cut off. False leaves
// the block unchanged, and the caller goes on to shrink it.
bool UVornicNewPortalWidget::TryWrapOverflow(FFitTextEntry& Entry, UTextBlock* Block)
{
	bool bAllowed = false;
	for (const UObject* Current = this; Current && !bAllowed; Current = Current->GetOuter())
	{
		const UVornicNewPortalWidget* Portal = Cast<const UVornicNewPortalWidget>(Current);
		bAllowed = Portal && Portal->WrapsOverflowingLabels();
	}
	if (!bAllowed)
	{
		return false;
	}
	const FString Text = Block->GetText().ToString();
	bool bSpace = false;
	for (const TCHAR Ch : Text)
	{
		bSpace = bSpace || FChar::IsWhitespace(Ch);
	}
	if (Text.IsEmpty() || !bSpace)
	{
		return false;
	}
	UVerticalBoxSlot* Slot = Cast<UVerticalBoxSlot>(Block->Slot);
	if (!Slot)
	{
		return false;
	}
	UWidget* Parent = Block->GetParent();
	for (int32 Step = 0; Step < 4 && Parent; ++Step, Parent = Parent->GetParent())
	{
		const USizeBox* Box = Cast<USizeBox>(Parent);
		if (Box && Box->bOverride_HeightOverride && Box->HeightOverride > 0.f)
		{
			return false;
		}
	}
	// Filling the slot gives the wrapped text a definite width but ends the slot's centring, so
	// centring moves to the text. The alignment has to be read before it is overwritten below.
	if (Slot->HorizontalAlignment == HAlign_Center)
	{
		Block->SetJustification(ETextJustify::Center);
	}
	Slot->SetHorizontalAlignment(HAlign_Fill);
	Block->SetAutoWrapText(true);
	Entry.bWrapTried = true;
	return true;
}

// Breaks words wider than MaxWidth with a hyphen and a newline; words that fit are left to the
// block's own wrapping. If each character and the hyphen were 10 wide and MaxWidth 50, abcdefgh
// would become abcd- and efgh on two lines: abcde- would need 60, while efgh- needs exactly 50.
// The text comes back unchanged when nothing is split or there is no renderer to measure with.
FString UVornicNewPortalWidget::HyphenWrapText(const FString& Text, const FSlateFontInfo& Font, float MaxWidth)
{
	if (MaxWidth <= 8.f || Text.IsEmpty() || !FSlateApplication::IsInitialized() || !FSlateApplication::Get().GetRenderer())
	{
		return Text;
	}
	const TSharedRef<FSlateFontMeasure> Measure = FSlateApplication::Get().GetRenderer()->GetFontMeasureService();
	// Leading right-to-left marks, as added by FlowText, are set aside and repeated after each
	// inserted newline, so that the new line starts in the same direction.
	int32 Marks = 0;
	while (Marks < Text.Len() && Text[Marks] == TCHAR(0x200F))
	{
		++Marks;
	}
	const FString Prefix = Text.Left(Marks);
	FString Rest = Text.Mid(Marks);
	// The pair goes first, or a CR LF would become two spaces. The parsing below keeps empty
	// pieces, so repeated spaces survive the join.
	Rest.ReplaceInline(TEXT("\r\n"), TEXT(" "));
	Rest.ReplaceInline(TEXT("\n"), TEXT(" "));
	Rest.ReplaceInline(TEXT("\r"), TEXT(" "));
	TArray<FString> Pieces;
	Rest.ParseIntoArray(Pieces, TEXT(" "), false);
	bool bSplit = false;
	for (FString& Piece : Pieces)
	{
		if (Piece.Len() < 2 || Measure->Measure(Piece, Font).X <= MaxWidth)
		{
			continue;
		}
		FString Output;
		FString Line;
		for (int32 Index = 0; Index < Piece.Len(); ++Index)
		{
			const TCHAR Ch = Piece[Index];
			// A UTF-16 pair must stay together, so no break is made in front of its second half.
			// The trial includes the hyphen that a break would add, and an empty line takes its
			// first character even if that is too wide, so no line is left empty.
			const bool bLowSurrogate = Ch >= 0xDC00 && Ch <= 0xDFFF;
			FString Trial = Line;
			Trial.AppendChar(Ch);
			Trial += TEXT("-");
			if (!bLowSurrogate && !Line.IsEmpty() && Measure->Measure(Trial, Font).X > MaxWidth)
			{
				Output += Line + TEXT("-\n") + Prefix;
				Line.Reset();
			}
			Line.AppendChar(Ch);
		}
		Piece = Output + Line;
		bSplit = true;
	}
	return bSplit ? Prefix + FString::Join(Pieces, TEXT(" ")) : Text;
}

// Rewraps from the unhyphenated source and not from its own output, or old hyphens would stay
// inside words after a resize. A text equal to HyphenResult is taken as that output and keeps
// HyphenSource; a different one was set from outside and becomes the new source.
void UVornicNewPortalWidget::ProcessHyphenWrap(FFitTextEntry& Entry, UTextBlock* Block)
{
	const float Width = static_cast<float>(Block->GetCachedGeometry().GetLocalSize().X);
	if (Width <= 1.f)
	{
		return;
	}
	const FString Current = Block->GetText().ToString();
	// Compared with letter case: a text set from outside that differs from the wrapped one only in
	// case is new, and wrapping the old source would put the old letters back.
	if (Current.Equals(Entry.HyphenResult))
	{
		if (FMath::Abs(Width - Entry.LastWidth) <= 0.5f)
		{
			return;
		}
	}
	else
	{
		Entry.HyphenSource = Current;
	}
	Entry.LastWidth = Width;
	// The 2 units of slack keep rounding from making the block wrap a line that was just measured
	// to fit.
	const FString Result = HyphenWrapText(Entry.HyphenSource, Block->GetFont(), Width - 2.f);
	Entry.HyphenResult = Result;
	if (!Result.Equals(Current))
	{
		Block->SetText(FText::FromString(Result));
	}
}

// Works on a copy of the block's font and changes the font object and typeface alone, so a size
// already reduced by fitting is kept; the 12 given to FontForCulture does not reach the block.
void UVornicNewPortalWidget::ApplyScriptFont(FFitTextEntry& Entry, UTextBlock* Block, const FString& Text)
{
	const FString Culture = FVornicNewPortalStyle::ContentCultureForText(Text);
	FSlateFontInfo Font = Block->GetFont();
	if (!Culture.IsEmpty())
	{
		const FSlateFontInfo Script = FVornicNewPortalStyle::FontForCulture(Culture, 12.f, Entry.InitialTypeface);
		if (Script.FontObject.Get() && Script.FontObject.Get() != Font.FontObject.Get())
		{
			Font.FontObject = Script.FontObject;
			Font.TypefaceFontName = Script.TypefaceFontName;
			Block->SetFont(Font);
		}
	}
	// A block that began on the default font (no font object at all) goes back to it too: restoring
	// only a font object would leave it on the other script's font for good once it showed that script.
	else if (UObject* Initial = Entry.InitialFontObject.Get(); (Initial || Entry.InitialFontObject.IsExplicitlyNull()) && Initial != Font.FontObject.Get())
	{
		Font.FontObject = Initial;
		Font.TypefaceFontName = Entry.InitialTypeface;
		Block->SetFont(Font);
	}
}

// Destroyed blocks are left out. The order is not fixed, as ProcessFitTexts removes entries by
// swapping.
TArray<UTextBlock*> UVornicNewPortalWidget::GetFitTexts() const
{
	TArray<UTextBlock*> Blocks;
	for (const FFitTextEntry& Entry : FitTexts)
	{
		if (UTextBlock* Block = Entry.Text.Get())
		{
			Blocks.Add(Block);
		}
	}
	return Blocks;
}

// No measured width comes within half a unit of -1, so the next pass takes the entry as changed.
// The memory of earlier overflows is kept.
void UVornicNewPortalWidget::InvalidateFitTexts()
{
	for (FFitTextEntry& Entry : FitTexts)
	{
		Entry.LastWidth = -1.f;
		Entry.LastDesired = -1.f;
	}
}

// Fits labels into their width using whole font sizes from 85 percent of the base up to the base.
// With base 20, width 90 and a text 100 wide, the size becomes floor(90 * 20 / 100) = 18, above
// the minimum of 17. Shrinking may jump several sizes, while growing back takes one size per pass,
// because the real width at a new size is known only after the next layout.
void UVornicNewPortalWidget::ProcessFitTexts()
{
	for (int32 Index = FitTexts.Num() - 1; Index >= 0; --Index)
	{
		FFitTextEntry& Entry = FitTexts[Index];
		UTextBlock* Block = Entry.Text.Get();
		if (!Block)
		{
			// Swapping is fine here: the entry moved in comes from the end and has already been
			// handled.
			FitTexts.RemoveAtSwap(Index);
			continue;
		}
		// A text set anew (even from an equal string) starts its overflow memory again and may need
		// another script's font.
		const FText Current = Block->GetText();
		if (!Current.IdenticalTo(Entry.LastText))
		{
			Entry.LastText = Current;
			Entry.OverflowSize = 0;
			Entry.OverflowWidth = 0.f;
			Entry.GrowWidth = 0.f;
			ApplyScriptFont(Entry, Block, Current.ToString());
		}
		// Placed after the script font step and before the size fitting, so these blocks get the
		// first and not the second.
		if (Entry.bScriptFontOnly)
		{
			continue;
		}
		if (Entry.bHyphenWrap)
		{
			ProcessHyphenWrap(Entry, Block);
			continue;
		}
		if (Block->AutoWrapText || Block->GetVisibility() == ESlateVisibility::Collapsed)
		{
			continue;
		}
		const float Width = static_cast<float>(Block->GetCachedGeometry().GetLocalSize().X);
		const float Desired = static_cast<float>(Block->GetDesiredSize().X);
		// A block without a layout yet has no useful width; storing nothing leaves the decision to
		// a later tick.
		if (Width <= 1.f || Desired <= 0.f)
		{
			continue;
		}
		// Half a unit hides layout jitter, and a block whose width and desired width both stand
		// still costs no more than this test.
		if (FMath::Abs(Width - Entry.LastWidth) <= 0.5f && FMath::Abs(Desired - Entry.LastDesired) <= 0.5f)
		{
			continue;
		}
		Entry.LastWidth = Width;
		Entry.LastDesired = Desired;
		FSlateFontInfo Font = Block->GetFont();
		const int32 Cur = static_cast<int32>(Font.Size);
		const int32 Min = FMath::Max(1, FMath::RoundToInt(Entry.BaseSize * 0.85f));
		if (Desired > Width + 0.5f)
		{
			// Once this succeeds AutoWrapText is on, and later passes skip the block at the test
			// above.
			if (!Entry.bWrapTried && TryWrapOverflow(Entry, Block))
			{
				continue;
			}
			// Remembers the size that did not fit and the width it failed at. GrowWidth, the width
			// just before the last growth, is included because a parent's width can itself depend
			// on the font size.
			Entry.OverflowSize = Cur;
			Entry.OverflowWidth = FMath::Max(Width, Entry.GrowWidth);
			Entry.GrowWidth = 0.f;
			if (Min >= Cur)
			{
				// No room to shrink: the text ends in an ellipsis where it is cut, the whole of it
				// in a tooltip.
				if (!Entry.bEllipsized)
				{
					Entry.bEllipsized = true;
					ClipWithEllipsis(Block);
					if (!Block->GetToolTip() && Block->ToolTipText.IsEmpty())
					{
						SetPortalTooltip(Block, Current.ToString());
					}
				}
				continue;
			}
			// The clamp makes each shrinking pass lose at least one size, even if rounding yields
			// Cur again. Min is below Cur here, so the range is valid.
			Font.Size = static_cast<float>(FMath::Clamp(FMath::FloorToInt(Width * Cur / Desired), Min, Cur - 1));
			Block->SetFont(Font);
			continue;
		}
		if (Cur < Entry.BaseSize)
		{
			const int32 Next = Cur + 1;
			// A size that overflowed is tried again only when the block is more than 2 units wider
			// than it was then, or the text could flip between two sizes for good. After size 20
			// overflowed at 90, it waits for a width above 92.
			if (Entry.OverflowSize > 0 && Next >= Entry.OverflowSize && Entry.OverflowWidth + 2.f >= Width)
			{
				continue;
			}
			// Estimates the next size in proportion: a text 90 wide at size 18 should be 95 wide
			// at 19, so the block must be at least 97 wide before it grows.
			if (Width - 2.f < Desired / Cur * Next)
			{
				continue;
			}
			Entry.GrowWidth = Width;
			Font.Size = static_cast<float>(Next);
			Block->SetFont(Font);
			Entry.bEllipsized = false;
		}
	}
}

UTextBlock* UVornicNewPortalWidget::NewHeading(const FString& Text, float Size, const FLinearColor& Color, const TCHAR* Name)
{
	using FStyle = FVornicNewPortalStyle;
	FStyle::FFontScaleScope Scope(EffectiveFontScale());
	// Where a heading falls back to the body font, line height and ink shift must come from that
	// font too, since each font has its own metrics.
	const bool bBody = FStyle::HeadingUsesBodyFont(Size);
	return MakeStyledText(Text, FStyle::HeadingFont(Size), bBody ? FStyle::LineHeightPercent() : FStyle::HeadingLineHeightPercent(),
		bBody ? FStyle::LineInkShift(Size) : FStyle::HeadingLineInkShift(Size), Color, Name);
}

UTextBlock* UVornicNewPortalWidget::NewMonoText(const FString& Text, float Size, const FLinearColor& Color, const TCHAR* Name)
{
	using FStyle = FVornicNewPortalStyle;
	FStyle::FFontScaleScope Scope(EffectiveFontScale());
	return MakeStyledText(Text, FStyle::MonoFont(Size), FStyle::MonoLineHeightPercent(), FStyle::MonoLineInkShift(Size), Color, Name);
}

UVornicNewPortalGlyphIcon* UVornicNewPortalWidget::NewIcon(const FName& Glyph, float Size, const FLinearColor& Color, const TCHAR* Name)
{
	UVornicNewPortalGlyphIcon* Icon = MakeWidget<UVornicNewPortalGlyphIcon>(Name);
	if (Icon)
	{
		Icon->Icon = Glyph;
		Icon->Size = Size;
		Icon->Tint = Color;
		Icon->Apply();
	}
	return Icon;
}

namespace VornicPortalScrollRegistry
{
	// Every registered scroll box, in the order made; gone ones are dropped on the next one.
	TArray<TWeakObjectPtr<UScrollBox>> GPortalScrollBoxes;

	// A range of up to 1 unit counts as none, so a box whose content fits apart from rounding is
	// not chosen for scrolling.
	bool CanScroll(const UScrollBox* Box)
	{
		return Box && Box->GetScrollOffsetOfEnd() > 1.f;
	}
}

UScrollBox* UVornicNewPortalWidget::NewScrollBox(EOrientation Orientation, const TCHAR* Name)
{
	UScrollBox* Box = MakeWidget<UScrollBox>(Name);
	if (Box)
	{
		Box->SetOrientation(Orientation);
		Box->SetAnimateWheelScrolling(true);
		// Only the thumbs take the portal's colours; the rest of the bar is the engine's.
		FScrollBarStyle Bar = Box->WidgetBarStyle;
		Bar.NormalThumbImage.TintColor = FSlateColor(FVornicNewPortalStyle::Well());
		Bar.HoveredThumbImage.TintColor = FSlateColor(FVornicNewPortalStyle::AvatarBg());
		Bar.DraggedThumbImage.TintColor = FSlateColor(FVornicNewPortalStyle::Border(0.18f));
		Box->SetWidgetBarStyle(Bar);
		RegisterPortalScrollBox(Box);
	}
	return Box;
}

// The registry holds weak pointers and so does not keep a box alive. Registering a box twice
// leaves one entry.
void UVornicNewPortalWidget::RegisterPortalScrollBox(UScrollBox* Box)
{
	if (!Box)
	{
		return;
	}
	using VornicPortalScrollRegistry::GPortalScrollBoxes;
	GPortalScrollBoxes.RemoveAll([](const TWeakObjectPtr<UScrollBox>& Entry) { return !Entry.IsValid(); });
	GPortalScrollBoxes.AddUnique(Box);
}

// A widget path runs from the window to the innermost widget, so it is read from the end: of
// nested boxes the inner one is found first, and the outer one is reached only if the inner has
// nothing to scroll.
UScrollBox* UVornicNewPortalWidget::FindPortalScrollBoxInPath(const FWidgetPath& Path)
{
	using namespace VornicPortalScrollRegistry;
	for (int32 Index = Path.Widgets.Num() - 1; Index >= 0; --Index)
	{
		const SWidget* Widget = Path.Widgets[Index].GetWidgetPtr();
		for (const TWeakObjectPtr<UScrollBox>& Entry : GPortalScrollBoxes)
		{
			UScrollBox* Box = Entry.Get();
			// The registry holds UMG objects and the path holds Slate widgets; the cached Slate
			// widget links the two.
			if (IsValid(Box) && Box->GetCachedWidget().Get() == Widget && CanScroll(Box))
			{
				return Box;
			}
		}
	}
	return nullptr;
}

// Searches by position, without a widget path. Of the boxes under the point the smallest on screen
// wins, which for nested ones is the inner: a strip of 800 by 100 inside a list of 800 by 600
// gives the strip. With equal areas the one registered first stays.
UScrollBox* UVornicNewPortalWidget::FindPortalScrollBoxAt(const FVector2D& ScreenPosition)
{
	using namespace VornicPortalScrollRegistry;
	UScrollBox* Best = nullptr;
	double BestArea = 0.0;
	for (const TWeakObjectPtr<UScrollBox>& Entry : GPortalScrollBoxes)
	{
		UScrollBox* Box = Entry.Get();
		if (!IsValid(Box) || !Box->GetCachedWidget().IsValid() || !Box->IsVisible() || !CanScroll(Box))
		{
			continue;
		}
		const FGeometry& Geometry = Box->GetCachedGeometry();
		if (!Geometry.GetLayoutBoundingRect().ContainsPoint(ScreenPosition))
		{
			continue;
		}
		const FVector2D Size = Geometry.GetAbsoluteSize();
		const double Area = Size.X * Size.Y;
		if (!Best || Area < BestArea)
		{
			Best = Box;
			BestArea = Area;
		}
	}
	return Best;
}

void UVornicNewPortalWidget::OnVornicFieldSubmitted(UWidget* Field)
{
	FVornicFieldSubmit::Submit(Field);
}

// An empty text changes nothing, so a tip set earlier stays. The tooltip is made with the widget
// it describes as its owner.
void UVornicNewPortalWidget::SetPortalTooltip(UWidget* Widget, const FString& Text)
{
	if (!Widget || Text.IsEmpty())
	{
		return;
	}
	// A widget whose tip changes with its state (redrawn often) keeps its one tooltip.
	if (UVornicNewPortalTooltip* Shown = Cast<UVornicNewPortalTooltip>(Widget->GetToolTip()))
	{
		Shown->SetTipText(Text);
		return;
	}
	if (UVornicNewPortalTooltip* Tip = CreateWidget<UVornicNewPortalTooltip>(Widget, UVornicNewPortalTooltip::StaticClass()))
	{
		Tip->SetTipText(Text);
		Widget->SetToolTip(Tip);
	}
}

// Under a right-to-left culture the first strong letter would decide a paragraph's direction, so
// marks are added where that gives the wrong one. Latin followed by Hebrew gets a right-to-left
// mark in front. Room 12, with no right-to-left letter at all, gets the mark plus a left-to-right
// isolate around it, which keeps its own order. Text without such letters or digits is returned as
// it is.
FString UVornicNewPortalWidget::FlowText(const FString& Text)
{
	if (Text.IsEmpty() || !FInternationalization::Get().GetCurrentCulture()->IsRightToLeft())
	{
		return Text;
	}
	auto IsStrongRightToLeft = [](TCHAR C)
	{
		return (C >= 0x0590 && C <= 0x05FF) || (C >= 0x0600 && C <= 0x06FF) || (C >= 0x0700 && C <= 0x077F) || (C >= 0x08A0 && C <= 0x08FF)
			|| (C >= 0xFB1D && C <= 0xFDFF) || (C >= 0xFE70 && C <= 0xFEFF);
	};
	auto IsLatin = [](TCHAR C) { return (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= 0x00C0 && C <= 0x024F); };
	bool bLatinSeen = false;
	bool bDigitSeen = false;
	for (const TCHAR C : Text)
	{
		if (IsStrongRightToLeft(C))
		{
			// Digits seen before this letter call for no mark, since they are weak in the
			// bidirectional algorithm and do not set the direction.
			return bLatinSeen ? FString(TEXT("\u200F")) + Text : Text;
		}
		bLatinSeen |= IsLatin(C);
		bDigitSeen |= (C >= '0' && C <= '9');
	}
	if (bLatinSeen || bDigitSeen)
	{
		return FString(TEXT("\u200F\u2066")) + Text + TEXT("\u2069");
	}
	return Text;
}

// Slate orders corner radii as top left, top right, bottom right, bottom left, so mirroring swaps
// X with Y and Z with W: (8, 0, 0, 8), rounded on the left, becomes (0, 8, 8, 0).
FVector4 UVornicNewPortalWidget::FlowCorners(const FVector4& Radii)
{
	return FInternationalization::Get().GetCurrentCulture()->IsRightToLeft() ? FVector4(Radii.Y, Radii.X, Radii.W, Radii.Z) : Radii;
}

// Returns its argument, null included, so it can be put straight around a call that makes a text.
UTextBlock* UVornicNewPortalWidget::ClipWithEllipsis(UTextBlock* Block)
{
	if (Block)
	{
		Block->SetTextOverflowPolicy(ETextOverflowPolicy::Ellipsis);
		Block->SetClipping(EWidgetClipping::OnDemand);
	}
	return Block;
}

void UVornicNewPortalWidget::ApplyFlowJustification(UTextBlock* Block)
{
	if (Block && FInternationalization::Get().GetCurrentCulture()->IsRightToLeft())
	{
		// InvariantRight is the right side in any culture, whereas Left and Right follow the flow
		// direction.
		Block->SetJustification(ETextJustify::InvariantRight);
	}
}

void UVornicNewPortalWidget::ApplyFlowInputJustification(UEditableTextBox* Box)
{
	if (Box && FInternationalization::Get().GetCurrentCulture()->IsRightToLeft())
	{
		Box->SetJustification(ETextJustify::InvariantRight);
	}
}

void UVornicNewPortalWidget::ApplyFlowInputJustification(UMultiLineEditableTextBox* Box)
{
	if (Box && FInternationalization::Get().GetCurrentCulture()->IsRightToLeft())
	{
		Box->SetJustification(ETextJustify::InvariantRight);
	}
}

void UVornicNewPortalWidget::ApplyFlowFieldJustification(UWidget* Field)
{
	if (UEditableTextBox* Line = Cast<UEditableTextBox>(Field))
	{
		ApplyFlowInputJustification(Line);
	}
	else
	{
		// Any other kind of widget casts to null here, which the overload ignores.
		ApplyFlowInputJustification(Cast<UMultiLineEditableTextBox>(Field));
	}
}

UImage* UVornicNewPortalWidget::NewTextureIcon(UTexture2D* Texture, float Size, const FLinearColor& Tint, const TCHAR* Name)
{
	UImage* Image = MakeWidget<UImage>(Name);
	if (!Image)
	{
		return nullptr;
	}
	if (Texture)
	{
		Image->SetBrushFromTexture(Texture, false);
	}
	else
	{
		// Without a texture the image exists but takes no room, so the caller still gets a widget
		// to add.
		Image->SetVisibility(ESlateVisibility::Collapsed);
	}
	Image->SetDesiredSizeOverride(FVector2D(Size, Size));
	Image->SetColorAndOpacity(Tint);
	return Image;
}

UImage* UVornicNewPortalWidget::NewBrandedLogo(float Height, const TCHAR* Name)
{
	UTexture2D* Logo = FVornicNewPortalIcons::BrandedLogo(GetWorld());
	UImage* Image = Logo ? MakeWidget<UImage>(Name) : nullptr;
	if (!Image)
	{
		return nullptr;
	}
	const float TextureHeight = float(Logo->GetSizeY());
	// Keeps the texture's proportions: 512 by 128 at a Height of 32 is 128 wide. A texture that
	// reports no height gives a square.
	const FVector2D Size(TextureHeight > 0.f ? Height * float(Logo->GetSizeX()) / TextureHeight : Height, Height);
	FSlateBrush Brush;
	Brush.SetResourceObject(Logo);
	Brush.DrawAs = ESlateBrushDrawType::Image;
	Brush.ImageSize = Size;
	Image->SetBrush(Brush);
	Image->SetDesiredSizeOverride(Size);
	Image->SetVisibility(ESlateVisibility::HitTestInvisible);
	return Image;
}

USpacer* UVornicNewPortalWidget::NewSpacer(float Width, float Height)
{
	USpacer* Spacer = MakeWidget<USpacer>(nullptr);
	if (Spacer)
	{
		Spacer->SetSize(FVector2D(Width, Height));
	}
	return Spacer;
}

// Builds a row from a pattern with numbered placeholders, so that arguments can be styled apart
// from the words around them. With A and B as arguments, By {0}, {1} gives four items: By, A, a
// comma and B. A and B get Gap in front because the pattern has white space there, while the comma
// sits directly behind A.
UHorizontalBox* UVornicNewPortalWidget::NewPatternRow(const FString& Pattern, const TArray<FString>& Args, float Gap,
	TFunctionRef<UTextBlock*(const FString& Text, bool bIsArgument)> MakeText)
{
	UHorizontalBox* Row = MakeWidget<UHorizontalBox>(nullptr);
	if (!Row)
	{
		return nullptr;
	}
	bool bFirst = true;
	bool bGapPending = false;
	auto AddItem = [&](UTextBlock* Item)
	{
		// The first item gets no gap, even if the pattern starts with a space.
		AddTo(Row, Item, HAlign_Left, VAlign_Center, FMargin(!bFirst && bGapPending ? Gap : 0.f, 0.f, 0.f, 0.f));
	};
	// Literal text is one item, trimmed; its outer white space only asks for gaps.
	auto EmitLiteral = [&](const FString& Segment)
	{
		const FString Trimmed = Segment.TrimStartAndEnd();
		if (Trimmed.IsEmpty())
		{
			// White space alone makes no item; it passes its gap on to the next one.
			bGapPending |= !Segment.IsEmpty();
			return;
		}
		bGapPending |= FChar::IsWhitespace(Segment[0]);
		AddItem(MakeText(Trimmed, false));
		bFirst = false;
		bGapPending = FChar::IsWhitespace(Segment[Segment.Len() - 1]);
	};
	int32 SegmentStart = 0;
	int32 Cursor = 0;
	while (Cursor < Pattern.Len())
	{
		const int32 Open = Pattern.Find(TEXT("{"), ESearchCase::CaseSensitive, ESearchDir::FromStart, Cursor);
		if (Open == INDEX_NONE)
		{
			break;
		}
		const int32 Close = Pattern.Find(TEXT("}"), ESearchCase::CaseSensitive, ESearchDir::FromStart, Open + 1);
		if (Close == INDEX_NONE)
		{
			break;
		}
		const FString Inside = Pattern.Mid(Open + 1, Close - Open - 1);
		// Atoi would read 1.5 as 1, so anything with a point or a minus sign is turned away before
		// the conversion.
		const int32 Index = Inside.IsNumeric() && !Inside.Contains(TEXT(".")) && !Inside.Contains(TEXT("-")) ? FCString::Atoi(*Inside) : INDEX_NONE;
		if (Inside.IsEmpty() || !Args.IsValidIndex(Index))
		{
			// Not a usable placeholder: the search moves past the brace but SegmentStart stays, so
			// {7} with two arguments appears as written in the literal text.
			Cursor = Open + 1;
			continue;
		}
		EmitLiteral(Pattern.Mid(SegmentStart, Open - SegmentStart));
		AddItem(MakeText(Args[Index], true));
		bFirst = false;
		bGapPending = false;
		SegmentStart = Close + 1;
		Cursor = Close + 1;
	}
	// Emits what follows the last placeholder, or the whole pattern if there was none.
	EmitLiteral(Pattern.Mid(SegmentStart));
	return Row;
}

UBorder* UVornicNewPortalWidget::NewContactPill(const FString& Name)
{
	using FStyle = FVornicNewPortalStyle;
	UBorder* Pill = MakeWidget<UBorder>(nullptr);
	UHorizontalBox* Row = MakeWidget<UHorizontalBox>(nullptr);
	USizeBox* AvatarBox = MakeWidget<USizeBox>(nullptr);
	// The radius is half of the 26 unit box set below, which makes the square a circle.
	UBorder* Circle = NewRoundedBorder(FStyle::AvatarBg(), 13.f, FLinearColor::Transparent, 0.f);
	if (!Pill || !Row || !AvatarBox || !Circle)
	{
		return Pill;
	}
	Pill->SetBrush(FStyle::Pill(FStyle::Surface2(), FStyle::Border(0.07f), 1.f));
	Pill->SetPadding(FMargin(6.f, 6.f, 12.f, 6.f));
	Pill->SetContent(Row);
	AvatarBox->SetWidthOverride(26.f);
	AvatarBox->SetHeightOverride(26.f);
	AvatarBox->AddChild(Circle);
	Circle->SetHorizontalAlignment(HAlign_Center);
	Circle->SetVerticalAlignment(VAlign_Center);
	Circle->SetContent(NewText(Name.Left(1).ToUpper(), 11.f, FStyle::Text3(), TEXT("Bold")));
	AddTo(Row, AvatarBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 9.f, 0.f));
	AddTo(Row, NewText(Name, 11.f, FStyle::Text3(), TEXT("Bold")), HAlign_Left, VAlign_Center);
	return Pill;
}

// NewText picks a font without being led by the text; it is replaced here by one chosen for its
// letters. The fit entry was made inside NewText, so it keeps the first font as the one to go back
// to.
UTextBlock* UVornicNewPortalWidget::NewScriptText(const FString& Text, float Size, const FLinearColor& Color, const FName& Typeface)
{
	UTextBlock* Block = NewText(Text, Size, Color, Typeface);
	if (Block)
	{
		FVornicNewPortalStyle::FFontScaleScope Scope(EffectiveFontScale());
		Block->SetFont(FVornicNewPortalStyle::FontForText(Text, Size, Typeface));
	}
	return Block;
}

UTextBlock* UVornicNewPortalWidget::NewChatMessageText(const FString& Text, int32 Size, const FLinearColor& Color, float WrapWidth)
{
	UTextBlock* Block = NewScriptText(Text, float(Size), Color);
	if (!Block)
	{
		return nullptr;
	}
	// Together with per-character wrapping this keeps a long unbroken word from widening the
	// bubble.
	Block->SetWrapTextAt(WrapWidth);
	Block->SetWrappingPolicy(ETextWrappingPolicy::AllowPerCharacterWrapping);
	if (FFitTextEntry* Entry = FitTexts.FindByPredicate([Block](const FFitTextEntry& Known) { return Known.Text.Get() == Block; }))
	{
		// Limits the entry to script fonts, so ProcessFitTexts neither shrinks nor cuts a message.
		Entry->bScriptFontOnly = true;
	}
	return Block;
}

UVornicNewPortalLongPress* UVornicNewPortalWidget::NewChatHoldToCopy(UWidget* Content, const FString& Text, TFunction<void(const FString&)> OnCopy)
{
	UVornicNewPortalLongPress* Hold = CreateWidget<UVornicNewPortalLongPress>(this, UVornicNewPortalLongPress::StaticClass());
	if (!Hold)
	{
		return nullptr;
	}
	Hold->Content = Content;
	// The handler owns copies of the text and the callback, so it passes on the text as it was
	// when the widget was made. An empty callback is allowed.
	Hold->OnLongPress.AddLambda([Text, OnCopy = MoveTemp(OnCopy)]()
	{
		if (OnCopy)
		{
			OnCopy(Text);
		}
	});
	return Hold;
}

FString UVornicNewPortalWidget::ChatDayLabel(const FDateTime& Date)
{
	return ChatDayLabel(Date, FDateTime::Now());
}

// Compares calendar days, not elapsed time: 23:59 and 00:01 two minutes later are different days.
// The year is written only when it differs from that of Now, which is a parameter so that the
// result need not depend on the clock.
FString UVornicNewPortalWidget::ChatDayLabel(const FDateTime& Date, const FDateTime& Now)
{
	if (Date.GetYear() == Now.GetYear() && Date.GetDayOfYear() == Now.GetDayOfYear())
	{
		return VornicNewPortalLoc(TEXT("Today"), TEXT("Today"));
	}
	return Date.ToString(Date.GetYear() == Now.GetYear() ? TEXT("%d, %b") : TEXT("%d, %b, %Y"));
}

// A default-constructed time counts as unset, and the message's own TimeText is shown instead.
FString UVornicNewPortalWidget::ChatTimeLabel(const FVornicNewPortalChatMessage& Message)
{
	return Message.Time == FDateTime() ? Message.TimeText : Message.Time.ToString(TEXT("%H:%M"));
}

// A container without a layout yet reports 0; a width under 60 is not used, and the result is then
// 300. Otherwise a width of 500 with a Reserve of 80 gives 420, while 200 gives the minimum of 140
// rather than 120.
float UVornicNewPortalWidget::ChatBubbleWrapWidth(const UWidget* Container, float Reserve)
{
	float Width = Container ? float(Container->GetCachedGeometry().GetLocalSize().X) : 0.f;
	if (Width < 60.f)
	{
		Width = 300.f + Reserve;
	}
	return FMath::Max(140.f, Width - Reserve);
}

UBorder* UVornicNewPortalWidget::NewRoundedBorder(const FLinearColor& Fill, float Radius, const FLinearColor& Outline, float OutlineWidth, const TCHAR* Name)
{
	UBorder* Border = MakeWidget<UBorder>(Name);
	if (Border)
	{
		Border->SetBrush(FVornicNewPortalStyle::RoundedBox(Fill, Radius, Outline, OutlineWidth));
		// Padding as wide as the outline keeps the content from covering it.
		Border->SetPadding(FMargin(OutlineWidth));
	}
	return Border;
}

UBorder* UVornicNewPortalWidget::NewPaddedRoundedBorder(const FLinearColor& Fill, float Radius, const FLinearColor& Outline, float OutlineWidth,
	const FMargin& Padding, const TCHAR* Name)
{
	UBorder* Border = NewRoundedBorder(Fill, Radius, Outline, OutlineWidth, Name);
	if (Border)
	{
		// Replaces the outline-wide padding set by NewRoundedBorder, so the caller's value has to
		// leave room for the outline itself.
		Border->SetPadding(Padding);
	}
	return Border;
}

USizeBox* UVornicNewPortalWidget::NewVerticalRule(float Weight)
{
	USizeBox* Box = MakeWidget<USizeBox>(nullptr);
	UBorder* Strip = MakeWidget<UBorder>(nullptr);
	if (Box && Strip)
	{
		// The width alone is fixed; the height comes from the slot, which should therefore fill
		// vertically.
		Box->SetWidthOverride(1.5f);
		Strip->SetBrush(FVornicNewPortalStyle::Plain(FVornicNewPortalStyle::Border(Weight)));
		Strip->SetPadding(FMargin(0.f));
		Box->AddChild(Strip);
	}
	return Box;
}

USizeBox* UVornicNewPortalWidget::NewHorizontalRule(float Weight)
{
	USizeBox* Box = MakeWidget<USizeBox>(nullptr);
	UBorder* Strip = MakeWidget<UBorder>(nullptr);
	if (Box && Strip)
	{
		Box->SetHeightOverride(1.5f);
		Strip->SetBrush(FVornicNewPortalStyle::Plain(FVornicNewPortalStyle::Border(Weight)));
		Strip->SetPadding(FMargin(0.f));
		Box->AddChild(Strip);
	}
	return Box;
}

// Unlike the two rules above, both sides are fixed, and neither goes below 1.5: 200 by 1 is made
// 200 by 1.5.
USizeBox* UVornicNewPortalWidget::NewDivider(float Width, float Height, float Alpha)
{
	USizeBox* Box = MakeWidget<USizeBox>(nullptr);
	UBorder* Strip = MakeWidget<UBorder>(nullptr);
	if (Box && Strip)
	{
		Box->SetWidthOverride(FMath::Max(Width, 1.5f));
		Box->SetHeightOverride(FMath::Max(Height, 1.5f));
		Strip->SetBrush(FVornicNewPortalStyle::Plain(FVornicNewPortalStyle::Border(Alpha)));
		Strip->SetPadding(FMargin(0.f));
		Box->AddChild(Strip);
	}
	return Box;
}

// On the compact shell this centres the content and holds its width between 400 and 760. A fixed
// width is clamped, so 300 becomes 400 and 900 becomes 760; a box without one gets the same limits
// and follows its content between them.
void UVornicNewPortalWidget::MakeCompactClamped(UBorder* Border, USizeBox* Box)
{
	if (!FVornicNewPortalStyle::IsCompactShell() || !Border)
	{
		return;
	}
	Border->SetPadding(FMargin(14.f));
	Border->SetHorizontalAlignment(HAlign_Center);
	Border->SetVerticalAlignment(VAlign_Center);
	// The content slot carries padding and alignment of its own, so it gets the same values and
	// the two agree.
	if (UBorderSlot* ContentSlot = Cast<UBorderSlot>(Border->GetContentSlot()))
	{
		ContentSlot->SetPadding(FMargin(14.f));
		ContentSlot->SetHorizontalAlignment(HAlign_Center);
		ContentSlot->SetVerticalAlignment(VAlign_Center);
	}
	if (Box)
	{
		if (Box->bOverride_WidthOverride)
		{
			Box->SetWidthOverride(FMath::Clamp(Box->WidthOverride, 400.f, 760.f));
		}
		else
		{
			Box->SetMinDesiredWidth(400.f);
			Box->SetMaxDesiredWidth(760.f);
		}
	}
}

// Accepts null on either side, so the result of a maker can be passed in unchecked. Fill counts in
// horizontal and vertical boxes, as a share of the room left over: 2 beside a sibling with 1 gets
// two thirds. A Fill of 0 leaves the slot's own size rule.
UPanelSlot* UVornicNewPortalWidget::AddTo(UPanelWidget* Parent, UWidget* Child, EHorizontalAlignment H, EVerticalAlignment V, const FMargin& Padding,
	float Fill)
{
	if (!Parent || !Child)
	{
		return nullptr;
	}
	UPanelSlot* Slot = Parent->AddChild(Child);
	if (UAlignedPanelSlot* Aligned = Cast<UAlignedPanelSlot>(Slot))
	{
		Aligned->SetHorizontalAlignment(H);
		Aligned->SetVerticalAlignment(V);
		Aligned->SetPadding(Padding);
	}
	if (Fill > 0.f)
	{
		FSlateChildSize Size(ESlateSizeRule::Fill);
		Size.Value = Fill;
		if (UHorizontalBoxSlot* Row = Cast<UHorizontalBoxSlot>(Slot))
		{
			Row->SetSize(Size);
		}
		else if (UVerticalBoxSlot* Column = Cast<UVerticalBoxSlot>(Slot))
		{
			Column->SetSize(Size);
		}
	}
	return Slot;
}

void UVornicNewPortalWidget::StyleButton(UButton* Button, const FLinearColor& Fill, float Radius, const FLinearColor& Outline, float OutlineWidth)
{
	if (!Button)
	{
		return;
	}
	auto Scaled = [&Fill](float Factor)
	{
		return FLinearColor(FMath::Clamp(Fill.R * Factor, 0.f, 1.f), FMath::Clamp(Fill.G * Factor, 0.f, 1.f), FMath::Clamp(Fill.B * Factor, 0.f, 1.f),
			Fill.A);
	};
	FButtonStyle Style;
	Style.SetNormal(FVornicNewPortalStyle::RoundedBox(Fill, Radius, Outline, OutlineWidth));
	Style.SetHovered(FVornicNewPortalStyle::RoundedBox(Fill.A > 0.f ? Scaled(1.08f) : FVornicNewPortalStyle::SurfaceHover(), Radius, Outline, OutlineWidth));
	Style.SetPressed(FVornicNewPortalStyle::RoundedBox(Fill.A > 0.f ? Scaled(0.88f) : FVornicNewPortalStyle::Surface3(), Radius, Outline, OutlineWidth));
	// Equal padding in both states keeps the content from moving when the button is pressed.
	Style.NormalPadding = FMargin(0.f);
	Style.PressedPadding = FMargin(0.f);
	Button->SetStyle(Style);
}
