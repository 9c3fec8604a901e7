/*
 * Runs the voice session: it fetches a token, opens the room, sends the microphone and plays
 * remote voices through speaker objects. Init comes first, then LoginVoice, then a join, which
 * starts the voice library through EnsureVoiceEngine. The room reports back through
 * FVornicVoiceRoomObserver to the Handle methods. Captured frames pass from the microphone through
 * the echo canceller to the room; received ones pass through HandleAudioFrame to a speaker.
 * SpeakersLock guards Speakers and StreamSpeakers, and ConnectAttempt decides which token answer
 * still counts.
 */
#include "VornicVoiceManager.h"

#include "VoiceWorlds.h"

#include "AudioMixerBlueprintLibrary.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "HAL/IConsoleManager.h"
#include "LiveKitEchoCanceller.h"
#include "LiveKitFfi.h"
#include "LiveKitMicrophone.h"
#include "LiveKitRoom.h"
#include "LiveKitTokenClient.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/CoreDelegates.h"
#include "Misc/Guid.h"
#include "Misc/ScopeLock.h"
#include "Sound/SoundAttenuation.h"
#include "Sound/SoundWaveProcedural.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "VornicVoiceDeviceProbe.h"
#include "VornicVoiceSpeaker.h"

#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogVornicVoice, Log, All);

// Hands the room's reports to the manager.
class FVornicVoiceRoomObserver : public ILiveKitRoomObserver
{
public:
	explicit FVornicVoiceRoomObserver(FVornicVoiceManager* InManager) : Manager(InManager) {}
	void OnRoomConnected() override { Manager->HandleConnected(); }
	void OnRoomConnectFailed(const FString& Error) override { Manager->HandleConnectFailed(Error); }
	void OnRoomDisconnected() override { Manager->HandleDisconnected(); }
	// A reconnect changes the state alone: participants, speakers and capture stay, unlike in
	// HandleDisconnected.
	void OnRoomReconnecting() override { Manager->SetState(EVornicVoiceState::Reconnecting); }
	void OnRoomReconnected() override { Manager->SetState(EVornicVoiceState::Connected); }
	void OnParticipantJoined(const FString& Identity, const FString& Name) override { Manager->HandleParticipantJoined(Identity, Name); }
	void OnParticipantLeft(const FString& Identity) override { Manager->HandleParticipantLeft(Identity); }
	void OnParticipantAudioAvailable(const FString& Identity) override { Manager->EnsureSpeaker(Identity); }
	void OnParticipantAudioLost(const FString& Identity) override { Manager->RemoveSpeaker(Identity); }
	void OnParticipantMuteChanged(const FString& Identity, bool bMuted) override { Manager->HandleParticipantMuteChanged(Identity, bMuted); }
	void OnActiveSpeakersChanged(const TArray<FString>& Identities) override { Manager->HandleActiveSpeakers(Identities); }
	bool OnAudioFrame(uint64 StreamHandle, const FString& Identity, const uint8* Data, int32 NumBytes, uint64 BufferHandle) override
	{
		return Manager->HandleAudioFrame(StreamHandle, Identity, Data, NumBytes, BufferHandle);
	}
	// Null while the identity has no speaker; EnsureSpeaker gives the room the sink itself once it
	// has made one.
	ILiveKitAudioSink* FindAudioSink(const FString& Identity) override
	{
		UVornicVoiceSpeaker* Speaker = Manager->FindSpeaker(Identity);
		return Speaker ? Speaker->GetAudioSink() : nullptr;
	}

private:
	// Not owned: the manager holds this observer and, in Shutdown, drops it after the room that
	// reports to it.
	FVornicVoiceManager* Manager;
};

namespace VornicVoiceManagerCommands
{
	// Registered as a static object; the lambda asks for the manager when the command runs, so
	// registering does not create it.
	FAutoConsoleCommand StatusCommand(TEXT("Vornic.Voice.Status"), TEXT("Print the state of the Vornic voice client: library, room, participants, devices."),
		FConsoleCommandDelegate::CreateLambda([] { FVornicVoiceManager::Get().LogStatus(); }));

	const TCHAR* StateName(EVornicVoiceState State)
	{
		switch (State)
		{
		case EVornicVoiceState::Connecting: return TEXT("Connecting");
		case EVornicVoiceState::Connected: return TEXT("Connected");
		case EVornicVoiceState::Reconnecting: return TEXT("Reconnecting");
		case EVornicVoiceState::Failed: return TEXT("Failed");
		default: return TEXT("Disconnected");
		}
	}
}

FVornicVoiceManager& FVornicVoiceManager::Get()
{
	// The ticker and the library binding exist first, so that they outlive the manager at exit.
	FTSTicker::GetCoreTicker();
	FLiveKitFfi::Get();
	static FVornicVoiceManager Instance;
	return Instance;
}

FVornicVoiceManager::FVornicVoiceManager() = default;

// After Shutdown there is nothing left to do here, as the ticker handles, the microphone and the
// room are already reset.
FVornicVoiceManager::~FVornicVoiceManager()
{
	// At process exit the objects (and the voice library's own state) may be gone already: only the
	// tickers and the capture are let go; a room still open is left to the process's end, with its
	// observer, rather than calling into the library.
	if (DeviceTicker.IsValid())
	{
		FTSTicker::GetCoreTicker().RemoveTicker(DeviceTicker);
	}
	if (ResumeTicker.IsValid())
	{
		FTSTicker::GetCoreTicker().RemoveTicker(ResumeTicker);
	}
	Microphone.Reset();
	if (Room)
	{
		FLiveKitRoom* LeftOpen = Room.Release();
		FVornicVoiceRoomObserver* ItsObserver = RoomObserver.Release();
		(void)LeftOpen;
		(void)ItsObserver;
	}
}

