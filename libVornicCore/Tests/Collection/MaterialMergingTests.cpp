/*
 * Checks how materials with equal properties are folded together and how missing texture
 * coordinates are filled in. IdentifyRedundantMaterials works on a plain list, which it shrinks to
 * the survivors while a map records the copies of each; MergeIdenticalMaterials acts on a
 * document, moving objects to the survivor and marking the copy deleted. The projection test
 * covers coordinate tables that are empty, already filled, or tied to a geometry without vertices.
 */
#include "CollectionFixture.h"

#include "VornicColor.h"
#include "VornicMaterial.h"

#include <gtest/gtest.h>

#include <map>

using namespace Vornic;
using VornicTest::DocumentTest;

namespace
{

// A material of another kind with the same properties as a general one.
class OtherKindMaterial : public CVornicMaterial
{
public:
	// The reported kind is the one thing overridden, so a failure to fold such a material can only
	// come from its kind.
	CVornicString MaterialType() const override { return CVornicString(L"OtherKind"); }
};

using Materials = std::vector<CVornicMaterial*>;
using Redundant = std::map<CVornicMaterial*, Materials>;

class MaterialMerging : public DocumentTest
{
protected:
	// Only red varies, so two calls with the same value give materials that should count as
	// identical.
	CVornicMaterial* Coloured(double red)
	{
		CVornicMaterial* material = CVornicMaterial::Create(m_doc);
		material->DiffuseColor() = CVornicColor(red, 0.5, 0.5, 1);
		return material;
	}
};

TEST_F(MaterialMerging, IdenticalMaterialsOfOneKindFoldIntoTheFirst)
{
	CVornicMaterial* first = Coloured(0.2);
	CVornicMaterial* second = Coloured(0.2);
	CVornicMaterial* different = Coloured(0.9);
	CVornicMaterial* third = Coloured(0.2);
	auto* other = new OtherKindMaterial();
	other->Store(m_doc);
	other->DiffuseColor() = CVornicColor(0.2, 0.5, 0.5, 1);

	// The nulls must be dropped as well: seven entries shrink to first, different and other.
	Materials list{nullptr, first, second, different, nullptr, third, other};
	// A stale entry, put in to show that the map is rebuilt and not added to.
	Redundant redundant{{different, {first}}};
	CVornicDocument::IdentifyRedundantMaterials(list, redundant);
	ASSERT_EQ(list.size(), 3u);
	// The survivors are looked up one by one, as their order in the list is not part of the check.
	EXPECT_NE(std::find(list.begin(), list.end(), first), list.end());
	EXPECT_NE(std::find(list.begin(), list.end(), different), list.end());
	EXPECT_NE(std::find(list.begin(), list.end(), other), list.end());
	// Copies keep their list order, and a material without copies gets no key.
	EXPECT_EQ(redundant, Redundant({{first, {second, third}}}));

	Materials one{first};
	CVornicDocument::IdentifyRedundantMaterials(one, redundant);
	EXPECT_EQ(one, Materials({first}));
	// A list of one has nothing to fold, but the result of the previous call must still be
	// cleared.
	EXPECT_TRUE(redundant.empty());
}

TEST_F(MaterialMerging, MergeMovesUsersAndRetiresTheCopies)
{
	CVornicMaterial* kept = Coloured(0.3);
	CVornicMaterial* copy = Coloured(0.3);
	CVornic3DObject* a = Object(nullptr);
	CVornic3DObject* b = Object(nullptr);
	a->SetMaterial(kept);
	b->SetMaterial(copy);
	CVornicMaterial* defaultMaterial = m_doc->Materials(0);
	m_doc->MergeIdenticalMaterials();
	EXPECT_EQ(a->Material(), kept);
	EXPECT_EQ(b->Material(), kept);
	EXPECT_TRUE(copy->IsDeleted());
	EXPECT_FALSE(kept->IsDeleted());
	// The table keeps its default at index 0 and every entry in place.
	EXPECT_EQ(m_doc->Materials(0), defaultMaterial);
	// The retired copy is only marked deleted. Taking it out of the table would shift later
	// entries and break lookups by ID index.
	EXPECT_EQ(m_doc->Materials(copy->ID().Index()), copy);
}

TEST_F(MaterialMerging, MissingCoordinatesGetASharedBoxProjection)
{
	CVornicGeometry* cube = CVornicGeometry::CreateBox(m_doc);
	CVornicTextureCoordinatesTable* empty = CVornicTextureCoordinatesTable::Create(m_doc, false);
	std::vector<CVornic3DObject*> group;
	for (int i = 0; i < 3; ++i)
	{
		// Three objects share both the cube and the empty table, so one projection has to serve
		// them all.
		group.push_back(Object(cube));
		group.back()->SetTextureCoordinatesTable(empty);
	}
	// Already textured: the group is left as it is.
	CVornicGeometry* textured = Triangle();
	CVornicTextureCoordinatesTable* uv = CVornicTextureCoordinatesTable::Create(m_doc, false);
	for (int i = 0; i < 3; ++i)
		uv->PushBack(0.25, 0.25);
	CVornic3DObject* ready = Object(textured);
	ready->SetTextureCoordinatesTable(uv);
	// No vertices: nothing to project.
	CVornicGeometry* hollow = CVornicGeometry::Create(m_doc);
	hollow->SetVerticiesTable(CVornicVerticiesTable::Create(m_doc, false));
	CVornic3DObject* nothing = Object(hollow);
	CVornicTextureCoordinatesTable* stillEmpty = CVornicTextureCoordinatesTable::Create(m_doc, false);
	nothing->SetTextureCoordinatesTable(stillEmpty);

	std::set<CVornicTextureCoordinatesTable*> generated;
	m_doc->GenerateTextureCoordinatesForThoseWithNone(&generated);
	// Reports just the table that was filled, neither the one with coordinates nor the one with no
	// vertices to project.
	EXPECT_EQ(generated, std::set<CVornicTextureCoordinatesTable*>({empty}));
	ASSERT_GT(empty->Size(), 0u);
	EXPECT_EQ(empty->Size(), cube->VerticiesTable()->Size());
	for (unsigned long i = 0; i < empty->Size(); ++i)
	{
		EXPECT_GE(empty->At(i)->U(), -1e-9);
		EXPECT_LE(empty->At(i)->U(), 1 + 1e-9);
	}
	// The table is filled in place, which keeps the objects sharing it.
	for (CVornic3DObject* o : group)
		EXPECT_EQ(o->TextureCoordinatesTable(), empty);
	EXPECT_EQ(uv->At(0)->U(), 0.25);
	EXPECT_EQ(stillEmpty->Size(), 0u);
	// The set is optional; a caller that does not need the report passes null.
	m_doc->GenerateTextureCoordinatesForThoseWithNone(nullptr);
}

} // namespace
