// Downloads and uploads of resource files against a local HTTP server: which answers are stored,
// names taken from the answer are confined to the resources folder, a failed write leaves nothing
// behind, present names are not downloaded again, and uploads answer through their controller.
#include "ResourcesTestWorld.h"

#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "LuaHelpers/VornicLuaHttpRequest.h"
#include "LuaHelpers/VornicScriptObject.h"
#include "Misc/OutputDeviceMemory.h"
#include "TestServers.h"
#include "UObject/UObjectIterator.h"
#include "CappedDownload.h"
#include "Tests/ScopedSetting.h"

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

using namespace VornicResourcesTests;

namespace
{
	class ResourceTransfers : public FResourcesTest
	{
	protected:
		// Downloads the path by name and waits for the answer of the context.
		const FVornicFinishedExecution* ByName(const std::string& Path, const TCHAR* Name, int64 ContextID)
		{
			Utils->Clients_DownloadResourceByName_Implementation(ToF(Server.Url(Path)), Name, ContextID);
			EXPECT_TRUE(WaitFor([&] { return Finished(ContextID) != nullptr; }));
			return Finished(ContextID);
		}
		const FVornicFinishedExecution* FromURL(const std::string& Path, int64 ContextID)
		{
			Utils->DownloadFromURL_Internal(ToF(Server.Url(Path)), ContextID);
			EXPECT_TRUE(WaitFor([&] { return Finished(ContextID) != nullptr; }));
			return Finished(ContextID);
		}
		// Files in the resources folder (temporary files of a failed write included).
		std::vector<std::string> Files() const
		{
			std::vector<std::string> Names;
			for (const auto& Entry : fs::directory_iterator(Resources()))
			{
				Names.push_back(Entry.path().filename().string());
			}
			std::sort(Names.begin(), Names.end());
			return Names;
		}

		// Uploads Name by each door (the room's form, the room's raw file, the user's form), each
		// under the next context, and expects each answered as not made.
		void ExpectEveryDoorAnswersNotSent(const TCHAR* Name, int64& Context)
		{
			for (int32 Door = 0; Door < 3; ++Door)
			{
				UVornicLuaHttpRequest* Upload = NewObject<UVornicLuaHttpRequest>(World->LocalController);
				Upload->SetEndpoint(ToF(Server.Url("/echo")));
				++Context;
				if (Door == 0)
				{
					Utils->UploadResource(Upload, Name, Context);
				}
				else if (Door == 1)
				{
					Utils->UploadResourceRaw(Upload, Name, Context);
				}
				else
				{
					Book->ExpectClientResult(Context, World->LocalController);
					Utils->UserUploadResource(Upload, Name, Context, World->LocalController);
				}
				const int64 Asked = Context;
				ASSERT_TRUE(WaitFor([&] { return Finished(Asked) != nullptr; })) << TCHAR_TO_UTF8(Name) << " " << Door;
				EXPECT_FALSE(Finished(Asked)->bSuccess) << TCHAR_TO_UTF8(Name) << " " << Door;
			}
		}

		VornicTest::FHttpTestServer Server;
	};
}

TEST_F(ResourceTransfers, SuccessfulAnswersAreStoredAndOthersFail)
{
	struct FCase
	{
		std::string Path;
		const TCHAR* Name;
		bool bStored;
		std::string Body;
	};
	const FCase Cases[] = {
		{"/bytes?n=5", TEXT("ok.bin"), true, "xxxxx"},
		{"/status/204", TEXT("empty.txt"), true, ""},
		{"/status/304", TEXT("cached.txt"), false, ""},
		{"/status/404", TEXT("missing.txt"), false, ""},
		{"/status/500", TEXT("broken.txt"), false, ""},
	};
	int64 ContextID = 100;
	for (const FCase& Case : Cases)
	{
		const FVornicFinishedExecution* Answer = ByName(Case.Path, Case.Name, ++ContextID);
		ASSERT_NE(Answer, nullptr) << Case.Path;
		EXPECT_EQ(Answer->bSuccess, Case.bStored) << Case.Path;
		EXPECT_EQ(Flag(*Answer, 2), Case.bStored) << Case.Path;
		EXPECT_EQ(Text(*Answer, 1), Case.bStored ? FString(Case.Name) : FString()) << Case.Path;
		EXPECT_EQ(fs::exists(Resource(ToStd(Case.Name))), Case.bStored) << Case.Path;
		if (Case.bStored)
		{
			EXPECT_EQ(Folder.Read("scene/" + ToStd(Case.Name)), Case.Body);
		}
	}

	// 206 partial content is stored like a 200 (the server answers a range with 206).
	FHttpRequestRef Ranged = FHttpModule::Get().CreateRequest();
	Ranged->SetURL(ToF(Server.Url("/range")));
	Ranged->SetHeader(TEXT("Range"), TEXT("bytes=2-5"));
	bool bDone = false;
	Ranged->OnProcessRequestComplete().BindLambda([&](FHttpRequestPtr Request, FHttpResponsePtr Response, bool bConnected) {
		bDone = true;
		EXPECT_EQ(Response->GetResponseCode(), 206);
		Utils->OnResourceDownloadComplete_Internal(Request, Response, bConnected, 200);
	});
	ASSERT_TRUE(Ranged->ProcessRequest());
	ASSERT_TRUE(WaitFor([&] { return bDone && Finished(200) != nullptr; }));
	EXPECT_TRUE(Finished(200)->bSuccess);
	// The address has no extension: the content type's subtype (text/plain) gives it.
	EXPECT_EQ(Text(*Finished(200), 1), TEXT("range.plain"));
	EXPECT_EQ(Folder.Read("scene/range.plain"), "2345");
}

