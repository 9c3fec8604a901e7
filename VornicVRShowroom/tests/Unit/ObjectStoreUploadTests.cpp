#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include "LocalHttpServer.h"
#include "ShowroomTestSupport.h"
#include "VornicAwsSignatureV4.h"
#include "VornicQtS3.h"

using namespace ShowroomTest;
using Vornic::CVornicAwsSignatureV4;

// The examples that AWS publishes for Signature Version 4.
TEST(ShowroomSignatureV4, MatchesThePublishedIamExample)
{
	CVornicAwsSignatureV4::Request request;
	request.method = "GET";
	request.path = "/";
	request.query = {{"Version", "2010-05-08"}, {"Action", "ListUsers"}};
	request.headers = {{"Content-Type", "application/x-www-form-urlencoded; charset=utf-8"}, {"Host", "iam.amazonaws.com"},
		{"X-Amz-Date", "20150830T123600Z"}};
	request.payloadHash = CVornicAwsSignatureV4::HexSha256(QByteArray());
	EXPECT_EQ(CVornicAwsSignatureV4::HexSha256(CVornicAwsSignatureV4::CanonicalRequest(request)),
		"f536975d06c0309214f805bb90ccff089219ecd68b2577efef23edd43b7e1a59");
	EXPECT_EQ(CVornicAwsSignatureV4::SigningKey("wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY", "20150830", "us-east-1", "iam").toHex(),
		"c4afb1cc5771d871763a393e44b703571b55cc28424d1a5e86da6ed3c154a4b9");
	EXPECT_EQ(CVornicAwsSignatureV4::Authorization("AKIDEXAMPLE", "wJalrXUtnFEMI/K7MDENG+bPxRfiCYEXAMPLEKEY", "us-east-1", "iam",
				  "20150830T123600Z", request),
		"AWS4-HMAC-SHA256 Credential=AKIDEXAMPLE/20150830/us-east-1/iam/aws4_request, "
		"SignedHeaders=content-type;host;x-amz-date, Signature=5d672d79c15b13162d9279b0855cfba6789a8edb4c82c400e06b5924a6f2b5d7");
}

TEST(ShowroomSignatureV4, MatchesThePublishedS3GetObjectExample)
{
	CVornicAwsSignatureV4::Request request;
	request.method = "GET";
	request.path = "/test.txt";
	request.payloadHash = "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855";
	request.headers = {{"Host", "examplebucket.s3.amazonaws.com"}, {"Range", "bytes=0-9"},
		{"x-amz-content-sha256", request.payloadHash}, {"x-amz-date", "20130524T000000Z"}};
	EXPECT_EQ(CVornicAwsSignatureV4::HexSha256(CVornicAwsSignatureV4::CanonicalRequest(request)),
		"7344ae5b7ee6c3e7e6b0fe0640412a37625d1fbfff95c48bbb2dc43964946972");
	const QByteArray authorization = CVornicAwsSignatureV4::Authorization("AKIAIOSFODNN7EXAMPLE",
		"wJalrXUtnFEMI/K7MDENG/bPxRfiCYEXAMPLEKEY", "us-east-1", "s3", "20130524T000000Z", request);
	EXPECT_TRUE(authorization.endsWith("Signature=f0e8bdb87c964420e857bd35b5d6ed310bd44f0170aba48dd91039c6036bdb41")) << authorization.constData();
	EXPECT_EQ(CVornicAwsSignatureV4::UriEncode("a b/c~*", true), "a%20b/c~%2A");
}

