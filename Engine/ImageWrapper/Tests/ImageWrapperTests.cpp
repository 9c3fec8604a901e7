/*
 * Exercises the image codecs through the module interface, with PNG, JPEG and BMP bytes that are
 * hand-written, built by the helpers or encoded on the spot. Most checks follow one of two paths:
 * SetRaw then GetCompressed to make a file, and SetCompressed then GetRaw to read one, where the
 * first step judges the header and the second the pixels. Helpers forge headers and rows whose
 * exact bytes are known, so a refusal can be tied to one cause. The tests share constants but no
 * codec objects, and one of them runs ImageMagick's convert command to get its input.
 */
#include "IImageWrapper.h"
#include "IImageWrapperModule.h"
#include "Modules/ModuleManager.h"
#include "Tests/ScopedSetting.h"
#include "Tests/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace
{
	// Small files written by hand: a 2x2 palette image with transparency (indices 0 1 / 2 0;
	// palette red, green, blue; alpha 128, 255, opaque), an 8x1 one-bit gray image (10110010) and
	// a 2x1 sixteen-bit RGB image.
	const uint8 PalettePng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x02, 0x08, 0x03, 0x00, 0x00, 0x00, 0x45, 0x68, 0xfd, 0x16, 0x00, 0x00, 0x00, 0x09, 0x50, 0x4c, 0x54, 0x45, 0xff, 0x00, 0x00, 0x00, 0xff, 0x00, 0x00, 0x00, 0xff, 0x2d, 0x4a, 0xcd, 0x8a, 0x00, 0x00, 0x00, 0x02, 0x74, 0x52, 0x4e, 0x53, 0x80, 0xff, 0x60, 0x12, 0xba, 0xfe, 0x00, 0x00, 0x00, 0x0e, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0x60, 0x60, 0x64, 0x60, 0x62, 0x00, 0x00, 0x00, 0x0e, 0x00, 0x04, 0xc6, 0x88, 0x7c, 0xf8, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
	const uint8 Gray1BitPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x08, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0xcb, 0x7b, 0xd2, 0xee, 0x00, 0x00, 0x00, 0x0a, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xd8, 0x04, 0x00, 0x00, 0xb4, 0x00, 0xb3, 0x24, 0x18, 0xb7, 0xa2, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
	const uint8 Rgb16Png[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x01, 0x10, 0x02, 0x00, 0x00, 0x00, 0x2b, 0xd0, 0x34, 0x9e, 0x00, 0x00, 0x00, 0x15, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xff, 0xbf, 0x81, 0x81, 0x81, 0x41, 0xc8, 0x24, 0xac, 0x62, 0xd6, 0x1e, 0x00, 0x22, 0x16, 0x04, 0xe9, 0x4f, 0x47, 0x8f, 0x75, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

	// Goes through the module manager by name, so the tests depend on the module being registered
	// under "ImageWrapper" and not on a concrete codec class.
	IImageWrapperModule& Module()
	{
		return FModuleManager::LoadModuleChecked<IImageWrapperModule>(FName(TEXT("ImageWrapper")));
	}

	// Meant for formats the module offers. A null codec is recorded as a failure here, but the
	// null pointer is still returned, because gtest's fatal ASSERT macros do not compile in a
	// function that returns a value.
	TSharedPtr<IImageWrapper> Wrapper(EImageFormat Format)
	{
		TSharedPtr<IImageWrapper> Result = Module().CreateImageWrapper(Format);
		EXPECT_TRUE(Result.IsValid());
		return Result;
	}

	// A smooth RGBA test picture with varying alpha.
	TArray<uint8> MakeRgba(int32 Width, int32 Height)
	{
		TArray<uint8> Pixels;
		Pixels.SetNumUninitialized(Width * Height * 4);
		for (int32 Y = 0; Y < Height; ++Y)
		{
			for (int32 X = 0; X < Width; ++X)
			{
				uint8* P = Pixels.GetData() + (Y * Width + X) * 4;
				// Red ramps with X and green with Y, both reaching 255 at the far edge. The
				// divisors make 2 the smallest width and height this helper takes.
				P[0] = static_cast<uint8>(X * 255 / (Width - 1));
				P[1] = static_cast<uint8>(Y * 255 / (Height - 1));
				P[2] = static_cast<uint8>((X + Y) * 127 / (Width + Height - 2));
				// Alpha falls by 3 per column: 255 at X = 0 and 66 at X = 63. Past X = 85 the
				// value would drop below zero and wrap in the cast.
				P[3] = static_cast<uint8>(255 - X * 3);
			}
		}
		return Pixels;
	}

	// Swaps bytes 0 and 2 of each four-byte pixel, turning RGBA into BGRA or back, since the swap
	// is its own inverse. The array's length has to be a multiple of 4.
	TArray<uint8> Swizzle(const TArray<uint8>& In)
	{
		TArray<uint8> Out = In;
		for (int32 Index = 0; Index < Out.Num(); Index += 4)
		{
			// Both reads come from In, so the first write cannot spoil the value the second one
			// needs; green and alpha are already in place from the copy.
			Out[Index] = In[Index + 2];
			Out[Index + 2] = In[Index];
		}
		return Out;
	}

	// The CRC-32 that PNG chunks carry, computed bit by bit, so that a header edited by a test
	// still passes its checksum.
	uint32 Crc32(const uint8* Data, size_t Size)
	{
		uint32 Crc = 0xFFFFFFFFu;
		for (size_t Index = 0; Index < Size; ++Index)
		{
			Crc ^= Data[Index];
			for (int Bit = 0; Bit < 8; ++Bit)
			{
				// The subtraction gives a mask of all ones when the low bit is set and zero
				// otherwise, so the polynomial is applied just for set bits, without a branch.
				Crc = (Crc >> 1) ^ (0xEDB88320u & (0u - (Crc & 1u)));
			}
		}
		return ~Crc;
	}

	// PNG stores its integers with the highest byte first: 16384 is written as 00 00 40 00.
	void PutBigEndian(uint8* Out, uint32 Value)
	{
		Out[0] = uint8(Value >> 24);
		Out[1] = uint8(Value >> 16);
		Out[2] = uint8(Value >> 8);
		Out[3] = uint8(Value);
	}

	// The gray one-bit file with another size in its (re-checksummed) header.
	TArray<uint8> PngWithSize(uint32 Width, uint32 Height)
	{
		TArray<uint8> File(Gray1BitPng, sizeof(Gray1BitPng));
		// Offset 16 follows the 8-byte signature, the chunk length and the chunk type. Width and
		// height take four bytes each from there.
		PutBigEndian(File.GetData() + 16, Width);
		PutBigEndian(File.GetData() + 20, Height);
		// The checksum covers the chunk type and its 13 data bytes, 17 in all from offset 12, and
		// sits right after them at 29. It must be computed after both sizes are written. The pixel
		// data still belongs to the 8x1 picture, so these files suit header checks and not
		// decoding.
		PutBigEndian(File.GetData() + 29, Crc32(File.GetData() + 12, 17));
		return File;
	}

	// A BMP file of 24 or 32 bits per pixel from BGR(A) pixels given top row first.
	TArray<uint8> MakeBmp(int32 Width, int32 Height, int32 Bits, bool bTopDown, const TArray<uint8>& Bgra)
	{
		// BMP rows are padded to a multiple of 4 bytes. For 3 pixels of 24 bits, (72 + 31) / 32 =
		// 3 words, so 12 bytes hold 9 bytes of pixels.
		const int32 Stride = ((Width * Bits + 31) / 32) * 4;
		TArray<uint8> File;
		// 54 bytes is the 14-byte file header plus the 40-byte info header. Zero filling also sets
		// the row padding and the compression field, where 0 means uncompressed.
		File.SetNumZeroed(54 + Stride * Height);
		// BMP integers are stored with the lowest byte first, the opposite of PNG.
		auto Put32 = [&](int32 At, uint32 V) { for (int32 I = 0; I < 4; ++I) File[At + I] = uint8(V >> (8 * I)); };
		File[0] = 'B';
		File[1] = 'M';
		Put32(2, File.Num());
		Put32(10, 54);
		Put32(14, 40);
		Put32(18, uint32(Width));
		// A negative height marks rows stored top first; a height of 2 then goes into the file as
		// 0xFFFFFFFE.
		Put32(22, uint32(bTopDown ? -Height : Height));
		File[26] = 1;
		File[28] = uint8(Bits);
		for (int32 Y = 0; Y < Height; ++Y)
		{
			// Bottom-up files hold the last picture row first: with a height of 2, picture row 0
			// lands in file row 1.
			const int32 FileRow = bTopDown ? Y : Height - 1 - Y;
			for (int32 X = 0; X < Width; ++X)
			{
				for (int32 C = 0; C < Bits / 8; ++C)
				{
					// The source steps 4 bytes per pixel whatever the file's depth, so a 24-bit
					// file simply loses the fourth byte.
					File[54 + FileRow * Stride + X * (Bits / 8) + C] = Bgra[(Y * Width + X) * 4 + C];
				}
			}
		}
		return File;
	}
}

TEST(ImageWrapperTest, ModuleLoadsByNameAndOffersCodecs)
{
	EXPECT_TRUE(Module().CreateImageWrapper(EImageFormat::PNG).IsValid());
	EXPECT_TRUE(Module().CreateImageWrapper(EImageFormat::JPEG).IsValid());
	EXPECT_TRUE(Module().CreateImageWrapper(EImageFormat::GrayscaleJPEG).IsValid());
	EXPECT_TRUE(Module().CreateImageWrapper(EImageFormat::BMP).IsValid());
	// EXR is a proper member of the format enum, yet creation has to return null for it just as
	// for Invalid, so callers must test the pointer.
	EXPECT_FALSE(Module().CreateImageWrapper(EImageFormat::EXR).IsValid());
	EXPECT_FALSE(Module().CreateImageWrapper(EImageFormat::Invalid).IsValid());
}

TEST(ImageWrapperTest, DetectsFormatFromSignature)
{
	const TArray<uint8> Bmp = MakeBmp(1, 1, 24, false, {1, 2, 3, 255});
	const uint8 Jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0};
	const uint8 Text[] = {'h', 'e', 'l', 'l', 'o'};
	EXPECT_EQ(Module().DetectImageFormat(PalettePng, sizeof(PalettePng)), EImageFormat::PNG);
	// The PNG signature is 8 bytes long, so 7 matching bytes must not count as a match.
	EXPECT_EQ(Module().DetectImageFormat(PalettePng, 7), EImageFormat::Invalid) << "signature cut short";
	EXPECT_EQ(Module().DetectImageFormat(Jpeg, sizeof(Jpeg)), EImageFormat::JPEG);
	EXPECT_EQ(Module().DetectImageFormat(Bmp.GetData(), Bmp.Num()), EImageFormat::BMP);
	EXPECT_EQ(Module().DetectImageFormat(Text, sizeof(Text)), EImageFormat::Invalid);
	// A null pointer with a nonzero size has to be answered without reading through it.
	EXPECT_EQ(Module().DetectImageFormat(nullptr, 10), EImageFormat::Invalid);
}

