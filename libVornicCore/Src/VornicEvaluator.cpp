#include "VornicEvaluator.h"

#include "VornicDefaultInstance.h"

namespace Vornic
{

CVornicEvaluator* CVornicEvaluator::m_pInstance = nullptr;

CVornicEvaluator* CVornicEvaluator::getInstance()
{
	if (m_pInstance == nullptr)
		m_pInstance = DefaultInstance<CVornicEvaluator>();
	return m_pInstance;
}

void CVornicEvaluator::SetInstance(CVornicEvaluator* evaluator)
{
	m_pInstance = evaluator;
}

CVornicEvaluator::CVornicEvaluator() = default;
CVornicEvaluator::~CVornicEvaluator() = default;

bool CVornicEvaluator::EvaluateCircle(CVornic3DObject*, const CVornic3DVertex&, const CVornic3DVertex&, double)
{
	return false;
}

bool CVornicEvaluator::EvaluateCircle(CVornic3DObject*, const CVornic3DVertex&, const CVornic3DVertex&,
	const CVornic3DVertex&)
{
	return false;
}

bool CVornicEvaluator::EvaluateArcOfCircle(CVornic3DObject*, const CVornic3DVertex&, const CVornic3DVertex&,
	const CVornic3DVertex&)
{
	return false;
}

bool CVornicEvaluator::EvaluateArcOfCircle(std::vector<CVornic3DVertex>&, std::vector<CVornic3DVertex>&,
	std::vector<CVornic3DVertex>&, unsigned int, CVornicBasicPathArc*)
{
	return false;
}

bool CVornicEvaluator::EvaluateEllipse(std::vector<CVornic3DVertex>&, const CVornic3DVertex&, const CVornic3DVertex&,
	double, double, unsigned int)
{
	return false;
}

bool CVornicEvaluator::EvaluateNURBSCurve(std::vector<CVornic3DVertex>&, const std::vector<CVornic3DVertex>&,
	const std::vector<double>&, const std::vector<double>&, int, unsigned int)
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

CVornic3DObject* CVornicEvaluator::EvaluateCurveTriangulation(CVornicTransformNode*, CVornicLinePath*)
{
	return nullptr;
}

bool CVornicEvaluator::EvaluateCurveNormal(CVornicLinePath*, CVornic3DVertex&)
{
	return false;
}

} // namespace Vornic
