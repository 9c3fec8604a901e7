// The viewer's game state: one per world on every machine. Owns the per-world managers, spawns the
// manager actors on the server, finds the level's environment actors, holds the replicated scene
// state (render information, languages, AI key, scene-started flag), runs the loading look and the
// start of the scene, and offers the events scene logic binds to.
#pragma once

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtr.h"
#include "Components/PrimitiveComponent.h"
#include "GameFramework/GameState.h"
#include "Settings/VornicRenderInfo.h"
#include "System/VornicRIZiziriTypes.h"
#include "VornicViewerGameState.generated.h"

class AVornicAnimationManager;
class AVornicViewerGameState;
class AVornicApiKeyManager;
class AVornicController;
class AVornicDrawingManager;
class AVornicEventManager;
class AVornicFontManager;
class AVornicHighlightCanvas;
class AVornicResourcesUtils;
class AVornicTransformNode;
class AVornicVRCamera;
class FVornicWebSocket;
class UDirectionalLightComponent;
class USkyLightComponent;
class UMaterialInstanceConstant;
class UCurveFloat;
class UMaterialInstanceDynamic;
class UMaterialInterface;
class UMaterialParameterCollection;
class UPrimitiveComponent;
class UTexture;
class UTextureCube;
class UVornicActionsManager;
class UVornicAssemblySystemsManager;
class UVornicDashboardSession;
class UVornicData;
class UVornicDockingManager;
class UVornicEnviromentManager;
class UVornicFeatureManager;
class UVornicFeedbackCards;
class UVornicLanguageManager;
class UVornicQueryManager;
class UVornicSnapManager;
class UVornicUIManager;
class UVornicUserQueryManager;
class UVornicViewerSceneManager;

class AVornicAiAgent;
struct FDeviceData;
struct FExternalModelData;
struct FVornicReaderEventData;
struct FVRPackageMetaData;

// A language a scene offers: its tag and its display name.
USTRUCT(BlueprintType)
struct VORNICRIZIZIRI_API FSupportedLanguage
{
	GENERATED_BODY()

	UPROPERTY()
	FString Tag;
	UPROPERTY()
	FString Name;
};

DECLARE_MULTICAST_DELEGATE_TwoParams(FOnSentenceRecognized, FVornicGUID, AVornicController*);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnVoiceRecognized, FString, RecognizedWord, AVornicController*, User);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FSocketMessageRecieved, FString, Message);

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FVornicApplyRenderInfoDelegate, AVornicViewerGameState*, GameState, const FVornicRenderInfo&, RenderInfo);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FVornicApply360RenderInfoDelegate, AVornicViewerGameState*, GameState, UMaterialInterface*, SkyMaterial);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FVornicApplyLoadingState, AVornicViewerGameState*, GameState);

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicControllerEvent, AVornicController*);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FVornicHandNodeOverlap, uint64, AVornicTransformNode*, AVornicController*);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FVornicHandHandOverlap, uint64, uint64, AVornicController*);

UCLASS(Config = Game)
class VORNICRIZIZIRI_API AVornicViewerGameState : public AGameState
{
	GENERATED_BODY()

public:
	AVornicViewerGameState();

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
	void Tick(float DeltaSeconds) override;
	// Replication: the replicated fields, then the scene data store and the scene manager as sub-objects.
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	bool ReplicateSubobjects(UActorChannel* Channel, FOutBunch* Bunch, FReplicationFlags* RepFlags) override;

	// Scene start ------------------------------------------------------------------------------
	// Starts the scene once: the started flag, the AI key, the dashboard run and the start events.
	void StartScene();
	UFUNCTION(NetMulticast, Reliable)
	void Clients_StartScene();
	bool IsSceneStarted() const { return bIsSceneStarted; }

	// Loading look ---------------------------------------------------------------------------------
	void ApplyLoadingState();
	UFUNCTION(NetMulticast, Reliable)
	void Clients_ApplyLoadingState();
	// Ends the loading look, applies the render information, shows the documents, sets up the viewer.
	UFUNCTION(NetMulticast, Reliable)
	void Clients_EndLoadingState();
	bool IsLoadingStateEnded() const { return bLoadingStateEnded; }

