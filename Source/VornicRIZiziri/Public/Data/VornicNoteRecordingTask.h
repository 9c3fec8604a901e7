// The portal task that reads one voice recording of a note in the background and gives the note its
// bytes on the game thread.
#pragma once

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtr.h"
#include "Managers/VornicAsyncTaskManager.h"

#include <atomic>

class UVornicNote;

class VORNICRIZIZIRI_API FVornicReadNoteRecordingTask : public FVornicAsyncTask
{
public:
	// Recordings are numbered from 1 in the note's order.
	FVornicReadNoteRecordingTask(UVornicNote* InNote, FString InPath, int32 InNumber);

	void Tick() override;
	bool IsDone() const override { return bDone.load(); }
	bool WasSuccessful() const override { return bSuccess.load(); }
	// Game thread: the note (when it still lives) takes the bytes.
	void Finalize() override;
	FString ToString() const override;

	// Recordings larger than this are not read.
	static constexpr int64 MaxRecordingBytes = 256ll * 1024 * 1024;

private:
	TWeakObjectPtr<UVornicNote> Note;
	FString Path;
	int32 Number = 0;
	TArray<uint8> Bytes;
	std::atomic<bool> bDone{false};
	std::atomic<bool> bSuccess{false};
};
