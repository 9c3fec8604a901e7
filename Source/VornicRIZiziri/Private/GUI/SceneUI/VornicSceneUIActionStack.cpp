/*
 * Builds the scene action buttons in one of two shapes: a horizontal row with a walking toggle for
 * the Inline layout, or a vertical card otherwise. BuildLayout picks the panel and button size
 * first, then adds actions and dividers through helpers that adapt to that panel. Clicks leave
 * through this widget's multicast delegates, and the buttons are kept in ActionButtons under their
 * key. The walking toggle is the one action with state of its own, held in bWalkingActive.
 */
#include "GUI/SceneUI/VornicSceneUIActionStack.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/HorizontalBoxSlot.h"
#include "Components/SizeBox.h"
#include "Components/VerticalBox.h"
#include "Components/VerticalBoxSlot.h"
#include "GUI/SceneUI/VornicSceneUICollabBar.h"
#include "GUI/SceneUI/VornicSceneUIStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Managers/VornicHardwareManager.h"

// Puts the 6 unit gap after the widget, on the right in a row and below in a column. A panel of
// another type is ignored, and the widget is then not added.
void UVornicSceneUIActionStack::AddCell(UPanelWidget* Panel, UWidget* Widget, bool bSpaced)
{
	if (!Panel || !Widget)
	{
		return;
	}
	if (Panel->IsA<UHorizontalBox>())
	{
		AddTo(Panel, Widget, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, bSpaced ? 6.f : 0.f, 0.f));
	}
	else if (Panel->IsA<UVerticalBox>())
	{
		AddTo(Panel, Widget, HAlign_Center, VAlign_Fill, FMargin(0.f, 0.f, 0.f, bSpaced ? 6.f : 0.f));
	}
}

// Event is a pointer to a member, resolved against the live widget when the click arrives. Key
// serves both as map key and as the end of the widget name, so Home becomes SceneUIActionHome; it
// must be unique within the stack. ActionButtonSize has to be set before the call.
void UVornicSceneUIActionStack::AddAction(UPanelWidget* Panel, const TCHAR* Glyph, const FString& Tooltip,
	FSimpleMulticastDelegate UVornicSceneUIActionStack::*Event, const TCHAR* Key, bool bSpaced)
{
	UVornicNewPortalIconButton* Button =
		CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), *(FString(TEXT("SceneUIAction")) + Key));
	if (!Button)
	{
		return;
	}
	Button->Configure(Glyph, EVornicNewPortalIconButtonVariant::Ghost, ActionButtonSize, 19.f, Tooltip);
	TWeakObjectPtr<UVornicSceneUIActionStack> WeakThis(this);
	TWeakObjectPtr<UVornicNewPortalIconButton> WeakButton(Button);
	Button->OnClicked.AddWeakLambda(this, [WeakThis, WeakButton, Event]()
	{
		UVornicSceneUIActionStack* Self = WeakThis.Get();
		// A dimmed action takes no clicks.
		if (Self && WeakButton.IsValid() && WeakButton->GetIsEnabled())
		{
			(Self->*Event).Broadcast();
		}
	});
	ActionButtons.Add(Key, Button);
	AddCell(Panel, Button, bSpaced);
}

// Draws a 1 by 24 line in a row or a 32 by 1 line in a column. The leading margin of 2 adds to the
// 6 left by a spaced cell, which gives 8 on both sides of the line.
void UVornicSceneUIActionStack::AddDivider(UPanelWidget* Panel)
{
	if (!Panel)
	{
		return;
	}
	if (Layout == EVornicSceneUILayout::Inline)
	{
		AddTo(Panel, NewDivider(1.f, 24.f, 0.22f), HAlign_Fill, VAlign_Center, FMargin(2.f, 0.f, 8.f, 0.f));
	}
	else
	{
		AddTo(Panel, NewDivider(32.f, 1.f, 0.08f), HAlign_Center, VAlign_Fill, FMargin(0.f, 2.f, 0.f, 8.f));
	}
}

// Flips the walking state, updates the button and then tells listeners the new value. A disabled
// button changes nothing.
void UVornicSceneUIActionStack::HandleWalkClicked()
{
	if (WalkButton && !WalkButton->GetIsEnabled())
	{
		return;
	}
	bWalkingActive = !bWalkingActive;
	if (WalkButton)
	{
		WalkButton->SetActive(bWalkingActive);
	}
	OnWalkingToggled.Broadcast(bWalkingActive);
}

