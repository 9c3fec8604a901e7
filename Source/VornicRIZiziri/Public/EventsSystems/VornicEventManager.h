// The per-scene actor that owns the scene's logic: variables, legacy event-response systems with
// their groups and responses, variable watchers, the event graph's nodes and connections, and the
// scene's Lua and expression environments. Spawned on the server; clients receive it by replication
// and run their own copy of the logic.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/VornicEventResponseSystemGroup.h"
#include "EventsSystems/Expressions/VornicExprTkAdapter.h"
#include "EventsSystems/Expressions/VornicSceneLuaEnvironment.h"
#include "UnLua.h"
#include "VornicEventManager.generated.h"

class AVornicController;
class AVornicTransformNode;
class UPrimitiveComponent;
class UEventsVariable;
class UVornicDynamicConnection;
class UVornicDynamicNode;
class UVornicEventResponseSystem;
class UVornicEventVarConditionChanged;
class UVornicLuaExecutionManager;
class UVornicLuaDashboard;
class UVornicEnviromentManager;
class UVornicLuaManager;
class UVornicResponse;
class UVornicRoomClock;
class UVornicWatchVariable;
struct lua_State;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicOnScriptError, const FString&);
// A custom event that scene logic and web pages raise by name, with a text value.
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicDynamicCustomEvent, const FString&);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FVornicOnNodeGrab, AVornicTransformNode*, AVornicController*, bool);
DECLARE_DELEGATE_OneParam(FVornicUserZoneCallback, AVornicController*);

UCLASS()
class VORNICRIZIZIRI_API AVornicEventManager : public AActor
{
	GENERATED_BODY()
public:
	AVornicEventManager();
	void BeginPlay() override;

	// Primes the scene's Lua environment and makes the scene's script service objects.
	void InitScript();
	// Runs the text as a Lua chunk of that name in the scene's Lua environment; errors are shown and
	// go to OnScriptError and OnLuaError. False on an error.
	bool RunLuaScript(const FString& Script, const char* ChunkName = "chunk");
	// Calls the function below the NumArgs arguments on top of the scene's Lua stack, reporting an
	// error as RunLuaScript does (OutError takes its report). The results stay on the stack.
	bool CallLuaFunction(int NumArgs, int NumResults, FString* OutError = nullptr);
	// The state of the room's random generator in Lua; unset without a room generator.
	TOptional<double> GetRoomRandomState() const;
	// Seeds the room's random generator in Lua so that its state becomes floor(State).
	void SetRoomRandomState(double State);
	// The scene's own Lua state (made on first use; null only when Lua could not make one).
	lua_State* GetLuaState() const;
	// Sets the Lua global of that name to nil.
	void ClearLuaGlobal(const FString& Name);
	// One draw of the scene's math.random() (the room generator in a lobby); 0 on an error.
	double RoomRandom();
	// With a Lua error value on top of L's stack: shows it, broadcasts the report on OnScriptError and
	// OnLuaError and pops it. Returns 0.
	int ReportLuaCallError(lua_State* L);
	// A Lua condition's answer: unset unless it compiles, runs and gives a boolean. Reports nothing.
	TOptional<bool> EvaluateCondition_Lua(const FString& Text);
	// The live scene variables (by name, ignoring case) that a Lua condition reads; unset when the
	// condition is refused whole (FVornicAntlrUtils::ReadCondition: too long, too deep, not one
	// expression, or past what the conditions of one reading may cost together, the engine ini's
	// [VornicSceneLogic] MaxSceneConditionSteps), which is reported on OnScriptError and OnLuaError.
	TOptional<TSet<UEventsVariable*>> ExtractVariables(const FString& Text);
	// Lua call errors and script socket connection errors.
	FVornicOnScriptError OnScriptError;

	// Raised by BroadcastGrab with (node, controller, grabbed).
	FVornicOnNodeGrab OnNodeGrab;
	// While set, no event node of the scene starts a run (state that came from the room is being
	// applied). Set with a saved value and restored, so nested applications keep it set.
	bool bQuietEvents = false;

	// Registration while a scene is read ----------------------------------------------------------
	// Adopts the variable unless its key is taken: the manager's maps, then its Lua global and its
	// expression symbol.
	void AddVariable(UEventsVariable* Variable);
	// Forgets an adopted variable (a failed import's): its keys go, and its Lua global too unless
	// another variable keeps that name. Its expression symbol stays, as compiled expressions may
	// hold it.
	void RemoveVariable(UEventsVariable* Variable);
	// Keeps the system by its key (when valid) and its group key; template systems stay apart.
	void AddSystem(UVornicEventResponseSystem* System);
	// Keeps the group under its key; a group with an invalid key is dropped.
	void AddGroup(const TSharedPtr<FEventResponseSystemGroup>& Group);
	// Keeps the response under its key when that is valid.
	void AddResponse(UVornicResponse* Response);
	// One watcher per watched variable; a later one for the same variable is ignored.
	void AddWatchVariable(UVornicWatchVariable* Watcher);
	// Keeps a live node with a valid key.
	void AddDynamicNode(UVornicDynamicNode* Node);
	// Keeps a live connection whose two node keys are valid and binds it to the nodes already added.
	void AddDynamicConnection(UVornicDynamicConnection* Connection);

