#pragma once

#include "VornicBasicPath.h"

#include <memory>
#include <utility>

namespace Vornic
{

// The straight path between two oriented ends; the normals blend linearly from end A to end B.
class CVornicBasicPathLineSegment : public CVornicBasicPath
{
public:
	CVornicBasicPathLineSegment();
	CVornicBasicPathLineSegment(const CVornicNormal& a, const CVornicNormal& b);
	CVornicBasicPathLineSegment(const CVornicBasicPathLineSegment& other);
	CVornicBasicPathLineSegment& operator=(const CVornicBasicPathLineSegment& other);
	~CVornicBasicPathLineSegment() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	double Length() override;
	bool IsClosed() const override;
	bool Valid() const override;
	void SampleForTessellation(std::vector<double>& parameters) override;
	int Type() const override;
	CVornicBasicPath* CreateCopy() override;
	void PerformEvaluate(unsigned int count, bool computeNormals) override;

	void SetPointA(const CVornicNormal& point);
	void SetPointB(const CVornicNormal& point);
	void SetNormals(const CVornic3DVertex& direction);
	CVornicNormal* PointA() const { return m_a.get(); }
	CVornicNormal* PointB() const { return m_b.get(); }
	void SwapEnds();

	// Asks the installed B-spline evaluator.
	std::pair<CVornic3DVertex, bool> IsPointOnLineSegment(const CVornic3DVertex& point);
	static CVornic3DVertex GetNormalBasedOnLineSegmentDistance(const CVornic3DVertex& point, const CVornicNormal& a,
		const CVornicNormal& b);

private:
	void Changed();

	std::unique_ptr<CVornicNormal> m_a;
	std::unique_ptr<CVornicNormal> m_b;
};

// A polyline base with its own closed flag, evaluated evenly over its segments.
class CVornicBasicPathPolyLine : public CVornicBasicPath
{
public:
	explicit CVornicBasicPathPolyLine(size_t count);
	explicit CVornicBasicPathPolyLine(const std::vector<CVornic3DVertex>& points);
	CVornicBasicPathPolyLine(const CVornicBasicPathPolyLine& other);
	CVornicBasicPathPolyLine& operator=(const CVornicBasicPathPolyLine& other);
	~CVornicBasicPathPolyLine() override;

	// A polyline stores nothing.
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	CVornic3DVertex Evaluate(double u, bool raw) override;
	double Length() override;
	void SetClosed(bool closed, bool update) override;
	bool IsClosed() const override;
	virtual size_t GetComplexity() const;

	void SetPointAt(long long index, const CVornic3DVertex& point);
	const std::vector<CVornic3DVertex>& Points() const { return m_vertices; }

private:
	std::vector<CVornic3DVertex> m_vertices;
	bool m_polylineClosed = false;
};

} // namespace Vornic
