// The stand-in's rooms: a connect request joins the local voice room server named by its URL with
// its token (on a thread of its own, which then reads the server), the room's participants, their
// microphone tracks, mutes, departures and active speakers become room events, a remote track's audio
// stream delivers the participant's Opus packets decoded into 10 ms frames, and the local microphone
// track sends captured frames as Opus packets while it is published and not muted.
#include "VoiceRoomWire.h"
#include "livekit_ffi.pb.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/reflection.h>
#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <opus/opus.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace LiveKitFfiDouble
{
	using FCallback = void (*)(const uint8_t*, size_t);
	std::mutex& StateMutex();
	FCallback CurrentCallback();
	uint64_t NewHandle(const std::string& Kept);
	bool HasHandle(uint64_t Handle);
	const std::string& HandleBytes(uint64_t Handle);
}

namespace
{
	namespace lk = livekit::proto;
	using namespace LiveKitFfiDouble;

	// Sets every required field that is missing to its default, so that a reply reads as whole.
	void FillRequired(google::protobuf::Message& Message)
	{
		const google::protobuf::Descriptor* Type = Message.GetDescriptor();
		const google::protobuf::Reflection* Fields = Message.GetReflection();
		for (int I = 0; I < Type->field_count(); ++I)
		{
			const google::protobuf::FieldDescriptor* Field = Type->field(I);
			using FD = google::protobuf::FieldDescriptor;
			if (Field->cpp_type() == FD::CPPTYPE_MESSAGE)
			{
				if (Field->is_repeated())
				{
					for (int Item = 0; Item < Fields->FieldSize(Message, Field); ++Item)
					{
						FillRequired(*Fields->MutableRepeatedMessage(&Message, Field, Item));
					}
				}
				else if (Field->is_required() || Fields->HasField(Message, Field))
				{
					FillRequired(*Fields->MutableMessage(&Message, Field));
				}
				continue;
			}
			if (!Field->is_required() || Fields->HasField(Message, Field))
			{
				continue;
			}
			switch (Field->cpp_type())
			{
			case FD::CPPTYPE_INT32: Fields->SetInt32(&Message, Field, 0); break;
			case FD::CPPTYPE_INT64: Fields->SetInt64(&Message, Field, 0); break;
			case FD::CPPTYPE_UINT32: Fields->SetUInt32(&Message, Field, 0); break;
			case FD::CPPTYPE_UINT64: Fields->SetUInt64(&Message, Field, 0); break;
			case FD::CPPTYPE_DOUBLE: Fields->SetDouble(&Message, Field, 0); break;
			case FD::CPPTYPE_FLOAT: Fields->SetFloat(&Message, Field, 0); break;
			case FD::CPPTYPE_BOOL: Fields->SetBool(&Message, Field, false); break;
			case FD::CPPTYPE_ENUM: Fields->SetEnum(&Message, Field, Field->enum_type()->value(0)); break;
			case FD::CPPTYPE_STRING: Fields->SetString(&Message, Field, std::string()); break;
			default: break;
			}
		}
	}

	void Emit(lk::FfiEvent& Event)
	{
		FillRequired(Event);
		const std::string Bytes = Event.SerializeAsString();
		if (const FCallback Target = CurrentCallback())
		{
			Target(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size());
		}
	}

	struct FConnection
	{
		std::string Url;
		std::string Token;
		uint64_t ConnectAsyncId = 0;
		int Socket = -1;
		std::thread Reader;
		std::mutex SendMutex;
		OpusEncoder* Encoder = nullptr;
		// Under the state mutex.
		uint64_t RoomHandle = 0;
		uint64_t LocalHandle = 0;
		uint64_t SourceHandle = 0;
		uint64_t LocalTrack = 0;
		bool bPublished = false;
		bool bMuted = false;
		bool bClosing = false;
		std::set<std::string> Publishing;
		std::map<std::string, uint64_t> Streams;
		std::map<std::string, OpusDecoder*> Decoders;

		~FConnection()
		{
			if (Encoder)
			{
				opus_encoder_destroy(Encoder);
			}
			for (auto& Pair : Decoders)
			{
				opus_decoder_destroy(Pair.second);
			}
		}
		void Send(VoiceRoomWire::EType Type, const std::string& Payload)
		{
			std::lock_guard<std::mutex> Lock(SendMutex);
			if (Socket >= 0)
			{
				VoiceRoomWire::SendMessage(Socket, Type, Payload);
			}
		}
	};

