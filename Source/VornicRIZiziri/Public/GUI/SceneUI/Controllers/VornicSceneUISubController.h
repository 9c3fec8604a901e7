// The base of the shell's sub-controllers: each binds to whichever root the scene-UI controller
// serves and releases its timers and bindings when the controller shuts down.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "VornicSceneUISubController.generated.h"

class UVornicSceneUIController;
class UVornicSceneUIRootBase;

UCLASS()
class VORNICRIZIZIRI_API UVornicSceneUISubController : public UObject
{
	GENERATED_BODY()

public:
	// Subscribe to the root's widgets and events, and undo that.
	virtual void BindRoot(UVornicSceneUIRootBase* Root) { (void)Root; }
	virtual void UnbindRoot(UVornicSceneUIRootBase* Root) { (void)Root; }
	// Release timers, tickers and service bindings.
	virtual void Shutdown() {}

	// What the controller tells the tool sub-controllers when panels open and close; each tool's
	// controller overrides the ones it serves.
	virtual void EnterMaterialMode() {}
	virtual void ExitMaterialMode() {}
	virtual void ResetCapturedTool() {}
	virtual void NotifyNotesClosed() {}
	// The notes panel opened: fetch the feedback cards and the pool and refresh the notes.
	virtual void OnDashboardReady() {}
	virtual void RefreshAudioDevices() {}
	// This sub-controller's own panel was opened (the catalog reloads its current page, the
	// environment and search panels their contents).
	virtual void RefreshOpenedPanel() {}
	// The material tool: true while material mode is on, with the character's interaction mode
	// from before it.
	virtual bool GetModeBeforeMaterial(uint8& OutMode) const { (void)OutMode; return false; }
	// The notes tool: drawing leaves any note it was attached to and its drawing actor hides.
	virtual void DetachNoteDrawing() {}

	UPROPERTY(Transient)
	UVornicSceneUIController* Owner = nullptr;
};
