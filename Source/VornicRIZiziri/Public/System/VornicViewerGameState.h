// The viewer's game state: one per world on every machine. Owns the per-world managers, spawns the
// manager actors on the server, finds the level's environment actors, holds the replicated scene
// state (render information, languages, AI key, scene-started flag), runs the loading look and the
// start of the scene, and offers the events scene logic binds to.
#pragma once

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtr.h"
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
class AVornicResourcesUtils;
class AVornicTransformNode;
class FVornicWebSocket;
class UDirectionalLightComponent;
class UMaterialInstanceConstant;
class UMaterialInstanceDynamic;
class UMaterialInterface;
class UMaterialParameterCollection;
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
class UVornicQueryManager;
class UVornicSnapManager;
class UVornicUIManager;
class UVornicUserQueryManager;
class UVornicViewerSceneManager;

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

	// Getters ------------------------------------------------------------------------------------
	UFUNCTION(BlueprintCallable)
	ENavigationMode GetNavigationMode() const;
	UFUNCTION(BlueprintCallable)
	bool GetIsMRMode() const;
	UVornicViewerSceneManager* GetSceneManager() const { return SceneManagerInstance; }
	UVornicData* GetVornicData() const { return VornicDataInstance; }
	UVornicUIManager* GetUIManager() const;
	AVornicResourcesUtils* GetResourcesUtils();
	AVornicDrawingManager* GetDrawingManager() const { return SceneDrawingManagerInstance; }
	UMaterialParameterCollection* GetGeneralMatParams() const { return GeneralMatParams; }
	AActor* GetMarker() const { return Marker; }
	UDirectionalLightComponent* GetDirectionalLightInScene() const;
	// True while a reader actor of the world is reading.
	bool IsReading() const;
	bool IsGameStateLoaded() const;

	// Fields -------------------------------------------------------------------------------------
	FSimpleMulticastDelegate OnMRPlayersSynced;
	UPROPERTY(Replicated)
	bool bMRPlayersSynced = false;

	UPROPERTY(ReplicatedUsing = OnRep_SceneRenderInfo)
	FVornicRenderInfo SceneRenderInfo;
	bool bLoadingStateEnded = false;
	FVornicRenderInfo DocumentRenderInfo;
	FVornicViewerStartData StartData;
	FVornicDirectorCameraData DirectorCameraData;

	FSimpleMulticastDelegate SceneStartDelegate;
	FSimpleMulticastDelegate PreSceneStartDelegate;
	FVornicControllerEvent OnAnyGripPressed;
	FVornicControllerEvent OnLeftGripPressed;
	FVornicControllerEvent OnRightGripPressed;
	FVornicControllerEvent OnAnyGripReleased;
	FVornicControllerEvent OnLeftGripReleased;
	FVornicControllerEvent OnRightGripReleased;
	FVornicHandNodeOverlap OnHandNodeOverlapBegin;
	FVornicHandNodeOverlap OnHandNodeOverlapEnd;
	FVornicHandHandOverlap OnHandHandOverlapBegin;
	FVornicHandHandOverlap OnHandHandOverlapEnd;

	bool bApplyClipShader = false;
	int32 UnitsFlag = 0;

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
	AVornicDrawingManager* SceneDrawingManagerInstance = nullptr;

	UPROPERTY()
	UMaterialInstanceConstant* OutlineMaterial = nullptr;
	UPROPERTY(Transient)
	UMaterialInstanceDynamic* OutlineMID = nullptr;
	float LastHiddenIntensity = -1.0f;
	float LastAngularScale = -1.0f;
	bool bOutlineBlendActive = false;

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
	ENavigationMode LastSetupNavigation = ENavigationMode::eNone;
	int32 NumSceneSetups = 0;
};
