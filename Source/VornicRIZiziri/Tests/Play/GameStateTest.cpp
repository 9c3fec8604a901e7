// The game state: its managers, the scene start, the loading look, the viewer set-up and how
// render information reaches a client only once its loading look has ended.
#include "Components/DirectionalLightComponent.h"
#include "Engine/DirectionalLight.h"
#include "EngineUtils.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Managers/VornicDashboardSession.h"
#include "Components/StaticMeshComponent.h"
#include "Engine/PostProcessVolume.h"
#include "HAL/IConsoleManager.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Managers/VornicActionsManager.h"
#include "Managers/VornicAnimationManager.h"
#include "Managers/VornicAssemblySystemsManager.h"
#include "Managers/VornicDockingManager.h"
#include "Managers/VornicEnviromentManager.h"
#include "Managers/VornicFeatureManager.h"
#include "Managers/VornicFontManager.h"
#include "Managers/VornicLanguageManager.h"
#include "Managers/VornicQueryManager.h"
#include "Managers/VornicSnapManager.h"
#include "Managers/VornicUserQueryManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "PlayTestWorld.h"
#include "SceneNodes/Components/VornicHighlightOutline.h"
#include "SceneNodes/VornicHighlightCanvas.h"
#include "StereoRendering.h"
#include "Tools/VornicFeedbackCards.h"
#include "Tools/VornicResourcesUtils.h"

using namespace VornicPlayTests;

TEST(GameState, ManagersAreOwnedSubobjectsAndServerActorsAreSpawned)
{
	// With default options play has already begun when the constructor returns, so the checks see
	// the state after BeginPlay. The world lives on the stack, and State is valid only as long as
	// it does.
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
	// Every manager exists from the start (a translator before any language is chosen too).
	const TPair<const UObject*, const TCHAR*> Managers[] = {
		{State->DashboardSession, TEXT("DashboardSession")},
		{State->FeedbackCards, TEXT("FeedbackCards")},
		{State->VornicQueryManagerInstance, TEXT("QueryManager")},
		{State->VornicUserQueryManagerInstance, TEXT("UserQueryManager")},
		{State->VornicAssemblySystemsManagerInstance, TEXT("AssemblySystemsManager")},
		{State->VornicSnapManagerInstance, TEXT("VornicSnapManager")},
		{State->LanguageManagerInstance, TEXT("VornicLanguageManager")},
		{State->VornicFeatureManagerInstance, TEXT("FeatureManager")},
		{State->ActionsManagerInstance, TEXT("ActionsManager")},
		{State->DockingManagerInstance, TEXT("DockingManager")},
		{State->EnviromentManagerInstance, TEXT("EnviromentManager")},
	};
	for (size_t Index = 0; Index < UE_ARRAY_COUNT(Managers); ++Index)
	{
		// Fatal because the next lines dereference the pointer. The index in the message tells
		// which row of the table was null.
		ASSERT_NE(Managers[Index].Key, nullptr) << "manager " << Index;
		EXPECT_EQ(Managers[Index].Key->GetName(), Managers[Index].Value);
		EXPECT_EQ(Managers[Index].Key->GetOuter(), State) << "manager " << Index;
	}
	EXPECT_EQ(State->PortalFPSLimit, 120);
	EXPECT_TRUE(State->IsGameStateLoaded());
	EXPECT_NE(State->GetDrawingManager(), nullptr);
	EXPECT_NE(State->GetFontManager(), nullptr);
	EXPECT_NE(State->ApiKeyManagerActor, nullptr);
}

