/*
 * Runs Lua patterns with a recursive backtracking matcher that pays for its steps as it goes. Each
 * library function prepares an FMatchState, calls Match at successive start positions, and turns
 * the captures left in the state into Lua values. A null from the matcher means either no match or
 * a noted fault, so callers look at bFailed before they try another alternative. RaiseIfFailed
 * must follow the matching, since it charges the steps still uncharged and turns a noted fault
 * into a Lua error. Find and match share one body, while gmatch keeps its state in a userdata
 * between calls.
 */
#include "UnLuaPatterns.h"

#include "UnLua.h"
#include "UnLuaBudget.h"
#include "UnLuaBulkCalls.h"
#include "lua.hpp"

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <cstring>

// Everything here runs inside Lua C functions, where a Lua error unwinds with longjmp: the frames
// hold plain data only. Faults of the matcher (a malformed pattern, the budget spent) are noted in
// the state and raised once the matcher has returned.
namespace
{
	constexpr int MaxCaptures = 32;
	// Bounds the recursion of Match on the C stack. Plain characters are consumed in its loop and
	// cost no depth; captures and repetitions recurse.
	constexpr int MaxMatchDepth = 200;
	// Negative lengths mark captures without a text of their own: one still open, or one that
	// holds only a position. A real length is zero or more, so the three cases cannot be confused.
	constexpr ptrdiff_t CapUnfinished = -1;
	constexpr ptrdiff_t CapPosition = -2;
	constexpr char Escape = '%';
	constexpr const char* Specials = "^$*+?.([%-";
	// Steps taken between two charges to the budget.
	constexpr int ChargeEvery = 4096;

	struct FCapture
	{
		const char* Init;
		// The captured byte count, or one of the two negative marks above.
		ptrdiff_t Len;
	};

	struct FMatchState
	{
		const char* SrcInit;
		const char* SrcEnd;
		const char* PatEnd;
		lua_State* L;
		int MatchDepth;
		// The number of captures in use, open or closed; entries of Capture from this index on
		// hold stale data.
		int Level;
		// Work done since the last charge. Batching keeps the cost of ChargeWork out of the
		// matcher's inner loops.
		int Steps;
		// Every step of this call, so that a call made outside a budgeted run stops too.
		long long TotalSteps;
		// The budget such a call stops at, read as it is prepared.
		long long Budget;
		// A fault noted while matching: the message to raise (empty while there is none), or the
		// run's stop.
		char Error[96];
		bool bFailed;
		bool bStopped;
		FCapture Capture[MaxCaptures];
	};

	// Notes the first fault; Message is a format taking Number (or ignoring it).
	void Fail(FMatchState& Ms, const char* Message, int Number = 0)
	{
		// Later faults are dropped because the frames still unwinding could otherwise hide the
		// real cause behind a secondary one.
		if (!Ms.bFailed)
		{
			Ms.bFailed = true;
			std::snprintf(Ms.Error, sizeof(Ms.Error), Message, Number);
		}
	}

	// One unit of matching work; false once the budget is spent (or a fault was noted).
	bool Step(FMatchState& Ms, int Work = 1)
	{
		if (Ms.bFailed)
		{
			return false;
		}
		// Callers cap Work at about 1024 and the count restarts at 4096, so the int cannot
		// overflow. For example, 4000 steps plus a comparison of 200 gives 4200, which is charged
		// whole.
		Ms.Steps += Work;
		if (Ms.Steps >= ChargeEvery)
		{
			const int Charged = Ms.Steps;
			Ms.Steps = 0;
			Ms.TotalSteps += Charged;
			if (!UnLua::ChargeWork(Charged))
			{
				Fail(Ms, UnLuaBudget::StopMessage());
				Ms.bStopped = true;
				return false;
			}
			// Outside a budgeted run the call stops on its own count.
			if (Ms.TotalSteps > Ms.Budget)
			{
				// bStopped stays false here, so this ends as an ordinary Lua error and not through
				// RaiseStop, which is kept for a run that ChargeWork has refused.
				Fail(Ms, UnLuaBudget::StopMessage());
				return false;
			}
		}
		return true;
	}

