// The standalone loading flow: a scene named on the command line, a local package, a package
// downloaded from the local web-service stand-in (and downloaded once more when its read fails), the
// loading screen's progress bands, and the error keys of bad input.
#include "../Play/PanelPointerHit.h"
#include "../Play/PlayTestWorld.h"
#include "../Readers/ReaderTestKit.h"
#include "Async/TaskGraphInterfaces.h"
#include "HAL/IConsoleManager.h"
#include "HAL/PlatformMisc.h"
#include "System/VornicGameInstance.h"
#include "System/VornicRIZiziriTypes.h"
#include "Camera/CameraComponent.h"
#include "Characters/VornicCommonCharacter.h"
#include "Characters/VornicVRActor.h"
#include "Components/BoxComponent.h"
#include "Components/Button.h"
#include "Components/WidgetComponent.h"
#include "Components/WidgetInteractionComponent.h"
#include "Framework/Application/SlateApplication.h"
#include "EnhancedInputComponent.h"
#include "Engine/CollisionProfile.h"
#include "Components/CanvasPanel.h"
#include "Components/Overlay.h"
#include "GUI/Loading/VornicLoadingRoot.h"
#include "GUI/SceneUI/VornicSceneUILoadingScreen.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopLaunchLangModal.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopModeSelect.h"
#include "Managers/VornicHardwareManager.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Misc/ConfigCacheIni.h"
#include "Managers/VornicVRPackageManager.h"
#include "Readers/VornicLoadingPawn.h"
#include "Readers/VornicReaderActor.h"
#include "System/VornicLocalPackage.h"
#include "VornicZipInside.h"
#include "DEZ/VornicxAPI.h"
#include "WebServiceStandIn.h"
#include "RefusingPort.h"
#include "Tests/GameThreadPump.h"

#include <functional>

using namespace VornicPlayTests;
namespace fs = std::filesystem;

namespace
{
	FString F(const fs::path& Path) { return FString(UTF8_TO_TCHAR(Path.string().c_str())); }
	FString F(const std::string& Text) { return FString(UTF8_TO_TCHAR(Text.c_str())); }

	// One box under a group: enough for a scene that builds a mesh and a hierarchy.
	std::string RoomDocument(int Version = 160005)
	{
		return "Version: " + std::to_string(Version) + R"(
DocumentName: "Room"
Sections {
  name: "graph"
  Scenegraph {
    NavigationMode: 2
    vertices { GUID: "10000000-0000-0000-0000-000000000001" Vectors: [0, 0, 0, 1, 0, 0, 1, 1, 0] }
    normals { GUID: "20000000-0000-0000-0000-000000000001" Vectors: [0, 0, 1, 0, 0, 1, 0, 0, 1] }
    polygons { GUID: "40000000-0000-0000-0000-000000000001" Polys: [0, 1, 2] }
    scenenodes { GUID: "c0000000-0000-0000-0000-000000000001" Name: "Group" Visibile: true }
    scenenodes { GUID: "c0000000-0000-0000-0000-000000000002" Name: "Box" ParentGUID: "c0000000-0000-0000-0000-000000000001" Visibile: true
      node3DObjectPacked { VerticesTable: "10000000-0000-0000-0000-000000000001" NormalsTable: "20000000-0000-0000-0000-000000000001" PolygonsTable: "40000000-0000-0000-0000-000000000001" } }
  }
}
)";
	}

	// A package zip: its metadata first, then the scene (the document's bytes, or SceneBytes in their
	// place) under the resource link.
	void MakePackage(const fs::path& Work, const fs::path& Zip, const std::string& SceneBytes, const std::string& Resources)
	{
		const fs::path Folder = Work / ("pkg-" + Zip.filename().string());
		fs::remove_all(Folder);
		fs::create_directories(Folder);
		if (SceneBytes.empty())
		{
			ASSERT_TRUE(ReaderTest::EncodeDocument(RoomDocument(), Folder / "room.vrsim"));
		}
		else
		{
			ReaderTest::WriteBytes(Folder / "room.vrsim", SceneBytes);
		}
		ASSERT_TRUE(ReaderTest::ZipPackage(Folder, Zip, Resources));
	}
	const std::string RoomResource = R"({"GUID":"scene","Link":"room.vrsim","Version":"1","Type":"vrsim"})";

	// What one flow showed and how it ended.
	struct FFlowResult
	{
		// What the loading screen's progress screen showed: its percentages and status keys.
		TArray<int32> Progress;
		TArray<FString> Statuses;
		FString Error;
		bool bFailed = false;
		bool bRedownloaded = false;
		bool bPawnGone = false;
	};

	class LoadingFlow : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			FVornicVRPackageManager::Get().Init();
			// A scene address of an earlier test would resolve this test's paths against its host.
			FVornicVRPackageManager::Get().SetSceneUrl(FString());
		}

		// Starts the desktop loading of the room scene in the folder; its loading pawn (null when none).
		AVornicLoadingPawn* StartRoomLoading(FPlayWorld& World)
		{
			World.LocalController->Standalone_StartViewerLoading(F(Folder.Path / "room.vrsim"), ENavigationMode::eDesktop, false, false,
				EVornicLMSError::e_NONE, FString());
			return World.LocalController->GetLoadingPawn();
		}

		// Frames (with the work of other threads delivered) until the pawn is gone or has failed.
		// OnFrame runs on every frame with the pawn.
		FFlowResult Follow(FPlayWorld& World, const std::function<void(AVornicLoadingPawn&)>& OnFrame = nullptr)
		{
			FFlowResult Result;
			TWeakObjectPtr<AVornicLoadingPawn> Pawn = World.LocalController->GetLoadingPawn();
			VornicTests::RunFramesUntil([&] { return !Pawn.IsValid() || Pawn->HasFailed(); }, [&] {
				const UVornicLoadingRoot* Root = Pawn->GetLoadingController() ? Pawn->GetLoadingController()->GetRoot() : nullptr;
				if (Root)
				{
					const int32 Shown = Root->GetPercent();
					if (Result.Progress.IsEmpty() || Result.Progress.Last() != Shown)
					{
						Result.Progress.Add(Shown);
					}
					if (!Root->GetStatusKey().IsEmpty() && (Result.Statuses.IsEmpty() || Result.Statuses.Last() != Root->GetStatusKey()))
					{
						Result.Statuses.Add(Root->GetStatusKey());
					}
				}
				if (OnFrame)
				{
					OnFrame(*Pawn);
				}
				FGameThreadQueue::WaitForWork(0.002);
				World.Tick();
			});
			Result.bPawnGone = !Pawn.IsValid();
			if (Pawn.IsValid())
			{
				Result.Error = Pawn->GetFailedError();
				Result.bFailed = Pawn->HasFailed();
				Result.bRedownloaded = Pawn->HasRedownloaded();
			}
			return Result;
		}

		static void Start(FPlayWorld& World, const FString& Scene)
		{
			World.LocalController->Standalone_StartViewerLoading(Scene, ENavigationMode::eDesktop, false, true, EVornicLMSError::e_NONE, FString());
		}

		static int32 NodesNamed(FPlayWorld& World, const TCHAR* Name)
		{
			UVornicPackage* Package = World.GameState->GetVornicData()->GetPackage(UVornicData::MainPackageID);
			return Package ? Package->GetNodesByName(Name).Num() : 0;
		}

		static void ExpectNeverFalls(const TArray<int32>& Progress)
		{
			for (int32 Index = 1; Index < Progress.Num(); ++Index)
			{
				EXPECT_GE(Progress[Index], Progress[Index - 1]) << "at " << Index;
			}
		}

		ReaderTest::FTempDir Folder;
	};
}

