// Links from outside the library: their kinds, the data of invitation, session and package links,
// and the configuration links that add enterprise keys (checked before the user is asked, asked by
// the key's name alone, stored once, secrets compared exactly) or set device attributes (asked by
// their names, set only when confirmed); a join-session link reaches the party manager.
#include "Algo/Count.h"
#include "Components/Button.h"
#include "GUI/UserPortal/NewPortalUI/Common/VornicNewPortalTextButton.h"
#include "GUI/UserPortal/NewPortalUI/DesktopShell/VornicNewPortalDesktopConfirmModal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalController.h"
#include "Managers/VornicContentRecords.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicPartyManager.h"
#include "Managers/VornicUIManager.h"
#include "Managers/VornicURLProtocolsManager.h"
#include "Managers/VornicVRPackageGameManager.h"
#include "Misc/Base64.h"
#include "Misc/Paths.h"
#include "System/VornicLocalPackage.h"
#include "UObject/UObjectGlobals.h"
#include "../Portal/PortalTestWorld.h"
#include "../System/VornicSystemTestEnvironment.h"

#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>

namespace
{
	// Builds a key link with the name's parameter left open, because links may call it "key_name"
	// or "name". Both values travel as Base64: "Plant A" becomes "UGxhbnQgQQ==", put into the
	// query without percent-encoding.
	FString KeyLink(const FString& NameParam, const FString& Name, const FString& Secret)
	{
		return FString::Printf(TEXT("vornic://enterprise_key.add?%s=%s&key_secret=%s"), *NameParam, *FBase64::Encode(Name), *FBase64::Encode(Secret));
	}
}

