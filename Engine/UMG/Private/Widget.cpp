/*
 * Keeps a tree of UObject widgets in step with the Slate widgets that draw them. TakeWidget builds
 * the Slate widget on first demand and copies the stored properties into it; the setters store
 * first and touch Slate second, so a value set before the build still arrives. A panel, its slot
 * and the slot's content point at one another, and those links have to change together. Any change
 * to a built panel's slots empties and refills its Slate children. Releasing drops only the Slate
 * side, so a later TakeWidget builds it anew from the properties.
 */
#include "Components/Widget.h"

#include "Blueprint/UserWidget.h"
#include "Blueprint/WidgetTree.h"
#include "Components/ContentWidget.h"
#include "Components/PanelSlot.h"
#include "Components/PanelWidget.h"
#include "Engine/GameInstance.h"
#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "Framework/Application/SlateApplication.h"
#include "GameFramework/PlayerController.h"
#include "UObject/UObjectGlobals.h"
#include "Widgets/SNullWidget.h"
#include "Widgets/SWidget.h"

DEFINE_LOG_CATEGORY_STATIC(LogUMG, Log, All);

namespace UWidgetVisibility
{
	// A value outside the five cases, which a cast from an integer can yield, comes out as
	// Visible.
	EVisibility ToSlate(ESlateVisibility Visibility)
	{
		switch (Visibility)
		{
		case ESlateVisibility::Collapsed:
			return EVisibility::Collapsed;
		case ESlateVisibility::Hidden:
			return EVisibility::Hidden;
		case ESlateVisibility::HitTestInvisible:
			return EVisibility::HitTestInvisible;
		case ESlateVisibility::SelfHitTestInvisible:
			return EVisibility::SelfHitTestInvisible;
		case ESlateVisibility::Visible:
		default:
			return EVisibility::Visible;
		}
	}

	// Inverts ToSlate by trying its inputs until one gives the wanted result, so the mapping
	// itself is written down once. A new enum value has to be added to this list too, or it reads
	// back as Visible.
	ESlateVisibility FromSlate(const EVisibility& Visibility)
	{
		for (const ESlateVisibility V : {ESlateVisibility::Visible, ESlateVisibility::Collapsed, ESlateVisibility::Hidden,
				 ESlateVisibility::HitTestInvisible, ESlateVisibility::SelfHitTestInvisible})
		{
			if (ToSlate(V) == Visibility)
			{
				return V;
			}
		}
		return ESlateVisibility::Visible;
	}
}

// UVisual -----------------------------------------------------------------------------------------

void UVisual::BeginDestroy()
{
	// Comes before the links are cut, because a slot passes the release on through Content, which
	// is nulled below.
	ReleaseSlateResources(true);
	// A widget and its slot each forget the other when one of them dies first (a named widget
	// replaced by a new one of the same name dies while its old slot lives on), so that neither
	// reaches the dead one later.
	if (UWidget* Widget = dynamic_cast<UWidget*>(this))
	{
		// The slot is cleared only while it still points at this widget; one that has since been
		// given other content keeps it.
		if (Widget->Slot && Widget->Slot->Content == Widget)
		{
			Widget->Slot->Content = nullptr;
		}
		Widget->Slot = nullptr;
	}
	else if (UPanelSlot* Slot = dynamic_cast<UPanelSlot*>(this))
	{
		if (Slot->Content && Slot->Content->Slot == Slot)
		{
			Slot->Content->Slot = nullptr;
		}
		Slot->Content = nullptr;
	}
	Super::BeginDestroy();
}

// UWidget -----------------------------------------------------------------------------------------

UWidget::UWidget() = default;

// Returns the same Slate widget on each call until ReleaseSlateResources drops it. MyWidget is
// assigned before SynchronizeProperties runs, since that method does nothing while it is empty.
TSharedRef<SWidget> UWidget::TakeWidget()
{
	if (!MyWidget)
	{
		MyWidget = RebuildWidget();
		// The shared null widget belongs to nobody.
		if (!SNullWidget::IsNullWidget(MyWidget.Get()))
		{
			MyWidget->SetSourceObject(this);
		}
		SynchronizeProperties();
	}
	return MyWidget.ToSharedRef();
}

