#include "Rest/VornicWebSocket.h"

#include "IWebSocket.h"
#include "WebSocketsModule.h"

FVornicWebSocket::~FVornicWebSocket()
{
	if (Socket.IsValid())
	{
		Unbind();
		if (Socket->IsConnected())
		{
			Socket->Close(1000, FString());
		}
		Socket.Reset();
	}
}

void FVornicWebSocket::Unbind()
{
	Socket->OnMessage().RemoveAll(this);
	Socket->OnRawMessage().RemoveAll(this);
	Socket->OnMessageSent().RemoveAll(this);
	Socket->OnConnected().RemoveAll(this);
	Socket->OnConnectionError().RemoveAll(this);
	Socket->OnClosed().RemoveAll(this);
}

void FVornicWebSocket::CreateSocket(const FString& InUrl, bool bInAutoHandleLua)
{
	if (Socket.IsValid())
	{
		Unbind();
	}
	Socket = FWebSocketsModule::Get().CreateWebSocket(InUrl, FString(TEXT("ws")));
	Url = InUrl;
	bAutoHandleLua = bInAutoHandleLua;
	Socket->OnMessage().AddRaw(this, &FVornicWebSocket::OnSocketMessageRecieved);
	Socket->OnRawMessage().AddRaw(this, &FVornicWebSocket::OnSocketRawRecieved);
	Socket->OnMessageSent().AddRaw(this, &FVornicWebSocket::OnSocketMessageSent);
	Socket->OnConnected().AddRaw(this, &FVornicWebSocket::OnSocketConnected);
	Socket->OnConnectionError().AddRaw(this, &FVornicWebSocket::OnSocketConnectionFailed);
	// Closing is watched too: a scene's socket count is capped, and a socket the server closed must
	// give its place back (IsOpenOrOpening), or a script that reconnects would soon open none.
	Socket->OnClosed().AddRaw(this, &FVornicWebSocket::OnSocketClosed);
	bOpenOrOpening = false;
}

void FVornicWebSocket::LimitReceiving(int64 WaitingBytes, int32 WaitingMessages, uint64 MaxTextMessageBytes)
{
	if (Socket.IsValid())
	{
		Socket->SetWaitingLimits(WaitingBytes, WaitingMessages);
		Socket->SetTextMessageMemoryLimit(MaxTextMessageBytes);
	}
}

bool FVornicWebSocket::IsConnected() const
{
	return Socket.IsValid() && Socket->IsConnected();
}

void FVornicWebSocket::ConnectSocket()
{
	if (Socket.IsValid() && !Socket->IsConnected())
	{
		bOpenOrOpening = true;
		Socket->Connect();
	}
}

void FVornicWebSocket::SendMessage(const FString& Message)
{
	if (!Message.IsEmpty() && Socket.IsValid() && Socket->IsConnected())
	{
		Socket->Send(Message);
	}
}

void FVornicWebSocket::CloseConnection()
{
	if (Socket.IsValid() && Socket->IsConnected())
	{
		Url.Empty();
		Socket->Close(1000, FString());
	}
}

void FVornicWebSocket::OnSocketMessageRecieved(const FString& Message)
{
	MessageDelegate.ExecuteIfBound(Message, Url, bAutoHandleLua);
}

void FVornicWebSocket::OnSocketRawRecieved(const void* Data, SIZE_T Size, SIZE_T /*BytesRemaining*/)
{
	TArray<uint8> Bytes;
	if (Data && Size > 0)
	{
		Bytes.Append(static_cast<const uint8*>(Data), int32(Size));
	}
	RawMessageDelegate.ExecuteIfBound(Bytes, Url, bAutoHandleLua);
}

void FVornicWebSocket::OnSocketMessageSent(const FString& Message)
{
	MessageSentDelegate.ExecuteIfBound(Message, Url, bAutoHandleLua);
}

void FVornicWebSocket::OnSocketConnected()
{
	ConnectionDelegate.ExecuteIfBound(true, FString());
}

void FVornicWebSocket::OnSocketConnectionFailed(const FString& Error)
{
	bOpenOrOpening = false;
	ConnectionDelegate.ExecuteIfBound(false, Error);
}

// The closed event tells no listener (a connection the peer closed shows only as not connected,
// its URL kept); it only ends IsOpenOrOpening, by which the scene counts its open sockets against
// their limit, so that a closed socket makes room.
void FVornicWebSocket::OnSocketClosed(int32 /*StatusCode*/, const FString& /*Reason*/, bool /*bWasClean*/)
{
	bOpenOrOpening = false;
}
