#include "SceneNodes/VornicLightSourceNode.h"

#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Dom/JsonObject.h"
#include "Engine/World.h"

void AVornicLightSourceNode::PostNetInit()
{
	Super::PostNetInit();
	// A late joiner asks the server for the current state through its own relay.
	if (UVornicGlobalRpcCaller* Relay = UVornicGlobalRpcCaller::GetLocalClientRelay(GetWorld()))
	{
		Relay->Server_UpdateLightForLateUser(this, Relay->GetOwningController());
	}
}
