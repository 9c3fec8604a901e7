/*
 * Runs a small voice room on the loopback address for tests, together with a client that joins it,
 * sends tones and records what it hears. On the server each connection has its own thread, which
 * admits the client by token and passes its messages to the others, while one more thread
 * announces who is speaking. These threads share the client list and its flags under one mutex,
 * which broadcasts release before they write to sockets. A token has to be granted before a peer
 * joins with it, and a peer has to publish before its audio is relayed.
 */
#include "VoiceRoomStandIn.h"

#include "VoiceRoomWire.h"

#include <algorithm>
#include <cmath>
#include <opus/opus.h>
#include <poll.h>

namespace VornicTest
{
	using namespace VoiceRoomWire;
	using FClock = std::chrono::steady_clock;

	struct FVoiceRoomStandIn::FClient
	{
		int Socket = -1;
		std::string Identity;
		std::string Name;
		bool bAdmitted = false;
		bool bPublished = false;
		bool bMuted = false;
		FClock::time_point LastVoice{};
		// Several client threads and the speaker thread may send to the same client at once; this
		// lock keeps their messages from mixing on the stream.
		std::mutex SendMutex;

		void Send(uint8_t Type, const std::string& Payload)
		{
			std::lock_guard<std::mutex> Lock(SendMutex);
			SendMessage(Socket, static_cast<EType>(Type), Payload);
		}
	};

	FVoiceRoomStandIn::FVoiceRoomStandIn()
	{
		ListenSocket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		sockaddr_in Address{};
		Address.sin_family = AF_INET;
		Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
		// Port 0 lets the system pick a free port, which getsockname reads back below for Url().
		Address.sin_port = 0;
		socklen_t Length = sizeof(Address);
		if (ListenSocket < 0 || ::bind(ListenSocket, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) != 0 || ::listen(ListenSocket, 16) != 0 ||
			::getsockname(ListenSocket, reinterpret_cast<sockaddr*>(&Address), &Length) != 0)
		{
			// No thread has started at this point, which is why the destructor asks joinable()
			// before each join.
			return;
		}
		Port = ntohs(Address.sin_port);
		Acceptor = std::thread([this] { AcceptLoop(); });
		SpeakerWatch = std::thread([this] { SpeakerLoop(); });
	}

