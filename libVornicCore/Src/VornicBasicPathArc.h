#pragma once

#include "VornicBsplinePath.h"
#include "VornicMatrix.h"

namespace Vornic
{

class CVornicPlane;

// A circular arc of a radius between two angles in the XY plane of an origin frame; the
// replaceable geometric evaluator supplies its samples.
class CVornicBasicPathArc : public CVornicBasicPath
{
public:
	// The full unit circle.
	CVornicBasicPathArc();
	CVornicBasicPathArc(const CVornicMatrix& origin, double radius, double angle1, double angle2);
	CVornicBasicPathArc(const CVornicBasicPathArc& other);
	~CVornicBasicPathArc() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	double Length() override;
	bool IsClosed() const override;
	bool Valid() const override;
	void SampleForTessellation(std::vector<double>& parameters) override;
	int Type() const override;
	CVornicBasicPath* CreateCopy() override;
	void PerformEvaluate(unsigned int count, bool computeNormals) override;

	void SetAngle1(double angle);
	void SetAngle2(double angle);
	void SetRadius(double radius);
	void SetOrigin(const CVornicMatrix& origin);
	void SetCenter(const CVornic3DVertex& center);
	void SetApparentNormal(const CVornic3DVertex& normal);
	double Angle1() const { return m_angle1; }
	double Angle2() const { return m_angle2; }
	double Radius() const { return m_radius; }
	CVornicMatrix GetOrigin() const { return m_origin; }
	CVornic3DVertex GetApparentNormal() const { return m_apparentNormal; }
	CVornic3DVertex Center() const;
	// The origin frame's Z axis; zero when the frame cannot be decomposed.
	CVornic3DVertex GetPlaneNormal() const;

private:
	void Changed();

	CVornicMatrix m_origin;
	double m_radius = 1.0;
	double m_angle1 = 0.0;
	double m_angle2 = 6.283185307179586;
	CVornic3DVertex m_apparentNormal{0.0, 0.0, 1.0};
};

// A circle kept as a B-spline path: control point 0 is the centre with the plane normal, control
// point 1 lies on the circle.
class CVornicCircularPath : public CVornicBsplinePath
{
public:
	CVornicCircularPath();
	CVornicCircularPath(const CVornicCircularPath& other);
	~CVornicCircularPath() override;

	CVornicBasicPath* CreateCopy() override;
	CVornic3DVertex EvaluateNormal(double u, bool raw) override;
	void PerformEvaluate(bool computeNormals);

	CVornic3DVertex Center() const;
	double Raduis() const;
	CVornicPlane Plane() const;
};

} // namespace Vornic
