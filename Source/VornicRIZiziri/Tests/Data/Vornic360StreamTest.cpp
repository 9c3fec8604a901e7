// 360 image records and their stream thread: files decode to the same pixels ImageMagick reads,
// requests come back decoded or failed (and can be asked again), and the thread sleeps when idle.
#include "Data/Vornic360ImageData.h"
#include "Data/Vornic360TextureStream.h"
#include "Engine/Texture2D.h"
#include "HAL/PlatformProcess.h"
#include "TextureResource.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace
{
	// Source of the small test images, and itself the large 2048 x 1024 case.
	const char* const Earth = "/usr/share/xplanet/images/earth.jpg";

	// Prefers the version 6 binary by its full path and otherwise leaves it to the shell to find
	// convert.
	std::string ImageMagick()
	{
		return fs::exists("/usr/bin/convert-im6.q16") ? "/usr/bin/convert-im6.q16" : "convert";
	}

	// Only exit status 0 counts as success, so a command that cannot be started fails like one
	// that reports an error.
	bool Shell(const std::string& Command)
	{
		return std::system(Command.c_str()) == 0;
	}

	// Binary mode keeps the bytes unaltered. A file that cannot be opened gives an empty string,
	// which the size check in SameAsImageMagick then turns into a failure.
	std::string ReadBytes(const fs::path& File)
	{
		std::ifstream In(File, std::ios::binary);
		std::stringstream S;
		S << In.rdbuf();
		return S.str();
	}

	FString Str(const fs::path& Path)
	{
		return FString(Path.string().c_str());
	}

	// Compares BGRA pixels with ImageMagick's own RGB decode of the same file.
	::testing::AssertionResult SameAsImageMagick(const fs::path& File, const TArray<uint8>& Bgra, int32 Width, int32 Height, const fs::path& Dir)
	{
		const fs::path Raw = Dir / "magick.rgb";
		if (!Shell(ImageMagick() + " '" + File.string() + "' -depth 8 rgb:'" + Raw.string() + "'"))
		{
			return ::testing::AssertionFailure() << "convert failed";
		}
		const std::string Rgb = ReadBytes(Raw);
		// RGB takes three bytes a pixel and BGRA four: 256 x 128 gives 98304 and 131072. The check
		// also keeps the loop below inside both buffers, and the int64 casts keep the products
		// from overflowing.
		if (int64(Rgb.size()) != int64(Width) * Height * 3 || int64(Bgra.Num()) != int64(Width) * Height * 4)
		{
			return ::testing::AssertionFailure() << "sizes differ: " << Rgb.size() << " vs " << Bgra.Num();
		}
		for (int64 Pixel = 0; Pixel < int64(Width) * Height; ++Pixel)
		{
			const uint8* Ours = Bgra.GetData() + Pixel * 4;
			const uint8* Theirs = reinterpret_cast<const uint8*>(Rgb.data()) + Pixel * 3;
			// Red and blue swap places between the two layouts, and alpha must be opaque because
			// the RGB file has none to compare with.
			if (Ours[2] != Theirs[0] || Ours[1] != Theirs[1] || Ours[0] != Theirs[2] || Ours[3] != 255)
			{
				return ::testing::AssertionFailure() << "pixel " << Pixel << " differs";
			}
		}
		return ::testing::AssertionSuccess();
	}

	// Waits (without a time limit of its own; ctest's time-out ends a hang) for the condition.
	template <typename Predicate>
	bool Eventually(Predicate Condition)
	{
		// The bound is a number of rounds, not a time, so how long it lasts depends on the
		// machine.
		for (int64 Round = 0; Round < 2000000; ++Round)
		{
			if (Condition())
			{
				return true;
			}
			// Hands the processor over, so the stream thread can make progress even on a single
			// core.
			FPlatformProcess::YieldThread();
		}
		// One last look, in case the condition came true during the final yield.
		return Condition();
	}
}

