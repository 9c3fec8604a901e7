// Transforms and lights of a scene graph, then the node pass: one record per scene node with its shared
// fields, attributes and actions, filled by the reader of its kind.
#include "Collision/WorldBounds.h"
#include "Data/VornicTransform.h"
#include "Dom/JsonObject.h"
#include "Misc/Paths.h"
#include "Policies/CondensedJsonPrintPolicy.h"
#include "Readers/VornicProtoSimReader.h"
#include "Readers/VornicReaderConvert.h"
#include "Readers/VornicReaderPackage.h"
#include "SceneNodes/VornicLight.h"
#include "Serialization/JsonReader.h"
#include "Serialization/JsonSerializer.h"
#include "Serialization/JsonWriter.h"

#include "Section.pb.h"

using namespace VornicReaderConvert;

// Each transform is stored under the key made from its guid, and ProcessSceneNode fetches it again
// through the node's transformguid. This pass therefore belongs before the node pass, where a node
// that finds no transform takes the identity matrix.
void FVornicProtoSimReader::ProcessSceneGraphTransforms(const VornicProtoBuf::SceneGraph& Graph)
{
	FVornicReaderPackageManager& Manager = *PackageManager;
	for (const VornicProtoBuf::Transform& Source : Graph.transforms())
	{
		TSharedPtr<FVornicLoadedData> Record;
		FVornicTransform* Transform = Manager.CreateVornicObject<FVornicTransform, FVornicLoadedData>(Manager.CreateGuid(Text(Source.guid())), Record);
		// A node's place and scale are held within the world's bounds.
		FMatrix Local = Matrix(Source.transformmatrix());
		// Hold works on Local itself, so it has to run before SetTransform takes the matrix. Each
		// transform adds at most one to the count.
		HeldPastWorldBounds += FWorldBounds::Hold(Local) ? 1 : 0;
		Transform->SetTransform(Local, false, false, true);
		Manager.FinishLoad(Record);
	}
}

// Lights are kept apart from the nodes that show them: FillLight later links a light node to its
// light through the same guid key.
void FVornicProtoSimReader::ProcessSceneGraphLights(const VornicProtoBuf::SceneGraph& Graph)
{
	FVornicReaderPackageManager& Manager = *PackageManager;
	for (const VornicProtoBuf::Light& Source : Graph.lights())
	{
		TSharedPtr<FVornicLoadedLight> Record;
		Manager.CreateVornicObject<FVornicLight, FVornicLoadedLight>(Manager.CreateGuid(Text(Source.guid())), Record);
		if (Source.has_basiclight())
		{
			Record->BasicLight = ProcessBasicLight(Source.basiclight());
			// The inner record is finished before the light that points to it; a light without a
			// basic part skips both steps.
			Manager.FinishLoad(Record->BasicLight);
		}
		Manager.FinishLoad(Record);
	}
}

