#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace Vornic
{

class CVornicUndoGroupCommand;

// An edit that knows how to take itself back and do itself again. Clients derive their own.
class CVornicUndoCommand
{
public:
	CVornicUndoCommand() = default;
	CVornicUndoCommand(const CVornicUndoCommand&) = delete;
	CVornicUndoCommand& operator=(const CVornicUndoCommand&) = delete;

	virtual void DoUndo() = 0;
	virtual void DoRedo() = 0;
	virtual ~CVornicUndoCommand();

	// Records the command: into the group when one is given, otherwise into the process-wide
	// history. False when it was not taken (a destroyed group, or an undo or redo is running);
	// the command then stays the caller's.
	bool Store(CVornicUndoGroupCommand* group = nullptr);

	// Deletes the command; null is accepted.
	static void Destroy(CVornicUndoCommand* command);
};

// Commands that undo and redo as one step; the group owns them.
class CVornicUndoGroupCommand : public CVornicUndoCommand
{
public:
	// A new empty group recorded like Store records a command (into the parent group, else into
	// the history, where it collects the commands that follow). Null when it could not be
	// recorded.
	static CVornicUndoGroupCommand* Create(CVornicUndoGroupCommand* parent = nullptr);

	CVornicUndoGroupCommand();
	~CVornicUndoGroupCommand() override;

	void DoUndo() override;
	void DoRedo() override;

	// Appends the command (taking it over). Null, the group itself or a group that already holds
	// this one are refused.
	bool PushCommand(CVornicUndoCommand* command);
	CVornicUndoCommand* LastCommand() const;
	size_t CommandsCount() const { return m_commands.size(); }

	// Whether the pointer names a group that has not been destroyed.
	static bool IsLiveGroup(const CVornicUndoGroupCommand* group);

private:
	bool Contains(const CVornicUndoCommand* command, int depth) const;

	std::vector<CVornicUndoCommand*> m_commands;
};

// A history of commands with a position: the commands before it are done, those after it were
// undone and can be redone until a new command arrives. A stack can itself be a command: a nested
// undo scope that becomes one step, or hands its steps over, when it is closed.
class CVornicUndoCommandStack : public CVornicUndoCommand
{
public:
	// A new stack recorded in the history as the innermost open scope. Null when it could not be
	// recorded.
	static CVornicUndoCommandStack* Create();
	// Closes the innermost open scope of the history.
	static void Close(bool keepWhole);

	CVornicUndoCommandStack();
	~CVornicUndoCommandStack() override;

	void DoUndo() override;
	void DoRedo() override;
	// Empties the stack and opens it again. Refused (false) while commands are being undone or
	// redone.
	virtual bool Reset();
	virtual void CloseStack(bool keepWhole);

	bool PushCommand(CVornicUndoCommand* command);
	void PushCommandOnStack(CVornicUndoCommand* command);
	void PushLastGroup();
	void PushClosedStack();
	bool IsClosed() const { return m_closed; }
	bool CanUndo() const;
	void EraseCommandsExceedingEffectiveCommandsCount();
	void DoUndoAll();
	void DoRedoAll();
	CVornicUndoCommand* LastEffectiveCommand() const;
	CVornicUndoCommand* LastCommand() const;
	void RemoveEmptyGroups();

	uint64_t EffectiveCommandsCount() const { return m_effectiveCount; }
	size_t CommandsCount() const { return m_commands.size(); }
	CVornicUndoCommand* Command(size_t index) const { return index < m_commands.size() ? m_commands[index] : nullptr; }
	bool KeepWhole() const { return m_keepWhole; }

	// Whether any stack or group is undoing or redoing right now.
	static bool CommandsRunning();

protected:
	bool IsBusy() const { return m_busy; }
	bool HasOpenNestedStack() const { return m_nested != nullptr && !m_nested->m_closed; }

private:
	void Clear();
	void ParkNested();

	uint64_t m_effectiveCount = 0;
	std::vector<CVornicUndoCommand*> m_commands;
	CVornicUndoGroupCommand* m_openGroup = nullptr;
	CVornicUndoCommandStack* m_nested = nullptr;
	CVornicUndoCommandStack* m_parked = nullptr;
	bool m_busy = false;
	bool m_closed = false;
	bool m_keepWhole = true;
};

// The top-level stack: the one process-wide undo history.
class CVornicUndoManager : public CVornicUndoCommandStack
{
public:
	CVornicUndoManager();
	~CVornicUndoManager() override;

	void DoUndo() override;
	void DoRedo() override;
	bool Reset() override;
	// Closes the innermost open nested scope; the history itself is never closed, so with no
	// open scope nothing happens.
	void CloseStack(bool keepWhole) override;

	// The process-wide manager, made on first use.
	static CVornicUndoManager* getInstance();
	// Replaces the process-wide manager, deleting the previous one. Refused (false) while
	// commands are being undone or redone; the given manager then stays the caller's.
	static bool setInstance(CVornicUndoManager* manager);

	static CVornicUndoManager* pTheCommandManager;
};

} // namespace Vornic
