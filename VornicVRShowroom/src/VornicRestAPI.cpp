#include "VornicRestAPI.h"

#include <QDateTime>
#include <QDebug>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QTextStream>
#include <QUrl>

#include <fcntl.h>
#include <unistd.h>

#include "VornicConvert.h"
#include "VornicFile.h"

namespace
{

const char* const kDefaultHost = "https://share.vornic.example/api";

const QStringList& MaskedKeys()
{
	static const QStringList keys {"password", "current_password", "new_password", "confirm_password", "secret_key",
		"access_token", "key", "aws_secret_access_key", "session_id", "aws_access_key_id"};
	return keys;
}

QJsonValue MaskValue(const QJsonValue& value, int depth)
{
	if (depth > 32)
		return QJsonValue(QStringLiteral("****"));
	if (value.isObject())
	{
		QJsonObject object = value.toObject();
		for (auto it = object.begin(); it != object.end(); ++it)
		{
			if (MaskedKeys().contains(it.key()))
				it.value() = QStringLiteral("****");
			else
				it.value() = MaskValue(it.value(), depth + 1);
		}
		return object;
	}
	if (value.isArray())
	{
		QJsonArray array = value.toArray();
		for (qsizetype i = 0; i < array.size(); ++i)
			array[i] = MaskValue(array[i], depth + 1);
		return array;
	}
	return value;
}

} // namespace

QString CVornicRestUtils::m_hostAddress;
QString CVornicRestUtils::m_hostPort;
QString CVornicRestUtils::m_writeLog = QStringLiteral("false");

void CVornicRestUtils::Initialize()
{
	m_hostAddress = QString::fromUtf8(qgetenv("VORNIC_REST_API_HOST"));
	if (m_hostAddress.isEmpty())
		m_hostAddress = QString::fromUtf8(kDefaultHost);
	m_hostPort = QString::fromUtf8(qgetenv("VORNIC_REST_API_PORT"));
	m_writeLog = QString::fromUtf8(qgetenv("VORNIC_REST_API_WRITE_LOG"));
}

QString CVornicRestUtils::Mask(const QByteArray& json)
{
	const QJsonDocument document = QJsonDocument::fromJson(json);
	if (document.isNull())
		return json.isEmpty() ? QString() : QStringLiteral("<%1 bytes>").arg(json.size());
	if (document.isArray())
		return QString::fromUtf8(QJsonDocument(MaskValue(document.array(), 0).toArray()).toJson(QJsonDocument::Compact));
	return QString::fromUtf8(QJsonDocument(MaskValue(document.object(), 0).toObject()).toJson(QJsonDocument::Compact));
}

QString CVornicRestUtils::LogFilePath()
{
	return Vornic::CVornicConvert::CVornicStringToQString(Vornic::CVornicFile::TheTempFolderName()) + "Vornic_RestAPI_Log.txt";
}

