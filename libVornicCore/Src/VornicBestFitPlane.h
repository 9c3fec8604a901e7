#pragma once

// Plane through a cloud of weighted points by principal-component analysis: through the weighted
// centroid, normal along the eigenvector of the smallest eigenvalue of the weighted covariance.
// Points and weights are read at byte strides; a null weights array weighs every point 1. The
// plane is (a, b, c, d) with a unit normal and a*x + b*y + c*z + d = 0. Always answers 0.

namespace Vornic
{

template <typename Real>
class CVornicSymmetricEigen3
{
public:
	// Decomposes the matrix held in m_matrix: eigenvalues in decreasing order in m_diagonal,
	// their eigenvectors as the columns of m_matrix, a proper rotation.
	void DecrSortEigenStuff();
	// The implicit-shift QL iteration on the tridiagonal form.
	void QLAlgorithm();

	Real m_matrix[3][3] = {};
	Real m_diagonal[3] = {};
	Real m_subdiagonal[3] = {};
	bool m_isRotation = false;

private:
	void Tridiagonal();
	void DecreasingSort();
	void GuaranteeRotation();
};

namespace DoublePrecision
{
using Eigen = CVornicSymmetricEigen3<double>;
}

namespace SinglePrecision
{
using Eigen = CVornicSymmetricEigen3<float>;
}

int getBestFitPlane(unsigned int count, const double* points, unsigned int pointStride, const double* weights,
	unsigned int weightStride, double* plane);
int getBestFitPlane(unsigned int count, const float* points, unsigned int pointStride, const float* weights,
	unsigned int weightStride, float* plane);

} // namespace Vornic
