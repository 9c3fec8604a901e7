#include <gtest/gtest.h>

#include <memory>

#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

#include "LocalHttpServer.h"
#include "ShowroomTestSupport.h"
#include "VornicDownloadJob.h"
#include "VornicNetworkDownloadService.h"
#include "VornicRestAPI.h"
#include "VornicShowroomLimits.h"

using namespace ShowroomTest;

namespace
{

struct Ending
{
	int count = 0;
	bool success = false;
	QString message;
	QList<qlonglong> received;
};

// Runs the event loop until the job ends (or a generous limit passes) and records what it said.
// A job belongs to whoever asked for it (the service keeps none): this frees it afterwards.
Ending RunJob(Vornic::CVornicDownloadJob* job, const std::function<void()>& whileRunning = {})
{
	const std::unique_ptr<Vornic::CVornicDownloadJob> owned(job);
	Ending ending;
	QEventLoop loop;
	QObject::connect(job, &Vornic::CVornicDownloadJob::operationEnded, &loop, [&](bool ok, QString text) {
		++ending.count;
		ending.success = ok;
		ending.message = text;
		loop.quit();
	});
	QObject::connect(job, &Vornic::CVornicDownloadJob::progress, &loop, [&](qlonglong got, qlonglong) {
		ending.received.append(got);
		if (whileRunning)
			whileRunning();
	});
	QTimer::singleShot(20000, &loop, &QEventLoop::quit);
	loop.exec();
	QCoreApplication::processEvents();
	return ending;
}

} // namespace

TEST(ShowroomDownload, JobWritesTheFileWithProgress)
{
	App();
	const QByteArray payload(300000, 'p');
	LocalHttpServer server([&](const LocalRequest&) { return LocalHttpServer::Response(200, payload); });
	const QString target = NewFolder("dl") + "/deep/file.bin";
	Vornic::CVornicDownloadJob* job = Vornic::CVornicNetworkDownloadService::getInstance()->download(
		V(target), V(server.url("/file.bin")), nullptr, nullptr);
	const Ending ending = RunJob(job);
	EXPECT_EQ(ending.count, 1);
	EXPECT_TRUE(ending.success) << ending.message.toStdString();
	EXPECT_EQ(ReadFile(target), payload);
	EXPECT_FALSE(QFileInfo::exists(target + ".part"));
	ASSERT_FALSE(ending.received.isEmpty());
	EXPECT_EQ(ending.received.last(), payload.size());
}

TEST(ShowroomDownload, FailuresLeaveNoPartialFile)
{
	App();
	LocalHttpServer server([](const LocalRequest& request) -> QByteArray {
		if (request.path == "/short")
			return "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n" + QByteArray(1000, 's');
		return LocalHttpServer::Response(404, "missing");
	});
	for (const char* path : {"/short", "/missing"})
	{
		const QString target = NewFolder("dlfail") + "/file.bin";
		WriteFile(target + ".part", "stale bytes");
		const Ending ending = RunJob(Vornic::CVornicNetworkDownloadService::getInstance()->download(
			V(target), V(server.url(path)), nullptr, nullptr));
		EXPECT_EQ(ending.count, 1) << path;
		EXPECT_FALSE(ending.success) << path;
		EXPECT_FALSE(ending.message.isEmpty()) << path;
		EXPECT_FALSE(QFileInfo::exists(target)) << path;
		EXPECT_FALSE(QFileInfo::exists(target + ".part")) << path;
	}
	// The failure text names the address without the credentials it carried.
	QUrl withCredentials(server.url("/missing"));
	withCredentials.setUserName("ann.user");
	withCredentials.setPassword("s3cret");
	const Ending denied = RunJob(Vornic::CVornicNetworkDownloadService::getInstance()->download(
		V(NewFolder("dlcreds") + "/file.bin"), V(withCredentials.toString()), nullptr, nullptr));
	EXPECT_FALSE(denied.success);
	EXPECT_TRUE(denied.message.contains("/missing")) << denied.message.toStdString();
	EXPECT_FALSE(denied.message.contains("s3cret") || denied.message.contains("ann.user")) << denied.message.toStdString();

	const QString target = NewFolder("dlftp") + "/file.bin";
	const Ending ftp = RunJob(Vornic::CVornicNetworkDownloadService::getInstance()->download(
		V(target), V("ftp://127.0.0.1/file.bin"), nullptr, nullptr));
	EXPECT_FALSE(ftp.success);
	EXPECT_TRUE(ftp.message.contains("ftp"));
}

