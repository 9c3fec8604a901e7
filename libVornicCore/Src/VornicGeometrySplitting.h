#pragma once

#include "Vornic3DVertex.h"
#include "VornicMatrix.h"
#include "VornicNodeVisitor.h"

#include <cstdint>
#include <map>
#include <vector>

namespace Vornic
{

class CVornic3DObject;
class CVornicBasicTextureCoordinatesTable;
class CVornicBasicVerticesTable;
class CVornicDocument;
class CVornicSceneNode;
class CVornicTextureCoordinatesTable;
class CVornicVerticiesNormalsTable;
class CVornicVerticiesTable;

using VornicVertexTableSizes = std::map<CVornicVerticiesTable*, uint64_t>;
using VornicNormalTableSizes = std::map<CVornicVerticiesNormalsTable*, uint64_t>;
using VornicTextureTableSizes = std::map<CVornicTextureCoordinatesTable*, uint64_t>;

// Sorts scene nodes against a plane and cuts the 3D objects that cross it. The matrix a node is
// visited with is the cut frame times the node's world matrix, so that the signed distance of a
// point to the plane is its Y there (y > 0: the positive side). New points on the plane are
// appended to the cut object's own tables, which both pieces share; the size of every table
// before its first cut is recorded so that the appended entries can be taken off again.
class CVornicGeometrySplittingVisitor : public CVornicNodeVisitor
{
public:
	using MiddlePointMaker = unsigned long (CVornicGeometrySplittingVisitor::*)(double, unsigned long, unsigned long);

	CVornicGeometrySplittingVisitor(CVornicDocument* target, std::vector<CVornicSceneNode*>& positiveNodes,
		std::vector<CVornicSceneNode*>& negativeNodes, std::vector<CVornicSceneNode*>& crossingNodes, std::vector<CVornic3DObject*>& cutObjects,
		std::vector<CVornic3DObject*>& positivePieces, std::vector<CVornic3DObject*>& negativePieces, VornicVertexTableSizes& vertexSizes,
		VornicNormalTableSizes& normalSizes, VornicTextureTableSizes& textureSizes);

	bool Apply(CVornicSceneNode* node, CVornicMatrix& matrix, CVornicSceneNode* parent) override;
	void Split3DObject(CVornic3DObject* object, CVornicMatrix& matrix, CVornicSceneNode* parent);

	// Each appends the point a fraction t from entry a towards entry b and answers its index.
	unsigned long CreateMiddleVertexOnly(double t, unsigned long a, unsigned long b);
	unsigned long CreateMiddleVertexAndNormal(double t, unsigned long a, unsigned long b);
	unsigned long CreateMiddleVertexNormalAndTexCoordinate(double t, unsigned long a, unsigned long b);
	unsigned long CreateMiddleVertexAndTexCoordinate(double t, unsigned long a, unsigned long b);

private:
	unsigned long MiddleVertex(double t, unsigned long a, unsigned long b);
	void MiddleNormal(double t, unsigned long a, unsigned long b);
	void MiddleTexCoordinate(double t, unsigned long a, unsigned long b);

	MiddlePointMaker m_maker = &CVornicGeometrySplittingVisitor::CreateMiddleVertexOnly;
	CVornicBasicVerticesTable* m_vertices = nullptr;
	CVornicBasicVerticesTable* m_normals = nullptr;
	CVornicBasicTextureCoordinatesTable* m_textures = nullptr;
	CVornicDocument* m_target;
	std::vector<CVornicSceneNode*>& m_positiveNodes;
	std::vector<CVornicSceneNode*>& m_negativeNodes;
	std::vector<CVornicSceneNode*>& m_crossingNodes;
	std::vector<CVornic3DObject*>& m_cutObjects;
	std::vector<CVornic3DObject*>& m_positivePieces;
	std::vector<CVornic3DObject*>& m_negativePieces;
	VornicVertexTableSizes& m_vertexSizes;
	VornicNormalTableSizes& m_normalSizes;
	VornicTextureTableSizes& m_textureSizes;
};

// Builds the cut frame from a plane and runs the splitting visitor over a document or a subtree.
// A plane given as a matrix is its origin and its Y axis.
class CVornicGeometryAdvancedSplitter
{
public:
	// Takes the centre to the origin and the axis to +Y.
	static CVornicMatrix ComputeCutPlaneCenterAndYAxis(CVornic3DVertex center, CVornic3DVertex axis);
	static CVornicMatrix ComputeCutPlaneCenterAndYAxis(CVornicMatrix plane);

