/*
 * Provides what a scene UI root needs around its layout: tool panels, timed motion, toasts, a
 * connection notice, anchored popups and a place for a tour overlay. NativeTick drives
 * AdvanceShell, which ages the toast records and then moves the tweens; the other methods mostly
 * add or remove entries that those two loops play out. Toasts, popups and the tour look up the
 * root canvas in the widget tree and stack at z-orders 90, 100 and 200. Tweens and toast records
 * don't keep their widgets alive, and an entry whose widget is gone is dropped on the next tick.
 * CreateToolPanels has to run before the panel getters return anything.
 */
#include "GUI/SceneUI/VornicSceneUIRootBase.h"

#include "Components/AlignedPanelSlot.h"
#include "Components/Border.h"
#include "Components/CanvasPanel.h"
#include "Components/CanvasPanelSlot.h"
#include "Components/Overlay.h"
#include "Components/OverlaySlot.h"
#include "Components/SizeBox.h"
#include "Engine/GameViewportClient.h"
#include "Engine/World.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/SceneUI/VornicSceneUIActionStack.h"
#include "GUI/SceneUI/VornicSceneUIModeDock.h"
#include "GUI/SceneUI/VornicSceneUIModeIndicator.h"
#include "GUI/SceneUI/VornicSceneUIPanelBase.h"
#include "GUI/SceneUI/VornicSceneUIStyle.h"
#include "GUI/SceneUI/VornicSceneUIToolRail.h"
#include "GUI/SceneUI/VornicSceneUIToolRegistry.h"
#include "GUI/SceneUI/Tools/VornicSceneUICatalogPanel.h"
#include "GUI/SceneUI/Tools/VornicSceneUIEnvironmentPanel.h"
#include "GUI/SceneUI/Tools/VornicSceneUIMaterialPanel.h"
#include "GUI/SceneUI/Tools/VornicSceneUINotesPanel.h"
#include "GUI/SceneUI/Tools/VornicSceneUISearchPanel.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalMenuAnchor.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"
#include "Widgets/SWidget.h"

namespace VornicSceneUIRootParts
{
	// Accepts a null slot, so the result of AddChildToCanvas can be passed straight in. Full
	// anchors with zero offsets keep the child filling the canvas at any size.
	void StretchOverCanvas(UCanvasPanelSlot* Slot, int32 ZOrder)
	{
		if (Slot)
		{
			Slot->SetAnchors(FAnchors(0.f, 0.f, 1.f, 1.f));
			Slot->SetOffsets(FMargin(0.f));
			Slot->SetZOrder(ZOrder);
		}
	}

	// A null slot or one of another type is left as it is. The bottom padding of 6 is the gap
	// between stacked cards.
	void RightAlignWithGap(UPanelSlot* Slot)
	{
		if (UAlignedPanelSlot* Aligned = Cast<UAlignedPanelSlot>(Slot))
		{
			Aligned->SetHorizontalAlignment(HAlign_Right);
			Aligned->SetPadding(FMargin(0.f, 0.f, 0.f, 6.f));
		}
	}

	// Expects T in 0 to 1; TickTweens clamps it. 0.25 gives 0.125 and 0.75 gives 0.875, and both
	// halves meet at 0.5, so the speed rises and falls without a jump.
	float EaseInOutQuad(float T)
	{
		return T < 0.5f ? 2.f * T * T : 1.f - 2.f * (1.f - T) * (1.f - T);
	}
}

UVornicSceneUICollabBar* UVornicSceneUIRootBase::GetCollabBar() const
{
	return ActionStack ? ActionStack->GetCollabBar() : nullptr;
}

// Appends without clearing Out, so an override can call this and add its own widgets.
// GetToolPanels and GetToolPanelWidgets do clear theirs.
void UVornicSceneUIRootBase::GetHudChrome(TArray<UWidget*>& Out) const
{
	for (UWidget* Chrome : {GetTopBar(), static_cast<UWidget*>(ToolRail), static_cast<UWidget*>(ActionStack), static_cast<UWidget*>(ModeDock), static_cast<UWidget*>(ModeIndicator)})
	{
		if (Chrome)
		{
			Out.Add(Chrome);
		}
	}
}

// Null when the root widget is of another type. HostTourOverlay and SetConnectionNotice also
// handle a UOverlay root.
UCanvasPanel* UVornicSceneUIRootBase::GetRootCanvas() const
{
	return WidgetTree ? Cast<UCanvasPanel>(WidgetTree->RootWidget) : nullptr;
}

// ---- Tool panels ----

