// Another user's model is a package whose metadata names any GUID it likes. Fetched for that user
// (with the bounds of other users' models, from the local stand-in server), it must neither replace
// nor be handed out as a package this viewer holds for its own user, and every request gets the
// package it asked for, however many name the same GUID.
#include "Managers/VornicVRPackageManager.h"
#include "Misc/Guid.h"
#include "Networking/VornicPeerModels.h"
#include "Package/VRPackageTypes.h"
#include "TestServers.h"
#include "Tests/GameThreadPump.h"
#include "Tests/ScopedSetting.h"
#include "ZipDirectory/CraftedZip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{
	FString PeerCacheText(const std::string& Text) { return FString(UTF8_TO_TCHAR(Text.c_str())); }
	std::string PeerCacheStd(const FString& Text) { return std::string(TCHAR_TO_UTF8(*Text)); }

	std::string PeerCacheRead(const fs::path& Path)
	{
		std::ifstream In(Path, std::ios::binary);
		std::stringstream Buffer;
		Buffer << In.rdbuf();
		return Buffer.str();
	}

	// What a request's folder held when the request reported it ready, and its folder. With bHold
	// the report keeps the request's entry, as a scene that shows the model does.
	struct FPeerCacheReport
	{
		bool bDone = false;
		bool bHold = false;
		fs::path Folder;
		fs::path Download;
		std::string Scene;
		TSharedPtr<FVRPackageCache> Held;

		FOnVRPackageRequestUpdate Delegate()
		{
			return FOnVRPackageRequestUpdate::CreateLambda([this](TSharedPtr<FVRPackageCache> Cache, int32 Progress) {
				if (Progress != -1)
				{
					return;
				}
				bDone = true;
				if (Cache.IsValid())
				{
					Folder = PeerCacheStd(Cache->PackageDir);
					Download = PeerCacheStd(Cache->PackagePath);
					Scene = PeerCacheRead(Folder / "scene.vrzim");
					Held = bHold ? Cache : nullptr;
				}
			});
		}
	};

	// A package setting of Engine.ini for the test's time.
	struct FPeerCacheSetting : VornicTests::FScopedSetting
	{
		FPeerCacheSetting(const TCHAR* Key, const TCHAR* Value) : FScopedSetting(TEXT("VornicPackages"), Key, Value) {}
	};

	class PeerModelCache : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			char Template[] = "/tmp/vornic-peercache-XXXXXX";
			ASSERT_NE(mkdtemp(Template), nullptr);
			Work = Template;
			// A GUID of this test alone: test programs running side by side share the temporary root.
			Guid = PeerCacheStd(FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens));
		}
		void TearDown() override
		{
			FVornicVRPackageManager::Get().Shutdown();
			FGameThreadQueue::Drain();
			std::error_code Ignored;
			fs::remove_all(Work, Ignored);
		}

		// A package naming this test's GUID (or PackageGuid) whose scene holds Scene, stored.
		fs::path Package(const std::string& Name, const std::string& Scene, const std::string& PackageGuid = std::string())
		{
			const std::string& Named = PackageGuid.empty() ? Guid : PackageGuid;
			ZipDirectoryTesting::FCraftedZip Zip;
			Zip.Add(Named + ".json", "{\"Package\":{\"GUID\":\"" + Named + "\",\"Title\":\"" + Name + "\"},"
									 "\"Resources\":[{\"GUID\":\"scene\",\"Link\":\"scene.vrzim\",\"Version\":\"1\",\"Type\":\"vrzim\"}]}");
			Zip.Add("scene.vrzim", Scene, false);
			const fs::path Path = Work / (Name + ".vrpackage");
			EXPECT_TRUE(Zip.Write(Path.string()));
			return Path;
		}

		// Fetches the package from the stand-in server as another user's model is fetched. The
		// server is on loopback, which the public-address filter refuses at the connection (the
		// address filter's own tests cover that); everything else is the other users' model path.
		bool RequestForPeer(const fs::path& Zip, FPeerCacheReport& Report)
		{
			FVRPackageBounds Bounds = VornicPeerModels::Bounds();
			Bounds.ConnectFilter = nullptr;
			return FVornicVRPackageManager::Get().RequestFromUrl(PeerCacheText(Server.Url("/file?path=" + Zip.string())), Report.Delegate(),
				FVRPackageKeepNewest(), TMap<FString, FString>(), Bounds);
		}

		fs::path Work;
		std::string Guid;
		VornicTest::FHttpTestServer Server;
	};
}

