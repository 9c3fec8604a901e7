#pragma once

#include "VornicEntity.h"
#include "VornicMatrix.h"

#include <vector>

namespace Vornic
{

class CVornicBoundingBox;
class CVornicTransform;

enum enumNodeType : int
{
	eNodeType_PART = 0,
	eNodeType_ASSEMBLY = 1,
	eNodeType_TRANSFORM = 2,
};

// The base entity of every node of the scene tree: a parent, a local transform, a hidden flag
// and a node type. Parent and transform are referred to by ID.
class CVornicSceneNode : public CVornicEntity
{
public:
	CVornicSceneNode();
	// The flag is HasNonRenderableGeometry; such geometry starts hidden only when it is false.
	explicit CVornicSceneNode(bool nonRenderableGeometry);
	~CVornicSceneNode() override;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	CVornicString EntityTypeName() override;
	void MarkAsDeleted(bool deleted) override;

	bool HasNonRenderableGeometry() const { return m_nonRenderableGeometry; }
	bool IsNonRenderableGeometryHidden() const { return m_nonRenderableGeometryHidden; }
	bool IsHidden() const { return m_hidden; }
	void Hide() { m_hidden = true; }
	void UnHide() { m_hidden = false; }

	CVornicTransform* LocalTransform() const;
	void SetLocalTransform(CVornicTransform* transform);
	// Creates a transform entity in the node's document when the node has none.
	void SetLocalMatrix(const CVornicMatrix& matrix);
	// The parents' matrices, and the node's own when includeOwn is set.
	CVornicMatrix LocalToWorldMatrix(bool includeOwn) const;

	CVornicSceneNode* Parent(bool throughInstances) const;
	void SetParent(CVornicSceneNode* parent);
	void Children(std::vector<CVornicSceneNode*>& out, bool recursive) const;
	enumNodeType NodeType() const { return m_nodeType; }
	void SetNodeType(enumNodeType type) { m_nodeType = type; }

	// The nodes from this one up to the root, this one first.
	void NodePathToRoot(std::vector<CVornicSceneNode*>& path, bool includeOwn) const;
	static CVornicMatrix ComputeNodePathFinalTransform(const std::vector<CVornicSceneNode*>& path);

	virtual void ListBoundingBoxes(std::vector<CVornicBoundingBox>& out, int mode);

private:
	CVornicID m_parent;
	CVornicID m_localTransform;
	std::vector<CVornicID> m_children;
	bool m_hidden = false;
	bool m_nonRenderableGeometry = false;
	bool m_nonRenderableGeometryHidden = true;
	enumNodeType m_nodeType = eNodeType_PART;
};

} // namespace Vornic
