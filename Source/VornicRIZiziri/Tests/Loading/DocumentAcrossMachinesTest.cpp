// The document node on one machine and across machines: its per-player table, its answers to failed
// requests and reads, and a listen server whose read document reaches a client that joins late,
// which reads its own copy once the server has read it and the package's entities have arrived. A
// client reads only documents that it can download itself, never a file of its own machine that the
// server's address happens to name. A late joiner's lights, rebuilt from the server's description of
// a changed light, shine the way the read ones do.
#include "../Play/ViewerRoomFixture.h"
#include "../Readers/ReaderTestKit.h"
#include "LoadingTestWorld.h"

#include "Async/TaskGraphInterfaces.h"
#include "EngineUtils.h"
#include "Actions/VornicActionMessageComponents.h"
#include "Actions/VornicActionSceneLoading.h"
#include "Managers/VornicPathsManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Package/VRPackageTypes.h"
#include "Package/VRPackageMetaData.h"
#include "Readers/VornicProtoSimReader.h"
#include "Readers/VornicReadOperation.h"
#include "SceneNodes/VornicLight.h"
#include "SceneNodes/VornicLightSourceNode.h"
#include "SceneNodes/VornicLightUtils.h"
#include "Tests/GameThreadPump.h"

#include "WebServiceStandIn.h"

#include <cmath>
#include <map>

using namespace VornicPlayTests;
namespace fs = std::filesystem;

namespace
{
	FString F(const fs::path& Path) { return FString(UTF8_TO_TCHAR(Path.string().c_str())); }

	// A group placed away from the origin with a box and a hidden lid below it.
	const char* const Room = R"(Version: 160005
DocumentName: "Room"
Sections {
  name: "graph"
  Scenegraph {
    vertices { GUID: "10000000-0000-0000-0000-000000000001" Vectors: [0, 0, 0, 1, 0, 0, 1, 1, 0] }
    normals { GUID: "20000000-0000-0000-0000-000000000001" Vectors: [0, 0, 1, 0, 0, 1, 0, 0, 1] }
    polygons { GUID: "40000000-0000-0000-0000-000000000001" Polys: [0, 1, 2] }
    transforms { GUID: "50000000-0000-0000-0000-000000000001" TransformMatrix { m00: 1 m11: 1 m22: 1 m33: 1 m03: 2 m13: 3 m23: 1 } }
    scenenodes { GUID: "c0000000-0000-0000-0000-000000000001" Name: "Group" TransformGUID: "50000000-0000-0000-0000-000000000001" Visibile: true
      Attributes { first: "" second: "Trigger" third: "" } action { basicaction { url { url: "https://example.org/manual" } } } }
    scenenodes { GUID: "c0000000-0000-0000-0000-000000000002" Name: "Box" ParentGUID: "c0000000-0000-0000-0000-000000000001" Visibile: true
      node3DObjectPacked { VerticesTable: "10000000-0000-0000-0000-000000000001" NormalsTable: "20000000-0000-0000-0000-000000000001" PolygonsTable: "40000000-0000-0000-0000-000000000001" } }
    scenenodes { GUID: "c0000000-0000-0000-0000-000000000003" Name: "Lid" ParentGUID: "c0000000-0000-0000-0000-000000000002" Visibile: false }
  }
}
)";

	// Two groups whose actions open another scene and import a model.
	const char* const Addresses = R"(Version: 160005
