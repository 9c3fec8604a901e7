#include "SceneNodes/VornicLightSourceNode.h"

#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/LightComponent.h"
#include "Dom/JsonObject.h"
#include "Engine/World.h"
#include "Net/UnrealNetwork.h"
#include "SceneNodes/VornicLight.h"
#include "SceneNodes/VornicLightUtils.h"
#include "System/VornicViewerGameState.h"

void AVornicLightSourceNode::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME_CONDITION(AVornicLightSourceNode, bChanged, COND_InitialOnly);
}

void AVornicLightSourceNode::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	if (LightRecord)
	{
		LightRecord->RemoveLightNode(this);
		LightRecord.Reset();
	}
}

void AVornicLightSourceNode::PostNetInit()
{
	Super::PostNetInit();
	if (!bChanged)
	{
		return;
	}
	UWorld* World = GetWorld();
	AVornicController* Local = Cast<AVornicController>(VornicLocalPlayer::GetController(World));
	if (IsValid(Local))
	{
		if (UVornicGlobalRpcCaller* Relay = Local->GetGlobalRpcCaller())
		{
			Relay->Server_UpdateLightForLateUser(this, Local);
		}
	}
}

void AVornicLightSourceNode::FinalizeLoad()
{
	Super::FinalizeLoad();
	if (!bChanged || !LightJson.IsValid())
	{
		return;
	}
	UWorld* World = GetWorld();
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	ULightComponent* Template = FVornicLightUtils::FromJsonObject(LightJson, GameState ? GameState->GetVornicData() : nullptr, GameState);
	if (!LightRecord)
	{
		return;
	}
	// A form that does not build keeps the previous template.
	if (Template)
	{
		LightRecord->SetLight(Template);
	}
}

AVornicTransformNode* AVornicLightSourceNode::CreateNodeType()
{
	UWorld* World = GetWorld();
	return World ? World->SpawnActor<AVornicLightSourceNode>() : nullptr;
}

AVornicTransformNode* AVornicLightSourceNode::CopyNode(bool bCopyActions)
{
	AVornicTransformNode* Copy = Super::CopyNode(bCopyActions);
	if (AVornicLightSourceNode* Light = Cast<AVornicLightSourceNode>(Copy))
	{
		Light->SetLight(LightRecord);
	}
	return Copy;
}

void AVornicLightSourceNode::LoadNodeCopyFrom(AVornicTransformNode* Source)
{
	if (const AVornicLightSourceNode* Other = Cast<AVornicLightSourceNode>(Source))
	{
		SetLight(Other->LightRecord);
	}
}

void AVornicLightSourceNode::SetLight(const TSharedPtr<FVornicLight>& Record)
{
	bChanged = true;
	if (LightRecord)
	{
		LightRecord->RemoveLightNode(this);
		LightRecord.Reset();
	}
	if (Record)
	{
		LightRecord = Record;
		Record->AddLightNode(this);
	}
}

void AVornicLightSourceNode::SetNativeLight(ULightComponent* Component)
{
	if (IsValid(LightComponent) && LightComponent != Component)
	{
		if (LightComponent->IsRegistered())
		{
			LightComponent->UnregisterComponent();
		}
		LightComponent->DestroyComponent(false);
	}
	LightComponent = Component;
	if (!IsValid(Component))
	{
		return;
	}
	if (Component->GetOuter() != this)
	{
		Component->Rename(TEXT("LightComponent"), this);
	}
	if (!Component->IsRegistered())
	{
		Component->RegisterComponent();
	}
	Component->AttachToComponent(BaseComponent, FAttachmentTransformRules::KeepRelativeTransform);
	Component->SetVisibility(IsVisible(true), false);
}