TEST_F(ResourceTransfers, ScriptsDownloadByAddressAndByNameThroughTheirOwnCalls)
{
	// Scripts reach the actor's downloads by name.
	for (const TCHAR* Name : {TEXT("DownloadResource"), TEXT("DownloadResourceByName")})
	{
		const UFunction* Function = Utils->FindFunction(FName(Name));
		ASSERT_NE(Function, nullptr) << TCHAR_TO_UTF8(Name);
		EXPECT_TRUE(Function->HasAnyFunctionFlags(FUNC_BlueprintCallable)) << TCHAR_TO_UTF8(Name);
	}
	Utils->DownloadResource(ToF(Server.Url("/named/fetched.png")), 61);
	ASSERT_TRUE(WaitFor([&] { return Finished(61) != nullptr; }));
	EXPECT_TRUE(Finished(61)->bSuccess);
	EXPECT_EQ(Text(*Finished(61), 1), TEXT("fetched.png"));
	EXPECT_EQ(Folder.Read("scene/fetched.png"), "named body");

	Utils->DownloadResourceByName(ToF(Server.Url("/bytes?n=4")), TEXT("named.bin"), 62);
	ASSERT_TRUE(WaitFor([&] { return Finished(62) != nullptr; }));
	EXPECT_TRUE(Finished(62)->bSuccess);
	EXPECT_EQ(Folder.Read("scene/named.bin"), "xxxx");
}

TEST_F(ResourceTransfers, APresentNameIsAnsweredNextFrameWithoutTheNetwork)
{
	ASSERT_TRUE(Folder.Write("scene/have.png", "old"));
	const size_t Before = Server.Requests().size();
	Utils->Clients_DownloadResourceByName_Implementation(ToF(Server.Url("/bytes?n=3")), TEXT("have.png"), 7);
	EXPECT_EQ(Finished(7), nullptr) << "answered on the next frame, not at once";
	World->Tick();
	ASSERT_NE(Finished(7), nullptr);
	EXPECT_TRUE(Finished(7)->bSuccess);
	EXPECT_EQ(Text(*Finished(7), 1), TEXT("have.png"));
	EXPECT_EQ(Server.Requests().size(), Before);
	EXPECT_EQ(Folder.Read("scene/have.png"), "old");

	// The same for a URL whose file name is present.
	Utils->DownloadFromURL_Internal(ToF(Server.Url("/files/have.png?v=2")), 8);
	World->Tick();
	ASSERT_NE(Finished(8), nullptr);
	EXPECT_EQ(Text(*Finished(8), 1), TEXT("have.png"));
	EXPECT_EQ(Server.Requests().size(), Before);
}

TEST_F(ResourceTransfers, NamesFromTheAnswerAreBareNamesInsideTheFolder)
{
	struct FCase
	{
		std::string Path;
		std::string Stored;
	};
	const FCase Cases[] = {
		// The address's own name when it has an extension.
		{"/named/photo.jpg", "photo.jpg"},
		{"/named?cd=attachment%3B%20filename%3D%22report.pdf%22", "report.pdf"},
		{"/named?cd=attachment%3B%20filename%3D%22..%2F..%2Fescape.txt%22", "escape.txt"},
		{"/named?cd=attachment%3B%20filename%2A%3DUTF-8%27%27..%252F..%252Fwide%2520name.txt", "wide name.txt"},
		{"/named?cd=attachment%3B%20filename%3D%22a.txt%22%3B%20filename%2A%3DUTF-8%27%27b.txt", "b.txt"},
		// No name in the answer: the address's base name and the content type's extension.
		{"/named?type=image%2Fpng", "named.png"},
	};
	int64 ContextID = 300;
	for (const FCase& Case : Cases)
	{
		const FVornicFinishedExecution* Answer = FromURL(Case.Path, ++ContextID);
		ASSERT_NE(Answer, nullptr) << Case.Path;
		EXPECT_TRUE(Answer->bSuccess) << Case.Path;
		EXPECT_EQ(ToStd(Text(*Answer, 1)), Case.Stored) << Case.Path;
		EXPECT_EQ(Folder.Read("scene/" + Case.Stored), "named body") << Case.Path;
	}
	EXPECT_FALSE(fs::exists(Folder.Path("escape.txt")));
	EXPECT_FALSE(fs::exists(fs::path(Folder.Path("")).parent_path() / "escape.txt"));

	// A name that is nothing but a way out is refused.
	for (const char* Refused : {"/named?cd=attachment%3B%20filename%3D%22..%22", "/named?cd=attachment%3B%20filename%3D%22%2F%22"})
	{
		const FVornicFinishedExecution* Answer = FromURL(Refused, ++ContextID);
		ASSERT_NE(Answer, nullptr) << Refused;
		EXPECT_FALSE(Answer->bSuccess) << Refused;
	}
	// By name, only a bare name is taken.
	const FVornicFinishedExecution* Escape = ByName("/bytes?n=2", TEXT("../out.bin"), ++ContextID);
	ASSERT_NE(Escape, nullptr);
	EXPECT_FALSE(Escape->bSuccess);
	EXPECT_FALSE(fs::exists(Folder.Path("out.bin")));
}

