// The portal's controller: whether the new portal interface is in use ("Vornic.NewPortal") and the
// user's stored interface preferences, loaded once.
#pragma once

#include "CoreMinimal.h"
#include "Subsystems/GameInstanceSubsystem.h"
#include "VornicNewPortalController.generated.h"

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalController : public UGameInstanceSubsystem
{
	GENERATED_BODY()

public:
	// "Vornic.NewPortal" is not 0 (it is 1 unless set otherwise).
	static bool IsNewPortalEnabled();
	// The recognition model of the locale tag is on this device (a model folder of that name, letter
	// case aside, among the downloaded models).
	static bool IsVoiceModelDownloaded(const FString& Tag);

	// Reads LightMode, FontScale (ignored when 0 or less, else clamped to 0.6..1.3) and QuickActions
	// of the [VornicNewPortal] section of the user settings, once per controller.
	void EnsureUIPrefsLoaded();
	bool ArePrefsLoaded() const { return bPrefsLoaded; }

	bool bLightMode = false;
	float FontScale = 1.0f;
	bool bQuickActions = true;

private:
	bool bPrefsLoaded = false;
};
