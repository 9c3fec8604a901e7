#include "Data/VornicNoteRecordingTask.h"

#include "Tools/VornicNote.h"
#include "SceneNodes/Components/VornicSoundComponent.h"
#include "Tools/VornicWaveManager.h"
#include "UObject/UObjectGlobals.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicNoteRecording, Log, All);

FVornicReadNoteRecordingTask::FVornicReadNoteRecordingTask(UVornicNote* InNote, FString InPath, int32 InNumber)
	: Note(InNote), Path(MoveTemp(InPath)), Number(InNumber)
{
	Life->Task = this;
}

FVornicReadNoteRecordingTask::~FVornicReadNoteRecordingTask()
{
	Life->Task = nullptr;
}

void FVornicReadNoteRecordingTask::Initialize()
{
	const TSharedRef<FLife> Guard = Life;
	// The wave manager answers on the game thread, where the task is deleted too.
	FVornicWaveManager::Get().ReadWaveFile(Path, FVornicOnWaveFileRead::CreateLambda([Guard](bool bSuccess, TArray<uint8> Bytes) {
		if (FVornicReadNoteRecordingTask* Task = Guard->Task)
		{
			Task->OnRead(bSuccess, MoveTemp(Bytes));
		}
	}));
}

void FVornicReadNoteRecordingTask::OnRead(bool bSuccess, TArray<uint8> Bytes)
{
	UVornicNote* Live = Note.Get();
	// A file that is not readable sound adds no recording.
	const bool bAdded = bSuccess && !Bytes.IsEmpty() && Live != nullptr && Number >= 1;
	if (bAdded)
	{
		UVoiceRecordings* Recording = NewObject<UVoiceRecordings>(Live);
		Recording->SoundBytes.Append(Bytes.GetData(), Bytes.Num());
		Recording->Number = uint8(StoredNumber(Number));
		// The reader keeps one place per recording file, in file order, and a file that fails adds
		// nothing: each read fills the place of its number (the whole number; only the recording
		// keeps its low byte), so no recording takes another's place or shifts onto it.
		if (Live->VoiceRecordings.Num() < Number)
		{
			Live->VoiceRecordings.SetNum(Number);
		}
		Live->VoiceRecordings[Number - 1] = Recording;
		Live->LastRecordingNumber = FMath::Max<uint8>(Live->LastRecordingNumber, Recording->Number);
	}
	else
	{
		UE_LOG(LogVornicNoteRecording, Warning, TEXT("No recording %d added from %s"), Number, *Path);
	}
	Complete(bAdded);
}

FString FVornicReadNoteRecordingTask::ToString() const
{
	return FString::Printf(TEXT("FVornicReadNoteRecordingTask: bWasSuccessful=%s"), WasSuccessful() ? TEXT("true") : TEXT("false"));
}
