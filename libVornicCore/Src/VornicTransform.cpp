#include "VornicTransform.h"

#include "VornicArchiveBase.h"
#include "VornicSceneNode.h"

namespace Vornic
{

CVornicTransform* CVornicTransform::Create(CVornicDocument* document)
{
	auto* transform = new CVornicTransform();
	transform->Store(document);
	return transform;
}

CVornicTransform* CVornicTransform::CreateCopy(CVornicDocument* document) const
{
	CVornicTransform* copy = Create(document);
	copy->m_matrix = m_matrix;
	return copy;
}

// The entity part, then the sixteen entries row by row.
bool CVornicTransform::WriteIntoArchive(CVornicArchiveBase* archive)
{
	if (!CVornicEntity::WriteIntoArchive(archive))
		return false;
	for (int row = 0; row < 4; ++row)
		for (int column = 0; column < 4; ++column)
			if (!archive->WriteDouble(m_matrix.M(row, column)))
				return false;
	return true;
}

bool CVornicTransform::ReadFromArchive(CVornicArchiveBase* archive)
{
	if (!CVornicEntity::ReadFromArchive(archive))
		return false;
	double values[16];
	for (double& value : values)
		if (!archive->ReadDouble(&value))
			return false;
	m_matrix = CVornicMatrix(values[0], values[1], values[2], values[3], values[4], values[5], values[6], values[7], values[8],
		values[9], values[10], values[11], values[12], values[13], values[14], values[15]);
	return true;
}

void CVornicTransform::InsertSceneNodeReference(const CVornicSceneNode* node)
{
	if (node != nullptr)
		m_nodes.insert(node->ID());
}

void CVornicTransform::RemoveSceneNodeReference(const CVornicSceneNode* node)
{
	if (node != nullptr)
		m_nodes.erase(node->ID());
}

void CVornicTransform::ListSceneNodesReferencingThisTransform(std::vector<CVornicSceneNode*>& out, bool skipDeleted) const
{
	for (const CVornicID& id : m_nodes)
	{
		if (id.IsDefault())
			continue;
		auto* node = dynamic_cast<CVornicSceneNode*>(id.Entity());
		if (node == nullptr || (skipDeleted && node->IsDeleted()))
			continue;
		out.push_back(node);
	}
}

} // namespace Vornic
