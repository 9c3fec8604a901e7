// The voice room connection on the voice library's stand-in and the local voice room server: what
// it tells its observer and in which order, the events it ignores (stale ids, other rooms' handles,
// closed streams), the handles it lets go (video tracks, replaced streams, frames), a room
// destroyed with work for it still queued, and the fields of every request it sends.
#include "Async/TaskGraphInterfaces.h"
#include "HAL/PlatformProcess.h"
#include "LiveKitFfi.h"
#include "LiveKitRoom.h"
#include "Tests/GameThreadPump.h"
#include "VoiceRoomStandIn.h"
#include "VoiceTestSupport.h"
#include "livekit_ffi.pb.h"

#include <gtest/gtest.h>
#include <cstring>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace LiveKitRoomTests
{
	namespace lk = livekit::proto;

	template <typename T>
	T DoubleHook(const TCHAR* Name)
	{
		void* Library = FPlatformProcess::GetDllHandle(FLiveKitFfi::LibraryFileName);
		return reinterpret_cast<T>(FPlatformProcess::GetDllExport(Library, Name));
	}

	void EmitRoomEvent(const lk::FfiEvent& Event)
	{
		const std::string Bytes = Event.SerializePartialAsString();
		DoubleHook<bool (*)(const uint8*, size_t)>(TEXT("vornic_ffi_double_emit"))(reinterpret_cast<const uint8*>(Bytes.data()), Bytes.size());
	}

	// A track's description with every field the protocol requires.
	void DescribeTrack(lk::TrackInfo* Info, lk::TrackKind Kind)
	{
		Info->set_sid("TR_x");
		Info->set_name("x");
		Info->set_kind(Kind);
		Info->set_stream_state(lk::STATE_ACTIVE);
		Info->set_muted(false);
		Info->set_remote(true);
	}

	using VoiceTestSupport::UnknownDrops;

	// One decoded frame of a stream, as the library announces it.
	lk::FfiEvent FrameEvent(uint64 Stream, uint64 Buffer, const int16* Samples, uint32 NumSamples)
	{
		lk::FfiEvent Event;
		Event.mutable_audio_stream_event()->set_stream_handle(Stream);
		lk::OwnedAudioFrameBuffer* Frame = Event.mutable_audio_stream_event()->mutable_frame_received()->mutable_frame();
		Frame->mutable_handle()->set_id(Buffer);
		Frame->mutable_info()->set_data_ptr(reinterpret_cast<uint64>(Samples));
		Frame->mutable_info()->set_num_channels(1);
		Frame->mutable_info()->set_sample_rate(48000);
		Frame->mutable_info()->set_samples_per_channel(NumSamples);
		return Event;
	}

	struct FRoomObserverRecorder : ILiveKitRoomObserver
	{
		void OnRoomConnected() override { Calls.push_back("connected"); }
		void OnRoomConnectFailed(const FString& Error) override { Calls.push_back("failed:" + std::string(TCHAR_TO_UTF8(*Error))); }
		void OnRoomDisconnected() override { Calls.push_back("disconnected"); }
		void OnRoomReconnecting() override { Calls.push_back("reconnecting"); }
		void OnRoomReconnected() override { Calls.push_back("reconnected"); }
		void OnParticipantJoined(const FString& Identity, const FString& Name) override
		{
			Calls.push_back("joined:" + std::string(TCHAR_TO_UTF8(*Identity)) + "/" + TCHAR_TO_UTF8(*Name));
		}
		void OnParticipantLeft(const FString& Identity) override { Calls.push_back("left:" + std::string(TCHAR_TO_UTF8(*Identity))); }
		void OnParticipantAudioAvailable(const FString& Identity) override { Calls.push_back("audio:" + std::string(TCHAR_TO_UTF8(*Identity))); }
		void OnParticipantAudioLost(const FString& Identity) override { Calls.push_back("lost:" + std::string(TCHAR_TO_UTF8(*Identity))); }
		void OnParticipantMuteChanged(const FString& Identity, bool bMuted) override
		{
			Calls.push_back("mute:" + std::string(TCHAR_TO_UTF8(*Identity)) + (bMuted ? ":1" : ":0"));
		}
		void OnActiveSpeakersChanged(const TArray<FString>& Identities) override
		{
			std::string Line = "speakers:";
			for (const FString& Identity : Identities)
			{
				Line += std::string(TCHAR_TO_UTF8(*Identity)) + ",";
			}
			Calls.push_back(Line);
		}
		bool OnAudioFrame(uint64 StreamHandle, const FString&, const uint8*, int32 NumBytes, uint64) override
		{
			LastStream = StreamHandle;
			++Frames;
			EmptyFrames += NumBytes <= 0 ? 1 : 0;
			return false;
		}
		bool Has(const std::string& Call) const { return std::find(Calls.begin(), Calls.end(), Call) != Calls.end(); }
		std::vector<std::string> Calls;
		std::atomic<int> Frames{0};
		std::atomic<uint64> LastStream{0};
		std::atomic<int> EmptyFrames{0};
	};

	class LiveKitRoom : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			ASSERT_TRUE(FLiveKitFfi::Get().Initialize());
			Server.Grant("tok-ada", "ada", "Ada");
			Server.Grant("tok-bob", "bob", "Bob");
			Server.Grant("tok-cy", "cy", "Cy");
		}
		void TearDown() override { FLiveKitFfi::Get().Shutdown(); }
		bool ConnectWith(FLiveKitRoom& Room, const TCHAR* Token) { return Room.Connect(UTF8_TO_TCHAR(Server.Url().c_str()), Token, TEXT("ada")); }
		VornicTest::FVoiceRoomStandIn Server;
	};
}

