// What the viewer framework relies on of the scene's neighbour services: the document's navigation
// kind, scene-start hooks of nodes and their anchors, the highlight register and canvas, night
// mode through the relay, the viewpoint of scene states, the loading pawn and the reader actor,
// and the user characters and hands that report grips, speech and touches.
#include "../Play/PlayTestWorld.h"

#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Characters/VornicVRCharacter.h"
#include "Components/PrimitiveComponent.h"
#include "Components/StaticMeshComponent.h"
#include "Data/VornicReaderTypes.h"
#include "HAL/IConsoleManager.h"
#include "Managers/VornicEnviromentManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "AI/VornicAiAgent.h"
#include "Readers/VornicLoadingPawn.h"
#include "Readers/VornicLoadedContent.h"
#include "Readers/VornicReaderActor.h"
#include "SceneNodes/Components/VornicHighlightOutline.h"
#include "SceneNodes/Components/VornicNodeAnchorComponent.h"
#include "SceneNodes/VornicHighlightCanvas.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicTransformNode.h"

using namespace VornicPlayTests;

namespace
{
	class SceneNeighbours : public ::testing::Test
	{
	protected:
		// The package manager's scene address outlives a test; a loading road resolves its scene
		// against it, so every test starts without one.
		void SetUp() override { FVornicVRPackageManager::Get().SetSceneUrl(FString()); }
		void TearDown() override
		{
			FVornicHighlightOutline::Reset();
			FVornicVRPackageManager::Get().SetSceneUrl(FString());
		}

		// A node with an anchor component: with a name, load finalisation makes it from the node's
		// "Anchor" attribute; without one the component is added by hand and has no anchor to set up.
		AVornicTransformNode* AnchoredNode(const FString& Name)
		{
			AVornicTransformNode* Node = World.GetWorld()->SpawnActor<AVornicTransformNode>();
			if (!Name.IsEmpty())
			{
				Node->SetNodeAttribute(TEXT("Anchor"), Name);
				Node->FinalizeLoad();
				return Node;
			}
			Node->NodeAnchorComponent = NewObject<UVornicNodeAnchorComponent>(Node);
			Node->AddInstanceComponent(Node->NodeAnchorComponent);
			Node->NodeAnchorComponent->RegisterComponent();
			return Node;
		}

		// A registered primitive whose world bounds are the box Center +- Extent.
		UPrimitiveComponent* Primitive(const FVector& Center, const FVector& Extent, int32 Stencil = 1)
		{
			AActor* Owner = World.GetWorld()->SpawnActor<AActor>();
			UStaticMeshComponent* Mesh = NewObject<UStaticMeshComponent>(Owner);
			Owner->SetRootComponent(Mesh);
			Mesh->RegisterComponent();
			Mesh->bRenderCustomDepth = true;
			Mesh->CustomDepthStencilValue = Stencil;
			Mesh->Bounds.Origin = Center;
			Mesh->Bounds.BoxExtent = Extent;
			return Mesh;
		}

		FPlayWorld World;
	};
}

TEST(SceneNeighboursReader, NavigationKindGivesTheViewerNavigation)
{
	struct FCase
	{
		int32 Kind;
		ENavigationMode Mode;
		bool bFly;
		bool bExplore;
	};
	const FCase Cases[] = {
		{0, ENavigationMode::eDesktop, false, false},
		{1, ENavigationMode::eMechanical, false, false},
		{2, ENavigationMode::eDesktop, true, false},
		{3, ENavigationMode::eDesktop, false, true},
		{-7, ENavigationMode::eDesktop, false, false},
	};
	for (const FCase& Case : Cases)
	{
		bool bFly = true; // cleared first
		EXPECT_EQ(ToNavigationMode(Case.Kind, bFly), Case.Mode) << Case.Kind;
		EXPECT_EQ(bFly, Case.bFly) << Case.Kind;
		EXPECT_EQ(IsExploreNavigationMode(Case.Kind), Case.bExplore) << Case.Kind;
	}
}

