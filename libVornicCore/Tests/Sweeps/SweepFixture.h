#pragma once

#include "../Paths/PathTestEvaluators.h"
#include "Vornic3DObject.h"
#include "VornicArchivableFactory.h"
#include "VornicBasicPathArc.h"
#include "VornicBasicPathComposite.h"
#include "VornicBasicPathLineSegment.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicLinePath.h"
#include "VornicMeshRef.h"
#include "VornicTransformNode.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace VornicTest
{

using namespace Vornic;

inline constexpr double kPi = 3.141592653589793;

// The points of every sub-path sample of a line path's composite, in world coordinates, without
// repeats where sub-paths meet.
inline std::vector<CVornic3DVertex> WorldRing(CVornicLinePath* path)
{
	std::vector<CVornic3DVertex> ring;
	auto* composite = dynamic_cast<CVornicBasicPathComposite*>(path->BasicPath());
	if (composite == nullptr)
		return ring;
	const CVornicMatrix world = path->LocalToWorldMatrix(true);
	std::vector<CVornicBasicPath*> subs;
	composite->ListSubPaths(subs);
	for (CVornicBasicPath* sub : subs)
	{
		std::vector<double> samples;
		sub->SampleForTessellation(samples);
		for (double s : samples)
		{
			CVornic3DVertex p = sub->Evaluate(s, false);
			p.ModifyByTransform(world);
			if (ring.empty() || ring.back().Distance(p) > 1e-12)
				ring.push_back(p);
		}
	}
	if (ring.size() > 1 && ring.front().Distance(ring.back()) < 1e-12)
		ring.pop_back();
	return ring;
}

// Arcs as the circle evaluator gives them, plus what an application supplies for caps: the
// curve normal from the winding of the profile's points (Newell's method) and a fan of
// triangles over the aligned profile, in point order, placed under the node.
class CapEvaluator : public CircleEvaluator
{
public:
	bool EvaluateCurveNormal(CVornicLinePath* path, CVornic3DVertex& normal) override
	{
		const std::vector<CVornic3DVertex> ring = WorldRing(path);
		if (ring.size() < 3)
			return false;
		CVornic3DVertex n;
		for (size_t i = 0; i < ring.size(); ++i)
		{
			const CVornic3DVertex& a = ring[i];
			const CVornic3DVertex& b = ring[(i + 1) % ring.size()];
			n += CVornic3DVertex((a.Y() - b.Y()) * (a.Z() + b.Z()), (a.Z() - b.Z()) * (a.X() + b.X()), (a.X() - b.X()) * (a.Y() + b.Y()));
		}
		n.Normalize();
		normal = n;
		return true;
	}
	CVornic3DObject* EvaluateCurveTriangulation(CVornicTransformNode* node, CVornicLinePath* path) override
	{
		const std::vector<CVornic3DVertex> ring = WorldRing(path);
		if (ring.size() < 3)
			return nullptr;
		CVornic3DVertex centre;
		for (const CVornic3DVertex& p : ring)
			centre += p;
		centre /= static_cast<double>(ring.size());
		CVornicMeshRef mesh(node->Document());
		auto push = [&mesh](const CVornic3DVertex& p) {
			mesh.PushBackVertex(static_cast<float>(p.X()), static_cast<float>(p.Y()), static_cast<float>(p.Z()));
			mesh.PushBackNormal(0, 0, 1);
		};
		push(centre);
		for (const CVornic3DVertex& p : ring)
			push(p);
		const int n = static_cast<int>(ring.size());
		for (int i = 0; i < n; ++i)
			mesh.PushBackTriangle(0, 1 + i, 1 + (i + 1) % n);
		CVornic3DObject* cap = CVornic3DObject::Create(node->Document());
		cap->SetGeometry(mesh);
		cap->SetParent(node);
		++caps;
		return cap;
	}
	int caps = 0;
};

class SweepFixture : public ::testing::Test
{
protected:
	void SetUp() override
	{
		registerCoreArchivable();
		CVornicEvaluator::SetInstance(&m_evaluator);
		m_document = CVornicDocument::Create(true);
		CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(m_document);
	}
	void TearDown() override
	{
		CVornicEvaluator::SetInstance(nullptr);
		CVornicDocumentsContainer::DocumentsContainer()->SetActiveDocument(nullptr);
		CVornicDocumentsContainer::DocumentsContainer()->DestroyDocument(m_document);
	}

	// A chain of line segments whose end normals are (0, 0, 1).
	CVornicLinePath* Polyline(const std::vector<CVornic3DVertex>& points, bool closed = false)
	{
		auto* composite = new CVornicBasicPathComposite();
		for (size_t i = 0; i + 1 < points.size(); ++i)
			composite->PushSubPath(new CVornicBasicPathLineSegment(CVornicNormal(points[i], CVornic3DVertex(0, 0, 1)),
				CVornicNormal(points[i + 1], CVornic3DVertex(0, 0, 1))));
		if (closed)
			composite->SetClosed(true, true);
		CVornicLinePath* path = CVornicLinePath::Create(m_document);
		path->SetBasicPath(composite);
		return path;
	}

	// A unit square about the origin of its XY plane, counter-clockwise seen from +Z unless
	// clockwise is asked for.
	CVornicLinePath* Square(bool clockwise = false)
	{
		std::vector<CVornic3DVertex> points{{-0.5, -0.5, 0}, {0.5, -0.5, 0}, {0.5, 0.5, 0}, {-0.5, 0.5, 0}, {-0.5, -0.5, 0}};
		if (clockwise)
			points = {{-0.5, -0.5, 0}, {-0.5, 0.5, 0}, {0.5, 0.5, 0}, {0.5, -0.5, 0}, {-0.5, -0.5, 0}};
		return Polyline(points, true);
	}

	// An arc about the origin in the XY plane, from angle a1 to a2.
	CVornicLinePath* Arc(double radius, double a1, double a2)
	{
		auto* composite = new CVornicBasicPathComposite();
		composite->PushSubPath(new CVornicBasicPathArc(CVornicMatrix(), radius, a1, a2));
		CVornicLinePath* path = CVornicLinePath::Create(m_document);
		path->SetBasicPath(composite);
		return path;
	}

	CapEvaluator m_evaluator;
	CVornicDocument* m_document = nullptr;
};

} // namespace VornicTest
