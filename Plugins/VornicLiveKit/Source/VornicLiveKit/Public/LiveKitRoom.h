// One connection to a voice room through the voice library: connecting with a signal address and a
// token, the room's events told to an observer (control events on the game thread, decoded remote
// audio on the library's thread), one audio stream per remote participant's microphone, and the local
// microphone published as one audio track fed with captured 10 ms blocks.
#pragma once

#include "CoreMinimal.h"
#include "HAL/CriticalSection.h"
#include "LiveKitFfi.h"
#include "Templates/Function.h"
#include "Templates/SharedPointer.h"

// Where one remote participant's decoded frames go, called on the library's thread with the same
// bytes and buffer handle as ILiveKitRoomObserver::OnAudioFrame (true: the sink took the handle).
// The room calls it under the binding's delivery lock: never twice at once.
class VORNICLIVEKIT_API ILiveKitAudioSink
{
public:
	virtual ~ILiveKitAudioSink() = default;
	virtual bool OnStreamAudio(const uint8* Data, int32 NumBytes, uint64 BufferHandle) = 0;
};

class VORNICLIVEKIT_API ILiveKitRoomObserver
{
public:
	virtual ~ILiveKitRoomObserver() = default;
	virtual void OnRoomConnected() = 0;
	virtual void OnRoomConnectFailed(const FString& Error) = 0;
	virtual void OnRoomDisconnected() = 0;
	virtual void OnRoomReconnecting() = 0;
	virtual void OnRoomReconnected() = 0;
	virtual void OnParticipantJoined(const FString& Identity, const FString& Name) = 0;
	virtual void OnParticipantLeft(const FString& Identity) = 0;
	virtual void OnParticipantAudioAvailable(const FString& Identity) = 0;
	virtual void OnParticipantAudioLost(const FString& Identity) = 0;
	virtual void OnParticipantMuteChanged(const FString& Identity, bool bMuted) = 0;
	virtual void OnActiveSpeakersChanged(const TArray<FString>& Identities) = 0;
	// The library's thread. The stream's handle lets an observer keep what it resolved for the
	// stream; a handle may carry another identity once its stream closed. The bytes belong to the
	// library's frame buffer BufferHandle: an observer that returns true took that handle and
	// releases it (FLiveKitFfi::DropHandle) once it no longer reads the bytes; otherwise the bytes
	// live only for the call and the room releases the buffer.
	virtual bool OnAudioFrame(uint64 StreamHandle, const FString& Identity, const uint8* Data, int32 NumBytes, uint64 BufferHandle) = 0;
	// Game thread, when a participant's stream opens: the sink its frames go to from then on, or null
	// for OnAudioFrame. FLiveKitRoom::SetAudioSink changes it later.
	virtual ILiveKitAudioSink* FindAudioSink(const FString& /*Identity*/) { return nullptr; }
};

class VORNICLIVEKIT_API FLiveKitRoom : public ILiveKitFfiListener
{
public:
	explicit FLiveKitRoom(ILiveKitRoomObserver* InObserver);
	~FLiveKitRoom() override;
	FLiveKitRoom(const FLiveKitRoom&) = delete;
	FLiveKitRoom& operator=(const FLiveKitRoom&) = delete;

	// True when the library accepted the request; the outcome follows through the observer.
	bool Connect(const FString& Url, const FString& Token, const FString& LocalIdentity);
	void Disconnect();
	// Whether a microphone track exists afterwards (false without a room).
	bool PublishMicrophone();
	// Capture thread: one block of 16-bit mono 48 kHz samples, sent once the microphone is published.
	void CaptureMicrophoneFrame(const int16* Samples, int32 NumSamples);
	void SetMicrophoneTrackMuted(bool bMuted);

	void OnFfiEvent(const livekit::proto::FfiEvent& Event) override;

	// Runs at once on the game thread, otherwise posts it there.
	static void OnGameThread(TFunction<void()> Work);

	static constexpr int32 CaptureRingSize = 64;

	uint64 RoomHandle = 0;
	uint64 LocalParticipantHandle = 0;
	uint64 AudioSourceHandle = 0;
	uint64 MicrophoneTrackHandle = 0;
	uint64 PendingConnectAsyncId = 0;
	uint64 PendingPublishAsyncId = 0;

	// Game thread: where the frames of the participant's open stream go from now on (letter case
	// ignored; null: to the observer's OnAudioFrame). Once this returns, no frame reaches the sink it
	// replaced.
	void SetAudioSink(const FString& Identity, ILiveKitAudioSink* Sink);

	// The participants whose audio is open now (for status lines and tests).
	TArray<FString> GetRemoteAudioIdentities() const;

private:
	struct FRemoteAudio
	{
		uint64 TrackHandle = 0;
		uint64 StreamHandle = 0;
	};

	void HandleAudioStreamEvent(const livekit::proto::FfiEvent& Event);
	void HandleControlEvent(const livekit::proto::FfiEvent& Event);
	void HandleConnectCallback(const livekit::proto::FfiEvent& Event);
	void HandleRoomEvent(const livekit::proto::FfiEvent& Event);
	void OpenAudioStream(const FString& Identity, uint64 TrackHandle);
	void CloseAudioStream(const FString& Identity);
	void CloseAllAudioStreams();

	TSharedPtr<uint8, ESPMode::ThreadSafe> AliveToken;
	ILiveKitRoomObserver* Observer = nullptr;
	// What a stream's frames are handed to: resolved when the stream opens or its sink changes, so
	// that a frame costs one look-up under the binding's delivery lock, which guards this table.
	struct FStreamRoute
	{
		FString Identity;
		ILiveKitAudioSink* Sink = nullptr;
	};

	TMap<FString, FRemoteAudio> RemoteAudio;
	mutable FCriticalSection RemoteAudioLock;
	TMap<uint64, FStreamRoute> StreamRoutes;
	TArray<TArray<int16>> CaptureBuffers;
	int32 CaptureBufferIndex = 0;
	// Connect and publish requests left by Disconnect before their callback came: the callback tells
	// the observer nothing, but what it carries is let go (a room it opened is closed again).
	TSet<uint64> AbandonedAsyncIds;
	void ReleaseAbandoned(const livekit::proto::FfiEvent& Event);
};
