// Decoding of QR codes drawn by qrencode and turned into 8-bit grey frames by ImageMagick.
#include "QuircReader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <stdlib.h>
#include <unistd.h>

namespace
{
// Rows are packed, Width bytes each. A default frame with zero size stands for a failed read.
struct FGreyFrame
{
	int32 Width = 0;
	int32 Height = 0;
	std::vector<uint8> Pixels;
};

class QuircReaderTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		std::string Pattern = ::testing::TempDir() + "quirc-XXXXXX";
		ASSERT_NE(mkdtemp(Pattern.data()), nullptr);
		// Set after mkdtemp has succeeded, so Dir stays empty on failure and TearDown then runs no
		// delete command.
		Dir = Pattern;
	}

	void TearDown() override
	{
		if (!Dir.empty())
		{
			std::system(("rm -rf '" + Dir + "'").c_str());
		}
	}

	// Draws Payload (raw bytes, written to a file so that any byte survives) as a QR code with
	// qrencode, applies the ImageMagick options and reads the result as an 8-bit grey frame.
	// GCC 12 warns falsely (-Warray-bounds, -Wstringop-overflow) about the strings joined here once their
	// copies are inlined.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
	FGreyFrame MakeCode(const std::string& Payload, const std::string& ConvertOptions = "", const std::string& Name = "code")
	{
		const std::string Data = Dir + "/" + Name + ".bin";
		const std::string Png = Dir + "/" + Name + ".png";
		const std::string Pgm = Dir + "/" + Name + ".pgm";
		// The temporary stream is closed at the end of this statement, so the bytes are on disk
		// before qrencode reads them.
		std::ofstream(Data, std::ios::binary).write(Payload.data(), std::streamsize(Payload.size()));
		// Byte mode, 6 pixels per module and a margin of 4 modules. The corner tests depend on the
		// last two: 4 x 6 = 24 pixels of border.
		const std::string Encode = std::string("'") + VORNIC_QRENCODE + "' -8 -s 6 -m 4 -r '" + Data + "' -o '" + Png + "'";
		// ConvertOptions stands after the input file, so an option such as "-rotate 90" acts on
		// the loaded picture before it is turned into grey.
		const std::string Convert = std::string("'") + VORNIC_CONVERT + "' '" + Png + "' " + ConvertOptions +
									" -colorspace gray -depth 8 'pgm:" + Pgm + "'";
		// ASSERT macros need a function returning void, so failures are recorded here and the
		// tests stop themselves by checking Width.
		EXPECT_EQ(std::system(Encode.c_str()), 0) << Encode;
		EXPECT_EQ(std::system(Convert.c_str()), 0) << Convert;
		return ReadPgm(Pgm);
	}
#pragma GCC diagnostic pop

	static FGreyFrame ReadPgm(const std::string& Path)
	{
		FGreyFrame Frame;
		std::ifstream In(Path, std::ios::binary);
		std::string Magic;
		int MaxValue = 0;
		In >> Magic >> Frame.Width >> Frame.Height >> MaxValue;
		// Exactly one whitespace byte separates the header from the pixels. Skipping more would
		// swallow pixels whose values happen to be whitespace codes.
		In.get();
		EXPECT_EQ(Magic, "P5");
		EXPECT_EQ(MaxValue, 255);
		if (Magic != "P5" || Frame.Width <= 0 || Frame.Height <= 0)
		{
			return FGreyFrame();
		}
		Frame.Pixels.resize(size_t(Frame.Width) * size_t(Frame.Height));
		In.read(reinterpret_cast<char*>(Frame.Pixels.data()), std::streamsize(Frame.Pixels.size()));
		// Reading exactly the expected count leaves the stream good; a short file sets the fail
		// bit.
		EXPECT_TRUE(In.good()) << Path;
		return Frame;
	}

	static TArray<FQRDetection> Decode(const FGreyFrame& Frame, bool bExpectFound = true)
	{
		TArray<FQRDetection> Found;
		EXPECT_EQ(FQuircReader::DecodeFromLuma(Frame.Pixels.data(), Frame.Width, Frame.Height, Frame.Width, Found), bExpectFound);
		return Found;
	}

	std::string Dir;
};

