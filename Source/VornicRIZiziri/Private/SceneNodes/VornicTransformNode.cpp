// The node's construction and lifecycle, identity and save record, replication and attributes.
#include "SceneNodes/VornicTransformNode.h"

#include "Actions/VornicActionAttachSequenceComponent.h"
#include "Actions/VornicActionGrabSequenceComponent.h"
#include "Collab/VornicCollab.h"
#include "Components/SceneComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Data/VornicTransform.h"
#include "Engine/ActorChannel.h"
#include "Engine/World.h"
#include "EventsSystems/VornicRoomClock.h"
#include "Managers/VornicViewerSceneManager.h"
#include "Net/UnrealNetwork.h"
#include "SceneNodes/Components/VornicNodeAnchorComponent.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "System/VornicViewerGameState.h"

FVornicNodeEvent AVornicTransformNode::OnNodeAttributesChanged;
FVornicNodeEvent AVornicTransformNode::OnNodeAttributesWritten;
FVornicDynamicMenuClicked AVornicTransformNode::StaticDynamicMenuItemClicked;
int32 AVornicTransformNode::HeldNodeCount = 0;

AVornicTransformNode::AVornicTransformNode()
{
	PrimaryActorTick.bCanEverTick = false;
	SetReplicateMovement(false);
	bAlwaysRelevant = true;
	bReplicates = true;
	BaseComponent = CreateDefaultSubobject<USceneComponent>(TEXT("BaseSceneComponent"));
	BaseComponent->SetMobility(EComponentMobility::Static);
	BaseComponent->SetIsReplicated(false);
	BaseComponent->TransformUpdated.AddUObject(this, &AVornicTransformNode::OnTransformUpdated);
	SetRootComponent(BaseComponent);
}

UVornicData* AVornicTransformNode::GetSceneData() const
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	return GameState ? GameState->GetVornicData() : nullptr;
}

AVornicTransformNode* AVornicTransformNode::GetSceneRoot() const
{
	const UWorld* World = GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicViewerSceneManager* Manager = GameState ? GameState->GetSceneManager() : nullptr;
	return Manager ? Cast<AVornicTransformNode>(Manager->GetTheScene()) : nullptr;
}

// Lifecycle ------------------------------------------------------------------------------------------

void AVornicTransformNode::BeginPlay()
{
	Super::BeginPlay();
	NetPriority = 1.0f;
	UWorld* World = GetWorld();
	if (AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr)
	{
		GameState->PreSceneStartDelegate.AddUObject(this, &AVornicTransformNode::OnPreSceneStarted);
		GameState->SceneStartDelegate.AddUObject(this, &AVornicTransformNode::OnSceneStarted);
	}
}

void AVornicTransformNode::OnPreSceneStarted()
{
	if (NodeHasAttribute(TEXT("SimulatePhysics")))
	{
		SetNodeSimulatePhysics(true);
	}
}

void AVornicTransformNode::FinalizeLoad()
{
	bLoadFinalized = true;
	for (UVornicActionComponent* Action : TArray<UVornicActionComponent*>(ActionComponents))
	{
		if (IsValid(Action) && !Action->IsLoadFinalized())
		{
			Action->FinalizeLoad();
		}
	}
	if (RepProperties.bRepGrabbable)
	{
		SetNodeGrabbing(true);
	}
	if (!HasAuthority())
	{
		ApplyReplicatedNodeProperties();
	}
	if (RepProperties.bCollisionEnabled != bCollisionEnabled)
	{
		ApplyNodeCollisionEnabled(RepProperties.bCollisionEnabled);
	}
	if (RepProperties.bWalkThrough != bWalkThrough)
	{
		ApplyWalkThrough();
	}
	if (RepProperties.bSimpleCollisionSetup != bCollisionSetup)
	{
		SetupNodeCollision_Internal(RepProperties.bSimpleCollisionIgnorePawn);
	}
	if (NodeHasAttribute(TEXT("Anchor")) && !IsValid(NodeAnchorComponent))
	{
		NodeAnchorComponent = NewObject<UVornicNodeAnchorComponent>(this, TEXT("NodeAnchorComponent"));
		AddInstanceComponent(NodeAnchorComponent);
		NodeAnchorComponent->RegisterComponent();
		NodeAnchorComponent->OnPreSceneStarted();
	}
}