// Gives each test its own directory of small images. The stream exists only in tests that call
// StartIdle; the others use the decoder or the records directly.
class Vornic360Stream : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// mkdtemp writes the chosen name over the X characters, so this must be a writable array
		// and not a pointer to a literal.
		char Template[] = "/tmp/vornic360XXXXXX";
		ASSERT_NE(mkdtemp(Template), nullptr);
		Dir = Template;
		ASSERT_TRUE(fs::exists(Earth)) << "xplanet-images is installed by scripts/install-deps";
		// A small panorama and a mask made from the real one, in each of the three formats.
		ASSERT_TRUE(Shell(ImageMagick() + " " + Earth + " -resize 256x128 '" + (Dir / "pano.jpg").string() + "'"));
		ASSERT_TRUE(Shell(ImageMagick() + " " + Earth + " -resize 128x64 -threshold 50% '" + (Dir / "mask.png").string() + "'"));
		// BMP3 and TrueColor fix the header version and ask for full colour, so ImageMagick does
		// not choose a palette for so small an image.
		ASSERT_TRUE(Shell(ImageMagick() + " " + Earth + " -resize 64x32 -type TrueColor 'BMP3:" + (Dir / "small.bmp").string() + "'"));
	}

	void TearDown() override
	{
		// The thread is stopped before the directory goes, so it is not reading files while they
		// are removed. In the stop test this is a second call, which StopStreamThread has to
		// tolerate.
		if (Stream)
		{
			Stream->StopStreamThread();
		}
		std::error_code Ignored;
		// The error_code overload does not throw, so a failed removal does not fail the test.
		fs::remove_all(Dir, Ignored);
	}

	// Each record in an outer of its own, as each VR camera holds its own.
	UVornic360ImageData* Record(const fs::path& Image, const fs::path& Mask = fs::path())
	{
		UObject* Camera = NewObject<UVornic360ImageData>(GetTransientPackage());
		return UVornic360ImageData::Create(Camera, Image.empty() ? FString() : Str(Image), Mask.empty() ? FString() : Str(Mask));
	}

	// Starts the stream and waits for its thread to go to sleep.
	void StartIdle()
	{
		Stream = MakeUnique<FVornic360TextureStream>();
		Stream->StartStreamThread();
		ASSERT_TRUE(Stream->IsRunning());
		// Waiting for the sleep gives the tests a settled starting point for counting loop passes.
		ASSERT_TRUE(Eventually([&] { return Stream->IsWaiting(); }));
	}

	// Blocks until a result is there and takes it off the queue. Taking it also ends the record's
	// pending state, so a test that wants to see Exist return true must ask before calling this.
	TSharedPtr<FVornic360TexMem, ESPMode::ThreadSafe> Next()
	{
		TSharedPtr<FVornic360TexMem, ESPMode::ThreadSafe> Out;
		EXPECT_TRUE(Eventually([&] { return Stream->HasLoadedImages(); }));
		EXPECT_TRUE(Stream->DequeueLoadedImage(Out));
		return Out;
	}

	fs::path Dir;
	TUniquePtr<FVornic360TextureStream> Stream;
};

TEST_F(Vornic360Stream, FilesDecodeToImageMagicksPixels)
{
	struct FCase
	{
		fs::path File;
		int32 Width;
		int32 Height;
	};
	const FCase Cases[] = {{Earth, 2048, 1024}, {Dir / "pano.jpg", 256, 128}, {Dir / "mask.png", 128, 64}, {Dir / "small.bmp", 64, 32}};
	for (const FCase& Case : Cases)
	{
		TArray<uint8> Pixels;
		int32 Width = 0, Height = 0;
		ASSERT_TRUE(FVornic360TextureStream::LoadTexture(Str(Case.File), Pixels, Width, Height)) << Case.File;
		EXPECT_EQ(Width, Case.Width);
		EXPECT_EQ(Height, Case.Height);
		EXPECT_TRUE(SameAsImageMagick(Case.File, Pixels, Width, Height, Dir)) << Case.File;
	}
}

