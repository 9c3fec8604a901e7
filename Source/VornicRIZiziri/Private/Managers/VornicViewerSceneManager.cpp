#include "Managers/VornicViewerSceneManager.h"

void UVornicViewerSceneManager::SetupSceneManager()
{
	bSetUp = true;
}
