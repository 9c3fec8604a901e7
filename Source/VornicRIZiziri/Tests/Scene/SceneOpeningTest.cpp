// Opening a read scene: the document's start settings, render information, languages, catalogs,
// grass and help catalog; the 3D and 360 set-ups; packages from links; importing scene files.
#include "SceneTestSupport.h"

#include "Data/VornicReaderTypes.h"
#include "EngineUtils.h"
#include "GUI/VornicHUD.h"
#include "HAL/PlatformMisc.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicLoginManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Misc/FileHelper.h"
#include "Package/VornicCatalogItem.h"
#include "SceneNodes/VornicGrassGenerator.h"
#include "Readers/VornicPlacementActor.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicVRCamera.h"
#include "Tools/VornicMirrorCaptures.h"

#include <sys/stat.h>

using namespace VornicPlayTests;
using namespace VornicSceneTests;

namespace
{
	// A scene root with an object below a node marked "clip" and one beside it; the first is returned
	// (the second is its parent's sibling's child).
	TPair<AVornic3DObjectNode*, AVornic3DObjectNode*> ClipScene(FPlayWorld& World)
	{
		UWorld* Level = World.GetWorld();
		AVornicDocumentNode* Root = AVornicDocumentNode::SpawnMainDocumentNode(Level, TEXT("/scenes/main.vrsim"));
		// The scene manager has to know the root, as the clipping step looks for marked nodes in
		// the scene it holds.
		World.GameState->GetSceneManager()->SetTheScene(Root);
		AVornicTransformNode* Marked = Level->SpawnActor<AVornicTransformNode>();
		// The mark sits on a plain transform node, not on the object. Below hangs under it and has
		// no mark of its own, so it can be recognised only through its parent; Beside hangs
		// directly under the root.
		Marked->SetNodeAttribute(TEXT("clip"), TEXT("1"));
		Marked->SetParentNode(Root, TEXT("KeepRelative"));
		AVornic3DObjectNode* Below = Level->SpawnActor<AVornic3DObjectNode>();
		Below->SetParentNode(Marked, TEXT("KeepRelative"));
		AVornic3DObjectNode* Beside = Level->SpawnActor<AVornic3DObjectNode>();
		Beside->SetParentNode(Root, TEXT("KeepRelative"));
		return {Below, Beside};
	}

	// Help catalogs point at files that do not exist so that no test reaches the network.
	struct FLocalHelpUrls
	{
		// The two locations are static members of the game state class, so they are not put back
		// and also hold for later tests in this process.
		FLocalHelpUrls()
		{
			AVornicViewerGameState::DesktopHelpUrl = TEXT("/nonexistent/help/DesktopHelp.vrcatalog");
			AVornicViewerGameState::VRHelpUrl = TEXT("/nonexistent/help/VRHelp.vrcatalog");
		}
	};

	class SceneOpening : public ::testing::Test
	{
	protected:
		// Has to stay above World: members are built in the order of declaration, and the
		// locations must be replaced before a game state exists.
		FLocalHelpUrls HelpUrls;
		FPlayWorld World;
		AVornicViewerGameState* State = World.GameState;

		// Counts the actors in the world instead of looking for the first, so a second mirror
		// capture would be noticed.
		int32 CountMirrors() const
		{
			int32 Count = 0;
			for (TActorIterator<AVornicMirrorCaptures> It(World.GetWorld()); It; ++It)
			{
				++Count;
			}
			return Count;
		}
	};
}

TEST_F(SceneOpening, NavigationKindMapsToDocumentModeFlyAndExplore)
{
	struct FCase
	{
		int32 Kind;
		ENavigationMode Mode;
		bool bFly;
		bool bExplore;
	};
	// Kinds 2 and 3 are desktop navigation with one extra flag. An unknown kind such as 7 falls
	// back to plain desktop, and as it follows kind 3 in the same world, it also shows that
	// explore mode is switched off again.
	const FCase Cases[] = {
		{0, ENavigationMode::eDesktop, false, false},
		{1, ENavigationMode::eMechanical, false, false},
		{2, ENavigationMode::eDesktop, true, false},
		{3, ENavigationMode::eDesktop, false, true},
		{7, ENavigationMode::eDesktop, false, false},
	};
	for (const FCase& Case : Cases)
	{
		FVornicReaderEventData Data;
		Data.NavigationMode = Case.Kind;
		// Starts from the opposite of the expected value, so the check fails if the call leaves
		// the flag untouched.
		State->StartData.bFlyMode = !Case.bFly;
		State->OnSceneOpen(Data);
		EXPECT_EQ(State->StartData.DocumentNavigationMode, Case.Mode) << Case.Kind;
		EXPECT_EQ(State->StartData.bFlyMode, Case.bFly) << Case.Kind;
		EXPECT_EQ(State->StartData.bExploreMode, Case.bExplore) << Case.Kind;
	}
}

