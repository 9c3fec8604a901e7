// The client of a computer sharing a package on the local network: addresses, the description,
// the PIN and its session token, the device headers, the thumbnail, the last address and the space
// check, against a local stand-in of the sharing computer.
#include <gtest/gtest.h>

#include "ContentTestWorld.h"
#include "Engine/Texture2D.h"
#include "Managers/VornicURLProtocolsManager.h"
#include "SilentPort.h"
#include "System/VornicLocalPackage.h"
#include "Tests/ScopedSetting.h"

using VornicContentTests::FContentWorld;

namespace
{
	class LocalShareClient : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Env = std::make_unique<FContentWorld>();
			Address = FString::Printf(TEXT("127.0.0.1:%d"), int32(Env->Web.Port()));
			// Tokens are kept per address outside Env, so one left under the same port by an
			// earlier test would otherwise be sent here.
			VornicLocalPackage::SetSessionToken(Address, FString());
		}
		void TearDown() override
		{
			VornicLocalPackage::SetSessionToken(Address, FString());
			Env.reset();
		}

		struct FInfoAnswer
		{
			// Result starts as Ok, so only bDone tells a real answer from a wait that ran out.
			bool bDone = false;
			EVornicLocalShareResult Result = EVornicLocalShareResult::Ok;
			FVornicLocalPackageInfo Info;
			FString Message;
		};

		FInfoAnswer Fetch(int Status, const std::string& Body)
		{
			Env->Web.SetAnswer("GET", "/info.json", Status, Body);
			FInfoAnswer Answer;
			VornicLocalPackage::FetchInfo(Address, [&Answer](EVornicLocalShareResult Result, const FVornicLocalPackageInfo& Info, const FString& Message) {
				Answer = FInfoAnswer{true, Result, Info, Message};
			});
			// The callback writes to a local by reference, so the wait has to happen before this
			// method returns.
			Env->PumpQueue([&Answer] { return Answer.bDone; });
			return Answer;
		}

		TPair<EVornicLocalShareResult, int32> Pin(int Status, const std::string& Body, const FString& Value = TEXT("1234"))
		{
			Env->Web.SetAnswer("POST", "/auth", Status, Body);
			bool bDone = false;
			// 99 is a try count that no case expects, so a callback that never ran can't pass for
			// a real count.
			TPair<EVornicLocalShareResult, int32> Out(EVornicLocalShareResult::Ok, 99);
			VornicLocalPackage::CheckPin(Address, Value, [&](EVornicLocalShareResult Result, int32 Tries) {
				Out = TPair<EVornicLocalShareResult, int32>(Result, Tries);
				bDone = true;
			});
			Env->PumpQueue([&bDone] { return bDone; });
			return Out;
		}

		// Returns the latest request whose target matches exactly, or null if there is none. The
		// result points to one static copy, so a further successful call overwrites what an
		// earlier pointer shows; read what you need before calling again.
		const VornicTest::FWebServiceRequest* Last(const std::string& Target) const
		{
			static VornicTest::FWebServiceRequest Found;
			bool bAny = false;
			for (const VornicTest::FWebServiceRequest& Request : Env->Web.Requests())
			{
				if (Request.Target == Target)
				{
					Found = Request;
					bAny = true;
				}
			}
			return bAny ? &Found : nullptr;
		}

		std::unique_ptr<FContentWorld> Env;
		FString Address;
	};
}

