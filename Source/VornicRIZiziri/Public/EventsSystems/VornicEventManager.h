// Runs the scene's events and responses; spawned on the server.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/VornicEventResponseSystemGroup.h"
#include "VornicEventManager.generated.h"

class UVornicDynamicConnection;
class UVornicDynamicNode;
class UVornicEventResponseSystem;
class UVornicLuaExecutionManager;
class UVornicLuaDashboard;
class UVornicLuaManager;
class UVornicResponse;
class UVornicRoomClock;
class UVornicWatchVariable;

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
	// The state of the room's random generator in Lua; unset without a room generator.
	TOptional<double> GetRoomRandomState() const;
	// Seeds the room's random generator in Lua so that its state becomes floor(State).
	void SetRoomRandomState(double State);
	// Lua call errors and script socket connection errors.
	FVornicOnScriptError OnScriptError;

	// The custom event registered under the name, created when missing.
	FVornicDynamicCustomEvent& GetOrCreateDynamicCustomEvent(const FString& Name);

	// The collision components of the 3D object nodes of the node's subtree, breadth-first from the
	// node, each node's collision set up first when it has none; with bEnableOverlap the components
	// also overlap pawns (and the meshes ignore them). Nothing for a null or dying node.
	static void SetupNodeCollisionForEvents(class AVornicTransformNode* Node, TArray<class UPrimitiveComponent*>& OutComponents, bool bEnableOverlap);

	// Scene variables: the variable with that key, null when none; adding replaces one of the same key.
	class UEventsVariable* GetVariableByGUID(const FVornicGUID& Guid) const;
	// The scene variable of that name (ignoring case), null when none has it.
	class UEventsVariable* GetVariableByName(const FString& Name) const;
	void AddVariable(class UEventsVariable* Variable);
	TMap<FVornicGUID, class UEventsVariable*> Variables;
	// A name no scene variable has yet (ignoring case): the name itself, else the name followed by
	// 1, 2, 3 ... (no separator), the first free one.
	FString GetUniVarName(const FString& Name) const;
	// The expression with each whole variable name of the map (ignoring case) replaced by its new name.
	static FString ReplaceNames(const FString& Expression, const TMap<FString, FString>& Renames);

	// Registration while a scene is read ----------------------------------------------------------
	// Keeps the group under its key; a group with an invalid key is dropped.
	void AddGroup(const TSharedPtr<FEventResponseSystemGroup>& Group);
	TSharedPtr<FEventResponseSystemGroup> GetGroup(const FVornicGUID& Key) const;
	// Keeps the response under its key when that is valid.
	void AddResponse(UVornicResponse* Response);
	UVornicResponse* GetResponse(const FVornicGUID& Key) const;
	// Keeps the system by its key (when valid) and its group key; template systems stay apart.
	void AddSystem(UVornicEventResponseSystem* System);
	UVornicEventResponseSystem* GetSystem(const FVornicGUID& Key) const;
	// One watcher per watched variable; a later one for the same variable is ignored.
	void AddWatchVariable(UVornicWatchVariable* Watcher);
	bool IsWatchingVariabale(const FVornicGUID& Key) const { return WatchVariableMap.Contains(Key); }
	// Keeps a live node with a valid key.
	void AddDynamicNode(UVornicDynamicNode* Node);
	UVornicDynamicNode* GetDynamicNode(const FVornicGUID& Key) const;
	// Keeps a live connection whose two node keys are valid and binds it to the nodes already added.
	void AddDynamicConnection(UVornicDynamicConnection* Connection);

	// Set-up once the scene is read, in this order. The manager owns what it keeps: objects live until
	// their outer (the manager or the game state) goes.
	void SetUpEventResponseSystems();
	void SetUpTemplateEventResponseSystems();
	void SetUpDynamicSystems();

	TArray<UVornicEventResponseSystem*> EventSystems;
	TMap<FVornicGUID, UVornicEventResponseSystem*> SystemsByGuid;
	TMultiMap<FVornicGUID, UVornicEventResponseSystem*> SystemsByGroup;
	TMap<FVornicGUID, TSharedPtr<FEventResponseSystemGroup>> Groups;
	TMap<FVornicGUID, UVornicResponse*> Responses;
	TMap<FVornicGUID, UVornicWatchVariable*> WatchVariableMap;
	TArray<TWeakObjectPtr<UVornicEventResponseSystem>> PendingSystems;
	TArray<TWeakObjectPtr<UVornicEventResponseSystem>> TemplateSystems;
	TArray<UVornicWatchVariable*> PendingWatchVariables;
	TArray<UVornicDynamicNode*> PendingDynamicNodes;
	TArray<UVornicDynamicConnection*> PendingDynamicConnections;
	TMap<FVornicGUID, UVornicDynamicNode*> DynamicNodes;
	TArray<UVornicDynamicConnection*> DynamicConnections;

	// The Lua execution book of this scene (made on first use by UVornicLuaExecutionManager::Get).
	UPROPERTY()
	UVornicLuaExecutionManager* LuaExecutionManager = nullptr;
	// The scene's script utility object (the scripts' VornicUtils), when its Lua environment runs.
	UPROPERTY()
	UVornicLuaManager* LuaManager = nullptr;
	// The scene's dashboard object (the scripts' VornicDashboard).
	UPROPERTY()
	UVornicLuaDashboard* LuaDashboard = nullptr;
	// Script objects handed out to scripts, kept until the scene ends.
	UPROPERTY()
	TArray<UObject*> LuaObjects;
	// The room's shared clock, when the scene keeps one.
	UPROPERTY()
	UVornicRoomClock* RoomClock = nullptr;

private:
	TMap<FString, TUniquePtr<FVornicDynamicCustomEvent>> DynamicCustomEvents;

};
