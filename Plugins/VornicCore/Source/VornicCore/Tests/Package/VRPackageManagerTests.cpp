/*
 * Exercises the package metadata reader and writer and the VR package manager with Google Test,
 * using real zips, a local HTTP server and a second process. The metadata tests work on JSON text
 * alone. The manager tests build a package in a work folder, request it by path or URL, pump the
 * game thread until a -1 is reported, then check the cache record, the error text and the folders
 * on disk. They share one manager and one temporary root per process, so SetUp initialises the
 * manager and TearDown shuts it down again. The child processes rely on fork, pipes and /proc, so
 * the tests need Linux.
 */
#include "Tests/GameThreadPump.h"
#include "Tests/ScopedSetting.h"
#include "Async/TaskGraphInterfaces.h"
#include "CappedDownload.h"
#include "CappedResponseBody.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicImageTransfareManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "HttpModule.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/Guid.h"
#include "Package/VRPackageTypes.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "Serialization/JsonSerializer.h"
#include "VornicZipInside.h"
#include "ZipDirectory/CraftedZip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <thread>
#include <string>
#include <vector>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
// F and S convert between UTF-8 std::string and FString. The converted buffer is a temporary, so
// each copies it into the string it returns before the statement ends.
FString F(const std::string& S) { return FString(UTF8_TO_TCHAR(S.c_str())); }
std::string S(const FString& Text) { return std::string(TCHAR_TO_UTF8(*Text)); }

// The unpack folder is named after this id, so the tests that use it meet in the same folder under
// Root, one after another. A check that the folder is absent therefore also needs the earlier
// tests to have had theirs removed.
const char* const PackageGuid = "6F9619FF-8B86-D011-B42D-00C04FC964FF";

// Each test process gets a temporary folder and a user folder of its own, so that test processes
// running side by side share neither the package manager's temporary root nor the data directory
// where packages are unpacked and claimed. Set before anything asks for the folders.
char ProcessTempDir[] = "/tmp/vornic-pkgproc-XXXXXX";
// Runs during static initialisation, ahead of main. mkdtemp replaces the X characters in the
// buffer itself, which is why ProcessTempDir is a writable array and holds the real folder name
// afterwards. If it fails, TMPDIR and HOME keep their values.
const bool bProcessTempDirSet = []() {
	if (!mkdtemp(ProcessTempDir))
	{
		return false;
	}
	setenv("TMPDIR", ProcessTempDir, 1);
	const std::string Home = std::string(ProcessTempDir) + "/home";
	fs::create_directories(Home);
	setenv("HOME", Home.c_str(), 1);
	// The buffer outlives every static object, so the removal at exit still knows the folder.
	std::atexit([]() {
		// The error_code overload keeps remove_all from throwing; an exception that left an exit
		// handler would terminate the process.
		std::error_code Ignored;
		fs::remove_all(ProcessTempDir, Ignored);
	});
	return true;
}();

// Creates the missing parent folders and replaces a file that is already there. The stream is a
// temporary, so the data is flushed and the file closed when the statement ends, and the next step
// can read it.
void WriteFile(const fs::path& Path, const std::string& Data)
{
	fs::create_directories(Path.parent_path());
	std::ofstream(Path, std::ios::binary) << Data;
}

// A missing file reads as an empty string, so a comparison with expected content fails as a normal
// test failure and does not throw.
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
	// Guid is inserted without escaping. The box deliberately mixes two spellings, Min as an array
	// and Max as an object with X, Y and Z, so one text covers both forms in the reader. The
	// resource type is "vrzim", which the tests then look up as "vrsim".
	return "{\"Package\":{\"GUID\":\"" + Guid +
		   "\",\"Title\":\"Pump room\",\"ImageID\":\"img-1\",\"Publisher\":\"ACME\",\"Description\":\"d\","
		   "\"Version\":\"3\",\"_Date\":\"2024-05-01\",\"IsVRStore\":true,\"Tags\":[\"a\",\"b\"],\"ResourcesID\":[\"r1\"]},"
		   "\"Resources\":[{\"GUID\":\"scene\",\"Link\":\"scene.vrzim\",\"Version\":\"1\",\"Type\":\"vrzim\"}],"
		   "\"MetaData\":{\"BoundingBox\":{\"Min\":[-1,-2,-3],\"Max\":{\"X\":4,\"Y\":5,\"Z\":6}}}}";
}

// Bytes that do not compress, so that a package of them is as large as they are.
std::string NoiseBytes(size_t Size)
{
	// The fixed seed gives the same bytes on each run, so the package size does not vary between
	// runs.
	std::mt19937 Random(7);
	std::string Bytes(Size, '\0');
	for (char& Byte : Bytes)
	{
		Byte = static_cast<char>(Random() & 0xff);
	}
	return Bytes;
}

// A package zip with its metadata first, a scene, a texture and ExtraFiles small files. Without
// SceneBytes the scene is 200,000 'z'.
void MakePackage(const fs::path& Work, const fs::path& Zip, const std::string& Guid = PackageGuid, int ExtraFiles = 0,
	const std::string& SceneBytes = std::string())
{
	// The source folder carries the zip's file name, so several packages built in one Work folder
	// do not mix their files. A second call with the same zip name adds to the first call's
	// folder.
	const fs::path Folder = Work / ("pkg-" + Zip.filename().string());
	WriteFile(Folder / (Guid + ".json"), PackageJson(Guid));
	// The 5 in the list is no language object. The reader is expected to pass over it, so the
	// package has one language.
	WriteFile(Folder / "languages.lang", "{\"Languages\":[{\"tag\":\"en-US\",\"name\":\"English\"},5],"
										 "\"TranslationLanguages\":[{\"tag\":\"fr\",\"name\":\"French\"}]}");
	WriteFile(Folder / "scene.vrzim", SceneBytes.empty() ? std::string(200000, 'z') : SceneBytes);
	WriteFile(Folder / "textures" / "wood.png", "png");
	for (int Index = 0; Index < ExtraFiles; ++Index)
	{
		// The padding makes a part about 2 KB: "part 7" plus 2000 dots is 2006 bytes.
		WriteFile(Folder / "parts" / ("part-" + std::to_string(Index) + ".txt"), "part " + std::to_string(Index) + std::string(2000, '.'));
	}
	// ASSERT_TRUE returns from this helper only, which is why the helper must return void. The
	// calling test carries on after such a failure and then fails on the package it tries to open.
	ASSERT_TRUE(FVornicZipInside::CreateZipFromFolder(F(Folder.string()), F(Zip.string()), TEXT("json")));
}

// Sets a package manager setting for the life of the object.
struct FPackageSetting : VornicTests::FScopedSetting
{
	// Give the object a name where it is used: an unnamed temporary would restore the setting at
	// the end of its own statement, before the request runs.
	FPackageSetting(const TCHAR* Key, const TCHAR* Value) : FScopedSetting(TEXT("VornicPackages"), Key, Value) {}
};

// The package files (not claim files) of the download folder.
std::vector<fs::path> DownloadedFiles(const fs::path& Root)
{
	// The error_code overloads turn a missing Downloads folder into an empty list. They also keep
	// the listing from throwing when a download changes the folder during the loop, as happens
	// while the disk test polls it.
	std::vector<fs::path> Files;
	std::error_code Error;
	for (fs::directory_iterator It(Root / "Downloads", Error), End; !Error && It != End; It.increment(Error))
	{
		if (It->path().extension() != ".claim")
		{
			Files.push_back(It->path());
		}
	}
	return Files;
}

// A child process with a pipe on its stdout and one on its stdin.
struct FChild
{
	// Pid is -1 while there is no child, which is what Stop tests. Out is the end from which the
	// child's stdout is read, In the end that feeds its stdin.
	pid_t Pid = -1;
	int Out = -1;
	int In = -1;

