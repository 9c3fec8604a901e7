/*
 * Checks which materials a document traversal gathers and how FixMaterials rewrites materials and
 * names. The collecting tests build a small scene, run a visitor configured by two flags over the
 * document and compare the returned pointers. The fixing tests run FixMaterials and then read the
 * materials back through the same objects, because a fix may replace the description a material
 * holds. Assignments come before deletion marks, so a deleted material or node still has its place
 * in the scene when the traversal starts.
 */
#include "../SceneNodes/SceneNodeFixture.h"
#include "VornicBasicGeneralMaterial.h"
#include "VornicColor.h"
#include "VornicCommonBasicMaterial.h"
#include "VornicMaterial.h"
#include "VornicMaterialVisitor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

using namespace Vornic;

namespace
{

// A description kind outside the common model; its general approximation is orange.
class ForeignMaterial : public CVornicBasicMaterial
{
public:
	CVornicString MaterialType() const override { return CVornicString(L"TestForeignMaterial"); }
	CVornicBasicMaterial* CreateCopy() const override { return new ForeignMaterial(*this); }
	void ParameterChanged(CVornicString, CVornicVariantValue&) override {}
	// The colour doubles as a probe: the fix test looks for 1, 0.5, 0 in the replaced description
	// and for the name made from it.
	CVornicBasicGeneralMaterial* ApproximateToVornicGeneralMaterial() const override
	{
		CVornicBasicGeneralMaterial* general = CVornicBasicGeneralMaterial::Create();
		general->SetColor(CVornicColor(1, 0.5, 0, 1), true);
		return general;
	}
};

class MaterialVisitors : public SceneNodeTest::SceneNodes
{
protected:
	CVornic3DObject* ObjectWith(CVornicMaterial* material, CVornicSceneNode* parent = nullptr)
	{
		CVornic3DObject* object = Triangle(parent);
		object->SetMaterial(material);
		return object;
	}

	// A fresh visitor serves each call, so results from one flag combination can't leak into the
	// next.
	static std::vector<CVornicMaterial*> Collect(CVornicDocument* document, bool skipDeleted, bool sceneOnly)
	{
		CVornicMaterialVisitor visitor(skipDeleted, sceneOnly);
		TraverseDocumentWith(visitor, document);
		return visitor.Materials();
	}

	static bool Has(const std::vector<CVornicMaterial*>& list, CVornicMaterial* material)
	{
		// Comparing with 1 rejects a material listed twice as well as one that is absent.
		return std::count(list.begin(), list.end(), material) == 1;
	}
};

} // namespace

TEST_F(MaterialVisitors, CollectsUsedAndTableMaterialsByTheFlags)
{
	CVornicMaterial* used = CVornicMaterial::Create(m_doc);
	CVornicMaterial* unused = CVornicMaterial::Create(m_doc);
	CVornicMaterial* deletedUnused = CVornicMaterial::Create(m_doc);
	deletedUnused->MarkAsDeleted(true);
	CVornicMaterial* deletedUsed = CVornicMaterial::Create(m_doc);
	CVornicMaterial* underDeleted = CVornicMaterial::Create(m_doc);
	ObjectWith(used);
	ObjectWith(used); // listed once
	ObjectWith(deletedUsed);
	// Only the material is deleted here; the object holding it stays live, so its own mark decides
	// whether it is listed.
	deletedUsed->MarkAsDeleted(true);
	CVornicTransformNode* gone = Group();
	ObjectWith(underDeleted, gone);
	gone->MarkAsDeleted(true);

	// Three things drop out: materials no object uses, the deleted one, and the one whose object
	// hangs below a deleted node.
	const std::vector<CVornicMaterial*> scene = Collect(m_doc, true, true);
	EXPECT_EQ(scene, (std::vector<CVornicMaterial*>{used}));

	// Clearing skipDeleted brings back the deleted material but not underDeleted, which a
	// scene-only walk still doesn't reach. The vector comparison also fixes the order of first
	// use.
	const std::vector<CVornicMaterial*> sceneWithDeleted = Collect(m_doc, false, true);
	EXPECT_EQ(sceneWithDeleted, (std::vector<CVornicMaterial*>{used, deletedUsed}));

	const std::vector<CVornicMaterial*> all = Collect(m_doc, false, false);
	for (CVornicMaterial* m : {used, unused, deletedUnused, deletedUsed, underDeleted})
		EXPECT_TRUE(Has(all, m));
	// The default slot 0 is not listed, and no object uses it here.
	EXPECT_FALSE(Has(all, m_doc->Materials(0)));

	// The table pass honours skipDeleted too: unused stays, while both deleted materials go,
	// whether or not an object uses them.
	const std::vector<CVornicMaterial*> live = Collect(m_doc, true, false);
	EXPECT_FALSE(Has(live, deletedUnused));
	EXPECT_FALSE(Has(live, deletedUsed));
	EXPECT_TRUE(Has(live, unused));

	// The document's listing is the visitor's result.
	std::vector<CVornicMaterial*> listed;
	m_doc->ListAllReferencedMaterials(listed, true, false);
	EXPECT_EQ(listed, live);
	EXPECT_TRUE(Collect(nullptr, false, false).empty());
}