TEST(LoadingFlowRules, ProgressBandsPrivateHostsAndErrorTexts)
{
	// A download fills 65 % of the bar (at least 2); a read after it the remaining 35 %.
	const std::pair<int32, int32> Download[] = {{1, 2}, {2, 2}, {50, 32}, {100, 65}};
	for (const auto& [Percent, Shown] : Download)
	{
		EXPECT_EQ(VornicDownloadProgressPercent(Percent), Shown) << Percent;
	}
	const std::pair<int32, int32> Read[] = {{0, 65}, {40, 79}, {77, 91}, {98, 99}, {100, 100}};
	for (const auto& [Percent, Shown] : Read)
	{
		EXPECT_EQ(VornicReadAfterDownloadPercent(Percent), Shown) << Percent;
	}

	const std::pair<const TCHAR*, bool> Hosts[] = {{TEXT("localhost"), true}, {TEXT("Desk.LOCAL"), true}, {TEXT(".local"), false},
		{TEXT("10.1.2.3"), true}, {TEXT("127.0.0.1"), true}, {TEXT("172.16.0.1"), true}, {TEXT("172.31.255.255"), true},
		{TEXT("172.32.0.1"), false}, {TEXT("192.168.1.20"), true}, {TEXT("192.169.1.1"), false}, {TEXT("8.8.8.8"), false},
		{TEXT("256.1.1.1"), false}, {TEXT("10.1.2"), false}, {TEXT("10.1.2.3.4"), false}, {TEXT("10.0.0.-1"), false},
		{TEXT("example.com"), false}, {TEXT(""), false}};
	for (const auto& [Host, bPrivate] : Hosts)
	{
		EXPECT_EQ(VornicLocalPackage::IsPrivateHost(Host), bPrivate) << TCHAR_TO_UTF8(Host);
	}

	// A key of the viewer's text table shows its text; an unknown one the generic text with the key.
	EXPECT_NE(VornicLoadingErrorText(TEXT("ReadingFailed")), TEXT("ReadingFailed"));
	const FString Generic = VornicLoadingErrorText(FString());
	EXPECT_FALSE(Generic.IsEmpty());
	EXPECT_EQ(VornicLoadingErrorText(TEXT("E_NO_SUCH_KEY")), Generic + TEXT(" (E_NO_SUCH_KEY)"));
}

TEST(LocalSharing, AddressesTokensAndDownloadFailureTexts)
{
	const std::pair<const TCHAR*, const TCHAR*> Addresses[] = {{TEXT("Desk.local"), TEXT("desk.local:8080")},
		{TEXT(" http://192.168.1.20:9000/files/a.vrpackage?x#y "), TEXT("192.168.1.20:9000")}, {TEXT("HTTP://Host-1"), TEXT("host-1:8080")},
		{TEXT("https://desk.local"), TEXT("")}, {TEXT("desk.local:0"), TEXT("")}, {TEXT("desk.local:65536"), TEXT("")},
		{TEXT("desk.local:"), TEXT("")}, {TEXT("desk.:80"), TEXT("")}, {TEXT("de_sk:80"), TEXT("")}, {TEXT(""), TEXT("")}};
	for (const auto& [Text, Address] : Addresses)
	{
		EXPECT_EQ(VornicLocalPackage::HostPortOf(Text), Address) << TCHAR_TO_UTF8(Text);
	}

	// A token reaches only the desktop that granted it; a refused access forgets it.
	const FString Url = TEXT("http://192.168.1.20:9000/files/a.vrpackage");
	VornicLocalPackage::SetSessionToken(TEXT("192.168.1.20:9000"), TEXT("tok-1"));
	EXPECT_EQ(VornicLocalPackage::RequestHeaders(Url).FindRef(TEXT("X-Session-Token")), TEXT("tok-1"));
	EXPECT_FALSE(VornicLocalPackage::RequestHeaders(TEXT("http://192.168.1.20:9001/a.vrpackage")).Contains(TEXT("X-Session-Token")));
	EXPECT_FALSE(VornicLocalPackage::RequestHeaders(TEXT("http://192.168.1.21:9000/a.vrpackage")).Contains(TEXT("X-Session-Token")));
	EXPECT_TRUE(VornicLocalPackage::RequestHeaders(Url).Contains(TEXT("X-Device-Name")));

	const FString Stopped = VornicLocalPackage::DownloadFailedMessage(Url, TEXT("packagedownloadfailed"));
	EXPECT_TRUE(Stopped.StartsWith(TEXT("Sharing stopped."))) << TCHAR_TO_UTF8(*Stopped);
	for (const TCHAR* Key : {TEXT("NetworkError"), TEXT("FileNotFoundError"), TEXT("PackageRequestFailed")})
	{
		EXPECT_EQ(VornicLocalPackage::DownloadFailedMessage(Url, Key), Stopped) << TCHAR_TO_UTF8(Key);
	}
	EXPECT_TRUE(VornicLocalPackage::HasPin(TEXT("192.168.1.20:9000")));
	EXPECT_TRUE(VornicLocalPackage::DownloadFailedMessage(Url, TEXT("ReadingFailed")).IsEmpty());
	EXPECT_TRUE(VornicLocalPackage::HasPin(TEXT("192.168.1.20:9000"))) << "only a refused access forgets the token";
	EXPECT_TRUE(VornicLocalPackage::DownloadFailedMessage(Url, TEXT("LocalAccessDenied")).StartsWith(TEXT("The computer no longer lets")));
	EXPECT_FALSE(VornicLocalPackage::HasPin(TEXT("192.168.1.20:9000")));
	EXPECT_FALSE(VornicLocalPackage::RequestHeaders(Url).Contains(TEXT("X-Session-Token")));
}

TEST_F(LoadingFlow, ASceneNamedOnTheCommandLineOpens)
{
	ASSERT_TRUE(ReaderTest::EncodeDocument(RoomDocument(), Folder.Path / "room.vrsim"));
	FPlayOptions Options;
	Options.Arguments = TEXT("-scene=\"") + F(Folder.Path / "room.vrsim") + TEXT("\" -desktop");
	FPlayWorld World(Options);
	ASSERT_NE(World.LocalController->GetLoadingPawn(), nullptr) << "the game mode hands the scene to a loading pawn";

	const FFlowResult Result = Follow(World);
	ASSERT_TRUE(Result.bPawnGone) << TCHAR_TO_UTF8(*Result.Error);
	EXPECT_EQ(NodesNamed(World, TEXT("Box")), 1);
	EXPECT_GE(World.GameState->GetNumSceneSetups(), 1);
	// A bare document is read directly; its progress is the reader's own, and it never falls.
	ExpectNeverFalls(Result.Progress);
	EXPECT_GE(Result.Progress.Last(), 77);
}

TEST_F(LoadingFlow, ALocalPackageIsOpenedAndItsSceneBuilt)
{
	MakePackage(Folder.Path, Folder.Path / "room.vrpackage", std::string(), RoomResource);
	FPlayWorld World;
	Start(World, F(Folder.Path / "room.vrpackage"));
	const FFlowResult Result = Follow(World);
	ASSERT_TRUE(Result.bPawnGone) << TCHAR_TO_UTF8(*Result.Error);
	EXPECT_EQ(NodesNamed(World, TEXT("Box")), 1);
	ExpectNeverFalls(Result.Progress);
}

TEST_F(LoadingFlow, AStorePackageWaitsForASignInUnlessALearningSignInSucceeded)
{
	const fs::path Unpacked = Folder.Path / "pkg-store";
	fs::create_directories(Unpacked);
	ASSERT_TRUE(ReaderTest::EncodeDocument(RoomDocument(), Unpacked / "room.vrsim"));
	ReaderTest::WriteBytes(Unpacked / (std::string(ReaderTest::PackageGuid) + ".json"), std::string("{\"Package\":{\"GUID\":\"") +
		ReaderTest::PackageGuid + "\",\"Title\":\"Room\",\"IsVRStore\":true},\"Resources\":[" + RoomResource + "]}");
	ASSERT_TRUE(FVornicZipInside::CreateZipFromFolder(F(Unpacked), F(Folder.Path / "store.vrpackage"), TEXT("json")));
	{
		FPlayWorld World;
		Start(World, F(Folder.Path / "store.vrpackage"));
		const FFlowResult Result = Follow(World);
		EXPECT_FALSE(Result.bPawnGone);
		EXPECT_EQ(Result.Error, TEXT("LoginRequired"));
	}
	{
		// The learning record store of a successful learning sign-in opens it without an account.
		FPlayWorld World;
		ASSERT_TRUE(FVornicxAPI::Get().InitxAPIData(TEXT("http://127.0.0.1:1/xapi"), TEXT("Basic x")));
		Start(World, F(Folder.Path / "store.vrpackage"));
		const FFlowResult Result = Follow(World);
		FVornicxAPI::Get().ShutDownxAPI();
		EXPECT_TRUE(Result.bPawnGone) << TCHAR_TO_UTF8(*Result.Error);
	}
}

