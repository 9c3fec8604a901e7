// Runs the scene's events and responses; spawned on the server.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Data/VornicGUID.h"
#include "VornicEventManager.generated.h"

class UVornicLuaExecutionManager;
class UVornicRoomClock;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicOnScriptError, const FString&);
// A custom event that scene logic and web pages raise by name, with a text value.
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicDynamicCustomEvent, const FString&);

UCLASS()
class VORNICRIZIZIRI_API AVornicEventManager : public AActor
{
	GENERATED_BODY()
public:
	AVornicEventManager();

	// Runs the text as a Lua chunk in the scene's Lua environment; errors go to OnScriptError.
	void RunLuaScript(const FString& Script);
	// Lua call errors and script socket connection errors.
	FVornicOnScriptError OnScriptError;

	// The custom event registered under the name, created when missing.
	FVornicDynamicCustomEvent& GetOrCreateDynamicCustomEvent(const FString& Name);

	// Scene variables: the variable with that key, null when none; adding replaces one of the same key.
	class UEventsVariable* GetVariableByGUID(const FVornicGUID& Guid) const;
	// The scene variable of that name (ignoring case), null when none has it.
	class UEventsVariable* GetVariableByName(const FString& Name) const;
	void AddVariable(class UEventsVariable* Variable);
	TMap<FVornicGUID, class UEventsVariable*> Variables;

	// The Lua execution book of this scene (made on first use by UVornicLuaExecutionManager::Get).
	UPROPERTY()
	UVornicLuaExecutionManager* LuaExecutionManager = nullptr;
	// The room's shared clock, when the scene keeps one.
	UPROPERTY()
	UVornicRoomClock* RoomClock = nullptr;

private:
	TMap<FString, TUniquePtr<FVornicDynamicCustomEvent>> DynamicCustomEvents;

};