using namespace LiveKitRoomTests;

TEST_F(LiveKitRoom, ConnectsOnceTellsThosePresentAfterItselfAndIgnoresStaleEvents)
{
	VornicTest::FVoiceRoomPeer Bob;
	VornicTest::FVoiceRoomPeer Cy;
	ASSERT_TRUE(Bob.Join(Server.Url(), "tok-bob"));
	ASSERT_TRUE(Cy.Join(Server.Url(), "tok-cy"));
	Bob.Publish();
	ASSERT_TRUE(Cy.WaitFor("published:bob", 5.0));

	FRoomObserverRecorder Observer;
	FLiveKitRoom Room(&Observer);
	ASSERT_TRUE(ConnectWith(Room, TEXT("tok-ada")));
	EXPECT_FALSE(ConnectWith(Room, TEXT("tok-ada"))) << "a connect is under way";
	// A connect callback for another request changes nothing.
	lk::FfiEvent Stale;
	Stale.mutable_connect()->set_async_id(Room.PendingConnectAsyncId + 1000);
	Stale.mutable_connect()->set_error("not yours");
	EmitRoomEvent(Stale);
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Observer.Has("audio:bob"); }, 10.0));
	EXPECT_FALSE(Observer.Has("failed:not yours"));
	ASSERT_GE(Observer.Calls.size(), 4u);
	EXPECT_EQ(Observer.Calls[0], "connected");
	EXPECT_EQ(Observer.Calls[1], "joined:bob/Bob");
	EXPECT_EQ(Observer.Calls[2], "joined:cy/Cy");
	EXPECT_FALSE(ConnectWith(Room, TEXT("tok-ada"))) << "connected already";
	EXPECT_EQ(Room.GetRemoteAudioIdentities(), TArray<FString>{TEXT("bob")});

	// Bob's voice arrives as 10 ms frames on the library's thread.
	Bob.SendTone(440.0, 0.1, 0.5f);
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Observer.Frames.load() >= 10; }, 10.0));

	// A video track is never opened: its handle is let go at once.
	const int DropsBefore = UnknownDrops();
	lk::FfiEvent Video;
	Video.mutable_room_event()->set_room_handle(Room.RoomHandle);
	lk::TrackSubscribed* Sub = Video.mutable_room_event()->mutable_track_subscribed();
	Sub->set_participant_identity("cy");
	Sub->mutable_track()->mutable_handle()->set_id(900001);
	DescribeTrack(Sub->mutable_track()->mutable_info(), lk::KIND_VIDEO);
	EmitRoomEvent(Video);
	// Another room's event, and a frame for a stream nobody has, are ignored; the frame is let go.
	lk::FfiEvent Elsewhere;
	Elsewhere.mutable_room_event()->set_room_handle(Room.RoomHandle + 77);
	Elsewhere.mutable_room_event()->mutable_reconnecting();
	EmitRoomEvent(Elsewhere);
	const int FramesBefore = Observer.Frames.load();
	static const int16 Silence[480] = {};
	EmitRoomEvent(FrameEvent(900002, 900003, Silence, 480));
	VornicTests::PumpUntil([] { return false; }, 0.2);
	EXPECT_EQ(UnknownDrops(), DropsBefore + 2) << "the video track and the orphan frame";
	EXPECT_FALSE(Observer.Has("audio:cy"));
	EXPECT_FALSE(Observer.Has("reconnecting"));

	// A second audio track of Bob's: the first stream closes; the new one is refused by the library
	// (it does not know the track), so no stream stays, and the audio is still told.
	lk::FfiEvent Again;
	Again.mutable_room_event()->set_room_handle(Room.RoomHandle);
	lk::TrackSubscribed* Second = Again.mutable_room_event()->mutable_track_subscribed();
	Second->set_participant_identity("bob");
	Second->mutable_track()->mutable_handle()->set_id(900004);
	DescribeTrack(Second->mutable_track()->mutable_info(), lk::KIND_AUDIO);
	EmitRoomEvent(Again);
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return std::count(Observer.Calls.begin(), Observer.Calls.end(), "audio:bob") == 2; }, 5.0));
	EXPECT_TRUE(Room.GetRemoteAudioIdentities().IsEmpty());
	EXPECT_EQ(UnknownDrops(), DropsBefore + 3);
	Bob.SendTone(440.0, 0.1, 0.5f);
	VornicTests::PumpUntil([] { return false; }, 0.3);
	EXPECT_EQ(Observer.Frames.load(), FramesBefore) << "no stream, no frames";

	// Mutes, speakers and departures as the server tells them.
	Cy.Publish();
	Cy.SetMuted(true);
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Observer.Has("mute:cy:1"); }, 5.0));
	Cy.Leave();
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Observer.Has("left:cy"); }, 5.0));
	EXPECT_TRUE(Observer.Has("lost:cy"));
	Room.Disconnect();
	EXPECT_EQ(Room.RoomHandle, 0u);
}

