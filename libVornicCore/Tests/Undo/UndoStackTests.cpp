/*
 * Checks the undo manager, command groups and nested command stacks by running commands that only
 * write to g_log, so expectations are exact sequences of undo, redo and destroy entries. The
 * fixture installs a fresh manager for each test, and Push stores a named command in it or in a
 * given group. TakeLog empties the log while returning it, so a comparison covers only what
 * happened since the previous call. Stored commands belong to the history, which is why dropping
 * history shows up as "~" entries.
 */
#include "VornicUndoCommand.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace Vornic;

namespace
{

// What happened to the recording commands, in order: "u:a", "r:a", "~a".
std::vector<std::string> g_log;

// Logs its destruction as well, which makes it visible when the history deletes a command and in
// which order.
class Recording : public CVornicUndoCommand
{
public:
	explicit Recording(std::string name) : m_name(std::move(name)) {}
	~Recording() override { g_log.push_back("~" + m_name); }
	void DoUndo() override
	{
		g_log.push_back("u:" + m_name);
		// Runs while the manager is still inside DoUndo, which lets a test try calls that must be
		// refused at that moment.
		if (onUndo)
			onUndo();
	}
	void DoRedo() override { g_log.push_back("r:" + m_name); }

	std::function<void()> onUndo;

private:
	std::string m_name;
};

class UndoStack : public ::testing::Test
{
protected:
	void SetUp() override
	{
		// Comes before the log is cleared, because replacing a manager deletes its history and
		// those commands write to the log.
		ASSERT_TRUE(CVornicUndoManager::setInstance(new CVornicUndoManager()));
		g_log.clear();
	}
	void TearDown() override { CVornicUndoManager::setInstance(nullptr); }

