#include "Tests/GameThreadPump.h"
#include "Async/TaskGraphInterfaces.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicImageTransfareManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/Guid.h"
#include "Package/VRPackageTypes.h"
#include "VornicZipInside.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
FString F(const std::string& S) { return FString(UTF8_TO_TCHAR(S.c_str())); }
std::string S(const FString& Text) { return std::string(TCHAR_TO_UTF8(*Text)); }

const char* const PackageGuid = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

// Each test process gets a temporary folder of its own, so that test processes running side by side
// do not share the package manager's temporary root. Set before anything asks for the folder.
char ProcessTempDir[] = "/tmp/vornic-pkgproc-XXXXXX";
const bool bProcessTempDirSet = []() {
	if (!mkdtemp(ProcessTempDir))
	{
		return false;
	}
	setenv("TMPDIR", ProcessTempDir, 1);
	// The buffer outlives every static object, so the removal at exit still knows the folder.
	std::atexit([]() {
		std::error_code Ignored;
		fs::remove_all(ProcessTempDir, Ignored);
	});
	return true;
}();

void WriteFile(const fs::path& Path, const std::string& Data)
{
	fs::create_directories(Path.parent_path());
	std::ofstream(Path, std::ios::binary) << Data;
}

std::string ReadFile(const fs::path& Path)
{
	std::ifstream In(Path, std::ios::binary);
	std::stringstream Buffer;
	Buffer << In.rdbuf();
	return Buffer.str();
}

using VornicTests::PumpUntil;

std::string PackageJson(const std::string& Guid)
{
	return "{\"Package\":{\"GUID\":\"" + Guid +
		   "\",\"Title\":\"Pump room\",\"ImageID\":\"img-1\",\"Publisher\":\"ACME\",\"Description\":\"d\","
		   "\"Version\":\"3\",\"_Date\":\"2024-05-01\",\"IsVRStore\":true,\"Tags\":[\"a\",\"b\"],\"ResourcesID\":[\"r1\"]},"
		   "\"Resources\":[{\"GUID\":\"scene\",\"Link\":\"scene.vrzim\",\"Version\":\"1\",\"Type\":\"vrzim\"}],"
		   "\"MetaData\":{\"BoundingBox\":{\"Min\":[-1,-2,-3],\"Max\":{\"X\":4,\"Y\":5,\"Z\":6}}}}";
}

// A package zip with its metadata first, a scene and a texture.
void MakePackage(const fs::path& Work, const fs::path& Zip, const std::string& Guid = PackageGuid)
{
	const fs::path Folder = Work / ("pkg-" + Zip.filename().string());
	WriteFile(Folder / (Guid + ".json"), PackageJson(Guid));
	WriteFile(Folder / "languages.lang", "{\"Languages\":[{\"tag\":\"en-US\",\"name\":\"English\"},5],"
										 "\"TranslationLanguages\":[{\"tag\":\"fr\",\"name\":\"French\"}]}");
	WriteFile(Folder / "scene.vrzim", std::string(200000, 'z'));
	WriteFile(Folder / "textures" / "wood.png", "png");
	ASSERT_TRUE(FVornicZipInside::CreateZipFromFolder(F(Folder.string()), F(Zip.string()), TEXT("json")));
}

// A child process with a pipe on its stdout and one on its stdin.
struct FChild
{
	pid_t Pid = -1;
	int Out = -1;
	int In = -1;

