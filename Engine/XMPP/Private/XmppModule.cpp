/*
 * Hands out chat connections and keeps a list of those in use. CreateConnection asks an installed
 * factory or else builds a libstrophe client, and the list holds the connection until
 * RemoveConnection drops it. One lock guards both the factory and the list.
 */
#include "XmppModule.h"

#include "Misc/Guid.h"
#include "Misc/ScopeLock.h"
#include "XmppStropheConnection.h"

FVornicXmppModule& FVornicXmppModule::Get()
{
	static FVornicXmppModule Module;
	return Module;
}

TSharedRef<IXmppConnection, ESPMode::ThreadSafe> FVornicXmppModule::CreateConnection(const FString& UserId)
{
	FConnectionFactory Make;
	{
		// The factory is copied under the lock and called outside it, so slow set-up work does not
		// block other threads that need the module.
		FScopeLock Guard(&Lock);
		Make = Factory;
	}
	TSharedRef<IXmppConnection, ESPMode::ThreadSafe> Connection = [&]() -> TSharedRef<IXmppConnection, ESPMode::ThreadSafe>
	{
		if (Make)
		{
			return Make(UserId);
		}
		TSharedRef<FXmppStropheConnection, ESPMode::ThreadSafe> Client = MakeShared<FXmppStropheConnection, ESPMode::ThreadSafe>(UserId);
		Client->StartTicking();
		return Client;
	}();
	FScopeLock Guard(&Lock);
	Connections.Add(Connection);
	return Connection;
}

void FVornicXmppModule::RemoveConnection(const TSharedRef<IXmppConnection, ESPMode::ThreadSafe>& Connection)
{
	FScopeLock Guard(&Lock);
	// Matches by object identity, so an unknown connection removes nothing.
	Connections.RemoveAll([&](const TSharedRef<IXmppConnection, ESPMode::ThreadSafe>& Each) { return &Each.Get() == &Connection.Get(); });
}

int32 FVornicXmppModule::NumConnections() const
{
	FScopeLock Guard(&Lock);
	return Connections.Num();
}

void FVornicXmppModule::SetConnectionFactory(FConnectionFactory InFactory)
{
	FScopeLock Guard(&Lock);
	Factory = MoveTemp(InFactory);
}

FString FVornicXmppModule::MakeClientResource(const FXmppServerSettings& Server)
{
	return FString::Printf(TEXT("V2:%s:%s:%s:%s"), *Server.AppId, *Server.Platform, *Server.PlatformUserId, *FGuid::NewGuid().ToString(EGuidFormats::Digits));
}
