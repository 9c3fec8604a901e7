#include "S3Signer/S3Signer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace S3Signer;

namespace
{
// The worked example of the signature version 4 documentation: an IAM ListUsers GET request.
TEST(S3SignerTest, PublishedIamExampleGivesItsSignature)
{
	FRequest Request;
	Request.Method = "GET";
	Request.Path = "/";
	Request.Query = {{"Version", "2010-05-08"}, {"Action", "ListUsers"}};
	Request.Headers = {{"Host", "iam.amazonaws.com"},
		{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"},
		{"X-Amz-Date", "20150830T123600Z"}};
	Request.PayloadHash = Sha256Hex("");
	FCredentials Credentials;
	Credentials.AccessKeyId = "AKIDEXAMPLE";
	Credentials.SecretAccessKey = "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY";
	Credentials.Region = "us-east-1";
	Credentials.Service = "iam";

	EXPECT_EQ(Sha256Hex(CanonicalRequest(Request)), "f536975d06c0309214f805bb90ccff089219ecd68b2577efef23edd43b7e1a59");
	EXPECT_EQ(ToHex(SigningKey(Credentials, "20150830")), "c4afb1cc5771d871763a393e44b703571b55cc28424d1a5e86da6ed3c154a4b9");
	EXPECT_EQ(Signature(Request, Credentials, "20150830T123600Z"), "5d672d79c15b13162d9279b0855cfba6789a8edb4c82c400e06b5924a6f2b5d7");
}

// The S3 example of the same documentation: GET of an object with a Range header.
TEST(S3SignerTest, PublishedS3GetObjectExampleGivesItsSignature)
{
	FRequest Request;
	Request.Method = "GET";
	Request.Host = "examplebucket.s3.amazonaws.com";
	Request.Path = "/test.txt";
	Request.Headers = {{"Range", "bytes=0-9"}};
	Request.PayloadHash = Sha256Hex("");
	FCredentials Credentials;
	Credentials.AccessKeyId = "AKIAIOSFODNN7EXAMPLE";
	Credentials.SecretAccessKey = "wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY";
	Credentials.Region = "us-east-1";
	Sign(Request, Credentials, "20130524T000000Z");
	EXPECT_EQ(Request.Headers.back().first, "Authorization");
	EXPECT_EQ(Request.Headers.back().second,
		"AWS4-HMAC-SHA256 Credential=AKIAIOSFODNN7EXAMPLE/20130524/us-east-1/s3/aws4_request, "
		"SignedHeaders=host;range;x-amz-content-sha256;x-amz-date, "
		"Signature=f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41");
}

TEST(S3SignerTest, EncodingDatesAndObjectRequests)
{
	EXPECT_EQ(UriEncode("a b/c~d_e.f-g", true), "a%20b/c~d_e.f-g");
	EXPECT_EQ(UriEncode("a b/c", false), "a%20b%2Fc");
	EXPECT_EQ(UriEncode("\xC3\xA4+=", true), "%C3%A4%2B%3D");
	EXPECT_EQ(AmzDate(0), "19700101T000000Z");
	EXPECT_EQ(AmzDate(1440938160), "20150830T123600Z");

	FRequest Request;
	std::string Url;
	std::string Error;
	ASSERT_TRUE(BuildObjectRequest({"http://127.0.0.1:9000/", "bucket", "dir/a b.vrpackage"}, "PUT", Request, Url, Error));
	EXPECT_EQ(Url, "http://127.0.0.1:9000/bucket/dir/a%20b.vrpackage");
	EXPECT_EQ(Request.Host, "127.0.0.1:9000");
	EXPECT_EQ(Request.Path, "/bucket/dir/a b.vrpackage");
	for (const FObjectLocation& Bad : std::initializer_list<FObjectLocation>{{"ftp://host", "b", "k"}, {"http://host/path", "b", "k"},
			 {"http://user@host", "b", "k"}, {"http://host", "", "k"}, {"http://host", "b", ""}, {"http://host", "b/c", "k"},
			 {"http://host", "b", "k\nx"}, {"host", "b", "k"}})
	{
		EXPECT_FALSE(BuildObjectRequest(Bad, "GET", Request, Url, Error)) << Bad.Endpoint << " " << Bad.Bucket << " " << Bad.Key;
	}
}

// Starts the recording store for the test and stops it afterwards.
class S3ServerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		char Template[] = "/tmp/vornic-s3-XXXXXX";
		ASSERT_NE(mkdtemp(Template), nullptr);
		Root = Template;
		const std::string ScriptPath = std::string(VORNIC_TEST_DIR) + "/s3_recording_server.py";
		const char* Script = ScriptPath.c_str();
		int Pipe[2];
		ASSERT_EQ(pipe(Pipe), 0);
		ServerPid = fork();
		ASSERT_GE(ServerPid, 0);
		if (ServerPid == 0)
		{
			dup2(Pipe[1], 1);
			close(Pipe[0]);
			execlp("python3", "python3", Script, "AKTESTKEY", "test-secret/key", "eu-test-1", static_cast<char*>(nullptr));
			_exit(127);
		}
		close(Pipe[1]);
		std::string Line;
		char C = 0;
		while (read(Pipe[0], &C, 1) == 1 && C != '\n')
		{
			Line.push_back(C);
		}
		close(Pipe[0]);
		ASSERT_FALSE(Line.empty());
		Endpoint = "http://127.0.0.1:" + Line;
		Credentials.AccessKeyId = "AKTESTKEY";
		Credentials.SecretAccessKey = "test-secret/key";
		Credentials.Region = "eu-test-1";
	}
	void TearDown() override
	{
		if (ServerPid > 0)
		{
			kill(ServerPid, SIGTERM);
			waitpid(ServerPid, nullptr, 0);
		}
		std::error_code Ignored;
		fs::remove_all(Root, Ignored);
	}