TEST_F(LoadingFlow, OnlyAPackageOfBothSceneKindsAsksForTheSceneType)
{
	// Two scene kinds make the package "SM"; a lone resource typed "sm" is no such package.
	const std::pair<std::string, bool> Cases[] = {
		{RoomResource + R"(,{"GUID":"pano","Link":"room.vr360","Version":"1","Type":"vr360"})", true},
		{R"({"GUID":"scene","Link":"room.vrsim","Version":"1","Type":"sm"})", false},
	};
	for (const auto& [Resources, bAsks] : Cases)
	{
		SCOPED_TRACE(Resources);
		MakePackage(Folder.Path, Folder.Path / "kinds.vrpackage", std::string(), Resources);
		FPlayWorld World;
		World.LocalController->Standalone_StartViewerLoading(F(Folder.Path / "kinds.vrpackage"), ENavigationMode::eDesktop, true, true,
			EVornicLMSError::e_NONE, FString());
		const AVornicLoadingPawn* Pawn = World.LocalController->GetLoadingPawn();
		ASSERT_NE(Pawn, nullptr);
		const UVornicLoadingController* Dialogs = Pawn->GetLoadingController();
		EXPECT_EQ(Dialogs && Dialogs->IsModeSelectionShown(), bAsks);
	}
}

TEST_F(LoadingFlow, ADownloadedPackageOpensAndAFailedReadIsDownloadedOnceMore)
{
	std::string Good;
	std::string Broken;
	{
		const fs::path GoodZip = Folder.Path / "good.vrpackage";
		const fs::path BrokenZip = Folder.Path / "broken.vrpackage";
		MakePackage(Folder.Path, GoodZip, std::string(), RoomResource);
		MakePackage(Folder.Path, BrokenZip, std::string(4096, '\x07'), RoomResource);
		Good = ReaderTest::ReadBytes(GoodZip);
		Broken = ReaderTest::ReadBytes(BrokenZip);
	}
	struct FCase
	{
		const char* Name;
		const std::string* First;
		const std::string* Second;
		bool bOpens;
		size_t Downloads;
	};
	const FCase Cases[] = {
		{"good", &Good, &Good, true, 1},
		{"broken, then good", &Broken, &Good, true, 2},
		{"broken twice", &Broken, &Broken, false, 2},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		VornicTest::FWebServiceStandIn Web;
		Web.SetAnswer("GET", "/files/room.vrpackage", 200, *Case.First);
		// The sharing desktop granted this device a session: its downloads carry the token.
		VornicLocalPackage::SetSessionToken(VornicLocalPackage::HostPortOf(F(Web.Origin())), TEXT("session-7"));
		FPlayWorld World;
		// The stand-in runs on 127.0.0.1: a desktop on the local network, so no download check.
		Start(World, F(Web.Origin() + "/files/room.vrpackage"));
		bool bSwapped = false;
		const FFlowResult Result = Follow(World, [&](AVornicLoadingPawn& Pawn) {
			// Once the first copy is being read, the server has the second one.
			if (!bSwapped && !Pawn.GetDocumentFolder().IsEmpty())
			{
				Web.SetAnswer("GET", "/files/room.vrpackage", 200, *Case.Second);
				bSwapped = true;
			}
		});
		size_t Downloads = 0;
		for (const VornicTest::FWebServiceRequest& Request : Web.Requests())
		{
			Downloads += Request.Target == "/files/room.vrpackage";
			EXPECT_NE(Request.Target, "/content/can/download");
			EXPECT_EQ(Request.Header("X-Session-Token"), "session-7");
		}
		VornicLocalPackage::SetSessionToken(VornicLocalPackage::HostPortOf(F(Web.Origin())), FString());
		EXPECT_EQ(Downloads, Case.Downloads);
		EXPECT_EQ(Result.bPawnGone, Case.bOpens) << TCHAR_TO_UTF8(*Result.Error);
		EXPECT_EQ(NodesNamed(World, TEXT("Box")), Case.bOpens ? 1 : 0);
		if (!Case.bOpens)
		{
			EXPECT_TRUE(Result.bRedownloaded);
			EXPECT_EQ(Result.Error, TEXT("ReadingFailed"));
		}
		// The progress screen's status line shows each download, then its read (frames may pass
		// over a short step); a read that failed for good stays on the screen with its key's text.
		for (const FString& Status : Result.Statuses)
		{
			EXPECT_TRUE(Status == TEXT("DownloadingPackage") || Status == TEXT("ReadingPackage")) << TCHAR_TO_UTF8(*Status);
		}
		if (!Case.bOpens)
		{
			ASSERT_FALSE(Result.Statuses.IsEmpty());
			EXPECT_EQ(Result.Statuses.Last(), TEXT("ReadingPackage"));
			const AVornicLoadingPawn* Pawn = World.LocalController->GetLoadingPawn();
			ASSERT_TRUE(Pawn && Pawn->GetLoadingController() && Pawn->GetLoadingController()->GetErrorModal());
			EXPECT_EQ(Pawn->GetLoadingController()->GetErrorModal()->GetMessageText(), VornicLoadingErrorText(TEXT("ReadingFailed")));
			EXPECT_TRUE(Pawn->GetLoadingController()->GetRoot()->IsErrorShown());
		}
		// Download (up to 65), then the read in the last 35 %; a re-download starts the bar again.
		EXPECT_TRUE(Result.Progress.Contains(65) || Result.Progress.ContainsByPredicate([](int32 P) { return P > 65; }));
		if (Case.Downloads == 1)
		{
			ExpectNeverFalls(Result.Progress);
		}
	}
}

