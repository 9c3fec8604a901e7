// Temporary folders and small database helpers for the core module's tests.
#pragma once

#include "CoreMinimal.h"
#include "SQLiteDatabase.h"
#include "SQLitePreparedStatement.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

// A private temporary folder removed with everything in it when the test ends.
class FTestFolder
{
public:
	FTestFolder()
	{
		std::string Pattern = (std::filesystem::temp_directory_path() / "vornic-core-XXXXXX").string();
		Path = mkdtemp(Pattern.data()) ? Pattern : std::string();
	}
	~FTestFolder()
	{
		std::error_code Error;
		if (!Path.empty())
		{
			std::filesystem::remove_all(Path, Error);
		}
	}
	FString Dir() const { return FString(UTF8_TO_TCHAR(Path.c_str())) + TEXT("/"); }
	std::string Std() const { return Path; }

private:
	std::string Path;
};

inline std::string ReadFixture(const char* Name)
{
	const char* Folder = std::getenv("VORNIC_CORE_FIXTURES");
	std::string Full = std::string(Folder ? Folder : VORNIC_TEST_DIR "/Fixtures") + "/" + Name;
	FILE* File = std::fopen(Full.c_str(), "rb");
	std::string Text;
	if (File)
	{
		char Buffer[4096];
		size_t Read;
		while ((Read = std::fread(Buffer, 1, sizeof(Buffer), File)) > 0)
		{
			Text.append(Buffer, Read);
		}
		std::fclose(File);
	}
	return Text;
}

// One integer of a query on a separate connection (closed again at once).
inline int64 QueryInt(const FString& File, const TCHAR* Sql)
{
	FSQLiteDatabase Db;
	int64 Value = -12345;
	if (Db.Open(*File, ESQLiteDatabaseOpenMode::ReadOnly))
	{
		Db.Execute(Sql, [&Value](const FSQLitePreparedStatement& Row)
		{
			Row.GetColumnValueByIndex(0, Value);
			return ESQLitePreparedStatementExecuteRowResult::Stop;
		});
		Db.Close();
	}
	return Value;
}

// Writes a database file from an SQL fixture.
inline void MakeFixtureFile(const FString& File, const char* Fixture)
{
	FSQLiteDatabase Db;
	ASSERT_TRUE(Db.Open(*File, ESQLiteDatabaseOpenMode::ReadWriteCreate));
	const std::string Sql = ReadFixture(Fixture);
	ASSERT_FALSE(Sql.empty()) << Fixture;
	ASSERT_TRUE(Db.Execute(UTF8_TO_TCHAR(Sql.c_str()))) << TCHAR_TO_UTF8(*Db.GetLastError());
	Db.Close();
}
