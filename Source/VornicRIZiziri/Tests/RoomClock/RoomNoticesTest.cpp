// Two machines of a room joined by the test relay: what one user does (picks a scene state, speaks a
// command, switches a video, touches a node with a finger, changes attributes, takes a node with the
// move gizmo, aligns mixed reality, places a catalog model) changes the other machine; a late joiner
// gets the applied scene states from the host's snapshot.
#include "RoomMachines.h"

#include "Actions/VornicActionMediaComponents.h"
#include "Actions/VornicActionMessageComponents.h"
#include "Actions/VornicActionMultiActionComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicDesktopCharacter.h"
#include "Characters/VornicPlayerState.h"
#include "Data/VornicPackage.h"
#include "Collab/VornicCollabPeerController.h"
#include "GUI/DynamicMenu/VornicDynamicMenuGUIActor.h"
#include "GUI/DynamicMenu/VornicDynamicMenuWidgets.h"
#include "GUI/SceneUI/VornicMessageBoxGUIActor.h"
#include "Interaction/VornicInteractionHandler.h"
#include "Managers/VornicCollabWaitCube.h"
#include "Collab/VornicRelaySpace.h"
#include "Readers/VornicPlacementActor.h"
#include "Rest/VornicRestAPI.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicGameInstance.h"
#include "HAL/PlatformTime.h"
#include "Misc/OutputDeviceMemory.h"
#include "Tests/GameThreadPump.h"
#include "Tests/StoppedClock.h"

#include <gtest/gtest.h>

#include <limits>

using namespace VornicRoomTests;

namespace
{
	class RoomNotices : public ::testing::Test
	{
	protected:
		// The stand-in of the other machine's user.
		AVornicController* PeerOn(FViewerMachine& On, const FViewerMachine& Of) { return On.PeerUser(Of.PeerId); }

		FTestWorld Engine{ViewerInstance()};
		FViewerMachine Host{Engine.GetGameInstance(), 1, true};
		FViewerMachine Guest{Engine.GetGameInstance(), 2, false};
		FTestRelay Relay;
		TArray<TSharedRef<FTestRelay::FLink>> Links{JoinByHand(Relay, {&Host, &Guest})};
	};
}

TEST_F(RoomNotices, APickedSceneStateIsAppliedOnThePeerAndALateJoinerGetsTheList)
{
	AVornicSceneState* HostInitial = Host.SceneState(1, nullptr);
	AVornicSceneState* HostEvening = Host.SceneState(2, HostInitial);
	AVornicSceneState* HostMorning = Host.SceneState(3, HostInitial);
	AVornicSceneState* GuestInitial = Guest.SceneState(1, nullptr);
	AVornicSceneState* GuestEvening = Guest.SceneState(2, GuestInitial);
	Guest.SceneState(3, GuestInitial);

	// The guest picks the evening from the list: it applies there and the host applies it too.
	GuestEvening->Apply();
	Guest.Session->NotifySceneState(GuestEvening->GetEntityGuid());
	Relay.Deliver();
	EXPECT_EQ(HostEvening->NumApplied, 1);
	ASSERT_EQ(Host.Session->AppliedStates.Num(), 1);
	EXPECT_EQ(Host.Session->AppliedStates, Guest.Session->AppliedStates);
	// The host's own apply of the peer's pick goes nowhere: the guest applied the state once.
	EXPECT_EQ(GuestEvening->NumApplied, 1);
	EXPECT_EQ(Relay.Of(TEXT("state")).Num(), 1);

	// A state applied again moves to the end; a stand-alone state empties the list.
	HostMorning->Apply();
	HostEvening->Apply();
	EXPECT_EQ(Host.Session->AppliedStates, (TArray<FString>{UVornicRoomClock::Key(HostMorning->GetEntityGuid()), UVornicRoomClock::Key(HostEvening->GetEntityGuid())}));
	HostInitial->Apply();
	EXPECT_TRUE(Host.Session->AppliedStates.IsEmpty());
	HostMorning->Apply();
	HostEvening->Apply();

	// A third machine comes late: the host's snapshot names both states, applied there in order.
	FViewerMachine Late(Engine.GetGameInstance(), 3, false);
	AVornicSceneState* LateInitial = Late.SceneState(1, nullptr);
	AVornicSceneState* LateEvening = Late.SceneState(2, LateInitial);
	AVornicSceneState* LateMorning = Late.SceneState(3, LateInitial);
	JoinLate(Relay, Late, 1);
	Relay.Deliver();
	EXPECT_TRUE(Late.Session->bCaughtUp);
	EXPECT_EQ(Late.Session->AppliedStates, Host.Session->AppliedStates);
	EXPECT_EQ(LateMorning->NumApplied, 1);
	EXPECT_EQ(LateEvening->NumApplied, 1);
}

TEST_F(RoomNotices, VoiceHandsAndVideoOfOneUserRunOnTheOtherMachineForThatUser)
{
	TArray<TPair<FVornicGUID, AVornicController*>> Commands;
	Guest.Machine.GameState->OnSentenceRecognized.AddLambda([&](FVornicGUID Command, AVornicController* User) { Commands.Emplace(Command, User); });
	const FVornicGUID Open(UVornicData::MainPackageID, FGuid(0xA, 0xB, 0xC, 0xD));
	Host.Session->NotifyVoice(TEXT("open the door"), Open);
	Host.Session->NotifyVoice(TEXT("hello there"), FVornicGUID::InvalidGUID);
	Relay.Deliver();
	AVornicController* HostUser = PeerOn(Guest, Host);
	ASSERT_NE(HostUser, nullptr);
	// Only the sentence that matched a command raises the command, for the speaker's stand-in.
	EXPECT_EQ(Commands, (TArray<TPair<FVornicGUID, AVornicController*>>{{Open, HostUser}}));
	const TArray<TSharedPtr<FJsonObject>> Voices = Relay.Of(TEXT("voice"));
	ASSERT_EQ(Voices.Num(), 2);
	EXPECT_EQ(Voices[1]->GetStringField(TEXT("cmd")), TEXT(""));
	EXPECT_EQ(Voices[1]->GetStringField(TEXT("s")), TEXT("hello there"));

	// A finger on a node and two fingers touching, begun and ended; the 64-bit part ids survive.
	AVornicTransformNode* HostCup = Host.Node(7);
	AVornicTransformNode* GuestCup = Guest.Node(7);
	TArray<FString> Touches;
	auto& State = *Guest.Machine.GameState;
	State.OnHandEnterNode.AddLambda([&](uint64 Part, AVornicTransformNode* Node, AVornicController* User) {
		Touches.Add(FString::Printf(TEXT("on %llu %d %d"), static_cast<unsigned long long>(Part), Node == GuestCup, User == HostUser));
	});
	State.OnHandLeaveNode.AddLambda([&](uint64 Part, AVornicTransformNode* Node, AVornicController* User) {
		Touches.Add(FString::Printf(TEXT("off %llu %d %d"), static_cast<unsigned long long>(Part), Node == GuestCup, User == HostUser));
	});
	State.OnHandEnterHand.AddLambda([&](uint64 Part, uint64 Other, AVornicController*) {
		Touches.Add(FString::Printf(TEXT("hands %llu %llu"), static_cast<unsigned long long>(Part), static_cast<unsigned long long>(Other)));
	});
	const uint64 Tip = (uint64(1) << 40) + 3;
	Host.Session->NotifyHandOverlap(HostCup, Tip, true);
	Host.Session->NotifyHandOverlap(HostCup, Tip, false);
	Host.Session->NotifyHandsOverlap(Tip, 12, true);
	// A node without a room key sends nothing.
	Host.Session->NotifyHandOverlap(nullptr, Tip, true);
	Relay.Deliver();
	EXPECT_EQ(Touches, (TArray<FString>{FString::Printf(TEXT("on %llu 1 1"), static_cast<unsigned long long>(Tip)),
						   FString::Printf(TEXT("off %llu 1 1"), static_cast<unsigned long long>(Tip)),
						   FString::Printf(TEXT("hands %llu 12"), static_cast<unsigned long long>(Tip))}));

	// Nothing is sent while a peer's notice is being applied, nor before the relay knows this machine.
	Guest.Session->RemoteApplyDepth = 1;
	Guest.Session->NotifyVoice(TEXT("echo"), Open);
	Guest.Session->NotifyVideoToggle(Open, true);
	Guest.Session->RemoteApplyDepth = 0;
	Guest.Session->MyPeerId = -1;
	Guest.Session->NotifyHandsOverlap(1, 2, true);
	Guest.Session->MyPeerId = Guest.PeerId;
	Guest.Session->NotifyVideoToggle(FVornicGUID::InvalidGUID, true);
	EXPECT_TRUE(Relay.Queue.empty());
	Guest.Session->NotifyVideoToggle(Open, false);
	Relay.Deliver();
	const TArray<TSharedPtr<FJsonObject>> Videos = Relay.Of(TEXT("video"));
	ASSERT_EQ(Videos.Num(), 1);
	EXPECT_EQ(Videos[0]->GetStringField(TEXT("mat")), UVornicRoomClock::Key(Open));
	EXPECT_EQ(Videos[0]->GetNumberField(TEXT("on")), 0.0);
}

