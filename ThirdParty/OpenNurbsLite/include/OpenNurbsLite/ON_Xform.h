#pragma once

// 4x4 transform of doubles, m_xform[row][column], applied to column vectors; the translation is
// column 3.

struct ON_3dPoint
{
	double x = 0.0;
	double y = 0.0;
	double z = 0.0;

	ON_3dPoint() = default;
	ON_3dPoint(double px, double py, double pz) : x(px), y(py), z(pz) {}
};

class ON_Xform
{
public:
	// The identity.
	ON_Xform();
	// Entries row by row.
	ON_Xform(const double values[16]);

	static ON_Xform Identity();
	static ON_Xform Zero();
	static ON_Xform DiagonalTransformation(double x, double y, double z);
	static ON_Xform TranslationTransformation(double x, double y, double z);

	double* operator[](int row);
	const double* operator[](int row) const;

	// Every entry within tolerance of the identity's.
	bool IsIdentity(double tolerance = 0.0) const;
	double Determinant() const;
	// Inverse by Gauss-Jordan elimination with partial pivoting; false (and the zero matrix)
	// when the matrix is singular.
	bool Invert();
	ON_Xform Inverse() const;
	void Transpose();

	ON_Xform operator*(const ON_Xform& rhs) const;
	// Applies the transform to the point (w = 1) with the homogeneous divide when w is not 0.
	ON_3dPoint operator*(const ON_3dPoint& p) const;

	bool operator==(const ON_Xform& other) const;
	bool operator!=(const ON_Xform& other) const;

	double m_xform[4][4];
};
