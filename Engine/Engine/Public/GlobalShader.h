// Global shaders: GLSL sources under virtual paths, one shader type per stage and entry point, with
// permutations. A type registers itself when the program starts (IMPLEMENT_GLOBAL_SHADER); a
// permutation is compiled on the device the first time it is asked for, and a source that does not
// compile is refused and logged once (the shader is then not valid).
//
// A source is the body of one stage: the compiler puts "#version 450 core", the stage's define
// (VERTEX_SHADER, PIXEL_SHADER or COMPUTE_SHADER as 1, the others 0), the permutation's defines and
// "#define <EntryPoint> main" before it, so one file can hold every stage behind #if guards.
// "#include \"/Virtual/Path\"" lines are expanded. Clip space has +Y at the top of the picture and
// depth 1 at the near plane; textures have their first row at the top; gl_FragCoord counts from the
// top-left corner.
//
//   class FMyPS : public FGlobalShader
//   {
//       DECLARE_GLOBAL_SHADER(FMyPS);
//       SHADER_USE_PARAMETER_STRUCT(FMyPS, FGlobalShader);
//       using FParameters = FMyPassParameters;
//   };
//   IMPLEMENT_GLOBAL_SHADER(FMyPS, "/Plugin/My/Private/My.glsl", "MainPS", SF_Pixel);
#pragma once

#include "CoreMinimal.h"
#include "RHICommandList.h"
#include "RHIResources.h"
#include "ShaderCore.h"
#include "ShaderParameterMacros.h"
#include "ShaderPermutation.h"

class FShader;
class FGlobalShaderMap;

// What a compiled shader is made from (the device's shader is attached after construction).
struct FShaderCompiledInitializer
{
};

class ENGINE_API FShaderType
{
public:
	using CompiledShaderInitializerType = FShaderCompiledInitializer;
	using FShouldCompile = bool (*)(const FShaderPermutationParameters&);
	using FModifyEnvironment = void (*)(const FShaderPermutationParameters&, FShaderCompilerEnvironment&);
	using FPermutationEnvironment = void (*)(int32 PermutationId, FShaderCompilerEnvironment&);
	using FConstruct = FShader* (*)();
	using FGetParameters = const FShaderParametersMetadata* (*)();

	FShaderType(const TCHAR* InName, const TCHAR* InSourceFilename, const TCHAR* InFunctionName, EShaderFrequency InFrequency, int32 InPermutationCount,
		FShouldCompile InShouldCompile, FModifyEnvironment InModifyEnvironment, FPermutationEnvironment InPermutationEnvironment, FConstruct InConstruct,
		FGetParameters InGetParameters);

	const TCHAR* GetName() const { return Name; }
	const TCHAR* GetShaderFilename() const { return SourceFilename; }
	const TCHAR* GetFunctionName() const { return FunctionName; }
	EShaderFrequency GetFrequency() const { return Frequency; }
	int32 GetPermutationCount() const { return PermutationCount; }
	bool ShouldCompilePermutation(EShaderPlatform Platform, int32 PermutationId) const;
	// The defines one permutation compiles with.
	FShaderCompilerEnvironment GetCompilationEnvironment(EShaderPlatform Platform, int32 PermutationId) const;
	FShader* Construct() const { return ConstructFunction(); }
	const FShaderParametersMetadata* GetRootParametersMetadata() const { return GetParameters ? GetParameters() : nullptr; }

	// Every type registered so far, in registration order.
	static const TArray<FShaderType*>& GetTypeList();
	static FShaderType* GetShaderTypeByName(const TCHAR* Name);

private:
	const TCHAR* Name;
	const TCHAR* SourceFilename;
	const TCHAR* FunctionName;
	EShaderFrequency Frequency;
	int32 PermutationCount;
	FShouldCompile ShouldCompile;
	FModifyEnvironment ModifyEnvironment;
	FPermutationEnvironment PermutationEnvironment;
	FConstruct ConstructFunction;
	FGetParameters GetParameters;
};
using FGlobalShaderType = FShaderType;

class ENGINE_API FShader
{
public:
	using CompiledShaderInitializerType = FShaderCompiledInitializer;
	using ShaderMetaType = FShaderType;
	using FPermutationDomain = FShaderPermutationNone;

	FShader() = default;
	explicit FShader(const CompiledShaderInitializerType&) {}
	virtual ~FShader() = default;

