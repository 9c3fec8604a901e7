#pragma once

#include "VornicID.h"
#include "VornicPtr.h"
#include "VornicReferenced.h"
#include "VornicString.h"

#include <set>
#include <vector>

namespace Vornic
{

class CVornicSceneNode;

// An application-defined object attached to a scene node: a name and the owning node's ID. The
// type number lets the installed factory recreate the kind when a file is read.
class CVornicBehavior : public CVornicReferenced
{
public:
	CVornicBehavior();
	~CVornicBehavior() override;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;
	virtual unsigned int BehaviorType() const = 0;

	CVornicString Name() const { return m_name; }
	void SetName(CVornicString name) { m_name = name; }
	CVornicSceneNode* OwnerSceneNode() const;
	void SetOwnerSceneNode(CVornicSceneNode* node);

private:
	CVornicString m_name;
	CVornicID m_owner;
};

// Makes behaviours from their type numbers; the library's own factory makes none.
class CVornicBehaviorFactory
{
public:
	virtual ~CVornicBehaviorFactory();
	virtual CVornicBehavior* CreateBehavior(unsigned int type) const;

	static CVornicBehaviorFactory* getInstance();
	// The previous factory is not deleted.
	static void SetInstance(CVornicBehaviorFactory* factory);

private:
	static CVornicBehaviorFactory* m_pInstance;
};

// The behaviours of one node, one reference each, ordered by address.
class CVornicBehaviorsTable : public CVornicArchivable
{
public:
	CVornicBehaviorsTable();
	CVornicBehaviorsTable(const CVornicBehaviorsTable& other);
	CVornicBehaviorsTable& operator=(const CVornicBehaviorsTable& other);
	~CVornicBehaviorsTable() override;

	bool ReadFromArchive(CVornicArchiveBase* archive) override;
	bool WriteIntoArchive(CVornicArchiveBase* archive) override;

	void AddBehavior(CVornicBehavior* behavior);
	// A behaviour whose last reference was the table's is deleted.
	void RemoveBehavior(CVornicBehavior* behavior);
	void ListBehaviors(std::vector<CVornicBehavior*>& out) const;
	void Reset();
	bool IsEmpty() const { return m_behaviors.empty(); }

private:
	std::set<CVornicPtr<CVornicBehavior>> m_behaviors;
};

} // namespace Vornic
