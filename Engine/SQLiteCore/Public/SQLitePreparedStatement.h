// A compiled SQLite statement: values are bound as parameters (1-based, as in SQL text such as
// "?1", ":name", "@name" or "$name"), rows are stepped through and column values read (0-based).
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/ArrayView.h"
#include "Containers/UnrealString.h"
#include "Internationalization/Text.h"
#include "Misc/DateTime.h"
#include "Misc/Guid.h"
#include "SQLiteTypes.h"
#include "Templates/Function.h"
#include "UObject/NameTypes.h"

#include <utility>

struct sqlite3_stmt;
class FSQLiteDatabase;

class SQLITECORE_API FSQLitePreparedStatement
{
public:
	FSQLitePreparedStatement() = default;
	// Compiles one statement on the database; IsValid tells whether that worked.
	FSQLitePreparedStatement(FSQLiteDatabase& InDatabase, const TCHAR* InStatement,
		ESQLitePreparedStatementFlags InFlags = ESQLitePreparedStatementFlags::None);
	~FSQLitePreparedStatement();

	FSQLitePreparedStatement(FSQLitePreparedStatement&& Other) noexcept;
	FSQLitePreparedStatement& operator=(FSQLitePreparedStatement&& Other) noexcept;
	FSQLitePreparedStatement(const FSQLitePreparedStatement&) = delete;
	FSQLitePreparedStatement& operator=(const FSQLitePreparedStatement&) = delete;

	// Compiles InStatement (exactly one statement; trailing text other than blanks, ';' and
	// comments is refused), replacing any statement held before.
	bool Create(FSQLiteDatabase& InDatabase, const TCHAR* InStatement,
		ESQLitePreparedStatementFlags InFlags = ESQLitePreparedStatementFlags::None);
	// Releases the compiled statement.
	bool Destroy();
	bool IsValid() const { return Statement != nullptr; }
	bool IsActive() const { return IsValid(); }

	// Rewinds the statement so that it runs again; bindings are kept.
	bool Reset();
	// Sets every parameter back to null.
	bool ClearBindings();

	// 1-based index of a named parameter (the name with its prefix, e.g. ":id"), or 0 when unknown.
	int32 GetBindingIndexByName(const TCHAR* InBindingName) const;
	// The largest parameter index of the statement ("?3" makes it at least 3); 0 without parameters.
	int32 GetBindingCount() const;

	bool SetBindingValueByIndex(int32 InBindingIndex, int8 InValue) { return BindInt64(InBindingIndex, InValue); }
	bool SetBindingValueByIndex(int32 InBindingIndex, uint8 InValue) { return BindInt64(InBindingIndex, InValue); }
	bool SetBindingValueByIndex(int32 InBindingIndex, int16 InValue) { return BindInt64(InBindingIndex, InValue); }
	bool SetBindingValueByIndex(int32 InBindingIndex, uint16 InValue) { return BindInt64(InBindingIndex, InValue); }
	bool SetBindingValueByIndex(int32 InBindingIndex, int32 InValue) { return BindInt64(InBindingIndex, InValue); }
	bool SetBindingValueByIndex(int32 InBindingIndex, uint32 InValue) { return BindInt64(InBindingIndex, InValue); }
	bool SetBindingValueByIndex(int32 InBindingIndex, int64 InValue) { return BindInt64(InBindingIndex, InValue); }
	// Stored as the int64 of the same bits; reading back as uint64 gives the value again.
	bool SetBindingValueByIndex(int32 InBindingIndex, uint64 InValue) { return BindInt64(InBindingIndex, static_cast<int64>(InValue)); }
	bool SetBindingValueByIndex(int32 InBindingIndex, float InValue) { return BindDouble(InBindingIndex, InValue); }
	bool SetBindingValueByIndex(int32 InBindingIndex, double InValue) { return BindDouble(InBindingIndex, InValue); }
	bool SetBindingValueByIndex(int32 InBindingIndex, bool InValue) { return BindInt64(InBindingIndex, InValue ? 1 : 0); }
	bool SetBindingValueByIndex(int32 InBindingIndex, const TCHAR* InValue);
	// UTF-8 text.
	bool SetBindingValueByIndex(int32 InBindingIndex, const ANSICHAR* InValue);
	bool SetBindingValueByIndex(int32 InBindingIndex, const FString& InValue) { return BindText(InBindingIndex, *InValue, InValue.Len()); }
	bool SetBindingValueByIndex(int32 InBindingIndex, const FName& InValue);
	bool SetBindingValueByIndex(int32 InBindingIndex, const FText& InValue) { return SetBindingValueByIndex(InBindingIndex, InValue.ToString()); }
	// A blob; with bCopy false the bytes must stay alive until the statement is reset or destroyed.
	bool SetBindingValueByIndex(int32 InBindingIndex, TArrayView<const uint8> InBlobData, bool bCopy = true);
	// A 16-byte blob.
	bool SetBindingValueByIndex(int32 InBindingIndex, const FGuid& InValue);
	// Seconds since 1970-01-01 UTC.
	bool SetBindingValueByIndex(int32 InBindingIndex, const FDateTime& InValue) { return BindInt64(InBindingIndex, InValue.ToUnixTimestamp()); }
	// Null.
	bool SetBindingValueByIndex(int32 InBindingIndex);

