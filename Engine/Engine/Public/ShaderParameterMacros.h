// Shader parameter structs: plain C++ structs whose members also describe themselves (name, kind,
// place, count), so that one struct both carries a pass's values and tells the device how to bind
// them. A member binds to the GLSL uniform of its name; the members of a uniform buffer or of a
// nested struct bind as "Outer.Member" (GLSL struct uniforms); a sampler member "XSampler" sets how
// the texture member "XTexture" (or "X", else the texture member before it) is sampled. Matrices
// arrive as the engine stores them (row vectors): in GLSL, "M * v" is the engine's v * M.
//
//   BEGIN_SHADER_PARAMETER_STRUCT(FMyParameters, )
//       SHADER_PARAMETER(FVector4f, Tint)
//       SHADER_PARAMETER_ARRAY(FVector4f, Corners, [4])
//       SHADER_PARAMETER_RDG_TEXTURE(Texture2D, InputTexture)
//       SHADER_PARAMETER_SAMPLER(SamplerState, InputSampler)
//       RENDER_TARGET_BINDING_SLOTS()
//   END_SHADER_PARAMETER_STRUCT()
#pragma once

#include "CoreMinimal.h"
#include "RHIResources.h"

class FRDGTexture;
class FRDGTextureSRV;
class FRDGTextureUAV;
class FRDGBufferSRV;
class FRDGBufferUAV;
struct FRenderTargetBindingSlots;
struct FShaderParametersMetadata;

enum class EShaderParameterKind : uint8
{
	Float,
	Int,
	Uint,
	Matrix44f,
	Texture,
	SRV,
	UAV,
	Sampler,
	RDGTexture,
	RDGTextureSRV,
	RDGTextureUAV,
	RDGBufferSRV,
	RDGBufferUAV,
	UniformBuffer,
	RDGUniformBuffer,
	IncludedStruct,
	RenderTargets,
};

struct FShaderParameterMember
{
	const TCHAR* Name = TEXT("");
	EShaderParameterKind Kind = EShaderParameterKind::Float;
	uint32 Offset = 0;
	// Scalars per element (1 to 4 for numbers, 16 for a matrix) and elements (arrays).
	uint32 NumComponents = 1;
	uint32 NumElements = 1;
	// The struct of a uniform buffer or an included struct.
	const FShaderParametersMetadata* (*GetNested)() = nullptr;
};

struct ENGINE_API FShaderParametersMetadata
{
	const TCHAR* StructName = TEXT("");
	uint32 Size = 0;
	TArray<FShaderParameterMember> Members;
	const FShaderParameterMember* FindMember(const TCHAR* Name) const;
};

// A uniform buffer made by the render graph: parameters the graph allocated, by reference.
class ENGINE_API FRDGUniformBuffer
{
public:
	FRDGUniformBuffer(const FShaderParametersMetadata* InLayout, const void* InContents) : Layout(InLayout), Contents(InContents) {}
	const FShaderParametersMetadata* GetLayout() const { return Layout; }
	const void* GetContents() const { return Contents; }

private:
	const FShaderParametersMetadata* Layout = nullptr;
	const void* Contents = nullptr;
};

// What every graph uniform buffer reference holds, whatever its struct.
class FRDGUniformBufferRefBase
{
public:
	FRDGUniformBuffer* GetUniformBuffer() const { return Buffer; }
	explicit operator bool() const { return Buffer != nullptr; }
	bool IsValid() const { return Buffer != nullptr; }

protected:
	FRDGUniformBuffer* Buffer = nullptr;
};

template <typename TBufferStruct>
class TRDGUniformBufferRef : public FRDGUniformBufferRefBase
{
public:
	TRDGUniformBufferRef() = default;
	TRDGUniformBufferRef(std::nullptr_t) {}
	explicit TRDGUniformBufferRef(FRDGUniformBuffer* InBuffer) { Buffer = InBuffer; }
	const TBufferStruct* GetContents() const { return Buffer ? static_cast<const TBufferStruct*>(Buffer->GetContents()) : nullptr; }
	const TBufferStruct* operator->() const { return GetContents(); }
};

// The kind and component count of a member's C++ type.
template <typename T>
struct TShaderParameterTypeInfo;

#define SHADER_PARAMETER_TYPE_INFO(CppType, InKind, InComponents) \
	template <> \
	struct TShaderParameterTypeInfo<CppType> \
	{ \
		static constexpr EShaderParameterKind Kind = InKind; \
		static constexpr uint32 NumComponents = InComponents; \
		using TElement = CppType; \
	};

