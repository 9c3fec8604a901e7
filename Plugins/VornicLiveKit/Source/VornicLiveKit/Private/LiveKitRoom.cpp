/*
 * Joins a voice room through the library, publishes the microphone and passes remote audio and
 * room changes on to the observer. Connect and PublishMicrophone only start work; their results
 * come back later as events matched by async id. OnFfiEvent splits the events: audio frames are
 * handed on at once on the delivering thread, the rest is copied and handled on the game thread.
 * RemoteAudio has its own lock, while StreamRoutes is guarded by the binding's delivery lock.
 * Library handles received here are owned here and must be dropped exactly once, unless a receiver
 * takes over an audio buffer.
 */
#include "LiveKitRoom.h"

#include "Async/Async.h"
#include "HAL/GameThread.h"
#include "Misc/ScopeLock.h"
#include "livekit_ffi.pb.h"
#include "Misc/Redaction.h"

#include <cstring>
#include <string>

DEFINE_LOG_CATEGORY_STATIC(LogVornicLiveKitRoom, Log, All);

namespace lk = livekit::proto;

namespace LiveKitRoomText
{
	FString FromUtf8(const std::string& Text) { return FString(UTF8_TO_TCHAR(Text.c_str())); }
	std::string ToUtf8(const FString& Text) { return std::string(TCHAR_TO_UTF8(*Text)); }
}

FLiveKitRoom::FLiveKitRoom(ILiveKitRoomObserver* InObserver)
	: AliveToken(MakeShared<uint8, ESPMode::ThreadSafe>(0))
	, Observer(InObserver)
{
	CaptureBuffers.SetNum(CaptureRingSize);
	// Registered last, since events may arrive from this moment and need the token and members to
	// be ready.
	FLiveKitFfi::Get().AddListener(this);
}

FLiveKitRoom::~FLiveKitRoom()
{
	// This takes the delivery lock, so it waits for a delivery running on another thread;
	// afterwards no new event reaches this room. It has to precede the teardown of what those
	// events use.
	FLiveKitFfi::Get().RemoveListener(this);
	Disconnect();
	{
		FScopeLock Lock(&RemoteAudioLock);
		RemoteAudio.Empty();
	}
	{
		UE::TScopeLock<FLiveKitDeliveryLock> Lock(FLiveKitFfi::Get().GetDeliveryLock());
		StreamRoutes.Empty();
	}
	CaptureBuffers.Empty();
	// Work already queued for the game thread holds a weak reference to this token and does
	// nothing once it has expired. Destroy the room on the game thread, so that this check and the
	// destruction cannot overlap.
	AliveToken.Reset();
}

// Work runs before this returns when the caller is on the game thread, and is queued otherwise.
void FLiveKitRoom::OnGameThread(TFunction<void()> Work)
{
	if (IsInGameThread())
	{
		Work();
		return;
	}
	AsyncTask(ENamedThreads::GameThread, [Work = MoveTemp(Work)]() { Work(); });
}

bool FLiveKitRoom::Connect(const FString& Url, const FString& Token, const FString& LocalIdentity)
{
	// One room at a time: a second call is refused while a room is held or a connect is pending,
	// without telling the observer. A refusal by the library is reported to the observer as well.
	if (RoomHandle != 0 || PendingConnectAsyncId != 0 || !FLiveKitFfi::Get().IsInitialized())
	{
		return false;
	}
	lk::FfiRequest Request;
	lk::ConnectRequest* Connect = Request.mutable_connect();
	Connect->set_url(LiveKitRoomText::ToUtf8(Url));
	Connect->set_token(LiveKitRoomText::ToUtf8(Token));
	lk::RoomOptions* Options = Connect->mutable_options();
	Options->set_auto_subscribe(true);
	Options->set_adaptive_stream(false);
	Options->set_dynacast(false);
	lk::FfiResponse Response;
	if (!FLiveKitFfi::Get().Request(Request, Response) || !Response.has_connect())
	{
		if (Observer)
		{
			Observer->OnRoomConnectFailed(TEXT("the voice library refused the connect request"));
		}
		return false;
	}
	// An answer from a library thread is queued for the game thread, so when Connect is called
	// there, the id is stored before the answer is examined. Returning true means only that the
	// attempt has begun.
	PendingConnectAsyncId = Response.connect().async_id();
	UE_LOG(LogVornicLiveKitRoom, Log, TEXT("Connecting %s to the voice room at %s"), *LocalIdentity, *FRedaction::Address(Url));
	return true;
}

