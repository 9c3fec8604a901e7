#include "VornicVoiceManager.h"

#include "VoiceWorlds.h"

#include "AudioMixerBlueprintLibrary.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "GameFramework/Actor.h"
#include "LiveKitMicrophone.h"
#include "Sound/SoundAttenuation.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include "VornicVoiceDeviceProbe.h"


FVornicVoiceManager& FVornicVoiceManager::Get()
{
	// The ticker exists first, so that it outlives the manager's shutdown at exit.
	FTSTicker::GetCoreTicker();
	static FVornicVoiceManager Instance;
	return Instance;
}

FVornicVoiceManager::FVornicVoiceManager() = default;

FVornicVoiceManager::~FVornicVoiceManager()
{
	// At process exit the objects may be gone already: only the ticker and the capture are let go.
	if (DeviceTicker.IsValid())
	{
		FTSTicker::GetCoreTicker().RemoveTicker(DeviceTicker);
	}
	Microphone.Reset();
}

void FVornicVoiceManager::RefreshInputDevices()
{
	InputDevices = FLiveKitMicrophone::EnumerateDevices();
	DefaultInputDeviceId = FLiveKitMicrophone::GetDefaultDeviceId();
}

void FVornicVoiceManager::Init(bool bDedicatedServer)
{
	if (bDedicatedServer || DeviceTicker.IsValid())
	{
		return;
	}
	RefreshInputDevices();
	WatchedDevices = InputDevices;
	if (!Microphone)
	{
		Microphone = MakeUnique<FLiveKitMicrophone>();
		Microphone->bMuted = bInputMuted;
	}
	if (!DeviceProbe)
	{
		DeviceProbe = NewObject<UVornicVoiceDeviceProbe>(GetTransientPackage());
		DeviceProbe->AddToRoot();
	}
	DeviceTicker = FTSTicker::GetCoreTicker().AddTicker(FTickerDelegate::CreateRaw(this, &FVornicVoiceManager::TickDevices), DeviceWatchSeconds);
}

void FVornicVoiceManager::Shutdown()
{
	if (DeviceTicker.IsValid())
	{
		FTSTicker::GetCoreTicker().RemoveTicker(DeviceTicker);
		DeviceTicker.Reset();
	}
	if (Microphone)
	{
		Microphone->Stop();
	}
	if (DeviceProbe)
	{
		DeviceProbe->RemoveFromRoot();
		DeviceProbe = nullptr;
	}
	if (Attenuation)
	{
		Attenuation->RemoveFromRoot();
		Attenuation = nullptr;
	}
	SpeakerActors.Reset();
	Participants.Reset();
}

