// String tables: named sets of key -> source string, registered under a table id. Tables come from
// code (LOCTABLE_NEW / LOCTABLE_SETSTRING), from CSV files (header "Key,SourceString", further
// columns ignored, fields may be quoted) or from content assets: a table id such as
// "/Game/StringTables/NewStrings.NewStrings" is loaded on first use from
// <content dir>/StringTables/NewStrings.csv. Its translations for a culture are CSV files of the same
// form under the localisation folder: <content dir>/Localization/Game/<culture>/StringTables/
// NewStrings.csv ("de", "pt-BR", ...), read on first use.
#pragma once

#include "CoreTypes.h"
#include "Containers/Map.h"
#include "Containers/Set.h"
#include "Containers/UnrealString.h"
#include "Internationalization/Text.h"
#include "Templates/SharedPointer.h"
#include "UObject/NameTypes.h"

#include <functional>
#include <mutex>

class FStringTable;
typedef TSharedRef<FStringTable, ESPMode::ThreadSafe> FStringTableRef;
typedef TSharedPtr<FStringTable, ESPMode::ThreadSafe> FStringTablePtr;
typedef TSharedPtr<const FStringTable, ESPMode::ThreadSafe> FStringTableConstPtr;

class CORE_API FStringTable
{
public:
	static FStringTableRef NewStringTable();

	FString GetNamespace() const;
	void SetNamespace(const FString& InNamespace);

	bool GetSourceString(const FString& InKey, FString& OutSourceString) const;
	void SetSourceString(const FString& InKey, const FString& InSourceString);
	void RemoveSourceString(const FString& InKey);
	void ClearSourceStrings();
	int32 Num() const;
	// Visits the entries in the order they were added until the callback returns false.
	void EnumerateSourceStrings(const std::function<bool(const FString& Key, const FString& SourceString)>& Callback) const;

	// Adds the entries of a CSV file / CSV text; false (table unchanged) when it cannot be read or
	// has no usable rows. Escapes "\n", "\r", "\t", "\\" and "\"" in source strings are decoded.
	bool ImportStrings(const FString& InImportPath);
	bool ImportStringsFromText(const FString& InCsvText);

private:
	mutable std::mutex Mutex;
	FString Namespace;
	TMap<FString, FString> Entries;
};

class CORE_API FStringTableRegistry
{
public:
	static FStringTableRegistry& Get();

	void RegisterStringTable(const FName InTableId, FStringTableRef InTable);
	void UnregisterStringTable(const FName InTableId);
	FStringTablePtr FindMutableStringTable(const FName InTableId) const;
	FStringTableConstPtr FindStringTable(const FName InTableId) const;
	// Finds the table, loading it from the content folder when the policy allows.
	FStringTableConstPtr FindOrLoadStringTable(const FName InTableId, EStringTableLoadingPolicy InLoadingPolicy);

	// Folder that asset table ids ("/Game/...") map to. Defaults to FPaths::ProjectContentDir().
	void SetContentDirectory(const FString& InContentDir);
	FString GetContentDirectory() const;
	// The file an asset table id maps to, or empty for ids that are not content paths.
	FString GetStringTableAssetFile(const FName InTableId) const;
	// <content dir>/Localization/Game: one folder of translations per culture.
	FString GetLocalizationDirectory() const;
	// The text an entry shows in the current language: the translation of the most specific of
	// the language's cultures that has one, else the source string. False (OutString untouched)
	// when the table or the entry is missing.
	bool FindDisplayString(const FName InTableId, const FString& InKey, EStringTableLoadingPolicy InLoadingPolicy, FString& OutString);

	void Internal_NewLocTable(const FName InTableId, const FString& InNamespace);
	void Internal_LocTableFromFile(const FName InTableId, const FString& InNamespace, const FString& InFilePath, const FString& InRootPath);
	void Internal_SetLocTableEntry(const FName InTableId, const FString& InKey, const FString& InSourceString);
	FText Internal_FindLocTableEntry(const FName InTableId, const FString& InKey, const EStringTableLoadingPolicy InLoadingPolicy);

private:
	mutable std::recursive_mutex Mutex;
	TMap<FName, FStringTableRef> Tables;
	// Asset tables whose file could not be loaded; not retried until the content folder changes.
	TSet<FName> FailedLoads;
	// Translations by "<culture>|<table id>"; null where a culture has none for the table.
	TMap<FString, FStringTablePtr> Translations;
	FStringTableConstPtr FindTranslation(const FName InTableId, const FString& InCulture);
	FString ContentDir;
	bool bContentDirSet = false;
};

#define LOCTABLE_NEW(ID, NAMESPACE) FStringTableRegistry::Get().Internal_NewLocTable(FName(TEXT(ID)), FString(TEXT(NAMESPACE)))
#define LOCTABLE_FROMFILE_GAME(ID, NAMESPACE, FILEPATH) \
	FStringTableRegistry::Get().Internal_LocTableFromFile(FName(TEXT(ID)), FString(TEXT(NAMESPACE)), FString(TEXT(FILEPATH)), FStringTableRegistry::Get().GetContentDirectory())
#define LOCTABLE_SETSTRING(ID, KEY, SOURCESTRING) \
	FStringTableRegistry::Get().Internal_SetLocTableEntry(FName(TEXT(ID)), FString(TEXT(KEY)), FString(TEXT(SOURCESTRING)))
