/*
 * Maps each game instance to one speech locale service for lookup from a world object, holding the
 * instance weakly but the service as a bare pointer, so a service must be unregistered before it
 * is destroyed.
 */
#include "System/VornicSpeechLocale.h"

#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "UObject/WeakObjectPtr.h"

namespace
{
	struct FRegistered
	{
		TWeakObjectPtr<const UGameInstance> GameInstance;
		IVornicSpeechLocale* Service = nullptr;
	};
	TArray<FRegistered>& Registry()
	{
		static TArray<FRegistered> Entries;
		return Entries;
	}
}

IVornicSpeechLocale* VornicSpeechLocale::Find(const UObject* WorldContext)
{
	const UWorld* World = WorldContext ? WorldContext->GetWorld() : nullptr;
	const UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
	if (!GameInstance)
	{
		return nullptr;
	}
	for (const FRegistered& Entry : Registry())
	{
		if (Entry.GameInstance.Get() == GameInstance)
		{
			return Entry.Service;
		}
	}
	return nullptr;
}

void VornicSpeechLocale::Register(const UGameInstance* GameInstance, IVornicSpeechLocale* Service)
{
	TArray<FRegistered>& Entries = Registry();
	// Dead instances go along with this one's old entry, so a null Service simply unregisters it.
	Entries.RemoveAll([GameInstance](const FRegistered& Entry) { return !Entry.GameInstance.IsValid() || Entry.GameInstance.Get() == GameInstance; });
	if (GameInstance && Service)
	{
		Entries.Add({GameInstance, Service});
	}
}
