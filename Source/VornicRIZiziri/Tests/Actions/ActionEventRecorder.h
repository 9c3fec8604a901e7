// A listener for the actions' start and end events, bound through reflection as a scene script binds
// them: it keeps each sender it hears.
#pragma once

#include "Actions/VornicActionComponent.h"
#include "CoreMinimal.h"
#include "UObject/Object.h"
#include "ActionEventRecorder.generated.h"

UCLASS()
class UActionEventRecorder : public UObject
{
	GENERATED_BODY()

public:
	UFUNCTION()
	void Hear(UVornicActionComponent* Sender) { Heard.Add(Sender); }

	// Listens to the action's start event, or to its end event.
	static UActionEventRecorder* ListenTo(UVornicActionComponent* Action, bool bStart)
	{
		UActionEventRecorder* Recorder = NewObject<UActionEventRecorder>(Action);
		if (bStart)
		{
			Action->OnStartAction.AddDynamic(Recorder, &UActionEventRecorder::Hear);
		}
		else
		{
			Action->OnEndAction.AddDynamic(Recorder, &UActionEventRecorder::Hear);
		}
		return Recorder;
	}

	TArray<UVornicActionComponent*> Heard;
};
