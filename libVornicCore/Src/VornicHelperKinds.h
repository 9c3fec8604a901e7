/*
 * Declares the concrete helper shapes: axes, light sphere, direction, arrow, rect, circle, grid,
 * cylinder, spring and link coupler. They are mostly value holders: the constructor or setters
 * fill them, accessors hand the values out by copy in most cases, and no drawing is done here.
 * Each kind names itself through HelperType(), the key written to archives, and duplicates itself
 * through MakeCopy(). The first six also override ArchiveReadWrite and can be made by name through
 * CreateBuiltInBasicHelper, for which their constructors have a default for each parameter.
 */
#pragma once

#include "VornicHelper.h"

#include <cstdint>

namespace Vornic
{

// Axes of a frame: three coloured arrows from a position; the Y axis is Z x X.
class CVornicHelperXYZAxes : public CVornicBasicHelper
{
public:
	// There is no Y parameter, since Y is computed from the other two axes; X and Z should be
	// perpendicular unit vectors if Y is to have unit length. The defaults give the world frame
	// with red, green and blue axes of length 50.
	CVornicHelperXYZAxes(CVornic3DVertex position = CVornic3DVertex(0, 0, 0), CVornic3DVertex xAxis = CVornic3DVertex(1, 0, 0),
		CVornic3DVertex zAxis = CVornic3DVertex(0, 0, 1), double axisLength = 50.0, bool useAutoTransform = true,
		CVornicColor xColor = CVornicColor(1, 0, 0, 1), CVornicColor yColor = CVornicColor(0, 1, 0, 1),
		CVornicColor zColor = CVornicColor(0, 0, 1, 1), double axisDiameter = 2.0);

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	CVornicDataMembersManager* MakeCopy() override;
	// This text is stored in archives and compared in CreateBuiltInBasicHelper. If it changes,
	// existing archives no longer find the kind: newer records then get a point in its place, and
	// those before 10030 fail to read.
	CVornicString HelperType() const override { return CVornicString(L"CVornicHelperXYZAxes"); }

	CVornic3DVertex Position() const { return m_position; }
	// Moves the origin only; the three axes keep their directions.
	void SetPosition(CVornic3DVertex position) { m_position = position; }
	CVornic3DVertex XAxis() const { return m_xAxis; }
	CVornic3DVertex YAxis() const { return m_yAxis; }
	CVornic3DVertex ZAxis() const { return m_zAxis; }
	CVornicColor XAxisColor() const { return m_xColor; }
	CVornicColor YAxisColor() const { return m_yColor; }
	CVornicColor ZAxisColor() const { return m_zColor; }
	double AxisLength() const { return m_axisLength; }
	void SetAxisLength(double length) { m_axisLength = length; }
	double AxisDiameter() const { return m_axisDiameter; }
	void setAxisDiameter(double diameter) { m_axisDiameter = diameter; }
	bool UseAutoTransform() const { return m_useAutoTransform; }
	// Replaces the whole frame at once. X and Z have no setters of their own, which keeps Y from
	// falling out of step with them.
	void SetAttributes(CVornic3DVertex position, CVornic3DVertex xAxis, CVornic3DVertex zAxis);

private:
	CVornic3DVertex m_position;
	CVornic3DVertex m_xAxis;
	// Computed by the constructor and SetAttributes, but taken from the archive on a read and from
	// the source in a copy, so it need not equal Z x X exactly.
	CVornic3DVertex m_yAxis;
	CVornic3DVertex m_zAxis;
	CVornicColor m_xColor;
	CVornicColor m_yColor;
	CVornicColor m_zColor;
	double m_axisLength;
	double m_axisDiameter;
	bool m_useAutoTransform;
};

// A sphere given by position and radius, with a local transform. The constructor makes it not
// selectable; SetIsSelectable can change that.
class CVornicHelperLightSphere : public CVornicBasicHelper
{
public:
	CVornicHelperLightSphere(CVornic3DVertex position = CVornic3DVertex(0, 0, 0), double radius = 1.0, CVornicMatrix transform = CVornicMatrix(),
		CVornicColor color = CVornicColor(0, 0, 1, 1), bool useAutoTransform = true);

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	CVornicDataMembersManager* MakeCopy() override;
	CVornicString HelperType() const override { return CVornicString(L"CVornicHelperLightSphere"); }