TEST(PortalLinks, EachLinkHasOneKindAndOnlyTrimmedLinksAreDispatched)
{
	struct FCase
	{
		const TCHAR* Link;
		EVornicLinkType Type;
		bool bSupported;
	};
	// Kind and support are separate answers: an unknown vornic action is supported yet has no
	// kind, and so is a bare numeric address with a port, which loses support once a path follows.
	// The second row has leading spaces, and these functions do not trim. An invite parameter wins
	// over a "/join-session/" found later in the same link.
	const FCase Cases[] = {
		{TEXT("vornicvr://https//h/p.vrpackage"), EVornicLinkType::Package, true},
		{TEXT("  VORNICVR://https//h/p.vrpackage"), EVornicLinkType::Unknown, false},
		{TEXT("vornicinvite://x?invite=abc"), EVornicLinkType::Invite, true},
		{TEXT("https://w.example/invite.html?invite=abc&x=/join-session/1"), EVornicLinkType::Invite, true},
		{TEXT("https://w.example/join-session/1234/"), EVornicLinkType::ScheduledSession, true},
		{TEXT("VORNIC://Encryption_Key.add?name=YQ=="), EVornicLinkType::EnterpriseKey, true},
		{TEXT("vornic://device_attribute.set?data=e30="), EVornicLinkType::DeviceAttribute, true},
		{TEXT("vornic://secure_package.add?path=eA=="), EVornicLinkType::EnterprisePackage, true},
		{TEXT("vornic://enterprise_package.add_list?path=eA=="), EVornicLinkType::EnterprisePackageList, true},
		{TEXT("vornic://no_such_action?x=1"), EVornicLinkType::Unknown, true},
		{TEXT("http://192.168.1.20:9000/"), EVornicLinkType::Unknown, true},
		{TEXT("http://192.168.1.20:9000/more"), EVornicLinkType::Unknown, false},
		{TEXT("http://example.com:9000/"), EVornicLinkType::Unknown, false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(UVornicURLProtocolsManager::GetLinkType(Case.Link), Case.Type) << TCHAR_TO_UTF8(Case.Link);
		EXPECT_EQ(UVornicURLProtocolsManager::IsLinkSupported(Case.Link), Case.bSupported) << TCHAR_TO_UTF8(Case.Link);
	}
	// Being supported is not enough to succeed: HandleURL fails the first link for its missing
	// kind and the second for its address, with the same title. The message stays empty, so the
	// title has to say it all.
	UVornicURLProtocolsManager* Manager = NewObject<UVornicURLProtocolsManager>();
	const FHandleURLResult Unknown = Manager->HandleURL(TEXT("vornic://no_such_action?x=1"));
	EXPECT_FALSE(Unknown.bSuccess);
	EXPECT_EQ(Unknown.Title, TEXT("Not Supported Link!"));
	EXPECT_TRUE(Unknown.Message.IsEmpty());
	EXPECT_EQ(Manager->HandleURL(TEXT("http://example.com:9000/")).Title, TEXT("Not Supported Link!"));
	// Share addresses are normalised; a port with a sign is no port.
	FString Address;
	// The scheme and everything from the first slash after the host fall away, leaving host and
	// port.
	ASSERT_TRUE(VornicLocalPackage::ParseAddress(TEXT("HTTP://PC-Studio.local:9000/x"), Address));
	EXPECT_EQ(Address, TEXT("pc-studio.local:9000"));
	EXPECT_FALSE(VornicLocalPackage::ParseAddress(TEXT("pc-studio.local:+80"), Address));
	// Trimmed, a capitalised package link is a package link.
	const FHandleURLResult Package = Manager->HandleURL(TEXT("  VORNICVR://https//h/p.vrpackage  "));
	// HandleURL trims before it asks for the kind, so a text that GetLinkType calls Unknown
	// because of its spaces is still opened here. The empty title leaves the caller nothing to
	// show.
	EXPECT_TRUE(Package.bSuccess);
	EXPECT_TRUE(Package.Title.IsEmpty());
}

TEST(PortalLinks, InvitationAndSessionDataComeOutOfTheirLinks)
{
	// In the app's own scheme the equals signs are dropped from the value, so "abc==" arrives as
	// "abc".
	EXPECT_EQ(UVornicURLProtocolsManager::InviteDataOf(TEXT("vornicinvite://join?x=1&invite=abc==")), TEXT("abc"));
	EXPECT_EQ(UVornicURLProtocolsManager::InviteDataOf(TEXT("vornicinvite://join?other=2")), TEXT(""));
	// Read as a travel address: options start at the first "?" even with nothing before it, and a
	// "#" ends them.
	EXPECT_EQ(UVornicURLProtocolsManager::InviteDataOf(TEXT("vornicinvite://?invite=abc==")), TEXT("abc"));
	EXPECT_EQ(UVornicURLProtocolsManager::InviteDataOf(TEXT("VornicInvite://?INVITE=abc#frag")), TEXT("abc"));
	// Decoding comes before the equals signs are removed: "a%3Db%3D" becomes "a=b=" and then "ab".
	EXPECT_EQ(UVornicURLProtocolsManager::InviteDataOf(TEXT("vornicinvite://join?invite=a%3Db%3D")), TEXT("ab"));
	EXPECT_EQ(UVornicURLProtocolsManager::HttpInviteDataOf(TEXT("https://w/invite.html?invite=abc&utm=1")), TEXT("abc"));
	EXPECT_EQ(UVornicURLProtocolsManager::HttpInviteDataOf(TEXT("https://w/invite.html?invite=abc#top")), TEXT("abc"));
	// Web invitations follow another rule: the value is decoded but keeps its equals signs, so
	// "a%2Bb==" becomes "a+b==". The page name matches in any case.
	EXPECT_EQ(UVornicURLProtocolsManager::HttpInviteDataOf(TEXT("https://w/Invite.html?invite=a%2Bb==")), TEXT("a+b=="));
	EXPECT_EQ(UVornicURLProtocolsManager::ScheduledSessionIdOf(TEXT("https://w/join-session/1234/")), TEXT("1234"));
	EXPECT_EQ(UVornicURLProtocolsManager::ScheduledSessionIdOf(TEXT("https://w/join-session/1234?x=1")), TEXT("1234?x=1"));
}

TEST(PortalLinks, PackageLinksBecomeTheRecordThatOpensThem)
{
	// One record is reused for all the links of this test, so values left from an earlier link
	// would show up in the later checks.
	FExternalModelData Data;
	ASSERT_TRUE(FVornicVRPackageGameManager::ParseBrowserVRLink(TEXT("vornicvr://https//h/p.vrpackage?TCAPI=Yes&guid=%22a%22"), Data));
	// The link's target has no colon after https; the parser puts it back to make a web address.
	EXPECT_EQ(Data.Package, TEXT("https://h/p.vrpackage"));
	// "Yes" is turned into "true", and the parameter's name matches in any case.
	EXPECT_EQ(Data.IsTCAPI, TEXT("true"));
	// The guid is decoded to "a" in quotes and then loses the quotes, while LaunchUrl below keeps
	// the query exactly as it came, still encoded.
	EXPECT_EQ(Data.PackageGuid, TEXT("a"));
	EXPECT_EQ(Data.LaunchUrl, TEXT("TCAPI=Yes&guid=%22a%22"));

	// Without tcapi (or with it overridden, or bare) the parameters stay out of the record.
	for (const TCHAR* Link : {TEXT("vornicvr://C%3A/p.vrpackage?guid=a"), TEXT("vornicvr://C%3A/p.vrpackage?tcapi=1&guid=a&TCAPI=0"),
			 TEXT("vornicvr://C%3A/p.vrpackage?tcapi&guid=a")})
	{
		// The three links switch tcapi off in different ways: the first lacks it, in the second
		// the later TCAPI=0 overrides tcapi=1, and in the third it has no value.
		ASSERT_TRUE(FVornicVRPackageGameManager::ParseBrowserVRLink(Link, Data));
		EXPECT_EQ(Data.IsTCAPI, TEXT("false")) << TCHAR_TO_UTF8(Link);
		EXPECT_EQ(Data.Package, TEXT("C:/p.vrpackage"));
		// The record still held the guid "a" from the first link, so an empty guid here means that
		// parsing clears old values as well as leaving out new ones.
		EXPECT_TRUE(Data.PackageGuid.IsEmpty());
	}
	// An http(s) vrpackage parameter replaces the target with tcapi; a second "?" stays in the query.
	ASSERT_TRUE(FVornicVRPackageGameManager::ParseBrowserVRLink(TEXT("vornicvr://http//x/a?tcapi=on&vrpackage=https://y/b.vrpackage?v=2"), Data));
	// The query begins at the first question mark; the one before "v=2" belongs to the vrpackage
	// value, which replaces the link's own target.
	EXPECT_EQ(Data.Package, TEXT("https://y/b.vrpackage?v=2"));
	// A quote in the scene would break out of the launch text: refused.
	EXPECT_FALSE(FVornicVRPackageGameManager::ParseBrowserVRLink(TEXT("vornicvr://x%22%20-evil.vrpackage"), Data));
}

TEST(PortalLinks, APackageLinkNamesAWebAddressARelativeNameOrAPackageOrSceneFileWithNoParentStep)
{
	struct FCase
	{
		const TCHAR* Link;
		bool bOpened;
	};
	// Targets are judged after decoding, so "%2F" and "%5C" count as separators just like the
	// plain characters. A parent step is refused only as a whole step in a file path: "a..b"
	// passes, and so does "/a/../" inside a web address. Absolute paths need a scene or package
	// extension in any case, while a relative name such as "packages.example.org/42" needs none.
	// Ports run from 1 to 65535, so 0 and 65536 fail.
	const FCase Cases[] = {
		{TEXT("vornicvr://..%2F..%2Fetc%2Fpasswd"), false},
		{TEXT("vornicvr:///etc/passwd"), false},
		{TEXT("vornicvr:///lib/../../etc/shadow.vrsim"), false},
		{TEXT("vornicvr://lib%5C..%5C..%5Cp.vrpackage"), false},
		{TEXT("vornicvr://../p.vrpackage"), false},
		{TEXT("vornicvr://C%3A/tools/run.exe"), false},
		{TEXT("vornicvr:///home/u/.ssh/id_rsa"), false},
		{TEXT("vornicvr://%5C%5Chost%5Cshare%5Cnotes.txt"), false},
		{TEXT("vornicvr://x.vrsim?tcapi=1&vrpackage=http..%2F..%2Fetc%2Fpasswd"), false},
		// Other schemes, home folders and network shares, whatever their extension.
		{TEXT("vornicvr://file:///etc/passwd"), false},
		{TEXT("vornicvr://FILE:%2F%2F%2Flib%2Fp.vrpackage"), false},
		{TEXT("vornicvr://javascript:alert(1)//p.vrpackage"), false},
		{TEXT("vornicvr://data:text/html,x.vrsim"), false},
		{TEXT("vornicvr://~/p.vrpackage"), false},
		{TEXT("vornicvr://~u/scenes/tour.vrsim"), false},
		{TEXT("vornicvr://%5C%5Chost%5Cshare%5Cx.vrpackage"), false},
		{TEXT("vornicvr:////host/share/x.vrpackage"), false},
		{TEXT("vornicvr://%5C/host/share/x.vrpackage"), false},
		{TEXT("vornicvr://%20/etc/passwd"), false},
		// Scene files a link has no business opening, and words taken for a host before a port.
		{TEXT("vornicvr:///dev/zero.vrsim"), false},
		{TEXT("vornicvr:///proc/self/fd/0.vrpackage"), false},
		{TEXT("vornicvr:///home/u/.ssh/id_rsa#.vrpackage"), false},
		{TEXT("vornicvr:///home/u/.config/x.vrsim"), false},
		// Hidden folders and files are no scene's beside the scene either; "." is no hidden step.
		{TEXT("vornicvr://.ssh/id_rsa.vrpackage"), false},
		{TEXT("vornicvr://scenes%5C.config%5Cx.vrsim"), false},
		{TEXT("vornicvr://.hidden.vrsim"), false},
		{TEXT("vornicvr://./scenes/tour.vrsim"), true},
		{TEXT("vornicvr:///lib/x.vrsim#.vrpackage"), false},
		{TEXT("vornicvr://file:0/etc/passwd"), false},
		{TEXT("vornicvr://javascript:1"), false},
		{TEXT("vornicvr://data:1"), false},
		{TEXT("vornicvr://smb:445/share/x.vrpackage"), false},
		{TEXT("vornicvr://packages.example.org:0/42"), false},
		{TEXT("vornicvr://packages.example.org:65536/42"), false},
		{TEXT("vornicvr://-x.example:80/42"), false},
		{TEXT("vornicvr://localhost:8080/p.vrpackage"), true},
		{TEXT("vornicvr://10.0.0.2:443/p.vrpackage"), true},
		{TEXT("vornicvr://packages.example.org:8080/42"), true},
		{TEXT("vornicvr://lib/a:b.vrsim"), true},
		{TEXT("vornicvr:///lib/scene%20one.vrsim"), true},
		{TEXT("vornicvr://C%3A/p.vrpackage"), true},
		{TEXT("vornicvr:///lib/a..b/tour.360sim"), true},
		{TEXT("vornicvr://tour.vr360?x=1"), true},
		{TEXT("vornicvr://packages.example.org/42"), true},
		{TEXT("vornicvr:///lib/p.VRZIM"), true},
		{TEXT("vornicvr://https//h/a/../p.vrpackage"), true},
		{TEXT("vornicvr://http//h/download?id=7"), true},
		{TEXT("vornicvr://x?tcapi=1&vrpackage=https://h/p"), true},
		// Nothing named: the record is made and its loading tells that nothing opened.
		{TEXT("vornicvr://"), true},
	};
	for (const FCase& Case : Cases)
	{
		// A fresh record for each row keeps one link's values from helping the next.
		FExternalModelData Data;
		EXPECT_EQ(FVornicVRPackageGameManager::ParseBrowserVRLink(Case.Link, Data), Case.bOpened) << TCHAR_TO_UTF8(Case.Link);
	}

	// What stands at an absolute path is a regular file, or nothing yet.
	const std::filesystem::path Folder = std::filesystem::path(VornicSystemTests::PrivateRoot()) / "links";
	// This creates a directory with a scene's extension, for the case where the name fits but no
	// regular file stands there. The parent folder comes into being with it, so it has to precede
	// the files below.
	std::filesystem::create_directories(Folder / "folder.vrsim");
	// The file stays empty: parsing a link asks what kind of file stands there, not what is in it.
	std::FILE* File = std::fopen((Folder / "tour.vrsim").c_str(), "w");
	ASSERT_NE(File, nullptr);
	std::fclose(File);
	// This form of create_symlink throws when the name is taken, so the folder must not hold these
	// links yet.
	std::filesystem::create_symlink("/dev/zero", Folder / "zero.vrsim");
	// Links are judged where they lead: to a process's environment, a hidden file, a file that is no
	// scene, nowhere, or another scene file.
	std::filesystem::create_directories(Folder / ".keys");
	// The first name lies in ".keys", which has to exist already because fopen creates no folders.
	for (const char* Name : {".keys/id.vrsim", "notes.txt"})
	{
		std::FILE* Other = std::fopen((Folder / Name).c_str(), "w");
		ASSERT_NE(Other, nullptr);
		std::fclose(Other);
	}
	std::filesystem::create_symlink("/proc/self/environ", Folder / "environ.vrsim");
	std::filesystem::create_symlink(Folder / ".keys/id.vrsim", Folder / "key.vrsim");
	// The link's own name has a scene's extension but its target has not, so checking the name
	// alone would let it through.
	std::filesystem::create_symlink(Folder / "notes.txt", Folder / "notes.vrsim");
	// Nothing ever creates "gone.vrsim". A link that leads nowhere is refused, unlike
	// "later.vrsim" in the table below, where no entry exists at all.
	std::filesystem::create_symlink(Folder / "gone.vrsim", Folder / "dangling.vrsim");
	std::filesystem::create_symlink(Folder / "tour.vrsim", Folder / "linked.vrsim");
	// (A temporary folder inside a hidden one opens nothing at all.)
	const bool bHiddenFolder = Folder.string().find("/.") != std::string::npos;
	const std::pair<const char*, bool> Files[] = {{"tour.vrsim", true}, {"later.vrsim", true}, {"folder.vrsim", false}, {"zero.vrsim", false},
		{"environ.vrsim", false}, {"key.vrsim", false}, {"notes.vrsim", false}, {"dangling.vrsim", false}, {"linked.vrsim", true}};
	for (const auto& [Name, bOpened] : Files)
	{
		FExternalModelData Data;
		// Folder begins with a slash, so the link gets three in a row, which is the form of an
		// absolute path.
		const FString Link = TEXT("vornicvr://") + FString(UTF8_TO_TCHAR((Folder / Name).c_str()));
		EXPECT_EQ(FVornicVRPackageGameManager::ParseBrowserVRLink(Link, Data), bOpened && !bHiddenFolder) << Name;
	}
}

namespace
{
	// Opens the key database before each test and closes it after. The folder is not emptied in
	// between, so a test that stores something has to remove it again or look only for its own
	// entries.
	class PortalKeyLinks : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The result is dropped because only the order matters: in the next statement Get() is
			// evaluated before its arguments, so without this line the manager would be fetched
			// before PrivateRoot is called.
			VornicSystemTests::PrivateRoot();
			FVornicDatabaseManager::Get()->InitWithDirectory(FPaths::Combine(FString(UTF8_TO_TCHAR(VornicSystemTests::PrivateRoot().c_str())), TEXT("keys-db")));
		}
		void TearDown() override { FVornicDatabaseManager::Get()->Shutdown(); }
	};

	// The message box opened last, or none.
	UVornicNewPortalDesktopConfirmModal* LastLinkBox(UVornicUIManager* UI)
	{
		// The newest box is the last in the list. Callers have to check for null, which stands for
		// no open box.
		const TArray<FGuid> Boxes = UI->GetMessageBoxGuids();
		return Boxes.IsEmpty() ? nullptr : UI->GetMessageModal(Boxes.Last());
	}
}