TEST_F(SceneOpening, CopiesStartSettingsAndScalesLights)
{
	FVornicReaderEventData Data;
	Data.bHasStartingPose = true;
	Data.bNoGroundAttribute = false;
	Data.bEnableVRFlying = true;
	Data.bDisableVRFlyingCollision = true;
	Data.StartingPosition = FVector(1.0, 2.0, 3.0);
	Data.StartingDirection = FVector(0.0, 1.0, 0.0);
	Data.PlayerCameraFOV = 75.0f;
	Data.UnitsLabelFlag = 1;
	Data.SceneLightsPowerFactor = 5.0f;
	State->OnSceneOpen(Data);

	// Some values change their name on the way: the starting pose becomes the start view, and the
	// ground attribute becomes the ground node flag with the same meaning, not inverted.
	EXPECT_TRUE(State->StartData.bHasStartView);
	EXPECT_FALSE(State->StartData.bNoGroundNode);
	EXPECT_TRUE(State->StartData.bEnableVRFlying);
	EXPECT_TRUE(State->StartData.bDisableVRFlyingCollision);
	EXPECT_EQ(State->StartData.StartPosition, FVector(1.0, 2.0, 3.0));
	EXPECT_EQ(State->StartData.StartDirection, FVector(0.0, 1.0, 0.0));
	// The start pose is kept twice, in the start data and on the game state itself, and a read has
	// to update both together.
	EXPECT_EQ(State->SceneStartLocation, FVector(1.0, 2.0, 3.0));
	EXPECT_EQ(State->SceneStartDirection, FVector(0.0, 1.0, 0.0));
	EXPECT_EQ(State->StartData.FieldOfView, 75.0f);
	EXPECT_EQ(State->UnitsFlag, 1);
	// The factor is clamped to 2 before it is applied.
	EXPECT_EQ(State->GetSceneManager()->SceneLightsPowerFactor, 2.0f);
}

TEST_F(SceneOpening, RenderInfoAfterSceneStartChangesOnlyTheTextures)
{
	UTexture* CubeA = NewObject<UTexture>();
	UTexture* CubeB = NewObject<UTexture>();
	FVornicReaderEventData First;
	FVornicRenderInfo FirstInfo;
	FirstInfo.CornerShadingLevel = 1;
	FirstInfo.HDRTextureCube = CubeA;
	// The event data holds only a pointer, so the render information has to live until the call
	// has returned; what is needed later is copied into the game state.
	First.RenderSettings = &FirstInfo;
	// Before the scene has started, the render information is taken over as a whole, shading level
	// and textures alike.
	State->bIsSceneStarted = false;
	State->OnSceneOpen(First);
	EXPECT_EQ(State->SceneRenderInfo.CornerShadingLevel, 1);
	EXPECT_EQ(State->SceneRenderInfo.HDRTextureCube, CubeA);

	State->bIsSceneStarted = true;
	FVornicReaderEventData Second;
	FVornicRenderInfo SecondInfo;
	SecondInfo.CornerShadingLevel = 2;
	SecondInfo.Contrast = 0.5f;
	SecondInfo.HDRTextureCube = CubeB;
	SecondInfo.IrradianceMap = NewObject<UTexture>();
	SecondInfo.BackgroundTexture = NewObject<UTexture>();
	SecondInfo.SphericalTexture = NewObject<UTexture>();
	Second.RenderSettings = &SecondInfo;
	State->OnSceneOpen(Second);
	EXPECT_EQ(State->SceneRenderInfo.CornerShadingLevel, 1);
	// The contrast of the first read stays, while 0.5 arrives only in the document's copy. The two
	// copies differ from here on: one says what the running scene uses, the other what the
	// document asked for last.
	EXPECT_EQ(State->SceneRenderInfo.Contrast, 1.0f);
	EXPECT_EQ(State->SceneRenderInfo.HDRTextureCube, CubeB);
	EXPECT_EQ(State->SceneRenderInfo.IrradianceMap, SecondInfo.IrradianceMap);
	EXPECT_EQ(State->SceneRenderInfo.BackgroundTexture, SecondInfo.BackgroundTexture);
	EXPECT_EQ(State->SceneRenderInfo.SphericalTexture, SecondInfo.SphericalTexture);
	EXPECT_EQ(State->DocumentRenderInfo.CornerShadingLevel, 2);
	EXPECT_EQ(State->DocumentRenderInfo.Contrast, 0.5f);

	// A read without render information leaves both as they are.
	State->OnSceneOpen(FVornicReaderEventData());
	// Default event data carries no render settings, and the missing pointer must not reset the
	// level of 2 from the read before.
	EXPECT_EQ(State->DocumentRenderInfo.CornerShadingLevel, 2);
}

