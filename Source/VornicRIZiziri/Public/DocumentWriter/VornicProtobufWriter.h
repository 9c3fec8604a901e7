// Writes the running scene back to disk as a scene document (.vrsim): one serialized document built
// section by section from the live scene, a resource folder named after the document beside it that
// receives every file the document names, and a draco mesh file per large mesh. The whole write
// happens in the constructor; only note recordings may finish later (OnWriteCompleted).
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicGUID.h"
#include "Delegates/Delegate.h"
#include "Math/Matrix.h"

#include <memory>

class AVornic3DBillboardNode;
class AVornic3DBranchBillboardNode;
class AVornic3DLiquidNode;
class AVornic3DObjectNode;
class AVornic3DSoundNode;
class AVornicClippingNode;
class AVornicEmitterNode;
class AVornicGaussianSplatNode;
class AVornicGrassGenerator;
class AVornicNewStroke;
class AVornicInteractivePanelNode;
class AVornicQuizNode;
class AVornicRopeNode;
class AVornicAnimationSequence;
class AVornicSceneState;
class AVornicSceneStateListerNode;
class AVornicSkeletalJointNode;
class AVornicSocketNode;
class AVornicLightSourceNode;
class AVornicMaterial;
class AVornicSurveillanceCameraNode;
class AVornicTransformNode;
class AVornicVRAdjacentObjectNode;
class AVornicVRAnnotationConnector;
class AVornicVRCamera;
class AVornicVRHandsNode;
class AVornicVRMaskNode;
class AVornicVideoMaterial;
class AVornicVariableWriterNode;
class AVornicWebBrowserNode;
class AVornicViewerGameState;
struct FSceneNodeQueryClause;
class FVornicSceneNodeQuery;
struct FVornicRenderInfo;
class FVornicIndexTable;
class FVornicLight;
class FVornicMorphingTable;
class FVornicPhysicsCollisionTable;
class FVornicPositionTable;
class FVornicRigGeometryTable;
class FVornicTangentsTable;
class FVornicUVsTable;
class ULightComponent;
class UVornicActionComponent;
class UVornicBasicMaterial;
class UVornicCatalogItem;
class UVornicData;
class UVornicNote;
struct FVornicVoiceCommand;
struct FVornicWriterRecordingLink;
class UVornicEventEnter;
class UVornicEventGrabEnd;
class UVornicEventGrabStart;
class UVornicEventGripPressed;
class UVornicEventHandEnteredHand;
class UVornicEventHandEnteredObject;
class UVornicEventLeave;
class UVornicEventNodeTriggered;
class UVornicEventOnAnyVoice;
class UVornicEventPostQuestion;
class UVornicEventPreQuestion;
class UVornicEventQuizSubmitted;
class UVornicEventResponseExecuted;
class UVornicEventSceneStateApplied;
class UVornicEventSequenceEnded;
class UVornicEventVarConditionChanged;
class UVornicEventVoiceCommand;
class UVornicResponseAccessAttributeValue;
class UVornicResponseApplySceneState;
class UVornicResponseChangeAction;
class UVornicResponseChangeEquipmentStt;
class UVornicResponseChangeGrabState;
class UVornicResponseChangeGrabbableSequence;
class UVornicResponseChangeSystemState;
class UVornicResponseChangeVariable;
class UVornicResponseCheckExpression;
class UVornicResponseDelay;
class UVornicResponseEnablePhysics;
class UVornicResponseFallDown;
class UVornicResponseGlowObject;
class UVornicResponseMessageBox;
class UVornicResponsePlaySequence;
class UVornicResponsePlaySound;
class UVornicResponsePointToObject;
class UVornicResponseQuiz;
class UVornicResponseRemPointToObject;
class UVornicResponseResetOrientation;
class UVornicResponseResetParent;
class UVornicResponseSetParent;
class UVornicResponseSetPosition;
class UVornicResponseShowHide;
class UVornicResponseSound;
class UVornicResponseStopSequence;
class UVornicResponseTeleportToCamera;
class UVornicResponseUnglowObject;
class UVornicResponseVibrateController;
class UVornicResponseVideo;
class UVornicEventResponseSystem;
class UVornicResponse;
class UVornicPackage;
class UWorld;