TEST_F(SceneNeighbours, NodeVisibilityCombinesItsOwnAndTheViewerFlag)
{
	AVornicTransformNode* Node = World.GetWorld()->SpawnActor<AVornicTransformNode>();
	Node->SetViewerVisibility(false, false, false);
	EXPECT_TRUE(Node->IsVisible(false));
	EXPECT_FALSE(Node->IsVisible(true));
	Node->SetViewerVisibility(true, false, false);
	Node->SetVisibility(false, false);
	EXPECT_FALSE(Node->IsVisible(false));
	EXPECT_FALSE(Node->IsVisible(true));
}

TEST_F(SceneNeighbours, LoadFinalisationSetsUpAnchorsOfNodesWithTheAttribute)
{
	AVornicTransformNode* Anchored = AnchoredNode(TEXT("Table"));
	AVornicTransformNode* Plain = AnchoredNode(FString());
	// A later scene start changes nothing: the anchor is set up once.
	World.GameState->PreSceneStartDelegate.Broadcast();
	ASSERT_NE(Anchored->NodeAnchorComponent, nullptr);
	EXPECT_TRUE(Anchored->NodeAnchorComponent->IsAnchorSetUp());
	// Without the attribute there is nothing to set up.
	EXPECT_FALSE(Plain->NodeAnchorComponent->IsAnchorSetUp());
}

TEST_F(SceneNeighbours, AnchorFollowsOtherNodesOfTheSameNameThroughTheRelay)
{
	ASSERT_NE(World.LocalController, nullptr);
	AVornicTransformNode* Table = AnchoredNode(TEXT("Table"));
	AVornicTransformNode* Other = AnchoredNode(TEXT("table"));
	AVornicTransformNode* Chair = AnchoredNode(TEXT("Chair"));
	World.GameState->PreSceneStartDelegate.Broadcast();

	const FTransform Pin(FQuat::Identity, FVector(10, 20, 30));
	UVornicData* Data = World.GameState->GetVornicData();
	Data->OnNodeAnchored.Broadcast(TEXT("TABLE"), Other, Pin);
	// Names match without case; the anchored node itself and other names are left alone.
	EXPECT_TRUE(Table->RepProperties.bRepAnchored);
	EXPECT_TRUE(Table->RepProperties.AnchorTransform.Equals(Pin));
	EXPECT_FALSE(Other->RepProperties.bRepAnchored);
	EXPECT_FALSE(Chair->RepProperties.bRepAnchored);

	Data->OnNodeUnanchored.Broadcast(TEXT("Table"), Other);
	EXPECT_FALSE(Table->RepProperties.bRepAnchored);
	EXPECT_TRUE(Table->RepProperties.AnchorTransform.Equals(FTransform::Identity));
}

TEST_F(SceneNeighbours, LoadAnchorOnlyWithoutAReplicatedAnchor)
{
	AVornicTransformNode* Node = AnchoredNode(TEXT("Table"));
	Node->SetNodeMobility(EComponentMobility::Static);
	Node->RepProperties.AnchorTransform = FTransform(FVector(1, 0, 0));
	Node->NodeAnchorComponent->Clients_LoadAnchor();
	EXPECT_EQ(Node->GetNodeMobility(), EComponentMobility::Static);

	Node->RepProperties.AnchorTransform = FTransform::Identity;
	Node->NodeAnchorComponent->Clients_LoadAnchor();
	EXPECT_EQ(Node->GetNodeMobility(), EComponentMobility::Movable);
	EXPECT_TRUE(Node->NodeAnchorComponent->GetLoadedAnchorUuid().IsEmpty()); // nothing stored under the name
}

