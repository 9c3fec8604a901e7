/*
 * Shows a dialog over a dimmed background with two pages: a feed of updates and news with two
 * filters, and the changelog of the latest version. SetFeed and SetChangelog store their data and
 * redraw if the page exists; Open resets the filters, redraws both pages and picks one. ShownRows
 * maps each visible row to its place in Feed and is rebuilt together with the rows, so a click
 * finds the right entry whatever the filters hide. The dialog downloads nothing itself: news
 * clicks and the download button leave as OnUpdatesEvent, and closing as OnClosed.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopUpdatesModal.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalPress.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "Input/Events.h"
#include "VornicNewPortalButtonLooks.h"

namespace VornicNewPortalDesktopUpdatesModalImpl
{

	// Accepts a null block, because RebuildChangelog writes the header texts before it checks
	// whether its page was built.
	void SetTextOf(UTextBlock* Block, const FString& Text)
	{
		if (Block)
		{
			Block->SetText(FText::FromString(Text));
		}
	}
}

// ---- Data and state ----

void UVornicNewPortalDesktopUpdatesModal::SetFeed(const TArray<FVornicNewPortalUpdateItem>& Rows)
{
	// Stored in any case: without a feed box the rows wait here until the layout is built and
	// draws them.
	Feed = Rows;
	if (FeedBox)
	{
		RebuildFeed();
	}
}

void UVornicNewPortalDesktopUpdatesModal::SetChangelog(const FVornicNewPortalUpdateChangelog& Log)
{
	Changelog = Log;
	if (ChangelogBox)
	{
		RebuildChangelog();
	}
}

void UVornicNewPortalDesktopUpdatesModal::Open(bool bDetail)
{
	// Has to come first: building the layout ends with the dialog collapsed, so a build after
	// SetVisibility would hide it again.
	EnsureLayoutBuilt();
	// Both filters are on at each opening; a choice from last time is not kept. They are set
	// before RebuildFeed, which reads them.
	bShowUpdates = true;
	bShowNews = true;
	RefreshCheck(UpdatesCheckBorder, UpdatesCheckIcon, true);
	RefreshCheck(NewsCheckBorder, NewsCheckIcon, true);
	RebuildFeed();
	RebuildChangelog();
	if (PageSwitcher)
	{
		PageSwitcher->SetActiveWidgetIndex(bDetail ? 1 : 0);
	}
	SetVisibility(ESlateVisibility::Visible);
}

void UVornicNewPortalDesktopUpdatesModal::Close()
{
	// Hidden before the broadcast, so a listener already finds the dialog collapsed. Both close
	// buttons and a press outside the card end up here.
	SetVisibility(ESlateVisibility::Collapsed);
	OnClosed.Broadcast();
}

// Page 0 is the list and 1 the changelog, in the order in which BuildLayout adds them. Before the
// layout exists the answer is 0.
int32 UVornicNewPortalDesktopUpdatesModal::GetPage() const
{
	return PageSwitcher ? PageSwitcher->GetActiveWidgetIndex() : 0;
}

void UVornicNewPortalDesktopUpdatesModal::ToggleFilter(bool bUpdatesFilter)
{
	// Own refers to the member itself, so flipping it below changes the filter. With both on,
	// toggling News leaves only Updates; toggling Updates then finds Own true and Other false, and
	// nothing changes.
	bool& Own = bUpdatesFilter ? bShowUpdates : bShowNews;
	const bool& Other = bUpdatesFilter ? bShowNews : bShowUpdates;
	// At least one filter stays on.
	if (Own && !Other)
	{
		return;
	}
	Own = !Own;
	RefreshCheck(UpdatesCheckBorder, UpdatesCheckIcon, bShowUpdates);
	RefreshCheck(NewsCheckBorder, NewsCheckIcon, bShowNews);
	RebuildFeed();
}

void UVornicNewPortalDesktopUpdatesModal::RefreshCheck(UBorder* Border, UVornicNewPortalGlyphIcon* Icon, bool bOn)
{
	if (!Border || !Icon)
	{
		return;
	}
	// On is a filled box with a tick, off an outline with the same corner radius. The size box
	// around it is fixed at 20 by 20, so collapsing the tick does not shrink it.
	Border->SetBrush(bOn ? FVornicNewPortalStyle::RoundedBox(FVornicNewPortalStyle::Accent(), 5.f) : FVornicNewPortalStyle::RoundedBox(FLinearColor::Transparent, 5.f, FVornicNewPortalStyle::AccentA(0.5f), 1.6f));
	Icon->SetVisibility(bOn ? ESlateVisibility::HitTestInvisible : ESlateVisibility::Collapsed);
}

// Index counts visible rows, not feed entries. For a feed of update, news, update with only News
// on, ShownRows holds just 1, so a click on row 0 reaches Feed[1]. Both lookups are checked, and
// an index that no longer fits does nothing.
void UVornicNewPortalDesktopUpdatesModal::ClickShownRow(int32 Index)
{
	if (!ShownRows.IsValidIndex(Index) || !Feed.IsValidIndex(ShownRows[Index]))
	{
		return;
	}
	const FVornicNewPortalUpdateItem& Row = Feed[ShownRows[Index]];
	if (Row.bIsNews)
	{
		OnUpdatesEvent.Broadcast(TEXT("Updates.OpenNews"), Row.Title);
	}
	else if (PageSwitcher)
	{
		// Each update row leads to the same changelog page, because the dialog holds one
		// Changelog; nothing of the row itself is passed on.
		PageSwitcher->SetActiveWidgetIndex(1);
	}
}

// Only announces the wish, with the latest version as its value. The dialog stays open and shows
// no progress of its own.
void UVornicNewPortalDesktopUpdatesModal::Download()
{
	OnUpdatesEvent.Broadcast(TEXT("Updates.Download"), Changelog.LatestVersion);
}

// ---- Input and sizing ----

void UVornicNewPortalDesktopUpdatesModal::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	// The compact shell sizes the dialog itself (the clamp of the build).
	if (GetVisibility() == ESlateVisibility::Collapsed || !DialogSizeBox || FVornicNewPortalStyle::IsCompactShell())
	{
		return;
	}
	// The dialog follows 72 % of the space it is shown in.
	const float Height = 0.72f * float(MyGeometry.GetLocalSize().Y);
	// In a space 1000 high the dialog becomes 720 high. The first test skips a geometry that is
	// still zero high before its first layout. The second ignores changes of up to half a unit, so
	// that the layout is not set again on every frame.
	if (Height > 1.f && FMath::Abs(DialogSizeBox->HeightOverride - Height) > 0.5f)
	{
		DialogSizeBox->SetHeightOverride(Height);
	}
}

FReply UVornicNewPortalDesktopUpdatesModal::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	(void)InGeometry;
	if (DialogFrame)
	{
		// The setting is asked only once the press is known to lie outside the card; a press on
		// the card itself never closes the dialog.
		if (VornicNewPortalPress::IsOutside(*DialogFrame, InMouseEvent) && CloseOnClickOutside())
		{
			Close();
		}
	}
	// Handled in every case, so a press on the dimmed area or an empty part of the card does not
	// travel on to what lies behind the dialog.
	return FReply::Handled();
}

// ---- Building ----

UButton* UVornicNewPortalDesktopUpdatesModal::NewGhostTarget(float Radius)
{
	UTextBlock* Label = nullptr;
	// The counter gives each target a new name, because RebuildFeed makes new ones while removed
	// ones may still exist until garbage collection. The text is empty, as the visible content is
	// a separate widget laid over the target.
	UButton* Button = MakeTextButton(*FString::Printf(TEXT("UpdatesTarget%d"), ++Serial), FString(), Label);
	VornicNewPortalButtonLooks::Apply(Button, Label, TEXT("Ghost"), 1.f, FMargin(0.f), Radius);
	return Button;
}

// Makes the close and back buttons of both pages. Name may be null, in which case the engine picks
// a name. The result is null if the button cannot be created.
UWidget* UVornicNewPortalDesktopUpdatesModal::NewHeaderButton(const FName& Glyph, float Size, float GlyphSize, const FString& Tooltip, TFunction<void()> OnClick,
	bool bAccentGlyph, const TCHAR* Name)
{
	UVornicNewPortalIconButton* Button = Name ? CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), Name)
											  : CreateWidget<UVornicNewPortalIconButton>(this);
	if (Button)
	{
		Button->Configure(Glyph, EVornicNewPortalIconButtonVariant::Outlined, Size, GlyphSize, Tooltip);
		if (bAccentGlyph)
		{
			Button->SetGlyphTint(FVornicNewPortalStyle::Accent(), true);
		}
		// The handler is moved into the delegate, so OnClick must not be used after this line. The
		// weak binding keeps it from running once the dialog is gone.
		Button->OnClicked.AddWeakLambda(this, MoveTemp(OnClick));
	}
	return Button;
}

// Builds one filter as a ghost button with a check box and label on top, and stores box and tick
// in the fields for that filter so that RefreshCheck can redraw them. It is built looking switched
// on; Open brings the look in line with the flags.
UWidget* UVornicNewPortalDesktopUpdatesModal::BuildFilterCheck(const FString& Label, bool bUpdatesFilter)
{
	UOverlay* Layers = NewWidget<UOverlay>(bUpdatesFilter ? TEXT("UpdatesFilterUpdates") : TEXT("UpdatesFilterNews"));
	UButton* Target = NewGhostTarget(8.f);
	UHorizontalBox* Row = NewWidget<UHorizontalBox>();
	USizeBox* Box = NewWidget<USizeBox>();
	UBorder* Check = NewRoundedBorder(FVornicNewPortalStyle::Accent(), 5.f, FLinearColor::Transparent, 0.f);
	UVornicNewPortalGlyphIcon* Tick = NewIcon(TEXT("check"), 12.f, FVornicNewPortalStyle::OnAccent());
	if (!Layers || !Target || !Row || !Box || !Check || !Tick)
	{
		return Layers;
	}
	// Added first and therefore at the bottom of the overlay, where it fills the whole area behind
	// tick and label.
	AddTo(Layers, Target, HAlign_Fill, VAlign_Fill);
	Box->SetWidthOverride(20.f);
	Box->SetHeightOverride(20.f);
	Box->SetContent(Check);
	Check->SetContent(Tick);
	Check->SetHorizontalAlignment(HAlign_Center);
	Check->SetVerticalAlignment(VAlign_Center);
	AddTo(Row, Box, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	AddTo(Row, NewText(Label, 12.f, FVornicNewPortalStyle::Text2(), TEXT("Bold")), HAlign_Left, VAlign_Center);
	// Lets presses on the box and the label fall through to the target below, so the whole filter
	// is clickable.
	Row->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(Layers, Row, HAlign_Fill, VAlign_Center, FMargin(6.f, 5.f));
	(bUpdatesFilter ? UpdatesCheckBorder : NewsCheckBorder) = Check;
	(bUpdatesFilter ? UpdatesCheckIcon : NewsCheckIcon) = Tick;
	// The flag is captured by value, so the two filters share ToggleFilter and each still switches
	// its own side.
	UVornicNewPortalClickProxy::Bind(this, Target, [this, bUpdatesFilter]() { ToggleFilter(bUpdatesFilter); });
	return Layers;
}

// Builds page 0: a fixed header with title, filters and close button above a scrolling feed. The
// feed box is left empty here; RebuildFeed fills it once the page exists.
UWidget* UVornicNewPortalDesktopUpdatesModal::BuildListPage()
{
	UVerticalBox* Page = NewWidget<UVerticalBox>(TEXT("UpdatesListPage"));
	UHorizontalBox* Header = NewWidget<UHorizontalBox>();
	UScrollBox* Scroll = NewWidget<UScrollBox>();
	FeedBox = NewWidget<UVerticalBox>(TEXT("UpdatesFeed"));
	if (!Page || !Header || !Scroll || !FeedBox)
	{
		return Page;
	}
	AddTo(Header, NewHeading(VornicNewPortalLoc(TEXT("UpdatesNews"), TEXT("Updates & News")), 16.f, FVornicNewPortalStyle::Text(), TEXT("UpdatesTitle")), HAlign_Fill,
		VAlign_Center, FMargin(0.f), 1.f);
	AddTo(Header, BuildFilterCheck(VornicNewPortalLoc(TEXT("Updates"), TEXT("Updates")), true), HAlign_Right, VAlign_Center);
	AddTo(Header, BuildFilterCheck(VornicNewPortalLoc(TEXT("News"), TEXT("News")), false), HAlign_Right, VAlign_Center, FMargin(6.f, 0.f, 0.f, 0.f));
	AddTo(Header, NewHeaderButton(TEXT("x"), 32.f, 15.f, VornicNewPortalLoc(TEXT("Close"), TEXT("Close")), [this]() { Close(); }, false, TEXT("UpdatesListClose")), HAlign_Right,
		VAlign_Center, FMargin(12.f, 0.f, 0.f, 0.f));
	AddTo(Page, Header, HAlign_Fill, VAlign_Top, FMargin(22.f, 18.f, 22.f, 14.f));
	AddTo(Page, NewHorizontalRule(0.06f), HAlign_Fill, VAlign_Top);
	AddTo(Scroll, FeedBox);
	// Only the feed sits in the scroll box, so title, filters and close button stay in place while
	// the rows move.
	AddTo(Page, Scroll, HAlign_Fill, VAlign_Fill, FMargin(14.f, 10.f, 14.f, 14.f), 1.f);
	return Page;
}

// Builds page 1: a header with back button, title and versions, the scrolling changelog, and the
// download button below it. The version texts start empty and are filled by RebuildChangelog.
UWidget* UVornicNewPortalDesktopUpdatesModal::BuildDetailPage()
{
	UVerticalBox* Page = NewWidget<UVerticalBox>(TEXT("UpdatesDetailPage"));
	UHorizontalBox* Header = NewWidget<UHorizontalBox>();
	UVerticalBox* TitleColumn = NewWidget<UVerticalBox>();
	UHorizontalBox* TitleRow = NewWidget<UHorizontalBox>();
	UHorizontalBox* Versions = NewWidget<UHorizontalBox>();
	UScrollBox* Scroll = NewWidget<UScrollBox>();
	ChangelogBox = NewWidget<UVerticalBox>(TEXT("UpdatesChangelog"));
	if (!Page || !Header || !TitleColumn || !TitleRow || !Versions || !Scroll || !ChangelogBox)
	{
		return Page;
	}
	AddTo(Header, NewHeaderButton(TEXT("chevron-left"), 36.f, 17.f, VornicNewPortalLoc(TEXT("Back"), TEXT("Back")),
					  [this]()
					  {
						  if (PageSwitcher)
						  {
							  // Going back only switches the page: the feed, the filters and the
							  // list's widgets stay as they were.
							  PageSwitcher->SetActiveWidgetIndex(0);
						  }
					  },
					  true),
		HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 14.f, 0.f));
	// This title without a version is replaced as soon as RebuildChangelog runs, which BuildLayout
	// does right after adding the pages.
	DetailTitleText = NewHeading(VornicNewPortalLoc(TEXT("Viewer"), TEXT("Viewer")), 16.f, FVornicNewPortalStyle::Text(), TEXT("UpdatesDetailTitle"));
	AddTo(TitleRow, DetailTitleText, HAlign_Left, VAlign_Center);
	AddTo(TitleRow, NewHeading(VornicNewPortalLoc(TEXT("UpdateNP"), TEXT("(Update)")), 16.f, FVornicNewPortalStyle::Accent()), HAlign_Left, VAlign_Center,
		FMargin(7.f, 0.f, 0.f, 0.f));
	AddTo(TitleColumn, TitleRow, HAlign_Left, VAlign_Top);
	AddTo(Versions, NewText(VornicNewPortalLoc(TEXT("Current"), TEXT("Current")), 12.f, FVornicNewPortalStyle::Text6()), HAlign_Left, VAlign_Center);
	DetailCurrentText = NewText(FString(), 12.f, FVornicNewPortalStyle::Text3(), TEXT("Bold"), TEXT("UpdatesDetailCurrent"));
	AddTo(Versions, DetailCurrentText, HAlign_Left, VAlign_Center, FMargin(5.f, 0.f, 18.f, 0.f));
	AddTo(Versions, NewText(VornicNewPortalLoc(TEXT("Latest"), TEXT("Latest")), 12.f, FVornicNewPortalStyle::Text6()), HAlign_Left, VAlign_Center);
	DetailLatestText = NewText(FString(), 12.f, FVornicNewPortalStyle::Accent(), TEXT("Bold"), TEXT("UpdatesDetailLatest"));
	AddTo(Versions, DetailLatestText, HAlign_Left, VAlign_Center, FMargin(5.f, 0.f, 0.f, 0.f));
	AddTo(TitleColumn, Versions, HAlign_Left, VAlign_Top, FMargin(0.f, 4.f, 0.f, 0.f));
	AddTo(Header, TitleColumn, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	AddTo(Header, NewHeaderButton(TEXT("x"), 32.f, 15.f, VornicNewPortalLoc(TEXT("Close"), TEXT("Close")), [this]() { Close(); }, false, TEXT("UpdatesDetailClose")), HAlign_Right,
		VAlign_Center, FMargin(12.f, 0.f, 0.f, 0.f));
	AddTo(Page, Header, HAlign_Fill, VAlign_Top, FMargin(22.f, 16.f, 22.f, 14.f));
	AddTo(Page, NewHorizontalRule(0.06f), HAlign_Fill, VAlign_Top);
	AddTo(Scroll, ChangelogBox);
	AddTo(Page, Scroll, HAlign_Fill, VAlign_Fill, FMargin(22.f, 16.f), 1.f);
	AddTo(Page, NewHorizontalRule(0.06f), HAlign_Fill, VAlign_Top);
	DownloadButton = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("UpdatesDownload"));
	if (DownloadButton)
	{
		DownloadButton->Configure(VornicNewPortalLoc(TEXT("DownloadUpdate"), TEXT("Download Update")), EVornicNewPortalTextButtonVariant::Primary, TEXT("download"), 16.f,
			13, FMargin(26.f, 12.f), 0.f, HAlign_Center, NAME_None);
		DownloadButton->OnClicked.AddWeakLambda(this, [this]() { Download(); });
		// Placed in the page and not in the scroll box, so the button stays in view however long
		// the changelog is.
		AddTo(Page, DownloadButton, HAlign_Right, VAlign_Top, FMargin(22.f, 14.f, 22.f, 18.f));
	}
	return Page;
}

// Draws the feed anew from Feed and the two filters. It runs on new data, on a filter change and
// on opening, and does nothing before the list page is built.
void UVornicNewPortalDesktopUpdatesModal::RebuildFeed()
{
	if (!FeedBox)
	{
		return;
	}
	FeedBox->ClearChildren();
	// Emptied together with the widgets: old entries would send clicks on the new rows to the
	// wrong feed items.
	ShownRows.Reset();
	for (int32 Index = 0; Index < Feed.Num(); ++Index)
	{
		const FVornicNewPortalUpdateItem& Row = Feed[Index];
		if ((Row.bIsNews && !bShowNews) || (!Row.bIsNews && !bShowUpdates))
		{
			continue;
		}
		UOverlay* Layers = NewWidget<UOverlay>();
		UButton* Target = NewGhostTarget(12.f);
		UBorder* Card = NewPaddedRoundedBorder(FVornicNewPortalStyle::Surface(), 12.f, FVornicNewPortalStyle::Border(0.06f), 1.f, FMargin(14.f, 13.f));
		UHorizontalBox* Line = NewWidget<UHorizontalBox>();
		USizeBox* TileBox = NewWidget<USizeBox>();
		UBorder* Tile = NewRoundedBorder(Row.bIsNews ? FVornicNewPortalStyle::BlueA(0.12f) : FVornicNewPortalStyle::AccentA(0.12f), 10.f,
			FLinearColor::Transparent, 0.f);
		UVerticalBox* Column = NewWidget<UVerticalBox>();
		// Left before ShownRows gets an entry, so a row that could not be built takes up no
		// position.
		if (!Layers || !Target || !Card || !Line || !TileBox || !Tile || !Column)
		{
			continue;
		}
		TileBox->SetWidthOverride(34.f);
		TileBox->SetHeightOverride(34.f);
		TileBox->SetContent(Tile);
		Tile->SetContent(NewIcon(Row.bIsNews ? FName(TEXT("newspaper")) : FName(TEXT("refresh-cw")), 17.f, Row.bIsNews ? FVornicNewPortalStyle::Blue() : FVornicNewPortalStyle::Accent()));
		Tile->SetHorizontalAlignment(HAlign_Center);
		Tile->SetVerticalAlignment(VAlign_Center);
		AddTo(Line, TileBox, HAlign_Left, VAlign_Top, FMargin(0.f, 0.f, 13.f, 0.f));
		if (UTextBlock* Title = NewHeading(Row.Title, 13.f, FVornicNewPortalStyle::Accent()))
		{
			Title->SetAutoWrapText(true);
			AddTo(Column, Title, HAlign_Fill, VAlign_Top);
		}
		// An empty description adds no text block, so its top margin leaves no gap between title
		// and date.
		if (!Row.Description.IsEmpty())
		{
			if (UTextBlock* Description = NewText(Row.Description, 12.f, FVornicNewPortalStyle::Text4()))
			{
				Description->SetAutoWrapText(true);
				AddTo(Column, Description, HAlign_Fill, VAlign_Top, FMargin(0.f, 3.f, 0.f, 0.f));
			}
		}
		AddTo(Column, NewMonoText(Row.Date, 10.f, FVornicNewPortalStyle::Text6()), HAlign_Left, VAlign_Top, FMargin(0.f, 4.f, 0.f, 0.f));
		AddTo(Line, Column, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		Card->SetContent(Line);
		// The card covers the click target completely, so it must let the pointer through to it.
		Card->SetVisibility(ESlateVisibility::HitTestInvisible);
		AddTo(Layers, Target, HAlign_Fill, VAlign_Fill);
		AddTo(Layers, Card, HAlign_Fill, VAlign_Fill);
		// Add returns the position just taken, which is what ClickShownRow expects. Capturing
		// Index instead would open the wrong entry as soon as a filter hides an earlier one: in
		// the feed update, news with only News on, the news has Index 1 but position 0.
		const int32 Shown = ShownRows.Add(Index);
		UVornicNewPortalClickProxy::Bind(this, Target, [this, Shown]() { ClickShownRow(Shown); });
		AddTo(FeedBox, Layers, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 6.f));
	}
}

void UVornicNewPortalDesktopUpdatesModal::RebuildChangelog()
{
	using namespace VornicNewPortalDesktopUpdatesModalImpl;
	// The placeholder is filled after the text is looked up, so a translation can put the version
	// where its grammar needs it, as long as it keeps {0}. Version "2.4" gives "Viewer 2.4".
	SetTextOf(DetailTitleText, VornicNewPortalLoc(TEXT("ViewerVersion"), TEXT("Viewer {0}")).Replace(TEXT("{0}"), *Changelog.LatestVersion));
	SetTextOf(DetailCurrentText, Changelog.CurrentVersion);
	SetTextOf(DetailLatestText, Changelog.LatestVersion);
	if (!ChangelogBox)
	{
		return;
	}
	// The release card and both sections are made anew each time, so nothing of the previous
	// changelog stays behind.
	ChangelogBox->ClearChildren();
	UBorder* Card = NewPaddedRoundedBorder(FVornicNewPortalStyle::AccentA(0.09f), 12.f, FVornicNewPortalStyle::AccentA(0.24f), 1.f, FMargin(16.f, 13.f));
	UHorizontalBox* Line = NewWidget<UHorizontalBox>();
	USizeBox* TileBox = NewWidget<USizeBox>();
	UBorder* Tile = NewRoundedBorder(FVornicNewPortalStyle::AccentA(0.16f), 11.f, FLinearColor::Transparent, 0.f);
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	// If the card cannot be built it is left out, and the two sections below are still added.
	if (Card && Line && TileBox && Tile && Column)
	{
		TileBox->SetWidthOverride(40.f);
		TileBox->SetHeightOverride(40.f);
		TileBox->SetContent(Tile);
		Tile->SetContent(NewIcon(TEXT("download"), 19.f, FVornicNewPortalStyle::Accent()));
		Tile->SetHorizontalAlignment(HAlign_Center);
		Tile->SetVerticalAlignment(VAlign_Center);
		AddTo(Line, TileBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 12.f, 0.f));
		ReleaseLabelText = NewText(VornicNewPortalLoc(TEXT("ReleaseVersion"), TEXT("RELEASE {0}")).Replace(TEXT("{0}"), *Changelog.LatestVersion), 10.f,
			FVornicNewPortalStyle::Text7(), TEXT("Bold"), TEXT("UpdatesReleaseLabel"));
		ReleaseDateText = NewMonoText(Changelog.ReleaseDate, 11.f, FVornicNewPortalStyle::Text4(), TEXT("UpdatesReleaseDate"));
		AddTo(Column, ReleaseLabelText, HAlign_Left, VAlign_Top);
		AddTo(Column, ReleaseDateText, HAlign_Left, VAlign_Top, FMargin(0.f, 2.f, 0.f, 0.f));
		AddTo(Line, Column, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		Card->SetContent(Line);
		AddTo(ChangelogBox, Card, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 20.f));
	}
	// Bug fixes come first and pass false, which leaves a gap of 20 below them; the new features
	// end the page and need none.
	AddChangelogSection(ChangelogBox, VornicNewPortalLoc(TEXT("BugFixes"), TEXT("Bug Fixes")), Changelog.BugFixes, FVornicNewPortalStyle::Red(), false);
	AddChangelogSection(ChangelogBox, VornicNewPortalLoc(TEXT("NewFeatures"), TEXT("New Features")), Changelog.NewFeatures, FVornicNewPortalStyle::Green(), true);
}

void UVornicNewPortalDesktopUpdatesModal::AddChangelogSection(UVerticalBox* Box, const FString& Heading, const TArray<FString>& Lines, const FLinearColor& Color,
	bool bLast)
{
	// A section without lines is left out with its heading, so no empty title appears.
	if (!Box || Lines.IsEmpty())
	{
		return;
	}
	UHorizontalBox* HeadRow = NewWidget<UHorizontalBox>();
	USizeBox* Bar = NewWidget<USizeBox>();
	if (HeadRow && Bar)
	{
		Bar->SetWidthOverride(6.f);
		Bar->SetHeightOverride(16.f);
		Bar->SetContent(NewRoundedBorder(Color, 3.f, FLinearColor::Transparent, 0.f));
		AddTo(HeadRow, Bar, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
		AddTo(HeadRow, NewHeading(Heading, 14.f, FVornicNewPortalStyle::Text1()), HAlign_Left, VAlign_Center);
		AddTo(Box, HeadRow, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 11.f));
	}
	for (int32 Index = 0; Index < Lines.Num(); ++Index)
	{
		UHorizontalBox* Row = NewWidget<UHorizontalBox>();
		USizeBox* Dot = NewWidget<USizeBox>();
		if (!Row || !Dot)
		{
			continue;
		}
		Dot->SetWidthOverride(6.f);
		Dot->SetHeightOverride(6.f);
		Dot->SetContent(NewRoundedBorder(Color, 3.f, FLinearColor::Transparent, 0.f));
		// The dot is aligned to the top with a margin of 6, which keeps it beside the first line
		// when a long text wraps.
		AddTo(Row, Dot, HAlign_Left, VAlign_Top, FMargin(0.f, 6.f, 11.f, 0.f));
		if (UTextBlock* Text = NewText(Lines[Index], 12.f, FVornicNewPortalStyle::Text2()))
		{
			Text->SetAutoWrapText(true);
			AddTo(Row, Text, HAlign_Fill, VAlign_Top, FMargin(0.f), 1.f);
		}
		const bool bLastRow = Index == Lines.Num() - 1;
		// Three bug fixes get bottom margins of 9, 9 and 20, the last one setting the next section
		// apart. Three new features get 9, 9 and 0, because nothing follows them.
		AddTo(Box, Row, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, bLastRow ? (bLast ? 0.f : 20.f) : 9.f));
	}
}

void UVornicNewPortalDesktopUpdatesModal::BuildLayout()
{
	UBorder* Scrim = NewWidget<UBorder>(TEXT("UpdatesScrim"));
	DialogSizeBox = NewWidget<USizeBox>(TEXT("UpdatesSize"));
	DialogFrame = NewRoundedBorder(FVornicNewPortalStyle::Surface2(), 18.f, FVornicNewPortalStyle::Border(0.10f), 1.f, TEXT("UpdatesCard"));
	PageSwitcher = NewWidget<UWidgetSwitcher>(TEXT("UpdatesPages"));
	// Checked before the root is set, so a failed build leaves the widget tree without a
	// half-finished dialog.
	if (!Scrim || !DialogSizeBox || !DialogFrame || !PageSwitcher || !WidgetTree)
	{
		return;
	}
	WidgetTree->RootWidget = Scrim;
	FLinearColor Dim = FVornicNewPortalStyle::BgDeep();
	// Below 1, so the screen behind stays faintly visible through the background colour.
	Dim.A = 0.72f;
	Scrim->SetBrush(FVornicNewPortalStyle::Plain(Dim));
	Scrim->SetPadding(FMargin(24.f));
	Scrim->SetHorizontalAlignment(HAlign_Center);
	Scrim->SetVerticalAlignment(VAlign_Center);
	Scrim->SetContent(DialogSizeBox);
	DialogSizeBox->SetWidthOverride(760.f);
	// Only a starting height: outside the compact shell NativeTick soon replaces it with a share
	// of the available space.
	DialogSizeBox->SetHeightOverride(640.f);
	DialogSizeBox->SetContent(DialogFrame);
	MakeCompactClamped(Scrim, DialogSizeBox);
	DialogFrame->SetContent(PageSwitcher);
	// The order fixes the page numbers used by Open, GetPage and the back button: the list must be
	// added first to be 0, the changelog second to be 1.
	PageSwitcher->AddChild(BuildListPage());
	PageSwitcher->AddChild(BuildDetailPage());
	// Draws whatever SetFeed and SetChangelog stored before the layout existed. Both need the
	// boxes that the page builders have just made.
	RebuildFeed();
	RebuildChangelog();
	// A freshly built dialog stays out of sight and takes no input until Open shows it.
	SetVisibility(ESlateVisibility::Collapsed);
}
