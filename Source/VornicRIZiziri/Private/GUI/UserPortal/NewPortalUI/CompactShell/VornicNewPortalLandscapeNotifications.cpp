/*
 * Shows the compact notification list: a header with a mark-all-read button, a row of four filter
 * chips and a scrolling list of the entries the active filter admits. BuildLayout creates the
 * fixed containers, then fills them through RebuildFilterChips and RebuildRows. SetFilter stores a
 * new code and calls the same two, so highlighted chip and visible rows both follow from
 * ActiveFilter. Clicks go out through OnMarkAllRead and ClickNotification.
 */
#include "GUI/UserPortal/NewPortalUI/CompactShell/VornicNewPortalLandscapeNotifications.h"

#include "Blueprint/WidgetTree.h"
#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalNotificationRow.h"

void UVornicNewPortalLandscapeNotifications::BuildLayout()
{
	using FStyle = FVornicNewPortalStyle;
	UVerticalBox* Page = NewWidget<UVerticalBox>(TEXT("CompactNotifications"));
	if (!Page)
	{
		return;
	}
	WidgetTree->RootWidget = Page;

	// Header: the bell tile, the heading and "Mark all read".
	UHorizontalBox* Header = NewWidget<UHorizontalBox>();
	UBorder* Tile = NewRoundedBorder(FStyle::AccentA(0.14f), 11.f, FLinearColor::Transparent, 0.f);
	Tile->SetHorizontalAlignment(HAlign_Center);
	Tile->SetVerticalAlignment(VAlign_Center);
	Tile->SetContent(NewIcon(TEXT("bell"), 19.f, FStyle::Accent()));
	USizeBox* TileBox = NewWidget<USizeBox>();
	TileBox->SetWidthOverride(38.f);
	TileBox->SetHeightOverride(38.f);
	TileBox->AddChild(Tile);
	AddTo(Header, TileBox, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 12.f, 0.f));
	AddTo(Header, NewHeading(VornicNewPortalLoc(TEXT("Notifications"), TEXT("Notifications")), 15.f, FStyle::Text()), HAlign_Fill, VAlign_Center,
		FMargin(0.f), 1.f);
	MarkAllReadButton = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("CompactNotifMarkAllRead"));
	if (MarkAllReadButton)
	{
		MarkAllReadButton->LabelColorOverride = FStyle::Accent();
		MarkAllReadButton->Configure(VornicNewPortalLoc(TEXT("MarkAllRead"), TEXT("Mark all read")), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 11,
			FMargin(6.f, 4.f), 0.f, HAlign_Center, NAME_None);
		// The click is only passed on; neither Notifications nor the rows change in this handler.
		MarkAllReadButton->OnClicked.AddWeakLambda(this, [this]() { OnMarkAllRead.Broadcast(); });
		AddTo(Header, MarkAllReadButton, HAlign_Right, VAlign_Center);
	}
	AddTo(Page, Header, HAlign_Fill, VAlign_Fill, FMargin(16.f, 14.f, 16.f, 10.f));
	AddTo(Page, NewHorizontalRule(0.06f));
	ChipsBox = NewWidget<UHorizontalBox>(TEXT("CompactNotifChips"));
	AddTo(Page, ChipsBox, HAlign_Left, VAlign_Fill, FMargin(16.f, 10.f));
	AddTo(Page, NewHorizontalRule(0.06f));
	UScrollBox* Scroll = NewScrollBox(Orient_Vertical);
	RowsBox = NewWidget<UVerticalBox>(TEXT("CompactNotifRows"));
	if (Scroll && RowsBox)
	{
		Scroll->AddChild(RowsBox);
		AddTo(Page, Scroll, HAlign_Fill, VAlign_Fill, FMargin(10.f, 8.f), 1.f);
	}
	// The rebuilds come last because they fill ChipsBox and RowsBox, and each returns without
	// drawing while its box is null.
	RebuildFilterChips();
	RebuildRows();
}