	// Virtual, so a derived class can supply another position. Archiving and copying use
	// m_position directly and do not see such an override.
	virtual CVornic3DVertex Position() const { return m_position; }
	void SetPosition(CVornic3DVertex position) { m_position = position; }
	CVornicColor Color() const { return m_color; }
	double Radious() const { return m_radius; }
	bool UseAutoTransform() const { return m_useAutoTransform; }
	// The transform has no setter here: it comes from the constructor or from an archive.
	CVornicMatrix LocalTransform() const { return m_localTransform; }

private:
	CVornic3DVertex m_position;
	CVornicColor m_color;
	double m_radius;
	CVornicMatrix m_localTransform;
	bool m_useAutoTransform;
};

// A position with an offset and a local transform. It is built like the light sphere and is
// likewise not selectable at first, but its transform can be replaced later.
class CVornicHelperDirection : public CVornicBasicHelper
{
public:
	CVornicHelperDirection(CVornic3DVertex position = CVornic3DVertex(0, 0, 0), double offset = 1.0, CVornicMatrix transform = CVornicMatrix(),
		CVornicColor color = CVornicColor(1, 1, 1, 1), bool useAutoTransform = true);

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	CVornicDataMembersManager* MakeCopy() override;
	CVornicString HelperType() const override { return CVornicString(L"CVornicHelperDirection"); }

	// SetPosition is not virtual, so overriding this getter does not change what the setter
	// stores.
	virtual CVornic3DVertex Position() const { return m_position; }
	void SetPosition(CVornic3DVertex position) { m_position = position; }
	CVornicColor Color() const { return m_color; }
	double Offset() const { return m_offset; }
	bool UseAutoTransform() const { return m_useAutoTransform; }
	CVornicMatrix LocalTransform() const { return m_localTransform; }
	void SetLocalTransform(CVornicMatrix transform) { m_localTransform = transform; }

private:
	CVornic3DVertex m_position;
	CVornicColor m_color;
	double m_offset;
	CVornicMatrix m_localTransform;
	bool m_useAutoTransform;
};

// An arrow kept as two end points. Length and direction are derived from them at each call, so
// they cannot disagree with the points. It is selectable from construction.
class CVornicHelperArrow : public CVornicBasicHelper
{
public:
	// The other constructor has no defaults, so a call without arguments resolves to this one and
	// gives an arrow of length 1 along Z.
	CVornicHelperArrow(CVornic3DVertex start = CVornic3DVertex(0, 0, 0), CVornic3DVertex end = CVornic3DVertex(0, 0, 1), double diameter = 0.1,
		CVornicColor color = CVornicColor(1, 1, 1, 1), double alpha = 1.0, bool useAutoTransform = false, bool depthTestDisabled = false,
		float pixelSize = 100.0f, bool withRing = false);
	// The end is start + direction x length.
	CVornicHelperArrow(CVornic3DVertex start, CVornic3DVertex direction, double length, double diameter, CVornicColor color, double alpha,
		bool useAutoTransform, bool depthTestDisabled, float pixelSize, bool withRing);

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	CVornicDataMembersManager* MakeCopy() override;
	CVornicString HelperType() const override { return CVornicString(L"CVornicHelperArrow"); }

