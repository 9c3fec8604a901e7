// BMP decoder: uncompressed 24-bit and 32-bit files (plain or with bit-field masks), rows stored
// bottom-up or top-down. Pixels come out as BGRA. There is no encoder.
#include "ImageWrapperBase.h"
#include "ImageWrapperCodecs.h"

#include <bit>

using namespace UE::ImageWrapper::Private;

namespace
{
	constexpr uint32 BiRgb = 0;
	constexpr uint32 BiBitFields = 3;
	constexpr uint32 BiAlphaBitFields = 6;
	constexpr int64 FileHeaderSize = 14;

	uint16 ReadU16(const uint8* In) { return uint16(In[0] | (In[1] << 8)); }
	uint32 ReadU32(const uint8* In) { return uint32(In[0]) | (uint32(In[1]) << 8) | (uint32(In[2]) << 16) | (uint32(In[3]) << 24); }

	// One channel described by a bit mask, scaled to 8 bits.
	struct FChannel
	{
		uint32 Mask = 0;
		int32 Shift = 0;
		int32 Bits = 0;

		explicit FChannel(uint32 InMask = 0) : Mask(InMask)
		{
			if (Mask)
			{
				Shift = std::countr_zero(Mask);
				Bits = std::popcount(Mask);
			}
		}

		uint8 Extract(uint32 Pixel, uint8 Default) const
		{
			if (!Mask)
			{
				return Default;
			}
			const uint64 Value = (Pixel & Mask) >> Shift;
			const uint64 Max = (uint64(1) << Bits) - 1;
			return static_cast<uint8>((Value * 255 + Max / 2) / Max);
		}
	};

	struct FBmpHeader
	{
		int64 Width = 0;
		int64 Height = 0;
		bool bTopDown = false;
		int32 BitsPerPixel = 0;
		uint32 Compression = 0;
		int64 PixelOffset = 0;
		int64 Stride = 0;
		FChannel Red, Green, Blue, Alpha;
	};

	bool ParseHeader(const TArray64<uint8>& Data, FBmpHeader& Out)
	{
		const int64 Size = Data.Num();
		const uint8* Bytes = Data.GetData();
		if (Size < FileHeaderSize + 40 || Bytes[0] != 'B' || Bytes[1] != 'M')
		{
			return false;
		}
		const int64 InfoSize = ReadU32(Bytes + 14);
		if (InfoSize < 40 || FileHeaderSize + InfoSize > Size)
		{
			return false;
		}
		const int32 RawWidth = static_cast<int32>(ReadU32(Bytes + 18));
		const int32 RawHeight = static_cast<int32>(ReadU32(Bytes + 22));
		const uint16 Planes = ReadU16(Bytes + 26);
		Out.BitsPerPixel = ReadU16(Bytes + 28);
		Out.Compression = ReadU32(Bytes + 30);
		Out.PixelOffset = ReadU32(Bytes + 10);
		Out.Width = RawWidth;
		Out.bTopDown = RawHeight < 0;
		Out.Height = Out.bTopDown ? -int64(RawHeight) : int64(RawHeight);
		if (Planes != 1 || (Out.BitsPerPixel != 24 && Out.BitsPerPixel != 32) || !IsDecodableSize(Out.Width, Out.Height))
		{
			return false;
		}
		if (Out.Compression == BiRgb)
		{
			Out.Red = FChannel(0x00FF0000u);
			Out.Green = FChannel(0x0000FF00u);
			Out.Blue = FChannel(0x000000FFu);
			Out.Alpha = FChannel(Out.BitsPerPixel == 32 ? 0xFF000000u : 0u);
		}
		else if ((Out.Compression == BiBitFields || Out.Compression == BiAlphaBitFields) && Out.BitsPerPixel == 32)
		{
			// The masks follow a 40-byte header, or are part of the larger headers.
			const int64 MaskOffset = FileHeaderSize + 40;
			const bool bHasAlphaMask = Out.Compression == BiAlphaBitFields || InfoSize >= 56;
			if (MaskOffset + (bHasAlphaMask ? 16 : 12) > Size)
			{
				return false;
			}
			Out.Red = FChannel(ReadU32(Bytes + MaskOffset));
			Out.Green = FChannel(ReadU32(Bytes + MaskOffset + 4));
			Out.Blue = FChannel(ReadU32(Bytes + MaskOffset + 8));
			Out.Alpha = FChannel(bHasAlphaMask ? ReadU32(Bytes + MaskOffset + 12) : 0u);
		}
		else
		{
			return false;
		}
		Out.Stride = ((Out.Width * Out.BitsPerPixel + 31) / 32) * 4;
		const int64 LastRowBytes = Out.Width * (Out.BitsPerPixel / 8);
		return Out.PixelOffset >= FileHeaderSize + 40 && Out.PixelOffset <= Size
			&& Out.Stride * (Out.Height - 1) + LastRowBytes <= Size - Out.PixelOffset;
	}

	class FBmpImageWrapper final : public FImageWrapperBase
	{
	protected:
		bool ReadHeader() override
		{
			FBmpHeader Header;
			if (!ParseHeader(CompressedData, Header))
			{
				return false;
			}
			Width = Header.Width;
			Height = Header.Height;
			BitDepth = 8;
			Format = ERGBFormat::BGRA;
			return true;
		}

		bool Decode(TArray64<uint8>& OutPixels, ERGBFormat& OutFormat) override
		{
			FBmpHeader Header;
			if (!ParseHeader(CompressedData, Header))
			{
				return false;
			}
			OutPixels.SetNumUninitialized(static_cast<int32>(Header.Width * Header.Height * 4));
			const int64 BytesPerPixel = Header.BitsPerPixel / 8;
			bool bAnyAlpha = false;
			for (int64 Row = 0; Row < Header.Height; ++Row)
			{
				const int64 SourceRow = Header.bTopDown ? Row : Header.Height - 1 - Row;
				const uint8* Src = CompressedData.GetData() + Header.PixelOffset + SourceRow * Header.Stride;
				uint8* Dst = OutPixels.GetData() + Row * Header.Width * 4;
				for (int64 Column = 0; Column < Header.Width; ++Column, Src += BytesPerPixel, Dst += 4)
				{
					const uint32 Pixel = BytesPerPixel == 4 ? ReadU32(Src) : (uint32(Src[0]) | (uint32(Src[1]) << 8) | (uint32(Src[2]) << 16));
					Dst[0] = Header.Blue.Extract(Pixel, 0);
					Dst[1] = Header.Green.Extract(Pixel, 0);
					Dst[2] = Header.Red.Extract(Pixel, 0);
					Dst[3] = Header.Alpha.Extract(Pixel, 255);
					bAnyAlpha = bAnyAlpha || Dst[3] != 0;
				}
			}
			// Many writers leave the fourth byte at zero: such an image is opaque, not invisible.
			if (!bAnyAlpha)
			{
				for (int64 Index = 3; Index < OutPixels.Num(); Index += 4)
				{
					OutPixels[static_cast<int32>(Index)] = 255;
				}
			}
			OutFormat = ERGBFormat::BGRA;
			return true;
		}

		// The pixel rows are stored as they are: eight one-bit pixels a byte at the most.
		int64 MaxPixelsPerByte() const override { return 8; }

		TArray64<uint8> Encode(int32) override
		{
			return TArray64<uint8>();
		}
	};
}

namespace UE::ImageWrapper::Private
{
	TSharedPtr<IImageWrapper> CreateBmpImageWrapper()
	{
		return MakeShared<FBmpImageWrapper>();
	}
}
