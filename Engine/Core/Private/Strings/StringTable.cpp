/*
 * Keeps tables of key and source string pairs and finds the text to show for a key, translated
 * where a translation exists. CSV text is parsed into a table's map; the registry maps ids to such
 * tables, which are registered by code or loaded on demand from files under the content directory.
 * A display lookup needs the source entry first, then tries the translation tables of the current
 * language's cultures in order. Each table guards its map with its own mutex. The registry's
 * nested calls lock its mutex again on the same thread, so that mutex has to be recursive.
 */
#include "Internationalization/StringTable.h"

#include "Internationalization/Culture.h"
#include "Internationalization/Internationalization.h"
#include "Misc/CappedFile.h"
#include "Misc/Paths.h"

namespace
{
	// String-table files larger than this are refused.
	constexpr int64 MaxTableFileBytes = 64 * 1024 * 1024;

	// Reads a text file as UTF-8 (BOM skipped) or UTF-16 with a BOM.
	bool LoadTextFile(const FString& Path, FString& Out)
	{
		return FCappedFile::LoadText(Path, MaxTableFileBytes, Out) == ECappedFileRead::Read;
	}

	// Splits CSV text into rows of fields: ',' separates, '"' quotes (with "" for a quote), and
	// quoted fields may span lines.
	TArray<TArray<FString>> ParseCsv(const FString& Text)
	{
		TArray<TArray<FString>> Rows;
		TArray<FString> Row;
		FString Field;
		bool bInQuotes = false;
		// Tells a quote that opens a field from one inside it: in 5" pipe the quote is plain text,
		// because the 5 has already started the field. Text after a closing quote is still added
		// to the field, so "a"b reads as ab.
		bool bFieldStarted = false;
		const TCHAR* P = *Text;
		const int32 Len = Text.Len();
		auto EndField = [&]() {
			Row.Add(Field);
			Field.Reset();
			bFieldStarted = false;
		};
		// Closes the pending field first, then drops the row if all its fields are empty, so blank
		// lines and lines such as ",," yield no row.
		auto EndRow = [&]() {
			EndField();
			bool bAllEmpty = true;
			for (const FString& F : Row)
			{
				bAllEmpty = bAllEmpty && F.IsEmpty();
			}
			if (!bAllEmpty)
			{
				Rows.Add(Row);
			}
			Row.Reset();
		};
		for (int32 i = 0; i < Len; ++i)
		{
			const TCHAR C = P[i];
			if (bInQuotes)
			{
				if (C == TCHAR('"'))
				{
					if (i + 1 < Len && P[i + 1] == TCHAR('"'))
					{
						Field.AppendChar(TCHAR('"'));
						++i;
					}
					else
					{
						bInQuotes = false;
					}
				}
				else
				{
					Field.AppendChar(C);
				}
				continue;
			}
			if (C == TCHAR('"') && !bFieldStarted)
			{
				bInQuotes = true;
				bFieldStarted = true;
			}
			else if (C == TCHAR(','))
			{
				EndField();
			}
			else if (C == TCHAR('\r') || C == TCHAR('\n'))
			{
				if (C == TCHAR('\r') && i + 1 < Len && P[i + 1] == TCHAR('\n'))
				{
					++i;
				}
				EndRow();
			}
			else
			{
				Field.AppendChar(C);
				bFieldStarted = true;
			}
		}
		// Flushes a last row that has no line end. Row.Num() covers text ending in a comma: for
		// "a," the "a" is already in Row while the field after it is still empty and not started.
		if (bFieldStarted || !Field.IsEmpty() || Row.Num() > 0)
		{
			EndRow();
		}
		return Rows;
	}

	// Decodes in one pass from left to right, so an escaped backslash followed by n gives a
	// backslash and an n, not a line feed. Unknown escapes and a lone backslash at the end are
	// kept as written.
	FString UnescapeSourceString(const FString& In)
	{
		FString Out;
		Out.Reserve(In.Len());
		for (int32 i = 0; i < In.Len(); ++i)
		{
			const TCHAR C = In[i];
			if (C == TCHAR('\\') && i + 1 < In.Len())
			{
				const TCHAR Next = In[i + 1];
				// Zero stands for "no known escape", which works because none of the replacements
				// is the zero character.
				TCHAR Replacement = 0;
				switch (Next)
				{
				case TCHAR('n'): Replacement = TCHAR('\n'); break;
				case TCHAR('r'): Replacement = TCHAR('\r'); break;
				case TCHAR('t'): Replacement = TCHAR('\t'); break;
				case TCHAR('\\'): Replacement = TCHAR('\\'); break;
				case TCHAR('"'): Replacement = TCHAR('"'); break;
				case TCHAR('\''): Replacement = TCHAR('\''); break;
				default: break;
				}
				if (Replacement)
				{
					Out.AppendChar(Replacement);
					++i;
					continue;
				}
			}
			Out.AppendChar(C);
		}
		return Out;
	}
}