TEST_F(SceneNeighbours, HighlightRegisterKeepsLiveHighlightStencilsInOrder)
{
	UPrimitiveComponent* First = Primitive(FVector::ZeroVector, FVector(1));
	UPrimitiveComponent* Second = Primitive(FVector::ZeroVector, FVector(1), 90);
	UPrimitiveComponent* Glow = Primitive(FVector::ZeroVector, FVector(1), 91);
	UPrimitiveComponent* Ended = Primitive(FVector::ZeroVector, FVector(1));
	UPrimitiveComponent* Unregistered = Primitive(FVector::ZeroVector, FVector(1));
	EXPECT_FALSE(FVornicHighlightOutline::AnyHighlighted());
	for (UPrimitiveComponent* Component : {First, Second, First, Glow, Ended, Unregistered})
	{
		FVornicHighlightOutline::NoteHighlighted(Component);
	}
	FVornicHighlightOutline::NoteHighlighted(nullptr);
	Ended->bRenderCustomDepth = false;
	Unregistered->UnregisterComponent();

	TArray<UPrimitiveComponent*> Highlighted{Glow};
	FVornicHighlightOutline::GetHighlighted(Highlighted);
	EXPECT_EQ(Highlighted, (TArray<UPrimitiveComponent*>{First, Second}));
	First->CustomDepthStencilValue = 0;
	Second->GetOwner()->Destroy();
	EXPECT_FALSE(FVornicHighlightOutline::AnyHighlighted());
	FVornicHighlightOutline::GetHighlighted(Highlighted);
	EXPECT_TRUE(Highlighted.IsEmpty());
}

TEST_F(SceneNeighbours, HighlightCanvasIsForHeadsetsOrWhenForced)
{
	IConsoleVariable* Force = IConsoleManager::Get().FindConsoleVariable(TEXT("vornic.Highlight.ForceVROutline"));
	ASSERT_NE(Force, nullptr);
	EXPECT_TRUE(FVornicHighlightOutline::DrawsCanvas(true));
	EXPECT_FALSE(FVornicHighlightOutline::DrawsCanvas(false));
	Force->Set(TEXT("1"));
	EXPECT_TRUE(FVornicHighlightOutline::DrawsCanvas(false));
	Force->Set(TEXT("0"));
}

TEST_F(SceneNeighbours, HighlightCanvasCoversClustersOfOverlappingPrimitives)
{
	// A and B touch once grown by their margins (2 units each: 0.1 x 10 is below the minimum);
	// C is far away; D grows B's cluster transitively through B; the hidden one gives no box.
	UPrimitiveComponent* A = Primitive(FVector(0, 0, 0), FVector(10));
	UPrimitiveComponent* C = Primitive(FVector(1000, 0, 0), FVector(100));
	UPrimitiveComponent* B = Primitive(FVector(24, 0, 0), FVector(10));
	UPrimitiveComponent* D = Primitive(FVector(48, 0, 0), FVector(10));
	UPrimitiveComponent* Hidden = Primitive(FVector(-500, 0, 0), FVector(10));
	Hidden->SetVisibility(false);

	const TArray<FBox> Clusters = AVornicHighlightCanvas::ClusterBoxes({A, C, nullptr, B, D, Hidden});
	ASSERT_EQ(Clusters.Num(), 2);
	EXPECT_EQ(Clusters[0].Min, FVector(-12, -12, -12));
	EXPECT_EQ(Clusters[0].Max, FVector(60, 12, 12));
	// 10% of the largest half-size, above the minimum.
	EXPECT_EQ(Clusters[1].Min, FVector(890, -110, -110));
	EXPECT_EQ(Clusters[1].Max, FVector(1110, 110, 110));

	AVornicHighlightCanvas* Canvas = World.GetWorld()->SpawnActor<AVornicHighlightCanvas>();
	Canvas->Update({A, C}, nullptr);
	ASSERT_EQ(Canvas->GetQuadTransforms().Num(), 2);
	const FTransform& Quad = Canvas->GetQuadTransforms()[0];
	EXPECT_EQ(Quad.GetTranslation(), FVector::ZeroVector);
	EXPECT_DOUBLE_EQ(Quad.GetScale3D().X, FVector(12, 12, 12).Size() / 50.0);
	// Without the canvas material nothing is drawn; an empty list removes the quads.
	EXPECT_EQ(Canvas->AreQuadsVisible(), Canvas->CanvasMID != nullptr);
	Canvas->Update({}, nullptr);
	EXPECT_TRUE(Canvas->GetQuadTransforms().IsEmpty());
	EXPECT_FALSE(Canvas->AreQuadsVisible());
}

