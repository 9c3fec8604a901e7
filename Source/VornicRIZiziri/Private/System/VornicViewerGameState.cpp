#include "System/VornicViewerGameState.h"

#include "AI/VornicApiKeyManager.h"
#include "Characters/VornicController.h"
#include "Components/DirectionalLightComponent.h"
#include "Components/SceneComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Engine/GameInstance.h"
#include "Engine/World.h"
#include "EngineUtils.h"
#include "EventsSystems/VornicEventManager.h"
#include "GUI/Quiz/VornicDashboardSession.h"
#include "Kismet/GameplayStatics.h"
#include "Kismet/KismetMaterialLibrary.h"
#include "Managers/VornicActionsManager.h"
#include "Materials/VornicMaterial.h"
#include "Managers/VornicAnimationManager.h"
#include "Managers/VornicAssemblySystemsManager.h"
#include "Managers/VornicDockingManager.h"
#include "Managers/VornicEnviromentManager.h"
#include "Managers/VornicFeatureManager.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicQueryManager.h"
#include "Managers/VornicSnapManager.h"
#include "Managers/VornicUserQueryManager.h"
#include "Managers/VornicVRBranding.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/MaterialInstance.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Materials/MaterialParameterCollection.h"
#include "Rest/VornicWebSocket.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "System/VornicGameInstance.h"
#include "Tools/VornicDrawingManager.h"
#include "Tools/VornicFeedbackCards.h"
#include "Tools/VornicResourcesUtils.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicGameState, Log, All);

EVornicSceneRenderState AVornicViewerGameState::RenderState = EVornicSceneRenderState::Normal;

namespace
{
	const TCHAR* const GeneralMatParamsPath = TEXT("/Game/Material/GeneralMatParams.GeneralMatParams");
	const TCHAR* const MobileMatParamsPath = TEXT("/Game/Material/Mobile/MobileParam.MobileParam");
	const TCHAR* const PostProcessMatParamsPath = TEXT("/Game/Material/PostProcessMatParams.PostProcessMatParams");
	const TCHAR* const OutlineMaterialPath = TEXT("/Game/Material/Highlight/OutlinePostProcess_Inst.OutlinePostProcessing_Inst");
}