// Returns a filled but unfinished record, which the caller hands to FinishLoad. It is made under
// the invalid key because it is reached through its light's BasicLight field and not by a lookup.
TSharedPtr<FVornicLoadedBasicLight> FVornicProtoSimReader::ProcessBasicLight(const VornicProtoBuf::BasicLight& Basic)
{
	TSharedPtr<FVornicLoadedBasicLight> Record = PackageManager->CreateObjectData<FVornicLoadedBasicLight>(FVornicGUID::InvalidGUID);
	// A pitch of -90 points the light straight down. Spot, point and directional lights keep it;
	// area lights, and profile lights whose file path was accepted, turn to +90 below.
	Record->Rotation = FRotator(-90.0, 0.0, 0.0).Quaternion();
	// A negative power gives no light (and no NaN attenuation).
	const float Power = FMath::Max(float(Basic.lightpower()), 0.0f);
	switch (Basic.SpecializedLight_case())
	{
	case VornicProtoBuf::BasicLight::kSpotlight:
		Record->LightType = FVornicLoadedBasicLight::Spot;
		// Both cone angles are a quarter of the source angle, the inner one narrowed by the blend.
		// With an angle of 80 and a blend of 0.5 the outer becomes 20 and the inner 10; a blend of
		// 0 makes them equal.
		Record->OuterConeAngle = Basic.spotlight().coneangle() * 0.25;
		Record->InnerConeAngle = (1.0 - Basic.spotlight().blend()) * Basic.spotlight().coneangle() * 0.25;
		// The radius grows with the root of the power: 50 gives 100 and 200 gives 200, so four
		// times the power doubles the reach. The root needs the clamp above, as a negative power
		// would make it NaN.
		Record->AttenuationRadius = FMath::Sqrt(Power * 200.0f);
		break;
	case VornicProtoBuf::BasicLight::kIeslight:
	{
		Record->LightType = FVornicLoadedBasicLight::IESProfile;
		Record->IESBrightnessScale = float(Basic.ieslight().lightpowermultiplier());
		const FString Name = Text(Basic.ieslight().iesfilename());
		if (!Name.IsEmpty())
		{
			// The profile lies in the document's folder; a name leaving it gives no profile.
			if (FVornicReaderPackageManager::ResolveInside(FileDirectory, Name, Record->IESProfilePath))
			{
				// Turned only once a profile path was accepted. With an empty or refused name the
				// light is still of the IESProfile type but keeps the downward rotation.
				Record->Rotation = FRotator(90.0, 0.0, 0.0).Quaternion();
			}
		}
		break;
	}
	case VornicProtoBuf::BasicLight::kPointlight:
		Record->LightType = FVornicLoadedBasicLight::Point;
		Record->AttenuationRadius = FMath::Sqrt(Power * 200.0f);
		break;
	case VornicProtoBuf::BasicLight::kDirectionallight:
		Record->LightType = FVornicLoadedBasicLight::Directional;
		break;
	case VornicProtoBuf::BasicLight::kArealight:
		Record->LightType = FVornicLoadedBasicLight::Area;
		Record->Rotation = FRotator(90.0, 0.0, 0.0).Quaternion();
		break;
	default:
		// Also reached when the message holds no specialized light at all; colour, intensity and
		// shadows are still filled in below.
		Record->LightType = FVornicLoadedBasicLight::None;
		break;
	}
	Record->LightColor = Color(Basic.lightcolor());
	Record->Intensity = Power;
	Record->bCastShadows = !Basic.noshadowcasting();
	return Record;
}

// Builds the skeleton trees from the joint nodes alone, ahead of their own node records, which
// ProcessSceneGraphNodes makes through the kNodeSkeletalJoint row.
void FVornicProtoSimReader::PreProcessSceneGraphNodes(const VornicProtoBuf::SceneGraph& Graph)
{
	for (const VornicProtoBuf::SceneNode& Node : Graph.scenenodes())
	{
		if (Node.SubType_case() == VornicProtoBuf::SceneNode::kNodeSkeletalJoint)
		{
			PreProcessSkeletonJointNode(Node);
		}
	}
	for (const TSharedPtr<FVornicLoadedSkeletonTable>& Record : SkeletonNodes.Records)
	{
		// Finished only after every joint was read, since a later joint may still hang itself
		// under a tree that was started early.
		PackageManager->FinishLoad(Record);
	}
	// Only the list of records is emptied. The joints stay in Nodes and can still be found by key
	// in NodesByGuid.
	SkeletonNodes.Records.Reset();
}

