/*
 * Runs the viewer's shared scene state: it creates the manager objects, finds the level's
 * environment actors by name, and turns a render description into sun, sky, fog, atmosphere and
 * post-process settings. BeginPlay looks up the actors and puts the scene into its loading look.
 * Ending the loading state restores the normal look, shows the documents and sets up navigation,
 * and a standalone game then starts the scene at once. Look changes pass through
 * SetSceneRenderInfo and OnRep_SceneRenderInfo, which holds them back in a networked game until
 * loading has ended. Tick separately keeps the highlight outline in step with what is highlighted.
 */
#include "System/VornicViewerGameState.h"

#include "AI/VornicApiKeyManager.h"
#include "Characters/VornicController.h"
#include "Atmosphere/AtmosphericFog.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/AtmosphericFogComponent.h"
#include "Components/DirectionalLightComponent.h"
#include "Components/ExponentialHeightFogComponent.h"
#include "Components/SkyLightComponent.h"
#include "Components/SceneComponent.h"
#include "Curves/CurveFloat.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Engine/DirectionalLight.h"
#include "Engine/ExponentialHeightFog.h"
#include "Engine/GameInstance.h"
#include "Engine/PostProcessVolume.h"
#include "Engine/SkyLight.h"
#include "Engine/TextureCube.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Managers/VornicDashboardSession.h"
#include "IXRTrackingSystem.h"
#include "Kismet/GameplayStatics.h"
#include "Kismet/KismetMaterialLibrary.h"
#include "Managers/VornicActionsManager.h"
#include "Materials/VornicMaterial.h"
#include "Managers/VornicAnimationManager.h"
#include "Managers/VornicAssemblySystemsManager.h"
#include "Managers/VornicDockingManager.h"
#include "Managers/VornicEnviromentManager.h"
#include "Managers/VornicFeatureManager.h"
#include "Managers/VornicFontManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicLanguageManager.h"
#include "Managers/VornicQueryManager.h"
#include "Managers/VornicSnapManager.h"
#include "Managers/VornicUserQueryManager.h"
#include "Managers/VornicVRBranding.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/MaterialInstance.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialParameterCollection.h"
#include "Readers/VornicReaderActor.h"
#include "Rest/VornicWebSocket.h"
#include "SceneNodes/Components/VornicHighlightOutline.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicHighlightCanvas.h"
#include "StereoRendering.h"
#include "System/VornicGameInstance.h"
#include "Tools/VornicDrawingManager.h"
#include "Tools/VornicFeedbackCards.h"
#include "Tools/VornicResourcesUtils.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicGameState, Log, All);

// Static, so every game state in the process shares this one value and it outlives a level change;
// BeginPlay resets it for that reason.
EVornicSceneRenderState AVornicViewerGameState::RenderState = EVornicSceneRenderState::Normal;

namespace
{
	const TCHAR* const GeneralMatParamsPath = TEXT("/Game/Material/GeneralMatParams.GeneralMatParams");
	const TCHAR* const MobileMatParamsPath = TEXT("/Game/Material/Mobile/MobileParam.MobileParam");
	const TCHAR* const PostProcessMatParamsPath = TEXT("/Game/Material/PostProcessMatParams.PostProcessMatParams");
	const TCHAR* const AndroidExposureCurvePath = TEXT("/Game/AndroidExposureCurve.AndroidExposureCurve");
	const TCHAR* const OutlineMaterialPath = TEXT("/Game/Material/Highlight/OutlinePostProcess_Inst.OutlinePostProcessing_Inst");
	// The XR system type names of the Oculus PC runtime and of the Magic Leap runtime.
	const TCHAR* const OculusHMDSystemName = TEXT("OculusXRHMD");
	const TCHAR* const MagicLeapHMDSystemName = TEXT("MagicLeap");
}

