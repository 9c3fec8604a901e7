// Texts that reach the scene: a named custom event raised by a script or a web page, the error of a
// failed script call, a message received on a script's web socket and the text of a scanned QR code. Each reports the text with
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

// "On QR Detected": the codes the local player's QR scanner reports; reports the first code's text.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventOnQRCodeMsg : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	// Binds to the QR notice of the world's first player controller, when it is the viewer's; a
	// controller that comes later is not picked up.
	void Enable(bool bEnable) override;
	UFUNCTION()
	void OnQRCodeDetected(const FString& Message, const FTransform& NewTrans);
};