namespace
{
using VornicProtoBuf::SceneNode;

// One row of the node dispatch: the record made for a SubType member and the step that fills its own
// fields after the shared ones.
struct FNodeKind
{
	SceneNode::SubTypeCase Case;
	// The record comes back as the shared base type, so Fill has to cast it down again. Create and
	// Fill of one row must therefore name the same record type.
	TSharedPtr<FVornicLoadedNodeData> (*Create)(FVornicReaderPackageManager&, const FVornicGUID&);
	void (*Fill)(FVornicProtoSimReader&, FVornicLoadedNodeData*, const SceneNode&);
};

// Gives every record type a function of one signature, so that its address fits the Create column;
// the pointer is converted to the base type on return.
template <typename T>
TSharedPtr<FVornicLoadedNodeData> Make(FVornicReaderPackageManager& Manager, const FVornicGUID& Key)
{
	return Manager.CreateActorData<T>(Key);
}

// Step is a template argument, which turns each reader method into a plain function that fits the
// Fill column. The static_cast is not checked at run time and holds only while the row's Create
// made a T.
template <typename T, void (FVornicProtoSimReader::*Step)(T*, const SceneNode&)>
void FillBy(FVornicProtoSimReader& Reader, FVornicLoadedNodeData* Record, const SceneNode& Node)
{
	(Reader.*Step)(static_cast<T*>(Record), Node);
}

// The node gets a reference to the light found under the guid key, not the light's values, so the
// light itself is described in one place.
void FillLight(FVornicProtoSimReader& Reader, FVornicLoadedNodeData* Record, const SceneNode& Node)
{
	FVornicReaderPackageManager& Manager = *Reader.PackageManager;
	static_cast<FVornicLoadedLightNodeData*>(Record)->Light = Manager.MapReferenceEntity<FVornicLight>(Manager.CreateGuid(Text(Node.nodelight().lightguid())));
}

void FillMask(FVornicProtoSimReader&, FVornicLoadedNodeData* Record, const SceneNode& Node)
{
	static_cast<FVornicLoadedVRMaskData*>(Record)->bEquipOnSceneStart = Node.nodevrmask().equipped();
}

// The active state lands in bEquipOnSceneStart, the same field name that FillMask sets from the
// mask's equipped state.
void FillAdjacent(FVornicProtoSimReader&, FVornicLoadedNodeData* Record, const SceneNode& Node)
{
	FVornicLoadedVRAdjacentObjectData* Adjacent = static_cast<FVornicLoadedVRAdjacentObjectData*>(Record);
	Adjacent->bEquipOnSceneStart = Node.nodevradjacentobjects().isactive();
	Adjacent->bIsAbleToToggle = Node.nodevradjacentobjects().isabletotoggle();
}

void FillBranch(FVornicProtoSimReader&, FVornicLoadedNodeData* Record, const SceneNode& Node)
{
	static_cast<FVornicLoadedBranchBillboardData*>(Record)->Normal = Mirrored(Node.nodebranchbillboard().normal());
}

// Takes the record type once and passes it to both Make and FillBy, so the two columns of a row
// cannot disagree. Rows written out by hand have to keep that match themselves.
#define VORNIC_NODE_KIND(Case, Record, Step) {SceneNode::Case, &Make<Record>, &FillBy<Record, &FVornicProtoSimReader::Step>}
// Each case appears in one row. The two 3D object cases are absent on purpose, because
// ProcessSceneGraphNodes sends them to Process3DNodeTypes before it looks here.
const FNodeKind NodeKinds[] = {
	{SceneNode::kNodeLight, &Make<FVornicLoadedLightNodeData>, &FillLight},
	VORNIC_NODE_KIND(kNodeEmitter, FVornicLoadedEmitterNodeData, ProcessEmitterNode),
	VORNIC_NODE_KIND(kNodeClipPlane, FVornicLoadedClipNodeData, ProcesClippingPlaneNode),
	VORNIC_NODE_KIND(kNodeVRCam, FVornicLoadedVRCamNodeData, ProcessVRCameraNode),
	VORNIC_NODE_KIND(kNodeAnnotation, FVornicLoadedAnnotationData, ProcessAnnotationNode),
	VORNIC_NODE_KIND(kNodeWebBrowser, FVornicLoadedWebBrowserData, ProcessWebBrowserNode),
	VORNIC_NODE_KIND(kNode3DSound, FVornicLoaded3DSoundData, Process3DSoundNode),
	VORNIC_NODE_KIND(kNodeSkeletalJoint, FVornicLoadedSkeletonJointData, ProcessSkeletonJointNode),
	VORNIC_NODE_KIND(kNodeSurveillanceCamera, FVornicLoadedSurveillanceCameraData, ProcessSurveillanceCameraNode),
	VORNIC_NODE_KIND(kNodeVariableWriter, FVornicLoadedVariableWriterData, ProcessVariableWriterNode),
	VORNIC_NODE_KIND(kNodeRope, FVornicLoadedRopeData, ProcessRopeNode),
	VORNIC_NODE_KIND(kNodeBillboard, FVornicLoadedBillboardData, ProcessBillboardNode),
	VORNIC_NODE_KIND(kNodeSceneStateLister, FVornicLoadedSceneStateListerData, ProcessSceneStateListerNode),
	VORNIC_NODE_KIND(kNodeVRHands, FVornicLoadedVRHandsData, ProcessVRHandsNode),
	{SceneNode::kNodeVRMask, &Make<FVornicLoadedVRMaskData>, &FillMask},
	{SceneNode::kNodeVRAdjacentObjects, &Make<FVornicLoadedVRAdjacentObjectData>, &FillAdjacent},
	VORNIC_NODE_KIND(kNodeQuiz, FVornicLoadedQuizNodeData, ProcessQuizNode),
	VORNIC_NODE_KIND(kNodeSnappingSocket, FVornicLoadedSocketNodeData, ProcessSocketNode),
	{SceneNode::kNodeBranchBillboard, &Make<FVornicLoadedBranchBillboardData>, &FillBranch},
	VORNIC_NODE_KIND(kNodeGaussianSplat, FVornicLoadedGaussianSplatData, ProcessGaussianSplatNode),
	VORNIC_NODE_KIND(kNodeInteractivePanel, FVornicLoadedInteractivePanelData, ProcessInteractivePanelNode),
};
#undef VORNIC_NODE_KIND

// Whether a record found under a parent key is a scene node's record.
bool IsNodeRecord(const FVornicLoadedData& Record)
{
	// The kind has to be tested before the cast below, which is only valid for an actor record.
	if (Record.GetType() != EVornicLoadedKind::Actor)
	{
		return false;
	}
	const int32 Kind = static_cast<const FVornicLoadedActorData&>(Record).GetLoadedActorType();
	// This is a range test, so it leans on the order of the enum: a node kind numbered outside
	// Node to GaussianSplat would not be accepted as a parent.
	return Kind >= EVornicLoadedActorKind::Node && Kind <= EVornicLoadedActorKind::GaussianSplat;
}
} // namespace

