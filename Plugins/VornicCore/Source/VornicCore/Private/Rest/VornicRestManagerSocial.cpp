// People and collaboration commands: contacts and groups, AI keys, chat, notifications, devices
// and pairing, lobbies and scheduled sessions.
#include "Managers/VornicDatabaseManager.h"
#include "Rest/VornicRestManager.h"
#include "VornicRestInternal.h"

using namespace VornicRest;

// Turns command objects into REST requests and their JSON answers back into typed results. A
// manager method builds the body, suffix or headers from its command and gives them to Send with a
// handler, either a local one or a shared one such as OnStatusCode or OnVoid. The handler receives
// the answer and the command, and reports through the command's OnSuccess or OnFailure. The local
// handlers ask Accept first and stop if it refuses, except those for the device check and the
// Jabber credentials, which read the status themselves. Nothing here keeps state between calls.
TSharedPtr<FContactItem> AsContactItem(const TSharedPtr<FContactParent>& Entry)
{
	return Entry.IsValid() && Entry->Type == 1 && Entry->RecordKind == FContactParent::ERecordKind::Contact ? StaticCastSharedPtr<FContactItem>(Entry) : nullptr;
}

// Gives null for an invalid entry and for one whose Type and RecordKind don't both say group.
// StaticCastSharedPtr checks nothing at run time, so this test is all that keeps a contact from
// being read as a group.
TSharedPtr<FGroupItem> AsGroupItem(const TSharedPtr<FContactParent>& Entry)
{
	return Entry.IsValid() && Entry->Type == 0 && Entry->RecordKind == FContactParent::ERecordKind::Group ? StaticCastSharedPtr<FGroupItem>(Entry) : nullptr;
}

namespace
{
	// ---- contacts ----

	void OnRetrieveUsers(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FRetrieveContactsCommand>& Command)
	{
		if (!Accept(Answer, *Command))
		{
			return;
		}
		TArray<TSharedPtr<FContactParent>> List;
		for (const TSharedPtr<FJsonValue>& Value : Arr(Answer, TEXT("data")))
		{
			const TSharedPtr<FJsonObject> Entry = ValueObj(Value);
			// Only "contact", in any letter case, makes a contact. Any other type text falls
			// through to the group branch, so a new kind of entry from the server would show up as
			// a group.
			if (Str(Entry, TEXT("type")).Equals(TEXT("contact"), ESearchCase::IgnoreCase))
			{
				TSharedPtr<FContactItem> Contact = MakeShared<FContactItem>();
				Contact->Type = 1;
				Contact->guid = Str(Entry, TEXT("guid"));
				Contact->name = Str(Entry, TEXT("name"));
				Contact->email = Has(Entry, TEXT("email")) ? Str(Entry, TEXT("email")) : FString();
				Contact->user_guid = Str(Entry, TEXT("user_guid"));
				List.Add(Contact);
				continue;
			}
			TSharedPtr<FGroupItem> Group = MakeShared<FGroupItem>();
			Group->Type = 0;
			Group->name = Str(Entry, TEXT("name"));
			Group->guid = Str(Entry, TEXT("guid"));
			for (const TSharedPtr<FJsonValue>& MemberValue : Arr(Entry, TEXT("contacts")))
			{
				const TSharedPtr<FJsonObject> Member = ValueObj(MemberValue);
				TSharedPtr<FContactItem> Contact = MakeShared<FContactItem>();
				Contact->Type = 1;
				Contact->user_guid = Str(Member, TEXT("user_guid"));
				// Members inside a group use other keys than top-level contacts: contact_guid and
				// contact_name here, guid and name above. They are added to the group alone and
				// not to the outer list.
				Contact->guid = Str(Member, TEXT("contact_guid"));
				Contact->name = Str(Member, TEXT("contact_name"));
				Contact->email = Str(Member, TEXT("email"));
				Group->contacts.Add(Contact);
			}
			List.Add(Group);
		}
		Command->OnSuccess.ExecuteIfBound(List);
	}

