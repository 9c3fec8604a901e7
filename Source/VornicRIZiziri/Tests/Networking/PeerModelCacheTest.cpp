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

	// What a request's folder held when the request reported it ready, and its folder.
	struct FPeerCacheReport
	{
		bool bDone = false;
		fs::path Folder;
		std::string Scene;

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
					Scene = PeerCacheRead(Folder / "scene.vrzim");
				}
			});
		}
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

		// A package naming this test's GUID whose scene holds Scene.
		fs::path Package(const std::string& Name, const std::string& Scene)
		{
			ZipDirectoryTesting::FCraftedZip Zip;
			Zip.Add(Guid + ".json", "{\"Package\":{\"GUID\":\"" + Guid + "\",\"Title\":\"" + Name + "\"},"
									"\"Resources\":[{\"GUID\":\"scene\",\"Link\":\"scene.vrzim\",\"Version\":\"1\",\"Type\":\"vrzim\"}]}");
			Zip.Add("scene.vrzim", Scene);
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
