#include "ShaderCore.h"

#include "HAL/CriticalSection.h"
#include "Misc/CappedFile.h"
#include "Misc/Paths.h"
#include "Misc/ScopeLock.h"

DEFINE_LOG_CATEGORY_STATIC(LogShaders, Log, All);

namespace
{
	// A shader file is small text; anything larger is refused rather than read.
	constexpr int64 MaxShaderFileBytes = 4 * 1024 * 1024;
	constexpr int32 MaxIncludeDepth = 32;

	struct FMappings
	{
		FCriticalSection Lock;
		TMap<FString, FString> VirtualToReal;
	};

	FMappings& Mappings()
	{
		static FMappings Instance;
		return Instance;
	}

	// "/Name" or "/Name/Sub": absolute, no empty, "." or ".." parts, no trailing slash.
	bool IsCleanVirtualPath(const FString& Path)
	{
		if (!Path.StartsWith(TEXT("/")) || Path.Len() < 2 || Path.EndsWith(TEXT("/")) || Path.Contains(TEXT("\\")))
		{
			return false;
		}
		TArray<FString> Parts;
		Path.ParseIntoArray(Parts, TEXT("/"), false);
		for (int32 i = 1; i < Parts.Num(); ++i)
		{
			if (Parts[i].IsEmpty() || Parts[i] == TEXT(".") || Parts[i] == TEXT(".."))
			{
				return false;
			}
		}
		return true;
	}

	FString VirtualDirectoryOf(const FString& VirtualFile)
	{
		int32 Slash = INDEX_NONE;
		VirtualFile.FindLastChar(TEXT('/'), Slash);
		return Slash > 0 ? VirtualFile.Left(Slash) : FString(TEXT("/"));
	}

	bool Expand(const FString& VirtualFile, int32 Depth, TSet<FString>& Seen, FString& Out, FString& OutError)
	{
		if (Depth > MaxIncludeDepth)
		{
			OutError = FString::Printf(TEXT("includes nest deeper than %d at %s"), MaxIncludeDepth, *VirtualFile);
			return false;
		}
		if (Seen.Contains(VirtualFile))
		{
			return true;
		}
		Seen.Add(VirtualFile);
		const FString RealFile = GetShaderSourceFilePath(VirtualFile);
		if (RealFile.IsEmpty())
		{
			OutError = FString::Printf(TEXT("no shader folder holds %s"), *VirtualFile);
			return false;
		}
		FString Text;
		if (!LoadCappedTextFile(RealFile, MaxShaderFileBytes, Text, OutError))
		{
			return false;
		}
		TArray<FString> Lines;
		Text.ParseIntoArray(Lines, TEXT("\n"), false);
		for (FString& Line : Lines)
		{
			const FString Trimmed = Line.TrimStartAndEnd();
			if (Trimmed.StartsWith(TEXT("#include")))
			{
				int32 Open = Trimmed.Find(TEXT("\""));
				int32 Close = Open >= 0 ? Trimmed.Find(TEXT("\""), ESearchCase::CaseSensitive, ESearchDir::FromStart, Open + 1) : INDEX_NONE;
				if (Open < 0 || Close <= Open + 1)
				{
					OutError = FString::Printf(TEXT("malformed include in %s: %s"), *VirtualFile, *Trimmed);
					return false;
				}
				FString Included = Trimmed.Mid(Open + 1, Close - Open - 1);
				if (!Included.StartsWith(TEXT("/")))
				{
					Included = VirtualDirectoryOf(VirtualFile) / Included;
				}
				if (!Expand(Included, Depth + 1, Seen, Out, OutError))
				{
					return false;
				}
				continue;
			}
			Out += Line;
			Out += TEXT("\n");
		}
		return true;
	}
}

bool AddShaderSourceDirectoryMapping(const FString& VirtualShaderDirectory, const FString& RealShaderDirectory)
{
	if (!IsCleanVirtualPath(VirtualShaderDirectory))
	{
		UE_LOG(LogShaders, Warning, TEXT("Shader folder \"%s\" refused: a virtual folder starts with / and has no empty, . or .. parts"),
			*VirtualShaderDirectory);
		return false;
	}
	FString Real = FPaths::ConvertRelativePathToFull(RealShaderDirectory);
	FPaths::NormalizeDirectoryName(Real);
	if (!FPaths::DirectoryExists(Real))
	{
		UE_LOG(LogShaders, Warning, TEXT("Shader folder %s refused: %s is not a folder"), *VirtualShaderDirectory, *Real);
		return false;
	}
	FMappings& M = Mappings();
	FScopeLock ScopeLock(&M.Lock);
	if (const FString* Existing = M.VirtualToReal.Find(VirtualShaderDirectory))
	{
		if (*Existing == Real)
		{
			return true;
		}
		UE_LOG(LogShaders, Warning, TEXT("Shader folder %s is already %s; %s refused"), *VirtualShaderDirectory, **Existing, *Real);
		return false;
	}
	M.VirtualToReal.Add(VirtualShaderDirectory, Real);
	return true;
}

TMap<FString, FString> AllShaderSourceDirectoryMappings()
{
	FMappings& M = Mappings();
	FScopeLock ScopeLock(&M.Lock);
	return M.VirtualToReal;
}

FString GetShaderSourceFilePath(const FString& VirtualFilePath)
{
	if (!IsCleanVirtualPath(VirtualFilePath))
	{
		return FString();
	}
	FMappings& M = Mappings();
	FScopeLock ScopeLock(&M.Lock);
	// The longest mapped folder that holds the file.
	const FString* Best = nullptr;
	int32 BestLength = 0;
	for (const TPair<FString, FString>& Pair : M.VirtualToReal)
	{
		const FString& Dir = Pair.Key;
		if (Dir.Len() > BestLength && VirtualFilePath.Len() > Dir.Len() && VirtualFilePath.StartsWith(Dir, ESearchCase::CaseSensitive)
			&& VirtualFilePath[Dir.Len()] == TEXT('/'))
		{
			Best = &Pair.Value;
			BestLength = Dir.Len();
		}
	}
	return Best ? *Best / VirtualFilePath.Mid(BestLength + 1) : FString();
}

void ResetAllShaderSourceDirectoryMappings()
{
	FMappings& M = Mappings();
	FScopeLock ScopeLock(&M.Lock);
	M.VirtualToReal.Reset();
}

bool LoadShaderSourceFile(const FString& VirtualFilePath, FString& OutSource, FString& OutError)
{
	OutSource.Reset();
	TSet<FString> Seen;
	return Expand(VirtualFilePath, 0, Seen, OutSource, OutError);
}
