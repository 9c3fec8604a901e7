/*
 * Triggers events when a watched boolean changes in the wanted direction, or when a scene variable
 * reports a change. The three boolean events forward to one template, which takes a starting value
 * at boot-up, listens to input port 1 while enabled and compares each notification with the last
 * value seen. The variable event looks its variable up in the static pass and subscribes to it at
 * boot-up, so those passes must run in that order.
 */
#include "EventsSystems/Dynamic/VornicDynamicEventsValue.h"

#include "EventsSystems/Dynamic/VornicWatchRePrime.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicRoomClock.h"

namespace
{
	// The three edge kinds are one mechanism; they differ only in the edge they fire on.
	template <typename EventType>
	struct TBooleanEdge
	{
		static const FBooleanData* Watched(const EventType& Event)
		{
			const FVornicDynamicInputPort* Port = Event.GetInputPort(1);
			return Port ? DynamicDataAs<FBooleanData>(Port->Data, EDynamicPortDataType::eBoolean) : nullptr;
		}

		static void BootUp(EventType& Event)
		{
			// The qualified name runs the base pass; a plain Event.BootUpPass() would land back in
			// the override that called this and recurse.
			Event.UVornicDynamicEvent::BootUpPass();
			if (const FBooleanData* Value = Watched(Event))
			{
				// Takes the boot-time value as the baseline, so a first notification that repeats
				// it triggers nothing.
				Event.bLastValue = Value->Value;
			}
		}

		static void Enable(EventType& Event, bool bEnable)
		{
			FVornicDynamicInputPort* Port = Event.GetInputPort(1);
			if (!Port)
			{
				return;
			}
			// Asks the delegate itself, so enabling twice still leaves one subscription and one
			// trigger per change.
			const bool bBound = Port->DataChangedDelegate.IsBoundToObject(&Event);
			if (bEnable && !bBound)
			{
				Event.InputChangedHandle = Port->DataChangedDelegate.AddUObject(&Event, &EventType::OnBooleanInputChanged);
			}
			else if (!bEnable && bBound && Event.InputChangedHandle.IsValid())
			{
				Port->DataChangedDelegate.Remove(Event.InputChangedHandle);
			}
		}

		static void Changed(EventType& Event, TFunctionRef<bool(bool)> Edge)
		{
			const FBooleanData* Value = Watched(Event);
			if (!Value || Value->Value == Event.bLastValue)
			{
				return;
			}
			const bool bValue = Value->Value;
			// Stored before the edge test, so edges that do not trigger still move the baseline.
			// For the on-true event, true to false only stores false, and the next change to true
			// triggers. A change during a re-prime is likewise recorded without a trigger.
			Event.bLastValue = bValue;
			if (!Edge(bValue) || VornicWatchRePrime::IsActive())
			{
				return;
			}
			Event.TriggerWithValues({});
		}
	};
}

void UVornicDynamicEventOnTrue::BootUpPass()
{
	TBooleanEdge<UVornicDynamicEventOnTrue>::BootUp(*this);
}

void UVornicDynamicEventOnTrue::Enable(bool bEnable)
{
	TBooleanEdge<UVornicDynamicEventOnTrue>::Enable(*this, bEnable);
}

void UVornicDynamicEventOnTrue::OnBooleanInputChanged()
{
	TBooleanEdge<UVornicDynamicEventOnTrue>::Changed(*this, [](bool bValue) { return bValue; });
}

void UVornicDynamicEventOnFalse::BootUpPass()
{
	TBooleanEdge<UVornicDynamicEventOnFalse>::BootUp(*this);
}

void UVornicDynamicEventOnFalse::Enable(bool bEnable)
{
	TBooleanEdge<UVornicDynamicEventOnFalse>::Enable(*this, bEnable);
}

void UVornicDynamicEventOnFalse::OnBooleanInputChanged()
{
	TBooleanEdge<UVornicDynamicEventOnFalse>::Changed(*this, [](bool bValue) { return !bValue; });
}

void UVornicDynamicEventOnChange::BootUpPass()
{
	TBooleanEdge<UVornicDynamicEventOnChange>::BootUp(*this);
}

void UVornicDynamicEventOnChange::Enable(bool bEnable)
{
	TBooleanEdge<UVornicDynamicEventOnChange>::Enable(*this, bEnable);
}

void UVornicDynamicEventOnChange::OnBooleanInputChanged()
{
	TBooleanEdge<UVornicDynamicEventOnChange>::Changed(*this, [](bool) { return true; });
}

// Variable changed ----------------------------------------------------------------------------------

void UVornicDynamicEventVariableChanged::StaticPass()
{
	if (!BeginStaticPass())
	{
		return;
	}
	const FVariableData* Value = DynamicDataAs<FVariableData>(GetParameter(), EDynamicPortDataType::eVariable);
	UEventsVariable* Variable = Value && IsValid(EventManager) ? EventManager->GetVariableByGUID(Value->GetGUID()) : nullptr;
	if (IsValid(Variable))
	{
		WatchedVariable = Variable;
	}
}

void UVornicDynamicEventVariableChanged::BootUpPass()
{
	UEventsVariable* Variable = WatchedVariable.Get();
	// The handle check keeps a second boot-up from adding a second listener, which would trigger
	// twice per change.
	if (IsValid(Variable) && !VariableListenerHandle.IsValid())
	{
		VariableListenerHandle = Variable->Listeners.AddUObject(this, &UVornicDynamicEventVariableChanged::OnVariableChange);
	}
	Super::BootUpPass();
}

void UVornicDynamicEventVariableChanged::OnVariableChange()
{
	const UEventsVariable* Variable = WatchedVariable.Get();
	// Boot-up subscribes whether or not the event is enabled, so the flag has to be tested on each
	// change.
	if (!bEnabled || !Variable)
	{
		return;
	}
	// Must stay a named local, so that the scope is still open while the trigger below runs.
	const UVornicRoomClock::FLineageScope Lineage(this, false, true);
	TriggerWithValues({MakeDynamicData<FVariableData>(Variable->VariableGUID)});
}