	// Makes both pipes, forks, and in the child puts the pipe ends on descriptors 1 and 0 before
	// running Args[0]. A true result means that the fork worked, not that the program started: if
	// execvp fails, the child ends at once and ReadLine returns an empty line.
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
			// The child has to give up its copy of the write end of its own stdin. If it kept
			// InPipe[1], closing In in the parent would not bring end of file, and a child that
			// waits for it would not finish.
			close(OutPipe[0]);
			close(InPipe[1]);
			for (const std::string& Entry : Env)
			{
				// putenv stores the pointer and does not copy the text. Entry belongs to the
				// caller's vector, which the forked process keeps until execvp replaces its
				// memory.
				putenv(const_cast<char*>(Entry.c_str()));
			}
			std::vector<char*> Argv;
			for (const std::string& Arg : Args)
			{
				Argv.push_back(const_cast<char*>(Arg.c_str()));
			}
			// execvp finds the end of the arguments by a null pointer.
			Argv.push_back(nullptr);
			execvp(Argv[0], Argv.data());
			// _exit skips the exit handlers copied by fork. With a plain exit, the handler
			// registered above would delete the parent's ProcessTempDir while the tests still use
			// it.
			_exit(127);
		}
		// The parent closes the ends that belong to the child. While it held OutPipe[1] itself,
		// read on Out would block and not report end of file after the child has gone.
		close(OutPipe[1]);
		close(InPipe[0]);
		Out = OutPipe[0];
		In = InPipe[1];
		return Pid > 0;
	}
	// Blocks until a newline or the end of the output. Reading one byte at a time leaves whatever
	// follows the newline in the pipe for the next call. An empty result is either a blank line or
	// a closed pipe.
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
	// Closes stdin first, so a child that reads until end of file can finish by itself, then sends
	// SIGTERM if asked, and waits so that no zombie is left. With bKill false the wait lasts until
	// the child ends on its own. Pid goes back to -1, which makes a second call do nothing.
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
	// Covers a test that leaves early through an ASSERT. After an explicit Stop it has no effect.
	~FChild() { Stop(true); }
};

// Records what one request reports. Its delegate captures this object's address, so the object
// must stay in place until the request has ended; the tests pump until bDone for that reason as
// well.
struct FUpdates
{
	std::vector<int32> Progress;
	TSharedPtr<FVRPackageCache> Final;
	bool bDone = false;

	FOnVRPackageRequestUpdate Delegate()
	{
		return FOnVRPackageRequestUpdate::CreateLambda([this](TSharedPtr<FVRPackageCache> Cache, int32 Value) {
			Progress.push_back(Value);
			// -1 marks the end for success and failure alike. The cache tells them apart: Final
			// stays null when the request failed. A local package that opens gives the values 0,
			// -1.
			if (Value == -1)
			{
				Final = Cache;
				bDone = true;
			}
		});
	}
};

// Gives a test its own Work folder and, on demand, a package server, while the manager is the
// process-wide singleton. A test that calls Shutdown itself has to call Init again before it ends.
class PackageManagerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		char Template[] = "/tmp/vornic-pkg-XXXXXX";
		ASSERT_NE(mkdtemp(Template), nullptr);
		Work = Template;
		// Init comes before the question for the temporary root, and an empty answer stops the
		// test before paths are built on Root.
		Manager().Init();
		Root = S(Manager().GetTempPackagesDir());
		ASSERT_FALSE(Root.empty());
	}
	void TearDown() override
	{
		// The order runs from the source of the data to its files: the server stops first, then
		// the manager, then the game-thread queue is drained, and the work folder goes last
		// because the earlier ones may still use it. Stop does nothing if the test started no
		// server.
		Server.Stop(true);
		Manager().Shutdown();
		FGameThreadQueue::Drain();
		std::error_code Ignored;
		fs::remove_all(Work, Ignored);
	}
	static FVornicVRPackageManager& Manager() { return FVornicVRPackageManager::Get(); }

	// Serves Work/served and returns the base address without a trailing slash. The script's first
	// output line is its port, so waiting for that line also waits until the server knows where it
	// listens. Call it once per test: a second Start would overwrite the first child's id and
	// pipes, and Stop could no longer end it.
	std::string StartServer()
	{
		const std::string Script = std::string(VORNIC_TEST_DIR) + "/Package/package_server.py";
		// EXPECT rather than ASSERT, because ASSERT needs a function that returns void.
		EXPECT_TRUE(Server.Start({"python3", Script, (Work / "served").string()}));
		const std::string Port = Server.ReadLine();
		return "http://127.0.0.1:" + Port;
	}

	fs::path Work;
	// The manager's temporary root, shared by the tests of the process. What a test writes here by
	// hand it must remove again, unlike the contents of Work.
	fs::path Root;
	FChild Server;
};

// Each list of a package's JSON (tags, languages, resources) is read up to [VornicPackages]
// MaxPackageListEntries entries.
TEST(PackageMetaDataTest, ListsOfThePackageJsonStopAtTheirSetting)
{
	// The two resources have different types because Meta.Resources is a map keyed by type. Two of
	// the same type would count as one and hide what the cap does.
	const std::string Two = "{\"GUID\":\"a\",\"Link\":\"a.vrzim\",\"Type\":\"vrzim\"},{\"GUID\":\"b\",\"Link\":\"b.pdf\",\"Type\":\"pdf\"}";
	std::string Text = PackageJson(PackageGuid);
	const std::string One = "{\"GUID\":\"scene\",\"Link\":\"scene.vrzim\",\"Version\":\"1\",\"Type\":\"vrzim\"}";
	// Guards the replace below, which would throw on npos if PackageJson no longer contained this
	// exact resource text.
	ASSERT_NE(Text.find(One), std::string::npos);
	Text.replace(Text.find(One), One.size(), Two);
	const FString Languages = TEXT("{\"Languages\":[{\"tag\":\"en\",\"name\":\"English\"},{\"tag\":\"de\",\"name\":\"German\"}]}");
	for (const bool bLowered : {false, true})
	{
		VornicTests::FScopedSetting Cap(TEXT("VornicPackages"), TEXT("MaxPackageListEntries"), bLowered ? TEXT("1") : TEXT("100000"));
		FVRPackageMetaData Meta;
		FVRPackageJsonData Json;
		ASSERT_TRUE(DeserializeVRPackageMetaData(Meta, &Json, F(Text), Languages));
		// Tags, languages and resources hold two entries here, so the count is 2 under the large
		// cap and 1 under a cap of 1. The read succeeds in both cases: extra entries are dropped,
		// not treated as an error.
		const int32 Expected = bLowered ? 1 : 2;
		EXPECT_EQ(Meta.Tags.Num(), Expected);
		EXPECT_EQ(Json.Languages.Num(), Expected);
		EXPECT_EQ(Meta.Resources.Num(), Expected);
	}
}

// Follows one package from JSON text to the record, through the free function and through the
// member form, then tries the fallbacks and the inputs that must be refused.
TEST(PackageMetaDataTest, ReadsThePackageJsonAndLanguages)
{
	FVRPackageMetaData Meta;
	FVRPackageJsonData Json;
	ASSERT_TRUE(DeserializeVRPackageMetaData(Meta, &Json, F(PackageJson(PackageGuid)),
		TEXT("{\"Languages\":[{\"tag\":\"en-US\",\"name\":\"English\"},3],\"TranslationLanguages\":[{\"tag\":\"fr\",\"name\":\"French\"}]}")));
	EXPECT_EQ(Meta.Guid, F(PackageGuid));
	// The outer key decides the kind: "Package" gives 2, "Catalog" gives 1.
	EXPECT_EQ(Meta.ModelType, 2);
	EXPECT_EQ(Meta.Title, FString(TEXT("Pump room")));
	EXPECT_EQ(Meta.ImageID, FString(TEXT("img-1")));
	EXPECT_EQ(Meta.Date, FString(TEXT("2024-05-01")));
	EXPECT_EQ(Meta.Tags.Num(), 2);
	// The JSON says "vrzim", yet the resource is filed under "vrsim". A lookup by the type as
	// written in the file would find nothing.
	ASSERT_NE(Meta.Resources.Find(TEXT("vrsim")), nullptr);
	EXPECT_EQ(Meta.Resources.Find(TEXT("vrsim"))->Id, FString(TEXT("scene")));
	EXPECT_EQ(Meta.GetMetaType(), FString(TEXT("vrsim")));
	EXPECT_TRUE(Json.IsVRStore);
	EXPECT_EQ(Json.Version, FString(TEXT("3")));
	// Two list entries, one language: the bare 3 is skipped and does not make the list or the
	// package fail.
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
	// Language text that is no JSON does not fail the call; the package or catalog JSON alone
	// decides the result.
	ASSERT_TRUE(DeserializeVRPackageMetaData(Catalog, &CatalogJson, TEXT("{\"Catalog\":{\"ID\":\"c1\"}}"), TEXT("not json")));
	EXPECT_EQ(Catalog.Guid, FString(TEXT("c1")));
	EXPECT_EQ(Catalog.ModelType, 1);
	EXPECT_FALSE(CatalogJson.BoundingBox.IsValid);
	EXPECT_EQ(Catalog.GetMetaType(), FString());

	// In order: no text, an unfinished object, an array at the root, neither a package nor a
	// catalog, and a "Package" that is a number. The null second argument shows that the JSON
	// values may be left out by a caller who wants just the record.
	for (const TCHAR* Bad : {TEXT(""), TEXT("{"), TEXT("[1,2]"), TEXT("{\"Other\":{}}"), TEXT("{\"Package\":3}")})
	{
		FVRPackageMetaData Out;
		EXPECT_FALSE(DeserializeVRPackageMetaData(Out, nullptr, Bad, FString())) << S(Bad);
	}
}

