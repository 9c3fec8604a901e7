/*
 * Computes MD5, SHA-1 and HMAC-SHA-1 through OpenSSL and converts digests to and from hex. FMD5
 * and FSHA1 each own an OpenSSL context that Update feeds and Final reads out; the one-call
 * functions wrap that sequence. Failures do not throw: the raw digest functions produce zero
 * bytes, while FMD5Hash also has a flag that says whether it holds a hash.
 */
#include "Misc/SecureHash.h"

#include "HAL/PlatformStringUtil.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace
{
	FString ToHex(const uint8* Bytes, size_t Count, bool bUpper)
	{
		const char* Digits = bUpper ? "0123456789ABCDEF" : "0123456789abcdef";
		std::u16string Out;
		Out.reserve(Count * 2);
		for (size_t I = 0; I < Count; ++I)
		{
			// High half first: the byte 0x3F becomes "3f", or "3F" in upper case.
			Out.push_back(char16_t(Digits[Bytes[I] >> 4]));
			Out.push_back(char16_t(Digits[Bytes[I] & 0xF]));
		}
		return FString(Out.c_str());
	}

	// Accepts either letter case but exactly two digits per byte. A bad digit is found midway,
	// when earlier bytes are already in Out, so callers clear the result after a false return.
	bool FromHex(const TCHAR* Text, size_t TextLen, uint8* Out, size_t Count)
	{
		if (Text == nullptr || TextLen != Count * 2)
		{
			return false;
		}
		auto Value = [](TCHAR C) -> int32
		{
			if (C >= u'0' && C <= u'9') return int32(C - u'0');
			if (C >= u'a' && C <= u'f') return int32(C - u'a' + 10);
			if (C >= u'A' && C <= u'F') return int32(C - u'A' + 10);
			return -1;
		};
		for (size_t I = 0; I < Count; ++I)
		{
			const int32 Hi = Value(Text[2 * I]);
			const int32 Lo = Value(Text[2 * I + 1]);
			if (Hi < 0 || Lo < 0)
			{
				return false;
			}
			// For "a7" Hi is 10 and Lo is 7, giving 0xA7.
			Out[I] = uint8((Hi << 4) | Lo);
		}
		return true;
	}

	// Returns null if OpenSSL cannot provide the digest. UpdateContext and FinalContext accept
	// that null, so the failure surfaces as a zero digest.
	EVP_MD_CTX* NewContext(const EVP_MD* Md)
	{
		EVP_MD_CTX* Ctx = EVP_MD_CTX_new();
		if (Ctx != nullptr && EVP_DigestInit_ex(Ctx, Md, nullptr) != 1)
		{
			EVP_MD_CTX_free(Ctx);
			Ctx = nullptr;
		}
		return Ctx;
	}

	void UpdateContext(EVP_MD_CTX* Ctx, const uint8* Data, uint64 Len)
	{
		if (Ctx != nullptr && Data != nullptr && Len > 0)
		{
			EVP_DigestUpdate(Ctx, Data, size_t(Len));
		}
	}

	void FinalContext(EVP_MD_CTX* Ctx, const EVP_MD* Md, uint8* Out, size_t OutSize)
	{
		unsigned char Buffer[EVP_MAX_MD_SIZE];
		unsigned int Len = 0;
		// The length check also keeps the memcpy below from copying bytes OpenSSL did not write.
		if (Ctx == nullptr || EVP_DigestFinal_ex(Ctx, Buffer, &Len) != 1 || Len != OutSize)
		{
			std::memset(Out, 0, OutSize);
		}
		else
		{
			std::memcpy(Out, Buffer, OutSize);
		}
		if (Ctx != nullptr)
		{
			// A finished context takes no more data until it is initialised again; doing so here
			// lets the object hash another message.
			EVP_DigestInit_ex(Ctx, Md, nullptr);
		}
	}
}

struct FMD5::FImpl
{
	EVP_MD_CTX* Ctx = nullptr;
};

FMD5::FMD5() : Impl(new FImpl)
{
	Impl->Ctx = NewContext(EVP_md5());
}

FMD5::~FMD5()
{
	EVP_MD_CTX_free(Impl->Ctx);
	delete Impl;
}

void FMD5::Update(const uint8* Input, uint64 InputLen)
{
	UpdateContext(Impl->Ctx, Input, InputLen);
}

void FMD5::Final(uint8* Digest)
{
	// Digest must have room for 16 bytes.
	FinalContext(Impl->Ctx, EVP_md5(), Digest, 16);
}

FString FMD5::HashAnsiString(const TCHAR* String)
{
	// The characters are narrowed before hashing, so the result is that of the narrow bytes, not
	// of the UTF-16 text. Null hashes like an empty string.
	const std::string Narrow = UE::Core::PlatformUtil::NarrowToAnsi(String ? std::u16string_view(String) : std::u16string_view());
	return HashBytes(reinterpret_cast<const uint8*>(Narrow.data()), Narrow.size());
}

FString FMD5::HashBytes(const uint8* Input, uint64 InputLen)
{
	FMD5 Md5;
	Md5.Update(Input, InputLen);
	uint8 Digest[16];
	Md5.Final(Digest);
	return ToHex(Digest, 16, false);
}