void AVornicTransformNode::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	if (bHoldsSceneLocalPose)
	{
		bHoldsSceneLocalPose = false;
		--HeldNodeCount;
	}
	SetVornicTransform(nullptr);
	LinkParentNode(nullptr);
	UWorld* World = GetWorld();
	AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (GameState)
	{
		GameState->PreSceneStartDelegate.RemoveAll(this);
		GameState->SceneStartDelegate.RemoveAll(this);
	}
	UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	if (!IsValid(Data))
	{
		return;
	}
	if (UVornicPackage* Package = Data->GetPackage(GetEntityGuid().PackageID))
	{
		Package->RemoveVornicEntity(GetEntityGuid());
	}
	if (CopySourceGUID.IsValid())
	{
		if (UVornicPackage* SourcePackage = Data->GetPackage(CopySourceGUID.PackageID))
		{
			const FVornicEntityRef* Ref = SourcePackage->GetEntityRef(CopySourceGUID);
			if (AVornicTransformNode* Source = Ref ? Cast<AVornicTransformNode>(Ref->GetUObject()) : nullptr)
			{
				Source->CopiesOfThisNode.Remove(this);
			}
		}
	}
}

void AVornicTransformNode::Destroyed()
{
	Super::Destroyed();
}

// Identity and save record ------------------------------------------------------------------------

void AVornicTransformNode::OnNetEntityAdded(UVornicPackage* Package)
{
	if (!Package)
	{
		return;
	}
	// An action added at run time has no document id to be found by: it is skipped, and the
	// document's actions after it are still registered.
	for (UVornicActionComponent* Action : ActionComponents)
	{
		if (IsValid(Action) && Action->LoadedActionID != -1)
		{
			Package->AddVornicAction(Action);
		}
	}
}

FString AVornicTransformNode::Save() const
{
	const FVornicGUID& Key = GetEntityGuid();
	return FString::Printf(TEXT("{\"type\":\"SceneNode\",\"package_id\":%d,\"guid\":\"%s\"}"), Key.PackageID,
		*Key.Guid.ToString(EGuidFormats::DigitsWithHyphensLower));
}

// Replication -----------------------------------------------------------------------------------------

void AVornicTransformNode::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME_CONDITION(AVornicTransformNode, NodeGUID, COND_InitialOnly);
	DOREPLIFETIME_CONDITION(AVornicTransformNode, NodeName, COND_InitialOnly);
	DOREPLIFETIME_CONDITION(AVornicTransformNode, CopySourceGUID, COND_InitialOnly);
	DOREPLIFETIME_CONDITION(AVornicTransformNode, bIsPseudoParent, COND_InitialOnly);
	DOREPLIFETIME(AVornicTransformNode, RepProperties);
	DOREPLIFETIME(AVornicTransformNode, GrabSequenceComponent);
	DOREPLIFETIME(AVornicTransformNode, AttachSequenceComponent);
	DOREPLIFETIME(AVornicTransformNode, MessageBoxGUIActor);
	DOREPLIFETIME(AVornicTransformNode, MyPseudoParent);
}

bool AVornicTransformNode::ReplicateSubobjects(UActorChannel* Channel, FOutBunch* Bunch, FReplicationFlags* RepFlags)
{
	bool bWrote = Super::ReplicateSubobjects(Channel, Bunch, RepFlags);
	if (!Channel || !Bunch || !RepFlags)
	{
		return bWrote;
	}
	for (UObject* Sub : {static_cast<UObject*>(GrabSequenceComponent), static_cast<UObject*>(AttachSequenceComponent),
			 static_cast<UObject*>(NodeAnchorComponent)})
	{
		if (Sub)
		{
			bWrote |= Channel->ReplicateSubobject(Sub, *Bunch, *RepFlags);
		}
	}
	return bWrote;
}

void AVornicTransformNode::OnRep_NodeProperties()
{
	if (bLoadFinalized)
	{
		ApplyReplicatedNodeProperties();
	}
}

namespace
{
	// Component-wise equality of two engine transforms: translation, then rotation (a quaternion
	// equals its negation), then scale.
	bool SameTransform(const FTransform& A, const FTransform& B, double Tolerance)
	{
		return A.GetTranslation().Equals(B.GetTranslation(), Tolerance) && A.GetRotation().Equals(B.GetRotation(), Tolerance) &&
			A.GetScale3D().Equals(B.GetScale3D(), Tolerance);
	}
}

