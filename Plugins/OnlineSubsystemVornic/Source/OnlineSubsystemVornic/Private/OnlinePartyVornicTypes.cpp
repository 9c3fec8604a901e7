/*
 * Holds the state of a lobby: its members with their text attributes, its game sessions, and the
 * progress numbers that decide when players may travel or start. The lobby's FillFromJson builds
 * sessions and members from a full record, and UpdateFromHistoryJson then lays progress over
 * entries that already exist, so the full record has to be applied first. The readiness checks
 * build on one another, from the server through the single member up to CanForceStart and
 * IsAllReadyToStart. Sessions and members are keyed by the string form of their ids, download
 * progress by package guid and read progress by session guid.
 */
#include "OnlinePartyVornicTypes.h"

#include "Dom/JsonValue.h"
#include "Misc/LimitSetting.h"
#include "OnlineJsonFieldsVornic.h"

DEFINE_LOG_CATEGORY_STATIC(LogOnlinePartyVornic, Log, All);

namespace OnlinePartyVornicTypesLimits
{
	// Cap on the events HoldEvent keeps for one lobby; it is read anew on each call.
	const TLimitSetting<int32> HeldLobbyEvents(TEXT("OnlineSubsystemVornic"), TEXT("MaxHeldLobbyEvents"), FOnlinePartyVornic::MaxPendingEvents, 1);
}

namespace
{
	using VornicOnlineJson::Text;
	using VornicOnlineJson::Whole;

	// Collects the objects in the array field Key. A null Json, a missing field or a field that is
	// no array gives an empty result, so callers loop over it without checks of their own.
	TArray<TSharedPtr<FJsonObject>> ObjectArray(const TSharedPtr<FJsonObject>& Json, const TCHAR* Key)
	{
		TArray<TSharedPtr<FJsonObject>> Objects;
		const TArray<TSharedPtr<FJsonValue>>* Values = nullptr;
		if (Json.IsValid() && Json->TryGetArrayField(Key, Values) && Values != nullptr)
		{
			for (const TSharedPtr<FJsonValue>& Value : *Values)
			{
				const TSharedPtr<FJsonObject>* Object = nullptr;
				// Elements that are not objects are passed over.
				if (Value.IsValid() && Value->TryGetObject(Object) && Object != nullptr && Object->IsValid())
				{
					Objects.Add(*Object);
				}
			}
		}
		return Objects;
	}

	// Progress is in percent: 99 is incomplete, 100 and above is complete.
	bool IsComplete(int32 Progress)
	{
		return Progress >= 100;
	}
}

// ---- member ----

FString FOnlinePartyMemberVornic::GetAttribute(const TCHAR* Key) const
{
	// A missing key and a key stored with an empty value look the same here; GetUserAttribute
	// tells them apart.
	const FString* Found = Attributes.Find(Key);
	return Found ? *Found : FString();
}

FString FOnlinePartyMemberVornic::GetRealName() const
{
	return GetAttribute(TEXT("name"));
}

// Falls back from the name to the email and then to Guest. It tests for empty text rather than for
// a missing key, because FillFromJson adds both keys whatever the record holds. The platform
// argument has no effect.
FString FOnlinePartyMemberVornic::GetDisplayName(const FString& /*Platform*/) const
{
	const FString Name = GetAttribute(TEXT("name"));
	if (!Name.IsEmpty())
	{
		return Name;
	}
	const FString Email = GetAttribute(TEXT("email"));
	return Email.IsEmpty() ? FString(TEXT("Guest")) : Email;
}

bool FOnlinePartyMemberVornic::GetUserAttribute(const FString& AttrName, FString& OutAttrValue) const
{
	// An attribute stored as empty text counts as found. When the key is missing, OutAttrValue
	// keeps what the caller put there.
	if (const FString* Found = Attributes.Find(AttrName))
	{
		OutAttrValue = *Found;
		return true;
	}
	return false;
}