// A key missing from the ini leaves its variable as it was. Init therefore sets bPositional before
// calling this, while the service address and the participant limit are reset here.
void FVornicVoiceManager::LoadSettings()
{
	ServiceUrl = DefaultServiceUrl;
	// Zero means no limit: RequestToken then leaves the field out.
	MaxParticipants = 0;
	if (!GConfig)
	{
		return;
	}
	FString Url;
	if (GConfig->GetString(SettingsSection, TEXT("ServiceUrl"), Url, GEngineIni))
	{
		Url.TrimStartAndEndInline();
		// The length check matters for a lone quote, which both starts and ends with one and has
		// no inside to keep.
		if (Url.Len() >= 2 && Url.StartsWith(TEXT("\"")) && Url.EndsWith(TEXT("\"")))
		{
			Url = Url.Mid(1, Url.Len() - 2);
		}
		// A value with another scheme, or none, leaves the default address in place.
		if (Url.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase) || Url.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase))
		{
			ServiceUrl = Url;
		}
	}
	GConfig->GetInt(SettingsSection, TEXT("MaxParticipants"), MaxParticipants, GEngineIni);
	GConfig->GetBool(SettingsSection, TEXT("bPositionalByDefault"), bPositional, GEngineIni);
	GConfig->GetBool(SettingsSection, TEXT("bEchoCancellation"), bEchoCancellation, GEngineIni);
	GConfig->GetBool(SettingsSection, TEXT("bNoiseSuppression"), bNoiseSuppression, GEngineIni);
	GConfig->GetBool(SettingsSection, TEXT("bAutoGainControl"), bAutoGainControl, GEngineIni);
	GConfig->GetInt(SettingsSection, TEXT("EchoCancellerDelayMs"), EchoCancellerDelayMs, GEngineIni);
}

// Replaces the whole array, so a pointer got from FindInput must not be used after this call.
void FVornicVoiceManager::RefreshInputDevices()
{
	InputDevices = FLiveKitMicrophone::EnumerateDevices();
	DefaultInputDeviceId = FLiveKitMicrophone::GetDefaultDeviceId();
}

// Repeated calls do nothing until Shutdown. A dedicated server loads its settings and stops there:
// it gets no devices, tickers or microphone, and EnsureVoiceEngine refuses its joins.
void FVornicVoiceManager::Init(bool bInIsDedicatedServer)
{
	if (bInitialized)
	{
		return;
	}
	bIsDedicatedServer = bInIsDedicatedServer;
	bInitialized = true;
	bPositional = true;
	LoadSettings();
	if (bIsDedicatedServer)
	{
		return;
	}
	if (!DeviceProbe)
	{
		DeviceProbe = NewObject<UVornicVoiceDeviceProbe>(GetTransientPackage());
		// Rooted so that garbage collection leaves it alone; Shutdown takes it off the root again.
		DeviceProbe->AddToRoot();
	}
	RefreshInputDevices();
	// The starting point for TickDevices, so that devices present now are not announced as new.
	WatchedDevices = InputDevices;
	// The microphone is there from the start, so that the devices in use can be told (the AI agent
	// records with it); the voice engine gives it its frame sink.
	if (!Microphone)
	{
		Microphone = MakeUnique<FLiveKitMicrophone>();
		Microphone->bMuted = bInputMuted;
	}
	// A raw binding does not follow the manager's lifetime, so the handles are kept and must be
	// removed before it goes away.
	DeviceTicker = FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateRaw(this, &FVornicVoiceManager::TickDevices), DeviceWatchSeconds);
	BackgroundHook = FCoreDelegates::ApplicationWillEnterBackgroundDelegate.AddRaw(this, &FVornicVoiceManager::HandleAppWillEnterBackground);
	ForegroundHook = FCoreDelegates::ApplicationHasEnteredForegroundDelegate.AddRaw(this, &FVornicVoiceManager::HandleAppEnteredForeground);
}

bool FVornicVoiceManager::EnsureVoiceEngine()
{
	if (!bInitialized || bIsDedicatedServer)
	{
		return false;
	}
	FLiveKitFfi& Ffi = FLiveKitFfi::Get();
	// One try per Init: the flag is set before the library starts, so after a failed start later
	// calls end here with false until Shutdown clears it.
	if (bEngineStarted)
	{
		return Room.IsValid() && Ffi.IsInitialized();
	}
	bEngineStarted = true;
	if (!Ffi.Initialize())
	{
		LastError = Ffi.GetLastError();
		return false;
	}
	// The room gets a pointer to the observer, so the observer is made first and, in Shutdown,
	// destroyed last.
	RoomObserver = MakeUnique<FVornicVoiceRoomObserver>(this);
	Room = MakeUnique<FLiveKitRoom>(RoomObserver.Get());
	if (Microphone)
	{
		Microphone->Stop();
	}
	// A new microphone gets its frame handler before it is started, so the capture thread does not
	// meet a handler that is still being assigned.
	Microphone = MakeUnique<FLiveKitMicrophone>();
	Microphone->bMuted = bInputMuted;
	// A gain of 6 becomes 4, and a negative one becomes 0, which is silence.
	Microphone->Gain = FMath::Clamp(InputGain, 0.0f, 4.0f);
	// Capture thread: the echo canceller works on the frame in place, then the room sends it.
	Microphone->OnFrame = [this](const int16* Samples, int32 Count) {
		// The samples arrive read-only but the canceller writes in place, hence a copy. The buffer
		// belongs to the thread and does not shrink, so frames of a steady size cause no new
		// allocation.
		thread_local TArray<int16> Frame;
		Frame.SetNum(Count, EAllowShrinking::No);
		std::memcpy(Frame.GetData(), Samples, sizeof(int16) * Count);
		if (FLiveKitEchoCanceller* Echo = EchoCanceller.Get())
		{
			Echo->ProcessCaptureFrame(Frame.GetData(), Count, FLiveKitMicrophone::FrameRate, 1);
		}
		if (FLiveKitRoom* Target = Room.Get())
		{
			Target->CaptureMicrophoneFrame(Frame.GetData(), Count);
		}
	};
	// The noise and gain options are handed to the canceller, so with echo cancellation off none
	// is made and they have no effect here. It is created before capture starts, because the
	// capture thread reads this pointer without a lock.
	if (bEchoCancellation)
	{
		EchoCanceller = FLiveKitEchoCanceller::Create(bNoiseSuppression, bAutoGainControl, EchoCancellerDelayMs);
	}
	return true;
}

