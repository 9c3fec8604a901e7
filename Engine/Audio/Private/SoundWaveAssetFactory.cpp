// Sound waves described in Content/: "Type = SoundWave" with File, the sound file found as
// FContentRegistry::FindDescribedFile says (beside the description or where the build writes the
// sounds it makes). Optional Looping (0/1) and Volume. A missing or unreadable file loads as null.
#include "Engine/ContentRegistry.h"
#include "Sound/SoundWave.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	UObject* MakeSoundWave(const FContentAssetDescription& Desc)
	{
		const FString File = FContentRegistry::FindDescribedFile(Desc, Desc.Root.Get(TEXT("File")));
		if (File.IsEmpty())
		{
			return nullptr;
		}
		int32 Slash = INDEX_NONE;
		Desc.Path.FindLastChar(TEXT('/'), Slash);
		USoundWave* Wave = NewObject<USoundWave>(CreatePackage(*Desc.Path), USoundWave::StaticClass(), FName(*Desc.Path.Mid(Slash + 1)));
		if (!Wave->ImportFromFile(File))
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

	struct FRegisterSoundWaveFactory
	{
		FRegisterSoundWaveFactory() { FContentRegistry::Get().RegisterAssetFactory(TEXT("SoundWave"), &MakeSoundWave); }
	};
	const FRegisterSoundWaveFactory GRegisterSoundWaveFactory;
}
