// One read of the scene fixture (every table kind, materials, lights and one node of each kind),
// checked part by part against what the document says.
#include "Collision/WorldBounds.h"
#include "Data/VornicGeometry.h"
#include "Data/VornicPhysicsCollisionTable.h"
#include "Data/VornicSkeletonTable.h"
#include "Data/VornicTransform.h"
#include "ReaderTestKit.h"
#include "Misc/OutputDeviceMemory.h"
#include "SceneNodes/VornicLight.h"

#include <gtest/gtest.h>

using namespace ReaderTest;

namespace
{
// A material's scalar parameter, or -12345 when it has none of that name.
float ScalarParam(const FVornicLoadedBasicMaterial& M, const TCHAR* Name)
{
	const TPair<FName, float>* Found = M.ScalarParams.FindByPredicate([&](const TPair<FName, float>& P) { return P.Key == FName(Name); });
	return Found ? Found->Value : -12345.0f;
}

class SceneGraphRead : public ::testing::Test
{
protected:
	static void SetUpTestSuite()
	{
		Folder = new FTempDir();
		fs::create_directories(Folder->Path / "tex");
		ASSERT_TRUE(ReaderTest::Run(ImageMagick() + " -size 4x4 xc:red PNG32:'" + (Folder->Path / "tex/red.png").string() + "'"));
		ASSERT_TRUE(ReaderTest::Run(ImageMagick() + " -size 1x1 'xc:rgba(0,0,0,0)' 'xc:rgba(0,0,0,1)' +append PNG32:'" + (Folder->Path / "tex/alpha.png").string() + "'"));
		ASSERT_TRUE(EncodeFixture("scene.txtpb", Folder->Path / "scene.vrsim"));
		Read = new FRead(ReadDocument(Folder->File("scene.vrsim")));
	}
	static void TearDownTestSuite()
	{
		delete Read;
		delete Folder;
	}

	static FString Dir() { return Folder->Str(); }
	template <typename T>
	static T* Object(const FVornicReadReferencePtr& Reference)
	{
		return Reference ? Reference->Get<T>() : nullptr;
	}
	static int32 IndexOf(const FVornicLoadedDataPtr& Record)
	{
		return Read->Records.IndexOfByKey(Record);
	}
	static FVornicLoadedDataPtr Entity(const char* Guid) { return Read->Manager->MapEntity(Key(Guid)); }
	static TSharedPtr<FVornicLoadedMaterial> Material(const char* Guid) { return StaticCastSharedPtr<FVornicLoadedMaterial>(Entity(Guid)); }
	static float Scalar(const FVornicLoadedBasicMaterial& M, const TCHAR* Name) { return ScalarParam(M, Name); }

	static FTempDir* Folder;
	static FRead* Read;
};

FTempDir* SceneGraphRead::Folder = nullptr;
FRead* SceneGraphRead::Read = nullptr;
} // namespace

TEST_F(SceneGraphRead, DocumentFieldsLocalesAndPermissions)
{
	ASSERT_TRUE(Read->Success());
	const FVornicReaderPackage& P = Read->Package();
	EXPECT_FALSE(P.bViewerOnly);
	EXPECT_TRUE(P.bReadOnly);
	EXPECT_EQ(P.PublisherID, 42);
	EXPECT_EQ(P.DashboardWriteKey, TEXT("write-secret"));
	EXPECT_EQ(P.DashboardNotesVisibility, TEXT("all"));
	// "en" and "EN" are one tag; the later name stays.
	EXPECT_EQ(P.Locales.Num(), 2);
	EXPECT_EQ(P.Locales.FindRef(TEXT("en")), TEXT("English (US)"));
	ASSERT_TRUE(P.PermissionGUISettings);
	const FVornicPermissionGUISettingData& S = P.PermissionGUISettings->Settings;
	EXPECT_FALSE(S.bVRCatalogEnabled);
	EXPECT_TRUE(S.bVRMaterialEnabled);
	EXPECT_FALSE(S.bVRWalkingEnabled);
	EXPECT_TRUE(S.bVRStrafeEnabled);
	EXPECT_FLOAT_EQ(S.VRHandOpacity, 0.5f);
	// The permission record stays in the package; it is never queued.
	EXPECT_EQ(IndexOf(P.PermissionGUISettings), INDEX_NONE);
	const TArray<int32> Progress = Read->ProgressPercents();
	ASSERT_GE(Progress.Num(), 2);
	EXPECT_EQ(Progress[0], 3);
	EXPECT_EQ(Progress.Last(), 100);
}

TEST_F(SceneGraphRead, SceneSettingsAndTheDocumentNode)
{
	const FVornicReaderPackage& P = Read->Package();
	EXPECT_EQ(P.WorldScaleFactor, 2.0f);
	EXPECT_TRUE(P.bHasStartingView);
	EXPECT_EQ(P.StartingPosition, FVector(-200, 400, 600));
	EXPECT_EQ(P.StartingDirection, FVector(-1, 0, 0));
	EXPECT_EQ(P.NavigationMode, 2);
	EXPECT_EQ(P.UnitsLabel, 1);
	EXPECT_EQ(P.PlayerCameraFOV, 75.0f);
	EXPECT_TRUE(P.bAccuratePhysics);
	EXPECT_FALSE(P.bUseOldStandaloneLighting);
	EXPECT_TRUE(P.bMultipleLightsOnStandaloneDevices);
	EXPECT_TRUE(P.bEnableVRFlying);
	EXPECT_FLOAT_EQ(P.SceneLightsPowerFactor, 3.0f);
	EXPECT_FALSE(P.bNoGroundNode);

	const TArray<FVornicLoadedDataPtr> SceneTypes = Read->OfKind(EVornicLoadedKind::SceneType);
	ASSERT_EQ(SceneTypes.Num(), 1);
	const TArray<TSharedPtr<FVornicLoadedDocumentNode>> Documents = Read->Actors<FVornicLoadedDocumentNode>(EVornicLoadedActorKind::DocumentNode);
	ASSERT_EQ(Documents.Num(), 1);
	const FVornicLoadedDocumentNode& Document = *Documents[0];
	EXPECT_EQ(Document.Name, TEXT("TheScene"));
	EXPECT_EQ(Document.GUID, P.PackageGUID);
	EXPECT_EQ(Document.GlobalTransform.GetScale3D(), FVector(200, 200, 200));
	// Scene type, then the document node's transform and the node itself, before any table.
	EXPECT_LT(IndexOf(SceneTypes[0]), IndexOf(Documents[0]));
	EXPECT_LT(IndexOf(Documents[0]), IndexOf(Entity("10000000-0000-0000-0000-000000000001")));
}

TEST_F(SceneGraphRead, VertexNormalIndexAndUVTables)
{
	const FVornicPositionTable* Single = Object<FVornicPositionTable>(Read->Manager->MapReferenceEntity<FVornicPositionTable>(Key("10000000-0000-0000-0000-000000000003")));
	ASSERT_NE(Single, nullptr);
	EXPECT_EQ((*Single)[0], FVector3f(-1, 2, 3));
	// Seven values give two vertices; an all-NaN vertex is the origin and leaves the box alone.
	const FVornicPositionTable* Nan = Object<FVornicPositionTable>(Read->Manager->MapReferenceEntity<FVornicPositionTable>(Key("10000000-0000-0000-0000-000000000002")));
	ASSERT_NE(Nan, nullptr);
	ASSERT_EQ(Nan->GetNumVertices(), 2u);
	EXPECT_EQ((*Nan)[0], FVector3f(0, 0, 0));
	EXPECT_TRUE(std::isnan((*Nan)[1].X));
	EXPECT_EQ((*Nan)[1].Y, 1.0f);
	EXPECT_TRUE(Nan->bBoundsValid);
	EXPECT_EQ(Nan->BoundsMin.Y, 1.0);

	// q(t) = 127 t rounded half up, clamped; X is mirrored first.
	const FVornicTangentsTable* Packed = Object<FVornicTangentsTable>(Read->Manager->MapReferenceEntity<FVornicTangentsTable>(Key("20000000-0000-0000-0000-000000000003")));
	ASSERT_NE(Packed, nullptr);
	ASSERT_EQ(Packed->GetNumVertices(), 3u);
	const int8 Expected[3][3] = {{-127, 0, 0}, {0, 0, 127}, {-1, -128, 127}};
	for (uint32 V = 0; V < 3; ++V)
	{
		EXPECT_EQ((*Packed)[V].X, Expected[V][0]) << V;
		EXPECT_EQ((*Packed)[V].Y, Expected[V][1]) << V;
		EXPECT_EQ((*Packed)[V].Z, Expected[V][2]) << V;
		EXPECT_EQ((*Packed)[V].W, 127);
		EXPECT_EQ(Packed->GetTangentX(V).X, -128);
	}
	// Indices are copied as stored, even past the vertex count.
	const FVornicIndexTable* Indices = Object<FVornicIndexTable>(Read->Manager->MapReferenceEntity<FVornicIndexTable>(Key("40000000-0000-0000-0000-000000000002")));
	ASSERT_NE(Indices, nullptr);
	EXPECT_EQ((*Indices)[2], 99u);
	// A table without a key is queued but cannot be found.
	int32 KeylessTables = 0;
	for (const FVornicLoadedDataPtr& Record : Read->OfKind(EVornicLoadedKind::Plain))
	{
		KeylessTables += !Record->GUID.IsValid() && Record->Reference && Record->Reference->RawObject->GetEntityType() == 30 ? 1 : 0;
	}
	EXPECT_EQ(KeylessTables, 1);
}

