/*
 * Checks MD5, SHA-1, AES-256 and CRC-32 against published results, so a change that alters the
 * output is caught even if it still agrees with itself. Each digest is also computed in pieces, to
 * show that split input gives the same result as one pass. The AES tests work in place on a buffer
 * and cover the different ways to pass a key. Refused input is reported by a false return or an
 * invalid hash.
 */
#include "Misc/AES.h"
#include "Misc/Crc.h"
#include "Misc/SecureHash.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <unistd.h>

namespace
{
	std::string Narrow(const FString& S)
	{
		std::string Out;
		for (int32 I = 0; I < S.Len(); ++I)
		{
			Out.push_back(char((*S)[I]));
		}
		return Out;
	}

	// Writes two lower-case digits per byte; the buffer of three holds them and the terminator.
	std::string Hex(const uint8* Bytes, size_t Count)
	{
		std::string Out;
		char Buf[3];
		for (size_t I = 0; I < Count; ++I)
		{
			std::snprintf(Buf, sizeof(Buf), "%02x", Bytes[I]);
			Out += Buf;
		}
		return Out;
	}

	// Reads two digits at a time and drops an odd one at the end, so "7f8" would give the single
	// byte 7f.
	std::vector<uint8> FromHex(const char* Text)
	{
		std::vector<uint8> Out;
		for (size_t I = 0; Text[I] && Text[I + 1]; I += 2)
		{
			unsigned V = 0;
			std::sscanf(Text + I, "%2x", &V);
			Out.push_back(uint8(V));
		}
		return Out;
	}
}

TEST(HashTest, Md5KnownDigests)
{
	EXPECT_EQ(Narrow(FMD5::HashAnsiString(TEXT(""))), "d41d8cd98f00b204e9800998ecf8427e");
	EXPECT_EQ(Narrow(FMD5::HashAnsiString(TEXT("abc"))), "900150983cd24fb0d6963f7d28e17f72");
	const uint8 Abc[] = {'a', 'b', 'c'};
	// The same digest from three raw bytes shows that the string version hashes one byte per
	// character, without a terminator.
	EXPECT_EQ(Narrow(FMD5::HashBytes(Abc, 3)), "900150983cd24fb0d6963f7d28e17f72");
	// Units above 127 are hashed as '?'.
	EXPECT_EQ(FMD5::HashAnsiString(u"\u00e9"), FMD5::HashAnsiString(TEXT("?")));

	// Incremental updates give the same digest, and Final starts a new hash.
	FMD5 Md5;
	Md5.Update(Abc, 1);
	Md5.Update(Abc + 1, 2);
	uint8 Digest[16];
	Md5.Final(Digest);
	EXPECT_EQ(Hex(Digest, 16), "900150983cd24fb0d6963f7d28e17f72");
	// With no update since the last Final, this is the digest of no data at all. Had the earlier
	// bytes been kept, it would differ.
	Md5.Final(Digest);
	EXPECT_EQ(Hex(Digest, 16), "d41d8cd98f00b204e9800998ecf8427e");
}

TEST(HashTest, Md5HashFile)
{
	// mkstemp writes the real name over the X characters, so the path must be a writable array and
	// not a pointer to a literal.
	char Path[] = "/tmp/vornic-md5-XXXXXX";
	const int Fd = mkstemp(Path);
	ASSERT_GE(Fd, 0);
	ASSERT_EQ(write(Fd, "abc", 3), 3);
	close(Fd);
	const FString WidePath(Path);
	const FMD5Hash Hash = FMD5Hash::HashFile(*WidePath);
	// The file is removed before the hash is checked, so a failed check does not leave it behind.
	unlink(Path);
	ASSERT_TRUE(Hash.IsValid());
	EXPECT_EQ(Narrow(LexToString(Hash)), "900150983cd24fb0d6963f7d28e17f72");
	FMD5Hash Parsed;
	// Upper-case digits are read as well, although LexToString writes lower case.
	LexFromString(Parsed, TEXT("900150983CD24FB0D6963F7D28E17F72"));
	EXPECT_EQ(Parsed, Hash);

	// A file that cannot be read gives an invalid hash, whose text is empty, so it cannot be
	// mistaken for the hash of an empty file.
	const FMD5Hash Missing = FMD5Hash::HashFile(TEXT("/nonexistent/vornic/file"));
	EXPECT_FALSE(Missing.IsValid());
	EXPECT_EQ(LexToString(Missing).Len(), 0);
	// Parsed held a good hash until now, so this shows that bad text clears it.
	LexFromString(Parsed, TEXT("xyz"));
	EXPECT_FALSE(Parsed.IsValid());
}