namespace VornicProtoBuf
{
class Action;
class BasicLight;
class Catalog;
class GrassGenerator;
class Note;
class QueriesSection;
class Stroke;
class VoiceCommand;
class Document;
class KeyFrameManager;
class MaterialData;
class RenderInfo;
class Texture;
class VREventData;
class VREventResponseData;
class VREventResponseSystem;
class SceneGraph;
class SceneNode;
class SceneNodeQueryClause;
class Section;
} // namespace VornicProtoBuf

class VORNICRIZIZIRI_API VornicProtobufWriter
{
public:
	VornicProtobufWriter(FString Path, UWorld* World, AVornicViewerGameState* GameState);
	// Recording writes that finish later are no longer counted.
	~VornicProtobufWriter();
	VornicProtobufWriter(const VornicProtobufWriter&) = delete;
	VornicProtobufWriter& operator=(const VornicProtobufWriter&) = delete;

	// Document assembly ------------------------------------------------------------------------------
	// Fills the document: its own fields, then the sections in their fixed order. False when the
	// scene graph stopped early (later sections are then missing); otherwise whether the current
	// package's resource folder held files.
	bool ProcessDocument(VornicProtoBuf::Document& Doc);
	// Appends the scene-graph section; false when a direct child of the scene root was refused.
	bool ProcessSceneGraphSection(VornicProtoBuf::Document& Doc);
	// The scene-wide fields of the scene graph: start pose (from the saving user's view), scale,
	// navigation, flying, units, field of view, light power factor and scene type.
	void ProcessSceneStartData(VornicProtoBuf::Section* Section);
	// The scene-node queries of the query manager, in their order.
	void ProcessQueriesSection(VornicProtoBuf::Document& Doc);
	// Appends the query with its clause tree.
	void ProcessQuery(const FVornicSceneNodeQuery* Query, VornicProtoBuf::QueriesSection* Section);
	// The document form of a clause tree, owned by the caller; an empty leaf for none.
	VornicProtoBuf::SceneNodeQueryClause* ProcessQueryClause(const FSceneNodeQueryClause* Clause, int32 Depth = 0);
	void processRenderingInfoSection(VornicProtoBuf::Document& Doc);
	// The document form of a render record (the scene's or a scene state's), owned by the caller.
	VornicProtoBuf::RenderInfo* processRenderingInfo(FVornicRenderInfo Info);
	// The main animation, the scene states and the sequences of the valid packages; always true.
	bool processAnimationSection(VornicProtoBuf::Document& Doc);
	// Fills the manager's timelines (one per animated entity, a later table winning) and its name.
	bool processKeyFrameManager(AVornicAnimationSequence* Sequence, VornicProtoBuf::KeyFrameManager* Manager);
	// The state's timelines, then its scene-state record in the manager.
	bool processSceneState(AVornicSceneState* State, VornicProtoBuf::KeyFrameManager* Manager);
	void processVRDataSection(VornicProtoBuf::Document& Doc);
	// A legacy event-response system: identity, its event (left out for none or an unknown kind) and
	// its responses in order, each with its own key; owned by the caller.
	VornicProtoBuf::VREventResponseSystem* processEventResponseSystem(UVornicEventResponseSystem* System);
	// One writer per event kind (the scene start has none: its record is empty), owned by the caller.
	static VornicProtoBuf::VREventData* processEventEnter(UVornicEventEnter* Event);
	static VornicProtoBuf::VREventData* processEventLeave(UVornicEventLeave* Event);
	static VornicProtoBuf::VREventData* processEventSceneStateApplied(UVornicEventSceneStateApplied* Event);
	static VornicProtoBuf::VREventData* processEventGripPressed(UVornicEventGripPressed* Event);
	static VornicProtoBuf::VREventData* processEventSequenceEnded(UVornicEventSequenceEnded* Event);
	static VornicProtoBuf::VREventData* processEventVariableChanged(UVornicEventVarConditionChanged* Event);
	static VornicProtoBuf::VREventData* processEventGrabStart(UVornicEventGrabStart* Event);
	static VornicProtoBuf::VREventData* processEventGrabEnd(UVornicEventGrabEnd* Event);
	static VornicProtoBuf::VREventData* processEventPostQuestion(UVornicEventPostQuestion* Event);
	static VornicProtoBuf::VREventData* processEventPreQuestion(UVornicEventPreQuestion* Event);
	static VornicProtoBuf::VREventData* processEventQuizSubmitted(UVornicEventQuizSubmitted* Event);
	static VornicProtoBuf::VREventData* processEventNodeTriggered(UVornicEventNodeTriggered* Event);
	static VornicProtoBuf::VREventData* processEventResponseExecuted(UVornicEventResponseExecuted* Event);
	static VornicProtoBuf::VREventData* processEventHandEnteredObject(UVornicEventHandEnteredObject* Event);
	static VornicProtoBuf::VREventData* processEventHandEnteredHand(UVornicEventHandEnteredHand* Event);
	static VornicProtoBuf::VREventData* processEventVoiceCommand(UVornicEventVoiceCommand* Event);
	static VornicProtoBuf::VREventData* processEventOnAnyVoice(UVornicEventOnAnyVoice* Event);
	// The record of one response (without its key), owned by the caller; null for an empty entry and
	// for kinds the document has no record for (scripts, reports).
	VornicProtoBuf::VREventResponseData* processResponse(UVornicResponse* Response);
	// One writer per response kind.
	VornicProtoBuf::VREventResponseData* processResponseApplySceneState(UVornicResponseApplySceneState* Response);
	VornicProtoBuf::VREventResponseData* processResponseChangeAction(UVornicResponseChangeAction* Response);
	VornicProtoBuf::VREventResponseData* processResponseChangeVariable(UVornicResponseChangeVariable* Response);
	VornicProtoBuf::VREventResponseData* processResponsePlaySequence(UVornicResponsePlaySequence* Response);
	VornicProtoBuf::VREventResponseData* processResponsePlaySound(UVornicResponsePlaySound* Response);
	VornicProtoBuf::VREventResponseData* processResponseChangeGrabState(UVornicResponseChangeGrabState* Response);
	VornicProtoBuf::VREventResponseData* processResponseChangeSystemState(UVornicResponseChangeSystemState* Response);
	VornicProtoBuf::VREventResponseData* processResponseGlowObject(UVornicResponseGlowObject* Response);
	VornicProtoBuf::VREventResponseData* processResponsePointToObject(UVornicResponsePointToObject* Response);
	VornicProtoBuf::VREventResponseData* processResponseRemPointToObject(UVornicResponseRemPointToObject* Response);
	VornicProtoBuf::VREventResponseData* processResponseMessageBox(UVornicResponseMessageBox* Response);
	VornicProtoBuf::VREventResponseData* processResponseStopSequence(UVornicResponseStopSequence* Response);
	VornicProtoBuf::VREventResponseData* processResponseUnglowObject(UVornicResponseUnglowObject* Response);
	VornicProtoBuf::VREventResponseData* processResponseVideo(UVornicResponseVideo* Response);
	VornicProtoBuf::VREventResponseData* processResponseSound(UVornicResponseSound* Response);
	VornicProtoBuf::VREventResponseData* processResponseTeleport(UVornicResponseTeleportToCamera* Response);
	VornicProtoBuf::VREventResponseData* processResponseFallDown(UVornicResponseFallDown* Response);
	VornicProtoBuf::VREventResponseData* processResponseSetPosition(UVornicResponseSetPosition* Response);
	VornicProtoBuf::VREventResponseData* processResponseResetOrientation(UVornicResponseResetOrientation* Response);
	VornicProtoBuf::VREventResponseData* processResponseShowHide(UVornicResponseShowHide* Response);
	VornicProtoBuf::VREventResponseData* processResponseDelay(UVornicResponseDelay* Response);
	VornicProtoBuf::VREventResponseData* processResponseAccessAttributeValue(UVornicResponseAccessAttributeValue* Response);
	VornicProtoBuf::VREventResponseData* processResponseCheckExpression(UVornicResponseCheckExpression* Response);
	VornicProtoBuf::VREventResponseData* processResponseChangeEquipmentState(UVornicResponseChangeEquipmentStt* Response);
	VornicProtoBuf::VREventResponseData* processResponseActivateQuiz(UVornicResponseQuiz* Response);
	VornicProtoBuf::VREventResponseData* processResponseChangeGrabbableSequence(UVornicResponseChangeGrabbableSequence* Response);
	VornicProtoBuf::VREventResponseData* processResponseSetParent(UVornicResponseSetParent* Response);
	VornicProtoBuf::VREventResponseData* processResponseResetParent(UVornicResponseResetParent* Response);
	VornicProtoBuf::VREventResponseData* processResponseEnablePhysics(UVornicResponseEnablePhysics* Response);
	VornicProtoBuf::VREventResponseData* processResponseVibrateController(UVornicResponseVibrateController* Response);
	// The catalog's list location, else its own location.
	VornicProtoBuf::Catalog* processCatalog(UVornicCatalogItem* Item);
	// One locale record per tag (ignoring case), its phrases joined with ",".
	VornicProtoBuf::VoiceCommand* ProcessVoiceCommand(const FVornicVoiceCommand& Command);
	// The note with its strokes; its picture is saved into the resource folder and each recording
	// written there later (see OnWriteCompleted).
	VornicProtoBuf::Note* processNote(UVornicNote* Note);
	VornicProtoBuf::Stroke* processDrawing(AVornicNewStroke* Stroke);
	// Surface nodes that still exist, plants with a density and texture sets, complete sets only.
	VornicProtoBuf::GrassGenerator* processGrass(AVornicGrassGenerator* Generator);

