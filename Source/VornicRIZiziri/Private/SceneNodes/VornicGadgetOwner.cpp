/*
 * Decides whether a gadget is hidden for the local player, by comparing controllers in a relay
 * session and player ids otherwise. An id of -1 stands for no usable player.
 */
#include "SceneNodes/VornicGadgetOwner.h"

#include "Characters/VornicController.h"
#include "Characters/VornicLocalPlayer.h"
#include "Engine/World.h"
#include "GameFramework/PlayerState.h"
#include "Managers/VornicCollabSceneSession.h"

namespace VornicGadgetOwner
{
	bool IsRelaySession(const UObject* Context)
	{
		return UVornicCollabSceneSession::IsRelaySession(Context);
	}

	int32 PlayerIdOf(const AVornicController* Controller)
	{
		if (!IsValid(Controller) || Controller->IsActorBeingDestroyed())
		{
			return -1;
		}
		const APlayerState* State = Controller->PlayerState;
		return IsValid(State) && !State->IsActorBeingDestroyed() ? State->GetPlayerId() : -1;
	}

	bool HiddenForLocalPlayer(const UObject* Context, bool bHiddenFromOthers, const AVornicController* OwnerController, int32 OwnerPlayerId)
	{
		if (!bHiddenFromOthers)
		{
			return false;
		}
		const UWorld* World = Context ? Context->GetWorld() : nullptr;
		const AVornicController* Local = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
		if (IsRelaySession(Context))
		{
			// A wearer on its way out is nobody's: the gadget is hidden for every player.
			return !(IsValid(OwnerController) && !OwnerController->IsActorBeingDestroyed() && OwnerController == Local);
		}
		// An unknown owner hides the gadget from nobody.
		if (OwnerPlayerId == -1)
		{
			return false;
		}
		const int32 LocalId = PlayerIdOf(Local);
		// With owner 7, local player 7 sees the gadget and player 3 does not; a local player
		// without an id counts as someone else.
		return LocalId == -1 || LocalId != OwnerPlayerId;
	}
}
