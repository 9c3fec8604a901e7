/*
 * Checks the annotation kinds: what they measure, which lines, arcs and arrows they draw, where
 * their text goes, and what an archive keeps of them. An annotation holds one list of points with
 * the text position at its front, and the dimensions take their geometry from fixed places in that
 * list. MeasuredValue, AsDrawing and ComputeTextCoordinate work from these points, so the points
 * are set before results are asked for. The last tests cover archive versions, the document entity
 * that holds an annotation, and how a drawing hands out its lines.
 */
#include "../Foundation/MemoryArchive.h"
#include "VornicAnnotation.h"
#include "VornicArchivableFactory.h"
#include "VornicDimensions.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicDrawing.h"
#include "VornicTextAnnotation.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Vornic;
using VornicTest::MemoryArchive;

namespace
{

constexpr double kPi = 3.141592653589793;

// Compares each coordinate on its own, so the tolerance applies per axis and not to the distance.
void ExpectNear(const CVornic3DVertex& v, double x, double y, double z, double tolerance = 1e-12)
{
	EXPECT_NEAR(v.X(), x, tolerance);
	EXPECT_NEAR(v.Y(), y, tolerance);
	EXPECT_NEAR(v.Z(), z, tolerance);
}

// The first point becomes the text position and the rest the definition points, so the list must
// not be empty. The new object has no owner yet: callers put it into a CVornicPtr or hand it to an
// entity.
template <typename T>
T* Build(std::vector<CVornic3DVertex> points)
{
	T* annotation = new T();
	annotation->SetTextPosition(points.front());
	points.erase(points.begin());
	annotation->SetDefintionPoints(points);
	return annotation;
}

CVornicUnit UnitOf(enumLengthUnit unit)
{
	CVornicUnit u;
	u.SetLengthUnit(unit);
	return u;
}

// Writes the annotation as a counted pointer record and reads it back.
CVornicPtr<CVornicBasicAnnotation> RoundTrip(CVornicPtr<CVornicBasicAnnotation>& annotation, unsigned int version = 13066)
{
	MemoryArchive writer(false);
	writer.SetVersion(version);
	// Writing goes through the counted pointer and not the object, so the record also tells the
	// kind, and the empty pointer below can come back as the right class.
	EXPECT_TRUE(writer.ReadWrite(annotation));
	MemoryArchive reader(true, writer.Bytes());
	reader.SetVersion(version);
	CVornicPtr<CVornicBasicAnnotation> read;
	EXPECT_TRUE(reader.ReadWrite(read));
	// Reading has to use up exactly what was written; leftover bytes would mean that both sides
	// disagree about a field at this version.
	EXPECT_EQ(reader.RemainingBytes(), 0u);
	return read;
}

class Annotations : public ::testing::Test
{
protected:
	// The kinds have to be registered with the factory before a counted pointer record can be
	// turned back into an object.
	void SetUp() override { registerCoreArchivable(); }
};

} // namespace

TEST_F(Annotations, KindsAreCreatedByExactName)
{
	struct Case
	{
		const wchar_t* name;
		int type;
	};
	for (const Case& c : {Case{L"LinearDimension", 0}, Case{L"RadialDimension", 1}, Case{L"AngularDimension", 2},
			 Case{L"OrdinateDimension", 3}, Case{L"Text", 4}})
	{
		CVornicString name(c.name);
		CVornicPtr<CVornicBasicAnnotation> a(CVornicBasicAnnotation::Create(name));
		ASSERT_NE(a.get(), nullptr) << c.type;
		EXPECT_EQ(a->GetType(), c.type);
		EXPECT_EQ(a->GetTypeName(), name);
		// Create hands out an object that nothing counts yet, so the CVornicPtr brings the count
		// to 1.
		EXPECT_EQ(a->ReferenceCount(), 1);
	}
	EXPECT_EQ(CVornicGeometricalAnnotation().GetTypeName(), CVornicString(L"Geometrical"));
	// The geometrical kind has a type name but cannot be created by it. The match is
	// case-sensitive, and an empty name gives null.
	for (const wchar_t* name : {L"Geometrical", L"text", L""})
	{
		CVornicString n(name);
		EXPECT_EQ(CVornicBasicAnnotation::Create(n), nullptr);
	}
}