AVornicViewerGameState::AVornicViewerGameState()
{
	PrimaryActorTick.bCanEverTick = true;

	SceneManagerInstance = CreateDefaultSubobject<UVornicViewerSceneManager>(TEXT("SceneManager"));
	VornicDataInstance = CreateDefaultSubobject<UVornicData>(TEXT("VornicData"));
	DashboardSession = CreateDefaultSubobject<UVornicDashboardSession>(TEXT("DashboardSession"));
	if (DashboardSession)
	{
		DashboardSession->Initialize(this);
	}
	FeedbackCards = CreateDefaultSubobject<UVornicFeedbackCards>(TEXT("FeedbackCards"));
	VornicQueryManagerInstance = CreateDefaultSubobject<UVornicQueryManager>(TEXT("QueryManager"));
	VornicUserQueryManagerInstance = CreateDefaultSubobject<UVornicUserQueryManager>(TEXT("UserQueryManager"));
	VornicAssemblySystemsManagerInstance = CreateDefaultSubobject<UVornicAssemblySystemsManager>(TEXT("AssemblySystemsManager"));
	VornicSnapManagerInstance = CreateDefaultSubobject<UVornicSnapManager>(TEXT("VornicSnapManager"));
	VornicFeatureManagerInstance = CreateDefaultSubobject<UVornicFeatureManager>(TEXT("FeatureManager"));
	ActionsManagerInstance = CreateDefaultSubobject<UVornicActionsManager>(TEXT("ActionsManager"));
	DockingManagerInstance = CreateDefaultSubobject<UVornicDockingManager>(TEXT("DockingManager"));
	EnviromentManagerInstance = CreateDefaultSubobject<UVornicEnviromentManager>(TEXT("EnviromentManager"));

	if (!HasAnyFlags(RF_ClassDefaultObject))
	{
		GeneralMatParams = LoadObject<UMaterialParameterCollection>(nullptr, GeneralMatParamsPath, nullptr, LOAD_NoWarn);
		PostProcessMatParams = LoadObject<UMaterialParameterCollection>(nullptr, PostProcessMatParamsPath, nullptr, LOAD_NoWarn);
		MobileMatParams = LoadObject<UMaterialParameterCollection>(nullptr, MobileMatParamsPath, nullptr, LOAD_NoWarn);
		OutlineMaterial = LoadObject<UMaterialInstanceConstant>(nullptr, OutlineMaterialPath, nullptr, LOAD_NoWarn);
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
	AVornicMaterial::InitializeRenderStateMaterials(this);
	RenderState = EVornicSceneRenderState::Normal;
	if (SceneManagerInstance && UGameplayStatics::GetCurrentLevelName(this, true) == TEXT("BasicLevel"))
	{
		SceneManagerInstance->SetupSceneManager();
	}
	InitBasicLevelEnvironment();
	ApplyLoadingState();

	if (HasAuthority())
	{
		UWorld* World = GetWorld();
		AnimManagerActor = World->SpawnActor<AVornicAnimationManager>();
		EventManagerActor = World->SpawnActorDeferred<AVornicEventManager>(AVornicEventManager::StaticClass(), FTransform::Identity);
		if (EventManagerActor)
		{
			EventManagerActor->FinishSpawning(FTransform::Identity);
		}
		ApiKeyManagerActor = World->SpawnActor<AVornicApiKeyManager>();
		SceneDrawingManagerInstance = World->SpawnActor<AVornicDrawingManager>();
	}
	if (PostProcessMatParams && GlobalPostProcessVolume.IsValid())
	{
		UpdatePostProcessMatParams();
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
		DashboardSession->Close(EndPlayReason == EEndPlayReason::Quit);
	}
	for (const TSharedPtr<FVornicWebSocket>& Socket : WebSockets)
	{
		if (Socket)
		{
			Socket->CloseConnection();
		}
	}
	WebSockets.Empty();
}

void AVornicViewerGameState::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (!OutlineMID)
	{
		return;
	}
	const float HiddenIntensity = SceneRenderInfo.bHighlightBehindObjects ? 1.0f : 0.0f;
	if (HiddenIntensity != LastHiddenIntensity)
	{
		OutlineMID->SetScalarParameterValue(TEXT("HiddenIntensity"), HiddenIntensity);
		LastHiddenIntensity = HiddenIntensity;
	}
	// Headless: no stereoscopic output.
	const float AngularScale = 0.0f;
	if (AngularScale != LastAngularScale)
	{
		OutlineMID->SetScalarParameterValue(TEXT("AngularScale"), AngularScale);
		LastAngularScale = AngularScale;
	}
}

void AVornicViewerGameState::InitBasicLevelEnvironment()
{
	struct FNamedSlot
	{
		const TCHAR* Name;
		TWeakObjectPtr<AActor>* Slot;
	};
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
	if (!OutlineMID && OutlineMaterial)
	{
		OutlineMID = UMaterialInstanceDynamic::Create(OutlineMaterial, this);
		LastHiddenIntensity = -1.0f;
		LastAngularScale = -1.0f;
	}
}

