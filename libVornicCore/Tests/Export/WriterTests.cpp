/*
 * Checks what the writer base class offers to exporters: unique material names, the name suffix
 * for decals, and the tables collection that both are worked out from. The fixture makes a
 * document before a test and destroys it afterwards, and a stub writer gives access to the base
 * methods. The names are kept in the writer, so the order of calls matters: the list form adds to
 * the names already given, while the form with three arguments starts again from nothing. The last
 * test works on a collection alone, without a document.
 */
#include "Vornic3DObject.h"
#include "VornicDecal.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicMaterial.h"
#include "VornicTablesCollection.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace Vornic;

namespace
{

// Export just reports success and writes nothing, so the tests can call the inherited naming and
// decal methods without producing a file.
class TestWriter : public CVornicWriter
{
public:
	bool Export(CVornicString /*fileName*/) override { return true; }
};

class Exporting : public ::testing::Test
{
protected:
	void SetUp() override { m_doc = CVornicDocument::Create(true); }
	void TearDown() override
	{
		CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(m_doc);
		// The active document is cleared as well, so the next test does not start with the
		// destroyed one still set.
		CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
	}

	CVornicMaterial* Material(const wchar_t* name)
	{
		CVornicMaterial* material = CVornicMaterial::Create(m_doc);
		material->SetName(CVornicString(name));
		return material;
	}

	// A collection like a filled one: the default slot (null) and then the materials.
	static CVornicTablesCollection Collection(const std::vector<CVornicMaterial*>& materials)
	{
		// A new collection already holds null at index 0, so the first material given lands at
		// index 1.
		CVornicTablesCollection collection;
		// Just m_materials is filled. m_materialIndexMap stays as constructed, so these
		// collections suit calls that read the list.
		for (CVornicMaterial* material : materials)
			collection.m_materials.push_back(material);
		return collection;
	}

	static std::wstring Text(const CVornicString& s) { return s.toStdWString(); }

