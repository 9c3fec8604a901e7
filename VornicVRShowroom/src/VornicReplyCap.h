#pragma once

// What the body of a network reply may bring into the showroom. The showroom has no engine and so no
// settings: its caps are constants named as the viewer's settings of the same rules, with their
// defaults. Every reply whose body the showroom reads or stores is capped here.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QNetworkReply;

namespace VornicReplyCap
{
	// A web service answer read whole (the viewer's [HTTP] MaxListAnswerBytes, its largest kind), and
	// one record (MaxRecordAnswerBytes: an object store's answer).
	constexpr qint64 MaxListAnswerBytes = 16ll * 1024 * 1024;
	constexpr qint64 MaxRecordAnswerBytes = 1024 * 1024;
	// A download written to a file as it arrives (the viewer's [VornicPackages] DownloadMaxBytes).
	constexpr qint64 DownloadMaxBytes = 16ll * 1024 * 1024 * 1024;

	// A reply read whole: its body is taken as it arrives (TakeBody), the reply holding no more than a
	// small piece unread, and the transfer is aborted the moment the body would pass maxBytes.
	void Collect(QNetworkReply* reply, qint64 maxBytes);
	// The body collected, with what is left unread (the whole body of a reply not collected).
	QByteArray TakeBody(QNetworkReply* reply);
	// A reply whose owner stores the body as it arrives: aborted once the bytes received pass maxBytes.
	void Apply(QNetworkReply* reply, qint64 maxBytes);
	// Whether the reply was stopped at its cap (it finished as failed).
	bool IsTooLarge(const QNetworkReply* reply);
	// Why the reply failed: larger than its cap ("What the server sent is larger than N bytes."), or the
	// network's own reason without the address's credentials.
	QString FailureText(const QNetworkReply* reply);
}
