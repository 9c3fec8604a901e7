#pragma once

#include "VornicGeneralID.h"
#include "VornicMatrix.h"
#include "VornicSceneNode.h"

#include <set>
#include <vector>

namespace Vornic
{

class CVornicRigGeometryTable;

enum jointType : int
{
	eJointType_JOINT = 0,
	eJointType_ROOT = 1,
};

// A node of a skeleton: joints under joints form the skeleton, each carrying the inverse of its
// bind-pose world matrix. The skinning tables that weight vertices by this joint register here;
// they are held by general ID, so a destroyed table simply stops resolving.
class CVornicSkeletonJoint : public CVornicSceneNode
{
public:
	static constexpr unsigned int kFirstVersion = 12500;

	CVornicSkeletonJoint();
	~CVornicSkeletonJoint() override;

	// A new joint stored in the document, of the assembly node type.
	static CVornicSkeletonJoint* Create(CVornicDocument* document);

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	enumEntityType EntityType() const override { return eEntityType_SKELETON_JOINT; }
	bool isFlex() const override { return false; }
	// Name, joint type and inverse bind matrix; the rigging tables stay behind.
	CVornicSkeletonJoint* CreateDirectCopy(CVornicDocument* document, bool unused) const override;
	void CreateDirectResourcesCopy(CVornicDocument*, unsigned int) override {}

	jointType GetJointType() const { return m_jointType; }
	void SetJointType(jointType type);
	void SetInvBindMatrix(CVornicMatrix matrix) { m_invBindMatrix = matrix; }
	CVornicMatrix GetInvBindMatrix() const { return m_invBindMatrix; }

	// The top of the chain of live joints above this one; null when that joint is deleted.
	CVornicSkeletonJoint* FindSkeletonRoot();
	// The bind pose: in world space for a root, relative to the parent joint otherwise.
	CVornicMatrix GetInitialPosition();

	void RegisterRiggingTable(CVornicRigGeometryTable* table);
	// Inserts the registered tables that still exist.
	void GetRiggingTablesRelated(std::set<CVornicRigGeometryTable*>& out) const;

private:
	CVornicMatrix m_invBindMatrix;
	jointType m_jointType = eJointType_JOINT;
	// Registration order; no repeats.
	std::vector<CVornicGeneralID> m_riggingTables;
};

} // namespace Vornic