	// The document text of an entity key: empty for an invalid key; otherwise upper-case hyphenated
	// GUID text, the key's own GUID in the main package and a fresh random one for other packages,
	// the same text for the same key for the life of the process.
	static FString RemapGuid(const FVornicGUID& Guid);
	// Registers a file for the resource folder and returns the document-relative path it is stored
	// under ("<base name>/<file name>", a suffix _0, _1 ... when the name is taken); "" for "".
	FString GetRenamedFile(const FString& SourcePath);
	// Registers every file of the current package's resource folder; true when it held any.
	bool ProcessResources();

	// Documents are written only to absolute paths inside the data folder or the package folders,
	// with no ".." component and no control character.
	static bool IsWritableLocation(const FString& Path);

	// Nodes ------------------------------------------------------------------------------------------
	// Writes the node and its subtree; false only when the light writer refused the node.
	bool ProcessNode(AVornicTransformNode* Node, VornicProtoBuf::SceneGraph* Graph);
	// Appends the transform record unless it was written before.
	bool processTransform(const FMatrix& Matrix, const FVornicGUID& TransformGuid, VornicProtoBuf::SceneGraph* Graph);
	// The document form of an action component, owned by the caller; null for kinds not written.
	VornicProtoBuf::Action* processAction(UVornicActionComponent* Component);
	VornicProtoBuf::Action* processAction(UVornicActionComponent* Component, int32 Depth);
	bool ProcessNode3D(AVornic3DObjectNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* Graph);
	bool ProcessNode3DLiquid(AVornic3DLiquidNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* Graph);
	// Fills the record of the billboard's parent.
	bool ProcessBillboard(AVornic3DBillboardNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* Graph);
	// The way the branch faces (first axis mirrored).
	bool ProcessBranchBillboard(AVornic3DBranchBillboardNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* Graph);
	// False when the node's light record has no light (the node and its subtree are then left out).
	bool ProcessNodeLightNode(AVornicLightSourceNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* Graph);
	bool ProcessNodeVRCamera(AVornicVRCamera* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* Graph);
	bool ProcessSurveillanceCamera(AVornicSurveillanceCameraNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* Graph);
	bool ProcessVRHands(AVornicVRHandsNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* Graph);
	bool ProcessVRMask(AVornicVRMaskNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* Graph);
	bool ProcessVRAdjacentObject(AVornicVRAdjacentObjectNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* Graph);
	bool ProcessWebBrowser(AVornicWebBrowserNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* Graph);
	bool ProcessVariableWriter(AVornicVariableWriterNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* Graph);
	bool ProcessNodeClip(AVornicClippingNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* Graph);
	// The preset and the record of the emitter's kind (steam strength in hundredths).
	bool ProcessNodeEmitter(AVornicEmitterNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* Graph);
	// The sound file and its ogg/mp4 companion are registered for copying.
	bool Process3DSound(AVornic3DSoundNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* Graph);
	// Nothing for a node without a splat file; the count is clamped to 0 .. 4294967295.
	bool ProcessGaussianSplat(AVornicGaussianSplatNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* Graph);
	bool ProcessInteractivePanel(AVornicInteractivePanelNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* Graph);
	bool ProcessSceneStateLister(AVornicSceneStateListerNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* Graph);
	// The panel size and the question list with its style, questions and answers.
	bool ProcessQuiz(AVornicQuizNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* Graph);
	// The socket's type, polarity and snap angle.
	bool ProcessSocketNode(AVornicSocketNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* Graph);
	bool ProcessNodeJoint(AVornicSkeletalJointNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* Graph);
	bool ProcessRope(AVornicRopeNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* Graph);
	// A measure as a linear dimension between its two ends (document units); false, with the record
	// untouched, for a measure that is gone or lacks an end.
	bool ProcessAnnotation(AVornicVRAnnotationConnector* Connector, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* Graph);

