// The preview portal's library with one item selected and the inspector open, for pictures: the
// item's id (the preview's "demo-1" when none is given), "collapsed" for the rail instead, "detail"
// to open the item's detail dialog over it, "edit" for its edit dialog (with "picture=<file>" as the
// picture chosen for it) and "upload" to run the preview's upload behind the loading overlay.
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopInspector.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopRoot.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopUpdatesModal.h"
#include "Data/VornicData.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "HAL/IConsoleManager.h"

namespace VornicLibraryPreview
{
	void SelectPreviewItem(const TArray<FString>& Args, UWorld* World)
	{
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
		bool bEdit = false;
		bool bUpload = false;
		FString Picture;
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
			else if (Arg.Equals(TEXT("edit"), ESearchCase::IgnoreCase))
			{
				bEdit = true;
			}
			else if (Arg.Equals(TEXT("upload"), ESearchCase::IgnoreCase))
			{
				bUpload = true;
			}
			else if (Arg.StartsWith(TEXT("picture="), ESearchCase::IgnoreCase))
			{
				Picture = Arg.Mid(8);
			}
			else if (!Arg.IsEmpty())
			{
				Guid = Arg;
			}
		}
		Root->SetInspectorCollapsed(bCollapsed);
		if (!Root->SelectItemByGuid(Guid) || !Root->Inspector)
		{
			return;
		}
		const FVornicNewPortalItemData Item = Root->Inspector->Item;
		if (bDetail)
		{
			Root->ShowItemDetails(Item);
		}
		if (bEdit)
		{
			Root->OpenEditModal(Item, {}, true, {});
			UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
			UVornicNewPortalController* Portal = GameInstance ? GameInstance->GetSubsystem<UVornicNewPortalController>() : nullptr;
			UVornicData* Data = Portal ? Portal->GetVornicData() : nullptr;
			if (!Picture.IsEmpty() && Data)
			{
				Root->SetEditModalPreview(Data->LoadTextureFromFile(Picture, false, true, false));
			}
		}
		if (bUpload)
		{
			Root->HandleItemAction(Item, EVornicNewPortalItemAction::Upload);
		}
	}

	FAutoConsoleCommandWithWorldAndArgs GLibraryPreview(TEXT("Vornic.NewPortalUI.Library"),
		TEXT("Selects an item of the preview portal's library (an id, else the first model) and opens the inspector; \"collapsed\" keeps the rail, \"detail\" opens its detail, \"edit\" its edit dialog (\"picture=<file>\" as its picture), \"upload\" runs an upload."),
		FConsoleCommandWithWorldAndArgsDelegate::CreateStatic(&SelectPreviewItem));
}