TEST_F(RoomNotices, AttributesTheGizmoTargetAndMixedRealityReachThePeer)
{
	// The host's logic changes the guest's attributes on the guest's stand-in: the guest's own user
	// gets the whole set; what the guest applies is not sent back.
	Host.Session->BindUserAttributes();
	Guest.Session->BindUserAttributes();

	AVornicController* GuestOnHost = PeerOn(Host, Guest);
	ASSERT_NE(GuestOnHost, nullptr);
	GuestOnHost->SetUserAttributeInCategory(TEXT("team"), TEXT("red"), TEXT("game"));
	GuestOnHost->SetUserAttribute(TEXT("score"), TEXT("3"));
	Relay.Deliver();
	EXPECT_EQ(Guest.Local->GetUserAttributeRows(), GuestOnHost->GetUserAttributeRows());
	EXPECT_EQ(Relay.Of(TEXT("uattr")).Num(), 2);
	// Rows with fewer than three items are skipped; an empty set removes everything.
	const TSharedPtr<FJsonObject> Short = FromText(TEXT("{\"uid\":2,\"rows\":[[\"a\",\"b\"],[\"\",\"lives\",3,\"x\"]]}"));
	Guest.Session->ApplyUserAttribute(Short.ToSharedRef());
	EXPECT_EQ(Guest.Local->GetUserAttributeRows(), (TArray<TArray<FString>>{{TEXT(""), TEXT("lives"), TEXT("3")}}));
	Guest.Session->ApplyUserAttribute(FromText(TEXT("{\"uid\":2,\"key\":\"lives\",\"del\":true}")).ToSharedRef());
	EXPECT_TRUE(Guest.Local->GetUserAttributeRows().IsEmpty());
	Guest.Session->ApplyUserAttribute(FromText(TEXT("{\"uid\":9,\"key\":\"x\",\"v\":\"1\"}")).ToSharedRef());
	EXPECT_TRUE(Guest.Local->GetUserAttributeRows().IsEmpty());
	EXPECT_EQ(Relay.Of(TEXT("uattr")).Num(), 2);

	// The guest takes the lamp with its gizmo, then the box: the host counts only the box as held.
	AVornicTransformNode* HostLamp = Host.Node(1);
	AVornicTransformNode* HostBox = Host.Node(2);
	AVornicTransformNode* GuestLamp = Guest.Node(1);
	AVornicTransformNode* GuestBox = Guest.Node(2);
	Guest.Session->SceneBuildMoving.Add(TEXT("stale"));
	Guest.Session->NotifySceneBuildTarget(GuestLamp);
	EXPECT_TRUE(Guest.Session->SceneBuildMoving.IsEmpty());
	Relay.Deliver();
	EXPECT_TRUE(Host.Session->IsNodeHeldByPeer(HostLamp));
	Guest.Session->NotifySceneBuildTarget(GuestBox);
	Relay.Deliver();
	EXPECT_FALSE(Host.Session->IsNodeHeldByPeer(HostLamp));
	EXPECT_TRUE(Host.Session->IsNodeHeldByPeer(HostBox));
	EXPECT_EQ(Host.Session->GetPeerSceneBuildTarget(Guest.PeerId), HostBox);
	Guest.Session->NotifySceneBuildTarget(nullptr);
	Relay.Deliver();
	EXPECT_FALSE(Host.Session->IsNodeHeldByPeer(HostBox));

	// Mixed reality: the room is aligned once both users are, and says so once.
	int32 Synced = 0;
	Host.Machine.GameState->MRPlayersSyncedEvent.AddLambda([&] { ++Synced; });
	Guest.Session->NotifyMRSynced();
	Relay.Deliver();
	EXPECT_TRUE(Guest.LocalState()->bIsMRSynced);
	EXPECT_TRUE(Host.Session->IsPeerMRSynced(Guest.PeerId));
	EXPECT_FALSE(Host.Machine.GameState->bMRPlayersSynced);
	Host.Session->NotifyMRSynced();
	Relay.Deliver();
	EXPECT_TRUE(Host.Machine.GameState->bMRPlayersSynced);
	EXPECT_TRUE(Guest.Machine.GameState->bMRPlayersSynced);
	Host.Session->RefreshMRSync();
	EXPECT_EQ(Synced, 1);
	// An unknown sender changes nothing.
	Host.Session->ApplyMRSync(42);
	EXPECT_FALSE(Host.Session->IsPeerMRSynced(42));
}