TEST_F(SceneGraphRead, RigMorphAndCollisionTables)
{
	const FVornicRigGeometryTable* Rig = Object<FVornicRigGeometryTable>(Read->Manager->MapReferenceEntity<FVornicRigGeometryTable>(Key("50000000-0000-0000-0000-000000000001")));
	ASSERT_NE(Rig, nullptr);
	EXPECT_EQ(Rig->GetAllVerticesIndex().Num(), 3);
	const TMap<FVornicGUID, double>* First = Rig->GetWeightsForVertex(0);
	ASSERT_NE(First, nullptr);
	TArray<double> Weights;
	for (const auto& Pair : *First)
	{
		Weights.Add(Pair.Value);
	}
	ASSERT_EQ(Weights.Num(), 2);
	EXPECT_DOUBLE_EQ(Weights[0], 0.625);
	EXPECT_DOUBLE_EQ(Weights[1], 0.375);
	EXPECT_DOUBLE_EQ(Rig->GetWeightsForVertex(1)->begin()->Value, 0.8);
	EXPECT_EQ(Rig->GetWeightsForVertex(5), nullptr);

	const FVornicLoadedDataPtr MorphRecord = Entity("60000000-0000-0000-0000-000000000001");
	ASSERT_TRUE(MorphRecord && MorphRecord->GetType() == EVornicLoadedKind::MorphingTable);
	const FVornicLoadedMorphingTable& Morphs = static_cast<const FVornicLoadedMorphingTable&>(*MorphRecord);
	ASSERT_EQ(Morphs.TargetReferences.Num(), 2);
	const FVornicMorphingTarget* Target = Object<FVornicMorphingTarget>(Morphs.TargetReferences.FindRef(0));
	ASSERT_NE(Target, nullptr);
	ASSERT_EQ(Target->GetMorphTargetDeltas().Num(), 2);
	EXPECT_EQ(Target->GetMorphTargetDeltas()[0].PositionDelta, FVector3f(-1, 2, 3));
	EXPECT_EQ(Target->GetMorphTargetDeltas()[0].TangentZDelta, FVector3f(-1, 0, 0));
	EXPECT_EQ(Target->GetMorphTargetDeltas()[1].PositionDelta, FVector3f(0, 0, 0));
	EXPECT_EQ(Target->GetMorphTargetDeltas()[1].TangentZDelta, FVector3f(0, 0, 0));
	EXPECT_EQ(Morphs.TargetKeys.FindRef(2), Key("61000000-0000-0000-0000-000000000002"));
	// Targets are queued before their table.
	EXPECT_LT(IndexOf(Entity("61000000-0000-0000-0000-000000000001")), IndexOf(MorphRecord));

	const FVornicPhysicsCollisionTable* Collision = Object<FVornicPhysicsCollisionTable>(Read->Manager->MapReferenceEntity<FVornicPhysicsCollisionTable>(Key("70000000-0000-0000-0000-000000000001")));
	ASSERT_NE(Collision, nullptr);
	ASSERT_EQ(Collision->GetConvexCollisions().Num(), 1);
	EXPECT_EQ(Collision->GetConvexCollisions()[0].VertexData.Num(), 3);
	EXPECT_EQ(Collision->GetConvexCollisions()[0].IndexData.Num(), 3);
	ASSERT_EQ(Collision->GetSphereCollisions().Num(), 1);
	EXPECT_EQ(Collision->GetSphereCollisions()[0].Center, FVector(-1, 0, 0));
	EXPECT_EQ(Collision->GetBoxMatrices()[0].M[3][0], -4.0);
	EXPECT_EQ(Collision->GetCapsuleCollisions()[0].Center, FVector(0, 2, 0));
	EXPECT_EQ(Collision->GetCapsuleCollisions()[0].Length, 3.0f);
}

TEST_F(SceneGraphRead, MaterialsAndTheirTextures)
{
	const TSharedPtr<FVornicLoadedMaterial> Half = Material("80000000-0000-0000-0000-000000000001");
	ASSERT_TRUE(Half && Half->BasicMaterial);
	EXPECT_EQ(Half->Name, TEXT("Half"));
	EXPECT_EQ(Half->BasicMaterial->ParentMaterialName, TEXT("DefaultTranslucent"));
	EXPECT_FLOAT_EQ(Scalar(*Half->BasicMaterial, TEXT("Alpha")), 0.5f);
	EXPECT_EQ(Half->BasicMaterial->VectorParams[0].Value, FLinearColor(1, 0.5f, 0.25f, 1));
	EXPECT_EQ(Half->Density, 2.0f);
	EXPECT_EQ(Half->Friction, 0.9f);
	// The basic material is queued before its material record.
	EXPECT_LT(IndexOf(Half->BasicMaterial), IndexOf(Half));

	const TSharedPtr<FVornicLoadedMaterial> Textured = Material("80000000-0000-0000-0000-000000000002");
	const FVornicLoadedBasicMaterial& T = *Textured->BasicMaterial;
	EXPECT_EQ(T.ParentMaterialName, TEXT("MaskMaterial"));
	EXPECT_EQ(Scalar(T, TEXT("Alpha")), 1.0f);
	ASSERT_EQ(T.TextureParams.Num(), 2);
	EXPECT_EQ(T.TextureParams[0].Key, FName(TEXT("DiffuseTexture")));
	EXPECT_EQ(T.TextureParams[0].Value->FilePath, Dir() + TEXT("/tex/red.png"));
	EXPECT_EQ(Scalar(T, TEXT("DiffuseScaleV")), 3.0f);
	// The bump strength is written with its slot even when the file is missing.
	EXPECT_EQ(Scalar(T, TEXT("BumpStrength")), 4.0f);
	EXPECT_EQ(Scalar(T, TEXT("HasAlphaChannel")), 1.0f);
	EXPECT_EQ(T.ScalarParams.Last().Key, FName(TEXT("HasAlphaChannel")));
	// The light map of the mesh that uses red.png shares its record.
	EXPECT_EQ(Read->Node<FVornicLoaded3DNodeData>(TEXT("Mesh"))->LightMap, T.TextureParams[0].Value);

	EXPECT_FLOAT_EQ(Scalar(*Material("80000000-0000-0000-0000-000000000003")->BasicMaterial, TEXT("IOR")), 150.0f);
	EXPECT_FLOAT_EQ(Scalar(*Material("80000000-0000-0000-0000-000000000003")->BasicMaterial, TEXT("Alpha")), 0.65f);
	EXPECT_FLOAT_EQ(Scalar(*Material("80000000-0000-0000-0000-000000000004")->BasicMaterial, TEXT("Specular")), -0.2f);
	const FVornicLoadedBasicMaterial& Water = *Material("80000000-0000-0000-0000-000000000005")->BasicMaterial;
	EXPECT_EQ(Water.MaterialType, 13);
	EXPECT_EQ(Water.ParentMaterialName, TEXT("M_OpenWater_Master_Inst"));
	// Depth, speed, roughness, size, turbidity, then the alpha.
	EXPECT_EQ(Water.ScalarParams.Num(), 6);
	// A velvet without general data falls back to a general material with only its alpha.
	const FVornicLoadedBasicMaterial& Velvet = *Material("80000000-0000-0000-0000-000000000006")->BasicMaterial;
	EXPECT_EQ(Velvet.MaterialType, 0);
	EXPECT_EQ(Velvet.ScalarParams.Num(), 1);
	const FVornicLoadedBasicMaterial& Metal = *Material("80000000-0000-0000-0000-000000000009")->BasicMaterial;
	EXPECT_EQ(Scalar(Metal, TEXT("Roughness")), 1.0f);
	EXPECT_EQ(Metal.TextureParams.Num(), 0);
	const TSharedPtr<FVornicLoadedMaterial> Empty = Material("80000000-0000-0000-0000-00000000000a");
	EXPECT_TRUE(Empty->Name.IsEmpty());
	EXPECT_TRUE(Empty->BasicMaterial->ParentMaterialName.IsEmpty());
	EXPECT_EQ(Empty->Restitution, 0.4f);
}

TEST_F(SceneGraphRead, VideoMaterialsAndTheirPlayOnStartSystem)
{
	const TSharedPtr<FVornicLoadedVideoMaterial> Video = StaticCastSharedPtr<FVornicLoadedVideoMaterial>(Entity("80000000-0000-0000-0000-000000000007"));
	ASSERT_EQ(Video->GetLoadedMaterialType(), 1);
	EXPECT_FALSE(Video->BasicMaterial);
	EXPECT_EQ(Video->VideoPath, Dir() + TEXT("/videos/intro.mp4"));
	EXPECT_EQ(Video->ParentMaterialName, TEXT("VideoMaterial"));
	EXPECT_EQ(Video->SoundType, 1);
	EXPECT_EQ(Video->Range, 5.0f);
	const TArray<FVornicLoadedDataPtr> Systems = Read->OfKind(EVornicLoadedKind::EventResponseSystem);
	ASSERT_EQ(Systems.Num(), 1);
	const FVornicEventResponseSystem& System = static_cast<const FVornicEventResponseSystem&>(*Systems[0]);
	EXPECT_EQ(System.Name, TEXT("FakeSystem:VideoPlayOnStart"));
	EXPECT_EQ(System.Event->EventType, 2);
	ASSERT_EQ(System.Responses.Num(), 1);
	EXPECT_EQ(System.Responses[0]->ResponseType, 13);
	EXPECT_EQ(System.Responses[0]->Params.FindRef(TEXT("ActionType")).GetValue<FString>(), TEXT("Play"));
	EXPECT_EQ(System.SystemGUID.PackageID, TestPackageID);
	// Event, response and system come before the video material.
	EXPECT_LT(IndexOf(System.Event), IndexOf(System.Responses[0]));
	EXPECT_LT(IndexOf(Systems[0]), IndexOf(Video));
	// Stream addresses in any letter case stay as they are; other names are files in the document's
	// folder (also one that only begins with the letters http), and a name leaving it is refused.
	const TPair<const char*, FString> Paths[] = {
		{"80000000-0000-0000-0000-000000000008", TEXT("HTTPS://example.com/v.mp4")},
		{"80000000-0000-0000-0000-0000000000a1", TEXT("http://example.com/a.mp4")},
		{"80000000-0000-0000-0000-0000000000a2", Dir() + TEXT("/httpclip.mp4")},
		{"80000000-0000-0000-0000-0000000000a3", FString()},
	};
	for (const TPair<const char*, FString>& Path : Paths)
	{
		EXPECT_EQ(StaticCastSharedPtr<FVornicLoadedVideoMaterial>(Entity(Path.Key))->VideoPath, Path.Value) << Path.Key;
	}
}

TEST_F(SceneGraphRead, TransformsAndLights)
{
	const FVornicTransform* Transform = Object<FVornicTransform>(Read->Manager->MapReferenceEntity<FVornicTransform>(Key("90000000-0000-0000-0000-000000000001")));
	ASSERT_NE(Transform, nullptr);
	EXPECT_EQ(Transform->GetTransform().GetTranslation(), FVector(-1, 2, 3));

	auto Basic = [&](const char* Guid) { return StaticCastSharedPtr<FVornicLoadedLight>(Entity(Guid))->BasicLight; };
	const TSharedPtr<FVornicLoadedBasicLight> Spot = Basic("b0000000-0000-0000-0000-000000000001");
	EXPECT_EQ(Spot->LightType, FVornicLoadedBasicLight::Spot);
	EXPECT_DOUBLE_EQ(Spot->OuterConeAngle, 20.0);
	EXPECT_DOUBLE_EQ(Spot->InnerConeAngle, 15.0);
	EXPECT_FLOAT_EQ(Spot->AttenuationRadius, 100.0f);
	EXPECT_EQ(Spot->Intensity, 50.0f);
	EXPECT_TRUE(Spot->bCastShadows);
	EXPECT_LT(IndexOf(Spot), IndexOf(Entity("b0000000-0000-0000-0000-000000000001")));
	const TSharedPtr<FVornicLoadedBasicLight> IES = Basic("b0000000-0000-0000-0000-000000000002");
	EXPECT_EQ(IES->IESProfilePath, Dir() + TEXT("/ies/lamp.ies"));
	EXPECT_FALSE(IES->bCastShadows);
	EXPECT_NEAR(IES->Rotation.Rotator().Pitch, 90.0, 1e-6);
	// A negative power is no light, not a NaN radius; a profile outside the folder is refused.
	EXPECT_EQ(Basic("b0000000-0000-0000-0000-000000000003")->AttenuationRadius, 0.0f);
	const TSharedPtr<FVornicLoadedBasicLight> Outside = Basic("b0000000-0000-0000-0000-000000000004");
	EXPECT_TRUE(Outside->IESProfilePath.IsEmpty());
	EXPECT_NEAR(Outside->Rotation.Rotator().Pitch, -90.0, 1e-6);
	EXPECT_FALSE(Basic("b0000000-0000-0000-0000-000000000005"));
	EXPECT_EQ(Read->Node<FVornicLoadedLightNodeData>(TEXT("Lamp"))->Light, Read->Manager->MapReferenceEntity<FVornicLight>(Key("b0000000-0000-0000-0000-000000000001")));
}

