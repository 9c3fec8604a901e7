// The portal's launching controller: starting library items in a mode with their languages, the
// voice-model downloads a start needs, the scene-type choice of packages with more than one, links,
// QR codes and packages of a computer nearby.
#pragma once

#include "CoreMinimal.h"
#include "GUI/UserPortal/NewPortalUI/VornicNewPortalSubController.h"
#include "Managers/VornicHardwareManager.h"
#include "System/VornicLocalPackage.h"
#include "VornicNewPortalLaunchController.generated.h"

class UVornicNewPortalDesktopModeSelect;
struct FProcessVoiceModelCommand;

// What a launch request comes to.
enum class EVornicLaunchOutcome : uint8
{
	// Start with the switch.
	Start,
	// VR was asked for on a computer without a headset: nothing starts.
	NoVRHardware,
	// Start with the switch after the check of the headset's OpenXR runtime.
	CheckRuntime,
};

// Where the portal runs, as the launch switch depends on it.
struct FVornicLaunchContext
{
	bool bVRShell = false;
	bool bMobileBuild = false;
	// The platform the viewer was built for.
	EOSPlatform BuildPlatform = EOSPlatform::eLinux;
	// The device description (the player controller's copy when there is one).
	EOSPlatform DevicePlatform = EOSPlatform::eUnknown;
	EDeviceCategory DeviceCategory = EDeviceCategory::eUnitialized;
	// The hardware manager's own description says the headset runs the Pico runtime.
	bool bHardwareWithPicoXR = false;
	bool bHasHMD = false;
};

struct FVornicLaunchDecision
{
	EVornicLaunchOutcome Outcome = EVornicLaunchOutcome::Start;
	FString Switch;
};

// Reports of one voice-model download: repeats dropped, below 1.0 until the download succeeded.
struct VORNICRIZIZIRI_API FVornicVoiceProgressFilter
{
	int32 Last = -1;
	// False for a repeated percent; else the fraction to show (0..0.99).
	bool Accept(int32 Percent, float& OutFraction);
};

UCLASS()
class VORNICRIZIZIRI_API UVornicNewPortalLaunchController : public UVornicNewPortalSubController
{
	GENERATED_BODY()

public:
	// The viewer's command-line switch for opening an item on the desktop (bVR false) or in VR.
	static FVornicLaunchDecision DecideLaunch(const FVornicLaunchContext& Context, bool bVR);
	// An HTC headset whose OpenXR runtime is not SteamVR gets the runtime warning.
	static bool NeedsRuntimeWarning(const FString& VRDeviceName, bool bHasHMD, const FString& RuntimeName);
	// A locale tag as the party takes one (letters, digits, "_" and "-", at most 35, BCP 47's
	// longest): only such a tag names a models folder.
	static bool IsPlainLocaleTag(const FString& Tag);
	// The recognition model of the locale tag is on this device.
	static bool IsVoiceModelDownloaded(const FString& Tag);
	// The label a language is shown with: the culture's native name when the engine knows the tag,
	// else the package's name; "<label> (<tag>)" when the label is taken already.
	static FString LanguageLabel(const FString& Tag, const FString& Name, const TMap<FString, FString>& Used);

	void BindRoot(UVornicNewPortalDesktopRoot* Root) override;
	void LaunchModel(const FVornicNewPortalItemData& Item, bool bVR);
	void StartPackage(TSharedPtr<FVRPackageMetaData> Meta, const FString& Arguments);
	// Starts the package, first showing the runtime warning for a headset that needs it (until the
	// user asked not to see it again).
	void StartOrWarn(TSharedPtr<FVRPackageMetaData> Meta, const FString& Switch, const FDeviceData& Device);
	void ShowLaunchLanguages(const FString& Guid, const FString& Arguments, bool bFlag, const FString& LessonGuid,
		TSharedPtr<FVRPackageMetaData> Meta) override;
	void HandleLaunchStart(const FVornicNewPortalItemData& Item, EVornicNewPortalItemAction Action, const FString& WrittenLabel,
		const FString& VoiceLabel);
	void HandleLaunchEvent(const FString& Name, const FString& Payload);
	void ShowResourceSelect(const FString& Guid, const FString& FirstArgument, bool bFlag, const FString& LessonGuid) override;
	void HandleResourcePicked(bool bVrsim);
	// The download command of a voice-command model for a tag, its reports going to the row of the
	// download key ("item|language") that asked for it.
	TSharedPtr<FProcessVoiceModelCommand> MakeVoiceModelCommand(const FString& Tag, const FString& DownloadKey);

	// --- Links and QR codes ---
	// A typed, pasted or scanned link goes to the viewer's link handling; failures are shown.
	void HandleLaunchUrl(const FString& Link);
	void HandleScanQr();
	// A phone scanner or the native scanner exists.
	static bool IsQrScanSupported();
	void StartIOSQrScan();
	// The native scanner read a code: a status for what is not wanted, else an accept prompt that
	// names what the link opens.
	void HandleIOSQrText(const FString& Text);
	// The accept prompt's text for a supported scanned link (its host, or the computer's address).
	static FString DescribeScannedLink(const FString& Link, bool& bOutComputer);

	// --- Packages of a computer nearby ---
	// Opens the connect-to-computer dialog (a new attempt); connects at once when asked and given
	// an address.
	void ShowLocalPackage(const FString& Address, bool bConnectNow);
	void ConnectLocalPackage(const FString& Address);
	void HandleLocalPackagePin(const FString& Pin);
	void ShowLocalPackageFound(int32 Generation);
	void OpenLocalPackage(bool bKeepCopy);
	// The PIN page's message for the tries left after a wrong PIN.
	static FString WrongPinMessage(int32 TriesLeft);

	// The portal's description of where it runs now.
	FVornicLaunchContext CurrentContext() const;
	// The device description: the viewer's player controller's copy when there is one, else the
	// hardware manager's.
	FDeviceData CurrentDevice() const;

	bool bQrLocalPackageOnly = false;
	int32 ConnectGeneration = 0;
	FVornicLocalPackageInfo CurrentLocalPackage;
	FString PendingLanguageGuid;
	FString PendingLanguageArguments;
	FString PendingLanguageLessonGuid;
	bool bPendingLanguageFlag = false;
	// Label shown in the modal -> locale tag (labels compare ignoring case).
	TMap<FString, FString> VoiceLanguageTags;
	TMap<FString, FString> WrittenLanguageTags;
	FString ResourceGuid;
	FString ResourceArgument;
	FString ResourceLessonGuid;
	bool bResourceFlag = false;
	UPROPERTY(Transient)
	UVornicNewPortalDesktopModeSelect* ModeSelectScreen = nullptr;

private:
	// The answer of attempt Generation may still be shown: the dialog is up and no newer attempt began.
	class UVornicNewPortalDesktopConnectModal* LiveConnectModal(int32 Generation) const;
	static FString FindTag(const TMap<FString, FString>& Tags, const FString& Label);
};