	// The order matters: bStopping is set before the shutdown so that the failed accept ends
	// AcceptLoop, and the acceptor is joined before DropEveryone so that no new client can slip in
	// after the sockets were shut down.
	FVoiceRoomStandIn::~FVoiceRoomStandIn()
	{
		bStopping = true;
		Wake.notify_all();
		if (ListenSocket >= 0)
		{
			::shutdown(ListenSocket, SHUT_RDWR);
		}
		if (Acceptor.joinable())
		{
			Acceptor.join();
		}
		if (SpeakerWatch.joinable())
		{
			SpeakerWatch.join();
		}
		DropEveryone();
		std::vector<std::thread> Threads;
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			// The threads are taken out and joined without the lock, because each ClientLoop needs
			// Mutex to remove its client before it ends; joining under the lock would deadlock.
			Threads.swap(ClientThreads);
		}
		for (std::thread& Thread : Threads)
		{
			Thread.join();
		}
		if (ListenSocket >= 0)
		{
			::close(ListenSocket);
		}
	}

	std::string FVoiceRoomStandIn::Url() const { return "ws://127.0.0.1:" + std::to_string(Port); }

	void FVoiceRoomStandIn::Grant(const std::string& Token, const std::string& Identity, const std::string& Name)
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		// A second grant for the same token replaces the first. Joining does not use a grant up,
		// and a client already admitted keeps the identity it was given.
		Grants[Token] = {Identity, Name};
	}

	int FVoiceRoomStandIn::ParticipantCount() const
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		// Connections that have not yet joined with a granted token are in Clients too, but are
		// not counted.
		return static_cast<int>(std::count_if(Clients.begin(), Clients.end(), [](const std::shared_ptr<FClient>& Client) { return Client->bAdmitted; }));
	}

	// Only shuts the sockets down, which ends the blocking read in each ClientLoop; that thread
	// then removes its client and closes the socket. Removal happens under Mutex and before the
	// close, so a descriptor found here still belongs to its client.
	void FVoiceRoomStandIn::DropEveryone()
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		for (const std::shared_ptr<FClient>& Client : Clients)
		{
			::shutdown(Client->Socket, SHUT_RDWR);
		}
	}

	void FVoiceRoomStandIn::AcceptLoop()
	{
		while (!bStopping)
		{
			const int Socket = ::accept4(ListenSocket, nullptr, nullptr, SOCK_CLOEXEC);
			if (Socket < 0)
			{
				if (bStopping)
				{
					return;
				}
				continue;
			}
			const int One = 1;
			::setsockopt(Socket, IPPROTO_TCP, TCP_NODELAY, &One, sizeof(One));
			auto Client = std::make_shared<FClient>();
			Client->Socket = Socket;
			std::lock_guard<std::mutex> Lock(Mutex);
			Clients.push_back(Client);
			ClientThreads.emplace_back([this, Client] { ClientLoop(Client); });
		}
	}

	// Sends to every admitted client but Except; null leaves nobody out. The targets are copied
	// under the lock and written to after it, so a slow socket does not hold up the room. Callers
	// must not hold Mutex, which is locked here.
	void FVoiceRoomStandIn::Broadcast(const FClient* Except, uint8_t Type, const std::string& Payload)
	{
		std::vector<std::shared_ptr<FClient>> Targets;
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			for (const std::shared_ptr<FClient>& Client : Clients)
			{
				if (Client.get() != Except && Client->bAdmitted)
				{
					Targets.push_back(Client);
				}
			}
		}
		for (const std::shared_ptr<FClient>& Target : Targets)
		{
			Target->Send(Type, Payload);
		}
	}

	// Serves one connection until it leaves, breaks the protocol or its socket ends. The first
	// message has to be a Join with a granted token; every way out of the loop runs the same
	// cleanup below it.
	void FVoiceRoomStandIn::ClientLoop(std::shared_ptr<FClient> Client)
	{
		uint8_t Type = 0;
		std::string Payload;
		while (ReceiveMessage(Client->Socket, Type, Payload))
		{
			FReader In(Payload);
			if (!Client->bAdmitted)
			{
				if (Type != Join)
				{
					break;
				}
				const std::string Token = In.Text();
				FWriter Greeting;
				{
					std::lock_guard<std::mutex> Lock(Mutex);
					const auto Found = Grants.find(Token);
					// bOk is checked as well, so a Join whose token could not be read is refused
					// whatever the lookup found.
					if (!In.bOk || Found == Grants.end())
					{
						Client->Send(Reject, FWriter().Text("the room refused the token").Bytes);
						break;
					}
					Client->Identity = Found->second.first;
					Client->Name = Found->second.second;
					std::vector<std::shared_ptr<FClient>> Present;
					for (const std::shared_ptr<FClient>& Other : Clients)
					{
						if (Other->bAdmitted && Other != Client)
						{
							Present.push_back(Other);
						}
					}
					Greeting.Text(Client->Identity).Text(Client->Name).U16(static_cast<uint16_t>(Present.size()));
					for (const std::shared_ptr<FClient>& Other : Present)
					{
						Greeting.Text(Other->Identity).Text(Other->Name).U8(Other->bPublished ? 1 : 0).U8(Other->bMuted ? 1 : 0);
					}
					// Set under the same lock that listed those present, so of two clients joining
					// together the later one finds the earlier in its greeting.
					Client->bAdmitted = true;
				}
				Client->Send(Welcome, Greeting.Bytes);
				Broadcast(Client.get(), Joined, FWriter().Text(Client->Identity).Text(Client->Name).Bytes);
				continue;
			}
			if (Type == Publish)
			{
				{
					// Greetings to later joiners read the flags under the lock.
					std::lock_guard<std::mutex> Lock(Mutex);
					Client->bPublished = true;
				}
				Broadcast(Client.get(), Published, FWriter().Text(Client->Identity).Bytes);
			}
			else if (Type == Mute)
			{
				const bool bNowMuted = In.U8() != 0;
				{
					std::lock_guard<std::mutex> Lock(Mutex);
					Client->bMuted = bNowMuted;
				}
				Broadcast(Client.get(), Muted, FWriter().Text(Client->Identity).U8(bNowMuted ? 1 : 0).Bytes);
			}
			else if (Type == Audio && Client->bPublished)
			{
				{
					std::lock_guard<std::mutex> Lock(Mutex);
					Client->LastVoice = FClock::now();
				}
				Broadcast(Client.get(), Voice, FWriter().Text(Client->Identity).Raw(Payload.data(), Payload.size()).Bytes);
			}
			else if (Type == Leave)
			{
				break;
			}
		}
		bool bWasAdmitted = false;
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			// Remembered because the flag is cleared here, and a client that was never admitted
			// was never announced, so its end is not announced either.
			bWasAdmitted = Client->bAdmitted;
			Client->bAdmitted = false;
			Clients.erase(std::remove(Clients.begin(), Clients.end(), Client), Clients.end());
		}
		if (bWasAdmitted)
		{
			Broadcast(nullptr, Left, FWriter().Text(Client->Identity).Bytes);
		}
		::shutdown(Client->Socket, SHUT_RDWR);
		::close(Client->Socket);
	}

	// Looks about every 50 ms for unmuted clients whose last audio is under 250 ms old, and
	// broadcasts the list only when it changed. Someone whose last packet came at 0 ms is still
	// listed at 200 ms and gone at the first look from 250 ms on.
	void FVoiceRoomStandIn::SpeakerLoop()
	{
		std::unique_lock<std::mutex> Lock(Mutex);
		while (!bStopping)
		{
			Wake.wait_for(Lock, std::chrono::milliseconds(50));
			std::vector<std::string> Speaking;
			const FClock::time_point Now = FClock::now();
			for (const std::shared_ptr<FClient>& Client : Clients)
			{
				if (Client->bAdmitted && !Client->bMuted && Now - Client->LastVoice < std::chrono::milliseconds(250))
				{
					Speaking.push_back(Client->Identity);
				}
			}
			// Sorted so that the comparison depends on who speaks, not on the order of Clients.
			std::sort(Speaking.begin(), Speaking.end());
			if (Speaking == LastSpeakers)
			{
				continue;
			}
			LastSpeakers = Speaking;
			FWriter Out;
			Out.U16(static_cast<uint16_t>(Speaking.size()));
			for (const std::string& Identity : Speaking)
			{
				Out.Text(Identity);
			}
			// Broadcast locks Mutex itself, so it has to be free during the call.
			Lock.unlock();
			Broadcast(nullptr, Speakers, Out.Bytes);
			Lock.lock();
		}
	}

	FVoiceRoomPeer::FVoiceRoomPeer()
	{
		int Error = 0;
		Encoder = opus_encoder_create(SampleRate, 1, OPUS_APPLICATION_VOIP, &Error);
	}

	FVoiceRoomPeer::~FVoiceRoomPeer()
	{
		// The reader thread uses Decoders, so it has to be finished before they are destroyed.
		Leave();
		opus_encoder_destroy(static_cast<OpusEncoder*>(Encoder));
		for (auto& Pair : Decoders)
		{
			opus_decoder_destroy(static_cast<OpusDecoder*>(Pair.second));
		}
	}

	bool FVoiceRoomPeer::Join(const std::string& Url, const std::string& Token)
	{
		Socket = ConnectTo(Url);
		if (Socket < 0 || !SendMessage(Socket, VoiceRoomWire::Join, FWriter().Text(Token).Bytes))
		{
			return false;
		}
		uint8_t Type = 0;
		std::string Payload;
		if (!ReceiveMessage(Socket, Type, Payload) || Type != Welcome)
		{
			::close(Socket);
			Socket = -1;
			return false;
		}
		FReader In(Payload);
		Identity = In.Text();
		// Started only after the welcome was read here, so two threads never read the socket at
		// once. Of the welcome only the identity is kept; members already present do not appear in
		// Events().
		Reader = std::thread([this] { ReadLoop(); });
		return true;
	}

	void FVoiceRoomPeer::Publish() { SendMessage(Socket, VoiceRoomWire::Publish, std::string()); }

	void FVoiceRoomPeer::SetMuted(bool bMuted) { SendMessage(Socket, Mute, FWriter().U8(bMuted ? 1 : 0).Bytes); }

	void FVoiceRoomPeer::SendTone(double Frequency, double Seconds, float Amplitude)
	{
		// One hundred frames per second of tone, rounded to the nearest: 0.256 s gives 26. They
		// are sent back to back, without waiting for real time.
		const int Frames = static_cast<int>(Seconds * 100.0 + 0.5);
		int16_t Samples[FrameSamples];
		unsigned char Packet[1500];
		for (int Frame = 0; Frame < Frames; ++Frame)
		{
			for (int I = 0; I < FrameSamples; ++I)
			{
				// Time runs on across frames, so the sine has no jump at frame borders; each call
				// starts again at phase zero.
				const double T = static_cast<double>(Frame * FrameSamples + I) / SampleRate;
				Samples[I] = static_cast<int16_t>(std::lround(Amplitude * 32767.0 * std::sin(2.0 * M_PI * Frequency * T)));
			}
			const int Bytes = opus_encode(static_cast<OpusEncoder*>(Encoder), Samples, FrameSamples, Packet, sizeof(Packet));
			if (Bytes > 0)
			{
				SendMessage(Socket, Audio, std::string(reinterpret_cast<const char*>(Packet), static_cast<size_t>(Bytes)));
			}
		}
	}

	void FVoiceRoomPeer::Leave()
	{
		if (Socket < 0)
		{
			return;
		}
		SendMessage(Socket, VoiceRoomWire::Leave, std::string());
		::shutdown(Socket, SHUT_RDWR);
		// There is no reader when Join failed to send its request, though the socket is open.
		// Otherwise the shutdown above ends its read, and the join comes before the close so that
		// it never reads a closed descriptor.
		if (Reader.joinable())
		{
			Reader.join();
		}
		::close(Socket);
		Socket = -1;
	}

	void FVoiceRoomPeer::ReadLoop()
	{
		uint8_t Type = 0;
		std::string Payload;
		while (ReceiveMessage(Socket, Type, Payload))
		{
			FReader In(Payload);
			std::lock_guard<std::mutex> Lock(Mutex);
			switch (Type)
			{
			case Joined:
				Told.push_back("joined:" + In.Text());
				break;
			case Left:
				Told.push_back("left:" + In.Text());
				break;
			case Published:
				Told.push_back("published:" + In.Text());
				break;
			case Muted:
			{
				const std::string Who = In.Text();
				Told.push_back("muted:" + Who + ":" + (In.U8() ? "1" : "0"));
				break;
			}
			case Speakers:
			{
				std::string Line = "speakers:";
				const int Count = In.U16();
				for (int I = 0; I < Count && In.bOk; ++I)
				{
					// Two speakers give "speakers:a,b", none gives "speakers:". bOk stops the loop
					// when the message holds fewer names than its count says.
					Line += (I ? "," : "") + In.Text();
				}
				Told.push_back(Line);
				break;
			}
			case Voice:
			{
				const std::string Who = In.Text();
				const std::string Packet = In.Rest();
				// Each sender gets a decoder of its own, made at the first packet, because Opus
				// decoding carries state from one packet to the next.
				void*& Decoder = Decoders[Who];
				if (!Decoder)
				{
					int Error = 0;
					Decoder = opus_decoder_create(SampleRate, 1, &Error);
				}
				int16_t Pcm[FrameSamples * 6];
				const int Count = opus_decode(static_cast<OpusDecoder*>(Decoder), reinterpret_cast<const unsigned char*>(Packet.data()), static_cast<opus_int32>(Packet.size()), Pcm, FrameSamples * 6, 0);
				if (Count > 0)
				{
					Voices[Who].insert(Voices[Who].end(), Pcm, Pcm + Count);
					++Packets[Who];
				}
				break;
			}
			default:
				break;
			}
			Changed.notify_all();
		}
	}

	std::vector<int16_t> FVoiceRoomPeer::Heard(const std::string& Who) const
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		const auto Found = Voices.find(Who);
		return Found == Voices.end() ? std::vector<int16_t>() : Found->second;
	}

	int FVoiceRoomPeer::PacketsFrom(const std::string& Who) const
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		const auto Found = Packets.find(Who);
		return Found == Packets.end() ? 0 : Found->second;
	}

	std::vector<std::string> FVoiceRoomPeer::Events() const
	{
		std::lock_guard<std::mutex> Lock(Mutex);
		return Told;
	}

	// Searches everything told so far for the exact text, such as "muted:bob:1", so an event that
	// came before the call counts at once, and a repeat cannot be told from the first.
	bool FVoiceRoomPeer::WaitFor(const std::string& Event, double Seconds) const
	{
		std::unique_lock<std::mutex> Lock(Mutex);
		return Changed.wait_for(Lock, std::chrono::duration<double>(Seconds), [&] { return std::find(Told.begin(), Told.end(), Event) != Told.end(); });
	}

	double ToneFrequency(const std::vector<float>& Samples, int Rate)
	{
		double First = -1.0;
		double Last = -1.0;
		int Crossings = 0;
		for (size_t I = 1; I < Samples.size(); ++I)
		{
			if (Samples[I - 1] < 0.0f && Samples[I] >= 0.0f)
			{
				// The crossing is placed between the two samples by a straight line: -1 followed
				// by 3 crosses a quarter of a sample after the first.
				const double At = static_cast<double>(I - 1) + Samples[I - 1] / static_cast<double>(Samples[I - 1] - Samples[I]);
				if (First < 0.0)
				{
					First = At;
				}
				Last = At;
				++Crossings;
			}
		}
		// N crossings enclose N - 1 periods: crossings at 10, 110 and 210 at a rate of 48000 give
		// 2 * 48000 / 200 = 480 Hz. Fewer than two enclose none, hence 0.
		return Crossings < 2 ? 0.0 : (Crossings - 1) * static_cast<double>(Rate) / (Last - First);
	}

	double ToneFrequency(const std::vector<int16_t>& Samples, int Rate)
	{
		// The samples are not scaled to -1..1, since the crossings do not depend on loudness.
		std::vector<float> Floats(Samples.begin(), Samples.end());
		return ToneFrequency(Floats, Rate);
	}

	double Rms(const std::vector<float>& Samples)
	{
		double Sum = 0.0;
		for (const float Sample : Samples)
		{
			Sum += static_cast<double>(Sample) * Sample;
		}
		return Samples.empty() ? 0.0 : std::sqrt(Sum / static_cast<double>(Samples.size()));
	}
}
