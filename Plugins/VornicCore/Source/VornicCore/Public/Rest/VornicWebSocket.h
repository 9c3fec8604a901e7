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
	void ConnectSocket();
	void SendMessage(const FString& Message);
	void CloseConnection();

	const FString& GetUrl() const { return Url; }
	bool GetAutoHandleLua() const { return bAutoHandleLua; }
	bool IsConnected() const;

private:
	void OnSocketMessageRecieved(const FString& Message);
	void OnSocketRawRecieved(const void* Data, SIZE_T Size, SIZE_T BytesRemaining);
	void OnSocketMessageSent(const FString& Message);
	void OnSocketConnected();
	void OnSocketConnectionFailed(const FString& Error);
	void Unbind();

	FString Url;
	TSharedPtr<IWebSocket, ESPMode::ThreadSafe> Socket;
	bool bAutoHandleLua = false;
};
