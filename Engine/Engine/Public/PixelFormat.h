// Pixel formats of textures and render targets, and their sizes.
#pragma once

#include "CoreMinimal.h"
#include "Containers/EnumAsByte.h"
#include "PixelFormat.generated.h"

UENUM()
enum EPixelFormat : int
{
	PF_Unknown,
	PF_A32B32G32R32F,
	PF_B8G8R8A8,
	PF_G8,
	PF_G16,
	PF_DXT1,
	PF_DXT3,
	PF_DXT5,
	PF_UYVY,
	PF_FloatRGB,
	PF_FloatRGBA,
	PF_DepthStencil,
	PF_ShadowDepth,
	PF_R32_FLOAT,
	PF_G16R16,
	PF_G16R16F,
	PF_G16R16F_FILTER,
	PF_G32R32F,
	PF_A2B10G10R10,
	PF_A16B16G16R16,
	PF_D24,
	PF_R16F,
	PF_R16F_FILTER,
	PF_BC5,
	PF_V8U8,
	PF_A1,
	PF_FloatR11G11B10,
	PF_A8,
	PF_R32_UINT,
	PF_R32_SINT,
	PF_PVRTC2,
	PF_PVRTC4,
	PF_R16_UINT,
	PF_R16_SINT,
	PF_R16G16B16A16_UINT,
	PF_R16G16B16A16_SINT,
	PF_R5G6B5_UNORM,
	PF_R8G8B8A8,
	PF_A8R8G8B8,
	PF_BC4,
	PF_R8G8,
	// The stencil of a depth-stencil texture, as a shader reads it.
	PF_X24_G8,
	PF_R32G32B32A32_UINT,
	PF_R32G32_UINT,
	PF_R8_UINT,
	PF_R8,
	PF_MAX UMETA(Hidden),
};

// Bytes of one pixel of an uncompressed format; 0 for block-compressed and unknown formats.
ENGINE_API int32 GetPixelFormatBytesPerPixel(EPixelFormat Format);
ENGINE_API const TCHAR* GetPixelFormatString(EPixelFormat Format);