	// Chooses the navigation and sets the 3D or 360 scene up; starts the scene when standalone.
	void SetupRIZiziri();
	void SetupScene3D(ENavigationMode Navigation);
	void SetupScene360(ENavigationMode Navigation);
	// The navigation of the last 3D or 360 set-up (eNone before the first).
	ENavigationMode GetLastSetupNavigation() const { return LastSetupNavigation; }
	int32 GetNumSceneSetups() const { return NumSceneSetups; }

	// Finds the environment actors by name and prepares the outline material.
	void InitBasicLevelEnvironment();

	// Render information and render state -------------------------------------------------------
	void ApplyRenderInfo(FVornicRenderInfo Info);
	// Stores Info keeping the textures in force, then applies it where allowed.
	void SetSceneRenderInfo(FVornicRenderInfo Info);
	UFUNCTION()
	virtual void OnRep_SceneRenderInfo();
	void Apply360RenderInfo(AActor* Camera, UMaterialInterface* SkyMaterial);
	void SetRenderState(EVornicSceneRenderState State, bool bReapply);
	static EVornicSceneRenderState GetRenderState() { return RenderState; }
	void SetRenderStateVisibility(bool bVisible);
	void UpdatePostProcessMatParams();

	// AI key and languages ----------------------------------------------------------------------
	UFUNCTION(Server, Reliable)
	void SetApiKey(const FString& Key);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_SetApiKey(const FString& Key);
	UFUNCTION()
	void OnRep_AIKey();
	const FString& GetApiKey() const { return AIKey; }
	// Selects the voice-command language on every machine.
	void SetVoiceLocale(const FString& LanguageTag);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_SetVoiceLocale(const FString& LanguageTag);

	// Scene opening ------------------------------------------------------------------------------
	// Turns a finished read into the running scene: start settings, lights, languages, catalogs,
	// grass, help catalog and the document's render information.
	void OnSceneOpen(const FVornicReaderEventData& Data);
	void ProcessCatalogs(TArray<FString> Catalogs);
	void ProcessHelpCatalog(FString Url);
	void ProcessGrass();
	// Opens a package named by an outside link, with the learning-launch values when it is one.
	void OpenModelWithModelData(FExternalModelData Data);
	UFUNCTION(Exec, BlueprintCallable)
	void SaveLevel(FString Argument);
	// Places a scene file in front of the controller's user (at the origin without a controller).
	UFUNCTION(Exec, BlueprintCallable)
	void ImportLevel(FString Argument, AVornicController* Controller);
	UFUNCTION(Exec, BlueprintCallable)
	void GetVRZimFromInternet(FString link, FString guidOfPackage);
	UFUNCTION(Exec, BlueprintCallable)
	void SetActiveCatalogGuid(FString guid);
	// Ambient occlusion intensity and radius for a document's corner shading level.
	static void GetCornerShadingOcclusion(int32 CornerShadingLevel, float& OutIntensity, float& OutRadius);
	// Help catalogs for desktop-like navigation and for headset navigation (deployment settings).
	static FString DesktopHelpUrl;
	static FString VRHelpUrl;

	// Learning data ------------------------------------------------------------------------------
	void SetHasLearningData(bool bInHasLearningData) { bHasLearningData = bInHasLearningData; }
	// Connects a directly started scene with learning data to the user's default record store.
	void HandleHasLearningDataOnSceneStart();
	void HandleStoreLearningPackage(TSharedPtr<FVRPackageMetaData> Package);
	// The default store's answer: prepares the xAPI client for the package and sends "launched".
	void OnDefaultLRSReceived(TSharedPtr<FVRPackageMetaData> Package, const FString& Endpoint, const FString& ApiKey,
		const FString& SecretKey);
	// Requests sent for the user's default learning record store by this game state.
	int32 NumDefaultLRSRequests = 0;

