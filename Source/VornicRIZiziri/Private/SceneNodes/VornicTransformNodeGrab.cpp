// Grabbing (the grab response, ignoring grabs, the grab action), attachment to actors, components
// and VR hands, physics simulation, anchoring, and the grab and attach sequences.
#include "SceneNodes/VornicTransformNode.h"

#include "Actions/VornicActionAttachSequenceComponent.h"
#include "Actions/VornicActionDisassemblyComponent.h"
#include "Actions/VornicActionDockComponent.h"
#include "Actions/VornicActionGrabComponent.h"
#include "Actions/VornicActionGrabSequenceComponent.h"
#include "Behaviours/VornicBehaviourComponent.h"
#include "Characters/VornicCharacterInterface.h"
#include "Characters/VornicController.h"
#include "Characters/VornicVRCharacter.h"
#include "Components/SceneComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Managers/VornicCollabSceneSession.h"
#include "SceneNodes/Vornic3DPhysicsNode.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "Tools/VornicMoveTransformActor.h"

namespace
{
	// Components whose presence keeps a node grabbable.
	bool HasGrabKeepingComponent(const AVornicTransformNode* Node)
	{
		for (const UActorComponent* Component : Node->GetComponents())
		{
			if (IsValid(Component) && !Component->IsBeingDestroyed() &&
				(Component->IsA<UVornicActionGrabComponent>() || Component->IsA<UVornicActionGrabSequenceComponent>() ||
					Component->IsA<UVornicActionDockComponent>() || Component->IsA<AVornicActionDisassemblyComponent>()))
			{
				return true;
			}
		}
		return false;
	}

	template <typename T>
	T* LiveResponder(const AVornicTransformNode* Node, TriggerChannel Channel)
	{
		T* Component = Cast<T>(Node->GetInteractionComponent(Channel));
		return IsValid(Component) && !Component->IsBeingDestroyed() ? Component : nullptr;
	}
}

// Grabbing ----------------------------------------------------------------------------------------------

void AVornicTransformNode::SetNodeGrabbing(bool bGrabbing)
{
	if (bGrabbing)
	{
		SetCollisionResponse(VornicNodeChannels::Grab, ECR_Block);
	}
	else
	{
		if (HasGrabKeepingComponent(this))
		{
			return;
		}
		SetCollisionResponse(VornicNodeChannels::Grab, ECR_Ignore);
	}
	bGrabbable = bGrabbing;
	if (HasAuthority())
	{
		RepProperties.bRepGrabbable = bGrabbing;
	}
	for (const TWeakObjectPtr<AVornicTransformNode>& Weak : Children)
	{
		if (AVornicTransformNode* Child = Weak.Get(); IsValid(Child) && Child->IsAttachedTo(this))
		{
			Child->SetNodeGrabbing(bGrabbing);
		}
	}
}

void AVornicTransformNode::IgnoreGrabbing(bool bIgnore)
{
	bIgnoreGrab = bIgnore;
	SetCollisionResponse(VornicNodeChannels::Grab, bIgnore ? ECR_Ignore : ECR_Block);
	SetCollisionResponse(VornicNodeChannels::RightHand, bIgnore ? ECR_Ignore : ECR_Overlap);
	SetCollisionResponse(VornicNodeChannels::LeftHand, bIgnore ? ECR_Ignore : ECR_Overlap);
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		Session->NoteLogicIgnoreGrab(this, bIgnore);
	}
}

bool AVornicTransformNode::IsIgnoringGrab() const
{
	for (const AVornicTransformNode* Node = this; IsValid(Node) && !Node->IsActorBeingDestroyed(); Node = Node->ParentNode.Get())
	{
		if (Node->bIgnoreGrab)
		{
			return true;
		}
	}
	return false;
}

void AVornicTransformNode::MakeNodeGrabbable(bool bInGrabbable)
{
	if (bInGrabbable)
	{
		MakeGrabbable_Internal();
	}
	else
	{
		RemoveGrabbable_Internal();
	}
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		Session->NoteLogicGrabbable(this, bInGrabbable);
	}
}

