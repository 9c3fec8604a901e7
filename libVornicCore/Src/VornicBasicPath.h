#pragma once

#include "Vornic3DVertex.h"
#include "VornicBoundingBox.h"

#include <cmath>
#include <cstddef>
#include <vector>

namespace Vornic
{

class CVornicArchiveBase;

enum enumBasicPathType : int
{
	eBasicPathType_LINE_SEGMENT = 0,
	eBasicPathType_ARC = 1,
	eBasicPathType_BSPLINE = 2,
	eBasicPathType_COMPOSITE = 3,
};

// Interpolates a list of samples spread evenly over 0..1 (sample k at k / (size - 1)).
template <typename T>
T retrieve_evaluation_from(const std::vector<T>& values, double t)
{
	if (values.empty())
		return T();
	const size_t m = values.size() - 1;
	if (m == 0)
		return values[0];
	// Parameters outside 0..1 are clamped to the ends of the list.
	double scaled = static_cast<double>(m) * t;
	if (!(scaled > 0.0))
		scaled = 0.0;
	size_t i = scaled >= static_cast<double>(m) ? m : static_cast<size_t>(std::floor(scaled));
	const size_t lo = i < m ? i : m;
	const size_t hi = i + 1 < m ? i + 1 : m;
	const double tl = static_cast<double>(lo) / static_cast<double>(m);
	const double th = static_cast<double>(hi) / static_cast<double>(m);
	if (th - tl < 1e-6)
		return values[lo];
	return values[lo] * (1.0 - (t - tl) / (th - tl)) + values[hi] * (1.0 - (th - t) / (th - tl));
}

// The abstract path description: a curve sampled into a cached tessellation that answers every
// query (point, derivative, normal, centre of curvature, length fraction, bounds) by interpolation.
// Parameters are length fractions u unless the raw flag says they are uniform sample parameters t.
class CVornicBasicPath : public CVornicReferenced
{
public:
	// Never more samples than this per path, whatever its length claims.
	static constexpr unsigned int kMaxSamples = 1u << 18;

	CVornicBasicPath();
	CVornicBasicPath(const CVornicBasicPath& other);
	~CVornicBasicPath() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	virtual CVornic3DVertex Evaluate(double u, bool raw);
	virtual CVornic3DVertex EvaluateDerivative(double u, bool raw);
	virtual CVornic3DVertex EvaluateCenterOfCurvatureVector(double u, bool raw);
	virtual CVornic3DVertex EvaluateNormal(double u, bool raw);
	// The length fraction travelled at the parameter.
	virtual double EvaluateArcLength(double u, bool raw);
	virtual double Length();
	virtual bool IsClosed() const;
	virtual void SetClosed(bool closed, bool update);
	virtual bool Valid() const;
	virtual unsigned int OverallPointsCount() const;
	// Appends the raw parameters where consumers place cross sections.
	virtual void SampleForTessellation(std::vector<double>& parameters) = 0;
	virtual int Type() const = 0;
	virtual CVornicBasicPath* CreateCopy() = 0;
	virtual void PerformEvaluate(unsigned int count, bool computeNormals) = 0;

	double EstimateUParameterAtTravelledDistance(double u);
	void UpdateTesselatedData(bool computeNormals);
	void EvaluateCurveLengths();
	CVornic3DVertex Min();
	CVornic3DVertex Max();
	CVornicBoundingBox BoundingBox();
	void InvalidateBoundingBox();
	bool IsEvaluated() const { return m_evaluated; }

	const std::vector<CVornic3DVertex>& TessellatedPoints() const { return m_points; }
	const std::vector<CVornic3DVertex>& Derivatives() const { return m_derivatives; }
	const std::vector<CVornic3DVertex>& CenterOfCurvatureVectors() const { return m_curvatureCenters; }
	const std::vector<CVornic3DVertex>& Normals() const { return m_normals; }
	const std::vector<double>& CumulativeLengths() const { return m_cumulativeLengths; }

protected:
	// The sample count for a length: 250 per unit, at least 25, at most kMaxSamples.
	static unsigned int SamplesForLength(double length);
	double ToRawParameter(double u, bool raw);

	std::vector<CVornic3DVertex> m_points;
	std::vector<CVornic3DVertex> m_derivatives;
	std::vector<CVornic3DVertex> m_curvatureCenters;
	std::vector<CVornic3DVertex> m_normals;
	bool m_evaluated = false;
	bool m_closed = false;
	std::vector<double> m_cumulativeLengths;
	CVornicBoundingBox m_boundingBox;
	double m_length = 0.0;
};

} // namespace Vornic
