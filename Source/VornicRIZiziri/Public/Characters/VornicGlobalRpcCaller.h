// The relay every player controller carries: client code reaches server-owned scene objects, the
// world's game state, its managers and the game mode through the Server_ calls of its own
// controller's relay. The calls act for the relay's owning player, never for a player named in
// their arguments; room-wide switches are taken from the host only. On a standalone viewer the
// bodies run at once.
#pragma once

#include "CoreMinimal.h"
#include "Characters/VornicCharacterInterface.h"
#include "Components/ActorComponent.h"
#include "Data/VornicGUID.h"
#include "LuaHelpers/VornicLuaHttpRequest.h"
#include "Materials/VornicMaterialTypes.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Settings/VornicRenderInfo.h"
#include "VornicGlobalRpcCaller.generated.h"

class AVornicController;
class AVornicEventManager;
class UVornicActionAttachSequenceComponent;
class UVornicActionComponent;
class AVornicLightSourceNode;
class AVornicDynamicMenuGUIActor;
class AVornicMaterial;
class AVornicMessageBoxGUIActor;
class AVornicVariableWriterNode;
class AVornicWebBrowserGUIActor;
class AVornicViewerGameMode;
class AVornicViewerGameState;
class UVornicLuaExecutionManager;

// A key pressed or released by a player (empty name: no particular key).
DECLARE_MULTICAST_DELEGATE_TwoParams(FVornicKeyEvent, const FString&, AVornicController*);

UCLASS()
class VORNICRIZIZIRI_API UVornicGlobalRpcCaller : public UActorComponent
{
	GENERATED_BODY()

public:
	UVornicGlobalRpcCaller();

	// Execution results (work a client did for a waiting execution context) ------------------------
	UFUNCTION(Server, Reliable)
	void Server_ClientFinishedExecutionContext(AVornicController* Controller, bool bSuccess, int64 InContextID);
	UFUNCTION(Server, Reliable)
	void Server_AfterScreenshot(AVornicController* Controller, const FString& FileName, bool bSuccess, int64 InContextID);
	UFUNCTION(Server, Reliable)
	void Server_AfterStopRecrding(AVornicController* Controller, const FString& FileName, int64 InContextID);
	UFUNCTION(Server, Reliable)
	void Server_AfterStartRecording(bool bSuccess, int64 InContextID);
	UFUNCTION(Server, Reliable)
	void Server_AfterUploadMediaExecution(const FVornicLuaHttpRequestData& RequestData, bool bSuccess, int64 InContextID);
	UFUNCTION(Server, Reliable)
	void Server_ShareBackExecution(bool bSuccess, int64 InContextID);
	UFUNCTION(Server, Reliable)
	void Server_AfterSaveExcution(AVornicController* Controller, bool bSuccess, int64 InContextID);

	// Keys, search panel, notes ---------------------------------------------------------------------
	UFUNCTION(Server, Reliable)
	void Server_OnAnyKeyReleased(const FString& KeyName, AVornicController* User);
	UFUNCTION(Server, Reliable)
	void Server_OnKeyPressed(const FString& KeyName, AVornicController* User);
	UFUNCTION(Server, Reliable)
	void Server_SearchVisiblity(const TArray<AVornicTransformNode*>& SelectedNodes, bool bEnabled);
	UFUNCTION(Server, Reliable)
	void Server_SearchIsloate(const TArray<AVornicTransformNode*>& Nodes, bool bVisible);
	UFUNCTION(Server, Reliable)
	void Server_ViewNote(AVornicController* ThePlayer, FVector Location, FRotator Rotation);

	// Room-wide switches and the host's AI key (host only) -------------------------------------------
	UFUNCTION(Server, Reliable)
	void Server_SetHostOpenAIApiKey(const FString& ApiKey);
	UFUNCTION(Server, Reliable)
	void Server_ToggleClientsMic(bool bEnabled);
	UFUNCTION(Server, Reliable)
	void Server_ToggleClientsControl(bool bEnabled);

