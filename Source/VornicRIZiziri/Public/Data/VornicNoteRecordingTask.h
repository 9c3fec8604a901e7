// The portal task that reads one voice recording of a note through the wave manager and gives the
// note its WAV bytes on the game thread, in the place of the recording's number. A file that is not
// readable sound adds no recording.
#pragma once

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtr.h"
#include "Managers/VornicAsyncTaskManager.h"

class UVornicNote;

class VORNICRIZIZIRI_API FVornicReadNoteRecordingTask : public FVornicAsyncTask
{
public:
	// Recordings are numbered from 1 in the note's order; only the low byte is kept.
	FVornicReadNoteRecordingTask(UVornicNote* InNote, FString InPath, int32 InNumber);
	~FVornicReadNoteRecordingTask() override;

	// Game thread: asks the wave manager to read the file; its answer completes the task.
	void Initialize() override;
	FString ToString() const override;

	// The recording number a note keeps for Number.
	static int32 StoredNumber(int32 Number) { return Number & 0xFF; }

private:
	// Answers that arrive after the task was deleted find it gone.
	struct FLife
	{
		FVornicReadNoteRecordingTask* Task = nullptr;
	};
	void OnRead(bool bSuccess, TArray<uint8> Bytes);

	// Held weakly: the scene may be torn down before the file is read.
	TWeakObjectPtr<UVornicNote> Note;
	FString Path;
	int32 Number = 0;
	TSharedRef<FLife> Life = MakeShared<FLife>();
};
