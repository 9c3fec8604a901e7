#pragma once

// AWS Signature Version 4 for requests to S3-compatible object stores.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

namespace Vornic
{

class CVornicAwsSignatureV4
{
public:
	struct Request
	{
		QByteArray method;
		// The path as sent, already percent-encoded ("/bucket/key").
		QByteArray path;
		// Query parameters, not yet encoded.
		QList<QPair<QByteArray, QByteArray>> query;
		// Header names in any case; they are signed lower-cased and trimmed.
		QMap<QByteArray, QByteArray> headers;
		// Hex SHA-256 of the body (or "UNSIGNED-PAYLOAD").
		QByteArray payloadHash;
	};

	static QByteArray HexSha256(const QByteArray& data);
	// Percent-encodes as AWS wants: everything but unreserved characters; "/" kept when asked.
	static QByteArray UriEncode(const QByteArray& text, bool keepSlash);
	static QByteArray CanonicalRequest(const Request& request);
	static QByteArray SignedHeaders(const Request& request);
	static QByteArray StringToSign(const QByteArray& amzDate, const QByteArray& scope, const QByteArray& canonicalRequest);
	static QByteArray SigningKey(const QByteArray& secret, const QByteArray& date, const QByteArray& region, const QByteArray& service);
	// The value of the "Authorization" header.
	static QByteArray Authorization(const QByteArray& accessKey, const QByteArray& secret, const QByteArray& region,
		const QByteArray& service, const QByteArray& amzDate, const Request& request);
};

} // namespace Vornic
