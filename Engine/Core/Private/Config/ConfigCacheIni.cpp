/*
 * Keeps ini settings in memory as ordered key/value entries per section, and builds a config file
 * by laying the engine's base ini, the project's default ini and the user's ini over one another.
 * The cache's getters and setters take its mutex, let FindLocked find or load the file, then work
 * on that FConfigFile. An edit changes the merged sections first and is then copied into a
 * separate user layer, the only part that Write saves. Edits stay in memory until Flush writes
 * files marked Dirty. A shared change counter tells holders of earlier values when to read them
 * again.
 */
#include "Misc/ConfigCacheIni.h"

#include "Internationalization/Text.h"
#include "Misc/App.h"
#include "Misc/CappedFile.h"
#include "Misc/CString.h"
#include "Misc/Paths.h"

#include "Config/IniText.h"
#include "Files/FilesLog.h"
#include "Files/PosixFileSystem.h"
#include "Files/StringBridge.h"
#include "Files/TextEncoding.h"

#include <atomic>
#include <charconv>
#include <mutex>
#include <unordered_set>
#include <utility>
#include <vector>

namespace Files = UE::Files::Private;
namespace Ini = UE::Config::Private;

// Null until LoadGlobalIniFile or InitializeConfigSystem creates the cache. The strings below
// receive the user file paths, which also serve as the cache's keys.
FConfigCacheIni* GConfig = nullptr;
FString GEngineIni;
FString GGameIni;
FString GGameUserSettingsIni;
FString GInputIni;
FString GEditorIni;
FString GScalabilityIni;

namespace
{
	// Counts every change to any config object, so that a value read from the config can be kept until
	// the next one (the limit settings do so).
	std::atomic<uint64> GConfigChanges{1};
}

// The count starts at 1, so a reader that remembers 0 as "nothing read yet" finds a difference on
// its first check.
uint64 FConfigCacheIni::GetChangeCount()
{
	return GConfigChanges.load(std::memory_order_acquire);
}

// Calls may outnumber real changes: Remove counts even when no entry matches. An extra count costs
// a reader one needless refresh, while a missing one would leave it with an old value.
void FConfigCacheIni::NoteChange()
{
	GConfigChanges.fetch_add(1, std::memory_order_acq_rel);
}

namespace
{
	// Ini files larger than this are refused.
	constexpr uint64 MaxIniBytes = 64ull * 1024 * 1024;

	// Used for section names, keys and file names alike, so "[Audio]" and "[audio]" are one
	// section.
	bool SameName(const FString& A, const FString& B)
	{
		return A.Equals(B, ESearchCase::IgnoreCase);
	}

	// Values keep their case: "Mode=Fast" and "Mode=fast" are two different entries of one key.
	bool SameValue(const FString& A, const FString& B)
	{
		return A.Equals(B, ESearchCase::CaseSensitive);
	}

	// Folds only A to Z and leaves other characters alone. The result serves as a set id in
	// ProcessInputFileContents and is never stored as a name.
	std::u16string Fold(const FString& S)
	{
		std::u16string Out = Files::ToStd(S);
		for (char16_t& C : Out)
		{
			if (C >= u'A' && C <= u'Z')
			{
				C = char16_t(C - u'A' + u'a');
			}
		}
		return Out;
	}

	bool ReadTextFile(const FString& Filename, FString& Out)
	{
		return FCappedFile::LoadText(Filename, int64(MaxIniBytes), Out) == ECappedFileRead::Read;
	}

	// Shortest text that reads back to the same number, in the C locale.
	template <typename T>
	FString NumberToString(T Value)
	{
		// The shortest form of a double takes at most 24 characters and an int64 at most 20, so
		// the conversion cannot run out of room. The text has no terminator; its length comes from
		// R.ptr.
		char Buffer[64];
		const std::to_chars_result R = std::to_chars(Buffer, Buffer + sizeof(Buffer), Value);
		return FString(std::string_view(Buffer, size_t(R.ptr - Buffer)));
	}

	FString BaseNameOf(const FString& Filename)
	{
		// Lets callers pass "Engine" or "Engine.ini" and reach the same hierarchy.
		FString Base = Filename;
		Base.RemoveFromEnd(TEXT(".ini"));
		return Base;
	}
}

// ---------------------------------------------------------------------------------------------
// FConfigSection

const FConfigValue* FConfigSection::Find(const FString& Key) const
{
	// The first match in entry order wins. With A=1 followed by A=2 this finds 1, while MultiFind
	// returns both.
	for (const FEntry& E : Entries)
	{
		if (SameName(E.Key, Key))
		{
			return &E.Value;
		}
	}
	return nullptr;
}

