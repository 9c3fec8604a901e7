/*
 * Checks how catalogs and lists of catalogs become trees of items, first from text in memory and
 * then from files in a temporary folder. Parsing is synchronous and returns its result directly,
 * while file requests finish later, through a callback or by adding children to the item passed
 * in. Tests of requests therefore mark their thread as the game thread first and then pump until a
 * condition holds. One sample catalog feeds most of the cases, and the limits on nodes, depth,
 * nested lists and file size are lowered through scoped settings.
 */
#include "Tests/GameThreadPump.h"
#include "Async/TaskGraphInterfaces.h"
#include "HAL/GameThread.h"
#include "Managers/VornicVRCatalogManager.h"
#include "Misc/OutputDeviceMemory.h"
#include "Tests/ScopedSetting.h"
#include "Package/VornicCatalogItem.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "../VornicCoreTestUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>

namespace
{
// Results are compared as UTF-8 standard strings, which lets the test framework print both sides
// when a check fails.
std::string S(const FString& Text) { return std::string(TCHAR_TO_UTF8(*Text)); }
FString ToF(const std::string& Text) { return FString(UTF8_TO_TCHAR(Text.c_str())); }

// Runs pending game-thread work until Done holds or the time is up. Sleeping instead would not do,
// because the requests deliver their results on the thread that is waiting here.
bool Pump(const std::function<bool()>& Done, double Seconds = 10.0)
{
	return VornicTests::PumpUntil(Done, Seconds);
}

// Yields four nodes: the root, Pumps, P1 and Valve. The node below Valve is not counted because
// Valve is a model. The text is also well over 100 bytes, which the file size case relies on.
const char* const CatalogJson = R"({"name":"Plant","URL":"plant","image":"plant.png","type":"category","nodes":[
	{"name":"Pumps","URL":"pumps","type":"category","nodes":[{"name":"P1","URL":"p1.vrpackage","type":"model"}]},
	{"name":"Valve","URL":"../shared/valve.vrpackage","type":"model","nodes":[{"name":"ignored"}]}]})";
} // namespace

TEST(Catalogs, ParsedTreeAndLocations)
{
	// The second argument is where the catalog came from, and its folder is the base of the
	// locations. For P1, /data/catalogs is joined with plant, pumps and p1.vrpackage. For Valve,
	// the step up in ../shared removes plant again.
	UVornicCatalogItem* Root = FVornicVRCatalogManager::ParseCatalog(UTF8_TO_TCHAR(CatalogJson), TEXT("/data/catalogs/plant.vrcatalog"));
	ASSERT_NE(Root, nullptr);
	EXPECT_TRUE(Root->bLoaded);
	EXPECT_FALSE(Root->bIsItem);
	ASSERT_EQ(Root->Children.Num(), 2);
	UVornicCatalogItem* Pumps = Root->Children[0];
	ASSERT_EQ(Pumps->Children.Num(), 1);
	UVornicCatalogItem* P1 = Pumps->Children[0];
	EXPECT_TRUE(P1->bIsItem);
	EXPECT_EQ(P1->Parent.Get(), Pumps);
	// Locations join onto the parents' and the root's base, and are normalised.
	EXPECT_EQ(S(P1->GetUrl()), "/data/catalogs/plant/pumps/p1.vrpackage");
	UVornicCatalogItem* Valve = Root->Children[1];
	EXPECT_TRUE(Valve->bIsItem);
	EXPECT_TRUE(Valve->Children.IsEmpty()); // a model item's nodes are not read
	EXPECT_EQ(S(Valve->GetUrl()), "/data/catalogs/shared/valve.vrpackage");

	struct FJoin
	{
		const TCHAR* Base;
		const TCHAR* Location;
		const char* Joined;
	};
	// The base counts as a folder even without a closing slash: from a/b, ../c/d.json leads to
	// a/c/d.json. A full address or an absolute path replaces the base, steps above the root stop
	// there, and an empty base leaves the location relative.
	const FJoin Joins[] = {{TEXT("https://cdn.example/a/b"), TEXT("../c/d.json"), "https://cdn.example/a/c/d.json"},
		{TEXT("https://cdn.example/a"), TEXT("https://other.example/x"), "https://other.example/x"},
		{TEXT("/a/b"), TEXT("/abs/x"), "/abs/x"}, {TEXT("a"), TEXT("./b//c"), "a/b/c"}, {TEXT("/a"), TEXT("../../x"), "/x"},
		{TEXT(""), TEXT("rel/x"), "rel/x"}};
	for (const FJoin& Join : Joins)
	{
		EXPECT_EQ(S(UVornicCatalogItem::JoinLocation(Join.Base, Join.Location)), Join.Joined) << S(Join.Base) << " + " << S(Join.Location);
	}

	EXPECT_EQ(FVornicVRCatalogManager::ParseCatalog(TEXT("not json"), TEXT("x")), nullptr);
	// A catalog nested deeper than the tree allows is cut there.
	std::string Deep;
	for (int Level = 0; Level < 100; ++Level)
	{
		Deep += R"({"type":"category","nodes":[)";
	}
	for (int Level = 0; Level < 100; ++Level)
	{
		Deep += "]}";
	}
	UVornicCatalogItem* Cut = FVornicVRCatalogManager::ParseCatalog(UTF8_TO_TCHAR(Deep.c_str()), TEXT("x"));
	int Depth = 0;
	// Counts the steps down the first children, so a root with a single leaf gives 1. The text
	// nests 100 levels, far beyond the limit checked below.
	for (UVornicCatalogItem* Node = Cut; Node != nullptr && !Node->Children.IsEmpty(); Node = Node->Children[0])
	{
		++Depth;
	}
	EXPECT_LE(Depth, 33);
}

