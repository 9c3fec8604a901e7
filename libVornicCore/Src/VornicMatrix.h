#pragma once

#include "VornicArchivable.h"

#include <OpenNurbsLite/ON_Xform.h>

namespace Vornic
{

class CVornic3DVertex;

// A 4x4 matrix of doubles applied to column vectors (the translation is column 3).
class CVornicMatrix : public CVornicArchivable
{
public:
	// The identity.
	CVornicMatrix();
	// Entries row by row.
	CVornicMatrix(double m00, double m01, double m02, double m03, double m10, double m11, double m12, double m13,
		double m20, double m21, double m22, double m23, double m30, double m31, double m32, double m33);
	explicit CVornicMatrix(const ON_Xform& xform);
	CVornicMatrix(const CVornicMatrix& other);
	CVornicMatrix& operator=(const CVornicMatrix& other);
	~CVornicMatrix() override;

	// Sixteen doubles row by row, with no gate or count of their own.
	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;

	double M(int row, int column) const;
	void SetM(int row, int column, double value);
	// Every entry within 1e-9 of the identity's.
	bool IsIdentity() const;
	CVornicMatrix Inverse() const;
	CVornicMatrix Transpose() const;
	// The matrix reverses orientation (negative determinant).
	bool HasMirror() const;
	// this * b: b acts first.
	CVornicMatrix operator*(const CVornicMatrix& b) const;
	const ON_Xform& Xform() const;

	static CVornicMatrix CreateScalling(double x, double y, double z);
	static CVornicMatrix CreateTranslation(double tx, double ty, double tz);
	// Rotation about +Z by the angle in radians, counter-clockwise seen from +Z.
	static CVornicMatrix CreateRotaionAroundZ(double angle);
	// The smallest rotation about the centre that turns direction from into direction to; the
	// identity when either direction is zero.
	static CVornicMatrix CreateRotation(const CVornic3DVertex& from, const CVornic3DVertex& to, const CVornic3DVertex& center);

private:
	ON_Xform m_xform;
};

} // namespace Vornic
