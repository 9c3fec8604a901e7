/*
 * Exercises the HTTP client end to end against servers running inside the test process, and checks
 * both what the caller is told and what arrived on the wire. Most tests build a request with
 * MakeRequest, start it, pump the game-thread queue until the completion has been counted in an
 * FResult, and then compare that result with the server's record. The pumping matters: completions
 * are delivered by that queue, so a test that only slept would see none. Limits and time-outs are
 * changed through scoped settings or set back by hand, because the HTTP module is shared by all
 * tests of the process.
 */
#include "Tests/GameThreadPump.h"
#include "Async/TaskGraphInterfaces.h"
#include "CappedResponseBody.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformProcess.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Tests/ScopedSetting.h"
#include "HttpForbiddenHeaders.h"
#include "HttpManager.h"
#include "HttpModule.h"
#include "Interfaces/IHttpRequest.h"
#include "Interfaces/IHttpResponse.h"
#include "Serialization/Archive.h"
#include "TestServers.h"
#include "WireListener.h"

#include "Common/TcpSocketBuilder.h"
#include "SocketSubsystem.h"
#include "Sockets.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <memory>
#include <string>
#include <thread>

namespace
{
	FString ToF(const std::string& S) { return FString(S.c_str()); }
	// The converter is a temporary that lives to the end of the return expression, long enough for
	// the string to copy its characters.
	std::string ToStd(const FString& S) { return FTCHARToUTF8(*S).Get(); }

	// Runs game-thread work until Done holds or the time is up.
	using VornicTests::PumpUntil;

	// What the completion delegate reported. Calls is a count and not a flag, so that a completion
	// delivered twice shows up as 2.
	struct FResult
	{
		int32 Calls = 0;
		bool bConnected = false;
		FHttpResponsePtr Response;
	};

	// Builds a request whose completion writes into Result. The delegate keeps a reference, so
	// Result has to stay at its address until the completion has been delivered.
	FHttpRequestRef MakeRequest(const FString& Verb, const std::string& Url, FResult& Result)
	{
		FHttpRequestRef Request = FHttpModule::Get().CreateRequest();
		Request->SetVerb(Verb);
		Request->SetURL(ToF(Url));
		Request->OnProcessRequestComplete().BindLambda([&Result](FHttpRequestPtr, FHttpResponsePtr Response, bool bConnected) {
			++Result.Calls;
			Result.bConnected = bConnected;
			Result.Response = Response;
		});
		return Request;
	}

	// Each test gets a new fixture and with it a new server, so the requests a server has recorded
	// start from none in every test.
	class HttpTest : public ::testing::Test
	{
	protected:
		// Makes the test's thread the game thread. Without it FHttpManager::Flush would return at
		// once, and the checks of which thread a callback ran on would mean nothing.
		void SetUp() override { SetGameThread(); }
		VornicTest::FHttpTestServer Server;
	};
}

// Sends one request per verb to a path that echoes the method and the body, then checks the same
// facts from both ends: the response the caller got and the request the server recorded.
TEST_F(HttpTest, VerbsHeadersAndBodyReachTheServer)
{
	struct FCase
	{
		const TCHAR* Verb;
		const char* Body;
	};
	const FCase Cases[] = {{TEXT("GET"), ""}, {TEXT("POST"), "{\"a\":1}"}, {TEXT("PUT"), "put body"}, {TEXT("DELETE"), ""}, {TEXT("PATCH"), "p"}, {TEXT("PROPFIND"), ""}};
	for (const FCase& Case : Cases)
	{
		FResult Result;
		FHttpRequestRef Request = MakeRequest(Case.Verb, Server.Url("/echo"), Result);
		Request->SetHeader(TEXT("Authorization"), TEXT("Bearer first"));
		// The same name in other letters replaces the first value; were names compared with case,
		// the server would get two Authorization headers.
		Request->SetHeader(TEXT("authorization"), TEXT("Bearer token-123"));
		Request->SetHeader(TEXT("Accept"), TEXT("text/plain"));
		// Appending joins to the value already set, so one header line "text/plain,
		// application/json" is expected below.
		Request->AppendToHeader(TEXT("Accept"), TEXT("application/json"));
		Request->SetHeader(TEXT("Content-Type"), TEXT("application/json"));
		// Verbs with an empty body set no content at all, which also covers requests that carry
		// none.
		if (*Case.Body)
		{
			Request->SetContentAsString(ToF(Case.Body));
		}
		EXPECT_EQ(Request->GetHeader(TEXT("Authorization")), FString(TEXT("Bearer token-123")));
		ASSERT_TRUE(Request->ProcessRequest());
		// The status is still Processing whatever the server has done by now, because completion
		// waits for the game-thread queue, which has not been pumped yet.
		EXPECT_EQ(Request->GetStatus(), EHttpRequestStatus::Processing);
		ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }));

		const std::string Verb = ToStd(Case.Verb);
		EXPECT_EQ(Result.Calls, 1);
		ASSERT_TRUE(Result.bConnected) << Verb;
		ASSERT_TRUE(Result.Response.IsValid());
		EXPECT_EQ(Request->GetStatus(), EHttpRequestStatus::Succeeded);
		EXPECT_EQ(Result.Response->GetResponseCode(), EHttpResponseCodes::Ok);
		// The header is asked for in lower case to show that response headers are found without
		// regard to case.
		EXPECT_EQ(ToStd(Result.Response->GetHeader(TEXT("x-echo-method"))), Verb);
		EXPECT_EQ(ToStd(Result.Response->GetContentAsString()), std::string(Case.Body));
		// The length counts bytes of the body: 7 for {"a":1} and 0 for the verbs without one.
		EXPECT_EQ(Result.Response->GetContentLength(), uint64(std::strlen(Case.Body)));
		EXPECT_TRUE(Result.Response->GetContentType().StartsWith(TEXT("text/plain")));

		const VornicTest::FRecordedHttpRequest Seen = Server.LastRequest("/echo");
		EXPECT_EQ(Seen.Method, Verb);
		EXPECT_EQ(Seen.Header("Authorization"), "Bearer token-123");
		EXPECT_EQ(Seen.Header("Accept"), "text/plain, application/json");
		EXPECT_EQ(Seen.Body, std::string(Case.Body));
		EXPECT_GE(Request->GetElapsedTime(), 0.0f);
	}
}

TEST_F(HttpTest, BinaryBodyRoundTrip)
{
	TArray<uint8> Bytes;
	for (int32 I = 0; I < 1000; ++I)
	{
		// The product wraps at 256, so I = 37 gives 259 and stores 3. As 7 is odd, the 1000 steps
		// pass through all 256 byte values, zero included, and a body treated as text would come
		// back changed.
		Bytes.Add(uint8(I * 7));
	}
	FResult Result;
	FHttpRequestRef Request = MakeRequest(TEXT("POST"), Server.Url("/echo"), Result);
	Request->SetContent(Bytes);
	EXPECT_EQ(Request->GetContentLength(), 1000u);
	ASSERT_TRUE(Request->ProcessRequest());
	ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }));
	ASSERT_TRUE(Result.Response.IsValid());
	EXPECT_TRUE(Result.Response->GetContent() == Bytes);
	// No content type was set here, so this is the one the request adds for a body by itself.
	EXPECT_EQ(Server.LastRequest("/echo").Header("Content-Type"), "application/octet-stream");
}

// A body streamed from a file, alone or between a head and a tail (a form around the file), goes out
// whole, with the verb the caller chose.
TEST_F(HttpTest, AStreamedFileGoesOutWholeBetweenItsHeadAndTail)
{
	// The process id in the name keeps test processes that run side by side from writing each
	// other's file.
	const FString Path = FPaths::Combine(FPlatformProcess::UserTempDir(), FString::Printf(TEXT("vornic-http-upload-%d"), int32(::getpid())));
	std::string File;
	// A repeating alphabet of 300000 bytes, large enough that the body is not a single small
	// write, with content that shows where bytes were lost or moved.
	for (int32 I = 0; I < 300000; ++I)
	{
		File += char('a' + I % 26);
	}
	ASSERT_TRUE(FFileHelper::SaveArrayToFile(TArray<uint8>(reinterpret_cast<const uint8*>(File.data()), int32(File.size())), *Path));
	const auto Bytes = [](const char* Text) { return TArray<uint8>(reinterpret_cast<const uint8*>(Text), int32(std::strlen(Text))); };
	struct FCase
	{
		const TCHAR* Verb;
		const char* Head;
		const char* Tail;
	};
	// The first case has an empty head and tail, so the file goes out alone. The second wraps it
	// in the boundary lines of a multipart form.
	for (const FCase& Case : {FCase{TEXT("PUT"), "", ""}, FCase{TEXT("POST"), "--b\r\nhead\r\n\r\n", "\r\n--b--\r\n"}})
	{
		FResult Result;
		FHttpRequestRef Request = MakeRequest(Case.Verb, Server.Url("/echo"), Result);
		ASSERT_TRUE(Request->SetContentAsStreamedFile(Path, Bytes(Case.Head), Bytes(Case.Tail)));
		ASSERT_TRUE(Request->ProcessRequest());
		ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }));
		ASSERT_TRUE(Result.bConnected);
		const VornicTest::FRecordedHttpRequest Seen = Server.LastRequest("/echo");
		EXPECT_EQ(Seen.Method, ToStd(Case.Verb));
		// Compared inside EXPECT_TRUE so that a failure prints the size received and not two
		// strings of 300000 characters.
		EXPECT_TRUE(Seen.Body == std::string(Case.Head) + File + Case.Tail) << Seen.Body.size();
	}
	FResult Missing;
	// A file that does not exist is reported when it is set, before any request is started.
	EXPECT_FALSE(MakeRequest(TEXT("PUT"), Server.Url("/echo"), Missing)->SetContentAsStreamedFile(Path + TEXT(".none"), Bytes("h"), Bytes("t")));
	IFileManager::Get().Delete(*Path);
}