TEST_F(SceneNeighbours, NightModeGoesToTheServerWithTheOtherSettingsKept)
{
	ASSERT_NE(World.LocalController, nullptr);
	FVornicRenderInfo Info = World.GameState->SceneRenderInfo;
	Info.bIgnoreNighteMode = true;
	Info.bNightMode = false;
	World.GameState->SceneRenderInfo = Info;

	World.GameState->EnviromentManagerInstance->SetNightModeState(true);
	EXPECT_TRUE(World.GameState->SceneRenderInfo.bNightMode);
	EXPECT_TRUE(World.GameState->SceneRenderInfo.bIgnoreNighteMode);
	EXPECT_EQ(World.GameState->EnviromentManagerInstance->CachedGameState, World.GameState);
}

TEST(SceneNeighboursNoPlayer, NightModeWithoutTheViewersControllerChangesNothing)
{
	FPlayOptions Options;
	Options.NetMode = NM_DedicatedServer;
	FPlayWorld World(Options);
	World.GameState->EnviromentManagerInstance->SetNightModeState(true);
	EXPECT_FALSE(World.GameState->SceneRenderInfo.bNightMode);
}

TEST_F(SceneNeighbours, SceneStateWithCameraMovesEveryPlayerToItsViewpoint)
{
	AVornicController* Player = World.LocalController;
	ASSERT_NE(Player, nullptr);
	AVornicSceneState* State = World.GetWorld()->SpawnActor<AVornicSceneState>();
	State->GameState = World.GameState;
	State->CameraLocation = FVector(100, 200, 300);
	State->CameraDirection = FVector(0, 1, 0);
	State->Apply();
	EXPECT_EQ(State->GetNumApplied(), 1);
	EXPECT_TRUE(Player->GetControlRotation().IsNearlyZero());

	State->bApplyCamera = true;
	State->Apply();
	EXPECT_NEAR(Player->GetControlRotation().Yaw, 90.0, 1e-9);
	EXPECT_NEAR(Player->GetControlRotation().Pitch, 0.0, 1e-9);
	EXPECT_EQ(Player->GetSimCharacter(), nullptr); // no viewer character possessed
}

TEST_F(SceneNeighbours, LearningLoginHoldsOneLoadingPawnUntilItFinishes)
{
	AVornicController* Player = World.LocalController;
	ASSERT_NE(Player, nullptr);
	Player->Standalone_RequestAuth();
	AVornicLoadingPawn* Pawn = Player->GetLoadingPawn();
	ASSERT_NE(Pawn, nullptr);
	EXPECT_EQ(Player->GetPawn(), Pawn);
	EXPECT_EQ(Pawn->GetActorLocation(), FVector::ZeroVector);
	EXPECT_TRUE(Pawn->IsAuthorising());
	EXPECT_EQ(Pawn->StatusText, TEXT("AuthenticatingLesson"));

	Player->Standalone_RequestAuth();
	EXPECT_EQ(Player->GetLoadingPawn(), Pawn) << "a second request keeps the pawn";
	Player->Standalone_FinishAuth();
	EXPECT_EQ(Player->GetLoadingPawn(), nullptr);
	EXPECT_FALSE(IsValid(Pawn));
	Player->Standalone_FinishAuth(); // nothing left to destroy
}

TEST_F(SceneNeighbours, LoadingRoadHandsTheSceneToThePawnOrReportsTheLearningError)
{
	AVornicController* Player = World.LocalController;
	ASSERT_NE(Player, nullptr);
	Player->Standalone_StartViewerLoading(TEXT("/data/a.vrpackage"), ENavigationMode::eMechanical, false, false,
		EVornicLMSError::e_NONE, FString());
	AVornicLoadingPawn* Pawn = Player->GetLoadingPawn();
	ASSERT_NE(Pawn, nullptr);
	EXPECT_EQ(Player->GetPawn(), Pawn);
	EXPECT_EQ(Pawn->GetUrl(), TEXT("/data/a.vrpackage"));
	EXPECT_EQ(Pawn->NavigationMode, ENavigationMode::eMechanical);
	EXPECT_EQ(Pawn->GetReportedError(), EVornicLMSError::e_NONE);

	// Each road starts on a new loading pawn. On a desktop the error stays on screen; no countdown runs.
	Player->Standalone_StartViewerLoading(FString(), ENavigationMode::eDesktop, false, false, EVornicLMSError::e_VR_ERROR, FString());
	AVornicLoadingPawn* Second = Player->GetLoadingPawn();
	ASSERT_NE(Second, nullptr);
	EXPECT_NE(Second, Pawn);
	EXPECT_FALSE(IsValid(Pawn));
	EXPECT_EQ(Player->GetPawn(), Second);
	EXPECT_EQ(Second->GetReportedErrorText(), TEXT("NetworkError"));
	EXPECT_FALSE(Second->IsErrorCountdownRunning());
}