	static void AdvancedSplit(CVornicMatrix plane, CVornicDocument* source, CVornicDocument* target, std::vector<CVornicSceneNode*>& positiveNodes,
		std::vector<CVornicSceneNode*>& negativeNodes, std::vector<CVornicSceneNode*>& crossingNodes, std::vector<CVornic3DObject*>& cutObjects,
		std::vector<CVornic3DObject*>& positivePieces, std::vector<CVornic3DObject*>& negativePieces, VornicVertexTableSizes& vertexSizes,
		VornicNormalTableSizes& normalSizes, VornicTextureTableSizes& textureSizes);
	static void PerformAdvancedSplit(CVornicMatrix& cut, CVornicDocument* source, CVornicDocument* target,
		std::vector<CVornicSceneNode*>& positiveNodes, std::vector<CVornicSceneNode*>& negativeNodes, std::vector<CVornicSceneNode*>& crossingNodes,
		std::vector<CVornic3DObject*>& cutObjects, std::vector<CVornic3DObject*>& positivePieces, std::vector<CVornic3DObject*>& negativePieces,
		VornicVertexTableSizes& vertexSizes, VornicNormalTableSizes& normalSizes, VornicTextureTableSizes& textureSizes);
	// parentWorld is the world matrix of the node's parent; the walk adds the node's own.
	static void AdvancedSplit(CVornicMatrix plane, CVornicSceneNode* node, CVornicMatrix parentWorld, CVornicDocument* target,
		std::vector<CVornicSceneNode*>& positiveNodes, std::vector<CVornicSceneNode*>& negativeNodes, std::vector<CVornicSceneNode*>& crossingNodes,
		std::vector<CVornic3DObject*>& cutObjects, std::vector<CVornic3DObject*>& positivePieces, std::vector<CVornic3DObject*>& negativePieces,
		VornicVertexTableSizes& vertexSizes, VornicNormalTableSizes& normalSizes, VornicTextureTableSizes& textureSizes);
	static void PerformAdvancedSplit(CVornicMatrix& cut, CVornicSceneNode* node, CVornicMatrix parentWorld, CVornicDocument* target,
		std::vector<CVornicSceneNode*>& positiveNodes, std::vector<CVornicSceneNode*>& negativeNodes, std::vector<CVornicSceneNode*>& crossingNodes,
		std::vector<CVornic3DObject*>& cutObjects, std::vector<CVornic3DObject*>& positivePieces, std::vector<CVornic3DObject*>& negativePieces,
		VornicVertexTableSizes& vertexSizes, VornicNormalTableSizes& normalSizes, VornicTextureTableSizes& textureSizes);
	static void AdvancedSplit(CVornic3DVertex center, CVornic3DVertex axis, CVornicDocument* source, CVornicDocument* target,
		std::vector<CVornicSceneNode*>& positiveNodes, std::vector<CVornicSceneNode*>& negativeNodes, std::vector<CVornicSceneNode*>& crossingNodes,
		std::vector<CVornic3DObject*>& cutObjects, std::vector<CVornic3DObject*>& positivePieces, std::vector<CVornic3DObject*>& negativePieces,
		VornicVertexTableSizes& vertexSizes, VornicNormalTableSizes& normalSizes, VornicTextureTableSizes& textureSizes);
	static void AdvancedSplit(CVornic3DVertex center, CVornic3DVertex axis, CVornicSceneNode* node, CVornicMatrix parentWorld,
		CVornicDocument* target, std::vector<CVornicSceneNode*>& positiveNodes, std::vector<CVornicSceneNode*>& negativeNodes,
		std::vector<CVornicSceneNode*>& crossingNodes, std::vector<CVornic3DObject*>& cutObjects, std::vector<CVornic3DObject*>& positivePieces,
		std::vector<CVornic3DObject*>& negativePieces, VornicVertexTableSizes& vertexSizes, VornicNormalTableSizes& normalSizes,
		VornicTextureTableSizes& textureSizes);
	// Takes off every entry appended after the recorded sizes.
	static void RevertSplittedTables(VornicVertexTableSizes& vertexSizes, VornicNormalTableSizes& normalSizes, VornicTextureTableSizes& textureSizes);
};

// A reversible section cut of a whole document: everything on the positive side is hidden (marked
// deleted) and the negative pieces, made in the splitter's own document, stand in for the cut
// objects until RevertSplit.
class CVornicGeometrySplitter
{
public:
	// Without a document nothing happens; with one the split is made at once.
	CVornicGeometrySplitter(CVornicMatrix plane, CVornicDocument* document);

	void PerformSplit(CVornicMatrix& plane, CVornicDocument* document);
	void RevertSplit();

	CVornicDocument* OwnDocument() const { return m_document; }
	const std::vector<CVornicSceneNode*>& PositiveNodes() const { return m_positiveNodes; }
	const std::vector<CVornic3DObject*>& CutObjects() const { return m_cutObjects; }
	const std::vector<CVornic3DObject*>& PositivePieces() const { return m_positivePieces; }
	const std::vector<CVornic3DObject*>& NegativePieces() const { return m_negativePieces; }

private:
	CVornicDocument* m_document = nullptr;
	std::vector<CVornicSceneNode*> m_positiveNodes;
	std::vector<CVornic3DObject*> m_cutObjects;
	std::vector<CVornic3DObject*> m_positivePieces;
	std::vector<CVornic3DObject*> m_negativePieces;
	VornicVertexTableSizes m_vertexSizes;
	VornicNormalTableSizes m_normalSizes;
	VornicTextureTableSizes m_textureSizes;
};

} // namespace Vornic