	void OnDisplayBlockedUsers(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FDisplayBlockedUsersCommand>& Command)
	{
		if (!Accept(Answer, *Command))
		{
			return;
		}
		TArray<TSharedPtr<FContactItem>> List;
		// The "email" field is an array of plain values, not of objects, so each item gets an
		// address and its other fields keep their defaults.
		for (const TSharedPtr<FJsonValue>& Value : Arr(Answer, TEXT("email")))
		{
			TSharedPtr<FContactItem> Blocked = MakeShared<FContactItem>();
			Blocked->email = ValueStr(Value);
			List.Add(Blocked);
		}
		Command->OnSuccess.ExecuteIfBound(List);
	}

	// ---- AI keys ----

	void OnGetAiApiKey(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FGetAiApiKeyCommand>& Command)
	{
		if (!Accept(Answer, *Command))
		{
			return;
		}
		const TArray<TSharedPtr<FJsonValue>>& Keys = Arr(Answer, TEXT("user_api_keys"));
		// An accepted answer without keys counts as a failure, so OnSuccess never runs without an
		// entry behind it. The check also guards the access to Keys[0] below.
		if (Keys.Num() == 0)
		{
			Command->OnFailure.ExecuteIfBound(FString(TEXT("E_000002")));
			return;
		}
		const TSharedPtr<FJsonObject> First = ValueObj(Keys[0]);
		Command->OnSuccess.ExecuteIfBound(Str(First, TEXT("api_key")), Str(First, TEXT("provider")), Str(Answer, TEXT("message")));
	}

	// ---- chat ----

	void OnRefreshChats(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FRefreshChatsCommand>& Command)
	{
		if (!Accept(Answer, *Command))
		{
			return;
		}
		TArray<TSharedPtr<FMessageHeader>> List;
		for (const TSharedPtr<FJsonValue>& Value : Arr(Answer, TEXT("messages")))
		{
			const TSharedPtr<FJsonObject> Entry = ValueObj(Value);
			TSharedPtr<FMessageHeader> Header = MakeShared<FMessageHeader>();
			Header->sender_id = Str(Entry, TEXT("sender_id"));
			Header->sender = Str(Entry, TEXT("sender"));
			Header->count_messages = Int(Entry, TEXT("count_messages"));
			List.Add(Header);
		}
		Command->OnSuccess.ExecuteIfBound(List);
	}

	void OnRefreshChat(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FRefreshChatCommand>& Command)
	{
		if (!Accept(Answer, *Command))
		{
			return;
		}
		TArray<TSharedPtr<FMessageDetails>> List;
		for (const TSharedPtr<FJsonValue>& Value : Arr(Answer, TEXT("messages")))
		{
			const TSharedPtr<FJsonObject> Entry = ValueObj(Value);
			TSharedPtr<FMessageDetails> Message = MakeShared<FMessageDetails>();
			Message->sender_id = Str(Entry, TEXT("sender_id"));
			Message->message_text = Str(Entry, TEXT("message_text"));
			Message->created_date = Str(Entry, TEXT("created_date"));
			List.Add(Message);
		}
		Command->OnSuccess.ExecuteIfBound(List);
	}

	// Passes on the server's creation date as the text it came in, so the caller can show the sent
	// message with the server's time; nothing is parsed here.
	void OnSendMessage(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FSendMessageCommand>& Command)
	{
		if (Accept(Answer, *Command))
		{
			Command->OnSuccess.ExecuteIfBound(Str(Answer, TEXT("created_date")));
		}
	}

	// ---- notifications ----

