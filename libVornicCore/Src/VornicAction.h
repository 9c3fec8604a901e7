#pragma once

#include "VornicArchivable.h"

namespace Vornic
{

// A value that holds at most one basic action; copies copy the basic action through the
// archivable factory.
class CVornicAction : public CVornicArchivable
{
public:
	CVornicAction();
	CVornicAction(const CVornicAction& other);
	CVornicAction& operator=(const CVornicAction& other);
	~CVornicAction() override;

	bool ArchiveReadWrite(CVornicArchiveBase& archive) override;

	bool IsEmpty() const { return m_basicAction == nullptr; }
	CVornicArchivable* BasicAction() const { return m_basicAction; }
	// Takes ownership.
	void SetBasicAction(CVornicArchivable* action);

private:
	CVornicArchivable* m_basicAction = nullptr;
};

} // namespace Vornic
