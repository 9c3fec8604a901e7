#include "Characters/VornicLocalPlayer.h"

#include "Engine/LocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/PlayerController.h"

namespace
{
	bool IsThisMachinesPlayer(const APlayerController& Controller, ENetMode NetMode)
	{
		if (Controller.Player != nullptr)
		{
			return Cast<ULocalPlayer>(Controller.Player) != nullptr;
		}
		// No player object yet: a client holds only its own controller; on a server, one without a
		// connection is not a remote player's.
		return NetMode == NM_Client ? Controller.GetLocalRole() == ROLE_AutonomousProxy : Controller.GetNetConnection() == nullptr;
	}
}

APlayerController* VornicLocalPlayer::GetController(const UWorld* World)
{
	if (World == nullptr || World->GetNetMode() == NM_DedicatedServer)
	{
		return nullptr;
	}
	const ENetMode NetMode = World->GetNetMode();
	for (const TWeakObjectPtr<AActor>& Entry : World->GetPlayerControllerActors())
	{
		APlayerController* Controller = Cast<APlayerController>(Entry.Get());
		if (Controller && !Controller->IsActorBeingDestroyed() && IsThisMachinesPlayer(*Controller, NetMode))
		{
			return Controller;
		}
	}
	return nullptr;
}
