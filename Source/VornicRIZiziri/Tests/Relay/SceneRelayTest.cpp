// The relay's scene-node calls sent by a client through its own controller's relay and carried out
// on the host's objects: web pages, attach sequences, anchors, the search panel's grab, glow and
// scale switches, docking and catalog items.
#include "../Play/ViewerRoomFixture.h"
#include "../Actions/ActionEventRecorder.h"
#include "RelayTestCharacter.h"

#include "Actions/VornicActionAttachSequenceComponent.h"
#include "Actions/VornicActionComponent.h"
#include "Actions/VornicActionDockComponent.h"
#include "Actions/VornicActionGrabComponent.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Characters/VornicVRActor.h"
#include "Characters/VornicVRCharacter.h"
#include "Components/SceneComponent.h"
#include "Engine/Engine.h"
#include "Engine/GameEngine.h"
#include "EngineUtils.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "GUI/VornicWebPageBridgeComponent.h"
#include "GameNetDriver.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicVRPackageManager.h"
#include "SceneNodes/Components/VornicNodeAnchorComponent.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "Readers/VornicPlacementActor.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicTransformNode.h"
#include "Tests/NetTestSession.h"
#include "TestServers.h"

#include <limits>

using namespace VornicPlayTests;

namespace
{
	constexpr int32 Ada = 1;

	// Client 0 hosts the room as a listen server; client 1 (Ada) joins it and sends the calls.
	class SceneRelayTest : public FViewerRoomTest
	{
	protected:
		void SetUp() override
		{
			OpenRoom(2);
			ASSERT_FALSE(HasFatalFailure());
			ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
			AdaOnHost = ServerPlayer();
			ASSERT_NE(AdaOnHost, nullptr);
			AVornicController* AdaPlayer = ClientPlayer(Ada);
			ASSERT_NE(AdaPlayer, nullptr);
			Relay = AdaPlayer->GetGlobalRpcCaller();
			ASSERT_NE(Relay, nullptr);
			Room = NewObject<UVornicCollabSceneSession>(GameState);
			Room->bActive = true;
		}

		AVornicController* ServerPlayer() const { return FViewerRoomTest::ServerPlayer(Ada); }
		// Ada's copy of a host object, null until it has arrived.
		template <typename T>
		T* CopyOn(const T* HostObject) const
		{
			return FViewerRoomTest::CopyOn(Ada, HostObject);
		}
		// A scene node on the host, once Ada has its copy.
		AVornicTransformNode* SpawnNode(const FVector& Location = FVector::ZeroVector)
		{
			AVornicTransformNode* Node = Host->SpawnActor<AVornicTransformNode>();
			Node->SetNodeMobility(EComponentMobility::Movable);
			Node->SetActorLocation(Location);
			EXPECT_TRUE(Session->TickUntil([&] { return CopyOn(Node) != nullptr; }));
			return Node;
		}
		template <typename T>
		T* AddComponent(AActor* Owner)
		{
			T* Component = NewObject<T>(Owner);
			Component->SetIsReplicated(true);
			Owner->AddInstanceComponent(Component);
			Component->RegisterComponent();
			return Component;
		}
		// "grab:A:1" for every node report the room received, nodes named by the map.
		TArray<FString> Reports(const TMap<AVornicTransformNode*, FString>& Names) const
		{
			TArray<FString> Out;
			for (const FVornicCollabNodeReport& Report : Room->GetNodeReports())
			{
				const FString* Name = Names.Find(Report.Node.Get());
				Out.Add(FString::Printf(TEXT("%s:%s:%d"), *Report.Kind, Name ? **Name : TEXT("?"), Report.bValue ? 1 : 0));
			}
			return Out;
		}

		AVornicController* AdaOnHost = nullptr;
		UVornicGlobalRpcCaller* Relay = nullptr;
		UVornicCollabSceneSession* Room = nullptr;
	};
}

