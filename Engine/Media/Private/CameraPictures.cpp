#include "CameraPictures.h"

#include "IImageWrapper.h"
#include "IImageWrapperModule.h"
#include "Misc/FileHelper.h"
#include "Modules/ModuleManager.h"

#include <cstring>

extern "C"
{
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace CameraPictures
{
	bool DecodeImageFile(const FString& Path, int32 MaxDimension, int32& OutWidth, int32& OutHeight, TArray<uint8>& OutBGRA, FString& OutError)
	{
		TArray<uint8> Bytes;
		if (!FFileHelper::LoadFileToArray(Bytes, *Path))
		{
			OutError = TEXT("the file cannot be read");
			return false;
		}
		IImageWrapperModule* Images = FModuleManager::LoadModulePtr<IImageWrapperModule>(TEXT("ImageWrapper"));
		if (Images == nullptr)
		{
			OutError = TEXT("no image reader");
			return false;
		}
		const EImageFormat Format = Images->DetectImageFormat(Bytes.GetData(), Bytes.Num());
		TSharedPtr<IImageWrapper> Wrapper = Format != EImageFormat::Invalid ? Images->CreateImageWrapper(Format) : nullptr;
		if (!Wrapper.IsValid() || !Wrapper->SetCompressed(Bytes.GetData(), Bytes.Num()))
		{
			OutError = TEXT("no picture this reader knows");
			return false;
		}
		if (Wrapper->GetWidth() <= 0 || Wrapper->GetHeight() <= 0 || Wrapper->GetWidth() > MaxDimension || Wrapper->GetHeight() > MaxDimension)
		{
			OutError = FString::Printf(TEXT("a picture of %lld x %lld pixels"), static_cast<long long>(Wrapper->GetWidth()), static_cast<long long>(Wrapper->GetHeight()));
			return false;
		}
		TArray<uint8> Pixels;
		if (!Wrapper->GetRaw(ERGBFormat::BGRA, 8, Pixels) || Pixels.Num() != Wrapper->GetWidth() * Wrapper->GetHeight() * 4)
		{
			OutError = TEXT("the picture cannot be decoded");
			return false;
		}
		OutWidth = static_cast<int32>(Wrapper->GetWidth());
		OutHeight = static_cast<int32>(Wrapper->GetHeight());
		OutBGRA = MoveTemp(Pixels);
		return true;
	}

	bool Convert(const uint8* BGRA, int32 Width, int32 Height, int32 OutWidth, int32 OutHeight, bool bI420, SwsContext*& Scaler, TArray<uint8>& Out)
	{
		if (BGRA == nullptr || Width <= 0 || Height <= 0 || OutWidth <= 0 || OutHeight <= 0)
		{
			return false;
		}
		const uint8* Src[4] = {BGRA, nullptr, nullptr, nullptr};
		const int SrcStride[4] = {Width * 4, 0, 0, 0};
		if (!bI420)
		{
			Out.SetNumUninitialized(OutWidth * OutHeight * 4);
			if (Width == OutWidth && Height == OutHeight)
			{
				std::memcpy(Out.GetData(), BGRA, Out.Num());
				return true;
			}
			Scaler = sws_getCachedContext(Scaler, Width, Height, AV_PIX_FMT_BGRA, OutWidth, OutHeight, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
			if (Scaler == nullptr)
			{
				return false;
			}
			uint8* Dst[4] = {Out.GetData(), nullptr, nullptr, nullptr};
			const int DstStride[4] = {OutWidth * 4, 0, 0, 0};
			sws_scale(Scaler, Src, SrcStride, 0, Height, Dst, DstStride);
			return true;
		}
		// swscale's chroma planes are rounded up; the halves rounded down are copied out of them.
		const int32 ChromaW = (OutWidth + 1) / 2;
		const int32 ChromaH = (OutHeight + 1) / 2;
		TArray<uint8> Full;
		Full.SetNumUninitialized(OutWidth * OutHeight + 2 * ChromaW * ChromaH);
		uint8* Dst[4] = {Full.GetData(), Full.GetData() + OutWidth * OutHeight, Full.GetData() + OutWidth * OutHeight + ChromaW * ChromaH, nullptr};
		const int DstStride[4] = {OutWidth, ChromaW, ChromaW, 0};
		Scaler = sws_getCachedContext(Scaler, Width, Height, AV_PIX_FMT_BGRA, OutWidth, OutHeight, AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
		if (Scaler == nullptr)
		{
			return false;
		}
		sws_scale(Scaler, Src, SrcStride, 0, Height, Dst, DstStride);
		const int32 HalfW = OutWidth / 2;
		const int32 HalfH = OutHeight / 2;
		Out.SetNumUninitialized(OutWidth * OutHeight + 2 * HalfW * HalfH);
		std::memcpy(Out.GetData(), Full.GetData(), size_t(OutWidth) * OutHeight);
		for (int32 Plane = 0; Plane < 2; ++Plane)
		{
			uint8* To = Out.GetData() + OutWidth * OutHeight + Plane * HalfW * HalfH;
			const uint8* From = Dst[1 + Plane];
			for (int32 Row = 0; Row < HalfH; ++Row)
			{
				std::memcpy(To + Row * HalfW, From + Row * ChromaW, HalfW);
			}
		}
		return true;
	}

	void FreeScaler(SwsContext*& Scaler)
	{
		sws_freeContext(Scaler);
		Scaler = nullptr;
	}
}
