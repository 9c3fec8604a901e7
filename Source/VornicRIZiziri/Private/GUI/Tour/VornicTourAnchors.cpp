#include "GUI/Tour/VornicTourAnchors.h"

#include "Components/Widget.h"
#include "UObject/WeakObjectPtr.h"

namespace VornicTourAnchorsImpl
{
	TMap<FString, TArray<TWeakObjectPtr<UWidget>>>& Registry()
	{
		static TMap<FString, TArray<TWeakObjectPtr<UWidget>>> Map;
		return Map;
	}
}

void FVornicTourAnchors::Register(const FString& AnchorName, UWidget* Widget)
{
	if (AnchorName.IsEmpty() || !Widget)
	{
		return;
	}
	TArray<TWeakObjectPtr<UWidget>>& Entries = VornicTourAnchorsImpl::Registry().FindOrAdd(AnchorName);
	// Widgets that are gone are dropped as new ones come.
	Entries.RemoveAll([](const TWeakObjectPtr<UWidget>& Entry) { return !Entry.IsValid(); });
	Entries.AddUnique(TWeakObjectPtr<UWidget>(Widget));
}

TArray<UWidget*> FVornicTourAnchors::Find(const FString& AnchorName)
{
	TArray<UWidget*> Live;
	if (const TArray<TWeakObjectPtr<UWidget>>* Entries = VornicTourAnchorsImpl::Registry().Find(AnchorName))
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