// Overwrites the listed attributes on each call. The avatar attributes are written just for the
// avatar types the record contains, so a head or hand entry from an earlier record survives a
// later one that lacks it.
bool FOnlinePartyMemberVornic::FillFromJson(const TSharedPtr<FJsonObject>& Json)
{
	if (!Json.IsValid())
	{
		return false;
	}
	for (const TCHAR* Key : {TEXT("user_id"), TEXT("email"), TEXT("name"), TEXT("preferred_color"), TEXT("status"), TEXT("join_source"), TEXT("network_version")})
	{
		Attributes.Add(Key, Text(Json, Key));
	}
	if (Json->HasField(TEXT("user_avatars")))
	{
		for (const TSharedPtr<FJsonObject>& Avatar : ObjectArray(Json, TEXT("user_avatars")))
		{
			const FString Type = Text(Avatar, TEXT("avatar_type"));
			// Reset for each avatar, so a hand without the flag is stored as False and does not
			// inherit the value of the one before it. The flag is kept as text because Attributes
			// holds strings.
			bool bUseOwnHand = false;
			if (Type.Equals(TEXT("head"), ESearchCase::IgnoreCase))
			{
				Attributes.Add(TEXT("head_url"), Text(Avatar, TEXT("url")));
			}
			else if (Type.Equals(TEXT("right_hand"), ESearchCase::IgnoreCase))
			{
				Attributes.Add(TEXT("right_hand_url"), Text(Avatar, TEXT("url")));
				Avatar->TryGetBoolField(TEXT("use_avatar_right_hand"), bUseOwnHand);
				Attributes.Add(TEXT("use_avatar_right_hand"), bUseOwnHand ? TEXT("True") : TEXT("False"));
			}
			else if (Type.Equals(TEXT("left_hand"), ESearchCase::IgnoreCase))
			{
				Attributes.Add(TEXT("left_hand_url"), Text(Avatar, TEXT("url")));
				Avatar->TryGetBoolField(TEXT("use_avatar_left_hand"), bUseOwnHand);
				Attributes.Add(TEXT("use_avatar_left_hand"), bUseOwnHand ? TEXT("True") : TEXT("False"));
			}
		}
	}
	return true;
}

// ---- game session ----

bool FOnlineGamesSessionVornic::FillFromJson(const TSharedPtr<FJsonObject>& Json)
{
	FString Guid;
	// The guid is the one field a record must have. It is checked before anything is written, so a
	// rejected record leaves this object unchanged.
	if (!Json.IsValid() || !Json->TryGetStringField(TEXT("guid"), Guid))
	{
		return false;
	}
	SessionId = FUniqueNetIdVornic::Create(Guid);
	VRPackageGUID = Text(Json, TEXT("vrpackage_guid"));
	IP = Text(Json, TEXT("ip"));
	Port = Whole(Json, TEXT("port"));
	// A record without a status counts as Pending, even if an earlier one had set something else.
	if (!Json->TryGetStringField(TEXT("status"), Status))
	{
		Status = TEXT("Pending");
	}
	return true;
}

// Takes over package, address and status if both objects describe the same session, comparing ids
// without regard to case. The server's progress and memory numbers stay, as they arrive through
// UpdateFromHistoryJson. Both SessionIds are dereferenced, so they have to be set before the call.
bool FOnlineGamesSessionVornic::UpdateFromNew(const TSharedPtr<FOnlineGamesSessionVornic>& Newer)
{
	if (!Newer.IsValid() || !SessionId->ToString().Equals(Newer->SessionId->ToString(), ESearchCase::IgnoreCase))
	{
		return false;
	}
	VRPackageGUID = Newer->VRPackageGUID;
	IP = Newer->IP;
	Port = Newer->Port;
	Status = Newer->Status;
	return true;
}

FString FOnlineGamesSessionVornic::GetConnectionString() const
{
	// An empty result means that the server has no address yet; IsServerReadyForTravel relies on
	// this.
	return IP.IsEmpty() ? FString() : FString::Printf(TEXT("%s:%d"), *IP, Port);
}

// ---- lobby ----

FOnlinePartyVornic::FOnlinePartyVornic(const TSharedRef<const FOnlinePartyIdVornic>& InPartyId, const FOnlinePartyTypeId InPartyTypeId)
	: FOnlineParty(InPartyId, InPartyTypeId), Configuration(MakeShared<FPartyConfiguration>()), LocalUserId(FUniqueNetIdVornic::Create(FString())),
	  JoinedAt(FDateTime::MaxValue())
{
}

bool FOnlinePartyVornic::CanLocalUserInvite(const FUniqueNetId& InLocalUserId) const
{
	// Compares the ids by value. Without a leader the answer is false for everyone.
	return LeaderId.IsValid() && *LeaderId == InLocalUserId;
}

