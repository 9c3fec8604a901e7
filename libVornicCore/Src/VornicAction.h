#pragma once

#include "VornicPtr.h"
#include "VornicReferenced.h"

namespace Vornic
{

class CVornicArchiveBase;
class CVornicDataMembersManager;

// The abstract base of every action kind: a counted, archivable record of what a host does when
// a node is triggered. It holds no data of its own.
class CVornicBasicAction : public CVornicReferenced
{
public:
	CVornicBasicAction();
	CVornicBasicAction(const CVornicBasicAction& other);
	~CVornicBasicAction() override;

	// Writes nothing; from version 10217 on it calls OnBegin and ignores the answer.
	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;
};

// The action value that owners hold: a private copy of one basic action, copied again on every
// copy or assignment, archived polymorphically and run through the action message.
class CVornicAction : public CVornicArchivable
{
public:
	CVornicAction();
	// Holds a factory copy of the source; the source stays with the caller.
	CVornicAction(CVornicBasicAction* source);
	CVornicAction(const CVornicAction& other);
	CVornicAction& operator=(const CVornicAction& other);
	~CVornicAction() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	// Replaces the held action with a factory copy of the source (null empties the action).
	void SetBasicAction(CVornicBasicAction* source);
	// A factory copy of the source with no reference taken; the caller owns it. Null when the
	// source is null, its class is not registered, or the copy is not a basic action.
	static CVornicBasicAction* CreateBasicActionCopy(CVornicBasicAction* source);

	CVornicBasicAction* GetBasicAction() const { return m_basicAction.get(); }
	bool IsNull() const { return m_basicAction.get() == nullptr; }
	bool IsEmpty() const { return IsNull(); }
	CVornicBasicAction* BasicAction() const { return GetBasicAction(); }

	// Distributes the action message for the held action; a multi action runs its children
	// by its triggering mode instead.
	void Run();

private:
	void RunMultiAction();

	CVornicPtr<CVornicBasicAction> m_basicAction;
};

// Process-wide hook through which a host starts an action for a property-bearing object. The
// library's own starter does nothing.
class CVornicActionStarter
{
public:
	static CVornicActionStarter* getInstance();
	// The previous starter is neither freed nor notified.
	static void setInstance(CVornicActionStarter* starter);

	virtual void StartAction(CVornicDataMembersManager* object);

private:
	static CVornicActionStarter* m_pInstance;
};

} // namespace Vornic