void AVornicTransformNode::ApplyReplicatedNodeProperties()
{
	if (RepProperties.bRepVisiblity != bNodeVisible)
	{
		SetVisibility(RepProperties.bRepVisiblity, false);
	}
	if (RepProperties.bRepViewerVisiblity != bViewerVisible)
	{
		SetViewerVisibility(RepProperties.bRepViewerVisiblity, false, true);
	}
	// A static or stationary node is made movable only as long as it takes to attach or move it.
	bool bRestore = false;
	bool bMovable = true;
	const EComponentMobility::Type Wanted = RepProperties.RepMobility.GetValue();
	const EComponentMobility::Type Current = GetNodeMobility();
	if (Current != Wanted)
	{
		if (Current != EComponentMobility::Movable)
		{
			SetNodeMobility(Wanted);
		}
		else
		{
			bMovable = false;
			bRestore = true;
		}
	}
	if (RepProperties.bIsGlowing != bGlowing)
	{
		SetGlowing_Internal(RepProperties.bIsGlowing);
	}
	if (!RepProperties.bDisableAttachmentRep && BaseComponent && RepProperties.RepAttachmentComp != BaseComponent->GetAttachParent())
	{
		bRestore = true;
		if (bMovable)
		{
			bRestore = MakeMoveableIfNeeded();
		}
		AttachNodeTo(RepProperties.RepAttachmentComp, FAttachmentTransformRules::KeepWorldTransform);
	}
	const AVornicTransformNode* Parent = ParentNode.Get();
	const bool bParentDiffers = RepProperties.RepParentGUID.IsValid() != IsValid(Parent) ||
		(IsValid(Parent) && RepProperties.RepParentGUID.IsValid() && Parent->GetEntityGuid() != RepProperties.RepParentGUID);
	if (bParentDiffers)
	{
		AVornicTransformNode* Found = nullptr;
		if (RepProperties.RepParentGUID.IsValid())
		{
			UVornicData* Data = GetSceneData();
			UVornicPackage* Package = IsValid(Data) ? Data->GetPackage(RepProperties.RepParentGUID.PackageID) : nullptr;
			const FVornicEntityRef* Ref = Package ? Package->GetEntityRef(RepProperties.RepParentGUID) : nullptr;
			Found = Ref ? Cast<AVornicTransformNode>(Ref->GetUObject()) : nullptr;
		}
		LinkParentNode(Found);
	}
	if (!RepProperties.bRepAnchored && !RepProperties.bDisableAttachmentRep && BaseComponent &&
		!SameTransform(RepProperties.RepTransform, BaseComponent->GetRelativeTransform(), 1e-8))
	{
		bMovable = bRestore ? true : MakeMoveableIfNeeded();
		SetNodeTransform_Internal(RepProperties.RepTransform, true, true);
		bRestore = bMovable;
	}
	if (IsValid(NodeAnchorComponent))
	{
		bRestore = NodeAnchorComponent->ApplyReplicatedAnchorProperties() || bRestore;
	}
	if (bRestore)
	{
		SetNodeMobility(Wanted);
	}
	if (RepProperties.bRepGrabbable != bGrabbable)
	{
		SetNodeGrabbing(RepProperties.bRepGrabbable);
	}
}

void AVornicTransformNode::PostNetInit()
{
	Super::PostNetInit();
	if (HasAuthority())
	{
		return;
	}
	UWorld* World = GetWorld();
	if (IsNetEntity() && NodeGUID.IsValid())
	{
		UVornicData::StaticAddNetEntity(World, this);
	}
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	const UVornicViewerSceneManager* Manager = GameState ? GameState->GetSceneManager() : nullptr;
	const AVornicDocumentNode* Root = Manager ? Cast<AVornicDocumentNode>(Manager->GetTheScene()) : nullptr;
	if (Root && Root->GetDocumentState() >= 3 && GameState->IsSceneStarted() && !bLoadFinalized)
	{
		FinalizeLoad();
	}
}

void AVornicTransformNode::Tick(float DeltaSeconds)
{
	// Nodes tick only when a node class switches it on. The base class adds nothing: its development
	// overlay needs the engine's debug drawing, which this build does not have.
	Super::Tick(DeltaSeconds);
}

