// The node writer: the record every node shares, its transform, the action on the default channel,
// and the dispatch to the writers of the node's type.
#include "DocumentWriter/VornicProtobufWriter.h"

#include "Actions/VornicActionComponent.h"
#include "Actions/VornicActionMediaComponents.h"
#include "Actions/VornicActionMessageComponents.h"
#include "Actions/VornicActionMultiActionComponent.h"
#include "Actions/VornicActionSceneLoading.h"
#include "Actions/VornicActionSceneStateComponent.h"
#include "Components/SceneComponent.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "Data/VornicAttributes.h"
#include "Data/VornicTransform.h"
#include "DocumentWriter/VornicWriterConvert.h"
#include "Managers/VornicViewerSceneManager.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/Vornic3DObjectNodeKinds.h"
#include "SceneNodes/Vornic3DSoundNode.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/VornicClippingNode.h"
#include "SceneNodes/VornicEmitterNode.h"
#include "SceneNodes/VornicGaussianSplatNode.h"
#include "SceneNodes/VornicInteractivePanelNode.h"
#include "SceneNodes/VornicLightSourceNode.h"
#include "SceneNodes/VornicRopeNode.h"
#include "DEZ/Quiz/VornicQuizNode.h"
#include "SceneNodes/VornicSceneStateListerNode.h"
#include "SceneNodes/VornicSkeletalJointNode.h"
#include "SceneNodes/VornicSocketNode.h"
#include "SceneNodes/VornicSurveillanceCameraNode.h"
#include "SceneNodes/VornicTransformNode.h"
#include "SceneNodes/VornicVRAdjacentObjectNode.h"
#include "SceneNodes/VornicVRCamera.h"
#include "SceneNodes/VornicVRHandsNode.h"
#include "SceneNodes/VornicVRMaskNode.h"
#include "SceneNodes/VornicVariableWriterNode.h"
#include "SceneNodes/VornicWebBrowserNode.h"
#include "Section.pb.h"
#include "System/VornicViewerGameState.h"

#include <memory>

DEFINE_LOG_CATEGORY_STATIC(LogVornicNodeWriter, Log, All);

using VornicWriterConvert::ToUtf8;

namespace
{
	// Rounding a placement picks up on its way through the engine, and far below what anyone can see:
	// a billionth of a rotation component (a few billionths of a radian), a millionth of a
	// centimetre, a billionth of a scale.
	constexpr double RotationTolerance = 1e-9;
	constexpr double LocationTolerance = 1e-6;
	constexpr double ScaleTolerance = 1e-9;

	bool IsSameQuat(const FQuat& A, const FQuat& B, double Tolerance)
	{
		// A quaternion and its negation are the same rotation.
		const auto Within = [Tolerance](const FQuat& P, const FQuat& Q) {
			return FMath::Abs(P.X - Q.X) <= Tolerance && FMath::Abs(P.Y - Q.Y) <= Tolerance && FMath::Abs(P.Z - Q.Z) <= Tolerance
				&& FMath::Abs(P.W - Q.W) <= Tolerance;
		};
		return Within(A, B) || Within(A, -B);
	}

	// Whether the node still sits where its shared record puts it (translation, rotation and scale).
	// The engine does not hand back a placement exactly as it was set: a scene component holds its
	// rotation as pitch, yaw and roll, and below a turned parent a relative placement is passed
	// through world space and back. Both add rounding, which must not count as a move: otherwise
	// every such node would be written under a fresh key, drifting a little, on every save.
	bool IsSamePlacement(const FTransform& Record, const FTransform& Live)
	{
		const FQuat QR = Record.GetRotation();
		const FQuat QL = Live.GetRotation();
		return Record.GetTranslation().Equals(Live.GetTranslation(), LocationTolerance)
			&& (IsSameQuat(QR, QL, RotationTolerance) || IsSameQuat(QR.Rotator().Quaternion(), QL, 0.0))
			&& Record.GetScale3D().Equals(Live.GetScale3D(), ScaleTolerance);
	}

	void WriteAttributes(const FVornicAttributes& Attributes, VornicProtoBuf::SceneNode& Out)
	{
		for (const FString& Category : Attributes.GetCategories())
		{
			for (const FString& Name : Attributes.GetCategoryNames(Category))
			{
				VornicProtoBuf::Triplet& Triplet = *Out.add_attributes();
				Triplet.set_first(ToUtf8(Category));
				Triplet.set_second(ToUtf8(Name));
				Triplet.set_third(ToUtf8(Attributes.GetValueFromCategory(Category, Name).Get(FString())));
			}
		}
	}
}

