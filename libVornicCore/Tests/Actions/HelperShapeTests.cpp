/*
 * Checks the helper shapes: how they are made by name, which values they derive from their inputs,
 * and what is left of them after a trip through an archive. RoundTrip writes a shape wrapped in a
 * CVornicHelper and reads it back, and ShapeOf casts the result to the expected kind. Creation by
 * name tries the built-in kinds before the registered function, whose registration is not undone
 * after the first test.
 */
#include "../Foundation/MemoryArchive.h"
#include "../VornicTestPrinting.h"

#include "VornicHelperKinds.h"

#include <gtest/gtest.h>

#include <memory>

using namespace Vornic;

namespace
{

// Counts calls of the registered function; the test sets it to 0 after registering, so it measures
// just the lookups that follow.
int g_asked = 0;

CVornicBasicHelper* MakesGridsAndArrows(CVornicString& name)
{
	++g_asked;
	if (name == CVornicString(L"CVornicHelperGrid"))
		return new CVornicHelperGrid(0.5, 10);
	// The arrow name is answered with a grid. If this function were asked before the built-in
	// kinds, the arrow lookup would return the wrong kind and the counter would rise.
	if (name == CVornicString(L"CVornicHelperArrow"))
		return new CVornicHelperGrid(2.0, 3);
	return nullptr;
}

// Writes the helper and reads it back into a fresh one; a marker int after it must survive
// (files before 10068 do not read the last flag that writers always write).
CVornicPtr<CVornicHelper> RoundTrip(CVornicHelper& helper, unsigned int version = CVornicArchiveBase::kCurrentVersion)
{
	VornicTest::MemoryArchive writer(false);
	writer.SetVersion(version);
	EXPECT_TRUE(helper.WriteIntoArchive(&writer));
	unsigned int marker = 4242;
	EXPECT_TRUE(writer.ReadWrite(marker));
	VornicTest::MemoryArchive reader(true, writer.Bytes());
	reader.SetVersion(version);
	// The receiving helper starts without a shape, so a shape found in it afterwards came from
	// reading.
	CVornicPtr<CVornicHelper> read(new CVornicHelper(CVornicPtr<CVornicBasicHelper>()));
	EXPECT_TRUE(read->ReadFromArchive(&reader));
	if (version >= 10068)
	{
		unsigned int after = 0;
		EXPECT_TRUE(reader.ReadWrite(after));
		EXPECT_EQ(after, 4242u);
	}
	return read;
}

template <typename T>
T* ShapeOf(const CVornicPtr<CVornicHelper>& helper)
{
	// Yields null when the shape is of another kind. The pointer is borrowed from the helper, so
	// callers keep the RoundTrip result in a variable while they use the shape.
	return dynamic_cast<T*>(helper->BasicHelper());
}

} // namespace

TEST(HelperShapes, BuiltInNamesComeBeforeRegisteredFunctions)
{
	const wchar_t* names[] = {L"CVornicHelper3DPoint", L"CVornicHelperXYZAxes", L"CVornicHelperLightSphere", L"CVornicHelperDirection",
		L"CVornicHelperArrow", L"CVornicHelperRect", L"CVornicHelperCircle"};
	CVornicString grid(L"CVornicHelperGrid");
	// Has to run before the registration, because afterwards the same name is answered by the
	// function.
	EXPECT_EQ(CVornicBasicHelper::CreateBasicHelper(grid), nullptr);

	CVornicBasicHelper::RegisterBasicHelperCreationFunction(&MakesGridsAndArrows);
	g_asked = 0;
	for (const wchar_t* text : names)
	{
		CVornicString name(text);
		// The lookup hands over a new shape, which the unique_ptr deletes.
		std::unique_ptr<CVornicBasicHelper> shape(CVornicBasicHelper::CreateBasicHelper(name));
		ASSERT_NE(shape, nullptr) << name.toStdString();
		EXPECT_EQ(shape->HelperType(), name);
	}
	EXPECT_EQ(g_asked, 0);
	std::unique_ptr<CVornicBasicHelper> made(CVornicBasicHelper::CreateBasicHelper(grid));
	EXPECT_NE(dynamic_cast<CVornicHelperGrid*>(made.get()), nullptr);
	EXPECT_EQ(g_asked, 1);
}

