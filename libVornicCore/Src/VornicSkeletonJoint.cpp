/*
 * Builds, copies and archives skeleton joints and answers questions about their bind pose and
 * place in the hierarchy. Both the root search and the relative pose look at the direct parent and
 * treat a parent that is not a joint as the end of the skeleton. Links to skinning tables are kept
 * as IDs and resolved on request.
 */
#include "VornicSkeletonJoint.h"

#include "VornicArchiveBase.h"
#include "VornicGeneralEntity.h"
#include "VornicRigGeometryTable.h"

#include <algorithm>
#include <set>

namespace Vornic
{

CVornicSkeletonJoint::CVornicSkeletonJoint()
	: CVornicSceneNode(false)
{
	// A new joint is live and listed in the object tree.
	MarkAsDeleted(false);
	SetVisibilityInObjectTree(true, false);
}

CVornicSkeletonJoint::~CVornicSkeletonJoint() = default;

CVornicSkeletonJoint* CVornicSkeletonJoint::Create(CVornicDocument* document)
{
	auto* joint = new CVornicSkeletonJoint();
	joint->Store(document);
	joint->SetNodeType(eNodeType_ASSEMBLY);
	return joint;
}

CVornicSkeletonJoint* CVornicSkeletonJoint::CreateDirectCopy(CVornicDocument* document, bool) const
{
	CVornicSkeletonJoint* copy = Create(document);
	copy->SetName(Name());
	// Create already gives the default type, so only another type needs setting.
	if (m_jointType != eJointType_JOINT)
		copy->SetJointType(m_jointType);
	copy->m_invBindMatrix = m_invBindMatrix;
	return copy;
}

void CVornicSkeletonJoint::SetJointType(jointType type)
{
	m_jointType = type;
	if (type == eJointType_ROOT)
		SetVisibilityInObjectTree(true, false);
}

CVornicSkeletonJoint* CVornicSkeletonJoint::FindSkeletonRoot()
{
	CVornicSkeletonJoint* current = this;
	// The parent chain is bounded and watched for loops: a cyclic file must not hang the walk.
	std::set<const CVornicSkeletonJoint*> visited{this};
	for (;;)
	{
		auto* parent = dynamic_cast<CVornicSkeletonJoint*>(current->Parent(false));
		// A failed insert means the parent was seen before. If A and B are each other's parent, a
		// walk from A steps to B, meets A again and answers B.
		if (parent == nullptr || parent->IsDeleted() || !visited.insert(parent).second)
			break;
		current = parent;
	}
	// Deleted parents are never stepped onto, so this catches only a deleted starting joint.
	return current->IsDeleted() ? nullptr : current;
}

CVornicMatrix CVornicSkeletonJoint::GetInitialPosition()
{
	if (m_jointType != eJointType_JOINT)
		return m_invBindMatrix.Inverse();
	// Inverse parent bind times own bind gives the pose relative to the parent. With pure
	// translations of 2 for the parent and 5 for this joint, the result is 3.
	if (auto* parent = dynamic_cast<CVornicSkeletonJoint*>(Parent(false)))
		return parent->m_invBindMatrix * m_invBindMatrix.Inverse();
	// Without a parent joint, a plain joint gets a default matrix, not its bind pose.
	return CVornicMatrix();
}

void CVornicSkeletonJoint::RegisterRiggingTable(CVornicRigGeometryTable* table)
{
	if (table == nullptr)
		return;
	const CVornicGeneralID id = table->ID();
	if (std::find(m_riggingTables.begin(), m_riggingTables.end(), id) == m_riggingTables.end())
		m_riggingTables.push_back(id);
}

void CVornicSkeletonJoint::GetRiggingTablesRelated(std::set<CVornicRigGeometryTable*>& out) const
{
	// IDs that no longer resolve are skipped but stay registered, and the output set keeps what it
	// held before.
	for (const CVornicGeneralID& id : m_riggingTables)
		if (auto* table = dynamic_cast<CVornicRigGeometryTable*>(id.Entity()))
			out.insert(table);
}

bool CVornicSkeletonJoint::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < kFirstVersion || !archive.OnBegin())
		return true;
	if (!CVornicArchivable::ArchiveReadWrite(archive))
		return false;
	int type = static_cast<int>(m_jointType);
	if (!archive.ReadWrite(type))
		return false;
	if (archive.IsReaderArchive())
		m_jointType = static_cast<jointType>(type);
	if (!archive.IsReaderArchive())
		return m_invBindMatrix.WriteIntoArchive(&archive);
	if (!m_invBindMatrix.ReadFromArchive(&archive))
		return false;
	SetVisibilityInObjectTree(true, false);
	return true;
}

} // namespace Vornic
