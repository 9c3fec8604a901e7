// Hash values for the built-in types, and hash combination.
#pragma once

#include "CoreTypes.h"

#include <cstring>
#include <type_traits>

namespace UE::Core
{
	// Random words drawn once a process from the system's random source, before any other initialiser
	// of the program runs (so before any table is filled): the keys of every hash of values that may
	// come from outside. Their values differ from process to process: never store or send a hash made
	// with them.
	struct FHashKeys
	{
		// 0-4: words' hashes, 5-6: buckets, 7-8: the string hash (SipHash-1-3).
		uint64 Words[9];
	};
	extern CORE_API FHashKeys GHashKeys;

	// The 64-bit finaliser of MurmurHash3: a bijection whose every output bit depends on every input bit.
	FORCEINLINE uint64 MixBits64(uint64 X)
	{
		X ^= X >> 33;
		X *= 0xff51afd7ed558ccdull;
		X ^= X >> 33;
		X *= 0xc4ceb9fe1a85ec53ull;
		X ^= X >> 33;
		return X;
	}

	// A keyed hash of 32-bit words: the sum of each word times a random 64-bit key, plus one more, which
	// two different inputs make equal only by chance (nobody without the keys can aim at it), then mixed
	// whole, so that any bits of the result (a bucket's low bits) spread even for inputs of a pattern.
	FORCEINLINE uint32 KeyedHashOfWords(uint32 W0, uint32 W1)
	{
		const uint64* K = GHashKeys.Words;
		return uint32(MixBits64(K[0] * W0 + K[1] * W1 + K[2]));
	}
	FORCEINLINE uint32 KeyedHashOfWords(uint32 W0, uint32 W1, uint32 W2, uint32 W3)
	{
		const uint64* K = GHashKeys.Words;
		return uint32(MixBits64(K[0] * W0 + K[1] * W1 + K[3] * W2 + K[4] * W3 + K[2]));
	}
	// The keyed hash of Size bytes (SipHash-1-3 under the process's key, folded to 32 bits): for values
	// compared by their bytes (ids, digests, texts compared exactly), which nobody can choose to share it.
	CORE_API uint32 KeyedHashOfBytes(const void* Data, int64 Size);

	// A hash table's bucket of a hash (its low bits): keyed too, so that hashes that differ only in their
	// high bits (whole numbers that are multiples of a power of two, names numbered so) still spread.
	FORCEINLINE uint32 KeyedBucketHash(uint32 Hash)
	{
		const uint64* K = GHashKeys.Words;
		return uint32(MixBits64((K[5] | 1) * Hash + K[6]));
	}
}

// Mixes two hashes (order-dependent); good avalanche.
FORCEINLINE constexpr uint32 HashCombine(uint32 A, uint32 C)
{
	uint32 B = 0x9e3779b9u;
	A += B;
	A -= B; A -= C; A ^= (C >> 13);
	B -= C; B -= A; B ^= (A << 8);
	C -= A; C -= B; C ^= (B >> 13);
	A -= B; A -= C; A ^= (C >> 12);
	B -= C; B -= A; B ^= (A << 16);
	C -= A; C -= B; C ^= (B >> 5);
	A -= B; A -= C; A ^= (C >> 3);
	B -= C; B -= A; B ^= (A << 10);
	C -= A; C -= B; C ^= (B >> 15);
	return C;
}

// Cheap combination; fine for in-memory tables, not for persisted values.
FORCEINLINE constexpr uint32 HashCombineFast(uint32 A, uint32 B)
{
	return A ^ (B + 0x9e3779b9u + (A << 6) + (A >> 2));
}

FORCEINLINE uint32 PointerHash(const void* Key)
{
	const uint64 V = (uint64)(UPTRINT)Key;
	// Low bits of pointers are mostly alignment; fold the high half in and mix.
	uint64 X = V ^ (V >> 33);
	X *= 0xff51afd7ed558ccdull;
	X ^= X >> 33;
	return (uint32)X;
}

FORCEINLINE uint32 PointerHash(const void* Key, uint32 C)
{
	return HashCombineFast(PointerHash(Key), C);
}

