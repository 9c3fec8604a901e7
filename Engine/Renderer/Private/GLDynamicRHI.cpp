/*
 * Carries the engine's rendering calls out on OpenGL 4.5, mostly through direct state access, so
 * objects are made and edited without being bound. Create calls make textures, buffers, views and
 * shaders stamped with this device's generation number, and their destructors delete the GL name
 * only while that generation is live. A draw needs BeginRenderPass, SetGraphicsPipelineState,
 * SetShaderBindings, DrawPrimitive and EndRenderPass in that order; compute needs
 * SetComputeShader, SetShaderBindings and DispatchComputeShader. Textures come in two kinds, those
 * owned here and those backed by an engine asset, and ResolveTexture turns either into a GL name.
 * Pipelines and samplers are cached until the device is destroyed.
 */
#include "GLDynamicRHI.h"

#include "Engine/Texture.h"
#include "GLDevice.h"
#include "GLResources.h"
#include "ShaderParameterMacros.h"

#include <atomic>
#include <cmath>
#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogGLRHI, Log, All);

namespace
{
	// The generation whose GL names may still be deleted, 0 when no device is up. The constructor
	// stores its own number here and the destructor stores 0, so a resource that outlives its
	// device does not delete a name that now means something else.
	std::atomic<uint32> GLiveGeneration{0};
	// Starts at 1 because 0 is taken: it marks both "no live device" and a texture from
	// WrapTexture, whose name belongs to someone else.
	uint32 GNextGeneration = 1;

	// The test against 0 is needed on its own: after shutdown the live value is 0 too, and a
	// wrapped texture with generation 0 would otherwise compare equal and be deleted.
	bool IsLive(uint32 Generation)
	{
		return Generation != 0 && Generation == GLiveGeneration.load();
	}

	// A stage's program and the places of its uniforms.
	struct FGLShaderData
	{
		// Stays 0 until CreateShader has linked the program, so a shader dropped after a failed
		// link has nothing to delete here.
		GLuint Program = 0;
		uint32 Generation = 0;
		TMap<FString, GLint> Locations;

		// Asks GL once for each name and remembers the answer. A result of -1 (no such active
		// uniform) is remembered as well, so a parameter the GLSL compiler dropped costs one query
		// and is then skipped by SetShaderBindings.
		GLint Location(const FString& Name)
		{
			if (const GLint* Found = Locations.Find(Name))
			{
				return *Found;
			}
			const GLint Where = glGetUniformLocation(Program, TCHAR_TO_UTF8(*Name));
			Locations.Add(Name, Where);
			return Where;
		}
		~FGLShaderData()
		{
			if (Program != 0 && IsLive(Generation))
			{
				glDeleteProgram(Program);
			}
		}
	};

	// Adds the GL program to the engine's shader class of one stage. The data is a member of the
	// derived class, so from an FRHIShader pointer it can only be reached by a cast to the right
	// stage, which ShaderData does.
	template <typename Base>
	class TGLShader : public Base
	{
	public:
		FGLShaderData Data;
	};
	using FGLVertexShader = TGLShader<FRHIVertexShader>;
	using FGLPixelShader = TGLShader<FRHIPixelShader>;
	using FGLComputeShader = TGLShader<FRHIComputeShader>;

	// Picks the cast from the shader's own frequency. It holds as long as shaders of these three
	// stages come from CreateShader, which makes exactly these derived types. Null and other
	// stages give null, which callers treat as "no program".
	FGLShaderData* ShaderData(FRHIShader* Shader)
	{
		if (Shader == nullptr)
		{
			return nullptr;
		}
		switch (Shader->GetFrequency())
		{
		case SF_Vertex: return &static_cast<FGLVertexShader*>(Shader)->Data;
		case SF_Pixel: return &static_cast<FGLPixelShader*>(Shader)->Data;
		case SF_Compute: return &static_cast<FGLComputeShader*>(Shader)->Data;
		default: return nullptr;
		}
	}

	// CF_Always has no case of its own and falls to the default.
	GLenum CompareFunction(ECompareFunction F)
	{
		switch (F)
		{
		case CF_Less: return GL_LESS;
		case CF_LessEqual: return GL_LEQUAL;
		case CF_Greater: return GL_GREATER;
		case CF_GreaterEqual: return GL_GEQUAL;
		case CF_Equal: return GL_EQUAL;
		case CF_NotEqual: return GL_NOTEQUAL;
		case CF_Never: return GL_NEVER;
		default: return GL_ALWAYS;
		}
	}

	// The saturated operations stop at the ends of the range, the plain ones wrap: with 8 stencil
	// bits, 255 incremented stays 255 under GL_INCR and becomes 0 under GL_INCR_WRAP.
	GLenum StencilOp(EStencilOp Op)
	{
		switch (Op)
		{
		case SO_Zero: return GL_ZERO;
		case SO_Replace: return GL_REPLACE;
		case SO_SaturatedIncrement: return GL_INCR;
		case SO_SaturatedDecrement: return GL_DECR;
		case SO_Invert: return GL_INVERT;
		case SO_Increment: return GL_INCR_WRAP;
		case SO_Decrement: return GL_DECR_WRAP;
		default: return GL_KEEP;
		}
	}

	GLenum BlendFactor(EBlendFactor F)
	{
		switch (F)
		{
		case BF_Zero: return GL_ZERO;
		case BF_One: return GL_ONE;
		case BF_SourceColor: return GL_SRC_COLOR;
		case BF_InverseSourceColor: return GL_ONE_MINUS_SRC_COLOR;
		case BF_SourceAlpha: return GL_SRC_ALPHA;
		case BF_InverseSourceAlpha: return GL_ONE_MINUS_SRC_ALPHA;
		case BF_DestAlpha: return GL_DST_ALPHA;
		case BF_InverseDestAlpha: return GL_ONE_MINUS_DST_ALPHA;
		case BF_DestColor: return GL_DST_COLOR;
		case BF_InverseDestColor: return GL_ONE_MINUS_DST_COLOR;
		case BF_ConstantBlendFactor: return GL_CONSTANT_COLOR;
		default: return GL_ONE_MINUS_CONSTANT_COLOR;
		}
	}

	GLenum BlendOp(EBlendOperation Op)
	{
		switch (Op)
		{
		case BO_Subtract: return GL_FUNC_SUBTRACT;
		case BO_Min: return GL_MIN;
		case BO_Max: return GL_MAX;
		case BO_ReverseSubtract: return GL_FUNC_REVERSE_SUBTRACT;
		default: return GL_FUNC_ADD;
		}
	}

	// The sample count is looked at only for the dimensions without a case here; arrays, volumes
	// and cubes get their target whatever NumSamples says. CreateTexture chooses its storage call
	// by this target, so a new target needs a case there too.
	GLenum TextureTarget(const FRHITextureDesc& Desc)
	{
		switch (Desc.Dimension)
		{
		case ETextureDimension::Texture2DArray: return GL_TEXTURE_2D_ARRAY;
		case ETextureDimension::Texture3D: return GL_TEXTURE_3D;
		case ETextureDimension::TextureCube: return GL_TEXTURE_CUBE_MAP;
		case ETextureDimension::TextureCubeArray: return GL_TEXTURE_CUBE_MAP_ARRAY;
		default: return Desc.NumSamples > 1 ? GL_TEXTURE_2D_MULTISAMPLE : GL_TEXTURE_2D;
		}
	}

	// How many layers can be addressed by a slice index. A cube has its six faces, an array at
	// least 1 even when its ArraySize is 0, and the rest, volumes included, count as 1. Reads,
	// writes, clears and views take their layer range from here.
	int32 Slices(const FRHITextureDesc& Desc)
	{
		return Desc.Dimension == ETextureDimension::TextureCube ? 6 : (Desc.IsTextureArray() ? FMath::Max<int32>(Desc.ArraySize, 1) : 1);
	}

	// The point-sampled rectangle of IRendererModule::DrawRectangle: each destination pixel reads the
	// source texel under its centre, mapped through the source rectangle.
	const char* const RectangleVertex = R"GLSL(#version 450 core
uniform vec4 uDest;
uniform vec2 uTargetSize;
out vec2 vPixel;
void main()
{
	vec2 Corner = vec2(gl_VertexID & 1, (gl_VertexID >> 1) & 1);
	vec2 Pixel = uDest.xy + Corner * uDest.zw;
	vPixel = Corner;
	// Pixels count from the top; clip space has +Y at the top.
	gl_Position = vec4(Pixel.x / uTargetSize.x * 2.0 - 1.0, 1.0 - Pixel.y / uTargetSize.y * 2.0, 0.0, 1.0);
}
)GLSL";

	// Worked example: a destination at x 10 and 100 wide shows source texels 0 to 50 of a texture
	// 50 wide. Pixel 12 has its centre at 12.5, so F is 0.025, the source position 1.25 and the
	// texel 1. UV is scaled by the real size of the texture, so uTextureSize may be given in other
	// units than texels. The clamp keeps the fetch inside at the edges.
	const char* const RectangleFragment = R"GLSL(#version 450 core
in vec2 vPixel;
uniform sampler2D uSource;
uniform vec4 uDest;
uniform vec4 uSourceRect;
uniform vec2 uTextureSize;
layout(location = 0) out vec4 oColor;
void main()
{
	// The centre of this pixel, as a fraction of the destination rectangle.
	vec2 F = (gl_FragCoord.xy - uDest.xy) / uDest.zw;
	vec2 UV = (uSourceRect.xy + F * uSourceRect.zw) / uTextureSize;
	ivec2 Size = textureSize(uSource, 0);
	ivec2 Texel = clamp(ivec2(floor(UV * vec2(Size))), ivec2(0), Size - 1);
	oColor = texelFetch(uSource, Texel, 0);
}
)GLSL";

	// Used wherever a linear colour is handed to GL for an sRGB texture, in clears and uploads
	// alike. Linear 0.5 comes out near 0.735. The result is in steps of 1/255, as it passes
	// through 8-bit channels; without sRGB the colour keeps its full float range.
	FLinearColor StoredValue(const FLinearColor& Linear, bool bSRGB)
	{
		if (!bSRGB)
		{
			return Linear;
		}
		// What an sRGB texture stores for a linear colour (GL converts uploaded values unencoded).
		const FColor Encoded = Linear.ToFColor(true);
		return FLinearColor(Encoded.R / 255.f, Encoded.G / 255.f, Encoded.B / 255.f, Encoded.A / 255.f);
	}
}