	// Languages and voice commands ---------------------------------------------------------------
	void GetSupportedVoiceCommandsLanguages(TMap<FString, FString>& Out) const;
	void GetSupportedWrittenLanguages(TMap<FString, FString>& Out) const;
	void SetSupportedVoiceCommandsLanguages(TMap<FString, FString> In);
	void SetSupportedWrittenLanguages(TMap<FString, FString> In);
	void GetLanguagesToAsk(TMap<FString, FString>& OutVoice, TMap<FString, FString>& OutWritten) const;
	// Whether the scene offers a language of that tag (ignoring case).
	bool IsOfferedVoiceCommandsLanguage(const FString& Tag) const;
	bool IsOfferedWrittenLanguage(const FString& Tag) const;
	FString GetSelectedVoiceCommandsLanguageTag() const { return SelectedVoiceCommandsLanguageTag; }
	FString GetSelectedWrittenLanguageTag() const { return SelectedWrittenLanguageTag; }
	void SetSelectedVoiceCommandsLanguageTag(FString Tag);
	void SetSelectedWrittenLanguageTag(FString Tag);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_SetSelectedWrittenLanguageTag(const FString& InLanguageTag);
	// Activates the command on every machine: each adds one pair per phrase of its recogniser's
	// language, none where the recogniser has no language yet. The answer names the activation;
	// removing it takes back on each machine exactly the pairs it added there, so the command stays
	// active for the other activations, whatever language each was made in.
	int32 AddActiveVoiceCommand(FVornicGUID Command);
	void RemoveActiveVoiceCommand(FVornicGUID Command, int32 Activation);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_AddActiveVoiceCommand(FVornicGUID InCommand, int32 Activation);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_RemoveActiveVoiceCommand(FVornicGUID InCommand, int32 Activation);
	TMultiMap<FVornicGUID, FString> GetActiveVoiceCommands() const { return ActiveVoiceCommands; }

	UPROPERTY(Replicated)
	TArray<FSupportedLanguage> Languages;
	UPROPERTY(Replicated)
	TArray<FSupportedLanguage> WrittenLanguages;
	TMultiMap<FVornicGUID, FString> ActiveVoiceCommands;
	// What each activation added on this machine, by activation: the authority numbers them upwards,
	// a machine without authority numbers its own downwards.
	struct FVoiceActivation
	{
		FVornicGUID Command;
		TArray<FString> Phrases;
	};
	TMap<int32, FVoiceActivation> VoiceActivations;
	int32 LastVoiceActivation = 0;
	void ActivateVoiceCommandHere(const FVornicGUID& Command, int32 Activation);
	void DeactivateVoiceCommandHere(const FVornicGUID& Command, int32 Activation);
	// The written-language translator, one of the game state's managers.
	UPROPERTY()
	UVornicLanguageManager* LanguageManagerInstance = nullptr;
	FOnSentenceRecognized OnSentenceRecognized;
	UPROPERTY(BlueprintAssignable)
	FOnVoiceRecognized OnAnyVoiceRecognized;

	// AI agents, script sockets and Lua ----------------------------------------------------------
	void AddAiAgent(const FString& Name, AVornicAiAgent* Agent);
	AVornicAiAgent* GetAiAgent(const FString& Name) const;
	TArray<AVornicAiAgent*> GetAiAgents() const;
	void AIAgentSendMessage(const FString& AgentName, const FString& Message);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_AIAudioChunk(const FString& AIAgentName, const TArray<uint8>& AudioData);
	UFUNCTION(NetMulticast, Reliable)
	void Clients_AIAudioFinished(const FString& AIAgentName, bool bWasSuccessful, const FString& InMessage);
	void CreateWebSocket(const FString& Url, bool bAutoHandleLua);
	void SendWebSocketMessage(const FString& Url, const FString& Message);
	void OnSocketConnected(bool bSuccess, const FString& Error, TSharedPtr<FVornicWebSocket> Socket);
	void OnSocketMessageReceived(const FString& Message, const FString& Url, bool bAutoHandleLua);
	bool IsValidLuaScript(const FString& Script) const;
	UFUNCTION(Exec)
	void RunLuaScript(FString ScriptPath);
	// The chat-completions address of the OpenAI-compatible API the agents talk to.
	static FString GetChatEndpoint();
	// The AI provider's API address without a trailing slash (setting ApiBaseUrl of the AI agent).
	static FString GetAiApiBaseUrl();

	UPROPERTY(BlueprintAssignable)
	FSocketMessageRecieved OnSocketMessageRecieved;
	// Agents by name; the text keys compare ignoring case.
	TMap<FString, TWeakObjectPtr<AVornicAiAgent>> AiAgents;

