#pragma once

// One running download into a local file. The bytes go to "<file>.part", which becomes the file
// on success and is removed on failure, so a failed download leaves no partial file behind.

#include <QFile>
#include <QNetworkReply>
#include <QObject>
#include <QString>

class QTimer;

namespace Vornic
{

class CVornicDownloadJob : public QObject
{
	Q_OBJECT
public:
	// The transfer fails after ShowroomLimits::DownloadStallSeconds without a byte, and past
	// ShowroomLimits::DownloadMaxBytes (capped by the service that starts it).

	CVornicDownloadJob(QString filePath, QString url, QNetworkReply* reply);

	// A job that goes while its transfer runs aborts it; the reply goes too.

	~CVornicDownloadJob() override;

	QString filePath() const { return m_filePath; }
	QString url() const { return m_url; }
	bool hasEnded() const { return m_ended; }

	// Ends the job at once as a failure with the given text (used when a transfer cannot start).
	void failNow(const QString& message);

signals:
	void operationEnded(bool success, QString message);
	void downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
	void progress(qlonglong bytesReceived, qlonglong bytesTotal);

public slots:
	void on_ReplyFinished();
	void on_ReplyDataRecieved();
	void on_Error(QNetworkReply::NetworkError code);
	void on_downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
	void on_timerTimedOut();
	void on_cancel();

private:
	void End(bool success, const QString& message);
	void ReleaseReply(bool abort);

	QString m_filePath;
	QString m_url;
	QTimer* m_timer = nullptr;
	QNetworkReply* m_reply = nullptr;
	QFile m_part;
	bool m_ended = false;
};

} // namespace Vornic
