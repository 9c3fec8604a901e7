/*
 * Builds a centred notification dialog over a dimmed backdrop and fills it from the widget's
 * notification list, narrowed by a row of filter chips. The active filter code is the state that
 * joins the two halves: picking a chip stores the code, then redraws both the chips and the rows
 * from scratch. Rows and buttons change no notification data themselves; they broadcast delegates
 * and leave the reaction to the listeners. The close button, a row click and an accepted press
 * outside the frame all end by collapsing the widget, so it stays in place for the next showing.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifModal.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WrapBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalPress.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalNotificationRow.h"
#include "Input/Events.h"
#include "Input/Reply.h"

// Maps a kind to a glyph name for the icon set. Shared has no case of its own and takes the
// default, so a newly added kind would show the share glyph until it gets its own line.
FName UVornicNewPortalDesktopNotifModal::NotificationIcon(EVornicNewPortalNotificationKind Kind)
{
	switch (Kind)
	{
	case EVornicNewPortalNotificationKind::Collaboration: return TEXT("users-round");
	case EVornicNewPortalNotificationKind::Received: return TEXT("cloud-download");
	case EVornicNewPortalNotificationKind::Other: return TEXT("triangle-alert");
	case EVornicNewPortalNotificationKind::Message: return TEXT("message-square");
	default: return TEXT("share-2");
	}
}

// The filter codes are the chip positions built in RebuildFilterChips, so both places must change
// together. Code 1 looks at the unread flag whatever the kind is, while 2 and 3 look at the kind
// and ignore the flag: a read Shared entry passes 0 and 2 but not 1 or 3. An unknown code admits
// nothing, which gives an empty list.
bool UVornicNewPortalDesktopNotifModal::FilterAdmits(uint8 Filter, const FVornicNewPortalNotification& Row)
{
	switch (Filter)
	{
	case 0: return true;
	case 1: return Row.bUnread;
	case 2: return Row.Kind == EVornicNewPortalNotificationKind::Shared;
	case 3: return Row.Kind == EVornicNewPortalNotificationKind::Collaboration;
	default: return false;
	}
}

void UVornicNewPortalDesktopNotifModal::BuildLayout()
{
	using FStyle = FVornicNewPortalStyle;
	UBorder* Backdrop = NewWidget<UBorder>(TEXT("NotifModalBackdrop"));
	USizeBox* Card = NewWidget<USizeBox>(TEXT("NotifModalCard"));
	DialogFrame = NewRoundedBorder(FStyle::Surface(), 22.f, FStyle::Border(0.1f), 1.f, TEXT("NotifModalFrame"));
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	UHorizontalBox* Header = NewWidget<UHorizontalBox>();
	USizeBox* BellTile = NewWidget<USizeBox>();
	UBorder* BellFill = NewRoundedBorder(FStyle::AccentA(0.14f), 11.f, FLinearColor::Transparent, 0.f);
	UVornicNewPortalIconButton* Close = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("NotifModalClose"));
	UHorizontalBox* Filters = NewWidget<UHorizontalBox>();
	ChipsBox = NewWidget<UWrapBox>(TEXT("NotifModalChips"));
	MarkAllReadButton = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("NotifModalMarkAllRead"));
	UScrollBox* Scroll = NewScrollBox(Orient_Vertical);
	RowsBox = NewWidget<UVerticalBox>(TEXT("NotifModalRows"));
	// All the named pieces are checked before the first one is attached, so a failed creation
	// leaves the tree without a root rather than with a partly filled dialog.
	if (!Backdrop || !Card || !DialogFrame || !Column || !Header || !BellTile || !BellFill || !Close || !Filters || !ChipsBox || !MarkAllReadButton || !Scroll
		|| !RowsBox)
	{
		return;
	}
	WidgetTree->RootWidget = Backdrop;
	// The multiplication works per channel and touches only alpha: an opaque background colour
	// ends up at 0.8, so the desktop still shows faintly through.
	Backdrop->SetBrush(FStyle::Plain(FStyle::BgDeep() * FLinearColor(1.f, 1.f, 1.f, 0.8f)));
	Backdrop->SetPadding(FMargin(24.f));
	Backdrop->SetHorizontalAlignment(HAlign_Center);
	Backdrop->SetVerticalAlignment(VAlign_Center);
	Card->SetWidthOverride(560.f);
	Card->SetHeightOverride(620.f);
	Card->SetContent(DialogFrame);
	Backdrop->SetContent(Card);
	MakeCompactClamped(Backdrop, Card);
	DialogFrame->SetContent(Column);

	BellTile->SetWidthOverride(38.f);
	BellTile->SetHeightOverride(38.f);
	BellFill->SetHorizontalAlignment(HAlign_Center);
	BellFill->SetVerticalAlignment(VAlign_Center);
	BellFill->SetContent(NewIcon(TEXT("bell"), 19.f, FStyle::Accent()));
	BellTile->SetContent(BellFill);
	AddTo(Header, BellTile, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 12.f, 0.f));
	// The fill weight of 1 gives the heading all the spare width, which pushes the close button to
	// the right edge.
	AddTo(Header, NewHeading(VornicNewPortalLoc(TEXT("Notifications"), TEXT("Notifications")), 15.f, FStyle::Text()), HAlign_Fill, VAlign_Center, FMargin(0.f),
		1.f);
	Close->Configure(TEXT("x"), EVornicNewPortalIconButtonVariant::Outlined, 34.f, 15.f, VornicNewPortalLoc(TEXT("Close"), TEXT("Close")));
	// The weak binding ties the lambda to this widget, so it is not run once the widget has been
	// destroyed.
	Close->OnClicked.AddWeakLambda(this, [this]() { SetVisibility(ESlateVisibility::Collapsed); });
	AddTo(Header, Close, HAlign_Right, VAlign_Center);
	AddTo(Column, Header, HAlign_Fill, VAlign_Top, FMargin(24.f, 18.f));
	AddTo(Column, NewHorizontalRule(0.06f), HAlign_Fill, VAlign_Top);

	AddTo(Filters, ChipsBox, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	MarkAllReadButton->Configure(VornicNewPortalLoc(TEXT("MarkAllRead"), TEXT("Mark all read")), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 11,
		FMargin(6.f, 4.f), 0.f, HAlign_Center, NAME_None);
	MarkAllReadButton->SetLabelColor(FStyle::Accent());
	// Only announces the request. The rows keep their look until the list is updated and
	// RebuildRows runs again.
	MarkAllReadButton->OnClicked.AddWeakLambda(this, [this]() { OnMarkAllRead.Broadcast(); });
	AddTo(Filters, MarkAllReadButton, HAlign_Right, VAlign_Center);
	AddTo(Column, Filters, HAlign_Fill, VAlign_Top, FMargin(24.f, 10.f));
	AddTo(Column, NewHorizontalRule(0.06f), HAlign_Fill, VAlign_Top);
	Scroll->AddChild(RowsBox);
	// The card has a fixed height of 620, so the list takes what the header and the filter line
	// leave over and scrolls inside it.
	AddTo(Column, Scroll, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);

	SetVisibility(ESlateVisibility::Collapsed);
	// Chips and rows come last because both rebuilds need the boxes created above; called earlier
	// they would return without drawing anything.
	RebuildFilterChips();
	RebuildRows();
}

void UVornicNewPortalDesktopNotifModal::SetFilter(uint8 Filter)
{
	// The code must be stored before the rebuilds, since the chips read it for their highlight and
	// the rows for their filtering.
	ActiveFilter = Filter;
	RebuildFilterChips();
	RebuildRows();
}

// Recreates all the chips instead of restyling them, because the highlight is chosen when a chip
// is configured. Exactly the chip whose code equals ActiveFilter gets the Primary look; with a
// code above 3 none does.
void UVornicNewPortalDesktopNotifModal::RebuildFilterChips()
{
	if (!ChipsBox)
	{
		return;
	}
	ChipsBox->ClearChildren();
	Chips.Reset();
	const TPair<const TCHAR*, const TCHAR*> Labels[] = {{TEXT("AllNP"), TEXT("All")}, {TEXT("UnreadNP"), TEXT("Unread")}, {TEXT("SharedNP"), TEXT("Shared")},
		{TEXT("Collaboration"), TEXT("Collaboration")}};
	// The loop counter is both the index into Labels and the filter code passed to FilterAdmits,
	// so the label order carries meaning: position 2 must stay Shared.
	for (uint8 Code = 0; Code < 4; ++Code)
	{
		UVornicNewPortalTextButton* Chip = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass());
		if (!Chip)
		{
			continue;
		}
		Chip->Configure(VornicNewPortalLoc(Labels[Code].Key, Labels[Code].Value),
			Code == ActiveFilter ? EVornicNewPortalTextButtonVariant::Primary : EVornicNewPortalTextButtonVariant::Outlined, NAME_None, 0.f, 11,
			FMargin(14.f, 7.f), 0.f, HAlign_Center, NAME_None);
		Chip->OnClicked.AddWeakLambda(this, [this, Code]()
		{
			// Clicking the chip that is already active does nothing, which spares a full rebuild
			// of chips and rows.
			if (Code != ActiveFilter)
			{
				SetFilter(Code);
			}
		});
		Chips.Add(Chip);
		// The 3 units above and below leave a gap of 6 between lines when the chips wrap.
		AddTo(ChipsBox, Chip, HAlign_Left, VAlign_Center, FMargin(0.f, 3.f, 8.f, 3.f));
	}
}

// Redraws the list in the order of Notifications, keeping only the entries the active filter
// admits. With three entries of which only the second is unread, filter 1 yields one row and one
// id in ShownIds.
void UVornicNewPortalDesktopNotifModal::RebuildRows()
{
	// Cleared even when there is no box yet, so ShownIds never lists rows from an earlier build.
	ShownIds.Reset();
	if (!RowsBox)
	{
		return;
	}
	RowsBox->ClearChildren();
	TWeakObjectPtr<UVornicNewPortalDesktopNotifModal> WeakThis(this);
	for (const FVornicNewPortalNotification& Entry : Notifications)
	{
		if (!FilterAdmits(ActiveFilter, Entry))
		{
			continue;
		}
		UVornicNewPortalNotificationRow* Row = CreateWidget<UVornicNewPortalNotificationRow>(this, UVornicNewPortalNotificationRow::StaticClass());
		if (!Row)
		{
			continue;
		}
		// Recorded only after the row widget exists, so the ids match the rows on screen one for
		// one and in the same order.
		ShownIds.Add(Entry.Id);
		Row->Entry = Entry;
		Row->Sizes = FVornicNewPortalNotificationRowSizes::Modal();
		// The handler outlives this loop and Entry only refers into the array, so the id is copied
		// and captured by value. The click still carries the right id after Notifications has been
		// replaced.
		const FString Id = Entry.Id;
		Row->OnClicked.AddLambda([WeakThis, Id]()
		{
			if (UVornicNewPortalDesktopNotifModal* Self = WeakThis.Get())
			{
				Self->ClickNotification(Id);
			}
		});
		AddTo(RowsBox, Row, HAlign_Fill, VAlign_Top);
		AddTo(RowsBox, NewHorizontalRule(0.04f), HAlign_Fill, VAlign_Top);
	}
}

void UVornicNewPortalDesktopNotifModal::ClickNotification(const FString& Id)
{
	// The dialog is hidden before the broadcast, so whatever a listener opens in response does not
	// appear beneath it.
	SetVisibility(ESlateVisibility::Collapsed);
	OnNotificationClicked.Broadcast(Id);
}

FReply UVornicNewPortalDesktopNotifModal::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	(void)InGeometry;
	// The press is taken either way, so nothing behind the open modal sees it.
	if (DialogFrame && VornicNewPortalPress::IsOutside(*DialogFrame, InMouseEvent) && CloseOnClickOutside())
	{
		SetVisibility(ESlateVisibility::Collapsed);
	}
	return FReply::Handled();
}
