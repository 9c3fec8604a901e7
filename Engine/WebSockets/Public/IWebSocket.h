// A WebSocket client connection. Every event is delivered on the game thread (FGameThreadQueue),
// unless the owner takes whole text messages on the network thread (SetTextMessageSink).
// A Connect ends in OnConnected or OnConnectionError; a connection that was open ends in OnClosed.
#pragma once

#include "CoreTypes.h"
#include "Containers/UnrealString.h"
#include "Delegates/Delegate.h"
#include "Templates/Function.h"

#include <string>

class WEBSOCKETS_API IWebSocket
{
public:
	virtual ~IWebSocket() = default;

	virtual void Connect() = 0;
	// Closes with a status code (1000 normal; codes that may not be sent become 1000) and a reason
	// (at most 123 bytes of UTF-8 are sent).
	virtual void Close(int32 Code = 1000, const FString& Reason = FString()) = 0;
	virtual bool IsConnected() = 0;
	// A text message.
	virtual void Send(const FString& Data) = 0;
	// A binary message, or a text message when bIsBinary is false (the bytes must be UTF-8).
	virtual void Send(const void* Data, SIZE_T Size, bool bIsBinary = false) = 0;
	// Most bytes a received text message may have (0: the module's MaxMessageSize alone). A longer
	// one is not delivered: the connection closes with 1009 (message too big). May be set before
	// Connect or while connected.
	virtual void SetTextMessageMemoryLimit(uint64 TextMessageMemoryLimit) = 0;
	// A received text message over the limit is dropped instead, and the connection stays open:
	// OnTextMessageDropped tells its size and its first and last bytes (binary messages over the
	// module's MaxMessageSize still close with 1009). Set before Connect.
	virtual void SetKeepOpenOnOversizedText(bool bKeepOpen) = 0;
	// What this socket may have waiting for the game thread, in place of the module's waiting
	// limits (MaxWaitingBytes, MaxWaitingMessages): an owner whose sockets share a total gives each
	// its part. Set before Connect; later calls are ignored.
	virtual void SetWaitingLimits(int64 MaxBytes, int32 MaxMessages) = 0;
	// Past what the socket may have waiting for the game thread (its waiting limits), what
	// arrives is dropped, with one log line a burst, instead of the connection closing with 1008
	// ("Too much waited for the game thread"). Set before Connect.
	virtual void SetDropWhenBehind(bool bDrop) = 0;
	// Decides, on the socket's network thread, whether a whole received text message (its UTF-8
	// bytes) is queued for the game thread at all: false drops it unseen. It must be quick and safe
	// to call from that thread. A socket with a filter delivers text messages whole (OnMessage),
	// never as raw pieces. Set before Connect; once the call returns (or the socket is destroyed), the
	// filter it replaced is not running and is never called again (an empty Filter lets every text
	// message through, still whole), so Filter must not call back into the socket.
	using FTextMessageFilter = TFunction<bool(const char* /* Utf8 */, SIZE_T /* Size */)>;
	virtual void SetTextMessageFilter(FTextMessageFilter Filter) = 0;

	// Hands each whole text message to Sink on the socket's network thread as soon as it is read, in
	// place of OnMessage and OnRawMessage: for a receiver that queues, caps and reads what it takes
	// itself, so that nothing of it waits in the game thread's queue. Connection events still come on
	// the game thread, each after the messages read before it were handed to the sink. Set it before
	// Connect; an empty Sink gives the messages back to OnMessage. Once the call returns (or the socket
	// is destroyed), the sink it replaced is not running and is never called again, so Sink must not
	// call back into the socket.
	virtual void SetTextMessageSink(TFunction<void(FString&&)> Sink) = 0;
	// Offers each whole text message's UTF-8 bytes, on the socket's network thread, to Sink before
	// they are made text: one it takes (true; it may move them out) goes no further, so that a
	// receiver that reads a long message on threads of its own spares the network thread making it
	// text, and what arrives behind it is read sooner. False lets the message go on to
	// SetTextMessageSink's sink as text. It goes with such a sink, by the same rules.
	virtual void SetUtf8MessageSink(TFunction<bool(std::string& Utf8)> Sink) = 0;
	// On a socket's network thread, inside its filter or sink: when the first bytes of the text
	// message it is given were read off the connection (FPlatformTime::Seconds), so that a receiver
	// can tell the time its message waited behind those before it on this side; 0 elsewhere.
	static double MessageBeganAt();

