// Node records: one record per scene node, told apart by the actor kind, and the record of the
// document node at the root of every read.
#pragma once

#include "CoreMinimal.h"
#include "Data/VornicAttributes.h"
#include "Data/VornicGeometry.h"
#include "Readers/VornicLoadedActions.h"
#include "Readers/VornicLoadedMaterials.h"
#include "Readers/VornicLoadedQuiz.h"

// Actor kinds answered by GetLoadedActorType.
namespace EVornicLoadedActorKind
{
enum Type : int32
{
	Node = 0,
	DocumentNode = 1,
	Object3D = 2,
	LightNode = 3,
	Emitter = 4,
	ClipPlane = 5,
	VRCamera = 6,
	Annotation = 7,
	WebBrowser = 8,
	InteractivePanel = 9,
	VariableWriter = 10,
	SceneStateLister = 11,
	SurveillanceCamera = 12,
	Billboard = 13,
	BranchBillboard = 14,
	Sound3D = 15,
	SkeletonJoint = 16,
	Rope = 17,
	VRHands = 18,
	VRMask = 19,
	VRAdjacentObject = 20,
	QuizNode = 21,
	Liquid3D = 22,
	Socket = 23,
	GaussianSplat = 24,
	Disassembly = 25,
	Material = 26,
	AnimSeq = 27,
	SceneState = 28,
};
}

// A plain grouping node; every node record derives from it.
struct VORNICRIZIZIRI_API FVornicLoadedNodeData : FVornicLoadedActorData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::Node; }

	// The value of the name in the category (without regard to case); empty and false when missing.
	bool GetValue(FString& OutValue, const FString& Name, const FString& Category) const;

	FString Name;
	// The parent's record when it was made before this one.
	TSharedPtr<FVornicLoadedNodeData> Parent;
	FVornicReadReferencePtr TransformReference;
	// World transform in engine space, and the pivot relative to the node.
	FTransform GlobalTransform = FTransform::Identity;
	FTransform PivotTransform = FTransform::Identity;
	bool bAttachViewerStartAllowed = false;
	bool bVisible = true;
	bool bGrabbable = false;
	bool bClimbable = false;
	bool bViewerSearchable = false;
	// Written by the game thread only.
	bool bSearchableChild = false;
	bool bSimulatesPhysics = false;
	bool bBuilt = false;
	FVornicAttributes Attributes;
	TArray<FVornicLoadedActionPtr> Actions;
	TArray<FString> Tags;
	bool bDefaultPivot = true;
	bool bFixedPivot = false;
	// Written by the game thread: a billboard group makes its 3D children billboards.
	bool bBillboardGroup = false;
};

using FVornicLoadedNodePtr = TSharedPtr<FVornicLoadedNodeData>;

struct VORNICRIZIZIRI_API FVornicLoadedDocumentNode : FVornicLoadedNodeData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::DocumentNode; }
};

// A mesh node: its tables (shared through read references), material and light map.
struct VORNICRIZIZIRI_API FVornicLoaded3DNodeData : FVornicLoadedNodeData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::Object3D; }

	TSharedPtr<FVornicLoadedMaterial> Material;
	FVornicLoadedTexturePtr LightMap;
	FString RigDirectory;
	TSharedPtr<FVornicGeometry> Geometry;
	FVornicReadReferencePtr PositionTable;
	FVornicReadReferencePtr TangentsTable;
	FVornicReadReferencePtr UVsTable;
	FVornicReadReferencePtr IndexTable;
	FVornicReadReferencePtr RigGeometryTable;
	FVornicReadReferencePtr SkeletonTable;
	FVornicReadReferencePtr MorphingTable;
	FVornicGUID MorphingTableGuid;
	FVornicReadReferencePtr PhysicsCollisionTable;
};

struct VORNICRIZIZIRI_API FVornicLoaded3DLiquidData : FVornicLoaded3DNodeData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::Liquid3D; }
	FLinearColor Color = FLinearColor(0, 0, 0, 0);
	FVornicGUID VariableGUID;
	float FillVolume = 0.0f;
};

struct VORNICRIZIZIRI_API FVornicLoadedLightNodeData : FVornicLoadedNodeData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::LightNode; }
	// The shared light object.
	FVornicReadReferencePtr Light;
};

struct VORNICRIZIZIRI_API FVornicLoadedEmitterNodeData : FVornicLoadedNodeData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::Emitter; }
	FString Preset;
	// 0 none, 1 fire, 2 smoke, 3 shower, 4 spark, 5 steam.
	int32 EmitterType = 0;
	bool bWithSmoke = false;
	bool bWithCollision = false;
	bool bLegacyShower = false;
	TArray<TPair<FName, FVector>> VectorParameters;
	TArray<TPair<FName, FLinearColor>> ColorParameters;
	TArray<TPair<FName, float>> FloatParameters;
};

struct VORNICRIZIZIRI_API FVornicLoaded3DSoundData : FVornicLoadedNodeData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::Sound3D; }
	FString FilePath;
	bool bLoop = false;
	bool bPlayOnStart = false;
	// 0 3D, 1 2D.
	int32 SoundType = 0;
	float Range = 0.0f;
	bool bEnableOcclusion = false;
};

struct VORNICRIZIZIRI_API FVornicLoadedGaussianSplatData : FVornicLoadedNodeData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::GaussianSplat; }
	FString FilePath;
	uint64 SplatCount = 0;
	bool b2DGS = false;
};

