/*
 * Lays out the VR menu as one card with a header, a notice line, a tool rail and, below them,
 * either a tool panel or the default section with modes and actions. CurrentTool decides which of
 * the two is wanted: rail clicks go to ShowPanel, which swaps the sections, starts the tween and
 * tells listeners. Closing a panel with animation takes two stages, as ShowPanel rolls it up and
 * starts PanelCollapseTimer, and NativeTick brings the default section back when the timer runs
 * out. Showing or folding the whole card is separate and goes through SetUIVisible.
 */
#include "GUI/SceneUI/VornicSceneUIVRRoot.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/Image.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "Components/WidgetSwitcher.h"
#include "GUI/SceneUI/VornicSceneUIActionStack.h"
#include "GUI/SceneUI/VornicSceneUIModeDock.h"
#include "GUI/SceneUI/VornicSceneUIPanelBase.h"
#include "GUI/SceneUI/VornicSceneUIToolRail.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

// The upward offset equals the height given to PanelHost in BuildLayout, so a rolled-up panel lies
// just outside the clipped frame. Change both together, or a strip of the panel stays visible or
// the roll overshoots.
const FVector2D UVornicSceneUIVRRoot::VRPanelRolledUp(0.0, -470.0);
// The default section starts 14 units below its place and rises into it when it returns with
// animation.
const FVector2D UVornicSceneUIVRRoot::VRSectionBelow(0.0, 14.0);

namespace VornicSceneUIVRRootLook
{
	// Shared by BuildLayout and SetDragActive, so a drag highlight keeps the same translucent
	// fill.
	FLinearColor CardFill()
	{
		FLinearColor Fill = FVornicNewPortalStyle::Surface();
		Fill.A = 0.86f;
		return Fill;
	}
}

UTextBlock* UVornicSceneUIVRRoot::NewSectionLabel(const FString& Text)
{
	// Upper-casing happens here, after the lookup, so the localised strings can keep their normal
	// case.
	return NewText(Text.ToUpper(), 10.f, FVornicNewPortalStyle::Text5(), TEXT("Bold"));
}