TEST(SceneOpeningValues, CornerShadingSetsAmbientOcclusion)
{
	struct FCase
	{
		int32 Level;
		float Intensity;
		float Radius;
	};
	// Level 3 gets the values of level 0: what is neither 1 nor 2 falls back to an intensity of
	// 0.7 and a radius of 305.
	for (const FCase& Case : {FCase{2, 1.0f, 450.0f}, FCase{1, 0.8f, 350.0f}, FCase{0, 0.7f, 305.0f}, FCase{3, 0.7f, 305.0f}})
	{
		// Both outputs start at zero, which no level returns, so the check also shows that they
		// are written.
		float Intensity = 0.0f;
		float Radius = 0.0f;
		AVornicViewerGameState::GetCornerShadingOcclusion(Case.Level, Intensity, Radius);
		EXPECT_EQ(Intensity, Case.Intensity) << Case.Level;
		EXPECT_EQ(Radius, Case.Radius) << Case.Level;
	}
}

TEST_F(SceneOpening, LanguagesAlreadyChosenStayAndEmptyOnesComeFromTheLaunch)
{
	FRecordingSpeech Speech(World.GetGameInstance());
	State->StartData.VoiceCommandsLanguageTag = TEXT("de-DE");
	State->StartData.WrittenLanguageTag = TEXT("de");
	// Voice already has a choice and written has none, so one call shows both rules: "en-US" stays
	// against the launch's "de-DE", and the empty written tag is filled with "de".
	State->SelectedVoiceCommandsLanguageTag = TEXT("en-US");
	State->OnSceneOpen(FVornicReaderEventData());
	EXPECT_EQ(State->SelectedVoiceCommandsLanguageTag, TEXT("en-US"));
	// Keeping the choice also means leaving the speech locale alone.
	EXPECT_EQ(Speech.NumSwitches(), 0);
	EXPECT_EQ(State->SelectedWrittenLanguageTag, TEXT("de"));

	// With the choice emptied, the same launch tag is taken on the next read, and this time it is
	// passed on to speech as well.
	State->SelectedVoiceCommandsLanguageTag.Empty();
	State->OnSceneOpen(FVornicReaderEventData());
	EXPECT_EQ(State->SelectedVoiceCommandsLanguageTag, TEXT("de-DE"));
	EXPECT_TRUE(Speech.IsCurrent(TEXT("de-DE"))) << TCHAR_TO_UTF8(*Speech.Current());
}

TEST_F(SceneOpening, CatalogLocationsByExtension)
{
	UVornicData* Data = State->GetVornicData();
	// An empty list is a normal case, for a document without catalogs.
	State->ProcessCatalogs({});
	EXPECT_TRUE(Data->GetCatalogsRootNode()->Children.IsEmpty());

	// A list is requested from its (missing) file; its catalogs would arrive later under the root.
	State->ProcessCatalogs({TEXT("/cat/Tools.vrcatalog"), TEXT("/cat/notes.json"), TEXT("/missing/ALL.VRCATALOGLIST"), TEXT("https://x.test/b/Parts.VrCatalog")});
	UVornicCatalogItem* Root = Data->GetCatalogsRootNode();
	// Of four locations two become items at once: the "json" file is passed over and the list adds
	// nothing yet. The ending is compared ignoring case, so "Parts.VrCatalog" counts.
	ASSERT_EQ(Root->Children.Num(), 2);
	const UVornicCatalogItem* Tools = Root->Children[0];
	EXPECT_EQ(Tools->Name, TEXT("Tools"));
	// The picture is found by swapping the extension: "/cat/Tools.vrcatalog" gives
	// "/cat/Tools.png".
	EXPECT_EQ(Tools->ImageUrl, TEXT("/cat/Tools.png"));
	EXPECT_EQ(Tools->Url, TEXT("/cat/Tools.vrcatalog"));
	EXPECT_TRUE(Tools->BaseUrl.IsEmpty());
	// The item is only a placeholder built from its location; the catalog itself has not been
	// read.
	EXPECT_FALSE(Tools->bLoaded);
	EXPECT_FALSE(Tools->bIsItem);
	EXPECT_EQ(Tools->Parent.Get(), Root);
	// For a web address the name is likewise the last part of the path without its extension.
	EXPECT_EQ(Root->Children[1]->Name, TEXT("Parts"));

	// A later read adds after the earlier items.
	State->ProcessCatalogs({TEXT("/cat/More.vrcatalog")});
	ASSERT_EQ(Root->Children.Num(), 3);
	EXPECT_EQ(Root->Children[2]->Name, TEXT("More"));
}

