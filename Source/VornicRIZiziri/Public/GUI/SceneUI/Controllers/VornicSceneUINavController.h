// Connects the shell's navigation and interaction choices to the player's pawn and shows the
// character's current navigation mode, speed and interaction mode back in the shell.
#pragma once

#include "CoreMinimal.h"
#include "GUI/SceneUI/Controllers/VornicSceneUISubController.h"
#include "GUI/SceneUI/VornicSceneUITypes.h"
#include "VornicSceneUINavController.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUINavController : public UVornicSceneUISubController
{
	GENERATED_BODY()

public:
	void BindRoot(UVornicSceneUIRootBase* Root) override;
	void UnbindRoot(UVornicSceneUIRootBase* Root) override;

	// Shows the character's navigation mode and speed, and its interaction mode.
	void RefreshNavState();
	void RefreshInteractionMode();
	int32 GetNavRefreshCount() const { return NavRefreshCount; }
	int32 GetModeRefreshCount() const { return ModeRefreshCount; }

private:
	int32 NavRefreshCount = 0;
	int32 ModeRefreshCount = 0;
};