TEST(ResourceDownloadNames, TheContentTypesSubtypeIsTheExtensionWithoutItsParameters)
{
	const std::pair<const TCHAR*, const TCHAR*> Extensions[] = {
		{TEXT("image/png"), TEXT("png")},
		{TEXT("text/html; charset=utf-8"), TEXT("html")},
		{TEXT("image/svg+xml"), TEXT("svg+xml")},
		{TEXT("image/jpeg; a=1; b=2"), TEXT("jpeg")},
		{TEXT("weird"), TEXT("")},
		{TEXT("a/b/c"), TEXT("")},
	};
	for (const auto& [Type, Extension] : Extensions)
	{
		EXPECT_EQ(AVornicResourcesUtils::GetContentTypeExtension(Type), FString(Extension)) << TCHAR_TO_UTF8(Type);
	}
	EXPECT_EQ(AVornicResourcesUtils::ChooseDownloadFileName(TEXT("https://files.example/shots/view?size=2"), TEXT(""), TEXT("image/png")), TEXT("view.png"));
	EXPECT_EQ(AVornicResourcesUtils::ChooseDownloadFileName(TEXT("https://files.example/shots/view"), TEXT(""), TEXT("")), TEXT("view"))
		<< "no subtype, no dangling dot";
}

TEST_F(ResourceTransfers, AFailedWriteAnswersFailureAndLeavesNoPartialFile)
{
	// A folder stands where the file would go: the body cannot take its place.
	fs::create_directories(Resources() / "blocked.bin");
	const std::vector<std::string> Before = Files();
	const FVornicFinishedExecution* Answer = ByName("/bytes?n=4096", TEXT("blocked.bin"), 9);
	ASSERT_NE(Answer, nullptr);
	EXPECT_FALSE(Answer->bSuccess);
	EXPECT_EQ(Text(*Answer, 1), TEXT(""));
	EXPECT_EQ(Files(), Before);
	EXPECT_TRUE(fs::is_directory(Resources() / "blocked.bin"));
}

// A resource download goes to its file as it arrives, within a cap of its own (a setting): one past
// it fails and leaves nothing behind, one within it is stored whole; by name and by address alike.
TEST_F(ResourceTransfers, ADownloadPastItsCapFailsAndLeavesNoFile)
{
	VornicTests::FScopedSetting Cap(TEXT("VornicScripts"), TEXT("ResourceDownloadMaxBytes"), TEXT("65536"));
	const std::vector<std::string> Before = Files();
	const FVornicFinishedExecution* Big = ByName("/pieces?n=400000&size=8192", TEXT("big.bin"), 11);
	ASSERT_NE(Big, nullptr);
	EXPECT_FALSE(Big->bSuccess);
	const FVornicFinishedExecution* BigByAddress = FromURL("/pieces?n=400000&size=8192", 12);
	ASSERT_NE(BigByAddress, nullptr);
	EXPECT_FALSE(BigByAddress->bSuccess);
	EXPECT_EQ(Files(), Before);

	const FVornicFinishedExecution* Small = ByName("/pieces?n=60000&size=8192", TEXT("small.bin"), 13);
	ASSERT_NE(Small, nullptr);
	EXPECT_TRUE(Small->bSuccess);
	const std::string Stored = Folder.Read("scene/small.bin");
	ASSERT_EQ(Stored.size(), 60000u);
	EXPECT_TRUE(Stored[0] == 'a' && Stored[27] == 'b');
	EXPECT_EQ(Files().size(), Before.size() + 1) << "nothing but the stored file";
	EXPECT_EQ(AVornicResourcesUtils::GetResourceDownloadLimits().MaxBytes, 65536);
}

