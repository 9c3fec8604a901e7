/*
 * Runs one XMPP client session on libstrophe and turns its callbacks into engine events. Calls
 * that send take Mutex, check that the session is logged in and hand a stanza to the library.
 * Replies are processed when Pump, run by the core ticker, drives libstrophe; the callbacks update
 * Rooms, RosterPresence and Status and queue their events through Post. Pump then frees a finished
 * client and delivers the queue with no lock held, so listeners can call back in. Where both locks
 * are needed, Mutex is taken before EventMutex.
 */
#include "XmppStropheConnection.h"

#include "Containers/StringConv.h"
#include "HAL/PlatformTime.h"
#include "Misc/ConfigCacheIni.h"
#include "Misc/LimitSetting.h"
#include "Templates/UnrealTemplate.h"
#include "Dom/JsonObject.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "XmppModule.h"
#include "Misc/Redaction.h"

#include <string>

DEFINE_LOG_CATEGORY_STATIC(LogXmpp, Log, All);

namespace
{
	constexpr const char* MucNamespace = "http://jabber.org/protocol/muc";
	constexpr const char* MucUserNamespace = "http://jabber.org/protocol/muc#user";
	constexpr const char* DelayNamespace = "urn:xmpp:delay";
	// The longest stanza sent or taken.
	const TLimitSetting<int32> MaxStanzaBytes(TEXT("XMPP"), TEXT("MaxStanzaBytes"), 65536, 1);

	// The conversion macro yields a pointer into a temporary that dies with the statement, so the
	// bytes are copied into a std::string. A caller's c_str() on the result likewise lasts only
	// for that one call.
	std::string Utf8(const FString& Text)
	{
		return std::string(TCHAR_TO_UTF8(*Text));
	}

	// Null becomes an empty string, which lets callers read optional attributes such as the sender
	// or type without a check.
	FString FromUtf8(const char* Text)
	{
		return Text ? FString(UTF8_TO_TCHAR(Text)) : FString();
	}

	// Takes a string that libstrophe allocated.
	FString TakeStrophe(xmpp_ctx_t* Ctx, char* Text)
	{
		FString Result = FromUtf8(Text);
		if (Text)
		{
			xmpp_free(Ctx, Text);
		}
		return Result;
	}

	// A missing key, a blank value and an absent configuration all give an empty string, which
	// callers treat as not set.
	FString ReadPluginSetting(const TCHAR* Key)
	{
		FString Value;
		if (GConfig != nullptr)
		{
			GConfig->GetString(TEXT("XMPP"), Key, Value, GEngineIni);
		}
		return Value.TrimStartAndEnd();
	}

	// The condition names of stream errors, in the order of xmpp_error_type_t.
	const char* const StreamErrorNames[] = {"bad-format", "bad-namespace-prefix", "conflict", "connection-timeout", "host-gone",
		"host-unknown", "improper-addressing", "internal-server-error", "invalid-from", "invalid-id", "invalid-namespace", "invalid-xml",
		"not-authorized", "policy-violation", "remote-connection-failed", "resource-constraint", "restricted-xml", "see-other-host",
		"system-shutdown", "undefined-condition", "unsupported-encoding", "unsupported-stanza-type", "unsupported-version",
		"xml-not-well-formed"};

	// A room identifier or nickname that cannot change which address a stanza goes to.
	bool IsSafeAddressPart(const FString& Text, bool bAllowAt)
	{
		if (Text.IsEmpty() || Text.Len() > 1023)
		{
			return false;
		}
		for (TCHAR C : Text)
		{
			// A slash would start the resource part and an extra at sign would shift the domain.
			// So 'lobby/x' is refused in both modes, while 'lobby@rooms' passes only with
			// bAllowAt.
			if (C < 0x20 || C == 0x7f || C == TEXT('/') || C == TEXT('"') || C == TEXT('&') || C == TEXT('\'') || C == TEXT('<') ||
				C == TEXT('>') || (!bAllowAt && C == TEXT('@')) || C == TEXT(' '))
			{
				return false;
			}
		}
		return true;
	}

	// Process-wide libstrophe set-up, once.
	void InitializeStrophe()
	{
		// A second thread waits here until the first call has finished, so no constructor returns
		// before the library is ready.
		static std::once_flag Once;
		std::call_once(Once, [] { xmpp_initialize(); });
	}

	// The XEP-0203 stamp that Origin put on a stanza it kept (the room its history, the server a
	// message kept offline), else now. Any other stamp is its sender's own claim: a live stanza is
	// never taken for a kept one.
	FDateTime StanzaTime(xmpp_stanza_t* Stanza, const FString& Origin, bool& bOutDelayed)
	{
		bOutDelayed = false;
		// An empty Origin skips the loop, so a stanza whose keeper is unknown counts as live.
		for (xmpp_stanza_t* Delay = xmpp_stanza_get_children(Stanza); Delay && !Origin.IsEmpty(); Delay = xmpp_stanza_get_next(Delay))
		{
			const char* Name = xmpp_stanza_get_name(Delay);
			const char* Namespace = xmpp_stanza_get_ns(Delay);
			if (!Name || !Namespace || std::string(Name) != "delay" || std::string(Namespace) != DelayNamespace ||
				!FromUtf8(xmpp_stanza_get_attribute(Delay, "from")).Equals(Origin, ESearchCase::IgnoreCase))
			{
				continue;
			}
			FDateTime Stamp;
			const FString Text = FromUtf8(xmpp_stanza_get_attribute(Delay, "stamp"));
			// A stamp that is missing or does not parse leaves the search running, and a later
			// delay child from the same origin can still supply the time.
			if (!Text.IsEmpty() && FDateTime::ParseIso8601(*Text, Stamp))
			{
				bOutDelayed = true;
				return Stamp;
			}
		}
		return FDateTime::UtcNow();
	}

