// The catalog tool against catalogs served by python3 -m http.server on loopback: listings, search,
// a shared thumbnail fetched once, a 404 that ends the loading, and an entry naming a file of this
// machine that is never read; and the panel's grid, filter and in-place thumbnails.
#include "../Play/PlayTestWorld.h"

#include "Components/Button.h"
#include "Components/Image.h"
#include "Components/TextBlock.h"
#include "Components/UniformGridPanel.h"
#include "Engine/Texture2D.h"
#include "Framework/Application/SlateApplication.h"
#include "GUI/SceneUI/Tools/VornicSceneUICatalogController.h"
#include "GUI/SceneUI/Tools/VornicSceneUICatalogPanel.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/SceneUI/VornicSceneUIController.h"
#include "GUI/SceneUI/VornicSceneUIRoot.h"
#include "GUI/VornicHUD.h"
#include "HAL/PlatformProcess.h"
#include "Managers/VornicImageTransfareManager.h"
#include "Managers/VornicVRCatalogManager.h"
#include "Package/VornicCatalogItem.h"
#include "Characters/Vornic360Character.h"
#include "Characters/VornicDesktopCharacter.h"
#include "EngineUtils.h"
#include "Readers/VornicPlacementActor.h"
#include "Tests/LoopbackPort.h"
#include "Tests/ScratchFolder.h"
#include "Tests/GameThreadPump.h"

#include <arpa/inet.h>
#include <csignal>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace VornicPlayTests;

namespace
{
	// python3 -m http.server on a free loopback port, serving a folder; its request log is kept.
	class FCatalogHttpServer
	{
	public:
		explicit FCatalogHttpServer(const std::string& Folder) : LogPath(Folder + "/../requests.log")
		{
			Port = VornicTests::FreeLoopbackPort();
			Pid = fork();
			if (Pid == 0)
			{
				const std::string PortText = std::to_string(Port);
				FILE* Log = fopen(LogPath.c_str(), "w");
				if (Log)
				{
					dup2(fileno(Log), 2);
				}
				execlp("python3", "python3", "-m", "http.server", PortText.c_str(), "--bind", "127.0.0.1", "--directory", Folder.c_str(), nullptr);
				_exit(127);
			}
			// Ready once it accepts a connection.
			for (int Try = 0; Try < 200; ++Try)
			{
				const int Sock = socket(AF_INET, SOCK_STREAM, 0);
				sockaddr_in To{};
				To.sin_family = AF_INET;
				To.sin_port = htons(Port);
				To.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
				const bool bUp = connect(Sock, reinterpret_cast<sockaddr*>(&To), sizeof(To)) == 0;
				close(Sock);
				if (bUp)
				{
					bReady = true;
					break;
				}
				usleep(25000);
			}
		}
		~FCatalogHttpServer()
		{
			if (Pid > 0)
			{
				kill(Pid, SIGTERM);
				waitpid(Pid, nullptr, 0);
			}
		}
		FString Url(const char* Path) const { return FString::Printf(TEXT("http://127.0.0.1:%d/%s"), Port, UTF8_TO_TCHAR(Path)); }
		// How many requests for the path the server answered so far.
		int Requests(const std::string& Path) const
		{
			std::ifstream In(LogPath);
			std::string Line;
			int Count = 0;
			while (std::getline(In, Line))
			{
				Count += Line.find("\"GET " + Path + " ") != std::string::npos ? 1 : 0;
			}
			return Count;
		}

		std::string LogPath;
		int Port = 0;
		pid_t Pid = -1;
		bool bReady = false;
	};

