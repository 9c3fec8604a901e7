#include "SceneNodes/VornicRopeNode.h"

#include "CableComponent.h"
#include "Data/VornicData.h"
#include "Engine/World.h"
#include "Materials/Material.h"
#include "Materials/MaterialInstanceDynamic.h"
#include "Net/UnrealNetwork.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "System/VornicViewerGameState.h"
#include "TimerManager.h"
#include "UObject/UObjectGlobals.h"

namespace
{
	const TCHAR* const RopeMaterialPath = TEXT("/Game/Material/RopeMaterial.RopeMaterial");
	const TCHAR* const HoseClassPath = TEXT("/Game/HoseSystem/Blueprints/HoseActor.HoseActor_C");
}

// Hose actor --------------------------------------------------------------------------------------

void AVornicNoLengthRope::VornicSetStartConnector_Implementation(AVornicTransformNode* InConnector) { StartConnector = InConnector; }
void AVornicNoLengthRope::VornicSetEndConnector_Implementation(AVornicTransformNode* InConnector) { EndConnector = InConnector; }
void AVornicNoLengthRope::VornicSetMaterial_Implementation(FLinearColor RopeMaterialInstance) { HoseColor = RopeMaterialInstance; }
void AVornicNoLengthRope::VornicSetWidth_Implementation(float InWidth) { HoseWidth = InWidth; }

void AVornicNoLengthRope::VornicSetVisibility_Implementation(bool InbVisible)
{
	bHoseVisible = InbVisible;
	ApplyVisibility(GetRootComponent(), InbVisible);
}

// Rope node ---------------------------------------------------------------------------------------

AVornicRopeNode::AVornicRopeNode()
{
	RopeMaterialParent = LoadObject<UMaterial>(nullptr, RopeMaterialPath, nullptr, LOAD_NoWarn);
	PrimaryActorTick.bCanEverTick = false;
}

void AVornicRopeNode::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(AVornicRopeNode, bRopeIsLoaded);
	DOREPLIFETIME(AVornicRopeNode, CableLength);
}

void AVornicRopeNode::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	if (IsValid(RopeComponenet))
	{
		RopeComponenet->DestroyComponent(false);
	}
	RopeComponenet = nullptr;
}

void AVornicRopeNode::SetColor(const FLinearColor& InColor)
{
	Color = InColor;
	if (!IsValid(RopeMaterialInstance))
	{
		RopeMaterialInstance = UMaterialInstanceDynamic::Create(RopeMaterialParent, this, FName(*GetEntityGuid().Guid.ToString()));
	}
	// The colour goes to both names the rope material may read, on the first call and on later ones,
	// so that a later colour change shows whichever the material uses.
	if (RopeMaterialInstance)
	{
		RopeMaterialInstance->SetVectorParameterValue(TEXT("RopeColor"), Color);
		RopeMaterialInstance->SetVectorParameterValue(TEXT("Color"), Color);
	}
	if (RopeComponenet)
	{
		RopeComponenet->SetMaterial(0, RopeMaterialInstance);
	}
	if (NoLengthActor)
	{
		NoLengthActor->VornicSetMaterial(Color);
	}
}

void AVornicRopeNode::SetWidth(float InWidth)
{
	Width = InWidth;
	if (RopeComponenet)
	{
		RopeComponenet->CableWidth = Width;
	}
}

void AVornicRopeNode::SetStartNode(const FVornicGUID& Guid)
{
	if (Guid.IsValid())
	{
		StartNodeGUID = Guid;
	}
}

void AVornicRopeNode::SetEndNode(const FVornicGUID& Guid)
{
	if (Guid.IsValid())
	{
		EndNodeGUID = Guid;
	}
}

AVornic3DObjectNode* AVornicRopeNode::ResolveEnd(const FVornicGUID& Guid) const
{
	const AVornicViewerGameState* GameState = GetWorld() ? GetWorld()->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	return Data && Guid.IsValid() ? Data->GetUObjectEntity<AVornic3DObjectNode>(Guid) : nullptr;
}

