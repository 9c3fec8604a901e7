#include "VornicSceneNode.h"

#include "VornicArchiveBase.h"
#include "VornicBoundingBox.h"
#include "VornicTransform.h"

#include <algorithm>

namespace Vornic
{

CVornicSceneNode::CVornicSceneNode() = default;

CVornicSceneNode::CVornicSceneNode(bool nonRenderableGeometry)
	: m_nonRenderableGeometry(nonRenderableGeometry), m_nonRenderableGeometryHidden(!nonRenderableGeometry)
{
}
CVornicSceneNode::~CVornicSceneNode() = default;

CVornicString CVornicSceneNode::EntityTypeName()
{
	switch (m_nodeType)
	{
	case eNodeType_PART:
		return CVornicString(L"Part");
	case eNodeType_ASSEMBLY:
		return CVornicString(L"Assembly");
	case eNodeType_TRANSFORM:
		return CVornicString(L"Transform");
	}
	return CVornicString(L"Node");
}

void CVornicSceneNode::MarkAsDeleted(bool deleted)
{
	CVornicEntity::MarkAsDeleted(deleted);
	m_localTransform.MarkAsDeleted(deleted, true);
}

CVornicTransform* CVornicSceneNode::LocalTransform() const
{
	return dynamic_cast<CVornicTransform*>(m_localTransform.Entity());
}

void CVornicSceneNode::SetLocalTransform(CVornicTransform* transform)
{
	if (CVornicTransform* old = LocalTransform())
		old->RemoveSceneNodeReference(this);
	if (transform != nullptr)
		transform->InsertSceneNodeReference(this);
	m_localTransform = transform != nullptr ? transform->ID() : CVornicID();
	m_localTransform.MarkAsDeleted(false, true);
}

void CVornicSceneNode::SetLocalMatrix(const CVornicMatrix& matrix)
{
	CVornicTransform* transform = LocalTransform();
	if (transform == nullptr)
	{
		transform = CVornicTransform::Create(Document());
		SetLocalTransform(transform);
	}
	transform->SetMatrix(matrix);
}

CVornicSceneNode* CVornicSceneNode::Parent(bool) const
{
	return dynamic_cast<CVornicSceneNode*>(m_parent.Entity());
}

void CVornicSceneNode::SetParent(CVornicSceneNode* parent)
{
	if (CVornicSceneNode* old = Parent(false))
	{
		const CVornicID own = ID();
		old->m_children.erase(std::remove(old->m_children.begin(), old->m_children.end(), own), old->m_children.end());
	}
	m_parent = parent != nullptr ? parent->ID() : CVornicID();
	m_parent.MarkAsDeleted(false, false);
	if (parent != nullptr)
	{
		parent->m_children.push_back(ID());
		parent->m_children.back().MarkAsDeleted(false, false);
	}
}

void CVornicSceneNode::Children(std::vector<CVornicSceneNode*>& out, bool recursive) const
{
	for (const CVornicID& id : m_children)
	{
		auto* child = dynamic_cast<CVornicSceneNode*>(id.Entity());
		if (child == nullptr)
			continue;
		out.push_back(child);
		if (recursive)
			child->Children(out, true);
	}
}

void CVornicSceneNode::NodePathToRoot(std::vector<CVornicSceneNode*>& path, bool includeOwn) const
{
	const CVornicSceneNode* node = includeOwn ? this : Parent(false);
	// A parent chain read from a damaged file could loop; a real tree is far shallower.
	for (int depth = 0; node != nullptr && depth < 4096; ++depth)
	{
		path.push_back(const_cast<CVornicSceneNode*>(node));
		node = node->Parent(false);
	}
}

CVornicMatrix CVornicSceneNode::ComputeNodePathFinalTransform(const std::vector<CVornicSceneNode*>& path)
{
	CVornicMatrix result;
	// The root's transform acts last.
	for (auto it = path.rbegin(); it != path.rend(); ++it)
		if (CVornicTransform* transform = (*it)->LocalTransform())
			result = result * transform->Matrix();
	return result;
}

CVornicMatrix CVornicSceneNode::LocalToWorldMatrix(bool includeOwn) const
{
	std::vector<CVornicSceneNode*> path;
	NodePathToRoot(path, includeOwn);
	return ComputeNodePathFinalTransform(path);
}

void CVornicSceneNode::ListBoundingBoxes(std::vector<CVornicBoundingBox>& out, int mode)
{
	std::vector<CVornicSceneNode*> children;
	Children(children, false);
	for (CVornicSceneNode* child : children)
	{
		if (child->IsDeleted())
			continue;
		const size_t first = out.size();
		child->ListBoundingBoxes(out, mode & ~0x1);
		CVornicBoundingBox::ModifyByTransform(out, child->LocalTransform(), static_cast<unsigned long>(first));
	}
}

// The entity part, the parent and local-transform IDs, the child IDs, the hidden flag and the
// node type.
bool CVornicSceneNode::WriteIntoArchive(CVornicArchiveBase* archive)
{
	if (!CVornicEntity::WriteIntoArchive(archive) || !m_parent.WriteIntoArchive(archive) || !m_localTransform.WriteIntoArchive(archive))
		return false;
	std::vector<CVornicID> children = m_children;
	return archive->ReadWrite(children) && archive->WriteBool(m_hidden) && archive->WriteInt(static_cast<unsigned int>(m_nodeType));
}

bool CVornicSceneNode::ReadFromArchive(CVornicArchiveBase* archive)
{
	if (!CVornicEntity::ReadFromArchive(archive) || !m_parent.ReadFromArchive(archive) || !m_localTransform.ReadFromArchive(archive))
		return false;
	m_parent.MarkAsDeleted(false, false);
	m_localTransform.MarkAsDeleted(false, false);
	m_children.clear();
	unsigned int type = 0;
	if (!archive->ReadWrite(m_children) || !archive->ReadBool(&m_hidden) || !archive->ReadInt(&type))
		return false;
	for (CVornicID& child : m_children)
		child.MarkAsDeleted(false, false);
	m_nodeType = static_cast<enumNodeType>(type <= 2 ? type : 0);
	return true;
}

} // namespace Vornic