TEST_F(LiveKitRoom, ADisconnectWhileConnectingAndADestroyedRoomLeaveLateWorkInert)
{
	// Left while connecting: nothing is sent, and the late callback is ignored.
	{
		FRoomObserverRecorder Observer;
		FLiveKitRoom Room(&Observer);
		ASSERT_TRUE(ConnectWith(Room, TEXT("tok-ada")));
		Room.Disconnect();
		EXPECT_EQ(Room.PendingConnectAsyncId, 0u);
		VornicTests::PumpUntil([] { return false; }, 0.3);
		EXPECT_TRUE(Observer.Calls.empty());
		EXPECT_EQ(Room.RoomHandle, 0u);
		// The room the library opened anyway is left again: nobody stays behind in it.
		EXPECT_TRUE(VornicTests::PumpUntil([&] { return Server.ParticipantCount() == 0; }, 5.0));
		// Publishing and capturing without a room do nothing.
		EXPECT_FALSE(Room.PublishMicrophone());
		const int16 Block[480] = {};
		Room.CaptureMicrophoneFrame(Block, 480);
	}
	// A failed connect is told with the library's text.
	{
		FRoomObserverRecorder Observer;
		FLiveKitRoom Room(&Observer);
		ASSERT_TRUE(ConnectWith(Room, TEXT("tok-nobody")));
		ASSERT_TRUE(VornicTests::PumpUntil([&] { return !Observer.Calls.empty(); }, 5.0));
		EXPECT_EQ(Observer.Calls, std::vector<std::string>{"failed:the room refused the token"});
		EXPECT_EQ(Room.RoomHandle, 0u);
	}
	// Destroyed with an event for it still queued on the game thread: the work runs and does nothing.
	FRoomObserverRecorder Observer;
	auto Room = MakeUnique<FLiveKitRoom>(&Observer);
	ASSERT_TRUE(ConnectWith(*Room, TEXT("tok-ada")));
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Observer.Has("connected"); }, 5.0));
	lk::FfiEvent Late;
	Late.mutable_room_event()->set_room_handle(Room->RoomHandle);
	Late.mutable_room_event()->mutable_reconnected();
	std::thread Library([&Late] { EmitRoomEvent(Late); });
	Library.join();
	Room.Reset();
	FGameThreadQueue::Drain();
	EXPECT_FALSE(Observer.Has("reconnected"));
}

