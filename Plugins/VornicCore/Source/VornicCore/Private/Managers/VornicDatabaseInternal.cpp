#include "VornicDatabaseInternal.h"

#include "Managers/VornicDatabaseManager.h"
#include "Misc/ScopeLock.h"
#include "SQLitePreparedStatement.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <string>

namespace
{
bool BindAll(FSQLitePreparedStatement& Statement, const TArray<FDbParam>& Params)
{
	// Statements use numbered placeholders (?1, ?2, ...); a parameter the text does not use is skipped.
	for (int32 Index = 0; Index < Params.Num(); ++Index)
	{
		const int32 Binding = Statement.GetBindingIndexByName(*FString::Printf(TEXT("?%d"), Index + 1));
		if (Binding == 0)
		{
			continue;
		}
		const FDbParam& Param = Params[Index];
		bool bBound = false;
		switch (Param.Kind)
		{
		case FDbParam::EKind::Text: bBound = Statement.SetBindingValueByIndex(Binding, Param.Text); break;
		case FDbParam::EKind::Integer: bBound = Statement.SetBindingValueByIndex(Binding, Param.Integer); break;
		case FDbParam::EKind::Null: bBound = Statement.SetBindingValueByIndex(Binding); break;
		}
		if (!bBound)
		{
			return false;
		}
	}
	return true;
}
} // namespace

bool DbExec(FSQLiteDatabase& Db, const TCHAR* Sql, const TArray<FDbParam>& Params)
{
	FSQLitePreparedStatement Statement = Db.PrepareStatement(Sql);
	return Statement.IsValid() && BindAll(Statement, Params) && Statement.Execute();
}

int64 DbQuery(FSQLiteDatabase& Db, const TCHAR* Sql, const TArray<FDbParam>& Params, FDbRowFunc OnRow)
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

std::basic_string<TCHAR> CacheKey(const TCHAR* Sql)
{
	return std::basic_string<TCHAR>(Sql);
}

// Gives the statement back to the cache when the use ends, however it ends.
struct FCachedUse
{
	FDbStatementCache& Cache;
	const TCHAR* Sql;
	std::unique_ptr<FSQLitePreparedStatement> Statement;
	~FCachedUse()
	{
		if (Statement)
		{
			Cache.GiveBack(Sql, std::move(Statement));
		}
	}
};
} // namespace

FDbStatementCache::~FDbStatementCache()
{
	Clear();
}

std::unique_ptr<FSQLitePreparedStatement> FDbStatementCache::Take(FSQLiteDatabase& Db, const TCHAR* Sql)
{
	{
		FScopeLock Guard(&Lock);
		auto Found = Free.find(CacheKey(Sql));
		if (Found != Free.end() && !Found->second.empty())
		{
			std::unique_ptr<FSQLitePreparedStatement> Statement = std::move(Found->second.back());
			Found->second.pop_back();
			--Held;
			return Statement;
		}
	}
	auto Statement = std::make_unique<FSQLitePreparedStatement>(Db, Sql, ESQLitePreparedStatementFlags::Persistent);
	if (!Statement->IsValid())
	{
		return nullptr;
	}
	return Statement;
}

void FDbStatementCache::GiveBack(const TCHAR* Sql, std::unique_ptr<FSQLitePreparedStatement> Statement)
{
	if (!Statement || !Statement->Reset() || !Statement->ClearBindings())
	{
		return;
	}
	FScopeLock Guard(&Lock);
	if (Held >= MaxCachedStatements)
	{
		return;
	}
	Free[CacheKey(Sql)].push_back(std::move(Statement));
	++Held;
}

void FDbStatementCache::Clear()
{
	FScopeLock Guard(&Lock);
	Free.clear();
	Held = 0;
}

bool DbExec(FVornicDatabaseManager& Db, const TCHAR* Sql, const TArray<FDbParam>& Params)
{
	FCachedUse Use{Db.StatementCache(), Sql, Db.StatementCache().Take(Db, Sql)};
	return Use.Statement && BindAll(*Use.Statement, Params) && Use.Statement->Execute();
}

int64 DbQuery(FVornicDatabaseManager& Db, const TCHAR* Sql, const TArray<FDbParam>& Params, FDbRowFunc OnRow)
{
	FCachedUse Use{Db.StatementCache(), Sql, Db.StatementCache().Take(Db, Sql)};
	if (!Use.Statement || !BindAll(*Use.Statement, Params))
	{
		return INDEX_NONE;
	}
	return Use.Statement->Execute([&OnRow](const FSQLitePreparedStatement& Row)
	{
		OnRow(Row);
		return ESQLitePreparedStatementExecuteRowResult::Continue;
	});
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

FVornicDatabaseTransaction::FVornicDatabaseTransaction(FVornicDatabaseManager& InManager)
	: Manager(InManager)
{
	Manager.Lock.Lock();
	// Savepoints are named by their nesting depth, so that their statements repeat and are compiled
	// once; the manager's lock makes the depth this thread's own.
	Name = FString::Printf(TEXT("vornic_sp_%d"), ++Manager.SavepointDepth);
	bStarted = Manager.IsValid() && DbExec(Manager, *(TEXT("SAVEPOINT ") + Name), {});
}

FVornicDatabaseTransaction::~FVornicDatabaseTransaction()
{
	if (bStarted && !bFinished)
	{
		Commit();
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
	return DbExec(Manager, *(TEXT("RELEASE SAVEPOINT ") + Name), {});
}

void FVornicDatabaseTransaction::Rollback()
{
	if (!bStarted || bFinished)
	{
		return;
	}
	bFinished = true;
	DbExec(Manager, *(TEXT("ROLLBACK TO SAVEPOINT ") + Name), {});
	DbExec(Manager, *(TEXT("RELEASE SAVEPOINT ") + Name), {});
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