	FString ChildText(xmpp_ctx_t* Ctx, xmpp_stanza_t* Stanza, const char* Name)
	{
		xmpp_stanza_t* Child = xmpp_stanza_get_child_by_name(Stanza, Name);
		return Child ? TakeStrophe(Ctx, xmpp_stanza_get_text(Child)) : FString();
	}

	// Absent or unrecognised text means plain availability, for which XMPP has no show value.
	EXmppPresenceStatus StatusFromShow(const FString& Show)
	{
		if (Show == TEXT("away"))
		{
			return EXmppPresenceStatus::Away;
		}
		if (Show == TEXT("xa"))
		{
			return EXmppPresenceStatus::ExtendedAway;
		}
		if (Show == TEXT("dnd"))
		{
			return EXmppPresenceStatus::DoNotDisturb;
		}
		if (Show == TEXT("chat"))
		{
			return EXmppPresenceStatus::Chat;
		}
		return EXmppPresenceStatus::Online;
	}

	// Null tells UpdatePresence to leave the show element out. Offline also ends in the default
	// case, but UpdatePresence deals with it before asking.
	const char* ShowFromStatus(EXmppPresenceStatus Status)
	{
		switch (Status)
		{
		case EXmppPresenceStatus::Away:
			return "away";
		case EXmppPresenceStatus::ExtendedAway:
			return "xa";
		case EXmppPresenceStatus::DoNotDisturb:
			return "dnd";
		case EXmppPresenceStatus::Chat:
			return "chat";
		default:
			return nullptr;
		}
	}

	// Adding a child makes the parent hold its own reference, so each local reference is released
	// right after; without that the stanzas would leak.
	void AddTextChild(xmpp_ctx_t* Ctx, xmpp_stanza_t* Parent, const char* Name, const std::string& Text)
	{
		xmpp_stanza_t* Child = xmpp_stanza_new(Ctx);
		xmpp_stanza_set_name(Child, Name);
		xmpp_stanza_t* Value = xmpp_stanza_new(Ctx);
		xmpp_stanza_set_text(Value, Text.c_str());
		xmpp_stanza_add_child(Child, Value);
		xmpp_stanza_release(Value);
		xmpp_stanza_add_child(Parent, Child);
		xmpp_stanza_release(Child);
	}
}

const TCHAR* LexToString(EXmppLoginStatus Status)
{
	switch (Status)
	{
	case EXmppLoginStatus::NotStarted:
		return TEXT("NotStarted");
	case EXmppLoginStatus::ProcessingLogin:
		return TEXT("ProcessingLogin");
	case EXmppLoginStatus::ProcessingLogout:
		return TEXT("ProcessingLogout");
	case EXmppLoginStatus::LoggedIn:
		return TEXT("LoggedIn");
	case EXmppLoginStatus::LoggedOut:
		return TEXT("LoggedOut");
	}
	return TEXT("Unknown");
}

// Only the library is prepared here. Login makes the network client, and ticking has to wait for
// StartTicking, because AsShared works only once a shared pointer owns the object.
FXmppStropheConnection::FXmppStropheConnection(const FString& InUserId) : UserId(InUserId)
{
	InitializeStrophe();
}

FXmppStropheConnection::~FXmppStropheConnection()
{
	FTSTicker::RemoveTicker(TickerHandle);
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	// Drops the connection without waiting for the server; events it may still raise are never
	// delivered.
	ReleaseClient();
	// Queued events capture a bare this, so they are dropped rather than run.
	std::lock_guard<std::mutex> EventGuard(EventMutex);
	Events.clear();
}

// The weak pointer keeps the ticker from prolonging the connection's life, while the pin holds the
// object through the whole of Pump, even if a listener drops the last outside reference. Returning
// false removes the ticker once the object is gone.
void FXmppStropheConnection::StartTicking()
{
	TWeakPtr<IXmppConnection, ESPMode::ThreadSafe> Weak = AsShared();
	TickerHandle = FTSTicker::GetCoreTicker().AddTicker(TEXT("XmppConnection"), 0.0f, [Weak](float)
	{
		if (TSharedPtr<IXmppConnection, ESPMode::ThreadSafe> Pinned = Weak.Pin())
		{
			static_cast<FXmppStropheConnection*>(Pinned.Get())->Pump();
			return true;
		}
		return false;
	});
}

// Address, port and TLS take effect at the next Login, but Domain is also read whenever a room or
// recipient is resolved, and PingTimeout on each Pump that runs the client.
void FXmppStropheConnection::SetServer(const FXmppServerSettings& InServer)
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	Server = InServer;
}

FXmppServerSettings FXmppStropheConnection::GetServer() const
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	return Server;
}

EXmppLoginStatus FXmppStropheConnection::GetLoginStatus() const
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	return Status;
}

FString FXmppStropheConnection::GetUserJid() const
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	return UserJid;
}

// Takes only EventMutex, so it can be called with or without Mutex held. Events run in the order
// they were posted.
void FXmppStropheConnection::Post(std::function<void()> Event)
{
	std::lock_guard<std::mutex> Guard(EventMutex);
	Events.push_back(MoveTemp(Event));
}