	void OnGetNotifications(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FGetNotificationsCommand>& Command)
	{
		if (!Accept(Answer, *Command))
		{
			return;
		}
		// Separates a malformed answer from an empty one. A missing or non-array field fails with
		// E_000002, while an empty array goes on and succeeds with an empty list.
		if (!Answer->HasTypedField<EJson::Array>(TEXT("notifications")))
		{
			Command->OnFailure.ExecuteIfBound(FString(TEXT("E_000002")));
			return;
		}
		TArray<TSharedPtr<FNotificationItem>> List;
		for (const TSharedPtr<FJsonValue>& Value : Arr(Answer, TEXT("notifications")))
		{
			if (!IsObject(Value))
			{
				continue;
			}
			const TSharedPtr<FJsonObject> Entry = ValueObj(Value);
			TSharedPtr<FNotificationItem> Item = MakeShared<FNotificationItem>();
			Item->sender_name = Str(Entry, TEXT("sender_name"));
			Item->notification_guid = Str(Entry, TEXT("notification_guid"));
			Item->ref_notification_id = Str(Entry, TEXT("ref_notification_id"));
			Item->is_read = Bool(Entry, TEXT("is_read"));
			Item->created_date = Str(Entry, TEXT("created_date"));
			Item->expiration_date = Has(Entry, TEXT("expiration_date")) ? Str(Entry, TEXT("expiration_date")) : FString();
			// ParseIso is tried first and ParseNumbers only if it fails. When neither can read the
			// text, the date is set to tick zero, so that no leftover value from a failed attempt
			// is used.
			if (!ParseIso(Item->created_date, Item->CreatedDateTime) && !ParseNumbers(Item->created_date, Item->CreatedDateTime))
			{
				Item->CreatedDateTime = FDateTime(0);
			}
			const FString Queue = Str(Entry, TEXT("queue_type"));
			// Queue types are matched with exact case, unlike the contact type above, so "Share"
			// would end up as Other.
			auto Is = [&Queue](const TCHAR* Text) { return Queue.Equals(Text, ESearchCase::CaseSensitive); };
			// Two queue types, lobby_invitation and web_collab_invitation, become the same
			// Invitation kind and so share the age limit below. An unknown type is kept in the
			// list as Other.
			Item->Kind = Is(TEXT("share")) ? ENotificationKind::Share
				: Is(TEXT("message")) ? ENotificationKind::Message
				: Is(TEXT("lobby_invitation")) || Is(TEXT("web_collab_invitation")) ? ENotificationKind::Invitation
				: Is(TEXT("scheduled_session")) ? ENotificationKind::ScheduledSession : ENotificationKind::Other;
			if (Item->Kind == ENotificationKind::Invitation)
			{
				// A tick is 100 nanoseconds, so an hour has 36,000,000,000 of them. An invitation
				// made 36 hours ago gives 1,296,000,000,000 ticks, or 36.0, and is dropped.
				// Exactly 24.0 is kept, and so is a date in the future, whose age is negative. The
				// creation date is compared as UTC.
				const double AgeHours = double((FDateTime::UtcNow() - Item->CreatedDateTime).GetTicks()) / 36000000000.0;
				if (AgeHours > 24.0)
				{
					// An invitation whose date could not be read is dropped here too, since tick
					// zero lies in the year 1. Other kinds stay in the list whatever their age,
					// and expiration_date plays no part in the choice.
					continue;
				}
			}
			List.Add(Item);
		}
		Command->OnSuccess.ExecuteIfBound(List);
	}

	// ---- devices ----

	int32 LeadingDecimal(const FString& Text)
	{
		int32 Pos = 0;
		bool bNegative = false;
		if (Pos < Text.Len() && (Text[Pos] == '+' || Text[Pos] == '-'))
		{
			bNegative = Text[Pos++] == '-';
		}
		int64 Value = 0;
		for (; Pos < Text.Len() && Text[Pos] >= '0' && Text[Pos] <= '9'; ++Pos)
		{
			// Clamping after each digit keeps the value within int32 and the next multiplication
			// far inside int64, however long the text is. "4294967296" therefore ends at
			// 2147483647 instead of wrapping to 0, and with a minus sign the lowest result is
			// -2147483647.
			Value = FMath::Min<int64>(Value * 10 + (Text[Pos] - '0'), int64(MAX_int32));
		}
		return int32(bNegative ? -Value : Value);
	}

	// The number is read as text and converted, so leading zeros are lost: "0427" reaches the
	// caller as 427. Text without leading digits still reports success, with 0.
	void OnGeneratePairingNumber(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FGeneratePairingNumberCommand>& Command)
	{
		if (Accept(Answer, *Command))
		{
			Command->OnSuccess.ExecuteIfBound(LeadingDecimal(Str(Answer, TEXT("number"))));
		}
	}