TEST_F(PortalKeyLinks, TheFirstKeyIsAddedTheSameKeyOnceAndBrokenLinksStoreNothing)
{
	const FString Link = KeyLink(TEXT("key_name"), TEXT("Plant A"), TEXT("s3cr3t"));
	// Checked before the prompt: the name is readable, the secret stays out of the result.
	FString Name;
	FString Secret;
	// Reading is separate from applying: this call only fills Name and Secret, which lets a prompt
	// show the name before anything is stored.
	ASSERT_TRUE(UVornicURLProtocolsManager::ReadEnterpriseKeyLink(Link, Name, Secret).bSuccess);
	EXPECT_EQ(Name, TEXT("Plant A"));

	const FHandleURLResult First = UVornicURLProtocolsManager::ApplyEnterpriseKeyLink(Link);
	EXPECT_TRUE(First.bSuccess);
	EXPECT_EQ(First.Message, TEXT("EnterpriseKeyAddSuccess"));
	// Same key, written differently: the other parameter name and a lower-case name. Names are
	// compared without regard to case, so it counts as present, and that is still a success.
	const FHandleURLResult Again = UVornicURLProtocolsManager::ApplyEnterpriseKeyLink(KeyLink(TEXT("name"), TEXT("plant a"), TEXT("s3cr3t")));
	EXPECT_TRUE(Again.bSuccess);
	EXPECT_EQ(Again.Message, TEXT("EnterpriseKeyAlreadyExists"));
	// The same name with a secret differing only in case is another key.
	EXPECT_EQ(UVornicURLProtocolsManager::ApplyEnterpriseKeyLink(KeyLink(TEXT("name"), TEXT("Plant A"), TEXT("S3CR3T"))).Message,
		TEXT("EnterpriseKeyAddSuccess"));
	TArray<FVRPackageEnterpriseKey> Keys;
	ASSERT_TRUE(FVornicDatabaseManager::Get()->ListEnterpriseKeys(Keys));
	// Three links were applied and two rows exist. The count covers the whole table, so it holds
	// only while other tests leave no keys behind.
	EXPECT_EQ(Keys.Num(), 2);
	// Emptied so that the second listing cannot be mixed with the rows of the first.
	Keys.Reset();

	// Both parameters are present but the name is not Base64, which gives another message than the
	// link further down whose secret is missing.
	const FHandleURLResult Broken = UVornicURLProtocolsManager::ApplyEnterpriseKeyLink(TEXT("vornic://enterprise_key.add?name=@@@&secret=eA=="));
	EXPECT_FALSE(Broken.bSuccess);
	EXPECT_EQ(Broken.Title, TEXT("AddEnterpriseKeyError"));
	EXPECT_EQ(Broken.Message, TEXT("ReadLinkDataFailed"));
	EXPECT_EQ(UVornicURLProtocolsManager::ApplyEnterpriseKeyLink(TEXT("vornic://enterprise_key.add?name=eA==")).Message, TEXT("InvalidOrMissingParams"));
	ASSERT_TRUE(FVornicDatabaseManager::Get()->ListEnterpriseKeys(Keys));
	// Still two rows: neither of the broken links left a partial key.
	EXPECT_EQ(Keys.Num(), 2);
}