void FVornicVoiceManager::Shutdown()
{
	if (!bInitialized)
	{
		return;
	}
	// Cleared first: LeaveVoiceChannels below may broadcast a state change, and a listener that
	// tries to join from there is refused by EnsureVoiceEngine.
	bInitialized = false;
	bEngineStarted = false;
	if (DeviceTicker.IsValid())
	{
		FTSTicker::GetCoreTicker().RemoveTicker(DeviceTicker);
		DeviceTicker.Reset();
	}
	if (ResumeTicker.IsValid())
	{
		FTSTicker::GetCoreTicker().RemoveTicker(ResumeTicker);
		ResumeTicker.Reset();
	}
	FCoreDelegates::ApplicationWillEnterBackgroundDelegate.Remove(BackgroundHook);
	FCoreDelegates::ApplicationHasEnteredForegroundDelegate.Remove(ForegroundHook);
	BackgroundHook.Reset();
	ForegroundHook.Reset();
	// Needs the room still alive, to disconnect it and to detach the speakers' sinks.
	LeaveVoiceChannels();
	// The capture thread reads the room and the echo canceller: it ends first.
	if (Microphone)
	{
		Microphone->Stop();
	}
	Microphone.Reset();
	EchoCanceller.Reset();
	Room.Reset();
	RoomObserver.Reset();
	// Catches speakers made since LeaveVoiceChannels. The room is gone by now, so no sinks are
	// detached here.
	RemoveAllSpeakers();
	Participants.Reset();
	if (Attenuation)
	{
		Attenuation->RemoveFromRoot();
		Attenuation = nullptr;
	}
	if (DeviceProbe)
	{
		DeviceProbe->RemoveFromRoot();
		DeviceProbe = nullptr;
	}
	// Last, after the room that works through the library has been destroyed.
	FLiveKitFfi::Get().Shutdown();
}

// Listeners hear of real changes only. State is stored before the broadcast, so a listener that
// reads it back sees the new value.
void FVornicVoiceManager::SetState(EVornicVoiceState NewState)
{
	if (State == NewState)
	{
		return;
	}
	State = NewState;
	OnVoiceStateChanged.Broadcast(NewState);
}

// Nothing is sent here. The identity is stored in the form RequestToken would send, so "a b" is
// kept as "a-b" and matches later comparisons. A display name set earlier is left alone.
bool FVornicVoiceManager::LoginVoice(const FString& Identity)
{
	if (Identity.IsEmpty())
	{
		return false;
	}
	LocalIdentity = FLiveKitTokenClient::SanitizeIdentity(Identity);
	if (DisplayName.IsEmpty())
	{
		DisplayName = LocalIdentity;
	}
	return true;
}

// With the identity empty, both join methods return false until the next LoginVoice. DisplayName
// is kept.
void FVornicVoiceManager::LogoutVoice()
{
	LeaveVoiceChannels();
	LocalIdentity.Empty();
}

// While a token is still being fetched no room handle has been opened for it, so this can be false
// in the Connecting state; JoinVoiceRoom checks that state separately.
bool FVornicVoiceManager::IsInVoiceChannel() const { return Room.IsValid() && Room->RoomHandle != 0; }

// True means the join was started, not that it succeeded; the outcome arrives as a state change.
bool FVornicVoiceManager::JoinVoiceChannels(uint8 TeamNumber, const FString& LobbyId)
{
	if (!EnsureVoiceEngine() || LocalIdentity.IsEmpty())
	{
		return false;
	}
	if (IsInVoiceChannel())
	{
		LeaveVoiceChannels();
	}
	// Team 2 in lobby "abc" gets the room "TN2_abc". Without a lobby a new GUID makes the name, so
	// two such joins do not meet in the same room.
	const FString Group = !LobbyId.IsEmpty() ? LobbyId : FString::Printf(TEXT("G_%s"), *FGuid::NewGuid().ToString(EGuidFormats::DigitsWithHyphens).ToUpper());
	ConnectToRoom(FString::Printf(TEXT("TN%d_%s"), static_cast<int32>(TeamNumber), *Group), MaxParticipants);
	return true;
}

bool FVornicVoiceManager::JoinVoiceRoom(const FString& RoomName, const FString& InDisplayName, int32 InMaxParticipants)
{
	if (!EnsureVoiceEngine() || LocalIdentity.IsEmpty() || RoomName.IsEmpty())
	{
		return false;
	}
	if (!InDisplayName.IsEmpty())
	{
		DisplayName = InDisplayName;
	}
	if (IsInVoiceChannel())
	{
		// Asking again for the open room, in whatever letter case, keeps the session running.
		if (CurrentRoom.Equals(RoomName, ESearchCase::IgnoreCase))
		{
			return true;
		}
		LeaveVoiceChannels();
	}
	else if (State == EVornicVoiceState::Connecting)
	{
		// Leaving raises ConnectAttempt, so the token answer still on its way is ignored when it
		// comes.
		LeaveVoiceChannels();
	}
	// A limit below 1 falls back to the configured one; if that is 0 too, none is sent.
	ConnectToRoom(RoomName, InMaxParticipants < 1 ? MaxParticipants : InMaxParticipants);
	return true;
}