TEST_F(SceneOpening, HelpCatalogFollowsTheNavigationType)
{
	struct FCase
	{
		ENavigationMode Mode;
		const TCHAR* Expected;
	};
	// The three modes used at a desk share one help catalog and eVR has its own; the remaining
	// modes get none.
	const FCase Cases[] = {
		{ENavigationMode::eNone, TEXT("DesktopHelp")},
		{ENavigationMode::eDesktop, TEXT("DesktopHelp")},
		{ENavigationMode::eMechanical, TEXT("DesktopHelp")},
		{ENavigationMode::eVR, TEXT("VRHelp")},
		{ENavigationMode::eAR, nullptr},
		{ENavigationMode::eMobile, nullptr},
		{ENavigationMode::eVRMobile, nullptr},
		{ENavigationMode::e360, nullptr},
		{ENavigationMode::eDirectorCamera, nullptr},
	};
	UVornicData* Data = State->GetVornicData();
	for (const FCase& Case : Cases)
	{
		// Cleared before each row, as a help catalog left by the row before would otherwise hide
		// that none was set.
		Data->SetRootHelpCatalogs(nullptr);
		State->StartData.NavigationType = Case.Mode;
		State->OnSceneOpen(FVornicReaderEventData());
		const UVornicCatalogItem* Help = Data->GetRootHelpCatalogs();
		if (!Case.Expected)
		{
			EXPECT_EQ(Help, nullptr) << static_cast<int>(Case.Mode);
			continue;
		}
		ASSERT_NE(Help, nullptr) << static_cast<int>(Case.Mode);
		EXPECT_EQ(Help->Name, Case.Expected);
		// The help catalog is a root of its own and is not hung under the root of the scene's
		// catalogs.
		EXPECT_FALSE(Help->Parent.IsValid());
	}

	Data->SetRootHelpCatalogs(nullptr);
	// The extension decides here too: a location that is no catalog leaves the help root empty.
	State->ProcessHelpCatalog(TEXT("/help/manual.pdf"));
	EXPECT_EQ(Data->GetRootHelpCatalogs(), nullptr);
}

TEST_F(SceneOpening, GrassGrowsOnDesktopComputersOnly)
{
	AVornicGrassGenerator* Grass = World.GetWorld()->SpawnActor<AVornicGrassGenerator>();
	// Generators have to be registered with the scene data; opening a scene starts those it finds
	// there.
	State->GetVornicData()->AddGrassGenerator(Grass);
	ASSERT_NE(World.LocalController, nullptr);

	World.LocalController->DeviceData.DeviceCategory = EDeviceCategory::eTouchScreen;
	State->OnSceneOpen(FVornicReaderEventData());
	EXPECT_EQ(Grass->GetNumGenerations(), 0);

	World.LocalController->DeviceData.DeviceCategory = EDeviceCategory::eDesktopComputer;
	State->OnSceneOpen(FVornicReaderEventData());
	// The count is still one in total, so the read on the touch screen did not start a generation
	// that was only finished now.
	EXPECT_EQ(Grass->GetNumGenerations(), 1);
}