namespace
{
	// A FIFO that nobody writes to. An open of it that waits for a writer would wait for ever, so
	// until Release the guard opens the writing end itself whenever something holds the reading end
	// (a waiting open does), which lets that open return, and tells whether it ever had to.
	class FFifoGuard
	{
	public:
		// The watcher starts whether or not the FIFO could be made, so the destructor can join it
		// in either case; tests check IsMade before they rely on the guard.
		explicit FFifoGuard(std::string InPath) : Path(std::move(InPath))
		{
			bMade = ::mkfifo(Path.c_str(), 0600) == 0;
			Watcher = std::thread([this] { Watch(); });
		}
		// The release has to come before the join, as the watcher's loop ends only once bReleased
		// is set.
		~FFifoGuard()
		{
			Release();
			Watcher.join();
			::unlink(Path.c_str());
		}
		bool IsMade() const { return bMade; }
		void Release()
		{
			// The flag changes under the mutex the watcher waits with, so the notification cannot
			// fall between its test of the flag and its sleep. The watcher also holds that mutex
			// while it probes the FIFO, so once Release returns no later probe can change the
			// answer of HadToFreeAReader.
			std::lock_guard<std::mutex> Guard(Mutex);
			bReleased = true;
			Released.notify_all();
		}
		bool HadToFreeAReader() const { return bFreed.load(); }

	private:
		// Wakes every 500 ms until released and probes the FIFO each time. The wait gives the
		// mutex up while it sleeps, which is what lets Release in.
		void Watch()
		{
			std::unique_lock<std::mutex> Lock(Mutex);
			// A reader that only looks at the FIFO and closes it is given a moment first.
			while (!Released.wait_for(Lock, std::chrono::milliseconds(500), [this] { return bReleased; }))
			{
				// Opening a FIFO for writing without blocking fails while nobody has it open for
				// reading. A valid descriptor therefore proves that a reader is there, and the
				// open itself is what frees a reader stuck in its own open.
				const int Writer = ::open(Path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
				if (Writer >= 0)
				{
					bFreed = true;
					::close(Writer);
				}
			}
		}

		std::string Path;
		bool bMade = false;
		std::mutex Mutex;
		std::condition_variable Released;
		bool bReleased = false;
		// Atomic because the test's thread reads it without taking the mutex.
		std::atomic<bool> bFreed{false};
		std::thread Watcher;
	};
}

// The body's file is opened once, when it is set, and never waits to be opened: a FIFO is refused at
// once, and what is put at the path afterwards (another file, a FIFO) changes nothing of what goes.
TEST_F(HttpTest, AStreamedFileIsTheFileOpenedWhenItWasSet)
{
	// A folder of its own lets the test swap what stands at a path and remove everything at the
	// end in one call.
	const std::string Folder = ToStd(FPaths::Combine(FPlatformProcess::UserTempDir(), FString::Printf(TEXT("vornic-http-swap-%d"), int32(::getpid()))));
	ASSERT_TRUE(IFileManager::Get().MakeDirectory(*ToF(Folder), true));
	const std::string Body = Folder + "/body.bin";
	const auto Write = [](const std::string& At, const std::string& Text) {
		return FFileHelper::SaveArrayToFile(TArray<uint8>(reinterpret_cast<const uint8*>(Text.data()), int32(Text.size())), *ToF(At));
	};
	{
		FFifoGuard Pipe(Folder + "/pipe.bin");
		ASSERT_TRUE(Pipe.IsMade());
		FResult Unused;
		EXPECT_FALSE(MakeRequest(TEXT("PUT"), Server.Url("/echo"), Unused)->SetContentAsStreamedFile(ToF(Folder + "/pipe.bin")));
		// Released first, so that the answer read next is final.
		Pipe.Release();
		EXPECT_FALSE(Pipe.HadToFreeAReader()) << "the FIFO was opened waiting for a writer";
	}
	// The path is taken over by an ordinary file in the first round and by a FIFO in the second.
	// Reading the path again would send the wrong bytes in one and hang in the other.
	for (const bool bFifo : {false, true})
	{
		ASSERT_TRUE(Write(Body, "checked bytes"));
		FResult Result;
		FHttpRequestRef Request = MakeRequest(TEXT("PUT"), Server.Url("/echo"), Result);
		ASSERT_TRUE(Request->SetContentAsStreamedFile(ToF(Body), TArray<uint8>(), TArray<uint8>()));
		// Unlinking removes the name only. The request's open handle keeps the old file alive, so
		// "checked bytes" can still be read after the path means something else.
		ASSERT_EQ(::unlink(Body.c_str()), 0);
		std::unique_ptr<FFifoGuard> Pipe;
		if (bFifo)
		{
			Pipe = std::make_unique<FFifoGuard>(Body);
			ASSERT_TRUE(Pipe->IsMade());
		}
		else
		{
			ASSERT_TRUE(Write(Body, "swapped in"));
		}
		ASSERT_TRUE(Request->ProcessRequest());
		ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }));
		EXPECT_EQ(Server.LastRequest("/echo").Body, "checked bytes") << bFifo;
		// The FIFO round also asks whether a reader had to be freed, since a body that arrived
		// whole would not show that a thread had waited on the way.
		if (Pipe)
		{
			Pipe->Release();
			EXPECT_FALSE(Pipe->HadToFreeAReader()) << "the HTTP thread opened the FIFO waiting for a writer";
		}
	}
	FResult Nothing;
	// A null file handle is refused when it is set.
	EXPECT_FALSE(MakeRequest(TEXT("PUT"), Server.Url("/echo"), Nothing)->SetContentFromOpenFile(nullptr, TArray<uint8>(), TArray<uint8>()));
	IFileManager::Get().DeleteDirectory(*ToF(Folder), false, true);
}

// A server that answers with an error code has still answered: the request succeeds, the flag is
// true and the code is left for the caller to judge.
TEST_F(HttpTest, ErrorStatusesAreResponsesNotFailures)
{
	for (int32 Code : {404, 500, 503})
	{
		FResult Result;
		FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.Url("/status/" + std::to_string(Code)), Result);
		// Filled by the status callback, which has to report the same code as the finished
		// response.
		int32 StatusSeen = 0;
		Request->OnStatusCodeReceived().BindLambda([&](FHttpRequestPtr, int32 InCode) { StatusSeen = InCode; });
		ASSERT_TRUE(Request->ProcessRequest());
		ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }));
		EXPECT_TRUE(Result.bConnected);
		ASSERT_TRUE(Result.Response.IsValid());
		EXPECT_EQ(Result.Response->GetResponseCode(), Code);
		EXPECT_EQ(StatusSeen, Code);
		EXPECT_EQ(ToStd(Result.Response->GetContentAsString()), "status " + std::to_string(Code));
		EXPECT_EQ(Request->GetStatus(), EHttpRequestStatus::Succeeded);
		EXPECT_FALSE(EHttpResponseCodes::IsOk(Result.Response->GetResponseCode()));
	}
	FResult Missing;
	// A path the test server does not know gives its own 404, with a response like any other code.
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.Url("/nothing-here"), Missing);
	ASSERT_TRUE(Request->ProcessRequest());
	ASSERT_TRUE(PumpUntil([&] { return Missing.Calls > 0; }));
	ASSERT_TRUE(Missing.Response.IsValid());
	EXPECT_EQ(Missing.Response->GetResponseCode(), EHttpResponseCodes::NotFound);
}

TEST_F(HttpTest, RefusedPortFailsWithConnectionError)
{
	int32 Port = 0;
	{
		// Binding to port 0 lets the system choose a free port. The probe does not listen and is
		// destroyed before the request starts, so a connection to that port is expected to be
		// refused.
		FSocket* Probe = FTcpSocketBuilder(TEXT("probe")).BoundToEndpoint(FIPv4Endpoint(FIPv4Address::InternalLoopback, 0)).Build();
		ASSERT_NE(Probe, nullptr);
		Port = Probe->GetPortNo();
		ISocketSubsystem::Get(PLATFORM_SOCKETSUBSYSTEM)->DestroySocket(Probe);
	}
	FResult Result;
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), "http://127.0.0.1:" + std::to_string(Port) + "/", Result);
	ASSERT_TRUE(Request->ProcessRequest());
	ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }));
	EXPECT_EQ(Result.Calls, 1);
	// Three signs of a request that got no response have to agree: the flag is false, the response
	// pointer is null and the status is Failed.
	EXPECT_FALSE(Result.bConnected);
	EXPECT_FALSE(Result.Response.IsValid());
	EXPECT_EQ(Request->GetStatus(), EHttpRequestStatus::Failed);
	EXPECT_EQ(Request->GetFailureReason(), EHttpFailureReason::ConnectionError);
}

TEST_F(HttpTest, TimeoutFailsTheRequest)
{
	FResult Result;
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.Url("/slow?ms=3000"), Result);
	// The server answers after 3 s, ten times this limit, so only the time-out can end the request
	// in the time allowed below.
	Request->SetTimeout(0.3f);
	EXPECT_FLOAT_EQ(Request->GetTimeout(), 0.3f);
	ASSERT_TRUE(Request->ProcessRequest());
	ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }, 5.0));
	EXPECT_FALSE(Result.bConnected);
	EXPECT_EQ(Request->GetFailureReason(), EHttpFailureReason::TimedOut);
	// Below the server's delay of 3 s, which shows that the request did not wait for the answer
	// before it failed.
	EXPECT_LT(Request->GetElapsedTime(), 2.5f);

	// Without a time-out of its own, a request gets the module's default, [HTTP] HttpTimeout.
	EXPECT_FLOAT_EQ(FHttpModule::Get().GetHttpTimeout(), 180.0f);
	// From here to the end of the test the module's default is 0.3 s, which the next request takes
	// up because it sets no time-out of its own.
	VornicTests::FScopedSetting Timeout(TEXT("HTTP"), TEXT("HttpTimeout"), TEXT("0.3"));
	EXPECT_FLOAT_EQ(FHttpModule::Get().GetHttpTimeout(), 0.3f);
	FResult Second;
	FHttpRequestRef Defaulted = MakeRequest(TEXT("GET"), Server.Url("/slow?ms=3000"), Second);
	ASSERT_TRUE(Defaulted->ProcessRequest());
	ASSERT_TRUE(PumpUntil([&] { return Second.Calls > 0; }, 5.0));
	EXPECT_EQ(Defaulted->GetFailureReason(), EHttpFailureReason::TimedOut);
}

