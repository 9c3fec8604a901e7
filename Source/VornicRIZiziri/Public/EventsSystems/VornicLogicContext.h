// What legacy events and responses look up in their world: the viewer game state, its event
// manager and scene data, entities by key, and the lower-case key texts of the room.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicData.h"
#include "Data/VornicGUID.h"
#include "Engine/World.h"
#include "EventsSystems/VornicEventManager.h"
#include "UObject/Package.h"
#include "System/VornicViewerGameState.h"

namespace VornicLogic
{
	inline AVornicViewerGameState* GameStateOf(const UObject* Object)
	{
		UWorld* World = Object ? Object->GetWorld() : nullptr;
		AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		return IsValid(GameState) ? GameState : nullptr;
	}

	inline AVornicEventManager* EventManagerOf(const UObject* Object)
	{
		const AVornicViewerGameState* GameState = GameStateOf(Object);
		AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr;
		return IsValid(Events) ? Events : nullptr;
	}

	// The outer of clones: the viewer game state of the object's world, else none.
	inline UObject* CloneOuter(const UObject* Object)
	{
		UObject* Outer = GameStateOf(Object);
		return Outer ? Outer : static_cast<UObject*>(GetTransientPackage());
	}

	// The live entity of that class registered under the key in the scene data, else null.
	template <typename T>
	T* ResolveEntity(const UObject* Object, const FVornicGUID& Key)
	{
		const AVornicViewerGameState* GameState = GameStateOf(Object);
		const UVornicData* Data = GameState ? GameState->VornicDataInstance : nullptr;
		if (!IsValid(Data) || !Key.IsValid())
		{
			return nullptr;
		}
		T* Entity = Data->GetUObjectEntity<T>(Key);
		return IsValid(Entity) ? Entity : nullptr;
	}

	// A key's GUID as 32 lower-case hexadecimal digits in groups 8-4-4-4-12.
	inline FString KeyText(const FVornicGUID& Key) { return Key.Guid.ToString(EGuidFormats::DigitsWithHyphensLower); }
}