AVornicViewerGameState::AVornicViewerGameState()
{
	// The highlight outline is driven entirely from Tick, so ticking must be enabled here.
	PrimaryActorTick.bCanEverTick = true;

	// CreateDefaultSubobject may only be called while the object is being constructed, so the
	// managers that are owned as subobjects are made here. The managers that are actors need a
	// world and are spawned in BeginPlay instead.
	SceneManagerInstance = CreateDefaultSubobject<UVornicViewerSceneManager>(TEXT("SceneManager"));
	VornicDataInstance = CreateDefaultSubobject<UVornicData>(TEXT("VornicData"));
	DashboardSession = CreateDefaultSubobject<UVornicDashboardSession>(TEXT("DashboardSession"));
	if (DashboardSession)
	{
		// The session receives this object while the managers created below do not exist yet, so
		// Initialize must not rely on them.
		DashboardSession->Initialize(this);
	}
	FeedbackCards = CreateDefaultSubobject<UVornicFeedbackCards>(TEXT("FeedbackCards"));
	VornicQueryManagerInstance = CreateDefaultSubobject<UVornicQueryManager>(TEXT("QueryManager"));
	VornicUserQueryManagerInstance = CreateDefaultSubobject<UVornicUserQueryManager>(TEXT("UserQueryManager"));
	VornicAssemblySystemsManagerInstance = CreateDefaultSubobject<UVornicAssemblySystemsManager>(TEXT("AssemblySystemsManager"));
	VornicSnapManagerInstance = CreateDefaultSubobject<UVornicSnapManager>(TEXT("VornicSnapManager"));
	LanguageManagerInstance = CreateDefaultSubobject<UVornicLanguageManager>(TEXT("VornicLanguageManager"));
	VornicFeatureManagerInstance = CreateDefaultSubobject<UVornicFeatureManager>(TEXT("FeatureManager"));
	ActionsManagerInstance = CreateDefaultSubobject<UVornicActionsManager>(TEXT("ActionsManager"));
	DockingManagerInstance = CreateDefaultSubobject<UVornicDockingManager>(TEXT("DockingManager"));
	EnviromentManagerInstance = CreateDefaultSubobject<UVornicEnviromentManager>(TEXT("EnviromentManager"));

	// The class default object is constructed during engine start-up and renders nothing, so it
	// skips the asset loads. LOAD_NoWarn makes a missing asset yield null quietly, which is why
	// the code using these pointers tests them first.
	if (!HasAnyFlags(RF_ClassDefaultObject))
	{
		GeneralMatParams = LoadObject<UMaterialParameterCollection>(nullptr, GeneralMatParamsPath, nullptr, LOAD_NoWarn);
		PostProcessMatParams = LoadObject<UMaterialParameterCollection>(nullptr, PostProcessMatParamsPath, nullptr, LOAD_NoWarn);
		MobileMatParams = LoadObject<UMaterialParameterCollection>(nullptr, MobileMatParamsPath, nullptr, LOAD_NoWarn);
		OutlineMaterial = LoadObject<UMaterialInstanceConstant>(nullptr, OutlineMaterialPath, nullptr, LOAD_NoWarn);
		AndroidExposureCurve = LoadObject<UCurveFloat>(nullptr, AndroidExposureCurvePath, nullptr, LOAD_NoWarn);
	}
	PortalFPSLimit = 120;
}

void AVornicViewerGameState::BeginPlay()
{
	Super::BeginPlay();

	if (UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance()))
	{
		if (UVornicVRBranding* Branding = GameInstance->GetBrandingManager())
		{
			Branding->InitGameState(this);
		}
	}
	if (VornicDataInstance)
	{
		VornicDataInstance->LoadUnrealMaterials();
	}
	AVornicMaterial::InitializeRenderStateMaterials(this);
	// The static may still hold the value left by an earlier level. ApplyLoadingState, called
	// further down, changes it to Ghost before BeginPlay finishes.
	RenderState = EVornicSceneRenderState::Normal;
	// The scene level only, by its exact name (text equality ignores case, so compare explicitly).
	if (SceneManagerInstance && UGameplayStatics::GetCurrentLevelName(this, true).Equals(TEXT("BasicLevel"), ESearchCase::CaseSensitive))
	{
		SceneManagerInstance->SetupSceneManager();
	}
	// The lookup has to come before ApplyLoadingState, which hides the actors through the weak
	// pointers filled here. In the other order those pointers would still be empty and the
	// environment would stay visible during loading.
	InitBasicLevelEnvironment();
	ApplyLoadingState();

	// A network client skips this block, so these actor pointers are not filled here on a client.
	// IsGameStateLoaded depends on two of them, the event manager and the animation manager.
	if (HasAuthority())
	{
		UWorld* World = GetWorld();
		AnimManagerActor = World->SpawnActor<AVornicAnimationManager>();
		EventManagerActor = World->SpawnActorDeferred<AVornicEventManager>(AVornicEventManager::StaticClass(), FTransform::Identity);
		if (EventManagerActor)
		{
			// A deferred spawn leaves the actor unfinished: its construction and BeginPlay wait
			// for this call, so it must follow every successful SpawnActorDeferred.
			EventManagerActor->FinishSpawning(FTransform::Identity);
		}
		ApiKeyManagerActor = World->SpawnActor<AVornicApiKeyManager>();
		SceneFontManagerInstance = World->SpawnActor<AVornicFontManager>();
		SceneDrawingManagerInstance = World->SpawnActor<AVornicDrawingManager>();
	}
	if (PostProcessMatParams && GlobalPostProcessVolume.IsValid())
	{
		UpdatePostProcessMatParams();
	}
	if (VornicDataInstance)
	{
		// The data store keeps only the written language in use once the scene starts.
		SceneStartDelegate.AddUObject(VornicDataInstance, &UVornicData::OnSceneStart);
	}
	if (VornicUserQueryManagerInstance)
	{
		VornicUserQueryManagerInstance->Init(this);
	}
}

