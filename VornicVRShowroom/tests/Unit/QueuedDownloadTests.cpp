// The queued side of the download service: one entry at a time in file-path order, each entry
// reported once, cancelling of the batch.

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include "LocalHttpServer.h"
#include "ShowroomTestSupport.h"
#include "VornicNetworkDownloadService.h"

using namespace ShowroomTest;
using Vornic::CVornicDownloadEntries;
using Vornic::CVornicNetworkDownloadService;

namespace
{

// What one batch reported through the service's signals. The lists keep arrival order, so a test
// can compare them whole or by index.
struct BatchReport
{
	QStringList completed;
	// "path|tag|error" per failure.
	QStringList failed;
	// Distinct tags in the order of their first progress signal; further progress of the same
	// entry adds nothing.
	QStringList progressTags;
};

// Runs the event loop until the number of entries have ended (or a limit passes).
BatchReport RunBatch(int entries, const std::function<void()>& start, int limitMs = 15000)
{
	BatchReport report;
	CVornicNetworkDownloadService* service = CVornicNetworkDownloadService::getInstance();
	QEventLoop loop;
	// Completed and failed entries count together, since an entry ends in one way or the other.
	// The quit comes 200 ms after the last expected report, so a surplus report still lands in the
	// lists and upsets the comparisons.
	auto check = [&]() {
		if (report.completed.size() + report.failed.size() >= entries)
			QTimer::singleShot(200, &loop, &QEventLoop::quit);
	};
	// Connected before start() runs, so that a report emitted from inside download() itself is
	// recorded too.
	const QMetaObject::Connection connections[] = {
		QObject::connect(service, &CVornicNetworkDownloadService::downloadComplete, &loop,
			[&](QString path, QString) {
				report.completed.append(path);
				check();
			}),
		QObject::connect(service, &CVornicNetworkDownloadService::downloadFailed, &loop,
			[&](QString path, QString, QString tag, QString error) {
				report.failed.append(path + "|" + tag + "|" + error);
				check();
			}),
		QObject::connect(service, &CVornicNetworkDownloadService::progress, &loop,
			[&](QString tag, qlonglong, qlonglong) {
				if (!report.progressTags.contains(tag))
					report.progressTags.append(tag);
			}),
	};
	// The loop is not running yet here. Calling quit() at this point would have no effect, which
	// is another reason why check() goes through a timer: it fires once exec() turns the loop.
	start();
	// If reports stay away, the loop still ends and the short lists fail the caller's size checks
	// instead of hanging the run.
	QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
	loop.exec();
	// The service is a singleton that outlives this call, while the lambdas refer to locals of it.
	for (const auto& connection : connections)
		QObject::disconnect(connection);
	return report;
}

// The path comes first in the element, before the nested pair of URL and tag; it is what the batch
// is ordered by.
CVornicDownloadEntries::value_type Entry(const QString& path, const QString& url, const QString& tag)
{
	return {V(path), {V(url), V(tag)}};
}

} // namespace

TEST(ShowroomQueuedDownload, EntriesRunInPathOrderAndEndOnce)
{
	App();
	QStringList order;
	LocalHttpServer server([&](const LocalRequest& request) {
		order.append(QString::fromUtf8(request.path));
		if (request.path == "/missing")
			return LocalHttpServer::Response(404, "no");
		return LocalHttpServer::Response(200, "body of " + request.path);
	});
	const QString folder = NewFolder("queue");
	// The entry for c.bin starts with an old file and a stale partial one. Its request is answered
	// with 404, and the partial file has to be gone afterwards.
	WriteFile(folder + "/c.bin.part", "stale");
	WriteFile(folder + "/c.bin", "old");
	CVornicNetworkDownloadService* service = CVornicNetworkDownloadService::getInstance();
	// The entries are given as b, a, c, d, e but run by full path. The folder "no" sorts after
	// "e.bin", so d.bin comes last and the failures arrive as c, e, d. A failing ASSERT in here
	// leaves just this lambda; RunBatch still waits for its limit.
	const BatchReport report = RunBatch(5, [&]() {
		CVornicDownloadEntries entries {Entry(folder + "/b.bin", server.url("/b"), "tag-b"),
			Entry(folder + "/a.bin", server.url("/a"), "tag-a"), Entry(folder + "/c.bin", server.url("/missing"), "tag-c"),
			Entry(folder + "/no/such/folder/d.bin", server.url("/d"), "tag-d"),
			Entry(folder + "/e.bin", "ftp://127.0.0.1/e", "tag-e")};
		ASSERT_TRUE(service->download(entries));
		// A second batch is refused while the first runs.
		EXPECT_FALSE(service->download({Entry(folder + "/x.bin", server.url("/x"), "x")}));
	});
	// Neither /x nor /d was asked for: the refused batch sends nothing, and the entry whose folder
	// does not exist fails on opening its file before a request goes out.
	EXPECT_EQ(order, (QStringList {"/a", "/b", "/missing"}));
	EXPECT_EQ(report.completed, (QStringList {folder + "/a.bin", folder + "/b.bin"}));
	ASSERT_EQ(report.failed.size(), 3) << report.failed.join('\n').toStdString();
	EXPECT_TRUE(report.failed[0].startsWith(folder + "/c.bin|tag-c|"));
	EXPECT_TRUE(report.failed[1].startsWith(folder + "/e.bin|tag-e|Protocol \"ftp\"")) << report.failed[1].toStdString();
	EXPECT_EQ(report.failed[2].toStdString(), (folder + "/no/such/folder/d.bin|tag-d|Could not write to file!").toStdString());
	EXPECT_EQ(ReadFile(folder + "/a.bin"), "body of /a");
	EXPECT_EQ(ReadFile(folder + "/b.bin"), "body of /b");
	EXPECT_FALSE(QFileInfo::exists(folder + "/x.bin"));
	for (const char* part : {"/a.bin.part", "/b.bin.part", "/c.bin.part"})
		EXPECT_FALSE(QFileInfo::exists(folder + part)) << part;
	EXPECT_TRUE(report.progressTags.contains("tag-a"));
	// The batch is over: the next one is accepted.
	EXPECT_TRUE(service->download({}));
}