	// Raises the noted fault, if any (the matcher's frames are gone by now).
	void RaiseIfFailed(FMatchState& Ms)
	{
		// The remainder below one batch is charged here, so many short matches are paid for too.
		// After a fault nothing more is charged.
		if (Ms.Steps > 0 && !Ms.bFailed && !UnLua::ChargeWork(Ms.Steps))
		{
			Fail(Ms, UnLuaBudget::StopMessage());
			Ms.bStopped = true;
		}
		// Cleared so that a second call in the same library function does not charge the same
		// steps again.
		Ms.Steps = 0;
		if (Ms.bStopped)
		{
			UnLuaBudget::RaiseStop(Ms.L);
		}
		if (Ms.bFailed)
		{
			// The text goes through "%s" because it is already formatted and may hold percent
			// signs, as in "invalid capture index %1".
			luaL_error(Ms.L, "%s", Ms.Error);
		}
	}

	void Prepare(FMatchState& Ms, lua_State* L, const char* S, size_t Ls, const char* P, size_t Lp)
	{
		Ms.L = L;
		Ms.Budget = UnLua::GetInstructionBudget();
		Ms.MatchDepth = MaxMatchDepth;
		Ms.SrcInit = S;
		Ms.SrcEnd = S + Ls;
		Ms.PatEnd = P + Lp;
		Ms.Level = 0;
		Ms.Steps = 0;
		Ms.TotalSteps = 0;
		Ms.Error[0] = '\0';
		Ms.bFailed = false;
		Ms.bStopped = false;
	}

	// Readies the state for another start position. The step counts and any noted fault are kept
	// on purpose: resetting them would let a search over many positions escape its budget.
	void Reprepare(FMatchState& Ms)
	{
		Ms.Level = 0;
		Ms.MatchDepth = MaxMatchDepth;
	}

	// The cctype functions take values from 0 to 255, and a plain char may be negative for bytes
	// above 127.
	unsigned char U(char C) { return static_cast<unsigned char>(C); }

	// The first pattern position after the single-character class at P (null after a fault).
	const char* ClassEnd(FMatchState& Ms, const char* P)
	{
		// The caller guarantees P is before PatEnd. Reading one byte at PatEnd is still allowed,
		// because Lua ends its strings with a zero byte.
		const char C = *P++;
		if (C == Escape)
		{
			if (P >= Ms.PatEnd)
			{
				Fail(Ms, "malformed pattern (ends with '%%')");
				return nullptr;
			}
			return P + 1;
		}
		if (C == '[')
		{
			if (*P == '^')
			{
				++P;
			}
			// The first character of a set is taken as it stands, so "[]]" holds ']'.
			do
			{
				if (P >= Ms.PatEnd)
				{
					Fail(Ms, "malformed pattern (missing ']')");
					return nullptr;
				}
				if (*(P++) == Escape && P < Ms.PatEnd)
				{
					++P;
				}
			} while (P >= Ms.PatEnd || *P != ']');
			return P + 1;
		}
		return P;
	}

	// An upper-case letter negates its class, so %D accepts whatever %d does not. A character that
	// names no class stands for itself, which is how "%." matches a dot.
	bool MatchClass(int C, int Class)
	{
		bool bResult;
		switch (std::tolower(Class))
		{
		case 'a': bResult = std::isalpha(C) != 0; break;
		case 'c': bResult = std::iscntrl(C) != 0; break;
		case 'd': bResult = std::isdigit(C) != 0; break;
		case 'g': bResult = std::isgraph(C) != 0; break;
		case 'l': bResult = std::islower(C) != 0; break;
		case 'p': bResult = std::ispunct(C) != 0; break;
		case 's': bResult = std::isspace(C) != 0; break;
		case 'u': bResult = std::isupper(C) != 0; break;
		case 'w': bResult = std::isalnum(C) != 0; break;
		case 'x': bResult = std::isxdigit(C) != 0; break;
		// The old name of a zero byte, which Lua still accepts.
		case 'z': bResult = C == 0; break;
		default: return Class == C;
		}
		return std::isupper(Class) ? !bResult : bResult;
	}

