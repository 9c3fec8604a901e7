#include "EventsSystems/VornicEventVoiceCommand.h"

#include "Characters/VornicController.h"
#include "System/VornicViewerGameState.h"

void UVornicEventVoiceCommand::Initialize(AVornicViewerGameState* InGameState)
{
	Unbind();
	GameState = InGameState;
	if (!IsValid(InGameState))
	{
		return;
	}
	SentenceHandle = InGameState->OnSentenceRecognized.AddUObject(this, &UVornicEventVoiceCommand::HandleSentence);
	if (InGameState->IsSceneStarted())
	{
		HandleSceneStarted();
	}
	else
	{
		SceneStartHandle = InGameState->SceneStartDelegate.AddUObject(this, &UVornicEventVoiceCommand::HandleSceneStarted);
	}
}

void UVornicEventVoiceCommand::HandleSceneStarted()
{
	bSceneStarted = true;
	if (bEnabledAtStart)
	{
		SetEnabled(true);
	}
}

void UVornicEventVoiceCommand::SetEnabled(bool bEnable)
{
	AVornicViewerGameState* State = GameState.Get();
	const bool bChanged = bEnable != bEnabled;
	bEnabled = bEnable;
	if (!bChanged || !State || !bSceneStarted)
	{
		return;
	}
	if (bEnable)
	{
		State->AddActiveVoiceCommand(CommandGUID);
	}
	else
	{
		State->RemoveActiveVoiceCommand(CommandGUID);
	}
}

void UVornicEventVoiceCommand::HandleSentence(FVornicGUID Command, AVornicController* User)
{
	if (bEnabled && Command == CommandGUID)
	{
		OnTriggered.Broadcast(User);
	}
}

void UVornicEventVoiceCommand::Unbind()
{
	if (AVornicViewerGameState* State = GameState.Get())
	{
		State->SceneStartDelegate.Remove(SceneStartHandle);
		State->OnSentenceRecognized.Remove(SentenceHandle);
	}
	SceneStartHandle.Reset();
	SentenceHandle.Reset();
}

void UVornicEventVoiceCommand::BeginDestroy()
{
	Unbind();
	Super::BeginDestroy();
}
