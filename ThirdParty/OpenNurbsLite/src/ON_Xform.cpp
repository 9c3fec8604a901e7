#include "OpenNurbsLite/ON_Xform.h"

#include <cmath>
#include <utility>

ON_Xform::ON_Xform()
{
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c)
			m_xform[r][c] = r == c ? 1.0 : 0.0;
}

ON_Xform::ON_Xform(const double values[16])
{
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c)
			m_xform[r][c] = values[4 * r + c];
}

ON_Xform ON_Xform::Identity()
{
	return ON_Xform();
}

ON_Xform ON_Xform::Zero()
{
	ON_Xform x;
	for (auto& row : x.m_xform)
		for (double& v : row)
			v = 0.0;
	return x;
}

ON_Xform ON_Xform::DiagonalTransformation(double x, double y, double z)
{
	ON_Xform m;
	m.m_xform[0][0] = x;
	m.m_xform[1][1] = y;
	m.m_xform[2][2] = z;
	return m;
}

ON_Xform ON_Xform::TranslationTransformation(double x, double y, double z)
{
	ON_Xform m;
	m.m_xform[0][3] = x;
	m.m_xform[1][3] = y;
	m.m_xform[2][3] = z;
	return m;
}

double* ON_Xform::operator[](int row)
{
	return m_xform[row];
}

const double* ON_Xform::operator[](int row) const
{
	return m_xform[row];
}

bool ON_Xform::IsIdentity(double tolerance) const
{
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c)
			if (!(std::fabs(m_xform[r][c] - (r == c ? 1.0 : 0.0)) <= tolerance))
				return false;
	return true;
}

double ON_Xform::Determinant() const
{
	// Laplace expansion along the first row over 3x3 minors.
	auto minor3 = [this](int skipColumn) {
		int cols[3];
		for (int c = 0, k = 0; c < 4; ++c)
			if (c != skipColumn)
				cols[k++] = c;
		const double(&m)[4][4] = m_xform;
		return m[1][cols[0]] * (m[2][cols[1]] * m[3][cols[2]] - m[2][cols[2]] * m[3][cols[1]]) -
			m[1][cols[1]] * (m[2][cols[0]] * m[3][cols[2]] - m[2][cols[2]] * m[3][cols[0]]) +
			m[1][cols[2]] * (m[2][cols[0]] * m[3][cols[1]] - m[2][cols[1]] * m[3][cols[0]]);
	};
	double det = 0.0;
	for (int c = 0; c < 4; ++c)
	{
		const double term = m_xform[0][c] * minor3(c);
		det += (c % 2 == 0) ? term : -term;
	}
	return det;
}

bool ON_Xform::Invert()
{
	double a[4][4];
	ON_Xform inv;
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c)
			a[r][c] = m_xform[r][c];
	for (int col = 0; col < 4; ++col)
	{
		int pivot = col;
		for (int r = col + 1; r < 4; ++r)
			if (std::fabs(a[r][col]) > std::fabs(a[pivot][col]))
				pivot = r;
		if (!(std::fabs(a[pivot][col]) > 0.0))
		{
			*this = Zero();
			return false;
		}
		if (pivot != col)
		{
			for (int c = 0; c < 4; ++c)
			{
				std::swap(a[pivot][c], a[col][c]);
				std::swap(inv.m_xform[pivot][c], inv.m_xform[col][c]);
			}
		}
		const double d = a[col][col];
		for (int c = 0; c < 4; ++c)
		{
			a[col][c] /= d;
			inv.m_xform[col][c] /= d;
		}
		for (int r = 0; r < 4; ++r)
		{
			if (r == col || a[r][col] == 0.0)
				continue;
			const double f = a[r][col];
			for (int c = 0; c < 4; ++c)
			{
				a[r][c] -= f * a[col][c];
				inv.m_xform[r][c] -= f * inv.m_xform[col][c];
			}
		}
	}
	*this = inv;
	return true;
}

ON_Xform ON_Xform::Inverse() const
{
	ON_Xform copy(*this);
	copy.Invert();
	return copy;
}

void ON_Xform::Transpose()
{
	for (int r = 0; r < 4; ++r)
		for (int c = r + 1; c < 4; ++c)
			std::swap(m_xform[r][c], m_xform[c][r]);
}

ON_Xform ON_Xform::operator*(const ON_Xform& rhs) const
{
	ON_Xform out = Zero();
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c)
		{
			double sum = 0.0;
			for (int k = 0; k < 4; ++k)
				sum += m_xform[r][k] * rhs.m_xform[k][c];
			out.m_xform[r][c] = sum;
		}
	return out;
}

ON_3dPoint ON_Xform::operator*(const ON_3dPoint& p) const
{
	const double* m0 = m_xform[0];
	const double* m1 = m_xform[1];
	const double* m2 = m_xform[2];
	const double* m3 = m_xform[3];
	double x = m0[0] * p.x + m0[1] * p.y + m0[2] * p.z + m0[3];
	double y = m1[0] * p.x + m1[1] * p.y + m1[2] * p.z + m1[3];
	double z = m2[0] * p.x + m2[1] * p.y + m2[2] * p.z + m2[3];
	const double w = m3[0] * p.x + m3[1] * p.y + m3[2] * p.z + m3[3];
	if (w != 0.0 && w != 1.0)
	{
		x /= w;
		y /= w;
		z /= w;
	}
	return ON_3dPoint(x, y, z);
}

bool ON_Xform::operator==(const ON_Xform& other) const
{
	for (int r = 0; r < 4; ++r)
		for (int c = 0; c < 4; ++c)
			if (m_xform[r][c] != other.m_xform[r][c])
				return false;
	return true;
}

bool ON_Xform::operator!=(const ON_Xform& other) const
{
	return !(*this == other);
}