TEST_F(MaterialVisitors, InstancedDocumentsContributeTheirMaterials)
{
	CVornicDocument* definition = NewDocument();
	CVornicMaterial* placedUsed = CVornicMaterial::Create(definition);
	CVornicMaterial* placedUnused = CVornicMaterial::Create(definition);
	CVornic3DObject::Create(definition)->SetMaterial(placedUsed);
	Instance(definition);

	// The main document owns neither material, so this result can only come through the instance
	// into the definition.
	const std::vector<CVornicMaterial*> scene = Collect(m_doc, true, true);
	EXPECT_EQ(scene, (std::vector<CVornicMaterial*>{placedUsed}));
	const std::vector<CVornicMaterial*> all = Collect(m_doc, true, false);
	EXPECT_TRUE(Has(all, placedUnused));
}

TEST_F(MaterialVisitors, FixGivesForeignKindsTheirApproximationAndNamesThem)
{
	CVornicMaterial* foreign = CVornicMaterial::Create(m_doc);
	ForeignMaterial description;
	ASSERT_TRUE(foreign->LoadBasicMaterial(&description, false));
	// An empty name makes the fix derive one from the colour.
	foreign->SetName(CVornicString(L""));
	CVornicMaterial* general = CVornicMaterial::Create(m_doc);
	general->SetName(CVornicString(L"dir/part:1"));
	// Kept to prove by pointer that a description already of the common kind is left in place.
	CVornicBasicMaterial* generalDescription = general->BasicMaterial();
	ASSERT_NE(dynamic_cast<CVornicCommonBasicMaterial*>(generalDescription), nullptr);

	// The fix visitor still reaches objects below a deleted node.
	CVornicTransformNode* gone = Group();
	ObjectWith(foreign, gone);
	ObjectWith(general);
	gone->MarkAsDeleted(true);

	m_doc->FixMaterials();
	// The description has to be fetched again, since the fix has exchanged the foreign one.
	auto* common = dynamic_cast<CVornicCommonBasicMaterial*>(foreign->BasicMaterial());
	ASSERT_NE(common, nullptr);
	EXPECT_EQ(common->Color().R(), 1.0);
	EXPECT_EQ(common->Color().G(), 0.5);
	// Channels are scaled by 256 in the name: 1.0 gives 256 and 0.5 gives 128.
	EXPECT_EQ(foreign->Name().toStdWString(), L"256,128,0");
	EXPECT_EQ(general->BasicMaterial(), generalDescription);
	// The slash becomes an underscore and the colon a hyphen.
	EXPECT_EQ(general->Name().toStdWString(), L"dir_part-1");
}

TEST_F(MaterialVisitors, EachFixRunNumbersItsOwnDefaultMaterial)
{
	CVornic3DObject* a = Triangle();
	CVornic3DObject* b = Triangle();
	m_doc->FixMaterials();
	ASSERT_NE(a->Material(), nullptr);
	// Within one run, objects without a material share a single default.
	EXPECT_EQ(a->Material(), b->Material());
	const std::wstring first = a->Material()->Name().toStdWString();
	const std::wstring prefix = L"DefaultMaterial~";
	// Searching backwards from position 0 can match only at the start, so this is a prefix test.
	ASSERT_EQ(first.rfind(prefix, 0), 0u);
	// The number is read, not assumed, because earlier runs in the same process may have advanced
	// it.
	const int number = std::stoi(first.substr(prefix.size()));

	CVornicDocument* other = NewDocument();
	CVornic3DObject* c = CVornic3DObject::Create(other);
	other->FixMaterials();
	ASSERT_NE(c->Material(), nullptr);
	EXPECT_EQ(c->Material()->Document(), other);
	// The numbering continues across documents: a second run on another document takes the next
	// number.
	EXPECT_EQ(c->Material()->Name().toStdWString(), prefix + std::to_wstring(number + 1));
	const CVornicColor& grey = dynamic_cast<CVornicCommonBasicMaterial*>(c->Material()->BasicMaterial())->Color();
	EXPECT_EQ(grey.R(), 0.9);
}
