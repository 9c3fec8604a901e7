#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifModal.h"

#include "Components/Button.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

FString UVornicNewPortalDesktopNotifModal::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("AllNotifications"), TEXT("All notifications"));
}

void UVornicNewPortalDesktopNotifModal::BuildContent()
{
	RowsBox = NewWidget<UVerticalBox>(TEXT("NotifModalRows"));
	AddTo(ContentBox, RowsBox);
	Bind(AddButton(TEXT("NotifModalMarkAllRead"), VornicNewPortalLoc(TEXT("MarkAllRead"), TEXT("Mark all read")), false), OnMarkAllRead);
	RebuildRows();
}

void UVornicNewPortalDesktopNotifModal::Bind(UButton* Button, FVornicDialogEvent& Event)
{
	TWeakObjectPtr<UVornicNewPortalDesktopNotifModal> WeakThis(this);
	FVornicDialogEvent* Target = &Event;
	UVornicNewPortalClickProxy::Bind(this, Button, [WeakThis, Target]()
	{
		if (WeakThis.IsValid())
		{
			Target->Broadcast();
		}
	});
}

void UVornicNewPortalDesktopNotifModal::RebuildRows()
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