TEST(GameState, SceneStartsOnceAndFiresPreStartBeforeStart)
{
	FPlayOptions Options;
	// The scene argument alone does not start the scene: the state is still not started after play
	// begins, and StartScene does it below.
	Options.Arguments = TEXT("-scene=/data/a.vrpackage");
	FPlayWorld World(Options);
	AVornicViewerGameState* State = World.GameState;
	ASSERT_FALSE(State->IsSceneStarted());

	// The start event runs in the room clock's root lineage; the lineage in force comes back after.
	UVornicRoomClock* Clock = NewObject<UVornicRoomClock>(State->EventManagerActor);
	State->EventManagerActor->RoomClock = Clock;
	// Any lineage other than 0 would do. It lets the test tell the caller's lineage from the root
	// lineage, which is 0.
	Clock->Lineage = 7;
	FString Order;
	// Each handler writes down its name and the lineage it ran in, so one string proves the order,
	// the lineage and the number of calls.
	State->PreSceneStartDelegate.AddLambda([&] { Order += FString::Printf(TEXT("pre%lld "), static_cast<long long>(Clock->Lineage)); });
	State->SceneStartDelegate.AddLambda([&] { Order += FString::Printf(TEXT("start%lld "), static_cast<long long>(Clock->Lineage)); });
	State->AIKey = TEXT("sk-1");
	// The data store keeps only the written language in use once the scene starts.
	UVornicData* Data = State->GetVornicData();
	// Two languages are stored and "en" is selected, so starting the scene must drop "de" and
	// leave one entry.
	Data->AddWrittenLanguage(TEXT("de"), {});
	Data->AddWrittenLanguage(TEXT("en"), {});
	State->SelectedWrittenLanguageTag = TEXT("en");
	State->StartScene();
	// The second call must do nothing. If it ran again, Order would hold two pairs and the number
	// of traversals would be 2.
	State->StartScene();
	// The pre-start event still runs in the caller's lineage 7, the start event runs in 0, and 7
	// is back in force once StartScene returns.
	EXPECT_EQ(Order, TEXT("pre7 start0 "));
	EXPECT_EQ(Clock->Lineage, 7);
	EXPECT_TRUE(State->IsSceneStarted());
	EXPECT_TRUE(State->DashboardSession->IsRunOpen());
	EXPECT_EQ(State->VornicUserQueryManagerInstance->GetNumTraversals(), 1);
	EXPECT_EQ(State->GetApiKey(), TEXT("sk-1"));
	EXPECT_EQ(Data->WrittenLanguages.Num(), 1);
	EXPECT_TRUE(Data->WrittenLanguages.Contains(TEXT("en")));
}

TEST(GameState, OnlyTheSceneLevelByItsExactNameSetsTheSceneManagerUp)
{
	// The second path differs from the first only in case and must not count as the scene level.
	// Actor names are treated differently: they are matched without regard to case.
	const std::pair<const TCHAR*, bool> Levels[] = {
		{TEXT("/Game/Maps/BasicLevel"), true},
		{TEXT("/Game/Maps/basiclevel"), false},
		{TEXT("/Game/Maps/ZudeRuruDizuz"), false},
	};
	for (const auto& [Map, bSetUp] : Levels)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Map));
		FPlayOptions Options;
		// Play is held back because the level's name is looked at when play begins, so the map
		// path has to be set before that.
		Options.bBeginPlay = false;
		FPlayWorld World(Options);
		World.GetWorld()->SetMapPath(Map);
		World.GetWorld()->BeginPlay();
		EXPECT_EQ(World.GameState->GetSceneManager()->IsSetUp(), bSetUp);
	}
}

namespace
{
	// A stereo device that always reports stereo as on. The view methods leave their arguments
	// untouched, as nothing is rendered through it.
	struct FTestStereo : IStereoRendering
	{
		bool IsStereoEnabled() const override { return true; }
		bool EnableStereo(bool) override { return true; }
		void AdjustViewRect(int32, int32&, int32&, uint32&, uint32&) const override {}
		void CalculateStereoViewOffset(const int32, FRotator&, const float, FVector&) override {}
		FMatrix GetStereoProjectionMatrix(const int32) const override { return FMatrix::Identity; }
	};
}

