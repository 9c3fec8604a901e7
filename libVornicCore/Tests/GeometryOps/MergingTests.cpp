/*
 * Tests merging several meshes into one. Sources are grouped by material, their used vertices are
 * brought into the frame of the common parent, and polygon and line indices are shifted past the
 * vertices already merged. GroupObjectsBasedOnMaterials returns the resulting objects, while
 * GroupObjects and GroupObjectsVector also report which node paths were removed and added. The
 * results come back through many output containers, which the tests gather in one struct, using a
 * fresh one for each merge.
 */
#include "GeometryOpsFixture.h"

#include "VornicMaterial.h"
#include "VornicMergeGeometryUtility.h"
#include "VornicPolyLinesTable.h"

#include <algorithm>

using namespace Vornic;
using namespace GeometryOpsTest;

namespace
{
// Holds the output arguments of a merge. The counts checked in the tests assume that the
// containers were empty before the call.
struct MergeOutputs
{
	std::vector<CVornicSceneNode*> newNodes;
	std::vector<CVornicVerticiesTable*> vertexTables;
	std::vector<std::map<unsigned int, unsigned int>> indexMaps;
	std::vector<CVornicTextureCoordinatesTable*> textureTables;
	std::vector<CVornic3DObject*> generated;
	std::vector<CVornicNodePath> removed;
	std::vector<CVornicNodePath> added;
	std::set<CVornic3DObject*> result;
	// Sum of the steps reported by the callback; it ends up equal to the number of objects passed
	// in.
	int progressCalls = 0;

	// The objects are taken by value, so the caller's list stays intact for a later comparison
	// with the result.
	std::set<CVornic3DObject*> ByMaterial(std::vector<CVornic3DObject*> objects, CVornicDocument* document)
	{
		return CVornicMergeGeometryUtility::GroupObjectsBasedOnMaterials(objects, document, newNodes, vertexTables, indexMaps, textureTables, generated,
			[this](int step) { progressCalls += step; });
	}
};

// The returned set can mix merged objects with sources that were kept as they are. This finds the
// first one that is not a source, or null if there is none.
CVornic3DObject* MergedOf(const std::set<CVornic3DObject*>& kept, const std::vector<CVornic3DObject*>& sources)
{
	for (CVornic3DObject* object : kept)
		if (std::find(sources.begin(), sources.end(), object) == sources.end())
			return object;
	return nullptr;
}

const std::vector<CVornic3DVertex> kSquare = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
} // namespace

