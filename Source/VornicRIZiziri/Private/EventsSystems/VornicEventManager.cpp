#include "EventsSystems/VornicEventManager.h"

AVornicEventManager::AVornicEventManager()
{
	bReplicates = true;
}