void AVornicTransformNode::MakeGrabbable_Internal()
{
	if (LiveResponder<UVornicActionGrabComponent>(this, TriggerChannel::Channel0))
	{
		return;
	}
	if (GetNodeMobility() != EComponentMobility::Movable)
	{
		SetNodeMobility(EComponentMobility::Movable);
	}
	UVornicActionGrabComponent* Grab = NewObject<UVornicActionGrabComponent>(this);
	Grab->SetChannel(TriggerChannel::Channel0);
	Grab->SetIsReplicated(true);
	SetInteractionComponent(Grab, TriggerChannel::Channel0);
}

void AVornicTransformNode::RemoveGrabbable_Internal()
{
	UVornicActionGrabComponent* Grab = LiveResponder<UVornicActionGrabComponent>(this, TriggerChannel::Channel0);
	if (!Grab)
	{
		return;
	}
	IVornicCharacterInterface* User = Grab->IsGrabbingActive() ? Grab->GetGrabbingCharacter() : nullptr;
	if (!User && Grab->GetMoveGizmoActor())
	{
		User = Grab->GetMoveGizmoActor()->GetCharacterOwner();
	}
	if (User)
	{
		AVornicTransformNode* Parent = GetParentNode();
		auto Release = [this, User] { User->EndGrabInteraction(this); };
		if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
		{
			Session->ReleaseByLogic(this, Release);
		}
		else
		{
			Release();
		}
		if (Parent)
		{
			AttachNodeTo(static_cast<AActor*>(Parent), FAttachmentTransformRules::KeepWorldTransform);
		}
	}
	Grab->UnHighlightNode();
	SetInteractionComponent(nullptr, TriggerChannel::Channel0);
}

bool AVornicTransformNode::DoesNodeHaveGrabComponent() const
{
	const UVornicActionComponent* Component = GetInteractionComponent(TriggerChannel::Channel0);
	return IsValid(Component) && !Component->IsBeingDestroyed();
}

void AVornicTransformNode::CancelNodeGrab()
{
	UVornicActionGrabComponent* Grab = LiveResponder<UVornicActionGrabComponent>(this, TriggerChannel::Channel0);
	if (IVornicCharacterInterface* Character = Grab ? Grab->GetGrabbingCharacter() : nullptr)
	{
		Character->EndGrabInteraction(this);
	}
}

void AVornicTransformNode::CancelNodeGrabForPlacement()
{
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		Session->ReleaseByLogic(this, [this] { CancelNodeGrab(); });
		return;
	}
	CancelNodeGrab();
}

// Attachment -------------------------------------------------------------------------------------------------

void AVornicTransformNode::AttachNodeTo(AActor* Actor, const FAttachmentTransformRules& Rules)
{
	const bool bLive = IsValid(Actor) && !Actor->IsActorBeingDestroyed();
	AttachNodeTo(bLive ? Actor->GetRootComponent() : static_cast<USceneComponent*>(nullptr), Rules);
}

void AVornicTransformNode::AttachNodeTo(USceneComponent* Component, const FAttachmentTransformRules& Rules)
{
	if (!BaseComponent)
	{
		return;
	}
	RepProperties.bDisableAttachmentRep = false;
	if (AVornicTransformNode* OtherNode = Component ? Cast<AVornicTransformNode>(Component->GetOwner()) : nullptr;
		OtherNode && OtherNode != this && OtherNode->BaseComponent == Component)
	{
		SetParent_Internal(OtherNode, Rules);
		return;
	}
	if (Component)
	{
		if (!BaseComponent->AttachToComponent(Component, Rules, NAME_None))
		{
			return;
		}
		if (HasAuthority())
		{
			RepProperties.RepAttachmentComp = Component;
		}
	}
	else
	{
		auto Part = [](EAttachmentRule Rule) { return Rule == EAttachmentRule::KeepRelative ? EDetachmentRule::KeepRelative : EDetachmentRule::KeepWorld; };
		BaseComponent->DetachFromComponent(FDetachmentTransformRules(Part(Rules.LocationRule), Part(Rules.RotationRule), Part(Rules.ScaleRule), true));
		if (!HasAuthority())
		{
			return;
		}
		RepProperties.RepAttachmentComp = nullptr;
	}
	if (HasAuthority())
	{
		RepProperties.RepTransform = BaseComponent->GetRelativeTransform();
	}
}

void AVornicTransformNode::AttachNodeToHand(AVornicVRActor* Hand, FName Socket)
{
	Server_AttachNodeToHand(Hand, Socket);
}

