#include "VornicDatabaseInternal.h"

#include "Managers/VornicDatabaseManager.h"
#include "Misc/ScopeLock.h"
#include "SQLitePreparedStatement.h"

#include <cerrno>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>
#include <map>
#include <string>

void FDbStatementFailures::Note(FVornicDatabaseManager& Db)
{
	++Db.FailedStatements;
}

int64 FDbStatementFailures::Count(const FVornicDatabaseManager& Db)
{
	return Db.FailedStatements;
}

namespace
{
bool BindAll(FSQLitePreparedStatement& Statement, TArrayView<const FDbParam> Params)
{
	// Statements use numbered placeholders (?1, ?2, ...), and "?N" is parameter N; a parameter
	// beyond the statement's last one is skipped (one between its placeholders is bound unused),
	// and a placeholder beyond the last parameter is null.
	const int32 Count = Statement.GetBindingCount();
	for (int32 Index = 0; Index < Params.Num(); ++Index)
	{
		const int32 Binding = Index + 1;
		if (Binding > Count)
		{
			continue;
		}
		const FDbParam& Param = Params[Index];
		bool bBound = false;
		switch (Param.Kind)
		{
		case FDbParam::EKind::Text: bBound = Statement.SetBindingValueByIndex(Binding, Param.Text()); break;
		case FDbParam::EKind::Integer: bBound = Statement.SetBindingValueByIndex(Binding, Param.Integer); break;
		case FDbParam::EKind::Null: bBound = Statement.SetBindingValueByIndex(Binding); break;
		}
		if (!bBound)
		{
			return false;
		}
	}
	// A statement from the cache keeps the values of its last run (binding over them reuses their
	// memory, where clearing them first would free it).
	for (int32 Binding = Params.Num() + 1; Binding <= Count; ++Binding)
	{
		if (!Statement.SetBindingValueByIndex(Binding))
		{
			return false;
		}
	}
	return true;
}
} // namespace

bool DbExec(FSQLiteDatabase& Db, const TCHAR* Sql, TArrayView<const FDbParam> Params)
{
	FSQLitePreparedStatement Statement = Db.PrepareStatement(Sql);
	return Statement.IsValid() && BindAll(Statement, Params) && Statement.Execute();
}

int64 DbQuery(FSQLiteDatabase& Db, const TCHAR* Sql, TArrayView<const FDbParam> Params, FDbRowFunc OnRow)
{
	FSQLitePreparedStatement Statement = Db.PrepareStatement(Sql);
	if (!Statement.IsValid() || !BindAll(Statement, Params))
	{
		return INDEX_NONE;
	}
	return Statement.Execute([&OnRow](const FSQLitePreparedStatement& Row)
	{
		OnRow(Row);
		return ESQLitePreparedStatementExecuteRowResult::Continue;
	});
}

// ---- statement cache ----

namespace
{
// Compiled statements kept per connection at most; beyond it statements are finalised after use.
constexpr size_t MaxCachedStatements = 256;

// Gives the statement back to the cache when the use ends, however it ends.
struct FCachedUse
{
	FDbStatementCache& Cache;
	FDbStatementCache::FTaken Taken;
	~FCachedUse()
	{
		if (Taken.Statement)
		{
			Cache.GiveBack(std::move(Taken));
		}
	}
};
} // namespace

size_t FDbStatementCache::FTextHash::operator()(std::basic_string_view<TCHAR> Text) const
{
	constexpr size_t Ends = 48;
	size_t Hash = std::hash<size_t>{}(Text.size());
	auto Mix = [&Hash](std::basic_string_view<TCHAR> Part) { Hash = Hash * 1000003u ^ std::hash<std::basic_string_view<TCHAR>>{}(Part); };
	if (Text.size() <= 2 * Ends)
	{
		Mix(Text);
	}
	else
	{
		Mix(Text.substr(0, Ends));
		Mix(Text.substr(Text.size() - Ends));
	}
	return Hash;
}

FDbStatementCache::~FDbStatementCache()
{
	Clear();
}

namespace
{
size_t DbStatementRecentSet(const TCHAR* Sql, size_t Count)
{
	const uintptr_t Address = reinterpret_cast<uintptr_t>(Sql);
	return ((Address >> 4) ^ (Address >> 12)) % Count;
}

// The segments of this library that are not writable. Its string literals lie there and never
// change while it is loaded (which it is while its code runs), so such a text's address alone
// names it; any other text may be replaced by another at the same address.
class FDbOwnReadOnlyData
{
public:
	FDbOwnReadOnlyData() { dl_iterate_phdr(&FDbOwnReadOnlyData::Visit, this); }

