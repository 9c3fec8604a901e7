// A connection kind for the turn queue's tests: it records the turns it was asked to send and can
// be told that it is not ready.
#pragma once

#include "AI/VornicAiConnection.h"
#include "CoreMinimal.h"
#include "AiTestConnection.generated.h"

UCLASS()
class UAiTestConnection : public UVornicAiConnection
{
	GENERATED_BODY()

public:
	bool EnsureReady() override
	{
		++ReadyChecks;
		return bReady;
	}
	void BeginNextTurn() override { Sent.Add(ActiveTurn.Text); }
	void OnTurnTimedOut() override { ++TimedOut; }

	bool bReady = true;
	int32 ReadyChecks = 0;
	int32 TimedOut = 0;
	TArray<FString> Sent;
};
