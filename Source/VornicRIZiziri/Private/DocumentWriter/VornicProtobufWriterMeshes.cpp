// Mesh nodes, their shared tables (inline in the scene graph, or a draco file beside the document for
// large meshes) and the shared lights.
#include "DocumentWriter/VornicProtobufWriter.h"

#include "Components/DirectionalLightComponent.h"
#include "Components/LightComponent.h"
#include "Components/PointLightComponent.h"
#include "Components/RectLightComponent.h"
#include "Components/SpotLightComponent.h"
#include "Data/VornicData.h"
#include "Data/VornicGeometry.h"
#include "Data/VornicPhysicsCollisionTable.h"
#include "DocumentWriter/VornicWriterConvert.h"
#include "Engine/TextureLightProfile.h"
#include "Materials/VornicBasicMaterial.h"
#include "Materials/VornicMaterial.h"
#include "SceneNodes/Vornic3DObjectNode.h"
#include "SceneNodes/Vornic3DLiquidNode.h"
#include "SceneNodes/Vornic3DObjectNodeKinds.h"
#include "SceneNodes/Vornic3DSkeletalObjectNode.h"
#include "SceneNodes/VornicLight.h"
#include "Section.pb.h"

#include <draco/compression/encode.h>
#include <draco/mesh/mesh.h>

// Turns a mesh node's geometry into document records. ProcessNode3D fills the node's packed
// record, then either lets SaveTablesToFile write a draco file or passes the tables to the
// ProcessTable writers, which append them to the scene graph. The record refers to tables by guid
// only, so nodes can share one table: IsWritten and MarkWritten, keyed by the guid before
// RemapGuid, keep a second copy out. Lights follow the same pattern through ProcessLight. Both
// geometry paths negate X and flip V, and a change to one must be made in the other.
DEFINE_LOG_CATEGORY_STATIC(LogVornicMeshWriter, Log, All);

using VornicWriterConvert::ToUtf8;
using VornicWriterConvert::UnpackNormal;

namespace
{
	// Box and capsule placements: the engine matrix transposed with the first axis mirrored.
	void WriteCollisionMatrix(const FMatrix& M, VornicProtoBuf::Matrix& Out)
	{
		VornicWriterConvert::WriteMatrix(M, Out);
	}

	// Every index inside the vertex table: draco is handed only well-formed faces.
	bool IndicesInRange(const FVornicIndexTable& Indices, uint32 NumVertices)
	{
		const uint32 Count = Indices.GetNumIndices();
		for (uint32 I = 0; I < Count; ++I)
		{
			// With 4 vertices, indices 0 to 3 pass and 4 is refused. An empty index table passes.
			if (Indices[I] >= NumVertices)
			{
				return false;
			}
		}
		return true;
	}

	// Sizes the repeated field for Count entries of N values and lets Fill write each entry.
	template <int N, typename FFill>
	void FillValues(google::protobuf::RepeatedField<double>& Values, uint32 Count, FFill&& Fill)
	{
		// The field gets its full size before any write, so Data stays valid through the loop. For
		// 5 entries of 3 values it holds 15 doubles, and entry 2 starts at offset 6.
		Values.Resize(int(Count) * N, 0.0);
		double* Data = Values.mutable_data();
		for (uint32 I = 0; I < Count; ++I)
		{
			Fill(I, Data + size_t(I) * N);
		}
	}

	// One float attribute of the mesh with a value per vertex (identity point mapping: point p is
	// vertex p).
	int AddFloatAttribute(draco::Mesh& Mesh, draco::GeometryAttribute::Type Type, int8_t Components, uint32 NumValues)
	{
		draco::GeometryAttribute Attribute;
		// The null buffer only describes the layout: tightly packed floats, so 12 bytes a value
		// for 3 components and 8 for 2. AddAttribute below creates the storage for NumValues
		// values and returns the id by which the attribute is later looked up.
		Attribute.Init(Type, nullptr, Components, draco::DT_FLOAT32, false, int64_t(sizeof(float)) * Components, 0);
		return Mesh.AddAttribute(Attribute, true, NumValues);
	}
}

