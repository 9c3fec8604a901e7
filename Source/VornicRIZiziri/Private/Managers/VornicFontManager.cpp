#include "Managers/VornicFontManager.h"

AVornicFontManager::AVornicFontManager()
{
	PrimaryActorTick.bCanEverTick = false;
	// The game state's replicated reference to it must resolve on clients.
	bReplicates = true;
}