	FRHIShader* GetRHIShader() const { return RHIShader.GetReference(); }
	const FShaderType* GetType() const { return Type; }
	int32 GetPermutationId() const { return PermutationId; }
	const FShaderParametersMetadata* GetParameterStructMetadata() const { return Type ? Type->GetRootParametersMetadata() : nullptr; }
	static const FShaderParametersMetadata* GetRootParametersMetadata() { return nullptr; }

private:
	friend class FGlobalShaderMap;
	TRefCountPtr<FRHIShader> RHIShader;
	const FShaderType* Type = nullptr;
	int32 PermutationId = 0;
};

class ENGINE_API FGlobalShader : public FShader
{
public:
	using ShaderMetaType = FGlobalShaderType;
	FGlobalShader() = default;
	explicit FGlobalShader(const CompiledShaderInitializerType& Initializer) : FShader(Initializer) {}
	static bool ShouldCompilePermutation(const FGlobalShaderPermutationParameters& Parameters)
	{
		(void)Parameters;
		return true;
	}
	static void ModifyCompilationEnvironment(const FGlobalShaderPermutationParameters& Parameters, FShaderCompilerEnvironment& OutEnvironment)
	{
		(void)Parameters;
		(void)OutEnvironment;
	}
};

// A compiled shader of a known type (null when the permutation is not compiled).
template <typename ShaderType>
class TShaderRef
{
public:
	TShaderRef() = default;
	explicit TShaderRef(ShaderType* InShader) : Shader(InShader) {}
	bool IsValid() const { return Shader != nullptr && Shader->GetRHIShader() != nullptr; }
	bool IsNull() const { return !IsValid(); }
	explicit operator bool() const { return IsValid(); }
	ShaderType* operator->() const { return Shader; }
	ShaderType* GetShader() const { return Shader; }
	FRHIShader* GetRHIShaderBase(EShaderFrequency Frequency) const
	{
		return IsValid() && Shader->GetRHIShader()->GetFrequency() == Frequency ? Shader->GetRHIShader() : nullptr;
	}
	FRHIVertexShader* GetVertexShader() const { return static_cast<FRHIVertexShader*>(GetRHIShaderBase(SF_Vertex)); }
	FRHIPixelShader* GetPixelShader() const { return static_cast<FRHIPixelShader*>(GetRHIShaderBase(SF_Pixel)); }
	FRHIComputeShader* GetComputeShader() const { return static_cast<FRHIComputeShader*>(GetRHIShaderBase(SF_Compute)); }

private:
	ShaderType* Shader = nullptr;
};

// The compiled global shaders of one platform.
class ENGINE_API FGlobalShaderMap
{
public:
	explicit FGlobalShaderMap(EShaderPlatform InPlatform) : Platform(InPlatform) {}
	~FGlobalShaderMap();
	FGlobalShaderMap(const FGlobalShaderMap&) = delete;
	FGlobalShaderMap& operator=(const FGlobalShaderMap&) = delete;

	// Compiles the permutation on first use; null when the type does not compile it for this
	// platform, the source fails (logged once) or no device runs.
	FShader* GetShader(const FShaderType* Type, int32 PermutationId) const;
	template <typename ShaderType>
	TShaderRef<ShaderType> GetShader(int32 PermutationId = 0) const
	{
		return TShaderRef<ShaderType>(static_cast<ShaderType*>(GetShader(&ShaderType::GetStaticType(), PermutationId)));
	}
	template <typename ShaderType>
	TShaderRef<ShaderType> GetShader(const typename ShaderType::FPermutationDomain& Permutation) const
	{
		return GetShader<ShaderType>(Permutation.ToDimensionValueId());
	}
	EShaderPlatform GetShaderPlatform() const { return Platform; }
	// Forgets every compiled shader (the device that made them is gone).
	void Empty();

private:
	struct FEntry
	{
		TUniquePtr<FShader> Shader;
		bool bFailed = false;
	};
	EShaderPlatform Platform;
	mutable TMap<const FShaderType*, TMap<int32, FEntry>> Shaders;
};

ENGINE_API FGlobalShaderMap* GetGlobalShaderMap(EShaderPlatform Platform);
ENGINE_API FGlobalShaderMap* GetGlobalShaderMap(ERHIFeatureLevel::Type FeatureLevel);
// Drops every compiled shader of every platform (when the device goes away).
ENGINE_API void ResetGlobalShaderMaps();

