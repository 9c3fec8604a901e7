// Cloud files against the web service's stand-in: downloads resolve the storage address and fetch
// it whole up to a cap, uploads reserve, store and confirm (releasing a failed reservation), and
// storage addresses that are not http(s) are never used.
#include "Managers/VornicCloudFiles.h"

#include "HAL/GameThread.h"
#include "Tests/GameThreadPump.h"
#include "Tests/ScopedSetting.h"
#include "WebServiceStandIn.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
	// Holds one answer copied out of the download callback. bDone stays false until the callback
	// has run, which tells a wait that ran out from a download that was answered with an error.
	struct FDownload
	{
		bool bDone = false;
		bool bOk = false;
		std::string Content;
		FString Error;
	};

	class CloudFiles : public ::testing::Test
	{
	protected:
		void SetUp() override { SetGameThread(); }

		// The two slashes at the end are part of the test: the request targets checked below begin
		// with one slash, so the client has to trim what the server address ends in.
		FString Server() const { return FString(UTF8_TO_TCHAR(Service.Origin().c_str())) + TEXT("//"); }

		// Turns the callback into a return value by pumping the game thread until the answer is
		// in. The callback writes to the local Result, so the wait has to come before the return.
		FDownload Download(const FString& FileGuid, int64 MaxBytes = FVornicCloudFiles::MaxFileBytes.Get())
		{
			FDownload Result;
			FVornicCloudFiles::DownloadFile(Server(), TEXT("key-1"), FileGuid, [&Result](bool bOk, const TArray<uint8>& Bytes, const FString& Error) {
				Result.bDone = true;
				Result.bOk = bOk;
				// The length is passed along with the pointer, so content with zero bytes in it
				// would be kept whole and would not end at the first one.
				Result.Content.assign(reinterpret_cast<const char*>(Bytes.GetData()), Bytes.Num());
				Result.Error = Error;
			}, MaxBytes);
			EXPECT_TRUE(VornicTests::PumpUntil([&] { return Result.bDone; }));
			return Result;
		}

		// Counts recorded requests by method and by the start of their target, so a query string
		// after the path does not matter. A PathStart of "/" matches any target that begins with a
		// slash.
		int Count(const std::string& Method, const std::string& PathStart) const
		{
			int N = 0;
			for (const VornicTest::FWebServiceRequest& Request : Service.Requests())
			{
				// rfind with position 0 can match only at the very start, which makes it a prefix
				// test. The conditional applies to the whole && expression, so a request adds 1
				// only when both method and path fit.
				N += Request.Method == Method && Request.Target.rfind(PathStart, 0) == 0 ? 1 : 0;
			}
			return N;
		}

		// GoogleTest builds a new fixture for each test, so answers and recorded requests never
		// pass from one test to the next. Within a test they pile up until ClearRequests.
		VornicTest::FWebServiceStandIn Service;
	};
}