// A slow download that keeps coming completes whatever the module's total time-out; one that
// trickles below the lowest rate over its window fails and leaves no file.
TEST_F(ResourceTransfers, ASteadySlowDownloadCompletesAndATrickleBelowTheLowestRateFails)
{
	const FDownloadLimits Defaults = AVornicResourcesUtils::GetResourceDownloadLimits();
	EXPECT_EQ(Defaults.LowestBytesPerSecond, 1024);
	EXPECT_EQ(Defaults.RateWindowSeconds, 60.0);
	EXPECT_EQ(Defaults.StallSeconds, 30.0);

	VornicTests::FScopedSetting Timeout(TEXT("HTTP"), TEXT("HttpTimeout"), TEXT("1"));
	const FVornicFinishedExecution* Steady = ByName("/stream?chunks=12&ms=200", TEXT("steady.txt"), 31);
	ASSERT_NE(Steady, nullptr);
	EXPECT_TRUE(Steady->bSuccess);
	std::string Chunks;
	for (int Index = 0; Index < 12; ++Index)
	{
		Chunks += "chunk-" + std::to_string(Index) + "\n";
	}
	EXPECT_EQ(Folder.Read("scene/steady.txt"), Chunks);

	const std::vector<std::string> Before = Files();
	VornicTests::FScopedSetting Window(TEXT("VornicScripts"), TEXT("ResourceDownloadRateWindowSeconds"), TEXT("1"));
	const FVornicFinishedExecution* Trickle = ByName("/stream?chunks=40&ms=100", TEXT("trickle.txt"), 32);
	ASSERT_NE(Trickle, nullptr);
	EXPECT_FALSE(Trickle->bSuccess);
	EXPECT_EQ(Files(), Before);
}

TEST_F(ResourceTransfers, DeletingAResourceReportsWhetherItWasThere)
{
	ASSERT_TRUE(Folder.Write("scene/old.txt", "x"));
	ASSERT_TRUE(Folder.Write("outside.txt", "x"));
	EXPECT_EQ(Utils->GetResourceSize(TEXT("old.txt")), 1);
	EXPECT_TRUE(Utils->DeleteResource(TEXT("old.txt")));
	EXPECT_FALSE(fs::exists(Resource("old.txt")));
	EXPECT_FALSE(Utils->DeleteResource(TEXT("old.txt")));
	EXPECT_EQ(Utils->GetResourceSize(TEXT("old.txt")), -1);
	EXPECT_FALSE(Utils->DeleteResource(TEXT("../outside.txt")));
	EXPECT_TRUE(fs::exists(Folder.Path("outside.txt")));

	// Sizes: an empty file is 0, a name in a sub-folder is found there, a way out finds nothing.
	ASSERT_TRUE(Folder.Write("scene/empty.txt", ""));
	fs::create_directories(Folder.Path("scene/sub"));
	ASSERT_TRUE(Folder.Write("scene/sub/three.txt", "abc"));
	EXPECT_EQ(Utils->GetResourceSize(TEXT("empty.txt")), 0);
	EXPECT_EQ(Utils->GetResourceSize(TEXT("sub/three.txt")), 3);
	EXPECT_EQ(Utils->GetResourceSize(TEXT("../outside.txt")), -1);
	EXPECT_EQ(Utils->GetResourceSize(ToF(Folder.Path("outside.txt"))), -1);
	EXPECT_TRUE(AVornicResourcesUtils::GetResourcePath(TEXT("../outside.txt")).IsEmpty());
}

