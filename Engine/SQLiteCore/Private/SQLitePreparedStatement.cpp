#include "SQLitePreparedStatement.h"

#include <cstring>

#include "Containers/StringConv.h"
#include "Logging/LogMacros.h"
#include "Templates/UnrealTemplate.h"
#include "SQLiteDatabase.h"

#include <sqlite3.h>

DEFINE_LOG_CATEGORY_STATIC(LogSQLiteStatement, Log, All);

namespace
{
	FString Utf8ToString(const char* Text, int32 Bytes)
	{
		if (!Text || Bytes <= 0)
		{
			return FString();
		}
		return FString(Bytes, Text);
	}

	void WriteLittleEndian(uint32 Value, uint8* Out)
	{
		Out[0] = static_cast<uint8>(Value);
		Out[1] = static_cast<uint8>(Value >> 8);
		Out[2] = static_cast<uint8>(Value >> 16);
		Out[3] = static_cast<uint8>(Value >> 24);
	}

	uint32 ReadLittleEndian(const uint8* In)
	{
		return uint32(In[0]) | (uint32(In[1]) << 8) | (uint32(In[2]) << 16) | (uint32(In[3]) << 24);
	}
}

FSQLitePreparedStatement::FSQLitePreparedStatement(FSQLiteDatabase& InDatabase, const TCHAR* InStatement, ESQLitePreparedStatementFlags InFlags)
{
	Create(InDatabase, InStatement, InFlags);
}

FSQLitePreparedStatement::~FSQLitePreparedStatement()
{
	Destroy();
}

FSQLitePreparedStatement::FSQLitePreparedStatement(FSQLitePreparedStatement&& Other) noexcept
	: Statement(Other.Statement)
{
	Other.Statement = nullptr;
	Other.NamesOf = nullptr;
}

FSQLitePreparedStatement& FSQLitePreparedStatement::operator=(FSQLitePreparedStatement&& Other) noexcept
{
	if (this != &Other)
	{
		Destroy();
		Statement = Other.Statement;
		Other.Statement = nullptr;
		Other.NamesOf = nullptr;
	}
	return *this;
}

bool FSQLitePreparedStatement::Create(FSQLiteDatabase& InDatabase, const TCHAR* InStatement, ESQLitePreparedStatementFlags InFlags)
{
	Destroy();
	if (!InDatabase.Database || !InStatement)
	{
		return false;
	}
	const FTCHARToUTF8 Text(InStatement);
	const unsigned int PrepareFlags = EnumHasAnyFlags(InFlags, ESQLitePreparedStatementFlags::Persistent) ? SQLITE_PREPARE_PERSISTENT : 0;
	sqlite3_stmt* Compiled = nullptr;
	const char* Tail = nullptr;
	if (sqlite3_prepare_v3(InDatabase.Database, Text.Get(), Text.Length() + 1, PrepareFlags, &Compiled, &Tail) != SQLITE_OK || !Compiled)
	{
		sqlite3_finalize(Compiled);
		UE_LOG(LogSQLiteStatement, Verbose, TEXT("Statement not compiled: %s"), *InDatabase.GetLastError());
		return false;
	}
	// One statement only: whatever follows it must compile to nothing (blanks, ';', comments).
	if (Tail && *Tail)
	{
		sqlite3_stmt* Extra = nullptr;
		const int TailResult = sqlite3_prepare_v2(InDatabase.Database, Tail, -1, &Extra, nullptr);
		if (TailResult != SQLITE_OK || Extra)
		{
			sqlite3_finalize(Extra);
			sqlite3_finalize(Compiled);
			UE_LOG(LogSQLiteStatement, Verbose, TEXT("Statement refused: it holds more than one statement."));
			return false;
		}
	}
	Statement = Compiled;
	return true;
}

bool FSQLitePreparedStatement::Destroy()
{
	if (!Statement)
	{
		return false;
	}
	sqlite3_finalize(Statement);
	Statement = nullptr;
	NamesOf = nullptr;
	ColumnNames.Reset();
	return true;
}

bool FSQLitePreparedStatement::Reset()
{
	if (!Statement)
	{
		return false;
	}
	// The answer repeats the last step's failure; the rewind itself always happens.
	sqlite3_reset(Statement);
	return true;
}

bool FSQLitePreparedStatement::ClearBindings()
{
	return Statement && sqlite3_clear_bindings(Statement) == SQLITE_OK;
}

int32 FSQLitePreparedStatement::GetBindingCount() const
{
	return Statement ? sqlite3_bind_parameter_count(Statement) : 0;
}

