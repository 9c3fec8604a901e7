/*
 * Lays out one icon button per tool, as a plain row or in a rounded column, and tracks which tool
 * is active. Buttons and ButtonTools are filled in step, so one index names both a button and its
 * tool in the later loops. Active and enabled state live in fields that BuildLayout applies once
 * the buttons exist and the setters apply again on change. Clicks go through HandleToolClicked to
 * OnToolClicked, while SetActiveTool changes the look without a broadcast.
 */
#include "GUI/SceneUI/VornicSceneUIToolRail.h"

#include "Components/Border.h"
#include "Components/HorizontalBox.h"
#include "Components/VerticalBox.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalIconButton.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalLoc.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalStyle.h"

namespace VornicSceneUIToolRailEntries
{
	// Table order is display order. Name becomes the button's object name, so two entries must not
	// share one.
	struct FRailEntry
	{
		const TCHAR* Icon;
		const TCHAR* Key;
		const TCHAR* Label;
		EVornicSceneUITool Tool;
		const TCHAR* Name;
	};

	const FRailEntry Entries[] = {
		{TEXT("layout-grid"), TEXT("Catalog"), TEXT("Catalog"), EVornicSceneUITool::Catalog, TEXT("SceneUIRailCatalog")},
		{TEXT("sun"), TEXT("Environment"), TEXT("Environment"), EVornicSceneUITool::Environment, TEXT("SceneUIRailEnvironment")},
		{TEXT("blend"), TEXT("MaterialEditor"), TEXT("Material Editor"), EVornicSceneUITool::Material, TEXT("SceneUIRailMaterial")},
		{TEXT("notepad-text"), TEXT("Notes"), TEXT("Notes"), EVornicSceneUITool::Notes, TEXT("SceneUIRailNotes")},
		{TEXT("search"), TEXT("Search"), TEXT("Search"), EVornicSceneUITool::Search, TEXT("SceneUIRailSearch")},
	};
}

void UVornicSceneUIToolRail::BuildLayout()
{
	using namespace VornicSceneUIToolRailEntries;
	UPanelWidget* Holder = nullptr;
	if (bHorizontal)
	{
		UHorizontalBox* Row = NewWidget<UHorizontalBox>(TEXT("SceneUIToolRail"));
		WidgetTree->RootWidget = Row;
		Holder = Row;
	}
	else
	{
		FLinearColor Fill = FVornicNewPortalStyle::Surface();
		Fill.A = 0.95f;
		UBorder* Plate = NewPaddedRoundedBorder(Fill, 18.f, FVornicNewPortalStyle::Border(0.08f), 1.f, FMargin(8.f), TEXT("SceneUIToolRail"));
		UVerticalBox* Column = NewWidget<UVerticalBox>(nullptr);
		if (Plate && Column)
		{
			Plate->AddChild(Column);
		}
		WidgetTree->RootWidget = Plate;
		Holder = Column;
	}
	if (!Holder)
	{
		return;
	}
	const int32 Count = UE_ARRAY_COUNT(Entries);
	for (int32 Index = 0; Index < Count; ++Index)
	{
		const FRailEntry& Entry = Entries[Index];
		UVornicNewPortalIconButton* Button = CreateWidget<UVornicNewPortalIconButton>(this, UVornicNewPortalIconButton::StaticClass(), Entry.Name);
		if (!Button)
		{
			continue;
		}
		Button->Configure(Entry.Icon, EVornicNewPortalIconButtonVariant::Ghost, 46.f, 20.f, VornicNewPortalLoc(Entry.Key, Entry.Label));
		const EVornicSceneUITool Tool = Entry.Tool;
		TWeakObjectPtr<UVornicSceneUIToolRail> WeakThis(this);
		Button->OnClicked.AddWeakLambda(this, [WeakThis, Tool]()
		{
			if (UVornicSceneUIToolRail* Self = WeakThis.Get())
			{
				Self->HandleToolClicked(Tool);
			}
		});
		if (bHorizontal)
		{
			AddTo(Holder, Button, HAlign_Center, VAlign_Center, FMargin(0.f), 1.f);
		}
		else
		{
			// The gap goes below each button except the last entry, so the column's padding stays
			// even at the bottom.
			AddTo(Holder, Button, HAlign_Center, VAlign_Fill, FMargin(0.f, 0.f, 0.f, Index + 1 < Count ? 6.f : 0.f));
		}
		// Both adds belong together, after the null check: a button that could not be made is then
		// missing from both arrays and the indices still match.
		Buttons.Add(Button);
		ButtonTools.Add(Tool);
	}
	Restyle();
	ApplyEnabled();
	// Read before ApplyRailVisibility can collapse the root; read afterwards, it could record
	// Collapsed and the rail would stay hidden.
	RestoreVisibility = WidgetTree->RootWidget ? WidgetTree->RootWidget->GetVisibility() : ESlateVisibility::Visible;
	ApplyRailVisibility();
}

