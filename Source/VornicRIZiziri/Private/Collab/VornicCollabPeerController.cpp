/*
 * Sets up a controller for a collaboration peer that neither replicates nor ticks, and releases
 * its pawn before play ends.
 */
#include "Collab/VornicCollabPeerController.h"

AVornicCollabPeerController::AVornicCollabPeerController()
{
	SetIsCollabProxy(true);
	CollabPeerId = -1;
	bAutoManageActiveCameraTarget = false;
	SetReplicates(false);
	PrimaryActorTick.bCanEverTick = false;
}

void AVornicCollabPeerController::BeginPlay()
{
	APlayerController::BeginPlay();
}

void AVornicCollabPeerController::Tick(float DeltaSeconds)
{
	// Naming AActor here bypasses APlayerController's own tick work.
	AActor::Tick(DeltaSeconds);
}

void AVornicCollabPeerController::EndPlay(const EEndPlayReason::Type Reason)
{
	if (GetPawn())
	{
		UnPossess();
	}
	APlayerController::EndPlay(Reason);
}