// Writes a package and reads the text back. Two values are meant to change on the way: a store
// package comes back as one outside the store, and 5 likes come back as 0.
TEST(PackageMetaDataTest, SerializedPackageJsonReadsBackAsAPackageOutsideTheStoreWithoutLikes)
{
	FPackageData Package;
	Package.Title = TEXT("T");
	Package.Publisher = TEXT("P");
	Package.Tags = {TEXT("x")};
	Package.IsVRStore = true;
	Package.Likes = 5;
	Package.Resources.Add({TEXT("scene"), TEXT("scene.vrsim"), TEXT("vrsim"), TEXT("2")});
	FVRPackageMetaData Scene;
	Scene.Guid = TEXT("scene");
	Scene.BoundingBox = FBox(FVector(0, 0, 0), FVector(1, 2, 3));
	FString Text;
	ASSERT_TRUE(FVornicVRPackageManager::SerializeVRPackageJson(F(PackageGuid), Package, Scene, &Text));
	// A line break shows that the writer indents its output. The search for "Likes" further down
	// depends on that style, since it expects a space after the colon.
	EXPECT_NE(Text.Find(TEXT("\n")), INDEX_NONE);
	FVRPackageMetaData Meta;
	FVRPackageJsonData Json;
	ASSERT_TRUE(DeserializeVRPackageMetaData(Meta, &Json, Text, FString()));
	EXPECT_EQ(Meta.Guid, F(PackageGuid));
	EXPECT_EQ(Meta.Resources.Find(TEXT("vrsim"))->Link, FString(TEXT("scene.vrsim")));
	EXPECT_FALSE(Json.IsVRStore);
	EXPECT_NE(Text.Find(TEXT("\"Likes\": 0")), INDEX_NONE) << S(*Text);
	// Read back in the document's axes, X mirrored.
	EXPECT_EQ(Json.BoundingBox.Min, FVector(0, 0, 0));
	// Mirroring negates X without sorting the corners again, so Max.X (-1) lies below Min.X (0).
	// Code that takes Min as the smaller corner on X would be wrong for such a box.
	EXPECT_EQ(Json.BoundingBox.Max, FVector(-1, 2, 3));
}

// The package file of a saved scene as both programs keep it (Tests/Fixtures/Packages): the desktop
// showroom's tests read and rewrite the same file.
TEST(PackageMetaDataTest, SceneBoundsRideOnTheSceneResourceAsTheShowroomReadsAndWritesThem)
{
	const std::string Fixture = ReadFile(fs::path(VORNIC_SOURCE_DIR) / "Tests/Fixtures/Packages/saved-scene.json");
	ASSERT_FALSE(Fixture.empty());
	// Parses the text and prints it again without optional white space, so that indentation and
	// line breaks do not count in the comparison. Text that does not parse records a failure and
	// gives an empty string.
	const auto Condensed = [](const FString& Text) {
		TSharedPtr<FJsonObject> Object;
		EXPECT_TRUE(FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Text), Object)) << S(Text);
		FString Out;
		if (Object)
		{
			FJsonSerializer::Serialize(Object.ToSharedRef(), TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Out));
		}
		return Out;
	};

	// What a save hands the writer: the scene resource and its thumbnail, the record naming the
	// scene with the scene's bounds in metres.
	const FString Pkg = TEXT("5A1E0000-0000-0000-0000-000000000001");
	const FString SceneGuid = TEXT("5CE00000-0000-0000-0000-000000000002");
	const FString ImageGuid = TEXT("1A6E0000-0000-0000-0000-000000000003");
	FPackageData Package;
	Package.Guid = Pkg;
	Package.Title = TEXT("Harbour");
	Package.Version = TEXT("0.1");
	Package.ImageId = ImageGuid;
	Package.ResourcesId = {SceneGuid};
	// The link repeats the package id and the resource id: the folder "Shared Packages", then the
	// package, then the file named after the resource.
	Package.Resources.Add({SceneGuid, TEXT("Shared Packages/") + Pkg + TEXT("/") + SceneGuid + TEXT(".vrsim"), TEXT("vrsim"), TEXT("160005")});
	Package.Resources.Add({ImageGuid, TEXT("Shared Packages/") + Pkg + TEXT("/") + ImageGuid + TEXT(".png"), TEXT("png"), TEXT("0.1")});
	FVRPackageMetaData Scene;
	Scene.Guid = SceneGuid;
	// The record names the scene by the same id as the first resource of the package. That match
	// is how the bounds find their place on the scene's resource and not on the thumbnail's.
	Scene.Resources.Add(TEXT("vrsim"), FVRPackageResourcesData{SceneGuid, FString(), FString()});
	Scene.BoundingBox = FBox(FVector(-1.5, -0.5, 0), FVector(2.5, 1, 3));
	FString Written;
	ASSERT_TRUE(FVornicVRPackageManager::SerializeVRPackageJson(Pkg, Package, Scene, &Written));
	// Compares what the writer makes of this record with the shared fixture. A change to the
	// writer's output has to be made in the fixture too, and with it in the other program that
	// reads it.
	EXPECT_EQ(S(Condensed(Written)), S(Condensed(F(Fixture))));

	// The file the showroom writes back reads with the scene's bounds; so does one of an earlier
	// build of this viewer, which held them once beside "Resources".
	FVRPackageMetaData Read;
	ASSERT_TRUE(Read.Deserialize(F(Fixture), FString()));
	ASSERT_TRUE(Read.BoundingBox.IsValid);
	// X changes sign and Y and Z stay: the scene's -1.5 to 2.5 comes back as 1.5 and -2.5.
	EXPECT_EQ(Read.BoundingBox.Min, FVector(1.5, -0.5, 0));
	EXPECT_EQ(Read.BoundingBox.Max, FVector(-2.5, 1, 3));
	FVRPackageMetaData Earlier;
	ASSERT_TRUE(Earlier.Deserialize(TEXT("{\"Package\":{\"GUID\":\"p\"},\"Resources\":[{\"GUID\":\"s\",\"Type\":\"vrsim\"}],")
										TEXT("\"MetaData\":{\"BoundingBox\":{\"Min\":{\"X\":-1,\"Y\":0,\"Z\":0},\"Max\":{\"X\":1,\"Y\":2,\"Z\":3}}}}"),
		FString()));
	// Bounds in the older place are taken as they stand. Mirrored, they would read 1 and -1 on X.
	EXPECT_EQ(Earlier.BoundingBox, FBox(FVector(-1, 0, 0), FVector(1, 2, 3)));
}

// The check ignores case and looks at the last extension alone: "/x/B.VRZIM" counts, while
// "a.vrpackage.tmp" and a bare "vrpackage" do not. A .json path counts because the metadata file
// of an unpacked package can be opened too. Encrypted packages have a check of their own, and the
// plain one refuses them.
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
	// Asked through a pointer to the base type, GetType still answers 1. The enterprise test
	// relies on this number before it casts a record to the derived type.
	const TSharedPtr<FVRPackageMetaData> Enterprise = MakeShared<FEnterpriseVRPackageMetaData>();
	EXPECT_EQ(Enterprise->GetType(), 1);
}

// Opens a package from disk and checks the folder it lands in, then opens it a second time through
// its unpacked metadata file, and last checks what Shutdown removes.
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
	// A local file has no download, so nothing is reported between the start and the end.
	EXPECT_EQ(Updates.Progress, (std::vector<int32>{0, -1}));
	const fs::path Dir = S(Updates.Final->PackageDir);
	EXPECT_EQ(Dir, Root / PackageGuid);
	EXPECT_EQ(Updates.Final->SceneName, FString(TEXT("scene")));
	// The extension is that of the file in the package, "vrzim", although the metadata files the
	// same resource under "vrsim".
	EXPECT_EQ(Updates.Final->SceneExtension, FString(TEXT("vrzim")));
	EXPECT_EQ(ReadFile(Dir / "textures" / "wood.png"), "png");
	EXPECT_EQ(Updates.Final->Json.Languages.Num(), 1);
	// The claim is a file beside the folder, with the folder's name plus ".claim". It is not
	// inside the folder, so it does not mix with the package's own files.
	EXPECT_TRUE(fs::exists(Dir.string() + ".claim"));

	// The unpacked metadata file opens the same package in place.
	FUpdates Again;
	Manager().RequestFromFile(F((Dir / (std::string(PackageGuid) + ".json")).string()), Again.Delegate());
	ASSERT_TRUE(PumpUntil([&] { return Again.bDone; }));
	ASSERT_TRUE(Again.Final.IsValid());
	EXPECT_EQ(S(Again.Final->PackageDir), Dir.string());

	// Shutdown removes what this run unpacked, and nothing else.
	WriteFile(Root / "not-ours.txt", "keep");
	// Called here and not left to TearDown, because the result has to be examined while the
	// fixture is still alive.
	Manager().Shutdown();
	EXPECT_FALSE(fs::exists(Dir));
	EXPECT_FALSE(fs::exists(Dir.string() + ".claim"));
	EXPECT_EQ(ReadFile(Root / "not-ours.txt"), "keep");
	fs::remove(Root / "not-ours.txt");
	// Brings the manager back so that the Shutdown in TearDown finds it initialised.
	Manager().Init();
}