// Callers hold Mutex. The address is copied at the moment of the change, since UserJid may differ
// by the time the event runs.
void FXmppStropheConnection::SetStatus(EXmppLoginStatus NewStatus)
{
	if (Status == NewStatus)
	{
		return;
	}
	Status = NewStatus;
	const FString Jid = UserJid;
	Post([this, Jid, NewStatus] { LoginChangedEvent.Broadcast(Jid, NewStatus); });
}

// The status change is queued before the completion, so listeners hear LoggedOut first and the
// failure second. The log gets redacted text, while the event carries the error as given.
void FXmppStropheConnection::FailLoginSoon(const FString& Error)
{
	UE_LOG(LogXmpp, Warning, TEXT("XMPP login failed: %s"), *FRedaction::Text(Error));
	SetStatus(EXmppLoginStatus::LoggedOut);
	const FString Jid = UserJid;
	Post([this, Jid, Error] { LoginCompleteEvent.Broadcast(Jid, false, Error); });
}

// True means that the attempt has started; LoginCompleteEvent brings the outcome. A call refused
// because a session is already active returns false and posts nothing, whereas the later false
// returns also queue a failed completion.
bool FXmppStropheConnection::Login(const FString& InUserId, const FString& Password)
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	if (Status == EXmppLoginStatus::ProcessingLogin || Status == EXmppLoginStatus::ProcessingLogout || Status == EXmppLoginStatus::LoggedIn)
	{
		return false;
	}
	// A client from a failed or dropped session may still be waiting for Pump to release it, so it
	// is freed before Ctx and Conn are overwritten.
	ReleaseClient();
	Rooms.Reset();
	RosterPresence.Reset();
	if (!InUserId.IsEmpty())
	{
		UserId = InUserId;
	}
	FString Node = UserId;
	FString Domain = Server.Domain;
	FString AtDomain;
	// For a UserId of 'ann@d1' the node is 'ann', and 'd1' is used only if Server.Domain is empty.
	// Without an at sign the whole UserId is the node.
	if (UserId.Split(TEXT("@"), &Node, &AtDomain))
	{
		Domain = Domain.IsEmpty() ? AtDomain : Domain;
	}
	if (Server.ClientResource.IsEmpty())
	{
		// Stored in Server, so later logins keep the same resource until SetServer replaces the
		// settings.
		Server.ClientResource = FVornicXmppModule::MakeClientResource(Server);
	}
	UserJid = FString::Printf(TEXT("%s@%s/%s"), *Node, *Domain, *Server.ClientResource);
	SetStatus(EXmppLoginStatus::ProcessingLogin);
	if (Server.ServerAddr.IsEmpty())
	{
		FailLoginSoon(TEXT("The chat server is not configured"));
		return false;
	}
	// An empty domain fails here too, which covers a plain user name with no domain configured.
	if (!IsSafeAddressPart(Node, false) || !IsSafeAddressPart(Domain, false))
	{
		FailLoginSoon(TEXT("The chat account is not a valid address"));
		return false;
	}

	Ctx = xmpp_ctx_new(nullptr, nullptr);
	Conn = Ctx ? xmpp_conn_new(Ctx) : nullptr;
	if (Conn == nullptr)
	{
		ReleaseClient();
		FailLoginSoon(TEXT("The chat client could not be created"));
		return false;
	}
	// TLS with the server's certificate checked against the system store (and the configured
	// authority file); a connection without TLS is refused.
	xmpp_conn_set_flags(Conn, Server.bUseSSL ? XMPP_CONN_FLAG_MANDATORY_TLS : 0);
	const FString CAFile = ReadPluginSetting(TEXT("CAFile"));
	if (!CAFile.IsEmpty())
	{
		xmpp_conn_set_cafile(Conn, Utf8(CAFile).c_str());
	}
	xmpp_conn_set_jid(Conn, Utf8(UserJid).c_str());
	xmpp_conn_set_pass(Conn, Utf8(Password).c_str());
	if (Server.PingInterval > 0.0f)
	{
		// TCP keep-alive notices a dead server while the session is idle.
		xmpp_conn_set_sockopt_callback(Conn, &xmpp_sockopt_cb_keepalive);
	}
	// A port outside 1 to 65535 falls back to 5222, the standard XMPP client port. Without the
	// check the cast would turn 70000 into 4464.
	const int Port = Server.ServerPort > 0 && Server.ServerPort < 65536 ? Server.ServerPort : 5222;
	LoginStarted = FPlatformTime::Seconds();
	if (xmpp_connect_client(Conn, Utf8(Server.ServerAddr).c_str(), static_cast<unsigned short>(Port), &HandleConnection, this) != XMPP_EOK)
	{
		// The client is left for the next Pump, which sees the flag, skips running it and frees
		// it.
		bReleasePending = true;
		FailLoginSoon(FString::Printf(TEXT("Cannot connect to the chat server %s:%d"), *Server.ServerAddr, Port));
		return false;
	}
	return true;
}

// Only asks for the stream to close. LoggedOut and LogoutCompleteEvent follow when
// OnConnectionEvent sees the disconnect, so Pump has to keep running until then.
bool FXmppStropheConnection::Logout()
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	if (Conn == nullptr || (Status != EXmppLoginStatus::LoggedIn && Status != EXmppLoginStatus::ProcessingLogin))
	{
		return false;
	}
	SetStatus(EXmppLoginStatus::ProcessingLogout);
	xmpp_disconnect(Conn);
	return true;
}

