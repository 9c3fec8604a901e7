/*
 * Turns key states and injected values into action events. RebuildControlMappings flattens the
 * applied contexts into EnhancedActionMappings, where a higher context can hide keys from lower
 * ones. EvaluateInputDelegates then gathers a value and a trigger state per action from mappings
 * and injections, applies the action's own modifiers and triggers, and derives events from the
 * change against the state kept in ActionInstanceData. Callbacks are collected first and run only
 * after the consumed keys are marked. A rebuild request waits for the next evaluation unless it is
 * forced.
 */
#include "EnhancedPlayerInput.h"

#include "Components/InputComponent.h"
#include "EnhancedInputComponent.h"
#include "Engine/World.h"

#include <algorithm>
#include <functional>

void UEnhancedPlayerInput::SetContextPriority(const UInputMappingContext* Context, int32 Priority)
{
	if (Context != nullptr)
	{
		// Applying a context again just replaces its priority, since the map holds one entry per
		// context.
		AppliedInputContexts.Add(Context, Priority);
	}
}

bool UEnhancedPlayerInput::RemoveContext(const UInputMappingContext* Context)
{
	return AppliedInputContexts.Remove(Context) > 0;
}

void UEnhancedPlayerInput::RequestRebuildControlMappings(const FModifyContextOptions& Options)
{
	// Options are not merged: the latest request replaces those of one still pending.
	PendingOptions = Options;
	bRebuildPending = true;
	if (Options.bForceImmediately)
	{
		RebuildControlMappings();
	}
}

void UEnhancedPlayerInput::RebuildControlMappings()
{
	bRebuildPending = false;
	// Contexts by priority, highest first; equal priorities by name so that the order is stable.
	TArray<TPair<const UInputMappingContext*, int32>> Contexts;
	for (const auto& Pair : AppliedInputContexts)
	{
		if (IsValid(Pair.Key))
		{
			Contexts.Add(TPair<const UInputMappingContext*, int32>(Pair.Key, Pair.Value));
		}
	}
	std::stable_sort(Contexts.begin(), Contexts.end(), [](const auto& A, const auto& B) {
		return A.Value != B.Value ? A.Value > B.Value : A.Key->GetName() < B.Key->GetName();
	});
	EnhancedActionMappings.Reset();
	TSet<FKey> ConsumedKeys;
	for (const auto& Context : Contexts)
	{
		// Keys consumed in this context are kept apart until its loop ends, so two mappings of the
		// same key within one context both survive.
		TSet<FKey> ConsumedHere;
		for (const FEnhancedActionKeyMapping& Mapping : Context.Key->GetMappings())
		{
			if (Mapping.Action == nullptr || ConsumedKeys.Contains(Mapping.Key))
			{
				continue;
			}
			EnhancedActionMappings.Add(Mapping);
			// Decided by the action's setting, not by whether the key is down: lower mappings of
			// the key stay out of the list until another rebuild.
			if (Mapping.Action->bConsumeInput)
			{
				ConsumedHere.Add(Mapping.Key);
			}
		}
		// A key consumed by a higher context is hidden from the contexts below it.
		ConsumedKeys.Append(ConsumedHere);
	}
	if (PendingOptions.bIgnoreAllPressedKeysUntilRelease)
	{
		// A key held during the rebuild counts as zero while this flag is set, so a press that
		// began under the old mappings does not fire an action of the new ones.
		for (auto& Pair : KeyStateMap)
		{
			if (Pair.Value.bDown)
			{
				Pair.Value.bIgnoredUntilRelease = true;
			}
		}
	}
	// Cleared so that a later rebuild without a request, such as the one in
	// QueryKeysMappedToAction, does not ignore held keys again.
	PendingOptions = FModifyContextOptions();
}

