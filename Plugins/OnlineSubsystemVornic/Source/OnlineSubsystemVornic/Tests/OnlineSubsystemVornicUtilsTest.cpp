// The online utilities: links told from files and resolved against their document, the part after
// the host percent-encoded (compared with Python's own quote), and the remembered-password cipher
// (read back by openssl).
#include "HAL/FileManager.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "OnlineSubsystemVornicUtils.h"
#include "Tests/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>

namespace
{
	// Runs Command through the shell and gathers its standard output. A pipe that can't open gives
	// an empty text and the exit status is dropped, so callers must check the output's size or
	// line count.
	std::string RunCommand(const std::string& Command)
	{
		std::string Output;
		if (FILE* Pipe = ::popen(Command.c_str(), "r"))
		{
			char Buffer[4096];
			size_t Read = 0;
			while ((Read = std::fread(Buffer, 1, sizeof(Buffer), Pipe)) > 0)
			{
				// Appends by count, not as a C string, because deciphered output may hold zero
				// bytes.
				Output.append(Buffer, Read);
			}
			::pclose(Pipe);
		}
		return Output;
	}
}

TEST(OnlineSubsystemVornicUtils, LinksAndFilesAreToldApartAndResolvedAgainstTheirDocument)
{
	VornicTests::FScratchFolder Scratch("online-utils");
	const FString Doc = FString(UTF8_TO_TCHAR(Scratch.Path("doc").c_str()));
	IFileManager::Get().MakeDirectory(*(Doc / TEXT("tex")), true);
	// Only these two files exist. The cases below rely on it, since a path counts as a file only
	// where one is found.
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("x"), *(Doc / TEXT("a.zip"))));
	ASSERT_TRUE(FFileHelper::SaveStringToFile(TEXT("x"), *(Doc / TEXT("tex/a.png"))));
	// The scene itself is never written; as a base it only lends its folder.
	const FString Scene = Doc / TEXT("scene.vrsim");
	const FString Link = TEXT("https://host/pkg/scene.vrsim");

	struct FCase
	{
		FString Url;
		const FString* Base;
		bool bNet;
		FString Resolved;
	};
	// The same "a.zip" is a file beside Scene but a link beside Link, and a path to a missing file
	// counts as a link. A percent sign already in a link stays as it is, while é becomes its two
	// UTF-8 bytes, %C3%A9.
	const FCase Cases[] = {
		{TEXT("HTTPS://host/x"), nullptr, true, TEXT("HTTPS://host/x")},
		{TEXT("models/a.zip"), nullptr, true, TEXT("models/a.zip")},
		{Doc / TEXT("a.zip"), nullptr, false, Doc / TEXT("a.zip")},
		{Doc / TEXT("missing.zip"), nullptr, true, Doc / TEXT("missing.zip")},
		{TEXT(""), nullptr, true, TEXT("")},
		{TEXT("a.zip"), &Scene, false, Doc / TEXT("a.zip")},
		{TEXT("a.zip"), &Link, true, TEXT("https://host/pkg/a.zip")},
		// A host followed by more text is a link without scheme, not a path under the base.
		{TEXT("sub/a b.zip"), &Link, true, TEXT("sub/a%20b.zip")},
		// No such file here (a back slash is a name character): a bare name of the base's folder.
		{TEXT("tex\\a.png"), &Scene, true, Doc + TEXT("/tex\\a.png")},
		{TEXT("tex/a.png"), &Scene, false, Doc / TEXT("tex/a.png")},
		{TEXT("http://h:8080/a b?c=d e"), nullptr, true, TEXT("http://h:8080/a%20b?c=d%20e")},
		{TEXT("https://host/"), nullptr, true, TEXT("https://host/")},
		{TEXT("http://host/caf\u00e9 100%"), nullptr, true, TEXT("http://host/caf%C3%A9%20100%")},
	};
	for (const FCase& Case : Cases)
	{
		// Starts from the wrong answer, so a ResolveUrl that leaves bNet unset fails the check.
		bool bNet = !Case.bNet;
		const FString Resolved = FOnlineSubsystemVornicUtils::ResolveUrl(Case.Url, bNet, Case.Base);
		EXPECT_EQ(Resolved, Case.Resolved) << TCHAR_TO_UTF8(*Case.Url) << " -> " << TCHAR_TO_UTF8(*Resolved);
		EXPECT_EQ(bNet, Case.bNet) << TCHAR_TO_UTF8(*Case.Url);
		EXPECT_EQ(FOnlineSubsystemVornicUtils::IsNetUrl(Case.Url, Case.Base), Case.bNet) << TCHAR_TO_UTF8(*Case.Url);
	}
	EXPECT_EQ(FOnlineSubsystemVornicUtils::IsNetUrl(Doc / TEXT("a.zip")), false);
	EXPECT_EQ(FOnlineSubsystemVornicUtils::IsNetUrl(TEXT("a.zip")), true);
	// No percent-encoding of local paths; back slashes become slashes.
	bool bNet = true;
	// Either kind passes as long as both results agree: a back slash may remain only in a link.
	// EXPECT_EQ takes bNet by reference, so it compares the value ResolveUrl has just written.
	EXPECT_EQ(FOnlineSubsystemVornicUtils::ResolveUrl(Doc + TEXT("\\a.zip"), bNet, nullptr).Contains(TEXT("\\")), bNet);
}

