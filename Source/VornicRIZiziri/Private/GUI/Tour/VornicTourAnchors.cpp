/*
 * Keeps a process-wide table of named widgets and answers which one a tour step can point at now.
 * Register fills the table with weak pointers, so an entry does not keep its widget alive. The
 * scoped Find then tests candidates with IsInside and IsOnScreen, which both climb the widget tree
 * through Up.
 */
#include "GUI/Tour/VornicTourAnchors.h"

#include "Blueprint/UserWidget.h"
#include "Components/PanelWidget.h"
#include "Components/Widget.h"
#include "Components/WidgetSwitcher.h"
#include "UObject/WeakObjectPtr.h"

namespace VornicTourAnchorsImpl
{
	// Anchor name to the widgets registered under it, made on first use.
	TMap<FName, TArray<TWeakObjectPtr<UWidget>>>& VornicTourAnchorMap()
	{
		static TMap<FName, TArray<TWeakObjectPtr<UWidget>>> Map;
		return Map;
	}

	// Deeper trees than this are not walked (a broken chain never loops for ever).
	constexpr int32 MaxDepth = 512;

	// The widget one step up: the panel holding it, else the user widget whose tree it belongs to.
	UWidget* Up(const UWidget* Widget)
	{
		// A widget at the root of a user widget's tree has no panel parent, so the climb crosses
		// to the hosting user widget and can go on through nested user widgets.
		if (UPanelWidget* Parent = Widget->GetParent())
		{
			return Parent;
		}
		UUserWidget* Host = Widget->GetTypedOuterUserWidget();
		return Host != Widget ? Host : nullptr;
	}
}

void FVornicTourAnchors::Register(const FName& AnchorName, UWidget* Widget)
{
	if (AnchorName.IsNone() || !Widget)
	{
		return;
	}
	TArray<TWeakObjectPtr<UWidget>>& Entries = VornicTourAnchorsImpl::VornicTourAnchorMap().FindOrAdd(AnchorName);
	// Dead entries and an earlier entry for the same widget go first, so registering again leaves
	// no duplicate and moves the widget to the end, where the scoped Find looks first.
	Entries.RemoveAll([Widget](const TWeakObjectPtr<UWidget>& Entry) { return !Entry.IsValid() || Entry.Get() == Widget; });
	Entries.Add(TWeakObjectPtr<UWidget>(Widget));
}

TArray<UWidget*> FVornicTourAnchors::Find(const FString& AnchorName)
{
	TArray<UWidget*> Live;
	if (const TArray<TWeakObjectPtr<UWidget>>* Entries = VornicTourAnchorsImpl::VornicTourAnchorMap().Find(FName(*AnchorName)))
	{
		for (const TWeakObjectPtr<UWidget>& Entry : *Entries)
		{
			if (UWidget* Widget = Entry.Get())
			{
				Live.Add(Widget);
			}
		}
	}
	return Live;
}

UWidget* FVornicTourAnchors::Find(const FName& AnchorName, const UWidget* Root)
{
	const TArray<TWeakObjectPtr<UWidget>>* Entries = VornicTourAnchorsImpl::VornicTourAnchorMap().Find(AnchorName);
	if (!Entries)
	{
		return nullptr;
	}
	// Newest first: if two widgets share a name and both pass the tests, the one registered last
	// is returned.
	for (int32 Index = Entries->Num() - 1; Index >= 0; --Index)
	{
		UWidget* Widget = (*Entries)[Index].Get();
		if (Widget && (!Root || IsInside(Widget, Root)) && IsOnScreen(Widget))
		{
			return Widget;
		}
	}
	return nullptr;
}

// The widget counts as inside itself, since the climb starts at Widget before taking a step up.
bool FVornicTourAnchors::IsInside(const UWidget* Widget, const UWidget* Root)
{
	int32 Depth = 0;
	for (const UWidget* Current = Widget; Current && Depth < VornicTourAnchorsImpl::MaxDepth; Current = VornicTourAnchorsImpl::Up(Current), ++Depth)
	{
		if (Current == Root)
		{
			return true;
		}
	}
	return false;
}

bool FVornicTourAnchors::IsOnScreen(const UWidget* Widget)
{
	if (!Widget || !Widget->GetCachedWidget().IsValid())
	{
		return false;
	}
	// This size comes from the last layout pass, so a widget that has not been laid out yet still
	// reads as zero and is rejected.
	const FVector2D Size = Widget->GetCachedGeometry().GetLocalSize();
	if (Size.X <= 1.0 || Size.Y <= 1.0)
	{
		return false;
	}
	int32 Depth = 0;
	for (const UWidget* Current = Widget; Current && Depth < VornicTourAnchorsImpl::MaxDepth; ++Depth)
	{
		if (!Current->IsVisible())
		{
			return false;
		}
		UWidget* Next = VornicTourAnchorsImpl::Up(Current);
		// A switcher's inactive page can still report itself visible, so the page on the path is
		// compared with the active one.
		if (const UWidgetSwitcher* Switcher = Cast<UWidgetSwitcher>(Next); Switcher && Switcher->GetActiveWidget() != Current)
		{
			return false;
		}
		Current = Next;
	}
	return true;
}