DocumentName: "Addresses"
Sections {
  name: "graph"
  Scenegraph {
    scenenodes { GUID: "c0000000-0000-0000-0000-000000000011" Name: "Door" Visibile: true
      action { basicaction { loadScene { url: "https://example.org/next.vrpackage" } } } }
    scenenodes { GUID: "c0000000-0000-0000-0000-000000000012" Name: "Crate" Visibile: true
      action { basicaction { importModel { url: "https://example.org/crate.vrpackage" } } } }
  }
}
)";

	// What a machine's main package holds: each node's key, name, parent's key and visibility.
	std::map<std::string, std::string> Dump(UWorld* World)
	{
		std::map<std::string, std::string> Out;
		const AVornicViewerGameState* State = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		const UVornicPackage* Package = State ? State->GetVornicData()->GetPackage(UVornicData::MainPackageID) : nullptr;
		if (!Package)
		{
			return Out;
		}
		for (const TPair<FVornicGUID, FVornicEntityRef>& Entry : Package->GetEntities())
		{
			const AVornicTransformNode* Node = Cast<AVornicTransformNode>(Entry.Value.GetUObject());
			if (!Node || Node->IsA<AVornicDocumentNode>())
			{
				continue;
			}
			const AVornicTransformNode* Parent = Node->GetParentNode();
			const FVector At = Node->GetActorLocation();
			Out[TCHAR_TO_UTF8(*Entry.Key.Guid.ToString())] = std::string(TCHAR_TO_UTF8(*Node->GetNodeName())) + " under "
				+ (Parent ? TCHAR_TO_UTF8(*Parent->GetNodeName()) : "-") + (Node->IsNodeVisible() ? " shown" : " hidden") + " at "
				+ std::to_string(std::lround(At.X)) + "," + std::to_string(std::lround(At.Y)) + "," + std::to_string(std::lround(At.Z));
		}
		return Out;
	}

	class DocumentAcrossMachines : public FViewerRoomTest
	{
	protected:
		void SetUp() override
		{
			FVornicVRPackageManager::Get().Init();
			// An address of an earlier test would resolve this test's addresses against its host.
			FVornicVRPackageManager::Get().SetSceneUrl(FString());
		}
		void TearDown() override
		{
			FViewerRoomTest::TearDown();
			FVornicVRPackageManager::Get().SetSceneUrl(FString());
		}

		// The room document (or another) as a package that the web service's stand-in serves; its
		// address.
		FString ServeRoomPackage(const char* Document = Room)
		{
			const fs::path Unpacked = Folder.Path / "room";
			fs::create_directories(Unpacked);
			const fs::path Zip = Folder.Path / "room.vrpackage";
			EXPECT_TRUE(ReaderTest::EncodeDocument(Document, Unpacked / "room.vrsim"));
			EXPECT_TRUE(ReaderTest::ZipPackage(Unpacked, Zip, R"({"GUID":"room","Link":"room.vrsim","Version":"1","Type":"vrsim"})"));
			Web.SetAnswer("GET", "/files/room.vrpackage", 200, ReaderTest::ReadBytes(Zip));
			return FString(UTF8_TO_TCHAR((Web.Origin() + "/files/room.vrpackage").c_str()));
		}

		// A client that joins late; its copy of the main document once that has arrived (null when
		// it never does).
		AVornicDocumentNode* JoinLate(int32 Index)
		{
			AVornicDocumentNode* Copy = nullptr;
			if (Session->ConnectClient(Index, TEXT("?Name=Ada")))
			{
				Session->TickUntil([&] { return (Copy = CopyOn(Index, Main)) != nullptr; });
			}
			return Copy;
		}

		// Frames until the condition holds, giving the read threads time between them.
		bool Until(const TFunction<bool()>& Condition)
		{
			return Session->TickUntil([&] {
				FGameThreadQueue::WaitForWork(0.002);
				return Condition();
			}, 4000);
		}

		ReaderTest::FTempDir Folder;
		VornicTest::FWebServiceStandIn Web;
	};
}

