// File transfers that components ask the network client manager for over the message bus, and the
// progress, completion and error reports that come back.

#include <gtest/gtest.h>

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>

#include "LocalHttpServer.h"
#include "ShowroomTestSupport.h"
#include "VornicMessage.h"
#include "VornicMessageManager.h"
#include "VornicNetworkClientManager.h"
#include "VornicNetworkError.h"

using namespace ShowroomTest;
using Vornic::CVornicMessage;
using Vornic::CVornicMessageManager;
using Vornic::CVornicNetworkClientManager;
using Vornic::CVornicNetworkError;
using Vornic::CVornicString;

namespace
{

// Listens to the manager's reports and writes each as one line: "download <file> Finished",
// "upload <file> Uploading", "error <type> <file or ->".
class ReportListener
{
public:
	// The order of the names matters: OnMessage takes m_ids[0] as download, m_ids[1] as upload and
	// m_ids[2] as error.
	ReportListener()
	{
		for (const wchar_t* name :
			{L"eMessageType_DOWNLOAD_FILE_PROGRESS", L"eMessageType_UPLOAD_FILE_PROGRESS", L"eMessageType_NETWORK_ERROR_MESSAGE"})
			m_ids.append(CVornicMessageManager::Instance()->RegisterTo(this, CVornicString(name)));
	}
	// The tests keep the listener on the stack, so it has to leave the bus before it is gone, or a
	// later message would reach a dead object.
	~ReportListener() { CVornicMessageManager::Instance()->UnregisterFromAll(this); }

	void OnMessage(CVornicMessage& message)
	{
		CVornicString file, status;
		if (message.MessageID() == m_ids[2])
		{
			CVornicNetworkError error;
			message.GetNamedValue(CVornicString(L"error"), error);
			// The result tells whether the report carries a file name at all; if not, the line
			// shows "-".
			const bool named = message.GetNamedValue(CVornicString(L"filename"), file);
			lines.append(QString("error %1 %2").arg(static_cast<int>(error.GetErrorType())).arg(named ? Q(file) : "-"));
			errorTexts.append(Q(error.GetMessage()));
			return;
		}
		const bool download = message.MessageID() == m_ids[0];
		message.GetNamedValue(CVornicString(download ? L"DownloadFile" : L"UploadFile"), file);
		message.GetNamedValue(CVornicString(L"Status"), status);
		// Qt uses -1 for an unknown total, so -2 still shows that the message did not carry the
		// value.
		long long done = -2;
		long long total = -2;
		message.GetNamedValue(CVornicString(download ? L"BytesReceived" : L"BytesSent"), done);
		message.GetNamedValue(CVornicString(L"TotalBytes"), total);
		if (Q(status) != "Finished")
		{
			// Progress lines are collapsed into one per transfer.
			const QString line = QString("%1 %2 %3").arg(download ? "download" : "upload", Q(file), Q(status));
			// Compared with the last line only: if another report comes in between, the same
			// progress line is written again.
			if (lines.isEmpty() || lines.last() != line)
				lines.append(line);
			// Taken from progress reports alone, so after the end they hold the figures of the
			// last progress, not of the Finished message.
			lastDone = done;
			lastTotal = total;
			return;
		}
		lines.append(QString("%1 %2 Finished").arg(download ? "download" : "upload", Q(file)));
	}

