// PNG codec over libpng. libpng reports errors by calling an error function that must not
// return; it jumps back to the setjmp of the decode step, which then releases everything.
// Everything that changes after setjmp lives in a context object reached through a pointer.
#include "ImageWrapperBase.h"
#include "ImageWrapperCodecs.h"
#include "ImageWrapperLimits.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

using namespace UE::ImageWrapper::Private;

namespace
{
	constexpr uint8 PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

	struct FPngReadContext
	{
		const uint8* Data = nullptr;
		size_t Size = 0;
		size_t Offset = 0;
		png_structp Png = nullptr;
		png_infop Info = nullptr;
		png_uint_32 Width = 0;
		png_uint_32 Height = 0;
		int BitDepth = 0;
		int ColorType = 0;
		bool bTransparency = false;
		ERGBFormat OutFormat = ERGBFormat::Invalid;
		TArray64<uint8>* OutPixels = nullptr;
		std::vector<png_bytep> Rows;
	};

	[[noreturn]] void PngError(png_structp Png, png_const_charp)
	{
		png_longjmp(Png, 1);
	}

	void PngWarning(png_structp, png_const_charp)
	{
	}

	void PngRead(png_structp Png, png_bytep Out, size_t Length)
	{
		FPngReadContext* Context = static_cast<FPngReadContext*>(png_get_io_ptr(Png));
		if (Length > Context->Size - Context->Offset)
		{
			png_error(Png, "truncated file");
		}
		std::memcpy(Out, Context->Data + Context->Offset, Length);
		Context->Offset += Length;
	}

	// Whether every chunk before the image data lies within the data. libpng allocates such a
	// chunk's stated length before it reads the chunk (the image data it reads in small pieces, and
	// nothing after it is read), so a small file that states a huge chunk would cost that much memory
	// only to fail as truncated; such a file is refused before libpng sees it.
	bool ChunksFitTheData(const uint8* Data, size_t Size)
	{
		size_t Offset = sizeof(PngSignature);
		while (Size - Offset >= 8)
		{
			const uint8* Chunk = Data + Offset;
			if (std::memcmp(Chunk + 4, "IDAT", 4) == 0 || std::memcmp(Chunk + 4, "IEND", 4) == 0)
			{
				return true;
			}
			const size_t Length = (size_t(Chunk[0]) << 24) | (size_t(Chunk[1]) << 16) | (size_t(Chunk[2]) << 8) | size_t(Chunk[3]);
			if (Length > Size - Offset - 8 || Size - Offset - 8 - Length < 4)
			{
				return false;
			}
			Offset += 12 + Length;
		}
		return true;
	}