// ---- Resource objects

FGLRHITexture::~FGLRHITexture()
{
	// Wrapped textures carry generation 0 and so keep their GL name when the last reference goes.
	if (Handle != 0 && IsLive(Generation))
	{
		glDeleteTextures(1, &Handle);
	}
}

FGLRHIBuffer::~FGLRHIBuffer()
{
	if (Handle != 0 && IsLive(Generation))
	{
		glDeleteBuffers(1, &Handle);
	}
}

FGLRHIShaderResourceView::~FGLRHIShaderResourceView()
{
	// OwnedHandle is 0 for a view that binds its texture as it is; only buffer textures and real
	// texture views have a name of their own to delete.
	if (OwnedHandle != 0 && IsLive(Generation))
	{
		glDeleteTextures(1, &OwnedHandle);
	}
}

FGLRHIUnorderedAccessView::~FGLRHIUnorderedAccessView()
{
	// Set only for buffer views. A texture view writes through the name of the texture itself,
	// which must not be deleted with the view.
	if (OwnedHandle != 0 && IsLive(Generation))
	{
		glDeleteTextures(1, &OwnedHandle);
	}
}

// ---- The device

uint32 FGLDynamicRHI::GetLiveGeneration()
{
	return GLiveGeneration.load();
}

// Device is used by reference and must outlive this object, whose destructor makes the context
// current again. The context is made current before the first GL call, and taking a new generation
// turns the objects of an earlier device into dead ones from that moment.
FGLDynamicRHI::FGLDynamicRHI(FGLDevice& InDevice, FGLResourceCache& InResources) : Device(InDevice), Resources(InResources)
{
	Device.MakeCurrent();
	Generation = GNextGeneration++;
	GLiveGeneration.store(Generation);
	glCreateFramebuffers(1, &Framebuffer);
	glCreateFramebuffers(2, CopyFramebuffers);
	// The core profile refuses to draw without a bound vertex array, even when the shader reads no
	// vertex attributes. This one stays empty and is bound around each draw.
	glCreateVertexArrays(1, &EmptyVertexArray);
	FString Error;
	// A failure is only a warning: the device stays usable and DrawTextureRectangle, which checks
	// the program's handle, draws nothing.
	if (!RectangleProgram.Build(RectangleVertex, {RectangleFragment}, Error))
	{
		UE_LOG(LogGLRHI, Warning, TEXT("The rectangle program does not build: %s"), *Error);
	}
}

FGLDynamicRHI::~FGLDynamicRHI()
{
	// Another context may be current by now, and the deletes below would hit that one's objects of
	// the same number.
	Device.MakeCurrent();
	for (const TPair<uint64, GLuint>& Pair : Pipelines)
	{
		glDeleteProgramPipelines(1, &Pair.Value);
	}
	for (const TPair<const FRHISamplerState*, GLuint>& Pair : Samplers)
	{
		glDeleteSamplers(1, &Pair.Value);
	}
	glDeleteFramebuffers(1, &Framebuffer);
	glDeleteFramebuffers(2, CopyFramebuffers);
	glDeleteVertexArrays(1, &EmptyVertexArray);
	// Objects still held elsewhere are not deleted from now on; the context goes with the device.
	GLiveGeneration.store(0);
}

// The whole text is the key, so the same refusal for two differently named textures is reported
// twice, and a refusal repeated each frame once.
void FGLDynamicRHI::LogOnce(const FString& Message)
{
	if (!LoggedMessages.Contains(Message))
	{
		LoggedMessages.Add(Message);
		UE_LOG(LogGLRHI, Warning, TEXT("%s"), *Message);
	}
}

