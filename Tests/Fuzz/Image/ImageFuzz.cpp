// One picture file through the image wrapper, as the viewer opens textures and 360 pictures: its
// format recognised by its first bytes, its header read, its pixels decoded as BGRA and as RGBA. A
// decode that succeeds gives exactly width x height pixels of each, the two layouts hold the same
// pixels, and the pixels written again as PNG decode to themselves.
#include "IImageWrapper.h"
#include "IImageWrapperModule.h"
#include "Modules/ModuleManager.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
IImageWrapperModule& Module()
{
	static IImageWrapperModule& Loaded = FModuleManager::LoadModuleChecked<IImageWrapperModule>(FName(TEXT("ImageWrapper")));
	return Loaded;
}

[[noreturn]] void Fail(const char* What)
{
	std::fprintf(stderr, "%s\n", What);
	std::abort();
}

void CheckPngRewrite(const TArray64<uint8>& Bgra, int64 Width, int64 Height)
{
	const TSharedPtr<IImageWrapper> Writer = Module().CreateImageWrapper(EImageFormat::PNG);
	if (!Writer->SetRaw(Bgra.GetData(), Bgra.Num(), int32(Width), int32(Height), ERGBFormat::BGRA, 8))
	{
		Fail("decoded pixels are refused as raw pixels");
	}
	const TArray64<uint8> Png = Writer->GetCompressed();
	const TSharedPtr<IImageWrapper> Reader = Module().CreateImageWrapper(EImageFormat::PNG);
	TArray64<uint8> Again;
	if (Png.Num() == 0 || !Reader->SetCompressed(Png.GetData(), Png.Num()) || !Reader->GetRaw(ERGBFormat::BGRA, 8, Again))
	{
		Fail("decoded pixels written as PNG do not decode");
	}
	if (Again.Num() != Bgra.Num() || std::memcmp(Again.GetData(), Bgra.GetData(), size_t(Bgra.Num())) != 0)
	{
		Fail("decoded pixels written as PNG decode to other pixels");
	}
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	const EImageFormat Format = Module().DetectImageFormat(Data, int64(Size));
	if (Format == EImageFormat::Invalid)
	{
		return 0;
	}
	const TSharedPtr<IImageWrapper> Wrapper = Module().CreateImageWrapper(Format);
	if (!Wrapper.IsValid() || !Wrapper->SetCompressed(Data, int64(Size)))
	{
		return 0;
	}
	const int64 Width = Wrapper->GetWidth();
	const int64 Height = Wrapper->GetHeight();
	if (Width <= 0 || Height <= 0)
	{
		Fail("a header that was read gives no size");
	}
	TArray64<uint8> Bgra;
	if (!Wrapper->GetRaw(ERGBFormat::BGRA, 8, Bgra))
	{
		return 0;
	}
	if (Bgra.Num() != Width * Height * 4)
	{
		Fail("decoded BGRA pixels are not width x height");
	}
	TArray64<uint8> Rgba;
	if (!Wrapper->GetRaw(ERGBFormat::RGBA, 8, Rgba) || Rgba.Num() != Bgra.Num())
	{
		Fail("an image that decodes as BGRA does not decode as RGBA of the same size");
	}
	for (int64 Pixel = 0; Pixel < Width * Height; ++Pixel)
	{
		const uint8* B = Bgra.GetData() + Pixel * 4;
		const uint8* R = Rgba.GetData() + Pixel * 4;
		if (B[0] != R[2] || B[1] != R[1] || B[2] != R[0] || B[3] != R[3])
		{
			Fail("BGRA and RGBA decodes hold different pixels");
		}
	}
	CheckPngRewrite(Bgra, Width, Height);
	return 0;
}
