/*
 * Checks the parallel lists that CVornicTablesCollection builds from objects and light sources.
 * Adding an object appends an entry with its matrix, material slot, geometry tables and
 * used-vertex list, and returns the index that addresses the entry in those lists. Materials,
 * decals and lights are listed apart from the entries and without repeats, and slot 0 of the
 * materials is kept for objects that have none. Sizes, sorting and copying are tested on top of
 * this, since they work only while the lists stay in step.
 */
#include "CollectionFixture.h"

#include "VornicDecal.h"
#include "VornicLight.h"
#include "VornicMaterial.h"
#include "VornicTablesCollection.h"

#include <gtest/gtest.h>

using namespace Vornic;
using VornicTest::DocumentTest;

namespace
{

using Sizes = std::vector<uint64_t>;

class TablesCollection : public DocumentTest
{
};

// A failed ASSERT_EQ leaves only this helper. It protects the indexing that follows it here, but
// the calling test goes on.
void ExpectFresh(const CVornicTablesCollection& c)
{
	ASSERT_EQ(c.m_materials.size(), 1u);
	EXPECT_EQ(c.m_materials[0], nullptr);
	// The null key leads to slot 0, which is how an object without a material finds the default
	// slot.
	ASSERT_EQ(c.m_materialIndexMap.size(), 1u);
	EXPECT_EQ(c.m_materialIndexMap.at(nullptr), 0u);
	EXPECT_TRUE(c.m_matrices.empty() && c.m_materialIndexes.empty() && c.m_geometries.empty() && c.m_objects.empty());
	EXPECT_TRUE(c.m_usedIndexes.empty() && c.m_objectIndexMap.empty() && c.m_lights.empty() && c.m_lightSources.empty());
	EXPECT_TRUE(c.m_lightMatrices.empty() && c.m_decals.empty() && c.m_decalsSet.empty() && c.m_lightsSet.empty());
}

TEST_F(TablesCollection, FreshAndResetStateHoldOnlyTheDefaultSlot)
{
	CVornicTablesCollection c;
	ExpectFresh(c);
	EXPECT_FALSE(c.HasVisibleVerticies());
	for (enumEntityType type : {eEntityType_POLYGONS_TABLE, eEntityType_VERTICES_TABLE, eEntityType_VERTICES_NORMALS_TABLE, eEntityType_TEXTURE_COORDINATES_TABLE})
		EXPECT_TRUE(c.TablesSizes(type, true).empty());

	// An entry, a material past slot 0 and a default material within it are put in, so that Reset
	// has something to undo in both places.
	CVornicMatrix m = CVornicMatrix::CreateTranslation(1, 2, 3);
	CVornic3DObject* o = Object(Triangle());
	o->SetMaterial(CVornicMaterial::Create(m_doc));
	c.Add(o, m);
	c.SetDefaultMaterial(CVornicMaterial::Create(m_doc));
	c.Reset();
	ExpectFresh(c);

	// Destroy goes further than Reset and removes the default slot as well.
	c.Destroy();
	EXPECT_TRUE(c.m_materials.empty());
	EXPECT_TRUE(c.m_materialIndexMap.empty());
}

TEST_F(TablesCollection, ObjectEntriesMaterialSlotsAndDecals)
{
	CVornicTablesCollection c;
	CVornicMaterial* shared = CVornicMaterial::Create(m_doc);
	CVornicMaterial* def = CVornicMaterial::Create(m_doc);
	CVornicDecal* decal = CVornicDecal::Create(m_doc);
	// An object without geometry still gets an entry, so the returned indexes stay in line with
	// the order of the calls.
	CVornic3DObject* bare = Object(nullptr);
	CVornic3DObject* a = Object(Triangle());
	CVornic3DObject* b = Object(Triangle());
	a->SetMaterial(shared);
	b->SetMaterial(shared);
	a->SetDecal(decal);
	b->SetDecal(decal);

	// The matrices differ in x only, so M(0, 3) tells later which call an entry came from.
	CVornicMatrix m1 = CVornicMatrix::CreateTranslation(1, 0, 0);
	CVornicMatrix m2 = CVornicMatrix::CreateTranslation(2, 0, 0);
	EXPECT_EQ(c.Add(bare, m1), 0u);
	EXPECT_EQ(c.Add(a, m1), 1u);
	EXPECT_EQ(c.Add(b, m1), 2u);
	EXPECT_EQ(c.Add(a, m2), 3u);

	// The object without a material takes slot 0; shared material and decal are listed once.
	EXPECT_EQ(c.m_materialIndexes, Sizes({0, 1, 1, 1}));
	// The two slots are the null default and shared, although shared came in with three entries.
	EXPECT_EQ(c.m_materials.size(), 2u);
	EXPECT_EQ(c.m_decals, std::vector<CVornicDecal*>({decal}));
	// The object added twice maps to its last entry and keeps its own matrix copy per entry.
	EXPECT_EQ(c.m_objectIndexMap.at(a), 3u);
	EXPECT_EQ(c.m_matrices[3].M(0, 3), 2);
	EXPECT_EQ(c.m_matrices[1].M(0, 3), 1);

	// No geometry: null tables, no used indexes, every size 0.
	EXPECT_EQ(c.m_geometries[0], nullptr);
	EXPECT_EQ(c.m_verticiesTables[0], nullptr);
	EXPECT_EQ(c.m_polygonsTables[0], nullptr);
	// The list exists even without geometry, so it can be dereferenced for any of these entries.
	EXPECT_TRUE(c.m_usedIndexes[0]->empty());
	EXPECT_EQ(c.TablesSizes(eEntityType_VERTICES_TABLE, false), Sizes({0, 3, 3, 3}));
	EXPECT_TRUE(c.HasVisibleVerticies());

	// The default material fills slot 0 but does not enter the slot map.
	c.SetDefaultMaterial(def);
	EXPECT_EQ(c.m_materials[0], def);
	// The slot map does not know def, so an object that uses it gets a slot of its own. The
	// materials are then def, shared and def again, and the new entry refers to slot 2.
	CVornic3DObject* d = Object(Triangle());
	d->SetMaterial(def);
	EXPECT_EQ(c.Add(d, m1), 4u);
	EXPECT_EQ(c.m_materialIndexes[4], 2u);
	EXPECT_EQ(c.m_materials[2], def);
}

TEST_F(TablesCollection, SizesCountTablesOrUsedVerticesAndTriangulateQuadsOnce)
{
	// Five vertices, a quad over four of them and one vertex nobody uses.
	CVornicGeometry* quad = MakeGeometry(m_doc, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {5, 5, 5}}, {{0, 1, 2, 3}});
	// Vertices without a polygons table tell the two ways of counting apart: the table holds 1
	// vertex, but 0 are used.
	CVornicGeometry* loose = CVornicGeometry::Create(m_doc);
	CVornicVerticiesTable* onlyVertices = CVornicVerticiesTable::Create(m_doc, false);
	onlyVertices->PushBack(1, 1, 1);
	loose->SetVerticiesTable(onlyVertices);
	CVornic3DObject* a = Object(quad);
	CVornicTextureCoordinatesTable* uv = CVornicTextureCoordinatesTable::Create(m_doc, false);
	for (int i = 0; i < 5; ++i)
		uv->PushBack(0, 0);
	a->SetTextureCoordinatesTable(uv);