void UVornicSceneUIVRRoot::BuildLayout()
{
	SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	UOverlay* Layers = NewWidget<UOverlay>(TEXT("SceneUIVRRoot"));
	USizeBox* Width = NewWidget<USizeBox>(nullptr);
	Card = NewRoundedBorder(VornicSceneUIVRRootLook::CardFill(), 22.f, FVornicNewPortalStyle::Border(0.12f), 1.f, TEXT("SceneUIVRCard"));
	UVerticalBox* Body = NewWidget<UVerticalBox>(nullptr);
	if (!Layers || !Width || !Card || !Body)
	{
		// The four widgets that carry everything else are needed together. Leaving before
		// RootWidget is set avoids a half-built tree.
		return;
	}
	WidgetTree->RootWidget = Layers;
	Width->SetWidthOverride(360.f);
	AddTo(Layers, Width, HAlign_Center, VAlign_Bottom);
	Width->AddChild(Card);
	Card->AddChild(Body);
	TWeakObjectPtr<UVornicSceneUIVRRoot> WeakThis(this);

	// Header: the edition's logo, a filler and the close button.
	if (UHorizontalBox* Header = NewWidget<UHorizontalBox>(nullptr))
	{
		if (UImage* Logo = NewBrandedLogo(24.f, TEXT("SceneUIVRLogo")))
		{
			AddTo(Header, Logo, HAlign_Fill, VAlign_Center);
		}
		if (UBorder* Filler = NewRoundedBorder(FLinearColor::Transparent, 8.f, FLinearColor::Transparent, 0.f))
		{
			Filler->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
			AddTo(Header, Filler, HAlign_Fill, VAlign_Fill, FMargin(6.f, 0.f, 6.f, 0.f), 1.f);
		}
		UVornicNewPortalIconButton* Close = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), TEXT("SceneUIVRClose"));
		if (Close)
		{
			Close->Configure(TEXT("x"), EVornicNewPortalIconButtonVariant::Ghost, 34.f, 18.f, VornicNewPortalLoc(TEXT("HideUI"), TEXT("Hide UI")));
			Close->OnClicked.AddWeakLambda(this, [WeakThis]()
			{
				if (UVornicSceneUIVRRoot* Self = WeakThis.Get())
				{
					// Goes through SetUIVisible rather than hiding the card directly, so
					// bUIVisible stays correct and listeners are told.
					Self->SetUIVisible(false, true);
				}
			});
			AddTo(Header, Close, HAlign_Fill, VAlign_Center);
		}
		AddTo(Body, Header, HAlign_Fill, VAlign_Fill, FMargin(16.f, 16.f, 10.f, 0.f));
	}

	NoticeLine = NewText(FString(), 11.f, FVornicNewPortalStyle::Text2(), TEXT("Regular"), TEXT("SceneUIVRNotice"));
	if (NoticeLine)
	{
		NoticeLine->SetAutoWrapText(true);
		// The notice starts collapsed and takes no space until SetConnectionNotice receives text.
		NoticeLine->SetVisibility(ESlateVisibility::Collapsed);
		AddTo(Body, NoticeLine, HAlign_Fill, VAlign_Fill, FMargin(16.f, 9.f, 16.f, 0.f));
	}
	AddTo(Body, NewSectionLabel(VornicNewPortalLoc(TEXT("Tools"), TEXT("Tools"))), HAlign_Fill, VAlign_Fill, FMargin(16.f, 9.f, 16.f, 0.f));

	ToolRail = CreateWidget<UVornicSceneUIToolRail>(this, UVornicSceneUIToolRail::StaticClass(), TEXT("SceneUIVRToolRail"));
	if (ToolRail)
	{
		ToolRail->bHorizontal = true;
		ToolRail->OnToolClicked.AddWeakLambda(this, [WeakThis](EVornicSceneUITool Tool)
		{
			if (UVornicSceneUIVRRoot* Self = WeakThis.Get())
			{
				// The rail only reports the click. ShowPanel sets the rail's active tool in turn,
				// so the highlight also follows panel changes that did not start on the rail.
				Self->ShowPanel(Tool, true);
			}
		});
		AddTo(Body, ToolRail, HAlign_Fill, VAlign_Fill, FMargin(16.f, 6.f, 16.f, 0.f));
	}

	// The panels must exist before GetToolPanelWidgets collects them for the switcher below.
	CreateToolPanels(true);
	PanelHost = NewWidget<USizeBox>(TEXT("SceneUIVRPanelHost"));
	PanelSlide = NewWidget<UVerticalBox>(TEXT("SceneUIVRPanelSlide"));
	PanelSwitcher = NewWidget<UWidgetSwitcher>(TEXT("SceneUIVRPanelSwitcher"));
	if (PanelHost && PanelSlide && PanelSwitcher)
	{
		PanelHost->SetHeightOverride(470.f);
		// A panel rolling in or out stays inside the frame, off the header and the rail.
		PanelHost->SetClipping(EWidgetClipping::ClipToBounds);
		PanelHost->AddChild(PanelSlide);
		AddTo(PanelSlide, NewHorizontalRule(0.08f), HAlign_Fill, VAlign_Fill);
		AddTo(PanelSlide, PanelSwitcher, HAlign_Fill, VAlign_Fill, FMargin(0.f), 1.f);
		TArray<UVornicNewPortalWidget*> Panels;
		GetToolPanelWidgets(Panels);
		for (UVornicNewPortalWidget* Panel : Panels)
		{
			// Pages are numbered in the order they are added, and ShowPanel selects them through
			// ToolPageIndex, so the order from GetToolPanelWidgets has to match that index.
			PanelSwitcher->AddChild(Panel);
		}
		AddTo(Body, PanelHost, HAlign_Fill, VAlign_Fill, FMargin(0.f, 10.f, 0.f, 0.f));
		// The host starts collapsed while the default section is visible; from here on ShowPanel
		// and ShowDefaultSection keep one of the two collapsed.
		PanelHost->SetVisibility(ESlateVisibility::Collapsed);
	}

	DefaultSection = NewWidget<UVerticalBox>(TEXT("SceneUIVRDefaultSection"));
	if (DefaultSection)
	{
		AddTo(DefaultSection, NewHorizontalRule(0.08f), HAlign_Fill, VAlign_Fill);
		AddTo(DefaultSection, NewSectionLabel(VornicNewPortalLoc(TEXT("Mode"), TEXT("Mode"))), HAlign_Fill, VAlign_Fill, FMargin(0.f, 9.f, 0.f, 0.f));
		ModeDock = CreateWidget<UVornicSceneUIModeDock>(this, UVornicSceneUIModeDock::StaticClass(), TEXT("SceneUIVRModeDock"));
		if (ModeDock)
		{
			ModeDock->Layout = EVornicSceneUILayout::Inline;
			ModeDock->OnModeSelected.AddWeakLambda(this, [WeakThis](EVornicSceneUIInteractionMode Mode)
			{
				if (UVornicSceneUIVRRoot* Self = WeakThis.Get())
				{
					Self->OnInteractionModeSelected.Broadcast(Mode);
				}
			});
			AddTo(DefaultSection, ModeDock, HAlign_Fill, VAlign_Fill, FMargin(0.f, 6.f, 0.f, 0.f));
		}
		AddTo(DefaultSection, NewHorizontalRule(0.08f), HAlign_Fill, VAlign_Fill, FMargin(0.f, 9.f, 0.f, 0.f));
		ActionStack = CreateWidget<UVornicSceneUIActionStack>(this, UVornicSceneUIActionStack::StaticClass(), TEXT("SceneUIVRActionStack"));
		if (ActionStack)
		{
			ActionStack->Layout = EVornicSceneUILayout::Inline;
			AddTo(DefaultSection, ActionStack, HAlign_Fill, VAlign_Fill, FMargin(0.f, 9.f, 0.f, 0.f));
		}
		AddTo(Body, DefaultSection, HAlign_Fill, VAlign_Fill, FMargin(16.f, 9.f, 16.f, 16.f));
	}
}