void AVornicRopeNode::FinalizeLoad()
{
	UWorld* World = GetWorld();
	StartNode = ResolveEnd(StartNodeGUID);
	EndNode = ResolveEnd(EndNodeGUID);
	if (!bIsHose && StartNode && EndNode)
	{
		if (HasAuthority())
		{
			const float Distance = float(FVector::Distance(StartNode->GetVisualCentre(), EndNode->GetVisualCentre()));
			const float Measured = Distance * 0.93f;
			CableLength = Measured * (1.f + StretchFactor);
		}
		RopeComponenet = NewObject<UCableComponent>(this, TEXT("CableComponent0"));
		SetRootComponent(RopeComponenet);
		RopeComponenet->SetMobility(EComponentMobility::Movable);
		RopeComponenet->bEnableCollision = false;
		RopeComponenet->bEnableStiffness = true;
		RopeComponenet->SolverIterations = 16;
		RopeComponenet->NumSides = 8;
		RopeComponenet->NumSegments = 11;
		RopeComponenet->CableLength = CableLength;
		RopeComponenet->CableWidth = Width;
		RopeComponenet->RegisterComponent();
		RopeComponenet->SetVisibility(false, true);
		SetColor(Color);
	}
	else if (bIsHose && HasAuthority() && World)
	{
		NoLengthRopeActor = LoadClass<AVornicNoLengthRope>(nullptr, HoseClassPath);
		if (!NoLengthRopeActor)
		{
			UE_LOG(LogTemp, Warning, TEXT("Rope %s: the hose class %s cannot be loaded"), *GetNodeName(), HoseClassPath);
			return;
		}
		const USceneComponent* Root = GetRootComponent();
		FActorSpawnParameters Params;
		Params.Owner = this;
		Params.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
		NoLengthActor = World->SpawnActor<AVornicNoLengthRope>(NoLengthRopeActor, Root ? Root->GetComponentLocation() : FVector::ZeroVector,
			Root ? Root->GetComponentRotation() : FRotator::ZeroRotator, Params);
		if (NoLengthActor)
		{
			NoLengthActor->SetNodeMobility(EComponentMobility::Movable);
			NoLengthActor->VornicSetWidth(Width);
		}
		SetColor(Color);
	}
	if (StartNode)
	{
		StartNode->OnNodeVisibilityChanged.AddUObject(this, &AVornicRopeNode::OnNodesVisibility);
		const USceneComponent* StartRoot = StartNode->GetRootComponent();
		SetActorLocation(StartRoot ? StartRoot->GetComponentLocation() : FVector::ZeroVector);
		AttachToActor(StartNode, FAttachmentTransformRules::KeepWorldTransform);
		if (NoLengthActor)
		{
			NoLengthActor->VornicSetStartConnector(StartNode);
		}
	}
	if (RopeComponenet)
	{
		RopeComponenet->bAttachStart = StartNode != nullptr;
	}
	if (EndNode)
	{
		EndNode->OnNodeVisibilityChanged.AddUObject(this, &AVornicRopeNode::OnNodesVisibility);
		if (RopeComponenet)
		{
			RopeComponenet->SetAttachEndTo(EndNode, NAME_None, NAME_None);
			RopeComponenet->EndLocation = FVector::ZeroVector;
		}
		if (NoLengthActor)
		{
			NoLengthActor->VornicSetEndConnector(EndNode);
		}
	}
	if (RopeComponenet)
	{
		RopeComponenet->bAttachEnd = EndNode != nullptr;
	}
	if (RopeComponenet && World && World->GetNetMode() != NM_DedicatedServer)
	{
		World->GetTimerManager().SetTimer(CollisionTimer, this, &AVornicRopeNode::EnableCollision, 3.f, false);
	}
	if (World && World->GetNetMode() == NM_Standalone)
	{
		bRopeIsLoaded = true;
		SetViewerVisibility(true, true, true);
	}
	else if (AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr)
	{
		GameState->SceneStartDelegate.AddUObject(this, &AVornicRopeNode::FinishLoadRope);
	}
	Super::FinalizeLoad();
}

void AVornicRopeNode::OnNodesVisibility(bool bVisible)
{
	SetVisibility(bVisible, true);
}

void AVornicRopeNode::FinishLoadRope()
{
	bRopeIsLoaded = true;
	SetViewerVisibility(true, true, true);
}

void AVornicRopeNode::EnableCollision()
{
	for (AVornic3DObjectNode* End : {StartNode, EndNode})
	{
		if (!IsValid(End))
		{
			continue;
		}
		// Through the node's own mesh and collision components rather than the static mesh and box
		// alone: a skinned end node collides through its skinned mesh, which those would miss.
		for (UPrimitiveComponent* Component : {End->GetMeshComponent(), End->GetCollisionComponent()})
		{
			if (Component)
			{
				Component->SetCollisionEnabled(ECollisionEnabled::QueryOnly);
			}
		}
		End->SetCollisionResponse(ECC_PhysicsBody, ECR_Ignore);
	}
	if (RopeComponenet)
	{
		RopeComponenet->bEnableCollision = true;
		RopeComponenet->SetCollisionResponseToChannel(ECC_Pawn, ECR_Ignore);
		RopeComponenet->SetCollisionResponseToChannel(ECC_WorldDynamic, ECR_Overlap);
	}
}

void AVornicRopeNode::ForEachEndQuietly(TFunctionRef<void(AVornic3DObjectNode*)> F)
{
	for (AVornic3DObjectNode* End : {StartNode, EndNode})
	{
		if (IsValid(End))
		{
			End->OnNodeVisibilityChanged.RemoveAll(this);
			F(End);
			End->OnNodeVisibilityChanged.AddUObject(this, &AVornicRopeNode::OnNodesVisibility);
		}
	}
}

void AVornicRopeNode::SetVisibility(bool bVisible, bool bPropagate)
{
	// An end node that is a child of the rope would hand the change straight back.
	if (bPassingVisibility)
	{
		return;
	}
	TGuardValue<bool> Guard(bPassingVisibility, true);
	Super::SetVisibility(bVisible, bPropagate);
	const bool bFlag = IsNodeVisible();
	if (USceneComponent* Root = GetRootComponent())
	{
		Root->SetVisibility(bFlag, false);
	}
	if (NoLengthActor)
	{
		NoLengthActor->VornicSetVisibility(bFlag);
	}
	ForEachEndQuietly([bFlag](AVornic3DObjectNode* End) { End->SetVisibility(bFlag, true); });
}

void AVornicRopeNode::SetViewerVisibility(bool bVisible, bool bPropagate, bool bPropagateFlag)
{
	if (bPassingVisibility)
	{
		return;
	}
	TGuardValue<bool> Guard(bPassingVisibility, true);
	Super::SetViewerVisibility(bRopeIsLoaded && bVisible, bPropagate, bPropagateFlag);
	const bool bShown = IsViewerVisible() && IsNodeVisible();
	if (RopeComponenet)
	{
		RopeComponenet->SetVisibility(bShown, true);
	}
	if (NoLengthActor)
	{
		NoLengthActor->VornicSetVisibility(bShown);
	}
	for (AVornic3DObjectNode* End : {StartNode, EndNode})
	{
		if (IsValid(End))
		{
			End->SetViewerVisibility(bShown, true, true);
		}
	}
}