// Counts as a change even though it only looks, because the caller can write through the returned
// pointer.
FConfigValue* FConfigSection::Find(const FString& Key)
{
	FConfigCacheIni::NoteChange();
	// The cast to const selects the other overload; without it this function would call itself
	// forever.
	return const_cast<FConfigValue*>(static_cast<const FConfigSection*>(this)->Find(Key));
}

// Appends in entry order without emptying OutValues first, so the caller decides whether to start
// from an empty array. The unnamed flag has no effect.
void FConfigSection::MultiFind(const FString& Key, TArray<FConfigValue>& OutValues, bool) const
{
	for (const FEntry& E : Entries)
	{
		if (SameName(E.Key, Key))
		{
			OutValues.Add(E.Value);
		}
	}
}

void FConfigSection::MultiFind(const FString& Key, TArray<FString>& OutValues, bool) const
{
	for (const FEntry& E : Entries)
	{
		if (SameName(E.Key, Key))
		{
			OutValues.Add(E.Value.GetValue());
		}
	}
}

// Does not look for an existing entry: repeated keys are how a section holds an array.
void FConfigSection::Add(const FString& Key, const FString& Value)
{
	FConfigCacheIni::NoteChange();
	Entries.Add(FEntry{Key, FConfigValue(Value)});
}

void FConfigSection::Empty()
{
	FConfigCacheIni::NoteChange();
	Entries.Empty();
}

// Skips only when both key and value match, so A=2 is still added beside A=1. The change is
// counted by Add, hence not at all when the entry was already there.
void FConfigSection::AddUnique(const FString& Key, const FString& Value)
{
	for (const FEntry& E : Entries)
	{
		if (SameName(E.Key, Key) && SameValue(E.Value.GetValue(), Value))
		{
			return;
		}
	}
	Add(Key, Value);
}

// Drops all entries of the key and returns how many went; RemoveKey uses a result of 0 to report
// that nothing was there.
int32 FConfigSection::Remove(const FString& Key)
{
	FConfigCacheIni::NoteChange();
	return Entries.RemoveAll([&Key](const FEntry& E) { return SameName(E.Key, Key); });
}

int32 FConfigSection::RemoveValue(const FString& Key, const FString& Value)
{
	FConfigCacheIni::NoteChange();
	return Entries.RemoveAll([&](const FEntry& E) { return SameName(E.Key, Key) && SameValue(E.Value.GetValue(), Value); });
}

// ---------------------------------------------------------------------------------------------
// FConfigFile

// What the user file holds: for each key written there, its values after the user's layer
// (no values means the key is cleared).
struct FConfigFile::FUserLayer
{
	struct FKey
	{
		FString Key;
		TArray<FString> Values;
	};
	struct FSection
	{
		FString Name;
		TArray<FKey> Keys;
	};
	TArray<FSection> Sections;

	// The reference points into the Sections array, which may move when it grows, so use it before
	// adding another section.
	FSection& FindOrAddSection(const FString& Name)
	{
		for (FSection& S : Sections)
		{
			if (SameName(S.Name, Name))
			{
				return S;
			}
		}
		FSection& S = Sections.AddDefaulted_GetRef();
		S.Name = Name;
		return S;
	}
};

// User is allocated by both constructors and by assignment, and the other methods dereference it
// without a null check.
FConfigFile::FConfigFile() : User(std::make_unique<FUserLayer>()) {}
// Values read from this file may have been kept elsewhere, so its end counts as a change.
FConfigFile::~FConfigFile()
{
	FConfigCacheIni::NoteChange();
}

// The user layer is cloned, not shared, so an edit to the copy does not appear in what the source
// file writes.
FConfigFile::FConfigFile(const FConfigFile& Other)
	: Dirty(Other.Dirty), Name(Other.Name), UserFilename(Other.UserFilename), SourceFiles(Other.SourceFiles),
	  Sections(Other.Sections), User(std::make_unique<FUserLayer>(*Other.User))
{
}

FConfigFile& FConfigFile::operator=(const FConfigFile& Other)
{
	FConfigCacheIni::NoteChange();
	if (this != &Other)
	{
		Dirty = Other.Dirty;
		Name = Other.Name;
		UserFilename = Other.UserFilename;
		SourceFiles = Other.SourceFiles;
		Sections = Other.Sections;
		User = std::make_unique<FUserLayer>(*Other.User);
	}
	return *this;
}

const FConfigSection* FConfigFile::FindSection(const FString& SectionName) const
{
	for (const FNamedSection& S : Sections)
	{
		if (SameName(S.Name, SectionName))
		{
			return &S.Section;
		}
	}
	return nullptr;
}

