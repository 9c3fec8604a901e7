// The headset shell on the hub menu's widget component: one card with the tool rail as a row and
// either the open tool panel or the mode dock and action stack below it.
#pragma once

#include "CoreMinimal.h"
#include "GUI/SceneUI/VornicSceneUIRootBase.h"
#include "VornicSceneUIVRRoot.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIVRRoot : public UVornicSceneUIRootBase
{
	GENERATED_BODY()

public:
	void SetUIVisible(bool bVisible, bool bAnimate) override;
	void ShowPanel(EVornicSceneUITool Tool, bool bAnimate) override;

	// The hub menu is being dragged by a pointer.
	void SetDragActive(bool bActive) { bDragActive = bActive; }
	bool IsDragActive() const { return bDragActive; }

private:
	bool bDragActive = false;
};