// [HTTP] HttpConnectionTimeout bounds the connection phase (TCP and TLS): a server that takes the
// connection and never answers the TLS handshake fails the request long before its total time-out.
TEST_F(HttpTest, AServerThatNeverFinishesConnectingFailsAtTheConnectionTimeout)
{
	// The socket listens but nothing accepts from it. The system completes the TCP connection from
	// the backlog, so the client gets as far as sending its TLS greeting and then hears nothing.
	FSocket* Silent = FTcpSocketBuilder(TEXT("silent")).BoundToEndpoint(FIPv4Endpoint(FIPv4Address::InternalLoopback, 0)).Listening(8).Build();
	ASSERT_NE(Silent, nullptr);
	EXPECT_FLOAT_EQ(FHttpModule::Get().GetHttpConnectionTimeout(), 30.0f);
	VornicTests::FScopedSetting Connect(TEXT("HTTP"), TEXT("HttpConnectionTimeout"), TEXT("0.3"));
	EXPECT_FLOAT_EQ(FHttpModule::Get().GetHttpConnectionTimeout(), 0.3f);
	FResult Result;
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), "https://127.0.0.1:" + std::to_string(Silent->GetPortNo()) + "/", Result);
	ASSERT_TRUE(Request->ProcessRequest());
	// Well within the total time-out of 180 s.
	ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }, 20.0));
	EXPECT_FALSE(Result.bConnected);
	// Any failure reason will do here; the point is that the request ended within 20 s and not
	// after 180.
	EXPECT_NE(Request->GetFailureReason(), EHttpFailureReason::None);
	ISocketSubsystem::Get(PLATFORM_SOCKETSUBSYSTEM)->DestroySocket(Silent);
}

TEST_F(HttpTest, AnActivityTimeoutReplacesTheTotalOne)
{
	// Set on the shared module, so it has to be set back before the test can leave. Six chunks 250
	// ms apart take well over this half second, which would fail the first request if the total
	// time-out still applied to it.
	FHttpModule::Get().SetHttpTimeout(0.5f);
	// Data keeps moving for longer than the module's total time-out: the request completes.
	FResult Flowing;
	FHttpRequestRef Long = MakeRequest(TEXT("GET"), Server.Url("/stream?chunks=6&ms=250"), Flowing);
	Long->SetActivityTimeout(1.0f);
	ASSERT_TRUE(Long->ProcessRequest());
	// Nothing moves: the request fails once the activity time-out has passed.
	FResult Stalled;
	FHttpRequestRef Stall = MakeRequest(TEXT("GET"), Server.Url("/slow?ms=6000"), Stalled);
	Stall->SetActivityTimeout(1.0f);
	ASSERT_TRUE(Stall->ProcessRequest());
	// The outcome is kept and asserted only after the time-out is back on its setting. An ASSERT
	// here would leave the function on failure, and later tests would run with 0.5 s.
	const bool bDone = PumpUntil([&] { return Flowing.Calls > 0 && Stalled.Calls > 0; }, 10.0);
	FHttpModule::Get().SetHttpTimeout(0.0f);
	ASSERT_TRUE(bDone);
	ASSERT_TRUE(Flowing.bConnected);
	// Each chunk such as "chunk-0\n" has 8 bytes, so 48 are expected.
	EXPECT_EQ(ToStd(Flowing.Response->GetContentAsString()).size(), 6u * std::string("chunk-0\n").size());
	EXPECT_FALSE(Stalled.bConnected);
	EXPECT_EQ(Stall->GetFailureReason(), EHttpFailureReason::TimedOut);
	// The server would have answered after 6 s, so an end before 5 s comes from the activity
	// time-out.
	EXPECT_LT(Stall->GetElapsedTime(), 5.0f);
}

// Each address fails for its own cause: empty, a scheme that is not served, no scheme, no host, or
// a space in the host. In every case the start is refused and the completion still comes, once.
TEST_F(HttpTest, RequestsThatCannotStartStillComplete)
{
	const char* BadUrls[] = {"", "ftp://127.0.0.1/file", "file:///etc/passwd", "127.0.0.1/echo", "http://", "http:///path", "http://host with space/"};
	for (const char* Url : BadUrls)
	{
		FResult Result;
		FHttpRequestRef Request = MakeRequest(TEXT("GET"), Url, Result);
		EXPECT_FALSE(Request->ProcessRequest()) << Url;
		// Never synchronously: the completion comes through the game-thread queue.
		EXPECT_EQ(Result.Calls, 0);
		ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }));
		EXPECT_EQ(Result.Calls, 1);
		EXPECT_FALSE(Result.bConnected);
		EXPECT_EQ(Request->GetStatus(), EHttpRequestStatus::Failed);
	}
	// A method that would break the request line.
	FResult Result;
	// The line break in this method would end the request line early and turn the rest into a
	// header. The request is refused before anything is sent, so the server's record stays empty.
	FHttpRequestRef Request = MakeRequest(TEXT("GET /x HTTP/1.1\r\nX:"), Server.Url("/echo"), Result);
	EXPECT_FALSE(Request->ProcessRequest());
	ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }));
	EXPECT_TRUE(Server.Requests().empty());
}

// Many headers go out as they were set, each once in the order first set, with its last value (an
// empty one as empty), the request's own after them; and sent again, the request sends the same.
TEST_F(HttpTest, ManyHeadersReachTheServerInTheirOrderWithTheirValues)
{
	// More than a script may name, within the test server's 8 KiB of header lines.
	constexpr int32 Count = 300;
	FResult Result;
	FHttpRequestRef Request = MakeRequest(TEXT("POST"), Server.Url("/echo"), Result);
	std::vector<std::pair<std::string, std::string>> Expected;
	// 127 and 300 have no common factor, so the 300 steps reach each index once, beginning 0, 127,
	// 254, 81. Expected is filled in that same order.
	for (int32 Step = 0; Step < Count; ++Step)
	{
		// Names in no sorted order, so that an order kept is the order set.
		const int32 Index = (Step * 127) % Count;
		const std::string Name = "X-Order-" + std::to_string(Index);
		// One header in the middle has an empty value, to show that it is sent as empty and not
		// left out.
		const std::string Value = Index == 7 ? "" : std::to_string(Index);
		Request->SetHeader(ToF(Name), ToF(Value));
		Expected.emplace_back(Name, Value);
	}
	// Replaces the value of the header set first, as step 0 gave index 0. It keeps its place and
	// its first spelling, so only the value in Expected[0] changes.
	Request->SetHeader(TEXT("x-order-0"), TEXT("again"));
	Expected[0].second = "again";
	Request->SetContentAsString(TEXT("body"));
	// The second round sends the same request object again without setting anything, so a header
	// list used up or doubled by the first send would show.
	for (int32 Send = 0; Send < 2; ++Send)
	{
		SCOPED_TRACE(Send);
		// Cleared before each send; a count left over from the first would make the wait below
		// return at once.
		Result = FResult();
		ASSERT_TRUE(Request->ProcessRequest());
		ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }));
		ASSERT_TRUE(Result.bConnected);
		const VornicTest::FRecordedHttpRequest Seen = Server.LastRequest("/echo");
		std::vector<std::pair<std::string, std::string>> Sent;
		size_t LastOfOurs = 0;
		for (size_t Line = 0; Line < Seen.Headers.size(); ++Line)
		{
			// A match at position 0 means the name starts with the prefix. The comparison heeds
			// case, so a header sent as x-order-0 would be missing from Sent.
			if (Seen.Headers[Line].first.rfind("X-Order-", 0) == 0)
			{
				Sent.push_back(Seen.Headers[Line]);
				LastOfOurs = Line;
			}
		}
		// Compares names, values, order and number in one step, so a header sent twice fails it as
		// well as one lost.
		EXPECT_EQ(Sent, Expected);
		EXPECT_EQ(Seen.Header("User-Agent"), "VornicHttp/1.0");
		EXPECT_EQ(Seen.Header("Content-Type"), "application/octet-stream");
		for (size_t Line = 0; Line < Seen.Headers.size(); ++Line)
		{
			if (Seen.Headers[Line].first == "User-Agent")
			{
				EXPECT_GT(Line, LastOfOurs) << "the request's own header comes after the caller's";
			}
		}
		EXPECT_EQ(Seen.Body, "body");
	}
}

// A header that would break the message is left out on its own: the request still starts, and the
// good header set beside it arrives.
TEST_F(HttpTest, HeaderValuesWithLineBreaksAreRefused)
{
	FResult Result;
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.Url("/echo"), Result);
	Request->SetHeader(TEXT("X-Good"), TEXT("1"));
	// Sent as given, this value would end its line and add a second header, which is why
	// X-Injected is looked for as well as X-Bad.
	Request->SetHeader(TEXT("X-Bad"), TEXT("a\r\nX-Injected: yes"));
	Request->SetHeader(TEXT("Bad Name"), TEXT("v"));
	ASSERT_TRUE(Request->ProcessRequest());
	ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }));
	const VornicTest::FRecordedHttpRequest Seen = Server.LastRequest("/echo");
	EXPECT_EQ(Seen.Header("X-Good"), "1");
	EXPECT_EQ(Seen.Header("X-Bad"), "");
	EXPECT_EQ(Seen.Header("X-Injected"), "");
}

