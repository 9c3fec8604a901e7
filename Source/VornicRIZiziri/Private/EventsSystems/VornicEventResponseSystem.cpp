#include "EventsSystems/VornicEventResponseSystem.h"

#include "EventsSystems/VornicEvent.h"

void UVornicEventResponseSystem::Setup(AVornicEventManager* Manager)
{
	if (bSetUp)
	{
		return;
	}
	bSetUp = true;
	EventManager = Manager;
	if (IsValid(SystemEvent))
	{
		SystemEvent->System = this;
	}
}
