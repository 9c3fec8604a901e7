// A small client of one WebSocket connection: sends text, reports received text, raw fragments,
// sent messages and the connection's outcome to four listener delegates. No queue, no reconnect.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"

class IWebSocket;

// Message text, URL, the creator's flag.
DECLARE_DELEGATE_ThreeParams(FVornicSocketMessageDelegate, const FString&, const FString&, bool);
// One received fragment's bytes, URL, the creator's flag.
DECLARE_DELEGATE_ThreeParams(FVornicSocketRawMessageDelegate, const TArray<uint8>&, const FString&, bool);
// Connected, error text.
DECLARE_DELEGATE_TwoParams(FVornicSocketConnectionDelegate, bool, const FString&);

class VORNICCORE_API FVornicWebSocket
{
public:
	FVornicWebSocket() = default;
	// Unbinds from the engine socket and closes an open connection, so that no event reaches a
	// destroyed client.
	~FVornicWebSocket();
	FVornicWebSocket(const FVornicWebSocket&) = delete;
	FVornicWebSocket& operator=(const FVornicWebSocket&) = delete;

	FVornicSocketMessageDelegate MessageDelegate;
	FVornicSocketRawMessageDelegate RawMessageDelegate;
	FVornicSocketMessageDelegate MessageSentDelegate;
	FVornicSocketConnectionDelegate ConnectionDelegate;

	void CreateSocket(const FString& InUrl, bool bInAutoHandleLua);
	// Limits of this socket's own, in place of the module's: what it may have waiting for the game
	// thread (bytes and messages) and the longest text message it takes (a longer one closes the
	// connection with 1009). Call between CreateSocket and ConnectSocket.
	void LimitReceiving(int64 WaitingBytes, int32 WaitingMessages, uint64 MaxTextMessageBytes);
	void ConnectSocket();
	void SendMessage(const FString& Message);
	void CloseConnection();

	const FString& GetUrl() const { return Url; }
	bool GetAutoHandleLua() const { return bAutoHandleLua; }
	bool IsConnected() const;
	// Connecting or connected: from ConnectSocket until the connection fails or closes.
	bool IsOpenOrOpening() const { return bOpenOrOpening; }

private:
	void OnSocketMessageRecieved(const FString& Message);
	void OnSocketRawRecieved(const void* Data, SIZE_T Size, SIZE_T BytesRemaining);
	void OnSocketMessageSent(const FString& Message);
	void OnSocketConnected();
	void OnSocketConnectionFailed(const FString& Error);
	void OnSocketClosed(int32 StatusCode, const FString& Reason, bool bWasClean);
	void Unbind();

	FString Url;
	TSharedPtr<IWebSocket, ESPMode::ThreadSafe> Socket;
	bool bAutoHandleLua = false;
	bool bOpenOrOpening = false;
};