TSharedRef<SWidget> UWidget::RebuildWidget()
{
	return SNullWidget::NullWidget;
}

// The null widget is passed over because a single instance stands in for many widgets, and one
// widget's properties written to it would be shared by the rest.
void UWidget::SynchronizeProperties()
{
	if (MyWidget && !SNullWidget::IsNullWidget(MyWidget.Get()))
	{
		SynchronizeCommonProperties(*MyWidget);
	}
}

// Writes all the common properties on each call, whichever setter asked. Values that were taken
// back must therefore be written too: an identity transform or a dropped cursor goes out as an
// empty optional, which clears what an earlier call set.
void UWidget::SynchronizeCommonProperties(SWidget& Widget) const
{
	Widget.SetVisibility(UWidgetVisibility::ToSlate(Visibility));
	Widget.SetEnabled(bIsEnabled);
	Widget.SetToolTipText(ToolTipText);
	// A tooltip widget never shows inside itself.
	Widget.SetToolTip(ToolTipWidget && ToolTipWidget != this ? ToolTipWidget->TakeWidget().ToSharedPtr() : TSharedPtr<SWidget>());
	// RenderOpacity keeps the raw value and only the copy sent to Slate is limited: 1.5 draws as 1
	// and -0.2 as 0. NaN and the infinities draw as 1, fully opaque.
	Widget.SetRenderOpacity(FMath::IsFinite(RenderOpacity) ? FMath::Clamp(RenderOpacity, 0.f, 1.f) : 1.f);
	if (RenderTransform.IsIdentity())
	{
		Widget.SetRenderTransform(TOptional<FSlateRenderTransform>());
	}
	else
	{
		Widget.SetRenderTransform(TOptional<FSlateRenderTransform>(
			FSlateRenderTransform::Make(RenderTransform.Translation, RenderTransform.Scale, RenderTransform.Shear, RenderTransform.Angle)));
	}
	Widget.SetRenderTransformPivot(RenderTransformPivot);
	Widget.SetCursor(bOverride_Cursor ? TOptional<EMouseCursor::Type>(Cursor.GetValue()) : TOptional<EMouseCursor::Type>());
	Widget.SetFlowDirectionPreference(FlowDirectionPreference);
	Widget.SetClipping(Clipping);
}

// Gives up this object's reference only; a Slate parent still holding the widget keeps it alive.
// The flag matters in the panel and slot versions, which hand the release on to their contents.
void UWidget::ReleaseSlateResources(bool bReleaseChildren)
{
	(void)bReleaseChildren;
	MyWidget.Reset();
}

UPanelWidget* UWidget::GetParent() const
{
	return Slot ? Slot->Parent : nullptr;
}

// A widget in a panel leaves through RemoveChild, so that the slot is unlinked on both sides. One
// that is in no panel and is no root is left as it is, which lets InsertChildAt call this without
// asking first.
void UWidget::RemoveFromParent()
{
	if (UPanelWidget* Parent = GetParent())
	{
		Parent->RemoveChild(this);
		return;
	}
	// A tree's root leaves its tree.
	if (UWidgetTree* Tree = Cast<UWidgetTree>(GetOuter()); Tree && Tree->RootWidget == this)
	{
		Tree->RootWidget = nullptr;
	}
}

// The walk starts at the outer, so a user widget gets the one it sits in and not itself.
UUserWidget* UWidget::GetTypedOuterUserWidget() const
{
	for (UObject* Outer = GetOuter(); Outer; Outer = Outer->GetOuter())
	{
		if (UUserWidget* UserWidget = Cast<UUserWidget>(Outer))
		{
			return UserWidget;
		}
	}
	return nullptr;
}

UWorld* UWidget::GetWorld() const
{
	if (const UUserWidget* UserWidget = GetTypedOuterUserWidget())
	{
		return UserWidget->GetWorld();
	}
	return GetOuter() ? GetOuter()->GetWorld() : nullptr;
}

// A game instance among the outers wins over the world's, so a widget made under one finds it even
// when it has no world.
UGameInstance* UWidget::GetGameInstance() const
{
	for (UObject* Outer = GetOuter(); Outer; Outer = Outer->GetOuter())
	{
		if (UGameInstance* GameInstance = Cast<UGameInstance>(Outer))
		{
			return GameInstance;
		}
	}
	const UWorld* World = GetWorld();
	return World ? World->GetGameInstance() : nullptr;
}

