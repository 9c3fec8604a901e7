/*
 * Stores a boolean on the state's output port before notifying listeners, so they already find the
 * new value there.
 */
#include "EventsSystems/Dynamic/VornicDynamicState.h"

void UVornicDynamicState::PublishValue(bool bValue)
{
	FVornicDynamicOutputPort* Port = GetOutputPort(StateOutputIndex);
	if (!Port)
	{
		return;
	}
	const FVornicDynamicDataPtr NewData = MakeShared<FBooleanData, ESPMode::ThreadSafe>(bValue);
	Port->Data = NewData;
	Port->PreDataChangedDelegate.Broadcast(NewData);
	Port->DataChangedDelegate.Broadcast();
}