// Lays a full lobby record over the current state. Users are added or refreshed but not removed,
// so a member missing from lobby_users stays in Members.
bool FOnlinePartyVornic::FillFromJson(const TSharedPtr<FJsonObject>& Json)
{
	if (!Json.IsValid())
	{
		return true;
	}
	const TSharedPtr<FJsonObject>* SessionJson = nullptr;
	// A record without a game_session object leaves the current session as it was, while an object
	// without a guid clears CurrentGameSessionId. Entries already in GameSessions are kept in both
	// cases.
	if (Json->TryGetObjectField(TEXT("game_session"), SessionJson) && SessionJson != nullptr)
	{
		TSharedPtr<FOnlineGamesSessionVornic> Session = MakeShared<FOnlineGamesSessionVornic>();
		if (Session->FillFromJson(*SessionJson))
		{
			// A newer record replaces the stored one, server values and all.
			GameSessions.Add(Session->SessionId->ToString(), Session);
			CurrentGameSessionId = Session->SessionId;
		}
		else
		{
			CurrentGameSessionId.Reset();
		}
	}
	HostId = FUniqueNetIdVornic::Create(Text(Json, TEXT("host")));
	// The host doubles as leader, which makes the host the one user CanLocalUserInvite accepts.
	LeaderId = HostId;
	NetworkVersion = Text(Json, TEXT("network_version"));
	for (const TSharedPtr<FJsonObject>& User : ObjectArray(Json, TEXT("lobby_users")))
	{
		// Known members are found by guid and refilled in place, so their download and read
		// progress survives a repeated record.
		GetOrCreateMember(FUniqueNetIdVornic::Create(Text(User, TEXT("guid"))))->FillFromJson(User);
	}
	return true;
}

// Repeated calls with the same id return the same object. UserId is set here because
// GetPartyHistoryJson dereferences it. Members must not hold null under a requested id, since
// ToSharedRef asserts on it.
TSharedRef<FOnlinePartyMemberVornic> FOnlinePartyVornic::GetOrCreateMember(const FUniqueNetIdVornicRef& MemberId)
{
	if (const TSharedPtr<FOnlinePartyMemberVornic>* Found = Members.Find(MemberId->ToString()))
	{
		return Found->ToSharedRef();
	}
	TSharedRef<FOnlinePartyMemberVornic> Member = MakeShared<FOnlinePartyMemberVornic>();
	Member->UserId = MemberId;
	Members.Add(MemberId->ToString(), Member);
	return Member;
}

// Shared lookup for the current and the previous session. An unset id and an id without a stored
// record both give null, so callers test the returned pointer and not the id.
TSharedPtr<FOnlineGamesSessionVornic> FOnlinePartyVornic::SessionUnder(const FUniqueNetIdVornicPtr& Id) const
{
	if (!Id.IsValid())
	{
		return nullptr;
	}
	const TSharedPtr<FOnlineGamesSessionVornic>* Found = GameSessions.Find(Id->ToString());
	return Found ? *Found : nullptr;
}

TSharedPtr<FOnlineGamesSessionVornic> FOnlinePartyVornic::GetGameCurrentSession() const
{
	return SessionUnder(CurrentGameSessionId);
}

TSharedPtr<FOnlineGamesSessionVornic> FOnlinePartyVornic::GetPreviousGameSession() const
{
	return SessionUnder(PreviousGameSessionId);
}

FString FOnlinePartyVornic::GetCurrentVRPackageGUID() const
{
	TSharedPtr<FOnlineGamesSessionVornic> Session = GetGameCurrentSession();
	return Session.IsValid() ? Session->VRPackageGUID : FString();
}

// The server needs an address, a package and a finished download, but its reading only has to have
// begun: download 100 with read 1 passes, download 100 with read 0 does not. CanForceStart is
// stricter and wants the reading complete too.
bool FOnlinePartyVornic::IsServerReadyForTravel() const
{
	TSharedPtr<FOnlineGamesSessionVornic> Session = GetGameCurrentSession();
	return Session.IsValid() && !Session->GetConnectionString().IsEmpty() && IsComplete(Session->ServerDownloadProgress) &&
		!Session->VRPackageGUID.IsEmpty() && Session->ServerReadProgress > 0;
}

bool FOnlinePartyVornic::IsMemberReadyToTravel(const TSharedPtr<FOnlinePartyMemberVornic>& Member) const
{
	TSharedPtr<FOnlineGamesSessionVornic> Session = GetGameCurrentSession();
	if (!Session.IsValid() || Session->VRPackageGUID.IsEmpty() || !Member.IsValid())
	{
		return false;
	}
	// Progress counts for the current package alone: a member at 100 for package A is not ready
	// once the session uses package B.
	const int32* Progress = Member->DownloadProgress.Find(Session->VRPackageGUID);
	return Progress != nullptr && IsComplete(*Progress);
}

