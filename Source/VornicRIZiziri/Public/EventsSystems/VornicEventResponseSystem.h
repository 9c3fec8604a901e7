// A legacy event-response system: one event and the responses that run, in order, when it fires.
// Systems of a template group are kept apart; the event manager sets up the others once the scene
// is read.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/VornicEvent.h"
#include "EventsSystems/VornicResponse.h"
#include "UObject/Object.h"
#include "VornicEventResponseSystem.generated.h"

class AVornicEventManager;
class UVornicEvent;
class UVornicResponse;

UCLASS()
class VORNICRIZIZIRI_API UVornicEventResponseSystem : public UObject
{
	GENERATED_BODY()

public:
	// Binds the system's event to it; once per system.
	void Setup(AVornicEventManager* Manager);
	bool IsSetUp() const { return bSetUp; }

	UPROPERTY()
	UVornicEvent* SystemEvent = nullptr;
	UPROPERTY()
	TArray<UVornicResponse*> SystemResponses;
	UPROPERTY()
	FString SystemName;
	UPROPERTY()
	FVornicGUID SystemID;
	UPROPERTY()
	FVornicGUID GroupID;
	UPROPERTY()
	bool bEnabled = false;
	UPROPERTY()
	bool bIsTemplate = false;

private:
	bool bSetUp = false;
	AVornicEventManager* EventManager = nullptr;
};