TEST_F(RoomNotices, ACatalogPlacementShowsAWaitingCubeAndTheModelIsReadOnThePeer)
{
	// No read of this package completes here (nothing listens at its address): the test tells the
	// import when its document was read. The address is on the origin of a catalog of the scene.
	const FString Origin = FString::Printf(TEXT("https://127.0.0.1:%d"), ClosedLoopbackPort());
	const FString Url = Origin + TEXT("/room-models/stool.vrsim");
	Guest.AddCatalog(Origin + TEXT("/catalogs/furniture.vrcatalog"));

	// The user picked "Bar stool" in the catalog; the placement announces it by that name.
	AVornicPlacementActor* Placement = Host.Machine.World->SpawnActor<AVornicPlacementActor>();
	Placement->SourcePath = Url;
	Host.Session->NotifyCatalogPicked(Url.ToUpper(), TEXT("Bar stool"));
	Host.Session->NotifyCatalogWait(Placement);
	Host.Session->NotifyCatalogWait(Placement);
	ASSERT_EQ(Host.Session->GetLocalWaits().Num(), 1);
	const FString Id = Host.Session->GetLocalWaits()[0].Id;
	Relay.Deliver();
	const TArray<TSharedPtr<FJsonObject>> Waits = Relay.Of(TEXT("sbwait"));
	ASSERT_EQ(Waits.Num(), 1);
	EXPECT_EQ(Waits[0]->GetStringField(TEXT("name")), TEXT("Bar stool"));
	EXPECT_TRUE(Id.StartsWith(TEXT("w")) && Id.Contains(TEXT("-")));
	TWeakObjectPtr<AVornicCollabWaitCube> Cube = Guest.Session->FindWaitCube(Id);
	ASSERT_TRUE(Cube.IsValid());
	EXPECT_TRUE(Cube->IsHidden()) << "hidden until its box's first position";

	// The box's position shows the cube; the size comes in metres as width, height, depth.
	const TSharedRef<FJsonObject> Move = MakeShared<FJsonObject>();
	Move->SetStringField(TEXT("id"), Id);
	Move->SetArrayField(TEXT("p"), VornicRelaySpace::Numbers({1.0, 0.5, -2.0}));
	Move->SetArrayField(TEXT("s"), VornicRelaySpace::Numbers({0.4, 0.9, 0.001}));
	Host.Session->SendEv(TEXT("sbmove"), Move);
	Relay.Deliver();
	EXPECT_FALSE(Cube->IsHidden());
	EXPECT_TRUE(Cube->GetActorLocation().Equals(FVector(-100.0, 200.0, 50.0), 1e-6));
	EXPECT_TRUE(Cube->Size.Equals(FVector(40.0, 2.0, 90.0), 1e-9)) << "never thinner than 2 cm";

	// Progress goes out on each new whole percent.
	for (const float Fraction : {0.0f, 0.001f, 0.5f, 0.994f, 0.996f, 1.0f})
	{
		Host.Session->NotifyCatalogProgress(Placement, Fraction);
	}
	Relay.Deliver();
	TArray<double> Sent;
	for (const TSharedPtr<FJsonObject>& Progress : Relay.Of(TEXT("sbprog")))
	{
		Sent.Add(Progress->GetNumberField(TEXT("f")));
	}
	EXPECT_EQ(Sent, (TArray<double>{0.0, 0.5, 0.99, 1.0}));
	EXPECT_FLOAT_EQ(Cube->Progress, 1.0f);

	// The model is built here: the peer reads the same file and knows it under the same room GUID.
	AVornicTransformNode* Model = Host.Machine.World->SpawnActor<AVornicTransformNode>();
	Model->GetRootComponent()->SetMobility(EComponentMobility::Movable);
	Model->SetActorLocation(FVector(300.0, -40.0, 10.0));
	Host.Session->NotifyCatalogSpawned(Placement, Model);
	Relay.Deliver();
	const TArray<TSharedPtr<FJsonObject>> News = Relay.Of(TEXT("sbnew"));
	ASSERT_EQ(News.Num(), 1);
	const FString Guid = News[0]->GetStringField(TEXT("guid"));
	EXPECT_EQ(Host.Session->FindNode(Guid), Model);
	EXPECT_EQ(Host.Session->RoomModelOf(Model), Model);
	EXPECT_TRUE(Guest.Session->IsImporting(Guid));
	// A second announcement of a model still loading drops its own cube and starts nothing more.
	Guest.Session->ApplyWait(FromText(TEXT("{\"id\":\"second\"}")).ToSharedRef());
	const TSharedRef<FJsonObject> Again = MakeShared<FJsonObject>(*News[0]);
	Again->SetStringField(TEXT("wait"), TEXT("second"));
	Guest.Session->ApplyCatalogSpawn(Again);
	EXPECT_EQ(Guest.Session->FindWaitCube(TEXT("second")), nullptr);
	TWeakObjectPtr<AVornicDocumentNode> Imported = Guest.Session->GetImportDocument(Guid);
	ASSERT_TRUE(Imported.IsValid());
	// The peer's document reports its read: the model joins the scene there under the room GUID.
	Imported->OnReadSuccess(FVornicReaderEventData());
	EXPECT_FALSE(Guest.Session->IsImporting(Guid));
	EXPECT_FALSE(Cube.IsValid() && !Cube->IsActorBeingDestroyed()) << "the cube goes with the import";
	ASSERT_TRUE(Imported.IsValid());
	EXPECT_EQ(Guest.Session->FindNode(Guid), Imported.Get());
	EXPECT_TRUE(Imported->GetActorLocation().Equals(FVector(300.0, -40.0, 10.0), 1e-3)) << TCHAR_TO_UTF8(*Imported->GetActorLocation().ToString());
	ASSERT_EQ(Guest.Session->MadeNodes.Num(), 1);
	EXPECT_EQ(Guest.Session->MadeNodes[0].Name, TEXT("Bar stool"));
	EXPECT_EQ(Imported->GetAttributes().GetValueFromCategory(TEXT(""), TEXT("Grabable")).Get(FString()), TEXT("true")) << "grabbable there as here";

	// Once built nothing more goes out for the placement, and its end sends no drop.
	Host.Session->NotifyCatalogProgress(Placement, 0.2f);
	Host.Session->NotifyCatalogEnded(Placement);
	EXPECT_TRUE(Host.Session->GetLocalWaits().IsEmpty());
	// A placement that ends unbuilt drops its cube everywhere; its name is the file's when the
	// catalog picked something else.
	AVornicPlacementActor* Cancelled = Host.Machine.World->SpawnActor<AVornicPlacementActor>();
	Cancelled->SourcePath = TEXT("https://models.example/chairs/armchair.vrpackage");
	Host.Session->NotifyCatalogPicked(TEXT("https://models.example/other.vrpackage"), TEXT("Other"));
	// Its box streams at the next tick, even right after another placement's box went out.
	Host.Session->LastPlaceholdersAt = FPlatformTime::Seconds();
	Host.Session->NotifyCatalogWait(Cancelled);
	const FString CancelledId = Host.Session->GetLocalWaits()[0].Id;
	Host.Session->StreamPlaceholders(FPlatformTime::Seconds());
	Relay.Deliver();
	EXPECT_NE(Guest.Session->FindWaitCube(CancelledId), nullptr);
	ASSERT_FALSE(Relay.Of(TEXT("sbmove")).IsEmpty());
	EXPECT_EQ(Relay.Of(TEXT("sbmove")).Last()->GetStringField(TEXT("id")), CancelledId);
	Host.Session->NotifyCatalogEnded(Cancelled);
	Relay.Deliver();
	EXPECT_EQ(Guest.Session->FindWaitCube(CancelledId), nullptr);
	EXPECT_EQ(Relay.Of(TEXT("sbwait")).Last()->GetStringField(TEXT("name")), TEXT("armchair"));
	EXPECT_EQ(Relay.Of(TEXT("sbprog")).Num(), 4);
	EXPECT_EQ(Relay.Of(TEXT("sbdrop")).Num(), 1);
}

