#pragma once

#include "VornicEntity.h"
#include "VornicMatrix.h"

#include <set>
#include <vector>

namespace Vornic
{

class CVornicSceneNode;

// The transform entity: one matrix.
class CVornicTransform : public CVornicEntity
{
public:
	// A new identity transform stored in the document (null: the active document).
	static CVornicTransform* Create(CVornicDocument* document);

	enumEntityType EntityType() const override { return eEntityType_TRANSFORM; }
	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;

	CVornicTransform* CreateCopy(CVornicDocument* document) const;
	const CVornicMatrix& Matrix() const { return m_matrix; }
	void SetMatrix(const CVornicMatrix& matrix) { m_matrix = matrix; }
	void LoadMatrix(const CVornicMatrix& matrix) { m_matrix = matrix; }
	// The scene nodes that use this transform, kept by SetLocalTransform.
	void InsertSceneNodeReference(const CVornicSceneNode* node);
	void RemoveSceneNodeReference(const CVornicSceneNode* node);
	void ListSceneNodesReferencingThisTransform(std::vector<CVornicSceneNode*>& out, bool skipDeleted) const;
	bool IsIdentity() const { return m_matrix.IsIdentity(); }

private:
	CVornicMatrix m_matrix;
	std::set<CVornicID> m_nodes;
};

} // namespace Vornic