void FVornicVoiceManager::ConnectToRoom(const FString& RoomName, int32 InMaxParticipants)
{
	CurrentRoom = RoomName;
	SetState(EVornicVoiceState::Connecting);
	// State and attempt number are set before the request, because RequestToken can answer before
	// it returns, and the check in the callback relies on both.
	const uint32 Attempt = ++ConnectAttempt;
	FLiveKitTokenClient::RequestToken(ServiceUrl, CurrentRoom, LocalIdentity, DisplayName, InMaxParticipants,
		FLiveKitTokenClient::FOnDone::CreateLambda([this, Attempt](const FLiveKitTokenClient::FResult& Result) {
			// An answer for an attempt that was left or replaced changes nothing.
			if (Attempt != ConnectAttempt || State != EVornicVoiceState::Connecting)
			{
				return;
			}
			if (!Result.bSuccess)
			{
				LastError = Result.Error;
				SetState(EVornicVoiceState::Failed);
				return;
			}
			// The service may hand out another identity. It is adopted before connecting, so that
			// the local participant is entered under the name the room knows. A difference in
			// letter case alone is ignored.
			if (!Result.Identity.IsEmpty() && !Result.Identity.Equals(LocalIdentity, ESearchCase::IgnoreCase))
			{
				LocalIdentity = Result.Identity;
			}
			// Success here only means that connecting has begun: the state stays Connecting until
			// the room reports through HandleConnected or HandleConnectFailed.
			if (!Room || !Room->Connect(Result.Url, Result.Token, LocalIdentity))
			{
				LastError = TEXT("the voice room would not open");
				SetState(EVornicVoiceState::Failed);
			}
		}));
}

void FVornicVoiceManager::HandleConnectFailed(const FString& Error)
{
	// Stored before the state changes, so a listener told of the failure can already read the
	// reason.
	LastError = Error;
	SetState(EVornicVoiceState::Failed);
}

void FVornicVoiceManager::StartCapture()
{
	if (!Microphone || !Room)
	{
		return;
	}
	const bool bStarted = Microphone->Start(PreferredInputDeviceId);
	// If the device did not start, the track is muted whatever the user chose; otherwise it
	// follows bInputMuted.
	Room->SetMicrophoneTrackMuted(bStarted ? bInputMuted : true);
}

void FVornicVoiceManager::HandleConnected()
{
	SetState(EVornicVoiceState::Connected);
	LastError.Empty();
	FVornicVoiceParticipant& Local = Participants.FindOrAdd(LocalIdentity);
	Local.Identity = LocalIdentity;
	Local.DisplayName = DisplayName;
	Local.bIsLocal = true;
	Local.bIsMuted = bInputMuted;
	// Copied now because the broadcast comes last: by then an added participant may have moved the
	// map's entries, leaving the reference invalid.
	const FVornicVoiceParticipant Told = Local;
	if (Room)
	{
		Room->PublishMicrophone();
		Room->SetMicrophoneTrackMuted(bInputMuted);
	}
	// Tells ResumeCapture that a microphone track is wanted. When the connection completes in the
	// background, capture is skipped below and HandleAppEnteredForeground schedules it from this
	// flag.
	bPublishing = true;
	if (!bInBackground)
	{
		StartCapture();
	}
	if (EchoCanceller)
	{
		EchoCanceller->Start();
	}
	OnParticipantChanged.Broadcast(Told);
}

// The microphone stops first, so that no captured frame reaches the canceller while it stops. Both
// objects are kept for the next connection.
void FVornicVoiceManager::StopCaptureAndEcho()
{
	if (Microphone)
	{
		Microphone->Stop();
	}
	if (EchoCanceller)
	{
		EchoCanceller->Stop();
	}
}

// For a disconnect reported by the room. Unlike LeaveVoiceChannels it keeps CurrentRoom.
// Participants are dropped without a broadcast for each; the state change comes last, when the
// lists are already empty.
void FVornicVoiceManager::HandleDisconnected()
{
	RemoveAllSpeakers();
	Participants.Reset();
	bPublishing = false;
	StopCaptureAndEcho();
	SetState(EVornicVoiceState::Disconnected);
}

// Also works with no room open, which is how JoinVoiceRoom gives up a pending attempt. It ends in
// Disconnected even after a failure.
void FVornicVoiceManager::LeaveVoiceChannels()
{
	// A token answer still under way is for nobody now.
	++ConnectAttempt;
	if (Room)
	{
		Room->Disconnect();
	}
	bPublishing = false;
	StopCaptureAndEcho();
	RemoveAllSpeakers();
	Participants.Reset();
	CurrentRoom.Empty();
	SetState(EVornicVoiceState::Disconnected);
}

// Finds or creates the entry, applies Change and broadcasts a copy, since a listener may alter
// Participants and so invalidate the reference. Callers that must not create an entry check
// Contains first.
void FVornicVoiceManager::TellParticipant(const FString& Identity, TFunctionRef<void(FVornicVoiceParticipant&)> Change)
{
	FVornicVoiceParticipant& Entry = Participants.FindOrAdd(Identity);
	// Audio or mute reports can come before the join report. The new entry then gets its identity
	// and local flag here, and its name later from HandleParticipantJoined.
	if (Entry.Identity.IsEmpty())
	{
		Entry.Identity = Identity;
		Entry.bIsLocal = Identity.Equals(LocalIdentity, ESearchCase::IgnoreCase);
	}
	Change(Entry);
	const FVornicVoiceParticipant Told = Entry;
	OnParticipantChanged.Broadcast(Told);
}

