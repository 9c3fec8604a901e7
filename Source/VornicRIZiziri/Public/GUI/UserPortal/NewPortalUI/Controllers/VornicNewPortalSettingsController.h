// The portal's settings sub-controller: the only place where the settings window's choices reach the
// device. It pushes the device's state (settings database, engine configuration, hardware, voice,
// 3D screen, branding) into the portal root and turns the window's events into database writes,
// configuration, console variables and web-service requests (paired devices, AI key, branding).
#pragma once

#include "CoreMinimal.h"
#include "Delegates/IDelegateInstance.h"
#include "Misc/Optional.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalSubController.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalTypes.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicNewPortalSettingsController.generated.h"

class UVornicDeviceGraphics;

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalSettingsController : public UVornicNewPortalSubController
{
	GENERATED_BODY()

public:
	void Shutdown() override;
	void BindRoot(UVornicNewPortalDesktopRoot* Root) override;
	bool HandleSettingChanged(const FString& Name, const FString& Payload) override;
	void OnInit() override;

	// Pushes of the current state into the owner's root; each does nothing without owner or root.
	void ApplyGeneralSettingsToRoot();
	void ApplyDeviceAttributesToRoot();
	void ApplyEnterpriseKeysToRoot();
	void ApplyOpenAIKeyToRoot();
	// Asks the web service for the account's display devices and pushes them when they arrive.
	void ApplyPairedDevicesToRoot();
	// Rebuilds MicDeviceIds, pushes the microphone names and returns the name of the one in use.
	FString RefreshMicDevices();

	void HandleAIKeyChanged();
	void HandleAudioInputDevicesChanged();
	void HandleGeneralSettingsApplied(const FVornicNewPortalGeneralSettings& Settings);
	void HandleDeviceAttributesApplied(const TArray<FVornicNewPortalKeyValue>& Rows);
	void HandleEnterpriseKeysApplied(const TArray<FVornicNewPortalKeyValue>& Rows);
	void HandlePairDevice(const FString& PinText);
	void HandleRenamePairedDevice(const FString& Id, const FString& NewName);
	void HandleRemovePairedDevice(const FString& Id);
	void HandleBrandingFetchFailed(const FString& Message);
	void NotifyBrandingApplied();
	// The settings window closed: the frame-rate cap an apply set is lifted again.
	void HandleSettingsWindowClosed();

	// The device-graphics provider: the one given (a platform layer without the subsystem, the
	// tests), else the game instance's subsystem where the platform has presets; null without one.
	UVornicDeviceGraphics* GetDeviceGraphics() const;
	TWeakObjectPtr<UVornicDeviceGraphics> DeviceGraphicsProvider;

	// A pairing code is exactly four ASCII digits; OutNumber is their value.
	static bool ParsePairingCode(const FString& Text, int32& OutNumber);

	// Microphone display name to device identifier (names compare without regard to case).
	TMap<FString, FString> MicDeviceIds;
	bool bBrandingFetchPending = false;
	int32 LastGraphicsLevel = -1;
	int32 LastSplatQuality = -1;
	bool bLastGraphicsAutomatic = true;

private:
	// Which stored entries the page was last shown: only those may be deleted when a list comes
	// back without them (an entry added since, by a link or another page, survives a stale list).
	TArray<FString> PushedAttributeNames;
	TArray<int32> PushedKeyIds;
	// t.MaxFPS as it was before the first apply capped it; restored when the window closes.
	TOptional<FString> FrameCapBeforeApply;
	FDelegateHandle AIKeyHandle;
	FDelegateHandle AudioDevicesHandle;

	// The store changed under the pages (a link, a script): the changed list is pushed again on the
	// next pass of the game thread, once however many writes came. The controller's own writes of
	// a list the page sent end in their own push and are not answered again.
	void HandleStoreChanged(bool bKeys);
	FDelegateHandle KeysChangedHandle;
	FDelegateHandle AttributesChangedHandle;
	bool bWritingStore = false;
	bool bKeysPushPending = false;
	bool bAttributesPushPending = false;
};