TEST_F(HttpTest, StreamedBodyArrivesInPiecesOnTheHttpThread)
{
	FResult Result;
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.Url("/stream?chunks=4&ms=80"), Result);
	// The stream callback writes these on the HTTP thread without a lock. The test reads them only
	// after the completion has been delivered, when no more pieces come.
	std::string Received;
	int32 Pieces = 0;
	bool bOnGameThread = false;
	Request->SetResponseBodyReceiveStreamDelegate(FHttpRequestStreamDelegate::CreateLambda([&](void* Data, int64 Length) {
		// Gathers over all calls, so a single piece delivered on the game thread leaves the flag
		// set.
		bOnGameThread |= IsInGameThread();
		Received.append(static_cast<const char*>(Data), size_t(Length));
		++Pieces;
		return true;
	}));
	uint64 LastReceived = 0;
	Request->OnRequestProgress64().BindLambda([&](FHttpRequestPtr, uint64, uint64 BytesReceived) { LastReceived = BytesReceived; });
	ASSERT_TRUE(Request->ProcessRequest());
	ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }));
	ASSERT_TRUE(Result.bConnected);
	EXPECT_EQ(Received, "chunk-0\nchunk-1\nchunk-2\nchunk-3\n");
	// At least four, because the server sends its chunks 80 ms apart; the transport may cut one
	// into more pieces, so the exact number is not fixed.
	EXPECT_GE(Pieces, 4);
	EXPECT_FALSE(bOnGameThread);
	// The last progress report has to cover the whole body, 32 bytes, even though the response
	// object holds none of it.
	EXPECT_EQ(LastReceived, uint64(Received.size()));
	EXPECT_EQ(Result.Response->GetContent().Num(), 0);
}

TEST_F(HttpTest, StreamDelegateReturningFalseCancels)
{
	FResult Result;
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.Url("/stream?chunks=20&ms=50"), Result);
	int32 Pieces = 0;
	// Refuses the first piece. The server has 19 more chunks to send, so a count of 1 below shows
	// that nothing is offered after a refusal.
	Request->SetResponseBodyReceiveStreamDelegate(FHttpRequestStreamDelegate::CreateLambda([&](void*, int64) { ++Pieces; return false; }));
	ASSERT_TRUE(Request->ProcessRequest());
	ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }));
	EXPECT_EQ(Pieces, 1);
	EXPECT_FALSE(Result.bConnected);
	EXPECT_EQ(Request->GetFailureReason(), EHttpFailureReason::Cancelled);
}

// A piece held back pauses the transfer: nothing more is offered until it is resumed, then the same
// piece comes again and the body arrives whole.
TEST_F(HttpTest, AHeldBackPieceIsOfferedAgainOnceTheTransferResumes)
{
	FResult Result;
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.Url("/pieces?n=300000&size=8192"), Result);
	// Guards the strings and the count, which the HTTP thread writes. The two flags are atomic
	// because the test's thread reads or sets them without this lock.
	std::mutex Guard;
	std::string Received;
	std::string Held;
	int32 OffersWhileHeld = 0;
	std::atomic<bool> bHeld{false};
	std::atomic<bool> bResumed{false};
	Request->SetResponseBodyReceiveHeldStreamDelegate(FHttpRequestHeldStreamDelegate::CreateLambda([&](void* Data, int64 Length) {
		std::lock_guard<std::mutex> Lock(Guard);
		const std::string Piece(static_cast<const char*>(Data), size_t(Length));
		// The callback goes through three states: the first offer is held back and remembered,
		// offers before the resume are counted and held back too, and those after it are taken.
		if (!bHeld)
		{
			Held = Piece;
			bHeld = true;
			return EHttpBodyPiece::HeldBack;
		}
		if (!bResumed)
		{
			++OffersWhileHeld;
			return EHttpBodyPiece::HeldBack;
		}
		if (Received.empty())
		{
			// Only the start is compared, as the piece offered again may be longer than the one
			// held back.
			EXPECT_EQ(Piece.substr(0, Held.size()), Held) << "the held piece comes again first";
		}
		Received += Piece;
		return EHttpBodyPiece::Taken;
	}));
	ASSERT_TRUE(Request->ProcessRequest());
	ASSERT_TRUE(PumpUntil([&] { return bHeld.load(); }));
	EXPECT_EQ(Result.Calls, 0);
	// Set before the resume. The other way round, the piece could be offered again while the flag
	// is still false, and would be counted as an offer made during the pause.
	bResumed = true;
	Request->ResumeResponseBody();
	ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }));
	ASSERT_TRUE(Result.bConnected);
	std::lock_guard<std::mutex> Lock(Guard);
	EXPECT_EQ(OffersWhileHeld, 0) << "a paused transfer offers nothing";
	ASSERT_EQ(Received.size(), size_t(300000));
	EXPECT_EQ(Received[0], 'a');
	// 299999 leaves 11 when divided by 26, so the last letter is 'l'. Together with the size it
	// shows that the held piece was neither lost nor taken twice.
	EXPECT_EQ(Received[299999], char('a' + 299999 % 26));
}

TEST_F(HttpTest, ACappedBodyKeepsAnAnswerUpToItsCapAndStopsALongerOne)
{
	// One answer well below the cap of 100000 and one three times as long. The first has to arrive
	// whole, the second has to stop and fail the request.
	for (const int32 Size : {5000, 300000})
	{
		FResult Result;
		FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.Url("/pieces?n=" + std::to_string(Size) + "&size=4096"), Result);
		const TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> Body = FCappedResponseBody::Attach(*Request, 100000);
		ASSERT_TRUE(Request->ProcessRequest());
		ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }));
		const bool bOver = Size > 100000;
		EXPECT_EQ(Body->IsOverCap(), bOver) << Size;
		EXPECT_EQ(Result.bConnected, !bOver) << Size;
		// Holds in both cases: the piece that would pass the cap does not add to the count beyond
		// it.
		EXPECT_LE(Body->Num(), 100000) << Size;
		if (!bOver)
		{
			const std::string Text = ToStd(Body->GetText());
			ASSERT_EQ(Text.size(), size_t(Size));
			EXPECT_EQ(Text[0], 'a');
			// Position 27 is the second letter of the second alphabet, so the text has kept its
			// order past the first 26 bytes.
			EXPECT_EQ(Text[27], 'b');
			EXPECT_EQ(Result.Response->GetContent().Num(), 0) << "the body went to the capped body";
		}
	}
}

// The lowest rate of a capped download: a body that trickles (80 bytes a second) is stopped once a
// stretch of the rate's window has passed, long before its end; one that flows keeps going.
TEST_F(HttpTest, ACappedDownloadStopsABodySlowerThanItsLowestRate)
{
	// At 1024 bytes a second, a stretch of 0.5 s has to bring 512 bytes. The trickling case sends
	// 8 bytes every 100 ms, about 40 in that time, and is stopped.
	FDownloadLimits Limits;
	Limits.MaxBytes = 1 << 20;
	Limits.LowestBytesPerSecond = 1024;
	Limits.RateWindowSeconds = 0.5;
	struct FCase
	{
		const char* Path;
		bool bStopped;
		size_t FullBytes;
	};
	const FCase Cases[] = {{"/stream?chunks=60&ms=100", true, 60 * 8}, {"/pieces?n=300000&size=4096", false, 300000}};
	for (const FCase& Case : Cases)
	{
		FResult Result;
		FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.Url(Case.Path), Result);
		const TSharedRef<FCappedResponseBody, ESPMode::ThreadSafe> Body = FCappedResponseBody::Attach(*Request, Limits);
		ASSERT_TRUE(Request->ProcessRequest());
		ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; })) << Case.Path;
		EXPECT_EQ(Body->IsBelowLowestRate(), Case.bStopped) << Case.Path;
		EXPECT_EQ(Result.bConnected, !Case.bStopped) << Case.Path;
		EXPECT_FALSE(Body->IsOverCap()) << Case.Path;
		if (Case.bStopped)
		{
			// Fewer than 240 of its 480 bytes, so the transfer ended on the rate and not near the
			// end of the body.
			EXPECT_LT(size_t(Body->Num()), Case.FullBytes / 2) << Case.Path;
			// The text starts with the limit that was broken. What follows it depends on the
			// measured speed, so only the start is compared.
			EXPECT_TRUE(Body->DescribeStop().StartsWith(TEXT("it arrived slower than 1024 bytes a second"))) << ToStd(Body->DescribeStop());
		}
		else
		{
			EXPECT_EQ(size_t(Body->Num()), Case.FullBytes);
			EXPECT_TRUE(Body->DescribeStop().IsEmpty());
		}
	}
}

// A file download: the body goes to the file as it arrives, for this user only, and a body past the
// cap stops with the file holding no more than the cap; no file is made where a link stands.
TEST_F(HttpTest, AFileDownloadStoresTheBodyAsItArrivesWithinItsCap)
{
	const FString Folder = FPaths::Combine(FPlatformProcess::UserTempDir(), FString::Printf(TEXT("vornic-http-file-%d"), int32(::getpid())));
	IFileManager::Get().MakeDirectory(*Folder, true);
	// Only the cap is set; the lowest rate and the stall time stay 0, so neither can stop this
	// download.
	FDownloadLimits Limits;
	Limits.MaxBytes = 100000;
	for (const int32 Size : {5000, 300000})
	{
		const FString Path = FPaths::Combine(Folder, FString::Printf(TEXT("body-%d"), Size));
		FResult Result;
		FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.Url("/pieces?n=" + std::to_string(Size) + "&size=4096"), Result);
		const TSharedRef<FCappedFileDownload, ESPMode::ThreadSafe> File = MakeShared<FCappedFileDownload, ESPMode::ThreadSafe>(Limits, Path);
		ASSERT_TRUE(File->IsOpen());
		// Has to come before ProcessRequest, since it is what directs the body into the file.
		FCappedDownload::StreamInto(*Request, File);
		ASSERT_TRUE(Request->ProcessRequest());
		ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }));
		const bool bOver = Size > Limits.MaxBytes;
		// True for the body that was cut off as well. Close reports whether writing and closing
		// worked, and passing the cap is asked for separately with IsOverCap.
		EXPECT_EQ(File->Close(), true) << Size;
		EXPECT_EQ(File->IsOverCap(), bOver) << Size;
		EXPECT_EQ(Result.bConnected, !bOver) << Size;
		TArray<uint8> Stored;
		ASSERT_TRUE(FFileHelper::LoadFileToArray(Stored, *Path));
		// For the stopped body the file has to hold exactly the bytes the download counted, so no
		// piece was written without being counted or the reverse.
		EXPECT_EQ(Stored.Num(), bOver ? File->Num() : Size) << Size;
		EXPECT_LE(Stored.Num(), Limits.MaxBytes) << Size;
		EXPECT_TRUE(Stored.Num() > 27 && Stored[0] == 'a' && Stored[27] == 'b') << Size;
		struct stat Info{};
		ASSERT_EQ(::stat(TCHAR_TO_UTF8(*Path), &Info), 0);
		// The mask leaves the permission bits alone, and 0600 lets the owner read and write and
		// gives others nothing.
		EXPECT_EQ(Info.st_mode & 0777, 0600u);
	}
	const FString Link = FPaths::Combine(Folder, TEXT("link"));
	// The link points at a name that does not exist. An open that followed it would create that
	// file, which is what the last check of the folder looks for.
	ASSERT_EQ(::symlink(TCHAR_TO_UTF8(*FPaths::Combine(Folder, TEXT("elsewhere"))), TCHAR_TO_UTF8(*Link)), 0);
	FCappedFileDownload Refused(Limits, Link);
	EXPECT_FALSE(Refused.IsOpen());
	// A download whose file was not opened reports failure on closing too, so a caller that tests
	// only Close still learns of it.
	EXPECT_FALSE(Refused.Close());
	EXPECT_FALSE(FPaths::FileExists(FPaths::Combine(Folder, TEXT("elsewhere"))));
	IFileManager::Get().DeleteDirectory(*Folder, false, true);
}

