#include "VornicAction.h"

#include "VornicArchiveBase.h"
#include "VornicArchivableFactory.h"

namespace Vornic
{

CVornicAction::CVornicAction() = default;

CVornicAction::CVornicAction(const CVornicAction& other)
	: CVornicArchivable()
{
	if (other.m_basicAction != nullptr)
		m_basicAction = CVornicArchivableFactory::GetInstance()->CreateArchivableCopy(*other.m_basicAction);
}

CVornicAction& CVornicAction::operator=(const CVornicAction& other)
{
	if (this == &other)
		return *this;
	CVornicArchivable* copy = other.m_basicAction != nullptr
		? CVornicArchivableFactory::GetInstance()->CreateArchivableCopy(*other.m_basicAction)
		: nullptr;
	SetBasicAction(copy);
	return *this;
}

CVornicAction::~CVornicAction()
{
	delete m_basicAction;
}

void CVornicAction::SetBasicAction(CVornicArchivable* action)
{
	if (action == m_basicAction)
		return;
	delete m_basicAction;
	m_basicAction = action;
}

bool CVornicAction::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < 10217)
		return true;
	if (!archive.OnBegin())
		return true;
	CVornicArchivable* action = m_basicAction;
	if (!archive.ReadWrite(action))
		return false;
	if (archive.IsReaderArchive() && action != m_basicAction)
		SetBasicAction(action);
	return true;
}

} // namespace Vornic
