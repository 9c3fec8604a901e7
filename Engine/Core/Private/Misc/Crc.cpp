#include "Misc/Crc.h"

#include "Misc/Char.h"

#include <array>

namespace
{
	constexpr std::array<uint32, 256> MakeReflectedTable()
	{
		std::array<uint32, 256> T{};
		for (uint32 I = 0; I < 256; ++I)
		{
			uint32 C = I;
			for (int32 K = 0; K < 8; ++K)
			{
				C = (C & 1u) ? (0xEDB88320u ^ (C >> 1)) : (C >> 1);
			}
			T[I] = C;
		}
		return T;
	}

	constexpr std::array<uint32, 256> MakeForwardTable()
	{
		std::array<uint32, 256> T{};
		for (uint32 I = 0; I < 256; ++I)
		{
			uint32 C = I << 24;
			for (int32 K = 0; K < 8; ++K)
			{
				C = (C & 0x80000000u) ? ((C << 1) ^ 0x04C11DB7u) : (C << 1);
			}
			T[I] = C;
		}
		return T;
	}

	constexpr std::array<uint32, 256> ReflectedTable = MakeReflectedTable();
	constexpr std::array<uint32, 256> ForwardTable = MakeForwardTable();
}

const uint32* const FCrc::Table = ReflectedTable.data();

uint32 FCrc::MemCrc32(const void* Data, uint64 Length, uint32 CRC)
{
	const uint8* Bytes = static_cast<const uint8*>(Data);
	CRC = ~CRC;
	for (uint64 I = 0; I < Length; ++I)
	{
		CRC = (CRC >> 8) ^ ReflectedTable[(CRC ^ Bytes[I]) & 0xFF];
	}
	return ~CRC;
}

uint32 FCrc::MemCrc32(const void* Data, int32 Length, uint32 CRC)
{
	return Length > 0 ? MemCrc32(Data, uint64(Length), CRC) : CRC;
}

uint32 FCrc::MemCrc_DEPRECATED(const void* Data, int32 Length, uint32 CRC)
{
	const uint8* Bytes = static_cast<const uint8*>(Data);
	CRC = ~CRC;
	for (int32 I = 0; I < Length; ++I)
	{
		CRC = (CRC << 8) ^ ForwardTable[(CRC >> 24) ^ Bytes[I]];
	}
	return ~CRC;
}

uint32 FCrc::Strihash_DEPRECATED(const TCHAR* Data)
{
	// FNV-1a over lower-cased units, as GetTypeHash(const FString&).
	uint32 Hash = 2166136261u;
	for (; Data && *Data; ++Data)
	{
		const uint32 C = FChar::ToLower(*Data);
		Hash = (Hash ^ (C & 0xFFu)) * 16777619u;
		Hash = (Hash ^ (C >> 8)) * 16777619u;
	}
	return Hash;
}