TEST_F(CloudFiles, DownloadsResolveThenFetchWithinTheCap)
{
	Service.SetAnswer("GET", "/cloud_files/file/download", 200, "{\"url\":\"" + Service.Origin() + "/storage/f1\"}");
	Service.SetAnswer("GET", "/storage/f1", 200, "hello");
	// The space and the slash in the id must arrive as %20 and %2F. A bare slash or space would
	// change how the query is read.
	const FDownload Got = Download(TEXT("a b/c"));
	EXPECT_TRUE(Got.bOk) << TCHAR_TO_UTF8(*Got.Error);
	EXPECT_EQ(Got.Content, "hello");
	// One download has run so far, so front() is the lookup and back() is the fetch from storage.
	// More downloads before this point would break that pairing.
	const VornicTest::FWebServiceRequest Resolve = Service.Requests().front();
	EXPECT_EQ(Resolve.Target, "/cloud_files/file/download?file_guid=a%20b%2Fc");
	EXPECT_EQ(Resolve.Header("X-Api-Key"), "key-1");
	EXPECT_FALSE(Service.Requests().back().HasHeader("X-Api-Key")) << "the storage address gets no key";

	// "hello" is 5 bytes and the cap is 3, so the download fails as a whole: the caller gets no
	// content, not the first 3 bytes.
	const FDownload Capped = Download(TEXT("f1"), 3);
	EXPECT_FALSE(Capped.bOk);
	EXPECT_TRUE(Capped.Content.empty());
	EXPECT_EQ(Capped.Error, TEXT("the stored file is larger than 3 bytes"));
	{
		// The caller's cap never passes the setting's.
		VornicTests::FScopedSetting Setting(TEXT("VornicCloudFiles"), TEXT("MaxFileBytes"), TEXT("4"));
		// The lower of the two limits wins: the caller allows 1000, the setting 4, and the 5 bytes
		// of "hello" are refused with the 4 named in the error.
		EXPECT_EQ(Download(TEXT("f1"), 1000).Error, TEXT("the stored file is larger than 4 bytes"));
	}

	// The scoped setting has ended, so the size limit no longer gets in the way here. A failure at
	// storage is reported with its status, and the body "gone" is not passed on.
	Service.SetAnswer("GET", "/storage/f1", 404, "gone");
	EXPECT_EQ(Download(TEXT("f1")).Error, TEXT("the file could not be fetched from storage (the file server answered HTTP 404)"));
	// The lookup answers 200 but gives no url. Its message then becomes the error word for word,
	// so the status alone does not make a lookup succeed.
	Service.SetAnswer("GET", "/cloud_files/file/download", 200, "{\"message\":\"no such file\"}");
	EXPECT_EQ(Download(TEXT("f1")).Error, TEXT("no such file"));

	bool bCalled = false;
	FVornicCloudFiles::DownloadFile(Server(), TEXT(""), TEXT("f1"), [&bCalled](bool bOk, const TArray<uint8>&, const FString& Error) {
		bCalled = true;
		EXPECT_FALSE(bOk);
		EXPECT_EQ(Error, TEXT("a download needs a server, an api key and a file"));
	});
	// Nothing is pumped between the call and this check, so it holds only if the callback runs
	// before DownloadFile returns.
	EXPECT_TRUE(bCalled) << "answered at once";
}

TEST_F(CloudFiles, StorageAddressesThatAreNotHttpAreNeverUsed)
{
	// Two addresses have a scheme other than http or https, and the last has no scheme at all.
	const std::string Addresses[] = {"file:///etc/passwd", "ftp://127.0.0.1/x", "/storage/relative"};
	for (const std::string& Address : Addresses)
	{
		Service.ClearRequests();
		Service.SetAnswer("GET", "/cloud_files/file/download", 200, "{\"url\":\"" + Address + "\"}");
		const FDownload Got = Download(TEXT("f1"));
		EXPECT_FALSE(Got.bOk) << Address;
		EXPECT_EQ(Got.Error, TEXT("the file server named a storage address that is not http or https")) << Address;
		// The one request is the lookup. Had the relative address been joined to the server's own,
		// a second request would show up here.
		EXPECT_EQ(Service.Requests().size(), 1u) << Address;

		Service.ClearRequests();
		// The reservation itself succeeds and carries an upload_guid. The bad address is therefore
		// found when there is already something to release, which is why an abort is expected
		// below.
		Service.SetAnswer("POST", "/cloud_files/upload/init", 200, "{\"url\":\"" + Address + "\",\"upload_guid\":\"up-1\",\"status_code\":\"S_1\"}");
		FVornicCloudFilesResult Result;
		bool bDone = false;
		FVornicCloudFiles::UploadBytes(Server(), TEXT("key-1"), {1, 2, 3}, TEXT("a.bin"), [&](const FVornicCloudFilesResult& R) {
			Result = R;
			bDone = true;
		});
		// The answer to the caller and the abort request are separate events, so the wait covers
		// both and assumes no order between them.
		ASSERT_TRUE(VornicTests::PumpUntil([&] { return bDone && Count("POST", "/cloud_files/upload/abort") == 1; })) << Address;
		EXPECT_FALSE(Result.bOk);
		EXPECT_EQ(Result.Error, TEXT("the file server named a storage address that is not http or https"));
		EXPECT_EQ(Count("PUT", "/"), 0) << "nothing is stored";
	}
}

