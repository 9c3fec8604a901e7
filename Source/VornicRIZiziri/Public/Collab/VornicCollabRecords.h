// The value records of the collaboration lobby: members as the lobby service lists them, the model,
// relay peers, chat lines, invitations, the scene ticket of a launch and why a session ended.
#pragma once

#include "CoreMinimal.h"
#include "Dom/JsonObject.h"

// Why a collaboration session ended.
enum class EVornicCollabEndReason : uint8
{
	// The host ended the session; the user stays in the lobby.
	Ended = 0,
	// The host ended or left the lobby.
	HostEnded = 1,
	OutOfTime = 2,
	// This user left the session.
	Left = 3,
	// The relay room refused this user because it is full.
	RoomFull = 4,
	// The relay's welcome to the room, which lists who is in it, is longer than the socket takes.
	WelcomeTooLong = 5,
};

// A peer's movement mode, from its pose stream.
enum class EVornicPeerMode : uint8
{
	Walk = 0,
	Fly = 1,
	Mechanical = 2,
};

// A lobby member as the service lists it, with the participant fields the manager fills.
struct VORNICRIZIZIRI_API FVornicCollabMember
{
	FString UserGuid;
	FString Name;
	FString Email;
	FString Status = TEXT("Joined");
	FString JoinSource;
	FString PreferredColor;
	FString NetworkVersion;
	bool bCompatibleVersion = true;
	int64 UserId = -1;
	bool bIsHost = false;
	int32 PeerId = -1;
	FString ClientKey;
	bool bMicOn = true;
	bool bSpeakerOn = true;
	bool bIsTalking = false;

	// A null object gives every default.
	static FVornicCollabMember FromJson(const TSharedPtr<FJsonObject>& Object);
};

// The lobby's model.
struct VORNICRIZIZIRI_API FVornicCollabModel
{
	FString Guid;
	FString VersionGuid;
	FString Title;
	FString Publisher;
	FString Thumbnail;

	// {"guid", "title", "publisher", "thumbnail"}; the version is not written.
	TSharedRef<FJsonObject> InfoToJson() const;
	static FVornicCollabModel FromInfoJson(const TSharedPtr<FJsonObject>& Info);
};

// One peer on the relay.
struct VORNICRIZIZIRI_API FVornicRelayPeer
{
	int32 Id = -1;
	FString Name;
	int32 Color = 0;
	FString Avatar;
	FString LeftHand;
	FString RightHand;
	FString Voice;
	int64 Uid = -1;
	// "verified": the relay checked the token of the peer's hello with the web service, so Uid is the
	// account that token belongs to. Any other peer's Uid is only what its own hello said.
	bool bVerified = false;

	static FVornicRelayPeer FromJson(const TSharedPtr<FJsonObject>& Object);
	// Every key of a peer object that FromJson reads, and those of them the relay writes of its own
	// (the others say what the peer's hello said).
	static constexpr const TCHAR* Keys[] = {TEXT("id"), TEXT("color"), TEXT("name"), TEXT("avatar"), TEXT("lhand"), TEXT("rhand"), TEXT("voice"), TEXT("uid"), TEXT("verified")};
	static constexpr const TCHAR* RelayKeys[] = {TEXT("id"), TEXT("color"), TEXT("verified")};
};

// One line of the lobby chat.
struct FVornicCollabChatLine
{
	FString Body;
	FString Name;
	// Local wall-clock hour and minute when the line was added.
	FString Time;
	bool bMine = false;
	bool bFromHost = false;
	bool bSystem = false;
	// The relay id of the peer that sent the line; -1 for this machine's own and system lines.
	int32 From = -1;
	// The sender's share key (FVornicSenderShares::KeyOf), which a guest keeps when it reconnects under
	// an account the relay answers for; 0 for this machine's own and system lines.
	int64 SenderKey = 0;
};

// One invitation as the prompt shows and answers it.
struct FVornicCollabInvite
{
	FString LobbyGuid;
	FString SenderName;
	FString HostId;
	FString PackageGuid;
	FString InvitationLink;
};

// The identity of one collaboration launch, copied by the room session when its scene begins.
struct FVornicCollabSceneTicket
{
	FString LobbyGuid;
	FString GameSessionGuid;
	// The lobby GUID as stored, followed by "-3d".
	FString RoomId;
	FString DisplayName;
	bool bHost = false;
	// The lobby hides avatars and this user joined in mixed reality: peers show their name plates only.
	bool bHideAvatars = false;
	FString ClientKey;
	FString AvatarRef;
	FString LeftHandRef;
	FString RightHandRef;
	int64 UserId = -1;
	// Host only: the web-service access token and address the relay checks the host with.
	FString AccessToken;
	FString ApiHost;
	int32 LaunchSerial = 0;
	FString PackageGuid;
	FString PackageVersion;
	// The lobby host's numeric user id (-1 when unknown): the only peer the room takes as its host.
	int64 HostUserId = -1;
};

// A numeric text as a base-10 64-bit integer (the engine's notion of numeric), else -1.
VORNICRIZIZIRI_API int64 VornicCollabUserId(const FString& Text);