void UEnhancedPlayerInput::InjectInputForAction(const UInputAction* Action, FInputActionValue RawValue, const TArray<UInputModifier*>& Modifiers,
	const TArray<UInputTrigger*>& Triggers)
{
	if (Action == nullptr)
	{
		return;
	}
	FInjectedInput Injected;
	Injected.RawValue = RawValue;
	for (UInputModifier* M : Modifiers)
	{
		Injected.Modifiers.Add(M);
	}
	for (UInputTrigger* T : Triggers)
	{
		Injected.Triggers.Add(T);
	}
	// Several injections for one action are all kept, then combined in the next evaluation.
	InputsInjectedThisTick.FindOrAdd(Action).Add(MoveTemp(Injected));
}

FInputActionValue UEnhancedPlayerInput::GetActionValue(const UInputAction* Action) const
{
	const FInputActionInstance* Instance = ActionInstanceData.Find(Action);
	// Idle actions are dropped from ActionInstanceData, so a missing entry means zero in the
	// action's own type, or a Boolean zero for a null action.
	return Instance ? Instance->GetValue() : FInputActionValue(Action ? Action->ValueType : EInputActionValueType::Boolean, FVector::ZeroVector);
}

FInputActionValue UEnhancedPlayerInput::ApplyModifiers(const TArray<UInputModifier*>& Modifiers, FInputActionValue Value, float DeltaTime) const
{
	for (UInputModifier* Modifier : Modifiers)
	{
		if (IsValid(Modifier))
		{
			// Modifiers run in array order, each on the result of the one before. A modifier may
			// return another type, so the value is converted back after each step.
			const EInputActionValueType Type = Value.GetValueType();
			Value = Modifier->ModifyRaw(this, Value, DeltaTime);
			Value.ConvertToType(Type);
		}
	}
	return Value;
}

// Combines the triggers into one state. A triggered Blocker gives None whatever the others say.
// Otherwise the result is Triggered when all Implicit triggers are triggered and, if there are
// Explicit ones, at least one of those is too. Failing that, one Ongoing trigger makes it Ongoing:
// an Explicit that is triggered beside an Implicit that is ongoing gives Ongoing.
ETriggerState UEnhancedPlayerInput::EvaluateTriggers(const TArray<UInputTrigger*>& Triggers, const FInputActionValue& Value, float DeltaTime, bool bHasValue) const
{
	TArray<UInputTrigger*> Valid;
	for (UInputTrigger* Trigger : Triggers)
	{
		if (IsValid(Trigger))
		{
			Valid.Add(Trigger);
		}
	}
	if (Valid.Num() == 0)
	{
		// Without triggers an action fires while its value is not zero.
		return (bHasValue && Value.IsNonZero()) ? ETriggerState::Triggered : ETriggerState::None;
	}
	bool bAnyExplicit = false;
	bool bExplicitTriggered = false;
	bool bAllImplicitTriggered = true;
	bool bBlocked = false;
	bool bAnyOngoing = false;
	for (UInputTrigger* Trigger : Valid)
	{
		// No early exit, so that each trigger is updated on every evaluation. LastValue is written
		// after UpdateState, which can therefore still compare with the previous value.
		const ETriggerState State = Trigger->UpdateState(this, Value, DeltaTime);
		Trigger->LastValue = Value;
		switch (Trigger->GetTriggerType())
		{
		case ETriggerType::Explicit:
			bAnyExplicit = true;
			bExplicitTriggered |= State == ETriggerState::Triggered;
			break;
		case ETriggerType::Implicit:
			bAllImplicitTriggered &= State == ETriggerState::Triggered;
			break;
		case ETriggerType::Blocker:
			bBlocked |= State == ETriggerState::Triggered;
			break;
		}
		bAnyOngoing |= State == ETriggerState::Ongoing;
	}
	if (bBlocked)
	{
		return ETriggerState::None;
	}
	if ((!bAnyExplicit || bExplicitTriggered) && bAllImplicitTriggered)
	{
		return ETriggerState::Triggered;
	}
	return bAnyOngoing ? ETriggerState::Ongoing : ETriggerState::None;
}

