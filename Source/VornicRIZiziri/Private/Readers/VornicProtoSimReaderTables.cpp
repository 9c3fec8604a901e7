// The first passes over a scene graph: its settings and document node, the shared vertex, normal,
// index, rig, morph and collision tables, and the skeleton trees of its joint nodes.
#include "Collision/WorldBounds.h"
#include "Data/VornicGeometry.h"
#include "Data/VornicPhysicsCollisionTable.h"
#include "Data/VornicSkeletonTable.h"
#include "Readers/VornicDocumentWire.h"
#include "Readers/VornicProtoSimReader.h"
#include "Readers/VornicReaderConvert.h"
#include "Readers/VornicReaderPackage.h"

#include "Section.pb.h"

#include <algorithm>
#include <cmath>
#include <limits>

using namespace VornicReaderConvert;

// Has to run before the node pass, because it stores the document matrix that nodes without a
// parent build on. A false result means an import of a different scene type; the package settings
// are already written by then, but the document node is not.
bool FVornicProtoSimReader::SetupSceneGraph(const VornicProtoBuf::SceneGraph& Graph)
{
	FVornicReaderPackage& Package = *PackageManager->Package;
	float Scale = float(Graph.worldscalefactor());
	// Written as a negated comparison so that NaN fails it too: 0, -2 and NaN all become 1.
	if (!(Scale >= 0.0001f))
	{
		Scale = 1.0f;
	}
	// The document node's scale (100 times this), as any node's, is held within the world's largest.
	const float LargestScale = float(FWorldBounds::MaxScale() / 100.0);
	if (Scale > LargestScale)
	{
		Scale = LargestScale;
		++HeldPastWorldBounds;
	}
	// The view needs both parts; with only one of them it is treated as absent and both fields are
	// zeroed.
	if (Graph.has_startingposition() && Graph.has_startingdirection())
	{
		const VornicProtoBuf::Vertex3D& P = Graph.startingposition();
		Package.StartingDirection = Mirrored(Graph.startingdirection());
		// Uses the same factor as the document matrix below, with X negated, so the view stays in
		// place relative to the scene. With a scale of 0.5 the point (2, 3, 1) becomes (-100, 150,
		// 50).
		Package.StartingPosition = FVector(P.x() * -100.0 * Scale, P.y() * 100.0 * Scale, P.z() * 100.0 * Scale);
		HeldPastWorldBounds += FWorldBounds::HoldPlace(Package.StartingPosition) ? 1 : 0;
		Package.bHasStartingView = true;
	}
	else
	{
		Package.StartingDirection = FVector::ZeroVector;
		Package.StartingPosition = FVector::ZeroVector;
		Package.bHasStartingView = false;
	}
	Package.bEnableVRFlying = Graph.enablevrflying();
	Package.bDisableVRFlyingCollision = Graph.disablevrflyingcollision();
	Package.WorldScaleFactor = Scale;
	Package.NavigationMode = Graph.navigationmode();
	Package.UnitsLabel = Graph.unitslabel() != 0 ? 1 : 0;
	// Documents up to this version get fixed values, and the matching fields of the graph are not
	// read.
	if (Version <= 10204)
	{
		Package.PlayerCameraFOV = 90.0f;
		Package.bAccuratePhysics = false;
		Package.bUseOldStandaloneLighting = true;
		Package.bMultipleLightsOnStandaloneDevices = true;
	}
	else
	{
		Package.PlayerCameraFOV = float(Graph.playercamerafov());
		// Each setting has its own first version. A 10320 document chooses its physics but keeps
		// the old lighting and multiple lights; from 10321 on the old lighting is off and the
		// document decides about multiple lights.
		Package.bAccuratePhysics = Version >= 10320 && Graph.accuratephysics();
		Package.bUseOldStandaloneLighting = Version < 10321;
		Package.bMultipleLightsOnStandaloneDevices = Version < 10321 || Graph.multiplelightsonstandalonedevices();
	}
	bUseLightMapForOptimization = Graph.uselightmapforoptimization();
	DocumentSceneType = ToSceneType(int32(Graph.scenetype()));
	// A factor of 0, which is also what an unset field reads as, leaves the package's present
	// value alone. A factor of 0.5 is taken as 0.5 before version 10327 and as 1.0 from then on.
	if (Version >= 10000 && Graph.scenelightspowerfactor() != 0.0)
	{
		Package.SceneLightsPowerFactor = float(Graph.scenelightspowerfactor() * (Version < 10327 ? 1.0 : 2.0));
	}
	if (bIsImportOperation)
	{
		// An import joins a scene whose type is already settled, so it must match; otherwise the
		// document's own type is applied.
		if (DocumentSceneType != SceneType)
		{
			return false;
		}
	}
	else
	{
		PackageManager->ApplySceneType(DocumentSceneType);
	}
	const double K = double(Scale * 100.0f);
	FMatrix Document = FMatrix::Identity;
	Document.M[0][0] = K;
	Document.M[1][1] = K;
	Document.M[2][2] = K;
	PackageManager->ApplyDocumentNodeData(Document);
	NodeMatrices.Add(Package.PackageGUID, Document);
	return true;
}