	static CVornicUndoManager& Manager() { return *CVornicUndoManager::getInstance(); }
	// The returned pointer is only borrowed: once stored, the command is deleted by the history,
	// so it must not be used after being erased or reset.
	static Recording* Push(const std::string& name, CVornicUndoGroupCommand* group = nullptr)
	{
		auto* command = new Recording(name);
		EXPECT_TRUE(command->Store(group));
		return command;
	}
	static std::vector<std::string> TakeLog()
	{
		std::vector<std::string> log;
		log.swap(g_log);
		return log;
	}
	using Log = std::vector<std::string>;
};

TEST_F(UndoStack, UndoRedoSequenceAndNewCommandErasesRedoTail)
{
	for (const char* name : {"a", "b", "c", "d", "e"})
		Push(name);
	EXPECT_EQ(Manager().EffectiveCommandsCount(), 5u);
	Manager().DoUndo();
	Manager().DoUndo();
	EXPECT_EQ(TakeLog(), (Log{"u:e", "u:d"}));
	EXPECT_EQ(Manager().EffectiveCommandsCount(), 3u);

	Manager().DoRedo();
	EXPECT_EQ(TakeLog(), (Log{"r:d"}));
	Manager().DoUndo();
	TakeLog();

	Push("f");
	// The redo tail is deleted from its end, "e" before "d". That leaves a, b, c and f.
	EXPECT_EQ(TakeLog(), (Log{"~e", "~d"}));
	EXPECT_EQ(Manager().CommandsCount(), 4u);
	EXPECT_EQ(Manager().EffectiveCommandsCount(), 4u);

	// Nothing to redo at the end of the list, nothing to undo at its start.
	Manager().DoRedo();
	EXPECT_TRUE(TakeLog().empty());
	// Six calls for four commands; the two surplus ones must do nothing.
	for (int i = 0; i < 6; ++i)
		Manager().DoUndo();
	EXPECT_EQ(TakeLog(), (Log{"u:f", "u:c", "u:b", "u:a"}));
	EXPECT_FALSE(Manager().CanUndo());
	EXPECT_EQ(Manager().LastEffectiveCommand(), nullptr);
}

TEST_F(UndoStack, GroupsUndoAsOneStep)
{
	Push("before");
	CVornicUndoGroupCommand* group = CVornicUndoGroupCommand::Create();
	ASSERT_NE(group, nullptr);
	EXPECT_EQ(Manager().LastCommand(), group);
	Push("x", group);
	Push("y", group);
	Push("z", group);
	// The open group is not in the list yet, but it can be undone: DoUndo finishes it first.
	EXPECT_EQ(Manager().CommandsCount(), 1u);
	EXPECT_TRUE(Manager().CanUndo());
	Manager().DoUndo();
	EXPECT_EQ(TakeLog(), (Log{"u:z", "u:y", "u:x"}));
	// Undoing closed the group and put it in the list, so it now counts next to "before".
	EXPECT_EQ(Manager().CommandsCount(), 2u);
	Manager().DoRedo();
	EXPECT_EQ(TakeLog(), (Log{"r:x", "r:y", "r:z"}));
	EXPECT_EQ(Manager().LastEffectiveCommand(), group);

	// An open group on an empty list is enough for CanUndo.
	ASSERT_TRUE(Manager().Reset());
	TakeLog();
	CVornicUndoGroupCommand* only = CVornicUndoGroupCommand::Create();
	// An open group counts as undoable only once it holds a command.
	EXPECT_FALSE(Manager().CanUndo());
	Push("g", only);
	EXPECT_TRUE(Manager().CanUndo());
	Manager().DoUndo();
	EXPECT_EQ(TakeLog(), (Log{"u:g"}));
}

TEST_F(UndoStack, EmptyGroupNeverReachesTheList)
{
	Push("a");
	ASSERT_NE(CVornicUndoGroupCommand::Create(), nullptr);
	Push("b");
	// The empty group is dropped when "b" is pushed, leaving "a" and "b".
	EXPECT_EQ(Manager().CommandsCount(), 2u);
	Manager().DoUndo();
	EXPECT_EQ(TakeLog(), (Log{"u:b"}));

	ASSERT_NE(CVornicUndoGroupCommand::Create(), nullptr);
	Manager().RemoveEmptyGroups();
	EXPECT_EQ(Manager().LastCommand(), Manager().LastEffectiveCommand());
}

TEST_F(UndoStack, NestedGroupsAndDestroyedGroups)
{
	CVornicUndoGroupCommand* outer = CVornicUndoGroupCommand::Create();
	CVornicUndoGroupCommand* inner = CVornicUndoGroupCommand::Create(outer);
	ASSERT_NE(inner, nullptr);
	Push("a", outer);
	Push("b", inner);
	Push("c", outer);
	EXPECT_EQ(outer->CommandsCount(), 3u);
	// A group cannot hold itself or a group that holds it.
	EXPECT_FALSE(outer->PushCommand(outer));
	EXPECT_FALSE(inner->PushCommand(outer));
	EXPECT_FALSE(outer->PushCommand(nullptr));

	Manager().DoUndo();
	// Creating inner with outer as parent put it into outer before "a". The contents are inner, a,
	// c, and undoing in reverse reaches inner's "b" last.
	EXPECT_EQ(TakeLog(), (Log{"u:c", "u:a", "u:b"}));

	auto* loose = new CVornicUndoGroupCommand();
	CVornicUndoCommand::Destroy(loose);
	auto* orphan = new Recording("orphan");
	EXPECT_FALSE(orphan->Store(loose));
	delete orphan;
	CVornicUndoCommand::Destroy(nullptr);
}

TEST_F(UndoStack, PushWhileUndoingIsRefusedAndCallerKeepsIt)
{
	Recording* a = Push("a");
	Recording* late = nullptr;
	bool stored = true;
	a->onUndo = [&] {
		late = new Recording("late");
		// Refused because an undo is running. The command was not taken over, so the test deletes
		// it itself further down.
		stored = late->Store();
		EXPECT_FALSE(Manager().Reset());
		EXPECT_FALSE(CVornicUndoManager::setInstance(nullptr));
		EXPECT_EQ(CVornicUndoGroupCommand::Create(), nullptr);
	};
	Manager().DoUndo();
	EXPECT_FALSE(stored);
	EXPECT_EQ(Manager().CommandsCount(), 1u);
	ASSERT_NE(late, nullptr);
	delete late;
	EXPECT_TRUE(Manager().Reset());
}

TEST_F(UndoStack, UndoAllAndRedoAllMoveThePosition)
{
	for (const char* name : {"a", "b", "c"})
		Push(name);
	// Leaves "c" undone, so DoUndoAll has to start at "b" and must not undo "c" twice.
	Manager().DoUndo();
	TakeLog();

	// Only done commands are undone, only undone ones redone.
	Manager().DoUndoAll();
	EXPECT_EQ(TakeLog(), (Log{"u:b", "u:a"}));
	EXPECT_EQ(Manager().EffectiveCommandsCount(), 0u);
	Manager().DoUndoAll();
	EXPECT_TRUE(TakeLog().empty());

	Manager().DoRedoAll();
	EXPECT_EQ(TakeLog(), (Log{"r:a", "r:b", "r:c"}));
	EXPECT_EQ(Manager().EffectiveCommandsCount(), 3u);
	Manager().DoUndo();
	EXPECT_EQ(TakeLog(), (Log{"u:c"}));
}

struct NestedCase
{
	bool keepWhole;
	std::vector<std::string> undoSteps; // what the second DoUndo after the merge logs
};

// Runs the same test body for both ways of closing a scope, on top of the manager set up by
// UndoStack.
class UndoNestedClosed : public UndoStack, public ::testing::WithParamInterface<NestedCase>
{
};

TEST_P(UndoNestedClosed, ClosedScopeMergesOnNextCommand)
{
	Push("before");
	CVornicUndoCommandStack* nested = CVornicUndoCommandStack::Create();
	ASSERT_NE(nested, nullptr);
	Push("n1");
	Push("n2");
	// Commands pushed while the scope is open go into it, so the manager still counts only
	// "before".
	EXPECT_EQ(Manager().CommandsCount(), 1u);
	CVornicUndoCommandStack::Close(GetParam().keepWhole);
	EXPECT_TRUE(nested->IsClosed());
	EXPECT_EQ(Manager().LastCommand(), nested);
	Push("after");

	// Kept whole: before, nested, after. Merged one by one: before, n1, n2, after.
	EXPECT_EQ(Manager().CommandsCount(), GetParam().keepWhole ? 3u : 4u);
	if (GetParam().keepWhole)
	{
		EXPECT_EQ(Manager().Command(1), nested);
	}
	Manager().DoUndo();
	EXPECT_EQ(TakeLog(), (Log{"u:after"}));
	Manager().DoUndo();
	EXPECT_EQ(TakeLog(), GetParam().undoSteps);
	Manager().DoRedo();
	Manager().DoRedo();
	// The first redo repeats what the second undo took back, both commands or just "n2", and the
	// second redo repeats "after".
	EXPECT_EQ(TakeLog(), GetParam().keepWhole ? (Log{"r:n1", "r:n2", "r:after"}) : (Log{"r:n2", "r:after"}));
}

INSTANTIATE_TEST_SUITE_P(KeepWhole, UndoNestedClosed,
	::testing::Values(NestedCase{true, {"u:n2", "u:n1"}}, NestedCase{false, {"u:n2"}}));

TEST_F(UndoStack, ClosedScopeWithNothingDoneLeavesNoEntry)
{
	Push("a");
	ASSERT_NE(CVornicUndoCommandStack::Create(), nullptr);
	CVornicUndoCommandStack::Close(true);
	Push("b");
	EXPECT_EQ(Manager().CommandsCount(), 2u);
	EXPECT_EQ(Manager().Command(1), Manager().LastEffectiveCommand());
}

TEST_F(UndoStack, OpenScopeIsParkedAndComesBackOnRedo)
{
	Push("before");
	ASSERT_NE(CVornicUndoCommandStack::Create(), nullptr);
	Push("n1");
	Push("n2");
	Manager().DoUndo();
	Manager().DoUndo();
	// The scope has nothing left to undo by now, so it is set aside and undo carries on with the
	// manager's "before".
	Manager().DoUndo();
	EXPECT_EQ(TakeLog(), (Log{"u:n2", "u:n1", "u:before"}));
	Manager().DoRedo();
	// Redo brings the scope back once "before" is done, and then steps through its commands one at
	// a time.
	Manager().DoRedo();
	EXPECT_EQ(TakeLog(), (Log{"r:before", "r:n1"}));
	Manager().DoRedo();
	EXPECT_EQ(TakeLog(), (Log{"r:n2"}));

	// Undone completely again and parked: a new command destroys the parked scope.
	Manager().DoUndo();
	Manager().DoUndo();
	TakeLog();
	Push("new");
	EXPECT_EQ(TakeLog(), (Log{"~n1", "~n2"}));
	// What remains is "before" and "new".
	EXPECT_EQ(Manager().CommandsCount(), 2u);
}

TEST_F(UndoStack, EmptyOpenScopeIsParkedAndUndoGoesOn)
{
	Push("before");
	ASSERT_NE(CVornicUndoCommandStack::Create(), nullptr);
	Manager().DoUndo();
	EXPECT_EQ(TakeLog(), (Log{"u:before"}));
}

TEST_F(UndoStack, CloseClosesInnermostScopeAndNeverTheManager)
{
	CVornicUndoCommandStack* outer = CVornicUndoCommandStack::Create();
	Push("o1");
	CVornicUndoCommandStack* inner = CVornicUndoCommandStack::Create();
	Push("i1");
	CVornicUndoCommandStack::Close(true);
	EXPECT_TRUE(inner->IsClosed());
	EXPECT_FALSE(outer->IsClosed());
	CVornicUndoCommandStack::Close(false);
	EXPECT_TRUE(outer->IsClosed());

	// The outer scope is merged command by command; the inner one stays one step.
	Push("after");
	// These are o1, inner and after. Inner was closed with true and keeps together; outer was
	// closed with false and dissolves.
	EXPECT_EQ(Manager().CommandsCount(), 3u);
	EXPECT_EQ(Manager().Command(1), inner);
	Manager().DoUndo();
	Manager().DoUndo();
	Manager().DoUndo();
	EXPECT_EQ(TakeLog(), (Log{"u:after", "u:i1", "u:o1"}));

	// With no open scope, Close is ignored.
	CVornicUndoCommandStack::Close(true);
	EXPECT_FALSE(Manager().IsClosed());
}

TEST_F(UndoStack, ResetEmptiesAndReopens)
{
	// A separate stack, not connected to the manager, that deletes the commands pushed into it.
	CVornicUndoCommandStack stack;
	stack.PushCommand(new Recording("a"));
	CVornicUndoGroupCommand* group = new CVornicUndoGroupCommand();
	stack.PushCommand(group);
	group->PushCommand(new Recording("g"));
	stack.CloseStack(true);
	EXPECT_TRUE(stack.IsClosed());
	TakeLog();
	EXPECT_TRUE(stack.Reset());
	// The group itself logs nothing, but deleting it deletes "g".
	EXPECT_EQ(TakeLog(), (Log{"~a", "~g"}));
	EXPECT_FALSE(stack.IsClosed());
	EXPECT_EQ(stack.CommandsCount(), 0u);
	EXPECT_FALSE(stack.CanUndo());
	EXPECT_TRUE(stack.KeepWhole());

	// A closed stack used as one command undoes its whole list, whatever its position.
	stack.PushCommand(new Recording("x"));
	stack.PushCommand(new Recording("y"));
	stack.CloseStack(true);
	stack.DoUndo();
	stack.DoUndo();
	EXPECT_EQ(TakeLog(), (Log{"u:y", "u:x", "u:y", "u:x"}));
	// The position does not move in this mode, which is why the second DoUndo repeated both
	// commands.
	EXPECT_EQ(stack.EffectiveCommandsCount(), 2u);
}

TEST_F(UndoStack, ManagerReplacementDeletesThePreviousHistory)
{
	Push("a");
	CVornicUndoManager* first = &Manager();
	// Installing the manager that is already in place must not delete it, so the log stays empty.
	EXPECT_TRUE(CVornicUndoManager::setInstance(first));
	EXPECT_TRUE(TakeLog().empty());
	EXPECT_TRUE(CVornicUndoManager::setInstance(nullptr));
	EXPECT_EQ(TakeLog(), (Log{"~a"}));
	// After null was installed, getInstance still supplies a manager, and its history is empty.
	EXPECT_NE(CVornicUndoManager::getInstance(), nullptr);
	EXPECT_EQ(Manager().CommandsCount(), 0u);
}

} // namespace