TEST(GameState, OutlineParametersFollowTheRenderInformationAndStereoOutputOnChangeOnly)
{
	FPlayWorld World;
	AVornicViewerGameState* State = World.GameState;
	// The outline master material declares the two parameters the frame drives.
	UMaterial* Master = NewObject<UMaterial>();
	// The frame writes 0 or 1 to these parameters, so a default of -2 makes sure that a 0 read
	// later was really written and was not there from the start.
	Master->SetScalarParameterDefault(TEXT("HiddenIntensity"), -2.0f);
	Master->SetScalarParameterDefault(TEXT("AngularScale"), -2.0f);
	UMaterialInstanceDynamic* Outline = UMaterialInstanceDynamic::Create(Master, State);
	ASSERT_NE(Outline, nullptr);
	State->OutlineMID = Outline;
	// These hold the last values written. Setting them to -1 makes the first frame see a change,
	// so it writes even though the new value is 0.
	State->LastHiddenIntensity = -1.0f;
	State->LastAngularScale = -1.0f;
	// The play world runs no actor ticks of its own: drive the frame directly.
	const auto Frame = [State] { State->Tick(1.0f / 60.0f); };
	Frame();
	EXPECT_EQ(Outline->K2_GetScalarParameterValue(TEXT("HiddenIntensity")), 0.0f);
	EXPECT_EQ(Outline->K2_GetScalarParameterValue(TEXT("AngularScale")), 0.0f);

	State->SceneRenderInfo.bHighlightBehindObjects = true;
	Frame();
	EXPECT_EQ(Outline->K2_GetScalarParameterValue(TEXT("HiddenIntensity")), 1.0f);
	// Set only when the value changes: a later frame leaves the material alone.
	Outline->SetScalarParameterValue(TEXT("HiddenIntensity"), 5.0f);
	Frame();
	EXPECT_EQ(Outline->K2_GetScalarParameterValue(TEXT("HiddenIntensity")), 5.0f);

	// The stereo device is shared by the whole process, so it is in place for this single frame
	// and removed before the result is checked.
	GetEngineStereoRenderingDevice() = MakeShared<FTestStereo, ESPMode::ThreadSafe>();
	Frame();
	GetEngineStereoRenderingDevice().Reset();
	// The scale was 0 without stereo and becomes 1 with it, the other change that makes the frame
	// write.
	EXPECT_EQ(Outline->K2_GetScalarParameterValue(TEXT("AngularScale")), 1.0f);
}

TEST(GameState, EnvironmentActorsAreFoundByNameIgnoringCase)
{
	FPlayOptions Options;
	Options.bBeginPlay = false;
	FPlayWorld World(Options);
	// Lower case must still match. "TheSunset" begins with the sun's name and must not be taken
	// for it, so the whole name is compared.
	AActor* Sun = World.SpawnEnvironmentActor(TEXT("thesun"));
	AActor* Fog = World.SpawnEnvironmentActor(TEXT("TheFog"));
	World.SpawnEnvironmentActor(TEXT("TheSunset"));
	// The lookup happens as play begins, so the actors have to be in the world before this call.
	World.GetWorld()->BeginPlay();
	EXPECT_EQ(World.GameState->SunActor.Get(), Sun);
	EXPECT_EQ(World.GameState->FogActor.Get(), Fog);
	// No sky light was spawned. A missing environment actor leaves its pointer unset and does not
	// stop the others from being found.
	EXPECT_FALSE(World.GameState->SkyLightActor.IsValid());
	// Finding an actor by the sun's name is not enough: this one gives no directional light, so
	// the result is null.
	EXPECT_EQ(World.GameState->GetDirectionalLightInScene(), nullptr);
}

