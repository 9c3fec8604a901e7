// The relay's calls on scene nodes: web-page requests, attach sequences, anchors, the search panel's
// grab, glow and scale switches, docking and catalog items.
#include "Characters/VornicGlobalRpcCaller.h"

#include "Actions/VornicActionAttachSequenceComponent.h"
#include "Actions/VornicActionComponent.h"
#include "Actions/VornicActionDockComponent.h"
#include "Actions/VornicActionGrabComponent.h"
#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Characters/VornicRoomTexts.h"
#include "Components/SceneComponent.h"
#include "Engine/Engine.h"
#include "Engine/World.h"
#include "EventsSystems/VornicEventManager.h"
#include "GUI/VornicWebPageBridgeComponent.h"
#include "GameFramework/Pawn.h"
#include "Managers/VornicCollabSceneSession.h"
#include "Managers/VornicDatabaseManager.h"
#include "Managers/VornicVRPackageManager.h"
#include "Misc/Guid.h"
#include "UObject/UObjectGlobals.h"
#include "SceneNodes/Components/VornicNodeAnchorComponent.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "Readers/VornicPlacementActor.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"

DEFINE_LOG_CATEGORY_STATIC(LogVornicRpcScene, Log, All);

namespace
{
	bool IsLive(const AActor* Actor)
	{
		return IsValid(Actor) && !Actor->IsActorBeingDestroyed();
	}

	UVornicWebPageBridgeComponent* FindBridge(const AActor* Node)
	{
		return IsLive(Node) ? Node->FindComponentByClass<UVornicWebPageBridgeComponent>() : nullptr;
	}

	// The scene node that owns the node's anchor component, null when the node, its component or
	// the component's owner is missing.
	AVornicTransformNode* AnchorOwnerOf(const AVornicTransformNode* Node)
	{
		if (!IsLive(Node) || !IsValid(Node->NodeAnchorComponent))
		{
			return nullptr;
		}
		AVornicTransformNode* Owner = Node->NodeAnchorComponent->GetOwnerNode();
		return IsLive(Owner) ? Owner : nullptr;
	}

	// A transform a client sent: finite in every component, with a rotation near unit length. Anything
	// else is refused before it reaches a node or the other machines.
	bool IsAcceptableTransform(const FTransform& Transform, const TCHAR* CallName)
	{
		if (!Transform.ContainsNaN() && FMath::Abs(1.0 - Transform.GetRotation().SizeSquared()) <= double(0.01f))
		{
			return true;
		}
		UE_LOG(LogVornicRpcScene, Warning, TEXT("%s refused: the transform is not finite or its rotation is not of unit length"), CallName);
		return false;
	}

	void ResetAnchor(AVornicTransformNode& Owner)
	{
		Owner.RepProperties.AnchorTransform = FTransform::Identity;
		Owner.RepProperties.bRepAnchored = false;
	}

	// The controller's pawn as a viewer character, null when it is none.
	IVornicCharacterInterface* CharacterOf(const AVornicController* Controller)
	{
		return IsLive(Controller) ? dynamic_cast<IVornicCharacterInterface*>(Controller->GetPawn()) : nullptr;
	}

	// Drops the node's channel-0 grab action: its highlight goes and the channel is cleared. Other
	// actions on the channel stay.
	void RemoveGrabAction(AVornicTransformNode& Node)
	{
		if (UVornicActionGrabComponent* Grab = Cast<UVornicActionGrabComponent>(Node.GetInteractionComponent(TriggerChannel::Channel0)))
		{
			Grab->UnHighlightNode();
			Node.SetInteractionComponent(nullptr, TriggerChannel::Channel0);
		}
	}

	// What a player may ask the server to load: an http(s) address or a package identifier (GUID
	// text), without control characters; the machine's own player may also name a file inside the
	// viewer's folders.
	bool IsLoadableCatalogUrl(const FString& Url, bool bLocalPlayer)
	{
		for (const TCHAR Char : Url)
		{
			if (Char < 0x20 || Char == 0x7F)
			{
				return false;
			}
		}
		if (Url.StartsWith(TEXT("http://"), ESearchCase::IgnoreCase) || Url.StartsWith(TEXT("https://"), ESearchCase::IgnoreCase))
		{
			return true;
		}
		FGuid Guid;
		if (FGuid::Parse(Url, Guid) && Guid.IsValid())
		{
			return true;
		}
		return bLocalPlayer && FVornicVRPackageManager::IsInsideViewerFolders(Url);
	}

	// What the server sends every player beside the address when it places a catalog item: an
	// allowance for the placement actor's first update.
	constexpr int32 CatalogItemOpenBytes = 2048;
}

