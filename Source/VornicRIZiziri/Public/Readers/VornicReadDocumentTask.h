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
	// Posts the start of the read to the game thread (the queue initialises its tasks on its worker):
	// the node's reader actor reads the file, or the task fails at once for a destroyed node, an
	// empty path or no reader actor.
	void Initialize() override;
	// Done once the start found nothing to read (unsuccessful) or the reader actor has ended.
	void Tick() override;
	bool IsDone() const override { return bDone.load(); }
	bool WasSuccessful() const override { return bWasSuccessful.load(); }

	TWeakObjectPtr<AVornicDocumentNode> DocumentNode;
	FString FilePath;
	bool bIsImportOperation = false;
	FVornicReadEventDelegates Delegates;
	TWeakObjectPtr<AVornicReaderActor> ReaderActor;

private:
	// Shared with the game-thread start, which may run after the task is gone.
	struct FState
	{
		std::atomic<bool> bStarted{false};
		std::atomic<bool> bFailed{false};
		TSharedPtr<std::atomic<bool>> ReaderAlive;
	};
	TSharedPtr<FState> State = MakeShared<FState>();
	std::atomic<bool> bDone{false};
	std::atomic<bool> bWasSuccessful{false};
};
