#include "GUI/SceneUI/Controllers/VornicSceneUINavController.h"

#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"

void UVornicSceneUINavController::BindRoot(UVornicSceneUIRootBase* Root)
{
	(void)Root;
}

void UVornicSceneUINavController::UnbindRoot(UVornicSceneUIRootBase* Root)
{
	(void)Root;
}

void UVornicSceneUINavController::RefreshNavState()
{
	++NavRefreshCount;
}

void UVornicSceneUINavController::RefreshInteractionMode()
{
	++ModeRefreshCount;
}
