/*
 * Builds and drives a modal settings window: a sidebar of category buttons beside a switcher with
 * one page per category. BuildLayout makes the frame and pages up front; Open then falls back to
 * an allowed category, selects it and shows the window. Values given to the account, avatar and
 * key setters are kept in members, so they may arrive before or after the pages exist. User edits
 * leave through ChangeSetting as a name and a text payload. A category's number indexes both the
 * category table and the switcher, so their orders must match. A console command opens the same
 * window.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopSettings.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/Slider.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "Engine/Texture2D.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalPress.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalToggle.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopUpdatesModal.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformProcess.h"
#include "Input/Events.h"
#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"
#include "UObject/UObjectGlobals.h"
#include "Misc/App.h"
#include "Misc/ConfigCacheIni.h"
#include "Types/SlateEnums.h"
#include "Widgets/SWidget.h"
#include "VornicNewPortalButtonLooks.h"
#include "VornicNewPortalDesktopSettingsShared.h"

namespace VornicNewPortalDesktopSettingsFrame
{
	// The texture's size scaled to fit within the box, its aspect kept (the box for an empty texture).
	FVector2D FitWithin(const UTexture2D* Texture, float MaxWidth, float MaxHeight)
	{
		// A null texture counts as 0 by 0, so it shares the branch for empty textures below and no
		// division by zero can follow.
		const float Width = Texture ? float(Texture->GetSizeX()) : 0.f;
		const float Height = Texture ? float(Texture->GetSizeY()) : 0.f;
		if (Width <= 0.f || Height <= 0.f)
		{
			return FVector2D(MaxWidth, MaxHeight);
		}
		// The tighter side decides. A 200 by 100 picture in a 20 by 20 box gives min(0.1, 0.2) =
		// 0.1 and so 20 by 10. Smaller pictures are scaled up the same way: 10 by 10 becomes 20 by
		// 20.
		const float Scale = FMath::Min(MaxWidth / Width, MaxHeight / Height);
		return FVector2D(Width * Scale, Height * Scale);
	}

	// One row per category, found by the category's number. Key is both the lookup key for the
	// translated label and the name the console command accepts; Label is the text passed along
	// with the key. A row moved here without moving its enum value and its page would open the
	// wrong page.
	struct FCategoryEntry
	{
		const TCHAR* Key;
		const TCHAR* Label;
		bool bNeedsSignIn;
	};
	// In category order.
	const FCategoryEntry Categories[UVornicNewPortalDesktopSettings::NumCategories] = {
		{TEXT("General"), TEXT("General"), false},
		{TEXT("User"), TEXT("User"), true},
		{TEXT("Avatar"), TEXT("Avatar"), true},
		{TEXT("UserInterface"), TEXT("User Interface"), false},
		{TEXT("OpenAI"), TEXT("Open AI"), true},
		{TEXT("DeviceAttributes"), TEXT("Device Attributes"), false},
		{TEXT("Pairing"), TEXT("Pairing"), true},
		{TEXT("About"), TEXT("About"), false},
	};

	// The About page's links: glyph, picture name, tooltip (localised when it has a key) and the
	// setting that holds the address.
	struct FSocialLink
	{
		const TCHAR* Glyph;
		const TCHAR* TextureName;
		const TCHAR* LabelKey;
		const TCHAR* Label;
		const TCHAR* AddressSetting;
	};
	// The row number is the link number that OpenAboutLink receives from a button. A row with an
	// empty picture name goes straight to its glyph, and a row without a LabelKey shows its Label
	// untranslated.
	const FSocialLink SocialLinks[UVornicNewPortalDesktopSettings::NumAboutLinks] = {
		{TEXT("globe"), TEXT(""), TEXT("Website"), TEXT("Website"), TEXT("WebsiteUrl")},
		{TEXT("headset"), TEXT("discord"), nullptr, TEXT("Discord"), TEXT("DiscordUrl")},
		{TEXT("youtube"), TEXT("youtube"), nullptr, TEXT("YouTube"), TEXT("YouTubeUrl")},
		{TEXT("linkedin"), TEXT("linkedin"), nullptr, TEXT("LinkedIn"), TEXT("LinkedInUrl")},
		{TEXT("x"), TEXT("X"), nullptr, TEXT("X"), TEXT("XUrl")},
		{TEXT("instagram"), TEXT("instagram"), nullptr, TEXT("Instagram"), TEXT("InstagramUrl")},
		{TEXT("facebook"), TEXT("facebook"), nullptr, TEXT("Facebook"), TEXT("FacebookUrl")},
	};

	// Reads one value of the portal's section in the game ini. A missing key, a missing config and
	// a value of blanks alone all come back as an empty string, so callers need one check only.
	FString PortalSetting(const TCHAR* Key)
	{
		FString Value;
		if (GConfig)
		{
			GConfig->GetString(TEXT("VornicNewPortal"), Key, Value, GGameIni);
		}
		return Value.TrimStartAndEnd();
	}

	// The platform's browser call, which opens http(s) addresses only and refuses anything else.
	void OpenInBrowser(const FString& Address)
	{
		FPlatformProcess::LaunchURL(*Address, nullptr, nullptr);
	}

	// The preview command: the active portal's settings window on a category.
	void OpenSettingsCommand(const TArray<FString>& Args, UWorld* World)
	{
		(void)World;
		// The window is reached through the active root, so the command has nothing to open while
		// no portal is shown; it then logs a warning and changes nothing.
		UVornicNewPortalDesktopRoot* Root = UVornicNewPortalDesktopRoot::GetActivePortalRoot();
		UVornicNewPortalDesktopSettings* Window = Root ? Root->SettingsOverlay : nullptr;
		if (!Window)
		{
			UE_LOG(LogTemp, Warning, TEXT("No portal with a settings window is shown"));
			return;
		}
		// Collapsed first, so the updates dialog and the settings window are not shown over each
		// other.
		if (Root->UpdatesModal)
		{
			Root->UpdatesModal->SetVisibility(ESlateVisibility::Collapsed);
		}
		// Sample rows and the forced sign-in below depend on the root's preview flag, so the
		// command cannot put them into a portal that shows real data.
		if (Root->bPreviewData)
		{
			Window->AddSampleRows();
		}
		// "signed": the preview's window offers the pages that need a sign-in.
		if (Root->bPreviewData && Args.Num() > 1 && Args[1].Equals(TEXT("signed"), ESearchCase::IgnoreCase))
		{
			Window->SetSignedIn(true);
		}
		// Without an argument the empty name resolves to General. Open checks availability again,
		// so asking for Avatar while signed out also lands on General, while "Avatar signed" in a
		// preview reaches the Avatar page.
		Window->Open(UVornicNewPortalDesktopSettings::CategoryFromName(Args.Num() > 0 ? Args[0] : FString()));
	}

	// A static object: the command is registered when this module's statics are constructed and
	// unregistered when they are destroyed.
	FAutoConsoleCommandWithWorldAndArgs GSettingsPreviewCommand(TEXT("Vornic.NewPortalUI.Settings"),
		TEXT("Open the shown portal's settings window on a category (General, User, Avatar, UserInterface, OpenAI, DeviceAttributes, Pairing, About); ")
			TEXT("\"signed\" after it shows a preview's signed-in pages."),
		FConsoleCommandWithWorldAndArgsDelegate::CreateStatic(&OpenSettingsCommand));
}

// ---- Categories ----

FString UVornicNewPortalDesktopSettings::CategoryLabel(EVornicNewPortalSettingsCategory Category)
{
	using namespace VornicNewPortalDesktopSettingsFrame;
	const int32 Index = static_cast<int32>(Category);
	// A number outside the table falls back to row 0, General, so a bad cast cannot read past the
	// array.
	const FCategoryEntry& Entry = Categories[Index >= 0 && Index < NumCategories ? Index : 0];
	return VornicNewPortalLoc(Entry.Key, Entry.Label);
}

// Accepts a category's number or its key, ignoring letter case and outer blanks: "2" gives Avatar,
// " about " gives About. The key is compared and not the label, so "User Interface" with a space
// does not match. Whatever matches nothing, "9" included, gives General. The result may still be
// unavailable; Open deals with that.
EVornicNewPortalSettingsCategory UVornicNewPortalDesktopSettings::CategoryFromName(const FString& Name)
{
	using namespace VornicNewPortalDesktopSettingsFrame;
	const FString Trim = Name.TrimStartAndEnd();
	// A single character is read as one digit, which covers the numbers as long as there are no
	// more than ten categories.
	if (Trim.Len() == 1 && Trim[0] >= TEXT('0') && Trim[0] < TEXT('0') + NumCategories)
	{
		return static_cast<EVornicNewPortalSettingsCategory>(Trim[0] - TEXT('0'));
	}
	for (int32 Index = 0; Index < NumCategories; ++Index)
	{
		if (Trim.Equals(Categories[Index].Key, ESearchCase::IgnoreCase))
		{
			return static_cast<EVornicNewPortalSettingsCategory>(Index);
		}
	}
	return EVornicNewPortalSettingsCategory::General;
}

// The one rule for what the window offers. The sidebar, ResolveCategory and SetSignedIn all ask
// it, so a new restriction belongs here and not in the callers.
bool UVornicNewPortalDesktopSettings::IsCategoryAvailable(EVornicNewPortalSettingsCategory Category) const
{
	const int32 Index = static_cast<int32>(Category);
	if (Index < 0 || Index >= NumCategories)
	{
		return false;
	}
	// Tested before the sign-in rule, because Pairing stays hidden on mobile and in the VR shell
	// even for a signed-in user.
	if (Category == EVornicNewPortalSettingsCategory::Pairing && (FVornicNewPortalStyle::IsMobilePlatform() || FVornicNewPortalStyle::IsVRShell()))
	{
		return false;
	}
	return bSignedIn || !VornicNewPortalDesktopSettingsFrame::Categories[Index].bNeedsSignIn;
}

// General needs no sign-in and has no platform limit, which is what makes it a fallback that can
// be selected in any state.
EVornicNewPortalSettingsCategory UVornicNewPortalDesktopSettings::ResolveCategory(EVornicNewPortalSettingsCategory Category) const
{
	return IsCategoryAvailable(Category) ? Category : EVornicNewPortalSettingsCategory::General;
}

// The layout must exist before a category is selected, or there is no switcher to turn. Visibility
// comes last because BuildLayout ends by collapsing the window, which would undo an earlier call.
void UVornicNewPortalDesktopSettings::Open(EVornicNewPortalSettingsCategory Category)
{
	EnsureLayoutBuilt();
	SelectCategory(ResolveCategory(Category));
	SetVisibility(ESlateVisibility::Visible);
}

// Switches title, page and sidebar highlight together. It does not check availability, so callers
// pass a category that is known to be allowed, as Open does through ResolveCategory. Called before
// the layout exists, it just records the category, and BuildLayout applies it at its end.
void UVornicNewPortalDesktopSettings::SelectCategory(EVornicNewPortalSettingsCategory Category)
{
	CurrentCategory = Category;
	if (PageTitleText)
	{
		PageTitleText->SetText(FText::FromString(CategoryLabel(Category)));
	}
	if (PageSwitcher)
	{
		PageSwitcher->SetActiveWidgetIndex(static_cast<int32>(Category));
	}
	// The highlight is a button variant picked at creation, so moving it means making the buttons
	// anew.
	RebuildCategoryButtons();
}

// Keeps the open page in step with the sign-in state: signing out on the User page moves to
// General, while signing out on About only drops the restricted buttons from the sidebar. Both
// branches end in a rebuilt button list.
void UVornicNewPortalDesktopSettings::SetSignedIn(bool bInSignedIn)
{
	bSignedIn = bInSignedIn;
	if (!IsCategoryAvailable(CurrentCategory))
	{
		SelectCategory(EVornicNewPortalSettingsCategory::General);
	}
	else
	{
		RebuildCategoryButtons();
	}
}

void UVornicNewPortalDesktopSettings::RebuildCategoryButtons()
{
	using namespace VornicNewPortalDesktopSettingsFrame;
	if (!CategoryButtonsBox)
	{
		return;
	}
	CategoryButtonsBox->ClearChildren();
	// This array holds the offered buttons only, so its index is not a category number. On a
	// signed-out desktop it lists General, User Interface, Device Attributes and About, and entry
	// 1 is category 3.
	CategoryButtons.Reset();
	for (int32 Index = 0; Index < NumCategories; ++Index)
	{
		const EVornicNewPortalSettingsCategory Category = static_cast<EVornicNewPortalSettingsCategory>(Index);
		if (!IsCategoryAvailable(Category))
		{
			continue;
		}
		const EVornicNewPortalTextButtonVariant Look =
			Category == CurrentCategory ? EVornicNewPortalTextButtonVariant::Primary : EVornicNewPortalTextButtonVariant::Ghost;
		// Category is captured by value, since the loop variable is gone by the time of the click.
		// The click rebuilds the very list that holds this button, so code added after
		// SelectCategory in the lambda must not rely on the button still being shown.
		UVornicNewPortalTextButton* Button = NewLookButton(CategoryLabel(Category), Look, 12, FMargin(12.f, 10.f), [this, Category]() { SelectCategory(Category); });
		if (!Button)
		{
			continue;
		}
		Button->HAlign = HAlign_Left;
		// The sidebar is 210 wide. Its padding of 14 and the button's of 12 on both sides leave at
		// most 158 for the label, so longer translations have to wrap.
		Button->bWrapLabel = true;
		AddTo(CategoryButtonsBox, Button, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 2.f));
		CategoryButtons.Add(Button);
	}
}

// Closes without asking the guard. The window is hidden before the broadcast, so listeners already
// find it closed, and its widgets are kept for the next Open.
void UVornicNewPortalDesktopSettings::CloseNow()
{
	SetVisibility(ESlateVisibility::Collapsed);
	OnClosed.Broadcast();
}

// The polite way to close: with a guard set, the guard decides, and the window stays open until
// the guard runs the callback it is given. Without a guard it closes at once.
void UVornicNewPortalDesktopSettings::RequestClose()
{
	if (CloseGuard)
	{
		// The guard may keep the callback and run it much later, so it holds a weak pointer and
		// does nothing if the window has been destroyed by then.
		TWeakObjectPtr<UVornicNewPortalDesktopSettings> Weak(this);
		CloseGuard([Weak]()
		{
			if (UVornicNewPortalDesktopSettings* Self = Weak.Get())
			{
				Self->CloseNow();
			}
		});
		return;
	}
	CloseNow();
}

FReply UVornicNewPortalDesktopSettings::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	(void)InGeometry;
	// The press is taken either way, so nothing behind the window sees it.
	if (DialogFrame)
	{
		// A press outside the card goes through RequestClose, so a guard can still hold the window
		// open. With CloseOnClickOutside off, the press is swallowed without closing anything.
		if (VornicNewPortalPress::IsOutside(*DialogFrame, InMouseEvent) && CloseOnClickOutside())
		{
			RequestClose();
		}
	}
	return FReply::Handled();
}

// ---- Shared builders ----

FString UVornicNewPortalDesktopSettings::UniqueName()
{
	// Buttons made in loops need names of their own: their labels are named after them.
	return FString::Printf(TEXT("SettingsButton%d"), ++ButtonSerial);
}

// Makes a single-line field and returns null if the widget cannot be created, so callers check the
// result before binding events to it.
UEditableTextBox* UVornicNewPortalDesktopSettings::NewField(const FString& Hint, const FString& Text, const TCHAR* Name)
{
	UEditableTextBox* Field = NewWidget<UEditableTextBox>(Name);
	if (Field)
	{
		// The row frames draw the field; the box is the portal's borderless field look.
		Field->SetWidgetStyle(FVornicNewPortalStyle::FieldStyle(12.f, FVornicNewPortalStyle::Text(), FVornicNewPortalStyle::Text()));
		Field->SetHintText(FText::FromString(Hint));
		Field->SetText(FText::FromString(Text));
	}
	return Field;
}

// Shared maker of the window's text buttons; it returns null when creation fails. Without a Name
// the button gets a serial one from UniqueName, which keeps buttons made in loops apart. The glyph
// is sized two above the font, so a 12 font gets a 14 glyph.
UVornicNewPortalTextButton* UVornicNewPortalDesktopSettings::NewLookButton(const FString& Label, EVornicNewPortalTextButtonVariant Variant, int32 FontSize,
	const FMargin& Padding, TFunction<void()> OnClick, const FName& Glyph, float Height, const TCHAR* Name)
{
	UVornicNewPortalTextButton* Button =
		CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), Name ? FName(Name) : FName(*UniqueName()));
	if (!Button)
	{
		return nullptr;
	}
	Button->Configure(Label, Variant, Glyph, static_cast<float>(FontSize + 2), FontSize, Padding, Height, HAlign_Center, NAME_None);
	if (OnClick)
	{
		// Bound weakly to this window, so the click handler is skipped once the window is gone.
		// That is what lets callers capture a bare this in OnClick.
		Button->OnClicked.AddWeakLambda(this, MoveTemp(OnClick));
	}
	return Button;
}

// Gives an empty button with the ghost look, ready for the caller to fill with a row of its own.
UButton* UVornicNewPortalDesktopSettings::NewMenuRowButton()
{
	UTextBlock* Text = nullptr;
	UButton* Button = MakeTextButton(*UniqueName(), FString(), Text);
	if (Button)
	{
		VornicNewPortalButtonLooks::Apply(Button, Text, TEXT("Ghost"), 1.f, FMargin(0.f));
		// The look is applied first because it takes the text block as well; only then is that
		// block removed, leaving the button's single content slot free.
		Button->ClearChildren();
	}
	return Button;
}

// A horizontal line made of a filled border held to a height of 1. Strength is handed to the
// border colour, and the rows here use 0.05.
UWidget* UVornicNewPortalDesktopSettings::NewHorizontalRule(float Strength)
{
	USizeBox* Box = NewWidget<USizeBox>();
	UBorder* Line = NewWidget<UBorder>();
	if (!Box || !Line)
	{
		return Box;
	}
	Line->SetBrush(FVornicNewPortalStyle::Plain(FVornicNewPortalStyle::Border(Strength)));
	Box->SetHeightOverride(1.f);
	Box->SetContent(Line);
	return Box;
}

// Lays out one setting: bold label with an optional subtitle on the left, the control on the right
// and a rule beneath unless bNoDivider is set. A null Control leaves a text-only row. OutSubtitle
// is written only when Subtitle is not empty, so the caller's pointer must hold a sensible value
// beforehand.
UVerticalBox* UVornicNewPortalDesktopSettings::BuildSettingRow(const FString& Label, const FString& Subtitle, UWidget* Control, bool bNoDivider,
	UTextBlock** OutSubtitle)
{
	UVerticalBox* Row = NewWidget<UVerticalBox>();
	UHorizontalBox* Line = NewWidget<UHorizontalBox>();
	UVerticalBox* TextColumn = NewWidget<UVerticalBox>();
	if (!Row || !Line || !TextColumn)
	{
		return Row;
	}
	AddTo(TextColumn, NewText(Label, 13.f, FVornicNewPortalStyle::Text1(), TEXT("Bold")), HAlign_Left, VAlign_Top);
	if (!Subtitle.IsEmpty())
	{
		UTextBlock* Sub = NewText(Subtitle, 11.f, FVornicNewPortalStyle::Text7());
		if (Sub)
		{
			Sub->SetAutoWrapText(true);
			AddTo(TextColumn, Sub, HAlign_Fill, VAlign_Top, FMargin(0.f, 3.f, 0.f, 0.f));
		}
		if (OutSubtitle)
		{
			*OutSubtitle = Sub;
		}
	}
	// The text column takes all the spare width, which pushes the control to the far edge and
	// gives the wrapping subtitle its room; 12 keeps the two apart.
	AddTo(Line, TextColumn, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 12.f, 0.f), 1.f);
	if (Control)
	{
		AddTo(Line, Control, HAlign_Right, VAlign_Center);
	}
	AddTo(Row, Line, HAlign_Fill, VAlign_Top, FMargin(0.f, 16.f));
	if (!bNoDivider)
	{
		AddTo(Row, NewHorizontalRule(0.05f), HAlign_Fill, VAlign_Top);
	}
	return Row;
}

UVornicNewPortalToggle* UVornicNewPortalDesktopSettings::NewToggle(bool bInitial, TFunction<void(bool)> OnChange)
{
	UVornicNewPortalToggle* Toggle = CreateWidget<UVornicNewPortalToggle>(this);
	if (Toggle)
	{
		// The starting state goes in before the handler is bound, so building a page does not send
		// a setting change for a value that was only read.
		Toggle->SetChecked(bInitial, false);
		Toggle->OnChanged.AddWeakLambda(this, MoveTemp(OnChange));
	}
	return Toggle;
}

// Makes the titled frame of a segmented choice but no segments: OutSegments comes back as an empty
// box that FillSegments fills. OutSegments can be null when creation fails, even if the returned
// group is not.
UVerticalBox* UVornicNewPortalDesktopSettings::NewSegmentGroup(const FString& Title, UHorizontalBox*& OutSegments, const TCHAR* BoxName)
{
	UVerticalBox* Group = NewWidget<UVerticalBox>();
	UBorder* Frame = NewPaddedRoundedBorder(FVornicNewPortalStyle::Bg(), 10.f, FVornicNewPortalStyle::Border(0.06f), 1.f, FMargin(3.f));
	OutSegments = NewWidget<UHorizontalBox>(BoxName);
	if (!Group || !Frame || !OutSegments)
	{
		return Group;
	}
	AddTo(Group, NewText(Title, 13.f, FVornicNewPortalStyle::Text1(), TEXT("Bold")), HAlign_Left, VAlign_Top, FMargin(0.f, 16.f, 0.f, 10.f));
	Frame->SetContent(OutSegments);
	AddTo(Group, Frame, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 16.f));
	AddTo(Group, NewHorizontalRule(0.05f), HAlign_Fill, VAlign_Top);
	return Group;
}

// Replaces the segments of one box, and is the way to move the highlight too: call it again with
// the new Selected. A value such as -1 highlights none. The buttons and the selection are stored
// per box, so several groups can live side by side.
void UVornicNewPortalDesktopSettings::FillSegments(UHorizontalBox* Box, const TArray<FString>& Labels, int32 Selected, float Height,
	TFunction<void(int32)> OnPick)
{
	if (!Box)
	{
		return;
	}
	Box->ClearChildren();
	// This reference points into the map, so nothing may add another box to SegmentButtons until
	// the loop below is done; a growing map could move the array.
	TArray<UVornicNewPortalTextButton*>& Buttons = SegmentButtons.FindOrAdd(Box);
	Buttons.Reset();
	// Adding under a key that is already there replaces its value, so a refill leaves one
	// selection per box.
	SegmentSelection.Add(Box, Selected);
	for (int32 Index = 0; Index < Labels.Num(); ++Index)
	{
		// Each button gets its own copy of the handler along with its index, because the parameter
		// no longer exists when the click comes.
		TFunction<void(int32)> Pick = OnPick;
		UVornicNewPortalTextButton* Button = NewLookButton(Labels[Index],
			Index == Selected ? EVornicNewPortalTextButtonVariant::Primary : EVornicNewPortalTextButtonVariant::Ghost, 11, FMargin(6.f, 7.f),
			[Pick, Index]() { Pick(Index); }, NAME_None, Height);
		if (!Button)
		{
			continue;
		}
		Button->bGlow = false;
		// Equal fill weights share the width evenly: four labels get a quarter each, however long
		// their texts are.
		AddTo(Box, Button, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
		Buttons.Add(Button);
	}
}

// Returns what the last FillSegments was told, and -1 for a box that was never filled, which reads
// the same as a box with nothing selected.
int32 UVornicNewPortalDesktopSettings::SelectedSegmentIndex(const UHorizontalBox* Box) const
{
	const int32* Found = SegmentSelection.Find(Box);
	return Found ? *Found : -1;
}

// Presses a segment from code by firing the button's own click event, so it runs the same handler
// as a user's click. It does not change the stored selection itself; that moves when FillSegments
// runs again. An unknown box or a bad index does nothing.
void UVornicNewPortalDesktopSettings::ClickSegment(UHorizontalBox* Box, int32 Index)
{
	const TArray<UVornicNewPortalTextButton*>* Buttons = SegmentButtons.Find(Box);
	if (Buttons && Buttons->IsValidIndex(Index) && (*Buttons)[Index])
	{
		(*Buttons)[Index]->OnClicked.Broadcast();
	}
}

// ---- Frame ----

void UVornicNewPortalDesktopSettings::BuildLayout()
{
	UBorder* Scrim = NewWidget<UBorder>(TEXT("SettingsScrim"));
	DialogFrame = NewRoundedBorder(FVornicNewPortalStyle::Surface(), bCompactOverlays ? 20.f : 22.f, FVornicNewPortalStyle::Border(0.1f), 1.f, TEXT("SettingsFrame"));
	UHorizontalBox* Body = NewWidget<UHorizontalBox>(TEXT("SettingsBody"));
	if (!Scrim || !DialogFrame || !Body || !WidgetTree)
	{
		return;
	}
	// The scrim is the root and surrounds the card, so presses beside the card still reach this
	// widget and can be told apart from presses on it.
	WidgetTree->RootWidget = Scrim;
	FLinearColor Dim = FVornicNewPortalStyle::BgDeep();
	Dim.A = 0.8f;
	Scrim->SetBrush(FVornicNewPortalStyle::Plain(Dim));
	Scrim->SetPadding(FMargin(bCompactOverlays ? 14.f : 24.f));
	// The compact layout stretches the card to the screen less a margin of 14. Otherwise the card
	// is centred at a fixed 860 by 780.
	if (bCompactOverlays)
	{
		Scrim->SetHorizontalAlignment(HAlign_Fill);
		Scrim->SetVerticalAlignment(VAlign_Fill);
		Scrim->SetContent(DialogFrame);
	}
	else
	{
		Scrim->SetHorizontalAlignment(HAlign_Center);
		Scrim->SetVerticalAlignment(VAlign_Center);
		USizeBox* Size = NewWidget<USizeBox>(TEXT("SettingsFrameSize"));
		if (Size)
		{
			Size->SetWidthOverride(860.f);
			Size->SetHeightOverride(780.f);
			Size->SetContent(DialogFrame);
			Scrim->SetContent(Size);
		}
	}
	DialogFrame->SetContent(Body);
	// A horizontal box shows its children in the order they are added, so the sidebar, the
	// dividing line and the content column must be built in this sequence.
	BuildSidebar(Body);
	// Between the sidebar and the page: a full-height rule on the compact layout, a 620-long line
	// centred on the desktop card.
	if (bCompactOverlays)
	{
		AddTo(Body, NewVerticalRule(0.06f), HAlign_Left, VAlign_Fill);
	}
	else
	{
		AddTo(Body, NewDivider(1.f, 620.f, 0.07f), HAlign_Left, VAlign_Center);
	}
	BuildContentColumn(Body);
	// The window starts hidden, and Open is what shows it.
	SetVisibility(ESlateVisibility::Collapsed);
	// Runs last because it needs the title, the switcher with its pages and the button box. It
	// also applies a category that was chosen before the layout existed.
	SelectCategory(CurrentCategory);
}

void UVornicNewPortalDesktopSettings::BuildSidebar(UHorizontalBox* Body)
{
	USizeBox* Size = NewWidget<USizeBox>(TEXT("SettingsSidebar"));
	UBorder* Fill = NewWidget<UBorder>(TEXT("SettingsSidebarFill"));
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	UOverlay* Header = NewWidget<UOverlay>();
	UScrollBox* Scroll = NewWidget<UScrollBox>();
	CategoryButtonsBox = NewWidget<UVerticalBox>(TEXT("SettingsCategories"));
	if (!Size || !Fill || !Column || !Header || !Scroll || !CategoryButtonsBox)
	{
		return;
	}
	Size->SetWidthOverride(210.f);
	// Two corners are rounded and the two that meet the page stay square. The radius of 21 is the
	// desktop card's 22 less its border of 1, so the fill follows the inside of the frame.
	Fill->SetBrush(FVornicNewPortalStyle::RoundedBoxCorners(FVornicNewPortalStyle::Bg(), FlowCorners(FVector4(21.f, 0.f, 0.f, 21.f))));
	Fill->SetPadding(FMargin(14.f, 18.f));
	Size->SetContent(Fill);
	Fill->SetContent(Column);
	// Only the compact layout gets a back button here. The cross in the content header exists in
	// both layouts.
	if (bCompactOverlays)
	{
		BackButton = CreateWidget<UVornicNewPortalIconButton>(this);
		if (BackButton)
		{
			// Back points against the reading direction.
			const bool bRightToLeft = FInternationalization::Get().GetCurrentCulture()->IsRightToLeft();
			BackButton->Configure(bRightToLeft ? TEXT("chevron-right") : TEXT("chevron-left"), EVornicNewPortalIconButtonVariant::Outlined, 32.f, 15.f,
				VornicNewPortalLoc(TEXT("Back"), TEXT("Back")));
			BackButton->OnClicked.AddWeakLambda(this, [this]() { CloseNow(); });
			AddTo(Header, BackButton, HAlign_Left, VAlign_Center);
		}
	}
	// Title and back button share one overlay, so the title has to be moved aside by hand: 32 for
	// the button plus a gap of 9 makes 41. Without the button it starts at 0.
	AddTo(Header, NewHeading(VornicNewPortalLoc(TEXT("Settings"), TEXT("Settings")), 16.f, FVornicNewPortalStyle::Text(), TEXT("SettingsSidebarTitle")), HAlign_Left,
		VAlign_Center, FMargin(bCompactOverlays ? 41.f : 0.f, 0.f, 0.f, 0.f));
	AddTo(Column, Header, HAlign_Fill, VAlign_Top, FMargin(4.f, 0.f, 0.f, 16.f));
	AddTo(Scroll, CategoryButtonsBox);
	// The category list scrolls on its own below the header, so the title stays in place when the
	// buttons need more height than there is.
	AddTo(Column, Scroll, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	AddTo(Body, Size, HAlign_Left, VAlign_Fill);
	RebuildCategoryButtons();
}

// Builds the header and every page at once, so changing category later only turns the switcher and
// text typed into another page is kept.
void UVornicNewPortalDesktopSettings::BuildContentColumn(UHorizontalBox* Body)
{
	UVerticalBox* Column = NewWidget<UVerticalBox>(TEXT("SettingsColumn"));
	UHorizontalBox* Header = NewWidget<UHorizontalBox>();
	UScrollBox* Scroll = NewScrollBox(Orient_Vertical, TEXT("SettingsPageScroll"));
	PageTitleText = NewHeading(CategoryLabel(CurrentCategory), 16.f, FVornicNewPortalStyle::Text(), TEXT("SettingsPageTitle"));
	PageSwitcher = NewWidget<UWidgetSwitcher>(TEXT("SettingsPages"));
	if (!Column || !Header || !Scroll || !PageTitleText || !PageSwitcher)
	{
		return;
	}
	AddTo(Header, PageTitleText, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	CloseButton = CreateWidget<UVornicNewPortalIconButton>(this);
	if (CloseButton)
	{
		CloseButton->Configure(TEXT("x"), EVornicNewPortalIconButtonVariant::Outlined, 36.f, 15.f, VornicNewPortalLoc(TEXT("Close"), TEXT("Close")));
		CloseButton->OnClicked.AddWeakLambda(this, [this]() { RequestClose(); });
		AddTo(Header, CloseButton, HAlign_Right, VAlign_Center);
	}
	AddTo(Column, Header, HAlign_Fill, VAlign_Top, FMargin(26.f, 20.f, 22.f, 18.f));
	AddTo(Column, NewHorizontalRule(0.06f), HAlign_Fill, VAlign_Top);
	// The switcher sits inside the scroll box while the header is outside it, so the title and the
	// close button stay put while a page scrolls.
	AddTo(Scroll, PageSwitcher, HAlign_Fill, VAlign_Top, FMargin(26.f, 24.f));
	AddTo(Column, Scroll, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	AddTo(Body, Column, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);

	// One page per category, in category order.
	UWidget* Pages[NumCategories] = {
		BuildGeneralPage(),
		BuildUserPage(),
		BuildAvatarPage(),
		BuildUserInterfacePage(),
		BuildOpenAIPage(),
		BuildDeviceAttributesPage(),
		BuildPairingPage(),
		BuildAboutPage(),
	};
	for (UWidget* Page : Pages)
	{
		// A page that could not be made is replaced by an empty box instead of being left out.
		// Skipping page 2, for example, would move About from 7 to 6 and every category after
		// Avatar would open its neighbour.
		PageSwitcher->AddChild(Page ? Page : NewWidget<UVerticalBox>());
	}
}

void UVornicNewPortalDesktopSettings::AddSampleRows()
{
	// Only into a list that shows nothing yet, so opening the preview again adds no second set.
	if (KeysRowsBox && KeysRowsBox->GetChildrenCount() == 0)
	{
		AddKeyValueRow(KeysRowsBox, TEXT("EnterpriseKey"), TEXT("Showroom"), TEXT("sample-key"));
	}
	if (AttributesRowsBox && AttributesRowsBox->GetChildrenCount() == 0)
	{
		AddKeyValueRow(AttributesRowsBox, TEXT("DeviceAttribute"), TEXT("Station"), TEXT("Assembly-04"));
		AddKeyValueRow(AttributesRowsBox, TEXT("DeviceAttribute"), TEXT("Region"), TEXT("EU"));
	}
}

// ---- User interface page ----

FString UVornicNewPortalDesktopSettings::FontScalePercent(float Scale)
{
	// Adding a half before the floor rounds to the nearest percent: 0.954 becomes 95.9 and shows
	// 95%, 0.956 becomes 96.1 and shows 96%.
	return FString::Printf(TEXT("%d%%"), FMath::FloorToInt(Scale * 100.f + 0.5f));
}

// Writes the scale as short decimal text for the setting: 0.85 is printed as 0.850000 and cut to
// "0.85", and 1 ends as "1.0".
FString UVornicNewPortalDesktopSettings::FormatFontScale(float Scale)
{
	FString Text = FString::Printf(TEXT("%.6f"), Scale);
	// The second test keeps one digit after the point, so a whole number does not end in a bare
	// point.
	while (Text.EndsWith(TEXT("0")) && !Text.EndsWith(TEXT(".0")))
	{
		Text.LeftChopInline(1);
	}
	return Text;
}

// Runs for every step of a drag and updates only the percentage beside the slider. The setting
// itself is written by HandleFontScaleCommitted.
void UVornicNewPortalDesktopSettings::HandleFontScaleChanged(float Value)
{
	if (FontScaleValueText)
	{
		FontScaleValueText->SetText(FText::FromString(FontScalePercent(Value)));
	}
}

// Runs when the slider lets go of the mouse, so one drag sends one setting change with the final
// value and not one for each step passed.
void UVornicNewPortalDesktopSettings::HandleFontScaleCommitted()
{
	if (FontScaleSlider)
	{
		ChangeSetting(TEXT("UI.FontScale"), FormatFontScale(FontScaleSlider->GetValue()));
	}
}

// Clicking the theme already in use sends nothing, so no needless theme change is set off.
void UVornicNewPortalDesktopSettings::HandleThemeClicked(bool bLight)
{
	if (bLight != FVornicNewPortalStyle::IsLightMode())
	{
		ChangeSetting(TEXT("UI.LightMode"), bLight ? TEXT("1") : TEXT("0"));
	}
}

void UVornicNewPortalDesktopSettings::HandleQuickActionsToggled(bool bOn)
{
	ChangeSetting(TEXT("UI.QuickActions"), bOn ? TEXT("1") : TEXT("0"));
}

UWidget* UVornicNewPortalDesktopSettings::BuildUserInterfacePage()
{
	UVerticalBox* Page = NewWidget<UVerticalBox>(TEXT("SettingsUserInterfacePage"));
	UHorizontalBox* Header = NewWidget<UHorizontalBox>();
	FontScaleSlider = NewWidget<USlider>(TEXT("SettingsFontScale"));
	if (!Page || !Header || !FontScaleSlider)
	{
		return Page;
	}
	// The scale in force is read once and feeds both the percentage text and the slider, so the
	// two agree when the page appears.
	const float Scale = FVornicNewPortalStyle::GetUserFontScale();
	AddTo(Header, NewText(VornicNewPortalLoc(TEXT("FontSize"), TEXT("Font size")), 13.f, FVornicNewPortalStyle::Text1(), TEXT("Bold")), HAlign_Fill, VAlign_Center,
		FMargin(0.f), 1.f);
	FontScaleValueText = NewMonoText(FontScalePercent(Scale), 11.f, FVornicNewPortalStyle::Text5(), TEXT("SettingsFontScaleValue"));
	AddTo(Header, FontScaleValueText, HAlign_Right, VAlign_Center);
	AddTo(Page, Header, HAlign_Fill, VAlign_Top, FMargin(0.f, 16.f, 0.f, 12.f));
	FontScaleSlider->WidgetStyle = FVornicNewPortalStyle::SliderStyle();
	// Runs from 60% to 130% in steps of 5, which makes 14 steps. The range is in place before the
	// value, so a scale above 1 is not set against the slider's default range of 0 to 1.
	FontScaleSlider->SetMinValue(0.6f);
	FontScaleSlider->SetMaxValue(1.3f);
	FontScaleSlider->SetStepSize(0.05f);
	FontScaleSlider->SetValue(Scale);
	// Dynamic delegates find their target by name through reflection, so both handlers have to
	// remain UFUNCTIONs with matching parameters. They are bound after SetValue, which keeps the
	// initial value from reaching them.
	FontScaleSlider->OnValueChanged.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandleFontScaleChanged);
	FontScaleSlider->OnMouseCaptureEnd.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandleFontScaleCommitted);
	AddTo(Page, FontScaleSlider, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 16.f));
	AddTo(Page, NewHorizontalRule(0.05f), HAlign_Fill, VAlign_Top);

	UBorder* ThemeFrame = NewPaddedRoundedBorder(FVornicNewPortalStyle::Bg(), 13.f, FVornicNewPortalStyle::Border(0.08f), 1.f, FMargin(4.f));
	UHorizontalBox* Themes = NewWidget<UHorizontalBox>(TEXT("SettingsThemeSegments"));
	if (ThemeFrame && Themes)
	{
		const bool bLight = FVornicNewPortalStyle::IsLightMode();
		using EVariant = EVornicNewPortalTextButtonVariant;
		// The button of the mode in force gets the filled look and the other the ghost look; the
		// variant is settled while the page is being built.
		DarkThemeButton = NewLookButton(VornicNewPortalLoc(TEXT("Dark"), TEXT("Dark")), bLight ? EVariant::Ghost : EVariant::Primary, 11, FMargin(18.f, 7.f),
			[this]() { HandleThemeClicked(false); });
		LightThemeButton = NewLookButton(VornicNewPortalLoc(TEXT("Light"), TEXT("Light")), bLight ? EVariant::Primary : EVariant::Ghost, 11, FMargin(18.f, 7.f),
			[this]() { HandleThemeClicked(true); });
		for (UVornicNewPortalTextButton* Theme : {DarkThemeButton, LightThemeButton})
		{
			if (Theme)
			{
				Theme->bGlow = false;
			}
		}
		AddTo(Themes, DarkThemeButton, HAlign_Left, VAlign_Center);
		AddTo(Themes, LightThemeButton, HAlign_Left, VAlign_Center);
		ThemeFrame->SetContent(Themes);
	}
	// The final true leaves out the rule under this row, so the theme and quick action rows read
	// as one block that the next row closes with its own line.
	AddTo(Page, BuildSettingRow(VornicNewPortalLoc(TEXT("ColorTheme"), TEXT("Color theme")),
					VornicNewPortalLoc(TEXT("DesktopInterfaceAppearance"), TEXT("Desktop interface appearance")), ThemeFrame, true),
		HAlign_Fill, VAlign_Top);

	QuickActionsToggle = NewToggle(FVornicNewPortalStyle::QuickActionsEnabled(), [this](bool bOn) { HandleQuickActionsToggled(bOn); });
	// A touch screen has no hover, so the mobile text speaks of selecting an item instead.
	const FString Subtitle = FVornicNewPortalStyle::IsMobilePlatform()
		? VornicNewPortalLoc(TEXT("ShowLaunchButtonsOnItemsWhenSelected"), TEXT("Show launch buttons on items when selected"))
		: VornicNewPortalLoc(TEXT("ShowLaunchButtonsOnItemsWhenHovered"), TEXT("Show launch buttons on items when hovered"));
	// The address of QuickActionsSubtitle is passed so that the subtitle's text block stays
	// reachable after the row is built.
	AddTo(Page, BuildSettingRow(VornicNewPortalLoc(TEXT("ItemQuickActions"), TEXT("Item quick actions")), Subtitle, QuickActionsToggle, false,
					&QuickActionsSubtitle),
		HAlign_Fill, VAlign_Top);
	return Page;
}

// ---- User and avatar pages ----

FString UVornicNewPortalDesktopSettings::InitialLetter(const FString& Name)
{
	// Gives the capital shown in the photo's place: "guest" becomes "G", and an empty name gives
	// an empty text.
	return Name.IsEmpty() ? FString() : Name.Left(1).ToUpper();
}

// Stores the name first and then updates whichever widgets exist. Before the User page is built
// the name simply waits in the member, and BuildUserPage reads it from there. The other account
// setters work the same way.
void UVornicNewPortalDesktopSettings::SetAccount(const FString& Name)
{
	AccountName = Name;
	if (ProfilePanel)
	{
		ProfilePanel->SetAccount(Name);
	}
	if (UserPhotoInitial)
	{
		UserPhotoInitial->SetText(FText::FromString(InitialLetter(Name)));
	}
}

void UVornicNewPortalDesktopSettings::SetAccountEmail(const FString& Email)
{
	AccountEmail = Email;
	if (EmailLabel)
	{
		EmailLabel->SetText(FText::FromString(Email));
	}
}

void UVornicNewPortalDesktopSettings::SetAboutMe(const FString& Text)
{
	AboutMe = Text;
	if (AboutMeInput)
	{
		AboutMeInput->SetText(FText::FromString(Text));
	}
}

// Null is a valid value here: it removes the photo and brings the initial back.
void UVornicNewPortalDesktopSettings::SetUserPhoto(UTexture2D* Photo)
{
	UserPhotoTexture = Photo;
	ApplyUserPhoto();
}

// Shows either the photo or the initial, never both. Without the image widget it changes nothing;
// the texture stays stored, and BuildUserPage applies it once the widgets exist.
void UVornicNewPortalDesktopSettings::ApplyUserPhoto()
{
	if (!UserPhotoImage)
	{
		return;
	}
	if (UserPhotoTexture)
	{
		// A radius of 32 is half of the 64 badge, which turns the square picture into a circle
		// that covers the accent disc behind it.
		UserPhotoImage->SetBrush(FVornicNewPortalStyle::RoundedImage(UserPhotoTexture, FVector4(32.f, 32.f, 32.f, 32.f)));
		// Drawn but not hit-testable, so the picture takes no presses.
		UserPhotoImage->SetVisibility(ESlateVisibility::HitTestInvisible);
		if (UserPhotoInitial)
		{
			UserPhotoInitial->SetVisibility(ESlateVisibility::Collapsed);
		}
		return;
	}
	UserPhotoImage->SetVisibility(ESlateVisibility::Collapsed);
	if (UserPhotoInitial)
	{
		UserPhotoInitial->SetVisibility(ESlateVisibility::HitTestInvisible);
	}
}

// Keeps a copy as well as passing the list on, because the panel is made only with the Avatar page
// and is given the kept list then. Both hand lists below follow the same pattern.
void UVornicNewPortalDesktopSettings::SetAvatars(const TArray<FVornicNewPortalAvatarOption>& List)
{
	AvatarOptions = List;
	if (AvatarPanel)
	{
		AvatarPanel->SetAvatars(List);
	}
}

void UVornicNewPortalDesktopSettings::SetLeftHands(const TArray<FVornicNewPortalAvatarOption>& List)
{
	LeftHandOptions = List;
	if (AvatarPanel)
	{
		AvatarPanel->SetLeftHands(List);
	}
}

void UVornicNewPortalDesktopSettings::SetRightHands(const TArray<FVornicNewPortalAvatarOption>& List)
{
	RightHandOptions = List;
	if (AvatarPanel)
	{
		AvatarPanel->SetRightHands(List);
	}
}

// Sends the text when editing ends by Enter or by losing focus and ignores other kinds of commit.
// An empty text is sent too, which is how the user clears it.
void UVornicNewPortalDesktopSettings::HandleAboutMeCommitted(const FText& Text, ETextCommit::Type CommitType)
{
	if (VornicSettingsWindowShared::IsEnterOrFocusLoss(CommitType))
	{
		ChangeSetting(TEXT("User.AboutMe"), Text.ToString());
	}
}

UWidget* UVornicNewPortalDesktopSettings::BuildUserPage()
{
	UVerticalBox* Page = NewWidget<UVerticalBox>(TEXT("SettingsUserPage"));
	UHorizontalBox* PhotoRow = NewWidget<UHorizontalBox>();
	USizeBox* Badge = NewWidget<USizeBox>();
	UOverlay* Layers = NewWidget<UOverlay>();
	UBorder* Circle = NewRoundedBorder(FVornicNewPortalStyle::Accent(), 32.f, FLinearColor::Transparent, 0.f);
	UVerticalBox* PhotoColumn = NewWidget<UVerticalBox>();
	UHorizontalBox* PhotoButtons = NewWidget<UHorizontalBox>();
	if (!Page || !PhotoRow || !Badge || !Layers || !Circle || !PhotoColumn || !PhotoButtons)
	{
		return Page;
	}
	Badge->SetWidthOverride(64.f);
	Badge->SetHeightOverride(64.f);
	Badge->SetContent(Layers);
	AddTo(Layers, Circle, HAlign_Fill, VAlign_Fill);
	UserPhotoInitial = NewText(InitialLetter(AccountName), 20.f, FVornicNewPortalStyle::OnAccent(), TEXT("Black"), TEXT("SettingsUserPhotoInitial"));
	Circle->SetContent(UserPhotoInitial);
	Circle->SetHorizontalAlignment(HAlign_Center);
	Circle->SetVerticalAlignment(VAlign_Center);
	UserPhotoImage = NewWidget<UImage>(TEXT("SettingsUserPhotoImage"));
	if (UserPhotoImage)
	{
		// Hidden at first, so the initial shows until ApplyUserPhoto finds a texture.
		UserPhotoImage->SetVisibility(ESlateVisibility::Collapsed);
		AddTo(Layers, UserPhotoImage, HAlign_Fill, VAlign_Fill);
	}
	AddTo(PhotoRow, Badge, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 16.f, 0.f));
	AddTo(PhotoColumn, NewText(VornicNewPortalLoc(TEXT("ProfilePhoto"), TEXT("Profile photo")), 12.f, FVornicNewPortalStyle::Text4(), TEXT("Bold")), HAlign_Left,
		VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
	// The button only announces the wish, with an empty payload; no file is picked or read here.
	// Remove works alike, and the badge changes when SetUserPhoto is called.
	PhotoUploadButton = NewLookButton(VornicNewPortalLoc(TEXT("Upload"), TEXT("Upload")), EVornicNewPortalTextButtonVariant::Outlined, 11, FMargin(14.f, 8.f),
		[this]() { ChangeSetting(TEXT("Profile.Photo.Upload"), FString()); });
	PhotoRemoveButton = NewLookButton(VornicNewPortalLoc(TEXT("Remove"), TEXT("Remove")), EVornicNewPortalTextButtonVariant::Ghost, 11, FMargin(14.f, 8.f),
		[this]() { ChangeSetting(TEXT("Profile.Photo.Remove"), FString()); });
	if (PhotoRemoveButton)
	{
		PhotoRemoveButton->SetLabelColor(FVornicNewPortalStyle::Red());
	}
	AddTo(PhotoButtons, PhotoUploadButton, HAlign_Left, VAlign_Center);
	AddTo(PhotoButtons, PhotoRemoveButton, HAlign_Left, VAlign_Center, FMargin(8.f, 0.f, 0.f, 0.f));
	AddTo(PhotoColumn, PhotoButtons, HAlign_Left, VAlign_Top);
	AddTo(PhotoRow, PhotoColumn, HAlign_Left, VAlign_Center);
	AddTo(Page, PhotoRow, HAlign_Left, VAlign_Top, FMargin(0.f, 0.f, 0.f, 4.f));

	// The address is a plain label in the control's place, so it can be read here but not edited.
	// SetAccountEmail updates it later through this pointer.
	EmailLabel = NewText(AccountEmail, 13.f, FVornicNewPortalStyle::Text4(), TEXT("Regular"), TEXT("SettingsEmail"));
	AddTo(Page, BuildSettingRow(VornicNewPortalLoc(TEXT("EmailLabel"), TEXT("E-mail")), FString(), EmailLabel, true), HAlign_Fill, VAlign_Top);
	ChangePasswordButton = NewLookButton(VornicNewPortalLoc(TEXT("ChangePasswordNP"), TEXT("Change password")), EVornicNewPortalTextButtonVariant::Outlined, 12,
		FMargin(14.f, 8.f), [this]() { ChangeSetting(TEXT("User.ChangePassword"), FString()); }, TEXT("lock"));
	AddTo(Page, BuildSettingRow(VornicNewPortalLoc(TEXT("Password"), TEXT("Password")), FString(), ChangePasswordButton, false), HAlign_Fill, VAlign_Top);

	AddTo(Page, NewText(VornicNewPortalLoc(TEXT("AboutMeNP"), TEXT("About me")), 13.f, FVornicNewPortalStyle::Text1(), TEXT("Bold")), HAlign_Left, VAlign_Top,
		FMargin(0.f, 16.f, 0.f, 10.f));
	UBorder* AboutFrame = NewPaddedRoundedBorder(FVornicNewPortalStyle::Bg(), 10.f, FVornicNewPortalStyle::Border(0.06f), 1.f, FMargin(13.f, 11.f));
	USizeBox* AboutSize = NewWidget<USizeBox>();
	AboutMeInput = NewWidget<UMultiLineEditableTextBox>(TEXT("SettingsAboutMe"));
	if (AboutFrame && AboutSize && AboutMeInput)
	{
		AboutMeInput->SetHintText(FText::FromString(VornicNewPortalLoc(TEXT("TellPeopleALittleAboutYourself"), TEXT("Tell people a little about yourself\u2026"))));
		AboutMeInput->SetText(FText::FromString(AboutMe));
		// The multi-line box keeps its text style apart from its box style, so the same look is
		// applied in two calls; with the first alone the font and colour would not follow.
		const FEditableTextBoxStyle AboutLook = FVornicNewPortalStyle::FieldStyle(12.f, FVornicNewPortalStyle::Text(), FVornicNewPortalStyle::Text());
		AboutMeInput->SetWidgetStyle(AboutLook);
		AboutMeInput->SetTextStyle(AboutLook.TextStyle);
		AboutMeInput->OnTextCommitted.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandleAboutMeCommitted);
		// A minimum and not a fixed height: the field starts at 110 and can grow with longer text.
		AboutSize->SetMinDesiredHeight(110.f);
		AboutSize->SetContent(WrapFieldForTouchScroll(AboutMeInput));
		AboutFrame->SetContent(AboutSize);
		AddTo(Page, AboutFrame, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 16.f));
	}
	AddTo(Page, NewHorizontalRule(0.05f), HAlign_Fill, VAlign_Top);

	ProfilePanel = CreateWidget<UVornicNewPortalProfilePanel>(this);
	if (ProfilePanel)
	{
		// Set before EnsureLayoutBuilt, since the panel reads it while laying itself out. This
		// page already has its own photo row above.
		ProfilePanel->bShowPhotoSection = false;
		ProfilePanel->EnsureLayoutBuilt();
		// The same panel class serves two pages with opposite flags: the account part here, the
		// avatar part on the Avatar page. They are separate instances, so each needs its own data
		// and its own event binding.
		ProfilePanel->SetSections(true, false);
		ProfilePanel->SetAccount(AccountName);
		// The panel's events pass on unchanged under their own names, so whoever handles
		// ChangeSetting sees them like any other edit of this window.
		ProfilePanel->OnProfileEvent.AddWeakLambda(this, [this](const FString& Name, const FString& Payload) { ChangeSetting(Name, Payload); });
		AddTo(Page, ProfilePanel, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 18.f));
	}
	// Save carries no field values, only the request itself; the about text has already gone out
	// under its own name when its field was committed.
	UserSaveButton = NewLookButton(VornicNewPortalLoc(TEXT("Save"), TEXT("Save")), EVornicNewPortalTextButtonVariant::Primary, 12, FMargin(20.f, 9.f),
		[this]() { ChangeSetting(TEXT("User.Save"), FString()); }, TEXT("save"));
	AddTo(Page, UserSaveButton, HAlign_Right, VAlign_Top);
	// Done at the end, when both the image and the initial exist, so a photo that arrived before
	// the page was built shows at once.
	SetUserPhoto(UserPhotoTexture);
	return Page;
}

UWidget* UVornicNewPortalDesktopSettings::BuildAvatarPage()
{
	UVerticalBox* Page = NewWidget<UVerticalBox>(TEXT("SettingsAvatarPage"));
	// Created only when the page exists, so a single null check below covers both failures.
	AvatarPanel = Page ? CreateWidget<UVornicNewPortalProfilePanel>(this) : nullptr;
	if (!AvatarPanel)
	{
		return Page;
	}
	AvatarPanel->bShowPhotoSection = false;
	AvatarPanel->EnsureLayoutBuilt();
	AvatarPanel->SetSections(false, true);
	// Hands over the lists that came in before this panel existed; lists that arrive later go
	// straight to it through the setters.
	AvatarPanel->SetAvatars(AvatarOptions);
	AvatarPanel->SetLeftHands(LeftHandOptions);
	AvatarPanel->SetRightHands(RightHandOptions);
	AvatarPanel->OnProfileEvent.AddWeakLambda(this, [this](const FString& Name, const FString& Payload) { ChangeSetting(Name, Payload); });
	AddTo(Page, AvatarPanel, HAlign_Fill, VAlign_Top);
	return Page;
}

// ---- AI key page ----

void UVornicNewPortalDesktopSettings::SetOpenAIKey(const FString& Key)
{
	// Stored without sending a setting change, since the key comes from outside and is not an edit
	// by the user. It is also the value later commits are compared with.
	OpenAIKey = Key;
	if (OpenAIKeyInput)
	{
		OpenAIKeyInput->SetText(FText::FromString(Key));
	}
	ApplyOpenAIClearVisibility();
}

// Goes by the text in the field and not by the stored key, so the clear button appears with the
// first character typed, before anything is committed.
void UVornicNewPortalDesktopSettings::ApplyOpenAIClearVisibility()
{
	if (OpenAIClearBtn)
	{
		const bool bHasText = OpenAIKeyInput && !OpenAIKeyInput->GetText().IsEmpty();
		OpenAIClearBtn->SetVisibility(bHasText ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
}

void UVornicNewPortalDesktopSettings::HandleOpenAIKeyChanged(const FText& /*Text*/)
{
	ApplyOpenAIClearVisibility();
}

