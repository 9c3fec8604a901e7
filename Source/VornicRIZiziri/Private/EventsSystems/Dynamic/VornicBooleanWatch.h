// What the two boolean-expression states share: reading and watching the condition, evaluating it,
// queueing a changed result for the next tick generation, and re-priming.
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicData.h"
#include "EventsSystems/Dynamic/VornicDynamicPorts.h"
#include "EventsSystems/Dynamic/VornicWatchRePrime.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicRoomClock.h"

class AVornicEventManager;

namespace VornicBooleanWatch
{
	// The condition's value in the scene's Lua state when it compiles, runs and returns a boolean.
	TOptional<bool> Evaluate(AVornicEventManager* Events, const FString& Expression);
	// The scene variables the condition names (names that are no variable are left out); unset when
	// the condition is refused whole (the scene is told).
	TOptional<TSet<UEventsVariable*>> ExtractVariables(AVornicEventManager* Events, const FString& Expression);

	template <typename TState>
	void StaticPass(TState& State)
	{
		const FVornicDynamicDataPtr Condition = State.GetInputPortStaticData(0);
		if (!Condition.IsValid() || Condition->GetType() != EDynamicPortDataType::eString)
		{
			return;
		}
		State.Expression = static_cast<const FStringData&>(*Condition).Value;
		TOptional<TSet<UEventsVariable*>> Read = ExtractVariables(State.EventManager, State.Expression);
		if (!Read.IsSet())
		{
			// Refused whole: watched on nothing and never evaluated, so never a stale state.
			State.Expression.Empty();
			State.Variables.Empty();
			return;
		}
		State.Variables = MoveTemp(*Read);
		for (UEventsVariable* Variable : State.Variables)
		{
			Variable->Listeners.Add(FSimpleDelegate::CreateWeakLambda(&State, [Watcher = &State] { Watcher->OnVariableChanged(); }));
		}
	}

	template <typename TState>
	void LivePass(TState& State)
	{
		if (!State.GetOutputPort(State.StateOutputIndex))
		{
			return;
		}
		if (const TOptional<bool> Result = Evaluate(State.EventManager, State.Expression))
		{
			State.bValue = *Result;
			State.PublishValue(State.bValue);
		}
	}

	template <typename TState>
	void OnVariableChanged(TState& State)
	{
		const UVornicRoomClock::FLineageScope Scope(&State, false, true);
		const TOptional<bool> Result = Evaluate(State.EventManager, State.Expression);
		if (!Result.IsSet() || *Result == State.bValue)
		{
			return;
		}
		State.bValue = *Result;
		UVornicRoomClock::NextTick(&State, UVornicRoomClock::Carry(&State, TDelegate<void()>::CreateUObject(&State, &TState::DeliverEdge, *Result)));
	}

	template <typename TState>
	void RePrime(TState& State)
	{
		if (!State.EventManager)
		{
			return;
		}
		const TOptional<bool> Result = Evaluate(State.EventManager, State.Expression);
		if (!Result.IsSet())
		{
			return;
		}
		State.bValue = *Result;
		FVornicDynamicOutputPort* Port = State.GetOutputPort(State.StateOutputIndex);
		if (!Port)
		{
			return;
		}
		const bool bChange = !Port->Data.IsValid() || Port->Data->GetType() != EDynamicPortDataType::eBoolean
			|| static_cast<const FBooleanData&>(*Port->Data).Value != State.bValue;
		const FVornicDynamicDataPtr NewData = MakeShared<FBooleanData, ESPMode::ThreadSafe>(State.bValue);
		Port->Data = NewData;
		if (bChange)
		{
			const VornicWatchRePrime::FScope Quiet;
			Port->PreDataChangedDelegate.Broadcast(NewData);
			Port->DataChangedDelegate.Broadcast();
		}
	}
}
