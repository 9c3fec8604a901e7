/*
 * Keeps the process-wide registry of console variables and commands and feeds it from code, ini
 * sections and typed input. Names are folded by Key and looked up in one map under a recursive
 * mutex. Console and ini writes go through FConsoleVariable::Set, which weighs the set-by priority
 * held in the flags before it stores and notifies. An ini value that arrives before its variable
 * waits in the map as an unregistered text placeholder, which AddVariable adopts at registration.
 * Objects taken out of the map move to Graveyard, so raw pointers held by callers stay valid.
 */
#include "HAL/IConsoleManager.h"
#include "Containers/Map.h"

#include "Misc/ConfigCacheIni.h"
#include "Misc/CString.h"
#include "Misc/OutputDevice.h"

#include "Files/FilesLog.h"
#include "Files/StringBridge.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace Files = UE::Files::Private;

namespace
{
	void LogConsole(Files::ELogLevel Level, const FString& Message)
	{
		Files::LogLine("LogConsoleManager", Level, Files::ToUtf8(Message));
	}

	// The priority shares one word with the other flags. Masking it out lets two priorities be
	// compared as plain numbers.
	uint32 SetByOf(uint32 Flags) { return Flags & uint32(ECVF_SetByMask); }

	// Case-insensitive ordering of names for the registry.
	struct FNameLess
	{
		// Compares plain code units. The case folding happens in Key, so each lookup must pass a
		// string made by Key: a raw "R.Foo" would miss the entry stored as "r.foo".
		bool operator()(const std::u16string& A, const std::u16string& B) const { return A < B; }
	};

	// Folds only ASCII letters, so "R.VSync" becomes "r.vsync" while an accented capital stays as
	// it is. The object itself keeps the name in the spelling it was registered with.
	std::u16string Key(const TCHAR* Name)
	{
		std::u16string Out = Files::ToStd(Name);
		for (char16_t& C : Out)
		{
			if (C >= u'A' && C <= u'Z')
			{
				C = char16_t(C - u'A' + u'a');
			}
		}
		return Out;
	}

	bool IsSpace(TCHAR C) { return C == TEXT(' ') || C == TEXT('\t') || C == TEXT('\r') || C == TEXT('\n'); }

	// Only the specialisations below exist. A variable of a further type would need its own
	// ParseValue and ValueToString.
	template <typename T> T ParseValue(const TCHAR* Text);
	template <> int32 ParseValue<int32>(const TCHAR* Text)
	{
		// These words matter when a value changes type: a bool kept by Retire is stored as "true"
		// and must become 1 if the name is registered again as an int32. Other text goes to Atoi,
		// so "12" gives 12 and "off" gives 0.
		if (FCString::Stricmp(Text, TEXT("true")) == 0 || FCString::Stricmp(Text, TEXT("on")) == 0 || FCString::Stricmp(Text, TEXT("yes")) == 0)
		{
			return 1;
		}
		return FCString::Atoi(Text);
	}
	template <> float ParseValue<float>(const TCHAR* Text) { return FCString::Atof(Text); }
	template <> bool ParseValue<bool>(const TCHAR* Text) { return FCString::ToBool(Text); }
	template <> FString ParseValue<FString>(const TCHAR* Text) { return FString(Text); }

	template <typename T> FString ValueToString(const T& Value);
	template <> FString ValueToString<int32>(const int32& Value) { return FString::FromInt(Value); }
	template <> FString ValueToString<float>(const float& Value) { return FString::SanitizeFloat(Value); }
	template <> FString ValueToString<bool>(const bool& Value) { return FString(Value ? TEXT("true") : TEXT("false")); }
	template <> FString ValueToString<FString>(const FString& Value) { return Value; }

	template <typename T> bool SameValue(const T& A, const T& B) { return A == B; }
	// The == of FString ignores case, which would make a change from "Low" to "low" look like no
	// change at all.
	template <> bool SameValue<FString>(const FString& A, const FString& B) { return A.Equals(B, ESearchCase::CaseSensitive); }
	// Compares the bits. Going from 0.0 to -0.0 counts as a change, while storing the same NaN
	// again does not; with == a NaN would differ from itself and notify on each Set.
	template <> bool SameValue<float>(const float& A, const float& B) { return std::memcmp(&A, &B, sizeof(float)) == 0; }

	// Common storage for variables and commands. It is embedded as a member and not inherited,
	// since the two classes derive from different interfaces.
	class FConsoleObjectBase
	{
	public:
		FConsoleObjectBase(const TCHAR* InName, const TCHAR* InHelp, uint32 InFlags)
			: Name(InName), Help(InHelp ? InHelp : TEXT("")), Flags(InFlags)
		{
		}
		FString Name;
		FString Help;
		uint32 Flags;
	};

	// A variable of type T whose value is either its own or the caller's (a reference variable).
	template <typename T>
	class FConsoleVariable final : public IConsoleVariable
	{
	public:
		// Set-by bits passed by the caller are stripped, so a new variable starts at the lowest
		// priority and the first Set is not refused. For a reference variable the starting value
		// is what the caller's variable holds now, not InDefault.
		FConsoleVariable(const TCHAR* InName, const T& InDefault, T* InRef, const TCHAR* InHelp, uint32 InFlags)
			: Base(InName, InHelp, InFlags & ~uint32(ECVF_SetByMask)), Ref(InRef), Data(InRef ? *InRef : InDefault)
		{
		}

