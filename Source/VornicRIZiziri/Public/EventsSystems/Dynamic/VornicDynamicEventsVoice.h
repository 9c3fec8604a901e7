// Speech: a scene voice command spoken by a user, any recognised utterance, and an AI agent starting
// or stopping to talk. The voice kinds fire where the game state raises its notifications (the
// user's server, and every machine of a room for peers' speech); the agent kinds fire through the
// room clock, so a room's host decides and its followers replay.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "EventsSystems/Dynamic/VornicDynamicEvent.h"
#include "VornicDynamicEventsVoice.generated.h"

class AVornicAiAgent;
class AVornicController;

// "Voice Command Recognized": the voice command of input 1, active for the scene while enabled.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventVoiceCommandRecognized : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void FinalizeLoad() override;
	void StaticPass() override;
	void Enable(bool bEnable) override;
	UFUNCTION()
	void OnVoiceCommandRecognized(FVornicGUID InCommandGUID, AVornicController* InUser);

	UPROPERTY()
	FVornicGUID VoiceCommandGuid;
	FDelegateHandle SentenceHandle;
	// The game state's activation of the command that this event holds (0: none): a disable takes
	// back what that activation added, and nothing of another event's.
	int32 Activation = 0;
};

// "Voice Command Test": every recognised utterance, with its text.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventVoiceCommandTest : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void Enable(bool bEnable) override;
	UFUNCTION()
	void OnVoiceRecognized(FString Recognized, AVornicController* InUser);
};

// "AI Agent Start Talk": the agent named by input 1 (ignoring case) starts its spoken answer.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventAiAgentTalkStart : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void FinalizeLoad() override;
	void StaticPass() override;
	void Enable(bool bEnable) override;
	UFUNCTION()
	void OnAiAgentTalkStart(FString ReportedName);
	void RunTalkStart();

	UPROPERTY()
	FString AgentName;
	TWeakObjectPtr<AVornicAiAgent> Agent;
	FDelegateHandle TalkHandle;
};

// "AI Agent End Talk": as the start kind, when the answer stops.
UCLASS()
class VORNICRIZIZIRI_API UVornicDynamicEventAiAgentTalkEnd : public UVornicDynamicEvent
{
	GENERATED_BODY()

public:
	void FinalizeLoad() override;
	void StaticPass() override;
	void Enable(bool bEnable) override;
	UFUNCTION()
	void OnAiAgentTalkEnd(FString ReportedName);
	void RunTalkEnd();

	UPROPERTY()
	FString AgentName;
	TWeakObjectPtr<AVornicAiAgent> Agent;
	FDelegateHandle TalkHandle;
};
