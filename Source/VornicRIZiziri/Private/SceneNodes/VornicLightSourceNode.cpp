#include "SceneNodes/VornicLightSourceNode.h"

#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Dom/JsonObject.h"
#include "Engine/World.h"

void AVornicLightSourceNode::PostNetInit()
{
	Super::PostNetInit();
	UWorld* World = GetWorld();
	if (!World || World->GetNetMode() != NM_Client)
	{
		return;
	}
	AVornicController* Local = Cast<AVornicController>(World->GetFirstPlayerController());
	if (UVornicGlobalRpcCaller* Relay = Local ? Local->GetGlobalRpcCaller() : nullptr)
	{
		Relay->Server_UpdateLightForLateUser(this, Local);
	}
}