void AVornicViewerGameState::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	if (IsValid(DashboardSession))
	{
		// The argument is true only when the application quits; a level change or a destroyed
		// actor passes false.
		DashboardSession->Close(EndPlayReason == EEndPlayReason::Quit);
	}
	for (const TSharedPtr<FVornicWebSocket>& Socket : WebSockets)
	{
		if (Socket)
		{
			Socket->CloseConnection();
		}
	}
	// Dropping the shared pointers after closing releases this object's hold on the sockets; one
	// that is referenced elsewhere lives on, but closed.
	WebSockets.Empty();
}

void AVornicViewerGameState::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	const float HiddenIntensity = SceneRenderInfo.bHighlightBehindObjects ? 1.0f : 0.0f;
	// The parameter is written only when it changes. The exact float comparison is sound because
	// the value is either 0 or 1, and the -1 stored when the material instance is created matches
	// neither, which forces the first write.
	if (OutlineMID && HiddenIntensity != LastHiddenIntensity)
	{
		OutlineMID->SetScalarParameterValue(TEXT("HiddenIntensity"), HiddenIntensity);
		LastHiddenIntensity = HiddenIntensity;
	}
	const TSharedPtr<IStereoRendering, ESPMode::ThreadSafe>& Stereo = GetEngineStereoRenderingDevice();
	const float AngularScale = Stereo.IsValid() && Stereo->IsStereoEnabled() ? 1.0f : 0.0f;
	if (OutlineMID && AngularScale != LastAngularScale)
	{
		OutlineMID->SetScalarParameterValue(TEXT("AngularScale"), AngularScale);
		LastAngularScale = AngularScale;
	}

	// A standalone headset draws the outline on the highlight canvas; other devices weight the
	// outline material into the level's post-process volume while anything is highlighted.
	const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
	const bool bHeadset = Hardware && Hardware->GetDeviceCategory() == EDeviceCategory::eStandaloneHMD;
	const bool bCanvas = FVornicHighlightOutline::DrawsCanvas(bHeadset);
	const bool bAny = FVornicHighlightOutline::AnyHighlighted();
	// The canvas is created on the first highlight and then kept, so a scene in which nothing is
	// ever highlighted does not pay for the actor. RF_Transient keeps it out of saved levels.
	if (bCanvas && bAny && !IsValid(HighlightCanvas))
	{
		FActorSpawnParameters Params;
		Params.ObjectFlags |= RF_Transient;
		HighlightCanvas = GetWorld()->SpawnActor<AVornicHighlightCanvas>(Params);
	}
	// An existing canvas is updated on every tick, even with an empty list, so that it learns when
	// the last highlight has gone. If canvas drawing is no longer wanted, the list is emptied
	// rather than left with old components.
	if (IsValid(HighlightCanvas))
	{
		if (bCanvas)
		{
			FVornicHighlightOutline::GetHighlighted(HighlightedComponents);
		}
		else
		{
			HighlightedComponents.Reset();
		}
		// The dynamic instance carries the parameters set above; the plain asset stands in while
		// no instance exists. The cast gives both branches of the conditional a common pointer
		// type.
		HighlightCanvas->Update(HighlightedComponents, OutlineMID ? static_cast<UMaterialInterface*>(OutlineMID) : OutlineMaterial);
	}

	const bool bVolume = bAny && !bCanvas;
	APostProcessVolume* Volume = Cast<APostProcessVolume>(GlobalPostProcessVolume.Get());
	// The blend list is searched only when the wanted state flips. With one object highlighted and
	// no canvas in use, bVolume turns true and the weight goes from 0 to 1; later ticks skip the
	// search until the highlight ends. The flag is updated only inside this block, so a change
	// that arrives while the volume or the material is missing is tried again on later ticks.
	if (bVolume != bOutlineBlendActive && Volume && OutlineMID)
	{
		for (FWeightedBlendable& Blendable : Volume->Settings.WeightedBlendables.Array)
		{
			if (Blendable.Object == OutlineMID)
			{
				Blendable.Weight = bVolume ? 1.0f : 0.0f;
			}
		}
		bOutlineBlendActive = bVolume;
	}
}