// Counts a change even when the section exists, since the caller receives a writable pointer.
FConfigSection* FConfigFile::FindOrAddSection(const FString& SectionName)
{
	FConfigCacheIni::NoteChange();
	if (const FConfigSection* Found = FindSection(SectionName))
	{
		return const_cast<FConfigSection*>(Found);
	}
	FNamedSection& S = Sections.AddDefaulted_GetRef();
	S.Name = SectionName;
	return &S.Section;
}

void FConfigFile::GetSectionNames(TArray<FString>& OutNames) const
{
	for (const FNamedSection& S : Sections)
	{
		OutNames.Add(S.Name);
	}
}

// Snapshots the key's present merged values into the user layer. It must run after the section was
// changed, or the old values would be recorded. After RemoveKey it finds no values, and the entry
// stays with an empty list, meaning "cleared".
void FConfigFile::MarkUserKey(const FString& SectionName, const FString& Key)
{
	FUserLayer::FSection& US = User->FindOrAddSection(SectionName);
	FUserLayer::FKey* Entry = nullptr;
	for (FUserLayer::FKey& K : US.Keys)
	{
		if (SameName(K.Key, Key))
		{
			Entry = &K;
			break;
		}
	}
	if (!Entry)
	{
		Entry = &US.Keys.AddDefaulted_GetRef();
		Entry->Key = Key;
	}
	// Emptied before refilling, so marking a key twice leaves one entry with the latest values. If
	// the section is absent the list stays empty.
	Entry->Values.Empty();
	if (const FConfigSection* Section = FindSection(SectionName))
	{
		Section->MultiFind(Key, Entry->Values);
	}
}

// Applies one layer on top of what the sections already hold, so layers must be processed from
// lowest to highest. With A=1 from a lower layer, a text holding A=2 and A=3 first drops 1 and
// adds 2, then adds 3, leaving 2 and 3.
void FConfigFile::ProcessInputFileContents(const FString& Contents, bool bIsUserLayer)
{
	FConfigCacheIni::NoteChange();
	const std::vector<Ini::FIniLine> Lines = Ini::ParseIniText(std::u16string_view(*Contents, size_t(Contents.Len())));
	// A plain "Key=Value" replaces what lower layers hold; later plain lines of the same key in
	// this layer add to it, so a layer can hold an array written as repeated keys.
	std::unordered_set<std::u16string> SetInThisLayer;
	// Keys named by the user's layer are snapshotted after the whole text is applied, so the
	// record holds final values rather than those midway. A key listed twice is just recorded
	// twice with the same result.
	std::vector<std::pair<FString, FString>> Touched;
	FString CurrentName;
	FConfigSection* Current = nullptr;
	for (const Ini::FIniLine& Line : Lines)
	{
		if (Line.Kind == Ini::EIniLineKind::Section)
		{
			CurrentName = Files::ToFString(Line.Name);
			Current = FindOrAddSection(CurrentName);
			if (bIsUserLayer)
			{
				// Recorded even if no key follows, so an empty section in the user file survives
				// being written back.
				User->FindOrAddSection(CurrentName);
			}
			continue;
		}
		// Lines ahead of the first section header belong nowhere and are dropped.
		if (!Current)
		{
			continue;
		}
		const FString Key = Files::ToFString(Line.Name);
		const FString Value = Files::ToFString(Line.Value);
		switch (Line.Kind)
		{
		case Ini::EIniLineKind::Set:
		{
			// The newline keeps section and key apart, so "ab" with "c" and "a" with "bc" get
			// different ids. As the section is part of the id, reopening it later in the same text
			// goes on adding.
			const std::u16string Id = Fold(CurrentName) + u'\n' + Fold(Key);
			if (SetInThisLayer.insert(Id).second)
			{
				// Only the first plain line of a key clears it, and that includes entries added
				// earlier in the same text: an AddUnique of 1 followed by a plain A=2 leaves just
				// 2.
				Current->Remove(Key);
			}
			Current->Add(Key, Value);
			break;
		}
		case Ini::EIniLineKind::AddUnique: Current->AddUnique(Key, Value); break;
		case Ini::EIniLineKind::AddAlways: Current->Add(Key, Value); break;
		case Ini::EIniLineKind::Remove: Current->RemoveValue(Key, Value); break;
		case Ini::EIniLineKind::Clear: Current->Remove(Key); break;
		// Section lines were handled before the switch and do not get here.
		case Ini::EIniLineKind::Section: break;
		}
		if (bIsUserLayer)
		{
			Touched.emplace_back(CurrentName, Key);
		}
	}
	for (const auto& [SectionName, Key] : Touched)
	{
		MarkUserKey(SectionName, Key);
	}
}

