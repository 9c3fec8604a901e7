// The portal's limits on pictures, one setting for each meaning (Game.ini [VornicNewPortal]), read by
// every door of that meaning: the longest side of a picture the portal shows, whether it came from
// the cloud (library pictures, lobby covers, the user's photo, avatar pictures) or the user picked it
// (MaxPictureSide); and the bytes of a picture file the user picks (a photo, a library item's
// picture: MaxPickedPictureBytes). The bytes of a picture fetched from the network are the engine's
// picture cap (FCappedResponseBody::GetPictureBytes).
#pragma once

#include "CoreMinimal.h"

struct VORNICRIZIZIRI_API FVornicPortalPictureLimits
{
	static constexpr int32 DefaultMaxSide = 8192;
	// Decimal: 3 MB.
	static constexpr int64 DefaultMaxPickedBytes = 3000000;

	static int32 MaxSide();
	static int64 MaxPickedBytes();
};