TEST_F(PackageManagerTest, BadLocalPackagesFailWithAnError)
{
	const fs::path NoMeta = Work / "nometa.vrpackage";
	// A proper zip with a scene but no metadata file, so the failure comes from the missing
	// metadata and not from the archive.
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
		// Reading the error also takes it away: the first call returns the text, the second an
		// empty string. Code that needs the text twice must keep it.
		EXPECT_FALSE(Manager().TakeRequestError(F(Path.string())).IsEmpty()) << Path;
		EXPECT_TRUE(Manager().TakeRequestError(F(Path.string())).IsEmpty()) << Path;
	}
	// Two levels above Root is where Root/../../escape resolves to, so a folder here would mean
	// that the id had been used as a path.
	EXPECT_FALSE(fs::exists(Root.parent_path().parent_path() / "escape"));
}

// Takes one package through a good download, then three failing ones, an address that is not HTTP,
// and a request that keeps the local copy.
TEST_F(PackageManagerTest, DownloadsWithProgressAndReportsFailedAndTruncatedDownloads)
{
	MakePackage(Work, Work / "served" / "room.vrpackage");
	// A package file cut short, served whole: the download succeeds, the package does not open.
	const std::string Whole = ReadFile(Work / "served" / "room.vrpackage");
	// Keeps the first two thirds. A zip has its directory at the end, so the cut file has lost it,
	// although the transfer itself is complete.
	WriteFile(Work / "served" / "cut.vrpackage", Whole.substr(0, Whole.size() * 2 / 3));
	const std::string Base = StartServer();

	FUpdates Updates;
	TMap<FString, FString> Headers;
	Headers.Add(TEXT("X-Test"), TEXT("1"));
	ASSERT_TRUE(Manager().RequestFromUrl(F(Base + "/files/room.vrpackage"), Updates.Delegate(), FVRPackageKeepNewest(), Headers));
	ASSERT_TRUE(PumpUntil([&] { return Updates.bDone; }));
	ASSERT_TRUE(Updates.Final.IsValid()) << S(Manager().TakeRequestError(F(Base + "/files/room.vrpackage")));
	// The shortest good sequence is 0, 100, -1: the start, the finished download, and the end
	// after unpacking.
	ASSERT_GE(Updates.Progress.size(), 3u);
	EXPECT_EQ(Updates.Progress.front(), 0);
	EXPECT_EQ(Updates.Progress.back(), -1);
	EXPECT_EQ(Updates.Progress[Updates.Progress.size() - 2], 100);
	// Leaves out the first and the last value. In 0, 40, 100, -1 it checks 40 and 100: both at
	// least 1, and neither below the one before.
	for (size_t Index = 1; Index + 1 < Updates.Progress.size(); ++Index)
	{
		EXPECT_GE(Updates.Progress[Index], 1);
		EXPECT_GE(Updates.Progress[Index], Updates.Progress[Index - 1]);
	}
	EXPECT_GT(Updates.Final->TotalKB, 0);
	EXPECT_EQ(ReadFile(fs::path(S(Updates.Final->PackageDir)) / "scene.vrzim"), std::string(200000, 'z'));
	EXPECT_EQ(fs::path(S(Updates.Final->PackagePath)).parent_path(), Root / "Downloads");

	// Three different failures: the file does not exist, the transfer breaks off, and the transfer
	// succeeds but the package cannot be opened.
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
	// Counts what is in the folder and not what was added, so it also needs earlier tests in the
	// process to have left no downloads. The two files are the good package and the cut one.
	for (const auto& Entry : fs::directory_iterator(Root / "Downloads"))
	{
		Files += Entry.path().extension() == ".vrpackage" ? 1 : 0;
	}
	EXPECT_EQ(Files, 2u);

	FUpdates NotHttp;
	// The request is refused at once with false, yet the delegate still gets its -1. Callers may
	// therefore wait for the delegate in either case and need not treat the return value as the
	// only answer.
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
	// The path of the local copy, not one in the Downloads folder, shows which file was opened.
	EXPECT_EQ(S(Kept.Final->PackagePath), Local.string());
}

TEST_F(PackageManagerTest, DownloadsEndOnAStallNeverOnTheirLength)
{
	// The stall time-out is a setting of whole seconds, 60 unless set to a positive number.
	EXPECT_EQ(FVornicVRPackageManager::GetDownloadStallTimeout(), 60.0f);
	// Zero, a negative number and a word fall back to 60 seconds. None of them switches the
	// time-out off.
	const std::pair<const TCHAR*, float> Settings[] = {{TEXT("5"), 5.0f}, {TEXT("0"), 60.0f}, {TEXT("-3"), 60.0f}, {TEXT("soon"), 60.0f}};
	for (const auto& [Text, Seconds] : Settings)
	{
		FPackageSetting Setting(TEXT("DownloadStallTimeout"), Text);
		EXPECT_EQ(FVornicVRPackageManager::GetDownloadStallTimeout(), Seconds) << S(Text);
	}

	MakePackage(Work, Work / "served" / "room.vrpackage");
	const std::string Base = StartServer();
	// Data keeps flowing for longer than the HTTP module's total time-out: the download completes.
	VornicTests::FScopedSetting Timeout(TEXT("HTTP"), TEXT("HttpTimeout"), TEXT("1"));
	FUpdates Slow;
	// The transfer is spread over 2.5 seconds against an HTTP time-out of 1 second. If that total
	// time-out applied to packages, this request would fail.
	ASSERT_TRUE(Manager().RequestFromUrl(F(Base + "/slow/room.vrpackage?ms=2500"), Slow.Delegate(), FVRPackageKeepNewest(), {}));
	ASSERT_TRUE(PumpUntil([&] { return Slow.bDone; }));
	ASSERT_TRUE(Slow.Final.IsValid()) << S(Manager().TakeRequestError(F(Base + "/slow/room.vrpackage?ms=2500")));
	EXPECT_EQ(ReadFile(fs::path(S(Slow.Final->PackageDir)) / "scene.vrzim"), std::string(200000, 'z'));

	// No byte for longer than the stall time-out: the download fails and leaves no file.
	const size_t FilesBefore = DownloadedFiles(Root).size();
	// Lowered to one second after the slow download has finished, so that it cannot affect that
	// one and the stalled request need not wait a minute.
	FPackageSetting Stall(TEXT("DownloadStallTimeout"), TEXT("1"));
	FUpdates Stalled;
	ASSERT_TRUE(Manager().RequestFromUrl(F(Base + "/stall/room.vrpackage"), Stalled.Delegate(), FVRPackageKeepNewest(), {}));
	ASSERT_TRUE(PumpUntil([&] { return Stalled.bDone; }, 15.0));
	EXPECT_FALSE(Stalled.Final.IsValid());
	const std::string Error = S(Manager().TakeRequestError(F(Base + "/stall/room.vrpackage")));
	EXPECT_NE(Error.find("no data"), std::string::npos) << Error;
	EXPECT_EQ(DownloadedFiles(Root).size(), FilesBefore);
}