	// C against the set from P ('[') to its closing ']' at End.
	bool MatchBracketClass(int C, const char* P, const char* End)
	{
		// The value to return when a member matches; a leading '^' flips it, and falling out of
		// the loop returns the opposite.
		bool bSign = true;
		if (*(P + 1) == '^')
		{
			bSign = false;
			++P;
		}
		while (++P < End)
		{
			if (*P == Escape)
			{
				++P;
				if (MatchClass(C, U(*P)))
				{
					return bSign;
				}
			}
			else if (*(P + 1) == '-' && P + 2 < End)
			{
				P += 2;
				// Here P is on the range's upper end, so the lower one is two back. In "[a-]" the
				// '-' is the last member, the P + 2 < End test fails, and both characters count as
				// literals.
				if (U(*(P - 2)) <= C && C <= U(*P))
				{
					return bSign;
				}
			}
			else if (U(*P) == C)
			{
				return bSign;
			}
		}
		return !bSign;
	}

	// Tests one subject character and consumes nothing. Ep is the end found by ClassEnd, so for a
	// set Ep - 1 is its closing bracket. At the subject's end even '.' fails.
	bool SingleMatch(const FMatchState& Ms, const char* S, const char* P, const char* Ep)
	{
		if (S >= Ms.SrcEnd)
		{
			return false;
		}
		const int C = U(*S);
		switch (*P)
		{
		case '.': return true;
		case Escape: return MatchClass(C, U(*(P + 1)));
		case '[': return MatchBracketClass(C, P, Ep - 1);
		default: return U(*P) == C;
		}
	}

	const char* Match(FMatchState& Ms, const char* S, const char* P);

	const char* MatchBalance(FMatchState& Ms, const char* S, const char* P)
	{
		if (P >= Ms.PatEnd - 1)
		{
			Fail(Ms, "malformed pattern (missing arguments to '%%b')");
			return nullptr;
		}
		if (S >= Ms.SrcEnd || *S != *P)
		{
			return nullptr;
		}
		const char Open = *P;
		const char Close = *(P + 1);
		int Depth = 1;
		while (++S < Ms.SrcEnd)
		{
			if (!Step(Ms))
			{
				return nullptr;
			}
			// Close is tested before Open, so with equal delimiters, as in "%b||", the second one
			// ends the match instead of nesting.
			if (*S == Close)
			{
				if (--Depth == 0)
				{
					return S + 1;
				}
			}
			else if (*S == Open)
			{
				++Depth;
			}
		}
		return nullptr;
	}

	// Counts how many characters the class can take, then gives them back until the rest of the
	// pattern, after the suffix at Ep, fits. For "a*ab" on "aab" it takes two, fails on "ab" at
	// the third character, gives one back and matches to the end.
	const char* MaxExpand(FMatchState& Ms, const char* S, const char* P, const char* Ep)
	{
		ptrdiff_t Count = 0;
		while (SingleMatch(Ms, S + Count, P, Ep))
		{
			if (!Step(Ms))
			{
				return nullptr;
			}
			++Count;
		}
		// Longest first, then one shorter at a time.
		while (Count >= 0)
		{
			const char* Result = Match(Ms, S + Count, Ep + 1);
			if (Result || Ms.bFailed)
			{
				return Result;
			}
			--Count;
		}
		return nullptr;
	}

	// The shortest repetition: the rest of the pattern is tried before each further character is
	// taken. Every round is paid for by the step that Match takes on entry.
	const char* MinExpand(FMatchState& Ms, const char* S, const char* P, const char* Ep)
	{
		for (;;)
		{
			const char* Result = Match(Ms, S, Ep + 1);
			if (Result || Ms.bFailed)
			{
				return Result;
			}
			if (!SingleMatch(Ms, S, P, Ep))
			{
				return nullptr;
			}
			++S;
		}
	}

	const char* StartCapture(FMatchState& Ms, const char* S, const char* P, ptrdiff_t What)
	{
		if (Ms.Level >= MaxCaptures)
		{
			Fail(Ms, "too many captures");
			return nullptr;
		}
		// The capture is recorded before the rest is matched, since later parts of the pattern may
		// close it or refer back to it. If the rest fails, Level drops again so that the next
		// alternative starts from the same captures.
		Ms.Capture[Ms.Level].Init = S;
		Ms.Capture[Ms.Level].Len = What;
		++Ms.Level;
		const char* Result = Match(Ms, S, P);
		if (!Result)
		{
			--Ms.Level;
		}
		return Result;
	}