// Each limit of a download that its door names a key for comes from that setting when it is in its
// range (bytes: a whole number of at least 1; seconds: above 0); a limit without a key keeps its
// default.
TEST_F(HttpTest, DownloadLimitsComeFromTheirSettings)
{
	FDownloadLimits Defaults;
	Defaults.MaxBytes = 1000;
	Defaults.LowestBytesPerSecond = 10;
	Defaults.RateWindowSeconds = 60.0;
	Defaults.StallSeconds = 30.0;
	const FDownloadLimitSettings Settings(TEXT("TestDownloads"), Defaults,
		{TEXT("DoorMaxBytes"), TEXT("DoorLowestBytesPerSecond"), TEXT("DoorRateWindowSeconds"), TEXT("DoorStallSeconds")});
	// Names one key and leaves the other three null, so a change of the stall setting must not
	// reach this object.
	const FDownloadLimitSettings OnlyCap(TEXT("TestDownloads"), Defaults, {.MaxBytes = TEXT("DoorMaxBytes")});
	struct FCase
	{
		const TCHAR* Value;
		bool bWholeTaken;
		bool bSecondsTaken;
	};
	// The two flags tell whether the byte limits and the limits in seconds accept the value. " 0.5
	// " splits them: it is no whole number, so the byte limits keep 1000 and 10, while both limits
	// in seconds become 0.5.
	const FCase Cases[] = {{TEXT("2048"), true, true}, {TEXT(" 0.5 "), false, true}, {TEXT("0"), false, false}, {TEXT("-5"), false, false},
		{TEXT("lots"), false, false}, {TEXT(""), false, false}};
	for (const FCase& Case : Cases)
	{
		VornicTests::FScopedSetting Max(TEXT("TestDownloads"), TEXT("DoorMaxBytes"), Case.Value);
		VornicTests::FScopedSetting Rate(TEXT("TestDownloads"), TEXT("DoorLowestBytesPerSecond"), Case.Value);
		VornicTests::FScopedSetting Window(TEXT("TestDownloads"), TEXT("DoorRateWindowSeconds"), Case.Value);
		VornicTests::FScopedSetting Stall(TEXT("TestDownloads"), TEXT("DoorStallSeconds"), Case.Value);
		// Read anew in each round from the same object, which shows that the limits follow the
		// settings after the object was made.
		const FDownloadLimits Read = Settings.Get();
		// Used only for the values a limit accepts, so what the conversion makes of "lots" has no
		// effect on the test.
		const double Number = FCString::Atod(Case.Value);
		EXPECT_EQ(Read.MaxBytes, Case.bWholeTaken ? int64(Number) : Defaults.MaxBytes) << ToStd(Case.Value);
		EXPECT_EQ(Read.LowestBytesPerSecond, Case.bWholeTaken ? int64(Number) : Defaults.LowestBytesPerSecond) << ToStd(Case.Value);
		EXPECT_EQ(Read.RateWindowSeconds, Case.bSecondsTaken ? Number : Defaults.RateWindowSeconds) << ToStd(Case.Value);
		EXPECT_EQ(Read.StallSeconds, Case.bSecondsTaken ? Number : Defaults.StallSeconds) << ToStd(Case.Value);
		const FDownloadLimits Capped = OnlyCap.Get();
		EXPECT_EQ(Capped.MaxBytes, Read.MaxBytes) << ToStd(Case.Value);
		EXPECT_EQ(Capped.StallSeconds, Defaults.StallSeconds) << ToStd(Case.Value);
	}
	// The scoped settings of the loop have ended, so the default is back.
	EXPECT_EQ(Settings.Get().MaxBytes, 1000) << "nothing set";
}

TEST_F(HttpTest, CancelRunningAndUnstartedRequests)
{
	FResult Result;
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.Url("/slow?ms=3000"), Result);
	ASSERT_TRUE(Request->ProcessRequest());
	// Cancelled directly after the start, when the HTTP thread may not have begun on it yet. The
	// completion still comes, well before the server's 3 s.
	Request->CancelRequest();
	ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }, 2.0));
	EXPECT_EQ(Result.Calls, 1);
	EXPECT_FALSE(Result.bConnected);
	EXPECT_EQ(Request->GetStatus(), EHttpRequestStatus::Failed);
	EXPECT_EQ(Request->GetFailureReason(), EHttpFailureReason::Cancelled);

	FResult Unstarted;
	FHttpRequestRef Idle = MakeRequest(TEXT("GET"), Server.Url("/echo"), Unstarted);
	// Cancelled twice without having been started: this too gives one completion with the reason
	// Cancelled, and not two.
	Idle->CancelRequest();
	Idle->CancelRequest();
	ASSERT_TRUE(PumpUntil([&] { return Unstarted.Calls > 0; }));
	// Runs whatever is still queued, so that a second completion would be counted before the
	// check.
	FGameThreadQueue::Drain();
	EXPECT_EQ(Unstarted.Calls, 1);
	EXPECT_EQ(Idle->GetFailureReason(), EHttpFailureReason::Cancelled);
}

TEST_F(HttpTest, ConnectionsToOneHostFollowTheirSettingTheRestWaitingForTurnsThatCancelledOnesGiveUpAtOnce)
{
	// Two connections to the host at a time, for six requests that would each take a minute. Those
	// over the limit have to wait, and only cancelling can move them forward.
	const VornicTests::FScopedSetting Two(TEXT("HTTP"), TEXT("MaxConnectionsPerHost"), TEXT("2"));
	constexpr int32 Count = 6;
	TArray<FResult> Results;
	// Sized before any request is made. The delegates hold references to the elements, and an
	// array growing later could move them.
	Results.SetNum(Count);
	TArray<FHttpRequestRef> Requests;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		Requests.Add(MakeRequest(TEXT("GET"), Server.Url("/slow?ms=60000"), Results[Index]));
		ASSERT_TRUE(Requests.Last()->ProcessRequest());
	}
	// Two at a time reach the server; each cancelled pair gives its turns to the next, in order.
	for (int32 Turn = 0; Turn < Count / 2; ++Turn)
	{
		SCOPED_TRACE(Turn);
		ASSERT_TRUE(PumpUntil([&] { return Server.Requests().size() >= size_t(2 * Turn + 2); }));
		// Turn 1 expects exactly 4: the first pair, now cancelled, and the second. A fifth request
		// seen here would mean that more than two were out at once.
		EXPECT_EQ(Server.Requests().size(), size_t(2 * Turn + 2));
		Requests[2 * Turn]->CancelRequest();
		Requests[2 * Turn + 1]->CancelRequest();
		// Both completions are awaited before the next turn, so each cancelled request is known to
		// have ended once.
		ASSERT_TRUE(PumpUntil([&] { return Results[2 * Turn].Calls == 1 && Results[2 * Turn + 1].Calls == 1; }));
		EXPECT_EQ(Requests[2 * Turn]->GetFailureReason(), EHttpFailureReason::Cancelled);
	}
}

TEST_F(HttpTest, RangeRequestGetsPartialContent)
{
	FResult Result;
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.Url("/range"), Result);
	// Both ends of a byte range count, so 10-19 asks for ten bytes. The answer's Content-Range
	// repeats them with the full size of 100.
	Request->SetHeader(TEXT("Range"), TEXT("bytes=10-19"));
	ASSERT_TRUE(Request->ProcessRequest());
	ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }));
	ASSERT_TRUE(Result.Response.IsValid());
	EXPECT_EQ(Result.Response->GetResponseCode(), EHttpResponseCodes::PartialContent);
	EXPECT_EQ(ToStd(Result.Response->GetContentAsString()), "0123456789");
	EXPECT_EQ(ToStd(Result.Response->GetHeader(TEXT("Content-Range"))), "bytes 10-19/100");
}

// [HTTP] MaxRedirects: a chain of three redirects is followed, one longer than the setting fails.
TEST_F(HttpTest, RedirectsPastTheSettingFailTheRequest)
{
	// Each redirect carries the rest of the chain as its target, so three are followed before the
	// path that answers 201.
	const std::string Chain = "/redirect?to=/redirect?to=/redirect?to=/status/201";
	for (const TCHAR* Most : {TEXT("3"), TEXT("2")})
	{
		VornicTests::FScopedSetting Redirects(TEXT("HTTP"), TEXT("MaxRedirects"), Most);
		FResult Result;
		FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.Url(Chain), Result);
		ASSERT_TRUE(Request->ProcessRequest());
		ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }));
		const bool bFollowed = FCString::Atoi(Most) >= 3;
		EXPECT_EQ(Result.bConnected, bFollowed) << ToStd(Most);
		// 0 stands for no response at all, which also keeps the null pointer from being read when
		// the chain was cut short.
		EXPECT_EQ(Result.Response.IsValid() ? Result.Response->GetResponseCode() : 0, bFollowed ? 201 : 0) << ToStd(Most);
	}
}