TEST_F(RoomNotices, ARoomModelIsDownloadedOnlyFromAnHttpsAddressOfTheContentServiceOrOfASceneCatalog)
{
	Guest.AddCatalog(TEXT("https://catalog.example:8443/lists/furniture.vrcatalog"));
	const struct
	{
		FString Url;
		bool bAllowed;
	} Cases[] = {
		{TEXT("https://catalog.example:8443/models/stool.vrpackage"), true},
		{TEXT("HTTPS://Catalog.Example:8443/models/stool.vrpackage"), true},
		{FVornicRestAPI::Get().GetHostURL() + TEXT("/content/stool.vrpackage"), true},
		{TEXT("http://catalog.example:8443/models/stool.vrpackage"), false},
		{TEXT("https://catalog.example/models/stool.vrpackage"), false},
		{TEXT("https://catalog.example:8443.elsewhere.example/stool.vrpackage"), false},
		{TEXT("https://elsewhere.example/stool.vrpackage"), false},
		{TEXT("/home/ada/private/stool.vrsim"), false},
		{TEXT("../../private/stool.vrsim"), false},
		{TEXT("file:///home/ada/private/stool.vrsim"), false},
		{FString(), false},
	};
	for (const auto& Case : Cases)
	{
		EXPECT_EQ(Guest.Session->IsRoomImportAddress(Case.Url), Case.bAllowed) << TCHAR_TO_UTF8(*Case.Url);
	}
	// A peer's model that names a file of this machine is not read; its waiting cube goes.
	Guest.Session->ApplyWait(FromText(TEXT("{\"id\":\"w-file\"}")).ToSharedRef());
	ASSERT_NE(Guest.Session->FindWaitCube(TEXT("w-file")), nullptr);
	const FString Guid = TEXT("0000000a-0000-0000-0000-0000000000f1");
	Guest.Session->ApplyCatalogSpawn(FromText(FString::Printf(
		TEXT("{\"url\":\"/home/ada/private/stool.vrsim\",\"guid\":\"%s\",\"wait\":\"w-file\",\"p\":[0,0,0]}"), *Guid)).ToSharedRef());
	EXPECT_FALSE(Guest.Session->IsImporting(Guid));
	EXPECT_EQ(Guest.Session->GetImportDocument(Guid), nullptr);
	EXPECT_EQ(Guest.Session->FindWaitCube(TEXT("w-file")), nullptr);
}

TEST_F(RoomNotices, AFollowersOwnOrderedInputsAndGrabsReachItsClockAndItsStampsComeFromTheClock)
{
	UVornicRoomClock* Clock = Guest.Machine.Clock;
	Guest.Session->bPinInputs = true;
	const auto Send = [this](const TCHAR* Kind, const TCHAR* Json) {
		Guest.Session->SendEv(Kind, FromText(Json).ToSharedRef());
	};
	Send(TEXT("key"), TEXT("{\"ran\":1}"));
	Send(TEXT("key"), TEXT("{\"ran\":0}"));
	Send(TEXT("vis"), TEXT("{}"));
	Send(TEXT("grab"), TEXT("{\"hand\":true}"));
	Send(TEXT("grab"), TEXT("{}"));
	TArray<FString> Noted;
	for (const UVornicRoomClock::FMyInput& Input : Clock->MyInputs)
	{
		Noted.Add(Input.Name);
	}
	// Inputs that ran nothing, kinds the host does not order and hand grabs are not the clock's.
	EXPECT_EQ(Noted, (TArray<FString>{TEXT("key"), TEXT("grabev")}));
	// Without the host's ordering only grabs count; the host's own clock hears nothing.
	Guest.Session->bPinInputs = false;
	Send(TEXT("key"), TEXT("{}"));
	EXPECT_EQ(Clock->MyInputs.Num(), 2);
	Host.Session->SendEv(TEXT("grab"), MakeShared<FJsonObject>());
	EXPECT_TRUE(Host.Machine.Clock->MyInputs.IsEmpty());

	// A follower's stamp is its clock's logic point; the host stamps nothing.
	const TSharedRef<FJsonObject> Stamped = MakeShared<FJsonObject>();
	Guest.Session->StampClock(Stamped);
	const TOptional<UVornicRoomClock::FLogicPoint> Point = Clock->GetLogicPoint();
	ASSERT_TRUE(Point.IsSet());
	EXPECT_EQ(Stamped->GetNumberField(TEXT("ck")), static_cast<double>(Point->Clock));
	EXPECT_EQ(Stamped->HasField(TEXT("kt")), Point->Tick.IsSet());
	const TSharedRef<FJsonObject> HostStamp = MakeShared<FJsonObject>();
	Host.Session->StampClock(HostStamp);
	EXPECT_TRUE(HostStamp->Values.IsEmpty());

	// Logic moving a node the guest holds by a grab notes the room's first move of the hold only, and
	// ends the glide towards the guest's older pose; a node moved by the guest's building gizmo, or by
	// nobody, notes nothing.
	AVornicTransformNode* Box = Host.Node(5);
	AVornicTransformNode* BoxOnGuest = Guest.Node(5);
	const FString Key = Host.Session->NodeGuid(Box);
	UVornicCollabSceneSession::ForwardTouch(Box, TEXT("xf"), Key);
	EXPECT_TRUE(Host.Session->GetLastRoomMoves().IsEmpty());
	Host.Session->TakeSceneBuildHold(Guest.PeerId, Key);
	UVornicCollabSceneSession::ForwardTouch(Box, TEXT("xf"), Key);
	EXPECT_TRUE(Host.Session->GetLastRoomMoves().IsEmpty());
	Host.Session->TakeSceneBuildHold(Guest.PeerId, FString());
	Host.Session->RemoteHolds.Add(Key, UVornicCollabSceneSession::FRemoteHold{Guest.PeerId, false, false});
	const TSharedRef<FJsonObject> Carried = MakeShared<FJsonObject>();
	Carried->SetStringField(TEXT("guid"), Key);
	Guest.Session->CaptureXf(BoxOnGuest, *Carried);
	Guest.Session->SendEv(TEXT("xf"), Carried);
	Relay.Deliver();
	ASSERT_TRUE(Host.Session->GetGlides().Contains(Key));
	UVornicCollabSceneSession::ForwardTouch(Box, TEXT("xf"), Key);
	ASSERT_TRUE(Host.Session->GetLastRoomMoves().Contains(Key));
	EXPECT_FALSE(Host.Session->GetGlides().Contains(Key));
	const int64 First = Host.Session->GetLastRoomMoves()[Key].Clock;
	Host.Session->NoteHeldMove(Key, TEXT("again"));
	EXPECT_EQ(Host.Session->GetLastRoomMoves()[Key].Clock, First);
}

TEST_F(RoomNotices, AJoinerTakesEveryUsersAttributesFromTheSnapshotAndKeepsLiveChangesAtTheSettle)
{
	Host.Local->SetUserAttribute(TEXT("role"), TEXT("teacher"));
	PeerOn(Host, Guest)->SetUserAttribute(TEXT("team"), TEXT("red"));
	FViewerMachine Late(Engine.GetGameInstance(), 3, false);
	Host.Session->AddPeer(3);
	JoinLate(Relay, Late, 1);
	// The welcome rebuilt the peer table; the relay's list would have named both.
	Late.Session->AddPeer(1);
	Late.Session->AddPeer(2);
	// The joiner's own attribute, not heard by the room yet, is not emptied by the host's blank copy.
	Late.Local->SetUserAttribute(TEXT("seat"), TEXT("3"));
	Relay.Deliver();
	ASSERT_TRUE(Late.Session->bCaughtUp);
	EXPECT_EQ(Late.Local->GetUserAttributeRows(), (TArray<TArray<FString>>{{TEXT(""), TEXT("seat"), TEXT("3")}}));
	const TArray<TArray<FString>> Teacher{{TEXT(""), TEXT("role"), TEXT("teacher")}};
	const TArray<TArray<FString>> Red{{TEXT(""), TEXT("team"), TEXT("red")}};
	EXPECT_EQ(PeerOn(Late, Host)->GetUserAttributeRows(), Teacher);
	EXPECT_EQ(PeerOn(Late, Guest)->GetUserAttributeRows(), Red);

	// While the rows are kept, the host changes its attributes live; the clock's replay meanwhile
	// changed both users here. The settle puts back the snapshot's rows except the live one.
	Late.Session->CatchUpRows = UVornicCollabSceneSession::KeepCatchUpRows(*Host.Session->BuildSnapshot());
	Host.Session->BindUserAttributes();
	Host.Local->SetUserAttribute(TEXT("role"), TEXT("guide"));
	Relay.Deliver();
	{
		TGuardValue<int32> Replay(Late.Session->RemoteApplyDepth, 1);
		PeerOn(Late, Guest)->SetUserAttribute(TEXT("team"), TEXT("blue"));
	}
	Late.Session->HandleCatchUpSettled();
	EXPECT_EQ(PeerOn(Late, Host)->GetUserAttributeRows(), (TArray<TArray<FString>>{{TEXT(""), TEXT("role"), TEXT("guide")}}));
	EXPECT_EQ(PeerOn(Late, Guest)->GetUserAttributeRows(), Red);
}

