// The preview portal's library with one item selected and the inspector open, for pictures: the
// item's id (the preview's "demo-1" when none is given) and "collapsed" for the rail instead.
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopUpdatesModal.h"
#include "HAL/IConsoleManager.h"

namespace VornicLibraryPreview
{
	void SelectPreviewItem(const TArray<FString>& Args, UWorld* World)
	{
		(void)World;
		UVornicNewPortalDesktopRoot* Root = UVornicNewPortalDesktopRoot::GetActivePortalRoot();
		if (!Root || !Root->bPreviewData)
		{
			return;
		}
		// The preview's start-up modal would cover the library.
		if (Root->UpdatesModal)
		{
			Root->UpdatesModal->SetVisibility(ESlateVisibility::Collapsed);
		}
		FString Guid = TEXT("demo-1");
		bool bCollapsed = false;
		for (const FString& Arg : Args)
		{
			if (Arg.Equals(TEXT("collapsed"), ESearchCase::IgnoreCase))
			{
				bCollapsed = true;
			}
			else if (!Arg.IsEmpty())
			{
				Guid = Arg;
			}
		}
		Root->SetInspectorCollapsed(bCollapsed);
		Root->SelectItemByGuid(Guid);
	}

	FAutoConsoleCommandWithWorldAndArgs GLibraryPreview(TEXT("Vornic.NewPortalUI.Library"),
		TEXT("Selects an item of the preview portal's library (an id, else the first model) and opens the inspector; \"collapsed\" keeps the rail."),
		FConsoleCommandWithWorldAndArgsDelegate::CreateStatic(&SelectPreviewItem));
}
