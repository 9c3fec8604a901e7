// Node actors from their records: the class each record becomes, spawned (or found among the
// replicated actors on a client), the data common to every node and the data of each node type.
#include "Actions/VornicActionComponent.h"
#include "Actions/VornicActionDisassemblyComponent.h"
#include "Characters/VornicController.h"
#include "Characters/VornicJoiningPawn.h"
#include "Characters/VornicLocalPlayer.h"
#include "Components/SceneComponent.h"
#include "Data/Vornic360ImageData.h"
#include "Data/VornicData.h"
#include "Data/VornicPackage.h"
#include "Data/VornicSkeletonTable.h"
#include "Data/VornicTransform.h"
#include "Engine/World.h"
#include "GameFramework/Pawn.h"
#include "UObject/Package.h"
#include "HAL/FileManager.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "Materials/VornicVideoMaterial.h"
#include "Misc/Paths.h"
#include "Readers/VornicLoadedAnimation.h"
#include "Readers/VornicLoadedNodes.h"
#include "Readers/VornicLoadedSceneLogic.h"
#include "Readers/VornicReaderActor.h"
#include "Readers/VornicReaderPackage.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/Vornic3DLiquidNode.h"
#include "SceneNodes/Vornic3DObjectNodeKinds.h"
#include "SceneNodes/Vornic3DPhysicsNode.h"
#include "SceneNodes/Vornic3DSkeletalObjectNodeGltf.h"
#include "SceneNodes/Vornic3DSkeletalObjectNodeProto.h"
#include "SceneNodes/Vornic3DSoundNode.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicClippingNode.h"
#include "SceneNodes/VornicDocumentNode.h"
#include "SceneNodes/VornicEmitterNode.h"
#include "SceneNodes/VornicGaussianSplatNode.h"
#include "SceneNodes/VornicInteractivePanelNode.h"
#include "SceneNodes/VornicLight.h"
#include "SceneNodes/VornicLightSourceNode.h"
#include "DEZ/Quiz/VornicQuizNode.h"
#include "SceneNodes/VornicRopeNode.h"
#include "SceneNodes/Components/VornicGltfSkeletalMeshComponent.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicSceneStateListerNode.h"
#include "SceneNodes/VornicSkeletalJointNode.h"
#include "SceneNodes/VornicSocketNode.h"
#include "SceneNodes/VornicSurveillanceCameraNode.h"
#include "SceneNodes/VornicVRAdjacentObjectNode.h"
#include "SceneNodes/VornicVRCamera.h"
#include "SceneNodes/VornicVRHandsNode.h"
#include "SceneNodes/VornicVRMaskNode.h"
#include "SceneNodes/VornicVariableWriterNode.h"
#include "SceneNodes/VornicWebBrowserNode.h"
#include "Sound/SoundAttenuation.h"
#include "System/VornicViewerGameState.h"
#include "Tools/VornicMeasurementActor.h"
#include "Tools/VornicVRAnnotationConnector.h"
#include "Tools/VornicVRAnnotationIndicator.h"

#include <cmath>

// Builds the actor for each actor record and copies the record's data onto it. FinishLoadActor is
// the way in: it deals with the document node, the disassembly, materials, sequences and scene
// states itself, and sends node kinds through SpawnNodeActor, ApplyNodeData and then either the
// rigged or the per-type step. Children read the built actor and several flags from their parent's
// record, so a parent has to be finished before its children. Actors obtained through
// SpawnOrGetNetActor get their data first and are completed by FinishSpawnNetActor afterwards.
DEFINE_LOG_CATEGORY_STATIC(LogVornicReaderNodes, Log, All);

namespace
{
	// Null counts as dying too, so a caller can reject a failed spawn and an actor already being
	// destroyed with one test.
	bool IsDying(const AActor* Actor)
	{
		return !IsValid(Actor) || Actor->IsActorBeingDestroyed();
	}

	// The attenuation of sounds placed in the scene: S = world scale x 100, R = max(range x S, S),
	// inner = max(ln R, S / 2); inner extents, falloff R - inner.
	FSoundAttenuationSettings MakeSceneAttenuation(float WorldScaleFactor, float Range)
	{
		const float S = WorldScaleFactor * 100.0f;
		// With scale 1 and range 5, S is 100 and R is 500; ln 500 is about 6.2, so the inner
		// extent is 50 and the falloff 450. A range of 0.5 is raised to R = 100, which gives 50
		// and 50.
		const float R = FMath::Max(Range * S, S);
		// For a positive S, both ln R and S / 2 lie below R, so the falloff distance stays
		// positive.
		const float Inner = FMath::Max(std::log(R), 0.5f * S);
		FSoundAttenuationSettings Settings;
		Settings.AttenuationShapeExtents = FVector(Inner, Inner, Inner);
		Settings.FalloffDistance = R - Inner;
		return Settings;
	}
}

