// The event nodes of the dynamic event graph: the base of every event node and one class per event
// kind. Two of them listen to the viewer framework: a user joining the running scene and the
// recognition of a voice command, each only while enabled.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/Dynamic/VornicDynamicEvent.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsGrab.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsHand.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsLifecycle.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsMessage.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsNodeMenu.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsOverlap.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsQuery.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsSnap.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsTriggered.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsUser.h"
#include "EventsSystems/Dynamic/VornicDynamicEventsValue.h"
#include "UObject/Object.h"
#include "UObject/WeakObjectPtr.h"
#include "VornicDynamicEvents.generated.h"

class AVornicController;
class AVornicViewerGameMode;
class AVornicViewerGameState;

DECLARE_MULTICAST_DELEGATE_OneParam(FVornicOnDynamicUserEvent, AVornicController*);

// Fires with the speaking user when its voice command is recognised; while enabled, the command is
// one of the game state's active voice commands. Made with an outer in the scene's world.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventVoiceCommandRecognized : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void Enable(bool bEnable) override;
	bool IsEnabled() const;

	UPROPERTY()
	FVornicGUID VoiceCommandGUID;

	FVornicOnDynamicUserEvent OnRecognized;

	virtual void BeginDestroy() override;

private:
	void HandleSentence(FVornicGUID Command, AVornicController* User);

	TWeakObjectPtr<AVornicViewerGameState> BoundGameState;
	FDelegateHandle Handle;
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeHoverStart : public UVornicDynamicEvent
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeHoverEnd : public UVornicDynamicEvent
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventPreQuestion : public UVornicDynamicEvent
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventPostQuestion : public UVornicDynamicEvent
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventQuizPreQuestion : public UVornicDynamicEvent
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventQuizPostQuestion : public UVornicDynamicEvent
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventQuizSubmitted : public UVornicDynamicEvent
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventUserEnter : public UVornicDynamicEvent
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventUserLeave : public UVornicDynamicEvent
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventVoiceCommandTest : public UVornicDynamicEvent
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeAssembled : public UVornicDynamicEvent
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeDisassembled : public UVornicDynamicEvent
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeCanAssemble : public UVornicDynamicEvent
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeCanDisassemble : public UVornicDynamicEvent
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeCantAssemble : public UVornicDynamicEvent
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventNodeCantDisassemble : public UVornicDynamicEvent
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventAiAgentTalkStart : public UVornicDynamicEvent
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventAiAgentTalkEnd : public UVornicDynamicEvent
{
	GENERATED_BODY()
};

UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventOnQRCodeMsg : public UVornicDynamicEvent
{
	GENERATED_BODY()
};