TEST(ImageWrapperTest, PngRoundTripsExactlyInEveryLayout)
{
	// Unequal sides make a mix-up of width and height visible.
	constexpr int32 W = 37, H = 19;
	const TArray<uint8> Rgba = MakeRgba(W, H);
	const TArray<uint8> Bgra = Swizzle(Rgba);

	// Both passes describe the same picture, one with its channels swapped, so what the decoder
	// returns must not depend on the layout given to the encoder.
	for (const bool bFromBgra : {false, true})
	{
		TSharedPtr<IImageWrapper> Encoder = Wrapper(EImageFormat::PNG);
		const TArray<uint8>& Input = bFromBgra ? Bgra : Rgba;
		ASSERT_TRUE(Encoder->SetRaw(Input.GetData(), Input.Num(), W, H, bFromBgra ? ERGBFormat::BGRA : ERGBFormat::RGBA, 8));
		const TArray64<uint8> Png = Encoder->GetCompressed();
		ASSERT_GT(Png.Num(), 8);
		EXPECT_EQ(Module().DetectImageFormat(Png.GetData(), Png.Num()), EImageFormat::PNG);

		TSharedPtr<IImageWrapper> Decoder = Wrapper(EImageFormat::PNG);
		ASSERT_TRUE(Decoder->SetCompressed(Png.GetData(), Png.Num()));
		EXPECT_EQ(Decoder->GetWidth(), W);
		EXPECT_EQ(Decoder->GetHeight(), H);
		EXPECT_EQ(Decoder->GetBitDepth(), 8);
		// The layout reported is the file's own, which is RGBA even in the pass that encoded BGRA
		// input.
		EXPECT_EQ(Decoder->GetFormat(), ERGBFormat::RGBA);
		TArray<uint8> OutRgba, OutBgra;
		ASSERT_TRUE(Decoder->GetRaw(ERGBFormat::RGBA, 8, OutRgba));
		// A second GetRaw on the same decoder must work too: reading the pixels does not use up
		// the compressed data.
		ASSERT_TRUE(Decoder->GetRaw(ERGBFormat::BGRA, 8, OutBgra));
		EXPECT_EQ(OutRgba, Rgba);
		EXPECT_EQ(OutBgra, Bgra);
		EXPECT_FALSE(Decoder->GetRaw(ERGBFormat::RGBA, 16, OutRgba)) << "only 8 bits per channel";
	}

	// Uncompressed storage is larger for a smooth picture but decodes to the same pixels.
	TSharedPtr<IImageWrapper> Encoder = Wrapper(EImageFormat::PNG);
	ASSERT_TRUE(Encoder->SetRaw(Rgba.GetData(), Rgba.Num(), W, H, ERGBFormat::RGBA, 8));
	const TArray64<uint8> Small = Encoder->GetCompressed(EImageCompressionQuality::Default);
	// The encoder keeps its raw pixels between calls, so one SetRaw serves both qualities.
	const TArray64<uint8> Large = Encoder->GetCompressed(EImageCompressionQuality::Uncompressed);
	EXPECT_GT(Large.Num(), Small.Num());
	TSharedPtr<IImageWrapper> Decoder = Wrapper(EImageFormat::PNG);
	TArray<uint8> Out;
	ASSERT_TRUE(Decoder->SetCompressed(Large.GetData(), Large.Num()));
	ASSERT_TRUE(Decoder->GetRaw(ERGBFormat::RGBA, 8, Out));
	EXPECT_EQ(Out, Rgba);
}