// A server that sends a few bytes now and then never stalls, yet would hold a download for ever: a
// download slower than the lowest rate over its window fails once, saying so, and leaves no file.
TEST_F(PackageManagerTest, ADownloadThatTricklesBelowTheLowestRateFails)
{
	// Read before the settings below change the limits, so these are the defaults.
	const FDownloadLimits Defaults = FVornicVRPackageManager::GetDownloadLimits();
	EXPECT_EQ(Defaults.LowestBytesPerSecond, 1024);
	EXPECT_EQ(Defaults.RateWindowSeconds, 60.0);
	// 16 GiB, or 17,179,869,184 bytes. The shift needs the ll suffix, since the value does not fit
	// in 32 bits.
	EXPECT_EQ(Defaults.MaxBytes, 16ll << 30);
	EXPECT_EQ(Defaults.StallSeconds, 60.0);

	MakePackage(Work, Work / "served" / "room.vrpackage");
	const std::string Base = StartServer();
	const size_t FilesBefore = DownloadedFiles(Root).size();
	FPackageSetting Rate(TEXT("DownloadLowestBytesPerSecond"), TEXT("1024"));
	FPackageSetting Window(TEXT("DownloadRateWindowSeconds"), TEXT("1"));
	// 8 bytes every 100 ms make about 80 bytes a second, under the 1024 set above. The gaps of a
	// tenth of a second are far from the 60-second stall time-out, so the rate rule alone can end
	// this download.
	const std::string Url = Base + "/trickle/room.vrpackage?bytes=8&ms=100";
	FUpdates Trickled;
	ASSERT_TRUE(Manager().RequestFromUrl(F(Url), Trickled.Delegate(), FVRPackageKeepNewest(), {}));
	ASSERT_TRUE(PumpUntil([&] { return Trickled.bDone; }, 15.0));
	EXPECT_FALSE(Trickled.Final.IsValid());
	// Stopping a transfer could report an end twice, once for the limit and once for the aborted
	// request. The caller must see a single -1.
	EXPECT_EQ(std::count(Trickled.Progress.begin(), Trickled.Progress.end(), -1), 1) << "one outcome";
	const std::string Error = S(Manager().TakeRequestError(F(Url)));
	EXPECT_NE(Error.find("slower than 1024 bytes a second"), std::string::npos) << Error;
	EXPECT_EQ(DownloadedFiles(Root).size(), FilesBefore);

	// The same server at a brisk pace is no trickle.
	FUpdates Brisk;
	// 65,536 bytes every 20 ms are about 3.2 million bytes a second. The lowered rate window is
	// still in force, so this shows that the rule spares a normal download.
	const std::string Fast = Base + "/trickle/room.vrpackage?bytes=65536&ms=20";
	ASSERT_TRUE(Manager().RequestFromUrl(F(Fast), Brisk.Delegate(), FVRPackageKeepNewest(), {}));
	ASSERT_TRUE(PumpUntil([&] { return Brisk.bDone; }, 15.0));
	ASSERT_TRUE(Brisk.Final.IsValid()) << S(Manager().TakeRequestError(F(Fast)));
}

// [VornicPackages] DownloadMaxBytes stops a download that passes it, of a package or of another
// user's model (whose cap is the lower of it and MaxPeerModelBytes), saying so and leaving no file.
TEST_F(PackageManagerTest, ADownloadPastItsCapFailsAndLeavesNoFile)
{
	MakePackage(Work, Work / "served" / "room.vrpackage");
	const std::string Url = StartServer() + "/files/room.vrpackage";
	const size_t FilesBefore = DownloadedFiles(Root).size();
	// The package is larger than 100 bytes, so the cap is passed in both rounds. For a peer's
	// model the lower of 100 and the peer cap applies, which is again 100, and so both rounds
	// expect the same error text.
	FPackageSetting Cap(TEXT("DownloadMaxBytes"), TEXT("100"));
	EXPECT_EQ(FVornicVRPackageManager::GetDownloadLimits().MaxBytes, 100);
	for (const bool bPeer : {false, true})
	{
		FUpdates Updates;
		ASSERT_TRUE(Manager().RequestFromUrl(F(Url), Updates.Delegate(), FVRPackageKeepNewest(), {},
			bPeer ? FVornicVRPackageManager::GetPeerModelBounds() : FVRPackageBounds()));
		ASSERT_TRUE(PumpUntil([&] { return Updates.bDone; }));
		EXPECT_FALSE(Updates.Final.IsValid()) << bPeer;
		const std::string Error = S(Manager().TakeRequestError(F(Url)));
		EXPECT_NE(Error.find("it is larger than 100 bytes"), std::string::npos) << Error;
		EXPECT_EQ(DownloadedFiles(Root).size(), FilesBefore) << bPeer;
	}
}

// A redirect has a short body and a length of its own. Taken as the length of the final answer, it
// would spoil the progress or make a complete package look wrong.
TEST_F(PackageManagerTest, ALengthOnARedirectDoesNotCountForTheChunkedAnswer)
{
	MakePackage(Work, Work / "served" / "room.vrpackage");
	const std::string Base = StartServer();
	for (const std::string& Path : {std::string("/chunked/room.vrpackage"), std::string("/redirect/room.vrpackage")})
	{
		FUpdates Updates;
		ASSERT_TRUE(Manager().RequestFromUrl(F(Base + Path), Updates.Delegate(), FVRPackageKeepNewest(), {}));
		ASSERT_TRUE(PumpUntil([&] { return Updates.bDone; })) << Path;
		ASSERT_TRUE(Updates.Final.IsValid()) << Path << ": " << S(Manager().TakeRequestError(F(Base + Path)));
		EXPECT_EQ(ReadFile(fs::path(S(Updates.Final->PackageDir)) / "scene.vrzim"), std::string(200000, 'z')) << Path;
		EXPECT_EQ(Updates.Progress.front(), 0);
		// Without a length of its own the answer's progress jumps to 100 at its end.
		EXPECT_EQ(Updates.Progress[Updates.Progress.size() - 2], 100) << Path;
	}
}

// Starts two requests for the same package without pumping in between, so that they overlap, and
// checks that each is told "ready" only when the shared folder is complete.
TEST_F(PackageManagerTest, TwoRequestsForOnePackageShareOneUnpack)
{
	const fs::path Zip = Work / "served" / "many.vrpackage";
	// 400 small parts give a half-finished unpacking many places to show: a missing part changes
	// the count.
	MakePackage(Work, Zip, PackageGuid, 400);
	const std::string Base = StartServer();
	// What a request's folder holds at the moment the request reports it ready.
	struct FReady
	{
		// Looks into the folder inside the callback. Looking after both requests have ended would
		// miss a first answer that came too early, because the second would have completed the
		// folder by then.
		bool bDone = false;
		TSharedPtr<FVRPackageCache> Final;
		size_t Parts = 0;
		std::string Scene;
		FOnVRPackageRequestUpdate Delegate()
		{
			return FOnVRPackageRequestUpdate::CreateLambda([this](TSharedPtr<FVRPackageCache> Cache, int32 Progress) {
				if (Progress != -1)
				{
					return;
				}
				bDone = true;
				Final = Cache;
				if (Cache.IsValid())
				{
					std::error_code Error;
					for (fs::directory_iterator It(fs::path(S(Cache->PackageDir)) / "parts", Error), End; !Error && It != End; It.increment(Error))
					{
						++Parts;
					}
					Scene = ReadFile(fs::path(S(Cache->PackageDir)) / "scene.vrzim");
				}
			});
		}
	};
	// The outcome depends on timing, so the overlap is tried ten times, five times from the file
	// and five times by download.
	for (int Round = 0; Round < 10; ++Round)
	{
		// Odd rounds download the package twice, even rounds open the file twice.
		FReady First;
		FReady Second;
		if (Round % 2 == 0)
		{
			Manager().RequestFromFile(F(Zip.string()), First.Delegate());
			Manager().RequestFromFile(F(Zip.string()), Second.Delegate());
		}
		else
		{
			ASSERT_TRUE(Manager().RequestFromUrl(F(Base + "/files/many.vrpackage"), First.Delegate(), FVRPackageKeepNewest(), {}));
			ASSERT_TRUE(Manager().RequestFromUrl(F(Base + "/files/many.vrpackage"), Second.Delegate(), FVRPackageKeepNewest(), {}));
		}
		// Waits for both requests before the round ends, because their delegates write into First
		// and Second, which live for one round.
		ASSERT_TRUE(PumpUntil([&] { return First.bDone && Second.bDone; })) << Round;
		ASSERT_TRUE(First.Final.IsValid()) << Round << ": " << S(Manager().TakeRequestError(F(Zip.string())));
		ASSERT_TRUE(Second.Final.IsValid()) << Round << ": " << S(Manager().TakeRequestError(F(Zip.string())));
		EXPECT_EQ(First.Final->PackageDir, Second.Final->PackageDir) << Round;
		EXPECT_EQ(First.Final->SceneName, Second.Final->SceneName) << Round;
		for (const FReady* Ready : {&First, &Second})
		{
			EXPECT_EQ(Ready->Parts, 400u) << Round;
			EXPECT_EQ(Ready->Scene, std::string(200000, 'z')) << Round;
		}
	}
}

// Destroys a manager while its request is under way. The unpacking must finish and answer without
// using a member of the manager.
TEST_F(PackageManagerTest, AnUnpackingThatOutlivesItsManagerStillAnswersAndLeavesTheManagerAlone)
{
	const fs::path Zip = Work / "outlived.vrpackage";
	MakePackage(Work, Zip, PackageGuid, 400);
	FUpdates Updates;
	{
		// A separate manager and not the singleton, so that it can be destroyed at the end of this
		// block. Updates is declared outside, because the answer arrives later.
		FVornicVRPackageManager Own;
		Own.Init();
		Own.RequestFromFile(F(Zip.string()), Updates.Delegate());
		// Gone while its unpacking has only begun: the unpacking and its answer touch nothing of it.
	}
	// The answer is delivered on the game thread, so it still needs pumping although the manager
	// that took the request is gone.
	ASSERT_TRUE(PumpUntil([&] { return Updates.bDone; }));
	ASSERT_TRUE(Updates.Final.IsValid());
	EXPECT_EQ(ReadFile(fs::path(S(Updates.Final->PackageDir)) / "scene.vrzim"), std::string(200000, 'z'));
}

