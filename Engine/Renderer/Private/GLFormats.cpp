#include "GLFormats.h"

namespace
{
	using GLFormats::FGLFormat;

	bool GSRGBCompressed = false;

	bool FindAsset(EPixelFormat Format, bool bSRGB, FGLFormat& Out)
	{
		Out = FGLFormat();
		auto Plain = [&Out](GLenum Internal, GLenum Fmt, GLenum Type, int32 Bytes) {
			Out.Internal = Internal;
			Out.Format = Fmt;
			Out.Type = Type;
			Out.PixelBytes = Bytes;
			return true;
		};
		auto Grey = [&Out](GLint A) {
			Out.Swizzle[0] = GL_RED;
			Out.Swizzle[1] = GL_RED;
			Out.Swizzle[2] = GL_RED;
			Out.Swizzle[3] = A;
		};
		switch (Format)
		{
		case PF_B8G8R8A8:
		case PF_A8R8G8B8:
			return Plain(bSRGB ? GL_SRGB8_ALPHA8 : GL_RGBA8, GL_BGRA, GL_UNSIGNED_BYTE, 4);
		case PF_R8G8B8A8:
			return Plain(bSRGB ? GL_SRGB8_ALPHA8 : GL_RGBA8, GL_RGBA, GL_UNSIGNED_BYTE, 4);
		case PF_G8:
			Plain(GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1);
			Grey(GL_ONE);
			return true;
		case PF_A8:
			Plain(GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1);
			Out.Swizzle[0] = GL_ONE;
			Out.Swizzle[1] = GL_ONE;
			Out.Swizzle[2] = GL_ONE;
			Out.Swizzle[3] = GL_RED;
			return true;
		case PF_G16:
			Plain(GL_R16, GL_RED, GL_UNSIGNED_SHORT, 2);
			Grey(GL_ONE);
			return true;
		case PF_R8G8:
		case PF_V8U8:
			return Plain(GL_RG8, GL_RG, GL_UNSIGNED_BYTE, 2);
		case PF_G16R16:
			return Plain(GL_RG16, GL_RG, GL_UNSIGNED_SHORT, 4);
		case PF_G16R16F:
		case PF_G16R16F_FILTER:
			return Plain(GL_RG16F, GL_RG, GL_HALF_FLOAT, 4);
		case PF_G32R32F:
			return Plain(GL_RG32F, GL_RG, GL_FLOAT, 8);
		case PF_R16F:
		case PF_R16F_FILTER:
			Plain(GL_R16F, GL_RED, GL_HALF_FLOAT, 2);
			Grey(GL_ONE);
			return true;
		case PF_R32_FLOAT:
			Plain(GL_R32F, GL_RED, GL_FLOAT, 4);
			Grey(GL_ONE);
			return true;
		case PF_FloatRGBA:
			return Plain(GL_RGBA16F, GL_RGBA, GL_HALF_FLOAT, 8);
		case PF_A16B16G16R16:
			return Plain(GL_RGBA16, GL_RGBA, GL_UNSIGNED_SHORT, 8);
		case PF_A32B32G32R32F:
			return Plain(GL_RGBA32F, GL_RGBA, GL_FLOAT, 16);
		case PF_FloatRGB:
		case PF_FloatR11G11B10:
			return Plain(GL_R11F_G11F_B10F, GL_RGB, GL_UNSIGNED_INT_10F_11F_11F_REV, 4);
		case PF_A2B10G10R10:
			return Plain(GL_RGB10_A2, GL_RGBA, GL_UNSIGNED_INT_2_10_10_10_REV, 4);
		case PF_R5G6B5_UNORM:
			return Plain(GL_RGB565, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, 2);
		case PF_DXT1:
			Out.Internal = bSRGB && GSRGBCompressed ? 0x8C4D : GL_COMPRESSED_RGBA_S3TC_DXT1_EXT;
			Out.BlockBytes = 8;
			return true;
		case PF_DXT3:
			Out.Internal = bSRGB && GSRGBCompressed ? 0x8C4E : GL_COMPRESSED_RGBA_S3TC_DXT3_EXT;
			Out.BlockBytes = 16;
			return true;
		case PF_DXT5:
			Out.Internal = bSRGB && GSRGBCompressed ? 0x8C4F : GL_COMPRESSED_RGBA_S3TC_DXT5_EXT;
			Out.BlockBytes = 16;
			return true;
		case PF_BC4:
			Out.Internal = GL_COMPRESSED_RED_RGTC1;
			Out.BlockBytes = 8;
			return true;
		case PF_BC5:
			Out.Internal = GL_COMPRESSED_RG_RGTC2;
			Out.BlockBytes = 16;
			return true;
		default:
			return false;
		}
	}