// Splits at the first at sign and then at the first slash: 'ann@d/res' gives 'd'. An address
// without an at sign gives an empty string, and StanzaTime then accepts no stamp.
FString FXmppStropheConnection::ServerDomain() const
{
	FString AfterNode;
	if (!UserJid.Split(TEXT("@"), nullptr, &AfterNode))
	{
		return FString();
	}
	FString Domain;
	return AfterNode.Split(TEXT("/"), &Domain, nullptr) ? Domain : AfterNode;
}

FString FXmppStropheConnection::RoomJid(const FString& RoomId) const
{
	if (RoomId.Contains(TEXT("@")))
	{
		return RoomId;
	}
	FString MucDomain = ReadPluginSetting(TEXT("MUCDomain"));
	if (MucDomain.IsEmpty())
	{
		FString Domain = Server.Domain;
		FString Node;
		FString AtDomain;
		if (UserId.Split(TEXT("@"), &Node, &AtDomain) && Domain.IsEmpty())
		{
			Domain = AtDomain;
		}
		MucDomain = TEXT("conference.") + Domain;
	}
	return RoomId + TEXT("@") + MucDomain;
}

// The pointer refers into Rooms and is valid only until an entry is added or removed.
FXmppStropheConnection::FRoom* FXmppStropheConnection::FindRoomByJid(const FString& BareJid)
{
	for (FRoom& Room : Rooms)
	{
		if (RoomJid(Room.RoomId).Equals(BareJid, ESearchCase::IgnoreCase))
		{
			return &Room;
		}
	}
	return nullptr;
}

// Returns an empty string for anything that does not make a bare address: 'ann@d/phone' leaves
// 'd/phone' as the domain, and the slash is refused. A name without a domain gets the server's, or
// else the one in UserId. Callers hold Mutex, as both are shared.
FString FXmppStropheConnection::RecipientJid(const FString& RecipientId) const
{
	FString Node = RecipientId;
	FString Domain;
	if (!RecipientId.Split(TEXT("@"), &Node, &Domain))
	{
		Domain = Server.Domain;
		FString UserNode;
		FString UserDomain;
		if (Domain.IsEmpty() && UserId.Split(TEXT("@"), &UserNode, &UserDomain))
		{
			Domain = UserDomain;
		}
	}
	if (!IsSafeAddressPart(Node, false) || !IsSafeAddressPart(Domain, false))
	{
		return FString();
	}
	return Node + TEXT("@") + Domain;
}

// Serialises the stanza only to learn its size in bytes and frees the text at once. With a limit
// of 65536, a stanza of 65536 bytes passes and one of 65537 is refused, as is one that cannot be
// serialised.
bool FXmppStropheConnection::IsWithinSizeLimit(xmpp_stanza_t* Stanza, const TCHAR* Direction)
{
	char* Text = nullptr;
	size_t Length = 0;
	if (xmpp_stanza_to_text(Stanza, &Text, &Length) != XMPP_EOK)
	{
		return false;
	}
	xmpp_free(Ctx, Text);
	const int32 Limit = MaxStanzaBytes.Get();
	if (Length > static_cast<size_t>(Limit))
	{
		UE_LOG(LogXmpp, Warning, TEXT("XMPP %s stanza of %llu bytes refused (limit %d bytes)"), Direction, static_cast<unsigned long long>(Length), Limit);
		return false;
	}
	return true;
}

// Takes over the caller's reference and releases it whether or not the stanza is sent, so callers
// must not touch it afterwards. They hold Mutex and have checked Conn. True means handed to
// libstrophe, not delivered.
bool FXmppStropheConnection::SendStanza(xmpp_stanza_t* Stanza)
{
	const bool bOk = IsWithinSizeLimit(Stanza, TEXT("outgoing"));
	if (bOk)
	{
		xmpp_send(Conn, Stanza);
	}
	xmpp_stanza_release(Stanza);
	return bOk;
}

// True means that the request was handed over; RoomJoinEvent brings the room's answer.
bool FXmppStropheConnection::JoinPublicRoom(const FString& RoomId, const FString& Nickname)
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	if (Conn == nullptr || Status != EXmppLoginStatus::LoggedIn || !IsSafeAddressPart(RoomId, true) || !IsSafeAddressPart(Nickname, true))
	{
		return false;
	}
	FRoom* Room = nullptr;
	for (FRoom& Each : Rooms)
	{
		if (Each.RoomId == RoomId)
		{
			Room = &Each;
		}
	}
	// The entry has to exist before the reply arrives, because OnPresence uses it to tell a room's
	// presence from a contact's. Joining a known room again reuses its entry and starts it afresh,
	// so old occupants do not outlast the new join.
	if (Room == nullptr)
	{
		Room = &Rooms.AddDefaulted_GetRef();
		Room->RoomId = RoomId;
	}
	Room->Nickname = Nickname;
	Room->bJoined = false;
	Room->Occupants.clear();

	xmpp_stanza_t* Presence = xmpp_presence_new(Ctx);
	xmpp_stanza_set_to(Presence, Utf8(RoomJid(RoomId) + TEXT("/") + Nickname).c_str());
	xmpp_stanza_t* Muc = xmpp_stanza_new(Ctx);
	xmpp_stanza_set_name(Muc, "x");
	xmpp_stanza_set_ns(Muc, MucNamespace);
	// No room history: the lobby's state comes from its own messages.
	xmpp_stanza_t* History = xmpp_stanza_new(Ctx);
	xmpp_stanza_set_name(History, "history");
	xmpp_stanza_set_attribute(History, "maxstanzas", "0");
	xmpp_stanza_add_child(Muc, History);
	xmpp_stanza_release(History);
	xmpp_stanza_add_child(Presence, Muc);
	xmpp_stanza_release(Muc);
	return SendStanza(Presence);
}

