#include "GUI/SceneUI/VornicSceneUIVRRoot.h"

void UVornicSceneUIVRRoot::SetUIVisible(bool bVisible, bool bAnimate)
{
	(void)bAnimate;
	const bool bChanged = bVisible != bUIVisible;
	bUIVisible = bVisible;
	if (bChanged)
	{
		OnUIVisibilityChanged.Broadcast(bUIVisible);
	}
}

void UVornicSceneUIVRRoot::ShowPanel(EVornicSceneUITool Tool, bool bAnimate)
{
	(void)bAnimate;
	if (Tool == CurrentTool)
	{
		return;
	}
	CurrentTool = Tool;
	OnToolSelected.Broadcast(Tool);
}