TEST_F(SceneGraphRead, NodeHierarchyTransformsAndPivots)
{
	const TSharedPtr<FVornicLoadedNodeData> Group = Read->Node(TEXT("Group"));
	const TSharedPtr<FVornicLoaded3DNodeData> Mesh = Read->Node<FVornicLoaded3DNodeData>(TEXT("Mesh"));
	ASSERT_TRUE(Group && Mesh);
	EXPECT_EQ(Group->Parent->GetLoadedActorType(), EVornicLoadedActorKind::DocumentNode);
	EXPECT_TRUE(Group->GlobalTransform.GetTranslation().Equals(FVector(-200, 400, 600)));
	EXPECT_EQ(Mesh->Parent, Group);
	EXPECT_TRUE(Mesh->GlobalTransform.GetTranslation().Equals(FVector(-400, 800, 1200)));
	EXPECT_TRUE(Mesh->PivotTransform.GetTranslation().Equals(FVector(-1, 2, 3)));
	EXPECT_TRUE(Group->PivotTransform.GetTranslation().IsZero());
	EXPECT_TRUE(Mesh->bAttachViewerStartAllowed);
	// A parent that names no node leaves Parent empty and the node's own matrix as its world.
	const TSharedPtr<FVornicLoadedNodeData> Orphan = Read->Node(TEXT("Orphan"));
	EXPECT_FALSE(Orphan->Parent);
	EXPECT_TRUE(Orphan->GlobalTransform.GetTranslation().Equals(FVector(-1, 2, 3)));
	const TSharedPtr<FVornicLoadedNodeData> NoKey = Read->Node(TEXT("NoKey"));
	ASSERT_TRUE(NoKey);
	EXPECT_FALSE(NoKey->GUID.IsValid());
	// Every node record comes after its parent's.
	EXPECT_LT(IndexOf(Group), IndexOf(Mesh));
}

TEST_F(SceneGraphRead, AttributesActionsAndReferences)
{
	const TSharedPtr<FVornicLoadedNodeData> Group = Read->Node(TEXT("Group"));
	EXPECT_TRUE(Group->bGrabbable);
	EXPECT_TRUE(Group->bViewerSearchable);
	EXPECT_EQ(Group->Tags, TArray<FString>({TEXT("SimulatePhysics")}));
	FString Value;
	ASSERT_TRUE(Group->GetValue(Value, TEXT("LABEL"), FString()));
	EXPECT_EQ(Value, TEXT("second"));
	ASSERT_TRUE(Group->GetValue(Value, TEXT("Ref"), FString()));
	EXPECT_TRUE(Value.Contains(TEXT("\"package_id\":7")));
	EXPECT_FALSE(Value.Contains(TEXT(" ")));

	// The node's own action (on channel 2: the node has a Trigger), then grab, then grab sequence.
	ASSERT_EQ(Group->Actions.Num(), 3);
	const FVornicLoadedMultiAction& Multi = static_cast<const FVornicLoadedMultiAction&>(*Group->Actions[0]);
	EXPECT_EQ(Multi.GetActionType(), EVornicLoadedActionKind::Multi);
	EXPECT_EQ(Multi.Channel, TriggerChannel::Channel2);
	EXPECT_EQ(Multi.TriggerMode, 4);
	EXPECT_EQ(Multi.ActionID, 1);
	ASSERT_EQ(Multi.SubActions.Num(), 3);
	EXPECT_EQ(Multi.SubActions[0]->GetActionType(), EVornicLoadedActionKind::URL);
	EXPECT_EQ(Multi.SubActions[1]->GetActionType(), EVornicLoadedActionKind::StopAnim);
	EXPECT_EQ(Multi.SubActions[2]->ActionID, 4);
	EXPECT_EQ(Multi.SubActions[2]->Channel, TriggerChannel::Channel_Null);
	const FVornicLoadedSceneStateAction& State = static_cast<const FVornicLoadedSceneStateAction&>(*Multi.SubActions[2]);
	EXPECT_EQ(State.Index, 1);
	EXPECT_FALSE(State.SceneStateGUID.IsValid());
	EXPECT_LT(IndexOf(Multi.SubActions[2]), IndexOf(Group->Actions[0]));
	EXPECT_EQ(Group->Actions[1]->GetActionType(), EVornicLoadedActionKind::Grab);
	EXPECT_EQ(Group->Actions[1]->Channel, TriggerChannel::Channel0);
	const FVornicLoadedGrabSeqAction& GrabSeq = static_cast<const FVornicLoadedGrabSeqAction&>(*Group->Actions[2]);
	EXPECT_EQ(GrabSeq.SequenceName, TEXT("Seq"));
	EXPECT_EQ(GrabSeq.Scale, 2.5f);
	EXPECT_LT(IndexOf(Group->Actions[2]), IndexOf(Group));

	// "Climbable" with any value (also false) makes a climb action when there is no "Grabable".
	const TSharedPtr<FVornicLoadedNodeData> Mesh = Read->Node(TEXT("Mesh"));
	EXPECT_TRUE(Mesh->bClimbable);
	ASSERT_EQ(Mesh->Actions.Num(), 1);
	EXPECT_EQ(Mesh->Actions[0]->GetActionType(), EVornicLoadedActionKind::Climb);
}

TEST_F(SceneGraphRead, PackedGeometryIsSharedAndFixedOnce)
{
	const TSharedPtr<FVornicLoaded3DNodeData> Mesh = Read->Node<FVornicLoaded3DNodeData>(TEXT("Mesh"));
	const TSharedPtr<FVornicLoaded3DLiquidData> Twin = Read->Node<FVornicLoaded3DLiquidData>(TEXT("MeshTwin"));
	ASSERT_TRUE(Mesh && Twin);
	EXPECT_EQ(Twin->GetLoadedActorType(), EVornicLoadedActorKind::Liquid3D);
	EXPECT_EQ(Twin->FillVolume, 0.75f);
	EXPECT_EQ(Twin->Color, FLinearColor(0, 0, 1, 0.5f));
	EXPECT_EQ(Mesh->PositionTable, Twin->PositionTable);
	EXPECT_EQ(Mesh->UVsTable, Twin->UVsTable);
	EXPECT_TRUE(Mesh->Geometry.IsValid());
	EXPECT_EQ(Mesh->Material, Material("80000000-0000-0000-0000-000000000001"));
	EXPECT_FALSE(Twin->LightMap);

	const FVornicUVsTable* UVs = Object<FVornicUVsTable>(Mesh->UVsTable);
	ASSERT_NE(UVs, nullptr);
	EXPECT_EQ(UVs->GetNumChannels(), 2u);
	EXPECT_EQ(UVs->GetNumVertices(), 4u);
	EXPECT_EQ(UVs->GetUV(0, 0), FVector2f(0.25f, 0.9f));
	EXPECT_EQ(UVs->GetUV(1, 0), FVector2f(0.5f, 0.75f));
	EXPECT_EQ(UVs->GetUV(1, 3), FVector2f(0.0f, 0.0f));
	FVornicUVsTable* Writable = const_cast<FVornicUVsTable*>(UVs);
	EXPECT_EQ(Writable->GetChannelInfo(0).Name, TEXT("Diffuse"));
	EXPECT_EQ(Writable->GetChannelInfo(0).Guid, Key("30000000-0000-0000-0000-000000000001"));
	EXPECT_EQ(Writable->GetChannelInfo(1).Name, TEXT("Bake"));

	const FVornicTangentsTable* Shared = Object<FVornicTangentsTable>(Mesh->TangentsTable);
	EXPECT_FALSE(Shared->bNormalsFixPending);
	EXPECT_EQ((*Shared)[0].Z, 127);
	// Normals against the winding are turned round; an empty table gets the default basis.
	const FVornicTangentsTable* Flipped = Object<FVornicTangentsTable>(Read->Node<FVornicLoaded3DNodeData>(TEXT("Flipped"))->TangentsTable);
	EXPECT_EQ((*Flipped)[2].Z, 127);
	const FVornicTangentsTable* Bare = Object<FVornicTangentsTable>(Read->Node<FVornicLoaded3DNodeData>(TEXT("Bare"))->TangentsTable);
	ASSERT_EQ(Bare->GetNumVertices(), 2u);
	EXPECT_EQ(Bare->GetTangentX(0).Y, 127);

	EXPECT_EQ(Mesh->RigDirectory, Dir() + TEXT("/scene"));
	EXPECT_FALSE(Mesh->SkeletonTable);
	EXPECT_TRUE(Mesh->PhysicsCollisionTable);
	EXPECT_EQ(Mesh->MorphingTableGuid, Key("60000000-0000-0000-0000-000000000001"));
	const TSharedPtr<FVornicLoaded3DNodeData> Unpacked = Read->Node<FVornicLoaded3DNodeData>(TEXT("Unpacked"));
	EXPECT_EQ(Unpacked->GetLoadedActorType(), EVornicLoadedActorKind::Object3D);
	EXPECT_FALSE(Unpacked->PositionTable);
	EXPECT_FALSE(Unpacked->Geometry);
}

TEST_F(SceneGraphRead, SkeletonJointsAndRiggedMeshes)
{
	const TArray<FVornicLoadedDataPtr> Skeletons = Read->OfKind(EVornicLoadedKind::SkeletonTable);
	ASSERT_EQ(Skeletons.Num(), 1);
	const FVornicLoadedSkeletonTable& Record = static_cast<const FVornicLoadedSkeletonTable&>(*Skeletons[0]);
	ASSERT_TRUE(Record.RootNode);
	EXPECT_EQ(Record.RootNode->Name, TEXT("JointA"));
	FVornicSkeletonTable Indexed;
	Indexed.SetRoot(Record.RootNode);
	EXPECT_EQ(Indexed.ParentIndices, TArray<int32>({-1, 0, 1}));
	EXPECT_EQ(Indexed.IndexByGuid.FindRef(Key("c0000000-0000-0000-0000-00000000001a")), 2);
	// Skeleton tables are queued before the first node record.
	EXPECT_LT(IndexOf(Skeletons[0]), IndexOf(Read->Node(TEXT("Group"))));

	const TSharedPtr<FVornicLoadedSkeletonJointData> A = Read->Node<FVornicLoadedSkeletonJointData>(TEXT("JointA"));
	const TSharedPtr<FVornicLoadedSkeletonJointData> B = Read->Node<FVornicLoadedSkeletonJointData>(TEXT("JointB"));
	EXPECT_TRUE(A->bIsRoot);
	EXPECT_FALSE(B->bIsRoot);
	EXPECT_EQ(A->SkeletonGUID, B->SkeletonGUID);
	EXPECT_EQ(A->SkeletonGUID, Skeletons[0]->GUID);
	EXPECT_TRUE(A->ReferenceTransform.GetTranslation().Equals(FVector(-1, 2, 3)));
	const TSharedPtr<FVornicLoaded3DNodeData> Rigged = Read->Node<FVornicLoaded3DNodeData>(TEXT("Rigged"));
	EXPECT_EQ(Rigged->SkeletonTable, Skeletons[0]->Reference);
}

