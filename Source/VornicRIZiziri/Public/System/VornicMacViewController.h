// The native side of the viewer's microphone permission: asks the platform whether the viewer may
// capture audio and answers a grant through the hardware manager's OnAudioCapturePermissionGranted.
#pragma once

#include "CoreMinimal.h"

class VORNICRIZIZIRI_API VornicMacViewController
{
public:
	// Shows the platform's status as a screen message; a grant is raised with true, nothing else is.
	void RequestMicPermission();
};
