// Console variables and commands: registration, lookup by case-insensitive name, set-by
// priorities, change callbacks and execution of typed console lines.
#pragma once

#include "CoreTypes.h"
#include "Containers/Array.h"
#include "Containers/UnrealString.h"
#include "Delegates/Delegate.h"

#include <atomic>
#include <mutex>
#include <type_traits>

class FOutputDevice;
class UWorld;
class IConsoleVariable;
class IConsoleCommand;
template <typename T> class TConsoleVariableData;

enum EConsoleVariableFlags
{
	ECVF_FlagMask = 0x0000ffff,
	ECVF_Default = 0x0,
	// Only changeable in development builds.
	ECVF_Cheat = 0x1,
	// Created by an ini or console line before the code registered it.
	ECVF_CreatedFromIni = 0x2,
	// The console may not change it.
	ECVF_ReadOnly = 0x4,
	// Unregistered but kept so that a later registration gets its state.
	ECVF_Unregistered = 0x8,
	ECVF_RenderThreadSafe = 0x20,
	ECVF_Scalability = 0x40,
	ECVF_ScalabilityGroup = 0x80,
	ECVF_Preview = 0x100,
	ECVF_GeneralShaderChange = 0x200,
	ECVF_MobileShaderChange = 0x400,
	ECVF_ExcludeFromPreview = 0x800,
	ECVF_SaveForNextBoot = 0x1000,

	// Who set the value last; a set by a lower priority than that is ignored.
	ECVF_SetByMask = 0xff000000,
	ECVF_SetByConstructor = 0x00000000,
	ECVF_SetByScalability = 0x01000000,
	ECVF_SetByGameSetting = 0x02000000,
	ECVF_SetByProjectSetting = 0x03000000,
	ECVF_SetBySystemSettingsIni = 0x04000000,
	ECVF_SetByDeviceProfile = 0x05000000,
	ECVF_SetByGameOverride = 0x06000000,
	ECVF_SetByConsoleVariablesIni = 0x07000000,
	ECVF_SetByCommandline = 0x08000000,
	ECVF_SetByCode = 0x09000000,
	ECVF_SetByConsole = 0x0A000000,
};

// Name of a set-by value ("Constructor", "Console", ...).
CORE_API const TCHAR* GetConsoleVariableSetByName(EConsoleVariableFlags SetBy);

DECLARE_DELEGATE_OneParam(FConsoleVariableDelegate, IConsoleVariable*);
DECLARE_MULTICAST_DELEGATE_OneParam(FConsoleVariableMulticastDelegate, IConsoleVariable*);
DECLARE_DELEGATE(FConsoleCommandDelegate);
DECLARE_DELEGATE_OneParam(FConsoleCommandWithArgsDelegate, const TArray<FString>&);
DECLARE_DELEGATE_OneParam(FConsoleCommandWithWorldDelegate, UWorld*);
DECLARE_DELEGATE_TwoParams(FConsoleCommandWithWorldAndArgsDelegate, const TArray<FString>&, UWorld*);
DECLARE_DELEGATE_OneParam(FConsoleCommandWithOutputDeviceDelegate, FOutputDevice&);
DECLARE_DELEGATE_ThreeParams(FConsoleCommandWithWorldArgsAndOutputDeviceDelegate, const TArray<FString>&, UWorld*, FOutputDevice&);

class CORE_API IConsoleObject
{
public:
	virtual ~IConsoleObject() = default;
	virtual const TCHAR* GetHelp() const = 0;
	virtual void SetHelp(const TCHAR* Value) = 0;
	virtual EConsoleVariableFlags GetFlags() const = 0;
	virtual void SetFlags(const EConsoleVariableFlags Value) = 0;
	void ClearFlags(const EConsoleVariableFlags Value) { SetFlags(EConsoleVariableFlags(uint32(GetFlags()) & ~uint32(Value))); }
	bool TestFlags(const EConsoleVariableFlags Value) const { return (uint32(GetFlags()) & uint32(Value)) != 0; }
	virtual IConsoleVariable* AsVariable() { return nullptr; }
	virtual IConsoleCommand* AsCommand() { return nullptr; }
	// The name it was registered with.
	virtual const FString& GetName() const = 0;
};