namespace LiveKitRoomTests
{
	// The latest request of one kind the library was sent, read back as a request.
	lk::FfiRequest LastRequest(lk::FfiRequest::MessageCase Kind)
	{
		std::vector<uint8> Bytes(1 << 16);
		const int Size = DoubleHook<int (*)(int, uint8*, int)>(TEXT("vornic_ffi_double_last_request"))(int(Kind), Bytes.data(), int(Bytes.size()));
		lk::FfiRequest Request;
		if (Size >= 0 && Size <= int(Bytes.size()))
		{
			Request.ParseFromArray(Bytes.data(), Size);
		}
		return Request;
	}

	lk::FfiEvent ConnectedRoomEvent(const FLiveKitRoom& Room)
	{
		lk::FfiEvent Event;
		Event.mutable_room_event()->set_room_handle(Room.RoomHandle);
		return Event;
	}
}

TEST_F(LiveKitRoom, EveryRequestCarriesItsFieldsAndTheCaptureRingKeepsEachBlockFor64More)
{
	VornicTest::FVoiceRoomPeer Bob;
	ASSERT_TRUE(Bob.Join(Server.Url(), "tok-bob"));
	Bob.Publish();
	FRoomObserverRecorder Observer;
	FLiveKitRoom Room(&Observer);
	ASSERT_TRUE(ConnectWith(Room, TEXT("tok-ada")));
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Observer.Has("audio:bob"); }, 10.0));
	ASSERT_TRUE(Room.PublishMicrophone());
	ASSERT_NE(Room.MicrophoneTrackHandle, 0u);
	EXPECT_TRUE(Room.PublishMicrophone()) << "published already: no new requests";
	Room.SetMicrophoneTrackMuted(true);

	const lk::ConnectRequest Connect = LastRequest(lk::FfiRequest::kConnect).connect();
	EXPECT_EQ(Connect.url(), Server.Url());
	EXPECT_EQ(Connect.token(), "tok-ada");
	EXPECT_TRUE(Connect.options().auto_subscribe());
	EXPECT_FALSE(Connect.options().adaptive_stream());
	EXPECT_FALSE(Connect.options().dynacast());
	EXPECT_EQ(LastRequest(lk::FfiRequest::kReadyForRoomEvent).ready_for_room_event().room_handle(), Room.RoomHandle);
	const lk::NewAudioStreamRequest Stream = LastRequest(lk::FfiRequest::kNewAudioStream).new_audio_stream();
	EXPECT_EQ(Stream.type(), lk::AUDIO_STREAM_NATIVE);
	EXPECT_EQ(Stream.sample_rate(), 48000u);
	EXPECT_EQ(Stream.num_channels(), 1u);
	EXPECT_EQ(Stream.frame_size_ms(), 10u);
	const lk::NewAudioSourceRequest Source = LastRequest(lk::FfiRequest::kNewAudioSource).new_audio_source();
	EXPECT_EQ(Source.type(), lk::AUDIO_SOURCE_NATIVE);
	EXPECT_FALSE(Source.options().echo_cancellation()) << "the program cancels echo itself";
	EXPECT_TRUE(Source.options().noise_suppression());
	EXPECT_TRUE(Source.options().auto_gain_control());
	EXPECT_EQ(Source.sample_rate(), 48000u);
	EXPECT_EQ(Source.num_channels(), 1u);
	EXPECT_EQ(Source.queue_size_ms(), 0u);
	const lk::CreateAudioTrackRequest Track = LastRequest(lk::FfiRequest::kCreateAudioTrack).create_audio_track();
	EXPECT_EQ(Track.name(), "microphone");
	EXPECT_EQ(Track.source_handle(), Room.AudioSourceHandle);
	const lk::PublishTrackRequest Publish = LastRequest(lk::FfiRequest::kPublishTrack).publish_track();
	EXPECT_EQ(Publish.local_participant_handle(), Room.LocalParticipantHandle);
	EXPECT_EQ(Publish.track_handle(), Room.MicrophoneTrackHandle);
	EXPECT_TRUE(Publish.options().dtx());
	EXPECT_TRUE(Publish.options().red());
	EXPECT_EQ(Publish.options().source(), lk::SOURCE_MICROPHONE);
	const lk::LocalTrackMuteRequest Mute = LastRequest(lk::FfiRequest::kLocalTrackMute).local_track_mute();
	EXPECT_EQ(Mute.track_handle(), Room.MicrophoneTrackHandle);
	EXPECT_TRUE(Mute.mute());

	// Each captured block points at a ring slot holding its samples, untouched until the 65th block
	// reuses the first slot. Empty or missing blocks send nothing.
	const auto CapturedAt = [] { return LastRequest(lk::FfiRequest::kCaptureAudioFrame).capture_audio_frame(); };
	std::vector<int16> First(480);
	for (int I = 0; I < 480; ++I)
	{
		First[I] = int16(I * 7);
	}
	Room.CaptureMicrophoneFrame(First.data(), 480);
	const lk::CaptureAudioFrameRequest Captured = CapturedAt();
	EXPECT_EQ(Captured.source_handle(), Room.AudioSourceHandle);
	EXPECT_EQ(Captured.buffer().num_channels(), 1u);
	EXPECT_EQ(Captured.buffer().sample_rate(), 48000u);
	EXPECT_EQ(Captured.buffer().samples_per_channel(), 480u);
	const uint64 FirstSlot = Captured.buffer().data_ptr();
	ASSERT_NE(FirstSlot, reinterpret_cast<uint64>(First.data())) << "the block is copied, not lent";
	std::vector<int16> Other(960, 5);
	std::set<uint64> Slots{FirstSlot};
	for (int Block = 2; Block <= 64; ++Block)
	{
		Room.CaptureMicrophoneFrame(Other.data(), Block == 64 ? 960 : 480);
		Slots.insert(CapturedAt().buffer().data_ptr());
	}
	EXPECT_EQ(Slots.size(), 64u);
	EXPECT_EQ(std::memcmp(reinterpret_cast<const int16*>(FirstSlot), First.data(), 480 * sizeof(int16)), 0);
	EXPECT_EQ(CapturedAt().buffer().samples_per_channel(), 960u);
	Room.CaptureMicrophoneFrame(Other.data(), 480);
	EXPECT_EQ(CapturedAt().buffer().data_ptr(), FirstSlot) << "the 65th block reuses the first slot";
	Room.CaptureMicrophoneFrame(Other.data(), 0);
	Room.CaptureMicrophoneFrame(nullptr, 480);
	Room.CaptureMicrophoneFrame(Other.data(), 960);
	EXPECT_EQ(CapturedAt().buffer().samples_per_channel(), 960u) << "only the last real block was sent";

	const uint64 RoomHandle = Room.RoomHandle;
	Room.Disconnect();
	EXPECT_EQ(LastRequest(lk::FfiRequest::kDisconnect).disconnect().room_handle(), RoomHandle);
	EXPECT_EQ(Room.MicrophoneTrackHandle, 0u);
	EXPECT_EQ(Room.AudioSourceHandle, 0u);
}