	bool Holds(const TCHAR* Text) const
	{
		const uintptr_t Address = reinterpret_cast<uintptr_t>(Text);
		for (const auto& [Begin, End] : Ranges)
		{
			if (Address >= Begin && Address < End)
			{
				return true;
			}
		}
		return false;
	}

private:
	static int Visit(dl_phdr_info* Info, size_t, void* Data)
	{
		FDbOwnReadOnlyData& Self = *static_cast<FDbOwnReadOnlyData*>(Data);
		const uintptr_t Own = reinterpret_cast<uintptr_t>(&FDbOwnReadOnlyData::Visit);
		std::vector<std::pair<uintptr_t, uintptr_t>> Fixed;
		bool bOwn = false;
		for (int Index = 0; Index < Info->dlpi_phnum; ++Index)
		{
			const ElfW(Phdr)& Segment = Info->dlpi_phdr[Index];
			if (Segment.p_type != PT_LOAD)
			{
				continue;
			}
			const uintptr_t Begin = Info->dlpi_addr + Segment.p_vaddr;
			const uintptr_t End = Begin + Segment.p_memsz;
			bOwn = bOwn || (Own >= Begin && Own < End);
			if (!(Segment.p_flags & PF_W))
			{
				Fixed.emplace_back(Begin, End);
			}
		}
		if (!bOwn)
		{
			return 0;
		}
		Self.Ranges = std::move(Fixed);
		return 1;
	}

	std::vector<std::pair<uintptr_t, uintptr_t>> Ranges;
};

// Whether the text at a remembered address is still Key, the text found there before: at once for
// a literal of this library, else read no further than its first difference (its end included).
bool DbStillSameText(const TCHAR* Sql, const std::basic_string<TCHAR>& Key)
{
	static const FDbOwnReadOnlyData OwnReadOnlyData;
	if (OwnReadOnlyData.Holds(Sql))
	{
		return true;
	}
	const size_t Length = Key.size();
	for (size_t Index = 0; Index < Length; ++Index)
	{
		if (Sql[Index] != Key[Index])
		{
			return false;
		}
	}
	return Sql[Length] == 0;
}
} // namespace

FDbStatementCache::FSlots::value_type* FDbStatementCache::FindRecent(const TCHAR* Sql) const
{
	for (const FRecent& Entry : Recent[DbStatementRecentSet(Sql, RecentSets)])
	{
		if (Entry.Sql == Sql && Entry.Entry)
		{
			return DbStillSameText(Sql, Entry.Entry->first) ? Entry.Entry : nullptr;
		}
	}
	return nullptr;
}

void FDbStatementCache::RememberRecent(const TCHAR* Sql, FSlots::value_type* Entry)
{
	// The address's own entry, or else the set's least recent one, makes way; the others move
	// down one place.
	FRecent (&Set)[RecentWays] = Recent[DbStatementRecentSet(Sql, RecentSets)];
	size_t Way = 0;
	while (Way + 1 < RecentWays && Set[Way].Sql != Sql)
	{
		++Way;
	}
	for (; Way > 0; --Way)
	{
		Set[Way] = Set[Way - 1];
	}
	Set[0] = FRecent{Sql, Entry};
}

FDbStatementCache::FTaken FDbStatementCache::Take(FSQLiteDatabase& Db, const TCHAR* Sql)
{
	FTaken Taken;
	Sql = Sql ? Sql : TEXT("");
	{
		FScopeLock Guard(&Lock);
		FSlots::value_type* Found = FindRecent(Sql);
		if (!Found)
		{
			const std::basic_string_view<TCHAR> Text(Sql);
			auto It = Slots.find(Text);
			if (It == Slots.end() && Held < MaxCachedStatements)
			{
				It = Slots.emplace(std::basic_string<TCHAR>(Text), FSlot()).first;
			}
			if (It != Slots.end())
			{
				// Entries stay where they are until the cache is cleared.
				Found = &*It;
				RememberRecent(Sql, Found);
			}
		}
		if (Found)
		{
			Taken.Slot = &Found->second;
			Taken.Generation = Generation;
			if (!Found->second.Free.empty())
			{
				Taken.Statement = std::move(Found->second.Free.back());
				Found->second.Free.pop_back();
				--Held;
				return Taken;
			}
		}
	}
	Taken.Statement = std::make_unique<FSQLitePreparedStatement>(Db, Sql, ESQLitePreparedStatementFlags::Persistent);
	if (!Taken.Statement->IsValid())
	{
		Taken.Statement.reset();
	}
	return Taken;
}