namespace
{
	// Gives the event flags for a change of state. None to Triggered within one frame yields
	// Started and Triggered together. Falling back to None yields Canceled from Ongoing, but
	// Completed from Triggered.
	ETriggerEvent EventsForTransition(ETriggerState Last, ETriggerState Now)
	{
		switch (Last)
		{
		case ETriggerState::None:
			if (Now == ETriggerState::Ongoing)
			{
				return ETriggerEvent::Started;
			}
			if (Now == ETriggerState::Triggered)
			{
				return ETriggerEvent::Started | ETriggerEvent::Triggered;
			}
			return ETriggerEvent::None;
		case ETriggerState::Ongoing:
			if (Now == ETriggerState::None)
			{
				return ETriggerEvent::Canceled;
			}
			return Now == ETriggerState::Ongoing ? ETriggerEvent::Ongoing : ETriggerEvent::Triggered;
		case ETriggerState::Triggered:
			if (Now == ETriggerState::None)
			{
				return ETriggerEvent::Completed;
			}
			return Now == ETriggerState::Ongoing ? ETriggerEvent::Ongoing : ETriggerEvent::Triggered;
		}
		return ETriggerEvent::None;
	}

	// Cumulative adds, so 1 and -1 from opposite keys cancel to 0. Otherwise 0.5 and -1 give -1,
	// and at equal magnitude the earlier value stays.
	void Accumulate(FInputActionValue& Into, const FInputActionValue& Value, EInputActionAccumulationBehavior Behavior)
	{
		if (Behavior == EInputActionAccumulationBehavior::Cumulative)
		{
			Into.Value += Value.Value;
			return;
		}
		// Per axis, the value with the largest magnitude.
		FVector& A = Into.Value;
		const FVector& B = Value.Value;
		A.X = FMath::Abs(B.X) > FMath::Abs(A.X) ? B.X : A.X;
		A.Y = FMath::Abs(B.Y) > FMath::Abs(A.Y) ? B.Y : A.Y;
		A.Z = FMath::Abs(B.Z) > FMath::Abs(A.Z) ? B.Z : A.Z;
	}
}