TEST_F(RoomNotices, AChosenMenuItemRunsOnThePeerForTheChooserEvenWhereTheMenuWasNeverOpen)
{
	AVornicTransformNode* HostLamp = Host.Node(9);
	AVornicTransformNode* GuestLamp = Guest.Node(9);
	TArray<TPair<FString, AVornicController*>> Chosen;
	HostLamp->OnDynamicMenuItemClicked.AddLambda([&](AVornicTransformNode*, const FString& Item, AVornicController* User) { Chosen.Emplace(Item, User); });
	// The lamps carry a menu with the item; a menu built from it knows the item by its id.
	for (AVornicTransformNode* Lamp : {HostLamp, GuestLamp})
	{
		Lamp->SetNodeAttributeInCategory(TEXT("DynamicMenu"), TEXT("MenuData"), TEXT("{\"children\":[{\"id\":\"switch-on\"}]}"));
	}

	// The host's menu was opened and has the item; the guest's choice runs there as the guest's.
	HostLamp->ShowDynamicMenu();
	AVornicDynamicMenuGUIActor* Menu = HostLamp->GetDynamicMenuGUIActor();
	ASSERT_NE(Menu, nullptr);
	UVornicDynamicMenuItem* On = NewObject<UVornicDynamicMenuItem>(Menu);
	On->ItemData.Id = TEXT("switch-on");
	Menu->AddItem(On);
	HostLamp->HideDynamicMenu();
	Guest.Session->NotifyMenu(GuestLamp, TEXT("switch-on"));
	Relay.Deliver();
	ASSERT_EQ(Relay.Of(TEXT("menu")).Num(), 1);
	EXPECT_EQ(Relay.Of(TEXT("menu"))[0]->GetStringField(TEXT("guid")), UVornicRoomClock::Key(GuestLamp->GetEntityGuid()));
	EXPECT_EQ(Chosen, (TArray<TPair<FString, AVornicController*>>{{TEXT("switch-on"), PeerOn(Host, Guest)}}));
	EXPECT_FALSE(Menu->IsDynamicMenuShown());

	// On the guest the lamp's menu was never opened: it is made, stays hidden, and the click runs.
	int32 GuestClicks = 0;
	GuestLamp->OnDynamicMenuItemClicked.AddLambda([&](AVornicTransformNode*, const FString&, AVornicController* User) {
		GuestClicks += User == PeerOn(Guest, Host) ? 1 : 100;
	});
	// The host's own choice reaches the guest in the host's clock order: both run frames.
	Host.Session->NotifyMenu(HostLamp, TEXT("switch-on"));
	for (int32 Frame = 0; Frame < 30 && GuestClicks == 0; ++Frame)
	{
		FPlatformTime::AdvanceManualClock(1.0 / 60.0);
		Host.Machine.Frame(1.0f / 60.0f);
		Relay.Deliver();
		Guest.Machine.Frame(1.0f / 60.0f);
		Relay.Deliver();
	}
	EXPECT_EQ(GuestClicks, 1);
	ASSERT_NE(GuestLamp->GetDynamicMenuGUIActor(), nullptr);
	EXPECT_FALSE(GuestLamp->GetDynamicMenuGUIActor()->IsDynamicMenuShown());
	// An empty item id or an unknown node runs nothing.
	Guest.Session->ApplyMenu(FromText(TEXT("{\"guid\":\"\",\"id\":\"switch-on\"}")).ToSharedRef(), nullptr);
	Guest.Session->ApplyMenu(FromText(FString::Printf(TEXT("{\"guid\":\"%s\",\"id\":\"\"}"), *UVornicRoomClock::Key(GuestLamp->GetEntityGuid()))).ToSharedRef(), nullptr);
	EXPECT_EQ(GuestClicks, 1);
}

// A queued sequence state replaces the node's earlier one and goes behind what waits already; a full
// outbox still takes such a replacement, while any other event is dropped and marks the overflow.
TEST_F(RoomNotices, TheOutboxKeepsTheLatestSequenceStateOfANodeLastEvenWhenFull)
{
	Relay.Deliver();
	Links[1]->bOpen = false;
	Guest.Session->HandleClosed(true, TEXT("lost"));
	ASSERT_TRUE(Guest.Session->IsOutboxActive());
	const auto Seq = [](const TCHAR* Guid, double Frame) {
		const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
		Ev->SetStringField(TEXT("guid"), Guid);
		Ev->SetNumberField(TEXT("f"), Frame);
		return Ev;
	};
	const auto Queued = [this] {
		TArray<FString> Out;
		for (const UVornicCollabSceneSession::FQueuedEv& Entry : Guest.Session->GetOutbox())
		{
			Out.Add(FString::Printf(TEXT("%s %s %g"), *Entry.Kind, *Entry.Ev->GetStringField(TEXT("guid")), Entry.Ev->GetNumberField(TEXT("f"))));
		}
		return Out;
	};
	Guest.Session->SendEv(TEXT("seq"), Seq(TEXT("A"), 1.0));
	Guest.Session->SendEv(TEXT("seq"), Seq(TEXT("B"), 2.0));
	Guest.Session->SendEv(TEXT("SEQ"), Seq(TEXT("a"), 3.0));
	EXPECT_EQ(Queued(), (TArray<FString>{TEXT("seq B 2"), TEXT("SEQ a 3")}));

	while (Guest.Session->NumOutboxEvents() < 512)
	{
		Guest.Session->SendEv(TEXT("vis"), MakeShared<FJsonObject>());
	}
	Guest.Session->SendEv(TEXT("seq"), Seq(TEXT("B"), 4.0));
	EXPECT_EQ(Guest.Session->NumOutboxEvents(), 512);
	EXPECT_FALSE(Guest.Session->HasOutboxOverflowed()) << "the replacement made room for itself";
	EXPECT_EQ(Queued().Last(), TEXT("seq B 4"));
	EXPECT_EQ(Queued()[0], TEXT("SEQ a 3"));
	Guest.Session->SendEv(TEXT("seq"), Seq(TEXT("C"), 5.0));
	EXPECT_EQ(Guest.Session->NumOutboxEvents(), 512);
	EXPECT_TRUE(Guest.Session->HasOutboxOverflowed());
	EXPECT_EQ(Queued().Last(), TEXT("seq B 4"));
}

