// Node geometry: a mesh decoded from the draco file named after the node, or the shared packed tables
// of the scene graph with the node's UV table built once per (Diffuse, Bake) pair.
#include "Data/VornicGeometry.h"
#include "Data/VornicPhysicsCollisionTable.h"
#include "Data/VornicSkeletonTable.h"
#include "DracoDecoder/DracoDecoder.h"
#include "Misc/CappedFile.h"
#include "Misc/LimitSetting.h"
#include "Misc/Paths.h"
#include "Readers/VornicProtoSimReader.h"
#include "Readers/VornicReaderConvert.h"
#include "Readers/VornicReaderPackage.h"

#include "SceneNodes.pb.h"

// Fills a node's position, tangent, index and UV tables through the package manager, which creates
// tables under GUID keys and hands out references to them. One path decodes a file into four
// tables under fresh keys; the other resolves keys from a protobuf message, so several nodes can
// point at the same tables. On the packed path the position table must be resolved before the UV
// step, which may size its zeros from it. Shared state lives in the UV pair cache and in a flag on
// the tangents table, and both keep repeated work from being done for later nodes.
DEFINE_LOG_CATEGORY_STATIC(LogVornicReaderGeometry, Log, All);

using namespace VornicReaderConvert;

namespace
{
// Draco files larger than this are not read.
const TLimitSetting<int64> MaxDracoFileBytes(TEXT("VornicDocuments"), TEXT("MaxDracoFileBytes"), 1024ll * 1024 * 1024, 1);

// The value index of a point, or false when the attribute cannot give one.
bool ValueIndexOf(const VornicDraco::FAttribute& Attribute, uint32 Point, uint32& OutValue)
{
	// An empty map means points and values are numbered alike. A point past the end of the map
	// gets MAX_uint32, which can never be below NumValues, so the range check rejects it. With the
	// map {0, 0, 1}, point 2 gives value 1 and point 3 gives false.
	OutValue = Attribute.PointToValue.empty() ? Point : (Point < Attribute.PointToValue.size() ? Attribute.PointToValue[Point] : MAX_uint32);
	return OutValue < Attribute.NumValues;
}

// Returns a pointer into the attribute's own storage, usable only while the mesh lives, or null
// when the attribute is absent, too narrow or has no value for the point.
const float* ValueOf(const VornicDraco::FAttribute* Attribute, uint32 Point, int32 MinComponents)
{
	uint32 Value = 0;
	if (!Attribute || Attribute->NumComponents < MinComponents || !ValueIndexOf(*Attribute, Point, Value))
	{
		return nullptr;
	}
	// The stride is the attribute's real component count, not MinComponents: value 5 of a
	// 3-component attribute starts at float 15. The size_t casts keep the product from wrapping at
	// 32 bits.
	return Attribute->Values.data() + size_t(Value) * size_t(Attribute->NumComponents);
}
} // namespace