// On failure the sections and SourceFiles stay as they were.
bool FConfigFile::Read(const FString& Filename)
{
	FConfigCacheIni::NoteChange();
	FString Text;
	if (!ReadTextFile(Filename, Text))
	{
		return false;
	}
	// UserFilename must be set before this call; otherwise the user's keys would be merged but not
	// recorded, and the next Write would leave them out.
	const bool bUser = !UserFilename.IsEmpty() && SameName(UserFilename, Filename);
	ProcessInputFileContents(Text, bUser);
	SourceFiles.Add(Filename);
	return true;
}

FString FConfigFile::GetUserLayerText() const
{
	FString Out;
	bool bFirst = true;
	for (const FUserLayer::FSection& S : User->Sections)
	{
		if (!bFirst)
		{
			Out += TEXT("\n");
		}
		bFirst = false;
		Out += TEXT("[");
		Out += S.Name;
		Out += TEXT("]\n");
		for (const FUserLayer::FKey& K : S.Keys)
		{
			// A cleared key needs a line of its own. If it were left out, the value from a lower
			// layer would return at the next load.
			if (K.Values.Num() == 0)
			{
				Out += TEXT("!");
				Out += K.Key;
				Out += TEXT("=ClearArray\n");
				continue;
			}
			// An array becomes repeated plain lines: values x and y give K=x and K=y. On loading,
			// the first replaces the lower layers and the second adds to it, which restores the
			// array.
			for (const FString& V : K.Values)
			{
				Out += K.Key;
				Out += TEXT("=");
				Out += Files::ToFString(Ini::EncodeIniValue(Files::ToStd(V)));
				Out += TEXT("\n");
			}
		}
	}
	return Out;
}

// Shows the merged result of all layers, unlike GetUserLayerText. Cleared keys leave no trace
// here, so this text cannot stand in for the user file.
FString FConfigFile::ToIniText() const
{
	FString Out;
	for (const FNamedSection& S : Sections)
	{
		Out += TEXT("[");
		Out += S.Name;
		Out += TEXT("]\n");
		for (const FConfigSection::FEntry& E : S.Section)
		{
			Out += E.Key;
			Out += TEXT("=");
			Out += Files::ToFString(Ini::EncodeIniValue(Files::ToStd(E.Value.GetValue())));
			Out += TEXT("\n");
		}
		Out += TEXT("\n");
	}
	return Out;
}

// Saves the user layer alone, so keys the user never set go on following the engine and project
// files.
bool FConfigFile::Write(const FString& Filename)
{
	const std::string Bytes = Files::Utf16ToUtf8(Files::ToStd(GetUserLayerText()));
	if (!Files::WriteWholeFile(Files::ToUtf8(Filename), Bytes.data(), Bytes.size(), false, false))
	{
		Files::LogLine("LogConfig", Files::ELogLevel::Warning, "Failed to write config file " + Files::ToUtf8(Filename));
		return false;
	}
	// Cleared only after a successful write, so a file still in the cache is tried again by the
	// next Flush.
	Dirty = false;
	return true;
}

bool FConfigFile::GetString(const TCHAR* Section, const TCHAR* Key, FString& Value) const
{
	const FConfigSection* S = FindSection(Section);
	const FConfigValue* V = S ? S->Find(Key) : nullptr;
	// Value is left untouched when the key is missing; the cache's OrDefault getters depend on
	// this.
	if (!V)
	{
		return false;
	}
	Value = V->GetValue();
	return true;
}

int32 FConfigFile::GetArray(const TCHAR* Section, const TCHAR* Key, TArray<FString>& Value) const
{
	Value.Empty();
	if (const FConfigSection* S = FindSection(Section))
	{
		S->MultiFind(Key, Value);
	}
	return Value.Num();
}

void FConfigFile::SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value)
{
	FConfigCacheIni::NoteChange();
	FConfigSection* S = FindOrAddSection(Section);
	const FConfigValue* Existing = S->Find(Key);
	TArray<FString> Values;
	S->MultiFind(Key, Values);
	// Setting what is already in effect records nothing. With a default of A=1, setting 1 leaves A
	// out of the user file, while setting 2 records it. A key holding several values is always
	// replaced by the single one.
	if (Existing && Values.Num() == 1 && SameValue(Values[0], Value))
	{
		return;
	}
	S->Remove(Key);
	S->Add(Key, Value);
	MarkUserKey(Section, Key);
	Dirty = true;
}

// Does not compare with the old values, so each call marks the file Dirty. An empty array records
// the key as cleared.
void FConfigFile::SetArray(const TCHAR* Section, const TCHAR* Key, const TArray<FString>& Value)
{
	FConfigCacheIni::NoteChange();
	FConfigSection* S = FindOrAddSection(Section);
	S->Remove(Key);
	for (const FString& V : Value)
	{
		S->Add(Key, V);
	}
	MarkUserKey(Section, Key);
	Dirty = true;
}

