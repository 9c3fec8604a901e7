// The config cache: ini files in layers (project defaults, then the user's saved file), with
// typed access. Section and key names are case-insensitive.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Math/MathFwd.h"

#include <memory>

class FText;
struct FColor;
struct FLinearColor;

// One value of a key, as written in the file.
class CORE_API FConfigValue
{
public:
	FConfigValue() = default;
	FConfigValue(const FString& InValue) : Value(InValue) {}
	FConfigValue(const TCHAR* InValue) : Value(InValue) {}
	const FString& GetValue() const { return Value; }
	const FString& GetSavedValue() const { return Value; }
	bool operator==(const FConfigValue& Other) const { return Value.Equals(Other.Value, ESearchCase::CaseSensitive); }
	bool operator!=(const FConfigValue& Other) const { return !(*this == Other); }

private:
	FString Value;
};

// The keys of one section in file order; a key may hold several values (an array).
class CORE_API FConfigSection
{
public:
	struct FEntry
	{
		FString Key;
		FConfigValue Value;
	};

	// The first value of Key, or null.
	const FConfigValue* Find(const FString& Key) const;
	FConfigValue* Find(const FString& Key);
	bool Contains(const FString& Key) const { return Find(Key) != nullptr; }
	// Appends every value of Key in file order.
	void MultiFind(const FString& Key, TArray<FConfigValue>& OutValues, bool bMaintainOrder = true) const;
	void MultiFind(const FString& Key, TArray<FString>& OutValues, bool bMaintainOrder = true) const;
	void Add(const FString& Key, const FString& Value);
	// Adds unless Key already holds exactly this value.
	void AddUnique(const FString& Key, const FString& Value);
	// Removes every value of Key; returns how many.
	int32 Remove(const FString& Key);
	// Removes the values of Key equal to Value; returns how many.
	int32 RemoveValue(const FString& Key, const FString& Value);
	void Empty();
	int32 Num() const { return Entries.Num(); }

	const FEntry* begin() const { return Entries.GetData(); }
	const FEntry* end() const { return Entries.GetData() + Entries.Num(); }
	const TArray<FEntry>& GetEntries() const { return Entries; }

private:
	TArray<FEntry> Entries;
};

// One ini file as layered from its sources. Values set here also go to its user layer, which
// Write saves.
class CORE_API FConfigFile
{
public:
	struct FNamedSection
	{
		FString Name;
		FConfigSection Section;
	};

	FConfigFile();
	~FConfigFile();
	FConfigFile(const FConfigFile& Other);
	FConfigFile& operator=(const FConfigFile& Other);

	// Reads a file as the next layer over what is already here. False when it cannot be read.
	bool Read(const FString& Filename);
	// Applies ini text as a layer. bIsUserLayer marks its keys as belonging to the user file.
	void ProcessInputFileContents(const FString& Contents, bool bIsUserLayer = false);
	// Writes the user layer (everything set or read from the user file) to Filename.
	bool Write(const FString& Filename);
	// Applies the file Filename as a layer (same as Read).
	bool Combine(const FString& Filename) { return Read(Filename); }
	// The user layer as ini text.
	FString GetUserLayerText() const;
	// Every section as ini text.
	FString ToIniText() const;

	const FConfigSection* FindSection(const FString& SectionName) const;
	FConfigSection* FindOrAddSection(const FString& SectionName);
	bool DoesSectionExist(const FString& SectionName) const { return FindSection(SectionName) != nullptr; }
	void GetSectionNames(TArray<FString>& OutNames) const;
	const TArray<FNamedSection>& GetSections() const { return Sections; }
	int32 Num() const { return Sections.Num(); }

	bool GetString(const TCHAR* Section, const TCHAR* Key, FString& Value) const;
	int32 GetArray(const TCHAR* Section, const TCHAR* Key, TArray<FString>& Value) const;
	void SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value);
	void SetArray(const TCHAR* Section, const TCHAR* Key, const TArray<FString>& Value);
	bool RemoveKey(const TCHAR* Section, const TCHAR* Key);
	bool EmptySection(const TCHAR* Section);

	// Set when a value changed since the last write.
	bool Dirty = false;
	// The base name ("Engine") for hierarchy files, empty for single files.
	FString Name;
	// Where the user layer is saved.
	FString UserFilename;
	// The files read as layers, lowest first.
	TArray<FString> SourceFiles;

private:
	struct FUserLayer;
	TArray<FNamedSection> Sections;
	std::unique_ptr<FUserLayer> User;
	void MarkUserKey(const FString& Section, const FString& Key);
};

class CORE_API FConfigCacheIni
{
public:
	FConfigCacheIni();
	~FConfigCacheIni();
	FConfigCacheIni(const FConfigCacheIni&) = delete;
	FConfigCacheIni& operator=(const FConfigCacheIni&) = delete;

	// Grows with every change to any config object (a value set or removed, a file loaded or dropped, a
	// config cache made or destroyed, the standard ini names set): what was read from the config when
	// it had this count still holds while it has.
	static uint64 GetChangeCount();
	static void NoteChange();

	// Creates GConfig and loads the standard files, filling GEngineIni, GGameIni, ...
	static void InitializeConfigSystem();
	// Loads <ProjectConfig>/Default<Name>.ini then <Saved>/Config/Linux/<Name>.ini as one file;
	// OutFinalFilename gets the user file's path, which is the file's key in the cache.
	static bool LoadGlobalIniFile(FString& OutFinalFilename, const TCHAR* BaseIniName, bool bForceReload = false);
	// The user file's path for a base name.
	static FString GetDestIniFilename(const TCHAR* BaseIniName);