void UVornicSceneUIVRRoot::SetDragActive(bool bActive)
{
	bDragActive = bActive;
	if (Card)
	{
		// A brush is replaced as a whole, so the radius and line width repeat those of BuildLayout
		// and only the outline colour differs between the two states.
		Card->SetBrush(FVornicNewPortalStyle::RoundedBox(VornicSceneUIVRRootLook::CardFill(), 22.f,
			bActive ? FVornicNewPortalStyle::Accent() : FVornicNewPortalStyle::Border(0.12f), 1.f));
	}
}

void UVornicSceneUIVRRoot::SetConnectionNotice(const FString& Text)
{
	if (NoticeLine)
	{
		NoticeLine->SetText(FText::FromString(Text));
		NoticeLine->SetVisibility(Text.IsEmpty() ? ESlateVisibility::Collapsed : ESlateVisibility::HitTestInvisible);
	}
}

void UVornicSceneUIVRRoot::SetUIVisible(bool bVisible, bool bAnimate)
{
	// A repeated request is dropped, so the fold does not restart and listeners are not told
	// twice.
	if (bVisible == bUIVisible)
	{
		return;
	}
	bUIVisible = bVisible;
	// The card unfolds downwards from its top edge, and folds back up.
	const FVector2D Folded(1.0, 0.0);
	// Only the vertical scale runs between 0 and 1. With the pivot at the middle of the top edge,
	// that edge stays still while the bottom moves.
	const FVector2D Unfolded(1.0, 1.0);
	const FVector2D TopCentre(0.5, 0.0);
	if (bVisible)
	{
		StartTransformTween(Card, FVector2D::ZeroVector, FVector2D::ZeroVector, Folded, Unfolded, TopCentre, 0.f, 1.f, 0.3f, false, bAnimate);
	}
	else
	{
		StartTransformTween(Card, FVector2D::ZeroVector, FVector2D::ZeroVector, Unfolded, Folded, TopCentre, 1.f, 0.f, 0.3f, true, bAnimate);
	}
	OnUIVisibilityChanged.Broadcast(bUIVisible);
}

