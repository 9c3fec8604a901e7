/*
 * Encrypts and decrypts buffers in place with AES-256 in ECB mode, through OpenSSL's EVP
 * interface. The overloads that take text or raw bytes first check the key's length against
 * FAESKey::KeySize; then all overloads meet in RunEcb, which checks the buffer and does the work.
 * No padding is added, so the caller brings a whole number of blocks. Nothing is kept between
 * calls.
 */
#include "Misc/AES.h"

#include <openssl/evp.h>

#include <cstring>

namespace
{
	bool RunEcb(uint8* Contents, uint64 NumBytes, const uint8* Key, bool bEncrypt)
	{
		if (NumBytes % FAES::AESBlockSize != 0 || (NumBytes > 0 && Contents == nullptr) || Key == nullptr)
		{
			return false;
		}
		if (NumBytes == 0)
		{
			return true;
		}
		EVP_CIPHER_CTX* Ctx = EVP_CIPHER_CTX_new();
		if (Ctx == nullptr)
		{
			return false;
		}
		// Padding must be off: with it on, decryption would hold back the last block and the
		// OutLen test below would fail.
		bool bOk = EVP_CipherInit_ex(Ctx, EVP_aes_256_ecb(), nullptr, Key, nullptr, bEncrypt ? 1 : 0) == 1 &&
			EVP_CIPHER_CTX_set_padding(Ctx, 0) == 1;
		// ECB works block by block, so enciphering in place is safe; feed large buffers in chunks that
		// fit the int length of the interface.
		uint64 Offset = 0;
		while (bOk && Offset < NumBytes)
		{
			const uint64 Remaining = NumBytes - Offset;
			// 2^30 is a multiple of the block size, so each update ends on a block boundary and
			// gives out as much as it took in.
			const int Chunk = int(Remaining > (1u << 30) ? (1u << 30) : Remaining);
			int OutLen = 0;
			bOk = EVP_CipherUpdate(Ctx, Contents + Offset, &OutLen, Contents + Offset, Chunk) == 1 && OutLen == Chunk;
			Offset += uint64(Chunk);
		}
		EVP_CIPHER_CTX_free(Ctx);
		return bOk;
	}
}

bool FAES::FAESKey::IsValid() const
{
	for (uint8 Byte : Key)
	{
		if (Byte != 0)
		{
			return true;
		}
	}
	return false;
}

void FAES::FAESKey::Reset()
{
	std::memset(Key, 0, sizeof(Key));
}

bool FAES::FAESKey::operator==(const FAESKey& Other) const
{
	return std::memcmp(Key, Other.Key, sizeof(Key)) == 0;
}

bool FAES::EncryptData(uint8* Contents, uint64 NumBytes, const FAESKey& Key)
{
	return RunEcb(Contents, NumBytes, Key.Key, true);
}

bool FAES::EncryptData(uint8* Contents, uint64 NumBytes, const ANSICHAR* Key)
{
	// The characters themselves are the key bytes, with no hex decoding or hashing, so the text
	// must be exactly KeySize long.
	if (Key == nullptr || std::strlen(Key) != size_t(FAESKey::KeySize))
	{
		return false;
	}
	return RunEcb(Contents, NumBytes, reinterpret_cast<const uint8*>(Key), true);
}

bool FAES::EncryptData(uint8* Contents, uint64 NumBytes, const uint8* KeyBytes, uint32 NumKeyBytes)
{
	return NumKeyBytes == uint32(FAESKey::KeySize) && RunEcb(Contents, NumBytes, KeyBytes, true);
}

bool FAES::DecryptData(uint8* Contents, uint64 NumBytes, const FAESKey& Key)
{
	return RunEcb(Contents, NumBytes, Key.Key, false);
}

bool FAES::DecryptData(uint8* Contents, uint64 NumBytes, const ANSICHAR* Key)
{
	if (Key == nullptr || std::strlen(Key) != size_t(FAESKey::KeySize))
	{
		return false;
	}
	return RunEcb(Contents, NumBytes, reinterpret_cast<const uint8*>(Key), false);
}

bool FAES::DecryptData(uint8* Contents, uint64 NumBytes, const uint8* KeyBytes, uint32 NumKeyBytes)
{
	return NumKeyBytes == uint32(FAESKey::KeySize) && RunEcb(Contents, NumBytes, KeyBytes, false);
}
