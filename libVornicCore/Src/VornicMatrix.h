#pragma once

#include "VornicArchivable.h"

#include <OpenNurbsLite/ON_Xform.h>

// Plain records for the classic 4x4 and 3-vector routines of CVornicMatrix.
struct Matrix4Struct
{
	double element[4][4];
};

struct Point3Struct
{
	double x;
	double y;
	double z;
};

struct Vector4
{
	double x;
	double y;
	double z;
	double w;
};

namespace Vornic
{

class CVornic3DVertex;
class CVornicBoundingBox;

// A 4x4 matrix of doubles applied to column vectors (the translation is column 3). Flat lists of
// sixteen values are always row by row. A product A * B applied to a point applies B first.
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

	// Element access; an index outside 0..15 (row or column outside 0..3) reads 0 and writes
	// into a scratch value that the matrix ignores.
	double M(int row, int column) const;
	double M(int index) const;
	double& M(int row, int column);
	double& M(int index);
	void SetM(int row, int column, double value);
	// values[i] goes to element (i / 4, i % 4).
	void Load(const double* values);
	// values[i] goes to element (i % 4, i / 4).
	void LoadTranspose(const double* values);
	// Every entry within 1e-9 of the identity's (a NaN entry fails).
	bool IsIdentity() const;
	void ResetToIdentity();
	// The inverse; a singular matrix gives the identity.
	CVornicMatrix Inverse() const;
	CVornicMatrix LeftInverse() const;
	// False (and the identity in inverse) when the matrix is singular.
	bool TryInverse(CVornicMatrix& inverse) const;
	CVornicMatrix Transpose() const;
	// The matrix reverses orientation (negative determinant).
	bool HasMirror() const;
	// The images of the unit axes differ in squared length by more than 0.001.
	bool HasNonUniformScale() const;
	bool HasShear() const;
	// Divides every element by m33 (multiplies by 1e9 when m33 is within 1e-9 of 0).
	void Normalize();
	// this * b: b acts first. A right operand within 1e-9 of the identity gives an exact copy.
	CVornicMatrix operator*(const CVornicMatrix& b) const;
	CVornicMatrix& operator*=(const CVornicMatrix& b);
	// No element pair differs by more than 1e-9.
	bool operator==(const CVornicMatrix& other) const;
	bool operator!=(const CVornicMatrix& other) const;
	const ON_Xform& Xform() const;

	// Replaces the whole matrix by a pure translation.
	void Translation(double x, double y, double z);
	void Translation(const CVornic3DVertex& offset);
	CVornic3DVertex GetTranslation() const;
	// Scales the box uniformly so that its longest side becomes size and moves its centre to point.
	void BuildTransformMatrix(CVornicBoundingBox* box, double size, const CVornic3DVertex& point);
	// Scale, shear (XY, XZ, YZ), rotation angles about X, Y and Z, translation and perspective
	// weight. False (outputs untouched) when m33 is 0 or the upper 3x3 part is singular.
	bool DecomposeMatrix(CVornic3DVertex* scale, CVornic3DVertex* shear, CVornic3DVertex* rotation,
		CVornic3DVertex* translation, double* perspective) const;

	static CVornicMatrix CreateScalling(double x, double y, double z);
	static CVornicMatrix CreateTranslation(double tx, double ty, double tz);
	// Rotations in radians, counter-clockwise seen from the positive axis.
	static CVornicMatrix CreateRotaionAroundX(double angle);
	static CVornicMatrix CreateRotaionAroundY(double angle);
	static CVornicMatrix CreateRotaionAroundZ(double angle);
	// CreateShearingAB(s): coordinate A gains s times coordinate B.
	static CVornicMatrix CreateShearingXY(double s);
	static CVornicMatrix CreateShearingXZ(double s);
	static CVornicMatrix CreateShearingYX(double s);
	static CVornicMatrix CreateShearingYZ(double s);
	static CVornicMatrix CreateShearingZX(double s);
	static CVornicMatrix CreateShearingZY(double s);
	// Right-handed rotation about an axis through the origin or through center; the identity for
	// a zero axis.
	static CVornicMatrix DefineByRotation(double angle, double ax, double ay, double az);
	static CVornicMatrix DefineByRotation(double angle, const CVornic3DVertex& axis, const CVornic3DVertex& center);
	// The smallest rotation about the centre that turns direction from into direction to; the
	// identity when either direction is zero.
	static CVornicMatrix CreateRotation(const CVornic3DVertex& from, const CVornic3DVertex& to, const CVornic3DVertex& center);
	// A frame at point whose Z axis follows the normal (identity rotation for a zero normal).
	static CVornicMatrix CreateFromPointAndNormal(const CVornic3DVertex& point, const CVornic3DVertex& normal);
	// Right-handed projection of the view's -Z onto depth; fovY in radians; far may be infinite.
	static CVornicMatrix CreatePerspective(double fovY, double aspect, double nearDistance, double farDistance);
	// Carries frame B (origin, X axis, Z axis) onto frame A.
	static CVornicMatrix CreateCoordinatesTransform(const CVornic3DVertex& originA, CVornic3DVertex xAxisA, CVornic3DVertex zAxisA,
		const CVornic3DVertex& originB, CVornic3DVertex xAxisB, CVornic3DVertex zAxisB, bool keepXAxes);

	// Classic routines on the plain records.
	static void TransposeMatrix4(Matrix4Struct* a, Matrix4Struct* b);
	// out = in (a row vector) * m.
	static void V4MulPointByMatrix(Vector4* in, Matrix4Struct* m, Vector4* out);
	static double det2x2(double a, double b, double c, double d);
	static double det3x3(double a1, double a2, double a3, double b1, double b2, double b3, double c1, double c2, double c3);
	static double det4x4(double (*m)[4]);
	static void adjoint(Matrix4Struct* in, Matrix4Struct* out);
	// The adjugate divided by the determinant; below an absolute determinant of 1e-8 the
	// adjugate is left unscaled.
	static void inverse(Matrix4Struct* in, Matrix4Struct* out);
	static double V3SquaredLength(Point3Struct* v);
	static double V3Length(Point3Struct* v);
	static Point3Struct* V3Scale(Point3Struct* v, double length);
	static double V3Dot(Point3Struct* a, Point3Struct* b);
	static Point3Struct* V3Combine(Point3Struct* a, Point3Struct* b, Point3Struct* r, double s, double t);
	static Point3Struct* V3Cross(Point3Struct* a, Point3Struct* b, Point3Struct* r);

private:
	ON_Xform m_xform;
	double m_scratch = 0.0;
};

} // namespace Vornic