	// Materials and the environment ---------------------------------------------------------------------
	UFUNCTION(Client, Reliable)
	void Client_LightUpdate(AVornicLightSourceNode* InLight, const FString& InLightProperties);
	UFUNCTION(Server, Reliable)
	void Server_UpdateLightForLateUser(AVornicLightSourceNode* InLight, AVornicController* InUser);
	UFUNCTION(Client, Reliable)
	void Client_MaterialUpdate(AVornicMaterial* InMaterial, const FString& InMaterialProperties);
	UFUNCTION(Server, Reliable)
	void Server_UpdateMaterialForLateUser(AVornicMaterial* InMaterial, AVornicController* InUser);
	UFUNCTION(Server, Reliable)
	void Server_ChangeMaterialFlakesCoverage(AVornicMaterial* Material, float Value);
	UFUNCTION(Server, Reliable)
	void Server_ChangeMaterialFlakesScale(AVornicMaterial* Material, float Value);
	UFUNCTION(Server, Reliable)
	void Server_ChangeMaterialWaterTurbidity(AVornicMaterial* Material, float Value);
	UFUNCTION(Server, Reliable)
	void Server_ChangeMaterialWaterWaveSize(AVornicMaterial* Material, float Value);
	UFUNCTION(Server, Reliable)
	void Server_ChangeMaterialWaterDepth(AVornicMaterial* Material, float Value);
	UFUNCTION(Server, Reliable)
	void Server_ChangeMaterialWaveSpeed(AVornicMaterial* Material, float Value);
	UFUNCTION(Server, Reliable)
	void Server_ChangeMaterialVisibleStrength(AVornicMaterial* Material, float Value);
	UFUNCTION(Server, Reliable)
	void Server_ChangeMaterialIOR(AVornicMaterial* Material, float Value);
	UFUNCTION(Server, Reliable)
	void Server_ChangeMaterialAlpha(AVornicMaterial* Material, float Value);
	UFUNCTION(Server, Reliable)
	void Server_ChangeMaterialEmission(AVornicMaterial* Material, float Value);
	UFUNCTION(Server, Reliable)
	void Server_ChangeMaterialRoughness(AVornicMaterial* Material, float Value);
	UFUNCTION(Server, Reliable)
	void Server_ChangeMaterialSpecular(AVornicMaterial* Material, float Value);
	UFUNCTION(Server, Reliable)
	void Server_ChangeMaterialColor(AVornicMaterial* Material, FLinearColor NewColor, int32 ColorIndex);
	UFUNCTION(Server, Reliable)
	void Server_ChangeMaterialType(AVornicMaterial* Material, EVornicMaterialType MaterialType);
	UFUNCTION(Server, Reliable)
	void Server_ApplySceneState(FVornicGUID SceneStateGuid);
	UFUNCTION(Server, Reliable)
	void Server_SetTextFieldValue(const FString& Value, FVornicGUID VariableGUID, AVornicVariableWriterNode* TextFieldWidget);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SetSceneLightsPowerFactor(float InPowerFactor);
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_SetRenderInfo(const FVornicRenderInfo& RenderInfo);

	// In-world panels ----------------------------------------------------------------------------------
	UFUNCTION(Server, Reliable, WithValidation)
	void Server_ShowMessageBox(AVornicMessageBoxGUIActor* MsgBox, bool bShow);
	UFUNCTION(Server, Reliable)
	void Server_DestroyWebBrowser(AVornicWebBrowserGUIActor* GUI);
	UFUNCTION(Server, Reliable)
	void Server_ClickDynamicMenuItem(AVornicDynamicMenuGUIActor* InDynamicMenu, const FString& ItemID, AVornicController* User);
	UFUNCTION(Server, Reliable)
	void Server_ShowDynamicMenu(AVornicDynamicMenuGUIActor* InDynamicMenu, bool bShow);

	// AI agents ---------------------------------------------------------------------------------------
	UFUNCTION(Server, Reliable)
	void Server_AIAgentAppendAudio(const FString& AIAgentName, int64 ContextID, const TArray<uint8>& ChunkBytes, bool bIsFinal, bool bWithTTS);
	UFUNCTION(Server, Reliable)
	void Server_AIAgentSendMessage(const FString& AIAgentName, const FString& Value);