void FVornicProtoSimReader::ProcessGeometry(FVornicLoaded3DNodeData* Node, const FString& Name)
{
	FVornicReaderPackageManager& Manager = *PackageManager;
	const FVornicGUID PositionKey = Manager.GenGuid();
	const FVornicGUID TangentKey = Manager.GenGuid();
	const FVornicGUID IndexKey = Manager.GenGuid();
	const FVornicGUID UVKey = Manager.GenGuid();
	TSharedPtr<FVornicLoadedData> PositionRecord;
	TSharedPtr<FVornicLoadedData> TangentRecord;
	TSharedPtr<FVornicLoadedData> IndexRecord;
	TSharedPtr<FVornicLoadedData> UVRecord;
	FVornicPositionTable* Positions = Manager.CreateVornicObject<FVornicPositionTable, FVornicLoadedData>(PositionKey, PositionRecord);
	FVornicTangentsTable* Tangents = Manager.CreateVornicObject<FVornicTangentsTable, FVornicLoadedData>(TangentKey, TangentRecord);
	FVornicIndexTable* Indices = Manager.CreateVornicObject<FVornicIndexTable, FVornicLoadedData>(IndexKey, IndexRecord);
	FVornicUVsTable* UVs = Manager.CreateVornicObject<FVornicUVsTable, FVornicLoadedData>(UVKey, UVRecord);

	// The file name is built only from text that is a GUID.
	FGuid NodeGuid;
	if (!FGuid::Parse(Name, NodeGuid))
	{
		UE_LOG(LogVornicReaderGeometry, Warning, TEXT("A mesh file name that is not a GUID is not opened: %s"), *Name);
		return;
	}
	const FString Path = FileDirectory + TEXT("/") + Name + TEXT(".drc");
	TArray<uint8> Bytes;
	// A file that cannot be read within the limit ends the load here, before any table reference
	// is assigned to the node.
	if (FCappedFile::LoadBytes(Path, MaxDracoFileBytes.Get(), Bytes) != ECappedFileRead::Read)
	{
		return;
	}
	VornicDraco::FMesh Mesh;
	if (VornicDraco::DecodeMesh(Bytes.GetData(), size_t(Bytes.Num()), Mesh) == VornicDraco::EStatus::Ok)
	{
		// Every table has one entry a point, filled through the attribute's point-to-value map.
		const uint32 NumPoints = Mesh.NumPoints;
		const VornicDraco::FAttribute* PositionAttribute = Mesh.Find(VornicDraco::EAttributeType::Position);
		const VornicDraco::FAttribute* NormalAttribute = Mesh.Find(VornicDraco::EAttributeType::Normal);
		const VornicDraco::FAttribute* UVAttribute = Mesh.Find(VornicDraco::EAttributeType::TexCoord);

		// A missing attribute gives an empty table, so the fill loop does not run. The normals and
		// UVs below follow the same rule.
		Positions->Init(PositionAttribute ? NumPoints : 0, true);
		for (uint32 Point = 0; Point < Positions->GetNumVertices(); ++Point)
		{
			// X is negated, so (1, 2, 3) is stored as (-1, 2, 3). A point without a value is put
			// at the origin instead of being skipped, which keeps the point numbering that the
			// indices rely on.
			const float* Value = ValueOf(PositionAttribute, Point, 3);
			(*Positions)[Point] = Value ? FVector3f(-Value[0], Value[1], Value[2]) : FVector3f(0.0f, 0.0f, 0.0f);
		}
		// The bounds come from the stored positions, so this has to follow the loop.
		Positions->UpdateBounds();
		HoldVertexBounds(*Positions);
		Positions->InitRHI();
		Manager.FinishLoad(PositionRecord);

		Tangents->Init(NormalAttribute ? NumPoints : 0, true);
		// Only normals are read from the file; each point gets this same placeholder as its X
		// tangent.
		const FVornicPackedNormal TangentX = UnsetTangentX();
		for (uint32 Point = 0; Point < Tangents->GetNumVertices(); ++Point)
		{
			const float* Value = ValueOf(NormalAttribute, Point, 3);
			Tangents->SetTangent(Point, Value ? PackNormal(Value[0], Value[1], Value[2]) : PackNormal(0, 0, 0), TangentX);
		}
		Tangents->InitRHI();
		Manager.FinishLoad(TangentRecord);

		Indices->Init(uint32(Mesh.Faces.size()), true);
		// Faces is a flat list of corners. A corner naming a point that does not exist is
		// redirected to point 0: with 4 points, corner value 7 becomes 0.
		for (uint32 Corner = 0; Corner < Indices->GetNumIndices(); ++Corner)
		{
			(*Indices)[Corner] = Mesh.Faces[Corner] < NumPoints ? Mesh.Faces[Corner] : 0u;
		}
		Indices->InitRHI();
		Manager.FinishLoad(IndexRecord);

		UVs->Init(UVAttribute ? NumPoints : 0, 2, true);
		for (uint32 Point = 0; Point < UVs->GetNumVertices(); ++Point)
		{
			// V is flipped, so 0.25 becomes 0.75. Only channel 0 is written here, and a point
			// without a value is left as Init made it.
			if (const float* Value = ValueOf(UVAttribute, Point, 2))
			{
				UVs->SetUV(0, Point, FVector2f(Value[0], 1.0f - Value[1]));
			}
		}
		UVs->InitRHI();
		Manager.FinishLoad(UVRecord);
	}
	Node->PositionTable = Manager.MapReferenceEntity<FVornicPositionTable>(PositionKey);
	Node->TangentsTable = Manager.MapReferenceEntity<FVornicTangentsTable>(TangentKey);
	Node->IndexTable = Manager.MapReferenceEntity<FVornicIndexTable>(IndexKey);
	Node->UVsTable = Manager.MapReferenceEntity<FVornicUVsTable>(UVKey);
	// This step takes all three tables together, so it waits until they are filled. It may change
	// the normals after their first InitRHI, hence the second call.
	FVornicGeometry::FixedFlipedNormals(Positions, Tangents, Indices);
	Tangents->InitRHI();
}