	// Under the state mutex.
	std::vector<std::shared_ptr<FConnection>> Connections;
	std::map<uint64_t, uint64_t> TrackSources;
	std::map<uint64_t, std::pair<std::shared_ptr<FConnection>, std::string>> RemoteTracks;
	uint64_t NextAsyncId = 1000;
	// The latest room request of each kind, as it was sent.
	std::map<int, std::string> LastRequests;
	// Threads that tell a request's later callbacks; never destroyed, so none is left joinable at exit.
	std::vector<std::thread>* Emitters = new std::vector<std::thread>();

	std::shared_ptr<FConnection> FindConnection(uint64_t FConnection::*Field, uint64_t Handle)
	{
		for (const std::shared_ptr<FConnection>& Connection : Connections)
		{
			if (Handle != 0 && (*Connection).*Field == Handle)
			{
				return Connection;
			}
		}
		return nullptr;
	}

	void FillParticipant(lk::ParticipantInfo& Info, const std::string& Identity, const std::string& Name)
	{
		Info.set_sid("PA_" + Identity);
		Info.set_identity(Identity);
		Info.set_name(Name);
	}

	lk::OwnedParticipant MakeParticipant(const std::string& Identity, const std::string& Name)
	{
		lk::OwnedParticipant Out;
		Out.mutable_handle()->set_id(NewHandle("participant"));
		FillParticipant(*Out.mutable_info(), Identity, Name);
		return Out;
	}

	void FillPublication(lk::OwnedTrackPublication& Out, const std::string& Sid, bool bRemote, bool bMuted)
	{
		Out.mutable_handle()->set_id(NewHandle("publication"));
		lk::TrackPublicationInfo* Info = Out.mutable_info();
		Info->set_sid(Sid);
		Info->set_name("microphone");
		Info->set_kind(lk::KIND_AUDIO);
		Info->set_source(lk::SOURCE_MICROPHONE);
		Info->set_mime_type("audio/opus");
		Info->set_muted(bMuted);
		Info->set_remote(bRemote);
	}

	lk::FfiEvent RoomEvent(uint64_t RoomHandle)
	{
		lk::FfiEvent Event;
		Event.mutable_room_event()->set_room_handle(RoomHandle);
		return Event;
	}

	// Under the state mutex: a subscribed remote microphone track.
	lk::FfiEvent Subscribed(const std::shared_ptr<FConnection>& Connection, const std::string& Identity)
	{
		const uint64_t Track = NewHandle("remote-track");
		RemoteTracks[Track] = {Connection, Identity};
		Connection->Publishing.insert(Identity);
		lk::FfiEvent Event = RoomEvent(Connection->RoomHandle);
		lk::TrackSubscribed* Sub = Event.mutable_room_event()->mutable_track_subscribed();
		Sub->set_participant_identity(Identity);
		Sub->mutable_track()->mutable_handle()->set_id(Track);
		lk::TrackInfo* Info = Sub->mutable_track()->mutable_info();
		Info->set_sid("TR_" + Identity);
		Info->set_name("microphone");
		Info->set_kind(lk::KIND_AUDIO);
		Info->set_stream_state(lk::STATE_ACTIVE);
		Info->set_remote(true);
		return Event;
	}