	class CatalogTool : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			if (!FSlateApplication::IsInitialized())
			{
				FSlateApplication::Create();
				bOwnSlate = true;
			}
			ASSERT_TRUE(Scratch.IsValid());
			Site = Scratch.Path("site");
			std::filesystem::create_directories(Site);
			World = std::make_unique<FPlayWorld>();
			FVornicImageTransfareManager::Get()->Init();
			FVornicVRCatalogManager::Get().Init();
			AVornicHUD* Hud = World->LocalController->GetHUD<AVornicHUD>();
			ASSERT_NE(Hud, nullptr);
			Shell = NewObject<UVornicSceneUIController>(Hud);
			Shell->Hud = Hud;
			Shell->Root = CreateWidget<UVornicSceneUIRoot>(World->LocalController);
			Panel = CreateWidget<UVornicSceneUICatalogPanel>(World->LocalController, UVornicSceneUICatalogPanel::StaticClass());
			ASSERT_TRUE(Panel->EnsureLayoutBuilt());
			Shell->Root->CatalogPanel = Panel;
			Tool = NewObject<UVornicSceneUICatalogController>(Shell);
			Tool->Owner = Shell;
			Shell->CatalogController = Tool;
			Tool->BindRoot(Shell->Root);
			Root = World->GameState->GetVornicData()->GetCatalogsRootNode();
			ASSERT_NE(Root, nullptr);
		}
		void TearDown() override
		{
			World.reset();
			if (bOwnSlate)
			{
				FSlateApplication::Shutdown();
			}
		}
		void Write(const char* Name, const std::string& Text) const { std::ofstream(Site + "/" + Name, std::ios::binary) << Text; }
		void WritePng(const char* Name) const
		{
			UTexture2D* Texture = UTexture2D::CreateTransient(4, 4, PF_B8G8R8A8);
			ASSERT_TRUE(UVornicData::SaveTextureToFile(Texture, UTF8_TO_TCHAR((Site + "/" + Name).c_str())));
		}
		// Frames on the real clock until the condition holds or 30 seconds pass.
		bool Until(TFunctionRef<bool()> Done)
		{
			return VornicTests::RunFramesUntil([&] { return Done(); }, [&] {
				World->Tick(0.01f);
				FPlatformProcess::Sleep(0.01f);
			});
		}
		// A model item at the root, shown in the panel.
		UVornicCatalogItem* ShownModel(const FString& Name, const FString& Url)
		{
			UVornicCatalogItem* Item = Unloaded(Name, Url);
			Item->bIsItem = true;
			Tool->RefreshCurrent();
			return Item;
		}
		// The placement actor the last click spawned.
		AVornicPlacementActor* LastPlacement() const
		{
			AVornicPlacementActor* Placed = nullptr;
			for (TActorIterator<AVornicPlacementActor> It(World->GetWorld()); It; ++It)
			{
				Placed = *It;
			}
			return Placed;
		}
		UVornicCatalogItem* Unloaded(const FString& Name, const FString& Url)
		{
			UVornicCatalogItem* Item = NewObject<UVornicCatalogItem>(Root);
			Item->Name = Name;
			Item->Url = Url;
			Item->Parent = Root;
			Root->Children.Add(Item);
			return Item;
		}

		VornicTests::FScratchFolder Scratch{"vornic-catalog"};
		std::string Site;
		bool bOwnSlate = false;
		std::unique_ptr<FPlayWorld> World;
		UVornicSceneUIController* Shell = nullptr;
		UVornicSceneUICatalogPanel* Panel = nullptr;
		UVornicSceneUICatalogController* Tool = nullptr;
		UVornicCatalogItem* Root = nullptr;
	};
}