// The entry stays in Rooms until the room sends back our unavailable presence; OnRoomPresence then
// removes it and posts RoomExitEvent.
bool FXmppStropheConnection::ExitRoom(const FString& RoomId)
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	if (Conn == nullptr || Status != EXmppLoginStatus::LoggedIn)
	{
		return false;
	}
	for (const FRoom& Room : Rooms)
	{
		if (Room.RoomId == RoomId)
		{
			xmpp_stanza_t* Presence = xmpp_presence_new(Ctx);
			xmpp_stanza_set_type(Presence, "unavailable");
			xmpp_stanza_set_to(Presence, Utf8(RoomJid(RoomId) + TEXT("/") + Room.Nickname).c_str());
			return SendStanza(Presence);
		}
	}
	return false;
}

bool FXmppStropheConnection::SendChat(const FString& RoomId, const FString& Body, const FString& /*ExtraInfo*/)
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	if (Conn == nullptr || Status != EXmppLoginStatus::LoggedIn)
	{
		return false;
	}
	for (const FRoom& Room : Rooms)
	{
		// Needs a confirmed join, not just a requested one. No event is posted here for the
		// message: the room reflects it, and it reaches listeners through OnMessage.
		if (Room.RoomId == RoomId && Room.bJoined)
		{
			xmpp_stanza_t* Message = xmpp_message_new(Ctx, "groupchat", Utf8(RoomJid(RoomId)).c_str(), nullptr);
			xmpp_message_set_body(Message, Utf8(Body).c_str());
			return SendStanza(Message);
		}
	}
	return false;
}

bool FXmppStropheConnection::SendChat(const FString& RecipientId, const FString& Body)
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	const FString To = RecipientJid(RecipientId);
	if (Conn == nullptr || Status != EXmppLoginStatus::LoggedIn || To.IsEmpty())
	{
		return false;
	}
	xmpp_stanza_t* Message = xmpp_message_new(Ctx, "chat", Utf8(To).c_str(), nullptr);
	xmpp_message_set_body(Message, Utf8(Body).c_str());
	return SendStanza(Message);
}

// Sends an envelope of the form that OnMessage unpacks. It is built before Mutex is taken, so the
// JSON work does not hold up Pump or other callers.
bool FXmppStropheConnection::SendMessage(const FString& RecipientId, const FString& Type, const FString& PayloadJson)
{
	TSharedRef<FJsonObject> Envelope = MakeShared<FJsonObject>();
	Envelope->SetStringField(TEXT("type"), Type);
	TSharedPtr<FJsonObject> PayloadObject;
	// Only a JSON object is nested as one: {"a":1} stays an object, while 'hi' or '[1]' goes out
	// as a string field.
	if (FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(PayloadJson), PayloadObject) && PayloadObject.IsValid())
	{
		Envelope->SetObjectField(TEXT("payload"), PayloadObject);
	}
	else
	{
		Envelope->SetStringField(TEXT("payload"), PayloadJson);
	}
	Envelope->SetStringField(TEXT("timestamp"), FDateTime::UtcNow().ToIso8601());
	FString Body;
	FJsonSerializer::Serialize(Envelope, TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Body));

	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	const FString To = RecipientJid(RecipientId);
	if (Conn == nullptr || Status != EXmppLoginStatus::LoggedIn || To.IsEmpty())
	{
		return false;
	}
	// The 'normal' type keeps envelopes apart from 'chat' text, which OnMessage delivers through a
	// different event.
	xmpp_stanza_t* Message = xmpp_message_new(Ctx, "normal", Utf8(To).c_str(), nullptr);
	xmpp_message_set_body(Message, Utf8(Body).c_str());
	return SendStanza(Message);
}

bool FXmppStropheConnection::UpdatePresence(const FXmppUserPresence& InPresence)
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	if (Conn == nullptr || Status != EXmppLoginStatus::LoggedIn)
	{
		return false;
	}
	xmpp_stanza_t* Presence = xmpp_presence_new(Ctx);
	// Being unavailable outranks the status: bIsAvailable false with Away sends no show element.
	// Online adds neither a type nor a show, which is plain availability in XMPP.
	if (!InPresence.bIsAvailable || InPresence.Status == EXmppPresenceStatus::Offline)
	{
		xmpp_stanza_set_type(Presence, "unavailable");
	}
	else if (const char* Show = ShowFromStatus(InPresence.Status))
	{
		AddTextChild(Ctx, Presence, "show", Show);
	}
	if (!InPresence.StatusStr.IsEmpty())
	{
		AddTextChild(Ctx, Presence, "status", Utf8(InPresence.StatusStr));
	}
	const bool bSent = SendStanza(Presence);
	// If the stanza is refused, GetPresence keeps reporting the previous presence.
	if (bSent)
	{
		OwnPresence = InPresence;
	}
	return bSent;
}

FXmppUserPresence FXmppStropheConnection::GetPresence() const
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	return OwnPresence;
}

// Expects an address without a resource, since the keys are bare addresses in lower case. A
// contact has one entry, holding the latest presence from whichever device sent it. OutPresence is
// left untouched when nothing is found.
bool FXmppStropheConnection::GetRosterPresence(const FString& BareJid, FXmppUserPresence& OutPresence) const
{
	std::lock_guard<std::recursive_mutex> Guard(Mutex);
	if (const FXmppUserPresence* Found = RosterPresence.Find(BareJid.ToLower()))
	{
		OutPresence = *Found;
		return true;
	}
	return false;
}

