// The viewer's voice chat entry point, one for the process: the voice settings, the voice engine
// started on first use (the voice library, one voice room, the microphone and the echo canceller),
// party and named rooms joined with a token from the voice token service, the participant records,
// one speaker per remote participant (their voices, positional or plain), this user's input and
// output muting, the audio input and output devices and their watch, capture paused in the
// background, and the console command "Vornic.Voice.Status".
#pragma once

#include "Containers/Ticker.h"
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "HAL/CriticalSection.h"
#include "Math/Vector.h"
#include "Templates/SharedPointer.h"
#include "Templates/UniquePtr.h"
#include "VornicAudioDevice.h"

class AActor;
class FLiveKitEchoCanceller;
class FLiveKitMicrophone;
class FLiveKitRoom;
class FVornicVoiceRoomObserver;
class UVornicVoiceDeviceProbe;
class UVornicVoiceSpeaker;
class USoundAttenuation;

enum class EVornicVoiceState : uint8
{
	Disconnected = 0,
	Connecting = 1,
	Connected = 2,
	Reconnecting = 3,
	Failed = 4,
};

// A participant of the voice room as the viewer shows it.
struct FVornicVoiceParticipant
{
	FString Identity;
	FString DisplayName;
	bool bIsLocal = false;
	bool bIsSpeaking = false;
	bool bIsMuted = false;
	bool bHasAudio = false;
};

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicOnVoiceStateChanged, EVornicVoiceState);
DECLARE_MULTICAST_DELEGATE_OneParam(FVornicOnParticipantChanged, const FVornicVoiceParticipant&);
DECLARE_DELEGATE_OneParam(FVornicOnNewInputDevice, const FVornicAudioDevice&);
DECLARE_MULTICAST_DELEGATE(FVornicOnAudioDevicesChanged);

class VORNICLIVEKIT_API FVornicVoiceManager
{
public:
	static FVornicVoiceManager& Get();
	FVornicVoiceManager();
	~FVornicVoiceManager();

	static constexpr const TCHAR* SettingsSection = TEXT("/Script/VornicLiveKit.Voice");
	// The voice token service used when the settings name none that is usable.
	static constexpr const TCHAR* DefaultServiceUrl = TEXT("https://voice.vornic.com");

	// Once per start (again only after Shutdown): the settings, and on a client the device list, its
	// watch every 3 s and the background hooks. The voice engine starts on the first join.
	void Init(bool bInIsDedicatedServer);
	// Undoes Init and the engine start.
	void Shutdown();
	// Starts the voice engine once (never retried until Shutdown and Init); whether it runs.
	bool EnsureVoiceEngine();
	void LoadSettings();

	// Broadcast only when the state really changes.
	FVornicOnVoiceStateChanged OnVoiceStateChanged;
	// A participant record added, changed or removed (a removed one once more with its speaking and
	// audio flags cleared).
	FVornicOnParticipantChanged OnParticipantChanged;
	// Executed for each input device the watch finds new; broadcast when the list changed.
	FVornicOnNewInputDevice OnNewInputDevice;
	FVornicOnAudioDevicesChanged OnAudioDevicesChanged;

	// Stores the identity made safe for the room (true when it is non-empty); connects nothing.
	bool LoginVoice(const FString& Identity);
	// Leaves the room and forgets the identity (the display name stays).
	void LogoutVoice();
	// The party room "TN<team>_<lobby>" ("G_" and a new GUID without a lobby).
	bool JoinVoiceChannels(uint8 TeamNumber, const FString& LobbyId);
	// A named room (collaboration); true at once when already connected to it (letter case ignored).
	bool JoinVoiceRoom(const FString& RoomName, const FString& InDisplayName, int32 InMaxParticipants);
	void LeaveVoiceChannels();
	bool IsInVoiceChannel() const;

	void ToggleMuteSelfInput(bool bMute);
	void ToggleMuteSelfOutput(bool bMute);
	// Positional playback off when both locations are (within 0.0001) zero, on otherwise.
	void Set3DPositionalLocation(const FVector& SpeakerLocation, const FVector& InListenerLocation, const FVector& Forward, const FVector& Up);
	void SetPositionalEnabled(bool bEnable);
	// A remote participant's voice follows the actor (its speaker is made when needed).
	void SetSpeakerActor(const FString& Identity, AActor* Actor);
	void ClearSpeakerActor(const FString& Identity);
	AActor* GetSpeakerActor(const FString& Identity) const;
	// The speaker playing a participant, or null.
	UVornicVoiceSpeaker* FindSpeaker(const FString& Identity) const;

	// The library's thread: a remote participant's decoded PCM from one of its streams, queued into
	// its speaker. With the library's frame buffer handle, the speaker reads the bytes in place and
	// releases the buffer once they are played or dropped (true: the handle was taken); without
	// one (0), or without a speaker (false), the bytes are copied or dropped at once.
	bool HandleAudioFrame(uint64 StreamHandle, const FString& Identity, const uint8* Data, int32 NumBytes, uint64 BufferHandle = 0);

	// Participant records by identity (letter case ignored). UpdateParticipant replaces a record and
	// tells it; RemoveParticipant removes one and tells it with its speaking and audio flags cleared.
	void UpdateParticipant(const FVornicVoiceParticipant& Participant);
	void RemoveParticipant(const FString& Identity);
	TArray<FVornicVoiceParticipant> GetParticipants() const;

