// The preview portal's library with one item selected and the inspector open, for pictures: the
// item's id (the preview's "demo-1" when none is given), "collapsed" for the rail instead, and
// "detail" to open the item's detail dialog over it.
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopInspector.h"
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
		bool bDetail = false;
		for (const FString& Arg : Args)
		{
			if (Arg.Equals(TEXT("collapsed"), ESearchCase::IgnoreCase))
			{
				bCollapsed = true;
			}
			else if (Arg.Equals(TEXT("detail"), ESearchCase::IgnoreCase))
			{
				bDetail = true;
			}
			else if (!Arg.IsEmpty())
			{
				Guid = Arg;
			}
		}
		Root->SetInspectorCollapsed(bCollapsed);
		if (Root->SelectItemByGuid(Guid) && bDetail && Root->Inspector)
		{
			Root->ShowItemDetails(Root->Inspector->Item);
		}
	}

	FAutoConsoleCommandWithWorldAndArgs GLibraryPreview(TEXT("Vornic.NewPortalUI.Library"),
		TEXT("Selects an item of the preview portal's library (an id, else the first model) and opens the inspector; \"collapsed\" keeps the rail, \"detail\" opens its detail."),
		FConsoleCommandWithWorldAndArgsDelegate::CreateStatic(&SelectPreviewItem));
}
