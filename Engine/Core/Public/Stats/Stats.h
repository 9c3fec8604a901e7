// Profiling stat identifiers. Nothing is measured here: the macros keep call sites compiling
// and every stat id is the empty one.
#pragma once

#include "CoreTypes.h"

// Lets code that carries profiling markers build while doing no work: each stat macro expands to
// an empty declaration, a void expression or a default TStatId. TStatId holds no data, so it never
// reports a valid stat and two ids always compare equal. Don't use an id as a key that tells stats
// apart.
struct TStatId
{
	constexpr TStatId() = default;
	constexpr bool IsValidStat() const { return false; }
	constexpr bool operator==(const TStatId&) const { return true; }
};

// A static_assert is a declaration, so the semicolon after the macro is accepted at namespace,
// class and function scope alike.
#define STAT_NOOP_DECL static_assert(true, "")

#define DECLARE_STATS_GROUP(GroupDesc, GroupId, GroupCat) STAT_NOOP_DECL
#define DECLARE_STATS_GROUP_VERBOSE(GroupDesc, GroupId, GroupCat) STAT_NOOP_DECL
#define DECLARE_CYCLE_STAT(CounterName, StatId, GroupId) STAT_NOOP_DECL
#define DECLARE_CYCLE_STAT_EXTERN(CounterName, StatId, GroupId, API) STAT_NOOP_DECL
#define DEFINE_STAT(Stat) STAT_NOOP_DECL
#define DECLARE_DWORD_COUNTER_STAT(CounterName, StatId, GroupId) STAT_NOOP_DECL
#define DECLARE_DWORD_ACCUMULATOR_STAT(CounterName, StatId, GroupId) STAT_NOOP_DECL
#define DECLARE_FLOAT_COUNTER_STAT(CounterName, StatId, GroupId) STAT_NOOP_DECL
#define DECLARE_MEMORY_STAT(CounterName, StatId, GroupId) STAT_NOOP_DECL
#define GET_STATID(Stat) (TStatId())
#define QUICK_USE_CYCLE_STAT(StatId, GroupId) (TStatId())
#define RETURN_QUICK_DECLARE_CYCLE_STAT(StatId, GroupId) return TStatId()
#define SCOPE_CYCLE_COUNTER(Stat) STAT_NOOP_DECL
#define QUICK_SCOPE_CYCLE_COUNTER(Stat) STAT_NOOP_DECL
#define DECLARE_SCOPE_CYCLE_COUNTER(CounterName, Stat, GroupId) STAT_NOOP_DECL
#define CONDITIONAL_SCOPE_CYCLE_COUNTER(Stat, bCondition) STAT_NOOP_DECL
// Amount is dropped by the preprocessor and never evaluated: INC_DWORD_STAT_BY(Stat, Count++)
// leaves Count unchanged.
#define SET_DWORD_STAT(Stat, Amount) ((void)0)
#define INC_DWORD_STAT(Stat) ((void)0)
#define DEC_DWORD_STAT(Stat) ((void)0)
#define INC_DWORD_STAT_BY(Stat, Amount) ((void)0)
#define SET_FLOAT_STAT(Stat, Amount) ((void)0)
#define TRACE_CPUPROFILER_EVENT_SCOPE(Name) STAT_NOOP_DECL
#define TRACE_CPUPROFILER_EVENT_SCOPE_STR(Name) STAT_NOOP_DECL
#define CSV_SCOPED_TIMING_STAT(Category, StatName) STAT_NOOP_DECL
#define CSV_SCOPED_TIMING_STAT_EXCLUSIVE(StatName) STAT_NOOP_DECL