	// Does without Accept because its OnFailure takes a second argument, which tells a failed
	// connection apart from a device that simply isn't confirmed.
	void OnCheckDevice(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FCheckDeviceCommand>& Command)
	{
		if (!Answer.IsValid())
		{
			Command->OnFailure.ExecuteIfBound(FString(TEXT("E_000001")), false);
			return;
		}
		if (Bool(Answer, TEXT("status")))
		{
			Command->OnSuccess.ExecuteIfBound(Str(Answer, TEXT("user_guid")));
			return;
		}
		// Starts as true so that a missing or unreadable "connection" field does not count as a
		// failed request. Only a field that is present and false sets the flag.
		bool bConnection = true;
		const bool bRequestFailed = Answer->TryGetBoolField(TEXT("connection"), bConnection) && !bConnection;
		Command->OnFailure.ExecuteIfBound(Str(Answer, TEXT("status_code")), bRequestFailed);
	}

	// Entries that are not objects are skipped, so one bad element doesn't lose the remaining
	// devices.
	void OnDisplayDevices(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FDisplayDevicesCommand>& Command)
	{
		if (!Accept(Answer, *Command))
		{
			return;
		}
		TArray<TSharedPtr<FDeviceItem>> List;
		for (const TSharedPtr<FJsonValue>& Value : Arr(Answer, TEXT("data")))
		{
			if (!IsObject(Value))
			{
				continue;
			}
			TSharedPtr<FDeviceItem> Device = MakeShared<FDeviceItem>();
			Device->guid = Str(ValueObj(Value), TEXT("guid"));
			Device->name = Str(ValueObj(Value), TEXT("name"));
			List.Add(Device);
		}
		Command->OnSuccess.ExecuteIfBound(List);
	}

	void OnGetJabberCredentials(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FJabberCredentialsCommand>& Command)
	{
		if (!Answer.IsValid())
		{
			Command->OnFailure.ExecuteIfBound(FString(TEXT("E_000001")));
			return;
		}
		// The status must be a real JSON boolean: a text "true" or a number 1 is treated as a
		// failure, even when credentials come with it.
		if (Answer->HasTypedField<EJson::Boolean>(TEXT("status")) && Bool(Answer, TEXT("status")))
		{
			Command->OnSuccess.ExecuteIfBound(Str(Answer, TEXT("jabber_user")), Str(Answer, TEXT("jabber_password")));
			return;
		}
		// Failure answers come in two forms, so the message text stands in when there is no
		// status_code. Listeners may therefore receive either a code or a sentence.
		Command->OnFailure.ExecuteIfBound(Str(Answer, Has(Answer, TEXT("status_code")) ? TEXT("status_code") : TEXT("message")));
	}

	// ---- lobbies ----

	template <typename CommandType>
	void OnLobbyAnswer(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<CommandType>& Command, bool bTimestampRequired)
	{
		if (!Accept(Answer, *Command))
		{
			return;
		}
		const TSharedPtr<FJsonValue> Lobby = Answer->TryGetField(TEXT("lobby"));
		if (!IsObject(Lobby))
		{
			Command->OnFailure.ExecuteIfBound(FString(TEXT("E_000001")));
			return;
		}
		if (bTimestampRequired && !Has(Answer, TEXT("timestamp")))
		{
			Command->OnFailure.ExecuteIfBound(FString(TEXT("E_000002")));
			return;
		}
		FDateTime Timestamp(0);
		// A timestamp that is present but unreadable does not fail the command, even where one is
		// required: the lobby is still delivered, with tick zero as its time. Callers should test
		// for zero before computing with it.
		if (!ParseIso(Str(Answer, TEXT("timestamp")), Timestamp))
		{
			Timestamp = FDateTime(0);
		}
		Command->OnSuccess.ExecuteIfBound(ValueObj(Lobby), Timestamp);
	}

	// The lobby family passes its headers before its handler; the send is the common one.
	template <typename CommandType, typename HandlerType>
	void SendLobby(ERestCommand Id, const TSharedPtr<CommandType>& Command, const FString& Suffix, const TSharedPtr<FJsonObject>& Body,
		const TMap<FString, FString>& Headers, HandlerType Handler)
	{
		Send<CommandType>(Id, Command, Suffix, Body, Handler, Headers);
	}

	// Writes the version as plain decimal text, so 12 becomes "12". Creating a lobby and both ways
	// of joining send it; the other lobby commands go without.
	TMap<FString, FString> NetworkVersionHeader(int32 Version)
	{
		TMap<FString, FString> Headers;
		Headers.Add(TEXT("Network-Version"), FString::Printf(TEXT("%d"), Version));
		return Headers;
	}

