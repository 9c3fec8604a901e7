// The portal's launching controller: starting library items in a mode with their languages, the
// voice-model downloads a start needs, links, QR codes and packages of a computer nearby.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalSubController.h"
#include "VornicNewPortalLaunchController.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalLaunchController : public UVornicNewPortalSubController
{
	GENERATED_BODY()

public:
	// The recognition model of the locale tag is on this device (a model folder of that name, letter
	// case aside, among the downloaded models).
	static bool IsVoiceModelDownloaded(const FString& Tag);
};
