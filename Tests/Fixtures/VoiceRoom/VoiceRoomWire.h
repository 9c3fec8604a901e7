// The wire of the local voice room server: length-prefixed messages over TCP on 127.0.0.1. Each
// message is a 32-bit little-endian length (type byte plus payload), the type byte, then the payload;
// texts are a 16-bit little-endian length and UTF-8 bytes. Voice travels as Opus packets of 10 ms of
// 48 kHz mono audio. Shared by the server, its test peer and the voice library's stand-in.
#pragma once

#include <arpa/inet.h>
#include <cstdint>
#include <cstring>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace VoiceRoomWire
{
	enum EType : uint8_t
	{
		// Client to server.
		Join = 1,       // token
		Publish = 2,    // (nothing): the client's microphone track
		Mute = 3,       // u8 muted
		Audio = 4,      // Opus packet
		Leave = 5,      // (nothing)
		// Server to client.
		Welcome = 10,   // identity, name, u16 count, then per participant: identity, name, u8 published, u8 muted
		Reject = 11,    // reason
		Joined = 12,    // identity, name
		Left = 13,      // identity
		Published = 14, // identity
		Muted = 15,     // identity, u8 muted
		Voice = 16,     // identity, Opus packet
		Speakers = 17,  // u16 count, identities
	};

	constexpr int SampleRate = 48000;
	constexpr int FrameSamples = 480;
	constexpr uint32_t MaxMessageBytes = 64 * 1024;

	struct FWriter
	{
		std::string Bytes;
		FWriter& U8(uint8_t Value)
		{
			Bytes.push_back(static_cast<char>(Value));
			return *this;
		}
		FWriter& U16(uint16_t Value)
		{
			Bytes.push_back(static_cast<char>(Value & 0xff));
			Bytes.push_back(static_cast<char>(Value >> 8));
			return *this;
		}
		FWriter& Text(const std::string& Value)
		{
			const size_t Size = Value.size() > 0xffff ? 0xffff : Value.size();
			U16(static_cast<uint16_t>(Size));
			Bytes.append(Value, 0, Size);
			return *this;
		}
		FWriter& Raw(const void* Data, size_t Size)
		{
			Bytes.append(static_cast<const char*>(Data), Size);
			return *this;
		}
	};

	// Reads a payload; every read past its end fails and leaves the reader failed.
	struct FReader
	{
		const std::string& Bytes;
		size_t At = 0;
		bool bOk = true;
		explicit FReader(const std::string& InBytes) : Bytes(InBytes) {}
		uint8_t U8()
		{
			if (At + 1 > Bytes.size())
			{
				bOk = false;
				return 0;
			}
			return static_cast<uint8_t>(Bytes[At++]);
		}
		uint16_t U16()
		{
			const uint16_t Low = U8();
			const uint16_t High = U8();
			return static_cast<uint16_t>(Low | (High << 8));
		}
		std::string Text()
		{
			const size_t Size = U16();
			if (!bOk || At + Size > Bytes.size())
			{
				bOk = false;
				return std::string();
			}
			std::string Out = Bytes.substr(At, Size);
			At += Size;
			return Out;
		}
		std::string Rest()
		{
			std::string Out = At < Bytes.size() ? Bytes.substr(At) : std::string();
			At = Bytes.size();
			return Out;
		}
	};

	inline bool SendAll(int Socket, const std::string& Data)
	{
		size_t Sent = 0;
		while (Sent < Data.size())
		{
			const ssize_t Count = ::send(Socket, Data.data() + Sent, Data.size() - Sent, MSG_NOSIGNAL);
			if (Count <= 0)
			{
				return false;
			}
			Sent += static_cast<size_t>(Count);
		}
		return true;
	}

	inline bool RecvAll(int Socket, void* Out, size_t Size)
	{
		size_t Got = 0;
		while (Got < Size)
		{
			const ssize_t Count = ::recv(Socket, static_cast<char*>(Out) + Got, Size - Got, 0);
			if (Count <= 0)
			{
				return false;
			}
			Got += static_cast<size_t>(Count);
		}
		return true;
	}

	inline bool SendMessage(int Socket, EType Type, const std::string& Payload)
	{
		const uint32_t Size = static_cast<uint32_t>(Payload.size() + 1);
		std::string Frame;
		Frame.reserve(Size + 4);
		for (int Shift = 0; Shift < 32; Shift += 8)
		{
			Frame.push_back(static_cast<char>((Size >> Shift) & 0xff));
		}
		Frame.push_back(static_cast<char>(Type));
		Frame += Payload;
		return SendAll(Socket, Frame);
	}

	// False when the connection ended or the message is empty or too long.
	inline bool ReceiveMessage(int Socket, uint8_t& OutType, std::string& OutPayload)
	{
		uint8_t Header[4];
		if (!RecvAll(Socket, Header, 4))
		{
			return false;
		}
		const uint32_t Size = Header[0] | (Header[1] << 8) | (Header[2] << 16) | (static_cast<uint32_t>(Header[3]) << 24);
		if (Size == 0 || Size > MaxMessageBytes)
		{
			return false;
		}
		std::string Body(Size, '\0');
		if (!RecvAll(Socket, Body.data(), Size))
		{
			return false;
		}
		OutType = static_cast<uint8_t>(Body[0]);
		OutPayload = Body.substr(1);
		return true;
	}

	// A connected socket to 127.0.0.1-style "host:port" (after any "ws://" or "wss://" and before any
	// path); -1 on failure. Only IPv4 literals are taken: the server is always local.
	inline int ConnectTo(const std::string& Url)
	{
		std::string Rest = Url;
		for (const char* Scheme : {"ws://", "wss://", "http://", "https://"})
		{
			if (Rest.rfind(Scheme, 0) == 0)
			{
				Rest = Rest.substr(std::strlen(Scheme));
				break;
			}
		}
		Rest = Rest.substr(0, Rest.find('/'));
		const size_t Colon = Rest.rfind(':');
		if (Colon == std::string::npos)
		{
			return -1;
		}
		sockaddr_in Address{};
		Address.sin_family = AF_INET;
		const int Port = std::atoi(Rest.c_str() + Colon + 1);
		if (Port <= 0 || Port > 65535 || ::inet_pton(AF_INET, Rest.substr(0, Colon).c_str(), &Address.sin_addr) != 1)
		{
			return -1;
		}
		Address.sin_port = htons(static_cast<uint16_t>(Port));
		const int Socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
		if (Socket < 0)
		{
			return -1;
		}
		if (::connect(Socket, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address)) != 0)
		{
			::close(Socket);
			return -1;
		}
		const int One = 1;
		::setsockopt(Socket, IPPROTO_TCP, TCP_NODELAY, &One, sizeof(One));
		return Socket;
	}
}
