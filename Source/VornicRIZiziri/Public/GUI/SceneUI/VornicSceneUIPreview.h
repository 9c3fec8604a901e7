// Console toggles that put a form of the scene shell on the screen of the running world with demo
// content, without a loaded scene: "Vornic.NewSceneUI" shows the desktop shell, "Vornic.NewSceneUIMobile"
// the touch shell and "Vornic.NewSceneUIVR" the headset menu on the flat screen.
#pragma once

#include "CoreMinimal.h"

class UVornicSceneUIRoot;
class UWorld;

namespace VornicSceneUIPreview
{
	// Shows the desktop shell preview (replacing a leftover one); null without a player.
	VORNICRIZIZIRI_API UVornicSceneUIRoot* SpawnSceneUIPreview(UWorld* World);
	// Removes the preview and its confirmation dialog.
	VORNICRIZIZIRI_API void TearDownSceneUIPreview();
	VORNICRIZIZIRI_API void ToggleSceneUIPreview(UWorld* World);
	VORNICRIZIZIRI_API UVornicSceneUIRoot* GetSceneUIPreview();
}
