#include "VornicNetworkDownloadService.h"
#include "VornicNetworkErrorText.h"

#include <QDir>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "VornicConvert.h"
#include "VornicDownloadJob.h"
#include "VornicNetworkClientManager.h"
#include "VornicSavedFile.h"
#include "VornicShowroomLimits.h"

namespace Vornic
{

CVornicNetworkDownloadService* CVornicNetworkDownloadService::m_instance = nullptr;

CVornicNetworkDownloadService* CVornicNetworkDownloadService::getInstance()
{
	if (!m_instance)
		m_instance = new CVornicNetworkDownloadService();
	return m_instance;
}

CVornicNetworkDownloadService::CVornicNetworkDownloadService() : QObject(nullptr)
{
}

CVornicDownloadJob* CVornicNetworkDownloadService::download(CVornicString filePath, CVornicString url, QObject* receiver, const char* slot)
{
	const QString path = CVornicConvert::CVornicStringToQString(filePath);
	const QString address = CVornicConvert::CVornicStringToQString(url);
	const QUrl target(address, QUrl::TolerantMode);
	const QString scheme = target.scheme().toLower();

	CVornicDownloadJob* job = nullptr;
	if (scheme == "http" || scheme == "https")
	{
		QNetworkRequest request(target);
		QNetworkReply* reply = CVornicNetworkClientManager::getInstance()->getNetworkAccessManager()->get(request);
		ShowroomLimits::CapReply(reply, ShowroomLimits::DownloadMaxBytes.GetBytes());
		job = new CVornicDownloadJob(path, address, reply);
	}
	else
	{
		job = new CVornicDownloadJob(path, address, nullptr);
		const QString message = scheme.isEmpty() ? QStringLiteral("Invalid download address.")
												 : QStringLiteral("Protocol \"%1\" is unknown").arg(scheme);
		QPointer<CVornicDownloadJob> guard(job);
		QTimer::singleShot(0, job, [guard, message]() {
			if (guard)
				guard->failNow(message);
		});
	}
	if (receiver && slot)
		connect(job, SIGNAL(operationEnded(bool, QString)), receiver, slot);
	return job;
}

bool CVornicNetworkDownloadService::download(CVornicDownloadEntries entries)
{
	if (m_batchRunning)
		return false;
	m_batchRunning = true;
	m_cancelled = false;
	for (auto& entry : entries)
		m_queue.insert(std::move(entry));
	RunQueue();
	return true;
}

void CVornicNetworkDownloadService::RunQueue()
{
	if (!m_running.isEmpty() || m_pendingFailures > 0)
		return;
	if (m_queue.empty() || m_cancelled)
	{
		m_batchRunning = false;
		return;
	}
	const auto first = m_queue.begin();
	const QString path = CVornicConvert::CVornicStringToQString(first->first);
	const QString url = CVornicConvert::CVornicStringToQString(first->second.first);
	const QString tag = CVornicConvert::CVornicStringToQString(first->second.second);
	m_queue.erase(first);
	StartEntry(path, url, tag);
}

void CVornicNetworkDownloadService::StartEntry(const QString& filePath, const QString& url, const QString& tag)
{
	const QUrl target(url, QUrl::TolerantMode);
	const QString scheme = target.scheme().toLower();
	QString error;
	auto* part = new QFile(VornicSavedFile::PartFileOf(filePath));
	if (scheme != "http" && scheme != "https")
		error = scheme.isEmpty() ? QStringLiteral("Invalid download address.") : QStringLiteral("Protocol \"%1\" is unknown").arg(scheme);
	else if (filePath.isEmpty() || !part->open(QIODevice::WriteOnly | QIODevice::Truncate))
		error = tr("Could not write to file!");
	if (!error.isEmpty())
	{
		delete part;
		// Reported from the event loop, so that a batch of bad entries never recurses.
		++m_pendingFailures;
		QMetaObject::invokeMethod(
			this,
			[this, filePath, url, tag, error]() {
				--m_pendingFailures;
				emit downloadFailed(filePath, url, tag, error);
				RunQueue();
			},
			Qt::QueuedConnection);
		return;
	}

	QNetworkReply* reply = CVornicNetworkClientManager::getInstance()->getNetworkAccessManager()->get(QNetworkRequest(target));
	ShowroomLimits::CapReply(reply, ShowroomLimits::DownloadMaxBytes.GetBytes());
	SRunningEntry entry;
	entry.filePath = filePath;
	entry.url = url;
	entry.tag = tag;
	entry.part = part;
	entry.timer = new QTimer(reply);
	entry.timer->setInterval(ShowroomLimits::DownloadStallSeconds.GetMilliseconds());
	connect(entry.timer, &QTimer::timeout, this, &CVornicNetworkDownloadService::on_timerTimedOut);
	entry.timer->start();
	m_running.insert(reply, entry);
	connect(reply, &QNetworkReply::downloadProgress, this, &CVornicNetworkDownloadService::on_downloadProgress);
	connect(reply, &QNetworkReply::readyRead, this, &CVornicNetworkDownloadService::on_ReplyDataRecieved);
	connect(reply, &QNetworkReply::finished, this, &CVornicNetworkDownloadService::on_ReplyFinished);
	connect(reply, &QNetworkReply::errorOccurred, this, &CVornicNetworkDownloadService::on_Error);
}

bool CVornicNetworkDownloadService::WriteAvailable(QNetworkReply* reply, SRunningEntry& entry)
{
	const QByteArray bytes = reply->readAll();
	return bytes.isEmpty() || entry.part->write(bytes) == bytes.size();
}

void CVornicNetworkDownloadService::EndEntry(QNetworkReply* reply, bool success, const QString& error, bool abort)
{
	const auto found = m_running.find(reply);
	if (found == m_running.end())
		return;
	SRunningEntry entry = found.value();
	m_running.erase(found);
	disconnect(reply, nullptr, this, nullptr);
	entry.timer->stop();
	entry.part->close();
	if (success)
	{
		success = VornicSavedFile::MoveIntoPlace(entry.part->fileName(), entry.filePath);
	}
	if (!success)
		entry.part->remove();
	delete entry.part;
	if (abort)
		reply->abort();
	reply->deleteLater();
	if (success)
		emit downloadComplete(entry.filePath, entry.url);
	else
		emit downloadFailed(entry.filePath, entry.url, entry.tag, error.isEmpty() ? tr("Could not write to file!") : error);
	RunQueue();
}

void CVornicNetworkDownloadService::on_ReplyDataRecieved()
{
	auto* reply = qobject_cast<QNetworkReply*>(sender());
	const auto found = m_running.find(reply);
	if (found == m_running.end())
		return;
	if (reply->error() != QNetworkReply::NoError)
		EndEntry(reply, false, ReplyErrorText(reply), true);
	else if (!WriteAvailable(reply, found.value()))
		EndEntry(reply, false, tr("Could not write to file!"), true);
}

void CVornicNetworkDownloadService::on_Error(QNetworkReply::NetworkError)
{
	auto* reply = qobject_cast<QNetworkReply*>(sender());
	if (reply)
		EndEntry(reply, false, ReplyErrorText(reply), false);
}

void CVornicNetworkDownloadService::on_ReplyFinished()
{
	auto* reply = qobject_cast<QNetworkReply*>(sender());
	const auto found = m_running.find(reply);
	if (found == m_running.end())
		return;
	if (reply->error() != QNetworkReply::NoError)
		EndEntry(reply, false, ReplyErrorText(reply), false);
	else if (!WriteAvailable(reply, found.value()))
		EndEntry(reply, false, tr("Could not write to file!"), false);
	else if (EndedEarly(reply, found.value()))
		EndEntry(reply, false, tr("The download ended before the whole file arrived"), false);
	else
		EndEntry(reply, true, QString(), false);
}

bool CVornicNetworkDownloadService::EndedEarly(QNetworkReply* reply, const SRunningEntry& entry)
{
	// A server that closes the connection early can leave a reply that finishes without an error:
	// fewer bytes than the announced length are a cut-off file, never a download.
	bool bKnown = false;
	const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&bKnown);
	const bool bDecoded = !reply->rawHeader("Content-Encoding").isEmpty();
	return bKnown && !bDecoded && entry.part->pos() < announced;
}