// Every table is created under its guid key, filled and then finished, so later passes can find it
// by that key. Texture coordinates are the exception: they are only noted in UVTables here.
void FVornicProtoSimReader::ProcessSceneGraphTables(const VornicProtoBuf::SceneGraph& Graph)
{
	FVornicReaderPackageManager& Manager = *PackageManager;
	// The tables come from the document's bytes when the read split them off, else from the graph.
	const VornicDocumentWire::FGraphTables* Wire = GraphWireTables;
	// One buffer is passed to every Doubles call, so a returned pointer has to be used up before
	// the next call. Each table is filled completely within its own turn of the loop.
	std::vector<uint8> Scratch;
	const int32 NumVertexTables = Wire ? int32(Wire->Vertices.size()) : Graph.vertices_size();
	for (int32 Index = 0; Index < NumVertexTables; ++Index)
	{
		SendProgressWithin(FProtoSimReaderProgress::LoadingGeometry, FProtoSimReaderProgress::LoadingMaterialsAndTextures, Index, NumVertexTables);
		TSharedPtr<FVornicLoadedData> Record;
		if (Wire)
		{
			const VornicDocumentWire::FTable& Source = Wire->Vertices[size_t(Index)];
			FVornicPositionTable* Table = Manager.CreateVornicObject<FVornicPositionTable, FVornicLoadedData>(Manager.CreateGuid(Text(Source.Guid)), Record);
			ProcessVertexTable(Table, VornicDocumentWire::Doubles(Source, Scratch), Source.NumValues);
			Table->InitRHI();
		}
		else
		{
			const VornicProtoBuf::Vector3DTable& Source = Graph.vertices(Index);
			FVornicPositionTable* Table = Manager.CreateVornicObject<FVornicPositionTable, FVornicLoadedData>(Manager.CreateGuid(Text(Source.guid())), Record);
			// The doubles are passed as bytes so that both sources share one routine, which reads
			// them through DoubleAt. The size counts doubles, not bytes.
			ProcessVertexTable(Table, reinterpret_cast<const uint8*>(Source.vectors().data()), size_t(Source.vectors_size()));
			Table->InitRHI();
		}
		Manager.FinishLoad(Record);
	}
	const int32 NumNormalTables = Wire ? int32(Wire->Normals.size()) : Graph.normals_size();
	for (int32 Index = 0; Index < NumNormalTables; ++Index)
	{
		TSharedPtr<FVornicLoadedData> Record;
		if (Wire)
		{
			const VornicDocumentWire::FTable& Source = Wire->Normals[size_t(Index)];
			FVornicTangentsTable* Table = Manager.CreateVornicObject<FVornicTangentsTable, FVornicLoadedData>(Manager.CreateGuid(Text(Source.Guid)), Record);
			ProcessNormalTable(Table, VornicDocumentWire::Doubles(Source, Scratch), Source.NumValues);
		}
		else
		{
			const VornicProtoBuf::Vector3DTable& Source = Graph.normals(Index);
			FVornicTangentsTable* Table = Manager.CreateVornicObject<FVornicTangentsTable, FVornicLoadedData>(Manager.CreateGuid(Text(Source.guid())), Record);
			ProcessNormalTable(Table, reinterpret_cast<const uint8*>(Source.vectors().data()), size_t(Source.vectors_size()));
		}
		Manager.FinishLoad(Record);
	}
	for (const VornicProtoBuf::UVTable& Source : Graph.texturecoordinates())
	{
		// Stores the address of the table inside the graph, not a copy, so the graph has to
		// outlive every use of UVTables.
		UVTables.Add(Manager.CreateGuid(Text(Source.guid())), &Source);
	}
	const int32 NumPolygonTables = Wire ? int32(Wire->Polygons.size()) : Graph.polygons_size();
	for (int32 Index = 0; Index < NumPolygonTables; ++Index)
	{
		TSharedPtr<FVornicLoadedData> Record;
		// Exactly one of WireSource and Source is set, which is why the code below tests only
		// WireSource.
		const VornicDocumentWire::FTable* WireSource = Wire ? &Wire->Polygons[size_t(Index)] : nullptr;
		const VornicProtoBuf::PolyTable* Source = Wire ? nullptr : &Graph.polygons(Index);
		const FString Guid = WireSource ? Text(WireSource->Guid) : Text(Source->guid());
		FVornicIndexTable* Table = Manager.CreateVornicObject<FVornicIndexTable, FVornicLoadedData>(Manager.CreateGuid(Guid), Record);
		const size_t Count = WireSource ? WireSource->NumValues : size_t(Source->polys_size());
		Table->InitForWriting(Count > size_t(MAX_uint32) ? 0u : uint32(Count));
		// Writes only when the table really got the requested size. A count too large for 32 bits
		// asked for 0 and fails the comparison, and an empty table has no element 0 to point at.
		if (Table->GetNumIndices() == Count && Count > 0)
		{
			if (WireSource)
			{
				VornicDocumentWire::ReadUInt32s(*WireSource, &(*Table)[0], Count);
			}
			else
			{
				std::copy(Source->polys().begin(), Source->polys().end(), &(*Table)[0]);
			}
		}
		Table->InitRHI();
		Manager.FinishLoad(Record);
	}
	for (const VornicProtoBuf::RigGeometryTable& Source : Graph.rigs())
	{
		TSharedPtr<FVornicLoadedData> Record;
		FVornicRigGeometryTable* Table = Manager.CreateVornicObject<FVornicRigGeometryTable, FVornicLoadedData>(Manager.CreateGuid(Text(Source.guid())), Record);
		ProcessRigGeometryTable(Table, Source);
		Manager.FinishLoad(Record);
	}
	for (const VornicProtoBuf::MorphingTable& Source : Graph.morphs())
	{
		TSharedPtr<FVornicLoadedMorphingTable> Record;
		// The returned object is not needed, because the targets are entered in the record.
		Manager.CreateVornicObject<FVornicMorphingTable, FVornicLoadedMorphingTable>(Manager.CreateGuid(Text(Source.guid())), Record);
		ProcessMorphingTable(Record.Get(), Source);
		Manager.FinishLoad(Record);
	}
	for (const VornicProtoBuf::PhysicsCollisionTable& Source : Graph.collisiontables())
	{
		TSharedPtr<FVornicLoadedData> Record;
		FVornicPhysicsCollisionTable* Table =
			Manager.CreateVornicObject<FVornicPhysicsCollisionTable, FVornicLoadedData>(Manager.CreateGuid(Text(Source.guid())), Record);
		ProcessPhysicsCollisionTable(Table, Source);
		Manager.FinishLoad(Record);
	}
}