void UVornicSceneUIRootBase::CreateToolPanels(bool bVRLayout)
{
	auto Make = [this](EVornicSceneUITool Tool) -> UVornicNewPortalWidget*
	{
		UClass* Class = FVornicSceneUIToolRegistry::PanelClass(Tool);
		// A tool without a registered class, or with one outside the portal widget family, gets no
		// panel. The casts below do the same for a panel of the wrong type: its field stays null
		// and the getters skip it.
		if (!Class || !Class->IsChildOf(UVornicNewPortalWidget::StaticClass()))
		{
			return nullptr;
		}
		return CreateWidget<UVornicNewPortalWidget>(this, Class);
	};
	CatalogPanel = Cast<UVornicSceneUIPanelBase>(Make(EVornicSceneUITool::Catalog));
	EnvironmentPanel = Cast<UVornicSceneUIEnvironmentPanel>(Make(EVornicSceneUITool::Environment));
	MaterialPanel = Cast<UVornicSceneUIPanelBase>(Make(EVornicSceneUITool::Material));
	NotesPanel = Cast<UVornicSceneUINotesPanel>(Make(EVornicSceneUITool::Notes));
	SearchPanel = Cast<UVornicSceneUIPanelBase>(Make(EVornicSceneUITool::Search));

	TArray<UVornicSceneUIPanelBase*> Panels;
	GetToolPanels(Panels);
	TWeakObjectPtr<UVornicSceneUIRootBase> WeakThis(this);
	for (UVornicSceneUIPanelBase* Panel : Panels)
	{
		// ClampToolPanelBodies reads this flag and leaves VR panels unclamped.
		Panel->bVRLayout = bVRLayout;
		Panel->OnCloseRequested.AddWeakLambda(this, [WeakThis]()
		{
			if (UVornicSceneUIRootBase* Self = WeakThis.Get())
			{
				// Goes through ShowPanel, so the root's current tool changes together with the
				// panel.
				Self->ShowPanel(EVornicSceneUITool::None, true);
			}
		});
	}
	// Goes by tool, not by the Panels array above, because the help broadcast must say which tool
	// asked and the array no longer tells.
	for (EVornicSceneUITool Tool : {EVornicSceneUITool::Catalog, EVornicSceneUITool::Environment, EVornicSceneUITool::Material,
			 EVornicSceneUITool::Notes, EVornicSceneUITool::Search})
	{
		if (UVornicSceneUIPanelBase* Panel = Cast<UVornicSceneUIPanelBase>(GetToolPanel(Tool)))
		{
			Panel->OnHelpRequested.AddWeakLambda(this, [WeakThis, Tool]()
			{
				if (UVornicSceneUIRootBase* Self = WeakThis.Get())
				{
					Self->OnPanelHelpRequested.Broadcast(Tool);
				}
			});
		}
	}
}

void UVornicSceneUIRootBase::GetToolPanels(TArray<UVornicSceneUIPanelBase*>& Out) const
{
	Out.Reset();
	TArray<UVornicNewPortalWidget*> Widgets;
	GetToolPanelWidgets(Widgets);
	for (UVornicNewPortalWidget* Widget : Widgets)
	{
		if (UVornicSceneUIPanelBase* Panel = Cast<UVornicSceneUIPanelBase>(Widget))
		{
			Out.Add(Panel);
		}
	}
}

// Same order as ToolPageIndex, but missing panels leave no hole, so position and index agree only
// while all five exist.
void UVornicSceneUIRootBase::GetToolPanelWidgets(TArray<UVornicNewPortalWidget*>& Out) const
{
	Out.Reset();
	for (EVornicSceneUITool Tool : {EVornicSceneUITool::Catalog, EVornicSceneUITool::Environment, EVornicSceneUITool::Material,
			 EVornicSceneUITool::Notes, EVornicSceneUITool::Search})
	{
		if (UVornicNewPortalWidget* Panel = GetToolPanel(Tool))
		{
			Out.Add(Panel);
		}
	}
}

UVornicNewPortalWidget* UVornicSceneUIRootBase::GetToolPanel(EVornicSceneUITool Tool) const
{
	switch (Tool)
	{
	case EVornicSceneUITool::Catalog:
		return CatalogPanel;
	case EVornicSceneUITool::Environment:
		return EnvironmentPanel;
	case EVornicSceneUITool::Material:
		return MaterialPanel;
	case EVornicSceneUITool::Notes:
		return NotesPanel;
	case EVornicSceneUITool::Search:
		return SearchPanel;
	default:
		return nullptr;
	}
}

