// Where shader sources come from: virtual folders ("/Plugin/Name", "/Engine") mapped to real ones,
// and what a compile of one permutation sees (its defines).
#pragma once

#include "CoreMinimal.h"
#include "RHIDefinitions.h"

// Maps a virtual folder to a real one; false (one log line) for a malformed virtual path, a folder
// that does not exist, or a virtual folder already mapped elsewhere.
ENGINE_API bool AddShaderSourceDirectoryMapping(const FString& VirtualShaderDirectory, const FString& RealShaderDirectory);
// Every mapping made so far: virtual folder to real folder.
ENGINE_API TMap<FString, FString> AllShaderSourceDirectoryMappings();
// The real file of a virtual path (empty when no mapping covers it or the path leaves its folder).
ENGINE_API FString GetShaderSourceFilePath(const FString& VirtualFilePath);
ENGINE_API void ResetAllShaderSourceDirectoryMappings();
// The text of a virtual file with its #include lines expanded (each file once); false with a
// reason when a file is missing or the includes nest too deep.
ENGINE_API bool LoadShaderSourceFile(const FString& VirtualFilePath, FString& OutSource, FString& OutError);

class ENGINE_API FShaderCompilerEnvironment
{
public:
	void SetDefine(const TCHAR* Name, const TCHAR* Value) { Defines.Add(Name, Value); }
	void SetDefine(const TCHAR* Name, int32 Value) { Defines.Add(Name, FString::Printf(TEXT("%d"), Value)); }
	void SetDefine(const TCHAR* Name, uint32 Value) { Defines.Add(Name, FString::Printf(TEXT("%u"), Value)); }
	void SetDefine(const TCHAR* Name, bool bValue) { Defines.Add(Name, bValue ? TEXT("1") : TEXT("0")); }
	void SetDefine(const TCHAR* Name, float Value) { Defines.Add(Name, FString::Printf(TEXT("%.9g"), double(Value))); }
	const TMap<FString, FString>& GetDefinitions() const { return Defines; }

private:
	TMap<FString, FString> Defines;
};

// The platform and permutation a shader type is asked about.
struct FShaderPermutationParameters
{
	EShaderPlatform Platform = SP_OPENGL_SM5;
	int32 PermutationId = 0;
	FShaderPermutationParameters() = default;
	FShaderPermutationParameters(EShaderPlatform InPlatform, int32 InPermutationId) : Platform(InPlatform), PermutationId(InPermutationId) {}
};
using FGlobalShaderPermutationParameters = FShaderPermutationParameters;