FMD5Hash FMD5Hash::HashFile(const TCHAR* Filename, TArray<uint8>* Buffer)
{
	FMD5Hash Result;
	if (Filename == nullptr)
	{
		return Result;
	}
	std::ifstream File(UE::Core::PlatformUtil::Utf16ToUtf8(Filename), std::ios::binary);
	if (!File)
	{
		return Result;
	}
	std::vector<uint8> Local;
	uint8* Chunk = nullptr;
	int32 ChunkSize = 0;
	// A non-empty caller's buffer serves as the read block at its present size, and its contents
	// are overwritten. Otherwise a 64 KiB block is used.
	if (Buffer != nullptr && Buffer->Num() > 0)
	{
		Chunk = Buffer->GetData();
		ChunkSize = Buffer->Num();
	}
	else
	{
		Local.resize(64 * 1024);
		Chunk = Local.data();
		ChunkSize = int32(Local.size());
	}
	FMD5 Md5;
	while (File)
	{
		File.read(reinterpret_cast<char*>(Chunk), ChunkSize);
		// The last read usually comes up short and sets the fail bit, yet its bytes count. A file
		// of 150000 bytes read in 65536-byte blocks yields 65536, 65536 and 18928.
		const std::streamsize Got = File.gcount();
		if (Got > 0)
		{
			Md5.Update(Chunk, uint64(Got));
		}
	}
	// End of file does not set the bad bit, so this singles out real read errors; a hash of part
	// of the file is not returned.
	if (File.bad())
	{
		return Result;
	}
	Result.Set(Md5);
	return Result;
}

bool operator==(const FMD5Hash& X, const FMD5Hash& Y)
{
	// Two invalid hashes are equal whatever their bytes hold.
	return X.bIsValid == Y.bIsValid && (!X.bIsValid || std::memcmp(X.Bytes, Y.Bytes, 16) == 0);
}

FString LexToString(const FMD5Hash& Hash)
{
	return Hash.bIsValid ? ToHex(Hash.Bytes, 16, false) : FString();
}

void LexFromString(FMD5Hash& Hash, const TCHAR* Buffer)
{
	Hash = FMD5Hash();
	const size_t Len = Buffer ? std::u16string_view(Buffer).size() : 0;
	if (FromHex(Buffer, Len, Hash.Bytes, 16))
	{
		Hash.bIsValid = true;
	}
	else
	{
		std::memset(Hash.Bytes, 0, sizeof(Hash.Bytes));
	}
}

FString FSHAHash::ToString() const
{
	// SHA hashes print in upper case, MD5 hashes in lower case; FromString reads both.
	return ToHex(Hash, sizeof(Hash), true);
}

bool FSHAHash::FromString(const FString& Src)
{
	if (!FromHex(*Src, size_t(Src.Len()), Hash, sizeof(Hash)))
	{
		std::memset(Hash, 0, sizeof(Hash));
		return false;
	}
	return true;
}

bool operator==(const FSHAHash& X, const FSHAHash& Y)
{
	return std::memcmp(X.Hash, Y.Hash, sizeof(X.Hash)) == 0;
}

struct FSHA1::FImpl
{
	EVP_MD_CTX* Ctx = nullptr;
};

FSHA1::FSHA1() : Impl(new FImpl), Digest{}
{
	Impl->Ctx = NewContext(EVP_sha1());
}

FSHA1::~FSHA1()
{
	EVP_MD_CTX_free(Impl->Ctx);
	delete Impl;
}

void FSHA1::Reset()
{
	if (Impl->Ctx != nullptr)
	{
		// Starting the digest over discards data fed since the last Final.
		EVP_DigestInit_ex(Impl->Ctx, EVP_sha1(), nullptr);
	}
	std::memset(Digest, 0, sizeof(Digest));
}

void FSHA1::Update(const uint8* Data, uint64 Len)
{
	UpdateContext(Impl->Ctx, Data, Len);
}

void FSHA1::UpdateWithString(const TCHAR* Data, uint32 Count)
{
	if (Data == nullptr)
	{
		return;
	}
	std::vector<uint8> Bytes;
	Bytes.reserve(size_t(Count) * 2);
	for (uint32 I = 0; I < Count; ++I)
	{
		// Low byte first, whatever the byte order of the machine: 'A' (0x0041) is hashed as 41 00.
		// Count is in UTF-16 units, and Data must hold that many.
		Bytes.push_back(uint8(uint16(Data[I]) & 0xFF));
		Bytes.push_back(uint8(uint16(Data[I]) >> 8));
	}
	Update(Bytes.data(), Bytes.size());
}

void FSHA1::Final()
{
	// Keeps the result in Digest for GetHash and readies the context for a new message. Digest
	// then stays until the next Final or Reset.
	FinalContext(Impl->Ctx, EVP_sha1(), Digest, DigestSize);
}

void FSHA1::GetHash(uint8* OutHash) const
{
	// Before the first Final this copies zeros, the value the constructor set.
	std::memcpy(OutHash, Digest, DigestSize);
}

FSHAHash FSHA1::Finalize()
{
	Final();
	FSHAHash Result;
	GetHash(Result.Hash);
	return Result;
}

void FSHA1::HashBuffer(const void* Data, uint64 DataSize, uint8* OutHash)
{
	FSHA1 Sha;
	Sha.Update(static_cast<const uint8*>(Data), DataSize);
	Sha.Final();
	Sha.GetHash(OutHash);
}

FSHAHash FSHA1::HashBuffer(const void* Data, uint64 DataSize)
{
	FSHAHash Result;
	HashBuffer(Data, DataSize, Result.Hash);
	return Result;
}

void FSHA1::HMACBuffer(const void* Key, uint32 KeySize, const void* Data, uint64 DataSize, uint8* OutHash)
{
	unsigned int Len = 0;
	static const uint8 Empty = 0;
	// Null pointers are replaced by the address of a real byte, so a null Key or Data must come
	// with size zero. OutHash needs room for DigestSize bytes.
	if (HMAC(EVP_sha1(), Key ? Key : &Empty, int(KeySize), Data ? static_cast<const uint8*>(Data) : &Empty, size_t(DataSize),
			OutHash, &Len) == nullptr)
	{
		std::memset(OutHash, 0, DigestSize);
	}
}