void CVornicNetworkDownloadService::on_downloadProgress(qlonglong bytesReceived, qlonglong bytesTotal)
{
	auto* reply = qobject_cast<QNetworkReply*>(sender());
	const auto found = m_running.find(reply);
	if (found == m_running.end())
		return;
	// The timer restarts before the report: a listener may cancel the batch, which ends this entry.
	found->timer->stop();
	found->timer->start();
	emit progress(found->tag, bytesReceived, bytesTotal);
}

void CVornicNetworkDownloadService::on_timerTimedOut()
{
	auto* timer = qobject_cast<QTimer*>(sender());
	for (auto it = m_running.begin(); it != m_running.end(); ++it)
	{
		if (it->timer == timer)
		{
			EndEntry(it.key(), false, QStringLiteral("Network Timed Out"), true);
			return;
		}
	}
}

void CVornicNetworkDownloadService::cancel_downloads()
{
	m_cancelled = true;
	const QList<QNetworkReply*> running = m_running.keys();
	for (QNetworkReply* reply : running)
		EndEntry(reply, false, tr("Operation canceled"), true);
	while (!m_queue.empty())
	{
		const auto first = m_queue.begin();
		const QString path = CVornicConvert::CVornicStringToQString(first->first);
		const QString url = CVornicConvert::CVornicStringToQString(first->second.first);
		const QString tag = CVornicConvert::CVornicStringToQString(first->second.second);
		m_queue.erase(first);
		emit downloadFailed(path, url, tag, tr("User Canceled"));
	}
	RunQueue();
}

} // namespace Vornic