// Fills the mesh part of Record and adds what it refers to to Graph. Both exits return true: a
// node without material or geometry still gets a valid, emptier record.
bool VornicProtobufWriter::ProcessNode3D(AVornic3DObjectNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph* Graph)
{
	VornicProtoBuf::Node3DObjectPacked& Packed = *Record->mutable_node3dobjectpacked();
	AVornicMaterial* Material = Node->GetMaterial_Internal(0, false);
	// A material on its way to destruction counts as none, so the record then gets neither a
	// material guid nor bake data.
	const bool bMaterial = IsValid(Material) && !Material->IsActorBeingDestroyed();
	const FVornicGUID MaterialGuid = bMaterial ? Material->GetEntityGuid() : FVornicGUID();
	if (bMaterial)
	{
		if (const UVornicBakeBasicMaterial* Baked = Cast<UVornicBakeBasicMaterial>(Material->BasicMaterial))
		{
			// The light bake message is created only for a baked material; for others it stays
			// absent rather than present and disabled.
			VornicProtoBuf::LightBakeData& Bake = *Packed.mutable_lightbake();
			Bake.set_isenabled(true);
			Bake.set_lightmap(ToUtf8(GetRenamedFile(SceneData ? SceneData->GetTextureFileName(Baked->GetLightMap()) : FString())));
		}
		ProcessMaterial(Material, MaterialGuid, Graph);
		Packed.set_materialguid(ToUtf8(RemapGuid(MaterialGuid)));
	}
	if (AVornic3DLiquidNode* Liquid = Cast<AVornic3DLiquidNode>(Node))
	{
		// Writes into the same packed message as this method, so the liquid's fields sit beside
		// the material set above and the table names set below.
		ProcessNode3DLiquid(Liquid, Record, Graph);
	}
	// The shared pointer keeps the geometry alive while the raw table pointers taken from it below
	// are in use.
	const TSharedPtr<FVornicGeometry> Geometry = Node->GetGeometry(0);
	if (!Geometry)
	{
		// Nothing to name: the record says it is a mesh node without tables.
		Record->set_isexternallyloaded(false);
		return true;
	}
	FVornicPositionTable* Positions = Geometry->PositionTable.Get();
	FVornicTangentsTable* Tangents = Geometry->TangentsTable.Get();
	FVornicIndexTable* Indices = Geometry->IndexTable.Get();
	FVornicUVsTable* UVs = Geometry->UVsTable.Get();
	// Rig and morph tables belong to live skeletal meshes only; those never go to a draco file.
	const bool bSkeletal = Node->IsA<AVornic3DSkeletalObjectNode>();
	// A skeletal node being destroyed loses its rig and morph tables here but still counts as
	// skeletal, which keeps it inline.
	const bool bLiveSkeletal = bSkeletal && !Node->IsActorBeingDestroyed();
	FVornicRigGeometryTable* Rig = bLiveSkeletal ? Geometry->RigGeometryTable.Get() : nullptr;
	FVornicMorphingTable* Morph = bLiveSkeletal ? Geometry->MorphingTable.Get() : nullptr;
	FVornicPhysicsCollisionTable* Physics = Geometry->PhysicsCollisionTable.Get();
	// A missing table leaves an invalid guid, so the IsValid tests below cover both a null table
	// and a table without a key.
	const FVornicGUID RigGuid = Rig ? Rig->GetEntityGuid() : FVornicGUID();
	const FVornicGUID MorphGuid = Morph ? Morph->GetEntityGuid() : FVornicGUID();
	const FVornicGUID PhysicsGuid = Physics ? Physics->GetEntityGuid() : FVornicGUID();

	// Large meshes go to a draco file beside the document; a failed draco write keeps the mesh
	// inline so that no geometry is lost.
	const bool bDraco = !bSkeletal && Geometry->GetNumVertices() >= DracoVertexThreshold && SaveTablesToFile(Node);
	// By now SaveTablesToFile has run if it was going to: it stands last in the condition, so no
	// file is written for a skeletal mesh or one below the threshold. The flag must follow its
	// result, as it tells the reader where the geometry is.
	Record->set_isexternallyloaded(bDraco);
	if (!bDraco)
	{
		if (Indices)
		{
			ProcessTableIndex(Indices, Indices->GetEntityGuid(), Graph);
		}
		if (Tangents)
		{
			ProcessTableNormals(Tangents, Tangents->GetEntityGuid(), Graph);
		}
		if (Positions)
		{
			ProcessTableVertex(Positions, Positions->GetEntityGuid(), Graph);
		}
		if (RigGuid.IsValid())
		{
			ProcessTableRigging(Rig, RigGuid, Graph);
		}
		if (MorphGuid.IsValid())
		{
			ProcessTableMorphing(Morph, MorphGuid, Graph);
		}
		if (PhysicsGuid.IsValid())
		{
			ProcessTablePhysicsCollision(Physics, PhysicsGuid, Graph);
		}
		const int32 NumChannels = UVs ? int32(UVs->GetNumChannels()) : 0;
		for (int32 Channel = 0; Channel < NumChannels; ++Channel)
		{
			// Each channel carries its own guid and becomes a table of its own. The record maps
			// the channel's name to that guid, so a reader finds channels by name and not by
			// position.
			const FVornicUVsChannelInfo& Info = UVs->GetChannelInfo(Channel);
			ProcessTableUV(Channel, UVs, Info.Guid, Graph);
			(*Packed.mutable_texturecoordinatetables())[ToUtf8(Info.Name)] = ToUtf8(RemapGuid(Info.Guid));
		}
	}
	// From here on the names are set for draco meshes too, although such a node adds no tables to
	// the graph itself.
	if (Tangents)
	{
		Packed.set_normalstable(ToUtf8(RemapGuid(Tangents->GetEntityGuid())));
	}
	if (Indices)
	{
		Packed.set_polygonstable(ToUtf8(RemapGuid(Indices->GetEntityGuid())));
	}
	if (Positions)
	{
		Packed.set_verticestable(ToUtf8(RemapGuid(Positions->GetEntityGuid())));
	}
	if (RigGuid.IsValid())
	{
		Packed.set_riggingtable(ToUtf8(RemapGuid(RigGuid)));
	}
	if (MorphGuid.IsValid())
	{
		Packed.set_morphingtable(ToUtf8(RemapGuid(MorphGuid)));
	}
	if (PhysicsGuid.IsValid())
	{
		Packed.set_physicscollisiontable(ToUtf8(RemapGuid(PhysicsGuid)));
	}
	return true;
}