TEST(LocalShareAddresses, AddressesNormaliseAndPrivateHostsAreRecognised)
{
	struct FCase { const TCHAR* Input; const TCHAR* Expected; };
	// The first case is trimmed, loses its scheme, path and query, and is lowered in case, but
	// keeps port 9000. Without a port, 8080 is filled in. Ports 0 and 65536 lie just outside the
	// valid range, and a null Expected means the address must be refused.
	for (const FCase& Case : {FCase{TEXT(" HTTP://PC-Studio.local:9000/share?x=1 "), TEXT("pc-studio.local:9000")},
			 FCase{TEXT("studio"), TEXT("studio:8080")}, FCase{TEXT("10.0.0.5#frag"), TEXT("10.0.0.5:8080")},
			 FCase{TEXT("h:0"), nullptr}, FCase{TEXT("h:65536"), nullptr}, FCase{TEXT("h:"), nullptr}, FCase{TEXT("h.:80"), nullptr},
			 FCase{TEXT("a_b:80"), nullptr}, FCase{TEXT("https://h:80"), nullptr}, FCase{TEXT("h:+80"), nullptr}, FCase{TEXT(""), nullptr}})
	{
		FString Out;
		EXPECT_EQ(VornicLocalPackage::ParseAddress(Case.Input, Out), Case.Expected != nullptr) << TCHAR_TO_UTF8(Case.Input);
		if (Case.Expected)
		{
			EXPECT_EQ(Out, Case.Expected);
		}
	}
	struct FHost { const TCHAR* Host; bool bPrivate; };
	// The 172 cases sit on both edges of the private block, which runs from 172.16 to 172.31. An
	// octet of 256 or a missing octet disqualifies an address, link-local 169.254 doesn't count as
	// private, and among names .local passes while .lan does not.
	for (const FHost& Case : {FHost{TEXT("172.15.0.1"), false}, FHost{TEXT("172.32.0.1"), false}, FHost{TEXT("172.16.0.1"), true},
			 FHost{TEXT("172.31.255.255"), true}, FHost{TEXT("10.0.0.256"), false}, FHost{TEXT("10.0.0"), false},
			 FHost{TEXT("169.254.1.1"), false}, FHost{TEXT("LocalHost"), true}, FHost{TEXT("pc.local"), true}, FHost{TEXT("pc.lan"), false}})
	{
		EXPECT_EQ(VornicLocalPackage::IsPrivateHost(Case.Host), Case.bPrivate) << TCHAR_TO_UTF8(Case.Host);
	}
	// Make and model are joined unless the model already begins with the make, so "Acme | Acme Tab
	// 7" doesn't become "Acme Acme Tab 7". Without a model the fallback name is used.
	EXPECT_EQ(VornicLocalPackage::DeviceNameFromMakeAndModel(TEXT(" Acme | Acme Tab 7 "), TEXT("pc")), TEXT("Acme Tab 7"));
	EXPECT_EQ(VornicLocalPackage::DeviceNameFromMakeAndModel(TEXT("Acme|Tab"), TEXT("pc")), TEXT("Acme Tab"));
	EXPECT_EQ(VornicLocalPackage::DeviceNameFromMakeAndModel(TEXT("Acme|"), TEXT("pc")), TEXT("pc"));
	EXPECT_EQ(VornicLocalPackage::DeviceNameFromMakeAndModel(TEXT(""), TEXT("pc")), TEXT("pc"));
	const FString Prefix = VornicLocalPackage::NetworkPrefix();
	// An empty prefix is accepted too, so the check doesn't depend on the machine having a
	// network.
	EXPECT_TRUE(Prefix.IsEmpty() || Prefix.EndsWith(TEXT(".")));
	// A loopback address would be of no use to another computer.
	EXPECT_FALSE(VornicLocalPackage::DeviceAddress().StartsWith(TEXT("127.")));
}

