// JPEG codec over libjpeg. libjpeg reports fatal errors through error_exit, which jumps back to
// the setjmp of the current step; the caller then destroys the codec object. Everything that
// changes after setjmp lives in a context object reached through a pointer.
#include "ImageWrapperBase.h"
#include "ImageWrapperCodecs.h"
#include "ImageWrapperLimits.h"

#include <cstdio>
#include <csetjmp>
#include <cstdlib>
#include <cstring>

#include <jpeglib.h>
#include <jerror.h>

using namespace UE::ImageWrapper::Private;

namespace
{
	struct FJpegErrorManager
	{
		jpeg_error_mgr Manager;
		jmp_buf Jump;
		// Progressive files with more scans are refused (each scan re-reads the whole image).
		int MaxScans = 0;
		// libjpeg pads a file that ends early with grey and only warns; such a file is refused at that
		// warning, before the rest of the image is decoded from nothing.
		bool bEndedEarly = false;
	};

	[[noreturn]] void JpegErrorExit(j_common_ptr Info)
	{
		longjmp(reinterpret_cast<FJpegErrorManager*>(Info->err)->Jump, 1);
	}

	void JpegOutputMessage(j_common_ptr)
	{
	}

	void JpegEmitMessage(j_common_ptr Info, int Level)
	{
		if (Level < 0 && Info->err->msg_code == JWRN_JPEG_EOF)
		{
			reinterpret_cast<FJpegErrorManager*>(Info->err)->bEndedEarly = true;
			JpegErrorExit(Info);
		}
	}

	void JpegProgress(j_common_ptr Info)
	{
		if (Info->is_decompressor && reinterpret_cast<j_decompress_ptr>(Info)->input_scan_number > reinterpret_cast<FJpegErrorManager*>(Info->err)->MaxScans)
		{
			JpegErrorExit(Info);
		}
	}

	struct FJpegReadContext
	{
		jpeg_decompress_struct Info;
		FJpegErrorManager Error;
		jpeg_progress_mgr Progress;
		const uint8* Data = nullptr;
		size_t Size = 0;
		bool bHeaderOnly = false;
		JDIMENSION Width = 0;
		JDIMENSION Height = 0;
		bool bGray = false;
		bool bCmyk = false;
		TArray64<uint8>* OutPixels = nullptr;
	};

	// Reads the header and, unless bHeaderOnly, the pixels (Gray or RGBA, 8 bits).
	bool ReadJpeg(FJpegReadContext* Context)
	{
		if (setjmp(Context->Error.Jump))
		{
			return false;
		}
		jpeg_mem_src(&Context->Info, Context->Data, static_cast<unsigned long>(Context->Size));
		if (jpeg_read_header(&Context->Info, TRUE) != JPEG_HEADER_OK)
		{
			return false;
		}
		Context->Width = Context->Info.image_width;
		Context->Height = Context->Info.image_height;
		Context->bGray = Context->Info.jpeg_color_space == JCS_GRAYSCALE;
		Context->bCmyk = Context->Info.jpeg_color_space == JCS_CMYK || Context->Info.jpeg_color_space == JCS_YCCK;
		if (!IsDecodableSize(Context->Width, Context->Height))
		{
			return false;
		}
		if (Context->bHeaderOnly)
		{
			return true;
		}
		Context->Info.out_color_space = Context->bGray ? JCS_GRAYSCALE : (Context->bCmyk ? JCS_CMYK : JCS_EXT_RGBA);
		jpeg_start_decompress(&Context->Info);
		const int Components = Context->bGray ? 1 : 4;
		if (Context->Info.output_components != Components || Context->Info.output_width != Context->Width
			|| Context->Info.output_height != Context->Height)
		{
			return false;
		}
		const int64 RowBytes = int64(Context->Width) * Components;
		Context->OutPixels->SetNumUninitialized(static_cast<int32>(RowBytes * Context->Height));
		while (Context->Info.output_scanline < Context->Info.output_height)
		{
			JSAMPROW Row = Context->OutPixels->GetData() + int64(Context->Info.output_scanline) * RowBytes;
			if (jpeg_read_scanlines(&Context->Info, &Row, 1) != 1)
			{
				return false;
			}
		}
		jpeg_finish_decompress(&Context->Info);
		if (Context->Error.bEndedEarly)
		{
			return false;
		}
		if (Context->bCmyk)
		{
			// Adobe writes inverted CMYK, which is what nearly every such file holds.
			uint8* Pixel = Context->OutPixels->GetData();
			for (int64 Index = 0, Count = int64(Context->Width) * Context->Height; Index < Count; ++Index, Pixel += 4)
			{
				const int32 K = Pixel[3];
				Pixel[0] = static_cast<uint8>(Pixel[0] * K / 255);
				Pixel[1] = static_cast<uint8>(Pixel[1] * K / 255);
				Pixel[2] = static_cast<uint8>(Pixel[2] * K / 255);
				Pixel[3] = 255;
			}
		}
		return true;
	}