bool VornicProtobufWriter::ProcessNode3DLiquid(AVornic3DLiquidNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph*)
{
	VornicProtoBuf::Node3DLiquid& Out = *Record->mutable_node3dobjectpacked()->mutable_node3dliquid();
	VornicWriterConvert::WriteColor(Node->FluidColor, *Out.mutable_color());
	Out.set_variable(ToUtf8(RemapGuid(Node->VariableGUID)));
	// Cubic centimetres in the scene, litres in the document.
	Out.set_fillvolume(double(Node->CurrentVolume / 1000.0f));
	return true;
}

// Node is the billboard, but Record belongs to another node: ProcessNode passes the record of the
// billboard's parent.
bool VornicProtobufWriter::ProcessBillboard(AVornic3DBillboardNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph*)
{
	VornicProtoBuf::NodeBillboard& Out = *Record->mutable_nodebillboard();
	Out.set_billboardtexturepath(ToUtf8(Node->BillboardTexturePath));
	Out.set_height(double(Node->Height));
	Out.set_aspectratio(double(Node->AspectRatio));
	// Metres, no axis mirrored.
	Out.mutable_position()->set_x(Node->Position.X / 100.0);
	Out.mutable_position()->set_y(Node->Position.Y / 100.0);
	Out.mutable_position()->set_z(Node->Position.Z / 100.0);
	return true;
}