// Gives the panel bodies a height limit computed by MaxFor from the available height. A height of
// zero or less means the layout isn't known yet, and the viewport is measured instead.
void UVornicSceneUIRootBase::ClampToolPanelBodies(float LaidOutHeight, float (*MaxFor)(float))
{
	UWorld* World = GetWorld();
	if (!World || !MaxFor)
	{
		return;
	}
	float Height = LaidOutHeight;
	if (Height <= 0.f)
	{
		// Viewport pixels in the portal's layout units.
		FVector2D ViewportSize(0.0, 0.0);
		if (const UGameViewportClient* Viewport = World->GetGameViewport())
		{
			Viewport->GetViewportSize(ViewportSize);
		}
		const float Scale = PortalNetUIScale();
		if (ViewportSize.Y <= 0.0 || Scale <= 0.f)
		{
			// With no usable size the previous limits stay in force.
			return;
		}
		// For example, 1080 pixels at a scale of 1.5 are 720 layout units.
		Height = float(ViewportSize.Y) / Scale;
	}
	const float MaxHeight = MaxFor(Height);
	TArray<UVornicSceneUIPanelBase*> Panels;
	GetToolPanels(Panels);
	for (UVornicSceneUIPanelBase* Panel : Panels)
	{
		if (!Panel->bVRLayout && Panel->BodyClamp)
		{
			Panel->BodyClamp->SetMaxDesiredHeight(MaxHeight);
		}
	}
}

int32 UVornicSceneUIRootBase::ToolPageIndex(EVornicSceneUITool Tool)
{
	switch (Tool)
	{
	case EVornicSceneUITool::Environment:
		return 1;
	case EVornicSceneUITool::Material:
		return 2;
	case EVornicSceneUITool::Notes:
		return 3;
	case EVornicSceneUITool::Search:
		return 4;
	// None lands here together with Catalog, so 0 does not prove that a tool is selected.
	default:
		return 0;
	}
}

// ---- Tweens ----

void UVornicSceneUIRootBase::StartTween(UWidget* Widget, const FVector2D& FromTranslation, const FVector2D& ToTranslation, float FromOpacity,
	float ToOpacity, float Duration, bool bCollapseAtEnd, bool bAnimate)
{
	// Scale stays at 1 from start to end, so only offset and opacity change.
	StartTransformTween(Widget, FromTranslation, ToTranslation, FVector2D(1.0, 1.0), FVector2D(1.0, 1.0), FVector2D(0.5, 0.5), FromOpacity, ToOpacity,
		Duration, bCollapseAtEnd, bAnimate);
}

void UVornicSceneUIRootBase::StartTransformTween(UWidget* Widget, const FVector2D& FromTranslation, const FVector2D& ToTranslation,
	const FVector2D& FromScale, const FVector2D& ToScale, const FVector2D& Pivot, float FromOpacity, float ToOpacity, float Duration,
	bool bCollapseAtEnd, bool bAnimate)
{
	if (!Widget)
	{
		return;
	}
	// One tween per widget. If a hide were left running when a show starts, both would write the
	// same transform, and whichever finished last would decide the visibility.
	Tweens.RemoveAll([Widget](const FTween& Tween) { return Tween.Widget.Get() == Widget; });
	Widget->SetRenderTransformPivot(Pivot);
	// Visible while it moves, but not a click target itself.
	Widget->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	const ESlateVisibility EndVisibility = bCollapseAtEnd ? ESlateVisibility::Collapsed : ESlateVisibility::Visible;
	// Applies the end pose at once and leaves no tween behind.
	if (!bAnimate)
	{
		Widget->SetRenderTranslation(ToTranslation);
		Widget->SetRenderScale(ToScale);
		Widget->SetRenderOpacity(ToOpacity);
		Widget->SetVisibility(EndVisibility);
		return;
	}
	FTween& Tween = Tweens.AddDefaulted_GetRef();
	Tween.Widget = Widget;
	Tween.FromTranslation = FromTranslation;
	Tween.ToTranslation = ToTranslation;
	Tween.FromScale = FromScale;
	Tween.ToScale = ToScale;
	Tween.FromOpacity = FromOpacity;
	Tween.ToOpacity = ToOpacity;
	// TickTweens divides by the duration; the floor keeps a zero or negative value from breaking
	// that.
	Tween.Duration = FMath::Max(Duration, 0.01f);
	Tween.EndVisibility = EndVisibility;
	// The widget is already visible, so the start pose is set now; otherwise it could be drawn in
	// its old pose before the first tick.
	Widget->SetRenderTranslation(FromTranslation);
	Widget->SetRenderScale(FromScale);
	Widget->SetRenderOpacity(FromOpacity);
}

bool UVornicSceneUIRootBase::IsTweening(const UWidget* Widget) const
{
	// The null test matters: a tween whose widget is gone also yields null and would match.
	return Widget && Tweens.ContainsByPredicate([Widget](const FTween& Tween) { return Tween.Widget.Get() == Widget; });
}