int32 FSQLitePreparedStatement::GetBindingIndexByName(const TCHAR* InBindingName) const
{
	if (!Statement || !InBindingName)
	{
		return 0;
	}
	return sqlite3_bind_parameter_index(Statement, FTCHARToUTF8(InBindingName).Get());
}

bool FSQLitePreparedStatement::BindInt64(int32 InBindingIndex, int64 InValue)
{
	return Statement && sqlite3_bind_int64(Statement, InBindingIndex, InValue) == SQLITE_OK;
}

bool FSQLitePreparedStatement::BindDouble(int32 InBindingIndex, double InValue)
{
	return Statement && sqlite3_bind_double(Statement, InBindingIndex, InValue) == SQLITE_OK;
}

bool FSQLitePreparedStatement::BindText(int32 InBindingIndex, const TCHAR* InValue, int32 InLen)
{
	if (!Statement)
	{
		return false;
	}
	if (!InValue || InLen <= 0)
	{
		// An empty text needs neither a conversion nor a copy.
		return sqlite3_bind_text64(Statement, InBindingIndex, "", 0, SQLITE_STATIC, SQLITE_UTF8) == SQLITE_OK;
	}
	// A short ASCII text (as most bound values are) is its own UTF-8: it is narrowed on the stack
	// instead of into a string of its own, as sqlite copies it anyway.
	constexpr int32 ShortText = 128;
	if (InLen <= ShortText)
	{
		// Narrowed in one pass without a test per character; the units' combined bits tell after
		// it whether all of them were ASCII.
		char Narrow[ShortText];
		uint32 Bits = 0;
		for (int32 Index = 0; Index < InLen; ++Index)
		{
			Bits |= static_cast<uint32>(InValue[Index]);
			Narrow[Index] = static_cast<char>(InValue[Index]);
		}
		if (Bits < 0x80)
		{
			return sqlite3_bind_text64(Statement, InBindingIndex, Narrow, static_cast<sqlite3_uint64>(InLen), SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
		}
	}
	const FTCHARToUTF8 Text(InValue, InLen);
	return sqlite3_bind_text64(Statement, InBindingIndex, Text.Get(), static_cast<sqlite3_uint64>(Text.Length()),
		SQLITE_TRANSIENT, SQLITE_UTF8) == SQLITE_OK;
}

bool FSQLitePreparedStatement::SetBindingValueByIndex(int32 InBindingIndex, const TCHAR* InValue)
{
	return BindText(InBindingIndex, InValue, UE::Core::Private::TerminatedLength(InValue));
}

bool FSQLitePreparedStatement::SetBindingValueByIndex(int32 InBindingIndex, const ANSICHAR* InValue)
{
	return Statement && sqlite3_bind_text(Statement, InBindingIndex, InValue ? InValue : "", -1, SQLITE_TRANSIENT) == SQLITE_OK;
}

bool FSQLitePreparedStatement::SetBindingValueByIndex(int32 InBindingIndex, const FName& InValue)
{
	return SetBindingValueByIndex(InBindingIndex, InValue.ToString());
}

bool FSQLitePreparedStatement::SetBindingValueByIndex(int32 InBindingIndex, TArrayView<const uint8> InBlobData, bool bCopy)
{
	if (!Statement)
	{
		return false;
	}
	if (InBlobData.Num() == 0)
	{
		// A null pointer would bind null; an empty blob is what was asked for.
		return sqlite3_bind_zeroblob(Statement, InBindingIndex, 0) == SQLITE_OK;
	}
	return sqlite3_bind_blob64(Statement, InBindingIndex, InBlobData.GetData(), static_cast<sqlite3_uint64>(InBlobData.Num()),
		bCopy ? SQLITE_TRANSIENT : SQLITE_STATIC) == SQLITE_OK;
}

bool FSQLitePreparedStatement::SetBindingValueByIndex(int32 InBindingIndex, const FGuid& InValue)
{
	uint8 Bytes[16];
	for (int32 Part = 0; Part < 4; ++Part)
	{
		WriteLittleEndian(InValue[Part], Bytes + Part * 4);
	}
	return SetBindingValueByIndex(InBindingIndex, TArrayView<const uint8>(Bytes, 16), true);
}

bool FSQLitePreparedStatement::SetBindingValueByIndex(int32 InBindingIndex)
{
	return Statement && sqlite3_bind_null(Statement, InBindingIndex) == SQLITE_OK;
}

ESQLitePreparedStatementStepResult FSQLitePreparedStatement::Step()
{
	if (!Statement)
	{
		return ESQLitePreparedStatementStepResult::Error;
	}
	switch (sqlite3_step(Statement) & 0xff)
	{
	case SQLITE_ROW:
		return ESQLitePreparedStatementStepResult::Row;
	case SQLITE_DONE:
		return ESQLitePreparedStatementStepResult::Done;
	case SQLITE_BUSY:
	case SQLITE_LOCKED:
		return ESQLitePreparedStatementStepResult::Busy;
	default:
		return ESQLitePreparedStatementStepResult::Error;
	}
}

bool FSQLitePreparedStatement::Execute()
{
	ESQLitePreparedStatementStepResult Result;
	do
	{
		Result = Step();
	} while (Result == ESQLitePreparedStatementStepResult::Row);
	return Result == ESQLitePreparedStatementStepResult::Done;
}

int64 FSQLitePreparedStatement::Execute(TFunctionRef<ESQLitePreparedStatementExecuteRowResult(const FSQLitePreparedStatement&)> InCallback)
{
	int64 Rows = 0;
	for (;;)
	{
		const ESQLitePreparedStatementStepResult Result = Step();
		if (Result == ESQLitePreparedStatementStepResult::Done)
		{
			return Rows;
		}
		if (Result != ESQLitePreparedStatementStepResult::Row)
		{
			return INDEX_NONE;
		}
		++Rows;
		switch (InCallback(*this))
		{
		case ESQLitePreparedStatementExecuteRowResult::Continue:
			break;
		case ESQLitePreparedStatementExecuteRowResult::Stop:
			return Rows;
		case ESQLitePreparedStatementExecuteRowResult::Error:
			return INDEX_NONE;
		}
	}
}

int32 FSQLitePreparedStatement::GetColumnCount() const
{
	return Statement ? sqlite3_column_count(Statement) : 0;
}

TArray<FString> FSQLitePreparedStatement::GetColumnNames() const
{
	TArray<FString> Names;
	const int32 Count = GetColumnCount();
	Names.Reserve(Count);
	for (int32 Index = 0; Index < Count; ++Index)
	{
		const char* Name = sqlite3_column_name(Statement, Index);
		Names.Add(Name ? Utf8ToString(Name, UE::Core::Private::TerminatedLength(Name)) : FString());
	}
	return Names;
}

int32 FSQLitePreparedStatement::GetColumnIndexByName(const TCHAR* InColumnName) const
{
	if (!Statement || !InColumnName)
	{
		return INDEX_NONE;
	}
	// The names are read from SQLite (each read takes the connection's lock) only when the
	// statement's compiled form is new.
	const int32 Count = GetColumnCount();
	const char* First = Count > 0 ? sqlite3_column_name(Statement, 0) : nullptr;
	if (NamesOf != First || ColumnNames.Num() != Count)
	{
		ColumnNames.Reset(Count);
		for (int32 Index = 0; Index < Count; ++Index)
		{
			const char* Name = sqlite3_column_name(Statement, Index);
			ColumnNames.Add(Name ? Utf8ToString(Name, UE::Core::Private::TerminatedLength(Name)) : FString());
		}
		NamesOf = First;
	}
	for (int32 Index = 0; Index < Count; ++Index)
	{
		if (ColumnNames[Index].Equals(InColumnName, ESearchCase::CaseSensitive))
		{
			return Index;
		}
	}
	// SQL names ignore (ASCII) case.
	const FTCHARToUTF8 Wanted(InColumnName);
	for (int32 Index = 0; Index < Count; ++Index)
	{
		const char* Name = sqlite3_column_name(Statement, Index);
		if (Name && sqlite3_stricmp(Name, Wanted.Get()) == 0)
		{
			return Index;
		}
	}
	return INDEX_NONE;
}

namespace
{
	// A column of the current row can be read: the statement holds a row and the index is in range.
	bool CanRead(sqlite3_stmt* Statement, int32 Index)
	{
		return Statement && Index >= 0 && Index < sqlite3_data_count(Statement);
	}
}

bool FSQLitePreparedStatement::GetColumnTypeByIndex(int32 InColumnIndex, ESQLiteColumnType& OutColumnType) const
{
	if (!CanRead(Statement, InColumnIndex))
	{
		return false;
	}
	switch (sqlite3_column_type(Statement, InColumnIndex))
	{
	case SQLITE_INTEGER: OutColumnType = ESQLiteColumnType::Integer; break;
	case SQLITE_FLOAT: OutColumnType = ESQLiteColumnType::Float; break;
	case SQLITE_TEXT: OutColumnType = ESQLiteColumnType::String; break;
	case SQLITE_BLOB: OutColumnType = ESQLiteColumnType::Blob; break;
	default: OutColumnType = ESQLiteColumnType::Null; break;
	}
	return true;
}

bool FSQLitePreparedStatement::GetInt64(int32 InColumnIndex, int64& OutValue) const
{
	if (!CanRead(Statement, InColumnIndex))
	{
		return false;
	}
	OutValue = sqlite3_column_int64(Statement, InColumnIndex);
	return true;
}

bool FSQLitePreparedStatement::GetColumnValueByIndex(int32 InColumnIndex, float& OutValue) const
{
	double Value = 0.0;
	if (!GetColumnValueByIndex(InColumnIndex, Value))
	{
		return false;
	}
	OutValue = static_cast<float>(Value);
	return true;
}

bool FSQLitePreparedStatement::GetColumnValueByIndex(int32 InColumnIndex, double& OutValue) const
{
	if (!CanRead(Statement, InColumnIndex))
	{
		return false;
	}
	OutValue = sqlite3_column_double(Statement, InColumnIndex);
	return true;
}

bool FSQLitePreparedStatement::GetColumnValueByIndex(int32 InColumnIndex, bool& OutValue) const
{
	int64 Value = 0;
	if (!GetInt64(InColumnIndex, Value))
	{
		return false;
	}
	OutValue = Value != 0;
	return true;
}

bool FSQLitePreparedStatement::GetColumnValueByIndex(int32 InColumnIndex, FString& OutValue) const
{
	if (!CanRead(Statement, InColumnIndex))
	{
		return false;
	}
	const char* Text = reinterpret_cast<const char*>(sqlite3_column_text(Statement, InColumnIndex));
	OutValue = Utf8ToString(Text, sqlite3_column_bytes(Statement, InColumnIndex));
	return true;
}

bool FSQLitePreparedStatement::GetColumnValueByIndex(int32 InColumnIndex, FName& OutValue) const
{
	FString Value;
	if (!GetColumnValueByIndex(InColumnIndex, Value))
	{
		return false;
	}
	OutValue = FName(Value);
	return true;
}

bool FSQLitePreparedStatement::GetColumnValueByIndex(int32 InColumnIndex, FText& OutValue) const
{
	FString Value;
	if (!GetColumnValueByIndex(InColumnIndex, Value))
	{
		return false;
	}
	OutValue = FText::FromString(MoveTemp(Value));
	return true;
}

bool FSQLitePreparedStatement::GetColumnValueByIndex(int32 InColumnIndex, TArray<uint8>& OutValue) const
{
	if (!CanRead(Statement, InColumnIndex))
	{
		return false;
	}
	const uint8* Bytes = static_cast<const uint8*>(sqlite3_column_blob(Statement, InColumnIndex));
	const int32 Count = sqlite3_column_bytes(Statement, InColumnIndex);
	OutValue.Reset();
	if (Bytes && Count > 0)
	{
		OutValue.Append(Bytes, Count);
	}
	return true;
}

bool FSQLitePreparedStatement::GetColumnValueByIndex(int32 InColumnIndex, FGuid& OutValue) const
{
	if (!CanRead(Statement, InColumnIndex))
	{
		return false;
	}
	if (sqlite3_column_type(Statement, InColumnIndex) == SQLITE_TEXT)
	{
		FString Text;
		GetColumnValueByIndex(InColumnIndex, Text);
		return FGuid::Parse(Text, OutValue);
	}
	const uint8* Bytes = static_cast<const uint8*>(sqlite3_column_blob(Statement, InColumnIndex));
	if (!Bytes || sqlite3_column_bytes(Statement, InColumnIndex) != 16)
	{
		return false;
	}
	OutValue = FGuid(ReadLittleEndian(Bytes), ReadLittleEndian(Bytes + 4), ReadLittleEndian(Bytes + 8), ReadLittleEndian(Bytes + 12));
	return true;
}

bool FSQLitePreparedStatement::GetColumnValueByIndex(int32 InColumnIndex, FDateTime& OutValue) const
{
	int64 Seconds = 0;
	if (!GetInt64(InColumnIndex, Seconds))
	{
		return false;
	}
	OutValue = FDateTime::FromUnixTimestamp(Seconds);
	return true;
}

FString FSQLitePreparedStatement::GetLastError() const
{
	if (!Statement)
	{
		return FString();
	}
	const char* Message = sqlite3_errmsg(sqlite3_db_handle(Statement));
	return Utf8ToString(Message, UE::Core::Private::TerminatedLength(Message));
}