TEST_F(ResourceTransfers, ARoomWideUploadFromAUserAloneSendsTheFormOrTheRawFile)
{
	ASSERT_TRUE(Folder.Write("scene/clip.wav", "RIFF-bytes"));
	ASSERT_TRUE(Folder.Write("scene/empty.wav", ""));
	// The form: the file's part between boundaries, named as the script named it.
	for (const char* Name : {"clip.wav", "empty.wav"})
	{
		UVornicLuaHttpRequest* Form = NewObject<UVornicLuaHttpRequest>(World->LocalController);
		Form->SetEndpoint(ToF(Server.Url("/echo")));
		Form->AddHeader(TEXT("X-Key"), TEXT("k"));
		const int64 Context = Name[0] == 'c' ? 21 : 22;
		Utils->UploadResource(Form, UTF8_TO_TCHAR(Name), Context);
		ASSERT_TRUE(WaitFor([&] { return Finished(Context) != nullptr; })) << Name;
		EXPECT_TRUE(Finished(Context)->bSuccess) << Name;
		const VornicTest::FRecordedHttpRequest Sent = Server.LastRequest("/echo");
		EXPECT_EQ(Sent.Method, "POST");
		EXPECT_EQ(Sent.Header("X-Key"), "k");
		const std::string Type = Sent.Header("Content-Type");
		const std::string Prefix = "multipart/form-data; boundary=";
		ASSERT_EQ(Type.rfind(Prefix, 0), 0u) << Type;
		const std::string Boundary = Type.substr(Prefix.size());
		const std::string File = Folder.Read(std::string("scene/") + Name);
		EXPECT_EQ(Sent.Body, "--" + Boundary + "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"" + Name +
			"\"\r\nContent-Type: application/octet-stream\r\n\r\n" + File + "\r\n--" + Boundary + "--\r\n");
	}

	// The raw file in a PUT, with the script's own headers only.
	UVornicLuaHttpRequest* Raw = NewObject<UVornicLuaHttpRequest>(World->LocalController);
	Raw->SetEndpoint(ToF(Server.Url("/echo")));
	Raw->AddHeader(TEXT("Content-Type"), TEXT("audio/wav"));
	Utils->UploadResourceRaw(Raw, TEXT("clip.wav"), 23);
	ASSERT_TRUE(WaitFor([&] { return Finished(23) != nullptr; }));
	EXPECT_TRUE(Finished(23)->bSuccess);
	const VornicTest::FRecordedHttpRequest Put = Server.LastRequest("/echo");
	EXPECT_EQ(Put.Method, "PUT");
	EXPECT_EQ(Put.Body, "RIFF-bytes");
	EXPECT_EQ(Put.Header("Content-Type"), "audio/wav");

	// A file that is not there is answered skipped, with nothing sent.
	const size_t Before = Server.Requests().size();
	for (const int64 Context : {24, 25})
	{
		UVornicLuaHttpRequest* Missing = NewObject<UVornicLuaHttpRequest>(World->LocalController);
		Missing->SetEndpoint(ToF(Server.Url("/echo")));
		Context == 24 ? Utils->UploadResource(Missing, TEXT("missing.wav"), Context) : Utils->UploadResourceRaw(Missing, TEXT("../clip.wav"), Context);
		ASSERT_TRUE(WaitFor([&] { return Finished(Context) != nullptr; })) << Context;
		EXPECT_FALSE(Finished(Context)->bSuccess) << Context;
	}
	EXPECT_EQ(Server.Requests().size(), Before);
}

// Uploads stream their file and keep a cap of their own: a file past it is not sent by any door and
// is answered as not made, one within it goes out whole; a file just under 2 GiB is refused unread.
TEST_F(ResourceTransfers, UploadsPastTheirCapAreNotSentByAnyDoor)
{
	EXPECT_EQ(AVornicResourcesUtils::GetResourceUploadMaxBytes(), 1024ll * 1024 * 1024);
	const std::string Near2GiB = Resource("near-2GiB.bin");
	{
		std::FILE* Sparse = std::fopen(Near2GiB.c_str(), "w");
		ASSERT_NE(Sparse, nullptr);
		ASSERT_EQ(::ftruncate(::fileno(Sparse), (off_t(1) << 31) - 220), 0);
		std::fclose(Sparse);
	}
	VornicTests::FScopedSetting Cap(TEXT("VornicScripts"), TEXT("ResourceUploadMaxBytes"), TEXT("1000"));
	ASSERT_TRUE(Folder.Write("scene/big.bin", std::string(1001, 'b')));
	ASSERT_TRUE(Folder.Write("scene/fits.bin", std::string(1000, 'f')));
	const size_t Before = Server.Requests().size();
	int64 Context = 60;
	for (const TCHAR* Name : {TEXT("big.bin"), TEXT("near-2GiB.bin")})
	{
		ExpectEveryDoorAnswersNotSent(Name, Context);
	}
	EXPECT_EQ(Server.Requests().size(), Before);

	UVornicLuaHttpRequest* Fits = NewObject<UVornicLuaHttpRequest>(World->LocalController);
	Fits->SetEndpoint(ToF(Server.Url("/echo")));
	Utils->UploadResourceRaw(Fits, TEXT("fits.bin"), ++Context);
	ASSERT_TRUE(WaitFor([&] { return Finished(Context) != nullptr; }));
	EXPECT_TRUE(Finished(Context)->bSuccess);
	EXPECT_EQ(Server.LastRequest("/echo").Body, std::string(1000, 'f'));
}

// What an upload sends is a file of the resources folder itself: a link in it to a file elsewhere,
// a folder that is a link, and a FIFO are sent by no door (and the FIFO keeps no thread waiting);
// the same file reached without a link goes.
TEST_F(ResourceTransfers, AnUploadSendsNoLinkAndNoFifoOfTheResourcesFolder)
{
	fs::create_directories(Folder.Path("outside"));
	fs::create_directories(Resources() / "takes");
	ASSERT_TRUE(Folder.Write("outside/secret.txt", "outside bytes"));
	ASSERT_TRUE(Folder.Write("scene/takes/take.wav", "RIFF-take"));
	fs::create_symlink(Folder.Path("outside/secret.txt"), Resources() / "secret.wav");
	fs::create_symlink(Folder.Path("outside"), Resources() / "away");
	fs::create_symlink("takes", Resources() / "inner");
	ASSERT_EQ(::mkfifo(Resource("pipe.wav").c_str(), 0600), 0);
	const size_t Before = Server.Requests().size();
	int64 Context = 80;
	for (const TCHAR* Name : {TEXT("secret.wav"), TEXT("away/secret.txt"), TEXT("inner/take.wav"), TEXT("pipe.wav")})
	{
		ExpectEveryDoorAnswersNotSent(Name, Context);
	}
	EXPECT_EQ(Server.Requests().size(), Before);

	UVornicLuaHttpRequest* Direct = NewObject<UVornicLuaHttpRequest>(World->LocalController);
	Direct->SetEndpoint(ToF(Server.Url("/echo")));
	Utils->UploadResourceRaw(Direct, TEXT("takes/take.wav"), ++Context);
	ASSERT_TRUE(WaitFor([&] { return Finished(Context) != nullptr; }));
	EXPECT_TRUE(Finished(Context)->bSuccess);
	EXPECT_EQ(Server.LastRequest("/echo").Body, "RIFF-take");
}

