/*
 * Builds a narrow notification panel near the top trailing corner, lists the whole notification
 * array in it without filtering, and adds a console command that opens it in the preview portal.
 * Row clicks and the two text buttons are passed on as delegates, so the reaction lies with the
 * listeners. Following a row, asking for the full list or pressing outside the panel collapses the
 * widget, whereas marking all as read leaves it open. The rows are a snapshot: after the array
 * changes, RebuildRows has to run again for the panel to follow.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifPopover.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalPress.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalNotificationRow.h"
#include "HAL/IConsoleManager.h"
#include "Input/Events.h"
#include "Input/Reply.h"

void UVornicNewPortalDesktopNotifPopover::BuildLayout()
{
	using FStyle = FVornicNewPortalStyle;
	UOverlay* Root = NewWidget<UOverlay>(TEXT("NotifPopoverRoot"));
	USizeBox* Width = NewWidget<USizeBox>(TEXT("NotifPopoverPanel"));
	PanelFrame = NewRoundedBorder(FStyle::Chrome(), 16.f, FStyle::Border(0.1f), 1.f, TEXT("NotifPopoverFrame"));
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	UHorizontalBox* Header = NewWidget<UHorizontalBox>();
	UScrollBox* Scroll = NewScrollBox(Orient_Vertical);
	USizeBox* ScrollHeight = NewWidget<USizeBox>();
	RowsBox = NewWidget<UVerticalBox>(TEXT("NotifPopoverRows"));
	MarkAllReadButton = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("NotifPopoverMarkAllRead"));
	ViewAllButton = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("NotifPopoverViewAll"));
	// Nothing is attached until every piece is known to exist, so a failure leaves no root widget
	// instead of a panel with gaps.
	if (!Root || !Width || !PanelFrame || !Column || !Header || !Scroll || !ScrollHeight || !RowsBox || !MarkAllReadButton || !ViewAllButton)
	{
		return;
	}
	WidgetTree->RootWidget = Root;
	// Only the width is fixed. The height follows the content, unlike a dialog with a set size.
	Width->SetWidthOverride(320.f);
	Width->SetContent(PanelFrame);
	// Near the trailing corner under the bell (the layout mirrors for right-to-left cultures).
	AddTo(Root, Width, HAlign_Right, VAlign_Top, FlowMargin(0.f, 56.f, 216.f, 0.f));
	PanelFrame->SetContent(Column);

	AddTo(Header, NewHeading(VornicNewPortalLoc(TEXT("Notifications"), TEXT("Notifications")), 13.f, FStyle::Text()), HAlign_Fill, VAlign_Center, FMargin(0.f),
		1.f);
	MarkAllReadButton->Configure(VornicNewPortalLoc(TEXT("MarkAllRead"), TEXT("Mark all read")), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 10,
		FMargin(6.f, 4.f), 0.f, HAlign_Center, NAME_None);
	MarkAllReadButton->SetLabelColor(FStyle::Accent());
	// Leaves the panel open, so the user can see the rows change once a listener has updated the
	// list and had it redrawn.
	MarkAllReadButton->OnClicked.AddWeakLambda(this, [this]() { OnMarkAllRead.Broadcast(); });
	AddTo(Header, MarkAllReadButton, HAlign_Right, VAlign_Center);
	AddTo(Column, Header, HAlign_Fill, VAlign_Top, FMargin(16.f, 12.f, 10.f, 12.f));
	AddTo(Column, NewHorizontalRule(0.06f), HAlign_Fill, VAlign_Top);
	// A maximum rather than a fixed height: rows totalling 120 units give a list 120 high, while
	// rows totalling 500 stop at 340 and scroll. The footer button therefore stays close under a
	// short list and remains reachable under a long one.
	ScrollHeight->SetMaxDesiredHeight(340.f);
	Scroll->AddChild(RowsBox);
	ScrollHeight->SetContent(Scroll);
	AddTo(Column, ScrollHeight, HAlign_Fill, VAlign_Top);
	AddTo(Column, NewHorizontalRule(0.06f), HAlign_Fill, VAlign_Top);
	ViewAllButton->Configure(VornicNewPortalLoc(TEXT("ViewAllNotifications"), TEXT("View all notifications")), EVornicNewPortalTextButtonVariant::Ghost,
		NAME_None, 0.f, 11, FMargin(12.f, 6.f), 0.f, HAlign_Center, NAME_None);
	ViewAllButton->OnClicked.AddWeakLambda(this, [this]()
	{
		// Hidden first, so the popover is already gone when a listener opens the full list.
		SetVisibility(ESlateVisibility::Collapsed);
		OnViewAll.Broadcast();
	});
	AddTo(Column, ViewAllButton, HAlign_Fill, VAlign_Top, FMargin(8.f, 11.f));

	SetVisibility(ESlateVisibility::Collapsed);
	// Draws whatever Notifications holds at this moment; an earlier call would have returned early
	// because RowsBox did not exist.
	RebuildRows();
}

// Throws away the old rows and creates one for each entry, in array order and with the popover
// sizes. An empty array leaves an empty box with no placeholder text.
void UVornicNewPortalDesktopNotifPopover::RebuildRows()
{
	if (!RowsBox)
	{
		return;
	}
	RowsBox->ClearChildren();
	// Cleared together with the box, so Rows does not keep pointing at row widgets that are no
	// longer displayed.
	Rows.Reset();
	TWeakObjectPtr<UVornicNewPortalDesktopNotifPopover> WeakThis(this);
	for (const FVornicNewPortalNotification& Entry : Notifications)
	{
		UVornicNewPortalNotificationRow* Row = CreateWidget<UVornicNewPortalNotificationRow>(this, UVornicNewPortalNotificationRow::StaticClass());
		if (!Row)
		{
			continue;
		}
		Row->Entry = Entry;
		Row->Sizes = FVornicNewPortalNotificationRowSizes::Popover();
		// A copy for the click handler, because Entry is a reference into an array that may be
		// replaced before the user clicks.
		const FString Id = Entry.Id;
		Row->OnClicked.AddLambda([WeakThis, Id]()
		{
			// The row's delegate is bound with a plain lambda, which does not track this widget's
			// lifetime. The weak pointer does that instead: once the popover is gone, Get returns
			// null and the click is dropped.
			if (UVornicNewPortalDesktopNotifPopover* Self = WeakThis.Get())
			{
				Self->ClickNotification(Id);
			}
		});
		AddTo(RowsBox, Row, HAlign_Fill, VAlign_Top);
		AddTo(RowsBox, NewHorizontalRule(0.04f), HAlign_Fill, VAlign_Top);
		// Skipped for a row that could not be created, so Rows holds no null entries.
		Rows.Add(Row);
	}
}

// Shared end point of all row clicks. It collapses the popover before telling the listeners, so
// they run with the panel already closed.
void UVornicNewPortalDesktopNotifPopover::ClickNotification(const FString& Id)
{
	SetVisibility(ESlateVisibility::Collapsed);
	OnNotificationClicked.Broadcast(Id);
}

FReply UVornicNewPortalDesktopNotifPopover::NativeOnMouseButtonDown(const FGeometry& InGeometry, const FPointerEvent& InMouseEvent)
{
	(void)InGeometry;
	// The press is taken either way, so nothing behind the open popover sees it.
	if (PanelFrame && VornicNewPortalPress::IsOutside(*PanelFrame, InMouseEvent))
	{
		SetVisibility(ESlateVisibility::Collapsed);
	}
	return FReply::Handled();
}

namespace VornicNewPortalNotifPopoverPreview
{
	// The preview portal's bell popover with its sample notifications.
	void OpenPreviewPopover(UWorld* World)
	{
		(void)World;
		UVornicNewPortalDesktopRoot* Root = UVornicNewPortalDesktopRoot::GetActivePortalRoot();
		// Requires an active portal root that runs on preview data and already has its popover.
		// Otherwise the command quietly does nothing, so it cannot open the popover of a portal
		// showing real data.
		if (!Root || !Root->bPreviewData || !Root->NotifPopover)
		{
			return;
		}
		Root->NotifPopover->SetVisibility(ESlateVisibility::Visible);
	}

	// A namespace-scope object: constructing it registers the console command when the module
	// loads, and destroying it unregisters the command. It must stay alive for the command to
	// exist.
	FAutoConsoleCommandWithWorld GNotifPopoverPreview(TEXT("Vornic.NewPortalUI.Notifications"), TEXT("Open the preview portal's notifications popover."),
		FConsoleCommandWithWorldDelegate::CreateStatic(&OpenPreviewPopover));
}
