/*
 * Builds one clickable notification row from Entry and Sizes, both of which are read while the
 * layout is built. A ghost button fills the bottom layer of an overlay, and the icon, text, time
 * and unread dot are drawn above it without taking input. A click anywhere on the row therefore
 * reaches the button, which passes it on through the row's own OnClicked.
 */
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalNotificationRow.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopNotifModal.h"

void UVornicNewPortalNotificationRow::BuildLayout()
{
	using FStyle = FVornicNewPortalStyle;
	UOverlay* Row = NewWidget<UOverlay>();
	Hit = CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), *(GetName() + TEXT("Hit")));
	UBorder* Content = NewWidget<UBorder>();
	UHorizontalBox* Line = NewWidget<UHorizontalBox>();
	USizeBox* Tile = NewWidget<USizeBox>();
	UBorder* TileFill = NewRoundedBorder(FStyle::AccentA(0.12f), Sizes.TileRadius, FLinearColor::Transparent, 0.f);
	UVerticalBox* Texts = NewWidget<UVerticalBox>();
	// Returns before the root is set, so a failed creation leaves no half-built row on screen.
	if (!Row || !Hit || !Content || !Line || !Tile || !TileFill || !Texts)
	{
		return;
	}
	WidgetTree->RootWidget = Row;
	Hit->Configure(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 1, FMargin(0.f), 0.f, HAlign_Fill, NAME_None);
	// Capturing this is sound because AddWeakLambda skips the call once the row object is gone.
	Hit->OnClicked.AddWeakLambda(this, [this]() { OnClicked.Broadcast(); });
	AddTo(Row, Hit, HAlign_Fill, VAlign_Fill);

	Tile->SetWidthOverride(Sizes.Tile);
	Tile->SetHeightOverride(Sizes.Tile);
	TileFill->SetHorizontalAlignment(HAlign_Center);
	TileFill->SetVerticalAlignment(VAlign_Center);
	TileFill->SetContent(NewIcon(UVornicNewPortalDesktopNotifModal::NotificationIcon(Entry.Kind), Sizes.Icon, FStyle::Accent()));
	Tile->SetContent(TileFill);
	AddTo(Line, Tile, HAlign_Left, VAlign_Top, FMargin(0.f, 0.f, Sizes.GapAfterTile, 0.f));
	if (UTextBlock* Body = NewText(Entry.Text, Sizes.Text, FStyle::Text2(), TEXT("Regular")))
	{
		Body->SetAutoWrapText(true);
		AddTo(Texts, Body, HAlign_Fill, VAlign_Top);
	}
	AddTo(Texts, NewMonoText(Entry.TimeText, Sizes.Time, FStyle::Text7()), HAlign_Left, VAlign_Top, FMargin(0.f, 3.f, 0.f, 0.f));
	// The weight of 1 gives the text all spare width, which makes the body wrap and pushes the dot
	// to the right edge.
	AddTo(Line, Texts, HAlign_Fill, VAlign_Top, FMargin(0.f), 1.f);
	if (Entry.bUnread)
	{
		if (USizeBox* Dot = NewWidget<USizeBox>())
		{
			Dot->SetWidthOverride(8.f);
			Dot->SetHeightOverride(8.f);
			// A radius of 4 on an 8 by 8 box gives a full circle.
			Dot->SetContent(NewRoundedBorder(FStyle::Accent(), 4.f, FLinearColor::Transparent, 0.f));
			AddTo(Line, Dot, HAlign_Right, VAlign_Top, FMargin(8.f, 4.f, 0.f, 0.f));
		}
	}
	Content->SetBrush(FStyle::Empty());
	Content->SetPadding(Sizes.Padding);
	Content->SetContent(Line);
	// This layer covers the button. If it took part in hit testing, it would swallow the clicks
	// meant for Hit.
	Content->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(Row, Content, HAlign_Fill, VAlign_Fill);
}