TEST_F(SceneRelayTest, PageRequestsReachTheHostsBridgeOnly)
{
	AVornicTransformNode* Panel = SpawnNode();
	AddComponent<UVornicWebPageBridgeComponent>(Panel);
	AVornicTransformNode* Plain = SpawnNode();
	AVornicAnimationSequence* Intro = Host->SpawnActor<AVornicAnimationSequence>();
	Intro->SequenceGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	Intro->SequenceName = TEXT("Intro");
	Intro->SetFullRange(0, 40);
	Package->AddSequence(Intro);
	AVornicSceneState* Evening = Host->SpawnActor<AVornicSceneState>();
	Evening->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Package->AddSceneState(Evening);

	UEventsVariable* Score = NewObject<UEventsVariable>(GameState->EventManagerActor);
	Score->VariableGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	Score->Name = TEXT("Score");
	Score->VariableType = EVariableType::INTEGER;
	GameState->EventManagerActor->AddVariable(Score);
	UEventsVariable* Label = NewObject<UEventsVariable>(GameState->EventManagerActor);
	Label->VariableGUID = FVornicGUID::Generate(UVornicData::MainPackageID);
	Label->Name = TEXT("Label");
	GameState->EventManagerActor->AddVariable(Label);

	TArray<FString> Heard;
	GameState->EventManagerActor->GetOrCreateDynamicCustomEvent(TEXT("OpenDoor")).AddLambda([&](const FString& Value) { Heard.Add(Value); });
	// A node without a bridge takes nothing; the bridge's node finds or makes the event by name.
	Relay->Server_PageTriggerCustomEvent(CopyOn(Plain), TEXT("OpenDoor"), TEXT("ignored"));
	Relay->Server_PageTriggerCustomEvent(CopyOn(Panel), TEXT("OpenDoor"), TEXT("front"));
	Relay->Server_PageTriggerCustomEvent(CopyOn(Panel), TEXT("NewOne"), TEXT("x"));
	Relay->Server_PagePlaySequence(CopyOn(Plain), TEXT("Intro"));
	Relay->Server_PagePlaySequence(CopyOn(Panel), TEXT("intro"));
	// Variables by GUID, else by name without regard to case; an unknown GUID falls back to the name.
	Relay->Server_PageSetVariable(CopyOn(Plain), FString(), TEXT("Score"), TEXT("99"));
	Relay->Server_PageSetVariable(CopyOn(Panel), FGuid::NewGuid().ToString(), TEXT("score"), TEXT("12"));
	Relay->Server_PageSetVariable(CopyOn(Panel), Label->VariableGUID.Guid.ToString(), TEXT("Score"), TEXT("open"));
	// A variant applies its scene state, then the visibilities of the well-formed entries.
	AVornicTransformNode* Lamp = SpawnNode();
	Lamp->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Package->AddEntity(FVornicEntityRef(Lamp));
	AVornicTransformNode* LampChild = SpawnNode();
	LampChild->SetParent_Internal(Lamp, FAttachmentTransformRules::KeepWorldTransform);
	const FString Visibilities = FString::Printf(TEXT("[5, {\"nodeIndex\": \"\"}, {\"nodeIndex\": \"%s\", \"visible\": false}]"),
		*Lamp->GetEntityGuid().Guid.ToString());
	Relay->Server_PageSetVariant(CopyOn(Panel), Evening->GetEntityGuid().Guid.ToString(), Visibilities);
	ASSERT_TRUE(Session->TickUntil([&] { return Evening->GetNumApplied() > 0; }));
	EXPECT_EQ(Heard, (TArray<FString>{TEXT("front")}));
	EXPECT_TRUE(Intro->IsPlaying());
	EXPECT_EQ(Evening->GetNumApplied(), 1);
	EXPECT_EQ(Score->GetIntegerValue(), 12);
	EXPECT_EQ(Label->GetStringValue(), TEXT("open"));
	// The node's own visibility, with its subtree.
	EXPECT_FALSE(Lamp->IsNodeVisible());
	EXPECT_FALSE(LampChild->IsNodeVisible());

	// A player the host does not let interact raises no event (the variable write after it shows
	// that the call has been taken).
	AdaOnHost->ApplyCollabPermissions(false, true);
	Relay->Server_PageTriggerCustomEvent(CopyOn(Panel), TEXT("OpenDoor"), TEXT("not allowed"));
	Relay->Server_PageSetVariable(CopyOn(Panel), FString(), TEXT("Score"), TEXT("77"));
	ASSERT_TRUE(Session->TickUntil([&] { return Score->GetIntegerValue() == 77; }));
	EXPECT_EQ(Heard, (TArray<FString>{TEXT("front")}));
}