TEST(DocumentNode, PlayerTableAndFailedRequestsAndReads)
{
	FPlayWorld World(FPlayOptions{NM_ListenServer});
	AVornicDocumentNode* Node = AVornicDocumentNode::SpawnNewDocumentNode(World.GetWorld(), TEXT("/nowhere/model.vrpackage"), false);
	ASSERT_NE(Node, nullptr);
	EXPECT_TRUE(Node->bIsImportOperation);
	EXPECT_FALSE(Node->IsMainDocument());

	// The per-player table: absent players are pending, an empty table is finished, and every
	// change (a removal of nobody too) is announced.
	int Changes = 0;
	Node->OnPlayerDocStateChanged.AddLambda([&](int32, EVornicDocumentNodeState) { ++Changes; });
	EXPECT_EQ(Node->GetPlayerDocState(7), EVornicDocumentNodeState::ePending);
	EXPECT_TRUE(Node->IsAllPlayersFinishedReading());
	bool bAll = false;
	bool bFailed = true;
	Node->IsLoadedOnAllClients(bAll, bFailed);
	EXPECT_TRUE(bAll);
	EXPECT_FALSE(bFailed);
	Node->SetPlayerDocState(7, EVornicDocumentNodeState::eReading);
	EXPECT_FALSE(Node->IsAllPlayersFinishedReading());
	Node->SetPlayerDocState(7, EVornicDocumentNodeState::eLoaded);
	EXPECT_TRUE(Node->IsAllPlayersFinishedReading());
	Node->RemovePlayerState(7);
	Node->RemovePlayerState(8);
	EXPECT_EQ(Changes, 4);

	// A finished request without a package: invalid, and the listener still hears of it.
	int Updates = 0;
	Node->OnPackageRequestUpdate.BindLambda([&](TSharedPtr<FVRPackageCache> Cache, int32 Progress) {
		EXPECT_FALSE(Cache.IsValid());
		EXPECT_EQ(Progress, -1);
		++Updates;
	});
	Node->OnVRPackageRequestUpdate(nullptr, -1);
	EXPECT_EQ(Updates, 1);
	EXPECT_EQ(Node->GetServerDocState(), EVornicDocumentNodeState::eInvalid);

	// A read that fails without a file to fetch again is final at once.
	int Failures = 0;
	TArray<int32> Progress;
	Node->OnDocumentReadFailed.BindLambda([&](const FVornicReadOperation*) { ++Failures; });
	Node->OnReadingProgressChanged.AddLambda([&](int32 Percent) { Progress.Add(Percent); });
	FVornicReadOperation Operation;
	Operation.FilePath = TEXT("/nowhere/model.vrsim");
	Node->OnReadProgress(&Operation, true);
	EXPECT_EQ(Failures, 1);
	EXPECT_EQ(Progress, TArray<int32>({-1}));
	EXPECT_FALSE(Node->IsLoadedOnServer());

	// A node by package GUID whose folder holds no scene resource changes nothing; neither does a
	// GUID that is not GUID text (it would name a folder outside the package folder).
	for (const TCHAR* Guid : {TEXT("6F9619FF-8B86-D011-B42D-00C04FC964FF"), TEXT("../../etc")})
	{
		AVornicDocumentNode* ByGuid = AVornicDocumentNode::SpawnMainDocumentNodeFromGUID(World.GetWorld(), Guid);
		ByGuid->LoadDocumentFromGUID();
		EXPECT_EQ(ByGuid->GetServerDocState(), EVornicDocumentNodeState::ePending) << TCHAR_TO_UTF8(Guid);
	}
}

// A read that cannot be queued (no portal task queue to run it) fails at once: the node does not
// stay reading.
TEST(DocumentNode, AReadWithoutATaskQueueFailsAtOnce)
{
	FTestWorld Blank;
	AVornicDocumentNode* Node = Blank.GetWorld()->SpawnActor<AVornicDocumentNode>();
	ASSERT_NE(Node, nullptr);
	int Failures = 0;
	TArray<int32> Progress;
	Node->OnDocumentReadFailed.BindLambda([&](const FVornicReadOperation*) { ++Failures; });
	Node->OnReadingProgressChanged.AddLambda([&](int32 Percent) { Progress.Add(Percent); });
	Node->ReadDocumentFromFile(TEXT("/nowhere/model.vrsim"));
	EXPECT_EQ(Node->GetServerDocState(), EVornicDocumentNodeState::eInvalid);
	EXPECT_EQ(Failures, 1);
	EXPECT_EQ(Progress, TArray<int32>({-1}));
}