// The code has to be stored before the rebuilds, since both read ActiveFilter. A code above 3
// matches no chip, so none is highlighted.
void UVornicNewPortalLandscapeNotifications::SetFilter(uint8 Filter)
{
	ActiveFilter = Filter;
	RebuildFilterChips();
	RebuildRows();
}

void UVornicNewPortalLandscapeNotifications::RebuildFilterChips()
{
	if (!ChipsBox)
	{
		return;
	}
	ChipsBox->ClearChildren();
	Chips.Reset();
	// The position in this table is the filter code handed to SetFilter and FilterAdmits: 1 is
	// Unread, 3 is Collaboration. Reordering the table changes what a chip filters, and a fifth
	// entry also needs a higher loop bound.
	const TPair<const TCHAR*, const TCHAR*> Labels[] = {{TEXT("AllNP"), TEXT("All")}, {TEXT("UnreadNP"), TEXT("Unread")}, {TEXT("SharedNP"), TEXT("Shared")},
		{TEXT("Collaboration"), TEXT("Collaboration")}};
	for (uint8 Code = 0; Code < 4; ++Code)
	{
		UVornicNewPortalTextButton* Chip = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass());
		if (!Chip)
		{
			continue;
		}
		Chip->bGlow = false;
		Chip->Configure(VornicNewPortalLoc(Labels[Code].Key, Labels[Code].Value),
			Code == ActiveFilter ? EVornicNewPortalTextButtonVariant::Primary : EVornicNewPortalTextButtonVariant::Outlined, NAME_None, 0.f, 11,
			FMargin(14.f, 7.f), 0.f, HAlign_Center, NAME_None);
		// Code is captured by value, while ActiveFilter is read at the time of the click. A tap on
		// the chip that is already active causes no rebuild.
		Chip->OnClicked.AddWeakLambda(this, [this, Code]()
		{
			if (Code != ActiveFilter)
			{
				SetFilter(Code);
			}
		});
		Chips.Add(Chip);
		AddTo(ChipsBox, Chip, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 8.f, 0.f));
	}
}

// Redraws the list from Notifications in the order given. Both id lists are emptied before the box
// is checked, so without a box they end up empty. With three admitted entries of which one is
// unread, ShownIds gets three ids and ShownUnreadIds one.
void UVornicNewPortalLandscapeNotifications::RebuildRows()
{
	ShownIds.Reset();
	ShownUnreadIds.Reset();
	if (!RowsBox)
	{
		return;
	}
	RowsBox->ClearChildren();
	TWeakObjectPtr<UVornicNewPortalLandscapeNotifications> WeakThis(this);
	for (const FVornicNewPortalNotification& Entry : Notifications)
	{
		if (!UVornicNewPortalDesktopNotifModal::FilterAdmits(ActiveFilter, Entry))
		{
			continue;
		}
		// Ids are recorded before the row widget exists, so an entry stays listed even if
		// CreateWidget returns null.
		ShownIds.Add(Entry.Id);
		if (Entry.bUnread)
		{
			ShownUnreadIds.Add(Entry.Id);
		}
		UVornicNewPortalNotificationRow* Row = CreateWidget<UVornicNewPortalNotificationRow>(this, UVornicNewPortalNotificationRow::StaticClass());
		if (!Row)
		{
			continue;
		}
		Row->Entry = Entry;
		Row->Sizes = FVornicNewPortalNotificationRowSizes::Compact();
		// The id is copied because Entry refers to an element of Notifications, which may have
		// been replaced by the time of the click.
		const FString Id = Entry.Id;
		Row->OnClicked.AddLambda([WeakThis, Id]()
		{
			if (WeakThis.IsValid())
			{
				WeakThis->ClickNotification(Id);
			}
		});
		AddTo(RowsBox, Row, HAlign_Fill, VAlign_Top);
		AddTo(RowsBox, NewHorizontalRule(0.04f), HAlign_Fill, VAlign_Top);
	}
}
