// Merging, breaking, normal orientation and external edges of 3D objects.

#include "Vornic3DObject.h"
#include "VornicTransformNode.h"
#include "Vornic3DObjectInstanceLister.h"
#include "VornicMorphingTable.h"
#include "Vornic2DGeometry.h"
#include "VornicBasicTable.h"
#include "VornicFaceMesh.h"
#include "VornicLoops.h"
#include "VornicTablesCreator.h"
#include "VornicGeometry.h"
#include "VornicMaterial.h"
#include "VornicPolygonsTable.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicTransform.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <algorithm>
#include <map>
#include <memory>
#include <numbers>
#include <set>

namespace Vornic
{

// Strict lexicographic order on the vertex pair, for example (1,5), (2,3), (2,4). Sorting with it
// puts equal edges next to each other, which ExtractExternaledges relies on to find duplicates by
// looking at neighbours only. It answers false for equal pairs, as std::sort requires of its
// comparison.
bool FillExternalEdges_CompareEdges(VornicEdgePair a, VornicEdgePair b)
{
	return a.first < b.first || (a.first == b.first && a.second < b.second);
}

// The running sum of the world-space vertex normals is kept over all triangles visited; the
// loop stops at the first triangle whose normalised face normal is at least 0.9 long (a zero
// vector normalises to length 0.85, so degenerate triangles are passed over).
bool CVornic3DObject::DoesObjectNeedToFlipNormals()
{
	CVornicGeometry* geometry = Geometry();
	if (geometry == nullptr)
		return false;
	CVornicVerticiesTable* vertices = geometry->VerticiesTable();
	CVornicVerticiesNormalsTable* normals = geometry->VerticiesNormalsTable();
	CVornicPolygonsTable* polygons = geometry->PolygonsTable();
	if (vertices == nullptr || vertices->Size() == 0 || normals == nullptr || normals->Size() == 0 || polygons == nullptr ||
		polygons->Size() == 0)
		return false;
	std::vector<CVornicSceneNode*> path;
	NodePathToRoot(path, true);
	const CVornicMatrix world = ComputeNodePathFinalTransform(path);
	// The world position of the local origin is the translation part of the placement. Subtracting
	// it from a transformed normal leaves a direction: with a shift of (10,0,0), the normal
	// (0,0,1) becomes (10,0,1) and then (0,0,1) again. Without this step, an object far from the
	// world origin would be judged by its position.
	CVornic3DVertex origin;
	origin.ModifyByTransform(world);
	CVornic3DVertex sum;
	CVornic3DVertex face;
	for (unsigned int i = 0; i < polygons->Size(); ++i)
	{
		const CVornic3DPolygon* p = polygons->At(i);
		CVornic3DVertex corners[3];
		for (unsigned int c = 0; c < 3; ++c)
		{
			const unsigned long index = p->VertexIndex(c);
			corners[c] = *vertices->At(index);
			corners[c].ModifyByTransform(world);
			CVornic3DVertex n = *normals->At(index);
			n.ModifyByTransform(world);
			n -= origin;
			n.Normalize();
			sum += n;
		}
		sum *= 1.0 / 3.0;
		sum.Normalize();
		// The cross product of two sides gives the direction that the corner order faces. It is
		// taken from world-space corners, so a mirroring placement reverses it against the vertex
		// normals: with x scaled by -1, the corners (0,0,0), (1,0,0), (0,1,0) give (0,0,-1), while
		// a normal (0,0,1) stays as it was. Two objects sharing one normals table can therefore
		// get different answers here.
		face = (corners[1] - corners[0]) ^ (corners[2] - corners[0]);
		face.Normalize();
		if (face.Length() >= 0.9)
			break;
	}
	// The dot product is negative when the normals and the face point more than 90 degrees apart.
	// Exactly perpendicular counts as no flip.
	return sum * face < 0.0;
}

// Makes the normals agree with the corner order for the objects at and below the given nodes.
// Objects are grouped by the normals table they use, because flipping a table affects every object
// that shares it. A table nobody wants flipped is left alone, one that all collected users want
// flipped is flipped in place, and a table with mixed demands is split in two. The result lists
// the flipped tables and, for a split, both the original and its copy.
std::vector<CVornicVerticiesNormalsTable*> CVornic3DObject::GuaranteeCorrectNormals(std::vector<CVornicSceneNode*>& nodes)
{
	std::vector<CVornic3DObject*> objects;
	for (CVornicSceneNode* node : nodes)
	{
		if (node == nullptr)
			continue;
		// The 3D objects and morph controllers below the node, through document instances.
		std::vector<CVornicEntity*> below;
		node->ListAllReferencedEntities(below, eEntityType_OBJECT | eEntityType_MORPH_CONTROLLER);
		for (CVornicEntity* entity : below)
			if (auto* object = dynamic_cast<CVornic3DObject*>(entity))
				objects.push_back(object);
		if (auto* object = dynamic_cast<CVornic3DObject*>(node))
			objects.push_back(object);
	}
	// The collected users of one normals table, by the answer of DoesObjectNeedToFlipNormals. An
	// object reached through several nodes may appear more than once; that does no harm, since the
	// lists are only tested for emptiness, searched, and reduced to a set of geometries.
	struct Lists
	{
		std::vector<CVornic3DObject*> keep;
		std::vector<CVornic3DObject*> flip;
	};
	std::map<CVornicVerticiesNormalsTable*, Lists> tables;
	for (CVornic3DObject* object : objects)
	{
		CVornicGeometry* geometry = object->Geometry();
		if (geometry == nullptr)
			continue;
		// This comes before the table is fetched and the object is tested, so both see the normals
		// as they stand after generation.
		geometry->GenerateNormals(false, false, std::numbers::pi / 2, nullptr);
		if (CVornicVerticiesNormalsTable* table = geometry->VerticiesNormalsTable())
		{
			Lists& lists = tables[table];
			(object->DoesObjectNeedToFlipNormals() ? lists.flip : lists.keep).push_back(object);
		}
	}
	std::vector<CVornicVerticiesNormalsTable*> result;
	for (auto& [table, lists] : tables)
	{
		if (lists.flip.empty())
			continue;
		if (lists.keep.empty())
		{
			table->FlipNormals();
			result.push_back(table);
			continue;
		}
		// Mixed demands: the original table stays as it is for the objects to keep, and a flipped
		// copy serves the others. The copy is filled entry by entry in the same order, so the
		// vertex indices of the polygons fit both tables.
		CVornicVerticiesNormalsTable* copy = CVornicVerticiesNormalsTable::Create(table->Document(), true);
		for (unsigned long i = 0; i < table->Size(); ++i)
		{
			const CVornic3DVertex n = *table->At(i);
			copy->PushBack(n.X(), n.Y(), n.Z());
		}
		copy->FlipNormals();
		// The binary search below needs this order.
		std::sort(lists.flip.begin(), lists.flip.end());
		// A set, so that a geometry shared by several flipped objects is handled once.
		std::set<CVornicGeometry*> geometries;
		for (CVornic3DObject* object : lists.flip)
			geometries.insert(object->Geometry());
		for (CVornicGeometry* geometry : geometries)
		{
			// The geometry itself switches to the flipped copy, so the objects in the flip list
			// need no change. Its other users are moved away to a second geometry that shares the
			// vertices and polygons but holds the original normals. For example, if A keeps and B
			// flips on geometry G, then G gets the copy, B stays on G, and A moves to the new
			// geometry.
			geometry->SetVerticiesNormalsTable(copy);
			CVornicGeometry* kept = nullptr;
			// The referencing set changes as objects move, so the list is taken first.
			for (CVornic3DObject* user : geometry->ObjectsReferencingThisGeometry())
			{
				if (std::binary_search(lists.flip.begin(), lists.flip.end(), user))
					continue;
				// Made at the first user that needs it and then shared by the rest, so a geometry
				// whose users all flip gets no second one.
				if (kept == nullptr)
				{
					kept = CVornicGeometry::Create(geometry->Document());
					kept->SetVerticiesTable(geometry->VerticiesTable());
					kept->SetPolygonsTable(geometry->PolygonsTable());
					kept->SetVerticiesNormalsTable(table);
				}
				user->SetGeometry(kept);
			}
		}
		result.push_back(table);
		result.push_back(copy);
	}
	return result;
}

// Appends three edges per triangle, with vertex numbers translated through the map from mesh
// vertices to welded ones. With the map {0,1,2,1}, the triangle (3,2,0) becomes (1,2,0) and gives
// the edges (1,2), (0,1) and (0,2). The edge list is not cleared.
void CVornic3DObject::GenerateEdges(std::vector<VornicEdgePair>& edges, CVornicFaceMesh* mesh, std::vector<int>& map)
{
	if (mesh == nullptr)
		return;
	const int count = mesh->GetTrianglesCount();
	const auto size = static_cast<long long>(map.size());
	// The smaller number goes first, because two neighbouring triangles usually walk their common
	// edge in opposite directions and the two records must still compare equal.
	auto ordered = [](int a, int b) { return a <= b ? VornicEdgePair(a, b) : VornicEdgePair(b, a); };
	for (int t = 0; t < count; ++t)
	{
		int a = 0, b = 0, c = 0;
		mesh->GetTriangleAt(t, a, b, c);
		// The three indices are translated together or not at all: if one lies outside the map,
		// the triangle keeps its own numbers.
		if (a >= 0 && b >= 0 && c >= 0 && a < size && b < size && c < size)
		{
			a = map[static_cast<size_t>(a)];
			b = map[static_cast<size_t>(b)];
			c = map[static_cast<size_t>(c)];
		}
		edges.push_back(ordered(a, b));
		edges.push_back(ordered(a, c));
		edges.push_back(ordered(b, c));
	}
}

// An external edge belongs to exactly one triangle, so it occurs once in the list. The triangles
// (0,1,2) and (2,1,3) share (1,2), which drops out and leaves (0,1), (0,2), (1,3) and (2,3). An
// edge used three times is dropped as well. The input list is sorted in place.
void CVornic3DObject::ExtractExternaledges(std::vector<VornicEdgePair>& out, std::vector<VornicEdgePair>& all, VornicVertexAdjacency& adjacency)
{
	std::sort(all.begin(), all.end(), FillExternalEdges_CompareEdges);
	for (size_t i = 0; i < all.size(); ++i)
	{
		// Both neighbours are compared, so that no copy of a repeated edge survives, neither the
		// first nor the last.
		if ((i > 0 && all[i - 1] == all[i]) || (i + 1 < all.size() && all[i + 1] == all[i]))
			continue;
		out.push_back(all[i]);
		// The edge is filed under both of its ends, so the loop search can continue from either
		// vertex.
		adjacency[all[i].first].push_back(all[i]);
		adjacency[all[i].second].push_back(all[i]);
	}
}

// Builds the outlines of the geometry's face meshes and gives them, as one shared 2D geometry, to
// all objects that use the geometry. The path is: weld vertices, list the triangle edges of a
// mesh, keep the external ones, gather them into loops, and split each loop into runs. The early
// returns leave the objects' processed flag untouched.
void CVornic3DObject::FillExternalEdges()
{
	CVornicGeometry* geometry = Geometry();
	if (geometry == nullptr || geometry->VerticiesTable() == nullptr || geometry->PolygonsTable() == nullptr)
		return;
	// Skinned and morphing geometry moves at run time: fixed outlines would not follow it.
	if (isFlex())
		return;
	if (HasMorphingGeometry())
		return;
	std::vector<CVornicFaceMesh*> meshes;
	geometry->GetGeometryFacesMeshs(meshes);
	// Takes ownership of the meshes, which frees them on every way out. The raw pointers in the
	// other list stay valid until the method ends.
	std::vector<std::unique_ptr<CVornicFaceMesh>> owned(meshes.begin(), meshes.end());
	if (meshes.empty())
		return;
	std::unique_ptr<CVornicBasicVerticesTable> welded(CVornicTablesCreator::getInstance()->CreateBasicVerticiesTable());
	std::vector<int> map;
	std::vector<int> firsts;
	// Vertices at one position must count as one. Otherwise two triangles that meet along
	// duplicated vertices would record different index pairs, and their common edge would look
	// external. Welded vertex k is the mesh vertex firsts[k], and the loop points below are
	// indices into this welded table.
	meshes.front()->ComputeIdenticalVerticesMap(map, firsts);
	for (int first : firsts)
	{
		float x = 0, y = 0, z = 0;
		meshes.front()->GetVertexAt(first, x, y, z);
		welded->PushBack(new CVornic3DVertex(x, y, z));
	}
	std::vector<CVornicLoop*> loops;
	for (CVornicFaceMesh* mesh : meshes)
	{
		// Edges are collected afresh for each mesh, so an edge where two meshes meet is external
		// in both and appears in both outlines.
		std::vector<VornicEdgePair> all;
		GenerateEdges(all, mesh, map);
		std::vector<VornicEdgePair> external;
		VornicVertexAdjacency adjacency;
		ExtractExternaledges(external, all, adjacency);
		// A closed mesh has no external edges and gives no loop.
		if (external.size() < 2)
			continue;
		// Keeps edges already gathered into an earlier loop from starting another one.
		VornicSegmentSet visited;
		for (const VornicEdgePair& start : external)
		{
			if (visited.count(start) != 0)
				continue;
			VornicSegmentSet loopEdges;
			CVornicEdge::FillLoopEdges(start, loopEdges, adjacency);
			auto* loop = new CVornicLoop();
			VornicRunMap runs;
			VornicEdgeRunMap edgeRuns;
			for (const VornicEdgePair& edge : loopEdges)
			{
				visited.insert(edge);
				CVornicEdge::ConnectEdges(runs, edgeRuns, adjacency, welded.get(), edge);
			}
			for (const auto& [number, run] : runs)
			{
				CVornicEdge* added = loop->AddEdge();
				std::vector<int> points;
				// A run that can be ordered as one strip is stored as its sequence of points. A
				// single edge, or a run that cannot be ordered, is stored as pairs of end points
				// instead: the edge (4,7) adds 4 and then 7. Whatever a failed attempt left in the
				// points list is ignored.
				if (run.size() >= 2 && CVornicEdge::FormLineStrip(points, run))
				{
					for (int point : points)
						added->AddPoint(point);
					continue;
				}
				for (const VornicEdgePair& edge : run)
				{
					added->AddPoint(edge.first);
					added->AddPoint(edge.second);
				}
			}
			loops.push_back(loop);
		}
	}
	CVornic2DGeometry* flat = nullptr;
	if (!loops.empty())
	{
		flat = CVornic2DGeometry::Create(Document());
		auto* shape = new CVornicLoops(true);
		// Ownership of the welded table leaves the smart pointer here. When there are no loops,
		// this is not reached and the table is freed on return.
		shape->SetVerticiesTable(welded.release());
		shape->SetLoopsTable(loops);
		flat->SetBasic2DGeometry(shape);
	}
	// The flag is set even when no outline was found, in which case the objects keep the 2D
	// geometry they had.
	for (CVornic3DObject* user : geometry->ObjectsReferencingThisGeometry())
	{
		if (flat != nullptr)
			user->Set2DGeometry(flat);
		user->SetHasObjectBeenProcessedForEdgeGeneration(true);
	}
}

// Joins the objects into one new object with a single set of tables. Only each object's local
// transform is applied, so the result is in the frame of their parents, and the objects are
// expected to share one. The material is the first object's; the new object gets no parent or name
// here. An empty list gives null.
CVornic3DObject* CVornic3DObject::Merge3DObjects(std::vector<CVornic3DObject*> objects)
{
	if (objects.empty())
		return nullptr;
	CVornic3DObject* merged = Create(nullptr);
	merged->SetMaterial(objects.front()->Material());
	CVornicGeometry* geometry = CVornicGeometry::Create(nullptr);
	CVornicVerticiesTable* vertices = CVornicVerticiesTable::Create(nullptr, true);
	CVornicVerticiesNormalsTable* normals = CVornicVerticiesNormalsTable::Create(nullptr, true);
	CVornicPolygonsTable* polygons = CVornicPolygonsTable::Create(nullptr);
	geometry->SetVerticiesTable(vertices);
	geometry->SetVerticiesNormalsTable(normals);
	geometry->SetPolygonsTable(polygons);
	merged->SetGeometry(geometry);
	// Decided before any vertices are added, so that an untextured object ahead of a textured one
	// still contributes its default coordinates.
	bool textured = false;
	for (CVornic3DObject* object : objects)
		if (object->TextureCoordinatesTable() != nullptr && object->TextureCoordinatesTable()->Size() > 0)
			textured = true;
	CVornicTextureCoordinatesTable* texture = nullptr;
	CVornicTextureCoordinatesTable* baking = nullptr;
	// The number of merged vertices before the current object, which is what its polygon indices
	// must be shifted by.
	unsigned long offset = 0;
	// Entry i of every merged table belongs to merged vertex i: each object adds exactly one
	// normal and one coordinate per vertex, its own where it has them and defaults for the rest.
	// (Adding only what a short or missing table holds would shift the entries of every later
	// object onto other vertices.)
	const auto addCoordinates = [](CVornicTextureCoordinatesTable* to, const CVornicTextureCoordinatesTable* from, unsigned long count) {
		const unsigned long own = from != nullptr ? std::min(from->Size(), count) : 0;
		for (unsigned long i = 0; i < count; ++i)
			if (i < own)
				to->PushBack(from->At(i)->U(), from->At(i)->V());
			else
				to->PushBack(0, 0);
	};
	for (CVornic3DObject* object : objects)
	{
		// Marked before the geometry is checked, so an object without usable geometry is also
		// marked deleted although it adds nothing.
		object->MarkAsDeleted(true);
		CVornicTransform* local = object->LocalTransform();
		CVornicGeometry* source = object->Geometry();
		if (source == nullptr || source->VerticiesTable() == nullptr || source->PolygonsTable() == nullptr)
			continue;
		CVornicVerticiesTable* sv = source->VerticiesTable();
		const unsigned long count = sv->Size();
		for (unsigned long i = 0; i < count; ++i)
		{
			CVornic3DVertex v = *sv->At(i);
			v.ModifyByTransform(local);
			vertices->PushBack(v.X(), v.Y(), v.Z());
		}
		// A mirroring placement reverses the corner order in space: the corners are added the
		// other way round so that every polygon keeps facing the way its normals point.
		const bool mirrored = local != nullptr && local->Matrix().HasMirror();
		CVornicPolygonsTable* sp = source->PolygonsTable();
		for (unsigned int k = 0; k < sp->Size(); ++k)
		{
			const CVornic3DPolygon* p = sp->At(k);
			CVornic3DPolygon* added = polygons->AddPolygon();
			const unsigned int corners = p->NumberOfCorners();
			// With 4 vertices already merged, the triangle (0,1,2) is added as 4,5,6, or as 6,5,4
			// under a mirroring placement.
			for (unsigned int c = 0; c < corners; ++c)
				added->AddCorner(static_cast<int>(p->VertexIndex(mirrored ? corners - 1 - c : c) + offset));
		}
		CVornicVerticiesNormalsTable* sn = source->VerticiesNormalsTable();
		const unsigned long ownNormals = sn != nullptr ? std::min(sn->Size(), count) : 0;
		// Normals are directions: the transpose of the inverse acts through its 3x3 part only (the
		// translation it moves to the bottom row would otherwise divide them as a projective weight).
		const CVornicMatrix m = local != nullptr ? local->Matrix().Inverse().Transpose() : CVornicMatrix();
		for (unsigned long i = 0; i < count; ++i)
		{
			if (i >= ownNormals)
			{
				normals->PushBack(0, 0, 1);
				continue;
			}
			CVornic3DVertex n = *sn->At(i);
			// The inverse transpose keeps normals perpendicular under uneven scaling. With x
			// stretched by 2, the normal (1,1,0) becomes (0.5,1,0), and the surface direction
			// (1,-1,0) becomes (2,-1,0); their dot product is still 0.
			n.ModifyByLinearPart(m);
			normals->PushBack(n.X(), n.Y(), n.Z());
		}
		if (textured)
		{
			if (texture == nullptr)
			{
				texture = CVornicTextureCoordinatesTable::Create(nullptr, true);
				merged->SetTextureCoordinatesTable(texture);
			}
			addCoordinates(texture, object->TextureCoordinatesTable(), count);
		}
		if (CVornicTextureCoordinatesTable* sb = object->BakingTextureCoordinatesTable())
		{
			if (baking == nullptr)
			{
				baking = CVornicTextureCoordinatesTable::Create(nullptr, true);
				merged->SetBakingTextureCoordinatesTable(baking);
			}
			// The vertices of earlier objects without baking coordinates are given defaults first.
			while (baking->Size() < offset)
				baking->PushBack(0, 0);
			addCoordinates(baking, sb, count);
		}
		// Advanced last, because the corner shift and the filling of the baking table both need
		// the count without this object.
		offset += count;
	}
	return merged;
}

// Splits the geometry and wraps each part in a new object that is appended to the pieces. The
// pieces get no parent here; that is left to the caller. On false, nothing has been appended.
bool CVornic3DObject::Break(std::vector<CVornic3DObject*>& pieces, int mode, int maxPerGroup, double angleDeg, CVornicDocument* document)
{
	CVornicGeometry* geometry = Geometry();
	if (geometry == nullptr)
		return false;
	std::vector<CVornicGeometry*> parts;
	if (!geometry->Break(parts, mode, maxPerGroup, angleDeg, document))
		return false;
	CVornicDocument* target = document != nullptr ? document : Document();
	for (CVornicGeometry* part : parts)
	{
		CVornic3DObject* piece = Create(target);
		piece->SetGeometry(part);
		piece->SetMaterial(Material());
		// The pieces refer to this object's own coordinate tables, not to copies. The light bake
		// data, in contrast, is copied for each piece.
		piece->SetTextureCoordinatesTable(TextureCoordinatesTable());
		piece->SetBakingTextureCoordinatesTable(BakingTextureCoordinatesTable());
		if (m_lightBake.get() != nullptr)
			piece->SetLightBakeData(new CVornicLightBakeData(*m_lightBake.get()));
		if (IsHidden())
			piece->Hide();
		else
			piece->UnHide();
		// The decal, on a new placement of the piece's own.
		piece->SetDecal(Decal(0));
		pieces.push_back(piece);
	}
	return true;
}

} // namespace Vornic