TEST(DocumentNode, ADownloadedFileThatFailsIsFetchedOnceMoreAndTheNextFailureIsFinal)
{
	FPlayWorld World(FPlayOptions{NM_ListenServer});
	const fs::path TempRoot = fs::path(TCHAR_TO_UTF8(*FVornicVRPackageManager::Get().GetTempPackagesDir())) / "read-retry";
	fs::create_directories(TempRoot);
	const fs::path File = TempRoot / "model.vrsim";
	ReaderTest::WriteBytes(File, "not a scene");
	AVornicDocumentNode* Node = AVornicDocumentNode::SpawnNewDocumentNode(World.GetWorld(), F(File), false);
	ASSERT_NE(Node, nullptr);
	int Failures = 0;
	TArray<int32> Progress;
	Node->OnDocumentReadFailed.BindLambda([&](const FVornicReadOperation*) { ++Failures; });
	Node->OnReadingProgressChanged.AddLambda([&](int32 Percent) { Progress.Add(Percent); });

	// The first failure deletes the file and acquires the package again.
	FVornicReadOperation Operation;
	Operation.FilePath = F(File);
	Node->OnReadProgress(&Operation, true);
	EXPECT_FALSE(fs::exists(File));
	EXPECT_EQ(Failures, 0);
	EXPECT_TRUE(Progress.IsEmpty());
	EXPECT_EQ(Node->GetServerDocState(), EVornicDocumentNodeState::eAcquiring);

	// The file is there again and fails again: the second failure is final and deletes nothing.
	ReaderTest::WriteBytes(File, "not a scene");
	Node->OnReadProgress(&Operation, true);
	EXPECT_EQ(Failures, 1);
	EXPECT_EQ(Progress, TArray<int32>({-1}));
	EXPECT_EQ(Node->GetServerDocState(), EVornicDocumentNodeState::eInvalid);
	EXPECT_TRUE(fs::exists(File));
	std::error_code Error;
	fs::remove_all(TempRoot, Error);

	// A file of the user's own that fails is never deleted: the failure is final at once.
	ReaderTest::FTempDir Own;
	const fs::path Kept = Own.Path / "model.vrsim";
	ReaderTest::WriteBytes(Kept, "not a scene");
	AVornicDocumentNode* Local = AVornicDocumentNode::SpawnNewDocumentNode(World.GetWorld(), F(Kept), false);
	ASSERT_NE(Local, nullptr);
	int LocalFailures = 0;
	Local->OnDocumentReadFailed.BindLambda([&](const FVornicReadOperation*) { ++LocalFailures; });
	FVornicReadOperation OwnOperation;
	OwnOperation.FilePath = F(Kept);
	Local->OnReadProgress(&OwnOperation, true);
	EXPECT_TRUE(fs::exists(Kept));
	EXPECT_EQ(LocalFailures, 1);
	EXPECT_EQ(Local->GetServerDocState(), EVornicDocumentNodeState::eInvalid);
}

// A package GUID names a folder of the package folder, and its record names the scene file in it:
// only GUID text and a plain file name are read, so neither reaches a package or scene beside it.
TEST(DocumentNode, APackageGuidIsReadOnlyWhenItIsGuidTextAndItsSceneAPlainName)
{
	FPlayWorld World(FPlayOptions{NM_ListenServer});
	const fs::path Data = fs::path(TCHAR_TO_UTF8(*FVornicPathsManager::Get()->GetDataDirectory()));
	const FString Guid = FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens);
	const FString Leading = FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens);
	const FString Escaped = TEXT("escaped-") + FGuid::NewGuid().ToString(EGuidFormats::Digits);
	// A package's record naming its scene, and that scene.
	auto Lay = [](const fs::path& Folder, const fs::path& Record, const FString& Scene) {
		fs::create_directories(Folder);
		FPackageData Package;
		Package.Resources.Add(FPackageResource{Scene, FString(), TEXT("vrsim"), TEXT("1")});
		FString Json;
		ASSERT_TRUE(FVornicVRPackageManager::SerializeVRPackageJson(TEXT("x"), Package, FVRPackageMetaData(), &Json));
		ReaderTest::WriteBytes(Record, TCHAR_TO_UTF8(*Json));
		ReaderTest::WriteBytes(Folder / (std::string(TCHAR_TO_UTF8(*Scene)) + ".vrsim"), "scene");
	};
	const fs::path Packages = Data / "Packages";
	const fs::path Inside = Packages / TCHAR_TO_UTF8(*Guid);
	Lay(Inside, Inside / (std::string(TCHAR_TO_UTF8(*Guid)) + ".json"), TEXT("room"));
	// Beside the package folder, reached by a GUID with a parent step.
	Lay(Data / TCHAR_TO_UTF8(*Escaped), Data / (std::string(TCHAR_TO_UTF8(*Escaped)) + ".json"), TEXT("room"));
	// A package of the folder whose record names a scene in the folder above.
	const fs::path LeadingFolder = Packages / TCHAR_TO_UTF8(*Leading);
	Lay(LeadingFolder, LeadingFolder / (std::string(TCHAR_TO_UTF8(*Leading)) + ".json"), TEXT("../") + Escaped);
	ASSERT_TRUE(fs::exists(Packages / (std::string(TCHAR_TO_UTF8(*Escaped)) + ".vrsim")));
	struct FCase
	{
		FString Guid;
		EVornicDocumentNodeState State;
	};
	const FCase Cases[] = {{Guid, EVornicDocumentNodeState::eReading}, {TEXT("../") + Escaped, EVornicDocumentNodeState::ePending},
		{Leading, EVornicDocumentNodeState::ePending}};
	for (const FCase& Case : Cases)
	{
		AVornicDocumentNode* Node = AVornicDocumentNode::SpawnMainDocumentNodeFromGUID(World.GetWorld(), Case.Guid);
		ASSERT_NE(Node, nullptr);
		Node->LoadDocumentFromGUID();
		EXPECT_EQ(Node->GetServerDocState(), Case.State) << TCHAR_TO_UTF8(*Case.Guid);
	}
	std::error_code Error;
	fs::remove_all(Inside, Error);
	fs::remove_all(Data / TCHAR_TO_UTF8(*Escaped), Error);
	fs::remove(Data / (std::string(TCHAR_TO_UTF8(*Escaped)) + ".json"), Error);
	fs::remove_all(LeadingFolder, Error);
	fs::remove(Packages / (std::string(TCHAR_TO_UTF8(*Escaped)) + ".vrsim"), Error);
}