TEST_F(PeerModelCache, APeersPackageNamingAHeldPackagesGuidNeitherReplacesItNorIsServedIt)
{
	const std::string Own = "the user's own scene";
	const std::string Peer = "another user's scene";
	const fs::path OwnZip = Package("own", Own);
	const fs::path PeerZip = Package("peer", Peer);

	FPeerCacheReport Opened;
	FVornicVRPackageManager::Get().RequestFromFile(PeerCacheText(OwnZip.string()), Opened.Delegate());
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Opened.bDone; }));
	ASSERT_FALSE(Opened.Folder.empty()) << PeerCacheStd(FVornicVRPackageManager::Get().TakeRequestError(PeerCacheText(OwnZip.string())));
	ASSERT_EQ(Opened.Scene, Own);

	FPeerCacheReport Fetched;
	ASSERT_TRUE(RequestForPeer(PeerZip, Fetched));
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Fetched.bDone; }));
	ASSERT_FALSE(Fetched.Folder.empty());
	EXPECT_EQ(Fetched.Scene, Peer);
	EXPECT_NE(Fetched.Folder, Opened.Folder);
	EXPECT_EQ(PeerCacheRead(Opened.Folder / "scene.vrzim"), Own) << "the open scene's folder was replaced";

	// Asked again, each side gets its own package and leaves the other's where it was.
	FPeerCacheReport Reopened;
	FVornicVRPackageManager::Get().RequestFromFile(PeerCacheText(OwnZip.string()), Reopened.Delegate());
	FPeerCacheReport Refetched;
	ASSERT_TRUE(RequestForPeer(PeerZip, Refetched));
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Reopened.bDone && Refetched.bDone; }));
	EXPECT_EQ(Reopened.Folder, Opened.Folder);
	EXPECT_EQ(Reopened.Scene, Own);
	EXPECT_EQ(Refetched.Scene, Peer);
	EXPECT_EQ(PeerCacheRead(Opened.Folder / "scene.vrzim"), Own);
	EXPECT_EQ(PeerCacheRead(Fetched.Folder / "scene.vrzim"), Peer);
}

// Three packages of one GUID asked for at once (two of the user's own from different files, one
// for another user): each request reports its own package, and keeps it, whichever unpacking
// runs first or is still waiting to be reported when the next one starts.
TEST_F(PeerModelCache, RequestsStartedTogetherForOneGuidEachGetTheirOwnPackage)
{
	const std::string First = "the user's first scene";
	const std::string Second = "the user's second scene";
	const std::string Peer = "another user's scene";
	const fs::path FirstZip = Package("first", First);
	const fs::path SecondZip = Package("second", Second);
	const fs::path PeerZip = Package("peer", Peer);
	for (int Round = 0; Round < 3; ++Round)
	{
		FPeerCacheReport Fetched;
		FPeerCacheReport FirstOpened;
		FPeerCacheReport SecondOpened;
		ASSERT_TRUE(RequestForPeer(PeerZip, Fetched));
		FVornicVRPackageManager::Get().RequestFromFile(PeerCacheText(FirstZip.string()), FirstOpened.Delegate());
		FVornicVRPackageManager::Get().RequestFromFile(PeerCacheText(SecondZip.string()), SecondOpened.Delegate());
		ASSERT_TRUE(VornicTests::PumpUntil([&] { return Fetched.bDone && FirstOpened.bDone && SecondOpened.bDone; })) << Round;
		const std::vector<std::pair<const FPeerCacheReport*, const std::string*>> Expected = {
			{&Fetched, &Peer}, {&FirstOpened, &First}, {&SecondOpened, &Second}};
		for (const auto& [Report, Scene] : Expected)
		{
			ASSERT_FALSE(Report->Folder.empty()) << Round;
			EXPECT_EQ(Report->Scene, *Scene) << Round << ": " << Report->Folder;
			EXPECT_EQ(PeerCacheRead(Report->Folder / "scene.vrzim"), *Scene) << Round << ": " << Report->Folder;
		}
	}
}