bool FConfigFile::RemoveKey(const TCHAR* Section, const TCHAR* Key)
{
	FConfigCacheIni::NoteChange();
	const FConfigSection* Found = FindSection(Section);
	if (!Found)
	{
		return false;
	}
	if (const_cast<FConfigSection*>(Found)->Remove(Key) == 0)
	{
		return false;
	}
	// Records the key without values, so that a default from a lower layer stays removed after a
	// reload.
	MarkUserKey(Section, Key);
	Dirty = true;
	return true;
}

bool FConfigFile::EmptySection(const TCHAR* Section)
{
	FConfigCacheIni::NoteChange();
	const FConfigSection* Found = FindSection(Section);
	if (!Found)
	{
		return false;
	}
	// The names are collected before the entries go, since MarkUserKey needs them afterwards. Each
	// name is kept once, ignoring case.
	TArray<FString> Keys;
	for (const FConfigSection::FEntry& E : *Found)
	{
		if (!Keys.ContainsByPredicate([&E](const FString& K) { return SameName(K, E.Key); }))
		{
			Keys.Add(E.Key);
		}
	}
	const_cast<FConfigSection*>(Found)->Empty();
	for (const FString& K : Keys)
	{
		MarkUserKey(Section, K);
	}
	Dirty = true;
	return true;
}

// ---------------------------------------------------------------------------------------------
// FConfigCacheIni

struct FConfigCacheIni::FImpl
{
	// Recursive, so a method holding the lock may call another that takes it. FindLocked does not
	// lock and expects its caller to hold it.
	std::recursive_mutex Mutex;
	// Files are held by pointer, so growing the vector does not move them; an FConfigFile pointer
	// lasts until UnloadFile or a removing Flush erases its entry. The key is the user file path
	// for a hierarchy and the name as given for a single file.
	std::vector<std::pair<FString, std::unique_ptr<FConfigFile>>> Files;
};

FConfigCacheIni::FConfigCacheIni() : Impl(std::make_unique<FImpl>())
{
	NoteChange();
}

FConfigCacheIni::~FConfigCacheIni()
{
	NoteChange();
}

// "Engine" and "Engine.ini" both give "Linux/Engine.ini" under the generated config folder.
FString FConfigCacheIni::GetDestIniFilename(const TCHAR* BaseIniName)
{
	return FPaths::GeneratedConfigDir() + TEXT("Linux/") + BaseNameOf(BaseIniName) + TEXT(".ini");
}

namespace
{
	std::unique_ptr<FConfigFile> BuildHierarchy(const FString& BaseName)
	{
		auto File = std::make_unique<FConfigFile>();
		File->Name = BaseName;
		// Set before the layers are read, because Read recognises the user's layer by this name.
		File->UserFilename = FConfigCacheIni::GetDestIniFilename(*BaseName);
		// Below every file, the build's own value: the system's one version, which the files do not
		// repeat.
		if (BaseName == TEXT("Game"))
		{
			// Passed without the user flag, so the version is not saved to the user file. Being
			// applied first, it gives way to a plain ProjectVersion line in a later layer.
			File->ProcessInputFileContents(FString(TEXT("[/Script/EngineSettings.GeneralProjectSettings]\nProjectVersion=")) + FApp::GetBuildVersion() + TEXT("\n"));
		}
		// Lowest layer first: each one overrides those before it.
		const FString Layers[] = {
			FPaths::EngineConfigDir() + TEXT("Base") + BaseName + TEXT(".ini"),
			FPaths::ProjectConfigDir() + TEXT("Default") + BaseName + TEXT(".ini"),
			File->UserFilename,
		};
		for (const FString& Layer : Layers)
		{
			// Absent layers are skipped. With none present the result is still a usable file, just
			// without their sections.
			if (Files::FileExists(Files::ToUtf8(Layer)))
			{
				File->Read(Layer);
			}
		}
		// Loading is not an edit, so Flush passes over the file until a setter marks it.
		File->Dirty = false;
		return File;
	}
}