TEST_F(LocalShareClient, TheDescriptionIsReadCheckedAndSanitised)
{
	// The id is "x y/" plus 100 letters, 104 characters in all. Dropping the space and the slash
	// leaves 102, which are then cut to 64. Cutting first would leave only 62, so the length check
	// below also fixes the order of the two steps.
	const std::string LongId(50, 'a');
	FInfoAnswer Answer = Fetch(200, R"({"app":"vornic TESSARY","version":2,"id":"x y/)" + LongId + LongId + R"(","title":"Pump","computer":"Studio",)"
										R"("size":1048576.9,"keep":true,"requires_pin":true,"file":"/../etc/passwd","thumbnail":"//evil/t.png"})");
	ASSERT_TRUE(Answer.bDone);
	EXPECT_EQ(Answer.Result, EVornicLocalShareResult::Ok);
	EXPECT_EQ(Answer.Info.Address, Address);
	EXPECT_EQ(Answer.Info.Id.Len(), 64);
	EXPECT_TRUE(Answer.Info.Id.StartsWith(TEXT("xya")));
	// The fraction is cut off, not rounded up to 1048577.
	EXPECT_EQ(Answer.Info.Size, 1048576);
	EXPECT_TRUE(Answer.Info.bKeep) << "the older name of save_copy";
	EXPECT_TRUE(Answer.Info.bRequiresPin);
	// A path that climbs with ".." is replaced by the default package path.
	EXPECT_EQ(Answer.Info.File, TEXT("/package.vrpackage"));
	// A link starting with two slashes names another host, so it is dropped and the share counts
	// as having no thumbnail.
	EXPECT_TRUE(Answer.Info.Thumbnail.IsEmpty());
	const VornicTest::FWebServiceRequest* Request = Last("/info.json");
	ASSERT_NE(Request, nullptr);
	EXPECT_EQ(Request->Header("Accept"), "application/json");
	EXPECT_EQ(Request->Header("X-Device-Kind"), "desktop");
	EXPECT_FALSE(Request->HasHeader("X-Session-Token"));
	const std::string Name = Request->Header("X-Device-Name");
	// The device name goes out as a header value, so it must stay within 80 printable ASCII
	// characters whatever this machine is called.
	EXPECT_LE(Name.size(), 80u);
	for (const char C : Name)
	{
		EXPECT_TRUE(C >= 32 && C <= 126);
	}

	// When both names are present, save_copy wins over the older keep.
	EXPECT_FALSE(Fetch(200, R"({"app":"Vornic Tessary","version":1,"save_copy":false,"keep":true})").Info.bKeep);
	struct FCase { int Status; std::string Body; EVornicLocalShareResult Result; bool bMessage; };
	// A 403 is told apart from the other failures and carries no message. The 500 case has a valid
	// body, which shows that the status decides before the content; the last case shows that the
	// version is required.
	for (const FCase& Case : {FCase{403, "", EVornicLocalShareResult::Blocked, false},
			 FCase{500, R"({"app":"Vornic Tessary","version":1})", EVornicLocalShareResult::Failed, true},
			 FCase{200, "not json", EVornicLocalShareResult::Failed, true},
			 FCase{200, R"({"app":"Other","version":1})", EVornicLocalShareResult::Failed, true},
			 FCase{200, R"({"app":"Vornic Tessary"})", EVornicLocalShareResult::Failed, true}})
	{
		const FInfoAnswer Failed = Fetch(Case.Status, Case.Body);
		EXPECT_EQ(Failed.Result, Case.Result) << Case.Status << " " << Case.Body;
		EXPECT_EQ(Failed.Message.IsEmpty(), !Case.bMessage) << Case.Body;
		// The address is filled in on failure too, so a caller can still tell which computer was
		// asked.
		EXPECT_EQ(Failed.Info.Address, Address);
	}
	EXPECT_TRUE(Fetch(200, R"({"app":"Other"})").Message.Contains(Address));
}

TEST_F(LocalShareClient, APinGrantsATokenForThatComputerOnlyAndAnyOtherAnswerDropsIt)
{
	// The leading zeros matter: sent as a number, this PIN would arrive as 42.
	const TPair<EVornicLocalShareResult, int32> Granted = Pin(200, R"({"token":"tok-1"})", TEXT("0042"));
	EXPECT_EQ(Granted.Key, EVornicLocalShareResult::Ok);
	EXPECT_TRUE(VornicLocalPackage::HasPin(Address));
	const VornicTest::FWebServiceRequest* Request = Last("/auth");
	ASSERT_NE(Request, nullptr);
	EXPECT_EQ(Request->Header("Content-Type"), "application/json");
	// The match includes the space after the colon, so it also depends on how the JSON writer lays
	// out its text.
	EXPECT_NE(Request->Body.find("\"pin\": \"0042\""), std::string::npos) << Request->Body;

	// The token goes with requests to that computer, and to no other.
	Fetch(200, R"({"app":"Vornic Tessary","version":1})");
	EXPECT_EQ(Last("/info.json")->Header("X-Session-Token"), "tok-1");
	// RequestHeaders chooses the token by the computer named in the URL, so a download from
	// another address goes out without it.
	EXPECT_FALSE(VornicLocalPackage::RequestHeaders(TEXT("http://10.0.0.9:8080/p.vrpackage")).Contains(TEXT("X-Session-Token")));
	EXPECT_EQ(VornicLocalPackage::RequestHeaders(TEXT("http://") + Address + TEXT("/p.vrpackage"))[TEXT("X-Session-Token")], TEXT("tok-1"));

	// A correct PIN followed by a failed retry leaves no token.
	struct FCase { int Status; std::string Body; EVornicLocalShareResult Result; int32 Tries; };
	// A 401 that doesn't say how many tries are left gives -1, which keeps "unknown" apart from 0.
	// A 200 with an empty token counts as a failure, not as a grant.
	for (const FCase& Case : {FCase{401, "", EVornicLocalShareResult::WrongPin, -1},
			 FCase{401, R"({"tries_left":2})", EVornicLocalShareResult::WrongPin, 2}, FCase{403, "", EVornicLocalShareResult::Blocked, 0},
			 FCase{200, R"({"token":""})", EVornicLocalShareResult::Failed, 0}, FCase{500, "", EVornicLocalShareResult::Failed, 0}})
	{
		// Each round first gains a new token, so its absence at the end is due to this round's
		// answer and not to the round before.
		Pin(200, R"({"token":"tok-2"})");
		ASSERT_TRUE(VornicLocalPackage::HasPin(Address));
		const TPair<EVornicLocalShareResult, int32> Out = Pin(Case.Status, Case.Body);
		EXPECT_EQ(Out.Key, Case.Result) << Case.Status << " " << Case.Body;
		EXPECT_EQ(Out.Value, Case.Tries) << Case.Status << " " << Case.Body;
		EXPECT_FALSE(VornicLocalPackage::HasPin(Address)) << Case.Status << " " << Case.Body;
	}
}

TEST_F(LocalShareClient, ThumbnailsLastAddressAndSpace)
{
	TArray<FColor> Pixels;
	Pixels.Init(FColor::Red, 8 * 4);
	const FString Png = Env->Scratch / TEXT("t.png");
	AVornicResourcesUtils::SaveImagePixels(Png, Pixels, 8, 4);
	TArray<uint8> Bytes;
	FFileHelper::LoadFileToArray(Bytes, *Png);
	// The length is passed explicitly because PNG data contains zero bytes, which would end a
	// plain C string early.
	Env->Web.SetAnswer("GET", "/thumb.png", 200, std::string(reinterpret_cast<const char*>(Bytes.GetData()), size_t(Bytes.Num())));
	FVornicLocalPackageInfo Info;
	Info.Address = Address;
	Info.Thumbnail = TEXT("/thumb.png");
	bool bDone = false;
	UTexture2D* Texture = nullptr;
	VornicLocalPackage::FetchThumbnail(Info, [&](UTexture2D* Result) {
		Texture = Result;
		bDone = true;
	});
	ASSERT_TRUE(Env->PumpQueue([&] { return bDone; }));
	ASSERT_NE(Texture, nullptr);
	EXPECT_EQ(Texture->GetSizeX(), 8);

	{
		// A picture past [HTTP] MaxPictureBytes is not taken.
		VornicTests::FScopedSetting Cap(TEXT("HTTP"), TEXT("MaxPictureBytes"), TEXT("16"));
		// Texture still holds the first picture here, so the null check below proves that the
		// callback replaced it. A PNG's signature and header chunk alone exceed 16 bytes, so the
		// cap is sure to be passed.
		bDone = false;
		VornicLocalPackage::FetchThumbnail(Info, [&](UTexture2D* Result) {
			Texture = Result;
			bDone = true;
		});
		ASSERT_TRUE(Env->PumpQueue([&] { return bDone; }));
		EXPECT_EQ(Texture, nullptr);
	}

	Info.Thumbnail.Reset();
	bDone = false;
	VornicLocalPackage::FetchThumbnail(Info, [&](UTexture2D* Result) {
		Texture = Result;
		bDone = true;
	});
	// There is no pump before this check: without a thumbnail the callback must run inside
	// FetchThumbnail itself.
	EXPECT_TRUE(bDone) << "no thumbnail answers at once";
	EXPECT_EQ(Texture, nullptr);

	VornicLocalPackage::SaveLastAddress(TEXT("pc.local:9000"));
	EXPECT_EQ(VornicLocalPackage::LoadLastAddress(), TEXT("pc.local:9000"));

	// Both start at -1, a value the checks below refuse, so they show that HasSpace writes its
	// outputs.
	int64 Needed = -1, Free = -1;
	Info.Size = 0;
	EXPECT_TRUE(VornicLocalPackage::HasSpace(Info, Needed, Free));
	EXPECT_EQ(Needed, 0);
	// Twice 2^62 bytes is 2^63, one more than int64 can hold. The expected 2^43 MiB therefore
	// comes out only if the size is turned into MiB (2^42) before it is doubled.
	Info.Size = int64(1) << 62;
	EXPECT_FALSE(VornicLocalPackage::HasSpace(Info, Needed, Free));
	EXPECT_EQ(Needed, int64(1) << 43) << "twice the size, in MiB";
	EXPECT_GE(Free, 0);
}

// A sharing computer that takes the connection and never answers fails the request after
// [VornicLocalPackage] RequestTimeoutSeconds (lowered here, well under its 5 s).
TEST_F(LocalShareClient, ASilentComputerFailsAtTheRequestTimeout)
{
	const VornicTest::FSilentPort Silent;
	ASSERT_NE(Silent.Port, 0);
	VornicTests::FScopedSetting Timeout(TEXT("VornicLocalPackage"), TEXT("RequestTimeoutSeconds"), TEXT("0.3"));
	FInfoAnswer Answer;
	VornicLocalPackage::FetchInfo(FString::Printf(TEXT("127.0.0.1:%d"), Silent.Port),
		[&Answer](EVornicLocalShareResult Result, const FVornicLocalPackageInfo& Info, const FString& Message) {
			Answer = FInfoAnswer{true, Result, Info, Message};
		});
	// The wait of 4 s is shorter than the normal 5 s timeout, so an answer in time shows that the
	// lowered setting was used.
	EXPECT_TRUE(Env->PumpQueue([&Answer] { return Answer.bDone; }, 4.0));
	// Answer starts as Ok, so this also fails if the callback never came.
	EXPECT_NE(Answer.Result, EVornicLocalShareResult::Ok);
}

TEST_F(LocalShareClient, ALinkOpenedInASceneFetchesTheShareAndOpensItOrTellsWhyNot)
{
	UVornicURLProtocolsManager* Links = Env->GameInstance()->GetSubsystem<UVornicURLProtocolsManager>();
	ASSERT_NE(Links, nullptr);
	// The mode is set before the link is handled, so that it arrives as it would with a scene
	// open.
	Env->UI()->SetUIMode(EUIMode::eSCENE);
	const FString Link = TEXT("http://") + Address + TEXT("/");

	// A share that asks for a PIN this device has not given: one box, nothing opened.
	Env->Web.SetAnswer("GET", "/info.json", 200, R"({"app":"Vornic Tessary","version":1,"id":"s1","requires_pin":true})");
	// Run data is compared by pointer. Holding the old object here keeps its memory in use, so new
	// run data can't turn up at the same address.
	const TSharedPtr<FLaunchData> Before = Env->GameInstance()->GetRunData();
	// Success only means that the link was accepted. The share is fetched afterwards, so even the
	// PIN case reports success here and its outcome shows only after pumping.
	EXPECT_TRUE(Links->HandleURL(Link).bSuccess);
	ASSERT_TRUE(Env->PumpQueue([&] { return Env->UI()->NumMessageBoxes() == 1; }));
	const FGuid Box = Env->UI()->GetMessageBoxGuids()[0];
	EXPECT_TRUE(Env->UI()->GetMessageModal(Box)->GetMessageText().Contains(TEXT("PIN")));
	// Dismissed so that the count of 0 at the end speaks for the second link alone.
	Env->UI()->DismissMessage(Box);
	EXPECT_EQ(Env->GameInstance()->GetRunData(), Before);

	// Replaces the answer for the same path, this time without requires_pin, so the same link now
	// goes through without a token.
	Env->Web.SetAnswer("GET", "/info.json", 200, R"({"app":"Vornic Tessary","version":1,"id":"s1","file":"/x.vrpackage"})");
	EXPECT_TRUE(Links->HandleURL(Link).bSuccess);
	ASSERT_TRUE(Env->PumpQueue([&] { return Env->GameInstance()->GetRunData() != Before; }));
	// The scene is the full download URL, built from the share's address and the file path in its
	// description, while LocalPackage carries the share's id.
	EXPECT_EQ(Env->GameInstance()->GetRunData()->Scene, TEXT("http://") + Address + TEXT("/x.vrpackage"));
	EXPECT_EQ(Env->GameInstance()->GetRunData()->LocalPackage, TEXT("s1"));
	// Opening the share also stores its address as the last one used.
	EXPECT_EQ(VornicLocalPackage::LoadLastAddress(), Address);
	EXPECT_EQ(Env->UI()->NumMessageBoxes(), 0);
}