// Maps a record's kind to the actor class. bOutRigged is set only for a mesh with rig or morphing
// data, and FinishLoadActor uses it to choose between ApplyRiggedNode3DData and ApplyPerTypeData.
// A kind without a case gives null, which the caller treats as nothing built.
AVornicTransformNode* AVornicReaderActor::SpawnNodeActor(FVornicLoadedNodeData* Record, int32 ActorType, bool& bOutRigged)
{
	bOutRigged = false;
	const FVornicGUID& Key = Record->GUID;
	switch (ActorType)
	{
	// Annotations and billboards are plain nodes. An annotation gets its dimension in
	// ApplyAnnotaionData, and a billboard acts through the flag on its record, which changes the
	// class of the meshes below it.
	case EVornicLoadedActorKind::Node:
	case EVornicLoadedActorKind::Annotation:
	case EVornicLoadedActorKind::Billboard:
		return SpawnOrGetNetActor<AVornicTransformNode>(Key);
	case EVornicLoadedActorKind::Object3D:
	{
		FVornicLoaded3DNodeData* Mesh = static_cast<FVornicLoaded3DNodeData*>(Record);
		// This test comes before physics, climbing and billboards, so a rigged mesh that also has
		// SimulatePhysics still becomes a skeletal node.
		if (Mesh->RigGeometryTable || Mesh->MorphingTable)
		{
			bOutRigged = true;
			// The glTF file of a rigged node is named after the skeleton's root joint in the document's
			// folder, for a morphing-only rig too: the one name the glTF mesh component opens.
			const FString GltfName = UVornicGltfSkeletalMeshComponent::GltfFileName(
				Mesh->SkeletonTable ? Mesh->SkeletonTable->Get<FVornicSkeletonTable>() : nullptr);
			const FString GltfPath = GltfName.IsEmpty() ? FString() : FPaths::Combine(Mesh->RigDirectory, GltfName);
			// The class depends on what is on disk: with the file present the glTF node is used,
			// and with no name or no file the Proto node.
			if (!GltfPath.IsEmpty() && FPaths::FileExists(GltfPath))
			{
				return SpawnOrGetNetActor<AVornic3DSkeletalObjectNodeGltf>(Key);
			}
			return SpawnOrGetNetActor<AVornic3DSkeletalObjectNodeProto>(Key);
		}
		const FVornicLoadedNodeData* Parent = Record->Parent.Get();
		// Physics is inherited through the records: ApplyNodeData stores bSimulatesPhysics on the
		// parent's record, so a mesh below a simulating parent becomes a physics node without the
		// attribute. A mesh that is also Climbable ends here, because this test comes first.
		if (Record->Attributes.HasNameInCategory(TEXT(""), TEXT("SimulatePhysics")) || (Parent && Parent->bSimulatesPhysics))
		{
			return SpawnOrGetNetActor<AVornic3DPhysicsNode>(Key);
		}
		if (Record->Attributes.HasNameInCategory(TEXT(""), TEXT("Climbable")))
		{
			return SpawnOrGetNetActor<AVornic3DClimbNode>(Key);
		}
		if (Parent && Parent->bBillboardGroup)
		{
			return SpawnOrGetNetActor<AVornic3DBillboardNode>(Key);
		}
		return SpawnOrGetNetActor<AVornic3DObjectNode>(Key);
	}
	case EVornicLoadedActorKind::LightNode:
		return SpawnOrGetNetActor<AVornicLightSourceNode>(Key);
	case EVornicLoadedActorKind::Emitter:
		return SpawnOrGetNetActor<AVornicEmitterNode>(Key);
	case EVornicLoadedActorKind::ClipPlane:
		return SpawnOrGetNetActor<AVornicClippingNode>(Key);
	case EVornicLoadedActorKind::VRCamera:
		return SpawnOrGetNetActor<AVornicVRCamera>(Key);
	case EVornicLoadedActorKind::WebBrowser:
		return SpawnOrGetNetActor<AVornicWebBrowserNode>(Key);
	case EVornicLoadedActorKind::InteractivePanel:
		return SpawnOrGetNetActor<AVornicInteractivePanelNode>(Key);
	case EVornicLoadedActorKind::VariableWriter:
		return SpawnOrGetNetActor<AVornicVariableWriterNode>(Key);
	case EVornicLoadedActorKind::SceneStateLister:
		return SpawnOrGetNetActor<AVornicSceneStateListerNode>(Key);
	case EVornicLoadedActorKind::SurveillanceCamera:
		return SpawnOrGetNetActor<AVornicSurveillanceCameraNode>(Key);
	case EVornicLoadedActorKind::BranchBillboard:
		return SpawnOrGetNetActor<AVornic3DBranchBillboardNode>(Key);
	case EVornicLoadedActorKind::Sound3D:
		return SpawnOrGetNetActor<AVornic3DSoundNode>(Key);
	case EVornicLoadedActorKind::SkeletonJoint:
		return SpawnOrGetNetActor<AVornicSkeletalJointNode>(Key);
	case EVornicLoadedActorKind::Rope:
		return SpawnOrGetNetActor<AVornicRopeNode>(Key);
	case EVornicLoadedActorKind::VRHands:
		return SpawnOrGetNetActor<AVornicVRHandsNode>(Key);
	case EVornicLoadedActorKind::VRMask:
		return SpawnOrGetNetActor<AVornicVRMaskNode>(Key);
	case EVornicLoadedActorKind::VRAdjacentObject:
		return SpawnOrGetNetActor<AVornicVRAdjacentObjectNode>(Key);
	case EVornicLoadedActorKind::QuizNode:
		return SpawnOrGetNetActor<AVornicQuizNode>(Key);
	case EVornicLoadedActorKind::Liquid3D:
		return SpawnOrGetNetActor<AVornic3DLiquidNode>(Key);
	case EVornicLoadedActorKind::Socket:
		return SpawnOrGetNetActor<AVornicSocketNode>(Key);
	case EVornicLoadedActorKind::GaussianSplat:
		return SpawnOrGetNetActor<AVornicGaussianSplatNode>(Key);
	default:
		return nullptr;
	}
}