TEST(HashTest, Sha1KnownDigests)
{
	uint8 Out[20];
	FSHA1::HashBuffer("", 0, Out);
	EXPECT_EQ(Hex(Out, 20), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
	const FSHAHash Abc = FSHA1::HashBuffer("abc", 3);
	// FSHAHash writes its digits in upper case, unlike the MD5 text, which matters when such
	// strings are compared.
	EXPECT_EQ(Narrow(Abc.ToString()), "A9993E364706816ABA3E25717850C26C9CD0D89D");
	EXPECT_EQ(Narrow(LexToString(Abc)), "A9993E364706816ABA3E25717850C26C9CD0D89D");

	FSHA1 Sha;
	Sha.Update(reinterpret_cast<const uint8*>("a"), 1);
	Sha.Update(reinterpret_cast<const uint8*>("bc"), 2);
	EXPECT_EQ(Sha.Finalize(), Abc);

	FSHAHash Parsed;
	EXPECT_TRUE(Parsed.FromString(FString("a9993e364706816aba3e25717850c26c9cd0d89d")));
	EXPECT_EQ(Parsed, Abc);
	// Text of the wrong length is refused, and the old value is reset to the default hash rather
	// than kept.
	EXPECT_FALSE(Parsed.FromString(FString("A9993E")));
	EXPECT_EQ(Parsed, FSHAHash());

	// RFC 2202 test case 2.
	FSHA1::HMACBuffer("Jefe", 4, "what do ya want for nothing?", 28, Out);
	EXPECT_EQ(Hex(Out, 20), "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79");
}

TEST(HashTest, Aes256EcbFips197Vector)
{
	FAES::FAESKey Key;
	const std::vector<uint8> KeyBytes = FromHex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
	std::memcpy(Key.Key, KeyBytes.data(), 32);
	EXPECT_TRUE(Key.IsValid());

	// The same 16-byte block twice. Encryption overwrites this buffer with a result of the same
	// length.
	std::vector<uint8> Data = FromHex("00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");
	ASSERT_TRUE(FAES::EncryptData(Data.data(), Data.size(), Key));
	// ECB: both identical blocks encipher to the same cipher block.
	EXPECT_EQ(Hex(Data.data(), 16), "8ea2b7ca516745bfeafc49904b496089");
	EXPECT_EQ(Hex(Data.data() + 16, 16), "8ea2b7ca516745bfeafc49904b496089");
	// This overload takes the key as raw bytes and a length, and must undo what the FAESKey
	// overload did.
	ASSERT_TRUE(FAES::DecryptData(Data.data(), Data.size(), KeyBytes.data(), 32));
	EXPECT_EQ(Hex(Data.data(), 32), "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");

	// A key given as 32 ANSI characters uses the characters as bytes.
	const char* AnsiKey = "0123456789abcdef0123456789abcdef";
	FAES::FAESKey Same;
	std::memcpy(Same.Key, AnsiKey, 32);
	// 48 bytes are three whole blocks, so no padding is involved.
	std::vector<uint8> A(48, 7), B(48, 7);
	ASSERT_TRUE(FAES::EncryptData(A.data(), A.size(), AnsiKey));
	ASSERT_TRUE(FAES::EncryptData(B.data(), B.size(), Same));
	// Equal output from both overloads shows that the characters went into the key unchanged.
	EXPECT_EQ(A, B);
	ASSERT_TRUE(FAES::DecryptData(A.data(), A.size(), AnsiKey));
	EXPECT_EQ(A, std::vector<uint8>(48, 7));
}

TEST(HashTest, AesRejectsBadSizes)
{
	FAES::FAESKey Key;
	Key.Key[0] = 1;
	// 17 bytes are one more than a block. The data must be a multiple of 16 bytes, and a refused
	// call leaves it untouched.
	std::vector<uint8> Data(17, 3);
	EXPECT_FALSE(FAES::EncryptData(Data.data(), Data.size(), Key));
	EXPECT_EQ(Data, std::vector<uint8>(17, 3));
	EXPECT_FALSE(FAES::DecryptData(Data.data(), 15, Key));
	// The key is held to its size too: a string has to supply 32 characters, and a raw key of 16
	// bytes is refused.
	EXPECT_FALSE(FAES::EncryptData(Data.data(), 16, "short key"));
	EXPECT_FALSE(FAES::EncryptData(Data.data(), 16, Key.Key, 16));
	// Zero is a multiple of 16, so empty data succeeds with nothing to do.
	EXPECT_TRUE(FAES::EncryptData(Data.data(), 0, Key));
	Key.Reset();
	EXPECT_FALSE(Key.IsValid());
}

TEST(HashTest, Crc32)
{
	// The digits 1 to 9 are the customary check input for CRC-32, and this is its standard result.
	EXPECT_EQ(FCrc::MemCrc32("123456789", 9), 0xCBF43926u);
	EXPECT_EQ(FCrc::MemCrc32("", 0), 0u);
	// Continuing from a previous result equals one pass over all the data.
	EXPECT_EQ(FCrc::MemCrc32("6789", 4, FCrc::MemCrc32("12345", 5)), 0xCBF43926u);
	// The deprecated function gives another value for the same bytes, so checksums stored from one
	// cannot be compared with the other.
	EXPECT_EQ(FCrc::MemCrc_DEPRECATED("123456789", 9), 0xFC891918u);
	// Characters count as four little-endian bytes each, whatever their width.
	const uint8 Wide[] = {'a', 0, 0, 0, 'b', 0, 0, 0};
	// Two characters are hashed as eight bytes, which lets narrow and wide strings with the same
	// text share a checksum.
	EXPECT_EQ(FCrc::StrCrc32(TEXT("ab")), FCrc::MemCrc32(Wide, 8));
	EXPECT_EQ(FCrc::StrCrc32("ab"), FCrc::StrCrc32(TEXT("ab")));
}