void FLiveKitRoom::Disconnect()
{
	// The library still answers requests that are under way. Their ids are remembered so that
	// ReleaseAbandoned can free what the late answers bring.
	if (PendingConnectAsyncId != 0)
	{
		AbandonedAsyncIds.Add(PendingConnectAsyncId);
	}
	if (PendingPublishAsyncId != 0)
	{
		AbandonedAsyncIds.Add(PendingPublishAsyncId);
	}
	// Without a room there is at most a pending connect, because publishing needs a room handle.
	if (RoomHandle == 0)
	{
		PendingConnectAsyncId = 0;
		return;
	}
	CloseAllAudioStreams();
	lk::FfiRequest Request;
	Request.mutable_disconnect()->set_room_handle(RoomHandle);
	lk::FfiResponse Response;
	FLiveKitFfi::Get().Request(Request, Response);
	FLiveKitFfi& Ffi = FLiveKitFfi::Get();
	// Dependent objects go before the room they belong to. DropHandle ignores 0, so this also
	// holds when no microphone was published.
	Ffi.DropHandle(MicrophoneTrackHandle);
	Ffi.DropHandle(AudioSourceHandle);
	Ffi.DropHandle(LocalParticipantHandle);
	Ffi.DropHandle(RoomHandle);
	MicrophoneTrackHandle = 0;
	AudioSourceHandle = 0;
	LocalParticipantHandle = 0;
	RoomHandle = 0;
	PendingConnectAsyncId = 0;
	PendingPublishAsyncId = 0;
}

bool FLiveKitRoom::PublishMicrophone()
{
	// Calling this again once the track exists returns true and creates nothing. Without a room
	// and a track it returns false.
	if (RoomHandle == 0 || MicrophoneTrackHandle != 0)
	{
		return MicrophoneTrackHandle != 0;
	}
	FLiveKitFfi& Ffi = FLiveKitFfi::Get();
	{
		lk::FfiRequest Request;
		lk::NewAudioSourceRequest* Source = Request.mutable_new_audio_source();
		Source->set_type(lk::AUDIO_SOURCE_NATIVE);
		// The program cancels echo itself before the samples arrive here.
		Source->mutable_options()->set_echo_cancellation(false);
		Source->mutable_options()->set_noise_suppression(true);
		Source->mutable_options()->set_auto_gain_control(true);
		// Rate and channel count must agree with those CaptureMicrophoneFrame states for each
		// block.
		Source->set_sample_rate(48000);
		Source->set_num_channels(1);
		Source->set_queue_size_ms(0);
		lk::FfiResponse Response;
		if (!Ffi.Request(Request, Response) || !Response.has_new_audio_source())
		{
			return false;
		}
		AudioSourceHandle = Response.new_audio_source().source().handle().id();
	}
	{
		lk::FfiRequest Request;
		Request.mutable_create_audio_track()->set_name("microphone");
		// The track is built on the source, and the publish request below needs the track, so the
		// three requests depend on this order.
		Request.mutable_create_audio_track()->set_source_handle(AudioSourceHandle);
		lk::FfiResponse Response;
		if (!Ffi.Request(Request, Response) || !Response.has_create_audio_track())
		{
			return false;
		}
		MicrophoneTrackHandle = Response.create_audio_track().track().handle().id();
	}
	lk::FfiRequest Request;
	lk::PublishTrackRequest* Publish = Request.mutable_publish_track();
	Publish->set_local_participant_handle(LocalParticipantHandle);
	Publish->set_track_handle(MicrophoneTrackHandle);
	Publish->mutable_options()->set_dtx(true);
	Publish->mutable_options()->set_red(true);
	Publish->mutable_options()->set_source(lk::SOURCE_MICROPHONE);
	lk::FfiResponse Response;
	if (!Ffi.Request(Request, Response) || !Response.has_publish_track())
	{
		return false;
	}
	// True means the library accepted the request. A later failure arrives as an event and is only
	// logged.
	PendingPublishAsyncId = Response.publish_track().async_id();
	return true;
}