bool VornicProtobufWriter::ProcessNode(AVornicTransformNode* Node, VornicProtoBuf::SceneGraph* Graph)
{
	if (!IsValid(Node) || !Graph || AnnotationNodes.Contains(Node))
	{
		return true;
	}
	AVornic3DObjectNode* Object3D = Cast<AVornic3DObjectNode>(Node);

	VornicProtoBuf::SceneNode Record;
	if (Node->NodeHasAttribute(TEXT("SimulatePhysics")) && Node->IsNodeSimulatingPhysics())
	{
		Node->SetNodeSimulatePhysics(false);
		PhysicsPausedNodes.Add(Node);
	}

	const UVornicViewerSceneManager* SceneManager = GameState ? GameState->GetSceneManager() : nullptr;
	const AActor* SceneRoot = SceneManager ? SceneManager->GetTheScene() : nullptr;
	if (const AVornicTransformNode* Parent = Node->GetParentNode(); Parent && Parent != SceneRoot)
	{
		Record.set_parentguid(ToUtf8(RemapGuid(Parent->GetEntityGuid())));
	}

	// The shared record is written while the node still sits where the record says; a node moved
	// away from it, or one without a record, gets a transform of its own under a fresh key.
	const TSharedPtr<FVornicTransform> Shared = Node->GetVornicTransform();
	const USceneComponent* Base = Node->GetRootComponent();
	const FTransform Live = Base ? Base->GetRelativeTransform() : FTransform::Identity;
	FVornicGUID TransformGuid;
	if (Shared && IsSamePlacement(Shared->GetTransform(), Live))
	{
		TransformGuid = Shared->GetEntityGuid();
		processTransform(Shared->ToMatrix(), TransformGuid, Graph);
	}
	else
	{
		const int32 PackageID = Shared ? Shared->GetEntityGuid().PackageID : Node->GetEntityGuid().PackageID;
		TransformGuid = FVornicGUID::Generate(PackageID);
		if (Shared)
		{
			TransformCopies.Add(Shared->GetEntityGuid(), Shared->GetEntityGuid());
			TransformCopies.Add(Shared->GetEntityGuid(), TransformGuid);
		}
		processTransform(Live.ToMatrixWithScale(), TransformGuid, Graph);
	}

	Record.set_transformguid(ToUtf8(RemapGuid(TransformGuid)));
	Record.set_name(ToUtf8(Node->GetNodeName()));
	Record.set_guid(ToUtf8(RemapGuid(Node->GetEntityGuid())));
	Record.set_visibile(Node->IsVisible(false));
	WriteAttributes(Node->GetAttributes(), Record);
	if (VornicProtoBuf::Action* Action = processAction(Node->GetInteractionComponent(TriggerChannel::Channel1)))
	{
		Record.set_allocated_action(Action);
	}

	// The first class that matches decides the node's own record.
	if (Object3D)
	{
		ProcessNode3D(Object3D, &Record, Graph);
	}
	else if (AVornicClippingNode* Clip = Cast<AVornicClippingNode>(Node))
	{
		ProcessNodeClip(Clip, &Record, Graph);
	}
	else if (AVornicEmitterNode* Emitter = Cast<AVornicEmitterNode>(Node))
	{
		ProcessNodeEmitter(Emitter, &Record, Graph);
	}
	else if (AVornicLightSourceNode* Light = Cast<AVornicLightSourceNode>(Node))
	{
		if (!ProcessNodeLightNode(Light, &Record, Graph))
		{
			UE_LOG(LogVornicNodeWriter, Warning, TEXT("A light without its light is left out of the document with its subtree: %s"), *Node->GetNodeName());
			return false;
		}
	}
	else if (AVornicVRCamera* Camera = Cast<AVornicVRCamera>(Node))
	{
		ProcessNodeVRCamera(Camera, &Record, Graph);
	}
	else if (AVornicWebBrowserNode* Browser = Cast<AVornicWebBrowserNode>(Node))
	{
		ProcessWebBrowser(Browser, &Record, Graph);
	}
	else if (AVornicInteractivePanelNode* Panel = Cast<AVornicInteractivePanelNode>(Node))
	{
		ProcessInteractivePanel(Panel, &Record, Graph);
	}
	else if (AVornicVariableWriterNode* Writer = Cast<AVornicVariableWriterNode>(Node))
	{
		ProcessVariableWriter(Writer, &Record, Graph);
	}
	else if (AVornicSceneStateListerNode* Lister = Cast<AVornicSceneStateListerNode>(Node))
	{
		ProcessSceneStateLister(Lister, &Record, Graph);
	}
	else if (AVornicSurveillanceCameraNode* Surveillance = Cast<AVornicSurveillanceCameraNode>(Node))
	{
		ProcessSurveillanceCamera(Surveillance, &Record, Graph);
	}
	else if (AVornicQuizNode* Quiz = Cast<AVornicQuizNode>(Node))
	{
		ProcessQuiz(Quiz, &Record, Graph);
	}
	else if (AVornic3DBranchBillboardNode* Branch = Cast<AVornic3DBranchBillboardNode>(Node))
	{
		ProcessBranchBillboard(Branch, &Record, Graph);
	}
	else if (AVornicVRHandsNode* Hands = Cast<AVornicVRHandsNode>(Node))
	{
		ProcessVRHands(Hands, &Record, Graph);
	}
	else if (AVornicVRMaskNode* Mask = Cast<AVornicVRMaskNode>(Node))
	{
		ProcessVRMask(Mask, &Record, Graph);
	}
	else if (AVornicVRAdjacentObjectNode* Adjacent = Cast<AVornicVRAdjacentObjectNode>(Node))
	{
		ProcessVRAdjacentObject(Adjacent, &Record, Graph);
	}
	else if (AVornicRopeNode* Rope = Cast<AVornicRopeNode>(Node))
	{
		ProcessRope(Rope, &Record, Graph);
	}
	else if (AVornic3DSoundNode* Sound = Cast<AVornic3DSoundNode>(Node))
	{
		Process3DSound(Sound, &Record, Graph);
	}
	else if (AVornicSkeletalJointNode* Joint = Cast<AVornicSkeletalJointNode>(Node))
	{
		ProcessNodeJoint(Joint, &Record, Graph);
	}
	else if (AVornicGaussianSplatNode* Splat = Cast<AVornicGaussianSplatNode>(Node))
	{
		ProcessGaussianSplat(Splat, &Record, Graph);
	}
	else if (AVornicSocketNode* Socket = Cast<AVornicSocketNode>(Node))
	{
		ProcessSocketNode(Socket, &Record, Graph);
	}
	else if (AVornic3DBillboardNode* Billboard = Cast<AVornic3DBillboardNode>(Node->GetChildAt(0)))
	{
		// A node of no other kind whose first child is a billboard carries the billboard's record; the
		// child itself is written as a mesh node when the walk reaches it. The rule comes after every
		// kind of its own, which a billboard child must not cost its record (a node has one record).
		ProcessBillboard(Billboard, &Record, Graph);
	}

	*Graph->add_scenenodes() = MoveTemp(Record);

	for (const TWeakObjectPtr<AVornicTransformNode>& Child : Node->GetChildren())
	{
		if (AVornicTransformNode* Live = Child.Get())
		{
			ProcessNode(Live, Graph);
		}
	}
	return true;
}