	// Set-up once the scene is read, in this order.
	void SetUpEventResponseSystems();
	// Instances every template group once per result node of its query, then sets the clones up.
	void SetUpTemplateEventResponseSystems();
	// The graph's passes over the nodes not yet booted up (OnPreSceneStart); each call ends one
	// reading (a document read), whose conditions are read within an allowance of their own.
	void SetUpDynamicSystems();
	// At the start of the scene, on an authority: the room clock takes the variables and the graph
	// nodes get their boot-up pass.
	void OnPreSceneStart();

	// Lookups (null, an empty pointer or false for unknown keys) ------------------------------------
	UVornicEventResponseSystem* GetSystem(const FVornicGUID& Key) const;
	TSharedPtr<FEventResponseSystemGroup> GetGroup(const FVornicGUID& Key) const;
	TArray<TSharedPtr<FEventResponseSystemGroup>> GetAllGroups() const;
	UVornicResponse* GetResponse(const FVornicGUID& Key) const;
	UEventsVariable* GetVariableByGUID(const FVornicGUID& Key) const;
	// The scene variable of that name (ignoring case), null when none has it.
	UEventsVariable* GetVariableByName(const FString& Name) const;
	bool IsWatchingVariabale(const FVornicGUID& Key) const { return WatchVariableMap.Contains(Key); }
	// The watcher of a variable the caller checked with IsWatchingVariabale.
	UVornicWatchVariable* GetVariableWatchingData(const FVornicGUID& Key) const;
	// A name no scene variable has yet (ignoring case): the name itself, else the name followed by
	// 1, 2, 3 ... (no separator), the first free one.
	FString GetUniVarName(const FString& Name) const;
	UVornicDynamicNode* GetDynamicNode(const FVornicGUID& Key) const;

	// Expressions over the scene variables ---------------------------------------------------------
	// The condition's truth in the scene's expression engine; false when it does not compile.
	bool EvaluateCondition_Exprtk(const FString& Text);
	// The expression's number, or false when it does not compile.
	bool EvaluateNumber_Exprtk(const FString& Text, double& OutNumber);
	// The string expression's text, or false when it does not compile.
	bool EvaluateString_Exprtk(const FString& Text, FString& OutText);
	// The expression symbol of a variable: created on the first call with bCreate, written after.
	void SetExprtkNumber(const FString& Name, double Number, bool bCreate);
	void SetExprtkString(const FString& Name, const FString& Text, bool bCreate);
	// Subscribes the event to every scene variable its condition reads.
	void RegisterVarCondEventToVariable(UVornicEventVarConditionChanged* Event);
	// The expression with each name of the map (exact letter case) replaced by its new name; quoted
	// texts, numbers and comments are kept.
	static FString ReplaceNames(const FString& Expression, const TMap<FString, FString>& Renames);
	// The scene's expression symbols (made on first use; the platform functions refresh their texts
	// from this manager).
	Vornic::CVornicSymbolTable& GetExprSymbolTable();

	// Graph events ---------------------------------------------------------------------------------
	// The custom event registered under the name (ignoring case), created when missing.
	FVornicDynamicCustomEvent& GetOrCreateDynamicCustomEvent(const FString& Name);
	// Tells the node's own grab delegates, then the world's event manager, of a grab or release.
	static void BroadcastGrab(AVornicTransformNode* Node, AVornicController* Controller, bool bGrabbed);
	// Prepares a node's subtree for overlap events; appends the components that report overlaps.
	static void SetupNodeCollisionForEvents(AVornicTransformNode* Node, TArray<UPrimitiveComponent*>& OutComponents, bool bEnableOverlap);

	// User zones -----------------------------------------------------------------------------------
	void RegisterUserZone(const FString& Key, FVornicUserZoneCallback Callback);
	void UnregisterUserZone(const FString& Key);
	// "<guid a>|<guid b>[|kind]" with lower-case hyphenated GUIDs; package ids play no part.
	static FString UserZoneKey(const FVornicGUID& GuidA, const FVornicGUID& GuidB, const FString& Kind = FString());
	// Sends the key to the room when a collaboration session runs, then runs the zone here.
	void TripUserZone(const FString& Key, AVornicController* Controller);
	void RunUserZone(const FString& Key, AVornicController* Controller);

