#pragma once

// The showroom's client of the web service's JSON interface. Each request ends in its own
// <Name>Finished signal or in NetworkError.

#include <QJsonObject>
#include <QNetworkReply>
#include <QObject>
#include <QString>

class QNetworkAccessManager;

class CVornicRestUtils
{
public:
	static void Initialize();
	static QJsonObject PerformReceivingResponse(QNetworkReply* reply);
	static void WriteLog(QString text, bool withTime);
	static bool IsAccessTokenProblem(const QJsonObject& answer);
	// The text with the values of secret keys replaced by asterisks (JSON bodies).
	static QString Mask(const QByteArray& json);
	static QString LogFilePath();

	static QString m_hostAddress;
	static QString m_hostPort;
	static QString m_writeLog;
};

class CVornicRestAPI : public QObject
{
	Q_OBJECT
public:
	static constexpr int kTransferTimeoutMs = 30000;
	static CVornicRestAPI* getInstance(QObject* parent = nullptr);

	QJsonObject ReceiveResponse(QNetworkReply* reply);
	void OnClearCachedConnection(bool connections);

	void SendCanDownloadRequest(QString key, QString url);

signals:
	void CanDownloadFinished(bool status, QString Message);
	void NetworkError(QString errMsg);
	void AccessTokenProblem(QString message);

public slots:
	void ReceiveCanDownloadResponse();
	void OnNetworkError(QNetworkReply::NetworkError networkError);

private:
	explicit CVornicRestAPI(QObject* parent);
	QNetworkReply* Post(const QString& path, const QJsonObject& body, const QString& accessToken);

	static CVornicRestAPI* m_instance;
	QNetworkAccessManager* m_manager = nullptr;
};
