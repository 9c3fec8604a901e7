/*
 * Runs real uploads and downloads of the transfer client against a local Python store, started as
 * a child process for each test, and checks the reports and the files left on disk. SetUp starts
 * the server, reads its port from a pipe and points the client at it. Run starts a transfer and
 * pumps the game thread's queue until an outcome arrives. The client is one shared instance, so
 * SetUp sets the address and credentials anew for each test, which also undoes the bad secret one
 * of them sets. The tests need python3 on the path.
 */
#include "Tests/GameThreadPump.h"
#include "Async/TaskGraphInterfaces.h"
#include "Tests/ScopedSetting.h"
#include "VornicAWS_S3Client.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
FString F(const std::string& S) { return FString(UTF8_TO_TCHAR(S.c_str())); }

using VornicTests::PumpUntil;

// The local store of the signer's tests, which checks every signature itself.
class ObjectStoreTransferTest : public ::testing::Test
{
protected:
	// GCC 12 warns falsely (-Warray-bounds, -Wstringop-overflow) about the strings joined here once their
	// copies are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
	void SetUp() override
	{
		// mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
		// a pointer to a literal.
		char Template[] = "/tmp/vornic-aws-XXXXXX";
		ASSERT_NE(mkdtemp(Template), nullptr);
		Root = Template;
		const std::string Script = std::string(VORNIC_SOURCE_DIR) + "/ThirdParty/S3Signer/Tests/s3_recording_server.py";
		int Pipe[2];
		ASSERT_EQ(pipe(Pipe), 0);
		ServerPid = fork();
		if (ServerPid == 0)
		{
			// The server's standard output becomes the pipe, which is how its port reaches the
			// test.
			dup2(Pipe[1], 1);
			close(Pipe[0]);
			execlp("python3", "python3", Script.c_str(), "AKGRANT", "granted-secret", "eu-test-1", static_cast<char*>(nullptr));
			// Reached only when execlp fails. _exit ends the forked copy without running the test
			// program's own exit handlers.
			_exit(127);
		}
		// While the parent held a write end, the read below would never see the end of the pipe,
		// and a server that died early would hang the test.
		close(Pipe[1]);
		std::string Port;
		char C = 0;
		// Stops at the newline or at the end of the pipe; a server that ends without a line leaves
		// Port empty and fails the assertion.
		while (read(Pipe[0], &C, 1) == 1 && C != '\n')
		{
			Port.push_back(C);
		}
		close(Pipe[0]);
		ASSERT_FALSE(Port.empty());
		FVornicAWS_S3Client::Get()->SetEndpoint(F("http://127.0.0.1:" + Port));
		FVornicAWS_S3Client::Get()->Internal_InitS3ClientSDK(TEXT("AKGRANT"), TEXT("granted-secret"), TEXT("eu-test-1"));
	}
#pragma GCC diagnostic pop
	void TearDown() override
	{
		if (ServerPid > 0)
		{
			kill(ServerPid, SIGTERM);
			waitpid(ServerPid, nullptr, 0);
		}
		FGameThreadQueue::Drain();
		// The error_code form reports a failed removal instead of throwing out of TearDown.
		std::error_code Ignored;
		fs::remove_all(Root, Ignored);
	}

	struct FOutcome
	{
		bool bDone = false;
		bool bFinished = false;
		FString Error;
		// -1 tells "no progress reported" apart from a report of 0 percent.
		int32 LastPercent = -1;
		bool bAllOnGameThread = true;
	};
	// The callbacks write to Out by reference, so it has to outlive the transfer. Either outcome
	// sets bDone.
	void Run(TSharedPtr<FVornicTransferS3> Transfer, bool bUpload, FOutcome& Out)
	{
		auto Progress = [&Out](int32 Percent) {
			Out.LastPercent = Percent;
			Out.bAllOnGameThread = Out.bAllOnGameThread && IsInGameThread();
		};
		auto Finished = [&Out]() {
			Out.bFinished = Out.bDone = true;
			Out.bAllOnGameThread = Out.bAllOnGameThread && IsInGameThread();
		};
		auto Error = [&Out](const FString& Message) {
			Out.Error = Message;
			Out.bDone = true;
		};
		bUpload ? Transfer->UploadFile(Progress, Finished, Error) : Transfer->DownloadFile(Progress, Finished, Error);
		// The reports run when this thread works through its queue, so merely sleeping here would
		// wait in vain.
		ASSERT_TRUE(PumpUntil([&] { return Out.bDone; }));
	}