TEST_F(SceneRelayTest, AttachSequenceCallsReachTheHostsActionOnlyFromTheHandsUser)
{
	AVornicTransformNode* Node = SpawnNode();
	UVornicActionAttachSequenceComponent* Action = AddComponent<UVornicActionAttachSequenceComponent>(Node);
	AVornicAnimationSequence* Sequence = Host->SpawnActor<AVornicAnimationSequence>();
	Sequence->SetFullRange(0, 100);
	Action->ChangeSequence(Sequence);
	// The hand that drives the action is someone else's first, then Ada's.
	AVornicVRCharacter* Wearer = Host->SpawnActor<AVornicVRCharacter>();
	AVornicVRActor* Hand = Host->SpawnActor<AVornicVRActor>();
	Hand->SetOwner(Wearer);
	Action->RepProperties.VRActor = Hand;
	ASSERT_TRUE(Session->TickUntil([&] { return CopyOn(Action) != nullptr; }));

	Relay->Server_SetRelativeLocation(FVector(4.0, 5.0, 6.0), CopyOn(Action));
	Relay->Server_SetSplineKeyPoint(25.0f, CopyOn(Action));
	Session->TickFrames(10);
	EXPECT_EQ(Sequence->GetCurrentFrame(), 0.0f);
	EXPECT_EQ(Action->RepProperties.RelativeAttachLocation, FVector::ZeroVector);

	ServerPlayer()->Possess(Wearer);
	Relay->Server_SetRelativeLocation(FVector(1.0, 2.0, 3.0), nullptr);
	Relay->Server_SetRelativeLocation(FVector(4.0, 5.0, 6.0), CopyOn(Action));
	Relay->Server_SetSplineKeyPoint(25.0f, CopyOn(Action));
	ASSERT_TRUE(Session->TickUntil([&] { return Sequence->GetCurrentFrame() == 25.0f; }));
	EXPECT_EQ(Action->RepProperties.RelativeAttachLocation, FVector(4.0, 5.0, 6.0));
	// Values that are not numbers move nothing.
	Relay->Server_SetRelativeLocation(FVector(std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0), CopyOn(Action));
	Relay->Server_SetSplineKeyPoint(std::numeric_limits<float>::infinity(), CopyOn(Action));
	Relay->Server_SetSplineKeyPoint(30.0f, CopyOn(Action));
	ASSERT_TRUE(Session->TickUntil([&] { return Sequence->GetCurrentFrame() == 30.0f; }));
	EXPECT_EQ(Action->RepProperties.RelativeAttachLocation, FVector(4.0, 5.0, 6.0));
}