bool FVornicVoiceManager::TickDevices(float /*DeltaTime*/)
{
	if (DeviceProbe)
	{
		DeviceProbe->Refresh(VornicVoice::FirstGameWorld());
	}
	// Compared with what the last watch saw (queries take the list afresh in between).
	RefreshInputDevices();
	const TArray<FVornicAudioDevice> Now = InputDevices;
	bool bSame = Now.Num() == WatchedDevices.Num();
	for (int32 I = 0; bSame && I < Now.Num(); ++I)
	{
		bSame = Now[I].Id.Equals(WatchedDevices[I].Id, ESearchCase::IgnoreCase);
	}
	if (bSame)
	{
		return true;
	}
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

void FVornicVoiceManager::ToggleMuteSelfInput(bool bMute)
{
	bInputMuted = bMute;
	if (Microphone)
	{
		Microphone->bMuted = bMute;
	}
	if (!LocalIdentity.IsEmpty())
	{
		if (FVornicVoiceParticipant* Local = Participants.Find(LocalIdentity.ToLower()))
		{
			FVornicVoiceParticipant Changed = *Local;
			Changed.bIsMuted = bMute;
			UpdateParticipant(Changed);
		}
	}
}

void FVornicVoiceManager::Set3DPositionalLocation(const FVector& Location, const FVector& InListenerLocation, const FVector& Forward, const FVector& Up)
{
	ListenerLocation = InListenerLocation;
	ListenerForward = Forward;
	ListenerUp = Up;
	bPositional = !(Location.IsZero() && InListenerLocation.IsZero() && Forward.IsZero() && Up.IsZero());
}

void FVornicVoiceManager::SetSpeakerActor(const FString& Identity, AActor* Actor)
{
	if (!Identity.IsEmpty())
	{
		SpeakerActors.Add(Identity.ToLower(), Actor);
	}
}

void FVornicVoiceManager::ClearSpeakerActor(const FString& Identity)
{
	SpeakerActors.Remove(Identity.ToLower());
}

AActor* FVornicVoiceManager::GetSpeakerActor(const FString& Identity) const
{
	const TWeakObjectPtr<AActor>* Found = SpeakerActors.Find(Identity.ToLower());
	return Found ? Found->Get() : nullptr;
}

void FVornicVoiceManager::UpdateParticipant(const FVornicVoiceParticipant& Participant)
{
	if (Participant.Identity.IsEmpty())
	{
		return;
	}
	Participants.Add(Participant.Identity.ToLower(), Participant);
	OnParticipantChanged.Broadcast(Participant);
}

void FVornicVoiceManager::RemoveParticipant(const FString& Identity)
{
	FVornicVoiceParticipant Removed;
	if (!Participants.RemoveAndCopyValue(Identity.ToLower(), Removed))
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

const FVornicAudioDevice* FVornicVoiceManager::FindInput(const FString& Id) const
{
	if (Id.IsEmpty())
	{
		return nullptr;
	}
	return InputDevices.FindByPredicate([&Id](const FVornicAudioDevice& Device) { return Device.Id.Equals(Id, ESearchCase::IgnoreCase); });
}

TArray<FVornicAudioDevice> FVornicVoiceManager::GetAudioInputDevices()
{
	RefreshInputDevices();
	return InputDevices;
}

FString FVornicVoiceManager::GetActiveAudioInputDeviceId()
{
	RefreshInputDevices();
	const FString Capturing = Microphone ? Microphone->GetCurrentDeviceId() : FString();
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
		Settings.AttenuationShapeExtents = FVector(270.0, 0.0, 0.0);
		Settings.FalloffDistance = 4430.0f;
		Settings.SpatializationAlgorithm = SPATIALIZATION_HRTF;
	}
	return Attenuation;
}

void FVornicVoiceManager::SetAudioInputDevice(const FString& Id)
{
	PreferredInputDeviceId = Id;
	if (Microphone && Microphone->IsStarted())
	{
		Microphone->Start(Id);
	}
}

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

DEFINE_LOG_CATEGORY_STATIC(LogVornicVoiceRoom, Log, All);

bool FVornicVoiceManager::LoginVoice(const FString& Identity)
{
	FString Clean;
	for (const TCHAR C : Identity.TrimStartAndEnd())
	{
		if (C >= 0x20 && C != 0x7f)
		{
			Clean.AppendChar(C);
		}
	}
	if (Clean.IsEmpty())
	{
		return false;
	}
	LocalIdentity = Clean;
	if (LocalDisplayName.IsEmpty())
	{
		LocalDisplayName = Clean;
	}
	return true;
}

void FVornicVoiceManager::LogoutVoice()
{
	LeaveVoiceChannels();
	LocalIdentity.Empty();
	LocalDisplayName.Empty();
}

bool FVornicVoiceManager::JoinVoiceChannels(uint8 TeamNumber, const FString& LobbyId)
{
	if (LocalIdentity.IsEmpty())
	{
		return false;
	}
	// The voice room's client library is not part of this build: the engine cannot start.
	static bool bReported = false;
	if (!bReported)
	{
		bReported = true;
		UE_LOG(LogVornicVoiceRoom, Log, TEXT("Voice room TN%u_%s not entered: voice rooms are not available in this build"), static_cast<uint32>(TeamNumber),
			LobbyId.IsEmpty() ? TEXT("G_") : *LobbyId);
	}
	return false;
}

bool FVornicVoiceManager::JoinVoiceRoom(const FString& RoomName, const FString& DisplayName, int32 ParticipantLimit)
{
	if (LocalIdentity.IsEmpty() || RoomName.IsEmpty())
	{
		return false;
	}
	LocalDisplayName = DisplayName;
	if (bInVoiceRoom && VoiceRoomName.Equals(RoomName, ESearchCase::IgnoreCase))
	{
		return true;
	}
	// The voice room's client library is not part of this build: the engine cannot start.
	static bool bReported = false;
	if (!bReported)
	{
		bReported = true;
		UE_LOG(LogVornicVoiceRoom, Log, TEXT("Voice room %s (%d seats) not entered: voice rooms are not available in this build"), *RoomName,
			ParticipantLimit > 0 ? ParticipantLimit : 0);
	}
	return false;
}

void FVornicVoiceManager::LeaveVoiceChannels()
{
	const bool bWasConnected = bInVoiceRoom;
	bInVoiceRoom = false;
	VoiceRoomName.Empty();
	TArray<FString> Remote;
	for (const auto& Pair : Participants)
	{
		if (!Pair.Value.bIsLocal)
		{
			Remote.Add(Pair.Value.Identity);
		}
	}
	for (const FString& Identity : Remote)
	{
		RemoveParticipant(Identity);
	}
	if (bWasConnected)
	{
		UE_LOG(LogVornicVoiceRoom, Log, TEXT("Left the voice room"));
	}
}
