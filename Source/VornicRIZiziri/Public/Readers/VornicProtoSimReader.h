// The scene document reader: reads one .vrsim document (one serialized protobuf Document) on a read
// thread and turns it into loaded-data records queued, in dependency order, through the read's package.
#pragma once

#include "CoreMinimal.h"
#include "EventsSystems/Dynamic/VornicDynamicPorts.h"
#include "EventsSystems/Dynamic/VornicSceneNodeQuery.h"
#include "EventsSystems/Dynamic/VornicUserQuery.h"
#include "Readers/VornicLoadedAnimation.h"
#include "Readers/VornicLoadedContent.h"
#include "Readers/VornicLoadedLights.h"
#include "Readers/VornicLoadedSceneLogic.h"
#include "Readers/VornicLoadedTables.h"
#include "Readers/VornicReader.h"

#include <vector>

class FJsonObject;
class FVornicIndexTable;
class FVornicMorphingTarget;
class FVornicPhysicsCollisionTable;
class FVornicPositionTable;
class FVornicRigGeometryTable;
class FVornicTangentsTable;

namespace VornicProtoBuf
{
class Action;
class AIAgent;
class AnimationSection;
class BasicActionImportModel;
class BasicActionLoadScene;
class BasicActionMessageBox;
class BasicActionMultiAction;
class BasicActionPlayAnimation;
class BasicActionPlaySequence;
class BasicActionSceneState;
class BasicActionSound;
class BasicActionURL;
class BasicActionVideo;
class BasicLight;
class Document;
class GrassGenerator;
class KeyFrameManager;
class Material;
class MaterialData;
class MorphTargetTable;
class MorphingTable;
class Node3DObjectPacked;
class Note;
class PhysicsCollisionTable;
class RenderInfo;
class RigGeometryTable;
class SceneGraph;
class SceneNode;
class SceneNodeQuery;
class SceneNodeQueryClause;
class Stroke;
class Texture;
class TextureData;
class TranslationLanguage;
class UVTable;
class VREventDiagram;
class VREventResponseSystem;
class VRSection;
class Vector3DTable;
class VoiceCommand;
} // namespace VornicProtoBuf

namespace VornicDocumentWire
{
struct FGraphTables;
} // namespace VornicDocumentWire

// The progress steps of a document read; the values are the percentages reported.
struct VORNICRIZIZIRI_API FProtoSimReaderProgress
{
	enum EProgressStep : int32
	{
		Reading = 3,
		LoadingGeometry = 8,
		LoadingMaterialsAndTextures = 30,
		LoadingTransforms = 52,
		LoadingLights = 54,
		LoadingNodes = 56,
		LoadingEnvironment = 88,
		MainAnimation = 90,
		LoadingStates = 92,
		LoadingSequences = 94,
		LoadingEvents = 97,
		FinishLoading = 100,
	};

	// The texts of a step; a value outside the table leaves both as they were.
	static void GetProgressInfo(int32 Step, FString& OutDetail, FString& OutTitle);
};

class VORNICRIZIZIRI_API FVornicProtoSimReader : public IVornicReader
{
public:
	FVornicProtoSimReader();
	~FVornicProtoSimReader() override;

	// "vrsim", "360sim", "vr360".
	static void SupportedExtensions(TArray<FString>& OutExtensions);
	// The extension without its dot, compared without regard to case.
	static bool IsSupported(const FString& Extension);

	bool Init(const FReaderInitData& InitData) override;
	void ReadAsync() override;

	// Document level.
	bool ProcessDocument(const VornicProtoBuf::Document& Document);
	bool ProcessDocumentSettings(const VornicProtoBuf::Document& Document);
	void ProcessSceneGraph(const VornicProtoBuf::SceneGraph& Graph);

	// Progress.
	void SendProgressStep(int32 Step);
	void SendProgressWithin(int32 From, int32 To, int32 Index, int32 Count);