template <typename ShaderType>
class TShaderMapRef : public TShaderRef<ShaderType>
{
public:
	explicit TShaderMapRef(const FGlobalShaderMap* ShaderMap, int32 PermutationId = 0)
		: TShaderRef<ShaderType>(ShaderMap ? ShaderMap->template GetShader<ShaderType>(PermutationId) : TShaderRef<ShaderType>())
	{
	}
	TShaderMapRef(const FGlobalShaderMap* ShaderMap, const typename ShaderType::FPermutationDomain& Permutation)
		: TShaderMapRef(ShaderMap, Permutation.ToDimensionValueId())
	{
	}
};

struct ENGINE_API FShaderTypeRegistration
{
	explicit FShaderTypeRegistration(FShaderType& (*GetType)()) { GetType(); }
};

#define DECLARE_GLOBAL_SHADER(ShaderClass) \
public: \
	using ShaderMetaType = FGlobalShaderType; \
	static FShaderType& GetStaticType(); \
	static FShader* ConstructCompiledInstance() { return new ShaderClass(FShader::CompiledShaderInitializerType()); }

#define DECLARE_SHADER_TYPE(ShaderClass, ShaderMetaTypeShortcut) DECLARE_GLOBAL_SHADER(ShaderClass)

#define SHADER_USE_PARAMETER_STRUCT(ShaderClass, ShaderParentClass) \
	explicit ShaderClass(const FShader::CompiledShaderInitializerType& Initializer) : ShaderParentClass(Initializer) {} \
	ShaderClass() = default; \
	static const FShaderParametersMetadata* GetRootParametersMetadata() { return ShaderClass::FParameters::GetStructMetadata(); }

#define SHADER_USE_ROOT_PARAMETER_STRUCT(ShaderClass, ShaderParentClass) SHADER_USE_PARAMETER_STRUCT(ShaderClass, ShaderParentClass)

#define IMPLEMENT_GLOBAL_SHADER(ShaderClass, SourceFilename, FunctionName, Frequency) \
	FShaderType& ShaderClass::GetStaticType() \
	{ \
		static FShaderType Type(TEXT(#ShaderClass), TEXT(SourceFilename), TEXT(FunctionName), Frequency, ShaderClass::FPermutationDomain::PermutationCount, \
			&ShaderClass::ShouldCompilePermutation, &ShaderClass::ModifyCompilationEnvironment, \
			[](int32 PermutationId, FShaderCompilerEnvironment& Environment) { \
				ShaderClass::FPermutationDomain(PermutationId).ModifyCompilationEnvironment(Environment); \
			}, \
			&ShaderClass::ConstructCompiledInstance, &ShaderClass::GetRootParametersMetadata); \
		return Type; \
	} \
	static FShaderTypeRegistration ShaderClass##Registration(&ShaderClass::GetStaticType)

#define IMPLEMENT_SHADER_TYPE(TemplatePrefix, ShaderClass, SourceFilename, FunctionName, Frequency) \
	IMPLEMENT_GLOBAL_SHADER(ShaderClass, SourceFilename, FunctionName, Frequency)

// Binds a parameter struct to one stage of a shader.
template <typename ShaderType, typename TRHIShader, typename ParameterStruct>
void SetShaderParameters(FRHIComputeCommandList& RHICmdList, const TShaderRef<ShaderType>& Shader, TRHIShader* ShaderRHI, const ParameterStruct& Parameters)
{
	if (!Shader.IsValid() || ShaderRHI == nullptr)
	{
		return;
	}
	FRHIShaderBindings Bindings;
	Bindings.AddParameters(*ParameterStruct::GetStructMetadata(), &Parameters);
	RHICmdList.SetShaderBindings(ShaderRHI, Bindings);
}

template <typename ShaderType, typename ParameterStruct>
void SetShaderParameters(FRHIComputeCommandList& RHICmdList, const TShaderRef<ShaderType>& Shader, const ParameterStruct& Parameters)
{
	SetShaderParameters(RHICmdList, Shader, Shader.IsValid() ? Shader->GetRHIShader() : nullptr, Parameters);
}

template <typename ShaderType>
void UnsetShaderUAVs(FRHIComputeCommandList& RHICmdList, const TShaderRef<ShaderType>& Shader, FRHIComputeShader* ShaderRHI)
{
	(void)RHICmdList;
	(void)Shader;
	(void)ShaderRHI;
}
