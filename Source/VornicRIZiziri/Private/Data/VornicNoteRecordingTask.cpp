#include "Data/VornicNoteRecordingTask.h"

#include "Data/VornicNote.h"
#include "HAL/FileManager.h"
#include "Misc/FileHelper.h"

FVornicReadNoteRecordingTask::FVornicReadNoteRecordingTask(UVornicNote* InNote, FString InPath, int32 InNumber)
	: Note(InNote), Path(MoveTemp(InPath)), Number(InNumber)
{
}

void FVornicReadNoteRecordingTask::Tick()
{
	const int64 Size = IFileManager::Get().FileSize(*Path);
	bSuccess.store(Size > 0 && Size <= MaxRecordingBytes && FFileHelper::LoadFileToArray(Bytes, *Path));
	bDone.store(true);
}

void FVornicReadNoteRecordingTask::Finalize()
{
	UVornicNote* Live = Note.Get();
	if (Live && bSuccess.load())
	{
		Live->VoiceRecordings.Add(Number, MoveTemp(Bytes));
	}
}

FString FVornicReadNoteRecordingTask::ToString() const
{
	return FString::Printf(TEXT("FVornicReadNoteRecordingTask: bWasSuccessful=%s"), WasSuccessful() ? TEXT("true") : TEXT("false"));
}