	bool CreateReader(FPngReadContext& Context)
	{
		if (Context.Size < sizeof(PngSignature) || !ChunksFitTheData(Context.Data, Context.Size))
		{
			return false;
		}
		Context.Png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &Context, PngError, PngWarning);
		if (!Context.Png)
		{
			return false;
		}
		Context.Info = png_create_info_struct(Context.Png);
		if (!Context.Info)
		{
			png_destroy_read_struct(&Context.Png, nullptr, nullptr);
			return false;
		}
		const png_uint_32 MaxSide = static_cast<png_uint_32>(ImageWrapperLimits::MaxPictureSide());
		png_set_user_limits(Context.Png, MaxSide, MaxSide);
		png_set_chunk_cache_max(Context.Png, 256);
		png_set_chunk_malloc_max(Context.Png, 8 * 1024 * 1024);
		png_set_read_fn(Context.Png, &Context, PngRead);
		return true;
	}

	void DestroyReader(FPngReadContext& Context)
	{
		png_destroy_read_struct(&Context.Png, &Context.Info, nullptr);
	}

	// Reads the header chunk; on success the context holds size, depth and colour type.
	bool ReadInfo(FPngReadContext* Context)
	{
		if (setjmp(png_jmpbuf(Context->Png)))
		{
			return false;
		}
		png_read_info(Context->Png, Context->Info);
		png_get_IHDR(Context->Png, Context->Info, &Context->Width, &Context->Height, &Context->BitDepth, &Context->ColorType,
			nullptr, nullptr, nullptr);
		Context->bTransparency = png_get_valid(Context->Png, Context->Info, PNG_INFO_tRNS) != 0;
		return true;
	}

	// Decodes the whole image into 8-bit Gray (gray without transparency) or RGBA.
	bool ReadPixels(FPngReadContext* Context)
	{
		if (setjmp(png_jmpbuf(Context->Png)))
		{
			return false;
		}
		png_read_info(Context->Png, Context->Info);
		png_get_IHDR(Context->Png, Context->Info, &Context->Width, &Context->Height, &Context->BitDepth, &Context->ColorType,
			nullptr, nullptr, nullptr);
		if (!IsDecodableSize(Context->Width, Context->Height))
		{
			return false;
		}
		const bool bTransparency = png_get_valid(Context->Png, Context->Info, PNG_INFO_tRNS) != 0;
		if (Context->BitDepth == 16)
		{
			png_set_scale_16(Context->Png);
		}
		if (Context->ColorType == PNG_COLOR_TYPE_PALETTE)
		{
			png_set_palette_to_rgb(Context->Png);
		}
		if (Context->ColorType == PNG_COLOR_TYPE_GRAY && Context->BitDepth < 8)
		{
			png_set_expand_gray_1_2_4_to_8(Context->Png);
		}
		if (bTransparency)
		{
			png_set_tRNS_to_alpha(Context->Png);
		}
		const bool bGray = (Context->ColorType == PNG_COLOR_TYPE_GRAY && !bTransparency);
		if (!bGray)
		{
			if (Context->ColorType == PNG_COLOR_TYPE_GRAY || Context->ColorType == PNG_COLOR_TYPE_GRAY_ALPHA)
			{
				png_set_gray_to_rgb(Context->Png);
			}
			if (!(Context->ColorType & PNG_COLOR_MASK_ALPHA) && !bTransparency)
			{
				png_set_filler(Context->Png, 0xFF, PNG_FILLER_AFTER);
			}
		}
		png_set_interlace_handling(Context->Png);
		png_read_update_info(Context->Png, Context->Info);

		const int64 Channels = bGray ? 1 : 4;
		const int64 RowBytes = int64(Context->Width) * Channels;
		if (int64(png_get_rowbytes(Context->Png, Context->Info)) != RowBytes)
		{
			return false;
		}
		Context->OutFormat = bGray ? ERGBFormat::Gray : ERGBFormat::RGBA;
		Context->OutPixels->SetNumUninitialized(static_cast<int32>(RowBytes * Context->Height));
		Context->Rows.resize(Context->Height);
		for (png_uint_32 Row = 0; Row < Context->Height; ++Row)
		{
			Context->Rows[Row] = Context->OutPixels->GetData() + Row * RowBytes;
		}
		png_read_image(Context->Png, Context->Rows.data());
		return true;
	}

	struct FPngWriteContext
	{
		png_structp Png = nullptr;
		png_infop Info = nullptr;
		const uint8* Pixels = nullptr;
		int64 Width = 0;
		int64 Height = 0;
		ERGBFormat Format = ERGBFormat::Invalid;
		int32 Quality = 0;
		TArray64<uint8>* Out = nullptr;
		std::vector<png_bytep> Rows;
	};

	void PngWrite(png_structp Png, png_bytep Data, size_t Length)
	{
		FPngWriteContext* Context = static_cast<FPngWriteContext*>(png_get_io_ptr(Png));
		Context->Out->Append(Data, static_cast<int32>(Length));
	}

	void PngFlush(png_structp)
	{
	}

	bool WritePng(FPngWriteContext* Context)
	{
		if (setjmp(png_jmpbuf(Context->Png)))
		{
			return false;
		}
		png_set_write_fn(Context->Png, Context, PngWrite, PngFlush);
		const bool bGray = Context->Format == ERGBFormat::Gray;
		png_set_IHDR(Context->Png, Context->Info, static_cast<png_uint_32>(Context->Width), static_cast<png_uint_32>(Context->Height), 8,
			bGray ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
			PNG_FILTER_TYPE_DEFAULT);
		if (Context->Quality == EImageCompressionQuality::Uncompressed)
		{
			png_set_compression_level(Context->Png, 0);
		}
		png_write_info(Context->Png, Context->Info);
		if (Context->Format == ERGBFormat::BGRA)
		{
			png_set_bgr(Context->Png);
		}
		const int64 RowBytes = Context->Width * (bGray ? 1 : 4);
		Context->Rows.resize(static_cast<size_t>(Context->Height));
		for (int64 Row = 0; Row < Context->Height; ++Row)
		{
			Context->Rows[Row] = const_cast<png_bytep>(Context->Pixels + Row * RowBytes);
		}
		png_write_image(Context->Png, Context->Rows.data());
		png_write_end(Context->Png, nullptr);
		return true;
	}

	class FPngImageWrapper final : public FImageWrapperBase
	{
	protected:
		bool ReadHeader() override
		{
			if (CompressedData.Num() < 8 || std::memcmp(CompressedData.GetData(), PngSignature, 8) != 0)
			{
				return false;
			}
			FPngReadContext Context;
			Context.Data = CompressedData.GetData();
			Context.Size = static_cast<size_t>(CompressedData.Num());
			if (!CreateReader(Context))
			{
				return false;
			}
			const bool bRead = ReadInfo(&Context);
			DestroyReader(Context);
			if (!bRead || !IsDecodableSize(Context.Width, Context.Height))
			{
				return false;
			}
			Width = Context.Width;
			Height = Context.Height;
			BitDepth = 8;
			Format = Context.ColorType == PNG_COLOR_TYPE_GRAY && !Context.bTransparency ? ERGBFormat::Gray : ERGBFormat::RGBA;
			return true;
		}

		bool Decode(TArray64<uint8>& OutPixels, ERGBFormat& OutFormat) override
		{
			FPngReadContext Context;
			Context.Data = CompressedData.GetData();
			Context.Size = static_cast<size_t>(CompressedData.Num());
			Context.OutPixels = &OutPixels;
			if (!CreateReader(Context))
			{
				return false;
			}
			const bool bRead = ReadPixels(&Context);
			DestroyReader(Context);
			if (!bRead)
			{
				OutPixels.Empty();
				return false;
			}
			OutFormat = Context.OutFormat;
			return true;
		}

		// One-bit pixels in rows that deflate packs at most 1032 to 1.
		int64 MaxPixelsPerByte() const override { return 8 * 1032; }

		TArray64<uint8> Encode(int32 Quality) override
		{
			TArray64<uint8> Out;
			FPngWriteContext Context;
			Context.Pixels = RawData.GetData();
			Context.Width = Width;
			Context.Height = Height;
			Context.Format = RawFormat;
			Context.Quality = Quality;
			Context.Out = &Out;
			Context.Png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &Context, PngError, PngWarning);
			if (!Context.Png)
			{
				return Out;
			}
			Context.Info = png_create_info_struct(Context.Png);
			const bool bWritten = Context.Info && WritePng(&Context);
			png_destroy_write_struct(&Context.Png, Context.Info ? &Context.Info : nullptr);
			if (!bWritten)
			{
				Out.Empty();
			}
			return Out;
		}
	};
}

namespace UE::ImageWrapper::Private
{
	TSharedPtr<IImageWrapper> CreatePngImageWrapper()
	{
		return MakeShared<FPngImageWrapper>();
	}
}