		const TCHAR* GetHelp() const override { return *Base.Help; }
		void SetHelp(const TCHAR* Value) override { Base.Help = Value; }
		EConsoleVariableFlags GetFlags() const override { return EConsoleVariableFlags(Base.Flags); }
		// Replaces the whole word, including the set-by priority. To change one flag, merge it
		// with GetFlags first, as SetOrCreateFromIni does.
		void SetFlags(const EConsoleVariableFlags Value) override { Base.Flags = uint32(Value); }
		const FString& GetName() const override { return Base.Name; }

		// Applies a text value if its source ranks at least as high as the last one. ECVF_ReadOnly
		// is not checked here but in ProcessOneLine, so ini files and code can still set a
		// read-only variable.
		void Set(const TCHAR* InValue, EConsoleVariableFlags SetBy) override
		{
			const uint32 NewSetBy = SetByOf(uint32(SetBy));
			const uint32 OldSetBy = SetByOf(Base.Flags);
			// Equal priority passes, so of two writes from the same kind of source the later one
			// wins.
			if (NewSetBy < OldSetBy)
			{
				LogConsole(Files::ELogLevel::Display,
					FString(TEXT("Setting the console variable '")) + Base.Name + TEXT("' with 'SetBy") + GetConsoleVariableSetByName(EConsoleVariableFlags(NewSetBy)) +
					TEXT("' was ignored as it is lower priority than the previous 'SetBy") + GetConsoleVariableSetByName(EConsoleVariableFlags(OldSetBy)) +
					TEXT("'. Value remains '") + GetString() + TEXT("'"));
				return;
			}
			const T NewValue = ParseValue<T>(InValue ? InValue : TEXT(""));
			// The priority is recorded before the values are compared. A stronger source that
			// repeats the current value therefore still locks out weaker ones, though no callback
			// runs.
			Base.Flags = (Base.Flags & ~uint32(ECVF_SetByMask)) | NewSetBy;
			if (SameValue(Current(), NewValue))
			{
				return;
			}
			// Both stores come before the notifications, so a callback sees the new value through
			// the getters, through the Data pointer and in the caller's own variable.
			if (Ref)
			{
				StoreRef(NewValue);
			}
			Data.SetInternal(NewValue);
			// The multicast listeners run before the single callback, on the thread that called
			// Set.
			OnChanged.Broadcast(this);
			Callback.ExecuteIfBound(this);
		}

		bool GetBool() const override
		{
			if constexpr (std::is_same_v<T, FString>) { return FCString::ToBool(*Current()); }
			else { return Current() != T(0); }
		}
		// A float is cut toward zero, so 2.9 reads as 2. A string is parsed anew on each call.
		int32 GetInt() const override
		{
			if constexpr (std::is_same_v<T, FString>) { return FCString::Atoi(*Current()); }
			else { return int32(Current()); }
		}
		float GetFloat() const override
		{
			if constexpr (std::is_same_v<T, FString>) { return FCString::Atof(*Current()); }
			else { return float(Current()); }
		}
		FString GetString() const override { return ValueToString<T>(Current()); }

		bool IsVariableBool() const override { return std::is_same_v<T, bool>; }
		bool IsVariableInt() const override { return std::is_same_v<T, int32>; }
		bool IsVariableFloat() const override { return std::is_same_v<T, float>; }
		bool IsVariableString() const override { return std::is_same_v<T, FString>; }
		// Gives the typed data only when T matches exactly, otherwise null; the pointer lives as
		// long as this object. For a reference variable Data is a copy taken at construction and
		// refreshed by Set, so it does not follow direct writes to the caller's variable.
		TConsoleVariableData<bool>* AsVariableBool() override { if constexpr (std::is_same_v<T, bool>) { return &Data; } else { return nullptr; } }
		TConsoleVariableData<int32>* AsVariableInt() override { if constexpr (std::is_same_v<T, int32>) { return &Data; } else { return nullptr; } }
		TConsoleVariableData<float>* AsVariableFloat() override { if constexpr (std::is_same_v<T, float>) { return &Data; } else { return nullptr; } }
		TConsoleVariableData<FString>* AsVariableString() override { if constexpr (std::is_same_v<T, FString>) { return &Data; } else { return nullptr; } }

		void SetOnChangedCallback(const FConsoleVariableDelegate& InCallback) override { Callback = InCallback; }
		FConsoleVariableMulticastDelegate& OnChangedDelegate() override { return OnChanged; }

	private:
		// A reference variable reads the caller's variable, which code may change directly. Numbers
		// and flags are read and written as relaxed atomics, so other threads may read them while
		// the console sets them.
		T Current() const
		{
			if (!Ref)
			{
				return Data.GetValueOnAnyThread();
			}
			if constexpr (std::is_arithmetic_v<T>)
			{
				// Relaxed order makes the single value whole, but says nothing about other memory.
				// A reader must not take a new value here as a sign that related data is ready.
				return std::atomic_ref<T>(*Ref).load(std::memory_order_relaxed);
			}
			else
			{
				return *Ref;
			}
		}
		void StoreRef(const T& NewValue)
		{
			if constexpr (std::is_arithmetic_v<T>)
			{
				std::atomic_ref<T>(*Ref).store(NewValue, std::memory_order_relaxed);
			}
			else
			{
				*Ref = NewValue;
			}
		}