// Web pages ---------------------------------------------------------------------------------------

void UVornicGlobalRpcCaller::Server_PageSetVariable_Implementation(AActor* Node, const FString& GuidOrEmpty, const FString& NameOrEmpty,
	const FString& Value)
{
	UVornicWebPageBridgeComponent* Bridge = FindBridge(Node);
	if (!Bridge)
	{
		return;
	}
	// The value reaches every player whose fields show the variable: the page's last value of each
	// variable in place of one that waits.
	TWeakObjectPtr<UVornicWebPageBridgeComponent> WeakBridge(Bridge);
	VornicRoomTexts::Set(GetOwningController(), {EVornicRoomText::EnteredText, Bridge, GuidOrEmpty + TEXT("|") + NameOrEmpty}, {GuidOrEmpty, NameOrEmpty, Value},
		1, TEXT("Page variable"), [WeakBridge, GuidOrEmpty, NameOrEmpty, Value]() {
			if (UVornicWebPageBridgeComponent* Live = WeakBridge.Get())
			{
				Live->DoSetVariable(GuidOrEmpty, NameOrEmpty, Value);
			}
		});
}

void UVornicGlobalRpcCaller::Server_PageSetVariant_Implementation(AActor* Node, const FString& RawStateId, const FString& VisibilitiesJson)
{
	if (UVornicWebPageBridgeComponent* Bridge = FindBridge(Node))
	{
		Bridge->DoSetVariant(RawStateId, VisibilitiesJson);
	}
}

void UVornicGlobalRpcCaller::Server_PagePlaySequence_Implementation(AActor* Node, const FString& RawId)
{
	if (UVornicWebPageBridgeComponent* Bridge = FindBridge(Node))
	{
		Bridge->DoPlaySequence(RawId);
	}
}

void UVornicGlobalRpcCaller::Server_PageTriggerCustomEvent_Implementation(AActor* Node, const FString& EventId, const FString& Value)
{
	// A page raises scene logic for its player only while the host lets that player interact.
	const AVornicController* Caller = GetOwningController();
	UVornicWebPageBridgeComponent* Bridge = FindBridge(Node);
	if (!Bridge || !IsLive(Caller) || !Caller->IsInteractionEnabled())
	{
		return;
	}
	const UWorld* World = Bridge->GetWorld();
	const AVornicViewerGameState* GameState = World ? World->GetGameState<AVornicViewerGameState>() : nullptr;
	if (AVornicEventManager* Events = GameState ? GameState->EventManagerActor : nullptr; IsLive(Events))
	{
		Events->GetOrCreateDynamicCustomEvent(EventId).Broadcast(Value);
	}
}

// Attach sequences ----------------------------------------------------------------------------------

void UVornicGlobalRpcCaller::Server_SetRelativeLocation_Implementation(FVector RelativeLocation, UVornicActionAttachSequenceComponent* AttachSequence)
{
	if (IsValid(AttachSequence) && !AttachSequence->IsBeingDestroyed() && AttachSequence->IsDrivenBy(GetOwningController()))
	{
		AttachSequence->Server_RelativeAttachLocation(RelativeLocation);
	}
}

void UVornicGlobalRpcCaller::Server_SetSplineKeyPoint_Implementation(float SeekValue, UVornicActionAttachSequenceComponent* AttachSequence)
{
	if (IsValid(AttachSequence) && !AttachSequence->IsBeingDestroyed() && AttachSequence->IsDrivenBy(GetOwningController()))
	{
		AttachSequence->Server_SeekSequence(SeekValue);
	}
}

// Anchors -------------------------------------------------------------------------------------------

void UVornicGlobalRpcCaller::Server_OnNodeAnchorDeleted_Implementation(AVornicTransformNode* SelectedNode)
{
	if (AVornicTransformNode* Owner = AnchorOwnerOf(SelectedNode))
	{
		ResetAnchor(*Owner);
	}
}

void UVornicGlobalRpcCaller::Server_OnDeleteAnchor_Implementation(AVornicTransformNode* SelectedNode)
{
	if (!IsLive(SelectedNode) || !IsValid(SelectedNode->NodeAnchorComponent))
	{
		return;
	}
	if (AVornicTransformNode* Owner = AnchorOwnerOf(SelectedNode))
	{
		ResetAnchor(*Owner);
	}
	// The anchor name comes from the server's own node, never from the call.
	const FString AnchorName = SelectedNode->GetNodeAttribute(TEXT("Anchor"));
	FVornicDatabaseManager* Database = FVornicDatabaseManager::Get();
	if (!AnchorName.IsEmpty() && Database && !Database->DeleteAnchor(AnchorName))
	{
		UE_LOG(LogVornicRpcScene, Log, TEXT("The stored anchor of node %s was not deleted"), *SelectedNode->GetName());
	}
}

