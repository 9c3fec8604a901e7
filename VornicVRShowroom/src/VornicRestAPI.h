#pragma once

// The showroom's client of the web service's JSON interface. Each request ends in its own
// <Name>Finished signal or in NetworkError.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QNetworkRequest>
#include <QNetworkReply>
#include <QObject>
#include <QString>

class QNetworkAccessManager;

class CVornicRestUtils
{
public:
	// Reads the service address, its port and the log switch from the environment; logs the
	// address (without its credentials).
	static void Initialize();
	static QJsonObject PerformReceivingResponse(QNetworkReply* reply);
	static void WriteLog(QString text, bool withTime);
	static bool IsAccessTokenProblem(const QJsonObject& answer);
	// A JSON body as the log shows it: secret fields hidden, text values filtered; other bodies by
	// their size only.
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
	static CVornicRestAPI* getInstance(QObject* parent = nullptr);

	QJsonObject ReceiveResponse(QNetworkReply* reply);
	void OnClearCachedConnection(bool connections);

	// Account.
	void SendLoginRequestV3(QString email, QString password, QString applicationName, QString version, QString source);
	void SendLogoutRequest(QString accessToken);
	// Waits for the answer at most timeoutMs (user input is not processed meanwhile); the key, or
	// a null text on refusal, failure or time-out.
	QString RequestViewerLoginKey(const QString& accessToken, int timeoutMs);
	void SendResetPasswordRequest(QString email);
	void SendChangePasswordRequest(QString accessToken, QString currentPassword, QString newPassword, QString confirmPassword);
	void SendRegisterRequestV0(QString name, QString email, QString password, QString confirmPassword, QString about);
	void SendRegisterRequestV1(QString name, QString email, QString password, QString confirmPassword, QString about,
		QString applicationName, QString version, QString source);
	void SendRegisterRequestV2(QString name, QString email, QString password, QString confirmPassword, QString source,
		QString applicationName, QString version, bool autoConfirm);
	void SendUserDisplayRequest(QString accessToken);

	// Contacts and groups.
	void SendGetUserContactGroupsRequest(QString accessToken);
	void SendGetUserContactGroupRequest(QString accessToken, QString groupGuid);
	void SendGetUserContactsRequest(QString accessToken);
	void SendCreateContactsRequest(QString accessToken, QJsonArray emails, QString groupGuid);
	void SendCreateContactsGroupRequest(QString accessToken, QJsonArray contacts, QString name);
	void SendUpdateContactsGroupRequest(QString accessToken, QString groupGuid, QString name, QJsonArray contacts);
	void SendRemoveContactAndGroupRequest(QString accessToken, QString type, QString guid);

	// Content access.
	void SendGetLibraryItemsDownloadLinksRequest(QString accessToken, QJsonArray guids, bool materialLibrary, QString version);
	void SendCanShareRequest(QString accessToken, int fileSize, QString fileName, QString fileType, bool upload, QString systemType);
	void SendCanDownloadRequest(QString key, QString url);

signals:
	void LoginFinished(bool status, QString message, QString accessToken, QString sessionID, QString userCode, QString displayName);
	void PasswordResettingFinished(bool status, QString message, bool problemInAccessToken);
	void PasswordChangingFinished(bool status, QString message, bool problemInAccessToken);
	void LogoutFinished(bool status, QString message);
	void RegisterFinished(bool status, QString message);
	void userDisplayFinished(bool status, QString message, QJsonObject data);
	void GetLibraryItemsDownloadLinksFinished(bool status, QString message, QJsonArray data, int totalSize = 0,
		QString bucket = QString(), QString region = QString());
	void GetUserContactGroupsFinished(bool status, QString message, QJsonArray data);
	void GetUserContactGroupFinished(bool status, QString message, QString groupGuid, QJsonArray groupContacts);
	void GetUserContactsFinished(bool status, QString message, QJsonArray data);
	void CreateContactsFinished(bool status, QString message);
	void CreateContactsGroupFinished(bool status, QString message, QString groupGuid);
	void UpdateContactsGroupFinished(bool status, QString message);
	void RemoveContactAndGroupFinished(bool status, QString message);
	void CanShareFinished(bool status, QString message, bool problemInAccessToken, QString awsBucketName, QString awsUploadingPath,
		QString awsAccessKey, QString awsSecretAccessKey, QString awsRegion);
	void CanDownloadFinished(bool status, QString Message);
	void NetworkError(QString errMsg);
	void AccessTokenProblem(QString message);

public slots:
	void ReceiveLoginResponse();
	void ReceiveChangePasswordResponse();
	void ReceiveResetPasswordResponse();
	void ReceiveLogoutResponse();
	void ReceiveRegisterResponse();
	void ReceiveUserDisplayResponse();
	void ReceiveLibraryItemsDownloadLinksResponse();
	void ReceiveGetUserContactGroupsResponse();
	void ReceiveGetUserContactGroupResponse();
	void ReceiveGetUserContactsResponse();
	void ReceiveCreateContactsResponse();
	void ReceiveCreateContactsGroupResponse();
	void ReceiveUpdateContactsGroupResponse();
	void ReceiveRemoveContactAndGroupResponse();
	void ReceiveCanShareResponse();
	void ReceiveCanDownloadResponse();
	void OnNetworkError(QNetworkReply::NetworkError networkError);

private:
	explicit CVornicRestAPI(QObject* parent);
	enum class EVerb
	{
		Get,
		Post,
		Put,
		Patch,
	};
	struct SRequest
	{
		EVerb verb = EVerb::Post;
		QString path;
		QJsonObject body;
		// Null: no "Authorization" header.
		QString accessToken;
		// The log record shows the body after the verb's marker.
		bool logBody = true;
		// Replaces the verb's own log marker when set.
		QString marker;
		QList<QPair<QByteArray, QByteArray>> extraHeaders;
	};
	// Builds, sends and logs one request; the answer goes to the slot, failures to OnNetworkError.
	QNetworkReply* Send(const SRequest& request, void (CVornicRestAPI::*answerSlot)());
	QNetworkRequest MakeRequest(const QString& path, const QString& accessToken) const;
	// The answer of the slot's sending reply, read by the common receive.
	QJsonObject TakeAnswer(bool withTokenTest);

	static CVornicRestAPI* m_instance;
	QNetworkAccessManager* m_manager = nullptr;
};
