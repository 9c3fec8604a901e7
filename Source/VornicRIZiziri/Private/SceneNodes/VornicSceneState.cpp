#include "SceneNodes/VornicSceneState.h"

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
	OnApplied.Broadcast(this);
}
