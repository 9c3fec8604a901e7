#pragma once

#include "VornicBasicAnnotation.h"
#include "VornicMatrix.h"
#include "VornicUnit.h"

namespace Vornic
{

enum enumRadialDimensionType : int
{
	eRadialDimensionType_RADIUS = 0,
	eRadialDimensionType_DIAMETER = 1,
};

enum enumOrdinateDimensionDirection : int
{
	eOrdinateDimensionDirection_HORIZONTAL = 0,
	eOrdinateDimensionDirection_VERTICAL = 1,
	eOrdinateDimensionDirection_AUTOMATIC = 2,
};

// The measuring annotations' base: the units of the points and of the value, the matrix that maps
// points into the world for measuring, and the text a client computed for display.
class CVornicMeasurement : public CVornicBasicAnnotation
{
public:
	CVornicMeasurement();
	CVornicMeasurement(const CVornicMeasurement& other);
	~CVornicMeasurement() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	virtual double MeasuredValue() = 0;

	CVornicUnit DisplayedUnit() const { return m_displayedUnit; }
	void SetDisplayedUnit(CVornicUnit unit) { m_displayedUnit = unit; }
	void SetUnit(CVornicUnit unit) { m_unit = unit; }
	void SetInitialLocalToWorldMatrix(CVornicMatrix matrix) { m_initialLocalToWorld = matrix; }
	CVornicString ComputeDisplayedText() const { return m_displayedText; }
	void SetDisplayedText(CVornicString text) { m_displayedText = text; }

protected:
	// The factor from the points' unit to the displayed unit.
	double Scale() const;
	CVornic3DVertex World(const CVornic3DVertex& point) const;
	// The measurement part of a kind's payload, after the kind's own gate.
	bool ArchiveMeasurementPart(CVornicArchiveBase& archive);

	CVornicMatrix m_initialLocalToWorld;
	CVornicString m_displayedText;
	CVornicUnit m_displayedUnit;
	CVornicUnit m_unit;
};

// p1, p3 the measured points; p2, p4 the ends of the dimension line.
class CVornicLinearDimension : public CVornicMeasurement
{
public:
	CVornicLinearDimension();
	CVornicLinearDimension(const CVornicLinearDimension& other);
	~CVornicLinearDimension() override;

	void AsDrawing(CVornicDrawing& drawing) override;
	void ComputeTextCoordinate(CVornic3DVertex& position, CVornic3DVertex& direction, CVornic3DVertex& normal) override;
	CVornicBasicAnnotation* CreateCopy() override;
	double MeasuredValue() override;
};

// p1 the centre; p2 on the circle; p3 onwards the leader towards the text.
class CVornicRadialDimension : public CVornicMeasurement
{
public:
	CVornicRadialDimension();
	CVornicRadialDimension(const CVornicRadialDimension& other);
	~CVornicRadialDimension() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	void AsDrawing(CVornicDrawing& drawing) override;
	void ComputeTextCoordinate(CVornic3DVertex& position, CVornic3DVertex& direction, CVornic3DVertex& normal) override;
	CVornicBasicAnnotation* CreateCopy() override;
	double MeasuredValue() override;

	enumRadialDimensionType GetRadialType() const { return m_radialType; }
	void SetRadialType(enumRadialDimensionType type) { m_radialType = type; }
	void SetDrawFullDiameter(bool draw) { m_drawFullDiameter = draw; }

private:
	enumRadialDimensionType m_radialType = eRadialDimensionType_RADIUS;
	bool m_drawFullDiameter = false;
};

// p1 and p2 the arc's ends on the two arms; p4 the vertex of the angle.
class CVornicAngularDimension : public CVornicMeasurement
{
public:
	CVornicAngularDimension();
	CVornicAngularDimension(const CVornicAngularDimension& other);
	~CVornicAngularDimension() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	void AsDrawing(CVornicDrawing& drawing) override;
	void ComputeTextCoordinate(CVornic3DVertex& position, CVornic3DVertex& direction, CVornic3DVertex& normal) override;
	CVornicBasicAnnotation* CreateCopy() override;
	// Degrees.
	double MeasuredValue() override;

	void SetRaduis(double radius) { m_radius = radius; }
	double GetRaduis() const { return m_radius; }
	void SetAngleInRadian(double angle) { m_angle = angle; }
	double GetAngleInRadian() const { return m_angle; }

private:
	double m_radius = 1.0;
	double m_angle = 0.0;
};

// p1 the measured feature; p2 onwards the leader. The datum is the plane's origin.
class CVornicOrdinateDimension : public CVornicMeasurement
{
public:
	CVornicOrdinateDimension();
	CVornicOrdinateDimension(const CVornicOrdinateDimension& other);
	~CVornicOrdinateDimension() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	void AsDrawing(CVornicDrawing& drawing) override;
	void ComputeTextCoordinate(CVornic3DVertex& position, CVornic3DVertex& direction, CVornic3DVertex& normal) override;
	CVornicBasicAnnotation* CreateCopy() override;
	double MeasuredValue() override;

	enumOrdinateDimensionDirection GetDirection() const { return m_direction; }
	void SetDirection(enumOrdinateDimensionDirection direction) { m_direction = direction; }

private:
	enumOrdinateDimensionDirection m_direction = eOrdinateDimensionDirection_AUTOMATIC;
};

} // namespace Vornic