TEST(GameState, LoadingLookHidesTheEnvironmentAndTheSkyOnlyInMixedReality)
{
	FPlayOptions Options;
	Options.bEnvironment = true;
	Options.Arguments = TEXT("-scene=/data/a.vrpackage");
	FPlayWorld World(Options);
	AVornicViewerGameState* State = World.GameState;
	// With a scene to load, play begins in the ghost look, before anything here asks for it.
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::Ghost);
	EXPECT_FALSE(State->SunActor->GetRootComponent()->IsVisible());
	EXPECT_FALSE(State->AtmosphereActor->GetRootComponent()->IsVisible());
	EXPECT_TRUE(State->SkySphereActor->GetRootComponent()->IsVisible());
	EXPECT_FALSE(State->SkySphereActor->IsHidden());

	// The loading look was already applied once without mixed reality. It does not follow the
	// option by itself here, so it is applied again after the switch.
	World.LocalController->SetMultiPlayerNavMRModeOption(true);
	State->Clients_ApplyLoadingState();
	EXPECT_FALSE(State->SkySphereActor->GetRootComponent()->IsVisible());
	// In mixed reality the sky is hidden in two ways, on the root component and on the actor.
	// Outside it neither is set.
	EXPECT_TRUE(State->SkySphereActor->IsHidden());
	EXPECT_FALSE(State->IsLoadingStateEnded());
	EXPECT_TRUE(State->GetIsMRMode());

	// Both arguments may be null. The call brings the sky's root component back even in mixed
	// reality, but leaves the fog hidden.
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
	// The last argument marks the document as an avatar: false for the scene, true for the avatar.
	AVornicDocumentNode* Scene = AVornicDocumentNode::SpawnNewDocumentNode(World.GetWorld(), TEXT("/data/a.vrsim"), false);
	AVornicDocumentNode* Avatar = AVornicDocumentNode::SpawnNewDocumentNode(World.GetWorld(), TEXT("/data/me.glb"), true);
	// Both start hidden, so whichever is visible afterwards was shown by the end of loading.
	Scene->SetViewerVisibility(false, true, true);
	Avatar->SetViewerVisibility(false, true, true);
	// Each document node comes with a package of its own.
	ASSERT_EQ(Data->GetPackage(Scene->GetPackageID())->GetDocumentNode(), Scene);
	ASSERT_EQ(Data->GetPackage(Avatar->GetPackageID())->GetDocumentNode(), Avatar);

	// Here one call ends the loading look, sets the scene up once and starts it. On a client the
	// same call leaves the scene unstarted, as the client test below shows.
	State->Clients_EndLoadingState();
	EXPECT_TRUE(State->IsLoadingStateEnded());
	EXPECT_EQ(AVornicViewerGameState::GetRenderState(), EVornicSceneRenderState::Normal);
	EXPECT_TRUE(Scene->IsViewerVisible());
	EXPECT_FALSE(Avatar->IsViewerVisible());
	EXPECT_EQ(State->GetNumSceneSetups(), 1);
	EXPECT_TRUE(State->IsSceneStarted());
}

TEST(GameState, SetupWithoutNavigationUsesTheStandaloneHeadsetMode)
{
	FPlayOptions Options;
	// Play never begins here, so the two direct calls account for both setups counted at the end.
	Options.bBeginPlay = false;
	FPlayWorld World(Options);
	AVornicViewerGameState* State = World.GameState;
	State->StartData.NavigationType = ENavigationMode::eNone;
	World.LocalController->DeviceData.DeviceCategory = EDeviceCategory::eStandaloneHMD;
	// With no navigation chosen, the device decides: a standalone headset gets the mobile VR mode.
	State->SetupRIZiziri();
	EXPECT_EQ(State->GetLastSetupNavigation(), ENavigationMode::eVROculusMobile);

	World.LocalController->DeviceData.DeviceCategory = EDeviceCategory::eDesktopComputer;
	State->SceneManagerInstance->SetSceneType(EVornicSceneType::eScene360);
	State->SetupRIZiziri();
	// On a desktop with a 360 scene, "none" is kept as it is, and the setup still runs, which
	// brings the count to 2.
	EXPECT_EQ(State->GetLastSetupNavigation(), ENavigationMode::eNone);
	EXPECT_EQ(State->GetNumSceneSetups(), 2);
}