struct VORNICRIZIZIRI_API FVornicLoadedRopeData : FVornicLoadedNodeData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::Rope; }
	FLinearColor Color = FLinearColor(0, 0, 0, 0);
	FVornicGUID StartNode;
	FVornicGUID EndNode;
	float StretchFactor = 0.0f;
	float Width = 0.0f;
	bool bIsHose = false;
};

struct VORNICRIZIZIRI_API FVornicLoadedBillboardData : FVornicLoadedNodeData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::Billboard; }
	float Height = 0.0f;
	float AspectRatio = 0.0f;
	FString TexturePath;
	FVector Position = FVector::ZeroVector;
};

struct VORNICRIZIZIRI_API FVornicLoadedBranchBillboardData : FVornicLoadedNodeData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::BranchBillboard; }
	FVector Normal = FVector::ZeroVector;
};

struct VORNICRIZIZIRI_API FVornicLoadedAnnotationData : FVornicLoadedNodeData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::Annotation; }
	FVector StartPoint = FVector::ZeroVector;
	FVector EndPoint = FVector::ZeroVector;
};

struct VORNICRIZIZIRI_API FVornicLoadedWebBrowserData : FVornicLoadedNodeData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::WebBrowser; }
	FString URL;
	FString Html;
	double Width = 0.0;
	double Height = 0.0;
	bool bShowUrl = false;
};

struct VORNICRIZIZIRI_API FVornicLoadedInteractivePanelData : FVornicLoadedNodeData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::InteractivePanel; }
	FString Html;
	double Width = 0.0;
	double Height = 0.0;
};

struct VORNICRIZIZIRI_API FVornicLoadedVariableWriterData : FVornicLoadedNodeData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::VariableWriter; }
	FString Prefix;
	FString Suffix;
	FString Justification;
	FString VerticalJustification;
	FString VariableName;
	FVornicGUID VariableGUID;
	FLinearColor Color = FLinearColor(0, 0, 0, 0);
	int32 Group = 0;
	int32 NumberOfDigits = 0;
	int32 StringLength = 0;
	bool bIsStringLengthEnabled = false;
	bool bIsOldVarWriter = false;
	bool bIsEditable = false;
	bool bHasGroups = false;
	bool bAdvancedWrapping = false;
};

struct VORNICRIZIZIRI_API FVornicLoadedSceneStateListerData : FVornicLoadedNodeData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::SceneStateLister; }
	FString Title;
	bool bIsMaxStringLengthEnabled = false;
	bool bIsListBackgroundEnabled = false;
	int32 MaxStringLength = 0;
	int32 SceneStatesPerPage = 0;
	FLinearColor TitleFontColor = FLinearColor(0, 0, 0, 0);
	FLinearColor ListBackgroundColor = FLinearColor(0, 0, 0, 0);
	FLinearColor SceneStateFontColor = FLinearColor(0, 0, 0, 0);
};

struct VORNICRIZIZIRI_API FVornicLoadedVRCamNodeData : FVornicLoadedNodeData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::VRCamera; }
	bool bIsTeleportCamera = false;
	bool bIs360 = false;
	bool bIgnoreMask = false;
	FString Image360Path;
	FString Mask360Path;
	float FOV = 0.0f;
};

struct VORNICRIZIZIRI_API FVornicLoadedSurveillanceCameraData : FVornicLoadedNodeData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::SurveillanceCamera; }
	FVornicGUID CameraGUID;
	float FOV = 0.0f;
};

struct VORNICRIZIZIRI_API FVornicLoadedVRHandsData : FVornicLoadedNodeData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::VRHands; }
	bool bEquipOnSceneStart = false;
	// 0 right, 1 left.
	int32 HandSide = 0;
	FVector HandTranslation = FVector::ZeroVector;
};

struct VORNICRIZIZIRI_API FVornicLoadedVRMaskData : FVornicLoadedNodeData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::VRMask; }
	bool bEquipOnSceneStart = false;
};

struct VORNICRIZIZIRI_API FVornicLoadedVRAdjacentObjectData : FVornicLoadedNodeData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::VRAdjacentObject; }
	bool bEquipOnSceneStart = false;
	bool bIsAbleToToggle = false;
};

struct VORNICRIZIZIRI_API FVornicLoadedSocketNodeData : FVornicLoadedNodeData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::Socket; }
	FString SocketType;
	double SnapAngle = 0.0;
	// Empty, "+" or "-".
	FString Polarity;
};

struct VORNICRIZIZIRI_API FVornicLoadedClipNodeData : FVornicLoadedNodeData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::ClipPlane; }
	bool bHidePlane = false;
	TArray<FVornicGUID> ClippableObjects;
};

struct VORNICRIZIZIRI_API FVornicLoadedSkeletonJointData : FVornicLoadedNodeData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::SkeletonJoint; }
	FTransform ReferenceTransform = FTransform::Identity;
	bool bIsRoot = false;
	FVornicGUID SkeletonGUID;
};

struct VORNICRIZIZIRI_API FVornicLoadedQuizNodeData : FVornicLoadedNodeData
{
	int32 GetLoadedActorType() const override { return EVornicLoadedActorKind::QuizNode; }
	double Width = 0.0;
	double Height = 0.0;
	TSharedPtr<FVornicLoadedQuizData> QuizData;
};