TEST_F(Annotations, PointsTextPositionAndBox)
{
	CVornicTextAnnotation a;
	a.SetTextPosition(CVornic3DVertex(1, 1, 1));
	// The second position replaces the first, so the list still holds a single point.
	a.SetTextPosition(CVornic3DVertex(0, 0, 0));
	std::vector<CVornic3DVertex> points{{9, 9, 9}, {8, 8, 8}};
	// The points are appended: the two already in the vector stay, and the text position follows
	// as the third.
	a.GetDefintionPoints(points);
	ASSERT_EQ(points.size(), 3u);
	EXPECT_EQ(points[2], CVornic3DVertex(0, 0, 0));
	a.SetDefintionPoints({{1, 2, 3}});
	// SetDefintionPoints adds to the list instead of replacing it, so the same point is now in it
	// twice. The duplicate does not change the box.
	a.SetDefintionPoints({{1, 2, 3}});
	EXPECT_TRUE(a.BoundingBox().IsValid());
	ExpectNear(a.BoundingBox().Min(), 0, 0, 0);
	ExpectNear(a.BoundingBox().Max(), 1, 2, 3);
	a.ClearDefintionPoints();
	a.SetTextPosition(CVornic3DVertex(0.5, 0.5, 0.5));
	// The box is kept until invalidated, then it shrinks to the new points.
	ExpectNear(a.BoundingBox().Max(), 1, 2, 3);
	a.InvalidateBoundingBox();
	ExpectNear(a.BoundingBox().Max(), 0.5, 0.5, 0.5);

	CVornicPtr<CVornicBasicAnnotation> copy(a.CreateCopy());
	EXPECT_EQ(copy->ReferenceCount(), 1);
	EXPECT_EQ(copy->GetType(), eAnnotationType_TEXT);
}