namespace
{

// Checks a request as an S3-compatible store would: recomputes the signature from what arrived.
bool SignatureHolds(const LocalRequest& request, const QByteArray& secret)
{
	static const QRegularExpression pattern(
		"^AWS4-HMAC-SHA256 Credential=([^/]+)/(\\d{8})/([^/]+)/s3/aws4_request, SignedHeaders=([^,]+), Signature=([0-9a-f]{64})$");
	const QRegularExpressionMatch match = pattern.match(QString::fromLatin1(request.header("Authorization")));
	if (!match.hasMatch())
		return false;
	CVornicAwsSignatureV4::Request rebuilt;
	rebuilt.method = request.method;
	rebuilt.path = request.path;
	rebuilt.payloadHash = request.header("x-amz-content-sha256");
	for (const QString& name : match.captured(4).split(';'))
		rebuilt.headers.insert(name.toLatin1(), request.header(name.toLatin1()));
	if (CVornicAwsSignatureV4::HexSha256(request.body) != rebuilt.payloadHash)
		return false;
	const QByteArray expected = CVornicAwsSignatureV4::Authorization(match.captured(1).toLatin1(), secret,
		match.captured(3).toLatin1(), "s3", request.header("x-amz-date"), rebuilt);
	return expected == request.header("Authorization");
}

} // namespace

TEST(ShowroomObjectStore, UploadIsSignedAndReportedOnTheStartingThread)
{
	App();
	const QByteArray secret = "local-secret";
	bool signatureHolds = false;
	LocalHttpServer server([&](const LocalRequest& request) {
		signatureHolds = SignatureHolds(request, secret);
		return LocalHttpServer::Response(signatureHolds ? 200 : 403, QByteArray());
	});
	{
		QSettings settings(QSettings::UserScope, "Vornic", "Vornic VR Showroom");
		settings.setValue("ObjectStoreEndpoint", server.url(""));
		settings.setValue("ObjectStoreRegion", "eu-test-1");
	}
	const QString file = NewFolder("upload") + "/logo one.png";
	WriteFile(file, "picture bytes");

	Vornic::CVornicQtS3 uploader("local-key", QString::fromLatin1(secret));
	QSignalSpy finished(&uploader, &Vornic::CVornicQtS3::UploadingFinished);
	QSignalSpy failed(&uploader, &Vornic::CVornicQtS3::UploadingFailed);
	{
		// The upload's messages give its size, never its bytes.
		MessageCapture messages;
		uploader.StartUploading("bucket-a", "catalogs/logo one.png", file, false);
		ASSERT_TRUE(finished.wait(10000));
		EXPECT_TRUE(messages.Lines().join("\n").contains("13")) << messages.Lines().join("\n").toStdString();
		EXPECT_FALSE(messages.Lines().join("\n").contains("picture bytes")) << messages.Lines().join("\n").toStdString();
	}
	EXPECT_TRUE(finished.at(0).at(0).toBool());
	EXPECT_EQ(failed.count(), 0);
	EXPECT_EQ(uploader.runningUploads(), 0);
	ASSERT_EQ(server.requests.size(), 1);
	EXPECT_EQ(server.requests[0].method, "PUT");
	EXPECT_EQ(server.requests[0].path, "/bucket-a/catalogs/logo%20one.png");
	EXPECT_EQ(server.requests[0].body, "picture bytes");
	EXPECT_TRUE(server.requests[0].header("Authorization").contains("/eu-test-1/s3/aws4_request"));
	EXPECT_TRUE(server.requests[0].header("config").isEmpty());
	EXPECT_TRUE(signatureHolds);

	// A file that cannot be read fails the upload; nothing is sent.
	uploader.StartUploading("bucket-a", "catalogs/missing.png", file + ".missing", false);
	ASSERT_TRUE(finished.wait(10000));
	EXPECT_FALSE(finished.at(1).at(0).toBool());
	EXPECT_EQ(failed.count(), 1);
	EXPECT_EQ(server.requests.size(), 1);

	Vornic::CVornicQtS3 wrongKey("local-key", "other-secret");
	QSignalSpy refused(&wrongKey, &Vornic::CVornicQtS3::UploadingFinished);
	wrongKey.StartUploading("bucket-a", "k", file, false);
	ASSERT_TRUE(refused.wait(10000));
	EXPECT_FALSE(refused.at(0).at(0).toBool());

	// With credentials but without a bucket nothing is sent.
	Vornic::CVornicQtS3 noBucket("local-key", QString::fromLatin1(secret));
	QSignalSpy noBucketFailed(&noBucket, &Vornic::CVornicQtS3::UploadingFailed);
	QSignalSpy noBucketFinished(&noBucket, &Vornic::CVornicQtS3::UploadingFinished);
	noBucket.StartUploading("", "k", file, false);
	ASSERT_TRUE(noBucketFinished.wait(10000));
	EXPECT_FALSE(noBucketFinished.at(0).at(0).toBool());
	EXPECT_EQ(noBucketFailed.count(), 1);
	EXPECT_EQ(server.requests.size(), 2);

	Vornic::CVornicQtS3 empty {QString(), QString()};
	QSignalSpy emptyFailed(&empty, &Vornic::CVornicQtS3::UploadingFailed);
	QSignalSpy emptyFinished(&empty, &Vornic::CVornicQtS3::UploadingFinished);
	// Waiting blocks until the upload has ended; its end is still reported by the event loop.
	empty.StartUploading("", "k", file, true);
	EXPECT_EQ(emptyFailed.count(), 1);
	EXPECT_EQ(emptyFinished.count(), 0);
	empty.StartUploading("bucket", "k", file + ".missing", false);
	while (emptyFinished.count() < 2 && emptyFinished.wait(10000))
	{
	}
	EXPECT_EQ(emptyFinished.count(), 2);
	EXPECT_EQ(emptyFailed.count(), 2);
	EXPECT_EQ(server.requests.size(), 2);
	uploader.UpdateUploadProgress(0.5);
}

