// The shell's actions: the action stack's buttons, the collaboration toggles and the permission pass
// that enables, dims and hides the shell's actions, tools and modes.
#pragma once

#include "CoreMinimal.h"
#include "GUI/SceneUI/Controllers/VornicSceneUISubController.h"
#include "VornicSceneUIActionsController.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUIActionsController : public UVornicSceneUISubController
{
	GENERATED_BODY()

public:
	void BindRoot(UVornicSceneUIRootBase* Root) override;
	void UnbindRoot(UVornicSceneUIRootBase* Root) override;
	void Shutdown() override;

	// Rewrites the shell from the current permissions; nothing without a bound root or feature manager.
	void ApplyPermissions();
	int32 GetPermissionPasses() const { return PermissionPasses; }

private:
	int32 PermissionPasses = 0;
};