void UVornicSceneUIRootBase::TickTweens(float DeltaTime)
{
	// Walks backwards because RemoveAt shifts the later entries, which have been handled by then.
	// The Tween reference is not used after its entry is removed.
	for (int32 Index = Tweens.Num() - 1; Index >= 0; --Index)
	{
		FTween& Tween = Tweens[Index];
		UWidget* Widget = Tween.Widget.Get();
		if (!Widget)
		{
			Tweens.RemoveAt(Index);
			continue;
		}
		Tween.Elapsed += DeltaTime;
		// The clamp makes a late tick land exactly on the target: 0.31 s into a 0.30 s tween
		// counts as 1.
		const float S = VornicSceneUIRootParts::EaseInOutQuad(FMath::Clamp(Tween.Elapsed / Tween.Duration, 0.f, 1.f));
		Widget->SetRenderTranslation(Tween.FromTranslation + (Tween.ToTranslation - Tween.FromTranslation) * double(S));
		Widget->SetRenderScale(Tween.FromScale + (Tween.ToScale - Tween.FromScale) * double(S));
		Widget->SetRenderOpacity(Tween.FromOpacity + (Tween.ToOpacity - Tween.FromOpacity) * S);
		// The final pose is written first; only then does the widget become Visible or Collapsed.
		if (Tween.Elapsed >= Tween.Duration)
		{
			Widget->SetVisibility(Tween.EndVisibility);
			Tweens.RemoveAt(Index);
		}
	}
}

// ---- Toasts and the connection notice ----

UVerticalBox* UVornicSceneUIRootBase::GetToastBox()
{
	UCanvasPanel* Canvas = GetRootCanvas();
	if (!Canvas)
	{
		return nullptr;
	}
	// Made on first use and then kept, even when no toast is showing.
	if (!ToastBox)
	{
		ToastBox = NewWidget<UVerticalBox>(TEXT("SceneUIToastBox"));
		if (!ToastBox)
		{
			return nullptr;
		}
		// Covers the cards as well, so clicks pass through toasts to whatever is below.
		ToastBox->SetVisibility(ESlateVisibility::HitTestInvisible);
		if (UCanvasPanelSlot* Slot = Canvas->AddChildToCanvas(ToastBox))
		{
			Slot->SetAnchors(FAnchors(1.f, 0.f));
			Slot->SetAlignment(FVector2D(1.0, 0.0));
			Slot->SetAutoSize(true);
			Slot->SetZOrder(90);
			Slot->SetPosition(FVector2D(-24.0, 24.0));
		}
	}
	return ToastBox;
}

UBorder* UVornicSceneUIRootBase::NewToastCard(const FString& Text)
{
	UBorder* Card = NewPaddedRoundedBorder(FVornicSceneUIStyle::RailFill(), 10.f, FVornicNewPortalStyle::Border(0.08f), 1.f, FMargin(12.f, 7.f));
	// Presence messages carry people's names in any script.
	UTextBlock* Label = NewScriptText(Text, 11.f, FVornicNewPortalStyle::Text2());
	// If the label can't be made, the card is still returned, empty. Either way the caller has to
	// attach it.
	if (Card && Label)
	{
		Card->AddChild(Label);
	}
	return Card;
}

void UVornicSceneUIRootBase::ShowToast(const FString& Text)
{
	if (Text.IsEmpty())
	{
		return;
	}
	UVerticalBox* Box = GetToastBox();
	UBorder* Card = Box ? NewToastCard(Text) : nullptr;
	if (!Card)
	{
		return;
	}
	// TickToasts fades the card in from here; at full opacity it would flash before the first
	// tick.
	Card->SetRenderOpacity(0.f);
	VornicSceneUIRootParts::RightAlignWithGap(Box->AddChild(Card));
	ToastRecords.Add({Card, 0.f});
	// Records are kept in order of arrival, so index 0 is the oldest. Over the limit it goes at
	// once, without a fade.
	while (ToastRecords.Num() > MaxToasts)
	{
		if (UWidget* Oldest = ToastRecords[0].Card.Get())
		{
			Oldest->RemoveFromParent();
		}
		ToastRecords.RemoveAt(0);
	}
	PlaceToasts();
}

TArray<UWidget*> UVornicSceneUIRootBase::GetToastCards() const
{
	TArray<UWidget*> Cards;
	for (const FToast& Toast : ToastRecords)
	{
		if (UWidget* Card = Toast.Card.Get())
		{
			Cards.Add(Card);
		}
	}
	return Cards;
}

