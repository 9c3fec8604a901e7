// Sound waves described in Content/: "Type = SoundWave" with File, the sound file's path relative
// to the description's own folder, or to the same folder under the build's generated content
// folder (<build>/Content, beside the programs' bin/ folder: "/Game/SoundFiles/X" looks in
// <build>/Content/SoundFiles/), where the build writes the sounds it makes. Optional Looping (0/1)
// and Volume. A missing or unreadable file loads as null.
#include "Engine/ContentRegistry.h"
#include "HAL/PlatformProcess.h"
#include "Misc/Paths.h"
#include "Sound/SoundWave.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

#include "AudioLog.h"

namespace
{
	// A plain relative path: no root, no parent steps, no backslashes.
	bool IsPlainRelativePath(const FString& File)
	{
		if (File.IsEmpty() || File.StartsWith(TEXT("/")) || File.Contains(TEXT("\\")) || File.Contains(TEXT(":")))
		{
			return false;
		}
		TArray<FString> Parts;
		File.ParseIntoArray(Parts, TEXT("/"), true);
		for (const FString& Part : Parts)
		{
			if (Part == TEXT("..") || Part == TEXT("."))
			{
				return false;
			}
		}
		return Parts.Num() > 0;
	}

	UObject* MakeSoundWave(const FContentAssetDescription& Desc)
	{
		const FString File = Desc.Root.Get(TEXT("File"));
		if (!IsPlainRelativePath(File))
		{
			UE_LOG(LogAudio, Warning, TEXT("%s: File must be a relative path inside a content folder"), *Desc.Path);
			return nullptr;
		}
		TArray<FString> Candidates;
		if (!Desc.SourceFile.IsEmpty())
		{
			Candidates.Add(FPaths::Combine(FPaths::GetPath(Desc.SourceFile), File));
		}
		// "/Game/SoundFiles/X" -> "SoundFiles"
		TArray<FString> PathParts;
		Desc.Path.ParseIntoArray(PathParts, TEXT("/"), true);
		FString Generated = FPaths::Combine(FString(FPlatformProcess::BaseDir()), TEXT("../Content"));
		for (int32 i = 1; i + 1 < PathParts.Num(); ++i)
		{
			Generated = FPaths::Combine(Generated, PathParts[i]);
		}
		Candidates.Add(FPaths::Combine(Generated, File));
		for (const FString& Candidate : Candidates)
		{
			if (!FPaths::FileExists(Candidate))
			{
				continue;
			}
			int32 Slash = INDEX_NONE;
			Desc.Path.FindLastChar(TEXT('/'), Slash);
			USoundWave* Wave = NewObject<USoundWave>(CreatePackage(*Desc.Path), USoundWave::StaticClass(), FName(*Desc.Path.Mid(Slash + 1)));
			if (!Wave->ImportFromFile(Candidate))
			{
				return nullptr;
			}
			double Number = 0.0;
			if (Desc.Root.GetNumber(TEXT("Looping"), Number))
			{
				Wave->bLooping = Number != 0.0;
			}
			if (Desc.Root.GetNumber(TEXT("Volume"), Number) && FMath::IsFinite(Number) && Number >= 0.0)
			{
				Wave->Volume = float(Number);
			}
			return Wave;
		}
		UE_LOG(LogAudio, Warning, TEXT("%s: sound file %s not found"), *Desc.Path, *File);
		return nullptr;
	}

	struct FRegisterSoundWaveFactory
	{
		FRegisterSoundWaveFactory() { FContentRegistry::Get().RegisterAssetFactory(TEXT("SoundWave"), &MakeSoundWave); }
	};
	const FRegisterSoundWaveFactory GRegisterSoundWaveFactory;
}
