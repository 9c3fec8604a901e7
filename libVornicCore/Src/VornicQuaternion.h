#pragma once

#include "VornicMatrix.h"

namespace Vornic
{

class CVornic3DVertex;

// A rotation quaternion (w, x, y, z); the default value is the identity rotation. The matrices it
// reads and writes are the transposes of the column-vector rotation matrices.
class CVornicQuaternion
{
public:
	CVornicQuaternion() = default;
	CVornicQuaternion(double w, double x, double y, double z) : w(w), x(x), y(y), z(z) {}
	explicit CVornicQuaternion(CVornicMatrix m) { FromMatrix(m); }

	void ResetToIdentity();
	// The rotation of the matrix; traces not above 1e-9 (half turns) take the largest-diagonal
	// branch, so that no rotation gives NaN or a quaternion far from unit length. The two forms
	// are one.
	void FromMatrix(CVornicMatrix m);
	void FromMatrixV2(CVornicMatrix m);
	// Normalizes this quaternion in place first; a zero quaternion gives the identity.
	CVornicMatrix ToMatrix();
	// -1: zero length, 0: already unit, 1: scaled.
	int Normalize();
	double Dot(CVornicQuaternion q) const;

	CVornicQuaternion operator*(CVornicQuaternion q) const;
	CVornicQuaternion operator*(double s) const;
	CVornicQuaternion operator+(CVornicQuaternion q) const;
	CVornicQuaternion operator-(CVornicQuaternion q) const;

	// Spherical blend from this (t = 0) to q (t = 1), not normalized.
	CVornicQuaternion SLERP(CVornicQuaternion q, double t) const;
	CVornicQuaternion Squad(CVornicQuaternion q, double t) const;
	// The rotation angle in radians and its unit axis (a pure scalar gives angle 0 about +Z).
	void GetRotation(double& angle, CVornic3DVertex& axis);

	double w = 1.0;
	double x = 0.0;
	double y = 0.0;
	double z = 0.0;
};

} // namespace Vornic