TEST_F(SceneRelayTest, AnchorsSetAndResetTheOwnersData)
{
	AVornicTransformNode* Node = SpawnNode(FVector(5.0, 0.0, 0.0));
	Node->NodeAnchorComponent = AddComponent<UVornicNodeAnchorComponent>(Node);
	Node->SetNodeAttribute(TEXT("Anchor"), TEXT("table-anchor"));
	AVornicTransformNode* Unanchored = SpawnNode();
	const FTransform Pin(FRotator(0.0, 90.0, 0.0), FVector(10.0, 20.0, 30.0));

	// In a room the anchor is only recorded: the node stays where it is and no anchor is created.
	Relay->Server_OnNodeAnchored(CopyOn(Node), Pin);
	Relay->Server_OnCreateAnchor(CopyOn(Unanchored), Pin);
	Relay->Server_SetIsSceneTarget(CopyOn(Node), true);
	ASSERT_TRUE(Session->TickUntil([&] { return Node->RepProperties.bIsSceneTarget; }));
	EXPECT_TRUE(Node->RepProperties.bRepAnchored);
	EXPECT_TRUE(Node->RepProperties.AnchorTransform.Equals(Pin));
	EXPECT_EQ(Node->GetActorLocation(), FVector(5.0, 0.0, 0.0));
	EXPECT_FALSE(Node->NodeAnchorComponent->HasCreatedAnchor());
	EXPECT_FALSE(Unanchored->RepProperties.bRepAnchored);
	EXPECT_FALSE(Unanchored->RepProperties.bIsSceneTarget);

	// A node that shares another node's anchor component writes that owner's data, not its own.
	AVornicTransformNode* Proxy = SpawnNode();
	Proxy->NodeAnchorComponent = Node->NodeAnchorComponent;
	Relay->Server_OnNodeAnchorDeleted(CopyOn(Proxy));
	ASSERT_TRUE(Session->TickUntil([&] { return !Node->RepProperties.bRepAnchored; }));
	Relay->Server_OnCreateAnchor(CopyOn(Proxy), Pin);
	ASSERT_TRUE(Session->TickUntil([&] { return Node->RepProperties.bRepAnchored; }));
	EXPECT_FALSE(Proxy->RepProperties.bRepAnchored);

	// Both deletions reset the data; loading an anchor changes nothing. Only the anchor's deletion
	// asks the settings database to delete the stored anchor the node names.
	const auto StoredDeletes = [] {
		int32 Count = 0;
		for (const FScreenMessageString& Message : GEngine->GetOnScreenDebugMessages())
		{
			Count += Message.ScreenMessage.Contains(TEXT("anchor_name = \"table-anchor\"")) ? 1 : 0;
		}
		return Count;
	};
	const struct
	{
		const char* Name;
		TFunction<void()> Delete;
		int32 StoredDeletes;
	} Deletions[] = {
		{"node anchor deleted", [&] { Relay->Server_OnNodeAnchorDeleted(CopyOn(Node)); }, 0},
		{"anchor deleted with its stored rows", [&] { Relay->Server_OnDeleteAnchor(CopyOn(Node)); }, 1},
	};
	for (const auto& Case : Deletions)
	{
		SCOPED_TRACE(Case.Name);
		Relay->Server_OnCreateAnchor(CopyOn(Node), Pin);
		ASSERT_TRUE(Session->TickUntil([&] { return Node->RepProperties.bRepAnchored; }));
		GEngine->ClearOnScreenDebugMessages();
		Case.Delete();
		Relay->Server_OnLoadAnchor(CopyOn(Node), Pin);
		ASSERT_TRUE(Session->TickUntil([&] { return !Node->RepProperties.bRepAnchored; }));
		EXPECT_TRUE(Node->RepProperties.AnchorTransform.Equals(FTransform::Identity));
		EXPECT_EQ(StoredDeletes(), Case.StoredDeletes);
	}
}

TEST(SceneRelayStandalone, AnchoringPlacesTheOwnerAndCreatesItsAnchor)
{
	FPlayWorld World;
	UVornicGlobalRpcCaller* Relay = World.LocalController->GetGlobalRpcCaller();
	AVornicTransformNode* Node = World.GetWorld()->SpawnActor<AVornicTransformNode>();
	Node->GetRootComponent()->SetMobility(EComponentMobility::Movable);
	UVornicNodeAnchorComponent* Anchor = NewObject<UVornicNodeAnchorComponent>(Node);
	Node->AddInstanceComponent(Anchor);
	Anchor->RegisterComponent();
	Node->NodeAnchorComponent = Anchor;
	const FTransform Pin(FRotator(0.0, 90.0, 0.0), FVector(10.0, 20.0, 30.0));

	Relay->Server_OnNodeAnchored(Node, Pin);
	EXPECT_TRUE(Node->RepProperties.bRepAnchored);
	EXPECT_TRUE(Node->GetActorLocation().Equals(Pin.GetLocation()));
	EXPECT_TRUE(Node->GetActorQuat().Equals(Pin.GetRotation()));
	EXPECT_TRUE(Anchor->HasCreatedAnchor());
	EXPECT_TRUE(Anchor->GetCreatedAnchorTransform().GetLocation().Equals(Pin.GetLocation()));
}

