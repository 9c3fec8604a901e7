/*
 * Cuts a scene in two at a plane and can undo the cut. A matrix takes the scene into a frame where
 * the plane is y = 0; the visitor then sorts nodes by their bounding boxes and splits the
 * triangles of 3D objects that straddle it. Pieces are built in a target document but share the
 * vertex and normal tables of the source, to which the cut points are appended. The table sizes
 * noted before cutting let the revert step drop those points again. The splitter class runs the
 * cut on construction, hides the positive half and brings it back on request.
 */
#include "VornicGeometrySplitting.h"

#include "Vornic2DGeometry.h"
#include "Vornic3DObject.h"
#include "Vornic3DPolygon.h"
#include "VornicBasicTable.h"
#include "VornicBoundingBox.h"
#include "VornicCamera.h"
#include "VornicDocument.h"
#include "VornicDocumentsContainer.h"
#include "VornicGeometry.h"
#include "VornicPolygonsTable.h"
#include "VornicSceneNode.h"
#include "VornicTextureCoordinate.h"
#include "VornicTextureCoordinatesTable.h"
#include "VornicVerticiesNormalsTable.h"
#include "VornicVerticiesTable.h"

namespace Vornic
{

// The lists and size records are held by reference: they must outlive the visitor, and results are
// added to whatever they already contain.
CVornicGeometrySplittingVisitor::CVornicGeometrySplittingVisitor(CVornicDocument* target, std::vector<CVornicSceneNode*>& positiveNodes,
	std::vector<CVornicSceneNode*>& negativeNodes, std::vector<CVornicSceneNode*>& crossingNodes, std::vector<CVornic3DObject*>& cutObjects,
	std::vector<CVornic3DObject*>& positivePieces, std::vector<CVornic3DObject*>& negativePieces, VornicVertexTableSizes& vertexSizes,
	VornicNormalTableSizes& normalSizes, VornicTextureTableSizes& textureSizes)
	: m_target(target)
	, m_positiveNodes(positiveNodes)
	, m_negativeNodes(negativeNodes)
	, m_crossingNodes(crossingNodes)
	, m_cutObjects(cutObjects)
	, m_positivePieces(positivePieces)
	, m_negativePieces(negativePieces)
	, m_vertexSizes(vertexSizes)
	, m_normalSizes(normalSizes)
	, m_textureSizes(textureSizes)
{
}

// Sorts one node by the signs of its box corners. The matrix takes the node's points into the cut
// frame, so the sign of Y alone tells the side. Deleted and hidden nodes end up in no list.
bool CVornicGeometrySplittingVisitor::Apply(CVornicSceneNode* node, CVornicMatrix& matrix, CVornicSceneNode* parent)
{
	if (node == nullptr || node->IsDeleted() || node->IsHidden())
		return false;
	// A camera goes to the negative list wherever it stands and is never tested against the plane.
	// PerformSplit deletes only what is positive or cut, so cameras survive the split.
	if (dynamic_cast<CVornicCamera*>(node) != nullptr)
	{
		m_negativeNodes.push_back(node);
		return true;
	}
	const CVornicBoundingBox box = node->BoundingBox(false, 2);
	if (!box.IsValid())
	{
		m_positiveNodes.push_back(node);
		return false;
	}
	std::vector<CVornic3DVertex> corners;
	box.ListCorners(corners);
	bool notBelow = false;
	bool notAbove = false;
	// The corner is a copy, so transforming it leaves the list alone. A corner exactly on the
	// plane sets neither flag: heights 0 and 2 give a positive node, 0 and -2 a negative one, -1
	// and 2 a crossing one.
	for (CVornic3DVertex corner : corners)
	{
		corner.ModifyByTransform(matrix);
		if (corner.Y() > 0.0)
			notBelow = true;
		else if (corner.Y() < 0.0)
			notAbove = true;
		// One corner on each side settles it, so the remaining corners are not looked at. Only a
		// 3D object can be cut; another kind of node is merely reported as crossing.
		if (notBelow && notAbove)
		{
			if (auto* object = dynamic_cast<CVornic3DObject*>(node))
				Split3DObject(object, matrix, parent);
			else
				m_crossingNodes.push_back(node);
			return true;
		}
	}
	// A box lying wholly in the plane has no corner below it and therefore counts as positive.
	if (!notAbove)
		m_positiveNodes.push_back(node);
	else
		m_negativeNodes.push_back(node);
	return false;
}

namespace
{
void AddTriangle(CVornicPolygonsTable* table, unsigned long a, unsigned long b, unsigned long c)
{
	table->AddPolygon(static_cast<int>(a), static_cast<int>(b), static_cast<int>(c));
}
} // namespace

// Cuts every triangle of the object at y = 0 into two new polygon tables, then makes one object
// for each side. Vertices are appended to the object's own vertex table, never moved or removed,
// so the original polygons keep their meaning.
void CVornicGeometrySplittingVisitor::Split3DObject(CVornic3DObject* object, CVornicMatrix& matrix, CVornicSceneNode* parent)
{
	CVornicGeometry* geometry = object != nullptr ? object->Geometry() : nullptr;
	CVornicVerticiesTable* vertexTable = geometry != nullptr ? geometry->VerticiesTable() : nullptr;
	if (vertexTable == nullptr)
		return;
	// These members describe the object being cut and are set anew for each one, because the
	// visitor serves the whole traversal. The maker functions read them.
	m_vertices = vertexTable->BasicTable();
	m_normals = nullptr;
	m_textures = nullptr;
	const unsigned long n = m_vertices->Size();
	// The size must be noted before the first cut point is appended, since RevertSplittedTables
	// shrinks the table back to it.
	m_vertexSizes.emplace(vertexTable, n);
	m_maker = &CVornicGeometrySplittingVisitor::CreateMiddleVertexOnly;
	CVornicVerticiesNormalsTable* normalTable = geometry->VerticiesNormalsTable();
	CVornicTextureCoordinatesTable* textureTable = object->TextureCoordinatesTable();
	// A table is extended only when it has one entry per vertex. With any other size, entry i does
	// not belong to vertex i, so there is nothing to interpolate and the chosen maker leaves that
	// table alone.
	const bool normalsAligned = normalTable != nullptr && normalTable->Size() == n;
	const bool texturesAligned = textureTable != nullptr && textureTable->Size() == n;
	if (normalsAligned)
	{
		m_normalSizes.emplace(normalTable, n);
		m_normals = normalTable->BasicTable();
		m_maker = &CVornicGeometrySplittingVisitor::CreateMiddleVertexAndNormal;
		if (texturesAligned)
		{
			m_textureSizes.emplace(textureTable, n);
			m_textures = textureTable->BasicTable();
			m_maker = &CVornicGeometrySplittingVisitor::CreateMiddleVertexNormalAndTexCoordinate;
		}
	}
	else if (texturesAligned)
	{
		m_textureSizes.emplace(textureTable, n);
		m_textures = textureTable->BasicTable();
		m_maker = &CVornicGeometrySplittingVisitor::CreateMiddleVertexAndTexCoordinate;
	}

	// Heights of the original vertices in the cut frame, worked out once from copies so that the
	// table keeps its own coordinates. Cut points get indices from n upwards and have no entry
	// here; only original corners may be used to index d.
	std::vector<double> d(n);
	for (unsigned long i = 0; i < n; ++i)
	{
		CVornic3DVertex p = *m_vertices->At(i);
		p.ModifyByTransform(matrix);
		d[i] = p.Y();
	}
	CVornicPolygonsTable* polygons = geometry->PolygonsTable();
	if (polygons == nullptr || polygons->Size() == 0)
		return;

	CVornicPolygonsTable* positive = CVornicPolygonsTable::Create(m_target);
	CVornicPolygonsTable* negative = CVornicPolygonsTable::Create(m_target);
	// Appends the point where the edge p-q meets the plane and returns its index. Heights 3 and -1
	// give t = 3 / 4, three quarters of the way from p. Each call below passes a corner above the
	// plane first and one below it second, so the divisor is never zero. Triangles sharing an edge
	// thus compute the same position, though each appends its own vertex.
	auto point = [&](unsigned long p, unsigned long q) { return (this->*m_maker)(d[p] / (d[p] - d[q]), p, q); };
	for (unsigned int k = 0; k < polygons->Size(); ++k)
	{
		const CVornic3DPolygon* polygon = polygons->At(k);
		// Only triangles over existing vertices can be cut; anything else is left out of both sides.
		if (polygon == nullptr || polygon->NumberOfCorners() < 3)
			continue;
		const unsigned long c[3] = {polygon->VertexIndex(0), polygon->VertexIndex(1), polygon->VertexIndex(2)};
		if (c[0] >= n || c[1] >= n || c[2] >= n)
			continue;
		const double dc[3] = {d[c[0]], d[c[1]], d[c[2]]};
		// Rank the corners (positions 0..2) by distance: lowest lo, middle mid, highest hi.
		const int first = dc[0] > dc[1] ? 1 : 0;
		const int other = 1 - first;
		int lo = first;
		int hi = 0;
		int mid = 0;
		if (dc[2] < dc[first])
		{
			lo = 2;
			hi = dc[other] > dc[first] ? other : first;
			mid = hi == other ? first : other;
		}
		else
		{
			hi = dc[other] > dc[2] ? other : 2;
			mid = hi == other ? 2 : other;
		}
		// True when the middle corner directly follows the lowest in the polygon's cyclic order: 0
		// to 1, 1 to 2, or 2 to 0, whose difference is -2. The branches below use it to give the
		// new triangles the winding of the original.
		const bool forward = (mid - lo == 1) || (mid - lo == -2);
		const unsigned long m = c[lo];
		const unsigned long s = c[mid];
		const unsigned long x = c[hi];
		// A triangle that only touches the plane is kept whole, and one lying in it goes to the
		// positive side. Past these two tests the lowest corner is strictly below and the highest
		// strictly above, so the edge between them always crosses.
		if (d[m] >= 0.0)
		{
			AddTriangle(positive, c[0], c[1], c[2]);
			continue;
		}
		if (d[x] <= 0.0)
		{
			AddTriangle(negative, c[0], c[1], c[2]);
			continue;
		}
		// The middle corner is on the plane and serves as a cut point itself, so one new vertex
		// gives one triangle on each side.
		if (d[s] == 0.0)
		{
			const unsigned long r = point(x, m);
			if (forward)
			{
				AddTriangle(positive, r, s, x);
				AddTriangle(negative, r, m, s);
			}
			else
			{
				AddTriangle(positive, r, x, s);
				AddTriangle(negative, r, s, m);
			}
		}
		else if (d[s] > 0.0)
		{
			// The lowest corner is alone below: it keeps a small triangle, and the four-sided rest
			// above is divided along r-s. With heights -1, 1 and 3, q lies halfway from s to m and
			// r three quarters of the way from x to m.
			const unsigned long q = point(s, m);
			const unsigned long r = point(x, m);
			if (forward)
			{
				AddTriangle(positive, q, s, r);
				AddTriangle(positive, r, s, x);
				AddTriangle(negative, m, q, r);
			}
			else
			{
				AddTriangle(positive, q, r, s);
				AddTriangle(positive, r, x, s);
				AddTriangle(negative, m, r, q);
			}
		}
		else
		{
			// The mirrored case: the highest corner is alone above, and the four-sided part below
			// is divided along r-s.
			const unsigned long r = point(x, m);
			const unsigned long t = point(x, s);
			if (forward)
			{
				AddTriangle(positive, x, r, t);
				AddTriangle(negative, r, s, t);
				AddTriangle(negative, r, m, s);
			}
			else
			{
				AddTriangle(positive, x, t, r);
				AddTriangle(negative, r, t, s);
				AddTriangle(negative, r, s, m);
			}
		}
	}

	// The box can straddle the plane while the triangles do not. A cut triangle feeds both tables,
	// so an empty one means no point was appended for this object. It is then listed whole, and
	// both new tables are destroyed because it keeps its own polygons.
	if (positive->Size() == 0 || negative->Size() == 0)
	{
		if (negative->Size() == 0)
			m_positiveNodes.push_back(object);
		else
			m_negativeNodes.push_back(object);
		CVornicEntity::Destroy(positive);
		CVornicEntity::Destroy(negative);
		return;
	}

	// The piece gets a geometry of its own that names the source's vertex and normal tables, since
	// the new polygons index into those, cut points included. Only the polygon table differs
	// between the two pieces.
	auto makePiece = [&](CVornicPolygonsTable* table) -> CVornic3DObject*
	{
		auto* piece = dynamic_cast<CVornic3DObject*>(object->CreateTreeCopy(m_target, parent, true));
		if (piece == nullptr)
			return nullptr;
		CVornicGeometry* pieceGeometry = CVornicGeometry::Create(m_target);
		pieceGeometry->SetVerticiesTable(vertexTable);
		pieceGeometry->SetVerticiesNormalsTable(normalTable);
		pieceGeometry->SetPolygonsTable(table);
		piece->SetGeometry(pieceGeometry);
		piece->SetHasObjectBeenProcessedForEdgeGeneration(false);
		// The copy shares the object's 2D geometry: the piece lets go of it rather than emptying
		// the outline the object still shows.
		if (piece->Get2DGeometry() != nullptr)
			piece->Set2DGeometry(nullptr);
		return piece;
	};
	CVornic3DObject* positivePiece = makePiece(positive);
	CVornic3DObject* negativePiece = makePiece(negative);
	if (positivePiece == nullptr || negativePiece == nullptr)
		return;
	negativePiece->SetTextureCoordinatesTable(textureTable);
	// The three lists grow together, so lists that start out equal in length pair each cut object
	// with its two pieces by position.
	m_cutObjects.push_back(object);
	m_positivePieces.push_back(positivePiece);
	m_negativePieces.push_back(negativePiece);
}

// Interpolates in the object's own coordinates. The fraction was measured in the cut frame but
// holds here too, because an affine transform keeps ratios along a line.
unsigned long CVornicGeometrySplittingVisitor::MiddleVertex(double t, unsigned long a, unsigned long b)
{
	const CVornic3DVertex va = *m_vertices->At(a);
	const CVornic3DVertex vb = *m_vertices->At(b);
	return m_vertices->PushBack(new CVornic3DVertex(va + (vb - va) * t));
}

void CVornicGeometrySplittingVisitor::MiddleNormal(double t, unsigned long a, unsigned long b)
{
	const CVornic3DVertex na = *m_normals->At(a);
	const CVornic3DVertex nb = *m_normals->At(b);
	m_normals->PushBack(new CVornic3DVertex(na + (nb - na) * t));
}

void CVornicGeometrySplittingVisitor::MiddleTexCoordinate(double t, unsigned long a, unsigned long b)
{
	const CVornicTextureCoordinate ta = *m_textures->At(a);
	const CVornicTextureCoordinate tb = *m_textures->At(b);
	m_textures->PushBack(new CVornicTextureCoordinate(ta.U() + (tb.U() - ta.U()) * t, ta.V() + (tb.V() - ta.V()) * t));
}

unsigned long CVornicGeometrySplittingVisitor::CreateMiddleVertexOnly(double t, unsigned long a, unsigned long b)
{
	return MiddleVertex(t, a, b);
}

unsigned long CVornicGeometrySplittingVisitor::CreateMiddleVertexAndNormal(double t, unsigned long a, unsigned long b)
{
	const unsigned long index = MiddleVertex(t, a, b);
	MiddleNormal(t, a, b);
	return index;
}

// Each maker appends exactly one entry to every table it handles. As those tables had equal sizes
// before the cut, the returned index is valid in all of them.
unsigned long CVornicGeometrySplittingVisitor::CreateMiddleVertexNormalAndTexCoordinate(double t, unsigned long a, unsigned long b)
{
	const unsigned long index = MiddleVertex(t, a, b);
	MiddleNormal(t, a, b);
	MiddleTexCoordinate(t, a, b);
	return index;
}

unsigned long CVornicGeometrySplittingVisitor::CreateMiddleVertexAndTexCoordinate(double t, unsigned long a, unsigned long b)
{
	const unsigned long index = MiddleVertex(t, a, b);
	MiddleTexCoordinate(t, a, b);
	return index;
}

// Builds the transform into the cut frame: the centre moves to the origin, then the axis is turned
// onto Y, so the side the axis points to is positive. With centre (0, 5, 0) and axis (0, 1, 0),
// the point (0, 7, 0) lands at y = 2.
CVornicMatrix CVornicGeometryAdvancedSplitter::ComputeCutPlaneCenterAndYAxis(CVornic3DVertex center, CVornic3DVertex axis)
{
	return CVornicMatrix::CreateRotation(axis, CVornic3DVertex(0, 1, 0), CVornic3DVertex(0, 0, 0)) *
		CVornicMatrix::CreateTranslation(-center.X(), -center.Y(), -center.Z());
}

// Reads the plane from a placement matrix: its origin is transformed as a point, and its Y
// direction as a vector so that the translation does not enter.
CVornicMatrix CVornicGeometryAdvancedSplitter::ComputeCutPlaneCenterAndYAxis(CVornicMatrix plane)
{
	CVornic3DVertex center(0, 0, 0);
	center.ModifyByTransform(plane);
	CVornic3DVertex axis(0, 1, 0);
	axis.ModifyByTransformAsVector(plane);
	return ComputeCutPlaneCenterAndYAxis(center, axis);
}

void CVornicGeometryAdvancedSplitter::AdvancedSplit(CVornicMatrix plane, CVornicDocument* source, CVornicDocument* target,
	std::vector<CVornicSceneNode*>& positiveNodes, std::vector<CVornicSceneNode*>& negativeNodes, std::vector<CVornicSceneNode*>& crossingNodes,
	std::vector<CVornic3DObject*>& cutObjects, std::vector<CVornic3DObject*>& positivePieces, std::vector<CVornic3DObject*>& negativePieces,
	VornicVertexTableSizes& vertexSizes, VornicNormalTableSizes& normalSizes, VornicTextureTableSizes& textureSizes)
{
	CVornicMatrix cut = ComputeCutPlaneCenterAndYAxis(plane);
	PerformAdvancedSplit(cut, source, target, positiveNodes, negativeNodes, crossingNodes, cutObjects, positivePieces, negativePieces, vertexSizes,
		normalSizes, textureSizes);
}

void CVornicGeometryAdvancedSplitter::PerformAdvancedSplit(CVornicMatrix& cut, CVornicDocument* source, CVornicDocument* target,
	std::vector<CVornicSceneNode*>& positiveNodes, std::vector<CVornicSceneNode*>& negativeNodes, std::vector<CVornicSceneNode*>& crossingNodes,
	std::vector<CVornic3DObject*>& cutObjects, std::vector<CVornic3DObject*>& positivePieces, std::vector<CVornic3DObject*>& negativePieces,
	VornicVertexTableSizes& vertexSizes, VornicNormalTableSizes& normalSizes, VornicTextureTableSizes& textureSizes)
{
	if (source == nullptr)
		return;
	CVornicGeometrySplittingVisitor visitor(target, positiveNodes, negativeNodes, crossingNodes, cutObjects, positivePieces, negativePieces,
		vertexSizes, normalSizes, textureSizes);
	// The traversal receives a copy, which keeps the caller's cut matrix out of its reach.
	CVornicMatrix start = cut;
	visitor.TraverseDocument(source, start, nullptr);
}

void CVornicGeometryAdvancedSplitter::AdvancedSplit(CVornicMatrix plane, CVornicSceneNode* node, CVornicMatrix parentWorld, CVornicDocument* target,
	std::vector<CVornicSceneNode*>& positiveNodes, std::vector<CVornicSceneNode*>& negativeNodes, std::vector<CVornicSceneNode*>& crossingNodes,
	std::vector<CVornic3DObject*>& cutObjects, std::vector<CVornic3DObject*>& positivePieces, std::vector<CVornic3DObject*>& negativePieces,
	VornicVertexTableSizes& vertexSizes, VornicNormalTableSizes& normalSizes, VornicTextureTableSizes& textureSizes)
{
	CVornicMatrix cut = ComputeCutPlaneCenterAndYAxis(plane);
	PerformAdvancedSplit(cut, node, parentWorld, target, positiveNodes, negativeNodes, crossingNodes, cutObjects, positivePieces, negativePieces,
		vertexSizes, normalSizes, textureSizes);
}

void CVornicGeometryAdvancedSplitter::PerformAdvancedSplit(CVornicMatrix& cut, CVornicSceneNode* node, CVornicMatrix parentWorld,
	CVornicDocument* target, std::vector<CVornicSceneNode*>& positiveNodes, std::vector<CVornicSceneNode*>& negativeNodes,
	std::vector<CVornicSceneNode*>& crossingNodes, std::vector<CVornic3DObject*>& cutObjects, std::vector<CVornic3DObject*>& positivePieces,
	std::vector<CVornic3DObject*>& negativePieces, VornicVertexTableSizes& vertexSizes, VornicNormalTableSizes& normalSizes,
	VornicTextureTableSizes& textureSizes)
{
	if (node == nullptr)
		return;
	CVornicGeometrySplittingVisitor visitor(target, positiveNodes, negativeNodes, crossingNodes, cutObjects, positivePieces, negativePieces,
		vertexSizes, normalSizes, textureSizes);
	// The traversal starts at this node rather than at the document, so the placement of its
	// parents has to come from the caller; it applies first, then the cut.
	visitor.Traverse(node, cut * parentWorld, nullptr);
}

void CVornicGeometryAdvancedSplitter::AdvancedSplit(CVornic3DVertex center, CVornic3DVertex axis, CVornicDocument* source, CVornicDocument* target,
	std::vector<CVornicSceneNode*>& positiveNodes, std::vector<CVornicSceneNode*>& negativeNodes, std::vector<CVornicSceneNode*>& crossingNodes,
	std::vector<CVornic3DObject*>& cutObjects, std::vector<CVornic3DObject*>& positivePieces, std::vector<CVornic3DObject*>& negativePieces,
	VornicVertexTableSizes& vertexSizes, VornicNormalTableSizes& normalSizes, VornicTextureTableSizes& textureSizes)
{
	CVornicMatrix cut = ComputeCutPlaneCenterAndYAxis(center, axis);
	PerformAdvancedSplit(cut, source, target, positiveNodes, negativeNodes, crossingNodes, cutObjects, positivePieces, negativePieces, vertexSizes,
		normalSizes, textureSizes);
}

void CVornicGeometryAdvancedSplitter::AdvancedSplit(CVornic3DVertex center, CVornic3DVertex axis, CVornicSceneNode* node, CVornicMatrix parentWorld,
	CVornicDocument* target, std::vector<CVornicSceneNode*>& positiveNodes, std::vector<CVornicSceneNode*>& negativeNodes,
	std::vector<CVornicSceneNode*>& crossingNodes, std::vector<CVornic3DObject*>& cutObjects, std::vector<CVornic3DObject*>& positivePieces,
	std::vector<CVornic3DObject*>& negativePieces, VornicVertexTableSizes& vertexSizes, VornicNormalTableSizes& normalSizes,
	VornicTextureTableSizes& textureSizes)
{
	CVornicMatrix cut = ComputeCutPlaneCenterAndYAxis(center, axis);
	PerformAdvancedSplit(cut, node, parentWorld, target, positiveNodes, negativeNodes, crossingNodes, cutObjects, positivePieces, negativePieces,
		vertexSizes, normalSizes, textureSizes);
}

// Undoes the appends by removing entries from the end: a table noted at 8 entries that now has 12
// loses 4. This relies on the cut points being the last entries, so nothing else may be appended
// between split and revert. The tables are named by pointer and must still exist.
void CVornicGeometryAdvancedSplitter::RevertSplittedTables(VornicVertexTableSizes& vertexSizes, VornicNormalTableSizes& normalSizes,
	VornicTextureTableSizes& textureSizes)
{
	for (auto& [table, size] : vertexSizes)
		if (table != nullptr)
			while (table->Size() > size)
				table->RemoveLast();
	for (auto& [table, size] : normalSizes)
		if (table != nullptr)
			while (table->Size() > size)
				table->RemoveLast();
	for (auto& [table, size] : textureSizes)
		if (table != nullptr)
			while (table->Size() > size)
				table->RemoveLast();
}

CVornicGeometrySplitter::CVornicGeometrySplitter(CVornicMatrix plane, CVornicDocument* document)
{
	if (document == nullptr)
		return;
	// Making a document activates it; the caller's active document stays active, or entities the
	// caller then creates with no document would land in this scratch document and go with it.
	CVornicDocumentsContainer* container = CVornicDocumentsContainer::DocumentsContainer();
	CVornicDocument* active = container->ActiveDocument();
	m_document = CVornicDocument::Create(true);
	container->SetActiveDocument(active);
	PerformSplit(plane, document);
}

// Leaves the negative half showing: whole positive nodes, the cut originals and the positive
// pieces are marked as deleted, while the negative pieces stand in for the originals. Negative and
// crossing nodes are not changed, so their lists are local and the revert does not need them.
void CVornicGeometrySplitter::PerformSplit(CVornicMatrix& plane, CVornicDocument* document)
{
	std::vector<CVornicSceneNode*> negativeNodes;
	std::vector<CVornicSceneNode*> crossingNodes;
	CVornicGeometryAdvancedSplitter::AdvancedSplit(plane, document, m_document, m_positiveNodes, negativeNodes, crossingNodes, m_cutObjects,
		m_positivePieces, m_negativePieces, m_vertexSizes, m_normalSizes, m_textureSizes);
	for (CVornicSceneNode* node : m_positiveNodes)
		node->MarkAsDeleted(true);
	for (CVornic3DObject* object : m_cutObjects)
		object->MarkAsDeleted(true);
	for (CVornic3DObject* piece : m_positivePieces)
	{
		piece->SetParent(nullptr);
		piece->MarkAsDeleted(true);
	}
}

namespace
{
// Detaches a piece from tables that belong to the source document, which would otherwise go on
// listing it after it is gone. Its polygon table was created in the same document as the piece and
// needs no such step.
void ReleasePiece(CVornic3DObject* piece)
{
	if (piece == nullptr)
		return;
	if (CVornicGeometry* geometry = piece->Geometry())
	{
		geometry->SetVerticiesTable(nullptr);
		geometry->SetVerticiesNormalsTable(nullptr);
	}
	if (CVornicTextureCoordinatesTable* table = piece->TextureCoordinatesTable())
		table->Remove3DObjectFromObjectsReferencingThisTable(piece);
	if (CVornicTextureCoordinatesTable* table = piece->BakingTextureCoordinatesTable())
		table->Remove3DObjectFromObjectsReferencingThisTable(piece);
}
} // namespace

void CVornicGeometrySplitter::RevertSplit()
{
	if (m_document == nullptr)
		return;
	// Apply passes over nodes that are already deleted, so clearing the mark here cannot bring
	// back something that was deleted before the split.
	for (CVornicSceneNode* node : m_positiveNodes)
		node->MarkAsDeleted(false);
	for (CVornic3DObject* object : m_cutObjects)
		object->MarkAsDeleted(false);
	for (CVornic3DObject* piece : m_negativePieces)
	{
		piece->SetParent(nullptr);
		piece->MarkAsDeleted(true);
	}
	// The negative pieces have polygons that use the cut points, so they are taken out of the
	// scene before those points are removed.
	CVornicGeometryAdvancedSplitter::RevertSplittedTables(m_vertexSizes, m_normalSizes, m_textureSizes);
	// The pieces live in the own document, which is emptied: the shared tables of the source
	// document forget them first, and the lists no longer name them.
	for (std::vector<CVornic3DObject*>* pieces : {&m_positivePieces, &m_negativePieces})
		for (CVornic3DObject* piece : *pieces)
			ReleasePiece(piece);
	m_positivePieces.clear();
	m_negativePieces.clear();
	m_document->Reset();
}

} // namespace Vornic