TEST_F(LoadingFlow, BadInputIsReportedWithItsKeyAndNothingOutsideThePackageIsReadOrDeleted)
{
	ASSERT_TRUE(ReaderTest::EncodeDocument(RoomDocument(999999), Folder.Path / "newer.vrsim"));
	ReaderTest::WriteBytes(Folder.Path / "notes.txt", "not a scene");
	ReaderTest::WriteBytes(Folder.Path / "notes.vrpackage", "not a zip archive");
	// A package whose metadata names a scene outside its folder; the file is there, and is a scene.
	MakePackage(Folder.Path, Folder.Path / "escape.vrpackage", std::string(),
		R"({"GUID":"scene","Link":"../escape/victim.vrsim","Version":"1","Type":"vrsim"},{"GUID":"img","Link":"a.png","Type":"img"})");
	{
		// The package's own scene is not a .vrsim of the folder any more.
		const fs::path Unpacked = Folder.Path / "pkg-escape.vrpackage";
		fs::rename(Unpacked / "room.vrsim", Unpacked / "room.bin");
		ASSERT_TRUE(FVornicZipInside::CreateZipFromFolder(F(Unpacked), F(Folder.Path / "escape.vrpackage"), TEXT("json")));
	}
	const fs::path TempRoot = fs::path(TCHAR_TO_UTF8(*FVornicVRPackageManager::Get().GetTempPackagesDir()));
	fs::create_directories(TempRoot / "escape");
	ASSERT_TRUE(ReaderTest::EncodeDocument(RoomDocument(), TempRoot / "escape" / "victim.vrsim"));

	struct FCase
	{
		FString Scene;
		const TCHAR* Error;
	};
	const FCase Cases[] = {
		// An absolute path that names no file, a folder included.
		{TEXT("/no/such/folder/room.vrsim"), TEXT("FileNotFoundError")},
		{F(Folder.Path), TEXT("FileNotFoundError")},
		// A local package that does not open is a refused request: the package manager's own words
		// are for links.
		{F(Folder.Path / "notes.vrpackage"), TEXT("PackageRequestFailed")},
		{F(Folder.Path / "notes.txt"), TEXT("ReadingFailed")},
		{F(Folder.Path / "newer.vrsim"), TEXT("OutdatedViewer")},
		{F(Folder.Path / "escape.vrpackage"), TEXT("SceneResourceMissing")},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(*Case.Scene));
		FPlayWorld World;
		Start(World, Case.Scene);
		const FFlowResult Result = Follow(World);
		ASSERT_TRUE(Result.bFailed);
		EXPECT_EQ(Result.Error, Case.Error);
		EXPECT_FALSE(Result.bRedownloaded) << "only a downloaded package is downloaded again";
		EXPECT_EQ(NodesNamed(World, TEXT("Box")), 0);
		// The error stays on the loading screen, as its text in the error dialog over the backdrop,
		// with Exit and Home; the progress screen is hidden.
		AVornicLoadingPawn* Pawn = World.LocalController->GetLoadingPawn();
		ASSERT_NE(Pawn, nullptr);
		ASSERT_NE(Pawn->GetLoadingController(), nullptr);
		const UVornicLoadingRoot* Root = Pawn->GetLoadingController()->GetRoot();
		ASSERT_NE(Root, nullptr);
		EXPECT_TRUE(Root->IsInViewport());
		EXPECT_TRUE(Root->IsErrorShown());
		EXPECT_TRUE(Root->IsDialogOverlayShown());
		EXPECT_FALSE(Root->ScanlineScreen->IsVisible());
		const UVornicNewPortalDesktopConfirmModal* Modal = Pawn->GetLoadingController()->GetErrorModal();
		ASSERT_NE(Modal, nullptr);
		EXPECT_TRUE(Modal->IsOpen());
		EXPECT_EQ(Modal->GetParent(), static_cast<UPanelWidget*>(Root->ExternalGUIOverlay));
		EXPECT_EQ(Modal->GetMessageText(), VornicLoadingErrorText(Case.Error)) << TCHAR_TO_UTF8(*Modal->GetMessageText());
		EXPECT_EQ(Modal->GetConfirmLabel(), TEXT("Exit"));
		EXPECT_EQ(Modal->GetCancelLabel(), TEXT("Home"));
		// A later error does not replace the first.
		Pawn->OnOperationFailed(TEXT("NetworkError"));
		EXPECT_EQ(Pawn->GetFailedError(), Case.Error);
		// A read that finishes late opens nothing over the error.
		Pawn->Standalone_OnReadFinished(FVornicReaderEventData());
		EXPECT_TRUE(IsValid(Pawn));
		EXPECT_TRUE(Root->IsErrorShown());
	}
	EXPECT_TRUE(fs::exists(TempRoot / "escape" / "victim.vrsim"));
	EXPECT_TRUE(fs::exists(Folder.Path / "notes.txt"));
	EXPECT_TRUE(fs::exists(Folder.Path / "newer.vrsim"));
}

