// Runs the scene's events and responses; spawned on the server.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicEventManager.generated.h"

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicOnScriptError, const FString&);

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

};