	// Scene graph set-up and tables.
	bool SetupSceneGraph(const VornicProtoBuf::SceneGraph& Graph);
	void ProcessSceneGraphTables(const VornicProtoBuf::SceneGraph& Graph);
	// Values: NumValues stored doubles (little-endian, 8 bytes each, not necessarily aligned).
	void ProcessVertexTable(FVornicPositionTable* Table, const uint8* Values, size_t NumValues);
	// Holds a table's bounds within the world's (FWorldBounds), counting the tables held.
	void HoldVertexBounds(FVornicPositionTable& Table);
	void ProcessNormalTable(FVornicTangentsTable* Table, const uint8* Values, size_t NumValues);
	void ProcessRigGeometryTable(FVornicRigGeometryTable* Table, const VornicProtoBuf::RigGeometryTable& Rig);
	void ProcessMorphingTable(FVornicLoadedMorphingTable* Record, const VornicProtoBuf::MorphingTable& Morph);
	void ProcessMorphingTarget(uint32 Index, FVornicMorphingTarget* Target, const VornicProtoBuf::MorphTargetTable& Source);
	void ProcessPhysicsCollisionTable(FVornicPhysicsCollisionTable* Table, const VornicProtoBuf::PhysicsCollisionTable& Source);

	// Node geometry: a draco file named after the node, or the shared packed tables.
	void ProcessGeometry(FVornicLoaded3DNodeData* Node, const FString& Name);
	void ProcessGeometry(FVornicLoaded3DNodeData* Node, const VornicProtoBuf::Node3DObjectPacked& Packed, bool& bHasBakeUVs);
	void ProcessGeomUVs(FVornicLoaded3DNodeData* Node, const VornicProtoBuf::Node3DObjectPacked& Packed, bool& bHasBakeUVs);

	// Skeletons, transforms and lights.
	void PreProcessSkeletonJointNode(const VornicProtoBuf::SceneNode& Node);
	void ProcessSceneGraphTransforms(const VornicProtoBuf::SceneGraph& Graph);
	void ProcessSceneGraphLights(const VornicProtoBuf::SceneGraph& Graph);
	TSharedPtr<FVornicLoadedBasicLight> ProcessBasicLight(const VornicProtoBuf::BasicLight& Basic);

	// The node pass.
	void PreProcessSceneGraphNodes(const VornicProtoBuf::SceneGraph& Graph);
	void ProcessSceneGraphNodes(const VornicProtoBuf::SceneGraph& Graph);
	void Process3DNodeTypes(const VornicProtoBuf::SceneNode& Node, const FVornicGUID& Key);
	void ProcessSceneNode(FVornicLoadedNodeData* Record, const VornicProtoBuf::SceneNode& Node);
	void ProcessSceneNodeAttributes(FVornicLoadedNodeData* Record);
	FString ProcessReferenceGUIDAttribute(FString Value) const;
	void Process3DObjectNode(FVornicLoaded3DNodeData* Record, const VornicProtoBuf::SceneNode& Node);
	void Process3DLiquidNode(FVornicLoaded3DLiquidData* Record, const VornicProtoBuf::Node3DObjectPacked& Packed);
	void ProcessEmitterNode(FVornicLoadedEmitterNodeData* Record, const VornicProtoBuf::SceneNode& Node);
	void Process3DSoundNode(FVornicLoaded3DSoundData* Record, const VornicProtoBuf::SceneNode& Node);
	void ProcessGaussianSplatNode(FVornicLoadedGaussianSplatData* Record, const VornicProtoBuf::SceneNode& Node);
	void ProcessRopeNode(FVornicLoadedRopeData* Record, const VornicProtoBuf::SceneNode& Node);
	void ProcessBillboardNode(FVornicLoadedBillboardData* Record, const VornicProtoBuf::SceneNode& Node);
	void ProcessAnnotationNode(FVornicLoadedAnnotationData* Record, const VornicProtoBuf::SceneNode& Node);
	void ProcessWebBrowserNode(FVornicLoadedWebBrowserData* Record, const VornicProtoBuf::SceneNode& Node);
	void ProcessInteractivePanelNode(FVornicLoadedInteractivePanelData* Record, const VornicProtoBuf::SceneNode& Node);
	void ProcessVariableWriterNode(FVornicLoadedVariableWriterData* Record, const VornicProtoBuf::SceneNode& Node);
	void ProcessSceneStateListerNode(FVornicLoadedSceneStateListerData* Record, const VornicProtoBuf::SceneNode& Node);
	void ProcessVRCameraNode(FVornicLoadedVRCamNodeData* Record, const VornicProtoBuf::SceneNode& Node);
	void ProcessSurveillanceCameraNode(FVornicLoadedSurveillanceCameraData* Record, const VornicProtoBuf::SceneNode& Node);
	void ProcessVRHandsNode(FVornicLoadedVRHandsData* Record, const VornicProtoBuf::SceneNode& Node);
	void ProcessSocketNode(FVornicLoadedSocketNodeData* Record, const VornicProtoBuf::SceneNode& Node);
	void ProcesClippingPlaneNode(FVornicLoadedClipNodeData* Record, const VornicProtoBuf::SceneNode& Node);
	void ProcessSkeletonJointNode(FVornicLoadedSkeletonJointData* Record, const VornicProtoBuf::SceneNode& Node);
	void ProcessQuizNode(FVornicLoadedQuizNodeData* Record, const VornicProtoBuf::SceneNode& Node);