TEST(DocumentNode, AReadSuccessReleasesClientsOnlyOnAServer)
{
	for (const ENetMode Mode : {NM_Standalone, NM_ListenServer})
	{
		SCOPED_TRACE(int(Mode));
		FPlayWorld World(FPlayOptions{Mode});
		AVornicDocumentNode* Node = AVornicDocumentNode::SpawnNewDocumentNode(World.GetWorld(), TEXT("/nowhere/model.vrsim"), false);
		ASSERT_NE(Node, nullptr);
		int Finished = 0;
		TArray<int32> Progress;
		Node->OnDocumentReadFinished.BindLambda([&](const FVornicReaderEventData&) { ++Finished; });
		Node->OnReadingProgressChanged.AddLambda([&](int32 Percent) { Progress.Add(Percent); });
		Node->OnReadSuccess(FVornicReaderEventData());
		EXPECT_EQ(Node->IsLoadedOnServer(), Mode == NM_ListenServer);
		EXPECT_EQ(Node->GetServerDocState(), EVornicDocumentNodeState::eLoaded);
		EXPECT_EQ(Finished, 1);
		EXPECT_EQ(Progress, TArray<int32>({100}));
	}
}

TEST(DocumentNode, APackageNamingItsDocumentOutsideItsFolderIsNotRead)
{
	// A document beside the package folder that a name leading out of the folder would reach.
	ReaderTest::FTempDir Folder;
	fs::create_directories(Folder.Path / "pkg" / "sub");
	ASSERT_TRUE(ReaderTest::EncodeDocument(Room, Folder.Path / "outside.vrsim"));
	FPlayWorld World(FPlayOptions{NM_ListenServer});
	struct FCase
	{
		const char* Name;
		bool bRead;
	};
	const FCase Cases[] = {{"room", true}, {"../outside", false}, {"sub/room", false}, {"sub\\room", false}, {"", false}};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		AVornicDocumentNode* Node = AVornicDocumentNode::SpawnNewDocumentNode(World.GetWorld(), TEXT("https://cdn.example/model.vrpackage"), false);
		int Failures = 0;
		Node->OnDocumentReadFailed.BindLambda([&](const FVornicReadOperation*) { ++Failures; });
		TSharedPtr<FVRPackageCache> Cache = MakeShared<FVRPackageCache>();
		Cache->PackageDir = F(Folder.Path / "pkg");
		Cache->SceneExtension = TEXT("vrsim");
		Cache->MetaData = MakeShared<FVRPackageMetaData>();
		Cache->MetaData->Resources.Add(TEXT("vrsim"), FVRPackageResourcesData{FString(UTF8_TO_TCHAR(Case.Name)), FString(), FString()});
		Node->OnVRPackageRequestUpdate(Cache, -1);
		EXPECT_EQ(Node->GetServerDocState(), Case.bRead ? EVornicDocumentNodeState::eReading : EVornicDocumentNodeState::eInvalid);
		EXPECT_EQ(Failures, Case.bRead ? 0 : 1);
	}
}