// The cast comes first because GetTypedOuterUserWidget would pass over this object when it is a
// user widget itself.
APlayerController* UWidget::GetOwningPlayer() const
{
	const UUserWidget* UserWidget = Cast<const UUserWidget>(this);
	if (!UserWidget)
	{
		UserWidget = GetTypedOuterUserWidget();
	}
	return UserWidget ? UserWidget->GetOwningPlayer() : nullptr;
}

void UWidget::SetVisibility(ESlateVisibility InVisibility)
{
	Visibility = InVisibility;
	if (MyWidget)
	{
		MyWidget->SetVisibility(UWidgetVisibility::ToSlate(Visibility));
	}
}

// Once built, the Slate widget is the one asked, so a change made on it directly shows here. The
// stored property answers before the build and after a release.
ESlateVisibility UWidget::GetVisibility() const
{
	return MyWidget ? UWidgetVisibility::FromSlate(MyWidget->GetVisibility()) : Visibility;
}

// The two hit test variants count as visible, Hidden and Collapsed do not. Parents are not asked,
// so a widget inside a collapsed panel can still answer true.
bool UWidget::IsVisible() const
{
	return UWidgetVisibility::ToSlate(GetVisibility()).IsVisible();
}

void UWidget::SetIsEnabled(bool bInIsEnabled)
{
	bIsEnabled = bInIsEnabled;
	if (MyWidget)
	{
		MyWidget->SetEnabled(bIsEnabled);
	}
}

bool UWidget::GetIsEnabled() const
{
	return MyWidget ? MyWidget->IsEnabled() : bIsEnabled;
}

// Taking the tooltip builds its Slate widget now if it has none. Null, or the widget itself,
// clears the tooltip.
void UWidget::SetToolTip(UWidget* InToolTip)
{
	ToolTipWidget = InToolTip;
	if (MyWidget && !SNullWidget::IsNullWidget(MyWidget.Get()))
	{
		MyWidget->SetToolTip(ToolTipWidget && ToolTipWidget != this ? ToolTipWidget->TakeWidget().ToSharedPtr() : TSharedPtr<SWidget>());
	}
}

void UWidget::SetToolTipText(const FText& InToolTipText)
{
	ToolTipText = InToolTipText;
	if (MyWidget)
	{
		MyWidget->SetToolTipText(ToolTipText);
	}
}

// Sends the whole set of common properties again, as the transform and cursor setters do; before
// the build that does nothing and the value waits.
void UWidget::SetRenderOpacity(float InOpacity)
{
	RenderOpacity = InOpacity;
	SynchronizeProperties();
}

void UWidget::SetRenderTransform(FWidgetTransform InTransform)
{
	RenderTransform = InTransform;
	SynchronizeProperties();
}

void UWidget::SetRenderScale(FVector2D Scale)
{
	RenderTransform.Scale = Scale;
	SynchronizeProperties();
}

void UWidget::SetRenderTranslation(FVector2D Translation)
{
	RenderTransform.Translation = Translation;
	SynchronizeProperties();
}

void UWidget::SetRenderTransformAngle(float Angle)
{
	RenderTransform.Angle = Angle;
	SynchronizeProperties();
}

void UWidget::SetRenderTransformPivot(FVector2D Pivot)
{
	RenderTransformPivot = Pivot;
	SynchronizeProperties();
}

// The flag goes with the value, since Cursor is ignored while bOverride_Cursor is false.
// ResetCursor lowers the flag and leaves the old value in place.
void UWidget::SetCursor(EMouseCursor::Type InCursor)
{
	bOverride_Cursor = true;
	Cursor = InCursor;
	SynchronizeProperties();
}

void UWidget::ResetCursor()
{
	bOverride_Cursor = false;
	SynchronizeProperties();
}

void UWidget::SetClipping(EWidgetClipping InClipping)
{
	Clipping = InClipping;
	if (MyWidget.IsValid())
	{
		MyWidget->SetClipping(InClipping);
	}
}

void UWidget::SetFlowDirectionPreference(EFlowDirectionPreference InPreference)
{
	FlowDirectionPreference = InPreference;
	if (MyWidget.IsValid())
	{
		MyWidget->SetFlowDirectionPreference(InPreference);
	}
}