void AVornicTransformNode::AttachNodeToHand(AVornicController* Controller, FName Socket)
{
	AVornicVRCharacter* Character = IsValid(Controller) ? dynamic_cast<AVornicVRCharacter*>(Controller->GetSimCharacter()) : nullptr;
	if (!Character)
	{
		return;
	}
	AVornicVRActor* Hand = Socket.ToString().StartsWith(TEXT("l_"), ESearchCase::IgnoreCase) ? Character->LeftHandController : Character->RightHandController;
	if (Controller->GetHandTrackingEnabled())
	{
		Server_AttachNodeToHand(Hand, Socket);
	}
}

void AVornicTransformNode::DetachNodeFromHand()
{
	Server_AttachNodeToHand(nullptr, NAME_None);
}

void AVornicTransformNode::Server_AttachNodeToHand_Implementation(AVornicVRActor* Hand, FName Socket)
{
	UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this);
	if (!BaseComponent)
	{
		return;
	}
	if (IsValid(Hand) && !Socket.ToString().IsEmpty())
	{
		// Replication must not fight the hand attachment.
		RepProperties.bDisableAttachmentRep = true;
		MultiCast_AttachNodeToHand(Hand, Socket);
		if (Session && Hand->IsLocallyControlled())
		{
			Session->NotifyHandHold(this, true);
		}
		RepProperties.RepTransform = BaseComponent->GetRelativeTransform();
		return;
	}
	RepProperties.bDisableAttachmentRep = false;
	BaseComponent->DetachFromComponent(FDetachmentTransformRules::KeepWorldTransform);
	if (HasAuthority())
	{
		RepProperties.RepAttachmentComp = nullptr;
		RepProperties.RepTransform = BaseComponent->GetRelativeTransform();
	}
	if (Session)
	{
		Session->NotifyHandHold(this, false);
	}
}

void AVornicTransformNode::MultiCast_AttachNodeToHand_Implementation(AVornicVRActor* Hand, FName Socket)
{
	if (!IsValid(Hand) || !BaseComponent)
	{
		return;
	}
	if (USceneComponent* Tracked = Hand->GetOpenXRHandComponent())
	{
		BaseComponent->AttachToComponent(Tracked, FAttachmentTransformRules::KeepWorldTransform, Socket);
	}
	else if (Hand->HandComponentReplica)
	{
		BaseComponent->AttachToComponent(Hand->HandComponentReplica, FAttachmentTransformRules::KeepWorldTransform, Socket);
	}
}

// Physics and anchoring ------------------------------------------------------------------------------------

void AVornicTransformNode::SetNodeSimulatePhysics(bool bSimulate)
{
	// Only nodes tagged by the document (and their copies) can simulate.
	if (!Tags.Contains(FName(TEXT("SimulatePhysics"))))
	{
		return;
	}
	if (bSimulate && !bSimulatingPhysics)
	{
		bWasSimulatingPhysics = false;
	}
	else if (!bSimulate && bSimulatingPhysics)
	{
		bWasSimulatingPhysics = true;
	}
	UVornicBehaviourSimulatePhysics* Behaviour = CreateNodeBehaviour<UVornicBehaviourSimulatePhysics>(TEXT("BehaviourSimulatePhysics"));
	Behaviour->bSimulatePhysics = bSimulate;
	Behaviour->bIsTransformNode = true;
	Behaviour->RegisterComponent();
	bSimulatingPhysics = bSimulate;
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		Session->NoteLogicFlag(TEXT("phys"), this);
	}
	if (HasAuthority())
	{
		Multicast_SetNodeSimulatePhysics(bSimulate);
	}
}

void AVornicTransformNode::Multicast_SetNodeSimulatePhysics_Implementation(bool bSimulate)
{
	if (!HasAuthority())
	{
		SetNodeSimulatePhysics(bSimulate);
	}
}

AVornicTransformNode* AVornicTransformNode::GetFirstPhysicsChild() const
{
	if (IsA<AVornic3DPhysicsNode>())
	{
		return const_cast<AVornicTransformNode*>(this);
	}
	for (const TWeakObjectPtr<AVornicTransformNode>& Weak : GetRecursiveChildren())
	{
		if (AVornicTransformNode* Node = Weak.Get(); IsValid(Node) && Node->IsA<AVornic3DPhysicsNode>())
		{
			return Node;
		}
	}
	return nullptr;
}