	// Finds a file by its key, by a plain base name ("Branding" or "Branding.ini", loaded
	// through the hierarchy on first use) or by a full path of an ini on disk (loaded on first use).
	FConfigFile* Find(const FString& Filename);
	FConfigFile* FindOrCreate(const FString& Filename);
	// Loads a file on disk (as a single layer) into the cache; true when it exists.
	bool LoadFile(const FString& Filename);
	// Drops a file from the cache without saving.
	void UnloadFile(const FString& Filename);
	// Writes the user layer of dirty files (all, or the one named) and optionally drops them.
	void Flush(bool bRemoveFromCache, const FString& Filename = FString());
	void GetFilenames(TArray<FString>& OutFilenames) const;

	bool GetString(const TCHAR* Section, const TCHAR* Key, FString& Value, const FString& Filename);
	bool GetText(const TCHAR* Section, const TCHAR* Key, FText& Value, const FString& Filename);
	bool GetInt(const TCHAR* Section, const TCHAR* Key, int32& Value, const FString& Filename);
	bool GetInt64(const TCHAR* Section, const TCHAR* Key, int64& Value, const FString& Filename);
	bool GetFloat(const TCHAR* Section, const TCHAR* Key, float& Value, const FString& Filename);
	bool GetDouble(const TCHAR* Section, const TCHAR* Key, double& Value, const FString& Filename);
	bool GetBool(const TCHAR* Section, const TCHAR* Key, bool& Value, const FString& Filename);
	// Every value of the key; returns the count.
	int32 GetArray(const TCHAR* Section, const TCHAR* Key, TArray<FString>& Value, const FString& Filename);
	// The first value split at white space.
	int32 GetSingleLineArray(const TCHAR* Section, const TCHAR* Key, TArray<FString>& Value, const FString& Filename);
	// Every "Key=Value" of a section.
	bool GetSection(const TCHAR* Section, TArray<FString>& Result, const FString& Filename);
	bool GetSectionNames(const FString& Filename, TArray<FString>& OutSectionNames);
	// Values in the types' text form, such as "X=1 Y=2 Z=3" or "(R=255,G=0,B=0,A=255)".
	bool GetVector(const TCHAR* Section, const TCHAR* Key, FVector& Value, const FString& Filename);
	bool GetVector2D(const TCHAR* Section, const TCHAR* Key, FVector2D& Value, const FString& Filename);
	bool GetVector4(const TCHAR* Section, const TCHAR* Key, FVector4& Value, const FString& Filename);
	bool GetRotator(const TCHAR* Section, const TCHAR* Key, FRotator& Value, const FString& Filename);
	bool GetColor(const TCHAR* Section, const TCHAR* Key, FColor& Value, const FString& Filename);
	bool GetLinearColor(const TCHAR* Section, const TCHAR* Key, FLinearColor& Value, const FString& Filename);
	bool DoesSectionExist(const TCHAR* Section, const FString& Filename);
	const FConfigSection* GetSectionPrivate(const TCHAR* Section, bool bForce, bool bConst, const FString& Filename);

	FString GetStr(const TCHAR* Section, const TCHAR* Key, const FString& Filename);
	int32 GetIntOrDefault(const TCHAR* Section, const TCHAR* Key, int32 Default, const FString& Filename);
	bool GetBoolOrDefault(const TCHAR* Section, const TCHAR* Key, bool Default, const FString& Filename);

	void SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const FString& Filename);
	void SetText(const TCHAR* Section, const TCHAR* Key, const FText& Value, const FString& Filename);
	void SetInt(const TCHAR* Section, const TCHAR* Key, int32 Value, const FString& Filename);
	void SetInt64(const TCHAR* Section, const TCHAR* Key, int64 Value, const FString& Filename);
	void SetFloat(const TCHAR* Section, const TCHAR* Key, float Value, const FString& Filename);
	void SetDouble(const TCHAR* Section, const TCHAR* Key, double Value, const FString& Filename);
	void SetBool(const TCHAR* Section, const TCHAR* Key, bool Value, const FString& Filename);
	void SetArray(const TCHAR* Section, const TCHAR* Key, const TArray<FString>& Value, const FString& Filename);
	void SetVector(const TCHAR* Section, const TCHAR* Key, const FVector& Value, const FString& Filename);
	void SetVector2D(const TCHAR* Section, const TCHAR* Key, const FVector2D& Value, const FString& Filename);
	void SetVector4(const TCHAR* Section, const TCHAR* Key, const FVector4& Value, const FString& Filename);
	void SetRotator(const TCHAR* Section, const TCHAR* Key, const FRotator& Value, const FString& Filename);
	void SetColor(const TCHAR* Section, const TCHAR* Key, const FColor& Value, const FString& Filename);
	void SetLinearColor(const TCHAR* Section, const TCHAR* Key, const FLinearColor& Value, const FString& Filename);
	bool RemoveKey(const TCHAR* Section, const TCHAR* Key, const FString& Filename);
	bool EmptySection(const TCHAR* Section, const FString& Filename);

private:
	struct FImpl;
	std::unique_ptr<FImpl> Impl;
	FConfigFile* FindLocked(const FString& Filename, bool bCreate);
};

extern CORE_API FConfigCacheIni* GConfig;
extern CORE_API FString GEngineIni;
extern CORE_API FString GGameIni;
extern CORE_API FString GGameUserSettingsIni;
extern CORE_API FString GInputIni;
extern CORE_API FString GEditorIni;
extern CORE_API FString GScalabilityIni;