void UVornicSceneUIRootBase::TickToasts(float DeltaTime)
{
	for (int32 Index = ToastRecords.Num() - 1; Index >= 0; --Index)
	{
		FToast& Toast = ToastRecords[Index];
		Toast.Age += DeltaTime;
		UWidget* Card = Toast.Card.Get();
		// Drops a card whose time is up, and also the record of a card that no longer exists.
		if (!Card || Toast.Age >= ToastLifetime)
		{
			if (Card)
			{
				Card->RemoveFromParent();
			}
			ToastRecords.RemoveAt(Index);
			continue;
		}
		const float Left = ToastLifetime - Toast.Age;
		// Fades in over the first 0.15 s and out over the last 0.4 s: an age of 0.075 s gives 0.5,
		// and so does 0.2 s left.
		Card->SetRenderOpacity(Left < 0.4f ? Left / 0.4f : FMath::Min(Toast.Age / 0.15f, 1.f));
	}
	// Repeated every tick while something is shown, because the action stack can move, resize or
	// hide meanwhile.
	if (ToastRecords.Num() > 0 || NoticeCard)
	{
		PlaceToasts();
	}
}

void UVornicSceneUIRootBase::PlaceToasts()
{
	UCanvasPanel* Canvas = GetRootCanvas();
	UCanvasPanelSlot* Slot = ToastBox ? Cast<UCanvasPanelSlot>(ToastBox->Slot) : nullptr;
	if (!Canvas || !Slot)
	{
		return;
	}
	FVector2D Position(-24.0, 24.0);
	const FGeometry& CanvasGeometry = Canvas->GetCachedGeometry();
	const FVector2D CanvasSize = CanvasGeometry.GetLocalSize();
	// The stack counts only while it is visible and not almost faded out, and once the canvas has
	// a size; otherwise the toasts stay in the corner.
	if (ActionStack && ActionStack->IsVisible() && ActionStack->GetRenderOpacity() > 0.05f && CanvasSize.X > 0.0 && CanvasSize.Y > 0.0)
	{
		// Beside a vertical action stack on the right half, so the toasts never cover it.
		const FGeometry& StackGeometry = ActionStack->GetCachedGeometry();
		// Both corners go through absolute coordinates, so the stack is measured in the canvas's
		// own units.
		const FVector2D TopLeft = CanvasGeometry.AbsoluteToLocal(StackGeometry.LocalToAbsolute(FVector2D(0.0, 0.0)));
		const FVector2D BottomRight = CanvasGeometry.AbsoluteToLocal(StackGeometry.LocalToAbsolute(StackGeometry.GetLocalSize()));
		const double Width = BottomRight.X - TopLeft.X;
		const double Height = BottomRight.Y - TopLeft.Y;
		// A wide, flat stack, one on the left half or one that has slid to the right edge doesn't
		// move the toasts.
		if (Height >= Width && TopLeft.X > CanvasSize.X * 0.5 && TopLeft.X < CanvasSize.X - 4.0)
		{
			// The slot is anchored and aligned to the top right, so X is a negative distance from
			// that edge. On a canvas 1920 wide with the stack's left side at 1840, X is -(80 + 10)
			// = -90, which leaves a gap of 10.
			Position = FVector2D(-((CanvasSize.X - TopLeft.X) + 10.0), FMath::Max(TopLeft.Y, 8.0));
		}
	}
	Slot->SetPosition(Position);
}

// Shows one lasting message, which stays until another text replaces it or an empty text removes
// it.
void UVornicSceneUIRootBase::SetConnectionNotice(const FString& Text)
{
	if (NoticeCard)
	{
		// The same text, ignoring case, keeps the present card, so repeated calls don't rebuild
		// it.
		if (Text.Equals(NoticeText, ESearchCase::IgnoreCase))
		{
			return;
		}
		NoticeCard->RemoveFromParent();
		NoticeCard = nullptr;
	}
	NoticeText = Text;
	if (Text.IsEmpty() || !WidgetTree)
	{
		return;
	}
	if (UVerticalBox* Box = GetToastBox())
	{
		NoticeCard = NewToastCard(Text);
		if (NoticeCard)
		{
			// Goes in above the toasts. It has no toast record, so it neither times out nor counts
			// towards MaxToasts.
			VornicSceneUIRootParts::RightAlignWithGap(Box->InsertChildAt(0, NoticeCard));
			PlaceToasts();
		}
		return;
	}
	// A root of this type has no toast box, so the card is pinned to the top right corner
	// directly.
	if (UOverlay* Overlay = Cast<UOverlay>(WidgetTree->RootWidget))
	{
		NoticeCard = NewToastCard(Text);
		if (NoticeCard)
		{
			NoticeCard->SetVisibility(ESlateVisibility::HitTestInvisible);
			AddTo(Overlay, NoticeCard, HAlign_Right, VAlign_Top, FMargin(0.f, 24.f, 24.f, 0.f));
		}
	}
}

