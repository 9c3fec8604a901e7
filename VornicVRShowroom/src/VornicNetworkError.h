#pragma once

// The error record of the network client manager's error reports on the message bus.

#include "VornicString.h"

namespace Vornic
{

class CVornicNetworkError
{
public:
	enum NetworkErrorType : int
	{
		eNetworkErrorType_NONE = 0,
		eNetworkErrorType_INVALID_URL = 1,
		eNetworkErrorType_INVALID_FILE = 2,
		eNetworkErrorType_FILE_NOT_READABLE = 3,
		eNetworkErrorType_FILE_NOT_WRITABLE = 4,
		eNetworkErrorType_UNSUPPORTED_PROTOCOL = 5,
		eNetworkErrorType_TIMEOUT = 6,
		eNetworkErrorType_CONNECTION_REFUSED = 7,
		eNetworkErrorType_REMOTE_HOST_CLOSED = 8,
		eNetworkErrorType_HOST_NOT_FOUND = 9,
		eNetworkErrorType_SSL_HANDSHAKE_FAILED = 10,
		eNetworkErrorType_PROXY = 11,
		eNetworkErrorType_UNKNOWN_NETWORK = 12,
		eNetworkErrorType_SERVER = 13,
		eNetworkErrorType_CONTENT_NOT_FOUND = 14,
		eNetworkErrorType_AUTHENTICATION_REQUIRED = 15,
		eNetworkErrorType_OPERATION_NOT_PERMITTED = 16,
		eNetworkErrorType_ACCESS_DENIED = 17,
		eNetworkErrorType_OTHER = 18,
	};

	CVornicNetworkError() = default;
	CVornicNetworkError(NetworkErrorType type, const CVornicString& message) : m_message(message), m_type(type) {}

	CVornicString GetMessage() const { return m_message; }
	NetworkErrorType GetErrorType() const { return m_type; }

private:
	CVornicString m_message;
	NetworkErrorType m_type = eNetworkErrorType_NONE;
};

} // namespace Vornic