	const char* EndCapture(FMatchState& Ms, const char* S, const char* P)
	{
		int Open = -1;
		for (int Level = Ms.Level - 1; Level >= 0; --Level)
		{
			// The search runs from the newest capture down, so in "(a(b))" the first ')' closes
			// the inner one. Position captures carry a different mark and are passed over.
			if (Ms.Capture[Level].Len == CapUnfinished)
			{
				Open = Level;
				break;
			}
		}
		if (Open < 0)
		{
			Fail(Ms, "invalid pattern capture");
			return nullptr;
		}
		Ms.Capture[Open].Len = S - Ms.Capture[Open].Init;
		const char* Result = Match(Ms, S, P);
		if (!Result)
		{
			// Reopened for backtracking: another attempt, such as a shorter repetition inside the
			// capture, must be able to close it at a different place.
			Ms.Capture[Open].Len = CapUnfinished;
		}
		return Result;
	}

	const char* MatchCapture(FMatchState& Ms, const char* S, int Digit)
	{
		// "%1" gives index 0, while "%0" gives -1 and is refused. A capture that is still open is
		// refused too, because its length is not known yet.
		const int Index = Digit - '1';
		if (Index < 0 || Index >= Ms.Level || Ms.Capture[Index].Len == CapUnfinished)
		{
			Fail(Ms, "invalid capture index %%%d", Index + 1);
			return nullptr;
		}
		const size_t Len = size_t(Ms.Capture[Index].Len);
		if (!Step(Ms, int(Len > 1024 ? 1024 : Len) + 1))
		{
			return nullptr;
		}
		// The remaining length is compared first, so memcmp stays inside the subject. A position
		// capture's negative mark becomes a huge size_t and therefore never matches.
		if (size_t(Ms.SrcEnd - S) >= Len && std::memcmp(Ms.Capture[Index].Init, S, Len) == 0)
		{
			return S + Len;
		}
		return nullptr;
	}

	// Matches the pattern from P at S and returns the end of the match. Items that need
	// alternatives hand the rest of the pattern to a recursive call and leave the loop with its
	// answer; the others move S and P on and continue.
	const char* Match(FMatchState& Ms, const char* S, const char* P)
	{
		if (!Step(Ms))
		{
			return nullptr;
		}
		if (Ms.MatchDepth-- == 0)
		{
			Fail(Ms, "pattern too complex");
			return nullptr;
		}
		while (P != Ms.PatEnd)
		{
			if (*P == '(')
			{
				S = *(P + 1) == ')' ? StartCapture(Ms, S, P + 2, CapPosition) : StartCapture(Ms, S, P + 1, CapUnfinished);
				break;
			}
			if (*P == ')')
			{
				S = EndCapture(Ms, S, P + 1);
				break;
			}
			// Only a '$' that ends the pattern is an anchor; elsewhere it falls through and
			// matches itself.
			if (*P == '$' && P + 1 == Ms.PatEnd)
			{
				S = S == Ms.SrcEnd ? S : nullptr;
				break;
			}
			if (*P == Escape && *(P + 1) == 'b')
			{
				S = MatchBalance(Ms, S, P + 2);
				if (S)
				{
					// Skips all four characters of the item: '%', 'b' and the two delimiters.
					P += 4;
					continue;
				}
				break;
			}
			if (*P == Escape && *(P + 1) == 'f')
			{
				P += 2;
				if (*P != '[')
				{
					Fail(Ms, "missing '[' after '%%f' in pattern");
					S = nullptr;
					break;
				}
				const char* Ep = ClassEnd(Ms, P);
				if (!Ep)
				{
					S = nullptr;
					break;
				}
				// The positions before the subject's start and after its end count as a zero byte.
				// So "%f[%w]" matches at the start of "cat", where the previous byte is 0 and 'c'
				// is in the set.
				const int Previous = S == Ms.SrcInit ? 0 : U(*(S - 1));
				const int Current = S < Ms.SrcEnd ? U(*S) : 0;
				if (!MatchBracketClass(Previous, P, Ep - 1) && MatchBracketClass(Current, P, Ep - 1))
				{
					P = Ep;
					continue;
				}
				S = nullptr;
				break;
			}
			if (*P == Escape && std::isdigit(U(*(P + 1))))
			{
				S = MatchCapture(Ms, S, U(*(P + 1)));
				if (S)
				{
					P += 2;
					continue;
				}
				break;
			}
			// A single-character class, maybe with a repetition.
			const char* Ep = ClassEnd(Ms, P);
			if (!Ep)
			{
				S = nullptr;
				break;
			}
			const char Suffix = Ep < Ms.PatEnd ? *Ep : '\0';
			if (!SingleMatch(Ms, S, P, Ep))
			{
				if (Suffix == '*' || Suffix == '?' || Suffix == '-')
				{
					// These three suffixes accept zero repetitions, so a character that does not
					// fit only skips the item.
					P = Ep + 1;
					continue;
				}
				S = nullptr;
				break;
			}
			if (Suffix == '?')
			{
				const char* Result = Match(Ms, S + 1, Ep + 1);
				if (Result || Ms.bFailed)
				{
					S = Result;
					break;
				}
				// Taking the character led nowhere, so the item is skipped and S stays where it
				// was.
				P = Ep + 1;
				continue;
			}
			if (Suffix == '+')
			{
				// SingleMatch has already accepted the one character '+' requires, so the
				// expansion starts after it and may add none.
				S = MaxExpand(Ms, S + 1, P, Ep);
				break;
			}
			if (Suffix == '*')
			{
				S = MaxExpand(Ms, S, P, Ep);
				break;
			}
			if (Suffix == '-')
			{
				S = MinExpand(Ms, S, P, Ep);
				break;
			}
			++S;
			P = Ep;
			if (!Step(Ms))
			{
				S = nullptr;
				break;
			}
		}
		++Ms.MatchDepth;
		// A fault may have been noted below while S still holds a position, so the result is
		// forced to null.
		return Ms.bFailed ? nullptr : S;
	}

