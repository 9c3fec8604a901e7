// What changed in the settings database, for the screens that show it: raised on the game thread
// after a write that changed the stored enterprise keys or device attributes (a write made on
// another thread raises it on the next pass of the game thread).
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"

struct VORNICCORE_API FVornicDatabaseEvents
{
	static FSimpleMulticastDelegate& OnEnterpriseKeysChanged();
	static FSimpleMulticastDelegate& OnDeviceAttributesChanged();

	// Raises the event on the game thread: at once when this is the game thread, else queued.
	static void Notify(FSimpleMulticastDelegate& (*Event)());
};