void FXmppStropheConnection::HandleConnection(xmpp_conn_t* /*Conn*/, xmpp_conn_event_t Event, int Error, xmpp_stream_error_t* StreamError, void* UserData)
{
	static_cast<FXmppStropheConnection*>(UserData)->OnConnectionEvent(Event, Error, StreamError);
}

int FXmppStropheConnection::HandlePresence(xmpp_conn_t* /*Conn*/, xmpp_stanza_t* Stanza, void* UserData)
{
	static_cast<FXmppStropheConnection*>(UserData)->OnPresence(Stanza);
	// Returning 1 keeps the handler registered; 0 would make libstrophe remove it after the first
	// stanza.
	return 1;
}

int FXmppStropheConnection::HandleMessage(xmpp_conn_t* /*Conn*/, xmpp_stanza_t* Stanza, void* UserData)
{
	static_cast<FXmppStropheConnection*>(UserData)->OnMessage(Stanza);
	return 1;
}

void FXmppStropheConnection::OnConnectionEvent(xmpp_conn_event_t Event, int Error, xmpp_stream_error_t* StreamError)
{
	// Runs inside xmpp_run_once, with the lock held by Pump. A connection being released reports
	// nothing more.
	if (bReleasing)
	{
		return;
	}
	// Kept for the failure and logout events below, and as the fallback when no bound address is
	// reported.
	const FString Jid = UserJid;
	if (Event == XMPP_CONN_CONNECT)
	{
		// The server may bind a different resource from the one requested. UserJid is updated
		// before SetStatus, so the LoggedIn event already carries the bound address.
		UserJid = FromUtf8(xmpp_conn_get_bound_jid(Conn));
		if (UserJid.IsEmpty())
		{
			UserJid = Jid;
		}
		SetStatus(EXmppLoginStatus::LoggedIn);
		const FString Bound = UserJid;
		// Handlers belong to this connection, so each login registers them anew.
		xmpp_handler_add(Conn, &HandlePresence, nullptr, "presence", nullptr, this);
		xmpp_handler_add(Conn, &HandleMessage, nullptr, "message", nullptr, this);
		// Available to the user's contacts from the start.
		xmpp_stanza_t* Presence = xmpp_presence_new(Ctx);
		xmpp_send(Conn, Presence);
		xmpp_stanza_release(Presence);
		OwnPresence = FXmppUserPresence();
		Post([this, Bound] { LoginCompleteEvent.Broadcast(Bound, true, FString()); });
		return;
	}
	if (Event != XMPP_CONN_DISCONNECT && Event != XMPP_CONN_FAIL)
	{
		return;
	}
	// This runs inside xmpp_run_once on the same context, so freeing the client here would pull it
	// from under libstrophe. The flag makes Pump do it once that call has returned.
	bReleasePending = true;
	// Read before SetStatus overwrites it: the old status decides whether this ends a login, a
	// requested logout or an established session.
	const EXmppLoginStatus Before = Status;
	SetStatus(EXmppLoginStatus::LoggedOut);
	Rooms.Reset();
	if (Before == EXmppLoginStatus::ProcessingLogin)
	{
		FString Reason;
		// The range check keeps a type beyond the table from reading past its end; such an error
		// is reported through the branches below.
		if (StreamError != nullptr && static_cast<int>(StreamError->type) >= 0 &&
			static_cast<size_t>(StreamError->type) < sizeof(StreamErrorNames) / sizeof(StreamErrorNames[0]))
		{
			Reason = UTF8_TO_TCHAR(StreamErrorNames[StreamError->type]);
		}
		else if (Error != 0)
		{
			Reason = FString::Printf(TEXT("Cannot connect to the chat server (error %d)"), Error);
		}
		else
		{
			// The server closed the stream during authentication without a stream error: the
			// account or password was refused.
			Reason = TEXT("not-authorized");
		}
		UE_LOG(LogXmpp, Warning, TEXT("XMPP login failed: %s"), *FRedaction::Text(Reason));
		Post([this, Jid, Reason] { LoginCompleteEvent.Broadcast(Jid, false, Reason); });
	}
	else
	{
		// A disconnect after Logout counts as success with no text; one that nobody asked for
		// reports failure and 'Connection lost'.
		const bool bAsked = Before == EXmppLoginStatus::ProcessingLogout;
		Post([this, Jid, bAsked] { LogoutCompleteEvent.Broadcast(Jid, bAsked, bAsked ? FString() : FString(TEXT("Connection lost"))); });
	}
}

void FXmppStropheConnection::OnPresence(xmpp_stanza_t* Stanza)
{
	if (!IsWithinSizeLimit(Stanza, TEXT("incoming")))
	{
		return;
	}
	const FString From = FromUtf8(xmpp_stanza_get_from(Stanza));
	const FString Bare = TakeStrophe(Ctx, xmpp_jid_bare(Ctx, Utf8(From).c_str()));
	const FString Resource = TakeStrophe(Ctx, xmpp_jid_resource(Ctx, Utf8(From).c_str()));
	// Rooms are looked up before the type is checked, because an error from a room can be the
	// answer to a join and must reach OnRoomPresence.
	if (FRoom* Room = FindRoomByJid(Bare))
	{
		OnRoomPresence(*Room, Stanza, Resource);
		return;
	}
	const FString Type = FromUtf8(xmpp_stanza_get_type(Stanza));
	// Subscription requests and errors are not presence of a contact.
	if (From.IsEmpty() || (!Type.IsEmpty() && Type != TEXT("unavailable")))
	{
		return;
	}
	TSharedRef<FXmppUserPresence> Received = MakeShared<FXmppUserPresence>();
	Received->bIsAvailable = Type.IsEmpty();
	Received->Status = Received->bIsAvailable ? StatusFromShow(ChildText(Ctx, Stanza, "show")) : EXmppPresenceStatus::Offline;
	Received->StatusStr = ChildText(Ctx, Stanza, "status");
	bool bDelayed = false;
	Received->ReceivedTime = StanzaTime(Stanza, ServerDomain(), bDelayed);
	// Stored under the bare address, while the event carries the full one with its resource.
	RosterPresence.Add(Bare.ToLower(), *Received);
	Post([this, From, Received] { PresenceEvent.Broadcast(AsShared(), From, Received); });
}