	void ReadRoom(std::shared_ptr<FConnection> Connection)
	{
		using namespace VoiceRoomWire;
		lk::FfiEvent Result;
		lk::ConnectCallback* Callback = Result.mutable_connect();
		Callback->set_async_id(Connection->ConnectAsyncId);
		const int Socket = ConnectTo(Connection->Url);
		uint8_t Type = 0;
		std::string Payload;
		std::vector<lk::FfiEvent> After;
		if (Socket < 0)
		{
			Callback->set_error("could not reach the voice room server");
		}
		else if (!SendMessage(Socket, Join, FWriter().Text(Connection->Token).Bytes) || !ReceiveMessage(Socket, Type, Payload) || (Type != Welcome && Type != Reject))
		{
			Callback->set_error("the voice room server closed the connection");
		}
		else if (Type == Reject)
		{
			FReader In(Payload);
			Callback->set_error(In.Text());
		}
		else
		{
			FReader In(Payload);
			const std::string Identity = In.Text();
			const std::string Name = In.Text();
			std::lock_guard<std::mutex> Lock(StateMutex());
			{
				std::lock_guard<std::mutex> SendLock(Connection->SendMutex);
				Connection->Socket = Socket;
			}
			Connection->RoomHandle = NewHandle("room");
			Connection->LocalHandle = NewHandle("local-participant");
			lk::ConnectCallback::Result* Room = Callback->mutable_result();
			Room->mutable_room()->mutable_handle()->set_id(Connection->RoomHandle);
			Room->mutable_room()->mutable_info()->set_name("voice");
			Room->mutable_local_participant()->mutable_handle()->set_id(Connection->LocalHandle);
			FillParticipant(*Room->mutable_local_participant()->mutable_info(), Identity, Name);
			const int Count = In.U16();
			for (int I = 0; I < Count && In.bOk; ++I)
			{
				const std::string Other = In.Text();
				const std::string OtherName = In.Text();
				const bool bPublished = In.U8() != 0;
				const bool bMuted = In.U8() != 0;
				lk::ConnectCallback::ParticipantWithTracks* Entry = Room->add_participants();
				*Entry->mutable_participant() = MakeParticipant(Other, OtherName);
				if (bPublished)
				{
					FillPublication(*Entry->add_publications(), "TR_" + Other, true, bMuted);
					After.push_back(Subscribed(Connection, Other));
					if (bMuted)
					{
						lk::FfiEvent Muted = RoomEvent(Connection->RoomHandle);
						Muted.mutable_room_event()->mutable_track_muted()->set_participant_identity(Other);
						Muted.mutable_room_event()->mutable_track_muted()->set_track_sid("TR_" + Other);
						After.push_back(Muted);
					}
				}
			}
		}
		if (!Callback->has_result())
		{
			if (Socket >= 0)
			{
				::close(Socket);
			}
			std::lock_guard<std::mutex> Lock(StateMutex());
			Connections.erase(std::remove(Connections.begin(), Connections.end(), Connection), Connections.end());
			Connection->Reader.detach();
		}
		Emit(Result);
		if (!Callback->has_result())
		{
			return;
		}
		for (lk::FfiEvent& Event : After)
		{
			Emit(Event);
		}
		while (ReceiveMessage(Socket, Type, Payload))
		{
			FReader In(Payload);
			std::vector<lk::FfiEvent> Events;
			{
				std::lock_guard<std::mutex> Lock(StateMutex());
				const uint64_t RoomHandle = Connection->RoomHandle;
				if (Type == Joined)
				{
					const std::string Identity = In.Text();
					const std::string Name = In.Text();
					lk::FfiEvent Event = RoomEvent(RoomHandle);
					*Event.mutable_room_event()->mutable_participant_connected()->mutable_info() = MakeParticipant(Identity, Name);
					Events.push_back(Event);
				}
				else if (Type == Published)
				{
					Events.push_back(Subscribed(Connection, In.Text()));
				}
				else if (Type == Muted)
				{
					const std::string Identity = In.Text();
					lk::FfiEvent Event = RoomEvent(RoomHandle);
					if (In.U8())
					{
						Event.mutable_room_event()->mutable_track_muted()->set_participant_identity(Identity);
						Event.mutable_room_event()->mutable_track_muted()->set_track_sid("TR_" + Identity);
					}
					else
					{
						Event.mutable_room_event()->mutable_track_unmuted()->set_participant_identity(Identity);
						Event.mutable_room_event()->mutable_track_unmuted()->set_track_sid("TR_" + Identity);
					}
					Events.push_back(Event);
				}
				else if (Type == Left)
				{
					const std::string Identity = In.Text();
					if (Connection->Publishing.erase(Identity))
					{
						lk::FfiEvent Gone = RoomEvent(RoomHandle);
						Gone.mutable_room_event()->mutable_track_unsubscribed()->set_participant_identity(Identity);
						Gone.mutable_room_event()->mutable_track_unsubscribed()->set_track_sid("TR_" + Identity);
						Events.push_back(Gone);
					}
					lk::FfiEvent Event = RoomEvent(RoomHandle);
					Event.mutable_room_event()->mutable_participant_disconnected()->set_participant_identity(Identity);
					Event.mutable_room_event()->mutable_participant_disconnected()->set_disconnect_reason(lk::CLIENT_INITIATED);
					Events.push_back(Event);
				}
				else if (Type == Speakers)
				{
					lk::FfiEvent Event = RoomEvent(RoomHandle);
					lk::ActiveSpeakersChanged* List = Event.mutable_room_event()->mutable_active_speakers_changed();
					const int Count = In.U16();
					for (int I = 0; I < Count && In.bOk; ++I)
					{
						List->add_participant_identities(In.Text());
					}
					Events.push_back(Event);
				}
				else if (Type == Voice)
				{
					const std::string Identity = In.Text();
					const std::string Packet = In.Rest();
					const auto Stream = Connection->Streams.find(Identity);
					OpusDecoder*& Decoder = Connection->Decoders[Identity];
					if (!Decoder)
					{
						int Error = 0;
						Decoder = opus_decoder_create(SampleRate, 1, &Error);
					}
					int16_t Pcm[FrameSamples * 6];
					const int Count = Decoder ? opus_decode(Decoder, reinterpret_cast<const unsigned char*>(Packet.data()), static_cast<opus_int32>(Packet.size()), Pcm, FrameSamples * 6, 0) : 0;
					if (Count > 0 && Stream != Connection->Streams.end() && HasHandle(Stream->second))
					{
						const uint64_t Buffer = NewHandle(std::string(reinterpret_cast<const char*>(Pcm), static_cast<size_t>(Count) * 2));
						lk::FfiEvent Event;
						lk::AudioStreamEvent* Audio = Event.mutable_audio_stream_event();
						Audio->set_stream_handle(Stream->second);
						lk::OwnedAudioFrameBuffer* Frame = Audio->mutable_frame_received()->mutable_frame();
						Frame->mutable_handle()->set_id(Buffer);
						Frame->mutable_info()->set_data_ptr(reinterpret_cast<uintptr_t>(HandleBytes(Buffer).data()));
						Frame->mutable_info()->set_num_channels(1);
						Frame->mutable_info()->set_sample_rate(SampleRate);
						Frame->mutable_info()->set_samples_per_channel(static_cast<uint32_t>(Count));
						Events.push_back(Event);
					}
				}
			}
			for (lk::FfiEvent& Event : Events)
			{
				Emit(Event);
			}
		}
		bool bLost = false;
		uint64_t RoomHandle = 0;
		{
			std::lock_guard<std::mutex> Lock(StateMutex());
			bLost = !Connection->bClosing;
			RoomHandle = Connection->RoomHandle;
		}
		if (bLost)
		{
			lk::FfiEvent Event = RoomEvent(RoomHandle);
			Event.mutable_room_event()->mutable_disconnected()->set_reason(lk::SERVER_SHUTDOWN);
			Emit(Event);
		}
	}