TEST_F(SceneGraphRead, EffectMediaAndMarkerNodes)
{
	const TSharedPtr<FVornicLoadedEmitterNodeData> Spark = Read->Node<FVornicLoadedEmitterNodeData>(TEXT("Spark"));
	EXPECT_EQ(Spark->EmitterType, 4);
	EXPECT_NEAR(Spark->VectorParameters[0].Value.X, 22.65, 1e-9);
	const TSharedPtr<FVornicLoadedEmitterNodeData> Shower = Read->Node<FVornicLoadedEmitterNodeData>(TEXT("Shower"));
	EXPECT_EQ(Shower->FloatParameters[2].Value, 0.0f);
	EXPECT_EQ(Shower->FloatParameters[3].Value, 0.5f);
	EXPECT_FALSE(Shower->bLegacyShower);
	EXPECT_EQ(Read->Node<FVornicLoadedEmitterNodeData>(TEXT("Steam"))->FloatParameters[0].Value, 2.5f);
	const TSharedPtr<FVornicLoadedEmitterNodeData> Fire = Read->Node<FVornicLoadedEmitterNodeData>(TEXT("Fire"));
	ASSERT_EQ(Fire->ColorParameters.Num(), 2);
	EXPECT_EQ(Fire->ColorParameters[1].Key, FName(TEXT("SmokeColor")));

	const TSharedPtr<FVornicLoaded3DSoundData> Sound = Read->Node<FVornicLoaded3DSoundData>(TEXT("Sound"));
	EXPECT_EQ(Sound->FilePath, Dir() + TEXT("/audio/beep.wav"));
	EXPECT_EQ(Sound->SoundType, 1);
	const TSharedPtr<FVornicLoadedGaussianSplatData> Splat = Read->Node<FVornicLoadedGaussianSplatData>(TEXT("Splat"));
	EXPECT_EQ(Splat->FilePath, Dir() + TEXT("/splats/cloud.splat"));
	EXPECT_TRUE(Splat->b2DGS);
	EXPECT_EQ(Splat->SplatCount, 12u);
	EXPECT_EQ(Read->Node<FVornicLoadedRopeData>(TEXT("Rope"))->StartNode, Key("c0000000-0000-0000-0000-000000000001"));
	const TSharedPtr<FVornicLoadedBillboardData> Board = Read->Node<FVornicLoadedBillboardData>(TEXT("Board"));
	EXPECT_TRUE(Board->TexturePath.IsEmpty());
	EXPECT_EQ(Board->Position, FVector(100, 200, 300));
	EXPECT_EQ(Read->Node<FVornicLoadedBranchBillboardData>(TEXT("Branch"))->Normal, FVector(-1, 0, 0));
	const TSharedPtr<FVornicLoadedAnnotationData> Dimension = Read->Node<FVornicLoadedAnnotationData>(TEXT("Dimension"));
	EXPECT_EQ(Dimension->StartPoint, FVector(-1, 1, 0));
	EXPECT_EQ(Dimension->EndPoint, FVector(-3, 0, 3));
}

TEST_F(SceneGraphRead, PanelCameraVRAndStructuralNodes)
{
	const TSharedPtr<FVornicLoadedWebBrowserData> Web = Read->Node<FVornicLoadedWebBrowserData>(TEXT("Web"));
	EXPECT_EQ(Web->Width, 800.0);
	EXPECT_EQ(Web->Height, 600.0);
	const TSharedPtr<FVornicLoadedVariableWriterData> Writer = Read->Node<FVornicLoadedVariableWriterData>(TEXT("Writer"));
	EXPECT_TRUE(Writer->bIsEditable);
	EXPECT_FALSE(Writer->bHasGroups);
	EXPECT_FALSE(Writer->bAdvancedWrapping);
	EXPECT_EQ(Writer->VariableGUID, Key("d0000000-0000-0000-0000-000000000001"));
	EXPECT_EQ(Read->Node<FVornicLoadedInteractivePanelData>(TEXT("Panel"))->Height, 4.0);
	EXPECT_EQ(Read->Node<FVornicLoadedSceneStateListerData>(TEXT("Lister"))->SceneStatesPerPage, 4);

	const TSharedPtr<FVornicLoadedVRCamNodeData> Teleport = Read->Node<FVornicLoadedVRCamNodeData>(TEXT("Teleport"));
	EXPECT_FALSE(Teleport->bIsTeleportCamera);
	EXPECT_FALSE(Teleport->bVisible);
	EXPECT_EQ(Teleport->FOV, 60.0f);
	const TSharedPtr<FVornicLoadedVRCamNodeData> Pano = Read->Node<FVornicLoadedVRCamNodeData>(TEXT("Pano"));
	EXPECT_TRUE(Pano->bIs360);
	EXPECT_TRUE(Pano->bIgnoreMask);
	EXPECT_EQ(Pano->Image360Path, Dir() + TEXT("/pano/room.jpg"));
	EXPECT_TRUE(Pano->Mask360Path.IsEmpty()) << "a mask outside the document's folder";
	EXPECT_EQ(Read->Node<FVornicLoadedSurveillanceCameraData>(TEXT("Watcher"))->CameraGUID, Key("c0000000-0000-0000-0000-000000000013"));
	EXPECT_EQ(Read->Node<FVornicLoadedVRHandsData>(TEXT("Hands"))->HandSide, 0);
	EXPECT_TRUE(Read->Node<FVornicLoadedVRMaskData>(TEXT("Mask"))->bEquipOnSceneStart);
	EXPECT_TRUE(Read->Node<FVornicLoadedVRAdjacentObjectData>(TEXT("Adjacent"))->bIsAbleToToggle);
	EXPECT_EQ(Read->Node<FVornicLoadedSocketNodeData>(TEXT("Socket"))->Polarity, TEXT("-"));
	const TSharedPtr<FVornicLoadedClipNodeData> Clip = Read->Node<FVornicLoadedClipNodeData>(TEXT("Clip"));
	ASSERT_EQ(Clip->ClippableObjects.Num(), 3);
	EXPECT_FALSE(Clip->ClippableObjects[1].IsValid());
}

TEST_F(SceneGraphRead, QuizNodes)
{
	const TSharedPtr<FVornicLoadedQuizNodeData> Quiz = Read->Node<FVornicLoadedQuizNodeData>(TEXT("Quiz"));
	ASSERT_TRUE(Quiz && Quiz->QuizData);
	const FVornicLoadedQuizData& Data = *Quiz->QuizData;
	// "Quiz" only in exactly that spelling.
	EXPECT_EQ(Data.QuizType, 1);
	EXPECT_FALSE(Data.MarkVariable.IsValid());
	ASSERT_EQ(Data.Questions.Num(), 3);
	const FVornicLoadedMultiChoiceQuestion& First = static_cast<const FVornicLoadedMultiChoiceQuestion&>(*Data.Questions[0]);
	EXPECT_EQ(First.ChoiceType, 1);
	EXPECT_EQ(First.GradingMode, 2);
	EXPECT_TRUE(First.bUseMarks);
	ASSERT_EQ(First.Answers.Num(), 2);
	EXPECT_EQ(First.Answers[0]->Mark, 100.0);
	EXPECT_EQ(First.Answers[1]->Mark, 2.5);
	EXPECT_EQ(static_cast<const FVornicLoadedNodeChoice&>(*First.Answers[1]).NodeID, Key("c0000000-0000-0000-0000-000000000003"));
	ASSERT_EQ(First.AttachedNodes.Num(), 2);
	EXPECT_FALSE(First.AttachedNodes[1].IsValid());
	EXPECT_EQ(Data.Questions[1]->GetQuestionType(), 1);
	EXPECT_EQ(static_cast<const FVornicLoadedRatingQuestion&>(*Data.Questions[1]).NumberOfStars, 5);
	EXPECT_EQ(static_cast<const FVornicLoadedMultiChoiceQuestion&>(*Data.Questions[2]).Answers.Num(), 0);
}

TEST(MaterialKindsRead, WaterPresetsWaterAndMirrorByVersionAndTheEmitter)
{
	auto Materials = [](int32 Version, FTempDir& Folder)
	{
		return ReadText(Folder, "Version: " + std::to_string(Version) + " Sections { Scenegraph { "
			"materials { GUID: \"80000000-0000-0000-0000-000000000001\" Data { Water { WaterPreset: \"OpenWater\" WaveSize: 2 } } } "
			"materials { GUID: \"80000000-0000-0000-0000-000000000002\" Data { Water { WaterPreset: \"openwater\" } } } "
			"materials { GUID: \"80000000-0000-0000-0000-000000000003\" Data { Water { WaterPreset: \"OpenWater \" } } } "
			"materials { GUID: \"80000000-0000-0000-0000-000000000004\" Data { Mirror { Alpha: 1 } } } "
			"materials { GUID: \"80000000-0000-0000-0000-000000000005\" Data { Emitter { Alpha: 0.3 Strength: 2 } } } } }");
	};
	auto Basic = [](const FRead& Read, const char* Guid) -> const FVornicLoadedBasicMaterial*
	{
		const TSharedPtr<FVornicLoadedMaterial> Material = StaticCastSharedPtr<FVornicLoadedMaterial>(Read.Manager->MapEntity(Key(Guid)));
		return Material ? Material->BasicMaterial.Get() : nullptr;
	};
	auto Names = [](const FVornicLoadedBasicMaterial& M)
	{
		TArray<FName> Out;
		for (const TPair<FName, float>& P : M.ScalarParams)
		{
			Out.Add(P.Key);
		}
		return Out;
	};
	FTempDir OldFolder;
	FTempDir NewFolder;
	FTempDir LegacyFolder;
	const FRead Old = Materials(10321, OldFolder);
	const FRead New = Materials(160005, NewFolder);
	const FRead Legacy = Materials(160004, LegacyFolder);
	ASSERT_TRUE(Old.Success() && New.Success() && Legacy.Success());
	const FVornicLoadedBasicMaterial* OldWater = Basic(Old, "80000000-0000-0000-0000-000000000001");
	const FVornicLoadedBasicMaterial* NewWater = Basic(New, "80000000-0000-0000-0000-000000000001");
	ASSERT_TRUE(OldWater && NewWater);
	// The preset must be exactly "OpenWater".
	EXPECT_EQ(NewWater->MaterialType, 13);
	EXPECT_EQ(Basic(New, "80000000-0000-0000-0000-000000000002")->MaterialType, 12);
	EXPECT_EQ(Basic(New, "80000000-0000-0000-0000-000000000003")->MaterialType, 12);
	// Before 10322 a water has no roughness or wave size and a fixed turbidity.
	const TArray<FName> OldNames = Names(*OldWater);
	EXPECT_TRUE(OldNames.Contains(FName(TEXT("WaterDepth"))) && OldNames.Contains(FName(TEXT("WaveSpeed"))));
	EXPECT_FALSE(OldNames.Contains(FName(TEXT("Roughness"))) || OldNames.Contains(FName(TEXT("WaveSize"))));
	EXPECT_FLOAT_EQ(ScalarParam(*OldWater, TEXT("Turbidity")), 2.5f);
	const TArray<FName> NewNames = Names(*NewWater);
	EXPECT_TRUE(NewNames.Contains(FName(TEXT("Roughness"))));
	EXPECT_FLOAT_EQ(ScalarParam(*NewWater, TEXT("WaveSize")), 2.0f);
	EXPECT_FLOAT_EQ(ScalarParam(*NewWater, TEXT("Turbidity")), 0.0f);
	// The mirror's master changes at 160005.
	const FVornicLoadedBasicMaterial* LegacyMirror = Basic(Legacy, "80000000-0000-0000-0000-000000000004");
	const FVornicLoadedBasicMaterial* Mirror = Basic(New, "80000000-0000-0000-0000-000000000004");
	ASSERT_TRUE(LegacyMirror && Mirror);
	EXPECT_FALSE(Mirror->ParentMaterialName.IsEmpty());
	EXPECT_NE(LegacyMirror->ParentMaterialName, Mirror->ParentMaterialName);
	// An emitter is opaque whatever its stored alpha.
	const FVornicLoadedBasicMaterial* Emitter = Basic(New, "80000000-0000-0000-0000-000000000005");
	ASSERT_TRUE(Emitter);
	EXPECT_EQ(Emitter->MaterialType, 11);
	EXPECT_FLOAT_EQ(ScalarParam(*Emitter, TEXT("Alpha")), 1.0f);
}

