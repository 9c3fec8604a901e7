#pragma once

#include "Vornic3DObject.h"
#include "VornicMatrix.h"

#include <set>
#include <vector>

namespace Vornic
{

class CVornicMessage;

// A 3D object whose movement drives other nodes. It keeps the nodes it affects, the controllers
// it works with, a type that gives it its role and the world matrix it had when it last acted.
// On a local-transform message it calls ApplyTransformChanges when it has moved since then.
class CVornicControllerNode : public CVornic3DObject
{
public:
	static constexpr unsigned int kFirstVersion = 13003;

	enum controllerType : int
	{
		eControllerType_NONE = 0,
		eControllerType_FIRST = 1,
		eControllerType_SECOND = 2,
	};

	CVornicControllerNode();
	~CVornicControllerNode() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
	// Also marks the affected nodes and the paired controllers, affected nodes first.
	void MarkAsDeleted(bool deleted) override;

	// The kind's reaction to a moved controller.
	virtual bool ApplyTransformChanges() = 0;

	void OnMessage(CVornicMessage& message);
	void ListenToTransformChanges(bool listen);
	void SyncOldGlobalTransformMatrix();
	const CVornicMatrix& OldGlobalTransformMatrix() const { return m_oldGlobal; }

	void AddAffectedNode(CVornicSceneNode* node);
	void RemoveAffectedNode(CVornicSceneNode* node);
	// One entry per affected ID, in ID order: the node, or null when it does not resolve.
	void ListAffectedNodes(std::vector<CVornicSceneNode*>& nodes) const;
	void AddPairedController(CVornicControllerNode* controller);
	void RemovePairedController(CVornicControllerNode* controller);
	static void PairControllers(CVornicControllerNode* a, CVornicControllerNode* b);
	static void UnpairControllers(CVornicControllerNode* a, CVornicControllerNode* b);
	void ListPairedControllers(std::vector<CVornicControllerNode*>& controllers) const;

	void SetControllerType(controllerType type) { m_type = type; }
	controllerType GetControllerType() const { return m_type; }

private:
	CVornicMatrix m_oldGlobal;
	std::set<CVornicID> m_affected;
	std::set<CVornicID> m_paired;
	controllerType m_type = eControllerType_NONE;
	int m_localTransformRegistration = 0;
	bool m_listening = false;
};

} // namespace Vornic
