#include "Managers/VornicAnimationManager.h"

AVornicAnimationManager::AVornicAnimationManager()
{
	// One actor every machine knows; it never ticks.
	PrimaryActorTick.bCanEverTick = false;
	bReplicates = true;
	bAlwaysRelevant = true;
}