// A store that takes the request and never answers fails it after the object store's time-out; one
// that answers past the answer cap fails it saying so; a HEAD's announced length is the object's
// size, never an answer past the cap. The time-out and the cap are settings, lowered here.
TEST(ShowroomObjectStore, ASilentOrLongWindedStoreFailsTheRequestWithinItsLimits)
{
	App();
	LocalHttpServer server([](const LocalRequest& request) -> QByteArray {
		if (request.method == "HEAD")
			return "HTTP/1.1 200 OK\r\nContent-Length: 50000000\r\nConnection: close\r\n\r\n";
		if (request.path.startsWith("/silent/"))
			return QByteArray();
		return LocalHttpServer::Response(403, "<Error><Code>AccessDenied</Code>" + QByteArray(5000, 'x') + "</Error>", "application/xml");
	});
	const ScopedLimit timeout("ObjectStoreTimeoutSeconds", 0.5);
	const ScopedLimit answer("ServiceAnswerMaxBytes", 1024);
	Vornic::CVornicS3Client client("local-key", "local-secret", server.url(""), "eu-test-1");

	// The silent store: the request runs on a pool thread while this one serves it.
	server.keepOpen = true;
	QFuture<Vornic::CVornicS3Client::Reply> silent = QtConcurrent::run([&client]() { return client.put("silent", "k", "bytes"); });
	QEventLoop loop;
	QFutureWatcher<Vornic::CVornicS3Client::Reply> watcher;
	QObject::connect(&watcher, &QFutureWatcher<Vornic::CVornicS3Client::Reply>::finished, &loop, &QEventLoop::quit);
	watcher.setFuture(silent);
	QTimer::singleShot(10000, &loop, &QEventLoop::quit);
	if (!silent.isFinished())
		loop.exec();
	ASSERT_TRUE(silent.isFinished()) << "the request outlasted its time-out of half a second";
	EXPECT_FALSE(silent.result().success);
	server.keepOpen = false;

	const Vornic::CVornicS3Client::Reply wordy = client.put("bucket", "k", "bytes");
	EXPECT_FALSE(wordy.success);
	EXPECT_TRUE(wordy.error.contains("larger than 1024 bytes")) << wordy.error.toStdString();
	const Vornic::CVornicS3Client::Reply size = client.size("bucket", "k");
	EXPECT_TRUE(size.success) << size.error.toStdString();
	EXPECT_EQ(size.size, 50000000);
}