TEST_F(DocumentAcrossMachines, AReadDocumentReachesALateClientAndBothScenesAreEqual)
{
	const FString Scene = ServeRoomPackage();
	OpenRoom(2, Scene);
	// The host's user chose mechanical navigation while the package downloads.
	HostPlayer->SetMultiPlayerNavigationModeOption(ENavigationMode::eMechanical);
	// The host reads the document first; until then no client could start.
	ASSERT_TRUE(Until([&] { return Main->GetServerDocState() == EVornicDocumentNodeState::eLoaded; }));
	EXPECT_TRUE(Main->IsLoadedOnServer());
	// The read scene starts in the navigation the host's user chose.
	EXPECT_EQ(GameState->StartData.NavigationType, ENavigationMode::eMechanical);
	const std::map<std::string, std::string> HostScene = Dump(Host);
	ASSERT_EQ(HostScene.size(), 3u);
	// The group stands where the document puts it (a static node is placed before it is made static).
	std::string Group;
	for (const auto& [Key, Node] : HostScene)
	{
		Group = Node.rfind("Group ", 0) == 0 ? Node : Group;
	}
	ASSERT_FALSE(Group.empty());
	EXPECT_EQ(Group.find(" at 0,0,0"), std::string::npos) << Group;

	// A client joins late: the node arrives with the server's flag, the client reads its own copy
	// and reports it, and the server's table knows.
	constexpr int32 Ada = 1;
	ASSERT_TRUE(Session->ConnectClient(Ada, TEXT("?Name=Ada")));
	AVornicDocumentNode* Copy = nullptr;
	ASSERT_TRUE(Session->TickUntil([&] { return (Copy = CopyOn(Ada, Main)) != nullptr; }));
	EXPECT_EQ(Copy->GetDocumentPath(), Scene);
	ASSERT_TRUE(Until([&] { return Copy->GetServerDocState() == EVornicDocumentNodeState::eLoaded; }));
	UWorld* Client = Session->GetClientWorld(Ada);
	EXPECT_EQ(Dump(Client), HostScene);
	const AVornicViewerGameState* ClientState = Client->GetGameState<AVornicViewerGameState>();
	EXPECT_EQ(ClientState->GetSceneManager()->GetTheScene(), Copy);
	// The client's read fills the action the server replicated instead of making a second one; it keeps
	// the server's channel and number.
	auto Actions = [](UWorld* World) {
		TArray<UVornicActionURLComponent*> Found;
		for (TActorIterator<AVornicTransformNode> It(World); It; ++It)
		{
			if (It->GetNodeName() == TEXT("Group"))
			{
				It->GetComponents<UVornicActionURLComponent>(Found);
			}
		}
		return Found;
	};
	const TArray<UVornicActionURLComponent*> HostActions = Actions(Host);
	const TArray<UVornicActionURLComponent*> ClientActions = Actions(Client);
	ASSERT_EQ(HostActions.Num(), 1);
	ASSERT_EQ(ClientActions.Num(), 1);
	EXPECT_EQ(ClientActions[0]->URL, TEXT("https://example.org/manual"));
	EXPECT_EQ(ClientActions[0]->GetChannel(), HostActions[0]->GetChannel());
	EXPECT_EQ(ClientActions[0]->LoadedActionID, HostActions[0]->LoadedActionID);
	EXPECT_EQ(ClientActions[0]->ActionPackageID, HostActions[0]->ActionPackageID);
	// It is the server's own action: what the server changes on it reaches the client.
	TWeakObjectPtr<UVornicActionURLComponent> ClientAction = ClientActions[0];
	HostActions[0]->SetChannel(TriggerChannel::Channel1);
	EXPECT_TRUE(Until([&] { return ClientAction.IsValid() && ClientAction->GetChannel() == TriggerChannel::Channel1; }));
	AVornicController* AdaOnServer = ServerPlayer(Ada);
	ASSERT_NE(AdaOnServer, nullptr);
	EXPECT_TRUE(Until([&] { return Main->GetPlayerDocState(AdaOnServer->GetPlayerID()) == EVornicDocumentNodeState::eLoaded; }));
	bool bAll = false;
	bool bFailed = true;
	Main->IsLoadedOnAllClients(bAll, bFailed);
	EXPECT_TRUE(bAll);
	EXPECT_FALSE(bFailed);
}

