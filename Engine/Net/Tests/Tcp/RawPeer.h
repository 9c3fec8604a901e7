// A peer that speaks the TCP driver's framing from a plain socket, for tests that send a server or a
// client the bytes no engine peer would: it connects from a chosen loopback address (or is accepted
// by a listener of its own), queues frames or raw bytes, and reads whole frames until the other side
// closes. Nothing blocks: Pump moves what the kernel takes and what has arrived.
#pragma once

#include "CoreMinimal.h"
#include "Engine/EngineBaseTypes.h"
#include "NetBuffer.h"
#include "NetMessages.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace NetRawPeer
{
	using EWire = UE::Net::Private::EMsg;
	using UE::Net::Private::ERef;

	inline EWire KindOf(const TArray<uint8>& Frame)
	{
		return Frame.Num() > 0 ? static_cast<EWire>(Frame[0]) : EWire(0);
	}

	class FRawPeer
	{
	public:
		FRawPeer() = default;
		explicit FRawPeer(int InFd) : Fd(InFd) { SetNonBlocking(); }
		~FRawPeer() { Close(); }
		FRawPeer(const FRawPeer&) = delete;
		FRawPeer& operator=(const FRawPeer&) = delete;

		// Connects from the loopback address From to 127.0.0.1:Port; completes in the background.
		bool Connect(int Port, const char* From = "127.0.0.1")
		{
			Fd = ::socket(AF_INET, SOCK_STREAM, 0);
			if (Fd < 0)
			{
				return false;
			}
			sockaddr_in Local{};
			Local.sin_family = AF_INET;
			inet_pton(AF_INET, From, &Local.sin_addr);
			if (::bind(Fd, reinterpret_cast<sockaddr*>(&Local), sizeof(Local)) != 0)
			{
				return false;
			}
			SetNonBlocking();
			sockaddr_in Remote{};
			Remote.sin_family = AF_INET;
			Remote.sin_port = htons(static_cast<uint16_t>(Port));
			inet_pton(AF_INET, "127.0.0.1", &Remote.sin_addr);
			return ::connect(Fd, reinterpret_cast<sockaddr*>(&Remote), sizeof(Remote)) == 0 || errno == EINPROGRESS;
		}

		void QueueBytes(const uint8* Data, size_t Num) { Out.insert(Out.end(), Data, Data + Num); }
		void QueueFrameHeader(uint32 Len)
		{
			const uint8 Header[4] = {uint8(Len), uint8(Len >> 8), uint8(Len >> 16), uint8(Len >> 24)};
			QueueBytes(Header, 4);
		}
		void QueueFrame(const TArray<uint8>& Message)
		{
			QueueFrameHeader(static_cast<uint32>(Message.Num()));
			QueueBytes(Message.GetData(), size_t(Message.Num()));
		}
		void QueueFrame(const UE::Net::Private::FNetWriter& Writer) { QueueFrame(Writer.GetBytes()); }

		// Sends straight from the caller's bytes (none queued); what the kernel took, or -1.
		ssize_t SendSome(const uint8* Data, size_t Num) { return Fd >= 0 ? ::send(Fd, Data, Num, MSG_NOSIGNAL) : -1; }

		// Writes what the kernel takes and reads what has arrived. False once the other side closed.
		bool Pump()
		{
			while (Fd >= 0 && Sent < Out.size())
			{
				const ssize_t N = ::send(Fd, Out.data() + Sent, Out.size() - Sent, MSG_NOSIGNAL);
				if (N <= 0)
				{
					break;
				}
				Sent += size_t(N);
			}
			if (Sent == Out.size())
			{
				std::vector<uint8>().swap(Out);
				Sent = 0;
			}
			uint8 Chunk[65536];
			while (Fd >= 0 && !bClosed && bReading)
			{
				const ssize_t N = ::recv(Fd, Chunk, sizeof(Chunk), 0);
				if (N > 0)
				{
					In.insert(In.end(), Chunk, Chunk + N);
					ReceivedBytes += size_t(N);
					continue;
				}
				if (N == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != ENOTCONN))
				{
					bClosed = true;
				}
				break;
			}
			TakeFrames();
			return !bClosed;
		}

		// The first frame of a kind received so far (and not taken), or null.
		const TArray<uint8>* FindFrame(EWire Kind) const
		{
			for (const TArray<uint8>& Frame : Frames)
			{
				if (KindOf(Frame) == Kind)
				{
					return &Frame;
				}
			}
			return nullptr;
		}

		// Forgets the frames received so far, and the room they and the bytes read took.
		void ForgetFrames()
		{
			Frames.Empty();
			In.shrink_to_fit();
		}

		size_t Unsent() const { return Out.size() - Sent; }
		bool IsClosed() const { return bClosed; }
		void Close()
		{
			if (Fd >= 0)
			{
				::close(Fd);
				Fd = -1;
			}
		}

		TArray<TArray<uint8>> Frames;
		size_t ReceivedBytes = 0;
		// False: the peer reads nothing (as one that stopped reading).
		bool bReading = true;

	private:
		void SetNonBlocking()
		{
			::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL, 0) | O_NONBLOCK);
			const int One = 1;
			::setsockopt(Fd, IPPROTO_TCP, TCP_NODELAY, &One, sizeof(One));
		}

		void TakeFrames()
		{
			size_t Pos = 0;
			while (In.size() - Pos >= 4)
			{
				const uint32 Len = uint32(In[Pos]) | (uint32(In[Pos + 1]) << 8) | (uint32(In[Pos + 2]) << 16) | (uint32(In[Pos + 3]) << 24);
				if (In.size() - Pos - 4 < Len)
				{
					break;
				}
				TArray<uint8> Frame;
				Frame.Append(In.data() + Pos + 4, int32(Len));
				Frames.Add(MoveTemp(Frame));
				Pos += 4 + Len;
			}
			In.erase(In.begin(), In.begin() + std::ptrdiff_t(Pos));
		}

		int Fd = -1;
		std::vector<uint8> Out;
		size_t Sent = 0;
		std::vector<uint8> In;
		bool bClosed = false;
	};

	// A listening socket on 127.0.0.1 that hands out the peers it accepts.
	class FRawListener
	{
	public:
		FRawListener()
		{
			Fd = ::socket(AF_INET, SOCK_STREAM, 0);
			sockaddr_in Address{};
			Address.sin_family = AF_INET;
			inet_pton(AF_INET, "127.0.0.1", &Address.sin_addr);
			socklen_t Len = sizeof(Address);
			if (Fd < 0 || ::bind(Fd, reinterpret_cast<sockaddr*>(&Address), sizeof(Address)) != 0 || ::listen(Fd, 16) != 0 ||
				::getsockname(Fd, reinterpret_cast<sockaddr*>(&Address), &Len) != 0)
			{
				return;
			}
			::fcntl(Fd, F_SETFL, ::fcntl(Fd, F_GETFL, 0) | O_NONBLOCK);
			Port = ntohs(Address.sin_port);
		}
		~FRawListener()
		{
			if (Fd >= 0)
			{
				::close(Fd);
			}
		}
		FRawListener(const FRawListener&) = delete;
		FRawListener& operator=(const FRawListener&) = delete;

		// A peer that has connected, or null.
		TUniquePtr<FRawPeer> Accept()
		{
			const int Peer = Fd >= 0 ? ::accept(Fd, nullptr, nullptr) : -1;
			return Peer >= 0 ? MakeUnique<FRawPeer>(Peer) : nullptr;
		}

		int Port = 0;

	private:
		int Fd = -1;
	};

	// A Hello of this build's network version with the given options and portal.
	inline UE::Net::Private::FNetWriter HelloMessage(uint32 Version, const TArray<FString>& Options, const FString& Portal = FString())
	{
		UE::Net::Private::FNetWriter Writer;
		Writer.WriteU8(static_cast<uint8>(EWire::Hello));
		Writer.WriteU32(Version);
		Writer.WriteU32(static_cast<uint32>(Options.Num()));
		for (const FString& Option : Options)
		{
			Writer.WriteString(Option);
		}
		Writer.WriteString(Portal);
		return Writer;
	}

	// A Hello that shows, beside its options, the proof of an earlier busy answer and an account.
	inline UE::Net::Private::FNetWriter ShowingHelloMessage(const TArray<FString>& Options, const FString& Proof, const FString& Id = FString(),
		const FString& Token = FString())
	{
		UE::Net::Private::FNetWriter Writer = HelloMessage(FNetworkVersion::GetLocalNetworkVersion(), Options);
		Writer.WriteString(Proof);
		Writer.WriteString(Id);
		Writer.WriteString(Token);
		return Writer;
	}

	// Whether a frame is the server's answer that it is busy ("ServerBusy"), and the proof of the
	// round trip it carries (empty: none).
	inline bool IsBusyAnswer(const TArray<uint8>& Frame, FString& OutProof)
	{
		UE::Net::Private::FNetReader Reader(Frame);
		if (static_cast<EWire>(Reader.ReadU8()) != EWire::Failure)
		{
			return false;
		}
		Reader.ReadU8();
		if (Reader.ReadString() != TEXT("ServerBusy") || Reader.IsError())
		{
			return false;
		}
		OutProof = Reader.AtEnd() ? FString() : Reader.ReadString();
		return !Reader.IsError();
	}

	inline UE::Net::Private::FNetWriter KindMessage(EWire Kind)
	{
		UE::Net::Private::FNetWriter Writer;
		Writer.WriteU8(static_cast<uint8>(Kind));
		return Writer;
	}

	// The Join a client sends once it has loaded the server's map (the one place that spells it).
	// A Join that names no account (an empty id and token), as a client that is not signed in sends.
	inline UE::Net::Private::FNetWriter JoinMessage()
	{
		UE::Net::Private::FNetWriter Join = KindMessage(EWire::Join);
		Join.WriteString(FString());
		Join.WriteString(FString());
		return Join;
	}
}
