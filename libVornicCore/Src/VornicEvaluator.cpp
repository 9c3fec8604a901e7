/*
 * Supplies the evaluator that does no geometry: each evaluation method reports failure and leaves
 * its arguments untouched. Callers reach the current evaluator through getInstance and get real
 * results once a host installs a subclass with SetInstance.
 */
#include "VornicEvaluator.h"

#include "Vornic3DVertex.h"
#include "VornicDefaultInstance.h"

namespace Vornic
{

CVornicEvaluator* CVornicEvaluator::m_pInstance = nullptr;

// The default is obtained only when no instance is set, so a host that installs its own first
// avoids it.
CVornicEvaluator* CVornicEvaluator::getInstance()
{
	if (m_pInstance == nullptr)
		m_pInstance = DefaultInstance<CVornicEvaluator>();
	return m_pInstance;
}

// Null is accepted and makes the next getInstance fall back to the default.
void CVornicEvaluator::SetInstance(CVornicEvaluator* evaluator)
{
	m_pInstance = evaluator;
}

CVornicEvaluator::CVornicEvaluator() = default;
CVornicEvaluator::~CVornicEvaluator() = default;

bool CVornicEvaluator::EvaluateCircle(CVornicBasicMesh&, CVornic3DVertex, CVornic3DVertex, double)
{
	return false;
}

bool CVornicEvaluator::EvaluateCircle(CVornicBasicMesh&, CVornic3DVertex, CVornic3DVertex, CVornic3DVertex)
{
	return false;
}

bool CVornicEvaluator::EvaluateArcOfCircle(CVornicBasicMesh&, CVornic3DVertex, CVornic3DVertex, CVornic3DVertex)
{
	return false;
}

// The three sample lists keep their former contents and sizes, so callers must check the result
// before reading new samples.
bool CVornicEvaluator::EvaluateArcOfCircle(std::vector<CVornic3DVertex>&, std::vector<CVornic3DVertex>&,
	std::vector<CVornic3DVertex>&, unsigned long, const CVornicBasicPathArc&)
{
	return false;
}

bool CVornicEvaluator::EvaluateEllipse(CVornicBasicMesh&, CVornic3DVertex, CVornic3DVertex, CVornic3DVertex)
{
	return false;
}

bool CVornicEvaluator::EvaluateNURBSCurve(CVornicBasicMesh&, std::vector<CVornic3DVertex>&, std::vector<double>&,
	std::vector<double>&, int, bool)
{
	return false;
}

bool CVornicEvaluator::EvaluateCircle(std::vector<CVornic3DVertex>&, std::vector<CVornic3DVertex>&,
	const CVornic3DVertex&, const CVornic3DVertex&, double)
{
	return false;
}

bool CVornicEvaluator::EvaluateCircle(std::vector<CVornic3DVertex>&, std::vector<CVornic3DVertex>&,
	const CVornic3DVertex&, const CVornic3DVertex&, const CVornic3DVertex&)
{
	return false;
}

// Null means that no object was made, and the node gains no child.
CVornic3DObject* CVornicEvaluator::EvaluateCurveTriangulation(CVornicTransformNode*, CVornicLinePath*)
{
	return nullptr;
}

// On false the normal still holds whatever the caller put there.
bool CVornicEvaluator::EvaluateCurveNormal(CVornicLinePath*, CVornic3DVertex&)
{
	return false;
}

} // namespace Vornic