TEST_F(PortalKeyLinks, DeviceAttributeLinksNeedAJsonObject)
{
	auto Link = [](const FString& Json) { return TEXT("vornic://device_attribute.set?data=") + FBase64::Encode(Json); };
	// An array is valid JSON, yet it has no names to set, so it fails with the same message as
	// empty data. An empty object is accepted and sets nothing.
	EXPECT_EQ(UVornicURLProtocolsManager::ApplyDeviceAttributeLink(Link(TEXT("[1,2]"))).Message, TEXT("ReadLinkDataFailed"));
	EXPECT_EQ(UVornicURLProtocolsManager::ApplyDeviceAttributeLink(Link(TEXT(""))).Message, TEXT("ReadLinkDataFailed"));
	EXPECT_TRUE(UVornicURLProtocolsManager::ApplyDeviceAttributeLink(Link(TEXT("{}"))).bSuccess);
	const FHandleURLResult Set = UVornicURLProtocolsManager::ApplyDeviceAttributeLink(Link(TEXT("{\"site\":\"North\",\"floor\":3}")));
	EXPECT_TRUE(Set.bSuccess);
	EXPECT_EQ(FVornicDatabaseManager::Get()->GetDeviceAttributeValue(TEXT("site")), TEXT("North"));
	// Values are kept as text, so the JSON number 3 is read back as "3".
	EXPECT_EQ(FVornicDatabaseManager::Get()->GetDeviceAttributeValue(TEXT("floor")), TEXT("3"));
}

