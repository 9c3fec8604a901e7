// One DevTools connection to the browser: commands with their replies (each reply or failure is
// delivered exactly once: a command that gets no reply in time fails), events routed by session.
// What a session may have waiting for the game thread is decided as it arrives (FDevToolsIntake);
// a message larger than the connection takes is dropped for its session, and the connection stays.
#pragma once

#include "CoreMinimal.h"
#include "DevToolsIntake.h"
#include "Templates/Function.h"
#include "Templates/SharedPointer.h"

class FJsonObject;
class IWebSocket;

struct FDevToolsReply
{
	// Set when the command failed (an error reply, a time-out or a lost connection).
	FString Error;
	TSharedPtr<FJsonObject> Result;

	bool IsOk() const { return Error.IsEmpty(); }
};

class FDevToolsConnection : public TSharedFromThis<FDevToolsConnection>
{
public:
	using FReplyHandler = TFunction<void(const FDevToolsReply&)>;
	using FEventHandler = TFunction<void(const FString& Method, const TSharedPtr<FJsonObject>& Params)>;

	~FDevToolsConnection();

	// Connects to a ws://127.0.0.1 address; OnOpened or OnLost follows.
	void Connect(const FString& Url);
	void Close();
	bool IsOpen() const { return bOpen; }

	// Sends a command (to the browser when SessionId is empty); OnReply may be empty.
	void Send(const FString& Method, const TSharedPtr<FJsonObject>& Params, const FString& SessionId = FString(), FReplyHandler OnReply = FReplyHandler());
	// Events of a session (empty: the browser's own) with one of these methods; others are dropped
	// as they arrive.
	void SetEventHandler(const FString& SessionId, const TArray<FString>& Methods, FEventHandler Handler);
	void RemoveEventHandler(const FString& SessionId);
	// What was dropped of a session's messages so far.
	FDevToolsDrops GetDrops(const FString& SessionId) const { return Intake->GetDrops(SessionId); }

	// Fails the commands that waited longer than Timeout seconds.
	void Tick(double Now);
	void SetCommandTimeout(double Seconds) { CommandTimeout = Seconds; }
	int32 NumPending() const { return Pending.Num(); }

	TFunction<void()> OnOpened;
	// The connection could not be made or was lost; every pending command has failed.
	TFunction<void(const FString& Why)> OnLost;

	// Handles one received message (public so that tests can feed messages).
	void HandleMessage(const FString& Text);

private:
	struct FPending
	{
		FReplyHandler OnReply;
		double Deadline = 0.0;
	};

	void FailAll(const FString& Why, bool bNotifyLost);
	void HandleDropped(uint64 Size, const FString& Start, const FString& End);

	TSharedPtr<IWebSocket, ESPMode::ThreadSafe> Socket;
	TMap<int64, FPending> Pending;
	TMap<FString, FEventHandler> EventHandlers;
	// Shared with the socket's network thread, which asks it about each message.
	TSharedRef<FDevToolsIntake, ESPMode::ThreadSafe> Intake = MakeShared<FDevToolsIntake, ESPMode::ThreadSafe>();
	int64 NextId = 1;
	double CommandTimeout = 30.0;
	bool bOpen = false;
};