TEST(ImageWrapperTest, PngGrayAndRowStride)
{
	// Rows 6 bytes apart, 4 of them used.
	const uint8 Strided[] = {10, 20, 30, 40, 99, 99, 50, 60, 70, 80, 99, 99};
	TSharedPtr<IImageWrapper> Encoder = Wrapper(EImageFormat::PNG);
	// The last row needs no padding, so the least size is one stride plus one row, 6 + 4 = 10
	// bytes. Here 9 are offered and refused, while the call below that passes exactly 10 is
	// accepted.
	EXPECT_FALSE(Encoder->SetRaw(Strided, sizeof(Strided) - 3, 4, 2, ERGBFormat::Gray, 8, 6)) << "too few bytes";
	EXPECT_FALSE(Encoder->SetRaw(Strided, sizeof(Strided), 4, 2, ERGBFormat::Gray, 8, 3)) << "stride below row size";
	ASSERT_TRUE(Encoder->SetRaw(Strided, sizeof(Strided) - 2, 4, 2, ERGBFormat::Gray, 8, 6));
	const TArray64<uint8> Png = Encoder->GetCompressed();

	TSharedPtr<IImageWrapper> Decoder = Wrapper(EImageFormat::PNG);
	ASSERT_TRUE(Decoder->SetCompressed(Png.GetData(), Png.Num()));
	EXPECT_EQ(Decoder->GetFormat(), ERGBFormat::Gray);
	TArray<uint8> Gray, Bgra;
	ASSERT_TRUE(Decoder->GetRaw(ERGBFormat::Gray, 8, Gray));
	// The 99s are padding between rows; finding one here would mean the stride was ignored.
	EXPECT_EQ(Gray, TArray<uint8>({10, 20, 30, 40, 50, 60, 70, 80}));
	ASSERT_TRUE(Decoder->GetRaw(ERGBFormat::BGRA, 8, Bgra));
	ASSERT_EQ(Bgra.Num(), 32);
	// Pixel 5 is row 1, column 1, whose gray value is 60. Gray is copied into the colour channels,
	// and alpha is filled in as opaque.
	EXPECT_EQ(Bgra[4 * 5 + 0], 60);
	EXPECT_EQ(Bgra[4 * 5 + 2], 60);
	EXPECT_EQ(Bgra[4 * 5 + 3], 255);
}