	// For lobby commands that need no data back, only the outcome. The lambda captures nothing and
	// works on the command handed to it as Held, so it holds no reference of its own.
	template <typename CommandType>
	void SendStatusLobby(ERestCommand Id, const TSharedPtr<CommandType>& Command, const TSharedPtr<FJsonObject>& Body)
	{
		SendLobby(Id, Command, FString(), Body, TMap<FString, FString>(),
			[](const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<CommandType>& Held) { OnStatusCode(Answer, Held); });
	}

	// Builds a flat body of text fields, for commands without arrays or numbers. Keys are bare
	// pointers that must live through the call, which string literals do. Empty values are written
	// as well, so a field to be omitted has to be added by the caller under its own condition.
	TSharedPtr<FJsonObject> StringBody(std::initializer_list<TPair<const TCHAR*, FString>> Fields)
	{
		TSharedPtr<FJsonObject> Body = NewBody();
		for (const TPair<const TCHAR*, FString>& Field : Fields)
		{
			Body->SetStringField(Field.Key, Field.Value);
		}
		return Body;
	}

	// ---- scheduled sessions ----

	FDateTime SessionDate(const TSharedPtr<FJsonObject>& Data, const TCHAR* Key)
	{
		const FString Text = Str(Data, Key);
		FDateTime Date(0);
		if (ParseIso(Text, Date) || ParseNumbers(Text, Date))
		{
			return Date;
		}
		return FDateTime(0);
	}

	// Needs "data" to be an object, or fails with E_000001. Inside it the checks are mild: a date
	// that can't be read becomes tick zero, and the session is still delivered.
	void OnScheduledSession(const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FGetScheduledSessionCommand>& Command)
	{
		if (!Accept(Answer, *Command))
		{
			return;
		}
		const TSharedPtr<FJsonValue> DataValue = Answer->TryGetField(TEXT("data"));
		if (!IsObject(DataValue))
		{
			Command->OnFailure.ExecuteIfBound(FString(TEXT("E_000001")));
			return;
		}
		const TSharedPtr<FJsonObject> Data = ValueObj(DataValue);
		FScheduledSessionData Session;
		Session.ref_creator = Str(Data, TEXT("ref_creator"));
		Session.scheduled_date = SessionDate(Data, TEXT("scheduled_date"));
		Session.from_time = SessionDate(Data, TEXT("from_time"));
		Session.to_time = SessionDate(Data, TEXT("to_time"));
		Session.title = Str(Data, TEXT("title"));
		Session.ref_content = Str(Data, TEXT("ref_content"));
		Session.lobby_guid = Str(Data, TEXT("lobby_guid"));
		for (const TSharedPtr<FJsonValue>& User : Arr(Data, TEXT("invited_users")))
		{
			// Only the guid of each invited user is kept. Elements that are not objects are
			// skipped, so the list can be shorter than the one in the answer.
			if (IsObject(User))
			{
				Session.invited_users.Add(Str(ValueObj(User), TEXT("guid")));
			}
		}
		Command->OnSuccess.ExecuteIfBound(MoveTemp(Session));
	}
}

// ---- contacts, groups and blocking ----

void FVornicRestManager::AddContact(TSharedPtr<FAddContactCommand> Command)
{
	if (!Command.IsValid())
	{
		return;
	}
	TSharedPtr<FJsonObject> Body = NewBody();
	Body->SetArrayField(TEXT("emails"), StringValues(Command->emails));
	// The group is optional: with an empty guid the field is left out entirely instead of being
	// sent as empty text.
	if (!Command->group_guid.IsEmpty())
	{
		Body->SetStringField(TEXT("group_guid"), Command->group_guid);
	}
	TMap<FString, FString> Headers;
	FString UserGuid;
	TSharedPtr<FUserInfo> User = MakeShared<FUserInfo>();
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	// The order matters, as GetActiveUser fills the guid that GetUserInfo looks up. If either
	// fails, the request is still sent, only without the "source" header.
	if (Database->GetActiveUser(UserGuid, false) && Database->GetUserInfo(UserGuid, User))
	{
		// The value depends on whether the user record names a RefOrg: empty gives the first text,
		// anything else the second.
		Headers.Add(TEXT("source"), User->RefOrg.IsEmpty() ? TEXT("RIZiziri") : TEXT("DEZ"));
	}
	Send(ERestCommand::AddContact, Command, FString(), Body, &OnStatusCode<FAddContactCommand>, Headers);
}

