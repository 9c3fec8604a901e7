// The one object through which a scene's Lua scripts reach the viewer (the global VornicUtils):
// scene queries and actions, JSON and HTTP objects, vector, quaternion and transform texts, script
// sockets and package imports. Its reflected functions are the names scripts call; none of them
// raises a script error: what cannot be done gives an empty answer.
#pragma once

#include "CoreMinimal.h"
// The reflection tables need the complete types of the objects that scripts pass and receive.
#include "AI/VornicAiAgent.h"
#include "Characters/VornicController.h"
#include "EventsSystems/EventsVariable.h"
#include "LuaHelpers/VornicLuaHttpRequest.h"
#include "LuaHelpers/VornicLuaJsonObject.h"
#include "LuaHelpers/VornicLuaTest.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicCurveNode.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Tools/VornicResourcesUtils.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicLuaManager.generated.h"

class AVornicAnimationSequence;
class AVornicController;
class AVornicEventManager;
class AVornicResourcesUtils;
class AVornicSceneState;
class AVornicTransformNode;
class AVornicViewerGameState;
class UEventsVariable;
class UVornicLuaHttpRequest;
class UVornicLuaJsonArray;
class UVornicLuaJsonObject;
class UVornicLuaJsonValue;
class UVornicLuaTest;

// A text received on a script socket, forwarded to the scripts (and to native listeners).
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FOnLuaSocketMessage, FString, Message);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicOnLuaSocketMessage, const FString&);

UCLASS()
class VORNICRIZIZIRI_API UVornicLuaManager : public UObject
{
	GENERATED_BODY()

public:
	// Scene and logic ------------------------------------------------------------------------------
	// Runs a Lua file of the running package's resource folder in the scene's Lua environment; a
	// path that leads outside that folder, or a file that cannot be read, does nothing.
	UFUNCTION()
	void RunLuaScript(const FString& InScriptPath);
	// Shows the text on screen in yellow for 15 seconds.
	UFUNCTION()
	void PrintULog(const FString& LogToPrint);
	UFUNCTION()
	AVornicResourcesUtils* GetResourceUtils();
	// The resources utility actor of the context's world (made on first use), null without the
	// viewer's game state.
	static AVornicResourcesUtils* GetResourceUtilsOf(const UObject* WorldContext);
	UFUNCTION()
	UEventsVariable* GetVariableByName(const FString& VariableName);
	// What the event manager knows of the run: whether it is a collaboration, the local device's
	// category, the written-language tag and the local player's mode (false or empty without one).
	UFUNCTION()
	bool InCollaboration();
	UFUNCTION()
	FString GetDeviceCategory();
	UFUNCTION()
	FString GetLanguage();
	UFUNCTION()
	FString GetActiveMode();
	UFUNCTION()
	void TriggerCustomEvent(const FString& InCustomEventID, const FString& InValue);
	UFUNCTION()
	TArray<AVornicTransformNode*> FindNodesByName(const FString& InNodeName);
	UFUNCTION()
	TArray<AVornicTransformNode*> FindNodesByAttribute(const FString& AttributeName);
	UFUNCTION()
	TArray<AVornicAnimationSequence*> FindSequencesByName(const FString& InSequenceName);
	UFUNCTION()
	TArray<AVornicSceneState*> FindSceneStatesByName(const FString& InSceneStateName);
	// The node named by a saved node reference {"type": "SceneNode", "package_id": n, "guid": text}.
	UFUNCTION()
	AVornicTransformNode* LoadNode(const FString& InSaved);
	// A curve node of the main package with an emitter material of the colour; its keys are derived
	// in call order, so that peers running the same script make the same curves.
	UFUNCTION()
	AVornicCurveNode* CreateCurve(const FString& Name, FLinearColor NewColor, float Thickness, const FString& Type);
	// Hides a HUD, hands or adjacent-object node from every player but OwnerController, or shows it
	// again; other node kinds are left alone.
	UFUNCTION()
	void SetHudHiddenFromOtherPlayers(AVornicTransformNode* HudNode, bool bHideFromOtherPlayers, AVornicController* OwnerController);
	UFUNCTION()
	AVornicController* GetFirstPlayerController();
	// Script objects (VornicScriptObject.h): each lives while the script (or a run, or a request)
	// refers to it, and at the latest with the scene.
	UFUNCTION()
	UVornicLuaHttpRequest* NewHttpRequest();
	UFUNCTION()
	UVornicLuaJsonObject* NewJsonObject();
	UFUNCTION()
	UVornicLuaJsonArray* NewJsonArray();
	UFUNCTION()
	UVornicLuaJsonValue* NewJsonValue();
	// Always none: nothing hands a scripted test driver to scripts.
	UFUNCTION()
	UVornicLuaTest* GetTestHelper();