SHADER_PARAMETER_TYPE_INFO(float, EShaderParameterKind::Float, 1)
SHADER_PARAMETER_TYPE_INFO(FVector2f, EShaderParameterKind::Float, 2)
SHADER_PARAMETER_TYPE_INFO(FVector3f, EShaderParameterKind::Float, 3)
SHADER_PARAMETER_TYPE_INFO(FVector4f, EShaderParameterKind::Float, 4)
SHADER_PARAMETER_TYPE_INFO(FLinearColor, EShaderParameterKind::Float, 4)
SHADER_PARAMETER_TYPE_INFO(int32, EShaderParameterKind::Int, 1)
SHADER_PARAMETER_TYPE_INFO(FIntPoint, EShaderParameterKind::Int, 2)
SHADER_PARAMETER_TYPE_INFO(uint32, EShaderParameterKind::Uint, 1)
SHADER_PARAMETER_TYPE_INFO(FMatrix44f, EShaderParameterKind::Matrix44f, 16)
#undef SHADER_PARAMETER_TYPE_INFO

namespace ShaderParameterDetail
{
	template <typename StructType, typename MemberType>
	uint32 OffsetOf(const StructType& Probe, const MemberType& Member)
	{
		return uint32(reinterpret_cast<const char*>(&Member) - reinterpret_cast<const char*>(&Probe));
	}
}