// An outbox dropped for any reason says how many edits were lost: one that overflowed counts what it
// held and what it refused, a stale one what it held, one whose connection was given up likewise.
TEST_F(RoomNotices, ADroppedOutboxCountsTheEditsItLost)
{
	VornicTests::FStoppedClock Clock;
	struct FCase
	{
		const TCHAR* Why;
		int32 Sent;
		int32 Lost;
	};
	const FCase Cases[] = {{TEXT("more were kept than the outbox holds"), 514, 514}, {TEXT("they waited too long"), 3, 3},
		{TEXT("the connection was given up"), 2, 2}};
	Relay.Deliver();
	for (const FCase& Case : Cases)
	{
		FScopedLogCapture Log;
		Links[1]->bOpen = false;
		Guest.Session->HandleClosed(true, TEXT("lost"));
		ASSERT_TRUE(Guest.Session->IsOutboxActive());
		for (int32 I = 0; I < Case.Sent; ++I)
		{
			Guest.Session->SendEv(TEXT("vis"), MakeShared<FJsonObject>());
		}
		const int32 Before = Guest.Session->NumEditsLost;
		if (FCString::Strstr(Case.Why, TEXT("given up")))
		{
			Guest.Session->HandleClosed(false, TEXT("gave up"));
		}
		else
		{
			FPlatformTime::AdvanceManualClock(FCString::Strstr(Case.Why, TEXT("too long")) ? 11.0 : 1.0);
			Guest.Session->FlushOutbox();
		}
		EXPECT_FALSE(Guest.Session->IsOutboxActive()) << TCHAR_TO_UTF8(Case.Why);
		EXPECT_EQ(Guest.Session->NumEditsLost - Before, Case.Lost) << TCHAR_TO_UTF8(Case.Why);
		EXPECT_EQ(Log.CountMatching(*FString::Printf(TEXT("%d edits made while the room's connection was away are lost: %s"), Case.Lost, Case.Why)), 1) << TCHAR_TO_UTF8(Case.Why);
		if (!Guest.Session->IsLeft())
		{
			Links[1]->bOpen = true;
			Relay.Rewelcome(Guest.Session, Guest.PeerId);
		}
	}
}

// An event of a node kind that names no node here is said once per id; a known node's is not.
TEST_F(RoomNotices, AnEventNamingNoNodeHereIsSaidOncePerId)
{
	Relay.Deliver();
	AVornicTransformNode* Lamp = Guest.Node(8);
	const FString Known = Guest.Session->NodeGuid(Lamp);
	FScopedLogCapture Log;
	for (const FString& Text : {FString(TEXT(R"({"t":"ev","k":"vis","guid":"0f0f0f0f-0000-4000-8000-00000000abcd","on":false})")),
			 FString(TEXT(R"({"t":"ev","k":"glow","guid":"{0F0F0F0F-0000-4000-8000-00000000ABCD}","on":true})")),
			 FString::Printf(TEXT(R"({"t":"ev","k":"tap","chain":["%s","0f0f0f0f-0000-4000-8000-00000000beef"]})"), *Known),
			 FString::Printf(TEXT(R"({"t":"ev","k":"vis","guid":"%s","on":true})"), *Known)})
	{
		Relay.Queue.push_back({Host.PeerId, Text});
		Relay.Deliver();
	}
	EXPECT_EQ(Log.CountMatching(TEXT("which is no node here")), 2);
	EXPECT_EQ(Log.CountMatching(TEXT("00000000abcd")), 1);
	EXPECT_EQ(Log.CountMatching(*Known), 0);
}

// A user zone tripped by this machine's user runs on the peer for that user's stand-in; one
// tripped here by a peer's stand-in is not told to the room.
TEST_F(RoomNotices, ATrippedUserZoneRunsOnThePeerForTheUsersStandIn)
{
	Relay.Deliver();
	TArray<AVornicController*> RanOnHost;
	Host.Machine.Events->RegisterUserZone(TEXT("Door"), FVornicUserZoneCallback::CreateLambda([&](AVornicController* User) { RanOnHost.Add(User); }));
	int32 RanOnGuest = 0;
	Guest.Machine.Events->RegisterUserZone(TEXT("Door"), FVornicUserZoneCallback::CreateLambda([&](AVornicController*) { ++RanOnGuest; }));
	Guest.Machine.Events->TripUserZone(TEXT("Door"), Guest.Local);
	Relay.Deliver();
	EXPECT_EQ(RanOnGuest, 1);
	ASSERT_EQ(RanOnHost.Num(), 1);
	EXPECT_EQ(RanOnHost[0], PeerOn(Host, Guest));
	ASSERT_EQ(Relay.Of(TEXT("uzone")).Num(), 1);
	EXPECT_EQ(Relay.Of(TEXT("uzone"))[0]->GetStringField(TEXT("z")), TEXT("Door"));

	Host.Machine.Events->TripUserZone(TEXT("Door"), PeerOn(Host, Guest));
	Relay.Deliver();
	EXPECT_EQ(RanOnHost.Num(), 2);
	EXPECT_EQ(RanOnGuest, 1);
	EXPECT_EQ(Relay.Of(TEXT("uzone")).Num(), 1);
}

// A peer grabbing the node that this user moves with the scene-building gizmo, or an ancestor of
// it, makes the gizmo let go; a grab elsewhere leaves it.
TEST_F(RoomNotices, APeersGrabOfTheNodeThisUserBuildsWithMakesTheGizmoLetGo)
{
	Relay.Deliver();
	AVornicDesktopCharacter* Walker = Host.SpawnWalker();
	ASSERT_NE(Walker, nullptr);
	AVornicTransformNode* Table = Host.Node(41);
	AVornicTransformNode* Leg = Host.Node(42);
	Host.Node(43);
	Leg->SetParentNode(Table, TEXT("KeepWorld"));
	FVornicSetTargetInfo Info;
	Info.bEnableSceneBuild = true;
	Info.InteractionID = 0;
	Walker->SetSceneBuildTarget(Leg, Info);
	ASSERT_EQ(Walker->GetSceneBuildTarget(), Leg);
	Guest.Session->NotifyGrab(Guest.Node(43), true);
	Relay.Deliver();
	EXPECT_EQ(Walker->GetSceneBuildTarget(), Leg);
	Guest.Session->NotifyGrab(Guest.Node(41), true);
	Relay.Deliver();
	EXPECT_EQ(Walker->GetSceneBuildTarget(), nullptr);
}

// A tap names the node and its ancestors by their room GUIDs (no document node): a peer without the
// tapped node runs the tap on the nearest ancestor it has.
TEST_F(RoomNotices, ATapOnANodeThePeerLacksLandsOnItsNearestKnownAncestor)
{
	Relay.Deliver();
	AVornicDocumentNode* Document = Guest.Machine.World->SpawnActor<AVornicDocumentNode>();
	Document->SetEntityGuid(FVornicGUID(UVornicData::MainPackageID, FGuid(0xD0, 0, 0, 1)));
	AVornicTransformNode* Shelf = Guest.Node(31);
	AVornicTransformNode* Book = Guest.Node(32);
	Shelf->SetParentNode(Document, TEXT("KeepWorld"));
	Book->SetParentNode(Shelf, TEXT("KeepWorld"));
	AVornicTransformNode* ShelfOnHost = Host.Node(31);
	ShelfOnHost->AddFakeActionComponentRef(1);
	int32 Tapped = 0;
	ShelfOnHost->OnNodeInteractionEnded.AddLambda([&Tapped](AVornicTransformNode*, const FInteractionPropagationParamaters&) { ++Tapped; });

	const TArray<FString> Chain = Guest.Session->TapChain(Book);
	EXPECT_EQ(Chain, (TArray<FString>{Guest.Session->NodeGuid(Book), Guest.Session->NodeGuid(Shelf)}));
	Guest.Session->OpenLocalInput();
	Guest.Session->NotifyTap(Book, Chain, TOptional<FVector>());
	Relay.Deliver();
	EXPECT_EQ(Tapped, 1);
}