// ---- Tour overlay ----

bool UVornicSceneUIRootBase::HostTourOverlay(UUserWidget* Overlay)
{
	if (!Overlay || !WidgetTree)
	{
		return false;
	}
	// Returns true only when a supported root took the overlay. In an overlay root the last child
	// added is drawn on top, so no z-order is needed there.
	if (UOverlay* RootOverlay = Cast<UOverlay>(WidgetTree->RootWidget))
	{
		AddTo(RootOverlay, Overlay, HAlign_Fill, VAlign_Fill);
		return true;
	}
	if (UCanvasPanel* Canvas = GetRootCanvas())
	{
		// 200 keeps the tour above the popups at 100 and the toasts at 90.
		VornicSceneUIRootParts::StretchOverCanvas(Canvas->AddChildToCanvas(Overlay), 200);
		return true;
	}
	return false;
}

// ---- Anchored popups ----

bool UVornicSceneUIRootBase::ShowAnchoredPopup(UVornicNewPortalMenuAnchor* Anchor, UUserWidget* Popup)
{
	UCanvasPanel* Canvas = GetRootCanvas();
	if (!Canvas || !Anchor || !Popup)
	{
		return false;
	}
	if (!AnchoredPopupCanvas)
	{
		AnchoredPopupCanvas = NewWidget<UCanvasPanel>(TEXT("SceneUIAnchoredPopups"));
		if (!AnchoredPopupCanvas)
		{
			return false;
		}
		AnchoredPopupCanvas->SetVisibility(ESlateVisibility::SelfHitTestInvisible);
		// Popups are placed at screen positions worked out here (the reading direction included): the
		// canvas itself never mirrors them.
		AnchoredPopupCanvas->SetFlowDirectionPreference(EFlowDirectionPreference::LeftToRight);
		VornicSceneUIRootParts::StretchOverCanvas(Canvas->AddChildToCanvas(AnchoredPopupCanvas), 100);
	}
	// One popup at a time: the old popup and scrim go first, then the previous anchor is told that
	// its popup closed, even if the same anchor is opening again.
	AnchoredPopupCanvas->ClearChildren();
	ForgetAnchoredPopup();

	// The scrim: a press anywhere outside the popup closes it and reaches nothing below.
	if (UBorder* Scrim = NewWidget<UBorder>(TEXT("SceneUIPopupScrim")))
	{
		Scrim->SetBrush(FVornicNewPortalStyle::Plain(FLinearColor::Transparent));
		Scrim->SetPadding(FMargin(0.f));
		// Bound by name, so the handler must stay a UFUNCTION, and renaming it means changing this
		// text too.
		Scrim->OnMouseButtonDownEvent.BindUFunction(this, TEXT("HandleAnchoredPopupScrimPressed"));
		VornicSceneUIRootParts::StretchOverCanvas(AnchoredPopupCanvas->AddChildToCanvas(Scrim), 0);
	}
	// Added after the scrim at the same z-order, so the popup lies above it and gets its own
	// clicks.
	UCanvasPanelSlot* PopupSlot = AnchoredPopupCanvas->AddChildToCanvas(Popup);
	if (PopupSlot)
	{
		PopupSlot->SetAutoSize(true);
		PopupSlot->SetAnchors(FAnchors(0.f, 0.f));
	}

	const FGeometry& LayerGeometry = AnchoredPopupCanvas->GetCachedGeometry();
	// On first use the layer has just been made and has no cached size yet; the root canvas covers
	// the same area and stands in for it.
	const bool bLayerSized = LayerGeometry.GetLocalSize().X > 0.0001 && LayerGeometry.GetLocalSize().Y > 0.0001;
	const FGeometry& Geometry = bLayerSized ? LayerGeometry : Canvas->GetCachedGeometry();
	const TSharedRef<SWidget> PopupWidget = Popup->TakeWidget();
	// The popup has not been laid out, so it is measured now; without this pass its desired size
	// would not be ready. A scale of zero is replaced by 1.
	PopupWidget->SlatePrepass(Geometry.Scale > 0.f ? Geometry.Scale : 1.f);
	const FVector2D Desired = PopupWidget->GetDesiredSize();
	const FGeometry& AnchorGeometry = Anchor->GetCachedGeometry();
	const FVector2D TopLeft = Geometry.AbsoluteToLocal(AnchorGeometry.LocalToAbsolute(FVector2D(0.0, 0.0)));
	const FVector2D BottomRight = Geometry.AbsoluteToLocal(AnchorGeometry.LocalToAbsolute(AnchorGeometry.GetLocalSize()));
	const FVector2D CanvasSize = Geometry.GetLocalSize();
	// Lines up the left edges, or the right edges in right-to-left cultures. For an anchor from
	// 500 to 600 and a popup 240 wide, X is 500 or 360.
	double X = FInternationalization::Get().GetCurrentCulture()->IsRightToLeft() ? BottomRight.X - Desired.X : TopLeft.X;
	// Opens 4 below the anchor if 8 stay free at the bottom, else above it. With a canvas height
	// of 1080, an anchor from 900 to 940 and a popup 200 high, 1144 exceeds 1072, so Y is 900 -
	// 200 - 4 = 696.
	double Y = BottomRight.Y + 4.0 + Desired.Y <= CanvasSize.Y - 8.0 ? BottomRight.Y + 4.0 : TopLeft.Y - Desired.Y - 4.0;
	// The inner Max keeps the upper bound from falling below the lower one; a popup larger than
	// the canvas is held at 8.
	X = FMath::Clamp(X, 8.0, FMath::Max(8.0, CanvasSize.X - Desired.X - 8.0));
	Y = FMath::Clamp(Y, 8.0, FMath::Max(8.0, CanvasSize.Y - Desired.Y - 8.0));
	if (PopupSlot)
	{
		PopupSlot->SetPosition(FVector2D(X, Y));
	}
	ActivePopupAnchor = Anchor;
	ActiveAnchoredPopup = Popup;
	return true;
}