		FConsoleObjectBase Base;
		// Not owned; null means that the value lives in Data. The caller's variable has to outlive
		// each use of this object.
		T* Ref;
		TConsoleVariableData<T> Data;
		FConsoleVariableDelegate Callback;
		FConsoleVariableMulticastDelegate OnChanged;
	};

	// Holds one slot for each delegate signature. The registration overloads bind just one of
	// them, and that choice decides what Execute passes on.
	class FConsoleCommand final : public IConsoleCommand
	{
	public:
		FConsoleCommand(const TCHAR* InName, const TCHAR* InHelp, uint32 InFlags) : Base(InName, InHelp, InFlags) {}

		const TCHAR* GetHelp() const override { return *Base.Help; }
		void SetHelp(const TCHAR* Value) override { Base.Help = Value; }
		EConsoleVariableFlags GetFlags() const override { return EConsoleVariableFlags(Base.Flags); }
		void SetFlags(const EConsoleVariableFlags Value) override { Base.Flags = uint32(Value); }
		const FString& GetName() const override { return Base.Name; }

		// Runs the first bound delegate and drops the arguments its signature does not take. False
		// means only that nothing was bound; a command cannot report its own failure this way.
		bool Execute(const TArray<FString>& Args, UWorld* InWorld, FOutputDevice& OutputDevice) override
		{
			if (Plain.IsBound()) { Plain.Execute(); return true; }
			if (WithArgs.IsBound()) { WithArgs.Execute(Args); return true; }
			if (WithWorld.IsBound()) { WithWorld.Execute(InWorld); return true; }
			if (WithWorldAndArgs.IsBound()) { WithWorldAndArgs.Execute(Args, InWorld); return true; }
			if (WithOutput.IsBound()) { WithOutput.Execute(OutputDevice); return true; }
			if (WithAll.IsBound()) { WithAll.Execute(Args, InWorld, OutputDevice); return true; }
			return false;
		}

		FConsoleObjectBase Base;
		FConsoleCommandDelegate Plain;
		FConsoleCommandWithArgsDelegate WithArgs;
		FConsoleCommandWithWorldDelegate WithWorld;
		FConsoleCommandWithWorldAndArgsDelegate WithWorldAndArgs;
		FConsoleCommandWithOutputDeviceDelegate WithOutput;
		FConsoleCommandWithWorldArgsAndOutputDeviceDelegate WithAll;
	};

	// Splits command arguments at white space; double quotes group words and are removed.
	TArray<FString> SplitArguments(const FString& Text)
	{
		TArray<FString> Args;
		FString Current;
		bool bInQuotes = false;
		// Tells an empty argument from no argument. Quotes set it even with nothing between them,
		// so a "b c" "" gives three arguments: a, then b c, then an empty one.
		bool bHasToken = false;
		for (TCHAR C : Text)
		{
			if (C == TEXT('"'))
			{
				// Quotes only switch the mode and do not end a token, so ab"c d"e is the single
				// argument abc de.
				bInQuotes = !bInQuotes;
				bHasToken = true;
				continue;
			}
			if (!bInQuotes && IsSpace(C))
			{
				if (bHasToken)
				{
					Args.Add(Current);
					Current = FString();
					bHasToken = false;
				}
				continue;
			}
			Current.AppendChar(C);
			bHasToken = true;
		}
		// Flushes the last token, which has no white space after it. If a closing quote is
		// missing, the remaining text ends up here as one argument.
		if (bHasToken)
		{
			Args.Add(Current);
		}
		return Args;
	}

	FString Trimmed(const FString& S)
	{
		return S.TrimStartAndEnd();
	}

	// Owns all console objects. The mutex guards the map, the history and the graveyard, but it is
	// not held while visitors, commands or the callbacks of registered variables run, so these may
	// call back into the manager.
	class FConsoleManager final : public IConsoleManager
	{
	public:
		~FConsoleManager() override = default;

