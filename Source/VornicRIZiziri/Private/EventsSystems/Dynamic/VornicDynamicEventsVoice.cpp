/*
 * Turns recognised speech and the talk notifications of AI agents into event triggers. The voice
 * events subscribe to the game state in Enable and trigger straight from their handlers. The two
 * agent events share templates: the static pass reads the agent's name, Enable finds that agent
 * and binds to one of its delegates, and the handler passes the event's run method to the clock.
 * The same run method is registered for replay when loading finishes, so live and replayed talk
 * trigger alike.
 */
#include "EventsSystems/Dynamic/VornicDynamicEventsVoice.h"

#include "AI/VornicAiAgent.h"
#include "Characters/VornicController.h"
#include "Dom/JsonValue.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "System/VornicViewerGameState.h"
#include "VornicEventTargets.h"

// Voice commands ------------------------------------------------------------------------------------

void UVornicDynamicEventVoiceCommandRecognized::FinalizeLoad()
{
	Super::FinalizeLoad();
}

void UVornicDynamicEventVoiceCommandRecognized::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	if (const FVoiceCommandData* Command = DynamicDataAs<FVoiceCommandData>(GetInputPortStaticData(1), EDynamicPortDataType::eVoiceCommand))
	{
		VoiceCommandGuid = Command->GetGUID();
	}
}

void UVornicDynamicEventVoiceCommandRecognized::Enable(bool bEnable)
{
	if (!IsValid(GameState))
	{
		return;
	}
	// Dropped on both paths before anything is added, so a repeated enable still leaves one
	// handler.
	if (SentenceHandle.IsValid())
	{
		GameState->OnSentenceRecognized.Remove(SentenceHandle);
		SentenceHandle.Reset();
	}
	if (bEnable)
	{
		SentenceHandle = GameState->OnSentenceRecognized.AddUObject(this, &UVornicDynamicEventVoiceCommandRecognized::OnVoiceCommandRecognized);
		// Zero means no activation is held. A repeated enable keeps the one it has, so the single
		// removal on disable balances it.
		if (Activation == 0)
		{
			Activation = GameState->AddActiveVoiceCommand(VoiceCommandGuid);
		}
	}
	else if (Activation != 0)
	{
		// Takes back this event's own activation only: an event that starts disabled holds none, and
		// the command stays active for the other events that enable it.
		GameState->RemoveActiveVoiceCommand(VoiceCommandGuid, Activation);
		Activation = 0;
	}
}

void UVornicDynamicEventVoiceCommandRecognized::OnVoiceCommandRecognized(FVornicGUID InCommandGUID, AVornicController* InUser)
{
	// The game state's delegate is shared, so sentences that belong to other commands arrive here
	// too.
	if (InCommandGUID == VoiceCommandGuid)
	{
		TriggerWithValues({MakeDynamicData<FPlayerControllerData>(InUser)});
	}
}

void UVornicDynamicEventVoiceCommandTest::Enable(bool bEnable)
{
	if (!IsValid(GameState))
	{
		return;
	}
	// Removal goes by object and function and needs no handle. Doing it first keeps a second
	// enable from adding the same binding again.
	GameState->OnAnyVoiceRecognized.RemoveDynamic(this, &UVornicDynamicEventVoiceCommandTest::OnVoiceRecognized);
	if (bEnable)
	{
		GameState->OnAnyVoiceRecognized.AddDynamic(this, &UVornicDynamicEventVoiceCommandTest::OnVoiceRecognized);
	}
}

void UVornicDynamicEventVoiceCommandTest::OnVoiceRecognized(FString Recognized, AVornicController* InUser)
{
	TriggerWithValues({MakeDynamicData<FStringData>(MoveTemp(Recognized)), MakeDynamicData<FPlayerControllerData>(InUser)});
}

// AI agent talk -------------------------------------------------------------------------------------

namespace VornicAgentTalk
{
	template <typename TEvent>
	void RegisterReplay(TEvent& Event, void (TEvent::*Run)())
	{
		// Held weakly, so a replay after the event is gone does nothing. The replayed JSON values
		// are ignored, because the run method builds its output from the event's own agent name.
		const TWeakObjectPtr<TEvent> Weak(&Event);
		Event.RegisterReplaySource([Weak, Run](const TArray<TSharedPtr<FJsonValue>>&) {
			if (TEvent* Live = Weak.Get())
			{
				(Live->*Run)();
			}
		});
	}