	// Materials and render information.
	void ProcessSceneGraphMaterials(const VornicProtoBuf::SceneGraph& Graph);
	TSharedPtr<FVornicLoadedBasicMaterial> ProcessMaterial(const VornicProtoBuf::MaterialData& Data);
	TSharedPtr<FVornicLoadedBasicMaterial> ProcessSpecializedMaterial(const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha);
	bool ProcessDefaultMaterial(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha);
	void ProcessTextureData(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::TextureData& Textures);
	void LoadTextureIntoMaterial(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::Texture& Texture, const FString& Slot, bool bLinear, bool bOpacity, bool bMips);
	bool ProcessMetalMaterial(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha);
	bool ProcessPlasticMaterial(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha);
	bool ProcessMatteMaterial(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha);
	bool ProcessMetallicPaintMaterial(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha);
	bool ProcessShinyMetalMaterial(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha);
	bool ProcessMirrorMaterial(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha);
	bool ProcessGlassMaterials(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha);
	bool ProcessThinSSSMaterial(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha);
	bool ProcessEmitterMaterial(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha);
	bool ProcessVelvetMaterial(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha);
	bool ProcessWaterMaterial(FVornicLoadedBasicMaterial* Material, const VornicProtoBuf::MaterialData& Data, bool& bTranslucent, float& Alpha);
	void ProcessVideoMaterial(FVornicLoadedVideoMaterial* Record, const VornicProtoBuf::Material& Material);
	TSharedPtr<FVornicLoadedRenderInfo> ProcessRenderInfo(const VornicProtoBuf::RenderInfo& Info);

	// Actions.
	FVornicLoadedActionPtr ProcessAction(const VornicProtoBuf::Action& Action, bool bResponseAction);
	FVornicLoadedActionPtr ProcessMultiAction(const VornicProtoBuf::BasicActionMultiAction& Multi, bool bResponseAction);
	FVornicLoadedActionPtr ProcessSceneStateAction(const VornicProtoBuf::BasicActionSceneState& Source);
	FVornicLoadedActionPtr ProcessMessageBoxAction(const VornicProtoBuf::BasicActionMessageBox& Source);
	FVornicLoadedActionPtr ProcessURLAction(const VornicProtoBuf::BasicActionURL& Source);
	FVornicLoadedActionPtr ProcessSoundAction(const VornicProtoBuf::BasicActionSound& Source);
	FVornicLoadedActionPtr ProcessVideoAction(const VornicProtoBuf::BasicActionVideo& Source);
	FVornicLoadedActionPtr ProcessPlaySequenceAction(const VornicProtoBuf::BasicActionPlaySequence& Source);
	FVornicLoadedActionPtr ProcessPlayAnimationAction(const VornicProtoBuf::BasicActionPlayAnimation& Source);
	FVornicLoadedActionPtr ProcessLoadSceneAction(const VornicProtoBuf::BasicActionLoadScene& Source);
	FVornicLoadedActionPtr ProcessImportModelAction(const VornicProtoBuf::BasicActionImportModel& Source);

	// Animations and scene states.
	void ProcessAnimSection(const VornicProtoBuf::AnimationSection& Section);
	void ProcessKeyFrameManager(FVornicLoadedAnimSeq* Record, const VornicProtoBuf::KeyFrameManager& Manager);
	void ProcessSceneState(FVornicLoadedSceneState* Record, const VornicProtoBuf::KeyFrameManager& Manager);

