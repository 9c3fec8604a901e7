/*
 * Builds a row of mode buttons and keeps the one for ActiveMode marked. A loop index doubles as
 * the mode's enum value and as the button's place in Buttons, so the three have to stay in step. A
 * press runs through HandleModeButton, which stores the new mode, repaints the marks through
 * MarkActive and then broadcasts OnModeSelected. SetActiveMode makes the same change from code but
 * broadcasts nothing, so a listener can call it without setting off another round.
 */
#include "GUI/SceneUI/VornicSceneUIModeDock.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "GUI/SceneUI/VornicSceneUIStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

// Returns a glyph name by mode; Select and values without a case share the pointer glyph. The mode
// indicator calls this too, so a glyph changed here changes in both places.
FName UVornicSceneUIModeDock::ModeIcon(EVornicSceneUIInteractionMode Mode)
{
	switch (Mode)
	{
	case EVornicSceneUIInteractionMode::SceneBuilding:
		return TEXT("blocks");
	case EVornicSceneUIInteractionMode::List:
		return TEXT("waypoints");
	case EVornicSceneUIInteractionMode::LargeNavigation:
		return TEXT("switch-camera");
	case EVornicSceneUIInteractionMode::Measurement:
		return TEXT("ruler-dimension-line");
	case EVornicSceneUIInteractionMode::Drawing:
		return TEXT("brush");
	case EVornicSceneUIInteractionMode::Capture:
		return TEXT("camera");
	default:
		return TEXT("mouse-pointer-2");
	}
}

// Keep the cases in step with ModeIcon: a mode added to only one of them would get the fallback
// glyph or the "Select" label in the other.
FString UVornicSceneUIModeDock::ModeLabel(EVornicSceneUIInteractionMode Mode)
{
	switch (Mode)
	{
	case EVornicSceneUIInteractionMode::SceneBuilding:
		return VornicNewPortalLoc(TEXT("SceneBuilding"), TEXT("Scene Building"));
	case EVornicSceneUIInteractionMode::List:
		return VornicNewPortalLoc(TEXT("List"), TEXT("List"));
	case EVornicSceneUIInteractionMode::LargeNavigation:
		return VornicNewPortalLoc(TEXT("LargeNavigation"), TEXT("Large Navigation"));
	case EVornicSceneUIInteractionMode::Measurement:
		return VornicNewPortalLoc(TEXT("Measurement"), TEXT("Measurement"));
	case EVornicSceneUIInteractionMode::Drawing:
		return VornicNewPortalLoc(TEXT("Drawing"), TEXT("Drawing"));
	case EVornicSceneUIInteractionMode::Capture:
		return VornicNewPortalLoc(TEXT("TakingAPhoto"), TEXT("Taking a photo"));
	default:
		return VornicNewPortalLoc(TEXT("ModeSelect"), TEXT("Select"));
	}
}