// A failed build returns before Record->Object is set. ApplyNodeData then finds no parent actor
// for the record's children and, except on a client, places them under the document.
void AVornicReaderActor::FinishLoadActor(FVornicLoadedData* Record)
{
	FVornicLoadedActorData* ActorRecord = static_cast<FVornicLoadedActorData*>(Record);
	const int32 ActorType = ActorRecord->GetLoadedActorType();
	AActor* Built = nullptr;

	if (ActorType == EVornicLoadedActorKind::DocumentNode)
	{
		// The document node already exists and is taken from the current operation, not spawned,
		// so this branch returns without the finishing steps at the end.
		AVornicDocumentNode* Document = CurrentOperation ? CurrentOperation->DocumentNode : nullptr;
		if (IsDying(Document))
		{
			return;
		}
		// The document node stays static; it is movable only while its data is applied.
		if (USceneComponent* Root = Document->GetRootComponent())
		{
			Root->SetMobility(EComponentMobility::Movable);
			ApplyNodeData(Document, static_cast<FVornicLoadedNodeData*>(Record));
			Root->SetMobility(EComponentMobility::Static);
		}
		else
		{
			ApplyNodeData(Document, static_cast<FVornicLoadedNodeData*>(Record));
		}
		Record->Object = Document;
		// An entity is recorded only for a valid GUID; without one the field is cleared.
		Record->Entity = Record->GUID.IsValid() ? static_cast<IVornicEntity*>(Document) : nullptr;
		return;
	}

	// This actor does not come from SpawnOrGetNetActor, so its deferred spawn is finished here.
	// The branch returns without setting Record->Entity.
	if (ActorType == EVornicLoadedActorKind::Disassembly)
	{
		// The disassembly process is made on every machine (it acts only in a viewer on its own); its
		// steps keep the document's order and are all there when it begins play.
		UWorld* World = GetWorld();
		FActorSpawnParameters Spawn;
		Spawn.bDeferConstruction = true;
		// Without this, something overlapping the origin could make the spawn fail or shift the
		// actor.
		Spawn.SpawnCollisionHandlingOverride = ESpawnActorCollisionHandlingMethod::AlwaysSpawn;
		AVornicActionDisassemblyComponent* Disassembly =
			World ? World->SpawnActor<AVornicActionDisassemblyComponent>(FVector::ZeroVector, FRotator::ZeroRotator, Spawn) : nullptr;
		if (!Disassembly)
		{
			return;
		}
		for (const FVornicLoadedDisassemblyStep& Step : static_cast<const FVornicLoadedDisassembly&>(*Record).Steps)
		{
			Disassembly->AddStep(FStepRepresentation{Step.StepGUID, Step.SceneNodeGUID, Step.PreviousStepGUID});
		}
		Disassembly->FinishSpawning(FTransform::Identity);
		Record->Object = Disassembly;
		return;
	}

	if (ActorType == EVornicLoadedActorKind::Material)
	{
		FVornicLoadedMaterial* Loaded = static_cast<FVornicLoadedMaterial*>(Record);
		if (Loaded->GetLoadedMaterialType() == 1)
		{
			// CreateVideoMaterial has already turned a dying actor into null, so a null check is
			// enough here.
			AVornicVideoMaterial* Video = CreateVideoMaterial(Record);
			if (!Video)
			{
				return;
			}
			Video->SetEntityGuid(Record->GUID);
			// Named like any material, so that the name survives a save.
			Video->SetMaterialName(Loaded->Name);
			Built = Video;
		}
		else
		{
			AVornicMaterial* Material = SpawnOrGetNetActor<AVornicMaterial>(Record->GUID);
			if (IsDying(Material))
			{
				return;
			}
			Material->SetMaterialName(Loaded->Name);
			// The basic material is taken from its record's Object, so its own finishing step must
			// have run first; otherwise null is set.
			Material->SetBasicMaterial(Loaded->BasicMaterial ? Cast<UVornicBasicMaterial>(Loaded->BasicMaterial->Object) : nullptr, false);
			Material->SetDensity(Loaded->Density);
			Material->SetRestitution(Loaded->Restitution);
			Material->SetFriction(Loaded->Friction);
			Built = Material;
		}
	}
	else if (ActorType == EVornicLoadedActorKind::AnimSeq)
	{
		AVornicAnimationSequence* Sequence = SpawnOrGetNetActor<AVornicAnimationSequence>(Record->GUID);
		if (IsDying(Sequence))
		{
			return;
		}
		FinishLoadAnimSequence(Sequence, Record);
		Built = Sequence;
	}
	else if (ActorType == EVornicLoadedActorKind::SceneState)
	{
		AVornicSceneState* State = SpawnOrGetNetActor<AVornicSceneState>(Record->GUID);
		if (IsDying(State))
		{
			return;
		}
		FinishLoadSceneState(State, Record);
		Built = State;
	}
	else if (ActorType >= EVornicLoadedActorKind::Node && ActorType <= EVornicLoadedActorKind::GaussianSplat)
	{
		// The range test above relies on the node kinds lying together in the enumeration, from
		// Node to GaussianSplat. A new node kind must fall between them and have a case in
		// SpawnNodeActor, or it is dropped.
		FVornicLoadedNodeData* NodeRecord = static_cast<FVornicLoadedNodeData*>(Record);
		bool bRigged = false;
		AVornicTransformNode* Node = SpawnNodeActor(NodeRecord, ActorType, bRigged);
		if (!Node || (ActorType == EVornicLoadedActorKind::Node && IsDying(Node)))
		{
			return;
		}
		// SpawnNodeActor reads this flag from the parent record when it meets a child mesh, so it
		// has to be set before the children are handled.
		if (ActorType == EVornicLoadedActorKind::Billboard)
		{
			NodeRecord->bBillboardGroup = true;
		}
		if (ActorType == EVornicLoadedActorKind::QuizNode)
		{
			bHasLearningData = true;
		}
		// The common data goes first because it can leave the node static, and a per-type step may
		// have to undo that: a branch billboard makes its base movable again.
		ApplyNodeData(Node, NodeRecord);
		if (bRigged)
		{
			ApplyRiggedNode3DData(Cast<AVornic3DSkeletalObjectNode>(Node), static_cast<FVornicLoaded3DNodeData*>(Record));
		}
		else
		{
			ApplyPerTypeData(Node, NodeRecord, ActorType);
		}
		Built = Node;
		if (bRigged)
		{
			RiggedNodes.Add(Cast<AVornic3DSkeletalObjectNode>(Node));
		}
	}
	else
	{
		// Unknown actor kinds are ignored.
		return;
	}

	// Finishing steps.
	Record->Object = Built;
	if (Record->GUID.IsValid())
	{
		// The interface cast is tried first. Where it gives null, the node, material and sequence
		// classes are converted through their C++ base instead.
		Record->Entity = Cast<IVornicEntity>(Built);
		if (!Record->Entity)
		{
			if (AVornicTransformNode* Node = Cast<AVornicTransformNode>(Built))
			{
				Record->Entity = Node;
			}
			else if (AVornicMaterial* Material = Cast<AVornicMaterial>(Built))
			{
				Record->Entity = Material;
			}
			else if (AVornicAnimationSequence* Sequence = Cast<AVornicAnimationSequence>(Built))
			{
				Record->Entity = Sequence;
			}
		}
	}
	// Runs once the data and the record's Object and Entity are set, so the actor completes its
	// spawn with its loaded state.
	FinishSpawnNetActor(Built);
	if (ActorType == EVornicLoadedActorKind::WebBrowser || ActorType == EVornicLoadedActorKind::InteractivePanel)
	{
		// For these two kinds FinalizeLoad must wait until the spawn is finished; by then
		// ApplyPerTypeData has given the node its page content and size.
		if (AVornicTransformNode* Node = Cast<AVornicTransformNode>(Built))
		{
			Node->FinalizeLoad();
		}
	}
	// Tested again because finishing the spawn can run actor code, which may destroy the actor.
	if (!IsDying(Built))
	{
		const AVornicDocumentNode* Document = CurrentOperation ? CurrentOperation->DocumentNode : nullptr;
		const bool bMain = IsValid(Document) && Document->IsMainDocument();
		// The condition groups as (bMain or scene started) ? 1 : 0. An actor of the main document
		// gets 1; one of another document gets 0 while the scene has not started and 1 afterwards.
		Built->NetPriority = bMain || (GameState && GameState->IsSceneStarted()) ? 1.0f : 0.0f;
	}
}

