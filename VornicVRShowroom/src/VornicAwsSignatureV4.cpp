/*
 * Computes the Authorization header value for an AWS Signature Version 4 request. Authorization
 * drives the rest: it builds the canonical request, hashes it into the string to sign, derives a
 * key from the secret and signs with it. The functions keep no state, so equal input gives an
 * equal signature.
 */
#include "VornicAwsSignatureV4.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include <algorithm>

namespace Vornic
{

namespace
{

QByteArray Hmac(const QByteArray& key, const QByteArray& data)
{
	// Qt takes the message first and the key second, the reverse of this helper. The result is raw
	// bytes, as the key chain needs.
	return QMessageAuthenticationCode::hash(data, key, QCryptographicHash::Sha256);
}

QByteArray CanonicalHeaderValue(QByteArray value)
{
	value = value.trimmed();
	// Runs of blanks inside a value count as one.
	QByteArray out;
	bool blank = false;
	for (char c : value)
	{
		if (c == ' ' || c == '\t')
		{
			if (!blank)
				out += ' ';
			blank = true;
			continue;
		}
		blank = false;
		out += c;
	}
	return out;
}

// Lower-casing comes before insertion so that QMap sorts by the final names, the order the
// signature requires. Names that differ only in case merge, and the later one in the source map
// wins.
QMap<QByteArray, QByteArray> LowerHeaders(const QMap<QByteArray, QByteArray>& headers)
{
	QMap<QByteArray, QByteArray> lower;
	for (auto it = headers.begin(); it != headers.end(); ++it)
		lower[it.key().trimmed().toLower()] = CanonicalHeaderValue(it.value());
	return lower;
}

} // namespace

QByteArray CVornicAwsSignatureV4::HexSha256(const QByteArray& data)
{
	return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

QByteArray CVornicAwsSignatureV4::UriEncode(const QByteArray& text, bool keepSlash)
{
	static const char hex[] = "0123456789ABCDEF";
	QByteArray out;
	// Unsigned bytes keep c >> 4 within 0 to 15 for values from 0x80 up. A space (0x20) becomes
	// "%20", and the UTF-8 bytes C3 A9 become "%C3%A9".
	for (unsigned char c : text)
	{
		const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
			c == '_' || c == '.' || c == '~';
		if (unreserved || (keepSlash && c == '/'))
			out += static_cast<char>(c);
		else
		{
			out += '%';
			out += hex[c >> 4];
			out += hex[c & 15];
		}
	}
	return out;
}

QByteArray CVornicAwsSignatureV4::SignedHeaders(const Request& request)
{
	return LowerHeaders(request.headers).keys().join(';');
}

QByteArray CVornicAwsSignatureV4::CanonicalRequest(const Request& request)
{
	QList<QPair<QByteArray, QByteArray>> query;
	for (const auto& item : request.query)
		query.append({UriEncode(item.first, false), UriEncode(item.second, false)});
	// Sorting follows encoding, because AWS orders the encoded names. Pairs are sorted rather than
	// joined strings: "a" comes before "a-b", while "a-b=1" would come before "a=1".
	std::sort(query.begin(), query.end());
	QList<QByteArray> queryParts;
	for (const auto& item : query)
		queryParts.append(item.first + "=" + item.second);

	const QMap<QByteArray, QByteArray> headers = LowerHeaders(request.headers);
	QByteArray canonicalHeaders;
	for (auto it = headers.begin(); it != headers.end(); ++it)
		canonicalHeaders += it.key() + ":" + it.value() + "\n";

	// Each header line already ends in a newline, so the one added after them makes the required
	// blank line.
	return request.method + "\n" + (request.path.isEmpty() ? QByteArray("/") : request.path) + "\n" + queryParts.join('&') + "\n" +
		canonicalHeaders + "\n" + SignedHeaders(request) + "\n" + request.payloadHash;
}

QByteArray CVornicAwsSignatureV4::StringToSign(const QByteArray& amzDate, const QByteArray& scope, const QByteArray& canonicalRequest)
{
	return "AWS4-HMAC-SHA256\n" + amzDate + "\n" + scope + "\n" + HexSha256(canonicalRequest);
}

QByteArray CVornicAwsSignatureV4::SigningKey(const QByteArray& secret, const QByteArray& date, const QByteArray& region,
	const QByteArray& service)
{
	// Each result is the key for the next step, passed on as raw bytes; hex text would give a
	// different key.
	const QByteArray kDate = Hmac("AWS4" + secret, date);
	const QByteArray kRegion = Hmac(kDate, region);
	const QByteArray kService = Hmac(kRegion, service);
	return Hmac(kService, "aws4_request");
}

QByteArray CVornicAwsSignatureV4::Authorization(const QByteArray& accessKey, const QByteArray& secret, const QByteArray& region,
	const QByteArray& service, const QByteArray& amzDate, const Request& request)
{
	// The first eight characters of a YYYYMMDDTHHMMSSZ stamp are the day. Scope and signing key
	// must use the same day, or the signature will not match.
	const QByteArray date = amzDate.left(8);
	const QByteArray scope = date + "/" + region + "/" + service + "/aws4_request";
	const QByteArray toSign = StringToSign(amzDate, scope, CanonicalRequest(request));
	const QByteArray signature = Hmac(SigningKey(secret, date, region, service), toSign).toHex();
	return "AWS4-HMAC-SHA256 Credential=" + accessKey + "/" + scope + ", SignedHeaders=" + SignedHeaders(request) +
		", Signature=" + signature;
}

} // namespace Vornic