void FVornicVoiceManager::HandleParticipantJoined(const FString& Identity, const FString& Name)
{
	TellParticipant(Identity, [&](FVornicVoiceParticipant& Entry) {
		Entry.Identity = Identity;
		Entry.DisplayName = Name;
		Entry.bIsLocal = Identity.Equals(LocalIdentity, ESearchCase::IgnoreCase);
	});
}

void FVornicVoiceManager::HandleParticipantLeft(const FString& Identity)
{
	// The speaker goes first, while the participant is still listed, so listeners hear that the
	// audio ended before RemoveParticipant sends the final report.
	RemoveSpeaker(Identity);
	RemoveParticipant(Identity);
}

void FVornicVoiceManager::HandleParticipantMuteChanged(const FString& Identity, bool bMuted)
{
	TellParticipant(Identity, [bMuted](FVornicVoiceParticipant& Entry) {
		Entry.bIsMuted = bMuted;
		// Muting ends the speaking mark at once; unmuting does not bring it back, which is left to
		// the next HandleActiveSpeakers.
		Entry.bIsSpeaking = Entry.bIsSpeaking && !bMuted;
	});
}

// Identities is taken as the full set of speakers: whoever is not in it is marked silent. If A was
// speaking and the list is now just B, both A and B are broadcast, and a silent C is not.
void FVornicVoiceManager::HandleActiveSpeakers(const TArray<FString>& Identities)
{
	// Changes are collected first, because a listener called inside the loop could alter the map
	// being walked.
	TArray<FVornicVoiceParticipant> Changed;
	for (auto& Pair : Participants)
	{
		const bool bSpeaking = Identities.ContainsByPredicate([&Pair](const FString& Identity) { return Identity.Equals(Pair.Value.Identity, ESearchCase::IgnoreCase); });
		if (Pair.Value.bIsSpeaking != bSpeaking)
		{
			Pair.Value.bIsSpeaking = bSpeaking;
			Changed.Add(Pair.Value);
		}
	}
	for (const FVornicVoiceParticipant& Participant : Changed)
	{
		OnParticipantChanged.Broadcast(Participant);
	}
}

// Returns the existing speaker or makes one, so the result is not null. A new one is set up
// completely before it enters the map, where HandleAudioFrame can find it.
UVornicVoiceSpeaker* FVornicVoiceManager::EnsureSpeaker(const FString& Identity)
{
	{
		FScopeLock Lock(&SpeakersLock);
		if (UVornicVoiceSpeaker* const* Found = Speakers.Find(Identity))
		{
			return *Found;
		}
	}
	UVornicVoiceSpeaker* Speaker = NewObject<UVornicVoiceSpeaker>(GetTransientPackage());
	Speaker->AddToRoot();
	Speaker->SetPositional(bPositional);
	Speaker->SetHearing(!bOutputMuted);
	Speaker->SetVolume(OutputVolume);
	Speaker->Initialize(Identity, FLiveKitMicrophone::FrameRate, 1, EnsureAttenuation());
	{
		FScopeLock Lock(&SpeakersLock);
		Speakers.Add(Identity, Speaker);
		// The cache holds raw speaker pointers, so it is emptied with every change to Speakers.
		StreamSpeakers.Empty();
	}
	if (Room)
	{
		Room->SetAudioSink(Identity, Speaker->GetAudioSink());
	}
	TellParticipant(Identity, [](FVornicVoiceParticipant& Entry) { Entry.bHasAudio = true; });
	return Speaker;
}

void FVornicVoiceManager::RemoveSpeaker(const FString& Identity)
{
	UVornicVoiceSpeaker* Speaker = nullptr;
	{
		FScopeLock Lock(&SpeakersLock);
		// Taken out of the map under the lock: a frame being queued finishes first, and later ones
		// no longer find this speaker.
		Speakers.RemoveAndCopyValue(Identity, Speaker);
		StreamSpeakers.Empty();
	}
	if (!Speaker)
	{
		return;
	}
	// The room's frames stop reaching the speaker before its queue is dropped.
	if (Room)
	{
		Room->SetAudioSink(Identity, nullptr);
	}
	Speaker->Stop();
	// Unrooting has to come before MarkAsGarbage, which does not accept a rooted object.
	Speaker->RemoveFromRoot();
	Speaker->MarkAsGarbage();
	// Without this check TellParticipant would create a new entry for somebody already removed.
	if (Participants.Contains(Identity))
	{
		TellParticipant(Identity, [](FVornicVoiceParticipant& Entry) {
			Entry.bIsSpeaking = false;
			Entry.bHasAudio = false;
		});
	}
}

// Tells no listener about the lost audio; the callers here clear Participants right after it. The
// pointers are copied out so that stopping the speakers happens outside the lock.
void FVornicVoiceManager::RemoveAllSpeakers()
{
	TArray<UVornicVoiceSpeaker*> All;
	{
		FScopeLock Lock(&SpeakersLock);
		Speakers.GenerateValueArray(All);
		Speakers.Empty();
		StreamSpeakers.Empty();
	}
	for (UVornicVoiceSpeaker* Speaker : All)
	{
		if (Room)
		{
			Room->SetAudioSink(Speaker->GetIdentity(), nullptr);
		}
		Speaker->Stop();
		Speaker->RemoveFromRoot();
		Speaker->MarkAsGarbage();
	}
}