TEST(GameState, ClientAppliesRenderInformationOnlyAfterItsLoadingLook)
{
	UsePrivateFolders();
	FTestWorld::FOptions TestOptions;
	// Play is held back until the environment and the game state are spawned, since the state
	// looks for its actors when play begins.
	TestOptions.bBeginPlay = false;
	TestOptions.NetMode = NM_Client;
	TestOptions.GameInstanceClass = UVornicGameInstance::StaticClass();
	FTestWorld Test(TestOptions);
	UWorld* World = Test.GetWorld();
	World->SetNetMode(NM_Client);
	// The full environment: the render state re-applies only where all of it exists.
	FActorSpawnParameters SunParams;
	SunParams.Name = FName(TEXT("TheSun"));
	// The sun has to be a real directional light because its intensity is what the test measures.
	// The other actors only need the right name and a root component.
	ADirectionalLight* Sun = World->SpawnActor<ADirectionalLight>(SunParams);
	for (const TCHAR* Name : {TEXT("TheSkyLight"), TEXT("TheSkySphere"), TEXT("TheFog"), TEXT("TheAtmosphere")})
	{
		FActorSpawnParameters Params;
		Params.Name = FName(Name);
		AActor* Actor = World->SpawnActor<AActor>(Params);
		USceneComponent* ActorRoot = NewObject<USceneComponent>(Actor, TEXT("Root"));
		Actor->SetRootComponent(ActorRoot);
		// The loading look works on the visibility of root components, so each plain actor gets a
		// registered one.
		ActorRoot->RegisterComponent();
	}
	ULightComponent* Light = Sun->GetLightComponent();
	AVornicViewerGameState* State = World->SpawnActor<AVornicViewerGameState>();
	World->BeginPlay();
	// Begins play for the state only if the world has not already done so, so that it never
	// happens twice.
	if (!State->HasActorBegunPlay())
	{
		State->DispatchBeginPlay();
	}
	ASSERT_EQ(State->SunActor.Get(), Sun);

	// 7 is a marker that differs from the result expected later, about 6.28, so it is clear
	// whether the light was touched.
	Light->SetIntensity(7.0f);
	FVornicRenderInfo Sunny;
	Sunny.BackgroundType = 1;
	Sunny.SunStrength = 2.0f;
	State->SceneRenderInfo = Sunny;
	ASSERT_FALSE(State->IsLoadingStateEnded());
	ASSERT_EQ(State->GetNetMode(), NM_Client);
	// Called by hand, as replication would do after changing the property. While the loading look
	// lasts, the light must keep its 7.
	State->OnRep_SceneRenderInfo();
	EXPECT_EQ(Light->Intensity, 7.0f) << "stored, not applied, while loading";

	State->Clients_EndLoadingState();
	EXPECT_TRUE(State->IsLoadingStateEnded());
	// The stored information is applied now: a sun strength of 2 times the factor 3.141 gives
	// 6.282.
	EXPECT_FLOAT_EQ(Light->Intensity, 2.0f * 3.141f);
	EXPECT_FALSE(State->IsSceneStarted());

	// Before the server's resources actor arrives the client makes its own.
	AVornicResourcesUtils* Local = State->GetResourcesUtils();
	ASSERT_NE(Local, nullptr);
	// The second call returns the same actor, so the client makes its own only once.
	EXPECT_EQ(State->GetResourcesUtils(), Local);
}

