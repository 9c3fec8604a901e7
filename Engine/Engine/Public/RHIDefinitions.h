// The vocabulary of the rendering hardware interface: feature levels and shader platforms, shader
// stages, resource creation flags, access states, pipeline enums and the display output formats.
// The renderer draws with OpenGL 4.5 at the SM5 feature level.
#pragma once

#include "CoreMinimal.h"
#include "Misc/EnumClassFlags.h"

namespace ERHIFeatureLevel
{
	enum Type : int
	{
		ES2_REMOVED,
		ES3_1,
		SM4_REMOVED,
		SM5,
		SM6,
		Num,
	};
}

enum EShaderPlatform : uint16
{
	SP_OPENGL_SM5,
	SP_OPENGL_ES3_1,
	SP_NumPlatforms,
};

// The platform the running renderer compiles for, and the highest feature level it offers.
extern ENGINE_API EShaderPlatform GMaxRHIShaderPlatform;
extern ENGINE_API ERHIFeatureLevel::Type GMaxRHIFeatureLevel;

ENGINE_API bool IsMobilePlatform(EShaderPlatform Platform);
ENGINE_API ERHIFeatureLevel::Type GetMaxSupportedFeatureLevel(EShaderPlatform Platform);
ENGINE_API bool IsFeatureLevelSupported(EShaderPlatform Platform, ERHIFeatureLevel::Type FeatureLevel);
ENGINE_API EShaderPlatform GetFeatureLevelShaderPlatform(ERHIFeatureLevel::Type FeatureLevel);
// Whether the platform renders both eyes in one pass (never on this renderer).
ENGINE_API bool RHISupportsMobileMultiView(EShaderPlatform Platform);
// Whether scene colour is kept in high dynamic range on the mobile path (this renderer: yes).
ENGINE_API bool IsMobileHDR();
// Whether mobile scene colour is stored sRGB encoded (this renderer: no).
ENGINE_API bool IsMobileColorsRGB();

enum EShaderFrequency : uint8
{
	SF_Vertex,
	SF_Mesh,
	SF_Amplification,
	SF_Pixel,
	SF_Geometry,
	SF_Compute,
	SF_NumFrequencies,
};

enum EPrimitiveType : uint8
{
	PT_TriangleList,
	PT_TriangleStrip,
	PT_LineList,
	PT_PointList,
};

enum class ETextureDimension : uint8
{
	Texture2D,
	Texture2DArray,
	Texture3D,
	TextureCube,
	TextureCubeArray,
};

enum class ETextureCreateFlags : uint64
{
	None = 0,
	RenderTargetable = 1ull << 0,
	ResolveTargetable = 1ull << 1,
	DepthStencilTargetable = 1ull << 2,
	ShaderResource = 1ull << 3,
	SRGB = 1ull << 4,
	CPUWritable = 1ull << 5,
	UAV = 1ull << 6,
	NoFastClear = 1ull << 7,
	Dynamic = 1ull << 8,
};
ENUM_CLASS_FLAGS(ETextureCreateFlags);

#define TexCreate_None ETextureCreateFlags::None
#define TexCreate_RenderTargetable ETextureCreateFlags::RenderTargetable
#define TexCreate_ResolveTargetable ETextureCreateFlags::ResolveTargetable
#define TexCreate_DepthStencilTargetable ETextureCreateFlags::DepthStencilTargetable
#define TexCreate_ShaderResource ETextureCreateFlags::ShaderResource
#define TexCreate_SRGB ETextureCreateFlags::SRGB
#define TexCreate_UAV ETextureCreateFlags::UAV
#define TexCreate_NoFastClear ETextureCreateFlags::NoFastClear
#define TexCreate_Dynamic ETextureCreateFlags::Dynamic

enum class EBufferUsageFlags : uint32
{
	None = 0,
	Static = 1 << 0,
	Dynamic = 1 << 1,
	Volatile = 1 << 2,
	UnorderedAccess = 1 << 3,
	ByteAddressBuffer = 1 << 4,
	SourceCopy = 1 << 5,
	StructuredBuffer = 1 << 6,
	ShaderResource = 1 << 7,
	VertexBuffer = 1 << 8,
	IndexBuffer = 1 << 9,
	DrawIndirect = 1 << 10,
};
ENUM_CLASS_FLAGS(EBufferUsageFlags);