TEST(HelperShapes, DerivedGeometry)
{
	CVornicHelperXYZAxes axes;
	EXPECT_EQ(axes.YAxis(), CVornic3DVertex(0, 1, 0));
	EXPECT_FALSE(axes.IsSelectable());
	axes.SetAttributes(CVornic3DVertex(0, 0, 0), CVornic3DVertex(0, 1, 0), CVornic3DVertex(0, 0, 1));
	// The Y axis is not passed in but follows as Z cross X: (0, 0, 1) x (0, 1, 0) = (-1, 0, 0).
	EXPECT_EQ(axes.YAxis(), CVornic3DVertex(-1, 0, 0));

	CVornicHelperArrow arrow(CVornic3DVertex(1, 1, 1), CVornic3DVertex(0, 0, 2), 3, 0.2, CVornicColor(1, 0, 0, 1), 1, false, false, 10, false);
	// The end point is the start plus the direction as given times 3, so z is 1 + 2 * 3 = 7. The
	// length is 6 for the same reason, while Direction() returns a unit vector.
	EXPECT_EQ(arrow.EndPoint(), CVornic3DVertex(1, 1, 7));
	EXPECT_EQ(arrow.Length(), 6);
	EXPECT_EQ(arrow.Direction(), CVornic3DVertex(0, 0, 1));

	CVornicHelperGrid gridShape(0.5, 10);
	// Ten cells of width 0.5 make a sub-grid 5 long.
	EXPECT_EQ(gridShape.SubGridLength(), 5);
	EXPECT_EQ(gridShape.GridLength(), 20);
	gridShape.SetSubGridCountY(9);
	gridShape.SetGridLinesOffset(3);
	std::unique_ptr<CVornicDataMembersManager> copy(gridShape.MakeCopy());
	auto* g = dynamic_cast<CVornicHelperGrid*>(copy.get());
	ASSERT_NE(g, nullptr);
	EXPECT_EQ(g->SubGridCountY(), 9u);
	EXPECT_EQ(g->CellWidth(), 0.5);
	// The copy takes over the sub-grid count and the cell width, but the lines offset of 3 falls
	// back to 0.
	EXPECT_EQ(g->GridLinesOffset(), 0);
}