bool VornicProtobufWriter::ProcessBranchBillboard(AVornic3DBranchBillboardNode* Node, VornicProtoBuf::SceneNode* Record, VornicProtoBuf::SceneGraph*)
{
	// The way the branch faces now. Until the scene has set it up it has not turned and faces its
	// stored normal; after that it has turned from its initial rotation (towards the viewer, when
	// there is one), and its normal turned with it. The direction to the viewer alone would be
	// wrong for a branch that never turned (no viewer, or a save before the scene started).
	FVector Facing = Node->Normal;
	if (Node->bBillboardSetUp)
	{
		// The height is dropped, leaving the horizontal direction: a normal of (0, 3, 4) becomes
		// (0, 3, 0) and, normalised, (0, 1, 0).
		FVector Start(Node->Normal.X, Node->Normal.Y, 0.0);
		// A normal pointing almost straight up or down leaves nearly nothing here. Below a length
		// of 0.0001 it has no usable direction and is not scaled up.
		if (Start.SizeSquared() > 1e-8)
		{
			Start.Normalize();
		}
		// The right-hand factor applies first: it undoes the initial rotation, and the current one
		// is then applied, leaving only the turn made since. From a yaw of 30 degrees to one of
		// 120 the turn is 90, which takes (1, 0, 0) to (0, 1, 0). Without any turn the product is
		// the identity.
		Facing = (Node->GetActorQuat() * Node->InitialRotation.Inverse()).RotateVector(Start);
	}
	VornicWriterConvert::WriteMirrored(Facing, *Record->mutable_nodebranchbillboard()->mutable_normal());
	return true;
}

bool VornicProtobufWriter::ProcessTableIndex(FVornicIndexTable* Table, const FVornicGUID& Guid, VornicProtoBuf::SceneGraph* Graph)
{
	// Nodes that share a table arrive here with the same guid; after the first, the table is
	// already in the graph and counts as success.
	if (IsWritten(Guid))
	{
		return true;
	}
	VornicProtoBuf::PolyTable& Out = *Graph->add_polygons();
	Out.set_guid(ToUtf8(RemapGuid(Guid)));
	const uint32 Count = Table->GetNumIndices();
	Out.mutable_polys()->Reserve(int(Count));
	for (uint32 I = 0; I < Count; ++I)
	{
		// Indices keep their order and values; the mirroring is done on positions and normals
		// alone.
		Out.add_polys((*Table)[I]);
	}
	MarkWritten(Guid);
	return true;
}

bool VornicProtobufWriter::ProcessTableNormals(FVornicTangentsTable* Table, const FVornicGUID& Guid, VornicProtoBuf::SceneGraph* Graph)
{
	if (!IsWritten(Guid))
	{
		VornicProtoBuf::Vector3DTable& Out = *Graph->add_normals();
		Out.set_guid(ToUtf8(RemapGuid(Guid)));
		FillValues<3>(*Out.mutable_vectors(), Table->GetNumVertices(), [Table](uint32 I, double* V) {
			const FVornicPackedNormal& N = (*Table)[I];
			// Mirrored on the same axis as the positions, so that normals still match the surface.
			V[0] = -UnpackNormal(N.X);
			V[1] = UnpackNormal(N.Y);
			V[2] = UnpackNormal(N.Z);
		});
		MarkWritten(Guid);
	}
	return true;
}

bool VornicProtobufWriter::ProcessTableVertex(FVornicPositionTable* Table, const FVornicGUID& Guid, VornicProtoBuf::SceneGraph* Graph)
{
	if (!IsWritten(Guid))
	{
		VornicProtoBuf::Vector3DTable& Out = *Graph->add_vertices();
		Out.set_guid(ToUtf8(RemapGuid(Guid)));
		FillValues<3>(*Out.mutable_vectors(), Table->GetNumVertices(), [Table](uint32 I, double* V) {
			const FVector3f& P = (*Table)[I];
			// Only the sign of X changes; the values are otherwise widened to double without any
			// unit conversion.
			V[0] = -double(P.X);
			V[1] = double(P.Y);
			V[2] = double(P.Z);
		});
		MarkWritten(Guid);
	}
	return true;
}