// ---------------------------------------------------------------------------------------------

FStringTableRef FStringTable::NewStringTable()
{
	return MakeShared<FStringTable, ESPMode::ThreadSafe>();
}

FString FStringTable::GetNamespace() const
{
	std::lock_guard Lock(Mutex);
	return Namespace;
}

void FStringTable::SetNamespace(const FString& InNamespace)
{
	std::lock_guard Lock(Mutex);
	Namespace = InNamespace;
}

bool FStringTable::GetSourceString(const FString& InKey, FString& OutSourceString) const
{
	std::lock_guard Lock(Mutex);
	// Keys compare as FString map keys do: ignoring case.
	if (const FString* Found = Entries.Find(InKey))
	{
		OutSourceString = *Found;
		return true;
	}
	return false;
}

// Empty keys are ignored without notice; setting a key that is already there replaces its string.
void FStringTable::SetSourceString(const FString& InKey, const FString& InSourceString)
{
	if (InKey.IsEmpty())
	{
		return;
	}
	std::lock_guard Lock(Mutex);
	Entries.Add(InKey, InSourceString);
}

void FStringTable::RemoveSourceString(const FString& InKey)
{
	std::lock_guard Lock(Mutex);
	Entries.Remove(InKey);
}

void FStringTable::ClearSourceStrings()
{
	std::lock_guard Lock(Mutex);
	Entries.Empty();
}

int32 FStringTable::Num() const
{
	std::lock_guard Lock(Mutex);
	return Entries.Num();
}

// Calls back on a copy taken under the lock, so the callback may read or change this table without
// blocking other threads, and sees the entries as they were when the call began. Returning false
// stops the walk.
void FStringTable::EnumerateSourceStrings(const std::function<bool(const FString& Key, const FString& SourceString)>& Callback) const
{
	TArray<TPair<FString, FString>> Copy;
	{
		std::lock_guard Lock(Mutex);
		for (const auto& Pair : Entries)
		{
			Copy.Add(TPair<FString, FString>(Pair.Key, Pair.Value));
		}
	}
	for (const auto& Pair : Copy)
	{
		if (!Callback(Pair.Key, Pair.Value))
		{
			break;
		}
	}
}

bool FStringTable::ImportStringsFromText(const FString& InCsvText)
{
	// Parsed before the lock is taken, so readers of the table wait only for the merge at the end.
	const TArray<TArray<FString>> Rows = ParseCsv(InCsvText);
	if (Rows.Num() == 0)
	{
		return false;
	}
	int32 KeyColumn = 0;
	int32 SourceColumn = 1;
	// Becomes 1 once a header cell is recognised. With the header "SourceString,Key" the loop sets
	// SourceColumn to 0 and KeyColumn to 1, and reading starts at the second row.
	int32 FirstDataRow = 0;
	// A header names the columns; without one the first two columns are key and source.
	for (int32 c = 0; c < Rows[0].Num(); ++c)
	{
		const FString Name = Rows[0][c].TrimStartAndEnd();
		// FString's == ignores case, so "key" is accepted as a header cell too.
		if (Name == TEXT("Key"))
		{
			KeyColumn = c;
			FirstDataRow = 1;
		}
		else if (Name == TEXT("SourceString"))
		{
			SourceColumn = c;
			FirstDataRow = 1;
		}
	}
	TArray<TPair<FString, FString>> NewEntries;
	for (int32 r = FirstDataRow; r < Rows.Num(); ++r)
	{
		const TArray<FString>& Row = Rows[r];
		// A row that is too short or has no key is skipped; the other rows are still imported.
		if (!Row.IsValidIndex(KeyColumn) || !Row.IsValidIndex(SourceColumn) || Row[KeyColumn].IsEmpty())
		{
			continue;
		}
		NewEntries.Add(TPair<FString, FString>(UnescapeSourceString(Row[KeyColumn]), UnescapeSourceString(Row[SourceColumn])));
	}
	// A file holding just a header counts as a valid, empty table. Without a header, having no
	// usable row means the text was not a table.
	if (NewEntries.Num() == 0 && FirstDataRow == 0)
	{
		return false;
	}
	std::lock_guard Lock(Mutex);
	// Merges into what the table already holds: other keys stay, and of a key given twice the
	// later row wins.
	for (const auto& Pair : NewEntries)
	{
		Entries.Add(Pair.Key, Pair.Value);
	}
	return true;
}