TEST(ShowroomDownload, CancelEndsOnceWithTheCancelText)
{
	App();
	LocalHttpServer server([](const LocalRequest&) {
		return "HTTP/1.1 200 OK\r\nContent-Length: 10000000\r\nConnection: close\r\n\r\n" + QByteArray(200000, 'c');
	});
	server.keepOpen = true;
	const QString target = NewFolder("dlcancel") + "/file.bin";
	Vornic::CVornicDownloadJob* job = Vornic::CVornicNetworkDownloadService::getInstance()->download(
		V(target), V(server.url("/big")), nullptr, nullptr);
	// The transfer stalls after its first bytes; the user cancels while it waits.
	QTimer::singleShot(300, job, &Vornic::CVornicDownloadJob::on_cancel);
	const Ending ending = RunJob(job);
	EXPECT_EQ(ending.count, 1);
	EXPECT_FALSE(ending.success);
	EXPECT_EQ(ending.message, "Download Cancelled.");
	EXPECT_FALSE(QFileInfo::exists(target + ".part"));
	EXPECT_FALSE(QFileInfo::exists(target));
}

TEST(ShowroomRestClient, CanDownloadRequestAndAnswer)
{
	App();
	LocalHttpServer server([](const LocalRequest& request) {
		const QJsonObject body = QJsonDocument::fromJson(request.body).object();
		const bool allowed = body.value("url").toString().endsWith(".vrpackage");
		return LocalHttpServer::Response(200, QJsonDocument(QJsonObject {{"status", allowed}, {"message", "no way"}}).toJson(),
			"application/json");
	});
	CVornicRestUtils::Initialize();
	CVornicRestUtils::m_hostAddress = server.url("");
	CVornicRestAPI* rest = CVornicRestAPI::getInstance(nullptr);
	CVornicRestUtils::m_hostAddress = server.url("");

	auto ask = [&](const QString& link) {
		QPair<bool, QString> answer {false, "unanswered"};
		QEventLoop loop;
		auto connection = QObject::connect(rest, &CVornicRestAPI::CanDownloadFinished, &loop, [&](bool status, QString message) {
			answer = {status, message};
			loop.quit();
		});
		rest->SendCanDownloadRequest("secret", link);
		QTimer::singleShot(10000, &loop, &QEventLoop::quit);
		loop.exec();
		QObject::disconnect(connection);
		return answer;
	};
	EXPECT_EQ(ask("http://host/p.vrpackage"), (QPair<bool, QString> {true, "no way"}));
	EXPECT_EQ(ask("http://host/p.txt"), (QPair<bool, QString> {false, "no way"}));
	ASSERT_EQ(server.requests.size(), 2);
	EXPECT_EQ(server.requests[0].method, "POST");
	EXPECT_EQ(server.requests[0].path, "/content/can/download");
	EXPECT_EQ(server.requests[0].header("Content-Type"), "application/json");
	EXPECT_EQ(server.requests[0].body, R"({"secret_key":"secret","url":"http://host/p.vrpackage"})");
	EXPECT_TRUE(server.requests[0].header("Authorization").isEmpty());
}

TEST(ShowroomRestClient, HttpErrorsArriveAsNetworkErrorsOnly)
{
	App();
	LocalHttpServer server([](const LocalRequest&) { return LocalHttpServer::Response(401, "{\"message\":\"login\"}"); });
	CVornicRestAPI* rest = CVornicRestAPI::getInstance(nullptr);
	CVornicRestUtils::m_hostAddress = server.url("");
	int finished = 0;
	int tokenProblems = 0;
	QString error;
	QEventLoop loop;
	auto a = QObject::connect(rest, &CVornicRestAPI::CanDownloadFinished, &loop, [&]() { ++finished; });
	auto b = QObject::connect(rest, &CVornicRestAPI::AccessTokenProblem, &loop, [&]() { ++tokenProblems; });
	auto c = QObject::connect(rest, &CVornicRestAPI::NetworkError, &loop, [&](QString text) {
		error = text;
		QTimer::singleShot(200, &loop, &QEventLoop::quit);
	});
	rest->SendCanDownloadRequest("k", "u");
	QTimer::singleShot(10000, &loop, &QEventLoop::quit);
	loop.exec();
	QObject::disconnect(a);
	QObject::disconnect(b);
	QObject::disconnect(c);
	EXPECT_FALSE(error.isEmpty());
	EXPECT_EQ(finished, 0);
	EXPECT_EQ(tokenProblems, 0);
}

TEST(ShowroomRestClient, AccessTokenProblemsAndMasking)
{
	struct Case
	{
		const char* json;
		bool problem;
	};
	for (const Case& c : {Case {R"({"status":true,"token_expired":true})", true}, Case {R"({"status":false,"message":"Please LOGIN"})", true},
			 Case {R"({"status":false,"message":"other"})", false}, Case {R"({"status":true,"message":"login ok"})", false}})
		EXPECT_EQ(CVornicRestUtils::IsAccessTokenProblem(QJsonDocument::fromJson(c.json).object()), c.problem) << c.json;

	const QString masked = CVornicRestUtils::Mask(
		R"({"password":"p","secret_key":"s","session_id":"x","data":{"aws_access_key_id":"a","aws_secret_access_key":"k"},"url":"u"})");
	for (const char* secret : {"\"p\"", "\"s\"", "\"x\"", "\"a\"", "\"k\""})
		EXPECT_FALSE(masked.contains(secret)) << masked.toStdString();
	EXPECT_TRUE(masked.contains("\"u\""));
}

// The service's address comes from the environment as it stands, or is the built-in one; the log
// is written while its switch reads "true" in any letter case; the port shows in the log only.
TEST(ShowroomRestClient, TheEnvironmentNamesTheServiceAndSwitchesTheLog)
{
	App();
	const QString host = CVornicRestUtils::m_hostAddress;
	const QString port = CVornicRestUtils::m_hostPort;
	const QString writeLog = CVornicRestUtils::m_writeLog;
	const QString log = CVornicRestUtils::LogFilePath();
	struct Case
	{
		const char* host; // null: unset
		const char* writeLog;
		bool logged;
	};
	const Case cases[] = {
		{"", "TRUE", true},
		{"http://127.0.0.1:9/api/", "true", true},
		{nullptr, "1", false},
		{"http://127.0.0.1:9", "yes", false},
		{"http://127.0.0.1:9", nullptr, false},
	};
	for (const Case& c : cases)
	{
		QFile::remove(log);
		for (const auto& [variable, value] : {std::pair {"VORNIC_REST_API_HOST", c.host}, std::pair {"VORNIC_REST_API_WRITE_LOG", c.writeLog}})
		{
			if (value)
				qputenv(variable, value);
			else
				qunsetenv(variable);
		}
		qputenv("VORNIC_REST_API_PORT", "8443");
		CVornicRestUtils::Initialize();
		const std::string name = std::string(c.host ? c.host : "unset") + " " + (c.writeLog ? c.writeLog : "unset");
		if (c.host && *c.host)
		{
			EXPECT_EQ(CVornicRestUtils::m_hostAddress, c.host) << name;
		}
		else
		{
			EXPECT_TRUE(CVornicRestUtils::m_hostAddress.startsWith("https://")) << name;
		}
		EXPECT_EQ(CVornicRestUtils::m_hostPort, "8443") << name;
		EXPECT_FALSE(CVornicRestUtils::m_hostAddress.contains("8443")) << name;
		EXPECT_EQ(QFileInfo::exists(log), c.logged) << name;
		if (c.logged)
		{
			EXPECT_TRUE(ReadFile(log).contains(" , Port: 8443\n")) << name;
		}
	}
	for (const char* variable : {"VORNIC_REST_API_HOST", "VORNIC_REST_API_PORT", "VORNIC_REST_API_WRITE_LOG"})
		qunsetenv(variable);
	QFile::remove(log);
	CVornicRestUtils::m_hostAddress = host;
	CVornicRestUtils::m_hostPort = port;
	CVornicRestUtils::m_writeLog = writeLog;
}

TEST(ShowroomRestClient, TheRequestLogIsTheUsersOwnAndNeverWrittenThroughALink)
{
	App();
	const QString log = CVornicRestUtils::LogFilePath();
	QFile::remove(log);
	const QString elsewhere = NewFolder("log-elsewhere") + "/target.txt";
	ASSERT_TRUE(WriteFile(elsewhere, "kept"));
	ASSERT_TRUE(QFile::link(elsewhere, log));
	const QString previous = CVornicRestUtils::m_writeLog;
	CVornicRestUtils::m_writeLog = "true";
	CVornicRestUtils::WriteLog("through the link", false);
	EXPECT_EQ(ReadFile(elsewhere), "kept");
	QFile::remove(log);
	CVornicRestUtils::WriteLog("a line", false);
	CVornicRestUtils::m_writeLog = previous;
	EXPECT_TRUE(ReadFile(log).contains("a line"));
	EXPECT_EQ(QFileInfo(log).permissions() & ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser),
		QFileDevice::Permissions());
	QFile::remove(log);
}