	// ---- Results -------------------------------------------------------------------------------

	// Pushes capture I (the whole match for I 0 without captures); false with a noted fault.
	bool PushOneCapture(FMatchState& Ms, int I, const char* S, const char* E)
	{
		if (I >= Ms.Level)
		{
			if (I != 0)
			{
				Fail(Ms, "invalid capture index %%%d", I + 1);
				return false;
			}
			lua_pushlstring(Ms.L, S, size_t(E - S));
			return true;
		}
		const ptrdiff_t Len = Ms.Capture[I].Len;
		if (Len == CapUnfinished)
		{
			Fail(Ms, "unfinished capture");
			return false;
		}
		if (Len == CapPosition)
		{
			// Position captures are returned as 1-based indices from the subject's start, not from
			// where the search began: "()" at the first byte gives 1.
			lua_pushinteger(Ms.L, lua_Integer(Ms.Capture[I].Init - Ms.SrcInit) + 1);
		}
		else
		{
			lua_pushlstring(Ms.L, Ms.Capture[I].Init, size_t(Len));
		}
		return true;
	}

	// Pushes every capture (the whole match when there are none and S is set); the number pushed,
	// -1 with a noted fault.
	int PushCaptures(FMatchState& Ms, const char* S, const char* E)
	{
		// Find passes a null S because it has already pushed the match's bounds; without captures
		// it then gets nothing extra.
		const int Count = (Ms.Level == 0 && S) ? 1 : Ms.Level;
		if (!lua_checkstack(Ms.L, Count))
		{
			Fail(Ms, "too many captures");
			return -1;
		}
		for (int I = 0; I < Count; ++I)
		{
			if (!PushOneCapture(Ms, I, S, E))
			{
				lua_pop(Ms.L, I);
				return -1;
			}
		}
		return Count;
	}

	// Turns Lua's start argument into a position of at least 1. With a length of 5, -3 becomes 3,
	// and -9 and 0 become 1. Positions past the end are returned unchanged for the caller to test.
	lua_Integer RelativeStart(lua_Integer Position, size_t Len)
	{
		if (Position > 0)
		{
			return Position;
		}
		if (Position == 0 || Position < -lua_Integer(Len))
		{
			return 1;
		}
		return lua_Integer(Len) + Position + 1;
	}