TEST_F(LoadingFlow, LanguagesThenModeAreAskedBeforeTheFlowStarts)
{
	ASSERT_TRUE(ReaderTest::EncodeDocument(RoomDocument(), Folder.Path / "room.vrsim"));
	ReaderTest::WriteBytes(Folder.Path / "languages.lang", R"({"Languages":[{"tag":"en-US","name":"English"},{"tag":"de","name":"Deutsch"}],)"
														   R"("TranslationLanguages":[{"tag":"fr","name":"French"},7]})");
	{
		// The scene's folder offers languages and none came with the launch: they are asked first.
		FPlayWorld World;
		AVornicLoadingPawn* Pawn = StartRoomLoading(World);
		ASSERT_NE(Pawn, nullptr);
		UVornicLoadingController* Dialogs = Pawn->GetLoadingController();
		ASSERT_NE(Dialogs, nullptr);
		EXPECT_TRUE(Dialogs->IsLanguageSelectionShown());
		EXPECT_FALSE(Pawn->HasFailed());
		TMap<FString, FString> Voice;
		TMap<FString, FString> Written;
		World.GameState->GetSupportedVoiceCommandsLanguages(Voice);
		World.GameState->GetSupportedWrittenLanguages(Written);
		EXPECT_EQ(Voice.Num(), 2);
		EXPECT_EQ(Written.Num(), 1);

		// The dialog offers the names; a voice language whose model is not on the device is not
		// preselected, the first written one is.
		UVornicNewPortalDesktopLaunchLangModal* Languages = Dialogs->GetLanguageModal();
		ASSERT_NE(Languages, nullptr);
		EXPECT_TRUE(Pawn->GetLoadingController()->GetRoot()->IsDialogOverlayShown());
		EXPECT_EQ(Languages->GetLanguages().VoiceLanguages, TArray<FString>({TEXT("English"), TEXT("Deutsch")}));
		EXPECT_EQ(Languages->GetSelectedWritten(), TEXT("French"));
		EXPECT_TRUE(Languages->GetSelectedVoice().IsEmpty());
		// Start waits for a voice language the device can listen in.
		Languages->GetStartButton()->OnClicked.Broadcast();
		EXPECT_TRUE(Dialogs->IsLanguageSelectionShown());
		// The dialog's confirmation with the written language alone starts the flow.
		Dialogs->OnNewLanguagesStart(TEXT("French"), FString());
		EXPECT_FALSE(Dialogs->IsLanguageSelectionShown());
		const FFlowResult Result = Follow(World);
		ASSERT_TRUE(Result.bPawnGone) << TCHAR_TO_UTF8(*Result.Error);
		EXPECT_TRUE(World.GameState->GetSelectedVoiceCommandsLanguageTag().IsEmpty());
		EXPECT_EQ(World.GameState->GetSelectedWrittenLanguageTag(), TEXT("fr"));
		EXPECT_EQ(NodesNamed(World, TEXT("Box")), 1);
	}
	{
		// Nothing to ask about languages (chosen at launch): the mode dialog, then the flow with the
		// chosen navigation and mixed-reality answer.
		FPlayWorld World;
		World.PossessIdleLoadingPawn(ENavigationMode::eNone);
		AVornicLoadingPawn* Pawn = World.LocalController->GetLoadingPawn();
		ASSERT_NE(Pawn, nullptr);
		Pawn->SetUrl(F(Folder.Path / "room.vrsim"));
		Pawn->VoiceCommandsLanguageTag = TEXT("en-US");
		Pawn->StartModeSlection(true, true);
		UVornicLoadingController* Dialogs = Pawn->GetLoadingController();
		ASSERT_NE(Dialogs, nullptr);
		EXPECT_TRUE(Dialogs->IsModeSelectionShown());
		EXPECT_TRUE(Dialogs->IsSceneTypePageShown());
		UVornicNewPortalDesktopModeSelect* Picker = Dialogs->GetModeSelect();
		ASSERT_NE(Picker, nullptr);
		EXPECT_EQ(Picker->GetPrimaryLabel(), TEXT("3D"));
		EXPECT_EQ(Picker->GetOtherLabel(), TEXT("360"));
		World.GameState->StartData.bMRMode = true;
		// The "3D" card on a desktop: the desktop mode, without mixed reality, and the flow starts.
		Picker->GetPrimaryCard()->OnClicked.Broadcast();
		EXPECT_FALSE(Dialogs->IsModeSelectionShown());
		EXPECT_EQ(Pawn->NavigationMode, ENavigationMode::eDesktop);
		EXPECT_EQ(Pawn->SceneType, EVornicSceneType::eScene3D);
		EXPECT_FALSE(World.GameState->StartData.bMRMode);
		const FFlowResult Result = Follow(World);
		ASSERT_TRUE(Result.bPawnGone) << TCHAR_TO_UTF8(*Result.Error);
		// A desktop choice takes the document's navigation: its number 2 is the desktop with flying.
		EXPECT_EQ(World.GameState->StartData.NavigationType, ENavigationMode::eDesktop);
		EXPECT_TRUE(World.GameState->StartData.bFlyMode);
	}
	{
		// A written language still to ask while the voice language is already chosen, and no other
		// question: no dialog waits for an answer, the flow starts.
		FPlayWorld World;
		World.PossessIdleLoadingPawn(ENavigationMode::eNone);
		AVornicLoadingPawn* Pawn = World.LocalController->GetLoadingPawn();
		ASSERT_NE(Pawn, nullptr);
		Pawn->SetUrl(F(Folder.Path / "room.vrsim"));
		World.GameState->SetSupportedWrittenLanguages({{TEXT("fr"), TEXT("French")}});
		TMap<FString, FString> Voice;
		TMap<FString, FString> Written;
		World.GameState->GetLanguagesToAsk(Voice, Written);
		ASSERT_EQ(Written.Num(), 1);
		Pawn->VoiceCommandsLanguageTag = TEXT("en-US");
		Pawn->StartModeSlection(false, false);
		UVornicLoadingController* Dialogs = Pawn->GetLoadingController();
		ASSERT_NE(Dialogs, nullptr);
		EXPECT_FALSE(Dialogs->IsLanguageSelectionShown());
		EXPECT_FALSE(Dialogs->IsModeSelectionShown());
		const FFlowResult Result = Follow(World);
		EXPECT_TRUE(Result.bPawnGone) << TCHAR_TO_UTF8(*Result.Error);
	}
	{
		// A voice language's model is downloaded from the dialog: a request for a name it did not
		// offer, or another event, starts nothing; a download that fails clears its row.
		FPlayWorld World;
		AVornicLoadingPawn* Pawn = StartRoomLoading(World);
		ASSERT_NE(Pawn, nullptr);
		UVornicLoadingController* Dialogs = Pawn->GetLoadingController();
		UVornicNewPortalDesktopLaunchLangModal* Languages = Dialogs ? Dialogs->GetLanguageModal() : nullptr;
		ASSERT_NE(Languages, nullptr);
		ASSERT_NE(Languages->GetVoiceDownloadButton(TEXT("Deutsch")), nullptr) << "a voice language without its model offers the download";
		EXPECT_FALSE(Languages->ClickVoiceRow(TEXT("Deutsch"))) << "and cannot be chosen";
		Languages->SetVoiceDownloadProgress(TEXT("Deutsch"), 0.3f);
		EXPECT_EQ(Languages->GetVoiceDownloadProgress(TEXT("Deutsch")), -1.0f) << "a report for a download never started is ignored";
		Dialogs->OnNewLanguageEvent(TEXT("Launch.DownloadVoice"), TEXT("x|y|Deutsch"));
		Dialogs->OnNewLanguageEvent(TEXT("Launch.Other"), TEXT("|Deutsch"));
		for (int32 Frame = 0; Frame < 5; ++Frame)
		{
			World.Tick();
		}
		EXPECT_EQ(Languages->GetVoiceDownloadProgress(TEXT("Deutsch")), -1.0f);
		// No model store is set up here: the download the row starts fails, and the row offers it again.
		Languages->GetVoiceDownloadButton(TEXT("Deutsch"))->OnClicked.Broadcast();
		VornicTests::RunFramesUntil([&] { return Languages->GetVoiceDownloadProgress(TEXT("Deutsch")) < 0.0f; }, [&] {
			FGameThreadQueue::WaitForWork(0.002);
			World.Tick();
		});
		EXPECT_EQ(Languages->GetVoiceDownloadProgress(TEXT("Deutsch")), -1.0f);
		EXPECT_NE(Languages->GetVoiceDownloadButton(TEXT("Deutsch")), nullptr);
	}
	{
		// A voice language whose recognition cannot be switched to: the error dialog, and the
		// languages are not taken.
		FPlayWorld World;
		AVornicLoadingPawn* Pawn = StartRoomLoading(World);
		ASSERT_NE(Pawn, nullptr);
		UVornicLoadingController* Dialogs = Pawn->GetLoadingController();
		ASSERT_NE(Dialogs, nullptr);
		ASSERT_TRUE(Dialogs->IsLanguageSelectionShown());
		Dialogs->OnNewLanguagesStart(TEXT("french"), TEXT("DEUTSCH"));
		EXPECT_FALSE(Dialogs->IsLanguageSelectionShown());
		ASSERT_NE(Dialogs->GetErrorModal(), nullptr);
		EXPECT_TRUE(Dialogs->GetErrorModal()->IsOpen());
		EXPECT_EQ(Dialogs->GetErrorModal()->GetMessageText(), TEXT("The voice commands of this language cannot be loaded."));
		EXPECT_TRUE(Dialogs->GetRoot()->IsErrorShown());
		for (int32 Frame = 0; Frame < 10; ++Frame)
		{
			World.Tick();
		}
		EXPECT_TRUE(World.GameState->GetSelectedWrittenLanguageTag().IsEmpty()) << "no language event was raised";
		EXPECT_NE(World.LocalController->GetLoadingPawn(), nullptr) << "the load does not start";
	}
}

TEST_F(LoadingFlow, ALinkToAnotherHostIsCheckedWithTheWebServiceFirst)
{
	VornicTest::FWebServiceStandIn Web;
	FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), *F(Web.Origin()));
	// The package host: not on the local network (0.0.0.0), at a port where nothing listens.
	const VornicTest::FRefusingPort Closed;
	const uint16 ClosedPort = Closed.Port;
	ASSERT_NE(ClosedPort, 0);
	const std::string Link = "http://0.0.0.0:" + std::to_string(ClosedPort) + "/room.vrpackage";
	struct FCase
	{
		std::string Answer;
		bool bRefused;
	};
	// Refused: the service's key is shown. Allowed: the package is then requested (from a host that
	// does not answer, so the request fails with its own error).
	const FCase Cases[] = {{R"({"status":false,"status_code":"E_DENIED"})", true}, {R"({"status":true})", false}};
	for (const FCase& Case : Cases)
	{
		Web.ClearRequests();
		Web.SetAnswer("POST", "/content/can/download", 200, Case.Answer);
		FPlayWorld World;
		Start(World, F(Link));
		const FFlowResult Result = Follow(World);
		ASSERT_TRUE(Result.bFailed);
		bool bChecked = false;
		for (const VornicTest::FWebServiceRequest& Request : Web.Requests())
		{
			bChecked |= Request.Target == "/content/can/download" && Request.Body.find("/room.vrpackage") != std::string::npos;
		}
		EXPECT_TRUE(bChecked);
		if (Case.bRefused)
		{
			EXPECT_EQ(Result.Error, TEXT("E_DENIED"));
		}
		else
		{
			EXPECT_NE(Result.Error, TEXT("E_DENIED"));
			EXPECT_FALSE(Result.Error.IsEmpty());
		}
	}
	FPlatformMisc::SetEnvironmentVar(TEXT("VORNIC_REST_API_HOST"), TEXT(""));
}

