#include "VornicNetworkDownloadService.h"

#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>
#include <QUrl>

#include "VornicConvert.h"
#include "VornicDownloadJob.h"
#include "VornicNetworkClientManager.h"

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
		QNetworkReply* reply = CVornicNetworkClientManager::getInstance()->GetNetworkAccessManager()->get(request);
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

} // namespace Vornic
