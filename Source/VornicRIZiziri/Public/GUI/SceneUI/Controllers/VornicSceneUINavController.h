// Connects the shell's navigation and interaction choices to the player's pawn and shows the
// character's current navigation mode, speed and interaction mode back in the shell.
#pragma once

#include "CoreMinimal.h"
#include "Engine/TimerHandle.h"
#include "GUI/SceneUI/Controllers/VornicSceneUISubController.h"
#include "GUI/SceneUI/VornicSceneUIEnums.h"
#include "VornicSceneUINavController.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUINavController : public UVornicSceneUISubController
{
	GENERATED_BODY()

public:
	void BindRoot(UVornicSceneUIRootBase* Root) override;
	void UnbindRoot(UVornicSceneUIRootBase* Root) override;

	void HandleInteractionModeSelected(EVornicSceneUIInteractionMode Mode);
	void HandleNavModeChanged(EVornicSceneUINavMode Mode);
	void HandleNavSpeedChanged(int32 Step);
	UFUNCTION()
	void HandleDelayedFlyEnable();

	// Shows the character's navigation mode and speed, and its interaction mode.
	void RefreshNavState();
	void RefreshInteractionMode();

	// The character's interaction mode value for a shell mode, and back.
	static uint8 CharacterModeFor(EVornicSceneUIInteractionMode Mode);
	static EVornicSceneUIInteractionMode ShellModeFor(uint8 CharacterMode);
	// The player controller's speed word for a step (clamped to 0..2).
	static const TCHAR* SpeedWordFor(int32 Step);

	bool bPendingFly = false;
	bool bPendingExplore = false;
	FTimerHandle FlyEnableTimer;
	FTimerHandle RefreshTimer;
};
