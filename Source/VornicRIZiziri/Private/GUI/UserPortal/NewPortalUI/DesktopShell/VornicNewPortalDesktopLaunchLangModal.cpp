/*
 * Shows a modal for choosing the written and the voice language before an item is launched, and
 * tracks the voice downloads this may need. Open copies the item, action and language lists, picks
 * the defaults and draws the rows. Row clicks, searches and download reports then change that
 * state and redraw the rows from it. Download state is keyed by item and language and outlives
 * Close, so a download goes on while the modal is hidden. Start broadcasts the choice, while
 * Cancel, the close button and a press outside the frame go through Dismiss and report a cancel.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLaunchLangModal.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/Spacer.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Engine/World.h"
#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"
#include "TimerManager.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalPress.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"

namespace VornicNewPortalLaunchLangModalImpl
{
	using FStyle = FVornicNewPortalStyle;
	constexpr float ProgressTrackWidth = 70.f;

	// Maps progress to the width of the fill within the 70-unit track. 0.5 gives 35, while 0 and
	// 0.05 (3.5) are both raised to 4, so a download that has just begun still shows a sliver.
	float FillWidthFor(float Progress)
	{
		return FMath::Max(Progress * ProgressTrackWidth, 4.f);
	}

	// A toolkit text button of the dialog; Height 0 keeps its natural height.
	UVornicNewPortalTextButton* NewLangTextButton(UVornicNewPortalWidget* Owner, const FName& Name, EVornicNewPortalTextButtonVariant Variant,
		const FString& Label, const FName& Glyph, float GlyphSize, int32 FontSize, const FMargin& Padding)
	{
		UVornicNewPortalTextButton* Button = CreateWidget<UVornicNewPortalTextButton>(Owner, UVornicNewPortalTextButton::StaticClass(), Name);
		if (Button)
		{
			Button->Configure(Label, Variant, Glyph, GlyphSize, FontSize, Padding, 0.f, HAlign_Center, NAME_None);
		}
		// Null when the widget could not be created, so callers check before binding a click.
		return Button;
	}

	// A rule of the border colour: horizontal (stretching) or vertical.
	USizeBox* MakeRule(UWidgetTree* Tree, float Alpha, bool bVertical)
	{
		USizeBox* Box = Tree->ConstructWidget<USizeBox>(USizeBox::StaticClass(), NAME_None);
		UBorder* Fill = Tree->ConstructWidget<UBorder>(UBorder::StaticClass(), NAME_None);
		if (Box && Fill)
		{
			if (bVertical)
			{
				Box->SetWidthOverride(1.5f);
			}
			else
			{
				Box->SetHeightOverride(1.5f);
			}
			Fill->SetBrush(FStyle::Plain(FStyle::Border(Alpha)));
			Box->AddChild(Fill);
		}
		return Box;
	}
}

// Creates the fixed frame once: header, search field, two empty columns and footer. The rows are
// filled in later by the rebuild methods, which rely on the row boxes stored here.
void UVornicNewPortalDesktopLaunchLangModal::BuildLayout()
{
	using namespace VornicNewPortalLaunchLangModalImpl;
	UBorder* Root = NewWidget<UBorder>(TEXT("LaunchLangModal"));
	DialogSizeBox = NewWidget<USizeBox>(TEXT("LaunchLangSize"));
	DialogFrame = NewRoundedBorder(FStyle::Surface2(), 16.f, FStyle::Border(0.10f), 1.f, TEXT("LaunchLangFrame"));
	UVerticalBox* Content = NewWidget<UVerticalBox>();
	if (!Root || !DialogSizeBox || !DialogFrame || !Content)
	{
		return;
	}
	// The root is set after the basic widgets are known to exist; a failure above leaves the tree
	// without one.
	WidgetTree->RootWidget = Root;
	Root->SetBrush(FStyle::Plain(FStyle::BgDeep().CopyWithNewOpacity(0.72f)));
	Root->SetPadding(FMargin(24.f));
	Root->SetHorizontalAlignment(HAlign_Center);
	Root->SetVerticalAlignment(VAlign_Center);
	DialogSizeBox->SetWidthOverride(680.f);
	DialogSizeBox->SetHeightOverride(560.f);
	Root->AddChild(DialogSizeBox);
	DialogSizeBox->AddChild(DialogFrame);
	MakeCompactClamped(Root, DialogSizeBox);
	DialogFrame->AddChild(Content);

	// Header: the globe tile, title and subtitle, the close button.
	UHorizontalBox* Header = NewWidget<UHorizontalBox>();
	USizeBox* TileBox = NewWidget<USizeBox>();
	UBorder* Tile = NewRoundedBorder(FStyle::AccentA(0.12f), 12.f, FStyle::AccentA(0.30f), 1.f);
	UVerticalBox* Titles = NewWidget<UVerticalBox>();
	SubtitleText = ClipWithEllipsis(
		NewText(VornicNewPortalLoc(TEXT("ChooseLanguages"), TEXT("Choose languages")), 11.f, FStyle::Text6(), TEXT("Regular"), TEXT("LaunchLangSubtitle")));
	UVornicNewPortalIconButton* CloseButton = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("LaunchLangClose"));
	if (Header && TileBox && Tile && Titles && SubtitleText && CloseButton)
	{
		AddTo(Content, Header, HAlign_Fill, VAlign_Fill, FMargin(20.f, 18.f, 20.f, 16.f));
		TileBox->SetWidthOverride(42.f);
		TileBox->SetHeightOverride(42.f);
		TileBox->AddChild(Tile);
		Tile->SetHorizontalAlignment(HAlign_Center);
		Tile->SetVerticalAlignment(VAlign_Center);
		Tile->AddChild(NewIcon(TEXT("globe"), 20.f, FStyle::Accent()));
		AddTo(Header, TileBox, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 13.f, 0.f));
		AddTo(Titles, NewHeading(VornicNewPortalLoc(TEXT("LanguageSettings"), TEXT("Language Settings")), 15.f, FStyle::Text()));
		AddTo(Titles, SubtitleText, HAlign_Fill, VAlign_Fill, FMargin(0.f, 2.f, 0.f, 0.f));
		// The fill weight of 1 lets the titles take the spare width, which pushes the close button
		// to the right edge.
		AddTo(Header, Titles, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		CloseButton->Configure(TEXT("x"), EVornicNewPortalIconButtonVariant::Outlined, 32.f, 15.f, VornicNewPortalLoc(TEXT("Close"), TEXT("Close")));
		// The weak lambda is tied to this object, so capturing the raw pointer is fine: the
		// handler does not run once the modal is gone.
		CloseButton->OnClicked.AddWeakLambda(this, [this]() { Dismiss(); });
		AddTo(Header, CloseButton, HAlign_Fill, VAlign_Center, FMargin(12.f, 0.f, 0.f, 0.f));
	}
	AddTo(Content, MakeRule(WidgetTree, 0.06f, false));

	// The search field.
	UBorder* SearchFrame = NewPaddedRoundedBorder(FStyle::Surface(), 11.f, FStyle::Border(0.08f), 1.f, FMargin(13.f, 9.f, 13.f, 9.f));
	UHorizontalBox* SearchRow = NewWidget<UHorizontalBox>();
	SearchInput = NewWidget<UEditableTextBox>(TEXT("LaunchLangSearch"));
	if (SearchFrame && SearchRow && SearchInput)
	{
		AddTo(Content, SearchFrame, HAlign_Fill, VAlign_Fill, FMargin(20.f, 14.f, 20.f, 0.f));
		SearchFrame->AddChild(SearchRow);
		AddTo(SearchRow, NewIcon(TEXT("search"), 15.f, FStyle::Text6()), HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 9.f, 0.f));
		SearchInput->SetHintText(FText::FromString(VornicNewPortalLoc(TEXT("SearchLanguages"), TEXT("Search languages"))));
		SearchInput->SetWidgetStyle(FStyle::FieldStyle(12.f, FStyle::Text(), FStyle::Text()));
		// AddDynamic binds by reflected function name, so HandleSearchChanged must stay a
		// UFUNCTION.
		SearchInput->OnTextChanged.AddDynamic(this, &UVornicNewPortalDesktopLaunchLangModal::HandleSearchChanged);
		AddTo(SearchRow, SearchInput, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	}

	// The two columns.
	UHorizontalBox* Columns = NewWidget<UHorizontalBox>(TEXT("LaunchLangColumns"));
	if (Columns)
	{
		// With weight 1, the columns take the height left over by the header, search field and
		// footer.
		AddTo(Content, Columns, HAlign_Fill, VAlign_Fill, FMargin(20.f, 16.f, 20.f, 16.f), 1.f);
		// BuildColumn also hands back the box that RebuildWrittenRows fills.
		WrittenColumn = BuildColumn(VornicNewPortalLoc(TEXT("WrittenLanguage"), TEXT("Written Language")), TEXT("table-properties"), WrittenRowsBox);
		AddTo(Columns, WrittenColumn, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
		ColumnSeparator = MakeRule(WidgetTree, 0.08f, true);
		AddTo(Columns, ColumnSeparator, HAlign_Fill, VAlign_Fill, FMargin(16.f, 0.f, 16.f, 0.f));
		VoiceColumn = BuildColumn(VornicNewPortalLoc(TEXT("VoiceCommandLanguage"), TEXT("Voice Command Language")), TEXT("mic"), VoiceRowsBox);
		AddTo(Columns, VoiceColumn, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	}
	AddTo(Content, MakeRule(WidgetTree, 0.06f, false));

	// Footer: Cancel and Start.
	UHorizontalBox* Footer = NewWidget<UHorizontalBox>();
	if (Footer)
	{
		AddTo(Content, Footer, HAlign_Fill, VAlign_Fill, FMargin(20.f, 14.f, 20.f, 18.f));
		// The weighted spacer takes the free width and pushes both buttons to the right.
		AddTo(Footer, NewWidget<USpacer>(), HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
		CancelButton = NewLangTextButton(this, FName(TEXT("LaunchLangCancel")), EVornicNewPortalTextButtonVariant::Outlined, VornicNewPortalLoc(TEXT("Cancel"), TEXT("Cancel")),
			NAME_None, 0.f, 12, FMargin(20.f, 12.f, 20.f, 12.f));
		StartButton = NewLangTextButton(this, FName(TEXT("LaunchLangStart")), EVornicNewPortalTextButtonVariant::Primary, VornicNewPortalLoc(TEXT("Start"), TEXT("Start")),
			TEXT("play"), 15.f, 13, FMargin(26.f, 12.f, 26.f, 12.f));
		if (CancelButton)
		{
			CancelButton->OnClicked.AddUObject(this, &UVornicNewPortalDesktopLaunchLangModal::HandleCancelClicked);
			AddTo(Footer, CancelButton, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 10.f, 0.f));
		}
		if (StartButton)
		{
			StartButton->OnClicked.AddUObject(this, &UVornicNewPortalDesktopLaunchLangModal::HandleStartClicked);
			AddTo(Footer, StartButton);
		}
	}
	ApplyColumnVisibility();
	// The modal starts hidden; Open makes it visible after its content is ready.
	SetVisibility(ESlateVisibility::Collapsed);
}

// Returns a column with a fixed heading above a scrolling list, and gives the list's box back
// through OutRows. If a part fails to be created, the column comes back without contents and may
// be null, and OutRows may be null too, which the rebuild methods check for.
UWidget* UVornicNewPortalDesktopLaunchLangModal::BuildColumn(const FString& Title, const FName& Glyph, UVerticalBox*& OutRows)
{
	using FStyle = FVornicNewPortalStyle;
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	UHorizontalBox* Header = NewWidget<UHorizontalBox>();
	UScrollBox* Scroll = NewScrollBox(Orient_Vertical);
	OutRows = NewWidget<UVerticalBox>();
	if (!Column || !Header || !Scroll || !OutRows)
	{
		return Column;
	}
	AddTo(Header, NewIcon(Glyph, 16.f, FStyle::Accent()), HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	AddTo(Header, NewHeading(Title, 12.f, FStyle::Text1()), HAlign_Fill, VAlign_Center);
	AddTo(Column, Header, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 11.f));
	Scroll->AddChild(OutRows);
	AddTo(Column, Scroll, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	return Column;
}

// Puts row content into a card and, when bClickable is set, lays the card over a button that
// covers the whole row. OutButton stays null for a row that cannot be clicked or whose button
// could not be made, and the ClickWrittenRow and ClickVoiceRow helpers then return false for it.
UWidget* UVornicNewPortalDesktopLaunchLangModal::WrapRow(UWidget* Content, bool bSelected, bool bClickable, TFunction<void()> OnClick,
	UVornicNewPortalTextButton*& OutButton)
{
	using FStyle = FVornicNewPortalStyle;
	OutButton = nullptr;
	// Both looks share the same radius and padding, so selecting a row changes its colours without
	// shifting its content.
	UBorder* Card = bSelected ? NewPaddedRoundedBorder(FStyle::AccentA(0.10f), 10.f, FStyle::AccentA(0.5f), 1.f, FMargin(13.f, 10.f, 13.f, 10.f))
							  : NewPaddedRoundedBorder(FLinearColor::Transparent, 10.f, FStyle::Border(0.06f), 1.f, FMargin(13.f, 10.f, 13.f, 10.f));
	if (!Card)
	{
		return nullptr;
	}
	Card->AddChild(Content);
	// A voice that is not downloaded leaves here. Its card keeps taking presses, which the
	// Download button inside it needs.
	if (!bClickable)
	{
		return Card;
	}
	UOverlay* Layers = NewWidget<UOverlay>();
	UVornicNewPortalTextButton* Target = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass());
	if (!Layers || !Target)
	{
		return Card;
	}
	// The whole card is one button: the card on top, its flag included, lets the presses through.
	Card->SetVisibility(ESlateVisibility::HitTestInvisible);
	Target->CornerRadiusOverride = 10.f;
	Target->Configure(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 1, FMargin(0.f), 0.f, HAlign_Center, NAME_None);
	Target->OnClicked.AddLambda(MoveTemp(OnClick));
	// An overlay draws later children above earlier ones, so the button has to go in before the
	// card.
	AddTo(Layers, Target);
	AddTo(Layers, Card);
	OutButton = Target;
	return Layers;
}

// Locales runs parallel to the list of names, so Index is the position in the full list and not
// among the filtered rows. A locale list that is too short just leaves the row without a flag.
void UVornicNewPortalDesktopLaunchLangModal::AddFlag(UHorizontalBox* Row, const TArray<FString>& Locales, int32 Index, float Alpha)
{
	if (!Locales.IsValidIndex(Index))
	{
		return;
	}
	const FSlateBrush Flag = FVornicNewPortalStyle::LocaleFlagBrush(Locales[Index]);
	// A brush without a resource object has no image to draw, so the row shows the name alone
	// instead of a blank square.
	if (!Flag.HasUObject())
	{
		return;
	}
	if (UImage* Image = NewWidget<UImage>())
	{
		Image->SetBrush(Flag);
		// White keeps the flag's own colours, and Alpha fades it: voice rows pass 0.55 until the
		// voice is downloaded.
		Image->SetColorAndOpacity(FLinearColor(1.f, 1.f, 1.f, Alpha));
		AddTo(Row, Image, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 9.f, 0.f));
	}
}

UWidget* UVornicNewPortalDesktopLaunchLangModal::MakeNameText(const FString& Name, const TArray<FString>& Locales, int32 Index, const FLinearColor& Color)
{
	UTextBlock* Text = NewText(Name, 11.f, Color, TEXT("Bold"));
	if (!Text)
	{
		return nullptr;
	}
	if (Locales.IsValidIndex(Index))
	{
		// The font is picked by the language's own locale, not by that of the interface, since a
		// name may be written in another script. Without a locale the font from NewText stays.
		Text->SetFont(FVornicNewPortalStyle::FontForCulture(Locales[Index], 11.f, TEXT("Bold")));
	}
	PinLanguageNameToFlow(Text);
	return Text;
}

// In a left-to-right interface, a name in a right-to-left script would otherwise move to the far
// side of its row. InvariantLeft keeps it next to its flag whatever the direction of the text.
// Under a right-to-left culture, the justification is left alone.
void UVornicNewPortalDesktopLaunchLangModal::PinLanguageNameToFlow(UTextBlock* Text)
{
	if (Text && !FInternationalization::Get().GetCurrentCulture()->IsRightToLeft())
	{
		Text->SetJustification(ETextJustify::InvariantLeft);
	}
}

// Matches any part of the name and ignores case, so "ger" finds "German". An empty search lets
// every name through.
bool UVornicNewPortalDesktopLaunchLangModal::PassesSearch(const FString& Name) const
{
	return SearchText.IsEmpty() || Name.Contains(SearchText, ESearchCase::IgnoreCase);
}

// Joins item and language, for example "G1|French", so that the same language downloaded for
// another item is not mistaken for this one. It reads the current Item, so the result changes with
// each Open. Lookups in the progress and downloaded sets pass this text through KeyOf first.
FString UVornicNewPortalDesktopLaunchLangModal::DownloadKey(const FString& Language) const
{
	return Item.Guid + TEXT("|") + Language;
}

// Rounds to the nearest whole percent by adding a half before the floor: 0.127 becomes 12.7, then
// 13.2, and shows as "13%".
FString UVornicNewPortalDesktopLaunchLangModal::PercentText(float Progress)
{
	return FString::Printf(TEXT("%d%%"), static_cast<int32>(FMath::FloorToFloat(Progress * 100.f + 0.5f)));
}

// A voice counts as present if the list given to Open names it, or if its download finished while
// this modal existed. The second source matters because the list is a copy and is not updated when
// a download ends.
bool UVornicNewPortalDesktopLaunchLangModal::IsVoiceDownloaded(const FString& Language) const
{
	return Languages.DownloadedVoiceLanguages.ContainsByPredicate([&Language](const FString& Name) { return Name.Equals(Language, ESearchCase::IgnoreCase); })
		|| DownloadedVoiceKeys.Contains(KeyOf(DownloadKey(Language)));
}

void UVornicNewPortalDesktopLaunchLangModal::Open(const FVornicNewPortalItemData& InItem, EVornicNewPortalItemAction InAction,
	const FVornicNewPortalLaunchLanguages& InLanguages)
{
	EnsureLayoutBuilt();
	// Item and Languages must be stored before the selection below, because IsVoiceDownloaded
	// reads the item's Guid and the downloaded list.
	Item = InItem;
	Action = InAction;
	Languages = InLanguages;
	SearchText.Reset();
	// The first written language is the default. With an empty list the selection is empty too,
	// which HandleStartClicked accepts in that case.
	SelectedWritten = Languages.WrittenLanguages.IsEmpty() ? FString() : Languages.WrittenLanguages[0];
	// Only a first voice language whose model is here is preselected; a later one never is.
	SelectedVoice = !Languages.VoiceLanguages.IsEmpty() && IsVoiceDownloaded(Languages.VoiceLanguages[0]) ? Languages.VoiceLanguages[0] : FString();
	if (SubtitleText)
	{
		// An item named "Engine" gives "Choose languages for Engine".
		SubtitleText->SetText(FText::Format(FTextFormat::FromString(VornicNewPortalLoc(TEXT("ChooseLanguagesFor"), TEXT("Choose languages for {0}"))),
			FText::FromString(Item.Name)));
	}
	if (SearchInput)
	{
		// The field and the filter are cleared together; otherwise the rows could stay filtered by
		// a search that is no longer visible.
		SearchInput->SetText(FText::GetEmpty());
		SearchText.Reset();
	}
	ApplyColumnVisibility();
	RebuildWrittenRows();
	RebuildVoiceRows();
	SetVisibility(ESlateVisibility::Visible);
}

// Hides the modal without telling anyone and keeps the selections and downloads. Start uses this
// directly, so a confirmed launch is not also reported as cancelled.
void UVornicNewPortalDesktopLaunchLangModal::Close()
{
	SetVisibility(ESlateVisibility::Collapsed);
}

// The way out for every cancel: it hides the modal first and then notifies the listeners.
void UVornicNewPortalDesktopLaunchLangModal::Dismiss()
{
	Close();
	OnCancelled.Broadcast();
}

// A column without languages is collapsed, so the other one gets the full width. The separator
// needs both columns to be shown.
void UVornicNewPortalDesktopLaunchLangModal::ApplyColumnVisibility()
{
	const bool bWritten = !Languages.WrittenLanguages.IsEmpty();
	const bool bVoice = !Languages.VoiceLanguages.IsEmpty();
	if (WrittenColumn)
	{
		WrittenColumn->SetVisibility(bWritten ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
	if (VoiceColumn)
	{
		VoiceColumn->SetVisibility(bVoice ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
	}
	if (ColumnSeparator)
	{
		ColumnSeparator->SetVisibility(bWritten && bVoice ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
	}
}

// Filters both columns at once. The selections are not touched, so a chosen language stays chosen
// while its row is filtered out.
void UVornicNewPortalDesktopLaunchLangModal::HandleSearchChanged(const FText& Text)
{
	SearchText = Text.ToString().TrimStartAndEnd();
	RebuildWrittenRows();
	RebuildVoiceRows();
}

void UVornicNewPortalDesktopLaunchLangModal::RebuildWrittenRows()
{
	using FStyle = FVornicNewPortalStyle;
	// Cleared before the box is checked, so the list does not keep rows that are no longer
	// current, even if there is nothing to draw into.
	WrittenRows.Reset();
	if (!WrittenRowsBox)
	{
		return;
	}
	WrittenRowsBox->ClearChildren();
	TWeakObjectPtr<UVornicNewPortalDesktopLaunchLangModal> WeakThis(this);
	for (int32 Index = 0; Index < Languages.WrittenLanguages.Num(); ++Index)
	{
		// A copy, because the click lambda below keeps the name long after this loop has ended.
		const FString Name = Languages.WrittenLanguages[Index];
		if (!PassesSearch(Name))
		{
			continue;
		}
		const bool bSelected = Name.Equals(SelectedWritten, ESearchCase::IgnoreCase);
		UHorizontalBox* Row = NewWidget<UHorizontalBox>();
		if (!Row)
		{
			continue;
		}
		AddFlag(Row, Languages.WrittenLocales, Index, 1.f);
		// Weight 1 makes the name fill the row, which holds the check mark at the right edge.
		AddTo(Row, MakeNameText(Name, Languages.WrittenLocales, Index, FStyle::Text1()), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		if (bSelected)
		{
			AddTo(Row, NewIcon(TEXT("check"), 14.f, FStyle::Accent()), HAlign_Fill, VAlign_Center);
		}
		UVornicNewPortalTextButton* Button = nullptr;
		// A click stores the name and redraws the column, so the check mark moves to the new row.
		// All row widgets are replaced in doing so, and a row pointer taken before the click must
		// not be relied on afterwards.
		UWidget* Wrapped = WrapRow(Row, bSelected, true, [WeakThis, Name]()
		{
			if (UVornicNewPortalDesktopLaunchLangModal* Self = WeakThis.Get())
			{
				Self->SelectedWritten = Name;
				Self->RebuildWrittenRows();
			}
		}, Button);
		AddTo(WrittenRowsBox, Wrapped, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 5.f));
		// The last field is the Download button, which written languages do not have.
		WrittenRows.Add({Name, Button, nullptr});
	}
}

// Redraws the voice column from the selection, the progress map and the downloaded state. A row
// ends with a check mark if selected, a progress bar while downloading, a Download button if the
// voice is missing, or nothing if it is present but not selected. Rows become clickable once their
// voice is downloaded.
void UVornicNewPortalDesktopLaunchLangModal::RebuildVoiceRows()
{
	using namespace VornicNewPortalLaunchLangModalImpl;
	VoiceRows.Reset();
	// The two lookup maps are emptied along with the rows, so they describe bars in the current
	// list. SetKeyedVoiceDownloadProgress takes a missing entry to mean that the row is not on
	// display.
	ProgressFills.Reset();
	ProgressLabels.Reset();
	if (!VoiceRowsBox)
	{
		return;
	}
	VoiceRowsBox->ClearChildren();
	TWeakObjectPtr<UVornicNewPortalDesktopLaunchLangModal> WeakThis(this);
	for (int32 Index = 0; Index < Languages.VoiceLanguages.Num(); ++Index)
	{
		const FString Name = Languages.VoiceLanguages[Index];
		if (!PassesSearch(Name))
		{
			continue;
		}
		const FString Key = KeyOf(DownloadKey(Name));
		const bool bDownloaded = IsVoiceDownloaded(Name);
		// Points into the map, which is fine here because the loop does not add or remove progress
		// entries. Null means that no download is running.
		const float* Progress = VoiceProgress.Find(Key);
		// A missing voice cannot show as selected, even if its name matches the selection.
		const bool bSelected = bDownloaded && Name.Equals(SelectedVoice, ESearchCase::IgnoreCase);
		UHorizontalBox* Row = NewWidget<UHorizontalBox>();
		if (!Row)
		{
			continue;
		}
		AddFlag(Row, Languages.VoiceLocales, Index, bDownloaded ? 1.f : 0.55f);
		AddTo(Row, MakeNameText(Name, Languages.VoiceLocales, Index, bDownloaded ? FStyle::Text1() : FStyle::Text5()), HAlign_Fill, VAlign_Center,
			FMargin(0.f), 1.f);
		UVornicNewPortalTextButton* DownloadButton = nullptr;
		if (bSelected)
		{
			AddTo(Row, NewIcon(TEXT("check"), 14.f, FStyle::Accent()), HAlign_Fill, VAlign_Center);
		}
		else if (Progress)
		{
			USizeBox* TrackBox = NewWidget<USizeBox>();
			UBorder* Track = NewRoundedBorder(FStyle::Surface4(), 3.f, FLinearColor::Transparent, 0.f);
			UHorizontalBox* TrackRow = NewWidget<UHorizontalBox>();
			USizeBox* FillBox = NewWidget<USizeBox>();
			UBorder* Fill = NewRoundedBorder(FStyle::Accent(), 3.f, FLinearColor::Transparent, 0.f);
			UTextBlock* Percent = NewMonoText(PercentText(*Progress), 9.f, FStyle::Text5());
			if (TrackBox && Track && TrackRow && FillBox && Fill && Percent)
			{
				TrackBox->SetWidthOverride(ProgressTrackWidth);
				TrackBox->SetHeightOverride(6.f);
				TrackBox->AddChild(Track);
				Track->AddChild(TrackRow);
				FillBox->SetHeightOverride(6.f);
				// The fill's width carries the progress, and later reports change just this
				// override and the label.
				FillBox->SetWidthOverride(FillWidthFor(*Progress));
				FillBox->AddChild(Fill);
				AddTo(TrackRow, FillBox);
				AddTo(Row, TrackBox, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
				AddTo(Row, Percent, HAlign_Fill, VAlign_Center);
				// Registered once the whole bar exists, so that progress reports can update it
				// without a redraw.
				ProgressFills.Add(Key, FillBox);
				ProgressLabels.Add(Key, Percent);
			}
		}
		else if (!bDownloaded)
		{
			DownloadButton = NewLangTextButton(this, NAME_None, EVornicNewPortalTextButtonVariant::AccentOutline, VornicNewPortalLoc(TEXT("Download"), TEXT("Download")),
				TEXT("download"), 12.f, 10, FMargin(12.f, 6.f, 12.f, 6.f));
			if (DownloadButton)
			{
				DownloadButton->OnClicked.AddLambda([WeakThis, Name]()
				{
					if (UVornicNewPortalDesktopLaunchLangModal* Self = WeakThis.Get())
					{
						Self->StartVoiceDownload(Name);
					}
				});
				AddTo(Row, DownloadButton, HAlign_Fill, VAlign_Center);
			}
		}
		UVornicNewPortalTextButton* Button = nullptr;
		// bDownloaded decides whether the row can be clicked, so a voice that is still missing
		// cannot be chosen.
		UWidget* Wrapped = WrapRow(Row, bSelected, bDownloaded, [WeakThis, Name]()
		{
			if (UVornicNewPortalDesktopLaunchLangModal* Self = WeakThis.Get())
			{
				Self->SelectedVoice = Name;
				Self->RebuildVoiceRows();
			}
		}, Button);
		AddTo(VoiceRowsBox, Wrapped, HAlign_Fill, VAlign_Fill, FMargin(0.f, 0.f, 0.f, 5.f));
		VoiceRows.Add({Name, Button, DownloadButton});
	}
}

// Begins a download for the current item. A voice that is already present or on its way is
// ignored, so repeated presses do not send a second request.
void UVornicNewPortalDesktopLaunchLangModal::StartVoiceDownload(const FString& Language)
{
	const FString Key = DownloadKey(Language);
	if (IsVoiceDownloaded(Language) || VoiceProgress.Contains(KeyOf(Key)))
	{
		return;
	}
	// The entry must exist before the broadcast. A listener may report progress straight away, and
	// SetKeyedVoiceDownloadProgress drops reports for keys it does not find here.
	VoiceProgress.Add(KeyOf(Key), 0.f);
	// Listeners receive the key of item and language; they can hand it back to the keyed methods,
	// which work even after another item has been opened.
	OnLaunchEvent.Broadcast(TEXT("Launch.DownloadVoice"), Key);
	// Replaces the Download button with a progress bar.
	RebuildVoiceRows();
	UWorld* World = GetWorld();
	// One repeating timer moves all simulated downloads forward, so a second download joins the
	// running timer instead of starting another.
	if (bSimulateDownloads && World && !World->GetTimerManager().IsTimerActive(SimulatedDownloadTimer))
	{
		World->GetTimerManager().SetTimer(SimulatedDownloadTimer, FTimerDelegate::CreateUObject(this, &UVornicNewPortalDesktopLaunchLangModal::TickSimulatedDownloads),
			0.2f, true);
	}
}

// Builds the key from the item that is open now. A report that may belong to another item should
// use the keyed version.
void UVornicNewPortalDesktopLaunchLangModal::SetVoiceDownloadProgress(const FString& Language, float Progress)
{
	SetKeyedVoiceDownloadProgress(DownloadKey(Language), Progress);
}

// Takes a report for one download and either updates its bar in place or, at 1 or more, marks the
// voice as downloaded. In-place updates spare the whole column a redraw on each report.
void UVornicNewPortalDesktopLaunchLangModal::SetKeyedVoiceDownloadProgress(const FString& DownloadKeyText, float Progress)
{
	using namespace VornicNewPortalLaunchLangModalImpl;
	const FString Key = KeyOf(DownloadKeyText);
	float* Entry = VoiceProgress.Find(Key);
	// A report for a download that was never started here, or was cleared, is stale.
	if (!Entry)
	{
		return;
	}
	// NaN would pass the comparison below and end up as a width, and infinity would count as
	// finished. Both are treated as no progress.
	if (!FMath::IsFinite(Progress))
	{
		Progress = 0.f;
	}
	if (Progress >= 1.f)
	{
		// Removing the key makes Entry invalid, which is why this branch returns without using it
		// again. The row is redrawn as clickable, but the voice is not selected for the user.
		VoiceProgress.Remove(Key);
		DownloadedVoiceKeys.Add(Key);
		RebuildVoiceRows();
		return;
	}
	*Entry = FMath::Max(Progress, 0.f);
	// Each pointer is null when the current rows hold no bar for this key.
	const TWeakObjectPtr<USizeBox>* Fill = ProgressFills.Find(Key);
	const TWeakObjectPtr<UTextBlock>* Label = ProgressLabels.Find(Key);
	if (!Fill && !Label)
	{
		// The row is filtered out by the search: the value shows once it is back.
		return;
	}
	if (Fill && Label && Fill->IsValid() && Label->IsValid())
	{
		(*Fill)->SetWidthOverride(FillWidthFor(*Entry));
		(*Label)->SetText(FText::FromString(PercentText(*Entry)));
		return;
	}
	// Reached when a bar was registered but one of its widgets is gone; a redraw creates it anew
	// from the stored progress.
	RebuildVoiceRows();
}

void UVornicNewPortalDesktopLaunchLangModal::ClearVoiceDownload(const FString& Language)
{
	ClearKeyedVoiceDownload(DownloadKey(Language));
}

// Forgets a running download, so that its row offers the Download button again. Reports that still
// arrive for it are dropped until it is restarted. A voice already marked as downloaded stays that
// way.
void UVornicNewPortalDesktopLaunchLangModal::ClearKeyedVoiceDownload(const FString& Key)
{
	VoiceProgress.Remove(KeyOf(Key));
	RebuildVoiceRows();
}

// Gives 1 for a voice that is present, the stored progress while it is downloading, and -1 when no
// download is known. Callers can thus tell a download at 0 from none at all.
float UVornicNewPortalDesktopLaunchLangModal::GetVoiceDownloadProgress(const FString& Language) const
{
	if (IsVoiceDownloaded(Language))
	{
		return 1.f;
	}
	const float* Progress = VoiceProgress.Find(KeyOf(DownloadKey(Language)));
	return Progress ? *Progress : -1.f;
}

// Moves each simulated download on by 0.09 per tick. After 11 ticks it stands at 0.99 and the 12th
// takes it past 1, so at 0.2 seconds a tick it takes about 2.4 seconds.
void UVornicNewPortalDesktopLaunchLangModal::TickSimulatedDownloads()
{
	// Finished keys are collected first, because removing entries from the map while looping over
	// it would break the loop.
	TArray<FString> Finished;
	for (TPair<FString, float>& Entry : VoiceProgress)
	{
		Entry.Value += 0.09f;
		if (Entry.Value >= 1.f)
		{
			Finished.Add(Entry.Key);
		}
	}
	for (const FString& Key : Finished)
	{
		VoiceProgress.Remove(Key);
		DownloadedVoiceKeys.Add(Key);
		OnLaunchEvent.Broadcast(TEXT("Launch.VoiceDownloaded"), Key);
	}
	// The timer stops once nothing is left to move; StartVoiceDownload sets it again when needed.
	if (VoiceProgress.IsEmpty())
	{
		if (UWorld* World = GetWorld())
		{
			World->GetTimerManager().ClearTimer(SimulatedDownloadTimer);
		}
	}
	// A hidden modal needs no new rows, since Open redraws them from the same state.
	if (GetVisibility() != ESlateVisibility::Collapsed)
	{
		RebuildVoiceRows();
	}
}

// Start does nothing while a list that has languages lacks a choice. An empty list asks for none:
// with two written languages and no voices, a written choice is enough, and the voice goes out as
// an empty string.
void UVornicNewPortalDesktopLaunchLangModal::HandleStartClicked()
{
	if (!Languages.WrittenLanguages.IsEmpty() && SelectedWritten.IsEmpty())
	{
		return;
	}
	if (!Languages.VoiceLanguages.IsEmpty() && SelectedVoice.IsEmpty())
	{
		return;
	}
	// Sent before Close, so the listeners run while the modal is still showing.
	OnLanguagesConfirmed.Broadcast(Item, Action, SelectedWritten, SelectedVoice);
	Close();
}

void UVornicNewPortalDesktopLaunchLangModal::HandleCancelClicked()
{
	Dismiss();
}

FReply UVornicNewPortalDesktopLaunchLangModal::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	(void)InGeometry;
	// A press on the dimmed area around the frame counts as a cancel.
	if (DialogFrame && VornicNewPortalPress::IsOutside(*DialogFrame, InMouseEvent))
	{
		Dismiss();
	}
	// Every press that reaches the modal is its own, inside the card or not.
	return FReply::Handled();
}

// Keeps the dialog at 80% of the modal's height as the window changes size: a height of 1000 gives
// 800. This replaces the 560 set in BuildLayout, except in the compact shell, where the height is
// left alone.
void UVornicNewPortalDesktopLaunchLangModal::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	if (GetVisibility() == ESlateVisibility::Collapsed || !DialogSizeBox || FVornicNewPortalStyle::IsCompactShell())
	{
		return;
	}
	const float Target = 0.8f * static_cast<float>(MyGeometry.GetLocalSize().Y);
	// The first check skips ticks where the geometry has no size yet. The second ignores tiny
	// changes, so the layout is not redone each frame: going from 1000 to 1000.4 moves the target
	// by 0.32, which is below the 0.5 limit.
	if (Target > 1.f && FMath::Abs(Target - DialogSizeBox->HeightOverride) > 0.5f)
	{
		DialogSizeBox->SetHeightOverride(Target);
	}
}

FString UVornicNewPortalDesktopLaunchLangModal::GetSubtitle() const
{
	return SubtitleText ? SubtitleText->GetText().ToString() : FString();
}

// Lists the rows as displayed, in order, without those that the search has hidden.
TArray<FString> UVornicNewPortalDesktopLaunchLangModal::GetWrittenRowNames() const
{
	TArray<FString> Names;
	for (const FShownRow& Row : WrittenRows)
	{
		Names.Add(Row.Name);
	}
	return Names;
}

TArray<FString> UVornicNewPortalDesktopLaunchLangModal::GetVoiceRowNames() const
{
	TArray<FString> Names;
	for (const FShownRow& Row : VoiceRows)
	{
		Names.Add(Row.Name);
	}
	return Names;
}

namespace VornicNewPortalLaunchLangModalImpl
{
	// Triggers a row's click handler from code. Names and Buttons must be in the same order, as
	// the index found in one is used in the other. An unknown name gives INDEX_NONE, which
	// IsValidIndex rejects, so the result is false, as it is for a row without a button.
	bool ClickShownRow(const TArray<FString>& Names, const TArray<TWeakObjectPtr<UVornicNewPortalTextButton>>& Buttons, const FString& Name)
	{
		const int32 Index = Names.IndexOfByPredicate([&Name](const FString& Shown) { return Shown.Equals(Name, ESearchCase::IgnoreCase); });
		UVornicNewPortalTextButton* Button = Buttons.IsValidIndex(Index) ? Buttons[Index].Get() : nullptr;
		if (!Button)
		{
			return false;
		}
		// The handler redraws the rows, which replaces the member list. Buttons is the caller's
		// own copy and is not changed by that.
		Button->OnClicked.Broadcast();
		return true;
	}
}

bool UVornicNewPortalDesktopLaunchLangModal::ClickWrittenRow(const FString& Name)
{
	TArray<TWeakObjectPtr<UVornicNewPortalTextButton>> Buttons;
	for (const FShownRow& Row : WrittenRows)
	{
		Buttons.Add(Row.Button);
	}
	return VornicNewPortalLaunchLangModalImpl::ClickShownRow(GetWrittenRowNames(), Buttons, Name);
}

// Returns false for a voice that is not downloaded, because its row has no button for the whole
// card, and for one hidden by the search.
bool UVornicNewPortalDesktopLaunchLangModal::ClickVoiceRow(const FString& Name)
{
	TArray<TWeakObjectPtr<UVornicNewPortalTextButton>> Buttons;
	for (const FShownRow& Row : VoiceRows)
	{
		Buttons.Add(Row.Button);
	}
	return VornicNewPortalLaunchLangModalImpl::ClickShownRow(GetVoiceRowNames(), Buttons, Name);
}

// Null unless the row is on display and offers a download, so it is also null while a download
// runs or after it has finished.
UVornicNewPortalTextButton* UVornicNewPortalDesktopLaunchLangModal::GetVoiceDownloadButton(const FString& Name) const
{
	const FShownRow* Row = VoiceRows.FindByPredicate([&Name](const FShownRow& Shown) { return Shown.Name.Equals(Name, ESearchCase::IgnoreCase); });
	return Row ? Row->DownloadButton.Get() : nullptr;
}

// Reads the label on display, not the stored progress, so the text is empty when the row is
// filtered out or no bar is shown.
FString UVornicNewPortalDesktopLaunchLangModal::GetVoiceProgressText(const FString& Name) const
{
	const TWeakObjectPtr<UTextBlock>* Label = ProgressLabels.Find(KeyOf(DownloadKey(Name)));
	return Label && Label->IsValid() ? (*Label)->GetText().ToString() : FString();
}

// Gives the width of the displayed fill, for example 35 at half progress, or -1 when no bar is
// shown.
float UVornicNewPortalDesktopLaunchLangModal::GetVoiceProgressFillWidth(const FString& Name) const
{
	const TWeakObjectPtr<USizeBox>* Fill = ProgressFills.Find(KeyOf(DownloadKey(Name)));
	return Fill && Fill->IsValid() ? (*Fill)->WidthOverride : -1.f;
}
