/*
 * Registers global shader types and compiles their permutations on demand, with one cache per
 * shader platform. A shader type adds itself to a shared list when constructed; GetShader later
 * checks the permutation, puts a generated preamble before the source file's text and hands both
 * to the RHI. The outcome, success or failure, is kept until the map is emptied. One lock guards
 * the platform slots and the contents of the maps, and it is held during compilation, so other
 * threads asking for a shader wait meanwhile.
 */
#include "GlobalShader.h"

#include "DynamicRHI.h"
#include "HAL/CriticalSection.h"
#include "Misc/ScopeLock.h"

DEFINE_LOG_CATEGORY_STATIC(LogGlobalShader, Log, All);

namespace
{
	// A function-local static, so shader types constructed during static initialization in other
	// source files find the list ready whatever the order. The lock below does not cover it.
	TArray<FShaderType*>& TypeList()
	{
		static TArray<FShaderType*> List;
		return List;
	}

	FCriticalSection& MapLock()
	{
		static FCriticalSection Lock;
		return Lock;
	}

	// Hands out the slot by reference, so callers hold MapLock while they use it. A platform
	// outside the range is clamped to the nearest slot instead of reading past the array.
	TUniquePtr<FGlobalShaderMap>& MapOf(EShaderPlatform Platform)
	{
		static TUniquePtr<FGlobalShaderMap> Maps[SP_NumPlatforms];
		return Maps[FMath::Clamp(int32(Platform), 0, int32(SP_NumPlatforms) - 1)];
	}

	const TCHAR* StageDefine(EShaderFrequency Frequency)
	{
		switch (Frequency)
		{
		case SF_Vertex: return TEXT("VERTEX_SHADER");
		case SF_Pixel: return TEXT("PIXEL_SHADER");
		case SF_Compute: return TEXT("COMPUTE_SHADER");
		default: return TEXT("OTHER_SHADER");
		}
	}

	// What goes before a stage's source: version, stage, platform, permutation and entry point.
	FString Preamble(const FShaderType& Type, EShaderPlatform Platform, const FShaderCompilerEnvironment& Environment)
	{
		// GLSL wants the version directive before any other statement, so it has to open the text.
		FString Text = TEXT("#version 450 core\n");
		for (EShaderFrequency Stage : {SF_Vertex, SF_Pixel, SF_Compute})
		{
			// All three stage names are defined, as 1 or 0, so a source can test them with a plain
			// #if. A pixel shader gets VERTEX_SHADER 0, PIXEL_SHADER 1, COMPUTE_SHADER 0.
			Text += FString::Printf(TEXT("#define %s %d\n"), StageDefine(Stage), Stage == Type.GetFrequency() ? 1 : 0);
		}
		Text += FString::Printf(TEXT("#define FEATURE_LEVEL %d\n#define MOBILE_PLATFORM %d\n"), int32(GetMaxSupportedFeatureLevel(Platform)),
			IsMobilePlatform(Platform) ? 1 : 0);
		TArray<FString> Names;
		Environment.GetDefinitions().GetKeys(Names);
		// Sorting makes the text independent of the map's order, so equal environments give equal
		// source.
		Names.Sort();
		for (const FString& Name : Names)
		{
			Text += FString::Printf(TEXT("#define %s %s\n"), *Name, *Environment.GetDefinitions()[Name]);
		}
		// GLSL starts at main, so the type's entry function is renamed by macro. One file can thus
		// hold several entry points, as long as the others are kept out by the stage defines.
		Text += FString::Printf(TEXT("#define %s main\n"), Type.GetFunctionName());
		if (Type.GetFrequency() == SF_Vertex)
		{
			// A vertex stage linked on its own names what it hands on.
			Text += TEXT("out gl_PerVertex { vec4 gl_Position; float gl_PointSize; float gl_ClipDistance[]; };\n");
		}
		// Restarts line counting, so compile errors refer to lines of the source file and not of
		// the preamble.
		Text += TEXT("#line 1\n");
		return Text;
	}
}

// ---- FShaderType

FShaderType::FShaderType(const TCHAR* InName, const TCHAR* InSourceFilename, const TCHAR* InFunctionName, EShaderFrequency InFrequency,
	int32 InPermutationCount, FShouldCompile InShouldCompile, FModifyEnvironment InModifyEnvironment, FPermutationEnvironment InPermutationEnvironment,
	FConstruct InConstruct, FGetParameters InGetParameters)
	: Name(InName)
	, SourceFilename(InSourceFilename)
	, FunctionName(InFunctionName)
	, Frequency(InFrequency)
	, PermutationCount(FMath::Max(InPermutationCount, 1))
	, ShouldCompile(InShouldCompile)
	, ModifyEnvironment(InModifyEnvironment)
	, PermutationEnvironment(InPermutationEnvironment)
	, ConstructFunction(InConstruct)
	, GetParameters(InGetParameters)
{
	// The list keeps the bare pointer and nothing here removes it, so a shader type must live as
	// long as the list is used.
	TypeList().Add(this);
}

