// Entry points of services in other areas of the viewer (voice, chat, stereo output, the
// running scene's game mode, game state and controller) that the game instance drives. Each area
// fills its entries when its unit loads; an entry that is not set is skipped.
#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"

class UObject;
class UWorld;

// What ReloadScene needs to know about the scene that runs.
struct FVornicRunningScene
{
	FString ContentGuid;
	FString VoiceCommandsLanguageTag;
	FString WrittenLanguageTag;
	// The controller is in a VR navigation mode.
	bool bVRMode = false;
	// The controller's multi-user mixed-reality option.
	bool bMRModeOption = false;
};

struct VORNICRIZIZIRI_API FVornicGameInstanceLinks
{
	static FVornicGameInstanceLinks& Get();
	// The entries as the areas fill them, which Get starts from.
	static FVornicGameInstanceLinks Defaults();

	// Voice chat.
	TFunction<void(bool bIsDedicatedServer)> InitVoice;
	TFunction<void()> ShutdownVoice;
	TFunction<void(const FString& DeviceName)> SetAudioInputDevice;
	// Binds Handler (weakly, through Owner) to the microphone-added event; the handler gets the
	// new device's identifier.
	TFunction<void(UObject* Owner, TFunction<void(const FString& DisplayName)> Handler)> BindMicAdded;
	// The listener back at the origin, facing forward and upright (positional playback off).
	TFunction<void()> ResetPositionalVoice;

	// Chat (XMPP) manager.
	TFunction<void()> ShutdownChat;

	// Stereo display output.
	TFunction<bool()> InstallStereoDevice;
	TFunction<void()> InstallResolutionCap;
	TFunction<void()> UninstallResolutionCap;
	// True when the stereoscopic mode shows the scene on its own screen.
	TFunction<bool(const FString& ScenePath)> LaunchSceneOnStereoScreen;
	TFunction<bool()> IsStereoscopicModeActive;

	// The running scene of a world; false when its game state, game mode or first player controller
	// are not the viewer's own classes. Not set: read from those classes themselves.
	TFunction<bool(UWorld* World, FVornicRunningScene& Out)> DescribeRunningScene;
	// True inside a relay collaboration session. Not set: the collaboration scene session decides.
	TFunction<bool(UWorld* World)> IsRelaySession;
};
