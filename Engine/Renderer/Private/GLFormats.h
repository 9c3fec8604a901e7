// The OpenGL form of pixel formats: storage, upload format and type, and what a texture or buffer
// view of them reads.
#pragma once

#include "CoreMinimal.h"
#include "GLIncludes.h"
#include "PixelFormat.h"

namespace GLFormats
{
	struct FGLFormat
	{
		GLenum Internal = 0;
		GLenum Format = 0;
		GLenum Type = 0;
		// Block-compressed: bytes of one 4x4 block (0 for plain formats).
		int32 BlockBytes = 0;
		int32 PixelBytes = 0;
		// Swizzle that makes one- and two-channel data read as grey (0: none).
		GLint Swizzle[4] = {0, 0, 0, 0};
		bool bInteger = false;
		bool bDepth = false;
		bool bStencil = false;
		bool bSRGB = false;
	};

	// The format of a texture asset (one- and two-channel formats read as grey); false when unknown.
	bool Find(EPixelFormat Format, bool bSRGB, FGLFormat& Out);
	// The format of a texture the device makes (also depth, stencil and integer formats; no swizzle).
	bool FindDevice(EPixelFormat Format, bool bSRGB, FGLFormat& Out);
	// The storage of a buffer read through a buffer texture or image of that format (0: none).
	GLenum BufferViewFormat(EPixelFormat Format);
	int64 MipBytes(const FGLFormat& Format, int32 W, int32 H);
	void SetSRGBCompressedSupported(bool bSupported);
}