	CVornic3DVertex StartPoint() const { return m_start; }
	CVornic3DVertex EndPoint() const { return m_end; }
	// Only this end moves, so length and direction change with it; to shift the arrow as a whole,
	// both points must be set.
	void SetStartPoint(const CVornic3DVertex& start) { m_start = start; }
	// On a default arrow, setting the end to (0,0,3) makes Length() 3 and leaves Direction() at
	// (0,0,1).
	void SetEndPoint(const CVornic3DVertex& end) { m_end = end; }
	CVornicColor Color() const { return m_color; }
	void SetColor(const CVornicColor& color) { m_color = color; }
	double Alpha() const { return m_alpha; }
	double Diametre() const { return m_diameter; }
	// Narrows the stored double, so the result may be rounded.
	float PixelSize() const { return static_cast<float>(m_pixelSize); }
	bool UseAutoTransform() const { return m_useAutoTransform; }
	bool IsDepthTestDisabled() const { return m_depthTestDisabled; }
	// Writes the same flag that IsDepthTestDisabled() reads and the constructor receives; there is
	// no separate on-top state.
	void SetAlwaysOnTop(bool onTop) { m_depthTestDisabled = onTop; }
	bool WithRing() const { return m_withRing; }
	void SetWithRing(bool withRing) { m_withRing = withRing; }
	bool IsCenterAtTip() const { return m_centerAtTip; }
	// The constructor has no parameter for this flag, so a new arrow starts with false and
	// MakeCopy has to carry it over separately.
	void SetCenterAtTip(bool atTip) { m_centerAtTip = atTip; }
	double Length() const { return (m_end - m_start).Length(); }
	CVornic3DVertex Direction() const;
	// The bool has no effect.
	void SetAttributes(CVornic3DVertex start, CVornic3DVertex direction, double length, double diameter, bool unused);

private:
	CVornic3DVertex m_start;
	CVornic3DVertex m_end;
	double m_diameter;
	// Held as a double although the interface uses float. The archive call is given this member
	// directly, so changing its type would change what is passed to ReadWrite and could alter the
	// stored layout.
	double m_pixelSize;
	CVornicColor m_color;
	double m_alpha;
	bool m_useAutoTransform;
	bool m_depthTestDisabled;
	bool m_withRing;
	bool m_centerAtTip = false;
};

// A rect given by a plane normal and a single width; it has no position of its own. Whether it is
// selectable is chosen at construction, unlike for the arrow.
class CVornicHelperRect : public CVornicBasicHelper
{
public:
	// The defaults also matter when reading: below version 10056 normal, width and alpha are not
	// in the archive, so a rect made by name keeps these.
	CVornicHelperRect(CVornic3DVertex planeNormal = CVornic3DVertex(0, 0, 1), double width = 50.0, CVornicColor color = CVornicColor(0, 0, 1, 1),
		double alpha = 1.0, bool selectable = true, bool useAutoTransform = true, bool coveringWholeWorld = false);

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	CVornicDataMembersManager* MakeCopy() override;
	CVornicString HelperType() const override { return CVornicString(L"CVornicHelperRect"); }

	CVornic3DVertex PlaneNormal() const { return m_planeNormal; }
	double Width() const { return m_width; }
	double Alpha() const { return m_alpha; }
	CVornicColor Color() const { return m_color; }
	bool UseAutoTransform() const { return m_useAutoTransform; }
	bool IsCoveringWholeWorld() const { return m_coveringWholeWorld; }

private:
	CVornic3DVertex m_planeNormal;
	double m_width;
	CVornicColor m_color;
	double m_alpha;
	bool m_useAutoTransform;
	bool m_coveringWholeWorld;
};

// A circle given by centre, normal and radius, which SetAttributes replaces together. Colour and
// the flags have no setters in this class.
class CVornicHelperCircle : public CVornicBasicHelper
{
public:
	// The default centre is (0,0,1), not the origin. It remains in place when an archive below
	// version 10083 is read into a circle made by name.
	CVornicHelperCircle(CVornic3DVertex centre = CVornic3DVertex(0, 0, 1), CVornic3DVertex normal = CVornic3DVertex(0, 0, 1), double radius = 1.0,
		CVornicColor color = CVornicColor(0, 0, 1, 1), bool selectable = true, bool useAutoTransform = true, bool depthDisabled = true);

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	CVornicDataMembersManager* MakeCopy() override;
	CVornicString HelperType() const override { return CVornicString(L"CVornicHelperCircle"); }

