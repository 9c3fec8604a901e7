/*
 * Keeps an undo history as a tree of commands: plain edits, groups that run as one step, and
 * nested stacks that act as scopes. Store sends a command to a live group or to the manager, whose
 * PushCommand passes it down to the innermost open scope. A new group, or a scope once closed,
 * waits outside the command list until the next push, undo or redo folds it in. Containers own and
 * delete what they hold. A busy flag refuses pushes into a running stack, while a shared counter
 * blocks resets and manager replacement.
 */
#include "VornicUndoCommand.h"

#include <algorithm>
#include <unordered_set>

namespace Vornic
{

namespace
{
// Groups that exist right now, so that a store into a destroyed group is refused.
std::unordered_set<const CVornicUndoGroupCommand*>& LiveGroups()
{
	static std::unordered_set<const CVornicUndoGroupCommand*> groups;
	return groups;
}

// How many undo or redo calls of stacks and groups are on the call stack.
int g_running = 0;

struct RunningScope
{
	RunningScope() { ++g_running; }
	~RunningScope() { --g_running; }
	RunningScope(const RunningScope&) = delete;
	RunningScope& operator=(const RunningScope&) = delete;
};

// Groups inside groups are built by callers; the walk that refuses cycles stops this deep.
constexpr int kMaxGroupDepth = 256;
} // namespace

// ---------------------------------------------------------------------------------------------
// CVornicUndoCommand

CVornicUndoCommand::~CVornicUndoCommand() = default;

bool CVornicUndoCommand::Store(CVornicUndoGroupCommand* group)
{
	if (group != nullptr)
	{
		// The check uses only the pointer's value, so a destroyed group is refused before
		// PushCommand could touch it.
		if (!CVornicUndoGroupCommand::IsLiveGroup(group))
			return false;
		return group->PushCommand(this);
	}
	return CVornicUndoManager::getInstance()->PushCommand(this);
}

void CVornicUndoCommand::Destroy(CVornicUndoCommand* command)
{
	delete command;
}

// ---------------------------------------------------------------------------------------------
// CVornicUndoGroupCommand

CVornicUndoGroupCommand* CVornicUndoGroupCommand::Create(CVornicUndoGroupCommand* parent)
{
	auto* group = new CVornicUndoGroupCommand();
	if (!group->Store(parent))
	{
		delete group;
		return nullptr;
	}
	return group;
}

CVornicUndoGroupCommand::CVornicUndoGroupCommand()
{
	LiveGroups().insert(this);
}

CVornicUndoGroupCommand::~CVornicUndoGroupCommand()
{
	// Unregistered before its commands are deleted, so that a command's destructor storing into
	// this group is refused.
	LiveGroups().erase(this);
	for (CVornicUndoCommand* command : m_commands)
		Destroy(command);
	m_commands.clear();
}

bool CVornicUndoGroupCommand::IsLiveGroup(const CVornicUndoGroupCommand* group)
{
	return group != nullptr && LiveGroups().count(group) != 0;
}

// Runs last to first, since a later command may build on an earlier one. The index starts from the
// old size, so a command appended meanwhile is not visited.
void CVornicUndoGroupCommand::DoUndo()
{
	RunningScope running;
	// Indexed: a command may append to this group while it runs.
	for (size_t i = m_commands.size(); i-- > 0;)
		m_commands[i]->DoUndo();
}

void CVornicUndoGroupCommand::DoRedo()
{
	RunningScope running;
	// The size is read again on each pass, so a command appended by a running one is redone too.
	for (size_t i = 0; i < m_commands.size(); ++i)
		m_commands[i]->DoRedo();
}

bool CVornicUndoGroupCommand::Contains(const CVornicUndoCommand* command, int depth) const
{
	// Too deep counts as contained, which makes PushCommand refuse the group instead of recursing
	// further.
	if (depth > kMaxGroupDepth)
		return true;
	for (const CVornicUndoCommand* held : m_commands)
	{
		if (held == command)
			return true;
		const auto* group = dynamic_cast<const CVornicUndoGroupCommand*>(held);
		if (group != nullptr && group->Contains(command, depth + 1))
			return true;
	}
	return false;
}

bool CVornicUndoGroupCommand::PushCommand(CVornicUndoCommand* command)
{
	if (command == nullptr || command == this)
		return false;
	// A command held twice would be deleted twice by the destructor.
	if (std::find(m_commands.begin(), m_commands.end(), command) != m_commands.end())
		return false;
	const auto* group = dynamic_cast<const CVornicUndoGroupCommand*>(command);
	// Looks for this group inside the new one: if an outer group already holds an inner one,
	// pushing the outer into the inner is refused, since each would then own the other.
	if (group != nullptr && group->Contains(this, 0))
		return false;
	m_commands.push_back(command);
	return true;
}

CVornicUndoCommand* CVornicUndoGroupCommand::LastCommand() const
{
	return m_commands.empty() ? nullptr : m_commands.back();
}

// ---------------------------------------------------------------------------------------------
// CVornicUndoCommandStack

CVornicUndoCommandStack* CVornicUndoCommandStack::Create()
{
	auto* stack = new CVornicUndoCommandStack();
	if (!stack->Store(nullptr))
	{
		delete stack;
		return nullptr;
	}
	return stack;
}

void CVornicUndoCommandStack::Close(bool keepWhole)
{
	CVornicUndoManager::getInstance()->CloseStack(keepWhole);
}

bool CVornicUndoCommandStack::CommandsRunning()
{
	return g_running > 0;
}

CVornicUndoCommandStack::CVornicUndoCommandStack() = default;

CVornicUndoCommandStack::~CVornicUndoCommandStack()
{
	Clear();
}

void CVornicUndoCommandStack::Clear()
{
	Destroy(m_openGroup);
	m_openGroup = nullptr;
	for (CVornicUndoCommand* command : m_commands)
		Destroy(command);
	m_commands.clear();
	Destroy(m_nested);
	m_nested = nullptr;
	Destroy(m_parked);
	m_parked = nullptr;
	m_effectiveCount = 0;
	m_busy = false;
	m_closed = false;
}

bool CVornicUndoCommandStack::Reset()
{
	// The commands being undone or redone may belong to this stack.
	if (CommandsRunning())
		return false;
	Clear();
	return true;
}

void CVornicUndoCommandStack::PushLastGroup()
{
	if (m_openGroup == nullptr)
		return;
	CVornicUndoGroupCommand* group = m_openGroup;
	m_openGroup = nullptr;
	// An empty group is dropped, so that it does not become an undo step with no effect.
	if (group->LastCommand() != nullptr)
		PushCommandOnStack(group);
	else
		Destroy(group);
}

void CVornicUndoCommandStack::EraseCommandsExceedingEffectiveCommandsCount()
{
	while (m_commands.size() > m_effectiveCount)
	{
		Destroy(m_commands.back());
		m_commands.pop_back();
	}
}

// Starts a new branch: with 5 commands of which 3 are done, the two undone ones are deleted, the
// new one becomes the fourth and the position moves to 4.
void CVornicUndoCommandStack::PushCommandOnStack(CVornicUndoCommand* command)
{
	EraseCommandsExceedingEffectiveCommandsCount();
	m_commands.push_back(command);
	m_effectiveCount = m_commands.size();
}

bool CVornicUndoCommandStack::PushCommand(CVornicUndoCommand* command)
{
	if (command == nullptr)
		return false;
	// Look down the chain of scopes first, so that a refused command changes nothing.
	for (const CVornicUndoCommandStack* s = this; s != nullptr; s = s->m_nested)
		if (s->m_busy || s == command || s->m_openGroup == command)
			return false;

	// Prepares each level down to the innermost open scope. A parked scope could only be redone,
	// which a new command rules out; waiting groups and closed scopes must enter the list before
	// the new command to keep the order.
	CVornicUndoCommandStack* stack = this;
	for (;;)
	{
		Destroy(stack->m_parked);
		stack->m_parked = nullptr;
		stack->PushLastGroup();
		stack->PushClosedStack();
		if (stack->m_nested == nullptr)
			break;
		stack = stack->m_nested;
	}

	// A group or stack becomes the open one and not yet a list entry, so the undone commands have
	// to be erased here.
	if (auto* group = dynamic_cast<CVornicUndoGroupCommand*>(command))
	{
		stack->EraseCommandsExceedingEffectiveCommandsCount();
		stack->m_openGroup = group;
	}
	else if (auto* nested = dynamic_cast<CVornicUndoCommandStack*>(command))
	{
		stack->EraseCommandsExceedingEffectiveCommandsCount();
		stack->m_nested = nested;
	}
	else
	{
		stack->PushCommandOnStack(command);
	}
	return true;
}

// Folds a closed nested scope into this list: dropped when it has nothing to undo, one step when
// kept whole, otherwise its commands move over one by one. With 2 done commands here and 3 in the
// scope, the count becomes 3 or 5.
void CVornicUndoCommandStack::PushClosedStack()
{
	if (m_nested == nullptr || !m_nested->m_closed)
		return;
	CVornicUndoCommandStack* nested = m_nested;
	m_nested = nullptr;
	if (!nested->CanUndo())
	{
		Destroy(nested);
	}
	else if (nested->m_keepWhole)
	{
		PushCommandOnStack(nested);
	}
	else
	{
		nested->EraseCommandsExceedingEffectiveCommandsCount();
		nested->PushLastGroup();
		nested->PushClosedStack();
		std::vector<CVornicUndoCommand*> commands;
		// Emptied before the scope is destroyed, because its destructor deletes what it still
		// holds and these commands now belong to this stack.
		commands.swap(nested->m_commands);
		nested->m_effectiveCount = 0;
		for (CVornicUndoCommand* command : commands)
			PushCommandOnStack(command);
		Destroy(nested);
	}
}

bool CVornicUndoCommandStack::CanUndo() const
{
	if (m_openGroup != nullptr && m_openGroup->LastCommand() != nullptr)
		return true;
	if (m_nested != nullptr && m_nested->CanUndo())
		return true;
	return m_effectiveCount != 0;
}

// Sets an undone scope aside so that DoRedo can bring it back; a scope parked earlier is deleted.
void CVornicUndoCommandStack::ParkNested()
{
	Destroy(m_parked);
	m_parked = m_nested;
	m_nested = nullptr;
}

void CVornicUndoCommandStack::DoUndo()
{
	// A command that calls back into the stack it runs from is not followed.
	if (m_busy)
		return;
	RunningScope running;
	m_busy = true;
	// A closed scope acts as one step: it runs its whole list and leaves its position alone, since
	// the stack holding it tracks whether the step is done.
	if (m_closed)
	{
		PushClosedStack();
		for (size_t i = m_commands.size(); i-- > 0;)
			m_commands[i]->DoUndo();
	}
	else
	{
		PushLastGroup();
		PushClosedStack();
		bool done = false;
		if (m_nested != nullptr)
		{
			// An open scope is newer than this list, so its steps are undone first, one per call,
			// until it is exhausted and parked. If it had nothing to undo, the same call goes on
			// to this stack's own last command.
			if (m_nested->CanUndo())
			{
				m_nested->DoUndo();
				if (!m_nested->CanUndo())
					ParkNested();
				done = true;
			}
			else
			{
				ParkNested();
			}
		}
		if (!done && m_effectiveCount != 0)
		{
			// With 3 commands done, the position drops to 2 and m_commands[2] is undone.
			--m_effectiveCount;
			m_commands[m_effectiveCount]->DoUndo();
		}
	}
	m_busy = false;
}

void CVornicUndoCommandStack::DoRedo()
{
	if (m_busy)
		return;
	RunningScope running;
	m_busy = true;
	if (m_closed)
	{
		PushClosedStack();
		for (size_t i = 0; i < m_commands.size(); ++i)
			m_commands[i]->DoRedo();
	}
	else
	{
		PushLastGroup();
		PushClosedStack();
		// Mirrors the undo order: an open scope first, then this list, and the parked scope last,
		// because it was opened after the commands here.
		if (m_nested != nullptr)
		{
			m_nested->DoRedo();
		}
		else if (m_effectiveCount < m_commands.size())
		{
			m_commands[m_effectiveCount]->DoRedo();
			++m_effectiveCount;
		}
		else if (m_parked != nullptr)
		{
			m_nested = m_parked;
			m_parked = nullptr;
			m_nested->DoRedo();
		}
	}
	m_busy = false;
}

// Undoes every done command and moves the position to the start; the busy flag keeps commands
// from being pushed into the list while it is walked.
void CVornicUndoCommandStack::DoUndoAll()
{
	if (m_busy)
		return;
	RunningScope running;
	m_busy = true;
	PushClosedStack();
	while (m_effectiveCount != 0)
	{
		--m_effectiveCount;
		m_commands[m_effectiveCount]->DoUndo();
	}
	m_busy = false;
}

void CVornicUndoCommandStack::DoRedoAll()
{
	if (m_busy)
		return;
	RunningScope running;
	m_busy = true;
	PushClosedStack();
	while (m_effectiveCount < m_commands.size())
	{
		m_commands[m_effectiveCount]->DoRedo();
		++m_effectiveCount;
	}
	m_busy = false;
}

CVornicUndoCommand* CVornicUndoCommandStack::LastEffectiveCommand() const
{
	return m_effectiveCount == 0 ? nullptr : m_commands[m_effectiveCount - 1];
}

// Searches from newest to oldest: the waiting group, even an empty one, then the nested scope,
// then the list. A closed scope is returned itself, while an open one is asked for its own last
// command.
CVornicUndoCommand* CVornicUndoCommandStack::LastCommand() const
{
	if (m_openGroup != nullptr)
		return m_openGroup;
	if (m_nested != nullptr)
	{
		if (m_nested->m_closed)
			return m_nested;
		if (CVornicUndoCommand* last = m_nested->LastCommand())
			return last;
	}
	return LastEffectiveCommand();
}

void CVornicUndoCommandStack::CloseStack(bool keepWhole)
{
	if (m_busy)
		return;
	// Passed down first, so scopes close from the inside out. The closed scope stays in m_nested
	// until its holder folds it in.
	if (HasOpenNestedStack())
	{
		m_nested->CloseStack(keepWhole);
		return;
	}
	PushLastGroup();
	EraseCommandsExceedingEffectiveCommandsCount();
	m_closed = true;
	m_keepWhole = keepWhole;
}

void CVornicUndoCommandStack::RemoveEmptyGroups()
{
	if (m_openGroup != nullptr && m_openGroup->LastCommand() == nullptr)
	{
		Destroy(m_openGroup);
		m_openGroup = nullptr;
	}
}

// ---------------------------------------------------------------------------------------------
// CVornicUndoManager

CVornicUndoManager* CVornicUndoManager::pTheCommandManager = nullptr;

CVornicUndoManager::CVornicUndoManager() = default;

CVornicUndoManager::~CVornicUndoManager()
{
	// The test matters in setInstance, where the pointer already names the new manager when the
	// old one is deleted.
	if (pTheCommandManager == this)
		pTheCommandManager = nullptr;
}

void CVornicUndoManager::DoUndo()
{
	CVornicUndoCommandStack::DoUndo();
}

void CVornicUndoManager::DoRedo()
{
	CVornicUndoCommandStack::DoRedo();
}

bool CVornicUndoManager::Reset()
{
	return CVornicUndoCommandStack::Reset();
}

void CVornicUndoManager::CloseStack(bool keepWhole)
{
	if (!HasOpenNestedStack())
		return;
	CVornicUndoCommandStack::CloseStack(keepWhole);
}

CVornicUndoManager* CVornicUndoManager::getInstance()
{
	if (pTheCommandManager == nullptr)
		pTheCommandManager = new CVornicUndoManager();
	return pTheCommandManager;
}

bool CVornicUndoManager::setInstance(CVornicUndoManager* manager)
{
	if (CommandsRunning())
		return false;
	// Passing the current manager must not reach the delete below. Null is accepted: the next
	// getInstance then makes a new manager.
	if (manager == pTheCommandManager)
		return true;
	CVornicUndoManager* previous = pTheCommandManager;
	pTheCommandManager = manager;
	delete previous;
	return true;
}

} // namespace Vornic
