/*
 * Builds a bar of icon toggles from a fixed table and reports clicks on them. BuildLayout picks
 * one of three layouts, and BuildToggle then makes a cell per table row and files it in the
 * Toggles map under its id. The map is the shared state: SetState and HandleToggleClicked change
 * an entry there, and ApplyStyle paints the cell from it. SetMetrics has to run before the layout
 * is built, because existing cells are not resized.
 */
#include "GUI/SceneUI/VornicSceneUICollabBar.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/Overlay.h"
#include "Components/SizeBox.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalGlyphIcon.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "Styling/SlateTypes.h"

namespace VornicSceneUICollabBarEntries
{
	// One row of the table. Id becomes the key in Toggles, while Key and Default together give the
	// localized tooltip.
	struct FToggleEntry
	{
		const TCHAR* Id;
		const TCHAR* IconOn;
		const TCHAR* IconOff;
		const TCHAR* Key;
		const TCHAR* Default;
		// Asks for space between this toggle and the next one. It is false on the last row, so the
		// bar has no trailing gap.
		bool bGapAfter;
	};

	// The order here is the order on screen. Ids must be unique, since a second Add under the same
	// id would replace the first cell's entry in the map.
	const FToggleEntry Entries[] = {
		{TEXT("Interaction"), TEXT("hand"), TEXT("pointer-off"), TEXT("CollabInteraction"), TEXT("Clients interaction"), true},
		{TEXT("AllMics"), TEXT("mic-audio-lines"), TEXT("audio-lines-off"), TEXT("CollabAllMics"), TEXT("Clients microphones"), true},
		{TEXT("MyMic"), TEXT("mic"), TEXT("mic-off"), TEXT("CollabMyMic"), TEXT("My microphone"), true},
		{TEXT("Hearing"), TEXT("headphones"), TEXT("headphone-off"), TEXT("CollabHearing"), TEXT("Hearing"), false},
	};
}

void UVornicSceneUICollabBar::SetMetrics(float Size, bool bInFill)
{
	ButtonSize = Size;
	bFill = bInFill;
}

void UVornicSceneUICollabBar::BuildLayout()
{
	UPanelWidget* Panel = nullptr;
	// Without a title the row itself is the root. A failed row is caught by the Panel check
	// further down.
	if (bHorizontal && Title.IsEmpty())
	{
		UHorizontalBox* Row = NewWidget<UHorizontalBox>(TEXT("SceneUICollabBar"));
		WidgetTree->RootWidget = Row;
		Panel = Row;
	}
	else if (bHorizontal)
	{
		// With a title the root is a column of rule, title and row, and the toggles go into the
		// inner row.
		UVerticalBox* Column = NewWidget<UVerticalBox>(TEXT("SceneUICollabBar"));
		UHorizontalBox* Row = NewWidget<UHorizontalBox>(TEXT("SceneUICollabToggles"));
		if (!Column || !Row)
		{
			return;
		}
		WidgetTree->RootWidget = Column;
		AddTo(Column, NewHorizontalRule(0.08f), HAlign_Fill, VAlign_Fill, FMargin(0.f, 9.f, 0.f, 0.f));
		AddTo(Column, NewText(Title.ToUpper(), 10.f, FVornicNewPortalStyle::Text5(), TEXT("Bold"), TEXT("SceneUICollabTitle")), HAlign_Fill, VAlign_Fill,
			FMargin(0.f, 9.f, 0.f, 0.f));
		AddTo(Column, Row, HAlign_Fill, VAlign_Fill, FMargin(0.f, 8.f, 0.f, 0.f));
		Panel = Row;
	}
	else
	{
		UVerticalBox* Column = NewWidget<UVerticalBox>(TEXT("SceneUICollabBar"));
		if (!Column)
		{
			return;
		}
		WidgetTree->RootWidget = Column;
		AddTo(Column, NewDivider(32.f, 1.f, 0.08f), HAlign_Center, VAlign_Fill, FMargin(0.f, 8.f, 0.f, 8.f));
		Panel = Column;
	}
	if (!Panel)
	{
		return;
	}
	using namespace VornicSceneUICollabBarEntries;
	for (const FToggleEntry& Entry : Entries)
	{
		BuildToggle(Panel, Entry.Id, Entry.IconOn, Entry.IconOff, VornicNewPortalLoc(Entry.Key, Entry.Default), Entry.bGapAfter);
	}
}