TEST(SceneRelayStandalone, TheLocalPlayerMayPlaceItsOwnFiles)
{
	FPlayWorld World;
	UVornicGlobalRpcCaller* Relay = World.LocalController->GetGlobalRpcCaller();
	const FString Inside = FVornicVRPackageManager::GetVRPackagesSaveDir() / TEXT("chair.vrsim");
	Relay->Server_SpawnCatalogItem(nullptr, TEXT("/etc/chair.vrsim"), FTransform::Identity, FVornicSetTargetInfo());
	Relay->Server_SpawnCatalogItem(nullptr, Inside, FTransform::Identity, FVornicSetTargetInfo());
	TArray<FString> Placed;
	for (TActorIterator<AVornicPlacementActor> It(World.GetWorld()); It; ++It)
	{
		Placed.Add(It->SourcePath);
	}
	EXPECT_EQ(Placed, (TArray<FString>{Inside}));
}

TEST_F(SceneRelayTest, SearchGrabAndGlowSwitchOnlyWhatTheyOwn)
{
	AVornicTransformNode* Fresh = SpawnNode();
	AVornicTransformNode* Grabbable = SpawnNode();
	UVornicActionGrabComponent* Existing = AddComponent<UVornicActionGrabComponent>(Grabbable);
	Grabbable->SetInteractionComponent(Existing, TriggerChannel::Channel0);
	AVornicTransformNode* Acting = SpawnNode();
	UVornicActionComponent* Other = AddComponent<UVornicActionComponent>(Acting);
	Acting->SetInteractionComponent(Other, TriggerChannel::Channel0);
	const TMap<AVornicTransformNode*, FString> Names{{Fresh, TEXT("fresh")}, {Grabbable, TEXT("grab")}, {Acting, TEXT("act")}};

	// Switching grabbing off: only grab actions go; another kind of action stays.
	Relay->Server_SearchGrab({CopyOn(Acting), nullptr}, false);
	// Switching it on: a fresh node gets a replicated, movable grab action; an existing one is kept.
	Relay->Server_SearchGrab({CopyOn(Fresh), CopyOn(Grabbable)}, true);
	Relay->Server_SearchGlow({CopyOn(Fresh), nullptr}, true);
	ASSERT_TRUE(Session->TickUntil([&] { return Fresh->IsNodeGlowing(); }));
	EXPECT_EQ(Acting->GetInteractionComponent(TriggerChannel::Channel0), Other);
	EXPECT_EQ(Grabbable->GetInteractionComponent(TriggerChannel::Channel0), Existing);
	UVornicActionGrabComponent* Made = Cast<UVornicActionGrabComponent>(Fresh->GetInteractionComponent(TriggerChannel::Channel0));
	ASSERT_NE(Made, nullptr);
	EXPECT_EQ(Made->GetOwner(), Fresh);
	EXPECT_EQ(Made->GetChannel(), TriggerChannel::Channel0);
	EXPECT_EQ(Fresh->GetNodeMobility(), EComponentMobility::Movable);
	EXPECT_TRUE(Session->TickUntil([&] { return CopyOn(Made) != nullptr; }));
	EXPECT_EQ(CopyOn(Made)->GetChannel(), TriggerChannel::Channel0);

	// Off again: the grab actions go, including the one that was there first.
	Relay->Server_SearchGrab({CopyOn(Fresh), CopyOn(Grabbable)}, false);
	ASSERT_TRUE(Session->TickUntil([&] { return Grabbable->GetInteractionComponent(TriggerChannel::Channel0) == nullptr; }));
	EXPECT_EQ(Fresh->GetInteractionComponent(TriggerChannel::Channel0), nullptr);
	EXPECT_EQ(Reports(Names), (TArray<FString>{TEXT("grab:act:0"), TEXT("grab:fresh:1"), TEXT("grab:grab:1"), TEXT("glow:fresh:1"),
								   TEXT("grab:fresh:0"), TEXT("grab:grab:0")}));
}