void FVornicProtoSimReader::ProcessGeometry(FVornicLoaded3DNodeData* Node, const VornicProtoBuf::Node3DObjectPacked& Packed, bool& bHasBakeUVs)
{
	FVornicReaderPackageManager& Manager = *PackageManager;
	const FVornicGUID VertexKey = Manager.CreateGuid(Text(Packed.verticestable()));
	const FVornicGUID NormalKey = Manager.CreateGuid(Text(Packed.normalstable()));
	const FVornicGUID PolygonKey = Manager.CreateGuid(Text(Packed.polygonstable()));
	const FVornicGUID RigKey = Manager.CreateGuid(Text(Packed.riggingtable()));
	const FVornicGUID MorphKey = Manager.CreateGuid(Text(Packed.morphingtable()));
	const FVornicGUID CollisionKey = Manager.CreateGuid(Text(Packed.physicscollisiontable()));
	Node->PositionTable = Manager.MapReferenceEntity<FVornicPositionTable>(VertexKey);
	Node->TangentsTable = Manager.MapReferenceEntity<FVornicTangentsTable>(NormalKey);
	Node->IndexTable = Manager.MapReferenceEntity<FVornicIndexTable>(PolygonKey);
	Node->RigGeometryTable = Manager.MapReferenceEntity<FVornicRigGeometryTable>(RigKey);
	Node->MorphingTable = Manager.MapReferenceEntity<FVornicMorphingTable>(MorphKey);
	// The key is kept even when no morphing table was found for it.
	Node->MorphingTableGuid = MorphKey;
	if (RigKey.IsValid())
	{
		Node->RigDirectory = GetResourceDirectory();
		// Walks up the parents and stops at the nearest skeleton joint, whose GUID selects the
		// skeleton. The kind check must come before the static_cast, which verifies nothing
		// itself.
		for (const FVornicLoadedNodeData* Ancestor = Node->Parent.Get(); Ancestor; Ancestor = Ancestor->Parent.Get())
		{
			if (Ancestor->GetLoadedActorType() == EVornicLoadedActorKind::SkeletonJoint)
			{
				Node->SkeletonTable = Manager.MapReferenceEntity<FVornicSkeletonTable>(static_cast<const FVornicLoadedSkeletonJointData*>(Ancestor)->SkeletonGUID);
				break;
			}
		}
	}
	// Assigned only when found, so a failed lookup does not overwrite what the node already holds.
	if (FVornicReadReferencePtr Collision = Manager.MapReferenceEntity<FVornicPhysicsCollisionTable>(CollisionKey))
	{
		Node->PhysicsCollisionTable = Collision;
	}
	// Runs after PositionTable is set, because zero UVs are sized from it, and before the early
	// returns below, so UVs are handled even when another table is missing.
	ProcessGeomUVs(Node, Packed, bHasBakeUVs);

	if (!Node->PositionTable || !Node->TangentsTable || !Node->IndexTable)
	{
		return;
	}
	FVornicPositionTable* Positions = Node->PositionTable->Get<FVornicPositionTable>();
	FVornicTangentsTable* Tangents = Node->TangentsTable->Get<FVornicTangentsTable>();
	FVornicIndexTable* Indices = Node->IndexTable->Get<FVornicIndexTable>();
	// The pending flag sits on the tangents table, not the node: the first node to arrive with all
	// three tables does the work, and later nodes sharing those tangents leave here.
	if (!Positions || !Tangents || !Indices || !Tangents->bNormalsFixPending)
	{
		return;
	}
	// Empty normals are first replaced by one entry per position, so that the next step has
	// entries to work on.
	if (Tangents->GetNumVertices() == 0)
	{
		FVornicGeometry::GenerateZeroNormals(Tangents, int32(Positions->GetNumVertices()));
	}
	FVornicGeometry::FixedFlipedNormals(Positions, Tangents, Indices);
	Tangents->InitRHI();
	Tangents->bNormalsFixPending = false;
}