// Each record is created, given its shared fields, then its own fields, and finished last. World
// matrices are built on the way, so a parent has to stand before its children in the list for its
// matrix to reach them.
void FVornicProtoSimReader::ProcessSceneGraphNodes(const VornicProtoBuf::SceneGraph& Graph)
{
	FVornicReaderPackageManager& Manager = *PackageManager;
	const int32 Count = Graph.scenenodes_size();
	for (int32 Index = 0; Index < Count; ++Index)
	{
		SendProgressWithin(FProtoSimReaderProgress::LoadingNodes, FProtoSimReaderProgress::LoadingEnvironment, Index, Count);
		const SceneNode& Node = Graph.scenenodes(Index);
		const FVornicGUID Key = Manager.CreateGuid(Text(Node.guid()));
		const SceneNode::SubTypeCase Case = Node.SubType_case();
		// These nodes leave the common path because their record type depends on the payload as
		// well as the case. Process3DNodeTypes finishes its own records, hence the continue.
		if (Case == SceneNode::kNode3DObject || Case == SceneNode::kNode3DObjectPacked)
		{
			Process3DNodeTypes(Node, Key);
			continue;
		}
		const FNodeKind* Kind = nullptr;
		for (const FNodeKind& Entry : NodeKinds)
		{
			// The loop runs to the end without a break; as no case is listed twice, at most one
			// row can match, and Kind stays null for an unlisted case.
			Kind = Entry.Case == Case ? &Entry : Kind;
		}
		// A member the dispatch does not know gives a plain node.
		TSharedPtr<FVornicLoadedNodeData> Record = Kind ? Kind->Create(Manager, Key) : Make<FVornicLoadedNodeData>(Manager, Key);
		ProcessSceneNode(Record.Get(), Node);
		if (Kind)
		{
			Kind->Fill(*this, Record.Get(), Node);
		}
		Manager.FinishLoad(Record);
	}
}

// A liquid passes through the same shared and 3D object steps as any other 3D node and adds its
// own step after them. The two paths differ in the record type, which must be settled at creation.
void FVornicProtoSimReader::Process3DNodeTypes(const VornicProtoBuf::SceneNode& Node, const FVornicGUID& Key)
{
	FVornicReaderPackageManager& Manager = *PackageManager;
	if (Node.SubType_case() == VornicProtoBuf::SceneNode::kNode3DObjectPacked && Node.node3dobjectpacked().has_node3dliquid())
	{
		TSharedPtr<FVornicLoaded3DLiquidData> Record = Manager.CreateActorData<FVornicLoaded3DLiquidData>(Key);
		ProcessSceneNode(Record.Get(), Node);
		Process3DObjectNode(Record.Get(), Node);
		Process3DLiquidNode(Record.Get(), Node.node3dobjectpacked());
		Manager.FinishLoad(Record);
		return;
	}
	TSharedPtr<FVornicLoaded3DNodeData> Record = Manager.CreateActorData<FVornicLoaded3DNodeData>(Key);
	ProcessSceneNode(Record.Get(), Node);
	Process3DObjectNode(Record.Get(), Node);
	Manager.FinishLoad(Record);
}