bool FVornicVoiceManager::HandleAudioFrame(uint64 StreamHandle, const FString& Identity, const uint8* Data, int32 NumBytes, uint64 BufferHandle)
{
	// Held until the frame is queued, so RemoveSpeaker cannot unmap and stop the speaker halfway
	// through.
	FScopeLock Lock(&SpeakersLock);
	// A stream's speaker is looked up by identity once: again only when the handle now carries
	// another identity, or after the speakers changed (which empties the cache).
	UVornicVoiceSpeaker* Speaker = nullptr;
	const FStreamSpeaker* Cached = StreamSpeakers.Find(StreamHandle);
	if (Cached && Cached->Identity.Equals(Identity, ESearchCase::CaseSensitive))
	{
		Speaker = Cached->Speaker;
	}
	else if (UVornicVoiceSpeaker* const* Found = Speakers.Find(Identity))
	{
		Speaker = *Found;
		// Handles of closed streams are let go once they outnumber the speakers.
		if (StreamSpeakers.Num() > 2 * Speakers.Num())
		{
			// With 3 speakers and 7 cached handles, the next new handle empties the cache; streams
			// still running are found again by identity.
			StreamSpeakers.Reset();
		}
		StreamSpeakers.Add(StreamHandle, FStreamSpeaker{Identity, Speaker});
	}
	// False when nobody plays this identity, or when the speaker did not take the frame.
	return Speaker && Speaker->QueueLibraryFrame(Data, NumBytes, BufferHandle);
}

UVornicVoiceSpeaker* FVornicVoiceManager::FindSpeaker(const FString& Identity) const
{
	FScopeLock Lock(&SpeakersLock);
	UVornicVoiceSpeaker* const* Found = Speakers.Find(Identity);
	return Found ? *Found : nullptr;
}

// The choice is stored even without a microphone or room, and is applied when they are made.
// Capture itself keeps running; the microphone's flag and the track's mute change.
void FVornicVoiceManager::ToggleMuteSelfInput(bool bMute)
{
	bInputMuted = bMute;
	if (Microphone)
	{
		Microphone->bMuted = bMute;
	}
	if (Room)
	{
		Room->SetMicrophoneTrackMuted(bMute);
	}
	// Checked so that muting before a join adds no entry for the local user.
	if (!LocalIdentity.IsEmpty() && Participants.Contains(LocalIdentity))
	{
		TellParticipant(LocalIdentity, [bMute](FVornicVoiceParticipant& Entry) {
			Entry.bIsMuted = bMute;
			Entry.bIsSpeaking = Entry.bIsSpeaking && !bMute;
		});
	}
}

void FVornicVoiceManager::ToggleMuteSelfOutput(bool bMute)
{
	// Kept as well as applied, since EnsureSpeaker reads it for speakers made later.
	bOutputMuted = bMute;
	FScopeLock Lock(&SpeakersLock);
	for (const auto& Pair : Speakers)
	{
		Pair.Value->SetHearing(!bMute);
	}
}

void FVornicVoiceManager::Set3DPositionalLocation(const FVector& SpeakerLocation, const FVector& InListenerLocation, const FVector& Forward, const FVector& Up)
{
	ListenerLocation = InListenerLocation;
	ListenerForward = Forward;
	ListenerUp = Up;
	// Two locations at the origin mean flat sound: (0,0,0) with (0,0,0) turns positioning off,
	// while (0,0,0) with (100,0,0) turns it on.
	SetPositionalEnabled(!(SpeakerLocation.IsNearlyZero(0.0001) && InListenerLocation.IsNearlyZero(0.0001)));
}

void FVornicVoiceManager::SetPositionalEnabled(bool bEnable)
{
	if (bPositional == bEnable)
	{
		return;
	}
	bPositional = bEnable;
	FScopeLock Lock(&SpeakersLock);
	for (const auto& Pair : Speakers)
	{
		Pair.Value->SetPositional(bEnable);
	}
}

// Creates the speaker if needed, so an actor can be assigned before any audio arrives. The local
// user and an empty identity are ignored.
void FVornicVoiceManager::SetSpeakerActor(const FString& Identity, AActor* Actor)
{
	if (Identity.IsEmpty() || Identity.Equals(LocalIdentity, ESearchCase::IgnoreCase))
	{
		return;
	}
	EnsureSpeaker(Identity)->SetSpeakerActor(Actor);
}

// Looks the speaker up without creating one, unlike SetSpeakerActor.
void FVornicVoiceManager::ClearSpeakerActor(const FString& Identity)
{
	FScopeLock Lock(&SpeakersLock);
	if (UVornicVoiceSpeaker* const* Found = Speakers.Find(Identity))
	{
		(*Found)->SetSpeakerActor(nullptr);
	}
}

AActor* FVornicVoiceManager::GetSpeakerActor(const FString& Identity) const
{
	const UVornicVoiceSpeaker* Speaker = FindSpeaker(Identity);
	return Speaker ? Speaker->GetSpeakerActor() : nullptr;
}

// Replaces the whole entry, flags included, whereas TellParticipant changes single fields of the
// one already there.
void FVornicVoiceManager::UpdateParticipant(const FVornicVoiceParticipant& Participant)
{
	if (Participant.Identity.IsEmpty())
	{
		return;
	}
	Participants.Add(Participant.Identity, Participant);
	OnParticipantChanged.Broadcast(Participant);
}