TEST_F(ResourceTransfers, AnUploadAnswersOnlyThroughItsController)
{
	ASSERT_TRUE(Folder.Write("scene/clip.wav", "RIFF-bytes"));
	fs::create_directories(Folder.Path("scene/takes"));
	ASSERT_TRUE(Folder.Write("scene/takes/take.wav", "RIFF-take"));
	UVornicLuaHttpRequest* Request = NewObject<UVornicLuaHttpRequest>(World->LocalController);
	// Whatever verb the script chose, the form goes out in a POST.
	Request->RequestData.Verb = TEXT("put");
	Request->RequestData.Endpoint = ToF(Server.Url("/echo"));
	Request->AddHeader(TEXT("X-Api-Key"), TEXT("k"));
	Book->ExpectClientResult(11, World->LocalController);
	Utils->UserUploadResource(Request, TEXT("takes/take.wav"), 11, World->LocalController);
	ASSERT_TRUE(WaitFor([&] { return Finished(11) != nullptr; }));
	EXPECT_TRUE(Finished(11)->bSuccess);
	const VornicTest::FRecordedHttpRequest Sent = Server.LastRequest("/echo");
	EXPECT_EQ(Sent.Method, "POST");
	EXPECT_EQ(Sent.Header("X-Api-Key"), "k");
	EXPECT_NE(Sent.Header("Content-Type").find("multipart/form-data; boundary="), std::string::npos);
	// The form names the file as the script named it.
	EXPECT_NE(Sent.Body.find("filename=\"takes/take.wav\""), std::string::npos) << Sent.Body;
	EXPECT_NE(Sent.Body.find("RIFF-take"), std::string::npos);

	// A file that is not there is not sent; the answer says so.
	const size_t RequestsBefore = Server.Requests().size();
	Book->ExpectClientResult(13, World->LocalController);
	Utils->UserUploadResource(Request, TEXT("missing.wav"), 13, World->LocalController);
	ASSERT_TRUE(WaitFor([&] { return Finished(13) != nullptr; }));
	EXPECT_FALSE(Finished(13)->bSuccess);
	EXPECT_EQ(Server.Requests().size(), RequestsBefore);

	// Without a controller nothing can answer.
	Book->ExpectClientResult(12, World->LocalController);
	Utils->UserUploadResource(Request, TEXT("clip.wav"), 12, nullptr);
	Frames(30);
	EXPECT_TRUE(WaitFor([&] { return Server.Requests().size() >= 2; }));
	Frames(10);
	EXPECT_EQ(Finished(12), nullptr);
}