std::string Utf8(const FString& Text)
{
	return std::string(TCHAR_TO_UTF8(*Text));
}

// Corners within a few pixels of where the drawing put them.
void ExpectCornersNear(const FQRDetection& Code, const std::vector<FVector2D>& Expected)
{
	// Fatal, because the loop below indexes four corners.
	ASSERT_EQ(Code.Corners.Num(), 4);
	for (int32 Corner = 0; Corner < 4; ++Corner)
	{
		EXPECT_NEAR(Code.Corners[Corner].X, Expected[Corner].X, 6.0) << "corner " << Corner;
		EXPECT_NEAR(Code.Corners[Corner].Y, Expected[Corner].Y, 6.0) << "corner " << Corner;
		// The cast drops a fraction, so 24.0 passes and 24.5 would not.
		EXPECT_EQ(Code.Corners[Corner].X, double(int32(Code.Corners[Corner].X))) << "whole pixels";
	}
}
} // namespace

TEST_F(QuircReaderTest, DecodesTextAndCornersInTheCodesOwnOrder)
{
	// The literal is split after \xbc because the following "c" is itself a hex digit and would be
	// drawn into the escape.
	const std::string Link = "https://packages.example.org/open?id=42&name=K\xc3\xbc" "che";
	const FGreyFrame Frame = MakeCode(Link);
	ASSERT_GT(Frame.Width, 0);
	const TArray<FQRDetection> Found = Decode(Frame);
	ASSERT_EQ(Found.Num(), 1);
	EXPECT_EQ(Utf8(Found[0].Text), Link);
	// Quiet zone of 4 modules of 6 pixels on every side.
	const double Near = 24.0;
	const double Far = double(Frame.Width) - 24.0;
	ExpectCornersNear(Found[0], {{Near, Near}, {Far, Near}, {Far, Far}, {Near, Far}});
}

TEST_F(QuircReaderTest, CornersTurnWithTheCode)
{
	// Turned a quarter clockwise: the code's own top-left is now the frame's top-right.
	const FGreyFrame Frame = MakeCode("turned", "-rotate 90");
	ASSERT_GT(Frame.Width, 0);
	const TArray<FQRDetection> Found = Decode(Frame);
	ASSERT_EQ(Found.Num(), 1);
	EXPECT_EQ(Utf8(Found[0].Text), "turned");
	const double Near = 24.0;
	const double Far = double(Frame.Width) - 24.0;
	// The expected list starts at the frame's top-right, since the first corner is the code's own
	// top-left. Corners sorted by frame position would fail here.
	ExpectCornersNear(Found[0], {{Far, Near}, {Far, Far}, {Near, Far}, {Near, Near}});
}

TEST_F(QuircReaderTest, TextEndsAtTheFirstZeroByte)
{
	// The explicit length, 6 + 1 + 5 = 12, keeps the zero byte and what follows it; built from the
	// bare literal, the string would end after "before".
	const FGreyFrame Frame = MakeCode(std::string("before\0after", 12));
	ASSERT_GT(Frame.Width, 0);
	const TArray<FQRDetection> Found = Decode(Frame);
	ASSERT_EQ(Found.Num(), 1);
	EXPECT_EQ(Utf8(Found[0].Text), "before");
}

TEST_F(QuircReaderTest, EveryCodeOfAFrameIsReported)
{
	// Separate names keep the two codes' intermediate files apart.
	const FGreyFrame Left = MakeCode("left code", "", "left");
	const FGreyFrame Right = MakeCode("right code, a longer one", "", "right");
	ASSERT_GT(Left.Width, 0);
	ASSERT_GT(Right.Width, 0);
	FGreyFrame Both;
	Both.Width = Left.Width + Right.Width;
	Both.Height = std::max(Left.Height, Right.Height);
	// Starts all white, so the area below the shorter code looks like more of its quiet margin.
	Both.Pixels.assign(size_t(Both.Width) * size_t(Both.Height), 255);
	for (int32 Row = 0; Row < Both.Height; ++Row)
	{
		for (int32 Col = 0; Col < Both.Width; ++Col)
		{
			const bool bLeft = Col < Left.Width;
			const FGreyFrame& From = bLeft ? Left : Right;
			// Column within the source picture: with a left width of 200, column 230 of the joined
			// frame is column 30 of the right one.
			const int32 X = bLeft ? Col : Col - Left.Width;
			if (Row < From.Height)
			{
				Both.Pixels[size_t(Row) * size_t(Both.Width) + size_t(Col)] = From.Pixels[size_t(Row) * size_t(From.Width) + size_t(X)];
			}
		}
	}
	const TArray<FQRDetection> Found = Decode(Both);
	ASSERT_EQ(Found.Num(), 2);
	std::vector<std::string> Texts = {Utf8(Found[0].Text), Utf8(Found[1].Text)};
	// Sorted so that the test does not depend on the order in which the decoder reports codes.
	std::sort(Texts.begin(), Texts.end());
	EXPECT_EQ(Texts, (std::vector<std::string>{"left code", "right code, a longer one"}));
}