	bool Start(const std::vector<std::string>& Args, const std::vector<std::string>& Env = {})
	{
		int OutPipe[2];
		int InPipe[2];
		if (pipe(OutPipe) != 0 || pipe(InPipe) != 0)
		{
			return false;
		}
		Pid = fork();
		if (Pid == 0)
		{
			dup2(OutPipe[1], 1);
			dup2(InPipe[0], 0);
			close(OutPipe[0]);
			close(InPipe[1]);
			for (const std::string& Entry : Env)
			{
				putenv(const_cast<char*>(Entry.c_str()));
			}
			std::vector<char*> Argv;
			for (const std::string& Arg : Args)
			{
				Argv.push_back(const_cast<char*>(Arg.c_str()));
			}
			Argv.push_back(nullptr);
			execvp(Argv[0], Argv.data());
			_exit(127);
		}
		close(OutPipe[1]);
		close(InPipe[0]);
		Out = OutPipe[0];
		In = InPipe[1];
		return Pid > 0;
	}
	std::string ReadLine()
	{
		std::string Line;
		char C = 0;
		while (read(Out, &C, 1) == 1 && C != '\n')
		{
			Line.push_back(C);
		}
		return Line;
	}
	void Stop(bool bKill)
	{
		if (Pid <= 0)
		{
			return;
		}
		if (In >= 0)
		{
			close(In);
			In = -1;
		}
		if (bKill)
		{
			kill(Pid, SIGTERM);
		}
		waitpid(Pid, nullptr, 0);
		close(Out);
		Pid = -1;
	}
	~FChild() { Stop(true); }
};

struct FUpdates
{
	std::vector<int32> Progress;
	TSharedPtr<FVRPackageCache> Final;
	bool bDone = false;

	FOnVRPackageRequestUpdate Delegate()
	{
		return FOnVRPackageRequestUpdate::CreateLambda([this](TSharedPtr<FVRPackageCache> Cache, int32 Value) {
			Progress.push_back(Value);
			if (Value == -1)
			{
				Final = Cache;
				bDone = true;
			}
		});
	}
};

class PackageManagerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		char Template[] = "/tmp/vornic-pkg-XXXXXX";
		ASSERT_NE(mkdtemp(Template), nullptr);
		Work = Template;
		Manager().Init();
		Root = S(Manager().GetTempPackagesDir());
		ASSERT_FALSE(Root.empty());
	}
	void TearDown() override
	{
		Server.Stop(true);
		Manager().Shutdown();
		FGameThreadQueue::Drain();
		std::error_code Ignored;
		fs::remove_all(Work, Ignored);
	}
	static FVornicVRPackageManager& Manager() { return FVornicVRPackageManager::Get(); }

	std::string StartServer()
	{
		const std::string Script = std::string(VORNIC_TEST_DIR) + "/Package/package_server.py";
		EXPECT_TRUE(Server.Start({"python3", Script, (Work / "served").string()}));
		const std::string Port = Server.ReadLine();
		return "http://127.0.0.1:" + Port;
	}

	fs::path Work;
	fs::path Root;
	FChild Server;
};