void AVornicTransformNode::AnchorNode()
{
	if (HasAuthority())
	{
		Clients_AnchorNode();
	}
}

void AVornicTransformNode::UnanchorNode()
{
	if (HasAuthority())
	{
		Clients_UnanchorNode();
	}
}

void AVornicTransformNode::Clients_AnchorNode_Implementation()
{
	// Mixed-reality anchoring itself is done by the node's anchor component.
}

void AVornicTransformNode::Clients_UnanchorNode_Implementation()
{
}

// Grab and attach sequences -------------------------------------------------------------------------------

namespace
{
	const TCHAR* const SequenceGuidAttribute = TEXT("GrabableSequenceGuid");
	const TCHAR* const SequenceNameAttribute = TEXT("GrabableSequence");

	FString SequenceKeyText(const AVornicAnimationSequence* Sequence)
	{
		return IsValid(Sequence) ? Sequence->GetEntityGuid().Guid.ToString(EGuidFormats::DigitsWithHyphensLower) : FString();
	}
}

void AVornicTransformNode::SetGrabbableSequence(AVornicAnimationSequence* Sequence)
{
	if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
	{
		Session->NotifyGrabRailChange(this, Sequence);
	}
	GrabSequenceComponent = LiveResponder<UVornicActionGrabSequenceComponent>(this, TriggerChannel::Channel0);
	if (!GrabSequenceComponent)
	{
		GrabSequenceComponent = NewObject<UVornicActionGrabSequenceComponent>(this, TEXT("GrabComponent"));
		GrabSequenceComponent->SetChannel(TriggerChannel::Channel0);
		SetInteractionComponent(GrabSequenceComponent, TriggerChannel::Channel0);
	}
	if (!IsValid(GrabSequenceComponent))
	{
		return;
	}
	const bool bLive = IsValid(Sequence);
	const FString Name = bLive ? Sequence->GetSequenceName() : FString();
	const FString KeyText = SequenceKeyText(Sequence);
	TArray<FString> GuidCategories;
	TArray<FString> NameCategories;
	for (const FString& Category : Attributes.GetCategories())
	{
		for (const FString& Attribute : Attributes.GetCategoryNames(Category))
		{
			if (Attribute.Equals(SequenceGuidAttribute, ESearchCase::IgnoreCase))
			{
				GuidCategories.AddUnique(Category);
			}
			else if (Attribute.Equals(SequenceNameAttribute, ESearchCase::IgnoreCase))
			{
				NameCategories.AddUnique(Category);
			}
		}
	}
	if (GuidCategories.Num() > 0)
	{
		GrabSequenceComponent->SequenceGUID = FVornicGUID(GrabSequenceComponent->SequencePackageID, KeyText);
	}
	if (NameCategories.Num() > 0)
	{
		GrabSequenceComponent->SequenceName = Name;
	}
	if (GuidCategories.Num() == 0)
	{
		GuidCategories.Add(FString());
	}
	for (const FString& Category : GuidCategories)
	{
		SetNodeAttributeInCategory(Category, SequenceGuidAttribute, KeyText);
	}
	for (const FString& Category : NameCategories)
	{
		SetNodeAttributeInCategory(Category, SequenceNameAttribute, Name);
	}
	GrabSequenceComponent->ChangeSequence(Sequence);
}

void AVornicTransformNode::RebindGrabSequenceToAttributes()
{
	if (!NodeHasAttribute(SequenceGuidAttribute))
	{
		return;
	}
	UVornicActionGrabSequenceComponent* Component = IsValid(GrabSequenceComponent) ? GrabSequenceComponent
		: LiveResponder<UVornicActionGrabSequenceComponent>(this, TriggerChannel::Channel0);
	AVornicAnimationSequence* Current = Component ? Component->GetSequence() : nullptr;
	const FString KeyText = GetNodeAttribute(SequenceGuidAttribute);
	AVornicAnimationSequence* Target = nullptr;
	if (!KeyText.IsEmpty())
	{
		const int32 PackageID = Component && Component->SequencePackageID != -1 ? Component->SequencePackageID : GetEntityGuid().PackageID;
		UVornicData* Data = GetSceneData();
		UVornicPackage* Package = IsValid(Data) ? Data->GetPackage(PackageID) : nullptr;
		Target = Package ? Package->FindSequences(FVornicGUID(PackageID, KeyText)) : nullptr;
		if (!Target)
		{
			return;
		}
	}
	if (Target == Current || (!Component && !Target))
	{
		return;
	}
	SetGrabbableSequence(Target);
}

