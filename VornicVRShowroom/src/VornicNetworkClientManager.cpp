#include "VornicNetworkClientManager.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

#include <string>

#include "VornicConvert.h"
#include "VornicMessage.h"
#include "VornicMessageManager.h"
#include "VornicNetworkError.h"
#include "VornicNetworkErrorText.h"
#include "VornicSavedFile.h"
#include "VornicShowroomLimits.h"

namespace Vornic
{

namespace
{

const wchar_t* const kClientMessage = L"eMessageType_NETWORK_CLIENT_MESSAGE";

// The bus's origin text of a report: this unit and the line that distributes it.
CVornicString Origin(int line)
{
	return CVornicString((std::string("file: ") + __FILE__ + ", line #" + std::to_string(line)).c_str());
}

// A download fills a part file beside its target, which takes the target's place only once the
// transfer has ended well: a failed download keeps the previous file.
QString PartOf(const CVornicString& target)
{
	return VornicSavedFile::PartFileOf(Q(target));
}

#define VORNIC_DISTRIBUTE(message) CVornicMessageManager::Instance()->DistributeMessage(message, Origin(__LINE__))

int MapError(QNetworkReply::NetworkError code)
{
	switch (code)
	{
	case QNetworkReply::TimeoutError:
		return CVornicNetworkError::eNetworkErrorType_TIMEOUT;
	case QNetworkReply::ConnectionRefusedError:
		return CVornicNetworkError::eNetworkErrorType_CONNECTION_REFUSED;
	case QNetworkReply::RemoteHostClosedError:
		return CVornicNetworkError::eNetworkErrorType_REMOTE_HOST_CLOSED;
	case QNetworkReply::HostNotFoundError:
		return CVornicNetworkError::eNetworkErrorType_HOST_NOT_FOUND;
	case QNetworkReply::UnknownNetworkError:
		return CVornicNetworkError::eNetworkErrorType_UNKNOWN_NETWORK;
	case QNetworkReply::ContentNotFoundError:
		return CVornicNetworkError::eNetworkErrorType_CONTENT_NOT_FOUND;
	case QNetworkReply::AuthenticationRequiredError:
		return CVornicNetworkError::eNetworkErrorType_AUTHENTICATION_REQUIRED;
	case QNetworkReply::ContentOperationNotPermittedError:
		return CVornicNetworkError::eNetworkErrorType_OPERATION_NOT_PERMITTED;
	case QNetworkReply::ContentAccessDenied:
		return CVornicNetworkError::eNetworkErrorType_ACCESS_DENIED;
	case QNetworkReply::ProtocolUnknownError:
		return CVornicNetworkError::eNetworkErrorType_UNSUPPORTED_PROTOCOL;
	default:
		return CVornicNetworkError::eNetworkErrorType_OTHER;
	}
}

// The text of a report: a protocol the network layer lacks (ftp among them) is named as such.
QString ErrorText(QNetworkReply* reply, QNetworkReply::NetworkError code)
{
	if (code == QNetworkReply::ProtocolUnknownError)
		return QString("Unsupported protocol: %1").arg(reply->url().scheme());
	return ReplyErrorText(reply);
}

// Characters outside Latin-1 become "?".
QString ToLatin1Text(const QString& text)
{
	QString reduced = text;
	for (QChar& c : reduced)
		if (c.unicode() > 0xFF)
			c = QLatin1Char('?');
	return reduced;
}

// The URL of a transfer: credentials only when both are given, the port when one is given.
QUrl TransferUrl(const CVornicString& url, int port, const CVornicString& userName, const CVornicString& password)
{
	QUrl address(Q(url), QUrl::TolerantMode);
	const QString user = Q(userName);
	const QString secret = Q(password);
	if (!user.isEmpty() && !secret.isEmpty())
	{
		address.setUserName(user, QUrl::DecodedMode);
		address.setPassword(secret, QUrl::DecodedMode);
	}
	if (port != -1)
		address.setPort(port);
	return address;
}

} // namespace

CVornicNetworkClientManager* CVornicNetworkClientManager::m_Instance = nullptr;
int CVornicNetworkClientManager::eMessageType_NETWORK_CLIENT_MESSAGE_ID = 0;

CVornicNetworkClientManager* CVornicNetworkClientManager::getInstance()
{
	if (!m_Instance)
		m_Instance = new CVornicNetworkClientManager();
	return m_Instance;
}

void CVornicNetworkClientManager::SetInstance(CVornicNetworkClientManager* manager)
{
	if (manager == m_Instance)
		return;
	delete m_Instance;
	m_Instance = manager;
}

CVornicNetworkClientManager::CVornicNetworkClientManager() : QObject(nullptr)
{
	m_manager = new QNetworkAccessManager();
	eMessageType_NETWORK_CLIENT_MESSAGE_ID = CVornicMessageManager::Instance()->RegisterTo(this, CVornicString(kClientMessage));
	connect(&m_timer, &QTimer::timeout, this, &CVornicNetworkClientManager::timer_timedout);
	m_timer.setInterval(ShowroomLimits::DownloadStallSeconds.GetMilliseconds());
}

CVornicNetworkClientManager::~CVornicNetworkClientManager()
{
	CVornicMessageManager::Instance()->UnregisterFrom(this, eMessageType_NETWORK_CLIENT_MESSAGE_ID);
	for (QNetworkReply* reply : m_downloads.keys() + m_uploads.keys())
		disconnect(reply, nullptr, this, nullptr);
	for (const auto& upload : std::as_const(m_uploads))
		upload.first->deleteLater();
	m_manager->deleteLater();
	if (m_Instance == this)
		m_Instance = nullptr;
}

bool CVornicNetworkClientManager::OnMessage(CVornicMessage& message)
{
	if (message.MessageID() != eMessageType_NETWORK_CLIENT_MESSAGE_ID)
		return false;
	CVornicString event;
	if (!message.GetNamedValue(CVornicString(L"Event"), event))
		return true;
	const QString kind = Q(event);
	if (kind == "download" || kind == "upload")
	{
		CVornicString url, filePath, userName, password;
		int port = -1;
		const wchar_t* pathName = kind == "download" ? L"DownloadFilePath" : L"UploadFilePath";
		if (!message.GetNamedValue(CVornicString(L"Url"), url) || !message.GetNamedValue(CVornicString(L"Port"), port) ||
			!message.GetNamedValue(CVornicString(pathName), filePath) || !message.GetNamedValue(CVornicString(L"UserName"), userName) ||
			!message.GetNamedValue(CVornicString(L"Password"), password))
			return true;
		if (kind == "download")
		{
			if (port == -1)
				DownloadFile(url, filePath, userName, password);
			else
				DownloadFile(url, port, filePath, userName, password);
		}
		else if (port == -1)
			UploadFileToFtpServer(url, filePath, userName, password);
		else
			UploadFileToFtpServer(url, port, filePath, userName, password);
	}
	else if (kind == "stop")
	{
		CVornicString fileName;
		if (message.GetNamedValue(CVornicString(L"FileName"), fileName))
			StopOperation(fileName);
	}
	return true;
}

void CVornicNetworkClientManager::DownloadFile(CVornicString url, CVornicString filePath, CVornicString userName, CVornicString password)
{
	StartDownload(url, -1, filePath, userName, password);
}

void CVornicNetworkClientManager::DownloadFile(CVornicString url, int port, CVornicString filePath, CVornicString userName,
	CVornicString password)
{
	StartDownload(url, port, filePath, userName, password);
}

void CVornicNetworkClientManager::UploadFileToFtpServer(CVornicString url, CVornicString filePath, CVornicString userName,
	CVornicString password)
{
	StartUpload(url, -1, filePath, userName, password);
}

void CVornicNetworkClientManager::UploadFileToFtpServer(CVornicString url, int port, CVornicString filePath, CVornicString userName,
	CVornicString password)
{
	StartUpload(url, port, filePath, userName, password);
}

void CVornicNetworkClientManager::RestartTimer()
{
	m_timer.stop();
	m_timer.start();
}

void CVornicNetworkClientManager::StartDownload(const CVornicString& url, int port, const CVornicString& filePath,
	const CVornicString& userName, const CVornicString& password)
{
	const QUrl address = TransferUrl(url, port, userName, password);
	// The download starts from an empty file.
	QFile target(PartOf(filePath));
	if (!target.open(QIODevice::WriteOnly | QIODevice::Truncate))
	{
		ReportError(CVornicNetworkError::eNetworkErrorType_OTHER, target.errorString(), filePath);
		return;
	}
	target.close();
	QNetworkReply* reply = m_manager->get(QNetworkRequest(address));
	ShowroomLimits::CapReply(reply, ShowroomLimits::DownloadMaxBytes.GetBytes());
	connect(reply, &QNetworkReply::readyRead, this, &CVornicNetworkClientManager::DownloadReadyRead);
	connect(reply, &QNetworkReply::errorOccurred, this, &CVornicNetworkClientManager::Error);
	connect(reply, &QNetworkReply::finished, this, &CVornicNetworkClientManager::FinishedDownloadOrUpload);
	connect(reply, &QNetworkReply::downloadProgress, this, &CVornicNetworkClientManager::DownloadProgress);
	RestartTimer();
	m_watchedReply = reply;
	m_downloads.insert(reply, filePath);
}

void CVornicNetworkClientManager::StartUpload(const CVornicString& url, int port, const CVornicString& filePath,
	const CVornicString& userName, const CVornicString& password)
{
	auto* file = new QFile(Q(filePath));
	// An unreadable source fails the upload instead of sending nothing.
	if (!file->open(QIODevice::ReadOnly))
	{
		ReportError(CVornicNetworkError::eNetworkErrorType_OTHER, file->errorString(), filePath);
		delete file;
		return;
	}
	QNetworkReply* reply = m_manager->put(QNetworkRequest(TransferUrl(url, port, userName, password)), file);
	connect(reply, &QNetworkReply::uploadProgress, this, &CVornicNetworkClientManager::UploadProgress);
	connect(reply, &QNetworkReply::errorOccurred, this, &CVornicNetworkClientManager::Error);
	connect(reply, &QNetworkReply::finished, this, &CVornicNetworkClientManager::FinishedDownloadOrUpload);
	m_uploads.insert(reply, qMakePair(file, filePath));
	m_watchedReply = reply;
	RestartTimer();
}

void CVornicNetworkClientManager::StopOperation(CVornicString fileName)
{
	for (auto it = m_downloads.begin(); it != m_downloads.end(); ++it)
	{
		if (it.value() == fileName)
		{
			QNetworkReply* reply = it.key();
			// Closing ends the transfer through the error and completion steps.
			if (reply->isOpen())
			{
				reply->close();
				reply->deleteLater();
			}
			return;
		}
	}
	m_timer.stop();
}

bool CVornicNetworkClientManager::WriteDownloadData(QNetworkReply* reply)
{
	const auto found = m_downloads.constFind(reply);
	if (found == m_downloads.constEnd() || reply->bytesAvailable() <= 0)
		return true;
	QFile target(PartOf(found.value()));
	if (!target.open(QIODevice::WriteOnly | QIODevice::Append))
		return false;
	const QByteArray bytes = reply->readAll();
	const bool written = target.write(bytes) == bytes.size();
	target.close();
	return written;
}

void CVornicNetworkClientManager::DownloadReadyRead()
{
	auto* reply = qobject_cast<QNetworkReply*>(sender());
	if (reply && !WriteDownloadData(reply))
	{
		// The file cannot take the bytes: the download fails once and its transfer ends.
		const CVornicString fileName = m_downloads.take(reply);
		QFile::remove(PartOf(fileName));
		disconnect(reply, nullptr, this, nullptr);
		ReportError(CVornicNetworkError::eNetworkErrorType_OTHER, tr("Could not write to file!"), fileName);
		reply->abort();
		reply->deleteLater();
		return;
	}
	RestartTimer();
}

void CVornicNetworkClientManager::DownloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
	auto* reply = qobject_cast<QNetworkReply*>(sender());
	const auto found = m_downloads.constFind(reply);
	if (reply && found != m_downloads.constEnd())
	{
		CVornicMessage message(CVornicString(L"eMessageType_DOWNLOAD_FILE_PROGRESS"));
		message.SetNamedValue(CVornicString(L"DownloadFile"), found.value());
		long long received = bytesReceived;
		long long total = bytesTotal;
		message.PerformSetNamedValue(CVornicString(L"BytesReceived"), received);
		message.PerformSetNamedValue(CVornicString(L"TotalBytes"), total);
		message.SetNamedValue(CVornicString(L"Status"), CVornicString(L"Downloading"));
		VORNIC_DISTRIBUTE(message);
	}
	RestartTimer();
}