// Applies what all nodes share, in an order that matters: attributes, then movable mobility,
// parent, shared transform and placement, and at the end the final mobility, physics flag and
// visibility. It also updates flags on the record, which the node's children read when their turn
// comes.
void AVornicReaderActor::ApplyNodeData(AVornicTransformNode* Node, FVornicLoadedNodeData* Record)
{
	UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	const FVornicAttributes& Attributes = Record->Attributes;
	UWorld* World = GetWorld();

	// Viewer start.
	if (Attributes.HasNameInCategory(TEXT(""), TEXT("ViewerStart")))
	{
		Node->SetIsViewerStartNode(true);
		if (Data)
		{
			Data->SetViewerStartComponent(Node);
		}
		// Attaching the viewer needs the record's permission, a parent record and the attribute,
		// all three.
		if (Record->bAttachViewerStartAllowed && Record->Parent && Attributes.HasNameInCategory(TEXT(""), TEXT("AttachViewerStart")))
		{
			AVornicTransformNode* ParentActor = Cast<AVornicTransformNode>(Record->Parent->Object);
			const AVornicDocumentNode* Document = CurrentOperation ? CurrentOperation->DocumentNode : nullptr;
			AVornicController* First = VornicLocalPlayer::GetController<AVornicController>(World);
			// The document's own node does not count as something to attach to, so a start node
			// directly below it leaves the controller unattached. Without a document, any live
			// parent will do.
			if (IsValid(ParentActor) && (!Document || ParentActor->GetEntityGuid() != Document->GetEntityGuid()) && IsValid(First)
				&& !First->IsActorBeingDestroyed())
			{
				First->AttachedNode = ParentActor;
			}
		}
	}

	// Must run before anything that asks the node itself for an attribute, such as the
	// SimulatePhysics test near the end, the lodcopy test of the mesh step or the 360Start test of
	// the VR camera. The tests above read the record instead.
	Node->LoadAttributes(Attributes);

	// Marker nodes of the viewer start.
	if (Data)
	{
		// The names are compared whole and without regard to case. Each marker also becomes a
		// viewer start node in addition to its own role.
		const FString& Name = Record->Name;
		if (Name.Equals(TEXT("ReferencePlane"), ESearchCase::IgnoreCase))
		{
			Node->SetIsViewerStartNode(true);
			Data->SetViewerStartReferencePlane(Node);
		}
		if (Name.Equals(TEXT("arm_forearm_Hand_polySurface182"), ESearchCase::IgnoreCase))
		{
			Node->SetIsViewerStartNode(true);
			Data->SetViewerStartLeftHand(Node);
		}
		if (Name.Equals(TEXT("arm1_forearm_Hand_polySurface174"), ESearchCase::IgnoreCase))
		{
			Node->SetIsViewerStartNode(true);
			Data->SetViewerStartRightHand(Node);
		}
	}

	for (const FString& Tag : Record->Tags)
	{
		Node->Tags.Add(FName(*Tag));
	}

	for (const FVornicLoadedActionPtr& Action : Record->Actions)
	{
		// An action that is missing or whose object is not an action component is skipped, and the
		// rest still go onto the node.
		UVornicActionComponent* Component = Action ? Cast<UVornicActionComponent>(Action->Object) : nullptr;
		if (!Component)
		{
			continue;
		}
		// Replication is switched on by the authoritative side, so a client leaves the component's
		// setting alone. A standalone game takes this branch as well.
		if (NetMode != NM_Client)
		{
			Component->SetIsReplicated(true);
		}
		Node->SetInteractionComponent(Component, Action->Channel);
	}

	if (Record->bViewerSearchable && Data)
	{
		Data->SearchableNodes.Add(Node);
	}
	// The components are on the node now, so the record lets go of its action records. A second
	// pass over the same record would add no actions.
	Record->Actions.Empty();

	bool bMustBeMovable = false;
	bool bMadeMovable = false;
	const TSharedPtr<FVornicLoadedNodeData> ParentRecord = Record->Parent;
	// The mark travels down through the records. If A is searchable with child B and grandchild C,
	// B is marked because of A's bViewerSearchable and C because of B's bSearchableChild. A node
	// that is searchable itself is not marked as a child.
	if (ParentRecord && (ParentRecord->bViewerSearchable || ParentRecord->bSearchableChild) && !Record->bViewerSearchable)
	{
		Record->bSearchableChild = true;
		Node->SetIsSearchableChild(true);
	}
	AVornicTransformNode* ParentActor = ParentRecord ? Cast<AVornicTransformNode>(ParentRecord->Object) : nullptr;
	AVornicDocumentNode* Document = CurrentOperation ? CurrentOperation->DocumentNode : nullptr;
	// IsDying is true for null, so a record without any parent record comes this way as well. The
	// document's own node is excluded, since it cannot be its own parent.
	if (IsDying(ParentActor) && NetMode != NM_Client && Node != Document && !IsDying(Document))
	{
		// A node whose parent record never came (or built nothing) is kept in the scene under its
		// document, so that it is shown with it. (A client's parent may simply not have arrived yet;
		// replication places it.)
		UE_LOG(LogVornicReaderNodes, Warning, TEXT("Node %s names a parent that was not built; it is placed under its document"), *Record->Name);
		ParentActor = Document;
	}
	// Movable while it is placed (a registered static component cannot be moved), the document's
	// own node too; a node that need not move is made static again once it stands where the
	// document puts it.
	bMadeMovable = Node->GetNodeMobility() != EComponentMobility::Movable;
	// The earlier mobility had to be noted first, because after this call it can no longer be told
	// whether the node was static.
	Node->SetNodeMobility(EComponentMobility::Movable);
	if (!IsDying(ParentActor) && Node != ParentActor)
	{
		const USceneComponent* ParentBase = ParentActor->GetBaseComponent();
		// A static component cannot hang under a movable one, so a node below a movable parent has
		// to stay movable. A grabbable node stays movable too, whatever its parent's mobility.
		bMustBeMovable = (ParentBase && ParentBase->Mobility == EComponentMobility::Movable) || Record->bGrabbable;
		Node->SetParent_Internal(ParentActor, FAttachmentTransformRules::KeepWorldTransform);
		Node->SetInitialParent(ParentActor);
		// Visibility is only ever lowered here: a record that is hidden itself stays hidden even
		// under a visible parent.
		if (Record->bVisible && ParentRecord)
		{
			// A node under a hidden parent is loaded hidden.
			Record->bVisible = ParentActor->IsVisible(false);
		}
	}

	// The shared document transform.
	TSharedPtr<FVornicTransform> Shared = Record->TransformReference ? Record->TransformReference->ToSharedPtr<FVornicTransform>() : nullptr;
	// A record without a transform gets an identity one with a fresh GUID in the package being
	// read, so that each node has a shared transform. It is entered in the package, if there is
	// one, and in BasicEntities.
	if (!Shared)
	{
		Shared = MakeShared<FVornicTransform>();
		Shared->SetEntityGuid(FVornicGUID(GetReadPackageID(), FGuid::NewGuid()));
		Shared->SetTransform(FTransform::Identity, false, false, true);
		if (UVornicPackage* Package = CurrentOperation ? CurrentOperation->Package : nullptr; IsValid(Package))
		{
			Package->AddBasicEntity(Shared);
		}
		BasicEntities.Add(Shared);
	}
	Node->SetVornicTransform(Shared);

	if (Node->HasAuthority())
	{
		Node->SetNodeTransform_Internal(Record->GlobalTransform, false, true);
	}
	else
	{
		// The replicated placement wins over the document's.
		const FTransform Replicated = Node->RepProperties.RepTransform;
		// The replicated transform was copied beforehand because this call may change the node's
		// own properties. The document's placement goes on first and the replicated one over it.
		Node->SetNodeTransform_Internal(Record->GlobalTransform, false, true);
		Node->SetNodeTransform_Internal(Replicated, true, true);
	}
	// Read after the placement above, so any change that it made to the shared transform is
	// included.
	Node->SetInitialLocalTransform_Internal(Shared->GetTransform());
	Node->SetNodeName(Record->Name);
	Node->SetIsDefaultPivot(Record->bDefaultPivot);
	Node->SetIsFixedPivot(Record->bFixedPivot);
	Node->SetPivotTransform(Record->PivotTransform);
	Node->SetInitialGlobalTransform_Internal(Record->GlobalTransform);

	if (const AVornicController* First = VornicLocalPlayer::GetController<AVornicController>(World))
	{
		if (First->IsVRMode() && First->GetPawn() && First->GetPawn()->IsA<AVornicJoiningPawn>())
		{
			Node->HideGUIActor();
		}
	}

	// A static node under a static parent goes back to static. A node that was already movable
	// stays so on a server or in a standalone game, but becomes static on a client unless it must
	// be movable.
	if (!bMustBeMovable && (bMadeMovable || NetMode == NM_Client))
	{
		Node->SetNodeMobility(EComponentMobility::Static);
	}

	const bool bParentSimulates = Record->Parent && Record->Parent->bSimulatesPhysics;
	// Kept on the record for the children: this same line and SpawnNodeActor read it there, so
	// physics passes down through any number of levels.
	Record->bSimulatesPhysics = Node->NodeHasAttribute(TEXT("SimulatePhysics")) || bParentSimulates;

	// Every node is built hidden for this viewer; the end of the read shows the scene.
	Node->SetVisibility(Record->bVisible, false);
	Node->SetViewerVisibility(false, false, false);
}