// Checks the request, tidies the description, allocates storage that cannot change size or format
// afterwards, and fills in sampling defaults and the clear colour. A refused request gives a null
// reference and one log line, so callers must test the result.
FTextureRHIRef FGLDynamicRHI::CreateTexture(const FRHITextureCreateDesc& Desc)
{
	Device.MakeCurrent();
	const bool bSRGB = EnumHasAnyFlags(Desc.Flags, ETextureCreateFlags::SRGB);
	GLFormats::FGLFormat Format;
	const int32 MaxSide = GetMax2DTextureDimension();
	if (Desc.Extent.X <= 0 || Desc.Extent.Y <= 0 || Desc.Extent.X > MaxSide || Desc.Extent.Y > MaxSide)
	{
		LogOnce(FString::Printf(TEXT("Texture %s of %d x %d refused (sides 1 .. %d)"), Desc.DebugName, Desc.Extent.X, Desc.Extent.Y, MaxSide));
		return FTextureRHIRef();
	}
	if (!GLFormats::FindDevice(Desc.Format, bSRGB, Format))
	{
		LogOnce(FString::Printf(TEXT("Texture %s refused: pixel format %s is not drawn"), Desc.DebugName, GetPixelFormatString(Desc.Format)));
		return FTextureRHIRef();
	}
	FRHITextureDesc Stored = Desc;
	Stored.ArraySize = uint16(Slices(Desc) > 1 && Desc.Dimension != ETextureDimension::TextureCube ? Slices(Desc) : Desc.ArraySize);
	// A full chain has 1 + floor(log2(longest side)) levels: 256 x 64 gives 1 + 8 = 9. GL refuses
	// storage with more levels than that, and 0 is raised to 1. The stored description holds the
	// clamped count, which later mip checks rely on.
	Stored.NumMips = uint8(FMath::Clamp<int32>(Desc.NumMips, 1, 1 + FMath::FloorLog2(uint32(FMath::Max(Desc.Extent.X, Desc.Extent.Y)))));
	FGLRHITexture* Texture = new FGLRHITexture(Stored, Desc.DebugName, Generation);
	// The reference takes ownership at once; from here on, releasing it also deletes the GL name.
	FTextureRHIRef Ref(Texture);
	Texture->Target = TextureTarget(Stored);
	Texture->Format = Format;
	glCreateTextures(Texture->Target, 1, &Texture->Handle);
	// The storage is immutable, which glTextureView later requires. A cube map goes through the
	// default branch: the 2D call allocates all six faces of a cube target.
	switch (Texture->Target)
	{
	case GL_TEXTURE_2D_ARRAY:
	case GL_TEXTURE_CUBE_MAP_ARRAY:
		// For a cube map array GL reads this depth as a number of faces, not of cubes; ArraySize
		// is passed on without multiplying.
		glTextureStorage3D(Texture->Handle, Stored.NumMips, Format.Internal, Stored.Extent.X, Stored.Extent.Y, Stored.ArraySize);
		break;
	case GL_TEXTURE_3D:
		glTextureStorage3D(Texture->Handle, Stored.NumMips, Format.Internal, Stored.Extent.X, Stored.Extent.Y, FMath::Max<int32>(Stored.Depth, 1));
		break;
	case GL_TEXTURE_2D_MULTISAMPLE:
		glTextureStorage2DMultisample(Texture->Handle, Stored.NumSamples, Format.Internal, Stored.Extent.X, Stored.Extent.Y, GL_TRUE);
		break;
	default:
		glTextureStorage2D(Texture->Handle, Stored.NumMips, Format.Internal, Stored.Extent.X, Stored.Extent.Y);
		break;
	}
	// GL raises an error when filter or wrap parameters are set on a multisample texture, and
	// ClearTexture turns such textures away as well, so their first contents come from a pass.
	if (Texture->Target != GL_TEXTURE_2D_MULTISAMPLE)
	{
		// An integer texture with a linear filter counts as incomplete and does not sample. These
		// settings matter only where no sampler object is bound, since a bound sampler overrides
		// them.
		const GLint Filter = Format.bInteger || Format.bDepth ? GL_NEAREST : GL_LINEAR;
		glTextureParameteri(Texture->Handle, GL_TEXTURE_MIN_FILTER, Stored.NumMips > 1 && !Format.bInteger ? GL_LINEAR_MIPMAP_LINEAR : Filter);
		glTextureParameteri(Texture->Handle, GL_TEXTURE_MAG_FILTER, Filter);
		glTextureParameteri(Texture->Handle, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
		glTextureParameteri(Texture->Handle, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
		glTextureParameteri(Texture->Handle, GL_TEXTURE_WRAP_R, GL_CLAMP_TO_EDGE);
		// A new texture holds its clear colour.
		ClearTexture(Texture, Desc.ClearValue, nullptr);
	}
	return Ref;
}

// Generation 0 makes this a borrowed name: the wrapper's destructor leaves it alone, and whoever
// owns Handle must keep it alive as long as the wrapper is used.
FTextureRHIRef FGLDynamicRHI::WrapTexture(GLuint Handle, const FRHITextureDesc& Desc, const TCHAR* Name)
{
	FGLRHITexture* Texture = new FGLRHITexture(Desc, Name, 0);
	Texture->Handle = Handle;
	Texture->Target = TextureTarget(Desc);
	GLFormats::FindDevice(Desc.Format, EnumHasAnyFlags(Desc.Flags, ETextureCreateFlags::SRGB), Texture->Format);
	return FTextureRHIRef(Texture);
}

// The one place where both kinds of texture become a GL name. A texture with a source asset is not
// an FGLRHITexture and must not be cast to one; its name comes from the resource cache. 0 means
// nothing can be bound. OutTarget is left untouched for a null texture, so callers give it a
// starting value.
GLuint FGLDynamicRHI::ResolveTexture(FRHITexture* Texture, GLenum* OutTarget)
{
	if (Texture == nullptr)
	{
		return 0;
	}
	if (UTexture* Source = Texture->GetSourceTexture())
	{
		const FGLTexture* Copy = Resources.GetTexture(Source);
		if (OutTarget)
		{
			*OutTarget = Copy ? Copy->Target : GL_TEXTURE_2D;
		}
		return Copy ? Copy->Handle : 0;
	}
	FGLRHITexture* GL = static_cast<FGLRHITexture*>(Texture);
	if (OutTarget)
	{
		*OutTarget = GL->Target;
	}
	return GL->Handle;
}

FBufferRHIRef FGLDynamicRHI::CreateBuffer(uint32 Size, EBufferUsageFlags Usage, uint32 Stride, const FRHIResourceCreateInfo& Info)
{
	Device.MakeCurrent();
	// The upper limit of 2^30 bytes also keeps the size within the int32 that the zero-filled
	// array takes.
	if (Size == 0 || Size > (1u << 30))
	{
		LogOnce(FString::Printf(TEXT("Buffer %s of %u bytes refused"), Info.DebugName, Size));
		return FBufferRHIRef();
	}
	FGLRHIBuffer* Buffer = new FGLRHIBuffer(Size, Usage, Stride, Generation);
	FBufferRHIRef Ref(Buffer);
	glCreateBuffers(1, &Buffer->Handle);
	TArray<uint8> Zeros;
	const void* Initial = Info.InitialData;
	// Too little initial data is padded, because GL reads Size bytes from the pointer. With Size
	// 64 and 16 bytes given, those 16 are copied and 48 zeros follow. Without data the buffer
	// starts as zeros.
	if (Initial == nullptr || Info.InitialDataSize < Size)
	{
		Zeros.SetNumZeroed(int32(Size));
		if (Initial != nullptr)
		{
			std::memcpy(Zeros.GetData(), Initial, Info.InitialDataSize);
		}
		Initial = Zeros.GetData();
	}
	// GL_DYNAMIC_STORAGE_BIT is what lets UnlockBuffer and UpdateBuffer write later with
	// glNamedBufferSubData; immutable storage made without it refuses those calls.
	glNamedBufferStorage(Buffer->Handle, Size, Initial, GL_DYNAMIC_STORAGE_BIT);
	return Ref;
}

// Ends in one of three ways: a buffer texture over a buffer, a plain view with OwnedHandle 0 whose
// texture is looked up at binding time, or a GL texture view sharing the storage.
// SetShaderBindings tells the last from the plain one by OwnedHandle alone.
FShaderResourceViewRHIRef FGLDynamicRHI::CreateShaderResourceView(const FRHIShaderResourceView::FDesc& Desc)
{
	Device.MakeCurrent();
	FGLRHIShaderResourceView* View = new FGLRHIShaderResourceView(Desc, Generation);
	FShaderResourceViewRHIRef Ref(View);
	if (Desc.Buffer)
	{
		// A view without a format reads the buffer as 32-bit unsigned integers.
		const GLenum Format = GLFormats::BufferViewFormat(Desc.Format == PF_Unknown ? PF_R32_UINT : Desc.Format);
		if (Format == 0)
		{
			LogOnce(FString::Printf(TEXT("A buffer view of format %s is not offered"), GetPixelFormatString(Desc.Format)));
			return FShaderResourceViewRHIRef();
		}
		glCreateTextures(GL_TEXTURE_BUFFER, 1, &View->OwnedHandle);
		glTextureBuffer(View->OwnedHandle, Format, static_cast<FGLRHIBuffer*>(Desc.Buffer.GetReference())->Handle);
		View->Target = GL_TEXTURE_BUFFER;
		return Ref;
	}
	if (!Desc.Texture)
	{
		return FShaderResourceViewRHIRef();
	}
	GLenum Target = GL_TEXTURE_2D;
	const GLuint Handle = ResolveTexture(Desc.Texture, &Target);
	// The texture has no GL name at present. The view is still returned, and SetShaderBindings
	// resolves the texture again at each binding.
	if (Handle == 0)
	{
		return Ref;
	}
	View->Target = Target;
	const FRHITextureDesc& TexDesc = Desc.Texture->GetDesc();
	GLFormats::FGLFormat Format;
	// The GL copy of an asset has no FGLFormat to read from here, so its internal format is asked
	// from GL and the two flags needed below are derived from it.
	if (Desc.Texture->GetSourceTexture() != nullptr)
	{
		GLint Internal = 0;
		glGetTextureLevelParameteriv(Handle, 0, GL_TEXTURE_INTERNAL_FORMAT, &Internal);
		Format.Internal = GLenum(Internal);
		Format.bSRGB = Format.Internal == GL_SRGB8_ALPHA8;
		Format.bStencil = Format.Internal == GL_DEPTH32F_STENCIL8;
	}
	else
	{
		Format = static_cast<FGLRHITexture*>(Desc.Texture.GetReference())->Format;
	}
	// A range counts as whole when it starts at 0 and its length is 0 or reaches the end: for 9
	// mips, a count of 0, 9 or 12 is whole and 4 is not.
	const bool bWholeMips = Desc.MipLevel == 0 && (Desc.NumMipLevels == 0 || Desc.NumMipLevels >= TexDesc.NumMips);
	// Turning decoding off changes something only for an sRGB format; for others the request is
	// met already.
	const bool bPlainDecode = !(Desc.bSRGBDecodeOff && Format.bSRGB);
	if (bWholeMips && bPlainDecode && !Desc.bStencil)
	{
		// The texture is bound as it is.
		return Ref;
	}
	if (Desc.bStencil && !Format.bStencil)
	{
		LogOnce(FString::Printf(TEXT("A stencil view of %s, which has no stencil, is not offered"), *Desc.Texture->GetName()));
		return FShaderResourceViewRHIRef();
	}
	// A view of the same storage: its own mip range, sRGB decoding off (the plain format), or the stencil.
	const GLenum ViewFormat = Desc.bSRGBDecodeOff && Format.bSRGB ? GLenum(GL_RGBA8) : Format.Internal;
	// A count of 0 means "to the last mip": 9 mips seen from level 3 give 6. The lower bound of 1
	// is there because GL rejects a view without levels.
	const GLuint NumLevels = Desc.NumMipLevels == 0 ? GLuint(FMath::Max<int32>(TexDesc.NumMips - Desc.MipLevel, 1)) : GLuint(Desc.NumMipLevels);
	const GLuint NumLayers = GLuint(Slices(TexDesc));
	// glGenTextures and not glCreateTextures: glTextureView wants a fresh name that has no target
	// yet, and a created one already has it.
	glGenTextures(1, &View->OwnedHandle);
	glTextureView(View->OwnedHandle, Target, Handle, ViewFormat, Desc.MipLevel, NumLevels, 0, NumLayers);
	// Sampling a combined format yields depth unless told otherwise. In stencil mode the shader
	// reads unsigned integers, and those need nearest filtering.
	if (Desc.bStencil)
	{
		glTextureParameteri(View->OwnedHandle, GL_DEPTH_STENCIL_TEXTURE_MODE, GL_STENCIL_INDEX);
		glTextureParameteri(View->OwnedHandle, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
		glTextureParameteri(View->OwnedHandle, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
	}
	return Ref;
}

// A buffer gets a buffer texture of its own; a texture owned here is written through its own name,
// so OwnedHandle stays 0. The view also records the image format and whether all layers are bound,
// which SetShaderBindings passes to glBindImageTexture.
FUnorderedAccessViewRHIRef FGLDynamicRHI::CreateUnorderedAccessView(const FRHIUnorderedAccessView::FDesc& Desc)
{
	Device.MakeCurrent();
	FGLRHIUnorderedAccessView* View = new FGLRHIUnorderedAccessView(Desc, Generation);
	FUnorderedAccessViewRHIRef Ref(View);
	if (Desc.Buffer)
	{
		View->ImageFormat = GLFormats::BufferViewFormat(Desc.Format == PF_Unknown ? PF_R32_UINT : Desc.Format);
		if (View->ImageFormat == 0)
		{
			LogOnce(FString::Printf(TEXT("A writable buffer view of format %s is not offered"), GetPixelFormatString(Desc.Format)));
			return FUnorderedAccessViewRHIRef();
		}
		glCreateTextures(GL_TEXTURE_BUFFER, 1, &View->OwnedHandle);
		glTextureBuffer(View->OwnedHandle, View->ImageFormat, static_cast<FGLRHIBuffer*>(Desc.Buffer.GetReference())->Handle);
		return Ref;
	}
	if (Desc.Texture && Desc.Texture->GetSourceTexture() == nullptr)
	{
		FGLRHITexture* Texture = static_cast<FGLRHITexture*>(Desc.Texture.GetReference());
		// GL has no sRGB image format. RGBA8 has the same texel size and is accepted for the same
		// storage; the shader then reads and writes the encoded values with no conversion.
		View->ImageFormat = Texture->Format.Internal == GL_SRGB8_ALPHA8 ? GLenum(GL_RGBA8) : Texture->Format.Internal;
		View->bLayered = Texture->Target != GL_TEXTURE_2D;
		return Ref;
	}
	LogOnce(TEXT("A writable view of a texture asset is not offered"));
	return FUnorderedAccessViewRHIRef();
}

// Builds one stage as a separable program of its own, so GetPipeline can join vertex and pixel
// programs without linking them again. On failure the result is null and OutError holds the debug
// name and the GL log.
TRefCountPtr<FRHIShader> FGLDynamicRHI::CreateShader(EShaderFrequency Frequency, const FString& Source, const FString& DebugName, FString& OutError)
{
	Device.MakeCurrent();
	GLenum Stage = 0;
	TRefCountPtr<FRHIShader> Shader;
	FGLShaderData* Data = nullptr;
	switch (Frequency)
	{
	case SF_Vertex:
	{
		FGLVertexShader* VS = new FGLVertexShader();
		Shader = VS;
		Data = &VS->Data;
		Stage = GL_VERTEX_SHADER;
		break;
	}
	case SF_Pixel:
	{
		FGLPixelShader* PS = new FGLPixelShader();
		Shader = PS;
		Data = &PS->Data;
		Stage = GL_FRAGMENT_SHADER;
		break;
	}
	case SF_Compute:
	{
		FGLComputeShader* CS = new FGLComputeShader();
		Shader = CS;
		Data = &CS->Data;
		Stage = GL_COMPUTE_SHADER;
		break;
	}
	default:
		OutError = TEXT("only vertex, pixel and compute stages are offered");
		return TRefCountPtr<FRHIShader>();
	}
	// A named local, because SourcePtr points into it and must stay valid through the compile
	// call.
	const FTCHARToUTF8 Text(*Source);
	const char* SourcePtr = Text.Get();
	// Compiles and links in one call. Errors in the source still return a program, with the link
	// status false and the compile log in its info log, which is why that log is read below; 0
	// means no program was made at all.
	const GLuint Program = glCreateShaderProgramv(Stage, 1, &SourcePtr);
	GLint Linked = GL_FALSE;
	if (Program != 0)
	{
		glGetProgramiv(Program, GL_LINK_STATUS, &Linked);
	}
	if (Linked != GL_TRUE)
	{
		char Log[8192] = {};
		if (Program != 0)
		{
			glGetProgramInfoLog(Program, sizeof(Log) - 1, nullptr, Log);
			glDeleteProgram(Program);
		}
		OutError = FString::Printf(TEXT("%s: %s"), *DebugName, UTF8_TO_TCHAR(Log));
		return TRefCountPtr<FRHIShader>();
	}
	// Set only after a successful link. The failing path has deleted the program itself, and the
	// shader's destructor must not do so again.
	Data->Program = Program;
	Data->Generation = Generation;
	return Shader;
}

// Hands out CPU memory for one mip and not GPU memory; UnlockTexture2D uploads it. A write lock
// starts as zeros and replaces the whole mip, so texels the caller leaves alone become zero. Null
// means refused, with the stride 0 or unusable.
void* FGLDynamicRHI::LockTexture2D(FRHITexture* InTexture, uint32 MipIndex, EResourceLockMode LockMode, uint32& DestStride)
{
	DestStride = 0;
	if (InTexture->GetSourceTexture() != nullptr)
	{
		LogOnce(TEXT("Texture assets are changed through their own data, not locked"));
		return nullptr;
	}
	FGLRHITexture* Texture = static_cast<FGLRHITexture*>(InTexture);
	const FRHITextureDesc& Desc = Texture->GetDesc();
	// Non-empty staging memory is the sign of a lock in progress, so a texture holds one lock at a
	// time. Block-compressed formats are refused because the rows below are counted in single
	// pixels.
	if (Texture->Format.BlockBytes > 0 || Texture->Format.PixelBytes <= 0 || MipIndex >= Desc.NumMips || !Texture->LockStaging.IsEmpty())
	{
		return nullptr;
	}
	const int32 W = FMath::Max(Desc.Extent.X >> MipIndex, 1);
	const int32 H = FMath::Max(Desc.Extent.Y >> MipIndex, 1);
	// Rows are packed without padding: mip 1 of a texture 100 wide with 4 bytes a pixel has 50 x 4
	// = 200 bytes a row.
	DestStride = uint32(W * Texture->Format.PixelBytes);
	Texture->LockStaging.SetNumZeroed(int32(int64(DestStride) * H));
	Texture->LockedMip = MipIndex;
	Texture->bLockedForWrite = LockMode != RLM_ReadOnly;
	if (LockMode == RLM_ReadOnly)
	{
		Device.MakeCurrent();
		// GL's default alignment of 4 would pad short rows: 3 pixels of 2 bytes take 6 bytes here,
		// but GL would step by 8 and the picture would slant.
		glPixelStorei(GL_PACK_ALIGNMENT, 1);
		glGetTextureImage(Texture->Handle, GLint(MipIndex), Texture->Format.Format, Texture->Format.Type, Texture->LockStaging.Num(),
			Texture->LockStaging.GetData());
	}
	return Texture->LockStaging.GetData();
}

void FGLDynamicRHI::UnlockTexture2D(FRHITexture* InTexture, uint32 MipIndex)
{
	if (InTexture->GetSourceTexture() != nullptr)
	{
		return;
	}
	FGLRHITexture* Texture = static_cast<FGLRHITexture*>(InTexture);
	// An unlock that names another mip than the locked one is ignored and the lock stays.
	if (Texture->LockStaging.IsEmpty() || Texture->LockedMip != MipIndex)
	{
		return;
	}
	if (Texture->bLockedForWrite)
	{
		Device.MakeCurrent();
		const FRHITextureDesc& Desc = Texture->GetDesc();
		const int32 W = FMath::Max(Desc.Extent.X >> MipIndex, 1);
		const int32 H = FMath::Max(Desc.Extent.Y >> MipIndex, 1);
		glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
		glTextureSubImage2D(Texture->Handle, GLint(MipIndex), 0, 0, W, H, Texture->Format.Format, Texture->Format.Type, Texture->LockStaging.GetData());
	}
	// Emptying the array is what ends the lock; the pointer given out by LockTexture2D is invalid
	// from here on.
	Texture->LockStaging.Empty();
}

// Copies a rectangle out of a larger picture in memory: SrcX and SrcY say where it starts in Data,
// DestX and DestY where it lands in the mip. The whole update is refused, not clipped, when it
// does not fit.
void FGLDynamicRHI::UpdateTexture2D(FRHITexture* InTexture, uint32 MipIndex, const FUpdateTextureRegion2D& Region, uint32 SourcePitch, const uint8* Data)
{
	if (InTexture->GetSourceTexture() != nullptr)
	{
		return;
	}
	FGLRHITexture* Texture = static_cast<FGLRHITexture*>(InTexture);
	const FRHITextureDesc& Desc = Texture->GetDesc();
	const int32 W = FMath::Max(Desc.Extent.X >> MipIndex, 1);
	const int32 H = FMath::Max(Desc.Extent.Y >> MipIndex, 1);
	const int32 Bpp = Texture->Format.PixelBytes;
	if (Bpp <= 0 || Region.DestX + Region.Width > uint32(W) || Region.DestY + Region.Height > uint32(H) || SourcePitch < Region.Width * uint32(Bpp)
		|| Region.SrcX < 0 || Region.SrcY < 0)
	{
		LogOnce(TEXT("A texture update outside its texture or with a short row was refused"));
		return;
	}
	Device.MakeCurrent();
	glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
	// GL counts the row length in pixels: a pitch of 512 bytes at 4 bytes a pixel is 128. The
	// pitch should be a multiple of the pixel size, as the division drops a remainder.
	glPixelStorei(GL_UNPACK_ROW_LENGTH, GLint(SourcePitch / uint32(Bpp)));
	const uint8* First = Data + size_t(Region.SrcY) * SourcePitch + size_t(Region.SrcX) * Bpp;
	glTextureSubImage2D(Texture->Handle, GLint(MipIndex), GLint(Region.DestX), GLint(Region.DestY), GLsizei(Region.Width), GLsizei(Region.Height),
		Texture->Format.Format, Texture->Format.Type, First);
	// The row length is context state, and the other uploads here expect tightly packed rows; left
	// set, it would skew the next one.
	glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
}

void* FGLDynamicRHI::LockBuffer(FRHIBuffer* InBuffer, uint32 Offset, uint32 Size, EResourceLockMode LockMode)
{
	FGLRHIBuffer* Buffer = static_cast<FGLRHIBuffer*>(InBuffer);
	// Written as a subtraction so that Offset + Size cannot wrap around in 32 bits. In a buffer of
	// 256 bytes, offset 200 leaves 56, so a size of 100 is refused. The first test keeps the
	// subtraction itself from going below zero.
	if (Offset > Buffer->GetSize() || Size > Buffer->GetSize() - Offset || !Buffer->LockStaging.IsEmpty())
	{
		return nullptr;
	}
	Buffer->LockStaging.SetNumZeroed(int32(FMath::Max(Size, 1u)));
	Buffer->LockOffset = Offset;
	// A read-only lock fills the staging memory from the GPU and is thrown away at unlock. A write
	// lock is not filled: its range starts as zeros and is written back in full.
	Buffer->bLockedForWrite = LockMode != RLM_ReadOnly;
	if (LockMode == RLM_ReadOnly)
	{
		Device.MakeCurrent();
		glGetNamedBufferSubData(Buffer->Handle, Offset, Size, Buffer->LockStaging.GetData());
	}
	return Buffer->LockStaging.GetData();
}

void FGLDynamicRHI::UnlockBuffer(FRHIBuffer* InBuffer)
{
	FGLRHIBuffer* Buffer = static_cast<FGLRHIBuffer*>(InBuffer);
	if (Buffer->LockStaging.IsEmpty())
	{
		return;
	}
	if (Buffer->bLockedForWrite)
	{
		Device.MakeCurrent();
		glNamedBufferSubData(Buffer->Handle, Buffer->LockOffset, Buffer->LockStaging.Num(), Buffer->LockStaging.GetData());
	}
	Buffer->LockStaging.Empty();
}

void FGLDynamicRHI::UpdateBuffer(FRHIBuffer* InBuffer, uint32 Offset, const void* Data, uint32 Size)
{
	FGLRHIBuffer* Buffer = static_cast<FGLRHIBuffer*>(InBuffer);
	if (Data == nullptr || Offset > Buffer->GetSize() || Size > Buffer->GetSize() - Offset)
	{
		return;
	}
	Device.MakeCurrent();
	glNamedBufferSubData(Buffer->Handle, Offset, Size, Data);
}

// Waits for the GPU, since GL must finish the work that writes the range before it can return the
// bytes.
bool FGLDynamicRHI::ReadBuffer(FRHIBuffer* InBuffer, uint32 Offset, uint32 Size, void* OutData)
{
	FGLRHIBuffer* Buffer = static_cast<FGLRHIBuffer*>(InBuffer);
	if (OutData == nullptr || Offset > Buffer->GetSize() || Size > Buffer->GetSize() - Offset)
	{
		return false;
	}
	Device.MakeCurrent();
	// Shader writes through image or buffer views are not ordered with reads by themselves; this
	// makes them visible to the read below.
	glMemoryBarrier(GL_BUFFER_UPDATE_BARRIER_BIT);
	glGetNamedBufferSubData(Buffer->Handle, Offset, Size, OutData);
	return true;
}

// Reads the top mip of one slice into floats, row 0 first. Integer, depth and colour formats need
// different GL transfer formats, so each has its own branch. Multisample textures cannot be read
// this way and give false with no pixels.
bool FGLDynamicRHI::ReadTexture(FRHITexture* Texture, int32 Slice, TArray<FLinearColor>& OutPixels)
{
	OutPixels.Reset();
	GLenum Target = GL_TEXTURE_2D;
	const GLuint Handle = ResolveTexture(Texture, &Target);
	const FRHITextureDesc& Desc = Texture->GetDesc();
	if (Handle == 0 || Slice < 0 || Slice >= Slices(Desc) || Target == GL_TEXTURE_2D_MULTISAMPLE)
	{
		return false;
	}
	Device.MakeCurrent();
	const int32 W = Desc.Extent.X;
	const int32 H = Desc.Extent.Y;
	OutPixels.SetNumUninitialized(W * H);
	const GLint Z = Target == GL_TEXTURE_2D ? 0 : Slice;
	glMemoryBarrier(GL_TEXTURE_UPDATE_BARRIER_BIT);
	GLFormats::FGLFormat Format;
	if (Texture->GetSourceTexture() == nullptr)
	{
		Format = static_cast<FGLRHITexture*>(Texture)->Format;
	}
	const GLsizei Bytes = GLsizei(int64(W) * H * int64(sizeof(FLinearColor)));
	// GL does not convert integer textures to float on readback; they must be fetched as integers
	// and converted here. Values above 2^24 are rounded by the float.
	if (Format.bInteger)
	{
		TArray<uint32> Values;
		Values.SetNumUninitialized(W * H * 4);
		glGetTextureSubImage(Handle, 0, 0, 0, Z, W, H, 1, GL_RGBA_INTEGER, GL_UNSIGNED_INT, Bytes, Values.GetData());
		for (int32 i = 0; i < W * H; ++i)
		{
			OutPixels[i] = FLinearColor(float(Values[i * 4]), float(Values[i * 4 + 1]), float(Values[i * 4 + 2]), float(Values[i * 4 + 3]));
		}
		return true;
	}
	if (Format.bDepth)
	{
		TArray<float> Depth;
		Depth.SetNumUninitialized(W * H);
		glGetTextureSubImage(Handle, 0, 0, 0, Z, W, H, 1, GL_DEPTH_COMPONENT, GL_FLOAT, GLsizei(Depth.Num() * sizeof(float)), Depth.GetData());
		for (int32 i = 0; i < W * H; ++i)
		{
			// Depth is repeated in the three colour channels with alpha 1, so it shows as grey.
			OutPixels[i] = FLinearColor(Depth[i], Depth[i], Depth[i], 1.f);
		}
		return true;
	}
	glGetTextureSubImage(Handle, 0, 0, 0, Z, W, H, 1, GL_RGBA, GL_FLOAT, Bytes, OutPixels.GetData());
	// GL returns the encoded values as stored. They are brought back to their bytes and decoded: a
	// stored 188 reads as 0.737, is rounded to 188 again and becomes about 0.5 linear. This undoes
	// what WriteTexture does.
	if (Format.bSRGB)
	{
		for (FLinearColor& P : OutPixels)
		{
			P = FLinearColor::FromSRGBColor(FColor(uint8(FMath::RoundToInt(P.R * 255.f)), uint8(FMath::RoundToInt(P.G * 255.f)),
				uint8(FMath::RoundToInt(P.B * 255.f)), uint8(FMath::RoundToInt(P.A * 255.f))));
		}
	}
	return true;
}

// Replaces the top mip of one slice with linear colours, one for each texel, row by row. Other
// mips keep what they had. Depth and integer formats are refused, since the float RGBA upload is
// not valid for them.
bool FGLDynamicRHI::WriteTexture(FRHITexture* InTexture, int32 Slice, const TArray<FLinearColor>& Pixels)
{
	if (InTexture->GetSourceTexture() != nullptr)
	{
		return false;
	}
	FGLRHITexture* Texture = static_cast<FGLRHITexture*>(InTexture);
	const FRHITextureDesc& Desc = Texture->GetDesc();
	if (Slice < 0 || Slice >= Slices(Desc) || Pixels.Num() != Desc.Extent.X * Desc.Extent.Y || Texture->Format.bDepth || Texture->Format.bInteger)
	{
		return false;
	}
	Device.MakeCurrent();
	const FLinearColor* Data = Pixels.GetData();
	TArray<FLinearColor> Stored;
	if (Texture->Format.bSRGB)
	{
		Stored.SetNumUninitialized(Pixels.Num());
		for (int32 i = 0; i < Pixels.Num(); ++i)
		{
			Stored[i] = StoredValue(Pixels[i], true);
		}
		Data = Stored.GetData();
	}
	if (Texture->Target == GL_TEXTURE_2D)
	{
		glTextureSubImage2D(Texture->Handle, 0, 0, 0, Desc.Extent.X, Desc.Extent.Y, GL_RGBA, GL_FLOAT, Data);
	}
	else
	{
		glTextureSubImage3D(Texture->Handle, 0, 0, 0, Slice, Desc.Extent.X, Desc.Extent.Y, 1, GL_RGBA, GL_FLOAT, Data);
	}
	return true;
}

// ---- Passes and state

void FGLDynamicRHI::BeginRenderPass(const FRHIRenderPassInfo& Info, const TCHAR* Name)
{
	Device.MakeCurrent();
	// A pass left open by the caller is closed first, so that its barriers and state reset are not
	// lost.
	if (bInRenderPass)
	{
		EndRenderPass();
	}
	GLenum DrawBuffers[8];
	int32 NumColor = 0;
	PassTargetSize = FIntPoint(0, 0);
	for (int32 i = 0; i < 8; ++i)
	{
		const FRHIRenderPassInfo::FColorEntry& Entry = Info.ColorRenderTargets[i];
		// One framebuffer serves all passes, so each slot is emptied first. A target left over
		// from the previous pass would still take part in this one and could make the framebuffer
		// incomplete.
		glNamedFramebufferTexture(Framebuffer, GL_COLOR_ATTACHMENT0 + i, 0, 0);
		if (Entry.RenderTarget == nullptr)
		{
			continue;
		}
		if (Entry.RenderTarget->GetSourceTexture() != nullptr)
		{
			LogOnce(FString::Printf(TEXT("Pass %s: texture assets are not drawn into; the pass draws nothing there"), Name));
			continue;
		}
		FGLRHITexture* Texture = static_cast<FGLRHITexture*>(Entry.RenderTarget);
		// A negative slice on a layered texture attaches all its layers at once; a slice of 0 or
		// more attaches that one alone.
		if (Texture->Target != GL_TEXTURE_2D && Entry.ArraySlice >= 0)
		{
			glNamedFramebufferTextureLayer(Framebuffer, GL_COLOR_ATTACHMENT0 + i, Texture->Handle, Entry.MipIndex, Entry.ArraySlice);
		}
		else
		{
			glNamedFramebufferTexture(Framebuffer, GL_COLOR_ATTACHMENT0 + i, Texture->Handle, Entry.MipIndex);
		}
		DrawBuffers[i] = GL_COLOR_ATTACHMENT0 + i;
		// Highest used slot plus one, not the number of targets: with slots 0 and 2 filled it is
		// 3.
		NumColor = i + 1;
		// The pass size is that of the attached mip, for example 256 for a side of 1024 at mip 2.
		// With several targets the last one decides.
		PassTargetSize = FIntPoint(FMath::Max(Texture->GetDesc().Extent.X >> Entry.MipIndex, 1), FMath::Max(Texture->GetDesc().Extent.Y >> Entry.MipIndex, 1));
	}
	// Closes the gaps: slots below NumColor that got no attachment were skipped above and have no
	// value yet. With slots 0 and 2 filled, slot 1 becomes GL_NONE.
	for (int32 i = 0; i < NumColor; ++i)
	{
		if (Info.ColorRenderTargets[i].RenderTarget == nullptr || Info.ColorRenderTargets[i].RenderTarget->GetSourceTexture() != nullptr)
		{
			DrawBuffers[i] = GL_NONE;
		}
	}
	// Depth and stencil are detached separately, since the last pass may have attached a combined
	// format and this one a depth-only texture.
	glNamedFramebufferTexture(Framebuffer, GL_DEPTH_ATTACHMENT, 0, 0);
	glNamedFramebufferTexture(Framebuffer, GL_STENCIL_ATTACHMENT, 0, 0);
	const FRHIRenderPassInfo::FDepthStencilEntry& Depth = Info.DepthStencilRenderTarget;
	FGLRHITexture* DepthTexture = Depth.DepthStencilTarget && Depth.DepthStencilTarget->GetSourceTexture() == nullptr
		? static_cast<FGLRHITexture*>(Depth.DepthStencilTarget)
		: nullptr;
	if (DepthTexture)
	{
		const GLenum Attachment = DepthTexture->Format.bStencil ? GL_DEPTH_STENCIL_ATTACHMENT : GL_DEPTH_ATTACHMENT;
		if (DepthTexture->Target != GL_TEXTURE_2D && Depth.ArraySlice >= 0)
		{
			glNamedFramebufferTextureLayer(Framebuffer, Attachment, DepthTexture->Handle, 0, Depth.ArraySlice);
		}
		else
		{
			glNamedFramebufferTexture(Framebuffer, Attachment, DepthTexture->Handle, 0);
		}
		if (NumColor == 0)
		{
			PassTargetSize = DepthTexture->GetDesc().Extent;
		}
	}
	glNamedFramebufferDrawBuffers(Framebuffer, NumColor, DrawBuffers);
	if (glCheckNamedFramebufferStatus(Framebuffer, GL_DRAW_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
	{
		LogOnce(FString::Printf(TEXT("Pass %s: its targets do not go together (sizes or formats); it draws nothing"), Name));
		// A zero size is the mark of a pass that cannot draw: DrawPrimitive and
		// DrawTextureRectangle both return on it. The pass is still opened, so EndRenderPass works
		// as usual.
		PassTargetSize = FIntPoint(0, 0);
	}
	glBindFramebuffer(GL_FRAMEBUFFER, Framebuffer);
	// Clip-space +Y is the top of the picture, whose first row is the texture's first row.
	glClipControl(GL_UPPER_LEFT, GL_ZERO_TO_ONE);
	// The clears below obey the scissor rectangle, and one left on by earlier drawing would limit
	// them to a part of the target.
	glDisable(GL_SCISSOR_TEST);
	// With this off GL stores what it is given, even in an sRGB target, which is why the clear
	// colour below goes through StoredValue.
	glDisable(GL_FRAMEBUFFER_SRGB);
	for (int32 i = 0; i < NumColor; ++i)
	{
		const FRHIRenderPassInfo::FColorEntry& Entry = Info.ColorRenderTargets[i];
		if (Entry.LoadAction == ERenderTargetLoadAction::EClear && DrawBuffers[i] != GL_NONE)
		{
			// Clears obey the colour mask too, and the last pipeline may have closed some
			// channels.
			glColorMaski(GLuint(i), GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
			const FGLRHITexture* Texture = static_cast<const FGLRHITexture*>(Entry.RenderTarget);
			const FLinearColor C = StoredValue(Texture->GetDesc().ClearValue, Texture->Format.bSRGB);
			// The clear call must match the kind of the format; a float clear of an integer target
			// is undefined.
			if (Texture->Format.bInteger)
			{
				const GLuint Value[4] = {GLuint(C.R), GLuint(C.G), GLuint(C.B), GLuint(C.A)};
				glClearNamedFramebufferuiv(Framebuffer, GL_COLOR, i, Value);
			}
			else
			{
				const GLfloat Value[4] = {C.R, C.G, C.B, C.A};
				glClearNamedFramebufferfv(Framebuffer, GL_COLOR, i, Value);
			}
		}
	}
	if (DepthTexture && (Depth.DepthLoadAction == ERenderTargetLoadAction::EClear || Depth.StencilLoadAction == ERenderTargetLoadAction::EClear))
	{
		// The depth and stencil write masks hold for clears as well, and an earlier draw state may
		// have closed them.
		glDepthMask(GL_TRUE);
		glStencilMask(0xFF);
		// Reversed depth: far is 0.
		if (DepthTexture->Format.bStencil)
		{
			glClearNamedFramebufferfi(Framebuffer, GL_DEPTH_STENCIL, 0, 0.f, 0);
		}
		else
		{
			const GLfloat Far = 0.f;
			glClearNamedFramebufferfv(Framebuffer, GL_DEPTH, 0, &Far);
		}
	}
	glViewport(0, 0, PassTargetSize.X, PassTargetSize.Y);
	bInRenderPass = true;
	// A pipeline from an earlier pass does not carry over: draws are ignored until
	// SetGraphicsPipelineState is called within this pass.
	bHasPipeline = false;
	++NumRenderPasses;
}

// Returns the context to a fixed state, so that GL code outside the pass does not inherit its
// blending, masks, culling direction or flipped origin. Calling it without an open pass does
// nothing.
void FGLDynamicRHI::EndRenderPass()
{
	if (!bInRenderPass)
	{
		return;
	}
	bInRenderPass = false;
	glBindFramebuffer(GL_FRAMEBUFFER, 0);
	glBindProgramPipeline(0);
	glUseProgram(0);
	glDisable(GL_SCISSOR_TEST);
	glDisable(GL_BLEND);
	glDisable(GL_STENCIL_TEST);
	glDisable(GL_DEPTH_TEST);
	glDepthMask(GL_TRUE);
	glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
	glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
	glClipControl(GL_LOWER_LEFT, GL_ZERO_TO_ONE);
	glFrontFace(GL_CW);
	// A sampler left on a unit would override the parameters of any texture bound there later.
	// Only units up to the highest one used need clearing.
	for (int32 Unit = 0; Unit <= MaxBoundSamplerUnit; ++Unit)
	{
		glBindSampler(GLuint(Unit), 0);
	}
	MaxBoundSamplerUnit = 0;
	// Makes image writes done by the pass's shaders visible to later sampling and to later use as
	// a render target.
	glMemoryBarrier(GL_TEXTURE_FETCH_BARRIER_BIT | GL_FRAMEBUFFER_BARRIER_BIT);
}

// Coordinates count from the top left, because the pass sets the upper-left clip origin. A
// reversed rectangle becomes an empty one, since GL rejects a negative size. MinZ may be greater
// than MaxZ.
void FGLDynamicRHI::SetViewport(float MinX, float MinY, float MinZ, float MaxX, float MaxY, float MaxZ)
{
	glViewportIndexedf(0, MinX, MinY, FMath::Max(MaxX - MinX, 0.f), FMath::Max(MaxY - MinY, 0.f));
	glDepthRangeIndexed(0, FMath::Clamp(MinZ, 0.f, 1.f), FMath::Clamp(MaxZ, 0.f, 1.f));
}

void FGLDynamicRHI::SetScissorRect(bool bEnable, uint32 MinX, uint32 MinY, uint32 MaxX, uint32 MaxY)
{
	if (!bEnable)
	{
		glDisable(GL_SCISSOR_TEST);
		return;
	}
	glEnable(GL_SCISSOR_TEST);
	// The comparison comes before the subtraction because these are unsigned: a MinX of 10 and a
	// MaxX of 5 would otherwise wrap to a huge width. An empty rectangle lets nothing through.
	glScissor(GLint(MinX), GLint(MinY), GLsizei(MaxX > MinX ? MaxX - MinX : 0), GLsizei(MaxY > MinY ? MaxY - MinY : 0));
}

// Joins two separately linked programs. The key has the vertex program in its upper 32 bits and
// the pixel program in the lower: 7 and 9 give 0x0000000700000009. A missing pixel shader counts
// as 0, for passes that write depth only.
GLuint FGLDynamicRHI::GetPipeline(FRHIVertexShader* VS, FRHIPixelShader* PS)
{
	FGLShaderData* V = ShaderData(VS);
	FGLShaderData* P = ShaderData(PS);
	const uint64 Key = (uint64(V ? V->Program : 0) << 32) | uint64(P ? P->Program : 0);
	if (const GLuint* Found = Pipelines.Find(Key))
	{
		return *Found;
	}
	GLuint Pipe = 0;
	glCreateProgramPipelines(1, &Pipe);
	if (V)
	{
		glUseProgramStages(Pipe, GL_VERTEX_SHADER_BIT, V->Program);
	}
	if (P)
	{
		glUseProgramStages(Pipe, GL_FRAGMENT_SHADER_BIT, P->Program);
	}
	Pipelines.Add(Key, Pipe);
	return Pipe;
}

// Cached by the address of the state object, not its contents, so a change to a state after its
// first use is not seen. A null state gives 0, and the texture's own filter and wrap settings then
// apply.
GLuint FGLDynamicRHI::GetSampler(FRHISamplerState* Sampler)
{
	if (Sampler == nullptr)
	{
		return 0;
	}
	if (const GLuint* Found = Samplers.Find(Sampler))
	{
		return *Found;
	}
	GLuint Handle = 0;
	glCreateSamplers(1, &Handle);
	auto Wrap = [](ESamplerAddressMode Mode) {
		return Mode == AM_Wrap ? GL_REPEAT : (Mode == AM_Mirror ? GL_MIRRORED_REPEAT : (Mode == AM_Border ? GL_CLAMP_TO_BORDER : GL_CLAMP_TO_EDGE));
	};
	const bool bLinear = Sampler->Filter != SF_Point && Sampler->Filter != SF_AnisotropicPoint;
	// Only trilinear and linear anisotropic filters blend between mips. The others use the
	// minifying filters without mips, which read the view's first level alone.
	glSamplerParameteri(Handle, GL_TEXTURE_MIN_FILTER, Sampler->Filter == SF_Trilinear || Sampler->Filter == SF_AnisotropicLinear ? GL_LINEAR_MIPMAP_LINEAR
																		 : (bLinear ? GL_LINEAR : GL_NEAREST));
	glSamplerParameteri(Handle, GL_TEXTURE_MAG_FILTER, bLinear ? GL_LINEAR : GL_NEAREST);
	glSamplerParameteri(Handle, GL_TEXTURE_WRAP_S, Wrap(Sampler->AddressU));
	glSamplerParameteri(Handle, GL_TEXTURE_WRAP_T, Wrap(Sampler->AddressV));
	glSamplerParameteri(Handle, GL_TEXTURE_WRAP_R, Wrap(Sampler->AddressW));
	Samplers.Add(Sampler, Handle);
	return Handle;
}

void FGLDynamicRHI::SetGraphicsPipelineState(const FGraphicsPipelineStateInitializer& Initializer, uint32 InStencilRef)
{
	// Kept for later: SetStencilRef applies the state again from this copy, and DrawPrimitive
	// takes the primitive type from it.
	Pipeline = Initializer;
	StencilRef = InStencilRef;
	bHasPipeline = Initializer.BoundShaderState.VertexShaderRHI != nullptr;
	if (!bHasPipeline)
	{
		return;
	}
	// A program made current with glUseProgram takes precedence over a bound pipeline, so one left
	// by compute work would be drawn with instead.
	glUseProgram(0);
	BoundCompute = 0;
	glBindProgramPipeline(GetPipeline(Initializer.BoundShaderState.VertexShaderRHI, Initializer.BoundShaderState.PixelShaderRHI));
	ApplyDrawState();
}

void FGLDynamicRHI::SetStencilRef(uint32 InStencilRef)
{
	StencilRef = InStencilRef;
	if (bHasPipeline)
	{
		ApplyDrawState();
	}
}

void FGLDynamicRHI::ApplyDrawState()
{
	// Blending, per target.
	const FRHIBlendState* Blend = Pipeline.BlendState;
	// All eight slots are set whatever the pass has attached, so nothing from the previous
	// pipeline stays in a slot. Without a blend state each slot gets the default description.
	for (GLuint i = 0; i < 8; ++i)
	{
		const FRHIBlendState::FRenderTarget RT = Blend ? Blend->RenderTargets[i] : FRHIBlendState::FRenderTarget();
		if (RT.IsOpaque() && RT.ColorBlendOp == BO_Add && RT.AlphaBlendOp == BO_Add)
		{
			glDisablei(GL_BLEND, i);
		}
		else
		{
			glEnablei(GL_BLEND, i);
			glBlendEquationSeparatei(i, BlendOp(RT.ColorBlendOp), BlendOp(RT.AlphaBlendOp));
			glBlendFuncSeparatei(i, BlendFactor(RT.ColorSrcBlend), BlendFactor(RT.ColorDestBlend), BlendFactor(RT.AlphaSrcBlend), BlendFactor(RT.AlphaDestBlend));
		}
		// Write masks apply with blending off too, so they are set in both cases.
		glColorMaski(i, (RT.ColorWriteMask & CW_RED) != 0, (RT.ColorWriteMask & CW_GREEN) != 0, (RT.ColorWriteMask & CW_BLUE) != 0,
			(RT.ColorWriteMask & CW_ALPHA) != 0);
	}
	// Rasterizer: CM_CW culls the triangles that wind clockwise in the picture (GL keeps the facing
	// the picture shows under the upper-left origin).
	const FRHIRasterizerState* Raster = Pipeline.RasterizerState;
	const ERasterizerCullMode Cull = Raster ? Raster->CullMode : CM_None;
	if (Cull == CM_None)
	{
		glDisable(GL_CULL_FACE);
	}
	else
	{
		glEnable(GL_CULL_FACE);
		// Back faces are always the ones culled, and the choice is made by saying which winding is
		// the front. For CM_CW the front is counter-clockwise, so clockwise triangles are the back
		// and go.
		glCullFace(GL_BACK);
		glFrontFace(Cull == CM_CW ? GL_CCW : GL_CW);
	}
	glPolygonMode(GL_FRONT_AND_BACK, Raster && Raster->FillMode == FM_Wireframe ? GL_LINE : (Raster && Raster->FillMode == FM_Point ? GL_POINT : GL_FILL));
	// Depth and stencil.
	const FRHIDepthStencilState* DS = Pipeline.DepthStencilState;
	// GL writes depth only while the depth test is on. A state that always passes but writes depth
	// must therefore enable the test; only "always" without writing can turn it off.
	const bool bDepthTest = DS && (DS->DepthTest != CF_Always || DS->bEnableDepthWrite);
	if (bDepthTest)
	{
		glEnable(GL_DEPTH_TEST);
		glDepthFunc(CompareFunction(DS->DepthTest));
		glDepthMask(DS->bEnableDepthWrite ? GL_TRUE : GL_FALSE);
	}
	else
	{
		glDisable(GL_DEPTH_TEST);
		glDepthMask(GL_FALSE);
	}
	if (DS && DS->bEnableStencil)
	{
		glEnable(GL_STENCIL_TEST);
		glStencilFunc(CompareFunction(DS->StencilTest), GLint(StencilRef), DS->StencilReadMask);
		// Only a fragment that passes both tests changes the stencil; failing either one keeps the
		// value.
		glStencilOp(GL_KEEP, GL_KEEP, StencilOp(DS->StencilPass));
		glStencilMask(DS->StencilWriteMask);
	}
	else
	{
		glDisable(GL_STENCIL_TEST);
	}
}

// Unbinds the graphics pipeline and makes the compute program current. Null leaves BoundCompute at
// 0, and DispatchComputeShader then does nothing.
void FGLDynamicRHI::SetComputeShader(FRHIComputeShader* Shader)
{
	FGLShaderData* Data = ShaderData(Shader);
	BoundCompute = Data ? Data->Program : 0;
	glBindProgramPipeline(0);
	glUseProgram(BoundCompute);
}

// Values are written into the program itself, so it need not be current, and they stay there until
// set again. Textures, samplers and images go to units of the context instead, and other bindings
// may replace them before the draw.
void FGLDynamicRHI::SetShaderBindings(FRHIShader* Shader, const FRHIShaderBindings& Bindings)
{
	FGLShaderData* Data = ShaderData(Shader);
	if (Data == nullptr || Data->Program == 0)
	{
		return;
	}
	const GLuint Program = Data->Program;
	for (const FRHIShaderBindings::FValue& Value : Bindings.Values)
	{
		const GLint Where = Data->Location(Value.Name);
		// The shader has no active uniform of this name, often because the compiler removed an
		// unused one. That is normal and not reported.
		if (Where < 0)
		{
			continue;
		}
		const GLsizei Count = GLsizei(Value.NumElements);
		const EShaderParameterKind Kind = EShaderParameterKind(Value.Kind);
		if (Kind == EShaderParameterKind::Matrix44f)
		{
			// GL_FALSE means no transposing: the 16 floats go over in memory order and GL takes
			// each run of four as a column.
			glProgramUniformMatrix4fv(Program, Where, Count, GL_FALSE, static_cast<const GLfloat*>(Value.Data));
			continue;
		}
		const uint32 N = Value.NumComponents;
		if (Kind == EShaderParameterKind::Float)
		{
			const GLfloat* F = static_cast<const GLfloat*>(Value.Data);
			N == 1 ? glProgramUniform1fv(Program, Where, Count, F)
				: N == 2 ? glProgramUniform2fv(Program, Where, Count, F)
				: N == 3 ? glProgramUniform3fv(Program, Where, Count, F)
						 : glProgramUniform4fv(Program, Where, Count, F);
		}
		else if (Kind == EShaderParameterKind::Int)
		{
			const GLint* I = static_cast<const GLint*>(Value.Data);
			N == 1 ? glProgramUniform1iv(Program, Where, Count, I) : glProgramUniform2iv(Program, Where, Count, I);
		}
		else
		{
			glProgramUniform1uiv(Program, Where, Count, static_cast<const GLuint*>(Value.Data));
		}
	}
	// Texture units: the pixel stage from 16 on, so that both stages of a draw keep their own.
	int32 Unit = Shader->GetFrequency() == SF_Pixel ? 16 : 0;
	// Units are handed out in order to the resources the shader really uses: two textures of a
	// pixel shader get 16 and 17, and a skipped name takes none.
	for (const FRHIShaderBindings::FResource& Resource : Bindings.Resources)
	{
		const GLint Where = Data->Location(Resource.Name);
		if (Where < 0)
		{
			continue;
		}
		GLuint Handle = 0;
		if (Resource.SRV)
		{
			const FGLRHIShaderResourceView* View = static_cast<const FGLRHIShaderResourceView*>(Resource.SRV);
			Handle = View->OwnedHandle != 0 ? View->OwnedHandle : ResolveTexture(View->Desc.Texture);
		}
		else
		{
			Handle = ResolveTexture(Resource.Texture);
		}
		glProgramUniform1i(Program, Where, Unit);
		glBindTextureUnit(GLuint(Unit), Handle);
		// Bound even when the sampler is null, as 0 then removes one left on this unit by an
		// earlier shader.
		glBindSampler(GLuint(Unit), GetSampler(Resource.Sampler));
		MaxBoundSamplerUnit = FMath::Max(MaxBoundSamplerUnit, Unit);
		++Unit;
	}
	// Image units are numbered apart from texture units and start at 0 in each call, so binding
	// images for a second shader reuses the units of the first.
	int32 ImageUnit = 0;
	for (const FRHIShaderBindings::FWritable& Writable : Bindings.Writables)
	{
		const GLint Where = Data->Location(Writable.Name);
		const FGLRHIUnorderedAccessView* View = static_cast<const FGLRHIUnorderedAccessView*>(Writable.UAV);
		if (Where < 0 || View == nullptr)
		{
			continue;
		}
		const GLuint Handle = View->OwnedHandle != 0 ? View->OwnedHandle : ResolveTexture(View->Desc.Texture);
		glProgramUniform1i(Program, Where, ImageUnit);
		glBindImageTexture(GLuint(ImageUnit), Handle, View->Desc.MipLevel, View->bLayered ? GL_TRUE : GL_FALSE, 0, GL_READ_WRITE, View->ImageFormat);
		++ImageUnit;
	}
}

// Draws without vertex buffers: the vertex shader builds or fetches its vertices from gl_VertexID,
// which starts at BaseVertexIndex.
void FGLDynamicRHI::DrawPrimitive(uint32 BaseVertexIndex, uint32 NumPrimitives, uint32 NumInstances)
{
	if (!bInRenderPass || !bHasPipeline || NumPrimitives == 0 || NumInstances == 0 || PassTargetSize.X <= 0)
	{
		return;
	}
	GLenum Mode = GL_TRIANGLES;
	uint32 Count = NumPrimitives * 3;
	// Turns primitives into vertices: 10 triangles take 30 in a list and 12 in a strip, where each
	// one after the first adds a single vertex; 10 lines take 20 and 10 points 10.
	switch (Pipeline.PrimitiveType)
	{
	case PT_TriangleStrip:
		Mode = GL_TRIANGLE_STRIP;
		Count = NumPrimitives + 2;
		break;
	case PT_LineList:
		Mode = GL_LINES;
		Count = NumPrimitives * 2;
		break;
	case PT_PointList:
		Mode = GL_POINTS;
		Count = NumPrimitives;
		break;
	default:
		break;
	}
	glBindVertexArray(EmptyVertexArray);
	glDrawArraysInstanced(Mode, GLint(BaseVertexIndex), GLsizei(Count), GLsizei(NumInstances));
	glBindVertexArray(0);
}

void FGLDynamicRHI::DispatchComputeShader(uint32 X, uint32 Y, uint32 Z)
{
	if (BoundCompute == 0)
	{
		return;
	}
	glDispatchCompute(X, Y, Z);
	// The next use of the written data is not known here, so all kinds of access are ordered after
	// the dispatch.
	glMemoryBarrier(GL_ALL_BARRIER_BITS);
	glUseProgram(0);
	// The program is dropped after one dispatch; another needs SetComputeShader and
	// SetShaderBindings again, since the samplers are unbound too.
	BoundCompute = 0;
	for (int32 Unit = 0; Unit <= MaxBoundSamplerUnit; ++Unit)
	{
		glBindSampler(GLuint(Unit), 0);
	}
	MaxBoundSamplerUnit = 0;
}

// Copies rectangles slice by slice, by raw copy when both formats are the same and by a
// framebuffer blit when not. Both positions and the size are in texels of the chosen mips, and the
// size is not clipped here.
void FGLDynamicRHI::CopyTexture(FRHITexture* Source, FRHITexture* Dest, const FRHICopyTextureInfo& Info)
{
	if (Dest->GetSourceTexture() != nullptr)
	{
		LogOnce(TEXT("Texture assets are not copied into"));
		return;
	}
	GLenum SourceTarget = GL_TEXTURE_2D;
	const GLuint SourceHandle = ResolveTexture(Source, &SourceTarget);
	FGLRHITexture* D = static_cast<FGLRHITexture*>(Dest);
	if (SourceHandle == 0 || Info.Size.X <= 0 || Info.Size.Y <= 0)
	{
		return;
	}
	Device.MakeCurrent();
	GLint SourceInternal = 0;
	// Asked from GL, since the source may be the cached copy of an asset, which has no format
	// record at hand.
	glGetTextureLevelParameteriv(SourceHandle, GLint(Info.SourceMipIndex), GL_TEXTURE_INTERNAL_FORMAT, &SourceInternal);
	for (uint32 S = 0; S < FMath::Max(Info.NumSlices, 1u); ++S)
	{
		const GLint SourceZ = SourceTarget == GL_TEXTURE_2D ? 0 : GLint(Info.SourceSliceIndex + S);
		const GLint DestZ = D->Target == GL_TEXTURE_2D ? 0 : GLint(Info.DestSliceIndex + S);
		// The raw copy moves the bits without converting, and unlike the blit below it does not
		// need a colour format.
		if (GLenum(SourceInternal) == D->Format.Internal)
		{
			glCopyImageSubData(SourceHandle, SourceTarget, GLint(Info.SourceMipIndex), Info.SourcePosition.X, Info.SourcePosition.Y, SourceZ, D->Handle,
				D->Target, GLint(Info.DestMipIndex), Info.DestPosition.X, Info.DestPosition.Y, DestZ, Info.Size.X, Info.Size.Y, 1);
			continue;
		}
		// Different formats: a blit converts (point sampled, same size).
		SourceTarget == GL_TEXTURE_2D
			? glNamedFramebufferTexture(CopyFramebuffers[0], GL_COLOR_ATTACHMENT0, SourceHandle, GLint(Info.SourceMipIndex))
			: glNamedFramebufferTextureLayer(CopyFramebuffers[0], GL_COLOR_ATTACHMENT0, SourceHandle, GLint(Info.SourceMipIndex), SourceZ);
		D->Target == GL_TEXTURE_2D ? glNamedFramebufferTexture(CopyFramebuffers[1], GL_COLOR_ATTACHMENT0, D->Handle, GLint(Info.DestMipIndex))
								   : glNamedFramebufferTextureLayer(CopyFramebuffers[1], GL_COLOR_ATTACHMENT0, D->Handle, GLint(Info.DestMipIndex), DestZ);
		glNamedFramebufferReadBuffer(CopyFramebuffers[0], GL_COLOR_ATTACHMENT0);
		glNamedFramebufferDrawBuffer(CopyFramebuffers[1], GL_COLOR_ATTACHMENT0);
		// Blits obey the scissor rectangle of the destination. The test stays off afterwards.
		glDisable(GL_SCISSOR_TEST);
		glBlitNamedFramebuffer(CopyFramebuffers[0], CopyFramebuffers[1], Info.SourcePosition.X, Info.SourcePosition.Y, Info.SourcePosition.X + Info.Size.X,
			Info.SourcePosition.Y + Info.Size.Y, Info.DestPosition.X, Info.DestPosition.Y, Info.DestPosition.X + Info.Size.X, Info.DestPosition.Y + Info.Size.Y,
			GL_COLOR_BUFFER_BIT, GL_NEAREST);
	}
}

// Fills the top mip, in the given rectangle or over its full extent. Depth formats ignore the
// colour and get 0, the far end of the reversed depth range, with stencil 0. Texture assets and
// multisample textures are left alone.
void FGLDynamicRHI::ClearTexture(FRHITexture* InTexture, const FLinearColor& Color, const FIntRect* Rect)
{
	if (InTexture->GetSourceTexture() != nullptr)
	{
		return;
	}
	FGLRHITexture* Texture = static_cast<FGLRHITexture*>(InTexture);
	const FRHITextureDesc& Desc = Texture->GetDesc();
	FIntRect Area(FIntPoint(0, 0), Desc.Extent);
	if (Rect)
	{
		// Clips to the texture: a rectangle from -10 to 50 on a side of 32 becomes 0 to 32. One
		// lying wholly outside ends up with its maximum not above its minimum and is dropped
		// below.
		Area = FIntRect(FIntPoint(FMath::Max(Rect->Min.X, 0), FMath::Max(Rect->Min.Y, 0)),
			FIntPoint(FMath::Min(Rect->Max.X, Desc.Extent.X), FMath::Min(Rect->Max.Y, Desc.Extent.Y)));
	}
	if (Area.Max.X <= Area.Min.X || Area.Max.Y <= Area.Min.Y || Texture->Target == GL_TEXTURE_2D_MULTISAMPLE)
	{
		return;
	}
	Device.MakeCurrent();
	const GLsizei Layers = GLsizei(Slices(Desc));
	const GLsizei W = Area.Max.X - Area.Min.X;
	const GLsizei H = Area.Max.Y - Area.Min.Y;
	if (Texture->Format.bDepth)
	{
		if (Texture->Format.bStencil)
		{
			// Laid out as the transfer type demands: a 32-bit float, then a 32-bit word whose low
			// 8 bits are the stencil.
			const struct
			{
				float Depth;
				uint32 Stencil;
			} Value = {0.f, 0u};
			glClearTexSubImage(Texture->Handle, 0, Area.Min.X, Area.Min.Y, 0, W, H, Layers, GL_DEPTH_STENCIL, GL_FLOAT_32_UNSIGNED_INT_24_8_REV, &Value);
		}
		else
		{
			const float Far = 0.f;
			glClearTexSubImage(Texture->Handle, 0, Area.Min.X, Area.Min.Y, 0, W, H, Layers, GL_DEPTH_COMPONENT, GL_FLOAT, &Far);
		}
		return;
	}
	if (Texture->Format.bInteger)
	{
		// The floats are cut to whole numbers, not scaled: 3.7 is stored as 3.
		const GLuint Value[4] = {GLuint(Color.R), GLuint(Color.G), GLuint(Color.B), GLuint(Color.A)};
		glClearTexSubImage(Texture->Handle, 0, Area.Min.X, Area.Min.Y, 0, W, H, Layers, GL_RGBA_INTEGER, GL_UNSIGNED_INT, Value);
		return;
	}
	const FLinearColor C = StoredValue(Color, Texture->Format.bSRGB);
	const GLfloat Value[4] = {C.R, C.G, C.B, C.A};
	glClearTexSubImage(Texture->Handle, 0, Area.Min.X, Area.Min.Y, 0, W, H, Layers, GL_RGBA, GL_FLOAT, Value);
}

// Draws inside an open pass with a program of its own and changes the draw state directly. X, Y
// and the sizes are in target pixels from the top left; U, V and theirs are in the units of
// TextureSize.
void FGLDynamicRHI::DrawTextureRectangle(FRHITexture* Source, const FIntRect& Viewport, float X, float Y, float SizeX, float SizeY, float U, float V,
	float SizeU, float SizeV, FIntPoint TextureSize)
{
	const GLuint Handle = ResolveTexture(Source);
	if (!bInRenderPass || Handle == 0 || RectangleProgram.GetHandle() == 0 || PassTargetSize.X <= 0)
	{
		return;
	}
	// Clipped to the viewport (and the target).
	const int32 X0 = FMath::Max(Viewport.Min.X, 0);
	const int32 Y0 = FMath::Max(Viewport.Min.Y, 0);
	// A viewport that is empty along an axis means the full target there, so a default rectangle
	// does not clip anything away.
	const int32 X1 = Viewport.Max.X > Viewport.Min.X ? FMath::Min(Viewport.Max.X, PassTargetSize.X) : PassTargetSize.X;
	const int32 Y1 = Viewport.Max.Y > Viewport.Min.Y ? FMath::Min(Viewport.Max.Y, PassTargetSize.Y) : PassTargetSize.Y;
	if (X1 <= X0 || Y1 <= Y0)
	{
		return;
	}
	glBindProgramPipeline(0);
	RectangleProgram.Use();
	// The vertex shader maps pixels to the full target, so the viewport must cover all of it; the
	// caller's viewport acts through the scissor alone.
	glViewport(0, 0, PassTargetSize.X, PassTargetSize.Y);
	glEnable(GL_SCISSOR_TEST);
	glScissor(X0, Y0, X1 - X0, Y1 - Y0);
	glDisable(GL_BLEND);
	glDisable(GL_DEPTH_TEST);
	glDisable(GL_STENCIL_TEST);
	glDisable(GL_CULL_FACE);
	glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
	glUniform4f(RectangleProgram.Uniform("uDest"), X, Y, SizeX, SizeY);
	glUniform2f(RectangleProgram.Uniform("uTargetSize"), float(PassTargetSize.X), float(PassTargetSize.Y));
	glUniform4f(RectangleProgram.Uniform("uSourceRect"), U, V, SizeU, SizeV);
	glUniform2f(RectangleProgram.Uniform("uTextureSize"), float(TextureSize.X), float(TextureSize.Y));
	glUniform1i(RectangleProgram.Uniform("uSource"), 0);
	glBindTextureUnit(0, Handle);
	glBindSampler(0, 0);
	glBindVertexArray(EmptyVertexArray);
	// No vertex data: gl_VertexID 0 to 3 gives the corners (0,0), (1,0), (0,1) and (1,1), which
	// form the rectangle as a strip.
	glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
	glBindVertexArray(0);
	glDisable(GL_SCISSOR_TEST);
	glUseProgram(0);
	// The program, blending, depth and culling of the caller's pipeline are gone, so DrawPrimitive
	// refuses to draw until a pipeline is set again.
	bHasPipeline = false;
}

void FGLDynamicRHI::Flush()
{
	Device.MakeCurrent();
	// Waits until the GPU has completed the work, not just until it has been handed over.
	glFinish();
}