// Sends a key only if it differs from the stored one once outer blanks are trimmed. Leaving the
// field untouched therefore sends nothing, and a blank field sends the removal event if a key was
// stored.
void UVornicNewPortalDesktopSettings::HandleOpenAIKeyCommitted(const FText& Text, ETextCommit::Type CommitType)
{
	if (!VornicSettingsWindowShared::IsEnterOrFocusLoss(CommitType))
	{
		return;
	}
	const FString New = Text.ToString().TrimStartAndEnd();
	// A key is compared exactly: keys differing in letter case are different keys.
	if (New.Equals(OpenAIKey.TrimStartAndEnd(), ESearchCase::CaseSensitive))
	{
		return;
	}
	// Stored before sending, so Enter followed by the loss of focus reports one change: the second
	// commit finds the same key and returns.
	OpenAIKey = New;
	if (New.IsEmpty())
	{
		ChangeSetting(TEXT("OpenAI.RemoveApiKey"), FString());
	}
	else
	{
		ChangeSetting(TEXT("OpenAI.ApiKey"), New);
	}
}

// Empties the field in any case but reports a removal only when a key was stored. Text that was
// typed and not yet committed is just dropped, with no event.
void UVornicNewPortalDesktopSettings::HandleOpenAIClear()
{
	if (OpenAIKeyInput)
	{
		OpenAIKeyInput->SetText(FText::GetEmpty());
	}
	if (!OpenAIKey.IsEmpty())
	{
		// The key itself never travels in the event.
		OpenAIKey.Reset();
		ChangeSetting(TEXT("OpenAI.RemoveApiKey"), FString());
	}
	ApplyOpenAIClearVisibility();
}