// Reads three doubles per vertex, writes the mirrored floats and gathers the bounds in the same
// pass. Bounds are zero and marked invalid at first, so each early return leaves them in that
// state.
void FVornicProtoSimReader::ProcessVertexTable(FVornicPositionTable* Table, const uint8* Values, size_t NumValues)
{
	// A trailing incomplete vertex is dropped: 7 values give 2 vertices. A count beyond 32 bits
	// becomes 0 instead of wrapping round.
	const uint32 Count = NumValues / 3 > size_t(MAX_uint32) ? 0u : uint32(NumValues / 3);
	Table->InitForWriting(Count);
	Table->BoundsMin = FVector::ZeroVector;
	Table->BoundsMax = FVector::ZeroVector;
	Table->bBoundsValid = false;
	if (Table->GetNumVertices() != Count || Count == 0)
	{
		return;
	}
	FVector3f* Out = &(*Table)[0];
	// Mirrored into the engine's axes; a vertex whose three values are all NaN is the origin and
	// takes no part in the bounds. The bounds behave as fmin and fmax (a NaN loses against a
	// number): they start at the infinities and end NaN on an axis without a number, which the
	// world's bounds then make 0.
	constexpr float Infinity = std::numeric_limits<float>::infinity();
	float Min[3] = {Infinity, Infinity, Infinity};
	float Max[3] = {-Infinity, -Infinity, -Infinity};
	bool bValid = false;
	bool bNumber[3] = {false, false, false};
	for (uint32 Vertex = 0; Vertex < Count; ++Vertex)
	{
		const double V[3] = {VornicDocumentWire::DoubleAt(Values, 3 * size_t(Vertex)), VornicDocumentWire::DoubleAt(Values, 3 * size_t(Vertex) + 1),
			VornicDocumentWire::DoubleAt(Values, 3 * size_t(Vertex) + 2)};
		// X is negated before the bounds are taken, so the bounds match the stored vertices and
		// not the source values.
		const float P[3] = {float(-V[0]), float(V[1]), float(V[2])};
		const bool bAllNaN = V[0] != V[0] && V[1] != V[1] && V[2] != V[2];
		Out[Vertex] = bAllNaN ? FVector3f(0.0f, 0.0f, 0.0f) : FVector3f(P[0], P[1], P[2]);
		bValid |= !bAllNaN;
		for (int32 Axis = 0; Axis < 3; ++Axis)
		{
			// A comparison with NaN is false, so the old bound stays. Source vertices (1, 2, 3)
			// and (-4, NaN, 5) become (-1, 2, 3) and (4, NaN, 5), with a minimum of (-1, 2, 3) and
			// a maximum of (4, 2, 5).
			Min[Axis] = P[Axis] < Min[Axis] ? P[Axis] : Min[Axis];
			Max[Axis] = P[Axis] > Max[Axis] ? P[Axis] : Max[Axis];
			bNumber[Axis] |= P[Axis] == P[Axis];
		}
	}
	// With nothing but all-NaN vertices the table holds origins, yet its bounds stay zero and
	// invalid.
	if (!bValid)
	{
		return;
	}
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		// Without this, such an axis would keep its starting values, a minimum of plus infinity
		// above a maximum of minus infinity.
		if (!bNumber[Axis])
		{
			Min[Axis] = Max[Axis] = std::numeric_limits<float>::quiet_NaN();
		}
	}
	Table->bBoundsValid = true;
	Table->BoundsMin = FVector(Min[0], Min[1], Min[2]);
	Table->BoundsMax = FVector(Max[0], Max[1], Max[2]);
	// Comes last because it acts only on bounds that are already written and marked valid.
	HoldVertexBounds(*Table);
}