// A tap the user's own handler ran is said to the room under the node that owns the answering
// action; an answer by a video action that does nothing is not said at all.
TEST_F(RoomNotices, AHandledTapIsSaidUnderTheAnsweringActionsNodeUnlessAnIdleVideoAnswered)
{
	Relay.Deliver();
	AVornicDesktopCharacter* Walker = Guest.SpawnWalker();
	ASSERT_NE(Walker, nullptr);
	UVornicInteractionHandler* Handler = Walker->InteractionHandler;
	ASSERT_TRUE(Handler->IsLocallyControlledHandler());
	AVornicTransformNode* Shelf = Guest.Node(61);
	AVornicTransformNode* Book = Guest.Node(62);
	UVornicActionVideoComponent* Video = NewObject<UVornicActionVideoComponent>(Shelf);
	FInteractionPropagationResponse Response;
	Response.bHandled = true;
	Response.Action = Video;
	const auto Taps = [this] { return Relay.Of(TEXT("tap")); };
	const int32 Before = Taps().Num();

	Handler->NotifyCollabTap(Response, Book, Guest.Session->TapChain(Book), TOptional<FVector>());
	Relay.Deliver();
	EXPECT_EQ(Taps().Num(), Before);

	Video->SetType(EMediaActionType::eToggle);
	Handler->NotifyCollabTap(Response, Book, Guest.Session->TapChain(Book), TOptional<FVector>());
	Relay.Deliver();
	ASSERT_EQ(Taps().Num(), Before + 1);
	EXPECT_EQ(Taps().Last()->GetStringField(TEXT("guid")), Guest.Session->NodeGuid(Shelf));

	// Nothing is said without an answering action.
	Response.Action = nullptr;
	Handler->NotifyCollabTap(Response, Book, Guest.Session->TapChain(Book), TOptional<FVector>());
	Relay.Deliver();
	EXPECT_EQ(Taps().Num(), Before + 1);
}

// An environment edit made while the relay is away is noted for late joiners and waits in the
// outbox; what it sends is rounded to four decimals.
TEST_F(RoomNotices, AnEnvironmentEditWhileTheRelayIsAwayIsNotedQueuedAndRounded)
{
	Relay.Deliver();
	Links[1]->bOpen = false;
	Guest.Session->HandleClosed(true, TEXT("lost"));
	Guest.Session->NotifyEnvValue(TEXT("Env.Exposure"), 1.234567f);
	Guest.Session->NotifyEnvColor(TEXT("Env.FogColor"), FLinearColor(0.123456f, 0.5f, 0.99999f, 0.5f));
	ASSERT_EQ(Guest.Session->EnvNotes.Num(), 2);
	ASSERT_EQ(Guest.Session->NumOutboxEvents(), 2);
	Relay.Seen.Reset();
	Links[1]->bOpen = true;
	Relay.Rewelcome(Guest.Session, Guest.PeerId);
	Relay.Deliver();
	const TArray<TSharedPtr<FJsonObject>> Sent = Relay.Of(TEXT("env"));
	ASSERT_EQ(Sent.Num(), 2);
	EXPECT_EQ(Sent[0]->GetNumberField(TEXT("v")), 1.2346);
	const TSharedPtr<FJsonObject> Rgb = Sent[1]->GetObjectField(TEXT("v"));
	EXPECT_EQ(Rgb->GetNumberField(TEXT("r")), 0.1235);
	EXPECT_EQ(Rgb->GetNumberField(TEXT("g")), 0.5);
	EXPECT_EQ(Rgb->GetNumberField(TEXT("b")), 1.0);
	EXPECT_FALSE(Rgb->HasField(TEXT("a")));
}

TEST_F(RoomNotices, OnlyAWelcomedGuestKeepsItsEventsWhileTheRelayIsAwayAndNotForLong)
{
	const auto Lose = [this](int32 Index) {
		Links[Index]->bOpen = false;
		(Index == 0 ? Host : Guest).Session->HandleClosed(true, TEXT("lost"));
	};
	const auto Back = [this](int32 Index) {
		Links[Index]->bOpen = true;
		FViewerMachine& M = Index == 0 ? Host : Guest;
		Relay.Rewelcome(M.Session, M.PeerId);
	};
	const auto Seq = [](const TCHAR* Guid, double Frame) {
		const TSharedRef<FJsonObject> Ev = MakeShared<FJsonObject>();
		Ev->SetStringField(TEXT("guid"), Guid);
		Ev->SetNumberField(TEXT("f"), Frame);
		return Ev;
	};

	// The host keeps nothing while away.
	Lose(0);
	Host.Session->SendEv(TEXT("vis"), MakeShared<FJsonObject>());
	EXPECT_EQ(Host.Session->NumOutboxEvents(), 0);
	Back(0);

	// The guest keeps what may wait, and only the last stop of each sequence; the welcome sends it.
	Relay.Deliver();
	Relay.Seen.Reset();
	Lose(1);
	ASSERT_TRUE(Guest.Session->IsOutboxActive());
	Guest.Session->SendEv(TEXT("seq"), Seq(TEXT("AB"), 1.0));
	Guest.Session->SendEv(TEXT("hover"), MakeShared<FJsonObject>());
	Guest.Session->SendEv(TEXT("vis"), MakeShared<FJsonObject>());
	Guest.Session->SendEv(TEXT("seq"), Seq(TEXT("ab"), 2.0));
	EXPECT_EQ(Guest.Session->NumOutboxEvents(), 2);
	Back(1);
	Relay.Deliver();
	ASSERT_EQ(Relay.Of(TEXT("seq")).Num(), 1);
	EXPECT_EQ(Relay.Of(TEXT("seq"))[0]->GetNumberField(TEXT("f")), 2.0);
	EXPECT_EQ(Relay.Of(TEXT("vis")).Num(), 1);
	EXPECT_FALSE(Guest.Session->IsOutboxActive());

	// Events older than ten seconds are not sent, nor any of a full outbox.
	Relay.Seen.Reset();
	Lose(1);
	Guest.Session->SendEv(TEXT("vis"), MakeShared<FJsonObject>());
	FPlatformTime::AdvanceManualClock(10.5);
	Back(1);
	Lose(1);
	for (int32 Index = 0; Index < 513; ++Index)
	{
		Guest.Session->SendEv(TEXT("vis"), MakeShared<FJsonObject>());
	}
	EXPECT_EQ(Guest.Session->NumOutboxEvents(), 512);
	Back(1);
	Relay.Deliver();
	EXPECT_TRUE(Relay.Of(TEXT("vis")).IsEmpty());
	EXPECT_EQ(Guest.Session->NumOutboxEvents(), 0);
}

namespace
{
	// A registered multi-action with Num message-box sub-actions on the node.
	UVornicActionMultiActionComponent* AddMulti(AVornicTransformNode* Node, int32 Num, EMultiActionTriggeringMode Mode)
	{
		auto* Multi = NewObject<UVornicActionMultiActionComponent>(Node);
		Multi->SetChannel(TriggerChannel::Channel1);
		Multi->SetTriggeringMode(Mode);
		for (int32 Index = 0; Index < Num; ++Index)
		{
			Multi->AddSubActions(NewObject<UVornicActionMessageBoxComponent>(Node));
		}
		Multi->RegisterComponent();
		Node->SetInteractionComponent(Multi, TriggerChannel::Channel1);
		return Multi;
	}

	void Step(UVornicActionMultiActionComponent* Multi, int32 Times)
	{
		for (int32 Index = 0; Index < Times; ++Index)
		{
			Multi->PropagateEndInteraction({}, TriggerChannel::Channel1);
		}
	}
}

