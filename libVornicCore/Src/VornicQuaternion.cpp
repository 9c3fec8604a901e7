#include "VornicQuaternion.h"

#include "Vornic3DVertex.h"

#include <OpenNurbsLite/ON_Geometry.h>

#include <cmath>

namespace Vornic
{

void CVornicQuaternion::ResetToIdentity()
{
	w = 1.0;
	x = y = z = 0.0;
}

// Near a half turn the trace is 4w² drowned in rounding: it may come out a hair below 0, whose
// square root is NaN, or a hair above, whose tiny w blows the rounding of the off-diagonal terms
// up into a quaternion far from unit length. Both forms therefore take the largest-diagonal
// branch unless the trace is clearly positive.
void CVornicQuaternion::FromMatrix(CVornicMatrix m)
{
	FromMatrixV2(m);
}

void CVornicQuaternion::FromMatrixV2(CVornicMatrix m)
{
	// The fourth diagonal element is part of the trace.
	const double t = m.M(0, 0) + m.M(1, 1) + m.M(2, 2) + m.M(3, 3);
	if (t > 1e-9)
	{
		w = std::sqrt(t) * 0.5;
		x = (m.M(1, 2) - m.M(2, 1)) / (4.0 * w);
		y = (m.M(2, 0) - m.M(0, 2)) / (4.0 * w);
		z = (m.M(0, 1) - m.M(1, 0)) / (4.0 * w);
		return;
	}
	int i = 0;
	if (m.M(1, 1) > m.M(0, 0))
		i = 1;
	if (m.M(2, 2) > m.M(i, i))
		i = 2;
	const int j = (i + 1) % 3;
	const int k = (j + 1) % 3;
	double s = std::sqrt(m.M(i, i) - (m.M(j, j) + m.M(k, k)) + 1.0);
	double v[3] = {0.0, 0.0, 0.0};
	v[i] = 0.5 * s;
	if (s != 0.0)
		s = 0.5 / s;
	w = (m.M(j, k) - m.M(k, j)) * s;
	v[j] = (m.M(i, j) + m.M(j, i)) * s;
	v[k] = (m.M(i, k) + m.M(k, i)) * s;
	x = v[0];
	y = v[1];
	z = v[2];
}

CVornicMatrix CVornicQuaternion::ToMatrix()
{
	const double n = w * w + x * x + y * y + z * z;
	if (n == 0.0)
		return CVornicMatrix();
	if (n != 1.0)
	{
		const double length = std::sqrt(n);
		w /= length;
		x /= length;
		y /= length;
		z /= length;
	}
	const CVornicMatrix r(1.0 - 2.0 * (y * y + z * z), 2.0 * x * y - 2.0 * z * w, 2.0 * x * z + 2.0 * y * w, 0.0,
		2.0 * x * y + 2.0 * z * w, 1.0 - 2.0 * (x * x + z * z), 2.0 * y * z - 2.0 * x * w, 0.0,
		2.0 * x * z - 2.0 * y * w, 2.0 * y * z + 2.0 * x * w, 1.0 - 2.0 * (x * x + y * y), 0.0,
		0.0, 0.0, 0.0, 1.0);
	return r.Transpose();
}

int CVornicQuaternion::Normalize()
{
	const double n = w * w + x * x + y * y + z * z;
	if (n == 0.0)
		return -1;
	if (n == 1.0)
		return 0;
	const double length = std::sqrt(n);
	w /= length;
	x /= length;
	y /= length;
	z /= length;
	return 1;
}

double CVornicQuaternion::Dot(CVornicQuaternion q) const
{
	return w * q.w + x * q.x + y * q.y + z * q.z;
}

CVornicQuaternion CVornicQuaternion::operator*(CVornicQuaternion q) const
{
	return CVornicQuaternion(w * q.w - x * q.x - y * q.y - z * q.z, w * q.x + x * q.w + y * q.z - z * q.y,
		w * q.y - x * q.z + y * q.w + z * q.x, w * q.z + x * q.y - y * q.x + z * q.w);
}

CVornicQuaternion CVornicQuaternion::operator*(double s) const
{
	return CVornicQuaternion(w * s, x * s, y * s, z * s);
}

CVornicQuaternion CVornicQuaternion::operator+(CVornicQuaternion q) const
{
	return CVornicQuaternion(w + q.w, x + q.x, y + q.y, z + q.z);
}

CVornicQuaternion CVornicQuaternion::operator-(CVornicQuaternion q) const
{
	return CVornicQuaternion(w - q.w, x - q.x, y - q.y, z - q.z);
}

CVornicQuaternion CVornicQuaternion::SLERP(CVornicQuaternion q, double t) const
{
	double theta = std::acos(Dot(q));
	// The half-turn test uses this truncated value of pi, and the wrap a truncated 2 pi; a
	// NaN angle (dot product outside [-1, 1]) skips it.
	if (std::fabs(2.0 * theta) > 3.1415926535)
	{
		theta = ((2.0 * theta > 0.0) ? (2.0 * theta - 6.283185307) : (2.0 * theta + 6.283185307)) * 0.5;
		q = q * -1.0;
	}
	const double s = std::sin(theta);
	double a = t;
	double b = 1.0 - t;
	if (s > 0.001)
	{
		a = std::sin(t * theta) / s;
		b = std::sin((1.0 - t) * theta) / s;
	}
	return q * a + *this * b;
}

CVornicQuaternion CVornicQuaternion::Squad(CVornicQuaternion q, double t) const
{
	return SLERP(q, t);
}

void CVornicQuaternion::GetRotation(double& angle, CVornic3DVertex& axis)
{
	// The kernel's quaternion reports the angle and unit axis; its success flag is not passed on
	// (a quaternion without a vector part reports angle 0 about the z axis).
	ON_3dVector unit;
	ON_Quaternion(w, x, y, z).GetRotation(angle, unit);
	axis.SetXYZ(unit.x, unit.y, unit.z);
}

} // namespace Vornic