class CORE_API IConsoleVariable : public IConsoleObject
{
public:
	// Sets from text; ignored (with a log line) when SetBy ranks below the last set-by.
	virtual void Set(const TCHAR* InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode) = 0;
	virtual bool GetBool() const = 0;
	virtual int32 GetInt() const = 0;
	virtual float GetFloat() const = 0;
	virtual FString GetString() const = 0;
	virtual void GetValue(int32& OutValue) const { OutValue = GetInt(); }
	virtual void GetValue(float& OutValue) const { OutValue = GetFloat(); }
	virtual void GetValue(bool& OutValue) const { OutValue = GetBool(); }
	virtual void GetValue(FString& OutValue) const { OutValue = GetString(); }
	virtual bool IsVariableBool() const { return false; }
	virtual bool IsVariableInt() const { return false; }
	virtual bool IsVariableFloat() const { return false; }
	virtual bool IsVariableString() const { return false; }
	virtual TConsoleVariableData<bool>* AsVariableBool() { return nullptr; }
	virtual TConsoleVariableData<int32>* AsVariableInt() { return nullptr; }
	virtual TConsoleVariableData<float>* AsVariableFloat() { return nullptr; }
	virtual TConsoleVariableData<FString>* AsVariableString() { return nullptr; }
	// Replaces the single change callback (called after each change, after the multicast one).
	virtual void SetOnChangedCallback(const FConsoleVariableDelegate& Callback) = 0;
	virtual FConsoleVariableMulticastDelegate& OnChangedDelegate() = 0;
	IConsoleVariable* AsVariable() override { return this; }

	void Set(bool InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode) { Set(InValue ? TEXT("1") : TEXT("0"), SetBy); }
	void Set(int32 InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode) { Set(*FString::FromInt(InValue), SetBy); }
	void Set(float InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode) { Set(*FString::SanitizeFloat(InValue), SetBy); }
	void Set(const FString& InValue, EConsoleVariableFlags SetBy = ECVF_SetByCode) { Set(*InValue, SetBy); }
	void SetWithCurrentPriority(const TCHAR* InValue) { Set(InValue, EConsoleVariableFlags(uint32(GetFlags()) & ECVF_SetByMask)); }
};

class CORE_API IConsoleCommand : public IConsoleObject
{
public:
	// Runs the command; false when it could not run.
	virtual bool Execute(const TArray<FString>& Args, UWorld* InWorld, FOutputDevice& OutputDevice) = 0;
	IConsoleCommand* AsCommand() override { return this; }
};

// The typed value of a variable, readable from any thread.
template <typename T>
class TConsoleVariableData
{
public:
	explicit TConsoleVariableData(const T& InDefault) : Value(InDefault) {}

	T GetValueOnGameThread() const { return Get(); }
	T GetValueOnRenderThread() const { return Get(); }
	T GetValueOnAnyThread(bool bForceGameThread = false) const
	{
		(void)bForceGameThread;
		return Get();
	}

	// Used by the variable that owns this data.
	void SetInternal(const T& InValue)
	{
		if constexpr (std::is_arithmetic_v<T>)
		{
			Value.store(InValue, std::memory_order_relaxed);
		}
		else
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			Value = InValue;
		}
	}

private:
	T Get() const
	{
		if constexpr (std::is_arithmetic_v<T>)
		{
			return Value.load(std::memory_order_relaxed);
		}
		else
		{
			std::lock_guard<std::mutex> Lock(Mutex);
			return Value;
		}
	}

	using FStorage = std::conditional_t<std::is_arithmetic_v<T>, std::atomic<T>, T>;
	FStorage Value;
	mutable std::mutex Mutex;
};

DECLARE_DELEGATE_TwoParams(FConsoleObjectVisitor, const TCHAR*, IConsoleObject*);

class CORE_API IConsoleManager
{
public:
	static IConsoleManager& Get();
	virtual ~IConsoleManager() = default;

	virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, bool DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, int32 DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, float DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, const TCHAR* DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariable(const TCHAR* Name, const FString& DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	// Variables whose value lives in the caller's variable.
	virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, bool& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, int32& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, float& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleVariable* RegisterConsoleVariableRef(const TCHAR* Name, FString& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default) = 0;

	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandDelegate& Command, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsDelegate& Command, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldDelegate& Command, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldAndArgsDelegate& Command, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithOutputDeviceDelegate& Command, uint32 Flags = ECVF_Default) = 0;
	virtual IConsoleCommand* RegisterConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldArgsAndOutputDeviceDelegate& Command, uint32 Flags = ECVF_Default) = 0;

	// Removes an object. With bKeepState a variable's value stays for a later registration.
	virtual void UnregisterConsoleObject(IConsoleObject* ConsoleObject, bool bKeepState = true) = 0;
	virtual void UnregisterConsoleObject(const TCHAR* Name, bool bKeepState = true) = 0;

	virtual IConsoleVariable* FindConsoleVariable(const TCHAR* Name, bool bTrackFrequentCalls = true) const = 0;
	virtual IConsoleObject* FindConsoleObject(const TCHAR* Name, bool bTrackFrequentCalls = true) const = 0;
	TConsoleVariableData<int32>* FindTConsoleVariableDataInt(const TCHAR* Name) const
	{
		IConsoleVariable* V = FindConsoleVariable(Name);
		return V ? V->AsVariableInt() : nullptr;
	}
	TConsoleVariableData<float>* FindTConsoleVariableDataFloat(const TCHAR* Name) const
	{
		IConsoleVariable* V = FindConsoleVariable(Name);
		return V ? V->AsVariableFloat() : nullptr;
	}
	virtual bool IsNameRegistered(const TCHAR* Name) const = 0;

	// Visits the registered objects whose name starts with the text (ignoring case), by name.
	virtual void ForEachConsoleObjectThatStartsWith(const FConsoleObjectVisitor& Visitor, const TCHAR* ThatStartsWith = TEXT("")) const = 0;
	virtual void ForEachConsoleObjectThatContains(const FConsoleObjectVisitor& Visitor, const TCHAR* ThatContains) const = 0;

	// Runs a typed line: "name value" sets a variable, "name" prints its value, "name ?" its
	// help, and a command gets the rest split at spaces (double quotes group words). Lines
	// joined by '|' run one after another. False when the first name is unknown.
	virtual bool ProcessUserConsoleInput(const TCHAR* Input, FOutputDevice& Ar, UWorld* InWorld) = 0;

	// Sets the variables of an ini section; names not registered yet are kept for their
	// registration.
	virtual void LoadConsoleVariablesFromIni(const TCHAR* SectionName, const FString& IniFilename, EConsoleVariableFlags SetBy) = 0;

	// The history of lines run under a key ("" for the console and the player controllers'
	// console commands): oldest first; a line run again moves to the end; at most
	// ConsoleHistoryMaxEntries lines a key. Blank lines are not kept.
	static constexpr int32 ConsoleHistoryMaxEntries = 64;
	virtual void AddConsoleHistoryEntry(const TCHAR* Key, const TCHAR* Input) = 0;
	virtual void GetConsoleHistory(const TCHAR* Key, TArray<FString>& Out) = 0;
};

// Sets the variables of a section of an ini file (the engine loop runs [SystemSettings] and
// [ConsoleVariables] of the engine ini).
CORE_API void ApplyCVarSettingsFromIni(const TCHAR* InSectionName, const TCHAR* InIniFilename, uint32 SetBy, bool bAllowCheating = false);
// What the engine loop runs once the config system is up: [SystemSettings] of the engine ini
// (set by SystemSettingsIni), then its [ConsoleVariables] (set by ConsoleVariablesIni).
CORE_API void ApplyStartupConsoleVariables();

// A console variable that lives as long as this object.
template <typename T>
class TAutoConsoleVariable
{
	static_assert(std::is_same_v<T, bool> || std::is_same_v<T, int32> || std::is_same_v<T, float> || std::is_same_v<T, FString>,
		"TAutoConsoleVariable holds bool, int32, float or FString");

public:
	TAutoConsoleVariable(const TCHAR* Name, const T& DefaultValue, const TCHAR* Help, uint32 Flags = ECVF_Default)
		: Variable(IConsoleManager::Get().RegisterConsoleVariable(Name, DefaultValue, Help, Flags))
	{
		Data = GetData();
	}

	TAutoConsoleVariable(const TCHAR* Name, const T& DefaultValue, const TCHAR* Help, const FConsoleVariableDelegate& Callback, uint32 Flags = ECVF_Default)
		: TAutoConsoleVariable(Name, DefaultValue, Help, Flags)
	{
		Variable->SetOnChangedCallback(Callback);
	}

	~TAutoConsoleVariable() { IConsoleManager::Get().UnregisterConsoleObject(Variable); }
	TAutoConsoleVariable(const TAutoConsoleVariable&) = delete;
	TAutoConsoleVariable& operator=(const TAutoConsoleVariable&) = delete;