TEST(SkeletonTreeRead, TheTableKeepsItsTreeAfterTheReadAndReleasesItWithTheTable)
{
	FTempDir Folder;
	TSharedPtr<FVornicSkeletonTable> Table;
	TWeakPtr<FVornicSkeletonTable::SkeletonTableNode> Leaf;
	{
		const FRead Read = ReadText(Folder,
			"Version: 160005 Sections { Scenegraph { "
			"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000001\" Name: \"A\" nodeSkeletalJoint { } } "
			"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000002\" Name: \"B\" ParentGUID: \"c0000000-0000-0000-0000-000000000001\" nodeSkeletalJoint { } } "
			"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000003\" Name: \"C\" ParentGUID: \"c0000000-0000-0000-0000-000000000002\" nodeSkeletalJoint { } } } }");
		const TArray<FVornicLoadedDataPtr> Skeletons = Read.OfKind(EVornicLoadedKind::SkeletonTable);
		ASSERT_EQ(Skeletons.Num(), 1);
		// What the game thread does with the record: the table in its shared owner, indexed from the root.
		Table = Skeletons[0]->Reference->ToSharedPtr<FVornicSkeletonTable>();
		ASSERT_TRUE(Table);
		Table->SetRoot(static_cast<const FVornicLoadedSkeletonTable&>(*Skeletons[0]).RootNode);
		ASSERT_EQ(Table->Nodes.Num(), 3);
		Leaf = Table->Nodes[2];
	}
	// The read and its records are gone; the table still holds its tree, links and all.
	ASSERT_TRUE(Table->Root);
	ASSERT_EQ(Table->Root->Children.Num(), 1);
	TSharedPtr<FVornicSkeletonTable::SkeletonTableNode> B = Table->Root->Children[0];
	EXPECT_EQ(B->Name, TEXT("B"));
	ASSERT_EQ(B->Children.Num(), 1);
	EXPECT_EQ(B->Children[0]->Name, TEXT("C"));
	EXPECT_EQ(B->Parent.Pin(), Table->Root);
	EXPECT_EQ(Table->ParentIndices, TArray<int32>({-1, 0, 1}));
	// Releasing the table releases every joint.
	B.Reset();
	Table.Reset();
	EXPECT_FALSE(Leaf.IsValid());
}

TEST(SkeletonTreeRead, JointsBeforeTheirParentsAndJointsWithoutKeysStartTreesOfTheirOwn)
{
	FTempDir Folder;
	struct FCase
	{
		const char* Nodes;
		int32 Tables;
	};
	const FCase Cases[] = {
		// Stored child first: each joint finds no parent joint yet.
		{"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000003\" ParentGUID: \"c0000000-0000-0000-0000-000000000002\" nodeSkeletalJoint { } } "
		 "scenenodes { GUID: \"c0000000-0000-0000-0000-000000000002\" ParentGUID: \"c0000000-0000-0000-0000-000000000001\" nodeSkeletalJoint { } } "
		 "scenenodes { GUID: \"c0000000-0000-0000-0000-000000000001\" nodeSkeletalJoint { } } ",
			3},
		// Joints without keys and without parents: none hangs under another.
		{"scenenodes { Name: \"A\" nodeSkeletalJoint { } } scenenodes { Name: \"B\" nodeSkeletalJoint { } } "
		 "scenenodes { Name: \"C\" ParentGUID: \"00000000-0000-0000-0000-000000000000\" nodeSkeletalJoint { } } ",
			3},
	};
	for (const FCase& Case : Cases)
	{
		const FRead Read = ReadText(Folder, std::string("Version: 160005 Sections { Scenegraph { ") + Case.Nodes + "} }");
		const TArray<FVornicLoadedDataPtr> Skeletons = Read.OfKind(EVornicLoadedKind::SkeletonTable);
		EXPECT_EQ(Skeletons.Num(), Case.Tables) << Case.Nodes;
		for (const FVornicLoadedDataPtr& Skeleton : Skeletons)
		{
			const FVornicLoadedSkeletonTable& Record = static_cast<const FVornicLoadedSkeletonTable&>(*Skeleton);
			ASSERT_TRUE(Record.RootNode);
			EXPECT_TRUE(Record.RootNode->bIsRoot);
			EXPECT_EQ(Record.RootNode->Children.Num(), 0) << Case.Nodes;
		}
	}
}

TEST(SceneGraphSetup, HalfAStartingViewNoLightFactorAndTablesUnderOneKey)
{
	FTempDir Folder;
	// Only one of position and direction: no starting view at all.
	for (const char* Half : {"startingPosition { x: 1 y: 2 z: 3 }", "startingDirection { x: 1 }"})
	{
		const FRead Read = ReadText(Folder, std::string("Version: 160005 Sections { Scenegraph { ") + Half + " } }");
		ASSERT_TRUE(Read.Success()) << Half;
		EXPECT_FALSE(Read.Package().bHasStartingView) << Half;
		EXPECT_EQ(Read.Package().StartingPosition, FVector::ZeroVector) << Half;
		EXPECT_EQ(Read.Package().StartingDirection, FVector::ZeroVector) << Half;
	}
	// A light factor of exactly zero keeps 1; two vertex tables under one key are both queued and
	// the later one is the one found.
	const FRead Read = ReadText(Folder,
		"Version: 160005 Sections { Scenegraph { SceneLightsPowerFactor: 0 "
		"vertices { GUID: \"10000000-0000-0000-0000-000000000001\" Vectors: [1, 2, 3] } "
		"vertices { GUID: \"10000000-0000-0000-0000-000000000001\" Vectors: [4, 5, 6, 7, 8, 9] } } }");
	ASSERT_TRUE(Read.Success());
	EXPECT_EQ(Read.Package().SceneLightsPowerFactor, 1.0f);
	int32 Queued = 0;
	for (const FVornicLoadedDataPtr& Record : Read.OfKind(EVornicLoadedKind::Plain))
	{
		Queued += Record->Reference && Record->Reference->RawObject->GetEntityType() == 30 ? 1 : 0;
	}
	EXPECT_EQ(Queued, 2);
	const FVornicReadReferencePtr Found = Read.Manager->MapReferenceEntity<FVornicPositionTable>(Key("10000000-0000-0000-0000-000000000001"));
	ASSERT_TRUE(Found && Found->Get<FVornicPositionTable>());
	EXPECT_EQ(Found->Get<FVornicPositionTable>()->GetNumVertices(), 2u);
}

TEST(PackedUVsRead, TablesByKeyPairZerosWhenNoneAndSkeletonsThroughGroups)
{
	FTempDir Folder;
	auto Packed = [](const char* Name, const char* Guid, const std::string& Extra) {
		return std::string("scenenodes { GUID: \"") + Guid + "\" Name: \"" + Name + "\" node3DObjectPacked { VerticesTable: \"10000000-0000-0000-0000-000000000001\" " + Extra + " } } ";
	};
	auto Channel = [](const char* Key, const char* Guid) { return std::string("TextureCoordinateTables { key: \"") + Key + "\" value: \"" + Guid + "\" } "; };
	const char* const Diffuse = "30000000-0000-0000-0000-000000000001";
	const std::string Text = std::string("Version: 160005 Sections { Scenegraph { ") +
		"vertices { GUID: \"10000000-0000-0000-0000-000000000001\" Vectors: [0, 0, 0, 1, 0, 0, 0, 1, 0] } "
		"texturecoordinates { GUID: \"" + Diffuse + "\" UVs: [0.1, 0.2, 0.3, 0.4, 0.5] } "
		"texturecoordinates { GUID: \"30000000-0000-0000-0000-000000000002\" UVs: [0.5, 0.25] } "
		"texturecoordinates { GUID: \"30000000-0000-0000-0000-000000000003\" UVs: [0.75, 0.5] } " +
		Packed("Plain1", "c0000000-0000-0000-0000-000000000001", "") + Packed("Plain2", "c0000000-0000-0000-0000-000000000002", "") +
		Packed("Dangling", "c0000000-0000-0000-0000-000000000003", Channel("Diffuse", "30000000-0000-0000-0000-000000000009")) +
		Packed("First", "c0000000-0000-0000-0000-000000000004", Channel("Diffuse", Diffuse) + Channel("Bake", "30000000-0000-0000-0000-000000000002")) +
		Packed("Second", "c0000000-0000-0000-0000-000000000005", Channel("Diffuse", Diffuse) + Channel("Bake", "30000000-0000-0000-0000-000000000003")) +
		"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000006\" Name: \"Joint\" nodeSkeletalJoint { } } "
		"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000007\" Name: \"Holder\" ParentGUID: \"c0000000-0000-0000-0000-000000000006\" } "
		"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000008\" Name: \"Deep\" ParentGUID: \"c0000000-0000-0000-0000-000000000007\" "
		"node3DObjectPacked { VerticesTable: \"10000000-0000-0000-0000-000000000001\" RiggingTable: \"50000000-0000-0000-0000-000000000001\" } } " +
		Packed("Loose", "c0000000-0000-0000-0000-000000000009", "RiggingTable: \"50000000-0000-0000-0000-000000000001\"") + "} }";
	const FRead Read = ReadText(Folder, Text);
	ASSERT_TRUE(Read.Success());
	auto UVs = [&](const TCHAR* Name) -> FVornicUVsTable* {
		const TSharedPtr<FVornicLoaded3DNodeData> Node = Read.Node<FVornicLoaded3DNodeData>(Name);
		return Node && Node->UVsTable ? Node->UVsTable->Get<FVornicUVsTable>() : nullptr;
	};
	// Without a table (none named, or a key naming none): one channel of zeros per vertex, per node.
	for (const TCHAR* Name : {TEXT("Plain1"), TEXT("Plain2"), TEXT("Dangling")})
	{
		FVornicUVsTable* Table = UVs(Name);
		ASSERT_TRUE(Table) << TCHAR_TO_UTF8(Name);
		EXPECT_EQ(Table->GetNumChannels(), 1u) << TCHAR_TO_UTF8(Name);
		EXPECT_EQ(Table->GetNumVertices(), 3u) << TCHAR_TO_UTF8(Name);
		EXPECT_EQ(Table->GetUV(0, 2), FVector2f(0, 0)) << TCHAR_TO_UTF8(Name);
		EXPECT_EQ(Table->GetChannelInfo(0).Name, TEXT("Diffuse"));
	}
	EXPECT_NE(UVs(TEXT("Plain1")), UVs(TEXT("Plain2")));
	// Five values are two pairs, V flipped; the same diffuse table with another bake table is a
	// second table whose diffuse channel gets a key of its own.
	FVornicUVsTable* First = UVs(TEXT("First"));
	FVornicUVsTable* Second = UVs(TEXT("Second"));
	ASSERT_TRUE(First && Second);
	EXPECT_NE(First, Second);
	ASSERT_EQ(First->GetNumVertices(), 2u);
	EXPECT_EQ(First->GetUV(0, 1), FVector2f(0.3f, 0.6f));
	EXPECT_EQ(First->GetUV(1, 0), FVector2f(0.5f, 0.75f));
	EXPECT_EQ(Second->GetUV(1, 0), FVector2f(0.75f, 0.5f));
	EXPECT_EQ(First->GetChannelInfo(0).Guid, Key(Diffuse));
	EXPECT_TRUE(Second->GetChannelInfo(0).Guid.IsValid());
	EXPECT_NE(Second->GetChannelInfo(0).Guid, Key(Diffuse));
	EXPECT_EQ(Read.Manager->MapReferenceEntity<FVornicUVsTable>(Key(Diffuse))->Get<FVornicUVsTable>(), Second);

	// A rigged mesh under a group under a joint takes the joint's skeleton; without a joint it has none
	// but still knows where its rig files are.
	const TSharedPtr<FVornicLoadedSkeletonJointData> Joint = Read.Node<FVornicLoadedSkeletonJointData>(TEXT("Joint"));
	const TSharedPtr<FVornicLoaded3DNodeData> Deep = Read.Node<FVornicLoaded3DNodeData>(TEXT("Deep"));
	const TSharedPtr<FVornicLoaded3DNodeData> Loose = Read.Node<FVornicLoaded3DNodeData>(TEXT("Loose"));
	ASSERT_TRUE(Joint && Deep && Loose);
	ASSERT_TRUE(Deep->SkeletonTable);
	EXPECT_EQ(Deep->SkeletonTable, Read.Manager->MapReferenceEntity<FVornicSkeletonTable>(Joint->SkeletonGUID));
	EXPECT_FALSE(Loose->SkeletonTable);
	EXPECT_EQ(Loose->RigDirectory, Folder.Str() + TEXT("/scene"));
}

