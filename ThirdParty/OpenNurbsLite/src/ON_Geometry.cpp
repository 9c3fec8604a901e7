#include "OpenNurbsLite/ON_Geometry.h"

#include <algorithm>
#include <cmath>
#include <utility>

double ON_3dVector::Length() const
{
	double a = std::fabs(x);
	double b = std::fabs(y);
	double c = std::fabs(z);
	if (b > a)
		std::swap(a, b);
	if (c > a)
		std::swap(a, c);
	// a is now the largest magnitude.
	if (a == 0.0)
		return 0.0;
	if (!std::isfinite(a) || std::isnan(b) || std::isnan(c))
		return a + b + c;
	b /= a;
	c /= a;
	return a * std::sqrt(1.0 + b * b + c * c);
}

bool ON_3dVector::Unitize()
{
	const double length = Length();
	if (!(length > 0.0))
		return false;
	x /= length;
	y /= length;
	z /= length;
	return true;
}

bool ON_Quaternion::GetRotation(double& angle, ON_3dVector& axis) const
{
	axis = ON_3dVector(b, c, d);
	const double length = axis.Length();
	if (!(length > 0.0) || !std::isfinite(length))
	{
		angle = 0.0;
		axis = ON_3dVector(0.0, 0.0, 1.0);
		return false;
	}
	angle = 2.0 * std::atan2(length, a);
	axis = ON_3dVector(b / length, c / length, d / length);
	return true;
}

double ON_DotProduct(const ON_3dVector& a, const ON_3dVector& b)
{
	return a.x * b.x + a.y * b.y + a.z * b.z;
}

ON_3dVector ON_CrossProduct(const ON_3dVector& a, const ON_3dVector& b)
{
	return ON_3dVector(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

ON_Plane::ON_Plane(const ON_3dPoint& o, const ON_3dVector& normal)
	: origin(o)
	, zaxis(normal)
{
	zaxis.Unitize();
}

double ON_Plane::DistanceTo(const ON_3dPoint& p) const
{
	return (p.x - origin.x) * zaxis.x + (p.y - origin.y) * zaxis.y + (p.z - origin.z) * zaxis.z;
}

ON_3dPoint ON_Plane::ClosestPointTo(const ON_3dPoint& p) const
{
	const double d = DistanceTo(p);
	return ON_3dPoint(p.x - d * zaxis.x, p.y - d * zaxis.y, p.z - d * zaxis.z);
}

ON_3dPoint ON_Line::PointAt(double t) const
{
	// Evaluated from the nearer end, so that both ends are met exactly.
	const double s = 1.0 - t;
	return ON_3dPoint(t < 0.5 ? from.x + t * (to.x - from.x) : to.x - s * (to.x - from.x),
		t < 0.5 ? from.y + t * (to.y - from.y) : to.y - s * (to.y - from.y),
		t < 0.5 ? from.z + t * (to.z - from.z) : to.z - s * (to.z - from.z));
}

bool ON_BoundingBox::Intersection(const ON_Line& line, double* t0, double* t1) const
{
	const double p[3] = {line.from.x, line.from.y, line.from.z};
	const double d[3] = {line.to.x - line.from.x, line.to.y - line.from.y, line.to.z - line.from.z};
	const double lo[3] = {m_min.x, m_min.y, m_min.z};
	const double hi[3] = {m_max.x, m_max.y, m_max.z};
	if (d[0] == 0.0 && d[1] == 0.0 && d[2] == 0.0)
		return false;
	double enter = -1.0e300;
	double leave = 1.0e300;
	for (int axis = 0; axis < 3; ++axis)
	{
		if (lo[axis] > hi[axis])
			return false;
		if (d[axis] == 0.0)
		{
			if (p[axis] < lo[axis] || p[axis] > hi[axis])
				return false;
			continue;
		}
		double a = (lo[axis] - p[axis]) / d[axis];
		double b = (hi[axis] - p[axis]) / d[axis];
		if (a > b)
			std::swap(a, b);
		enter = std::max(enter, a);
		leave = std::min(leave, b);
		if (enter > leave)
			return false;
	}
	if (t0 != nullptr)
		*t0 = enter;
	if (t1 != nullptr)
		*t1 = leave;
	return true;
}