// A reference is returned, so the fallback is a static that outlives the call. A reference into
// the Slate widget lasts no longer than that widget does: copy the geometry if a release may
// follow.
const FGeometry& UWidget::GetCachedGeometry() const
{
	static const FGeometry Empty;
	return MyWidget ? MyWidget->GetCachedGeometry() : Empty;
}

// The size is the one worked out by the last prepass; call ForceLayoutPrepass first when
// properties have just changed.
FVector2D UWidget::GetDesiredSize() const
{
	return MyWidget ? MyWidget->GetDesiredSize() : FVector2D(0.0, 0.0);
}

void UWidget::ForceLayoutPrepass()
{
	if (MyWidget)
	{
		MyWidget->SlatePrepass();
	}
}

bool UWidget::IsHovered() const
{
	return MyWidget && MyWidget->IsHovered();
}

bool UWidget::HasKeyboardFocus() const
{
	return MyWidget && MyWidget->HasKeyboardFocus();
}

// Slate's user index for a player. No controller, a controller with no local player and a negative
// controller id all give 0; an id of 2 gives 2.
int32 UWidget::GetUserIndexOf(const APlayerController* PlayerController)
{
	const ULocalPlayer* LocalPlayer = PlayerController ? PlayerController->GetLocalPlayer() : nullptr;
	return LocalPlayer ? FMath::Max(0, LocalPlayer->GetControllerId()) : 0;
}

bool UWidget::HasUserFocus(APlayerController* PlayerController) const
{
	return MyWidget && MyWidget->HasUserFocus(GetUserIndexOf(PlayerController)).IsSet();
}

bool UWidget::HasAnyUserFocus() const
{
	return MyWidget && MyWidget->HasAnyUserFocus().IsSet();
}

bool UWidget::HasFocusedDescendants() const
{
	return MyWidget && MyWidget->HasFocusedDescendants();
}

// A request made before the Slate widget exists is dropped, not remembered, so TakeWidget has to
// come first.
void UWidget::SetKeyboardFocus()
{
	if (MyWidget && FSlateApplication::IsInitialized())
	{
		FSlateApplication::Get().SetKeyboardFocus(MyWidget, EFocusCause::SetDirectly);
	}
}

void UWidget::SetUserFocus(APlayerController* PlayerController)
{
	if (MyWidget && FSlateApplication::IsInitialized())
	{
		FSlateApplication::Get().SetUserFocus(uint32(GetUserIndexOf(PlayerController)), MyWidget, EFocusCause::SetDirectly);
	}
}

// UPanelSlot --------------------------------------------------------------------------------------

void UPanelSlot::SynchronizeProperties()
{
	// Slot settings reach Slate by way of the panel, which fills its children again from the
	// slots.
	if (Parent)
	{
		Parent->RefreshSlateChildren();
	}
}

void UPanelSlot::ReleaseSlateResources(bool bReleaseChildren)
{
	if (bReleaseChildren && Content)
	{
		Content->ReleaseSlateResources(true);
	}
}

// An empty slot still yields a widget, so the panel always has something to place.
TSharedRef<SWidget> UPanelSlot::TakeContentWidget() const
{
	return Content ? Content->TakeWidget() : SNullWidget::NullWidget;
}

// UPanelWidget ------------------------------------------------------------------------------------

UClass* UPanelWidget::GetSlotClass() const
{
	return UPanelSlot::StaticClass();
}

UPanelSlot* UPanelWidget::AddChild(UWidget* Content)
{
	return InsertChildAt(Slots.Num(), Content);
}