void AVornicViewerGameState::InitBasicLevelEnvironment()
{
	struct FNamedSlot
	{
		const TCHAR* Name;
		TWeakObjectPtr<AActor>* Slot;
	};
	// Each entry pairs an actor name with the address of the member it fills, so a match writes
	// straight into that member. A name that is not found leaves its member untouched, and the
	// code using it must cope with an empty weak pointer.
	const FNamedSlot Slots[] = {
		{TEXT("TheSun"), &SunActor},
		{TEXT("TheSkyLight"), &SkyLightActor},
		{TEXT("TheSkySphere"), &SkySphereActor},
		{TEXT("TheFog"), &FogActor},
		{TEXT("TheAtmosphere"), &AtmosphereActor},
		{TEXT("GlobalPostProcessVolume"), &GlobalPostProcessVolume},
	};
	for (AActor* Actor : TActorRange<AActor>(GetWorld()))
	{
		const FString Name = Actor->GetName();
		for (const FNamedSlot& Slot : Slots)
		{
			if (Name.Equals(Slot.Name, ESearchCase::IgnoreCase))
			{
				*Slot.Slot = Actor;
			}
		}
	}
	// The guard keeps a repeated call from replacing an instance that the volume's blend list may
	// already refer to. Both cached values are set to -1, outside the 0 and 1 that Tick computes,
	// so the new instance gets its parameters on the next tick.
	if (!OutlineMID && OutlineMaterial)
	{
		OutlineMID = UMaterialInstanceDynamic::Create(OutlineMaterial, this);
		LastHiddenIntensity = -1.0f;
		LastAngularScale = -1.0f;
	}
	// Desktops draw the outline in the post-process pass: weighted in only while something is highlighted.
	const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
	const EDeviceCategory Category = Hardware ? Hardware->GetDeviceCategory() : EDeviceCategory::eUnitialized;
	APostProcessVolume* Volume = Cast<APostProcessVolume>(GlobalPostProcessVolume.Get());
	if ((Category == EDeviceCategory::eDesktopComputer || Category == EDeviceCategory::eTouchScreen) && Volume && OutlineMID)
	{
		// Tick only changes the weight of an entry that is already in the list, so the material
		// has to be registered here first. Weight 0 keeps it without effect, and
		// bOutlineBlendActive is set to match.
		Volume->AddOrUpdateBlendable(OutlineMID, 0.0f);
		bOutlineBlendActive = false;
	}
}

void AVornicViewerGameState::SetEnvironmentVisibility(const TWeakObjectPtr<AActor>& Actor, bool bVisible)
{
	if (AActor* Valid = Actor.Get())
	{
		if (USceneComponent* Root = Valid->GetRootComponent())
		{
			// The second argument passes the change on to the child components. This works on
			// component visibility and leaves the actor's own hidden flag alone; an actor that is
			// missing or has no root component is skipped.
			Root->SetVisibility(bVisible, true);
		}
	}
}

void AVornicViewerGameState::HideSkySphereForMixedReality(bool bMixedReality)
{
	AActor* Sky = SkySphereActor.Get();
	if (!Sky)
	{
		return;
	}
	if (bMixedReality)
	{
		SetEnvironmentVisibility(SkySphereActor, false);
		Sky->SetActorHiddenInGame(true);
	}
	else
	{
		SetEnvironmentVisibility(SkySphereActor, true);
	}
}

// Hides sun, sky light, fog and atmosphere but leaves the sky sphere as a backdrop, unless the
// local player is in mixed reality, where the sphere has to go too.
void AVornicViewerGameState::ApplyLoadingState()
{
	RenderState = EVornicSceneRenderState::Ghost;
	SetEnvironmentVisibility(SunActor, false);
	SetEnvironmentVisibility(SkyLightActor, false);
	SetEnvironmentVisibility(FogActor, false);
	SetEnvironmentVisibility(AtmosphereActor, false);
	if (SkySphereActor.IsValid())
	{
		const AVornicController* First = VornicLocalPlayer::GetController<AVornicController>(GetWorld());
		HideSkySphereForMixedReality(First && First->GetMultiPlayerNavMRModeOption());
	}
	OnApplyLoadingState.Broadcast(this);
}

void AVornicViewerGameState::Clients_ApplyLoadingState_Implementation()
{
	ApplyLoadingState();
	// From here on OnRep_SceneRenderInfo only keeps incoming render info in a networked game,
	// without applying it, until Clients_EndLoadingState sets the flag again.
	bLoadingStateEnded = false;
}

void AVornicViewerGameState::Clients_EndLoadingState_Implementation()
{
	// The flag must be set before SetRenderState: the reapply requested there ends in
	// OnRep_SceneRenderInfo, which would ignore it in a networked game while the flag is still
	// false.
	bLoadingStateEnded = true;
	SetRenderState(EVornicSceneRenderState::Normal, true);
	if (VornicDataInstance)
	{
		TArray<UVornicPackage*> Packages;
		VornicDataInstance->ListValidPackages(Packages);
		for (UVornicPackage* Package : Packages)
		{
			AVornicDocumentNode* Node = Package->GetDocumentNode();
			if (IsValid(Node) && !Node->bIsAvatar)
			{
				Node->SetViewerVisibility(true, true, true);
			}
		}
	}
	SetupRIZiziri();
}

