// What a server takes of the transforms, poses and hand movements its clients send: settings of the
// game ini ([/Script/VornicRIZiziri.VornicViewerGameMode]) with their defaults.
#pragma once

#include "CoreMinimal.h"

namespace VornicClientPoseLimits
{
	// Centimetres from the origin of a transform or pose a client sends (a grabbed or moved node,
	// its headset and hands, its hand bones); one farther is not taken.
	VORNICRIZIZIRI_API double MaxDistance();
	// Centimetres a second a released hand may report; a faster one is cut to it.
	VORNICRIZIZIRI_API double MaxHandSpeed();
	// Centimetres a second a released body is thrown at most, a headset hand's too.
	VORNICRIZIZIRI_API double MaxThrowSpeed();
	// Bones of one hand pose; a longer pose is refused.
	VORNICRIZIZIRI_API int32 MaxHandBones();
}
