#include "SceneNodes/VornicSceneState.h"

#include "Engine/World.h"
#include "System/VornicViewerGameMode.h"

AVornicSceneState::AVornicSceneState()
{
	bReplicates = true;
}

void AVornicSceneState::Apply()
{
	if (HasAuthority())
	{
		Multicast_Apply();
	}
}

void AVornicSceneState::Multicast_Apply_Implementation()
{
	++NumApplied;
	// The viewpoint: the game mode exists only where the state has authority.
	UWorld* World = GetWorld();
	if (bApplyCamera && HasAuthority() && World)
	{
		if (AVornicViewerGameMode* GameMode = World->GetAuthGameMode<AVornicViewerGameMode>())
		{
			FRotator View = CameraDirection.Rotation();
			View.Roll = 0.0;
			GameMode->TeleportAllPlayersTo(CameraLocation, View);
		}
	}
	OnApplied.Broadcast(this);
}
