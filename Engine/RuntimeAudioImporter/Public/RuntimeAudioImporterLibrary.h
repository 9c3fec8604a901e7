// The run-time audio importer: one object per import. ImportAudioFromFile / ImportAudioFromBuffer
// decode on a worker and answer once, on the game thread, through OnResult with the new sound wave
// (null on failure) and the import's status.
#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "UObject/ScriptDelegates.h"
#include "Delegates/DelegateCombinations.h"
#include "RuntimeAudioImporterLibrary.generated.h"

class UImportedSoundWave;
class URuntimeAudioImporterLibrary;

UENUM(BlueprintType)
enum class ERuntimeAudioFormat : uint8
{
	// The format is detected from the data.
	Auto,
	Mp3,
	Wav,
	Flac,
	OggVorbis,
	Aiff,
	Invalid,
};

UENUM(BlueprintType)
enum class ERuntimeImportStatus : uint8
{
	SuccessfulImport,
	FailedToReadAudioDataArray,
	SoundWaveDeclarationError,
	InvalidAudioFormat,
	AudioDoesNotExist,
	LoadFileToArrayError,
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE_ThreeParams(FOnAudioImporterResult, URuntimeAudioImporterLibrary*, Importer, UImportedSoundWave*, ImportedSoundWave, ERuntimeImportStatus, Status);
DECLARE_MULTICAST_DELEGATE_ThreeParams(FOnAudioImporterResultNative, URuntimeAudioImporterLibrary*, UImportedSoundWave*, ERuntimeImportStatus);

UCLASS(BlueprintType)
class RUNTIMEAUDIOIMPORTER_API URuntimeAudioImporterLibrary : public UObject
{
	GENERATED_BODY()

public:
	// A new importer (kept alive by its owner until it answers).
	UFUNCTION(BlueprintCallable)
	static URuntimeAudioImporterLibrary* CreateRuntimeAudioImporter();

	// Imports the file. A given format must match what the data is; Auto accepts any sound the
	// decoder knows.
	UFUNCTION(BlueprintCallable)
	void ImportAudioFromFile(const FString& FilePath, ERuntimeAudioFormat AudioFormat);
	// Imports the encoded bytes of a sound file.
	UFUNCTION(BlueprintCallable)
	void ImportAudioFromBuffer(TArray<uint8> AudioData, ERuntimeAudioFormat AudioFormat);

	// The format the bytes' header names (Invalid for none the importer knows).
	static ERuntimeAudioFormat GetAudioFormat(const TArray<uint8>& AudioData);

	UPROPERTY(BlueprintAssignable)
	FOnAudioImporterResult OnResult;
	FOnAudioImporterResultNative OnResultNative;

private:
	void StartImport(TArray<uint8>&& AudioData, ERuntimeAudioFormat AudioFormat);
	void Finish(UImportedSoundWave* Wave, ERuntimeImportStatus Status);
};
