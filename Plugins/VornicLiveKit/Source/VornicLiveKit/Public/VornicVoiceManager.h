// The viewer's voice chat entry point, one for the process. Built so far: the audio input and output
// devices, the user's choice among them and which one is in use (also the microphone the AI agent
// records with), the microphone that makes the voice frames, a device watch every 3 s once started
// (which also moves the microphone off a device that went away), this user's input and output muting, the positional
// listener and the actors remote participants' voices play from, and the participant records. The
// voice room itself (its connection and the remote voices' audio) is not part of this build.
#pragma once

#include "Containers/Ticker.h"
#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Math/Vector.h"
#include "Templates/UniquePtr.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicAudioDevice.h"

class AActor;
class FLiveKitMicrophone;
class UVornicVoiceDeviceProbe;
class USoundAttenuation;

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

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicOnParticipantChanged, const FVornicVoiceParticipant&);
DECLARE_DELEGATE_OneParam(FVornicOnNewInputDevice, const FVornicAudioDevice&);
DECLARE_MULTICAST_DELEGATE(FVornicOnAudioDevicesChanged);

class VORNICLIVEKIT_API FVornicVoiceManager
{
public:
	static FVornicVoiceManager& Get();
	FVornicVoiceManager();
	~FVornicVoiceManager();

	// Starts the device watch (clients only; a dedicated server has no voice); Shutdown stops it.
	void Init(bool bDedicatedServer);
	void Shutdown();
	// The device watch: a changed input list is taken (new devices told one by one, then the change),
	// and true to keep ticking.
	bool TickDevices(float DeltaTime);
	static constexpr float DeviceWatchSeconds = 3.0f;
	// Executed for each input device the watch finds new (the game instance re-selects its stored
	// microphone with it); broadcast when the list changed.
	FVornicOnNewInputDevice OnNewInputDevice;
	FVornicOnAudioDevicesChanged OnAudioDevicesChanged;

	// Mutes this user's microphone input in the voice room (it starts muted).
	void ToggleMuteSelfInput(bool bMute);
	// Mutes what this user hears.
	void ToggleMuteSelfOutput(bool bMute) { bOutputMuted = bMute; }
	bool bInputMuted = true;
	bool bOutputMuted = false;
	// Places the voice listener; positional voice is on unless every vector is zero.
	void Set3DPositionalLocation(const FVector& Location, const FVector& ListenerLocation, const FVector& Forward, const FVector& Up);
	FVector ListenerLocation = FVector::ZeroVector;
	FVector ListenerForward = FVector::ZeroVector;
	FVector ListenerUp = FVector::ZeroVector;
	bool bPositional = true;
	// The actor a participant's voice plays from (positional playback), and its end.
	void SetSpeakerActor(const FString& Identity, AActor* Actor);
	void ClearSpeakerActor(const FString& Identity);
	AActor* GetSpeakerActor(const FString& Identity) const;
	// Participants by identity (letter case ignored): adding, changing or removing one is told; a
	// removed one once more with its speaking and audio flags cleared.
	void UpdateParticipant(const FVornicVoiceParticipant& Participant);
	void RemoveParticipant(const FString& Identity);
	TArray<FVornicVoiceParticipant> GetParticipants() const;
	FVornicOnParticipantChanged OnParticipantChanged;
	// The local user's identity in the voice room; empty when not logged in to voice.
	FString LocalIdentity;
	// The name shown for the local user; the identity unless one was set.
	FString LocalDisplayName;

	// Stores the identity (without control characters) for later room joins, and as the display
	// name when none is set; connects nothing. False for an empty identity.
	bool LoginVoice(const FString& Identity);
	// Leaves the room (as LeaveVoiceChannels) and forgets the identity and display name.
	void LogoutVoice();
	// Enters the room "TN<team>_<lobby>" ("G_" and a new GUID without a lobby). False, doing nothing,
	// without an identity or when the voice engine cannot start (this build has no voice room).
	bool JoinVoiceChannels(uint8 TeamNumber, const FString& LobbyId);
	bool IsInVoiceChannel() const { return bInVoiceRoom; }
	// Enters the named room with the display name, for at most ParticipantLimit participants (the
	// configured default when 0 or less); true at once when already in that room (letter case
	// ignored). False without an identity, a room name or a voice engine (this build has none).
	bool JoinVoiceRoom(const FString& RoomName, const FString& DisplayName, int32 ParticipantLimit);
	// Disconnects the room, stops the microphone and removes the remote participants; told to the
	// participants' listeners when a room was connected.
	void LeaveVoiceChannels();
	// The room the last join asked for; empty when in none.
	FString VoiceRoomName;

	// The input devices there are now.
	TArray<FVornicAudioDevice> GetAudioInputDevices();
	// The first of the user's choice and the system default that is a present device (letter case
	// ignored); else the first device; empty without devices.
	FString GetActiveAudioInputDeviceId();
	// The name of the device with that id (letter case ignored); for an empty or unknown id the
	// active device's name; empty when neither is found.
	FString ResolveInputDeviceName(const FString& Id);
	// The user's choice (empty: the system default): a capturing microphone moves to it at once,
	// otherwise the next start and the next recording use it.
	void SetAudioInputDevice(const FString& Id);

	// The sound outputs the mixer listed at the last device watch (Name, and the identifier or the
	// name as Id); empty before the first answer.
	TArray<FVornicAudioDevice> GetAudioOutputDevices() const;
	// The user's choice of output, else the mixer's current one, else empty.
	FString GetActiveAudioOutputDeviceId() const;
	// Stores the choice (empty is ignored) and moves the game world's sound to that output.
	void SetAudioOutputDevice(const FString& Id);
	FString PreferredOutputDeviceId;

	// The attenuation every positional voice shares (made on first use, kept until Shutdown).
	USoundAttenuation* EnsureAttenuation();

	// The microphone of the voice room (made by Init; null before).
	FLiveKitMicrophone* GetMicrophone() const { return Microphone.Get(); }
	UVornicVoiceDeviceProbe* GetDeviceProbe() const { return DeviceProbe; }

	FString PreferredInputDeviceId;
	// The system default at the last query.
	FString DefaultInputDeviceId;
	TArray<FVornicAudioDevice> InputDevices;

private:
	bool bInVoiceRoom = false;
	void RefreshInputDevices();
	TUniquePtr<FLiveKitMicrophone> Microphone;
	UVornicVoiceDeviceProbe* DeviceProbe = nullptr;
	USoundAttenuation* Attenuation = nullptr;
	FTSTicker::FDelegateHandle DeviceTicker;
	// The list the device watch saw last.
	TArray<FVornicAudioDevice> WatchedDevices;
	// Lower-case identity -> speaker actor, and participant.
	TMap<FString, TWeakObjectPtr<AActor>> SpeakerActors;
	TMap<FString, FVornicVoiceParticipant> Participants;
	const FVornicAudioDevice* FindInput(const FString& Id) const;
};