TEST(PackageMetaDataTest, ReadsThePackageJsonAndLanguages)
{
	FVRPackageMetaData Meta;
	FVRPackageJsonData Json;
	ASSERT_TRUE(DeserializeVRPackageMetaData(Meta, &Json, F(PackageJson(PackageGuid)),
		TEXT("{\"Languages\":[{\"tag\":\"en-US\",\"name\":\"English\"},3],\"TranslationLanguages\":[{\"tag\":\"fr\",\"name\":\"French\"}]}")));
	EXPECT_EQ(Meta.Guid, F(PackageGuid));
	EXPECT_EQ(Meta.ModelType, 2);
	EXPECT_EQ(Meta.Title, FString(TEXT("Pump room")));
	EXPECT_EQ(Meta.ImageID, FString(TEXT("img-1")));
	EXPECT_EQ(Meta.Date, FString(TEXT("2024-05-01")));
	EXPECT_EQ(Meta.Tags.Num(), 2);
	ASSERT_NE(Meta.Resources.Find(TEXT("vrsim")), nullptr);
	EXPECT_EQ(Meta.Resources.Find(TEXT("vrsim"))->Id, FString(TEXT("scene")));
	EXPECT_EQ(Meta.GetMetaType(), FString(TEXT("vrsim")));
	EXPECT_TRUE(Json.IsVRStore);
	EXPECT_EQ(Json.Version, FString(TEXT("3")));
	EXPECT_EQ(Json.Languages.Num(), 1);
	EXPECT_EQ(*Json.TranslationLanguages.Find(TEXT("fr")), FString(TEXT("French")));
	ASSERT_TRUE(Json.BoundingBox.IsValid);
	EXPECT_EQ(Json.BoundingBox.Min, FVector(-1, -2, -3));
	EXPECT_EQ(Json.BoundingBox.Max, FVector(4, 5, 6));

	// The member form fills the record's own copies of the JSON values.
	FVRPackageMetaData Own;
	ASSERT_TRUE(Own.Deserialize(F(PackageJson(PackageGuid)), TEXT("{\"Languages\":[{\"tag\":\"de\",\"name\":\"German\"}]}")));
	EXPECT_EQ(Own.Guid, F(PackageGuid));
	EXPECT_TRUE(Own.IsVRStore);
	EXPECT_EQ(Own.Version, FString(TEXT("3")));
	EXPECT_EQ(*Own.Languages.Find(TEXT("de")), FString(TEXT("German")));
	EXPECT_EQ(Own.BoundingBox.Max, FVector(4, 5, 6));
	EXPECT_FALSE(FVRPackageMetaData().BoundingBox.IsValid);

	// "ID" stands in for a missing "GUID"; a catalog is kind 1; no box, no languages.
	FVRPackageMetaData Catalog;
	FVRPackageJsonData CatalogJson;
	ASSERT_TRUE(DeserializeVRPackageMetaData(Catalog, &CatalogJson, TEXT("{\"Catalog\":{\"ID\":\"c1\"}}"), TEXT("not json")));
	EXPECT_EQ(Catalog.Guid, FString(TEXT("c1")));
	EXPECT_EQ(Catalog.ModelType, 1);
	EXPECT_FALSE(CatalogJson.BoundingBox.IsValid);
	EXPECT_EQ(Catalog.GetMetaType(), FString());

	for (const TCHAR* Bad : {TEXT(""), TEXT("{"), TEXT("[1,2]"), TEXT("{\"Other\":{}}"), TEXT("{\"Package\":3}")})
	{
		FVRPackageMetaData Out;
		EXPECT_FALSE(DeserializeVRPackageMetaData(Out, nullptr, Bad, FString())) << S(Bad);
	}
}

TEST(PackageMetaDataTest, SerializedPackageJsonReadsBack)
{
	FPackageData Package;
	Package.Title = TEXT("T");
	Package.Publisher = TEXT("P");
	Package.Tags = {TEXT("x")};
	Package.IsVRStore = true;
	Package.Resources.Add({TEXT("scene"), TEXT("scene.vrsim"), TEXT("vrsim"), TEXT("2")});
	FString Text;
	ASSERT_TRUE(FVornicVRPackageManager::SerializeVRPackageJson(F(PackageGuid), Package, FVRPackageMetaData(), &Text,
		FBox(FVector(0, 0, 0), FVector(1, 2, 3))));
	EXPECT_NE(Text.Find(TEXT("\n")), INDEX_NONE);
	FVRPackageMetaData Meta;
	FVRPackageJsonData Json;
	ASSERT_TRUE(DeserializeVRPackageMetaData(Meta, &Json, Text, FString()));
	EXPECT_EQ(Meta.Guid, F(PackageGuid));
	EXPECT_EQ(Meta.Resources.Find(TEXT("vrsim"))->Link, FString(TEXT("scene.vrsim")));
	EXPECT_TRUE(Json.IsVRStore);
	EXPECT_EQ(Json.BoundingBox.Max, FVector(1, 2, 3));
}