	bool NoSpecials(const char* P, size_t Len)
	{
		size_t Upto = 0;
		do
		{
			// strpbrk stops at a zero byte, and a Lua string may hold several, so each stretch
			// between them is searched. In "a\0%" the second pass starts at offset 2 and finds the
			// '%'.
			if (std::strpbrk(P + Upto, Specials))
			{
				return false;
			}
			Upto += std::strlen(P + Upto) + 1;
		} while (Upto <= Len);
		return true;
	}

	// A plain search with its comparisons counted; null when not found or when the budget ran out.
	const char* FindPlain(FMatchState& Ms, const char* S, size_t Ls, const char* P, size_t Lp)
	{
		if (Lp == 0)
		{
			return S;
		}
		if (Lp > Ls)
		{
			return nullptr;
		}
		const char* Last = S + (Ls - Lp);
		for (const char* At = S; At <= Last; ++At)
		{
			// The charge follows the pattern's length, up to 1024, at each position, whether or
			// not the first byte lets memcmp run.
			if (!Step(Ms, int(Lp > 1024 ? 1024 : Lp)))
			{
				return nullptr;
			}
			if (*At == *P && std::memcmp(At + 1, P + 1, Lp - 1) == 0)
			{
				return At;
			}
		}
		return nullptr;
	}

	int FindOrMatch(lua_State* L, bool bFind)
	{
		size_t Ls = 0;
		size_t Lp = 0;
		const char* S = luaL_checklstring(L, 1, &Ls);
		const char* P = luaL_checklstring(L, 2, &Lp);
		const size_t Init = size_t(RelativeStart(luaL_optinteger(L, 3, 1), Ls)) - 1;
		// A start just past the last byte is still allowed, since an empty match can succeed
		// there.
		if (Init > Ls)
		{
			luaL_pushfail(L);
			return 1;
		}
		FMatchState Ms;
		Prepare(Ms, L, S, Ls, P, Lp);
		if (bFind && (lua_toboolean(L, 4) || NoSpecials(P, Lp)))
		{
			const char* Found = FindPlain(Ms, S + Init, Ls - Init, P, Lp);
			RaiseIfFailed(Ms);
			if (Found)
			{
				lua_pushinteger(L, lua_Integer(Found - S) + 1);
				// The end is inclusive and 1-based, so an empty pattern found at the start gives 1
				// and 0.
				lua_pushinteger(L, lua_Integer(Found - S + lua_Integer(Lp)));
				return 2;
			}
			luaL_pushfail(L);
			return 1;
		}
		const bool bAnchor = *P == '^';
		if (bAnchor)
		{
			++P;
		}
		// Prepare took the end from the unshifted pattern; with the '^' skipped, P and the length
		// each change by one and the end stays the same.
		Ms.PatEnd = P + (Lp - (bAnchor ? 1 : 0));
		const char* Start = S + Init;
		do
		{
			Reprepare(Ms);
			const char* End = Match(Ms, Start, P);
			if (Ms.bFailed)
			{
				break;
			}
			if (End)
			{
				RaiseIfFailed(Ms);
				int Pushed;
				if (bFind)
				{
					lua_pushinteger(L, lua_Integer(Start - S) + 1);
					lua_pushinteger(L, lua_Integer(End - S));
					Pushed = PushCaptures(Ms, nullptr, nullptr);
					RaiseIfFailed(Ms);
					return Pushed + 2;
				}
				Pushed = PushCaptures(Ms, Start, End);
				RaiseIfFailed(Ms);
				return Pushed;
			}
		} while (Start++ < Ms.SrcEnd && !bAnchor);
		RaiseIfFailed(Ms);
		luaL_pushfail(L);
		return 1;
	}

	int Find(lua_State* L) { return FindOrMatch(L, true); }
	int MatchFn(lua_State* L) { return FindOrMatch(L, false); }

	// ---- gmatch --------------------------------------------------------------------------------

	struct FGMatchState
	{
		const char* Src;
		const char* Pattern;
		// Where the previous match ended. A match ending there again is skipped: "%a*" on "abc"
		// gives "abc" once and not also the empty match after it.
		const char* LastMatch;
		FMatchState Ms;
	};

