// Small queries the headset pawns share: whether the XR system tracks the head, and the on-screen
// debug lines (development builds only).
#pragma once

#include "CoreMinimal.h"
#include "Engine/Engine.h"
#include "IXRTrackingSystem.h"

namespace VornicHeadset
{
	// The engine has an XR tracking system and it tracks the head.
	inline bool TracksHead()
	{
		const IXRTrackingSystem* XR = GetEngineXRSystem().Get();
		return XR && XR->IsHeadTrackingAllowed();
	}

	inline void ShowDebugMessage(int32 Key, FColor Color, const FString& Message)
	{
#if !UE_BUILD_SHIPPING
		if (GEngine)
		{
			GEngine->AddOnScreenDebugMessage(Key, 10.0f, Color, Message, true, FVector2D(1.0, 1.0));
		}
#else
		(void)Key;
		(void)Color;
		(void)Message;
#endif
	}
}