// Attributes and name ------------------------------------------------------------------------------------

FString AVornicTransformNode::GetNodeAttribute(const FString& Name) const
{
	return Attributes.GetValue(Name).Get(FString());
}

FString AVornicTransformNode::GetNodeAttributeFromCategory(const FString& Category, const FString& Name) const
{
	return Attributes.GetValueFromCategory(Category, Name).Get(FString());
}

TArray<FString> AVornicTransformNode::GetNodeAttributeCategoryNames(const FString& Category) const
{
	return Attributes.GetCategoryNames(Category);
}

TArray<FString> AVornicTransformNode::GetNodeAttributeCategories() const
{
	return Attributes.GetCategories();
}

bool AVornicTransformNode::NodeHasAttribute(const FString& Name) const
{
	return Attributes.HasName(Name);
}

bool AVornicTransformNode::NodeHasAttributeInCategory(const FString& Category, const FString& Name) const
{
	return Attributes.HasNameInCategory(Category, Name);
}

namespace
{
	void AnnounceAttributeSet(AVornicTransformNode* Node, const FVornicAttributeResult& Result, const FString& Name, const FString& Value,
		FVornicNodeAttributeEvent& Added, FVornicNodeAttributeEvent& Changed)
	{
		if (Result.Status != 2 && VornicCollab::IsTracing())
		{
			// A room's catch-up replay writes attributes too: the trace tells them from live writes.
			const UVornicRoomClock* Clock = UVornicRoomClock::Get(Node);
			const bool bReplay = Clock && Clock->Window.IsSet() && Clock->ReplayDepth > 0;
			VornicCollab::Trace(FString::Printf(TEXT("attr %s.%s = %s (%s)"), *VornicCollab::TraceText(Node->GetNodeName()), *VornicCollab::TraceText(Name),
				*VornicCollab::TraceQuoted(Value), bReplay ? TEXT("replay") : TEXT("live")));
		}
		if (Result.Status == 0)
		{
			Added.Broadcast(Node, Result.Category, Name);
		}
		else if (Result.Status == 1)
		{
			Changed.Broadcast(Node, Result.Category, Name);
		}
		else
		{
			return;
		}
		AVornicTransformNode::OnNodeAttributesChanged.Broadcast(Node);
		AVornicTransformNode::OnNodeAttributesWritten.Broadcast(Node);
	}
}

void AVornicTransformNode::SetNodeAttribute(const FString& Name, const FString& Value)
{
	AnnounceAttributeSet(this, Attributes.SetValue(Name, Value), Name, Value, OnNodeAttributeAdded, OnNodeAttributeChanged);
}

void AVornicTransformNode::SetNodeAttributeInCategory(const FString& Category, const FString& Name, const FString& Value)
{
	AnnounceAttributeSet(this, Attributes.SetValueInCategory(Category, Name, Value), Name, Value, OnNodeAttributeAdded, OnNodeAttributeChanged);
}

void AVornicTransformNode::RemoveNodeAttribute(const FString& Name)
{
	const FVornicAttributeResult Result = Attributes.RemoveValue(Name);
	if (Result.Status == 1)
	{
		OnNodeAttributeRemoved.Broadcast(this, Result.Category, Name);
		OnNodeAttributesChanged.Broadcast(this);
		OnNodeAttributesWritten.Broadcast(this);
	}
}

void AVornicTransformNode::RemoveNodeAttributeFromCategory(const FString& Category, const FString& Name)
{
	const FVornicAttributeResult Result = Attributes.RemoveValueFromCategory(Category, Name);
	if (Result.Status == 1)
	{
		OnNodeAttributeRemoved.Broadcast(this, Result.Category, Name);
		OnNodeAttributesChanged.Broadcast(this);
		OnNodeAttributesWritten.Broadcast(this);
	}
}

void AVornicTransformNode::SetNodeName(const FString& Name)
{
	if (Name.Equals(NodeName, ESearchCase::IgnoreCase))
	{
		return;
	}
	const FString OldName = NodeName;
	NodeName = Name;
	UVornicData* Data = GetSceneData();
	if (UVornicPackage* Package = IsValid(Data) ? Data->GetPackage(GetEntityGuid().PackageID) : nullptr)
	{
		Package->RenameEntity(this, OldName);
	}
}