FORCEINLINE constexpr uint32 GetTypeHash(const uint8 A) { return A; }
FORCEINLINE constexpr uint32 GetTypeHash(const int8 A) { return (uint32)(uint8)A; }
FORCEINLINE constexpr uint32 GetTypeHash(const uint16 A) { return A; }
FORCEINLINE constexpr uint32 GetTypeHash(const int16 A) { return (uint32)(uint16)A; }
FORCEINLINE constexpr uint32 GetTypeHash(const uint32 A) { return A; }
FORCEINLINE constexpr uint32 GetTypeHash(const int32 A) { return (uint32)A; }
// Two distinct 64-bit values may share a 32-bit hash: keyed, so that nobody can choose such values.
FORCEINLINE uint32 GetTypeHash(const uint64 A) { return UE::Core::KeyedHashOfWords(uint32(A), uint32(A >> 32)); }
FORCEINLINE uint32 GetTypeHash(const int64 A) { return GetTypeHash((uint64)A); }
FORCEINLINE uint32 GetTypeHash(const long long A) { return GetTypeHash((uint64)A); }
FORCEINLINE uint32 GetTypeHash(const unsigned long long A) { return GetTypeHash((uint64)A); }
FORCEINLINE constexpr uint32 GetTypeHash(const bool A) { return A ? 1u : 0u; }
FORCEINLINE constexpr uint32 GetTypeHash(const char A) { return (uint32)(unsigned char)A; }
FORCEINLINE constexpr uint32 GetTypeHash(const char8_t A) { return (uint32)A; }
FORCEINLINE constexpr uint32 GetTypeHash(const char16_t A) { return (uint32)A; }
FORCEINLINE constexpr uint32 GetTypeHash(const char32_t A) { return (uint32)A; }
FORCEINLINE constexpr uint32 GetTypeHash(const wchar_t A) { return (uint32)A; }

// Floating-point keys follow KeysEqual (below): +0 and -0 are one key and hash alike, and so is every
// NaN, whatever its bits.
FORCEINLINE uint32 GetTypeHash(const float Value)
{
	if (Value == 0.0f)
	{
		return 0;
	}
	uint32 Bits = 0x7FC00000u;
	if (Value == Value)
	{
		std::memcpy(&Bits, &Value, sizeof(Bits));
	}
	return Bits;
}

FORCEINLINE uint32 GetTypeHash(const double Value)
{
	if (Value == 0.0)
	{
		return 0;
	}
	uint64 Bits = 0x7FF8000000000000ull;
	if (Value == Value)
	{
		std::memcpy(&Bits, &Value, sizeof(Bits));
	}
	return GetTypeHash(Bits);
}

// Whether two keys of a hashed container (a set, a map) are one key: operator==, except that every NaN
// is one key. A NaN equals no value, itself included, so under operator== a NaN key could never be
// found again and each one given would be a new key, all of one hash, which no bucket rule spreads.
// Types made of floating-point parts (vectors, tuples) give their own KeysEqual, part by part, found
// by argument-dependent lookup as GetTypeHash is.
template <typename A, typename B>
FORCEINLINE constexpr bool KeysEqual(const A& L, const B& R)
{
	return L == R;
}
FORCEINLINE constexpr bool KeysEqual(const float L, const float R)
{
	return L == R || (L != L && R != R);
}
FORCEINLINE constexpr bool KeysEqual(const double L, const double R)
{
	return L == R || (L != L && R != R);
}

FORCEINLINE uint32 GetTypeHash(const void* A) { return PointerHash(A); }
FORCEINLINE uint32 GetTypeHash(void* A) { return PointerHash(A); }
FORCEINLINE uint32 GetTypeHash(std::nullptr_t) { return 0; }

template <typename T>
FORCEINLINE uint32 GetTypeHash(T* A)
{
	return PointerHash(static_cast<const void*>(A));
}

template <typename EnumType, std::enable_if_t<std::is_enum_v<EnumType>, int> = 0>
FORCEINLINE constexpr uint32 GetTypeHash(EnumType E)
{
	return GetTypeHash(static_cast<std::underlying_type_t<EnumType>>(E));
}

// Calls GetTypeHash with argument-dependent lookup from anywhere.
namespace UE::Core::Private
{
	template <typename T>
	FORCEINLINE uint32 HashOf(const T& Value)
	{
		return GetTypeHash(Value);
	}
}

namespace UE::Core
{
	// The hash of a value made of parts (a tuple's elements, a vector's components), in order: the
	// parts' own hashes combined under the process's keys, so that nobody can choose values whose
	// parts combine to one hash.
	template <typename... PartTypes>
	FORCEINLINE uint32 KeyedHashOfParts(const PartTypes&... Parts)
	{
		constexpr size_t Count = sizeof...(Parts);
		if constexpr (Count == 0)
		{
			return 0;
		}
		else if constexpr (Count == 1)
		{
			return Private::HashOf(Parts...);
		}
		else if constexpr (Count == 2 || Count == 4)
		{
			return KeyedHashOfWords(Private::HashOf(Parts)...);
		}
		else if constexpr (Count == 3)
		{
			return KeyedHashOfWords(Private::HashOf(Parts)..., 0u);
		}
		else
		{
			uint32 Hash = 0;
			((Hash = KeyedHashOfWords(Hash, Private::HashOf(Parts))), ...);
			return Hash;
		}
	}
}
