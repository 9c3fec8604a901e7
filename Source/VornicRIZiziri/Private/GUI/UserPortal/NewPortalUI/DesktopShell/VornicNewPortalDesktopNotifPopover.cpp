#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifPopover.h"

#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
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
	for (const FVornicNewPortalNotification& Entry : Notifications)
	{
		AddTo(RowsBox, NewText((Entry.bUnread ? TEXT("\u2022 ") : TEXT("")) + Entry.Text + TEXT("  ") + Entry.TimeText, 12.f,
			Entry.bUnread ? FVornicNewPortalStyle::Text() : FVornicNewPortalStyle::Text5()), HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
	}
}