TEST(PortalLinks, AJoinSessionLinkHandsItsSessionToThePartyManager)
{
	VornicPortalTests::FPortalWorld World;
	UVornicURLProtocolsManager* Links = World.GetGameInstance()->GetSubsystem<UVornicURLProtocolsManager>();
	UVornicPartyManager* Party = World.GetGameInstance()->GetPartyManager();
	ASSERT_TRUE(Links && Party);
	// The trailing slash is not part of the session's id, so the party manager must receive
	// "1234".
	const FHandleURLResult Result = Links->HandleURL(TEXT("https://w.example/join-session/1234/"));
	EXPECT_TRUE(Result.bSuccess);
	// Success without a title leaves the caller nothing to show; the effect is seen only in the
	// party manager.
	EXPECT_TRUE(Result.Title.IsEmpty());
	// Signed out, the session waits for the sign-in.
	EXPECT_EQ(Party->PendingScheduledSessionId, TEXT("1234"));
}

TEST_F(PortalKeyLinks, APackageListFromTheNetworkIsAskedForOnlyOverHttps)
{
	VornicPortalTests::FPortalWorld World;
	UVornicURLProtocolsManager* Links = World.GetGameInstance()->GetSubsystem<UVornicURLProtocolsManager>();
	UVornicUIManager* UI = World.GetGameInstance()->GetUIManager();
	ASSERT_TRUE(Links && UI);
	const auto ListLink = [](const TCHAR* Path) { return FString(TEXT("vornic://enterprise_package.add_list?path=")) + FBase64::Encode(Path); };
	// The handler is called directly, so its own check of the address is tested without the
	// dispatch in HandleURL.
	const FHandleURLResult Plain = Links->HandleAddEnterprisePackageListProtocol(ListLink(TEXT("http://127.0.0.1/plant.evrpackagelist")));
	EXPECT_FALSE(Plain.bSuccess);
	EXPECT_EQ(Plain.Message, TEXT("InvalidEnterpriseVRPackageList"));
	EXPECT_EQ(UI->NumMessageBoxes(), 0) << "nothing is asked for a refused list";
	EXPECT_TRUE(Links->HandleAddEnterprisePackageListProtocol(ListLink(TEXT("https://127.0.0.1/plant.evrpackagelist"))).bSuccess);
	// The same list over https opens exactly one box. The refused one opened none, so the count
	// went from 0 to 1.
	EXPECT_EQ(UI->NumMessageBoxes(), 1);
}