	CVornicTablesCollection c;
	CVornicMatrix m;
	c.Add(a, m);
	c.Add(Object(loose), m);
	c.Add(a, m);
	// The quad gained its (0, 3, 2) triangle once, although the object was added twice.
	EXPECT_EQ(quad->PolygonsTable()->Size(), 2u);
	EXPECT_EQ(quad->PolygonsTable()->At(1)->VertexIndex(1), 3u);
	// Vertex 4 is missing because no polygon refers to it. The list is ascending, which the
	// bisection in IndexOf relies on.
	EXPECT_EQ(*c.m_usedIndexes[0], Sizes({0, 1, 2, 3}));

	// The expected list holds one number per entry, in the order of the calls: a, the loose
	// vertices, a again.
	struct Case
	{
		enumEntityType type;
		bool usedOnly;
		Sizes expected;
	};
	// A type that has no table here, such as eEntityType_OBJECT, gives an empty list and not a
	// zero per entry.
	const Case cases[] = {
		{eEntityType_VERTICES_TABLE, false, {5, 1, 5}},
		{eEntityType_VERTICES_TABLE, true, {4, 0, 4}}, // vertices without polygons use none
		{eEntityType_VERTICES_NORMALS_TABLE, true, {4, 0, 4}},
		{eEntityType_TEXTURE_COORDINATES_TABLE, false, {5, 0, 5}},
		{eEntityType_TEXTURE_COORDINATES_TABLE, true, {4, 0, 4}},
		{eEntityType_POLYGONS_TABLE, true, {2, 0, 2}}, // polygon counts ignore the flag
		{eEntityType_OBJECT, false, {}},
	};
	for (const Case& k : cases)
		EXPECT_EQ(c.TablesSizes(k.type, k.usedOnly), k.expected) << k.type << " " << k.usedOnly;
}

TEST(TablesCollectionIndexOf, BisectsAscendingLists)
{
	// For a value that is not in the list the result is the place where it would be inserted: 6
	// gives 2 and 10 gives 3, which is the size of the list. The result alone therefore does not
	// prove that the value is present, and it may lie one past the end.
	const CVornicTablesCollection::IndexList list{2, 5, 9};
	const std::pair<uint64_t, uint64_t> cases[] = {{5, 1}, {6, 2}, {1, 0}, {2, 0}, {9, 2}, {10, 3}, {UINT64_MAX, 3}};
	for (const auto& [value, expected] : cases)
		EXPECT_EQ(CVornicTablesCollection::IndexOf(value, list), expected) << value;
	EXPECT_EQ(CVornicTablesCollection::IndexOf(7, {}), 0u);
}

