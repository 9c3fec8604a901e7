#include "VornicMatrix.h"

#include "Vornic3DVertex.h"
#include "VornicArchiveBase.h"
#include "VornicBoundingBox.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace Vornic
{

CVornicMatrix::CVornicMatrix() = default;

CVornicMatrix::CVornicMatrix(double m00, double m01, double m02, double m03, double m10, double m11, double m12,
	double m13, double m20, double m21, double m22, double m23, double m30, double m31, double m32, double m33)
{
	const double values[16] = {m00, m01, m02, m03, m10, m11, m12, m13, m20, m21, m22, m23, m30, m31, m32, m33};
	m_xform = ON_Xform(values);
}

CVornicMatrix::CVornicMatrix(const ON_Xform& xform)
	: m_xform(xform)
{
}

CVornicMatrix::CVornicMatrix(const CVornicMatrix& other)
	: CVornicArchivable()
	, m_xform(other.m_xform)
{
}

CVornicMatrix& CVornicMatrix::operator=(const CVornicMatrix& other)
{
	m_xform = other.m_xform;
	return *this;
}

CVornicMatrix::~CVornicMatrix() = default;

double CVornicMatrix::M(int row, int column) const
{
	if (row < 0 || row > 3 || column < 0 || column > 3)
		return 0.0;
	return m_xform.m_xform[row][column];
}

double CVornicMatrix::M(int index) const
{
	if (index < 0 || index > 15)
		return 0.0;
	return m_xform.m_xform[index / 4][index % 4];
}

double& CVornicMatrix::M(int row, int column)
{
	if (row < 0 || row > 3 || column < 0 || column > 3)
	{
		m_scratch = 0.0;
		return m_scratch;
	}
	return m_xform.m_xform[row][column];
}

double& CVornicMatrix::M(int index)
{
	if (index < 0 || index > 15)
	{
		m_scratch = 0.0;
		return m_scratch;
	}
	return m_xform.m_xform[index / 4][index % 4];
}

void CVornicMatrix::Load(const double* values)
{
	if (values == nullptr)
		return;
	for (int i = 0; i < 16; ++i)
		m_xform.m_xform[i / 4][i % 4] = values[i];
}

void CVornicMatrix::LoadTranspose(const double* values)
{
	if (values == nullptr)
		return;
	for (int i = 0; i < 16; ++i)
		m_xform.m_xform[i % 4][i / 4] = values[i];
}

bool CVornicMatrix::IsIdentity() const
{
	return m_xform.IsIdentity(1e-9);
}

void CVornicMatrix::ResetToIdentity()
{
	m_xform = ON_Xform::Identity();
}

bool CVornicMatrix::TryInverse(CVornicMatrix& inverse) const
{
	ON_Xform copy(m_xform);
	if (!copy.Invert())
	{
		inverse.ResetToIdentity();
		return false;
	}
	inverse.m_xform = copy;
	return true;
}

CVornicMatrix CVornicMatrix::Inverse() const
{
	CVornicMatrix result;
	TryInverse(result);
	return result;
}

CVornicMatrix CVornicMatrix::LeftInverse() const
{
	return Inverse();
}

CVornicMatrix CVornicMatrix::Transpose() const
{
	ON_Xform t(m_xform);
	t.Transpose();
	return CVornicMatrix(t);
}

bool CVornicMatrix::HasMirror() const
{
	return m_xform.Determinant() < 0.0;
}

CVornicMatrix CVornicMatrix::operator*(const CVornicMatrix& b) const
{
	if (b.IsIdentity())
		return *this;
	return CVornicMatrix(m_xform * b.m_xform);
}

CVornicMatrix& CVornicMatrix::operator*=(const CVornicMatrix& b)
{
	if (!b.IsIdentity())
		m_xform = m_xform * b.m_xform;
	return *this;
}

bool CVornicMatrix::operator==(const CVornicMatrix& other) const
{
	for (int row = 0; row < 4; ++row)
		for (int column = 0; column < 4; ++column)
			if (std::fabs(m_xform.m_xform[row][column] - other.m_xform.m_xform[row][column]) > 1e-9)
				return false;
	return true;
}

bool CVornicMatrix::operator!=(const CVornicMatrix& other) const
{
	return !(*this == other);
}

const ON_Xform& CVornicMatrix::Xform() const
{
	return m_xform;
}

void CVornicMatrix::Translation(double x, double y, double z)
{
	m_xform = ON_Xform::TranslationTransformation(x, y, z);
}

void CVornicMatrix::Translation(const CVornic3DVertex& offset)
{
	Translation(offset.X(), offset.Y(), offset.Z());
}

CVornic3DVertex CVornicMatrix::GetTranslation() const
{
	return CVornic3DVertex(m_xform.m_xform[0][3], m_xform.m_xform[1][3], m_xform.m_xform[2][3]);
}

void CVornicMatrix::BuildTransformMatrix(CVornicBoundingBox* box, double size, const CVornic3DVertex& point)
{
	if (box == nullptr || !box->IsValid())
	{
		ResetToIdentity();
		return;
	}
	const CVornic3DVertex d = box->Center() - point;
	double longest = box->LongestDimensionLength();
	if (!(longest > 1e-9))
		longest = 1e-9;
	const double f = size / longest;
	*this = CreateScalling(f, f, f) * CreateTranslation(-d.X(), -d.Y(), -d.Z());
}

bool CVornicMatrix::HasNonUniformScale() const
{
	CVornic3DVertex o(0, 0, 0);
	CVornic3DVertex x(1, 0, 0);
	CVornic3DVertex y(0, 1, 0);
	CVornic3DVertex z(0, 0, 1);
	o.ModifyByTransform(*this);
	x.ModifyByTransform(*this);
	y.ModifyByTransform(*this);
	z.ModifyByTransform(*this);
	const double a = (x - o).Length2();
	const double b = (y - o).Length2();
	const double c = (z - o).Length2();
	return std::fabs(a - c) > 0.001 || std::fabs(a - b) > 0.001;
}

bool CVornicMatrix::HasShear() const
{
	CVornic3DVertex scale;
	CVornic3DVertex shear;
	CVornic3DVertex rotation;
	CVornic3DVertex translation;
	double perspective = 0.0;
	DecomposeMatrix(&scale, &shear, &rotation, &translation, &perspective);
	return !(shear.Length2() == 0.0);
}

void CVornicMatrix::Normalize()
{
	const double w = m_xform.m_xform[3][3];
	if (w == 1.0)
		return;
	const double f = (w > -1e-9 && w < 1e-9) ? 1e9 : 1.0 / w;
	for (int row = 0; row < 4; ++row)
		for (int column = 0; column < 4; ++column)
			m_xform.m_xform[row][column] *= f;
}

bool CVornicMatrix::DecomposeMatrix(CVornic3DVertex* scale, CVornic3DVertex* shear, CVornic3DVertex* rotation,
	CVornic3DVertex* translation, double* perspective) const
{
	if (m_xform.m_xform[3][3] == 0.0)
		return false;
	Matrix4Struct local;
	const double w = m_xform.m_xform[3][3];
	for (int i = 0; i < 4; ++i)
		for (int j = 0; j < 4; ++j)
			local.element[i][j] = m_xform.m_xform[i][j] / w;

	Matrix4Struct pmat = local;
	for (int i = 0; i < 3; ++i)
		pmat.element[i][3] = 0.0;
	pmat.element[3][3] = 1.0;
	if (det4x4(pmat.element) == 0.0)
		return false;

	CVornic3DVertex outTranslation(0, 0, 0);
	double outPerspective = 0.0;
	if (local.element[0][3] != 0.0 || local.element[1][3] != 0.0 || local.element[2][3] != 0.0)
	{
		// Row vector times the transposed inverse is the inverse times the column vector.
		Vector4 rhs{local.element[0][3], local.element[1][3], local.element[2][3], 1.0};
		Matrix4Struct inv;
		Matrix4Struct tinv;
		inverse(&pmat, &inv);
		TransposeMatrix4(&inv, &tinv);
		Vector4 solution{0, 0, 0, 0};
		V4MulPointByMatrix(&rhs, &tinv, &solution);
		outTranslation = CVornic3DVertex(solution.x, solution.y, solution.z);
		outPerspective = solution.w;
	}
	outTranslation += CVornic3DVertex(local.element[3][0], local.element[3][1], local.element[3][2]);

	Point3Struct row[3];
	for (int i = 0; i < 3; ++i)
		row[i] = Point3Struct{local.element[i][0], local.element[i][1], local.element[i][2]};

	double sx = V3Length(&row[0]);
	V3Scale(&row[0], 1.0);
	double shXY = V3Dot(&row[0], &row[1]);
	V3Combine(&row[1], &row[0], &row[1], 1.0, -shXY);
	double sy = V3Length(&row[1]);
	V3Scale(&row[1], 1.0);
	shXY /= sy;
	double shXZ = V3Dot(&row[0], &row[2]);
	V3Combine(&row[2], &row[0], &row[2], 1.0, -shXZ);
	double shYZ = V3Dot(&row[1], &row[2]);
	V3Combine(&row[2], &row[1], &row[2], 1.0, -shYZ);
	double sz = V3Length(&row[2]);
	V3Scale(&row[2], 1.0);
	shXZ /= sz;
	shYZ /= sz;

	Point3Struct cross{0, 0, 0};
	V3Cross(&row[1], &row[2], &cross);
	if (V3Dot(&row[0], &cross) < 0.0)
	{
		sx = -sx;
		sy = -sy;
		sz = -sz;
		for (int i = 0; i < 3; ++i)
		{
			row[i].x = -row[i].x;
			row[i].y = -row[i].y;
			row[i].z = -row[i].z;
		}
	}

	const double ry = std::asin(-row[0].z);
	double rx = 0.0;
	double rz = 0.0;
	if (std::cos(ry) != 0.0)
	{
		rx = std::atan2(row[1].z, row[2].z);
		rz = std::atan2(row[0].y, row[0].x);
	}
	else
	{
		rx = std::atan2(-row[2].x, row[1].y);
	}

	if (scale != nullptr)
		*scale = CVornic3DVertex(sx, sy, sz);
	if (shear != nullptr)
		*shear = CVornic3DVertex(shXY, shXZ, shYZ);
	if (rotation != nullptr)
		*rotation = CVornic3DVertex(-rx, -ry, -rz);
	if (translation != nullptr)
		*translation = outTranslation;
	if (perspective != nullptr)
		*perspective = outPerspective;
	return true;
}

CVornicMatrix CVornicMatrix::CreateScalling(double x, double y, double z)
{
	return CVornicMatrix(ON_Xform::DiagonalTransformation(x, y, z));
}

CVornicMatrix CVornicMatrix::CreateTranslation(double tx, double ty, double tz)
{
	return CVornicMatrix(ON_Xform::TranslationTransformation(tx, ty, tz));
}

CVornicMatrix CVornicMatrix::CreateRotaionAroundZ(double angle)
{
	const double c = std::cos(angle);
	const double s = std::sin(angle);
	return CVornicMatrix(c, -s, 0, 0, s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
}

CVornicMatrix CVornicMatrix::CreateRotaionAroundX(double angle)
{
	const double c = std::cos(angle);
	const double s = std::sin(angle);
	return CVornicMatrix(1, 0, 0, 0, 0, c, -s, 0, 0, s, c, 0, 0, 0, 0, 1);
}

CVornicMatrix CVornicMatrix::CreateRotaionAroundY(double angle)
{
	const double c = std::cos(angle);
	const double s = std::sin(angle);
	return CVornicMatrix(c, 0, s, 0, 0, 1, 0, 0, -s, 0, c, 0, 0, 0, 0, 1);
}

namespace
{
CVornicMatrix IdentityWith(int row, int column, double value)
{
	CVornicMatrix m;
	m.M(row, column) = value;
	return m;
}

// The tolerance within which a turn's sine and cosine snap to an exact quarter or half turn, and
// within which a direction counts as of unit length: 2^-26, the square root of the double's epsilon.
constexpr double kRotationSnap = 1.4901161193847656e-08;
constexpr double kEpsilon = std::numeric_limits<double>::epsilon();

// The turn of the given sine and cosine about the axis through the centre. The pair is cleaned
// first, so that a turn that is meant to be exact is: a sine within 2^-26 of 0 with a cosine within
// 2^-26 of +-1 is no turn or an exact half turn, a sine within 2^-26 of +-1 with a cosine within
// 2^-26 of 0 an exact quarter turn; a pair off the unit circle by more than 2^-26 is scaled onto it
// (both zero: no turn); and what is then within one epsilon of those turns snaps to them as well.
// Snapped, no turn is the identity exactly.
CVornicMatrix RotationFromSineAndCosine(double sine, double cosine, CVornic3DVertex axis, const CVornic3DVertex& center)
{
	const auto sign = [](double value) { return value < 0.0 ? -1.0 : 1.0; };
	if (std::fabs(sine) >= 1.0 - kRotationSnap && std::fabs(cosine) <= kRotationSnap)
	{
		sine = sign(sine);
		cosine = 0.0;
	}
	else if (std::fabs(cosine) >= 1.0 - kRotationSnap && std::fabs(sine) <= kRotationSnap)
	{
		cosine = sign(cosine);
		sine = 0.0;
	}
	else
	{
		if (std::fabs(cosine * cosine + sine * sine - 1.0) > kRotationSnap)
		{
			const double length = std::hypot(cosine, sine);
			if (!(length > 0.0) || !std::isfinite(length))
				return CVornicMatrix();
			cosine /= length;
			sine /= length;
		}
		if (std::fabs(cosine) > 1.0 - kEpsilon || std::fabs(sine) < kEpsilon)
		{
			cosine = sign(cosine);
			sine = 0.0;
		}
		else if (std::fabs(sine) > 1.0 - kEpsilon || std::fabs(cosine) < kEpsilon)
		{
			sine = sign(sine);
			cosine = 0.0;
		}
	}
	if (sine == 0.0 && cosine == 1.0)
		return CVornicMatrix();
	if (std::fabs(axis * axis - 1.0) > kEpsilon)
	{
		const double length = axis.Length();
		if (!(length > 0.0) || !std::isfinite(length))
			return CVornicMatrix();
		axis = CVornic3DVertex(axis.X() / length, axis.Y() / length, axis.Z() / length);
	}
	const double x = axis.X();
	const double y = axis.Y();
	const double z = axis.Z();
	const double t = 1.0 - cosine;
	CVornicMatrix m(t * x * x + cosine, t * x * y - sine * z, t * x * z + sine * y, 0, t * x * y + sine * z, t * y * y + cosine,
		t * y * z - sine * x, 0, t * x * z - sine * y, t * y * z + sine * x, t * z * z + cosine, 0, 0, 0, 0, 1);
	// Keep the centre fixed: translation = center - R * center, taken as -(R - I) * center.
	if (center.X() != 0.0 || center.Y() != 0.0 || center.Z() != 0.0)
	{
		const double c3[3] = {center.X(), center.Y(), center.Z()};
		for (int row = 0; row < 3; ++row)
			m.M(row, 3) = -((m.M(row, 0) - (row == 0 ? 1.0 : 0.0)) * c3[0] + (m.M(row, 1) - (row == 1 ? 1.0 : 0.0)) * c3[1]
				+ (m.M(row, 2) - (row == 2 ? 1.0 : 0.0)) * c3[2]);
	}
	return m;
}
} // namespace

CVornicMatrix CVornicMatrix::CreateShearingXY(double s)
{
	return IdentityWith(0, 1, s);
}

CVornicMatrix CVornicMatrix::CreateShearingXZ(double s)
{
	return IdentityWith(0, 2, s);
}

CVornicMatrix CVornicMatrix::CreateShearingYX(double s)
{
	return IdentityWith(1, 0, s);
}

CVornicMatrix CVornicMatrix::CreateShearingYZ(double s)
{
	return IdentityWith(1, 2, s);
}

CVornicMatrix CVornicMatrix::CreateShearingZX(double s)
{
	return IdentityWith(2, 0, s);
}

CVornicMatrix CVornicMatrix::CreateShearingZY(double s)
{
	return IdentityWith(2, 1, s);
}

CVornicMatrix CVornicMatrix::DefineByRotation(double angle, double ax, double ay, double az)
{
	return DefineByRotation(angle, CVornic3DVertex(ax, ay, az), CVornic3DVertex(0, 0, 0));
}

CVornicMatrix CVornicMatrix::DefineByRotation(double angle, const CVornic3DVertex& axis, const CVornic3DVertex& center)
{
	// Without an axis there is nothing to turn about: the identity (not the scale by the cosine the
	// turn's formula gives for a zero axis).
	const double length = axis.Length();
	if (!(length > 0.0) || !std::isfinite(length))
		return CVornicMatrix();
	return RotationFromSineAndCosine(std::sin(angle), std::cos(angle), axis, center);
}

CVornicMatrix CVornicMatrix::CreateFromPointAndNormal(const CVornic3DVertex& point, const CVornic3DVertex& normal)
{
	constexpr double kPi = 3.141592653589793;
	CVornicMatrix m;
	const double length = normal.Length();
	if (length > 0.0 && std::isfinite(length))
	{
		const double angle = std::acos(std::clamp(normal.Z() / length, -1.0, 1.0));
		if (std::fabs(angle) < 0.001)
		{
		}
		else if (std::fabs(angle - kPi) < 0.001)
		{
			m = CreateRotaionAroundX(kPi);
		}
		else
		{
			CVornic3DVertex axis = CVornic3DVertex(0, 0, 1) ^ normal;
			axis.Normalize();
			m = DefineByRotation(angle, axis.X(), axis.Y(), axis.Z());
		}
	}
	m.M(0, 3) = point.X();
	m.M(1, 3) = point.Y();
	m.M(2, 3) = point.Z();
	return m;
}

CVornicMatrix CVornicMatrix::CreatePerspective(double fovY, double aspect, double nearDistance, double farDistance)
{
	const double t = std::tan(fovY * 0.5);
	CVornicMatrix m(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
	m.M(0, 0) = 2.0 * nearDistance / (2.0 * nearDistance * aspect * t);
	m.M(1, 1) = 2.0 * nearDistance / (2.0 * nearDistance * t);
	if (std::fabs(farDistance) > 1.7976931348623157e308)
	{
		m.M(2, 2) = -1.0;
		m.M(2, 3) = -2.0 * nearDistance;
	}
	else
	{
		m.M(2, 2) = -(nearDistance + farDistance) / (farDistance - nearDistance);
		m.M(2, 3) = -2.0 * farDistance * nearDistance / (farDistance - nearDistance);
	}
	m.M(3, 2) = -1.0;
	return m;
}

namespace
{
void RepairParallelAxes(CVornic3DVertex& x, CVornic3DVertex& z, bool keepXAxes)
{
	if (x * z > 0.999999999)
	{
		if (keepXAxes)
			z = CVornic3DVertex(x.Z(), x.X(), x.Y());
		else
			x = CVornic3DVertex(z.Z(), z.X(), z.Y());
	}
}

void OrthogonaliseFrame(CVornic3DVertex& x, CVornic3DVertex& y, CVornic3DVertex& z, bool keepXAxes)
{
	if (!y.IsNormalized())
		y.Normalize();
	if (keepXAxes)
		z = x ^ y;
	else
		x = y ^ z;
	y = z ^ x;
}

CVornicMatrix FrameMatrix(const CVornic3DVertex& origin, const CVornic3DVertex& x, const CVornic3DVertex& y, const CVornic3DVertex& z)
{
	const CVornicMatrix rotation(x.X(), y.X(), z.X(), 0, x.Y(), y.Y(), z.Y(), 0, x.Z(), y.Z(), z.Z(), 0, 0, 0, 0, 1);
	return CVornicMatrix::CreateTranslation(origin.X(), origin.Y(), origin.Z()) * rotation;
}
} // namespace

CVornicMatrix CVornicMatrix::CreateCoordinatesTransform(const CVornic3DVertex& originA, CVornic3DVertex xAxisA, CVornic3DVertex zAxisA,
	const CVornic3DVertex& originB, CVornic3DVertex xAxisB, CVornic3DVertex zAxisB, bool keepXAxes)
{
	RepairParallelAxes(xAxisB, zAxisB, keepXAxes);
	RepairParallelAxes(xAxisA, zAxisA, keepXAxes);
	CVornic3DVertex yAxisB = zAxisB ^ xAxisB;
	CVornic3DVertex yAxisA = zAxisA ^ xAxisA;
	OrthogonaliseFrame(xAxisB, yAxisB, zAxisB, keepXAxes);
	OrthogonaliseFrame(xAxisA, yAxisA, zAxisA, keepXAxes);
	const CVornicMatrix frameB = FrameMatrix(originB, xAxisB, yAxisB, zAxisB);
	const CVornicMatrix frameA = FrameMatrix(originA, xAxisA, yAxisA, zAxisA);
	return frameA * frameB.Inverse();
}

void CVornicMatrix::TransposeMatrix4(Matrix4Struct* a, Matrix4Struct* b)
{
	if (a == nullptr || b == nullptr)
		return;
	const Matrix4Struct source = *a;
	for (int i = 0; i < 4; ++i)
		for (int j = 0; j < 4; ++j)
			b->element[i][j] = source.element[j][i];
}

void CVornicMatrix::V4MulPointByMatrix(Vector4* in, Matrix4Struct* m, Vector4* out)
{
	if (in == nullptr || m == nullptr || out == nullptr)
		return;
	const Vector4 v = *in;
	const auto& e = m->element;
	out->x = v.x * e[0][0] + v.y * e[1][0] + v.z * e[2][0] + v.w * e[3][0];
	out->y = v.x * e[0][1] + v.y * e[1][1] + v.z * e[2][1] + v.w * e[3][1];
	out->z = v.x * e[0][2] + v.y * e[1][2] + v.z * e[2][2] + v.w * e[3][2];
	out->w = v.x * e[0][3] + v.y * e[1][3] + v.z * e[2][3] + v.w * e[3][3];
}

double CVornicMatrix::det2x2(double a, double b, double c, double d)
{
	return a * d - b * c;
}

double CVornicMatrix::det3x3(double a1, double a2, double a3, double b1, double b2, double b3, double c1, double c2, double c3)
{
	return a1 * det2x2(b2, b3, c2, c3) - b1 * det2x2(a2, a3, c2, c3) + c1 * det2x2(a2, a3, b2, b3);
}

namespace
{
// The 3x3 minor of m without the given row and column.
double Minor(const double (*m)[4], int skipRow, int skipColumn)
{
	double v[9];
	int k = 0;
	for (int i = 0; i < 4; ++i)
	{
		if (i == skipRow)
			continue;
		for (int j = 0; j < 4; ++j)
			if (j != skipColumn)
				v[k++] = m[i][j];
	}
	// det3x3 takes its arguments column by column.
	return CVornicMatrix::det3x3(v[0], v[3], v[6], v[1], v[4], v[7], v[2], v[5], v[8]);
}
} // namespace

double CVornicMatrix::det4x4(double (*m)[4])
{
	if (m == nullptr)
		return 0.0;
	double result = 0.0;
	for (int j = 0; j < 4; ++j)
	{
		const double term = m[0][j] * Minor(m, 0, j);
		result += (j % 2 == 0) ? term : -term;
	}
	return result;
}

void CVornicMatrix::adjoint(Matrix4Struct* in, Matrix4Struct* out)
{
	if (in == nullptr || out == nullptr)
		return;
	const Matrix4Struct source = *in;
	for (int i = 0; i < 4; ++i)
		for (int j = 0; j < 4; ++j)
		{
			const double minor = Minor(source.element, i, j);
			out->element[j][i] = ((i + j) % 2 == 0) ? minor : -minor;
		}
}

void CVornicMatrix::inverse(Matrix4Struct* in, Matrix4Struct* out)
{
	if (in == nullptr || out == nullptr)
		return;
	Matrix4Struct source = *in;
	adjoint(&source, out);
	const double det = det4x4(source.element);
	if (std::fabs(det) < 1e-8)
		return;
	for (int i = 0; i < 4; ++i)
		for (int j = 0; j < 4; ++j)
			out->element[i][j] /= det;
}

double CVornicMatrix::V3SquaredLength(Point3Struct* v)
{
	return v == nullptr ? 0.0 : v->x * v->x + v->y * v->y + v->z * v->z;
}

double CVornicMatrix::V3Length(Point3Struct* v)
{
	return std::sqrt(V3SquaredLength(v));
}

Point3Struct* CVornicMatrix::V3Scale(Point3Struct* v, double length)
{
	const double current = V3Length(v);
	if (v != nullptr && current != 0.0)
	{
		v->x *= length / current;
		v->y *= length / current;
		v->z *= length / current;
	}
	return v;
}

double CVornicMatrix::V3Dot(Point3Struct* a, Point3Struct* b)
{
	if (a == nullptr || b == nullptr)
		return 0.0;
	return a->x * b->x + a->y * b->y + a->z * b->z;
}

Point3Struct* CVornicMatrix::V3Combine(Point3Struct* a, Point3Struct* b, Point3Struct* r, double s, double t)
{
	if (a == nullptr || b == nullptr || r == nullptr)
		return r;
	const Point3Struct va = *a;
	const Point3Struct vb = *b;
	r->x = s * va.x + t * vb.x;
	r->y = s * va.y + t * vb.y;
	r->z = s * va.z + t * vb.z;
	return r;
}

Point3Struct* CVornicMatrix::V3Cross(Point3Struct* a, Point3Struct* b, Point3Struct* r)
{
	if (a == nullptr || b == nullptr || r == nullptr)
		return r;
	const Point3Struct va = *a;
	const Point3Struct vb = *b;
	r->x = va.y * vb.z - va.z * vb.y;
	r->y = va.z * vb.x - va.x * vb.z;
	r->z = va.x * vb.y - va.y * vb.x;
	return r;
}

namespace
{
// The axis of the half turn between opposite directions: perpendicular to d, in the plane of its
// two largest components (their values swapped, the one put in the larger's place negated, the
// third zero). So a direction along Z turns about X (the half turn CreateFromPointAndNormal gives a
// downward normal), along X about Y and along Y about Z; one direction always gets one axis.
CVornic3DVertex HalfTurnAxis(const CVornic3DVertex& d)
{
	const double c[3] = {d.X(), d.Y(), d.Z()};
	const double ax = std::fabs(c[0]);
	const double ay = std::fabs(c[1]);
	const double az = std::fabs(c[2]);
	// The largest component and the next; ties are ranked as these branches order them.
	int first = 0;
	int second = 1;
	if (ay > ax)
	{
		first = az > ay ? 2 : 1;
		second = az > ay ? 1 : (az >= ax ? 2 : 0);
	}
	else if (az > ax)
	{
		first = 2;
		second = 0;
	}
	else if (az > ay)
	{
		second = 2;
	}
	double axis[3] = {0.0, 0.0, 0.0};
	axis[first] = -c[second];
	axis[second] = c[first];
	return CVornic3DVertex(axis[0], axis[1], axis[2]);
}
} // namespace

CVornicMatrix CVornicMatrix::CreateRotation(const CVornic3DVertex& from, const CVornic3DVertex& to, const CVornic3DVertex& center)
{
	const double la = from.Length();
	const double lb = to.Length();
	if (!(la > 0.0) || !(lb > 0.0) || !std::isfinite(la) || !std::isfinite(lb))
		return CVornicMatrix();
	// Directions within the snapping tolerance of unit length are taken as they are.
	const CVornic3DVertex a = std::fabs(la - 1.0) > kRotationSnap ? from / la : from;
	const CVornic3DVertex b = std::fabs(lb - 1.0) > kRotationSnap ? to / lb : to;
	double cosine = a * b;
	// a × b, taken as a × (b + a) for directions more than a quarter turn apart and as a × (b − a)
	// otherwise: the same vector, but the sum of nearly opposite directions (the difference of nearly
	// equal ones) is exact, so the axis keeps its digits where a × b would cancel them. The length is
	// taken scaled by the largest component and divides each component, so even a cross product of
	// subnormal components gives its own direction.
	CVornic3DVertex axis = a ^ (cosine < 0.0 ? b + a : b - a);
	double sine = axis.Length();
	if (sine == 0.0)
	{
		// Parallel or opposite directions: no turn, or half a turn about the start direction's own
		// perpendicular.
		axis = HalfTurnAxis(a);
		sine = 0.0;
		cosine = cosine < 0.0 ? -1.0 : 1.0;
	}
	else
	{
		axis = CVornic3DVertex(axis.X() / sine, axis.Y() / sine, axis.Z() / sine);
	}
	// The sine and cosine then snap as every turn's do: directions within 2^-26 of opposite take the
	// exact half turn about their cross product.
	return RotationFromSineAndCosine(sine, cosine, axis, center);
}

bool CVornicMatrix::WriteIntoArchive(CVornicArchiveBase* archive)
{
	for (int row = 0; row < 4; ++row)
		for (int column = 0; column < 4; ++column)
			if (!archive->WriteDouble(M(row, column)))
				return false;
	return true;
}

bool CVornicMatrix::ReadFromArchive(CVornicArchiveBase* archive)
{
	for (int row = 0; row < 4; ++row)
		for (int column = 0; column < 4; ++column)
		{
			double value = 0.0;
			if (!archive->ReadDouble(&value))
				return false;
			SetM(row, column, value);
		}
	return true;
}

void CVornicMatrix::SetM(int row, int column, double value)
{
	if (row >= 0 && row < 4 && column >= 0 && column < 4)
		m_xform.m_xform[row][column] = value;
}

} // namespace Vornic
