// The colour picker of the scene UI shell: the material panel's wheel changes the edited material's
// colour slot (here with authority, else through the player's RPC relay, told to the room first);
// colours picked on the environment panel's wheels (and environment colours received from the room)
// change the scene's render settings through the environment tool. It also moves the material
// panel's wheel to the edited material's colour.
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
	// The panel has stored the slot already; the wheel moves to that slot's colour.
	void HandleMaterialColorSlot(int32 Slot);
	// The key is the panel's single wheel ("Material.Color").
	void HandleMaterialColor(FName Key, FLinearColor Color);
	void PushMaterialColorToPanel();
};
