// One note of the scene: its text and where it was made; notes come from the scene document or are
// made during the run.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "Tools/VornicNewStroke.h"
#include "UObject/Object.h"
#include "VornicNote.generated.h"

class UTexture;

UCLASS()
class VORNICRIZIZIRI_API UVornicNote : public UObject
{
	GENERATED_BODY()

public:
	FVornicGUID NoteGUID;
	FString Text;
	FString Author;
	FVector Location = FVector::ZeroVector;
	FRotator Rotation = FRotator::ZeroRotator;
	// The picture taken when the note was made (may be null).
	UPROPERTY()
	UTexture* CaptureTexture = nullptr;
	UPROPERTY()
	TArray<UStroke*> Strokes;
	// Voice recordings: how many the note has, and the bytes of each one read so far, by number
	// (from 1).
	int32 VoiceRecordingCount = 0;
	TMap<int32, TArray<uint8>> VoiceRecordings;
};