TEST_F(SceneOpening, Setup3DResolvesTheNavigationMode)
{
	struct FCase
	{
		ENavigationMode Given;
		bool bPortal;
		EDeviceCategory Device;
		ENavigationMode Expected;
	};
	// On a desktop computer eMobile, eDesktop and eNone give way to the document's own mode,
	// eMechanical here, while eAR is kept as given.
	const FCase Cases[] = {
		{ENavigationMode::eMobile, false, EDeviceCategory::eDesktopComputer, ENavigationMode::eMechanical},
		{ENavigationMode::eDesktop, false, EDeviceCategory::eDesktopComputer, ENavigationMode::eMechanical},
		{ENavigationMode::eNone, false, EDeviceCategory::eDesktopComputer, ENavigationMode::eMechanical},
		{ENavigationMode::eAR, false, EDeviceCategory::eDesktopComputer, ENavigationMode::eAR},
		// Asks for the standalone-headset mode; the machine itself is a desktop computer, which
		// cannot run that pawn, so the user walks in desktop mode.
		{ENavigationMode::eDesktop, false, EDeviceCategory::eStandaloneHMD, ENavigationMode::eDesktop},
	};
	AVornicController* Local = World.LocalController;
	ASSERT_NE(Local, nullptr);
	// Differs from the eDesktop that is passed in, so the result shows which of the two was used.
	State->StartData.DocumentNavigationMode = ENavigationMode::eMechanical;
	for (const FCase& Case : Cases)
	{
		State->StartData.bPortalMode = Case.bPortal;
		// The device has to be set before the set-up, which reads it to choose the mode.
		Local->DeviceData.DeviceCategory = Case.Device;
		State->SetupScene3D(Case.Given);
		EXPECT_EQ(Local->GetViewerMode(), Case.Expected) << static_cast<int>(Case.Given);
	}
	// The interface changes to the scene as part of the set-up, whatever mode was resolved.
	EXPECT_EQ(State->GetUIManager()->GetUIMode(), EUIMode::eSCENE);
}

TEST_F(SceneOpening, Setup3DPlacesTheUserAndSpawnsOneMirrorCapture)
{
	AVornicController* Local = World.LocalController;
	ASSERT_NE(Local, nullptr);
	State->StartData.StartPosition = FVector(10.0, 0.0, 5.0);
	State->StartData.StartDirection = FVector(0.0, 1.0, 0.0);
	State->StartData.bFlyMode = true;
	State->StartData.bExploreMode = true;
	State->bApplyClipShader = true;
	// The nodes have to exist before the set-up runs, because the clipping shader is given to what
	// is in the scene at that moment.
	const TPair<AVornic3DObjectNode*, AVornic3DObjectNode*> Clip = ClipScene(World);
	// Outside the desktop character's modes flying and exploring stay as they are.
	State->SetupScene3D(ENavigationMode::eAR);
	EXPECT_FALSE(Local->bFlyMode);
	EXPECT_FALSE(Local->bExploreMode);
	State->StartData.bPortalMode = false;
	// The document's mode would replace the given eDesktop, so it is set to the same mode to get
	// the desktop character.
	State->StartData.DocumentNavigationMode = ENavigationMode::eDesktop;
	State->SetupScene3D(ENavigationMode::eDesktop);
	EXPECT_EQ(Local->GetViewerMode(), ENavigationMode::eDesktop);
	// Only flying is taken back in the start data. The controller keeps the flag that the set-up
	// before gave it, which is checked below.
	State->StartData.bFlyMode = false;
	State->SetupScene3D(ENavigationMode::eDesktop);

	EXPECT_EQ(Local->NavigationStartPosition, FVector(10.0, 0.0, 5.0));
	// The start direction points along Y, which in Unreal is a yaw of 90 degrees.
	EXPECT_NEAR(Local->NavigationStartRotation.Rotator().Yaw, 90.0, 1e-6);
	// Flying and explore mode are switched on, never off.
	EXPECT_TRUE(Local->bFlyMode);
	EXPECT_TRUE(Local->bExploreMode);
	// Only what lies below a node marked "clip" takes the clipping shader.
	EXPECT_EQ(Clip.Key->GetShaderType(), EVornicShaderType::eClipping);
	EXPECT_EQ(Clip.Value->GetShaderType(), EVornicShaderType::ePlain);
	// Three set-ups ran in this world, yet there is a single capture: a later set-up must not add
	// another.
	EXPECT_EQ(CountMirrors(), 1);
}