// Each case casts the actor and the record to the types that belong to the kind, so this switch
// and the one in SpawnNodeActor must be extended together. The record's static_cast is unchecked
// and relies on the kind being right. The actor's Cast gives null for another class, and the case
// then does nothing.
void AVornicReaderActor::ApplyPerTypeData(AVornicTransformNode* Node, FVornicLoadedNodeData* Record, int32 ActorType)
{
	UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	switch (ActorType)
	{
	case EVornicLoadedActorKind::Object3D:
	case EVornicLoadedActorKind::Liquid3D:
	{
		AVornic3DObjectNode* Mesh = Cast<AVornic3DObjectNode>(Node);
		if (!Mesh)
		{
			break;
		}
		ApplyNode3DData(Mesh, static_cast<FVornicLoaded3DNodeData*>(Record));
		if (AVornic3DBillboardNode* Billboard = Cast<AVornic3DBillboardNode>(Mesh))
		{
			// The data comes from the parent's record, not the mesh's own: SpawnNodeActor picks
			// the billboard class for meshes below a billboard. The parent's kind is checked in
			// Apply3DBillboardData before any billboard field is read.
			Apply3DBillboardData(Billboard, static_cast<FVornicLoadedBillboardData*>(Record->Parent.Get()));
		}
		// The kind is tested along with the class, because only a Liquid3D record may be read as
		// liquid data.
		if (AVornic3DLiquidNode* Liquid = Cast<AVornic3DLiquidNode>(Mesh); Liquid && ActorType == EVornicLoadedActorKind::Liquid3D)
		{
			const FVornicLoaded3DLiquidData* LiquidRecord = static_cast<const FVornicLoaded3DLiquidData*>(Record);
			Liquid->FluidColor = LiquidRecord->Color;
			Liquid->VariableGUID = LiquidRecord->VariableGUID;
			// A fill volume of 0.5 in the record becomes a current volume of 500.
			Liquid->CurrentVolume = LiquidRecord->FillVolume * 1000.0f;
		}
		break;
	}
	case EVornicLoadedActorKind::LightNode:
		if (AVornicLightSourceNode* Light = Cast<AVornicLightSourceNode>(Node))
		{
			const FVornicLoadedLightNodeData* LightRecord = static_cast<const FVornicLoadedLightNodeData*>(Record);
			const bool bChanged = Light->IsChanged();
			// A light node without a light record has its light set to null.
			Light->SetLight(LightRecord->Light ? LightRecord->Light->ToSharedPtr<FVornicLight>() : nullptr);
			// Loading does not mark the light as changed.
			Light->SetChanged(bChanged);
		}
		break;
	case EVornicLoadedActorKind::Emitter:
		ApplyNodeEmitterData(Cast<AVornicEmitterNode>(Node), static_cast<FVornicLoadedEmitterNodeData*>(Record));
		break;
	case EVornicLoadedActorKind::ClipPlane:
		if (AVornicClippingNode* Clip = Cast<AVornicClippingNode>(Node))
		{
			const FVornicLoadedClipNodeData* ClipRecord = static_cast<const FVornicLoadedClipNodeData*>(Record);
			Clip->bHidePlane = ClipRecord->bHidePlane;
			Clip->ClippableGUIDs = ClipRecord->ClippableObjects;
		}
		break;
	case EVornicLoadedActorKind::VRCamera:
		// Like the other Apply methods called with a Cast, this one returns at once when the actor
		// is of another class and the pointer is null.
		ApplyNodeVRCamData(Cast<AVornicVRCamera>(Node), static_cast<FVornicLoadedVRCamNodeData*>(Record));
		break;
	case EVornicLoadedActorKind::Annotation:
		ApplyAnnotaionData(Node, static_cast<FVornicLoadedAnnotationData*>(Record));
		break;
	case EVornicLoadedActorKind::WebBrowser:
		if (AVornicWebBrowserNode* Browser = Cast<AVornicWebBrowserNode>(Node))
		{
			const FVornicLoadedWebBrowserData* BrowserRecord = static_cast<const FVornicLoadedWebBrowserData*>(Record);
			Browser->URL = BrowserRecord->URL;
			Browser->HTML = BrowserRecord->Html;
			Browser->SetBrowserSize(FVector2D(float(BrowserRecord->Width), float(BrowserRecord->Height)));
			Browser->bShowURL = BrowserRecord->bShowUrl;
		}
		break;
	case EVornicLoadedActorKind::InteractivePanel:
		if (AVornicInteractivePanelNode* Panel = Cast<AVornicInteractivePanelNode>(Node))
		{
			const FVornicLoadedInteractivePanelData* PanelRecord = static_cast<const FVornicLoadedInteractivePanelData*>(Record);
			Panel->Html = PanelRecord->Html;
			Panel->PanelSize = FVector2D(PanelRecord->Width, PanelRecord->Height);
		}
		break;
	case EVornicLoadedActorKind::VariableWriter:
		ApplyVariableWriterData(Cast<AVornicVariableWriterNode>(Node), static_cast<FVornicLoadedVariableWriterData*>(Record));
		break;
	case EVornicLoadedActorKind::SceneStateLister:
		if (AVornicSceneStateListerNode* Lister = Cast<AVornicSceneStateListerNode>(Node))
		{
			const FVornicLoadedSceneStateListerData* ListerRecord = static_cast<const FVornicLoadedSceneStateListerData*>(Record);
			Lister->SetTitle(ListerRecord->Title);
			Lister->SetTitleFontColor(ListerRecord->TitleFontColor);
			Lister->SetMaxStringLength(ListerRecord->MaxStringLength);
			Lister->SetSceneStatesPerPage(ListerRecord->SceneStatesPerPage);
			Lister->SetIsMaxStringLengthEnabled(ListerRecord->bIsMaxStringLengthEnabled);
			Lister->SetIsListBackgroundEnabled(ListerRecord->bIsListBackgroundEnabled);
			Lister->SetListBackgroundColor(ListerRecord->ListBackgroundColor);
			Lister->SetSceneStateFontColor(ListerRecord->SceneStateFontColor);
		}
		break;
	case EVornicLoadedActorKind::SurveillanceCamera:
		if (AVornicSurveillanceCameraNode* Watch = Cast<AVornicSurveillanceCameraNode>(Node))
		{
			const FVornicLoadedSurveillanceCameraData* WatchRecord = static_cast<const FVornicLoadedSurveillanceCameraData*>(Record);
			Watch->SetCameraFOV(WatchRecord->FOV);
			// The VR camera it shows is found when the read is finalised.
			Watch->SetCameraGUID(WatchRecord->CameraGUID);
		}
		break;
	case EVornicLoadedActorKind::BranchBillboard:
		if (AVornic3DBranchBillboardNode* Branch = Cast<AVornic3DBranchBillboardNode>(Node))
		{
			Branch->Normal = static_cast<const FVornicLoadedBranchBillboardData*>(Record)->Normal;
			// ApplyNodeData may have just made the base static, so it is made movable again here.
			if (USceneComponent* Base = Branch->GetBaseComponent())
			{
				Base->SetMobility(EComponentMobility::Movable);
			}
		}
		break;
	case EVornicLoadedActorKind::Sound3D:
		Apply3DSoundData(Cast<AVornic3DSoundNode>(Node), static_cast<FVornicLoaded3DSoundData*>(Record));
		break;
	case EVornicLoadedActorKind::SkeletonJoint:
		if (AVornicSkeletalJointNode* Joint = Cast<AVornicSkeletalJointNode>(Node))
		{
			const FVornicLoadedSkeletonJointData* JointRecord = static_cast<const FVornicLoadedSkeletonJointData*>(Record);
			Joint->SetIsRoot(JointRecord->bIsRoot);
			Joint->SetReferenceTransform(JointRecord->ReferenceTransform);
			Joint->SetSkeletonTableGuid(JointRecord->SkeletonGUID);
		}
		break;
	case EVornicLoadedActorKind::Rope:
		if (AVornicRopeNode* Rope = Cast<AVornicRopeNode>(Node))
		{
			const FVornicLoadedRopeData* RopeRecord = static_cast<const FVornicLoadedRopeData*>(Record);
			Rope->SetColor(RopeRecord->Color);
			Rope->SetStretchFactor(RopeRecord->StretchFactor);
			Rope->SetWidth(RopeRecord->Width);
			Rope->SetStartNode(RopeRecord->StartNode);
			Rope->SetEndNode(RopeRecord->EndNode);
			Rope->SetIsHose(RopeRecord->bIsHose);
		}
		break;
	case EVornicLoadedActorKind::VRHands:
		if (AVornicVRHandsNode* Hands = Cast<AVornicVRHandsNode>(Node))
		{
			const FVornicLoadedVRHandsData* HandsRecord = static_cast<const FVornicLoadedVRHandsData*>(Record);
			Hands->SetEquipOnSceneStart(HandsRecord->bEquipOnSceneStart);
			Hands->RelativeLocation = HandsRecord->HandTranslation;
			// Zero means the right hand and any other value the left.
			Hands->SetHandSide(HandsRecord->HandSide != 0 ? AVornicVRHandsNode::Left : AVornicVRHandsNode::Right);
			if (Data)
			{
				Data->AddHandNode(Hands);
			}
		}
		break;
	case EVornicLoadedActorKind::VRMask:
		if (AVornicVRMaskNode* Mask = Cast<AVornicVRMaskNode>(Node))
		{
			Mask->SetEquipOnSceneStart(static_cast<const FVornicLoadedVRMaskData*>(Record)->bEquipOnSceneStart);
			if (Data)
			{
				Data->AddHudNode(Mask);
			}
		}
		break;
	case EVornicLoadedActorKind::VRAdjacentObject:
		if (AVornicVRAdjacentObjectNode* Adjacent = Cast<AVornicVRAdjacentObjectNode>(Node))
		{
			Adjacent->SetEquipOnSceneStart(static_cast<const FVornicLoadedVRAdjacentObjectData*>(Record)->bEquipOnSceneStart);
			if (Data)
			{
				Data->AddAdjNode(Adjacent);
			}
		}
		break;
	case EVornicLoadedActorKind::QuizNode:
		ApplyQuizData(Cast<AVornicQuizNode>(Node), static_cast<FVornicLoadedQuizNodeData*>(Record));
		break;
	case EVornicLoadedActorKind::Socket:
		ApplySocketData(Cast<AVornicSocketNode>(Node), static_cast<FVornicLoadedSocketNodeData*>(Record));
		break;
	case EVornicLoadedActorKind::GaussianSplat:
		if (AVornicGaussianSplatNode* Splat = Cast<AVornicGaussianSplatNode>(Node))
		{
			const FVornicLoadedGaussianSplatData* SplatRecord = static_cast<const FVornicLoadedGaussianSplatData*>(Record);
			Splat->LoadSplatFile(SplatRecord->FilePath, int64(SplatRecord->SplatCount), SplatRecord->b2DGS);
		}
		break;
	default:
		break;
	}
}