void UEnhancedPlayerInput::EvaluateInputDelegates(const TArray<UInputComponent*>& InputComponentStack, float DeltaTime, bool bGamePaused)
{
	// Has to come before the mappings are read; requests that were not forced take effect here.
	if (bRebuildPending)
	{
		RebuildControlMappings();
	}

	// Actions seen this frame: from the mappings, from injections, and those that were active.
	struct FFrameAction
	{
		FInputActionValue Value;
		ETriggerState MappingState = ETriggerState::None;
		bool bHasInput = false;
	};
	TMap<const UInputAction*, FFrameAction> Frame;
	// Known actions enter the frame with zero and state None. One that was released or is no
	// longer mapped thus still passes through the transition that ends it with Completed or
	// Canceled.
	for (auto& Pair : ActionInstanceData)
	{
		if (IsValid(Pair.Key))
		{
			FFrameAction& F = Frame.FindOrAdd(Pair.Key);
			F.Value = FInputActionValue(Pair.Key->ValueType, FVector::ZeroVector);
		}
	}

	TSet<FKey> KeysToConsume;
	for (const FEnhancedActionKeyMapping& Mapping : EnhancedActionMappings)
	{
		const UInputAction* Action = Mapping.Action;
		// An active action skipped because of the pause keeps its zero entry from above, so it
		// ends instead of staying triggered.
		if (!IsValid(Action) || (bGamePaused && !Action->bTriggerWhenPaused))
		{
			continue;
		}
		FFrameAction& F = Frame.FindOrAdd(Action);
		// A new entry does not have the action's value type yet. The bHasInput test keeps a value
		// already gathered from another mapping from being wiped.
		if (!F.bHasInput && F.Value.GetValueType() != Action->ValueType)
		{
			F.Value = FInputActionValue(Action->ValueType, FVector::ZeroVector);
		}
		const FKeyState* State = KeyStateMap.Find(Mapping.Key);
		FVector Raw = FVector::ZeroVector;
		// An ignored or consumed key does not skip the mapping: it is evaluated with zero, so its
		// triggers see the value drop.
		if (State != nullptr && !State->bIgnoredUntilRelease && !State->bConsumed)
		{
			Raw = MassageAxisInput(Mapping.Key, State->Value);
		}
		FInputActionValue Value(Action->ValueType, Raw);
		TArray<UInputModifier*> Modifiers;
		for (const TObjectPtr<UInputModifier>& M : Mapping.Modifiers)
		{
			Modifiers.Add(M.Get());
		}
		Value = ApplyModifiers(Modifiers, Value, DeltaTime);
		TArray<UInputTrigger*> Triggers;
		for (const TObjectPtr<UInputTrigger>& T : Mapping.Triggers)
		{
			Triggers.Add(T.Get());
		}
		const ETriggerState MappingState = EvaluateTriggers(Triggers, Value, DeltaTime, true);
		// The strongest state among the mappings counts, so one that fires is enough. This Max and
		// the Min further down rely on the enum order None, Ongoing, Triggered.
		F.MappingState = FMath::Max(F.MappingState, MappingState);
		Accumulate(F.Value, Value, Action->AccumulationBehavior);
		F.bHasInput = true;
		// Judged after the modifiers, so a value they reduce to zero does not consume the key.
		if (Action->bConsumeInput && Value.IsNonZero())
		{
			KeysToConsume.Add(Mapping.Key);
		}
	}

	// Taken out before use, so an injection counts for one evaluation and must be repeated to act
	// as a held input.
	TMap<const UInputAction*, TArray<FInjectedInput>> Injected = MoveTemp(InputsInjectedThisTick);
	InputsInjectedThisTick.Reset();
	for (auto& Pair : Injected)
	{
		const UInputAction* Action = Pair.Key;
		if (!IsValid(Action))
		{
			continue;
		}
		FFrameAction& F = Frame.FindOrAdd(Action);
		if (!F.bHasInput && F.Value.GetValueType() != Action->ValueType)
		{
			F.Value = FInputActionValue(Action->ValueType, FVector::ZeroVector);
		}
		for (const FInjectedInput& Input : Pair.Value)
		{
			FInputActionValue Value(Action->ValueType, Input.RawValue.Value);
			TArray<UInputModifier*> Modifiers;
			for (const TWeakObjectPtr<UInputModifier>& M : Input.Modifiers)
			{
				// Null if the modifier was destroyed since the injection; ApplyModifiers skips it.
				// EvaluateTriggers does the same for triggers.
				Modifiers.Add(M.Get());
			}
			Value = ApplyModifiers(Modifiers, Value, DeltaTime);
			TArray<UInputTrigger*> Triggers;
			for (const TWeakObjectPtr<UInputTrigger>& T : Input.Triggers)
			{
				Triggers.Add(T.Get());
			}
			F.MappingState = FMath::Max(F.MappingState, EvaluateTriggers(Triggers, Value, DeltaTime, true));
			Accumulate(F.Value, Value, Action->AccumulationBehavior);
			F.bHasInput = true;
		}
	}

	// Action-level modifiers and triggers, then the events of the transition.
	const double WorldTime = GetWorld() ? GetWorld()->GetTimeSeconds() : 0.0;
	for (auto& Pair : Frame)
	{
		const UInputAction* Action = Pair.Key;
		FFrameAction& F = Pair.Value;
		TArray<UInputModifier*> Modifiers;
		for (const TObjectPtr<UInputModifier>& M : Action->Modifiers)
		{
			Modifiers.Add(M.Get());
		}
		FInputActionValue Value = ApplyModifiers(Modifiers, F.Value, DeltaTime);
		ETriggerState State = F.MappingState;
		if (Action->Triggers.Num() > 0)
		{
			TArray<UInputTrigger*> Triggers;
			for (const TObjectPtr<UInputTrigger>& T : Action->Triggers)
			{
				Triggers.Add(T.Get());
			}
			// The action's triggers can hold back the mappings' state but not raise it: Triggered
			// with Ongoing gives Ongoing. They are evaluated even when that state is None, so they
			// also see a release.
			State = FMath::Min(State, EvaluateTriggers(Triggers, Value, DeltaTime, F.bHasInput));
		}
		FInputActionInstance& Instance = ActionInstanceData.FindOrAdd(Action);
		if (Instance.SourceAction == nullptr)
		{
			Instance = FInputActionInstance(Action);
		}
		// Must precede the next assignment, or the old state is lost and no transition is seen.
		Instance.LastTriggerState = Instance.TriggerState;
		Instance.TriggerState = State;
		Instance.TriggerEvent = EventsForTransition(Instance.LastTriggerState, State);
		Instance.Value = Value;
		if (State == ETriggerState::None)
		{
			Instance.ElapsedProcessedTime = 0.0f;
			Instance.ElapsedTriggeredTime = 0.0f;
		}
		else
		{
			// With steps of 0.1, two Ongoing frames and one Triggered frame give 0.3 processed and
			// 0.1 triggered.
			Instance.ElapsedProcessedTime += DeltaTime;
			if (State == ETriggerState::Triggered)
			{
				Instance.ElapsedTriggeredTime += DeltaTime;
				Instance.LastTriggeredWorldTime = static_cast<float>(WorldTime);
			}
		}
	}

	// Dispatch, highest component first; per action the events run in the order of a press.
	static const ETriggerEvent EventOrder[] = {ETriggerEvent::Started, ETriggerEvent::Ongoing, ETriggerEvent::Triggered, ETriggerEvent::Canceled,
		ETriggerEvent::Completed};
	TArray<std::function<void()>> Calls;
	for (int32 Index = InputComponentStack.Num() - 1; Index >= 0; --Index)
	{
		UEnhancedInputComponent* IC = Cast<UEnhancedInputComponent>(InputComponentStack[Index]);
		if (!IsValid(IC))
		{
			// A component of another class has no enhanced bindings to serve, but it can still
			// block those below it.
			if (IsValid(InputComponentStack[Index]) && InputComponentStack[Index]->bBlockInput)
			{
				break;
			}
			continue;
		}
		for (FEnhancedInputActionValueBinding& Binding : IC->GetActionValueBindings())
		{
			// Callbacks run later, so a callback that calls GetBoundActionValue on this component
			// reads this frame's value.
			Binding.Value = GetActionValue(Binding.Action);
		}
		for (const ETriggerEvent Event : EventOrder)
		{
			for (const FEnhancedInputActionEventBinding& Binding : IC->GetActionEventBindings())
			{
				if (Binding.TriggerEvent != Event || !Binding.IsBound())
				{
					continue;
				}
				const FInputActionInstance* Instance = ActionInstanceData.Find(Binding.Action);
				// TriggerEvent may hold two flags, such as Started and Triggered, so each is
				// tested on its own and the payload is narrowed to the one being delivered.
				if (Instance == nullptr || !EnumHasAnyFlags(Instance->TriggerEvent, Event))
				{
					continue;
				}
				FInputActionInstance Payload = *Instance;
				Payload.TriggerEvent = Event;
				FEnhancedInputActionEventBinding Copy = Binding;
				// Captures copies, because a callback may add or remove bindings and so move or
				// destroy the array elements.
				Calls.Add([Copy, Payload]() { Copy.Execute(Payload); });
			}
		}
		if (IC->bBlockInput)
		{
			break;
		}
	}

	// Keys that drove consuming actions are hidden from the legacy bindings.
	for (const FKey& Key : KeysToConsume)
	{
		// Done after the mapping loop, so that actions sharing a key in this frame all read its
		// value.
		if (FKeyState* State = KeyStateMap.Find(Key))
		{
			State->bConsumed = true;
		}
	}
	for (const std::function<void()>& Call : Calls)
	{
		Call();
	}
	// Idle actions without bindings need not be kept.
	for (auto It = ActionInstanceData.CreateIterator(); It; ++It)
	{
		// LastTriggerState keeps an action for one more evaluation after it ends. In the frame of
		// Completed it is still Triggered, so the entry goes at the earliest one evaluation later,
		// when the event is back to None.
		if (!IsValid(It.Key()) || (It.Value().TriggerState == ETriggerState::None && It.Value().LastTriggerState == ETriggerState::None && !It.Value().Value.IsNonZero()))
		{
			It.RemoveCurrent();
		}
	}
}