		// A null reference argument makes the variable hold its own value. The overloads differ
		// only in the type they choose for AddVariable.
		IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, bool DefaultValue, const TCHAR* Help, uint32 Flags) override { return AddVariable<bool>(Name, DefaultValue, nullptr, Help, Flags); }
		IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, int32 DefaultValue, const TCHAR* Help, uint32 Flags) override { return AddVariable<int32>(Name, DefaultValue, nullptr, Help, Flags); }
		IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, float DefaultValue, const TCHAR* Help, uint32 Flags) override { return AddVariable<float>(Name, DefaultValue, nullptr, Help, Flags); }
		IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, const TCHAR* DefaultValue, const TCHAR* Help, uint32 Flags) override { return AddVariable<FString>(Name, FString(DefaultValue ? DefaultValue : TEXT("")), nullptr, Help, Flags); }
		IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, const FString& DefaultValue, const TCHAR* Help, uint32 Flags) override { return AddVariable<FString>(Name, DefaultValue, nullptr, Help, Flags); }
		// The caller's variable serves as both default and storage, so its content at this moment
		// becomes the starting value.
		IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, bool& RefValue, const TCHAR* Help, uint32 Flags) override { return AddVariable<bool>(Name, RefValue, &RefValue, Help, Flags); }
		IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, int32& RefValue, const TCHAR* Help, uint32 Flags) override { return AddVariable<int32>(Name, RefValue, &RefValue, Help, Flags); }
		IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, float& RefValue, const TCHAR* Help, uint32 Flags) override { return AddVariable<float>(Name, RefValue, &RefValue, Help, Flags); }
		IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, FString& RefValue, const TCHAR* Help, uint32 Flags) override { return AddVariable<FString>(Name, RefValue, &RefValue, Help, Flags); }

		IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandDelegate& Command, uint32 Flags) override
		{
			// The lambda captures by reference, which works because AddCommand runs it before
			// returning and does not store it.
			return AddCommand(Name, Help, Flags, [&](FConsoleCommand& C) { C.Plain = Command; });
		}
		IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsDelegate& Command, uint32 Flags) override
		{
			return AddCommand(Name, Help, Flags, [&](FConsoleCommand& C) { C.WithArgs = Command; });
		}
		IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldDelegate& Command, uint32 Flags) override
		{
			return AddCommand(Name, Help, Flags, [&](FConsoleCommand& C) { C.WithWorld = Command; });
		}
		IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldAndArgsDelegate& Command, uint32 Flags) override
		{
			return AddCommand(Name, Help, Flags, [&](FConsoleCommand& C) { C.WithWorldAndArgs = Command; });
		}
		IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithOutputDeviceDelegate& Command, uint32 Flags) override
		{
			return AddCommand(Name, Help, Flags, [&](FConsoleCommand& C) { C.WithOutput = Command; });
		}
		IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldArgsAndOutputDeviceDelegate& Command, uint32 Flags) override
		{
			return AddCommand(Name, Help, Flags, [&](FConsoleCommand& C) { C.WithAll = Command; });
		}

		void UnregisterConsoleObject(IConsoleObject* Object, bool bKeepState) override
		{
			if (!Object)
			{
				return;
			}
			std::lock_guard<std::recursive_mutex> Lock(Mutex);
			// Searches by address, not by name. If the object was retired and its name taken by a
			// newer one, nothing matches and the newer object stays registered.
			for (auto It = Objects.begin(); It != Objects.end(); ++It)
			{
				if (It->second.get() == Object)
				{
					Retire(It, bKeepState);
					return;
				}
			}
		}

		void UnregisterConsoleObject(const TCHAR* Name, bool bKeepState) override
		{
			std::lock_guard<std::recursive_mutex> Lock(Mutex);
			// Placeholders are found here too, so passing false for bKeepState also discards a
			// value that was waiting for its variable.
			auto It = Objects.find(Key(Name));
			if (It != Objects.end())
			{
				Retire(It, bKeepState);
			}
		}

		IConsoleVariable* FindConsoleVariable(const TCHAR* Name, bool) const override
		{
			IConsoleObject* Object = FindConsoleObject(Name, false);
			// Null for a name that belongs to a command, as well as for an unknown name.
			return Object ? Object->AsVariable() : nullptr;
		}

		IConsoleObject* FindConsoleObject(const TCHAR* Name, bool) const override
		{
			if (!Name)
			{
				return nullptr;
			}
			std::lock_guard<std::recursive_mutex> Lock(Mutex);
			auto It = Objects.find(Key(Name));
			// Placeholders share the map with real objects but must look absent to callers, or an
			// ini entry alone would make a name seem registered.
			if (It == Objects.end() || It->second->TestFlags(ECVF_Unregistered))
			{
				return nullptr;
			}
			return It->second.get();
		}

		bool IsNameRegistered(const TCHAR* Name) const override { return FindConsoleObject(Name, false) != nullptr; }

		void ForEachConsoleObjectThatStartsWith(const FConsoleObjectVisitor& Visitor, const TCHAR* ThatStartsWith) const override
		{
			const std::u16string Prefix = Key(ThatStartsWith ? ThatStartsWith : TEXT(""));
			// Iterates over a copy, so a visitor may register or unregister objects without
			// breaking the loop. An object retired during the walk is still visited, and its
			// pointer is still valid. The order is that of the folded names.
			for (IConsoleObject* Object : Snapshot())
			{
				// A name shorter than the prefix compares as unequal, and an empty prefix matches
				// each registered object.
				if (Key(*Object->GetName()).compare(0, Prefix.size(), Prefix) == 0)
				{
					Visitor.ExecuteIfBound(*Object->GetName(), Object);
				}
			}
		}

		void ForEachConsoleObjectThatContains(const FConsoleObjectVisitor& Visitor, const TCHAR* ThatContains) const override
		{
			const std::u16string Part = Key(ThatContains ? ThatContains : TEXT(""));
			for (IConsoleObject* Object : Snapshot())
			{
				if (Key(*Object->GetName()).find(Part) != std::u16string::npos)
				{
					Visitor.ExecuteIfBound(*Object->GetName(), Object);
				}
			}
		}

		// Splits the input at '|' and runs the parts in order. A part that is not handled does not
		// stop the ones after it.
		bool ProcessUserConsoleInput(const TCHAR* Input, FOutputDevice& Ar, UWorld* InWorld) override
		{
			if (!Input)
			{
				return false;
			}
			// Lines joined by '|' (outside quotes) run in order.
			const FString Whole(Input);
			TArray<FString> Lines;
			FString Part;
			bool bInQuotes = false;
			for (TCHAR C : Whole)
			{
				if (C == TEXT('"'))
				{
					// Only the state flips; the quote itself stays in the text, because
					// ProcessOneLine needs it to group arguments or strip a quoted value.
					bInQuotes = !bInQuotes;
				}
				if (C == TEXT('|') && !bInQuotes)
				{
					Lines.Add(Part);
					Part = FString();
					continue;
				}
				Part.AppendChar(C);
			}
			Lines.Add(Part);
			bool bFirstHandled = false;
			for (int32 I = 0; I < Lines.Num(); ++I)
			{
				const bool bHandled = ProcessOneLine(Trimmed(Lines[I]), Ar, InWorld);
				// The result speaks for the first part alone. For "foo 1|bar 2" it tells whether
				// foo was handled, whatever happens to bar.
				if (I == 0)
				{
					bFirstHandled = bHandled;
				}
			}
			return bFirstHandled;
		}

		void LoadConsoleVariablesFromIni(const TCHAR* SectionName, const FString& IniFilename, EConsoleVariableFlags SetBy) override
		{
			if (!GConfig)
			{
				return;
			}
			TArray<FString> Lines;
			if (!GConfig->GetSection(SectionName, Lines, IniFilename))
			{
				return;
			}
			for (const FString& Line : Lines)
			{
				FString Name, Value;
				// Cuts at the first '=', so "a=b=c" gives the name a and the value b=c. Lines
				// without '=' are skipped.
				if (!Line.Split(TEXT("="), &Name, &Value))
				{
					continue;
				}
				Name = Trimmed(Name);
				Value = Trimmed(Value);
				if (Name.IsEmpty())
				{
					continue;
				}
				SetOrCreateFromIni(*Name, *Value, SetBy);
			}
		}

		void AddConsoleHistoryEntry(const TCHAR* HistoryKey, const TCHAR* Input) override
		{
			const FString Line = Trimmed(FString(Input ? Input : TEXT("")));
			if (Line.IsEmpty())
			{
				return;
			}
			std::lock_guard<std::recursive_mutex> Lock(Mutex);
			TArray<FString>& Lines = History.FindOrAdd(FString(HistoryKey ? HistoryKey : TEXT("")));
			// Removing an equal line first moves a repeated input to the newest place instead of
			// listing it twice. Lines that differ only in case count as different.
			Lines.RemoveAll([&Line](const FString& Existing) { return Existing.Equals(Line, ESearchCase::CaseSensitive); });
			Lines.Add(Line);
			// Oldest entries sit at the front, so trimming drops those and keeps the latest
			// ConsoleHistoryMaxEntries.
			if (Lines.Num() > ConsoleHistoryMaxEntries)
			{
				Lines.RemoveAt(0, Lines.Num() - ConsoleHistoryMaxEntries);
			}
		}

		void GetConsoleHistory(const TCHAR* HistoryKey, TArray<FString>& Out) override
		{
			std::lock_guard<std::recursive_mutex> Lock(Mutex);
			const TArray<FString>* Lines = History.Find(FString(HistoryKey ? HistoryKey : TEXT("")));
			// Copies the list under the lock, so the caller can use it freely. Out is replaced,
			// not appended to, and is empty for an unknown key.
			Out = Lines ? *Lines : TArray<FString>();
		}

		// Sets a variable, or keeps the value for a variable that is not registered yet.
		void SetOrCreateFromIni(const TCHAR* Name, const TCHAR* Value, EConsoleVariableFlags SetBy)
		{
			// Filled in under the lock but used after it is released, so that change callbacks do
			// not run with the mutex held.
			IConsoleVariable* Variable = nullptr;
			{
				std::lock_guard<std::recursive_mutex> Lock(Mutex);
				auto It = Objects.find(Key(Name));
				if (It == Objects.end())
				{
					// The placeholder is text because the final type is unknown until code
					// registers the name. ECVF_Unregistered hides it from lookups and listings.
					auto Created = std::make_unique<FConsoleVariable<FString>>(Name, FString(Value), nullptr, TEXT(""), uint32(ECVF_CreatedFromIni | ECVF_Unregistered));
					// The constructor strips set-by bits, so the priority has to be added
					// afterwards. AddVariable reads it to decide whether to adopt the value and to
					// apply it with its original rank.
					Created->SetFlags(EConsoleVariableFlags(uint32(Created->GetFlags()) | SetByOf(uint32(SetBy))));
					Objects.emplace(Key(Name), std::move(Created));
					return;
				}
				if (It->second->TestFlags(ECVF_Unregistered))
				{
					// Kept state of a variable not (or no longer) registered.
					IConsoleVariable* Kept = It->second->AsVariable();
					if (Kept)
					{
						// Goes through the same priority check as a live variable, so a later ini
						// load of lower rank does not replace the waiting value.
						Kept->Set(Value, SetBy);
					}
					return;
				}
				Variable = It->second->AsVariable();
			}
			if (Variable)
			{
				Variable->Set(Value, SetBy);
			}
			else
			{
				LogConsole(Files::ELogLevel::Warning, FString(TEXT("Ini entry names a console command, not a variable: ")) + Name);
			}
		}

	private:
		using FMap = std::map<std::u16string, std::unique_ptr<IConsoleObject>, FNameLess>;

		TMap<FString, TArray<FString>> History;

		// The raw pointers remain usable after the lock is released, because removed objects go to
		// Graveyard and are not destroyed.
		std::vector<IConsoleObject*> Snapshot() const
		{
			std::lock_guard<std::recursive_mutex> Lock(Mutex);
			std::vector<IConsoleObject*> Out;
			for (const auto& Entry : Objects)
			{
				if (!Entry.second->TestFlags(ECVF_Unregistered))
				{
					Out.push_back(Entry.second.get());
				}
			}
			return Out;
		}

		// Takes an object out of service; the caller must hold the mutex. With bKeepState a
		// variable's value and priority stay behind under the same name. A command has no state to
		// keep and is simply removed.
		void Retire(FMap::iterator It, bool bKeepState)
		{
			if (bKeepState && It->second->AsVariable())
			{
				// Kept as a plain text value so that a later registration of any type adopts it.
				IConsoleVariable* Old = It->second->AsVariable();
				const uint32 Flags = uint32(Old->GetFlags());
				auto Kept = std::make_unique<FConsoleVariable<FString>>(*Old->GetName(), Old->GetString(), nullptr, Old->GetHelp(), 0);
				// The set-by bits survive in Flags, so a value set from the console still outranks
				// ini values when the variable comes back.
				Kept->SetFlags(EConsoleVariableFlags((Flags & ~uint32(ECVF_CreatedFromIni)) | uint32(ECVF_Unregistered)));
				// The old object is moved away before its slot is filled. Assigning Kept directly
				// would destroy it while callers may still hold its pointer.
				Graveyard.push_back(std::move(It->second));
				It->second = std::move(Kept);
				return;
			}
			// Objects handed out stay valid until the manager goes away.
			Graveyard.push_back(std::move(It->second));
			Objects.erase(It);
		}

		// Creates and publishes a variable, then applies a value that was waiting for the name. If
		// the name is already registered, the first registration wins: its object is returned and
		// the new default, reference and help are ignored. The result is null for an empty name or
		// one held by a command.
		template <typename T>
		IConsoleVariable* AddVariable(const TCHAR* Name, const T& Default, T* Ref, const TCHAR* Help, uint32 Flags)
		{
			if (!Name || !*Name)
			{
				return nullptr;
			}
			std::unique_ptr<FString> PendingValue;
			uint32 PendingSetBy = 0;
			IConsoleVariable* Result = nullptr;
			{
				std::lock_guard<std::recursive_mutex> Lock(Mutex);
				const std::u16string K = Key(Name);
				auto It = Objects.find(K);
				if (It != Objects.end())
				{
					if (!It->second->TestFlags(ECVF_Unregistered))
					{
						LogConsole(Files::ELogLevel::Warning, FString(TEXT("Console object named '")) + Name + TEXT("' already exists"));
						return It->second->AsVariable();
					}
					// A kept value is adopted when something other than a constructor set it.
					IConsoleVariable* Kept = It->second->AsVariable();
					// A placeholder still at constructor priority holds just an old default, so
					// the default given now takes its place.
					if (Kept && SetByOf(uint32(Kept->GetFlags())) != uint32(ECVF_SetByConstructor))
					{
						// Copied as text before the placeholder is retired. The new variable
						// parses it as its own type, so a kept "12" becomes 12 for an int32.
						PendingValue = std::make_unique<FString>(Kept->GetString());
						PendingSetBy = SetByOf(uint32(Kept->GetFlags()));
					}
					Graveyard.push_back(std::move(It->second));
					Objects.erase(It);
				}
				auto Variable = std::make_unique<FConsoleVariable<T>>(Name, Default, Ref, Help, Flags);
				Result = Variable.get();
				Objects.emplace(K, std::move(Variable));
			}
			// Applied after the lock is released and with the original priority. The new variable
			// starts with cleared set-by bits, so Set accepts it, and for a reference variable the
			// caller's storage is written before registration returns.
			if (PendingValue)
			{
				Result->Set(**PendingValue, EConsoleVariableFlags(PendingSetBy));
			}
			return Result;
		}

		// Follows the same first-come rule as AddVariable and returns null when the name belongs
		// to a variable.
		template <typename SetupType>
		IConsoleCommand* AddCommand(const TCHAR* Name, const TCHAR* Help, uint32 Flags, SetupType&& Setup)
		{
			if (!Name || !*Name)
			{
				return nullptr;
			}
			std::lock_guard<std::recursive_mutex> Lock(Mutex);
			const std::u16string K = Key(Name);
			auto It = Objects.find(K);
			if (It != Objects.end())
			{
				if (!It->second->TestFlags(ECVF_Unregistered))
				{
					LogConsole(Files::ELogLevel::Warning, FString(TEXT("Console object named '")) + Name + TEXT("' already exists"));
					return It->second->AsCommand();
				}
				// A command cannot adopt a value, so a placeholder of this name is retired and its
				// text no longer reaches a variable registered later.
				Graveyard.push_back(std::move(It->second));
				Objects.erase(It);
			}
			auto Command = std::make_unique<FConsoleCommand>(Name, Help, Flags);
			// The delegate is bound before the command enters the map, so a lookup does not find
			// one that has nothing to run.
			Setup(*Command);
			IConsoleCommand* Result = Command.get();
			Objects.emplace(K, std::move(Command));
			return Result;
		}

		// Runs one trimmed line. The first word names the object and the rest is a command's
		// arguments or a variable's new value. False means empty input, an unknown name or a
		// command with nothing bound; a refused edit still counts as handled.
		bool ProcessOneLine(const FString& Line, FOutputDevice& Ar, UWorld* InWorld)
		{
			if (Line.IsEmpty())
			{
				return false;
			}
			// Only white space ends the name, so "foo=1" is looked up as a whole and does not
			// assign to foo.
			int32 NameEnd = 0;
			while (NameEnd < Line.Len() && !IsSpace(Line[NameEnd]))
			{
				++NameEnd;
			}
			const FString Name = Line.Left(NameEnd);
			const FString Rest = Trimmed(Line.Mid(NameEnd));
			IConsoleObject* Object = FindConsoleObject(*Name, false);
			if (!Object)
			{
				return false;
			}
			if (IConsoleCommand* Command = Object->AsCommand())
			{
				if (Rest == TEXT("?"))
				{
					Ar.Log(FString(TEXT("HELP for '")) + Object->GetName() + TEXT("':\n") + Object->GetHelp());
					return true;
				}
				// Runs without the mutex held, so a command may register objects or feed further
				// console input.
				return Command->Execute(SplitArguments(Rest), InWorld, Ar);
			}
			IConsoleVariable* Variable = Object->AsVariable();
			if (!Variable)
			{
				return false;
			}
			// A bare name is a query: it prints the value, the source that set it last and any
			// help text.
			if (Rest.IsEmpty())
			{
				Ar.Log(Object->GetName() + TEXT(" = \"") + Variable->GetString() + TEXT("\"      LastSetBy: ") +
					GetConsoleVariableSetByName(EConsoleVariableFlags(SetByOf(uint32(Variable->GetFlags())))));
				if (*Object->GetHelp())
				{
					Ar.Log(Object->GetHelp());
				}
				return true;
			}
			if (Rest == TEXT("?"))
			{
				Ar.Log(FString(TEXT("HELP for '")) + Object->GetName() + TEXT("':\n") + Object->GetHelp());
				return true;
			}
			if (Variable->TestFlags(ECVF_ReadOnly))
			{
				Ar.Log(FString(TEXT("Error: Unable to edit console variable '")) + Object->GetName() + TEXT("', it is read only"));
				return true;
			}
			// The whole rest is the value, so a string with spaces needs no quotes. One outer pair
			// is removed if present: both a b and "a b" store a b. Inner quotes stay.
			FString Value = Rest;
			if (Value.Len() >= 2 && Value[0] == TEXT('"') && Value[Value.Len() - 1] == TEXT('"'))
			{
				Value = Value.Mid(1, Value.Len() - 2);
			}
			Variable->Set(*Value, ECVF_SetByConsole);
			// Reads the value back instead of echoing the input, so the user sees what is really
			// stored after parsing or after a Set refused for its priority.
			Ar.Log(Object->GetName() + TEXT(" = \"") + Variable->GetString() + TEXT("\""));
			return true;
		}

		// Mutable so that the const lookups can lock it; recursive so that a thread already
		// holding it may enter another method that locks.
		mutable std::recursive_mutex Mutex;
		FMap Objects;
		// Retired objects, owned until the manager itself is destroyed. Nothing is taken out
		// again, so each retirement adds an object that stays in memory.
		std::vector<std::unique_ptr<IConsoleObject>> Graveyard;
	};
}

