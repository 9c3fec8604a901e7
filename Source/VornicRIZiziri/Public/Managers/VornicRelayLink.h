// The room's relay connection as the room session uses it: one JSON object per message. The relay
// socket implements it; a message sent while it is not open is not sent.
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"

class IVornicRelayLink
{
public:
	virtual ~IVornicRelayLink() = default;
	virtual bool IsOpen() const = 0;
	virtual bool Send(const TSharedRef<FJsonObject>& Message) = 0;
};