bool FOnlinePartyVornic::AmIReadyToTravel() const
{
	if (!IsServerReadyForTravel())
	{
		return false;
	}
	TSharedPtr<FOnlineGamesSessionVornic> Session = GetGameCurrentSession();
	if (!Session.IsValid() || Session->VRPackageGUID.IsEmpty())
	{
		return false;
	}
	// A local user who has no entry in Members is not ready.
	const TSharedPtr<FOnlinePartyMemberVornic>* Local = Members.Find(LocalUserId->ToString());
	return Local != nullptr && IsMemberReadyToTravel(*Local);
}

// Reading is tracked per session and not per package. When a new session reuses a package, the
// finished download still counts, but reading has to reach 100 again.
bool FOnlinePartyVornic::IsMemberReadyToStart(const TSharedPtr<FOnlinePartyMemberVornic>& Member) const
{
	if (!IsMemberReadyToTravel(Member))
	{
		return false;
	}
	TSharedPtr<FOnlineGamesSessionVornic> Session = GetGameCurrentSession();
	if (!Session.IsValid())
	{
		return false;
	}
	const int32* Progress = Member->ReadProgress.Find(Session->SessionId->ToString());
	return Progress != nullptr && IsComplete(*Progress);
}

// Members who have not joined are passed over, unlike in IsAllReadyToStart. With the host ready
// and another member not joined and at 40, this returns true and IsAllReadyToStart returns false.
bool FOnlinePartyVornic::CanForceStart() const
{
	if (!IsServerReadyForTravel())
	{
		return false;
	}
	TSharedPtr<FOnlineGamesSessionVornic> Session = GetGameCurrentSession();
	if (!Session.IsValid() || !IsComplete(Session->ServerReadProgress) || Members.Num() == 0 || Session->VRPackageGUID.IsEmpty())
	{
		return false;
	}
	// The host is checked apart from the loop, which would skip a host who has not joined. A host
	// without an entry in Members blocks the start.
	const TSharedPtr<FOnlinePartyMemberVornic>* Host = HostId.IsValid() ? Members.Find(HostId->ToString()) : nullptr;
	if (Host == nullptr || !IsMemberReadyToStart(*Host))
	{
		return false;
	}
	for (const auto& Pair : Members)
	{
		if (Pair.Value.IsValid() && Pair.Value->IsJoined() && !IsMemberReadyToStart(Pair.Value))
		{
			return false;
		}
	}
	return true;
}

bool FOnlinePartyVornic::IsAllReadyToStart() const
{
	if (!CanForceStart())
	{
		return false;
	}
	for (const auto& Pair : Members)
	{
		// No test for joining here, so a member who has not joined blocks the result, and so does
		// a null entry, which IsMemberReadyToStart rejects.
		if (!IsMemberReadyToStart(Pair.Value))
		{
			return false;
		}
	}
	return true;
}

// Writes the progress under the field names UpdateFromHistoryJson reads, so a name changed here
// has to change there too. The exception is current_game_session, which that method does not read.
TSharedPtr<FJsonObject> FOnlinePartyVornic::GetPartyHistoryJson() const
{
	TSharedPtr<FJsonObject> History = MakeShared<FJsonObject>();
	History->SetStringField(TEXT("current_game_session"), CurrentGameSessionId.IsValid() ? CurrentGameSessionId->ToString() : FString());
	TArray<TSharedPtr<FJsonValue>> Sessions;
	for (const auto& Pair : GameSessions)
	{
		if (!Pair.Value.IsValid())
		{
			continue;
		}
		TSharedPtr<FJsonObject> Entry = MakeShared<FJsonObject>();
		Entry->SetStringField(TEXT("guid"), Pair.Value->SessionId->ToString());
		Entry->SetNumberField(TEXT("dedicated_server_download_progress"), Pair.Value->ServerDownloadProgress);
		Entry->SetNumberField(TEXT("dedicated_server_read_progress"), Pair.Value->ServerReadProgress);
		Entry->SetNumberField(TEXT("dedicated_server_memory_percentage"), Pair.Value->ServerMemoryPercentage);
		Sessions.Add(MakeShared<FJsonValueObject>(Entry));
	}
	History->SetArrayField(TEXT("lobby_game_sessions"), Sessions);
	TArray<TSharedPtr<FJsonValue>> Users;
	for (const auto& Pair : Members)
	{
		if (!Pair.Value.IsValid())
		{
			continue;
		}
		TSharedPtr<FJsonObject> Entry = MakeShared<FJsonObject>();
		Entry->SetStringField(TEXT("guid"), Pair.Value->UserId->ToString());
		// Each progress map becomes an array of key and value objects: package A at 100 turns into
		// one item with vrpackage_guid A and progress 100.
		TArray<TSharedPtr<FJsonValue>> Downloads;
		for (const auto& Progress : Pair.Value->DownloadProgress)
		{
			TSharedPtr<FJsonObject> Item = MakeShared<FJsonObject>();
			Item->SetStringField(TEXT("vrpackage_guid"), Progress.Key);
			Item->SetNumberField(TEXT("progress"), Progress.Value);
			Downloads.Add(MakeShared<FJsonValueObject>(Item));
		}
		Entry->SetArrayField(TEXT("vrpackage_download_progress"), Downloads);
		TArray<TSharedPtr<FJsonValue>> Reads;
		for (const auto& Progress : Pair.Value->ReadProgress)
		{
			TSharedPtr<FJsonObject> Item = MakeShared<FJsonObject>();
			Item->SetStringField(TEXT("game_session_guid"), Progress.Key);
			Item->SetNumberField(TEXT("progress"), Progress.Value);
			Reads.Add(MakeShared<FJsonValueObject>(Item));
		}
		Entry->SetArrayField(TEXT("game_session_read_progress"), Reads);
		Users.Add(MakeShared<FJsonValueObject>(Entry));
	}
	History->SetArrayField(TEXT("lobby_users"), Users);
	return History;
}

