// CRC-32 checksums.
#pragma once

#include "CoreTypes.h"

struct CORE_API FCrc
{
	// Standard (zlib-compatible, reflected 0xEDB88320) CRC-32 of Length bytes. A CRC of 0 starts a new
	// checksum; passing a previous result continues it over more data.
	static uint32 MemCrc32(const void* Data, int32 Length, uint32 CRC = 0);
	static uint32 MemCrc32(const void* Data, uint64 Length, uint32 CRC);

	// CRC-32 of a terminated string, each character taken as four little-endian bytes (so the result
	// does not depend on the character type's width).
	template <typename CharType>
	static uint32 StrCrc32(const CharType* Data, uint32 CRC = 0)
	{
		static_assert(sizeof(CharType) <= 4, "characters wider than 32 bits are not supported");
		CRC = ~CRC;
		while (CharType Ch = *Data++)
		{
			uint32 Value = uint32(Ch);
			for (int32 Byte = 0; Byte < 4; ++Byte)
			{
				CRC = (CRC >> 8) ^ Table[(CRC ^ Value) & 0xFF];
				Value >>= 8;
			}
		}
		return ~CRC;
	}

	// The older non-reflected CRC-32 (polynomial 0x04C11DB7, most significant bit first), kept for
	// data that was hashed with it.
	static uint32 MemCrc_DEPRECATED(const void* Data, int32 Length, uint32 CRC = 0);

	// The case-insensitive hash that GetTypeHash gives the same text as an FString (Len units, or a
	// terminated string), so that maps keyed by FString can be searched with a plain string
	// (FindByHash) without making an FString first. Tables keyed by text from outside use it: it is
	// SipHash-1-3 of the lower-cased units under a key drawn from the system once per process, so
	// nobody outside can choose texts that share one hash. Its values differ from process to process:
	// never store or send one.
	static uint32 Strihash_DEPRECATED(const TCHAR* Data);
	static uint32 Strihash_DEPRECATED(int32 Len, const TCHAR* Data);

	// Reflected CRC-32 table (exposed for the inline string hash).
	static const uint32* const Table;
};
