/*
 * Maps tool slots to controller classes and tools to panel classes, starting from built-in entries
 * that can be replaced at run time. Lookups and registrations share one static table, built on
 * first use, so a registration affects the lookups that follow it. Lookups return null for a key
 * out of range and for an entry that was emptied. ResetToBuiltIn drops the replacements.
 */
#include "GUI/SceneUI/VornicSceneUIToolRegistry.h"

#include "GUI/SceneUI/Controllers/VornicSceneUISubController.h"
#include "GUI/SceneUI/VornicSceneUIPanelBase.h"
#include "GUI/SceneUI/Tools/VornicSceneUICatalogController.h"
#include "GUI/SceneUI/Tools/VornicSceneUICatalogPanel.h"
#include "GUI/SceneUI/Tools/VornicSceneUIColorPickerController.h"
#include "GUI/SceneUI/Tools/VornicSceneUIEnvironmentController.h"
#include "GUI/SceneUI/Tools/VornicSceneUIEnvironmentPanel.h"
#include "GUI/SceneUI/Tools/VornicSceneUIMaterialController.h"
#include "GUI/SceneUI/Tools/VornicSceneUIMaterialPanel.h"
#include "GUI/SceneUI/Tools/VornicSceneUINotesController.h"
#include "GUI/SceneUI/Tools/VornicSceneUINotesPanel.h"
#include "GUI/SceneUI/Tools/VornicSceneUISearchController.h"
#include "GUI/SceneUI/Tools/VornicSceneUISearchPanel.h"

namespace VornicSceneUIToolTable
{
	// Controllers grows with the slot enum's Count, but Panels has a fixed size. A tool added
	// after Search needs Panels enlarged and ValidPanelIndex raised together; raising the check
	// alone would let lookups run past the array.
	struct FTable
	{
		UClass* Controllers[int32(EVornicSceneUIToolSlot::Count)] = {};
		// Indexed by EVornicSceneUITool (None stays empty).
		UClass* Panels[6] = {};
	};

	// The tools' built-in classes, one line each, e.g.
	//   Table.Controllers[int32(EVornicSceneUIToolSlot::Catalog)] = UVornicSceneUICatalogController::StaticClass();
	//   Table.Panels[int32(EVornicSceneUITool::Catalog)] = UVornicSceneUICatalogPanel::StaticClass();
	void FillBuiltIn(FTable& Table)
	{
		Table.Controllers[int32(EVornicSceneUIToolSlot::Catalog)] = UVornicSceneUICatalogController::StaticClass();
		Table.Controllers[int32(EVornicSceneUIToolSlot::Environment)] = UVornicSceneUIEnvironmentController::StaticClass();
		Table.Controllers[int32(EVornicSceneUIToolSlot::ColorPicker)] = UVornicSceneUIColorPickerController::StaticClass();
		Table.Controllers[int32(EVornicSceneUIToolSlot::Material)] = UVornicSceneUIMaterialController::StaticClass();
		Table.Controllers[int32(EVornicSceneUIToolSlot::Notes)] = UVornicSceneUINotesController::StaticClass();
		Table.Controllers[int32(EVornicSceneUIToolSlot::Search)] = UVornicSceneUISearchController::StaticClass();
		Table.Panels[int32(EVornicSceneUITool::Catalog)] = UVornicSceneUICatalogPanel::StaticClass();
		Table.Panels[int32(EVornicSceneUITool::Environment)] = UVornicSceneUIEnvironmentPanel::StaticClass();
		Table.Panels[int32(EVornicSceneUITool::Material)] = UVornicSceneUIMaterialPanel::StaticClass();
		Table.Panels[int32(EVornicSceneUITool::Notes)] = UVornicSceneUINotesPanel::StaticClass();
		Table.Panels[int32(EVornicSceneUITool::Search)] = UVornicSceneUISearchPanel::StaticClass();
	}

	FTable& Get()
	{
		// Filling the table inside the initialiser delays the StaticClass calls until first use,
		// and C++ runs it only once.
		static FTable Table = [] {
			FTable Built;
			FillBuiltIn(Built);
			return Built;
		}();
		return Table;
	}

	bool ValidPanelIndex(EVornicSceneUITool Tool)
	{
		// None is refused although it has a place in the array, so that place stays empty.
		return Tool != EVornicSceneUITool::None && uint8(Tool) <= uint8(EVornicSceneUITool::Search);
	}
}

UClass* FVornicSceneUIToolRegistry::ControllerClass(EVornicSceneUIToolSlot Slot)
{
	return Slot < EVornicSceneUIToolSlot::Count ? VornicSceneUIToolTable::Get().Controllers[int32(Slot)] : nullptr;
}

UClass* FVornicSceneUIToolRegistry::PanelClass(EVornicSceneUITool Tool)
{
	return VornicSceneUIToolTable::ValidPanelIndex(Tool) ? VornicSceneUIToolTable::Get().Panels[int32(Tool)] : nullptr;
}

// A null Class is accepted and empties the slot. A class that does not derive from
// UVornicSceneUISubController is refused with false, and the previous entry stays.
bool FVornicSceneUIToolRegistry::RegisterController(EVornicSceneUIToolSlot Slot, UClass* Class)
{
	if (Slot >= EVornicSceneUIToolSlot::Count || (Class && !Class->IsChildOf(UVornicSceneUISubController::StaticClass())))
	{
		return false;
	}
	VornicSceneUIToolTable::Get().Controllers[int32(Slot)] = Class;
	return true;
}

// Follows the same rules as RegisterController, but a panel need only derive from
// UVornicNewPortalWidget, so users of the class must not assume a narrower base.
bool FVornicSceneUIToolRegistry::RegisterPanel(EVornicSceneUITool Tool, UClass* Class)
{
	if (!VornicSceneUIToolTable::ValidPanelIndex(Tool) || (Class && !Class->IsChildOf(UVornicNewPortalWidget::StaticClass())))
	{
		return false;
	}
	VornicSceneUIToolTable::Get().Panels[int32(Tool)] = Class;
	return true;
}

void FVornicSceneUIToolRegistry::ResetToBuiltIn()
{
	// Starting from an empty table also clears entries that FillBuiltIn does not set. The table is
	// overwritten in place, so references from Get stay valid.
	VornicSceneUIToolTable::Get() = VornicSceneUIToolTable::FTable();
	VornicSceneUIToolTable::FillBuiltIn(VornicSceneUIToolTable::Get());
}
