#include "VornicDownloadJob.h"
#include "VornicNetworkErrorText.h"
#include "VornicSavedFile.h"
#include "VornicShowroomLimits.h"

#include <QDir>
#include <QFileInfo>
#include <QTimer>

namespace Vornic
{

CVornicDownloadJob::CVornicDownloadJob(QString filePath, QString url, QNetworkReply* reply)
	: QObject(nullptr), m_filePath(filePath), m_url(url), m_reply(reply)
{
	m_part.setFileName(VornicSavedFile::PartFileOf(m_filePath));
	if (!m_reply)
		return;
	m_timer = new QTimer(m_reply);
	m_timer->setInterval(ShowroomLimits::DownloadStallSeconds.GetMilliseconds());
	connect(m_timer, &QTimer::timeout, this, &CVornicDownloadJob::on_timerTimedOut);
	m_timer->start();
	connect(m_reply, &QNetworkReply::downloadProgress, this, &CVornicDownloadJob::on_downloadProgress);
	connect(m_reply, &QNetworkReply::readyRead, this, &CVornicDownloadJob::on_ReplyDataRecieved);
	connect(m_reply, &QNetworkReply::finished, this, &CVornicDownloadJob::on_ReplyFinished);
	connect(m_reply, &QNetworkReply::errorOccurred, this, &CVornicDownloadJob::on_Error);
}

CVornicDownloadJob::~CVornicDownloadJob()
{
	ReleaseReply(true);
}

void CVornicDownloadJob::failNow(const QString& message)
{
	End(false, message);
	ReleaseReply(true);
}

void CVornicDownloadJob::End(bool success, const QString& message)
{
	if (m_ended)
		return;
	m_ended = true;
	if (m_part.isOpen())
		m_part.close();
	if (success)
	{
		// Create an empty target for an empty body, then move the finished file into place.
		if (!m_part.exists())
		{
			QDir().mkpath(QFileInfo(m_filePath).path());
			m_part.open(QIODevice::WriteOnly | QIODevice::Truncate);
			m_part.close();
		}
		if (!VornicSavedFile::MoveIntoPlace(m_part.fileName(), m_filePath))
		{
			m_part.remove();
			success = false;
		}
	}
	else
		m_part.remove();
	emit operationEnded(success, success ? QString() : (message.isEmpty() ? QStringLiteral("Download failed.") : message));
	disconnect(this, &CVornicDownloadJob::operationEnded, nullptr, nullptr);
}

void CVornicDownloadJob::ReleaseReply(bool abort)
{
	if (!m_reply)
		return;
	QNetworkReply* reply = m_reply;
	m_reply = nullptr;
	disconnect(reply, nullptr, this, nullptr);
	if (m_timer)
		m_timer->stop();
	m_timer = nullptr;
	if (abort)
		reply->abort();
	reply->deleteLater();
}

void CVornicDownloadJob::on_ReplyDataRecieved()
{
	if (m_ended || !m_reply)
		return;
	if (m_reply->error() != QNetworkReply::NoError)
	{
		End(false, ReplyErrorText(m_reply));
		return;
	}
	if (!m_part.isOpen())
	{
		QDir().mkpath(QFileInfo(m_filePath).path());
		// Truncated at the start: an old partial file never leaks into this download.
		if (!m_part.open(QIODevice::WriteOnly | QIODevice::Truncate))
		{
			// Bytes that no file takes would only cost the network: the transfer ends with the job.
			End(false, m_part.errorString());
			ReleaseReply(true);
			return;
		}
	}
	const QByteArray bytes = m_reply->readAll();
	if (!bytes.isEmpty() && m_part.write(bytes) != bytes.size())
	{
		End(false, m_part.errorString());
		ReleaseReply(true);
	}
}

void CVornicDownloadJob::on_downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
	if (m_ended)
		return;
	emit progress(bytesReceived, bytesTotal);
	if (m_timer)
	{
		m_timer->stop();
		m_timer->start();
	}
}

void CVornicDownloadJob::on_Error(QNetworkReply::NetworkError)
{
	if (m_reply)
		End(false, ReplyErrorText(m_reply));
}

void CVornicDownloadJob::on_ReplyFinished()
{
	if (!m_reply)
		return;
	if (m_reply->error() != QNetworkReply::NoError)
		End(false, ReplyErrorText(m_reply));
	else
	{
		on_ReplyDataRecieved();
		End(true, QString());
	}
	ReleaseReply(false);
}

void CVornicDownloadJob::on_timerTimedOut()
{
	End(false, QStringLiteral("Network Timed out."));
	ReleaseReply(true);
}

void CVornicDownloadJob::on_cancel()
{
	End(false, QStringLiteral("Download Cancelled."));
	ReleaseReply(true);
}

} // namespace Vornic
