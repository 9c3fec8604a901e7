#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifPopover.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalFlow.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalPress.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifModal.h"
#include "Input/Events.h"
#include "Input/Reply.h"

void UVornicNewPortalDesktopNotifPopover::BuildLayout()
{
	using FStyle = FVornicNewPortalStyle;
	UOverlay* Root = NewWidget<UOverlay>(TEXT("NotifPopoverRoot"));
	USizeBox* Width = NewWidget<USizeBox>(TEXT("NotifPopoverPanel"));
	PanelFrame = NewRoundedBorder(FStyle::Chrome(), 16.f, FStyle::Border(0.1f), 1.f, FMargin(0.f), TEXT("NotifPopoverFrame"));
	UVerticalBox* Column = NewWidget<UVerticalBox>();
	UHorizontalBox* Header = NewWidget<UHorizontalBox>();
	UScrollBox* Scroll = NewScrollBox(Orient_Vertical);
	USizeBox* ScrollHeight = NewWidget<USizeBox>();
	RowsBox = NewWidget<UVerticalBox>(TEXT("NotifPopoverRows"));
	MarkAllReadButton = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("NotifPopoverMarkAllRead"));
	ViewAllButton = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), TEXT("NotifPopoverViewAll"));
	if (!Root || !Width || !PanelFrame || !Column || !Header || !Scroll || !ScrollHeight || !RowsBox || !MarkAllReadButton || !ViewAllButton)
	{
		return;
	}
	WidgetTree->RootWidget = Root;
	Width->SetWidthOverride(320.f);
	Width->SetContent(PanelFrame);
	// Near the trailing corner under the bell; the sides swap for right-to-left cultures.
	AddTo(Root, Width, FVornicNewPortalFlow::IsRightToLeft() ? HAlign_Left : HAlign_Right, VAlign_Top, FVornicNewPortalFlow::Margin(0.f, 56.f, 216.f, 0.f));
	PanelFrame->SetContent(Column);

	AddTo(Header, NewHeading(VornicNewPortalLoc(TEXT("Notifications"), TEXT("Notifications")), 13.f, FStyle::Text()), HAlign_Fill, VAlign_Center, FMargin(0.f),
		1.f);
	MarkAllReadButton->Configure(VornicNewPortalLoc(TEXT("MarkAllRead"), TEXT("Mark all read")), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 10,
		FMargin(6.f, 4.f), 0.f, HAlign_Center, NAME_None);
	MarkAllReadButton->SetLabelColor(FStyle::Accent());
	MarkAllReadButton->OnClicked.AddWeakLambda(this, [this]() { OnMarkAllRead.Broadcast(); });
	AddTo(Header, MarkAllReadButton, HAlign_Right, VAlign_Center);
	AddTo(Column, Header, HAlign_Fill, VAlign_Top, FMargin(16.f, 12.f, 10.f, 12.f));
	AddTo(Column, NewHorizontalRule(0.06f), HAlign_Fill, VAlign_Top);
	ScrollHeight->SetMaxDesiredHeight(340.f);
	Scroll->AddChild(RowsBox);
	ScrollHeight->SetContent(Scroll);
	AddTo(Column, ScrollHeight, HAlign_Fill, VAlign_Top);
	AddTo(Column, NewHorizontalRule(0.06f), HAlign_Fill, VAlign_Top);
	ViewAllButton->Configure(VornicNewPortalLoc(TEXT("ViewAllNotifications"), TEXT("View all notifications")), EVornicNewPortalTextButtonVariant::Ghost,
		NAME_None, 0.f, 11, FMargin(12.f, 6.f), 0.f, HAlign_Center, NAME_None);
	ViewAllButton->OnClicked.AddWeakLambda(this, [this]()
	{
		SetVisibility(ESlateVisibility::Collapsed);
		OnViewAll.Broadcast();
	});
	AddTo(Column, ViewAllButton, HAlign_Fill, VAlign_Top, FMargin(8.f, 11.f));

	SetVisibility(ESlateVisibility::Collapsed);
	RebuildRows();
}