TEST(HelperShapes, ShapesSurviveTheHelperRecord)
{
	CVornicHelper axesHelper(CVornicPtr<CVornicBasicHelper>(new CVornicHelperXYZAxes(CVornic3DVertex(1, 2, 3), CVornic3DVertex(0, 1, 0),
		CVornic3DVertex(0, 0, 1), 7, false, CVornicColor(1, 1, 0, 1), CVornicColor(0, 1, 1, 1), CVornicColor(1, 0, 1, 1), 4)));
	const auto axesRead = RoundTrip(axesHelper);
	auto* axes = ShapeOf<CVornicHelperXYZAxes>(axesRead);
	ASSERT_NE(axes, nullptr);
	EXPECT_EQ(axes->Position(), CVornic3DVertex(1, 2, 3));
	// Not a constructor argument: it follows from the X axis (0, 1, 0) and the Z axis (0, 0, 1),
	// so it shows that the orientation came through.
	EXPECT_EQ(axes->YAxis(), CVornic3DVertex(-1, 0, 0));
	EXPECT_EQ(axes->AxisLength(), 7);
	EXPECT_EQ(axes->YAxisColor(), CVornicColor(0, 1, 1, 1));

	// This constructor takes the end point itself instead of a direction and a length.
	CVornicHelper arrowHelper(CVornicPtr<CVornicBasicHelper>(new CVornicHelperArrow(CVornic3DVertex(0, 1, 0), CVornic3DVertex(0, 5, 0), 0.3,
		CVornicColor(0, 1, 0, 1), 0.5, true, true, 12.5f, true)));
	const auto arrowRead = RoundTrip(arrowHelper);
	auto* arrow = ShapeOf<CVornicHelperArrow>(arrowRead);
	ASSERT_NE(arrow, nullptr);
	EXPECT_EQ(arrow->EndPoint(), CVornic3DVertex(0, 5, 0));
	EXPECT_EQ(arrow->PixelSize(), 12.5f);
	EXPECT_TRUE(arrow->WithRing() && arrow->IsDepthTestDisabled() && arrow->UseAutoTransform());
	// Before 10034 only the colour and the auto-transform flag are stored.
	const auto oldArrowRead = RoundTrip(arrowHelper, 10033);
	auto* oldArrow = ShapeOf<CVornicHelperArrow>(oldArrowRead);
	ASSERT_NE(oldArrow, nullptr);
	// The end point falls back to (0, 0, 1) because the old record does not hold it; the colour,
	// which it does hold, comes through.
	EXPECT_EQ(oldArrow->EndPoint(), CVornic3DVertex(0, 0, 1));
	EXPECT_EQ(oldArrow->Color(), CVornicColor(0, 1, 0, 1));

	CVornicHelper circleHelper(CVornicPtr<CVornicBasicHelper>(new CVornicHelperCircle(CVornic3DVertex(1, 0, 0), CVornic3DVertex(1, 0, 0), 4,
		CVornicColor(1, 0, 0, 1), false, false, false)));
	// The three flags passed are false, yet depth is disabled from the start. Checking the source
	// first shows that the value read back later is not a side effect of the archive.
	EXPECT_TRUE(dynamic_cast<CVornicHelperCircle*>(circleHelper.BasicHelper())->IsDepthDisabled());
	const auto circleRead = RoundTrip(circleHelper);
	auto* circle = ShapeOf<CVornicHelperCircle>(circleRead);
	ASSERT_NE(circle, nullptr);
	EXPECT_EQ(circle->Raduis(), 4);
	EXPECT_FALSE(circle->IsSelectable());
	EXPECT_TRUE(circle->IsDepthDisabled());

	CVornicHelper rectHelper(CVornicPtr<CVornicBasicHelper>(new CVornicHelperRect(CVornic3DVertex(0, 1, 0), 8, CVornicColor(0, 0, 0, 1), 0.25, true,
		false, true)));
	EXPECT_FALSE(dynamic_cast<CVornicHelperRect*>(rectHelper.BasicHelper())->IsCoveringWholeWorld());
	const auto rectRead = RoundTrip(rectHelper);
	auto* rect = ShapeOf<CVornicHelperRect>(rectRead);
	ASSERT_NE(rect, nullptr);
	EXPECT_EQ(rect->Width(), 8);
	EXPECT_EQ(rect->Alpha(), 0.25);

	CVornicHelper sphereHelper(CVornicPtr<CVornicBasicHelper>(new CVornicHelperLightSphere(CVornic3DVertex(2, 2, 2), 3)));
	const auto sphereRead = RoundTrip(sphereHelper);
	EXPECT_EQ(ShapeOf<CVornicHelperLightSphere>(sphereRead)->Radious(), 3);
	CVornicHelper directionHelper(CVornicPtr<CVornicBasicHelper>(new CVornicHelperDirection(CVornic3DVertex(0, 0, 0), 6)));
	const auto directionRead = RoundTrip(directionHelper);
	EXPECT_EQ(ShapeOf<CVornicHelperDirection>(directionRead)->Offset(), 6);
}

TEST(HelperShapes, KindsThatStoreOnlyTheBasePart)
{
	CVornicHelper coupler(CVornicPtr<CVornicBasicHelper>(
		new CVornicHelperLinkCoupler(CVornic3DVertex(0, 0, 0), CVornic3DVertex(1, 0, 0), eLinkCouplerHelperSubType_NONE, 2, CVornicColor(1, 1, 1, 1))));
	CVornicHelper spring(CVornicPtr<CVornicBasicHelper>(
		new CVornicHelperSpring(CVornic3DVertex(0, 0, 0), CVornic3DVertex(0, 0, 1), 1, 2, CVornicColor(1, 1, 1, 1), true, 1.5f)));
	for (CVornicHelper* helper : {&coupler, &spring})
	{
		// No function of this program builds these kinds by name: they read as default points.
		auto read = RoundTrip(*helper);
		// The unknown name costs the shape but not the stream: RoundTrip still finds its marker
		// after the record.
		EXPECT_NE(ShapeOf<CVornicHelper3DPoint>(read), nullptr);
	}
	CVornic3DVertex a, b;
	double first = 0, second = 0;
	CVornicColor color;
	// Asks the original spring, since what was read back is a point and has no spring attributes
	// left.
	dynamic_cast<CVornicHelperSpring*>(spring.BasicHelper())->GetAttributes(a, b, first, second, color);
	EXPECT_EQ(b, CVornic3DVertex(0, 0, 1));
	EXPECT_EQ(second, 2);
}