namespace Vornic
{

// Replaces the object, or all of its instances, by assembly nodes holding the pieces. The geometry
// is broken once: the first node gets the pieces as children, and the later ones are made as
// instances of that node. The original objects are not marked deleted here.
std::vector<CVornicSceneNode*> CVornic3DObject::Break(int mode, bool allInstances, int maxPerGroup, double angleDeg, CVornicDocument* document)
{
	std::vector<CVornicSceneNode*> result;
	std::vector<CVornic3DObject*> instances;
	if (allInstances)
	{
		// Hidden and deleted instances are wanted too, and materials may differ because each
		// node's children are given their instance's material below. The lister's other tests stay
		// on, so an instance with different texture coordinates is left out.
		CVornic3DObjectInstanceLister lister;
		lister.skipHidden = false;
		lister.skipDeleted = false;
		lister.sameMaterial = false;
		lister.ListInstances(this, instances);
	}
	else
		instances.push_back(this);
	std::vector<CVornic3DObject*> pieces;
	if (!Break(pieces, mode, maxPerGroup, angleDeg, document) || instances.empty())
		return result;

	CVornicSceneNode* group = nullptr;
	for (size_t i = 0; i < instances.size(); ++i)
	{
		CVornic3DObject* instance = instances[i];
		CVornicDocument* target = document != nullptr ? document : Document();
		CVornicSceneNode* node = nullptr;
		// The first pass sets the group that every later pass makes its instance from.
		if (i == 0)
		{
			CVornicTransformNode* created = CVornicTransformNode::Create(target);
			if (CVornicSceneNode* parent = Parent(false))
				parent->SetNodeType(eNodeType_ASSEMBLY);
			for (CVornic3DObject* piece : pieces)
				piece->SetParent(created);
			group = created;
			node = created;
		}
		else
		{
			CVornicSceneNode* parent = instance->Parent(false);
			node = dynamic_cast<CVornicTransformNode*>(group->CreateInstance(instance->Document(), parent));
			if (parent != nullptr)
				parent->SetNodeType(eNodeType_ASSEMBLY);
		}
		// Added before the null test, so entry i of the result belongs to instance i; an entry is
		// null where no transform node could be made.
		result.push_back(node);
		if (node == nullptr)
			continue;
		node->SetParent(instance->Parent(true));
		node->SetName(instance->Name());
		node->SetLocalTransform(instance->LocalTransform());
		node->SetNodeType(eNodeType_ASSEMBLY);
		std::vector<CVornicSceneNode*> children;
		node->Children(children, false);
		for (CVornicSceneNode* child : children)
			if (auto* object = dynamic_cast<CVornic3DObject*>(child))
			{
				// Material and action are the properties in which the instances may differ, so
				// they are set separately under each node.
				object->SetMaterial(instance->Material());
				object->SetAction(instance->GetAction());
			}
	}
	return result;
}

} // namespace Vornic