bool FStringTable::ImportStrings(const FString& InImportPath)
{
	FString Text;
	return LoadTextFile(InImportPath, Text) && ImportStringsFromText(Text);
}

// ---------------------------------------------------------------------------------------------

FStringTableRegistry& FStringTableRegistry::Get()
{
	// Built on first use, so code running during static initialisation in other files can already
	// register tables.
	static FStringTableRegistry Registry;
	return Registry;
}

void FStringTableRegistry::RegisterStringTable(const FName InTableId, FStringTableRef InTable)
{
	std::lock_guard Lock(Mutex);
	Tables.Add(InTableId, InTable);
}

void FStringTableRegistry::UnregisterStringTable(const FName InTableId)
{
	std::lock_guard Lock(Mutex);
	Tables.Remove(InTableId);
}

// The result shares ownership, so a caller may go on using the table after its id has been
// unregistered or given to another table.
FStringTablePtr FStringTableRegistry::FindMutableStringTable(const FName InTableId) const
{
	std::lock_guard Lock(Mutex);
	if (const FStringTableRef* Found = Tables.Find(InTableId))
	{
		return FStringTablePtr(*Found);
	}
	return FStringTablePtr();
}

FStringTableConstPtr FStringTableRegistry::FindStringTable(const FName InTableId) const
{
	return FindMutableStringTable(InTableId);
}

// Tries the registered tables, then, if the policy allows loading, the CSV file belonging to the
// id. The registry lock is held across the file read, so threads asking for the same id at once
// load it a single time.
FStringTableConstPtr FStringTableRegistry::FindOrLoadStringTable(const FName InTableId, EStringTableLoadingPolicy InLoadingPolicy)
{
	std::lock_guard Lock(Mutex);
	if (FStringTablePtr Found = FindMutableStringTable(InTableId))
	{
		return Found;
	}
	if (InLoadingPolicy == EStringTableLoadingPolicy::Find)
	{
		return FStringTableConstPtr();
	}
	// A failed load is remembered, which spares a file access on every later lookup. A table
	// registered under the id afterwards is still found, because the registered tables are checked
	// first.
	if (FailedLoads.Contains(InTableId))
	{
		return FStringTableConstPtr();
	}
	const FString File = GetStringTableAssetFile(InTableId);
	FStringTableRef Table = FStringTable::NewStringTable();
	if (File.IsEmpty() || !Table->ImportStrings(File))
	{
		FailedLoads.Add(InTableId);
		return FStringTableConstPtr();
	}
	Tables.Add(InTableId, Table);
	return Table;
}

void FStringTableRegistry::SetContentDirectory(const FString& InContentDir)
{
	std::lock_guard Lock(Mutex);
	ContentDir = InContentDir;
	bContentDirSet = true;
	// Both caches hold results that depended on the old directory, including failures and missing
	// translations. Tables already registered are kept.
	FailedLoads.Empty();
	Translations.Empty();
}

FString FStringTableRegistry::GetContentDirectory() const
{
	std::lock_guard Lock(Mutex);
	return bContentDirSet ? ContentDir : FPaths::ProjectContentDir();
}

namespace
{
	// "/Game/Dir/Name.Name" -> "Dir/Name.csv". Only plain path components are accepted.
	FString AssetRelativePath(const FName InTableId)
	{
		FString Path = InTableId.ToString();
		if (!Path.RemoveFromStart(TEXT("/Game/"), ESearchCase::CaseSensitive))
		{
			return FString();
		}
		int32 Dot = INDEX_NONE;
		if (Path.FindLastChar(TCHAR('.'), Dot))
		{
			Path.LeftInline(Dot);
		}
		TArray<FString> Parts;
		// Empty parts are kept so that the loop below can refuse a path such as "Dir//Name".
		Path.ParseIntoArray(Parts, TEXT("/"), false);
		if (Parts.Num() == 0)
		{
			return FString();
		}
		for (const FString& Part : Parts)
		{
			if (Part.IsEmpty() || Part == TEXT(".") || Part == TEXT("..") || Part.Contains(TEXT("\\")) || Part.Contains(TEXT(":")))
			{
				return FString();
			}
			for (const TCHAR C : Part)
			{
				if (C < 0x20)
				{
					return FString();
				}
			}
		}
		return Path + TEXT(".csv");
	}
}

