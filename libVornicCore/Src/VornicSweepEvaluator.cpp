#include "VornicSweepEvaluator.h"

#include "VornicBasicPathComposite.h"
#include "VornicLinePath.h"

#include <algorithm>
#include <cmath>

namespace Vornic
{

void SplitTessellationIntervalsForObjects(const std::vector<double>& parameters, int count,
	std::vector<std::vector<double>>& pieces)
{
	std::vector<double> values(parameters);
	const double step = 1.0 / static_cast<double>(count);
	for (int k = 0; k < count; ++k)
	{
		const double h = static_cast<double>(k) * step;
		if (std::find(values.begin(), values.end(), h) != values.end())
			continue;
		const auto at = std::find_if(values.begin(), values.end(), [h](double v) { return !(v < h); });
		values.insert(at, h);
	}
	if (std::find(values.begin(), values.end(), 1.0) == values.end())
		values.push_back(1.0);
	size_t start = 0;
	for (int n = 0; n < count; ++n)
	{
		const double bound = static_cast<double>(n + 1) * step;
		size_t end = start;
		while (end < values.size() && values[end] < bound)
			++end;
		// The piece runs up to and including the first value at or above the bound.
		const size_t last = std::min(end, values.size() - 1);
		std::vector<double> piece;
		for (size_t i = start; i <= last && i < values.size(); ++i)
			piece.push_back(values[i]);
		if (!piece.empty())
			pieces.push_back(std::move(piece));
		start = last;
	}
}

void SampleTextureIntervalsForPath(CVornicBasicPath* path, std::vector<double>& out)
{
	if (path == nullptr)
		return;
	if (path->Type() == eBasicPathType_LINE_SEGMENT)
	{
		out.push_back(0.0);
		out.push_back(1.0);
		return;
	}
	std::vector<double> parameters;
	path->SampleForTessellation(parameters);
	const size_t n = parameters.size();
	if (n == 0)
		return;
	if (n == 1)
	{
		out.push_back(1.0);
		return;
	}
	const double step = 1.0 / static_cast<double>(n - 1);
	double value = 0.0;
	for (size_t i = 0; i + 1 < n; ++i)
	{
		out.push_back(value);
		value += step;
	}
	out.push_back(1.0);
}

void SampleTextureIntervalsForCompositePath(CVornicBasicPathComposite* composite, std::vector<double>& out)
{
	if (composite == nullptr)
		return;
	std::vector<CVornicBasicPath*> paths;
	std::vector<double> ends;
	composite->ListSubPaths(paths);
	composite->ListPathsEndTimes(ends);
	for (size_t i = 0; i < paths.size() && i < ends.size(); ++i)
	{
		const double a = i == 0 ? 0.0 : ends[i - 1];
		const double b = ends[i];
		std::vector<double> own;
		SampleTextureIntervalsForPath(paths[i], own);
		for (size_t k = (i == 0 ? 0 : 1); k < own.size(); ++k)
			out.push_back(own[k] * (b - a) + a);
	}
}

bool CVornicSweepEvaluator::IsConsistentNormal(CVornicLinePath* path)
{
	CVornicBasicPath* basic = path != nullptr ? path->BasicPath() : nullptr;
	if (basic == nullptr)
		return true;
	std::vector<double> parameters;
	basic->SampleForTessellation(parameters);
	if (parameters.size() < 3)
		return true;
	CVornic3DVertex previous = basic->EvaluateNormal(parameters[0], false);
	for (size_t i = 1; i + 1 < parameters.size(); ++i)
	{
		const CVornic3DVertex n = basic->EvaluateNormal(parameters[i], false);
		const CVornic3DVertex d = basic->EvaluateDerivative(parameters[i], false);
		if (n * previous < -1e-9)
			return false;
		// An undefined arc cosine counts as consistent.
		const double angle = std::acos(d * n);
		if (std::fabs(angle) < 0.5235987755982988)
			return false;
		previous = n;
	}
	return true;
}

} // namespace Vornic