void AVornicViewerGameState::SetupRIZiziri()
{
	const EVornicSceneType SceneType = SceneManagerInstance ? SceneManagerInstance->GetSceneType() : EVornicSceneType::eScene3D;
	ENavigationMode Navigation = StartData.GetNavigationType();
	// The resolved mode is written back because other code, such as ApplyRenderInfo, reads the
	// field directly instead of calling the getter.
	StartData.NavigationType = Navigation;
	// With no mode chosen, the local device decides. A standalone headset gets eVROculusMobile,
	// and other devices go on with eNone. Only the local variable changes, so StartData still says
	// eNone. Without a local controller the method returns, and the scene is neither set up nor
	// started by this call.
	if (Navigation == ENavigationMode::eNone)
	{
		UGameInstance* GameInstance = GetGameInstance();
		const AVornicController* Local =
			GameInstance ? Cast<AVornicController>(GameInstance->GetFirstLocalPlayerController(GetWorld())) : nullptr;
		if (!Local)
		{
			return;
		}
		if (Local->DeviceData.DeviceCategory == EDeviceCategory::eStandaloneHMD)
		{
			Navigation = ENavigationMode::eVROculusMobile;
		}
	}
	if (SceneType == EVornicSceneType::eScene360)
	{
		SetupScene360(Navigation);
	}
	else
	{
		SetupScene3D(Navigation);
	}
	// Only a standalone game starts the scene right after setup; in every other net mode the start
	// has to come from another call to StartScene.
	if (GetNetMode() == NM_Standalone)
	{
		StartScene();
	}
}

void AVornicViewerGameState::StartScene()
{
	if (bIsSceneStarted)
	{
		return;
	}
	// Set before anything is announced, so that a listener calling StartScene again returns at the
	// guard above and the delegates fire only once.
	bIsSceneStarted = true;
	Clients_StartScene();
	if (!AIKey.IsEmpty())
	{
		// Given to this machine's agents only: network clients never run an agent's turns, so the
		// secret is not sent to them.
		Clients_SetApiKey_Implementation(AIKey);
	}
	if (IsValid(DashboardSession))
	{
		DashboardSession->OnSceneStarted();
	}
	// Listeners that must be ready before the scene runs belong on this delegate, since it
	// completes before SceneStartDelegate fires. The inner block ends the lineage scope as soon as
	// that second broadcast is done.
	PreSceneStartDelegate.Broadcast();
	{
		// What the scene start sets off belongs to the root lineage of the room clock.
		const UVornicRoomClock::FLineageScope Lineage(this, true, false);
		SceneStartDelegate.Broadcast();
	}
}

void AVornicViewerGameState::Clients_StartScene_Implementation()
{
	bIsSceneStarted = true;
}

ENavigationMode AVornicViewerGameState::GetNavigationMode() const
{
	const AVornicController* First = VornicLocalPlayer::GetController<AVornicController>(GetWorld());
	return First ? First->GetViewerMode() : ENavigationMode::eNone;
}

bool AVornicViewerGameState::GetIsMRMode() const
{
	const AVornicController* First = VornicLocalPlayer::GetController<AVornicController>(GetWorld());
	return First && First->GetMultiPlayerNavMRModeOption();
}

UVornicUIManager* AVornicViewerGameState::GetUIManager() const
{
	const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	return GameInstance ? GameInstance->GetUIManager() : nullptr;
}

// Creates the helper on first use and replaces it if it has been destroyed or is on its way out,
// so callers should ask again rather than keep the pointer for long.
AVornicResourcesUtils* AVornicViewerGameState::GetResourcesUtils()
{
	if (!IsValid(VornicResourcesUtils) || VornicResourcesUtils->IsActorBeingDestroyed())
	{
		VornicResourcesUtils = GetWorld()->SpawnActor<AVornicResourcesUtils>();
	}
	return VornicResourcesUtils;
}

UDirectionalLightComponent* AVornicViewerGameState::GetDirectionalLightInScene() const
{
	const ALight* Sun = Cast<ALight>(SunActor.Get());
	return Sun ? Cast<UDirectionalLightComponent>(Sun->GetLightComponent()) : nullptr;
}

USkyLightComponent* AVornicViewerGameState::GetSkyComponentInScene() const
{
	const ASkyLight* Sky = Cast<ASkyLight>(SkyLightActor.Get());
	return Sky ? Sky->GetLightComponent() : nullptr;
}

bool AVornicViewerGameState::IsReading() const
{
	return AVornicReaderActor::IsAnyReaderIn(GetWorld());
}