UWidget* UVornicNewPortalDesktopSettings::BuildOpenAIPage()
{
	UVerticalBox* Page = NewWidget<UVerticalBox>(TEXT("SettingsOpenAIPage"));
	UBorder* Frame = NewPaddedRoundedBorder(FVornicNewPortalStyle::Bg(), 10.f, FVornicNewPortalStyle::Border(0.06f), 1.f, FMargin(12.f, 4.f, 4.f, 4.f));
	UHorizontalBox* Row = NewWidget<UHorizontalBox>();
	OpenAIKeyInput = NewField(TEXT("sk-\u2026"), OpenAIKey, TEXT("SettingsOpenAIKey"));
	OpenAIClearBtn = CreateWidget<UVornicNewPortalIconButton>(this);
	if (!Page || !Frame || !Row || !OpenAIKeyInput || !OpenAIClearBtn)
	{
		return Page;
	}
	AddTo(Page, NewText(VornicNewPortalLoc(TEXT("APIKey"), TEXT("API key")), 13.f, FVornicNewPortalStyle::Text1(), TEXT("Bold")), HAlign_Left, VAlign_Top,
		FMargin(0.f, 0.f, 0.f, 10.f));
	// The characters are masked on screen; GetText still returns the real text, which the commit
	// handler and the clear button rely on.
	OpenAIKeyInput->SetIsPassword(true);
	// A copy of the field's present style is changed and set again, so only the font becomes
	// monospaced and the colours from NewField stay.
	FEditableTextBoxStyle KeyLook = OpenAIKeyInput->WidgetStyle;
	KeyLook.TextStyle.Font = FVornicNewPortalStyle::MonoFont(12.f);
	OpenAIKeyInput->SetWidgetStyle(KeyLook);
	OpenAIKeyInput->OnTextCommitted.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandleOpenAIKeyCommitted);
	OpenAIKeyInput->OnTextChanged.AddDynamic(this, &UVornicNewPortalDesktopSettings::HandleOpenAIKeyChanged);
	OpenAIClearBtn->Configure(TEXT("x"), EVornicNewPortalIconButtonVariant::Ghost, 28.f, 13.f, VornicNewPortalLoc(TEXT("Clear"), TEXT("Clear")));
	OpenAIClearBtn->OnClicked.AddWeakLambda(this, [this]() { HandleOpenAIClear(); });
	AddTo(Row, WrapFieldForTouchScroll(OpenAIKeyInput), HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f), 1.f);
	AddTo(Row, OpenAIClearBtn, HAlign_Right, VAlign_Center);
	// The clear button is 28 high and comes and goes with the text. The floor of 29 keeps the
	// frame from shrinking when the button collapses. If the size box cannot be made, the row goes
	// in directly and only that floor is lost.
	if (USizeBox* MinHeight = NewWidget<USizeBox>(TEXT("SettingsOpenAIKeyFrameHeight")))
	{
		MinHeight->SetMinDesiredHeight(29.f);
		MinHeight->SetContent(Row);
		Frame->SetContent(MinHeight);
	}
	else
	{
		Frame->SetContent(Row);
	}
	AddTo(Page, Frame, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 10.f));
	AddTo(Page, NewText(VornicNewPortalLoc(TEXT("UsedForAIFeaturesVoiceChatSavedToYourVornicAccou"), TEXT("Used for AI features (voice & chat). Saved to your Vornic account.")),
					11.f, FVornicNewPortalStyle::Text6()),
		HAlign_Left, VAlign_Top);
	// Setting the stored key again brings the clear button into its right state now that both
	// widgets exist.
	SetOpenAIKey(OpenAIKey);
	return Page;
}

