#pragma once

namespace Vornic
{

class CVornicDocument;

// The bounds of the walks over scene trees and the documents their instances place, shared by
// every walk so that none of them keeps its own: CVornicWalkLevel for the depth of a recursion,
// CVornicPlacementScope for the documents a walk steps into.

// One level of a recursive walk over scene nodes, open while the walk is below it. The levels open
// on a thread, of every walk and through every placed document, count together against
// kMaximumDepth, so that a thread's walks take a bounded stack however deep a damaged file nests
// its nodes and documents; real trees are far shallower. The bound keeps the deepest walk (the
// plane distance, a few kilobytes a level under the address sanitizer) well inside a thread's stack.
class CVornicWalkLevel
{
public:
	static constexpr int kMaximumDepth = 1024;

	CVornicWalkLevel();
	~CVornicWalkLevel();
	CVornicWalkLevel(const CVornicWalkLevel&) = delete;
	CVornicWalkLevel& operator=(const CVornicWalkLevel&) = delete;

	// Whether the walk may go down this level.
	explicit operator bool() const { return m_open; }

private:
	bool m_open = false;
};

// Every walk that steps from a document instance into the content of the document it places
// enters that document through a scope of this class, for as long as the walk is inside it. The
// scopes open on a thread are the walk's chain of placed documents, its visited set: a document
// already on the chain (one that places itself, directly or further down) is not entered again,
// and neither is one deeper than kMaximumDepth nor one past the kMaximumEntries documents that a
// walk may enter in all (documents placed twice at every level of a long chain would otherwise be
// walked an exponential number of times). So no damaged file or state makes a walk endless,
// exhausts the stack or runs for ever; real scenes stay far from both bounds.
//
// A document's own walk over its roots opens the scope for that document, once; helpers that only
// list a document's nodes open none.
class CVornicPlacementScope
{
public:
	static constexpr int kMaximumDepth = 64;
	static constexpr unsigned long kMaximumEntries = 1ul << 20;

	// Enters the document; a null document is never entered.
	explicit CVornicPlacementScope(const CVornicDocument* document);
	~CVornicPlacementScope();
	CVornicPlacementScope(const CVornicPlacementScope&) = delete;
	CVornicPlacementScope& operator=(const CVornicPlacementScope&) = delete;

	// Whether the walk may go into the document.
	bool Entered() const { return m_entered; }
	explicit operator bool() const { return m_entered; }

	// Whether target is from itself or a document that from places, directly or further down.
	static bool Reaches(const CVornicDocument* from, const CVornicDocument* target);

private:
	bool m_entered = false;
};

} // namespace Vornic
