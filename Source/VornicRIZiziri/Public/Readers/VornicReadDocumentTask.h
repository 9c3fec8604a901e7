// The portal task through which a document node reads one document: it starts the read on the
// node's reader actor (on the game thread) and stays busy until that actor is gone, that is until
// every read queued on it has been finalised. Success means only that; the read's own outcome is
// reported through its delegates.
#pragma once

#include "CoreMinimal.h"
#include "UObject/WeakObjectPtr.h"
#include "Managers/VornicAsyncTaskManager.h"
#include "Readers/VornicReadOperation.h"

#include <atomic>

class AVornicDocumentNode;
class AVornicReaderActor;

class VORNICRIZIZIRI_API FVornicReadDocumentTask : public FVornicAsyncTask
{
public:
	FVornicReadDocumentTask(AVornicDocumentNode* InDocumentNode, FString InFilePath, bool bInIsImportOperation,
		FVornicReadEventDelegates InDelegates);

	FString ToString() const override;
	// Game thread: the node's reader actor starts reading the file, or the task fails at once for a
	// destroyed node, an empty path or no reader actor.
	void Initialize() override;
	// Done once the start found nothing to read (unsuccessful) or the reader actor has ended.
	void Tick() override;

	TWeakObjectPtr<AVornicDocumentNode> DocumentNode;
	FString FilePath;
	bool bIsImportOperation = false;
	FVornicReadEventDelegates Delegates;
	TWeakObjectPtr<AVornicReaderActor> ReaderActor;

private:
	// The reader actor's thread-safe alive flag, read by the worker; null when nothing was started.
	TSharedPtr<std::atomic<bool>> ReaderAlive;
};