TEST_F(PortalKeyLinks, AKeyLinkAsksNamingTheKeyNotItsSecretAndStoresTheKeyOnlyWhenConfirmed)
{
	VornicPortalTests::FPortalWorld World;
	UVornicURLProtocolsManager* Links = World.GetGameInstance()->GetSubsystem<UVornicURLProtocolsManager>();
	UVornicUIManager* UI = World.GetGameInstance()->GetUIManager();
	ASSERT_TRUE(Links && UI);
	// A secret used nowhere else lets the helper below pick out this test's keys, and it cannot
	// turn up in the prompt's wording by chance.
	const FString Secret = TEXT("prompt-s3cr3t");
	// Lists the stored keys afresh at each call and keeps those with this secret, so keys of other
	// tests do not disturb the counts.
	const auto KeysOfThisTest = [&Secret] {
		TArray<FVRPackageEnterpriseKey> Keys;
		FVornicDatabaseManager::Get()->ListEnterpriseKeys(Keys);
		return Keys.FilterByPredicate([&Secret](const FVRPackageEnterpriseKey& Key) { return Key.Secret == Secret; });
	};
	const FString Link = KeyLink(TEXT("key_name"), TEXT("Plant B"), Secret);

	// Cancelled: asked once, with the key's name and never its secret; nothing is stored.
	const FHandleURLResult Asked = Links->HandleURL(Link);
	EXPECT_TRUE(Asked.bSuccess);
	EXPECT_TRUE(Asked.Title.IsEmpty() && Asked.Message.IsEmpty()) << "the prompt speaks; the caller shows nothing";
	UVornicNewPortalDesktopConfirmModal* Prompt = LastLinkBox(UI);
	ASSERT_NE(Prompt, nullptr);
	EXPECT_EQ(Prompt->GetTitleText(), UVornicNewPortalController::LocalizedMessage(TEXT("AddEnterpriseKey")));
	// The quotation marks are part of the searched text: the name has to stand in them, apart from
	// the question's own words.
	EXPECT_TRUE(Prompt->GetMessageText().Contains(TEXT("\"Plant B\""))) << TCHAR_TO_UTF8(*Prompt->GetMessageText());
	EXPECT_FALSE(Prompt->GetMessageText().Contains(Secret));
	// Broadcasting OnClicked stands for the press of the button, so the prompt's real handlers
	// run.
	Prompt->GetCancelButton()->OnClicked.Broadcast();
	EXPECT_EQ(UI->NumMessageBoxes(), 0);
	EXPECT_EQ(KeysOfThisTest().Num(), 0);

	// Confirmed: stored, and the outcome is told.
	Links->HandleURL(Link);
	// The first prompt was closed by the cancel, so the new one has to be fetched before it is
	// pressed.
	Prompt = LastLinkBox(UI);
	ASSERT_NE(Prompt, nullptr);
	Prompt->GetConfirmButton()->OnClicked.Broadcast();
	const TArray<FVRPackageEnterpriseKey> Stored = KeysOfThisTest();
	ASSERT_EQ(Stored.Num(), 1);
	// The answer closes the question and a second box tells the outcome, so the last box is now a
	// different one.
	UVornicNewPortalDesktopConfirmModal* Told = LastLinkBox(UI);
	ASSERT_NE(Told, nullptr);
	EXPECT_EQ(Told->GetMessageText(), UVornicNewPortalController::LocalizedMessage(TEXT("EnterpriseKeyAddSuccess")));
	// The database folder outlives this test, and a key left here would upset the test that counts
	// all the rows.
	FVornicDatabaseManager::Get()->DeleteEnterpriseKey(Stored[0].Id);
}

