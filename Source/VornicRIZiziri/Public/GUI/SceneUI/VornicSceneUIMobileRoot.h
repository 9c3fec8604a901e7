// The touch-screen shell: the shared shell pieces and the touch-only controls on one full-screen
// canvas. In chrome-only mode it shows no shell chrome and does not open.
#pragma once

#include "CoreMinimal.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "VornicSceneUIMobileRoot.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIMobileRoot : public UVornicSceneUIRootBase
{
	GENERATED_BODY()

public:
	void SetUIVisible(bool bVisible, bool bAnimate) override;
	void SetChromeOnly(bool bInChromeOnly) override;
	bool IsChromeOnly() const override { return bChromeOnly; }
	void ShowPanel(EVornicSceneUITool Tool, bool bAnimate) override;

protected:
	void BuildLayout() override;

private:
	bool bChromeOnly = false;
};
