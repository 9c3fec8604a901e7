// AES-256 in ECB mode: every 16-byte block enciphered on its own, in place, without padding.
#pragma once

#include "CoreTypes.h"

struct CORE_API FAES
{
	static constexpr uint32 AESBlockSize = 16;

	struct CORE_API FAESKey
	{
		static constexpr int32 KeySize = 32;
		uint8 Key[KeySize];

		FAESKey() { Reset(); }
		// True when any byte of the key is not zero.
		bool IsValid() const;
		void Reset();
		bool operator==(const FAESKey& Other) const;
		bool operator!=(const FAESKey& Other) const { return !(*this == Other); }
	};

	// Enciphers NumBytes bytes of Contents in place. NumBytes must be a multiple of AESBlockSize;
	// otherwise nothing is changed and false is returned.
	static bool EncryptData(uint8* Contents, uint64 NumBytes, const FAESKey& Key);
	// Key given as 32 ANSI characters (the characters themselves are the key bytes).
	static bool EncryptData(uint8* Contents, uint64 NumBytes, const ANSICHAR* Key);
	// Key given as NumKeyBytes bytes, which must be 32.
	static bool EncryptData(uint8* Contents, uint64 NumBytes, const uint8* KeyBytes, uint32 NumKeyBytes);

	static bool DecryptData(uint8* Contents, uint64 NumBytes, const FAESKey& Key);
	static bool DecryptData(uint8* Contents, uint64 NumBytes, const ANSICHAR* Key);
	static bool DecryptData(uint8* Contents, uint64 NumBytes, const uint8* KeyBytes, uint32 NumKeyBytes);
};
