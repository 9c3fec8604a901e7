/*
 * Copies the current frame of an animation sequence into an event variable: Setup finds both by
 * GUID and subscribes to the sequence's frame changes, and each change then writes the number.
 */
#include "EventsSystems/VornicWatchVariable.h"

#include "Data/VornicPackage.h"
#include "EventsSystems/EventsVariable.h"
#include "EventsSystems/VornicEventManager.h"
#include "EventsSystems/VornicLogicContext.h"
#include "SceneNodes/VornicAnimationSequence.h"

void UVornicWatchVariableSequence::Setup()
{
	const AVornicViewerGameState* GameState = VornicLogic::GameStateOf(this);
	const UVornicData* Data = GameState ? GameState->VornicDataInstance : nullptr;
	const UVornicPackage* Package = IsValid(Data) ? Data->GetPackage(SequenceGUID.PackageID) : nullptr;
	Sequence = IsValid(Package) ? Package->FindSequences(SequenceGUID) : nullptr;
	const AVornicEventManager* Events = VornicLogic::EventManagerOf(this);
	Variable = Events ? Events->GetVariableByGUID(VariableGUID) : nullptr;
	// Nothing is subscribed unless both are found, so a missing package, sequence or variable
	// leaves this object idle.
	if (AVornicAnimationSequence* Live = Sequence.Get(); Live && Variable.IsValid())
	{
		Live->OnFrameChanged.AddUObject(this, &UVornicWatchVariableSequence::OnSequenceTick);
	}
}

void UVornicWatchVariableSequence::OnSequenceTick(double Frame)
{
	if (UEventsVariable* Live = Variable.Get())
	{
		// Rounds the frame to single precision: 0.1 is stored as about 0.1000000015.
		Live->SetNumberValue(double(float(Frame)));
	}
}