TEST(RigAndMorphTablesRead, WeightSumsNearOneOrZeroStayAndMorphKeysFollowTheVersion)
{
	FTempDir Folder;
	struct FCase
	{
		const char* Weights;
		double First;
		double Second;
	};
	// A sum within 0.0001 of 1 or of 0 is kept as read; any other is normalised. Largest first.
	const FCase Cases[] = {
		{"0.6, 0.40005", 0.6, 0.40005},
		{"0.6, 0.4002", 0.6 / 1.0002, 0.4002 / 1.0002},
		{"0.00003, 0.00004", 0.00004, 0.00003},
		{"0.2, 0.8", 0.8, 0.2},
	};
	for (const FCase& Case : Cases)
	{
		std::string Values(Case.Weights);
		const size_t Comma = Values.find(',');
		const std::string Text = std::string("Version: 160005 Sections { Scenegraph { rigs { GUID: \"50000000-0000-0000-0000-000000000001\" Rigs { key: 4 value { ") +
			"JW { key: \"a0000000-0000-0000-0000-000000000001\" value: " + Values.substr(0, Comma) + " } " +
			"JW { key: \"a0000000-0000-0000-0000-000000000002\" value: " + Values.substr(Comma + 1) + " } } } } } }";
		const FRead Read = ReadText(Folder, Text);
		ASSERT_TRUE(Read.Success()) << Case.Weights;
		const FVornicReadReferencePtr Rig = Read.Manager->MapReferenceEntity<FVornicRigGeometryTable>(Key("50000000-0000-0000-0000-000000000001"));
		ASSERT_TRUE(Rig) << Case.Weights;
		const TMap<FVornicGUID, double>* Weights = Rig->Get<FVornicRigGeometryTable>()->GetWeightsForVertex(4);
		ASSERT_TRUE(Weights && Weights->Num() == 2) << Case.Weights;
		TArray<double> InOrder;
		for (const auto& Pair : *Weights)
		{
			InOrder.Add(Pair.Value);
		}
		EXPECT_DOUBLE_EQ(InOrder[0], Case.First) << Case.Weights;
		EXPECT_DOUBLE_EQ(InOrder[1], Case.Second) << Case.Weights;
	}
	// Below 10315 a morph target's stored GUID is not used: it gets a fresh key.
	for (const int32 Version : {10314, 10315})
	{
		const FRead Read = ReadText(Folder, "Version: " + std::to_string(Version) +
			" Sections { Scenegraph { morphs { GUID: \"60000000-0000-0000-0000-000000000001\" "
			"MorphTarget { key: 3 value { GUID: \"61000000-0000-0000-0000-000000000001\" PositionsDelta: [1, 2, 3] } } } } }");
		ASSERT_TRUE(Read.Success()) << Version;
		const FVornicLoadedDataPtr Record = Read.Manager->MapEntity(Key("60000000-0000-0000-0000-000000000001"));
		ASSERT_TRUE(Record) << Version;
		const FVornicLoadedMorphingTable& Morphs = static_cast<const FVornicLoadedMorphingTable&>(*Record);
		const FVornicGUID TargetKey = Morphs.TargetKeys.FindRef(3);
		EXPECT_TRUE(TargetKey.IsValid()) << Version;
		EXPECT_EQ(TargetKey == Key("61000000-0000-0000-0000-000000000001"), Version >= 10315) << Version;
		EXPECT_TRUE(Morphs.TargetReferences.FindRef(3)) << Version;
	}
}

TEST(TransformsAndLightsRead, RotationsAreMirroredAndEachLightKindGetsItsTypeRotationAndRadius)
{
	FTempDir Folder;
	// A quarter turn about Z (x' = -y, y' = x in the document) turns the other way once X is mirrored.
	const FRead Read = ReadText(Folder,
		"Version: 160005 Sections { Scenegraph { "
		"transforms { GUID: \"90000000-0000-0000-0000-000000000001\" TransformMatrix { m01: -1 m10: 1 m22: 1 m33: 1 m03: 1 } } "
		"lights { guid: \"b0000000-0000-0000-0000-000000000001\" basiclight { LightPower: 2 pointlight { } LightColor { r: 1 g: 0.5 b: 0.25 a: 1 } } } "
		"lights { guid: \"b0000000-0000-0000-0000-000000000002\" basiclight { LightPower: 2 directionallight { } } } "
		"lights { guid: \"b0000000-0000-0000-0000-000000000003\" basiclight { LightPower: 2 arealight { } } } "
		"lights { guid: \"b0000000-0000-0000-0000-000000000004\" basiclight { LightPower: 2 } LightPower: 7 pointlight { } } } }");
	ASSERT_TRUE(Read.Success());
	const FVornicReadReferencePtr Transform = Read.Manager->MapReferenceEntity<FVornicTransform>(Key("90000000-0000-0000-0000-000000000001"));
	ASSERT_TRUE(Transform);
	const FMatrix M = Transform->Get<FVornicTransform>()->GetTransform().ToMatrixWithScale();
	EXPECT_NEAR(M.M[0][1], -1.0, 1e-9);
	EXPECT_NEAR(M.M[1][0], 1.0, 1e-9);
	EXPECT_NEAR(M.M[0][0], 0.0, 1e-9);
	EXPECT_NEAR(M.M[3][0], -1.0, 1e-9);

	struct FCase
	{
		const char* Guid;
		int32 Type;
		double Pitch;
		float Radius;
	};
	const FCase Cases[] = {
		{"b0000000-0000-0000-0000-000000000001", FVornicLoadedBasicLight::Point, -90.0, 20.0f},
		{"b0000000-0000-0000-0000-000000000002", 2, -90.0, 0.0f},
		{"b0000000-0000-0000-0000-000000000003", 1, 90.0, 0.0f},
		// The light's own kind and power outside its basic light count for nothing.
		{"b0000000-0000-0000-0000-000000000004", 0, -90.0, 0.0f},
	};
	for (const FCase& Case : Cases)
	{
		const FVornicLoadedDataPtr Record = Read.Manager->MapEntity(Key(Case.Guid));
		ASSERT_TRUE(Record) << Case.Guid;
		const TSharedPtr<FVornicLoadedBasicLight> Basic = StaticCastSharedPtr<FVornicLoadedLight>(Record)->BasicLight;
		ASSERT_TRUE(Basic) << Case.Guid;
		EXPECT_EQ(Basic->LightType, Case.Type) << Case.Guid;
		EXPECT_NEAR(Basic->Rotation.Rotator().Pitch, Case.Pitch, 1e-6) << Case.Guid;
		EXPECT_FLOAT_EQ(Basic->AttenuationRadius, Case.Radius) << Case.Guid;
		EXPECT_EQ(Basic->Intensity, 2.0f) << Case.Guid;
	}
	const TSharedPtr<FVornicLoadedBasicLight> Point = StaticCastSharedPtr<FVornicLoadedLight>(Read.Manager->MapEntity(Key(Cases[0].Guid)))->BasicLight;
	EXPECT_EQ(Point->LightColor, FLinearColor(1, 0.5f, 0.25f, 1));
}

TEST(NodePassRead, AGrabableAttributeOfAnyValueHidesClimbable)
{
	FTempDir Folder;
	struct FCase
	{
		const char* Grabable;
		bool bGrabbable;
		bool bClimbable;
		TArray<int32> Actions;
	};
	const FCase Cases[] = {
		{"TRUE", true, false, {EVornicLoadedActionKind::Grab}},
		{"no", false, false, {}},
		{nullptr, false, true, {EVornicLoadedActionKind::Climb}},
	};
	for (const FCase& Case : Cases)
	{
		const std::string Grabable = Case.Grabable ? std::string("Attributes { first: \"\" second: \"Grabable\" third: \"") + Case.Grabable + "\" } " : "";
		const FRead Read = ReadText(Folder, "Version: 160005 Sections { Scenegraph { scenenodes { Name: \"N\" " + Grabable +
			"Attributes { first: \"\" second: \"Climbable\" third: \"true\" } } } }");
		const TSharedPtr<FVornicLoadedNodeData> Node = Read.Node(TEXT("N"));
		ASSERT_TRUE(Node);
		const char* Label = Case.Grabable ? Case.Grabable : "none";
		EXPECT_EQ(Node->bGrabbable, Case.bGrabbable) << Label;
		EXPECT_EQ(Node->bClimbable, Case.bClimbable) << Label;
		TArray<int32> Kinds;
		for (const TSharedPtr<FVornicLoadedAction>& Action : Node->Actions)
		{
			Kinds.Add(Action->GetActionType());
		}
		EXPECT_EQ(Kinds, Case.Actions) << Label;
	}
}

