#include "VornicDatabaseInternal.h"

#include "Managers/VornicDatabaseManager.h"
#include "SQLitePreparedStatement.h"

#include <atomic>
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
	static std::atomic<uint32> Counter{0};
	Manager.Lock.Lock();
	Name = FString::Printf(TEXT("vornic_sp_%u"), Counter.fetch_add(1) + 1);
	bStarted = Manager.IsValid() && Manager.Execute(*FString::Printf(TEXT("SAVEPOINT %s"), *Name));
}

FVornicDatabaseTransaction::~FVornicDatabaseTransaction()
{
	if (bStarted && !bFinished)
	{
		Commit();
	}
	Manager.Lock.Unlock();
}

bool FVornicDatabaseTransaction::Commit()
{
	if (!bStarted || bFinished)
	{
		return false;
	}
	bFinished = true;
	return Manager.Execute(*FString::Printf(TEXT("RELEASE SAVEPOINT %s"), *Name));
}

void FVornicDatabaseTransaction::Rollback()
{
	if (!bStarted || bFinished)
	{
		return;
	}
	bFinished = true;
	Manager.Execute(*FString::Printf(TEXT("ROLLBACK TO SAVEPOINT %s"), *Name));
	Manager.Execute(*FString::Printf(TEXT("RELEASE SAVEPOINT %s"), *Name));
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