void UVornicSceneUIRootBase::ForgetAnchoredPopup()
{
	ActiveAnchoredPopup = nullptr;
	if (UVornicNewPortalMenuAnchor* Anchor = ActivePopupAnchor.Get())
	{
		// Cleared before the call, so if the anchor reacts by closing the popup again, it isn't
		// notified a second time.
		ActivePopupAnchor.Reset();
		Anchor->NotifyRootPopupClosed();
	}
	ActivePopupAnchor.Reset();
}

void UVornicSceneUIRootBase::CloseAnchoredPopup()
{
	if (!AnchoredPopupCanvas)
	{
		return;
	}
	// Removes the scrim together with the popup. The empty layer stays for the next popup and lets
	// the pointer through.
	AnchoredPopupCanvas->ClearChildren();
	ForgetAnchoredPopup();
}

FEventReply UVornicSceneUIRootBase::HandleAnchoredPopupScrimPressed(FGeometry Geometry, const FPointerEvent& MouseEvent)
{
	(void)Geometry;
	(void)MouseEvent;
	CloseAnchoredPopup();
	// Marks the press as handled, which is what stops it from reaching the widgets below.
	return FEventReply(true);
}

// ---- Tick ----

void UVornicSceneUIRootBase::NativeTick(const FGeometry& MyGeometry, float InDeltaTime)
{
	Super::NativeTick(MyGeometry, InDeltaTime);
	AdvanceShell(InDeltaTime);
}

void UVornicSceneUIRootBase::AdvanceShell(float DeltaTime)
{
	// Toasts go first, so PlaceToasts sees the action stack as it was before this tick's tween
	// step.
	TickToasts(DeltaTime);
	TickTweens(DeltaTime);
}