TEST(NodePassRead, ALightMapNeedsTheBakeChannelAndTheScenesLightMapFlag)
{
	FTempDir Folder;
	ASSERT_TRUE(ReaderTest::Run(ImageMagick() + " -size 4x4 xc:red PNG32:'" + (Folder.Path / "red.png").string() + "'"));
	struct FCase
	{
		bool bSceneFlag;
		bool bBakeChannel;
		bool bLightMap;
	};
	for (const FCase& Case : {FCase{true, true, true}, FCase{false, true, false}, FCase{true, false, false}})
	{
		const std::string Bake =
			Case.bBakeChannel ? "TextureCoordinateTables { key: \"Bake\" value: \"30000000-0000-0000-0000-000000000002\" } " : "";
		const FRead Read = ReadText(Folder,
			std::string("Version: 160005 Sections { Scenegraph { UseLightMapForOptimization: ") + (Case.bSceneFlag ? "true" : "false") +
				" texturecoordinates { GUID: \"30000000-0000-0000-0000-000000000002\" UVs: [0, 0] } "
				"scenenodes { Name: \"M\" node3DObjectPacked { " +
				Bake + "LightBake { LightMap: \"red.png\" } } } } }");
		const TSharedPtr<FVornicLoaded3DNodeData> Mesh = Read.Node<FVornicLoaded3DNodeData>(TEXT("M"));
		ASSERT_TRUE(Mesh);
		EXPECT_EQ(Mesh->LightMap.IsValid(), Case.bLightMap) << Case.bSceneFlag << Case.bBakeChannel;
	}
}

TEST(NodePassRead, ParentsOrderZeroKeysRepeatedKeysPivotsAndTheDocumentName)
{
	FTempDir Folder;
	const std::string Nodes =
		"transforms { GUID: \"90000000-0000-0000-0000-000000000001\" TransformMatrix { m00: 1 m11: 1 m22: 1 m33: 1 m03: 1 m13: 2 m23: 3 } } "
		// Listed before its parent: no parent record and its own matrix as its world.
		"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000002\" Name: \"Early\" ParentGUID: \"c0000000-0000-0000-0000-000000000001\" TransformGUID: \"90000000-0000-0000-0000-000000000001\" } "
		"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000001\" Name: \"Parent\" TransformGUID: \"90000000-0000-0000-0000-000000000001\" } "
		"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000003\" Name: \"Late\" ParentGUID: \"c0000000-0000-0000-0000-000000000001\" TransformGUID: \"90000000-0000-0000-0000-000000000001\" } "
		// An all-zero parent is the document; a default pivot ignores the stored pivot.
		"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000004\" Name: \"Zero\" ParentGUID: \"00000000-0000-0000-0000-000000000000\" DefaultPivot: true PivotMatrix { m00: 1 m11: 1 m22: 1 m33: 1 m03: 5 } } "
		// The same key twice: the later node is the one found, both are queued.
		"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000005\" Name: \"TwinA\" } "
		"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000005\" Name: \"TwinB\" } ";
	for (const int32 Version : {10331, 10332})
	{
		FReadOptions Other;
		Other.PackageID = 3;
		const FRead Read = ReadText(Folder, "Version: " + std::to_string(Version) + " Sections { Scenegraph { " + Nodes + "} }", Other);
		ASSERT_TRUE(Read.Success()) << Version;
		auto Node = [&](const TCHAR* Name) { return Read.Node(Name); };
		ASSERT_TRUE(Node(TEXT("Early")) && Node(TEXT("Parent")) && Node(TEXT("Late")) && Node(TEXT("Zero"))) << Version;
		EXPECT_FALSE(Node(TEXT("Early"))->Parent);
		EXPECT_TRUE(Node(TEXT("Early"))->GlobalTransform.GetTranslation().Equals(FVector(-1, 2, 3)));
		EXPECT_EQ(Node(TEXT("Late"))->Parent, Node(TEXT("Parent")));
		EXPECT_TRUE(Node(TEXT("Parent"))->GlobalTransform.GetTranslation().Equals(FVector(-100, 200, 300)));
		EXPECT_TRUE(Node(TEXT("Late"))->GlobalTransform.GetTranslation().Equals(FVector(-200, 400, 600)));
		ASSERT_TRUE(Node(TEXT("Zero"))->Parent);
		EXPECT_EQ(Node(TEXT("Zero"))->Parent->GetLoadedActorType(), EVornicLoadedActorKind::DocumentNode);
		EXPECT_TRUE(Node(TEXT("Zero"))->PivotTransform.GetTranslation().IsZero());
		EXPECT_EQ(Read.Manager->MapEntity(Key("c0000000-0000-0000-0000-000000000005", 3)), Node(TEXT("TwinB")));
		EXPECT_TRUE(Node(TEXT("TwinA")));
		EXPECT_EQ(Node(TEXT("Parent"))->bAttachViewerStartAllowed, Version >= 10332) << Version;
		const TArray<TSharedPtr<FVornicLoadedDocumentNode>> Documents = Read.Actors<FVornicLoadedDocumentNode>(EVornicLoadedActorKind::DocumentNode);
		ASSERT_EQ(Documents.Num(), 1);
		EXPECT_EQ(Documents[0]->Name, TEXT("Scene_3"));
	}
}

TEST(EffectNodesRead, SparkAndShowerStrengthsLegacyShowersSoundKindsAndShortDimensions)
{
	FTempDir Folder;
	auto Emitter = [](const char* Name, int32 Index, const std::string& Body) {
		return "scenenodes { GUID: \"c0000000-0000-0000-0000-00000000000" + std::to_string(Index) + "\" Name: \"" + Name + "\" nodeEmitter { " + Body + " } } ";
	};
	const std::string Nodes = Emitter("S150", 1, "Spark { Strength: 150 }") + Emitter("S151", 2, "Spark { Strength: 151 }") +
		Emitter("S2000", 3, "Spark { Strength: 2000 }") + Emitter("Shower350", 4, "Shower { Strength: 350 Angle: -1 }") +
		"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000005\" Name: \"Sound\" node3DSound { type: 7 } } "
		"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000006\" Name: \"Short\" nodeAnnotation { Type: LinearDimension DefintionPoints { x: 1 } DefintionPoints { x: 2 } } } "
		"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000007\" Name: \"Undefined\" nodeAnnotation { DefintionPoints { x: 1 } DefintionPoints { x: 2 } DefintionPoints { x: 3 } DefintionPoints { x: 4 } } } ";
	for (const int32 Version : {10315, 10316})
	{
		const FRead Read = ReadText(Folder, "Version: " + std::to_string(Version) + " Sections { Scenegraph { " + Nodes + "} }");
		ASSERT_TRUE(Read.Success()) << Version;
		// Up to 150 the strength is used directly; above it 0 ... 1000 maps to 0 ... 150.
		const std::pair<const TCHAR*, double> Sparks[] = {{TEXT("S150"), 150.0}, {TEXT("S151"), 22.65}, {TEXT("S2000"), 150.0}};
		for (const auto& [Name, Center] : Sparks)
		{
			const TSharedPtr<FVornicLoadedEmitterNodeData> Spark = Read.Node<FVornicLoadedEmitterNodeData>(Name);
			ASSERT_TRUE(Spark && Spark->VectorParameters.Num() == 1) << TCHAR_TO_UTF8(Name);
			EXPECT_EQ(Spark->VectorParameters[0].Key, FName(TEXT("CenterStrength")));
			EXPECT_NEAR(Spark->VectorParameters[0].Value.Z, Center, 1e-9) << TCHAR_TO_UTF8(Name);
		}
		const TSharedPtr<FVornicLoadedEmitterNodeData> Shower = Read.Node<FVornicLoadedEmitterNodeData>(TEXT("Shower350"));
		ASSERT_TRUE(Shower && Shower->FloatParameters.Num() >= 4);
		EXPECT_EQ(Shower->FloatParameters[2].Key, FName(TEXT("MinStrength")));
		EXPECT_EQ(Shower->FloatParameters[2].Value, 150.0f);
		EXPECT_EQ(Shower->FloatParameters[3].Value, 0.0f);
		EXPECT_EQ(Shower->bLegacyShower, Version < 10316) << Version;
		// A sound kind outside the list is a 3D sound.
		EXPECT_EQ(Read.Node<FVornicLoaded3DSoundData>(TEXT("Sound"))->SoundType, 0);
		// Fewer than four points, or a type that is not a dimension: two zero points.
		for (const TCHAR* Name : {TEXT("Short"), TEXT("Undefined")})
		{
			const TSharedPtr<FVornicLoadedAnnotationData> Annotation = Read.Node<FVornicLoadedAnnotationData>(Name);
			ASSERT_TRUE(Annotation) << TCHAR_TO_UTF8(Name);
			EXPECT_EQ(Annotation->StartPoint, FVector::ZeroVector) << TCHAR_TO_UTF8(Name);
			EXPECT_EQ(Annotation->EndPoint, FVector::ZeroVector) << TCHAR_TO_UTF8(Name);
		}
	}
}

TEST(PanelAndCameraNodesRead, VersionRulesOfBrowsersWritersAndCamerasAndOddEnumerations)
{
	FTempDir Folder;
	const char* const Variable = "d0000000-0000-0000-0000-000000000001";
	const std::string Nodes = std::string(
		"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000001\" Name: \"Web\" nodeWebBrowser { width: 800 height: 600 } } "
		"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000002\" Name: \"Panel\" nodeInteractivePanel { width: 800 height: 600 } } "
		"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000003\" Name: \"Writer\" nodeVariableWriter { Variable: \"") + Variable + "\" Editable: true AdvancedWrapping: false } } "
		"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000004\" Name: \"Cam\" nodeVRCam { FOV: 60 } } "
		"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000005\" Name: \"Hands\" nodeVRHands { handSide: 5 } } "
		"scenenodes { GUID: \"c0000000-0000-0000-0000-000000000006\" Name: \"Socket\" nodeSnappingSocket { polarity: None } } ";
	for (const int32 Version : {10223, 10224, 10310, 10311, 10328, 10329, 10330, 10331, 140100, 140101, 160002, 160003, 160004, 160005})
	{
		const FRead Read = ReadText(Folder, "Version: " + std::to_string(Version) + " Sections { Scenegraph { " + Nodes + "} }");
		ASSERT_TRUE(Read.Success()) << Version;
		const TSharedPtr<FVornicLoadedWebBrowserData> Web = Read.Node<FVornicLoadedWebBrowserData>(TEXT("Web"));
		const TSharedPtr<FVornicLoadedInteractivePanelData> Panel = Read.Node<FVornicLoadedInteractivePanelData>(TEXT("Panel"));
		const TSharedPtr<FVornicLoadedVariableWriterData> Writer = Read.Node<FVornicLoadedVariableWriterData>(TEXT("Writer"));
		const TSharedPtr<FVornicLoadedVRCamNodeData> Cam = Read.Node<FVornicLoadedVRCamNodeData>(TEXT("Cam"));
		ASSERT_TRUE(Web && Panel && Writer && Cam) << Version;
		// Browsers of older documents have width and height exchanged; panels never.
		EXPECT_EQ(Web->Width, Version >= 160005 ? 800.0 : 600.0) << Version;
		EXPECT_EQ(Web->Height, Version >= 160005 ? 600.0 : 800.0) << Version;
		EXPECT_EQ(Panel->Width, 800.0) << Version;
		EXPECT_EQ(Writer->bIsEditable, Version >= 10329) << Version;
		EXPECT_EQ(Writer->bIsOldVarWriter, Version < 10311) << Version;
		EXPECT_EQ(Writer->VariableName, Version <= 10223 ? FString(Variable) : FString()) << Version;
		EXPECT_EQ(Writer->VariableGUID, Version <= 10223 ? FVornicGUID::InvalidGUID : Key(Variable)) << Version;
		EXPECT_EQ(Writer->bHasGroups, Version < 10331) << Version;
		EXPECT_EQ(Writer->bAdvancedWrapping, Version < 140101) << Version;
		EXPECT_EQ(Cam->FOV, Version >= 160003 ? 60.0f : 90.0f) << Version;
		// A hand side outside the list is the right hand; a socket without polarity stores no sign.
		EXPECT_EQ(Read.Node<FVornicLoadedVRHandsData>(TEXT("Hands"))->HandSide, 0);
		EXPECT_TRUE(Read.Node<FVornicLoadedSocketNodeData>(TEXT("Socket"))->Polarity.IsEmpty());
	}
}

