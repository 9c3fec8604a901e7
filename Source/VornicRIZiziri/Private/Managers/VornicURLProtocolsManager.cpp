#include "Managers/VornicURLProtocolsManager.h"

#include "Managers/VornicContentManager.h"
#include "Subsystems/SubsystemCollection.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicURLProtocols, Log, All);

void UVornicURLProtocolsManager::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	Collection.InitializeDependency<UVornicContentManager>();
	UE_LOG(LogVornicURLProtocols, Log, TEXT("URL protocols manager initialized"));
}

void UVornicURLProtocolsManager::Deinitialize()
{
	UE_LOG(LogVornicURLProtocols, Log, TEXT("URL protocols manager deinitialized"));
	Super::Deinitialize();
}
