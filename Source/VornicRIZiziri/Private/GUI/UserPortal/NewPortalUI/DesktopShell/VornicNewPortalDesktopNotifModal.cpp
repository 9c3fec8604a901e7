#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifModal.h"

#include "Components/Button.h"
#include "Components/HorizontalBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

FString UVornicNewPortalDesktopNotifModal::DialogTitle() const
{
	return VornicNewPortalLoc(TEXT("AllNotifications"), TEXT("All notifications"));
}

void UVornicNewPortalDesktopNotifModal::BuildContent()
{
	Bind(AddButton(TEXT("NotifModalMarkAllRead"), VornicNewPortalLoc(TEXT("MarkAllRead"), TEXT("Mark all read")), false), OnMarkAllRead);
	ChipsBox = NewWidget<UHorizontalBox>(TEXT("NotifModalChips"));
	AddTo(ContentBox, ChipsBox, HAlign_Fill, VAlign_Fill, FMargin(0.f, 6.f));
	RowsBox = NewWidget<UVerticalBox>(TEXT("NotifModalRows"));
	AddTo(ContentBox, RowsBox);
	RebuildFilterChips();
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

void UVornicNewPortalDesktopNotifModal::SetFilter(uint8 Filter)
{
	ActiveFilter = Filter;
	RebuildFilterChips();
	RebuildRows();
}

void UVornicNewPortalDesktopNotifModal::RebuildFilterChips()
{
	if (!ChipsBox)
	{
		return;
	}
	ChipsBox->ClearChildren();
	const TPair<const TCHAR*, const TCHAR*> Chips[] = {{TEXT("AllNP"), TEXT("All")}, {TEXT("UnreadNP"), TEXT("Unread")}, {TEXT("SharedNP"), TEXT("Shared")},
		{TEXT("Collaboration"), TEXT("Collaboration")}};
	TWeakObjectPtr<UVornicNewPortalDesktopNotifModal> WeakThis(this);
	for (uint8 Code = 0; Code < 4; ++Code)
	{
		UButton* Chip = NewWidget<UButton>();
		Chip->AddChild(NewText(VornicNewPortalLoc(Chips[Code].Key, Chips[Code].Value), 11.f,
			Code == ActiveFilter ? FVornicNewPortalStyle::OnAccent() : FVornicNewPortalStyle::Text3(), TEXT("Bold")));
		StyleButton(Chip, Code == ActiveFilter ? FVornicNewPortalStyle::Accent() : FVornicNewPortalStyle::Surface3(), 12.f);
		UVornicNewPortalClickProxy::Bind(this, Chip, [WeakThis, Code]() { if (WeakThis.IsValid()) { WeakThis->SetFilter(Code); } });
		AddTo(ChipsBox, Chip, HAlign_Left, VAlign_Center, FMargin(0.f, 0.f, 6.f, 0.f));
	}
}

void UVornicNewPortalDesktopNotifModal::RebuildRows()
{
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
		ShownIds.Add(Entry.Id);
		UButton* Row = NewWidget<UButton>();
		StyleButton(Row, FLinearColor::Transparent, 10.f);
		UHorizontalBox* Line = NewWidget<UHorizontalBox>();
		AddTo(Line, NewIcon(NotificationIcon(Entry.Kind), 16.f, Entry.bUnread ? FVornicNewPortalStyle::Accent() : FVornicNewPortalStyle::Text5()), HAlign_Left,
			VAlign_Center, FMargin(0.f, 0.f, 10.f, 0.f));
		AddTo(Line, NewText((Entry.bUnread ? TEXT("\u2022 ") : TEXT("")) + Entry.Text + TEXT("  ") + Entry.TimeText, 12.f,
			Entry.bUnread ? FVornicNewPortalStyle::Text() : FVornicNewPortalStyle::Text5()), HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
		Row->AddChild(Line);
		const FString Id = Entry.Id;
		UVornicNewPortalClickProxy::Bind(this, Row, [WeakThis, Id]() { if (WeakThis.IsValid()) { WeakThis->ClickNotification(Id); } });
		AddTo(RowsBox, Row, HAlign_Fill, VAlign_Top, FMargin(0.f, 0.f, 0.f, 8.f));
	}
}