	QStringList lines;
	// Grows together with the error lines, one text for each, so a test that clears one list
	// should clear the other if it counts texts.
	QStringList errorTexts;
	long long lastDone = -2;
	long long lastTotal = -2;

private:
	QList<int> m_ids;
};

void Send(const QString& event, const QList<QPair<QString, QVariant>>& values)
{
	// Called for its effect and not its result: the manager has to be there before the message
	// goes out, or nobody would act on it.
	CVornicNetworkClientManager::getInstance();
	CVornicMessage message(CVornicString(L"eMessageType_NETWORK_CLIENT_MESSAGE"));
	message.SetNamedValue(CVornicString(L"Event"), V(event));
	for (const auto& value : values)
	{
		// The type is part of the message: an int stays an int and everything else goes as text. A
		// test can thus send a port of the wrong type by writing "-1" in quotes.
		if (value.second.typeId() == QMetaType::Int)
			message.SetNamedValue(V(value.first), value.second.toInt());
		else
			message.SetNamedValue(V(value.first), V(value.second.toString()));
	}
	CVornicMessageManager::Instance()->DistributeMessage(message, CVornicString("test"));
}

// Runs the event loop until the listener has a line that starts with one of the texts.
void WaitFor(const ReportListener& listener, const QStringList& endings, int limitMs = 10000)
{
	// The listener has no signal to wait on, so a timer looks at its lines every 10 ms while the
	// loop lets the transfers go on.
	QEventLoop loop;
	QTimer poll;
	QObject::connect(&poll, &QTimer::timeout, &loop, [&]() {
		for (const QString& line : listener.lines)
			for (const QString& ending : endings)
				if (line.startsWith(ending))
				{
					// Runs on for 200 ms after the match, so that a second error or an unwanted
					// Finished is recorded too and fails the test.
					QTimer::singleShot(200, &loop, &QEventLoop::quit);
					poll.stop();
					return;
				}
	});
	poll.start(10);
	// After the limit the function returns without any sign of failure; the caller's own checks
	// have to notice the missing line.
	QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
	loop.exec();
}

} // namespace

TEST(ShowroomNetworkClientBus, DownloadsWithCredentialsAndPort)
{
	App();
	const QByteArray payload(50000, 'd');
	// "/private" asks for credentials; "/open" does not.
	LocalHttpServer server([&](const LocalRequest& request) -> QByteArray {
		if (request.path == "/missing")
			return LocalHttpServer::Response(404, "gone");
		if (request.path == "/private" && request.header("Authorization").isEmpty())
			return "HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Basic realm=\"files\"\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";
		return LocalHttpServer::Response(200, payload);
	});
	const QString folder = NewFolder("bus");
	const QString target = folder + "/file.bin";
	// Longer than the payload (90000 against 50000 bytes), so a download that wrote over the old
	// file without shortening it would leave a tail.
	WriteFile(target, QByteArray(90000, 'o'));
	ReportListener listener;
	Send("download", {{"Url", server.url("/private")}, {"Port", -1}, {"DownloadFilePath", target}, {"UserName", "ann"},
						 {"Password", "pw"}});
	WaitFor(listener, {"download " + target + " Finished", "error"});
	// The whole list is compared: a demand for credentials that is met on the way must not show up
	// as an error.
	EXPECT_EQ(listener.lines, (QStringList {"download " + target + " Downloading", "download " + target + " Finished"}));
	EXPECT_EQ(listener.lastDone, payload.size());
	EXPECT_EQ(ReadFile(target), payload);
	// Only this test's own requests count: a port of the loopback host can be reached by a stray
	// request of another test process that used it before.
	auto own = [&server](const char* path) {
		QList<LocalRequest> list;
		for (const LocalRequest& request : server.requests)
			if (request.path == path)
				list.append(request);
		return list;
	};
	ASSERT_FALSE(own("/private").isEmpty());
	// The last request counts, since an earlier one may have gone out without credentials and been
	// answered with 401.
	EXPECT_EQ(own("/private").last().header("Authorization"), "Basic " + QByteArray("ann:pw").toBase64());

	// A user name without a password sends no credentials.
	CVornicNetworkClientManager::getInstance()->getNetworkAccessManager()->clearAccessCache();
	// Qt keeps credentials that a server accepted in the access cache, which is why it was just
	// cleared. Otherwise they would go out again although this message has no password.
	listener.lines.clear();
	// The first download's request carries an Authorization header and would fail the loop below.
	server.requests.clear();
	Send("download", {{"Url", server.url("/private")}, {"Port", -1}, {"DownloadFilePath", target}, {"UserName", "ann"},
						 {"Password", ""}});
	WaitFor(listener, {"download " + target + " Finished", "error"});
	// With nothing to answer the 401, the transfer ends in an authentication error that names the
	// target file.
	EXPECT_EQ(listener.lines.filter("error"),
		QStringList {QString("error %1 %2").arg(CVornicNetworkError::eNetworkErrorType_AUTHENTICATION_REQUIRED).arg(target)});
	for (const LocalRequest& request : own("/private"))
		EXPECT_TRUE(request.header("Authorization").isEmpty());

	// The message's port replaces the URL's.
	listener.lines.clear();
	const QUrl address(server.url("/open"));
	// The URL points to port 1, which is not the server's, so this can finish only if the
	// message's port is used. In the other messages -1 leaves the URL's port as it is.
	Send("download", {{"Url", "http://127.0.0.1:1/open"}, {"Port", address.port()}, {"DownloadFilePath", target}, {"UserName", ""},
						 {"Password", ""}});
	WaitFor(listener, {"download " + target + " Finished", "error"});
	// value(1) gives an empty string when the list is too short, so a missing line fails the check
	// and does not end the test run.
	EXPECT_EQ(listener.lines.value(1), "download " + target + " Finished");

	// A failed download reports one error with its file and no completion.
	listener.lines.clear();
	Send("download", {{"Url", server.url("/missing")}, {"Port", -1}, {"DownloadFilePath", target}, {"UserName", ""}, {"Password", ""}});
	WaitFor(listener, {"error"});
	EXPECT_EQ(listener.lines.filter("Finished"), QStringList());
	EXPECT_EQ(listener.lines.filter("error"),
		QStringList {QString("error %1 %2").arg(CVornicNetworkError::eNetworkErrorType_CONTENT_NOT_FOUND).arg(target)});
	// ... and keeps the file that the earlier download left.
	EXPECT_EQ(ReadFile(target), payload);
	// The failed download must leave no part file either, and hidden names are included in the
	// listing.
	EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {"file.bin"});
}

