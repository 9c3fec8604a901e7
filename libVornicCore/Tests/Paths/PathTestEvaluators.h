/*
 * Computes curve samples directly from control points or angles, so path tests can compare with
 * values worked out by hand. Both evaluators append to the caller's lists, one tangent per point,
 * and space their samples evenly in the parameter with both ends included. Neither keeps state
 * between calls.
 */
#pragma once

// Small evaluators for tests: clamped uniform B-splines by de Boor's algorithm and exact circle
// arcs, installed in place of the library's do-nothing services.

#include "VornicBasicPathArc.h"
#include "VornicBsplinePath.h"
#include "VornicEvaluator.h"
#include "VornicMatrix.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace VornicTest
{

using Vornic::CVornic3DVertex;

class DeBoorEvaluator : public Vornic::CVornicBSplineEvaluater
{
public:
	// Needs at least one point. With n points the degree drops to at most n - 1, so three points
	// give a quadratic and two a straight line.
	static CVornic3DVertex DeBoor(const std::vector<CVornic3DVertex>& points, int degree, double t)
	{
		const int n = static_cast<int>(points.size());
		const int p = std::min(degree, n - 1);
		// Clamped uniform knots: p + 1 zeros, interior knots, p + 1 ones.
		std::vector<double> knots;
		for (int i = 0; i <= p; ++i)
			knots.push_back(0.0);
		// The knot vector has n + p + 1 entries. Five points of degree 3 leave one interior knot,
		// at 1/2; four leave none, and the curve is a plain Bezier.
		const int interior = n - p - 1;
		for (int i = 1; i <= interior; ++i)
			knots.push_back(static_cast<double>(i) / (interior + 1));
		for (int i = 0; i <= p; ++i)
			knots.push_back(1.0);
		// The search stops at n - 1 so that t = 1 stays in the last span instead of running on
		// into the closing knots.
		int k = p;
		while (k < n - 1 && t >= knots[k + 1])
			++k;
		std::vector<CVornic3DVertex> d;
		for (int j = 0; j <= p; ++j)
			d.push_back(points[j + k - p]);
		// j runs downwards because d[j - 1] must still hold the previous round's value when d[j]
		// is blended.
		for (int r = 1; r <= p; ++r)
			for (int j = p; j >= r; --j)
			{
				const double denominator = knots[j + 1 + k - r] - knots[j + k - p];
				const double alpha = denominator == 0.0 ? 0.0 : (t - knots[j + k - p]) / denominator;
				d[j] = d[j - 1] * (1.0 - alpha) + d[j] * alpha;
			}
		return d[p];
	}

	void Evaluate(Vornic::CVornicBsplinePath* path, std::vector<CVornic3DVertex>& points,
		std::vector<CVornic3DVertex>& derivatives, std::vector<CVornic3DVertex>&, std::vector<CVornic3DVertex>& normals,
		int count, bool computeNormals) override
	{
		std::vector<CVornic3DVertex> control;
		for (uint64_t i = 0; i < path->ControlPointsCount(); ++i)
			control.push_back(path->ControlPointAt(i)->Point());
		for (int i = 0; i < count; ++i)
		{
			const double t = count == 1 ? 0.0 : static_cast<double>(i) / (count - 1);
			points.push_back(DeBoor(control, 3, t));
			const double h = 1e-6;
			// Central difference, one-sided at the ends where t is clamped. The step is not
			// divided out, since normalising keeps only the direction.
			CVornic3DVertex derivative = DeBoor(control, 3, std::min(1.0, t + h)) - DeBoor(control, 3, std::max(0.0, t - h));
			derivative.Normalize();
			derivatives.push_back(derivative);
			if (computeNormals)
				normals.emplace_back(0.0, 0.0, 1.0);
		}
	}
};

// Arcs run counter-clockwise from angle 1 to angle 2 in the XY plane of their origin frame.
class CircleEvaluator : public Vornic::CVornicEvaluator
{
public:
	bool EvaluateArcOfCircle(std::vector<CVornic3DVertex>& points, std::vector<CVornic3DVertex>& derivatives,
		std::vector<CVornic3DVertex>& curvatureCenters, unsigned long count, const Vornic::CVornicBasicPathArc& arc) override
	{
		const Vornic::CVornicMatrix origin = arc.GetOrigin();
		const double r = arc.Radius();
		for (unsigned long i = 0; i < count; ++i)
		{
			const double f = count == 1 ? 0.0 : static_cast<double>(i) / (count - 1);
			const double a = arc.Angle1() + (arc.Angle2() - arc.Angle1()) * f;
			CVornic3DVertex p(r * std::cos(a), r * std::sin(a), 0.0);
			CVornic3DVertex d(-std::sin(a), std::cos(a), 0.0);
			// Unit direction from the sample towards the centre, not the centre's position; like
			// the tangent it is transformed as a vector.
			CVornic3DVertex c(-std::cos(a), -std::sin(a), 0.0);
			p.ModifyByTransform(origin);
			d.ModifyByTransformAsVector(origin);
			c.ModifyByTransformAsVector(origin);
			points.push_back(p);
			derivatives.push_back(d);
			curvatureCenters.push_back(c);
		}
		return true;
	}
};

} // namespace VornicTest