	fs::path Root;
	pid_t ServerPid = -1;
	std::string Endpoint;
	FCredentials Credentials;
};

std::string ReadAll(const fs::path& Path)
{
	std::ifstream In(Path, std::ios::binary);
	std::stringstream Buffer;
	Buffer << In.rdbuf();
	return Buffer.str();
}

TEST_F(S3ServerTest, UploadThenDownloadStoresTheBytesWithVerifiedSignatures)
{
	std::string Payload;
	for (int I = 0; I < 300000; ++I)
	{
		Payload.push_back(static_cast<char>(I * 7 % 251));
	}
	const fs::path Source = Root / "model.vrpackage";
	std::ofstream(Source, std::ios::binary) << Payload;

	FTransferOptions Options;
	int LastPercent = -1;
	Options.OnProgress = [&](int Percent) { LastPercent = Percent; };
	const FObjectLocation Object{Endpoint, "content", "user 1/model.vrpackage"};
	FTransferResult Put = PutObject(Object, Source.string(), Credentials, Options);
	ASSERT_TRUE(Put.bOk) << Put.Error << Put.Body;
	EXPECT_EQ(Put.HttpStatus, 200);
	EXPECT_EQ(LastPercent, 100);

	LastPercent = -1;
	const fs::path Target = Root / "back.vrpackage";
	FTransferResult Get = GetObject(Object, Target.string(), Credentials, Options);
	ASSERT_TRUE(Get.bOk) << Get.Error << Get.Body;
	EXPECT_EQ(ReadAll(Target), Payload);
	EXPECT_EQ(LastPercent, 100);

	// A download past its cap fails, saying so, and leaves neither the file nor its part.
	FTransferOptions Capped;
	Capped.MaxBytes = 100000;
	const fs::path Refused = Root / "refused.vrpackage";
	FTransferResult Over = GetObject(Object, Refused.string(), Credentials, Capped);
	EXPECT_FALSE(Over.bOk);
	EXPECT_EQ(Over.Error, "the object is larger than 100000 bytes");
	EXPECT_FALSE(fs::exists(Refused));
	Capped.MaxBytes = Payload.size();
	EXPECT_TRUE(GetObject(Object, Refused.string(), Credentials, Capped).bOk);
}

TEST_F(S3ServerTest, RefusedAndMissingObjectsFailWithoutLeavingFiles)
{
	const fs::path Source = Root / "a.bin";
	std::ofstream(Source, std::ios::binary) << "abc";
	FCredentials Wrong = Credentials;
	Wrong.SecretAccessKey = "another";
	FTransferResult Put = PutObject({Endpoint, "b", "a.bin"}, Source.string(), Wrong);
	EXPECT_FALSE(Put.bOk);
	EXPECT_EQ(Put.HttpStatus, 403);
	EXPECT_NE(Put.Body.find("SignatureDoesNotMatch"), std::string::npos);
	EXPECT_EQ(Put.Error.find("another"), std::string::npos);
	// The error answer is kept up to its bound only, uploading or downloading.
	FTransferOptions Short;
	Short.MaxErrorBodyBytes = 8;
	EXPECT_EQ(PutObject({Endpoint, "b", "a.bin"}, Source.string(), Wrong, Short).Body.size(), 8u);
	EXPECT_EQ(GetObject({Endpoint, "b", "never-stored"}, (Root / "short.bin").string(), Credentials, Short).Body.size(), 8u);

	const fs::path Target = Root / "missing.bin";
	FTransferResult Get = GetObject({Endpoint, "b", "never-stored"}, Target.string(), Credentials);
	EXPECT_FALSE(Get.bOk);
	EXPECT_EQ(Get.HttpStatus, 404);
	EXPECT_FALSE(fs::exists(Target));
	for (const auto& Entry : fs::directory_iterator(Root))
	{
		EXPECT_EQ(Entry.path().string().find(".part"), std::string::npos) << Entry.path();
	}

	EXPECT_FALSE(PutObject({Endpoint, "b", "x"}, (Root / "no-such-file").string(), Credentials).bOk);
	// Nothing listens on this port once the server has gone.
	FTransferResult Closed = GetObject({"http://127.0.0.1:1", "b", "k"}, Target.string(), Credentials);
	EXPECT_FALSE(Closed.bOk);
	EXPECT_FALSE(Closed.Error.empty());
}
} // namespace
