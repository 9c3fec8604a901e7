/*
 * Checks what a 3D object reports about itself: the definition strings built from its tables and
 * material, its response to a material while it is a portal, and the bounding boxes listed for its
 * subtree. Each test builds its objects in the fixture's m_doc, changes them through setters and
 * compares the getters' answers.
 */
#include "SceneNodeFixture.h"

#include "VornicMaterial.h"
#include "VornicPolyLinesTable.h"
#include "VornicTextureCoordinatesTable.h"

using namespace Vornic;

namespace SceneNodeTest
{
namespace
{

// The definition strings embed IDs in this text form, so expected strings can be put together from
// live tables.
CVornicString Text(const CVornicEntity* entity)
{
	return static_cast<CVornicString>(entity->ID());
}

// The definition strings name the shown tables by their ID texts; an absent table leaves its
// letter alone, and so does an empty polyline table.
TEST_F(SceneNodes, DefinitionIDsNameTheTablesTheObjectShows)
{
	CVornic3DObject* bare = CVornic3DObject::Create(m_doc);
	EXPECT_EQ(bare->GeometyDefinitionID(), CVornicString(L"VNPTL"));
	EXPECT_EQ(bare->Geometry2DDefinitionID(), CVornicString());

	CVornic3DObject* object = CVornic3DObject::Create(m_doc);
	CVornicGeometry* g = CVornicGeometry::CreateBox(m_doc);
	// This table holds no lines, so the expected string still ends in a bare L.
	g->SetPolyLinesTable(CVornicPolyLinesTable::Create(m_doc));
	object->SetGeometry(g);
	CVornicTextureCoordinatesTable* uv = CVornicTextureCoordinatesTable::Create(m_doc, true);
	object->SetTextureCoordinatesTable(uv);
	const CVornicString shown = CVornicString(L"V") + Text(g->VerticiesTable()) + L"N" + Text(g->VerticiesNormalsTable()) + L"P" +
		Text(g->PolygonsTable()) + L"T" + Text(uv) + L"L";
	EXPECT_EQ(object->GeometyDefinitionID(), shown);
	// Without a material, M is followed by the text of a default ID instead of standing alone.
	EXPECT_EQ(object->GeometyWithMaterialDefinitionID(), shown + L"M" + static_cast<CVornicString>(CVornicID()));
	CVornicMaterial* material = CVornicMaterial::Create(m_doc);
	object->SetMaterial(material);
	EXPECT_EQ(object->GeometyWithMaterialDefinitionID(), shown + L"M" + Text(material));
}

TEST_F(SceneNodes, APortalObjectKeepsItsMaterial)
{
	CVornic3DObject* object = CVornic3DObject::Create(m_doc);
	object->SetIsPortal(true);
	object->SetMaterial(CVornicMaterial::Create(m_doc));
	// SetMaterial has no effect while the portal flag is set; once it is cleared, the next call
	// works.
	EXPECT_EQ(object->Material(), nullptr);
	object->SetIsPortal(false);
	CVornicMaterial* material = CVornicMaterial::Create(m_doc);
	object->SetMaterial(material);
	EXPECT_EQ(object->Material(), material);
}

// The object's own box follows its children's; listing with 3D objects excluded, or of a hidden
// object, gives none.
TEST_F(SceneNodes, ObjectBoxesFollowTheChildrenAndTheExclusions)
{
	CVornic3DObject* parent = CVornic3DObject::Create(m_doc);
	parent->SetGeometry(CVornicGeometry::CreateBox(m_doc));
	CVornic3DObject* child = CVornic3DObject::Create(m_doc);
	child->SetGeometry(CVornicGeometry::CreateBox(m_doc));
	child->SetParent(parent);
	child->SetLocalMatrix(Translation(10, 0, 0));

	std::vector<CVornicBoundingBox> boxes;
	parent->ListBoundingBoxes(boxes, 0);
	ASSERT_EQ(boxes.size(), 2u);
	// The child comes first: its unit box starts at -0.5 and is moved by 10, giving 9.5.
	EXPECT_EQ(boxes[0].Min().X(), 9.5);
	EXPECT_EQ(boxes[1].Min().X(), -0.5);

	boxes.clear();
	// The second argument is a mask of entity types to leave out.
	parent->ListBoundingBoxes(boxes, eEntityType_OBJECT);
	EXPECT_TRUE(boxes.empty());
	parent->Hide();
	parent->ListBoundingBoxes(boxes, 0);
	EXPECT_TRUE(boxes.empty());
}

} // namespace
} // namespace SceneNodeTest