// The models of other users take a folder each, and many users (or one naming many GUIDs) could
// fill the disk: the cache keeps within its total. A new model makes room by removing the models
// that have waited longest and that nothing holds; when the models held fill it, the new one is
// refused. No model's download stays once it is unpacked.
TEST_F(PeerModelCache, ItsTotalIsKeptByRemovingTheOldestModelsNotInUseOrByRefusingANewOne)
{
	const FPeerCacheSetting PerModel(TEXT("MaxPeerModelUnpackedBytes"), TEXT("60000"));
	const FPeerCacheSetting Total(TEXT("MaxPeerModelCacheBytes"), TEXT("150000"));
	const std::string Scene(40000, 's');
	auto Fetch = [&](const std::string& Name, bool bHold, FPeerCacheReport& Report) {
		const fs::path Zip = Package(Name, Scene + Name, PeerCacheStd(FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens)));
		Report.bHold = bHold;
		ASSERT_TRUE(RequestForPeer(Zip, Report));
		ASSERT_TRUE(VornicTests::PumpUntil([&] { return Report.bDone; })) << Name;
		// The unpacking thread removes the download as it ends, which may be just after the result
		// reached this thread: the test waits for that, not for a time.
		VornicTests::PumpUntil([&] { return !fs::exists(Report.Download) && !fs::exists(Report.Download.string() + ".claim"); });
	};
	FPeerCacheReport Dropped, First, Second, Third, Refused;
	Fetch("dropped", false, Dropped);
	Fetch("first", true, First);
	Fetch("second", true, Second);
	for (const FPeerCacheReport* Report : {&Dropped, &First, &Second})
	{
		ASSERT_FALSE(Report->Folder.empty());
		EXPECT_FALSE(fs::exists(Report->Download)) << "the download stays after unpacking: " << Report->Download;
		EXPECT_FALSE(fs::exists(Report->Download.string() + ".claim")) << Report->Download;
	}
	EXPECT_TRUE(fs::exists(Dropped.Folder)) << "removed while the cache had room";

	// No room for a fourth: the model nothing holds goes, the held ones stay.
	Fetch("third", true, Third);
	ASSERT_FALSE(Third.Folder.empty());
	EXPECT_FALSE(fs::exists(Dropped.Folder));
	EXPECT_EQ(PeerCacheRead(First.Folder / "scene.vrzim"), Scene + "first");
	EXPECT_EQ(PeerCacheRead(Second.Folder / "scene.vrzim"), Scene + "second");
	EXPECT_EQ(PeerCacheRead(Third.Folder / "scene.vrzim"), Scene + "third");

	// Every model is held and there is no room: the new one is refused, and nothing of it stays.
	Fetch("refused", true, Refused);
	EXPECT_TRUE(Refused.Folder.empty());
	EXPECT_FALSE(fs::exists(Refused.Download));
	for (const FPeerCacheReport* Report : {&First, &Second, &Third})
	{
		EXPECT_TRUE(fs::exists(Report->Folder / "scene.vrzim")) << Report->Folder;
	}

	// Once the oldest held model is let go, the same model finds room in its place.
	First.Held.Reset();
	FPeerCacheReport Admitted;
	Fetch("admitted", true, Admitted);
	EXPECT_FALSE(Admitted.Folder.empty());
	EXPECT_FALSE(fs::exists(First.Folder));
	EXPECT_TRUE(fs::exists(Second.Folder / "scene.vrzim"));
}
