#include "GUI/SceneUI/VornicSceneUIRootBase.h"

#include "GUI/VornicHUD.h"

void UVornicSceneUIRootBase::ShowPanel(EVornicSceneUITool Tool, bool bShow)
{
	if (bShow && Tool != EVornicSceneUITool::None)
	{
		ShownPanel = Tool;
	}
	else if (Tool == EVornicSceneUITool::None || ShownPanel == Tool)
	{
		ShownPanel = EVornicSceneUITool::None;
	}
}

void UVornicSceneUIRootBase::SetUIVisible(bool bVisible, bool bAnimate)
{
	const bool bChanged = bUIVisible != bVisible;
	bUIVisible = bVisible;
	if (!bVisible)
	{
		ShownPanel = EVornicSceneUITool::None;
	}
	if (bChanged)
	{
		OnUIVisibilityChanged.Broadcast(bVisible, bAnimate);
	}
}

void UVornicSceneUIRootBase::ShowToast(const FString& Text)
{
	if (Text.IsEmpty())
	{
		return;
	}
	if (Toasts.Num() >= MaxToasts)
	{
		Toasts.RemoveAt(0);
	}
	Toasts.Add(Text);
}

void UVornicSceneUIRootBase::SetConnectionNotice(const FString& Text)
{
	if (Text.Equals(ConnectionNoticeCard, ESearchCase::IgnoreCase))
	{
		return;
	}
	ConnectionNoticeCard = Text;
}

void UVornicSceneUIRootBase::GetHudChrome(TArray<UWidget*>& OutChrome) const
{
	if (WidgetTree && WidgetTree->RootWidget)
	{
		OutChrome.Add(WidgetTree->RootWidget);
	}
}

void UVornicSceneUIController::Init(AVornicHUD* InHud, UVornicSceneUIRootBase* InRoot)
{
	Hud = InHud;
	Root = InRoot;
}

void UVornicSceneUIController::Shutdown()
{
	Root = nullptr;
}
