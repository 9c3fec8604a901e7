// Lobby administration: the seat list, the invitation link, kicking a participant and changing the
// lobby's model.
#include "Collab/VornicCollab.h"
#include "Collab/VornicCollabManager.h"
#include "Engine/GameInstance.h"
#include "GenericPlatform/GenericPlatformHttp.h"
#include "Managers/VornicContentManager.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Package/VRPackageMetaData.h"
#include "UObject/WeakObjectPtr.h"

// Turns lobby administration into two kinds of traffic: REST requests that change or read the
// server's record, and lobby events that tell the connected participants. RefreshSeats reads the
// server's list back into Members, and Kick calls it once its request is answered. The changing
// methods return early unless this user hosts a lobby. Answers arrive later, so their handlers
// hold the manager weakly.
DEFINE_LOG_CATEGORY_STATIC(LogVornicCollabAdmin, Log, All);

void UVornicCollabManager::RefreshSeats()
{
	if (!IsInLobby())
	{
		return;
	}
	// The id becomes part of the request path, where other text could address something else, so
	// it has to be a GUID and is encoded as well.
	if (!VornicCollab::IsGuidText(LobbyGuid))
	{
		UE_LOG(LogVornicCollabAdmin, Warning, TEXT("The lobby's id is no GUID: its seats are not asked for"));
		return;
	}
	TWeakObjectPtr<UVornicCollabManager> Weak(this);
	Rest(TEXT("GET"), TEXT("/lobby/web/seats/") + FGenericPlatformHttp::UrlEncode(LobbyGuid), nullptr, [Weak](TSharedPtr<FJsonObject> Answer) {
		UVornicCollabManager* Manager = Weak.Get();
		if (!Manager || !VornicCollab::JsonBool(Answer, TEXT("status"), false))
		{
			return;
		}
		// An ended lobby is handed over to its own handler, and the seats in this answer are not
		// applied.
		if (VornicCollab::JsonBool(Answer, TEXT("lobby_ended"), false))
		{
			Manager->HandleLobbyEndedOnServer();
			return;
		}
		const double Allowed = VornicCollab::JsonNumber(Answer, TEXT("participants_allowed"), 0.0);
		// Clamped before the cast because converting a double outside the int32 range is
		// undefined: 3000000000 becomes 2147483647, and 5.9 becomes 5. A missing or non-finite
		// value gives 0.
		Manager->SeatLimit = FMath::IsFinite(Allowed) ? int32(FMath::Clamp(Allowed, double(MIN_int32), double(MAX_int32))) : 0;
		const TArray<TSharedPtr<FJsonValue>>* Users = nullptr;
		// Without the array Members stays as it is; an empty array, by contrast, removes everyone
		// but this user.
		if (Answer->TryGetArrayField(TEXT("lobby_users"), Users) && Users)
		{
			Manager->ApplyServerMembers(*Users);
		}
		Manager->OnLobbyChanged.Broadcast();
	});
}

void UVornicCollabManager::GenerateInvitation()
{
	if (!IsInLobby() || !bIsHost)
	{
		return;
	}
	const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
	Body->SetStringField(TEXT("lobby_guid"), LobbyGuid);
	TWeakObjectPtr<UVornicCollabManager> Weak(this);
	Rest(TEXT("POST"), TEXT("/lobby/web/invitation/generate"), Body, [Weak](TSharedPtr<FJsonObject> Answer) {
		UVornicCollabManager* Manager = Weak.Get();
		if (Manager && VornicCollab::JsonBool(Answer, TEXT("status"), false))
		{
			// An answer without a link empties the stored one. A failed request leaves the earlier
			// link in place.
			Manager->InvitationLink = VornicCollab::JsonString(Answer, TEXT("invitation_link"), FString());
			Manager->OnLobbyChanged.Broadcast();
		}
	});
}