	// The VR section.
	void ProcessVRData(const VornicProtoBuf::VRSection& Section);
	void ProcessEventResponseSystem(const VornicProtoBuf::VREventResponseSystem& System);
	void ProcessEventDiagram(const VornicProtoBuf::VREventDiagram& Diagram);
	void ProcessDynamicDiagram(const FString& Json);
	FVornicDynamicDataPtr ParsePortData(const TSharedPtr<FJsonObject>& Port, EDynamicPortDataType Type);
	FVornicGUID ParsesReferenceGUID(const TSharedPtr<FJsonObject>& Reference) const;
	TSharedPtr<FVornicLoadedNote> ProcessNote(const VornicProtoBuf::Note& Note);
	TSharedPtr<FVornicLoadedDrawing> ProcessDrawing(const VornicProtoBuf::Stroke& Stroke);
	TSharedPtr<FVornicLoadedGrass> ProcessGrass(const VornicProtoBuf::GrassGenerator& Generator);
	TSharedPtr<FVornicLoadedVoiceCommand> ProcessVoiceCommand(const VornicProtoBuf::VoiceCommand& Command);
	TSharedPtr<FVornicLoadedWrittenLanguage> ProcessWrittenLanguage(const VornicProtoBuf::TranslationLanguage& Language);
	TSharedPtr<FVornicLoadedAIAgent> ProcessAI(const VornicProtoBuf::AIAgent& Agent);

	// Queries.
	void ProcessSceneNodeQuery(const VornicProtoBuf::SceneNodeQuery& Query);
	TSharedPtr<FSceneNodeQueryClause> ProcessSceneNodeQueryClause(const VornicProtoBuf::SceneNodeQueryClause& Message, int32 Depth = 0);
	TSharedPtr<FSceneNodeQueryClause> ProcessSceneNodeQueryClauseJson(const TSharedPtr<FJsonObject>& Object, int32 Depth = 0);
	TSharedPtr<FUserQueryClause> ProcessUserQueryClause(const TSharedPtr<FJsonObject>& Object, int32 Depth = 0);

	// The folder of the document joined with the document file's base name.
	FString GetResourceDirectory() const;

	int32 LastProgressStep = -1;
	FString FilePath;
	FString FileDirectory;
	bool bUseLightMapForOptimization = false;
	TMap<FVornicGUID, FMatrix> NodeMatrices;
	// Vertex tables, mesh files, transforms, the starting place and the document's scale of the scene
	// graph read so far that were held within the world's bounds; said in one line once it is read.
	int32 HeldPastWorldBounds = 0;
	int32 DocumentSceneType = 0;
	int32 Version = 0;
	// The UV table cache of the geometry reader: (diffuse key, bake key) to the table's reference.
	TMap<TPair<FVornicGUID, FVornicGUID>, FVornicReadReferencePtr> PairReferences;
	// UV tables of the scene graph by key (the document outlives the read).
	TMap<FVornicGUID, const VornicProtoBuf::UVTable*> UVTables;
	// The scene graph's vertex, normal and polygon tables as read from the document's bytes (null
	// when protobuf parsed them into the graph).
	const VornicDocumentWire::FGraphTables* GraphWireTables = nullptr;
	// Those of every section of the document being read, by section index.
	const std::vector<VornicDocumentWire::FGraphTables>* DocumentWireTables = nullptr;
	// Skeleton caches: joints by key, every joint in reading order, the skeleton records made.
	struct FSkeletonCaches
	{
		TMap<FVornicGUID, TSharedPtr<FVornicSkeletonTable::SkeletonTableNode>> NodesByGuid;
		TArray<TSharedPtr<FVornicSkeletonTable::SkeletonTableNode>> Nodes;
		TArray<TSharedPtr<FVornicLoadedSkeletonTable>> Records;
	} SkeletonNodes;
};

// Node kind of a dynamic diagram's "type" text.
VORNICRIZIZIRI_API EDynamicNodeKind ParseNodeType(const FString& Type);
// Port data type of a port's "data_type" object.
VORNICRIZIZIRI_API EDynamicPortDataType PortTypeFromJson(bool bInputPort, const TSharedPtr<FJsonObject>& DataType);
// DataSource and SourceIndex of an output port from its "data_source" object (absent: None, -1).
VORNICRIZIZIRI_API void ParsePortDataSource(const TSharedPtr<FJsonObject>& DataSource, const FVornicDynamicOutputPortPtr& Port);