// Each bound of a catalog is a setting (Engine.ini [VornicPackages] MaxCatalogNodes, MaxCatalogDepth,
// MaxCatalogListDepth; a catalog file is a listing, [HTTP] MaxListAnswerBytes): lowered, the tree is
// cut there, a nested list is not followed and a longer file is not read.
TEST(Catalogs, TreesListsAndFilesKeepWithinTheirSettings)
{
	const auto Count = [](UVornicCatalogItem* Root) {
		int32 Nodes = 0;
		// Held in a TFunction and captured by reference so that the lambda can call itself. The
		// root is included in the count.
		TFunction<void(UVornicCatalogItem*)> Walk = [&](UVornicCatalogItem* Node) {
			++Nodes;
			for (UVornicCatalogItem* Child : Node->Children)
			{
				Walk(Child);
			}
		};
		Walk(Root);
		return Nodes;
	};
	EXPECT_EQ(Count(FVornicVRCatalogManager::ParseCatalog(UTF8_TO_TCHAR(CatalogJson), TEXT("x"))), 4);
	{
		// The root uses up one of the two nodes, so one child remains. The block ends the setting
		// before the depth case, which needs both children of the root.
		VornicTests::FScopedSetting Nodes(TEXT("VornicPackages"), TEXT("MaxCatalogNodes"), TEXT("2"));
		EXPECT_EQ(Count(FVornicVRCatalogManager::ParseCatalog(UTF8_TO_TCHAR(CatalogJson), TEXT("x"))), 2);
	}
	{
		// Depth 1 keeps the root's direct children, so Pumps remains but loses P1.
		VornicTests::FScopedSetting Depth(TEXT("VornicPackages"), TEXT("MaxCatalogDepth"), TEXT("1"));
		UVornicCatalogItem* Cut = FVornicVRCatalogManager::ParseCatalog(UTF8_TO_TCHAR(CatalogJson), TEXT("x"));
		ASSERT_EQ(Cut->Children.Num(), 2);
		EXPECT_TRUE(Cut->Children[0]->Children.IsEmpty()) << "the model two levels down is cut";
	}

	SetGameThread();
	FTestFolder Folder;
	std::ofstream(Folder.Std() + "/catalog.json") << CatalogJson;
	std::ofstream(Folder.Std() + "/main.vrcataloglist") << "plant.vrcatalog\nnested.vrcataloglist\n";
	std::ofstream(Folder.Std() + "/nested.vrcataloglist") << "[\"deep/other.vrcatalog\"]";
	{
		// With 0 the requested list itself is still read, but a list named inside it is not
		// followed.
		VornicTests::FScopedSetting ListDepth(TEXT("VornicPackages"), TEXT("MaxCatalogListDepth"), TEXT("0"));
		FScopedLogCapture Log;
		UVornicCatalogItem* Root = NewObject<UVornicCatalogItem>(GetTransientPackage());
		FVornicVRCatalogManager::Get().RequestCatalogListFromFile(ToF(Folder.Std() + "/main.vrcataloglist"), Root);
		// The wait is on the log message because the refused nested list adds no child that could
		// be waited for.
		ASSERT_TRUE(Pump([&] { return Log.CountMatching(TEXT("Catalog lists nested too deeply")) == 1; }));
		ASSERT_EQ(Root->Children.Num(), 1) << "the nested list's catalog is not listed";
		EXPECT_EQ(S(Root->Children[0]->Name), "plant");
	}
	{
		VornicTests::FScopedSetting Cap(TEXT("HTTP"), TEXT("MaxListAnswerBytes"), TEXT("100"));
		// A separate flag is needed because Loaded is null both before the callback and after a
		// refused file.
		bool bCalled = false;
		UVornicCatalogItem* Loaded = nullptr;
		// Given a folder, the request reads the catalog.json inside it.
		FVornicVRCatalogManager::Get().RequestCatalogFromFile(Folder.Dir(), nullptr,
			FOnVornicCatalogLoaded::CreateLambda([&](int32, UVornicCatalogItem* Root, UVornicCatalogItem*) {
				bCalled = true;
				Loaded = Root;
			}));
		ASSERT_TRUE(Pump([&] { return bCalled; }));
		EXPECT_EQ(Loaded, nullptr) << "a catalog file longer than a listing is not read";
	}
}