void UVornicGlobalRpcCaller::Server_OnLoadAnchor_Implementation(AVornicTransformNode* /*SelectedNode*/, const FTransform& /*AnchorTransform*/)
{
}

void UVornicGlobalRpcCaller::Server_OnCreateAnchor_Implementation(AVornicTransformNode* SelectedNode, const FTransform& AnchorTransform)
{
	if (!IsAcceptableTransform(AnchorTransform, TEXT("Server_OnCreateAnchor")))
	{
		return;
	}
	if (GEngine)
	{
		GEngine->AddOnScreenDebugMessage(-1, 50.0f, FColor::Yellow, TEXT("Server_OnCreateAnchor_Implementation ") + AnchorTransform.ToString());
	}
	if (AVornicTransformNode* Owner = AnchorOwnerOf(SelectedNode))
	{
		Owner->RepProperties.AnchorTransform = AnchorTransform;
		Owner->RepProperties.bRepAnchored = true;
	}
}

void UVornicGlobalRpcCaller::Server_OnNodeAnchored_Implementation(AVornicTransformNode* SelectedNode, const FTransform& AnchorTransform)
{
	if (!IsLive(SelectedNode) || !IsValid(SelectedNode->NodeAnchorComponent) || !IsAcceptableTransform(AnchorTransform, TEXT("Server_OnNodeAnchored")))
	{
		return;
	}
	Server_OnCreateAnchor(SelectedNode, AnchorTransform);
	const UWorld* World = GetWorld();
	AVornicTransformNode* Owner = AnchorOwnerOf(SelectedNode);
	if (!World || World->GetNetMode() != NM_Standalone || !Owner)
	{
		return;
	}
	UVornicNodeAnchorComponent* Anchor = SelectedNode->NodeAnchorComponent;
	Owner->SetActorRotation(AnchorTransform.GetRotation());
	Anchor->SetOwnerBoundingBoxCenter(AnchorTransform.GetLocation());
	Anchor->CreateAnchor(false, false);
}

void UVornicGlobalRpcCaller::Server_SetIsSceneTarget_Implementation(AVornicTransformNode* SelectedNode, bool bEnabled)
{
	if (AVornicTransformNode* Owner = AnchorOwnerOf(SelectedNode))
	{
		Owner->RepProperties.bIsSceneTarget = bEnabled;
	}
}

// Search panel --------------------------------------------------------------------------------------

void UVornicGlobalRpcCaller::SetNodeGrabbable(AVornicTransformNode* Node, bool bGrabbable)
{
	if (!IsLive(Node))
	{
		return;
	}
	if (Cast<UVornicActionGrabComponent>(Node->GetInteractionComponent(TriggerChannel::Channel0)))
	{
		if (!bGrabbable)
		{
			RemoveGrabAction(*Node);
		}
		return;
	}
	if (!bGrabbable)
	{
		return;
	}
	const USceneComponent* Root = Node->GetRootComponent();
	if (!Root || !Root->IsMovable())
	{
		Node->SetNodeMobility(EComponentMobility::Movable);
	}
	UVornicActionGrabComponent* Grab = NewObject<UVornicActionGrabComponent>(Node);
	Grab->SetChannel(TriggerChannel::Channel0);
	Grab->SetIsReplicated(true);
	Node->AddInstanceComponent(Grab);
	Grab->RegisterComponent();
	Node->SetInteractionComponent(Grab, TriggerChannel::Channel0);
}

void UVornicGlobalRpcCaller::Server_SearchScale_Implementation(AVornicTransformNode* SelectedNode, AVornicController* /*ThePlayer*/, bool bEnabled)
{
	if (!IsLive(SelectedNode))
	{
		return;
	}
	// The character is the relay's own player's, whoever the call names.
	IVornicCharacterInterface* Character = CharacterOf(GetOwningController());
	if (bEnabled)
	{
		SetNodeGrabbable(SelectedNode, true);
		if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
		{
			Session->NotifyGrabbable(SelectedNode, true);
		}
		if (Character)
		{
			FVornicSetTargetInfo Info;
			Info.bEnableSceneBuild = true;
			Info.bSwapTarget = true;
			Info.InteractionID = -1;
			Character->SetSceneBuildTarget(SelectedNode, Info);
		}
		return;
	}
	if (Character)
	{
		Character->SetInteractionMode(EInteractionMode::None);
	}
	RemoveGrabAction(*SelectedNode);
}