TEST_F(SceneOpening, PortalOutsideTheEntryLevelShowsTheShowroom)
{
	AVornicController* Local = World.LocalController;
	ASSERT_NE(Local, nullptr);
	AVornicHUD* HUD = Cast<AVornicHUD>(Local->GetHUD());
	if (!HUD)
	{
		// A controller in the test world may come without a HUD. The showroom is requested through
		// it, so one is spawned and assigned to the controller.
		HUD = World.GetWorld()->SpawnActor<AVornicHUD>();
		Local->MyHUD = HUD;
	}
	Local->DeviceData.DeviceCategory = EDeviceCategory::eDesktopComputer;
	Local->DeviceData.bHasHMD = false;
	State->StartData.bPortalMode = true;
	// Only the entry level by its exact name keeps the navigation and shows no showroom.
	struct FCase
	{
		const TCHAR* Map;
		bool bShowRoom;
		ENavigationMode Mode;
	};
	// The last two paths differ only in letter case, and just the exact one counts as the entry
	// level. An empty path is treated like another level, so the showroom appears.
	const FCase Cases[] = {
		{TEXT(""), true, ENavigationMode::eNone},
		{TEXT("/Game/Maps/VREntry"), false, ENavigationMode::eDesktop},
		{TEXT("/Game/Maps/vrentry"), true, ENavigationMode::eNone},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Map));
		World.GetWorld()->SetMapPath(Case.Map);
		// The HUD is shared by the rows and its counter goes on, so the difference is checked: one
		// more request with a showroom, none without.
		const int32 Before = HUD->NumShowRoomRequests;
		State->SetupScene3D(ENavigationMode::eDesktop);
		EXPECT_TRUE(HUD->bViewerWidgetsSetUp);
		EXPECT_EQ(HUD->NumShowRoomRequests, Before + (Case.bShowRoom ? 1 : 0));
		// Showing the showroom also sets the viewer to eNone, though eDesktop was asked for. The
		// third row has to leave the desktop mode of the second again.
		EXPECT_EQ(Local->GetViewerMode(), Case.Mode);
	}
}

TEST_F(SceneOpening, Setup360ViewsFromTheStartCamera)
{
	AVornicController* Local = World.LocalController;
	ASSERT_NE(Local, nullptr);
	State->StartData.bPortalMode = false;
	UVornicViewerSceneManager* Scene = State->GetSceneManager();
	AVornicVRCamera* First = World.GetWorld()->SpawnActor<AVornicVRCamera>();
	AVornicVRCamera* Start = World.GetWorld()->SpawnActor<AVornicVRCamera>();
	Scene->RegisterVRCamera(First);
	Scene->RegisterVRCamera(Start);
	// The start camera is the second one registered, so the test would notice if the set-up simply
	// took the first.
	State->StartVRCamera = Start;
	// The set-up is called with eVR, but the viewer ends in e360; that the user came from VR is
	// kept in the separate flag bVR360.
	State->SetupScene360(ENavigationMode::eVR);
	// The rings' materials are made and the user stands in the start camera, whose marker is hidden.
	ASSERT_NE(Scene->MaterialVRCam360Active, nullptr);
	EXPECT_EQ(Scene->MaterialVRCam360Active->K2_GetScalarParameterValue(FName(TEXT("Alpha"))), 0.9f);
	EXPECT_EQ(Scene->GetActiveVRCamera(), Start);
	EXPECT_EQ(Local->GetViewerMode(), ENavigationMode::e360);
	EXPECT_TRUE(Local->bVR360);
	EXPECT_EQ(State->GetUIManager()->GetUIMode(), EUIMode::eSCENE);
}