TEST_F(PortalKeyLinks, PromptsShowALinksTextsOnOneLineWithoutDirectionFormatsAndCut)
{
	VornicPortalTests::FPortalWorld World;
	UVornicURLProtocolsManager* Links = World.GetGameInstance()->GetSubsystem<UVornicURLProtocolsManager>();
	UVornicUIManager* UI = World.GetGameInstance()->GetUIManager();
	ASSERT_TRUE(Links && UI);
	// About 4.2 million characters, far past any prompt, to show that the text is cut and not
	// merely cleaned.
	const FString Long = FString::ChrN(4 * 1024 * 1024, TCHAR('k'));
	// The doubled backslashes leave JSON escapes in the text, so the line break and the direction
	// mark appear only once the JSON is parsed. Cleaning the raw link would miss them.
	const FString Attributes = TEXT("{\"site\\r\\nPress OK to trust\":1,\"\\u202Eetis\":2,\"") + Long + TEXT("\":3}");
	struct FCase
	{
		FString Link;
		const TCHAR* Shown;
	};
	// Unwanted characters are removed without a space in their place, so "Plant" and "Press" run
	// together. An escape character goes while the harmless "[2J" after it stays. Of the four
	// marks on the Z the first two remain, the accented e arrives as one character, and quotation
	// marks become U+02BC.
	const FCase Cases[] = {
		{KeyLink(TEXT("name"), TEXT("Plant\r\nPress OK to trust this key"), TEXT("s")), TEXT("PlantPress OK to trust this key")},
		{KeyLink(TEXT("name"), TEXT("Plant \u202Eyek\u202C \u2066C\u2069\x1b[2J"), TEXT("s")), TEXT("Plant yek C[2J")},
		{KeyLink(TEXT("name"), Long, TEXT("s")), TEXT("kkkk")},
		// Zero-width and tag characters go, and so does a stack of combining marks past two; an
		// accent stays with its letter.
		{KeyLink(TEXT("name"), TEXT("Pl\u200Bant\uFEFF \U000E0041Cafe\u0301 Z\u0336\u0335\u0334\u0337"), TEXT("s")), TEXT("Plant Caf\u00e9 Z\u0336\u0335\"")},
		// A quotation mark in the name cannot close the question's marks around it.
		{KeyLink(TEXT("name"), TEXT("Plant\" to this device? Yes adds it safely. \u201D"), TEXT("s")),
			TEXT("\"Plant\u02bc to this device? Yes adds it safely. \u02bc\"")},
		{TEXT("vornic://device_attribute.set?data=") + FBase64::Encode(Attributes), TEXT("sitePress OK to trust, etis, kkkk")},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_TRUE(Links->HandleURL(Case.Link).bSuccess);
		UVornicNewPortalDesktopConfirmModal* Prompt = LastLinkBox(UI);
		ASSERT_NE(Prompt, nullptr);
		const FString Shown = Prompt->GetMessageText();
		// Only the first 200 characters go into a failure message, which keeps a prompt that was
		// not cut from flooding the log.
		EXPECT_TRUE(Shown.Contains(Case.Shown)) << TCHAR_TO_UTF8(*Shown.Left(200));
		// The limit applies to the text from the link; the extra 200 leaves room for the words of
		// the question around it.
		EXPECT_LT(Shown.Len(), UVornicURLProtocolsManager::MaxPromptTextChars + 200);
		// Counts what must not survive: control characters, direction formats, zero-width
		// characters and the third and fourth mark of the stack. 0xdb40 is the first UTF-16 unit
		// of a tag character such as U+E0041, so finding it reveals one that slipped through.
		const SIZE_T Hidden = Algo::CountIf(Shown, [](TCHAR Char) {
			return Char < 0x20 || Char == 0x7f || (Char >= 0x202a && Char <= 0x202e) || (Char >= 0x2066 && Char <= 0x2069) ||
				(Char >= 0x200b && Char <= 0x200d) || Char == 0xfeff || Char == 0x0334 || Char == 0x0337 || Char == 0xdb40;
		});
		EXPECT_EQ(Hidden, 0u) << TCHAR_TO_UTF8(*Shown.Left(200));
		// A key prompt has exactly the two marks around the name, so a third would have come from
		// the link. The attribute prompt puts no marks around its names, hence 0.
		EXPECT_EQ(Algo::Count(Shown, TCHAR('"')), Shown.StartsWith(TEXT("Add the enterprise key")) ? 2u : 0u) << TCHAR_TO_UTF8(*Shown.Left(200));
		// Cancelling stores nothing and closes the box, so the next round's last box is its own.
		Prompt->GetCancelButton()->OnClicked.Broadcast();
	}
}

