// The library's small copies: 200 pictures of 1920 x 1080 (JPEG) turned into 244 x 137 thumbnail
// files by the scene data's resize, against decoding the same files with the image wrapper and
// scaling the pixels alone.
#include "Data/VornicData.h"
#include "HAL/FileManager.h"
#include "HAL/PlatformProcess.h"
#include "IImageWrapper.h"
#include "IImageWrapperModule.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Modules/ModuleManager.h"

#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

namespace
{
	constexpr int32 PictureCount = 200;
	constexpr int32 SourceWidth = 1920;
	constexpr int32 SourceHeight = 1080;
	// The two shapes differ slightly: at the source's full width, 244 x 137 covers 1920 * 137 /
	// 244 = 1078.03 of the 1080 rows, so the plain path crops about one row at the top and one at
	// the bottom.
	constexpr int32 ThumbWidth = 244;
	constexpr int32 ThumbHeight = 137;

	IImageWrapperModule& Wrappers()
	{
		return FModuleManager::LoadModuleChecked<IImageWrapperModule>(FName(TEXT("ImageWrapper")));
	}

	struct FPictures
	{
		FString Folder;
		TArray<FString> Files;
	};

	// Photographs stand-ins: gradients with a per-picture pattern, encoded as JPEG once.
	const FPictures& Pictures()
	{
		// The static is filled on the first call and shared afterwards. Both benchmarks call this
		// before their timing loop, so drawing and encoding the pictures is not measured.
		static FPictures Made = [] {
			FPictures Out;
			Out.Folder = FPaths::Combine(FString(FPlatformProcess::UserTempDir()), TEXT("vornic-bench-thumbs"));
			IFileManager::Get().MakeDirectory(*Out.Folder, true);
			TArray<uint8> Bgra;
			// One buffer of 1920 * 1080 * 4 = 8,294,400 bytes serves every picture. It can start
			// uninitialised because the loops below write all four bytes of each pixel.
			Bgra.SetNumUninitialized(SourceWidth * SourceHeight * 4);
			for (int32 Index = 0; Index < PictureCount; ++Index)
			{
				for (int32 Y = 0; Y < SourceHeight; ++Y)
				{
					for (int32 X = 0; X < SourceWidth; ++X)
					{
						uint8* Pixel = &Bgra[(Y * SourceWidth + X) * 4];
						// The mask wraps the sum at 256, and Index shifts the pattern from picture
						// to picture: column 250 of picture 1 gives 257, stored as 1.
						Pixel[0] = uint8((X + Index * 7) & 0xFF);
						Pixel[1] = uint8((Y * 3 + Index) & 0xFF);
						Pixel[2] = uint8(((X ^ Y) + Index * 13) & 0xFF);
						Pixel[3] = 255;
					}
				}
				TSharedPtr<IImageWrapper> Jpeg = Wrappers().CreateImageWrapper(EImageFormat::JPEG);
				Jpeg->SetRaw(Bgra.GetData(), Bgra.Num(), SourceWidth, SourceHeight, ERGBFormat::BGRA, 8);
				const TArray64<uint8> Bytes = Jpeg->GetCompressed(85);
				const FString File = FPaths::Combine(Out.Folder, FString::Printf(TEXT("picture%03d.jpg"), Index));
				FFileHelper::SaveArrayToFile(TArrayView<const uint8>(Bytes.GetData(), int32(Bytes.Num())), *File);
				Out.Files.Add(File);
			}
			return Out;
		}();
		return Made;
	}

	void BM_LibrarySmallCopies(benchmark::State& State)
	{
		const FPictures& Input = Pictures();
		for (auto _ : State)
		{
			for (int32 Index = 0; Index < Input.Files.Num(); ++Index)
			{
				// The targets have another name than the sources, so no source is overwritten.
				// Each iteration writes the same targets again, in the folder that main deletes.
				const FString Target = FPaths::Combine(Input.Folder, FString::Printf(TEXT("Thumbnail_%03d.jpg"), Index));
				UVornicData::SaveTextureWithSize(Input.Files[Index], FVector2D(ThumbWidth, ThumbHeight), Target);
			}
		}
		State.SetItemsProcessed(State.iterations() * Input.Files.Num());
	}

	// The same work without the library: read, decode and scale by the nearest pixel of the crop.
	void BM_ImageWrapperDecodeAndResize(benchmark::State& State)
	{
		const FPictures& Input = Pictures();
		std::vector<uint8> Scaled(ThumbWidth * ThumbHeight * 4);
		for (auto _ : State)
		{
			for (const FString& File : Input.Files)
			{
				TArray<uint8> Bytes;
				FFileHelper::LoadFileToArray(Bytes, *File);
				TSharedPtr<IImageWrapper> Jpeg = Wrappers().CreateImageWrapper(EImageFormat::JPEG);
				TArray64<uint8> Raw;
				// GetRaw runs only when SetCompressed took the bytes. The scaling below indexes
				// Raw as a full 1920 x 1080 BGRA image, so a failed decode has to leave before it.
				if (!Jpeg->SetCompressed(Bytes.GetData(), Bytes.Num()) || !Jpeg->GetRaw(ERGBFormat::BGRA, 8, Raw))
				{
					State.SkipWithError("decode failed");
					return;
				}
				const double CropHeight = double(SourceWidth) * ThumbHeight / ThumbWidth;
				const double CropY = (SourceHeight - CropHeight) * 0.5;
				for (int32 Y = 0; Y < ThumbHeight; ++Y)
				{
					// The 0.5 samples at the middle of a target row: row 0 gives 0.98 + 3.93,
					// source row 4, and row 136 gives 1075, still inside the picture.
					const int32 SrcY = int32(CropY + (Y + 0.5) * CropHeight / ThumbHeight);
					for (int32 X = 0; X < ThumbWidth; ++X)
					{
						const int32 SrcX = int32((X + 0.5) * SourceWidth / ThumbWidth);
						std::memcpy(&Scaled[(Y * ThumbWidth + X) * 4], &Raw[(int64(SrcY) * SourceWidth + SrcX) * 4], 4);
					}
				}
				// Handing over the buffer's address makes the copied pixels count as used, so the
				// compiler cannot drop the scaling.
				benchmark::DoNotOptimize(Scaled.data());
			}
		}
		State.SetItemsProcessed(State.iterations() * Input.Files.Num());
	}
}

BENCHMARK(BM_LibrarySmallCopies)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ImageWrapperDecodeAndResize)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
int main(int argc, char** argv)
{
	// Initialize takes the benchmark flags out of argv and has to come before the run.
	benchmark::Initialize(&argc, argv);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	// The pictures and small copies made for the run are removed again.
	IFileManager::Get().DeleteDirectory(*FPaths::Combine(FString(FPlatformProcess::UserTempDir()), TEXT("vornic-bench-thumbs")), false, true);
	return 0;
}