void UVornicGlobalRpcCaller::Server_SearchGrab_Implementation(const TArray<AVornicTransformNode*>& SelectedNodes, bool bEnabled)
{
	UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this);
	for (AVornicTransformNode* Node : SelectedNodes)
	{
		if (!IsLive(Node))
		{
			continue;
		}
		SetNodeGrabbable(Node, bEnabled);
		if (Session)
		{
			Session->NotifyGrabbable(Node, bEnabled);
		}
	}
}

void UVornicGlobalRpcCaller::Server_SearchGlow_Implementation(const TArray<AVornicTransformNode*>& SelectedNodes, bool bEnabled)
{
	UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this);
	for (AVornicTransformNode* Node : SelectedNodes)
	{
		if (!IsLive(Node))
		{
			continue;
		}
		Node->SetNodeGlowState(bEnabled);
		if (Session)
		{
			Session->NotifyGlow(Node, bEnabled);
		}
	}
}

// Docking and catalog items -------------------------------------------------------------------------

void UVornicGlobalRpcCaller::Server_DockEndGrabNoAttachement_Implementation(AVornicTransformNode* owner, UVornicActionComponent* sender,
	AVornicTransformNode* otherNode, const FTransform& NewTransform)
{
	if (!IsLive(owner) || !IsLive(otherNode) || owner == otherNode || !owner->GetRootComponent() ||
		!IsAcceptableTransform(NewTransform, TEXT("Server_DockEndGrabNoAttachement")))
	{
		return;
	}
	// A node never docks below itself: that would close a loop in the scene tree.
	if (otherNode->GetRecursiveChildren().Contains(owner))
	{
		UE_LOG(LogVornicRpcScene, Warning, TEXT("Dock refused: %s lies below %s"), *owner->GetName(), *otherNode->GetName());
		return;
	}
	// Only a dock of the owner that holds this target docks it, at the pose the server computes.
	FTransform Docked;
	bool bRegistered = false;
	for (const UActorComponent* Component : owner->GetComponents())
	{
		const UVornicActionDockComponent* Dock = Cast<const UVornicActionDockComponent>(Component);
		if (IsValid(Dock) && !Dock->IsBeingDestroyed() && Dock->DockedPose(otherNode, Docked))
		{
			bRegistered = true;
			break;
		}
	}
	if (!bRegistered)
	{
		UE_LOG(LogVornicRpcScene, Warning, TEXT("Dock refused: %s is no dock of %s"), *owner->GetName(), *otherNode->GetName());
		return;
	}
	otherNode->SetNodeTransform_Internal(Docked, false, true);
	otherNode->AttachNodeTo(owner->GetRootComponent(), FAttachmentTransformRules(EAttachmentRule::KeepWorld, true));
	owner->SetNodeHighlight(0, true, false);
	if (IsValid(sender) && !sender->IsBeingDestroyed())
	{
		sender->OnEndAction.Broadcast(sender);
	}
}

void UVornicGlobalRpcCaller::Server_SpawnCatalogItem_Implementation(AVornicController* /*ThePlayer*/, const FString& InUrl, const FTransform& InTR,
	const FVornicSetTargetInfo& TargetInfo)
{
	// The item is placed for the relay's own player, whoever the call names.
	AVornicController* Player = GetOwningController();
	UWorld* World = IsLive(Player) ? Player->GetWorld() : nullptr;
	if (!World)
	{
		return;
	}
	if (!IsAcceptableTransform(InTR, TEXT("Server_SpawnCatalogItem")))
	{
		return;
	}
	if (!IsLoadableCatalogUrl(InUrl, Player->IsLocalController()))
	{
		UE_LOG(LogVornicRpcScene, Warning, TEXT("Catalog item refused: a player's items are http(s) addresses or package identifiers"));
		return;
	}
	// Every player is sent the item and its address; each call places one more.
	TWeakObjectPtr<AVornicController> WeakPlayer(Player);
	VornicRoomTexts::Set(Player, {EVornicRoomText::Address, nullptr, FString(), false}, {InUrl}, 1, TEXT("Catalog item"),
		[WeakPlayer, InUrl, InTR, TargetInfo]() {
			AVornicController* Live = WeakPlayer.Get();
			AVornicPlacementActor* Placement = IsLive(Live) ? AVornicPlacementActor::Spawn(Live, InUrl, InTR, false, true) : nullptr;
			if (Placement)
			{
				Placement->CatalogItemSetup(TargetInfo, Live);
			}
		},
		CatalogItemOpenBytes);
}