TEST_F(CatalogTool, ANetworkCatalogLoadsOnClickSharesItsThumbnailAndNeverReadsLocalFiles)
{
	WritePng("chair.png");
	Write("furniture.json", R"({"name": "Furniture", "type": "category", "nodes": [
		{"name": "Chair", "type": "model", "URL": "chair.glb", "image": "chair.png"},
		{"name": "Armchair", "type": "model", "URL": "armchair.glb", "image": "chair.png"},
		{"name": "Secret", "type": "model", "URL": "secret.glb", "image": "/etc/passwd"}]})");
	FCatalogHttpServer Server(Site);
	ASSERT_TRUE(Server.bReady);
	Unloaded(TEXT("Furniture"), Server.Url("furniture.json"));
	Unloaded(TEXT("Missing"), Server.Url("missing.json"));

	Tool->RefreshCurrent();
	EXPECT_EQ(Tool->CurrentCatalogNode, Root);
	EXPECT_EQ(Panel->BackButton->GetVisibility(), ESlateVisibility::Collapsed) << "the root has no back button";
	ASSERT_EQ(Panel->Items.Num(), 2);
	EXPECT_EQ(Panel->Items[0].Name, TEXT("Furniture")) << "sorted by name";
	EXPECT_TRUE(Panel->Items[0].bInFolder);

	// A 404 ends the loading and shows the listing the user came from.
	Panel->OnCatalogItemClicked.Broadcast(1);
	EXPECT_TRUE(Panel->bLoading);
	EXPECT_TRUE(Tool->bLoadingCatalog);
	ASSERT_TRUE(Until([this] { return !Tool->bLoadingCatalog; }));
	EXPECT_FALSE(Panel->bLoading);
	EXPECT_EQ(Panel->Items.Num(), 2);
	EXPECT_EQ(Server.Requests("/missing.json"), 1);

	// The catalog opens; two cards of one thumbnail fetch it once and both show it.
	Panel->OnCatalogItemClicked.Broadcast(0);
	ASSERT_TRUE(Until([this] { return !Tool->bLoadingCatalog; }));
	ASSERT_EQ(Panel->Items.Num(), 3);
	EXPECT_EQ(Panel->BackButton->LabelText, TEXT("Furniture"));
	EXPECT_EQ(Panel->BackButton->GetVisibility(), ESlateVisibility::Visible);
	ASSERT_TRUE(Until([this] { return Panel->Items[0].Thumbnail && Panel->Items[1].Thumbnail; }));
	EXPECT_EQ(Panel->Items[0].Name, TEXT("Armchair"));
	EXPECT_EQ(Panel->Items[0].Thumbnail, Panel->Items[1].Thumbnail);
	EXPECT_EQ(Server.Requests("/chair.png"), 1);
	// The entry naming /etc/passwd was asked of the catalog's host, not read from this machine.
	Until([&Server] { return Server.Requests("/etc/passwd") > 0; });
	EXPECT_EQ(Server.Requests("/etc/passwd"), 1);
	EXPECT_EQ(Panel->Items[2].Thumbnail, nullptr);
	EXPECT_EQ(UVornicSceneUICatalogController::ResolveCatalogLocation(Tool->CatalogChildren[2], TEXT("/etc/passwd")), Server.Url("etc/passwd"));
	EXPECT_TRUE(UVornicSceneUICatalogController::ResolveCatalogLocation(Tool->CatalogChildren[2], TEXT("file:///etc/passwd")).IsEmpty());

	// Search finds items at any depth; Back leaves the catalog.
	Panel->HandleSearchTextChanged(FText::FromString(TEXT(" chair ")));
	EXPECT_EQ(Tool->SearchText, TEXT("chair"));
	ASSERT_EQ(Tool->CatalogChildren.Num(), 2);
	EXPECT_EQ(Panel->BackButton->GetVisibility(), ESlateVisibility::Collapsed);
	Panel->HandleSearchTextChanged(FText::GetEmpty());
	Panel->OnCatalogBack.Broadcast();
	EXPECT_EQ(Tool->CurrentCatalogNode, Root);

	// A catalog with nothing to load ends its loading at once, as a failed one.
	Unloaded(TEXT("Nowhere"), FString());
	Tool->RefreshCurrent();
	const int32 Nowhere = Tool->CatalogChildren.IndexOfByPredicate([](const UVornicCatalogItem* Item) { return Item->Name == TEXT("Nowhere"); });
	ASSERT_NE(Nowhere, INDEX_NONE);
	Panel->OnCatalogItemClicked.Broadcast(Nowhere);
	EXPECT_FALSE(Tool->bLoadingCatalog);
	EXPECT_FALSE(Panel->bLoading);
	EXPECT_EQ(Tool->CurrentCatalogNode, Root);
}

