// The voice room connection on the voice library's stand-in and the local voice room server: what
// it tells its observer and in which order, the events it ignores (stale ids, other rooms' handles,
// closed streams), the handles it lets go (video tracks, replaced streams, frames), and a room
// destroyed with work for it still queued.
#include "Async/TaskGraphInterfaces.h"
#include "HAL/PlatformProcess.h"
#include "LiveKitFfi.h"
#include "LiveKitRoom.h"
#include "Tests/GameThreadPump.h"
#include "VoiceRoomStandIn.h"
#include "VoiceTestSupport.h"
#include "livekit_ffi.pb.h"

#include <gtest/gtest.h>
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
		void OnAudioFrame(uint64, const FString&, const uint8*, int32 NumBytes) override { Frames += NumBytes > 0 ? 1 : 0; }
		bool Has(const std::string& Call) const { return std::find(Calls.begin(), Calls.end(), Call) != Calls.end(); }
		std::vector<std::string> Calls;
		std::atomic<int> Frames{0};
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
	ASSERT_TRUE(Room.Connect(UTF8_TO_TCHAR(Server.Url().c_str()), TEXT("tok-ada"), TEXT("ada")));
	EXPECT_FALSE(Room.Connect(UTF8_TO_TCHAR(Server.Url().c_str()), TEXT("tok-ada"), TEXT("ada"))) << "a connect is under way";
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
	EXPECT_FALSE(Room.Connect(UTF8_TO_TCHAR(Server.Url().c_str()), TEXT("tok-ada"), TEXT("ada"))) << "connected already";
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
	lk::FfiEvent Orphan;
	Orphan.mutable_audio_stream_event()->set_stream_handle(900002);
	lk::OwnedAudioFrameBuffer* Frame = Orphan.mutable_audio_stream_event()->mutable_frame_received()->mutable_frame();
	Frame->mutable_handle()->set_id(900003);
	static const int16 Silence[480] = {};
	Frame->mutable_info()->set_data_ptr(reinterpret_cast<uint64>(Silence));
	Frame->mutable_info()->set_num_channels(1);
	Frame->mutable_info()->set_sample_rate(48000);
	Frame->mutable_info()->set_samples_per_channel(480);
	EmitRoomEvent(Orphan);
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
		ASSERT_TRUE(Room.Connect(UTF8_TO_TCHAR(Server.Url().c_str()), TEXT("tok-ada"), TEXT("ada")));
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
		ASSERT_TRUE(Room.Connect(UTF8_TO_TCHAR(Server.Url().c_str()), TEXT("tok-nobody"), TEXT("x")));
		ASSERT_TRUE(VornicTests::PumpUntil([&] { return !Observer.Calls.empty(); }, 5.0));
		EXPECT_EQ(Observer.Calls, std::vector<std::string>{"failed:the room refused the token"});
		EXPECT_EQ(Room.RoomHandle, 0u);
	}
	// Destroyed with an event for it still queued on the game thread: the work runs and does nothing.
	FRoomObserverRecorder Observer;
	auto Room = MakeUnique<FLiveKitRoom>(&Observer);
	ASSERT_TRUE(Room->Connect(UTF8_TO_TCHAR(Server.Url().c_str()), TEXT("tok-ada"), TEXT("ada")));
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