	// Getters ------------------------------------------------------------------------------------
	UFUNCTION(BlueprintCallable)
	ENavigationMode GetNavigationMode() const;
	UFUNCTION(BlueprintCallable)
	bool GetIsMRMode() const;
	UVornicViewerSceneManager* GetSceneManager() const { return SceneManagerInstance; }
	UVornicData* GetVornicData() const { return VornicDataInstance; }
	UVornicUIManager* GetUIManager() const;
	AVornicResourcesUtils* GetResourcesUtils();
	AVornicFontManager* GetFontManager() const { return SceneFontManagerInstance; }
	AVornicDrawingManager* GetDrawingManager() const { return SceneDrawingManagerInstance; }
	UMaterialParameterCollection* GetGeneralMatParams() const { return GeneralMatParams; }
	AActor* GetMarker() const { return Marker; }
	UDirectionalLightComponent* GetDirectionalLightInScene() const;
	// The sky light component of SkyLightActor when that is a sky light; else null.
	USkyLightComponent* GetSkyComponentInScene() const;
	// True while a reader actor of the world is reading.
	bool IsReading() const;
	bool IsGameStateLoaded() const;

	// Fields -------------------------------------------------------------------------------------
	// Every machine hears it once all users aligned their mixed-reality placement.
	FSimpleMulticastDelegate MRPlayersSyncedEvent;
	UPROPERTY(Replicated)
	bool bMRPlayersSynced = false;
	// Whether users other than the room's host may interact with the scene: a room session takes
	// it as its interaction permission when it connects.
	bool bGuestsMayInteract = true;

	UPROPERTY(ReplicatedUsing = OnRep_SceneRenderInfo)
	FVornicRenderInfo SceneRenderInfo;
	bool bLoadingStateEnded = false;
	FVornicRenderInfo DocumentRenderInfo;
	FVornicViewerStartData StartData;
	// Where the opened scene starts its users and which way they look.
	FVector SceneStartLocation = FVector::ZeroVector;
	FVector SceneStartDirection = FVector::ForwardVector;
	FVornicDirectorCameraData DirectorCameraData;
	// The 360 camera the opened scene starts in (null when it names none).
	TWeakObjectPtr<AVornicVRCamera> StartVRCamera;

	FSimpleMulticastDelegate SceneStartDelegate;
	FSimpleMulticastDelegate PreSceneStartDelegate;
	FVornicControllerEvent GripPressed;
	FVornicControllerEvent LeftGripPressed;
	FVornicControllerEvent RightGripPressed;
	FVornicControllerEvent GripReleased;
	FVornicControllerEvent LeftGripReleased;
	FVornicControllerEvent RightGripReleased;
	FVornicHandNodeOverlap OnHandEnterNode;
	FVornicHandNodeOverlap OnHandLeaveNode;
	FVornicHandHandOverlap OnHandEnterHand;
	FVornicHandHandOverlap OnHandLeaveHand;

	bool bApplyClipShader = false;
	int32 UnitsFlag = 0;
	// Written into saved scenes (the scene's light maps are used where it can).
	bool bUseLightMapForOptimization = true;

	UPROPERTY(BlueprintAssignable)
	FVornicApplyRenderInfoDelegate OnApplyRenderInfo;
	UPROPERTY(BlueprintAssignable)
	FVornicApply360RenderInfoDelegate OnApply360RenderInfo;
	UPROPERTY(BlueprintAssignable)
	FVornicApplyLoadingState OnApplyLoadingState;

	UPROPERTY()
	UTextureCube* DefaultIrradianceMap = nullptr;
	UPROPERTY()
	TArray<UTexture*> DefaultFilteredMaps;

	UPROPERTY(Config, VisibleAnywhere)
	bool bShowHelp = false;
	UPROPERTY(Config, VisibleAnywhere)
	bool bEnableStandaloneExe = false;
	UPROPERTY(Config, VisibleAnywhere)
	bool bEnableStatFPS = false;
	UPROPERTY(Config, VisibleAnywhere)
	int32 PortalFPSLimit = 120;
	// The exposure curve of Android devices; null when the asset is missing.
	UPROPERTY()
	UCurveFloat* AndroidExposureCurve = nullptr;

