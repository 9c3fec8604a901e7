#pragma once

// What the showroom logs and reports of text that can carry a secret: addresses without their user
// name, password and secret parameter values, and error texts of the network layer (which repeat
// the address in any of its forms). The filter is the one the viewer uses
// (Engine/Core/Plain/CredentialRedaction.h).

#include <QString>

class QNetworkReply;
class QUrl;

namespace Vornic
{

// The address without its credentials.
QString AddressForLog(const QString& address);
QString AddressForLog(const QUrl& address);
// The text with the secrets in it hidden (addresses, "name=value" and "name: value" of secret names,
// bearer credentials).
QString TextForLog(const QString& text);
// The text with every form of the address's user name, password and secret values taken out, and
// filtered as TextForLog.
QString WithoutCredentials(const QString& text, const QUrl& address);
// The reply's error string without the credentials of its address; for a reply stopped at its cap
// (ShowroomLimits::CapReply), that it was larger than the cap.
QString ReplyErrorText(const QNetworkReply* reply);

} // namespace Vornic