// Updates sessions and members that are already known. An entry with an unknown guid is skipped
// and creates nothing, and the result is true even if nothing matched.
bool FOnlinePartyVornic::UpdateFromHistoryJson(const TSharedPtr<FJsonObject>& Json)
{
	for (const TSharedPtr<FJsonObject>& Entry : ObjectArray(Json, TEXT("lobby_game_sessions")))
	{
		const TSharedPtr<FOnlineGamesSessionVornic>* Session = GameSessions.Find(Text(Entry, TEXT("guid")));
		if (Session == nullptr || !Session->IsValid())
		{
			continue;
		}
		(*Session)->ServerDownloadProgress = Whole(Entry, TEXT("dedicated_server_download_progress"));
		(*Session)->ServerReadProgress = Whole(Entry, TEXT("dedicated_server_read_progress"));
		(*Session)->ServerMemoryPercentage = Whole(Entry, TEXT("dedicated_server_memory_percentage"));
	}
	for (const TSharedPtr<FJsonObject>& Entry : ObjectArray(Json, TEXT("lobby_users")))
	{
		const TSharedPtr<FOnlinePartyMemberVornic>* Member = Members.Find(Text(Entry, TEXT("guid")));
		if (Member == nullptr || !Member->IsValid())
		{
			continue;
		}
		// Add replaces the value of an existing key and leaves the others: A at 40 and B at 100,
		// updated with A at 70, gives A at 70 and B at 100.
		for (const TSharedPtr<FJsonObject>& Progress : ObjectArray(Entry, TEXT("vrpackage_download_progress")))
		{
			(*Member)->DownloadProgress.Add(Text(Progress, TEXT("vrpackage_guid")), Whole(Progress, TEXT("progress")));
		}
		for (const TSharedPtr<FJsonObject>& Progress : ObjectArray(Entry, TEXT("game_session_read_progress")))
		{
			(*Member)->ReadProgress.Add(Text(Progress, TEXT("game_session_guid")), Whole(Progress, TEXT("progress")));
		}
	}
	return true;
}

// Appends the event in order of arrival and drops from the front when the lobby is full. With a
// cap of 3 and three events held, the first goes and the new one becomes the third.
void FOnlinePartyVornic::HoldEvent(const TSharedPtr<FJsonObject>& Body, const FVornicXMPPSender& Sender)
{
	const int32 MaxHeld = OnlinePartyVornicTypesLimits::HeldLobbyEvents.Get();
	// A loop and not a single test, so the list also shrinks to fit if the cap has become smaller.
	// It relies on a cap of at least 1, as an empty list would still meet the condition at 0.
	while (PendingEvents.Num() >= MaxHeld)
	{
		UE_LOG(LogOnlinePartyVornic, Warning, TEXT("Lobby %s holds %d events already; the oldest is dropped"), *PartyId->ToString(), PendingEvents.Num());
		PendingEvents.RemoveAt(0);
	}
	PendingEvents.Add({Body, Sender});
}