	// Vector, quaternion and transform texts ----------------------------------------------------------
	// Condensed JSON with numbers written as "%.17g": [x,y,z], [x,y,z,w] and
	// {"translation":[...],"rotation":[...],"scale":[...]}.
	UFUNCTION()
	FString VectorToString(FVector InVector);
	// Exactly three numbers in a JSON array, else the zero vector.
	UFUNCTION()
	FVector VectorFromString(const FString& InString);
	UFUNCTION()
	UVornicLuaJsonArray* VectorToJsonArray(FVector InVector);
	// Exactly three numbers (read in single precision), else the zero vector.
	UFUNCTION()
	FVector VectorFromJsonArray(UVornicLuaJsonArray* InJsonArray);
	UFUNCTION()
	FString QuatToString(FQuat InQuat);
	// Four numbers: the quaternion as given; three: roll, pitch, yaw in degrees; one: that angle
	// about all three axes; anything else: identity.
	UFUNCTION()
	FQuat QuatFromString(const FString& InString);
	UFUNCTION()
	UVornicLuaJsonArray* QuatToJsonArray(FQuat InQuat);
	UFUNCTION()
	FQuat QuatFromJsonArray(UVornicLuaJsonArray* InJsonArray);
	// Empty for a transform with a non-finite component or a rotation far from unit length.
	UFUNCTION()
	FString TransformToString(FTransform InTransform);
	UFUNCTION()
	FTransform TransformFromString(const FString& InString);
	UFUNCTION()
	UVornicLuaJsonObject* TransformToJsonObject(FTransform InTransform);
	UFUNCTION()
	FTransform TransformFromJsonObject(UVornicLuaJsonObject* InJsonObject);
	// Sixteen comma-separated numbers of a row-major, column-vector matrix in a frame with the X
	// axis mirrored; anything else gives identity.
	UFUNCTION()
	FTransform TransformFromMatrix4x4(const FString& InStringTransform);
	// "guid_m1,...,m16;guid_...": sets each named shared transform record of the main package from
	// its matrix, in order, stopping at the first entry whose record cannot be found.
	UFUNCTION()
	void InternalChangeTransform(const FString& InStringTransform);

	// Packages, navigation and device facts --------------------------------------------------------------
	// Replaces the running scene by the package (the run description keeps its other settings).
	UFUNCTION()
	void OpenVRPackage(const FString& InPathOrUrl);
	UFUNCTION()
	void GoToHomeScene();
	UFUNCTION()
	void GoToHomeScreen();
	UFUNCTION()
	void ReloadScene();
	// Standalone, outside a collaboration room, and share-back allowed.
	UFUNCTION()
	bool CanShareBackScene();
	// Saves the scene as a new share-back version; when that cannot be done, the execution context
	// finishes with failure.
	UFUNCTION()
	void ShareBackScene(int64 InContextID);
	UFUNCTION()
	float GetFPS();
	UFUNCTION()
	FString GetRunningPlatform();
	// The running scene file's base name, else the running package GUID.
	UFUNCTION()
	FString GetModelName();
	UFUNCTION()
	FString GetRunningSceneGUID();
	UFUNCTION()
	FString GetAppVersion();
	// Appends "version,"model",time,platform,fps" to a CSV file (with its header when new) inside the
	// running package's folder or the saved folder; returns the path, also when nothing was written.
	UFUNCTION()
	FString RecordFPSToCSV(const FString& InFilePath, float InFPS, bool& bOutSuccess);
	// This device's stored attributes (not shared with a room).
	UFUNCTION()
	FString GetDeviceAttribute(const FString& InName);
	UFUNCTION()
	void SetDeviceAttribute(const FString& InName, const FString& InValue);
	UFUNCTION()
	bool HasDeviceAttribute(const FString& InName);
	UFUNCTION()
	void RemoveDeviceAttribute(const FString& InName);
	// The font of the scene's texts, from a font file of the package's resources (on every machine).
	UFUNCTION()
	void SetSceneFont(const FString& FileName);
	// The folder of the running scene file, else the saved folder.
	FString GetRunningPackageDir() const;

