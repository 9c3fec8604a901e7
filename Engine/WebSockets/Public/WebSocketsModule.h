// Creates WebSocket clients (ws:// and wss://; certificates verified against the system store
// plus the PEM file named by VORNIC_HTTP_CA_FILE or Engine.ini [HTTP] CaFile).
// Settings (Engine.ini, [WebSockets]): ConnectTimeout= seconds (30), MaxMessageSize= bytes (16 MiB);
// what one socket may have waiting for the game thread (FGameThreadInbox): MaxWaitingBytes= (128 MiB,
// a message's bytes and its text: two of the largest messages), MaxWaitingMessages= (10,000
// messages and events; a message's pieces count by their bytes), and its share of the game thread
// each turn, MessagesPerTurn= (256) within TurnSeconds= (0.002). Past the waiting cap a socket closes with 1008, or drops what
// arrives (IWebSocket::SetDropWhenBehind).
#pragma once

#include "Async/GameThreadInbox.h"
#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/Map.h"
#include "Containers/UnrealString.h"
#include "IWebSocket.h"
#include "Modules/ModuleInterface.h"
#include "Templates/SharedPointer.h"

class WEBSOCKETS_API FWebSocketsModule : public IModuleInterface
{
public:
	static FWebSocketsModule& Get();

	// Protocol: the subprotocol(s) to offer, comma-separated (empty for none).
	TSharedRef<IWebSocket, ESPMode::ThreadSafe> CreateWebSocket(const FString& Url, const FString& Protocol = FString(),
		const TMap<FString, FString>& UpgradeHeaders = TMap<FString, FString>());
	TSharedRef<IWebSocket, ESPMode::ThreadSafe> CreateWebSocket(const FString& Url, const TArray<FString>& Protocols,
		const TMap<FString, FString>& UpgradeHeaders = TMap<FString, FString>());

	// The settings as they are now, for each socket as it connects or is made. Time allowed from
	// Connect to the end of the opening handshake, in seconds.
	float GetConnectTimeout() const;
	uint64 GetMaxMessageSize() const;
	// What each socket made from now on may have waiting for the game thread.
	FGameThreadInbox::FLimits GetWaitingLimits() const;

	// Bytes of whole text messages that every socket of the process has read off the network and
	// queued for the game thread so far: a test that must not run the queue yet waits on it.
	static int64 GetTextBytesQueued();
	// Bytes of whole text messages that every socket of the process has read off the network and its
	// filter (IWebSocket::SetTextMessageFilter) refused so far: with those queued, all that was read.
	static int64 GetTextBytesFiltered();
	// What every socket of the process has waiting for the game thread now: bytes, and messages
	// with the events among them.
	static int64 GetBytesWaiting();
	static int64 GetMessagesWaiting();
	// The processor time the module's one network thread has spent so far, in seconds (0 before
	// any socket was made): what reading every socket cost this process.
	static double GetNetworkThreadSeconds();

private:
	FWebSocketsModule();
};
