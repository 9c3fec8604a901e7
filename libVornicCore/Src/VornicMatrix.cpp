#include "VornicMatrix.h"

#include "Vornic3DVertex.h"
#include "VornicArchiveBase.h"

#include <cmath>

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

bool CVornicMatrix::IsIdentity() const
{
	return m_xform.IsIdentity(1e-9);
}

CVornicMatrix CVornicMatrix::Inverse() const
{
	return CVornicMatrix(m_xform.Inverse());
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
	return CVornicMatrix(m_xform * b.m_xform);
}

const ON_Xform& CVornicMatrix::Xform() const
{
	return m_xform;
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

CVornicMatrix CVornicMatrix::CreateRotation(const CVornic3DVertex& from, const CVornic3DVertex& to, const CVornic3DVertex& center)
{
	const double la = from.Length();
	const double lb = to.Length();
	if (!(la > 0.0) || !(lb > 0.0) || !std::isfinite(la) || !std::isfinite(lb))
		return CVornicMatrix();
	const CVornic3DVertex a = from / la;
	const CVornic3DVertex b = to / lb;
	CVornic3DVertex axis = a ^ b;
	double sine = axis.Length();
	const double cosine = a * b;
	if (sine <= 1e-12)
	{
		if (cosine > 0.0)
			return CVornicMatrix();
		// Opposite directions: half a turn about an axis perpendicular to the start direction.
		const CVornic3DVertex helper = std::fabs(a.X()) < 0.9 ? CVornic3DVertex(1, 0, 0) : CVornic3DVertex(0, 1, 0);
		axis = a ^ helper;
		axis = axis / axis.Length();
		sine = 0.0;
	}
	else
	{
		axis = axis / sine;
	}
	const double x = axis.X();
	const double y = axis.Y();
	const double z = axis.Z();
	const double t = 1.0 - (sine == 0.0 ? -1.0 : cosine);
	const double c = sine == 0.0 ? -1.0 : cosine;
	const CVornicMatrix rotation(t * x * x + c, t * x * y - sine * z, t * x * z + sine * y, 0, t * x * y + sine * z, t * y * y + c,
		t * y * z - sine * x, 0, t * x * z - sine * y, t * y * z + sine * x, t * z * z + c, 0, 0, 0, 0, 1);
	return CreateTranslation(center.X(), center.Y(), center.Z()) * rotation * CreateTranslation(-center.X(), -center.Y(), -center.Z());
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