	int64 MipBytesOf(const FGLFormat& Format, int32 W, int32 H)
	{
		if (Format.BlockBytes > 0)
		{
			return int64((W + 3) / 4) * ((H + 3) / 4) * Format.BlockBytes;
		}
		return int64(W) * H * Format.PixelBytes;
	}

}

namespace GLFormats
{
	bool Find(EPixelFormat Format, bool bSRGB, FGLFormat& Out)
	{
		const bool bFound = FindAsset(Format, bSRGB, Out);
		Out.bSRGB = bFound && (Out.Internal == GL_SRGB8_ALPHA8 || Out.Internal == 0x8C4D || Out.Internal == 0x8C4E || Out.Internal == 0x8C4F);
		return bFound;
	}

	bool FindDevice(EPixelFormat Format, bool bSRGB, FGLFormat& Out)
	{
		Out = FGLFormat();
		auto Set = [&Out](GLenum Internal, GLenum Fmt, GLenum Type, int32 Bytes) {
			Out.Internal = Internal;
			Out.Format = Fmt;
			Out.Type = Type;
			Out.PixelBytes = Bytes;
			return true;
		};
		switch (Format)
		{
		case PF_DepthStencil:
			Set(GL_DEPTH32F_STENCIL8, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, 8);
			Out.bDepth = true;
			Out.bStencil = true;
			return true;
		case PF_ShadowDepth:
		case PF_D24:
			Set(GL_DEPTH_COMPONENT32F, GL_DEPTH_COMPONENT, GL_FLOAT, 4);
			Out.bDepth = true;
			return true;
		case PF_R32_UINT:
			Set(GL_R32UI, GL_RED_INTEGER, GL_UNSIGNED_INT, 4);
			Out.bInteger = true;
			return true;
		case PF_R32_SINT:
			Set(GL_R32I, GL_RED_INTEGER, GL_INT, 4);
			Out.bInteger = true;
			return true;
		case PF_R16_UINT:
			Set(GL_R16UI, GL_RED_INTEGER, GL_UNSIGNED_SHORT, 2);
			Out.bInteger = true;
			return true;
		case PF_R8_UINT:
			Set(GL_R8UI, GL_RED_INTEGER, GL_UNSIGNED_BYTE, 1);
			Out.bInteger = true;
			return true;
		case PF_R32G32_UINT:
			Set(GL_RG32UI, GL_RG_INTEGER, GL_UNSIGNED_INT, 8);
			Out.bInteger = true;
			return true;
		case PF_R32G32B32A32_UINT:
			Set(GL_RGBA32UI, GL_RGBA_INTEGER, GL_UNSIGNED_INT, 16);
			Out.bInteger = true;
			return true;
		case PF_R16G16B16A16_UINT:
			Set(GL_RGBA16UI, GL_RGBA_INTEGER, GL_UNSIGNED_SHORT, 8);
			Out.bInteger = true;
			return true;
		case PF_G8:
		case PF_R8:
			return Set(GL_R8, GL_RED, GL_UNSIGNED_BYTE, 1);
		case PF_R16F:
		case PF_R16F_FILTER:
			return Set(GL_R16F, GL_RED, GL_HALF_FLOAT, 2);
		case PF_R32_FLOAT:
			return Set(GL_R32F, GL_RED, GL_FLOAT, 4);
		default:
			break;
		}
		if (!FindAsset(Format, bSRGB, Out) || Out.BlockBytes > 0)
		{
			return false;
		}
		Out.Swizzle[0] = 0;
		Out.bSRGB = Out.Internal == GL_SRGB8_ALPHA8;
		return true;
	}

	GLenum BufferViewFormat(EPixelFormat Format)
	{
		switch (Format)
		{
		case PF_R32_UINT: return GL_R32UI;
		case PF_R32_SINT: return GL_R32I;
		case PF_R32_FLOAT: return GL_R32F;
		case PF_G32R32F: return GL_RG32F;
		case PF_R32G32_UINT: return GL_RG32UI;
		case PF_A32B32G32R32F: return GL_RGBA32F;
		case PF_R32G32B32A32_UINT: return GL_RGBA32UI;
		case PF_FloatRGBA: return GL_RGBA16F;
		case PF_R16F: return GL_R16F;
		case PF_R16_UINT: return GL_R16UI;
		case PF_R8_UINT: return GL_R8UI;
		case PF_R8G8B8A8:
		case PF_B8G8R8A8: return GL_RGBA8;
		default: return 0;
		}
	}

	int64 MipBytes(const FGLFormat& Format, int32 W, int32 H)
	{
		return MipBytesOf(Format, W, H);
	}

	void SetSRGBCompressedSupported(bool bSupported)
	{
		GSRGBCompressed = bSupported;
	}
}