TEST_F(SceneNeighbours, LearningErrorInAHeadsetClosesTheViewerAfterTenSeconds)
{
	AVornicController* Player = World.LocalController;
	ASSERT_NE(Player, nullptr);
	Player->DeviceData.DeviceCategory = EDeviceCategory::eStandaloneHMD;
	Player->Standalone_StartViewerLoading(FString(), ENavigationMode::eVROculusMobile, false, false, EVornicLMSError::e_xAPI_ERROR,
		TEXT("AttemptsExceeded"));
	AVornicLoadingPawn* Pawn = Player->GetLoadingPawn();
	ASSERT_NE(Pawn, nullptr);
	EXPECT_EQ(Pawn->GetReportedErrorText(), TEXT("AttemptsExceeded\n The application will be closes  in 10 sec. "));
	EXPECT_TRUE(Pawn->IsErrorCountdownRunning());
	World.TickFor(9.5f);
	EXPECT_FALSE(IsEngineExitRequested());
	World.TickFor(1.0f);
	EXPECT_TRUE(IsEngineExitRequested());
}

TEST_F(SceneNeighbours, CharacterTellsTheSceneWhoGrippedAndSpokeAndWhetherItListens)
{
	AVornicController* Player = World.LocalController;
	ASSERT_NE(Player, nullptr);
	UVornicGameInstance* GameInstance = World.GetGameInstance();
	GameInstance->bSceneUsesVoiceCommands = true;
	AVornicCommonCharacter* Quiet = World.GetWorld()->SpawnActor<AVornicCommonCharacter>();
	EXPECT_FALSE(GameInstance->bSceneUsesVoiceCommands) << "a scene without voice commands";
	FVornicVoiceCommand Command;
	Command.CommandGUID = FVornicGUID(0, FGuid(1, 2, 3, 4));
	World.GameState->GetVornicData()->AddVoiceCommand(Command);
	AVornicCommonCharacter* Character = World.GetWorld()->SpawnActor<AVornicCommonCharacter>();
	EXPECT_TRUE(GameInstance->bSceneUsesVoiceCommands);
	Quiet->Destroy();
	Player->Possess(Character);
	EXPECT_EQ(Player->GetSimCharacter(), Character);
	EXPECT_EQ(Character->GetSimController(), Player);

	TArray<FString> Heard;
	auto Record = [&Heard](const TCHAR* What) {
		return [&Heard, What](AVornicController* User) { Heard.Add(FString(What) + (User ? User->GetName() : FString(TEXT("-")))); };
	};
	World.GameState->GripPressed.AddLambda(Record(TEXT("any:")));
	World.GameState->LeftGripPressed.AddLambda(Record(TEXT("left:")));
	World.GameState->RightGripReleased.AddLambda(Record(TEXT("right-up:")));
	World.GameState->OnSentenceRecognized.AddLambda([&Heard](FVornicGUID Guid, AVornicController* User) {
		Heard.Add(Guid.Guid.ToString() + TEXT(":") + (User ? User->GetName() : FString(TEXT("-"))));
	});
	Character->Server_OnGripPressed();
	Character->Server_OnGripLeftPressed();
	Character->Server_OnGripRightReleased();
	// The user a call names is not taken: the speaker is the character's own player.
	AVornicController* Other = World.GetWorld()->SpawnActor<AVornicController>();
	Character->Server_OnSentenceRecognized(Command.CommandGUID, Other);
	const FString Name = Player->GetName();
	EXPECT_EQ(Heard, (TArray<FString>{TEXT("any:") + Name, TEXT("left:") + Name, TEXT("right-up:") + Name,
						 Command.CommandGUID.Guid.ToString() + TEXT(":") + Name}));
}

