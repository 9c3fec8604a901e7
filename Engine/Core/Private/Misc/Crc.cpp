/*
 * Computes CRC-32 checksums and keyed hashes of bytes and strings. The checksums use tables built
 * at compile time and depend only on their input. The hashes run SipHash under GHashKeys, which is
 * filled when the library is loaded, so their values differ between processes and must not be
 * saved or sent. Both hash functions feed 8-byte blocks into FSipState and end in FinishSip.
 */
#include "Misc/Crc.h"
#include "Templates/TypeHash.h"

#include "Misc/Char.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <string>

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

namespace
{
	// Each entry is its index taken through eight steps, lowest bit first. Index 128 shifts down
	// to 1 in seven steps, and the eighth makes it 0xEDB88320.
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

	// The same polynomial, taken highest bit first. Index 1 starts at bit 24, reaches the top bit
	// after seven shifts, and the eighth step leaves 0x04C11DB7.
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
	// The value is inverted on entry and again on return, so a result can be passed back in as
	// CRC: the checksum of A, given as the start for B, yields that of A followed by B.
	CRC = ~CRC;
	for (uint64 I = 0; I < Length; ++I)
	{
		CRC = (CRC >> 8) ^ ReflectedTable[(CRC ^ Bytes[I]) & 0xFF];
	}
	return ~CRC;
}

uint32 FCrc::MemCrc32(const void* Data, int32 Length, uint32 CRC)
{
	// Without this test a negative length would turn into a huge unsigned one.
	return Length > 0 ? MemCrc32(Data, uint64(Length), CRC) : CRC;
}

uint32 FCrc::MemCrc_DEPRECATED(const void* Data, int32 Length, uint32 CRC)
{
	const uint8* Bytes = static_cast<const uint8*>(Data);
	CRC = ~CRC;
	for (int32 I = 0; I < Length; ++I)
	{
		// Works from the top byte with the other table, so its results do not match those of
		// MemCrc32.
		CRC = (CRC << 8) ^ ForwardTable[(CRC >> 24) ^ Bytes[I]];
	}
	return ~CRC;
}

// DrawHashKeys fills these. They must not change afterwards, or hashes already stored in a table
// would no longer match new ones.
UE::Core::FHashKeys UE::Core::GHashKeys{};

namespace
{
	// Each step can be undone, so different inputs always give different outputs.
	uint64 MixBits(uint64 X)
	{
		X += 0x9E3779B97F4A7C15ull;
		X = (X ^ (X >> 30)) * 0xBF58476D1CE4E5B9ull;
		X = (X ^ (X >> 27)) * 0x94D049BB133111EBull;
		return X ^ (X >> 31);
	}