	// Platform data for the expression engine's functions -----------------------------------------
	AVornicController* GetDefaultPlayerController() const;
	FString GetDeviceCategory() const;
	bool InCollaboration() const;
	FString GetLanguage() const;
	FString GetActiveMode() const;
	void UpdatePlatformData();

	// Refreshes everything that caches a result computed from variables after a bulk replacement.
	void RePrimeVariableWatchers();

	// Runs the client halves of a system's responses on every machine.
	UFUNCTION(NetMulticast, Reliable)
	void Clients_TriggerSystem(FVornicGUID SystemGuid);

	// Fields (objects live until their outer goes: the manager, or the game state for systems) -----
	FVornicOnScriptError OnLuaError;
	TArray<UVornicEventResponseSystem*> EventSystems;
	TMap<FVornicGUID, UVornicEventResponseSystem*> SystemsByGuid;
	TMultiMap<FVornicGUID, UVornicEventResponseSystem*> SystemsByGroup;
	TMap<FVornicGUID, TSharedPtr<FEventResponseSystemGroup>> Groups;
	TMap<FVornicGUID, UVornicResponse*> Responses;
	TMap<FVornicGUID, UEventsVariable*> VariablesByGuid;
	TMap<FVornicGUID, UVornicWatchVariable*> WatchVariableMap;
	// Keyed by the lower-case name.
	TMap<FString, UEventsVariable*> VariablesByName;
	TArray<UEventsVariable*> Variables;
	TArray<TWeakObjectPtr<UVornicEventResponseSystem>> PendingSystems;
	TArray<TWeakObjectPtr<UVornicEventResponseSystem>> TemplateSystems;
	TArray<UVornicWatchVariable*> PendingWatchVariables;
	TArray<UVornicDynamicNode*> PendingDynamicNodes;
	TArray<UVornicDynamicConnection*> PendingDynamicConnections;
	TMultiMap<FVornicGUID, TWeakObjectPtr<AVornicTransformNode>> TemplateInstances;
	TMap<FVornicGUID, UVornicDynamicNode*> DynamicNodes;
	TArray<UVornicDynamicNode*> DynamicNodesGCGuard;
	TArray<UVornicDynamicConnection*> DynamicConnections;

	// The Lua execution book of this scene (made on first use by UVornicLuaExecutionManager::Get).
	UPROPERTY()
	UVornicLuaExecutionManager* LuaExecutionManager = nullptr;
	// The scene's script utility object (the scripts' VornicUtils), when its Lua environment runs.
	UPROPERTY()
	UVornicLuaManager* LuaManager = nullptr;
	// The scripts' own environment object (VornicEnvironmentManager); the user interface uses the
	// game state's.
	UPROPERTY()
	UVornicEnviromentManager* EnviromentManager = nullptr;
	// The scene's dashboard object (the scripts' VornicDashboard).
	UPROPERTY()
	UVornicLuaDashboard* LuaDashboard = nullptr;
	// Script objects handed out to scripts (they live as long as the scene): held weakly, so that
	// an entry whose object died does not dangle. Entries of dead objects are dropped as the list
	// doubles (KeepLuaObject), so that handing out one more never scans all that live.
	TArray<TWeakObjectPtr<UObject>> LuaObjects;
	// Lists a script object in LuaObjects.
	void KeepLuaObject(UObject* Object);
	// The room's shared clock, when the scene keeps one.
	UPROPERTY()
	UVornicRoomClock* RoomClock = nullptr;

private:
	// The size of LuaObjects at which its dead entries are dropped next.
	int32 LuaObjectsPruneAt = 0;
	// What reading the Lua conditions of the current reading for their names has cost so far (in
	// the reader's steps), and how many were refused; SetUpDynamicSystems starts each reading at 0.
	int64 ConditionStepsSpent = 0;
	int32 ConditionsRefused = 0;
	bool CompileExpression(const FString& Text, Vornic::CVornicExpression& Expression);
	FLuaEnv& GetLuaEnv() const;

	// Where the Lua state's print and error reports go; declared before the state, so it outlives it.
	mutable FVornicLuaReporter LuaReporter;
	mutable TUniquePtr<FLuaEnv> LuaEnv;
	TUniquePtr<Vornic::CVornicSymbolTable> SymbolTable;
	TUniquePtr<Vornic::CVornicParser> Parser;
	// Keyed by the lower-case name.
	TMap<FString, TUniquePtr<FVornicDynamicCustomEvent>> DynamicCustomEvents;
	// Keyed by the lower-case key.
	TMap<FString, FVornicUserZoneCallback> UserZones;
};
