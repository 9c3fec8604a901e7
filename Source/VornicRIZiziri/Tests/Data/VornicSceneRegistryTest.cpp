// The scene registry's scene contents: derived keys, packages' states, sequences and names, mesh
// tables, shared transforms, node deletion and copies, sequences' playback, and textures.
#include "Async/TaskGraphInterfaces.h"
#include "Components/SceneComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicGeometry.h"
#include "Tools/VornicNote.h"
#include "Data/VornicTransform.h"
#include "Engine/Texture2D.h"
#include "Engine/TextureLightProfile.h"
#include "Engine/World.h"
#include "Misc/App.h"
#include "Misc/Paths.h"
#include "PrimitiveSceneProxy.h"
#include "SceneNodes/VornicAnimationSequence.h"
#include "SceneNodes/Components/VornicSceneState.h"
#include "SceneNodes/VornicTransformNode.h"
#include "System/VornicViewerGameState.h"
#include "Tests/EngineTestFixture.h"
#include "UObject/UObjectGlobals.h"
#include "Tests/GameThreadPump.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace
{
const FGuid KeyA(0x11, 0x22, 0x33, 0x44);
const FGuid KeyB(0x55, 0x66, 0x77, 0x88);
const FGuid KeyC(0x99, 0xaa, 0xbb, 0xcc);

// A blank world whose game state carries the scene data, with the main package open.
class SceneWorldTest : public testing::Test
{
protected:
	// The game state is installed before a test spawns nodes. Nodes are not handed Data, yet their
	// DeleteNode and MakeChainCopy change it, so the world has to be complete by then.
	void SetUp() override
	{
		World = Test.GetWorld();
		State = World->SpawnActor<AVornicViewerGameState>();
		World->SetGameState(State);
		Data = State->GetVornicData();
		Main = Data->AddPackage(UVornicData::MainPackageID);
	}

	// Spawns a node and registers it in the main package. The key is set before AddEntity, since
	// the reference passed there carries no separate key, and the parent link is made first so
	// that the node enters the package already in its place.
	AVornicTransformNode* Node(const FGuid& Guid, const FString& Name = FString(), AVornicTransformNode* Parent = nullptr)
	{
		AVornicTransformNode* Spawned = World->SpawnActor<AVornicTransformNode>();
		Spawned->SetEntityGuid(FVornicGUID(0, Guid));
		Spawned->SetNodeName(Name);
		if (Parent)
		{
			// The relative rule keeps the child's own transform values and reads them as an offset
			// from the parent, instead of preserving its world position.
			Spawned->SetParent_Internal(Parent, FAttachmentTransformRules::KeepRelativeTransform);
		}
		Main->AddEntity(FVornicEntityRef(Spawned));
		return Spawned;
	}

	// Provides the world in which the objects below live. The raw pointers are filled in by SetUp
	// and are meant for use within one test.
	FTestWorld Test;
	UWorld* World = nullptr;
	AVornicViewerGameState* State = nullptr;
	UVornicData* Data = nullptr;
	UVornicPackage* Main = nullptr;
};

TEST(VornicRegistryKeysTest, PlayerAndGeneratedKeys)
{
	EXPECT_TRUE(FVornicGUID::PlayerGUID.IsValid());
	EXPECT_EQ(FVornicGUID::PlayerGUID.PackageID, 0);
	const FVornicGUID First = FVornicGUID::Generate(3);
	EXPECT_EQ(First.PackageID, 3);
	EXPECT_TRUE(First.IsValid());
	// Generated keys differ from call to call, unlike derived keys, which repeat for the same
	// source and counter.
	EXPECT_NE(First, FVornicGUID::Generate(3));
}

TEST(VornicRegistryKeysTest, DerivedGuidIsTheHashOfItsTextOnEveryMachine)
{
	// With no input the hash returns the FNV-1a starting value unchanged. One letter runs a single
	// round: xor with the character, then multiply by the FNV prime, cut to 32 bits.
	EXPECT_EQ(UVornicData::Fnv1a32(FString()), 0x811c9dc5u);
	EXPECT_EQ(UVornicData::Fnv1a32(TEXT("a")), 0xe40c292cu);
	// Words of "i|00000011-0000-0022-0000-003300000044#1".
	EXPECT_EQ(UVornicData::DerivedGuid(KeyA, TEXT("1")), FGuid(0x4c2470d1, 0x75ca24dc, 0x8096f187, 0x4e690002));
	// The counter form is the text form with the number written in decimal, so both must give the
	// same key. Peers that count alike therefore reach equal keys without exchanging them.
	EXPECT_EQ(UVornicData::DerivedGuidOf(KeyA, 1), UVornicData::DerivedGuid(KeyA, TEXT("1")));
	// The source GUID is part of the hashed text, so the same counter under another source gives
	// another key.
	EXPECT_NE(UVornicData::DerivedGuid(KeyA, TEXT("1")), UVornicData::DerivedGuid(KeyB, TEXT("1")));
}

TEST(VornicRegistryKeysTest, RandomSwitchAndPreassignedKeysBypassTheCounter)
{
	UVornicData* Data = NewObject<UVornicData>();
	Data->AddPackage(0);
	TArray<TPair<FGuid, FGuid>> Collected;
	Data->DerivationCollector = &Collected;
	// While the switch is on, the key is random and the counter for KeyA stays at 0. FindRef also
	// gives 0 when the map has no entry, so the check holds either way.
	Data->bUseRandomGuids = true;
	const FGuid Random = Data->DeriveGuid(KeyA);
	EXPECT_NE(Random, UVornicData::DerivedGuidOf(KeyA, 1));
	EXPECT_EQ(Data->DerivationCounters.FindRef(KeyA), 0);
	Data->bUseRandomGuids = false;
	// Because the random key used up no number, the first derived key is still number 1.
	EXPECT_EQ(Data->DeriveGuid(KeyA), UVornicData::DerivedGuidOf(KeyA, 1));
	EXPECT_EQ(Data->DerivationCounters.FindRef(KeyA), 1);
	// A pre-assigned key is handed out once and not recorded as a new derivation.
	Data->PreassignedDerivations.Add(KeyA, KeyC);
	// The preassigned entry goes ahead of the counter and is consumed. The counter stays at 1
	// meanwhile, so the following call gives number 2.
	EXPECT_EQ(Data->DeriveGuid(KeyA), KeyC);
	EXPECT_EQ(Data->DeriveGuid(KeyA), UVornicData::DerivedGuidOf(KeyA, 2));
	// Four keys were handed out but three recorded: the random one, number 1 and number 2. The
	// preassigned KeyC is absent, which puts number 2 at index 2.
	ASSERT_EQ(Collected.Num(), 3);
	EXPECT_EQ(Collected[0].Value, Random);
	EXPECT_EQ(Collected[2].Value, UVornicData::DerivedGuidOf(KeyA, 2));
	Data->DerivationCollector = nullptr;
}

TEST_F(SceneWorldTest, PackageStatesSequencesDiagramsAndPackageSlots)
{
	AVornicSceneState* StateA = World->SpawnActor<AVornicSceneState>();
	StateA->SetEntityGuid(FVornicGUID(0, KeyA));
	Main->AddSceneState(StateA);
	AVornicAnimationSequence* Sequence = World->SpawnActor<AVornicAnimationSequence>();
	// Sequences are found by this field, so it has to be filled in before AddSequence; no entity
	// GUID is set on the sequence here.
	Sequence->SequenceGUID = FVornicGUID(0, KeyB);
	Main->AddSequence(Sequence);
	Main->SetMainAnimation(Sequence);
	EXPECT_EQ(Main->FindSceneState(FVornicGUID(0, KeyA)), StateA);
	// The GUID matches but the package id does not. A package must compare the whole key, or it
	// would answer for another package's scene state.
	EXPECT_EQ(Main->FindSceneState(FVornicGUID(1, KeyA)), nullptr);
	EXPECT_EQ(Main->FindSequences(FVornicGUID(0, KeyB)), Sequence);
	EXPECT_EQ(Main->FindSequences(FVornicGUID(0, KeyA)), nullptr);
	EXPECT_EQ(Main->MainAnimation, Sequence);
	EXPECT_EQ(Main->SceneStates.Num(), 1);

	FVornicEventDiagram Diagram;
	Diagram.Name = TEXT("Start");
	Main->AddEventDiagram(Diagram);
	Diagram.Name = TEXT("End");
	// The same local struct is changed and added again, and the list grows to two entries in the
	// order of the calls.
	Main->AddEventDiagram(Diagram);
	ASSERT_EQ(Main->GetAllEventDiagrams().Num(), 2);
	EXPECT_EQ(Main->GetAllEventDiagrams()[1].Name, FString(TEXT("End")));

	// Slots: a new id is the list's length; destroying keeps the length.
	EXPECT_EQ(Data->GetNewPackageID(), 1);
	UVornicPackage* Second = Data->CreateNewPackage(1);
	// Asking for an id that is already open returns the existing package, whereas AddPackage
	// refuses a taken id with null.
	EXPECT_EQ(Data->CreateNewPackage(1), Second);
	Data->DestroyPackage(1);
	EXPECT_EQ(Data->GetPackage(1), nullptr);
	// Slots 0 and 1 still count after the package is destroyed, so the next new id is 2 and id 1
	// is not offered again.
	EXPECT_EQ(Data->GetNewPackageID(), 2);
	// Nothing loaded yet; the server's count decides replication.
	EXPECT_FALSE(Data->IsMainPackageLoaded());
	EXPECT_FALSE(Main->IsNetEntitiesReplicated());
}

TEST_F(SceneWorldTest, EntityLookupsByKeyClassAndName)
{
	// The two names differ only in letter case, which is what separates an exact match from a
	// loose one further down.
	AVornicTransformNode* Lamp = Node(KeyA, TEXT("Lamp"));
	AVornicTransformNode* LampLower = Node(KeyB, TEXT("lamp"));
	EXPECT_EQ(Data->GetUObjectEntity<AVornicTransformNode>(FVornicGUID(0, KeyA)), Lamp);
	// The key exists, but the entity is of another class. The typed lookup gives null instead of a
	// wrongly cast pointer.
	EXPECT_EQ(Data->GetUObjectEntity<AVornicSceneState>(FVornicGUID(0, KeyA)), nullptr);
	// Package 5 was not opened and -1 is below the valid range; both must fail quietly before any
	// slot is read.
	EXPECT_EQ(Data->GetUObjectEntity<AVornicTransformNode>(FVornicGUID(5, KeyA)), nullptr);
	EXPECT_EQ(Data->GetUObjectEntity<AVornicTransformNode>(FVornicGUID(-1, KeyA)), nullptr);
	ASSERT_NE(Data->GetEntityRef(FVornicGUID(0, KeyB)), nullptr);
	EXPECT_EQ(Data->GetEntityRef(FVornicGUID(0, KeyC)), nullptr);

	// Exact spellings win over case-insensitive matches; otherwise all of them.
	EXPECT_EQ(Data->GetUObjectEntitiesByName(TEXT("Lamp")), TArray<AVornicTransformNode*>({Lamp}));
	// No node is spelled "LAMP", so the search falls back to ignoring case and finds both. The
	// exact "Lamp" above stopped at one node.
	EXPECT_EQ(Data->GetUObjectEntitiesByName(TEXT("LAMP")).Num(), 2);
	EXPECT_EQ(Data->GetUObjectEntitiesByName(FString()).Num(), 0);
	LampLower->SetNodeName(TEXT("Desk"));
	// The rename takes effect in the next lookup without registering the node again, so names must
	// not be served from a stale index.
	EXPECT_EQ(Data->GetUObjectEntitiesByName(TEXT("LAMP")).Num(), 1);
	EXPECT_EQ(Data->GetUObjectEntitiesByName(TEXT("desk")), TArray<AVornicTransformNode*>({LampLower}));

	// A destroyed node no longer resolves.
	Lamp->Destroy();
	// The test takes nothing out of the package by hand; destroying the actor is enough for
	// lookups by key and by name to leave it out.
	EXPECT_EQ(Data->GetUObjectEntity<AVornicTransformNode>(FVornicGUID(0, KeyA)), nullptr);
	EXPECT_EQ(Data->GetUObjectEntitiesByName(TEXT("Lamp")).Num(), 0);
}

TEST(VornicGeometryTest, CountsAndValidityFollowTheTables)
{
	// Each row gives the table sizes and the expected verdict. A geometry is valid only when it
	// has both vertices and indices; an absent table and an empty one count the same.
	struct FCase
	{
		int32 Vertices;
		int32 Indices;
		bool bValid;
	};
	// -1: the table is absent.
	const FCase Cases[] = {{3, 3, true}, {0, 3, false}, {3, 0, false}, {-1, 3, false}, {3, -1, false}};
	for (const FCase& Case : Cases)
	{
		// Each case starts from a new geometry, so a table created for one row cannot carry over
		// into a row that expects none.
		FVornicGeometry Geometry;
		if (Case.Vertices >= 0)
		{
			Geometry.PositionTable = MakeShared<FVornicPositionTable>();
			Geometry.PositionTable->Init(uint32(Case.Vertices));
		}
		if (Case.Indices >= 0)
		{
			Geometry.IndexTable = MakeShared<FVornicIndexTable>();
			Geometry.IndexTable->Init(uint32(Case.Indices));
		}
		// An absent table must read as zero, not be dereferenced. The maximum maps the -1 marker
		// to that zero.
		EXPECT_EQ(Geometry.GetNumVertices(), uint32(FMath::Max(Case.Vertices, 0)));
		EXPECT_EQ(Geometry.GetNumIndices(), uint32(FMath::Max(Case.Indices, 0)));
		EXPECT_EQ(Geometry.IsValidGeometry(), Case.bValid) << Case.Vertices << " " << Case.Indices;
	}
	FVornicIndexTable Indices;
	// There is no buffer until Init has run, so callers have to check for null before they index
	// into it.
	EXPECT_EQ(Indices.GetBuffer(), nullptr);
	Indices.Init(3);
	Indices[2] = 7;
	ASSERT_NE(Indices.GetBuffer(), nullptr);
	EXPECT_EQ((*Indices.GetBuffer())[2], 7u);
	// A count beyond the cap allocates nothing.
	FVornicPositionTable Huge;
	Huge.Init(0xffffffffu);
	// The refused size leaves an empty table behind, so the count never claims vertices that have
	// no memory.
	EXPECT_EQ(Huge.GetNumVertices(), 0u);
}

TEST(VornicGeometryTest, TheVertexFactoryCarriesTheTablesAndOnlyTrianglesInsideThem)
{
	FVornicGeometry Geometry;
	Geometry.PositionTable = MakeShared<FVornicPositionTable>();
	Geometry.PositionTable->Init(3);
	(*Geometry.PositionTable)[1] = FVector3f(1.f, 0.f, 0.f);
	(*Geometry.PositionTable)[2] = FVector3f(0.f, 1.f, 0.f);
	Geometry.UVsTable = MakeShared<FVornicUVsTable>();
	// Three vertices with two UV channels each. SetUV takes the channel first and the vertex
	// second, so the next line writes channel 1 of vertex 2.
	ASSERT_TRUE(Geometry.UVsTable->Init(3, 2));
	Geometry.UVsTable->SetUV(1, 2, FVector2f(0.5f, 0.25f));
	Geometry.IndexTable = MakeShared<FVornicIndexTable>();
	Geometry.IndexTable->Init(7);
	// Taken in threes, 0 1 2 is kept, 0 2 9 is dropped because only vertices 0 to 2 exist, and the
	// last 1 has no partners to form a triangle.
	const uint32 Indices[] = {0, 1, 2, 0, 2, 9, 1};
	for (uint32 k = 0; k < 7; ++k)
	{
		(*Geometry.IndexTable)[k] = Indices[k];
	}
	// A process that never draws builds nothing at the reader's call.
	const bool bCouldRender = FApp::CanEverRender();
	// This flag belongs to the whole process, so its earlier value was saved and is put back below
	// for whatever runs later.
	FApp::SetCanEverRender(false);
	Geometry.InitVertexFactory();
	EXPECT_FALSE(Geometry.GetVertexFactory().IsValid());
	FApp::SetCanEverRender(true);
	// The call that was skipped while rendering was off must not count as done; the same geometry
	// still builds its factory now.
	Geometry.InitVertexFactory();
	// Restored ahead of the fatal assertions, because one of those would leave the test at once
	// and skip the reset.
	FApp::SetCanEverRender(bCouldRender);
	const TSharedPtr<const FRenderMeshData> Factory = Geometry.GetVertexFactory();
	ASSERT_TRUE(Factory.IsValid());
	EXPECT_EQ(Factory->GetNumVertices(), 3);
	EXPECT_EQ(Factory->Indices, (TArray<uint32>{0, 1, 2})) << "the triangle naming vertex 9 and the odd index are dropped";
	EXPECT_TRUE(Factory->Normals.IsEmpty()) << "no tangent table";
	// The factory keeps the table's layout, channel first and then vertex.
	EXPECT_EQ(Factory->UVs[1][2], FVector2f(0.5f, 0.25f));
	// A second request returns the same shared object, not an equal copy, so the mesh data is not
	// built again.
	EXPECT_EQ(Geometry.GetOrBuildVertexFactory(), Factory) << "built once";

	// Nothing to draw: no factory, also when the renderer asks.
	FVornicGeometry Empty;
	EXPECT_FALSE(Empty.GetOrBuildVertexFactory().IsValid());
}

TEST(VornicGeometryTest, UVChannelsTangentsRigWeightsAndMorphTargets)
{
	FVornicUVsTable UVs;
	ASSERT_TRUE(UVs.Init(2, 2));
	// 2^28 vertices times 64 channels make 2^34 entries. That product wraps to zero in 32 bits, so
	// Init has to refuse the request and say so by returning false.
	EXPECT_FALSE(FVornicUVsTable().Init(0x10000000u, 64));
	UVs.SetUV(1, 0, FVector2f(0.5f, 0.25f));
	UVs.SetUV(0, 1, FVector2f(1.f, 1.f));
	// Vertex 9 is outside the two vertices of the table. The write is dropped, and the reads below
	// show that the neighbouring values are untouched.
	UVs.SetUV(0, 9, FVector2f(3.f, 3.f));
	EXPECT_EQ(UVs.GetUV(1, 0), FVector2f(0.5f, 0.25f));
	EXPECT_EQ(UVs.GetUV(0, 0), FVector2f(0.f, 0.f));
	EXPECT_EQ(UVs.GetUV(0, 1), FVector2f(1.f, 1.f));
	// Only the named channel is cleared; vertex 1 of channel 0 keeps its value.
	FVornicGeometry::GenerateZeroUVs(1, &UVs);
	EXPECT_EQ(UVs.GetUV(1, 0), FVector2f(0.f, 0.f));
	EXPECT_EQ(UVs.GetUV(0, 1), FVector2f(1.f, 1.f));

	FVornicTangentsTable Tangents;
	// The table is sized by this call, with no Init before it. In spite of the name the vectors
	// are not zero: the normal has 127 in Z and the tangent has 127 in Y.
	FVornicGeometry::GenerateZeroNormals(&Tangents, 2);
	ASSERT_EQ(Tangents.GetNumVertices(), 2u);
	EXPECT_EQ(Tangents[1].Z, 127);
	EXPECT_EQ(Tangents.GetTangentX(1).Y, 127);

	FVornicRigGeometryTable Rig;
	const FVornicGUID Joint(0, KeyA);
	// Weights are stored by vertex number, and the numbers may have gaps. Vertex 4 is shared
	// between two joints, while vertex 9 has one.
	Rig.AddWeightsForVertex(4, TMap<FVornicGUID, double>({{Joint, 0.75}, {FVornicGUID(0, KeyB), 0.25}}));
	Rig.AddWeightsForVertex(9, TMap<FVornicGUID, double>({{Joint, 0.25}}));
	const TSet<uint32> Vertices = Rig.GetAllVerticesIndex();
	EXPECT_EQ(Vertices.Num(), 2);
	EXPECT_TRUE(Vertices.Contains(4u) && Vertices.Contains(9u));
	ASSERT_NE(Rig.GetWeightsForVertex(4), nullptr);
	EXPECT_EQ(Rig.GetWeightsForVertex(4)->FindRef(Joint), 0.75);
	// A vertex without weights gives null, not an empty map, so callers have to check before
	// reading.
	EXPECT_EQ(Rig.GetWeightsForVertex(5), nullptr);

	FVornicMorphingTable Morphs;
	TSharedPtr<FVornicMorphingTarget> Smile = MakeShared<FVornicMorphingTarget>();
	Smile->SetMorphingTargetData(3, 0.0, TArray<FVornicMorphDelta>({FVornicMorphDelta()}));
	Morphs.AddMorphTarget(3, Smile);
	uint32 SeenIndex = 0;
	double SeenWeight = 0.0;
	// The callback writes to locals through references, so the weight may only be updated while
	// they are in scope.
	Smile->OnWeightChanged = [&](uint32 Index, double Weight) {
		SeenIndex = Index;
		SeenWeight = Weight;
	};
	// The table hands out the shared target itself. An update made through this pointer therefore
	// reaches the callback that was set on Smile.
	ASSERT_EQ(Morphs.GetMorphTarget(3), Smile.Get());
	EXPECT_EQ(Morphs.GetMorphTarget(2), nullptr);
	Morphs.GetMorphTarget(3)->UpdateWeight(0.5);
	EXPECT_EQ(SeenIndex, 3u);
	EXPECT_EQ(SeenWeight, 0.5);
	EXPECT_EQ(Smile->GetMorphTargetDeltas().Num(), 1);
}

TEST_F(SceneWorldTest, SharedTransformMovesItsLiveNodes)
{
	AVornicTransformNode* First = Node(KeyA);
	AVornicTransformNode* Second = Node(KeyB);
	// Static is chosen for one node so that the switch to Movable, and the later return, can be
	// observed.
	First->SetNodeMobility(EComponentMobility::Static);
	TSharedPtr<FVornicTransform> Record = MakeShared<FVornicTransform>();
	EXPECT_EQ(Record->GetEntityType(), 34);
	First->SetVornicTransform(Record);
	Second->SetVornicTransform(Record);
	// Setting the transform has already listed the node with the record. Adding it again must not
	// create a second entry, or one change would be applied to it twice.
	Record->AddTransformNode(First);
	EXPECT_EQ(Record->GetTransformNodes(), TArray<AVornicTransformNode*>({First, Second}));

	const FTransform Moved(FQuat::Identity, FVector(100, 0, 0), FVector(2, 2, 2));
	Record->SetTransform(Moved, true, false, true);
	EXPECT_TRUE(First->GetRootComponent()->GetRelativeTransform().Equals(Moved));
	EXPECT_TRUE(Second->GetRootComponent()->GetRelativeTransform().Equals(Moved));
	// A static node has to become movable to follow the record. ResetMobility below brings back
	// the Static it had before the move.
	EXPECT_EQ(First->GetNodeMobility(), EComponentMobility::Movable);
	EXPECT_TRUE(First->RepProperties.RepTransform.Equals(Moved));
	EXPECT_TRUE(FVornicTransform::ComputeLocalToWorld(First).Equals(Moved.ToMatrixWithScale()));
	// A null node gives the identity matrix, so callers can multiply the result without a check of
	// their own.
	EXPECT_TRUE(FVornicTransform::ComputeLocalToWorld(nullptr).Equals(FMatrix::Identity));
	EXPECT_TRUE(Record->ToMatrix().Equals(Moved.ToMatrixWithScale()));
	Record->ResetMobility();
	EXPECT_EQ(First->GetNodeMobility(), EComponentMobility::Static);

	// Without update the nodes stay; animated updates arrive over one second.
	Record->SetTransformWithoutUpdate(FTransform::Identity);
	EXPECT_TRUE(Second->GetRootComponent()->GetRelativeTransform().Equals(Moved));
	const FTransform Target(FQuat::Identity, FVector(0, 200, 0));
	Record->SetTransform(Target, false, true, false);
	// A component on the node, found by this name, carries the animated move. Its presence marks a
	// move in progress.
	EXPECT_NE(Second->FindNodeComponentByName(TEXT("AnimateLocalTransform")), nullptr);
	Test.Tick(0.5f);
	// Half of the one second has passed, so Y stands halfway between 0 and 200.
	EXPECT_NEAR(Second->GetRootComponent()->GetRelativeTransform().GetLocation().Y, 100.0, 1e-6);
	// The total is now 1.1 seconds, past the end of the move. The node must land on the target
	// exactly, without running beyond it, and the helper component has to be gone.
	Test.Tick(0.6f);
	EXPECT_TRUE(Second->GetRootComponent()->GetRelativeTransform().Equals(Target));
	EXPECT_EQ(Second->FindNodeComponentByName(TEXT("AnimateLocalTransform")), nullptr);

	// A destroyed node is skipped; removal keeps the others' order.
	Record->RemoveTransformNode(First);
	EXPECT_EQ(Record->GetTransformNodes(), TArray<AVornicTransformNode*>({Second}));
	// The node is destroyed without being removed from the record, so the list itself has to
	// filter out dead entries.
	Second->Destroy();
	EXPECT_EQ(Record->GetTransformNodes().Num(), 0);
	// With no live node left the call has nothing to move. It carries no expectation beyond
	// returning normally.
	Record->SetTransform(Moved, true, false, false);
}

TEST_F(SceneWorldTest, DeleteNodeRecordsEverySubtreeKeyAndRemovesTheActors)
{
	AVornicTransformNode* Top = Node(KeyA, TEXT("Top"));
	// Child hangs under Top and Other stands alone, so the checks can tell the deleted subtree
	// from the rest of the scene.
	AVornicTransformNode* Child = Node(KeyB, TEXT("Child"), Top);
	AVornicTransformNode* Other = Node(KeyC, TEXT("Other"));
	Data->SearchableNodes.Add(Child);
	TArray<AVornicTransformNode*> Deleted;
	Top->OnNodeDeleted.AddLambda([&](AVornicTransformNode* N) { Deleted.Add(N); });
	Child->OnNodeDeleted.AddLambda([&](AVornicTransformNode* N) { Deleted.Add(N); });
	Top->DeleteNode();
	// Children are announced before their parent, although only Top was asked to delete itself. A
	// listener on the parent therefore runs after those on its children.
	EXPECT_EQ(Deleted, TArray<AVornicTransformNode*>({Child, Top}));
	// The subtree's keys are kept even though the nodes are going away, so it can still be asked
	// later which nodes were deleted.
	EXPECT_TRUE(Data->DeletedNodeGuids.Contains(FVornicGUID(0, KeyA)));
	EXPECT_TRUE(Data->DeletedNodeGuids.Contains(FVornicGUID(0, KeyB)));
	EXPECT_FALSE(Data->DeletedNodeGuids.Contains(FVornicGUID(0, KeyC)));
	EXPECT_EQ(Main->GetEntityRef(FVornicGUID(0, KeyB)), nullptr);
	// Searchable entries stay; they may point at nodes being destroyed.
	EXPECT_EQ(Data->SearchableNodes.Num(), 1);
	// A destroyed actor stays in memory until garbage collection, which is why these pointers can
	// still be asked about their state.
	EXPECT_TRUE(Top->IsActorBeingDestroyed());
	EXPECT_TRUE(Child->IsActorBeingDestroyed());
	EXPECT_FALSE(Other->IsActorBeingDestroyed());
}

TEST_F(SceneWorldTest, ChainCopyDerivesKeysForTheWholeSubtree)
{
	AVornicTransformNode* Top = Node(KeyA, TEXT("Top"));
	AVornicTransformNode* Child = Node(KeyB, TEXT("Child"), Top);
	TSharedPtr<FVornicTransform> Record = MakeShared<FVornicTransform>();
	// The record gets a key of its own, because the copy's record derives its key from this one
	// and not from the node's.
	Record->SetEntityGuid(FVornicGUID(0, KeyC));
	Child->SetVornicTransform(Record);
	TArray<TPair<FGuid, FGuid>> Outer;
	Data->DerivationCollector = &Outer;

	AVornicTransformNode* Copy = Top->MakeChainCopy(false);
	ASSERT_NE(Copy, nullptr);
	// The caller's collector must be in place again after the copy and must have received none of
	// the keys derived during it. Otherwise an outer operation would record derivations that
	// belong to the copy.
	EXPECT_EQ(Data->DerivationCollector, &Outer);
	EXPECT_EQ(Outer.Num(), 0);
	// Each copied node derives from its own source key, so Top and Child both use counter value 1
	// and still end up with different keys.
	EXPECT_EQ(Copy->GetEntityGuid(), FVornicGUID(0, UVornicData::DerivedGuidOf(KeyA, 1)));
	EXPECT_EQ(Data->GetUObjectEntitiesByName(TEXT("Top_Copy")), TArray<AVornicTransformNode*>({Copy}));
	EXPECT_EQ(Data->GetUObjectEntity<AVornicTransformNode>(Copy->GetEntityGuid()), Copy);
	const TSet<TWeakObjectPtr<AVornicTransformNode>> Children = Copy->GetRecursiveChildren();
	ASSERT_EQ(Children.Num(), 1);
	AVornicTransformNode* ChildCopy = Children.Array()[0].Get();
	EXPECT_EQ(ChildCopy->GetEntityGuid(), FVornicGUID(0, UVornicData::DerivedGuidOf(KeyB, 1)));
	// A copy owns a new record with a key derived from the source record's; a plain node's
	// instance is a copy too.
	ASSERT_TRUE(ChildCopy->GetVornicTransform().IsValid());
	// Sharing the record would make moving the copy move the original too, since a record moves
	// the nodes attached to it.
	EXPECT_NE(ChildCopy->GetVornicTransform(), Record);
	EXPECT_EQ(ChildCopy->GetVornicTransform()->GetEntityGuid(), FVornicGUID(0, UVornicData::DerivedGuidOf(KeyC, 1)));
	// This is a second copy from the same source, made with the other flag. The name suffix
	// differs, but the child again has a record of its own.
	AVornicTransformNode* Instance = Top->MakeChainCopy(true);
	ASSERT_NE(Instance, nullptr);
	EXPECT_EQ(Instance->GetNodeName(), FString(TEXT("Top_Instance")));
	EXPECT_NE(Instance->GetRecursiveChildren().Array()[0]->GetVornicTransform(), Record);
	// Outer is about to go out of scope, so Data must not keep pointing at it.
	Data->DerivationCollector = nullptr;
}

// Adds a sequence to the scene world with frames 0 to 30. The playback tests advance 15 frames in
// half a second, so at rate 1 the full range lasts one second.
class SequenceTest : public SceneWorldTest
{
protected:
	void SetUp() override
	{
		// The base step has to come first, because World and State are null until it has run.
		SceneWorldTest::SetUp();
		Sequence = World->SpawnActor<AVornicAnimationSequence>();
		Sequence->GameState = State;
		Sequence->SetFullRange(0, 30);
	}
	AVornicAnimationSequence* Sequence = nullptr;
};

TEST_F(SequenceTest, PlayRangeRateAndAuthority)
{
	TArray<double> Starts;
	TArray<double> Ends;
	Sequence->OnPlayRangeStartChanged.AddLambda([&](double V) { Starts.Add(V); });
	Sequence->OnPlayRangeEndChanged.AddLambda([&](double V) { Ends.Add(V); });
	// The start is clamped from -5 to 0, which it already was, so no start event fires. The end
	// moves from 30 to 10 and fires one.
	Sequence->SetPlayRange(-5.f, 10.f);
	EXPECT_EQ(Sequence->GetPlayRangeStartFrame(), 0.f);
	EXPECT_EQ(Sequence->GetPlayRangeEndFrame(), 10.f);
	EXPECT_EQ(Starts.Num(), 0);
	EXPECT_EQ(Ends, TArray<double>({10.0}));
	// Both values lie above the full range and are clamped to 30, which leaves a play range of a
	// single frame.
	Sequence->SetPlayRange(40.f, 99.f);
	EXPECT_EQ(Starts, TArray<double>({30.0}));
	EXPECT_EQ(Sequence->GetPlayRangeEndFrame(), 30.f);

	// The sign is dropped, so a negative rate does not play backwards; direction is a separate
	// flag set by Reverse.
	Sequence->SetPlayRate(-2.f);
	EXPECT_EQ(Sequence->GetPlayRate(), 2.f);
	// A rate this close to zero would make playback stand still, so it falls back to 1.
	Sequence->SetPlayRate(1e-9f);
	EXPECT_EQ(Sequence->GetPlayRate(), 1.f);

	// Elsewhere than on the authority these do nothing.
	Sequence->SetRole(ROLE_SimulatedProxy);
	Sequence->Seek(12.f);
	Sequence->SetIsLooping(true);
	Sequence->PlayFromStart();
	EXPECT_EQ(Sequence->GetCurrentFrame(), 0.f);
	EXPECT_FALSE(Sequence->IsLooping());
	EXPECT_FALSE(Sequence->IsPlaying());
}

TEST_F(SequenceTest, PlaybackAppliesKeysAndStopsAtTheEnd)
{
	TSharedPtr<FVornicTransform> Record = MakeShared<FVornicTransform>();
	Record->SetEntityGuid(FVornicGUID(0, KeyA));
	// Key frames name the transform record, not the node. The record must be registered under its
	// key for the sequence to find it, and it then moves the node attached to it.
	Main->AddBasicEntity(Record);
	AVornicTransformNode* Moving = Node(KeyB);
	Moving->SetVornicTransform(Record);
	// The later key is added first. Interpolation must still see the keys in frame order: frame 15
	// lies halfway from 0 to 30, so X is 150.
	Sequence->AddTransformKeyFrame(FVornicGUID(0, KeyA), {30, FTransform(FVector(300, 0, 0)).ToMatrixWithScale(), FVector::ZeroVector});
	Sequence->AddTransformKeyFrame(FVornicGUID(0, KeyA), {0, FMatrix::Identity, FVector::ZeroVector});
	FMatrix Half;
	ASSERT_TRUE(Sequence->GetMatrixValueForTransformAtFrame(FVornicGUID(0, KeyA), 15, Half));
	EXPECT_NEAR(Half.GetOrigin().X, 150.0, 1e-6);
	// KeyB is the node's key and has no key frames, so the call reports failure.
	EXPECT_FALSE(Sequence->GetMatrixValueForTransformAtFrame(FVornicGUID(0, KeyB), 15, Half));

	TArray<double> Frames;
	Sequence->OnFrameChanged.AddLambda([&](double F) { Frames.Add(F); });
	// The clock is global and other sequences may have advanced it already, so the stamp is
	// compared with this starting value.
	const uint64 ClockBefore = GSequenceApplyClock;
	Sequence->PlayFromStart();
	EXPECT_TRUE(Sequence->IsPlaying());
	EXPECT_EQ(Sequence->PlayCount, 1);
	// Starting applies a frame at once, before any tick, and reports it with a value just above
	// the lower bound.
	ASSERT_EQ(Frames.Num(), 1);
	EXPECT_FLOAT_EQ(float(Frames[0]), 1e-8f);
	EXPECT_TRUE(Sequence->bApplied);
	EXPECT_EQ(Sequence->ApplyStamp, ClockBefore + 1);

	// Half a second at 30 frames per second reaches frame 15, and the attached node arrives at X
	// 150 through its record.
	Sequence->Tick(0.5f);
	EXPECT_NEAR(Sequence->GetCurrentFrame(), 15.f, 1e-4);
	EXPECT_NEAR(Moving->GetRootComponent()->GetRelativeTransform().GetLocation().X, 150.0, 1e-3);
	// Another 30 frames would reach 45. The frame is clamped to 30 and that last pose is applied
	// before playback stops, so X is 300 and not short of it.
	Sequence->Tick(1.0f);
	EXPECT_FALSE(Sequence->IsPlaying());
	EXPECT_EQ(Sequence->GetCurrentFrame(), 30.f);
	EXPECT_NEAR(Moving->GetRootComponent()->GetRelativeTransform().GetLocation().X, 300.0, 1e-6);

	// Play at the end restarts from the lower bound; looping wraps instead of stopping.
	Sequence->SetIsLooping(true);
	Sequence->Play();
	EXPECT_EQ(Sequence->GetCurrentFrame(), 0.f);
	// 1.2 seconds are 36 frames. Looping returns to the start frame itself and does not carry the
	// 6 extra frames over.
	Sequence->Tick(1.2f);
	EXPECT_TRUE(Sequence->IsPlaying());
	EXPECT_EQ(Sequence->GetCurrentFrame(), 0.f);
	Sequence->Stop();
	EXPECT_FALSE(Sequence->IsPlaying());

	// Replacing all keys drops the earlier ones.
	TMap<FVornicGUID, TArray<FVornicTransformKeyFrame>> Keys;
	Keys.Add(FVornicGUID(0, KeyC)).Add({5, FMatrix::Identity, FVector::ZeroVector});
	// The new map replaces the whole table, so the first transform key no longer has a value and
	// one transform GUID remains.
	Sequence->AddAllKeyFrames(0, 0, {FVornicGUID(0, KeyC)}, Keys);
	EXPECT_FALSE(Sequence->GetMatrixValueForTransformAtFrame(FVornicGUID(0, KeyA), 15, Half));
	// The only key is at frame 5, yet frame 15 still has a value, so a lone key also answers for
	// frames after it.
	EXPECT_TRUE(Sequence->GetMatrixValueForTransformAtFrame(FVornicGUID(0, KeyC), 15, Half));
	EXPECT_EQ(Sequence->TransformGuids.Num(), 1);
}

TEST_F(SequenceTest, ReverseRunsBackwardsAndCountsStarts)
{
	// The start order is shared by all sequences, so only the difference from here on can be
	// checked.
	const int64 OrderBefore = AVornicAnimationSequence::LastRoomStartOrder;
	Sequence->Seek(0.f);
	// Reversing at the lower bound leaves no frames to run, so playback jumps to 30 first,
	// mirroring what Play does at the upper bound.
	Sequence->Reverse();
	EXPECT_EQ(Sequence->GetCurrentFrame(), 30.f);
	EXPECT_TRUE(Sequence->RepProperties.bReversePlayback);
	Sequence->Tick(0.5f);
	EXPECT_NEAR(Sequence->GetCurrentFrame(), 15.f, 1e-4);
	// From frame 15 another 30 frames back would give -15; the frame is clamped to 0 and the run
	// ends.
	Sequence->Tick(1.0f);
	EXPECT_FALSE(Sequence->IsPlaying());
	EXPECT_EQ(Sequence->GetCurrentFrame(), 0.f);
	Sequence->ReverseFromEnd();
	EXPECT_EQ(Sequence->GetCurrentFrame(), 30.f);
	// Reverse and ReverseFromEnd each count as a start, so both the run count and the shared order
	// have gone up by two.
	EXPECT_EQ(Sequence->RunCount, 2);
	EXPECT_EQ(Sequence->StartOrder, OrderBefore + 2);

	AVornicTransformNode* Attached = Node(KeyA);
	Sequence->RegisterAttachedNode(Attached);
	// Registering the same node twice keeps one entry, and detaching then clears the list.
	Sequence->RegisterAttachedNode(Attached);
	EXPECT_EQ(Sequence->GetAttachedNodes().Num(), 1);
	Sequence->DetachSequence();
	EXPECT_EQ(Sequence->GetAttachedNodes().Num(), 0);
}

TEST_F(SequenceTest, SwingingTurnsOnceThenStops)
{
	Sequence->SetIsSwinging(true);
	Sequence->PlayFromStart();
	// 1.1 seconds are 33 frames, past the end. The frame stops at 30, the direction flips, and the
	// 3 extra frames are not carried into the way back.
	Sequence->Tick(1.1f);
	EXPECT_TRUE(Sequence->IsPlaying());
	EXPECT_TRUE(Sequence->RepProperties.bReversePlayback);
	EXPECT_EQ(Sequence->GetCurrentFrame(), 30.f);
	// The way back ends at 0 and stops there. One swing is out and back; without looping it does
	// not turn a second time.
	Sequence->Tick(1.1f);
	EXPECT_FALSE(Sequence->IsPlaying());
	EXPECT_EQ(Sequence->GetCurrentFrame(), 0.f);
}

TEST_F(SceneWorldTest, SceneContentsNotesWritersViewerStartAndLanguages)
{
	UVornicNote* First = NewObject<UVornicNote>(Data);
	UVornicNote* Second = NewObject<UVornicNote>(Data);
	Data->AddNote(First);
	Data->AddNote(Second);
	// A null note is ignored, so the list that remains after the deletion holds Second alone.
	Data->AddNote(nullptr);
	Data->DeleteNote(First);
	EXPECT_EQ(Data->GetAllNotes(), TArray<UVornicNote*>({Second}));

	AVornicVariableWriterNode* WriterA = reinterpret_cast<AVornicVariableWriterNode*>(First);
	AVornicVariableWriterNode* WriterB = reinterpret_cast<AVornicVariableWriterNode*>(Second);
	// Writers are grouped by number and a group may hold several, while one writer may belong to
	// several groups. That needs a multimap, and MultiFind to read a whole group.
	Data->AddVariableWriter(7, WriterA);
	Data->AddVariableWriter(7, WriterB);
	Data->AddVariableWriter(8, WriterA);
	TArray<AVornicVariableWriterNode*> Group;
	Data->GetAllVariableWriters().MultiFind(7, Group);
	EXPECT_EQ(Group.Num(), 2);

	AVornicTransformNode* Start = Node(KeyA);
	Node(KeyB, FString(), Start);
	Node(KeyC);
	Data->SetViewerStartComponent(Start);
	// Collects the keys of the start component and its descendants, so it has to run after the
	// component is set. The unrelated node with KeyC stays out.
	Data->SetupViewerStartGUIDs();
	EXPECT_TRUE(Data->IsViewerStartGUID(FVornicGUID(0, KeyA)));
	EXPECT_TRUE(Data->IsViewerStartGUID(FVornicGUID(0, KeyB)));
	EXPECT_FALSE(Data->IsViewerStartGUID(FVornicGUID(0, KeyC)));

	// Scene start keeps the selected language when the scene has it, else the first locale with texts.
	Data->AddWrittenLanguage(TEXT("en"), {FVornicGUID(0, KeyA)});
	Data->AddWrittenLanguage(TEXT("de"), {FVornicGUID(0, KeyB)});
	Data->AddSupportedLocale(TEXT("Deutsch"), TEXT("de"));
	// The scene has no French texts, so the fallback applies. Of the two written languages only
	// "de" is also a supported locale, which makes it the choice, and starting the scene discards
	// "en".
	State->SetSelectedWrittenLanguageTag(TEXT("fr"));
	Data->OnSceneStart();
	TArray<FString> Kept;
	Data->WrittenLanguages.GetKeys(Kept);
	EXPECT_EQ(Kept, TArray<FString>({TEXT("de")}));

	int32 Broadcasts = 0;
	Data->OnReadOnlyChanged.AddLambda([&](bool) { ++Broadcasts; });
	Data->SetVornicReadOnly(true);
	Data->SetVornicReadOnly(true);
	// Setting the same value again still broadcasts, so listeners must accept repeated notices
	// without a change.
	EXPECT_EQ(Broadcasts, 2);
}

TEST(VornicDashboardTest, NotesVisibilityAndKeyReferences)
{
	UVornicData* Data = NewObject<UVornicData>();
	// Nothing is shared until a visibility has been set.
	EXPECT_FALSE(Data->GetDashboardNotesShared(TEXT("ann")));
	struct FCase
	{
		const TCHAR* Visibility;
		const TCHAR* User;
		bool bShared;
	};
	const FCase Cases[] = {
		{TEXT("ALL"), TEXT("carl"), true},
		{TEXT("all"), TEXT(" Ann "), false},
		{TEXT("some"), TEXT("BOB"), true},
		{TEXT("some"), TEXT("carl"), false},
	};
	// The user list changes its meaning with the mode: under "all" it names the exceptions, under
	// "some" the users who may see the notes. Names are trimmed and compared without case, so "
	// Ann " matches the entry " ann ".
	for (int32 Index = 0; Index < int32(UE_ARRAY_COUNT(Cases)); ++Index)
	{
		Data->SetDashboardNotesVisibility(Cases[Index].Visibility, TEXT(" ann , Bob"));
		EXPECT_EQ(Data->GetDashboardNotesShared(Cases[Index].User), Cases[Index].bShared) << "case " << Index;
	}

	// A key reference has 8-4-4-4-12 hex digits in either case. The refused ones are a digit
	// short, have a letter in place of a dash, or contain a g.
	EXPECT_TRUE(UVornicData::IsKeyReference(TEXT("0123abcd-ABCD-4ef0-89ab-0123456789AB")));
	EXPECT_FALSE(UVornicData::IsKeyReference(TEXT("0123abcd-ABCD-4ef0-89ab-0123456789A")));
	EXPECT_FALSE(UVornicData::IsKeyReference(TEXT("0123abcdXABCD-4ef0-89ab-0123456789AB")));
	EXPECT_FALSE(UVornicData::IsKeyReference(TEXT("0123abcg-ABCD-4ef0-89ab-0123456789AB")));
	Data->SetDashboardProject(TEXT("project"), TEXT("name"), TEXT("plain-key"), FString(), TEXT("folder"), FString(), true);
	EXPECT_FALSE(Data->HasDashboardKeyReferences());
	EXPECT_TRUE(Data->GetDashboardCollectNotes());
	// Only the last text argument changes from the call before, from empty to the dashed key form.
	// That alone turns the answer to true, while "plain-key" does not count as a reference.
	Data->SetDashboardProject(TEXT("project"), TEXT("name"), TEXT("plain-key"), FString(), TEXT("folder"),
		TEXT("0123abcd-abcd-4ef0-89ab-0123456789ab"), true);
	EXPECT_TRUE(Data->HasDashboardKeyReferences());
}

// Gives each test a temporary folder of its own, so files saved by one test cannot be found by
// another.
class TextureFilesTest : public testing::Test
{
protected:
	void SetUp() override
	{
		// The pattern must be a writable array, because mkdtemp replaces the X characters in place
		// and the resulting name is read back from it.
		char Pattern[] = "/tmp/vornic-textures-XXXXXX";
		ASSERT_NE(mkdtemp(Pattern), nullptr);
		Folder = Pattern;
	}
	void TearDown() override { std::filesystem::remove_all(Folder); }

	FString PathOf(const char* Name) const { return UTF8_TO_TCHAR((Folder / Name).string().c_str()); }

	// A texture whose left half is red and right half blue (BGRA).
	static UTexture2D* MakeHalves(int32 Width, int32 Height)
	{
		UTexture2D* Texture = UTexture2D::CreateTransient(Width, Height, PF_B8G8R8A8);
		uint8* Pixels = static_cast<uint8*>(Texture->GetPlatformData()->Mips[0].BulkData.Lock(LOCK_READ_WRITE));
		for (int32 Y = 0; Y < Height; ++Y)
		{
			for (int32 X = 0; X < Width; ++X)
			{
				// Four bytes per pixel, with rows following each other without padding.
				uint8* P = Pixels + (Y * Width + X) * 4;
				const bool bLeft = X < Width / 2;
				// Bytes run blue, green, red, alpha, so red on the left means setting the third
				// byte, not the first.
				P[0] = bLeft ? 0 : 255;
				P[1] = 0;
				P[2] = bLeft ? 255 : 0;
				P[3] = 255;
			}
		}
		// The lock has to be released before others read the pixel data.
		Texture->GetPlatformData()->Mips[0].BulkData.Unlock();
		return Texture;
	}

	// Reads one pixel of the top mip and swaps blue and red back, because the FColor constructor
	// takes red first.
	static FColor PixelAt(UTexture2D* Texture, int32 X, int32 Y)
	{
		const uint8* P = Texture->GetPlatformData()->Mips[0].BulkData.GetData().GetData() + (Y * Texture->GetSizeX() + X) * 4;
		return FColor(P[2], P[1], P[0], P[3]);
	}

	std::filesystem::path Folder;
};

TEST_F(TextureFilesTest, SaveLoadAndRegisterTextures)
{
	UVornicData* Data = NewObject<UVornicData>();
	UTexture2D* Source = MakeHalves(4, 2);
	// The format follows from the file extension, whatever its case. One that is not supported,
	// such as tga, returns false.
	EXPECT_TRUE(UVornicData::SaveTextureToFile(Source, PathOf("halves.PNG")));
	EXPECT_TRUE(UVornicData::SaveTextureToFile(Source, PathOf("halves.jpeg")));
	EXPECT_FALSE(UVornicData::SaveTextureToFile(Source, PathOf("halves.tga")));
	EXPECT_FALSE(UVornicData::SaveTextureToFile(nullptr, PathOf("none.png")));
	TArray<uint8> Bytes;
	UVornicData::TextureToBytes(Source, Bytes, true);
	ASSERT_GT(Bytes.Num(), 8);
	// A PNG file starts with the byte 0x89 followed by the letters PNG, so the second byte
	// identifies the format.
	EXPECT_EQ(Bytes[1], 'P');

	UTexture2D* Loaded = Data->LoadTextureFromFile(PathOf("halves.PNG"), false, false, false);
	ASSERT_NE(Loaded, nullptr);
	EXPECT_EQ(Loaded->GetSizeX(), 4);
	// PNG is lossless, so exact colours can be compared. The JPEG further down is checked only for
	// its settings.
	EXPECT_EQ(PixelAt(Loaded, 0, 0), FColor(255, 0, 0, 255));
	EXPECT_EQ(PixelAt(Loaded, 3, 1), FColor(0, 0, 255, 255));
	EXPECT_TRUE(Loaded->SRGB);
	// Loading also registers the texture under its bare file name, without regard to case, and
	// under its full path. Source was never loaded from a file, so it has no file name.
	EXPECT_EQ(Data->GetTexture(TEXT("HALVES.png")), Loaded);
	EXPECT_EQ(Data->GetTextureByPath(PathOf("halves.PNG")), Loaded);
	EXPECT_EQ(Data->GetTextureFileName(Loaded), PathOf("halves.PNG"));
	EXPECT_EQ(Data->GetTextureFileName(Source), FString());
	UTexture2D* Linear = Data->LoadTextureFromFile(PathOf("halves.jpeg"), true, true, false);
	ASSERT_NE(Linear, nullptr);
	EXPECT_FALSE(Linear->SRGB);
	EXPECT_GT(Linear->GetNumMips(), 1);

	// Missing, unknown and undecodable files give no texture.
	EXPECT_EQ(Data->LoadTextureFromFile(PathOf("missing.png"), false, false, false), nullptr);
	// The temporary stream closes at the end of the statement, so the text is on disk before the
	// load below.
	std::ofstream(Folder / "broken.png") << "not an image";
	EXPECT_EQ(Data->LoadTextureFromFile(PathOf("broken.png"), false, false, false), nullptr);
	EXPECT_EQ(Data->LoadTextureFromFile(PathOf("halves.tga"), false, false, false), nullptr);
}

TEST_F(TextureFilesTest, SaveWithSizeCropsToTheAspectThenScales)
{
	UVornicData* Data = NewObject<UVornicData>();
	ASSERT_TRUE(UVornicData::SaveTextureToFile(MakeHalves(8, 2), PathOf("wide.png")));
	// 8x2 cropped to a square keeps the centre 2x2: one red and one blue column.
	UVornicData::SaveTextureWithSize(PathOf("wide.png"), FVector2D(2.0, 2.0), PathOf("square.png"));
	UTexture2D* Square = Data->LoadTextureFromFile(PathOf("square.png"), false, false, false);
	ASSERT_NE(Square, nullptr);
	EXPECT_EQ(Square->GetSizeX(), 2);
	EXPECT_EQ(Square->GetSizeY(), 2);
	// The two columns kept are 3 and 4 of the source. The colour seam lies between them, so one is
	// red and the other blue.
	EXPECT_EQ(PixelAt(Square, 0, 1), FColor(255, 0, 0, 255));
	EXPECT_EQ(PixelAt(Square, 1, 0), FColor(0, 0, 255, 255));
	// Scaling up keeps the proportions.
	UVornicData::SaveTextureWithSize(PathOf("wide.png"), FVector2D(16.0, 4.0), PathOf("big.png"));
	UTexture2D* Big = Data->LoadTextureFromFile(PathOf("big.png"), false, false, false);
	ASSERT_NE(Big, nullptr);
	// Both sides are doubled, so the seam moves from column 4 to column 8: 7 is the last red
	// column and 8 the first blue one.
	EXPECT_EQ(PixelAt(Big, 7, 0), FColor(255, 0, 0, 255));
	EXPECT_EQ(PixelAt(Big, 8, 3), FColor(0, 0, 255, 255));
	// Nothing is written for a missing source, a zero size or an unknown target format.
	UVornicData::SaveTextureWithSize(PathOf("missing.png"), FVector2D(2.0, 2.0), PathOf("a.png"));
	UVornicData::SaveTextureWithSize(PathOf("wide.png"), FVector2D(0.0, 2.0), PathOf("b.png"));
	UVornicData::SaveTextureWithSize(PathOf("wide.png"), FVector2D(2.0, 2.0), PathOf("c.gif"));
	EXPECT_FALSE(std::filesystem::exists(Folder / "a.png"));
	EXPECT_FALSE(std::filesystem::exists(Folder / "b.png"));
	EXPECT_FALSE(std::filesystem::exists(Folder / "c.gif"));
}

TEST_F(TextureFilesTest, IESProfilesBecomeLightProfileTextures)
{
	UVornicData* Data = NewObject<UVornicData>();
	// Two vertical angles, two horizontal angles; peak 200 cd with multiplier 2.
	const char* Valid = "IESNA:LM-63-2002\n[TEST] lamp\nTILT=NONE\n1 1000 2 2 2 1 2 0 0 0\n1 1 50\n0 90\n0 180\n100 200\n50, 0\n";
	// With an included tilt, the lamp orientation, an angle count, the angles and their factors
	// come before the usual number line. The reader has to step over them, or it would take them
	// for the lamp data.
	const char* Included = "IESNA91\nTILT=INCLUDE\n1\n2\n0 90\n1 1\n1 1000 1 1 1 1 2 0 0 0\n1 1 50\n0\n0\n80\n";
	std::ofstream(Folder / "lamp.ies") << Valid;
	std::ofstream(Folder / "tilted.ies") << Included;
	std::ofstream(Folder / "short.ies") << "TILT=NONE\n1 1000 1 3 2 1 2 0 0 0\n1 1 50\n0 45 90\n0 180\n1 2 3\n";
	// The two angle counts multiply to 10^10 values, more than 32 bits can count, so they have to
	// be rejected before any memory is reserved.
	std::ofstream(Folder / "huge.ies") << "TILT=NONE\n1 1000 1 100000 100000 1 2 0 0 0\n1 1 50\n";
	std::ofstream(Folder / "words.ies") << "TILT=NONE\n1 lamp\n";

	UTextureLightProfile* Lamp = Data->LoadIESLight(PathOf("lamp.ies"));
	ASSERT_NE(Lamp, nullptr);
	EXPECT_EQ(Lamp->GetSizeX(), 256);
	EXPECT_EQ(Lamp->GetSizeY(), 1);
	// The candela tables of the two valid files differ, yet both give 1000, which is the lumen
	// figure in each of them.
	EXPECT_EQ(Lamp->Brightness, 1000.f);
	EXPECT_EQ(Data->GetTexture(TEXT("lamp.ies")), Lamp);
	UTextureLightProfile* Tilted = Data->LoadIESLight(PathOf("tilted.ies"));
	ASSERT_NE(Tilted, nullptr);
	EXPECT_EQ(Tilted->Brightness, 1000.f);
	for (const char* Bad : {"huge.ies", "words.ies", "missing.ies"})
	{
		EXPECT_EQ(Data->LoadIESLight(PathOf(Bad)), nullptr) << Bad;
	}
}

TEST_F(TextureFilesTest, ImagesDecodeInTheBackgroundAndArriveOnTheGameThread)
{
	FTestWorld Test;
	UVornicData* Data = NewObject<UVornicData>();
	ASSERT_TRUE(UVornicData::SaveTextureToFile(MakeHalves(4, 2), PathOf("image.png")));
	// The callback fills this array by reference, so the test waits for both answers before it
	// goes on.
	TArray<FExternalImagesData> Results;
	TMulticastDelegate<void(FExternalImagesData)> OnLoaded;
	OnLoaded.AddLambda([&](FExternalImagesData Result) { Results.Add(Result); });
	Data->LoadImageFromFile(PathOf("image.png"), OnLoaded);
	// A missing file must answer too. Without that reply the wait below would not reach its two
	// results.
	Data->LoadImageFromFile(PathOf("missing.png"), OnLoaded);
	// Work done on other threads answers through the game-thread queue.
	VornicTests::RunFramesUntil([&] { return Results.Num() >= 2; }, [&] {
		FGameThreadQueue::WaitForWork(0.01);
		Test.Tick();
	});
	ASSERT_EQ(Results.Num(), 2);
	// The two loads may finish in either order, so the results are counted instead of being
	// checked by position.
	int32 WithTexture = 0;
	for (const FExternalImagesData& Result : Results)
	{
		WithTexture += Result.Texture ? 1 : 0;
		// The source pixels are stored with an alpha byte, but all of them are opaque, and that
		// does not count as having alpha.
		EXPECT_FALSE(Result.HasAlpha);
	}
	EXPECT_EQ(WithTexture, 1);
	// Finished images are kept by path, compared without case. The path that failed gives a result
	// whose texture is null.
	EXPECT_NE(Data->GetImage(PathOf("IMAGE.png")).Texture, nullptr);
	EXPECT_EQ(Data->GetImage(PathOf("missing.png")).Texture, nullptr);
}
} // namespace