TEST_F(Annotations, LinearDimensionMeasuresDrawsAndPlacesText)
{
	// After the text position come (0, -1, 0), (0, 0, 0), (3, 3, 0) and (3, 4, 0). First to third
	// and second to fourth are both 3 apart in x and 4 in y, which gives the length 5 and the
	// direction (0.6, 0.8, 0).
	CVornicPtr<CVornicLinearDimension> d(
		Build<CVornicLinearDimension>({{1, 1, 0}, {0, -1, 0}, {0, 0, 0}, {3, 3, 0}, {3, 4, 0}}));
	EXPECT_DOUBLE_EQ(d->MeasuredValue(), 5.0);
	d->SetUnit(UnitOf(eLengthUnit_Millimeter));
	// The unit scales the result: 5 * 0.001 = 0.005. Metres are set again before the matrix is
	// tried, so that check sees the matrix alone: 5 * 2 = 10.
	EXPECT_NEAR(d->MeasuredValue(), 0.005, 1e-15);
	d->SetUnit(UnitOf(eLengthUnit_Meter));
	d->SetInitialLocalToWorldMatrix(CVornicMatrix::CreateScalling(2, 2, 2));
	EXPECT_DOUBLE_EQ(d->MeasuredValue(), 10.0);

	CVornicDrawing drawing;
	d->AsDrawing(drawing);
	std::vector<CVornicLine> lines;
	std::vector<CVornicArrow> arrows;
	drawing.ListLines(lines);
	drawing.ListArrows(arrows);
	ASSERT_EQ(lines.size(), 3u);
	EXPECT_EQ(lines[0].m_first, CVornic3DVertex(0, -1, 0));
	EXPECT_EQ(lines[2].m_second, CVornic3DVertex(3, 4, 0));
	ASSERT_EQ(arrows.size(), 2u);
	ExpectNear(arrows[0].m_frame.XAxis(), 0.6, 0.8, 0);
	ExpectNear(arrows[1].m_frame.XAxis(), -0.6, -0.8, 0);
	// The frame's Y axis is the plane normal crossed with its X axis: (0, 0, 1) x (0.6, 0.8, 0) =
	// (-0.8, 0.6, 0).
	ExpectNear(arrows[0].m_frame.YAxis(), -0.8, 0.6, 0);

	CVornic3DVertex position, direction, normal;
	d->ComputeTextCoordinate(position, direction, normal);
	EXPECT_EQ(position, CVornic3DVertex(1, 1, 0));
	ExpectNear(direction, 0.6, 0.8, 0);
	EXPECT_EQ(normal, CVornic3DVertex(0, 0, 1));

	// Too few points: no value, no drawing, outputs untouched.
	CVornicLinearDimension few;
	few.SetTextPosition(CVornic3DVertex(0, 0, 0));
	// With the text position this makes four points, one fewer than the dimension above has.
	few.SetDefintionPoints({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
	EXPECT_DOUBLE_EQ(few.MeasuredValue(), 0.0);
	// The drawing still holds the three lines from above, so an unchanged count shows that nothing
	// was added.
	few.AsDrawing(drawing);
	drawing.ListLines(lines);
	EXPECT_EQ(lines.size(), 3u);
	CVornic3DVertex untouched(7, 7, 7);
	// One vertex stands for the three outputs, so a write to any of them would be noticed.
	few.ComputeTextCoordinate(untouched, untouched, untouched);
	EXPECT_EQ(untouched, CVornic3DVertex(7, 7, 7));
}

TEST_F(Annotations, AngularDimensionMeasuresDegreesAndAimsArrowsIntoTheArc)
{
	CVornicAngularDimension empty;
	// An angle set directly is enough for a value: pi / 2 radians reads as 90 degrees without a
	// single point.
	empty.SetAngleInRadian(kPi / 2);
	EXPECT_DOUBLE_EQ(empty.MeasuredValue(), 90.0);

	// The arc runs from (1, 0, 0) to (0, 1, 0) around the last point, the origin, so its radius is
	// 1. The point (5, 5, 5) shows up in none of the results checked here.
	CVornicPtr<CVornicAngularDimension> d(
		Build<CVornicAngularDimension>({{0.5, 0.5, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}, {0, 0, 0}}));
	d->SetAngleInRadian(kPi / 2);
	CVornicAnnotationStyle style;
	style.SetArrowSize(0.1);
	d->SetStyle(style);
	CVornicDrawing drawing;
	d->AsDrawing(drawing);
	std::vector<CVornicArc> arcs;
	std::vector<CVornicArrow> arrows;
	drawing.ListArcs(arcs);
	drawing.ListArrows(arrows);
	ASSERT_EQ(arcs.size(), 1u);
	EXPECT_EQ(arcs[0].m_center, CVornic3DVertex(0, 0, 0));
	EXPECT_DOUBLE_EQ(arcs[0].m_angle, kPi / 2);
	ASSERT_EQ(arrows.size(), 2u);
	// For an arrow of size 0.1 on radius 1 the expected aim is the chord from the arc's end to the
	// point tan(0.1), about 0.1003 radians, further along. The arrow therefore leans into the arc
	// instead of following the tangent. The second one mirrors this by swapping sine and cosine.
	const double theta = std::tan(0.1);
	CVornic3DVertex first = CVornic3DVertex(std::cos(theta), std::sin(theta), 0) - CVornic3DVertex(1, 0, 0);
	first.Normalize();
	ExpectNear(arrows[0].m_frame.XAxis(), first.X(), first.Y(), 0);
	CVornic3DVertex second = CVornic3DVertex(std::sin(theta), std::cos(theta), 0) - CVornic3DVertex(0, 1, 0);
	second.Normalize();
	ExpectNear(arrows[1].m_frame.XAxis(), second.X(), second.Y(), 0);
	CVornic3DVertex position, direction, normal;
	d->ComputeTextCoordinate(position, direction, normal);
	// The text sits at (0.5, 0.5, 0), and its direction is at right angles to the line from the
	// centre to that point.
	ExpectNear(direction, std::sqrt(0.5), -std::sqrt(0.5), 0);
}

TEST_F(Annotations, RadialDimensionRadiusDiameterAndFullDiameterDrawing)
{
	// The definition points are the centre, a point on the circle and a bend at (3, 1, 0). The
	// radius is the distance between the first two, 2, and the diameter twice that.
	CVornicPtr<CVornicRadialDimension> d(
		Build<CVornicRadialDimension>({{4, 1, 0}, {0, 0, 0}, {2, 0, 0}, {3, 1, 0}}));
	EXPECT_DOUBLE_EQ(d->MeasuredValue(), 2.0);
	d->SetRadialType(eRadialDimensionType_DIAMETER);
	EXPECT_DOUBLE_EQ(d->MeasuredValue(), 4.0);

	CVornicDrawing plain;
	d->AsDrawing(plain);
	std::vector<CVornicLine> lines;
	std::vector<CVornicArrow> arrows;
	plain.ListLines(lines);
	plain.ListArrows(arrows);
	ASSERT_EQ(lines.size(), 1u);
	ASSERT_EQ(arrows.size(), 1u);
	// The arrow's axis runs from the circle point (2, 0, 0) towards the bend (3, 1, 0), which is
	// (1, 1, 0) normalized.
	ExpectNear(arrows[0].m_frame.XAxis(), std::sqrt(0.5), std::sqrt(0.5), 0);

	d->SetDrawFullDiameter(true);
	// AsDrawing adds to what a drawing already holds, so counting the full version needs a new
	// one. The vectors can be used again because the List calls replace their contents.
	CVornicDrawing full;
	d->AsDrawing(full);
	full.ListLines(lines);
	full.ListArrows(arrows);
	ASSERT_EQ(lines.size(), 2u);
	EXPECT_EQ(lines[0].m_first, CVornic3DVertex(2, 0, 0));
	// The far end is the circle point mirrored through the centre, from (2, 0, 0) to (-2, 0, 0).
	// The arrows at both ends aim at the centre.
	EXPECT_EQ(lines[0].m_second, CVornic3DVertex(-2, 0, 0));
	ASSERT_EQ(arrows.size(), 2u);
	EXPECT_EQ(arrows[0].m_tip, CVornic3DVertex(2, 0, 0));
	ExpectNear(arrows[0].m_frame.XAxis(), -1, 0, 0);
	EXPECT_EQ(arrows[1].m_tip, CVornic3DVertex(-2, 0, 0));
	ExpectNear(arrows[1].m_frame.XAxis(), 1, 0, 0);
	CVornic3DVertex position, direction, normal;
	d->ComputeTextCoordinate(position, direction, normal);
	// The text runs from the bend (3, 1, 0) to the circle point (2, 0, 0), opposite to the arrow
	// of the plain drawing.
	ExpectNear(direction, -std::sqrt(0.5), -std::sqrt(0.5), 0);
}

TEST_F(Annotations, OrdinateDimensionByDirection)
{
	// The first definition point (3, -5, 0) is measured from the plane's origin without a sign: 3
	// horizontally and 5 vertically. Automatic agrees with vertical here, where the leader to (4,
	// -5, 0) runs along x.
	CVornicPtr<CVornicOrdinateDimension> d(Build<CVornicOrdinateDimension>({{4, -5, 0}, {3, -5, 0}, {4, -5, 0}}));
	struct Case
	{
		enumOrdinateDimensionDirection direction;
		double value;
	};
	for (const Case& c : {Case{eOrdinateDimensionDirection_HORIZONTAL, 3.0},
			 Case{eOrdinateDimensionDirection_VERTICAL, 5.0}, Case{eOrdinateDimensionDirection_AUTOMATIC, 5.0}})
	{
		d->SetDirection(c.direction);
		EXPECT_DOUBLE_EQ(d->MeasuredValue(), c.value) << c.direction;
	}
	// A plane whose x axis is world Y measures horizontally along Y.
	d->SetPlane(CVornicPlane(CVornic3DVertex(0, 0, 0), CVornic3DVertex(0, 1, 0), CVornic3DVertex(-1, 0, 0)));
	d->SetDirection(eOrdinateDimensionDirection_HORIZONTAL);
	// Along the turned x axis the point's Y of -5 counts, so the horizontal value changes from 3
	// to 5.
	EXPECT_DOUBLE_EQ(d->MeasuredValue(), 5.0);
	CVornicDrawing drawing;
	d->AsDrawing(drawing);
	std::vector<CVornicLine> lines;
	drawing.ListLines(lines);
	ASSERT_EQ(lines.size(), 1u);
	std::vector<CVornicArrow> arrows;
	drawing.ListArrows(arrows);
	EXPECT_TRUE(arrows.empty());
}

TEST_F(Annotations, TextAnnotationLeaderAndDirection)
{
	CVornicTextAnnotation two;
	two.SetTextPosition(CVornic3DVertex(5, 5, 0));
	two.SetDefintionPoints({{0, 0, 0}});
	CVornicDrawing drawing;
	two.AsDrawing(drawing);
	std::vector<CVornicLine> lines;
	drawing.ListLines(lines);
	EXPECT_TRUE(lines.empty());

	CVornicTextAnnotation leader;
	leader.SetTextPosition(CVornic3DVertex(5, 5, 0));
	leader.SetDefintionPoints({{0, 0, 0}, {1, 0, 0}});
	leader.SetIsLeaderDisplayed(true);
	// The drawing can be used again because the first annotation added nothing to it.
	leader.AsDrawing(drawing);
	drawing.ListLines(lines);
	std::vector<CVornicArrow> arrows;
	drawing.ListArrows(arrows);
	ASSERT_EQ(lines.size(), 1u);
	ASSERT_EQ(arrows.size(), 1u);
	// The arrow's axis follows the leader from (0, 0, 0) to (1, 0, 0).
	ExpectNear(arrows[0].m_frame.XAxis(), 1, 0, 0);
	ExpectNear(arrows[0].m_frame.YAxis(), 0, 1, 0);
	CVornic3DVertex position, direction, normal;
	leader.ComputeTextCoordinate(position, direction, normal);
	EXPECT_EQ(direction, CVornic3DVertex(1, 0, 0));
	// This appends a third definition point, so the list holds four with the text position. The
	// direction now follows the last leg, from (1, 0, 0) to (1, 2, 0), which is (0, 1, 0).
	leader.SetDefintionPoints({{1, 2, 0}});
	leader.ComputeTextCoordinate(position, direction, normal);
	ExpectNear(direction, 0, 1, 0);
	EXPECT_EQ(position, CVornic3DVertex(5, 5, 0));

	// Three points are not enough for the leader's direction, whatever way they run.
	CVornicTextAnnotation bent;
	bent.SetTextPosition(CVornic3DVertex(5, 5, 0));
	bent.SetDefintionPoints({{0, 0, 0}, {0, 1, 0}});
	bent.SetIsLeaderDisplayed(true);
	bent.ComputeTextCoordinate(position, direction, normal);
	// The leg runs along y, yet the default direction along x is returned.
	EXPECT_EQ(direction, CVornic3DVertex(1, 0, 0));
}

TEST_F(Annotations, EveryKindRoundTrips)
{
	CVornicAnnotationStyle style;
	style.SetArrowSize(0.25);
	style.SetPrecision(5);
	style.SetTextBaseSize(2.0);
	// A fixed text size is the default, so false after reading can come just from the record.
	style.SetTextSizedFixed(false);
	style.SetColor(CVornicColor(0.1, 0.2, 0.3, 0.4));

	// The order matters: the linear dimension at 0 and the text at 4 are picked by index after the
	// loop.
	std::vector<CVornicPtr<CVornicBasicAnnotation>> all;
	CVornicLinearDimension* linear = Build<CVornicLinearDimension>({{1, 1, 0}, {0, -1, 0}, {0, 0, 0}, {3, 3, 0}, {3, 4, 0}});
	linear->SetDisplayedText(CVornicString(L"5 m"));
	linear->SetDisplayedUnit(UnitOf(eLengthUnit_Millimeter));
	all.emplace_back(linear);
	CVornicRadialDimension* radial = Build<CVornicRadialDimension>({{4, 1, 0}, {0, 0, 0}, {2, 0, 0}, {3, 1, 0}});
	radial->SetRadialType(eRadialDimensionType_DIAMETER);
	radial->SetDrawFullDiameter(true);
	all.emplace_back(radial);
	// This one has no points, so its value comes from the stored angle and an empty point list has
	// to survive too.
	CVornicAngularDimension* angular = new CVornicAngularDimension();
	angular->SetAngleInRadian(0.75);
	angular->SetRaduis(3.0);
	all.emplace_back(angular);
	CVornicOrdinateDimension* ordinate = Build<CVornicOrdinateDimension>({{4, -5, 0}, {3, -5, 0}, {4, -5, 0}});
	ordinate->SetDirection(eOrdinateDimensionDirection_VERTICAL);
	all.emplace_back(ordinate);
	CVornicTextAnnotation* text = Build<CVornicTextAnnotation>({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
	text->SetIsLeaderDisplayed(true);
	text->SetIsFixedSize(true);
	all.emplace_back(text);
	all.emplace_back(new CVornicGeometricalAnnotation());

	for (CVornicPtr<CVornicBasicAnnotation>& a : all)
	{
		a->SetText(CVornicString(L"note"));
		a->SetStyle(style);
		a->SetPlane(CVornicPlane(CVornic3DVertex(1, 2, 3), CVornic3DVertex(0, 1, 0), CVornic3DVertex(-1, 0, 0)));
		CVornicPtr<CVornicBasicAnnotation> read = RoundTrip(a);
		ASSERT_NE(read.get(), nullptr) << a->GetType();
		// Compares the class known to the factory as well as the type number, so a record read
		// back into another class would be noticed.
		EXPECT_EQ(CVornicArchivableFactory::GetInstance()->TypeOf(read.get()),
			CVornicArchivableFactory::GetInstance()->TypeOf(a.get()));
		EXPECT_EQ(read->GetType(), a->GetType());
		EXPECT_EQ(read->GetText(), CVornicString(L"note"));
		EXPECT_DOUBLE_EQ(read->GetStyle().GetArrowSize(), 0.25);
		EXPECT_EQ(read->GetStyle().GetPrecision(), 5);
		EXPECT_FALSE(read->GetStyle().IsTextSizeFixed());
		EXPECT_EQ(read->GetStyle().GetColor(), style.GetColor());
		EXPECT_EQ(read->GetPlane().Origin(), CVornic3DVertex(1, 2, 3));
		EXPECT_EQ(read->GetPlane().XAxis(), CVornic3DVertex(0, 1, 0));
		std::vector<CVornic3DVertex> before, after;
		a->GetDefintionPoints(before);
		read->GetDefintionPoints(after);
		EXPECT_EQ(after, before);
		// Kinds that are not measurements give null here and skip the comparison of values.
		if (auto* m = dynamic_cast<CVornicMeasurement*>(read.get()))
		{
			EXPECT_DOUBLE_EQ(m->MeasuredValue(), dynamic_cast<CVornicMeasurement*>(a.get())->MeasuredValue());
		}
	}
	CVornicPtr<CVornicBasicAnnotation> linearRead = RoundTrip(all[0]);
	auto* linear2 = dynamic_cast<CVornicLinearDimension*>(linearRead.get());
	ASSERT_NE(linear2, nullptr);
	// The text set with SetDisplayedText comes back as it was given.
	EXPECT_EQ(linear2->ComputeDisplayedText(), CVornicString(L"5 m"));
	EXPECT_EQ(linear2->DisplayedUnit().GetLengthUnit(), eLengthUnit_Millimeter);
	CVornicPtr<CVornicBasicAnnotation> textRead = RoundTrip(all[4]);
	auto* text2 = dynamic_cast<CVornicTextAnnotation*>(textRead.get());
	ASSERT_NE(text2, nullptr);
	EXPECT_TRUE(text2->GetIsLeaderDisplayed());
	EXPECT_TRUE(text2->GetIsFixedSize());

	// An older style keeps its defaults for the later fields.
	CVornicAnnotationStyle old;
	old.SetTextBaseSize(9.0);
	MemoryArchive writer(false);
	writer.SetVersion(11003);
	ASSERT_TRUE(writer.ReadWrite(old));
	MemoryArchive reader(true, writer.Bytes());
	reader.SetVersion(11003);
	CVornicAnnotationStyle readStyle;
	ASSERT_TRUE(reader.ReadWrite(readStyle));
	// The 9.0 set before writing is not carried at version 11003, so the reader keeps 0.0.
	EXPECT_DOUBLE_EQ(readStyle.GetTextBaseSize(), 0.0);
	EXPECT_TRUE(readStyle.IsTextSizeFixed());

	// Dimensions and texts hold nothing before their gate.
	CVornicRadialDimension untouched;
	MemoryArchive tooOld(false);
	tooOld.SetVersion(10202);
	// Leaving a record out at an old version is not an error: the call returns true and the
	// archive stays empty.
	EXPECT_TRUE(untouched.ArchiveReadWrite(tooOld));
	EXPECT_TRUE(tooOld.Bytes().empty());
}

TEST_F(Annotations, EntityHoldsAndListsItsAnnotation)
{
	CVornicDocument* document = CVornicDocument::Create(false);
	CVornicAnnotation* entity = CVornicAnnotation::Create(document);
	EXPECT_EQ(entity->EntityType(), 0x800000);
	EXPECT_EQ(entity->EntityTypeName(), CVornicString(L"Annotation"));
	std::vector<CVornicBoundingBox> boxes;
	entity->ListBoundingBoxes(boxes, 0);
	EXPECT_TRUE(boxes.empty());

	CVornicTextAnnotation* text = Build<CVornicTextAnnotation>({{0, 5, 5}, {1, 5, 5}});
	entity->SetBasicAnnotation(text);
	// Setting the annotation it already holds must neither count it twice nor let the count fall
	// to zero, which would delete it. The entity's own reference remains the single one.
	entity->SetBasicAnnotation(text);
	EXPECT_EQ(text->ReferenceCount(), 1);
	entity->ListBoundingBoxes(boxes, 0);
	ASSERT_EQ(boxes.size(), 1u);
	// The box is flat in y and z but reaches from 0 to 1 in x, which is enough for it to be
	// listed.
	ExpectNear(boxes[0].Max(), 1, 5, 5);
	boxes.clear();
	// The second argument is a mask of entity types to leave out; 0x800000 is this entity's own
	// type, so its box is skipped.
	entity->ListBoundingBoxes(boxes, 0x800000);
	EXPECT_TRUE(boxes.empty());
	// Points that all coincide give no box.
	CVornicAnnotation* single = CVornicAnnotation::Create(document);
	single->SetBasicAnnotation(Build<CVornicTextAnnotation>({{1, 1, 1}}));
	single->ListBoundingBoxes(boxes, 0);
	EXPECT_TRUE(boxes.empty());

	CVornicAnnotation* copy = entity->CreateDirectCopy(document, false);
	ASSERT_NE(copy->GetBasicAnnotation(), nullptr);
	// The copied entity gets an annotation object of its own, so changing one does not reach the
	// other.
	EXPECT_NE(copy->GetBasicAnnotation(), text);
	EXPECT_EQ(copy->Name(), entity->Name());

	MemoryArchive writer(false);
	ASSERT_TRUE(entity->ArchiveReadWrite(writer));
	// The target starts without an annotation, so the one found after reading was made from the
	// record.
	CVornicAnnotation* read = CVornicAnnotation::Create(document);
	MemoryArchive reader(true, writer.Bytes());
	ASSERT_TRUE(read->ArchiveReadWrite(reader));
	ASSERT_NE(read->GetBasicAnnotation(), nullptr);
	EXPECT_EQ(read->GetBasicAnnotation()->GetType(), eAnnotationType_TEXT);
	EXPECT_EQ(read->Name(), entity->Name());

	MemoryArchive old(false);
	old.SetVersion(10199);
	EXPECT_TRUE(entity->ArchiveReadWrite(old));
	EXPECT_TRUE(old.Bytes().empty());
	// Comes last because the entities used above were made in this document, and their pointers
	// must not be used after it is destroyed.
	CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(document);
}

TEST_F(Annotations, DrawingListsReplaceTheirTarget)
{
	CVornicDrawing drawing;
	// The vector starts with two entries that the drawing does not hold; listing an empty drawing
	// has to clear them.
	std::vector<CVornicLine> lines{CVornicLine{}, CVornicLine{}};
	drawing.ListLines(lines);
	EXPECT_TRUE(lines.empty());
	drawing.AddLine(CVornic3DVertex(0, 0, 0), CVornic3DVertex(1, 0, 0));
	// The same line is added twice and both are kept, as a drawing does not merge duplicates.
	drawing.AddLine(CVornic3DVertex(0, 0, 0), CVornic3DVertex(1, 0, 0));
	drawing.ListLines(lines);
	EXPECT_EQ(lines.size(), 2u);
	CVornicGeometricalAnnotation geometrical;
	// A geometrical annotation adds no lines of its own, so the count stays at 2.
	geometrical.AsDrawing(drawing);
	drawing.ListLines(lines);
	EXPECT_EQ(lines.size(), 2u);
}
