// What a request composed by a scene, a page or a peer may not set: the Fetch standard's forbidden
// request-header names (the framing, hop-by-hop and routing headers and those a browser keeps for
// itself) and its forbidden methods. These belong to this machine: a composed request that could set
// them would frame its own body, or route itself, on a connection the viewer goes on using.
// The one rule for every door that sends what others composed (the HTTP module refuses them on a
// composed request; the scripts' requests say so to their run).
#pragma once

#include "Containers/UnrealString.h"

namespace HttpForbidden
{
	// Whether a composed request may not carry the header (the name compared without case). The
	// value matters only to the method-override names (X-HTTP-Method, X-HTTP-Method-Override,
	// X-Method-Override), forbidden when one of the methods their list names is forbidden.
	HTTP_API bool IsForbiddenRequestHeader(const FString& Name, const FString& Value);
	// CONNECT, TRACE and TRACK, in any letter case.
	HTTP_API bool IsForbiddenMethod(const FString& Method);
}