void FDbStatementCache::GiveBack(FTaken&& Taken)
{
	if (!Taken.Statement || !Taken.Slot || !Taken.Statement->Reset())
	{
		return;
	}
	FScopeLock Guard(&Lock);
	if (Held >= MaxCachedStatements || Taken.Generation != Generation)
	{
		return;
	}
	Taken.Slot->Free.push_back(std::move(Taken.Statement));
	++Held;
}

void FDbStatementCache::Clear()
{
	// The statements are finalised after the cache's lock is released: finalising takes the
	// connection's lock, which a use holds while it takes the cache's.
	FSlots Finalised;
	FScopeLock Guard(&Lock);
	Finalised.swap(Slots);
	for (FRecent (&Set)[RecentWays] : Recent)
	{
		for (FRecent& Entry : Set)
		{
			Entry = FRecent();
		}
	}
	Held = 0;
	++Generation;
}

bool DbExec(FVornicDatabaseManager& Db, const TCHAR* Sql, TArrayView<const FDbParam> Params)
{
	FCachedUse Use{Db.StatementCache(), Db.StatementCache().Take(Db, Sql)};
	bool bDone = false;
	if (Use.Taken.Statement)
	{
		// The run's many calls into SQLite (a bind per parameter, the steps) take the
		// connection's lock once.
		const FSQLiteDatabase::FScopedLock Connection(Db);
		bDone = BindAll(*Use.Taken.Statement, Params) && Use.Taken.Statement->Execute();
	}
	if (!bDone)
	{
		FDbStatementFailures::Note(Db);
	}
	return bDone;
}

int64 DbQuery(FVornicDatabaseManager& Db, const TCHAR* Sql, TArrayView<const FDbParam> Params, FDbRowFunc OnRow)
{
	FCachedUse Use{Db.StatementCache(), Db.StatementCache().Take(Db, Sql)};
	int64 Rows = INDEX_NONE;
	if (Use.Taken.Statement)
	{
		// As in DbExec, and the column reads of every row too: OnRow runs under the connection's
		// lock (it may use the connection again on this thread; other threads wait).
		const FSQLiteDatabase::FScopedLock Connection(Db);
		if (BindAll(*Use.Taken.Statement, Params))
		{
			Rows = Use.Taken.Statement->Execute([&OnRow](const FSQLitePreparedStatement& Row)
			{
				OnRow(Row);
				return ESQLitePreparedStatementExecuteRowResult::Continue;
			});
		}
	}
	if (Rows == INDEX_NONE)
	{
		FDbStatementFailures::Note(Db);
	}
	return Rows;
}

FString DbText(const FSQLitePreparedStatement& Row, const TCHAR* Column)
{
	FString Value;
	Row.GetColumnValueByName(Column, Value);
	return Value;
}

int64 DbInt(const FSQLitePreparedStatement& Row, const TCHAR* Column)
{
	int64 Value = 0;
	Row.GetColumnValueByName(Column, Value);
	return Value;
}

bool DbHasColumn(const FSQLitePreparedStatement& Row, const TCHAR* Column)
{
	return Row.GetColumnIndexByName(Column) != INDEX_NONE;
}

namespace
{
// The savepoint statements of one nesting depth ("SAVEPOINT vornic_sp_N", its release and its
// rollback), composed once for the usual depths.
struct FSavepointTexts
{
	FString Begin;
	FString Release;
	FString RollbackTo;
	explicit FSavepointTexts(int32 Depth)
	{
		const FString Name = FString::Printf(TEXT("vornic_sp_%d"), Depth);
		Begin = TEXT("SAVEPOINT ") + Name;
		Release = TEXT("RELEASE SAVEPOINT ") + Name;
		RollbackTo = TEXT("ROLLBACK TO SAVEPOINT ") + Name;
	}
};

const FSavepointTexts& SavepointTexts(int32 Depth)
{
	constexpr int32 Composed = 16;
	static const TArray<FSavepointTexts> Usual = []()
	{
		TArray<FSavepointTexts> Made;
		for (int32 Level = 1; Level <= Composed; ++Level)
		{
			Made.Emplace(Level);
		}
		return Made;
	}();
	if (Depth >= 1 && Depth <= Composed)
	{
		return Usual[Depth - 1];
	}
	// Deeper nesting (never in practice) composes its texts per thread.
	thread_local std::map<int32, FSavepointTexts> Deeper;
	return Deeper.try_emplace(Depth, Depth).first->second;
}
} // namespace