// Stacks three layers in a sized box: the button at the bottom, then the backdrop, then the icon.
// If a widget can't be made, the id is not added to Toggles and later calls for it do nothing.
void UVornicSceneUICollabBar::BuildToggle(UPanelWidget* Panel, const FName& Id, const FName& InIconOn, const FName& InIconOff, const FString& Tooltip,
	bool bGapAfter)
{
	UOverlay* Layers = NewWidget<UOverlay>(nullptr);
	UVornicNewPortalTextButton* Target =
		CreateWidget<UVornicNewPortalTextButton>(this, UVornicNewPortalTextButton::StaticClass(), *(FString(TEXT("SceneUICollab")) + Id.ToString()));
	UBorder* Backdrop = NewRoundedBorder(FLinearColor::Transparent, 12.f, FLinearColor::Transparent, 0.f);
	UVornicNewPortalGlyphIcon* Glyph = NewIcon(InIconOn, ButtonSize * 0.42f, FVornicNewPortalStyle::Text1());
	USizeBox* Box = NewWidget<USizeBox>(nullptr);
	if (!Panel || !Layers || !Target || !Backdrop || !Glyph || !Box)
	{
		return;
	}
	// The click target: the toolkit's ghost text button without a label, filling the cell under the
	// visible layers.
	Target->Configure(FString(), EVornicNewPortalTextButtonVariant::Ghost, NAME_None, 0.f, 0, FMargin(0.f), 0.f, HAlign_Center, NAME_None);
	SetPortalTooltip(Target, Tooltip);
	// The click may come after the bar is gone, hence the weak pointer. Id is captured by value,
	// because the reference parameter ends with this call.
	TWeakObjectPtr<UVornicSceneUICollabBar> WeakThis(this);
	Target->OnClicked.AddLambda([WeakThis, Id]()
	{
		if (UVornicSceneUICollabBar* Self = WeakThis.Get())
		{
			Self->HandleToggleClicked(Id);
		}
	});
	AddTo(Layers, Target, HAlign_Fill, VAlign_Fill);
	// Backdrop and icon lie above the button, so they must let the pointer through or the button
	// would get no clicks.
	Backdrop->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(Layers, Backdrop, HAlign_Fill, VAlign_Fill);
	Glyph->SetVisibility(ESlateVisibility::HitTestInvisible);
	AddTo(Layers, Glyph, HAlign_Center, VAlign_Center);

	Box->SetHeightOverride(ButtonSize);
	// In fill mode the width stays open, so that the row can stretch the cell.
	if (!bFill)
	{
		Box->SetWidthOverride(ButtonSize);
	}
	Box->AddChild(Layers);

	FCollabToggle& Toggle = Toggles.Add(Id);
	Toggle.Background = Backdrop;
	Toggle.Icon = Glyph;
	Toggle.Button = Target;
	Toggle.Cell = Box;
	Toggle.IconOn = InIconOn;
	Toggle.IconOff = InIconOff;
	Toggle.bOn = true;

	if (Panel->IsA<UHorizontalBox>())
	{
		// A gap is 8 in fill mode and 4 otherwise: with bFill set, Interaction gets 8 on its right
		// and Hearing gets 0.
		const float Gap = bGapAfter ? (bFill ? 8.f : 4.f) : 0.f;
		AddTo(Panel, Box, HAlign_Fill, VAlign_Center, FMargin(0.f, 0.f, Gap, 0.f), bFill ? 1.f : 0.f);
	}
	else
	{
		AddTo(Panel, Box, HAlign_Center, VAlign_Fill, FMargin(0.f, 0.f, 0.f, bGapAfter ? 6.f : 0.f));
	}
	ApplyStyle(Id);
}

void UVornicSceneUICollabBar::ApplyStyle(const FName& Id)
{
	const FCollabToggle* Toggle = Toggles.Find(Id);
	if (!Toggle)
	{
		return;
	}
	if (UBorder* Backdrop = Toggle->Background.Get())
	{
		// The off state is tested first, so an off toggle is red in both modes. The fill mode
		// matters just for the on state.
		const FLinearColor Fill = !Toggle->bOn ? FVornicNewPortalStyle::Red() : bFill ? FVornicNewPortalStyle::Border(0.05f) : FLinearColor::Transparent;
		Backdrop->SetBrush(FVornicNewPortalStyle::RoundedBox(Fill, 12.f, FLinearColor::Transparent, 0.f));
	}
	if (UVornicNewPortalGlyphIcon* Glyph = Toggle->Icon.Get())
	{
		Glyph->SetGlyphName(Toggle->bOn ? Toggle->IconOn : Toggle->IconOff);
		Glyph->SetColorAndOpacity(FSlateColor(Toggle->bOn ? FVornicNewPortalStyle::Text1() : FLinearColor::White));
	}
}

// Does not broadcast OnToggled, so an owner can push in a state without it coming back as a click.
// Unknown ids are ignored.
void UVornicSceneUICollabBar::SetState(const FName& Id, bool bOn)
{
	if (FCollabToggle* Toggle = Toggles.Find(Id))
	{
		Toggle->bOn = bOn;
		ApplyStyle(Id);
	}
}

// Disables and dims the cell but leaves bOn alone, so the toggle keeps its state while disabled.
void UVornicSceneUICollabBar::SetToggleEnabled(const FName& Id, bool bEnabled)
{
	const FCollabToggle* Toggle = Toggles.Find(Id);
	USizeBox* Box = Toggle ? Toggle->Cell.Get() : nullptr;
	if (!Box)
	{
		return;
	}
	Box->SetIsEnabled(bEnabled);
	Box->SetRenderOpacity(bEnabled ? 1.f : 0.4f);
}

void UVornicSceneUICollabBar::SetGroupVisible(bool bVisible)
{
	// Group, when there is one, is shown or hidden in place of the bar.
	UWidget* Target = Group.Get();
	if (!Target)
	{
		Target = this;
	}
	Target->SetVisibility(bVisible ? ESlateVisibility::SelfHitTestInvisible : ESlateVisibility::Collapsed);
}

void UVornicSceneUICollabBar::HandleToggleClicked(const FName& Id)
{
	FCollabToggle* Toggle = Toggles.Find(Id);
	if (!Toggle)
	{
		return;
	}
	// A dimmed cell takes no clicks.
	if (const USizeBox* Box = Toggle->Cell.Get(); Box && !Box->GetIsEnabled())
	{
		return;
	}
	Toggle->bOn = !Toggle->bOn;
	// Read out before the broadcast, so listeners get the result of this click even if one of them
	// calls SetState meanwhile.
	const bool bNow = Toggle->bOn;
	ApplyStyle(Id);
	OnToggled.Broadcast(Id, bNow);
}