// Rejects ids outside 0 to PermutationCount - 1 before asking the type's own filter; a type
// without a filter accepts the rest.
bool FShaderType::ShouldCompilePermutation(EShaderPlatform Platform, int32 PermutationId) const
{
	if (PermutationId < 0 || PermutationId >= PermutationCount)
	{
		return false;
	}
	return ShouldCompile == nullptr || ShouldCompile(FShaderPermutationParameters(Platform, PermutationId));
}

FShaderCompilerEnvironment FShaderType::GetCompilationEnvironment(EShaderPlatform Platform, int32 PermutationId) const
{
	FShaderCompilerEnvironment Environment;
	if (PermutationEnvironment)
	{
		// Runs first, so ModifyEnvironment below works on an environment that already holds the
		// permutation's defines.
		PermutationEnvironment(PermutationId, Environment);
	}
	if (ModifyEnvironment)
	{
		ModifyEnvironment(FShaderPermutationParameters(Platform, PermutationId), Environment);
	}
	return Environment;
}

const TArray<FShaderType*>& FShaderType::GetTypeList()
{
	return TypeList();
}

// Compares names exactly, case included, and returns the first registered match, or null.
FShaderType* FShaderType::GetShaderTypeByName(const TCHAR* InName)
{
	for (FShaderType* Type : TypeList())
	{
		if (FCString::Strcmp(Type->GetName(), InName) == 0)
		{
			return Type;
		}
	}
	return nullptr;
}

// ---- FGlobalShaderMap

FGlobalShaderMap::~FGlobalShaderMap() = default;

FShader* FGlobalShaderMap::GetShader(const FShaderType* Type, int32 PermutationId) const
{
	// These refusals leave no entry, so a request made before the RHI exists is not remembered as
	// a failure and can succeed later.
	if (Type == nullptr || GDynamicRHI == nullptr || !Type->ShouldCompilePermutation(Platform, PermutationId))
	{
		return nullptr;
	}
	FScopeLock ScopeLock(&MapLock());
	FEntry& Entry = Shaders.FindOrAdd(Type).FindOrAdd(PermutationId);
	if (Entry.Shader || Entry.bFailed)
	{
		// Null for a permutation that failed before.
		return Entry.Shader.Get();
	}
	FString Source;
	FString Error;
	TRefCountPtr<FRHIShader> RHIShader;
	if (LoadShaderSourceFile(Type->GetShaderFilename(), Source, Error))
	{
		const FShaderCompilerEnvironment Environment = Type->GetCompilationEnvironment(Platform, PermutationId);
		RHIShader = GDynamicRHI->CreateShader(Type->GetFrequency(), Preamble(*Type, Platform, Environment) + Source,
			FString::Printf(TEXT("%s/%d"), Type->GetName(), PermutationId), Error);
	}
	if (!RHIShader)
	{
		// Refused once: the same permutation is not tried (or logged) again.
		Entry.bFailed = true;
		UE_LOG(LogGlobalShader, Warning, TEXT("Shader %s (permutation %d, %s, %s) is not available: %s"), Type->GetName(), PermutationId,
			Type->GetShaderFilename(), Type->GetFunctionName(), *Error.TrimStartAndEnd());
		return nullptr;
	}
	FShader* Shader = Type->Construct();
	Shader->RHIShader = RHIShader;
	Shader->Type = Type;
	Shader->PermutationId = PermutationId;
	// The entry takes ownership. Callers get a plain pointer that they must not delete, and must
	// not keep past Empty.
	Entry.Shader.Reset(Shader);
	return Shader;
}

// Also forgets the failures, so a permutation that was refused is compiled again on the next
// request.
void FGlobalShaderMap::Empty()
{
	FScopeLock ScopeLock(&MapLock());
	Shaders.Reset();
}

// Creates the platform's map on first use; later calls return the same object.
FGlobalShaderMap* GetGlobalShaderMap(EShaderPlatform Platform)
{
	FScopeLock ScopeLock(&MapLock());
	TUniquePtr<FGlobalShaderMap>& Map = MapOf(Platform);
	if (!Map)
	{
		Map.Reset(new FGlobalShaderMap(Platform));
	}
	return Map.Get();
}

FGlobalShaderMap* GetGlobalShaderMap(ERHIFeatureLevel::Type FeatureLevel)
{
	return GetGlobalShaderMap(GetFeatureLevelShaderPlatform(FeatureLevel));
}

void ResetGlobalShaderMaps()
{
	for (int32 Platform = 0; Platform < int32(SP_NumPlatforms); ++Platform)
	{
		FGlobalShaderMap* Map = nullptr;
		{
			// The lock is held only to read the slot, since Empty takes it again itself. The map
			// object stays in its slot, so pointers from GetGlobalShaderMap remain good after a
			// reset.
			FScopeLock ScopeLock(&MapLock());
			Map = MapOf(EShaderPlatform(Platform)).Get();
		}
		if (Map)
		{
			Map->Empty();
		}
	}
}