TEST(ImageWrapperTest, PngPaletteLowDepthAndSixteenBitDecodeToEightBits)
{
	TSharedPtr<IImageWrapper> Decoder = Wrapper(EImageFormat::PNG);
	TArray<uint8> Out;
	ASSERT_TRUE(Decoder->SetCompressed(PalettePng, sizeof(PalettePng)));
	ASSERT_TRUE(Decoder->GetRaw(ERGBFormat::BGRA, 8, Out));
	// Index 0 is red with alpha 128, which in BGRA order is 0, 0, 255, 128. Blue, index 2, has no
	// alpha entry and so comes out as 255.
	EXPECT_EQ(Out, TArray<uint8>({0, 0, 255, 128, 0, 255, 0, 255, 255, 0, 0, 255, 0, 0, 255, 128}));

	// The decoder is reused: a new SetCompressed must replace the earlier file's layout and size
	// completely.
	ASSERT_TRUE(Decoder->SetCompressed(Gray1BitPng, sizeof(Gray1BitPng)));
	EXPECT_EQ(Decoder->GetFormat(), ERGBFormat::Gray);
	ASSERT_TRUE(Decoder->GetRaw(ERGBFormat::Gray, 8, Out));
	// One-bit samples are stretched to the full range, so 1 becomes 255 and not 1.
	EXPECT_EQ(Out, TArray<uint8>({255, 0, 255, 255, 0, 0, 255, 0}));

	ASSERT_TRUE(Decoder->SetCompressed(Rgb16Png, sizeof(Rgb16Png)));
	// The depth reported is that of the pixels GetRaw can deliver, not the 16 bits stored in the
	// file.
	EXPECT_EQ(Decoder->GetBitDepth(), 8);
	ASSERT_TRUE(Decoder->GetRaw(ERGBFormat::RGBA, 8, Out));
	const uint8 Expected[] = {255, 128, 0, 255, 18, 86, 154, 255};
	ASSERT_EQ(Out.Num(), 8);
	for (int32 Index = 0; Index < 8; ++Index)
	{
		// Going from 16 to 8 bits can either drop the low byte or round, and the two may differ by
		// one.
		EXPECT_NEAR(Out[Index], Expected[Index], 1) << Index;
	}
}

