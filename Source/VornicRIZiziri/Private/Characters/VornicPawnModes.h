// What the user pawns that keep their modes in an interaction handler share: the one widget pointer
// switched on or off, and measuring and drawing switched the same way (switching one on first leaves
// the other modes for the pawn's default one, interaction id 2 erases, and the menu shows the mode).
#pragma once

#include "CoreMinimal.h"
#include "Components/WidgetInteractionComponent.h"
#include "Interaction/VornicInteractionHandler.h"

namespace VornicPawnModes
{
	// Nothing when the pointer already is in that state; activating takes the virtual user index.
	inline void SetWidgetPointerActive(UWidgetInteractionComponent* Pointer, bool bActive, int32 UserIndex)
	{
		if (!Pointer || Pointer->IsActive() == bActive)
		{
			return;
		}
		if (bActive)
		{
			Pointer->VirtualUserIndex = UserIndex;
			Pointer->Activate(false);
		}
		else
		{
			Pointer->Deactivate();
		}
	}

	using FIsModeActive = bool (UVornicInteractionHandler::*)() const;
	using FSetModeActive = void (UVornicInteractionHandler::*)(bool, const TSet<int32>&);

	// The pawn has InteractionHandler, ResetToDefaultMode() and SetMenuButtonState().
	template <typename TPawn>
	void ToggleMode(TPawn& Pawn, FIsModeActive IsActive, FSetModeActive SetActive)
	{
		UVornicInteractionHandler* Handler = Pawn.InteractionHandler;
		if (!Handler)
		{
			return;
		}
		const bool bActive = (Handler->*IsActive)();
		if (!bActive)
		{
			Pawn.ResetToDefaultMode();
		}
		static const TSet<int32> EraseIds = {2};
		(Handler->*SetActive)(!bActive, EraseIds);
		Pawn.SetMenuButtonState();
	}
}