// Tries the name as a cache key, then as a hierarchy, then as a single file on disk. The caller
// must hold Impl->Mutex. Any lookup may read files, as loading happens on first use.
FConfigFile* FConfigCacheIni::FindLocked(const FString& Filename, bool bCreate)
{
	if (Filename.IsEmpty())
	{
		return nullptr;
	}
	for (auto& [Key, File] : Impl->Files)
	{
		if (SameName(Key, Filename))
		{
			return File.get();
		}
	}
	int32 Slash = INDEX_NONE;
	// A name without a slash, such as "Engine", stands for a hierarchy. Slash is only there to
	// receive the position and is not used.
	const bool bPlainName = !Filename.FindChar(TEXT('/'), Slash) && !Filename.FindChar(TEXT('\\'), Slash);
	FString BaseName;
	if (bPlainName)
	{
		BaseName = BaseNameOf(Filename);
	}
	else
	{
		// A user file of the hierarchy named by its path.
		const FString Candidate = BaseNameOf(FPaths::GetCleanFilename(Filename));
		// Accepts a path only if it is exactly the user file of that hierarchy, as GEngineIni is.
		// Any other path is loaded as a single file without layers.
		if (SameName(GetDestIniFilename(*Candidate), Filename))
		{
			BaseName = Candidate;
		}
	}
	if (!BaseName.IsEmpty())
	{
		// The cache key is the user path, so "Engine" misses in the first search even when loaded.
		// Without this second search a duplicate would be built, and edits would split between two
		// copies.
		const FString Dest = GetDestIniFilename(*BaseName);
		for (auto& [Key, File] : Impl->Files)
		{
			if (SameName(Key, Dest))
			{
				return File.get();
			}
		}
		// Built whether or not bCreate is set or any layer exists, so a plain name does not give
		// null here.
		Impl->Files.emplace_back(Dest, BuildHierarchy(BaseName));
		NoteChange();
		return Impl->Files.back().second.get();
	}
	const bool bExists = Files::FileExists(Files::ToUtf8(Filename));
	if (!bExists && !bCreate)
	{
		return nullptr;
	}
	auto File = std::make_unique<FConfigFile>();
	// Naming the file as its own user file makes Read record all its keys, so Write can put them
	// back.
	File->UserFilename = Filename;
	if (bExists)
	{
		File->Read(Filename);
	}
	File->Dirty = false;
	Impl->Files.emplace_back(Filename, std::move(File));
	NoteChange();
	return Impl->Files.back().second.get();
}

FConfigFile* FConfigCacheIni::Find(const FString& Filename)
{
	std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
	return FindLocked(Filename, false);
}

FConfigFile* FConfigCacheIni::FindOrCreate(const FString& Filename)
{
	std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
	return FindLocked(Filename, true);
}

// A file already cached is not read again; UnloadFile must come first to pick up changes on disk.
bool FConfigCacheIni::LoadFile(const FString& Filename)
{
	std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
	return FindLocked(Filename, false) != nullptr;
}

// Edits not yet flushed are lost with the entry.
void FConfigCacheIni::UnloadFile(const FString& Filename)
{
	FConfigCacheIni::NoteChange();
	std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
	// Lets a plain name such as "Engine" match the entry stored under its user path.
	const FString Dest = GetDestIniFilename(*BaseNameOf(Filename));
	for (auto It = Impl->Files.begin(); It != Impl->Files.end(); ++It)
	{
		if (SameName(It->first, Filename) || SameName(It->first, Dest))
		{
			Impl->Files.erase(It);
			return;
		}
	}
}

// An empty Filename means all cached files; a named one that cannot be found ends the call without
// writing anything.
void FConfigCacheIni::Flush(bool bRemoveFromCache, const FString& Filename)
{
	FConfigCacheIni::NoteChange();
	std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
	FConfigFile* Only = Filename.IsEmpty() ? nullptr : FindLocked(Filename, false);
	if (!Filename.IsEmpty() && !Only)
	{
		return;
	}
	for (auto It = Impl->Files.begin(); It != Impl->Files.end();)
	{
		FConfigFile* File = It->second.get();
		if (Only && File != Only)
		{
			++It;
			continue;
		}
		if (File->Dirty && !File->UserFilename.IsEmpty())
		{
			File->Write(File->UserFilename);
		}
		// Erasing invalidates the iterator, so the loop continues from the one erase returns; this
		// is why the loop header has no increment.
		It = bRemoveFromCache ? Impl->Files.erase(It) : It + 1;
	}
}

void FConfigCacheIni::GetFilenames(TArray<FString>& OutFilenames) const
{
	std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
	for (const auto& Entry : Impl->Files)
	{
		OutFilenames.Add(Entry.first);
	}
}

// Gives back the path to use as Filename in later calls, and creates the cache if this is the
// first use. A forced reload discards unsaved edits before building the file again.
bool FConfigCacheIni::LoadGlobalIniFile(FString& OutFinalFilename, const TCHAR* BaseIniName, bool bForceReload)
{
	const FString BaseName = BaseNameOf(BaseIniName);
	OutFinalFilename = GetDestIniFilename(*BaseName);
	NoteChange();
	if (!GConfig)
	{
		GConfig = new FConfigCacheIni();
	}
	if (bForceReload)
	{
		GConfig->UnloadFile(OutFinalFilename);
	}
	return GConfig->Find(BaseName) != nullptr;
}