TEST(ImageWrapperTest, CorruptAndTruncatedPngAreRefused)
{
	constexpr int32 W = 64, H = 64;
	const TArray<uint8> Rgba = MakeRgba(W, H);
	TSharedPtr<IImageWrapper> Encoder = Wrapper(EImageFormat::PNG);
	ASSERT_TRUE(Encoder->SetRaw(Rgba.GetData(), Rgba.Num(), W, H, ERGBFormat::RGBA, 8));
	const TArray64<uint8> Png = Encoder->GetCompressed();
	TArray<uint8> Out;

	// Image data cut in half: the header reads, the pixels do not.
	TSharedPtr<IImageWrapper> Decoder = Wrapper(EImageFormat::PNG);
	ASSERT_TRUE(Decoder->SetCompressed(Png.GetData(), Png.Num() / 2));
	EXPECT_FALSE(Decoder->GetRaw(ERGBFormat::BGRA, 8, Out));
	// The signature and the IHDR chunk take 33 bytes, so 20 bytes end inside the header.
	EXPECT_FALSE(Decoder->SetCompressed(Png.GetData(), 20)) << "header cut short";
	// A refused SetCompressed must also clear what the previous file left behind; otherwise the
	// old size would remain and GetRaw could work from stale data.
	EXPECT_EQ(Decoder->GetWidth(), 0);
	EXPECT_FALSE(Decoder->GetRaw(ERGBFormat::BGRA, 8, Out));

	// Damaged compressed bytes fail their checksum.
	TArray64<uint8> Corrupt = Png;
	// These bytes lie beyond the 33 bytes of signature and header, so SetCompressed still succeeds
	// and the damage shows up in GetRaw. XOR with a nonzero value is certain to change each of
	// them.
	for (int32 Index = 60; Index < 90; ++Index)
	{
		Corrupt[Index] ^= 0x5A;
	}
	ASSERT_TRUE(Decoder->SetCompressed(Corrupt.GetData(), Corrupt.Num()));
	EXPECT_FALSE(Decoder->GetRaw(ERGBFormat::BGRA, 8, Out));

	// A damaged header checksum, and bytes that are not PNG at all.
	TArray64<uint8> BadHeader = Png;
	// Offset 29 is the first byte of the header's checksum; the size fields themselves stay
	// intact.
	BadHeader[29] ^= 0xFF;
	EXPECT_FALSE(Decoder->SetCompressed(BadHeader.GetData(), BadHeader.Num()));
	const uint8 Jpeg[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 0x10};
	EXPECT_FALSE(Decoder->SetCompressed(Jpeg, sizeof(Jpeg)));
	EXPECT_FALSE(Decoder->SetCompressed(nullptr, 0));

	// Random damage of every kind ends in a refusal or a decode, never a crash.
	std::mt19937 Random(1234);
	for (int32 Round = 0; Round < 300; ++Round)
	{
		TArray64<uint8> Damaged = Png;
		const int32 Flips = 1 + int32(Random() % 8);
		for (int32 Flip = 0; Flip < Flips; ++Flip)
		{
			Damaged[int32(Random() % uint32(Damaged.Num()))] = uint8(Random());
		}
		// One round in three also shortens the file, to anything from 0 bytes up to one less than
		// its length.
		const int32 Size = (Round % 3 == 0) ? int32(Random() % uint32(Damaged.Num())) : Damaged.Num();
		TSharedPtr<IImageWrapper> Fuzz = Wrapper(EImageFormat::PNG);
		// Either outcome is accepted, as damage may leave a readable picture. If decoding
		// succeeds, the output must match the size the decoder itself reports.
		if (Fuzz->SetCompressed(Damaged.GetData(), Size) && Fuzz->GetRaw(ERGBFormat::BGRA, 8, Out))
		{
			EXPECT_EQ(Out.Num(), Fuzz->GetWidth() * Fuzz->GetHeight() * 4);
		}
	}
}