TEST_F(RoomNotices, ALateJoinerContinuesTheWalksOfTheRoomsMultiActions)
{
	// On the host a back-and-forth walk over three went 0, 1, 2 and now walks down from 1; a cycle
	// over four stands at 3; a random pick has no walk to carry.
	UVornicActionMultiActionComponent* HostSwing = AddMulti(Host.Node(21), 3, EMultiActionTriggeringMode::eSwing);
	UVornicActionMultiActionComponent* HostLoop = AddMulti(Host.Node(22), 4, EMultiActionTriggeringMode::eLoop);
	AddMulti(Host.Node(23), 2, EMultiActionTriggeringMode::eRandom);
	Step(HostSwing, 3);
	Step(HostLoop, 3);
	ASSERT_EQ(HostSwing->GetCurrentIndex(), 1);
	ASSERT_EQ(HostSwing->GetDirection(), -1);
	// A catalog model's multi-action the joiner has not read yet.
	AVornicTransformNode* HostModel = Host.Machine.World->SpawnActor<AVornicTransformNode>();
	Host.Session->RegisterCatalogModel(HostModel, TEXT("{7E57AB1E-0000-4000-8000-00000000CA7A}"));
	UVornicActionMultiActionComponent* HostModelSwing = AddMulti(HostModel, 3, EMultiActionTriggeringMode::eSwing);
	Step(HostModelSwing, 1);

	FViewerMachine Late(Engine.GetGameInstance(), 3, false);
	UVornicActionMultiActionComponent* LateSwing = AddMulti(Late.Node(21), 3, EMultiActionTriggeringMode::eSwing);
	UVornicActionMultiActionComponent* LateLoop = AddMulti(Late.Node(22), 4, EMultiActionTriggeringMode::eLoop);
	UVornicActionMultiActionComponent* LateRandom = AddMulti(Late.Node(23), 2, EMultiActionTriggeringMode::eRandom);
	JoinLate(Relay, Late, 1);
	Relay.Deliver();
	ASSERT_TRUE(Late.Session->bCaughtUp);

	// The next taps run the same sub-actions on both machines.
	EXPECT_EQ(LateSwing->GetCurrentIndex(), 1);
	EXPECT_EQ(LateSwing->GetDirection(), -1);
	EXPECT_EQ(LateLoop->GetCurrentIndex(), 3);
	EXPECT_EQ(LateRandom->GetCurrentIndex(), 0);
	Step(LateSwing, 1);
	Step(HostSwing, 1);
	EXPECT_EQ(LateSwing->GetCurrentIndex(), HostSwing->GetCurrentIndex());

	// The model's row waits until the model is read and registered here.
	ASSERT_EQ(Late.Session->PendingMultiRows.Num(), 1);
	AVornicTransformNode* LateModel = Late.Machine.World->SpawnActor<AVornicTransformNode>();
	UVornicActionMultiActionComponent* LateModelSwing = AddMulti(LateModel, 3, EMultiActionTriggeringMode::eSwing);
	Late.Session->RegisterCatalogModel(LateModel, TEXT("7e57ab1e-0000-4000-8000-00000000ca7a"));
	EXPECT_TRUE(Late.Session->PendingMultiRows.IsEmpty());
	EXPECT_EQ(LateModelSwing->GetCurrentIndex(), 1);
}

TEST_F(RoomNotices, MalformedMultiRowsChangeNothing)
{
	AVornicTransformNode* Node = Guest.Node(31);
	UVornicActionMultiActionComponent* Swing = AddMulti(Node, 3, EMultiActionTriggeringMode::eSwing);
	const FString Id = Guest.Session->NodeGuid(Node);
	const auto Row = [](TArray<TSharedPtr<FJsonValue>> Cells) { return MakeShared<FJsonValueArray>(MoveTemp(Cells)); };
	const auto Num = [](double Value) { return MakeShared<FJsonValueNumber>(Value); };
	const auto Text = [](const FString& Value) { return MakeShared<FJsonValueString>(Value); };
	Guest.Session->ApplyMultiRows({
		Row({Text(Id), Num(2)}),
		Row({Num(7), Num(2), Num(1)}),
		Row({Text(Id), Num(std::numeric_limits<double>::quiet_NaN()), Num(1)}),
		MakeShared<FJsonValueNull>(),
		Row({Text(TEXT("no-such-node")), Num(2), Num(1)}),
	});
	EXPECT_EQ(Swing->GetCurrentIndex(), 0);
	EXPECT_EQ(Swing->GetDirection(), 1);
	// An index beyond the list is held at its end, walking back.
	Guest.Session->ApplyMultiRows({Row({Text(Id.ToUpper()), Num(1e12), Num(1)})});
	EXPECT_EQ(Swing->GetCurrentIndex(), 2);
	EXPECT_EQ(Swing->GetDirection(), -1);
}

TEST_F(RoomNotices, ARandomPickOfATapIsTheSameOnTheMachineThatRunsThePeersTap)
{
	// Four sub-actions picked at random on both machines' copy of the node.
	UVornicActionMultiActionComponent* Mine = AddMulti(Guest.Node(41), 4, EMultiActionTriggeringMode::eRandom);
	UVornicActionMultiActionComponent* Theirs = AddMulti(Host.Node(41), 4, EMultiActionTriggeringMode::eRandom);
	AVornicTransformNode* MyNode = Cast<AVornicTransformNode>(Mine->GetOwner());
	const auto Picked = [](UVornicActionMultiActionComponent* Multi, TArray<int32>& Shown, const TFunctionRef<void()> Run) {
		TArray<bool> Before;
		for (UVornicActionComponent* Sub : Multi->GetSubActions())
		{
			const auto* Box = Cast<UVornicActionMessageBoxComponent>(Sub);
			Before.Add(Box->GetSpawnedMessageBox() && Box->GetSpawnedMessageBox()->IsMessageBoxShown());
		}
		Run();
		for (int32 Index = 0; Index < Before.Num(); ++Index)
		{
			const auto* Box = Cast<UVornicActionMessageBoxComponent>(Multi->GetSubActions()[Index]);
			if ((Box->GetSpawnedMessageBox() && Box->GetSpawnedMessageBox()->IsMessageBoxShown()) != Before[Index])
			{
				Shown.Add(Index);
			}
		}
	};
	TArray<int32> Here;
	TArray<int32> There;
	for (int32 Tap = 0; Tap < 12; ++Tap)
	{
		// The guest's tap runs its pick here, then leaves with the roll it drew.
		Picked(Mine, Here, [&] {
			Guest.Session->OpenLocalInput();
			Mine->PropagateEndInteraction({}, TriggerChannel::Channel1);
			Guest.Session->NotifyTap(MyNode, Guest.Session->TapChain(MyNode), TOptional<FVector>());
		});
		Picked(Theirs, There, [&] { Relay.Deliver(); });
	}
	ASSERT_EQ(Here.Num(), 12);
	EXPECT_EQ(There, Here);
	const TArray<TSharedPtr<FJsonObject>> Taps = Relay.Of(TEXT("tap"));
	ASSERT_EQ(Taps.Num(), 12);
	for (int32 Tap = 0; Tap < Taps.Num(); ++Tap)
	{
		double Roll = -1.0;
		ASSERT_TRUE(Taps[Tap]->TryGetNumberField(TEXT("r"), Roll));
		EXPECT_EQ(UVornicActionMultiActionComponent::PickIndex(4, float(Roll)), Here[Tap]);
	}
	// The roll is taken by the tap that carries it: the next tap without a pick sends none, and the
	// peer's replay ends without leaving the roll behind.
	Guest.Session->OpenLocalInput();
	Guest.Session->NotifyTap(MyNode, Guest.Session->TapChain(MyNode), TOptional<FVector>());
	Relay.Deliver();
	EXPECT_FALSE(Relay.Of(TEXT("tap")).Last()->HasField(TEXT("r")));
	EXPECT_FALSE(Host.Session->IncomingTapRoll.IsSet());
	EXPECT_FALSE(Guest.Session->OutgoingTapRoll.IsSet());
}
