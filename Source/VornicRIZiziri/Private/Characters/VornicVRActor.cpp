#include "Characters/VornicVRCharacter.h"

#include "Components/ArrowComponent.h"
#include "Engine/World.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneNodes/VornicVRHandsNode.h"
#include "System/VornicViewerGameState.h"

namespace
{
	AVornicViewerGameState* ViewerGameStateOf(const AActor& Actor)
	{
		UWorld* World = Actor.GetWorld();
		AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		return IsValid(GameState) ? GameState : nullptr;
	}
}

AVornicVRActor::AVornicVRActor()
{
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(TEXT("HandRoot")));
	HandComponentReplica = CreateDefaultSubobject<USceneComponent>(TEXT("HandComponentReplica"));
	HandComponentReplica->SetupAttachment(GetRootComponent());
	ArcDirection = CreateDefaultSubobject<UArrowComponent>(TEXT("ArcDirection"));
	ArcDirection->SetupAttachment(GetRootComponent());
}

bool AVornicVRActor::IsLocallyControlled() const
{
	const AVornicVRCharacter* Character = GetVRCharacter();
	return Character && Character->IsLocallyControlled();
}

void AVornicVRCharacter::OnRightHandOverlapBegin(UPrimitiveComponent*, AActor*, UPrimitiveComponent*, int32)
{
	++NumHandOverlaps[0];
}

void AVornicVRCharacter::OnLeftHandOverlapBegin(UPrimitiveComponent*, AActor*, UPrimitiveComponent*, int32)
{
	++NumHandOverlaps[1];
}

void AVornicVRCharacter::OnRightHandOverlapEnd(UPrimitiveComponent*, AActor*, UPrimitiveComponent*, int32)
{
}

void AVornicVRCharacter::OnLeftHandOverlapEnd(UPrimitiveComponent*, AActor*, UPrimitiveComponent*, int32)
{
}

AVornicVRHandsNode* AVornicVRActor::GetHandNode() const
{
	return Cast<AVornicVRHandsNode>(VRHandNode.Get());
}

void AVornicVRActor::SetHandNode(AVornicVRHandsNode* Node)
{
	if (Node && GetHandNode() == Node)
	{
		return;
	}
	const bool bTracked = GetOpenXRHandComponent() != nullptr;
	if (!IsValid(Node) || Node->IsActorBeingDestroyed())
	{
		if (!bTracked)
		{
			bControllerMeshShown = true;
		}
		VRHandNode = nullptr;
		return;
	}
	bControllerMeshShown = false;
	if (bTracked)
	{
		Node->SetViewerVisibility(false, true, false);
	}
	VRHandNode = Node;
}

AVornicVRCharacter* AVornicVRActor::GetVRCharacter() const
{
	AVornicVRCharacter* Character = Cast<AVornicVRCharacter>(GetOwner());
	return IsValid(Character) ? Character : nullptr;
}

void AVornicVRActor::Server_OnHandOverlapBegin_Implementation(uint64 Part, AVornicTransformNode* Node)
{
	AVornicVRCharacter* Character = GetVRCharacter();
	if (AVornicViewerGameState* GameState = Character ? ViewerGameStateOf(*this) : nullptr)
	{
		GameState->OnHandNodeOverlapBegin.Broadcast(Part, Node, Character->GetSimController());
	}
}

void AVornicVRActor::Server_OnHandOverlapEnd_Implementation(uint64 Part, AVornicTransformNode* Node)
{
	AVornicVRCharacter* Character = GetVRCharacter();
	if (AVornicViewerGameState* GameState = Character ? ViewerGameStateOf(*this) : nullptr)
	{
		GameState->OnHandNodeOverlapEnd.Broadcast(Part, Node, Character->GetSimController());
	}
}

void AVornicVRActor::Server_OnHandOverlapHandBegin_Implementation(uint64 PartA, uint64 PartB)
{
	AVornicVRCharacter* Character = GetVRCharacter();
	if (AVornicViewerGameState* GameState = Character ? ViewerGameStateOf(*this) : nullptr)
	{
		GameState->OnHandHandOverlapBegin.Broadcast(PartA, PartB, Character->GetSimController());
	}
}

void AVornicVRActor::Server_OnHandOverlapHandEnd_Implementation(uint64 PartA, uint64 PartB)
{
	AVornicVRCharacter* Character = GetVRCharacter();
	if (AVornicViewerGameState* GameState = Character ? ViewerGameStateOf(*this) : nullptr)
	{
		GameState->OnHandHandOverlapEnd.Broadcast(PartA, PartB, Character->GetSimController());
	}
}
