#include "Collab/VornicCollabPeerController.h"

AVornicCollabPeerController::AVornicCollabPeerController()
{
	SetIsCollabProxy(true);
	SetReplicates(false);
	PrimaryActorTick.bCanEverTick = false;
}
