#pragma once

#include "VornicMatrix.h"

#include <map>

namespace Vornic
{

class CVornic3DObject;
class CVornicBasicVerticesTable;
class CVornicPolygonsTable;
class CVornicSceneNode;
class CVornicVerticiesNormalsTable;
class CVornicVerticiesTable;

// Freezes transforms: the local matrices of a subtree are pushed down and baked into the
// geometry of its 3D objects, so that the visited nodes end with identity matrices while every
// vertex keeps its world position. For each node handled, the pivot map receives where the
// node's pivot frame was in the world.
//
// m_parentMatrix is one matrix for the whole process: runs must not overlap.
class CVornicTransformationApplier
{
public:
	static CVornicMatrix m_parentMatrix;

	static void ApplyTransform(CVornicSceneNode* node, std::map<CVornicSceneNode*, CVornicMatrix>& pivots, bool isRoot);
	// Bakes the matrix into the object's vertices, normals and winding, and into the points of a
	// loop-set 2D geometry. A geometry or table that other objects share is copied first, so
	// that each object's vertices are transformed once.
	static void ApplyTransformOnObject(CVornic3DObject* object, CVornicMatrix matrix);
	static void ApplyTransformOnVertices(CVornicMatrix matrix, CVornicBasicVerticesTable* storage);
	// Normals go through the inverse transpose (turned round for a mirror) and are normalised.
	static void ApplyTransformOnNormals(CVornicMatrix matrix, CVornicBasicVerticesTable* storage);
	// Reverses every polygon of three or more corners whose winding disagrees with its normals.
	static void ApplyEffectOnPolygons(CVornicPolygonsTable* polygons, CVornicVerticiesTable* vertices, CVornicVerticiesNormalsTable* normals);
};

} // namespace Vornic