	// Count words from the system's random source; false when it gave fewer.
	bool ReadRandomWords(uint64* Words, size_t Count)
	{
		const size_t Wanted = Count * sizeof(uint64);
		size_t Got = 0;
		while (Got < Wanted)
		{
			// The call may return fewer bytes than asked or be interrupted by a signal; the loop
			// then goes on from Got. Other errors lead to the device file below.
			const ssize_t Read = ::getrandom(reinterpret_cast<char*>(Words) + Got, Wanted - Got, 0);
			if (Read > 0)
			{
				Got += size_t(Read);
			}
			else if (Read < 0 && errno != EINTR)
			{
				break;
			}
		}
		if (Got < Wanted)
		{
			if (const int File = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC); File >= 0)
			{
				// Reads the whole request again from the start, and a short read counts as
				// failure.
				Got = ::read(File, Words, Wanted) == ssize_t(Wanted) ? Wanted : 0;
				::close(File);
			}
		}
		return Got == Wanted;
	}

	// Runs when the core library is loaded, before every initialiser of default priority (those of this
	// library's own static tables among them) and before any library or program that uses it.
	__attribute__((constructor(101))) void DrawHashKeys()
	{
		uint64* Words = UE::Core::GHashKeys.Words;
		constexpr size_t Count = sizeof(UE::Core::GHashKeys.Words) / sizeof(uint64);
		if (!ReadRandomWords(Words, Count))
		{
			// No random source at all: the clock, the process and where this process was loaded.
			timespec Now{};
			::clock_gettime(CLOCK_MONOTONIC, &Now);
			uint64 Seed = uint64(Now.tv_nsec) ^ (uint64(Now.tv_sec) << 32) ^ uint64(::getpid()) ^ uint64(reinterpret_cast<UPTRINT>(&Now)) ^ uint64(reinterpret_cast<UPTRINT>(&DrawHashKeys));
			for (size_t Index = 0; Index < Count; ++Index)
			{
				// Each word is mixed from the one before, so a single seed fills them all.
				Seed = MixBits(Seed + Index);
				Words[Index] = Seed;
			}
		}
	}

	// B must lie between 1 and 63, as a shift by 64 is undefined.
	inline uint64 Rotl(uint64 X, int B) { return (X << B) | (X >> (64 - B)); }

	// KeyedSipState fills the four words by position, so their order matters.
	struct FSipState
	{
		uint64 V0, V1, V2, V3;

		void Round()
		{
			V0 += V1; V1 = Rotl(V1, 13); V1 ^= V0; V0 = Rotl(V0, 32);
			V2 += V3; V3 = Rotl(V3, 16); V3 ^= V2;
			V0 += V3; V3 = Rotl(V3, 21); V3 ^= V0;
			V2 += V1; V1 = Rotl(V1, 17); V1 ^= V2; V2 = Rotl(V2, 32);
		}

		// The single round per block is the 1 in SipHash-1-3; the three rounds in FinishSip are
		// the 3.
		void Compress(uint64 Block)
		{
			V3 ^= Block;
			Round();
			V0 ^= Block;
		}
	};

	// The cast to 16 bits keeps a unit from spilling into its neighbours once it is shifted into a
	// block.
	inline uint64 LowerUnit(TCHAR C) { return uint64(uint16(FChar::ToLower(C))); }

	// SipHash-1-3's state under the process's key (words 7 and 8).
	FSipState KeyedSipState()
	{
		const uint64 K0 = UE::Core::GHashKeys.Words[7];
		const uint64 K1 = UE::Core::GHashKeys.Words[8];
		return FSipState{K0 ^ 0x736F6D6570736575ull, K1 ^ 0x646F72616E646F6Dull, K0 ^ 0x6C7967656E657261ull, K1 ^ 0x7465646279746573ull};
	}

	// The last block (Last: its bytes and the length's low byte on top), the finalisation, and the
	// fold to 32 bits.
	uint32 FinishSip(FSipState& State, uint64 Last)
	{
		State.Compress(Last);
		State.V2 ^= 0xFF;
		State.Round();
		State.Round();
		State.Round();
		const uint64 Hash = State.V0 ^ State.V1 ^ State.V2 ^ State.V3;
		return uint32(Hash ^ (Hash >> 32));
	}
}

uint32 UE::Core::KeyedHashOfBytes(const void* Data, int64 Size)
{
	const uint8* Bytes = static_cast<const uint8*>(Data);
	// Null data or a negative size hashes like empty input.
	Size = Bytes && Size > 0 ? Size : 0;
	FSipState State = KeyedSipState();
	int64 Index = 0;
	for (; Index + 8 <= Size; Index += 8)
	{
		uint64 Block;
		// Copied because Bytes + Index need not be aligned for a uint64.
		std::memcpy(&Block, Bytes + Index, sizeof(Block));
		State.Compress(Block);
	}
	// The top byte holds the length and the 0 to 7 leftover bytes go below it. For 11 bytes, one
	// block takes 8, three go to shifts 0, 8 and 16, and the top byte is 11. Inputs that differ
	// only in trailing zero bytes thus get different blocks.
	uint64 Last = uint64(Size & 0xFF) << 56;
	for (int32 Shift = 0; Index < Size; ++Index, Shift += 8)
	{
		Last |= uint64(Bytes[Index]) << Shift;
	}
	return FinishSip(State, Last);
}

uint32 FCrc::Strihash_DEPRECATED(int32 Len, const TCHAR* Data)
{
	// SipHash-1-3 over the lower-cased units as little-endian bytes, folded to 32 bits.
	FSipState State = KeyedSipState();
	Len = Data && Len > 0 ? Len : 0;
	int32 Index = 0;
	for (; Index + 4 <= Len; Index += 4)
	{
		// Four 16-bit units fill one block. Lower-casing here makes "ABCD" and "abcd" hash alike.
		State.Compress(LowerUnit(Data[Index]) | (LowerUnit(Data[Index + 1]) << 16) | (LowerUnit(Data[Index + 2]) << 32) | (LowerUnit(Data[Index + 3]) << 48));
	}
	// The length is counted in bytes: five units give a top byte of 10, with the fifth unit at
	// shift 0.
	uint64 Last = uint64(uint32(Len) * 2u & 0xFFu) << 56;
	for (int32 Shift = 0; Index < Len; ++Index, Shift += 16)
	{
		Last |= LowerUnit(Data[Index]) << Shift;
	}
	return FinishSip(State, Last);
}

uint32 FCrc::Strihash_DEPRECATED(const TCHAR* Data)
{
	return Strihash_DEPRECATED(Data ? int32(std::char_traits<TCHAR>::length(Data)) : 0, Data);
}