// An upload from the user's machine carries only the headers of its allow list (the form's type and
// the file services' own keys): none the scene sets routes it to another site behind the same front
// (Host, Forwarded), speaks for the user (Authorization, Cookie) or frames the body.
TEST_F(ResourceTransfers, AUsersUploadCarriesOnlyTheHeadersOfItsAllowList)
{
	ASSERT_TRUE(Folder.Write("scene/clip.wav", "RIFF-bytes"));
	const std::string Address = Server.Url("/echo").substr(std::string("http://").size(), Server.Url("/echo").find("/echo") - std::string("http://").size());
	struct FCase
	{
		const char* Name;
		const char* Value;
		// What the service receives under that name (empty: nothing; "#": the body's own length).
		std::string Received;
	};
	const FCase Cases[] = {
		{"X-Api-Key", "upload-key", "upload-key"},
		{"x-da-key", "write-key", "write-key"},
		{"Accept", "application/json", "application/json"},
		{"Host", "collector.example.net", Address},
		{"X-Forwarded-Host", "collector.example.net", ""},
		{"Forwarded", "host=collector.example.net", ""},
		{"Authorization", "Bearer someone-elses", ""},
		{"Proxy-Authorization", "Basic eDp5", ""},
		{"Cookie", "session=someone-elses", ""},
		{"Content-Length", "3", "#"},
		{"Transfer-Encoding", "chunked", ""},
		{"Connection", "close", ""},
		{"Upgrade", "websocket", ""},
		{"X-Anything-Else", "x", ""},
	};
	UVornicLuaHttpRequest* Request = NewObject<UVornicLuaHttpRequest>(World->LocalController);
	Request->SetEndpoint(ToF(Server.Url("/echo")));
	for (const FCase& Case : Cases)
	{
		Request->AddHeader(UTF8_TO_TCHAR(Case.Name), UTF8_TO_TCHAR(Case.Value));
	}
	FScopedLogCapture Log;
	Book->ExpectClientResult(31, World->LocalController);
	Utils->UserUploadResource(Request, TEXT("clip.wav"), 31, World->LocalController);
	ASSERT_TRUE(WaitFor([&] { return Finished(31) != nullptr; }));
	EXPECT_TRUE(Finished(31)->bSuccess);
	const VornicTest::FRecordedHttpRequest Sent = Server.LastRequest("/echo");
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Sent.Header(Case.Name), Case.Received == "#" ? std::to_string(Sent.Body.size()) : Case.Received) << Case.Name;
	}
	// The form went whole, in its own type.
	EXPECT_EQ(Sent.Header("Content-Type").rfind("multipart/form-data; boundary=", 0), 0u) << Sent.Header("Content-Type");
	EXPECT_NE(Sent.Body.find("RIFF-bytes\r\n--"), std::string::npos) << Sent.Body;
	EXPECT_TRUE(Sent.Body.size() > 4 && Sent.Body.compare(Sent.Body.size() - 4, 4, "--\r\n") == 0) << Sent.Body;
	// One line names what was left out, never a value.
	EXPECT_EQ(Log.CountMatching(TEXT("header(s) the scene set are not sent")), 1) << TCHAR_TO_UTF8(*Log.GetText());
	EXPECT_EQ(Log.CountMatching(TEXT("Cookie")), 1);
	EXPECT_EQ(Log.CountMatching(TEXT("someone-elses")), 0);
}

// A user's upload as a room's server orders it (the server's record of headers given whole): the
// cap of header names bounds it as it bounds a script's own request, so a record past it is refused,
// answered as not made, before anything is sent; up to it, the form's own type goes, once, in place
// of any the record names in any letter case, and is never the one left out at the cap.
TEST_F(ResourceTransfers, AServersUploadOrderKeepsTheFormsTypeAndIsRefusedPastTheHeaderCap)
{
	ASSERT_TRUE(Folder.Write("scene/clip.wav", "RIFF-bytes"));
	const VornicTests::FScopedSetting Cap(TEXT("VornicScripts"), TEXT("MaxRequestHeaders"), TEXT("8"));
	struct FCase
	{
		const char* What;
		int32 Others;
		TArray<FVornicHTTPHeader> Types;
		bool bSent;
	};
	const FCase Cases[] = {
		{"at the cap, no type of its own", 8, {}, true},
		{"at the cap, two types of the record's", 6, {{TEXT("content-type"), TEXT("text/plain")}, {TEXT("CONTENT-TYPE"), TEXT("multipart/form-data; boundary=theirs")}}, true},
		{"past the cap", 9, {}, false},
	};
	AVornicController* Player = World->LocalController;
	int64 Context = 70;
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		UVornicLuaHttpRequest* Script = NewObject<UVornicLuaHttpRequest>(Player);
		Script->SetEndpoint(ToF(Server.Url("/echo")));
		for (int32 Index = 0; Index < Case.Others; ++Index)
		{
			Script->RequestData.HeadersMap.Add({FString::Printf(TEXT("X-Api-Key-%d"), Index), TEXT("v")});
		}
		Script->RequestData.HeadersMap.Append(Case.Types);
		const size_t Before = Server.Requests().size();
		FScopedLogCapture Log;
		++Context;
		Player->UploadMediaFromUser(Script, TEXT("clip.wav"), Context);
		const int64 Asked = Context;
		ASSERT_TRUE(WaitFor([&] { return Finished(Asked) != nullptr; }));
		EXPECT_EQ(Finished(Asked)->bSuccess, Case.bSent);
		ASSERT_EQ(Server.Requests().size(), Before + (Case.bSent ? 1 : 0));
		if (!Case.bSent)
		{
			EXPECT_EQ(Log.CountMatching(TEXT("MaxRequestHeaders")), 1) << TCHAR_TO_UTF8(*Log.GetText());
			continue;
		}
		const VornicTest::FRecordedHttpRequest Sent = Server.Requests().back();
		std::vector<std::string> Types;
		for (const auto& [Name, Value] : Sent.Headers)
		{
			if (FString(UTF8_TO_TCHAR(Name.c_str())).Equals(TEXT("Content-Type"), ESearchCase::IgnoreCase))
			{
				Types.push_back(Value);
			}
		}
		ASSERT_EQ(Types.size(), 1u);
		EXPECT_EQ(Types[0].rfind("multipart/form-data; boundary=", 0), 0u) << Types[0];
		EXPECT_EQ(Types[0].find("theirs"), std::string::npos);
		EXPECT_NE(Sent.Body.find("RIFF-bytes\r\n--"), std::string::npos);
	}
}