	// Ends the connection's socket and thread (never under the state mutex).
	void CloseConnection(const std::shared_ptr<FConnection>& Connection)
	{
		{
			std::lock_guard<std::mutex> Lock(StateMutex());
			Connection->bClosing = true;
		}
		Connection->Send(VoiceRoomWire::Leave, std::string());
		{
			std::lock_guard<std::mutex> Lock(Connection->SendMutex);
			if (Connection->Socket >= 0)
			{
				::shutdown(Connection->Socket, SHUT_RDWR);
			}
		}
		if (Connection->Reader.joinable() && Connection->Reader.get_id() != std::this_thread::get_id())
		{
			Connection->Reader.join();
		}
		std::lock_guard<std::mutex> Lock(Connection->SendMutex);
		if (Connection->Socket >= 0)
		{
			::close(Connection->Socket);
			Connection->Socket = -1;
		}
	}

	uint64_t Answer(lk::FfiResponse& Response, const uint8_t** OutData, size_t* OutSize)
	{
		FillRequired(Response);
		const uint64_t Handle = NewHandle(Response.SerializeAsString());
		const std::string& Kept = HandleBytes(Handle);
		*OutData = reinterpret_cast<const uint8_t*>(Kept.data());
		*OutSize = Kept.size();
		return Handle;
	}
}

namespace LiveKitFfiDouble
{
	bool IsRoomRequest(uint32_t Kind)
	{
		switch (Kind)
		{
		case lk::FfiRequest::kConnect:
		case lk::FfiRequest::kDisconnect:
		case lk::FfiRequest::kPublishTrack:
		case lk::FfiRequest::kCreateAudioTrack:
		case lk::FfiRequest::kLocalTrackMute:
		case lk::FfiRequest::kNewAudioStream:
		case lk::FfiRequest::kNewAudioSource:
		case lk::FfiRequest::kCaptureAudioFrame:
		case lk::FfiRequest::kReadyForRoomEvent:
			return true;
		default:
			return false;
		}
	}