TEST(PackageMetaDataTest, PackageExtensions)
{
	for (const TCHAR* Yes : {TEXT("a.vrpackage"), TEXT("/x/B.VRZIM"), TEXT("c.360zim"), TEXT("d.json")})
	{
		EXPECT_TRUE(FVornicVRPackageManager::IsVRPackage(Yes)) << S(Yes);
	}
	for (const TCHAR* No : {TEXT("a.evrpackage"), TEXT("vrpackage"), TEXT("a.zip"), TEXT("a.vrpackage.tmp"), TEXT("")})
	{
		EXPECT_FALSE(FVornicVRPackageManager::IsVRPackage(No)) << S(No);
	}
	EXPECT_TRUE(FVornicVRPackageManager::IsEnterpriseVRPackage(TEXT("x/P.EVRPackage")));
	EXPECT_FALSE(FVornicVRPackageManager::IsEnterpriseVRPackage(TEXT("x/p.vrpackage")));
	EXPECT_EQ(GetVRPackageMetaDataType(FVRPackageMetaData()), 0);
	EXPECT_EQ(GetVRPackageMetaDataType(FEnterpriseVRPackageMetaData()), 1);
	const TSharedPtr<FVRPackageMetaData> Enterprise = MakeShared<FEnterpriseVRPackageMetaData>();
	EXPECT_EQ(Enterprise->GetType(), 1);
}

TEST_F(PackageManagerTest, OpensALocalPackageIntoItsClaimedFolder)
{
	const fs::path Zip = Work / "local.vrpackage";
	MakePackage(Work, Zip);
	TSharedPtr<FVRPackageMetaData> Meta;
	ASSERT_TRUE(FVornicVRPackageManager::ExtractMetaDataFromPackage(F(Zip.string()), Meta));
	EXPECT_EQ(Meta->Title, FString(TEXT("Pump room")));

	FUpdates Updates;
	Manager().RequestFromFile(F(Zip.string()), Updates.Delegate());
	ASSERT_TRUE(PumpUntil([&] { return Updates.bDone; }));
	ASSERT_TRUE(Updates.Final.IsValid()) << S(Manager().TakeRequestError(F(Zip.string())));
	EXPECT_EQ(Updates.Progress, (std::vector<int32>{0, -1}));
	const fs::path Dir = S(Updates.Final->PackageDir);
	EXPECT_EQ(Dir, Root / PackageGuid);
	EXPECT_EQ(Updates.Final->SceneName, FString(TEXT("scene")));
	EXPECT_EQ(Updates.Final->SceneExtension, FString(TEXT("vrzim")));
	EXPECT_EQ(ReadFile(Dir / "textures" / "wood.png"), "png");
	EXPECT_EQ(Updates.Final->Json.Languages.Num(), 1);
	EXPECT_TRUE(fs::exists(Dir.string() + ".claim"));

	// The unpacked metadata file opens the same package in place.
	FUpdates Again;
	Manager().RequestFromFile(F((Dir / (std::string(PackageGuid) + ".json")).string()), Again.Delegate());
	ASSERT_TRUE(PumpUntil([&] { return Again.bDone; }));
	ASSERT_TRUE(Again.Final.IsValid());
	EXPECT_EQ(S(Again.Final->PackageDir), Dir.string());

	// Shutdown removes what this run unpacked, and nothing else.
	WriteFile(Root / "not-ours.txt", "keep");
	Manager().Shutdown();
	EXPECT_FALSE(fs::exists(Dir));
	EXPECT_FALSE(fs::exists(Dir.string() + ".claim"));
	EXPECT_EQ(ReadFile(Root / "not-ours.txt"), "keep");
	fs::remove(Root / "not-ours.txt");
	Manager().Init();
}

