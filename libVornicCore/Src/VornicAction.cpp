#include "VornicAction.h"

#include "VornicActionKinds.h"
#include "VornicArchiveBase.h"
#include "VornicArchivableFactory.h"
#include "VornicMessage.h"
#include "VornicMessageManager.h"

#include <cstdlib>
#include <vector>

namespace Vornic
{

namespace
{
constexpr unsigned int kActionVersion = 10217;
}

// ---- basic action ----

CVornicBasicAction::CVornicBasicAction() = default;
CVornicBasicAction::CVornicBasicAction(const CVornicBasicAction& other) = default;
CVornicBasicAction::~CVornicBasicAction() = default;

bool CVornicBasicAction::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() >= kActionVersion)
		archive.OnBegin();
	return true;
}

// ---- action value ----

CVornicAction::CVornicAction() = default;

CVornicAction::CVornicAction(CVornicBasicAction* source)
	: m_basicAction(CreateBasicActionCopy(source))
{
}

CVornicAction::CVornicAction(const CVornicAction& other)
	: CVornicArchivable()
	, m_basicAction(CreateBasicActionCopy(other.m_basicAction.get()))
{
}

CVornicAction& CVornicAction::operator=(const CVornicAction& other)
{
	if (this != &other)
		SetBasicAction(other.m_basicAction.get());
	return *this;
}

CVornicAction::~CVornicAction() = default;

void CVornicAction::SetBasicAction(CVornicBasicAction* source)
{
	// The copy is held before the previous action is released, so a source that the previous
	// action owns stays alive while it is copied.
	m_basicAction = CreateBasicActionCopy(source);
}

CVornicBasicAction* CVornicAction::CreateBasicActionCopy(CVornicBasicAction* source)
{
	if (source == nullptr)
		return nullptr;
	CVornicArchivable* copy = CVornicArchivableFactory::GetInstance()->CreateArchivableCopy(*source);
	if (copy == nullptr)
		return nullptr;
	auto* typed = dynamic_cast<CVornicBasicAction*>(copy);
	if (typed == nullptr)
		delete copy;
	return typed;
}

bool CVornicAction::ArchiveReadWrite(CVornicArchiveBase& archive)
{
	if (archive.Version() < kActionVersion)
		return true;
	if (!archive.OnBegin())
		return true;
	// The "present" flag, then the pointer record; reading releases the held action first and
	// drops a recreated object that is not an action.
	return archive.ReadWrite(m_basicAction);
}

void CVornicAction::Run()
{
	if (dynamic_cast<CVornicActionMultiAction*>(m_basicAction.get()) != nullptr)
	{
		RunMultiAction();
		return;
	}
	CVornicMessage message(CVornicString(L"eMessageType_ACTION_MESSAGE"));
	CVornicPtr<CVornicBasicAction> held = m_basicAction;
	message.PerformSetNamedValue(CVornicString(L"ActionType"), held);
	CVornicMessageManager::Instance()->DistributeMessage(message, CVornicString(L"file: VornicAction.cpp, line #165"));
}

void CVornicAction::RunMultiAction()
{
	// Held for the whole run: a child's handler may replace this action meanwhile.
	CVornicPtr<CVornicBasicAction> keep = m_basicAction;
	auto* multi = static_cast<CVornicActionMultiAction*>(keep.get());
	std::vector<CVornicAction> children;
	multi->ListActions(children);
	const int n = static_cast<int>(children.size());
	if (n == 0)
		return;
	int index = multi->CurrentActionIndex();
	switch (multi->TriggeringMode())
	{
	case CVornicActionMultiAction::eTriggeringModeRunAll:
		for (CVornicAction& child : children)
			child.Run();
		return;
	case CVornicActionMultiAction::eTriggeringModeSwing:
	{
		if (index < 0 || index >= n)
			index = index < 0 ? 0 : n - 1;
		children[static_cast<size_t>(index)].Run();
		int factor = multi->IncreamntFactor();
		if (index >= n - 1)
			factor = -1;
		else if (index <= 0)
			factor = 1;
		index += factor;
		// One child, or a factor set from outside: the index stays a child index.
		if (index < 0 || index >= n)
			index = index < 0 ? 0 : n - 1;
		multi->SetIncreamntFactor(factor);
		multi->SetCurrentActionIndex(index);
		return;
	}
	case CVornicActionMultiAction::eTriggeringModeLoop:
	{
		if (index < 0 || index >= n)
			index = 0;
		children[static_cast<size_t>(index)].Run();
		++index;
		if (index >= n)
			index = 0;
		multi->SetCurrentActionIndex(index);
		return;
	}
	case CVornicActionMultiAction::eTriggeringModeRandom:
	{
		int drawn = 0;
		// A single child cannot differ from the current index: it simply runs again.
		if (n > 1)
		{
			do
				drawn = std::rand() % n;
			while (drawn == index);
		}
		children[static_cast<size_t>(drawn)].Run();
		multi->SetCurrentActionIndex(drawn);
		return;
	}
	default:
		return;
	}
}

// ---- action starter ----

CVornicActionStarter* CVornicActionStarter::m_pInstance = nullptr;

CVornicActionStarter* CVornicActionStarter::getInstance()
{
	if (m_pInstance == nullptr)
		m_pInstance = new CVornicActionStarter();
	return m_pInstance;
}

void CVornicActionStarter::setInstance(CVornicActionStarter* starter)
{
	m_pInstance = starter;
}

void CVornicActionStarter::StartAction(CVornicDataMembersManager*)
{
}

} // namespace Vornic
