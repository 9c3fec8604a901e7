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

	// Percent-encodes the bytes of the UTF-8 text that may not stand in a URL as they are; the
	// characters that give a URL its structure and existing "%XX" escapes are kept.
	static FString EncodeUrl(const FString& Url);
};