TEST(OnlineSubsystemVornicUtils, PercentEncodingMatchesPythonsQuoteOnAThousandTexts)
{
	if (::access("/usr/bin/python3", X_OK) != 0)
	{
		GTEST_SKIP() << "python3 is not installed";
	}
	VornicTests::FScratchFolder Scratch("online-quote");
	// A fixed seed gives the same thousand texts on every run, so a failing index can be
	// reproduced.
	std::mt19937 Random(20240501u);
	// Mixes characters that stay as they are with ones that must be encoded, and covers UTF-8
	// lengths of one to four bytes.
	const char32_t Pool[] = {U'a', U'Z', U'0', U'-', U'.', U'_', U'~', U'!', U'#', U'$', U'&', U'\'', U'(', U')', U'*', U'+', U',', U'/', U':', U';',
		U'=', U'?', U'@', U'[', U']', U'%', U' ', U'"', U'<', U'>', U'\\', U'^', U'`', U'{', U'|', U'}', U'\t', U'\x7f', U'\u00e9', U'\u0142',
		U'\u20ac', U'\U0001F600'};
	TArray<FString> Texts;
	FString Lines;
	for (int Index = 0; Index < 1000; ++Index)
	{
		std::u32string Text;
		// Lengths run from 1 to 12. An empty text would give a blank line, which the parsing below
		// drops, and the counts would differ.
		const int Length = 1 + static_cast<int>(Random() % 12);
		for (int C = 0; C < Length; ++C)
		{
			Text.push_back(Pool[Random() % (sizeof(Pool) / sizeof(Pool[0]))]);
		}
		// Written as code points, read back by Python from the same numbers.
		FString Codes;
		for (const char32_t C : Text)
		{
			Codes += FString::Printf(TEXT("%u "), static_cast<uint32>(C));
		}
		Lines += Codes.TrimEnd() + TEXT("\n");
		std::string Utf8;
		for (const char32_t C : Text)
		{
			if (C < 0x80)
			{
				Utf8.push_back(static_cast<char>(C));
			}
			else if (C < 0x800)
			{
				Utf8.push_back(static_cast<char>(0xC0 | (C >> 6)));
				Utf8.push_back(static_cast<char>(0x80 | (C & 0x3F)));
			}
			else if (C < 0x10000)
			{
				// For example, U+20AC becomes E2 82 AC: the top 4 bits, then two groups of 6.
				Utf8.push_back(static_cast<char>(0xE0 | (C >> 12)));
				Utf8.push_back(static_cast<char>(0x80 | ((C >> 6) & 0x3F)));
				Utf8.push_back(static_cast<char>(0x80 | (C & 0x3F)));
			}
			else
			{
				Utf8.push_back(static_cast<char>(0xF0 | (C >> 18)));
				Utf8.push_back(static_cast<char>(0x80 | ((C >> 12) & 0x3F)));
				Utf8.push_back(static_cast<char>(0x80 | ((C >> 6) & 0x3F)));
				Utf8.push_back(static_cast<char>(0x80 | (C & 0x3F)));
			}
		}
		Texts.Add(UTF8_TO_TCHAR(Utf8.c_str()));
	}
	ASSERT_TRUE(Scratch.Write("texts.txt", TCHAR_TO_UTF8(*Lines)));
	// Python's quote leaves letters, digits and "_.-~" alone; the safe list adds the reserved
	// characters and the percent sign.
	ASSERT_TRUE(Scratch.Write("quote.py", "import sys, urllib.parse\n"
										  "for line in open(sys.argv[1]):\n"
										  "    text = ''.join(chr(int(c)) for c in line.split())\n"
										  "    print(urllib.parse.quote(text, safe=\"!#$&'()*+,/:;=?@[]%~\"))\n"));
	const std::string Output = RunCommand("/usr/bin/python3 '" + Scratch.Path("quote.py") + "' '" + Scratch.Path("texts.txt") + "'");
	TArray<FString> Expected;
	FString(UTF8_TO_TCHAR(Output.c_str())).ParseIntoArrayLines(Expected, true);
	// Also catches a failed Python run, which yields too few lines, before Expected is indexed.
	ASSERT_EQ(Expected.Num(), Texts.Num());
	for (int32 Index = 0; Index < Texts.Num(); ++Index)
	{
		EXPECT_EQ(FOnlineSubsystemVornicUtils::ToPercentEncoded(*Texts[Index]), Expected[Index]) << Index;
	}
}