// An error report names the transfer's address without its user name and password; an ftp
// address is an unsupported protocol.
TEST(ShowroomNetworkClientBus, ErrorReportsCarryNoCredentials)
{
	App();
	LocalHttpServer server([](const LocalRequest&) { return LocalHttpServer::Response(404, "gone"); });
	const QString target = NewFolder("buscreds") + "/file.bin";
	ReportListener listener;
	// The password holds a space and an @, which look different inside a URL; the loop below
	// therefore searches for the plain and the percent-encoded form.
	Send("download", {{"Url", server.url("/missing")}, {"Port", -1}, {"DownloadFilePath", target}, {"UserName", "ann.user"},
						 {"Password", "s3cret p@ss"}});
	WaitFor(listener, {"error"});
	ASSERT_EQ(listener.lines.filter("error"),
		QStringList {QString("error %1 %2").arg(CVornicNetworkError::eNetworkErrorType_CONTENT_NOT_FOUND).arg(target)});
	// An ASSERT, because the text is read by index next.
	ASSERT_EQ(listener.errorTexts.size(), 1);
	const QString text = listener.errorTexts[0];
	EXPECT_TRUE(text.contains("/missing")) << text.toStdString();
	for (const QString secret : {"s3cret", "p@ss", "p%40ss", "ann.user"})
		EXPECT_FALSE(text.contains(secret)) << text.toStdString();

	listener.lines.clear();
	listener.errorTexts.clear();
	Send("download", {{"Url", "ftp://127.0.0.1:1/file.bin"}, {"Port", -1}, {"DownloadFilePath", target}, {"UserName", "ann.user"},
						 {"Password", "s3cret"}});
	WaitFor(listener, {"error"});
	// The full list is compared here, so the refused protocol may not even produce a Downloading
	// line first.
	EXPECT_EQ(listener.lines,
		QStringList {QString("error %1 %2").arg(CVornicNetworkError::eNetworkErrorType_UNSUPPORTED_PROTOCOL).arg(target)});
	ASSERT_EQ(listener.errorTexts.size(), 1);
	EXPECT_FALSE(listener.errorTexts[0].contains("s3cret"));
	EXPECT_TRUE(listener.errorTexts[0].contains("Unsupported protocol: ftp")) << listener.errorTexts[0].toStdString();
}