bool AVornicViewerGameState::IsGameStateLoaded() const
{
	return VornicDataInstance && EventManagerActor && AnimManagerActor;
}

// Render information -----------------------------------------------------------------------------

void AVornicViewerGameState::ApplyRenderInfo(FVornicRenderInfo Info)
{
	if (StartData.NavigationType == ENavigationMode::eDirectorCamera)
	{
		// A quality of -1 means none was chosen and becomes 4; a value such as 2 is passed on
		// unchanged.
		FVornicHardwareManager::SetGraphicsSettings(StartData.Quality == -1 ? 4 : StartData.Quality);
	}
	const FDeviceData Device = GetRenderDevice();

	// Sun.
	if (UDirectionalLightComponent* Sun = GetDirectionalLightInScene())
	{
		USceneComponent* SunRoot = SunActor->GetRootComponent();
		// An enabled sun wins over HDR and night mode, which otherwise switch the light off.
		// SunStrength is multiplied by 3.141, so 2 gives an intensity of 6.282, and the fallback
		// of 3.141 equals a strength of 1.
		if (Info.IsSunEnabled())
		{
			Sun->SetIntensity(0.0f);
			if (SunRoot)
			{
				SunRoot->SetRelativeRotation(Info.GetSunRotation());
			}
			Sun->SetIntensity(Info.SunStrength * 3.141f);
			Sun->SetLightColor(Info.SunAlbedo, true);
		}
		else if (Info.IsHDREnabled() || Info.IsNightModeEnabled())
		{
			Sun->SetIntensity(0.0f);
		}
		else
		{
			if (SunRoot)
			{
				SunRoot->SetRelativeRotation(FRotator(-31.0, 0.0, 0.0));
			}
			Sun->SetIntensity(3.141f);
			Sun->SetLightColor(FLinearColor::White, true);
		}
	}

	// Sky light: the HDR environment's cube map, else the captured scene (a PC headset of the
	// Oculus runtime keeps the cube map it has).
	USkyLightComponent* Sky = GetSkyComponentInScene();
	const FLinearColor LowerHemisphere(0.2f, 0.2f, 0.2f, 1.0f);
	if (Sky && Info.IsHDREnabled())
	{
		Sky->SourceType = SLS_SpecifiedCubemap;
		Sky->SetCubemap(Cast<UTextureCube>(Info.HDRTextureCube));
		Sky->SetIntensity(Info.EnvironmentBrightness);
		Sky->SetLightColor(Info.EnvironmentColor);
		Sky->bLowerHemisphereIsBlack = false;
		Sky->SetLowerHemisphereColor(LowerHemisphere);
	}
	else if (Sky)
	{
		// True only for a headset whose device name is that of the Oculus PC runtime and which is
		// not standalone. The sky light then keeps its present cube map and is left out of the
		// recapture at the end of this method.
		const bool bKeepCubemap = Device.bHasHMD && Device.VRDeviceName.Equals(OculusHMDSystemName, ESearchCase::IgnoreCase)
			&& Device.DeviceCategory != EDeviceCategory::eStandaloneHMD;
		if (bKeepCubemap)
		{
			Sky->SourceType = SLS_SpecifiedCubemap;
		}
		else
		{
			Sky->SourceType = SLS_CapturedScene;
			Sky->SetCubemap(nullptr);
		}
		Sky->SetIntensity(Info.IsSunEnabled() ? Info.SkyStrength : 1.0f);
		Sky->SetLightColor(FLinearColor::White);
		Sky->bLowerHemisphereIsBlack = true;
		Sky->SetLowerHemisphereColor(LowerHemisphere);
		// Night mode replaces the intensity and lower hemisphere colour just set, so it has to
		// come after them. It counts only while the sun is off: a captured sky is raised to 4, a
		// kept cube map stays at 1, and light from below drops almost to black.
		if (!Info.IsSunEnabled() && Info.IsNightModeEnabled())
		{
			Sky->SetIntensity(bKeepCubemap ? 1.0f : 4.0f);
			Sky->SetLowerHemisphereColor(FLinearColor(0.001f, 0.001f, 0.001f, 1.0f));
		}
	}
	// Info is this method's own copy. Clearing the map affects what the OnApplyRenderInfo
	// listeners receive, while SceneRenderInfo keeps its map for a later return to HDR.
	if (!Info.IsHDREnabled())
	{
		// Without an HDR environment there is no irradiance map.
		Info.IrradianceMap = nullptr;
	}

	// Fog.
	const AExponentialHeightFog* FogInfo = Cast<AExponentialHeightFog>(FogActor.Get());
	if (UExponentialHeightFogComponent* Fog = FogInfo ? FogInfo->GetComponent() : nullptr)
	{
		Fog->SetFogDensity(static_cast<float>(Info.FogDensity));
		Fog->SetStartDistance(static_cast<float>(Info.FogStartDistance));
		Fog->SetFogInscatteringColor(Info.FogColor);
		Fog->SetVisibility(Info.bFogEnabled, false);
	}

	// Atmosphere.
	const AAtmosphericFog* AtmosphereInfo = Cast<AAtmosphericFog>(AtmosphereActor.Get());
	if (UAtmosphericFogComponent* Atmosphere = AtmosphereInfo ? AtmosphereInfo->GetAtmosphericFogComponent() : nullptr)
	{
		const TSharedPtr<IXRTrackingSystem, ESPMode::ThreadSafe>& XR = GetEngineXRSystem();
		const bool bMagicLeap = XR.IsValid() && XR->GetSystemName() == FName(MagicLeapHMDSystemName);
		// On Magic Leap the atmosphere stays hidden whatever the render info asks for.
		Atmosphere->SetVisibility(!Info.DisableAtmosphere() && !bMagicLeap, false);
	}

	// Exposure and colour grading of the level's global post-process volume.
	if (APostProcessVolume* Volume = Cast<APostProcessVolume>(GlobalPostProcessVolume.Get()))
	{
		FPostProcessSettings& Settings = Volume->Settings;
		if (Volume->bEnabled)
		{
			Settings.bOverride_AutoExposureBias = true;
			Settings.AutoExposureBias = Info.ExposureOffset;
		}
		// Switching these overrides on makes the volume's own stored values count. Gain has no
		// counterpart in Info here, so its value always comes from the volume.
		if (Info.bEnableColorGrading)
		{
			Settings.bOverride_ColorSaturation = true;
			Settings.bOverride_ColorContrast = true;
			Settings.bOverride_ColorGain = true;
		}
		if (Device.Platform == EOSPlatform::eIOS || Device.Platform == EOSPlatform::eAndroid)
		{
			Settings.AutoExposureMethod = AEM_Manual;
			Settings.bOverride_AutoExposureMethod = false;
		}
		// With grading enabled, the level's own contrast and saturation stay in force until the
		// scene starts, and Info's values take over afterwards. With grading disabled, Info's
		// values apply at once. A contrast of 1.2 becomes (1.2, 1.2, 1.2, 1.0), the same for each
		// colour channel.
		if (!Info.bEnableColorGrading || bIsSceneStarted)
		{
			Settings.ColorContrast = FVector4(Info.Contrast, Info.Contrast, Info.Contrast, 1.0);
			Settings.ColorSaturation = FVector4(Info.Saturation, Info.Saturation, Info.Saturation, 1.0);
			Settings.WhiteTemp = Info.GetWhiteTemperature();
			Settings.WhiteTint = Info.Tint;
			Settings.bOverride_ColorContrast = true;
			Settings.bOverride_ColorSaturation = true;
			Settings.bOverride_WhiteTemp = true;
			Settings.bOverride_WhiteTint = true;
		}
	}

	if (GeneralMatParams)
	{
		UKismetMaterialLibrary::SetScalarParameterValue(this, GeneralMatParams, TEXT("LightMapStrength"), Info.LightMapStrength);
	}
	OnApplyRenderInfo.Broadcast(this, Info);

	// The recapture comes last, after the broadcast, so that it also picks up what the listeners
	// changed. A sky light using a given cube map has nothing to capture.
	if (Sky && Sky->SourceType == SLS_CapturedScene)
	{
		// The captured sky must see the new look.
		Sky->MarkRenderStateDirty();
		Sky->SetCaptureIsDirty();
	}
}

