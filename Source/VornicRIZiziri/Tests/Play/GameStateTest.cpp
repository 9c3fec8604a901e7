// The game state: its managers, the scene start, the loading look, the viewer set-up and how
// render information reaches a client only once its loading look has ended.
#include "Components/DirectionalLightComponent.h"
#include "Engine/DirectionalLight.h"
#include "EngineUtils.h"
#include "GUI/Quiz/VornicDashboardSession.h"
#include "Managers/VornicAnimationManager.h"
#include "Managers/VornicUserQueryManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "PlayTestWorld.h"
#include "Tools/VornicResourcesUtils.h"

using namespace VornicPlayTests;

TEST(GameState, ManagersAreOwnedSubobjectsAndServerActorsAreSpawned)
{
	FPlayWorld World;
	AVornicViewerGameState* State = World.GameState;
	ASSERT_NE(State, nullptr);
	ASSERT_NE(State->GetSceneManager(), nullptr);
	EXPECT_EQ(State->GetSceneManager()->GetOuter(), State);
	EXPECT_EQ(State->GetSceneManager()->GetName(), TEXT("SceneManager"));
	ASSERT_NE(State->GetVornicData(), nullptr);
	EXPECT_EQ(State->GetVornicData()->GetName(), TEXT("VornicData"));
	ASSERT_NE(State->DashboardSession, nullptr);
	EXPECT_EQ(State->DashboardSession->GetGameState(), State);
	EXPECT_NE(State->DockingManagerInstance, nullptr);
	EXPECT_NE(State->EnviromentManagerInstance, nullptr);
	EXPECT_EQ(State->PortalFPSLimit, 120);
	EXPECT_TRUE(State->IsGameStateLoaded());
	EXPECT_NE(State->GetDrawingManager(), nullptr);
	EXPECT_NE(State->ApiKeyManagerActor, nullptr);
}

TEST(GameState, SceneStartsOnceAndFiresPreStartBeforeStart)
{
	FPlayOptions Options;
	Options.Arguments = TEXT("-scene=/data/a.vrpackage");
	FPlayWorld World(Options);
	AVornicViewerGameState* State = World.GameState;
	ASSERT_FALSE(State->IsSceneStarted());

	FString Order;
	State->PreSceneStartDelegate.AddLambda([&] { Order += TEXT("pre "); });
	State->SceneStartDelegate.AddLambda([&] { Order += TEXT("start "); });
	State->AIKey = TEXT("sk-1");
	State->StartScene();
	State->StartScene();
	EXPECT_EQ(Order, TEXT("pre start "));
	EXPECT_TRUE(State->IsSceneStarted());
	EXPECT_TRUE(State->DashboardSession->IsRunOpen());
	EXPECT_EQ(State->VornicUserQueryManagerInstance->GetNumTraversals(), 1);
	EXPECT_EQ(State->GetApiKey(), TEXT("sk-1"));
}

TEST(GameState, EnvironmentActorsAreFoundByNameIgnoringCase)
{
	FPlayOptions Options;
	Options.bBeginPlay = false;
	FPlayWorld World(Options);
	AActor* Sun = World.SpawnEnvironmentActor(TEXT("thesun"));
	AActor* Fog = World.SpawnEnvironmentActor(TEXT("TheFog"));
	World.SpawnEnvironmentActor(TEXT("TheSunset"));
	World.GetWorld()->BeginPlay();
	EXPECT_EQ(World.GameState->SunActor.Get(), Sun);
	EXPECT_EQ(World.GameState->FogActor.Get(), Fog);
	EXPECT_FALSE(World.GameState->SkyLightActor.IsValid());
	EXPECT_EQ(World.GameState->GetDirectionalLightInScene(), nullptr);
}

TEST(GameState, LoadingLookHidesTheEnvironmentAndTheSkyOnlyInMixedReality)
{
	FPlayOptions Options;
	Options.bEnvironment = true;
	Options.Arguments = TEXT("-scene=/data/a.vrpackage");
	FPlayWorld World(Options);
	AVornicViewerGameState* State = World.GameState;
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::Ghost);
	EXPECT_FALSE(State->SunActor->GetRootComponent()->IsVisible());
	EXPECT_FALSE(State->AtmosphereActor->GetRootComponent()->IsVisible());
	EXPECT_TRUE(State->SkySphereActor->GetRootComponent()->IsVisible());
	EXPECT_FALSE(State->SkySphereActor->IsHidden());

	World.LocalController->SetMultiPlayerNavMRModeOption(true);
	State->Clients_ApplyLoadingState();
	EXPECT_FALSE(State->SkySphereActor->GetRootComponent()->IsVisible());
	EXPECT_TRUE(State->SkySphereActor->IsHidden());
	EXPECT_FALSE(State->IsLoadingStateEnded());
	EXPECT_TRUE(State->GetIsMRMode());

	State->Apply360RenderInfo(nullptr, nullptr);
	EXPECT_TRUE(State->SkySphereActor->GetRootComponent()->IsVisible());
	EXPECT_FALSE(State->FogActor->GetRootComponent()->IsVisible());
}

