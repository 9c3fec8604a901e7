// Captures, records and uploads media of the scene. Work that scene logic asks of this machine
// reports its completion to the waiting execution context through the local player's relay.
#pragma once

#include "CoreMinimal.h"
#include "GameFramework/Actor.h"
#include "VornicResourcesUtils.generated.h"

class UVornicGlobalRpcCaller;
struct FVornicLuaHttpRequestData;

UCLASS()
class VORNICRIZIZIRI_API AVornicResourcesUtils : public AActor
{
	GENERATED_BODY()
public:
	AVornicResourcesUtils();

	// Completions of the work done for an execution context; each returns false when the machine
	// has no local player relay to report through.
	bool OnScreenshotFinished(const FString& FileName, bool bSuccess, int64 ContextID) const;
	bool OnRecordingStarted(bool bSuccess, int64 ContextID) const;
	bool OnRecordingStopped(const FString& FileName, int64 ContextID) const;
	bool OnUploadFinished(const FVornicLuaHttpRequestData& RequestData, bool bSuccess, int64 ContextID) const;
	bool OnDownloadFinished(bool bSuccess, int64 ContextID) const;
	bool OnBlendingFinished(bool bSuccess, int64 ContextID) const;

private:
	// The relay of this machine's own player.
	UVornicGlobalRpcCaller* GetLocalRelay() const;
};
