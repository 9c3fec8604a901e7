#include "VornicNetworkErrorText.h"

#include <QNetworkReply>
#include <QUrl>

#include "CredentialRedaction.h"
#include "VornicShowroomLimits.h"

namespace Vornic
{

namespace
{

std::string Utf8(const QString& text)
{
	const QByteArray bytes = text.toUtf8();
	return std::string(bytes.constData(), size_t(bytes.size()));
}

QString FromUtf8(const std::string& text)
{
	return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

} // namespace

QString AddressForLog(const QString& address)
{
	return FromUtf8(CredentialRedaction::Address(Utf8(address)));
}

QString AddressForLog(const QUrl& address)
{
	return AddressForLog(address.toString(QUrl::FullyEncoded));
}

QString TextForLog(const QString& text)
{
	return FromUtf8(CredentialRedaction::Text(Utf8(text)));
}

QString WithoutCredentials(const QString& text, const QUrl& address)
{
	QString shown = text;
	std::vector<std::string> known = CredentialRedaction::SecretsOf(Utf8(address.toString(QUrl::FullyEncoded)));
	// Qt writes an address in a form of its own choosing, partly decoded: each form of it, and of its
	// user information, goes whole; the password goes wherever it stands.
	const QString filtered = AddressForLog(address);
	for (const QUrl::ComponentFormattingOptions form : {QUrl::FullyEncoded, QUrl::PrettyDecoded, QUrl::FullyDecoded})
	{
		shown.replace(address.toString(QUrl::FormattingOptions(form)), filtered);
		if (!address.userInfo(form).isEmpty())
			shown.replace(address.userInfo(form) + "@", QString());
		known.push_back(Utf8(address.password(form)));
	}
	return FromUtf8(CredentialRedaction::Text(Utf8(shown), known));
}

QString ReplyErrorText(const QNetworkReply* reply)
{
	if (reply == nullptr)
		return QString();
	if (const qint64 cap = ShowroomLimits::CapThatStopped(reply))
		return QStringLiteral("The answer from %1 is larger than %2 bytes.").arg(AddressForLog(reply->url()), QString::number(cap));
	return WithoutCredentials(reply->errorString(), reply->url());
}

} // namespace Vornic
