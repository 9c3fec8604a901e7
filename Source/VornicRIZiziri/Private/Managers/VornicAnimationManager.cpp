#include "Managers/VornicAnimationManager.h"

AVornicAnimationManager::AVornicAnimationManager()
{
	bReplicates = true;
}