void AVornicViewerGameState::SetEnvironmentVisibility(const TWeakObjectPtr<AActor>& Actor, bool bVisible)
{
	if (AActor* Valid = Actor.Get())
	{
		if (USceneComponent* Root = Valid->GetRootComponent())
		{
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

void AVornicViewerGameState::ApplyLoadingState()
{
	RenderState = EVornicSceneRenderState::Ghost;
	SetEnvironmentVisibility(SunActor, false);
	SetEnvironmentVisibility(SkyLightActor, false);
	SetEnvironmentVisibility(FogActor, false);
	SetEnvironmentVisibility(AtmosphereActor, false);
	if (SkySphereActor.IsValid())
	{
		const AVornicController* First = GetWorld()->GetFirstPlayerController<AVornicController>();
		HideSkySphereForMixedReality(First && First->GetMultiPlayerNavMRModeOption());
	}
	OnApplyLoadingState.Broadcast(this);
}

void AVornicViewerGameState::Clients_ApplyLoadingState_Implementation()
{
	ApplyLoadingState();
	bLoadingStateEnded = false;
}

void AVornicViewerGameState::Clients_EndLoadingState_Implementation()
{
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
	const EVornicSceneType SceneType = SceneManagerInstance ? SceneManagerInstance->GetSceneType() : EVornicSceneType::Scene3D;
	ENavigationMode Navigation = StartData.GetNavigationType();
	StartData.NavigationType = Navigation;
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
	if (SceneType == EVornicSceneType::Scene360)
	{
		SetupScene360(Navigation);
	}
	else
	{
		SetupScene3D(Navigation);
	}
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
	bIsSceneStarted = true;
	Clients_StartScene();
	if (!AIKey.IsEmpty())
	{
		Clients_SetApiKey(AIKey);
	}
	if (IsValid(DashboardSession))
	{
		DashboardSession->OnSceneStarted();
	}
	PreSceneStartDelegate.Broadcast();
	SceneStartDelegate.Broadcast();
}

void AVornicViewerGameState::Clients_StartScene_Implementation()
{
	bIsSceneStarted = true;
}

ENavigationMode AVornicViewerGameState::GetNavigationMode() const
{
	const AVornicController* First = GetWorld() ? GetWorld()->GetFirstPlayerController<AVornicController>() : nullptr;
	return First ? First->GetViewerMode() : ENavigationMode::eNone;
}

bool AVornicViewerGameState::GetIsMRMode() const
{
	const AVornicController* First = GetWorld() ? GetWorld()->GetFirstPlayerController<AVornicController>() : nullptr;
	return First && First->GetMultiPlayerNavMRModeOption();
}

UVornicUIManager* AVornicViewerGameState::GetUIManager() const
{
	const UVornicGameInstance* GameInstance = Cast<UVornicGameInstance>(GetGameInstance());
	return GameInstance ? GameInstance->GetUIManager() : nullptr;
}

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
	const AActor* Sun = SunActor.Get();
	return Sun ? Sun->FindComponentByClass<UDirectionalLightComponent>() : nullptr;
}

bool AVornicViewerGameState::IsReading() const
{
	// Reader actors belong to the scene loading road; none exist in a world that is not loading.
	return false;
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
		FVornicHardwareManager::SetGraphicsSettings(StartData.Quality == -1 ? 4 : StartData.Quality);
	}

	if (UDirectionalLightComponent* Sun = GetDirectionalLightInScene())
	{
		USceneComponent* SunRoot = SunActor->GetRootComponent();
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

	if (!Info.IsHDREnabled())
	{
		// Without an HDR environment the sky is captured from the scene, without irradiance.
		Info.IrradianceMap = nullptr;
	}

	if (GeneralMatParams)
	{
		UKismetMaterialLibrary::SetScalarParameterValue(this, GeneralMatParams, TEXT("LightMapStrength"), Info.LightMapStrength);
	}
	OnApplyRenderInfo.Broadcast(this, Info);
}

void AVornicViewerGameState::SetSceneRenderInfo(FVornicRenderInfo Info)
{
	Info.HDRTextureCube = SceneRenderInfo.HDRTextureCube;
	Info.BackgroundTexture = SceneRenderInfo.BackgroundTexture;
	Info.SphericalTexture = SceneRenderInfo.SphericalTexture;
	Info.IrradianceMap = SceneRenderInfo.IrradianceMap;
	SceneRenderInfo = MoveTemp(Info);
	OnRep_SceneRenderInfo();
}

void AVornicViewerGameState::OnRep_SceneRenderInfo()
{
	if (bLoadingStateEnded || GetNetMode() == NM_Standalone)
	{
		ApplyRenderInfo(SceneRenderInfo);
	}
}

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
	if (!SunActor.IsValid() || !SkyLightActor.IsValid() || !SkySphereActor.IsValid() || !FogActor.IsValid() || !AtmosphereActor.IsValid())
	{
		return;
	}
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
	// The level's post-process volume carries the colour grading; without one the parameters keep
	// their neutral values.
	if (!PostProcessMatParams || !GlobalPostProcessVolume.IsValid())
	{
		return;
	}
	UKismetMaterialLibrary::SetVectorParameterValue(this, PostProcessMatParams, TEXT("Saturation"), FLinearColor::White);
	UKismetMaterialLibrary::SetVectorParameterValue(this, PostProcessMatParams, TEXT("Contrast"), FLinearColor::White);
	UKismetMaterialLibrary::SetVectorParameterValue(this, PostProcessMatParams, TEXT("Gain"), FLinearColor::White);
}