const TCHAR* GetConsoleVariableSetByName(EConsoleVariableFlags SetBy)
{
	// Masks first, so a full flags word can be passed as well as a bare priority.
	switch (uint32(SetBy) & uint32(ECVF_SetByMask))
	{
	case ECVF_SetByConstructor: return TEXT("Constructor");
	case ECVF_SetByScalability: return TEXT("Scalability");
	case ECVF_SetByGameSetting: return TEXT("GameSetting");
	case ECVF_SetByProjectSetting: return TEXT("ProjectSetting");
	case ECVF_SetBySystemSettingsIni: return TEXT("SystemSettingsIni");
	case ECVF_SetByDeviceProfile: return TEXT("DeviceProfile");
	case ECVF_SetByGameOverride: return TEXT("GameOverride");
	case ECVF_SetByConsoleVariablesIni: return TEXT("ConsoleVariablesIni");
	case ECVF_SetByCommandline: return TEXT("Commandline");
	case ECVF_SetByCode: return TEXT("Code");
	case ECVF_SetByConsole: return TEXT("Console");
	default: return TEXT("Unknown");
	}
}

IConsoleManager& IConsoleManager::Get()
{
	// Never destroyed: static console variables of other libraries unregister during exit.
	static FConsoleManager* Instance = new FConsoleManager();
	return *Instance;
}

