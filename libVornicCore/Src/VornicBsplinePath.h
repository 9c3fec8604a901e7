/*
 * Declares a control-point curve together with the interface that does its mathematics. The path
 * owns the points and tangents and passes itself to the evaluator, which reads them back through
 * the public accessors and writes into the lists it is given. Since the evaluator is reached
 * through a static pointer, replacing it affects every path from the next query on.
 */
#pragma once

#include "VornicBasicPath.h"

#include <cstdint>
#include <utility>

namespace Vornic
{

class CVornicBasicPathLineSegment;
class CVornicBsplinePath;
class CVornicMatrix;

// The replaceable B-spline mathematics. The library's own instance computes nothing; a host
// installs one of its own. SetInstance never deletes the previous instance.
class CVornicBSplineEvaluater
{
public:
	static CVornicBSplineEvaluater* getInstance();
	// Only the pointer is kept, so the evaluator must live for as long as paths may use it.
	static void SetInstance(CVornicBSplineEvaluater* evaluator);

	CVornicBSplineEvaluater();
	virtual ~CVornicBSplineEvaluater();

	// Fills the four lists with count samples at parameters evenly spaced from 0 to 1.
	virtual void Evaluate(CVornicBsplinePath* path, std::vector<CVornic3DVertex>& points,
		std::vector<CVornic3DVertex>& derivatives, std::vector<CVornic3DVertex>& curvatureCenters,
		std::vector<CVornic3DVertex>& normals, int count, bool computeNormals);
	// The path asks this only after EvaluateBSplineAsCircle has returned false for the same curve.
	virtual bool EvaluateCenterOfCurve(CVornicBsplinePath* path, int count, CVornic3DVertex reference,
		CVornic3DVertex& center, CVornic3DVertex& normal, double tolerance);
	// The count is 30 for each span between neighbouring control points, and the path calls with
	// two points or more.
	virtual bool EvaluateBSplineAsCircle(CVornicBsplinePath* path, int count, double tolerance, CVornic3DVertex& center,
		CVornic3DVertex& normal);
	virtual bool EvaluateProjectedPointOnCurve(CVornicBsplinePath* path, CVornic3DVertex point,
		CVornic3DVertex& projected);
	virtual std::pair<CVornic3DVertex, bool> IsPointOnLineSegment(CVornicBasicPathLineSegment* segment,
		const CVornic3DVertex& point);
	virtual std::pair<CVornic3DVertex, double> IsPointOnBspline(CVornicBsplinePath* path, CVornic3DVertex point);

private:
	static CVornicBSplineEvaluater* m_pInstance;
};

// A free-form curve of control points with optional tangents, sampled by the installed evaluator.
class CVornicBsplinePath : public CVornicBasicPath
{
public:
	CVornicBsplinePath();
	CVornicBsplinePath(const CVornicBsplinePath& other);
	~CVornicBsplinePath() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	bool Valid() const override;
	unsigned int OverallPointsCount() const override;
	void SampleForTessellation(std::vector<double>& parameters) override;
	int Type() const override;
	CVornicBasicPath* CreateCopy() override;
	// Replaces the evaluation step of the base path; with fewer than two points nothing is sampled
	// and the path stays unevaluated.
	void PerformEvaluate(unsigned int count, bool computeNormals) override;

	uint64_t ControlPointsCount() const { return m_controlPoints.size(); }
	// Null when the index is out of range. The pointer goes into the path's own vector, so adding,
	// removing or replacing points can leave it dangling.
	const CVornicNormal* ControlPointAt(uint64_t index) const;
	void ListControlPoints(std::vector<CVornicNormal>& out) const;
	void SetControlPoints(const std::vector<CVornicNormal>& points, bool update);
	void SetControlPointAt(uint64_t index, const CVornicNormal& point);
	uint64_t PushControlPoint(const CVornicNormal& point, bool update);
	// A t outside 0 to 1 leaves the point at the end.
	uint64_t InsertControlPoint(const CVornicNormal& point, double t, bool update);
	void ReorderControlPointsBasedOnNewPoint(double t);
	void RemoveControlPointAt(uint64_t index);

	void SetTangentAt(uint64_t index, const CVornic3DVertex& tangent);
	void ApplyTangentAt(uint64_t index, bool applied);
	CVornic3DVertex GetTangentAt(uint64_t index) const;
	bool IsTangentAppliedAt(uint64_t index) const;

	bool EvaluateBSplineASCircle(CVornic3DVertex& center, CVornic3DVertex& normal, double tolerance);
	bool EvaluateCenterOfCurve(const CVornic3DVertex& reference, CVornic3DVertex& center, CVornic3DVertex& normal,
		double tolerance);
	// Unlike EvaluateCenterOfCurve this falls back on a mean of curve points, so it gives a centre
	// for curves that are no circle.
	void EvaluateCenter(CVornic3DVertex& center, CVornic3DVertex& normal, double tolerance);
	bool EvaluateProjectedPointOnCurve(const CVornic3DVertex& point, CVornic3DVertex& projected);
	std::pair<CVornic3DVertex, double> IsPointOnBspline(const CVornic3DVertex& point);

	CVornicNormal At(double t, bool transform, const CVornicMatrix& matrix) const;
	// Reads normals from the last evaluation and starts none itself; while there are none it
	// returns a default vertex.
	CVornic3DVertex GetNormalBasedOnBsplinePointParameter(double t);

private:
	void Refresh();
	int QuerySampleCount() const;

	std::vector<CVornicNormal> m_controlPoints;
	// Looked up by control point index, and kept at least as long as m_controlPoints, as is
	// m_tangentApplied.
	std::vector<CVornic3DVertex> m_tangents;
	// Zero or one for each entry, held as int because the archive reads and writes the list in
	// that form.
	std::vector<int> m_tangentApplied;
};

} // namespace Vornic