TEST_F(SceneRelayTest, SearchScaleTargetsTheSendersOwnCharacter)
{
	ARelayTestCharacter* Character = Host->SpawnActor<ARelayTestCharacter>();
	ASSERT_NE(Character, nullptr);
	AdaOnHost->Possess(Character);
	AVornicTransformNode* Node = SpawnNode();
	const TMap<AVornicTransformNode*, FString> Names{{Node, TEXT("node")}};

	Relay->Server_SearchScale(nullptr, nullptr, true);
	Relay->Server_SearchScale(CopyOn(Node), nullptr, true);
	ASSERT_TRUE(Session->TickUntil([&] { return Character->Target.Get() == Node; }));
	EXPECT_TRUE(Character->TargetInfo.bEnableSceneBuild);
	EXPECT_TRUE(Character->TargetInfo.bSwapTarget);
	EXPECT_EQ(Character->TargetInfo.InteractionID, -1);
	EXPECT_NE(Cast<UVornicActionGrabComponent>(Node->GetInteractionComponent(TriggerChannel::Channel0)), nullptr);

	Relay->Server_SearchScale(CopyOn(Node), nullptr, false);
	ASSERT_TRUE(Session->TickUntil([&] { return !Character->Modes.IsEmpty(); }));
	EXPECT_EQ(Character->Modes, (TArray<EInteractionMode>{EInteractionMode::None}));
	EXPECT_EQ(Node->GetInteractionComponent(TriggerChannel::Channel0), nullptr);
	EXPECT_EQ(Reports(Names), (TArray<FString>{TEXT("grab:node:1")}));
}

TEST_F(SceneRelayTest, DockingAttachesKeepingTheWorldPlaceAndNeverMakesALoop)
{
	AVornicTransformNode* Dock = SpawnNode(FVector(100.0, 0.0, 0.0));
	AVornicTransformNode* Part = SpawnNode();
	Dock->GetRootComponent()->SetMobility(EComponentMobility::Movable);
	Part->GetRootComponent()->SetMobility(EComponentMobility::Movable);
	UVornicActionComponent* Action = AddComponent<UVornicActionComponent>(Dock);
	Dock->SetNodeHighlight(5, true, false);
	Part->SetNodeHighlight(3, true, false);
	ASSERT_TRUE(Session->TickUntil([&] { return CopyOn(Action) != nullptr; }));
	const TArray<UVornicActionComponent*>& Ended = UActionEventRecorder::ListenTo(Action, false)->Heard;
	// The dock holds the part, seated at an offset from the dock.
	const FTransform Seat(FQuat::Identity, FVector(10.0, 20.0, 30.0));
	Part->SetEntityGuid(FVornicGUID::Generate(UVornicData::MainPackageID));
	Package->AddEntity(FVornicEntityRef(Part));
	auto* Docking = NewObject<UVornicActionDockComponent>(Dock);
	Docking->DockTargetsByGuid.Add(Part->GetEntityGuid(), Seat.ToMatrixWithScale());
	Docking->RegisterComponent();
	ASSERT_EQ(Docking->NumDockTargets(), 1);

	// The pose the client sends is not used: the server seats the part itself.
	Relay->Server_DockEndGrabNoAttachement(CopyOn(Dock), CopyOn(Action), CopyOn(Part), FTransform(FVector(-500.0, 0.0, 0.0)));
	ASSERT_TRUE(Session->TickUntil([&] { return Part->GetAttachParentActor() == Dock; }));
	EXPECT_TRUE(Part->GetActorLocation().Equals(FVector(110.0, 20.0, 30.0)));
	// The dock's highlight is cleared with that of the nodes below it, the seated part among them.
	EXPECT_EQ(Dock->GetNodeHighlight(), 0);
	EXPECT_EQ(Part->GetNodeHighlight(), 0);
	EXPECT_EQ(Ended, (TArray<UVornicActionComponent*>{Action}));

	// Docking the dock below its own part is refused; a missing sender ends nothing.
	Relay->Server_DockEndGrabNoAttachement(CopyOn(Part), nullptr, CopyOn(Dock), Seat);
	Relay->Server_DockEndGrabNoAttachement(CopyOn(Dock), nullptr, CopyOn(Dock), Seat);
	Session->TickFrames(4);
	EXPECT_EQ(Dock->GetAttachParentActor(), nullptr);
	EXPECT_EQ(Ended.Num(), 1);
}

