#pragma once

#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "MediaTestTypes.generated.h"

// Counts a media player's events, bound by function name as game objects bind them.
UCLASS()
class UMediaEventRecorder : public UObject
{
	GENERATED_BODY()
public:
	UFUNCTION()
	void HandleOpened(FString Url) { Opened.Add(Url); }
	UFUNCTION()
	void HandleOpenFailed(FString Url) { Failed.Add(Url); }
	UFUNCTION()
	void HandleEndReached() { ++Ended; }
	UFUNCTION()
	void HandleResumed() { ++Resumed; }
	UFUNCTION()
	void HandleSeekCompleted() { ++Seeks; }

	TArray<FString> Opened;
	TArray<FString> Failed;
	int32 Ended = 0;
	int32 Resumed = 0;
	int32 Seeks = 0;
};