bool VornicProtobufWriter::processTransform(const FMatrix& Matrix, const FVornicGUID& TransformGuid, VornicProtoBuf::SceneGraph* Graph)
{
	if (IsWritten(TransformGuid))
	{
		return true;
	}
	VornicProtoBuf::Transform& Out = *Graph->add_transforms();
	Out.set_guid(ToUtf8(RemapGuid(TransformGuid)));
	VornicWriterConvert::WriteMatrix(Matrix, *Out.mutable_transformmatrix());
	MarkWritten(TransformGuid);
	return true;
}

VornicProtoBuf::Action* VornicProtobufWriter::processAction(UVornicActionComponent* Component)
{
	return processAction(Component, 0);
}

VornicProtoBuf::Action* VornicProtobufWriter::processAction(UVornicActionComponent* Component, int32 Depth)
{
	// Actions the event system made for itself are not part of the document; nesting is bounded.
	if (!Component || Depth > 64 || Component->GetName().Contains(TEXT("EventFakeAction")))
	{
		return nullptr;
	}
	std::unique_ptr<VornicProtoBuf::Action> Action = std::make_unique<VornicProtoBuf::Action>();
	VornicProtoBuf::BasicAction& Basic = *Action->mutable_basicaction();
	if (const UVornicActionURLComponent* Url = Cast<UVornicActionURLComponent>(Component))
	{
		Basic.mutable_url()->set_url(ToUtf8(Url->URL));
	}
	else if (const UVornicActionMessageBoxComponent* Box = Cast<UVornicActionMessageBoxComponent>(Component))
	{
		Basic.mutable_messagebox()->set_title(ToUtf8(Box->Title));
		Basic.mutable_messagebox()->set_text(ToUtf8(Box->Text));
	}
	else if (const UVornicActionSceneStateComponent* SceneState = Cast<UVornicActionSceneStateComponent>(Component))
	{
		VornicProtoBuf::BasicActionSceneState& Out = *Basic.mutable_scenestate();
		// Scene states are always named and keyed in documents, never chosen by index.
		Out.set_byindex(false);
		Out.set_index(4294967295u);
		Out.set_name(ToUtf8(SceneState->StateName));
		// An action that names its state only by name (or index) is saved with the state's key.
		FVornicGUID StateGuid = SceneState->GetGUID();
		if (!StateGuid.IsValid())
		{
			if (const AVornicSceneState* Found = SceneState->GetSceneState(GameState); IsValid(Found))
			{
				StateGuid = Found->GetEntityGuid();
			}
		}
		Out.set_guid(ToUtf8(RemapGuid(StateGuid)));
	}
	else if (const UVornicActionMultiActionComponent* Multi = Cast<UVornicActionMultiActionComponent>(Component))
	{
		VornicProtoBuf::BasicActionMultiAction& Out = *Basic.mutable_multi();
		for (UVornicActionComponent* Sub : Multi->GetSubActions())
		{
			if (VornicProtoBuf::Action* SubAction = processAction(Sub, Depth + 1))
			{
				Out.mutable_actions()->AddAllocated(SubAction);
			}
		}
		// A multi-action with nothing writable is left out whole.
		if (Out.actions_size() == 0)
		{
			return nullptr;
		}
		Out.set_triggermode(VornicProtoBuf::BasicActionMultiAction::TriggerMode(int32(Multi->GetTriggeringMode())));
		Out.set_currentindex(Multi->GetCurrentIndex());
	}
	else if (const UVornicActionSoundComponent* Sound = Cast<UVornicActionSoundComponent>(Component))
	{
		VornicProtoBuf::BasicActionSound& Out = *Basic.mutable_sound();
		Out.set_filename(ToUtf8(GetRenamedFile(Sound->FileName)));
		Out.set_loop(Sound->bLoop);
		Out.set_startactive(Sound->bStartActive);
	}
	else if (const UVornicActionPlaySequenceComponent* Sequence = Cast<UVornicActionPlaySequenceComponent>(Component))
	{
		VornicProtoBuf::BasicActionPlaySequence& Out = *Basic.mutable_sequence();
		FVornicGUID SequenceGuid = Sequence->SequenceGUID;
		if (!SequenceGuid.IsValid())
		{
			if (const AVornicAnimationSequence* Found = Sequence->GetAnimationSequence(GameState); IsValid(Found))
			{
				SequenceGuid = Found->GetEntityGuid();
			}
		}
		Out.set_sequenceguid(ToUtf8(RemapGuid(SequenceGuid)));
		Out.set_name(ToUtf8(Sequence->SequenceName));
		Out.set_loop(Sequence->bLoop);
		Out.set_startactive(Sequence->bStartActive);
	}
	else if (const UVornicActionPlayAnimationComponent* Play = Cast<UVornicActionPlayAnimationComponent>(Component))
	{
		VornicProtoBuf::BasicActionPlayAnimation& Out = *Basic.mutable_play();
		Out.set_fullanimation(Play->bFullAnimation);
		Out.set_startframe(Play->StartFrame);
		Out.set_endframe(Play->EndFrame);
	}
	else if (Cast<UVornicActionStopAnimationComponent>(Component))
	{
		Basic.mutable_stop();
	}
	else if (const UVornicActionImportModel* Import = Cast<UVornicActionImportModel>(Component))
	{
		Basic.mutable_importmodel()->set_url(ToUtf8(Import->GetUrl()));
	}
	else if (const UVornicActionLoadScene* Load = Cast<UVornicActionLoadScene>(Component))
	{
		Basic.mutable_loadscene()->set_url(ToUtf8(Load->GetUrl()));
	}
	else
	{
		return nullptr;
	}
	return Action.release();
}
