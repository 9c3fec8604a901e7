#include "VornicReplyCap.h"

#include "VornicNetworkErrorText.h"

#include <QDebug>
#include <QNetworkReply>
#include <QVariant>

namespace
{
	const char* const TooLargeProperty = "vornicTooLarge";
	const char* const CapProperty = "vornicMaxBytes";
	const char* const BodyName = "vornicCollectedBody";
	// What a collected reply may hold unread before its body is taken.
	constexpr qint64 PieceBytes = 64 * 1024;

	// The body of a collected reply, kept beside it (a child, gone with it).
	class FCollectedBody : public QObject
	{
	public:
		explicit FCollectedBody(QObject* parent) : QObject(parent) { setObjectName(BodyName); }
		QByteArray Bytes;
	};

	void StopTooLarge(QNetworkReply* reply, qint64 maxBytes)
	{
		reply->setProperty(TooLargeProperty, true);
		qWarning() << "a network answer larger than" << maxBytes << "bytes was stopped";
		reply->abort();
	}

	FCollectedBody* BodyOf(QNetworkReply* reply)
	{
		return static_cast<FCollectedBody*>(reply->findChild<QObject*>(BodyName, Qt::FindDirectChildrenOnly));
	}
}

void VornicReplyCap::Collect(QNetworkReply* reply, qint64 maxBytes)
{
	if (!reply)
		return;
	reply->setProperty(CapProperty, maxBytes);
	reply->setReadBufferSize(PieceBytes);
	auto* body = new FCollectedBody(reply);
	QObject::connect(reply, &QNetworkReply::readyRead, body, [reply, body, maxBytes]() {
		if (IsTooLarge(reply))
			return;
		const QByteArray piece = reply->readAll();
		if (piece.size() > maxBytes - body->Bytes.size())
		{
			body->Bytes.clear();
			StopTooLarge(reply, maxBytes);
			return;
		}
		body->Bytes.append(piece);
	});
}

QByteArray VornicReplyCap::TakeBody(QNetworkReply* reply)
{
	if (!reply)
		return QByteArray();
	FCollectedBody* body = BodyOf(reply);
	if (!body)
		return reply->readAll();
	if (IsTooLarge(reply))
		return QByteArray();
	QByteArray taken = std::move(body->Bytes);
	taken.append(reply->readAll());
	return taken.size() > reply->property(CapProperty).toLongLong() ? QByteArray() : taken;
}

void VornicReplyCap::Apply(QNetworkReply* reply, qint64 maxBytes)
{
	if (!reply)
		return;
	reply->setProperty(CapProperty, maxBytes);
	// Only what arrived counts, as its owner takes it.
	QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply, maxBytes](qint64 received, qint64) {
		if (received > maxBytes && !IsTooLarge(reply))
			StopTooLarge(reply, maxBytes);
	});
}

bool VornicReplyCap::IsTooLarge(const QNetworkReply* reply)
{
	return reply && reply->property(TooLargeProperty).toBool();
}

QString VornicReplyCap::FailureText(const QNetworkReply* reply)
{
	if (IsTooLarge(reply))
		return QStringLiteral("What the server sent is larger than %1 bytes.").arg(reply->property(CapProperty).toLongLong());
	return Vornic::ReplyErrorText(reply);
}