TEST_F(PackageManagerTest, BadLocalPackagesFailWithAnError)
{
	const fs::path NoMeta = Work / "nometa.vrpackage";
	WriteFile(Work / "nm" / "scene.vrsim", "s");
	ASSERT_TRUE(FVornicZipInside::CreateZipFromFolder(F((Work / "nm").string()), F(NoMeta.string()), FString()));
	const fs::path NotZip = Work / "garbage.vrpackage";
	WriteFile(NotZip, "this is not a zip");
	const fs::path BadGuid = Work / "badguid.vrpackage";
	MakePackage(Work, BadGuid, "../../escape");

	for (const fs::path& Path : {NoMeta, NotZip, BadGuid, Work / "missing.vrpackage"})
	{
		FUpdates Updates;
		Manager().RequestFromFile(F(Path.string()), Updates.Delegate());
		ASSERT_TRUE(PumpUntil([&] { return Updates.bDone; })) << Path;
		EXPECT_FALSE(Updates.Final.IsValid()) << Path;
		EXPECT_FALSE(Manager().TakeRequestError(F(Path.string())).IsEmpty()) << Path;
		EXPECT_TRUE(Manager().TakeRequestError(F(Path.string())).IsEmpty()) << Path;
	}
	EXPECT_FALSE(fs::exists(Root.parent_path().parent_path() / "escape"));
}

TEST_F(PackageManagerTest, DownloadsWithProgressAndReportsFailedAndTruncatedDownloads)
{
	MakePackage(Work, Work / "served" / "room.vrpackage");
	// A package file cut short, served whole: the download succeeds, the package does not open.
	const std::string Whole = ReadFile(Work / "served" / "room.vrpackage");
	WriteFile(Work / "served" / "cut.vrpackage", Whole.substr(0, Whole.size() * 2 / 3));
	const std::string Base = StartServer();

	FUpdates Updates;
	TMap<FString, FString> Headers;
	Headers.Add(TEXT("X-Test"), TEXT("1"));
	ASSERT_TRUE(Manager().RequestFromUrl(F(Base + "/files/room.vrpackage"), Updates.Delegate(), FVRPackageKeepNewest(), Headers));
	ASSERT_TRUE(PumpUntil([&] { return Updates.bDone; }));
	ASSERT_TRUE(Updates.Final.IsValid()) << S(Manager().TakeRequestError(F(Base + "/files/room.vrpackage")));
	ASSERT_GE(Updates.Progress.size(), 3u);
	EXPECT_EQ(Updates.Progress.front(), 0);
	EXPECT_EQ(Updates.Progress.back(), -1);
	EXPECT_EQ(Updates.Progress[Updates.Progress.size() - 2], 100);
	for (size_t Index = 1; Index + 1 < Updates.Progress.size(); ++Index)
	{
		EXPECT_GE(Updates.Progress[Index], 1);
		EXPECT_GE(Updates.Progress[Index], Updates.Progress[Index - 1]);
	}
	EXPECT_GT(Updates.Final->TotalKB, 0);
	EXPECT_EQ(ReadFile(fs::path(S(Updates.Final->PackageDir)) / "scene.vrzim"), std::string(200000, 'z'));
	EXPECT_EQ(fs::path(S(Updates.Final->PackagePath)).parent_path(), Root / "Downloads");

	for (const std::string& Path : {std::string("/files/missing.vrpackage"), std::string("/truncated/room.vrpackage"),
			 std::string("/files/cut.vrpackage")})
	{
		FUpdates Failed;
		ASSERT_TRUE(Manager().RequestFromUrl(F(Base + Path), Failed.Delegate(), FVRPackageKeepNewest(), {}));
		ASSERT_TRUE(PumpUntil([&] { return Failed.bDone; })) << Path;
		EXPECT_FALSE(Failed.Final.IsValid()) << Path;
		EXPECT_FALSE(Manager().TakeRequestError(F(Base + Path)).IsEmpty()) << Path;
	}
	// Failed downloads leave nothing in the download folder (the cut package did download).
	size_t Files = 0;
	for (const auto& Entry : fs::directory_iterator(Root / "Downloads"))
	{
		Files += Entry.path().extension() == ".vrpackage" ? 1 : 0;
	}
	EXPECT_EQ(Files, 2u);

	FUpdates NotHttp;
	EXPECT_FALSE(Manager().RequestFromUrl(TEXT("file:///etc/passwd"), NotHttp.Delegate(), FVRPackageKeepNewest(), {}));
	ASSERT_TRUE(PumpUntil([&] { return NotHttp.bDone; }));
	EXPECT_FALSE(NotHttp.Final.IsValid());

	// Keep-newest: the server has nothing newer than the local copy, which is opened instead.
	const fs::path Local = Work / "local-copy.vrpackage";
	fs::copy_file(Work / "served" / "room.vrpackage", Local);
	FUpdates Kept;
	ASSERT_TRUE(Manager().RequestFromUrl(F(Base + "/files/room.vrpackage"), Kept.Delegate(),
		FVRPackageKeepNewest::LocalPackage(F(Local.string())), {}));
	ASSERT_TRUE(PumpUntil([&] { return Kept.bDone; }));
	ASSERT_TRUE(Kept.Final.IsValid());
	EXPECT_EQ(S(Kept.Final->PackagePath), Local.string());
}