// ---- About page ----

FString UVornicNewPortalDesktopSettings::ViewerVersion()
{
	// The project version from the game ini wins; if it is missing or blank, the engine's build
	// version is shown, so the About page still has something to print.
	FString Version;
	if (GConfig)
	{
		GConfig->GetString(TEXT("/Script/EngineSettings.GeneralProjectSettings"), TEXT("ProjectVersion"), Version, GGameIni);
	}
	Version.TrimStartAndEndInline();
	return Version.IsEmpty() ? FString(FApp::GetBuildVersion()) : Version;
}

// Link numbers run from 0 to HelpGuideLink inclusive, and any other number gives an empty address.
// An empty result is also normal for a link that is not configured, so callers cannot tell the two
// apart.
FString UVornicNewPortalDesktopSettings::AboutLinkAddress(int32 Link)
{
	using namespace VornicNewPortalDesktopSettingsFrame;
	if (Link < 0 || Link > HelpGuideLink)
	{
		return FString();
	}
	// The help guide has no row in SocialLinks, so its number must be caught here before it is
	// used as an index.
	FString Address = PortalSetting(Link == HelpGuideLink ? TEXT("HelpSiteUrl") : SocialLinks[Link].AddressSetting);
	// An unset help site stays empty; adding the path to it would leave a fragment without a host.
	// Removing one closing slash first means a setting with or without it gives the same address.
	if (Link == HelpGuideLink && !Address.IsEmpty())
	{
		// The guide for content creators sits at a fixed path of the help site.
		Address.RemoveFromEnd(TEXT("/"));
		Address += TEXT("/books/vornic-vr-viewer-for-creators");
	}
	return Address;
}