TEST_F(Vornic360Stream, OnlyKnownExtensionsOfReadableFilesDecode)
{
	// The copies hold identical bytes under other names, so only the extension can make the
	// outcome differ. mask.jpg turns this round: a known extension over bytes of another format.
	fs::copy_file(Dir / "pano.jpg", Dir / "UPPER.JPG");
	fs::copy_file(Dir / "pano.jpg", Dir / "pano.jpeg");
	fs::copy_file(Dir / "pano.jpg", Dir / "pano.gif");
	fs::copy_file(Dir / "pano.jpg", Dir / "nodot");
	fs::copy_file(Dir / "mask.png", Dir / "mask.jpg");
	struct FCase
	{
		const char* Name;
		bool bDecodes;
	};
	const FCase Cases[] = {{"UPPER.JPG", true}, {"pano.jpeg", true}, {"pano.gif", false}, {"nodot", false}, {"missing.jpg", false},
		{"mask.jpg", false} /* PNG bytes behind a JPEG name */};
	for (const FCase& Case : Cases)
	{
		TArray<uint8> Pixels;
		// One byte and two negative sizes are values no decode would produce, so a failed load
		// that wrote to its outputs would show.
		Pixels.Add(7);
		int32 Width = -3, Height = -4;
		EXPECT_EQ(FVornic360TextureStream::LoadTexture(Str(Dir / Case.Name), Pixels, Width, Height), Case.bDecodes) << Case.Name;
		if (!Case.bDecodes)
		{
			EXPECT_EQ(Pixels.Num(), 1) << "outputs stay as they were: " << Case.Name;
			EXPECT_EQ(Width, -3);
			EXPECT_EQ(Height, -4);
		}
	}
}

TEST_F(Vornic360Stream, SynchronousLoadMakesTexturesAndUnloadReleasesThem)
{
	UVornic360ImageData* Both = Record(Dir / "pano.jpg", Dir / "mask.png");
	Both->LoadTextures();
	ASSERT_NE(Both->Texture360, nullptr);
	ASSERT_NE(Both->TextureMask, nullptr);
	EXPECT_EQ(Both->Texture360->GetSizeX(), 256);
	EXPECT_EQ(Both->TextureMask->GetSizeY(), 64);
	EXPECT_EQ(Both->Texture360->GetPixelFormat(), PF_B8G8R8A8);
	EXPECT_TRUE(Both->Texture360->SRGB);
	// Clamping keeps filtering at the top edge from blending in pixels of the bottom edge.
	EXPECT_EQ(Both->Texture360->AddressY, TA_Clamp);
	TArray<uint8> Pixels;
	int32 Width = 0, Height = 0;
	ASSERT_TRUE(FVornic360TextureStream::LoadTexture(Str(Dir / "pano.jpg"), Pixels, Width, Height));
	// The first mip must hold the decoder's bytes unchanged, with no conversion in between.
	EXPECT_EQ(Both->Texture360->GetPlatformData()->Mips[0].BulkData.GetData(), Pixels);
	// A weak pointer watches the texture without keeping it alive.
	TWeakObjectPtr<UTexture2D> Panorama = Both->Texture360;
	// What the renderer bound of each texture is let go of at once, before the collector comes.
	const FTextureRHIRef PanoramaRHI = Both->Texture360->GetResource()->TextureRHI;
	// These references keep the RHI textures alive past the unload, so that their counts can be
	// read afterwards.
	const FTextureRHIRef MaskRHI = Both->TextureMask->GetResource()->TextureRHI;
	ASSERT_TRUE(PanoramaRHI.IsValid() && MaskRHI.IsValid());
	Both->UnLoadTextures();
	EXPECT_EQ(Both->Texture360, nullptr);
	EXPECT_EQ(Both->TextureMask, nullptr);
	EXPECT_FALSE(Panorama.IsValid()) << "a released texture goes to the collector";
	// The one reference left is the test's own; a higher count would mean that something still
	// holds the texture.
	EXPECT_EQ(PanoramaRHI.GetRefCount(), 1u);
	EXPECT_EQ(MaskRHI.GetRefCount(), 1u);
	// Unloading a record that has nothing loaded must do no harm.
	Both->UnLoadTextures();
	EXPECT_EQ(Both->Texture360, nullptr);

	UVornic360ImageData* NoMask = Record(Dir / "pano.jpg");
	NoMask->LoadTextures();
	EXPECT_NE(NoMask->Texture360, nullptr);
	EXPECT_EQ(NoMask->TextureMask, nullptr);

	// A missing mask does not cost the panorama, whereas a missing panorama costs the mask, as the
	// next record shows.
	UVornic360ImageData* BadMask = Record(Dir / "pano.jpg", Dir / "nothing.png");
	BadMask->LoadTextures();
	EXPECT_NE(BadMask->Texture360, nullptr);
	EXPECT_EQ(BadMask->TextureMask, nullptr);

	UVornic360ImageData* BadImage = Record(Dir / "nothing.jpg", Dir / "mask.png");
	BadImage->LoadTextures();
	EXPECT_EQ(BadImage->Texture360, nullptr);
	EXPECT_EQ(BadImage->TextureMask, nullptr) << "no mask without its panorama";

	// Pixels must fill the texture exactly; no buffer at all gives a black one.
	TArray<uint8> Short;
	// A 4 x 4 texture needs 4 * 4 * 4 = 64 bytes, and this buffer has 63.
	Short.SetNumZeroed(4 * 4 * 4 - 1);
	// The first argument picks the slot: 0 is the panorama and 1 the mask. A refused buffer leaves
	// the slot as it was.
	EXPECT_EQ(NoMask->LoadTextureFromBuffer(1, &Short, 4, 4), nullptr);
	EXPECT_EQ(NoMask->TextureMask, nullptr);
	UTexture2D* Black = NoMask->LoadTextureFromBuffer(1, nullptr, 4, 4);
	ASSERT_NE(Black, nullptr);
	EXPECT_EQ(NoMask->TextureMask, Black);
	// A width of zero is refused even without a buffer, and the panorama loaded earlier stays.
	EXPECT_EQ(NoMask->LoadTextureFromBuffer(0, nullptr, 0, 4), nullptr);
	EXPECT_NE(NoMask->Texture360, nullptr);
}