void ApplyCVarSettingsFromIni(const TCHAR* InSectionName, const TCHAR* InIniFilename, uint32 SetBy, bool bAllowCheating)
{
	(void)bAllowCheating; // cheats are allowed in every build here
	// The mask keeps stray flag bits in SetBy from travelling along with the priority.
	IConsoleManager::Get().LoadConsoleVariablesFromIni(InSectionName, FString(InIniFilename), EConsoleVariableFlags(SetBy & uint32(ECVF_SetByMask)));
}

// Needs GConfig and the engine ini name to be set up, and does nothing before that. Variables do
// not have to exist yet: entries for unknown names wait as placeholders.
void ApplyStartupConsoleVariables()
{
	if (!GConfig || GEngineIni.IsEmpty())
	{
		return;
	}
	ApplyCVarSettingsFromIni(TEXT("SystemSettings"), *GEngineIni, ECVF_SetBySystemSettingsIni);
	// Each section carries its own priority, so for a name listed in both, the later pass wins
	// only if its rank is at least that of the first.
	ApplyCVarSettingsFromIni(TEXT("ConsoleVariables"), *GEngineIni, ECVF_SetByConsoleVariablesIni);
}

// RefValue can change during this call: a value waiting from an ini file is written through the
// reference as part of registration.
FAutoConsoleVariableRef::FAutoConsoleVariableRef(const TCHAR* Name, bool& RefValue, const TCHAR* Help, uint32 Flags)
	: Variable(IConsoleManager::Get().RegisterConsoleVariableRef(Name, RefValue, Help, Flags)) {}