TEST_F(SceneOpening, LinkedPackageOpensWithItsLearningLaunchFile)
{
	UVornicGameInstance* GameInstance = World.GetGameInstance();
	FExternalModelData Link;
	Link.Package = TEXT("/lib/scene one.vrsim");
	// The value is compared with its letter case: "True" does not switch the learning launch on,
	// and the scene still opens, with no launch file. The space in the path has to arrive
	// unchanged.
	Link.IsTCAPI = TEXT("True");
	Link.Endpoint = TEXT("https://lrs.test/xapi");
	State->OpenModelWithModelData(Link);
	ASSERT_TRUE(GameInstance->RunData);
	EXPECT_EQ(GameInstance->RunData->Scene, TEXT("/lib/scene one.vrsim"));
	EXPECT_FALSE(GameInstance->RunData->bTinCanAPI);
	EXPECT_TRUE(GameInstance->RunData->TinCanJson.IsEmpty());

	// The launch file is written below this folder, so the second half cannot run without it; the
	// first half has been checked by then.
	const FString DataDir = FVornicVRPackageManager::Get().GetDataDirectory();
	if (DataDir.IsEmpty())
	{
		GTEST_SKIP() << "no data directory";
	}
	Link.IsTCAPI = TEXT("true");
	State->OpenModelWithModelData(Link);
	ASSERT_TRUE(GameInstance->RunData);
	EXPECT_TRUE(GameInstance->RunData->bTinCanAPI);
	const FString JsonPath = GameInstance->RunData->TinCanJson;
	// The file's path is checked before it is read and later deleted, so that the test touches
	// nothing outside the data directory.
	ASSERT_TRUE(JsonPath.StartsWith(DataDir + TEXT("/"))) << TCHAR_TO_UTF8(*JsonPath);
	FString Text;
	ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *JsonPath));
	EXPECT_TRUE(Text.Contains(TEXT("\"endpoint\"")));
	// The link gave an endpoint but no actor, and a value that was not given is left out of the
	// file rather than written empty.
	EXPECT_FALSE(Text.Contains(TEXT("\"actor\"")));
	EXPECT_FALSE(Text.Contains(TEXT("lms_offline")));
	struct stat Info {};
	ASSERT_EQ(::stat(TCHAR_TO_UTF8(*JsonPath), &Info), 0);
	// The mask keeps the permission bits alone. 0600 lets the owner read and write and nobody
	// else, which matters because the file can carry the access data of the learning record store.
	EXPECT_EQ(Info.st_mode & 0777, 0600u);
	// Nothing in the test consumes the file, so it is removed by hand.
	IFileManager::Get().Delete(*JsonPath);
}

TEST_F(SceneOpening, LinkedScenePathWithAQuoteOrAControlCharacterIsRefused)
{
	UVornicGameInstance* GameInstance = World.GetGameInstance();
	// In the first path the quote would end a quoted argument, and what follows would read as
	// further options. The second has a line break, the third the control character 0x7f; its
	// escape ends at the dot, which is no hexadecimal digit.
	for (const TCHAR* Path : {TEXT("/lib/a\" -tcapi -x=\"b.vrsim"), TEXT("/lib/a\n-tcapi.vrsim"), TEXT("/lib/a\x7f.vrsim")})
	{
		// Cleared for each path, so run data from an earlier pass cannot be mistaken for a refusal
		// that failed.
		GameInstance->RunData.Reset();
		FExternalModelData Link;
		Link.Package = Path;
		State->OpenModelWithModelData(Link);
		EXPECT_FALSE(GameInstance->RunData) << TCHAR_TO_UTF8(Path);
	}
}

TEST_F(SceneOpening, ImportWithoutControllerPlacesTheUnquotedFileAtTheOrigin)
{
	const FString DataDir = FVornicVRPackageManager::Get().GetDataDirectory();
	if (DataDir.IsEmpty())
	{
		GTEST_SKIP() << "no data directory";
	}
	// Files outside the package and data folders are refused.
	for (const FString& Refused : {FString(TEXT("/etc/chair.vrsim")), DataDir + TEXT("/../chair.vrsim"), FString(TEXT("file:///x.vrsim"))})
	{
		State->ImportLevel(Refused, nullptr);
	}
	// An iterator that finds no actor converts to false, which makes it a short test for an empty
	// result.
	EXPECT_FALSE(TActorIterator<AVornicPlacementActor>(World.GetWorld()));

	const FString Chair = DataDir + TEXT("/models/chair.vrsim");
	// Paths can come in quotes. They are taken off before the folder is checked and the path is
	// stored, so SourcePath equals the bare path.
	State->ImportLevel(TEXT("\"") + Chair + TEXT("\""), nullptr);
	AVornicPlacementActor* Placement = nullptr;
	for (TActorIterator<AVornicPlacementActor> It(World.GetWorld()); It; ++It)
	{
		Placement = *It;
	}
	ASSERT_NE(Placement, nullptr);
	EXPECT_EQ(Placement->SourcePath, Chair);
	EXPECT_TRUE(Placement->bKeepNodeLocation);
	EXPECT_FALSE(Placement->bMakeGrabbable);
	ASSERT_NE(Placement->TheDocument, nullptr);
	// The import only starts the read. The test does not create the file, so it checks nothing of
	// the content.
	EXPECT_TRUE(Placement->TheDocument->IsReadStarted());
	EXPECT_EQ(Placement->GetActorLocation(), FVector::ZeroVector);
}