TEST_F(Vornic360Stream, ThreadDecodesRequestsOnceEachAndSleepsWhenIdle)
{
	StartIdle();
	// Noted as the baseline, because passes made before the first request do not count as work.
	const int32 IdlePasses = Stream->GetLoopPasses();
	EXPECT_LE(IdlePasses, 1) << "an idle thread waits instead of polling";

	UVornic360ImageData* Data = Record(Dir / "pano.jpg", Dir / "mask.png");
	Stream->LoadASyncTexture(Data, EVornic360Request::Preview);
	// The two requests differ in kind, so the kind of the result tells which of them was queued.
	Stream->LoadASyncTexture(Data, EVornic360Request::Enter);
	// A record stays pending until its result is dequeued, not just until it is decoded, so this
	// holds however far the thread has got by now.
	EXPECT_TRUE(Stream->Exist(Data));
	UVornic360ImageData* NoPath = Record(fs::path());
	Stream->LoadASyncTexture(NoPath, EVornic360Request::Enter);
	// Without an image path there is nothing to decode, so the record must not become pending; no
	// result would come to clear it.
	EXPECT_FALSE(Stream->Exist(NoPath));

	TSharedPtr<FVornic360TexMem, ESPMode::ThreadSafe> Result = Next();
	ASSERT_TRUE(Result.IsValid());
	EXPECT_TRUE(Result->bLoaded);
	EXPECT_EQ(Result->RequestKind, EVornic360Request::Preview) << "the second request was not queued";
	EXPECT_EQ(Result->ImageData.Get(), Data);
	EXPECT_EQ(Result->Width, 256);
	EXPECT_EQ(Result->MaskWidth, 128);
	EXPECT_TRUE(SameAsImageMagick(Dir / "pano.jpg", Result->ImageBuffer, Result->Width, Result->Height, Dir));
	EXPECT_EQ(Result->MaskBuffer.Num(), 128 * 64 * 4);
	EXPECT_FALSE(Stream->Exist(Data));
	// A second result here would mean that the repeated request had been decoded too.
	EXPECT_FALSE(Stream->HasLoadedImages());

	// Taken results can be asked for again; meanwhile the loop only ran for the work it was given.
	Stream->LoadASyncTexture(Data, EVornic360Request::Enter);
	Result = Next();
	EXPECT_EQ(Result->RequestKind, EVornic360Request::Enter);
	ASSERT_TRUE(Eventually([&] { return Stream->IsWaiting(); }));
	// Two decodes and the return to sleep may take five passes at most; a loop that polled while
	// it waited would soon exceed that.
	EXPECT_LE(Stream->GetLoopPasses(), IdlePasses + 5);

	// The thread delivers only pixels; the texture is made from them here, on the caller's side.
	Data->LoadTextureFromBuffer(0, &Result->ImageBuffer, Result->Width, Result->Height);
	ASSERT_NE(Data->Texture360, nullptr);
	EXPECT_EQ(Data->Texture360->GetSizeX(), 256);
}

