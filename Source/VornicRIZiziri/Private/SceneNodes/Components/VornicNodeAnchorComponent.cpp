#include "SceneNodes/Components/VornicNodeAnchorComponent.h"

#include "Characters/VornicController.h"
#include "Characters/VornicGlobalRpcCaller.h"
#include "Characters/VornicLocalPlayer.h"
#include "Data/VornicData.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "Managers/VornicDatabaseManager.h"
#include "SceneNodes/VornicMixedRealityDummyAnchor.h"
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
		AVornicController* Controller = VornicLocalPlayer::GetController<AVornicController>(World);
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
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.bStartWithTickEnabled = false;
	SetIsReplicated(true);
}

int32 UVornicNodeAnchorComponent::NumOwned = 0;

void UVornicNodeAnchorComponent::PostInitProperties()
{
	Super::PostInitProperties();
	// Every instance counts, whatever its outer now: only templates do not.
	if (!HasAnyFlags(RF_ClassDefaultObject | RF_ArchetypeObject) && !bCountedOwned)
	{
		bCountedOwned = true;
		++NumOwned;
	}
}

void UVornicNodeAnchorComponent::BeginDestroy()
{
	if (bCountedOwned)
	{
		bCountedOwned = false;
		--NumOwned;
	}
	Super::BeginDestroy();
}

AVornicTransformNode* UVornicNodeAnchorComponent::GetOwnerNode() const
{
	AVornicTransformNode* Owner = Cast<AVornicTransformNode>(GetOwner());
	return IsValid(Owner) ? Owner : nullptr;
}

void UVornicNodeAnchorComponent::BeginPlay()
{
	Super::BeginPlay();
}

bool UVornicNodeAnchorComponent::IsNodeAnchored() const
{
	const AVornicTransformNode* Owner = GetOwnerNode();
	return Owner && Owner->RepProperties.bRepAnchored;
}

bool UVornicNodeAnchorComponent::HasLocalAnchor() const
{
	return GetOwnerNode() && IsValid(DummyAnchor);
}

FTransform UVornicNodeAnchorComponent::GetCreatedAnchorTransform() const
{
	return HasLocalAnchor() ? DummyAnchor->GetActorTransform() : FTransform::Identity;
}

void UVornicNodeAnchorComponent::DestroyMarker()
{
	if (IsValid(DummyAnchor))
	{
		DummyAnchor->Destroy();
	}
	DummyAnchor = nullptr;
}

void UVornicNodeAnchorComponent::CreateAnchor(bool /*bShouldBroadcast*/, bool /*bShouldNotifyOtherNodes*/)
{
	AVornicTransformNode* Owner = GetOwnerNode();
	UWorld* World = GetWorld();
	if (!Owner || !World)
	{
		return;
	}
	DestroyMarker();
	DummyAnchor = World->SpawnActor<AVornicMixedRealityDummyAnchor>();
	if (!IsValid(DummyAnchor))
	{
		return;
	}
	const USceneComponent* Root = Owner->GetRootComponent();
	const FQuat Rotation = Root ? Root->GetComponentQuat() : FQuat::Identity;
	DummyAnchor->SetActorTransform(FTransform(Rotation, Owner->GetVisualCentre(), FVector(double(0.1f))), false, nullptr, ETeleportType::None);
	if (GEngine)
	{
		GEngine->AddOnScreenDebugMessage(-1, 50.0f, FColor::Red, TEXT("CreateAnchor"));
	}
}

void UVornicNodeAnchorComponent::CreateAnchorOnLocation(const FTransform& AnchorT, bool /*bShouldNotifyOtherNodes*/)
{
	AVornicTransformNode* Owner = GetOwnerNode();
	if (!Owner)
	{
		return;
	}
	Owner->SetActorRotation(AnchorT.GetRotation());
	SetOwnerBoundingBoxCenter(AnchorT.GetTranslation());
	CreateAnchor(false, false);
}

void UVornicNodeAnchorComponent::DeleteAnchor(bool /*bShouldBroadcast*/, bool /*bShouldNotifyOtherNodes*/)
{
	// The marker stays; the server's anchored state of the node is what counts.
}

