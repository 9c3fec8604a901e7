// A local voice room server for tests: TCP on 127.0.0.1 with a free port (the signal address is
// "ws://127.0.0.1:<port>"), participants admitted by the tokens granted to them, every participant's
// joins, leaves, microphone publication and mutes told to the others, their Opus packets relayed to
// the others, and the active speakers (unmuted participants whose voice arrived in the last 250 ms)
// told when they change. A peer joins it as a second client: it sends tones and keeps what it hears.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace VornicTest
{
	class FVoiceRoomStandIn
	{
	public:
		FVoiceRoomStandIn();
		~FVoiceRoomStandIn();
		FVoiceRoomStandIn(const FVoiceRoomStandIn&) = delete;
		FVoiceRoomStandIn& operator=(const FVoiceRoomStandIn&) = delete;

		std::string Url() const;
		void Grant(const std::string& Token, const std::string& Identity, const std::string& Name);
		int ParticipantCount() const;
		// Ends every participant's connection, as a server that goes away.
		void DropEveryone();

	private:
		struct FClient;
		void AcceptLoop();
		void ClientLoop(std::shared_ptr<FClient> Client);
		void SpeakerLoop();
		void Broadcast(const FClient* Except, uint8_t Type, const std::string& Payload);

		int ListenSocket = -1;
		int Port = 0;
		std::atomic<bool> bStopping{false};
		std::thread Acceptor;
		std::thread SpeakerWatch;
		mutable std::mutex Mutex;
		std::condition_variable Wake;
		std::map<std::string, std::pair<std::string, std::string>> Grants;
		std::vector<std::shared_ptr<FClient>> Clients;
		std::vector<std::thread> ClientThreads;
		std::vector<std::string> LastSpeakers;
	};

	class FVoiceRoomPeer
	{
	public:
		FVoiceRoomPeer();
		~FVoiceRoomPeer();
		FVoiceRoomPeer(const FVoiceRoomPeer&) = delete;
		FVoiceRoomPeer& operator=(const FVoiceRoomPeer&) = delete;

		// Connects and waits for the server's welcome; false when refused or unreachable.
		bool Join(const std::string& Url, const std::string& Token);
		void Publish();
		void SetMuted(bool bMuted);
		// Sends Seconds of a sine tone as 10 ms Opus packets, all at once.
		void SendTone(double Frequency, double Seconds, float Amplitude);
		void Leave();

		// The decoded voice heard from a participant so far, and the number of its packets.
		std::vector<int16_t> Heard(const std::string& Identity) const;
		int PacketsFrom(const std::string& Identity) const;
		// What the server told: "joined:<id>", "left:<id>", "published:<id>", "muted:<id>:0|1",
		// "speakers:<id>,<id>".
		std::vector<std::string> Events() const;
		bool WaitFor(const std::string& Event, double Seconds) const;
		std::string Identity;

	private:
		void ReadLoop();
		int Socket = -1;
		std::thread Reader;
		void* Encoder = nullptr;
		mutable std::mutex Mutex;
		mutable std::condition_variable Changed;
		std::map<std::string, void*> Decoders;
		std::map<std::string, std::vector<int16_t>> Voices;
		std::map<std::string, int> Packets;
		std::vector<std::string> Told;
	};

	// The main frequency of a stretch of 16-bit or float samples at 48 kHz, from its rising zero
	// crossings (linearly placed between samples); 0 without two crossings.
	double ToneFrequency(const std::vector<float>& Samples, int SampleRate = 48000);
	double ToneFrequency(const std::vector<int16_t>& Samples, int SampleRate = 48000);
	// Root mean square of float samples.
	double Rms(const std::vector<float>& Samples);
}
