// Records that the scene document reader hands to the nodes that asked for a read.
#pragma once

#include "CoreMinimal.h"

class AVornicDocumentNode;

// What a finished read reports: the node that was read and the document it came from.
struct VORNICRIZIZIRI_API FVornicReaderEventData
{
	AVornicDocumentNode* Document = nullptr;
	FString Path;
	bool bSuccess = false;
};