void AVornicReaderActor::ApplyNodeEmitterData(AVornicEmitterNode* Node, FVornicLoadedEmitterNodeData* Record)
{
	if (!Node)
	{
		return;
	}
	// The legacy shower flag counts only for emitter type 3; for the other types false is passed
	// even if the record has it set. The system is chosen before the parameters, which are meant
	// for it.
	Node->SetParticleSystem(Record->EmitterType, Record->Preset, Record->EmitterType == 3 && Record->bLegacyShower);
	Node->SetSmokeEnabled(Record->bWithSmoke);
	// Particle parameters carry no booleans here, so both switches go in as 1.0 or 0.0.
	Node->SetParticleParameter(FName(TEXT("SmokeEnabled")), Record->bWithSmoke ? 1.0f : 0.0f);
	Node->SetParticleParameter(FName(TEXT("bCollisionEnabled")), Record->bWithCollision ? 1.0f : 0.0f);
	// The record's own parameters follow the two switches, so a float entry named SmokeEnabled or
	// bCollisionEnabled is passed later than the switch of that name.
	for (const TPair<FName, FVector>& Parameter : Record->VectorParameters)
	{
		Node->SetParticleParameter(Parameter.Key, Parameter.Value);
	}
	for (const TPair<FName, FLinearColor>& Parameter : Record->ColorParameters)
	{
		Node->SetParticleParameter(Parameter.Key, Parameter.Value);
	}
	for (const TPair<FName, float>& Parameter : Record->FloatParameters)
	{
		Node->SetParticleParameter(Parameter.Key, Parameter.Value);
	}
	Node->SetViewerVisibility(false, false, false);
}