TEST(MaterialsRead, AlphaOfOneOrMoreIsOpaqueReflectionAloneAddsNoTextureAndFilesAreShared)
{
	FTempDir Folder;
	fs::create_directories(Folder.Path / "tex");
	ASSERT_TRUE(ReaderTest::Run(ImageMagick() + " -size 2x2 xc:red PNG32:'" + (Folder.Path / "tex/red.png").string() + "'"));
	const FRead Read = ReadText(Folder,
		"Version: 160005 Sections { Scenegraph { "
		"materials { GUID: \"80000000-0000-0000-0000-000000000001\" Data { GeneralData { Alpha: 0.5 } } } "
		"materials { GUID: \"80000000-0000-0000-0000-000000000002\" Data { GeneralData { Alpha: 1 } } } "
		"materials { GUID: \"80000000-0000-0000-0000-000000000003\" Data { GeneralData { Alpha: 1.5 } Textures { ReflectionTexture { File: \"tex/red.png\" } } } } "
		"materials { GUID: \"80000000-0000-0000-0000-000000000004\" Data { GeneralData { Alpha: 1 } Textures { DiffuseTexture { File: \"tex/red.png\" } } } } "
		"materials { GUID: \"80000000-0000-0000-0000-000000000005\" Data { GeneralData { Alpha: 1 } Textures { DiffuseTexture { File: \"TEX/Red.png\" } } } } } }");
	ASSERT_TRUE(Read.Success());
	auto Basic = [&](const char* Guid) -> const FVornicLoadedBasicMaterial& {
		return *StaticCastSharedPtr<FVornicLoadedMaterial>(Read.Manager->MapEntity(Key(Guid)))->BasicMaterial;
	};
	auto Alpha = [](const FVornicLoadedBasicMaterial& M) { return ScalarParam(M, TEXT("Alpha")); };
	const FVornicLoadedBasicMaterial& Translucent = Basic("80000000-0000-0000-0000-000000000001");
	const FVornicLoadedBasicMaterial& One = Basic("80000000-0000-0000-0000-000000000002");
	const FVornicLoadedBasicMaterial& More = Basic("80000000-0000-0000-0000-000000000003");
	EXPECT_EQ(Translucent.ParentMaterialName, TEXT("DefaultTranslucent"));
	EXPECT_FLOAT_EQ(Alpha(Translucent), 0.5f);
	EXPECT_NE(One.ParentMaterialName, Translucent.ParentMaterialName);
	EXPECT_EQ(More.ParentMaterialName, One.ParentMaterialName);
	EXPECT_EQ(Alpha(One), 1.0f);
	EXPECT_EQ(Alpha(More), 1.0f);
	EXPECT_EQ(More.TextureParams.Num(), 0);
	// Without physics data: density 1, restitution 0.4, friction 0.5.
	const TSharedPtr<FVornicLoadedMaterial> Plain = StaticCastSharedPtr<FVornicLoadedMaterial>(Read.Manager->MapEntity(Key("80000000-0000-0000-0000-000000000002")));
	EXPECT_EQ(Plain->Density, 1.0f);
	EXPECT_EQ(Plain->Restitution, 0.4f);
	EXPECT_EQ(Plain->Friction, 0.5f);
	// One file named twice (in another letter case) is one texture record.
	const FVornicLoadedBasicMaterial& First = Basic("80000000-0000-0000-0000-000000000004");
	const FVornicLoadedBasicMaterial& Second = Basic("80000000-0000-0000-0000-000000000005");
	ASSERT_EQ(First.TextureParams.Num(), 1);
	ASSERT_EQ(Second.TextureParams.Num(), 1);
	EXPECT_TRUE(First.TextureParams[0].Value);
	EXPECT_EQ(First.TextureParams[0].Value, Second.TextureParams[0].Value);
}

TEST(NodeActionsRead, VideoTimesAndKindsSequenceNamesSoundPathsAndEmptyActions)
{
	FTempDir Folder;
	const FRead Read = ReadText(Folder,
		"Version: 160005 Sections { Scenegraph { scenenodes { GUID: \"c0000000-0000-0000-0000-000000000001\" Name: \"N\" action { basicaction { multi { "
		"actions { basicaction { video { time: 2.9 type: 9 } } } "
		"actions { basicaction { video { time: -2.9 type: SEEK } } } "
		"actions { } "
		"actions { basicaction { } } "
		"actions { basicaction { sequence { SequenceGUID: \"e0000000-0000-0000-0000-000000000001\" } } } "
		"actions { basicaction { sound { filename: \"snd\\\\a.wav\" } } } "
		"actions { basicaction { messagebox { title: \"T\" text: \"X\" } } } } } } } } }");
	ASSERT_TRUE(Read.Success());
	const TSharedPtr<FVornicLoadedNodeData> Node = Read.Node(TEXT("N"));
	ASSERT_TRUE(Node && Node->Actions.Num() == 1);
	const FVornicLoadedMultiAction& Multi = static_cast<const FVornicLoadedMultiAction&>(*Node->Actions[0]);
	// The two actions without a kind make no record.
	ASSERT_EQ(Multi.SubActions.Num(), 5);
	const TArray<int32> Kinds = {EVornicLoadedActionKind::Video, EVornicLoadedActionKind::Video, EVornicLoadedActionKind::PlaySeq,
		EVornicLoadedActionKind::Sound, EVornicLoadedActionKind::MsgBox};
	for (int32 Index = 0; Index < Kinds.Num(); ++Index)
	{
		EXPECT_EQ(Multi.SubActions[Index]->GetActionType(), Kinds[Index]) << Index;
	}
	// Times are cut towards zero; a kind outside the list is NONE.
	const auto& Forward = static_cast<const FVornicLoadedVideoAction&>(*Multi.SubActions[0]);
	const auto& Backward = static_cast<const FVornicLoadedVideoAction&>(*Multi.SubActions[1]);
	EXPECT_EQ(Forward.Time, 2);
	EXPECT_EQ(Forward.VideoType, 0);
	EXPECT_EQ(Backward.Time, -2);
	EXPECT_EQ(Backward.VideoType, 4);
	// A sequence without a name is named by its GUID text.
	EXPECT_EQ(static_cast<const FVornicLoadedPlaySeqAction&>(*Multi.SubActions[2]).SequenceName, TEXT("e0000000-0000-0000-0000-000000000001"));
	EXPECT_EQ(static_cast<const FVornicLoadedSoundAction&>(*Multi.SubActions[3]).FileName, Folder.Str() + TEXT("/snd/a.wav"));
	const auto& Box = static_cast<const FVornicLoadedMsgBoxAction&>(*Multi.SubActions[4]);
	EXPECT_EQ(Box.Text, TEXT("X"));
	EXPECT_EQ(Box.Title, TEXT("T"));
}

// Vertex tables past the world (or past what a float holds) or with an axis of no number, a
// transform far away and scaled past the largest scale, and a world scale past what a float holds
// (the document node's scale, the starting place) are held within the world's bounds, with one line
// for the document; a table within them is kept as it is.
TEST(SceneGraphBounds, VerticesAndTransformsPastTheWorldAreHeldWithinItWithOneLine)
{
	FTempDir Folder;
	ASSERT_TRUE(EncodeDocument(R"(Version: 160005
Sections { name: "graph" Scenegraph {
  worldScaleFactor: 1e39
  startingPosition { x: 1e30 y: 0 z: 0 }
  startingDirection { x: 1 y: 0 z: 0 }
  vertices { GUID: "10000000-0000-0000-0000-0000000000a1" Vectors: [1e39, 0, 0, -1e39, 1, 1e30] }
  vertices { GUID: "10000000-0000-0000-0000-0000000000a2" Vectors: [nan, 1, 2, nan, 3, 4] }
  vertices { GUID: "10000000-0000-0000-0000-0000000000a3" Vectors: [1, 2, 3, 4, 5, 6] }
  transforms { GUID: "90000000-0000-0000-0000-0000000000a1" TransformMatrix { m00: 1e300 m11: 1 m22: 1 m33: 1 m03: 1e30 m13: 2 } }
} })", Folder.Path / "far.vrsim"));
	FScopedLogCapture Log;
	const FRead Read = ReadDocument(Folder.File("far.vrsim"));
	ASSERT_TRUE(Read.Success());
	const auto Table = [&Read](const char* Guid) { return Read.Manager->MapReferenceEntity<FVornicPositionTable>(Key(Guid))->Get<FVornicPositionTable>(); };
	const double Half = FWorldBounds::HalfWorldMax();
	const FVornicPositionTable* Far = Table("10000000-0000-0000-0000-0000000000a1");
	ASSERT_TRUE(Far && Far->bBoundsValid);
	EXPECT_EQ(Far->BoundsMin, FVector(-Half, 0, 0));
	EXPECT_EQ(Far->BoundsMax, FVector(Half, 1, Half));
	const FVornicPositionTable* NoNumber = Table("10000000-0000-0000-0000-0000000000a2");
	ASSERT_TRUE(NoNumber && NoNumber->bBoundsValid);
	EXPECT_EQ(NoNumber->BoundsMin, FVector(0, 1, 2));
	EXPECT_EQ(NoNumber->BoundsMax, FVector(0, 3, 4));
	const FVornicPositionTable* Within = Table("10000000-0000-0000-0000-0000000000a3");
	ASSERT_TRUE(Within);
	EXPECT_EQ(Within->BoundsMin, FVector(-4, 2, 3));
	EXPECT_EQ(Within->BoundsMax, FVector(-1, 5, 6));
	const FVornicTransform* Transform = Read.Manager->MapReferenceEntity<FVornicTransform>(Key("90000000-0000-0000-0000-0000000000a1"))->Get<FVornicTransform>();
	ASSERT_TRUE(Transform);
	const FTransform Held = Transform->GetTransform();
	EXPECT_EQ(Held.GetTranslation().GetAbsMax(), Half);
	EXPECT_EQ(Held.GetTranslation().Y, 2.0);
	EXPECT_NEAR(Held.GetScale3D().GetAbsMax(), FWorldBounds::MaxScale(), FWorldBounds::MaxScale() * 1e-9);
	// A world scale past what a float holds: the document node's scale and the starting place.
	const TArray<TSharedPtr<FVornicLoadedDocumentNode>> Documents = Read.Actors<FVornicLoadedDocumentNode>(EVornicLoadedActorKind::DocumentNode);
	ASSERT_EQ(Documents.Num(), 1);
	EXPECT_EQ(Documents[0]->GlobalTransform.GetScale3D(), FVector(FWorldBounds::MaxScale()));
	EXPECT_EQ(Read.Package().StartingPosition, FVector(-Half, 0, 0));
	EXPECT_EQ(Log.CountMatching(TEXT("past the world's bounds")), 1);
}