FVornicDatabaseTransaction::FVornicDatabaseTransaction(FVornicDatabaseManager& InManager)
	: Manager(InManager)
{
	Manager.Lock.Lock();
	// Savepoints are named by their nesting depth, so that their statements repeat and are compiled
	// once; the manager's lock makes the depth this thread's own.
	Depth = ++Manager.SavepointDepth;
	bStarted = Manager.IsValid() && DbExec(Manager, *SavepointTexts(Depth).Begin, {});
	FailuresAtStart = FDbStatementFailures::Count(Manager);
}

FVornicDatabaseTransaction::~FVornicDatabaseTransaction()
{
	if (bStarted && !bFinished)
	{
		if (FDbStatementFailures::Count(Manager) != FailuresAtStart)
		{
			Rollback();
		}
		else
		{
			Commit();
		}
	}
	--Manager.SavepointDepth;
	Manager.Lock.Unlock();
}

bool FVornicDatabaseTransaction::Commit()
{
	if (!bStarted || bFinished)
	{
		return false;
	}
	bFinished = true;
	return DbExec(Manager, *SavepointTexts(Depth).Release, {});
}

bool FVornicDatabaseTransaction::Finish(bool bResult)
{
	const bool bClean = FDbStatementFailures::Count(Manager) == FailuresAtStart;
	if (!bStarted || bFinished)
	{
		// Nothing of its own to keep or undo: the statements stood alone.
		return bResult && bClean;
	}
	if (bResult && bClean)
	{
		return Commit();
	}
	Rollback();
	return false;
}

void FVornicDatabaseTransaction::Rollback()
{
	if (!bStarted || bFinished)
	{
		return;
	}
	bFinished = true;
	DbExec(Manager, *SavepointTexts(Depth).RollbackTo, {});
	DbExec(Manager, *SavepointTexts(Depth).Release, {});
}

FString DbLikeContains(const FString& Text)
{
	FString Pattern(TEXT("%"));
	for (int32 Index = 0; Index < Text.Len(); ++Index)
	{
		const TCHAR Ch = Text[Index];
		if (Ch == TEXT('%') || Ch == TEXT('_') || Ch == TEXT('\\'))
		{
			Pattern.AppendChar(TEXT('\\'));
		}
		Pattern.AppendChar(Ch);
	}
	Pattern.AppendChar(TEXT('%'));
	return Pattern;
}

bool DbMakePrivateDirectory(const FString& Path)
{
	std::string Full(FTCHARToUTF8(*Path).Get());
	while (Full.size() > 1 && Full.back() == '/')
	{
		Full.pop_back();
	}
	if (Full.empty())
	{
		return false;
	}
	for (size_t Pos = 1; Pos <= Full.size(); ++Pos)
	{
		if (Pos == Full.size() || Full[Pos] == '/')
		{
			const std::string Part = Full.substr(0, Pos);
			if (::mkdir(Part.c_str(), 0700) != 0 && errno != EEXIST)
			{
				return false;
			}
		}
	}
	struct stat Info;
	return ::stat(Full.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

bool DbCreatePrivateFileExclusive(const FString& Path)
{
	const int Descriptor = ::open(FTCHARToUTF8(*Path).Get(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
	if (Descriptor < 0)
	{
		return false;
	}
	::close(Descriptor);
	return true;
}

bool DbCopyFileExclusive(const FString& Source, const FString& Target)
{
	const int In = ::open(FTCHARToUTF8(*Source).Get(), O_RDONLY | O_CLOEXEC);
	if (In < 0)
	{
		return false;
	}
	const int Out = ::open(FTCHARToUTF8(*Target).Get(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
	if (Out < 0)
	{
		::close(In);
		return false;
	}
	bool bOk = true;
	char Buffer[65536];
	for (;;)
	{
		const ssize_t Read = ::read(In, Buffer, sizeof(Buffer));
		if (Read == 0)
		{
			break;
		}
		if (Read < 0)
		{
			if (errno == EINTR)
			{
				continue;
			}
			bOk = false;
			break;
		}
		ssize_t Written = 0;
		while (Written < Read)
		{
			const ssize_t Step = ::write(Out, Buffer + Written, static_cast<size_t>(Read - Written));
			if (Step < 0)
			{
				if (errno == EINTR)
				{
					continue;
				}
				bOk = false;
				break;
			}
			Written += Step;
		}
		if (!bOk)
		{
			break;
		}
	}
	bOk = (::close(Out) == 0) && bOk;
	::close(In);
	if (!bOk)
	{
		::unlink(FTCHARToUTF8(*Target).Get());
	}
	return bOk;
}