TEST(GameState, OutlineIsWeightedIntoTheVolumeOnDesktopsAndDrawnOnTheCanvasWhenForced)
{
	FPlayOptions Options;
	Options.bBeginPlay = false;
	FPlayWorld World(Options);
	AVornicViewerGameState* State = World.GameState;
	FActorSpawnParameters VolumeParams;
	// The volume is recognised by this name, and it is spawned before play begins so that the
	// state can find it.
	VolumeParams.Name = FName(TEXT("GlobalPostProcessVolume"));
	APostProcessVolume* Volume = World.GetWorld()->SpawnActor<APostProcessVolume>(VolumeParams);
	// Set before play begins so that the outline is already in the volume's list, with weight 0,
	// at the first check.
	State->OutlineMID = UMaterialInstanceDynamic::Create(NewObject<UMaterial>(), State);
	World.GetWorld()->BeginPlay();
	const auto Weight = [&] {
		for (const FWeightedBlendable& Blendable : Volume->Settings.WeightedBlendables.Array)
		{
			if (Blendable.Object == State->OutlineMID)
			{
				return Blendable.Weight;
			}
		}
		// -1 means that the outline is not in the volume at all, which must not be confused with a
		// weight of 0.
		return -1.0f;
	};
	ASSERT_EQ(Weight(), 0.0f) << "the desktop outline starts weighted out";

	AActor* Owner = World.GetWorld()->SpawnActor<AActor>();
	UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(Owner);
	Owner->SetRootComponent(Mesh);
	Mesh->RegisterComponent();
	Mesh->bRenderCustomDepth = true;
	// Custom depth and stencil value 1 are how this mesh is marked as highlighted. The flag is
	// then switched on and off below.
	Mesh->CustomDepthStencilValue = 1;
	// Switching on sets the flag and also notes the mesh. Switching off only clears the flag, so
	// the next tick has to notice by itself that the noted mesh is no longer highlighted.
	const auto Highlight = [&](bool bOn) {
		Mesh->bRenderCustomDepth = bOn;
		if (bOn)
		{
			FVornicHighlightOutline::NoteHighlighted(Mesh);
		}
		State->Tick(1.0f / 60.0f);
	};

	Highlight(true);
	EXPECT_EQ(Weight(), 1.0f);
	EXPECT_TRUE(State->bOutlineBlendActive);
	// On the desktop road the outline comes from the volume's weight alone, and no canvas is made.
	EXPECT_EQ(State->HighlightCanvas, nullptr);
	Highlight(false);
	EXPECT_EQ(Weight(), 0.0f);
	EXPECT_FALSE(State->bOutlineBlendActive);

	// The headset road: the canvas comes with the first highlight and stays; the volume is left out.
	IConsoleVariable* Force = IConsoleManager::Get().FindConsoleVariable(TEXT("vornic.Highlight.ForceVROutline"));
	ASSERT_NE(Force, nullptr);
	// The variable applies to the whole process from here on, so it is set back at the end.
	Force->Set(TEXT("1"));
	// A frame with nothing highlighted shows that forcing the headset road does not create the
	// canvas by itself.
	Highlight(false);
	EXPECT_EQ(State->HighlightCanvas, nullptr);
	Highlight(true);
	AVornicHighlightCanvas* Canvas = State->HighlightCanvas;
	ASSERT_NE(Canvas, nullptr);
	EXPECT_EQ(State->HighlightedComponents, (TArray<UPrimitiveComponent*>{Mesh}));
	// The mesh is highlighted, yet the weight stays 0: the canvas draws the outline, so the volume
	// must not draw it a second time.
	EXPECT_EQ(Weight(), 0.0f);
	Highlight(false);
	// The same canvas is kept for the next highlight; only the list of components is emptied.
	EXPECT_EQ(State->HighlightCanvas, Canvas);
	EXPECT_TRUE(State->HighlightedComponents.IsEmpty());
	Force->Set(TEXT("0"));
	// The noted components are kept outside the world, so they are cleared here and a later test
	// does not meet a mesh from this one.
	FVornicHighlightOutline::Reset();
}