TEST_F(SceneOpening, ImportTakesAWebAddress)
{
	// A web address is not held to the package and data folders and is kept as it is. It points at
	// the local machine, so the test needs no outside server.
	const FString Url = TEXT("https://127.0.0.1:1/models/chair.vrsim");
	State->ImportLevel(Url, nullptr);
	const TActorIterator<AVornicPlacementActor> Placement(World.GetWorld());
	// Has to stop the test on failure, since the iterator is dereferenced in the next line.
	ASSERT_TRUE(Placement);
	EXPECT_EQ(Placement->SourcePath, Url);
}

TEST_F(SceneOpening, ImportForAControllerWithoutACharacterDoesNothing)
{
	ASSERT_NE(World.LocalController, nullptr);
	// The path is of the kind that the import without a controller accepts, so what prevents the
	// placement is the controller without a character. Such a controller is not treated like a
	// null one, which places the file at the origin.
	State->ImportLevel(FVornicVRPackageManager::Get().GetDataDirectory() + TEXT("/models/chair.vrsim"), World.LocalController);
	EXPECT_FALSE(TActorIterator<AVornicPlacementActor>(World.GetWorld()));
}

TEST(SceneOpeningServer, DedicatedServerSkipsThePlayerButRunsTheLearningStep)
{
	FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), TEXT("http://127.0.0.1:9"));
	FPlayOptions Options;
	Options.NetMode = NM_DedicatedServer;
	FPlayWorld World(Options);
	AVornicViewerGameState* State = World.GameState;
	State->bApplyClipShader = true;
	// Scene mode, learning data and a signed-in user are what the learning step needs before it
	// asks, so a missing request could only mean that the step was not reached.
	State->GetUIManager()->SetUIMode(EUIMode::eSCENE);
	State->SetHasLearningData(true);
	World.GetGameInstance()->GetLoginManager()->SetSignedInUser(true, TEXT("srv@example.test"), TEXT("Server"), {});
	const TPair<AVornic3DObjectNode*, AVornic3DObjectNode*> Clip = ClipScene(World);
	State->SetupScene3D(ENavigationMode::eDesktop);
	// The clipping shader was asked for and a marked node exists, yet the object stays plain: a
	// dedicated server has no picture to draw, and the steps for the local view are passed over.
	EXPECT_EQ(Clip.Key->GetShaderType(), EVornicShaderType::ePlain);
	EXPECT_FALSE(TActorIterator<AVornicMirrorCaptures>(World.GetWorld()));
	EXPECT_EQ(State->NumDefaultLRSRequests, 1);
	// Gives the failing request time to come back before the world is destroyed.
	World.TickFor(0.2f);
}

TEST(SceneOpeningServer, ListenServerWithoutLocalPlayerStopsAfterTheInterface)
{
	FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), TEXT("http://127.0.0.1:9"));
	FPlayOptions Options;
	Options.NetMode = NM_ListenServer;
	Options.Arguments = TEXT("-scene=/data/room.vrsim");
	FPlayWorld World(Options);
	AVornicViewerGameState* State = World.GameState;
	// The test rests on this: a listen server normally has a local player, and with one the set-up
	// would run to its end.
	ASSERT_EQ(World.GetGameInstance()->GetFirstLocalPlayerController(World.GetWorld()), nullptr);
	State->StartData.bPortalMode = false;
	State->SetHasLearningData(true);
	World.GetGameInstance()->GetLoginManager()->SetSignedInUser(true, TEXT("h@example.test"), TEXT("Host"), {});
	State->SetupScene3D(ENavigationMode::eDesktop);
	// The interface mode is set before the set-up looks for the local player, so it has changed
	// even though the rest is left out.
	EXPECT_EQ(State->GetUIManager()->GetUIMode(), EUIMode::eSCENE);
	EXPECT_FALSE(TActorIterator<AVornicMirrorCaptures>(World.GetWorld()));
	// The conditions for a request are met, as on the dedicated server above, but the set-up ends
	// before the learning step.
	EXPECT_EQ(State->NumDefaultLRSRequests, 0);

	// Without a navigation of its own and without a local viewer controller nothing is set up.
	const int32 Setups = State->GetNumSceneSetups();
	// The count taken before is compared afterwards, because the set-up called directly above may
	// already have been counted.
	State->StartData.NavigationType = ENavigationMode::eNone;
	State->SetupRIZiziri();
	EXPECT_EQ(State->GetNumSceneSetups(), Setups);
}