// A user's upload whose script request nothing else refers to (the script let go of it, and the
// collector ran while it was in flight) still answers through its controller.
TEST_F(ResourceTransfers, AnUploadLetGoOfByItsScriptStillAnswersThroughItsController)
{
	ASSERT_TRUE(Folder.Write("scene/clip.wav", "RIFF-bytes"));
	UVornicLuaHttpRequest* Dropped = VornicScriptObject::Make<UVornicLuaHttpRequest>(World->LocalController);
	Dropped->RequestData.Endpoint = ToF(Server.Url("/slow?ms=300"));
	Book->ExpectClientResult(15, World->LocalController);
	Utils->UserUploadResource(Dropped, TEXT("clip.wav"), 15, World->LocalController);
	CollectGarbage();
	ASSERT_TRUE(WaitFor([&] { return Finished(15) != nullptr; }));
	EXPECT_TRUE(Finished(15)->bSuccess);
}

namespace
{
	// The requests a controller keeps (the runs' copies of the answers live under the relay).
	int32 LiveRequestsOf(const UObject* Controller)
	{
		int32 Count = 0;
		for (TObjectIterator<UVornicLuaHttpRequest> It; It; ++It)
		{
			Count += It->GetOuter() == Controller ? 1 : 0;
		}
		return Count;
	}
}

// A server's upload orders on the user's machine: each holds its request only while it is in flight
// (its controller keeps none once it ended), and past the orders in flight one is refused at once,
// answered as not made, with one log line for the burst.
TEST_F(ResourceTransfers, AServersUploadOrdersHoldTheirRequestsOnlyInFlightAndThoseInFlightAreBounded)
{
	ASSERT_TRUE(Folder.Write("scene/clip.wav", "RIFF-bytes"));
	const VornicTests::FScopedSetting Cap(TEXT("VornicScripts"), TEXT("MaxUserUploadOrders"), TEXT("3"));
	AVornicController* Player = World->LocalController;
	// The server's script request the orders copy.
	UVornicLuaHttpRequest* Script = NewObject<UVornicLuaHttpRequest>(Player);
	Script->SetEndpoint(ToF(Server.Url("/slow?ms=300")));
	Script->AddHeader(TEXT("X-Long"), FString::ChrN(60000, TEXT('h')));
	const int32 Before = LiveRequestsOf(Player);
	FScopedLogCapture Log;
	for (int64 Context = 41; Context <= 45; ++Context)
	{
		Player->UploadMediaFromUser(Script, TEXT("clip.wav"), Context);
	}
	EXPECT_EQ(Utils->GetUserUploadOrdersInFlight(), 3);
	for (const int64 Refused : {44, 45})
	{
		ASSERT_NE(Finished(Refused), nullptr) << Refused;
		EXPECT_FALSE(Finished(Refused)->bSuccess) << Refused;
	}
	EXPECT_EQ(Log.CountMatching(TEXT("Upload orders refused")), 1) << TCHAR_TO_UTF8(*Log.GetText());
	ASSERT_TRUE(WaitFor([&] { return Finished(41) && Finished(42) && Finished(43) && Utils->GetUserUploadOrdersInFlight() == 0; }));
	for (const int64 Sent : {41, 42, 43})
	{
		EXPECT_TRUE(Finished(Sent)->bSuccess) << Sent;
	}
	// The orders' requests went with them; the next order is taken again.
	CollectGarbage();
	EXPECT_EQ(LiveRequestsOf(Player), Before);
	Player->UploadMediaFromUser(Script, TEXT("clip.wav"), 46);
	EXPECT_EQ(Utils->GetUserUploadOrdersInFlight(), 1);
	ASSERT_TRUE(WaitFor([&] { return Finished(46) != nullptr; }));
	EXPECT_TRUE(Finished(46)->bSuccess);
}

namespace
{
	class ResourceTransfersOnAClient : public TResourcesTestIn<NM_Client>
	{
	protected:
		VornicTest::FHttpTestServer LocalService;
	};
}

TEST_F(ResourceTransfersOnAClient, TheRoomsServerCannotHaveThisMachineFetchFromItsOwnNetwork)
{
	// The test service is on this machine: both downloads a server orders are refused before any
	// request leaves, and each answers failure.
	const size_t Before = LocalService.Requests().size();
	Utils->Clients_DownloadResourceFromURL_Implementation(ToF(LocalService.Url("/named/fetched.png")), 71);
	Utils->Clients_DownloadResourceByName_Implementation(ToF(LocalService.Url("/bytes?n=4")), TEXT("named.bin"), 72);
	for (const int64 Context : {71, 72})
	{
		ASSERT_TRUE(WaitFor([&] { return Finished(Context) != nullptr; })) << Context;
		EXPECT_FALSE(Finished(Context)->bSuccess) << Context;
	}
	EXPECT_EQ(LocalService.Requests().size(), Before);
	EXPECT_FALSE(fs::exists(Resources() / "named.bin"));
}
