// Creates WebSocket clients (ws:// and wss://; certificates verified against the system store
// plus the PEM file named by VORNIC_HTTP_CA_FILE or Engine.ini [HTTP] CaFile).
// Settings (Engine.ini, [WebSockets]): ConnectTimeout= seconds (30), MaxMessageSize= bytes (16 MiB).
#pragma once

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

	// Time allowed from Connect to the end of the opening handshake, in seconds.
	float GetConnectTimeout() const { return ConnectTimeout; }
	void SetConnectTimeout(float Seconds) { ConnectTimeout = Seconds > 0.0f ? Seconds : 30.0f; }
	uint64 GetMaxMessageSize() const { return MaxMessageSize; }

	// Bytes of whole text messages that every socket of the process has read off the network and
	// queued for the game thread so far: a test that must not run the queue yet waits on it.
	static int64 GetTextBytesQueued();

private:
	FWebSocketsModule();

	float ConnectTimeout = 30.0f;
	uint64 MaxMessageSize = 16ull * 1024 * 1024;
};