	int GMatchStep(lua_State* L)
	{
		FGMatchState* Gm = static_cast<FGMatchState*>(lua_touserdata(L, lua_upvalueindex(3)));
		// The iterator may be called from a different coroutine than the one that made it, and
		// results and errors belong to the caller's stack.
		Gm->Ms.L = L;
		for (const char* Src = Gm->Src; Src <= Gm->Ms.SrcEnd; ++Src)
		{
			Reprepare(Gm->Ms);
			const char* End = Match(Gm->Ms, Src, Gm->Pattern);
			if (Gm->Ms.bFailed)
			{
				break;
			}
			if (End && End != Gm->LastMatch)
			{
				Gm->Src = Gm->LastMatch = End;
				RaiseIfFailed(Gm->Ms);
				const int Pushed = PushCaptures(Gm->Ms, Src, End);
				RaiseIfFailed(Gm->Ms);
				return Pushed;
			}
		}
		// Nothing more: later calls find nothing either.
		Gm->Src = Gm->Ms.SrcEnd + 1;
		RaiseIfFailed(Gm->Ms);
		return 0;
	}

	int GMatch(lua_State* L)
	{
		size_t Ls = 0;
		size_t Lp = 0;
		const char* S = luaL_checklstring(L, 1, &Ls);
		const char* P = luaL_checklstring(L, 2, &Lp);
		size_t Init = size_t(RelativeStart(luaL_optinteger(L, 3, 1), Ls)) - 1;
		if (Init > Ls)
		{
			// One past the end keeps the iterator's loop from running at all, so it yields
			// nothing.
			Init = Ls + 1;
		}
		// Drops the optional start argument, so that the subject, the pattern and the userdata
		// pushed next are exactly the closure's three upvalues, with the userdata at index 3.
		lua_settop(L, 2);
		FGMatchState* Gm = static_cast<FGMatchState*>(lua_newuserdatauv(L, sizeof(FGMatchState), 0));
		Prepare(Gm->Ms, L, S, Ls, P, Lp);
		Gm->Src = S + Init;
		Gm->Pattern = P;
		Gm->LastMatch = nullptr;
		// The subject and the pattern stay alive as upvalues of the iterator.
		lua_pushcclosure(L, &GMatchStep, 3);
		return 1;
	}

	// ---- gsub ----------------------------------------------------------------------------------

	// Appends the replacement text for the match S..E (string replacements with %0-%9 and %%).
	bool AddText(FMatchState& Ms, luaL_Buffer& B, const char* S, const char* E)
	{
		lua_State* L = Ms.L;
		size_t Len = 0;
		const char* News = lua_tolstring(L, 3, &Len);
		const char* P;
		while ((P = static_cast<const char*>(std::memchr(News, Escape, Len))) != nullptr)
		{
			luaL_addlstring(&B, News, size_t(P - News));
			++P;
			// After a lone '%' at the text's end, P is on the string's closing zero byte, which
			// fits none of the valid cases and is reported as invalid.
			if (*P == Escape)
			{
				luaL_addchar(&B, *P);
			}
			else if (*P == '0')
			{
				luaL_addlstring(&B, S, size_t(E - S));
			}
			else if (std::isdigit(U(*P)))
			{
				// A position capture is added as its number's text.
				if (!PushOneCapture(Ms, *P - '1', S, E))
				{
					return false;
				}
				luaL_addvalue(&B);
			}
			else
			{
				Fail(Ms, "invalid use of '%%' in replacement string");
				return false;
			}
			if (!Step(Ms))
			{
				return false;
			}
			// Len shrinks by the text up to and including the character after '%', so that memchr
			// goes on behind it and does not read the second '%' of "%%" as a new escape.
			Len -= size_t(P + 1 - News);
			News = P + 1;
		}
		luaL_addlstring(&B, News, Len);
		return true;
	}