// Prefers the device data held by the local player's controller, then asks the hardware manager,
// and returns a default FDeviceData when neither exists.
FDeviceData AVornicViewerGameState::GetRenderDevice() const
{
	UGameInstance* GameInstance = GetGameInstance();
	if (const AVornicController* Local = GameInstance ? Cast<AVornicController>(GameInstance->GetFirstLocalPlayerController(GetWorld())) : nullptr)
	{
		return Local->DeviceData;
	}
	const FVornicHardwareManager* Hardware = FVornicHardwareManager::Get();
	return Hardware ? Hardware->GetDeviceData() : FDeviceData();
}

void AVornicViewerGameState::SetSceneRenderInfo(FVornicRenderInfo Info)
{
	// The textures in use replace whatever the caller supplied, so this method cannot change the
	// environment textures. Info is taken by value, which lets SetRenderState pass SceneRenderInfo
	// itself in order to apply it again.
	Info.HDRTextureCube = SceneRenderInfo.HDRTextureCube;
	Info.BackgroundTexture = SceneRenderInfo.BackgroundTexture;
	Info.SphericalTexture = SceneRenderInfo.SphericalTexture;
	Info.IrradianceMap = SceneRenderInfo.IrradianceMap;
	// The environment's source files stay with its textures, and the prefiltered textures are the
	// scene's too: a player's change never sends every player another list of them, and a change
	// that came over the network (which carries no unreflected field) must not lose the files the
	// next save writes.
	Info.HDRTextureFiles = SceneRenderInfo.HDRTextureFiles;
	Info.SphericalTextureFile = SceneRenderInfo.SphericalTextureFile;
	Info.PrefiltredTexture = SceneRenderInfo.PrefiltredTexture;
	SceneRenderInfo = MoveTemp(Info);
	// In C++ the engine does not call a replication notify on the machine that assigns the value,
	// so it is called by hand to apply the change here too.
	OnRep_SceneRenderInfo();
}