void FXmppStropheConnection::OnRoomPresence(FRoom& Room, xmpp_stanza_t* Stanza, const FString& Resource)
{
	// Copied because Room refers into Rooms: once an entry is removed below, the reference can no
	// longer be used, yet the events still need the identifier.
	const FString RoomId = Room.RoomId;
	const FString Type = FromUtf8(xmpp_stanza_get_type(Stanza));
	if (Type == TEXT("error"))
	{
		FString Condition = TEXT("error");
		if (xmpp_stanza_t* ErrorNode = xmpp_stanza_get_child_by_name(Stanza, "error"))
		{
			// The first named child other than 'text' gives the reason, so an error holding 'text'
			// and 'conflict' reports 'conflict'. With no such child the word 'error' stays.
			for (xmpp_stanza_t* Child = xmpp_stanza_get_children(ErrorNode); Child; Child = xmpp_stanza_get_next(Child))
			{
				if (const char* Name = xmpp_stanza_get_name(Child); Name && std::string(Name) != "text")
				{
					Condition = UTF8_TO_TCHAR(Name);
					break;
				}
			}
		}
		const bool bWasJoined = Room.bJoined;
		Rooms.RemoveAll([&](const FRoom& Each) { return Each.RoomId == RoomId; });
		if (!bWasJoined)
		{
			Post([this, RoomId, Condition] { RoomJoinEvent.Broadcast(AsShared(), false, RoomId, Condition); });
		}
		return;
	}
	// Our own presence in the room carries status 110 (or comes back under our nickname). Other
	// occupants' presence tells their real address where the room shows it.
	bool bSelf = Resource.Equals(Room.Nickname, ESearchCase::CaseSensitive);
	FString RealJid;
	if (xmpp_stanza_t* User = xmpp_stanza_get_child_by_ns(Stanza, MucUserNamespace))
	{
		for (xmpp_stanza_t* Child = xmpp_stanza_get_children(User); Child; Child = xmpp_stanza_get_next(Child))
		{
			const char* Name = xmpp_stanza_get_name(Child);
			if (Name == nullptr)
			{
				continue;
			}
			const char* Code = xmpp_stanza_get_attribute(Child, "code");
			if (std::string(Name) == "status" && Code && std::string(Code) == "110")
			{
				bSelf = true;
			}
			if (std::string(Name) == "item")
			{
				RealJid = FromUtf8(xmpp_stanza_get_attribute(Child, "jid"));
			}
		}
	}
	// Occupants maps nicknames to real addresses for OnMessage. Where the room shows no address,
	// no entry is made.
	if (!bSelf)
	{
		if (Type == TEXT("unavailable"))
		{
			Room.Occupants.erase(Utf8(Resource));
		}
		else if (!RealJid.IsEmpty())
		{
			Room.Occupants[Utf8(Resource)] = RealJid;
		}
		return;
	}
	// Our own unavailable presence ends the stay, whether ExitRoom asked for it or the room
	// removed us.
	if (Type == TEXT("unavailable"))
	{
		Rooms.RemoveAll([&](const FRoom& Each) { return Each.RoomId == RoomId; });
		Post([this, RoomId] { RoomExitEvent.Broadcast(AsShared(), true, RoomId, FString()); });
	}
	else if (!Room.bJoined)
	{
		// Later presence of ours in the same stay finds bJoined set, so the join is reported once.
		Room.bJoined = true;
		Post([this, RoomId] { RoomJoinEvent.Broadcast(AsShared(), true, RoomId, FString()); });
	}
}