void FLiveKitRoom::CaptureMicrophoneFrame(const int16* Samples, int32 NumSamples)
{
	if (NumSamples <= 0 || !Samples || AudioSourceHandle == 0)
	{
		return;
	}
	// The library reads the block after the request returns: it stays in its ring slot, untouched for
	// the next 63 blocks.
	TArray<int16>& Buffer = CaptureBuffers[CaptureBufferIndex];
	// The index and the slots have no lock, so calls to this method must not overlap.
	CaptureBufferIndex = (CaptureBufferIndex + 1) % CaptureRingSize;
	// Keeping the allocation lets blocks of equal size reuse the slot's memory without a new
	// allocation.
	Buffer.SetNum(NumSamples, EAllowShrinking::No);
	std::memcpy(Buffer.GetData(), Samples, sizeof(int16) * NumSamples);
	lk::FfiRequest Request;
	lk::CaptureAudioFrameRequest* Capture = Request.mutable_capture_audio_frame();
	Capture->set_source_handle(AudioSourceHandle);
	lk::AudioFrameBufferInfo* Info = Capture->mutable_buffer();
	Info->set_data_ptr(reinterpret_cast<uint64>(Buffer.GetData()));
	Info->set_num_channels(1);
	Info->set_sample_rate(48000);
	// This counts samples, not bytes: a 10 ms block is 480 here and 960 bytes in the copy above.
	Info->set_samples_per_channel(static_cast<uint32>(NumSamples));
	lk::FfiResponse Response;
	FLiveKitFfi::Get().Request(Request, Response);
}

void FLiveKitRoom::SetMicrophoneTrackMuted(bool bMuted)
{
	if (MicrophoneTrackHandle == 0)
	{
		return;
	}
	lk::FfiRequest Request;
	Request.mutable_local_track_mute()->set_track_handle(MicrophoneTrackHandle);
	Request.mutable_local_track_mute()->set_mute(bMuted);
	lk::FfiResponse Response;
	FLiveKitFfi::Get().Request(Request, Response);
}

TArray<FString> FLiveKitRoom::GetRemoteAudioIdentities() const
{
	// The keys are copied under the lock, so the caller gets a snapshot that may be out of date as
	// soon as it is returned.
	FScopeLock Lock(&RemoteAudioLock);
	TArray<FString> Out;
	RemoteAudio.GetKeys(Out);
	return Out;
}

void FLiveKitRoom::OnFfiEvent(const lk::FfiEvent& Event)
{
	// Audio skips the game thread, so its timing does not depend on the frame rate. Receivers are
	// therefore called on the delivering thread and under the delivery lock, and should return
	// quickly.
	if (Event.has_audio_stream_event())
	{
		HandleAudioStreamEvent(Event);
		return;
	}
	TWeakPtr<uint8, ESPMode::ThreadSafe> Alive = AliveToken;
	// The binding reuses its event object for the next delivery, so queued work needs a copy of
	// its own.
	TSharedPtr<lk::FfiEvent, ESPMode::ThreadSafe> Copy = MakeShared<lk::FfiEvent, ESPMode::ThreadSafe>(Event);
	OnGameThread([this, Alive, Copy]() {
		if (Alive.IsValid())
		{
			HandleControlEvent(*Copy);
		}
	});
}

void FLiveKitRoom::HandleAudioStreamEvent(const lk::FfiEvent& Event)
{
	const lk::AudioStreamEvent& Stream = Event.audio_stream_event();
	if (!Stream.has_frame_received())
	{
		return;
	}
	const lk::OwnedAudioFrameBuffer& Frame = Stream.frame_received().frame();
	const lk::AudioFrameBufferInfo& Info = Frame.info();
	// Widening first keeps the product from wrapping at 32 bits. One channel of 480 samples gives
	// 960 bytes.
	const uint64 Bytes = static_cast<uint64>(Info.samples_per_channel()) * Info.num_channels() * 2;
	const uint64 Buffer = Frame.handle().id();
	bool bTaken = false;
	// The delivery holds the binding's delivery lock: the route cannot change while its frame is
	// handed on.
	const FStreamRoute* Route = StreamRoutes.Find(Stream.stream_handle());
	// Frames of an unknown stream, empty frames and sizes beyond int32 are not handed on; their
	// buffers are dropped below.
	if (Route && Info.data_ptr() != 0 && Bytes > 0 && Bytes <= static_cast<uint64>(MAX_int32))
	{
		const uint8* Data = reinterpret_cast<const uint8*>(Info.data_ptr());
		// A sink set for the stream takes precedence, and the observer gets the frame only when
		// there is none.
		if (Route->Sink)
		{
			bTaken = Route->Sink->OnStreamAudio(Data, static_cast<int32>(Bytes), Buffer);
		}
		else if (Observer)
		{
			bTaken = Observer->OnAudioFrame(Stream.stream_handle(), Route->Identity, Data, static_cast<int32>(Bytes), Buffer);
		}
	}
	// A receiver that returns true takes over the buffer handle and must drop it itself. In every
	// other case it is released here, or the library would keep the frame.
	if (!bTaken)
	{
		FLiveKitFfi::Get().DropHandle(Buffer);
	}
}

