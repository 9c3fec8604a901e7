// One requested read of a scene document or a 360 image, and the delegates through which its caller
// follows it. Operations are made on the game thread and owned through shared pointers by the reader
// actor's queue; the delegates receive a pointer that is valid for the duration of the call.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicReaderTypes.h"
#include "Delegates/Delegate.h"
#include "Templates/SharedPointer.h"

class AVornicDocumentNode;
class IVornicReader;
class UVornicPackage;
struct FVornicReadOperation;

DECLARE_DELEGATE_OneParam(FVornicReadFinishedDelegate, const FVornicReaderEventData&);
DECLARE_DELEGATE_OneParam(FVornicReadOperationDelegate, const FVornicReadOperation*);

// Finished fires once after a successful, finalised read; Failed once when the reader failed; Progress
// every time the operation's progress fields change. An unbound delegate is skipped.
struct VORNICRIZIZIRI_API FVornicReadEventDelegates
{
	FVornicReadFinishedDelegate Finished;
	FVornicReadOperationDelegate Failed;
	FVornicReadOperationDelegate Progress;
};

struct VORNICRIZIZIRI_API FVornicReadOperation
{
	FString FilePath;
	// The document is added to an open scene instead of being the main scene.
	bool bIsImportOperation = false;
	TSharedPtr<IVornicReader> Reader;
	FVornicReadEventDelegates Delegates;
	AVornicDocumentNode* DocumentNode = nullptr;
	// The document node's package, taken when the operation is made.
	UVornicPackage* Package = nullptr;
	// Last reported progress, 0 to 100.
	int32 ProgressPercent = 0;
	// The step ("LoadingGeometry", "FinalizeLoading") and the section ("SceneGraph", "InitializingScene").
	FString ProgressStep;
	FString ProgressSection;
	int32 ProgressDone = 0;
	int32 ProgressTotal = 0;
	// The reader's error code when the read failed (-1: the document is newer than this viewer reads).
	int32 ErrorCode = 0;
};

using FVornicReadOperationPtr = TSharedPtr<FVornicReadOperation>;