	// Mesh tables and the draco file ---------------------------------------------------------------
	bool ProcessTableIndex(FVornicIndexTable* Table, const FVornicGUID& Guid, VornicProtoBuf::SceneGraph* Graph);
	bool ProcessTableNormals(FVornicTangentsTable* Table, const FVornicGUID& Guid, VornicProtoBuf::SceneGraph* Graph);
	bool ProcessTableVertex(FVornicPositionTable* Table, const FVornicGUID& Guid, VornicProtoBuf::SceneGraph* Graph);
	bool ProcessTableUV(int32 Channel, FVornicUVsTable* Table, const FVornicGUID& Guid, VornicProtoBuf::SceneGraph* Graph);
	bool ProcessTableRigging(FVornicRigGeometryTable* Table, const FVornicGUID& Guid, VornicProtoBuf::SceneGraph* Graph);
	bool ProcessTableMorphing(FVornicMorphingTable* Table, const FVornicGUID& Guid, VornicProtoBuf::SceneGraph* Graph);
	bool ProcessTablePhysicsCollision(FVornicPhysicsCollisionTable* Table, const FVornicGUID& Guid, VornicProtoBuf::SceneGraph* Graph);
	// Writes the node's geometry of section 0 as "<document folder>/<node GUID text>.drc"; false
	// when the geometry was unusable or the file could not be written.
	bool SaveTablesToFile(AVornic3DObjectNode* Node);