	template <typename... ArgTypes>
	bool SetBindingValueByName(const TCHAR* InBindingName, ArgTypes&&... InValue)
	{
		const int32 Index = GetBindingIndexByName(InBindingName);
		return Index > 0 && SetBindingValueByIndex(Index, std::forward<ArgTypes>(InValue)...);
	}

	// Runs one step.
	ESQLitePreparedStatementStepResult Step();
	// Runs the statement to its end; true when it finished without error.
	bool Execute();
	// Runs the statement, calling InCallback for every row; the number of rows seen, or INDEX_NONE
	// when a step failed or the callback returned Error. Stop ends early and counts that row.
	int64 Execute(TFunctionRef<ESQLitePreparedStatementExecuteRowResult(const FSQLitePreparedStatement&)> InCallback);

	TArray<FString> GetColumnNames() const;
	int32 GetColumnCount() const;
	// 0-based index of the column of that name (exact match first, then ignoring case), or INDEX_NONE.
	int32 GetColumnIndexByName(const TCHAR* InColumnName) const;
	bool GetColumnTypeByIndex(int32 InColumnIndex, ESQLiteColumnType& OutColumnType) const;
	bool GetColumnTypeByName(const TCHAR* InColumnName, ESQLiteColumnType& OutColumnType) const
	{
		const int32 Index = GetColumnIndexByName(InColumnName);
		return Index != INDEX_NONE && GetColumnTypeByIndex(Index, OutColumnType);
	}
	bool GetColumnType(int32 InColumnIndex, ESQLiteColumnType& OutColumnType) const { return GetColumnTypeByIndex(InColumnIndex, OutColumnType); }

	// Values of the current row. A null value reads as 0, empty text or an empty blob. False when
	// the statement is not valid or the index is out of range.
	bool GetColumnValueByIndex(int32 InColumnIndex, int8& OutValue) const { return GetIntegerAs(InColumnIndex, OutValue); }
	bool GetColumnValueByIndex(int32 InColumnIndex, uint8& OutValue) const { return GetIntegerAs(InColumnIndex, OutValue); }
	bool GetColumnValueByIndex(int32 InColumnIndex, int16& OutValue) const { return GetIntegerAs(InColumnIndex, OutValue); }
	bool GetColumnValueByIndex(int32 InColumnIndex, uint16& OutValue) const { return GetIntegerAs(InColumnIndex, OutValue); }
	bool GetColumnValueByIndex(int32 InColumnIndex, int32& OutValue) const { return GetIntegerAs(InColumnIndex, OutValue); }
	bool GetColumnValueByIndex(int32 InColumnIndex, uint32& OutValue) const { return GetIntegerAs(InColumnIndex, OutValue); }
	bool GetColumnValueByIndex(int32 InColumnIndex, int64& OutValue) const { return GetInt64(InColumnIndex, OutValue); }
	bool GetColumnValueByIndex(int32 InColumnIndex, uint64& OutValue) const { return GetIntegerAs(InColumnIndex, OutValue); }
	bool GetColumnValueByIndex(int32 InColumnIndex, float& OutValue) const;
	bool GetColumnValueByIndex(int32 InColumnIndex, double& OutValue) const;
	bool GetColumnValueByIndex(int32 InColumnIndex, bool& OutValue) const;
	bool GetColumnValueByIndex(int32 InColumnIndex, FString& OutValue) const;
	bool GetColumnValueByIndex(int32 InColumnIndex, FName& OutValue) const;
	bool GetColumnValueByIndex(int32 InColumnIndex, FText& OutValue) const;
	bool GetColumnValueByIndex(int32 InColumnIndex, TArray<uint8>& OutValue) const;
	// A 16-byte blob, or GUID text.
	bool GetColumnValueByIndex(int32 InColumnIndex, FGuid& OutValue) const;
	// Seconds since 1970-01-01 UTC.
	bool GetColumnValueByIndex(int32 InColumnIndex, FDateTime& OutValue) const;

	template <typename ValueType>
	bool GetColumnValueByName(const TCHAR* InColumnName, ValueType& OutValue) const
	{
		const int32 Index = GetColumnIndexByName(InColumnName);
		return Index != INDEX_NONE && GetColumnValueByIndex(Index, OutValue);
	}

	// The error message of the statement's connection.
	FString GetLastError() const;

private:
	bool BindInt64(int32 InBindingIndex, int64 InValue);
	bool BindDouble(int32 InBindingIndex, double InValue);
	bool BindText(int32 InBindingIndex, const TCHAR* InValue, int32 InLen);
	bool GetInt64(int32 InColumnIndex, int64& OutValue) const;

	template <typename IntType>
	bool GetIntegerAs(int32 InColumnIndex, IntType& OutValue) const
	{
		int64 Value = 0;
		if (!GetInt64(InColumnIndex, Value))
		{
			return false;
		}
		OutValue = static_cast<IntType>(Value);
		return true;
	}

	sqlite3_stmt* Statement = nullptr;
	// The column names, read once per compiled form of the statement (SQLite compiles it again
	// when the schema changes, which gives the names new storage): NamesOf tells which.
	mutable TArray<FString> ColumnNames;
	mutable const char* NamesOf = nullptr;
};