// Key is either "peer:" with a relay id or a user GUID; the other half is looked up among the
// participants. Either half may stay unknown: a peer without a member record is removed through
// the relay alone, and an invited user who is not connected through the server alone.
void UVornicCollabManager::Kick(const FString& Key)
{
	if (!IsInLobby() || !bIsHost || Key.IsEmpty())
	{
		return;
	}
	int32 PeerId = -1;
	FString UserGuid;
	const TArray<FVornicCollabMember> Participants = GetParticipants();
	if (Key.StartsWith(TEXT("peer:"), ESearchCase::IgnoreCase))
	{
		// "peer:" has five characters, so "peer:12" leaves "12" and gives 12.
		PeerId = FCString::Atoi(*Key.Mid(5));
		for (const FVornicCollabMember& Participant : Participants)
		{
			if (Participant.PeerId == PeerId)
			{
				UserGuid = Participant.UserGuid;
				break;
			}
		}
	}
	else
	{
		UserGuid = Key;
		for (const FVornicCollabMember& Participant : Participants)
		{
			if (Participant.UserGuid.Equals(Key, ESearchCase::IgnoreCase))
			{
				PeerId = Participant.PeerId;
				break;
			}
		}
	}
	// -1 means no connection was found. The comparison with MyPeerId, like the GUID one below,
	// keeps hosts from removing themselves.
	if (PeerId != -1 && PeerId != MyPeerId)
	{
		const TSharedRef<FJsonObject> Payload = MakeShared<FJsonObject>();
		Payload->SetNumberField(TEXT("target"), PeerId);
		if (!UserGuid.IsEmpty())
		{
			Payload->SetStringField(TEXT("guid"), UserGuid);
		}
		SendLobbyEv(TEXT("collab:kick"), Payload);
		Peers.RemoveAll([PeerId](const FVornicRelayPeer& Peer) { return Peer.Id == PeerId; });
	}
	if (!UserGuid.IsEmpty() && !UserGuid.Equals(GetMyUserGuid(), ESearchCase::IgnoreCase))
	{
		const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
		Body->SetStringField(TEXT("lobby_guid"), LobbyGuid);
		Body->SetStringField(TEXT("user_guid"), UserGuid);
		TWeakObjectPtr<UVornicCollabManager> Weak(this);
		Rest(TEXT("POST"), TEXT("/lobby/web/kick"), Body, [Weak](TSharedPtr<FJsonObject>) {
			if (UVornicCollabManager* Manager = Weak.Get())
			{
				// Runs whatever the answer says. The entry is removed locally without waiting, so
				// if the server kept the user, this refresh brings them back.
				Manager->RefreshSeats();
				Manager->ShareInvited();
			}
		});
		for (auto It = Members.CreateIterator(); It; ++It)
		{
			if (It->Key.Equals(UserGuid, ESearchCase::IgnoreCase))
			{
				It.RemoveCurrent();
			}
		}
	}
	OnLobbyChanged.Broadcast();
}

void UVornicCollabManager::SetModel(const FString& ModelGuid, const FString& VersionGuid)
{
	if (!IsInLobby() || !bIsHost || ModelGuid.IsEmpty())
	{
		return;
	}
	UVornicContentManager* Content = GetGameInstance() ? GetGameInstance()->GetSubsystem<UVornicContentManager>() : nullptr;
	// Checked before Model is touched, so a refused choice leaves the lobby's current model
	// standing.
	if (Content && !Content->ModelSupportsMultiUser(ModelGuid, EModelCategory::eNONE))
	{
		ShowCollabMessage(TEXT("Failed"), TEXT("CollabNotSupportedModelError"));
		return;
	}
	// Starts from an empty record so that the old title, publisher and cover do not linger when
	// the database does not know the new package.
	Model = FVornicCollabModel();
	Model.Guid = ModelGuid;
	Model.VersionGuid = VersionGuid;
	if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get())
	{
		TSharedPtr<FVRPackageMetaData> Record = MakeShared<FVRPackageMetaData>();
		if (Database->GetVRPackage(ModelGuid, Record, EModelCategory::eNONE, FString()))
		{
			Model.Title = Record->Title;
			Model.Publisher = Record->Publisher;
			Model.Thumbnail = CollabCoverUrl(*Record);
		}
	}
	const TSharedRef<FJsonObject> Body = MakeShared<FJsonObject>();
	Body->SetStringField(TEXT("lobby_guid"), LobbyGuid);
	Body->SetStringField(TEXT("vrpackage_guid"), ModelGuid);
	Rest(TEXT("POST"), TEXT("/lobby/web/vrpackage"), Body, nullptr);
	const TSharedRef<FJsonObject> Payload = MakeShared<FJsonObject>();
	Payload->SetStringField(TEXT("modelGuid"), Model.Guid);
	// Has to follow the database lookup, since InfoToJson describes Model as filled in above. The
	// event goes out without waiting for the server's answer.
	Payload->SetObjectField(TEXT("modelInfo"), Model.InfoToJson());
	SendLobbyEv(TEXT("collab:model"), Payload);
	LoadLanguages();
	OnLobbyChanged.Broadcast();
}