TEST(ShowroomNetworkClientBus, UploadsReportTheirEndAfterAnError)
{
	App();
	LocalHttpServer server([](const LocalRequest& request) {
		// The path alone decides the answer: /denied is refused with 403, anything else counts as
		// created with 201.
		return request.path == "/denied" ? LocalHttpServer::Response(403, "no") : LocalHttpServer::Response(201, "");
	});
	const QString source = NewFolder("busup") + "/up.bin";
	WriteFile(source, QByteArray(40000, 'u'));
	ReportListener listener;
	Send("upload", {{"Url", server.url("/up.bin")}, {"Port", -1}, {"UploadFilePath", source}, {"UserName", ""}, {"Password", ""}});
	WaitFor(listener, {"upload " + source + " Finished"});
	EXPECT_EQ(listener.lines.last(), "upload " + source + " Finished");
	EXPECT_TRUE(listener.lines.filter("error").isEmpty());
	ASSERT_EQ(server.requests.size(), 1);
	EXPECT_EQ(server.requests[0].method, "PUT");
	// The file goes out unchanged as the body of one PUT request.
	EXPECT_EQ(server.requests[0].body, ReadFile(source));

	listener.lines.clear();
	Send("upload", {{"Url", server.url("/denied")}, {"Port", -1}, {"UploadFilePath", source}, {"UserName", ""}, {"Password", ""}});
	// Waits for Finished and not for the error: unlike a download, a failed upload still reports
	// its end, and that line comes last.
	WaitFor(listener, {"upload " + source + " Finished"});
	// Keeps the lines that begin with error or end with Finished. Whether progress was reported
	// before the refusal depends on timing, so it is left out.
	const QStringList ends = listener.lines.filter(QRegularExpression("^error|Finished$"));
	EXPECT_EQ(ends, (QStringList {QString("error %1 %2").arg(CVornicNetworkError::eNetworkErrorType_ACCESS_DENIED).arg(source),
						"upload " + source + " Finished"}));

	// A source that cannot be read fails at once.
	listener.lines.clear();
	Send("upload", {{"Url", server.url("/up.bin")}, {"Port", 8080}, {"UploadFilePath", source + ".none"}, {"UserName", ""},
					   {"Password", ""}});
	// There is no WaitFor: the error must have arrived by the time Send returns, without the event
	// loop running.
	EXPECT_EQ(listener.lines, QStringList {QString("error %1 %2.none").arg(CVornicNetworkError::eNetworkErrorType_OTHER).arg(source)});
}

TEST(ShowroomNetworkClientBus, MessagesThatStartNothing)
{
	App();
	LocalHttpServer server([](const LocalRequest&) { return LocalHttpServer::Response(200, "x"); });
	const QString target = NewFolder("busignored") + "/f.bin";
	ReportListener listener;
	CVornicNetworkClientManager* manager = CVornicNetworkClientManager::getInstance();
	// Letter case matters in the event, and every named value must be there with its type.
	Send("Download", {{"Url", server.url("/f")}, {"Port", -1}, {"DownloadFilePath", target}, {"UserName", ""}, {"Password", ""}});
	// The port is text here, not an int, and the message is ignored. The one after it lacks the
	// password, which is needed even when empty.
	Send("download", {{"Url", server.url("/f")}, {"Port", "-1"}, {"DownloadFilePath", target}, {"UserName", ""}, {"Password", ""}});
	Send("download", {{"Url", server.url("/f")}, {"Port", -1}, {"DownloadFilePath", target}, {"UserName", ""}});
	// No transfer belongs to this file, so the stop must pass without an error report.
	Send("stop", {{"FileName", target}});
	// Gives a transfer that was wrongly started time to reach the server; checking at once would
	// prove nothing.
	QTest::qWait(300);
	EXPECT_TRUE(server.requests.isEmpty());
	EXPECT_TRUE(listener.lines.isEmpty());
	EXPECT_FALSE(QFileInfo::exists(target));

	CVornicMessage other(CVornicString(L"eMessageType_DOWNLOAD_FILE_PROGRESS"));
	// The manager returns false for a message of another kind, and true below for its own kind
	// even though that message has no values at all.
	EXPECT_FALSE(manager->OnMessage(other));
	CVornicMessage empty(CVornicString(L"eMessageType_NETWORK_CLIENT_MESSAGE"));
	EXPECT_TRUE(manager->OnMessage(empty));
}

