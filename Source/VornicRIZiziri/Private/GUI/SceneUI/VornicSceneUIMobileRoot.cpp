#include "GUI/SceneUI/VornicSceneUIMobileRoot.h"

#include "Components/CanvasPanel.h"

void UVornicSceneUIMobileRoot::BuildLayout()
{
	SetVisibility(ESlateVisibility::SelfHitTestInvisible);
	if (UCanvasPanel* Canvas = NewWidget<UCanvasPanel>(TEXT("SceneUIMobileCanvas")))
	{
		WidgetTree->RootWidget = Canvas;
		CreateToolPanels(false);
	}
}

void UVornicSceneUIMobileRoot::SetUIVisible(bool bVisible, bool bAnimate)
{
	(void)bAnimate;
	// The touch shell does not open while only its frame may show.
	if (bVisible && bChromeOnly)
	{
		return;
	}
	const bool bChanged = bVisible != bUIVisible;
	bUIVisible = bVisible;
	if (bChanged)
	{
		OnUIVisibilityChanged.Broadcast(bUIVisible);
	}
}

void UVornicSceneUIMobileRoot::SetChromeOnly(bool bInChromeOnly)
{
	if (bInChromeOnly == bChromeOnly)
	{
		return;
	}
	bChromeOnly = bInChromeOnly;
	if (bChromeOnly)
	{
		ShowPanel(EVornicSceneUITool::None, false);
		SetUIVisible(false, false);
	}
}

void UVornicSceneUIMobileRoot::ShowPanel(EVornicSceneUITool Tool, bool bAnimate)
{
	(void)bAnimate;
	if ((Tool != EVornicSceneUITool::None && bChromeOnly) || Tool == CurrentTool)
	{
		return;
	}
	CurrentTool = Tool;
	OnToolSelected.Broadcast(Tool);
}