TEST(GameState, EndOfLoadingShowsTheDocumentsButNotTheAvatars)
{
	FPlayOptions Options;
	Options.Arguments = TEXT("-scene=/data/a.vrpackage");
	FPlayWorld World(Options);
	AVornicViewerGameState* State = World.GameState;
	UVornicData* Data = State->GetVornicData();
	AVornicDocumentNode* Scene = AVornicDocumentNode::SpawnNewDocumentNode(World.GetWorld(), TEXT("/data/a.vrsim"), false);
	AVornicDocumentNode* Avatar = AVornicDocumentNode::SpawnNewDocumentNode(World.GetWorld(), TEXT("/data/me.glb"), true);
	Scene->SetViewerVisibility(false, true, true);
	Avatar->SetViewerVisibility(false, true, true);
	Data->AddPackage(0)->SetDocumentNode(Scene);
	Data->AddPackage(1)->SetDocumentNode(Avatar);

	State->Clients_EndLoadingState();
	EXPECT_TRUE(State->IsLoadingStateEnded());
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::Normal);
	EXPECT_TRUE(Scene->GetViewerVisibility());
	EXPECT_FALSE(Avatar->GetViewerVisibility());
	EXPECT_EQ(State->GetNumSceneSetups(), 1);
	EXPECT_TRUE(State->IsSceneStarted());
}

TEST(GameState, SetupWithoutNavigationUsesTheStandaloneHeadsetMode)
{
	FPlayOptions Options;
	Options.bBeginPlay = false;
	FPlayWorld World(Options);
	AVornicViewerGameState* State = World.GameState;
	State->StartData.NavigationType = ENavigationMode::eNone;
	World.LocalController->DeviceData.DeviceCategory = EDeviceCategory::eStandaloneHMD;
	State->SetupRIZiziri();
	EXPECT_EQ(State->GetLastSetupNavigation(), ENavigationMode::eVROculusMobile);

	World.LocalController->DeviceData.DeviceCategory = EDeviceCategory::eDesktopComputer;
	State->SceneManagerInstance->SetSceneType(EVornicSceneType::Scene360);
	State->SetupRIZiziri();
	EXPECT_EQ(State->GetLastSetupNavigation(), ENavigationMode::eNone);
	EXPECT_EQ(State->GetNumSceneSetups(), 2);
}

TEST(GameState, ClientAppliesRenderInformationOnlyAfterItsLoadingLook)
{
	UsePrivateFolders();
	FTestWorld::FOptions TestOptions;
	TestOptions.bBeginPlay = false;
	TestOptions.NetMode = NM_Client;
	TestOptions.GameInstanceClass = UVornicGameInstance::StaticClass();
	FTestWorld Test(TestOptions);
	UWorld* World = Test.GetWorld();
	World->SetNetMode(NM_Client);
	// The full environment: the render state re-applies only where all of it exists.
	FActorSpawnParameters SunParams;
	SunParams.Name = FName(TEXT("TheSun"));
	ADirectionalLight* Sun = World->SpawnActor<ADirectionalLight>(SunParams);
	for (const TCHAR* Name : {TEXT("TheSkyLight"), TEXT("TheSkySphere"), TEXT("TheFog"), TEXT("TheAtmosphere")})
	{
		FActorSpawnParameters Params;
		Params.Name = FName(Name);
		AActor* Actor = World->SpawnActor<AActor>(Params);
		USceneComponent* ActorRoot = NewObject<USceneComponent>(Actor, TEXT("Root"));
		Actor->SetRootComponent(ActorRoot);
		ActorRoot->RegisterComponent();
	}
	ULightComponent* Light = Sun->GetLightComponent();
	AVornicViewerGameState* State = World->SpawnActor<AVornicViewerGameState>();
	World->BeginPlay();
	if (!State->HasActorBegunPlay())
	{
		State->DispatchBeginPlay();
	}
	ASSERT_EQ(State->SunActor.Get(), Sun);

	Light->SetIntensity(7.0f);
	FVornicRenderInfo Sunny;
	Sunny.BackgroundType = 1;
	Sunny.SunStrength = 2.0f;
	State->SceneRenderInfo = Sunny;
	ASSERT_FALSE(State->IsLoadingStateEnded());
	ASSERT_EQ(State->GetNetMode(), NM_Client);
	State->OnRep_SceneRenderInfo();
	EXPECT_EQ(Light->Intensity, 7.0f) << "stored, not applied, while loading";

	State->Clients_EndLoadingState();
	EXPECT_TRUE(State->IsLoadingStateEnded());
	EXPECT_FLOAT_EQ(Light->Intensity, 2.0f * 3.141f);
	EXPECT_FALSE(State->IsSceneStarted());

	// Before the server's resources actor arrives the client makes its own.
	AVornicResourcesUtils* Local = State->GetResourcesUtils();
	ASSERT_NE(Local, nullptr);
	EXPECT_EQ(State->GetResourcesUtils(), Local);
}
