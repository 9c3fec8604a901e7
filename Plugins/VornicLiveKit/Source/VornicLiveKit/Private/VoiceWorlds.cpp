/*
 * Walks the engine's world contexts in their order and returns the first Game or PIE world,
 * passing over contexts that hold no world.
 */
#include "VoiceWorlds.h"

#include "Engine/Engine.h"
#include "Engine/World.h"

namespace VornicVoice
{
	UWorld* FirstGameWorld()
	{
		if (!GEngine)
		{
			return nullptr;
		}
		for (const FWorldContext* Context : GEngine->GetWorldContexts())
		{
			UWorld* World = Context ? Context->World() : nullptr;
			if (World && (Context->WorldType == EWorldType::Game || Context->WorldType == EWorldType::PIE))
			{
				return World;
			}
		}
		return nullptr;
	}
}