void FConfigCacheIni::InitializeConfigSystem()
{
	if (!GConfig)
	{
		GConfig = new FConfigCacheIni();
	}
	// These loads are not forced, so running this again keeps files already cached, along with
	// their edits.
	LoadGlobalIniFile(GEngineIni, TEXT("Engine"));
	LoadGlobalIniFile(GGameIni, TEXT("Game"));
	LoadGlobalIniFile(GGameUserSettingsIni, TEXT("GameUserSettings"));
	LoadGlobalIniFile(GInputIni, TEXT("Input"));
	LoadGlobalIniFile(GEditorIni, TEXT("Editor"));
	LoadGlobalIniFile(GScalabilityIni, TEXT("Scalability"));
}

// Reads through the const lookups, so a get counts no change unless it has to load the file.
bool FConfigCacheIni::GetString(const TCHAR* Section, const TCHAR* Key, FString& Value, const FString& Filename)
{
	std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
	FConfigFile* File = FindLocked(Filename, false);
	return File && File->GetString(Section, Key, Value);
}

bool FConfigCacheIni::GetText(const TCHAR* Section, const TCHAR* Key, FText& Value, const FString& Filename)
{
	FString Text;
	if (!GetString(Section, Key, Text, Filename))
	{
		return false;
	}
	Value = FText::FromString(Text);
	return true;
}


// True means the key was found, not that its text is a number: "abc" yields 0 and still returns
// true. The other numeric getters work the same way.
bool FConfigCacheIni::GetInt(const TCHAR* Section, const TCHAR* Key, int32& Value, const FString& Filename)
{
	FString Text;
	if (!GetString(Section, Key, Text, Filename))
	{
		return false;
	}
	Value = FCString::Atoi(*Text);
	return true;
}

bool FConfigCacheIni::GetInt64(const TCHAR* Section, const TCHAR* Key, int64& Value, const FString& Filename)
{
	FString Text;
	if (!GetString(Section, Key, Text, Filename))
	{
		return false;
	}
	Value = FCString::Atoi64(*Text);
	return true;
}

bool FConfigCacheIni::GetFloat(const TCHAR* Section, const TCHAR* Key, float& Value, const FString& Filename)
{
	FString Text;
	if (!GetString(Section, Key, Text, Filename))
	{
		return false;
	}
	Value = FCString::Atof(*Text);
	return true;
}

bool FConfigCacheIni::GetDouble(const TCHAR* Section, const TCHAR* Key, double& Value, const FString& Filename)
{
	FString Text;
	if (!GetString(Section, Key, Text, Filename))
	{
		return false;
	}
	Value = FCString::Atod(*Text);
	return true;
}

bool FConfigCacheIni::GetBool(const TCHAR* Section, const TCHAR* Key, bool& Value, const FString& Filename)
{
	FString Text;
	if (!GetString(Section, Key, Text, Filename))
	{
		return false;
	}
	Value = FCString::ToBool(*Text);
	return true;
}

int32 FConfigCacheIni::GetArray(const TCHAR* Section, const TCHAR* Key, TArray<FString>& Value, const FString& Filename)
{
	std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
	Value.Empty();
	FConfigFile* File = FindLocked(Filename, false);
	return File ? File->GetArray(Section, Key, Value) : 0;
}

// Splits the key's first value at spaces and tabs. Runs of blanks produce no empty words, so "a
// b" gives a and b; quotes have no special meaning.
int32 FConfigCacheIni::GetSingleLineArray(const TCHAR* Section, const TCHAR* Key, TArray<FString>& Value, const FString& Filename)
{
	Value.Empty();
	FString Text;
	if (!GetString(Section, Key, Text, Filename))
	{
		return 0;
	}
	FString Word;
	for (TCHAR C : Text)
	{
		if (C == TEXT(' ') || C == TEXT('\t'))
		{
			if (!Word.IsEmpty())
			{
				Value.Add(Word);
				Word = FString();
			}
			continue;
		}
		Word.AppendChar(C);
	}
	// The last word has no blank after it to push it out, so it is added here.
	if (!Word.IsEmpty())
	{
		Value.Add(Word);
	}
	return Value.Num();
}

bool FConfigCacheIni::GetSection(const TCHAR* Section, TArray<FString>& Result, const FString& Filename)
{
	std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
	Result.Empty();
	FConfigFile* File = FindLocked(Filename, false);
	const FConfigSection* S = File ? File->FindSection(Section) : nullptr;
	if (!S)
	{
		return false;
	}
	for (const FConfigSection::FEntry& E : *S)
	{
		// Values appear as held in memory, without the encoding ToIniText applies, and repeated
		// keys give repeated lines.
		Result.Add(E.Key + TEXT("=") + E.Value.GetValue());
	}
	return true;
}

