// Console toggles that put a form of the scene shell on the screen of the running world with demo
// content, without a loaded scene: "Vornic.NewSceneUI" shows the desktop shell, "Vornic.NewSceneUIMobile"
// the touch shell, "Vornic.NewSceneUIVR" the headset menu on the flat screen, "Vornic.NewSceneUIAR" the
// AR shell ready to place, and "Vornic.NewLoadingScreen" the loading screen with cycling progress.
#pragma once

#include "CoreMinimal.h"

class UVornicSceneUIARRoot;
class UVornicSceneUILoadingScreen;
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
	VORNICRIZIZIRI_API void ToggleARPreview(UWorld* World);
	VORNICRIZIZIRI_API UVornicSceneUIARRoot* GetARPreview();
	VORNICRIZIZIRI_API void ToggleLoadingPreview(UWorld* World);
	VORNICRIZIZIRI_API UVornicSceneUILoadingScreen* GetLoadingPreview();
	// The loading preview's progress, kept between previews.
	VORNICRIZIZIRI_API float GetLoadingPreviewPercent();
}