	// Materials --------------------------------------------------------------------------------------
	// Writes the material once; false when it has no basic material (nothing is written).
	bool ProcessMaterial(AVornicMaterial* Material, const FVornicGUID& Guid, VornicProtoBuf::SceneGraph* Graph);
	// The basic material's type record, parameters and texture slots, owned by the caller.
	VornicProtoBuf::MaterialData* processMaterialData(UVornicBasicMaterial* Basic);
	// The record of each material type, filled from the basic material's parameters.
	void ProcessDefaultMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic);
	void ProcessGlassMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic);
	void ProcessThinGlassMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic);
	void ProcessMatteMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic);
	void ProcessMetalMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic);
	void ProcessShinyMetalMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic);
	void ProcessMetallicPaintMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic);
	void ProcessMirrorMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic);
	void ProcessPlasticMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic);
	void ProcessThinSSSMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic);
	void ProcessVelvetMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic);
	void ProcessEmitterMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic);
	void ProcessWaterMaterial(VornicProtoBuf::MaterialData* Data, UVornicBasicMaterial* Basic);
	// The material's physical values (density, restitution, friction).
	void processPhysicsMaterialData(AVornicMaterial* Material, VornicProtoBuf::MaterialData*& Data);
	// The video record: its file (or stream address), playback flags, the replaced material's key
	// and its sound.
	void ProcessVideoMaterial(VornicProtoBuf::MaterialData* Data, AVornicVideoMaterial* Video);
	// The texture of a slot ("Diffuse", "Bump", ...) with its placement, owned by the caller; null
	// when the slot holds none (or the default diffuse texture).
	VornicProtoBuf::Texture* GetTextureParam(const FString& Slot, UVornicBasicMaterial* Basic);

	// Lights -----------------------------------------------------------------------------------------
	// Writes the shared light once; false when the record has no light component.
	bool ProcessLight(FVornicLight* Light, const FVornicGUID& Guid, VornicProtoBuf::SceneGraph* Graph);
	// The document form of an engine light component, owned by the caller.
	VornicProtoBuf::BasicLight* ProcessBasicLight(ULightComponent* Component);

	// Note recordings: each report of a finished recording write; the last one completes the write.
	void OnRecordingWritten();

	// Whether the document file was written whole (callers check it; a failed write leaves the
	// previous file as it was).
	bool WasWritten() const { return bWritten; }
	UWorld* GetWorld() const { return World; }
	const FString& GetDocumentFolder() const { return DocumentFolder; }
	const FString& GetDocumentBaseName() const { return DocumentBaseName; }
	// Source path (forward slashes) to document-relative path of every registered file.
	const TMap<FString, FString>& GetRenamedFiles() const { return RenamedFiles; }
	const TMultiMap<FVornicGUID, FVornicGUID>& GetTransformCopies() const { return TransformCopies; }

	// Executed once when the last pending note recording has been written.
	FSimpleDelegate OnWriteCompleted;
	bool bRecordingsFinished = false;
	bool bWaitingForRecordings = false;

	// Meshes of at least this many vertices (skeletal meshes excepted) go to a draco file.
	static constexpr uint32 DracoVertexThreshold = 250000;