	// Reads, on the socket's network thread, each received text message that grows past the text
	// limit (SetTextMessageMemoryLimit, else the module's MaxMessageSize) instead of closing the
	// connection: what arrived of it first, then each piece as it arrives, its UTF-8 bytes split
	// anywhere, bLast on the last. Nothing more of the message is kept or delivered. False from the
	// reader refuses the message: nothing more of it is offered, and the connection closes with 1009
	// as it would without a reader. It comes before SetKeepOpenOnOversizedText. Set before Connect; an
	// empty Reader takes none, and once the call returns the reader it replaced is not running and
	// is never called again.
	using FOversizedTextReader = TFunction<bool(const char* /* Utf8 */, SIZE_T /* Size */, bool /* bLast */)>;
	virtual void SetOversizedTextReader(FOversizedTextReader Reader) = 0;

	DECLARE_EVENT(IWebSocket, FWebSocketConnectedEvent);
	DECLARE_EVENT_OneParam(IWebSocket, FWebSocketConnectionErrorEvent, const FString& /* Error */);
	DECLARE_EVENT_ThreeParams(IWebSocket, FWebSocketClosedEvent, int32 /* StatusCode */, const FString& /* Reason */, bool /* bWasClean */);
	DECLARE_EVENT_OneParam(IWebSocket, FWebSocketMessageEvent, const FString& /* MessageString */);
	// Each piece of a received message as it arrives; BytesRemaining is 0 on the last piece of a
	// message and non-zero before it (the bytes still due in the current frame when known).
	DECLARE_EVENT_ThreeParams(IWebSocket, FWebSocketRawMessageEvent, const void* /* Data */, SIZE_T /* Size */, SIZE_T /* BytesRemaining */);
	DECLARE_EVENT_ThreeParams(IWebSocket, FWebSocketBinaryMessageEvent, const void* /* Data */, SIZE_T /* Size */, bool /* bIsLastFragment */);
	// A text message over the limit was dropped (see SetKeepOpenOnOversizedText): its size in bytes,
	// and up to MaxDroppedEnds bytes of its start and of its end.
	DECLARE_EVENT_ThreeParams(IWebSocket, FWebSocketTextDroppedEvent, uint64 /* Size */, const FString& /* Start */, const FString& /* End */);
	static constexpr SIZE_T MaxDroppedEnds = 256;
	// A text message went out.
	DECLARE_EVENT_OneParam(IWebSocket, FWebSocketMessageSentEvent, const FString& /* MessageString */);

	FWebSocketConnectedEvent& OnConnected() { return ConnectedEvent; }
	FWebSocketConnectionErrorEvent& OnConnectionError() { return ConnectionErrorEvent; }
	FWebSocketClosedEvent& OnClosed() { return ClosedEvent; }
	FWebSocketMessageEvent& OnMessage() { return MessageEvent; }
	FWebSocketRawMessageEvent& OnRawMessage() { return RawMessageEvent; }
	FWebSocketBinaryMessageEvent& OnBinaryMessage() { return BinaryMessageEvent; }
	FWebSocketMessageSentEvent& OnMessageSent() { return MessageSentEvent; }
	FWebSocketTextDroppedEvent& OnTextMessageDropped() { return TextDroppedEvent; }

protected:
	void BroadcastConnected() { ConnectedEvent.Broadcast(); }
	void BroadcastConnectionError(const FString& Error) { ConnectionErrorEvent.Broadcast(Error); }
	void BroadcastClosed(int32 Code, const FString& Reason, bool bWasClean) { ClosedEvent.Broadcast(Code, Reason, bWasClean); }
	void BroadcastMessage(const FString& Message) { MessageEvent.Broadcast(Message); }
	void BroadcastRawMessage(const void* Data, SIZE_T Size, SIZE_T BytesRemaining) { RawMessageEvent.Broadcast(Data, Size, BytesRemaining); }
	void BroadcastBinaryMessage(const void* Data, SIZE_T Size, bool bIsLastFragment) { BinaryMessageEvent.Broadcast(Data, Size, bIsLastFragment); }
	void BroadcastMessageSent(const FString& Message) { MessageSentEvent.Broadcast(Message); }
	void BroadcastTextDropped(uint64 Size, const FString& Start, const FString& End) { TextDroppedEvent.Broadcast(Size, Start, End); }

private:
	FWebSocketConnectedEvent ConnectedEvent;
	FWebSocketConnectionErrorEvent ConnectionErrorEvent;
	FWebSocketClosedEvent ClosedEvent;
	FWebSocketMessageEvent MessageEvent;
	FWebSocketRawMessageEvent RawMessageEvent;
	FWebSocketBinaryMessageEvent BinaryMessageEvent;
	FWebSocketMessageSentEvent MessageSentEvent;
	FWebSocketTextDroppedEvent TextDroppedEvent;
};
