#pragma once

// Vectors, planes, lines and axis-aligned boxes in double precision.

#include "ON_Xform.h"

struct ON_3dVector
{
	double x = 0.0;
	double y = 0.0;
	double z = 0.0;

	ON_3dVector() = default;
	ON_3dVector(double vx, double vy, double vz) : x(vx), y(vy), z(vz) {}

	// Euclidean length, scaled by the largest component so that neither overflow nor underflow
	// occurs for finite input.
	double Length() const;
	bool Unitize();
};

double ON_DotProduct(const ON_3dVector& a, const ON_3dVector& b);
ON_3dVector ON_CrossProduct(const ON_3dVector& a, const ON_3dVector& b);

// A quaternion a + bi + cj + dk.
struct ON_Quaternion
{
	double a = 1.0;
	double b = 0.0;
	double c = 0.0;
	double d = 0.0;

	ON_Quaternion() = default;
	ON_Quaternion(double qa, double qb, double qc, double qd) : a(qa), b(qb), c(qc), d(qd) {}

	// The rotation of a unit quaternion: the angle in radians (0 to 2 pi) and the unit axis.
	// Without a vector part (or with a non-finite one) there is no axis: angle 0, axis (0, 0, 1),
	// and false.
	bool GetRotation(double& angle, ON_3dVector& axis) const;
};

// A plane through an origin with a unit normal.
class ON_Plane
{
public:
	ON_Plane(const ON_3dPoint& origin, const ON_3dVector& normal);

	ON_3dPoint ClosestPointTo(const ON_3dPoint& p) const;
	// Signed distance; positive on the side the normal points to.
	double DistanceTo(const ON_3dPoint& p) const;

	ON_3dPoint origin;
	ON_3dVector zaxis;
};

class ON_Line
{
public:
	ON_Line(const ON_3dPoint& from, const ON_3dPoint& to) : from(from), to(to) {}
	// from + t * (to - from).
	ON_3dPoint PointAt(double t) const;

	ON_3dPoint from;
	ON_3dPoint to;
};

class ON_BoundingBox
{
public:
	ON_BoundingBox(const ON_3dPoint& min, const ON_3dPoint& max) : m_min(min), m_max(max) {}
	// The parameters where the infinite line enters and leaves the box (slab method); false when
	// it misses the box or the line has no direction.
	bool Intersection(const ON_Line& line, double* t0, double* t1) const;

	ON_3dPoint m_min;
	ON_3dPoint m_max;
};