void UVornicSceneUIVRRoot::ShowPanel(EVornicSceneUITool Tool, bool bAnimate)
{
	// Asking for the tool already shown does nothing, so a panel is closed by passing None, not by
	// asking for it a second time.
	if (Tool == CurrentTool)
	{
		return;
	}
	const EVornicSceneUITool Previous = CurrentTool;
	// CurrentTool is updated before the rail and the listeners are called, so a nested ShowPanel
	// for the same tool returns at once instead of recursing.
	CurrentTool = Tool;
	if (ToolRail)
	{
		ToolRail->SetActiveTool(Tool);
	}
	if (Tool != EVornicSceneUITool::None)
	{
		// Cancels a close still under way. If a panel is closed and another opened 0.1 seconds
		// later, the remaining 0.12 seconds would otherwise run out and hide the new panel.
		PanelCollapseTimer = -1.f;
		if (PanelSwitcher)
		{
			PanelSwitcher->SetActiveWidgetIndex(ToolPageIndex(Tool));
		}
		if (DefaultSection)
		{
			DefaultSection->SetVisibility(ESlateVisibility::Collapsed);
		}
		if (PanelHost)
		{
			PanelHost->SetVisibility(ESlateVisibility::Visible);
		}
		// Going from one tool to another uses a short 14-unit sideways slide, as the frame is
		// already open. Opening from the default section rolls the panel down over its full height
		// and takes a little longer.
		const bool bSwitching = Previous != EVornicSceneUITool::None;
		StartTween(PanelSlide, bSwitching ? FVector2D(-14.0, 0.0) : VRPanelRolledUp, FVector2D::ZeroVector, 0.f, 1.f, bSwitching ? 0.24f : 0.34f, false,
			bAnimate);
		OnToolSelected.Broadcast(Tool);
		return;
	}
	StartTween(PanelSlide, FVector2D::ZeroVector, VRPanelRolledUp, 1.f, 0.f, 0.22f, false, bAnimate);
	if (bAnimate)
	{
		// Same length as the roll-up tween above, so the host stays visible until the panel has
		// left the frame. Keep the two durations equal.
		PanelCollapseTimer = 0.22f;
	}
	else
	{
		PanelCollapseTimer = -1.f;
		ShowDefaultSection(false);
	}
	OnToolSelected.Broadcast(EVornicSceneUITool::None);
}

void UVornicSceneUIVRRoot::ShowDefaultSection(bool bAnimate)
{
	if (PanelHost)
	{
		// The host is collapsed first, so its fixed height is released before the default section
		// takes its place in the card.
		PanelHost->SetVisibility(ESlateVisibility::Collapsed);
	}
	if (DefaultSection)
	{
		DefaultSection->SetVisibility(ESlateVisibility::Visible);
		// Without animation the start and end values are the same, zero offset and full opacity,
		// so the section cannot be left shifted or transparent.
		StartTween(DefaultSection, bAnimate ? VRSectionBelow : FVector2D::ZeroVector, FVector2D::ZeroVector, bAnimate ? 0.f : 1.f, 1.f, 0.3f, false, bAnimate);
	}
}

void UVornicSceneUIVRRoot::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	// Only a positive timer is running; -1 means idle. At 90 frames a second, 0.22 seconds takes
	// about 20 ticks, and one long frame of 0.5 seconds finishes it at once.
	if (PanelCollapseTimer > 0.f)
	{
		PanelCollapseTimer -= InDeltaTime;
		if (PanelCollapseTimer <= 0.f)
		{
			// Set back to idle before the section is shown, so the change happens once per close.
			PanelCollapseTimer = -1.f;
			ShowDefaultSection(true);
		}
	}
}
