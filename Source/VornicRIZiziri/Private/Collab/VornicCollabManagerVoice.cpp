// Voice and audio in the lobby: the own microphone and speaker choices, the lobby's voice room, the
// two announcements of the own state and who is talking.
#include "Collab/VornicCollabManager.h"
#include "Managers/VornicLoginManager.h"
#include "System/VornicDeviceGraphics.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicVoiceManager.h"
#include "VornicXMPPManager.h"

void UVornicCollabManager::JoinVoice()
{
	if (!IsInLobby())
	{
		return;
	}
	TWeakObjectPtr<UVornicCollabManager> Weak(this);
	// The lobby is remembered so that Connect joins a voice room only if the user is still in that
	// same lobby.
	const FString Joined = LobbyGuid;
	RequestAudioInputPermission();
	// The permission's outcome is not reported: the room is joined at once.
	const auto Connect = [Weak, Joined](bool bGranted) {
		(void)bGranted;
		UVornicCollabManager* Manager = Weak.Get();
		if (Manager && Manager->LobbyGuid.Equals(Joined, ESearchCase::IgnoreCase))
		{
			Manager->ConnectVoice();
		}
	};
	Connect(true);
}

// Logs in before joining, then applies both mute choices, so that a microphone or speaker switched
// off earlier stays off in the new room.
void UVornicCollabManager::ConnectVoice()
{
	if (!IsInLobby())
	{
		return;
	}
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	Voice.LoginVoice(GetMyClientKey());
	Voice.JoinVoiceRoom(LobbyGuid, GetMyName(), SeatLimit);
	Voice.ToggleMuteSelfInput(!bMicOn);
	Voice.ToggleMuteSelfOutput(!bSpeakerOn);
}

void UVornicCollabManager::SetMic(bool bOn)
{
	FVornicVoiceManager& Voice = FVornicVoiceManager::Get();
	Voice.ToggleMuteSelfInput(!bOn);
	// The state is read back from the voice manager instead of taken from bOn, so that what is
	// announced is what really holds if the switch did not take.
	bMicOn = !Voice.bInputMuted;
	SendAudioState();
	SendMucMicState();
	OnLobbyChanged.Broadcast();
}

// Sends the speaker state alone. The microphone is left out of the payload, whereas SendAudioState
// sends both.
void UVornicCollabManager::SetSpeaker(bool bOn)
{
	bSpeakerOn = bOn;
	FVornicVoiceManager::Get().ToggleMuteSelfOutput(!bOn);
	const TSharedRef<FJsonObject> Payload = MakeShared<FJsonObject>();
	Payload->SetBoolField(TEXT("speakerOn"), bSpeakerOn);
	SendLobbyEv(TEXT("collab:audio"), Payload);
	OnLobbyChanged.Broadcast();
}

void UVornicCollabManager::SendAudioState()
{
	const TSharedRef<FJsonObject> Payload = MakeShared<FJsonObject>();
	Payload->SetBoolField(TEXT("micOn"), bMicOn);
	Payload->SetBoolField(TEXT("speakerOn"), bSpeakerOn);
	SendLobbyEv(TEXT("collab:audio"), Payload);
}

// Announces the microphone to the XMPP room, next to the lobby event of SendAudioState. Outside a
// lobby nothing is sent.
void UVornicCollabManager::SendMucMicState()
{
	FVornicXMPPManager* Xmpp = FVornicXMPPManager::Get();
	if (!Xmpp || !IsInLobby())
	{
		return;
	}
	const TSharedRef<FJsonObject> Message = MakeShared<FJsonObject>();
	Message->SetStringField(TEXT("queue_type"), TEXT("web_collab_mic_state"));
	Message->SetBoolField(TEXT("is_mic_on"), bMicOn);
	Message->SetStringField(TEXT("sender"), GetMyName());
	Message->SetStringField(TEXT("sender_id"), GetMyUserGuid());
	// The value -1 stands for "no peer id yet"; the field is then left out instead of sending -1.
	if (MyPeerId != -1)
	{
		Message->SetNumberField(TEXT("peer_id"), MyPeerId);
	}
	Xmpp->SendMUCJson(Message);
}

void UVornicCollabManager::HandleVoiceParticipant(const FVornicVoiceParticipant& Participant)
{
	const FString Identity = Participant.Identity.ToLower();
	const bool bKnown = TalkingVoiceIds.Contains(Identity);
	// Reports that change nothing end here, so listeners are told when someone starts or stops
	// talking, not on every update.
	if (Participant.bIsSpeaking == bKnown)
	{
		return;
	}
	if (Participant.bIsSpeaking)
	{
		TalkingVoiceIds.Add(Identity);
	}
	else
	{
		TalkingVoiceIds.Remove(Identity);
	}
	// The set is kept up to date at all times, but the lobby is refreshed only while no launch is
	// under way.
	if (IsInLobby() && CurrentLaunchKey.IsEmpty())
	{
		OnLobbyChanged.Broadcast();
	}
}