void CVornicRestUtils::WriteLog(QString text, bool withTime)
{
	if (m_writeLog.toLower() != "true")
		return;
	// The log is the user's own: created 0600, never through a link.
	const QByteArray path = QFile::encodeName(LogFilePath());
	const int fd = ::open(path.constData(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
	if (fd < 0)
		return;
	QFile file;
	if (!file.open(fd, QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text, QFileDevice::AutoCloseHandle))
	{
		::close(fd);
		return;
	}
	QTextStream stream(&file);
	const QString prefix = withTime ? QDateTime::currentDateTime().toString(Qt::TextDate) + " : " : QString();
	stream << "- " << prefix << text << "\n";
	stream.flush();
	file.close();
}

QJsonObject CVornicRestUtils::PerformReceivingResponse(QNetworkReply* reply)
{
	if (!reply)
		return QJsonObject();
	const QByteArray body = reply->readAll();
	const QString masked = Mask(body);
	qDebug().noquote() << masked;
	WriteLog(masked, true);
	QObject::disconnect(reply, nullptr, nullptr, nullptr);
	reply->deleteLater();
	const QJsonDocument document = QJsonDocument::fromJson(body);
	if (document.isNull() || document.isEmpty())
		qDebug() << "Response is empty there might be an error";
	return document.object();
}

bool CVornicRestUtils::IsAccessTokenProblem(const QJsonObject& answer)
{
	for (const char* key : {"invalid_token", "token_expired", "token_unauthorized"})
		if (answer.value(QLatin1String(key)) == QJsonValue(true))
			return true;
	return answer.value("status") != QJsonValue(true) && answer.value("message").toString().contains("login", Qt::CaseInsensitive);
}

CVornicRestAPI* CVornicRestAPI::m_instance = nullptr;

CVornicRestAPI* CVornicRestAPI::getInstance(QObject* parent)
{
	if (!m_instance)
		m_instance = new CVornicRestAPI(parent);
	return m_instance;
}

CVornicRestAPI::CVornicRestAPI(QObject* parent) : QObject(parent)
{
	m_manager = new QNetworkAccessManager(this);
	CVornicRestUtils::Initialize();
	CVornicRestUtils::WriteLog("Host: " + CVornicRestUtils::m_hostAddress + " , Port: " + CVornicRestUtils::m_hostPort + "\n", true);
}

QJsonObject CVornicRestAPI::ReceiveResponse(QNetworkReply* reply)
{
	const QJsonObject answer = CVornicRestUtils::PerformReceivingResponse(reply);
	if (CVornicRestUtils::IsAccessTokenProblem(answer))
		emit AccessTokenProblem(answer.value("message").toString());
	return answer;
}

void CVornicRestAPI::OnClearCachedConnection(bool connections)
{
	if (connections)
		m_manager->clearConnectionCache();
	else
		m_manager->clearAccessCache();
}

QNetworkReply* CVornicRestAPI::Post(const QString& path, const QJsonObject& body, const QString& accessToken)
{
	const QUrl url(CVornicRestUtils::m_hostAddress + path, QUrl::TolerantMode);
	QNetworkRequest request(url);
	request.setTransferTimeout(kTransferTimeoutMs);
	if (!accessToken.isNull())
		request.setRawHeader("Authorization", "Bearer " + accessToken.toUtf8());
	request.setRawHeader("Content-Type", "application/json");
	const QByteArray bytes = QJsonDocument(body).toJson(QJsonDocument::Compact);
	QNetworkReply* reply = m_manager->post(request, bytes);
	CVornicRestUtils::WriteLog(url.toString() + " --> POST: " + CVornicRestUtils::Mask(bytes), true);
	connect(reply, &QNetworkReply::errorOccurred, this, &CVornicRestAPI::OnNetworkError);
	return reply;
}

void CVornicRestAPI::SendCanDownloadRequest(QString key, QString url)
{
	QJsonObject body;
	body.insert("secret_key", key);
	body.insert("url", url);
	QNetworkReply* reply = Post("/content/can/download", body, QString());
	connect(reply, &QNetworkReply::finished, this, &CVornicRestAPI::ReceiveCanDownloadResponse);
}

void CVornicRestAPI::ReceiveCanDownloadResponse()
{
	const QJsonObject answer = CVornicRestUtils::PerformReceivingResponse(qobject_cast<QNetworkReply*>(sender()));
	emit CanDownloadFinished(answer.value("status") == QJsonValue(true), answer.value("message").toString());
}

void CVornicRestAPI::OnNetworkError(QNetworkReply::NetworkError networkError)
{
	auto* reply = qobject_cast<QNetworkReply*>(sender());
	const QString text = reply ? reply->errorString() : QStringLiteral("Network error");
	const QString address = reply ? reply->url().toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery) : QString();
	qDebug() << address << text << QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(networkError);
	CVornicRestUtils::WriteLog("Network Error URL: " + address + "\n", true);
	CVornicRestUtils::WriteLog("Network Error: " + text + "\n", true);
	CVornicRestUtils::WriteLog("Network Error Code: " + QString::number(static_cast<int>(networkError)) + "\n", true);
	if (reply)
	{
		disconnect(reply, nullptr, nullptr, nullptr);
		reply->deleteLater();
	}
	emit NetworkError(text);
}