TEST_F(TablesCollection, SortByMaterialGroupsEntriesStablyAndRemapsObjects)
{
	CVornicMaterial* m1 = CVornicMaterial::Create(m_doc);
	CVornicMaterial* m2 = CVornicMaterial::Create(m_doc);
	// Slots are handed out at first appearance: m1 gets 1, null uses 0 and m2 gets 2. Before
	// sorting the entries therefore refer to slots 1, 0, 2, 0, 1.
	CVornicMaterial* byEntry[] = {m1, nullptr, m2, nullptr, m1};
	std::vector<CVornic3DObject*> objects;
	CVornicTablesCollection c;
	for (int i = 0; i < 5; ++i)
	{
		// Entry 2 has no geometry, so its empty used-index list has to travel with it to the last
		// place.
		CVornic3DObject* o = Object(i == 2 ? nullptr : Triangle());
		o->SetMaterial(byEntry[i]);
		objects.push_back(o);
		// The x offset carries the old entry number, which can be read back after sorting.
		CVornicMatrix m = CVornicMatrix::CreateTranslation(i, 0, 0);
		c.Add(o, m);
	}
	ASSERT_EQ(c.m_materialIndexes, Sizes({1, 0, 2, 0, 1}));
	// The address is kept to show that the list itself moves and is not rebuilt. Entry 0 ends up
	// at place 2.
	CVornicTablesCollection::IndexList* usedOfEntry0 = c.m_usedIndexes[0].get();

	c.SortByMaterial();
	// Each value is the old entry that now stands at that place. Slot 0 had entries 1 and 3, slot
	// 1 had 0 and 4, slot 2 had 2, and within a slot the old order is kept.
	const int expectedOld[] = {1, 3, 0, 4, 2};
	EXPECT_EQ(c.m_materialIndexes, Sizes({0, 0, 1, 1, 2}));
	for (int i = 0; i < 5; ++i)
	{
		const int old = expectedOld[i];
		EXPECT_EQ(c.m_objects[i], objects[old]) << i;
		EXPECT_EQ(c.m_matrices[i].M(0, 3), old) << i;
		EXPECT_EQ(c.m_geometries[i], objects[old]->Geometry()) << i;
		EXPECT_EQ(c.m_objectIndexMap.at(objects[old]), static_cast<uint64_t>(i));
	}
	// Used-index lists move with their entries.
	EXPECT_EQ(c.m_usedIndexes[2].get(), usedOfEntry0);
	EXPECT_TRUE(c.m_usedIndexes[4]->empty());
	// Only the entries are reordered. The materials keep their slots, so the stored slot numbers
	// remain valid.
	EXPECT_EQ(c.m_materials, std::vector<CVornicMaterial*>({nullptr, m1, m2}));
}

TEST_F(TablesCollection, LightEntriesListEachLightOnce)
{
	CVornicTablesCollection c;
	CVornicMatrix m = CVornicMatrix::CreateTranslation(0, 0, 4);
	// The cast selects the overload for light sources. The result 0 is also the index of the first
	// real entry, as s1 shows below, so it does not tell whether something was added.
	EXPECT_EQ(c.Add(static_cast<CVornicLightSource*>(nullptr), m), 0u);
	EXPECT_TRUE(c.m_lightSources.empty() && c.m_lightMatrices.empty());

	CVornicLight* light = CVornicLight::Create(m_doc, CVornicString(L"CVornicBasicPointLight"));
	CVornicLightSource* s1 = CVornicLightSource::Create(m_doc, true);
	CVornicLightSource* s2 = CVornicLightSource::Create(m_doc, true);
	// A source without a light still gets an entry and a matrix, but adds nothing to the list of
	// lights.
	CVornicLightSource* dark = CVornicLightSource::Create(m_doc, true);
	s1->SetLight(light);
	s2->SetLight(light);
	EXPECT_EQ(c.Add(s1, m), 0u);
	EXPECT_EQ(c.Add(s2, m), 1u);
	EXPECT_EQ(c.Add(dark, m), 2u);
	EXPECT_EQ(c.m_lights, std::vector<CVornicLight*>({light}));
	EXPECT_EQ(c.m_lightMatrices.size(), 3u);
	EXPECT_EQ(c.m_lightMatrices[1].M(2, 3), 4);
}

TEST_F(TablesCollection, CopiesOwnTheirUsedIndexLists)
{
	// The source is on the heap so that it can be deleted before the copies are read. Copies that
	// shared its used-index lists would then refer to freed memory.
	CVornicTablesCollection* source = new CVornicTablesCollection();
	CVornicMatrix m;
	source->Add(Object(Triangle()), m);
	CVornicTablesCollection copy(*source);
	CVornicTablesCollection assigned;
	assigned = *source;
	// Assigning to itself must not clear the lists before they are copied; the loop below reads
	// them back.
	assigned = assigned;
	EXPECT_NE(copy.m_usedIndexes[0].get(), source->m_usedIndexes[0].get());
	delete source;
	for (const CVornicTablesCollection* c : {&copy, &assigned})
	{
		EXPECT_EQ(*c->m_usedIndexes[0], Sizes({0, 1, 2}));
		EXPECT_EQ(c->m_materials.size(), 1u);
		EXPECT_EQ(c->m_objects.size(), 1u);
	}
}

} // namespace
