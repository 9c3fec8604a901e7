// The colour picker of the scene UI shell: colours picked on the environment panel's wheels (and
// environment colours received from the room) change the scene's render settings through the
// environment tool.
#pragma once

#include "CoreMinimal.h"
#include "GUI/SceneUI/Controllers/VornicSceneUISubController.h"
#include "VornicSceneUIColorPickerController.generated.h"

class UVornicSceneUIRootBase;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIColorPickerController : public UVornicSceneUISubController
{
	GENERATED_BODY()

public:
	void BindRoot(UVornicSceneUIRootBase* Root) override;
	void UnbindRoot(UVornicSceneUIRootBase* Root) override;
	void HandleEnvColor(FName Key, FLinearColor Color);
};