	// Resolves the agent anew by name (the last one is kept without a viewer game state), then
	// subscribes or drops the subscription. A disable unbinds from the agent that was bound.
	template <typename TEvent>
	void Enable(TEvent& Event, bool bEnable, FVornicAiAgentTalk AVornicAiAgent::*Talk, void (TEvent::*Handler)(FString))
	{
		// Without a name there is no agent to look up, so neither path does anything.
		if (Event.AgentName.IsEmpty())
		{
			return;
		}
		if (!bEnable)
		{
			if (AVornicAiAgent* Bound = Event.Agent.Get(); Bound && Event.TalkHandle.IsValid())
			{
				(Bound->*Talk).Remove(Event.TalkHandle);
			}
			return;
		}
		if (IsValid(Event.GameState))
		{
			Event.Agent = Event.GameState->GetAiAgent(Event.AgentName);
		}
		if (AVornicAiAgent* Found = Event.Agent.Get())
		{
			// The weak lambda is tied to the event and is not called once the event is gone, which
			// is what allows the capture by reference.
			Event.TalkHandle = (Found->*Talk).AddWeakLambda(&Event, [&Event, Handler](const FString& Name) { (Event.*Handler)(Name); });
		}
	}

	template <typename TEvent>
	void OnTalk(TEvent& Event, void (TEvent::*Run)())
	{
		const TWeakObjectPtr<TEvent> Weak(&Event);
		// Hands over two callbacks: the first runs the trigger, the second reports whether the
		// event still exists and was last enabled. Each checks the weak pointer for itself, as the
		// event may be gone when it is called.
		Event.FireThroughClock({},
			[Weak, Run] {
				if (TEvent* Live = Weak.Get())
				{
					(Live->*Run)();
				}
			},
			[Weak] {
				const TEvent* Live = Weak.Get();
				return Live && Live->bLastEnabled;
			});
	}
}

void UVornicDynamicEventAiAgentTalkStart::FinalizeLoad()
{
	Super::FinalizeLoad();
	VornicAgentTalk::RegisterReplay(*this, &UVornicDynamicEventAiAgentTalkStart::RunTalkStart);
}

void UVornicDynamicEventAiAgentTalkStart::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	AgentName = VornicEventTargets::Text(*this, 1);
}

void UVornicDynamicEventAiAgentTalkStart::Enable(bool bEnable)
{
	VornicAgentTalk::Enable(*this, bEnable, &AVornicAiAgent::OnAgentTalkStart, &UVornicDynamicEventAiAgentTalkStart::OnAiAgentTalkStart);
}

void UVornicDynamicEventAiAgentTalkStart::OnAiAgentTalkStart(FString)
{
	// The name sent by the delegate is dropped; the binding is already to one agent, and the run
	// method sends the name read in the static pass.
	VornicAgentTalk::OnTalk(*this, &UVornicDynamicEventAiAgentTalkStart::RunTalkStart);
}

void UVornicDynamicEventAiAgentTalkStart::RunTalkStart()
{
	TriggerWithValues({MakeDynamicData<FStringData>(AgentName)});
}

void UVornicDynamicEventAiAgentTalkEnd::FinalizeLoad()
{
	Super::FinalizeLoad();
	VornicAgentTalk::RegisterReplay(*this, &UVornicDynamicEventAiAgentTalkEnd::RunTalkEnd);
}

void UVornicDynamicEventAiAgentTalkEnd::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	AgentName = VornicEventTargets::Text(*this, 1);
}

void UVornicDynamicEventAiAgentTalkEnd::Enable(bool bEnable)
{
	// Differs from the talk start event only in the agent delegate it binds and the handler it
	// names.
	VornicAgentTalk::Enable(*this, bEnable, &AVornicAiAgent::OnAgentTalkEnd, &UVornicDynamicEventAiAgentTalkEnd::OnAiAgentTalkEnd);
}

void UVornicDynamicEventAiAgentTalkEnd::OnAiAgentTalkEnd(FString)
{
	VornicAgentTalk::OnTalk(*this, &UVornicDynamicEventAiAgentTalkEnd::RunTalkEnd);
}

void UVornicDynamicEventAiAgentTalkEnd::RunTalkEnd()
{
	TriggerWithValues({MakeDynamicData<FStringData>(AgentName)});
}