TEST(OnlineSubsystemVornicUtils, TheCipherReadsBackAndOpensslAgrees)
{
	const FString Key = TEXT("per-install key 0123456789abcdef");
	// Sizes: a block is 16 bytes; text and the six-byte end mark fill them, a full one is added.
	struct FCase
	{
		const TCHAR* Plain;
		int32 HexDigits;
	};
	// Sizes count UTF-8 bytes, two digits each. Ten bytes and the mark make exactly 16, so a
	// second block follows: 32 bytes, 64 digits. Nine make 15 and fit one block. The third text
	// has six characters but ten bytes, hence 64.
	const FCase Cases[] = {{TEXT("0123456789"), 64}, {TEXT("012345678"), 32}, {TEXT("pa\u0142 \u20ac\u00e9"), 64}, {TEXT("x"), 32}};
	for (const FCase& Case : Cases)
	{
		const FString Cipher = FOnlineSubsystemVornicUtils::Encrypt(Case.Plain, Key);
		EXPECT_EQ(Cipher.Len(), Case.HexDigits) << TCHAR_TO_UTF8(Case.Plain);
		EXPECT_EQ(FOnlineSubsystemVornicUtils::Decrypt(Cipher, Key), FString(Case.Plain));
		// A wrong key or a damaged cipher must give an empty text, not garbage. Chopping one digit
		// leaves half a byte; chopping two leaves whole bytes but an incomplete block.
		EXPECT_EQ(FOnlineSubsystemVornicUtils::Decrypt(Cipher, TEXT("another key")), TEXT(""));
		EXPECT_EQ(FOnlineSubsystemVornicUtils::Decrypt(Cipher.LeftChop(1), Key), TEXT(""));
		EXPECT_EQ(FOnlineSubsystemVornicUtils::Decrypt(Cipher.LeftChop(2), Key), TEXT(""));
	}
	EXPECT_EQ(FOnlineSubsystemVornicUtils::Encrypt(TEXT(""), Key), TEXT(""));
	EXPECT_EQ(FOnlineSubsystemVornicUtils::Encrypt(TEXT("x"), TEXT("")), TEXT(""));
	EXPECT_EQ(FOnlineSubsystemVornicUtils::Decrypt(TEXT("zz"), Key), TEXT(""));

	// openssl deciphers the same AES-256 blocks with the key (the 32 hexadecimal characters of the
	// key's MD5); each byte is one less than the text's.
	if (::access("/usr/bin/openssl", X_OK) != 0)
	{
		GTEST_SKIP() << "openssl is not installed";
	}
	const FString Cipher = FOnlineSubsystemVornicUtils::Encrypt(TEXT("0123456789"), Key);
	// printf adds no newline, so the digest covers the key's bytes alone.
	const std::string Md5 = RunCommand("printf '%s' '" + std::string(TCHAR_TO_UTF8(*Key)) + "' | /usr/bin/openssl md5 -r | cut -d' ' -f1");
	std::string KeyHex;
	// The digest's characters themselves are the 32 key bytes, so each is written in hexadecimal
	// again for -K: 'a' becomes "61", 64 digits in all.
	for (const char C : Md5.substr(0, 32))
	{
		char Pair[3];
		std::snprintf(Pair, sizeof(Pair), "%02x", static_cast<unsigned char>(C));
		KeyHex += Pair;
	}
	VornicTests::FScratchFolder Scratch("online-cipher");
	std::string Bytes;
	for (int32 Index = 0; Index + 1 < Cipher.Len(); Index += 2)
	{
		Bytes.push_back(static_cast<char>(std::stoi(std::string(TCHAR_TO_UTF8(*Cipher.Mid(Index, 2))), nullptr, 16)));
	}
	ASSERT_TRUE(Scratch.Write("cipher.bin", Bytes));
	// -nopad keeps openssl from checking the end mark as its own padding. The first 16 bytes hold
	// the ten of the text and the six of the mark.
	const std::string Plain =
		RunCommand("/usr/bin/openssl enc -d -aes-256-ecb -nopad -K " + KeyHex + " -in '" + Scratch.Path("cipher.bin") + "' | head -c 16");
	ASSERT_EQ(Plain.size(), 16u);
	std::string Shifted;
	for (const char C : Plain)
	{
		// Undoes the shift: '0' (0x30) was enciphered as 0x2F.
		Shifted.push_back(static_cast<char>(static_cast<unsigned char>(C) + 1));
	}
	EXPECT_EQ(Shifted.substr(0, 10), "0123456789");
}
