/*
 * Turns encoded sound bytes into a sound wave, with the decoding done off the calling thread. Both
 * import calls lead to StartImport, which compares the header with the requested format, decodes
 * on a background thread and returns to the game thread to answer. Failures found before the
 * decode are broadcast inside the import call itself, so listeners have to be bound before an
 * import is started.
 */
#include "RuntimeAudioImporterLibrary.h"

#include "Async/Async.h"
#include "Misc/FileHelper.h"
#include "Misc/Paths.h"
#include "Sound/ImportedSoundWave.h"
#include "UObject/Package.h"
#include "UObject/UObjectGlobals.h"
#include <cstring>

DEFINE_LOG_CATEGORY_STATIC(LogRuntimeAudioImporter, Log, All);

URuntimeAudioImporterLibrary* URuntimeAudioImporterLibrary::CreateRuntimeAudioImporter()
{
	return NewObject<URuntimeAudioImporterLibrary>(GetTransientPackage());
}

ERuntimeAudioFormat URuntimeAudioImporterLibrary::GetAudioFormat(const TArray<uint8>& Data)
{
	auto Starts = [&Data](const char* Tag, int32 At = 0)
	{
		const int32 Len = int32(FCStringAnsi::Strlen(Tag));
		// The length check comes first so that short or empty data never makes memcmp read past
		// the array.
		if (Data.Num() < At + Len)
		{
			return false;
		}
		return std::memcmp(Data.GetData() + At, Tag, Len) == 0;
	};
	// Bytes 4 to 7 hold a size and are skipped, so a match takes at least 12 bytes. A RIFF file of
	// another kind falls through.
	if (Starts("RIFF") && Starts("WAVE", 8))
	{
		return ERuntimeAudioFormat::Wav;
	}
	if (Starts("fLaC"))
	{
		return ERuntimeAudioFormat::Flac;
	}
	if (Starts("OggS"))
	{
		return ERuntimeAudioFormat::OggVorbis;
	}
	if (Starts("FORM") && (Starts("AIFF", 8) || Starts("AIFC", 8)))
	{
		return ERuntimeAudioFormat::Aiff;
	}
	// An ID3 tag, or an MPEG audio frame sync (11 set bits).
	if (Starts("ID3") || (Data.Num() >= 2 && Data[0] == 0xFF && (Data[1] & 0xE0) == 0xE0))
	{
		return ERuntimeAudioFormat::Mp3;
	}
	return ERuntimeAudioFormat::Invalid;
}

void URuntimeAudioImporterLibrary::ImportAudioFromFile(const FString& FilePath, ERuntimeAudioFormat AudioFormat)
{
	if (!FPaths::FileExists(FilePath))
	{
		UE_LOG(LogRuntimeAudioImporter, Warning, TEXT("No sound file at %s"), *FilePath);
		Finish(nullptr, ERuntimeImportStatus::AudioDoesNotExist);
		return;
	}
	TArray<uint8> Data;
	if (!FFileHelper::LoadFileToArray(Data, *FilePath))
	{
		Finish(nullptr, ERuntimeImportStatus::LoadFileToArrayError);
		return;
	}
	StartImport(MoveTemp(Data), AudioFormat);
}

void URuntimeAudioImporterLibrary::ImportAudioFromBuffer(TArray<uint8> AudioData, ERuntimeAudioFormat AudioFormat)
{
	StartImport(MoveTemp(AudioData), AudioFormat);
}

void URuntimeAudioImporterLibrary::StartImport(TArray<uint8>&& AudioData, ERuntimeAudioFormat AudioFormat)
{
	const ERuntimeAudioFormat Detected = GetAudioFormat(AudioData);
	// Auto passes even when no header was recognised: the decoder still gets its try, and Detected
	// only decides the status if that fails.
	if (AudioFormat == ERuntimeAudioFormat::Invalid || (AudioFormat != ERuntimeAudioFormat::Auto && Detected != AudioFormat))
	{
		UE_LOG(LogRuntimeAudioImporter, Warning, TEXT("The sound data is not in the format asked for"));
		Finish(nullptr, ERuntimeImportStatus::InvalidAudioFormat);
		return;
	}
	UImportedSoundWave* Wave = NewObject<UImportedSoundWave>(GetTransientPackage());
	if (!Wave)
	{
		Finish(nullptr, ERuntimeImportStatus::SoundWaveDeclarationError);
		return;
	}
	// Both stay alive until the answer: nothing else may hold them meanwhile.
	AddToRoot();
	Wave->AddToRoot();
	TWeakObjectPtr<URuntimeAudioImporterLibrary> WeakSelf(this);
	AsyncTask(ENamedThreads::AnyBackgroundThreadNormalTask, [WeakSelf, Wave, Data = MoveTemp(AudioData), Detected]()
	{
		// The wave is not shared with anyone yet, so the worker may fill it.
		const bool bOk = Wave->ImportFromMemory(Data) && Wave->GetNumFrames() > 0;
		AsyncTask(ENamedThreads::GameThread, [WeakSelf, Wave, bOk, Detected]()
		{
			// Unrooted before the importer is looked up, so the wave does not stay rooted forever
			// when the importer is gone.
			Wave->RemoveFromRoot();
			URuntimeAudioImporterLibrary* Self = WeakSelf.Get();
			if (!Self)
			{
				return;
			}
			Self->RemoveFromRoot();
			// A failed decode blames the format if the header was unknown, and the data if the
			// header was recognised.
			const ERuntimeImportStatus Status = bOk ? ERuntimeImportStatus::SuccessfulImport
				: Detected == ERuntimeAudioFormat::Invalid ? ERuntimeImportStatus::InvalidAudioFormat
														   : ERuntimeImportStatus::FailedToReadAudioDataArray;
			// Neither object is rooted any more, so a listener that wants to keep the wave must
			// hold its own reference.
			Self->Finish(bOk ? Wave : nullptr, Status);
		});
	});
}

void URuntimeAudioImporterLibrary::Finish(UImportedSoundWave* Wave, ERuntimeImportStatus Status)
{
	// Native listeners hear the result before the Blueprint-assignable ones.
	OnResultNative.Broadcast(this, Wave, Status);
	OnResult.Broadcast(this, Wave, Status);
}