TEST_F(GeometryOps, MergeCopiesOnlyUsedVerticesAndShiftsIndices)
{
	CVornicTransformNode* group = Group();
	// The merged object sits under the placed group: its vertices are kept in the group's frame.
	group->SetLocalMatrix(CVornicMatrix::CreateTranslation(0, 0, 5));
	CVornicMaterial* material = CVornicMaterial::Create(m_doc);
	// Four used vertices and one unused; six used.
	CVornic3DObject* a = Object({{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {9, 9, 9}}, {{0, 1, 2}, {0, 2, 3}}, group);
	// The second source is also shifted by 10 along x, so its own matrix has to be applied to the
	// merged vertices.
	CVornic3DObject* b = Object({{0, 0, 1}, {1, 0, 1}, {1, 1, 1}, {0, 1, 1}, {2, 0, 1}, {2, 1, 1}}, {{0, 1, 2}, {3, 4, 5}}, group);
	b->SetLocalMatrix(CVornicMatrix::CreateTranslation(10, 0, 0));
	a->SetMaterial(material);
	b->SetMaterial(material);
	Coordinates({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {5, 5}}, a);
	Coordinates({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {1, 0}, {1, 1}}, b);

	MergeOutputs out;
	const std::set<CVornic3DObject*> kept = out.ByMaterial({a, b}, nullptr);
	ASSERT_EQ(kept.size(), 1u);
	CVornic3DObject* merged = *kept.begin();
	// Both sources share a parent, so the merged object goes under it and no new group is needed.
	EXPECT_EQ(merged->Parent(false), group);
	EXPECT_EQ(merged->Material(), material);
	EXPECT_TRUE(out.newNodes.empty());
	EXPECT_TRUE(out.generated.empty());
	EXPECT_EQ(out.progressCalls, 2);
	CVornicGeometry* g = merged->Geometry();
	// Four used vertices from the first source and six from the second; the fifth vertex of the
	// first, which no triangle uses, is left out.
	ASSERT_EQ(g->VerticiesTable()->Size(), 10u);
	// Vertex 4 is the first one of the second source: (0, 0, 1) becomes (10, 0, 1) by its own
	// matrix and (10, 0, 6) in the world through the group.
	ExpectPoint(WorldPoint(merged, 4), 10, 0, 6);
	ASSERT_EQ(g->PolygonsTable()->Size(), 4u);
	// The shift is 4, the number of vertices copied, and not 5, the size of the first table.
	// Triangle {0, 1, 2} therefore starts at 4, and {3, 4, 5} ends at 9.
	EXPECT_EQ(g->PolygonsTable()->At(2)->VertexIndex(0), 4u);
	EXPECT_EQ(g->PolygonsTable()->At(3)->VertexIndex(2), 9u);
	EXPECT_EQ(merged->TextureCoordinatesTable()->Size(), 10u);
	// The sources are not changed.
	EXPECT_EQ(a->Geometry()->VerticiesTable()->Size(), 5u);
	EXPECT_FALSE(a->IsDeleted());
}

TEST_F(GeometryOps, MergePlacesSourcesInBakingCellsAndLeavesSingletons)
{
	CVornicTransformNode* group = Group();
	CVornicMaterial* shared = CVornicMaterial::Create(m_doc);
	CVornicMaterial* alone = CVornicMaterial::Create(m_doc);
	std::vector<CVornic3DObject*> objects;
	for (int i = 0; i < 3; ++i)
	{
		objects.push_back(Object(kSquare, {{0, 1, 2}, {0, 2, 3}}, group));
		objects.back()->SetMaterial(shared);
		Coordinates({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, objects.back());
	}
	// The baking tables are created without an object, because the helper would otherwise attach
	// them as the ordinary texture coordinates.
	for (CVornic3DObject* object : objects)
		object->SetBakingTextureCoordinatesTable(Coordinates({{0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}, {0.5, 0.5}}));
	CVornic3DObject* single = Object(kSquare, {{0, 1, 2}}, group);
	single->SetMaterial(alone);
	objects.push_back(single);

	MergeOutputs out;
	const std::set<CVornic3DObject*> kept = out.ByMaterial(objects, m_doc);
	ASSERT_EQ(kept.size(), 2u);
	// The only object with its material has nothing to merge with and is returned itself.
	EXPECT_EQ(kept.count(single), 1u);
	CVornic3DObject* merged = MergedOf(kept, objects);
	ASSERT_NE(merged, nullptr);
	CVornicTextureCoordinatesTable* baking = merged->BakingTextureCoordinatesTable();
	ASSERT_EQ(baking->Size(), 12u);
	// Each source gets a unit cell, two to a row, and its coordinates are moved by whole units.
	// The point (0.5, 0.5) stays in the first cell, becomes (1.5, 0.5) in the second and (0.5,
	// 1.5) in the third.
	const double cells[3][2] = {{0.5, 0.5}, {1.5, 0.5}, {0.5, 1.5}};
	for (int i = 0; i < 3; ++i)
	{
		// Each square brings four vertices, so 4 * i is the first one of source i.
		EXPECT_DOUBLE_EQ(baking->At(4 * i)->U(), cells[i][0]) << i;
		EXPECT_DOUBLE_EQ(baking->At(4 * i)->V(), cells[i][1]) << i;
	}
	// The object left unmerged counts as progress too.
	EXPECT_EQ(out.progressCalls, 4);
}

TEST_F(GeometryOps, MergeMirrorsWindingAndFillsMissingNormals)
{
	CVornicTransformNode* group = Group();
	CVornic3DObject* plain = Object(kSquare, {{0, 1, 2}}, group);
	CVornic3DObject* mirrored = Object(kSquare, {{0, 1, 2}}, group);
	mirrored->SetLocalMatrix(CVornicMatrix::CreateScalling(-1, 1, 1));
	CVornicGeometry* bare = mirrored->Geometry();
	// Only this source loses its normals. The other still has some, so the merged table must be
	// filled for these vertices as well.
	bare->SetVerticiesNormalsTable(nullptr);

	MergeOutputs out;
	std::set<CVornic3DObject*> kept = out.ByMaterial({plain, mirrored}, m_doc);
	CVornic3DObject* merged = *kept.begin();
	CVornicGeometry* g = merged->Geometry();
	ASSERT_NE(g->VerticiesNormalsTable(), nullptr);
	ASSERT_EQ(g->PolygonsTable()->Size(), 2u);
	const CVornic3DPolygon* turned = g->PolygonsTable()->At(1);
	// A negative scale turns a triangle inside out, so its last two corners are swapped. With
	// three vertices already merged, {0, 1, 2} becomes {3, 5, 4}.
	EXPECT_EQ(turned->VertexIndex(0), 3u);
	EXPECT_EQ(turned->VertexIndex(1), 5u);
	EXPECT_EQ(turned->VertexIndex(2), 4u);
	// (0, 0, 1) through the mirror's normal matrix stays (0, 0, 1).
	ExpectPoint(*g->VerticiesNormalsTable()->At(3), 0, 0, 1);

	// Without any normals the merged geometry has no normal table.
	plain->Geometry()->SetVerticiesNormalsTable(nullptr);
	MergeOutputs again;
	kept = again.ByMaterial({plain, mirrored}, m_doc);
	EXPECT_EQ((*kept.begin())->Geometry()->VerticiesNormalsTable(), nullptr);
}

TEST_F(GeometryOps, MergeGeneratesCoordinatesForMeshesWithout)
{
	CVornicTransformNode* group = Group();
	CVornic3DObject* textured = Object(kSquare, {{0, 1, 2}, {0, 2, 3}}, group);
	Coordinates({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, textured);
	CVornic3DObject* bare = Object({{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{0, 1, 2}, {0, 2, 3}}, group);

	MergeOutputs out;
	std::set<CVornic3DObject*> kept = out.ByMaterial({textured, bare}, m_doc);
	// Only the mesh without coordinates is reported. The generated table is also attached to that
	// source, so this merge does alter it.
	EXPECT_EQ(out.generated, std::vector<CVornic3DObject*>{bare});
	ASSERT_EQ(out.textureTables.size(), 1u);
	ASSERT_NE(bare->TextureCoordinatesTable(), nullptr);
	CVornicTextureCoordinatesTable* merged = (*kept.begin())->TextureCoordinatesTable();
	// The second four entries are the generated ones, copied in the order of the source's
	// vertices.
	ASSERT_EQ(merged->Size(), 8u);
	for (unsigned long i = 0; i < 4; ++i)
		EXPECT_DOUBLE_EQ(merged->At(4 + i)->U(), bare->TextureCoordinatesTable()->At(i)->U());
}

TEST_F(GeometryOps, GroupObjectsReportsPathsAndNewGroups)
{
	// Two roots: no common parent, so a new group holds the merged object.
	CVornic3DObject* first = Triangle();
	CVornic3DObject* second = Triangle();
	CVornicTransformNode* holder = Group();
	CVornic3DObject* line = CVornic3DObject::Create(m_doc);
	line->SetParent(holder);
	MergeOutputs out;
	// The null entry is skipped and does not show up among the removed paths.
	std::vector<CVornicSceneNode*> nodes = {first, second, nullptr};
	CVornicMergeGeometryUtility::GroupObjectsVector(m_doc, nodes, out.newNodes, out.result, out.vertexTables, out.indexMaps, out.textureTables, out.removed,
		out.added, out.generated, false, std::function<void(int)>());
	ASSERT_EQ(out.newNodes.size(), 1u);
	// The sources are reported as removed even though they are not marked deleted, since deletion
	// was not asked for.
	ASSERT_EQ(out.removed.size(), 2u);
	EXPECT_EQ(out.removed[0].SceneNode(), first);
	EXPECT_EQ(out.removed[1].SceneNode(), second);
	EXPECT_FALSE(first->IsDeleted());
	ASSERT_EQ(out.added.size(), 1u);
	// When a new group is made, the added path leads to the group and the result set stays empty;
	// the merged object is the group's single child.
	EXPECT_EQ(out.added[0].SceneNode(), out.newNodes[0]);
	EXPECT_TRUE(out.result.empty());
	std::vector<CVornicSceneNode*> children = ChildrenOf(out.newNodes[0]);
	ASSERT_EQ(children.size(), 1u);

	// With deleteMerged the sources are marked deleted.
	CVornic3DObject* third = Triangle(holder);
	CVornic3DObject* fourth = Triangle(holder);
	MergeOutputs again;
	std::vector<CVornic3DObject*> objects = {third, fourth};
	// No progress callback is given here, and none is required.
	CVornicMergeGeometryUtility::GroupObjects(objects, m_doc, again.vertexTables, again.indexMaps, again.textureTables, again.newNodes, again.removed,
		again.added, again.result, again.generated, true, nullptr);
	EXPECT_TRUE(third->IsDeleted());
	EXPECT_TRUE(fourth->IsDeleted());
	// A sibling under the same parent that was not passed in must survive.
	EXPECT_FALSE(line->IsDeleted());
	ASSERT_EQ(again.added.size(), 1u);
	// With a common parent the merged object itself is added below it and appears in the result
	// set.
	EXPECT_EQ(again.added[0].SceneNode()->Parent(false), holder);
	EXPECT_EQ(again.result.size(), 1u);
}

TEST_F(GeometryOps, MergeCarriesLinesRenumbered)
{
	CVornicTransformNode* group = Group();
	CVornic3DObject* a = CVornic3DObject::Create(m_doc);
	CVornic3DObject* b = CVornic3DObject::Create(m_doc);
	for (CVornic3DObject* object : {a, b})
	{
		object->SetParent(group);
		CVornicGeometry* geometry = CVornicGeometry::Create(m_doc);
		auto* vertices = CVornicVerticiesTable::Create(m_doc, false);
		vertices->PushBack(0, 0, 0);
		// No line uses this middle vertex, so it must drop out of the merge.
		vertices->PushBack(5, 0, 0);
		vertices->PushBack(1, 0, 0);
		auto* lines = CVornicPolyLinesTable::Create(m_doc);
		lines->PushBackLine(0, 2);
		geometry->SetVerticiesTable(vertices);
		geometry->SetPolyLinesTable(lines);
		object->SetGeometry(geometry);
	}
	MergeOutputs out;
	std::set<CVornic3DObject*> kept = out.ByMaterial({a, b}, m_doc);
	CVornicGeometry* g = (*kept.begin())->Geometry();
	// Each source keeps two of its three vertices.
	EXPECT_EQ(g->VerticiesTable()->Size(), 4u);
	ASSERT_EQ(g->PolyLinesTable()->Size(), 2u);
	int first = 0;
	int last = 0;
	g->PolyLinesTable()->GetLineAt(1, first, last);
	EXPECT_EQ(first, 2);
	EXPECT_EQ(last, 3);
	EXPECT_TRUE(out.generated.empty()); // lines get no generated coordinates
}