// The entry is out of the map before the final broadcast, so a listener that calls GetParticipants
// no longer finds it. An unknown identity causes no broadcast.
void FVornicVoiceManager::RemoveParticipant(const FString& Identity)
{
	FVornicVoiceParticipant Removed;
	if (!Participants.RemoveAndCopyValue(Identity, Removed))
	{
		return;
	}
	Removed.bIsSpeaking = false;
	Removed.bHasAudio = false;
	OnParticipantChanged.Broadcast(Removed);
}

TArray<FVornicVoiceParticipant> FVornicVoiceManager::GetParticipants() const
{
	TArray<FVornicVoiceParticipant> Out;
	Participants.GenerateValueArray(Out);
	return Out;
}

// Stops capture but leaves the room connected. A pending resume is cancelled, so it cannot start
// the microphone in the background.
void FVornicVoiceManager::HandleAppWillEnterBackground()
{
	bInBackground = true;
	if (ResumeTicker.IsValid())
	{
		FTSTicker::GetCoreTicker().RemoveTicker(ResumeTicker);
		ResumeTicker.Reset();
	}
	if (Microphone && Microphone->IsStarted())
	{
		Microphone->Stop();
	}
}

void FVornicVoiceManager::HandleAppEnteredForeground()
{
	bInBackground = false;
	// The handle check keeps repeated foreground events from adding a second timer.
	if (bPublishing && !ResumeTicker.IsValid())
	{
		ResumeTicker = FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateRaw(this, &FVornicVoiceManager::ResumeCapture), 1.0f);
	}
}

// Runs once, a second after the return to the foreground, and checks everything again because the
// room or the app's state may have changed meanwhile. Returning false removes the ticker, hence
// the handle is reset here too.
bool FVornicVoiceManager::ResumeCapture(float /*DeltaTime*/)
{
	ResumeTicker.Reset();
	if (bPublishing && !bInBackground && State == EVornicVoiceState::Connected && Microphone && !Microphone->IsCapturing())
	{
		StartCapture();
	}
	return false;
}

// Returns true on each path, which keeps the ticker running.
bool FVornicVoiceManager::TickDevices(float /*DeltaTime*/)
{
	if (DeviceProbe)
	{
		DeviceProbe->Refresh(VornicVoice::FirstGameWorld());
	}
	{
		// A speaker whose world was cleaned up plays again in the current one.
		FScopeLock Lock(&SpeakersLock);
		for (const auto& Pair : Speakers)
		{
			Pair.Value->EnsurePlaying();
		}
	}
	// Compared with what the last watch saw (queries take the list afresh in between).
	RefreshInputDevices();
	// A copy, because the listeners called below may query the devices and so replace InputDevices
	// during the loop.
	const TArray<FVornicAudioDevice> Now = InputDevices;
	// Compared position by position: if A, B becomes B, A, the change is broadcast, but neither
	// device is reported as new.
	bool bSame = Now.Num() == WatchedDevices.Num();
	for (int32 I = 0; bSame && I < Now.Num(); ++I)
	{
		bSame = Now[I].Id.Equals(WatchedDevices[I].Id, ESearchCase::IgnoreCase);
	}
	if (bSame)
	{
		return true;
	}
	// The new list is stored before any listener runs, so the next watch starts from it.
	const TArray<FVornicAudioDevice> Before = MoveTemp(WatchedDevices);
	WatchedDevices = Now;
	for (const FVornicAudioDevice& Device : Now)
	{
		const bool bKnown = Before.ContainsByPredicate([&Device](const FVornicAudioDevice& Old) { return Old.Id.Equals(Device.Id, ESearchCase::IgnoreCase); });
		if (!bKnown)
		{
			OnNewInputDevice.ExecuteIfBound(Device);
		}
	}
	OnAudioDevicesChanged.Broadcast();
	// A started microphone whose device went away (its stream ends with it) moves to the user's
	// choice, or the default.
	if (Microphone && Microphone->IsStarted() && !FindInput(Microphone->GetCurrentDeviceId()))
	{
		Microphone->Start(PreferredInputDeviceId);
	}
	return true;
}

// The pointer leads into InputDevices and lasts until the next RefreshInputDevices. An empty id
// finds nothing, so an unset preference falls through to the next candidate.
const FVornicAudioDevice* FVornicVoiceManager::FindInput(const FString& Id) const
{
	if (Id.IsEmpty())
	{
		return nullptr;
	}
	return InputDevices.FindByPredicate([&Id](const FVornicAudioDevice& Device) { return Device.Id.Equals(Id, ESearchCase::IgnoreCase); });
}

// The input queries read the devices afresh rather than the watch's list of up to 3 s ago: a
// recording (the agent's, a voice note, speech commands) opens the device these name at once, and
// one unplugged since the last watch would fail to open and lose the recording. The watch compares
// with what it saw itself (WatchedDevices), so a query in between hides no change from it.
TArray<FVornicAudioDevice> FVornicVoiceManager::GetAudioInputDevices()
{
	RefreshInputDevices();
	return InputDevices;
}

FString FVornicVoiceManager::GetActiveAudioInputDeviceId()
{
	RefreshInputDevices();
	const FString Capturing = Microphone ? Microphone->GetCurrentDeviceId() : FString();
	// In order of preference: the device in use, the user's choice, the system default. If nothing
	// is in use and the chosen one is unplugged, the default is returned; if that is not listed
	// either, the first device is.
	const FString* const Candidates[] = {&Capturing, &PreferredInputDeviceId, &DefaultInputDeviceId};
	for (const FString* Candidate : Candidates)
	{
		if (const FVornicAudioDevice* Device = FindInput(*Candidate))
		{
			return Device->Id;
		}
	}
	return InputDevices.IsEmpty() ? FString() : InputDevices[0].Id;
}