	UPROPERTY(Replicated)
	UVornicViewerSceneManager* SceneManagerInstance = nullptr;
	UPROPERTY(Replicated)
	UVornicData* VornicDataInstance = nullptr;
	UPROPERTY()
	UVornicDashboardSession* DashboardSession = nullptr;
	UPROPERTY()
	UVornicFeedbackCards* FeedbackCards = nullptr;
	UPROPERTY()
	UVornicActionsManager* ActionsManagerInstance = nullptr;
	// Dwell navigation may land on any surface that faces up, not only on "ground" nodes.
	bool bNavigateAnySurface = true;
	UPROPERTY()
	UVornicQueryManager* VornicQueryManagerInstance = nullptr;
	UPROPERTY()
	UVornicUserQueryManager* VornicUserQueryManagerInstance = nullptr;
	UPROPERTY()
	UVornicAssemblySystemsManager* VornicAssemblySystemsManagerInstance = nullptr;
	UPROPERTY()
	UVornicSnapManager* VornicSnapManagerInstance = nullptr;
	UPROPERTY()
	UVornicEnviromentManager* EnviromentManagerInstance = nullptr;
	UPROPERTY(Replicated)
	AVornicApiKeyManager* ApiKeyManagerActor = nullptr;
	UPROPERTY()
	UVornicFeatureManager* VornicFeatureManagerInstance = nullptr;
	UPROPERTY(Replicated)
	AVornicEventManager* EventManagerActor = nullptr;
	UPROPERTY(Replicated)
	AVornicResourcesUtils* VornicResourcesUtils = nullptr;
	UPROPERTY(Replicated)
	AVornicFontManager* SceneFontManagerInstance = nullptr;
	UPROPERTY(Replicated)
	AVornicDrawingManager* SceneDrawingManagerInstance = nullptr;

	UPROPERTY()
	UMaterialInstanceConstant* OutlineMaterial = nullptr;
	UPROPERTY(Transient)
	UMaterialInstanceDynamic* OutlineMID = nullptr;
	float LastHiddenIntensity = -1.0f;
	float LastAngularScale = -1.0f;
	bool bOutlineBlendActive = false;
	// The headset way of drawing the outline, spawned the first time something is highlighted.
	UPROPERTY(Transient)
	AVornicHighlightCanvas* HighlightCanvas = nullptr;
	// Refilled every frame from the highlight register (not reflected: its components belong to their actors).
	TArray<UPrimitiveComponent*> HighlightedComponents;

	UPROPERTY()
	UVornicDockingManager* DockingManagerInstance = nullptr;

	TWeakObjectPtr<AActor> SunActor;
	TWeakObjectPtr<AActor> SkyLightActor;
	TWeakObjectPtr<AActor> SkySphereActor;
	TWeakObjectPtr<AActor> FogActor;
	TWeakObjectPtr<AActor> AtmosphereActor;
	TWeakObjectPtr<AActor> GlobalPostProcessVolume;

	UPROPERTY(Replicated)
	AVornicAnimationManager* AnimManagerActor = nullptr;

	UPROPERTY()
	UMaterialParameterCollection* GeneralMatParams = nullptr;
	UPROPERTY()
	UMaterialParameterCollection* MobileMatParams = nullptr;
	UPROPERTY()
	UMaterialParameterCollection* PostProcessMatParams = nullptr;

	UPROPERTY()
	AActor* Marker = nullptr;
	bool bHasLearningData = false;

	UPROPERTY(Replicated)
	bool bIsSceneStarted = false;
	UPROPERTY(Replicated)
	FString SelectedVoiceCommandsLanguageTag;
	UPROPERTY(Replicated)
	FString SelectedWrittenLanguageTag;

	UPROPERTY(ReplicatedUsing = OnRep_AIKey)
	FString AIKey;

	TArray<TSharedPtr<FVornicWebSocket>> WebSockets;

	// The render state of the whole process, shared by every game state.
	static EVornicSceneRenderState RenderState;

private:
	// Hides or shows an environment actor's root component with its children.
	static void SetEnvironmentVisibility(const TWeakObjectPtr<AActor>& Actor, bool bVisible);
	void HideSkySphereForMixedReality(bool bMixedReality);
	// The device the look is applied for: the local viewer controller's, else the hardware manager's.
	FDeviceData GetRenderDevice() const;
	ENavigationMode LastSetupNavigation = ENavigationMode::eNone;
	int32 NumSceneSetups = 0;
};
