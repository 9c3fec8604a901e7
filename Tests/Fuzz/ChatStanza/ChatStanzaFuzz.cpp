// Chat stanzas as a logged-in chat connection receives them: each line of the input is one stanza's
// XML, which libstrophe's parser makes into a stanza as it does off the stream, handed to the
// connection's handler for its name (presence or message) as libstrophe's dispatch does. The
// connection is logged in as fuzz@chat.test, in a room with an occupant whose address it knows and
// joining another; the events the stanzas raise are delivered by the connection's pump to listeners
// that read all they carry.
#include "XmppStropheConnection.h"

#include "FuzzFiles.h"

#include "Misc/DateTime.h"

#include <strophe.h>

#include <cstring>
#include <string>

namespace
{
// Lines of one input beyond this are left out, so that one input stays quick.
constexpr int32 MaxStanzas = 32;

// What the listeners read, so that nothing they are handed goes unread.
volatile size_t GSeen = 0;

void See(const FString& Text)
{
	GSeen = GSeen + size_t(Text.Len());
}

void See(const FDateTime& Time)
{
	See(Time.ToIso8601());
}

void Listen(FXmppStropheConnection& Connection)
{
	Connection.OnRoomChatReceived().AddLambda([](const auto&, const FString& Room, const FString& Nickname, const TSharedRef<FXmppChatMessage>& Message) {
		See(Room + Nickname + Message->Body + Message->FromJid + Message->ToJid);
		See(Message->Timestamp);
	});
	Connection.OnChatReceived().AddLambda([](const auto&, const FString& From, const TSharedRef<FXmppChatMessage>& Message) {
		See(From + Message->Body + Message->FromJid + Message->ToJid);
		See(Message->Timestamp);
	});
	Connection.OnMessageReceived().AddLambda([](const auto&, const FString& From, const TSharedRef<FXmppMessage>& Message) {
		See(From + Message->FromJid + Message->ToJid + Message->Type + Message->Payload);
		See(Message->Timestamp);
	});
	Connection.OnReceivePresence().AddLambda([](const auto&, const FString& From, const TSharedRef<FXmppUserPresence>& Presence) {
		See(From + Presence->StatusStr);
		See(Presence->ReceivedTime);
	});
	Connection.OnJoinPublicRoom().AddLambda([](const auto&, bool, const FString& Room, const FString& Error) { See(Room + Error); });
	Connection.OnExitRoom().AddLambda([](const auto&, bool, const FString& Room, const FString& Error) { See(Room + Error); });
}
} // namespace

struct FXmppStanzaFuzzAccess
{
	// Logged in, in the room "lobby" as Ann (with Bob, whose address the room showed) and joining
	// the room "pending"; no socket.
	static void LogIn(FXmppStropheConnection& Connection)
	{
		Connection.Server.Domain = TEXT("chat.test");
		Connection.UserJid = TEXT("fuzz@chat.test/viewer");
		Connection.Status = EXmppLoginStatus::LoggedIn;
		Connection.Ctx = xmpp_ctx_new(nullptr, nullptr);
		FXmppStropheConnection::FRoom& Lobby = Connection.Rooms.AddDefaulted_GetRef();
		Lobby.RoomId = TEXT("lobby");
		Lobby.Nickname = TEXT("Ann");
		Lobby.bJoined = true;
		Lobby.Occupants["Bob"] = TEXT("bob@chat.test/pc");
		FXmppStropheConnection::FRoom& Pending = Connection.Rooms.AddDefaulted_GetRef();
		Pending.RoomId = TEXT("pending");
		Pending.Nickname = TEXT("Ann");
	}

	static xmpp_ctx_t* Context(FXmppStropheConnection& Connection) { return Connection.Ctx; }

	// As libstrophe's dispatch calls the handlers the connection added, inside the pump's lock.
	static void Receive(FXmppStropheConnection& Connection, xmpp_stanza_t* Stanza)
	{
		std::lock_guard<std::recursive_mutex> Guard(Connection.Mutex);
		const char* Name = xmpp_stanza_get_name(Stanza);
		if (Name != nullptr && std::strcmp(Name, "presence") == 0)
		{
			FXmppStropheConnection::HandlePresence(nullptr, Stanza, &Connection);
		}
		else if (Name != nullptr && std::strcmp(Name, "message") == 0)
		{
			FXmppStropheConnection::HandleMessage(nullptr, Stanza, &Connection);
		}
	}
};

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	const TSharedRef<FXmppStropheConnection, ESPMode::ThreadSafe> Connection = MakeShared<FXmppStropheConnection, ESPMode::ThreadSafe>(TEXT("fuzz@chat.test"));
	FXmppStanzaFuzzAccess::LogIn(*Connection);
	Listen(*Connection);
	VornicFuzz::ForEachLine(Data, Size, MaxStanzas, [&Connection](std::string_view Line) {
		// The parser takes a C string: a NUL ends the line's text.
		const std::string Xml(Line);
		if (xmpp_stanza_t* Stanza = xmpp_stanza_new_from_string(FXmppStanzaFuzzAccess::Context(*Connection), Xml.c_str()))
		{
			FXmppStanzaFuzzAccess::Receive(*Connection, Stanza);
			xmpp_stanza_release(Stanza);
		}
	});
	Connection->Pump();
	return 0;
}