TEST_F(HttpTest, RedirectsAreFollowed)
{
	FResult Result;
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.Url("/redirect?to=/status/201"), Result);
	ASSERT_TRUE(Request->ProcessRequest());
	ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }));
	ASSERT_TRUE(Result.Response.IsValid());
	EXPECT_EQ(Result.Response->GetResponseCode(), 201);
	// The response names the address that finally answered, while the request keeps the one it was
	// given.
	EXPECT_EQ(ToStd(Result.Response->GetURL()), Server.Url("/status/201"));
	EXPECT_EQ(ToStd(Request->GetURL()), Server.Url("/redirect?to=/status/201"));
	EXPECT_EQ(ToStd(Request->GetURLParameter(TEXT("to"))), "/status/201");
	// Headers of the redirect itself are not part of the final response.
	EXPECT_TRUE(Result.Response->GetHeader(TEXT("Location")).IsEmpty());
}

TEST_F(HttpTest, ProgressAndHeadersAreReported)
{
	FResult Result;
	FHttpRequestRef Request = MakeRequest(TEXT("POST"), Server.Url("/echo"), Result);
	TArray<uint8> Body;
	// Large enough to be sent and received over several progress reports.
	Body.SetNumZeroed(200000);
	Request->SetContent(std::move(Body));
	uint64 MaxSent = 0, MaxReceived = 0;
	int32 Headers = 0;
	FString EchoMethod;
	Request->OnRequestProgress64().BindLambda([&](FHttpRequestPtr, uint64 Sent, uint64 Received) {
		// Progress comes many times with growing counts. Keeping the largest makes the check
		// independent of which report came last.
		MaxSent = std::max(MaxSent, Sent);
		MaxReceived = std::max(MaxReceived, Received);
	});
	Request->OnHeaderReceived().BindLambda([&](FHttpRequestPtr, const FString& Name, const FString& Value) {
		++Headers;
		// Compared without case, as the spelling of a header name carries no meaning.
		if (Name.Equals(TEXT("X-Echo-Method"), ESearchCase::IgnoreCase))
		{
			EchoMethod = Value;
		}
	});
	ASSERT_TRUE(Request->ProcessRequest());
	ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }));
	ASSERT_TRUE(Result.bConnected);
	EXPECT_EQ(MaxSent, 200000u);
	EXPECT_EQ(MaxReceived, 200000u);
	EXPECT_GE(Headers, 2);
	EXPECT_EQ(EchoMethod, FString(TEXT("POST")));
	EXPECT_FALSE(Result.Response->GetAllHeaders().IsEmpty());
}

// An answer's header lines reach the game thread as one item, however many there are; past
// [HTTP] MaxAnswerHeaderLines or MaxAnswerHeaderBytes the request fails and none of them is queued.
TEST_F(HttpTest, AnAnswersHeadersReachTheGameThreadAtOnceAndPastTheirCapsFailTheRequest)
{
	struct FCase
	{
		int32 Lines;
		const TCHAR* MaxBytes;
		bool bAccepted;
	};
	// The first case stays within both caps. 1200 lines fail on the number of lines while the byte
	// cap is wide; 400 lines fail on bytes, as names and values alone take at least 13 bytes a
	// line, or 5200 against 4096.
	const FCase Cases[] = {{900, TEXT("262144"), true}, {1200, TEXT("262144"), false}, {400, TEXT("4096"), false}};
	for (const FCase& Case : Cases)
	{
		const std::string Name = std::to_string(Case.Lines) + " lines, " + ToStd(Case.MaxBytes) + " bytes";
		VornicTests::FScopedSetting Bytes(TEXT("HTTP"), TEXT("MaxAnswerHeaderBytes"), Case.MaxBytes);
		// Empties the queue of anything left from the round before, so that the items counted
		// below belong to this request.
		FGameThreadQueue::Drain();
		FResult Result;
		FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.Url("/headers?n=" + std::to_string(Case.Lines)), Result);
		int32 Seen = 0;
		Request->OnHeaderReceived().BindLambda([&](FHttpRequestPtr, const FString& Header, const FString&) { Seen += Header.StartsWith(TEXT("X-Line-")) ? 1 : 0; });
		ASSERT_TRUE(Request->ProcessRequest());
		// Every item the game thread runs for the request is counted: one a header line would show.
		int32 Items = 0;
		// Pumps by hand in place of PumpUntil, because the number of items each drain ran has to
		// be added up.
		ASSERT_TRUE(VornicTests::RunFramesUntil([&] { return Result.Calls > 0; }, [&] {
			FGameThreadQueue::WaitForWork(0.02);
			Items += FGameThreadQueue::Drain();
		})) << Name;
		// With 900 header lines, one queue item a line would go far past this bound.
		EXPECT_LT(Items, 20) << Name;
		EXPECT_EQ(Result.bConnected, Case.bAccepted) << Name;
		// A refused answer shows the caller none of its lines, not even those that came before the
		// cap was passed.
		EXPECT_EQ(Seen, Case.bAccepted ? Case.Lines : 0) << Name;
		if (Case.bAccepted)
		{
			// The lines are numbered from 0, so this is the last of the 900.
			EXPECT_EQ(ToStd(Result.Response->GetHeader(TEXT("X-Line-899"))), "value");
			EXPECT_EQ(ToStd(Result.Response->GetContentAsString()), "headers");
		}
		else
		{
			EXPECT_EQ(Request->GetFailureReason(), EHttpFailureReason::Other) << Name;
		}
	}
}

TEST_F(HttpTest, ManyConcurrentRequests)
{
	constexpr int32 Count = 40;
	TArray<FResult> Results;
	// The array has its full size before the delegates take references to its elements.
	Results.SetNum(Count);
	TArray<FHttpRequestRef> Requests;
	for (int32 I = 0; I < Count; ++I)
	{
		// Half of them wait on the server, so they overlap.
		const std::string Path = (I % 2) ? "/slow?ms=200" : "/bytes?n=" + std::to_string(I * 100);
		// The even requests ask for I * 100 bytes, so request 0 covers an empty body and each of
		// the others has a length of its own. An answer handed to the wrong request shows in its
		// size.
		Requests.Add(MakeRequest(TEXT("GET"), Server.Url(Path), Results[I]));
		ASSERT_TRUE(Requests.Last()->ProcessRequest());
	}
	const auto Start = std::chrono::steady_clock::now();
	ASSERT_TRUE(PumpUntil([&] {
		// Done only when no result is still at 0 calls. A repeated completion is caught later, by
		// the check for exactly 1.
		for (const FResult& R : Results)
		{
			if (R.Calls == 0)
			{
				return false;
			}
		}
		return true;
	}, 20.0));
	const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Start).count();
	for (int32 I = 0; I < Count; ++I)
	{
		EXPECT_EQ(Results[I].Calls, 1);
		ASSERT_TRUE(Results[I].bConnected) << I;
		if (I % 2 == 0)
		{
			EXPECT_EQ(Results[I].Response->GetContent().Num(), I * 100);
		}
	}
	// Twenty 200 ms waits served one after another would take 4 s.
	EXPECT_LT(Seconds, 3.0);
}

TEST_F(HttpTest, ARequestCanBeSentAgainAfterItFinished)
{
	FResult Result;
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.Url("/status/200"), Result);
	ASSERT_TRUE(Request->ProcessRequest());
	// Starting a request that is still running is refused, and this refusal must not bring a
	// completion of its own; the drain below would let one through to be counted.
	EXPECT_FALSE(Request->ProcessRequest());
	ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }));
	FGameThreadQueue::Drain();
	EXPECT_EQ(Result.Calls, 1);
	// Finished, the same object starts again and completes a second time with the delegate bound
	// at the beginning.
	ASSERT_TRUE(Request->ProcessRequest());
	ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 1; }));
	EXPECT_EQ(Result.Calls, 2);
	EXPECT_TRUE(Result.bConnected);
}

namespace
{
	// A body sink written on the HTTP thread and read on the game thread, as the TTS stream does;
	// it can report an error once it holds FailAfter bytes.
	class FLockedWriter : public FArchive
	{
	public:
		// Marks the archive as one that is written to.
		FLockedWriter() { SetIsSaving(true); }
		void Serialize(void* Data, int64 Length) override
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			Bytes.append(static_cast<const char*>(Data), size_t(Length));
			++Pieces;
			// Turns false with the first piece written on the game thread and stays so.
			bOffGameThread &= !IsInGameThread();
			// 0 switches the error off. Otherwise the piece that reaches the limit is still stored
			// before the error is reported.
			if (FailAfter > 0 && int64(Bytes.size()) >= FailAfter)
			{
				SetError();
			}
		}
		int64 TotalSize() override
		{
			// Takes the same lock as Serialize, because the progress callback asks for the size
			// while the HTTP thread may be appending.
			std::lock_guard<std::mutex> Lock(Mutex);
			return int64(Bytes.size());
		}
		std::mutex Mutex;
		std::string Bytes;
		int32 Pieces = 0;
		bool bOffGameThread = true;
		int64 FailAfter = 0;
	};
}

TEST_F(HttpTest, ABodyStreamedInSmallPiecesArrivesWholeInTheArchive)
{
	FResult Result;
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.Url("/pieces?n=100000&size=7"), Result);
	TSharedRef<FLockedWriter> Writer = MakeShared<FLockedWriter>();
	ASSERT_TRUE(Request->SetResponseBodyReceiveStream(Writer));
	// The game thread reads the length while the HTTP thread writes.
	TArray<int64> Lengths;
	// Collects the length at each report, to check afterwards that the game thread saw it grow and
	// not jump back.
	Request->OnRequestProgress64().BindLambda([&](FHttpRequestPtr, uint64, uint64) { Lengths.Add(Writer->TotalSize()); });
	ASSERT_TRUE(Request->ProcessRequest());
	ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }));
	ASSERT_TRUE(Result.bConnected);
	EXPECT_EQ(Result.Response->GetResponseCode(), 200);
	EXPECT_EQ(Result.Response->GetContent().Num(), 0);
	ASSERT_EQ(Writer->Bytes.size(), 100000u);
	for (size_t I = 0; I < Writer->Bytes.size(); ++I)
	{
		// A lost or doubled piece of 7 bytes would shift the alphabet by 7 letters, so the first
		// wrong position is found and named.
		ASSERT_EQ(Writer->Bytes[I], char('a' + I % 26)) << "at byte " << I;
	}
	EXPECT_GT(Writer->Pieces, 1);
	EXPECT_TRUE(Writer->bOffGameThread);
	for (int32 I = 1; I < Lengths.Num(); ++I)
	{
		EXPECT_GE(Lengths[I], Lengths[I - 1]);
	}
}