FAutoConsoleVariableRef::FAutoConsoleVariableRef(const TCHAR* Name, int32& RefValue, const TCHAR* Help, uint32 Flags)
	: Variable(IConsoleManager::Get().RegisterConsoleVariableRef(Name, RefValue, Help, Flags)) {}
FAutoConsoleVariableRef::FAutoConsoleVariableRef(const TCHAR* Name, float& RefValue, const TCHAR* Help, uint32 Flags)
	: Variable(IConsoleManager::Get().RegisterConsoleVariableRef(Name, RefValue, Help, Flags)) {}
FAutoConsoleVariableRef::FAutoConsoleVariableRef(const TCHAR* Name, FString& RefValue, const TCHAR* Help, uint32 Flags)
	: Variable(IConsoleManager::Get().RegisterConsoleVariableRef(Name, RefValue, Help, Flags)) {}
// The callback is attached after registration, so it does not run for an ini value adopted at that
// point. Code that relies on it must handle the starting value of RefValue itself.
FAutoConsoleVariableRef::FAutoConsoleVariableRef(const TCHAR* Name, bool& RefValue, const TCHAR* Help, const FConsoleVariableDelegate& Callback, uint32 Flags)
	: FAutoConsoleVariableRef(Name, RefValue, Help, Flags) { Variable->SetOnChangedCallback(Callback); }
