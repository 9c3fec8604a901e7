#include "VornicBestFitPlane.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace Vornic
{

template <typename Real>
void CVornicSymmetricEigen3<Real>::Tridiagonal()
{
	Real(&m)[3][3] = m_matrix;
	const Real m00 = m[0][0], m01 = m[0][1], m02 = m[0][2], m11 = m[1][1], m12 = m[1][2], m22 = m[2][2];
	m_diagonal[0] = m00;
	m_subdiagonal[2] = 0;
	if (m02 != Real(0) || m02 != m02)
	{
		const Real length = std::sqrt(m01 * m01 + m02 * m02);
		const Real a = m01 / length;
		const Real b = m02 / length;
		const Real q = Real(2) * a * m12 + b * (m22 - m11);
		m_diagonal[1] = m11 + b * q;
		m_diagonal[2] = m22 - b * q;
		m_subdiagonal[0] = length;
		m_subdiagonal[1] = m12 - a * q;
		const Real r[3][3] = {{1, 0, 0}, {0, a, b}, {0, b, -a}};
		std::memcpy(m, r, sizeof(r));
		m_isRotation = false;
	}
	else
	{
		m_diagonal[1] = m11;
		m_diagonal[2] = m22;
		m_subdiagonal[0] = m01;
		m_subdiagonal[1] = m12;
		const Real r[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
		std::memcpy(m, r, sizeof(r));
		m_isRotation = true;
	}
}

template <typename Real>
void CVornicSymmetricEigen3<Real>::QLAlgorithm()
{
	const int kMaxIterations = 32;
	for (int i0 = 0; i0 < 3; ++i0)
	{
		int iteration = 0;
		for (; iteration < kMaxIterations; ++iteration)
		{
			int i2 = i0;
			for (; i2 <= 1; ++i2)
			{
				const Real sum = std::fabs(m_diagonal[i2]) + std::fabs(m_diagonal[i2 + 1]);
				if (std::fabs(m_subdiagonal[i2]) + sum == sum)
					break;
			}
			if (i2 == i0)
				break;
			Real g = (m_diagonal[i0 + 1] - m_diagonal[i0]) / (Real(2) * m_subdiagonal[i0]);
			Real r = std::sqrt(g * g + Real(1));
			if (g >= Real(0))
				g = m_diagonal[i2] - m_diagonal[i0] + m_subdiagonal[i0] / (g + r);
			else
				g = m_diagonal[i2] - m_diagonal[i0] + m_subdiagonal[i0] / (g - r);
			Real sine = 1, cosine = 1, p = 0;
			for (int i3 = i2 - 1; i3 >= i0; --i3)
			{
				const Real f = sine * m_subdiagonal[i3];
				const Real b = cosine * m_subdiagonal[i3];
				if (std::fabs(f) >= std::fabs(g))
				{
					cosine = g / f;
					r = std::sqrt(cosine * cosine + Real(1));
					m_subdiagonal[i3 + 1] = f * r;
					sine = Real(1) / r;
					cosine *= sine;
				}
				else
				{
					sine = f / g;
					r = std::sqrt(sine * sine + Real(1));
					m_subdiagonal[i3 + 1] = g * r;
					cosine = Real(1) / r;
					sine *= cosine;
				}
				g = m_diagonal[i3 + 1] - p;
				r = (m_diagonal[i3] - g) * sine + Real(2) * b * cosine;
				p = sine * r;
				m_diagonal[i3 + 1] = g + p;
				g = cosine * r - b;
				for (int k = 0; k < 3; ++k)
				{
					const Real t = m_matrix[k][i3 + 1];
					m_matrix[k][i3 + 1] = sine * m_matrix[k][i3] + cosine * t;
					m_matrix[k][i3] = cosine * m_matrix[k][i3] - sine * t;
				}
			}
			m_diagonal[i0] -= p;
			m_subdiagonal[i0] = g;
			m_subdiagonal[i2] = 0;
		}
		if (iteration == kMaxIterations)
			return;
	}
}

template <typename Real>
void CVornicSymmetricEigen3<Real>::DecreasingSort()
{
	auto swapColumns = [this](int a, int b) {
		for (int k = 0; k < 3; ++k)
			std::swap(m_matrix[k][a], m_matrix[k][b]);
		std::swap(m_diagonal[a], m_diagonal[b]);
		m_isRotation = !m_isRotation;
	};
	int largest = 0;
	for (int i = 1; i < 3; ++i)
		if (m_diagonal[i] > m_diagonal[largest])
			largest = i;
	if (largest != 0)
		swapColumns(0, largest);
	if (m_diagonal[1] < m_diagonal[2])
		swapColumns(1, 2);
}

template <typename Real>
void CVornicSymmetricEigen3<Real>::GuaranteeRotation()
{
	if (m_isRotation)
		return;
	for (int k = 0; k < 3; ++k)
		m_matrix[k][0] = -m_matrix[k][0];
}

template <typename Real>
void CVornicSymmetricEigen3<Real>::DecrSortEigenStuff()
{
	Tridiagonal();
	QLAlgorithm();
	DecreasingSort();
	GuaranteeRotation();
}

template class CVornicSymmetricEigen3<double>;
template class CVornicSymmetricEigen3<float>;

namespace
{

template <typename Real>
const Real* At(const Real* base, unsigned int stride, unsigned int i)
{
	return reinterpret_cast<const Real*>(reinterpret_cast<const unsigned char*>(base) + static_cast<size_t>(i) * stride);
}

template <typename Real>
int BestFitPlane(unsigned int count, const Real* points, unsigned int pointStride, const Real* weights,
	unsigned int weightStride, Real* plane)
{
	Real w = 0, sx = 0, sy = 0, sz = 0;
	for (unsigned int i = 0; i < count; ++i)
	{
		const Real* p = At(points, pointStride, i);
		const Real wi = weights != nullptr ? *At(weights, weightStride, i) : Real(1);
		w += wi;
		sx += wi * p[0];
		sy += wi * p[1];
		sz += wi * p[2];
	}
	const Real r = Real(1) / w;
	const Real cx = r * sx, cy = r * sy, cz = r * sz;
	Real xx = 0, xy = 0, xz = 0, yy = 0, yz = 0, zz = 0;
	for (unsigned int i = 0; i < count; ++i)
	{
		const Real* p = At(points, pointStride, i);
		const Real wi = weights != nullptr ? *At(weights, weightStride, i) : Real(1);
		const Real dx = wi * (p[0] - cx), dy = wi * (p[1] - cy), dz = wi * (p[2] - cz);
		xx += dx * dx;
		xy += dx * dy;
		xz += dx * dz;
		yy += dy * dy;
		yz += dy * dz;
		zz += dz * dz;
	}
	CVornicSymmetricEigen3<Real> eigen;
	const Real m[3][3] = {{xx * r, xy * r, xz * r}, {xy * r, yy * r, yz * r}, {xz * r, yz * r, zz * r}};
	std::memcpy(eigen.m_matrix, m, sizeof(m));
	eigen.DecrSortEigenStuff();
	const Real nx = eigen.m_matrix[0][2], ny = eigen.m_matrix[1][2], nz = eigen.m_matrix[2][2];
	plane[0] = nx;
	plane[1] = ny;
	plane[2] = nz;
	plane[3] = Real(0) - ((nx * cx + ny * cy) + nz * cz);
	return 0;
}

} // namespace

int getBestFitPlane(unsigned int count, const double* points, unsigned int pointStride, const double* weights,
	unsigned int weightStride, double* plane)
{
	return BestFitPlane(count, points, pointStride, weights, weightStride, plane);
}

int getBestFitPlane(unsigned int count, const float* points, unsigned int pointStride, const float* weights,
	unsigned int weightStride, float* plane)
{
	return BestFitPlane(count, points, pointStride, weights, weightStride, plane);
}

} // namespace Vornic