	// The device watch: a changed input list is taken (new devices told one by one, then the
	// change), speakers whose world went are built again; true to keep ticking.
	bool TickDevices(float DeltaTime);
	static constexpr float DeviceWatchSeconds = 3.0f;
	TArray<FVornicAudioDevice> GetAudioInputDevices();
	// The first of the capturing device, the user's choice and the system default that is present.
	FString GetActiveAudioInputDeviceId();
	FString ResolveInputDeviceName(const FString& Id);
	// The user's choice (empty: the system default); a capturing microphone moves to it at once.
	void SetAudioInputDevice(const FString& Id);
	TArray<FVornicAudioDevice> GetAudioOutputDevices() const;
	FString GetActiveAudioOutputDeviceId() const;
	void SetAudioOutputDevice(const FString& Id);

	// The attenuation every positional voice shares (made on first use, kept until Shutdown).
	USoundAttenuation* EnsureAttenuation();
	FLiveKitMicrophone* GetMicrophone() const { return Microphone.Get(); }
	FLiveKitRoom* GetRoom() const { return Room.Get(); }
	UVornicVoiceDeviceProbe* GetDeviceProbe() const { return DeviceProbe; }
	EVornicVoiceState GetState() const { return State; }
	const FString& GetLastError() const { return LastError; }
	const FString& GetCurrentRoom() const { return CurrentRoom; }
	// Writes the library, room, participants, devices and speakers to the log.
	void LogStatus();

	void HandleAppWillEnterBackground();
	void HandleAppEnteredForeground();

	// Room observer reactions (game thread).
	void HandleConnected();
	void HandleDisconnected();
	void HandleConnectFailed(const FString& Error);
	void HandleParticipantJoined(const FString& Identity, const FString& Name);
	void HandleParticipantLeft(const FString& Identity);
	void HandleParticipantMuteChanged(const FString& Identity, bool bMuted);
	void HandleActiveSpeakers(const TArray<FString>& Identities);
	UVornicVoiceSpeaker* EnsureSpeaker(const FString& Identity);
	void RemoveSpeaker(const FString& Identity);
	void RemoveAllSpeakers();
	void SetState(EVornicVoiceState NewState);

	FString LocalIdentity;
	FString DisplayName;
	bool bInputMuted = true;
	bool bOutputMuted = false;
	bool bPositional = true;
	float OutputVolume = 1.0f;
	float InputGain = 1.0f;
	// Where the last positional call put the listener.
	FVector ListenerLocation = FVector::ZeroVector;
	FVector ListenerForward = FVector::ZeroVector;
	FVector ListenerUp = FVector::ZeroVector;

	FString ServiceUrl = DefaultServiceUrl;
	int32 MaxParticipants = 0;
	bool bEchoCancellation = true;
	bool bNoiseSuppression = true;
	bool bAutoGainControl = true;
	int32 EchoCancellerDelayMs = 60;

	FString PreferredInputDeviceId;
	FString DefaultInputDeviceId;
	FString PreferredOutputDeviceId;
	TArray<FVornicAudioDevice> InputDevices;

private:
	void ConnectToRoom(const FString& RoomName, int32 InMaxParticipants);
	void StartCapture();
	void StopCaptureAndEcho();
	void ClearParticipants();
	bool ResumeCapture(float DeltaTime);
	void RefreshInputDevices();
	const FVornicAudioDevice* FindInput(const FString& Id) const;
	void TellParticipant(const FString& Identity, TFunctionRef<void(FVornicVoiceParticipant&)> Change);

	TUniquePtr<FLiveKitRoom> Room;
	TUniquePtr<FLiveKitMicrophone> Microphone;
	TSharedPtr<FLiveKitEchoCanceller, ESPMode::ThreadSafe> EchoCanceller;
	TUniquePtr<FVornicVoiceRoomObserver> RoomObserver;
	USoundAttenuation* Attenuation = nullptr;
	UVornicVoiceDeviceProbe* DeviceProbe = nullptr;
	TMap<FString, UVornicVoiceSpeaker*> Speakers;
	// The speaker each stream handle's frames went to, with the identity it was found for.
	struct FStreamSpeaker
	{
		FString Identity;
		UVornicVoiceSpeaker* Speaker = nullptr;
	};
	TMap<uint64, FStreamSpeaker> StreamSpeakers;
	// Guards Speakers and StreamSpeakers.
	mutable FCriticalSection SpeakersLock;
	TMap<FString, FVornicVoiceParticipant> Participants;
	FString CurrentRoom;
	FString LastError;
	// Counts connection attempts: a token answer is used only by the attempt that asked for it.
	uint32 ConnectAttempt = 0;
	EVornicVoiceState State = EVornicVoiceState::Disconnected;
	bool bInitialized = false;
	bool bEngineStarted = false;
	bool bIsDedicatedServer = false;
	bool bPublishing = false;
	bool bInBackground = false;
	FTSTicker::FDelegateHandle DeviceTicker;
	FTSTicker::FDelegateHandle ResumeTicker;
	FDelegateHandle BackgroundHook;
	FDelegateHandle ForegroundHook;
	// The list the device watch saw last.
	TArray<FVornicAudioDevice> WatchedDevices;
};