TEST_F(LoadingFlow, OnADesktopThePawnViewsThroughItsCameraAndCleansUpItsScreen)
{
	FPlayWorld World;
	World.PossessIdleLoadingPawn(ENavigationMode::eDesktop);
	TWeakObjectPtr<AVornicLoadingPawn> Pawn = World.LocalController->GetLoadingPawn();
	ASSERT_TRUE(Pawn.IsValid());
	EXPECT_EQ(Pawn->GetMovementComponent(), nullptr);
	// Without a headset the presentation stays on the desktop and the pawn never ticks.
	Pawn->SetVREnabled(true);
	EXPECT_FALSE(Pawn->IsVREnabled());
	EXPECT_FALSE(Pawn->IsActorTickEnabled());
	FVector Location;
	FRotator Rotation;
	Pawn->GetView(Location, Rotation);
	EXPECT_EQ(Location, Pawn->PawnCamera->GetComponentLocation());
	EXPECT_EQ(Location, FVector(0.0, 0.0, 180.0));

	// The authorising screen is in the viewport until the pawn goes; its panel goes with it.
	Pawn->Standalone_RequestAuth();
	ASSERT_NE(Pawn->GetLoadingController(), nullptr);
	UVornicLoadingRoot* Root = Pawn->GetLoadingController()->GetRoot();
	ASSERT_NE(Root, nullptr);
	EXPECT_TRUE(Root->IsInViewport());
	EXPECT_EQ(Root->GetStatusKey(), TEXT("AuthenticatingLesson"));
	EXPECT_EQ(Root->GetPercent(), 1);
	Pawn->Destroy();
	World.Tick();
	EXPECT_FALSE(Pawn.IsValid());
	EXPECT_FALSE(Root->IsInViewport());
}

