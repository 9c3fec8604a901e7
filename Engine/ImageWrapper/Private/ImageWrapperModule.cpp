// The "ImageWrapper" module object.
#include "IImageWrapperModule.h"
#include "ImageWrapperCodecs.h"
#include "Modules/ModuleManager.h"

#include <cstring>

using namespace UE::ImageWrapper::Private;

namespace
{
	class FImageWrapperModule final : public IImageWrapperModule
	{
	public:
		TSharedPtr<IImageWrapper> CreateImageWrapper(const EImageFormat InFormat) override
		{
			switch (InFormat)
			{
			case EImageFormat::PNG:
				return CreatePngImageWrapper();
			case EImageFormat::JPEG:
				return CreateJpegImageWrapper(false);
			case EImageFormat::GrayscaleJPEG:
				return CreateJpegImageWrapper(true);
			case EImageFormat::BMP:
				return CreateBmpImageWrapper();
			default:
				return TSharedPtr<IImageWrapper>();
			}
		}

		EImageFormat DetectImageFormat(const void* InCompressedData, int64 InCompressedSize) override
		{
			if (!InCompressedData || InCompressedSize <= 0)
			{
				return EImageFormat::Invalid;
			}
			const uint8* Bytes = static_cast<const uint8*>(InCompressedData);
			auto StartsWith = [&](const char* Signature, int64 Length)
			{
				return InCompressedSize >= Length && std::memcmp(Bytes, Signature, static_cast<size_t>(Length)) == 0;
			};
			if (StartsWith("\x89PNG\r\n\x1A\n", 8))
			{
				return EImageFormat::PNG;
			}
			if (StartsWith("\xFF\xD8\xFF", 3))
			{
				return EImageFormat::JPEG;
			}
			if (StartsWith("BM", 2) && InCompressedSize >= 18)
			{
				return EImageFormat::BMP;
			}
			if (StartsWith("\x76\x2F\x31\x01", 4))
			{
				return EImageFormat::EXR;
			}
			if (StartsWith("II*\0", 4) || StartsWith("MM\0*", 4))
			{
				return EImageFormat::TIFF;
			}
			if (StartsWith("DDS ", 4))
			{
				return EImageFormat::DDS;
			}
			if (StartsWith("#?RADIANCE", 10) || StartsWith("#?RGBE", 6))
			{
				return EImageFormat::HDR;
			}
			if (StartsWith("icns", 4))
			{
				return EImageFormat::ICNS;
			}
			if (StartsWith("\0\0\1\0", 4))
			{
				return EImageFormat::ICO;
			}
			return EImageFormat::Invalid;
		}
	};
}

IMPLEMENT_MODULE(FImageWrapperModule, ImageWrapper)