// The actions that open a scene or import a model are found on a client as every other action: the
// client's read fills the one the server replicated, which stays on its node.
TEST_F(DocumentAcrossMachines, AClientFillsTheReplicatedSceneAndModelActionsInsteadOfReplacingThem)
{
	OpenRoom(2, ServeRoomPackage(Addresses));
	ASSERT_TRUE(Until([&] { return Main->GetServerDocState() == EVornicDocumentNodeState::eLoaded; }));
	constexpr int32 Ada = 1;
	AVornicDocumentNode* Copy = JoinLate(Ada);
	ASSERT_NE(Copy, nullptr);
	ASSERT_TRUE(Until([&] { return Copy->GetServerDocState() == EVornicDocumentNodeState::eLoaded; }));
	auto ActionOf = [](UWorld* World, const TCHAR* Name) {
		TArray<UVornicActionAddressComponent*> Found;
		for (TActorIterator<AVornicTransformNode> It(World); It; ++It)
		{
			if (It->GetNodeName() == Name)
			{
				It->GetComponents<UVornicActionAddressComponent>(Found);
			}
		}
		return Found;
	};
	UWorld* Client = Session->GetClientWorld(Ada);
	for (const TCHAR* Name : {TEXT("Door"), TEXT("Crate")})
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Name));
		const TArray<UVornicActionAddressComponent*> HostActions = ActionOf(Host, Name);
		const TArray<UVornicActionAddressComponent*> ClientActions = ActionOf(Client, Name);
		ASSERT_EQ(HostActions.Num(), 1);
		ASSERT_EQ(ClientActions.Num(), 1);
		EXPECT_EQ(ClientActions[0], CopyOn(Ada, HostActions[0]));
		EXPECT_EQ(ClientActions[0]->GetUrl(), HostActions[0]->GetUrl());
		EXPECT_EQ(ClientActions[0]->LoadedActionID, HostActions[0]->LoadedActionID);
		EXPECT_EQ(ClientActions[0]->ActionPackageID, HostActions[0]->ActionPackageID);
		const AVornicTransformNode* Node = Cast<AVornicTransformNode>(ClientActions[0]->GetOwner());
		ASSERT_NE(Node, nullptr);
		EXPECT_EQ(Node->GetInteractionComponent(HostActions[0]->GetChannel()), ClientActions[0]);
	}
}

TEST_F(DocumentAcrossMachines, AClientRefusesAnAddressNamingAFileOfItsOwnMachine)
{
	// The host reads a file of its own; the same path names that file on the client (one machine
	// holds both), but an address from the server is never read from the client's disk.
	const fs::path Scene = Folder.Path / "room.vrsim";
	ASSERT_TRUE(ReaderTest::EncodeDocument(Room, Scene));
	OpenRoom(2, F(Scene));
	ASSERT_TRUE(Until([&] { return Main->GetServerDocState() == EVornicDocumentNodeState::eLoaded; }));

	constexpr int32 Ada = 1;
	AVornicDocumentNode* Copy = JoinLate(Ada);
	ASSERT_NE(Copy, nullptr);
	ASSERT_TRUE(Until([&] { return Copy->GetServerDocState() == EVornicDocumentNodeState::eInvalid; }));
	// The server hears of the refusal, and the client did not read the document: the nodes that
	// replication brought hang nowhere, where the read would have put the box under its group.
	AVornicController* AdaOnServer = ServerPlayer(Ada);
	ASSERT_NE(AdaOnServer, nullptr);
	EXPECT_TRUE(Until([&] { return Main->GetPlayerDocState(AdaOnServer->GetPlayerID()) == EVornicDocumentNodeState::eInvalid; }));
	bool bAll = true;
	bool bFailed = false;
	Main->IsLoadedOnAllClients(bAll, bFailed);
	EXPECT_FALSE(bAll);
	EXPECT_TRUE(bFailed);
	for (const auto& [Key, Node] : Dump(Session->GetClientWorld(Ada)))
	{
		EXPECT_EQ(Node.find(" under Group "), std::string::npos) << Node;
	}
}

