#include "Managers/VornicFontManager.h"

AVornicFontManager::AVornicFontManager()
{
	PrimaryActorTick.bCanEverTick = false;
}