void UVornicSceneUIModeDock::BuildLayout()
{
	UHorizontalBox* Row = NewWidget<UHorizontalBox>(nullptr);
	if (!Row)
	{
		return;
	}
	// Inline puts the bare row at the root with larger outlined buttons; otherwise the row sits in
	// a rounded card and its buttons carry number badges.
	const bool bInline = Layout == EVornicSceneUILayout::Inline;
	if (bInline)
	{
		WidgetTree->RootWidget = Row;
	}
	else if (UBorder* Card = NewPaddedRoundedBorder(FVornicSceneUIStyle::RailFill(), 16.f, FVornicNewPortalStyle::Border(0.08f), 1.f, FMargin(8.f),
		TEXT("SceneUIModeDock")))
	{
		Card->AddChild(Row);
		WidgetTree->RootWidget = Card;
	}
	TWeakObjectPtr<UVornicSceneUIModeDock> WeakThis(this);
	for (int32 Index = 0; Index < NumDockModes; ++Index)
	{
		const EVornicSceneUIInteractionMode Mode = EVornicSceneUIInteractionMode(Index);
		UVornicNewPortalIconButton* Button =
			CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), *FString::Printf(TEXT("SceneUIMode%d"), Index));
		// Added before the null check on purpose: a failed button still takes its slot, so
		// Buttons[3] stays the button of mode value 3. Whoever reads Buttons has to test the entry
		// for null.
		Buttons.Add(Button);
		if (!Button)
		{
			continue;
		}
		Button->Configure(ModeIcon(Mode), bInline ? EVornicNewPortalIconButtonVariant::Outlined : EVornicNewPortalIconButtonVariant::Ghost,
			bInline ? 42.f : 48.f, bInline ? 21.f : 19.f, ModeLabel(Mode));
		// Index is captured by value, so each button keeps its own mode after the loop has moved
		// on.
		Button->OnClicked.AddWeakLambda(this, [WeakThis, Index]()
		{
			if (UVornicSceneUIModeDock* Self = WeakThis.Get())
			{
				Self->HandleModeButton(Index);
			}
		});
		const bool bLast = Index + 1 == NumDockModes;
		if (bInline)
		{
			AddTo(Row, Button, HAlign_Center, VAlign_Center, FMargin(0.f, 0.f, bLast ? 0.f : 5.f, 0.f), 1.f);
			continue;
		}
		// The overlay stacks the badge over the button. The badge shows Index + 1, so the button
		// of mode value 0 reads "1".
		UOverlay* Holder = NewWidget<UOverlay>(nullptr);
		UBorder* Badge = NewRoundedBorder(FVornicNewPortalStyle::Chrome(), 8.f, FVornicNewPortalStyle::Accent(), 1.f);
		USizeBox* BadgeBox = NewWidget<USizeBox>(nullptr);
		UTextBlock* Number = NewText(FString::FromInt(Index + 1), 9.f, FVornicNewPortalStyle::Accent(), TEXT("Bold"));
		if (!Holder)
		{
			continue;
		}
		AddTo(Holder, Button, HAlign_Fill, VAlign_Fill);
		if (Badge && BadgeBox && Number)
		{
			BadgeBox->SetWidthOverride(16.f);
			BadgeBox->SetHeightOverride(16.f);
			AddTo(Badge, Number, HAlign_Center, VAlign_Center);
			BadgeBox->AddChild(Badge);
			// Without this the badge would swallow presses that land on the number instead of
			// letting them reach the button below.
			BadgeBox->SetVisibility(ESlateVisibility::HitTestInvisible);
			// The negative padding pushes the badge 4 units past the button's right and bottom
			// edges, so it hangs over the corner.
			AddTo(Holder, BadgeBox, HAlign_Right, VAlign_Bottom, FMargin(0.f, 0.f, -4.f, -4.f));
		}
		AddTo(Row, Holder, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, bLast ? 0.f : 8.f, 0.f));
	}
	// ActiveMode may have been set before the buttons existed, so the marks are applied once they
	// do.
	MarkActive();
}

void UVornicSceneUIModeDock::MarkActive()
{
	for (int32 Index = 0; Index < Buttons.Num(); ++Index)
	{
		if (Buttons[Index])
		{
			Buttons[Index]->SetActive(Index == int32(ActiveMode));
		}
	}
}

void UVornicSceneUIModeDock::SetActiveMode(EVornicSceneUIInteractionMode Mode)
{
	ActiveMode = Mode;
	MarkActive();
}

// Works on the built buttons and stores nothing, so a call made before BuildLayout has no effect.
// Disabling a mode does not change ActiveMode.
void UVornicSceneUIModeDock::SetModeEnabled(EVornicSceneUIInteractionMode Mode, bool bEnabled)
{
	const int32 Index = int32(Mode);
	if (Index >= Buttons.Num() || !Buttons[Index])
	{
		return;
	}
	Buttons[Index]->SetIsEnabled(bEnabled);
	Buttons[Index]->SetRenderOpacity(bEnabled ? 1.f : 0.4f);
}

void UVornicSceneUIModeDock::HandleModeButton(int32 Index)
{
	// A disabled button takes no presses.
	if (!Buttons.IsValidIndex(Index) || !Buttons[Index] || !Buttons[Index]->GetIsEnabled())
	{
		return;
	}
	// Pressing the active mode again falls back to Select: with ActiveMode at value 2, button 2
	// yields Select and button 3 yields the mode of value 3.
	const EVornicSceneUIInteractionMode Mode = Index == int32(ActiveMode) ? EVornicSceneUIInteractionMode::Select : EVornicSceneUIInteractionMode(Index);
	// Reached when Select is pressed while it is already active; listeners hear nothing, as
	// nothing changed.
	if (Mode == ActiveMode)
	{
		return;
	}
	// State and marks are updated before the broadcast, so a listener that reads the dock sees the
	// new mode.
	ActiveMode = Mode;
	MarkActive();
	OnModeSelected.Broadcast(Mode);
}