FString FStringTableRegistry::GetStringTableAssetFile(const FName InTableId) const
{
	const FString Relative = AssetRelativePath(InTableId);
	const FString Dir = GetContentDirectory();
	return Relative.IsEmpty() || Dir.IsEmpty() ? FString() : Dir / Relative;
}

FString FStringTableRegistry::GetLocalizationDirectory() const
{
	const FString Dir = GetContentDirectory();
	return Dir.IsEmpty() ? FString() : Dir / TEXT("Localization/Game");
}

// Takes no lock itself: it reads and fills Translations, so the caller must hold the registry
// mutex, as FindDisplayString does.
FStringTableConstPtr FStringTableRegistry::FindTranslation(const FName InTableId, const FString& InCulture)
{
	const FString CacheKey = InCulture + TEXT("|") + InTableId.ToString();
	if (const FStringTablePtr* Found = Translations.Find(CacheKey))
	{
		// May be null, which records that this culture has no usable file for the table.
		return *Found;
	}
	FStringTablePtr Table;
	const FString Relative = AssetRelativePath(InTableId);
	const FString Folder = GetLocalizationDirectory();
	if (!Relative.IsEmpty() && !Folder.IsEmpty())
	{
		FStringTableRef Loaded = FStringTable::NewStringTable();
		// For culture "fr" and "/Game/UI/Menu.Menu" this is Localization/Game/fr/UI/Menu.csv under
		// the content directory.
		const FString File = Folder / InCulture / Relative;
		if (FPaths::FileExists(File) && Loaded->ImportStrings(File))
		{
			Table = Loaded;
		}
	}
	Translations.Add(CacheKey, Table);
	return Table;
}

// A key must exist in the source table to be found at all; a translation alone is not enough. The
// first culture in priority order that holds the key wins, and the source string is the fallback.
// OutString is left untouched on failure, which FText::FromStringTable relies on to show the key
// instead.
bool FStringTableRegistry::FindDisplayString(const FName InTableId, const FString& InKey, EStringTableLoadingPolicy InLoadingPolicy, FString& OutString)
{
	std::lock_guard Lock(Mutex);
	const FStringTableConstPtr Table = FindOrLoadStringTable(InTableId, InLoadingPolicy);
	FString Source;
	if (!Table || !Table->GetSourceString(InKey, Source))
	{
		return false;
	}
	const FCulture& Language = FInternationalization::Get().GetCurrentLanguageUnchecked();
	for (const FString& Culture : Language.GetPrioritizedParentCultureNames())
	{
		FString Translated;
		if (const FStringTableConstPtr Translation = FindTranslation(InTableId, Culture); Translation && Translation->GetSourceString(InKey, Translated))
		{
			OutString = Translated;
			return true;
		}
	}
	OutString = Source;
	return true;
}

void FStringTableRegistry::Internal_NewLocTable(const FName InTableId, const FString& InNamespace)
{
	FStringTableRef Table = FStringTable::NewStringTable();
	Table->SetNamespace(InNamespace);
	RegisterStringTable(InTableId, Table);
}

// The table is registered whatever the import returns, so after a failed read the id refers to an
// empty table that entries can still be added to.
void FStringTableRegistry::Internal_LocTableFromFile(const FName InTableId, const FString& InNamespace, const FString& InFilePath, const FString& InRootPath)
{
	FStringTableRef Table = FStringTable::NewStringTable();
	Table->SetNamespace(InNamespace);
	Table->ImportStrings(InRootPath.IsEmpty() ? InFilePath : InRootPath / InFilePath);
	RegisterStringTable(InTableId, Table);
}

// Does nothing when no table is registered under the id; it neither creates nor loads one.
void FStringTableRegistry::Internal_SetLocTableEntry(const FName InTableId, const FString& InKey, const FString& InSourceString)
{
	if (FStringTablePtr Table = FindMutableStringTable(InTableId))
	{
		Table->SetSourceString(InKey, InSourceString);
	}
}

FText FStringTableRegistry::Internal_FindLocTableEntry(const FName InTableId, const FString& InKey, const EStringTableLoadingPolicy InLoadingPolicy)
{
	return FText::FromStringTable(InTableId, InKey, InLoadingPolicy);
}
