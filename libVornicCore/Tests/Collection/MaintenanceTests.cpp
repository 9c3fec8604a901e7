/*
 * Runs the document-wide upkeep passes on small scenes: applying the length unit, baking texture
 * placement into coordinates, retiring and repairing materials, deleting and restoring, gathering
 * entities and generating normals. A test builds nodes and materials in m_doc, calls a pass on the
 * document, then reads the outcome back from matrices, tables, names and flags. The unit and
 * texture passes are also repeated, because their flags and the state they leave behind must keep
 * a second run from applying the same change twice.
 */
#include "CollectionFixture.h"

#include "VornicBasicCamera.h"
#include "VornicBasicGeneralMaterial.h"
#include "VornicCamera.h"
#include "VornicDocumentInstance.h"
#include "VornicColor.h"
#include "VornicMaterial.h"
#include "VornicMaterialFixVisitor.h"
#include "VornicTablesCollection.h"
#include "VornicTexture.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Vornic;
using VornicTest::DocumentTest;

namespace
{

class Maintenance : public DocumentTest
{
protected:
	// A material whose main texture carries the placement.
	CVornicMaterial* TexturedMaterial(double angle, double u, double v)
	{
		CVornicMaterial* material = CVornicMaterial::Create(m_doc);
		CVornicBasicGeneralMaterial* general = material->BasicMaterialAsGeneralMaterial();
		CVornicTexture texture(CVornicString(L"wood.png"));
		// The angle is in radians; the quarter-turn case passes M_PI / 2. The placement is
		// complete before the hand-over below, since this local texture ends with the function.
		texture.SetAngle(angle);
		texture.SetScale(u, v);
		general->SetTexture(texture, eTextureType_COLOR);
		general->SetEnabled(eTextureType_COLOR, true);
		return material;
	}