TEST_F(LiveKitRoom, RoomEventsOfTheConnectedRoomReachTheObserverAndAnEmptyFrameIsOnlyLetGo)
{
	VornicTest::FVoiceRoomPeer Bob;
	ASSERT_TRUE(Bob.Join(Server.Url(), "tok-bob"));
	Bob.Publish();
	FRoomObserverRecorder Observer;
	FLiveKitRoom Room(&Observer);
	ASSERT_TRUE(ConnectWith(Room, TEXT("tok-ada")));
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Observer.Has("audio:bob"); }, 10.0));
	// A frame of no samples on Bob's open stream is not handed on; its buffer is still let go.
	Bob.SendTone(440.0, 0.02, 0.5f);
	ASSERT_TRUE(VornicTests::PumpUntil([&] { return Observer.Frames.load() >= 1; }, 10.0));
	const int DropsBefore = UnknownDrops();
	static const int16 Nothing[1] = {};
	EmitRoomEvent(FrameEvent(Observer.LastStream.load(), 900010, Nothing, 0));
	EXPECT_EQ(Observer.EmptyFrames.load(), 0);
	EXPECT_EQ(UnknownDrops(), DropsBefore + 1) << "the empty frame's buffer";

	Observer.Calls.clear();
	for (const auto Set : {+[](lk::RoomEvent& E) { E.mutable_reconnecting(); }, +[](lk::RoomEvent& E) { E.mutable_reconnected(); },
			 +[](lk::RoomEvent& E) { E.mutable_track_unmuted()->set_participant_identity("bob"); E.mutable_track_unmuted()->set_track_sid("TR_bob"); },
			 +[](lk::RoomEvent& E) { E.mutable_active_speakers_changed()->add_participant_identities("bob"); E.mutable_active_speakers_changed()->add_participant_identities("ada"); },
			 +[](lk::RoomEvent& E) { E.mutable_disconnected()->set_reason(lk::SERVER_SHUTDOWN); }})
	{
		lk::FfiEvent Event = ConnectedRoomEvent(Room);
		Set(*Event.mutable_room_event());
		EmitRoomEvent(Event);
	}
	EXPECT_EQ(Observer.Calls, (std::vector<std::string>{"reconnecting", "reconnected", "mute:bob:0", "speakers:bob,ada,", "disconnected"}));
	// A lost room closes its streams but keeps its own handles until it is left.
	EXPECT_TRUE(Room.GetRemoteAudioIdentities().IsEmpty());
	EXPECT_NE(Room.RoomHandle, 0u);
	EXPECT_FALSE(ConnectWith(Room, TEXT("tok-ada")));
	Room.Disconnect();
	EXPECT_EQ(Room.RoomHandle, 0u);
}