TEST_F(CatalogTool, AModelIsPlacedAheadOfTheViewForSceneBuildingOrFurtherWithoutAMovePointer)
{
	World->LocalController->SetNavigationType(ENavigationMode::eDesktop, FVector(0, 0, 92), FQuat::Identity);
	AVornicDesktopCharacter* Desktop = Cast<AVornicDesktopCharacter>(World->LocalController->GetPawn());
	ASSERT_NE(Desktop, nullptr);
	AVornic360Character* Viewer = World->GetWorld()->SpawnActor<AVornic360Character>();
	ASSERT_NE(Viewer, nullptr);
	UVornicCatalogItem* Chair = ShownModel(TEXT("Chair"), TEXT("http://127.0.0.1:9/chair.glb"));
	ASSERT_EQ(Panel->Items.Num(), 1);
	// The desktop pawn has a move pointer: the placement becomes its scene-building target at 250.
	const struct
	{
		APawn* Pawn;
		double Ahead;
		float RequestedDistance;
	} Cases[] = {{Desktop, 250.0, 250.f}, {Viewer, 400.0, 0.f}};
	for (const auto& Case : Cases)
	{
		World->LocalController->Possess(Case.Pawn);
		Shell->Root->SetUIVisible(true, false);
		FVector Eyes;
		FRotator View;
		Cast<IVornicCharacterInterface>(Case.Pawn)->GetView(Eyes, View);
		Panel->OnCatalogItemClicked.Broadcast(0);
		AVornicPlacementActor* Placed = LastPlacement();
		ASSERT_NE(Placed, nullptr);
		EXPECT_EQ(Placed->SourcePath, Chair->Url);
		EXPECT_NEAR(FVector::Dist(Placed->GetActorLocation(), Eyes + Case.Ahead * View.Vector()), 0.0, 1e-3) << Case.Ahead << " ahead of the view";
		EXPECT_FLOAT_EQ(Placed->RequestedDistance, Case.RequestedDistance);
		EXPECT_FALSE(Shell->Root->IsUIVisible()) << "the shell hides";
		Placed->Destroy();
	}
}

namespace
{
	class CatalogPanel : public CatalogTool
	{
	};
}

TEST_F(CatalogPanel, TheGridKeepsFourColumnsFiltersByIndexAndSwapsThumbnailsInPlace)
{
	// The panel alone: no controller answers its searches.
	Tool->UnbindRoot(Shell->Root);
	auto Items = [](int32 Count) {
		TArray<FVornicSceneUICatalogItem> Out;
		for (int32 Index = 0; Index < Count; ++Index)
		{
			FVornicSceneUICatalogItem& Item = Out.AddDefaulted_GetRef();
			Item.Name = FString::Printf(TEXT("Model %d"), Index);
			Item.bInFolder = Index == 0;
		}
		return Out;
	};
	Panel->SetItems({});
	EXPECT_EQ(Panel->EmptyText->GetText().ToString(), TEXT("This catalog is empty."));
	Panel->SetItems(Items(3));
	EXPECT_EQ(Panel->Grid->GetChildrenCount(), 4) << "three cards and a spacer";
	Panel->SetItems(Items(5));
	EXPECT_EQ(Panel->Grid->GetChildrenCount(), 5) << "rows of four and one, no spacer";

	// A trimmed filter; each card keeps its item index.
	TArray<int32> Clicked;
	Panel->OnCatalogItemClicked.AddLambda([&Clicked](int32 Index) { Clicked.Add(Index); });
	TArray<FString> Searched;
	Panel->OnCatalogSearch.AddLambda([&Searched](const FString& Text) { Searched.Add(Text); });
	Panel->HandleSearchTextChanged(FText::FromString(TEXT("   ")));
	EXPECT_EQ(Panel->CardIndexes.Num(), 5) << "spaces filter nothing";
	EXPECT_EQ(Searched, TArray<FString>{TEXT("   ")}) << "but are sent as typed";
	Panel->HandleSearchTextChanged(FText::FromString(TEXT(" 4")));
	EXPECT_EQ(Panel->CardIndexes, TArray<int32>{4});
	Panel->HandleSearchTextChanged(FText::FromString(TEXT("zebra")));
	EXPECT_EQ(Panel->EmptyText->GetText().ToString(), TEXT("No results found."));
	Panel->HandleSearchTextChanged(FText::GetEmpty());

	// New thumbnails for the same cards do not rebuild the grid; a new name does, and ends loading.
	const int32 Builds = Panel->GridBuilds;
	TArray<FVornicSceneUICatalogItem> WithThumbs = Items(5);
	WithThumbs[2].Thumbnail = UTexture2D::CreateTransient(2, 2, PF_B8G8R8A8);
	Panel->SetItems(WithThumbs);
	EXPECT_EQ(Panel->GridBuilds, Builds);
	EXPECT_EQ(Panel->Items[2].Thumbnail, WithThumbs[2].Thumbnail);
	EXPECT_EQ(Panel->CardImages[2]->GetVisibility(), ESlateVisibility::HitTestInvisible);
	EXPECT_EQ(Panel->CardPlaceholders[2]->GetVisibility(), ESlateVisibility::Collapsed);
	Panel->bLoading = true;
	WithThumbs[1].Name = TEXT("Renamed");
	Panel->SetItems(WithThumbs);
	EXPECT_EQ(Panel->GridBuilds, Builds + 1);
	EXPECT_FALSE(Panel->bLoading);
}