bool VornicProtobufWriter::ProcessTableUV(int32 Channel, FVornicUVsTable* Table, const FVornicGUID& Guid, VornicProtoBuf::SceneGraph* Graph)
{
	if (!IsWritten(Guid))
	{
		VornicProtoBuf::UVTable& Out = *Graph->add_texturecoordinates();
		Out.set_guid(ToUtf8(RemapGuid(Guid)));
		FillValues<2>(*Out.mutable_uvs(), Table->GetNumVertices(), [Table, Channel](uint32 I, double* V) {
			const FVector2f UV = Table->GetUV(uint32(Channel), I);
			V[0] = double(UV.X);
			// V is counted from the opposite edge in the document: 0.25 is written as 0.75.
			V[1] = double(1.0f - UV.Y);
		});
		MarkWritten(Guid);
	}
	return true;
}

bool VornicProtobufWriter::ProcessTableRigging(FVornicRigGeometryTable* Table, const FVornicGUID& Guid, VornicProtoBuf::SceneGraph* Graph)
{
	if (IsWritten(Guid))
	{
		return true;
	}
	VornicProtoBuf::RigGeometryTable& Out = *Graph->add_rigs();
	Out.set_guid(ToUtf8(RemapGuid(Guid)));
	for (const uint32 Vertex : Table->GetAllVerticesIndex())
	{
		const TMap<FVornicGUID, double>* Weights = Table->GetWeightsForVertex(Vertex);
		// Vertices without weights get no entry, and a vertex listed twice keeps its first one.
		// The lookup must use contains, because the indexing below would create the entry it asks
		// about.
		if (!Weights || Out.rigs().contains(Vertex))
		{
			continue;
		}
		VornicProtoBuf::JointWeightTable& Joints = (*Out.mutable_rigs())[Vertex];
		// Weights are keyed by joint guid, remapped like the guids of nodes so that the two still
		// match in the document.
		for (const TPair<FVornicGUID, double>& Weight : *Weights)
		{
			(*Joints.mutable_jw())[ToUtf8(RemapGuid(Weight.Key))] = Weight.Value;
		}
	}
	MarkWritten(Guid);
	return true;
}

bool VornicProtobufWriter::ProcessTableMorphing(FVornicMorphingTable* Table, const FVornicGUID& Guid, VornicProtoBuf::SceneGraph* Graph)
{
	if (IsWritten(Guid))
	{
		return true;
	}
	VornicProtoBuf::MorphingTable& Out = *Graph->add_morphs();
	Out.set_guid(ToUtf8(RemapGuid(Guid)));
	const int32 Count = Table->GetNumMorphTargets();
	for (int32 Index = 0; Index < Count; ++Index)
	{
		const FVornicMorphingTarget* Target = Table->GetMorphTarget(uint32(Index));
		// Skipped targets leave gaps, because the key is the target's original index: if target 1
		// of 0 to 2 is empty, keys 0 and 2 are written. Anything that refers to a target by index
		// therefore still finds the right one.
		if (!Target || Target->GetMorphTargetDeltas().Num() == 0)
		{
			continue;
		}
		VornicProtoBuf::MorphTargetTable& TargetOut = (*Out.mutable_morphtarget())[uint32(Index)];
		TargetOut.set_guid(ToUtf8(RemapGuid(Target->GetEntityGuid())));
		TargetOut.set_weight(Target->GetWeight());
		// Both lists are flat and grow in step: delta K takes entries 3K to 3K + 2 in each, with X
		// mirrored as in the base mesh.
		for (const FVornicMorphDelta& Delta : Target->GetMorphTargetDeltas())
		{
			TargetOut.add_positionsdelta(-double(Delta.PositionDelta.X));
			TargetOut.add_positionsdelta(double(Delta.PositionDelta.Y));
			TargetOut.add_positionsdelta(double(Delta.PositionDelta.Z));
			TargetOut.add_normalsdelta(-double(Delta.TangentZDelta.X));
			TargetOut.add_normalsdelta(double(Delta.TangentZDelta.Y));
			TargetOut.add_normalsdelta(double(Delta.TangentZDelta.Z));
		}
	}
	MarkWritten(Guid);
	return true;
}