// Frees what a late answer to an abandoned connect or publish brings. HandleControlEvent passes
// only those two kinds, so whatever is not a publish is read as a connect.
void FLiveKitRoom::ReleaseAbandoned(const lk::FfiEvent& Event)
{
	FLiveKitFfi& Ffi = FLiveKitFfi::Get();
	if (Event.has_publish_track())
	{
		AbandonedAsyncIds.Remove(Event.publish_track().async_id());
		if (Event.publish_track().has_publication())
		{
			Ffi.DropHandle(Event.publish_track().publication().handle().id());
		}
		return;
	}
	AbandonedAsyncIds.Remove(Event.connect().async_id());
	if (!Event.connect().has_result())
	{
		return;
	}
	// A room that opened after it was left: the library leaves it again, so no one stays behind.
	const lk::ConnectCallback::Result& Result = Event.connect().result();
	// The answer hands out a handle for each participant and publication too, not just for the
	// room.
	for (const lk::ConnectCallback::ParticipantWithTracks& Entry : Result.participants())
	{
		Ffi.DropHandle(Entry.participant().handle().id());
		for (const lk::OwnedTrackPublication& Publication : Entry.publications())
		{
			Ffi.DropHandle(Publication.handle().id());
		}
	}
	lk::FfiRequest Request;
	Request.mutable_disconnect()->set_room_handle(Result.room().handle().id());
	lk::FfiResponse Ignored;
	// The disconnect request names the room by its handle, so it must come before that handle is
	// dropped.
	Ffi.Request(Request, Ignored);
	Ffi.DropHandle(Result.local_participant().handle().id());
	Ffi.DropHandle(Result.room().handle().id());
}

void FLiveKitRoom::HandleControlEvent(const lk::FfiEvent& Event)
{
	// Abandoned answers are sorted out first, so they can neither open a room nor reach the
	// observer.
	if ((Event.has_connect() && AbandonedAsyncIds.Contains(Event.connect().async_id())) ||
		(Event.has_publish_track() && AbandonedAsyncIds.Contains(Event.publish_track().async_id())))
	{
		ReleaseAbandoned(Event);
		return;
	}
	if (Event.has_room_event())
	{
		// Queued events of a room already left carry another handle and are ignored.
		if (RoomHandle != 0 && Event.room_event().room_handle() == RoomHandle)
		{
			HandleRoomEvent(Event);
		}
	}
	else if (Event.has_connect())
	{
		if (PendingConnectAsyncId != 0 && Event.connect().async_id() == PendingConnectAsyncId)
		{
			HandleConnectCallback(Event);
		}
	}
	else if (Event.has_publish_track())
	{
		const lk::PublishTrackCallback& Published = Event.publish_track();
		if (PendingPublishAsyncId != 0 && Published.async_id() == PendingPublishAsyncId)
		{
			PendingPublishAsyncId = 0;
			if (Published.has_publication())
			{
				// The publication is not used again; muting and closing work through
				// MicrophoneTrackHandle.
				FLiveKitFfi::Get().DropHandle(Published.publication().handle().id());
			}
			else if (Published.has_error())
			{
				UE_LOG(LogVornicLiveKitRoom, Warning, TEXT("The microphone could not be published: %s"), *LiveKitRoomText::FromUtf8(Published.error()));
			}
		}
	}
}

