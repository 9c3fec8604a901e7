/*
 * Lays out the frame shared by scene panels, a header with title, help and close buttons above a
 * column, and offers helpers for the rows, toggles and fields inside it. BuildLayout makes the
 * frame and then hands the column to BuildPanelContent for the body. The panel does not close
 * itself: its buttons raise OnHelpRequested and OnCloseRequested, and the owner acts on them.
 * bVRLayout is read during the build, so it has to be set beforehand; it drops the card and makes
 * the whole header clickable.
 */
#include "GUI/SceneUI/VornicSceneUIPanelBase.h"

#include "Components/Border.h"
#include "Components/Button.h"
#include "Components/EditableTextBox.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/ScrollBox.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/VerticalBoxSlot.h"
#include "GUI/SceneUI/VornicSceneUIStyle.h"
#include "GUI/Tour/VornicTourAnchors.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalClickProxy.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalToggle.h"

void UVornicSceneUIPanelBase::BuildLayout()
{
	UVerticalBox* Column = NewWidget<UVerticalBox>(TEXT("PanelColumn"));
	if (!Column)
	{
		return;
	}
	if (!bVRLayout)
	{
		UBorder* Card = NewRoundedBorder(FVornicSceneUIStyle::PanelFill(), 18.f, FVornicNewPortalStyle::Border(0.08f), 1.f, TEXT("PanelCard"));
		BodyClamp = NewWidget<USizeBox>(TEXT("PanelBodyClamp"));
		if (!Card || !BodyClamp)
		{
			return;
		}
		// Clicks on the card are the panel's own, never the 3D view's or a scrim's beneath.
		Card->SetVisibility(ESlateVisibility::Visible);
		// Bound by name, so renaming HandleCardPressed or dropping its UFUNCTION breaks the
		// binding without a compile error.
		Card->OnMouseButtonDownEvent.BindUFunction(this, TEXT("HandleCardPressed"));
		// Limits the height of header and body together, because the whole column sits inside the
		// clamp. Shorter panels keep their natural height.
		BodyClamp->SetMaxDesiredHeight(560.f);
		Card->AddChild(BodyClamp);
		BodyClamp->AddChild(Column);
		WidgetTree->RootWidget = Card;
	}
	else
	{
		WidgetTree->RootWidget = Column;
	}

	UVerticalBox* HeaderColumn = NewWidget<UVerticalBox>(TEXT("PanelHeaderColumn"));
	UHorizontalBox* HeaderRow = NewWidget<UHorizontalBox>(TEXT("PanelHeaderRow"));
	if (!HeaderColumn || !HeaderRow)
	{
		return;
	}
	TitleText = NewText(PanelTitle().ToUpper(), bVRLayout ? 13.f : 15.f, FVornicNewPortalStyle::Text(), TEXT("Bold"), TEXT("PanelTitle"));
	AddTo(HeaderRow, TitleText, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	HelpButton = NewHeaderButton(TEXT("PanelHelpButton"), TEXT("circle-help"), VornicNewPortalLoc(TEXT("PanelTourHelp"), TEXT("How this panel works")),
		OnHelpRequested);
	AddTo(HeaderRow, HelpButton, HAlign_Fill, VAlign_Center);
	FVornicTourAnchors::Register(VornicTourAnchor::PanelHelp, HelpButton);
	// Both layouts raise the same OnCloseRequested; only glyph and tooltip differ, so the owner
	// decides whether that means closing or collapsing.
	CloseButton = bVRLayout ? NewHeaderButton(TEXT("PanelCloseButton"), TEXT("chevron-up"), VornicNewPortalLoc(TEXT("Collapse"), TEXT("Collapse")),
								  OnCloseRequested)
							: NewHeaderButton(TEXT("PanelCloseButton"), TEXT("x"), VornicNewPortalLoc(TEXT("Close"), TEXT("Close")), OnCloseRequested);
	AddTo(HeaderRow, CloseButton, HAlign_Fill, VAlign_Center);

	// Header stays the plain row unless the overlay and its button are both created, so a failure
	// there still leaves a usable header.
	UWidget* Header = HeaderRow;
	if (bVRLayout)
	{
		// Tapping anywhere on the header collapses the panel; its own buttons stay clickable.
		UOverlay* HeaderOverlay = NewWidget<UOverlay>(TEXT("PanelHeaderOverlay"));
		HeaderButton = NewWidget<UButton>(TEXT("PanelHeaderButton"));
		if (HeaderOverlay && HeaderButton)
		{
			StyleButton(HeaderButton, FLinearColor::Transparent, 0.f);
			SetPortalTooltip(HeaderButton, VornicNewPortalLoc(TEXT("Close"), TEXT("Close")));
			TWeakObjectPtr<UVornicSceneUIPanelBase> WeakThis(this);
			UVornicNewPortalClickProxy::Bind(this, HeaderButton, [WeakThis]()
			{
				if (UVornicSceneUIPanelBase* Self = WeakThis.Get())
				{
					Self->OnCloseRequested.Broadcast();
				}
			});
			// The order matters: the button goes in first and lies beneath, and the row with its
			// own buttons is drawn over it.
			AddTo(HeaderOverlay, HeaderButton, HAlign_Fill, VAlign_Fill);
			AddTo(HeaderOverlay, HeaderRow, HAlign_Fill, VAlign_Fill);
			// The row itself ignores the pointer while its children still take it, so presses on
			// empty header space fall through to HeaderButton, and the help and close buttons keep
			// working.
			HeaderRow->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
			if (TitleText)
			{
				// The title is a child of the row and would otherwise still catch the press, so it
				// has to be made transparent to it separately.
				TitleText->SetVisibility(ESlateVisibility::HitTestInvisible);
			}
			Header = HeaderOverlay;
		}
	}
	AddTo(HeaderColumn, Header, HAlign_Fill, VAlign_Fill, bVRLayout ? FMargin(18.f, 8.f, 10.f, 8.f) : FMargin(18.f, 14.f, 12.f, 12.f));
	if (USizeBox* Rule = NewHorizontalRule(0.08f))
	{
		HeaderColumn->AddChild(Rule);
	}
	Column->AddChild(HeaderColumn);
	// Called last, so that rows added to Column land below the header.
	BuildPanelContent(Column);
}

// Creates a header button whose click broadcasts Raises. Only the address of Raises is kept, so
// pass a delegate that is a member of this panel; returns null if the button can't be created.
UVornicNewPortalIconButton* UVornicSceneUIPanelBase::NewHeaderButton(const TCHAR* Name, const FName& Glyph, const FString& Tooltip,
	FSimpleMulticastDelegate& Raises)
{
	UVornicNewPortalIconButton* Button = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), Name);
	if (!Button)
	{
		return nullptr;
	}
	Button->Configure(Glyph, EVornicNewPortalIconButtonVariant::Ghost, 30.f, bVRLayout ? 18.f : 16.f, Tooltip);
	TWeakObjectPtr<UVornicSceneUIPanelBase> WeakThis(this);
	FSimpleMulticastDelegate* Event = &Raises;
	Button->OnClicked.AddWeakLambda(this, [WeakThis, Event]()
	{
		// The delegate lives inside the panel, so its address may be used only while the panel is
		// alive.
		if (WeakThis.IsValid())
		{
			Event->Broadcast();
		}
	});
	return Button;
}