TEST_F(QuircReaderTest, RowsAreReadAtTheStride)
{
	const FGreyFrame Frame = MakeCode("strided");
	ASSERT_GT(Frame.Width, 0);
	// Each row followed by black padding that must not be read as part of the picture.
	const int32 Stride = Frame.Width + 37;
	std::vector<uint8> Padded(size_t(Stride) * size_t(Frame.Height), 0);
	for (int32 Row = 0; Row < Frame.Height; ++Row)
	{
		std::copy_n(Frame.Pixels.data() + size_t(Row) * size_t(Frame.Width), Frame.Width, Padded.data() + size_t(Row) * size_t(Stride));
	}
	TArray<FQRDetection> Found;
	ASSERT_TRUE(FQuircReader::DecodeFromLuma(Padded.data(), Frame.Width, Frame.Height, Stride, Found));
	ASSERT_EQ(Found.Num(), 1);
	EXPECT_EQ(Utf8(Found[0].Text), "strided");

	// A stride below the width is refused, and earlier results are emptied.
	EXPECT_FALSE(FQuircReader::DecodeFromLuma(Frame.Pixels.data(), Frame.Width, Frame.Height, Frame.Width - 1, Found));
	EXPECT_EQ(Found.Num(), 0);
}

TEST(QuircReader, FramesWithoutACodeDecodeNothing)
{
	// The seed is fixed and the standard defines this generator's output, so the noise is the same
	// on each run.
	std::mt19937 Random(7);
	std::vector<uint8> Noise(640 * 480);
	for (uint8& Pixel : Noise)
	{
		Pixel = uint8(Random() & 0xff);
	}
	const std::vector<uint8> Black(640 * 480, 0);
	const std::vector<uint8> White(640 * 480, 255);
	const uint8 Tiny[4] = {0, 255, 255, 0};

	struct FCase
	{
		const char* Name;
		const uint8* Luma;
		int32 Width;
		int32 Height;
		int32 Stride;
	};
	// The negative size multiplies to a positive 307200, so each side has to be checked by itself.
	// The last case claims 65536 x 65536 = 4294967296 pixels, above the int32 limit, and must be
	// refused before the much smaller buffer is read.
	const FCase Cases[] = {
		{"noise", Noise.data(), 640, 480, 640},
		{"black", Black.data(), 640, 480, 640},
		{"white", White.data(), 640, 480, 640},
		{"one pixel", Tiny, 1, 1, 1},
		{"two by two", Tiny, 2, 2, 2},
		{"one row", White.data(), 640, 1, 640},
		{"one column", White.data(), 1, 480, 1},
		{"null", nullptr, 640, 480, 640},
		{"zero width", White.data(), 0, 480, 640},
		{"zero height", White.data(), 640, 0, 640},
		{"negative size", White.data(), -640, -480, 640},
		{"negative stride", White.data(), 640, 480, -640},
		{"too large", White.data(), 0x10000, 0x10000, 0x10000},
	};
	for (const FCase& Case : Cases)
	{
		TArray<FQRDetection> Found;
		// Starts with one stale entry, so a count of 0 afterwards shows that even a refused call
		// empties the array.
		Found.AddDefaulted();
		EXPECT_FALSE(FQuircReader::DecodeFromLuma(Case.Luma, Case.Width, Case.Height, Case.Stride, Found)) << Case.Name;
		EXPECT_EQ(Found.Num(), 0) << Case.Name;
	}
}
