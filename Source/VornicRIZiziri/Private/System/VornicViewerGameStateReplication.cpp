// What the game state sends to clients: its replicated fields, and the scene data store and the
// scene manager (created on every machine by the constructor) as sub-objects.
#include "System/VornicViewerGameState.h"

#include "Data/VornicData.h"
#include "Engine/ActorChannel.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Net/UnrealNetwork.h"

void AVornicViewerGameState::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AVornicViewerGameState, SceneManagerInstance);
	DOREPLIFETIME(AVornicViewerGameState, VornicDataInstance);
	DOREPLIFETIME(AVornicViewerGameState, AnimManagerActor);
	DOREPLIFETIME(AVornicViewerGameState, EventManagerActor);
	DOREPLIFETIME(AVornicViewerGameState, VornicResourcesUtils);
	DOREPLIFETIME(AVornicViewerGameState, ApiKeyManagerActor);
	DOREPLIFETIME(AVornicViewerGameState, SceneRenderInfo);
	DOREPLIFETIME(AVornicViewerGameState, WrittenLanguages);
	DOREPLIFETIME(AVornicViewerGameState, Languages);
	DOREPLIFETIME(AVornicViewerGameState, SelectedWrittenLanguageTag);
	DOREPLIFETIME(AVornicViewerGameState, SelectedVoiceCommandsLanguageTag);
	// The AI key stays on the server: only the machine that runs the agents' turns uses it, and that
	// is never a network client.
	DOREPLIFETIME_CONDITION(AVornicViewerGameState, AIKey, COND_Never);
	DOREPLIFETIME(AVornicViewerGameState, bMRPlayersSynced);
	DOREPLIFETIME(AVornicViewerGameState, SceneFontManagerInstance);
	DOREPLIFETIME(AVornicViewerGameState, SceneDrawingManagerInstance);
	DOREPLIFETIME(AVornicViewerGameState, bIsSceneStarted);
}

bool AVornicViewerGameState::ReplicateSubobjects(UActorChannel* Channel, FOutBunch* Bunch, FReplicationFlags* RepFlags)
{
	bool bWrote = Super::ReplicateSubobjects(Channel, Bunch, RepFlags);
	if (Channel && Bunch && RepFlags)
	{
		if (VornicDataInstance)
		{
			bWrote |= Channel->ReplicateSubobject(VornicDataInstance, *Bunch, *RepFlags);
		}
		if (SceneManagerInstance)
		{
			bWrote |= Channel->ReplicateSubobject(SceneManagerInstance, *Bunch, *RepFlags);
		}
	}
	return bWrote;
}
