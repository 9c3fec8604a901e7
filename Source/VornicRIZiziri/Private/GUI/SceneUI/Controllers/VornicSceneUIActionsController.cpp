#include "GUI/SceneUI/Controllers/VornicSceneUIActionsController.h"

#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Data/VornicData.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIModeDock.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "GUI/SceneUI/VornicSceneUIToolRail.h"
#include "GUI/SceneUI/VornicSceneUITopBar.h"
#include "Managers/VornicFeatureManager.h"

void UVornicSceneUIActionsController::BindRoot(UVornicSceneUIRootBase* Root)
{
	(void)Root;
}

void UVornicSceneUIActionsController::UnbindRoot(UVornicSceneUIRootBase* Root)
{
	(void)Root;
}

void UVornicSceneUIActionsController::Shutdown()
{
}

void UVornicSceneUIActionsController::ApplyPermissions()
{
	UVornicFeatureManager* Features = Owner ? Owner->GetFeatureManager() : nullptr;
	UVornicSceneUIRootBase* Root = Owner ? Owner->Root : nullptr;
	if (!Features || !Root)
	{
		return;
	}
	++PermissionPasses;
	AVornicController* Player = Owner->GetSimController();

	// The tool rail: tools by the document's hub-menu pages; the rail only while the player may
	// interact; no catalog in mechanical navigation.
	if (UVornicSceneUIToolRail* Rail = Root->ToolRail)
	{
		const UVornicData* Data = Owner->GetSimData();
		const bool bNotesCollected = Data && !Data->GetDashboardProjectGuid().IsEmpty() && Data->GetDashboardCollectNotes();
		Rail->SetToolVisible(EVornicSceneUITool::Catalog, Features->IsHubMenuCenterEnabled(EHubMenuCanterType::Catalog));
		Rail->SetToolVisible(EVornicSceneUITool::Environment, Features->IsHubMenuCenterEnabled(EHubMenuCanterType::Enviroment));
		Rail->SetToolVisible(EVornicSceneUITool::Material, Features->IsHubMenuCenterEnabled(EHubMenuCanterType::Material));
		Rail->SetToolVisible(EVornicSceneUITool::Notes, Features->IsHubMenuCenterEnabled(EHubMenuCanterType::Notes) && bNotesCollected);
		Rail->SetToolVisible(EVornicSceneUITool::Search, Features->IsHubMenuCenterEnabled(EHubMenuCanterType::Search));
		if (Player)
		{
			const bool bInteract = Player->GetEnableInteract();
			Rail->SetRailEnabled(bInteract);
			if (!bInteract && Root->CurrentTool != EVornicSceneUITool::None)
			{
				Root->ShowPanel(EVornicSceneUITool::None, true);
			}
			const bool bMechanical = Player->GetViewerMode() == ENavigationMode::eMechanical;
			Rail->SetToolEnabled(EVornicSceneUITool::Catalog, !bMechanical);
			if (bMechanical && Root->CurrentTool == EVornicSceneUITool::Catalog)
			{
				Root->ShowPanel(EVornicSceneUITool::None, true);
			}
		}
		else
		{
			Rail->SetRailEnabled(true);
			Rail->SetToolEnabled(EVornicSceneUITool::Catalog, true);
		}
	}

	Root->SetChromeOnly(!Features->IsHubMenuEnabled());

	if (UVornicSceneUITopBar* Bar = Cast<UVornicSceneUITopBar>(Root->GetTopBar()))
	{
		Bar->SetNavModesVisible(Features->IsHubMenuEnabled() && Features->IsHubMenuCenterEnabled(EHubMenuCanterType::Nav));
	}

	if (UVornicSceneUIModeDock* Dock = Root->ModeDock)
	{
		const bool bInteract = !Player || Player->GetEnableInteract();
		const bool bMechanical = Player && Player->GetViewerMode() == ENavigationMode::eMechanical;
		auto Allowed = [Features](EInteractionMode Mode) { return Features->IsInteractionModeEnabled(uint8(Mode)); };
		Dock->SetModeEnabled(EVornicSceneUIInteractionMode::SceneBuilding, bInteract && !bMechanical && Allowed(EInteractionMode::SceneBuilding));
		Dock->SetModeEnabled(EVornicSceneUIInteractionMode::List, bInteract && Allowed(EInteractionMode::List));
		Dock->SetModeEnabled(EVornicSceneUIInteractionMode::LargeNavigation, bInteract && !bMechanical && Allowed(EInteractionMode::LargeNavigation));
		Dock->SetModeEnabled(EVornicSceneUIInteractionMode::Measurement, bInteract && !bMechanical && Allowed(EInteractionMode::Measurement));
		Dock->SetModeEnabled(EVornicSceneUIInteractionMode::Drawing, bInteract && !bMechanical && Allowed(EInteractionMode::Drawing));
	}
}