TEST_F(Vornic360Stream, TruncatedPanoramaFailsAndCanBeRetried)
{
	StartIdle();
	const std::string Whole = ReadBytes(Dir / "pano.jpg");
	const fs::path Cut = Dir / "cut.jpg";
	// The temporary stream closes at the end of the statement, so the half file is complete on
	// disk before the thread is asked to read it.
	std::ofstream(Cut, std::ios::binary) << Whole.substr(0, Whole.size() / 2);
	UVornic360ImageData* Data = Record(Cut, Dir / "mask.png");
	Stream->LoadASyncTexture(Data, EVornic360Request::Enter);
	TSharedPtr<FVornic360TexMem, ESPMode::ThreadSafe> Result = Next();
	ASSERT_TRUE(Result.IsValid());
	EXPECT_FALSE(Result->bLoaded);
	EXPECT_EQ(Result->ImageBuffer.Num(), 0);
	EXPECT_EQ(Result->MaskBuffer.Num(), 0) << "no mask without its panorama";
	EXPECT_FALSE(Stream->Exist(Data)) << "a failure does not leave the record pending";

	// The same path is rewritten and the same record asked for again, so success depends on the
	// failure having left nothing behind.
	std::ofstream(Cut, std::ios::binary | std::ios::trunc) << Whole;
	Stream->LoadASyncTexture(Data, EVornic360Request::Enter);
	Result = Next();
	EXPECT_TRUE(Result->bLoaded);
	EXPECT_EQ(Result->Width, 256);
}

TEST_F(Vornic360Stream, RecordCollectedInFlightIsNotLeftPending)
{
	StartIdle();
	UVornic360ImageData* Data = Record(Dir / "pano.jpg");
	Stream->LoadASyncTexture(Data, EVornic360Request::Enter);
	// The request is already with the thread when its record is collected. Decoding may come
	// before or after that; in both cases a result must arrive whose ImageData no longer resolves.
	Data->MarkAsGarbage();
	CollectGarbage();
	TSharedPtr<FVornic360TexMem, ESPMode::ThreadSafe> Result = Next();
	ASSERT_TRUE(Result.IsValid());
	EXPECT_FALSE(Result->ImageData.IsValid());
	// The pending entry has to go although the record can no longer be reached through the result.
	EXPECT_EQ(Stream->PendingImages.Num(), 0);
}

TEST_F(Vornic360Stream, StopEndsTheThreadWhetherIdleOrBusy)
{
	StartIdle();
	// Full-size images make it likely that the thread is still busy when the stop arrives.
	for (int32 Index = 0; Index < 4; ++Index)
	{
		Stream->LoadASyncTexture(Record(Earth), EVornic360Request::Enter);
	}
	Stream->StopStreamThread();
	EXPECT_FALSE(Stream->IsRunning());
	// A stopped stream stays stopped, and its results so far can still be taken.
	Stream->StartStreamThread();
	EXPECT_FALSE(Stream->IsRunning());
	TSharedPtr<FVornic360TexMem, ESPMode::ThreadSafe> Result;
	// How many results there are depends on timing, anything from none to four, so the loop checks
	// only that each one taken is a finished decode.
	while (Stream->DequeueLoadedImage(Result))
	{
		EXPECT_TRUE(Result->bLoaded);
	}
}
