// Which classes serve the shell's tools: the sub-controller of each tool slot and the panel of each
// tool. The shell's controller and roots create what is registered here; a tool without a class gets
// none. The tools' own classes are listed once, in the registry's source file.
#pragma once

#include "CoreMinimal.h"
#include "GUI/SceneUI/VornicSceneUIEnums.h"

class UClass;

// The tool sub-controllers in the order the controller creates and binds them.
enum class EVornicSceneUIToolSlot : uint8
{
	Catalog = 0,
	Environment = 1,
	ColorPicker = 2,
	Material = 3,
	Notes = 4,
	Search = 5,
	Count = 6,
};

class VORNICRIZIZIRI_API FVornicSceneUIToolRegistry
{
public:
	// The class serving a slot (a UVornicSceneUISubController), or null.
	static UClass* ControllerClass(EVornicSceneUIToolSlot Slot);
	// The panel class of a tool (a portal widget, normally a UVornicSceneUIPanelBase), or null.
	static UClass* PanelClass(EVornicSceneUITool Tool);

	// Replaces the class of a slot or tool (null removes it); a class of the wrong kind is refused.
	static bool RegisterController(EVornicSceneUIToolSlot Slot, UClass* Class);
	static bool RegisterPanel(EVornicSceneUITool Tool, UClass* Class);
	// Back to the built-in list.
	static void ResetToBuiltIn();
};