TEST_F(CatalogTool, SearchWalksEveryDepthAndAResultFolderOpensWithItsBack)
{
	auto Add = [](UVornicCatalogItem* Parent, const TCHAR* Name, bool bItem) {
		UVornicCatalogItem* Node = NewObject<UVornicCatalogItem>(Parent);
		Node->Name = Name;
		Node->bIsItem = bItem;
		Node->bLoaded = true;
		Node->Parent = Parent;
		Parent->Children.Add(Node);
		return Node;
	};
	UVornicCatalogItem* Lamps = Add(Root, TEXT("Lamps"), false);
	Add(Lamps, TEXT("Desk lamp"), true);
	UVornicCatalogItem* Outdoor = Add(Lamps, TEXT("Outdoor"), false);
	Add(Outdoor, TEXT("garden LAMP"), true);
	UVornicCatalogItem* Tables = Add(Root, TEXT("Tables"), false);
	Add(Tables, TEXT("Lamp table"), true);
	UVornicCatalogItem* Nameless = Add(Root, TEXT(""), false);
	Add(Nameless, TEXT("Stool"), true);

	Tool->RefreshCurrent();
	ASSERT_EQ(Tool->CatalogChildren.Num(), 3);
	Tool->HandleCatalogItemClicked(Tool->CatalogChildren.Find(Nameless));
	EXPECT_EQ(Tool->CurrentCatalogNode, Nameless);
	EXPECT_EQ(Panel->BackButton->GetVisibility(), ESlateVisibility::Collapsed) << "a folder without a name has no back button";
	Panel->OnCatalogBack.Broadcast();
	EXPECT_EQ(Tool->CurrentCatalogNode, Root);

	// One letter searches every depth, folders too, sorted by name ignoring case.
	Panel->HandleSearchTextChanged(FText::FromString(TEXT("l")));
	TArray<FString> Found;
	for (const UVornicCatalogItem* Node : Tool->CatalogChildren)
	{
		Found.Add(Node->Name);
	}
	EXPECT_EQ(Found, (TArray<FString>{TEXT("Desk lamp"), TEXT("garden LAMP"), TEXT("Lamp table"), TEXT("Lamps"), TEXT("Stool"), TEXT("Tables")}));
	Panel->HandleSearchTextChanged(FText::FromString(TEXT("lamp")));
	ASSERT_EQ(Tool->CatalogChildren.Num(), 4);
	EXPECT_EQ(Panel->BackButton->GetVisibility(), ESlateVisibility::Collapsed);

	// A folder among the results opens; cleared, the search shows it, and Back goes to its parent.
	Tool->HandleCatalogItemClicked(Tool->CatalogChildren.Find(Lamps));
	Panel->HandleSearchTextChanged(FText::GetEmpty());
	EXPECT_EQ(Tool->CurrentCatalogNode, Lamps);
	ASSERT_EQ(Tool->CatalogChildren.Num(), 2);
	EXPECT_EQ(Panel->BackButton->LabelText, TEXT("Lamps"));
	Tool->HandleCatalogItemClicked(Tool->CatalogChildren.Find(Outdoor));
	EXPECT_EQ(Panel->BackButton->LabelText, TEXT("Outdoor"));
	Panel->OnCatalogBack.Broadcast();
	EXPECT_EQ(Tool->CurrentCatalogNode, Lamps);
	Panel->OnCatalogBack.Broadcast();
	EXPECT_EQ(Tool->CurrentCatalogNode, Root);
	EXPECT_EQ(Panel->BackButton->GetVisibility(), ESlateVisibility::Collapsed);
}

