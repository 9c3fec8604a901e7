#include "Readers/VornicReadDocumentTask.h"

#include "Async/Async.h"
#include "Readers/VornicProtoSimReader.h"
#include "Readers/VornicReaderActor.h"
#include "SceneNodes/VornicDocumentNode.h"

FVornicReadDocumentTask::FVornicReadDocumentTask(AVornicDocumentNode* InDocumentNode, FString InFilePath, bool bInIsImportOperation,
	FVornicReadEventDelegates InDelegates)
	: DocumentNode(InDocumentNode), FilePath(MoveTemp(InFilePath)), bIsImportOperation(bInIsImportOperation), Delegates(MoveTemp(InDelegates))
{
}

FString FVornicReadDocumentTask::ToString() const
{
	return FString::Printf(TEXT("FVornicReadDocumentTask: bWasSuccessful=%s"), WasSuccessful() ? TEXT("true") : TEXT("false"));
}

void FVornicReadDocumentTask::Initialize()
{
	// The start touches actors: it runs on the game thread, with what it needs copied.
	AsyncTask(ENamedThreads::GameThread, [State = State, Node = DocumentNode, Path = FilePath, bImport = bIsImportOperation, Delegates = Delegates]() {
		AVornicDocumentNode* Live = Node.Get();
		AVornicReaderActor* Reader = IsValid(Live) && !Path.IsEmpty() ? Live->GetReaderActor() : nullptr;
		if (IsValid(Reader))
		{
			State->ReaderAlive = Reader->GetAliveFlag();
			Reader->ReadAsync<FVornicProtoSimReader>(Path, Live, bImport, Delegates);
		}
		else
		{
			State->bFailed.store(true);
		}
		State->bStarted.store(true);
	});
}

void FVornicReadDocumentTask::Tick()
{
	if (!State->bStarted.load())
	{
		return;
	}
	if (State->bFailed.load())
	{
		bWasSuccessful.store(false);
		bDone.store(true);
		return;
	}
	// The worker tests the actor's thread-safe alive flag, never the actor itself.
	if (!State->ReaderAlive || !State->ReaderAlive->load())
	{
		bWasSuccessful.store(true);
		bDone.store(true);
	}
}