// Replies that the press was handled, which stops it from travelling on to the widgets below.
FEventReply UVornicSceneUIPanelBase::HandleCardPressed(FGeometry Geometry, const FPointerEvent& MouseEvent)
{
	(void)Geometry;
	(void)MouseEvent;
	return FEventReply(true);
}

// Puts Gap above each row except the first in the box, so no space is left over at either end:
// three rows with a Gap of 10 get 0, 10 and 10. Returns the slot for further settings, or null if
// Box or Row is null.
UVerticalBoxSlot* UVornicSceneUIPanelBase::AddRow(UVerticalBox* Box, UWidget* Row, float Gap)
{
	if (!Box || !Row)
	{
		return nullptr;
	}
	// Counted before the row is added; afterwards the count would never be zero.
	const bool bFirst = Box->GetChildrenCount() == 0;
	UVerticalBoxSlot* Slot = Box->AddChildToVerticalBox(Row);
	if (Slot)
	{
		Slot->SetPadding(FMargin(0.f, bFirst ? 0.f : Gap, 0.f, 0.f));
	}
	return Slot;
}

// Adds a scrolling area to Column and returns the padded box inside it, which is where rows
// belong. Returns null if Column is null or a widget can't be created, so check before use.
UVerticalBox* UVornicSceneUIPanelBase::NewPanelScrollBody(UVerticalBox* Column)
{
	UScrollBox* Scroll = NewWidget<UScrollBox>(nullptr);
	UVerticalBox* Body = NewWidget<UVerticalBox>(nullptr);
	if (!Column || !Scroll || !Body)
	{
		return nullptr;
	}
	AddTo(Scroll, Body, HAlign_Fill, VAlign_Fill, FMargin(18.f, 16.f, 18.f, 20.f));
	AddTo(Column, Scroll, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
	return Body;
}

// Builds a labelled toggle that broadcasts Id and its new state through Event. Event is kept by
// address and has to be a member of this panel, as in NewHeaderButton. If the toggle can't be
// created, the row comes back empty and OutToggle is left untouched, so callers should start it at
// null.
UHorizontalBox* UVornicSceneUIPanelBase::NewToggleRow(const FString& Label, const FName& Id, bool bInitial,
	TMulticastDelegate<void(FName, bool)>& Event, UVornicNewPortalToggle** OutToggle)
{
	UHorizontalBox* Row = NewWidget<UHorizontalBox>(nullptr);
	UTextBlock* Text = NewText(Label, 14.f, FVornicNewPortalStyle::Text1(), TEXT("Bold"));
	UVornicNewPortalToggle* Toggle = CreateWidget<UVornicNewPortalToggle>(this);
	if (!Row || !Toggle)
	{
		return Row;
	}
	AddTo(Row, Text, HAlign_Fill, VAlign_Center, FMargin(0.f), 1.f);
	AddTo(Row, Toggle, HAlign_Right, VAlign_Center);
	// Set before the handler below is bound, so the starting state is not reported through Event
	// as a change.
	Toggle->SetChecked(bInitial, false);
	TMulticastDelegate<void(FName, bool)>* Target = &Event;
	TWeakObjectPtr<UVornicSceneUIPanelBase> WeakThis(this);
	Toggle->OnChanged.AddWeakLambda(this, [WeakThis, Target, Id](bool bOn)
	{
		if (WeakThis.IsValid())
		{
			Target->Broadcast(Id, bOn);
		}
	});
	if (OutToggle)
	{
		*OutToggle = Toggle;
	}
	return Row;
}

UTextBlock* UVornicSceneUIPanelBase::NewSubHeader(const FString& Text)
{
	return NewText(Text.ToUpper(), 12.f, FVornicNewPortalStyle::Text1(), TEXT("Bold"));
}

UEditableTextBox* UVornicSceneUIPanelBase::NewPanelField(const FString& Hint)
{
	UEditableTextBox* Field = NewWidget<UEditableTextBox>(nullptr);
	if (!Field)
	{
		return nullptr;
	}
	using FStyle = FVornicNewPortalStyle;
	FEditableTextBoxStyle Look = FStyle::FieldStyle(13.f, FStyle::Text1(), FStyle::Text1());
	Look.BackgroundImageNormal = FStyle::RoundedBox(FStyle::Surface2(), 12.f, FStyle::Border(0.08f), 1.f);
	// A read-only field looks like a normal one; hover and focus differ from it only in the
	// outline.
	Look.BackgroundImageReadOnly = Look.BackgroundImageNormal;
	Look.BackgroundImageHovered = FStyle::RoundedBox(FStyle::Surface2(), 12.f, FStyle::Border(0.14f), 1.f);
	Look.BackgroundImageFocused = FStyle::RoundedBox(FStyle::Surface2(), 12.f, FStyle::AccentA(0.4f), 1.f);
	// Slate multiplies the background brushes by this colour, so white leaves their own colours
	// unchanged.
	Look.BackgroundColor = FSlateColor(FLinearColor::White);
	Look.Padding = FMargin(14.f, 11.f);
	Field->SetWidgetStyle(Look);
	Field->SetHintText(FText::FromString(Hint));
	return Field;
}