UVornicNewPortalIconButton* UVornicSceneUIToolRail::GetButton(EVornicSceneUITool Tool) const
{
	// An unknown tool yields INDEX_NONE, which IsValidIndex rejects, so the result is null.
	const int32 Index = ButtonTools.IndexOfByKey(Tool);
	return Buttons.IsValidIndex(Index) ? Buttons[Index] : nullptr;
}

void UVornicSceneUIToolRail::HandleToolClicked(EVornicSceneUITool Tool)
{
	// A click on the active tool switches it off, and listeners receive the new state rather than
	// the clicked tool: with Notes active, clicking Notes broadcasts None.
	ActiveTool = ActiveTool == Tool ? EVornicSceneUITool::None : Tool;
	Restyle();
	OnToolClicked.Broadcast(ActiveTool);
}

void UVornicSceneUIToolRail::SetActiveTool(EVornicSceneUITool Tool)
{
	ActiveTool = Tool;
	Restyle();
}

void UVornicSceneUIToolRail::Restyle()
{
	for (int32 Index = 0; Index < Buttons.Num(); ++Index)
	{
		if (Buttons[Index])
		{
			Buttons[Index]->SetActive(ButtonTools.IsValidIndex(Index) && ButtonTools[Index] == ActiveTool);
		}
	}
}

// Works on buttons that already exist, so call it after BuildLayout.
void UVornicSceneUIToolRail::SetToolVisible(EVornicSceneUITool Tool, bool bVisible)
{
	for (int32 Index = 0; Index < Buttons.Num(); ++Index)
	{
		if (Buttons[Index] && ButtonTools.IsValidIndex(Index) && ButtonTools[Index] == Tool)
		{
			Buttons[Index]->SetVisibility(bVisible ? ESlateVisibility::Visible : ESlateVisibility::Collapsed);
		}
	}
	ApplyRailVisibility();
}

void UVornicSceneUIToolRail::SetRailEnabled(bool bEnabled)
{
	bRailEnabled = bEnabled;
	ApplyEnabled();
}

// Per-tool blocks are kept apart from bRailEnabled, so a tool disabled here stays disabled when
// the whole rail is turned off and on again.
void UVornicSceneUIToolRail::SetToolEnabled(EVornicSceneUITool Tool, bool bEnabled)
{
	if (bEnabled)
	{
		DisabledTools.Remove(Tool);
	}
	else
	{
		DisabledTools.AddUnique(Tool);
	}
	ApplyEnabled();
}

void UVornicSceneUIToolRail::ApplyEnabled()
{
	for (int32 Index = 0; Index < Buttons.Num(); ++Index)
	{
		UVornicNewPortalIconButton* Button = Buttons[Index];
		if (!Button)
		{
			continue;
		}
		// A button needs both the rail's and its own tool's permission; the dimming follows the
		// combined result.
		const bool bEnabled = bRailEnabled && (!ButtonTools.IsValidIndex(Index) || !DisabledTools.Contains(ButtonTools[Index]));
		Button->SetIsEnabled(bEnabled);
		Button->SetRenderOpacity(bEnabled ? 1.f : 0.4f);
	}
}

// Collapses the root when no button is left to show, so the column's plate does not remain as an
// empty box. Showing one button again brings back RestoreVisibility. Without a root there is
// nothing to do.
void UVornicSceneUIToolRail::ApplyRailVisibility()
{
	UWidget* RootWidget = WidgetTree ? WidgetTree->RootWidget : nullptr;
	if (!RootWidget)
	{
		return;
	}
	const bool bAnyShown = Buttons.ContainsByPredicate([](const UVornicNewPortalIconButton* Button)
	{
		return Button && Button->GetVisibility() != ESlateVisibility::Collapsed;
	});
	RootWidget->SetVisibility(bAnyShown ? RestoreVisibility : ESlateVisibility::Collapsed);
}
