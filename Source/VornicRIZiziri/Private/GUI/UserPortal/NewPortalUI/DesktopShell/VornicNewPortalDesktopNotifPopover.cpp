#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifPopover.h"

#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifModal.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

FString UVornicNewPortalDesktopNotifPopover::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("Notifications"), TEXT("Notifications"));
}

void UVornicNewPortalDesktopNotifPopover::BuildContent()
{
	RowsBox = NewWidget<UVerticalBox>(TEXT("NotifPopoverRows"));
	AddTo(ContentBox, RowsBox);
	Bind(AddButton(TEXT("NotifPopoverMarkAllRead"), VornicNewPortalLoc(TEXT("MarkAllRead"), TEXT("Mark all read")), false), OnMarkAllRead);
	Bind(AddButton(TEXT("NotifPopoverViewAll"), VornicNewPortalLoc(TEXT("ViewAll"), TEXT("View all")), false), OnViewAll);
	RebuildRows();
}

void UVornicNewPortalDesktopNotifPopover::Bind(UButton* Button, FVornicDialogEvent& Event)
{
	TWeakObjectPtr<UVornicNewPortalDesktopNotifPopover> WeakThis(this);
	FVornicDialogEvent* Target = &Event;
	UVornicNewPortalClickProxy::Bind(this, Button, [WeakThis, Target]()
	{
		if (WeakThis.IsValid())
		{
			Target->Broadcast();
		}
	});
}

void UVornicNewPortalDesktopNotifPopover::RebuildRows()
{
	if (!RowsBox)
	{
		return;
	}
	RowsBox->ClearChildren();
	TWeakObjectPtr<UVornicNewPortalDesktopNotifPopover> WeakThis(this);
	for (const FVornicNewPortalNotification& Entry : Notifications)
	{
		UButton* Row = NewWidget<UButton>();
		StyleButton(Row, FLinearColor::Transparent, 10.f);
		UHorizontalBox* Line = NewWidget<UHorizontalBox>();
		AddTo(Line, NewIcon(UVornicNewPortalDesktopNotifModal::NotificationIcon(Entry.Kind), 16.f,
						Entry.bUnread ? FVornicNewPortalStyle::Accent() : FVornicNewPortalStyle::Text5()),
			HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
		AddTo(Line, NewText((Entry.bUnread ? TEXT("\u2022 ") : TEXT("")) + Entry.Text + TEXT("  ") + Entry.TimeText, 12.f,
			Entry.bUnread ? FVornicNewPortalStyle::Text() : FVornicNewPortalStyle::Text5()), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		Row->AddChild(Line);
		const FString Id = Entry.Id;
		UVornicNewPortalClickProxy::Bind(this, Row, [WeakThis, Id]() { if (WeakThis.IsValid()) { WeakThis->ClickNotification(Id); } });
		AddTo(RowsBox, Row, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
	}
}