// An upload reserves, stores and confirms; a failure after the reservation releases it once, and
// the service's answers are judged by their keys while storage is judged by its status.
TEST_F(CloudFiles, UploadsReserveStoreAndConfirmAndReleaseAFailedReservation)
{
	// One upload scenario: what storage answers to the PUT, what the service answers to the
	// confirmation, and what the caller must see. Aborts is the number of release requests
	// expected.
	struct FCase
	{
		const char* What;
		int StoreStatus;
		int ConfirmStatus;
		std::string ConfirmBody;
		bool bOk;
		const TCHAR* Error;
		int Aborts;
	};
	const std::string Named = "{\"status_code\":\"s_013005\",\"file\":{\"guid\":\"file-1\",\"filename\":\"a.png\",\"public_url\":\"https://cdn/a.png\"}}";
	// Storage passes with 200 and 206 but fails with 207 and 304. The confirmation passes even
	// with HTTP 500 when its keys say so, and its code matches in either case. An empty file
	// object fails without an abort because the upload was already confirmed, while the E_1
	// refusal does release the reservation.
	const FCase Cases[] = {
		{"confirmed, code in lower case", 206, 200, Named, true, TEXT(""), 0},
		{"a 500 with the success keys", 200, 500, Named, true, TEXT(""), 0},
		{"storage 207", 207, 200, Named, false, TEXT("the file could not be sent to storage (the file server answered HTTP 207)"), 1},
		{"storage 304", 304, 200, Named, false, TEXT("the file could not be sent to storage (the file server answered HTTP 304)"), 1},
		{"no file named", 200, 200, "{\"status_code\":\"S_013005\",\"file\":{}}", false, TEXT("the file was stored but the server named no file"), 0},
		{"refused", 200, 200, "{\"status_code\":\"E_1\",\"message\":\"quota\"}", false, TEXT("quota"), 1},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.What);
		// Starting each case with an empty list makes front() this case's reservation and lets the
		// abort count begin at zero.
		Service.ClearRequests();
		Service.SetAnswer("POST", "/cloud_files/upload/init", 200, "{\"url\":\"" + Service.Origin() + "/storage/up\",\"upload_guid\":\"up-1\"}");
		Service.SetAnswer("PUT", "/storage/up", Case.StoreStatus, "");
		Service.SetAnswer("POST", "/cloud_files/upload/complete", Case.ConfirmStatus, Case.ConfirmBody);
		FVornicCloudFilesResult Result;
		int Calls = 0;
		// The name is trimmed and loses its folder: "  photos/a.png " is reserved as "a.png". The
		// three bytes give the size "3".
		FVornicCloudFiles::UploadBytes(Server(), TEXT("key-1"), TArray<uint8>({'a', 'b', 'c'}), TEXT("  photos/a.png "), [&](const FVornicCloudFilesResult& R) {
			Result = R;
			++Calls;
		});
		ASSERT_TRUE(VornicTests::PumpUntil([&] { return Calls == 1 && Count("POST", "/cloud_files/upload/abort") == Case.Aborts; }));
		EXPECT_EQ(Result.bOk, Case.bOk);
		EXPECT_EQ(Result.Error, FString(Case.Error));
		EXPECT_EQ(Calls, 1);
		const VornicTest::FWebServiceRequest Reserve = Service.Requests().front();
		EXPECT_EQ(Reserve.Target, "/cloud_files/upload/init") << "one slash after the server";
		// These searches include the space after the colon, so they depend on how the client lays
		// out its JSON as well as on the values.
		EXPECT_NE(Reserve.Body.find("\"filename\": \"a.png\""), std::string::npos) << Reserve.Body;
		EXPECT_NE(Reserve.Body.find("\"size\": \"3\""), std::string::npos) << "the size is a string of digits";
		EXPECT_EQ(Reserve.Header("X-Api-Key"), "key-1");
		if (Case.bOk)
		{
			EXPECT_EQ(Result.FileGuid, TEXT("file-1"));
			EXPECT_EQ(Result.PublicUrl, TEXT("https://cdn/a.png"));
		}
	}

	// Refused before any request: empty content names the file; a blank name is no name.
	Service.ClearRequests();
	// Both refusals are collected without pumping, so they must arrive during the calls, and their
	// order in the array is the order of the calls.
	TArray<FString> Errors;
	FVornicCloudFiles::UploadBytes(Server(), TEXT("key-1"), TArray<uint8>(), TEXT("a.png"), [&](const FVornicCloudFilesResult& R) { Errors.Add(R.Error); });
	FVornicCloudFiles::UploadBytes(Server(), TEXT("key-1"), TArray<uint8>({1}), TEXT("   "), [&](const FVornicCloudFilesResult& R) { Errors.Add(R.Error); });
	EXPECT_EQ(Errors, (TArray<FString>{TEXT("a.png is empty - there is nothing to upload"), TEXT("an upload needs a server, an api key and a file name")}));
	EXPECT_TRUE(Service.Requests().empty());
}