// Changes the bounds alone; the vertices keep their values even where they lie past the world.
void FVornicProtoSimReader::HoldVertexBounds(FVornicPositionTable& Table)
{
	// Vertices past the world (or past what a float holds) and axes without a number make bounds that
	// every collision query and the renderer's culling would have to take as they are.
	FBox Bounds(Table.BoundsMin, Table.BoundsMax);
	// The flag is tested first, so the zero bounds of a table without usable vertices are neither
	// changed nor counted. Hold works on the local box, which is written back only when it reports
	// a change.
	if (Table.bBoundsValid && FWorldBounds::Hold(Bounds))
	{
		Table.BoundsMin = Bounds.Min;
		Table.BoundsMax = Bounds.Max;
		++HeldPastWorldBounds;
	}
}

// The loop runs to the table's own size and not to the source count, so a table that came out
// empty is left unfilled.
void FVornicProtoSimReader::ProcessNormalTable(FVornicTangentsTable* Table, const uint8* Values, size_t NumValues)
{
	const uint32 Count = NumValues / 3 > size_t(MAX_uint32) ? 0u : uint32(NumValues / 3);
	Table->InitForWriting(Count);
	// Only normals are read here, so all vertices share this one tangent.
	const FVornicPackedNormal TangentX = UnsetTangentX();
	const uint32 Filled = Table->GetNumVertices();
	for (uint32 Vertex = 0; Vertex < Filled; ++Vertex)
	{
		Table->SetTangent(Vertex,
			PackNormal(VornicDocumentWire::DoubleAt(Values, 3 * size_t(Vertex)), VornicDocumentWire::DoubleAt(Values, 3 * size_t(Vertex) + 1),
				VornicDocumentWire::DoubleAt(Values, 3 * size_t(Vertex) + 2)),
			TangentX);
	}
}

