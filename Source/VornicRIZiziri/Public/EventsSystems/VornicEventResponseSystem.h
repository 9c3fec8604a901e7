// A legacy event-response system: one event and the responses that run, in order, when it fires.
// Systems of a template group are kept apart and instanced per node of the group's query.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/VornicEvent.h"
#include "EventsSystems/VornicResponse.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicEventResponseSystem.generated.h"

class AVornicEventManager;
struct FVornicTemplateDublicationContext;

UCLASS()
class VORNICRIZIZIRI_API UVornicEventResponseSystem : public UObject
{
	GENERATED_BODY()

public:
	// Binds the system to the manager and sets up its event and responses.
	void Setup(AVornicEventManager* Manager);
	// Runs every response on the authority, then the client halves on every machine.
	void TriggerSystem();
	// The client halves of the responses (run by the manager's multicast on every machine).
	void RunClientHalves();
	void SetEnabled(bool bEnable);
	// A copy for one template instance.
	UVornicEventResponseSystem* Clone(FVornicTemplateDublicationContext& Context) const;

	UPROPERTY()
	UVornicEvent* SystemEvent = nullptr;
	UPROPERTY()
	TArray<UVornicResponse*> SystemResponses;
	FVornicGUID SystemGuid;
	FString Name;
	FVornicGUID GroupGuid;
	bool bIsTemplateInstance = false;
	FVornicGUID TemplateSystemGuid;
	FVornicGUID InstanceKey;
	bool bIsTemplate = false;
	bool bEnabled = false;
	int32 TriggerDepth = 0;
	TWeakObjectPtr<AVornicEventManager> EventManager;
};
