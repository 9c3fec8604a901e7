#pragma once

#include <vector>

namespace Vornic
{

class CVornic3DObject;
class CVornic3DVertex;
class CVornicBasicMesh;
class CVornicBasicPathArc;
class CVornicLinePath;
class CVornicTransformNode;

// The replaceable geometric evaluator: circle, arc, ellipse and NURBS sampling, the triangulation of
// closed planar curves and curve normals. The library's own instance computes nothing; a host
// application installs one that does. SetInstance never deletes the previous instance.
class CVornicEvaluator
{
public:
	static CVornicEvaluator* getInstance();
	static void SetInstance(CVornicEvaluator* evaluator);

	CVornicEvaluator();
	virtual ~CVornicEvaluator();

	// The mesh forms tessellate into the caller's mesh; the library's own answer leaves it untouched.
	virtual bool EvaluateCircle(CVornicBasicMesh& mesh, CVornic3DVertex center, CVornic3DVertex normal, double radius);
	virtual bool EvaluateCircle(CVornicBasicMesh& mesh, CVornic3DVertex a, CVornic3DVertex b, CVornic3DVertex c);
	virtual bool EvaluateArcOfCircle(CVornicBasicMesh& mesh, CVornic3DVertex a, CVornic3DVertex b, CVornic3DVertex c);
	// Appends one entry per sample to each list for the arc.
	virtual bool EvaluateArcOfCircle(std::vector<CVornic3DVertex>& points, std::vector<CVornic3DVertex>& derivatives,
		std::vector<CVornic3DVertex>& curvatureCenters, unsigned long count, const CVornicBasicPathArc& arc);
	virtual bool EvaluateEllipse(CVornicBasicMesh& mesh, CVornic3DVertex center, CVornic3DVertex axis1,
		CVornic3DVertex axis2);
	virtual bool EvaluateNURBSCurve(CVornicBasicMesh& mesh, std::vector<CVornic3DVertex>& controlPoints,
		std::vector<double>& knots, std::vector<double>& weights, int degree, bool rational);
	virtual bool EvaluateCircle(std::vector<CVornic3DVertex>& points, std::vector<CVornic3DVertex>& derivatives,
		const CVornic3DVertex& center, const CVornic3DVertex& normal, double radius);
	virtual bool EvaluateCircle(std::vector<CVornic3DVertex>& points, std::vector<CVornic3DVertex>& derivatives,
		const CVornic3DVertex& a, const CVornic3DVertex& b, const CVornic3DVertex& c);
	// A new 3D object under the node that fills the closed planar line path with triangles, or null.
	virtual CVornic3DObject* EvaluateCurveTriangulation(CVornicTransformNode* node, CVornicLinePath* linePath);
	// The normal of the line path's plane.
	virtual bool EvaluateCurveNormal(CVornicLinePath* linePath, CVornic3DVertex& normal);

private:
	static CVornicEvaluator* m_pInstance;
};

} // namespace Vornic