#define BUF_None EBufferUsageFlags::None
#define BUF_Static EBufferUsageFlags::Static
#define BUF_Dynamic EBufferUsageFlags::Dynamic
#define BUF_Volatile EBufferUsageFlags::Volatile
#define BUF_UnorderedAccess EBufferUsageFlags::UnorderedAccess
#define BUF_ShaderResource EBufferUsageFlags::ShaderResource
#define BUF_VertexBuffer EBufferUsageFlags::VertexBuffer
#define BUF_IndexBuffer EBufferUsageFlags::IndexBuffer
#define BUF_StructuredBuffer EBufferUsageFlags::StructuredBuffer

// Resource states. The OpenGL device keeps no states; they are carried for the callers' sake.
enum class ERHIAccess : uint32
{
	Unknown = 0,
	CPURead = 1 << 0,
	Present = 1 << 1,
	IndirectArgs = 1 << 2,
	VertexOrIndexBuffer = 1 << 3,
	SRVCompute = 1 << 4,
	SRVGraphics = 1 << 5,
	CopySrc = 1 << 6,
	UAVCompute = 1 << 7,
	UAVGraphics = 1 << 8,
	RTV = 1 << 9,
	CopyDest = 1 << 10,
	DSVRead = 1 << 11,
	DSVWrite = 1 << 12,
	SRVMask = SRVCompute | SRVGraphics,
	UAVMask = UAVCompute | UAVGraphics,
};
ENUM_CLASS_FLAGS(ERHIAccess);

enum EResourceLockMode : uint8
{
	RLM_ReadOnly,
	RLM_WriteOnly,
	RLM_WriteOnly_NoOverwrite,
};

namespace ERenderTargetLoadAction
{
	enum Type : uint8
	{
		ENoAction,
		ELoad,
		EClear,
	};
}
using ERenderTargetLoadAction_Type = ERenderTargetLoadAction::Type;

enum ECompareFunction : uint8
{
	CF_Less,
	CF_LessEqual,
	CF_Greater,
	CF_GreaterEqual,
	CF_Equal,
	CF_NotEqual,
	CF_Never,
	CF_Always,
	// The engine's depth is reversed: nearer is greater.
	CF_DepthNearOrEqual = CF_GreaterEqual,
	CF_DepthNear = CF_Greater,
	CF_DepthFartherOrEqual = CF_LessEqual,
	CF_DepthFarther = CF_Less,
};

enum EStencilOp : uint8
{
	SO_Keep,
	SO_Zero,
	SO_Replace,
	SO_SaturatedIncrement,
	SO_SaturatedDecrement,
	SO_Invert,
	SO_Increment,
	SO_Decrement,
};

enum EBlendOperation : uint8
{
	BO_Add,
	BO_Subtract,
	BO_Min,
	BO_Max,
	BO_ReverseSubtract,
};

enum EBlendFactor : uint8
{
	BF_Zero,
	BF_One,
	BF_SourceColor,
	BF_InverseSourceColor,
	BF_SourceAlpha,
	BF_InverseSourceAlpha,
	BF_DestAlpha,
	BF_InverseDestAlpha,
	BF_DestColor,
	BF_InverseDestColor,
	BF_ConstantBlendFactor,
	BF_InverseConstantBlendFactor,
};

enum EColorWriteMask : uint8
{
	CW_RED = 0x01,
	CW_GREEN = 0x02,
	CW_BLUE = 0x04,
	CW_ALPHA = 0x08,
	CW_NONE = 0,
	CW_RGB = CW_RED | CW_GREEN | CW_BLUE,
	CW_RGBA = CW_RED | CW_GREEN | CW_BLUE | CW_ALPHA,
	CW_RG = CW_RED | CW_GREEN,
	CW_BA = CW_BLUE | CW_ALPHA,
};

enum ERasterizerFillMode : uint8
{
	FM_Point,
	FM_Wireframe,
	FM_Solid,
};

enum ERasterizerCullMode : uint8
{
	CM_None,
	CM_CW,
	CM_CCW,
};

enum ESamplerFilter : uint8
{
	SF_Point,
	SF_Bilinear,
	SF_Trilinear,
	SF_AnisotropicPoint,
	SF_AnisotropicLinear,
};

enum ESamplerAddressMode : uint8
{
	AM_Wrap,
	AM_Clamp,
	AM_Mirror,
	AM_Border,
};

// What a view family's render target shows.
enum class EDisplayOutputFormat : uint8
{
	SDR_sRGB,
	SDR_Rec709,
	SDR_ExplicitGammaMapping,
	HDR_ACES_1000nit_ST2084,
	HDR_ACES_2000nit_ST2084,
	HDR_ACES_1000nit_ScRGB,
	HDR_ACES_2000nit_ScRGB,
	HDR_LinearEXR,
	HDR_LinearNoToneCurve,
	HDR_LinearWithToneCurve,
	MAX,
};