	CVornic3DVertex CircleCenter() const { return m_centre; }
	CVornic3DVertex CircleNormal() const { return m_normal; }
	double Raduis() const { return m_radius; }
	CVornicColor Color() const { return m_color; }
	bool UseAutoTransform() const { return m_useAutoTransform; }
	bool IsDepthDisabled() const { return m_depthDisabled; }
	void SetAttributes(CVornic3DVertex centre, CVornic3DVertex normal, double radius);

private:
	CVornic3DVertex m_centre;
	CVornic3DVertex m_normal;
	double m_radius;
	CVornicColor m_color;
	bool m_useAutoTransform;
	bool m_depthDisabled;
};

// The kinds below store only the base part in archives.

class CVornicHelperGrid : public CVornicBasicHelper
{
public:
	// With the defaults and 4 sub-grids along X, a sub-grid is 10 long and the grid 40.
	CVornicHelperGrid(double cellWidth = 1.0, uint64_t subDivisionCellCount = 10);

	CVornicDataMembersManager* MakeCopy() override;
	CVornicString HelperType() const override { return CVornicString(L"CVornicHelperGrid"); }

	uint64_t SubGridCountX() const { return m_subGridCountX; }
	uint64_t SubGridCountY() const { return m_subGridCountY; }
	double CellWidth() const { return m_cellWidth; }
	uint64_t SubDivisionCellCount() const { return m_subDivisionCellCount; }
	double GridLinesOffset() const { return m_gridLinesOffset; }
	void SetSubGridCountX(uint64_t count) { m_subGridCountX = count; }
	void SetSubGridCountY(uint64_t count) { m_subGridCountY = count; }
	void SetCellWidth(double width) { m_cellWidth = width; }
	// Changes the size of the grid as well as its division, because both lengths are computed from
	// this count: 20 cells of width 1 make a sub-grid 20 long.
	void SetSubDivisionCellCount(uint64_t count) { m_subDivisionCellCount = count; }
	void SetGridLinesOffset(double offset) { m_gridLinesOffset = offset; }
	CVornicColor XAxisColor() const { return m_xAxisColor; }
	CVornicColor YAxisColor() const { return m_yAxisColor; }
	CVornicColor MajorLineColor() const { return m_majorLineColor; }
	CVornicColor MinorLineColor() const { return m_minorLineColor; }
	// Computed at each call, so it follows the setters: 10 cells of width 0.5 give 5.
	double SubGridLength() const { return static_cast<double>(m_subDivisionCellCount) * m_cellWidth; }
	// Uses the sub-grid count along X; the count along Y does not enter. The counts are converted
	// to double before multiplying, so the product cannot wrap around as an integer would.
	double GridLength() const { return static_cast<double>(m_subGridCountX) * static_cast<double>(m_subDivisionCellCount) * m_cellWidth; }

private:
	uint64_t m_subGridCountX = 4;
	uint64_t m_subGridCountY = 4;
	double m_cellWidth;
	// Cells along one side of a sub-grid, as SubGridLength() uses it. It is not checked: zero
	// makes both lengths zero.
	uint64_t m_subDivisionCellCount;
	double m_gridLinesOffset = 0;
	CVornicColor m_majorLineColor{0.52, 0.5, 0.48, 1};
	CVornicColor m_minorLineColor{0.3, 0.3, 0.3, 1};
	CVornicColor m_xAxisColor{1, 0, 0, 1};
	CVornicColor m_yAxisColor{0, 1, 0, 1};
};

// Holds five values that are fixed at construction: the class offers neither getters nor setters
// for them. Its constructor has no defaults, so it cannot be made without arguments.
class CVornicHelperCylinder : public CVornicBasicHelper
{
public:
	CVornicHelperCylinder(double first, double second, CVornicColor color, bool flag, float value);

