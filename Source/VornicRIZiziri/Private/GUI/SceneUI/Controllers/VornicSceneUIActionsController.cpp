#include "GUI/SceneUI/Controllers/VornicSceneUIActionsController.h"

#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"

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
	if (!Owner || !Owner->Root || !Owner->GetFeatureManager())
	{
		return;
	}
	++PermissionPasses;
}
