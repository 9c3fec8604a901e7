#pragma once

// The text of a failed network reply as the showroom reports and logs it: the network layer's
// error string repeats the address with its user name and password, which never leave here.

#include <QString>

class QNetworkReply;
class QUrl;

namespace Vornic
{

// The text with every form of the address's user name and password taken out.
QString WithoutCredentials(QString text, const QUrl& address);
// The reply's error string without the credentials of its address.
QString ReplyErrorText(const QNetworkReply* reply);

} // namespace Vornic