// Gives each vertex a map from joint key to weight, scaled to a sum of 1 and ordered from the
// largest down. Weights of 2 and 6 sum to 8 and become 0.75 and 0.25.
void FVornicProtoSimReader::ProcessRigGeometryTable(FVornicRigGeometryTable* Table, const VornicProtoBuf::RigGeometryTable& Rig)
{
	for (const auto& Entry : Rig.rigs())
	{
		TMap<FVornicGUID, double> Weights;
		double Sum = 0.0;
		for (const auto& Joint : Entry.second.jw())
		{
			Weights.Add(PackageManager->CreateGuid(Text(Joint.first)), Joint.second);
			Sum += Joint.second;
		}
		const double Tolerance = double(0.0001f);
		// A sum already close to 1 is left as it is, and a sum close to 0 is left too, since
		// dividing by it would blow the weights up.
		if (FMath::Abs(Sum - 1.0) > Tolerance && FMath::Abs(Sum) > Tolerance)
		{
			for (auto& Weight : Weights)
			{
				Weight.Value /= Sum;
			}
		}
		if (Weights.Num() >= 2)
		{
			Weights.ValueSort([](double A, double B) { return A > B; });
		}
		// The map is moved into the table; the next vertex starts with a fresh one.
		Table->AddWeightsForVertex(Entry.first, MoveTemp(Weights));
	}
}

void FVornicProtoSimReader::ProcessMorphingTable(FVornicLoadedMorphingTable* Record, const VornicProtoBuf::MorphingTable& Morph)
{
	FVornicReaderPackageManager& Manager = *PackageManager;
	for (const auto& Entry : Morph.morphtarget())
	{
		// Before version 10315 the target's guid is not used and a new key is generated. Such a
		// key cannot be worked out again from the document, so it is also kept in TargetKeys.
		const FVornicGUID Key = Version >= 10315 ? Manager.CreateGuid(Text(Entry.second.guid())) : Manager.GenGuid();
		TSharedPtr<FVornicLoadedData> TargetRecord;
		FVornicMorphingTarget* Target = Manager.CreateVornicObject<FVornicMorphingTarget, FVornicLoadedData>(Key, TargetRecord);
		ProcessMorphingTarget(Entry.first, Target, Entry.second);
		Manager.FinishLoad(TargetRecord);
		// The reference is looked up by key, so it has to follow the creation of the target under
		// that key.
		Record->TargetReferences.Add(Entry.first, Manager.MapReferenceEntity<FVornicMorphingTarget>(Key));
		Record->TargetKeys.Add(Entry.first, Key);
	}
}

// Makes one delta for each whole position triple, in order, so SourceIdx always equals the place
// in the array.
void FVornicProtoSimReader::ProcessMorphingTarget(uint32 Index, FVornicMorphingTarget* Target, const VornicProtoBuf::MorphTargetTable& Source)
{
	const int32 Count = Source.positionsdelta_size() / 3;
	const int32 NumNormals = Source.normalsdelta_size();
	TArray<FVornicMorphDelta> Deltas;
	Deltas.SetNum(Count);
	for (int32 E = 0; E < Count; ++E)
	{
		const double PX = Source.positionsdelta(3 * E);
		const double PY = Source.positionsdelta(3 * E + 1);
		const double PZ = Source.positionsdelta(3 * E + 2);
		FVornicMorphDelta& Delta = Deltas[E];
		// One NaN component is enough to zero the whole position delta, whereas ProcessVertexTable
		// resets a vertex only when all three are NaN.
		Delta.PositionDelta = std::isnan(PX) || std::isnan(PY) || std::isnan(PZ) ? FVector3f(0.0f, 0.0f, 0.0f) : FVector3f(float(-PX), float(PY), float(PZ));
		// The normals may be fewer than the positions. With 9 position values and 6 normal values,
		// deltas 0 and 1 get a normal and delta 2 gets zero.
		Delta.TangentZDelta = 3 * E + 2 < NumNormals
			? FVector3f(float(-Source.normalsdelta(3 * E)), float(Source.normalsdelta(3 * E + 1)), float(Source.normalsdelta(3 * E + 2)))
			: FVector3f(0.0f, 0.0f, 0.0f);
		Delta.SourceIdx = uint32(E);
	}
	Target->SetMorphingTargetData(Index, Source.weight(), MoveTemp(Deltas));
}