UVornicActionAttachSequenceComponent* AVornicTransformNode::GetOrCreateAttachSequenceComponent()
{
	AttachSequenceComponent = LiveResponder<UVornicActionAttachSequenceComponent>(this, TriggerChannel::Channel0);
	if (!AttachSequenceComponent)
	{
		AttachSequenceComponent = NewObject<UVornicActionAttachSequenceComponent>(this, TEXT("AttachComponent"));
		AttachSequenceComponent->SetChannel(TriggerChannel::Channel0);
		SetInteractionComponent(AttachSequenceComponent, TriggerChannel::Channel0);
	}
	return IsValid(AttachSequenceComponent) ? AttachSequenceComponent : nullptr;
}

void AVornicTransformNode::RegisterWithAttachSequence(AVornicAnimationSequence* Sequence)
{
	if (AVornicAnimationSequence* Previous = HandAttachSequence.Get(); IsValid(Previous) && Previous != Sequence)
	{
		Previous->UnregisterAttachedNode(this);
	}
	Sequence->RegisterAttachedNode(this);
	HandAttachSequence = Sequence;
}

void AVornicTransformNode::SetAttachSequenceToHand(int32 BoneIndex, AVornicVRActor* Hand, AVornicAnimationSequence* Sequence, AVornicVRCharacter* /*Character*/)
{
	if (!IsValid(Sequence) || Sequence->IsActorBeingDestroyed())
	{
		DetachNodeSequence();
		return;
	}
	if (!GetOrCreateAttachSequenceComponent())
	{
		return;
	}
	AttachSequenceComponent->SequenceName = Sequence->GetSequenceName();
	AttachSequenceComponent->ChangeSequence(Sequence);
	AttachSequenceComponent->ApplyAttachSequenceData(nullptr, this, Hand, BoneIndex);
	RegisterWithAttachSequence(Sequence);
	UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this);
	if (IsValid(Hand) && Session && Hand->IsLocallyControlled())
	{
		Session->NotifyHandSequence(Sequence, true);
	}
}

void AVornicTransformNode::SetAttachSequence(AVornicTransformNode* Target, AVornicAnimationSequence* Sequence)
{
	if (!GetOrCreateAttachSequenceComponent())
	{
		return;
	}
	const bool bLive = IsValid(Sequence) && !Sequence->IsActorBeingDestroyed();
	AttachSequenceComponent->SequenceName = bLive ? Sequence->GetSequenceName() : FString();
	AttachSequenceComponent->ChangeSequence(bLive ? Sequence : nullptr);
	AttachSequenceComponent->ApplyAttachSequenceData(Target, this, nullptr, 0);
	if (!bLive)
	{
		return;
	}
	RegisterWithAttachSequence(Sequence);
}

void AVornicTransformNode::DetachNodeSequence()
{
	if (!IsValid(AttachSequenceComponent))
	{
		AttachSequenceComponent = Cast<UVornicActionAttachSequenceComponent>(GetInteractionComponent(TriggerChannel::Channel0));
		if (!AttachSequenceComponent)
		{
			return;
		}
	}
	if (!IsValid(AttachSequenceComponent) || AttachSequenceComponent->IsBeingDestroyed())
	{
		return;
	}
	AttachSequenceComponent->SequenceName.Empty();
	AttachSequenceComponent->ChangeSequence(nullptr);
	AttachSequenceComponent->ApplyAttachSequenceData(nullptr, this, nullptr, 0);
	if (AVornicAnimationSequence* Sequence = HandAttachSequence.Get(); IsValid(Sequence))
	{
		Sequence->UnregisterAttachedNode(this);
		if (UVornicCollabSceneSession* Session = UVornicCollabSceneSession::GetActive(this))
		{
			Session->NotifyHandSequence(Sequence, false);
		}
	}
	HandAttachSequence = nullptr;
}

AVornicAnimationSequence* AVornicTransformNode::GetHandAttachSequence() const
{
	return HandAttachSequence.Get();
}
