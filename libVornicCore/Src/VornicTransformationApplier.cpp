#include "VornicTransformationApplier.h"

#include "Vornic2DGeometry.h"
#include "Vornic3DObject.h"
#include "Vornic3DPolygon.h"
#include "VornicBasicTable.h"
#include "VornicCamera.h"
#include "VornicLight.h"
#include "VornicGeometry.h"
#include "VornicLoops.h"
#include "VornicPolyLinesTable.h"
#include "VornicPolygonsTable.h"
#include "VornicSceneNode.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

#include <vector>

namespace Vornic
{

CVornicMatrix CVornicTransformationApplier::m_parentMatrix;

namespace
{
// Parts, assemblies and plain transform nodes pass their matrix on. Cameras and lights keep
// the default node type here, so they are told apart by their class as well.
bool IsEnteredNodeType(CVornicSceneNode* node)
{
	if (dynamic_cast<CVornicCamera*>(node) != nullptr || dynamic_cast<CVornicLight*>(node) != nullptr)
		return false;
	const int type = node->NodeType();
	return type == eNodeType_PART || type == eNodeType_ASSEMBLY || type == eNodeType_TRANSFORM;
}
} // namespace

void CVornicTransformationApplier::ApplyTransform(CVornicSceneNode* node, std::map<CVornicSceneNode*, CVornicMatrix>& pivots, bool isRoot)
{
	CVornicWalkLevel level;
	if (node == nullptr || !level)
		return;
	if (isRoot)
	{
		CVornicSceneNode* parent = node->Parent(true);
		m_parentMatrix = parent != nullptr ? parent->LocalToWorldMatrix(true) : CVornicMatrix();
		pivots[node] = node->LocalToWorldMatrix(true) * node->PivoteTransform();
		if (auto* object = dynamic_cast<CVornic3DObject*>(node))
		{
			const CVornicMatrix local = node->LocalMatrix();
			ApplyTransformOnObject(object, local);
			pivots[node] = m_parentMatrix * local * node->PivoteTransform();
			node->SetLocalMatrix(CVornicMatrix());
			return;
		}
	}
	const CVornicMatrix own = node->LocalMatrix();
	std::vector<CVornicSceneNode*> children;
	std::optional<CVornicPlacementScope> into;
	node->Children(children, true, into);
	for (CVornicSceneNode* child : children)
	{
		if (child == nullptr || child->IsDeleted())
			continue;
		const CVornicMatrix combined = own * child->LocalMatrix();
		if (auto* object = dynamic_cast<CVornic3DObject*>(child))
		{
			ApplyTransformOnObject(object, combined);
			pivots[child] = m_parentMatrix * combined * child->PivoteTransform();
			child->SetLocalMatrix(CVornicMatrix());
			continue;
		}
		child->SetLocalMatrix(combined);
		pivots[child] = m_parentMatrix * combined * child->PivoteTransform();
		// Cameras, lights and the like keep the combined matrix and are not entered.
		if (IsEnteredNodeType(child))
			ApplyTransform(child, pivots, false);
	}
	node->SetLocalMatrix(CVornicMatrix());
}

void CVornicTransformationApplier::ApplyTransformOnObject(CVornic3DObject* object, CVornicMatrix matrix)
{
	if (object == nullptr)
		return;
	if (CVornicGeometry* geometry = object->Geometry())
	{
		// Baking one object leaves the others that show its geometry or tables where they are.
		geometry = object->PrivateGeometry(true);
		CVornicVerticiesTable* vertices = geometry->VerticiesTable();
		CVornicVerticiesNormalsTable* normals = geometry->VerticiesNormalsTable();
		if (vertices != nullptr)
			ApplyTransformOnVertices(matrix, vertices->BasicTable());
		if (normals != nullptr)
			ApplyTransformOnNormals(matrix, normals->BasicTable());
		if (vertices != nullptr && normals != nullptr)
			ApplyEffectOnPolygons(geometry->PolygonsTable(), vertices, normals);
		geometry->InvalidateBoundingBox();
	}
	if (CVornic2DGeometry* flat = object->Get2DGeometry())
		if (auto* loops = dynamic_cast<CVornicLoops*>(flat->GetBasic2DGeometry()))
		{
			ApplyTransformOnVertices(matrix, loops->VerticiesTable());
			loops->InvalidateBoundingBox();
		}
}

void CVornicTransformationApplier::ApplyTransformOnVertices(CVornicMatrix matrix, CVornicBasicVerticesTable* storage)
{
	if (storage == nullptr)
		return;
	for (unsigned long i = 0; i < storage->Size(); ++i)
	{
		const CVornic3DVertex* point = storage->At(i);
		if (point == nullptr)
			continue;
		CVornic3DVertex moved = *point;
		moved.ModifyByTransform(matrix);
		storage->ModifyAt(i, moved);
	}
}

void CVornicTransformationApplier::ApplyTransformOnNormals(CVornicMatrix matrix, CVornicBasicVerticesTable* storage)
{
	if (storage == nullptr)
		return;
	// The inverse transpose carries a normal to the same side of its surface, mirror or not. Turning
	// it round under a mirror would point the normals of a closed solid inwards; the mirror's
	// reversed corner order is mended by the facing test on the polygons instead.
	const CVornicMatrix normalMatrix = matrix.Inverse().Transpose();
	for (unsigned long i = 0; i < storage->Size(); ++i)
	{
		const CVornic3DVertex* normal = storage->At(i);
		if (normal == nullptr)
			continue;
		CVornic3DVertex turned = *normal;
		turned.ModifyByTransform(normalMatrix);
		turned.Normalize();
		storage->ModifyAt(i, turned);
	}
}

void CVornicTransformationApplier::ApplyEffectOnPolygons(CVornicPolygonsTable* polygons, CVornicVerticiesTable* vertices, CVornicVerticiesNormalsTable* normals)
{
	if (polygons == nullptr || polygons->Size() == 0)
		return;
	for (unsigned int i = 0; i < polygons->Size(); ++i)
	{
		CVornic3DPolygon* polygon = polygons->At(i);
		if (polygon == nullptr || polygon->NumberOfCorners() <= 2)
			continue;
		// The facing test reads the first three corners and the first corner's normal.
		if (vertices == nullptr || normals == nullptr || polygon->VertexIndex(0) >= normals->Size())
			continue;
		if (polygon->VertexIndex(0) >= vertices->Size() || polygon->VertexIndex(1) >= vertices->Size() ||
			polygon->VertexIndex(2) >= vertices->Size())
			continue;
		if (polygon->IsForwordFace(vertices, normals))
			continue;
		CVornic3DPolygon reversed;
		for (unsigned int c = polygon->NumberOfCorners(); c > 0; --c)
			reversed.AddCorner(static_cast<int>(polygon->VertexIndex(c - 1)));
		polygons->ModifyPolygonAt(i, &reversed);
	}
}

} // namespace Vornic