TEST_F(SceneNeighbours, HandTouchesReachTheSceneOnlyFromAVRCharactersHand)
{
	AVornicController* Player = World.LocalController;
	ASSERT_NE(Player, nullptr);
	AVornicVRCharacter* Character = World.GetWorld()->SpawnActor<AVornicVRCharacter>();
	Player->Possess(Character);
	FActorSpawnParameters Params;
	Params.Owner = Character;
	AVornicVRActor* Hand = World.GetWorld()->SpawnActor<AVornicVRActor>(FVector::ZeroVector, FRotator::ZeroRotator, Params);
	AVornicVRActor* Loose = World.GetWorld()->SpawnActor<AVornicVRActor>();
	AVornicTransformNode* Node = World.GetWorld()->SpawnActor<AVornicTransformNode>();

	TArray<FString> Heard;
	World.GameState->OnHandEnterNode.AddLambda([&](uint64 Part, AVornicTransformNode* Touched, AVornicController* User) {
		Heard.Add(FString::Printf(TEXT("node+ %llu %d %d"), Part, Touched == Node, User == Player));
	});
	World.GameState->OnHandLeaveNode.AddLambda([&](uint64 Part, AVornicTransformNode*, AVornicController*) {
		Heard.Add(FString::Printf(TEXT("node- %llu"), Part));
	});
	World.GameState->OnHandEnterHand.AddLambda([&](uint64 A, uint64 B, AVornicController* User) {
		Heard.Add(FString::Printf(TEXT("hand+ %llu %llu %d"), A, B, User == Player));
	});
	World.GameState->OnHandLeaveHand.AddLambda([&](uint64 A, uint64 B, AVornicController*) {
		Heard.Add(FString::Printf(TEXT("hand- %llu %llu"), A, B));
	});
	// The hand was given no side: it is the left one (fingers 0-15; the other hand's are 16-31).
	const uint64 LeftTip = uint64(1) << 15;
	const uint64 RightTip = uint64(1) << 31;
	Loose->Server_OnHandOverlapBegin(1, Node); // no VR character owns it
	Hand->Server_OnHandOverlapBegin(LeftTip, Node);
	Hand->Server_OnHandOverlapEnd(LeftTip, Node);
	Hand->Server_OnHandOverlapHandBegin(1, RightTip);
	Hand->Server_OnHandOverlapHandEnd(1, RightTip);
	// Refused: another hand's finger, several fingers at once, no finger, no node, the other hand's
	// finger on this side, a bit beyond both hands.
	Hand->Server_OnHandOverlapBegin(RightTip, Node);
	Hand->Server_OnHandOverlapBegin(LeftTip | 1, Node);
	Hand->Server_OnHandOverlapEnd(0, Node);
	Hand->Server_OnHandOverlapBegin(LeftTip, nullptr);
	Hand->Server_OnHandOverlapHandBegin(RightTip, 1);
	Hand->Server_OnHandOverlapHandEnd(1, uint64(1) << 40);
	EXPECT_EQ(Heard, (TArray<FString>{TEXT("node+ 32768 1 1"), TEXT("node- 32768"), TEXT("hand+ 1 2147483648 1"), TEXT("hand- 1 2147483648")}));
}

TEST_F(SceneNeighbours, ReaderMarksTheWorldReadingAndRegistersAgents)
{
	UWorld* Level = World.GetWorld();
	EXPECT_FALSE(AVornicReaderActor::IsAnyReaderIn(Level));
	AVornicReaderActor* Reader = Level->SpawnActor<AVornicReaderActor>();
	EXPECT_TRUE(AVornicReaderActor::IsAnyReaderIn(Level));

	UVornicGameInstance* GameInstance = World.GetGameInstance();
	GameInstance->bSceneHasAIAgent = false;
	Reader->GameState = World.GameState;
	FVornicLoadedAIAgent Record;
	Record.Name = TEXT("Guide");
	Reader->FinishLoadAIAgent(&Record);
	EXPECT_TRUE(GameInstance->bSceneHasAIAgent);
	EXPECT_NE(World.GameState->GetAiAgent(TEXT("guide")), nullptr);
	EXPECT_EQ(World.GameState->GetAiAgent(TEXT("guide")), Record.Object);

	Reader->Destroy();
	EXPECT_FALSE(AVornicReaderActor::IsAnyReaderIn(Level));
}