	// Appends the replacement of the match S..E; false with a noted fault. bChanged tells whether
	// the text differs from the match.
	bool AddValue(FMatchState& Ms, luaL_Buffer& B, const char* S, const char* E, int ReplaceType, bool& bChanged)
	{
		lua_State* L = Ms.L;
		if (ReplaceType == LUA_TFUNCTION)
		{
			// The function is pushed before its arguments, as lua_call requires. If the captures
			// fail, PushCaptures has removed its own values and only the function is left to pop.
			lua_pushvalue(L, 3);
			const int Count = PushCaptures(Ms, S, E);
			if (Count < 0)
			{
				lua_pop(L, 1);
				return false;
			}
			lua_call(L, Count, 1);
		}
		else if (ReplaceType == LUA_TTABLE)
		{
			if (!PushOneCapture(Ms, 0, S, E))
			{
				return false;
			}
			lua_gettable(L, 3);
		}
		else
		{
			bChanged = true;
			return AddText(Ms, B, S, E);
		}
		// False or nil from the function or table keeps the matched text and leaves bChanged as it
		// was.
		if (!lua_toboolean(L, -1))
		{
			lua_pop(L, 1);
			luaL_addlstring(&B, S, size_t(E - S));
			return true;
		}
		if (!lua_isstring(L, -1))
		{
			std::snprintf(Ms.Error, sizeof(Ms.Error), "invalid replacement value (a %s)", luaL_typename(L, -1));
			Ms.bFailed = true;
			lua_pop(L, 1);
			return false;
		}
		bChanged = true;
		luaL_addvalue(&B);
		return true;
	}

	int GSub(lua_State* L)
	{
		size_t SrcLen = 0;
		size_t Lp = 0;
		const char* Src = luaL_checklstring(L, 1, &SrcLen);
		const char* P = luaL_checklstring(L, 2, &Lp);
		const char* LastMatch = nullptr;
		const int ReplaceType = lua_type(L, 3);
		// The default limit is one match for each byte plus one at the end, the most a subject can
		// give.
		const lua_Integer MaxReplacements = luaL_optinteger(L, 4, lua_Integer(SrcLen) + 1);
		luaL_argexpected(L, ReplaceType == LUA_TNUMBER || ReplaceType == LUA_TSTRING || ReplaceType == LUA_TFUNCTION || ReplaceType == LUA_TTABLE, 3,
			"string/function/table");
		const bool bAnchor = *P == '^';
		if (bAnchor)
		{
			++P;
			--Lp;
		}
		luaL_Buffer B;
		luaL_buffinit(L, &B);
		FMatchState Ms;
		Prepare(Ms, L, Src, SrcLen, P, Lp);
		lua_Integer Count = 0;
		bool bChanged = false;
		const size_t MaxResult = UnLuaBudget::MaxStringResult();
		while (Count < MaxReplacements)
		{
			Reprepare(Ms);
			const char* End = Match(Ms, Src, P);
			if (Ms.bFailed)
			{
				break;
			}
			// Replacing "b*" by "-" in "abc" gives "-a-c-": the empty match at 0 is replaced, 'a'
			// is copied because the match ends at LastMatch again, "b" is replaced, 'c' is copied,
			// and the empty match at the end is replaced, for a count of 3.
			if (End && End != LastMatch)
			{
				++Count;
				if (!AddValue(Ms, B, Src, End, ReplaceType, bChanged))
				{
					break;
				}
				Src = LastMatch = End;
			}
			else if (Src < Ms.SrcEnd)
			{
				luaL_addchar(&B, *Src++);
			}
			else
			{
				break;
			}
			// Tested in each round, so a growing result is refused before the whole subject has
			// been processed.
			if (luaL_bufflen(&B) > MaxResult)
			{
				Fail(Ms, "resulting string too large");
				break;
			}
			if (bAnchor)
			{
				break;
			}
		}
		RaiseIfFailed(Ms);
		if (!bChanged)
		{
			// Without a change the subject itself is returned, and the buffer's copy is never made
			// into a string.
			lua_pushvalue(L, 1);
		}
		else
		{
			luaL_addlstring(&B, Src, size_t(Ms.SrcEnd - Src));
			luaL_pushresult(&B);
		}
		lua_pushinteger(L, Count);
		return 2;
	}
}

void UnLuaPatterns::Install(lua_State* L)
{
	static const luaL_Reg Functions[] = {
		{"find", &Find},
		{"match", &MatchFn},
		{"gmatch", &GMatch},
		{"gsub", &GSub},
		{nullptr, nullptr},
	};
	// Only these four fields are overwritten; the table's other functions remain, and the table
	// stays on the stack for the caller.
	luaL_setfuncs(L, Functions, 0);
}
