// Texts that reach the scene: a named custom event raised by a script or a web page, the error of a
// failed script call, and a message received on a script's web socket. Each reports the text with
// its run; socket messages go through the room clock, so a room's host decides and its followers
// replay.
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicEvent.h"
#include "VornicDynamicEventsMessage.generated.h"

class FJsonValue;

// "Custom Event Triggered": the custom event named by input 1 (names ignore case); reports the name
// and the payload.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventCustomEventTriggered : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void StaticPass() override;
	void Enable(bool bEnable) override;
	void OnCustomEventTriggered(const FString& Payload);

	UPROPERTY()
	FString EventName;
};

// "Error": the event manager's script errors; reports the error text (with its traceback).
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventError : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void Enable(bool bEnable) override;
	void OnErrorEvent(FString Error);

	FDelegateHandle ErrorHandle;
};

// "On Message Received": texts of the game state's script sockets that were not run as scripts;
// reports the message.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventOnSocketMessage : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void FinalizeLoad() override;
	void Enable(bool bEnable) override;

	UFUNCTION()
	void OnSocketMessageReceived(FString Message);
	void TriggerMessage(const FString& Message);
};