TEST(Catalogs, ListsInBothFormsAndFileRequests)
{
	const TArray<FString> Lines =
		FVornicVRCatalogManager::ParseCatalogList(TEXT("# plant\nplant.vrcatalog\n\n  ../more.vrcataloglist \nhttps://cdn.example/x.vrcatalog\n"),
			TEXT("/data/lists/main.vrcataloglist"));
	ASSERT_EQ(Lines.Num(), 3);
	EXPECT_EQ(S(Lines[0]), "/data/lists/plant.vrcatalog");
	EXPECT_EQ(S(Lines[1]), "/data/more.vrcataloglist");
	EXPECT_EQ(S(Lines[2]), "https://cdn.example/x.vrcatalog");
	// The same list as a JSON array; the number 3 is not a string and is left out, so b.vrcatalog
	// moves up to index 1.
	const TArray<FString> Array = FVornicVRCatalogManager::ParseCatalogList(TEXT("[\"a.vrcatalog\", 3, \"b.vrcatalog\"]"), TEXT("/l/x.vrcataloglist"));
	ASSERT_EQ(Array.Num(), 2);
	EXPECT_EQ(S(Array[1]), "/l/b.vrcatalog");

	// Has to come before the requests, since the callback below checks that it runs on the game
	// thread.
	SetGameThread();
	FTestFolder Folder;
	std::ofstream(Folder.Std() + "/catalog.json") << CatalogJson;
	std::ofstream(Folder.Std() + "/main.vrcataloglist") << "plant.vrcatalog\nnested.vrcataloglist\n";
	std::ofstream(Folder.Std() + "/nested.vrcataloglist") << "[\"deep/other.vrcatalog\"]";

	UVornicCatalogItem* Requester = NewObject<UVornicCatalogItem>(GetTransientPackage());
	UVornicCatalogItem* Loaded = nullptr;
	UVornicCatalogItem* Asked = nullptr;
	bool bOnGameThread = false;
	FVornicVRCatalogManager::Get().RequestCatalogFromFile(Folder.Dir(), Requester,
		FOnVornicCatalogLoaded::CreateLambda([&](int32, UVornicCatalogItem* Root, UVornicCatalogItem* By) {
			Loaded = Root;
			Asked = By;
			bOnGameThread = IsInGameThread();
		}));
	ASSERT_TRUE(Pump([&] { return Loaded != nullptr; }));
	EXPECT_EQ(Asked, Requester);
	EXPECT_TRUE(bOnGameThread);
	EXPECT_EQ(Loaded->Children.Num(), 2);

	UVornicCatalogItem* Root = NewObject<UVornicCatalogItem>(GetTransientPackage());
	FVornicVRCatalogManager::Get().RequestCatalogListFromFile(ToF(Folder.Std() + "/main.vrcataloglist"), Root);
	// One child comes from the main list and one from the nested list, so a count of 2 means both
	// have been read.
	ASSERT_TRUE(Pump([&] { return Root->Children.Num() == 2; }));
	UVornicCatalogItem* First = Root->Children[0];
	EXPECT_EQ(S(First->Name), "plant");
	// A listed catalog is just a placeholder until it is requested. No plant.vrcatalog exists in
	// the folder, so the name and the picture location are derived from the entry's file name.
	EXPECT_FALSE(First->bLoaded);
	EXPECT_FALSE(First->bIsItem);
	EXPECT_EQ(S(First->ImageUrl), Folder.Std() + "/plant.png");
	EXPECT_EQ(S(First->ListUrl), Folder.Std() + "/main.vrcataloglist");
	EXPECT_EQ(S(Root->Children[1]->Url), Folder.Std() + "/deep/other.vrcatalog");

	// A missing file completes without a root, so that the one waiting for it stops waiting.
	bool bCalled = false;
	// Starts as a non-null item, so a null afterwards proves that the callback passed no root.
	UVornicCatalogItem* Missing = Requester;
	FVornicVRCatalogManager::Get().RequestCatalogFromFile(ToF(Folder.Std() + "/none.json"), nullptr,
		FOnVornicCatalogLoaded::CreateLambda([&](int32, UVornicCatalogItem* Root, UVornicCatalogItem*) {
			bCalled = true;
			Missing = Root;
		}));
	EXPECT_TRUE(Pump([&] { return bCalled; }, 2.0));
	EXPECT_EQ(Missing, nullptr);
}