void FLiveKitRoom::HandleConnectCallback(const lk::FfiEvent& Event)
{
	const lk::ConnectCallback& Callback = Event.connect();
	// Cleared before the observer is called, so it can start a new Connect from within
	// OnRoomConnectFailed.
	PendingConnectAsyncId = 0;
	if (!Callback.has_result())
	{
		const FString Error = Callback.has_error() ? LiveKitRoomText::FromUtf8(Callback.error()) : FString(TEXT("the voice library answered with neither a room nor an error"));
		if (Observer)
		{
			Observer->OnRoomConnectFailed(Error);
		}
		return;
	}
	const lk::ConnectCallback::Result& Result = Callback.result();
	RoomHandle = Result.room().handle().id();
	LocalParticipantHandle = Result.local_participant().handle().id();
	FLiveKitFfi& Ffi = FLiveKitFfi::Get();
	TArray<TPair<FString, FString>> Present;
	for (const lk::ConnectCallback::ParticipantWithTracks& Entry : Result.participants())
	{
		// Identity and name are copied now but reported only after OnRoomConnected, so the
		// observer hears of the room before its members.
		Present.Emplace(LiveKitRoomText::FromUtf8(Entry.participant().info().identity()), LiveKitRoomText::FromUtf8(Entry.participant().info().name()));
		Ffi.DropHandle(Entry.participant().handle().id());
		for (const lk::OwnedTrackPublication& Publication : Entry.publications())
		{
			Ffi.DropHandle(Publication.handle().id());
		}
	}
	// Sent after RoomHandle is set, because HandleControlEvent discards room events whose handle
	// does not match it.
	lk::FfiRequest Ready;
	Ready.mutable_ready_for_room_event()->set_room_handle(RoomHandle);
	lk::FfiResponse Ignored;
	Ffi.Request(Ready, Ignored);
	if (!Observer)
	{
		return;
	}
	Observer->OnRoomConnected();
	for (const TPair<FString, FString>& Participant : Present)
	{
		Observer->OnParticipantJoined(Participant.Key, Participant.Value);
	}
}

void FLiveKitRoom::HandleRoomEvent(const lk::FfiEvent& Event)
{
	const lk::RoomEvent& Room = Event.room_event();
	FLiveKitFfi& Ffi = FLiveKitFfi::Get();
	switch (Room.message_case())
	{
	case lk::RoomEvent::kParticipantConnected:
	{
		const lk::OwnedParticipant& Participant = Room.participant_connected().info();
		const FString Identity = LiveKitRoomText::FromUtf8(Participant.info().identity());
		const FString Name = LiveKitRoomText::FromUtf8(Participant.info().name());
		// Only the two texts are needed, so the participant's handle is released before the
		// observer is called.
		Ffi.DropHandle(Participant.handle().id());
		if (Observer)
		{
			Observer->OnParticipantJoined(Identity, Name);
		}
		break;
	}
	case lk::RoomEvent::kParticipantDisconnected:
	{
		const FString Identity = LiveKitRoomText::FromUtf8(Room.participant_disconnected().participant_identity());
		// The stream is closed first, so no frame from this participant is handed on after
		// OnParticipantLeft.
		CloseAudioStream(Identity);
		if (Observer)
		{
			Observer->OnParticipantLeft(Identity);
		}
		break;
	}
	case lk::RoomEvent::kTrackSubscribed:
	{
		const lk::TrackSubscribed& Subscribed = Room.track_subscribed();
		const uint64 Track = Subscribed.track().handle().id();
		// Tracks of other kinds are not played, but their handle was handed out all the same and
		// has to be released. For audio, OpenAudioStream takes over the handle.
		if (Subscribed.track().info().kind() != lk::KIND_AUDIO)
		{
			Ffi.DropHandle(Track);
			break;
		}
		const FString Identity = LiveKitRoomText::FromUtf8(Subscribed.participant_identity());
		OpenAudioStream(Identity, Track);
		if (Observer)
		{
			Observer->OnParticipantAudioAvailable(Identity);
		}
		break;
	}
	case lk::RoomEvent::kTrackUnsubscribed:
	{
		const FString Identity = LiveKitRoomText::FromUtf8(Room.track_unsubscribed().participant_identity());
		CloseAudioStream(Identity);
		if (Observer)
		{
			Observer->OnParticipantAudioLost(Identity);
		}
		break;
	}
	case lk::RoomEvent::kTrackMuted:
		if (Observer)
		{
			Observer->OnParticipantMuteChanged(LiveKitRoomText::FromUtf8(Room.track_muted().participant_identity()), true);
		}
		break;
	case lk::RoomEvent::kTrackUnmuted:
		if (Observer)
		{
			Observer->OnParticipantMuteChanged(LiveKitRoomText::FromUtf8(Room.track_unmuted().participant_identity()), false);
		}
		break;
	case lk::RoomEvent::kActiveSpeakersChanged:
	{
		TArray<FString> Identities;
		for (const std::string& Identity : Room.active_speakers_changed().participant_identities())
		{
			Identities.Add(LiveKitRoomText::FromUtf8(Identity));
		}
		if (Observer)
		{
			Observer->OnActiveSpeakersChanged(Identities);
		}
		break;
	}
	case lk::RoomEvent::kDisconnected:
		// Only the streams are closed here. RoomHandle stays set, so Connect refuses until
		// Disconnect has released the room.
		CloseAllAudioStreams();
		if (Observer)
		{
			Observer->OnRoomDisconnected();
		}
		break;
	case lk::RoomEvent::kReconnecting:
		if (Observer)
		{
			Observer->OnRoomReconnecting();
		}
		break;
	case lk::RoomEvent::kReconnected:
		if (Observer)
		{
			Observer->OnRoomReconnected();
		}
		break;
	default:
		break;
	}
}