// The order inside matters: attributes are stored first, because both the action's channel and
// ProcessSceneNodeAttributes read them. The parent key is settled early and serves twice, for the
// parent record and for the parent's world matrix.
void FVornicProtoSimReader::ProcessSceneNode(FVornicLoadedNodeData* Record, const VornicProtoBuf::SceneNode& Node)
{
	FVornicReaderPackageManager& Manager = *PackageManager;
	FVornicGUID ParentKey = Manager.CreateGuid(Text(Node.parentguid()));
	Record->bGrabbable = false;
	Record->bAttachViewerStartAllowed = Version >= 10332;
	if (!ParentKey.IsValid())
	{
		// A node without a parent hangs under the document node, whose matrix SetupSceneGraph
		// stored under this key. At a world scale of 1 that matrix scales by 100, so a local
		// offset of 2 ends up at 200.
		ParentKey = Manager.Package->PackageGUID;
	}
	for (const VornicProtoBuf::Triplet& Attribute : Node.attributes())
	{
		// The value may be a reference written as JSON, which then gets this package's id; other
		// text is stored as it is.
		Record->Attributes.SetValueInCategory(Text(Attribute.first()), Text(Attribute.second()), ProcessReferenceGUIDAttribute(Text(Attribute.third())));
	}
	if (Node.has_action())
	{
		FString Unused;
		// Only the presence of the attribute counts. Its text goes to Unused, so a Trigger
		// attribute holding "false" still selects Channel2.
		const bool bTrigger = Record->GetValue(Unused, TEXT("Trigger"), FString());
		if (FVornicLoadedActionPtr Action = ProcessAction(Node.action(), false))
		{
			Action->Channel = bTrigger ? TriggerChannel::Channel2 : TriggerChannel::Channel1;
			Manager.FinishLoad(Action);
			Record->Actions.Add(Action);
		}
	}
	// Runs after the node's own action was added, so grab and climb actions follow it in Actions.
	ProcessSceneNodeAttributes(Record);
	Record->Name = Text(Node.name());
	// The key can belong to a record that is no scene node, so the result is kept only after
	// IsNodeRecord has accepted it.
	const TSharedPtr<FVornicLoadedNodeData> Parent = Manager.MapEntity<FVornicLoadedNodeData>(ParentKey);
	// A node named as its own parent keeps none (it would also hold itself alive).
	Record->Parent = Parent && Parent.Get() != Record && IsNodeRecord(*Parent) ? Parent : nullptr;
	Record->bVisible = Node.visibile();
	Record->bDefaultPivot = Node.defaultpivot();
	Record->bFixedPivot = Node.fixedpivot();
	Record->TransformReference = Manager.MapReferenceEntity<FVornicTransform>(Manager.CreateGuid(Text(Node.transformguid())));
	const FVornicTransform* Transform = Record->TransformReference ? Record->TransformReference->Get<FVornicTransform>() : nullptr;
	FMatrix World = Transform ? Transform->ToMatrix() : FMatrix::Identity;
	if (const FMatrix* ParentWorld = NodeMatrices.Find(ParentKey))
	{
		// The engine multiplies row vectors, so the local matrix stands on the left and is applied
		// first. With a parent scale of 100, a local offset of 2 becomes 200; the other order
		// would leave it at 2.
		World = World * *ParentWorld;
	}
	// A node without a key takes no entry: under the invalid key it would stand in for the document
	// node of a package that has no key of its own.
	if (Record->GUID.IsValid())
	{
		NodeMatrices.Add(Record->GUID, World);
	}
	// Children build on the full matrix in NodeMatrices and not on this value, since an FTransform
	// holds only translation, rotation and scale and cannot carry shear.
	Record->GlobalTransform = FTransform(World);
	if (!Record->bDefaultPivot)
	{
		Record->PivotTransform = FTransform(Matrix(Node.pivotmatrix()));
	}
}