bool VornicProtobufWriter::ProcessTablePhysicsCollision(FVornicPhysicsCollisionTable* Table, const FVornicGUID& Guid, VornicProtoBuf::SceneGraph* Graph)
{
	if (IsWritten(Guid))
	{
		return true;
	}
	VornicProtoBuf::PhysicsCollisionTable& Out = *Graph->add_collisiontables();
	Out.set_guid(ToUtf8(RemapGuid(Guid)));
	for (const FKConvexElem& Convex : Table->GetConvexCollisions())
	{
		VornicProtoBuf::ConvexCollisionElement& Element = *Out.add_convexelements();
		for (const FVector& V : Convex.VertexData)
		{
			// The hull is mirrored like the visible mesh, so the two stay aligned. Its vertices
			// are flat triples, while the indices below count whole vertices.
			Element.add_vertices(-V.X);
			Element.add_vertices(V.Y);
			Element.add_vertices(V.Z);
		}
		for (const int32 Index : Convex.IndexData)
		{
			Element.add_indices(uint32(Index));
		}
	}
	for (const FKSphereElem& Sphere : Table->GetSphereCollisions())
	{
		VornicProtoBuf::SphereCollisionElement& Element = *Out.add_sphereelements();
		VornicWriterConvert::WriteMirrored(Sphere.Center, *Element.mutable_center());
		Element.set_radius(double(Sphere.Radius));
	}
	for (const FMatrix& Box : Table->GetBoxMatrices())
	{
		WriteCollisionMatrix(Box, *Out.add_boxelements()->mutable_transformmatrix());
	}
	const TArray<FMatrix>& CapsuleMatrices = Table->GetCapsuleMatrices();
	const TArray<FKSphylElem>& Capsules = Table->GetCapsuleCollisions();
	// Matrix K places capsule K. The loop ends with the shorter array, so 3 matrices and 2
	// capsules give 2 elements, each with both a placement and a size.
	for (int32 K = 0; K < CapsuleMatrices.Num() && K < Capsules.Num(); ++K)
	{
		VornicProtoBuf::CapsuleCollisionElement& Element = *Out.add_capsuleelements();
		WriteCollisionMatrix(CapsuleMatrices[K], *Element.mutable_transformmatrix());
		Element.set_radius(double(Capsules[K].Radius));
		Element.set_length(double(Capsules[K].Length));
	}
	MarkWritten(Guid);
	return true;
}