void UVornicSceneUIActionStack::BuildLayout()
{
	const bool bInline = Layout == EVornicSceneUILayout::Inline;
	UVerticalBox* RootColumn = nullptr;
	UPanelWidget* Panel = nullptr;
	// Only the card layout can set this, so the Inline row keeps Save and its VR action on any
	// device.
	bool bTouch = false;
	if (bInline)
	{
		RootColumn = NewWidget<UVerticalBox>(TEXT("SceneUIActionStack"));
		UHorizontalBox* Row = NewWidget<UHorizontalBox>(TEXT("SceneUIActionRow"));
		if (!RootColumn || !Row)
		{
			return;
		}
		WidgetTree->RootWidget = RootColumn;
		AddTo(RootColumn, Row, HAlign_Fill, VAlign_Fill);
		Panel = Row;
		ActionButtonSize = 40.f;
		WalkButton = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("SceneUIActionWalking"));
		if (WalkButton)
		{
			WalkButton->Configure(TEXT("footprints"), EVornicNewPortalIconButtonVariant::Ghost, 40.f, 20.f, VornicNewPortalLoc(TEXT("Walking"), TEXT("Walking")));
			TWeakObjectPtr<UVornicSceneUIActionStack> WeakThis(this);
			WalkButton->OnClicked.AddWeakLambda(this, [WeakThis]()
			{
				if (UVornicSceneUIActionStack* Self = WeakThis.Get())
				{
					Self->HandleWalkClicked();
				}
			});
			// Shows the state already held in bWalkingActive, so the button agrees with it from
			// the start.
			WalkButton->SetActive(bWalkingActive);
			// This button does not go through AddAction, so it is entered in the map by hand.
			ActionButtons.Add(TEXT("Walking"), WalkButton);
			AddCell(Panel, WalkButton, true);
		}
		AddDivider(Panel);
	}
	else
	{
		UBorder* Card = NewPaddedRoundedBorder(FVornicSceneUIStyle::RailFill(), 18.f, FVornicNewPortalStyle::Border(0.08f), 1.f, FMargin(8.f),
			TEXT("SceneUIActionStack"));
		UVerticalBox* Column = NewWidget<UVerticalBox>(TEXT("SceneUIActionColumn"));
		if (!Card || !Column)
		{
			return;
		}
		Card->AddChild(Column);
		WidgetTree->RootWidget = Card;
		Panel = Column;
		ActionButtonSize = 46.f;
		const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
		// Without a hardware manager the device counts as non-touch and gets the full set of
		// actions.
		bTouch = Hardware && Hardware->GetDeviceCategory() == EDeviceCategory::eTouchScreen;
	}

	AddAction(Panel, TEXT("house"), VornicNewPortalLoc(TEXT("Home"), TEXT("Home")), &UVornicSceneUIActionStack::OnHomeClicked, TEXT("Home"), true);
	AddAction(Panel, TEXT("rotate-ccw"), VornicNewPortalLoc(TEXT("Reload"), TEXT("Reload")), &UVornicSceneUIActionStack::OnReloadClicked, TEXT("Reload"), true);
	AddDivider(Panel);
	// On touch devices this is the last action, so it drops its trailing gap.
	AddAction(Panel, TEXT("combine"), VornicNewPortalLoc(TEXT("ShareBack"), TEXT("Share Back")), &UVornicSceneUIActionStack::OnShareBackClicked,
		TEXT("ShareBack"), !bTouch);
	if (!bTouch)
	{
		AddAction(Panel, TEXT("save"), VornicNewPortalLoc(TEXT("Save"), TEXT("Save")), &UVornicSceneUIActionStack::OnSaveClicked, TEXT("Save"), true);
		AddDivider(Panel);
		// The row offers the way out of VR and the card the way in, each through its own delegate.
		if (bInline)
		{
			AddAction(Panel, TEXT("monitor"), VornicNewPortalLoc(TEXT("Desktop"), TEXT("Desktop")), &UVornicSceneUIActionStack::OnExitVRClicked, TEXT("ExitVR"),
				false);
		}
		else
		{
			AddAction(Panel, TEXT("rectangle-goggles"), VornicNewPortalLoc(TEXT("EnterVR"), TEXT("Enter VR")), &UVornicSceneUIActionStack::OnEnterVRClicked,
				TEXT("EnterVR"), false);
		}
	}

	if (bShowCollab)
	{
		CollabBar = CreateWidget<UVornicSceneUICollabBar>(this, UVornicSceneUICollabBar::StaticClass(), TEXT("SceneUIActionCollab"));
		if (CollabBar)
		{
			CollabBar->bHorizontal = bInline;
			CollabBar->SetMetrics(bInline ? 44.f : 46.f, bInline);
			// The bar is built with its group hidden, so it stays out of sight until the group is
			// made visible.
			CollabBar->SetGroupVisible(false);
			if (bInline)
			{
				CollabBar->Title = VornicNewPortalLoc(TEXT("Session"), TEXT("Session"));
				// In the Inline layout the bar goes below the row, in the outer column; in the
				// card it becomes the last cell of the same column.
				AddTo(RootColumn, CollabBar, HAlign_Fill, VAlign_Fill);
			}
			else
			{
				AddCell(Panel, CollabBar, false);
			}
		}
	}
}