	CVornicDocument* m_doc = nullptr;
	TestWriter m_writer;
};

TEST_F(Exporting, UniqueNamesFromOneList)
{
	// The two lists run in parallel: expected[i] is the name given to the material made from
	// names[i].
	struct Case
	{
		std::vector<const wchar_t*> names;
		std::vector<const wchar_t*> expected;
	};
	// In the first row the second Steel takes Steel_2 and the third Steel_3, so the material
	// really called Steel_2 finds its name taken and becomes Steel_2_2. An empty name becomes
	// "material", and the characters ":", "<" and ">" become "_" before names are compared, which
	// is why a:b, a<b and a_b collide. Case counts: steel and Steel are two names.
	const Case cases[] = {
		{{L"Steel", L"Steel", L"Steel", L"Steel_2"}, {L"Steel", L"Steel_2", L"Steel_3", L"Steel_2_2"}},
		{{L"", L"a:b<c>", L"material", L""}, {L"material", L"a_b_c_", L"material_2", L"material_3"}},
		{{L"steel", L"Steel", L"a:b", L"a<b", L"a_b"}, {L"steel", L"Steel", L"a_b", L"a_b_2", L"a_b_3"}},
		// A taken candidate is passed over and the count goes on.
		{{L"Wood_2", L"Wood", L"Wood"}, {L"Wood_2", L"Wood", L"Wood_3"}},
	};
	for (const Case& c : cases)
	{
		// A new writer for each row, because the list form keeps earlier names: with a shared one,
		// Steel in the third row would clash with the first row's.
		TestWriter writer;
		std::vector<CVornicMaterial*> materials;
		for (const wchar_t* name : c.names)
			materials.push_back(Material(name));
		// The null entry shows that a list may contain one. It is taken out again before the check
		// so that index i fits expected[i].
		materials.insert(materials.begin() + 1, nullptr);
		writer.ComputeMaterialsUniqueNames(materials);
		materials.erase(materials.begin() + 1);
		for (size_t i = 0; i < materials.size(); ++i)
			EXPECT_EQ(Text(writer.UniqueName(materials[i])), c.expected[i]) << "case starting " << Text(c.names[0]) << ", " << i;
	}
}

TEST_F(Exporting, UniqueNamesOverCollections)
{
	CVornicMaterial* steel = Material(L"Steel");
	CVornicMaterial* steel2 = Material(L"Steel");
	CVornicMaterial* glass = Material(L"Glass");
	CVornicMaterial* glass2 = Material(L"Glass");

	CVornicTablesCollection main = Collection({steel});
	std::vector<CVornicTablesCollection> first{Collection({glass, steel})};
	std::vector<CVornicTablesCollection> second{Collection({steel2}), Collection({glass2})};

	// The collection first, then the first list in order, then the second; a material met again
	// keeps its name.
	m_writer.ComputeMaterialsUniqueNames(&main, &first, &second);
	EXPECT_EQ(Text(m_writer.UniqueName(steel)), L"Steel");
	EXPECT_EQ(Text(m_writer.UniqueName(glass)), L"Glass");
	EXPECT_EQ(Text(m_writer.UniqueName(steel2)), L"Steel_2");
	EXPECT_EQ(Text(m_writer.UniqueName(glass2)), L"Glass_2");

	// The list form only adds to the maps.
	CVornicMaterial* steel3 = Material(L"Steel");
	m_writer.ComputeMaterialsUniqueNames(std::vector<CVornicMaterial*>{steel3});
	EXPECT_EQ(Text(m_writer.UniqueName(steel3)), L"Steel_3");

	// A new computation starts afresh; null arguments are passed over.
	CVornicTablesCollection other = Collection({steel2});
	m_writer.ComputeMaterialsUniqueNames(&other, nullptr, nullptr);
	EXPECT_EQ(Text(m_writer.UniqueName(steel2)), L"Steel");
	// steel was not part of this computation, so the writer falls back on the material's own
	// UniqueName.
	EXPECT_EQ(Text(m_writer.UniqueName(steel)), Text(steel->UniqueName()));

	m_writer.ComputeMaterialsUniqueNames(nullptr, nullptr, &first);
	EXPECT_EQ(Text(m_writer.UniqueName(glass)), L"Glass");
	EXPECT_EQ(Text(m_writer.UniqueName(steel)), L"Steel");
	EXPECT_EQ(Text(m_writer.UniqueName(steel2)), Text(steel2->UniqueName()));

	// A bare nullptr would fit both pointer overloads, so the casts choose which one is called.
	m_writer.AddMaterialsUniqueNames(static_cast<CVornicTablesCollection*>(nullptr));
	m_writer.AddMaterialsUniqueNames(static_cast<std::vector<CVornicTablesCollection>*>(nullptr));
	EXPECT_EQ(Text(m_writer.UniqueName(nullptr)), L"");
}

TEST_F(Exporting, DecalSuffix)
{
	CVornicDecal* decal = CVornicDecal::Create(m_doc);
	// Non-null values that are not dereferenced here. They make it visible that the call writes
	// null to its output pointers instead of leaving them as they were.
	auto* staleDecal = reinterpret_cast<CVornicDecal*>(this);
	auto* staleTable = reinterpret_cast<CVornicTextureCoordinatesTable*>(this);

	CVornicTablesCollection none;
	CVornicDecal* outDecal = staleDecal;
	CVornicTextureCoordinatesTable* outTable = staleTable;
	EXPECT_EQ(Text(m_writer.AquireDecalInfo(none, &outDecal, &outTable)), L"");
	EXPECT_EQ(outDecal, nullptr);
	EXPECT_EQ(outTable, nullptr);

	CVornicTablesCollection nullFirst;
	// The first entry decides: with null there, the decal behind it gives no suffix.
	nullFirst.m_decals = {nullptr, decal};
	outDecal = staleDecal;
	EXPECT_EQ(Text(m_writer.AquireDecalInfo(nullFirst, &outDecal, &outTable)), L"");
	EXPECT_EQ(outDecal, nullptr);

	// A decal without a texture-coordinate table gives only the decal part.
	CVornicTablesCollection decalled;
	decalled.m_decals = {decal};
	outTable = staleTable;
	EXPECT_EQ(Text(m_writer.AquireDecalInfo(decalled, &outDecal, &outTable)), L"_DECALED_" + Text(decal->UniqueName()));
	EXPECT_EQ(outDecal, decal);
	EXPECT_EQ(outTable, nullptr);
	// Both output pointers may be null when the caller wants just the text.
	EXPECT_EQ(Text(m_writer.AquireDecalInfo(decalled, nullptr, nullptr)), L"_DECALED_" + Text(decal->UniqueName()));

	// The first object of the collection's map (in address order) is asked for the decal's texture
	// coordinates, whichever object was added first; their name is appended too.
	CVornic3DObject* one = CVornic3DObject::Create(m_doc);
	CVornic3DObject* other = CVornic3DObject::Create(m_doc);
	// std::less gives a total order even for unrelated pointers, and it is the order in which the
	// std::map below sorts its keys.
	CVornic3DObject* lowest = std::min(one, other, std::less<CVornic3DObject*>());
	CVornic3DObject* highest = lowest == one ? other : one;
	CVornicTextureCoordinatesTable* decalTable = CVornicTextureCoordinatesTable::Create(m_doc, false);
	lowest->SetDecalTextureCoordinatesTable(decalTable, 0);
	EXPECT_EQ(lowest->DecalTextureCoordinatesTable(decal), decalTable);
	decalled.m_objectIndexMap = {{highest, 0}, {lowest, 1}};
	EXPECT_EQ(Text(m_writer.AquireDecalInfo(decalled, &outDecal, &outTable)),
		L"_DECALED_" + Text(decal->UniqueName()) + L"_DECALED_" + Text(decalTable->UniqueName()));
	EXPECT_EQ(outTable, decalTable);
	// The table of a later key is not looked for, nor that of any key after a null first one.
	lowest->SetDecalTextureCoordinatesTable(nullptr, 0);
	CVornicTextureCoordinatesTable* laterTable = CVornicTextureCoordinatesTable::Create(m_doc, false);
	highest->SetDecalTextureCoordinatesTable(laterTable, 0);
	for (const std::map<CVornic3DObject*, uint64_t>& objects :
		{std::map<CVornic3DObject*, uint64_t>{{highest, 0}, {lowest, 1}}, std::map<CVornic3DObject*, uint64_t>{{nullptr, 0}, {highest, 1}}})
	{
		decalled.m_objectIndexMap = objects;
		outTable = staleTable;
		EXPECT_EQ(Text(m_writer.AquireDecalInfo(decalled, &outDecal, &outTable)), L"_DECALED_" + Text(decal->UniqueName()));
		EXPECT_EQ(outTable, nullptr);
	}
	highest->SetDecalTextureCoordinatesTable(nullptr, 0);
}

TEST_F(Exporting, BaseExportsNoSceneNode)
{
	// TestWriter does not override ExportSceneNode, so this reaches the base version, which
	// answers false.
	EXPECT_FALSE(m_writer.ExportSceneNode(nullptr, CVornicString(L"out.obj"), true));
}

TEST(TablesCollection, FreshCopyAndReset)
{
	CVornicTablesCollection collection;
	ASSERT_EQ(collection.m_materials.size(), 1u);
	EXPECT_EQ(collection.m_materials[0], nullptr);
	ASSERT_EQ(collection.m_materialIndexMap.size(), 1u);
	EXPECT_EQ(collection.m_materialIndexMap.at(nullptr), 0u);

	// Serves as a distinct non-null pointer value for the comparisons; no real material is needed.
	auto* material = reinterpret_cast<CVornicMaterial*>(&collection);
	collection.SetDefaultMaterial(material);
	EXPECT_EQ(collection.m_materials[0], material);
	// SetDefaultMaterial replaces slot 0 but adds no entry for the new default to the index map.
	EXPECT_EQ(collection.m_materialIndexMap.count(material), 0u);

	// The lists are held by unique_ptr, so a copy of the collection must clone them. The checks on
	// copy and assigned come after their source was emptied or deleted, to show that nothing is
	// shared.
	collection.m_usedIndexes.push_back(std::make_unique<CVornicTablesCollection::IndexList>(CVornicTablesCollection::IndexList{2, 5, 9}));
	collection.m_materialIndexes.push_back(0);
	auto copy = std::make_unique<CVornicTablesCollection>(collection);
	// Assigning a collection to itself must not lose its lists.
	collection = collection;
	ASSERT_EQ(collection.m_usedIndexes.size(), 1u);
	// Destroy removes even the default slot, so the next SetDefaultMaterial has nothing to replace
	// and adds nothing. Reset, tested below, returns to the freshly constructed state with one
	// null slot.
	collection.Destroy();
	EXPECT_TRUE(collection.m_materials.empty());
	collection.SetDefaultMaterial(material);
	EXPECT_TRUE(collection.m_materials.empty());

	ASSERT_EQ(copy->m_usedIndexes.size(), 1u);
	EXPECT_EQ(*copy->m_usedIndexes[0], (CVornicTablesCollection::IndexList{2, 5, 9}));
	EXPECT_EQ(copy->m_materials[0], material);

	CVornicTablesCollection assigned;
	assigned = *copy;
	copy.reset();
	EXPECT_EQ(*assigned.m_usedIndexes[0], (CVornicTablesCollection::IndexList{2, 5, 9}));
	assigned.Reset();
	EXPECT_TRUE(assigned.m_usedIndexes.empty());
	EXPECT_TRUE(assigned.m_materialIndexes.empty());
	ASSERT_EQ(assigned.m_materials.size(), 1u);
	EXPECT_EQ(assigned.m_materials[0], nullptr);
	EXPECT_EQ(assigned.m_materialIndexMap.size(), 1u);
}

} // namespace
