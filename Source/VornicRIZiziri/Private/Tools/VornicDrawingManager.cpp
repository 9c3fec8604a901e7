#include "Tools/VornicDrawingManager.h"

AVornicDrawingManager::AVornicDrawingManager()
{
	bReplicates = true;
}
