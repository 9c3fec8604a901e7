// The learning-record report response: when its event fires it reports one verb about a named
// progress activity of the lesson to the learning record store, with an optional score and
// duration read from scene variables.
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/VornicResponse.h"
#include "VornicResponseReport.generated.h"

struct FVRxAPIVerb;

UCLASS()
class VORNICRIZIZIRI_API UVornicResponseReport : public UVornicResponse
{
	GENERATED_BODY()

public:
	void Setup() override {}
	// Sends the statement; only where evaluation is enabled (a standalone world outside a room).
	void PerformResponse() override;

	// The verb an event type reports; values outside the table report "completed".
	static FVRxAPIVerb VerbOf(uint8 Type);

	// The reported activity's display name; its identifier ends in the name as an IRI segment.
	FString ObjectName;
	// Scene variables holding the duration in whole seconds and the raw score; invalid keys: none.
	FVornicGUID DurationUUID;
	FVornicGUID ScoreUUID;
	// An EXApiEventTypes value.
	uint8 EventType = 0;
};