	// Scene nodes: web pages, attach sequences, anchors, search grab/glow/scale, docking, catalog ----
	UFUNCTION(Server, Reliable)
	void Server_PageSetVariable(AActor* Node, const FString& GuidOrEmpty, const FString& NameOrEmpty, const FString& Value);
	UFUNCTION(Server, Reliable)
	void Server_PageSetVariant(AActor* Node, const FString& RawStateId, const FString& VisibilitiesJson);
	UFUNCTION(Server, Reliable)
	void Server_PagePlaySequence(AActor* Node, const FString& RawId);
	UFUNCTION(Server, Reliable)
	void Server_PageTriggerCustomEvent(AActor* Node, const FString& EventId, const FString& Value);
	UFUNCTION(Server, Reliable)
	void Server_SetRelativeLocation(FVector RelativeLocation, UVornicActionAttachSequenceComponent* AttachSequence);
	UFUNCTION(Server, Reliable)
	void Server_SetSplineKeyPoint(float SeekValue, UVornicActionAttachSequenceComponent* AttachSequence);
	UFUNCTION(Server, Reliable)
	void Server_OnNodeAnchorDeleted(AVornicTransformNode* SelectedNode);
	UFUNCTION(Server, Reliable)
	void Server_OnDeleteAnchor(AVornicTransformNode* SelectedNode);
	UFUNCTION(Server, Reliable)
	void Server_OnLoadAnchor(AVornicTransformNode* SelectedNode, const FTransform& AnchorTransform);
	UFUNCTION(Server, Reliable)
	void Server_OnCreateAnchor(AVornicTransformNode* SelectedNode, const FTransform& AnchorTransform);
	UFUNCTION(Server, Reliable)
	void Server_OnNodeAnchored(AVornicTransformNode* SelectedNode, const FTransform& AnchorTransform);
	UFUNCTION(Server, Reliable)
	void Server_SetIsSceneTarget(AVornicTransformNode* SelectedNode, bool bEnabled);
	UFUNCTION(Server, Reliable)
	void Server_SearchScale(AVornicTransformNode* SelectedNode, AVornicController* ThePlayer, bool bEnabled);
	UFUNCTION(Server, Reliable)
	void Server_SearchGrab(const TArray<AVornicTransformNode*>& SelectedNodes, bool bEnabled);
	UFUNCTION(Server, Reliable)
	void Server_SearchGlow(const TArray<AVornicTransformNode*>& SelectedNodes, bool bEnabled);
	UFUNCTION(Server, Reliable)
	void Server_DockEndGrabNoAttachement(AVornicTransformNode* owner, UVornicActionComponent* sender, AVornicTransformNode* otherNode,
		const FTransform& NewTransform);
	UFUNCTION(Server, Reliable)
	void Server_SpawnCatalogItem(AVornicController* ThePlayer, const FString& InUrl, const FTransform& InTR, const FVornicSetTargetInfo& TargetInfo);

	// Makes the node grabbable through a channel-0 grab action, or takes that action away; an action
	// of another kind on the channel stays when grabbing is switched off.
	static void SetNodeGrabbable(AVornicTransformNode* Node, bool bGrabbable);

	// Broadcasts a key event for a user; a named key without a live user is dropped.
	static bool BroadcastKeyEvent(FVornicKeyEvent& Event, const FString& KeyName, AVornicController* User);
	// A key event the relay received: broadcast for the relay's own player, dropped when it names
	// another player (or names a key and no player).
	void RelayKeyEvent(FVornicKeyEvent& Event, const FString& KeyName, AVornicController* User);

	// Text of a numeric text field: a leading "-", the decimal digits and the first "." only.
	static FString FilterNumericText(const FString& Text);

	// On a network client: the relay of the machine's own player, which its objects send their
	// requests through; null elsewhere or before the player exists.
	static UVornicGlobalRpcCaller* GetLocalClientRelay(const UWorld* World);

	// The controller this relay belongs to (the player every call acts for).
	AVornicController* GetOwningController() const;
	// The owning player may use the room-wide switches: the standalone player, the listen server's
	// own player or the session's host.
	bool IsOwnerHost() const;

private:
	AVornicViewerGameState* GetViewerGameState() const;
	// The owning player may change what every player sees of the environment (its render settings,
	// its lights): the host, or a player the room lets use the environment tool. A refusal is one
	// line a burst, naming What.
	bool MayChangeEnvironment(const TCHAR* What) const;
	AVornicViewerGameMode* GetViewerGameMode() const;
	// The Lua execution manager of the world's event manager, null when either is missing.
	UVornicLuaExecutionManager* GetLuaExecutionManager() const;
	// The execution manager when this relay's player may report for the context, else null: the
	// work must have been sent to that player (its expectation is used up), or, for a player's own
	// share of a run (bOwnShare), the run may be one kept for the room's reports.
	UVornicLuaExecutionManager* AcceptResult(int64 InContextID, const TCHAR* CallName, bool bOwnShare = false) const;
	// The field's value once the player's share of the room has paid for it.
	void SetTextFieldValueNow(const FString& Value, const FVornicGUID& VariableGUID, AVornicVariableWriterNode* TextFieldWidget);
};
