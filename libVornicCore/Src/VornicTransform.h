#pragma once

#include "VornicEntity.h"
#include "VornicMatrix.h"

#include <set>
#include <vector>

namespace Vornic
{

class CVornic3DObject;
class CVornic3DVertex;
class CVornicLightSource;
class CVornicSceneNode;

// Both matrices of a transform as one copyable value.
class CVornicTransformData
{
public:
	CVornicTransformData() = default;
	CVornicTransformData(const CVornicMatrix& matrix, const CVornicMatrix& uniformization);
	CVornicTransformData(const CVornicTransformData& other);
	CVornicTransformData& operator=(const CVornicTransformData& other);

	bool operator==(const CVornicTransformData& other) const;
	bool operator!=(const CVornicTransformData& other) const;

	CVornicMatrix m_matrix;
	CVornicMatrix m_uniformizationMatrix;
};

// The entity that places scene nodes: one matrix (column vectors, translation in column 3), a
// uniformization matrix archived beside it but never applied, a reference count kept by the
// nodes' SetLocalTransform and the IDs of the nodes that use it. Stored in a document.
class CVornicTransform : public CVornicEntity
{
public:
	CVornicTransform();
	~CVornicTransform() override;

	// A new identity transform stored in the document (null: the active document).
	static CVornicTransform* Create(CVornicDocument* document);

	enumEntityType EntityType() const override { return eEntityType_TRANSFORM; }
	CVornicString EntityTypeName() override;
	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;

	// A new transform with this one's names and matrix (not its uniformization matrix, count or
	// users), stored in the document (null: the temporary document).
	CVornicTransform* CreateCopy(CVornicDocument* document) const;
	// New transforms in the temporary document; this one is unchanged.
	CVornicTransform* Inverse() const;
	CVornicTransform* Transpose() const;

	const CVornicMatrix& Matrix() const { return m_matrix; }
	void LoadMatrix(const CVornicMatrix& matrix) { m_matrix = matrix; }
	void SetMatrix(const CVornicMatrix& matrix) { m_matrix = matrix; }
	bool IsIdentity() const { return m_matrix.IsIdentity(); }
	// Both matrices become the identity.
	void ResetToIdentity();
	// this = this x other; nothing for null or an identity other.
	CVornicTransform* MultiplyBy(const CVornicTransform* other);
	// this = other x this; nothing for null or an identity other.
	CVornicTransform* MultiplyFromLeftBy(const CVornicTransform* other);
	// Sixteen values row by row, and column by column.
	void Load(const double* values);
	void LoadTranspose(const double* values);
	// Element i row by row (row i / 4, column i % 4), and by row and column.
	double M(int i) const;
	double M(int row, int column) const;
	void SetM(int i, double value);
	void SetM(int row, int column, double value);
	// The matrix becomes a pure translation.
	void Translation(double x, double y, double z);
	void Translation(CVornic3DVertex& v);

	CVornicMatrix UniformizationMatrix() const { return m_uniformizationMatrix; }
	void SetUniformizationMatrix(CVornicMatrix matrix) { m_uniformizationMatrix = matrix; }
	CVornicTransformData TransformData() const;
	void SetTransformData(CVornicTransformData data);

	int ReferenceCount() const { return m_referenceCount; }
	void IncrementReferenceCount() { ++m_referenceCount; }
	void DecrementReferenceCount() { --m_referenceCount; }
	void AddReferencingNode(CVornicSceneNode* node);
	void RemoveReferencingNode(CVornicSceneNode* node);
	// Older names of the two above.
	void InsertSceneNodeReference(const CVornicSceneNode* node);
	void RemoveSceneNodeReference(const CVornicSceneNode* node);
	const std::set<CVornicID>& ReferencingNodes() const { return m_nodes; }
	// Appends the nodes of the set that resolve, in ID order.
	void ListSceneNodesReferencingThisTransform(std::vector<CVornicSceneNode*>& out, bool skipDeleted) const;
	// Appends the 3D objects (light sources) that the users of this transform are or hold, each
	// once, in the order they are found.
	void ListAll3DObjectsThisTransformAffect(std::vector<CVornic3DObject*>& out) const;
	void ListAllLightSourcesThisTransformAffect(std::vector<CVornicLightSource*>& out) const;

private:
	CVornicMatrix m_matrix;
	CVornicMatrix m_uniformizationMatrix;
	int m_referenceCount = 0;
	std::set<CVornicID> m_nodes;
};

} // namespace Vornic