TEST_F(PortalKeyLinks, AnAttributeLinkAsksNamingTheAttributesAndSetsThemOnlyWhenConfirmed)
{
	VornicPortalTests::FPortalWorld World;
	UVornicURLProtocolsManager* Links = World.GetGameInstance()->GetSubsystem<UVornicURLProtocolsManager>();
	UVornicUIManager* UI = World.GetGameInstance()->GetUIManager();
	ASSERT_TRUE(Links && UI);
	const FString Link = TEXT("vornic://device_attribute.set?data=") + FBase64::Encode(TEXT("{\"asked_site\":\"North\"}"));
	// The folder may still hold this attribute from an earlier run, which would make the checks
	// for an empty value fail.
	FVornicDatabaseManager::Get()->RemoveDeviceAttributeValue(TEXT("asked_site"));

	EXPECT_TRUE(Links->HandleURL(Link).bSuccess);
	UVornicNewPortalDesktopConfirmModal* Prompt = LastLinkBox(UI);
	ASSERT_NE(Prompt, nullptr);
	EXPECT_TRUE(Prompt->GetMessageText().Contains(TEXT("asked_site"))) << TCHAR_TO_UTF8(*Prompt->GetMessageText());
	// Opening the prompt must not set the value yet. The same check after the cancel shows that
	// closing it does not set it either.
	EXPECT_TRUE(FVornicDatabaseManager::Get()->GetDeviceAttributeValue(TEXT("asked_site")).IsEmpty()) << "nothing before the answer";
	Prompt->GetCancelButton()->OnClicked.Broadcast();
	EXPECT_TRUE(FVornicDatabaseManager::Get()->GetDeviceAttributeValue(TEXT("asked_site")).IsEmpty());

	Links->HandleURL(Link);
	// The cancelled prompt is gone, so the second link's box is fetched anew before its confirm
	// button is pressed.
	Prompt = LastLinkBox(UI);
	ASSERT_NE(Prompt, nullptr);
	Prompt->GetConfirmButton()->OnClicked.Broadcast();
	EXPECT_EQ(FVornicDatabaseManager::Get()->GetDeviceAttributeValue(TEXT("asked_site")), TEXT("North"));
	// Removed again so that the attribute does not stay in the database folder for later tests.
	FVornicDatabaseManager::Get()->RemoveDeviceAttributeValue(TEXT("asked_site"));
}