// Run by ClaimsAreExclusiveBetweenProcesses in a second process: claims the entry named by the
// environment, says so and holds the claim until its stdin closes.
TEST(PackageClaimHelper, HoldClaim)
{
	const char* Entry = std::getenv("VORNIC_CLAIM_HELPER_ENTRY");
	if (!Entry)
	{
		GTEST_SKIP() << "only run as a helper process";
	}
	const bool bClaimed = FVornicVRPackageManager::Get().ClaimTempEntry(F(Entry));
	std::printf("%s\n", bClaimed ? "claimed" : "refused");
	std::fflush(stdout);
	char C = 0;
	while (read(0, &C, 1) == 1)
	{
	}
}

TEST_F(PackageManagerTest, ClaimsAreExclusiveBetweenProcesses)
{
	const std::string Entry = (Root / S(FGuid::NewGuid().ToString().ToLower())).string();
	fs::create_directories(Entry);
	FChild Other;
	ASSERT_TRUE(Other.Start({"/proc/self/exe", "--gtest_filter=PackageClaimHelper.HoldClaim"}, {"VORNIC_CLAIM_HELPER_ENTRY=" + Entry}));
	std::string Line;
	while ((Line = Other.ReadLine()) != "claimed" && Line != "refused" && !Line.empty() && Line.find("claim") == std::string::npos)
	{
	}
	ASSERT_EQ(Line, "claimed");

	// Held by a live process: no claim for us, and cleaning up earlier runs leaves it alone.
	EXPECT_FALSE(Manager().ClaimTempEntry(F(Entry)));
	Manager().CleanTempEntries(false);
	EXPECT_TRUE(fs::exists(Entry));

	// The other process ends: its entry is now left over from an earlier run.
	Other.Stop(false);
	EXPECT_TRUE(Manager().ClaimTempEntry(F(Entry)));
	Manager().ReleaseTempEntry(F(Entry));
	Manager().CleanTempEntries(false);
	EXPECT_FALSE(fs::exists(Entry));
	EXPECT_FALSE(fs::exists(Entry + ".claim"));
}