// Encodes the node's first geometry and writes it beside the document. False means the caller must
// keep the mesh inline; each such exit comes before a successful write. No table is marked as
// written here, so another node that shares these tables can still put them into the graph.
bool VornicProtobufWriter::SaveTablesToFile(AVornic3DObjectNode* Node)
{
	const TSharedPtr<FVornicGeometry> Geometry = Node ? Node->GetGeometry(0) : nullptr;
	const FVornicPositionTable* Positions = Geometry ? Geometry->PositionTable.Get() : nullptr;
	const FVornicIndexTable* Indices = Geometry ? Geometry->IndexTable.Get() : nullptr;
	if (!Positions || Positions->GetNumVertices() == 0)
	{
		return false;
	}
	const uint32 NumVertices = Positions->GetNumVertices();
	// A mesh without an index table passes and is encoded with no faces.
	if (Indices && !IndicesInRange(*Indices, NumVertices))
	{
		UE_LOG(LogVornicMeshWriter, Warning, TEXT("A mesh with indices outside its vertices is kept in the document"));
		return false;
	}
	// Attributes whose tables do not cover every vertex are left out rather than half filled.
	const FVornicTangentsTable* Tangents = Geometry->TangentsTable.Get();
	const FVornicUVsTable* UVs = Geometry->UVsTable.Get();
	// A longer table is accepted too; the loop below reads only its first NumVertices entries.
	const bool bNormals = Tangents && Tangents->GetNumVertices() >= NumVertices;
	const bool bUVs = UVs && UVs->GetNumChannels() > 0 && UVs->GetNumVertices() >= NumVertices;

	draco::Mesh Mesh;
	Mesh.set_num_points(NumVertices);
	const int PositionId = AddFloatAttribute(Mesh, draco::GeometryAttribute::POSITION, 3, NumVertices);
	// An id of -1 stands for an absent attribute and is never used, since the loop tests the same
	// flag before each lookup.
	const int NormalId = bNormals ? AddFloatAttribute(Mesh, draco::GeometryAttribute::NORMAL, 3, NumVertices) : -1;
	const int UVId = bUVs ? AddFloatAttribute(Mesh, draco::GeometryAttribute::TEX_COORD, 2, NumVertices) : -1;
	for (uint32 I = 0; I < NumVertices; ++I)
	{
		const FVector3f& P = (*Positions)[I];
		// Same mirroring as ProcessTableVertex, so a mesh looks the same whether it is stored
		// inline or in a file.
		const float Position[3] = {-P.X, P.Y, P.Z};
		Mesh.attribute(PositionId)->SetAttributeValue(draco::AttributeValueIndex(I), Position);
		if (bNormals)
		{
			const FVornicPackedNormal& N = (*Tangents)[I];
			const float Normal[3] = {-UnpackNormal(N.X), UnpackNormal(N.Y), UnpackNormal(N.Z)};
			Mesh.attribute(NormalId)->SetAttributeValue(draco::AttributeValueIndex(I), Normal);
		}
		if (bUVs)
		{
			const FVector2f UV = UVs->GetUV(0, I);
			const float Coordinate[2] = {UV.X, 1.0f - UV.Y};
			Mesh.attribute(UVId)->SetAttributeValue(draco::AttributeValueIndex(I), Coordinate);
		}
	}
	// Whole triangles only: 8 indices give 2 faces, and the last 2 indices are dropped.
	const uint32 NumFaces = Indices ? Indices->GetNumIndices() / 3 : 0;
	Mesh.SetNumFaces(NumFaces);
	for (uint32 F = 0; F < NumFaces; ++F)
	{
		draco::Mesh::Face Face;
		for (uint32 Corner = 0; Corner < 3; ++Corner)
		{
			Face[Corner] = draco::PointIndex((*Indices)[F * 3 + Corner]);
		}
		Mesh.SetFace(draco::FaceIndex(F), Face);
	}

	draco::Encoder Encoder;
	// Quantization makes the file lossy, unlike the inline tables. With 18 bits a range is split
	// into 262143 steps, so a mesh 100 units across has positions about 0.0004 units apart.
	Encoder.SetAttributeQuantization(draco::GeometryAttribute::POSITION, 18);
	Encoder.SetAttributeQuantization(draco::GeometryAttribute::NORMAL, 18);
	Encoder.SetAttributeQuantization(draco::GeometryAttribute::TEX_COORD, 18);
	Encoder.SetSpeedOptions(5, 5);
	// Edgebreaker follows the connectivity of the mesh and may renumber points, so decoded
	// vertices need not come in the order of the position table.
	Encoder.SetEncodingMethod(draco::MESH_EDGEBREAKER_ENCODING);
	draco::EncoderBuffer Buffer;
	const draco::Status Status = Encoder.EncodeMeshToBuffer(Mesh, &Buffer);
	if (!Status.ok())
	{
		UE_LOG(LogVornicMeshWriter, Warning, TEXT("A mesh could not be encoded: %s"), UTF8_TO_TCHAR(Status.error_msg()));
		return false;
	}
	// Named after the node and not its geometry: two nodes sharing one geometry write two files.
	// The remapped guid is the one the node's record carries, which lets a reader find the file.
	const FString Path = DocumentFolder + TEXT("/") + RemapGuid(Node->GetEntityGuid()) + TEXT(".drc");
	// The length is passed explicitly because the encoded bytes can contain zeros, at which a
	// plain C string would end.
	if (!VornicWriterConvert::WriteFileAtomically(Path, std::string(Buffer.data(), Buffer.size())))
	{
		UE_LOG(LogVornicMeshWriter, Warning, TEXT("A mesh file could not be written: %s"), *Path);
		return false;
	}
	return true;
}