void FVornicRestManager::AddGroup(TSharedPtr<FAddGroupCommand> Command)
{
	TSharedPtr<FJsonObject> Body = NewBody();
	Body->SetStringField(TEXT("name"), Command->name);
	Body->SetArrayField(TEXT("contacts"), StringValues(Command->contacts));
	Send(ERestCommand::AddGroup, Command, FString(), Body, &OnStatusCode<FAddGroupCommand>);
}

void FVornicRestManager::UpdateGroup(TSharedPtr<FUpdateGroupCommand> Command)
{
	TSharedPtr<FJsonObject> Body = NewBody();
	Body->SetStringField(TEXT("name"), Command->name);
	Body->SetStringField(TEXT("guid"), Command->guid);
	Body->SetArrayField(TEXT("contacts"), StringValues(Command->contacts));
	Send(ERestCommand::UpdateGroup, Command, FString(), Body, &OnStatusCode<FUpdateGroupCommand>);
}

// One command removes contacts and groups alike. The guid goes into the suffix and the body's
// "type" says which of the two it names, so bIsContact must match the guid.
void FVornicRestManager::DeleteUser(TSharedPtr<FDeleteUserOrGroupCommand> Command)
{
	Send(ERestCommand::DeleteUser, Command, Enc(Command->guid), StringBody({{TEXT("type"), Command->bIsContact ? TEXT("contact") : TEXT("group")}}),
		&OnVoid<FDeleteUserOrGroupCommand>);
}

void FVornicRestManager::BlockUser(TSharedPtr<FBlockUserCommand> Command)
{
	Send(ERestCommand::BlockUser, Command, FString(), StringBody({{TEXT("email"), Command->email}}), &OnVoid<FBlockUserCommand>);
}

void FVornicRestManager::UnBlockUser(TSharedPtr<FBlockUserCommand> Command)
{
	Send(ERestCommand::UnBlockUser, Command, FString(), StringBody({{TEXT("email"), Command->email}}), &OnVoid<FBlockUserCommand>);
}

void FVornicRestManager::RetrieveUsers(TSharedPtr<FRetrieveContactsCommand> Command)
{
	Send(ERestCommand::RetrieveUsers, Command, FString(), nullptr, &OnRetrieveUsers);
}

void FVornicRestManager::DisplayBlockedUsers(TSharedPtr<FDisplayBlockedUsersCommand> Command)
{
	Send(ERestCommand::DisplayBlockedUsers, Command, FString(), nullptr, &OnDisplayBlockedUsers);
}

// ---- AI keys ----

void FVornicRestManager::AddAiApiKey(TSharedPtr<FAddAiApiKeyCommand> Command)
{
	Send(ERestCommand::AddAiApiKey, Command, FString(), StringBody({{TEXT("api_key"), Command->api_key}, {TEXT("provider"), Command->provider}}),
		&OnMessage<FAddAiApiKeyCommand>);
}

void FVornicRestManager::GetAiApiKey(TSharedPtr<FGetAiApiKeyCommand> Command)
{
	Send(ERestCommand::GetAiApiKey, Command, FString(), nullptr, &OnGetAiApiKey);
}

void FVornicRestManager::RemoveAiApiKey(TSharedPtr<FRemoveAiApiKeyCommand> Command)
{
	Send(ERestCommand::RemoveAiApiKey, Command, FString(), StringBody({{TEXT("api_key"), Command->api_key}}), &OnMessage<FRemoveAiApiKeyCommand>);
}

// ---- chat ----

void FVornicRestManager::RefreshChats(TSharedPtr<FRefreshChatsCommand> Command)
{
	Send(ERestCommand::RefreshChats, Command, FString(), nullptr, &OnRefreshChats);
}

void FVornicRestManager::RefreshChat(TSharedPtr<FRefreshChatCommand> Command)
{
	Send(ERestCommand::RefreshChat, Command, FString(), StringBody({{TEXT("sender"), Command->sender}}), &OnRefreshChat);
}