void FXmppStropheConnection::OnMessage(xmpp_stanza_t* Stanza)
{
	if (!IsWithinSizeLimit(Stanza, TEXT("incoming")))
	{
		return;
	}
	const FString Type = FromUtf8(xmpp_stanza_get_type(Stanza));
	if (Type == TEXT("error") || Type == TEXT("headline"))
	{
		return;
	}
	char* RawBody = xmpp_message_get_body(Stanza);
	// Messages without a body, such as typing notices or subject changes, are dropped.
	if (RawBody == nullptr)
	{
		return;
	}
	TSharedRef<FXmppChatMessage> Message = MakeShared<FXmppChatMessage>();
	Message->Body = TakeStrophe(Ctx, RawBody);
	Message->FromJid = FromUtf8(xmpp_stanza_get_from(Stanza));
	Message->ToJid = FromUtf8(xmpp_stanza_get_to(Stanza));
	const FString Bare = TakeStrophe(Ctx, xmpp_jid_bare(Ctx, Utf8(Message->FromJid).c_str()));
	// A room's message was kept by the room (its history), any other by this user's server.
	Message->Timestamp = StanzaTime(Stanza, Type == TEXT("groupchat") ? Bare : ServerDomain(), Message->bDelayed);

	if (Type == TEXT("groupchat"))
	{
		FRoom* Room = FindRoomByJid(Bare);
		// Late messages from a room already left, or one not yet joined, are dropped here.
		if (Room == nullptr || !Room->bJoined)
		{
			return;
		}
		const FString Nickname = TakeStrophe(Ctx, xmpp_jid_resource(Ctx, Utf8(Message->FromJid).c_str()));
		// The server reflects this client's own messages under its nickname, which nobody else holds
		// while it is in the room.
		const auto Real = Room->Occupants.find(Utf8(Nickname));
		// Delayed messages are excluded from both lookups, as the nickname may have belonged to
		// someone else when they were written. They keep the room address with the nickname in
		// FromJid, and bRealJid is not set for them.
		if (!Message->bDelayed && Nickname.Equals(Room->Nickname, ESearchCase::CaseSensitive) && !UserJid.IsEmpty())
		{
			Message->FromJid = UserJid;
			Message->bRealJid = true;
		}
		else if (Real != Room->Occupants.end() && !Message->bDelayed)
		{
			Message->FromJid = Real->second;
			Message->bRealJid = true;
		}
		const FString RoomId = Room->RoomId;
		Post([this, RoomId, Nickname, Message] { RoomChatEvent.Broadcast(AsShared(), RoomId, Nickname, Message); });
		return;
	}
	if (Message->FromJid.IsEmpty())
	{
		return;
	}
	if (Type == TEXT("chat"))
	{
		const FString From = Message->FromJid;
		Post([this, From, Message] { ChatEvent.Broadcast(AsShared(), From, Message); });
		return;
	}
	// The messages channel: a JSON envelope with the type, the payload and its time.
	TSharedPtr<FJsonObject> Envelope;
	// Types not handled above arrive here, including a missing one, which XMPP treats as 'normal'.
	if (!FJsonSerializer::Deserialize(TJsonReaderFactory<TCHAR>::Create(Message->Body), Envelope) || !Envelope.IsValid())
	{
		UE_LOG(LogXmpp, Verbose, TEXT("XMPP message from %s without a JSON envelope ignored"), *Bare);
		return;
	}
	TSharedRef<FXmppMessage> Received = MakeShared<FXmppMessage>();
	Received->FromJid = Message->FromJid;
	Received->ToJid = Message->ToJid;
	Envelope->TryGetStringField(TEXT("type"), Received->Type);
	const TSharedPtr<FJsonObject>* PayloadObject = nullptr;
	// An object payload is written back as condensed text, so {"a": 1} reaches listeners as
	// {"a":1}; a string payload is passed on as sent.
	if (Envelope->TryGetObjectField(TEXT("payload"), PayloadObject) && PayloadObject && PayloadObject->IsValid())
	{
		FJsonSerializer::Serialize(PayloadObject->ToSharedRef(), TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Received->Payload));
	}
	else
	{
		Envelope->TryGetStringField(TEXT("payload"), Received->Payload);
	}
	FString Stamp;
	FDateTime Parsed;
	// The time in the envelope is preferred. Parsed is read only when the field exists and parses;
	// otherwise the stanza's time stands in.
	Received->Timestamp = Envelope->TryGetStringField(TEXT("timestamp"), Stamp) && FDateTime::ParseIso8601(*Stamp, Parsed) ? Parsed : Message->Timestamp;
	const FString From = Received->FromJid;
	Post([this, From, Received] { MessageEvent.Broadcast(AsShared(), From, Received); });
}

// Callers hold Mutex and must not be inside a libstrophe callback. Releasing a live connection can
// raise a disconnect event, which bReleasing makes OnConnectionEvent ignore. The connection goes
// before the context it belongs to. With nothing open, the call only clears the pending flag.
void FXmppStropheConnection::ReleaseClient()
{
	TGuardValue<bool> Releasing(bReleasing, true);
	if (Conn != nullptr)
	{
		xmpp_conn_release(Conn);
		Conn = nullptr;
	}
	if (Ctx != nullptr)
	{
		xmpp_ctx_free(Ctx);
		Ctx = nullptr;
	}
	bReleasePending = false;
}

void FXmppStropheConnection::Pump()
{
	{
		std::lock_guard<std::recursive_mutex> Guard(Mutex);
		if (Ctx != nullptr && !bReleasePending)
		{
			// The 1 is a wait in milliseconds, which keeps the tick short when the network is
			// quiet.
			xmpp_run_once(Ctx, 1);
			const double LoginSeconds = FPlatformTime::Seconds() - LoginStarted;
			const double Limit = Server.PingTimeout > 0.0f ? Server.PingTimeout : 30.0;
			// Status is checked after the run, which may just have completed the login. With a
			// PingTimeout of 10 the attempt ends on the first tick past 10 seconds; zero or less
			// gives 30.
			if (Status == EXmppLoginStatus::ProcessingLogin && LoginSeconds > Limit && Conn != nullptr)
			{
				// No answer in time: give up and report it as a failed login.
				bReleasePending = true;
				FailLoginSoon(TEXT("The chat server did not answer in time"));
			}
		}
		if (bReleasePending)
		{
			ReleaseClient();
		}
	}
	std::vector<std::function<void()>> Ready;
	{
		std::lock_guard<std::mutex> Guard(EventMutex);
		// Swapping empties the queue under the lock and lets the events run outside it. A listener
		// that calls Login or Logout reaches Post, which would deadlock if this thread still held
		// EventMutex. Events posted by listeners wait for the next Pump.
		Ready.swap(Events);
	}
	for (std::function<void()>& Event : Ready)
	{
		Event();
	}
}