TEST(ShowroomQueuedDownload, CancelReportsTheRunningAndQueuedEntries)
{
	App();
	LocalHttpServer server([](const LocalRequest&) {
		return "HTTP/1.1 200 OK\r\nContent-Length: 10000000\r\nConnection: close\r\n\r\n" + QByteArray(100000, 'c');
	});
	// The answer promises 10,000,000 bytes, sends 100,000 and leaves the connection open, so the
	// first download cannot finish by itself and is still running when the cancel arrives.
	server.keepOpen = true;
	const QString folder = NewFolder("queuecancel");
	CVornicNetworkDownloadService* service = CVornicNetworkDownloadService::getInstance();
	const BatchReport report = RunBatch(3, [&]() {
		ASSERT_TRUE(service->download({Entry(folder + "/z.bin", server.url("/z"), "z"), Entry(folder + "/a.bin", server.url("/a"), "a"),
			Entry(folder + "/m.bin", server.url("/m"), "m")}));
		// Started after download() accepted the batch; it fires from RunBatch's loop, with a.bin
		// running and m.bin and z.bin still queued.
		QTimer::singleShot(300, service, &CVornicNetworkDownloadService::cancel_downloads);
	});
	ASSERT_EQ(report.failed.size(), 3) << report.failed.join('\n').toStdString();
	// The running entry is reported first, then the queued ones in path order, although z was
	// given first. The queued ones must carry exactly the text "User Canceled"; for the running
	// one the path and tag are compared.
	EXPECT_TRUE(report.failed[0].startsWith(folder + "/a.bin|a|"));
	EXPECT_EQ(report.failed[1], folder + "/m.bin|m|User Canceled");
	EXPECT_EQ(report.failed[2], folder + "/z.bin|z|User Canceled");
	EXPECT_TRUE(report.completed.isEmpty());
	EXPECT_FALSE(QFileInfo::exists(folder + "/a.bin.part"));
	EXPECT_FALSE(QFileInfo::exists(folder + "/a.bin"));
	EXPECT_TRUE(service->download({}));
}

// An entry past the download cap (a setting, lowered here) fails with the cap's text and leaves no
// file; the next entry runs.
TEST(ShowroomQueuedDownload, AnEntryPastTheDownloadCapFailsAndTheNextRuns)
{
	App();
	LocalHttpServer server([](const LocalRequest& request) {
		return LocalHttpServer::Response(200, QByteArray(request.path == "/big" ? 5000 : 500, 'q'));
	});
	// Has to follow App(), which moves the settings folder into the sandbox, and has to live until
	// RunBatch returns. Its destructor removes the key, so later tests run without this cap. With
	// 1000 bytes allowed, the 5000 of /big fail and the 500 of /small pass.
	const ScopedLimit cap("DownloadMaxBytes", 1000);
	const QString folder = NewFolder("queuecap");
	CVornicNetworkDownloadService* service = CVornicNetworkDownloadService::getInstance();
	const BatchReport report = RunBatch(2, [&]() {
		ASSERT_TRUE(service->download({Entry(folder + "/a.bin", server.url("/big"), "a"), Entry(folder + "/b.bin", server.url("/small"), "b")}));
	});
	ASSERT_EQ(report.failed.size(), 1) << report.failed.join('\n').toStdString();
	EXPECT_TRUE(report.failed[0].startsWith(folder + "/a.bin|a|") && report.failed[0].contains("larger than 1000 bytes")) << report.failed[0].toStdString();
	EXPECT_EQ(report.completed, QStringList {folder + "/b.bin"});
	EXPECT_FALSE(QFileInfo::exists(folder + "/a.bin"));
	EXPECT_FALSE(QFileInfo::exists(folder + "/a.bin.part"));
	EXPECT_EQ(ReadFile(folder + "/b.bin").size(), 500);
}