private:
	// Shared records are written once by their key; records without a valid key are each written
	// (their keys cannot tell them apart).
	bool IsWritten(const FVornicGUID& Guid) const { return Guid.IsValid() && WrittenEntities.Contains(Guid); }
	void MarkWritten(const FVornicGUID& Guid)
	{
		if (Guid.IsValid())
		{
			WrittenEntities.Add(Guid);
		}
	}
	// Copies the registered files into the resource folder (never a file onto itself).
	void CopyRenamedFiles() const;

	AVornicViewerGameState* GameState = nullptr;
	UVornicData* SceneData = nullptr;
	FString DocumentPath;
	FString DocumentFolder;
	UWorld* World = nullptr;
	TMultiMap<FVornicGUID, FVornicGUID> TransformCopies;
	TSet<FVornicGUID> WrittenEntities;
	FString DocumentBaseName;
	// Keys are compared without regard to case (FString keys hash and compare that way).
	TMap<FString, FString> RenamedFiles;
	TSet<FString> UsedFileNames;
	TArray<UVornicPackage*> ValidPackages;
	TArray<AVornicTransformNode*> PhysicsPausedNodes;
	// The plain nodes that carry measures read from a document: written as their annotations only.
	TSet<const AVornicTransformNode*> AnnotationNodes;
	int32 RecordingsWritten = 0;
	int32 RecordingsStarted = 0;
	std::shared_ptr<FVornicWriterRecordingLink> RecordingLink;
	bool bWritten = false;
};
