// Enumerations shared by the socket classes.
#pragma once

#include "CoreTypes.h"

enum class ESocketType : uint8
{
	SOCKTYPE_Unknown,
	SOCKTYPE_Datagram,
	SOCKTYPE_Streaming
};

enum class ESocketShutdownMode : uint8
{
	Read,
	Write,
	ReadWrite
};

enum class ESocketProtocolFamily : uint8
{
	None,
	IPv4,
	IPv6
};

namespace ESocketReceiveFlags
{
	enum Type
	{
		None = 0,
		// Look at the data without taking it off the queue.
		Peek = 2,
		// Wait until the buffer is full (blocking sockets).
		WaitAll = 0x100
	};
}

namespace ESocketWaitConditions
{
	enum Type
	{
		WaitForRead,
		WaitForWrite,
		WaitForReadOrWrite
	};
}

enum ESocketConnectionState
{
	SCS_NotConnected,
	SCS_Connected,
	SCS_ConnectionError
};

enum ESocketErrors
{
	SE_NO_ERROR,
	SE_EINTR,
	SE_EBADF,
	SE_EACCES,
	SE_EFAULT,
	SE_EINVAL,
	SE_EMFILE,
	SE_EWOULDBLOCK,
	SE_EINPROGRESS,
	SE_EALREADY,
	SE_ENOTSOCK,
	SE_EDESTADDRREQ,
	SE_EMSGSIZE,
	SE_EPROTOTYPE,
	SE_ENOPROTOOPT,
	SE_EPROTONOSUPPORT,
	SE_EOPNOTSUPP,
	SE_EAFNOSUPPORT,
	SE_EADDRINUSE,
	SE_EADDRNOTAVAIL,
	SE_ENETDOWN,
	SE_ENETUNREACH,
	SE_ENETRESET,
	SE_ECONNABORTED,
	SE_ECONNRESET,
	SE_ENOBUFS,
	SE_EISCONN,
	SE_ENOTCONN,
	SE_ESHUTDOWN,
	SE_ETIMEDOUT,
	SE_ECONNREFUSED,
	SE_EHOSTDOWN,
	SE_EHOSTUNREACH,
	SE_HOST_NOT_FOUND,
	SE_EPIPE,
	SE_EOTHER
};