TEST_F(CatalogTool, BackDuringALoadShowsTheListingAgainAndTheLateCatalogStillOpens)
{
	Write("lights.json", R"({"name": "Lights", "type": "category", "nodes": [
		{"name": "Spot", "type": "model", "URL": "spot.glb"}, {"name": "Bulb", "type": "model", "URL": "bulb.glb"}]})");
	Unloaded(TEXT("Shop lights"), UTF8_TO_TCHAR((Site + "/lights.json").c_str()));
	Tool->RefreshCurrent();
	ASSERT_EQ(Panel->Items.Num(), 1);

	Panel->OnCatalogItemClicked.Broadcast(0);
	EXPECT_TRUE(Panel->bLoading);
	EXPECT_EQ(Panel->BackButton->LabelText, TEXT("Shop lights"));
	EXPECT_EQ(Tool->CurrentCatalogNode, Root) << "the current node changes only when the catalog arrives";
	Panel->OnCatalogBack.Broadcast();
	EXPECT_FALSE(Tool->bLoadingCatalog);
	EXPECT_FALSE(Panel->bLoading);
	EXPECT_EQ(Panel->Items.Num(), 1);
	EXPECT_EQ(Panel->BackButton->GetVisibility(), ESlateVisibility::Collapsed);

	ASSERT_TRUE(Until([this] { return Tool->CurrentCatalogNode && Tool->CurrentCatalogNode != Root; }));
	UVornicCatalogItem* Opened = Tool->CurrentCatalogNode;
	EXPECT_EQ(Opened->Name, TEXT("Shop lights")) << "the loaded catalog keeps the entry's name";
	EXPECT_EQ(Root->Children[0], Opened) << "and takes the entry's place";
	EXPECT_EQ(Opened->Parent.Get(), Root);
	ASSERT_EQ(Panel->Items.Num(), 2);
	EXPECT_EQ(Panel->Items[0].Name, TEXT("Bulb"));
}

TEST_F(CatalogTool, SearchAsksForAtMostTwoHundredCatalogsAndNoneTwice)
{
	for (int32 Index = 0; Index < 230; ++Index)
	{
		Unloaded(FString::Printf(TEXT("Catalog %d"), Index), UTF8_TO_TCHAR((Site + "/absent-" + std::to_string(Index) + ".json").c_str()));
	}
	Panel->HandleSearchTextChanged(FText::FromString(TEXT("c")));
	EXPECT_EQ(Tool->RequestedSearchUrls.Num(), UVornicSceneUICatalogController::MaxSearchCatalogs);
	Panel->HandleSearchTextChanged(FText::FromString(TEXT("ca")));
	EXPECT_EQ(Tool->RequestedSearchUrls.Num(), UVornicSceneUICatalogController::MaxSearchCatalogs);
	EXPECT_TRUE(Tool->RequestedSearchUrls.Contains(FString(UTF8_TO_TCHAR((Site + "/absent-0.json").c_str())).ToLower()));
	EXPECT_FALSE(Tool->RequestedSearchUrls.Contains(FString(UTF8_TO_TCHAR((Site + "/absent-200.json").c_str())).ToLower()));
	EXPECT_FALSE(Panel->bLoading) << "search loads show no loading row";
}