void CVornicNetworkClientManager::UploadProgress(qlonglong bytesSent, qlonglong bytesTotal)
{
	auto* reply = qobject_cast<QNetworkReply*>(sender());
	const auto found = m_uploads.constFind(reply);
	if (reply && found != m_uploads.constEnd())
	{
		CVornicMessage message(CVornicString(L"eMessageType_UPLOAD_FILE_PROGRESS"));
		message.SetNamedValue(CVornicString(L"UploadFile"), found.value().second);
		long long sent = bytesSent;
		long long total = bytesTotal;
		message.PerformSetNamedValue(CVornicString(L"BytesSent"), sent);
		message.PerformSetNamedValue(CVornicString(L"TotalBytes"), total);
		message.SetNamedValue(CVornicString(L"Status"), CVornicString(L"Uploading"));
		VORNIC_DISTRIBUTE(message);
	}
	RestartTimer();
}

void CVornicNetworkClientManager::FinishedDownloadOrUpload()
{
	auto* reply = qobject_cast<QNetworkReply*>(sender());
	if (!reply)
		return;
	if (m_downloads.contains(reply))
	{
		bool written = WriteDownloadData(reply);
		const CVornicString fileName = m_downloads.take(reply);
		written = written && VornicSavedFile::MoveIntoPlace(PartOf(fileName), Q(fileName));
		QFile::remove(PartOf(fileName));
		if (written)
		{
			CVornicMessage message(CVornicString(L"eMessageType_DOWNLOAD_FILE_PROGRESS"));
			message.SetNamedValue(CVornicString(L"DownloadFile"), fileName);
			message.SetNamedValue(CVornicString(L"Status"), CVornicString(L"Finished"));
			VORNIC_DISTRIBUTE(message);
		}
		else
			ReportError(CVornicNetworkError::eNetworkErrorType_OTHER, tr("Could not write to file!"), fileName);
	}
	else if (m_uploads.contains(reply))
	{
		const QPair<QFile*, CVornicString> upload = m_uploads.take(reply);
		upload.first->close();
		upload.first->deleteLater();
		CVornicMessage message(CVornicString(L"eMessageType_UPLOAD_FILE_PROGRESS"));
		message.SetNamedValue(CVornicString(L"UploadFile"), upload.second);
		message.SetNamedValue(CVornicString(L"Status"), CVornicString(L"Finished"));
		VORNIC_DISTRIBUTE(message);
	}
	disconnect(reply, nullptr, this, nullptr);
	reply->deleteLater();
	m_timer.stop();
}

