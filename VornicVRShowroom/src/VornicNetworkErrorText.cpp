#include "VornicNetworkErrorText.h"

#include <QNetworkReply>
#include <QUrl>

namespace Vornic
{

QString WithoutCredentials(QString text, const QUrl& address)
{
	if (address.userInfo().isEmpty())
		return text;
	for (const QUrl::ComponentFormattingOptions form : {QUrl::FullyEncoded, QUrl::PrettyDecoded, QUrl::FullyDecoded})
	{
		text.replace(address.toString(QUrl::FormattingOptions(form)), address.toString(QUrl::FormattingOptions(form) | QUrl::RemoveUserInfo));
		text.replace(address.userInfo(form) + "@", QString());
	}
	// Whatever form the text gave it, the password itself never stays.
	for (const QUrl::ComponentFormattingOptions form : {QUrl::FullyEncoded, QUrl::FullyDecoded})
		if (!address.password(form).isEmpty())
			text.replace(address.password(form), "***");
	return text;
}

QString ReplyErrorText(const QNetworkReply* reply)
{
	return reply != nullptr ? WithoutCredentials(reply->errorString(), reply->url()) : QString();
}

} // namespace Vornic