TEST_F(PackageManagerTest, AnOpenPackagesFolderIsReplacedWholeOrNotAtAll)
{
	const fs::path Zip = Work / "served" / "again.vrpackage";
	// A package of its own: the tests before it in this process leave folders of the shared one.
	MakePackage(Work, Zip, "7A9619FF-8B86-D011-B42D-00C04FC96501", 20);
	FUpdates Open;
	Manager().RequestFromFile(F(Zip.string()), Open.Delegate());
	ASSERT_TRUE(PumpUntil([&] { return Open.bDone; }));
	ASSERT_TRUE(Open.Final.IsValid()) << S(Manager().TakeRequestError(F(Zip.string())));
	const fs::path Folder = fs::path(S(Open.Final->PackageDir));
	// A file the open scene holds: it keeps reading after the folder is replaced.
	std::ifstream Held(Folder / "scene.vrzim", std::ios::binary);
	// On POSIX systems an open file stays readable through its descriptor after its name has been
	// removed or replaced. The read near the end of the test depends on that.
	ASSERT_TRUE(Held.good());

	// Opening the package again while it is in use, and failing: the open folder is as it was.
	{
		// The package has 24 files, the 20 parts and 4 others, so a limit of 5 refuses it. The
		// block restores the limit before the package is opened again.
		FPackageSetting Setting(TEXT("MaxUnpackedEntries"), TEXT("5"));
		FUpdates Refused;
		Manager().RequestFromFile(F(Zip.string()), Refused.Delegate());
		ASSERT_TRUE(PumpUntil([&] { return Refused.bDone; }));
		EXPECT_FALSE(Refused.Final.IsValid());
	}
	EXPECT_EQ(ReadFile(Folder / "scene.vrzim"), std::string(200000, 'z'));
	// part-19 is the last of the 20 parts, so its presence speaks for a folder that was not cut
	// short.
	EXPECT_TRUE(fs::exists(Folder / "parts" / "part-19.txt"));

	// Opening it again and succeeding: the same folder, whole, and nothing left beside it.
	FUpdates Again;
	Manager().RequestFromFile(F(Zip.string()), Again.Delegate());
	ASSERT_TRUE(PumpUntil([&] { return Again.bDone; }));
	ASSERT_TRUE(Again.Final.IsValid()) << S(Manager().TakeRequestError(F(Zip.string())));
	EXPECT_EQ(fs::path(S(Again.Final->PackageDir)), Folder);
	EXPECT_EQ(ReadFile(Folder / "scene.vrzim"), std::string(200000, 'z'));
	EXPECT_TRUE(fs::exists(Folder / "parts" / "part-19.txt"));
	std::string Start(5, '\0');
	// First read through the handle opened before the folder was replaced. It must still deliver
	// the start of the old scene.
	Held.read(Start.data(), Start.size());
	EXPECT_EQ(Start, "zzzzz");
	// New contents are prepared in a folder beside the final one, with ".staging" in its name.
	// Neither the refused nor the successful opening may leave one behind.
	for (const fs::directory_entry& Entry : fs::directory_iterator(Folder.parent_path()))
	{
		EXPECT_EQ(Entry.path().filename().string().find(".staging"), std::string::npos) << Entry.path();
	}
}

