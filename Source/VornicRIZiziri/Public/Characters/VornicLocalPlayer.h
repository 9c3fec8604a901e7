// This machine's own player. The world's first player controller is this machine's player only on a
// client or a viewer on its own: on a server it may belong to a remote player, and on a dedicated
// server every controller does. Code that means the user in front of this machine (its view, input,
// panels, device, the relay it reports through) asks here instead.
#pragma once

#include "CoreMinimal.h"
#include "Templates/Casts.h"

class APlayerController;
class UObject;
class UWorld;

namespace VornicLocalPlayer
{
	// The first player controller of the world that this machine's player holds: one of a local
	// player, the own controller of a network client, or one without a remote connection on a
	// server. Null without a world, on a dedicated server and while this machine has no player yet; a
	// remote player's controller is never returned.
	VORNICRIZIZIRI_API APlayerController* GetController(const UWorld* World);

	template <typename T>
	T* GetController(const UWorld* World)
	{
		// As the world's own typed look-up: a controller is an object first.
		return Cast<T>(reinterpret_cast<UObject*>(GetController(World)));
	}
}