void FVornicRestManager::SendMessage(TSharedPtr<FSendMessageCommand> Command)
{
	TSharedPtr<FJsonObject> Body = NewBody();
	TArray<TSharedPtr<FJsonValue>> Contacts;
	// The server takes an array of recipients, but a command carries one, so the array has a
	// single object with its guid and type. The text sits beside it in "message", not inside the
	// recipient.
	Contacts.Add(MakeShared<FJsonValueObject>(StringBody({{TEXT("contact_guid"), Command->contact_guid}, {TEXT("contact_type"), Command->contact_type}})));
	Body->SetArrayField(TEXT("contacts"), Contacts);
	Body->SetStringField(TEXT("message"), Command->message);
	Send(ERestCommand::SendMessage, Command, FString(), Body, &OnSendMessage);
}

// ---- notifications ----

void FVornicRestManager::GetNotifications(TSharedPtr<FGetNotificationsCommand> Command)
{
	Send(ERestCommand::GetNotifications, Command, FString(), nullptr, &OnGetNotifications);
}

void FVornicRestManager::UpdateNotificationReadStatus(TSharedPtr<FUpdateNotificationReadStatusCommand> Command)
{
	Send(ERestCommand::UpdateNotificationReadStatus, Command, FString(), StringBody({{TEXT("notification_guid"), Command->notification_guid}}),
		&OnVoid<FUpdateNotificationReadStatusCommand>);
}

// ---- devices, pairing and chat credentials ----

void FVornicRestManager::GeneratePairingNumber(TSharedPtr<FGeneratePairingNumberCommand> Command)
{
	Send(ERestCommand::GeneratePairingNumber, Command, FString(), StringBody({{TEXT("identifier"), Command->identifier}}), &OnGeneratePairingNumber);
}

void FVornicRestManager::CheckDevice(TSharedPtr<FCheckDeviceCommand> Command)
{
	Send(ERestCommand::CheckDevice, Command, FString(), StringBody({{TEXT("identifier"), Command->identifier}}), &OnCheckDevice);
}

void FVornicRestManager::AddDevice(TSharedPtr<FAddDeviceCommand> Command)
{
	TSharedPtr<FJsonObject> Body = NewBody();
	// Sent as a JSON number, matching the int32 that OnGeneratePairingNumber delivers, while the
	// name beside it is text. This is why the body isn't made with StringBody.
	Body->SetNumberField(TEXT("number"), Command->number);
	Body->SetStringField(TEXT("name"), Command->name);
	Send(ERestCommand::AddDevice, Command, FString(), Body, &OnVoid<FAddDeviceCommand>);
}

void FVornicRestManager::DisplayDevices(TSharedPtr<FDisplayDevicesCommand> Command)
{
	Send(ERestCommand::DisplayDevices, Command, FString(), nullptr, &OnDisplayDevices);
}

void FVornicRestManager::UpdateDevice(TSharedPtr<FUpdateDeviceCommand> Command)
{
	Send(ERestCommand::UpdateDevice, Command, Enc(Command->guid), StringBody({{TEXT("name"), Command->name}}), &OnVoid<FUpdateDeviceCommand>);
}

// Reuses the update command but reads only its guid; a name set on it is ignored. The body is an
// empty object, not null.
void FVornicRestManager::DeleteDevice(TSharedPtr<FUpdateDeviceCommand> Command)
{
	Send(ERestCommand::DeleteDevice, Command, Enc(Command->guid), NewBody(), &OnVoid<FUpdateDeviceCommand>);
}

void FVornicRestManager::GetJabberCredentials(TSharedPtr<FJabberCredentialsCommand> Command)
{
	Send(ERestCommand::GetJabberCredentials, Command, FString(), nullptr, &OnGetJabberCredentials);
}

// ---- lobbies ----

void FVornicRestManager::CreateLobby(TSharedPtr<FCreateLobbyCommand> Command)
{
	TSharedPtr<FJsonObject> Body = StringBody({{TEXT("name"), Command->name}, {TEXT("resource"), Command->resource}});
	// Present only when the lobby belongs to a scheduled session; a lobby opened on the spot sends
	// no such field.
	if (!Command->scheduled_session_guid.IsEmpty())
	{
		Body->SetStringField(TEXT("scheduled_session_guid"), Command->scheduled_session_guid);
	}
	SendLobby(ERestCommand::CreateLobby, Command, FString(), Body, NetworkVersionHeader(Command->network_version),
		[](const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FCreateLobbyCommand>& Held) { OnLobbyAnswer(Answer, Held, true); });
}