#define BEGIN_SHADER_PARAMETER_STRUCT(StructTypeName, PrefixKeywords) \
	struct PrefixKeywords StructTypeName \
	{ \
	private: \
		using zzThisStruct = StructTypeName; \
		static constexpr const TCHAR* zzStructName = TEXT(#StructTypeName); \
		struct zzFirstMemberId \
		{ \
		}; \
		static void zzAppendMembers(zzFirstMemberId, const zzThisStruct&, TArray<FShaderParameterMember>&) {} \
		typedef zzFirstMemberId

#define INTERNAL_SHADER_PARAMETER(InKind, MemberType, MemberName, ArrayDecl, InComponents, InNested) \
	zzMemberId##MemberName; \
\
public: \
	MemberType MemberName ArrayDecl{}; \
\
private: \
	struct zzNextMemberId##MemberName \
	{ \
	}; \
	static void zzAppendMembers(zzNextMemberId##MemberName, const zzThisStruct& Probe, TArray<FShaderParameterMember>& Out) \
	{ \
		zzAppendMembers(zzMemberId##MemberName(), Probe, Out); \
		FShaderParameterMember Member; \
		Member.Name = TEXT(#MemberName); \
		Member.Kind = InKind; \
		Member.Offset = ShaderParameterDetail::OffsetOf(Probe, Probe.MemberName); \
		Member.NumComponents = InComponents; \
		Member.NumElements = uint32(sizeof(zzThisStruct::MemberName) / sizeof(MemberType)); \
		Member.GetNested = InNested; \
		Out.Add(Member); \
	} \
	typedef zzNextMemberId##MemberName

#define SHADER_PARAMETER(MemberType, MemberName) \
	INTERNAL_SHADER_PARAMETER(TShaderParameterTypeInfo<MemberType>::Kind, MemberType, MemberName, , TShaderParameterTypeInfo<MemberType>::NumComponents, nullptr)
#define SHADER_PARAMETER_ARRAY(MemberType, MemberName, ArrayDecl) \
	INTERNAL_SHADER_PARAMETER(TShaderParameterTypeInfo<MemberType>::Kind, MemberType, MemberName, ArrayDecl, TShaderParameterTypeInfo<MemberType>::NumComponents, nullptr)
#define SHADER_PARAMETER_TEXTURE(ShaderType, MemberName) INTERNAL_SHADER_PARAMETER(EShaderParameterKind::Texture, FRHITexture*, MemberName, , 1, nullptr)
#define SHADER_PARAMETER_SRV(ShaderType, MemberName) INTERNAL_SHADER_PARAMETER(EShaderParameterKind::SRV, FRHIShaderResourceView*, MemberName, , 1, nullptr)
#define SHADER_PARAMETER_UAV(ShaderType, MemberName) INTERNAL_SHADER_PARAMETER(EShaderParameterKind::UAV, FRHIUnorderedAccessView*, MemberName, , 1, nullptr)
#define SHADER_PARAMETER_SAMPLER(ShaderType, MemberName) INTERNAL_SHADER_PARAMETER(EShaderParameterKind::Sampler, FRHISamplerState*, MemberName, , 1, nullptr)
#define SHADER_PARAMETER_RDG_TEXTURE(ShaderType, MemberName) INTERNAL_SHADER_PARAMETER(EShaderParameterKind::RDGTexture, FRDGTexture*, MemberName, , 1, nullptr)
#define SHADER_PARAMETER_RDG_TEXTURE_SRV(ShaderType, MemberName) \
	INTERNAL_SHADER_PARAMETER(EShaderParameterKind::RDGTextureSRV, FRDGTextureSRV*, MemberName, , 1, nullptr)
#define SHADER_PARAMETER_RDG_TEXTURE_UAV(ShaderType, MemberName) \
	INTERNAL_SHADER_PARAMETER(EShaderParameterKind::RDGTextureUAV, FRDGTextureUAV*, MemberName, , 1, nullptr)
#define SHADER_PARAMETER_RDG_BUFFER_SRV(ShaderType, MemberName) \
	INTERNAL_SHADER_PARAMETER(EShaderParameterKind::RDGBufferSRV, FRDGBufferSRV*, MemberName, , 1, nullptr)
#define SHADER_PARAMETER_RDG_BUFFER_UAV(ShaderType, MemberName) \
	INTERNAL_SHADER_PARAMETER(EShaderParameterKind::RDGBufferUAV, FRDGBufferUAV*, MemberName, , 1, nullptr)
// A uniform buffer made once and bound by reference (the view's parameters).
#define SHADER_PARAMETER_STRUCT_REF(StructType, MemberName) \
	INTERNAL_SHADER_PARAMETER(EShaderParameterKind::UniformBuffer, TUniformBufferRef<StructType>, MemberName, , 1, &StructType::GetStructMetadata)
// A uniform buffer the graph made (TRDGUniformBufferRef).
#define SHADER_PARAMETER_RDG_UNIFORM_BUFFER(StructType, MemberName) \
	INTERNAL_SHADER_PARAMETER(EShaderParameterKind::RDGUniformBuffer, TRDGUniformBufferRef<StructType>, MemberName, , 1, &StructType::GetStructMetadata)
// Another struct's members, bound under their own names.
#define SHADER_PARAMETER_STRUCT_INCLUDE(StructType, MemberName) \
	INTERNAL_SHADER_PARAMETER(EShaderParameterKind::IncludedStruct, StructType, MemberName, , 1, &StructType::GetStructMetadata)
// The colour and depth targets of a raster pass.
#define RENDER_TARGET_BINDING_SLOTS() INTERNAL_SHADER_PARAMETER(EShaderParameterKind::RenderTargets, FRenderTargetBindingSlots, RenderTargets, , 1, nullptr)

#define END_SHADER_PARAMETER_STRUCT() \
	zzLastMemberId; \
\
public: \
	static const FShaderParametersMetadata* GetStructMetadata() \
	{ \
		static const FShaderParametersMetadata Metadata = zzBuildMetadata(); \
		return &Metadata; \
	} \
	using FTypeInfo = zzThisStruct; \
\
private: \
	static FShaderParametersMetadata zzBuildMetadata() \
	{ \
		static const zzThisStruct Probe{}; \
		FShaderParametersMetadata Metadata; \
		Metadata.StructName = zzStructName; \
		Metadata.Size = uint32(sizeof(zzThisStruct)); \
		zzAppendMembers(zzLastMemberId(), Probe, Metadata.Members); \
		return Metadata; \
	} \
	} \
	;

// Structs bound as uniform buffers are declared the same way.
#define BEGIN_GLOBAL_SHADER_PARAMETER_STRUCT(StructTypeName, PrefixKeywords) BEGIN_SHADER_PARAMETER_STRUCT(StructTypeName, PrefixKeywords)
#define END_GLOBAL_SHADER_PARAMETER_STRUCT() END_SHADER_PARAMETER_STRUCT()
#define BEGIN_UNIFORM_BUFFER_STRUCT(StructTypeName, PrefixKeywords) BEGIN_SHADER_PARAMETER_STRUCT(StructTypeName, PrefixKeywords)
#define END_UNIFORM_BUFFER_STRUCT() END_SHADER_PARAMETER_STRUCT()
// The uniform buffer's name in shaders is the member name it is bound under; nothing to register.
#define IMPLEMENT_GLOBAL_SHADER_PARAMETER_STRUCT(StructType, ShaderVariableName)
#define IMPLEMENT_STATIC_UNIFORM_BUFFER_STRUCT(StructType, ShaderVariableName, StaticSlot)

enum EUniformBufferUsage : uint8
{
	UniformBuffer_SingleDraw,
	UniformBuffer_SingleFrame,
	UniformBuffer_MultiFrame,
};

// A uniform buffer holding a copy of plain parameters (numbers and matrices only).
template <typename TBufferStruct>
TUniformBufferRef<TBufferStruct> CreateUniformBufferImmediate(const TBufferStruct& Value, EUniformBufferUsage Usage = UniformBuffer_SingleFrame)
{
	static_assert(std::is_trivially_copyable_v<TBufferStruct>, "only plain parameters are copied into a uniform buffer");
	(void)Usage;
	return TUniformBufferRef<TBufferStruct>(new FRHIUniformBuffer(&Value, int32(sizeof(TBufferStruct)), TBufferStruct::GetStructMetadata()));
}