// Takes ownership of TrackHandle: it is kept in RemoteAudio until the stream is closed, or dropped
// at once when no stream can be made.
void FLiveKitRoom::OpenAudioStream(const FString& Identity, uint64 TrackHandle)
{
	// There is one stream per identity, so a new track replaces the earlier one. Adding over the
	// old entry would lose its two handles.
	CloseAudioStream(Identity);
	lk::FfiRequest Request;
	lk::NewAudioStreamRequest* Stream = Request.mutable_new_audio_stream();
	Stream->set_track_handle(TrackHandle);
	Stream->set_type(lk::AUDIO_STREAM_NATIVE);
	Stream->set_sample_rate(48000);
	Stream->set_num_channels(1);
	// At 48000 Hz and one channel this asks for 480 samples, or 960 bytes, per frame.
	Stream->set_frame_size_ms(10);
	lk::FfiResponse Response;
	if (!FLiveKitFfi::Get().Request(Request, Response) || !Response.has_new_audio_stream())
	{
		FLiveKitFfi::Get().DropHandle(TrackHandle);
		return;
	}
	const uint64 StreamHandle = Response.new_audio_stream().stream().handle().id();
	{
		FScopeLock Lock(&RemoteAudioLock);
		RemoteAudio.Add(Identity, FRemoteAudio{TrackHandle, StreamHandle});
	}
	// The observer is asked before the delivery lock is taken, so its code does not run under that
	// lock on this account. Frames that arrive before the route is added find none, and their
	// buffers are dropped.
	ILiveKitAudioSink* Sink = Observer ? Observer->FindAudioSink(Identity) : nullptr;
	UE::TScopeLock<FLiveKitDeliveryLock> Lock(FLiveKitFfi::Get().GetDeliveryLock());
	StreamRoutes.Add(StreamHandle, FStreamRoute{Identity, Sink});
}

void FLiveKitRoom::SetAudioSink(const FString& Identity, ILiveKitAudioSink* Sink)
{
	// The lock waits for a delivery on another thread to end. Once a call with null returns, the
	// old sink gets no further frames from these routes, provided the call was not made from
	// inside a delivery.
	UE::TScopeLock<FLiveKitDeliveryLock> Lock(FLiveKitFfi::Get().GetDeliveryLock());
	// Routes are keyed by stream handle, so the identity has to be searched for. With no open
	// stream nothing is stored; OpenAudioStream asks the observer for the sink later.
	for (TPair<uint64, FStreamRoute>& Route : StreamRoutes)
	{
		if (Route.Value.Identity == Identity)
		{
			Route.Value.Sink = Sink;
		}
	}
}

void FLiveKitRoom::CloseAudioStream(const FString& Identity)
{
	FRemoteAudio Closed;
	{
		FScopeLock Lock(&RemoteAudioLock);
		// Removing the entry and copying it out in one step means a second close finds nothing, so
		// the handles are not dropped twice.
		if (!RemoteAudio.RemoveAndCopyValue(Identity, Closed))
		{
			return;
		}
	}
	{
		UE::TScopeLock<FLiveKitDeliveryLock> Lock(FLiveKitFfi::Get().GetDeliveryLock());
		// The route goes before the handles, so a frame being handed on finishes first and later
		// ones find no receiver.
		StreamRoutes.Remove(Closed.StreamHandle);
	}
	FLiveKitFfi::Get().DropHandle(Closed.StreamHandle);
	FLiveKitFfi::Get().DropHandle(Closed.TrackHandle);
}

void FLiveKitRoom::CloseAllAudioStreams()
{
	TArray<FString> Identities;
	{
		FScopeLock Lock(&RemoteAudioLock);
		// The keys are copied because CloseAudioStream removes entries from the map, which must
		// not happen while iterating over it.
		RemoteAudio.GetKeys(Identities);
	}
	for (const FString& Identity : Identities)
	{
		CloseAudioStream(Identity);
	}
}
