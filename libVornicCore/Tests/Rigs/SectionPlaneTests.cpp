/*
 * Checks how a section plane reports its type, name and bounding boxes, and what a direct copy
 * into another document carries over. Each test runs on a fresh document from the fixture, which
 * first makes sure that entry 0 of the section plane table is taken. The box tests collect boxes
 * from the plane itself or from a parent node and compare them corner by corner through one
 * helper.
 */
#include "../VornicTestPrinting.h"

#include "Vornic3DObject.h"
#include "VornicBoundingBox.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicSectionPlane.h"
#include "VornicTransform.h"
#include "VornicTransformNode.h"

#include <gtest/gtest.h>

using namespace Vornic;

namespace
{

// Uses EXPECT rather than ASSERT throughout, so one run reports each bound that is off. Validity
// is checked as well because a plane's box is flat: its minimum and maximum Y are equal, and it
// must still count as valid.
void ExpectBox(const CVornicBoundingBox& box, CVornic3DVertex min, CVornic3DVertex max)
{
	EXPECT_TRUE(box.IsValid());
	EXPECT_NEAR(box.Min().X(), min.X(), 1e-12);
	EXPECT_NEAR(box.Min().Y(), min.Y(), 1e-12);
	EXPECT_NEAR(box.Min().Z(), min.Z(), 1e-12);
	EXPECT_NEAR(box.Max().X(), max.X(), 1e-12);
	EXPECT_NEAR(box.Max().Y(), max.Y(), 1e-12);
	EXPECT_NEAR(box.Max().Z(), max.Z(), 1e-12);
}

class SectionPlane : public ::testing::Test
{
protected:
	void SetUp() override
	{
		m_doc = CVornicDocument::Create(true);
		// Without this entry the first plane a test creates could land at index 0, and the look-up
		// at index 1 in TypeAndDefaultName would fail.
		if (m_doc->TableSize(eEntityType_SECTION_PLANE) == 0)
			CVornicSectionPlane::Create(m_doc);
	}
	void TearDown() override
	{
		CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(m_doc);
		CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
	}
	CVornicDocument* m_doc = nullptr;
};

TEST_F(SectionPlane, TypeAndDefaultName)
{
	CVornicSectionPlane* plane = CVornicSectionPlane::Create(m_doc);
	EXPECT_EQ(plane->EntityType(), eEntityType_SECTION_PLANE);
	EXPECT_EQ(plane->EntityTypeName(), CVornicString(L"Section Plane "));
	// The default name ends in -1 even though the plane sits at index 1 of its table.
	EXPECT_EQ(plane->Name(), CVornicString(L"Section Plane -1"));
	EXPECT_EQ(m_doc->EntityAt(eEntityType_SECTION_PLANE, 1), plane);
}

TEST_F(SectionPlane, SquareBoxAndMask)
{
	CVornicSectionPlane* plane = CVornicSectionPlane::Create(m_doc);
	std::vector<CVornicBoundingBox> boxes;
	plane->ListBoundingBoxes(boxes, 0);
	ASSERT_EQ(boxes.size(), 1u);
	ExpectBox(boxes[0], CVornic3DVertex(-0.5, 0, -0.5), CVornic3DVertex(0.5, 0, 0.5));
	boxes.clear();
	// The second argument names entity types to leave out; 0 leaves out none.
	plane->ListBoundingBoxes(boxes, eEntityType_SECTION_PLANE);
	EXPECT_TRUE(boxes.empty());

	// A child's box comes first, carried by the child's transform; the union covers both.
	CVornic3DObject* cube = CVornic3DObject::Create(m_doc);
	cube->SetGeometry(CVornicGeometry::CreateBox(m_doc));
	cube->SetLocalMatrix(CVornicMatrix::CreateTranslation(0, 3, 0));
	cube->SetParent(plane);
	boxes.clear();
	plane->ListBoundingBoxes(boxes, 0);
	ASSERT_EQ(boxes.size(), 2u);
	CVornicBoundingBox all = boxes[0];
	all.Include(boxes[1]);
	// In Y the union runs from the plane's 0 to the cube's 3 + 0.5 = 3.5; in X and Z both boxes
	// span -0.5 to 0.5.
	ExpectBox(all, CVornic3DVertex(-0.5, 0, -0.5), CVornic3DVertex(0.5, 3.5, 0.5));
	// The mask leaves only the child's box.
	boxes.clear();
	plane->ListBoundingBoxes(boxes, eEntityType_SECTION_PLANE);
	ASSERT_EQ(boxes.size(), 1u);
	ExpectBox(boxes[0], CVornic3DVertex(-0.5, 2.5, -0.5), CVornic3DVertex(0.5, 3.5, 0.5));
}

TEST_F(SectionPlane, ScaledPlaneSeenFromItsParent)
{
	CVornicTransformNode* group = CVornicTransformNode::Create(m_doc);
	CVornicSectionPlane* plane = CVornicSectionPlane::Create(m_doc);
	plane->SetParent(group);
	plane->SetLocalMatrix(CVornicMatrix::CreateScalling(10, 1, 10));
	std::vector<CVornicBoundingBox> boxes;
	group->ListBoundingBoxes(boxes, 0);
	ASSERT_EQ(boxes.size(), 1u);
	// Half the unit square times the scale gives 0.5 * 10 = 5 in X and Z, while Y stays flat at 0.
	ExpectBox(boxes[0], CVornic3DVertex(-5, 0, -5), CVornic3DVertex(5, 0, 5));
	// The node's own box with its transform applied spans the same ten units.
	const CVornicBoundingBox own = plane->BoundingBox(true, 0);
	EXPECT_NEAR(own.Max().X() - own.Min().X(), 10, 1e-12);
	EXPECT_NEAR(own.Max().Z() - own.Min().Z(), 10, 1e-12);
	// With false the local matrix is left out, so the unscaled half width of 0.5 comes back.
	EXPECT_NEAR(plane->BoundingBox(false, 0).Max().X(), 0.5, 1e-12);
}

TEST_F(SectionPlane, DirectCopyCarriesTheName)
{
	CVornicSectionPlane* plane = CVornicSectionPlane::Create(m_doc);
	plane->SetName(CVornicString(L"Cut A"));
	plane->SetLocalMatrix(CVornicMatrix::CreateTranslation(4, 0, 0));
	CVornicDocument* target = CVornicDocument::Create(true);
	if (target->TableSize(eEntityType_SECTION_PLANE) == 0)
		CVornicSectionPlane::Create(target);
	CVornicSectionPlane* copy = plane->CreateDirectCopy(target, true);
	ASSERT_NE(copy, nullptr);
	EXPECT_EQ(copy->Document(), target);
	EXPECT_EQ(copy->Name(), CVornicString(L"Cut A"));
	// The transform is the tree copy's business.
	EXPECT_EQ(copy->LocalTransform(), nullptr);
	// TearDown destroys only m_doc, so the second document has to go here.
	CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(target);
}

} // namespace