	T GetValueOnGameThread() const { return Data->GetValueOnGameThread(); }
	T GetValueOnRenderThread() const { return Data->GetValueOnRenderThread(); }
	T GetValueOnAnyThread(bool bForceGameThread = false) const { return Data->GetValueOnAnyThread(bForceGameThread); }
	IConsoleVariable* AsVariable() const { return Variable; }
	IConsoleVariable* operator->() const { return Variable; }
	IConsoleVariable& operator*() const { return *Variable; }

private:
	TConsoleVariableData<T>* GetData() const
	{
		if constexpr (std::is_same_v<T, bool>) { return Variable->AsVariableBool(); }
		else if constexpr (std::is_same_v<T, int32>) { return Variable->AsVariableInt(); }
		else if constexpr (std::is_same_v<T, float>) { return Variable->AsVariableFloat(); }
		else { return Variable->AsVariableString(); }
	}

	IConsoleVariable* Variable;
	TConsoleVariableData<T>* Data = nullptr;
};

// Registers a variable whose value is an existing variable; unregisters on destruction.
class CORE_API FAutoConsoleVariableRef
{
public:
	FAutoConsoleVariableRef(const TCHAR* Name, bool& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default);
	FAutoConsoleVariableRef(const TCHAR* Name, int32& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default);
	FAutoConsoleVariableRef(const TCHAR* Name, float& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default);
	FAutoConsoleVariableRef(const TCHAR* Name, FString& RefValue, const TCHAR* Help, uint32 Flags = ECVF_Default);
	FAutoConsoleVariableRef(const TCHAR* Name, bool& RefValue, const TCHAR* Help, const FConsoleVariableDelegate& Callback, uint32 Flags = ECVF_Default);
	FAutoConsoleVariableRef(const TCHAR* Name, int32& RefValue, const TCHAR* Help, const FConsoleVariableDelegate& Callback, uint32 Flags = ECVF_Default);
	FAutoConsoleVariableRef(const TCHAR* Name, float& RefValue, const TCHAR* Help, const FConsoleVariableDelegate& Callback, uint32 Flags = ECVF_Default);
	~FAutoConsoleVariableRef();
	FAutoConsoleVariableRef(const FAutoConsoleVariableRef&) = delete;
	FAutoConsoleVariableRef& operator=(const FAutoConsoleVariableRef&) = delete;
	IConsoleVariable* AsVariable() const { return Variable; }
	IConsoleVariable* operator->() const { return Variable; }

private:
	IConsoleVariable* Variable;
};

// Registers a console command; unregisters on destruction.
class CORE_API FAutoConsoleCommand
{
public:
	FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandDelegate& Command, uint32 Flags = ECVF_Default);
	FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithArgsDelegate& Command, uint32 Flags = ECVF_Default);
	FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldAndArgsDelegate& Command, uint32 Flags = ECVF_Default);
	FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithOutputDeviceDelegate& Command, uint32 Flags = ECVF_Default);
	FAutoConsoleCommand(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldArgsAndOutputDeviceDelegate& Command, uint32 Flags = ECVF_Default);
	~FAutoConsoleCommand();
	FAutoConsoleCommand(const FAutoConsoleCommand&) = delete;
	FAutoConsoleCommand& operator=(const FAutoConsoleCommand&) = delete;
	IConsoleCommand* AsCommand() const { return Command; }

private:
	IConsoleCommand* Command;
};

class CORE_API FAutoConsoleCommandWithWorld
{
public:
	FAutoConsoleCommandWithWorld(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldDelegate& Command, uint32 Flags = ECVF_Default);
	~FAutoConsoleCommandWithWorld();
	FAutoConsoleCommandWithWorld(const FAutoConsoleCommandWithWorld&) = delete;
	FAutoConsoleCommandWithWorld& operator=(const FAutoConsoleCommandWithWorld&) = delete;
	IConsoleCommand* AsCommand() const { return Command; }

private:
	IConsoleCommand* Command;
};

class CORE_API FAutoConsoleCommandWithWorldAndArgs
{
public:
	FAutoConsoleCommandWithWorldAndArgs(const TCHAR* Name, const TCHAR* Help, const FConsoleCommandWithWorldAndArgsDelegate& Command, uint32 Flags = ECVF_Default);
	~FAutoConsoleCommandWithWorldAndArgs();
	FAutoConsoleCommandWithWorldAndArgs(const FAutoConsoleCommandWithWorldAndArgs&) = delete;
	FAutoConsoleCommandWithWorldAndArgs& operator=(const FAutoConsoleCommandWithWorldAndArgs&) = delete;
	IConsoleCommand* AsCommand() const { return Command; }

private:
	IConsoleCommand* Command;
};