TEST_F(SceneRelayTest, CatalogItemsBecomePlacementsOfTheSendersDocument)
{
	const auto Placements = [this] {
		TArray<AVornicPlacementActor*> Found;
		for (TActorIterator<AVornicPlacementActor> It(Host); It; ++It)
		{
			Found.Add(*It);
		}
		return Found;
	};
	FVornicSetTargetInfo Info;
	Info.bEnableSceneBuild = true;
	Info.InteractionID = 7;
	const FTransform Where(FQuat::Identity, FVector(1.0, 2.0, 3.0));
	// Only http(s) addresses and package identifiers are loaded for a client, not even the host's own files.
	const FString HostFile = FVornicVRPackageManager::GetVRPackagesSaveDir() / TEXT("chair.vrsim");
	for (const FString& Refused : {FString(TEXT("/data/secret.vrsim")), FString(TEXT("file:///etc/passwd")), FString(TEXT("../x.vrpackage")),
			 FString(TEXT("https://a.example/\nx")), FString(), HostFile})
	{
		Relay->Server_SpawnCatalogItem(AdaOnHost, Refused, Where, Info);
	}
	// The item's download never finishes here, so the placement waits for it (a failed one would go).
	const VornicTest::FHttpTestServer Server;
	const FString Url = UTF8_TO_TCHAR(Server.Url("/slow?ms=600000").c_str());
	int32 Spawned = 0;
	const FDelegateHandle Counting = Host->AddOnActorSpawnedHandler(UWorld::FOnActorSpawned::FDelegate::CreateLambda([&Spawned](AActor* Actor) {
		Spawned += Actor->IsA<AVornicPlacementActor>() ? 1 : 0;
	}));
	// The sender's character takes the item as its scene-build target with the panel's values.
	ARelayTestCharacter* Character = Host->SpawnActor<ARelayTestCharacter>();
	ASSERT_NE(Character, nullptr);
	AdaOnHost->Possess(Character);
	Relay->Server_SpawnCatalogItem(nullptr, Url, Where, Info);
	ASSERT_TRUE(Session->TickUntil([&] { return !Placements().IsEmpty(); }));
	Session->TickFrames(2);
	ASSERT_EQ(Placements().Num(), 1);
	AVornicPlacementActor* Placement = Placements()[0];
	EXPECT_EQ(Placement->GetOwner(), AdaOnHost);
	EXPECT_TRUE(Placement->GetRootComponent()->GetRelativeTransform().Equals(Where));
	EXPECT_EQ(Placement->SourcePath, Url);
	ASSERT_NE(Placement->TheDocument, nullptr);
	EXPECT_EQ(Placement->TheDocument->GetDocumentPath(), Url);
	EXPECT_FALSE(Placement->TheDocument->bIsAvatar);
	EXPECT_TRUE(Placement->TheDocument->IsReadStarted());
	EXPECT_TRUE(Cast<UVornicActionGrabComponent>(Placement->GetInteractionComponent(TriggerChannel::Channel0)));
	EXPECT_EQ(Character->Target.Get(), Placement);
	EXPECT_TRUE(Character->TargetInfo.bEnableSceneBuild);
	EXPECT_EQ(Character->TargetInfo.InteractionID, 7);
	// Ada sees the placement with its document.
	EXPECT_TRUE(Session->TickUntil([&] { return CopyOn(Placement) && CopyOn(Placement)->TheDocument && CopyOn(Placement)->TheDocument == CopyOn(Placement->TheDocument); }));

	// A package identifier is taken too.
	Relay->Server_SpawnCatalogItem(nullptr, FGuid::NewGuid().ToString(), Where, Info);
	EXPECT_TRUE(Session->TickUntil([&] { return Spawned == 2; }));
	Host->RemoveOnActorSpawnedHandler(Counting);
}
