/*
 * Fires when its voice command is recognised and holds one activation of that command in the game
 * state while enabled. Setup subscribes to recognition and to scene start, and SetEnabled takes or
 * returns the activation. Activation is 0 when none is held, which keeps repeated calls from
 * adding or removing twice.
 */
#include "EventsSystems/VornicEventVoiceCommand.h"

#include "EventsSystems/VornicLogicContext.h"
#include "EventsSystems/VornicTemplateDublicationContext.h"

void UVornicEventVoiceCommand::Setup()
{
	AVornicViewerGameState* GameState = VornicLogic::GameStateOf(this);
	if (!GameState || !CommandGUID.IsValid())
	{
		return;
	}
	GameState->OnSentenceRecognized.AddUObject(this, &UVornicEventVoiceCommand::OnCommandRecognized);
	GameState->SceneStartDelegate.AddUObject(this, &UVornicEventVoiceCommand::OnSceneStarted);
}

void UVornicEventVoiceCommand::SetEnabled(bool bEnable)
{
	bEnabled = bEnable;
	AVornicViewerGameState* GameState = VornicLogic::GameStateOf(this);
	if (!GameState)
	{
		return;
	}
	if (bEnable && Activation == 0)
	{
		Activation = GameState->AddActiveVoiceCommand(CommandGUID);
	}
	else if (!bEnable && Activation != 0)
	{
		// Takes back this event's own activation only: the command stays active for the other events
		// that enable it.
		GameState->RemoveActiveVoiceCommand(CommandGUID, Activation);
		Activation = 0;
	}
}

void UVornicEventVoiceCommand::OnSceneStarted()
{
	// An activation taken before the start is given back and zeroed first; with a non-zero value
	// left in place, SetEnabled(true) would not take a new one.
	if (Activation != 0)
	{
		if (AVornicViewerGameState* GameState = VornicLogic::GameStateOf(this))
		{
			GameState->RemoveActiveVoiceCommand(CommandGUID, Activation);
		}
		Activation = 0;
	}
	SetEnabled(bEnabled);
}

void UVornicEventVoiceCommand::OnCommandRecognized(FVornicGUID InCommandGUID, AVornicController* /*InUser*/)
{
	if (InCommandGUID == CommandGUID)
	{
		Fire();
	}
}

UVornicEvent* UVornicEventVoiceCommand::Clone(FVornicTemplateDublicationContext& Context) const
{
	UVornicEventVoiceCommand* Copy = NewObject<UVornicEventVoiceCommand>(VornicLogic::CloneOuter(this));
	Copy->CommandGUID = Context.ReplaceGUID(CommandGUID);
	return Copy;
}
