// MD5 and SHA-1 message digests.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Templates/TypeHash.h"

// Incremental MD5: Update with the data, then Final for the 16-byte digest.
class CORE_API FMD5
{
public:
	FMD5();
	~FMD5();
	FMD5(const FMD5&) = delete;
	FMD5& operator=(const FMD5&) = delete;

	void Update(const uint8* Input, uint64 InputLen);
	// Writes the digest and resets the hash for new data.
	void Final(uint8* Digest);

	// Lower-case hexadecimal MD5 of the string narrowed to 8 bits per unit (units above 127 become '?').
	static FString HashAnsiString(const TCHAR* String);
	// Lower-case hexadecimal MD5 of the bytes.
	static FString HashBytes(const uint8* Input, uint64 InputLen);

private:
	struct FImpl;
	FImpl* Impl;
};

// An MD5 digest that knows whether it was set.
struct CORE_API FMD5Hash
{
	FMD5Hash() : bIsValid(false), Bytes{} {}

	bool IsValid() const { return bIsValid; }
	void Set(FMD5& MD5)
	{
		MD5.Final(Bytes);
		bIsValid = true;
	}
	const uint8* GetBytes() const { return Bytes; }
	static constexpr int32 GetSize() { return 16; }

	// MD5 of a file's contents; an invalid hash when the file cannot be read. Buffer, when given, is
	// used as the read buffer.
	static FMD5Hash HashFile(const TCHAR* Filename, TArray<uint8>* Buffer = nullptr);

	friend bool operator==(const FMD5Hash& X, const FMD5Hash& Y);
	friend bool operator!=(const FMD5Hash& X, const FMD5Hash& Y) { return !(X == Y); }
	// Lower-case hexadecimal digest, or the empty text for an invalid hash.
	friend CORE_API FString LexToString(const FMD5Hash& Hash);
	// Reads 32 hexadecimal digits; anything else leaves an invalid hash.
	friend CORE_API void LexFromString(FMD5Hash& Hash, const TCHAR* Buffer);

private:
	bool bIsValid;
	uint8 Bytes[16];
};

// A 20-byte SHA-1 digest.
struct CORE_API FSHAHash
{
	uint8 Hash[20];

	FSHAHash() : Hash{} {}

	// Upper-case hexadecimal, 40 digits.
	FString ToString() const;
	// Reads 40 hexadecimal digits (either case); false and a zero hash otherwise.
	bool FromString(const FString& Src);

	friend bool operator==(const FSHAHash& X, const FSHAHash& Y);
	friend bool operator!=(const FSHAHash& X, const FSHAHash& Y) { return !(X == Y); }
	// Keyed over all 20 bytes: a digest may be given from outside as it stands.
	friend uint32 GetTypeHash(const FSHAHash& H) { return UE::Core::KeyedHashOfBytes(H.Hash, sizeof(H.Hash)); }
	friend FString LexToString(const FSHAHash& H) { return H.ToString(); }
};

// Incremental SHA-1: Update, then Final, then GetHash.
class CORE_API FSHA1
{
public:
	static constexpr int32 DigestSize = 20;

	FSHA1();
	~FSHA1();
	FSHA1(const FSHA1&) = delete;
	FSHA1& operator=(const FSHA1&) = delete;

	void Reset();
	void Update(const uint8* Data, uint64 Len);
	// Hashes the characters as UTF-16 code units in little-endian byte order.
	void UpdateWithString(const TCHAR* Data, uint32 Count);
	void Final();
	// Copies the digest computed by Final.
	void GetHash(uint8* OutHash) const;
	// Final and the digest in one step.
	FSHAHash Finalize();

	static void HashBuffer(const void* Data, uint64 DataSize, uint8* OutHash);
	static FSHAHash HashBuffer(const void* Data, uint64 DataSize);
	// HMAC-SHA1 of Data with Key.
	static void HMACBuffer(const void* Key, uint32 KeySize, const void* Data, uint64 DataSize, uint8* OutHash);

private:
	struct FImpl;
	FImpl* Impl;
	uint8 Digest[DigestSize];
};