	// Uploads a model of 500,000 bytes as org/model.vrpackage.
	void UploadModel(FOutcome& Up)
	{
		const fs::path Source = Root / "model.vrpackage";
		// The temporary stream closes at the end of the statement, so the whole file is on disk
		// before the upload opens it.
		std::ofstream(Source, std::ios::binary) << std::string(500000, 'm');
		Run(FVornicAWS_S3Client::Get()->CreateFileTransferRequest(TEXT("models"), TEXT("org/model.vrpackage"), F(Source.string())), true, Up);
	}

	fs::path Root;
	pid_t ServerPid = -1;
};

TEST_F(ObjectStoreTransferTest, UploadAndDownloadReportOnTheGameThread)
{
	FOutcome Up;
	UploadModel(Up);
	EXPECT_TRUE(Up.bFinished) << TCHAR_TO_UTF8(*Up.Error);
	EXPECT_EQ(Up.LastPercent, 100);
	EXPECT_TRUE(Up.bAllOnGameThread);

	const fs::path Target = Root / "back.vrpackage";
	FOutcome Down;
	Run(FVornicAWS_S3Client::Get()->CreateFileTransferRequest(TEXT("models"), TEXT("org/model.vrpackage"), F(Target.string())), false, Down);
	EXPECT_TRUE(Down.bFinished) << TCHAR_TO_UTF8(*Down.Error);
	std::ifstream In(Target, std::ios::binary);
	std::stringstream Body;
	Body << In.rdbuf();
	EXPECT_EQ(Body.str(), std::string(500000, 'm'));
}

// [VornicObjectStore] DownloadMaxBytes: a download past it fails with the reason and leaves no file.
TEST_F(ObjectStoreTransferTest, ADownloadPastItsCapFailsAndLeavesNoFile)
{
	FOutcome Up;
	UploadModel(Up);
	ASSERT_TRUE(Up.bFinished) << TCHAR_TO_UTF8(*Up.Error);
	// Set after the upload, so that the cap of 100,000 meets just the download of the 500,000
	// bytes.
	VornicTests::FScopedSetting Cap(TEXT("VornicObjectStore"), TEXT("DownloadMaxBytes"), TEXT("100000"));
	const fs::path Target = Root / "back.vrpackage";
	FOutcome Down;
	Run(FVornicAWS_S3Client::Get()->CreateFileTransferRequest(TEXT("models"), TEXT("org/model.vrpackage"), F(Target.string())), false, Down);
	EXPECT_FALSE(Down.bFinished);
	EXPECT_EQ(Down.Error, TEXT("the object is larger than 100000 bytes"));
	EXPECT_FALSE(fs::exists(Target));
}

TEST_F(ObjectStoreTransferTest, RefusedGrantsAndMissingObjectsReportErrors)
{
	FOutcome Missing;
	Run(FVornicAWS_S3Client::Get()->CreateFileTransferRequest(TEXT("models"), TEXT("none"), F((Root / "x").string())), false, Missing);
	EXPECT_FALSE(Missing.bFinished);
	EXPECT_FALSE(Missing.Error.IsEmpty());
	EXPECT_FALSE(fs::exists(Root / "x"));

	// The key id stays valid and the secret is wrong, so the signature can't match the server's.
	FVornicAWS_S3Client::Get()->Internal_InitS3ClientSDK(TEXT("AKGRANT"), TEXT("expired"), TEXT("eu-test-1"));
	const fs::path Source = Root / "a.bin";
	std::ofstream(Source, std::ios::binary) << "abc";
	FOutcome Refused;
	Run(FVornicAWS_S3Client::Get()->CreateFileTransferRequest(TEXT("models"), TEXT("a.bin"), F(Source.string())), true, Refused);
	EXPECT_FALSE(Refused.bFinished);
	EXPECT_NE(Refused.Error.Find(TEXT("403")), INDEX_NONE);
	// "expired" is the secret used above: the message has to name the status but must not repeat
	// the secret.
	EXPECT_EQ(Refused.Error.Find(TEXT("expired")), INDEX_NONE);
}
} // namespace