void UVornicNewPortalDesktopNotifPopover::RebuildRows()
{
	using FStyle = FVornicNewPortalStyle;
	if (!RowsBox)
	{
		return;
	}
	RowsBox->ClearChildren();
	RowButtons.Reset();
	TWeakObjectPtr<UVornicNewPortalDesktopNotifPopover> WeakThis(this);
	for (const FVornicNewPortalNotification& Entry : Notifications)
	{
		// The row's content lies over a full-size ghost button that takes the press.
		UOverlay* Row = NewWidget<UOverlay>();
		UVornicNewPortalTextButton* Hit = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass());
		UBorder* Content = NewWidget<UBorder>();
		UHorizontalBox* Line = NewWidget<UHorizontalBox>();
		USizeBox* Tile = NewWidget<USizeBox>();
		UBorder* TileFill = NewRoundedBorder(FStyle::AccentA(0.12f), 10.f, FLinearColor::Transparent, 0.f, FMargin(0.f));
		UVerticalBox* Texts = NewWidget<UVerticalBox>();
		if (!Row || !Hit || !Content || !Line || !Tile || !TileFill || !Texts)
		{
			continue;
		}
		Hit->Configure(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 1, FMargin(0.f), 0.f, HAlign_Fill, NAME_None);
		const FString Id = Entry.Id;
		Hit->OnClicked.AddLambda([WeakThis, Id]()
		{
			if (UVornicNewPortalDesktopNotifPopover* Self = WeakThis.Get())
			{
				Self->ClickNotification(Id);
			}
		});
		AddTo(Row, Hit, HAlign_Fill, VAlign_Fill);
		RowButtons.Add(Hit);

		Tile->SetWidthOverride(34.f);
		Tile->SetHeightOverride(34.f);
		TileFill->SetHorizontalAlignment(HAlign_Center);
		TileFill->SetVerticalAlignment(VAlign_Center);
		TileFill->SetContent(NewIcon(UVornicNewPortalDesktopNotifModal::NotificationIcon(Entry.Kind), 16.f, FStyle::Accent()));
		Tile->SetContent(TileFill);
		AddTo(Line, Tile, HAlign_Left, VAlign_Top, FMargin(0.f, 0.f, 12.f, 0.f));
		if (UTextBlock* Body = NewText(Entry.Text, 11.f, FStyle::Text2(), TEXT("Regular")))
		{
			Body->SetAutoWrapText(true);
			AddTo(Texts, Body, HAlign_Fill, VAlign_Top);
		}
		AddTo(Texts, NewMonoText(Entry.TimeText, 9.f, FStyle::Text7()), HAlign_Left, VAlign_Top, FMargin(0.f, 3.f, 0.f, 0.f));
		AddTo(Line, Texts, HAlign_Fill, VAlign_Top, FMargin(0.f), 1.f);
		if (Entry.bUnread)
		{
			if (USizeBox* Dot = NewWidget<USizeBox>())
			{
				Dot->SetWidthOverride(8.f);
				Dot->SetHeightOverride(8.f);
				Dot->SetContent(NewRoundedBorder(FStyle::Accent(), 4.f, FLinearColor::Transparent, 0.f, FMargin(0.f)));
				AddTo(Line, Dot, HAlign_Right, VAlign_Top, FMargin(8.f, 4.f, 0.f, 0.f));
			}
		}
		Content->SetBrush(FStyle::Empty());
		Content->SetPadding(FMargin(16.f, 13.f));
		Content->SetContent(Line);
		Content->SetVisibility(ESlateVisibility::HitTestInvisible);
		AddTo(Row, Content, HAlign_Fill, VAlign_Fill);
		AddTo(RowsBox, Row, HAlign_Fill, VAlign_Top);
		AddTo(RowsBox, NewHorizontalRule(0.04f), HAlign_Fill, VAlign_Top);
	}
}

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