void AVornicReaderActor::ApplyNodeVRCamData(AVornicVRCamera* Node, FVornicLoadedVRCamNodeData* Record)
{
	if (!Node)
	{
		return;
	}
	// Only a 360 camera gets image data and the mask setting; the teleport flag and field of view
	// below apply to both kinds.
	if (Record->bIs360)
	{
		Node->ImageData = UVornic360ImageData::Create(Node, Record->Image360Path, Record->Mask360Path);
		Node->SetIgnoreMask(Record->bIgnoreMask);
		// The first 360 camera with this attribute becomes the start camera, and later ones do not
		// replace it. The attribute is asked of the node, so ApplyNodeData must have loaded the
		// attributes already.
		if (ReaderPackage && !ReaderPackage->StartCamera360 && Node->NodeHasAttribute(TEXT("360Start")))
		{
			ReaderPackage->StartCamera360 = Node;
		}
	}
	Node->bIsTeleportCamera = Record->bIsTeleportCamera;
	Node->SetCameraFOV(Record->FOV);
}

void AVornicReaderActor::ApplyAnnotaionData(AVornicTransformNode* Node, FVornicLoadedAnnotationData* Record)
{
	UWorld* World = GetWorld();
	if (!Node || !World)
	{
		return;
	}
	// A linear dimension between the two points, hidden and without collision. The record's points
	// are already mirrored into the engine's axes and only need the metre-to-centimetre scale
	// (mirroring them again put every measure read back on the other side of the scene).
	AVornicVRAnnotationIndicator* First = AVornicMeasurementActor::CreateNewIndicator(World, Node, Record->StartPoint * 100.0, nullptr);
	// An end point at 1.5 along an axis of the record lies at 150 units in the engine.
	AVornicVRAnnotationIndicator* Second = AVornicMeasurementActor::CreateNewIndicator(World, Node, Record->EndPoint * 100.0, nullptr);
	AVornicVRAnnotationConnector* Connector = AVornicMeasurementActor::CreateNewConnector(World, Node, First, Second, nullptr);
	if (Connector)
	{
		Connector->AnnotationNode = Node;
	}
	// Each part is tested on its own, as a creation may have given null, and the parts that exist
	// are still hidden.
	for (AActor* Part : TArray<AActor*>{First, Second, Connector})
	{
		if (Part)
		{
			Part->SetActorHiddenInGame(true);
			Part->SetActorEnableCollision(false);
		}
	}
}

