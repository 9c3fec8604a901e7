// The client end of the collaboration relay: one WebSocket that carries one JSON object per text
// frame (at most 8 MiB; a longer one closes the connection with 1009, but for a welcome or join,
// which is read as it comes with its peers' fields cut: FVornicLongWelcome, as every welcome and
// join is before anything of it is read, what each peer object cost counting against that peer),
// reconnects by itself after
// every failure with a capped exponential delay (1, 2, 4 ... s, at most the cap and 64 s) and reports
// through four delegates. A frame that names a field twice is dropped. Each frame goes from the
// socket's network thread straight to its intake (FVornicRelayIntake), which bounds what one sender
// (its budget) and all senders together (a cap on what waits, shed fairly) may cost this machine,
// reads the frames off the game thread and hands them back within each engine frame's budget; a
// failure of the connection is reported after the frames that came before it. It knows nothing of
// message types.
#pragma once

#include "CoreMinimal.h"
#include "Delegates/Delegate.h"
#include "Dom/JsonObject.h"
#include "Managers/VornicRelayLink.h"
#include "Collab/VornicRelayIntake.h"
#include "Containers/Ticker.h"
#include "Templates/SharedPointer.h"

class IWebSocket;
struct FVornicPeerListing;

class VORNICRIZIZIRI_API FVornicRelaySocket : public IVornicRelayLink, public TSharedFromThis<FVornicRelaySocket, ESPMode::ThreadSafe>
{
public:
	explicit FVornicRelaySocket(const FString& InLabel);
	// Destroying the socket calls none of its delegates.
	~FVornicRelaySocket() override;
	FVornicRelaySocket(const FVornicRelaySocket&) = delete;
	FVornicRelaySocket& operator=(const FVornicRelaySocket&) = delete;

	// Connects to the URL; MaxRetries below 0 never gives up; the delay cap is at least 1 s.
	void Open(const FString& InUrl, int32 InMaxRetries, float InMaxDelay);
	// Stops: the connection is released and no retry is armed; no delegate is called.
	void Close();
	// Sends the object as one condensed JSON text frame; false (and dropped) while not connected.
	bool Send(const TSharedRef<FJsonObject>& Message) override;
	bool IsOpen() const override;

	TDelegate<void()> OnOpened;
	TDelegate<void(const TSharedRef<FJsonObject>&)> OnMessage;
	// After each failure: whether a retry is armed, and why.
	TDelegate<void(bool, const FString&)> OnClosed;
	// Sees every text frame first; true consumes it.
	TDelegate<bool(const FString&)> OnRawText;
	// The frame whose delegates (OnRawText, OnMessage) run now; null outside them.
	const FVornicRelayFrame* GetHandedFrame() const { return HandedFrame; }
	// Which peers of a welcome its owner lists, asked on the game thread at each connection: the
	// welcome keeps only those as it is read. Unset: every peer.
	TFunction<FVornicPeerListing()> WelcomeListing;

	// The longest text frame received.
	static constexpr uint64 MaxTextFrameBytes = 8ull * 1024 * 1024;

	const FString Label;
	FString Url;
	int32 Attempt = 0;
	int32 MaxRetries = -1;
	float MaxDelay = 1.0f;
	bool bStopped = false;
	// The delay of the retry armed last, in seconds (0 before any).
	float LastRetryDelay = 0.0f;
	// The status the last connection closed with (0 while connecting, and after a failure without
	// one); 1009 when a frame was longer than the socket takes (a welcome: even with its peers'
	// fields cut).
	int32 LastCloseCode = 0;
	bool ClosedForLongFrame() const { return LastCloseCode == 1009; }

	const TSharedRef<FVornicRelayIntake, ESPMode::ThreadSafe> Intake;

private:
	void Connect();
	void ReleaseSocket();
	void ScheduleRetry(const FString& Reason);
	void HandleConnected();
	void HandleConnectionError(const FString& Error);
	void HandleClosed(int32 StatusCode, const FString& Reason, bool bWasClean);
	// A frame the intake has read, on the game thread.
	void HandleFrame(FVornicRelayFrame& Frame);
	void RetryAfterFrames(const FString& Reason);
	bool HandleRetryTick(float DeltaTime);

	TSharedPtr<IWebSocket, ESPMode::ThreadSafe> Socket;
	// The socket released last, kept so that its closing handshake can finish.
	TSharedPtr<IWebSocket, ESPMode::ThreadSafe> RetiredSocket;
	FTSTicker::FDelegateHandle RetryTicker;
	const FVornicRelayFrame* HandedFrame = nullptr;
};