// The index starts again at 0 for each kind of shape, so it identifies an element only together
// with its kind.
void FVornicProtoSimReader::ProcessPhysicsCollisionTable(FVornicPhysicsCollisionTable* Table, const VornicProtoBuf::PhysicsCollisionTable& Source)
{
	uint32 Index = 0;
	for (const VornicProtoBuf::ConvexCollisionElement& Convex : Source.convexelements())
	{
		TArray<FVector> Vertices;
		const int32 NumVertices = Convex.vertices_size() / 3;
		Vertices.Reserve(NumVertices);
		for (int32 V = 0; V < NumVertices; ++V)
		{
			const double X = Convex.vertices(3 * V);
			const double Y = Convex.vertices(3 * V + 1);
			const double Z = Convex.vertices(3 * V + 2);
			// Follows the rule of ProcessVertexTable: X is negated, and a point whose three values
			// are all NaN becomes the origin.
			Vertices.Add(std::isnan(X) && std::isnan(Y) && std::isnan(Z) ? FVector::ZeroVector : FVector(-X, Y, Z));
		}
		TArray<int32> Indices;
		// Rounds down to whole triangles, so 8 indices are read as 6.
		const int32 NumIndices = Convex.indices_size() / 3 * 3;
		Indices.Reserve(NumIndices);
		for (int32 I = 0; I < NumIndices; ++I)
		{
			Indices.Add(int32(Convex.indices(I)));
		}
		Table->AddConvexCollision(Index++, MoveTemp(Vertices), MoveTemp(Indices));
	}
	Index = 0;
	for (const VornicProtoBuf::SphereCollisionElement& Sphere : Source.sphereelements())
	{
		Table->AddSphereCollision(Index++, Mirrored(Sphere.center()), float(Sphere.radius()));
	}
	Index = 0;
	for (const VornicProtoBuf::BoxCollisionElement& Box : Source.boxelements())
	{
		Table->AddBoxCollision(Index++, Matrix(Box.transformmatrix()));
	}
	Index = 0;
	for (const VornicProtoBuf::CapsuleCollisionElement& Capsule : Source.capsuleelements())
	{
		Table->AddCapsuleCollision(Index++, Matrix(Capsule.transformmatrix()), float(Capsule.radius()), float(Capsule.length()));
	}
}

FVornicLoadedSkeletonTable::~FVornicLoadedSkeletonTable()
{
	// The table made from this record may hold the same tree; only what nobody else holds goes.
	FVornicSkeletonTable::ReleaseTree(RootNode);
}

// Adds one joint to the trees. Only joints read earlier can be found as parents, so a parent joint
// must precede its children. A joint whose parent is not found, for instance because it is an
// ordinary node, becomes the root of a new skeleton.
void FVornicProtoSimReader::PreProcessSkeletonJointNode(const VornicProtoBuf::SceneNode& Node)
{
	using FJoint = FVornicSkeletonTable::SkeletonTableNode;
	FVornicReaderPackageManager& Manager = *PackageManager;
	const FVornicGUID Key = Manager.CreateGuid(Text(Node.guid()));
	const FVornicGUID ParentKey = Manager.CreateGuid(Text(Node.parentguid()));
	// A joint with no parent key starts a tree, even when a joint without a key was read before it.
	const TSharedPtr<FJoint>* Parent = ParentKey.IsValid() ? SkeletonNodes.NodesByGuid.Find(ParentKey) : nullptr;
	TSharedPtr<FJoint> Joint = MakeShared<FJoint>();
	Joint->Guid = Key;
	Joint->Name = Text(Node.name());
	if (!Parent)
	{
		// The skeleton gets a generated key because the joint's own key is needed for the joint's
		// node record in the later node pass.
		const FVornicGUID SkeletonKey = Manager.GenGuid();
		TSharedPtr<FVornicLoadedSkeletonTable> Record;
		Manager.CreateVornicObject<FVornicSkeletonTable, FVornicLoadedSkeletonTable>(SkeletonKey, Record);
		// The record shares the root joint with this pass, so children added afterwards appear in
		// its tree as well.
		Record->RootNode = Joint;
		SkeletonNodes.Records.Add(Record);
		Joint->SkeletonGUID = SkeletonKey;
	}
	else
	{
		(*Parent)->Children.Add(Joint);
		// Taken from the parent, so the key set on the root passes down to every joint of the
		// tree.
		Joint->SkeletonGUID = (*Parent)->SkeletonGUID;
		Joint->Parent = *Parent;
	}
	Joint->bIsRoot = Parent == nullptr;
	Joint->InitialTransform = FTransform(Matrix(Node.nodeskeletaljoint().initialposition()));
	SkeletonNodes.Nodes.Add(Joint);
	// Done last because Parent points into this map, and adding an entry may move the others. A
	// repeated key replaces the earlier joint here, while Nodes keeps both.
	SkeletonNodes.NodesByGuid.Add(Key, Joint);
}
