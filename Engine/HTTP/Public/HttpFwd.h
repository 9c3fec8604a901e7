// Forward declarations and pointer types of the HTTP module.
#pragma once

#include "Templates/SharedPointer.h"

class IHttpRequest;
class IHttpResponse;

typedef TSharedPtr<IHttpRequest, ESPMode::ThreadSafe> FHttpRequestPtr;
typedef TSharedRef<IHttpRequest, ESPMode::ThreadSafe> FHttpRequestRef;
typedef TSharedPtr<IHttpResponse, ESPMode::ThreadSafe> FHttpResponsePtr;
typedef TSharedRef<IHttpResponse, ESPMode::ThreadSafe> FHttpResponseRef;

// The connections a request travels on. Each pool opens and keeps connections for its own requests
// only, with its own cap of connections to one host ([HTTP] MaxConnectionsPerHost) and its own
// worker thread: no request is ever sent on a connection of another pool, nor waits for one.
enum class EHttpConnectionPool : uint8
{
	// The viewer's own requests, for the user: the only ones that may carry the user's credentials.
	User,
	// What a scene, a page or a peer composed (its address, its headers, its body). It may not name a
	// forbidden method or request header (HttpForbiddenHeaders.h): such a request fails without being
	// sent. Nothing of the user's is ever added to it.
	Composed,
	// A server's own account checks at its admission door: connections nothing a guest names can take.
	Admission,
};