	// Fills one entry per pair in the order given, so pair i belongs to vertex i of the geometry
	// that uses the table.
	CVornicTextureCoordinatesTable* Coordinates(std::initializer_list<std::pair<double, double>> uvs)
	{
		CVornicTextureCoordinatesTable* table = CVornicTextureCoordinatesTable::Create(m_doc, false);
		for (const auto& [u, v] : uvs)
			table->PushBack(u, v);
		return table;
	}
};

TEST_F(Maintenance, UnitIsAppliedOnceToTheSingleTransformRoot)
{
	m_doc->SetOriginalLengthUnit(static_cast<enumLengthUnit>(3));
	// The expectations below are worked out for a factor of 0.001, so the test stops here if unit
	// code 3 maps to anything else.
	ASSERT_EQ(CVornicUnit::ToDefaultLenght(m_doc->OriginalLengthUnit()), 0.001);
	// Without roots nothing is scaled and the flag stays clear.
	m_doc->ApplyUnitToDocument();
	EXPECT_FALSE(m_doc->OriginalLengthUnitRecord().AllUnitsApplied());

	CVornicTransformNode* root = Group();
	// The offset of 1000 shows the order of scale and placement: scaled afterwards it becomes 1000
	// * 0.001 = 1, scaled beforehand it would stay 1000.
	root->SetLocalMatrix(CVornicMatrix::CreateTranslation(1000, 0, 0));
	CVornicTransformNode* group = Group(root);
	CVornicCamera* camera = CVornicCamera::Create(m_doc);
	camera->SetParent(group);
	// Read before the unit is applied, as the later check compares the scaled view with this
	// distance.
	const double distance = camera->ComputeBasicCamera().DistanceFromTarget();
	m_doc->ApplyUnitToDocument();
	EXPECT_TRUE(m_doc->OriginalLengthUnitRecord().AllUnitsApplied());
	// The scale acts after the root's own placement.
	EXPECT_DOUBLE_EQ(root->LocalTransform()->Matrix().M(0, 3), 1);
	EXPECT_DOUBLE_EQ(root->LocalTransform()->Matrix().M(0, 0), 0.001);
	// A single transform root takes the scale into its own matrix, so no parent is put above it.
	EXPECT_EQ(root->Parent(false), nullptr);
	// A camera inside a group is kept, and its view scaled.
	EXPECT_FALSE(camera->IsDeleted());
	EXPECT_DOUBLE_EQ(camera->ComputeBasicCamera().DistanceFromTarget(), distance * 0.001);

	// With the flag set a further call must do nothing; scaling again would give 0.001 * 0.001 =
	// 0.000001.
	m_doc->ApplyUnitToDocument();
	EXPECT_DOUBLE_EQ(root->LocalTransform()->Matrix().M(0, 0), 0.001);
}

TEST_F(Maintenance, UnitGathersSeveralRootsUnderANewNode)
{
	m_doc->SetOriginalLengthUnit(static_cast<enumLengthUnit>(3));
	// Two roots of different types: a plain object and a transform node. Neither can stand for the
	// whole scene, so the scale has to go on a common parent.
	CVornic3DObject* a = Object(nullptr);
	CVornicTransformNode* b = Group();
	a->SetVisibilityInObjectTree(false, false);
	b->SetVisibilityInObjectTree(false, false);
	m_doc->ApplyUnitToDocument();
	CVornicSceneNode* top = a->Parent(false);
	ASSERT_NE(top, nullptr);
	EXPECT_EQ(b->Parent(false), top);
	EXPECT_NE(dynamic_cast<CVornicTransformNode*>(top), nullptr);
	EXPECT_DOUBLE_EQ(top->LocalTransform()->Matrix().M(2, 2), 0.001);
	EXPECT_FALSE(top->IsVisibleInObjectTree()); // neither root was shown in the object tree

	// Units of factor 1, or past the table, only set the flag.
	for (int unit : {6, 20, 500})
	{
		// A new document for each unit, because the applied flag belongs to the document and is
		// already set in m_doc.
		CVornicDocument* doc = NewDocument();
		doc->SetOriginalLengthUnit(static_cast<enumLengthUnit>(unit));
		CVornicTransformNode* only = Group(nullptr, doc);
		doc->ApplyUnitToDocument();
		EXPECT_TRUE(doc->OriginalLengthUnitRecord().AllUnitsApplied()) << unit;
		// The group was never given a matrix, and a pass that has nothing to scale must not create
		// a transform for it.
		EXPECT_EQ(only->LocalTransform(), nullptr) << unit;
	}
}

TEST_F(Maintenance, TexturePlacementIsBakedIntoPrivateCoordinates)
{
	CVornicMaterial* scaled = TexturedMaterial(0, 2, 3);
	CVornic3DObject* a = Object(Triangle());
	CVornic3DObject* b = Object(Triangle());
	CVornicTextureCoordinatesTable* shared = Coordinates({{0.5, 0.5}});
	a->SetTextureCoordinatesTable(shared);
	b->SetTextureCoordinatesTable(shared);
	m_doc->UseTextureAttributesIn(a, scaled->BasicMaterialAsGeneralMaterial());
	// The table serves both a and b, so a has to end up with another one; writing in place would
	// move b's texture too. The scale gives 0.5 * 2 = 1 and 0.5 * 3 = 1.5.
	ASSERT_NE(a->TextureCoordinatesTable(), shared);
	EXPECT_DOUBLE_EQ(a->TextureCoordinatesTable()->At(0)->U(), 1);
	EXPECT_DOUBLE_EQ(a->TextureCoordinatesTable()->At(0)->V(), 1.5);
	EXPECT_EQ(shared->At(0)->U(), 0.5); // the other object keeps its coordinates

	// A neutral placement (within 1e-9) leaves the shared table alone.
	CVornicMaterial* neutral = TexturedMaterial(1e-10, 1 + 1e-10, 1);
	// Angle and U scale are both off by 1e-10, a tenth of the tolerance, so b is treated as having
	// no placement at all.
	m_doc->UseTextureAttributesIn(b, neutral->BasicMaterialAsGeneralMaterial());
	EXPECT_EQ(b->TextureCoordinatesTable(), shared);
	EXPECT_EQ(shared->At(0)->V(), 0.5);

	// A quarter turn after the scale.
	CVornicMaterial* turned = TexturedMaterial(M_PI / 2, 2, 1);
	CVornic3DObject* c = Object(Triangle());
	c->SetTextureCoordinatesTable(Coordinates({{1, 0}}));
	m_doc->UseTextureAttributesIn(c, turned->BasicMaterialAsGeneralMaterial());
	// Scaling (1, 0) by (2, 1) gives (2, 0), and the quarter turn takes that to (0, 2). Turning
	// first would give (0, 1), which the V scale of 1 leaves alone, so V = 2 proves the order. The
	// cosine of M_PI / 2 is not exactly zero, hence the tolerance.
	EXPECT_NEAR(c->TextureCoordinatesTable()->At(0)->U(), 0, 1e-12);
	EXPECT_NEAR(c->TextureCoordinatesTable()->At(0)->V(), 2, 1e-12);
}

TEST_F(Maintenance, TextureAttributesAreUsedAndResetAlternately)
{
	CVornicMaterial* scaled = TexturedMaterial(0, 2, 2);
	CVornic3DObject* a = Object(Triangle());
	a->SetMaterial(scaled);
	a->SetTextureCoordinatesTable(Coordinates({{1, 1}}));
	m_doc->UseTexturesAttributes();
	// The used flag is already set, so this call must not bake again: U stays 1 * 2 = 2 and does
	// not become 4.
	m_doc->UseTexturesAttributes();
	EXPECT_DOUBLE_EQ(a->TextureCoordinatesTable()->At(0)->U(), 2);
	EXPECT_TRUE(m_doc->TexturesAttributesUsedFlag());

	// The placement now lives in the coordinates, so the texture goes back to scale 1. The reset
	// also clears the used flag, which lets the baking pass run again.
	m_doc->ResetTexturesAttributes();
	const CVornicTexture& texture = scaled->BasicMaterialAsGeneralMaterial()->Texture(eTextureType_COLOR, false);
	EXPECT_EQ(texture.UScale(), 1);
	EXPECT_FALSE(m_doc->TexturesAttributesUsedFlag());
	EXPECT_TRUE(m_doc->TexturesAttributesResetFlag());
	// Baking again finds nothing to apply.
	m_doc->UseTexturesAttributes();
	EXPECT_DOUBLE_EQ(a->TextureCoordinatesTable()->At(0)->U(), 2);
}

TEST_F(Maintenance, TexturesPathGoesToEveryReferencedTexture)
{
	CVornicMaterial* material = TexturedMaterial(0, 1, 1);
	Object(nullptr)->SetMaterial(material);
	m_doc->SetTexturesPath(CVornicString(L"maps\\wood"));
	const CVornicTexture& texture = material->BasicMaterialAsGeneralMaterial()->Texture(eTextureType_COLOR, true);
	// Backslashes become forward slashes and a closing slash is added, so a file name can be
	// appended directly.
	EXPECT_EQ(texture.Path().toStdWString(), L"maps/wood/");
}

TEST_F(Maintenance, UnusedMaterialsRetireButTheDefaultStays)
{
	CVornicMaterial* used = CVornicMaterial::Create(m_doc);
	CVornicMaterial* hiddenOnly = CVornicMaterial::Create(m_doc);
	CVornicMaterial* unused = CVornicMaterial::Create(m_doc);
	Object(nullptr)->SetMaterial(used);
	CVornic3DObject* hidden = Object(nullptr);
	hidden->SetMaterial(hiddenOnly);
	// A hidden object does not count as a user: its material is retired although the object still
	// refers to it.
	hidden->Hide();
	m_doc->DeleteUnsedMaterials();
	EXPECT_FALSE(used->IsDeleted());
	EXPECT_TRUE(hiddenOnly->IsDeleted());
	EXPECT_TRUE(unused->IsDeleted());
	// No object uses material 0 either, yet it is kept as the default.
	EXPECT_FALSE(m_doc->Materials(0)->IsDeleted());
}

TEST_F(Maintenance, FixMaterialsGivesEveryObjectASafelyNamedMaterial)
{
	CVornic3DObject* bare1 = Object(nullptr);
	CVornic3DObject* bare2 = Object(nullptr);
	CVornicMaterial* nameless = CVornicMaterial::Create(m_doc);
	nameless->SetName(CVornicString(L""));
	nameless->DiffuseColor() = CVornicColor(0.9, 0.5, 0, 1);
	Object(nullptr)->SetMaterial(nameless);
	CVornicMaterial* unsafe = CVornicMaterial::Create(m_doc);
	unsafe->SetName(CVornicString(L"a*b\\c/d:e<f>g?h\"i|j\tk"));
	Object(nullptr)->SetMaterial(unsafe);

	m_doc->FixMaterials();
	ASSERT_NE(bare1->Material(), nullptr);
	EXPECT_EQ(bare1->Material(), bare2->Material()); // one default per traversal
	// Searching backwards from position 0 can match only at the start, so this tests the prefix
	// and leaves the rest of the name open.
	EXPECT_EQ(bare1->Material()->Name().toStdWString().rfind(L"DefaultMaterial~", 0), 0u);
	// An empty name is replaced by the diffuse colour in 0 to 255: 0.9 * 255 = 229.5 rounds to 230
	// and 0.5 * 255 = 127.5 to 128. Alpha is left out.
	EXPECT_EQ(nameless->Name().toStdWString(), L"230,128,0");
	// Reserved characters are swapped one for one, with both slashes becoming an underscore, while
	// the tab is dropped.
	EXPECT_EQ(unsafe->Name().toStdWString(), L"a#b_c_d-e[f]g%h'i^jk");
	for (const wchar_t* dots : {L".", L"..", L"\x01.."})
		EXPECT_TRUE(CVornicMaterialFixVisitor::SafeMaterialName(CVornicString(dots)).IsEmpty()) << dots;
	EXPECT_EQ(CVornicMaterialFixVisitor::SafeMaterialName(CVornicString(L"...")).toStdWString(), L"...");
}

TEST_F(Maintenance, MarkAsDeletedRestoresOnlyWhatItDeleted)
{
	CVornicTransformNode* live = Group();
	CVornicTransformNode* before = Group();
	// Deleted on its own before the document pass, so that pass must not claim it by setting its
	// traversal mark. The mark decides which nodes the later restore brings back.
	before->MarkAsDeleted(true);
	m_doc->MarkAsDeleted(true);
	EXPECT_TRUE(live->IsDeleted() && live->WasDeletedByIDTraversal());
	EXPECT_FALSE(before->WasDeletedByIDTraversal());
	m_doc->MarkAsDeleted(false);
	EXPECT_FALSE(live->IsDeleted() || live->WasDeletedByIDTraversal());
	EXPECT_TRUE(before->IsDeleted());
}

TEST_F(Maintenance, ReferencedEntitiesAndTablesCollection)
{
	CVornic3DObject* rootObject = Object(Triangle());
	CVornicTransformNode* group = Group();
	CVornic3DObject* inner = Object(Triangle(), group);
	CVornic3DObject* nested = Object(nullptr, inner);
	// Each once, in the order of discovery: roots in table order, then what lies below them.
	std::vector<CVornicEntity*> objects;
	m_doc->ListAllReferencedEntities(objects, eEntityType_OBJECT);
	// rootObject was made first but comes last, because transform nodes precede 3D objects among
	// the roots.
	EXPECT_EQ(objects, std::vector<CVornicEntity*>({inner, nested, rootObject}));
	std::set<CVornicEntity*> asSet;
	m_doc->ListAllReferencedEntities(asSet, eEntityType_OBJECT);
	EXPECT_EQ(asSet.size(), 3u);

	CVornicTablesCollection collection;
	CVornicMatrix start;
	m_doc->LoadIntoTablesCollection(collection, start, nullptr);
	EXPECT_EQ(collection.m_objects.size(), 3u);
	// None of the three objects was given a material here, yet index 0 holds the document's
	// default.
	EXPECT_EQ(collection.m_materials[0], m_doc->Materials(0));
}

TEST_F(Maintenance, NormalsAreGeneratedThroughPlacedDocuments)
{
	CVornicDocument* placed = NewDocument();
	CVornicGeometry* there = MakeGeometry(placed, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
	// Cleared so that a table found after the pass must have been generated by it.
	there->SetVerticiesNormalsTable(nullptr);
	CVornicGeometry* here = MakeGeometry(m_doc, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {{0, 1, 2}});
	here->SetVerticiesNormalsTable(nullptr);
	// The two documents place each other.
	CVornicDocumentInstance::Create(m_doc)->SetDefinitionDocument(placed);
	CVornicDocumentInstance::Create(placed)->SetDefinitionDocument(m_doc);
	// Called on m_doc alone: the other document's normals can only come through the instance, and
	// the walk must still end although the documents refer to each other.
	m_doc->GenerateNormals(false);
	ASSERT_NE(here->VerticiesNormalsTable(), nullptr);
	ASSERT_NE(there->VerticiesNormalsTable(), nullptr);
	EXPECT_EQ(there->VerticiesNormalsTable()->Size(), 3u);
}

} // namespace
