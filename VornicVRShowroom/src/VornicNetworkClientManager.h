#pragma once

// The showroom's process-wide network client: owner of the one access manager through which the
// download traffic goes, and a file-transfer service on the core message bus. A component
// distributes "eMessageType_NETWORK_CLIENT_MESSAGE" with "Event" = "download", "upload" or
// "stop"; the manager runs the transfer and reports progress, completion and errors as further
// bus messages. One inactivity timer (ShowroomLimits::DownloadStallSeconds) watches the most recently
// started transfer; a download past ShowroomLimits::DownloadMaxBytes fails.

#include <QFile>
#include <QMap>
#include <QNetworkReply>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTimer>

#include "VornicString.h"

class QNetworkAccessManager;

namespace Vornic
{

class CVornicMessage;

class CVornicNetworkClientManager : public QObject
{
	Q_OBJECT
public:
	static CVornicNetworkClientManager* getInstance();
	// Replaces the process-wide manager; the previous one is deleted.
	static void SetInstance(CVornicNetworkClientManager* manager);
	static int eMessageType_NETWORK_CLIENT_MESSAGE_ID;

	~CVornicNetworkClientManager() override;

	QNetworkAccessManager* getNetworkAccessManager() const { return m_manager; }

	// True for every message of the network-client type.
	bool OnMessage(CVornicMessage& message);

	void DownloadFile(CVornicString url, CVornicString filePath, CVornicString userName, CVornicString password);
	void DownloadFile(CVornicString url, int port, CVornicString filePath, CVornicString userName, CVornicString password);
	void UploadFileToFtpServer(CVornicString url, CVornicString filePath, CVornicString userName, CVornicString password);
	void UploadFileToFtpServer(CVornicString url, int port, CVornicString filePath, CVornicString userName, CVornicString password);
	void StopOperation(CVornicString fileName);

protected slots:
	void Error(QNetworkReply::NetworkError code);
	void DownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal);
	void UploadProgress(qlonglong bytesSent, qlonglong bytesTotal);
	void FinishedDownloadOrUpload();
	void DownloadReadyRead();
	void timer_timedout();

private:
	CVornicNetworkClientManager();
	void StartDownload(const CVornicString& url, int port, const CVornicString& filePath, const CVornicString& userName,
		const CVornicString& password);
	void StartUpload(const CVornicString& url, int port, const CVornicString& filePath, const CVornicString& userName,
		const CVornicString& password);
	// Writes what the download's reply holds to its file; false when the file cannot be opened.
	bool WriteDownloadData(QNetworkReply* reply);
	void ReportError(int type, const QString& text, const CVornicString& fileName);
	void RestartTimer();

	static CVornicNetworkClientManager* m_Instance;
	QNetworkAccessManager* m_manager = nullptr;
	QMap<QNetworkReply*, CVornicString> m_downloads;
	QMap<QNetworkReply*, QPair<QFile*, CVornicString>> m_uploads;
	// Goes null when the reply is deleted.
	QPointer<QNetworkReply> m_watchedReply;
	QTimer m_timer;
};

} // namespace Vornic
