// Who a worn gadget stays visible to: in a relay collaboration only its wearer's own machine sees
// it; elsewhere the player whose id the gadget names.
#pragma once

#include "CoreMinimal.h"

class AVornicController;
class UObject;

namespace VornicGadgetOwner
{
	// An active scene session exists or the collaboration manager is in a lobby.
	VORNICRIZIZIRI_API bool IsRelaySession(const UObject* Context);
	// The controller's player id; -1 for a missing controller or player state.
	VORNICRIZIZIRI_API int32 PlayerIdOf(const AVornicController* Controller);
	// Whether a gadget hidden from other players is hidden for this machine's player.
	VORNICRIZIZIRI_API bool HiddenForLocalPlayer(const UObject* Context, bool bHiddenFromOthers, const AVornicController* OwnerController, int32 OwnerPlayerId);
}