// bHasBakeUVs is only ever raised here, never cleared, so the caller must give it a starting
// value.
void FVornicProtoSimReader::ProcessGeomUVs(FVornicLoaded3DNodeData* Node, const VornicProtoBuf::Node3DObjectPacked& Packed, bool& bHasBakeUVs)
{
	FVornicReaderPackageManager& Manager = *PackageManager;
	const auto& Channels = Packed.texturecoordinatetables();
	const auto DiffuseEntry = Channels.find("Diffuse");
	const auto BakeEntry = Channels.find("Bake");
	const FVornicGUID DiffuseKey = DiffuseEntry != Channels.end() ? Manager.CreateGuid(Text(DiffuseEntry->second)) : FVornicGUID::InvalidGUID;
	const FVornicGUID BakeKey = BakeEntry != Channels.end() ? Manager.CreateGuid(Text(BakeEntry->second)) : FVornicGUID::InvalidGUID;
	const bool bDiffuse = DiffuseKey.IsValid();
	const bool bBake = BakeKey.IsValid();
	// Both channels take part in the key: the same diffuse table paired with another bake table
	// needs its own UV table, as the two are stored as channels of one table.
	const TPair<FVornicGUID, FVornicGUID> CacheKey = bDiffuse ? MakeTuple(DiffuseKey, BakeKey) : MakeTuple(BakeKey, FVornicGUID::InvalidGUID);
	if (bDiffuse || bBake)
	{
		if (const FVornicReadReferencePtr* Cached = PairReferences.Find(CacheKey))
		{
			// A node sharing another node's coordinate tables has the same bake channel, so its
			// light map is loaded as well (else only the first of them would show its light map).
			Node->UVsTable = *Cached;
			bHasBakeUVs = bHasBakeUVs || bBake;
			return;
		}
	}
	const FVornicGUID ChannelKey = bDiffuse && !Manager.MapEntity(DiffuseKey) ? DiffuseKey : Manager.GenGuid();
	TSharedPtr<FVornicLoadedData> Record;
	FVornicUVsTable* Table = Manager.CreateVornicObject<FVornicUVsTable, FVornicLoadedData>(DiffuseKey, Record);
	const uint32 NumChannels = bBake ? 2 : 1;
	const FVornicPositionTable* Positions = Node->PositionTable ? Node->PositionTable->Get<FVornicPositionTable>() : nullptr;
	const uint32 NumPositions = Positions ? Positions->GetNumVertices() : 0;
	// Find returns a pointer to the stored pointer, hence the double dereference below. It is null
	// when the key is not in UVTables.
	const VornicProtoBuf::UVTable* const* DiffuseTable = bDiffuse ? UVTables.Find(DiffuseKey) : nullptr;
	if (DiffuseTable)
	{
		const VornicProtoBuf::UVTable& Source = **DiffuseTable;
		// The values are a flat u, v list, and an odd last value is dropped: 7 values give 3
		// pairs.
		const uint32 NumPairs = uint32(Source.uvs_size() / 2);
		Table->Init(NumPairs, NumChannels, true);
		for (uint32 Pair = 0; Pair < Table->GetNumVertices(); ++Pair)
		{
			// The flip is computed in double and narrowed afterwards; (0.2, 0.3) becomes (0.2,
			// 0.7).
			Table->SetUV(0, Pair, FVector2f(float(Source.uvs(2 * Pair)), float(1.0 - Source.uvs(2 * Pair + 1))));
		}
	}
	else
	{
		// No diffuse table (or a key that names none): zeros sized by the position table.
		Table->Init(NumPositions, NumChannels, true);
		FVornicGeometry::GenerateZeroUVs(0, Table);
	}
	if (Table->GetNumChannels() > 0)
	{
		FVornicUVsChannelInfo& Diffuse = Table->GetChannelInfo(0);
		Diffuse.Guid = ChannelKey;
		Diffuse.Name = TEXT("Diffuse");
	}
	if (bBake && Table->GetNumChannels() > 1)
	{
		// Raised even if the lookup below finds no bake table; channel 1 then still gets the bake
		// GUID and name, but no coordinates from here.
		bHasBakeUVs = true;
		if (const VornicProtoBuf::UVTable* const* BakeTable = UVTables.Find(BakeKey))
		{
			const VornicProtoBuf::UVTable& Source = **BakeTable;
			const uint32 NumPairs = uint32(Source.uvs_size() / 2);
			for (uint32 Pair = 0; Pair < NumPairs; ++Pair)
			{
				Table->SetUV(1, Pair, FVector2f(float(Source.uvs(2 * Pair)), float(1.0 - Source.uvs(2 * Pair + 1))));
			}
		}
		FVornicUVsChannelInfo& Bake = Table->GetChannelInfo(1);
		Bake.Guid = BakeKey;
		Bake.Name = TEXT("Bake");
	}
	// Both channels must be written before this call.
	Table->InitRHI();
	Manager.FinishLoad(Record);
	Node->UVsTable = Record->Reference;
	// A node with neither channel is not cached: all such nodes would share one key of two invalid
	// GUIDs, although their zeros are sized by their own position counts.
	if (bDiffuse || bBake)
	{
		PairReferences.Add(CacheKey, Record->Reference);
	}
}