TEST_F(HttpTest, AnArchiveThatReportsAnErrorCancelsTheRequest)
{
	FResult Result;
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.Url("/stream?chunks=20&ms=30"), Result);
	TSharedRef<FLockedWriter> Writer = MakeShared<FLockedWriter>();
	// The first piece already reaches this limit, so the archive reports its error after one write
	// and the request has to stop there.
	Writer->FailAfter = 1;
	ASSERT_TRUE(Request->SetResponseBodyReceiveStream(Writer));
	ASSERT_TRUE(Request->ProcessRequest());
	ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }));
	EXPECT_FALSE(Result.bConnected);
	EXPECT_EQ(Request->GetFailureReason(), EHttpFailureReason::Cancelled);
	EXPECT_EQ(Writer->Pieces, 1);
}

TEST_F(HttpTest, FlushDeliversTheCompletionsOfRunningRequestsBeforeItReturns)
{
	FHttpManager& Manager = FHttpModule::Get().GetHttpManager();
	FResult Slow;
	FResult Echo;
	FHttpRequestRef SlowRequest = MakeRequest(TEXT("GET"), Server.Url("/slow?ms=200"), Slow);
	FHttpRequestRef EchoRequest = MakeRequest(TEXT("POST"), Server.Url("/echo"), Echo);
	EchoRequest->SetContentAsString(TEXT("row"));
	ASSERT_TRUE(SlowRequest->ProcessRequest());
	ASSERT_TRUE(EchoRequest->ProcessRequest());
	// Requests count as under way as soon as ProcessRequest returns, without any pumping.
	EXPECT_EQ(Manager.GetNumRequests(), 2);
	// The test does not pump here; Flush has to run the queue itself, or the completions counted
	// below would be missing. The slow request needs 200 ms, well inside the 5 s of this reason,
	// so both end normally.
	Manager.Flush(EHttpFlushReason::Shutdown);
	EXPECT_EQ(Manager.GetNumRequests(), 0);
	ASSERT_EQ(Slow.Calls, 1);
	ASSERT_EQ(Echo.Calls, 1);
	EXPECT_TRUE(Slow.bConnected);
	EXPECT_EQ(Echo.Response->GetContentAsString(), FString(TEXT("row")));
	// Nothing running: it returns at once.
	Manager.Flush(EHttpFlushReason::FullFlush);
}

TEST_F(HttpTest, FlushCancelsWhatOutlastsItsTimeLimit)
{
	FHttpManager& Manager = FHttpModule::Get().GetHttpManager();
	EXPECT_EQ(Manager.GetFlushTimeLimit(EHttpFlushReason::Default), 2.0);
	VornicTests::FScopedSetting Limit(TEXT("HTTP"), TEXT("FlushTimeLimitDefault"), TEXT("0.2"));
	// The new setting is seen at once because this reason had no limit set by SetFlushTimeLimit,
	// which would come before the setting.
	EXPECT_EQ(Manager.GetFlushTimeLimit(EHttpFlushReason::Default), 0.2);
	FResult Result;
	FHttpRequestRef Request = MakeRequest(TEXT("GET"), Server.Url("/slow?ms=10000"), Result);
	ASSERT_TRUE(Request->ProcessRequest());
	// The server would take 10 s. After 0.2 s the flush cancels the request and goes on draining
	// until the cancelled completion has been delivered.
	Manager.Flush(EHttpFlushReason::Default);
	ASSERT_EQ(Result.Calls, 1);
	EXPECT_FALSE(Result.bConnected);
	EXPECT_EQ(Request->GetFailureReason(), EHttpFailureReason::Cancelled);
	EXPECT_EQ(Manager.GetNumRequests(), 0);
}

namespace
{
	// A connect filter that says what it was asked.
	struct FFilterLog
	{
		// The filter runs on the HTTP thread while the test's thread reads the count.
		std::mutex Mutex;
		std::vector<std::string> Asked;
		bool bAccept = true;

		// The filter holds a shared reference to its own log, so the log lives as long as any
		// request still keeps the filter.
		TFunction<bool(const FString&)> Filter(const TSharedRef<FFilterLog>& Self)
		{
			return [Self](const FString& Address) {
				std::lock_guard<std::mutex> Lock(Self->Mutex);
				Self->Asked.push_back(ToStd(Address));
				return Self->bAccept;
			};
		}
		size_t Count()
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			return Asked.size();
		}
	};

	// Sends a GET and waits for its end; the filter, when given, judges its connections.
	FResult Fetch(const std::string& Url, TFunction<bool(const FString&)> Filter = nullptr)
	{
		FResult Result;
		FHttpRequestRef Request = MakeRequest(TEXT("GET"), Url, Result);
		if (Filter)
		{
			Request->SetConnectAddressFilter(MoveTemp(Filter));
		}
		// EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
		// function that returns one.
		EXPECT_TRUE(Request->ProcessRequest());
		EXPECT_TRUE(PumpUntil([&] { return Result.Calls > 0; })) << Url;
		return Result;
	}
}

// A connection kept from an earlier request was judged for that request, or for none: a filtered
// request never takes one, not for its first address and not for a redirect's.
TEST_F(HttpTest, AFilteredRequestNeverTakesAKeptConnection)
{
	VornicTest::FHttpTestServer Other;
	// Plain requests first, one to each server, so that both have a kept connection which a later
	// request could take.
	ASSERT_TRUE(Fetch(Server.Url("/echo")).bConnected);
	ASSERT_TRUE(Fetch(Other.Url("/echo")).bConnected);

	TSharedRef<FFilterLog> Refusing = MakeShared<FFilterLog>();
	Refusing->bAccept = false;
	EXPECT_FALSE(Fetch(Server.Url("/echo"), Refusing->Filter(Refusing)).bConnected);
	// Still only the plain request from the beginning. Had the refused one taken the kept
	// connection, the server would have recorded a second.
	EXPECT_EQ(Server.Requests().size(), 1u) << "the refused request reached the server";
	EXPECT_EQ(Refusing->Count(), 1u);

	TSharedRef<FFilterLog> Counting = MakeShared<FFilterLog>();
	// The redirect leads from one server to the other, so the filter is asked once for each of the
	// two addresses.
	const FResult Redirected = Fetch(Server.Url("/redirect?to=" + Other.Url("/echo")), Counting->Filter(Counting));
	ASSERT_TRUE(Redirected.bConnected);
	EXPECT_EQ(Redirected.Response->GetResponseCode(), 200);
	EXPECT_EQ(Counting->Count(), 2u) << "each hop connects anew and is judged";
	ASSERT_EQ(Other.Requests().size(), 2u);
	// The two requests the second server got came in on different connections, although the first
	// one's was there to be used again.
	EXPECT_NE(Other.Requests()[1].Connection, Other.Requests()[0].Connection);
}

// Nothing a filtered request connected to stays open for a later request to take.
TEST_F(HttpTest, AFilteredRequestLeavesNoConnectionBehind)
{
	TSharedRef<FFilterLog> Counting = MakeShared<FFilterLog>();
	ASSERT_TRUE(Fetch(Server.Url("/echo"), Counting->Filter(Counting)).bConnected);
	ASSERT_TRUE(Fetch(Server.Url("/echo"), Counting->Filter(Counting)).bConnected);
	// The third request has no filter and could use a kept connection if the filtered ones had
	// left any.
	ASSERT_TRUE(Fetch(Server.Url("/echo")).bConnected);
	// Two filtered requests, two questions; the plain one adds none.
	EXPECT_EQ(Counting->Count(), 2u);
	const std::vector<VornicTest::FRecordedHttpRequest> Seen = Server.Requests();
	ASSERT_EQ(Seen.size(), 3u);
	// The server numbers its connections from 1, so 1, 2, 3 means that each request opened its
	// own.
	EXPECT_EQ(Seen[0].Connection, 1);
	EXPECT_EQ(Seen[1].Connection, 2);
	EXPECT_EQ(Seen[2].Connection, 3);
}