TEST_F(LiveKitRoom, AConnectAnsweredWithNeitherRoomNorErrorOrRefusedFailsAndOnlyAnInitialisedBindingConnects)
{
	FRoomObserverRecorder Observer;
	FLiveKitRoom Room(&Observer);
	ASSERT_TRUE(ConnectWith(Room, TEXT("tok-nobody")));
	// Told on this (the game) thread at once, before the library's own answer arrives.
	lk::FfiEvent Neither;
	Neither.mutable_connect()->set_async_id(Room.PendingConnectAsyncId);
	EmitRoomEvent(Neither);
	EXPECT_EQ(Observer.Calls, std::vector<std::string>{"failed:the voice library answered with neither a room nor an error"});
	EXPECT_EQ(Room.PendingConnectAsyncId, 0u);
	// The library's own (refusing) answer comes for a request the room no longer waits for.
	VornicTests::PumpUntil([] { return false; }, 0.3);
	EXPECT_EQ(Observer.Calls.size(), 1u);

	// A connect the library refuses is told at once, and nothing waits for it.
	Observer.Calls.clear();
	EXPECT_FALSE(Room.Connect(TEXT(""), TEXT("tok-ada"), TEXT("ada")));
	EXPECT_EQ(Observer.Calls, std::vector<std::string>{"failed:the voice library refused the connect request"});
	EXPECT_EQ(Room.PendingConnectAsyncId, 0u);

	// Without an initialised binding nothing is sent and nothing is told.
	FLiveKitFfi::Get().Shutdown();
	Observer.Calls.clear();
	EXPECT_FALSE(ConnectWith(Room, TEXT("tok-ada")));
	EXPECT_TRUE(Observer.Calls.empty());
	EXPECT_EQ(Room.PendingConnectAsyncId, 0u);
}
