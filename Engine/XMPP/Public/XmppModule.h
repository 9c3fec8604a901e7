// The XMPP plug-in module ("VornicXmpp"): creates and keeps the connections and pumps them from
// the core ticker. Settings of the plug-in, [XMPP] in the engine ini:
//   CAFile    extra certificate authority file trusted for TLS (besides the system store)
//   MUCDomain domain of the chat rooms; default "conference." followed by the user's domain
#pragma once

#include "CoreMinimal.h"
#include "Templates/Function.h"
#include "XmppConnection.h"

class XMPP_API FVornicXmppModule
{
public:
	static FVornicXmppModule& Get();

	// A new connection for the user; it lives until RemoveConnection.
	TSharedRef<IXmppConnection, ESPMode::ThreadSafe> CreateConnection(const FString& UserId);
	void RemoveConnection(const TSharedRef<IXmppConnection, ESPMode::ThreadSafe>& Connection);
	int32 NumConnections() const;

	// Replaces how connections are made (tests answer the interface with their own connection);
	// an empty function restores the libstrophe client.
	using FConnectionFactory = TFunction<TSharedRef<IXmppConnection, ESPMode::ThreadSafe>(const FString& UserId)>;
	void SetConnectionFactory(FConnectionFactory Factory);

	// "V2:" app id ":" platform ":" platform user id ":" a new GUID of 32 hexadecimal digits.
	static FString MakeClientResource(const FXmppServerSettings& Server);

private:
	FVornicXmppModule() = default;
	mutable FCriticalSection Lock;
	TArray<TSharedRef<IXmppConnection, ESPMode::ThreadSafe>> Connections;
	FConnectionFactory Factory;
};