void UVornicNodeAnchorComponent::SetOwnerBoundingBoxCenter(FVector Centre)
{
	AVornicTransformNode* Owner = GetOwnerNode();
	if (!Owner)
	{
		return;
	}
	const USceneComponent* Root = Owner->GetRootComponent();
	const FVector RootLocation = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
	Owner->SetActorLocation(Centre - (Owner->GetVisualCentre() - RootLocation), false, nullptr, ETeleportType::None);
}

void UVornicNodeAnchorComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	AVornicTransformNode* Owner = GetOwnerNode();
	if (!Owner || !IsValid(DummyAnchor) || !Owner->RepProperties.bRepAnchored || Owner->RepProperties.bIsSceneTarget)
	{
		return;
	}
	const double Tolerance = 1e-8;
	const USceneComponent* MarkerRoot = DummyAnchor->GetRootComponent();
	const FVector Target = MarkerRoot ? MarkerRoot->GetComponentLocation() : FVector::ZeroVector;
	const FRotator TargetRotation = MarkerRoot ? MarkerRoot->GetComponentRotation() : FRotator::ZeroRotator;
	const USceneComponent* Root = Owner->GetRootComponent();
	const FRotator Rotation = Root ? Root->GetComponentRotation() : FRotator::ZeroRotator;
	if (Owner->GetVisualCentre().Equals(Target, Tolerance) && Rotation.Equals(TargetRotation, Tolerance))
	{
		return;
	}
	Owner->SetActorRotation(TargetRotation);
	SetOwnerBoundingBoxCenter(Target);
}

FString UVornicNodeAnchorComponent::GetAnchorName() const
{
	const AVornicTransformNode* Owner = GetOwnerNode();
	return Owner ? Owner->GetNodeAttribute(TEXT("Anchor")) : FString();
}

void UVornicNodeAnchorComponent::LoadAnchor()
{
	AVornicTransformNode* Owner = GetOwnerNode();
	if (!Owner)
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
	if (Owner && IsIdentityAnchor(Owner->RepProperties.AnchorTransform))
	{
		LoadAnchor();
	}
}

void UVornicNodeAnchorComponent::OnPreSceneStarted()
{
	AVornicTransformNode* Owner = GetOwnerNode();
	if (!Owner || bAnchorSetUp || !Owner->NodeHasAttribute(TEXT("Anchor")))
	{
		return;
	}
	bAnchorSetUp = true;
	SetComponentTickEnabled(true);
	AVornicViewerGameState* GameState = LiveGameStateOf(*this);
	UWorld* World = GetWorld();
	if (!GameState || !World)
	{
		return;
	}
	if (Owner->HasAuthority() && World->GetNetMode() != NM_Standalone)
	{
		Owner->SetNodeMobility(EComponentMobility::Movable);
		GameState->MRPlayersSyncedEvent.AddUObject(this, &UVornicNodeAnchorComponent::Clients_LoadAnchor);
		return;
	}
	if (UVornicData* Data = GameState->GetVornicData(); IsValid(Data))
	{
		Data->OnNodeAnchored.AddUObject(this, &UVornicNodeAnchorComponent::OnOtherNodeAnchored);
		Data->OnNodeUnanchored.AddUObject(this, &UVornicNodeAnchorComponent::OnOtherNodeUnAnchored);
	}
	const AVornicController* Controller = VornicLocalPlayer::GetController<AVornicController>(World);
	if (Controller && Controller->GetMultiPlayerNavMRModeOption() && World->GetNetMode() == NM_Standalone)
	{
		Owner->SetNodeMobility(EComponentMobility::Movable);
		LoadAnchor();
	}
}

void UVornicNodeAnchorComponent::OnOtherNodeAnchored(const FString& AnchorName, AVornicTransformNode* Node, const FTransform& AnchorTransform)
{
	AVornicTransformNode* Owner = GetOwnerNode();
	if (!Owner || Node == Owner || !AnchorName.Equals(GetAnchorName(), ESearchCase::IgnoreCase))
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
	if (!Owner || Node == Owner || !AnchorName.Equals(GetAnchorName(), ESearchCase::IgnoreCase))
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
		GameState->PreSceneStartDelegate.RemoveAll(this);
		GameState->MRPlayersSyncedEvent.RemoveAll(this);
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
	DestroyMarker();
	Super::EndPlay(EndPlayReason);
}