// Adds to OutSectionNames without emptying it, unlike GetSection, which empties its result first.
bool FConfigCacheIni::GetSectionNames(const FString& Filename, TArray<FString>& OutSectionNames)
{
	std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
	FConfigFile* File = FindLocked(Filename, false);
	if (!File)
	{
		return false;
	}
	File->GetSectionNames(OutSectionNames);
	return true;
}

bool FConfigCacheIni::DoesSectionExist(const TCHAR* Section, const FString& Filename)
{
	std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
	FConfigFile* File = FindLocked(Filename, false);
	return File && File->DoesSectionExist(Section);
}

// With bForce a missing file or section is created in memory only: neither the user layer nor
// Dirty is touched, so this alone writes nothing.
const FConfigSection* FConfigCacheIni::GetSectionPrivate(const TCHAR* Section, bool bForce, bool, const FString& Filename)
{
	std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
	FConfigFile* File = FindLocked(Filename, bForce);
	if (!File)
	{
		return nullptr;
	}
	return bForce ? File->FindOrAddSection(Section) : File->FindSection(Section);
}

// Returns an empty string for a missing key as well as for an empty value; use GetString to tell
// them apart.
FString FConfigCacheIni::GetStr(const TCHAR* Section, const TCHAR* Key, const FString& Filename)
{
	FString Value;
	GetString(Section, Key, Value, Filename);
	return Value;
}

int32 FConfigCacheIni::GetIntOrDefault(const TCHAR* Section, const TCHAR* Key, int32 Default, const FString& Filename)
{
	// GetInt writes Value only when the key is found, so the default survives a miss.
	int32 Value = Default;
	GetInt(Section, Key, Value, Filename);
	return Value;
}

bool FConfigCacheIni::GetBoolOrDefault(const TCHAR* Section, const TCHAR* Key, bool Default, const FString& Filename)
{
	bool Value = Default;
	GetBool(Section, Key, Value, Filename);
	return Value;
}

void FConfigCacheIni::SetString(const TCHAR* Section, const TCHAR* Key, const TCHAR* Value, const FString& Filename)
{
	std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
	// Creates the file entry if needed. The new value reaches the disk at the next Flush, not
	// here.
	if (FConfigFile* File = FindLocked(Filename, true))
	{
		File->SetString(Section, Key, Value);
	}
}

void FConfigCacheIni::SetText(const TCHAR* Section, const TCHAR* Key, const FText& Value, const FString& Filename)
{
	// The temporary string lives until the end of the full statement, so its pointer stays valid
	// throughout the call.
	SetString(Section, Key, *Value.ToString(), Filename);
}

void FConfigCacheIni::SetInt(const TCHAR* Section, const TCHAR* Key, int32 Value, const FString& Filename)
{
	SetString(Section, Key, *NumberToString(Value), Filename);
}

void FConfigCacheIni::SetInt64(const TCHAR* Section, const TCHAR* Key, int64 Value, const FString& Filename)
{
	SetString(Section, Key, *NumberToString(Value), Filename);
}

void FConfigCacheIni::SetFloat(const TCHAR* Section, const TCHAR* Key, float Value, const FString& Filename)
{
	// Formatted as a float, not widened to double first, so 0.1f is stored as "0.1" rather than a
	// long run of digits.
	SetString(Section, Key, *NumberToString(Value), Filename);
}

void FConfigCacheIni::SetDouble(const TCHAR* Section, const TCHAR* Key, double Value, const FString& Filename)
{
	SetString(Section, Key, *NumberToString(Value), Filename);
}

void FConfigCacheIni::SetBool(const TCHAR* Section, const TCHAR* Key, bool Value, const FString& Filename)
{
	SetString(Section, Key, Value ? TEXT("True") : TEXT("False"), Filename);
}

void FConfigCacheIni::SetArray(const TCHAR* Section, const TCHAR* Key, const TArray<FString>& Value, const FString& Filename)
{
	std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
	if (FConfigFile* File = FindLocked(Filename, true))
	{
		File->SetArray(Section, Key, Value);
	}
}

bool FConfigCacheIni::RemoveKey(const TCHAR* Section, const TCHAR* Key, const FString& Filename)
{
	std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
	// Looks up without creating, so removing from a file that does not exist adds no entry to the
	// cache.
	FConfigFile* File = FindLocked(Filename, false);
	return File && File->RemoveKey(Section, Key);
}

bool FConfigCacheIni::EmptySection(const TCHAR* Section, const FString& Filename)
{
	std::lock_guard<std::recursive_mutex> Lock(Impl->Mutex);
	FConfigFile* File = FindLocked(Filename, false);
	return File && File->EmptySection(Section);
}
