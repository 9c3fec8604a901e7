// What a user character holds: the interaction handler's grabs of the given ids, then the node the
// user moves in scene building.
#pragma once

#include "Characters/VornicCharacterInterface.h"
#include "Containers/ArrayView.h"

class UVornicInteractionHandler;

TArray<FGrabbedInfo> GetGrabbedOf(const UVornicInteractionHandler* Handler, TArrayView<const int32> Ids);