// Checks that writing a download does not depend on the game thread. The test therefore polls the
// disk and must not pump until the file is complete.
TEST_F(PackageManagerTest, DownloadedBytesReachTheDiskWithoutTheGameThread)
{
	const fs::path Served = Work / "served" / "big.vrpackage";
	// 8 << 20 is 8,388,608 bytes. They do not compress, so the download is about that large and
	// cannot hide in a few small buffers.
	MakePackage(Work, Served, PackageGuid, 0, NoiseBytes(8 << 20));
	const uintmax_t Size = fs::file_size(Served);
	const std::string Base = StartServer();
	// Taken before the request, so that the later check measures what the download adds and not
	// what was already waiting.
	const size_t QueuedBefore = FGameThreadQueue::Num();
	FUpdates Updates;
	ASSERT_TRUE(Manager().RequestFromUrl(F(Base + "/files/big.vrpackage"), Updates.Delegate(), FVRPackageKeepNewest(), {}));
	// The game thread runs nothing meanwhile; the whole package still reaches its file.
	bool bWritten = false;
	const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
	while (!bWritten && std::chrono::steady_clock::now() < Deadline)
	{
		for (const fs::path& File : DownloadedFiles(Root))
		{
			std::error_code Error;
			// Once true, it stays true for the remaining files of the pass. On an error file_size
			// returns the largest possible value, which does not match Size, so a file that
			// vanishes during the poll does no harm.
			bWritten = bWritten || fs::file_size(File, Error) == Size;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	EXPECT_TRUE(bWritten);
	// None of the body waits in the game-thread queue: what is queued does not grow with the size.
	EXPECT_LT(FGameThreadQueue::Num(), QueuedBefore + 64);
	// The first pumping since the request was made: the reports and the opening of the package
	// happen from here on.
	ASSERT_TRUE(PumpUntil([&] { return Updates.bDone; }));
	ASSERT_TRUE(Updates.Final.IsValid()) << S(Manager().TakeRequestError(F(Base + "/files/big.vrpackage")));
	EXPECT_EQ(fs::file_size(fs::path(S(Updates.Final->PackageDir)) / "scene.vrzim"), 8u << 20);
}

// A package whose archive claims, for every entry but its metadata, almost 4 GiB: 4 TiB in all.
void MakePackageClaimingHugeSizes(const fs::path& Work, const fs::path& Zip)
{
	const fs::path Folder = Work / "pkg-huge";
	WriteFile(Folder / (std::string(PackageGuid) + ".json"), PackageJson(PackageGuid));
	// The files are one byte each, so the real archive stays small while the sizes it claims are
	// changed below.
	for (int Index = 0; Index < 1024; ++Index)
	{
		WriteFile(Folder / "parts" / ("p" + std::to_string(Index)), "x");
	}
	ASSERT_TRUE(FVornicZipInside::CreateZipFromFolder(F(Folder.string()), F(Zip.string()), TEXT("json")));
	std::string Bytes = ReadFile(Zip);
	// Zip numbers are stored with the low byte first: the bytes 2e 00 read as 46. The cast to
	// uint8_t keeps a byte of 0x80 or more from turning negative where char is signed.
	auto U16 = [&Bytes](size_t At) { return size_t(uint8_t(Bytes[At])) | size_t(uint8_t(Bytes[At + 1])) << 8; };
	auto U32 = [&](size_t At) { return U16(At) | U16(At + 2) << 16; };
	// Searches from the back for the record that closes the zip. It holds the number of entries at
	// +10 and the offset of the directory at +16.
	const size_t End = Bytes.rfind(std::string("PK\x05\x06", 4));
	ASSERT_NE(End, std::string::npos);
	size_t At = U32(End + 16);
	for (size_t Entry = 0; Entry < U16(End + 10); ++Entry)
	{
		// Confirms that At stands on a directory entry before anything is changed. A wrong step in
		// the loop would otherwise overwrite unrelated bytes.
		ASSERT_EQ(Bytes.compare(At, 4, std::string("PK\x01\x02", 4)), 0);
		const std::string Name = Bytes.substr(At + 46, U16(At + 28));
		// The metadata keeps its true size, so the package can still be identified and gets as far
		// as the check of its limits.
		if (Name.find(".json") == std::string::npos)
		{
			// Replaces the unpacked size at +24 with 0xFFFFFFFE, or 4,294,967,294. One more would
			// be 0xFFFFFFFF, which in a zip means that the real size is held in a Zip64 field.
			Bytes.replace(At + 24, 4, std::string("\xfe\xff\xff\xff", 4));
		}
		// An entry is 46 fixed bytes followed by its name, extra field and comment, with their
		// lengths at +28, +30 and +32. An 8-byte name with neither of the others moves on by 54.
		At += 46 + U16(At + 28) + U16(At + 30) + U16(At + 32);
	}
	WriteFile(Zip, Bytes);
}

// Runs into one limit at a time and expects a fitting error, no folder and no claim file. At the
// end the package opens under the normal limits.
TEST_F(PackageManagerTest, UnpackingIsBoundedAndARefusalLeavesNothing)
{
	const fs::path Zip = Work / "capped.vrpackage";
	MakePackage(Work, Zip, PackageGuid, 10);
	const fs::path Huge = Work / "huge.vrpackage";
	MakePackageClaimingHugeSizes(Work, Huge);
	struct FCase
	{
		// Name labels a case in failure messages, Key and Value are the setting in force during
		// it, and Error is a fragment that the message must contain.
		const char* Name;
		fs::path Package;
		const TCHAR* Key;
		const TCHAR* Value;
		const char* Error;
	};
	// The small package has 14 files, over the 5 allowed, and a scene of 200,000 bytes, over the
	// 100,000 allowed. The huge one claims about 4.4 million million bytes, which the default
	// refuses. A cap of 9,000 million million lets it through, so there the free space decides.
	// "Unused" leaves the real settings alone.
	const FCase Cases[] = {
		{"entries", Zip, TEXT("MaxUnpackedEntries"), TEXT("5"), "entries"},
		{"bytes", Zip, TEXT("MaxUnpackedBytes"), TEXT("100000"), "bytes"},
		{"default bytes", Huge, TEXT("Unused"), TEXT(""), "bytes"},
		// Within a raised cap the archive still needs more space than any disk has.
		{"space", Huge, TEXT("MaxUnpackedBytes"), TEXT("9000000000000000"), "free space"},
	};
	for (const FCase& Case : Cases)
	{
		FPackageSetting Setting(Case.Key, Case.Value);
		FUpdates Updates;
		Manager().RequestFromFile(F(Case.Package.string()), Updates.Delegate());
		ASSERT_TRUE(PumpUntil([&] { return Updates.bDone; })) << Case.Name;
		EXPECT_FALSE(Updates.Final.IsValid()) << Case.Name;
		const std::string Error = S(Manager().TakeRequestError(F(Case.Package.string())));
		EXPECT_NE(Error.find(Case.Error), std::string::npos) << Case.Name << ": " << Error;
		// A refused package must not leave its claim either, or the id would look taken by this
		// process.
		EXPECT_FALSE(fs::exists(Root / PackageGuid)) << Case.Name;
		EXPECT_FALSE(fs::exists(Root / (std::string(PackageGuid) + ".claim"))) << Case.Name;
	}
	// Within the limits the same package opens.
	FUpdates Fine;
	Manager().RequestFromFile(F(Zip.string()), Fine.Delegate());
	ASSERT_TRUE(PumpUntil([&] { return Fine.bDone; }));
	EXPECT_TRUE(Fine.Final.IsValid()) << S(Manager().TakeRequestError(F(Zip.string())));
}

// The shape of a package that unpacked to 3.2 GB on every member's disk: valid metadata, then three
// directory entries of one deflated run (here 512 KiB, so that only the sharing is wrong with it).
TEST_F(PackageManagerTest, APackageWhoseEntriesShareTheirDataIsRefusedBeforeAnythingIsWritten)
{
	ZipDirectoryTesting::FCraftedZip Zip;
	Zip.Add(std::string(PackageGuid) + ".json", PackageJson(PackageGuid));
	// The data is stored once and three names point to it. Together they claim 3 x 524,288 =
	// 1,572,864 bytes, far below the limits, so a refusal can come from the sharing alone.
	const int Shared = Zip.AddLocal("a.vrzim", std::string(512 * 1024, '\0'));
	for (const char* Name : {"a.vrzim", "b.vrzim", "c.vrzim"})
	{
		Zip.List(Name, Shared);
	}
	fs::create_directories(Work / "served");
	ASSERT_TRUE(Zip.Write((Work / "served" / "shared.vrpackage").string()));
	const std::string Url = StartServer() + "/files/shared.vrpackage";
	for (const bool bPeer : {false, true})
	{
		FUpdates Updates;
		ASSERT_TRUE(Manager().RequestFromUrl(F(Url), Updates.Delegate(), FVRPackageKeepNewest(), {},
			bPeer ? FVornicVRPackageManager::GetPeerModelBounds() : FVRPackageBounds()));
		ASSERT_TRUE(PumpUntil([&] { return Updates.bDone; }));
		EXPECT_FALSE(Updates.Final.IsValid());
		const std::string Error = S(Manager().TakeRequestError(F(Url)));
		EXPECT_NE(Error.find("share their data"), std::string::npos) << Error;
		// Both places are checked in both rounds, since the bounds decide where the package would
		// have gone: Root for the user's own, Peers for another user's model.
		EXPECT_FALSE(fs::exists(Root / PackageGuid));
		EXPECT_FALSE(fs::exists(Root / "Peers" / PackageGuid));
	}
}

// Another user's model keeps within bounds of its own, well under the general ones; its own
// settings lower them, and within them the same package opens.
TEST_F(PackageManagerTest, APeersModelUnpacksWithinBoundsOfItsOwn)
{
	// The defaults, read before a case changes a setting: 67,108,864 bytes to download,
	// 536,870,912 bytes unpacked, and no filter on connections.
	const FVRPackageBounds Peer = FVornicVRPackageManager::GetPeerModelBounds();
	EXPECT_EQ(Peer.MaxDownloadBytes, 64ll << 20);
	EXPECT_EQ(Peer.MaxUnpackedBytes, 512ll << 20);
	EXPECT_EQ(Peer.MaxUnpackedEntries, 10000);
	EXPECT_FALSE(Peer.ConnectFilter);

	MakePackage(Work, Work / "served" / "avatar.vrpackage", PackageGuid, 10);
	const std::string Url = StartServer() + "/files/avatar.vrpackage";
	struct FCase
	{
		const TCHAR* Key;
		const TCHAR* Value;
		const char* Error;
	};
	// The first two rows are exceeded by the 200,000-byte scene and by the 14 files. The last row
	// changes nothing real, and its null Error marks the case that must succeed.
	const FCase Cases[] = {
		{TEXT("MaxPeerModelUnpackedBytes"), TEXT("100000"), "bytes"},
		{TEXT("MaxPeerModelUnpackedEntries"), TEXT("5"), "entries"},
		{TEXT("Unused"), TEXT(""), nullptr},
	};
	for (const FCase& Case : Cases)
	{
		FPackageSetting Setting(Case.Key, Case.Value);
		FUpdates Updates;
		ASSERT_TRUE(Manager().RequestFromUrl(F(Url), Updates.Delegate(), FVRPackageKeepNewest(), {}, FVornicVRPackageManager::GetPeerModelBounds()));
		ASSERT_TRUE(PumpUntil([&] { return Updates.bDone; }));
		const std::string Error = S(Manager().TakeRequestError(F(Url)));
		if (!Case.Error)
		{
			ASSERT_TRUE(Updates.Final.IsValid()) << Error;
			// Apart from the user's own packages.
			EXPECT_EQ(fs::path(S(Updates.Final->PackageDir)), Root / "Peers" / PackageGuid);
			continue;
		}
		EXPECT_FALSE(Updates.Final.IsValid()) << S(Case.Key);
		EXPECT_NE(Error.find(Case.Error), std::string::npos) << S(Case.Key) << ": " << Error;
		EXPECT_FALSE(fs::exists(Root / "Peers" / PackageGuid)) << S(Case.Key);
	}
}

// Run by ClaimsAreExclusiveBetweenProcesses in a second process: claims the entry named by the
// environment, says so and holds the claim until its stdin closes.
TEST(PackageClaimHelper, HoldClaim)
{
	// In an ordinary run the variable is absent and the test skips itself. Without that it would
	// wait on the terminal or on whatever stdin happens to be.
	const char* Entry = std::getenv("VORNIC_CLAIM_HELPER_ENTRY");
	if (!Entry)
	{
		GTEST_SKIP() << "only run as a helper process";
	}
	// Entry is a full path, which matters because the helper has a temporary root of its own,
	// different from that of the process that started it.
	const bool bClaimed = FVornicVRPackageManager::Get().ClaimTempEntry(F(Entry));
	std::printf("%s\n", bClaimed ? "claimed" : "refused");
	// Output to a pipe is buffered in blocks. Without the flush the line would stay here while
	// this process waits on stdin and its parent waits for the line.
	std::fflush(stdout);
	char C = 0;
	// read returns 0 when the parent closes its end in Stop, and the process then ends with its
	// claim. The bytes themselves do not matter.
	while (read(0, &C, 1) == 1)
	{
	}
}

// Uses a second process as the other holder, because a claim has to work between programs and has
// to lapse when its holder ends.
TEST_F(PackageManagerTest, ClaimsAreExclusiveBetweenProcesses)
{
	// A fresh id keeps the entry apart from the folders of other tests. The folder itself is made
	// here, since a claim concerns an entry and does not unpack one.
	const std::string Entry = (Root / S(FGuid::NewGuid().ToString().ToLower())).string();
	fs::create_directories(Entry);
	FChild Other;
	// Runs this same test program again, narrowed to the helper test. The path is resolved in the
	// child after the fork, where it still names the same program.
	ASSERT_TRUE(Other.Start({"/proc/self/exe", "--gtest_filter=PackageClaimHelper.HoldClaim"}, {"VORNIC_CLAIM_HELPER_ENTRY=" + Entry}));
	std::string Line;
	// Skips the lines Google Test prints before the helper's own. An empty line also ends the
	// loop, since ReadLine returns one when the helper has died; the assertion below then fails
	// and the loop does not go on for ever.
	while ((Line = Other.ReadLine()) != "claimed" && Line != "refused" && !Line.empty() && Line.find("claim") == std::string::npos)
	{
	}
	ASSERT_EQ(Line, "claimed");

	// Held by a live process: no claim for us, and cleaning up earlier runs leaves it alone.
	EXPECT_FALSE(Manager().ClaimTempEntry(F(Entry)));
	// Spares the entry because its holder is alive. The same call after the holder has gone and
	// the claim is released removes it.
	Manager().CleanTempEntries(false);
	EXPECT_TRUE(fs::exists(Entry));

	// The other process ends: its entry is now left over from an earlier run.
	Other.Stop(false);
	// The claim file of a process that has ended does not stand in the way of a new claim.
	EXPECT_TRUE(Manager().ClaimTempEntry(F(Entry)));
	Manager().ReleaseTempEntry(F(Entry));
	Manager().CleanTempEntries(false);
	EXPECT_FALSE(fs::exists(Entry));
	EXPECT_FALSE(fs::exists(Entry + ".claim"));
}

// Builds an encrypted package by hand, then checks the key name, the choice among several keys,
// the decryption, and the download of the still encrypted file.
TEST_F(PackageManagerTest, EnterprisePackagesOpenWithTheirKeyOnly)
{
	MakePackage(Work, Work / "inner.vrpackage");
	// Written with a line break at the end. The name is expected back without it.
	WriteFile(Work / "keyname.txt", "Acme keys\n");
	WriteFile(Work / "proof.txt", "proof");
	const fs::path Enterprise = Work / "served" / "e.evrpackage";
	TArray<FVornicZipSource> Entries;
	// The name is read by a call that gets no key, so that a suitable key can be looked up first.
	// The proof and the inner package are both stored under "k-2".
	Entries.Add({TEXT("keyname"), F((Work / "keyname.txt").string()), FString()});
	Entries.Add({TEXT("proof"), F((Work / "proof.txt").string()), TEXT("k-2")});
	Entries.Add({TEXT("vrpackage"), F((Work / "inner.vrpackage").string()), TEXT("k-2")});
	ASSERT_TRUE(FVornicZipInside::CreateZip(Entries, F(Enterprise.string())));

	FString KeyName;
	ASSERT_TRUE(FVornicVRPackageManager::ReadEnterpriseKeyName(F(Enterprise.string()), KeyName));
	EXPECT_EQ(KeyName, FString(TEXT("Acme keys")));
	TArray<FVRPackageEnterpriseKey> Keys;
	// Both keys carry the name found in the package, so the name alone does not decide. The key
	// that really opens it must be found, here the one with id 2.
	Keys.Add({1, TEXT("Acme keys"), TEXT("k-1")});
	Keys.Add({2, TEXT("Acme keys"), TEXT("k-2")});
	TOptional<FVRPackageEnterpriseKey> Found = FVornicVRPackageManager::FindOpeningKey(F(Enterprise.string()), Keys);
	ASSERT_TRUE(Found.IsSet());
	EXPECT_EQ(Found->Id, 2);
	// What remains has the right name but does not open the package, so the answer must be unset
	// and not the nearest match.
	Keys.RemoveAt(1);
	EXPECT_FALSE(FVornicVRPackageManager::FindOpeningKey(F(Enterprise.string()), Keys).IsSet());

	FString Inner;
	EXPECT_FALSE(Manager().DecryptEnterprisePackage(F(Enterprise.string()), TEXT("k-1"), Inner));
	ASSERT_TRUE(Manager().DecryptEnterprisePackage(F(Enterprise.string()), TEXT("k-2"), Inner));
	EXPECT_EQ(ReadFile(S(Inner)), ReadFile(Work / "inner.vrpackage"));
	// A plain package is refused here even with a key that is right for the other one: it has no
	// encrypted package inside.
	EXPECT_FALSE(Manager().DecryptEnterprisePackage(F((Work / "inner.vrpackage").string()), TEXT("k-2"), Inner));

	const std::string Base = StartServer();
	FUpdates Updates;
	// This request ends with the downloaded file still encrypted. The result carries enterprise
	// metadata with the local path, and decrypting is a separate step for the caller.
	Manager().RequestEnterprisePackageFromUrl(F(Base + "/files/e.evrpackage"), Updates.Delegate());
	ASSERT_TRUE(PumpUntil([&] { return Updates.bDone; }));
	ASSERT_TRUE(Updates.Final.IsValid());
	ASSERT_TRUE(Updates.Final->MetaData.IsValid());
	// The static_cast below is not checked at run time, so the type number has to be asserted
	// first.
	ASSERT_EQ(GetVRPackageMetaDataType(*Updates.Final->MetaData), 1);
	const FEnterpriseVRPackageMetaData& Meta = static_cast<const FEnterpriseVRPackageMetaData&>(*Updates.Final->MetaData);
	EXPECT_EQ(ReadFile(S(Meta.LocalPath)), ReadFile(Enterprise));
}
// Covers the image store that goes with the packages: naming, the size cap, failed requests, and
// what is removed at shutdown.
TEST_F(PackageManagerTest, ImagesAreStoredUnderTheirFileNameAndRemovedAtShutdown)
{
	WriteFile(Work / "served" / "thumb.png", "PNGDATA");
	// One byte more than the cap allows, the smallest body that must be refused.
	WriteFile(Work / "served" / "heavy.png", std::string(size_t(FCappedResponseBody::PictureBytes) + 1, 'x'));
	const std::string Base = StartServer();
	FVornicImageTransfareManager* Images = FVornicImageTransfareManager::Get();
	Images->Init();
	struct FResult
	{
		bool bDone = false;
		int32 Code = -1;
		FString Path;
	};
	// Turns the asynchronous request into a blocking one. The callback writes into the local
	// Result by reference, so the helper pumps until the answer is there before it returns a copy.
	auto Request = [&](const std::string& Url) {
		FResult Result;
		Images->RequestImageFromUrl(F(Url), FOnImageTransferComplete::CreateLambda([&Result](int32 Code, FString Path) {
			Result = {true, Code, Path};
		}));
		EXPECT_TRUE(PumpUntil([&] { return Result.bDone; })) << Url;
		return Result;
	};
	// The query is not part of the stored name: "thumb.png?size=2" is kept as "thumb.png".
	const FResult Stored = Request(Base + "/files/thumb.png?size=2");
	EXPECT_EQ(Stored.Code, 200);
	EXPECT_EQ(fs::path(S(Stored.Path)), fs::path(S(Images->GetCacheDir())) / "thumb.png");
	EXPECT_EQ(ReadFile(S(Stored.Path)), "PNGDATA");

	// A body longer than the cap stores nothing.
	const FResult Heavy = Request(Base + "/files/heavy.png");
	EXPECT_TRUE(Heavy.Path.IsEmpty());
	EXPECT_FALSE(fs::exists(fs::path(S(Images->GetCacheDir())) / "heavy.png"));

	// The server's status is passed on, and the empty path tells the caller that there is no file.
	const FResult Missing = Request(Base + "/files/none.png");
	EXPECT_EQ(Missing.Code, 404);
	EXPECT_TRUE(Missing.Path.IsEmpty());
	// An address without a file name, one that ends in "..", and one with another scheme. They
	// give no path, since the file name is taken from the address and must not lead out of the
	// cache folder.
	for (const std::string& Bad : {Base + "/files/", Base + "/files/..", std::string("ftp://127.0.0.1/x.png")})
	{
		EXPECT_TRUE(Request(Bad).Path.IsEmpty()) << Bad;
	}

	// Stands for a file that another process put in the same cache folder. Shutdown must go by
	// what this manager stored and not empty the folder.
	const fs::path Foreign = fs::path(S(Images->GetCacheDir())) / "other-process.png";
	WriteFile(Foreign, "x");
	Images->Shutdown();
	EXPECT_FALSE(fs::exists(S(Stored.Path)));
	EXPECT_TRUE(fs::exists(Foreign));
	// The file survives Shutdown by design, so the test removes it itself.
	fs::remove(Foreign);
}
} // namespace