void UVornicSceneUIRootBase::FillDemoData()
{
	// The panels are made with the root's tree.
	EnsureLayoutBuilt();
	// Each block below runs only if the panel exists and has the expected type, so a missing panel
	// doesn't keep the others from being filled.
	if (UVornicSceneUICatalogPanel* Catalog = Cast<UVornicSceneUICatalogPanel>(CatalogPanel))
	{
		static const TCHAR* const Names[] = {TEXT("Vase"), TEXT("Armchair"), TEXT("Wheelchair"), TEXT("Shelf"), TEXT("Chair"), TEXT("Monitor"),
			TEXT("Bed"), TEXT("Lamp"), TEXT("Necklace Stand"), TEXT("Pencil Holder"), TEXT("Office Chair"), TEXT("Side Table"), TEXT("Fence"),
			TEXT("Double Door"), TEXT("Door"), TEXT("Tape"), TEXT("Hammer"), TEXT("Tree")};
		TArray<FVornicSceneUICatalogItem> Items;
		for (const TCHAR* Name : Names)
		{
			// This reference into the array holds only until the next element is added, so each
			// item is completed before the loop goes on.
			FVornicSceneUICatalogItem& Item = Items.AddDefaulted_GetRef();
			Item.Name = Name;
			Item.bInFolder = true;
		}
		Catalog->SetItems(Items);
	}
	if (UVornicSceneUIMaterialPanel* Material = Cast<UVornicSceneUIMaterialPanel>(MaterialPanel))
	{
		// Captured swatches without previews, shown by their base colours; the first is selected.
		static const float Colors[][3] = {{0.66f, 0.66f, 0.66f}, {0.55f, 0.34f, 0.15f}, {0.18f, 0.42f, 0.72f}, {0.72f, 0.63f, 0.35f},
			{0.65f, 0.25f, 0.25f}, {0.28f, 0.62f, 0.44f}, {0.58f, 0.35f, 0.70f}, {0.70f, 0.55f, 0.24f}, {0.42f, 0.50f, 0.72f},
			{0.42f, 0.72f, 0.65f}, {0.72f, 0.42f, 0.55f}, {0.55f, 0.72f, 0.42f}, {0.42f, 0.42f, 0.42f}, {0.70f, 0.47f, 0.27f},
			{0.27f, 0.60f, 0.70f}};
		TArray<FVornicSceneUICapturedSwatch> Swatches;
		for (const float* Rgb : Colors)
		{
			Swatches.AddDefaulted_GetRef().Color = FLinearColor(Rgb[0], Rgb[1], Rgb[2], 1.f);
		}
		Material->SetCapturedMaterials(Swatches, 0);
	}
	if (UVornicSceneUISearchPanel* Search = Cast<UVornicSceneUISearchPanel>(SearchPanel))
	{
		struct FDemoNode
		{
			const TCHAR* Id;
			const TCHAR* Parent;
			const TCHAR* Name;
			int32 Depth;
			bool bChildren;
		};
		// Parents come before their children, and a child's depth is its parent's plus 1: Leg-1 is
		// at 3 under Leg Group at 2. Depth and the children flag are written by hand, so moving a
		// row means updating both.
		static const FDemoNode Tree[] = {
			{TEXT("r1"), TEXT(""), TEXT("Room"), 0, true},
			{TEXT("r1a"), TEXT("r1"), TEXT("Wall Group"), 1, true},
			{TEXT("g1"), TEXT("r1a"), TEXT("Wall-North"), 2, false},
			{TEXT("g2"), TEXT("r1a"), TEXT("Wall-South"), 2, false},
			{TEXT("r1b"), TEXT("r1"), TEXT("Floor"), 1, true},
			{TEXT("g3"), TEXT("r1b"), TEXT("Floor-Tile"), 2, false},
			{TEXT("r2"), TEXT(""), TEXT("Furniture"), 0, true},
			{TEXT("r2a"), TEXT("r2"), TEXT("Table"), 1, true},
			{TEXT("g4"), TEXT("r2a"), TEXT("TableTop"), 2, false},
			{TEXT("g5"), TEXT("r2a"), TEXT("Leg Group"), 2, true},
			{TEXT("g6"), TEXT("g5"), TEXT("Leg-1"), 3, false},
			{TEXT("g7"), TEXT("g5"), TEXT("Leg-2"), 3, false},
			{TEXT("g8"), TEXT("r2"), TEXT("Chair"), 1, false},
			{TEXT("r3"), TEXT(""), TEXT("Lighting"), 0, true},
			{TEXT("g9"), TEXT("r3"), TEXT("Ceiling Lamp"), 1, false},
			{TEXT("g10"), TEXT("r3"), TEXT("Spotlight"), 1, false},
			{TEXT("b0"), TEXT(""), TEXT("Box"), 0, true},
			{TEXT("gb0"), TEXT("b0"), TEXT("3DGeom-1"), 1, false},
			{TEXT("b1"), TEXT(""), TEXT("Box-1"), 0, true},
			{TEXT("gb1"), TEXT("b1"), TEXT("3DGeom-2"), 1, false},
		};
		TArray<FVornicSceneUITreeNode> Nodes;
		for (const FDemoNode& Demo : Tree)
		{
			FVornicSceneUITreeNode& Node = Nodes.AddDefaulted_GetRef();
			Node.Id = Demo.Id;
			Node.ParentId = Demo.Parent;
			Node.Name = Demo.Name;
			Node.Depth = Demo.Depth;
			Node.bHasChildren = Demo.bChildren;
		}
		// Both lists refer to rows by the ids in the table above, so renaming an id there means
		// changing it here too.
		Search->SetTree(Nodes, {TEXT("r1"), TEXT("r2"), TEXT("r2a")}, {TEXT("g4"), TEXT("g8")});
	}
	if (UVornicSceneUINotesPanel* Notes = Cast<UVornicSceneUINotesPanel>(NotesPanel))
	{
		Notes->FillDemoNotes();
	}
}