// A download past its cap (announced by its length or arriving without one) fails once, saying so,
// and leaves no file; a download that stops arriving fails after the stall time. Both are settings,
// lowered here.
TEST(ShowroomDownload, ADownloadPastItsCapOrItsStallTimeFailsAndLeavesNoFile)
{
	App();
	LocalHttpServer server([](const LocalRequest& request) -> QByteArray {
		if (request.path == "/announced")
			return LocalHttpServer::Response(200, QByteArray(5000, 'a'));
		if (request.path == "/unannounced")
			return "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n" + QByteArray(5000, 'u');
		return "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\nConnection: close\r\n\r\n" + QByteArray(10, 's');
	});
	struct Case
	{
		const char* path;
		const char* key;
		QVariant value;
		QString said;
	};
	const Case cases[] = {
		{"/announced", "DownloadMaxBytes", 1000, "larger than 1000 bytes"},
		{"/unannounced", "DownloadMaxBytes", 1000, "larger than 1000 bytes"},
		{"/stalled", "DownloadStallSeconds", 0.3, "Network Timed out."},
	};
	for (const Case& c : cases)
	{
		const ScopedLimit limit(c.key, c.value);
		server.keepOpen = QByteArray(c.path) == "/stalled";
		const QString target = NewFolder("dlcap") + "/file.bin";
		const Ending ending = RunJob(Vornic::CVornicNetworkDownloadService::getInstance()->download(
			V(target), V(server.url(c.path)), nullptr, nullptr));
		EXPECT_EQ(ending.count, 1) << c.path;
		EXPECT_FALSE(ending.success) << c.path;
		EXPECT_TRUE(ending.message.contains(c.said)) << c.path << ": " << ending.message.toStdString();
		EXPECT_FALSE(QFileInfo::exists(target)) << c.path;
		EXPECT_FALSE(QFileInfo::exists(target + ".part")) << c.path;
	}
	// Within the default both arrive whole.
	server.keepOpen = false;
	for (const char* path : {"/announced", "/unannounced"})
	{
		const QString target = NewFolder("dlcap") + "/file.bin";
		const Ending ending = RunJob(Vornic::CVornicNetworkDownloadService::getInstance()->download(
			V(target), V(server.url(path)), nullptr, nullptr));
		EXPECT_TRUE(ending.success) << path << ": " << ending.message.toStdString();
		EXPECT_EQ(ReadFile(target).size(), 5000) << path;
	}
}