	CVornicDataMembersManager* MakeCopy() override;
	CVornicString HelperType() const override { return CVornicString(L"CVornicHelperCylinder"); }

private:
	double m_first;
	double m_second;
	CVornicColor m_color;
	bool m_flag;
	float m_value;
};

// Two points with two numbers and a colour, which can be exchanged as a group, and a flag and a
// value that only the constructor sets.
class CVornicHelperSpring : public CVornicBasicHelper
{
public:
	CVornicHelperSpring(CVornic3DVertex point1, CVornic3DVertex point2, double first, double second, CVornicColor color, bool flag, float value);

	CVornicDataMembersManager* MakeCopy() override;
	CVornicString HelperType() const override { return CVornicString(L"CVornicHelperSpring"); }

	void SetAttributes(CVornic3DVertex point1, CVornic3DVertex point2, double first, double second, CVornicColor color);
	// Fills all five references with copies, so changing them afterwards does not affect the
	// spring; SetAttributes must be called to put them back.
	void GetAttributes(CVornic3DVertex& point1, CVornic3DVertex& point2, double& first, double& second, CVornicColor& color) const;

private:
	double m_first;
	double m_second;
	CVornic3DVertex m_point1;
	CVornic3DVertex m_point2;
	CVornicColor m_color;
	bool m_flag;
	float m_value;
};

// The kinds of coupling a link-coupler helper draws; their meaning belongs to the viewer.
enum eLinkCouplerHelperSubType : int
{
	// The underlying type is fixed as int, so the enum can hold int values beyond the one named
	// here without losing them.
	eLinkCouplerHelperSubType_NONE = 0,
};

// Two points with a radius, a sub type and a direction. The setters are independent of one
// another: none of them adjusts or checks the other fields.
class CVornicHelperLinkCoupler : public CVornicBasicHelper
{
public:
	CVornicHelperLinkCoupler(CVornic3DVertex point1, CVornic3DVertex point2, eLinkCouplerHelperSubType subType, double radius, CVornicColor color);

	CVornicDataMembersManager* MakeCopy() override;
	CVornicString HelperType() const override { return CVornicString(L"CVornicHelperLinkCoupler"); }

	CVornic3DVertex Point1() const { return m_point1; }
	CVornic3DVertex Point2() const { return m_point2; }
	void SetPoint1(CVornic3DVertex point) { m_point1 = point; }
	void SetPoint2(CVornic3DVertex point) { m_point2 = point; }
	CVornicColor Color() const { return m_color; }
	void SetColor(CVornicColor color) { m_color = color; }
	double Radius() const { return m_radius; }
	void SetRadius(double radius) { m_radius = radius; }
	eLinkCouplerHelperSubType LinkCouplerSubType() const { return m_subType; }
	void SetLinkCouplerSubType(eLinkCouplerHelperSubType subType) { m_subType = subType; }
	// Returns a reference to the member, unlike the other accessors here, so it is valid only as
	// long as the helper lives and shows later SetDirection calls.
	const CVornic3DVertex& Direction() const { return m_direction; }
	void SetDirection(const CVornic3DVertex& direction) { m_direction = direction; }

private:
	CVornic3DVertex m_point1;
	CVornic3DVertex m_point2;
	CVornicColor m_color;
	eLinkCouplerHelperSubType m_subType;
	double m_radius;
	// Zero until SetDirection is called. Moving the points does not update it, so a caller that
	// wants it to match them must set it again.
	CVornic3DVertex m_direction{0, 0, 0};
};

// The built-in kinds that can be made by class name (the point excepted, which the helper base
// makes itself); null for other names.
CVornicBasicHelper* CreateBuiltInBasicHelper(const CVornicString& className);

} // namespace Vornic