TEST(HttpForbiddenHeaders, TheFetchListItsPrefixesAndTheOverridesThatNameAForbiddenMethod)
{
	struct FCase
	{
		const TCHAR* Name;
		const TCHAR* Value;
		bool bForbidden;
	};
	// Besides the plain names, the table tries both sides of each rule. "proxy-anything" falls
	// under a prefix while "Proxy" without the dash does not, and "Hosts" only resembles a listed
	// name. For the override headers the value decides: one forbidden method in "GET, trace" is
	// enough, spaces and quotes around CONNECT do not hide it, and TRACEROUTE is another word.
	const FCase Cases[] = {
		{TEXT("Content-Length"), TEXT("0"), true},
		{TEXT("transfer-encoding"), TEXT("chunked"), true},
		{TEXT("HOST"), TEXT("example.com"), true},
		{TEXT("Connection"), TEXT("keep-alive"), true},
		{TEXT("Keep-Alive"), TEXT("timeout=5"), true},
		{TEXT("TE"), TEXT("trailers"), true},
		{TEXT("Trailer"), TEXT("X"), true},
		{TEXT("Upgrade"), TEXT("websocket"), true},
		{TEXT("Expect"), TEXT("100-continue"), true},
		{TEXT("Via"), TEXT("1.1 a"), true},
		{TEXT("Cookie"), TEXT("a=b"), true},
		{TEXT("Cookie2"), TEXT("a"), true},
		{TEXT("Set-Cookie"), TEXT("a=b"), true},
		{TEXT("Origin"), TEXT("https://a"), true},
		{TEXT("Referer"), TEXT("https://a"), true},
		{TEXT("Date"), TEXT("x"), true},
		{TEXT("DNT"), TEXT("1"), true},
		{TEXT("Accept-Charset"), TEXT("utf-8"), true},
		{TEXT("Accept-Encoding"), TEXT("gzip"), true},
		{TEXT("Access-Control-Request-Headers"), TEXT("x"), true},
		{TEXT("Access-Control-Request-Method"), TEXT("PUT"), true},
		{TEXT("Proxy-Authorization"), TEXT("Basic x"), true},
		{TEXT("proxy-anything"), TEXT(""), true},
		{TEXT("Sec-Fetch-Site"), TEXT("none"), true},
		{TEXT("X-HTTP-Method-Override"), TEXT("GET, trace"), true},
		{TEXT("X-HTTP-Method"), TEXT(" \"CONNECT\" "), true},
		{TEXT("x-method-override"), TEXT("Track"), true},
		{TEXT("X-HTTP-Method-Override"), TEXT("PATCH, DELETE"), false},
		{TEXT("X-HTTP-Method"), TEXT("TRACEROUTE"), false},
		{TEXT("Authorization"), TEXT("Bearer the-scenes-own"), false},
		{TEXT("Content-Type"), TEXT("application/json"), false},
		{TEXT("Accept"), TEXT("*/*"), false},
		{TEXT("Range"), TEXT("bytes=0-1"), false},
		{TEXT("X-Content-Length"), TEXT("0"), false},
		{TEXT("Hosts"), TEXT("a"), false},
		{TEXT("Proxy"), TEXT("a"), false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(HttpForbidden::IsForbiddenRequestHeader(Case.Name, Case.Value), Case.bForbidden) << ToStd(Case.Name) << ": " << ToStd(Case.Value);
	}
	for (const TCHAR* Method : {TEXT("CONNECT"), TEXT("trace"), TEXT("Track")})
	{
		EXPECT_TRUE(HttpForbidden::IsForbiddenMethod(Method)) << ToStd(Method);
	}
	// TRACES shows that the whole name is compared and not its beginning.
	for (const TCHAR* Method : {TEXT("GET"), TEXT("POST"), TEXT("PROPFIND"), TEXT("TRACES")})
	{
		EXPECT_FALSE(HttpForbidden::IsForbiddenMethod(Method)) << ToStd(Method);
	}
}

namespace
{
	bool Holds(const std::string& Bytes, const char* Needle) { return Bytes.find(Needle) != std::string::npos; }

	// The pool is chosen before the request starts, since a running request keeps the one it
	// started in.
	FHttpRequestRef MakePooledRequest(EHttpConnectionPool Pool, const TCHAR* Verb, const std::string& Url, FResult& Result)
	{
		FHttpRequestRef Request = MakeRequest(Verb, Url, Result);
		Request->SetConnectionPool(Pool);
		return Request;
	}
}

// A composed request that would frame, route or speak for this machine is not sent: it fails at
// once (one log line), and nothing of it reaches the server. The viewer's own requests are not
// judged so.
TEST_F(HttpTest, AComposedRequestNamingAForbiddenHeaderOrMethodFailsUnsent)
{
	VornicTest::FWireListener Wire;
	struct FCase
	{
		const TCHAR* Verb;
		const TCHAR* Name;
		const TCHAR* Value;
	};
	// All but the last are refused for a header and the last for its method, with a harmless
	// header beside it. The override case is refused for its value.
	const FCase Refused[] = {
		{TEXT("POST"), TEXT("Content-Length"), TEXT("0")},
		{TEXT("POST"), TEXT("Transfer-Encoding"), TEXT("chunked")},
		{TEXT("GET"), TEXT("Host"), TEXT("other.example")},
		{TEXT("GET"), TEXT("Connection"), TEXT("close")},
		{TEXT("GET"), TEXT("Sec-Websocket-Key"), TEXT("x")},
		{TEXT("POST"), TEXT("X-HTTP-Method-Override"), TEXT("TRACE")},
		{TEXT("TRACE"), TEXT("X-Fine"), TEXT("1")},
	};
	for (const FCase& Case : Refused)
	{
		FResult Result;
		FHttpRequestRef Request = MakePooledRequest(EHttpConnectionPool::Composed, Case.Verb, Wire.Url("/scene"), Result);
		Request->SetHeader(Case.Name, Case.Value);
		// The body reads like a request itself. With a Content-Length of 0 sent as given, a server
		// would take these bytes for the next request on the connection.
		Request->SetContentAsString(TEXT("GET /hold HTTP/1.1\r\nHost: a\r\n\r\n"));
		EXPECT_FALSE(Request->ProcessRequest()) << ToStd(Case.Name);
		ASSERT_TRUE(PumpUntil([&] { return Result.Calls > 0; }));
		EXPECT_FALSE(Result.bConnected);
		EXPECT_EQ(Request->GetFailureReason(), EHttpFailureReason::Other);
	}
	// Checked after all the cases: not even a connection was opened for any of them.
	EXPECT_TRUE(Wire.Connections().empty()) << "a refused request reached the listener";

	FResult Allowed;
	FHttpRequestRef Scene = MakePooledRequest(EHttpConnectionPool::Composed, TEXT("POST"), Wire.Url("/scene"), Allowed);
	// The same override header as in the refused case, this time naming a method that is allowed,
	// so the request goes out.
	Scene->SetHeader(TEXT("X-HTTP-Method-Override"), TEXT("PATCH"));
	Scene->SetHeader(TEXT("Authorization"), TEXT("Bearer the-scenes-own"));
	ASSERT_TRUE(Scene->ProcessRequest());
	ASSERT_TRUE(PumpUntil([&] { return Allowed.Calls > 0; }));
	EXPECT_TRUE(Allowed.bConnected);
	FResult Own;
	FHttpRequestRef User = MakeRequest(TEXT("GET"), Wire.Url("/own"), Own);
	// A header that was refused in the composed pool above; in the default pool it does not stop
	// the request.
	User->SetHeader(TEXT("Connection"), TEXT("keep-alive"));
	ASSERT_TRUE(User->ProcessRequest());
	ASSERT_TRUE(PumpUntil([&] { return Own.Calls > 0; }));
	EXPECT_TRUE(Own.bConnected);
}

// What a scene composed and what the viewer sends for the user travel on connections apart: no byte
// of the user's request reaches a connection a composed request wrote on, and each pool keeps its
// own connection for its next request.
TEST_F(HttpTest, ComposedRequestsAndTheUsersNeverShareAConnection)
{
	VornicTest::FWireListener Wire;
	// The two kinds take turns, so each finds a connection of the other kind lying idle when it
	// starts. One shared by mistake would be used in one of the three rounds.
	for (int32 Round = 0; Round < 3; ++Round)
	{
		FResult Composed;
		FHttpRequestRef Scene = MakePooledRequest(EHttpConnectionPool::Composed, TEXT("POST"), Wire.Url("/scene"), Composed);
		Scene->SetContentAsString(TEXT("scene-bytes"));
		ASSERT_TRUE(Scene->ProcessRequest());
		ASSERT_TRUE(PumpUntil([&] { return Composed.Calls > 0; }));
		FResult Own;
		FHttpRequestRef User = MakeRequest(TEXT("GET"), Wire.Url("/user/display"), Own);
		User->SetHeader(TEXT("Authorization"), TEXT("Bearer user-secret"));
		ASSERT_TRUE(User->ProcessRequest());
		ASSERT_TRUE(PumpUntil([&] { return Own.Calls > 0; }));
		ASSERT_TRUE(Composed.bConnected && Own.bConnected) << Round;
	}
	const std::vector<std::string> Seen = Wire.Connections();
	// Six requests over two connections: each pool opened one and used it again.
	ASSERT_EQ(Seen.size(), 2u) << "each pool keeps one connection for its next request";
	for (const std::string& Bytes : Seen)
	{
		// Looks at the raw bytes of each connection, where the marks of both kinds must not meet.
		EXPECT_FALSE(Holds(Bytes, "scene-bytes") && Holds(Bytes, "user-secret")) << Bytes;
	}
}

// Each pool has its own connections to a host within its own cap: while the user's and the
// composed requests hold every connection theirs allow (the next of them waiting for a turn), an
// admission check goes out at once.
TEST_F(HttpTest, EachPoolHasItsOwnConnectionsToAHostWithinItsOwnCap)
{
	// A cap of 2 for each pool, so the four first holders fill the user's and the composed pool
	// and the last two have to wait.
	const VornicTests::FScopedSetting Two(TEXT("HTTP"), TEXT("MaxConnectionsPerHost"), TEXT("2"));
	VornicTest::FWireListener Wire("{\"status\":true}");
	const EHttpConnectionPool Holders[] = {EHttpConnectionPool::User, EHttpConnectionPool::User, EHttpConnectionPool::Composed,
		EHttpConnectionPool::Composed, EHttpConnectionPool::User, EHttpConnectionPool::Composed};
	TArray<FResult> Held;
	Held.SetNum(UE_ARRAY_COUNT(Holders));
	TArray<FHttpRequestRef> Holding;
	for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Holders)); ++Index)
	{
		Holding.Add(MakePooledRequest(Holders[Index], TEXT("GET"), Wire.Url("/hold"), Held[Index]));
		ASSERT_TRUE(Holding.Last()->ProcessRequest());
	}
	// Two requests from each of two pools. The other two holders have been started as well but
	// wait for a turn.
	ASSERT_TRUE(PumpUntil([&] { return Wire.RequestsRead() == 4; }));
	FResult Check;
	FHttpRequestRef Door = MakePooledRequest(EHttpConnectionPool::Admission, TEXT("GET"), Wire.Url("/user/display"), Check);
	ASSERT_TRUE(Door->ProcessRequest());
	ASSERT_TRUE(PumpUntil([&] { return Check.Calls > 0; }));
	EXPECT_TRUE(Check.bConnected);
	// The four held requests and the admission check, so the waiting ones have still not gone out.
	EXPECT_EQ(Wire.RequestsRead(), 5) << "a request past its own pool's cap went out";
	for (const FHttpRequestRef& Request : Holding)
	{
		Request->CancelRequest();
	}
	// Waits until each held request, those that were still waiting included, has completed once.
	// Their delegates write into Held, which ends with the test.
	ASSERT_TRUE(PumpUntil([&] { return Held.FilterByPredicate([](const FResult& Result) { return Result.Calls == 1; }).Num() == Held.Num(); }));
}