// A web service answer past its cap (announced or not) fails the request as a network error that
// says so; the request's own answer never comes.
TEST(ShowroomRestClient, AnAnswerPastItsCapIsANetworkErrorAndNeverAnAnswer)
{
	App();
	const QByteArray big = "{\"status\":true,\"message\":\"" + QByteArray(5000, 'm') + "\"}";
	LocalHttpServer server([&](const LocalRequest& request) -> QByteArray {
		if (request.path.contains("unannounced"))
			return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\n\r\n" + big;
		return LocalHttpServer::Response(200, big, "application/json");
	});
	CVornicRestAPI* rest = CVornicRestAPI::getInstance(nullptr);
	const QString host = CVornicRestUtils::m_hostAddress;
	auto ask = [&](const QString& base) {
		CVornicRestUtils::m_hostAddress = server.url(base);
		int answers = 0;
		QString error;
		QEventLoop loop;
		auto a = QObject::connect(rest, &CVornicRestAPI::CanDownloadFinished, &loop, [&]() {
			++answers;
			loop.quit();
		});
		auto b = QObject::connect(rest, &CVornicRestAPI::NetworkError, &loop, [&](QString text) {
			error = text;
			QTimer::singleShot(200, &loop, &QEventLoop::quit);
		});
		rest->SendCanDownloadRequest("k", "http://host/p.vrpackage");
		QTimer::singleShot(10000, &loop, &QEventLoop::quit);
		loop.exec();
		QObject::disconnect(a);
		QObject::disconnect(b);
		return qMakePair(answers, error);
	};
	{
		const ScopedLimit limit("ServiceAnswerMaxBytes", 1024);
		for (const char* base : {"/announced", "/unannounced"})
		{
			const auto [answers, error] = ask(base);
			EXPECT_EQ(answers, 0) << base;
			EXPECT_TRUE(error.contains("larger than 1024 bytes")) << base << ": " << error.toStdString();
		}
	}
	const auto [answers, error] = ask("/announced");
	EXPECT_EQ(answers, 1) << error.toStdString();
	CVornicRestUtils::m_hostAddress = host;
}

// A limit that is not a number within its range keeps the default, said once.
TEST(ShowroomLimits, ABadSettingKeepsTheDefaultSayingSoOnce)
{
	App();
	const Vornic::CVornicShowroomLimit& limit = Vornic::ShowroomLimits::DownloadStallSeconds;
	EXPECT_EQ(limit.Get(), 30.0);
	{
		const ScopedLimit set("DownloadStallSeconds", "2.5");
		EXPECT_EQ(limit.Get(), 2.5);
		EXPECT_EQ(limit.GetMilliseconds(), 2500);
	}
	MessageCapture messages;
	for (const char* bad : {"0", "-1", "soon", "1e9"})
	{
		const ScopedLimit set("DownloadStallSeconds", bad);
		EXPECT_EQ(limit.Get(), 30.0) << bad;
	}
	EXPECT_EQ(messages.Lines().filter("[Limits] DownloadStallSeconds=").size(), 1) << messages.Lines().join("\n").toStdString();
}