void AVornicViewerGameState::OnRep_SceneRenderInfo()
{
	if (bLoadingStateEnded || GetNetMode() == NM_Standalone)
	{
		ApplyRenderInfo(SceneRenderInfo);
	}
}

// Leaves only the sky sphere visible, since the surrounding picture replaces the level's lighting,
// and hands the sky material to the listeners. RenderState is not changed.
void AVornicViewerGameState::Apply360RenderInfo(AActor* /*Camera*/, UMaterialInterface* SkyMaterial)
{
	SetEnvironmentVisibility(SunActor, false);
	SetEnvironmentVisibility(SkyLightActor, false);
	SetEnvironmentVisibility(FogActor, false);
	SetEnvironmentVisibility(AtmosphereActor, false);
	SetEnvironmentVisibility(SkySphereActor, true);
	OnApply360RenderInfo.Broadcast(this, SkyMaterial);
}

void AVornicViewerGameState::SetRenderState(EVornicSceneRenderState State, bool bReapply)
{
	RenderState = State;
	// All five actors are required. If one is missing, RenderState has already changed but no
	// visibility is touched and the render info is not applied again, even when bReapply is true.
	if (!SunActor.IsValid() || !SkyLightActor.IsValid() || !SkySphereActor.IsValid() || !FogActor.IsValid() || !AtmosphereActor.IsValid())
	{
		return;
	}
	// Ghost matches neither branch, so it leaves the environment's visibility as it was and only
	// the reapply below can take effect.
	if (State == EVornicSceneRenderState::XRay)
	{
		SetEnvironmentVisibility(SunActor, false);
		SetEnvironmentVisibility(SkyLightActor, false);
		SetEnvironmentVisibility(SkySphereActor, false);
		SetEnvironmentVisibility(FogActor, false);
		SetEnvironmentVisibility(AtmosphereActor, false);
	}
	else if (State == EVornicSceneRenderState::Normal)
	{
		SetEnvironmentVisibility(SunActor, true);
		SetEnvironmentVisibility(SkyLightActor, true);
		HideSkySphereForMixedReality(GetIsMRMode());
		SetEnvironmentVisibility(FogActor, true);
		SetEnvironmentVisibility(AtmosphereActor, true);
	}
	// This has to follow the visibility changes. Normal shows the fog and the atmosphere
	// unconditionally, and applying the render info then hides them again where it disables them.
	if (bReapply)
	{
		SetSceneRenderInfo(SceneRenderInfo);
	}
}

void AVornicViewerGameState::SetRenderStateVisibility(bool bVisible)
{
	SetRenderState(bVisible ? EVornicSceneRenderState::Normal : EVornicSceneRenderState::Ghost, true);
}

void AVornicViewerGameState::UpdatePostProcessMatParams()
{
	const APostProcessVolume* Volume = Cast<APostProcessVolume>(GlobalPostProcessVolume.Get());
	if (!PostProcessMatParams || !Volume || !Volume->bEnabled)
	{
		return;
	}
	const FPostProcessSettings& Settings = Volume->Settings;
	// White is 1 in every channel, the neutral value for saturation, contrast and gain, so a
	// setting that the volume does not override has no effect on materials reading the collection.
	const auto Value = [](bool bOverride, const FVector4& Vector) { return bOverride ? FLinearColor(Vector) : FLinearColor::White; };
	UKismetMaterialLibrary::SetVectorParameterValue(this, PostProcessMatParams, TEXT("Saturation"), Value(Settings.bOverride_ColorSaturation, Settings.ColorSaturation));
	UKismetMaterialLibrary::SetVectorParameterValue(this, PostProcessMatParams, TEXT("Contrast"), Value(Settings.bOverride_ColorContrast, Settings.ColorContrast));
	UKismetMaterialLibrary::SetVectorParameterValue(this, PostProcessMatParams, TEXT("Gain"), Value(Settings.bOverride_ColorGain, Settings.ColorGain));
}
