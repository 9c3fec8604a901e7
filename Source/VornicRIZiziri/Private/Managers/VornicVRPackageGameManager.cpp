#include "Managers/VornicVRPackageGameManager.h"

#include "Managers/VornicPathsManager.h"

FVornicVRPackageGameManager& FVornicVRPackageGameManager::Get()
{
	static TUniquePtr<FVornicVRPackageGameManager> Instance(new FVornicVRPackageGameManager());
	return *Instance;
}

void FVornicVRPackageGameManager::Init()
{
	if (bInitialized)
	{
		return;
	}
	DataDirectory = FVornicPathsManager::Get()->GetDataDirectory();
	bInitialized = true;
}

void FVornicVRPackageGameManager::Shutdown()
{
}
