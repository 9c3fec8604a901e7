// Helpers of the online services shared by the viewer: making a location usable for a request.
#pragma once

#include "CoreMinimal.h"

class ONLINESUBSYSTEMVORNIC_API FOnlineSubsystemVornicUtils
{
public:
	// A location made usable: a network address (http or https) comes back percent-encoded and
	// sets bOutIsNetUrl; anything else is a file path and comes back with "/" separators and
	// bOutIsNetUrl cleared.
	static FString ResolveUrl(const FString& Url, bool& bOutIsNetUrl);
	// A location read against the folder of a base location (the scene being opened; may be null):
	// it is a link when it starts with http, when it is relative and the base is a link, none, or has
	// no such file beside it, or when it is an absolute path of a file that does not exist. Links come
	// back percent-encoded (a bare name is joined to the base link's folder); local paths are joined
	// to the base's folder when relative and come back with "/" separators.
	static FString ResolveUrl(const FString& Url, bool& bOutIsNetUrl, const FString* BaseUrl);
	static bool IsNetUrl(const FString& Url, const FString* BaseUrl);

	// Percent-encodes the bytes of the UTF-8 text that may not stand in a URL as they are; the
	// characters that give a URL its structure and existing "%XX" escapes are kept.
	static FString EncodeUrl(const FString& Url);
};