	bool RunRead(FJpegReadContext& Context)
	{
		Context.Info.err = jpeg_std_error(&Context.Error.Manager);
		Context.Error.Manager.error_exit = JpegErrorExit;
		Context.Error.Manager.output_message = JpegOutputMessage;
		Context.Error.Manager.emit_message = JpegEmitMessage;
		Context.Error.bEndedEarly = false;
		Context.Error.MaxScans = ImageWrapperLimits::MaxJpegScans();
		jpeg_create_decompress(&Context.Info);
		Context.Progress.progress_monitor = JpegProgress;
		Context.Info.progress = &Context.Progress;
		const bool bRead = ReadJpeg(&Context);
		jpeg_destroy_decompress(&Context.Info);
		return bRead;
	}

	struct FJpegWriteContext
	{
		jpeg_compress_struct Info;
		FJpegErrorManager Error;
		const uint8* Pixels = nullptr;
		int64 Width = 0;
		int64 Height = 0;
		ERGBFormat Format = ERGBFormat::Invalid;
		bool bGrayscaleOutput = false;
		int Quality = 85;
		unsigned char* Buffer = nullptr;
		unsigned long BufferSize = 0;
	};

	bool WriteJpeg(FJpegWriteContext* Context)
	{
		if (setjmp(Context->Error.Jump))
		{
			return false;
		}
		jpeg_mem_dest(&Context->Info, &Context->Buffer, &Context->BufferSize);
		Context->Info.image_width = static_cast<JDIMENSION>(Context->Width);
		Context->Info.image_height = static_cast<JDIMENSION>(Context->Height);
		int Components = 4;
		switch (Context->Format)
		{
		case ERGBFormat::Gray:
			Context->Info.in_color_space = JCS_GRAYSCALE;
			Components = 1;
			break;
		case ERGBFormat::BGRA:
			Context->Info.in_color_space = JCS_EXT_BGRA;
			break;
		default:
			Context->Info.in_color_space = JCS_EXT_RGBA;
			break;
		}
		Context->Info.input_components = Components;
		jpeg_set_defaults(&Context->Info);
		if (Context->bGrayscaleOutput)
		{
			jpeg_set_colorspace(&Context->Info, JCS_GRAYSCALE);
		}
		jpeg_set_quality(&Context->Info, Context->Quality, TRUE);
		jpeg_start_compress(&Context->Info, TRUE);
		const int64 RowBytes = Context->Width * Components;
		while (Context->Info.next_scanline < Context->Info.image_height)
		{
			JSAMPROW Row = const_cast<JSAMPROW>(Context->Pixels + int64(Context->Info.next_scanline) * RowBytes);
			jpeg_write_scanlines(&Context->Info, &Row, 1);
		}
		jpeg_finish_compress(&Context->Info);
		return true;
	}

	class FJpegImageWrapper final : public FImageWrapperBase
	{
	public:
		explicit FJpegImageWrapper(bool bInGrayscaleOutput) : bGrayscaleOutput(bInGrayscaleOutput) {}

	protected:
		bool ReadHeader() override
		{
			if (CompressedData.Num() < 3 || CompressedData[0] != 0xFF || CompressedData[1] != 0xD8 || CompressedData[2] != 0xFF)
			{
				return false;
			}
			FJpegReadContext Context;
			Context.Data = CompressedData.GetData();
			Context.Size = static_cast<size_t>(CompressedData.Num());
			Context.bHeaderOnly = true;
			if (!RunRead(Context))
			{
				return false;
			}
			Width = Context.Width;
			Height = Context.Height;
			BitDepth = 8;
			Format = Context.bGray ? ERGBFormat::Gray : ERGBFormat::RGBA;
			return true;
		}

		bool Decode(TArray64<uint8>& OutPixels, ERGBFormat& OutFormat) override
		{
			FJpegReadContext Context;
			Context.Data = CompressedData.GetData();
			Context.Size = static_cast<size_t>(CompressedData.Num());
			Context.OutPixels = &OutPixels;
			if (!RunRead(Context))
			{
				OutPixels.Empty();
				return false;
			}
			OutFormat = Context.bGray ? ERGBFormat::Gray : ERGBFormat::RGBA;
			return true;
		}

		// One bit a block of 8 x 8 pixels of one component (the shortest Huffman code), and no data for the others.
		int64 MaxPixelsPerByte() const override { return 64 * 8; }

		TArray64<uint8> Encode(int32 Quality) override
		{
			TArray64<uint8> Out;
			FJpegWriteContext Context;
			Context.Pixels = RawData.GetData();
			Context.Width = Width;
			Context.Height = Height;
			Context.Format = RawFormat;
			Context.bGrayscaleOutput = bGrayscaleOutput;
			Context.Quality = Quality <= 0 ? 85 : (Quality > 100 ? 100 : Quality);
			Context.Info.err = jpeg_std_error(&Context.Error.Manager);
			Context.Error.Manager.error_exit = JpegErrorExit;
			Context.Error.Manager.output_message = JpegOutputMessage;
			jpeg_create_compress(&Context.Info);
			const bool bWritten = WriteJpeg(&Context);
			jpeg_destroy_compress(&Context.Info);
			if (bWritten && Context.Buffer && Context.BufferSize > 0)
			{
				Out.Append(Context.Buffer, static_cast<int32>(Context.BufferSize));
			}
			std::free(Context.Buffer);
			return Out;
		}

	private:
		bool bGrayscaleOutput = false;
	};
}

namespace UE::ImageWrapper::Private
{
	TSharedPtr<IImageWrapper> CreateJpegImageWrapper(bool bGrayscaleOutput)
	{
		return MakeShared<FJpegImageWrapper>(bGrayscaleOutput);
	}
}