FString FVornicVoiceManager::ResolveInputDeviceName(const FString& Id)
{
	RefreshInputDevices();
	if (const FVornicAudioDevice* Device = FindInput(Id))
	{
		return Device->Name;
	}
	// An unknown id gets the name of the active device. GetActiveAudioInputDeviceId refreshes the
	// list, so the lookup is done on its result afterwards.
	const FVornicAudioDevice* Active = FindInput(GetActiveAudioInputDeviceId());
	return Active ? Active->Name : FString();
}

USoundAttenuation* FVornicVoiceManager::EnsureAttenuation()
{
	if (!Attenuation)
	{
		Attenuation = NewObject<USoundAttenuation>(GetTransientPackage());
		Attenuation->AddToRoot();
		FSoundAttenuationSettings& Settings = Attenuation->Attenuation;
		Settings.bAttenuate = true;
		Settings.bSpatialize = true;
		Settings.DistanceAlgorithm = EAttenuationDistanceModel::Linear;
		Settings.AttenuationShape = EAttenuationShape::Sphere;
		// For a sphere the first extent is the radius: full volume up to 270 units, then a linear
		// fall over 4430, reaching silence at 4700.
		Settings.AttenuationShapeExtents = FVector(270.0, 0.0, 0.0);
		Settings.FalloffDistance = 4430.0f;
		Settings.SpatializationAlgorithm = SPATIALIZATION_HRTF;
	}
	return Attenuation;
}

// Without a running microphone the choice is just stored, and StartCapture uses it later; a
// running one is restarted at once.
void FVornicVoiceManager::SetAudioInputDevice(const FString& Id)
{
	PreferredInputDeviceId = Id;
	if (Microphone && Microphone->IsStarted())
	{
		Microphone->Start(Id);
	}
}

// Gives the probe's last answer, so the list is empty until the first one has come in. The id of
// each entry is its KeyOf value, which FindDevice accepts.
TArray<FVornicAudioDevice> FVornicVoiceManager::GetAudioOutputDevices() const
{
	TArray<FVornicAudioDevice> Out;
	if (DeviceProbe)
	{
		for (const FAudioOutputDeviceInfo& Info : DeviceProbe->Devices)
		{
			Out.Add({Info.Name, UVornicVoiceDeviceProbe::KeyOf(Info)});
		}
	}
	return Out;
}

FString FVornicVoiceManager::GetActiveAudioOutputDeviceId() const
{
	// The user's choice is returned as it is, without checking that the device is still listed.
	if (!PreferredOutputDeviceId.IsEmpty())
	{
		return PreferredOutputDeviceId;
	}
	return DeviceProbe ? DeviceProbe->GetCurrentDeviceId() : FString();
}

void FVornicVoiceManager::SetAudioOutputDevice(const FString& Id)
{
	if (Id.IsEmpty())
	{
		return;
	}
	PreferredOutputDeviceId = Id;
	// An output the mixer lists only by name cannot be swapped to.
	const FAudioOutputDeviceInfo* Known = DeviceProbe ? DeviceProbe->FindDevice(Id) : nullptr;
	if (Known && Known->DeviceId.IsEmpty())
	{
		return;
	}
	if (UWorld* World = VornicVoice::FirstGameWorld())
	{
		UAudioMixerBlueprintLibrary::SwapAudioOutputDevice(World, Id, FOnCompletedDeviceSwap());
	}
}

void FVornicVoiceManager::LogStatus()
{
	FLiveKitFfi& Ffi = FLiveKitFfi::Get();
	UE_LOG(LogVornicVoice, Log, TEXT("Voice library: %s%s"), Ffi.IsInitialized() ? TEXT("initialised") : TEXT("not initialised"),
		LastError.IsEmpty() ? TEXT("") : *(TEXT(" (last error: ") + LastError + TEXT(")")));
	UE_LOG(LogVornicVoice, Log, TEXT("Voice room: %s, state %s, identity %s, input %s, output %s"), CurrentRoom.IsEmpty() ? TEXT("none") : *CurrentRoom,
		VornicVoiceManagerCommands::StateName(State), LocalIdentity.IsEmpty() ? TEXT("none") : *LocalIdentity, bInputMuted ? TEXT("muted") : TEXT("open"),
		bOutputMuted ? TEXT("muted") : TEXT("open"));
	for (const auto& Pair : Participants)
	{
		const FVornicVoiceParticipant& P = Pair.Value;
		UE_LOG(LogVornicVoice, Log, TEXT("  participant %s (%s)%s%s%s%s"), *P.Identity, *P.DisplayName, P.bIsLocal ? TEXT(" local") : TEXT(""), P.bIsSpeaking ? TEXT(" speaking") : TEXT(""),
			P.bIsMuted ? TEXT(" muted") : TEXT(""), P.bHasAudio ? TEXT(" audio") : TEXT(""));
	}
	// This query reads the inputs afresh, while the outputs below come from the probe's last
	// answer.
	for (const FVornicAudioDevice& Device : GetAudioInputDevices())
	{
		UE_LOG(LogVornicVoice, Log, TEXT("  input %s [%s]"), *Device.Name, *Device.Id);
	}
	for (const FVornicAudioDevice& Device : GetAudioOutputDevices())
	{
		UE_LOG(LogVornicVoice, Log, TEXT("  output %s [%s]"), *Device.Name, *Device.Id);
	}
	FScopeLock Lock(&SpeakersLock);
	for (const auto& Pair : Speakers)
	{
		const AActor* Actor = Pair.Value->GetSpeakerActor();
		UE_LOG(LogVornicVoice, Log, TEXT("  speaker %s follows %s"), *Pair.Key, Actor ? *Actor->GetName() : TEXT("none"));
	}
}