// The refusals come before anything is changed, so a child that is turned away stays where it was.
// The index is clamped: with three slots, 10 puts the child last and -1 puts it first.
UPanelSlot* UPanelWidget::InsertChildAt(int32 Index, UWidget* Content)
{
	if (!Content)
	{
		return nullptr;
	}
	// A panel cannot hold itself or one of the panels it is inside.
	for (const UWidget* Up = this; Up; Up = Up->GetParent())
	{
		if (Up == Content)
		{
			UE_LOG(LogUMG, Warning, TEXT("%s: a panel cannot hold itself or a panel it is in"), *GetName());
			return nullptr;
		}
	}
	// A second child is refused, not swapped in; SetContent therefore empties the panel before it
	// adds.
	if (!bCanHaveMultipleChildren && Slots.Num() > 0)
	{
		UE_LOG(LogUMG, Warning, TEXT("%s holds one child and has it already"), *GetName());
		return nullptr;
	}
	// Has to come before the new slot is linked, since leaving the old panel nulls Content->Slot.
	// If the child was already in this panel the list is now shorter, and Index counts in the
	// shortened list.
	Content->RemoveFromParent();
	UPanelSlot* NewSlot = NewObject<UPanelSlot>(this, GetSlotClass());
	NewSlot->Content = Content;
	NewSlot->Parent = this;
	Content->Slot = NewSlot;
	Slots.Insert(NewSlot, FMath::Clamp(Index, 0, Slots.Num()));
	RefreshSlateChildren();
	return NewSlot;
}

bool UPanelWidget::RemoveChild(UWidget* Content)
{
	// For null or a widget held elsewhere GetChildIndex gives INDEX_NONE, which RemoveChildAt
	// turns down with false.
	return RemoveChildAt(GetChildIndex(Content));
}

bool UPanelWidget::RemoveChildAt(int32 Index)
{
	if (!Slots.IsValidIndex(Index))
	{
		return false;
	}
	UPanelSlot* OldSlot = Slots[Index];
	Slots.RemoveAt(Index);
	if (OldSlot->Content)
	{
		OldSlot->Content->Slot = nullptr;
	}
	RefreshSlateChildren();
	OldSlot->Content = nullptr;
	OldSlot->Parent = nullptr;
	// By now both links are null, so the slot's own BeginDestroy touches neither the panel nor the
	// child, which may be in another slot by then. Pointers to the slot kept elsewhere must not be
	// used after this.
	OldSlot->MarkAsGarbage();
	return true;
}

void UPanelWidget::ClearChildren()
{
	// Taken from the end, so no removal shifts the slots that remain.
	while (Slots.Num() > 0)
	{
		RemoveChildAt(Slots.Num() - 1);
	}
}

// Null can mean a bad index, or a slot whose content was destroyed while the slot lived on.
UWidget* UPanelWidget::GetChildAt(int32 Index) const
{
	return Slots.IsValidIndex(Index) ? Slots[Index]->Content : nullptr;
}

int32 UPanelWidget::GetChildIndex(const UWidget* Content) const
{
	// Null is turned away first, because a slot that lost its content holds null too and would
	// match.
	if (!Content)
	{
		return INDEX_NONE;
	}
	for (int32 Index = 0; Index < Slots.Num(); ++Index)
	{
		if (Slots[Index]->Content == Content)
		{
			return Index;
		}
	}
	return INDEX_NONE;
}

// Positions agree with GetChildAt, so a slot without content leaves a null entry that callers have
// to expect.
TArray<UWidget*> UPanelWidget::GetAllChildren() const
{
	TArray<UWidget*> Children;
	for (const UPanelSlot* S : Slots)
	{
		Children.Add(S->Content);
	}
	return Children;
}

// Starting from nothing each time keeps Slate's order equal to that of Slots, whatever was
// inserted or removed.
void UPanelWidget::RefreshSlateChildren()
{
	if (!MyWidget)
	{
		return;
	}
	ClearSlateChildren();
	for (UPanelSlot* S : Slots)
	{
		AddSlateChild(S);
	}
}

void UPanelWidget::ReleaseSlateResources(bool bReleaseChildren)
{
	Super::ReleaseSlateResources(bReleaseChildren);
	if (bReleaseChildren)
	{
		for (UPanelSlot* S : Slots)
		{
			S->ReleaseSlateResources(true);
		}
	}
}

// UContentWidget ----------------------------------------------------------------------------------

UContentWidget::UContentWidget()
{
	bCanHaveMultipleChildren = false;
}

UPanelSlot* UContentWidget::SetContent(UWidget* Content)
{
	// Setting the present content again keeps its slot, and with it the slot's settings. Null
	// takes the other way: it empties the widget and returns null.
	if (GetContent() == Content && Content)
	{
		return GetContentSlot();
	}
	ClearChildren();
	return Content ? AddChild(Content) : nullptr;
}