void FVornicRestManager::JoinLobby(TSharedPtr<FJoinLobbyCommand> Command)
{
	SendLobby(ERestCommand::JoinLobby, Command, FString(), StringBody({{TEXT("lobby_guid"), Command->lobby_guid}, {TEXT("resource"), Command->resource}}),
		NetworkVersionHeader(Command->network_version),
		[](const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FJoinLobbyCommand>& Held) { OnLobbyAnswer(Answer, Held, false); });
}

void FVornicRestManager::JoinLobbyFromInviteLink(TSharedPtr<FJoinLobbyFromInviteLinkCommand> Command)
{
	SendLobby(ERestCommand::JoinLobbyFromInviteLink, Command, FString(),
		StringBody({{TEXT("invitation_link"), Command->invitation_link}, {TEXT("resource"), Command->resource}}), NetworkVersionHeader(Command->network_version),
		[](const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FJoinLobbyFromInviteLinkCommand>& Held) { OnLobbyAnswer(Answer, Held, false); });
}

void FVornicRestManager::EndLobbyGameSession(TSharedPtr<FLobbyGameSessionCommand> Command)
{
	SendStatusLobby(ERestCommand::EndLobbyGameSession, Command,
		StringBody({{TEXT("lobby_guid"), Command->lobby_guid}, {TEXT("game_session_guid"), Command->game_session_guid}}));
}

void FVornicRestManager::LeaveLobby(TSharedPtr<FLeaveLobbyCommand> Command)
{
	SendStatusLobby(ERestCommand::LeaveLobby, Command, StringBody({{TEXT("lobby_guid"), Command->lobby_guid}}));
}

void FVornicRestManager::ForceLeaveOldLobbies(TSharedPtr<FForceLeaveOldLobbiesCommand> Command)
{
	// Names no lobby and passes no body at all, since the command has nothing to tell the server
	// beyond the request itself.
	SendStatusLobby(ERestCommand::ForceLeaveOldLobbies, Command, nullptr);
}

void FVornicRestManager::InviteLobbyMember(TSharedPtr<FInviteLobbyMemberCommand> Command)
{
	SendStatusLobby(ERestCommand::InviteLobbyMember, Command, StringBody({{TEXT("lobby_guid"), Command->lobby_guid}, {TEXT("invited_user"), Command->invited_user}}));
}

void FVornicRestManager::KickLobbyMember(TSharedPtr<FKickLobbyMemberCommand> Command)
{
	SendStatusLobby(ERestCommand::KickLobbyMember, Command, StringBody({{TEXT("lobby_guid"), Command->lobby_guid}, {TEXT("user_guid"), Command->user_guid}}));
}

void FVornicRestManager::UpdateLobbyVRPackage(TSharedPtr<FUpdateLobbyVRPackageCommand> Command)
{
	SendStatusLobby(ERestCommand::UpdateLobbyVRPackage, Command,
		StringBody({{TEXT("lobby_guid"), Command->lobby_guid}, {TEXT("vrpackage_guid"), Command->vrpackage_guid}}));
}

void FVornicRestManager::AllocateLobbyGameServer(TSharedPtr<FAllocateLobbyGameServerCommand> Command)
{
	SendStatusLobby(ERestCommand::AllocateLobbyGameServer, Command, StringBody({{TEXT("lobby_guid"), Command->lobby_guid}}));
}

void FVornicRestManager::GetScheduledSessionStatus(TSharedPtr<FGetScheduledSessionCommand> Command)
{
	// The session guid travels in the suffix, through Enc, and there is no body. Despite the name,
	// the answer brings the whole session: title, times, lobby and invited users.
	SendLobby(ERestCommand::GetScheduledSessionStatus, Command, Enc(Command->scheduled_session_guid), nullptr, TMap<FString, FString>(),
		[](const TSharedPtr<FJsonObject>& Answer, const TSharedPtr<FGetScheduledSessionCommand>& Held) { OnScheduledSession(Answer, Held); });
}