TEST(LateJoinerLights, ALightRebuiltFromTheServersDescriptionShinesWhereTheReadOneDoes)
{
	// One light of each kind, each on a node turned a quarter round the x axis.
	const char* const Kinds[][2] = {{"Area", "arealight { }"}, {"Spot", "spotlight { ConeAngle: 40 }"}, {"Point", "pointlight { }"}, {"Sun", "directionallight { }"}};
	std::string Document = R"(Version: 160005 Sections { name: "graph" Scenegraph {
    transforms { GUID: "50000000-0000-0000-0000-000000000001" TransformMatrix { m00: 1 m12: -1 m21: 1 m33: 1 } })";
	for (int Index = 0; Index < 4; ++Index)
	{
		const std::string Light = "b0000000-0000-0000-0000-00000000000" + std::to_string(Index + 1);
		const std::string Node = "c0000000-0000-0000-0000-00000000000" + std::to_string(Index + 1);
		Document += "\n    lights { guid: \"" + Light + "\" basiclight { LightPower: 5 " + Kinds[Index][1] + " } }";
		Document += "\n    scenenodes { GUID: \"" + Node + "\" Name: \"" + Kinds[Index][0]
			+ "\" TransformGUID: \"50000000-0000-0000-0000-000000000001\" Visibile: true nodeLight { lightGuid: \"" + Light + "\" } }";
	}
	Document += "\n} }\n";
	ReaderTest::FTempDir Folder;
	const fs::path File = Folder.Path / "lights.vrsim";
	ASSERT_TRUE(ReaderTest::EncodeDocument(Document, File));
	VornicLoadingTests::FLoadingWorld World;
	VornicLoadingTests::FReadReport Report;
	TWeakObjectPtr<AVornicReaderActor> Reader = World.Document->GetReaderActor();
	ASSERT_TRUE(Reader.IsValid());
	Reader->ReadAsync<FVornicProtoSimReader>(F(File), World.Document, false, Report.Delegates());
	World.TickUntilEnded(Report, Reader);
	ASSERT_EQ(Report.NumFinished, 1);

	int32 Seen = 0;
	for (TActorIterator<AVornicLightSourceNode> It(World.GetWorld()); It; ++It)
	{
		AVornicLightSourceNode* Node = *It;
		SCOPED_TRACE(TCHAR_TO_UTF8(*Node->GetNodeName()));
		const TSharedPtr<FVornicLight> Record = Node->GetLightRecord();
		const ULightComponent* Read = Record ? Record->GetLight(Node) : nullptr;
		ASSERT_NE(Read, nullptr);
		const FVector Shines = Read->GetComponentQuat().GetForwardVector();
		// The server describes its light; the late joiner's node rebuilds it from that description.
		Node->LightJson = FVornicLightUtils::ToJsonObject(Read);
		ASSERT_TRUE(Node->LightJson.IsValid());
		Node->SetChanged(true);
		Node->FinalizeLoad();
		const ULightComponent* Rebuilt = Record->GetLight(Node);
		ASSERT_NE(Rebuilt, nullptr);
		ASSERT_NE(Rebuilt, Read);
		EXPECT_EQ(Rebuilt->GetClass(), Read->GetClass());
		const FVector Again = Rebuilt->GetComponentQuat().GetForwardVector();
		EXPECT_TRUE(Again.Equals(Shines, 1e-4)) << TCHAR_TO_UTF8(*Again.ToString()) << " against " << TCHAR_TO_UTF8(*Shines.ToString());
		++Seen;
	}
	EXPECT_EQ(Seen, 4);
}