void CVornicNetworkClientManager::ReportError(int type, const QString& text, const CVornicString& fileName)
{
	CVornicMessage message(CVornicString(L"eMessageType_NETWORK_ERROR_MESSAGE"));
	CVornicNetworkError error(static_cast<CVornicNetworkError::NetworkErrorType>(type), V(ToLatin1Text(text)));
	message.PerformSetNamedValue(CVornicString(L"error"), error);
	if (!fileName.IsEmpty())
		message.SetNamedValue(CVornicString(L"filename"), fileName);
	VORNIC_DISTRIBUTE(message);
}

void CVornicNetworkClientManager::Error(QNetworkReply::NetworkError code)
{
	auto* reply = qobject_cast<QNetworkReply*>(sender());
	if (reply)
	{
		CVornicString fileName;
		if (m_downloads.contains(reply))
		{
			fileName = m_downloads.take(reply);
			QFile::remove(PartOf(fileName));
		}
		else if (m_uploads.contains(reply))
			fileName = m_uploads.value(reply).second;
		ReportError(MapError(code), ErrorText(reply, code), fileName);
	}
	m_timer.stop();
}

void CVornicNetworkClientManager::timer_timedout()
{
	m_timer.stop();
	if (m_watchedReply && m_watchedReply->isRunning())
		m_watchedReply->abort();
}

} // namespace Vornic