TEST(ShowroomNetworkClientBus, StopEndsTheNamedDownload)
{
	App();
	LocalHttpServer server([](const LocalRequest&) {
		// Announces 10000000 bytes but sends 50000, so the transfer can neither complete nor end
		// by itself.
		return "HTTP/1.1 200 OK\r\nContent-Length: 10000000\r\nConnection: close\r\n\r\n" + QByteArray(50000, 's');
	});
	// If the server closed the connection, the client would report a broken transfer, and the
	// error could not be put down to the stop.
	server.keepOpen = true;
	const QString target = NewFolder("busstop") + "/big.bin";
	ReportListener listener;
	Send("download", {{"Url", server.url("/big")}, {"Port", -1}, {"DownloadFilePath", target}, {"UserName", ""}, {"Password", ""}});
	// The transfer is in flight once the server has its request.
	for (int i = 0; i < 500 && server.requests.isEmpty(); ++i)
		QTest::qWait(10);
	// The server records a request before it writes the answer, so a little more time lets the
	// first bytes reach the client.
	QTest::qWait(100);
	ASSERT_FALSE(server.requests.isEmpty());
	// No transfer has this name. The two stop messages together may lead to one error only, the
	// one for the real target.
	Send("stop", {{"FileName", target + "-other"}});
	Send("stop", {{"FileName", target}});
	WaitFor(listener, {"error"});
	EXPECT_EQ(listener.lines.filter("error"),
		QStringList {QString("error %1 %2").arg(CVornicNetworkError::eNetworkErrorType_OTHER).arg(target)});
	EXPECT_TRUE(listener.lines.filter("Finished").isEmpty());
	// Error texts have to stay within Latin-1, whose last code is 0xFF.
	for (const QString& text : listener.errorTexts)
		for (const QChar c : text)
			EXPECT_LE(c.unicode(), 0xFF);
}

// A download past the download cap (a setting, lowered here) reports one error that says so and
// keeps the file an earlier download left.
TEST(ShowroomNetworkClientBus, ADownloadPastTheCapReportsOneErrorAndKeepsTheOldFile)
{
	App();
	LocalHttpServer server([](const LocalRequest&) { return LocalHttpServer::Response(200, QByteArray(5000, 'b')); });
	const QString folder = NewFolder("buscap");
	const QString target = folder + "/file.bin";
	WriteFile(target, "old");
	// Set before the message is sent and kept in scope until the test ends, so the cap holds for
	// the whole transfer: 5000 bytes against 1000.
	const ScopedLimit cap("DownloadMaxBytes", 1000);
	ReportListener listener;
	Send("download", {{"Url", server.url("/big")}, {"Port", -1}, {"DownloadFilePath", target}, {"UserName", ""}, {"Password", ""}});
	// Also waits for a completion, so that a cap that is ignored fails soon and not after the
	// ten-second limit.
	WaitFor(listener, {"error", "download " + target + " Finished"});
	EXPECT_EQ(listener.lines.filter("Finished"), QStringList());
	ASSERT_EQ(listener.lines.filter("error").size(), 1) << listener.lines.join('\n').toStdString();
	ASSERT_EQ(listener.errorTexts.size(), 1);
	// The text names the limit in force, which shows that the lowered setting was used and not a
	// built-in value.
	EXPECT_TRUE(listener.errorTexts[0].contains("larger than 1000 bytes")) << listener.errorTexts[0].toStdString();
	EXPECT_EQ(ReadFile(target), "old");
	// What arrived before the cap was hit must not stay behind as a second file.
	EXPECT_EQ(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList {"file.bin"});
}