bool VornicProtobufWriter::ProcessLight(FVornicLight* Light, const FVornicGUID& Guid, VornicProtoBuf::SceneGraph* Graph)
{
	// Tested before the written check, so a light without a component reports false even if its
	// guid is already in the graph.
	ULightComponent* Component = Light ? Light->GetLight() : nullptr;
	if (!Component)
	{
		return false;
	}
	if (IsWritten(Guid))
	{
		return true;
	}
	VornicProtoBuf::Light& Out = *Graph->add_lights();
	Out.set_guid(ToUtf8(RemapGuid(Guid)));
	// The message takes ownership of the object ProcessBasicLight allocated; it must not be
	// deleted here.
	Out.set_allocated_basiclight(ProcessBasicLight(Component));
	MarkWritten(Guid);
	return true;
}

// Returns a new object that the caller must own or hand over. Component must not be null, as its
// colour and intensity are read without a test.
VornicProtoBuf::BasicLight* VornicProtobufWriter::ProcessBasicLight(ULightComponent* Component)
{
	auto* Out = new VornicProtoBuf::BasicLight();
	// Rectangle lights are the area lights; a lightmass portal is no light component, so no light
	// record holds one.
	if (Cast<URectLightComponent>(Component))
	{
		// Creating the empty message is enough: its presence tells the reader the kind of light.
		Out->mutable_arealight();
	}
	else if (Cast<UDirectionalLightComponent>(Component))
	{
		Out->mutable_directionallight();
	}
	else if (const USpotLightComponent* Spot = Cast<USpotLightComponent>(Component))
	{
		// The document keeps four times the outer angle and the inner angle as a blend of it.
		const double Cone = double(4.0f * Spot->OuterConeAngle);
		// Spot lights must be tested before point lights: the engine derives the spot component
		// from the point component, so the later cast would match them as well.
		VornicProtoBuf::SpotLight& SpotOut = *Out->mutable_spotlight();
		SpotOut.set_coneangle(Cone);
		// An outer angle of 40 and an inner one of 30 give a cone of 160 and a blend of 1 - 120 /
		// 160 = 0.25. Equal angles give 0, a hard edge, and the test keeps a closed cone from
		// dividing by zero.
		SpotOut.set_blend(Cone != 0.0 ? 1.0 - double(4.0f * Spot->InnerConeAngle) / Cone : 0.0);
	}
	else if (Cast<UPointLightComponent>(Component))
	{
		// A point light with a profile is written as an IES light instead of a point light, with
		// the profile's own brightness scale beside the general intensity.
		if (Component->IESTexture)
		{
			VornicProtoBuf::IESLight& Ies = *Out->mutable_ieslight();
			const FString Registered = SceneData ? SceneData->GetTextureFileName(Component->IESTexture.Get()) : FString();
			Ies.set_iesfilename(ToUtf8(GetRenamedFile(Registered)));
			Ies.set_lightpowermultiplier(double(Component->IESBrightnessScale));
		}
		else
		{
			Out->mutable_pointlight();
		}
	}
	const FColor C = Component->LightColor;
	VornicProtoBuf::Color& Color = *Out->mutable_lightcolor();
	// Bytes are scaled to the range 0 to 1 with no colour space conversion: 51 becomes 0.2.
	Color.set_r(double(C.R) / 255.0);
	Color.set_g(double(C.G) / 255.0);
	Color.set_b(double(C.B) / 255.0);
	Color.set_a(double(C.A) / 255.0);
	Out->set_lightpower(double(Component->Intensity));
	// The document stores the opposite sense of the engine's flag.
	Out->set_noshadowcasting(!Component->CastShadows);
	return Out;
}