FAutoConsoleVariableRef::FAutoConsoleVariableRef(const TCHAR* Name, int32& RefValue, const TCHAR* Help, const FConsoleVariableDelegate& Callback, uint32 Flags)
	: FAutoConsoleVariableRef(Name, RefValue, Help, Flags) { Variable->SetOnChangedCallback(Callback); }
FAutoConsoleVariableRef::FAutoConsoleVariableRef(const TCHAR* Name, float& RefValue, const TCHAR* Help, const FConsoleVariableDelegate& Callback, uint32 Flags)
	: FAutoConsoleVariableRef(Name, RefValue, Help, Flags) { Variable->SetOnChangedCallback(Callback); }
// State is not kept, so the current value is dropped and a later registration of the name starts
// from its own default.
FAutoConsoleVariableRef::~FAutoConsoleVariableRef() { IConsoleManager::Get().UnregisterConsoleObject(Variable, false); }

// The type of InCommand picks the RegisterConsoleCommand overload, and with it the arguments the
// delegate gets when the command runs.
FAutoConsoleCommand::FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandDelegate& InCommand, uint32 Flags)
	: Command(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, InCommand, Flags)) {}
FAutoConsoleCommand::FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsDelegate& InCommand, uint32 Flags)
	: Command(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, InCommand, Flags)) {}
FAutoConsoleCommand::FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldAndArgsDelegate& InCommand, uint32 Flags)
	: Command(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, InCommand, Flags)) {}
FAutoConsoleCommand::FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithOutputDeviceDelegate& InCommand, uint32 Flags)
	: Command(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, InCommand, Flags)) {}
FAutoConsoleCommand::FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldArgsAndOutputDeviceDelegate& InCommand, uint32 Flags)
	: Command(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, InCommand, Flags)) {}
// The command leaves the registry but its object lives on in Graveyard, so a pointer obtained
// earlier does not dangle.
FAutoConsoleCommand::~FAutoConsoleCommand() { IConsoleManager::Get().UnregisterConsoleObject(Command, false); }

FAutoConsoleCommandWithWorld::FAutoConsoleCommandWithWorld(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldDelegate& InCommand, uint32 Flags)
	: Command(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, InCommand, Flags)) {}
FAutoConsoleCommandWithWorld::~FAutoConsoleCommandWithWorld() { IConsoleManager::Get().UnregisterConsoleObject(Command, false); }

FAutoConsoleCommandWithWorldAndArgs::FAutoConsoleCommandWithWorldAndArgs(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldAndArgsDelegate& InCommand, uint32 Flags)
	: Command(IConsoleManager::Get().RegisterConsoleCommand(Name, Help, InCommand, Flags)) {}
FAutoConsoleCommandWithWorldAndArgs::~FAutoConsoleCommandWithWorldAndArgs() { IConsoleManager::Get().UnregisterConsoleObject(Command, false); }
