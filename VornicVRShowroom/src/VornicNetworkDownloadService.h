#pragma once

// Downloads files over HTTP(S) into local files: as jobs, each with progress, an inactivity
// time-out and cancelling, or as a queued batch that runs one entry at a time. Each download fails
// after ShowroomLimits::DownloadStallSeconds without a byte and past ShowroomLimits::DownloadMaxBytes.

#include <QFile>
#include <QHash>
#include <QNetworkReply>
#include <QObject>
#include <QString>
#include <QTimer>

#include <map>
#include <utility>

#include "VornicString.h"

namespace Vornic
{

class CVornicDownloadJob;

// File path to (URL, tag); entries start in the order of their file paths.
using CVornicDownloadEntries = std::map<CVornicString, std::pair<CVornicString, CVornicString>>;

class CVornicNetworkDownloadService : public QObject
{
	Q_OBJECT
public:
	static CVornicNetworkDownloadService* getInstance();

	// Starts a GET of the address into the file and connects the job's operationEnded(bool,
	// QString) to the receiver's slot (given in Qt's SLOT() form). Never returns null; a
	// transfer that cannot start ends as a failure once the event loop runs.
	CVornicDownloadJob* download(CVornicString filePath, CVornicString url, QObject* receiver, const char* slot);

	// Queues the batch and starts its first entry; false (nothing queued) while a batch runs.
	// Each entry ends once, in downloadComplete or downloadFailed. An entry's bytes go to
	// "<file>.part", which becomes the file on success and is removed on failure; the target
	// folder must exist.
	bool download(CVornicDownloadEntries entries);

signals:
	void downloadComplete(QString filePath, QString url);
	void downloadFailed(QString filePath, QString url, QString tag, QString error);
	void progress(QString tag, qlonglong bytesReceived, qlonglong bytesTotal);

public slots:
	void cancel_downloads();

private slots:
	void on_ReplyFinished();
	void on_ReplyDataRecieved();
	void on_Error(QNetworkReply::NetworkError code);
	void on_downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
	void on_timerTimedOut();

private:
	struct SRunningEntry
	{
		QString filePath;
		QString url;
		QString tag;
		QTimer* timer = nullptr;
		QFile* part = nullptr;
	};

	CVornicNetworkDownloadService();
	void RunQueue();
	void StartEntry(const QString& filePath, const QString& url, const QString& tag);
	// Ends the reply's entry once: moves or removes its file, reports it and starts the next.
	void EndEntry(QNetworkReply* reply, bool success, const QString& error, bool abort);
	bool WriteAvailable(QNetworkReply* reply, SRunningEntry& entry);
	// Whether the reply brought fewer bytes than its announced length.
	static bool EndedEarly(QNetworkReply* reply, const SRunningEntry& entry);

	static CVornicNetworkDownloadService* m_instance;
	bool m_batchRunning = false;
	bool m_cancelled = false;
	CVornicDownloadEntries m_queue;
	QHash<QNetworkReply*, SRunningEntry> m_running;
	// Entries that failed before their transfer could start; reported from the event loop.
	int m_pendingFailures = 0;
};

} // namespace Vornic
