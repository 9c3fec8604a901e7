// Pictures made into textures: PNG and JPEG files made by others decode into textures of their
// size and colours; bytes that are no picture are refused with one log line.
#include "Engine/Texture2D.h"
#include "ImageUtils.h"
#include "Misc/OutputDeviceMemory.h"
#include "Tests/ScopedSetting.h"
#include "Tests/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>

namespace
{
	TArray<uint8> BytesOf(const std::string& Text)
	{
		TArray<uint8> Out;
		Out.Append(reinterpret_cast<const uint8*>(Text.data()), int32(Text.size()));
		return Out;
	}

	const uint8* PixelsOf(UTexture2D* Texture)
	{
		return Texture->GetPlatformData()->Mips[0].BulkData.GetData().GetData();
	}
}

TEST(ImageUtils, APngAndAJpegBecomeTexturesOfTheirSizeAndColours)
{
	VornicTests::FScratchFolder Folder("vornic-imageutils");
	ASSERT_TRUE(Folder.IsValid());
	// ImageMagick draws a 3 x 2 picture: red, green, blue over white, black, half-transparent grey.
	ASSERT_TRUE(Folder.Run("convert -size 1x1 xc:red xc:lime xc:blue +append \\( xc:white xc:black 'xc:rgba(128,128,128,0.5)' +append \\) -append PNG32:tiny.png"));
	UTexture2D* Tiny = FImageUtils::ImportBufferAsTexture2D(BytesOf(Folder.Read("tiny.png")));
	ASSERT_NE(Tiny, nullptr);
	EXPECT_EQ(Tiny->GetSizeX(), 3);
	EXPECT_EQ(Tiny->GetSizeY(), 2);
	EXPECT_EQ(Tiny->GetPixelFormat(), PF_B8G8R8A8);
	EXPECT_TRUE(Tiny->SRGB);
	const uint8 Expected[6][4] = {{0, 0, 255, 255}, {0, 255, 0, 255}, {255, 0, 0, 255}, {255, 255, 255, 255}, {0, 0, 0, 255}, {128, 128, 128, 128}};
	const uint8* Pixels = PixelsOf(Tiny);
	for (int32 P = 0; P < 6; ++P)
	{
		for (int32 C = 0; C < 4; ++C)
		{
			EXPECT_NEAR(Pixels[P * 4 + C], Expected[P][C], 1) << "pixel " << P << " channel " << C;
		}
	}

	// Debian's picture of the earth, a JPEG of the size ImageMagick reports.
	const char* Earth = "/usr/share/xplanet/images/earth.jpg";
	ASSERT_TRUE(Folder.Run(std::string("(identify -format '%w %h' ") + Earth + " > size.txt)"));
	int32 Width = 0;
	int32 Height = 0;
	ASSERT_EQ(std::sscanf(Folder.Read("size.txt").c_str(), "%d %d", &Width, &Height), 2);
	UTexture2D* Globe = FImageUtils::ImportFileAsTexture2D(FString(Earth));
	ASSERT_NE(Globe, nullptr);
	EXPECT_EQ(Globe->GetSizeX(), Width);
	EXPECT_EQ(Globe->GetSizeY(), Height);
}

TEST(ImageUtils, BytesThatAreNoPictureAreRefusedWithOneLogLine)
{
	VornicTests::FScratchFolder Folder("vornic-imageutils");
	ASSERT_TRUE(Folder.Run("convert -size 64x64 gradient:red-blue PNG24:whole.png"));
	const std::string Whole = Folder.Read("whole.png");
	std::string Damaged = Whole;
	for (size_t I = Damaged.size() / 2; I < Damaged.size(); ++I)
	{
		Damaged[I] = '\0';
	}
	struct FCase
	{
		const char* Name;
		std::string Bytes;
	};
	const FCase Cases[] = {
		{"nothing", ""},
		{"text", "<html>Not Found</html>"},
		{"the first half of a PNG", Whole.substr(0, Whole.size() / 2)},
		{"a PNG whose second half is zeros", Damaged},
		{"a PNG signature alone", Whole.substr(0, 8)},
	};
	for (const FCase& Case : Cases)
	{
		FScopedLogCapture Log;
		EXPECT_EQ(FImageUtils::ImportBufferAsTexture2D(BytesOf(Case.Bytes)), nullptr) << Case.Name;
		EXPECT_EQ(Log.CountMatching(TEXT("Cannot make a texture")), 1) << Case.Name;
		EXPECT_EQ(Log.Num(), 1) << Case.Name;
	}
	FScopedLogCapture Log;
	EXPECT_EQ(FImageUtils::ImportFileAsTexture2D(FString(UTF8_TO_TCHAR(Folder.Path("missing.png").c_str()))), nullptr);
	EXPECT_EQ(Log.Num(), 1);
}

TEST(ImageUtils, APictureOfMorePixelsThanTheSettingAllowsIsRefusedWithOneLogLine)
{
	VornicTests::FScratchFolder Folder("vornic-imageutils");
	ASSERT_TRUE(Folder.Run("convert -size 64x32 gradient:red-blue PNG24:wide.png"));
	const TArray<uint8> Wide = BytesOf(Folder.Read("wide.png"));
	ASSERT_NE(FImageUtils::ImportBufferAsTexture2D(Wide), nullptr) << "2,048 pixels are within the default";
	const VornicTests::FScopedSetting Pixels(TEXT("ImageWrapper"), TEXT("MaxImportPixels"), TEXT("2047"));
	FScopedLogCapture Log;
	EXPECT_EQ(FImageUtils::ImportBufferAsTexture2D(Wide), nullptr);
	EXPECT_EQ(Log.CountMatching(TEXT("a picture of a size that is not allowed")), 1);
}