TEST_F(PackageManagerTest, EnterprisePackagesOpenWithTheirKeyOnly)
{
	MakePackage(Work, Work / "inner.vrpackage");
	WriteFile(Work / "keyname.txt", "Acme keys\n");
	WriteFile(Work / "proof.txt", "proof");
	const fs::path Enterprise = Work / "served" / "e.evrpackage";
	TArray<FVornicZipSource> Entries;
	Entries.Add({TEXT("keyname"), F((Work / "keyname.txt").string()), FString()});
	Entries.Add({TEXT("proof"), F((Work / "proof.txt").string()), TEXT("k-2")});
	Entries.Add({TEXT("vrpackage"), F((Work / "inner.vrpackage").string()), TEXT("k-2")});
	ASSERT_TRUE(FVornicZipInside::CreateZip(Entries, F(Enterprise.string())));

	FString KeyName;
	ASSERT_TRUE(FVornicVRPackageManager::ReadEnterpriseKeyName(F(Enterprise.string()), KeyName));
	EXPECT_EQ(KeyName, FString(TEXT("Acme keys")));
	TArray<FVRPackageEnterpriseKey> Keys;
	Keys.Add({1, TEXT("Acme keys"), TEXT("k-1")});
	Keys.Add({2, TEXT("Acme keys"), TEXT("k-2")});
	TOptional<FVRPackageEnterpriseKey> Found = FVornicVRPackageManager::FindOpeningKey(F(Enterprise.string()), Keys);
	ASSERT_TRUE(Found.IsSet());
	EXPECT_EQ(Found->Id, 2);
	Keys.RemoveAt(1);
	EXPECT_FALSE(FVornicVRPackageManager::FindOpeningKey(F(Enterprise.string()), Keys).IsSet());

	FString Inner;
	EXPECT_FALSE(Manager().DecryptEnterprisePackage(F(Enterprise.string()), TEXT("k-1"), Inner));
	ASSERT_TRUE(Manager().DecryptEnterprisePackage(F(Enterprise.string()), TEXT("k-2"), Inner));
	EXPECT_EQ(ReadFile(S(Inner)), ReadFile(Work / "inner.vrpackage"));
	EXPECT_FALSE(Manager().DecryptEnterprisePackage(F((Work / "inner.vrpackage").string()), TEXT("k-2"), Inner));

	const std::string Base = StartServer();
	FUpdates Updates;
	Manager().RequestEnterprisePackageFromUrl(F(Base + "/files/e.evrpackage"), Updates.Delegate());
	ASSERT_TRUE(PumpUntil([&] { return Updates.bDone; }));
	ASSERT_TRUE(Updates.Final.IsValid());
	ASSERT_TRUE(Updates.Final->MetaData.IsValid());
	ASSERT_EQ(GetVRPackageMetaDataType(*Updates.Final->MetaData), 1);
	const FEnterpriseVRPackageMetaData& Meta = static_cast<const FEnterpriseVRPackageMetaData&>(*Updates.Final->MetaData);
	EXPECT_EQ(ReadFile(S(Meta.LocalPath)), ReadFile(Enterprise));
}
TEST_F(PackageManagerTest, ImagesAreStoredUnderTheirFileNameAndRemovedAtShutdown)
{
	WriteFile(Work / "served" / "thumb.png", "PNGDATA");
	const std::string Base = StartServer();
	FVornicImageTransfareManager* Images = FVornicImageTransfareManager::Get();
	Images->Init();
	struct FResult
	{
		bool bDone = false;
		int32 Code = -1;
		FString Path;
	};
	auto Request = [&](const std::string& Url) {
		FResult Result;
		Images->RequestImageFromUrl(F(Url), FOnImageTransferComplete::CreateLambda([&Result](int32 Code, FString Path) {
			Result = {true, Code, Path};
		}));
		EXPECT_TRUE(PumpUntil([&] { return Result.bDone; })) << Url;
		return Result;
	};
	const FResult Stored = Request(Base + "/files/thumb.png?size=2");
	EXPECT_EQ(Stored.Code, 200);
	EXPECT_EQ(fs::path(S(Stored.Path)), fs::path(S(Images->GetCacheDir())) / "thumb.png");
	EXPECT_EQ(ReadFile(S(Stored.Path)), "PNGDATA");

	const FResult Missing = Request(Base + "/files/none.png");
	EXPECT_EQ(Missing.Code, 404);
	EXPECT_TRUE(Missing.Path.IsEmpty());
	for (const std::string& Bad : {Base + "/files/", Base + "/files/..", std::string("ftp://127.0.0.1/x.png")})
	{
		EXPECT_TRUE(Request(Bad).Path.IsEmpty()) << Bad;
	}

	const fs::path Foreign = fs::path(S(Images->GetCacheDir())) / "other-process.png";
	WriteFile(Foreign, "x");
	Images->Shutdown();
	EXPECT_FALSE(fs::exists(S(Stored.Path)));
	EXPECT_TRUE(fs::exists(Foreign));
	fs::remove(Foreign);
}
} // namespace