void UVornicNewPortalDesktopSettings::OpenAboutLink(int32 Link)
{
	// Every address is handed on as it is configured, an empty one too: the platform's call opens
	// only what it can open as a web address. It is read at the click rather than kept by the
	// button, so a deployment that changes the setting at run time needs no rebuilt page.
	const FString Address = AboutLinkAddress(Link);
	// A set OpenAddress takes the place of the browser entirely. It gets the address unchecked, so
	// it has to cope with an empty one.
	if (OpenAddress)
	{
		OpenAddress(Address);
		return;
	}
	VornicNewPortalDesktopSettingsFrame::OpenInBrowser(Address);
}

void UVornicNewPortalDesktopSettings::HandleReplayTour()
{
	// Closed first and without the guard, so the tour's first step is not covered by the window.
	CloseNow();
	ChangeSetting(TEXT("Help.ReplayTour"), FString());
}

UWidget* UVornicNewPortalDesktopSettings::BuildAboutPage()
{
	using namespace VornicNewPortalDesktopSettingsFrame;
	UVerticalBox* Page = NewWidget<UVerticalBox>(TEXT("SettingsAboutPage"));
	USizeBox* Tile = NewWidget<USizeBox>();
	// The colour is multiplied by white with an alpha of 0.4, so the hue stays and only the
	// opacity of the outline drops.
	UBorder* TileFrame = NewRoundedBorder(FVornicNewPortalStyle::Surface4(), 16.f, FVornicNewPortalStyle::VornicAccent() * FLinearColor(1.f, 1.f, 1.f, 0.4f), 1.f);
	UHorizontalBox* Links = NewWidget<UHorizontalBox>(TEXT("SettingsAboutLinks"));
	if (!Page || !Tile || !TileFrame || !Links)
	{
		return Page;
	}
	Tile->SetWidthOverride(60.f);
	Tile->SetHeightOverride(60.f);
	Tile->SetContent(TileFrame);
	TileFrame->SetHorizontalAlignment(HAlign_Center);
	TileFrame->SetVerticalAlignment(VAlign_Center);
	// The portal's own mark, in its own colours.
	if (UTexture2D* Logo = FVornicNewPortalIcons::Logo())
	{
		if (UImage* Image = NewWidget<UImage>(TEXT("SettingsAboutLogo")))
		{
			Image->SetBrushFromTexture(Logo);
			// 32 wide, as tall as its aspect makes it.
			Image->SetDesiredSizeOverride(VornicNewPortalDesktopSettingsFrame::FitWithin(Logo, 32.f, MAX_flt));
			TileFrame->SetContent(Image);
		}
	}
	else
	{
		TileFrame->SetContent(NewIcon(TEXT("box"), 28.f, FVornicNewPortalStyle::VornicAccent()));
	}
	AddTo(Page, Tile, HAlign_Center, VAlign_Top, FMargin(0.f, bCompactOverlays ? 16.f : 80.f, 0.f, 14.f));
	AddTo(Page, NewHeading(TEXT("Vornic VR Viewer"), 17.f, FVornicNewPortalStyle::Text()), HAlign_Center, VAlign_Top, FMargin(0.f, 0.f, 0.f, 4.f));
	// The number is put into the translated text by plain replacement, so a translation has to
	// keep the {0} mark or the version will not appear.
	VersionText = NewMonoText(VornicNewPortalLoc(TEXT("Version"), TEXT("Version {0}")).Replace(TEXT("{0}"), *ViewerVersion()), 11.f, FVornicNewPortalStyle::Text6(),
		TEXT("SettingsAboutVersion"));
	AddTo(Page, VersionText, HAlign_Center, VAlign_Top, FMargin(0.f, 0.f, 0.f, 18.f));

	AboutLinkButtons.Reset();
	// The link handlers hold the window weakly and check it at the click, so one that outlives the
	// window does nothing.
	TWeakObjectPtr<UVornicNewPortalDesktopSettings> Weak(this);
	for (int32 LinkIndex = 0; LinkIndex < NumAboutLinks; ++LinkIndex)
	{
		const FSocialLink& Link = SocialLinks[LinkIndex];
		const FString Label = Link.LabelKey ? VornicNewPortalLoc(Link.LabelKey, Link.Label) : FString(Link.Label);
		// The link's number is captured by value and the address is not looked up yet;
		// OpenAboutLink does that at each click.
		auto OpenLink = [Weak, LinkIndex]()
		{
			if (UVornicNewPortalDesktopSettings* Self = Weak.Get())
			{
				Self->OpenAboutLink(LinkIndex);
			}
		};
		USizeBox* Box = NewWidget<USizeBox>();
		if (!Box)
		{
			continue;
		}
		Box->SetWidthOverride(36.f);
		Box->SetHeightOverride(36.f);
		Box->SetToolTipText(FText::FromString(Label));
		UTexture2D* Picture = nullptr;
		// Tests the first character, so an empty name skips the load. Otherwise the name is used
		// twice, as package and as object: "discord" asks for discord.discord in the texture
		// folder.
		if (*Link.TextureName)
		{
			// The link pictures are optional art: without one the icon font's glyph stands in, silently.
			Picture = LoadObject<UTexture2D>(nullptr,
				*FString::Printf(TEXT("/Game/VornicGUI/UserPortal/NewPortalUI/Texture/%s.%s"), Link.TextureName, Link.TextureName), nullptr, LOAD_NoWarn);
		}
		UWidget* Clickable = nullptr;
		if (Picture)
		{
			// A picture button is two layers: an empty button that fills the 36 box and takes the
			// click, and the picture drawn over it.
			UOverlay* Layers = NewWidget<UOverlay>();
			UVornicNewPortalTextButton* Button = NewLookButton(FString(), EVornicNewPortalTextButtonVariant::Ghost, 1, FMargin(0.f), OpenLink);
			UImage* Image = NewWidget<UImage>();
			if (Layers && Button && Image)
			{
				AddTo(Layers, Button, HAlign_Fill, VAlign_Fill);
				Image->SetBrushFromTexture(Picture);
				Image->SetDesiredSizeOverride(VornicNewPortalDesktopSettingsFrame::FitWithin(Picture, 20.f, 20.f));
				Image->SetColorAndOpacity(FVornicNewPortalStyle::Text5());
				// The picture lies on top of the button, so it must let presses through or the
				// link could not be clicked.
				Image->SetVisibility(ESlateVisibility::HitTestInvisible);
				AddTo(Layers, Image, HAlign_Center, VAlign_Center);
				Box->SetContent(Layers);
				Clickable = Button;
			}
		}
		else if (UVornicNewPortalIconButton* Icon = CreateWidget<UVornicNewPortalIconButton>(this))
		{
			Icon->Configure(Link.Glyph, EVornicNewPortalIconButtonVariant::Ghost, 36.f, 17.f, Label);
			// Tinted with the same colour as the pictures, so links with and without art look
			// alike in the row.
			Icon->SetGlyphTint(FVornicNewPortalStyle::Text5(), true);
			Icon->OnClicked.AddWeakLambda(this, OpenLink);
			Box->SetContent(Icon);
			Clickable = Icon;
		}
		// Clickable is null when the controls could not be made, and it is added all the same, so
		// code that reads this array has to check each entry.
		AboutLinkButtons.Add(Clickable);
		AddTo(Links, Box, HAlign_Center, VAlign_Center, FMargin(3.f, 0.f));
	}
	AddTo(Page, Links, HAlign_Center, VAlign_Top, FMargin(0.f, 0.f, 0.f, 18.f));

	// Takes the same way as the links above, with the one number that stands for the guide and not
	// for a table row.
	HelpButton = NewLookButton(VornicNewPortalLoc(TEXT("Help"), TEXT("Help")), EVornicNewPortalTextButtonVariant::AccentOutline, 12, FMargin(18.f, 8.f),
		[Weak]()
		{
			if (UVornicNewPortalDesktopSettings* Self = Weak.Get())
			{
				Self->OpenAboutLink(HelpGuideLink);
			}
		},
		TEXT("circle-help"));
	if (HelpButton)
	{
		HelpButton->SetLabelColor(FVornicNewPortalStyle::VornicAccent());
	}
	AddTo(Page, HelpButton, HAlign_Center, VAlign_Top, FMargin(0.f, 0.f, 0.f, 10.f));
	// Goes through HandleReplayTour, which closes the window before it asks for the tour.
	ReplayTourButton = NewLookButton(VornicNewPortalLoc(TEXT("TourReplay"), TEXT("Replay tutorial")), EVornicNewPortalTextButtonVariant::Ghost, 12,
		FMargin(18.f, 8.f),
		[Weak]()
		{
			if (UVornicNewPortalDesktopSettings* Self = Weak.Get())
			{
				Self->HandleReplayTour();
			}
		},
		TEXT("play"));
	AddTo(Page, ReplayTourButton, HAlign_Center, VAlign_Top);
	return Page;
}
