// Inflating memory: raw deflate data (no header, window bits -15) as GNU gzip writes it, the zlib
// and gzip formats, and data that is damaged, truncated or of another size than promised.

#include "Misc/Compression.h"
#include "Tests/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
	// A text of Debian's base system, compressed by tools that do not use our code: GNU gzip (its
	// own deflate) and Python's zlib module.
	class Compression : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			Folder = new VornicTests::FScratchFolder("vornic-compression");
			ASSERT_TRUE(Folder->Run("cp /usr/share/common-licenses/GPL-3 text"));
			ASSERT_TRUE(Folder->Run("(gzip -n -9 -c text > text.gz)"));
			ASSERT_TRUE(Folder->Run("(python3 -c \"import zlib,sys; sys.stdout.buffer.write(zlib.compress(open('text','rb').read()))\" > text.z)"));
			Text = Folder->Read("text");
			Gzip = Folder->Read("text.gz");
			// A gzip member without a name: 10 bytes of header, the raw deflate data, 8 bytes of trailer.
			Raw = Gzip.substr(10, Gzip.size() - 18);
			Zlib = Folder->Read("text.z");
		}
		static void TearDownTestSuite()
		{
			delete Folder;
			Folder = nullptr;
		}

		static bool Inflate(FName Format, const std::string& In, int64 Size, int32 Window, std::string* Out = nullptr)
		{
			std::string Buffer(size_t(Size), '\0');
			const bool bOk = FCompression::UncompressMemory(Format, Buffer.data(), Size, In.data(), int64(In.size()), COMPRESS_NoFlags, Window);
			if (Out != nullptr)
			{
				*Out = Buffer;
			}
			return bOk;
		}

		static VornicTests::FScratchFolder* Folder;
		static std::string Text;
		static std::string Gzip;
		static std::string Raw;
		static std::string Zlib;
	};
	VornicTests::FScratchFolder* Compression::Folder = nullptr;
	std::string Compression::Text;
	std::string Compression::Gzip;
	std::string Compression::Raw;
	std::string Compression::Zlib;
}

TEST_F(Compression, RawDeflateDataInflatesToExactlyTheText)
{
	ASSERT_GT(Text.size(), 30000u);
	std::string Out;
	ASSERT_TRUE(Inflate(NAME_Zlib, Raw, int64(Text.size()), -15, &Out));
	EXPECT_EQ(Out, Text);
}

TEST_F(Compression, EachFormatWantsItsOwnWindowAndTheExactSize)
{
	const int64 Size = int64(Text.size());
	struct FCase
	{
		const char* Name;
		FName Format;
		const std::string* Data;
		int64 Size;
		int32 Window;
		bool bOk;
	};
	const std::string Truncated = Raw.substr(0, Raw.size() / 2);
	std::string Damaged = Raw;
	for (size_t I = 100; I < 200; ++I)
	{
		Damaged[I] = char(Damaged[I] ^ 0x5a);
	}
	const std::string Garbage(4096, '\xff');
	const FCase Cases[] = {
		{"zlib format, default window", NAME_Zlib, &Zlib, Size, 0, true},
		{"gzip file", NAME_Gzip, &Gzip, Size, 0, true},
		{"gzip through zlib's window 31", NAME_Zlib, &Gzip, Size, 31, true},
		{"zlib format read as raw", NAME_Zlib, &Zlib, Size, -15, false},
		{"raw read as zlib format", NAME_Zlib, &Raw, Size, 0, false},
		{"one byte more than it holds", NAME_Zlib, &Raw, Size + 1, -15, false},
		{"one byte less than it holds", NAME_Zlib, &Raw, Size - 1, -15, false},
		{"truncated", NAME_Zlib, &Truncated, Size, -15, false},
		{"damaged", NAME_Zlib, &Damaged, Size, -15, false},
		{"no deflate data", NAME_Zlib, &Garbage, Size, -15, false},
		{"a window zlib does not have", NAME_Zlib, &Raw, Size, -16, false},
		{"an unknown format", FName(TEXT("Brotli")), &Raw, Size, 0, false},
	};
	for (const FCase& Case : Cases)
	{
		std::string Out;
		EXPECT_EQ(Inflate(Case.Format, *Case.Data, Case.Size, Case.Window, &Out), Case.bOk) << Case.Name;
		if (Case.bOk)
		{
			EXPECT_EQ(Out, Text) << Case.Name;
		}
	}
	// No data, or a negative size, is refused before zlib sees it.
	char Byte = 0;
	EXPECT_FALSE(FCompression::UncompressMemory(NAME_Zlib, &Byte, 1, nullptr, 10, COMPRESS_NoFlags, -15));
	EXPECT_FALSE(FCompression::UncompressMemory(NAME_Zlib, &Byte, -1, Raw.data(), int64(Raw.size()), COMPRESS_NoFlags, -15));
}

TEST_F(Compression, WhatWeCompressGzipReads)
{
	for (int32 Window : {-15, 0, 31})
	{
		std::string Packed(size_t(FCompression::CompressMemoryBound(NAME_Zlib, int64(Text.size()), COMPRESS_NoFlags, Window)), '\0');
		int64 PackedSize = int64(Packed.size());
		ASSERT_TRUE(FCompression::CompressMemory(NAME_Zlib, Packed.data(), PackedSize, Text.data(), int64(Text.size()), COMPRESS_BiasSize, Window)) << Window;
		ASSERT_LT(PackedSize, int64(Text.size()) / 2);
		Packed.resize(size_t(PackedSize));
		std::string Out;
		EXPECT_TRUE(Inflate(NAME_Zlib, Packed, int64(Text.size()), Window, &Out)) << Window;
		EXPECT_EQ(Out, Text) << Window;
		if (Window == 31)
		{
			ASSERT_TRUE(Folder->Write("ours.gz", Packed));
			ASSERT_TRUE(Folder->Run("(gzip -d -c ours.gz > ours.txt)"));
			EXPECT_EQ(Folder->Read("ours.txt"), Text);
		}
	}
	// Too little room fails.
	char Small[16];
	int64 SmallSize = sizeof(Small);
	EXPECT_FALSE(FCompression::CompressMemory(NAME_Zlib, Small, SmallSize, Text.data(), int64(Text.size())));
}