TEST(ImageWrapperTest, SizeLimitsAreCheckedBeforeDecoding)
{
	TSharedPtr<IImageWrapper> Decoder = Wrapper(EImageFormat::PNG);
	// One row of 16384 one-bit pixels is 2048 bytes, which this small file could hold at deflate's
	// ratios, so this size passes where the square one further down does not.
	const TArray<uint8> Widest = PngWithSize(16384, 1);
	const TArray<uint8> TooWide = PngWithSize(16385, 1);
	const TArray<uint8> TooTall = PngWithSize(1, 0x7FFFFFFF);
	EXPECT_TRUE(Decoder->SetCompressed(Widest.GetData(), Widest.Num())) << "the widest accepted size reads its header";
	EXPECT_EQ(Decoder->GetWidth(), 16384);
	EXPECT_FALSE(Decoder->SetCompressed(TooWide.GetData(), TooWide.Num()));
	EXPECT_FALSE(Decoder->SetCompressed(TooTall.GetData(), TooTall.Num()));
	// A size within the limits that the file's bytes cannot hold: 16384 x 16384 one-bit pixels need
	// more than 32 KB even at deflate's largest ratio, and this file has 67 bytes.
	const TArray<uint8> Largest = PngWithSize(16384, 16384);
	EXPECT_FALSE(Decoder->SetCompressed(Largest.GetData(), Largest.Num()));

	const uint8 Pixel[4] = {};
	TSharedPtr<IImageWrapper> Encoder = Wrapper(EImageFormat::PNG);
	EXPECT_FALSE(Encoder->SetRaw(Pixel, sizeof(Pixel), 0, 1, ERGBFormat::RGBA, 8));
	EXPECT_FALSE(Encoder->SetRaw(Pixel, sizeof(Pixel), 1, 1, ERGBFormat::Invalid, 8));
	EXPECT_FALSE(Encoder->SetRaw(Pixel, sizeof(Pixel), 1, 1, ERGBFormat::RGBA, 16));
	EXPECT_FALSE(Encoder->SetRaw(Pixel, sizeof(Pixel), 2, 1, ERGBFormat::RGBA, 8)) << "fewer bytes than pixels";
	// The stated size is far larger than the real 4-byte buffer, so the refusal has to come from
	// the numbers alone, before a pixel is read. It also rules out "too few bytes" as the cause:
	// 20000 exceeds the side limit of 16384.
	EXPECT_FALSE(Encoder->SetRaw(Pixel, 1ll << 40, 20000, 20000, ERGBFormat::RGBA, 8));

	// A BMP whose header claims a huge image but holds a few bytes.
	TArray<uint8> Bmp = MakeBmp(2, 2, 24, false, TArray<uint8>({0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
	// Overwrites the low two bytes of the width with 0x4000, which is 16384 and still within the
	// side limit. Two rows would need 2 x 49,152 bytes, but the file has 70 in total, so the
	// missing bytes are the reason to refuse it.
	Bmp[18] = 0x00;
	Bmp[19] = 0x40;
	TSharedPtr<IImageWrapper> BmpDecoder = Wrapper(EImageFormat::BMP);
	EXPECT_FALSE(BmpDecoder->SetCompressed(Bmp.GetData(), Bmp.Num()));
}

// The side, the bytes and a progressive JPEG's scans are settings: lowered, pictures within the
// defaults are refused before they are decoded.
TEST(ImageWrapperTest, PicturesPastTheSettingsOfSideBytesAndScansAreRefused)
{
	VornicTests::FScratchFolder Folder("vornic-imagewrapper");
	ASSERT_TRUE(Folder.IsValid());
	// ImageMagick's progressive JPEG of ten scans.
	ASSERT_TRUE(Folder.Run("convert -size 64x64 gradient:red-blue -interlace JPEG progressive.jpg"));
	const std::string Progressive = Folder.Read("progressive.jpg");
	ASSERT_FALSE(Progressive.empty());
	// True when both the header and the pixels are accepted, so a false result does not tell which
	// of the two steps refused. A fresh codec per call keeps the cases apart.
	auto Decodes = [](EImageFormat Format, const void* Bytes, int64 Size) {
		TSharedPtr<IImageWrapper> Decoder = Wrapper(Format);
		TArray<uint8> Out;
		return Decoder->SetCompressed(Bytes, Size) && Decoder->GetRaw(ERGBFormat::BGRA, 8, Out);
	};
	// One pixel wider than the limit of 100 set below.
	const TArray<uint8> Wide = PngWithSize(101, 1);
	const TArray<uint8> Rgba = MakeRgba(20, 20);
	TSharedPtr<IImageWrapper> Encoder = Wrapper(EImageFormat::PNG);
	ASSERT_TRUE(Encoder->SetRaw(Rgba.GetData(), Rgba.Num(), 20, 20, ERGBFormat::RGBA, 8));
	const TArray64<uint8> Square = Encoder->GetCompressed();
	// These inputs must pass under the default settings first, which ties the refusals below to
	// the lowered values. Wide is checked by its header alone because its pixel data does not fit
	// its stated size.
	EXPECT_TRUE(Wrapper(EImageFormat::PNG)->SetCompressed(Wide.GetData(), Wide.Num()));
	EXPECT_TRUE(Decodes(EImageFormat::PNG, Square.GetData(), Square.Num()));
	EXPECT_TRUE(Decodes(EImageFormat::JPEG, Progressive.data(), int64(Progressive.size())));
	{
		const VornicTests::FScopedSetting Side(TEXT("ImageWrapper"), TEXT("MaxPictureSide"), TEXT("100"));
		EXPECT_FALSE(Wrapper(EImageFormat::PNG)->SetCompressed(Wide.GetData(), Wide.Num()));
	}
	{
		// 20 x 20 pixels decode to 1,600 bytes.
		const VornicTests::FScopedSetting Bytes(TEXT("ImageWrapper"), TEXT("MaxPictureBytes"), TEXT("1024"));
		EXPECT_FALSE(Decodes(EImageFormat::PNG, Square.GetData(), Square.Num()));
	}
	{
		const VornicTests::FScopedSetting Scans(TEXT("ImageWrapper"), TEXT("MaxJpegScans"), TEXT("2"));
		EXPECT_FALSE(Decodes(EImageFormat::JPEG, Progressive.data(), int64(Progressive.size())));
	}
}

TEST(ImageWrapperTest, JpegRoundTripsWithinTolerance)
{
	constexpr int32 W = 48, H = 32;
	const TArray<uint8> Rgba = MakeRgba(W, H);
	TSharedPtr<IImageWrapper> Encoder = Wrapper(EImageFormat::JPEG);
	ASSERT_TRUE(Encoder->SetRaw(Rgba.GetData(), Rgba.Num(), W, H, ERGBFormat::RGBA, 8));
	const TArray64<uint8> High = Encoder->GetCompressed(95);
	const TArray64<uint8> Low = Encoder->GetCompressed(10);
	ASSERT_GT(High.Num(), 0);
	EXPECT_LT(Low.Num(), High.Num());
	EXPECT_EQ(Module().DetectImageFormat(High.GetData(), High.Num()), EImageFormat::JPEG);

	TSharedPtr<IImageWrapper> Decoder = Wrapper(EImageFormat::JPEG);
	ASSERT_TRUE(Decoder->SetCompressed(High.GetData(), High.Num()));
	EXPECT_EQ(Decoder->GetWidth(), W);
	EXPECT_EQ(Decoder->GetHeight(), H);
	// Colour JPEGs report RGBA although the file stores no alpha.
	EXPECT_EQ(Decoder->GetFormat(), ERGBFormat::RGBA);
	TArray<uint8> Bgra;
	ASSERT_TRUE(Decoder->GetRaw(ERGBFormat::BGRA, 8, Bgra));
	ASSERT_EQ(Bgra.Num(), Rgba.Num());
	int32 MaxError = 0;
	for (int32 Index = 0; Index < Rgba.Num(); Index += 4)
	{
		// JPEG keeps no alpha: pixels come back opaque, channels swizzled.
		EXPECT_EQ(Bgra[Index + 3], 255);
		for (int32 C = 0; C < 3; ++C)
		{
			// Offset 2 - C undoes the channel swap: red, C = 0, is byte 2 in BGRA. Keeping the
			// largest error gives one check for the whole picture.
			MaxError = std::max(MaxError, std::abs(int32(Bgra[Index + 2 - C]) - int32(Rgba[Index + C])));
		}
	}
	EXPECT_LE(MaxError, 12);

	// Grayscale output from colour input, read back as one channel.
	TSharedPtr<IImageWrapper> GrayEncoder = Wrapper(EImageFormat::GrayscaleJPEG);
	ASSERT_TRUE(GrayEncoder->SetRaw(Rgba.GetData(), Rgba.Num(), W, H, ERGBFormat::RGBA, 8));
	const TArray64<uint8> Gray = GrayEncoder->GetCompressed();
	// The plain JPEG decoder reads the single-channel file; the layout comes from the file and not
	// from the format the wrapper was created with.
	ASSERT_TRUE(Decoder->SetCompressed(Gray.GetData(), Gray.Num()));
	EXPECT_EQ(Decoder->GetFormat(), ERGBFormat::Gray);
	TArray<uint8> GrayPixels;
	ASSERT_TRUE(Decoder->GetRaw(ERGBFormat::Gray, 8, GrayPixels));
	EXPECT_EQ(GrayPixels.Num(), W * H);

	// Damaged and cut JPEG data never crashes.
	std::mt19937 Random(99);
	TArray<uint8> Out;
	for (int32 Round = 0; Round < 200; ++Round)
	{
		TArray64<uint8> Damaged = High;
		for (int32 Flip = 0; Flip < 4; ++Flip)
		{
			Damaged[int32(Random() % uint32(Damaged.Num()))] = uint8(Random());
		}
		const int32 Size = (Round % 2 == 0) ? int32(Random() % uint32(Damaged.Num())) : Damaged.Num();
		TSharedPtr<IImageWrapper> Fuzz = Wrapper(EImageFormat::JPEG);
		if (Fuzz->SetCompressed(Damaged.GetData(), Size) && Fuzz->GetRaw(ERGBFormat::RGBA, 8, Out))
		{
			EXPECT_EQ(Out.Num(), Fuzz->GetWidth() * Fuzz->GetHeight() * 4);
		}
	}
}

TEST(ImageWrapperTest, BmpDecodesBothRowOrders)
{
	// 3x2 pixels (so 24-bit rows need padding), top row first.
	const TArray<uint8> Bgra = {1, 2, 3, 10, 4, 5, 6, 20, 7, 8, 9, 30, 11, 12, 13, 40, 14, 15, 16, 50, 17, 18, 19, 60};
	const struct { int32 Bits; bool bTopDown; } Cases[] = {{24, false}, {24, true}, {32, false}, {32, true}};
	for (const auto& Case : Cases)
	{
		const TArray<uint8> File = MakeBmp(3, 2, Case.Bits, Case.bTopDown, Bgra);
		TSharedPtr<IImageWrapper> Decoder = Wrapper(EImageFormat::BMP);
		ASSERT_TRUE(Decoder->SetCompressed(File.GetData(), File.Num())) << Case.Bits;
		EXPECT_EQ(Decoder->GetWidth(), 3);
		// The height is positive in the top-down cases too, where the file itself stores -2.
		EXPECT_EQ(Decoder->GetHeight(), 2);
		EXPECT_EQ(Decoder->GetFormat(), ERGBFormat::BGRA);
		TArray<uint8> Out;
		ASSERT_TRUE(Decoder->GetRaw(ERGBFormat::BGRA, 8, Out));
		TArray<uint8> Expected = Bgra;
		// 24-bit files carry no alpha, so opaque is expected; the 32-bit cases must give back the
		// values 10 to 60 unchanged.
		if (Case.Bits == 24)
		{
			for (int32 Index = 3; Index < Expected.Num(); Index += 4)
			{
				Expected[Index] = 255;
			}
		}
		EXPECT_EQ(Out, Expected) << Case.Bits << " bits, top-down " << Case.bTopDown;

		// Cut anywhere, the file is refused.
		EXPECT_FALSE(Decoder->SetCompressed(File.GetData(), File.Num() - 4)) << "a row short";
		// 30 bytes end inside the 54-byte headers.
		EXPECT_FALSE(Decoder->SetCompressed(File.GetData(), 30));
	}

	// A 32-bit file whose fourth bytes are all zero is opaque.
	const TArray<uint8> NoAlpha = {1, 2, 3, 0, 4, 5, 6, 0};
	const TArray<uint8> File = MakeBmp(2, 1, 32, false, NoAlpha);
	TSharedPtr<IImageWrapper> Decoder = Wrapper(EImageFormat::BMP);
	TArray<uint8> Out;
	ASSERT_TRUE(Decoder->SetCompressed(File.GetData(), File.Num()));
	ASSERT_TRUE(Decoder->GetRaw(ERGBFormat::RGBA, 8, Out));
	EXPECT_EQ(Out, TArray<uint8>({3, 2, 1, 255, 6, 5, 4, 255}));
	// After SetCompressed, GetCompressed returns the file instead of encoding again; the lengths
	// are what is compared here.
	EXPECT_TRUE(Decoder->GetCompressed().Num() == File.Num()) << "the compressed bytes that were set";
}

TEST(ImageWrapperTest, JpegThatEndsEarlyIsRefused)
{
	constexpr int32 W = 64, H = 64;
	const TArray<uint8> Rgba = MakeRgba(W, H);
	TSharedPtr<IImageWrapper> Encoder = Wrapper(EImageFormat::JPEG);
	ASSERT_TRUE(Encoder->SetRaw(Rgba.GetData(), Rgba.Num(), W, H, ERGBFormat::RGBA, 8));
	const TArray64<uint8> Jpeg = Encoder->GetCompressed(90);
	ASSERT_GT(Jpeg.Num(), 400);
	TArray<uint8> Out;

	TSharedPtr<IImageWrapper> Decoder = Wrapper(EImageFormat::JPEG);
	// libjpeg would fill the missing rows with grey and call it a picture.
	ASSERT_TRUE(Decoder->SetCompressed(Jpeg.GetData(), Jpeg.Num() * 2 / 3));
	EXPECT_FALSE(Decoder->GetRaw(ERGBFormat::BGRA, 8, Out));
	// The whole file still decodes with the same wrapper.
	ASSERT_TRUE(Decoder->SetCompressed(Jpeg.GetData(), Jpeg.Num()));
	// The failed decode before this must leave nothing behind that affects the next file.
	EXPECT_TRUE(Decoder->GetRaw(ERGBFormat::BGRA, 8, Out));
	EXPECT_EQ(Out.Num(), W * H * 4);
}

TEST(ImageWrapperTest, JpegHeaderStatingMorePixelsThanItsBytesCanHoldIsRefused)
{
	constexpr int32 W = 64, H = 64;
	const TArray<uint8> Rgba = MakeRgba(W, H);
	TSharedPtr<IImageWrapper> Encoder = Wrapper(EImageFormat::JPEG);
	ASSERT_TRUE(Encoder->SetRaw(Rgba.GetData(), Rgba.Num(), W, H, ERGBFormat::RGBA, 8));
	TArray64<uint8> Jpeg = Encoder->GetCompressed(90);
	// The frame header (SOF0: FF C0, length, precision, height, width) states 16000 x 16000.
	int64 Frame = 2;
	// Starts after the two-byte start marker and moves byte by byte. The bound keeps offsets up to
	// Frame + 8, the last byte of the width, inside the array; if no marker is found, the
	// assertion below stops the test.
	while (Frame + 9 < Jpeg.Num() && !(Jpeg[Frame] == 0xFF && Jpeg[Frame + 1] == 0xC0))
	{
		++Frame;
	}
	ASSERT_LT(Frame + 9, Jpeg.Num());
	// Height is at offset 5 and width at 7, high byte first, so 16000 is written as 3E 80. That is
	// under the side limit, and 16000 x 16000 x 4 = 1,024,000,000 bytes is under 1 GiB, so neither
	// default limit explains the refusal: the file is too short for that many pixels.
	for (const int64 At : {Frame + 5, Frame + 7})
	{
		Jpeg[At] = uint8(16000 >> 8);
		Jpeg[At + 1] = uint8(16000 & 0xFF);
	}
	TSharedPtr<IImageWrapper> Decoder = Wrapper(EImageFormat::JPEG);
	EXPECT_FALSE(Decoder->SetCompressed(Jpeg.GetData(), Jpeg.Num()));
}
