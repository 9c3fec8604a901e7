#include "SceneNodes/Components/VornicNodeAnchorComponent.h"

#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Data/VornicData.h"
#include "Engine/World.h"
#include "Managers/VornicDatabaseManager.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

namespace
{
	AVornicViewerGameState* LiveGameStateOf(const UActorComponent& Component)
	{
		UWorld* World = Component.GetWorld();
		AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
		return IsValid(GameState) ? GameState : nullptr;
	}

	UVornicGlobalRpcCaller* FirstRelayOf(const UActorComponent& Component)
	{
		UWorld* World = Component.GetWorld();
		AVornicController* Controller = World ? World->GetFirstPlayerController<AVornicController>() : nullptr;
		return Controller ? Controller->GetGlobalRpcCaller() : nullptr;
	}

	// The identity within 1e-8 per component; a rotation may also be its negated quaternion.
	bool IsIdentityAnchor(const FTransform& Transform)
	{
		const double Tolerance = 1e-8;
		const FQuat Rotation = Transform.GetRotation();
		const bool bRotation = Rotation.Equals(FQuat::Identity, Tolerance) || Rotation.Equals(-FQuat::Identity, Tolerance);
		return bRotation && Transform.GetTranslation().Equals(FVector::ZeroVector, Tolerance)
			&& Transform.GetScale3D().Equals(FVector::OneVector, Tolerance);
	}
}

UVornicNodeAnchorComponent::UVornicNodeAnchorComponent()
{
	SetIsReplicated(true);
}

AVornicTransformNode* UVornicNodeAnchorComponent::GetOwnerNode() const
{
	return Cast<AVornicTransformNode>(GetOwner());
}

void UVornicNodeAnchorComponent::CreateAnchor(bool /*bSave*/, bool /*bNotify*/)
{
	const AVornicTransformNode* Owner = GetOwnerNode();
	if (!IsValid(Owner))
	{
		return;
	}
	CreatedAnchorTransform = Owner->GetActorTransform();
	bAnchorCreated = true;
}

void UVornicNodeAnchorComponent::SetOwnerBoundingBoxCenter(FVector Location)
{
	AVornicTransformNode* Owner = GetOwnerNode();
	if (!IsValid(Owner))
	{
		return;
	}
	FVector Origin = FVector::ZeroVector;
	FVector Extent = FVector::ZeroVector;
	Owner->GetActorBounds(false, Origin, Extent, true);
	if (Extent.IsNearlyZero())
	{
		Origin = Owner->GetActorLocation();
	}
	Owner->SetActorLocation(Owner->GetActorLocation() + (Location - Origin));
}

FString UVornicNodeAnchorComponent::GetAnchorName() const
{
	const AVornicTransformNode* Owner = GetOwnerNode();
	return IsValid(Owner) ? Owner->GetNodeAttribute(TEXT("Anchor")) : FString();
}

void UVornicNodeAnchorComponent::LoadAnchor()
{
	AVornicTransformNode* Owner = GetOwnerNode();
	if (!IsValid(Owner))
	{
		return;
	}
	Owner->SetNodeMobility(EComponentMobility::Movable);
	LoadedAnchorUuid.Empty();
	if (FVornicDatabaseManager* Database = FVornicDatabaseManager::Get())
	{
		FString Uuid;
		if (Database->GetAnchorUUID(GetAnchorName(), Uuid))
		{
			LoadedAnchorUuid = Uuid;
		}
	}
}

void UVornicNodeAnchorComponent::Clients_LoadAnchor_Implementation()
{
	const AVornicTransformNode* Owner = GetOwnerNode();
	if (IsValid(Owner) && IsIdentityAnchor(Owner->RepProperties.AnchorTransform))
	{
		LoadAnchor();
	}
}

void UVornicNodeAnchorComponent::OnPreSceneStarted()
{
	AVornicTransformNode* Owner = GetOwnerNode();
	if (!IsValid(Owner) || bAnchorSetUp || !Owner->NodeHasAttribute(TEXT("Anchor")))
	{
		return;
	}
	bAnchorSetUp = true;
	AVornicViewerGameState* GameState = LiveGameStateOf(*this);
	UWorld* World = GetWorld();
	if (!GameState || !World)
	{
		return;
	}
	if (Owner->HasAuthority() && World->GetNetMode() != NM_Standalone)
	{
		Owner->SetNodeMobility(EComponentMobility::Movable);
		GameState->OnMRPlayersSynced.AddUObject(this, &UVornicNodeAnchorComponent::Clients_LoadAnchor);
		return;
	}
	if (UVornicData* Data = GameState->GetVornicData(); IsValid(Data))
	{
		Data->OnNodeAnchored.AddUObject(this, &UVornicNodeAnchorComponent::OnOtherNodeAnchored);
		Data->OnNodeUnanchored.AddUObject(this, &UVornicNodeAnchorComponent::OnOtherNodeUnAnchored);
	}
	const AVornicController* Controller = World->GetFirstPlayerController<AVornicController>();
	if (Controller && Controller->GetMultiPlayerNavMRModeOption() && World->GetNetMode() == NM_Standalone)
	{
		LoadAnchor();
	}
}

void UVornicNodeAnchorComponent::OnOtherNodeAnchored(const FString& AnchorName, AVornicTransformNode* Node, const FTransform& AnchorTransform)
{
	AVornicTransformNode* Owner = GetOwnerNode();
	if (!IsValid(Owner) || Node == Owner || !AnchorName.Equals(GetAnchorName(), ESearchCase::IgnoreCase))
	{
		return;
	}
	if (UVornicGlobalRpcCaller* Relay = FirstRelayOf(*this))
	{
		Relay->Server_OnNodeAnchored(Owner, AnchorTransform);
	}
}

void UVornicNodeAnchorComponent::OnOtherNodeUnAnchored(const FString& AnchorName, AVornicTransformNode* Node)
{
	AVornicTransformNode* Owner = GetOwnerNode();
	if (!IsValid(Owner) || Node == Owner || !AnchorName.Equals(GetAnchorName(), ESearchCase::IgnoreCase))
	{
		return;
	}
	if (UVornicGlobalRpcCaller* Relay = FirstRelayOf(*this))
	{
		Relay->Server_OnNodeAnchorDeleted(Owner);
	}
}

void UVornicNodeAnchorComponent::Unsubscribe()
{
	if (AVornicViewerGameState* GameState = LiveGameStateOf(*this))
	{
		GameState->OnMRPlayersSynced.RemoveAll(this);
		if (UVornicData* Data = GameState->GetVornicData(); IsValid(Data))
		{
			Data->OnNodeAnchored.RemoveAll(this);
			Data->OnNodeUnanchored.RemoveAll(this);
		}
	}
}

void UVornicNodeAnchorComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Unsubscribe();
	Super::EndPlay(EndPlayReason);
}
