/*
 * Reads size and time limits from the user's settings and stops network replies that grow beyond a
 * size limit. Get looks the setting up on each call and falls back to the built-in default.
 * CapReply marks a reply it stops with a property, and CapThatStopped reads the cap back from it.
 */
#include "VornicShowroomLimits.h"

#include <QDebug>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>

#include <cmath>

#include "VornicBranding.h"

namespace Vornic
{

namespace
{

const char* const kStoppedByCap = "vornicStoppedByCap";

} // namespace

double CVornicShowroomLimit::Get() const
{
	CVornicBranding* branding = CVornicBranding::getInstance();
	const QSettings settings(QSettings::UserScope, QString::fromStdString(branding->getString(CVornicBranding::OrganizationName)),
		QString::fromStdString(branding->getString(CVornicBranding::ApplicationName)));
	const QString key = QStringLiteral("Limits/") + QLatin1String(m_key);
	if (!settings.contains(key))
		return m_default;
	const QString text = settings.value(key).toString().trimmed();
	bool number = false;
	const double value = text.toDouble(&number);
	// Out-of-range values are refused, not clamped: for ServiceTimeoutSeconds "45" gives 45, while
	// "0" and "7200" give 30.
	if (number && std::isfinite(value) && value >= m_min && value <= m_max)
		return value;
	// The exchange lets only the first bad read of a limit warn, even with several threads.
	if (!m_complained.exchange(true))
		qWarning().noquote() << QStringLiteral("[Limits] %1=%2 is not a number from %3 to %4: the limit stays %5")
									.arg(QLatin1String(m_key), text.left(64), QString::number(m_min, 'g', 15), QString::number(m_max, 'g', 15),
										QString::number(m_default, 'g', 15));
	return m_default;
}

namespace ShowroomLimits
{

// The numbers are the default, the minimum and the maximum.
const CVornicShowroomLimit ServiceAnswerMaxBytes("ServiceAnswerMaxBytes", 16.0 * 1024 * 1024, 1024, 1024.0 * 1024 * 1024);
const CVornicShowroomLimit ServiceTimeoutSeconds("ServiceTimeoutSeconds", 30, 0.1, 3600);
const CVornicShowroomLimit ObjectStoreTimeoutSeconds("ObjectStoreTimeoutSeconds", 30, 0.1, 3600);
const CVornicShowroomLimit DownloadMaxBytes("DownloadMaxBytes", 16.0 * 1024 * 1024 * 1024, 1, 1e15);
const CVornicShowroomLimit DownloadStallSeconds("DownloadStallSeconds", 30, 0.1, 3600);
const CVornicShowroomLimit MaxUnpackedBytes("MaxUnpackedBytes", 32.0 * 1024 * 1024 * 1024, 1, 1e15);
const CVornicShowroomLimit PackageRecordMaxBytes("PackageRecordMaxBytes", 64.0 * 1024 * 1024, 1, 4.0 * 1024 * 1024 * 1024);

void CapReply(QNetworkReply* reply, qint64 maxBytes)
{
	if (!reply)
		return;
	const auto stop = [reply, maxBytes]() {
		// Further progress signals may follow the first stop; the mark keeps it from running
		// twice.
		if (reply->property(kStoppedByCap).isValid())
			return;
		reply->setProperty(kStoppedByCap, maxBytes);
		qWarning().noquote() << QStringLiteral("An answer larger than %1 bytes was stopped").arg(maxBytes);
		// Qt tells the size of a quick answer only as it ends (its progress comes at most every
		// 100 ms): such a reply ends as a failure all the same, before its end is handled.
		if (reply->isFinished())
			emit reply->errorOccurred(QNetworkReply::OperationCanceledError);
		else
			reply->abort();
	};
	// A HEAD answer announces a length but carries no body, so its header must not trip the cap.
	if (reply->operation() != QNetworkAccessManager::HeadOperation)
	{
		QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, maxBytes, stop]() {
			bool known = false;
			const qint64 announced = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
			// Stops before the body arrives. Without an announced length, the received bytes below
			// decide.
			if (known && announced > maxBytes)
				stop();
		});
	}
	QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [maxBytes, stop](qint64 received, qint64) {
		if (received > maxBytes)
			stop();
	});
}

qint64 CapThatStopped(const QNetworkReply* reply)
{
	// 0 means that no cap stopped the reply, or that there is none.
	return reply ? reply->property(kStoppedByCap).toLongLong() : 0;
}

} // namespace ShowroomLimits

} // namespace Vornic