	// AI agents, sockets, credentials and keys ------------------------------------------------------------
	// Stores the API key of an AI service URL with the game state's key manager.
	UFUNCTION()
	void SetAIModelApiKey(const FString& InAIURL, const FString& InApiKey);
	// Checks the key against the service first; the run waiting under the context resumes with
	// whether the key was accepted (and stored).
	UFUNCTION()
	void SetAIModelApiKeyAsync(const FString& InAIURL, const FString& InApiKey, int64 InContextID);
	// The named agent's chat model and chat completions address.
	UFUNCTION()
	void SetAIModel(const FString& InAIURL, const FString& InAIModel, const FString& InAgentName);
	// The game state's AI agent of that name (ignoring case).
	UFUNCTION()
	AVornicAiAgent* GetAiAgent(const FString& AiAgentName);
	// Opens a script socket through the game state, on the room host or a solo machine only, and
	// forwards what it receives to the scripts (the handler is bound once however often it is called).
	UFUNCTION()
	void ConnectSocket(const FString& URL, bool bAutoHandleLua);
	// Sends a text on the script socket opened for the address (room host or solo only).
	UFUNCTION()
	void SendSocketMessage(const FString& URL, const FString& Message);
	// The signed-in user's cloud-attribute service address and access token; empty while signed out.
	UFUNCTION()
	FString GetDynamicCloudAttributesURL();
	UFUNCTION()
	FString GetDynamicCloudAttributesToken();
	// The scene's dashboard attributes key.
	UFUNCTION()
	FString GetDynamicCloudAttributesKey();
	// The web service's base URL while signed in.
	UFUNCTION()
	FString GetTalvaneURL();
	// Resolves a named key through the web service and resumes the execution context on the next tick
	// with (context, secret, success, context id, base URL). In a room the host resolves it and tells
	// the room only whether it succeeded.
	UFUNCTION()
	void ResolveKey(const FString& KeyRef, int64 ExecutionContextID);
	// The common end of every key resolution.
	void AnswerResolveKey(bool bSuccess, const FString& Secret, const FString& BaseUrl, int64 ContextID);

	// Packages placed into the running scene ----------------------------------------------------------
	// Places a package in the scene at the origin, or in front of the calling user.
	UFUNCTION()
	void ImportVRPackageNoTransform(const FString& Path);
	// Places a package at a transform given in document space (metres, document axes).
	UFUNCTION()
	void ImportVRPackage(const FString& InPathOrUrl, const FTransform& InTransform);
	UFUNCTION()
	void ImportVRPackageUserTransform(AVornicController* Controller, const FString& InPathOrUrl);
	void ImportVRPackageUserTransform(const FString& Path, AVornicController* Controller) { ImportVRPackageUserTransform(Controller, Path); }

	// Received socket texts, as the scripts see them, and for native listeners.
	UPROPERTY(BlueprintAssignable)
	FOnLuaSocketMessage OnSocketMessage;
	FVornicOnLuaSocketMessage OnLuaSocketMessage;

	// The scene's event manager that owns this object, and the world's game state at creation.
	TWeakObjectPtr<AVornicEventManager> EventManager;
	TWeakObjectPtr<AVornicViewerGameState> GameState;

	// Place for a scripted test driver; nothing in the viewer fills it.
	UPROPERTY()
	UVornicLuaTest* TestHelper = nullptr;

private:
	// Bound to the game state's socket delegate.
	UFUNCTION()
	void OnLuaSocketMessageReceived(FString OutputString);

	AVornicViewerGameState* GetGameState() const;
	// A script object of this scene, listed in the event manager's list of its script objects.
	template <typename T>
	T* NewScriptObject();
};
