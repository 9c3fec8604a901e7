#include "Readers/VornicReadDocumentTask.h"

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
	AVornicDocumentNode* Live = DocumentNode.Get();
	AVornicReaderActor* Reader = IsValid(Live) && !FilePath.IsEmpty() ? Live->GetReaderActor() : nullptr;
	if (!IsValid(Reader))
	{
		Complete(false, TEXT("Nothing to read"));
		return;
	}
	ReaderActor = Reader;
	ReaderAlive = Reader->GetAliveFlag();
	Reader->ReadAsync<FVornicProtoSimReader>(FilePath, Live, bIsImportOperation, Delegates);
}

void FVornicReadDocumentTask::Tick()
{
	// The worker tests the actor's thread-safe alive flag, never the actor itself.
	if (!bIsComplete && (!ReaderAlive || !ReaderAlive->load()))
	{
		Complete(true);
	}
}
