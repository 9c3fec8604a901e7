// The launch description of a viewer run and the game state's record of the start choice.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "System/VornicRIZiziriEnums.h"

class AVornicVRCamera;
struct FDeviceData;

// Settings of a director-camera run: which cameras render which frames where.
struct VORNICRIZIZIRI_API FVornicDirectorCameraData
{
	TArray<FVornicGUID> CameraIds;
	int32 StartFrame = 0;
	int32 EndFrame = 0;
	int32 RenderWidth = 0;
	int32 RenderHeight = 0;
	FString OutputFolder;
	float FOV = 0.0f;
	bool bRender360 = false;
};

// A navigation switch of the launch options and login options and the mode it asks for, in the order
// they are tried. "VR" and "ARMode" are not listed: their mode depends on the device.
struct FVornicNavigationSwitch
{
	const TCHAR* Name;
	ENavigationMode Mode;
};
VORNICRIZIZIRI_API TArrayView<const FVornicNavigationSwitch> VornicNavigationSwitches();

// What a viewer run opens and how, parsed from an argument text: options are a dash, a key, an
// equals sign and a value (the dash may be left out, a quoted value may hold spaces); switches are
// a dash and a name standing alone.
struct VORNICRIZIZIRI_API FLaunchData
{
	FString Arguments;
	FString Protocol;
	FString Scene;
	FString SceneGuid;
	FString KeyLogin;
	// KeyLogin came from the protocol link, not from the command line: signing in with it needs the
	// user's yes.
	bool bKeyLoginFromLink = false;
	FString SeamlessScene;
	FString LocalPackage;
	FString Schedule;
	FString Invite;
	bool bTinCanAPI = false;
	FString ContentGuid;
	FString LearningGuid;
	FString LessonGuid;
	FString TinCanJson;
	FString ServerJson;
	ENavigationMode NavigationMode = ENavigationMode::eNone;
	bool bMixedReality = false;
	bool bPortalMode = false;
	bool b360Image = false;
	FString VoiceCommandsLocale;
	FString WrittenLocale;
	int32 Quality = -1;
	FString HomeGuid;
	FVornicDirectorCameraData DirectorCameraData;
	bool bSM = false;

	FLaunchData() = default;
	explicit FLaunchData(FString Args);

	// The value of option Key in Arguments, or Default when it is missing or empty.
	FString GetArgValue(FString Key, FString Default) const;
	// The same in another argument text. Blanks right after the "=" are skipped unless
	// bBlanksBeforeValue is false: then they end an empty value, and what follows them is another
	// argument, never this option's value.
	static FString ArgValueIn(const FString& Text, FString Key, FString Default, bool bBlanksBeforeValue = true);
	// True when Arguments holds the switch as "-Name" or "/Name" standing alone (outside quotes).
	bool HasSwitch(const FString& Name) const;

	// The navigation the switches ask for on this device (first rule that applies).
	ENavigationMode GetNavigationType() const;
	ENavigationMode GetNavigationType(const FDeviceData& Device, bool bMobilePlatform) const;
	void RefreshNavigationMode();

	FVornicDirectorCameraData GetDirectorCameraIniData(bool b360) const;

	// Appends the query parameters of Protocol to Arguments as options and switches. Names must be
	// plain words; values holding a double quote or a control character are dropped, and the
	// learning-launch options (tcapi, tcjson) are never taken from a link.
	void HandleProtocol();
	// Appends a space and the text of the file (nothing when it cannot be read).
	void HandleDebugProtocol(const FString& FilePath);

	// The scene of the process's own command line as the loading pawn must see it: a relative name
	// that is a file, or that can only mean one (it has a folder or an extension), is made absolute
	// against the working folder; web addresses, absolute paths and bare package ids stay as given.
	static FString ResolveCommandLineScene(const FString& Scene);

private:
	void Parse();
};

// The game state's record of how the run started; document fields are filled when the scene opens.
struct VORNICRIZIZIRI_API FVornicViewerStartData
{
	bool bHasStartView = false;
	FVector StartPosition = FVector::ZeroVector;
	FVector StartDirection = FVector::ForwardVector;
	float FieldOfView = 0.0f;
	AVornicVRCamera* StartCamera = nullptr;
	bool bNoGroundNode = true;
	ENavigationMode DocumentNavigationMode = ENavigationMode::eNone;
	bool bMRMode = false;
	bool bFlyMode = false;
	bool bExploreMode = false;
	bool bDisableVRFlyingCollision = false;
	bool bEnableVRFlying = false;
	FString VoiceCommandsLanguageTag;
	FString WrittenLanguageTag;
	ENavigationMode NavigationType = ENavigationMode::eNone;
	bool bPortalMode = false;
	bool b360Image = false;
	int32 Quality = -1;

	// NavigationType, with the first-person VR mode resolved for this device.
	ENavigationMode GetNavigationType() const;
	ENavigationMode GetNavigationType(const FDeviceData& Device) const;
};

// A voice command of the scene: its identity, its name and its phrases per language tag (one tag
// may hold several phrases, kept in the order the reader added them).
struct VORNICRIZIZIRI_API FVornicVoiceCommand
{
	FVornicGUID CommandGUID;
	FString CommandName;
	TMultiMap<FString, FString> LocalizedCommands;

	// The phrases whose tag equals LanguageTag ignoring case (whole tag only), in element order.
	TArray<FString> GetLocalizedCommand(FString LanguageTag) const;
};

inline uint32 GetTypeHash(const FVornicVoiceCommand& Command)
{
	return GetTypeHash(Command.CommandGUID);
}