	uint64_t RoomRequest(const uint8_t* Data, size_t Size, const uint8_t** OutData, size_t* OutSize)
	{
		lk::FfiRequest Request;
		if (!Request.ParseFromArray(Data, static_cast<int>(Size)))
		{
			return 0;
		}
		{
			std::lock_guard<std::mutex> Lock(StateMutex());
			LastRequests[Request.message_case()].assign(reinterpret_cast<const char*>(Data), Size);
		}
		lk::FfiResponse Response;
		std::vector<lk::FfiEvent> Events;
		std::shared_ptr<FConnection> Closing;
		uint64_t Handle = 0;
		if (Request.has_capture_audio_frame())
		{
			// Off the state mutex while encoding: only the connection's own lock is held.
			const lk::CaptureAudioFrameRequest& Capture = Request.capture_audio_frame();
			std::shared_ptr<FConnection> Connection;
			bool bSend = false;
			{
				std::lock_guard<std::mutex> Lock(StateMutex());
				Connection = FindConnection(&FConnection::SourceHandle, Capture.source_handle());
				bSend = Connection && Connection->bPublished && !Connection->bMuted;
				Response.mutable_capture_audio_frame()->set_async_id(NextAsyncId++);
			}
			const int16_t* Samples = reinterpret_cast<const int16_t*>(static_cast<uintptr_t>(Capture.buffer().data_ptr()));
			const int Count = static_cast<int>(Capture.buffer().samples_per_channel());
			if (bSend && Samples && Capture.buffer().num_channels() == 1 && Capture.buffer().sample_rate() == VoiceRoomWire::SampleRate)
			{
				std::lock_guard<std::mutex> Lock(Connection->SendMutex);
				if (!Connection->Encoder)
				{
					int Error = 0;
					Connection->Encoder = opus_encoder_create(VoiceRoomWire::SampleRate, 1, OPUS_APPLICATION_VOIP, &Error);
				}
				for (int At = 0; Connection->Encoder && At + VoiceRoomWire::FrameSamples <= Count; At += VoiceRoomWire::FrameSamples)
				{
					unsigned char Packet[1500];
					const int Bytes = opus_encode(Connection->Encoder, Samples + At, VoiceRoomWire::FrameSamples, Packet, sizeof(Packet));
					if (Bytes > 0 && Connection->Socket >= 0)
					{
						VoiceRoomWire::SendMessage(Connection->Socket, VoiceRoomWire::Audio, std::string(reinterpret_cast<const char*>(Packet), static_cast<size_t>(Bytes)));
					}
				}
			}
			std::lock_guard<std::mutex> Lock(StateMutex());
			return Answer(Response, OutData, OutSize);
		}
		if (Request.has_disconnect())
		{
			{
				std::lock_guard<std::mutex> Lock(StateMutex());
				Closing = FindConnection(&FConnection::RoomHandle, Request.disconnect().room_handle());
			}
			if (!Closing)
			{
				return 0;
			}
			CloseConnection(Closing);
		}
		std::lock_guard<std::mutex> Lock(StateMutex());
		switch (Request.message_case())
		{
		case lk::FfiRequest::kConnect:
		{
			// A connect without a signal address is refused outright.
			if (Request.connect().url().empty())
			{
				return 0;
			}
			auto Connection = std::make_shared<FConnection>();
			Connection->Url = Request.connect().url();
			Connection->Token = Request.connect().token();
			Connection->ConnectAsyncId = NextAsyncId++;
			Response.mutable_connect()->set_async_id(Connection->ConnectAsyncId);
			Connections.push_back(Connection);
			Connection->Reader = std::thread([Connection] { ReadRoom(Connection); });
			break;
		}
		case lk::FfiRequest::kDisconnect:
		{
			Connections.erase(std::remove(Connections.begin(), Connections.end(), Closing), Connections.end());
			for (auto It = RemoteTracks.begin(); It != RemoteTracks.end();)
			{
				It = It->second.first == Closing ? RemoteTracks.erase(It) : std::next(It);
			}
			const uint64_t AsyncId = NextAsyncId++;
			Response.mutable_disconnect()->set_async_id(AsyncId);
			lk::FfiEvent Done;
			Done.mutable_disconnect()->set_async_id(AsyncId);
			Events.push_back(Done);
			break;
		}
		case lk::FfiRequest::kReadyForRoomEvent:
			Response.mutable_ready_for_room_event();
			break;
		case lk::FfiRequest::kNewAudioSource:
		{
			const uint64_t Source = NewHandle("audio-source");
			Response.mutable_new_audio_source()->mutable_source()->mutable_handle()->set_id(Source);
			Response.mutable_new_audio_source()->mutable_source()->mutable_info()->set_type(lk::AUDIO_SOURCE_NATIVE);
			break;
		}
		case lk::FfiRequest::kCreateAudioTrack:
		{
			const uint64_t Source = Request.create_audio_track().source_handle();
			if (!HasHandle(Source))
			{
				return 0;
			}
			const uint64_t Track = NewHandle("local-track");
			TrackSources[Track] = Source;
			lk::OwnedTrack* Out = Response.mutable_create_audio_track()->mutable_track();
			Out->mutable_handle()->set_id(Track);
			Out->mutable_info()->set_sid("TR_local");
			Out->mutable_info()->set_name(Request.create_audio_track().name());
			Out->mutable_info()->set_kind(lk::KIND_AUDIO);
			break;
		}
		case lk::FfiRequest::kPublishTrack:
		{
			const std::shared_ptr<FConnection> Connection = FindConnection(&FConnection::LocalHandle, Request.publish_track().local_participant_handle());
			const auto Source = TrackSources.find(Request.publish_track().track_handle());
			if (!Connection || Source == TrackSources.end())
			{
				return 0;
			}
			Connection->LocalTrack = Source->first;
			Connection->SourceHandle = Source->second;
			Connection->bPublished = true;
			Connection->Send(VoiceRoomWire::Publish, std::string());
			const uint64_t AsyncId = NextAsyncId++;
			Response.mutable_publish_track()->set_async_id(AsyncId);
			lk::FfiEvent Done;
			Done.mutable_publish_track()->set_async_id(AsyncId);
			FillPublication(*Done.mutable_publish_track()->mutable_publication(), "TR_local", false, Connection->bMuted);
			Events.push_back(Done);
			break;
		}
		case lk::FfiRequest::kLocalTrackMute:
		{
			const bool bMute = Request.local_track_mute().mute();
			if (const std::shared_ptr<FConnection> Connection = FindConnection(&FConnection::LocalTrack, Request.local_track_mute().track_handle()))
			{
				if (Connection->bMuted != bMute)
				{
					Connection->bMuted = bMute;
					Connection->Send(VoiceRoomWire::Mute, VoiceRoomWire::FWriter().U8(bMute ? 1 : 0).Bytes);
				}
			}
			Response.mutable_local_track_mute()->set_muted(bMute);
			break;
		}
		case lk::FfiRequest::kNewAudioStream:
		{
			const auto Remote = RemoteTracks.find(Request.new_audio_stream().track_handle());
			if (Remote == RemoteTracks.end() || !HasHandle(Remote->first) || Request.new_audio_stream().sample_rate() != VoiceRoomWire::SampleRate ||
				Request.new_audio_stream().num_channels() != 1)
			{
				return 0;
			}
			const uint64_t Stream = NewHandle("audio-stream");
			Remote->second.first->Streams[Remote->second.second] = Stream;
			Response.mutable_new_audio_stream()->mutable_stream()->mutable_handle()->set_id(Stream);
			Response.mutable_new_audio_stream()->mutable_stream()->mutable_info()->set_type(lk::AUDIO_STREAM_NATIVE);
			break;
		}
		default:
			return 0;
		}
		Handle = Answer(Response, OutData, OutSize);
		if (!Events.empty())
		{
			// Told once the request has been answered, as the library's own threads would.
			Emitters->emplace_back([Events]() mutable {
				for (lk::FfiEvent& Event : Events)
				{
					Emit(Event);
				}
			});
		}
		return Handle;
	}

	void CloseAllRooms()
	{
		std::vector<std::shared_ptr<FConnection>> All;
		std::vector<std::thread> Told;
		{
			std::lock_guard<std::mutex> Lock(StateMutex());
			All.swap(Connections);
			RemoteTracks.clear();
			Told.swap(*Emitters);
		}
		for (std::thread& Thread : Told)
		{
			Thread.join();
		}
		for (const std::shared_ptr<FConnection>& Connection : All)
		{
			CloseConnection(Connection);
		}
	}
}

extern "C"
{
	// The latest room request of the given kind (its request field number), copied to Out (at most
	// Max bytes); returns its size, or -1 when none of that kind was sent.
	__attribute__((visibility("default"))) int vornic_ffi_double_last_request(int Kind, uint8_t* Out, int Max)
	{
		std::lock_guard<std::mutex> Lock(LiveKitFfiDouble::StateMutex());
		const auto Found = LastRequests.find(Kind);
		if (Found == LastRequests.end())
		{
			return -1;
		}
		const int Size = static_cast<int>(Found->second.size());
		std::memcpy(Out, Found->second.data(), static_cast<size_t>(std::min(Size, Max)));
		return Size;
	}
}
