// The one filter that takes secrets out of text before it reaches a log line, an error text or a
// notice: the user information of addresses, the values of secret-bearing query parameters, fields
// and headers, and bearer credentials. Plain C++ on UTF-8 text, so that programs without the engine
// layer (the Qt showroom) use the same filter; the engine's face of it is Misc/Redaction.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace CredentialRedaction
{

// What a hidden value is replaced with.
inline constexpr std::string_view Hidden = "***";

// Whether a parameter, field or header of this name carries a secret: its letters, in any case and
// without "-", "_", "." or percent escapes, contain password, passwd, pwd, secret, token, key,
// signature, credential, auth, session or cookie, or are "sig", "pass", "code", "sid" or "jwt"
// ("X-Amz-Signature", "access_token", "api_key", "client-secret", "Authorization").
bool IsSecretName(std::string_view Name);

// The address without its user information ("user:password@") and with the value of every
// secret-bearing parameter of its query and fragment replaced by Hidden; names and other values stay.
// Text that is not an address passes unchanged.
std::string Address(std::string_view Url);

// The text with every secret in it replaced: each address in it as Address does; the value after
// a secret name and "=" or ":" (quoted, bracketed or up to the next delimiter, the credential after
// an authorisation scheme included); the credential after "Bearer" or "Basic"; and every
// occurrence of the Known texts (and their percent-decoded forms).
std::string Text(std::string_view In, const std::vector<std::string>& Known = {});

// The user name, password and secret parameter values of an address, as written and percent-decoded:
// the Known texts of an error text that may repeat the address in any form.
std::vector<std::string> SecretsOf(std::string_view Url);

} // namespace CredentialRedaction
