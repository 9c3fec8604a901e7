/*
 * Checks that a line path created from a B-spline replaces it in the scene. The test gives the
 * spline a value other than the default for each property it follows, converts it, and then looks
 * for those values on the new path and for the links from parent and child.
 */
#include "SweepFixture.h"

#include "VornicTransform.h"

using namespace Vornic;
using namespace VornicTest;

namespace
{

class LinePathPlacement : public SweepFixture
{
};

} // namespace

// The line path made from a B-spline takes the B-spline's place: parent, transform, pivot,
// flags and children; the B-spline itself is deleted and its transform stays live.
TEST_F(LinePathPlacement, LinePathFromBsplineTakesItsPlace)
{
	CVornicTransformNode* parent = CVornicTransformNode::Create(m_document);
	CVornicBSpline* spline = CVornicBSpline::Create(m_document);
	spline->BasicPath()->SetControlPoints({CVornicNormal(CVornic3DVertex(0, 0, 0), CVornic3DVertex(0, 0, 1)),
		CVornicNormal(CVornic3DVertex(1, 1, 0), CVornic3DVertex(0, 0, 1)), CVornicNormal(CVornic3DVertex(2, 0, 0), CVornic3DVertex(0, 0, 1))},
		false);
	spline->SetName(CVornicString(L"curve"));
	spline->SetParent(parent);
	spline->SetLocalMatrix(CVornicMatrix::CreateTranslation(1, 2, 3));
	spline->SetPivoteTransform(CVornicMatrix::CreateTranslation(0.5, 0, 0));
	spline->SetPivotDefault(false);
	spline->Hide();
	CVornicTransformNode* child = CVornicTransformNode::Create(m_document);
	child->SetParent(spline);
	// Fetched before the conversion so that the new path can be shown to hold this same transform
	// object, not an equal copy.
	CVornicTransform* transform = spline->LocalTransform();

	CVornicLinePath* line = CVornicLinePath::CreateFromBSpline(spline, m_document);
	ASSERT_NE(line, nullptr);
	EXPECT_TRUE(spline->IsDeleted());
	EXPECT_FALSE(line->IsDeleted());
	EXPECT_EQ(line->Parent(false), parent);
	std::vector<CVornicSceneNode*> siblings;
	// The link is checked from both ends: the path names its parent, and the parent lists the
	// path.
	parent->Children(siblings, false);
	EXPECT_NE(std::find(siblings.begin(), siblings.end(), line), siblings.end());
	EXPECT_EQ(child->Parent(false), line);
	EXPECT_EQ(line->LocalTransform(), transform);
	ASSERT_NE(transform, nullptr);
	EXPECT_FALSE(transform->IsDeleted());
	EXPECT_FALSE(line->IsPivotDefault());
	EXPECT_EQ(line->PivoteTransform().M(0, 3), 0.5);
	EXPECT_TRUE(line->IsHidden());
	EXPECT_EQ(line->Name(), CVornicString(L"curve"));
	auto* composite = dynamic_cast<CVornicBasicPathComposite*>(line->BasicPath());
	ASSERT_NE(composite, nullptr);
	// The spline's curve becomes the first sub-path by pointer, so the path shares it. The spline
	// can still be read here because deletion has only marked it.
	EXPECT_EQ(composite->GetSubPathAt(0), spline->BasicPath());
}