TEST_F(LoadingFlow, TheTriggersAreBoundToTheHandsExceptOnATouchScreen)
{
	FPlayWorld World;
	World.PossessIdleLoadingPawn(ENavigationMode::eDesktop);
	AVornicLoadingPawn* Pawn = World.LocalController->GetLoadingPawn();
	ASSERT_NE(Pawn, nullptr);
	ASSERT_NE(Pawn->IAInteract2, nullptr);
	ASSERT_NE(Pawn->IAInteract3, nullptr);
	const FString Pressed2 = FString::Printf(TEXT("%p/%d"), Pawn->IAInteract2, int32(ETriggerEvent::Started));
	const FString Released2 = FString::Printf(TEXT("%p/%d"), Pawn->IAInteract2, int32(ETriggerEvent::Completed));
	const FString Pressed3 = FString::Printf(TEXT("%p/%d"), Pawn->IAInteract3, int32(ETriggerEvent::Started));
	const FString Released3 = FString::Printf(TEXT("%p/%d"), Pawn->IAInteract3, int32(ETriggerEvent::Completed));
	struct FCase
	{
		const TCHAR* Device;
		TArray<FString> Bindings;
	};
	const FCase Cases[] = {
		{TEXT("DesktopComputer"), {Pressed2, Released2, Pressed3, Released3}},
		{TEXT("StandaloneHMD"), {Pressed2, Released2, Pressed3, Released3}},
		{TEXT("TouchScreen"), {}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(TCHAR_TO_UTF8(Case.Device));
		// The device as the game's settings name it.
		GConfig->SetString(TEXT("/Script/VornicCore.VornicHardwareManager"), TEXT("DeviceCategory"), Case.Device, GGameIni);
		*FVornicHardwareManager::Get() = FVornicHardwareManager();
		FVornicHardwareManager::Get()->Init();
		UEnhancedInputComponent* Input = NewObject<UEnhancedInputComponent>(Pawn);
		Pawn->SetupPlayerInputComponent(Input);
		TArray<FString> Bound;
		for (const FEnhancedInputActionEventBinding& Binding : Input->GetActionEventBindings())
		{
			Bound.Add(FString::Printf(TEXT("%p/%d"), Binding.GetAction(), int32(Binding.GetTriggerEvent())));
		}
		EXPECT_EQ(Bound, Case.Bindings);
	}
	GConfig->SetString(TEXT("/Script/VornicCore.VornicHardwareManager"), TEXT("DeviceCategory"), TEXT(""), GGameIni);
	*FVornicHardwareManager::Get() = FVornicHardwareManager();
}

TEST_F(LoadingFlow, TheLoadingScreenShowsReportsAndPlacesItselfByThePortalRule)
{
	IConsoleVariable* NewPortal = IConsoleManager::Get().FindConsoleVariable(TEXT("Vornic.NewPortal"));
	ASSERT_NE(NewPortal, nullptr);
	ASSERT_TRUE(ReaderTest::EncodeDocument(RoomDocument(), Folder.Path / "room.vrsim"));
	{
		FPlayWorld World;
		World.PossessIdleLoadingPawn(ENavigationMode::eNone);
		AVornicLoadingPawn* Pawn = World.LocalController->GetLoadingPawn();
		ASSERT_NE(Pawn, nullptr);
		UVornicLoadingRoot* Root = Pawn->GetOrCreateLoadingRoot();
		ASSERT_NE(Root, nullptr);
		// Reports reach the progress screen also before it was first shown.
		EXPECT_TRUE(Root->bViewportScaled) << "scaled with the portal on every device but a standalone headset";
		Root->SetProgressIndeterminate(true);
		ASSERT_NE(Root->ScanlineScreen, nullptr);
		EXPECT_TRUE(Root->ScanlineScreen->GetShownPercent().IsEmpty());
		Root->ReportProgress(150);
		EXPECT_FALSE(Root->IsProgressIndeterminate());
		EXPECT_EQ(Root->GetPercent(), 100);
		EXPECT_FALSE(Root->ScanlineScreen->GetShownPercent().IsEmpty());
		Root->ReportProgressInfo(TEXT("ReadingPackage"), FString());
		EXPECT_EQ(Root->ScanlineScreen->GetShownStatus(), VornicLoadingErrorText(TEXT("ReadingPackage")));
		EXPECT_NE(Root->ScanlineScreen->GetShownStatus(), TEXT("ReadingPackage")) << "a key shows its text";
		Root->ReportProgressInfo(TEXT("ReadingPackage"), TEXT("Node 3 of 9"));
		EXPECT_EQ(Root->ScanlineScreen->GetShownStatus(), TEXT("Node 3 of 9"));
		Root->ReportProgressItems(3, 9, TEXT("MB"));
		EXPECT_EQ(Root->ScanlineScreen->GetShownItems(), TEXT("3 / 9 MB"));
	}

	// Choosing VR on a desktop: with the new portal the loading screen stays on the screen; without
	// it the screen leaves the viewport for the headset's panel.
	for (const int32 Portal : {1, 0})
	{
		SCOPED_TRACE(Portal);
		NewPortal->Set(Portal);
		FPlayWorld World;
		// A desktop computer with a headset attached: VR is a mode it can run.
		World.LocalController->DeviceData.bHasHMD = true;
		World.PossessIdleLoadingPawn(ENavigationMode::eNone);
		TWeakObjectPtr<AVornicLoadingPawn> Pawn = World.LocalController->GetLoadingPawn();
		ASSERT_TRUE(Pawn.IsValid());
		Pawn->SetUrl(F(Folder.Path / "room.vrsim"));
		Pawn->VoiceCommandsLanguageTag = TEXT("en-US");
		Pawn->StartModeSlection(true, false);
		UVornicLoadingController* Dialogs = Pawn->GetLoadingController();
		UVornicNewPortalDesktopModeSelect* Picker = Dialogs->GetModeSelect();
		ASSERT_NE(Picker, nullptr);
		EXPECT_EQ(Picker->GetKind(), EVornicNewPortalModeSelectKind::DesktopOrVR);
		EXPECT_EQ(Picker->GetPrimaryLabel(), TEXT("Desktop"));
		EXPECT_EQ(Picker->GetOtherLabel(), TEXT("VR"));
		EXPECT_FALSE(Dialogs->GetRoot()->MainCanvas->IsVisible()) << "the dialog state hides the progress screen";
		Picker->GetOtherCard()->OnClicked.Broadcast();
		EXPECT_EQ(Pawn->NavigationMode, ENavigationMode::eVR);
		EXPECT_FALSE(Pawn->IsVREnabled()) << "no headset here";
		UVornicLoadingRoot* Root = Dialogs->GetRoot();
		ASSERT_NE(Root, nullptr);
		EXPECT_EQ(Root->IsInViewport(), Portal == 1);
		EXPECT_FALSE(Root->IsDialogOverlayShown());
		EXPECT_TRUE(Root->MainCanvas->IsVisible());
		// The flow runs either way.
		const FFlowResult Result = Follow(World);
		EXPECT_TRUE(Result.bPawnGone) << TCHAR_TO_UTF8(*Result.Error);
	}
	NewPortal->Set(1);
}

TEST_F(LoadingFlow, TheErrorDialogLeavesThroughExitOrHomeAndClosingItGoesHome)
{
	struct FCase
	{
		const char* Name;
		int32 Choice; // 0 Exit, 1 Home, 2 closed without a choice
		bool bExit;
		bool bHome;
	};
	for (const FCase& Case : {FCase{"exit", 0, true, false}, FCase{"home", 1, false, true}, FCase{"closed", 2, false, true}})
	{
		SCOPED_TRACE(Case.Name);
		FPlayWorld World;
		Start(World, TEXT("/no/such/folder/room.vrsim"));
		const FFlowResult Result = Follow(World);
		ASSERT_TRUE(Result.bFailed);
		AVornicLoadingPawn* Pawn = World.LocalController->GetLoadingPawn();
		ASSERT_NE(Pawn, nullptr);
		UVornicNewPortalDesktopConfirmModal* Modal = Pawn->GetLoadingController()->GetErrorModal();
		ASSERT_NE(Modal, nullptr);
		// A second error reuses the one dialog.
		Pawn->GetLoadingController()->ReportError(TEXT("Second"));
		EXPECT_EQ(Pawn->GetLoadingController()->GetErrorModal(), Modal);
		EXPECT_EQ(Modal->GetMessageText(), TEXT("Second"));
		TSharedPtr<FLaunchData> Before = World.GetGameInstance()->GetRunData();
		if (Case.Choice == 0)
		{
			Modal->GetConfirmButton()->OnClicked.Broadcast();
		}
		else if (Case.Choice == 1)
		{
			Modal->GetCancelButton()->OnClicked.Broadcast();
		}
		else
		{
			Modal->Close();
		}
		EXPECT_FALSE(Modal->IsOpen());
		EXPECT_EQ(IsEngineExitRequested(), Case.bExit);
		ResetEngineExitRequest();
		World.Tick();
		World.Tick();
		const TSharedPtr<FLaunchData> After = World.GetGameInstance()->GetRunData();
		EXPECT_EQ(After && After->bPortalMode && After != Before, Case.bHome);
	}
}

TEST_F(LoadingFlow, WithoutAHeadsetThePawnPointsWithItsOwnWidgetInteractionAndHandsTakeOverWhenSetUp)
{
	FPlayWorld World;
	// A desktop computer, as the game's settings name it.
	GConfig->SetString(TEXT("/Script/VornicCore.VornicHardwareManager"), TEXT("DeviceCategory"), TEXT("DesktopComputer"), GGameIni);
	*FVornicHardwareManager::Get() = FVornicHardwareManager();
	FVornicHardwareManager::Get()->Init();
	struct FDeviceReset
	{
		~FDeviceReset()
		{
			GConfig->SetString(TEXT("/Script/VornicCore.VornicHardwareManager"), TEXT("DeviceCategory"), TEXT(""), GGameIni);
			*FVornicHardwareManager::Get() = FVornicHardwareManager();
		}
	} DeviceReset;
	UGameViewportClient* Screen = World.LocalController->GetLocalPlayer()->ViewportClient;
	ASSERT_NE(Screen, nullptr);
	Screen->SetViewportSize(FVector2D(1001.0, 601.0));
	Screen->SetMousePosition(FVector2D(5.0, 5.0));
	World.PossessIdleLoadingPawn(ENavigationMode::eDesktop);
	TWeakObjectPtr<AVornicLoadingPawn> Pawn = World.LocalController->GetLoadingPawn();
	ASSERT_TRUE(Pawn.IsValid());
	// Possession: the desktop shows its cursor in the middle of the screen (whole pixels) and the
	// pawn's own pointer is active for user 0.
	EXPECT_TRUE(World.LocalController->ShouldShowMouseCursor());
	FVector2D Mouse;
	ASSERT_TRUE(Screen->GetMousePosition(Mouse));
	EXPECT_EQ(Mouse, FVector2D(500.0, 300.0));
	UWidgetInteractionComponent* Own = Pawn->WidgetInteraction;
	ASSERT_NE(Own, nullptr);
	EXPECT_TRUE(Own->IsActive());
	EXPECT_EQ(Own->VirtualUserIndex, 0);
	EXPECT_EQ(Pawn->GetActiveWidgetUserIndex(), 0);
	// No headset: no hands, the pawn's pointer answers for them, and no hit target.
	Pawn->SetVREnabled(true);
	EXPECT_EQ(Pawn->RightHandController, nullptr);
	EXPECT_EQ(Pawn->GetWidgetInteraction(AVornicLoadingPawn::RightHandId), Own);
	FHitResult Hit;
	EXPECT_FALSE(Pawn->GetHitTarget(Hit, AVornicLoadingPawn::RightHandId));

	Pawn->SetWidgetInteractionActive(false, 5);
	EXPECT_FALSE(Own->IsActive());
	EXPECT_EQ(Own->VirtualUserIndex, 0) << "deactivating keeps the virtual user";
	EXPECT_EQ(Pawn->GetActiveWidgetUserIndex(), -1);

	// A hand whose set-up completes while the pointers are off stays off; it answers for its id.
	FActorSpawnParameters Params;
	Params.Owner = Pawn.Get();
	TWeakObjectPtr<AVornicVRActor> Right = World.GetWorld()->SpawnActor<AVornicVRActor>(AVornicVRActor::StaticClass(), FVector(0.0, 0.0, 100.0), FRotator::ZeroRotator, Params);
	ASSERT_TRUE(Right.IsValid() && Right->WidgetInteraction);
	Pawn->OnControllerSetupCompleted(Right.Get(), EControllerHand::Right);
	EXPECT_EQ(Pawn->RightHandController, Right.Get());
	EXPECT_EQ(Pawn->GetWidgetInteraction(AVornicLoadingPawn::RightHandId), Right->WidgetInteraction);
	EXPECT_EQ(Pawn->GetWidgetInteraction(AVornicLoadingPawn::LeftHandId), Own);
	EXPECT_EQ(Right->WidgetInteraction->PointerIndex, 3.0f);
	EXPECT_FALSE(Right->WidgetInteraction->IsActive());
	Pawn->OnControllerSetupCompleted(Right.Get(), EControllerHand::Pad);
	EXPECT_EQ(Pawn->LeftHandController, nullptr) << "only the two hands are taken";
	// Turned on again, every pointer takes the user; a hand set up now is on at once.
	Pawn->SetWidgetInteractionActive(true, 2);
	EXPECT_TRUE(Own->IsActive() && Right->WidgetInteraction->IsActive());
	EXPECT_EQ(Right->WidgetInteraction->VirtualUserIndex, 2);
	TWeakObjectPtr<AVornicVRActor> Left = World.GetWorld()->SpawnActor<AVornicVRActor>(AVornicVRActor::StaticClass(), FVector(0.0, 0.0, 100.0), FRotator::ZeroRotator, Params);
	ASSERT_TRUE(Left.IsValid() && Left->WidgetInteraction);
	Pawn->OnControllerSetupCompleted(Left.Get(), EControllerHand::Left);
	EXPECT_TRUE(Left->WidgetInteraction->IsActive());
	EXPECT_EQ(Left->WidgetInteraction->VirtualUserIndex, 2);
	EXPECT_EQ(Left->WidgetInteraction->PointerIndex, 4.0f);

	// A hand's hit target is traced along its pointer; other ids have none.
	AActor* Wall = World.GetWorld()->SpawnActor<AActor>();
	UBoxComponent* Box = NewObject<UBoxComponent>(Wall);
	Wall->SetRootComponent(Box);
	Box->SetBoxExtent(FVector(50.0, 2000.0, 2000.0));
	Box->SetCollisionProfileName(UCollisionProfile::BlockAll_ProfileName);
	Box->RegisterComponent();
	Box->SetWorldLocation(FVector(600.0, 0.0, 100.0));
	Hit = FHitResult();
	EXPECT_TRUE(Pawn->GetHitTargetByChannel(Hit, ECC_Visibility, AVornicLoadingPawn::RightHandId));
	EXPECT_EQ(Hit.GetActor(), Wall);
	EXPECT_FALSE(Pawn->GetHitTargetByChannel(Hit, ECC_Visibility, 2));

	// Triggers do nothing outside VR presentation; the current interaction mode is not set again.
	Pawn->BeginVRInteraction(AVornicLoadingPawn::RightHandId);
	EXPECT_FALSE(Right->bIsInteracting);
	UVornicInteractionMode* Mode = Pawn->GetInteractionMode();
	Pawn->SetInteractionMode(Pawn->GetInteractionModeType());
	EXPECT_EQ(Pawn->GetInteractionMode(), Mode);

	// The hands end with the pawn.
	Pawn->Destroy();
	World.Tick();
	World.Tick();
	EXPECT_FALSE(Pawn.IsValid());
	EXPECT_FALSE(Right.IsValid());
	EXPECT_FALSE(Left.IsValid());
}

TEST_F(LoadingFlow, TheHeadsetPanelTurnsToTheViewOnlyWhenItLeavesTheCone)
{
	FPlayWorld World;
	// The viewer's controller runs on a standalone headset: the panel is what shows the screen.
	World.LocalController->DeviceData.DeviceCategory = EDeviceCategory::eStandaloneHMD;
	TWeakObjectPtr<AVornicLoadingGUIActor> Panel = World.GetWorld()->SpawnActor<AVornicLoadingGUIActor>();
	ASSERT_TRUE(Panel.IsValid());
	EXPECT_TRUE(World.GameState->GetSceneManager()->HasActiveGUIActor()) << "registered and active while it plays";
	EXPECT_FALSE(Panel->IsLoadingGUIShown());
	const auto Off = [&](double Yaw) { return FMath::Abs(FMath::UnwindDegrees(Panel->GUITransformParent->GetComponentRotation().Yaw - Yaw)); };
	const auto View = [](double Yaw) { return FRotator(-30.0, Yaw, 0.0).Quaternion(); };

	// Shown while the user looks 120 degrees away: it faces the view at once (yaw only).
	Panel->ShowLoadingGUI(true);
	EXPECT_TRUE(Panel->IsLoadingGUIShown());
	Panel->UpdateWithView(View(120.0), 0.02f);
	EXPECT_LT(Off(120.0), 0.01);
	EXPECT_NEAR(Panel->GUITransformParent->GetComponentRotation().Pitch, 0.0, 0.01);
	// Looking around within 78.5 degrees leaves it where it is.
	Panel->UpdateWithView(View(190.0), 0.1f);
	EXPECT_LT(Off(120.0), 0.01);
	// Beyond the cone it eases towards the view (half way at 0.1 s) and keeps going there.
	Panel->UpdateWithView(View(230.0), 0.1f);
	EXPECT_LT(Off(175.0), 1.0);
	for (int32 Frame = 0; Frame < 30; ++Frame)
	{
		Panel->UpdateWithView(View(230.0), 0.1f);
	}
	EXPECT_LT(Off(230.0), 0.1);
	// The cone is 78.5 degrees wide on each side: 78 stays, 79 turns.
	Panel->UpdateWithView(View(308.0), 0.1f);
	EXPECT_LT(Off(230.0), 0.01);
	Panel->UpdateWithView(View(309.0), 0.1f);
	EXPECT_GT(Off(230.0), 10.0);
	// Hidden, it follows the view.
	Panel->ShowLoadingGUI(false);
	EXPECT_FALSE(Panel->IsLoadingGUIShown());
	Panel->UpdateWithView(View(10.0), 1.0f);
	EXPECT_LT(Off(10.0), 0.01);
	// A rotation that is no rotation is ignored.
	Panel->UpdateWithView(FQuat(0.0, 0.0, 0.0, 0.0), 1.0f);
	EXPECT_LT(Off(10.0), 0.01);

	Panel->Destroy();
	World.Tick();
	EXPECT_FALSE(World.GameState->GetSceneManager()->HasActiveGUIActor());
}

TEST_F(LoadingFlow, TheHeadsetPanelTakesHitsOnOtherPagesAndKeepsAPointersRecordWhenItLeaves)
{
	const bool bOwnSlate = !FSlateApplication::IsInitialized();
	if (bOwnSlate)
	{
		FSlateApplication::Create();
	}
	{
		FPlayWorld World;
		World.LocalController->DeviceData.DeviceCategory = EDeviceCategory::eStandaloneHMD;
		AVornicCommonCharacter* User = World.GetWorld()->SpawnActor<AVornicCommonCharacter>();
		ASSERT_NE(User, nullptr);
		World.LocalController->Possess(User);
		User->SetWidgetInteractionActive(true, 0);
		FActorSpawnParameters Params;
		Params.Owner = World.LocalController;
		AVornicLoadingGUIActor* Panel = World.GetWorld()->SpawnActor<AVornicLoadingGUIActor>(Params);
		ASSERT_NE(Panel, nullptr);
		UVornicLoadingRoot* Root = CreateWidget<UVornicLoadingRoot>(World.LocalController);
		UVornicNewPortalTextButton* Button = CreateWidget<UVornicNewPortalTextButton>(World.LocalController);
		ASSERT_TRUE(Root && Button);
		Button->SetLabel(TEXT("Continue"));
		int32 Clicks = 0;
		Button->OnClicked.AddLambda([&Clicks]() { ++Clicks; });
		Root->AddDialog(Button);
		Root->EnterDialogMode();
		Panel->SetMainMenu(Root);
		Panel->ShowLoadingGUI(true);
		World.TickFor(0.1f);

		// A point of the panel over the button, pointed at from in front of the page.
		UWidgetComponent* Page = Panel->MainWidget;
		const TOptional<FHitResult> OnButton = PanelPointerHitOn(Page, Button, Page->GetComponentLocation() + 100.0 * Page->GetForwardVector());
		ASSERT_TRUE(OnButton.IsSet());
		auto Click = [&]() {
			Panel->OnPress(0);
			World.TickFor(0.05f);
			Panel->OnRelease(0);
			World.TickFor(0.05f);
		};

		// A hit on another page is claimed, but records nothing to press.
		AActor* Other = World.GetWorld()->SpawnActor<AActor>();
		UWidgetComponent* OtherPage = NewObject<UWidgetComponent>(Other);
		Other->SetRootComponent(OtherPage);
		OtherPage->RegisterComponent();
		FHitResult OnOther = *OnButton;
		OnOther.Component = OtherPage;
		EXPECT_TRUE(Panel->OnGUIHit(OnOther, 0));
		Click();
		EXPECT_EQ(Clicks, 0);
		// A hit that is not on a page at all is not.
		FHitResult OnNothing = *OnButton;
		OnNothing.Component = nullptr;
		EXPECT_FALSE(Panel->OnGUIHit(OnNothing, 0));

		// The pointer on the button, then leaving the panel: its record stays, so a press still clicks
		// where it last was.
		ASSERT_TRUE(Panel->OnGUIHit(*OnButton, 0));
		World.TickFor(0.05f);
		Panel->EndGUIHit(0);
		Click();
		EXPECT_EQ(Clicks, 1);

		// Without the owner's character nothing is taken.
		AVornicLoadingGUIActor* Unowned = World.GetWorld()->SpawnActor<AVornicLoadingGUIActor>();
		ASSERT_NE(Unowned, nullptr);
		FHitResult OnUnowned = *OnButton;
		OnUnowned.Component = Unowned->MainWidget;
		EXPECT_FALSE(Unowned->OnGUIHit(OnUnowned, 0));
	}
	if (bOwnSlate)
	{
		FSlateApplication::Shutdown();
	}
}
