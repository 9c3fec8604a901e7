// One audio device as the viewer's menus show it.
#pragma once

#include "CoreMinimal.h"

struct FVornicAudioDevice
{
	// The name shown to the user.
	FString Name;
	// The device's identifier; its name when it has none.
	FString Id;
};