void AVornicReaderActor::ApplyVariableWriterData(AVornicVariableWriterNode* Node, FVornicLoadedVariableWriterData* Record)
{
	if (!Node)
	{
		return;
	}
	// Prefix, suffix and colour are set only where the node has authority; elsewhere they keep the
	// values they have. The remaining settings are applied on every machine.
	if (Node->HasAuthority())
	{
		Node->SetPrefix(Record->Prefix);
		Node->SetSuffix(Record->Suffix);
		Node->SetColor_Internal(Record->Color.R, Record->Color.G, Record->Color.B, Record->Color.A);
	}
	Node->SetVariableName(Record->VariableName);
	Node->SetVariableGUID(Record->VariableGUID);
	Node->SetGroup(Record->Group);
	Node->SetNumberOfDigits(Record->NumberOfDigits);
	Node->SetStringLength(Record->StringLength);
	Node->SetIsStringLengthEnabled(Record->bIsStringLengthEnabled);
	Node->SetIsOldVarWriter(Record->bIsOldVarWriter);
	Node->SetIsEditable(Record->bIsEditable);
	Node->SetbHasGroups(Record->bHasGroups);
	Node->SetAdvancedWrapping(Record->bAdvancedWrapping);

	const FString& Horizontal = Record->Justification;
	// Case is ignored, so "LEFT" gives Left. An empty or unknown text falls through to Center, and
	// the vertical setting below works the same way.
	Node->SetJustification(Horizontal.Equals(TEXT("Left"), ESearchCase::IgnoreCase) ? ETextJustification::Left
		: Horizontal.Equals(TEXT("Right"), ESearchCase::IgnoreCase)                 ? ETextJustification::Right
																					: ETextJustification::Center);
	const FString& Vertical = Record->VerticalJustification;
	Node->SetVerticalJustification(Vertical.Equals(TEXT("Top"), ESearchCase::IgnoreCase) ? EVerticalAlignment::VAlign_Top
		: Vertical.Equals(TEXT("Bottom"), ESearchCase::IgnoreCase)                   ? EVerticalAlignment::VAlign_Bottom
																					 : EVerticalAlignment::VAlign_Center);
	if (UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr)
	{
		// Registered last, when the node already has its variable, group and layout.
		Data->AddVariableWriter(uint32(Record->Group), Node);
	}
}

void AVornicReaderActor::Apply3DSoundData(AVornic3DSoundNode* Node, FVornicLoaded3DSoundData* Record)
{
	// An empty path or a file that is not on this machine's disk leaves the node without any of
	// the settings below, loop and range included.
	if (!Node || Record->FilePath.IsEmpty() || !FPaths::FileExists(Record->FilePath))
	{
		return;
	}
	Node->SetFileName(Record->FilePath);
	Node->SetLoop(Record->bLoop);
	Node->SetPlayOnStart(Record->bPlayOnStart);
	Node->SetRange(Record->Range);
	// Sound type 1 passes no attenuation settings. Any other type gets settings worked out from
	// the range and the package's world scale, or from a scale of 1 without a package.
	if (Record->SoundType == 1)
	{
		Node->SetSoundAttenuationSettings(nullptr);
		return;
	}
	const FSoundAttenuationSettings Settings = MakeSceneAttenuation(ReaderPackage ? ReaderPackage->WorldScaleFactor : 1.0f, Record->Range);
	// Settings is a local variable, so the pointer is valid only during this call.
	Node->SetSoundAttenuationSettings(&Settings);
}

void AVornicReaderActor::ApplySocketData(AVornicSocketNode* Node, FVornicLoadedSocketNodeData* Record)
{
	if (!Node)
	{
		return;
	}
	Node->SetSocketType(Record->SocketType);
	Node->SetPolarity(Record->Polarity);
	Node->SetSnapAngle(Record->SnapAngle);
}

void AVornicReaderActor::Apply3DBillboardData(AVornic3DBillboardNode* Node, FVornicLoadedBillboardData* Record)
{
	// The record belongs to the node's parent and was cast before its kind was known, so the kind
	// has to be checked before a billboard field is read. With any other parent the node keeps its
	// own values.
	if (!Node || !Record || Record->GetLoadedActorType() != EVornicLoadedActorKind::Billboard)
	{
		return;
	}
	Node->Height = Record->Height;
	Node->AspectRatio = Record->AspectRatio;
	Node->BillboardTexturePath = Record->TexturePath;
	Node->Position = Record->Position;
}

// Gets the video actor and gives it a new basic material of the video type. Null comes back only
// when the actor is missing or dying; if the basic material could not be made, the video is still
// returned. The caller sets the GUID and the name.
AVornicVideoMaterial* AVornicReaderActor::CreateVideoMaterial(FVornicLoadedData* Record)
{
	AVornicVideoMaterial* Video = SpawnOrGetNetActor<AVornicVideoMaterial>(Record->GUID);
	if (IsDying(Video))
	{
		return nullptr;
	}
	const FVornicLoadedVideoMaterial& Loaded = static_cast<const FVornicLoadedVideoMaterial&>(*Record);
	UVornicData* Data = GameState ? GameState->GetVornicData() : nullptr;
	UVornicBasicMaterial* Basic = UVornicBasicMaterial::Create(EVornicMaterialType::eVornicVideo,
		Data ? Data->GetUnrealMaterial(Loaded.ParentMaterialName) : nullptr, GameState ? static_cast<UObject*>(GameState) : this);
	if (Basic)
	{
		Basic->ParentMaterialName = Loaded.ParentMaterialName;
	}
	Video->SetFilename(Loaded.VideoPath);
	Video->SetMute(Loaded.bMute);
	Video->SetNotInteractive(Loaded.bNotInteractive);
	Video->SetPlayOnStart(Loaded.bPlayOnStart);
	Video->SetLoop(Loaded.bLoop);
	Video->SetOriginalMaterialGUID(Loaded.OriginalMaterialGUID);
	// Kept with the video, so that saving the scene writes the range it was read with.
	Video->VideoMaterialReplicatedProperties.Range = Loaded.Range;
	// Basic may be null here; it is passed on either way, after its parent's name has been set.
	Video->SetBasicVideoMaterial(Basic);
	FSoundAttenuationSettings Settings = MakeSceneAttenuation(ReaderPackage ? ReaderPackage->WorldScaleFactor : 1.0f, Loaded.Range);
	// Inside the inner extent the sound plays without a direction: with scale 1 and range 5, that
	// is within 50 units.
	Settings.NonSpatializedRadiusStart = Settings.AttenuationShapeExtents.X;
	Video->SetEnableOcclusion(Loaded.bEnableOcclusion);
	// Sound type 1 passes null, as in Apply3DSoundData. Otherwise the pointer is to a local and is
	// valid only during the call.
	Video->SetSoundAttenuationSettings(Loaded.SoundType == 1 ? nullptr : &Settings);
	return Video;
}