// Turns well-known attributes into flags, tags and extra actions. The actions made here all use
// Channel0, apart from the node's own action on Channel1 or Channel2.
void FVornicProtoSimReader::ProcessSceneNodeAttributes(FVornicLoadedNodeData* Record)
{
	FVornicReaderPackageManager& Manager = *PackageManager;
	const FString Empty;
	if (Record->Attributes.HasName(TEXT("ViewerSearchable")))
	{
		Record->bViewerSearchable = true;
	}
	FString Value;
	// A Grabable attribute shuts out Climbable whatever its value: with "false" the node becomes
	// neither grabbable nor climbable through this chain.
	if (Record->GetValue(Value, TEXT("Grabable"), Empty))
	{
		if (Value.Equals(TEXT("true"), ESearchCase::IgnoreCase))
		{
			Record->bGrabbable = true;
			TSharedPtr<FVornicLoadedGrabAction> Grab = Manager.CreateVornicActionData<FVornicLoadedGrabAction>();
			Grab->Channel = TriggerChannel::Channel0;
			Manager.FinishLoad(Grab);
			Record->Actions.Add(Grab);
		}
	}
	else if (Record->GetValue(Value, TEXT("Climbable"), Empty))
	{
		Record->bClimbable = true;
		TSharedPtr<FVornicLoadedClimbAction> Climb = Manager.CreateVornicActionData<FVornicLoadedClimbAction>();
		Climb->Channel = TriggerChannel::Channel0;
		Manager.FinishLoad(Climb);
		Record->Actions.Add(Climb);
	}
	FString Sequence;
	// Independent of the chain above, so a node with both attributes gets a grab action and a grab
	// sequence action. An empty sequence name counts as none.
	if (Record->GetValue(Sequence, TEXT("GrabableSequence"), Empty) && !Sequence.IsEmpty())
	{
		FString SequenceGuid;
		FString ScaleText;
		Record->GetValue(SequenceGuid, TEXT("GrabableSequenceGuid"), Empty);
		Record->GetValue(ScaleText, TEXT("GrabableSequenceScale"), Empty);
		Record->bGrabbable = true;
		float Scale = FCString::Atof(*ScaleText);
		// Atof gives 0 for empty or non-numeric text, so a missing scale becomes 1, as does a
		// written 0; "0.5" stays 0.5.
		if (Scale == 0.0f)
		{
			Scale = 1.0f;
		}
		TSharedPtr<FVornicLoadedGrabSeqAction> GrabSeq = Manager.CreateVornicActionData<FVornicLoadedGrabSeqAction>();
		GrabSeq->Channel = TriggerChannel::Channel0;
		GrabSeq->SequenceName = Sequence;
		// The name is changed in place, so it must have been assigned before this call.
		Manager.RemapUniName(GrabSeq->SequenceName);
		GrabSeq->SequenceGUID = Manager.CreateGuid(SequenceGuid);
		GrabSeq->Scale = Scale;
		Manager.FinishLoad(GrabSeq);
		Record->Actions.Add(GrabSeq);
	}
	if (Record->GetValue(Value, TEXT("SimulatePhysics"), Empty))
	{
		Record->Tags.Add(TEXT("SimulatePhysics"));
	}
}

// Only a JSON object with both a type and a guid field is rewritten; text that fails to parse, or
// lacks either field, comes back unchanged.
FString FVornicProtoSimReader::ProcessReferenceGUIDAttribute(FString Value) const
{
	// A cheap test that spares ordinary text the parser. Leading spaces are ignored for the test
	// but kept in the returned value.
	if (Value.IsEmpty() || !Value.TrimStart().StartsWith(TEXT("{")))
	{
		return Value;
	}
	TSharedPtr<FJsonObject> Object;
	const TSharedRef<TJsonReader<>> Reader = TJsonReaderFactory<>::Create(Value);
	if (!FJsonSerializer::Deserialize(Reader, Object) || !Object.IsValid() || !Object->HasField(TEXT("type")) || !Object->HasField(TEXT("guid")))
	{
		return Value;
	}
	// Replaces a package_id that the text already carried, so the reference names the package
	// being read now.
	Object->SetNumberField(TEXT("package_id"), double(PackageManager->GetPackageID()));
	FString Written;
	const TSharedRef<TJsonWriter<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>> Writer = TJsonWriterFactory<TCHAR, TCondensedJsonPrintPolicy<TCHAR>>::Create(&Written);
	if (!FJsonSerializer::Serialize(Object.ToSharedRef(), Writer))
	{
		return Value;
	}
	return Written;
}

// The result tells a missing attribute from an empty one. OutValue is cleared when nothing is
// found, so a caller cannot keep a default in it. The name comes first here, while the attribute
// store takes the category first.
bool FVornicLoadedNodeData::GetValue(FString& OutValue, const FString& Name, const FString& Category) const
{
	const TOptional<FString> Found = Attributes.GetValueFromCategory(Category, Name);
	OutValue = Found.IsSet() ? Found.GetValue() : FString();
	return Found.IsSet();
}
