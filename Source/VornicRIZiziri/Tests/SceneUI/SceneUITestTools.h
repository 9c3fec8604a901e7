// Tool sub-controllers and a panel for the shell's tests: the controllers write what they were told
// into one shared log ("Material.Enter", "Notes.Closed", ...), the panel has a title and one row.
#pragma once

#include "CoreMinimal.h"
#include "Components/TextBlock.h"
#include "Components/VerticalBox.h"
#include "GUI/SceneUI/Controllers/VornicSceneUISubController.h"
#include "GUI/SceneUI/VornicSceneUIPanelBase.h"
#include "GUI/SceneUI/Tools/VornicSceneUIColorPickerController.h"
#include "GUI/SceneUI/Tools/VornicSceneUIEnvironmentController.h"
#include "GUI/SceneUI/Tools/VornicSceneUINotesController.h"
#include "Managers/VornicHardwareManager.h"
#include "Misc/ConfigCacheIni.h"
#include "SceneUITestTools.generated.h"

// The device category the process detects ("DesktopComputer", "TouchScreen", ...), from now on.
inline void SceneUIUseDevice(const TCHAR* Category)
{
	// A test process may not have set up the config system yet, and the write below needs it.
	if (GConfig == nullptr)
	{
		FConfigCacheIni::InitializeConfigSystem();
	}
	GConfig->SetString(TEXT("/Script/VornicCore.VornicHardwareManager"), TEXT("DeviceCategory"), Category, GGameIni);
	*FVornicHardwareManager::Get() = FVornicHardwareManager();
	// Init comes last so that it runs on a manager put back to its defaults, with the category
	// already in the config. The reset assigns through the pointer, so the manager keeps its
	// address and code that holds it still sees the same object. The setting is not undone here: a
	// test that needs another category has to call this again.
	FVornicHardwareManager::Get()->Init();
}

namespace SceneUITestLog
{
	inline TArray<FString>& Get()
	{
		// A static local of an inline function is one object for the whole program, so every test
		// file that includes this header shares the log. It is created on first use and is not
		// emptied here, so entries stay until a test clears them.
		static TArray<FString> Log;
		return Log;
	}
}

// Every hook the shell calls on a tool controller, written to the log under the tool's label.
#define SCENEUI_TEST_TOOL_HOOKS                                                                                  \
public:                                                                                                          \
	void BindRoot(UVornicSceneUIRootBase* Root) override { Note(Root ? TEXT("Bind") : TEXT("BindNull")); }       \
	void UnbindRoot(UVornicSceneUIRootBase* Root) override { (void)Root; Note(TEXT("Unbind")); }                 \
	void Shutdown() override { Note(TEXT("Shutdown")); }                                                         \
	void EnterMaterialMode() override { Note(TEXT("Enter")); }                                                   \
	void ExitMaterialMode() override { Note(TEXT("Exit")); }                                                     \
	void ResetCapturedTool() override { Note(TEXT("Reset")); }                                                   \
	void NotifyNotesClosed() override { Note(TEXT("Closed")); }                                                  \
	void OnDashboardReady() override { Note(TEXT("Dashboard")); }                                                \
	void RefreshAudioDevices() override { Note(TEXT("Audio")); }                                                 \
	void RefreshOpenedPanel() override { Note(TEXT("Refresh")); }                                                \
	FString Label;                                                                                               \
                                                                                                                 \
private:                                                                                                         \
	void Note(const TCHAR* What) const { SceneUITestLog::Get().Add(Label + TEXT(".") + What); }

// Set Label after creating the object, otherwise entries start with a bare dot, as in ".Enter".
// The hooks do not call their parent versions, so a call leaves a log entry and has no other
// effect.
UCLASS()
class USceneUITestTool : public UVornicSceneUISubController
{
	GENERATED_BODY()
	SCENEUI_TEST_TOOL_HOOKS
};

// The slots whose controllers have their own class stand in with subclasses of those.
UCLASS()
class USceneUITestEnvironmentTool : public UVornicSceneUIEnvironmentController
{
	// The macro opens with public and ends in a private section, so anything added after it is
	// private unless given its own access label.
	GENERATED_BODY()
	SCENEUI_TEST_TOOL_HOOKS
};

// Since the hooks replace the parent's versions, the real colour picker's own handling of these
// calls does not run in tests.
UCLASS()
class USceneUITestColorPickerTool : public UVornicSceneUIColorPickerController
{
	GENERATED_BODY()
	SCENEUI_TEST_TOOL_HOOKS
};

// NotifyNotesClosed is overridden here too, so closing the notes shows up as an entry instead of
// running the real controller's code.
UCLASS()
class USceneUITestNotesTool : public UVornicSceneUINotesController
{
	GENERATED_BODY()
	SCENEUI_TEST_TOOL_HOOKS
};

UCLASS()
class USceneUITestPanel : public UVornicSceneUIPanelBase
{
	GENERATED_BODY()

public:
	FString PanelTitle() const override { return TEXT("Catalog tools"); }

protected:
	// Rows go into the box that NewPanelScrollBody returns, not straight into Body, so the single
	// row is built along the same path as scrolling panel content.
	void BuildPanelContent(UVerticalBox* Body) override
	{
		UVerticalBox* Rows = NewPanelScrollBody(Body);
		AddRow(Rows, NewSubHeader(TEXT("Items")), 10.f);
	}
};
